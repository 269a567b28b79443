#pragma once

// TDataSet: a cursor over a cache of rows, with the states, events, bookmarks,
// locate, filters and sorting that every data set of the program shares.
//
// Extension points. The base keeps every row it has seen in memory, in a
// compact store (TRowStore: each field's cells in the field's own C++ type,
// rows as slots, an order of slots and, while filtered, the visible slots).
// Values pass as QVariants only at the edges: fetched rows, the hooks' rows,
// Value() and RecordValue(). A concrete set decides where rows come
// from and where changes go by overriding these hooks:
//   InternalOpen()  fill FieldDefs() (and may add rows with AddFetchedRow());
//   FetchRow()      add the next row(s) with AddFetchedRow(), false when the
//                   source is exhausted; called on demand (forward readers) or
//                   until exhausted (sorting, counting, Last, Locate);
//   ApplyPost()     write a posted row to the store behind the set, e.g. an
//                   INSERT, or an UPDATE of the fields whose value differs from
//                   the old row; may fill generated values into the new row;
//                   raising keeps the set in Edit/Insert with the edits;
//   ApplyDelete()   delete a row behind the set (e.g. a DELETE); raising keeps it;
//   InternalClose() release the source.
// The in-memory set (TMemDataSet) overrides none of the write hooks: its edits
// stay in memory. A read-only reader sets ReadOnly and fetches on demand.
// A subclass that overrides InternalClose calls Close() in its own destructor.

#include "DataSetField.h"
#include "DataSetStore.h"
#include "DataSetTypes.h"
#include "ScopeGuards.h"

#include <QCollator>
#include <QList>
#include <QString>
#include <QVariant>

#include <exception>
#include <memory>
#include <vector>

class TFilterExpression;

// What a data set tells the data sources bound to it.
enum class TDataEvent {
    deFieldChange,   // a field of the current row was written
    deRecordChange,  // the current row was changed as a whole
    deDataSetChange, // rows were added, removed, reordered or refiltered
    deDataSetScroll, // the cursor moved
    deUpdateRecord,  // a post is starting: bound controls write their pending values
    deUpdateState    // the state changed (opened, closed, editing began or ended)
};

