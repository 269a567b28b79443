// The record-list page's commands on the fixture data file (offscreen, real
// widgets): restoring from the recycle bin with and without the busy window,
// the edit commands' state, the pickers' calls (recording pickers), records
// dropped on a group, the private flag, and the comment's export to files and
// import into a new record (recording editor opener, answered dialogs).

#include "DataSet.h"
#include "Exception.h"
#include "Format.h"
#include "DomainClipboard.h"
#include "EditInfoForm.h"
#include "InfoPickerForms.h"
#include "InfoViewBaseFrm.h"
#include "InfoTypes.h"
#include "Note.h"
#include "PasteInfoObjectMgr.h"
#include "Task.h"
#include "XoOpPrompts.h"
#include "StandInInfoViewFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "qvCxGrid.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvRichViewUtils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The note page with its protected edit commands at hand and export names
// that can be made too long for the file system.
class TCommandsTestPage : public TStandInInfoViewForm {
public:
    explicit TCommandsTestPage(TInfoClass AInfoClass = TNote::InfoClass()) : TStandInInfoViewForm(AInfoClass) {}
    using TInfoViewBaseForm::DoCanEdit;
    using TInfoViewBaseForm::DoCopy;
    using TInfoViewBaseForm::DoCut;
    using TInfoViewBaseForm::DoInsertChildInfo;
    using TInfoViewBaseForm::DoInsertSameLevelInfo;
    using TInfoViewBaseForm::DoPaste;
    using TInfoViewBaseForm::DoSelectAll;
    // Keys of the records whose export name is replaced by an overlong one. It starts empty, so a
    // test that leaves it alone exports under the ordinary names.
    QSet<int32_t> LongNameKeys;

protected:
    // The base class builds the ordinary name first, and only records listed in LongNameKeys lose
    // it. The replacement of 300 characters is over the 255-byte limit that common Linux file
    // systems put on one name, so creating that file fails while other records in the same export
    // still succeed.
    void GetExportFileName(TDomainObject* ARecord, QString& AFileName) override
    {
        TStandInInfoViewForm::GetExportFileName(ARecord, AFileName);
        if (LongNameKeys.contains(ARecord->Key()))
            AFileName = QString(300, QLatin1Char('x'));
    }
};

// The controller's question boxes and busy window, recorded.
class TRecordingControllerUI : public IInfoViewControllerUI {
public:
    bool AskYesNo(const QString&, bool) override { return true; }
    // Runs the work at once on the calling thread, whether or not the window is asked for, so a
    // command is finished when it returns. AShow is only noted; the progress callback appends each
    // report in the order it arrives.
    void RunBusy(bool AShow, const std::function<void(const TProgressProc&)>& AWork) override
    {
        BusyShown << AShow;
        AWork([this](int APosition, int AMax) { Progress << qMakePair(APosition, AMax); });
    }
    void SetBusyCursor(bool) override {}
    // One entry for each RunBusy call, so the list tells both how often the busy wrapper was used
    // and whether the window was wanted.
    QList<bool> BusyShown;
    // Pairs of position and maximum. Tests that run more than one round must clear this list and
    // BusyShown themselves.
    QList<QPair<int, int>> Progress;
};

// The pickers, recorded; a single-record call sets what the user would pick.
class TRecordingPickers : public ISelectFolderForm,
                          public ISelectFoldersForm,
                          public ISelectCategoriesForm,
                          public ISelectContactsForm {
public:
    // Returning true stands for a user who confirmed the picker. The record itself is left as it
    // was; only the call is noted.
    bool ExecuteForCopyInfoTo(TInfoObject* AInfoObject, int32_t ADefaultFolderID, QObject*) override
    {
        Calls << QStringLiteral("CopyTo %1 default %2").arg(AInfoObject->Key()).arg(ADefaultFolderID);
        return true;
    }
    // The list form writes the same text as the single-record form, with the keys joined by
    // commas: keys 4 and 7 with default group 2 give "CopyTo 4,7 default 2".
    bool ExecuteForCopyInfoTo(TInfoClass, const TIntegerDynArray& AInfoIDs, QObject*, int32_t ADefaultFolderID) override
    {
        Calls << QStringLiteral("CopyTo %1 default %2").arg(Keys(AInfoIDs)).arg(ADefaultFolderID);
        return true;
    }
    bool Execute(TInfoObject* AInfoObject, QObject*) override
    {
        // groups or categories: the categories picker is the one that sets them
        Calls << QStringLiteral("Object %1").arg(AInfoObject->Key());
        // The object must be in edit mode before a field is set. The picker does not save: the new
        // categories reach the data file only if the calling command stores the object afterwards.
        AInfoObject->EnsureEditMode();
        AInfoObject->SetCategories(QStringLiteral("Picked"));
        return true;
    }
    // Unlike the single-record form, this one changes no record, so a test can only look at the
    // recorded keys.
    bool Execute(TInfoClass, const TIntegerDynArray& AInfoIDs, QObject*) override
    {
        Calls << QStringLiteral("List %1").arg(Keys(AInfoIDs));
        return true;
    }
    bool Execute(TInfoObject* AInfoObject) override
    {
        Calls << QStringLiteral("Contacts %1").arg(AInfoObject->Key());
        return true;
    }
    static QString Keys(const TIntegerDynArray& AIDs)
    {
        QStringList keys;
        for (int32_t id : AIDs)
            keys << QString::number(id);
        return keys.join(QLatin1Char(','));
    }
    QStringList Calls;
};

