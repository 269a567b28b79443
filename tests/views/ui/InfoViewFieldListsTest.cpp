// The record-list page's field lists (search, import, export) and its search
// page, on the fixture data file (offscreen, real widgets).

#include "AdvancedFindFrm.h"
#include "Contact.h"
#include "DataSet.h"
#include "FixtureDataFile.h"
#include "Folder.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "PasswordObject.h"
#include "QvPanel.h"
#include "RecordsRegistration.h"
#include "StandInInfoViewFrm.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "ViewsPageFileTest.h"
#include "XoDBFileTestSupport.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvCxGridExtender.h"
#include "qvDialogAnswers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <tuple>

#include <gtest/gtest.h>

namespace {

// Opens the real list page of an info kind, reads which fields it offers for search, export and
// import, and runs searches on its data set. The fixture owns one page at a time, which Page
// builds and shows. Search fields come either straight from the page's provider or through its
// search panel, and the second way switches the page to searching first. In the search tests
// TFakeFoldersCondition stands in for the navigator, so the group condition is plain SQL chosen by
// the test.
constexpr int32_t ContactKindID = 1;
constexpr int32_t NoteKindID = 5;
constexpr int32_t FirstPasswordKind = 7;
// Ends both the password range, 7 to 11, and the loop over all kinds, 1 to 11.
constexpr int32_t LastKind = 11;

// The search navigator's group choice, as a test sets it.
class TFakeFoldersCondition : public IFindInfoFoldersConditionInfo {
public:
    QString Condition;
    // Hands out whatever Condition holds at the moment of the call, so a test can change the
    // groups between two searches without setting the object on the page again.
    QString GetFoldersCondition() override { return Condition; }
    TIntegerDynArray GetInfoTypeIDs() override { return {}; }
};

// Flattens the entries into one list of column names. An entry can cover several columns, so a
// name may occur more than once and the borders between entries are lost; checks on a single entry
// compare its FieldNames instead.
QStringList FieldNamesOf(const TFindFieldInfoDynArray& AInfos)
{
    QStringList names;
    for (const TFindFieldInfo& info : AInfos)
        names << info.FieldNames;
    return names;
}

class InfoViewFieldListsTest : public TViewsPageFileTest {
protected:
    void SetUp() override { TViewsPageFileTest::SetUp(); }
    void TearDown() override
    {
        // The page goes before the base class tears down what the page was built on.
        FPage.reset();
        TViewsPageFileTest::TearDown();
    }

    // Replaces the page under test. A reference returned by an earlier call is dead after the next
    // one.
    TInfoViewBaseForm& Page(int32_t AKind)
    {
        // The old page is destroyed before the new one is created; the second reset alone would
        // let both exist for a moment.
        FPage.reset();
        FPage.reset(static_cast<TInfoViewBaseForm*>(CreateInfoWorkPage(AKind, NullID)));
        FPage->resize(800, 600);
        FPage->show();
        // Lets the events posted by showing the page run before a test looks at it.
        QApplication::processEvents();
        return *FPage;
    }
    TFindFieldInfoDynArray FindFields(TFieldDataKind AKind)
    {
        TFindFieldInfoDynArray infos;
        // Asks the provider without opening the search panel. A page without a provider gives an
        // empty list.
        FPage->FindFieldInfoProvider() ? FPage->FindFieldInfoProvider()->GetFindFieldInfos(AKind, infos) : void();
        return infos;
    }
    // The lists through the page's search panel, which asks the page.
    TFindFieldInfoDynArray PanelFields(TFieldDataKind AKind)
    {
        // The panel has to be opened before AdvancedFindForm is read. This also puts the page into
        // search mode, which empties its record list until a search is run.
        FPage->ShowAdvancedFind();
        // Every kind other than fdkText gets the date list.
        return AKind == TFieldDataKind::fdkText ? FPage->AdvancedFindForm()->TextFieldInfos()
                                                : FPage->AdvancedFindForm()->DateFieldInfos();
    }
    // The connection supplies the literal for false, so the condition follows the SQL dialect of
    // the file.
    QString NotDeleted() { return QStringLiteral("C_DeletedFlag=") + DBFile().Conn()->BoolToSQL(false); }
    QString InGroup(int32_t AKind, int32_t AFolderID)
    {
        // Undeleted records that T_InfoFolder links to the folder. The kind is part of the match
        // because the link table holds a kind next to each record ID.
        return NotDeleted() + QStringLiteral(" AND C_ID IN (SELECT C_InfoID FROM T_InfoFolder WHERE C_InfoTypeID=%1 "
                                             "AND C_FolderID=%2)")
                                  .arg(AKind)
                                  .arg(AFolderID);
    }

