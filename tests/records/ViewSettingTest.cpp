// Saved views: the general settings object and its stored text, the recently
// visited ids, new views from the kind's list page, the write-back that keeps
// an unchanged view unwritten, the automatic grid type, the gateway, the
// recently visited records of the open file, and per-user rows on a shared file.

#include "Contact.h"
#include "DataSet.h"
#include "InfoObjectMapper.h"
#include "InfoTypes.h"
#include "RecordKindsTestSupport.h"
#include "ViewSetting.h"
#include "XoDBFileServices.h"
#include "XoDataGateway.h"
#include "RecordsRegistration.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

QString Golden(const char* AName)
{
    // The checked-in texts end with a line break.
    return QString::fromUtf8(ReadWholeFile(TestDataPath(QString::fromLatin1(AName)))).trimmed();
}

TIntegerDynArray Range(int32_t AFirst, int32_t ALast, int32_t AStep)
{
    TIntegerDynArray result;
    for (int32_t id = AFirst; AStep > 0 ? id <= ALast : id >= ALast; id += AStep)
        result << id;
    return result;
}

// The list pages of the kinds, each with its grid layout.
class TFakeInfoViewForms : public IInfoViewForms {
public:
    class TPage : public IInfoViewFormClass {
    public:
        TPage(TInfoClass AInfoClass, QString AGridText) : FInfoClass(AInfoClass), FGridText(std::move(AGridText)) {}
        TInfoClass GetInfoClass() const override { return FInfoClass; }
        QString GetDefaultGridViewSetting() const override { return FGridText; }

    private:
        TInfoClass FInfoClass;
        QString FGridText;
    };

    void Add(TInfoClass AInfoClass, const QString& AGridText)
    {
        FPages[AInfoClass] = std::make_shared<TPage>(AInfoClass, AGridText);
    }
    const IInfoViewFormClass* GetInfoViewForm(TInfoClass AInfoClass) override
    {
        auto it = FPages.find(AInfoClass);
        return it == FPages.end() ? nullptr : it->get();
    }

private:
    QMap<TInfoClass, std::shared_ptr<TPage>> FPages;
};

// A page's grid layout: one visible column, shown as a table.
QString PageGridText(const QString& AColumnName)
{
    TGridViewSetting setting(AColumnName);
    setting.AddColumn(AColumnName, 150, true, false);
    setting.SetGridViewType(TGridViewType::gvtTable);
    return setting.AsString();
}

// What a list page does when it leaves a scope: prepare, save when modified.
void StoreView(TViewSetting* AView)
{
    AView->PrepareForSave();
    if (AView->Modified())
        AView->Save();
}

// ---- The general settings ----------------------------------------------------------------------------------

// The stored form holds every property in order, Booleans and the mode as
// ordinals; reading the text back gives the same object, and a text with some
// attributes only changes those.
TEST(GeneralViewSettingTest, TheStoredFormHoldsEveryPropertyInOrder)
{
    TGeneralViewSetting setting;
    setting.SetShowDetails(true);
    setting.SetShowDetailsFieldRange(2);
    setting.SetCommentWidthPercent(62.5);
    setting.SetDetailsCommentHeightPercent(1.0 / 3);
    setting.SetLocateOrFilterType(TLocateOrFilterType::loftFilter);
    setting.SetLastSelectedRecordID(17);
    setting.SetRecentlyVisitedRecordIDArray({9, 3, 12});
    const QString text = setting.AsString();
    EXPECT_EQ(text.toStdString(), Golden("GeneralViewSetting.xml").toStdString());

    TGeneralViewSetting copy(TGeneralViewSettingRec(), text);
    EXPECT_EQ(copy.AsString(), text);
    EXPECT_EQ(copy.DetailsCommentHeightPercent(), 1.0 / 3);

    copy.SetAsString(QStringLiteral("<TGeneralViewSetting ShowComment=\"1\" LocateOrFilterType=\"0\"/>"));
    EXPECT_TRUE(copy.ShowComment());
    EXPECT_EQ(copy.LocateOrFilterType(), TLocateOrFilterType::loftLocate);
    EXPECT_TRUE(copy.ShowDetails());
    EXPECT_EQ(copy.LastSelectedRecordID(), 17);
}

