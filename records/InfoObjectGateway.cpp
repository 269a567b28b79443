/*
 * Builds the SQL that the record kinds share, runs it on the connection from GetConn and works out
 * the manual order from the rows it reads. The finders put a condition together, add the caller's
 * ordering text and pass it to FindByWhere. For a move, GetNewOrder reads positions through
 * RowsFrom and returns a plan, a midpoint or one or two swaps, which the caller has to carry out.
 * When a gap is too narrow it calls AdjustRecordOrders, which rewrites orders in a transaction of
 * its own, and then reads the positions again. Nothing is kept between calls, so a plan fits the
 * orders as they stood when it was computed.
 */
#include "InfoObjectGateway.h"

#include "DataSet.h"
#include "Format.h"
#include "qvDomainNotificationMgr.h"

#include <QSet>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The prefix ends in AND, so another condition must follow it directly; without the parent test it
// is empty and leaves the condition as it is.
QString ParentPrefix(bool AAppend)
{
    return AAppend ? QStringLiteral("C_ParentID IS NUll AND ") : QString();
}

QString JoinIDs(const TIntegerDynArray& AIDs)
{
    // An empty array gives an empty string, which is no valid IN list, so the caller has to handle
    // that case first.
    QStringList ids;
    for (int32_t id : AIDs)
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

bool SameValue(double A, double B)
{
    // The tolerance is a 1e-12 part of the smaller magnitude, but at least 1e-12, so values near
    // zero get one too. For 1000 and 1000.0000000005 it is 1e-9 while they differ by 5e-10, so
    // they count as the same. With a NaN the comparison below is false, so NaN has to be ruled out
    // beforehand.
    const double epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
    return std::fabs(A - B) <= epsilon;
}

QString RecordGoneText(int32_t AID)
{
    return Format(QStringLiteral("The record %d is no longer in the list"), AID);
}

} // namespace

void TRecordNewOrderInfo::Init()
{
    // A plain move with a NaN order is the starting point: until a real order is filled in,
    // NewOrder cannot be mistaken for a usable value such as 0.
    NeedsSetNewOrder = true;
    NewOrder = NaN;
    NeedsExchangeOrder = false;
    ReNeedsExchangeOrder = false;
    ExchangeOrderWithRecordID = NullID;
    ReExchangeOrderWithRecordID = NullID;
    OrderOfExchangeWithRecord = NaN;
    OrderOfReExchangeWithRecord = NaN;
}

// ---- Finders -------------------------------------------------------------------------------------------

IDataSetSourcePtr TInfoObjectGateway::FindAllExcludeDeleted(const QString& AInfoTableName, TqvDataSetType ADataSetType,
                                                            const QString& AOrderBy,
                                                            bool AAppendParentIDIsNullCondition)
{
    TqvConnectionBase* conn = GetConn();
    // The condition ends in a space so that AOrderBy can follow it directly. The same holds for
    // the other finders.
    return FindByWhere(AInfoTableName,
                       Format(QStringLiteral("%sC_DeletedFlag = %s "), ParentPrefix(AAppendParentIDIsNullCondition),
                              conn->BoolToSQL(false)) +
                           AOrderBy,
                       ADataSetType);
}

IDataSetSourcePtr TInfoObjectGateway::FindDeleted(const QString& AInfoTableName, TqvDataSetType ADataSetType,
                                                  const QString& AOrderBy, bool AAppendParentIDIsNullCondition)
{
    TqvConnectionBase* conn = GetConn();
    // Differs from FindAllExcludeDeleted in the flag value alone; a change to the shape of one
    // condition belongs in both.
    return FindByWhere(AInfoTableName,
                       Format(QStringLiteral("%sC_DeletedFlag = %s "), ParentPrefix(AAppendParentIDIsNullCondition),
                              conn->BoolToSQL(true)) +
                           AOrderBy,
                       ADataSetType);
}

