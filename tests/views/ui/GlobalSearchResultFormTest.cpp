// The global search page on the fixture data file (offscreen): the queries
// per record kind, "[Any]" and "Title", the secret columns of the
// password-type kinds, rows that follow edits elsewhere, opening a row, and
// the layout kept in the file options.

#include "AdvancedFindFrm.h"
#include "Contact.h"
#include "DataSet.h"
#include "DataSetSource.h"
#include "EditInfoForm.h"
#include "FileOptions.h"
#include "FixtureDataFile.h"
#include "GlobalSearchResultFrm.h"
#include "InfoTypes.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "PasswordObject.h"
#include "RecordsRegistration.h"
#include "StandInInfoViewFrm.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormRegistry.h"
#include "ViewsPageFileTest.h"
#include "XoDBFileTestSupport.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvDateUtils.h"
#include "qvDialogAnswers.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs searches on the global search page and checks its rows, its focus, the editors it opens and
// the layout it keeps. The set-up stores four records that hold the same word in different places,
// so the columns searched decide which are found. A test creates the page with Page(), puts the
// kinds to search into FKinds and then calls Search, which works on the page held in FPage. Edits
// made with Change or NewRecord are saved through domain objects, and an open page follows them
// without a new search. Tests that open records swap in a recording opener and put the previous
// one back.
constexpr int32_t ContactKind = 1;
constexpr int32_t NoteKind = 5;
constexpr int32_t PasswordKind = 7;
// Kinds 7 to 11 are taken as the password-type ones: a loop over this range casts each info class
// to TPasswordObjectInfo, so no other kind may fall inside it.
constexpr int32_t LastKind = 11;

// Each of the four records of the set-up holds this word: in a company, a title, a password and
// the title of a recycled note.
const QString Word = QStringLiteral("Zanzibar");

// The page keeps a pointer to this object and asks it again at each search, so a test can change
// Kinds between two searches on the same page.
class TFakeKinds : public IFindInfoFoldersConditionInfo {
public:
    TIntegerDynArray Kinds;
    QString GetFoldersCondition() override { return QString(); }
    TIntegerDynArray GetInfoTypeIDs() override { return Kinds; }
};

// Records which editors would open.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    // The info class is kept with the ID, so a test can check the kind of the opened record too.
    QList<std::pair<TInfoClass, int32_t>> Opened;
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (ARequest.New)
            return;
        // A record opened from the search belongs to no particular folder of the page, so the
        // request must carry none.
        EXPECT_EQ(ARequest.FolderID, NullID);
        Opened.append({ARequest.InfoClass, ARequest.InfoID});
    }
};

class GlobalSearchResultFormTest : public TViewsPageFileTest {
protected:
    void SetUp() override
    {
        TViewsPageFileTest::SetUp();
        // the word in a contact's company (not its name) and in a note's title
        FContact = NewRecord(ContactKind, QStringLiteral("Harbour Person"), [](TDomainObject& ARecord) {
            ARecord.FieldByName(QStringLiteral("C_Company")).SetAsString(QStringLiteral("Zanzibar Shipping"));
        });
        FNote = NewRecord(NoteKind, QStringLiteral("Trip to Zanzibar"));
        // The word is in the secret only, not in the name: a hit on this record for the word would
        // mean that the password column was searched.
        FPassword = NewRecord(PasswordKind, QStringLiteral("Bank login"), [](TDomainObject& ARecord) {
            static_cast<TPassword&>(ARecord).SetPassword(QStringLiteral("Zanzibar secret"));
        });
        // The title matches, so only the deleted flag keeps this note out of the results.
        FRecycled = NewRecord(NoteKind, QStringLiteral("Old Zanzibar note"),
                              [](TDomainObject& ARecord) { static_cast<TInfoObject&>(ARecord).SetDeletedFlag(true); });
    }
    void TearDown() override
    {
        // The page goes before the base class tears down, because closing it still writes its
        // layout to the file options.
        FPage.reset();
        TViewsPageFileTest::TearDown();
    }

    // Works for any kind, since the info class names the column that holds the record's name.
    // AFill runs after the name is set and before the save, so it can set further fields or
    // replace the name. Returns the ID of the stored record.
    int32_t NewRecord(int32_t AKind, const QString& AName, const std::function<void(TDomainObject&)>& AFill = {})
    {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AKind);
        // NullID as the key asks for a new record; Change passes a stored ID here instead.
        TDomainObjectPtr<> record = infoClass->DomainClass()->Create(NullID, false);
        record->EnsureEditMode();
        record->FieldByName(infoClass->GetNameFieldName()).SetAsString(AName);
        if (AFill)
            AFill(*record);
        record->Save();
        return record->Key();
    }
    // Edits a stored record through its domain object, as an editor elsewhere in the program
    // would. That is what lets an open page follow the change.
    void Change(int32_t AKind, int32_t AID, const std::function<void(TInfoObject&)>& AChange)
    {
        TDomainObjectPtr<> record = TInfoTypeMgr::GetInfoClass(AKind)->DomainClass()->Create(AID, false);
        record->EnsureEditMode();
        AChange(static_cast<TInfoObject&>(*record));
        record->Save();
    }

    // Creates a page and shows it. The new page is made before reset destroys the one held so far,
    // so a test that wants the new page to read the old one's layout must call FPage.reset()
    // first.
    TGlobalSearchResultForm& Page()
    {
        FPage.reset(TGlobalSearchResultForm::Create(nullptr));
        FPage->SetFindInfoFoldersConditionInfo(&FKinds);
        FPage->resize(900, 600);
        FPage->show();
        // Lets the pending show and layout events run, so that the grid has its geometry before a
        // test asks for cell positions.
        QApplication::processEvents();
        return *FPage;
    }
    // AGroup is "Any" or "Title", which are not column names: the page replaces them with the
    // columns of each kind.
    static TFindCondition TextCondition(const QString& AGroup, const QString& AText)
    {
        TFindCondition condition;
        condition.TextFieldNames = {AGroup};
        condition.TextConditionKind = TTextConditionKind::txtckContains;
        condition.TextConditionValue = AText;
        return condition;
    }
    // Runs a search as the panel would, counting the kinds' conditions built.
    int Search(const TFindCondition& ACondition, int* ABuilt = nullptr)
    {
        TqvConnectionBase* conn = DBFile().Conn();
        int built = 0;
        const TFindConditionToSQLFunc builder = [&](const TFindCondition& AKindCondition) {
            ++built;
            return TFindConditionBuilder::ConditionToSQL(conn, {}, AKindCondition);
        };
        // The page gets the finished SQL of the whole condition and also the builder, which it
        // calls again with the condition adapted to each kind.
        const int count = FPage->ExecuteFind(builder(ACondition), ACondition, builder);
        // One of the calls was made just above for the first argument, so it is taken off: a
        // search in two kinds counts 3 calls and reports 2.
        if (ABuilt)
            *ABuilt = built - 1;
        return count;
    }
    // The rows as "<type>: <title>", in order.
    QStringList Rows()
    {
        QStringList rows;
        TGlobalSearchResultModel* model = FPage->ResultModel();
        for (int i = 0; i < model->rowCount(); ++i)
            rows << model->Row(i).TypeName + QStringLiteral(": ") + model->Row(i).Title;
        return rows;
    }
    // Taken from the info class, so the expected rows hold in whatever language the program runs.
    QString TypeName(int32_t AKind) { return TInfoTypeMgr::GetInfoClass(AKind)->InfoTypeName(); }

    std::unique_ptr<TGlobalSearchResultForm> FPage;
    TFakeKinds FKinds;
    int32_t FContact = NullID;
    int32_t FNote = NullID;
    int32_t FPassword = NullID;
    int32_t FRecycled = NullID;
};