TEST(GeneralViewSettingTest, AnUnreadableTextOrAnUnknownModeLeavesTheSettingAsItWas)
{
    TGeneralViewSetting setting;
    setting.SetShowComment(true);
    const QString before = setting.AsString();
    for (const char* text : {"", "not xml", "<TGeneralViewSetting ShowComment=\"0\"", "<Other/>",
                             "<TGeneralViewSetting LocateOrFilterType=\"7\" CommentWidthPercent=\"wide\"/>"}) {
        setting.SetAsString(QString::fromLatin1(text));
        EXPECT_EQ(setting.AsString(), before) << text;
    }
}

// A new setting takes the kind's panes, mode and sub-group choice; the mode's
// availability is not stored.
TEST(GeneralViewSettingTest, TheDefaultsComeFromTheKind)
{
    TGeneralViewSettingRec kind = TContact::InfoClass()->DefaultGeneralViewSetting();
    kind.LocateOrFilterType = TLocateOrFilterType::loftFilter;
    kind.ShowRecordsOfSubFolders = false;
    TGeneralViewSetting setting(kind);
    EXPECT_TRUE(setting.ShowDetails());
    EXPECT_EQ(setting.ShowDetailsFieldRange(), 1);
    EXPECT_TRUE(setting.ShowComment());
    EXPECT_EQ(setting.CommentWidthPercent(), 60.0);
    EXPECT_EQ(setting.LocateOrFilterType(), TLocateOrFilterType::loftFilter);
    EXPECT_FALSE(setting.ShowRecordsOfSubFolders());
    EXPECT_EQ(setting.LastSelectedRecordID(), NullID);

    setting.SetLastSelectedRecordID(5);
    setting.SetRecentlyVisitedRecordIDArray({1, 2});
    setting.SetAsDefault(TGeneralViewSettingRec());
    EXPECT_EQ(setting.AsString(), TGeneralViewSetting::GetDefaultAsString(TGeneralViewSettingRec()));
    EXPECT_TRUE(setting.ShowRecordsOfSubFolders());
    EXPECT_EQ(setting.LastSelectedRecordID(), NullID);
    EXPECT_TRUE(setting.RecentlyVisitedRecordIDs().isEmpty());
}

TEST(GeneralViewSettingTest, TheRecentlyVisitedIdsKeepTheLatestHundredOnceEach)
{
    TGeneralViewSetting setting;
    EXPECT_TRUE(setting.RecentlyVisitedRecordIDArray().isEmpty());
    for (int32_t id = 1; id <= 101; ++id)
        setting.AddRecentlyVisitedRecordID(id);
    EXPECT_EQ(setting.RecentlyVisitedRecordIDArray(), Range(101, 2, -1));

    setting.AddRecentlyVisitedRecordID(50);
    TIntegerDynArray expected = Range(101, 2, -1);
    expected.removeAll(50);
    expected.prepend(50);
    EXPECT_EQ(setting.RecentlyVisitedRecordIDArray(), expected);
    EXPECT_TRUE(setting.RecentlyVisitedRecordIDs().startsWith(QStringLiteral("50,101,100,")));

    // A damaged list gives the ids it still holds.
    setting.SetRecentlyVisitedRecordIDs(QStringLiteral("7,x,,8, 9"));
    EXPECT_EQ(setting.RecentlyVisitedRecordIDArray(), TIntegerDynArray({7, 8, 9}));
    setting.SetRecentlyVisitedRecordIDArray({});
    EXPECT_EQ(setting.RecentlyVisitedRecordIDs(), QString());
}

TEST(GeneralViewSettingTest, RemovingAnIdTellsTheListenerAlsoWhenItWasNotListed)
{
    TGeneralViewSetting setting;
    setting.SetRecentlyVisitedRecordIDArray({4, 5, 6});
    QList<QPair<TGeneralViewSetting*, int32_t>> told;
    setting.SetOnRecentlyVisitedRecordIDRemoved(
        [&told](TGeneralViewSetting* ASender, int32_t AID) { told << qMakePair(ASender, AID); });
    setting.RemoveRecentlyVisitedRecordID(5);
    setting.RemoveRecentlyVisitedRecordID(99);
    EXPECT_EQ(setting.RecentlyVisitedRecordIDArray(), TIntegerDynArray({4, 6}));
    EXPECT_EQ(told, (QList<QPair<TGeneralViewSetting*, int32_t>>{{&setting, 5}, {&setting, 99}}));
}

