// The box of the confirmation prompts: the message dialog with its check box,
// named after the prompt, answered through the injected dialog answerer, or
// built to be shown without a modal loop.

#include "XoOpPromptsUI.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Copies what the form showed while it was open, so the checks can run after the call has
// returned. Ticked starts as true, so a handler that never ran cannot pass for a box that starts
// unticked.
struct TSeen {
    QString Name;
    QString Text;
    QStringList Buttons;
    bool HasCheckBox = false;
    bool Ticked = true;
    bool Modal = false;
};

TSeen SeenOf(TqvMessageForm& AForm)
{
    TSeen seen;
    seen.Name = AForm.objectName();
    seen.Text = AForm.Message()->text();
    for (QPushButton* button : AForm.Buttons())
        seen.Buttons << button->objectName();
    seen.HasCheckBox = AForm.DontShowAgain() != nullptr;
    // The pointer is tested first: a form may have no check box, and then counts as not ticked.
    seen.Ticked = seen.HasCheckBox && AForm.DontShowAgain()->isChecked();
    return seen;
}

} // namespace

TEST(XoOpPromptsUITest, TheQuestionIsNamedAfterItsPromptAndTheTickComesBack)
{
    struct TCase {
        TModalResult Answer;
        bool Tick;
    };
    // All four pairs of answer and tick, since the tick must come back whether the user said yes
    // or no.
    const TCase cases[] = {{mrYes, false}, {mrNo, true}, {mrYes, true}, {mrNo, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Answer << " " << c.Tick);
        TSeen seen;
        TqvFunctionDialogAnswerer answerer;
        answerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
            auto* form = qobject_cast<TqvMessageForm*>(&AForm);
            if (!form)
                return false;
            // Taken before the tick is set below, otherwise the check that the box starts unticked
            // would see the test's own change.
            seen = SeenOf(*form);
            if (form->DontShowAgain())
                form->DontShowAgain()->setChecked(c.Tick);
            AResult = c.Answer;
            return true;
        };
        TqvScopedDialogAnswerer scope(&answerer);
        TMsgBoxWithDontShowAgainOptionUI box;
        bool dontShowAgain = false;
        // A percent sign and quotes in the record's name must reach the text unchanged, neither
        // taken as a placeholder nor escaped.
        const QString text = TXoOpPrompts::PromptText(TXoOpPrompt::opDeleteRecord, QStringLiteral("50% 'off'")).Text;
        // Yes gives true and No gives false, while the tick returns separately through the last
        // argument.
        EXPECT_EQ(box.ShowYesNo(QStringLiteral("ConfirmDeleteRecord"), text, dontShowAgain), c.Answer == mrYes);
        EXPECT_EQ(dontShowAgain, c.Tick);
        EXPECT_EQ(seen.Name, QStringLiteral("ConfirmDeleteRecord"));
        EXPECT_EQ(seen.Text, QStringLiteral("Are you sure you want to delete '50% 'off''?"));
        EXPECT_EQ(seen.Buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        EXPECT_TRUE(seen.HasCheckBox);
        EXPECT_FALSE(seen.Ticked) << "the box starts unticked";
    }
}

// The notice asks nothing, so its only result is the tick; the name and text come from the
// prompt's own entry.
TEST(XoOpPromptsUITest, TheNoticeHasOnlyOKAndItsCheckBox)
{
    TSeen seen;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
        auto* form = qobject_cast<TqvMessageForm*>(&AForm);
        if (!form)
            return false;
        seen = SeenOf(*form);
        form->DontShowAgain()->setChecked(true);
        AResult = mrOk;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    const TXoOpPromptText prompt = TXoOpPrompts::PromptText(TXoOpPrompt::opRemoteAccess);
    bool dontShowAgain = false;
    TMsgBoxWithDontShowAgainOptionUI().ShowInfo(prompt.Name, prompt.Text, dontShowAgain);
    EXPECT_TRUE(dontShowAgain);
    EXPECT_EQ(seen.Name, QStringLiteral("PromptRemoteAccess"));
    EXPECT_TRUE(seen.Text.contains(QStringLiteral("\"Remote Access\"")));
    EXPECT_EQ(seen.Buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(seen.HasCheckBox);
}

// Builds the form without running it, so no answerer is needed and the test shows it itself.
TEST(XoOpPromptsUITest, TheBoxCanBeShownOverAWindowWithoutAModalLoop)
{
    QWidget host;
    host.setObjectName(QStringLiteral("Host"));
    host.setGeometry(100, 100, 640, 480);
    host.show();
    // Declared after the host, which is its parent, so the form is deleted first and leaves the
    // host's children. The other way round it would be deleted twice.
    std::unique_ptr<TqvMessageForm> form(
        TMsgBoxWithDontShowAgainOptionUI::CreatePromptBox(&host, TXoOpPrompt::opDeleteRecord, QStringLiteral("Ann")));
    form->show();
    QCoreApplication::processEvents();
    const TSeen seen = SeenOf(*form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->parentWidget(), &host);
    EXPECT_EQ(seen.Name, QStringLiteral("ConfirmDeleteRecord"));
    EXPECT_EQ(seen.Text, QStringLiteral("Are you sure you want to delete 'Ann'?"));
    EXPECT_TRUE(seen.HasCheckBox);
    EXPECT_FALSE(seen.Ticked);
    EXPECT_EQ(form->DontShowAgain()->text(), QStringLiteral("&Don't show this dialog again"));
    // centred on its owner (within a few pixels of rounding)
    EXPECT_LE((form->frameGeometry().center() - host.frameGeometry().center()).manhattanLength(), 4);
}
