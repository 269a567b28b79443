/*
 * Brings a level's field and direction into line after either one is chosen, and finds levels that
 * name the same column.
 */
#include "SortLevelRules.h"

TSortLevel TSortLevelRules::FieldChosen(TSortLevel ALevel)
{
    if (ALevel.Field > 0 && ALevel.Direction <= NoDirection)
        ALevel.Direction = Ascending;
    else if (ALevel.Field <= 0 && ALevel.Direction > NoDirection)
        ALevel.Direction = NoDirection;
    return ALevel;
}

TSortLevel TSortLevelRules::DirectionChosen(TSortLevel ALevel)
{
    if (ALevel.Direction <= NoDirection && ALevel.Field > 0)
        ALevel.Field = 0;
    return ALevel;
}

int TSortLevelRules::FirstDuplicateLevel(const QStringList& AColumnNames)
{
    for (int i = 0; i < AColumnNames.size(); ++i) {
        if (AColumnNames.at(i).isEmpty())
            continue;
        // Comparing only with later names yields the earlier level of the pair: "", "Date",
        // "Name", "date" gives 1.
        for (int j = i + 1; j < AColumnNames.size(); ++j)
            if (AColumnNames.at(i).compare(AColumnNames.at(j), Qt::CaseInsensitive) == 0)
                return i;
    }
    return -1;
}
