#include "XoOtherUserDeletedRecordMgr.h"

#include "XoDBFileBase.h"
#include "qvOtherUserDeletedRecordMgr.h"

namespace {

// The open file's connection when it is shared on a server, else nullptr.
TqvConnectionBase* NetworkConn()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!dbFile || !dbFile->NetworkMode())
        return nullptr;
    return dbFile->Conn();
}

QString DeletedFlagFieldName(bool ACheckDeletedFlag)
{
    return ACheckDeletedFlag ? QStringLiteral("C_DeletedFlag") : QString();
}

} // namespace

bool TXoOtherUserDeletedRecordMgr::RecordHasDeletedByOtherUser(TDomainObject* ADomainObject, bool ACheckDeletedFlag)
{
    return RecordHasDeletedByOtherUser(ADomainObject->DomainClassType(), ADomainObject->Key(), ACheckDeletedFlag);
}

bool TXoOtherUserDeletedRecordMgr::RecordHasDeletedByOtherUser(TDomainClass ADomainClass, int32_t ARecordID,
                                                               bool ACheckDeletedFlag)
{
    TqvConnectionBase* conn = NetworkConn();
    if (!conn)
        return false;
    return TOtherUserDeletedRecordMgr::RecordHasDeletedByOtherUser(conn, ADomainClass->GetTableName(), ARecordID,
                                                                   ADomainClass->GetKeyFieldName(),
                                                                   DeletedFlagFieldName(ACheckDeletedFlag));
}

TIntegerDynArray TXoOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(TDomainClass ADomainClass,
                                                                              const TIntegerDynArray& ARecordIDs,
                                                                              bool ACheckDeletedFlag)
{
    TqvConnectionBase* conn = NetworkConn();
    if (!conn)
        return {};
    return TOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(conn, ADomainClass->GetTableName(), ARecordIDs,
                                                                      ADomainClass->GetKeyFieldName(),
                                                                      DeletedFlagFieldName(ACheckDeletedFlag));
}

void TXoOtherUserDeletedRecordMgr::CheckIfRecordDeletedByOtherUser(TDomainClass ADomainClass, int32_t ARecordID,
                                                                   bool ACheckDeletedFlag, bool AAbort)
{
    if (!RecordHasDeletedByOtherUser(ADomainClass, ARecordID, ACheckDeletedFlag))
        return;
    TOtherUserDeletedRecordMgr::ShowInfoOfRecordHasDeletedByOtherUser();
    if (AAbort)
        throw EAbort(QStringLiteral("Operation aborted"));
}

void TXoOtherUserDeletedRecordMgr::CheckIfRecordsDeletedByOtherUser(TDomainClass ADomainClass,
                                                                    const TIntegerDynArray& ARecordIDs,
                                                                    bool ACheckDeletedFlag, bool AAbort)
{
    if (GetDeletedByOtherUserRecordIDs(ADomainClass, ARecordIDs, ACheckDeletedFlag).isEmpty())
        return;
    TOtherUserDeletedRecordMgr::ShowInfoOfSomeRecordsHasDeletedByOtherUser();
    if (AAbort)
        throw EAbort(QStringLiteral("Operation aborted"));
}

void TXoOtherUserDeletedRecordMgr::CheckIfRecordsDeletedByOtherUser(TDomainClass ADomainClass,
                                                                    std::initializer_list<int32_t> ARecordIDs,
                                                                    bool ACheckDeletedFlag, bool AAbort)
{
    CheckIfRecordsDeletedByOtherUser(ADomainClass, TIntegerDynArray(ARecordIDs), ACheckDeletedFlag, AAbort);
}
