// The attachment lists' questions answered by the program's dialogs.

#include "qvAttachmentListUI.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"

#include <gtest/gtest.h>

TEST(qvAttachmentListUI, DialogsChooseFilesWarnAndAskWithNoAsDefault)
{
    TqvFunctionDialogAnswerer answerer;
    // Declared after the answerer, so it is destroyed first and never refers to one that is gone.
    TqvScopedDialogAnswerer scope(&answerer);
    TOpenOptions options;
    // The answer false leaves a dialog of another kind unhandled; AAccepted stands for the user's
    // choice.
    answerer.OnCommonDialog = [&](TqvCommonDialog& ADialog, bool& AAccepted) {
        auto* dialog = qobject_cast<TqvOpenDialog*>(&ADialog);
        if (!dialog)
            return false;
        options = dialog->Options();
        dialog->SetFiles({QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt")});
        AAccepted = true;
        return true;
    };
    QList<TqvMessageBoxRequest> asked;
    answerer.OnMessageBox = [&](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        asked.append(ARequest);
        // Yes is given although No is the default button, so Confirm must go by the answer.
        AResult = mrYes;
        return true;
    };

    TqvAttachmentListDialogs dialogs;
    QStringList files;
    ASSERT_TRUE(dialogs.ChooseFiles(files));
    EXPECT_EQ(files, QStringList({"/d/a.txt", "/d/b.txt"}));
    EXPECT_TRUE(options.Contains(TOpenOption::ofAllowMultiSelect));

    dialogs.ShowWarning(QStringLiteral("too large"));
    EXPECT_TRUE(dialogs.Confirm(QStringLiteral("run it?")));
    // Both the warning and the question arrive as message boxes, in the order of the calls.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].Icon, TqvMessageBoxRequest::TIcon::Warning);
    EXPECT_EQ(asked[1].Text, QStringLiteral("run it?"));
    EXPECT_EQ(asked[1].DefaultButton, TMsgDlgBtn::mbNo);

    // Without an installed prompt a large file is linked; an installed one decides.
    bool attach = true;
    // The flag starts as true, so finding it false shows that the call wrote it.
    EXPECT_TRUE(dialogs.PromptLargeFile(QStringLiteral("/d/big.iso"), 10, attach));
    EXPECT_FALSE(attach);
    auto previous = TqvAttachmentListDialogs::SetLargeFilePrompt([](const QString&, int32_t AMB, bool& AAttach) {
        // True just for 10, which shows that the size reaches the prompt unchanged.
        AAttach = AMB == 10;
        return true;
    });
    EXPECT_TRUE(dialogs.PromptLargeFile(QStringLiteral("/d/big.iso"), 10, attach));
    EXPECT_TRUE(attach);
    TqvAttachmentListDialogs::SetLargeFilePrompt(previous);

    IqvAttachmentListUI* before = TqvAttachmentUtils::AttachmentListUI();
    RegisterAttachmentListUI();
    EXPECT_NE(TqvAttachmentUtils::AttachmentListUI(), nullptr);
    // Registration changes a setting shared by the program, so the earlier value is put back.
    TqvAttachmentUtils::SetAttachmentListUI(before);
}
