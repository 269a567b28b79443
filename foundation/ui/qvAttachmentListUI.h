#pragma once

// The attachment lists' questions answered with the program's dialogs: the
// open dialog for all files, message boxes for warnings and for opening
// programs, and the large-file prompt that the record editors install.

#include "qvAttachmentUtils.h"

#include <functional>

class TqvAttachmentListDialogs : public IqvAttachmentListUI {
public:
    using TLargeFilePrompt =
        std::function<bool(const QString& AFile, int32_t ALargeAttachFileMinSizeMBytes, bool& AInsertAsAttach)>;

    bool ChooseFiles(QStringList& AFiles) override;
    // The installed prompt; without one the file is linked.
    bool PromptLargeFile(const QString& AFile, int32_t ALargeAttachFileMinSizeMBytes, bool& AInsertAsAttach) override;
    void ShowWarning(const QString& AMessage) override;
    bool Confirm(const QString& AMessage) override;

    // Installs the large-file prompt; answers the one before.
    static TLargeFilePrompt SetLargeFilePrompt(TLargeFilePrompt APrompt);
};

// Makes the dialogs the attachment lists' user interface, with the large-file
// prompt TInsertLargeAttachFilePromptForm (call at start-up).
void RegisterAttachmentListUI();
