#pragma once

// Placing attached files: copying them into the attachment folder, the form in
// which a list records a file, and where a recorded file lies. Also what both
// attachment lists share: what they ask of the user (an installed
// IqvAttachmentListUI), the checks on file names, the private folder that
// stored attachments are written to for opening, and opening a file with the
// desktop after asking about programs.

#include "Exception.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// A file name an attachment list cannot take (a line break, or a stored name
// that is no plain file name).
class EqvAttachmentError : public Exception {
public:
    using Exception::Exception;
};

// What the attachment lists ask of the user. The user interface installs one;
// without it no file is chosen, large files are added as links, warnings are
// only logged and programs are not opened.
class IqvAttachmentListUI {
public:
    virtual ~IqvAttachmentListUI() = default;
    // The open dialog for all files, several selectable; false when cancelled.
    virtual bool ChooseFiles(QStringList& AFiles) = 0;
    // The large-file prompt: true on OK with AInsertAsAttach set (true: store
    // the file, false: link it); false when the file is skipped.
    virtual bool PromptLargeFile(const QString& AFile, int32_t ALargeAttachFileMinSizeMBytes,
                                 bool& AInsertAsAttach) = 0;
    virtual void ShowWarning(const QString& AMessage) = 0;
    // A yes/no question, default no; true to go on.
    virtual bool Confirm(const QString& AMessage) = 0;
};

class TqvAttachmentUtils {
public:
    // The file a list records for AOriginalFile: a copy in the attachment
    // folder (AAttachFilePath, else the options' folder) when the options ask
    // for copying and the size allows it, else the original file.
    static QString AutoCopyAttachFileIfRequirement(const QString& AOriginalFile,
                                                   const QString& AAttachFilePath = QString());
    // The full path; only the file name when the file lies in the attachment
    // folder (letter case ignored).
    static QString FormatAttachFileNameForSave(const QString& AFile);
    static QString FormatAttachFileNameForSave(const QString& AFile, const QString& AAttachFilePath);
    // A name without directory part lies in the attachment folder (when there
    // are options); anything else is returned as it is.
    static QString GetAttachFileLocation(const QString& AFile);

    // ---- Shared by the lists
    // The installed user interface (nullptr: none). Answers the one before.
    static IqvAttachmentListUI* SetAttachmentListUI(IqvAttachmentListUI* AUI);
    static IqvAttachmentListUI* AttachmentListUI();
    // Asks for files and hands each to AAdd; a name the list cannot hold is
    // told to the user and the other files are still added. The index of the
    // last one added; -1 when nothing was chosen or there is nobody to ask.
    static int AddChosenFiles(const std::function<int(const QString& AFile)>& AAdd);
    // Raises EqvAttachmentError when the name holds a line break (the lists'
    // text form has one entry per line).
    static void CheckFileNameForList(const QString& AFile);
    // The plain file name of a stored attachment's name (the part after the
    // last "/" or "\"); raises EqvAttachmentError when nothing usable is left
    // ("", ".", "..") or the name holds control characters.
    static QString SafeStoredFileName(const QString& AName);
    // The folder, private to the user (mode 0700), where stored attachments
    // are written for opening: the temporary folder, the product's name and the
    // user id, ending with "/". Created when missing; raises EInOutError when
    // it cannot be made or is not the user's own private folder.
    static QString PrivateTempPath();
    // True for a file the desktop would run rather than show: executables,
    // scripts, desktop entries and files marked executable.
    static bool IsProgramFile(const QString& AFile);
    // Opens the file with the desktop; a program file only after the user
    // agreed. False when nothing was opened.
    static bool OpenFile(const QString& AFile);
};