// ---- Views on a data file ---------------------------------------------------------------------------------

class ViewSettingTest : public TRecordModelFileTest {
protected:
    void SetUp() override
    {
        TRecordModelFileTest::SetUp();
        FPages = std::make_shared<TFakeInfoViewForms>();
        FPages->Add(TContact::InfoClass(), PageGridText(QStringLiteral("tvListC_FullName")));
        TViewSetting::SetInfoViewForms(FPages);
    }

    int Count(const QString& AWhere = QStringLiteral("1 = 1"))
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM T_ViewSetting WHERE ") + AWhere).toInt();
    }

    std::shared_ptr<TFakeInfoViewForms> FPages;
};

// The first view of a group has the kind's panes and the page's columns and is
// written only once the user changed something; then it is found again.
TEST_F(ViewSettingTest, AFirstGroupViewHasTheDefaultsAndIsWrittenOnlyOnceChanged)
{
    InsertFolder(20, QStringLiteral("Friends"), NullID, 100, 1);
    TDomainObjectPtr<TViewSetting> view = TViewSetting::Create(1, TViewSettingType::vstInfoFolder, 20, false);
    EXPECT_TRUE(view->IsNew());
    EXPECT_FALSE(view->Modified());
    EXPECT_EQ(view->InfoTypeID(), 1);
    EXPECT_EQ(view->FolderID(), 20);
    EXPECT_EQ(view->ViewSettingType(), TViewSettingType::vstInfoFolder);
    TGeneralViewSetting* general = view->GeneralViewSettingObj();
    EXPECT_TRUE(general->ShowDetails());
    EXPECT_TRUE(general->ShowComment());
    EXPECT_EQ(general->CommentWidthPercent(), 60.0);
    EXPECT_TRUE(general->ShowRecordsOfSubFolders());
    TGridViewSetting* grid = view->GridViewSettingObj();
    ASSERT_EQ(grid->ColumnCount(), 1);
    EXPECT_EQ(grid->Columns(0)->ColumnName(), QStringLiteral("tvListC_FullName"));
    EXPECT_EQ(grid->GridViewType(), TGridViewType::gvtTable);

    StoreView(view.get());
    StoreView(view.get());
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(view->Modified());

    general->SetShowComment(false);
    grid->Columns(0)->SetWidth(90);
    StoreView(view.get());
    EXPECT_EQ(Count(QStringLiteral("C_UserID = 1 AND C_InfoTypeID = 1 AND C_FolderID = 20 AND "
                                   "C_ViewSettingType = 2")),
              1);

    TDomainObjectPtr<TViewSetting> again = TViewSetting::Create(1, TViewSettingType::vstInfoFolder, 20, false);
    EXPECT_FALSE(again->IsNew());
    EXPECT_EQ(again->Key(), view->Key());
    EXPECT_FALSE(again->GeneralViewSettingObj()->ShowComment());
    EXPECT_TRUE(again->GeneralViewSettingObj()->ShowDetails());
    EXPECT_EQ(again->GridViewSettingObj()->Columns(0)->Width(), 90);
    again->PrepareForSave();
    EXPECT_FALSE(again->Modified());

    // Another group of the kind has a view of its own.
    InsertFolder(21, QStringLiteral("Family"), NullID, 200, 1);
    EXPECT_TRUE(TViewSetting::Create(1, TViewSettingType::vstInfoFolder, 21, false)->IsNew());
}

// Search results start without the panes the kind shows elsewhere.
TEST_F(ViewSettingTest, SearchResultsStartWithoutPanes)
{
    TDomainObjectPtr<TViewSetting> all = TViewSetting::Create(1, TViewSettingType::vstAllInfos, NullID, false);
    EXPECT_TRUE(all->GeneralViewSettingObj()->ShowDetails());
    EXPECT_TRUE(all->GeneralViewSettingObj()->ShowComment());

    TDomainObjectPtr<TViewSetting> found = TViewSetting::Create(1, TViewSettingType::vstFindResults, 20, false);
    EXPECT_FALSE(found->Modified());
    EXPECT_EQ(found->FolderID(), NullID);
    TGeneralViewSetting* general = found->GeneralViewSettingObj();
    EXPECT_FALSE(general->ShowDetails());
    EXPECT_FALSE(general->ShowComment());
    EXPECT_EQ(general->CommentWidthPercent(), 60.0);
    // The stored text says so too, so the view is no change.
    EXPECT_TRUE(found->GeneralViewSetting().contains(QStringLiteral("ShowDetails=\"0\"")));
    found->PrepareForSave();
    EXPECT_FALSE(found->Modified());
}

