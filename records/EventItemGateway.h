#pragma once

// The queries of changed occurrences (T_EventItem) on the open data file.
// Rows are not per user: the table itself is read.

#include "XoDataGateway.h"

class TEventItemGateway : public TXoDataGateway {
public:
    // The row of the event's occurrence scheduled at that moment, to the
    // millisecond; no row when there is none.
    static IDataSetSourcePtr Find(int32_t AEventID, TDateTime AScheduledTime, TqvDataSetType ADataSetType);
    // Every changed occurrence of the event.
    static IDataSetSourcePtr FindByEventID(int32_t AEventID, TqvDataSetType ADataSetType);
    // The key of the occurrence's row; NullID when there is none.
    static int32_t GetEventItemID(int32_t AEventID, TDateTime AScheduledTime);

private:
    static QString TableName();
};
