// The keyboard in every dialog of the record views and in the rich text's
// editing frame, each shown and active on the fixture file: every label's
// letter puts the cursor into its box, no letter is taken twice, every box
// with a list keeps what is typed.

#include "CalendarGotoDateFrm.h"
#include "InputDateFrm.h"
#include "KeyboardWalk.h"
#include "SelectEventOrTaskTypeFrm.h"
#include "ViewsTestSupport.h"
#include "qvDBRichViewEditFrm.h"
#include "qvDialogAnswers.h"
#include "qvPageSetupFrm.h"
#include "qvRichViewDialogs.h"

#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One window to walk through. Name becomes the end of the test's name, so it must be unique in the
// table and hold just letters, digits or underscores.
struct TViewsWindowCase {
    const char* Name;
    // Returns a new window that the caller owns. Objects the window needs but which must outlive
    // it are made as children of AKeeper.
    std::function<QWidget*(QWidget* AKeeper)> Make;
};

// Each row becomes a test of its own, so a new dialog is covered by adding a row here.
const TViewsWindowCase ViewsWindowCases[] = {
    {"CalendarGotoDate", [](QWidget*) { return TqvBaseForm::Create<TCalendarGotoDateForm>(nullptr); }},
    {"InputDate", [](QWidget*) { return TqvBaseForm::Create<TInputDateForm>(nullptr); }},
    {"SelectEventOrTaskType",
     [](QWidget*) {
         return TqvBaseForm::Create<TSelectEventOrTaskTypeForm>(nullptr,
                                                                TReasonForSelectEventOrTaskType::rfseottPrint);
     }},
    {"PageSetup", [](QWidget*) { return TqvBaseForm::Create<TqvPageSetupForm>(nullptr); }},
    {"TableSize", [](QWidget*) { return TqvBaseForm::Create<TqvTableSizeForm>(nullptr); }},
    {"SplitCells", [](QWidget*) { return TqvBaseForm::Create<TqvSplitCellsForm>(nullptr); }},
    {"TableProperties", [](QWidget*) { return TqvBaseForm::Create<TqvTablePropertiesForm>(nullptr); }},
    {"Paragraph", [](QWidget*) { return TqvBaseForm::Create<TqvParagraphForm>(nullptr); }},
    {"List", [](QWidget*) { return TqvBaseForm::Create<TqvListForm>(nullptr); }},
    {"Hyperlink", [](QWidget*) { return TqvBaseForm::Create<TqvHyperlinkForm>(nullptr); }},
    {"Find",
     [](QWidget* AKeeper) {
         // The text edit is a child of the keeper, so it is still there when the dialog is
         // destroyed. The flag is false for Find and true for Replace.
         return TqvBaseForm::Create<TqvFindReplaceDialog>(new QTextEdit(AKeeper), false);
     }},
    {"Replace",
     [](QWidget* AKeeper) {
         return TqvBaseForm::Create<TqvFindReplaceDialog>(new QTextEdit(AKeeper), true);
     }},
    {"RichTextEditing",
     [](QWidget*) {
         // A frame, not a dialog. The toolbar and advanced editing are switched on before it is
         // shown, so the walk takes place with both in use.
         auto* frame = TqvBaseFrame::Create<TqvDBRichViewEditFrame>(nullptr);
         frame->SetToolbarVisibleAndAdvancedEdit(true, true);
         frame->resize(800, 400);
         return frame;
     }},
};

class ViewsKeyboardTest : public TViewsFileTest, public ::testing::WithParamInterface<TViewsWindowCase> {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        // Answers each message box with mrOk, so that none waits for a user, and keeps its text
        // for the test to check.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void TearDown() override
    {
        // The answerer is taken out before the base closes down, the reverse of the order in
        // SetUp.
        FScoped.reset();
        TViewsFileTest::TearDown();
    }

    // Protected, not private, because the body of a TEST_P is a method of a class derived from
    // this one.
    QStringList Messages;

private:
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
};

TEST_P(ViewsKeyboardTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    // Declared before the window, so it and the text edit it may hold are destroyed after the
    // window.
    QWidget keeper;
    std::unique_ptr<QWidget> window(GetParam().Make(&keeper));
    ASSERT_NE(window, nullptr);
    // Shortcuts and keyboard focus work in the active window, so the walk needs it shown and
    // active first.
    ShowActive(window.get());
    // Compared with an empty list instead of just tested for emptiness, so a failure prints the
    // faults found.
    EXPECT_EQ(KeyboardWalk::WindowFaults(window.get()), QStringList());
    // A message box was answered and so didn't stop the walk, but its appearance still fails the
    // test, with its text.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    window->hide();
}

INSTANTIATE_TEST_SUITE_P(Windows, ViewsKeyboardTest, ::testing::ValuesIn(ViewsWindowCases),
                         [](const ::testing::TestParamInfo<TViewsWindowCase>& AInfo) { return AInfo.param.Name; });

} // namespace
