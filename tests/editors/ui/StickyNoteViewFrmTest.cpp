// The desktop notes' page: its columns and order, the "Show on Desktop" box
// opening and closing the window, import from and export to text files,
// "Ensure It Visible", and the memo comment pane.

#include "DesktopStickyNoteFrm.h"
#include "DesktopStickyNoteManager.h"
#include "EditInfoForm.h"
#include "Format.h"
#include "InfoMemoCommentFram.h"
#include "InfoViewDataSet.h"
#include "MainCommandServices.h"
#include "MainMenuIntf.h"
#include "StandInInfoViewFrm.h"
#include "StickyNote.h"
#include "StickyNoteViewFrm.h"
#include "TestSupport.h"
#include "UserInput.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormRegistry.h"
#include "XoMultiLang.h"
#include "qvCxGrid.h"
#include "qvDBAttachmentsEdit.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// The editor of a new note, initialised as the editor would and saved.
class TSavingOpener : public IEditInfoFormOpener {
public:
    // Takes the place of the editor window. It ignores requests that are not for a new note. For a
    // new one it sets the folder, runs the caller's initialiser and copies the outcome to the
    // fields, because the note is released when this returns.
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (!ARequest.New)
            return;
        TDomainObjectPtr<> object = ARequest.InfoClass->DomainClass()->Create(NullID, false);
        auto* note = static_cast<TStickyNote*>(object.get());
        // Without a folder in the request the note keeps the folders it was created with.
        if (ARequest.FolderID != NullID) {
            note->Folders()->Clear();
            note->Folders()->Add(TIntegerDynArray{ARequest.FolderID});
        }
        if (ARequest.InitNewInfoObjectProc)
            ARequest.InitNewInfoObjectProc(note);
        Modified = note->GetModified();
        Content = note->Content();
    }
    // Both fields keep the values of the last new note, so a test must reset them before it can
    // tell that a call did nothing.
    bool Modified = false;
    QString Content;
};

