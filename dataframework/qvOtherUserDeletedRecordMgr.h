#pragma once

// Records that another user deleted, or moved to the recycle bin, while this
// user had them open or selected (the network and hosted editions share one
// database). The record model asks before an action on selected records, with
// the table, key column and deleted-flag column of the record kind.

#include "qvConnection.h"
#include "qvTypes.h"

#include <QString>

class TOtherUserDeletedRecordMgr {
public:
    // How many keys one statement reads.
    static constexpr int KeysPerStatement = 500;

    // True when no row has the key, or its deleted flag is set (a flag column
    // is named). The null key answers false without reading.
    static bool RecordHasDeletedByOtherUser(TqvConnectionBase* AConn, const QString& ATableName, int32_t ARecordID,
                                            const QString& AKeyFieldName, const QString& ADeletedFlagFieldName);
    // The keys of ARecordIDs, in their order (twice when given twice), whose
    // row is gone or has its deleted flag set (when a flag column is named).
    // The keys are read in statements of KeysPerStatement; the null key is
    // never read and never reported.
    static TIntegerDynArray GetDeletedByOtherUserRecordIDs(TqvConnectionBase* AConn, const QString& ATableName,
                                                           const TIntegerDynArray& ARecordIDs,
                                                           const QString& AKeyFieldName,
                                                           const QString& ADeletedFlagFieldName);
    // The information boxes: "This item has been deleted by other user." and
    // "Some items have been deleted by other user."
    static void ShowInfoOfRecordHasDeletedByOtherUser();
    static void ShowInfoOfSomeRecordsHasDeletedByOtherUser();
};
