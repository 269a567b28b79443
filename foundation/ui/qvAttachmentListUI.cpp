/*
 * Answers the attachment lists' questions with the open dialog, message boxes and a replaceable
 * prompt for large files. Registration hands one static object to TqvAttachmentUtils and installs
 * the form as the prompt; PromptLargeFile() calls whichever prompt is installed at that moment.
 */
#include "qvAttachmentListUI.h"

#include "StateKeepers.h"

#include "InsertLargeAttachFilePromptFrm.h"

#include "qvDialogFactory.h"
#include "qvMsgBoxUtils.h"

#include <memory>

namespace {

TqvAttachmentListDialogs::TLargeFilePrompt& LargeFilePrompt()
{
    static TqvAttachmentListDialogs::TLargeFilePrompt prompt;
    // As a static initialiser, KeepState() runs once, on the first call of this accessor.
    [[maybe_unused]] static const bool kept = KeepState(prompt);
    return prompt;
}

} // namespace

bool TqvAttachmentListDialogs::ChooseFiles(QStringList& AFiles)
{
    std::unique_ptr<TqvOpenDialog> dialog(TDialogFactory::CreateOpenAllFilesDialog(nullptr, QString(), true));
    // On cancel the caller's AFiles is left as it was.
    if (!dialog->Execute())
        return false;
    AFiles = dialog->Files();
    return true;
}

bool TqvAttachmentListDialogs::PromptLargeFile(const QString& AFile, int32_t ALargeAttachFileMinSizeMBytes,
                                               bool& AInsertAsAttach)
{
    // Calling an empty std::function would throw, so its absence is answered here: go on, but not
    // as an attachment.
    if (!LargeFilePrompt()) {
        AInsertAsAttach = false;
        return true;
    }
    return LargeFilePrompt()(AFile, ALargeAttachFileMinSizeMBytes, AInsertAsAttach);
}

void TqvAttachmentListDialogs::ShowWarning(const QString& AMessage)
{
    TMsgBoxUtils::ShowWarning(AMessage);
}

bool TqvAttachmentListDialogs::Confirm(const QString& AMessage)
{
    return TMsgBoxUtils::ShowYesNo(AMessage, TMsgBoxResult::mbrNo);
}

TqvAttachmentListDialogs::TLargeFilePrompt TqvAttachmentListDialogs::SetLargeFilePrompt(TLargeFilePrompt APrompt)
{
    TLargeFilePrompt previous = std::move(LargeFilePrompt());
    LargeFilePrompt() = std::move(APrompt);
    return previous;
}

void RegisterAttachmentListUI()
{
    // Static, so that the address handed over stays valid after this function returns and is the
    // same on a repeated call.
    static TqvAttachmentListDialogs dialogs;
    TqvAttachmentUtils::SetAttachmentListUI(&dialogs);
    TqvAttachmentListDialogs::SetLargeFilePrompt(
        [](const QString& AFile, int32_t ALargeAttachFileMinSizeMBytes, bool& AInsertAsAttach) {
            return TInsertLargeAttachFilePromptForm::Execute(AFile, ALargeAttachFileMinSizeMBytes, nullptr,
                                                             AInsertAsAttach);
        });
}