// Sets up a notes page, a manager for the desktop windows and scripted answers to dialogs. Page()
// must be called before View(), RowOfKey(), Focus() or Tick(), since these use the page it
// creates.
class StickyNoteViewFrmTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        RegisterStickyNoteViewForm();
        TEditInfoForms::SetOpener(FOpener);
        // Message boxes are answered with OK and their text is recorded, so tests can compare
        // exactly what the user would have been told. Returning true reports the request as
        // answered.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        // The cast assumes that the dialog is a file dialog, which holds for import and export. An
        // empty FChosenFile stands for a cancelled dialog.
        FAnswerer.OnCommonDialog = [this](TqvCommonDialog& ADialog, bool& AAccepted) {
            static_cast<TqvFileDialog&>(ADialog).SetFileName(FChosenFile);
            AAccepted = !FChosenFile.isEmpty();
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // Must exist before a note is saved with its desktop flag set, as the tests look for that
        // note's window right after the save.
        FManager = std::make_unique<TDesktopStickyNoteManager>();
        FFolder = NewFolder(QStringLiteral("Desk"), NullID, TStickyNote::InfoClass()->InfoTypeID());
    }
    void TearDown() override
    {
        // The page goes first, then the manager. Windows waiting to be deleted are then destroyed
        // while the answerer, the registrations and the base fixture still exist.
        FPage.reset();
        FManager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FScope.reset();
        UnregisterStickyNoteViewForm();
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }

    // The note is put in AFolderID alone. With AShown set, saving it makes the manager open its
    // window. Its times come from the clock in force, so tests that depend on them set the clock
    // first.
    static int32_t NewStickyNote(const QString& AContent, int32_t AFolderID, bool AShown)
    {
        auto note = TStickyNote::Create(NullID, false);
        note->SetContent(AContent);
        note->SetShowOnDesktop(AShown);
        note->Folders()->Clear();
        note->Folders()->Add(TIntegerDynArray{AFolderID});
        note->Save();
        return note->Key();
    }
    // Each call replaces the previous page. It has no parent, so FPage is its owner. Events are
    // processed at the end so that the list is filled and laid out when the caller looks at it.
    TStickyNoteViewForm& Page()
    {
        FPage.reset(static_cast<TStickyNoteViewForm*>(TStickyNoteViewForm::PageClass()->Create(nullptr)));
        FPage->SetInfoTypeID(TStickyNote::InfoClass()->InfoTypeID());
        FPage->resize(900, 600);
        FPage->show();
        FPage->ShowInfos(FFolder);
        QApplication::processEvents();
        return *FPage;
    }
    TqvGridView* View() { return FPage->grdListMainView(); }
    // Returns the record's position in the data set, or -1 if the key is not there. Focus() and
    // Tick() use it as the row of the grid's model, so the two must be in the same order.
    int RowOfKey(int32_t AKey)
    {
        TDataSet* dataSet = FPage->InfoViewDataSet()->DataSet();
        const int field = dataSet->FindField(QStringLiteral("C_ID"))->Index();
        for (int row = 0; row < dataSet->RecordCount(); ++row)
            if (dataSet->RecordValue(row, field).toInt() == AKey)
                return row;
        return -1;
    }
    void Focus(int32_t AKey)
    {
        TqvGridDataModel* model = View()->DataController();
        // ClearAndSelect drops an earlier selection, so this leaves one selected row. The events
        // processed afterwards let the memo pane follow.
        View()->SelectionModel()->setCurrentIndex(model->index(RowOfKey(AKey), 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
    }
    void Tick(int32_t AKey, bool AShown)
    {
        // The column is found by name and then mapped to the model, so the helper does not depend
        // on where the column stands.
        TqvGridItem* column = View()->FindItemByName(QStringLiteral("grdListMainViewC_ShowOnDesktop"));
        ASSERT_TRUE(column);
        TqvGridDataModel* model = View()->DataController();
        const QModelIndex cell = model->index(RowOfKey(AKey), model->ColumnOfItem(column));
        ASSERT_TRUE(model->flags(cell) & Qt::ItemIsUserCheckable);
        // Sets the check state through the model, as a click on the box would, after making sure
        // that the cell can be ticked.
        ASSERT_TRUE(model->setData(cell, AShown ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
        // An unticked note's window may still be waiting for its deletion; this completes it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A file that cannot be opened gives the same empty result as an empty file.
    static QByteArray ReadAll(const QString& AFileName)
    {
        QFile file(AFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::shared_ptr<TSavingOpener> FOpener = std::make_shared<TSavingOpener>();
    std::unique_ptr<TDesktopStickyNoteManager> FManager;
    std::unique_ptr<TStickyNoteViewForm> FPage;
    TqvFunctionDialogAnswerer FAnswerer;
    // Declared after FAnswerer, whose address it holds, so it is destroyed before it.
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    QString FChosenFile;
    QStringList Messages;
    int32_t FFolder = NullID;
    TTestDir FDir;
};

TEST_F(StickyNoteViewFrmTest, TheListShowsTheNotesNewestFirstWithTheMemoPane)
{
    // The clock is set a day apart for the two notes, so their order does not hang on how fast the
    // test runs.
    SetClock([] { return EncodeDateTime(2026, 3, 5, 10, 0, 0, 0); });
    const int32_t older = NewStickyNote(QStringLiteral("Older"), FFolder, false);
    SetClock([] { return EncodeDateTime(2026, 3, 6, 10, 0, 0, 0); });
    const int32_t newer = NewStickyNote(QStringLiteral("Newer"), FFolder, false);
    SetClock(nullptr);
    TStickyNoteViewForm& page = Page();
    EXPECT_TRUE(RowOfKey(newer) >= 0 && RowOfKey(newer) < RowOfKey(older));
    TqvGridItem* shown = View()->FindItemByName(QStringLiteral("grdListMainViewC_ShowOnDesktop"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Caption(), QStringLiteral("Show on Desktop"));
    auto* memo = qobject_cast<TInfoMemoCommentFrame*>(page.InfoCommentFrame());
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->aeAttachments());
    Focus(older);
    EXPECT_EQ(memo->mmComment()->toPlainText(), QStringLiteral("Older"));
}

// Every shown column is wide enough for its caption ("Show on Desktop" and
// "Last Modification Time" were cut off).
TEST_F(StickyNoteViewFrmTest, EveryShownColumnIsAsWideAsItsCaption)
{
    TStickyNoteViewForm& page = Page();
    auto* table = qobject_cast<QTableView*>(page.grdList()->ViewWidget(page.grdListMainView()));
    ASSERT_NE(table, nullptr);
    QHeaderView* header = table->horizontalHeader();
    QStringList shown;
    for (int section = 0; section < header->count(); ++section) {
        const QString caption = table->model()->headerData(section, Qt::Horizontal).toString();
        // Hidden columns and those without a caption have no text that could be cut off.
        if (header->isSectionHidden(section) || caption.isEmpty())
            continue;
        shown << caption;
        EXPECT_GE(header->sectionSize(section), page.grdList()->HeaderWidthOfCaption(caption)) << caption.toStdString();
    }
    // Without these two checks the test would also pass if the loop had skipped all columns.
    EXPECT_TRUE(shown.contains(QStringLiteral("Show on Desktop"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Last Modification Time")));
}

TEST_F(StickyNoteViewFrmTest, TickingShowsTheArrangedWindowUntickingClosesIt)
{
    const int32_t key = NewStickyNote(QStringLiteral("Tick me"), FFolder, false);
    Page();
    // The manager is running but the note was saved without the desktop flag, so there is no
    // window until the box is ticked.
    EXPECT_EQ(FManager->FindStickyNoteForm(key), nullptr);
    Tick(key, true);
    TDesktopStickyNoteForm* form = FManager->FindStickyNoteForm(key);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // Ticking also has to store a place for the window; the note is created again from its key to
    // check this and the flag.
    EXPECT_FALSE(TStickyNote::Create(key, false)->NeedSetPosition());
    EXPECT_TRUE(TStickyNote::Create(key, false)->ShowOnDesktop());
    Tick(key, false);
    EXPECT_EQ(FManager->FindStickyNoteForm(key), nullptr);
    EXPECT_FALSE(TStickyNote::Create(key, false)->ShowOnDesktop());
}

TEST_F(StickyNoteViewFrmTest, ImportReadsTheMarkOrTheLegacyCodePage)
{
    // The UTF-16 bytes are two literals because the C after the mark is a hex digit and would be
    // read as part of the escape. Their length is given because the text contains zero bytes: 2
    // for the mark and 4 times 2 for the letters make 10. In the last case 0xE9 and 0x80 become é
    // and €, as in Windows code page 1252.
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QString Expected;
    } cases[] = {
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + QStringLiteral("Grüße 日本").toUtf8(),
         QStringLiteral("Grüße 日本")},
        {"UTF-16 with mark", QByteArray("\xFF\xFE" "C\0a\0f\0\xE9\0", 10), QStringLiteral("Café")},
        {"no mark: legacy code page", QByteArray("Caf\xE9 \x80"), QStringLiteral("Café €")},
    };
    TStickyNoteViewForm& page = Page();
    for (const Case& c : cases) {
        FChosenFile = FDir.WriteFile(QStringLiteral("import.txt"), c.Bytes);
        // Cleared so that the text of the case before cannot pass for this one.
        FOpener->Content.clear();
        page.ImportFromFile();
        EXPECT_EQ(FOpener->Content, c.Expected) << c.Name;
        EXPECT_TRUE(FOpener->Modified) << c.Name;
    }
    // a cancelled dialog opens nothing
    FChosenFile.clear();
    // The opener overwrites this text when it is asked for a new note, so finding it unchanged
    // shows that no note was opened.
    FOpener->Content = QStringLiteral("untouched");
    page.ImportFromFile();
    EXPECT_EQ(FOpener->Content, QStringLiteral("untouched"));
}

TEST_F(StickyNoteViewFrmTest, ExportWritesUtf16WithAMarkOrWarnsNamingTheFile)
{
    const int32_t key = NewStickyNote(QStringLiteral("Grüße\r\nzwei"), FFolder, false);
    Page();
    Focus(key);
    FChosenFile = FDir.FilePath(QStringLiteral("export.txt"));
    FPage->ExportToFile();
    const QByteArray bytes = ReadAll(FChosenFile);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // Two bytes of mark are skipped, and the rest is halved because a UTF-16 unit takes two bytes.
    // The export ends the text with a line break of its own, hence the last \r\n.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2),
              QStringLiteral("Grüße\r\nzwei\r\n"));
    EXPECT_EQ(Messages, QStringList{Format(TXoRSStore::Sole()->ExportToFileSuccessPromptFmt(), FChosenFile)});

    // a folder that cannot be written (its parent is a file)
    Messages.clear();
    // A path below a plain file cannot be created whatever rights the user has, so the failure
    // does not depend on permissions.
    const QString blocker = FDir.WriteFile(QStringLiteral("blocker"), "x");
    FChosenFile = blocker + QStringLiteral("/export.txt");
    FPage->ExportToFile();
    EXPECT_EQ(Messages, QStringList{Format(TXoRSStore::Sole()->ExportToFileFailPrompt(), FChosenFile)});
    EXPECT_FALSE(QFile::exists(FChosenFile));
    // The failed export must leave the file in the way untouched as well.
    EXPECT_EQ(ReadAll(blocker), QByteArray("x"));
}

TEST_F(StickyNoteViewFrmTest, EnsureItVisibleMovesShownWindowsAndLeavesHiddenNotesAlone)
{
    const QRect area = TDesktopStickyNoteForm::WorkArea();
    const int32_t hidden = NewStickyNote(QStringLiteral("Hidden"), FFolder, false);
    const int32_t shown = NewStickyNote(QStringLiteral("Shown"), FFolder, true);
    TDesktopStickyNoteForm* form = FManager->FindStickyNoteForm(shown);
    ASSERT_NE(form, nullptr);
    // Only a strip of about five pixels at the window's left side is still inside the work area.
    form->move(area.right() - 5, area.top() + 50);
    Page();
    Focus(hidden);
    FPage->EnsureItVisible();
    EXPECT_EQ(FManager->FindStickyNoteForm(hidden), nullptr);
    // With the hidden note selected, the command neither opens a window for it nor moves that of
    // the other note.
    EXPECT_EQ(form->x(), area.right() - 5);
    Focus(shown);
    FPage->EnsureItVisible();
    // The window is pulled back with a margin of 20 pixels: if the area's right() is 1919, the
    // window started at x 1914 and now has its right edge at 1899.
    EXPECT_EQ(form->geometry().right(), area.right() - 20);
}

// The main window's command reaches the page through the page's list
// operations; with several notes selected, a window off the screen comes back
// into the work area and its stored place follows, a window on it stays.
TEST_F(StickyNoteViewFrmTest, TheMainWindowsCommandBringsOffScreenWindowsBack)
{
    const QRect area = TDesktopStickyNoteForm::WorkArea();
    const int32_t away = NewStickyNote(QStringLiteral("Away"), FFolder, true);
    const int32_t inView = NewStickyNote(QStringLiteral("In view"), FFolder, true);
    TDesktopStickyNoteForm* awayForm = FManager->FindStickyNoteForm(away);
    TDesktopStickyNoteForm* inViewForm = FManager->FindStickyNoteForm(inView);
    ASSERT_TRUE(awayForm && inViewForm);
    // Far enough to be outside in both directions: a window 200 wide starts 600 to the left of the
    // area and ends about 400 before it.
    awayForm->move(area.left() - 3 * awayForm->width(), area.top() - 2 * awayForm->height());
    // Saves the place off the screen, so that the check of the stored place below can only succeed
    // if the command stores the new one.
    awayForm->SaveStickyNoteFormSettings();
    const QRect inViewPlace(area.left() + 60, area.top() + 70, inViewForm->width(), inViewForm->height());
    inViewForm->setGeometry(inViewPlace);
    inViewForm->SaveStickyNoteFormSettings();
    Page();
    Focus(away);
    // Select without Clear adds this row to the one that Focus() selected.
    View()->SelectionModel()->select(View()->DataController()->index(RowOfKey(inView), 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(FPage->GetSelectedRecordIDs().size(), 2U);

    auto* commands = dynamic_cast<IStickyNoteListCommands*>(TWorkPageFormRegistry::AsInfoWorkPage(FPage.get()));
    ASSERT_NE(commands, nullptr);
    commands->EnsureItVisible();

    // Both coordinates were outside, so the window lands 20 pixels in from the left and from the
    // top.
    EXPECT_EQ(awayForm->pos(), area.topLeft() + QPoint(20, 20));
    EXPECT_EQ(inViewForm->geometry(), inViewPlace);
    // Creates the note again from its key, so that the stored bounds are compared and not those of
    // the open window.
    auto stored = [](int32_t AKey) {
        auto note = TStickyNote::Create(AKey, false);
        return QPoint(note->FormBoundsObj()->Left(), note->FormBoundsObj()->Top());
    };
    EXPECT_EQ(stored(away), area.topLeft() + QPoint(20, 20));
    EXPECT_EQ(stored(inView), inViewPlace.topLeft());
}

// An import or a synchronisation writes the notes without the domain's
// notices; the main window's refresh, as the editors register it, rebuilds
// the windows from the file.
TEST_F(StickyNoteViewFrmTest, TheMainWindowsRefreshRebuildsTheWindowsFromTheFile)
{
    const int32_t written = NewStickyNote(QStringLiteral("Written behind"), FFolder, false);
    const int32_t hiddenBehind = NewStickyNote(QStringLiteral("Hidden behind"), FFolder, true);
    ASSERT_NE(FManager->FindStickyNoteForm(hiddenBehind), nullptr);
    // The flags of the two notes are swapped directly in the table, one to shown and one to
    // hidden, so the refresh has both a window to open and one to close.
    Exec({QStringLiteral("UPDATE T_StickyNote SET C_ShowOnDesktop = 1 WHERE C_ID = %1").arg(written),
          QStringLiteral("UPDATE T_StickyNote SET C_ShowOnDesktop = 0 WHERE C_ID = %1").arg(hiddenBehind)});
    EXPECT_EQ(FManager->FindStickyNoteForm(written), nullptr);

    // The refresher is a global setting. The current one is taken out, the editors' own is
    // registered and copied, and the previous one is put back after unregistering, so that later
    // tests find what was there before.
    const auto previous = TMainCommandServices::SetDesktopStickyNotesRefresher({});
    RegisterDesktopStickyNotesRefresh();
    const auto refresh = TMainCommandServices::DesktopStickyNotesRefresher();
    UnregisterDesktopStickyNotesRefresh();
    TMainCommandServices::SetDesktopStickyNotesRefresher(previous);
    ASSERT_TRUE(refresh);
    refresh();
    // Windows the refresh has closed are deleted here, before the manager is asked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TDesktopStickyNoteForm* form = FManager->FindStickyNoteForm(written);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->StickyNote()->Content(), QStringLiteral("Written behind"));
    EXPECT_EQ(FManager->FindStickyNoteForm(hiddenBehind), nullptr);
}

// The memo pane under the list: a letter typed at the end of a note's text
// and taken back, then another row chosen, leaves the note as it was (no
// save, no new modification time); text typed there is saved when the user
// goes to another row.
TEST_F(StickyNoteViewFrmTest, TheMemoPaneSavesWhatWasTypedAndNotALetterTakenBack)
{
    SetClock([] { return EncodeDateTime(2026, 3, 5, 10, 0, 0, 0); });
    const int32_t first = NewStickyNote(QStringLiteral("Buy milk"), FFolder, false);
    const int32_t second = NewStickyNote(QStringLiteral("Call Ada"), FFolder, false);
    // The notes were stored on 5 March; from here on a save would carry 6 March, so even one that
    // leaves the text alone shows in the time.
    SetClock([] { return EncodeDateTime(2026, 3, 6, 10, 0, 0, 0); });
    // A failed ASSERT leaves the test early; the guard puts the real clock back in that case too.
    const auto restoreClock = qScopeGuard([] { SetClock(nullptr); });
    auto stored = [this](int32_t AKey) {
        return Scalar(QStringLiteral("SELECT C_Content || ' / ' || CAST(C_LastModificationTime AS VARCHAR(30)) "
                                     "FROM T_StickyNote WHERE C_ID = %1")
                          .arg(AKey))
            .toString();
    };
    const QString before = stored(first);
    TStickyNoteViewForm& page = Page();
    // Key presses need an active window with the focus in the memo.
    ShowActive(&page);
    auto* pane = qobject_cast<TInfoMemoCommentFrame*>(page.InfoCommentFrame());
    ASSERT_TRUE(pane);
    QPlainTextEdit* memo = pane->mmComment();
    // The click gives the memo the focus but sets the cursor where it lands, so Ctrl+End moves it
    // to the end before the keys are sent.
    auto typeAtTheEnd = [memo](std::initializer_list<Qt::Key> AKeys) {
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        for (Qt::Key key : AKeys)
            QTest::keyClick(memo, key);
        QCoreApplication::processEvents();
    };

    Focus(first);
    ASSERT_EQ(memo->toPlainText(), QStringLiteral("Buy milk"));
    // The text was edited and is the same again, so a save decided merely by whether keys were
    // pressed would be caught here.
    typeAtTheEnd({Qt::Key_X, Qt::Key_Backspace});
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Buy milk"));
    // Going to another row is the moment at which the pane saves what was typed.
    Focus(second);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Call Ada"));
    EXPECT_EQ(stored(first), before);

    Focus(first);
    typeAtTheEnd({Qt::Key_Exclam});
    Focus(second);
    // The date shows that this edit was saved under the later clock. Only the start is compared,
    // as the time of day follows it.
    EXPECT_TRUE(stored(first).startsWith(QStringLiteral("Buy milk! / 2026-03-06"))) << stored(first).toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace
