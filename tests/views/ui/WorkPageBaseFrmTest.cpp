// The work-page base: the edit commands' state and their target, the caption
// bar, the saving of pending input, and the null page the views hand to the
// shell.

#include "Exception.h"
#include "QvPanel.h"
#include "StandInInfoViewFrm.h"
#include "ViewsUIRegistration.h"
#include "WorkPageBaseFrm.h"
#include "WorkPageFormRegistry.h"
#include "qvDialogAnswers.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A page that answers its own edit state and counts its own commands.
class TTestPage : public TWorkPageBaseForm {
public:
    using TWorkPageBaseForm::TWorkPageBaseForm;

    // What DoCanEdit answers, all off until a test switches one on.
    bool OwnCut = false, OwnCopy = false, OwnPaste = false, OwnDelete = false, OwnSelectAll = false;
    // The names of the overrides called, in order, so a test can check both what ran and what
    // didn't.
    QStringList Calls;
    // These steer SafeSaveData: CheckPasses and CheckMessage are the outcome of CheckData, and
    // SaveRaises makes SaveData throw.
    bool CheckPasses = true;
    QString CheckMessage;
    bool SaveRaises = false;

protected:
    void DoCanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll) override
    {
        ACut = OwnCut;
        ACopy = OwnCopy;
        APaste = OwnPaste;
        ADelete = OwnDelete;
        ASelectAll = OwnSelectAll;
    }
    void DoCut() override { Calls << QStringLiteral("DoCut"); }
    void DoCopy() override { Calls << QStringLiteral("DoCopy"); }
    void DoPaste() override { Calls << QStringLiteral("DoPaste"); }
    void DoDelete() override { Calls << QStringLiteral("DoDelete"); }
    void DoSelectAll() override { Calls << QStringLiteral("DoSelectAll"); }

public:
    bool CheckData(QString& AErrMsg) override
    {
        // Logged before the answer is given, so a refused check also shows in Calls.
        Calls << QStringLiteral("CheckData");
        AErrMsg = CheckMessage;
        return CheckPasses;
    }
    void SaveData() override
    {
        // Logged before the throw, so a save that fails still counts as tried.
        Calls << QStringLiteral("SaveData");
        if (SaveRaises)
            throw Exception(QStringLiteral("The disk is full."));
    }
};

