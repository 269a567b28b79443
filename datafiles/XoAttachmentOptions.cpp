/*
 * Answers the attachment lists by passing each question on. The folder, the cloud flag and the
 * stored content come from the open data file; the copy rules and the view style come from the
 * general part of the file options. Register has to run before the lists can reach these answers,
 * and it hands over a function rather than an object, so the singleton is first asked for when a
 * list calls.
 */
#include "XoAttachmentOptions.h"

#include "FileOptions.h"
#include "XoDBFileBase.h"
#include "qvCompressedField.h"
#include "qvDataGatewayBase.h"

namespace {

TSoleHolder<TXoAttachmentOptions>& Holder()
{
    static TSoleHolder<TXoAttachmentOptions> holder;
    return holder;
}

TGeneralFileOptions* UserOptions()
{
    return TFileOptions::Sole()->GeneralFileOptionsObj();
}

} // namespace

TXoAttachmentOptions* TXoAttachmentOptions::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

void TXoAttachmentOptions::Register()
{
    SetAttachmentOptionsProvider([]() -> IqvAttachmentOptions* { return TXoAttachmentOptions::Sole(); });
}

void TXoAttachmentOptions::GetAttachFilePath(QString& APath)
{
    // Sole(false) keeps a mere question from making a data-file object.
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    APath = dbFile ? dbFile->AttachFilePath() : QString();
}

bool TXoAttachmentOptions::GetAutoCopyAttachFiles()
{
    return UserOptions()->AutoCopyAttachFiles();
}

bool TXoAttachmentOptions::GetAutoCopyAttachFilesBaseOnSize()
{
    return UserOptions()->AutoCopyAttachFilesBaseOnSize();
}

int32_t TXoAttachmentOptions::GetNotAutoCopyAttachFileWhenGreaterThanMB()
{
    return UserOptions()->NotAutoCopyAttachFileWhenGreaterThanMB();
}

TViewStyle TXoAttachmentOptions::GetAttachmentViewStyle()
{
    return UserOptions()->AttachmentViewStyle();
}

void TXoAttachmentOptions::SetAttachmentViewStyle(TViewStyle AValue)
{
    UserOptions()->SetAttachmentViewStyle(AValue);
}

bool TXoAttachmentOptions::GetCloudMode()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile && dbFile->CloudMode();
}

void TXoAttachmentOptions::SaveAttachmentToFile(int32_t AKey, const QString& AFile)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    // Conn() is asked only while the file is active: on a worker thread it would otherwise try to
    // open a connection of its own to a file that is not there.
    TqvConnectionBase* conn = dbFile && dbFile->Active() ? dbFile->Conn() : nullptr;
    if (!conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    // PartRowsRelation picks the table or its view, whichever the open file offers the current
    // user.
    IDataSetSourcePtr row = TDataGateway::Find(conn, TXoDBFileBase::PartRowsRelation(QStringLiteral("T_Attachment")),
                                               QStringLiteral("C_ID"), AKey, TqvDataSetType::dstReader,
                                               QStringLiteral("C_ID,C_Data,C_DataIsCompressed"));
    row->First();
    if (row->Eof())
        throw EqvDBException(QStringLiteral("The attachment %1 does not exist").arg(AKey));
    TCompressedField::SaveToFile(row->FieldByName(QStringLiteral("C_Data")), AFile);
}