// The editors' opener: a new record object, initialised as the editor would.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    // The page is held as a plain pointer and not owned, so it has to stay alive for as long as
    // Open can be called.
    explicit TRecordingOpener(TInfoViewBaseForm* APage) : FPage(APage) {}
    // Stands in for opening an editor: it creates an unsaved record of the requested kind, keeps
    // it for the test to inspect, and runs the initialising callback that the page supplied.
    // Requests for existing records are ignored and leave the earlier results in place.
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (!ARequest.New)
            return;
        FolderID = ARequest.FolderID;
        TDomainObjectPtr<> object = ARequest.InfoClass->DomainClass()->Create(NullID, false);
        // Ownership passes from the general pointer to the typed one. The cast is unchecked and
        // relies on the requested class producing a TInfoObject. A record from an earlier Open is
        // freed here.
        NewRecord.reset(static_cast<TInfoObject*>(object.release()));
        // The file name has to be read during the call, because the page has cleared it again by
        // the time ImportFromFile returns.
        ImportedFileSeen = FPage->ToBeImportedFile();
        if (ARequest.InitNewInfoObjectProc)
            ARequest.InitNewInfoObjectProc(NewRecord.get());
    }
    int32_t FolderID = NullID;
    QString ImportedFileSeen;
    TDomainObjectPtr<TInfoObject> NewRecord;

private:
    TInfoViewBaseForm* FPage;
};