IDataSetSourcePtr TInfoObjectGateway::FindByFolderID(const QString& AInfoTableName, int32_t AInfoTypeID,
                                                     int32_t AFolderID, TqvDataSetType ADataSetType,
                                                     const QString& AOrderBy, bool AAppendParentIDIsNullCondition)
{
    TqvConnectionBase* conn = GetConn();
    // EXISTS tests for a link instead of joining the link table, so a record comes back once
    // however many link rows match. The type ID is part of the test because the link table
    // identifies a record by type and ID together.
    return FindByWhere(AInfoTableName,
                       Format(QStringLiteral("%sC_DeletedFlag = %s AND EXISTS (SELECT C_InfoID FROM %s L WHERE "
                                             "L.C_InfoTypeID = %d AND L.C_InfoID = C_ID AND L.C_FolderID = %d) "),
                              ParentPrefix(AAppendParentIDIsNullCondition), conn->BoolToSQL(false),
                              TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType::iaitFolder), AInfoTypeID,
                              AFolderID) +
                           AOrderBy,
                       ADataSetType);
}

IDataSetSourcePtr TInfoObjectGateway::FindByFolderIDs(const QString& AInfoTableName, int32_t AInfoTypeID,
                                                      const TIntegerDynArray& AFolderIDs, TqvDataSetType ADataSetType,
                                                      const QString& AOrderBy, bool AAppendParentIDIsNullCondition)
{
    // An empty list becomes IN (NULL): in SQL a comparison with NULL is not true, so no row passes
    // and the statement stays valid. A record that lies in several of the folders is still
    // returned once, because EXISTS does not multiply rows.
    TqvConnectionBase* conn = GetConn();
    // No folders match no record.
    const QString ids = AFolderIDs.isEmpty() ? QStringLiteral("NULL") : JoinIDs(AFolderIDs);
    return FindByWhere(AInfoTableName,
                       Format(QStringLiteral("%sC_DeletedFlag = %s AND EXISTS (SELECT C_InfoID FROM %s L WHERE "
                                             "L.C_InfoTypeID = %d AND L.C_InfoID = C_ID AND L.C_FolderID IN (%s)) "),
                              ParentPrefix(AAppendParentIDIsNullCondition), conn->BoolToSQL(false),
                              TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType::iaitFolder), AInfoTypeID, ids) +
                           AOrderBy,
                       ADataSetType);
}

IDataSetSourcePtr TInfoObjectGateway::FindByContactID(const QString& AInfoTableName, int32_t AInfoTypeID,
                                                      int32_t AContactID, TqvDataSetType ADataSetType,
                                                      const QString& AOrderBy)
{
    TqvConnectionBase* conn = GetConn();
    // Same pattern as the folder search, against the contact link table. There is no parent
    // condition here, so child records linked to the contact are found as well.
    return FindByWhere(AInfoTableName,
                       Format(QStringLiteral("C_DeletedFlag = %s AND EXISTS (SELECT C_InfoID FROM %s L WHERE "
                                             "L.C_InfoTypeID = %d AND L.C_InfoID = C_ID AND L.C_ContactID = %d) "),
                              conn->BoolToSQL(false),
                              TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType::iaitContact), AInfoTypeID,
                              AContactID) +
                           AOrderBy,
                       ADataSetType);
}

void TInfoObjectGateway::ClearDeletedInfos(TInfoClass AInfoClass)
{
    TqvConnectionBase* conn = GetConn();
    // The delete counts once Commit is reached; an exception from the statement leaves the method
    // before that.
    TqvTransactionScope trans(*conn);
    conn->ExecuteNonQuery(Format(QStringLiteral("DELETE FROM %s WHERE C_DeletedFlag = %s"),
                                 AInfoClass->GetActualTableName(), conn->BoolToSQL(true)));
    trans.Commit();
}

// ---- Tree walks -----------------------------------------------------------------------------------------

