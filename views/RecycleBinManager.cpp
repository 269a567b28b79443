/*
 * Removes the records in the recycle bin for good, for one kind or for all together. Both entry
 * points check the user's right, turn kind ids into record classes and open the transaction last,
 * so a missing right or an unknown kind is reported before any change.
 */
#include "RecycleBinManager.h"

#include "Format.h"
#include "InfoObjectGateway.h"
#include "InfoTypes.h"
#include "UserRights.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "qvConnection.h"

namespace {

constexpr int32_t FirstInfoTypeID = 1;
constexpr int32_t LastInfoTypeID = 11;

void CheckRight()
{
    if (!TUserRights::CanDeleteRecycleBinData())
        throw ERecycleBinRightsError(Format(TXoRSStore::Sole()->DeleteDenyMsgFmt(), TXoRSStore::Sole()->RecycleBin()));
}

TInfoClass InfoClassOf(int32_t AInfoTypeID)
{
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    if (!infoClass)
        throw EArgumentException(Format(QStringLiteral("There is no record kind %d."), AInfoTypeID));
    return infoClass;
}

} // namespace

QList<int32_t> TRecycleBinManager::InfoTypeIDs()
{
    QList<int32_t> ids;
    for (int32_t id = FirstInfoTypeID; id <= LastInfoTypeID; ++id)
        ids << id;
    return ids;
}

void TRecycleBinManager::EmptyDeletedInfos(int32_t AInfoTypeID)
{
    CheckRight();
    TInfoClass infoClass = InfoClassOf(AInfoTypeID);
    TqvTransactionScope trans(*TXoDataGateway::GetConn());
    TInfoObjectGateway::ClearDeletedInfos(infoClass);
    trans.Commit();
}

void TRecycleBinManager::EmptyAllDeletedInfos()
{
    CheckRight();
    // All classes are looked up before the transaction opens, so an unknown id stops the run
    // before the first kind is cleared.
    QList<TInfoClass> classes;
    for (int32_t id : InfoTypeIDs())
        classes << InfoClassOf(id);
    TqvTransactionScope trans(*TXoDataGateway::GetConn());
    for (TInfoClass infoClass : classes)
        TInfoObjectGateway::ClearDeletedInfos(infoClass);
    trans.Commit();
}
