#pragma once

// The record clipboard of the lists: records are cut, copied and pasted
// inside the program (nothing goes to the system clipboard). Per record class
// it holds either one record or a list of records, each a copy of the stored
// record as it was when copied; pasting makes new records of them. The held
// records belong to the data file they came from: closing the file empties
// the clipboard.

#include "XoDBFileBase.h"
#include "qvContnrs.h"
#include "qvDomainBase.h"
#include "qvTypes.h"

#include <functional>
#include <memory>

class IDataEditor;

// Runs on each new record of a paste before it is checked and saved.
using TBeforePasteDomainObjectProc = std::function<void(TDomainObject* ADomainObject)>;

class TDomainClipboard : public TObject, public IXoDBFileObserver {
public:
    // Progress of a paste: records done of all.
    using TProgressProc = std::function<void(int APosition, int AMax)>;
    // Runs the work of a paste of a list: in the busy window with its progress
    // bar when AShow is set, else directly. The work reports progress through
    // the procedure it is handed.
    using TBusyRunner = std::function<void(bool AShow, const std::function<void(const TProgressProc&)>& AWork)>;

    // The most records a list paste runs without the busy window.
    static constexpr int MaxRecordsWithoutBusyWindow = 9;

    TDomainClipboard();
    ~TDomainClipboard() override;

    // The single clipboard, made on first use when ACreate is true.
    static TDomainClipboard* Sole(bool ACreate = true);
    static void FreeSole();

    // Whether records of the class are held.
    bool CanPaste(TDomainClass ADomainClass) const;
    // Holds a fresh copy of the stored record under its class, in place of
    // what the class held.
    void Copy(TDomainObject* ADomainObject);
    // Holds fresh copies of the stored records of the keys, in order, in place
    // of what the class held; an empty list changes nothing.
    void Copy(TDomainClass ADomainClass, const TIntegerDynArray& ADomainObjectIDs);
    // When the record may be deleted (TqvDataChecker, focusing AEditor's
    // control of a bad field): copies it, deletes it and answers true. A
    // failed check changes nothing and answers false.
    bool Cut(TDomainObject* ADomainObject, IDataEditor* AEditor);
    // The same for the records of the keys: each is checked first, and at the
    // first failed check nothing is copied or deleted. An empty list answers
    // false.
    bool Cut(TDomainClass ADomainClass, const TIntegerDynArray& ADomainObjectIDs, IDataEditor* AEditor);
    // Makes new records of the held records of the class, in order: each is
    // made new and modified, given to ABeforePasteProc, checked for saving and
    // saved. A failed check stops the paste (records pasted before it stay)
    // and answers false; nothing held answers false. A list of more than
    // MaxRecordsWithoutBusyWindow records runs in the busy window. The held
    // records stay, so they can be pasted again.
    bool Paste(TDomainClass ADomainClass, const TBeforePasteDomainObjectProc& ABeforePasteProc, IDataEditor* AEditor);
    // Drops what the class held.
    void Clear(TDomainClass ADomainClass);
    // Drops everything held.
    void ClearAll();

    // The held records of the class in order (one for a single copy).
    QList<TDomainObject*> HeldObjects(TDomainClass ADomainClass) const;

    // ---- IXoDBFileObserver: closing the program's file empties the clipboard.
    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }

    // Installs the busy window of the user interface (nullptr: none, the work
    // runs directly); answers the runner installed before.
    static TBusyRunner SetBusyRunner(TBusyRunner ARunner);

private:
    class TEntry;

    TEntry* Entry(TDomainClass ADomainClass) const;
    // A record of the class loaded by key with its links, as it is stored;
    // nullptr when no stored record has the key.
    static TDomainObjectPtr<> LoadCopy(TDomainClass ADomainClass, int32_t AKey);
    // Makes, prepares, checks and saves one new record; the check's answer.
    static bool PasteOne(TDomainObject* AHeld, const TBeforePasteDomainObjectProc& ABeforePasteProc,
                         IDataEditor* AEditor);

    std::unique_ptr<TqvHashStrObjMap> FDomainObjs;
};
