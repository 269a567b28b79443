#pragma once

// The date queries of the diary pages, over the per-user diary view; entries
// in the recycle bin are left out.

#include "Diary.h"
#include "InfoObjectGateway.h"

class TDiaryGateway : public TInfoObjectGateway {
public:
    // The entries of the day (the time of ADate is ignored), all columns.
    static IDataSetSourcePtr FindByDate(TDateTime ADate, TqvDataSetType ADataSetType);
    // Their keys, in the order the database gives them.
    static TIntegerDynArray GetDiaryIDsOfDate(TDateTime ADate);
    // The months that have entries, ascending by year and then month.
    static TYearMonthPairDynArray GetDiaryYearMonthList();
};
