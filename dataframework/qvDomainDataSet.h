#pragma once

// Domain data sets: a cursor over a data holder of many rows that presents its
// current row as a domain object of one class. Grids, lists and exporters walk
// the rows and read typed properties of DomainObject(). The set adds a filter
// in two parts (a fixed base filter and the user's filter), saving and
// restoring of the cursor's position and filter, and lookup by key.
//
// The current object is a view onto the holder's current row: it follows the
// cursor, and its associated data is reset on every scroll.
//
// A descendant whose hooks must run while the set goes away (the live data
// set saves its pending row) is freed through TDomainDataSetPtr or
// TDomainDataSet::Free, which run BeforeDestruction while the whole object
// still exists.

#include "DataSetSource.h"
#include "Object.h"
#include "ScopeGuards.h"
#include "qvDomainBase.h"

#include <QString>

#include <exception>
#include <memory>
#include <vector>

// A saved filter and cursor position of a domain data set.
class TDomainDataSetState : public TObject {
public:
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool AValue) { FFiltered = AValue; }
    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& AValue) { FFilter = AValue; }
    const QString& BaseFilter() const { return FBaseFilter; }
    void SetBaseFilter(const QString& AValue) { FBaseFilter = AValue; }
    const TBookmark& Bookmark() const { return FBookmark; }
    void SetBookmark(const TBookmark& AValue) { FBookmark = AValue; }
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions AValue) { FFilterOptions = AValue; }

private:
    bool FFiltered = false;
    QString FFilter;
    QString FBaseFilter;
    TBookmark FBookmark;
    TFilterOptions FFilterOptions;
};

class TDomainDataSet;

// Frees a domain data set the way its owner must: BeforeDestruction, then delete.
struct TDomainDataSetDeleter {
    void operator()(TDomainDataSet* ADataSet) const;
};
template <class T = TDomainDataSet> using TDomainDataSetPtr = std::unique_ptr<T, TDomainDataSetDeleter>;

class TDomainDataSet : public TObject {
public:
    // Keeps the class and the read-only flag and takes the holder (which must
    // hold a data set).
    TDomainDataSet(const IDataSetSourcePtr& ADataSetSource, TDomainClass ADomainClass, bool AReadOnly);
    ~TDomainDataSet() override;
    TDomainDataSet(const TDomainDataSet&) = delete;
    TDomainDataSet& operator=(const TDomainDataSet&) = delete;

    // BeforeDestruction, then the destructor.
    static void Free(TDomainDataSet* ADataSet);

    TDomainClass DomainClass() const { return FDomainClass; }
    // The object of the current row; owned by the set.
    TDomainObject* DomainObject() const { return FDomainObject.get(); }
    const IDataSetSourcePtr& DataSetSource() const { return FDataSetSource; }
    TDataSet* DataSet() const { return FDataSet; }
    bool ReadOnly() const { return FReadOnly; }

    // ---- Moving and editing (the data set's own) ------------------------------------------
    void First() { FDataSet->First(); }
    void Prior() { FDataSet->Prior(); }
    void Next() { FDataSet->Next(); }
    void Last() { FDataSet->Last(); }
    bool Bof() const { return FDataSet->Bof(); }
    bool Eof() const { return FDataSet->Eof(); }
    void Edit() { FDataSet->Edit(); }
    void Post() { FDataSet->Post(); }
    void Delete() { FDataSet->Delete(); }

    // The data set's searches among the rows that pass its filter text, after
    // moving to the first row when the cursor is at the beginning and to the
    // last row when it is at the end. An error is reported as handled and
    // answers false.
    bool FindFirst();
    bool FindLast();
    bool FindNext();
    bool FindPrior();

    // Moves to the row of the key: true at once when the cursor is on a row
    // (neither at the beginning nor at the end) whose key it is, else a locate
    // on the class's key field. False, without moving, when no row has it.
    bool LocateKey(int32_t AKey);
    bool LocateObj(TDomainObject* AObject);
    // Whether a row has the key, without moving: the cursor is put back and the
    // bound controls hear nothing.
    bool FindKey(int32_t AKey);
    bool FindObj(TDomainObject* AObject);