// What is bound to a data set (a data source, in DataSource.h) as the set sees it:
// it hears the set's events, and it undoes the binding when the set goes away.
class IDataSetClient {
public:
    virtual ~IDataSetClient() = default;
    virtual void DataSetEvent(TDataEvent AEvent, TField* AField) = 0;
    // The set is being destroyed: the client unbinds itself from it.
    virtual void DataSetDestroyed() = 0;
};

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // A name for messages.
    const QString& Name() const { return FName; }
    void SetName(const QString& AValue) { FName = AValue; }

    // --- Structure -------------------------------------------------------------------------
    TFieldDefs& FieldDefs() { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }
    const TFields& Fields() const { return FFields; }
    int FieldCount() const { return FFields.Count(); }
    TField* FindField(const QString& AName) const { return FFields.FindField(AName); }
    // Raises EDatabaseError naming the field when the set has none of that name.
    TField& FieldByName(const QString& AName) const { return FFields.FieldByName(AName); }

    // --- Opening ---------------------------------------------------------------------------
    // Opens the set: the fields come from FieldDefs (kept when the structure is
    // unchanged), the filter is bound and the cursor is on the first row.
    void Open();
    // Closes the set; a pending edit is dropped. Bookmarks become invalid.
    void Close();
    bool Active() const { return FState != TDataSetState::dsInactive; }
    void SetActive(bool AValue);
    TDataSetState State() const { return FState; }

    // --- Moving ----------------------------------------------------------------------------
    // Each move first posts a modified edit (or cancels an unmodified one), then
    // runs BeforeScroll, moves and runs AfterScroll, also when the cursor cannot
    // move any further. Next on the last row sets Eof and stays; Prior on the
    // first row sets Bof. First sets Bof, Last sets Eof; both are set on an empty set.
    void First();
    void Last();
    void Next()
    {
        // The common step: browsing a row, nobody to tell, the next row is cached.
        if (FQuickNext) {
            const std::vector<int32_t>& view = View();
            const auto next = static_cast<size_t>(FCurrent) + 1;
            if (FInSlotOrder && !FFilterActive) {
                // Row n lies in slot n: the block changes every BlockRows rows.
                if (next < view.size()) {
                    FCurrent = static_cast<int>(next);
                    FCurrentRow = TRowStore::RowInBlock(static_cast<int32_t>(next));
                    if (FCurrentRow == 0)
                        FCurrentBlock = FStore.RowBlock(static_cast<int32_t>(next));
                    FBof = false;
                    FEof = false;
                    return;
                }
            } else if (next < view.size()) {
                const int32_t slot = view[next];
                FCurrent = static_cast<int>(next);
                FCurrentBlock = FStore.RowBlock(slot);
                FCurrentRow = TRowStore::RowInBlock(slot);
                FBof = false;
                FEof = false;
                return;
            }
        }
        StepNext();
    }
    void Prior();
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty();
    // The number of visible rows (all rows are fetched).
    int RecordCount();
    // The position of the current row from 1, 0 without one; setting it moves.
    int RecNo() const;
    void SetRecNo(int AValue);
    // A stored value of a visible row without moving the cursor (for grids): row
    // from 0 in the visible order, field by index. Raises for a row or field
    // outside the set.
    QVariant RecordValue(int ARecIndex, int AFieldIndex);
    // Fetches rows until at least AMinCount are visible or the source is
    // exhausted, and answers the number of visible rows fetched so far (lists
    // that read on demand grow with it).
    int FetchRecords(int AMinCount);
    // No row is left to fetch.
    bool AllRecordsFetched() const { return FAllFetched; }

    // --- Editing ---------------------------------------------------------------------------
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    bool CanModify() const { return Active() && !FReadOnly; }
    // Begins editing the current row; on an empty set it inserts instead.
    void Edit();
    // Begins a new row before the current one (Insert) or at the end (Append);
    // a pending edit is posted first. Runs BeforeScroll, AfterInsert, AfterScroll.
    void Insert();
    void Append();
    // Writes the edited row: BeforePost (which may raise EAbort), the required
    // fields check, ApplyPost, the row store, Browse state, AfterPost. When any of
    // the steps before the store raises, the set stays in Edit/Insert with the
    // edits. A posted row keeps the sort order and leaves the visible rows when it
    // no longer passes the filter. Does nothing outside Edit/Insert.
    void Post();
    // Drops the edits (a new row disappears); runs AfterCancel.
    void Cancel();
    // Deletes the current row: BeforeDelete, BeforeScroll, ApplyDelete, AfterDelete,
    // AfterScroll. In Insert state it cancels. The cursor moves to the following
    // row; after the last row was deleted it is on the new last row with Eof set.
    void Delete();
    // Forgets the rows held in memory, and any not yet fetched, without
    // touching what they were read from or written to: a set that only writes
    // new rows (a bulk insert) keeps none of them. Raises while editing.
    void DropRows();
    // Appends a row with the values in field order (fewer values leave the rest
    // Null) and posts it; a value that does not fit cancels the row and raises.
    void AppendRecord(const QVariantList& AValues);
    // Field writes since editing began. Setting it changes no data.
    bool Modified() const { return FModified; }
    void SetModified(bool AValue) { FModified = AValue; }
    // Posts a modified edit, cancels an unmodified one; nothing in Browse state.
    void CheckBrowseMode();
    // The step a post begins with, alone: the bound controls write their
    // pending values into the edited row; nothing in Browse state.
    void UpdateRecord();

    // --- Change tracking -------------------------------------------------------------------
    // Sets read from a database may track which fields were changed since the
    // current row was entered for editing; the base tracks nothing. A field
    // whose change handler is someone else's reports its changes through
    // NotifyFieldChange (the handler calls it). FieldValueChanged answers false
    // while tracking is off.
    virtual bool TrackFieldValueChanges() const { return false; }
    virtual void SetTrackFieldValueChanges(bool /*AValue*/) {}
    virtual void NotifyFieldChange(TField* /*AField*/) {}
    virtual bool FieldValueChanged(const TField* /*AField*/) const { return false; }

    // --- Bookmarks -------------------------------------------------------------------------
    // The current row, or a null bookmark when there is none (also while inserting).
    TBookmark GetBookmark() const;
    // True when the row still exists and is visible.
    bool BookmarkValid(const TBookmark& ABookmark) const;
    // Moves to the row; raises EDatabaseError when the bookmark is not valid.
    void GotoBookmark(const TBookmark& ABookmark);

    // --- Searching -------------------------------------------------------------------------
    // Moves to the first visible row whose fields (names separated by ";") hold
    // the values (one value, or a QVariantList with one value per field; Null
    // finds Null). loCaseInsensitive and loPartialKey (a text field starting with
    // the value) apply to text fields. Answers false, without moving, when no row
    // matches or a value cannot be a value of its field.
    bool Locate(const QString& AKeyFields, const QVariant& AKeyValues, TLocateOptions AOptions = {});

    // --- Filtering -------------------------------------------------------------------------
    // The filter text is parsed when it is set (and bound to the fields while the
    // set is open): a malformed text raises EFilterExpressionError naming the
    // position and leaves filter and rows as they were. See FilterExpression.h
    // for the language. Changing the text, Filtered or the options while filtered
    // moves to the first visible row.
    const QString& Filter() const { return FFilterText; }
    void SetFilter(const QString& AValue);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool AValue);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions AValue);
    // Move among the visible rows that satisfy the filter text, also while the
    // set is not filtered; without a filter text every row qualifies. Answer
    // false without moving when there is no such row.
    bool FindFirst();
    bool FindLast();
    bool FindNext();
    bool FindPrior();

    // --- Sorting ---------------------------------------------------------------------------
    // Sorts the rows (all are fetched) by the fields with their directions:
    // stable; Null before every value ascending (after it descending); texts
    // compared without regard to case by a collator of the default locale made
    // once for the sort. The order is kept for rows posted later and after a
    // reopen. The cursor stays on its row. An empty list stops keeping an order
    // and leaves the rows as they are. An unknown field raises and changes nothing.
    void Sort(const QList<TSortField>& AFields);
    const QList<TSortField>& SortFields() const { return FSortFields; }

    // --- Data sources ----------------------------------------------------------------------
    // While disabled (calls nest), bound data sources hear nothing; the last
    // EnableControls tells them once that the data set changed. Events run.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // --- Events ----------------------------------------------------------------------------
    const TDataSetNotifyEvent& BeforePost() const { return FBeforePost; }
    void SetBeforePost(TDataSetNotifyEvent AValue) { FBeforePost = std::move(AValue); }
    const TDataSetNotifyEvent& AfterPost() const { return FAfterPost; }
    void SetAfterPost(TDataSetNotifyEvent AValue) { FAfterPost = std::move(AValue); }
    const TDataSetNotifyEvent& BeforeDelete() const { return FBeforeDelete; }
    void SetBeforeDelete(TDataSetNotifyEvent AValue) { FBeforeDelete = std::move(AValue); }
    const TDataSetNotifyEvent& AfterDelete() const { return FAfterDelete; }
    void SetAfterDelete(TDataSetNotifyEvent AValue) { FAfterDelete = std::move(AValue); }
    // A scroll handler may replace itself (or the other one) while it runs.
    const TDataSetNotifyEvent& BeforeScroll() const { return ScrollHandler(FBeforeScroll); }
    void SetBeforeScroll(TDataSetNotifyEvent AValue) { ReplaceScrollHandler(FBeforeScroll, std::move(AValue)); }
    const TDataSetNotifyEvent& AfterScroll() const { return ScrollHandler(FAfterScroll); }
    void SetAfterScroll(TDataSetNotifyEvent AValue) { ReplaceScrollHandler(FAfterScroll, std::move(AValue)); }
    const TDataSetNotifyEvent& AfterInsert() const { return FAfterInsert; }
    void SetAfterInsert(TDataSetNotifyEvent AValue) { FAfterInsert = std::move(AValue); }
    const TDataSetNotifyEvent& AfterCancel() const { return FAfterCancel; }
    void SetAfterCancel(TDataSetNotifyEvent AValue) { FAfterCancel = std::move(AValue); }

protected:
    virtual void InternalOpen() {}
    virtual void InternalClose() {}
    virtual bool FetchRow() { return false; }
    // AKind is ukModify or ukInsert; AOldRow is the stored row (null for an
    // insert); ANewRow the edited cells in field order, which the hook may change.
    virtual void ApplyPost(TUpdateKind AKind, TConstRowCells AOldRow, TRowCells ANewRow);
    virtual void ApplyDelete(TConstRowCells ARow);

    // A new row at the end of the cache: FieldCount() Null cells to fill with
    // values of the fields' types (others are converted when the row is taken
    // in, at the next call or when FetchRow returns). Only from FetchRow; valid
    // until the next call.
    TRowCells AddFetchedRow();
    // The slot of the row fetched last (taken into the store now if pending);
    // -1 when it did not fit its fields or none was fetched.
    int32_t LastFetchedSlot();
    // Adds a fetched row holding the cells of an earlier fetched row (a slot
    // from LastFetchedSlot), copied cell to cell; answers the new row's slot,
    // whose cells SetFetchedCell may change before FetchRow returns.
    int32_t AddFetchedCopy(int32_t ASourceSlot);
    // Adds a fetched row holding the current row of another open set: each of
    // this set's first fields takes the cell of the other set's field of the
    // same place, converted when the types differ; the fields past the other
    // set's stay Null. Answers the new row's slot, as AddFetchedCopy. Raises
    // EConvertError when a value does not fit (no row is added).
    int32_t AddFetchedCopyOf(const TDataSet& ASource);
    // Sets a cell of a row fetched in this fetch: Null (invalid) or a value,
    // converted to the field's type.
    void SetFetchedCell(int32_t ASlot, int AColumn, const QVariant& AValue);
    // Fetches until FetchRow answers false.
    void FetchAll();
    bool AllFetched() const { return FAllFetched; }
    // Whether the value of field AIndex of the row being posted differs from the
    // stored one (for ApplyPost).
    bool FieldChanged(int AIndex) const;
    void DataEvent(TDataEvent AEvent, TField* AField = nullptr)
    {
        if (!FDataSources.empty())
            SendDataEvent(AEvent, AField);
    }

private:
    friend class TField;
    friend class TFields;
    friend class TDataSource;

    struct TSortKey {
        int Index;
        TFieldStorage Storage;
        bool Descending;
    };

    [[noreturn]] void Raise(const QString& AMessage) const;
    void CheckActive() const;
    void CheckEditing(const TField* AField) const;
    void CheckCanModify() const;
    bool Editing() const { return FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert; }
    void SetState(TDataSetState AState)
    {
        FState = AState;
        SyncCurrentRow();
    }
    void SetCurrent(int AIndex)
    {
        FCurrent = AIndex;
        SyncCurrentRow();
    }
    // FCurrentBlock and FCurrentRow after a change of the state, the current
    // row or the rows.
    void SyncCurrentRow()
    {
        const std::vector<int32_t>& view = View();
        SetCurrentRow(FState == TDataSetState::dsBrowse && FCurrent >= 0 && static_cast<size_t>(FCurrent) < view.size()
                          ? view[static_cast<size_t>(FCurrent)]
                          : -1);
    }
    void SetCurrentRow(int32_t ASlot)
    {
        FCurrentBlock = ASlot >= 0 ? FStore.RowBlock(ASlot) : nullptr;
        FCurrentRow = TRowStore::RowInBlock(ASlot);
        FQuickNext = FQuietScroll && ASlot >= 0;
    }
    // Tells the fields where their cells lie after the store's layout changed.
    void SyncCellOffsets();
    // The scroll handlers run on every move, so they are called where they lie
    // rather than on a copy: a handler replaced while one runs is kept until the
    // outermost run ends, and the running one never moves.
    using TScrollHandler = std::unique_ptr<TDataSetNotifyEvent>;
    static const TDataSetNotifyEvent& ScrollHandler(const TScrollHandler& AHandler);
    void ReplaceScrollHandler(TScrollHandler& AHandler, TDataSetNotifyEvent&& AValue);
    void FireScroll(const TScrollHandler& AHandler);
    void UpdateQuietScroll()
    {
        FQuietScroll = !FBeforeScroll && !FAfterScroll && FDataSources.empty();
        FQuickNext = FQuietScroll && FCurrentBlock != nullptr;
    }
    // The value of field AIndex in the current row (or the row being edited):
    // T is the cell type of the field's storage; Null and no row read as T().
    template <class T> T CurrentCell(const TField& AField) const;
    // The slow paths of the inline reads, kept out of callers' loops.
    template <class T> Q_DECL_COLD_FUNCTION T OtherCell(int AIndex) const;
    bool FieldIsNull(int AIndex) const
    {
        return FCurrentBlock ? FStore.IsNullAt(FCurrentBlock, FCurrentRow, AIndex) : OtherIsNull(AIndex);
    }
    Q_DECL_COLD_FUNCTION bool OtherIsNull(int AIndex) const;
    QVariant FieldValue(int AIndex) const;
    void WriteField(TField* AField, QVariant&& AValue);
    QVariant FieldOldValue(int AIndex) const;
    bool FieldWritten(int AIndex) const;
    void SetFieldWritten(int AIndex, bool AValue);

    const std::vector<int32_t>& View() const { return *FViewList; }
    void SetFilterActive(bool AValue)
    {
        FFilterActive = AValue;
        FViewList = AValue ? &FView : &FOrder;
    }
    // The stored row of a slot as QVariants, for the write hooks.
    TConstRowCells RowValues(int32_t ASlot);
    int32_t NewSlot();
    void AppendFetchedSlot(int32_t ASlot);
    void FreeSlot(int32_t ASlot);
    void NormalizeRow(TRowCells ARow) const;
    void TakeFetchedRow();
    void AcceptNewRows(size_t AFromOrderIndex, bool ARaise);
    bool FetchMore();
    void ClearRows();
    void BuildFields();
    void BindFilter(TFilterExpression& AExpression) const;
    bool PassesFilter(int32_t ASlot) const;
    void RebuildView();
    void ApplyFilterChange(std::unique_ptr<TFilterExpression> AExpression, bool AFiltered);
    int IndexInView(int32_t ASlot) const;
    int PlaceSlot(int32_t ASlot, bool ANew, int& AFallbackIndex);
    void SetCursorAfterChange(int AIndex, int AFallbackIndex);
    template <class TMove> void Scroll(TMove AMove);
    Q_DECL_COLD_FUNCTION void StepNext();
    void SendDataEvent(TDataEvent AEvent, TField* AField);
    void MoveTo(int AIndex);
    void BeginInsert(bool AAppend);
    void DiscardEdit();
    void DoPost();
    bool FindRecord(bool AFromStart, bool AForward);
    std::vector<TSortKey> CompileSortKeys(const QList<TSortField>& AFields) const;
    void ApplySort();
    int CompareSlots(int32_t A, int32_t B) const;
    int CompareCells(const TSortKey& AKey, int32_t A, int32_t B) const;
    bool OrderIsSlotOrder() const;
    void AddDataSource(IDataSetClient* ASource);
    void RemoveDataSource(IDataSetClient* ASource);

    QString FName;
    TFieldDefs FFieldDefs;
    TFields FFields;
    TDataSetState FState = TDataSetState::dsInactive;
    bool FReadOnly = false;
    bool FModified = false;
    bool FBof = true;
    bool FEof = true;
    bool FAllFetched = true;

    // The rows: cells in FStore by slot. Slots of deleted rows are taken again.
    size_t FColumnCount = 0;
    TRowStore FStore;
    std::vector<QMetaType> FCellTypes; // per field: AsIsValueType, the values taken in unconverted
    std::vector<uint64_t> FSerials;    // per slot; 0 marks a free slot
    uint64_t FNextSerial = 0;          // serials taken from the process-wide counter in batches
    uint64_t FSerialEnd = 0;
    std::vector<int32_t> FFreeSlots;
    std::vector<int32_t> FOrder;                     // every row in order
    bool FInSlotOrder = true;                        // FOrder is 0, 1, 2...: a scan may read the blocks in turn
    std::vector<int32_t> FView;                      // the visible rows while a filter is active
    const std::vector<int32_t>* FViewList = &FOrder; // View(): FView while a filter is active, else FOrder
    std::vector<char> FVisible;                      // per slot, while a filter is active
    int FCurrent = -1;                               // index of the current row in View()
    // Where the current row lies while browsing one (else a null block): what
    // the inline reads and Next look at first. Set with the state, the current
    // row and the rows.
    const std::byte* FCurrentBlock = nullptr;
    size_t FCurrentRow = 0;
    bool FQuietScroll = true; // no scroll handlers and no data sources
    bool FQuickNext = false;  // FQuietScroll and a current row: Next may just step

    // The row a fetch fills (AddFetchedRow), taken into the store at the next
    // one; the first row that did not fit since the fetch began.
    std::vector<QVariant> FFetchRow;
    bool FFetchPending = false;
    std::exception_ptr FFetchError;
    // A stored row as QVariants for the write hooks.
    std::vector<QVariant> FHookRow;

    // The row being edited: Null or values of the fields' storage types.
    std::vector<QVariant> FBuffer;
    std::vector<QVariant> FPostRow; // kept for the copy a post works on
    std::vector<char> FWritten;
    int32_t FInsertBeforeSlot = -1;

    QString FFilterText;
    std::unique_ptr<TFilterExpression> FFilterExpr;
    bool FFiltered = false;
    bool FFilterActive = false;
    TFilterOptions FFilterOptions;

    QList<TSortField> FSortFields;
    std::vector<TSortKey> FSortKeys;
    std::unique_ptr<QCollator> FCollator;

    int FDisableCount = 0;
    bool FPendingDataChange = false;
    bool FPendingStateChange = false;
    std::vector<IDataSetClient*> FDataSources;

    TDataSetNotifyEvent FBeforePost;
    TDataSetNotifyEvent FAfterPost;
    TDataSetNotifyEvent FBeforeDelete;
    TDataSetNotifyEvent FAfterDelete;
    TScrollHandler FBeforeScroll; // null for none
    TScrollHandler FAfterScroll;
    int FScrollRuns = 0; // scroll handlers running (they nest)
    std::vector<TScrollHandler> FRetiredScrollHandlers;
    TDataSetNotifyEvent FAfterInsert;
    TDataSetNotifyEvent FAfterCancel;
};