// An automatic grid type becomes a tree for kinds with a parent column and a
// table otherwise: for a new view of a kind without a list page, and for a
// stored layout of type 0.
TEST_F(ViewSettingTest, AnAutomaticGridTypeBecomesTreeOrTable)
{
    const struct {
        int32_t InfoTypeID;
        TGridViewType Expected;
    } cases[] = {{3, TGridViewType::gvtTree}, {5, TGridViewType::gvtTable}};
    Exec({QStringLiteral("INSERT INTO T_ViewSetting (C_ID, C_UserID, C_InfoTypeID, C_ViewSettingType, "
                         "C_GridViewSetting) VALUES (101, 1, 3, 1, '<TGridViewSetting GridViewType=\"0\"/>')"),
          QStringLiteral("INSERT INTO T_ViewSetting (C_ID, C_UserID, C_InfoTypeID, C_ViewSettingType, "
                         "C_GridViewSetting) VALUES (102, 1, 5, 1, '<TGridViewSetting GridViewType=\"0\"/>')")});
    for (const auto& c : cases) {
        TDomainObjectPtr<TViewSetting> fresh =
            TViewSetting::Create(c.InfoTypeID, TViewSettingType::vstAllInfos, NullID, false);
        EXPECT_TRUE(fresh->IsNew());
        EXPECT_EQ(fresh->GridViewSettingObj()->GridViewType(), c.Expected) << c.InfoTypeID;
        EXPECT_EQ(fresh->GridViewSettingObj()->StretchColumnName(),
                  TInfoTypeMgr::GetInfoClass(c.InfoTypeID)->DefaultStretchColumnFieldName());
        fresh->PrepareForSave();
        EXPECT_FALSE(fresh->Modified()) << c.InfoTypeID;

        TDomainObjectPtr<TViewSetting> stored =
            TViewSetting::Create(c.InfoTypeID, TViewSettingType::vstDeletedInfos, NullID, false);
        EXPECT_FALSE(stored->IsNew());
        EXPECT_EQ(stored->GridViewSettingObj()->GridViewType(), c.Expected) << c.InfoTypeID;
        EXPECT_FALSE(stored->Modified());
    }
}

// The texts and the objects follow each other: a text written over an object
// is read by it, a changed object is written back when its text is read, and
// an unreadable text leaves the object as it was, to be written over.
TEST_F(ViewSettingTest, TextsAndObjectsFollowEachOther)
{
    TDomainObjectPtr<TViewSetting> view = TViewSetting::Create(5, TViewSettingType::vstAllInfos, NullID, false);
    TGridViewSetting* grid = view->GridViewSettingObj();
    TGeneralViewSetting* general = view->GeneralViewSettingObj();

    TGridViewSetting cards;
    cards.SetGridViewType(TGridViewType::gvtCard);
    cards.SetCardWidth(320);
    view->SetGridViewSetting(cards.AsString());
    EXPECT_EQ(grid->GridViewType(), TGridViewType::gvtCard);
    EXPECT_EQ(grid->CardWidth(), 320);

    general->SetLastSelectedRecordID(42);
    EXPECT_TRUE(view->GeneralViewSetting().contains(QStringLiteral("LastSelectedRecordID=\"42\"")));

    view->SetGeneralViewSetting(QStringLiteral("garbage"));
    EXPECT_EQ(general->LastSelectedRecordID(), 42);
    view->Save();
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT C_GeneralViewSetting FROM T_ViewSetting"))
                    .toString()
                    .contains(QStringLiteral("LastSelectedRecordID=\"42\"")));
}