// The five answers in the order CanEdit takes them, so {false, true, false, false, true} reads as
// Copy and Select All. The defaulted comparison lets EXPECT_EQ compare all five at once.
struct TEditState {
    bool Cut, Copy, Paste, Delete, SelectAll;
    bool operator==(const TEditState&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TEditState. Without it a failure would print raw bytes.
void PrintTo(const TEditState& AState, std::ostream* AStream)
{
    *AStream << "cut=" << AState.Cut << " copy=" << AState.Copy << " paste=" << AState.Paste
             << " delete=" << AState.Delete << " selectAll=" << AState.SelectAll;
}

// A main window with a page docked in it; the page holds an edit and a button.
class TWorkPageTest : public ::testing::Test {
public:
    void SetUp() override { Build(); }

    // A fresh page in the main window, the main window active.
    void Build()
    {
        // The old page takes its edit and button with it. The old layout must go too, because a
        // widget that already has a layout doesn't accept another. On the first call both pointers
        // are null and the deletes do nothing.
        delete FPage;
        delete FMain.layout();
        FMain.setObjectName(QStringLiteral("MainForm"));
        FMain.resize(400, 300);
        auto* layout = new QVBoxLayout(&FMain);
        FPage = TqvBaseForm::Create<TTestPage>(&FMain);
        layout->addWidget(FPage);
        FEdit = new QLineEdit(QStringLiteral("hello"), FPage);
        FEdit->setObjectName(QStringLiteral("edtText"));
        FPage->PageLayout()->addWidget(FEdit);
        FButton = new QPushButton(QStringLiteral("Go"), FPage);
        // The button stands for a focused control without a caret, so it must be able to take the
        // focus.
        FButton->setFocusPolicy(Qt::StrongFocus);
        FPage->PageLayout()->addWidget(FButton);
        TUIUtils::SetMainForm(&FMain);
        Activate(&FMain);
        // The clipboard is shared by the whole program, so text from an earlier case would
        // otherwise switch Paste on in the next.
        QGuiApplication::clipboard()->clear();
    }

    static void Activate(QWidget* AWindow)
    {
        // The window must be visible before it can be activated. setActiveWindow then tells Qt
        // directly, without waiting for the window system to respond.
        AWindow->show();
        AWindow->activateWindow();
        QApplication::setActiveWindow(AWindow);
    }

    TEditState State()
    {
        TEditState state{};
        FPage->CanEdit(state.Cut, state.Copy, state.Paste, state.Delete, state.SelectAll);
        return state;
    }

    QWidget FMain;
    // A second top-level window, which takes the active state away from FMain in the last edit
    // case.
    QWidget FOther;
    TTestPage* FPage = nullptr;
    QLineEdit* FEdit = nullptr;
    QPushButton* FButton = nullptr;
};

} // namespace

TEST_F(TWorkPageTest, TheEditCommandsFollowTheFocusedControlAndTheActiveWindow)
{
    struct TCase {
        const char* Name;
        std::function<void(TWorkPageTest&)> Arrange;
        TEditState Expected;
    };
    // In a text box Copy needs a selection, Cut and Delete also need it to be writable, and Paste
    // needs a writable box and clipboard text. Expected lists Cut, Copy, Paste, Delete and Select
    // All in that order.
    const QList<TCase> cases = {
        {"read-only edit with a selection: Copy and Select All only",
         [](TWorkPageTest& T) {
             // With text on the clipboard, Paste can be off here just because the edit is
             // read-only.
             QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
             T.FEdit->setReadOnly(true);
             T.FEdit->setFocus();
             T.FEdit->selectAll();
         },
         {false, true, false, false, true}},
        {"writable edit with a selection and clipboard text: everything",
         [](TWorkPageTest& T) {
             QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
             T.FEdit->setFocus();
             T.FEdit->selectAll();
         },
         {true, true, true, true, true}},
        {"caret without a selection, clipboard text: Paste and Select All",
         [](TWorkPageTest& T) {
             QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
             T.FEdit->setFocus();
             T.FEdit->deselect();
         },
         {false, false, true, false, true}},
        {"caret without a selection, empty clipboard: Select All only",
         [](TWorkPageTest& T) {
             // Sets no clipboard text and relies on Build having cleared it; this is the one
             // difference from the case before.
             T.FEdit->setFocus();
             T.FEdit->deselect();
         },
         {false, false, false, false, true}},
        {"no caret: the page's own answer",
         [](TWorkPageTest& T) {
             // Copy and Delete without Select All is a mix that none of the text box cases gives,
             // so it shows the answer came from DoCanEdit.
             T.FPage->OwnCopy = true;
             T.FPage->OwnDelete = true;
             T.FButton->setFocus();
         },
         {false, true, false, true, false}},
        {"another window active: everything off, even in a text box",
         [](TWorkPageTest& T) {
             // The same arrangement as the case where everything is on, so the other window's
             // activation alone turns it all off.
             QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
             T.FEdit->setFocus();
             T.FEdit->selectAll();
             T.FOther.resize(100, 100);
             Activate(&T.FOther);
         },
         {false, false, false, false, false}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs a new page: the first leaves its edit read-only, a later one sets the
        // page's own flags, and the last leaves another window active.
        Build();
        c.Arrange(*this);
        EXPECT_EQ(State(), c.Expected);
        // The single queries must agree with the answer CanEdit gave for the same state.
        EXPECT_EQ(FPage->CanCut(), c.Expected.Cut);
        EXPECT_EQ(FPage->CanSelectAll(), c.Expected.SelectAll);
    }
}

TEST_F(TWorkPageTest, TheCommandsReachTheFocusedEditElseThePage)
{
    FEdit->setFocus();
    FEdit->selectAll();
    // The steps build on each other: Cut empties the edit and puts "hello" on the clipboard, Paste
    // brings it back, and Select All gives Delete something to remove.
    FPage->Cut();
    EXPECT_EQ(FEdit->text(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    FPage->Paste();
    EXPECT_EQ(FEdit->text(), QStringLiteral("hello"));
    FPage->SelectAll();
    FPage->Delete();
    EXPECT_EQ(FEdit->text(), QString());
    // The edit handled all the commands so far, so none of the page's Do methods may have been
    // called.
    EXPECT_TRUE(FPage->Calls.isEmpty());

    // without a caret the page does it, and only what it allows
    FButton->setFocus();
    // OwnCopy stays false, so Cut reaches DoCut while Copy is stopped before DoCopy, which leaves
    // a single entry in Calls.
    FPage->OwnCut = true;
    FPage->Cut();
    FPage->Copy();
    EXPECT_EQ(FPage->Calls, QStringList{QStringLiteral("DoCut")});
}

TEST_F(TWorkPageTest, TheCaptionShowsAmpersandsAsThemselves)
{
    FPage->SetWorkPageCaption(QStringLiteral("A&B"));
    // The bar treats a single ampersand as the mark of a shortcut letter, so "A&B" is stored
    // doubled, after a leading space. WorkPageCaption still gives back the text as it was set.
    EXPECT_EQ(FPage->pnlCaption()->Caption(), QStringLiteral(" A&&B"));
    EXPECT_EQ(FPage->WorkPageCaption(), QStringLiteral("A&B"));
    EXPECT_TRUE(FPage->pnlCaption()->ShowAccelChar());
    EXPECT_EQ(FPage->pnlCaption()->height(), 24);
    // the bar's font is the language's larger one, bold
    EXPECT_TRUE(FPage->pnlCaption()->CaptionFont().bold());
    // QFontInfo gives the size of the font really used, in pixels, so the two compare even if one
    // was set in points.
    EXPECT_GT(QFontInfo(FPage->pnlCaption()->CaptionFont()).pixelSize(), QFontInfo(FPage->font()).pixelSize());
    EXPECT_GT(FPage->GetCaptionTextWidth(), 0);
}

TEST_F(TWorkPageTest, SavingPendingInputTellsAFailureAndAnswersWhetherItSaved)
{
    QStringList shown;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnMessageBox = [&shown](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        shown << ARequest.Text;
        AResult = mrOk;
        return true;
    };
    // Declared last, so it is destroyed first, while the answerer and the list it writes to still
    // exist.
    TqvScopedDialogAnswerer scope(&answerer);

    // A failed check shows the page's message and ends there, with SaveData not called.
    FPage->CheckPasses = false;
    FPage->CheckMessage = QStringLiteral("The subject is missing.");
    EXPECT_FALSE(FPage->SafeSaveData());
    EXPECT_EQ(shown, QStringList{QStringLiteral("The subject is missing.")});
    EXPECT_EQ(FPage->Calls, QStringList{QStringLiteral("CheckData")}); // not saved

    FPage->Calls.clear();
    FPage->CheckPasses = true;
    // The exception from SaveData doesn't reach the caller: its text is shown and the answer is
    // false. The list of shown texts isn't cleared, so this is its second entry.
    FPage->SaveRaises = true;
    EXPECT_FALSE(FPage->SafeSaveData());
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last(), QStringLiteral("The disk is full."));

    FPage->Calls.clear();
    // CheckMessage still holds the old text, but the check passes, so it isn't shown and the count
    // stays at two. Calls shows that the check comes before the save.
    FPage->SaveRaises = false;
    EXPECT_TRUE(FPage->SafeSaveData());
    EXPECT_EQ(FPage->Calls, (QStringList{QStringLiteral("CheckData"), QStringLiteral("SaveData")}));
    EXPECT_EQ(shown.size(), 2);
}

TEST(TNullWorkPageFormTest, TheEmptyPageIsMadeOnlyWhenAsked)
{
    // With false, Sole just looks the page up and gives null if there is none; with true it makes
    // it. Later calls give the same page.
    EXPECT_EQ(TNullWorkPageForm::Sole(false), nullptr);
    TNullWorkPageForm* page = TNullWorkPageForm::Sole(true);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TNullWorkPageForm::Sole(false), page);
    // it does nothing and refuses nothing
    bool cut = true, copy = true, paste = true, del = true, selectAll = true;
    // All five start as true, so the check below proves that CanEdit writes each of them.
    page->CanEdit(cut, copy, paste, del, selectAll);
    EXPECT_FALSE(cut || copy || paste || del || selectAll);
    EXPECT_TRUE(page->CanProcessDateChangedEventNow());
    EXPECT_FALSE(page->NeedRefreshViewWhenDateChanges());
    EXPECT_EQ(page->GetComponentToPrint(false), nullptr);
    EXPECT_TRUE(page->SafeSaveData());
}

TEST(TNullWorkPageFormTest, TheViewsRegistrationHandsTheNullPageToTheShell)
{
    // Clears the provider first, so the page received below must come from the one that
    // RegisterViewUIUnits sets.
    TWorkPageFormRegistry::SetNullWorkPageProvider({});
    RegisterViewUIUnits();
    const auto unregister = qScopeGuard([] { UnregisterStandInInfoViewForms(); });
    // the page is made when the main window first asks for it, once
    EXPECT_EQ(TNullWorkPageForm::Sole(false), nullptr);
    // This call makes the page through the provider, and the second call below must return the
    // same one.
    IWorkPageForm* page = TWorkPageFormRegistry::NullWorkPage();
    // The cast turns the form's pointer into one to its interface, so both sides compare as the
    // same type.
    EXPECT_EQ(page, static_cast<IWorkPageForm*>(TNullWorkPageForm::Sole(false)));
    EXPECT_EQ(TWorkPageFormRegistry::NullWorkPage(), page);
    EXPECT_EQ(page->WorkPageWidget(), TNullWorkPageForm::Sole(false));
}