TEST_F(GlobalSearchResultFormTest, OneQueryPerChosenKindAndNoneForAnEmptyCondition)
{
    Page();
    struct TCase {
        const char* Name;
        TIntegerDynArray Kinds;
        TFindCondition Condition;
        int Built;
    };
    // Built is the number of kinds queried: one per chosen kind, 11 for all of them. It is 0 when
    // there is no kind or nothing to look for, even if two kinds are chosen.
    const TCase cases[] = {
        {"two kinds", {ContactKind, NoteKind}, TextCondition(QStringLiteral("Any"), Word), 2},
        {"every kind", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, TextCondition(QStringLiteral("Title"), Word), 11},
        {"no kind", {}, TextCondition(QStringLiteral("Any"), Word), 0},
        {"empty text", {ContactKind, NoteKind}, TextCondition(QStringLiteral("Any"), QString()), 0},
        {"no condition", {ContactKind, NoteKind}, TFindCondition(), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // rows of an earlier search go
        FKinds.Kinds = {ContactKind, NoteKind};
        // Fills the grid first, so that the cases expecting 0 rows show that an earlier result is
        // cleared.
        ASSERT_GT(Search(TextCondition(QStringLiteral("Any"), Word)), 0);
        FKinds.Kinds = c.Kinds;
        // No search can report -1, so a count that was never written fails the comparison.
        int built = -1;
        const int count = Search(c.Condition, &built);
        EXPECT_EQ(built, c.Built);
        EXPECT_EQ(count, FPage->ResultModel()->rowCount());
        if (c.Built == 0) {
            EXPECT_EQ(count, 0);
        }
    }
}

TEST_F(GlobalSearchResultFormTest, AnyFindsTheWordInAContactAndANoteTitleOnlyInNames)
{
    Page();
    FKinds.Kinds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Two of the four records: the contact by its company and the note by its title. The password
    // holds the word only in its secret, and the other note is recycled.
    EXPECT_EQ(Search(TextCondition(QStringLiteral("Any"), Word)), 2);
    // sorted by title
    EXPECT_EQ(Rows(), (QStringList{TypeName(ContactKind) + QStringLiteral(": Harbour Person"),
                                   TypeName(NoteKind) + QStringLiteral(": Trip to Zanzibar")}));
    EXPECT_EQ(FPage->ResultModel()->Row(0).InfoTypeID, ContactKind);
    EXPECT_EQ(FPage->ResultModel()->Row(0).ID, FContact);
    EXPECT_EQ(FPage->ResultModel()->Row(1).ID, FNote);
    // the first row is focused and can be opened
    EXPECT_EQ(FPage->grdList()->currentIndex().row(), 0);
    EXPECT_TRUE(FPage->CanEditInfo());

    // The contact drops out because the word is in its company, not in its name.
    EXPECT_EQ(Search(TextCondition(QStringLiteral("Title"), Word)), 1);
    EXPECT_EQ(Rows(), QStringList{TypeName(NoteKind) + QStringLiteral(": Trip to Zanzibar")});
    // the dates are shown as short date and time
    const QModelIndex created = FPage->ResultModel()->index(0, TGlobalSearchResultModel::colCreationTime);
    EXPECT_EQ(created.data().toString(), TDateUtils::FormatShortDateTime(FPage->ResultModel()->Row(0).CreationTime));
    // Without this, two empty texts would pass the comparison above.
    EXPECT_FALSE(created.data().toString().isEmpty());
}

TEST_F(GlobalSearchResultFormTest, AnyNeverLooksIntoTheSecretColumns)
{
    // each password-type kind's "[Any]" columns leave its secret columns out
    for (int32_t kind = PasswordKind; kind <= LastKind; ++kind) {
        SCOPED_TRACE(kind);
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(kind);
        // The group is written "any" here and "Any" elsewhere: its letter case must not matter.
        const TFindCondition condition = TGlobalSearchResultForm::ConditionForInfoType(
            DBFile().Conn(), infoClass, TextCondition(QStringLiteral("any"), Word));
        // Shows that the list was filled at all; an empty one would pass the checks for missing
        // columns below.
        EXPECT_TRUE(condition.TextFieldNames.contains(infoClass->GetNameFieldName(), Qt::CaseInsensitive));
        for (const QString& secret : dynamic_cast<const TPasswordObjectInfo*>(infoClass)->GetPasswordFieldNames())
            EXPECT_FALSE(condition.TextFieldNames.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
        // This column is no secret but must stay out of "Any" too.
        EXPECT_FALSE(condition.TextFieldNames.contains(QStringLiteral("C_Folders"), Qt::CaseInsensitive));
    }
    // the stored secret is cipher text: a piece of it is found nowhere
    IDataSetSourcePtr raw = DBFile().Conn()->ExecuteReader(
        QStringLiteral("SELECT C_Password FROM T_Password WHERE C_ID = %1").arg(FPassword));
    // Read with plain SQL to get the text as it is stored in the column.
    const QString stored = raw->DataSet()->FieldByName(QStringLiteral("C_Password")).AsString();
    // The piece searched for below is six characters from position 2, so the text needs at least 8
    // for it to be complete.
    ASSERT_GE(stored.size(), 8);
    // If the column held the word in plain text, the searches below would not be about cipher
    // text.
    ASSERT_FALSE(stored.contains(Word));
    Page();
    FKinds.Kinds = {PasswordKind};
    // The piece really is in the column, so it would be found if "Any" looked there.
    EXPECT_EQ(Search(TextCondition(QStringLiteral("Any"), stored.mid(2, 6))), 0);
    EXPECT_EQ(Search(TextCondition(QStringLiteral("Any"), Word)), 0);
    // the record itself is found by its other columns
    EXPECT_EQ(Search(TextCondition(QStringLiteral("Any"), QStringLiteral("Bank"))), 1);
}

TEST_F(GlobalSearchResultFormTest, RowsFollowRecycleBinRenamesAndIgnoreNewRecords)
{
    Page();
    FKinds.Kinds = {ContactKind, NoteKind};
    ASSERT_EQ(Search(TextCondition(QStringLiteral("Any"), Word)), 2);
    // the recycled note was never listed
    EXPECT_EQ(FPage->ResultModel()->IndexOf(NoteKind, FRecycled), -1);

    // The new title still holds the word. The row must take it over without another search.
    Change(NoteKind, FNote, [](TInfoObject& ARecord) {
        ARecord.FieldByName(QStringLiteral("C_Title")).SetAsString(QStringLiteral("Back from Zanzibar"));
    });
    // The row is looked up again rather than assumed, since the list is sorted by title and the
    // new one comes before "Harbour Person".
    const int noteRow = FPage->ResultModel()->IndexOf(NoteKind, FNote);
    ASSERT_GE(noteRow, 0);
    EXPECT_EQ(FPage->ResultModel()->Row(noteRow).Title, QStringLiteral("Back from Zanzibar"));
    EXPECT_EQ(FPage->ResultModel()->Row(noteRow).TypeName, TypeName(NoteKind));

    // The new note matches the search, but the open result only follows records it already lists.
    NewRecord(NoteKind, QStringLiteral("Zanzibar again"));
    EXPECT_EQ(FPage->ResultModel()->rowCount(), 2);

    // Saving the record with the deleted flag takes its row out at once.
    Change(ContactKind, FContact, [](TInfoObject& ARecord) { ARecord.SetDeletedFlag(true); });
    EXPECT_EQ(FPage->ResultModel()->IndexOf(ContactKind, FContact), -1);
    EXPECT_EQ(Rows(), QStringList{TypeName(NoteKind) + QStringLiteral(": Back from Zanzibar")});

    // the next search lists the new note
    EXPECT_EQ(Search(TextCondition(QStringLiteral("Any"), Word)), 2);
}

TEST_F(GlobalSearchResultFormTest, NoKindChosenGivesAnEmptyGridAndNothingToOpen)
{
    TGlobalSearchResultForm& page = Page();
    FKinds.Kinds = {};
    EXPECT_EQ(Search(TextCondition(QStringLiteral("Any"), Word)), 0);
    EXPECT_EQ(page.ResultModel()->rowCount(), 0);
    EXPECT_FALSE(page.CanEditInfo());
    auto opener = std::make_shared<TRecordingOpener>();
    std::shared_ptr<IEditInfoFormOpener> previous = TEditInfoForms::SetOpener(opener);
    // A disabled action ignores trigger, so this holds whether the page disables Edit or finds no
    // row to open.
    page.actEdit()->trigger();
    EXPECT_TRUE(opener->Opened.isEmpty());
    TEditInfoForms::SetOpener(previous);
}

TEST_F(GlobalSearchResultFormTest, EditOpensTheFocusedRowsRecord)
{
    TGlobalSearchResultForm& page = Page();
    FKinds.Kinds = {ContactKind, NoteKind};
    ASSERT_EQ(Search(TextCondition(QStringLiteral("Any"), Word)), 2);
    auto opener = std::make_shared<TRecordingOpener>();
    std::shared_ptr<IEditInfoFormOpener> previous = TEditInfoForms::SetOpener(opener);
    // Row 1 is the note, because "Harbour Person" sorts before "Trip to Zanzibar". Row 0 has the
    // focus after a search, so moving it shows that Edit follows the focus.
    page.grdList()->setCurrentIndex(page.ResultModel()->index(1, TGlobalSearchResultModel::colTitle));
    page.actEdit()->trigger();
    ASSERT_EQ(opener->Opened.size(), 1);
    EXPECT_EQ(opener->Opened.first().first, TInfoTypeMgr::GetInfoClass(NoteKind));
    EXPECT_EQ(opener->Opened.first().second, FNote);
    // a double click on the first row, with no key held (whatever keys an
    // earlier test's last event held)
    const QRect cell = page.grdList()->visualRect(page.ResultModel()->index(0, TGlobalSearchResultModel::colTitle));
    // The rectangle is invalid if the row isn't laid out, and its centre would then be no place to
    // click.
    ASSERT_TRUE(cell.isValid());
    // The grid's cell rectangles are in viewport coordinates, so the mouse events go to the
    // viewport. A plain click comes first, as it does when a user double-clicks.
    QTest::mouseClick(page.grdList()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(page.grdList()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(opener->Opened.size(), 2);
    // The double click opened row 0 although row 1 had the focus before it.
    EXPECT_EQ(opener->Opened.last().second, FContact);
    TEditInfoForms::SetOpener(previous);
}

// The main window's Edit > Edit reaches the page as the work page it shows:
// enabled with a focused row only, and it opens that row's record.
TEST_F(GlobalSearchResultFormTest, TheMainWindowsEditCommandOpensTheFocusedRowsRecord)
{
    TGlobalSearchResultForm& page = Page();
    // The caller knows the page only as a work page. This sideways cast succeeds because the
    // page's class implements both interfaces.
    auto* commands = dynamic_cast<IGlobalSearchCommands*>(static_cast<IWorkPageForm*>(&page));
    ASSERT_NE(commands, nullptr);
    EXPECT_FALSE(commands->CanEditInfo()); // nothing found yet
    FKinds.Kinds = {ContactKind, NoteKind};
    ASSERT_EQ(Search(TextCondition(QStringLiteral("Any"), Word)), 2);
    auto opener = std::make_shared<TRecordingOpener>();
    std::shared_ptr<IEditInfoFormOpener> previous = TEditInfoForms::SetOpener(opener);
    page.grdList()->setCurrentIndex(page.ResultModel()->index(1, TGlobalSearchResultModel::colTitle));
    ASSERT_TRUE(commands->CanEditInfo());
    commands->EditInfo();
    ASSERT_EQ(opener->Opened.size(), 1);
    EXPECT_EQ(opener->Opened.first().first, TInfoTypeMgr::GetInfoClass(NoteKind));
    EXPECT_EQ(opener->Opened.first().second, FNote);
    TEditInfoForms::SetOpener(previous);
}

TEST_F(GlobalSearchResultFormTest, TheLayoutIsKeptInTheFileOptions)
{
    const QString designed = TGlobalSearchResultForm::GetDefaultGridViewSetting();
    TGridViewSetting setting;
    setting.SetAsString(designed);
    QStringList columns;
    for (int i = 0; i < setting.ColumnCount(); ++i)
        columns << setting.Columns(i)->ColumnName();
    // The designed columns in their order. The ID column is not among them; the page must keep it
    // hidden, as checked further down.
    EXPECT_EQ(columns, (QStringList{"grdListMainViewIcon", "grdListMainViewType", "grdListMainViewTitle",
                                    "grdListMainViewC_CreationTime", "grdListMainViewC_LastModificationTime"}));
    ASSERT_EQ(setting.SortInfo()->FieldCount(), 1);
    EXPECT_EQ(setting.SortInfo()->GetFieldName(0), QStringLiteral("grdListMainViewTitle"));

    {
        TGlobalSearchResultForm& page = Page();
        QHeaderView* header = page.grdList()->horizontalHeader();
        header->resizeSection(TGlobalSearchResultModel::colTitle, 333);
        header->setSectionHidden(TGlobalSearchResultModel::colType, true);
        // moveSection takes visual positions, not column numbers, so the column's present position
        // is asked for first.
        header->moveSection(header->visualIndex(TGlobalSearchResultModel::colLastModificationTime), 1);
        // Closing the page stores the layout. It has to happen before the next Page(), which would
        // otherwise create the new page while the old one still holds the changes.
        FPage.reset();
    }
    EXPECT_NE(TFileOptions::Sole()->GlobalSearchResultGridViewSetting(), QString());
    TGlobalSearchResultForm& page = Page();
    QHeaderView* header = page.grdList()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(TGlobalSearchResultModel::colTitle), 333);
    EXPECT_TRUE(header->isSectionHidden(TGlobalSearchResultModel::colType));
    EXPECT_TRUE(header->isSectionHidden(TGlobalSearchResultModel::colID));
    // The moved column is back at visual position 1, although the hidden type column still takes
    // up a position of its own.
    EXPECT_EQ(header->visualIndex(TGlobalSearchResultModel::colLastModificationTime), 1);
}

// A column the user widened and then hid comes back at that width when it is
// shown again, however many starts later.
TEST_F(GlobalSearchResultFormTest, AHiddenColumnKeepsItsWidthStartAfterStart)
{
    {
        QHeaderView* header = Page().grdList()->horizontalHeader();
        // The width is set before hiding because a hidden section reports size 0. The layout
        // therefore can't rely on sectionSize alone to keep the 177.
        header->resizeSection(TGlobalSearchResultModel::colType, 177);
        header->setSectionHidden(TGlobalSearchResultModel::colType, true);
        FPage.reset();
    }
    // Each round loads the layout and stores it again with the column hidden, so a width lost in
    // any one of these saves would show at the end.
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        EXPECT_TRUE(Page().grdList()->horizontalHeader()->isSectionHidden(TGlobalSearchResultModel::colType));
        FPage.reset();
    }
    QHeaderView* header = Page().grdList()->horizontalHeader();
    // Only showing the column again makes its width readable.
    header->setSectionHidden(TGlobalSearchResultModel::colType, false);
    EXPECT_EQ(header->sectionSize(TGlobalSearchResultModel::colType), 177);
}

TEST_F(GlobalSearchResultFormTest, ThePanelOffersAnyAndTitleAndTheTwoTimes)
{
    TGlobalSearchResultForm& page = Page();
    EXPECT_EQ(page.WorkPageCaption(), TXoRSStore::Sole()->GlobalSearchCaption());
    TAdvancedFindForm* panel = page.AdvancedFindForm();
    ASSERT_EQ(panel->TextFieldInfos().size(), 2);
    // The panel offers the group names themselves; the page turns them into columns when it
    // searches. The two dates below are real column names instead.
    EXPECT_EQ(panel->TextFieldInfos().at(0).FieldNames, QStringList{QStringLiteral("Any")});
    EXPECT_EQ(panel->TextFieldInfos().at(1).FieldNames, QStringList{QStringLiteral("Title")});
    ASSERT_EQ(panel->DateFieldInfos().size(), 2);
    EXPECT_EQ(panel->DateFieldInfos().at(0).FieldNames, QStringList{QStringLiteral("C_CreationTime")});
    EXPECT_EQ(panel->DateFieldInfos().at(1).FieldNames, QStringList{QStringLiteral("C_LastModificationTime")});
    // a search through the panel
    FKinds.Kinds = {ContactKind, NoteKind};
    // FKinds has to be set before this search too, since the panel supplies the condition but not
    // the kinds.
    panel->edtTextCondition()->setEditText(Word);
    panel->actFind()->trigger();
    EXPECT_EQ(panel->FindResultRecordCount(), 2);
    // A new search in the panel also empties the page's grid.
    panel->actNewSearch()->trigger();
    EXPECT_EQ(page.ResultModel()->rowCount(), 0);
    // the language change renews the type texts
    FKinds.Kinds = {NoteKind};
    ASSERT_EQ(Search(TextCondition(QStringLiteral("Any"), Word)), 1);
    // The language is the same as before, so the renewed text must equal the kind's name again.
    page.AppLanguageChanged();
    EXPECT_EQ(page.ResultModel()->Row(0).TypeName, TypeName(NoteKind));
    // the registry makes the page
    IWorkPageForm* made = TWorkPageFormRegistry::CreateGlobalSearchPage();
    ASSERT_TRUE(made);
    // The registry hands over a page without an owner. The unique_ptr deletes it through its
    // widget, so the interface pointer must not be used after that.
    std::unique_ptr<QWidget> widget(made->WorkPageWidget());
    EXPECT_TRUE(qobject_cast<TGlobalSearchResultForm*>(widget.get()));
}

} // namespace
