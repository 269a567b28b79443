#pragma once

// What the attachment lists ask of the program about the open data file: where
// attached files are copied, whether and up to which size they are copied, how
// lists show attachments, whether the file is a hosted one, and how a stored
// attachment is written to a file. The program installs a provider of the
// answers; without one the lists do without (no folder, no copying).

#include <QString>

#include <cstdint>
#include <functional>

// How a list of attachments is shown; stored as its ordinal in the file options.
enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class IqvAttachmentOptions {
public:
    virtual ~IqvAttachmentOptions() = default;
    // The attachment folder, ending with a path delimiter; empty when there is none.
    virtual void GetAttachFilePath(QString& APath) = 0;
    // Files added to a plain list are copied into the folder.
    virtual bool GetAutoCopyAttachFiles() = 0;
    // The copy depends on the file's size.
    virtual bool GetAutoCopyAttachFilesBaseOnSize() = 0;
    // The size in megabytes from which files are not copied.
    virtual int32_t GetNotAutoCopyAttachFileWhenGreaterThanMB() = 0;
    virtual TViewStyle GetAttachmentViewStyle() = 0;
    // The open data file lives on the hosted server.
    virtual bool GetCloudMode() = 0;
    virtual void SetAttachmentViewStyle(TViewStyle AValue) = 0;
    // Writes the stored attachment of that key to a file.
    virtual void SaveAttachmentToFile(int32_t AKey, const QString& AFile) = 0;
};

using TAttachmentOptionsProvider = std::function<IqvAttachmentOptions*()>;

// Installs the provider (an empty function removes it) and answers the one
// installed before, so that a caller can put it back.
TAttachmentOptionsProvider SetAttachmentOptionsProvider(TAttachmentOptionsProvider AProvider);
// The provider's answer; nullptr when no provider is installed.
IqvAttachmentOptions* GetAttachmentOptions();