TIntegerDynArray TInfoObjectGateway::GetChildRecordIDs(const QString& ATableName, const QString& AKeyFieldName,
                                                       const QString& AParentIDFieldName, int32_t AKey, bool ARecurse)
{
    TqvConnectionBase* conn = GetConn();
    TIntegerDynArray result;
    // The starting key counts as passed from the outset, so a record that is its own parent, or a
    // loop leading back to the start, does not put AKey into the result.
    QSet<int32_t> passed{AKey};
    // The lambda is held in a std::function so that it can call itself by name. One query runs per
    // visited record, and the call depth follows the depth of the tree.
    std::function<void(int32_t)> collect = [&](int32_t AParent) {
        IDataSetSourcePtr rows =
            conn->ExecuteQuery(Format(QStringLiteral("SELECT %0:s, %1:s FROM %2:s WHERE %1:s=%3:d"), AKeyFieldName,
                                      AParentIDFieldName, ATableName, AParent),
                               TqvDataSetType::dstReader);
        // The children of one parent are gathered completely before going deeper, so the nested
        // queries start after the loop over this reader has ended.
        TIntegerDynArray found;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const int32_t key = rows->FieldByName(AKeyFieldName).AsInteger();
            if (passed.contains(key))
                continue;
            passed.insert(key);
            found << key;
        }
        // Adding the children before visiting them puts a parent ahead of its own descendants,
        // which the reversal at the end relies on.
        result << found;
        if (ARecurse)
            for (int32_t key : found)
                collect(key);
    };
    collect(AKey);
    // Reversing puts descendants before their ancestors, so a caller can work through the list
    // from the leaves up. If 1 has the children 2 and 3, and 2 has the child 4, the list 2, 3, 4
    // becomes 4, 3, 2. Without recursion the rows stay in the order the query gave them.
    if (ARecurse)
        std::reverse(result.begin(), result.end());
    return result;
}

TIntegerDynArray TInfoObjectGateway::GetParentRecordIDs(const QString& ATableName, const QString& AKeyFieldName,
                                                        const QString& AParentIDFieldName, int32_t AKey, bool ARecurse)
{
    TqvConnectionBase* conn = GetConn();
    TIntegerDynArray result;
    QSet<int32_t> passed{AKey};
    int32_t current = AKey;
    for (;;) {
        // T2 is the current record and T1 the row whose key equals T2's parent field. A NULL
        // parent, or one whose row does not exist, joins to nothing, so both end the walk in the
        // same way.
        IDataSetSourcePtr rows = conn->ExecuteQuery(
            Format(QStringLiteral(
                       "SELECT T1.%0:s FROM %2:s_All T1, %2:s_All T2 WHERE T1.%0:s = T2.%1:s AND T2.%0:s = %3:d"),
                   AKeyFieldName, AParentIDFieldName, ATableName, current),
            TqvDataSetType::dstReader);
        rows->First();
        if (rows->Eof())
            break;
        const int32_t parent = rows->Fields()[0]->AsInteger();
        // Without this test a loop among the parents would keep the walk going forever. The
        // repeated key is not added a second time.
        if (passed.contains(parent))
            break;
        passed.insert(parent);
        result << parent;
        if (!ARecurse)
            break;
        // Moving up one level per round lists the nearest parent first: if 7 lies under 3 and 3
        // under 1, the result for 7 is 3, 1.
        current = parent;
    }
    return result;
}

// ---- Manual order ------------------------------------------------------------------------------------------

double TInfoObjectGateway::GetRecordOrder(TInfoClass AInfoClass, int32_t ARecordID)
{
    const QString key = AInfoClass->GetKeyFieldName();
    const QString order = AInfoClass->GetOrderFieldName();
    IDataSetSourcePtr rows =
        GetConn()->ExecuteQuery(Format(QStringLiteral("SELECT %0:s, %1:s FROM %2:s WHERE %0:s = %3:d"), key, order,
                                       AInfoClass->GetTableName(), ARecordID),
                                TqvDataSetType::dstReader);
    rows->First();
    // A missing record and a NULL order both give NaN, so callers test with std::isnan and cannot
    // tell the two apart.
    if (rows->Eof() || rows->FieldByName(order).IsNull())
        return NaN;
    return rows->FieldByName(order).AsFloat();
}

