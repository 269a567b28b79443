/*
 * Stores file contents in rows tied to a record by kind and key, and fills those rows in two
 * stages. Queuing saves an empty row at once, so its key can be handed back before the data is
 * loaded; Execute later reopens each row by that key and writes the content. File contents and
 * copies between rows all pass through TCompressedField.
 */
#include "Attachment.h"

#include "DataSet.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvCompressedField.h"
#include "qvFileUtils.h"

namespace {

const QString InfoTypeIDField = QStringLiteral("C_InfoTypeID");
const QString InfoIDField = QStringLiteral("C_InfoID");
const QString DataField = QStringLiteral("C_Data");
const QString DataIsCompressedField = QStringLiteral("C_DataIsCompressed");

} // namespace

// ---- TAttachment --------------------------------------------------------------------------------------------

TAttachment::TAttachment() = default;

QString TAttachment::ClassGetTableName(TDomainClass AClass)
{
    return TXoDBFileBase::PartRowsRelation(TInherited::ClassGetTableName(AClass));
}

int32_t TAttachment::InfoTypeID() const
{
    return GetIntegerFieldValue(InfoTypeIDField);
}

void TAttachment::SetInfoTypeID(int32_t AValue)
{
    SetIntegerFieldValue(InfoTypeIDField, AValue);
}

int32_t TAttachment::InfoID() const
{
    return GetIntegerFieldValue(InfoIDField);
}

void TAttachment::SetInfoID(int32_t AValue)
{
    SetIntegerFieldValue(InfoIDField, AValue);
}

void TAttachment::LoadFromFile(const QString& AFile)
{
    // The row must be in edit mode before its data field is written.
    EnsureEditMode();
    TCompressedField::LoadFromFile(FieldByName(DataField), AFile);
}

void TAttachment::SaveToFile(const QString& AFile) const
{
    TCompressedField::SaveToFile(FieldByName(DataField), AFile);
}

void TAttachment::Assign(const TAttachment* ASource)
{
    EnsureEditMode();
    // The source is only read, so only this row was put into edit mode.
    TCompressedField::AssignTo(ASource->FieldByName(DataField), FieldByName(DataField));
}

void TAttachment::InitNewObject()
{
    TInherited::InitNewObject();
    // Set when the row is made, so the flag is already in place when LoadFromFile fills the data.
    FieldByName(DataIsCompressedField).SetAsInteger(1);
}

// ---- TToBeInsertedAttachments ----------------------------------------------------------------------------

TToBeInsertedAttachments::TToBeInsertedAttachments() = default;
TToBeInsertedAttachments::~TToBeInsertedAttachments() = default;

int32_t TToBeInsertedAttachments::SaveNewAttachment(int32_t AInfoTypeID, int32_t AInfoID)
{
    TDomainObjectPtr<TAttachment> attachment = TAttachment::Create(NullID, false);
    attachment->SetInfoTypeID(AInfoTypeID);
    attachment->SetInfoID(AInfoID);
    attachment->Save();
    return attachment->Key();
}

int32_t TToBeInsertedAttachments::InsertAttachment(int32_t AInfoTypeID, int32_t AInfoID,
                                                   const QString& AAttachmentFilePathName)
{
    // Asked before the row is made, so a cancel leaves neither a row nor a queue entry behind.
    if (!TFileUtils::WaitForReadFile(AAttachmentFilePathName))
        return NullID;
    const int32_t key = SaveNewAttachment(AInfoTypeID, AInfoID);
    FToBeInsertedAttachments.append({AAttachmentFilePathName, key});
    return key;
}

int32_t TToBeInsertedAttachments::CloneAttachment(int32_t AInfoTypeID, int32_t AInfoID, int32_t ASourceAttachmentID)
{
    const int32_t key = SaveNewAttachment(AInfoTypeID, AInfoID);
    // Both queues share TQueued, so the source key travels as text and Execute turns it back with
    // toInt.
    FToBeClonedAttachments.append({QString::number(ASourceAttachmentID), key});
    return key;
}

// The queues are not emptied here, so a second call would load and copy everything again. Files go
// before clones, so a clone whose source row was queued here for a file finds that row's data
// already saved.
void TToBeInsertedAttachments::Execute()
{
    for (const TQueued& queued : FToBeInsertedAttachments) {
        TDomainObjectPtr<TAttachment> attachment = TAttachment::Create(queued.Key, false);
        try {
            attachment->LoadFromFile(queued.Source);
        } catch (const Exception& e) {
            throw EAttachmentError(
                TXoRSStore::Sole()->FormatText(QStringLiteral("AttachFileReadErrorFmt"), {queued.Source, e.Message()}));
        }
        // Outside the try, so a failed save keeps its own exception and is not reported as a file
        // that could not be read.
        attachment->Save();
    }
    for (const TQueued& queued : FToBeClonedAttachments) {
        TDomainObjectPtr<TAttachment> source = TAttachment::Create(queued.Source.toInt(), false);
        TDomainObjectPtr<TAttachment> attachment = TAttachment::Create(queued.Key, false);
        // A source row that is gone has no data to copy.
        if (!source->IsNew()) {
            attachment->Assign(source.get());
            attachment->Save();
        }
    }
}