    std::unique_ptr<TInfoViewBaseForm> FPage;
};

TEST_F(InfoViewFieldListsTest, PasswordKindsOfferNoSecretColumnAndNoContacts)
{
    for (int32_t kind = FirstPasswordKind; kind <= LastKind; ++kind) {
        SCOPED_TRACE(kind);
        TInfoViewBaseForm& page = Page(kind);
        // as the kinds' own pages: no contacts column
        delete page.grdListMainView()->GetItemByFieldName(QStringLiteral("C_Contacts"));
        // The secret names are taken from the kind's own class, so the test keeps no list of its
        // own.
        const auto* passwordKind = dynamic_cast<const TPasswordObjectInfo*>(page.GetInfoClass());
        ASSERT_TRUE(passwordKind);
        const QStringList secrets = passwordKind->GetPasswordFieldNames();
        // Without any secrets the loops below would pass without checking anything.
        ASSERT_FALSE(secrets.isEmpty());
        // the stand-in page has a column for each secret: it is there, editable
        for (const QString& secret : secrets)
            ASSERT_TRUE(page.grdListMainView()->GetItemByFieldName(secret));
        // The list is read after the contacts column was deleted, so it reflects the page without
        // that column.
        const TFindFieldInfoDynArray text = PanelFields(TFieldDataKind::fdkText);
        ASSERT_FALSE(text.isEmpty());
        // Flattened, so a secret inside an entry that covers several columns is caught as well.
        const QStringList offered = FieldNamesOf(text);
        for (const QString& secret : secrets)
            EXPECT_FALSE(offered.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
        for (const TFindFieldInfo& info : text)
            EXPECT_NE(info.FieldNames, QStringList{QStringLiteral("C_Contacts")});
        // the name column is offered
        EXPECT_TRUE(offered.contains(page.GetInfoClass()->GetNameFieldName(), Qt::CaseInsensitive));
    }
}

TEST_F(InfoViewFieldListsTest, EveryKindsDateListEndsWithCreationAndModificationTime)
{
    const TXoRSStore* texts = TXoRSStore::Sole();
    for (int32_t kind = 1; kind <= LastKind; ++kind) {
        SCOPED_TRACE(kind);
        Page(kind);
        const TFindFieldInfoDynArray dates = PanelFields(TFieldDataKind::fdkDateTime);
        // The checks below index from the end: in a list of n entries, creation time is at n - 2
        // and modification time at n - 1.
        ASSERT_GE(dates.size(), 2);
        EXPECT_EQ(dates.at(dates.size() - 2).DisplayName, texts->TitleOfCreationTimeField());
        EXPECT_EQ(dates.at(dates.size() - 2).FieldNames, QStringList{QStringLiteral("C_CreationTime")});
        EXPECT_EQ(dates.last().DisplayName, texts->TitleOfLastModificationTimeField());
        EXPECT_EQ(dates.last().FieldNames, QStringList{QStringLiteral("C_LastModificationTime")});
        // only date columns: the name column is text
        EXPECT_FALSE(FieldNamesOf(dates).contains(FPage->GetInfoClass()->GetNameFieldName(), Qt::CaseInsensitive));
        // the text list does not get them appended
        const TFindFieldInfoDynArray text = FindFields(TFieldDataKind::fdkText);
        // last() needs a non-empty list.
        ASSERT_FALSE(text.isEmpty());
        EXPECT_NE(text.last().FieldNames, QStringList{QStringLiteral("C_LastModificationTime")});
    }
}

TEST_F(InfoViewFieldListsTest, KindsWithoutContactsColumnOfferContactsAfterTheCommentText)
{
    // Runs over kinds 2 to 5.
    for (int32_t kind = 2; kind <= NoteKindID; ++kind) {
        SCOPED_TRACE(kind);
        TInfoViewBaseForm& page = Page(kind);
        // a page without a contacts column
        delete page.grdListMainView()->GetItemByFieldName(QStringLiteral("C_Contacts"));
        // Confirms that deleting the item really took the column out of the view.
        ASSERT_FALSE(page.grdListMainView()->GetItemByFieldName(QStringLiteral("C_Contacts")));
        const TFindFieldInfoDynArray text = PanelFields(TFieldDataKind::fdkText);
        // Room for the group for any field at the front, the comment next to last and the contacts
        // at the end.
        ASSERT_GE(text.size(), 3);
        EXPECT_EQ(text.first().DisplayName, TXoRSStore::Sole()->FieldGroupKind_Any());
        EXPECT_EQ(text.last().DisplayName, TXoRSStore::Sole()->Contacts());
        EXPECT_EQ(text.last().FieldNames, QStringList{QStringLiteral("C_Contacts")});
        const QString plainText = page.GetInfoClass()->GetCommentPlainTextFieldName();
        // A kind that names no plain-text comment field has no comment entry to check.
        if (!plainText.isEmpty()) {
            EXPECT_EQ(text.at(text.size() - 2).DisplayName, QStringLiteral("Comment"));
            EXPECT_EQ(text.at(text.size() - 2).FieldNames, QStringList{plainText});
        }
    }
}

TEST_F(InfoViewFieldListsTest, NonEditableColumnsAreNotSearchedButContactsAndCategoriesAlwaysAre)
{
    TInfoViewBaseForm& page = Page(NoteKindID);
    TqvGridView* view = page.grdListMainView();
    TqvGridItem* name = view->GetItemByFieldName(page.GetInfoClass()->GetNameFieldName());
    TqvGridItem* contacts = view->GetItemByFieldName(QStringLiteral("C_Contacts"));
    TqvGridItem* categories = view->GetItemByFieldName(QStringLiteral("C_Categories"));
    ASSERT_TRUE(name && contacts && categories);
    // (each reload sets the editing options by the browse mode)
    page.ShowAdvancedFind();
    name->SetEditing(false);
    contacts->SetEditing(false);
    categories->SetEditing(false);
    // FindFields is used because PanelFields would call ShowAdvancedFind again, and a reload would
    // overwrite the editing options just set.
    const TFindFieldInfoDynArray text = FindFields(TFieldDataKind::fdkText);
    // Collects entries that stand for exactly one column. The name column may still be part of an
    // entry covering several, which is not what is checked here.
    QStringList singles;
    for (const TFindFieldInfo& info : text)
        if (info.FieldNames.size() == 1)
            singles << info.FieldNames.first();
    EXPECT_FALSE(singles.contains(name->FieldName(), Qt::CaseInsensitive)) << singles.join(',').toStdString();
    EXPECT_TRUE(singles.contains(QStringLiteral("C_Contacts"), Qt::CaseInsensitive));
    EXPECT_TRUE(singles.contains(QStringLiteral("C_Categories"), Qt::CaseInsensitive));
    // a contacts column exists, so no extra "Contacts" entry
    EXPECT_EQ(singles.filter(QStringLiteral("C_Contacts"), Qt::CaseInsensitive).size(), 1);
}

TEST_F(InfoViewFieldListsTest, ExportFollowsTheStoredOrderWithoutNonEditableColumns)
{
    TInfoViewBaseForm& page = Page(ContactKindID);
    TqvGridView* view = page.grdListMainView();
    TqvGridItem* company = view->GetItemByFieldName(QStringLiteral("C_Company"));
    TqvGridItem* email = view->GetItemByFieldName(QStringLiteral("C_Email"));
    TqvGridItem* name = view->GetItemByFieldName(QStringLiteral("C_FullName"));
    ASSERT_TRUE(company && email && name);
    // Company is made non-editable and is still listed in the setting below, so its absence from
    // the result comes from the editing option.
    company->SetEditing(false);
    // A recognisable width: the export must report 123 from the view's column and not the 10
    // stored in the setting.
    email->SetWidth(123);
    TGridViewSetting setting;
    setting.AddColumn(email->Name(), 10, true, false);
    setting.AddColumn(company->Name(), 10, true, false);
    // A column name the view does not have; it must be passed over without leaving an entry.
    setting.AddColumn(QStringLiteral("grdListMainViewNoSuchColumn"), 10, true, false);
    setting.AddColumn(name->Name(), 10, false, false);
    // The stale entry must be gone afterwards: the call replaces the array instead of appending to
    // it.
    TExportableFieldInfoDynArray infos{{QStringLiteral("stale"), QString(), QString(), 0}};
    page.GetExportableFieldInfos(&setting, infos);
    // Of the four stored columns, email and name remain, in the stored order. The fields that
    // follow have no grid column, hence the empty column name and the width 0.
    const TExportableFieldInfoDynArray expected{
        {email->FieldName(), TqvCxGridUtils::GetColumnActualCaption(email), email->Name(), 123},
        {name->FieldName(), TqvCxGridUtils::GetColumnActualCaption(name), name->Name(), name->Width()},
        {QStringLiteral("C_Comment"), QStringLiteral("Comment"), QString(), 0},
        {QStringLiteral("C_FolderID"), QStringLiteral("Group"), QString(), 0},
        // the contacts page's own fields follow the base list
        {QStringLiteral("C_RemindBirthday"), QStringLiteral("Birthday Reminder On/Off"), QString(), 0},
        {QStringLiteral("C_RemindAnniversary"), QStringLiteral("Anniversary Reminder On/Off"), QString(), 0},
    };
    // Equal sizes are a precondition of the loop, which uses one index for both lists.
    ASSERT_EQ(infos.size(), expected.size());
    for (int i = 0; i < infos.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(infos.at(i).FieldName, expected.at(i).FieldName);
        EXPECT_EQ(infos.at(i).DisplayName, expected.at(i).DisplayName);
        EXPECT_EQ(infos.at(i).ColumnName, expected.at(i).ColumnName);
        EXPECT_EQ(infos.at(i).Width, expected.at(i).Width);
    }
}

TEST_F(InfoViewFieldListsTest, ImportListsTheEditableColumnsInViewOrderThenCommentAndGroup)
{
    TInfoViewBaseForm& page = Page(ContactKindID);
    TqvGridView* view = page.grdListMainView();
    TqvGridItem* company = view->GetItemByFieldName(QStringLiteral("C_Company"));
    ASSERT_TRUE(company);
    company->SetEditing(false);
    // If the call appended, this stale entry would come first and break the comparison of the
    // columns below.
    TFieldNameDisplayNamePairDynArray fields{{QStringLiteral("stale"), QString()}};
    page.GetImportableFields(fields);
    // the contacts page's own fields follow the base list
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(fields.last(), (TFieldNameDisplayNamePair{QStringLiteral("C_RemindAnniversary"),
                                                        QStringLiteral("Anniversary Reminder On/Off")}));
    EXPECT_EQ(fields.at(fields.size() - 2), (TFieldNameDisplayNamePair{QStringLiteral("C_RemindBirthday"),
                                                                       QStringLiteral("Birthday Reminder On/Off")}));
    // Cuts off the two fields of the contacts page, so that the base list's own end, comment and
    // group, can be checked with last().
    fields.resize(fields.size() - 2);
    EXPECT_EQ(fields.last(), (TFieldNameDisplayNamePair{QStringLiteral("C_FolderID"), QStringLiteral("Group")}));
    EXPECT_EQ(fields.at(fields.size() - 2),
              (TFieldNameDisplayNamePair{QStringLiteral("C_Comment"), QStringLiteral("Comment")}));
    // the columns in the view's display order
    QStringList expected;
    // Built from the view after company was made non-editable, so the expected list lacks it too.
    for (int i = 0; i < view->ItemCount(); ++i)
        if (view->Items(i)->Editing())
            expected << view->Items(i)->FieldName();
    QStringList got;
    // Stops before comment and group. If 10 fields came back, 8 remain after the cut above and the
    // first 6 are compared with the columns.
    for (int i = 0; i < fields.size() - 2; ++i)
        got << fields.at(i).FieldName;
    EXPECT_EQ(got, expected);
    // Names company directly, so the check does not rest on the expected list alone.
    EXPECT_FALSE(got.contains(QStringLiteral("C_Company"), Qt::CaseInsensitive));
    EXPECT_TRUE(got.contains(QStringLiteral("C_FullName"), Qt::CaseInsensitive));
}

TEST_F(InfoViewFieldListsTest, TheSearchPageShowsNothingUntilTheFirstSearchThenTheChosenGroups)
{
    TInfoViewBaseForm& page = Page(ContactKindID);
    // The starting count for the numbers expected from the searches further down.
    ASSERT_EQ(page.InfoViewDataSet()->DataSet()->RecordCount(), 3);
    TFakeFoldersCondition groups;
    // The page is given a pointer to a local object, which is why the test sets it back to null
    // before it ends.
    page.SetFindInfoFoldersConditionInfo(&groups);
    EXPECT_FALSE(page.ShowingAdvancedFind());

    page.ShowAdvancedFind();
    ASSERT_TRUE(page.ShowingAdvancedFind());
    // Three contacts exist, but opening the search page shows none of them.
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->RecordCount(), 0);
    EXPECT_EQ(page.CurrViewSettingType(), TViewSettingType::vstFindResults);
    // the panel sits directly under the caption bar, which shows its bottom border
    EXPECT_EQ(page.PageLayout()->indexOf(page.pnlCaption()), 0);
    EXPECT_EQ(page.PageLayout()->indexOf(page.AdvancedFindForm()), 1);
    EXPECT_TRUE(page.pnlCaption()->ShowBottomBorder());
    EXPECT_TRUE(page.AdvancedFindForm()->isVisible());
    TAdvancedFindForm* panel = page.AdvancedFindForm();
    page.ShowAdvancedFind();
    // A second call keeps the existing panel instead of building another.
    EXPECT_EQ(page.AdvancedFindForm(), panel);

    // a contact of the group in the recycle bin, and one in another group
    const int32_t group = TInfoTypeMgr::Sole()->GetDefaultFolderID(ContactKindID);
    TDomainObjectPtr<TFolder> other = TFolder::Create(NullID, false);
    other->EnsureEditMode();
    other->SetName(QStringLiteral("Elsewhere"));
    other->SetInfoTypeID(ContactKindID);
    // Saved before the contacts are created, because its key goes into one of them.
    other->Save();
    for (const auto& [name, folder, deleted] :
         {std::tuple{"Sample Recycled", group, true}, std::tuple{"Other Person", other->Key(), false}}) {
        TDomainObjectPtr<> object = TContact::ClassType()->Create(NullID, false);
        auto* contact = static_cast<TInfoObject*>(object.get());
        contact->EnsureEditMode();
        contact->FieldByName(QStringLiteral("C_FullName")).SetAsString(QString::fromLatin1(name));
        // Cleared first, so the contact belongs to the one folder added next and to no other.
        contact->Folders()->Clear();
        contact->Folders()->Add(TIntegerDynArray{folder});
        contact->SetDeletedFlag(deleted);
        contact->Save();
    }

    struct TCase {
        const char* Name;
        QString Groups;
        QString Text;
        int Expected;
    };
    // The fixture's three contacts plus Other Person make 4. The default group leaves out Other
    // Person, giving 3, and two of those have names starting with Sample. Sample Recycled matches
    // both group and text but is flagged as deleted, so it is not counted in any case. The
    // condition 1<>1 is false for every row and must win over a matching text.
    const TCase cases[] = {
        {"every group, no text", NotDeleted(), QString(), 4},
        {"the default group, no text", InGroup(ContactKindID, group), QString(), 3},
        {"the default group, a text", InGroup(ContactKindID, group), QStringLiteral("C_FullName LIKE 'Sample%'"), 2},
        {"groups limited, none chosen", QStringLiteral("1<>1"), QString(), 0},
        {"groups limited, none chosen, a text", QStringLiteral("1<>1"), QStringLiteral("C_FullName LIKE 'Sample%'"), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        groups.Condition = c.Groups;
        // The returned count and the rows in the data set must agree.
        EXPECT_EQ(page.ExecuteFind(c.Text, TFindCondition(), {}), c.Expected);
        EXPECT_EQ(page.InfoViewDataSet()->DataSet()->RecordCount(), c.Expected);
    }
    // Clearing goes back to the empty list, not to all contacts.
    page.ClearFindResult();
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->RecordCount(), 0);
    page.SetFindInfoFoldersConditionInfo(nullptr);
}

TEST_F(InfoViewFieldListsTest, ThePanelsFindRunsOnThePage)
{
    TInfoViewBaseForm& page = Page(ContactKindID);
    TFakeFoldersCondition groups;
    groups.Condition = NotDeleted();
    page.SetFindInfoFoldersConditionInfo(&groups);
    page.ShowAdvancedFind();
    TAdvancedFindForm* panel = page.AdvancedFindForm();
    const int names = panel->cbTextField()->findText(TXoRSStore::Sole()->ContactFieldGroupKind_Name());
    // findText gives -1 when the caption is missing, and setting that index would leave no field
    // chosen.
    ASSERT_GE(names, 0);
    panel->cbTextField()->setCurrentIndex(names);
    panel->edtTextCondition()->setEditText(QStringLiteral("sample contact"));
    // Triggers the panel's own action, so the field and the text go through the panel and on to
    // the page.
    panel->actFind()->trigger();
    EXPECT_EQ(panel->FindResultRecordCount(), 2);
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->RecordCount(), 2);
    // A new search empties the page's list again, as ClearFindResult does.
    panel->actNewSearch()->trigger();
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->RecordCount(), 0);
    page.SetFindInfoFoldersConditionInfo(nullptr);
}

} // namespace