QList<TInfoObjectGateway::TOrderRow> TInfoObjectGateway::RowsFrom(TInfoClass AInfoClass, int32_t ARecordID, int ACount,
                                                                  bool AForward)
{
    TqvConnectionBase* conn = GetConn();
    const QString key = AInfoClass->GetKeyFieldName();
    const QString order = AInfoClass->GetOrderFieldName();
    // The key breaks ties between equal orders, and both directions must use it alike or next and
    // previous would disagree. With order 5 on keys 1, 2 and 3, going forwards from 2 gives 2, 3
    // and going backwards gives 2, 1. If the record is gone or has a NULL order, the subquery
    // yields NULL, no comparison holds and no row comes back.
    const QString table = AInfoClass->GetTableName();
    // The record and those after (before) it in the order of order and key, so
    // that records of equal order have fixed neighbours.
    const QString sql = Format(
        AForward ? QStringLiteral("SELECT %4:s %5:d %0:s, %1:s FROM %2:s_All WHERE (%1:s > (SELECT %1:s FROM "
                                  "%2:s_All WHERE %0:s = %3:d)) OR (%1:s = (SELECT %1:s FROM %2:s_All WHERE %0:s "
                                  "= %3:d) AND %0:s >= %3:d) ORDER BY %1:s, %0:s")
                 : QStringLiteral("SELECT %4:s %5:d %0:s, %1:s FROM %2:s_All WHERE (%1:s < (SELECT %1:s FROM "
                                  "%2:s_All WHERE %0:s = %3:d)) OR (%1:s = (SELECT %1:s FROM %2:s_All WHERE %0:s "
                                  "= %3:d) AND %0:s <= %3:d) ORDER BY %1:s DESC, %0:s DESC"),
        key, order, table, ARecordID, conn->GetTopClause(), ACount);
    IDataSetSourcePtr rows = conn->ExecuteQuery(sql, TqvDataSetType::dstReader);
    QList<TOrderRow> result;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const TField& orderField = rows->FieldByName(order);
        result.append({rows->FieldByName(key).AsInteger(), orderField.IsNull() ? NaN : orderField.AsFloat()});
    }
    // Callers take the first row to be the record itself and the second its neighbour, so a list
    // that starts with another record is dropped whole.
    if (result.isEmpty() || result.first().ID != ARecordID)
        return {};
    return result;
}

int32_t TInfoObjectGateway::GetNeighbourRecordID(TInfoClass AInfoClass, int32_t ARecordID, bool AForward)
{
    // Two rows are enough: the record itself and the one beside it. Fewer than two means that the
    // record is gone or stands at that end of the order.
    const QList<TOrderRow> rows = RowsFrom(AInfoClass, ARecordID, 2, AForward);
    return rows.size() < 2 ? NullID : rows.at(1).ID;
}

bool TInfoObjectGateway::IsNextRecord(TInfoClass AInfoClass, int32_t ARecordID, double& ANextRecordOrder,
                                      double& ARecordOrder, int32_t ANextRecordID)
{
    const QList<TOrderRow> rows = RowsFrom(AInfoClass, ARecordID, 2, true);
    // The record's own order is reported even when the answer is false, while the neighbour's
    // order is reset to NaN first, so no old value of the caller's variable survives.
    ARecordOrder = rows.isEmpty() ? NaN : rows.first().Order;
    ANextRecordOrder = NaN;
    if (rows.size() < 2 || rows.at(1).ID != ANextRecordID)
        return false;
    ANextRecordOrder = rows.at(1).Order;
    return true;
}

bool TInfoObjectGateway::IsPrevRecord(TInfoClass AInfoClass, int32_t ARecordID, double& APrevRecordOrder,
                                      double& ARecordOrder, int32_t APrevRecordID)
{
    // Reading backwards puts the preceding record at index 1, so the test mirrors IsNextRecord.
    const QList<TOrderRow> rows = RowsFrom(AInfoClass, ARecordID, 2, false);
    ARecordOrder = rows.isEmpty() ? NaN : rows.first().Order;
    APrevRecordOrder = NaN;
    if (rows.size() < 2 || rows.at(1).ID != APrevRecordID)
        return false;
    APrevRecordOrder = rows.at(1).Order;
    return true;
}