// The gateway finds a view by kind and scope, and by group only for group views.
TEST_F(ViewSettingTest, TheGatewayFindsAViewByKindScopeAndGroup)
{
    InsertFolder(20, QStringLiteral("Work"));
    InsertFolder(21, QStringLiteral("Home"));
    using V = TViewSettingType;
    const struct {
        V Type;
        int32_t FolderID;
    } views[] = {
        {V::vstAllInfos, NullID}, {V::vstDeletedInfos, NullID}, {V::vstInfoFolder, 20}, {V::vstInfoFolder, 21}};
    QList<int32_t> keys;
    for (const auto& v : views) {
        TDomainObjectPtr<TViewSetting> view = TViewSetting::Create(5, v.Type, v.FolderID, false);
        view->GeneralViewSettingObj()->SetShowDetails(true);
        StoreView(view.get());
        keys << view->Key();
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(TViewSettingGateway::GetViewSettingID(5, views[i].Type, views[i].FolderID), keys[i]) << i;
    EXPECT_EQ(TViewSettingGateway::GetViewSettingID(5, V::vstFindResults, NullID), NullID);
    EXPECT_EQ(TViewSettingGateway::GetViewSettingID(3, V::vstAllInfos, NullID), NullID);
    EXPECT_EQ(TViewSettingGateway::GetViewSettingID(5, V::vstInfoFolder, 22), NullID);
    // Other scopes do not look at the group.
    EXPECT_EQ(TViewSettingGateway::GetViewSettingID(5, V::vstAllInfos, 20), keys[0]);

    const auto firstKey = [](const IDataSetSourcePtr& ARows) {
        ARows->First();
        return ARows->Eof() ? NullID : ARows->DataSet()->FieldByName(QStringLiteral("C_ID")).AsInteger();
    };
    EXPECT_EQ(firstKey(TViewSettingGateway::FindForAllInfos(5, TqvDataSetType::dstOffline)), keys[0]);
    EXPECT_EQ(firstKey(TViewSettingGateway::FindForDeletedInfos(5, TqvDataSetType::dstOffline)), keys[1]);
    EXPECT_EQ(firstKey(TViewSettingGateway::FindForInfoFolder(5, 21, TqvDataSetType::dstOffline)), keys[3]);

    // A group's views go with the group.
    Exec({QStringLiteral("DELETE FROM T_Folder WHERE C_ID = 20")});
    EXPECT_EQ(TViewSettingGateway::GetViewSettingID(5, V::vstInfoFolder, 20), NullID);
    EXPECT_EQ(Count(), 3);
}

// A view over a shared row set follows its cursor: each row's texts, not the
// first row's objects.
TEST_F(ViewSettingTest, AViewThatFollowsACursorReadsEachRowsTexts)
{
    Exec({QStringLiteral(
              "INSERT INTO T_ViewSetting (C_ID, C_UserID, C_InfoTypeID, C_ViewSettingType, "
              "C_GeneralViewSetting) VALUES (101, 1, 5, 0, '<TGeneralViewSetting LastSelectedRecordID=\"7\"/>')"),
          QStringLiteral(
              "INSERT INTO T_ViewSetting (C_ID, C_UserID, C_InfoTypeID, C_ViewSettingType, "
              "C_GeneralViewSetting) VALUES (102, 1, 5, 1, '<TGeneralViewSetting LastSelectedRecordID=\"8\"/>')")});
    IDataSetSourcePtr rows = TXoDataGateway::FindAll(TViewSettingGateway::TableName(), TqvDataSetType::dstOffline,
                                                     QStringLiteral("*"), QStringLiteral("C_ID"));
    rows->First();
    TDomainObjectPtr<TViewSetting> view = TViewSetting::Create(rows, false, false, true, false);
    EXPECT_EQ(view->GeneralViewSettingObj()->LastSelectedRecordID(), 7);
    rows->Next();
    EXPECT_EQ(view->GeneralViewSettingObj()->LastSelectedRecordID(), 8);
    EXPECT_EQ(view->ViewSettingType(), TViewSettingType::vstDeletedInfos);
}

// The record mapper keeps the visited records in the open file's view of the
// kind, which the file saves when it closes; a kind nobody visited writes nothing.
TEST_F(ViewSettingTest, TheRecentlyVisitedRecordsAreKeptWithTheFile)
{
    TXoDBFileServices::SetRecordModel(std::make_shared<TXoRecordModel>());
    TInfoObjectMapper::SetRecentlyVisitedRecordIDs(std::make_shared<TRecentlyVisitedRecordIDs>());
    QList<int32_t> keys;
    for (const char* title : {"a", "b", "c"}) {
        auto note = TTestNote::Create(NullID, false);
        note->FieldByName(QStringLiteral("C_Title")).SetAsString(QString::fromLatin1(title));
        note->Save();
        keys << note->Key();
    }
    auto first = TTestNote::Create(keys[0], false);
    first->FieldByName(QStringLiteral("C_Title")).SetAsString(QStringLiteral("a2"));
    first->Save();
    TTestNote::Create(keys[1], false)->Delete();
    EXPECT_EQ(TRecentlyVisitedRecordIDs::GeneralViewSettingOf(5)->RecentlyVisitedRecordIDArray(),
              TIntegerDynArray({keys[0], keys[2]}));
    ASSERT_NE(DBFile().GetRecentlyVisitedViewSetting(3), nullptr);
    EXPECT_EQ(Count(), 0);

    const QString path = DBFile().FilePathName();
    DBFile().Close({}, false, false);
    DBFile().Open(path, QString());
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Count(QStringLiteral("C_InfoTypeID = 5 AND C_ViewSettingType = 5 AND C_FolderID IS NULL")), 1);
    EXPECT_EQ(TRecentlyVisitedRecordIDs::GeneralViewSettingOf(5)->RecentlyVisitedRecordIDArray(),
              TIntegerDynArray({keys[0], keys[2]}));
}

