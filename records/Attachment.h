#pragma once

// Files stored in the data file for a record: one T_Attachment row per file,
// naming the kind and key of its record, with the file's content compressed in
// C_Data. A record's attachment text lists them by key (qvAttachmentListEx);
// its mapper makes, copies and removes the rows when the record is saved or
// deleted.

#include "XoDataMapper.h"
#include "qvDomainBase.h"

#include <QList>
#include <QString>

// A stored attachment's data could not be read or written.
class EAttachmentError : public Exception {
public:
    using Exception::Exception;
};

class TAttachment : public TDomainObject {
    QV_DOMAIN_CLASS(TAttachment, TDomainObject)
public:
    TAttachment();

    // The view of the rows the user may see (TXoDBFileBase::PartRowsRelation).
    static QString ClassGetTableName(TDomainClass AClass);

    // The kind (info type id) and key of the record the file belongs to.
    int32_t InfoTypeID() const;
    void SetInfoTypeID(int32_t AValue);
    int32_t InfoID() const;
    void SetInfoID(int32_t AValue);

    // The file's content into C_Data (compressed when the row's flag is set);
    // EFOpenError when the file cannot be read.
    void LoadFromFile(const QString& AFile);
    // The plain content into the file, which is replaced whole or not at all.
    void SaveToFile(const QString& AFile) const;
    // The content of another attachment.
    void Assign(const TAttachment* ASource);

protected:
    // New rows keep their data compressed.
    void InitNewObject() override;
};

class TAttachmentMapper : public TXoDataMapper {
    QV_DATA_MAPPER_CLASS(TAttachmentMapper)
};

// The attachment rows a record's save makes: each row is saved at once
// without data, inside the save's transaction; Execute, run just before the
// commit, loads the files' contents and copies the cloned rows' data.
class TToBeInsertedAttachments : public TObject {
public:
    TToBeInsertedAttachments();
    ~TToBeInsertedAttachments() override;

    // Waits until the file can be read (the user may retry or cancel), then
    // saves an empty row for it and queues the file; the new row's key, or
    // NullID when the user cancelled.
    int32_t InsertAttachment(int32_t AInfoTypeID, int32_t AInfoID, const QString& AAttachmentFilePathName);
    // Saves an empty row and queues the copy of the source row's data; the new
    // row's key.
    int32_t CloneAttachment(int32_t AInfoTypeID, int32_t AInfoID, int32_t ASourceAttachmentID);
    // Loads each queued file into its row, then copies each queued clone.
    // Raises EAttachmentError naming the file when one cannot be read, so that
    // the save rolls back rather than commit a row without its data.
    void Execute();

private:
    struct TQueued {
        QString Source; // the file, or the source key in decimal
        int32_t Key;
    };
    static int32_t SaveNewAttachment(int32_t AInfoTypeID, int32_t AInfoID);

    QList<TQueued> FToBeInsertedAttachments;
    QList<TQueued> FToBeClonedAttachments;
};
