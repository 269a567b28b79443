#pragma once

#include <QString>
#include <QStringList>

// File-dialog filters in the program's form, "description|mask|description|mask",
// where a mask holds patterns separated by ";" ("*.csv;*.txt"), turned into the
// name filters a Qt file dialog shows and matches with: "Comma Separated Files
// (*.csv *.txt)". A description's own trailing "(...)" is replaced by the
// patterns, and "*.*" becomes "*" so that files without an extension match too.
class TqvFileFilter {
public:
    // The name filters of a filter text, one per pair, in order. An empty text
    // gives none. Raises EConvertError for a text whose pairs do not close (a
    // description without mask) or that has an empty description or mask.
    static QStringList ToNameFilters(const QString& AFilter);
    // The patterns of one mask, "*.*" as "*".
    static QStringList PatternsOfMask(const QString& AMask);
    // The 1-based filter index of a name filter among a text's name filters;
    // 0 when it is not among them.
    static int IndexOfNameFilter(const QString& AFilter, const QString& ANameFilter);
};
