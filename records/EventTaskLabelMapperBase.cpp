#include "EventTaskLabelMapperBase.h"

#include "EventTaskLabelGatewayBase.h"
#include "Format.h"
#include "ScopeGuards.h"
#include "XoDataGateway.h"
#include "qvConnection.h"
#include "qvMultiLang.h"

#include <algorithm>
#include <mutex>

namespace {

// Held while labels change order and while a new label's row is picked.
std::mutex& LabelLock()
{
    static std::mutex lock;
    return lock;
}

TDomainObjectPtr<TEventTaskLabelBase> CreateLabel(TEventTaskLabelBaseClass ALabelClass, int32_t AKey)
{
    TDomainObjectPtr<> object = ALabelClass->DomainClass()->Create(AKey, false);
    return TDomainObjectPtr<TEventTaskLabelBase>(static_cast<TEventTaskLabelBase*>(object.release()));
}

// The lowest removed row that this call could claim; NullID when every removed
// row is gone or claimed by another user first.
int32_t ClaimRemovedLabel(TqvConnectionBase& AConn, const QString& ATableName)
{
    IDataSetSourcePtr removed = TEventTaskLabelGatewayBase::FindAllDeleted(ATableName, TqvDataSetType::dstReader,
                                                                           QStringLiteral("*"), QStringLiteral("C_ID"));
    for (removed->First(); !removed->Eof(); removed->Next()) {
        const int32_t key = removed->FieldByName(QStringLiteral("C_ID")).AsInteger();
        const int64_t claimed = AConn.ExecuteNonQueryInTrans(
            Format(QStringLiteral("UPDATE %s SET C_DeletedFlag = %s WHERE C_ID = %d AND C_DeletedFlag = %s"),
                   ATableName, AConn.BoolToSQL(false), key, AConn.BoolToSQL(true)));
        if (claimed > 0)
            return key;
    }
    return NullID;
}

} // namespace

void TEventTaskLabelMapperBase::ExchangeOrder(TEventTaskLabelBaseClass ALabelClass, int32_t AID1, int32_t AID2)
{
    std::lock_guard<std::mutex> guard(LabelLock());
    TqvTransactionScope trans(*TXoDataGateway::GetConn());
    TDomainObjectPtr<TEventTaskLabelBase> label1 = CreateLabel(ALabelClass, AID1);
    TDomainObjectPtr<TEventTaskLabelBase> label2 = CreateLabel(ALabelClass, AID2);
    if (label1->IsNew() || label2->IsNew())
        throw EInvalidOperation(Format(QStringLiteral("The label %d or %d does not exist"), AID1, AID2));
    const int32_t order1 = label1->Order();
    label1->SetOrder(label2->Order());
    label2->SetOrder(order1);
    label1->Save();
    label2->Save();
    trans.Commit();
}

int32_t TEventTaskLabelMapperBase::GetNewLabelID(TEventTaskLabelBaseClass ALabelClass)
{
    std::lock_guard<std::mutex> guard(LabelLock());
    TqvConnectionBase& conn = *TXoDataGateway::GetConn();
    const QString table = ALabelClass->GetTableName();
    const int32_t claimed = ClaimRemovedLabel(conn, table);
    // The claimed row goes back to the removed ones, so no half-made label
    // shows in the lists.
    const TUndoOnError givenBack(
        [&conn, &table, claimed] {
            if (claimed != NullID)
                conn.ExecuteNonQueryInTrans(Format(QStringLiteral("UPDATE %s SET C_DeletedFlag = %s WHERE C_ID = %d"),
                                                   table, conn.BoolToSQL(true), claimed));
        },
        "TEventTaskLabelMapperBase::GetNewLabelID");
    return SaveNewLabel(ALabelClass, conn, claimed);
}

int32_t TEventTaskLabelMapperBase::SaveNewLabel(TEventTaskLabelBaseClass ALabelClass, TqvConnectionBase& AConn,
                                                int32_t AClaimedID)
{
    TqvConnectionBase& conn = AConn;
    const int32_t claimed = AClaimedID;
    const QString table = ALabelClass->GetTableName();
    TqvTransactionScope trans(conn);
    TDomainObjectPtr<TEventTaskLabelBase> label = CreateLabel(ALabelClass, claimed);
    if (claimed == NullID || label->IsNew()) {
        // The label tables have no key generator: the new row goes after the
        // highest key, and sorts last.
        IDataSetSourcePtr highest = conn.ExecuteQuery(
            Format(QStringLiteral("SELECT MAX(C_ID) AS C_MaxID, MAX(C_Order) AS C_MaxOrder FROM %s"), table),
            TqvDataSetType::dstReader);
        highest->First();
        const int32_t key = highest->FieldByName(QStringLiteral("C_MaxID")).AsInteger() + 1;
        const int32_t order = highest->FieldByName(QStringLiteral("C_MaxOrder")).AsInteger() + 1;
        label->SetPreGeneratedKey(key);
        label->SetOrder(std::max(key, order));
    } else {
        IDataSetSourcePtr last =
            conn.ExecuteQuery(Format(QStringLiteral("SELECT C_ID, C_Order FROM %s ORDER BY C_Order DESC"), table),
                              TqvDataSetType::dstReader);
        last->First();
        const int32_t lastID = last->FieldByName(QStringLiteral("C_ID")).AsInteger();
        if (lastID != claimed) {
            TDomainObjectPtr<TEventTaskLabelBase> other = CreateLabel(ALabelClass, lastID);
            const int32_t highestOrder = other->Order();
            other->SetOrder(label->Order());
            other->Save();
            label->SetOrder(highestOrder);
        }
    }
    label->SetDeletedFlag(false);
    label->SetLabelType(ALabelClass->GetUserDefinedLabelType());
    label->SetName(TqvRSStore::Sole()->NoName());
    label->SetColor(NoLabelColor);
    label->Save();
    trans.Commit();
    return label->Key();
}