// Without an open file the list is quietly not kept.
TEST_F(ViewSettingTest, WithoutAnOpenFileNothingIsKept)
{
    DBFile().Close({}, false, false);
    TRecentlyVisitedRecordIDs visited;
    visited.AddRecentlyVisitedRecordID(5, 1);
    visited.RemoveRecentlyVisitedRecordID(5, 1);
    EXPECT_EQ(TRecentlyVisitedRecordIDs::GeneralViewSettingOf(5), nullptr);
}

// ---- Several users of one file ------------------------------------------------------------------------------

class ViewSettingSharedFileTest : public TRecordModelSharedFileTest {};

// Each user reads and writes only the own views; the rows stand side by side.
TEST_F(ViewSettingSharedFileTest, EachUserHasViewsOfTheirOwn)
{
    TXoDBFileServices::SetRecordModel(std::make_shared<TXoRecordModel>());
    TInfoObjectMapper::SetRecentlyVisitedRecordIDs(std::make_shared<TRecentlyVisitedRecordIDs>());

    LoginAs(QStringLiteral("ALICE"));
    TDomainObjectPtr<TViewSetting> alice = TViewSetting::Create(5, TViewSettingType::vstAllInfos, NullID, false);
    alice->GeneralViewSettingObj()->SetShowDetails(true);
    StoreView(alice.get());
    TRecentlyVisitedRecordIDs().AddRecentlyVisitedRecordID(5, 70);
    alice.reset();

    LoginAs(QStringLiteral("BOB"));
    EXPECT_EQ(TViewSettingGateway::GetViewSettingID(5, TViewSettingType::vstAllInfos, NullID), NullID);
    TDomainObjectPtr<TViewSetting> bob = TViewSetting::Create(5, TViewSettingType::vstAllInfos, NullID, false);
    EXPECT_TRUE(bob->IsNew());
    EXPECT_FALSE(bob->GeneralViewSettingObj()->ShowDetails());
    EXPECT_TRUE(TRecentlyVisitedRecordIDs::GeneralViewSettingOf(5)->RecentlyVisitedRecordIDArray().isEmpty());
    bob->GeneralViewSettingObj()->SetShowComment(true);
    StoreView(bob.get());
    bob.reset();
    TRecentlyVisitedRecordIDs().AddRecentlyVisitedRecordID(5, 80);

    LoginAs(QStringLiteral("ALICE"));
    TDomainObjectPtr<TViewSetting> again = TViewSetting::Create(5, TViewSettingType::vstAllInfos, NullID, false);
    EXPECT_TRUE(again->GeneralViewSettingObj()->ShowDetails());
    EXPECT_FALSE(again->GeneralViewSettingObj()->ShowComment());
    EXPECT_EQ(TRecentlyVisitedRecordIDs::GeneralViewSettingOf(5)->RecentlyVisitedRecordIDArray(), TIntegerDynArray{70});
    again.reset();
    DBFile().Close({}, false, false);

    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_ViewSetting WHERE C_UserID = 2")).toInt(), 2);
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_ViewSetting WHERE C_UserID = 3")).toInt(), 2);
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_ViewSetting")).toInt(), 4);
}

} // namespace