bool TInfoObjectGateway::TryGetMidOrder(double& AMid, double AOrder1, double AOrder2)
{
    // Halving before adding keeps the sum in range even when an order is close to DBL_MAX. AMid is
    // written in the false case too, so use it after a true result.
    AMid = AOrder1 / 2 + AOrder2 / 2;
    if (std::isnan(AMid) || std::isinf(AMid))
        return false;
    // A midpoint within the tolerance of either end would not separate the records reliably.
    // Orders 1 and 3 give 2; orders 1 and 1 give 1 and are refused.
    return !SameValue(AMid, AOrder1) && !SameValue(AMid, AOrder2);
}

TRecordNewOrderInfo TInfoObjectGateway::GetNewOrderAfterARecord(TInfoClass AInfoClass, int32_t AToBeMovedRecordID,
                                                                int32_t AMoveToAfterRecordID)
{
    // Depth 0 allows GetNewOrder one change of side if the target is the last record.
    return GetNewOrder(AInfoClass, AToBeMovedRecordID, AMoveToAfterRecordID, true, 0);
}

TRecordNewOrderInfo TInfoObjectGateway::GetNewOrderBeforeARecord(TInfoClass AInfoClass, int32_t AToBeMovedRecordID,
                                                                 int32_t AMoveToBeforeRecordID)
{
    return GetNewOrder(AInfoClass, AToBeMovedRecordID, AMoveToBeforeRecordID, false, 0);
}

TRecordNewOrderInfo TInfoObjectGateway::GetNewOrder(TInfoClass AInfoClass, int32_t AMoved, int32_t ATarget, bool AAfter,
                                                    int ADepth)
{
    // The cases run from cheapest to most involved: same record, direct neighbours, target at the
    // end of the order, already in place, and last a midpoint or a swap with the neighbour. In the
    // swap cases NewOrder holds the moved record's present order and the order it is to receive is
    // in OrderOfExchangeWithRecord.
    TRecordNewOrderInfo answer;
    answer.Init();
    // Both records must be there with an order; nothing is written before.
    for (int32_t id : {AMoved, ATarget})
        if (std::isnan(GetRecordOrder(AInfoClass, id)))
            throw ERecordOrderError(RecordGoneText(id));
    // Moving a record next to itself changes nothing, so its present order is returned without a
    // set or a swap.
    if (AMoved == ATarget) {
        answer.NeedsSetNewOrder = false;
        answer.NewOrder = GetRecordOrder(AInfoClass, AMoved);
        return answer;
    }
    // Each adjustment makes room; a few attempts are plenty.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // An adjustment in the previous round may have changed any of these orders, so the plan is
        // rebuilt and everything is read again.
        answer.Init();
        double movedOrder = NaN;
        double targetOrder = NaN;
        const bool adjacent = AAfter ? IsNextRecord(AInfoClass, AMoved, targetOrder, movedOrder, ATarget)
                                     : IsPrevRecord(AInfoClass, AMoved, targetOrder, movedOrder, ATarget);
        if (adjacent) {
            // The target directly follows (precedes) the moved record: they swap.
            answer.NeedsSetNewOrder = false;
            answer.NewOrder = movedOrder;
            answer.NeedsExchangeOrder = true;
            answer.ExchangeOrderWithRecordID = ATarget;
            answer.OrderOfExchangeWithRecord = targetOrder;
            return answer;
        }
        // Three rows, the target, its neighbour and the one beyond, also show whether the moved
        // record is already in place or one step further away.
        const QList<TOrderRow> rows = RowsFrom(AInfoClass, ATarget, 3, AAfter);
        if (rows.isEmpty() || std::isnan(rows.first().Order))
            throw ERecordOrderError(RecordGoneText(ATarget));
        const double targetOrderNow = rows.first().Order;
        answer.MoveToBeforeOrAfterRecordOrder = targetOrderNow;
        // For orders A 1, B 2, C 3, D 4, moving A after D first plans A before D at 3.5. The
        // second swap then gives A 4 and D 3.5, so A ends up last without an order beyond the
        // largest one.
        if (rows.size() < 2) {
            // The target is the last (first): place the record on its other
            // side, then swap the two.
            if (ADepth > 0)
                throw ERecordOrderError(QStringLiteral("Adjust order error!"));
            // The depth allows this change of side once; a target with no neighbour on the other
            // side either ends in an exception instead of endless recursion.
            TRecordNewOrderInfo other = GetNewOrder(AInfoClass, AMoved, ATarget, !AAfter, ADepth + 1);
            other.ReNeedsExchangeOrder = true;
            other.ReExchangeOrderWithRecordID = ATarget;
            // The target's order comes from the inner call, because an adjustment made there may
            // have changed it.
            other.OrderOfReExchangeWithRecord = other.MoveToBeforeOrAfterRecordOrder;
            return other;
        }
        const TOrderRow neighbour = rows.at(1);
        // The record already stands on the wanted side of the target, so there is nothing to
        // write.
        if (neighbour.ID == AMoved) {
            answer.NeedsSetNewOrder = false;
            answer.NewOrder = neighbour.Order;
            return answer;
        }
        double mid = NaN;
        if (!TryGetMidOrder(mid, targetOrderNow, neighbour.Order)) {
            if (std::isnan(neighbour.Order))
                throw ERecordOrderError(RecordGoneText(neighbour.ID));
            // AdjustRecordOrders expects the lower record first. Going forwards that is the
            // target, going backwards the neighbour.
            if (AAfter)
                AdjustRecordOrders(AInfoClass, ATarget, neighbour.ID);
            else
                AdjustRecordOrders(AInfoClass, neighbour.ID, ATarget);
            continue;
        }
        answer.NewOrder = mid;
        if (rows.size() > 2 && rows.at(2).ID == AMoved) {
            // Target, neighbour, moved: the moved record and the neighbour swap.
            answer.NeedsSetNewOrder = false;
            // With target 10, neighbour 20 and moved 30, the moved record takes 20 and the
            // neighbour 30. This reuses existing orders instead of halving the gap to 15.
            answer.NewOrder = rows.at(2).Order;
            answer.NeedsExchangeOrder = true;
            answer.ExchangeOrderWithRecordID = neighbour.ID;
            answer.OrderOfExchangeWithRecord = neighbour.Order;
        }
        return answer;
    }
    throw ERecordOrderError(QStringLiteral("Adjust order error!"));
}

