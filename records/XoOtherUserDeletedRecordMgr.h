#pragma once

// Whether records of the open data file are still there for this user, in a
// file shared on a server where another user can delete a record, move it to
// the recycle bin or make it private meanwhile. In a locally opened file
// nothing is ever reported as gone and nothing is read.

#include "qvDomainBase.h"

#include <initializer_list>

class TXoOtherUserDeletedRecordMgr {
public:
    // With ACheckDeletedFlag a record in the recycle bin counts as gone too.
    // The class's table (for record kinds the per-user view) and key column are
    // read; the null key is never gone.
    static bool RecordHasDeletedByOtherUser(TDomainObject* ADomainObject, bool ACheckDeletedFlag);
    static bool RecordHasDeletedByOtherUser(TDomainClass ADomainClass, int32_t ARecordID, bool ACheckDeletedFlag);
    // The given keys that are gone, in the given order; empty in a local file.
    static TIntegerDynArray GetDeletedByOtherUserRecordIDs(TDomainClass ADomainClass,
                                                           const TIntegerDynArray& ARecordIDs, bool ACheckDeletedFlag);
    // When the record is gone: tells the user and, with AAbort, ends the
    // current action with EAbort.
    static void CheckIfRecordDeletedByOtherUser(TDomainClass ADomainClass, int32_t ARecordID, bool ACheckDeletedFlag,
                                                bool AAbort);
    // When any record is gone: tells the user once and, with AAbort, ends the
    // current action with EAbort.
    static void CheckIfRecordsDeletedByOtherUser(TDomainClass ADomainClass, const TIntegerDynArray& ARecordIDs,
                                                 bool ACheckDeletedFlag, bool AAbort);
    static void CheckIfRecordsDeletedByOtherUser(TDomainClass ADomainClass, std::initializer_list<int32_t> ARecordIDs,
                                                 bool ACheckDeletedFlag, bool AAbort);
};
