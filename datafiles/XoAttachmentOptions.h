#pragma once

// The program's answers to the attachment lists (IqvAttachmentOptions): the
// open data file's attachment folder and kind, the logged-in user's attachment
// settings, and the stored attachments of the file. A stateless singleton:
// every answer is read anew from the file open at the moment of the call.

#include "Object.h"
#include "qvAttachmentOptions.h"
#include "qvSole.h"

class TXoAttachmentOptions : public TObject, public TNoRefInterfacedObject, public IqvAttachmentOptions {
public:
    static TXoAttachmentOptions* Sole(bool ACreate = true);
    // Installs the provider of the attachment lists that answers this object.
    static void Register();

    // The open file's attachment folder (made when missing); empty without a file.
    void GetAttachFilePath(QString& APath) override;
    // The settings of the logged-in user's file options.
    bool GetAutoCopyAttachFiles() override;
    bool GetAutoCopyAttachFilesBaseOnSize() override;
    int32_t GetNotAutoCopyAttachFileWhenGreaterThanMB() override;
    TViewStyle GetAttachmentViewStyle() override;
    // Written to the data file with the next save of the file options.
    void SetAttachmentViewStyle(TViewStyle AValue) override;
    bool GetCloudMode() override;
    // Writes the content of the T_Attachment row of the key, decompressed, to
    // the file (replaced whole or not at all). Raises when no file is open, the
    // key has no row or the file cannot be written.
    void SaveAttachmentToFile(int32_t AKey, const QString& AFile) override;
};