void TInfoObjectGateway::AdjustRecordOrders(TInfoClass AInfoClass, int32_t ARecordIDA, int32_t ARecordIDB)
{
    TqvConnectionBase* conn = GetConn();
    const QString key = AInfoClass->GetKeyFieldName();
    const QString orderField = AInfoClass->GetOrderFieldName();
    const QString allTable = AInfoClass->GetTableName() + QStringLiteral("_All");
    const QString adjustError = QStringLiteral("Adjust order error!");

    // Declared outside the transaction block because the notifications after the commit need it.
    TIntegerDynArray changed;
    {
        TqvTransactionScope trans(*conn);
        IDataSetSourcePtr rows = conn->ExecuteQuery(
            Format(QStringLiteral("SELECT %0:s, %1:s FROM %2:s ORDER BY %1:s, %0:s"), key, orderField, allTable),
            TqvDataSetType::dstReader);
        // Both lists run in parallel, index for index, in the same order and key sequence as
        // RowsFrom, so being neighbours means the same in both.
        QList<int32_t> ids;
        QList<double> orders;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const TField& order = rows->FieldByName(orderField);
            if (order.IsNull())
                throw ERecordOrderError(adjustError);
            ids << rows->FieldByName(key).AsInteger();
            orders << order.AsFloat();
        }
        const int a = static_cast<int>(ids.indexOf(ARecordIDA));
        const int n = static_cast<int>(ids.size());
        // The pair must still be direct neighbours when the rows are read inside the transaction;
        // if the order has changed since the caller looked, nothing is written.
        if (a < 0 || a + 1 >= n || ids.at(a + 1) != ARecordIDB)
            throw ERecordOrderError(adjustError);

        // Whether the orders lo..hi ascend with room between every pair.
        auto roomy = [](const QList<double>& AOrders, int ALo, int AHi) {
            // The pairs include both borders, so the moved records also keep room towards the
            // fixed ones at ALo and AHi.
            for (int i = ALo; i < AHi; ++i) {
                double mid = 0;
                if (!TryGetMidOrder(mid, AOrders.at(i), AOrders.at(i + 1)))
                    return false;
            }
            return true;
        };
        QList<double> result;
        double mid = 0;
        double check = 0;
        // The common cases: B moves into the middle of its other gap, or A does.
        if (a + 2 < n && TryGetMidOrder(mid, orders.at(a + 1), orders.at(a + 2)) &&
            TryGetMidOrder(check, orders.at(a), mid)) {
            // One row changes. With A 1, B 1 and the next record 3, B moves to 2 and 1.5 becomes
            // free between the pair. The second midpoint test makes sure that this new gap can
            // really be used.
            result = orders;
            result[a + 1] = mid;
        } else if (a > 0 && TryGetMidOrder(mid, orders.at(a - 1), orders.at(a)) &&
                   TryGetMidOrder(check, mid, orders.at(a + 1))) {
            // The mirror case, tried when B has no usable gap above it. With 1, A 3 and B 3, A
            // moves to 2 and 2.5 becomes free.
            result = orders;
            result[a] = mid;
        } else {
            // Spread the records between the pair and the nearest room evenly
            // over the span, widening it a record at a time on either side.
            // Past the ends the room reaches to the largest order and to 0.
            QList<double> bounded = orders;
            // The two added entries act as fixed borders, so the spreading needs no special case
            // at the ends. The minimum with 0 keeps the list ascending when the first order is
            // negative. Indexes in bounded are one higher than in ids and orders.
            bounded.prepend(std::min(0.0, orders.first()));
            bounded.append(DBL_MAX);
            const int pa = a + 1; // A's place in bounded
            for (int r = 1; r <= n && result.isEmpty(); ++r)
                for (int side = 0; side < 2 && result.isEmpty(); ++side) {
                    // Side 0 keeps A and moves B and records after it; side 1 keeps B and moves A
                    // and records before it. Trying both at each r before widening keeps the
                    // number of changed rows small.
                    const int lo = side == 0 ? pa : std::max(0, pa - r);
                    const int hi = side == 0 ? std::min(n + 1, pa + 1 + r) : pa + 1;
                    if (lo >= hi - 1)
                        continue;
                    QList<double> trial = bounded;
                    const long double low = trial.at(lo);
                    // The records at lo and hi stay and those between get equal steps. For orders
                    // 0, 0, 0, 6 with the first two as the pair, r = 1 finds no room on either
                    // side. At r = 2 on side 0 the span runs from 0 to 6 in steps of 2 and the
                    // orders become 0, 2, 4, 6.
                    const long double step = (static_cast<long double>(trial.at(hi)) - low) / (hi - lo);
                    for (int i = lo + 1; i < hi; ++i)
                        trial[i] = static_cast<double>(low + step * (i - lo));
                    // Taking n entries from index 1 cuts off the two borders, so the result lines
                    // up with ids again.
                    if (roomy(trial, lo, hi))
                        result = trial.mid(1, n);
                }
        }
        if (result.isEmpty())
            throw ERecordOrderError(adjustError);
        for (int i = 0; i < n; ++i)
            if (result.at(i) != orders.at(i)) {
                // Rows whose order is unchanged are not written and are not announced later, so
                // the lists of updates and of notifications match.
                conn->ExecuteNonQuery(Format(QStringLiteral("UPDATE %s SET %s = %s WHERE %s = %d"), allTable,
                                             orderField, conn->FloatToSQL(result.at(i)), key, ids.at(i)));
                changed << ids.at(i);
            }
        // Success without a change would send GetNewOrder round its loop to find the same narrow
        // gap again.
        if (changed.isEmpty())
            throw ERecordOrderError(adjustError);
        trans.Commit();
    }
    TDomainClass domainClass = AInfoClass->DomainClass();
    // If the kind's domain class cannot be created there is no object to announce; the new orders
    // are already committed by then.
    if (!domainClass->CanCreate())
        return;
    // The objects are created after the commit, so those who are notified deal with orders that
    // are already final.
    for (int32_t id : changed) {
        TDomainObjectPtr<> record = domainClass->Create(id, false);
        TDomainNotificationMgr::Sole()->DomainUpdated(record.get(), conn);
    }
}