// The bound controls of a data set quiet for a scope: DisableControls when
// made, EnableControls when the scope is left (ScopeGuards.h). A null data
// set makes a guard that does nothing.
class TDataSetControlsGuard : public TScopedPair<TDataSet, &TDataSet::DisableControls, &TDataSet::EnableControls> {
public:
    explicit TDataSetControlsGuard(TDataSet* ADataSet) : TScopedPair(ADataSet, "enabling the controls of a data set") {}
    explicit TDataSetControlsGuard(TDataSet& ADataSet) : TScopedPair(ADataSet, "enabling the controls of a data set") {}
};

template <class T> inline T TDataSet::CurrentCell(const TField& AField) const
{
    if (FCurrentBlock) {
        Q_ASSERT(FState == TDataSetState::dsBrowse && FCurrent >= 0 &&
                 FStore.RowBlock(View()[static_cast<size_t>(FCurrent)]) == FCurrentBlock &&
                 TRowStore::RowInBlock(View()[static_cast<size_t>(FCurrent)]) == FCurrentRow &&
                 FStore.Offset(AField.FIndex) == AField.FCellOffset);
        // A Null cell holds T().
        return reinterpret_cast<const T*>(FCurrentBlock + AField.FCellOffset)[FCurrentRow];
    }
    return OtherCell<T>(AField.FIndex);
}

// No row, a row being edited, or a closed set.
template <class T> Q_NEVER_INLINE T TDataSet::OtherCell(int AIndex) const
{
    if (!Editing()) {
        CheckActive();
        return T();
    }
    // The buffer holds Null or a value of the field's storage type.
    const QVariant& value = FBuffer[static_cast<size_t>(AIndex)];
    if constexpr (std::is_same_v<T, int64_t>)
        return static_cast<int64_t>(value.value<qlonglong>());
    else
        return value.value<T>();
}

inline bool TField::IsNull() const
{
    return FDataSet->FieldIsNull(FIndex);
}

inline QString TField::AsString() const
{
    if (FStorage == TFieldStorage::fsText)
        return FDataSet->CurrentCell<QString>(*this);
    return ConvertToString();
}

inline int32_t TField::AsInteger() const
{
    if (FStorage == TFieldStorage::fsInt32)
        return FDataSet->CurrentCell<int32_t>(*this);
    return ConvertToInteger();
}

inline double TField::AsFloat() const
{
    if (FStorage == TFieldStorage::fsDouble)
        return FDataSet->CurrentCell<double>(*this);
    return ConvertToFloat();
}