// Shared ground for the tests: they create records in the fixture's data file, show them with
// Page, pick rows with Select, run a page command, and then check the stored values, the recorded
// calls or the message texts. The recorders are installed anew for each test and the previous ones
// put back afterwards.
class InfoViewCommandsTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        // The clock is fixed before the base set-up runs, so records made from here on carry a
        // known time. The export tests depend on this date: 5 March 2026 becomes 260305 in the
        // file names.
        SetClock([] { return EncodeDateTime(2026, 3, 5, 10, 0, 0, 0); });
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        // The setter hands back what was installed before, which TearDown needs to restore it.
        FPreviousUI = TInfoViewController::SetControllerUI(FUI);
        // Message boxes are answered with OK and their text is kept, so a command that warns or
        // reports success does not wait for a user.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // One recorder object fills the four picker roles, so the calls of different commands land
        // in a single list in the order they were made.
        FPreviousFolderForm = TInfoPickerForms::SetSelectFolderForm(FPickers);
        FPreviousFoldersForm = TInfoPickerForms::SetSelectFoldersForm(FPickers);
        FPreviousCategoriesForm = TInfoPickerForms::SetSelectCategoriesForm(FPickers);
        FPreviousContactsForm = TInfoPickerForms::SetSelectContactsForm(FPickers);
    }
    void TearDown() override
    {
        // The page goes first, while the pickers, the controller UI and the dialog answerer it may
        // use are still installed.
        FPage.reset();
        TInfoPickerForms::SetSelectFolderForm(FPreviousFolderForm);
        TInfoPickerForms::SetSelectFoldersForm(FPreviousFoldersForm);
        TInfoPickerForms::SetSelectCategoriesForm(FPreviousCategoriesForm);
        TInfoPickerForms::SetSelectContactsForm(FPreviousContactsForm);
        TInfoViewController::SetControllerUI(FPreviousUI);
        FScope.reset();
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
        // The clock is released last, so the base tear-down still runs under the fixed time.
        SetClock({});
    }

    // The kind's page (notes unless given) on a group (NullID: the recycle bin), shown.
    TCommandsTestPage& Page(int32_t AFolderID, TInfoClass AInfoClass = TNote::InfoClass())
    {
        // The new page replaces and destroys the one from the previous call, so a reference or
        // pointer obtained earlier must not be used after calling Page again. Tests that visit
        // several groups fetch the page anew each time.
        FPage = std::make_unique<TCommandsTestPage>(AInfoClass);
        FPage->EnsureCreated();
        FPage->SetInfoTypeID(AInfoClass->InfoTypeID());
        FPage->resize(800, 600);
        FPage->show();
        if (AFolderID == NullID)
            FPage->ShowDeletedInfos();
        else
            FPage->ShowInfos(AFolderID);
        // Lets the events queued by showing and filling the page run, so that the test starts from
        // a settled grid.
        QApplication::processEvents();
        return *FPage;
    }
    TqvGridView* View() { return FPage->grdListMainView(); }
    // Searches the page's data set for the key and gives the record's position, or -1 when it is
    // not listed. The key field comes from the page's own kind, so this works for tasks as well as
    // notes. Select uses the result as a grid model row, which requires both to number the records
    // alike.
    int RowOfKey(int32_t AKey)
    {
        TDataSet* dataSet = FPage->InfoViewDataSet()->DataSet();
        const int field = dataSet->FindField(FPage->GetInfoClass()->GetKeyFieldName())->Index();
        for (int row = 0; row < dataSet->RecordCount(); ++row)
            if (dataSet->RecordValue(row, field).toInt() == AKey)
                return row;
        return -1;
    }
    // Selects exactly the records of the keys, the first one focused.
    void Select(const TIntegerDynArray& AKeys)
    {
        TqvGridDataModel* model = View()->DataController();
        QItemSelectionModel* selection = View()->SelectionModel();
        bool first = true;
        for (int32_t key : AKeys) {
            const int row = RowOfKey(key);
            // A failed assertion leaves only this helper, not the test that called it. The key in
            // the message tells which record was missing from the list.
            ASSERT_GE(row, 0) << key;
            // The first key clears the old selection and takes the focus; later keys are added
            // without moving the focus. With keys {a, b} both rows end up selected and a stays the
            // current one.
            if (first)
                selection->setCurrentIndex(model->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            else
                selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            first = false;
        }
        QApplication::processEvents();
    }
    // Reads straight from the note table by key and not from the page's rows, so it shows what was
    // really saved. It serves notes only.
    static QVariant StoredValue(int32_t AKey, const QString& AField)
    {
        return TXoDataGateway::GetFieldValue(QStringLiteral("T_Note"), QStringLiteral("C_ID"), AKey, AField);
    }
    // Loads the note afresh, so it sees stored memberships. The keys are sorted because the order
    // of groups carries no meaning; expected lists have to be ascending too.
    static QList<int32_t> FoldersOf(int32_t AKey)
    {
        TDomainObjectPtr<TNote> note = TNote::Create(AKey, false);
        QList<int32_t> ids = note->Folders()->IDs();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Creates the note, then reopens it in edit mode to fill its comment. The import writes three
    // fields together, the formatted comment and the ones with the suffixes PlainText and Brief,
    // and Save makes them visible to a page opened later.
    static int32_t NoteWithComment(const QString& AName, int32_t AFolderID, const QString& AComment)
    {
        const int32_t key = NewNote(AName, {AFolderID});
        TDomainObjectPtr<TNote> note = TNote::Create(key, false);
        note->EnsureEditMode();
        const QString comment = TNote::InfoClass()->GetCommentFieldName();
        TRichViewUtils::ImportFromText(AComment, *note->DataHolder()->DataSet(), nullptr,
                                       comment + QStringLiteral("PlainText"), comment + QStringLiteral("Brief"),
                                       comment);
        note->Save();
        return key;
    }
    void ChooseFolder(const QString& AFolder)
    {
        // The folder is captured by value because the handler outlives this call. It answers every
        // later folder question until another ChooseFolder replaces it.
        FAnswerer.OnSelectDirectory = [AFolder](const QString&, const QString&, QString& ADirectory, bool& AChosen) {
            ADirectory = AFolder;
            AChosen = true;
            return true;
        };
    }
    // A file that cannot be opened gives the same empty result as an empty file. Tests that expect
    // text in it therefore fail on a missing file as well.
    static QByteArray ReadAll(const QString& AFileName)
    {
        QFile file(AFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<TCommandsTestPage> FPage;
    std::shared_ptr<TRecordingControllerUI> FUI = std::make_shared<TRecordingControllerUI>();
    std::shared_ptr<IInfoViewControllerUI> FPreviousUI;
    std::shared_ptr<TRecordingPickers> FPickers = std::make_shared<TRecordingPickers>();
    std::shared_ptr<ISelectFolderForm> FPreviousFolderForm;
    std::shared_ptr<ISelectFoldersForm> FPreviousFoldersForm;
    std::shared_ptr<ISelectCategoriesForm> FPreviousCategoriesForm;
    std::shared_ptr<ISelectContactsForm> FPreviousContactsForm;
    // Declared before FScope, which points to it, so it is still there when the scope is
    // destroyed.
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    // Texts of the message boxes in the order shown. They add up over a test, so a test clears the
    // list before checking a further command.
    QStringList Messages;
};

TEST_F(InfoViewCommandsTest, RestoringMoreThanTwentyRecordsShowsTheBusyWindowTwentyDoNot)
{
    // The two counts sit on either side of the limit: 20 records must run without the window and
    // 21 with it.
    for (const int count : {20, 21}) {
        SCOPED_TRACE(count);
        FUI->BusyShown.clear();
        FUI->Progress.clear();
        const int32_t folder = NewFolder(QStringLiteral("Bin %1").arg(count));
        TIntegerDynArray keys;
        for (int i = 0; i < count; ++i) {
            keys << NewNote(QStringLiteral("Restored %1").arg(i), {folder});
            // The deleted notes are what the recycle bin page lists in this round.
            DeleteRecord(TNote::InfoClass(), keys.last());
        }
        TCommandsTestPage& page = Page(NullID);
        Select(keys);
        ASSERT_EQ(page.GetSelectedRecordCount(), count);
        ASSERT_TRUE(page.CanUndeleteInfo());
        page.UndeleteInfo();

        // The comparison expects exactly one entry: {false} for 20 records and {true} for 21. The
        // busy wrapper is thus used in both rounds, and only its window differs.
        EXPECT_EQ(FUI->BusyShown, QList<bool>{count > 20});
        // One report per record, the last with position and maximum equal, such as (21, 21).
        ASSERT_EQ(FUI->Progress.size(), count);
        EXPECT_EQ(FUI->Progress.last(), qMakePair(count, count));
        for (int32_t key : keys)
            EXPECT_EQ(StoredValue(key, QStringLiteral("C_DeletedFlag")).toInt(), 0) << key;
        // Restoring must not leave the recycle bin list editable, and the restored records have to
        // be gone from it without the page being reopened.
        EXPECT_TRUE(page.InfoViewDataSet()->AlwaysReadOnly());
        EXPECT_EQ(RowOfKey(keys.first()), -1);
    }
}

TEST_F(InfoViewCommandsTest, TheEditCommandsFollowTheScopeTheSelectionAndTheClipboard)
{
    const int32_t folder = NewFolder(QStringLiteral("Edit"));
    const int32_t empty = NewFolder(QStringLiteral("Empty"));
    const int32_t note = NewNote(QStringLiteral("Listed"), {folder});
    const int32_t deleted = NewNote(QStringLiteral("Binned"), {folder});
    DeleteRecord(TNote::InfoClass(), deleted);
    // A note is put on the clipboard beforehand, so that the differences in the paste column come
    // from the shown scope and not from an empty clipboard.
    TDomainClipboard::Sole()->Copy(TNote::ClassType(), {note});

    struct TCase {
        const char* Name;
        int32_t Folder;
        int32_t Selected;
        bool Cut, Copy, Paste, Delete, SelectAll;
    };
    // A group allows each command on a selected note. In the recycle bin the record may only be
    // deleted or selected. An empty group still accepts a paste but offers nothing to cut, copy,
    // delete or select.
    const TCase cases[] = {
        {"group, one selected", folder, note, true, true, true, true, true},
        {"recycle bin, one selected", NullID, deleted, false, false, false, true, true},
        {"empty group", empty, NullID, false, false, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCommandsTestPage& page = Page(c.Folder);
        if (c.Selected != NullID)
            Select({c.Selected});
        // The flags start as false, so a true result must have been set by DoCanEdit.
        bool cut = false, copy = false, paste = false, del = false, selectAll = false;
        page.DoCanEdit(cut, copy, paste, del, selectAll);
        EXPECT_EQ(cut, c.Cut);
        EXPECT_EQ(copy, c.Copy);
        EXPECT_EQ(paste, c.Paste);
        EXPECT_EQ(del, c.Delete);
        EXPECT_EQ(selectAll, c.SelectAll);
    }
}

TEST_F(InfoViewCommandsTest, TheCommandsTestsFollowTheScopeAndTheCaptionsNameTheKind)
{
    const int32_t folder = NewFolder(QStringLiteral("Tests"));
    const int32_t note = NewNote(QStringLiteral("Listed"), {folder});
    const int32_t deleted = NewNote(QStringLiteral("Binned"), {folder});
    DeleteRecord(TNote::InfoClass(), deleted);

    // A pointer is used because the second call to Page destroys this page, and the variable has
    // to be moved to the new one.
    TCommandsTestPage* page = &Page(folder);
    Select({note});
    EXPECT_TRUE(page->CanEditInfo());
    EXPECT_TRUE(page->CanCopyInfoTo());
    EXPECT_TRUE(page->CanInsertAttachFile());
    EXPECT_FALSE(page->CanUndeleteInfo());
    EXPECT_FALSE(page->ShowUndeleteInfoAction());
    EXPECT_FALSE(page->ShowImportExportFileAction());
    const QString name = TNote::InfoClass()->InfoTypeName();
    // The ampersand marks the shortcut letter of the caption; the kind's name is inserted at run
    // time and not written into the expected text.
    EXPECT_EQ(page->GetInsertInfoCaption(), QStringLiteral("&New ") + name);
    EXPECT_EQ(page->GetImportFromFileCaption(), QStringLiteral("Import Ne&w %1 from File...").arg(name));
    EXPECT_EQ(page->GetExportToFileCaption(), QStringLiteral("E&xport %1 to File...").arg(name));

    page = &Page(NullID);
    Select({deleted});
    EXPECT_TRUE(page->CanUndeleteInfo());
    EXPECT_TRUE(page->ShowUndeleteInfoAction());
    EXPECT_FALSE(page->CanEditInfo());
    EXPECT_FALSE(page->CanSetInfoCategories());
    EXPECT_FALSE(page->CanInsertAttachFile());
}

TEST_F(InfoViewCommandsTest, CategoriesWithTwoSelectedDoNothingRelatedContactsWorkOnBoth)
{
    const int32_t folder = NewFolder(QStringLiteral("Pick"));
    const int32_t first = NewNote(QStringLiteral("First"), {folder});
    const int32_t second = NewNote(QStringLiteral("Second"), {folder});
    TCommandsTestPage& page = Page(folder);

    Select({first, second});
    page.SetInfoCategories();
    // Categories are set for one record at a time. With two selected the picker is not even
    // opened.
    EXPECT_TRUE(FPickers->Calls.isEmpty());
    page.SetInfoContacts();
    page.CopyInfoTo();
    // Both commands take the list form of the picker. Keys appear in the order first, second, and
    // the default group offered for copying is the one the page shows.
    EXPECT_EQ(FPickers->Calls,
              (QStringList{QStringLiteral("List %1,%2").arg(first).arg(second),
                           QStringLiteral("CopyTo %1,%2 default %3").arg(first).arg(second).arg(folder)}));

    // one record: the picker changes it and the list saves it
    FPickers->Calls.clear();
    Select({second});
    page.SetInfoCategories();
    EXPECT_EQ(FPickers->Calls, QStringList{QStringLiteral("Object %1").arg(second)});
    // The recording picker changes only the object in memory, so finding the value in the table
    // shows that the page saved it. The other note must stay without categories.
    EXPECT_EQ(StoredValue(second, QStringLiteral("C_Categories")).toString(), QStringLiteral("Picked"));
    EXPECT_EQ(StoredValue(first, QStringLiteral("C_Categories")).toString(), QString());
}

TEST_F(InfoViewCommandsTest, WithoutAnInstalledPickerTheCommandRaisesAndChangesNothing)
{
    const int32_t folder = NewFolder(QStringLiteral("None"));
    const int32_t note = NewNote(QStringLiteral("Alone"), {folder});
    // Only the categories picker is taken away. TearDown puts back the one from before the test,
    // so this does not reach other tests.
    TInfoPickerForms::SetSelectCategoriesForm(nullptr);
    TCommandsTestPage& page = Page(folder);
    Select({note});
    EXPECT_THROW(page.SetInfoCategories(), EInvalidOperation);
    EXPECT_EQ(StoredValue(note, QStringLiteral("C_Categories")).toString(), QString());
}

TEST_F(InfoViewCommandsTest, MarkingPrivateSkipsTheRecordsThatAreAlreadyPrivate)
{
    const int32_t folder = NewFolder(QStringLiteral("Access"));
    const int32_t a = NewNote(QStringLiteral("A"), {folder});
    const int32_t b = NewNote(QStringLiteral("B"), {folder});
    const int32_t c = NewNote(QStringLiteral("C"), {folder});
    {
        // Note b is made private beforehand under the first clock time and its object is released
        // before the page opens.
        TDomainObjectPtr<TNote> note = TNote::Create(b, false);
        note->EnsureEditMode();
        note->SetIsPrivate(true);
        note->Save();
    }
    const QVariant bModified = StoredValue(b, QStringLiteral("C_LastModificationTime"));
    // Moving the clock on by a day makes any later save visible: a record that is written again
    // gets a modification time different from the remembered one.
    SetClock([] { return EncodeDateTime(2026, 3, 6, 12, 0, 0, 0); });
    TCommandsTestPage& page = Page(folder);

    Select({a});
    EXPECT_FALSE(page.CurrInfoIsPrivate());
    Select({a, b, c});
    page.SetInfoAccess(true);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    for (int32_t key : {a, b, c})
        EXPECT_EQ(StoredValue(key, QStringLiteral("C_Private")).toInt(), 1) << key;
    // An unchanged time shows that b was skipped and not written again with the same value, while
    // a, which had to change, carries a new time.
    EXPECT_EQ(StoredValue(b, QStringLiteral("C_LastModificationTime")), bModified);
    EXPECT_NE(StoredValue(a, QStringLiteral("C_LastModificationTime")), bModified);
    Select({a});
    EXPECT_TRUE(page.CurrInfoIsPrivate());

    // one record back to public through the list's own row
    page.SetInfoAccess(false);
    EXPECT_EQ(StoredValue(a, QStringLiteral("C_Private")).toInt(), 0);
    EXPECT_FALSE(page.CurrInfoIsPrivate());
}

TEST_F(InfoViewCommandsTest, RecordsDroppedOnAGroupMoveOrLink)
{
    const int32_t a = NewFolder(QStringLiteral("A"));
    const int32_t b = NewFolder(QStringLiteral("B"));
    const int32_t c = NewFolder(QStringLiteral("C"));
    const int32_t d = NewFolder(QStringLiteral("D"));
    // Expected groups are written in reading order and sorted for the comparison, so the tests do
    // not rely on the keys rising in the order of creation.
    auto sorted = [](QList<int32_t> AIDs) {
        std::sort(AIDs.begin(), AIDs.end());
        return AIDs;
    };
    struct TCase {
        const char* Name;
        QList<int32_t> Groups;
        int32_t Target;
        bool Link;
        QList<int32_t> Expected;
    };
    // Worked through for a note in A and B: moving from A onto C drops A and adds C, giving {B,
    // C}, while linking keeps A, giving {A, B, C}. Dropping it onto its own source changes
    // nothing. Moving onto B, where it already is, leaves one membership and no duplicate.
    const QList<TCase> cases{
        {"in A and B, moved from A onto C", {a, b}, c, false, {b, c}},
        {"in A and B, linked from A onto C", {a, b}, c, true, {a, b, c}},
        {"in A and B, dropped onto A", {a, b}, a, false, {a, b}},
        {"only in D, moved from A onto C", {d}, c, false, {c}},
        {"in A and B, moved from A onto B", {a, b}, b, false, {b}},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.Name);
        const int32_t note = NewNote(QString::fromLatin1(tc.Name), tc.Groups);
        // The page opens on the note's first group, which is D in the fourth case, although the
        // source passed is still A. The note then ends up in C alone.
        TCommandsTestPage& page = Page(tc.Groups.first());
        Select({note});
        ASSERT_TRUE(page.CanMoveSelectedInfoObjectToFolder(a, tc.Target));
        page.MoveSelectedInfoObjectToFolder(a, tc.Target, tc.Link);
        EXPECT_EQ(FoldersOf(note), sorted(tc.Expected));
    }

    // several records at once
    const int32_t first = NewNote(QStringLiteral("First"), {a, b});
    const int32_t second = NewNote(QStringLiteral("Second"), {a});
    TCommandsTestPage& page = Page(a);
    Select({first, second});
    // The move is worked out for each record by itself: the first keeps its other group B, the
    // second had only A and is left with C.
    page.MoveSelectedInfoObjectToFolder(a, c, false);
    EXPECT_EQ(FoldersOf(first), sorted({b, c}));
    EXPECT_EQ(FoldersOf(second), sorted({c}));
}

TEST_F(InfoViewCommandsTest, ExportingTwoNotesOfOneDayGivesTwoFilesAndLeavesExistingFilesAlone)
{
    const int32_t folder = NewFolder(QStringLiteral("Export"));
    const int32_t first = NoteWithComment(QStringLiteral("First"), folder, QStringLiteral("First comment"));
    const int32_t second = NoteWithComment(QStringLiteral("Second"), folder, QStringLiteral("Second comment"));
    const QString target = FilePath(QStringLiteral("exported"));
    ASSERT_TRUE(QDir().mkpath(target));
    ChooseFolder(target);
    TCommandsTestPage& page = Page(folder);
    Select({first, second});

    page.ExportToFile();
    // Both notes were made on the fixed day, so both ask for the same name. The first gets the
    // plain one and the second the suffix [1].
    const QString day = target + QStringLiteral("/Note260305");
    EXPECT_EQ(Messages, QStringList{Format(TXoRSStore::Sole()->ExportSuccessPromptFmt(), 2)});
    EXPECT_TRUE(ReadAll(day + QStringLiteral(".rtf")).contains("First comment"));
    EXPECT_TRUE(ReadAll(day + QStringLiteral("[1].rtf")).contains("Second comment"));
    // The exported file has to be readable by other users; one left with owner-only rights would
    // fail here.
    EXPECT_TRUE(QFileInfo(day + QStringLiteral(".rtf")).permissions().testFlag(QFileDevice::ReadOther));

    // again: the files there stay as they are, two more are written
    QFile::remove(day + QStringLiteral("[1].rtf"));
    {
        // The suffixed file is replaced by known content, so overwriting it in the next export
        // would show at once.
        QFile kept(day + QStringLiteral("[1].rtf"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
    }
    const QByteArray firstBefore = ReadAll(day + QStringLiteral(".rtf"));
    Messages.clear();
    page.ExportToFile();
    EXPECT_EQ(Messages, QStringList{Format(TXoRSStore::Sole()->ExportSuccessPromptFmt(), 2)});
    EXPECT_EQ(ReadAll(day + QStringLiteral(".rtf")), firstBefore);
    EXPECT_EQ(ReadAll(day + QStringLiteral("[1].rtf")), QByteArray("kept"));
    // With the plain name and [1] taken, the numbering goes on to [2] and [3], again in the order
    // of the selected notes.
    EXPECT_TRUE(ReadAll(day + QStringLiteral("[2].rtf")).contains("First comment"));
    EXPECT_TRUE(ReadAll(day + QStringLiteral("[3].rtf")).contains("Second comment"));
    // Hidden files are counted too, so a leftover working file would raise the number above four:
    // the plain name, [1], [2] and [3].
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden).size(), 4)
        << QDir(target).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString()
        << ReadAll(day + QStringLiteral("[2].rtf")).toStdString();
}

TEST_F(InfoViewCommandsTest, OneSelectedNoteIsExportedToTheChosenFileOrTheFailureIsWarned)
{
    const int32_t folder = NewFolder(QStringLiteral("Single"));
    const int32_t note = NoteWithComment(QStringLiteral("Single"), folder, QStringLiteral("Single comment"));
    TCommandsTestPage& page = Page(folder);
    Select({note});
    struct TCase {
        const char* Name;
        QString File;
        bool Written;
    };
    const TCase cases[] = {
        {"a writable file", FilePath(QStringLiteral("single.rtf")), true},
        {"a folder that does not exist", FilePath(QStringLiteral("missing/single.rtf")), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        const QString file = c.File;
        // The handler is set anew in each round with its own copy of the path. The cast relies on
        // the export command asking through a file dialog when a single note is selected.
        FAnswerer.OnCommonDialog = [file](TqvCommonDialog& ADialog, bool& AAccepted) {
            static_cast<TqvFileDialog&>(ADialog).SetFileName(file);
            AAccepted = true;
            return true;
        };
        page.ExportToFile();
        if (c.Written) {
            EXPECT_EQ(Messages, QStringList{Format(TXoRSStore::Sole()->ExportToFileSuccessPromptFmt(), file)});
            EXPECT_TRUE(ReadAll(file).contains("Single comment"));
        } else {
            // A failed single export shows the warning alone, without a success message, and
            // creates nothing at the chosen path.
            EXPECT_EQ(Messages, QStringList{Format(TXoRSStore::Sole()->ExportToFileFailPrompt(), file)});
            EXPECT_FALSE(QFileInfo::exists(file));
        }
    }
}

TEST_F(InfoViewCommandsTest, FilesThatCannotBeWrittenAreNamedInAWarningAndNotCounted)
{
    const int32_t folder = NewFolder(QStringLiteral("Export"));
    const int32_t first = NoteWithComment(QStringLiteral("First"), folder, QStringLiteral("First comment"));
    const int32_t second = NoteWithComment(QStringLiteral("Second"), folder, QStringLiteral("Second comment"));
    const QString target = FilePath(QStringLiteral("exported"));
    ASSERT_TRUE(QDir().mkpath(target));
    ChooseFolder(target);
    TCommandsTestPage& page = Page(folder);
    Select({first, second});

    // a name too long for the file system
    page.LongNameKeys = {second};
    page.ExportToFile();
    const QString tooLong = target + QLatin1Char('/') + QString(300, QLatin1Char('x')) + QStringLiteral(".rtf");
    // The one message reports the number of files written, 1, together with the full path of the
    // file that failed.
    EXPECT_EQ(Messages, QStringList{Format(TXoRSStore::Sole()->ExportFilesFailPromptFmt(), 1, tooLong)});
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Note260305.rtf")});

    // a folder that cannot be written (root may write anywhere)
    if (::geteuid() == 0)
        return;
    // Both notes go back to ordinary names, so the failures below come from the folder's rights
    // alone.
    page.LongNameKeys.clear();
    const QString readOnly = FilePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // The owner may list and enter the folder but not create files in it.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ChooseFolder(readOnly);
    Messages.clear();
    page.ExportToFile();
    // Write access is given back before the checks, so the folder can be removed later even if one
    // of them fails.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString day = readOnly + QStringLiteral("/Note260305");
    // The same path is expected twice: neither file came into being, so the plain name was still
    // free for the second note and no suffix was needed. The count is 0 and the names are
    // separated by a line break.
    EXPECT_EQ(Messages, QStringList{Format(TXoRSStore::Sole()->ExportFilesFailPromptFmt(), 0,
                                           day + QStringLiteral(".rtf\r\n") + day + QStringLiteral(".rtf"))});
    EXPECT_TRUE(QDir(readOnly).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(InfoViewCommandsTest, ImportingAFileOpensANewRecordWhoseCommentHoldsTheFileAndIsModified)
{
    const int32_t folder = NewFolder(QStringLiteral("Import"));
    TCommandsTestPage& page = Page(folder);
    auto opener = std::make_shared<TRecordingOpener>(&page);
    // The opener is not among the things TearDown restores, so the test keeps the previous one and
    // puts it back itself.
    std::shared_ptr<IEditInfoFormOpener> previous = TEditInfoForms::SetOpener(opener);
    const QString file = FilePath(QStringLiteral("import.txt"));
    {
        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Imported line one\nline two\n");
    }
    FAnswerer.OnCommonDialog = [file](TqvCommonDialog& ADialog, bool& AAccepted) {
        static_cast<TqvFileDialog&>(ADialog).SetFileName(file);
        AAccepted = true;
        return true;
    };

    page.ImportFromFile();
    // Restored before the assertions, because a failing ASSERT_TRUE leaves the test at once and
    // would skip a later restore.
    TEditInfoForms::SetOpener(previous);
    ASSERT_TRUE(opener->NewRecord);
    EXPECT_EQ(opener->FolderID, folder);
    EXPECT_EQ(opener->ImportedFileSeen, file);
    // The file name is set only while the record is being opened. If it stayed, the next new
    // record could take over the same file.
    EXPECT_TRUE(page.ToBeImportedFile().isEmpty());
    EXPECT_TRUE(opener->NewRecord->Modified());
    const QString comment = TNote::InfoClass()->GetCommentFieldName();
    // The plain text field and the formatted comment must agree. The file ends with a line break
    // that the comment does not keep: "line two\n" is expected as "line two".
    EXPECT_EQ(opener->NewRecord->FieldByName(comment + QStringLiteral("PlainText")).AsString(),
              QStringLiteral("Imported line one\nline two"));
    EXPECT_EQ(TRichViewUtils::GetPlainText(*opener->NewRecord->DataHolder()->DataSet(),
                                           TNote::InfoClass()->GetCommentFieldName(), true),
              QStringLiteral("Imported line one\nline two"));

    // a cancelled dialog opens nothing
    opener->NewRecord.reset();
    TEditInfoForms::SetOpener(opener);
    FAnswerer.OnCommonDialog = [](TqvCommonDialog&, bool& AAccepted) {
        AAccepted = false;
        return true;
    };
    page.ImportFromFile();
    TEditInfoForms::SetOpener(previous);
    EXPECT_FALSE(opener->NewRecord);
}

// Answers the confirmation prompts with Yes and records them.
class TYesPrompts : public IMsgBoxWithDontShowAgainOption {
public:
    // Notes the prompt's name and not its text, and leaves the last argument as the caller set it.
    bool ShowYesNo(const QString& AName, const QString&, bool&) override
    {
        Asked << AName;
        return true;
    }
    void ShowInfo(const QString&, const QString&, bool&) override {}
    QStringList Asked;
};

TEST_F(InfoViewCommandsTest, CopyCutAndPasteCarryRecordsBetweenGroups)
{
    auto prompts = std::make_shared<TYesPrompts>();
    TXoOpPrompts::SetMsgBox(prompts);
    const int32_t from = NewFolder(QStringLiteral("From"));
    const int32_t to = NewFolder(QStringLiteral("To"));
    const int32_t copied = NewNote(QStringLiteral("Copied"), {from});
    const int32_t cut = NewNote(QStringLiteral("Cut"), {from});

    TCommandsTestPage* page = &Page(from);
    Select({copied});
    page->DoCopy();
    page = &Page(to);
    page->DoPaste();
    EXPECT_EQ(Names(*page->InfoViewDataSet()), QStringList{QStringLiteral("Copied")});
    // After pasting, the paste manager holds no default group any more, so the target of this
    // paste cannot leak into the next.
    EXPECT_EQ(TPasteInfoObjectMgr::Sole()->DefaultFolderID(), NullID);
    // The original is still in From alone. The paste therefore made a separate note and did not
    // link the existing one to the second group.
    EXPECT_EQ(FoldersOf(copied), QList<int32_t>{from});

    page = &Page(from);
    Select({cut});
    page->DoCut();
    // Cutting asks once, and the copy and paste before it asked nothing, since the list starts
    // empty in this test.
    EXPECT_EQ(prompts->Asked.size(), 1);
    // Cut marks the note as deleted right away, not at the paste. The paste that follows has to
    // bring the record back from what the clipboard carries.
    EXPECT_EQ(StoredValue(cut, QStringLiteral("C_DeletedFlag")).toInt(), 1);
    page = &Page(to);
    page->DoPaste();
    QStringList names = Names(*page->InfoViewDataSet());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Copied"), QStringLiteral("Cut")}));

    // select all takes every row; a copy of both pastes both
    page->DoSelectAll();
    EXPECT_EQ(page->GetSelectedRecordCount(), 2);
    page->DoCopy();
    page = &Page(from);
    page->DoPaste();
    names = Names(*page->InfoViewDataSet());
    names.sort();
    // From still held the original "Copied", while "Cut" had left it. Pasting the two selected
    // notes adds one of each, which makes three rows with "Copied" twice.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Copied"), QStringLiteral("Copied"), QStringLiteral("Cut")}));
}

TEST_F(InfoViewCommandsTest, NewChildAndSiblingRecordsTakeTheirParentAndTheGroups)
{
    const int32_t tasks = TInfoTypeMgr::Sole()->GetDefaultFolderID(3);
    const int32_t other = NewFolder(QStringLiteral("Other tasks"), NullID, 3);
    const int32_t parent = NewRecord(TTask::InfoClass(), QStringLiteral("Parent"), {tasks, other});
    const int32_t child = NewRecord(TTask::InfoClass(), QStringLiteral("Child"), {tasks}, parent);
    TCommandsTestPage& page = Page(tasks, TTask::InfoClass());
    page.SetViewType(TGridViewType::gvtTable);
    ASSERT_EQ(page.GetViewType(), TGridViewType::gvtTable);
    auto opener = std::make_shared<TRecordingOpener>(&page);
    std::shared_ptr<IEditInfoFormOpener> previous = TEditInfoForms::SetOpener(opener);

    Select({parent});
    page.DoInsertChildInfo();
    ASSERT_TRUE(opener->NewRecord);
    // The request names only the group shown by the page. The parent's second group reaches the
    // new record through the initialising callback.
    EXPECT_EQ(opener->FolderID, tasks);
    EXPECT_EQ(opener->NewRecord->ParentID(), parent);
    QList<int32_t> groups = opener->NewRecord->Folders()->IDs();
    std::sort(groups.begin(), groups.end());
    // Smaller key first, since the list was sorted and the order of the two group keys is not
    // taken for granted.
    EXPECT_EQ(groups, (QList<int32_t>{std::min(tasks, other), std::max(tasks, other)}));

    Select({child});
    page.DoInsertSameLevelInfo();
    // A sibling of the child gets the child's parent. A sibling of the top record below gets
    // NullID, as that record has no parent itself.
    EXPECT_EQ(opener->NewRecord->ParentID(), parent);
    Select({parent});
    page.DoInsertSameLevelInfo();
    EXPECT_EQ(opener->NewRecord->ParentID(), NullID);
    TEditInfoForms::SetOpener(previous);
}

} // namespace
