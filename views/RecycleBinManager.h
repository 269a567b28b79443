#pragma once

// Emptying the recycle bin: the records of a kind whose deleted flag is set
// are removed for good (the data file's triggers take their group, contact
// and attachment links, reminders and occurrences with them). One kind or all
// eleven, each in one transaction: on any error nothing stays emptied and the
// error is raised to the caller, who shows it.

#include "InfoObject.h"
#include "Exception.h"

#include <QList>

#include <cstdint>
#include <functional>

// The user may not empty the recycle bin.
class ERecycleBinRightsError : public Exception {
public:
    using Exception::Exception;
};

class TRecycleBinManager {
public:
    TRecycleBinManager() = delete;

    // The kinds of the recycle bin in their order (contacts ... favourite web
    // addresses): the info type ids 1 to 11.
    static QList<int32_t> InfoTypeIDs();

    // Empties the bin for one kind. Raises ERecycleBinRightsError without the
    // right to empty the bin (nothing is touched), EArgumentException for an
    // unknown kind, and what the database raises (rolled back).
    static void EmptyDeletedInfos(int32_t AInfoTypeID);
    // Empties it for every kind in one transaction, all or nothing.
    static void EmptyAllDeletedInfos();
};
