#pragma once

// The mappers of the label kinds, with the two label-list operations that must
// hold against other users of the same data file: swapping the order of two
// labels, and handing out the key of a new label, reusing removed rows first.
// One lock of the process serialises both.

#include "EventTaskLabelBase.h"
#include "XoDataMapper.h"

class TEventTaskLabelMapperBase : public TXoDataMapper {
    QV_DATA_MAPPER_CLASS(TEventTaskLabelMapperBase)
public:
    // Swaps the orders of two labels of the kind and saves both, in one
    // transaction; EInvalidOperation, changing nothing, when either is missing.
    static void ExchangeOrder(TEventTaskLabelBaseClass ALabelClass, int32_t AID1, int32_t AID2);
    // Makes a new user label ("Untitled", no colour of its own, last in the
    // list) and answers its key. The lowest removed row another user has not
    // claimed meanwhile is taken over; with none left a row is added after the
    // highest key.
    static int32_t GetNewLabelID(TEventTaskLabelBaseClass ALabelClass);

private:
    static int32_t SaveNewLabel(TEventTaskLabelBaseClass ALabelClass, TqvConnectionBase& AConn, int32_t AClaimedID);
};
