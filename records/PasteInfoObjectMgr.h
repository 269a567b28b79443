#pragma once

// Prepares a pasted record before it is stored as a new one: new times, out of
// the recycle bin, groups that exist (or the group of the list pasted into),
// a parent that is still there, and no manual order value (the new key gives
// one).

#include "qvTypes.h"

class TDomainObject;

class TPasteInfoObjectMgr {
public:
    TPasteInfoObjectMgr() = default;
    virtual ~TPasteInfoObjectMgr() = default;

    // The single manager, made on first use when ACreate is true.
    static TPasteInfoObjectMgr* Sole(bool ACreate = true);
    static void FreeSole();

    // The group pasted records must belong to; NullID for none. The pasting
    // list sets it just before each paste.
    int32_t DefaultFolderID() const { return FDefaultFolderID; }
    void SetDefaultFolderID(int32_t AValue) { FDefaultFolderID = AValue; }

    // The preparation of a record (a TInfoObject; other objects are left as
    // they are). Lists hand it to TDomainClipboard::Paste.
    void BeforePaste(TDomainObject* ADomainObject);

private:
    int32_t FDefaultFolderID = NullID;
};