    // ---- Filtering ----------------------------------------------------------------------------
    // The data set filters by "(" base ") AND (" filter ")" when both are set,
    // else by the one that is set, and filters exactly when that text is not
    // blank. Values are trimmed. Setting the base filter clears the user's
    // filter. When BeforeFilterChange refuses the change, both keep their values.
    const QString& BaseFilter() const { return FBaseFilter; }
    void SetBaseFilter(const QString& AValue);
    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& AValue);
    bool Filtered() const { return FDataSet->Filtered(); }
    void SetFiltered(bool AValue);
    TFilterOptions FilterOptions() const { return FDataSet->FilterOptions(); }
    void SetFilterOptions(TFilterOptions AValue);

    // ---- Saved states (they nest) ---------------------------------------------------------------
    // The bookmark, both filters, Filtered and the filter options.
    void BackupState();
    // Puts the last saved state back (with the bound controls quiet) and moves
    // to its row when the row is still there and visible; does nothing when no
    // state is saved.
    void RestoreState();
    void BackupBookmark();
    // Moves to the last saved bookmark when its row is still there and visible.
    void RestoreBookmark();
    int StateCount() const { return static_cast<int>(FStates.size()); }
    int BookmarkCount() const { return static_cast<int>(FBookmarks.size()); }

    // Suspends (false) or restores (true) the hooks a descendant keeps on the
    // data set's events; nothing here.
    virtual void EnableDataSetEvents(bool AEnable);

protected:
    // Replaces the holder: the current object is freed and a new one made on
    // the new holder.
    virtual void SetDataSetSource(const IDataSetSourcePtr& ADataSetSource);
    // Run before and after every change of the filter; a descendant may refuse
    // the change by raising in BeforeFilterChange.
    virtual void BeforeFilterChange();
    virtual void AfterFilterChange();
    // Run by Free before the destructor; nothing here.
    virtual void BeforeDestruction();

    // Moves to the bookmark when its row is still there and visible; nothing
    // when the cursor is on it already. ARecNoHint, the row's number when the
    // bookmark was taken, is tried first (rows rarely move).
    void GotoValidBookmark(const TBookmark& ABookmark, int ARecNoHint = 0);
    // The key of the cursor's row as the current object reads it.
    int32_t CurrentKey() const;
    // The data set whose current row is AObject's row (an object kept on a row
    // of a shared holder moves the holder back to it first).
    static TDataSet* RowOf(TDomainObject* AObject);
    // Calls AObject's ResetOtherInfo (protected there).
    static void ResetOtherInfoOf(TDomainObject* AObject);

    bool FReadOnly = false;

private:
    friend struct TDomainDataSetDeleter;
    void ApplyFilter();
    // The data set's filter text made of the two filters.
    QString CombinedFilter() const;
    bool FindRecord(bool (TDataSet::*AFind)());

    std::vector<std::unique_ptr<TDomainDataSetState>> FStates;
    std::vector<TBookmark> FBookmarks;
    TDomainClass FDomainClass = nullptr;
    TDomainObjectPtr<> FDomainObject;
    QString FFilter;
    QString FBaseFilter;
    IDataSetSourcePtr FDataSetSource;
    TDataSet* FDataSet = nullptr;
    bool FDestructionBegun = false;
};

// BackupBookmark when made, RestoreBookmark when the scope is left
// (ScopeGuards.h).
class TBookmarkKept
    : public TScopedPair<TDomainDataSet, &TDomainDataSet::BackupBookmark, &TDomainDataSet::RestoreBookmark> {
public:
    explicit TBookmarkKept(TDomainDataSet& ADataSet, const char* AWhat = "putting the cursor back")
        : TScopedPair(ADataSet, AWhat)
    {
    }
};

// BackupState when made, RestoreState when the scope is left (ScopeGuards.h).
class TDataSetStateKept
    : public TScopedPair<TDomainDataSet, &TDomainDataSet::BackupState, &TDomainDataSet::RestoreState> {
public:
    explicit TDataSetStateKept(TDomainDataSet& ADataSet)
        : TScopedPair(ADataSet, "putting back the state of a record list")
    {
    }
};

// The hooks a descendant keeps on the data set's events quiet for a scope:
// EnableDataSetEvents(false) when made, EnableDataSetEvents(true) when the
// scope is left (ScopeGuards.h).
class TDataSetEventsOff {
public:
    explicit TDataSetEventsOff(TDomainDataSet* ADataSet) : FDataSet(ADataSet) { FDataSet->EnableDataSetEvents(false); }
    ~TDataSetEventsOff() noexcept(false)
    {
        TScopeGuards::CloseAtScopeEnd(FUncaught, "enabling the events of a record list",
                                      [this] { FDataSet->EnableDataSetEvents(true); });
    }
    TDataSetEventsOff(const TDataSetEventsOff&) = delete;
    TDataSetEventsOff& operator=(const TDataSetEventsOff&) = delete;

private:
    TDomainDataSet* FDataSet;
    int FUncaught = std::uncaught_exceptions();
};
