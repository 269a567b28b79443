#pragma once

// The queries every record kind shares: the records in and out of the recycle
// bin, those in a folder, in several folders or linked to a contact, emptying
// a kind's recycle bin, walking a record's parents and children, and the
// manual order of kinds whose records the user arranges by hand.

#include "InfoObject.h"
#include "XoDataGateway.h"

// The manual order has no room left, or a record it needs is gone.
class ERecordOrderError : public Exception {
public:
    using Exception::Exception;
};

// What a move in the manual order changes.
struct TRecordNewOrderInfo {
    // The order of the record the move is relative to.
    double MoveToBeforeOrAfterRecordOrder = 0;
    // The moved record takes NewOrder.
    bool NeedsSetNewOrder = true;
    double NewOrder = 0;
    // The moved record swaps orders with ExchangeOrderWithRecordID.
    bool NeedsExchangeOrder = false;
    int32_t ExchangeOrderWithRecordID = NullID;
    double OrderOfExchangeWithRecord = 0;
    // Afterwards a second swap, with ReExchangeOrderWithRecordID.
    bool ReNeedsExchangeOrder = false;
    int32_t ReExchangeOrderWithRecordID = NullID;
    double OrderOfReExchangeWithRecord = 0;

    // The state before a computation (NaN orders, no swaps);
    // MoveToBeforeOrAfterRecordOrder stays.
    void Init();
};

class TInfoObjectGateway : public TXoDataGateway {
public:
    // AOrderBy is appended to the condition unchanged (an ORDER BY clause or
    // empty); AAppendParentIDIsNullCondition keeps to top-level records.
    static IDataSetSourcePtr FindAllExcludeDeleted(const QString& AInfoTableName, TqvDataSetType ADataSetType,
                                                   const QString& AOrderBy = QString(),
                                                   bool AAppendParentIDIsNullCondition = false);
    static IDataSetSourcePtr FindDeleted(const QString& AInfoTableName, TqvDataSetType ADataSetType,
                                         const QString& AOrderBy = QString(),
                                         bool AAppendParentIDIsNullCondition = false);
    static IDataSetSourcePtr FindByFolderID(const QString& AInfoTableName, int32_t AInfoTypeID, int32_t AFolderID,
                                            TqvDataSetType ADataSetType, const QString& AOrderBy = QString(),
                                            bool AAppendParentIDIsNullCondition = false);
    static IDataSetSourcePtr FindByFolderIDs(const QString& AInfoTableName, int32_t AInfoTypeID,
                                             const TIntegerDynArray& AFolderIDs, TqvDataSetType ADataSetType,
                                             const QString& AOrderBy = QString(),
                                             bool AAppendParentIDIsNullCondition = false);
    static IDataSetSourcePtr FindByContactID(const QString& AInfoTableName, int32_t AInfoTypeID, int32_t AContactID,
                                             TqvDataSetType ADataSetType, const QString& AOrderBy = QString());
    // Empties the kind's recycle bin (the delete triggers log each row and
    // remove its links and attachments).
    static void ClearDeletedInfos(TInfoClass AInfoClass);

    // The children of a record, with ARecurse all descendants, deepest tending
    // to come first. A key met twice (a damaged file) is not followed again.
    static TIntegerDynArray GetChildRecordIDs(const QString& ATableName, const QString& AKeyFieldName,
                                              const QString& AParentIDFieldName, int32_t AKey, bool ARecurse);
    // The parent, with ARecurse also the grandparent and so on up to the top;
    // empty for a top-level record. Stops at a key met twice.
    static TIntegerDynArray GetParentRecordIDs(const QString& ATableName, const QString& AKeyFieldName,
                                               const QString& AParentIDFieldName, int32_t AKey, bool ARecurse);

    // The order of a record; NaN when there is none.
    static double GetRecordOrder(TInfoClass AInfoClass, int32_t ARecordID);
    // How to move a record after (before) another in the kind's order, which
    // runs over every record of the kind sorted by order and key. Raises
    // ERecordOrderError when either record is gone, before anything is written.
    static TRecordNewOrderInfo GetNewOrderAfterARecord(TInfoClass AInfoClass, int32_t AToBeMovedRecordID,
                                                       int32_t AMoveToAfterRecordID);
    static TRecordNewOrderInfo GetNewOrderBeforeARecord(TInfoClass AInfoClass, int32_t AToBeMovedRecordID,
                                                        int32_t AMoveToBeforeRecordID);

    // Whether ANextRecordID directly follows (precedes) ARecordID; ARecordOrder
    // receives the record's order, ANextRecordOrder the other's when it does
    // (else NaN).
    static bool IsNextRecord(TInfoClass AInfoClass, int32_t ARecordID, double& ANextRecordOrder, double& ARecordOrder,
                             int32_t ANextRecordID);
    static bool IsPrevRecord(TInfoClass AInfoClass, int32_t ARecordID, double& APrevRecordOrder, double& ARecordOrder,
                             int32_t APrevRecordID);
    // The midpoint of two orders; false when it is not a value of its own (the
    // same as either by the relative tolerance 1e-12) or an order is NaN.
    static bool TryGetMidOrder(double& AMid, double AOrder1, double AOrder2);
    // Makes room between two neighbours A (lower) and B of the order, changing
    // the rows between the pair and the nearest room; the orders stay strictly
    // ascending. One transaction; the changed records are announced after it.
    // Raises ERecordOrderError ("Adjust order error!") when there is no room.
    static void AdjustRecordOrders(TInfoClass AInfoClass, int32_t ARecordIDA, int32_t ARecordIDB);
    // The record next to ARecordID in the manual order (AForward: the one
    // after it); NullID when there is none or the record is gone.
    static int32_t GetNeighbourRecordID(TInfoClass AInfoClass, int32_t ARecordID, bool AForward);

private:
    struct TOrderRow {
        int32_t ID;
        double Order;
    };
    // Up to ACount rows from the record on, forwards or backwards in the
    // order; empty when the record is gone.
    static QList<TOrderRow> RowsFrom(TInfoClass AInfoClass, int32_t ARecordID, int ACount, bool AForward);
    static TRecordNewOrderInfo GetNewOrder(TInfoClass AInfoClass, int32_t AMoved, int32_t ATarget, bool AAfter,
                                           int ADepth);
};
