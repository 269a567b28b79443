#pragma once

// The rules of the sort levels of the Customize View dialog, apart from its
// widgets: each level chooses a field and a direction, both by item index
// with 0 for "[None]" (-1, nothing chosen, counts as "[None]").

#include <QStringList>

struct TSortLevel {
    int Field = 0;
    int Direction = 0;
};

class TSortLevelRules {
public:
    // Item indexes of the direction list.
    static constexpr int NoDirection = 0;
    static constexpr int Ascending = 1;
    static constexpr int Descending = 2;

    // A field chosen while the direction is "[None]" sorts ascending; "[None]"
    // chosen as field takes the direction back to "[None]".
    static TSortLevel FieldChosen(TSortLevel ALevel);
    // "[None]" chosen as direction takes the field back to "[None]".
    static TSortLevel DirectionChosen(TSortLevel ALevel);
    // The first level of the first pair of levels that name the same column
    // (letter case ignored); an empty name is "[None]" and never collides.
    // -1 when no two levels collide.
    static int FirstDuplicateLevel(const QStringList& AColumnNames);
};
