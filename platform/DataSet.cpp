/*
 * Keeps a set of rows in a column store and moves a cursor over them, fetching rows on demand.
 * FOrder lists the store's slots in row order, FView lists those that pass the filter, and
 * FCurrent indexes whichever of the two View() gives. A fetch appends to FOrder, and AcceptNewRows
 * must follow it to filter the new rows and report a row that did not fit. Edits collect in
 * FBuffer and reach the store in DoPost, after the ApplyPost hook has accepted them. Moves run
 * through Scroll, which ends a pending edit first, then calls the scroll handlers and tells the
 * data sources.
 */
#include "DataSet.h"

#include "AnsiCodePage.h"
#include "FilterExpression.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// Serial numbers of stored rows, unique in the process, so that a bookmark never
// finds a row that took the place of a deleted one, nor a row of another set.
std::atomic<uint64_t> GRowSerial{0};

// A value of a sort key as the sort compares it; Size -1 is Null.
struct TSortValue {
    // The sort key's storage decides which member is in use; Int serves both integer sizes and
    // booleans. Text and Bytes point into the store's cells, so the store must not change while
    // such values are in use.
    union {
        int64_t Int;
        double Float;
        const QChar* Text;
        const QByteArray* Bytes;
    };
    // For a text this is its length; for other values that are not Null it is just 0.
    qsizetype Size = -1;
};

// Three-way comparison built from < alone: Order(3, 5) is -1, Order(5, 3) is 1 and Order(5, 5) is
// 0.
template <class T> inline int Order(const T& A, const T& B)
{
    return A < B ? -1 : (B < A ? 1 : 0);
}

// Runs a handler on a copy, so that the handler may replace itself.
template <class TEvent, class TArg> inline void Fire(const TEvent& AEvent, TArg* AArg)
{
    if (AEvent) {
        TEvent handler = AEvent;
        handler(AArg);
    }
}

} // namespace

// Returns a reference even when no handler is allocated, by way of one shared empty handler that
// lives as long as the program.
const TDataSetNotifyEvent& TDataSet::ScrollHandler(const TScrollHandler& AHandler)
{
    static const TDataSetNotifyEvent none;
    return AHandler ? *AHandler : none;
}

void TDataSet::ReplaceScrollHandler(TScrollHandler& AHandler, TDataSetNotifyEvent&& AValue)
{
    // FireScroll calls the handler in place, so a handler that replaces itself must not be
    // destroyed while it runs. It is parked in the retired list, which leaves AHandler null, and
    // the code below then allocates a new one.
    if (FScrollRuns > 0 && AHandler)
        FRetiredScrollHandlers.push_back(std::move(AHandler));
    // An existing allocation is reused; an empty AValue drops it, so that a null pointer means
    // there is nothing to call.
    if (AValue && AHandler)
        *AHandler = std::move(AValue);
    else
        AHandler = AValue ? std::make_unique<TDataSetNotifyEvent>(std::move(AValue)) : nullptr;
    UpdateQuietScroll();
}

// Calls the handler without the copy that Fire makes, as moves are frequent. FScrollRuns tells
// ReplaceScrollHandler that a call is under way.
void TDataSet::FireScroll(const TScrollHandler& AHandler)
{
    if (!AHandler)
        return;
    // The reference stays good if the handler is replaced during the call: only the owning pointer
    // moves to the retired list, not the function object itself.
    TDataSetNotifyEvent& handler = *AHandler;
    // Counting down in a destructor keeps the count right when a handler raises. Handlers may move
    // the cursor and so nest; the retired ones are freed when the outermost call ends, since an
    // inner call may not free what an outer one still runs.
    struct TRun {
        TDataSet* DataSet;
        explicit TRun(TDataSet* ADataSet) : DataSet(ADataSet) { ++DataSet->FScrollRuns; }
        ~TRun()
        {
            if (--DataSet->FScrollRuns == 0)
                DataSet->FRetiredScrollHandlers.clear();
        }
        TRun(const TRun&) = delete;
        TRun& operator=(const TRun&) = delete;
    } run(this);
    handler(this);
}

TDataSet::TDataSet()
{
    // The back pointer lets TFields::FieldByName put the set's name in its error.
    FFields.FDataSet = this;
}

TDataSet::~TDataSet()
{
    // The loop relies on DataSetDestroyed taking the source off FDataSources. Working from the
    // back avoids holding an iterator while the list shrinks.
    while (!FDataSources.empty())
        FDataSources.back()->DataSetDestroyed();
    // A subclass's InternalClose ran in its own destructor; here only the cache goes.
    SetState(TDataSetState::dsInactive);
    ClearRows();
}

// Puts the set's name before the message when it has one: a set named Orders gives "Orders: Field
// 'Id' must have a value".
void TDataSet::Raise(const QString& AMessage) const
{
    throw EDatabaseError(FName.isEmpty() ? AMessage : FName + QStringLiteral(": ") + AMessage);
}

void TDataSet::CheckActive() const
{
    if (FState == TDataSetState::dsInactive)
        Raise(QStringLiteral("Cannot perform this operation on a closed data set"));
}

// The tests run from the general to the particular, so a closed set is reported as closed rather
// than as not in edit mode.
void TDataSet::CheckEditing(const TField* AField) const
{
    CheckActive();
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        Raise(QStringLiteral("Data set not in edit or insert mode (field '%1')").arg(AField->FieldName()));
    if (AField->ReadOnly())
        Raise(QStringLiteral("Field '%1' cannot be modified").arg(AField->FieldName()));
}

void TDataSet::CheckCanModify() const
{
    CheckActive();
    if (FReadOnly)
        Raise(QStringLiteral("Cannot modify a read-only data set"));
}

// ---------------------------------------------------------------------------------------------
// Field access

bool TDataSet::OtherIsNull(int AIndex) const
{
    // A Null test for when no stored row supplies the value: while browsing the answer is Null,
    // while editing the buffer decides, and a closed set raises in CheckActive.
    if (FState == TDataSetState::dsBrowse)
        return true;
    if (!Editing()) {
        CheckActive();
        return true;
    }
    return IsNullCell(FBuffer[static_cast<size_t>(AIndex)]);
}

QVariant TDataSet::FieldValue(int AIndex) const
{
    // A set FCurrentBlock means that the current row is read from the store. It has to be null
    // during an edit, or the stored value would hide the one in FBuffer.
    if (FCurrentBlock)
        return FStore.Get(View()[static_cast<size_t>(FCurrent)], AIndex);
    if (FState == TDataSetState::dsBrowse)
        return QVariant();
    if (!Editing()) {
        CheckActive();
        return QVariant();
    }
    return FBuffer[static_cast<size_t>(AIndex)];
}

// Does no checking or converting of its own: TField::SetValue calls CheckEditing and
// CoerceFieldValue first. The value and both marks are in place before OnChange runs, so the
// handler and the data sources read the new value.
void TDataSet::WriteField(TField* AField, QVariant&& AValue)
{
    auto index = static_cast<size_t>(AField->Index());
    FBuffer[index] = std::move(AValue);
    FWritten[index] = 1;
    // This mark makes CheckBrowseMode post the row instead of cancelling it.
    FModified = true;
    Fire(AField->OnChange(), AField);
    DataEvent(TDataEvent::deFieldChange, AField);
}

// The store is not touched until DoPost, so during an edit it still holds the values from before.
// A row being inserted has no old values.
QVariant TDataSet::FieldOldValue(int AIndex) const
{
    CheckActive();
    if (FState == TDataSetState::dsInsert || FCurrent < 0)
        return QVariant();
    return FStore.Get(View()[static_cast<size_t>(FCurrent)], AIndex);
}

// Reports that a value was written, even if it equals the old one; FieldChanged compares the
// values instead.
bool TDataSet::FieldWritten(int AIndex) const
{
    return Editing() && FWritten[static_cast<size_t>(AIndex)] != 0;
}

void TDataSet::SetFieldWritten(int AIndex, bool AValue)
{
    if (Editing())
        FWritten[static_cast<size_t>(AIndex)] = AValue ? 1 : 0;
}

bool TDataSet::FieldChanged(int AIndex) const
{
    // A new row starts with Nulls in its buffer, so in an insert a value other than Null counts as
    // changed.
    if (FState == TDataSetState::dsInsert)
        return !IsNullCell(FBuffer[static_cast<size_t>(AIndex)]);
    if (FState != TDataSetState::dsEdit || FCurrent < 0)
        return false;
    return !FStore.Holds(View()[static_cast<size_t>(FCurrent)], AIndex, FBuffer[static_cast<size_t>(AIndex)]);
}

// ---------------------------------------------------------------------------------------------
// The row store

int32_t TDataSet::NewSlot()
{
    // Takes the slot freed last, if there is one, else the next one at the end. Slot numbers
    // therefore return with other rows in them, and the fresh serial given below is what tells
    // those rows apart.
    int32_t slot;
    if (!FFreeSlots.empty()) {
        slot = FFreeSlots.back();
        FFreeSlots.pop_back();
    } else {
        slot = static_cast<int32_t>(FSerials.size());
        if (FSerials.size() == FStore.Capacity()) {
            FStore.Grow();
            // Growing can change where cells lie, and the fields keep a copy of their offsets.
            SyncCellOffsets();
        }
        FSerials.push_back(0);
        FVisible.push_back(0);
    }
    if (FNextSerial == FSerialEnd) {
        // Serials are taken in batches: unique all the same, without a shared
        // counter touched for every row.
        constexpr uint64_t batch = 256;
        // The counter starts at 0, so the first batch gives FNextSerial 1 and FSerialEnd 257,
        // which are the serials 1 to 256. Serial 0 is not handed out and can mark a free slot.
        // Relaxed ordering is enough because only uniqueness matters.
        FNextSerial = GRowSerial.fetch_add(batch, std::memory_order_relaxed) + 1;
        FSerialEnd = FNextSerial + batch;
    }
    FSerials[static_cast<size_t>(slot)] = FNextSerial++;
    return slot;
}

// Refreshes the offset that each field caches. It has to follow whatever changes the store's
// layout: Grow, Clear and Reset.
void TDataSet::SyncCellOffsets()
{
    for (TField* field : FFields)
        field->FCellOffset = FStore.Offset(field->FIndex);
}

// Empties the cells, as TakeFetchedRow writes nothing for a Null and relies on finding the cell
// Null. Serial 0 makes old bookmarks fail. Taking the slot out of FOrder and FView is the caller's
// task.
void TDataSet::FreeSlot(int32_t ASlot)
{
    FStore.ClearRow(ASlot);
    FSerials[static_cast<size_t>(ASlot)] = 0;
    FVisible[static_cast<size_t>(ASlot)] = 0;
    FFreeSlots.push_back(ASlot);
}

// Copies the stored row into the one scratch row FHookRow. The returned cells hold until the next
// call or until FHookRow is cleared, which the posting and deleting code does once its hook is
// done.
TConstRowCells TDataSet::RowValues(int32_t ASlot)
{
    FHookRow.resize(FColumnCount);
    for (size_t i = 0; i < FColumnCount; ++i)
        FHookRow[i] = FStore.Get(ASlot, static_cast<int>(i));
    return TConstRowCells(FHookRow.data(), 1);
}

// Converts every value of the row to its field's storage type (Null stays
// Null); raises EConvertError naming the field for a value that does not fit.
void TDataSet::NormalizeRow(TRowCells ARow) const
{
    for (int i = 0; i < FFields.Count(); ++i) {
        QVariant& cell = ARow[i];
        if (IsNullCell(cell))
            continue;
        // Most values come as the field stores them.
        if (cell.metaType() == FCellTypes[static_cast<size_t>(i)] && !cell.isNull())
            continue;
        const TField* field = FFields.FList[static_cast<size_t>(i)];
        cell = CoerceFieldValue(field->DataType(), cell, field->FieldName());
    }
}

// Hands out the scratch row to be filled. It enters the store later, with the next added row,
// LastFetchedSlot or AcceptNewRows, so the returned cells must not be used after one of those.
TRowCells TDataSet::AddFetchedRow()
{
    // The column count is 0 until BuildFields has run.
    if (FColumnCount == 0)
        Raise(QStringLiteral("Rows can only be added to an open data set"));
    if (FFetchPending)
        TakeFetchedRow();
    FFetchRow.resize(FColumnCount);
    FFetchPending = true;
    return TRowCells(FFetchRow.data(), 1);
}

// Takes the row filled since AddFetchedRow into the store, at the end of the
// order. A row whose values do not fit its fields never enters the set; the
// first such error is kept for the end of the fetch.
void TDataSet::TakeFetchedRow()
{
    // Cleared first, so that a row dropped below is not taken a second time.
    FFetchPending = false;
    // One pass, as rows come by the thousand: each value is moved out of the
    // fetched row (leaving it Null for the next one); most values come as
    // their fields store them and move on into the cells; a Null leaves the
    // new slot's cell Null.
    const int32_t slot = NewSlot();
    // Looked up after NewSlot, which may have grown the store. No further slot is taken in the
    // loop, so the block stays where it is.
    std::byte* block = FStore.RowBlock(slot);
    const size_t row = TRowStore::RowInBlock(slot);
    for (size_t i = 0; i < FColumnCount; ++i) {
        QVariant value(std::move(FFetchRow[i]));
        const QMetaType type = value.metaType();
        if (type == QMetaType())
            continue;
        const int column = static_cast<int>(i);
        if (type == FCellTypes[i]) {
            FStore.PutAt(block, row, column, value);
            continue;
        }
        const TField* field = FFields.FList[i];
        try {
            QVariant coerced = CoerceFieldValue(field->DataType(), value, field->FieldName());
            // A value that converts to nothing is left out, and the cell stays Null.
            if (coerced.isValid())
                FStore.PutAt(block, row, column, coerced);
        } catch (const EConvertError&) {
            if (!FFetchError)
                FFetchError = std::current_exception();
            // If the second of three values does not fit, the first is already in the slot and the
            // third is still in the scratch row. Freeing the slot removes the one, and the loop
            // removes the other so that it cannot turn up in the next fetched row.
            FreeSlot(slot);
            for (QVariant& rest : FFetchRow)
                rest = QVariant();
            return;
        }
    }
    AppendFetchedSlot(slot);
}

// Puts a fetched row at the end of the order.
void TDataSet::AppendFetchedSlot(int32_t ASlot)
{
    // FInSlotOrder means that FOrder[i] equals i throughout, which lets Locate scan columns block
    // by block. With 5 rows in the order the new one must be slot 5; a reused slot 2 ends the
    // property.
    FInSlotOrder = FInSlotOrder && static_cast<size_t>(ASlot) == FOrder.size();
    FOrder.push_back(ASlot);
}

int32_t TDataSet::LastFetchedSlot()
{
    // The last row may still be in the scratch row and has no slot until it is taken.
    if (FFetchPending) {
        const size_t before = FOrder.size();
        TakeFetchedRow();
        // The order did not grow, so the row did not fit its fields and was dropped. Answering the
        // row before it would mislead the caller.
        if (FOrder.size() == before)
            return -1;
        return FOrder.back();
    }
    return FOrder.empty() ? -1 : FOrder.back();
}

// A pending row is taken in first, so that the copy comes after it in the order. The source is
// named by slot and not by address, because NewSlot may grow the store.
int32_t TDataSet::AddFetchedCopy(int32_t ASourceSlot)
{
    if (FFetchPending)
        TakeFetchedRow();
    const int32_t slot = NewSlot();
    FStore.CopyRow(ASourceSlot, slot);
    AppendFetchedSlot(slot);
    return slot;
}

// Appends a copy of the other set's current row, matching columns by position. Surplus columns of
// the source are ignored, and surplus columns here stay Null.
int32_t TDataSet::AddFetchedCopyOf(const TDataSet& ASource)
{
    if (ASource.FState != TDataSetState::dsBrowse || ASource.FCurrent < 0)
        Raise(QStringLiteral("The source of a copied row has no current row"));
    if (FFetchPending)
        TakeFetchedRow();
    const int32_t from = ASource.View()[static_cast<size_t>(ASource.FCurrent)];
    const int columns = static_cast<int>(std::min(FColumnCount, ASource.FColumnCount));
    // Most sets share the other's types: their cells are copied as they are.
    int same = 0;
    // Counts the leading columns whose storage agrees. With int32, text, double here and int32,
    // text, text there, same is 2: two cells are copied as they are and the third goes through
    // conversion.
    while (same < columns && FStore.Storage(same) == ASource.FStore.Storage(same))
        ++same;
    const int32_t slot = NewSlot();
    FStore.CopyRowFrom(ASource.FStore, from, slot, same);
    {
        // The slot is not in FOrder yet, so freeing it is all it takes to undo a conversion that
        // raises.
        const TUndoOnError freed([this, slot] { FreeSlot(slot); }, "freeing the row of a failed copy");
        for (int c = same; c < columns; ++c) {
            const QVariant value = ASource.FStore.Get(from, c);
            if (value.isValid())
                SetFetchedCell(slot, c, value);
        }
    }
    AppendFetchedSlot(slot);
    return slot;
}

// Converts only when the type differs from the one the cell stores. A value that does not fit
// raises at once, unlike in TakeFetchedRow, which keeps the error for the end of the fetch.
void TDataSet::SetFetchedCell(int32_t ASlot, int AColumn, const QVariant& AValue)
{
    const TField* field = FFields.FList[static_cast<size_t>(AColumn)];
    if (!AValue.isValid() || AValue.metaType() == FCellTypes[static_cast<size_t>(AColumn)])
        FStore.Set(ASlot, AColumn, AValue);
    else
        FStore.Set(ASlot, AColumn, CoerceFieldValue(field->DataType(), AValue, field->FieldName()));
}

// Completes a fetch: takes in the pending row and filters the rows from AFromOrderIndex to the
// end, which works because fetched rows are appended. Without ARaise a kept conversion error is
// dropped, as the caller is already raising another.
void TDataSet::AcceptNewRows(size_t AFromOrderIndex, bool ARaise)
{
    if (FFetchPending)
        TakeFetchedRow();
    // A growing first block moved its rows.
    SyncCurrentRow();
    if (FFilterActive) {
        for (size_t k = AFromOrderIndex; k < FOrder.size(); ++k) {
            int32_t slot = FOrder[k];
            bool visible = PassesFilter(slot);
            FVisible[static_cast<size_t>(slot)] = visible ? 1 : 0;
            if (visible)
                FView.push_back(slot);
        }
    }
    // The rows around one that did not fit entered the set; the first such
    // error is raised afterwards.
    std::exception_ptr error = FFetchError;
    // Cleared before raising, so that the same error is not reported again by the next fetch.
    FFetchError = nullptr;
    if (error && ARaise)
        std::rethrow_exception(error);
}

// Fetches until at least one more row is visible or the source is exhausted. With a filter on, a
// fetch of 50 rows of which none passes leads straight to another fetch. The result tells whether
// the visible rows grew.
bool TDataSet::FetchMore()
{
    size_t viewBefore = View().size();
    while (!FAllFetched && View().size() == viewBefore) {
        size_t orderBefore = FOrder.size();
        bool more = false;
        {
            // The fetch's own error is the one raised.
            const TUndoOnError accepted([this, orderBefore] { AcceptNewRows(orderBefore, false); },
                                        "taking in the rows fetched before a failed fetch");
            more = FetchRow();
        }
        // A conversion error raised here leaves FAllFetched false, so a later call goes on
        // fetching after the bad row.
        AcceptNewRows(orderBefore, true);
        // A fetch that adds nothing counts as the end even if it promises more; otherwise the loop
        // might not stop.
        if (!more || FOrder.size() == orderBefore)
            FAllFetched = true;
    }
    return View().size() > viewBefore;
}

// FetchMore returns as soon as a visible row arrives, hence the loop.
void TDataSet::FetchAll()
{
    while (!FAllFetched)
        FetchMore();
}

// Forgets rows and edits but not the serial counters. Rows loaded afterwards get new serials, so a
// bookmark taken before does not match a new row in the same slot.
void TDataSet::ClearRows()
{
    FStore.Clear();
    SyncCellOffsets();
    FSerials.clear();
    FFreeSlots.clear();
    FOrder.clear();
    FInSlotOrder = true;
    FView.clear();
    FVisible.clear();
    FBuffer.clear();
    FWritten.clear();
    FFetchRow.clear();
    FFetchPending = false;
    FFetchError = nullptr;
    SetCurrent(-1);
}

// Checks the whole order, for use after a sort, when the flag cannot be kept up step by step.
bool TDataSet::OrderIsSlotOrder() const
{
    for (size_t i = 0; i < FOrder.size(); ++i)
        if (FOrder[i] != static_cast<int32_t>(i))
            return false;
    return true;
}

// Makes the fields match the definitions. When names, types and sizes are the same as before, the
// TField objects are kept, so pointers to them and handlers set on them survive a close and
// reopen.
void TDataSet::BuildFields()
{
    int count = FFieldDefs.Count();
    if (count == 0)
        Raise(QStringLiteral("The data set has no field definitions"));
    bool same = FFields.Count() == count;
    for (int i = 0; same && i < count; ++i) {
        const TFieldDef& def = FFieldDefs[i];
        const TField* field = FFields.FList[static_cast<size_t>(i)];
        same = field->FieldName() == def.Name() && field->DataType() == def.DataType() && field->Size() == def.Size();
    }
    if (same) {
        // Required is not part of the comparison above and may have changed, so it is copied over.
        for (int i = 0; i < count; ++i)
            FFields.FList[static_cast<size_t>(i)]->SetRequired(FFieldDefs[i].Required());
    } else {
        FFields.Clear();
        std::vector<std::unique_ptr<TField>> fields;
        fields.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            fields.push_back(std::unique_ptr<TField>(new TField(this, FFieldDefs[i], i)));
        // a field is named as its definition
        FFields.AddAll(std::move(fields), FFieldDefs.NameIndex());
    }
    FColumnCount = static_cast<size_t>(count);
    std::vector<TFieldStorage> storages;
    FCellTypes.clear();
    for (const TField* field : FFields) {
        storages.push_back(field->Storage());
        // The value type that a column can store without conversion; TakeFetchedRow,
        // SetFetchedCell and NormalizeRow test against it.
        FCellTypes.push_back(AsIsValueType(field->DataType()));
    }
    FStore.Reset(storages);
    SyncCellOffsets();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::Open()
{
    // The steps depend on each other. InternalOpen comes first, as the field definitions must be
    // there for BuildFields; the filter and the sort keys then need the fields, and fetching needs
    // all three.
    if (Active())
        return;
    InternalOpen();
    {
        // From here on a failure leaves the set closed and gives InternalClose the chance to
        // release what InternalOpen acquired.
        const TUndoOnError closed(
            [this] {
                SetState(TDataSetState::dsInactive);
                ClearRows();
                SetFilterActive(false);
                InternalClose();
            },
            "closing a data set that failed to open");
        BuildFields();
        if (FFilterExpr)
            BindFilter(*FFilterExpr);
        try {
            // Sort keys hold column numbers, which can differ from one opening to the next, so
            // they are compiled again from the field names.
            FSortKeys = CompileSortKeys(FSortFields);
        } catch (const EDatabaseError&) {
            // The structure changed under a kept sort order: the order goes.
            FSortFields.clear();
            FSortKeys.clear();
        }
        ClearRows();
        SetState(TDataSetState::dsBrowse);
        FModified = false;
        FAllFetched = false;
        // The filter takes effect only when it is switched on and has an expression that is not
        // empty. It must be settled before the first fetch, which filters rows as they arrive.
        SetFilterActive(FFiltered && FFilterExpr && !FFilterExpr->IsEmpty());
        // ApplySort fetches every row, so opening a set with a sort order loads it whole.
        if (!FSortKeys.empty())
            ApplySort();
        SetCurrent((!View().empty() || FetchMore()) ? 0 : -1);
        FBof = true;
        FEof = FCurrent < 0;
    }
    // Sent after the guarded block has ended, so an error in a data source does not close the set
    // again.
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // A pending edit is thrown away, not posted. Code that wants it kept has to post before
    // closing.
    DiscardEdit();
    auto finish = [this] {
        SetState(TDataSetState::dsInactive);
        ClearRows();
        FBof = true;
        FEof = true;
        FModified = false;
        SetFilterActive(false);
        // Only the compiled keys go. FSortFields stays, so the next Open sorts the same way.
        FSortKeys.clear();
        FCollator.reset();
    };
    // Runs when the scope ends, also when InternalClose raises, so the set becomes inactive either
    // way. The rows are still there while InternalClose runs.
    const TClosingCall closed(
        [this, &finish] {
            finish();
            DataEvent(TDataEvent::deUpdateState);
        },
        "ending the close of a data set");
    InternalClose();
}

void TDataSet::SetActive(bool AValue)
{
    if (AValue)
        Open();
    else
        Close();
}

// ---------------------------------------------------------------------------------------------
// Moving

template <class TMove> void TDataSet::Scroll(TMove AMove)
{
    // The common frame of all cursor moves. Ending the edit comes first because a post may raise,
    // and then neither handler runs and the cursor stays. The handlers and the event also fire
    // when AMove finds nowhere to go.
    CheckActive();
    if (FState != TDataSetState::dsBrowse)
        CheckBrowseMode();
    FireScroll(FBeforeScroll);
    AMove();
    FireScroll(FAfterScroll);
    DataEvent(TDataEvent::deDataSetScroll);
}

// Does not check the index; callers pass one that they have found or tested in View().
void TDataSet::MoveTo(int AIndex)
{
    Scroll([this, AIndex] {
        SetCurrent(AIndex);
        FBof = false;
        FEof = false;
    });
}

void TDataSet::First()
{
    Scroll([this] {
        // Row 0 is enough here, so at most the first visible row is fetched rather than the whole
        // set.
        SetCurrent((!View().empty() || FetchMore()) ? 0 : -1);
        FBof = true;
        FEof = FCurrent < 0;
    });
}

void TDataSet::Last()
{
    // The last row is known only when everything has been fetched. An empty set gives size 0 and
    // so index -1, with both end flags set.
    Scroll([this] {
        FetchAll();
        SetCurrent(static_cast<int>(View().size()) - 1);
        FEof = true;
        FBof = FCurrent < 0;
    });
}

void TDataSet::StepNext()
{
    Scroll([this] {
        // FEof is not set by reaching the last row but by stepping past it. With three rows and
        // FCurrent 2, a step leaves the cursor at 2 and sets FEof. An empty set, with FCurrent -1,
        // takes the same branch.
        if (FCurrent >= 0 && (FCurrent + 1 < static_cast<int>(View().size()) || FetchMore())) {
            SetCurrent(FCurrent + 1);
            FBof = false;
            FEof = false;
        } else {
            FEof = true;
        }
    });
}

// Needs no fetch, as the rows before the cursor are already held. Trying to go before the first
// row leaves the cursor there and sets FBof.
void TDataSet::Prior()
{
    Scroll([this] {
        if (FCurrent > 0) {
            SetCurrent(FCurrent - 1);
            FBof = false;
            FEof = false;
        } else {
            FBof = true;
        }
    });
}

// Fetches until one visible row is found, so the answer takes the filter into account without
// loading the whole set.
bool TDataSet::IsEmpty()
{
    CheckActive();
    return View().empty() && !FetchMore();
}

// Fetches everything to count, and counts only the rows that pass the filter.
int TDataSet::RecordCount()
{
    CheckActive();
    FetchAll();
    return static_cast<int>(View().size());
}

// Counts from 1. The answer is 0 when closed, when inserting and, through FCurrent -1, when there
// is no current row.
int TDataSet::RecNo() const
{
    if (FState == TDataSetState::dsInactive || FState == TDataSetState::dsInsert)
        return 0;
    return FCurrent + 1;
}

void TDataSet::SetRecNo(int AValue)
{
    CheckActive();
    // Fetches only as far as the wanted row. A number still too high after that is out of range.
    while (AValue > static_cast<int>(View().size()) && FetchMore()) {
    }
    if (AValue < 1 || AValue > static_cast<int>(View().size()))
        throw EArgumentOutOfRangeException::ForIndex(AValue, static_cast<qsizetype>(View().size()));
    MoveTo(AValue - 1);
}

// The result may be lower than AMinCount when the source runs out, or higher, as one fetch may
// bring several rows.
int TDataSet::FetchRecords(int AMinCount)
{
    CheckActive();
    while (static_cast<int>(View().size()) < AMinCount && FetchMore()) {
    }
    return static_cast<int>(View().size());
}

// Reads any visible row without moving the cursor. The value comes from the store, so changes not
// yet posted do not show.
QVariant TDataSet::RecordValue(int ARecIndex, int AFieldIndex)
{
    CheckActive();
    while (ARecIndex >= static_cast<int>(View().size()) && FetchMore()) {
    }
    if (ARecIndex < 0 || ARecIndex >= static_cast<int>(View().size()))
        throw EArgumentOutOfRangeException::ForIndex(ARecIndex, static_cast<qsizetype>(View().size()));
    if (AFieldIndex < 0 || AFieldIndex >= FieldCount())
        throw EArgumentOutOfRangeException::ForIndex(AFieldIndex, FieldCount());
    return FStore.Get(View()[static_cast<size_t>(ARecIndex)], AFieldIndex);
}

// ---------------------------------------------------------------------------------------------
// Editing

void TDataSet::Edit()
{
    // Starting an edit during an edit or insert changes nothing. On an empty set it becomes an
    // insert, so a user can type into a set that has no rows.
    CheckActive();
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        return;
    CheckCanModify();
    if (FCurrent < 0) {
        Insert();
        return;
    }
    const int32_t slot = View()[static_cast<size_t>(FCurrent)];
    // The whole row is copied into the buffer, so that Cancel need only drop the buffer and the
    // store keeps the old values for FieldOldValue.
    FBuffer.resize(FColumnCount);
    for (int i = 0; i < static_cast<int>(FColumnCount); ++i)
        FBuffer[static_cast<size_t>(i)] = FStore.Get(slot, i);
    FWritten.assign(FColumnCount, 0);
    SetState(TDataSetState::dsEdit);
    FModified = false;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::BeginInsert(bool AAppend)
{
    // Sets up an empty buffer; nothing enters the store or the order before DoPost. FCurrent keeps
    // pointing at the row that was current, which is how Cancel gets back to it.
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    // Without this the new row would land before rows that have yet to be fetched.
    if (AAppend)
        FetchAll();
    FireScroll(FBeforeScroll);
    // Remembers a slot, as with a filter on an index among the visible rows is no index into
    // FOrder. It is -1 when appending and also when there is no current row; PlaceSlot then puts
    // the row at the end.
    FInsertBeforeSlot = (!AAppend && FCurrent >= 0) ? View()[static_cast<size_t>(FCurrent)] : -1;
    FBuffer.clear();
    FBuffer.resize(FColumnCount);
    FWritten.assign(FColumnCount, 0);
    SetState(TDataSetState::dsInsert);
    FModified = false;
    FBof = false;
    FEof = false;
    DataEvent(TDataEvent::deUpdateState);
    // Fired once the state is dsInsert, so the handler can fill in default values. A value set
    // there marks the row as modified, so leaving the row then posts it.
    Fire(FAfterInsert, this);
    FireScroll(FAfterScroll);
}

void TDataSet::Insert()
{
    BeginInsert(false);
}

void TDataSet::Append()
{
    BeginInsert(true);
}

// Ends a pending edit before something that needs the browse state. The data sources first write
// what they still hold, which may set FModified, so that is tested afterwards. An insert in which
// nothing was written is cancelled and leaves no empty row.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    DataEvent(TDataEvent::deUpdateRecord);
    if (FModified)
        DoPost();
    else
        Cancel();
}

void TDataSet::UpdateRecord()
{
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    DataEvent(TDataEvent::deUpdateRecord);
}

// Posts even when nothing was modified, where CheckBrowseMode would cancel.
void TDataSet::Post()
{
    CheckActive();
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    DataEvent(TDataEvent::deUpdateRecord);
    DoPost();
}

// Checks the row, passes a copy to the ApplyPost hook and only then stores it. An error up to and
// including NormalizeRow leaves the set in its edit state with the buffer intact, so the user can
// correct the row and post again.
void TDataSet::DoPost()
{
    Fire(FBeforePost, this);
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return; // a handler ended the edit itself
    // Comes after BeforePost so that the handler can still supply a missing value.
    for (const TField* field : FFields)
        if (field->Required() && IsNullCell(FBuffer[static_cast<size_t>(field->Index())]))
            Raise(QStringLiteral("Field '%1' must have a value").arg(field->FieldName()));

    bool inserting = FState == TDataSetState::dsInsert;
    int32_t slot = inserting ? -1 : View()[static_cast<size_t>(FCurrent)];
    // The hook works on a copy, so that a failing hook leaves the edits as they
    // were. The copy's vector is kept from post to post.
    std::vector<QVariant> row;
    // Taking the vector out of FPostRow means that a post begun inside the hook cannot overwrite
    // this row.
    row.swap(FPostRow);
    row.assign(FBuffer.begin(), FBuffer.end());
    {
        const TClosingCall hookDone([this] { FHookRow.clear(); }, "clearing the row of a post hook");
        // The hook gets the stored values as the old row, an empty one for an insert, and may
        // change the new row.
        ApplyPost(inserting ? TUpdateKind::ukInsert : TUpdateKind::ukModify,
                  inserting ? TConstRowCells() : RowValues(slot), TRowCells(row.data(), 1));
    }
    // Must follow the hook, which can put in values of another type.
    NormalizeRow(TRowCells(row.data(), 1));

    // Every value has its field's storage type now, so storing cannot fail halfway.
    if (inserting)
        slot = NewSlot();
    // The values are moved out of the row, which is why it is cleared and can serve the next post.
    FStore.TakeRow(slot, row.data(), inserting);
    row.clear();
    FPostRow.swap(row);
    int fallback = 0;
    // Uses FCurrent as the row's old position, so the cursor may not move before this.
    int index = PlaceSlot(slot, inserting, fallback);
    SetState(TDataSetState::dsBrowse);
    FModified = false;
    FBuffer.clear();
    FWritten.clear();
    SetCursorAfterChange(index, fallback);
    // The events and AfterPost come last, when state, order and cursor agree again and handlers
    // may move or edit.
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(FAfterPost, this);
}

// Drops the edit without telling anyone; callers send the events they need. The insert position
// must go too, or a later row could be placed by it.
void TDataSet::DiscardEdit()
{
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        SetState(TDataSetState::dsBrowse);
    FBuffer.clear();
    FWritten.clear();
    FModified = false;
    FInsertBeforeSlot = -1;
}

void TDataSet::Cancel()
{
    CheckActive();
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    bool inserting = FState == TDataSetState::dsInsert;
    DiscardEdit();
    // BeginInsert cleared both end flags, so they are set anew. After a cancelled edit they are
    // still right, as the cursor did not move.
    if (inserting) {
        FBof = FCurrent < 0;
        FEof = FCurrent < 0;
    }
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deRecordChange);
    Fire(FAfterCancel, this);
}

// Empties the cached rows without calling ApplyDelete.
void TDataSet::DropRows()
{
    CheckActive();
    if (Editing())
        Raise(QStringLiteral("Rows cannot be dropped while one is being edited"));
    ClearRows();
    // Otherwise the next move would fetch and bring rows back.
    FAllFetched = true;
    FBof = true;
    FEof = true;
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::Delete()
{
    CheckActive();
    // A row being inserted is not stored yet, so deleting it amounts to cancelling.
    if (FState == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (FCurrent < 0)
        Raise(QStringLiteral("Cannot delete from an empty data set"));
    CheckCanModify();
    Fire(FBeforeDelete, this);
    FireScroll(FBeforeScroll);
    // Tested again because the two handlers above may have emptied the set.
    if (FCurrent < 0)
        return;
    int32_t slot = View()[static_cast<size_t>(FCurrent)];
    {
        const TClosingCall hookDone([this] { FHookRow.clear(); }, "clearing the row of a delete hook");
        // Called before anything in memory changes: if the hook raises, the row and the cursor
        // stay as they were.
        ApplyDelete(RowValues(slot));
    }

    bool wasEditing = FState == TDataSetState::dsEdit;
    DiscardEdit();
    // Must be worked out before the row leaves the lists, as both the index and the size refer to
    // them.
    bool wasLast = FCurrent == static_cast<int>(View().size()) - 1;
    // Without a filter FCurrent indexes FOrder directly; with one it indexes FView, and the row's
    // place in FOrder has to be searched for.
    auto position = FFilterActive ? std::find(FOrder.begin(), FOrder.end(), slot) : FOrder.begin() + FCurrent;
    // Taking the last row from slots 0, 1, 2 leaves 0, 1, still in slot order; taking the middle
    // one leaves 0, 2, which is not.
    FInSlotOrder = FInSlotOrder && position + 1 == FOrder.end();
    FOrder.erase(position);
    if (FFilterActive)
        FView.erase(FView.begin() + FCurrent);
    FreeSlot(slot);
    // When the last row held is deleted, the one after it may simply not be fetched yet. If there
    // is one, the cursor goes to it and the end is not reached.
    if (FCurrent >= static_cast<int>(View().size()) && FetchMore())
        wasLast = false;
    int size = static_cast<int>(View().size());
    if (size == 0) {
        SetCurrent(-1);
        FBof = true;
        FEof = true;
    } else {
        // The following row has moved into the deleted one's index. With five rows and nothing
        // left to fetch, deleting index 4 puts the cursor on 3 and sets FEof.
        SetCurrent(std::min(FCurrent, size - 1));
        FBof = false;
        FEof = wasLast;
    }
    if (wasEditing)
        DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(FAfterDelete, this);
    FireScroll(FAfterScroll);
}

// Values go to the fields by position. Fewer values than fields are allowed; a missing or invalid
// one leaves the field Null or as the AfterInsert handler set it.
void TDataSet::AppendRecord(const QVariantList& AValues)
{
    CheckActive();
    if (AValues.size() > FieldCount())
        Raise(QStringLiteral("%1 values given for %2 fields").arg(AValues.size()).arg(FieldCount()));
    Append();
    const TUndoOnError discarded(
        [this] {
            // The row may already be stored when a handler called after the post raises, and then
            // there is no insert left to discard.
            if (FState == TDataSetState::dsInsert)
                DiscardEdit();
            FBof = FEof = FCurrent < 0;
        },
        "discarding a row that failed to append");
    for (int i = 0; i < AValues.size(); ++i)
        if (AValues[i].isValid())
            FFields.FList[static_cast<size_t>(i)]->SetValue(AValues[i]);
    Post();
}

// Puts a stored row into the order and, when it passes the filter, among the
// visible rows. Answers its index among the visible rows, or -1 with the index
// where it would be in AFallbackIndex.
int TDataSet::PlaceSlot(int32_t ASlot, bool ANew, int& AFallbackIndex)
{
    const bool sorted = !FSortKeys.empty();
    auto less = [this](int32_t A, int32_t B) { return CompareSlots(A, B) < 0; };
    // A row that does not stay visible leaves the cursor at the place it had:
    // on the row that followed an edited row, on the row current before an insert.
    AFallbackIndex = FCurrent;
    // An unsorted edited row keeps its place, so all that can change is whether it still passes
    // the filter.
    if (!ANew) {
        if (!sorted) {
            if (!FFilterActive || PassesFilter(ASlot))
                return FCurrent;
            FVisible[static_cast<size_t>(ASlot)] = 0;
            FView.erase(FView.begin() + FCurrent);
            return -1;
        }
        // A sorted row is taken out and put back where its new values belong.
        FOrder.erase(std::find(FOrder.begin(), FOrder.end(), ASlot));
        // Set without checking whether the row returns to the same place. The flag only permits a
        // faster scan in Locate, so false costs time but not correctness.
        FInSlotOrder = false;
        if (FFilterActive)
            FView.erase(FView.begin() + FCurrent);
    }

    int viewIndex;
    if (sorted) {
        // The new row goes after its equals: 20 put into 10, 20, 20, 30 gets index 3. The binary
        // search needs the order to be sorted, which is why an edited row with its new values was
        // taken out first.
        auto pos = std::upper_bound(FOrder.begin(), FOrder.end(), ASlot, less);
        viewIndex = static_cast<int>(pos - FOrder.begin());
        FInSlotOrder = FInSlotOrder && pos == FOrder.end() && static_cast<size_t>(ASlot) == FOrder.size();
        FOrder.insert(pos, ASlot);
    } else if (FInsertBeforeSlot >= 0) {
        FInSlotOrder = false;
        if (FFilterActive) {
            // The slot remembered by BeginInsert is looked up, as FCurrent counts visible rows
            // only. Hidden rows just before it stay in front of the new one.
            FOrder.insert(std::find(FOrder.begin(), FOrder.end(), FInsertBeforeSlot), ASlot);
        } else {
            FOrder.insert(FOrder.begin() + FCurrent, ASlot);
        }
        viewIndex = FCurrent;
    } else {
        FInSlotOrder = FInSlotOrder && static_cast<size_t>(ASlot) == FOrder.size();
        FOrder.push_back(ASlot);
        // Without a filter View() is FOrder and already includes the new row: 4 rows become 5 and
        // the index is 4. With a filter FView lacks it still, so 4 visible rows give index 4 as
        // well.
        viewIndex = static_cast<int>(View().size()) - (FFilterActive ? 0 : 1);
    }
    FInsertBeforeSlot = -1;
    if (!FFilterActive)
        return viewIndex;

    bool visible = PassesFilter(ASlot);
    FVisible[static_cast<size_t>(ASlot)] = visible ? 1 : 0;
    // The index found above counts the hidden rows too, so the place is searched for again among
    // the visible ones.
    if (sorted)
        viewIndex = static_cast<int>(std::upper_bound(FView.begin(), FView.end(), ASlot, less) - FView.begin());
    if (!visible)
        return -1;
    FView.insert(FView.begin() + viewIndex, ASlot);
    return viewIndex;
}

// A negative AIndex means that the changed row is not visible. The fallback is cut to the last
// row, since the row that left may have been the last one.
void TDataSet::SetCursorAfterChange(int AIndex, int AFallbackIndex)
{
    int size = static_cast<int>(View().size());
    if (AIndex >= 0)
        SetCurrent(AIndex);
    else if (size == 0)
        SetCurrent(-1);
    else
        SetCurrent(std::min(AFallbackIndex, size - 1));
    FBof = FCurrent < 0;
    FEof = FCurrent < 0;
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

TBookmark TDataSet::GetBookmark() const
{
    // There is nothing to mark when closed, when inserting or on an empty set; the answer is then
    // a null bookmark.
    if (!Active() || FState == TDataSetState::dsInsert || FCurrent < 0)
        return TBookmark();
    int32_t slot = View()[static_cast<size_t>(FCurrent)];
    return TBookmark(slot, FSerials[static_cast<size_t>(slot)]);
}

// The slot may lie beyond the end after the rows were cleared, so its range is tested first. If
// slot 3 was marked with serial 40, then freed and reused with serial 91, the serials differ and
// the bookmark fails. FVisible counts only while a filter is active.
bool TDataSet::BookmarkValid(const TBookmark& ABookmark) const
{
    if (!Active() || ABookmark.IsNull() || ABookmark.FSlot < 0 ||
        static_cast<size_t>(ABookmark.FSlot) >= FSerials.size())
        return false;
    auto slot = static_cast<size_t>(ABookmark.FSlot);
    return FSerials[slot] == ABookmark.FSerial && (!FFilterActive || FVisible[slot] != 0);
}

int TDataSet::IndexInView(int32_t ASlot) const
{
    const auto& view = View();
    // Spares the linear search in the common case that the row is the current one.
    if (FCurrent >= 0 && view[static_cast<size_t>(FCurrent)] == ASlot)
        return FCurrent;
    auto pos = std::find(view.begin(), view.end(), ASlot);
    return pos == view.end() ? -1 : static_cast<int>(pos - view.begin());
}

void TDataSet::GotoBookmark(const TBookmark& ABookmark)
{
    // The pending edit ends before the bookmark is tested, as a post can move the row or make the
    // filter hide it.
    CheckBrowseMode();
    int index = BookmarkValid(ABookmark) ? IndexInView(ABookmark.FSlot) : -1;
    if (index < 0)
        Raise(QStringLiteral("Record not found: the bookmark is no longer valid"));
    MoveTo(index);
}

// ---------------------------------------------------------------------------------------------
// Locate

namespace {

// One key of a search, converted once so that rows are compared without conversions. Storage tells
// which value member counts, Int serving integers and booleans; Case and Partial apply to texts.
struct TLocateKey {
    int Index = 0;
    TFieldStorage Storage = TFieldStorage::fsText;
    bool IsNull = false;
    int64_t Int = 0;
    double Float = 0;
    QString Text;
    QByteArray Bytes;
    Qt::CaseSensitivity Case = Qt::CaseSensitive;
    bool Partial = false;
};

// Compares one row with one key, for searches over several fields. A Null key matches Null cells
// and nothing else, whatever the storage.
bool KeyMatches(const TRowStore& AStore, int32_t ASlot, const TLocateKey& AKey)
{
    const bool isNull = AStore.IsNull(ASlot, AKey.Index);
    if (isNull || AKey.IsNull)
        return isNull == AKey.IsNull;
    switch (AKey.Storage) {
    case TFieldStorage::fsInt32:
        return AStore.At<int32_t>(ASlot, AKey.Index) == AKey.Int;
    case TFieldStorage::fsInt64:
        return AStore.At<int64_t>(ASlot, AKey.Index) == AKey.Int;
    case TFieldStorage::fsBoolean:
        return static_cast<int64_t>(AStore.At<bool>(ASlot, AKey.Index)) == AKey.Int;
    case TFieldStorage::fsDouble:
        return AStore.At<double>(ASlot, AKey.Index) == AKey.Float;
    case TFieldStorage::fsText: {
        const QString& s = AStore.At<QString>(ASlot, AKey.Index);
        if (AKey.Partial)
            return QStringView(s).startsWith(AKey.Text, AKey.Case);
        // Comparing the lengths first rejects most texts cheaply.
        return s.size() == AKey.Text.size() && QStringView(s).compare(AKey.Text, AKey.Case) == 0;
    }
    case TFieldStorage::fsBytes:
        return AStore.At<QByteArray>(ASlot, AKey.Index) == AKey.Bytes;
    }
    return false;
}

// The first visible row whose cell in the column matches: AMatch(cells, row)
// reads the column's cells of one block, T being their type.
template <class T, class TMatch>
int FindIn(const TRowStore& AStore, int AColumn, const std::vector<int32_t>& AView, bool AInSlotOrder, TMatch AMatch)
{
    // Takes the matcher as a template argument, so the type is settled outside the loop over the
    // rows.
    constexpr size_t rowsPerBlock = TRowStore::BlockRows;
    const size_t count = AView.size();
    if (AInSlotOrder) {
        // The rows are the slots 0, 1, 2...: the column is read block by block.
        for (size_t first = 0; first < count; first += rowsPerBlock) {
            const auto cells = AStore.BlockColumn<T>(first >> TRowStore::BlockShift, AColumn);
            // The last block may be only partly filled.
            const size_t rows = std::min(rowsPerBlock, count - first);
            for (size_t r = 0; r < rows; ++r)
                if (AMatch(cells, r))
                    return static_cast<int>(first + r);
        }
        return -1;
    }
    // The block's cells are looked up again only when the rows move to another block.
    const int32_t* view = AView.data();
    // No block has this number, so the first row causes a lookup. Slots split into a block and a
    // row in it: if a block held 256 rows, slot 600 would be row 88 of block 2.
    size_t block = SIZE_MAX;
    TRowStore::TBlockCells<T> cells{};
    for (size_t r = 0; r < count; ++r) {
        const auto slot = static_cast<size_t>(view[r]);
        if ((slot >> TRowStore::BlockShift) != block) {
            block = slot >> TRowStore::BlockShift;
            cells = AStore.BlockColumn<T>(block, AColumn);
        }
        if (AMatch(cells, slot & TRowStore::BlockMask))
            return static_cast<int>(r);
    }
    return -1;
}

// The first row whose cell equals AKey; a Null cell holds T() and is told
// apart by its bit only when the value matched.
template <class T>
int FindValue(const TRowStore& AStore, int AColumn, const std::vector<int32_t>& AView, bool AInSlotOrder, T AKey)
{
    // A key of 0 also equals the zero held in a Null cell, which the test of the bit then rejects.
    return FindIn<T>(AStore, AColumn, AView, AInSlotOrder, [AKey](const TRowStore::TBlockCells<T>& c, size_t r) {
        return c.Values[r] == AKey && c.HasValue(r);
    });
}

// Chooses the typed scan once for the whole column, where KeyMatches would choose again for each
// row.
int FindFirstMatch(const TRowStore& AStore, const std::vector<int32_t>& AView, bool AInSlotOrder,
                   const TLocateKey& AKey)
{
    const int column = AKey.Index;
    if (AKey.IsNull) {
        // Any cell type will do for the bits; the values are not read.
        return FindIn<char>(AStore, column, AView, AInSlotOrder,
                            [](const TRowStore::TBlockCells<char>& c, size_t r) { return !c.HasValue(r); });
    }
    switch (AKey.Storage) {
    case TFieldStorage::fsInt32:
        // A column of 32-bit values cannot hold such a key, and the cast would alter it:
        // 4294967297 would become 1 and find the wrong row.
        if (AKey.Int < std::numeric_limits<int32_t>::min() || AKey.Int > std::numeric_limits<int32_t>::max())
            return -1;
        return FindValue<int32_t>(AStore, column, AView, AInSlotOrder, static_cast<int32_t>(AKey.Int));
    case TFieldStorage::fsInt64:
        return FindValue<int64_t>(AStore, column, AView, AInSlotOrder, AKey.Int);
    case TFieldStorage::fsBoolean:
        return FindValue<bool>(AStore, column, AView, AInSlotOrder, AKey.Int != 0);
    case TFieldStorage::fsDouble:
        return FindValue<double>(AStore, column, AView, AInSlotOrder, AKey.Float);
    case TFieldStorage::fsText: {
        const QStringView key = AKey.Text;
        const Qt::CaseSensitivity cs = AKey.Case;
        if (AKey.Partial)
            return FindIn<QString>(AStore, column, AView, AInSlotOrder,
                                   [key, cs](const TRowStore::TBlockCells<QString>& c, size_t r) {
                                       // An empty prefix fits every text, the empty one in a Null
                                       // cell included, so the bit has to be tested here too.
                                       return QStringView(c.Values[r]).startsWith(key, cs) && c.HasValue(r);
                                   });
        return FindIn<QString>(
            AStore, column, AView, AInSlotOrder, [key, cs](const TRowStore::TBlockCells<QString>& c, size_t r) {
                const QString& s = c.Values[r];
                return s.size() == key.size() && QStringView(s).compare(key, cs) == 0 && c.HasValue(r);
            });
    }
    case TFieldStorage::fsBytes:
        return FindIn<QByteArray>(AStore, column, AView, AInSlotOrder,
                                  [&AKey](const TRowStore::TBlockCells<QByteArray>& c, size_t r) {
                                      return c.Values[r] == AKey.Bytes && c.HasValue(r);
                                  });
    }
    return -1;
}

} // namespace

// Searches all visible rows from the first, wherever the cursor is, and moves to the first match.
// The field names are separated by semicolons. When nothing matches the cursor stays where it is
// and no scroll handler is called for the search.
bool TDataSet::Locate(const QString& AKeyFields, const QVariant& AKeyValues, TLocateOptions AOptions)
{
    CheckActive();
    CheckBrowseMode();
    QStringList names = AKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& name : names)
        name = name.trimmed();
    // Drops names that were only spaces: "Id; ;Name" leaves Id and Name.
    names.removeAll(QString());
    if (names.isEmpty())
        Raise(QStringLiteral("Locate needs at least one key field"));
    QVariantList values;
    // A list supplies one value for each name; a value of another type stands for a single field.
    if (AKeyValues.typeId() == QMetaType::QVariantList || AKeyValues.typeId() == QMetaType::QStringList)
        values = AKeyValues.toList();
    else
        values.append(AKeyValues);
    if (values.size() != names.size())
        Raise(QStringLiteral("Locate got %1 values for %2 key fields").arg(values.size()).arg(names.size()));

    std::vector<TLocateKey> keys;
    for (int i = 0; i < names.size(); ++i) {
        const TField& field = FieldByName(names[i]);
        TLocateKey key;
        key.Index = field.Index();
        key.Storage = field.Storage();
        const QVariant& value = values[i];
        if (!value.isValid() || value.isNull()) {
            key.IsNull = true;
        } else if (key.Storage == TFieldStorage::fsText) {
            // Text keys skip CoerceFieldValue and are compared as plain strings, so a partial key
            // can be given.
            key.Text = value.toString();
            key.Case = AOptions.testFlag(TLocateOption::loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            key.Partial = AOptions.testFlag(TLocateOption::loPartialKey);
        } else {
            QVariant coerced;
            try {
                coerced = CoerceFieldValue(field.DataType(), value, field.FieldName());
            } catch (const EConvertError&) {
                return false; // no row can hold that value
            }
            switch (key.Storage) {
            case TFieldStorage::fsInt32:
            case TFieldStorage::fsInt64:
            case TFieldStorage::fsBoolean:
                key.Int = coerced.toLongLong();
                break;
            case TFieldStorage::fsDouble:
                key.Float = coerced.toDouble();
                break;
            default:
                key.Bytes = coerced.toByteArray();
                break;
            }
        }
        keys.push_back(std::move(key));
    }

    // A match can be in a row not yet fetched, and the view must be complete before it is scanned.
    FetchAll();
    const auto& view = View();
    int found = -1;
    if (keys.size() == 1) {
        // Slot order says something about FOrder, so the block scan applies only while no filter
        // is active.
        found = FindFirstMatch(FStore, view, !FFilterActive && FInSlotOrder, keys[0]);
    } else {
        for (size_t r = 0; r < view.size() && found < 0; ++r) {
            bool all = true;
            for (size_t k = 0; k < keys.size() && all; ++k)
                all = KeyMatches(FStore, view[r], keys[k]);
            if (all)
                found = static_cast<int>(r);
        }
    }
    if (found < 0)
        return false;
    MoveTo(found);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Filtering

void TDataSet::BindFilter(TFilterExpression& AExpression) const
{
    // The columns are listed in field order, so a position in the list is also the column number
    // in the store.
    std::vector<TFilterExpression::TColumn> columns;
    columns.reserve(static_cast<size_t>(FieldCount()));
    for (const TField* field : FFields)
        columns.push_back({field->FieldName(), field->DataType()});
    AExpression.Bind(columns, FFilterOptions.testFlag(TFilterOption::foCaseInsensitive));
}

// The expression must exist and be bound. Open and SetFilter bind it even when filtering is off,
// which lets FindRecord use it then.
bool TDataSet::PassesFilter(int32_t ASlot) const
{
    return FFilterExpr->Evaluate(FStore, ASlot);
}

// Filters all stored rows afresh, keeping the order of FOrder. Without an active filter FView
// stays empty and FVisible is not brought up to date.
void TDataSet::RebuildView()
{
    FView.clear();
    if (!FFilterActive)
        return;
    FView = FOrder;
    FFilterExpr->Select(FView, FStore);
    for (int32_t slot : FOrder)
        FVisible[static_cast<size_t>(slot)] = 0;
    for (int32_t slot : FView)
        FVisible[static_cast<size_t>(slot)] = 1;
}

// Installs a filter (a null AExpression keeps the present one) and the Filtered
// flag; when the visible rows change, the cursor goes to the first visible row.
void TDataSet::ApplyFilterChange(std::unique_ptr<TFilterExpression> AExpression, bool AFiltered)
{
    // The visible rows can change only if the filter applies before or after. Setting a filter
    // text while filtering is off therefore ends no edit and calls no scroll handler.
    bool refilter = Active() && (AFiltered || FFilterActive);
    if (refilter) {
        // Runs under the old filter, and may raise before anything has been replaced.
        CheckBrowseMode();
        FireScroll(FBeforeScroll);
    }
    if (AExpression) {
        FFilterText = AExpression->Text();
        FFilterExpr = std::move(AExpression);
    }
    FFiltered = AFiltered;
    if (!Active())
        return;
    SetFilterActive(FFiltered && FFilterExpr && !FFilterExpr->IsEmpty());
    if (!refilter)
        return;
    RebuildView();
    // None of the rows held may pass the new filter, so fetching goes on until one does.
    SetCurrent((!View().empty() || FetchMore()) ? 0 : -1);
    FBof = true;
    FEof = FCurrent < 0;
    FireScroll(FAfterScroll);
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::SetFilter(const QString& AValue)
{
    if (FFilterExpr && AValue == FFilterText)
        return;
    // Parsed and bound before it is installed, so a faulty expression raises and the filter in
    // force stays. For a closed set the binding is done by Open.
    auto expression = std::make_unique<TFilterExpression>(AValue);
    if (Active())
        BindFilter(*expression);
    ApplyFilterChange(std::move(expression), FFiltered);
}

void TDataSet::SetFiltered(bool AValue)
{
    if (AValue == FFiltered)
        return;
    ApplyFilterChange(nullptr, AValue);
}

void TDataSet::SetFilterOptions(TFilterOptions AValue)
{
    if (AValue == FFilterOptions)
        return;
    bool refilter = Active() && FFilterActive;
    if (refilter) {
        CheckBrowseMode();
        FireScroll(FBeforeScroll);
    }
    FFilterOptions = AValue;
    // Binding anew applies the case option. It is done with filtering off as well, since
    // FindRecord uses the expression then.
    if (Active() && FFilterExpr)
        BindFilter(*FFilterExpr);
    if (!refilter)
        return;
    RebuildView();
    SetCurrent((!View().empty() || FetchMore()) ? 0 : -1);
    FBof = true;
    FEof = FCurrent < 0;
    FireScroll(FAfterScroll);
    DataEvent(TDataEvent::deDataSetChange);
}

// Steps through the rows that match the filter expression, even while filtering is off and all
// rows are visible. With no expression every row matches, so FindNext goes to the next row. When
// nothing matches, the cursor and the end flags stay.
bool TDataSet::FindRecord(bool ARestart, bool AForward)
{
    CheckActive();
    CheckBrowseMode();
    const bool any = !FFilterExpr || FFilterExpr->IsEmpty();
    auto matches = [&](int AIndex) { return any || PassesFilter(View()[static_cast<size_t>(AIndex)]); };
    if (AForward) {
        int start = ARestart ? 0 : FCurrent + 1;
        for (int i = start;; ++i) {
            // Rows are fetched as the search reaches them, so a match near the start does not load
            // the whole set.
            if (i >= static_cast<int>(View().size()) && !FetchMore())
                return false;
            if (matches(i)) {
                MoveTo(i);
                return true;
            }
        }
    }
    // Only a search from the end needs all rows; the ones before the cursor are already held.
    if (ARestart)
        FetchAll();
    int start = ARestart ? static_cast<int>(View().size()) - 1 : FCurrent - 1;
    for (int i = start; i >= 0; --i)
        if (matches(i)) {
            MoveTo(i);
            return true;
        }
    return false;
}

bool TDataSet::FindFirst()
{
    return FindRecord(true, true);
}

bool TDataSet::FindLast()
{
    return FindRecord(true, false);
}

bool TDataSet::FindNext()
{
    return FindRecord(false, true);
}

bool TDataSet::FindPrior()
{
    return FindRecord(false, false);
}

// ---------------------------------------------------------------------------------------------
// Sorting

std::vector<TDataSet::TSortKey> TDataSet::CompileSortKeys(const QList<TSortField>& AFields) const
{
    // Turns field names into column numbers and storages, so that comparisons need no lookup. An
    // unknown name raises in FieldByName.
    std::vector<TSortKey> keys;
    for (const TSortField& sortField : AFields) {
        const TField& field = FieldByName(sortField.FieldName);
        keys.push_back({field.Index(), field.Storage(), sortField.Descending});
    }
    return keys;
}

void TDataSet::Sort(const QList<TSortField>& AFields)
{
    // A closed set has no fields to check the names against; Open compiles them later.
    if (!Active()) {
        FSortFields = AFields;
        return;
    }
    // Compiled before anything changes, so an unknown field leaves the present order and a pending
    // edit alone.
    std::vector<TSortKey> keys = CompileSortKeys(AFields);
    CheckBrowseMode();
    FSortFields = AFields;
    FSortKeys = std::move(keys);
    // With no keys the rows stay in the order they have; the order in which they were fetched is
    // not restored.
    if (FSortKeys.empty())
        FCollator.reset();
    else
        ApplySort();
    DataEvent(TDataEvent::deDataSetChange);
}

// Sorts every row, hidden ones included. It compares through a table of extracted values, while
// rows posted later are placed by CompareSlots; both must give the same order, or the binary
// search in PlaceSlot would miss.
void TDataSet::ApplySort()
{
    FetchAll();
    FCollator = std::make_unique<QCollator>(QLocale());
    FCollator->setCaseSensitivity(Qt::CaseInsensitive);
    // The cursor follows its row, so the slot is kept while the indexes change.
    int32_t current = FCurrent >= 0 ? View()[static_cast<size_t>(FCurrent)] : -1;
    // The sort reads each key's values from a table by slot: numbers as they
    // are, texts and bytes as a view, so a comparison reads one entry a row.
    const size_t keyCount = FSortKeys.size();
    // Slots index the table directly, and free slots simply have unused entries. With two keys and
    // 100 slots, the second key's value for slot 7 is at 107.
    const size_t stride = FSerials.size();
    std::vector<TSortValue> values(keyCount * stride);
    for (size_t k = 0; k < keyCount; ++k) {
        TSortValue* table = values.data() + k * stride;
        const TSortKey& key = FSortKeys[k];
        for (int32_t slot : FOrder) {
            TSortValue& value = table[slot];
            if (FStore.IsNull(slot, key.Index))
                continue; // Size -1: Null
            value.Size = 0;
            switch (key.Storage) {
            case TFieldStorage::fsInt32:
                value.Int = FStore.At<int32_t>(slot, key.Index);
                break;
            case TFieldStorage::fsInt64:
                value.Int = FStore.At<int64_t>(slot, key.Index);
                break;
            case TFieldStorage::fsBoolean:
                value.Int = FStore.At<bool>(slot, key.Index) ? 1 : 0;
                break;
            case TFieldStorage::fsDouble:
                value.Float = FStore.At<double>(slot, key.Index);
                break;
            case TFieldStorage::fsText: {
                const QString& text = FStore.At<QString>(slot, key.Index);
                value.Text = text.constData();
                value.Size = text.size();
                break;
            }
            case TFieldStorage::fsBytes:
                value.Bytes = &FStore.At<QByteArray>(slot, key.Index);
                break;
            }
        }
    }
    const QCollator& collator = *FCollator;
    auto compare = [&collator](const TSortKey& AKey, const TSortValue& ALeft, const TSortValue& ARight) {
        int order;
        if (ALeft.Size < 0 || ARight.Size < 0) {
            // Null comes before every value, and after them in a descending key, as the sign is
            // turned below. Two Nulls are equal.
            order = ALeft.Size == ARight.Size ? 0 : (ALeft.Size < 0 ? -1 : 1);
        } else {
            switch (AKey.Storage) {
            case TFieldStorage::fsDouble:
                order = Order(ALeft.Float, ARight.Float);
                break;
            case TFieldStorage::fsText:
                order = collator.compare(QStringView(ALeft.Text, ALeft.Size), QStringView(ARight.Text, ARight.Size));
                break;
            case TFieldStorage::fsBytes:
                order = ALeft.Bytes->compare(*ARight.Bytes);
                break;
            default:
                order = Order(ALeft.Int, ARight.Int);
            }
        }
        return AKey.Descending ? -order : order;
    };
    const auto before = [&](int32_t A, int32_t B) {
        const TSortValue* table = values.data();
        // The first key that differs decides; the table pointer moves on to the next key's values
        // each time.
        for (size_t k = 0; k < keyCount; ++k, table += stride)
            if (int order = compare(FSortKeys[k], table[A], table[B]))
                return order < 0;
        return false;
    };
    // Rows that came in order (a source that sorts them itself) need one pass.
    if (!std::is_sorted(FOrder.begin(), FOrder.end(), before))
        std::stable_sort(FOrder.begin(), FOrder.end(), before);
    FInSlotOrder = OrderIsSlotOrder();
    if (FFilterActive) {
        // Sorting does not change which rows pass the filter, so FVisible is enough and the
        // expression is not evaluated again.
        FView.clear();
        for (int32_t slot : FOrder)
            if (FVisible[static_cast<size_t>(slot)])
                FView.push_back(slot);
    }
    if (current >= 0)
        SetCurrent(IndexInView(current));
}

// Works on the stored cells directly, for the few comparisons that placing one row takes. The
// result is 0 when all keys are equal.
int TDataSet::CompareSlots(int32_t A, int32_t B) const
{
    for (const TSortKey& key : FSortKeys)
        if (int order = CompareCells(key, A, B))
            return order;
    return 0;
}

// The order of two rows' cells of a sort key, its direction applied.
int TDataSet::CompareCells(const TSortKey& AKey, int32_t A, int32_t B) const
{
    // Has to agree with the comparison in ApplySort on Nulls, direction and collation. Text needs
    // FCollator, which ApplySort creates before any row can be placed by these keys.
    const int column = AKey.Index;
    bool xNull = FStore.IsNull(A, column);
    bool yNull = FStore.IsNull(B, column);
    int order;
    if (xNull || yNull) {
        order = xNull == yNull ? 0 : (xNull ? -1 : 1);
    } else {
        switch (AKey.Storage) {
        case TFieldStorage::fsInt32:
            order = Order(FStore.At<int32_t>(A, column), FStore.At<int32_t>(B, column));
            break;
        case TFieldStorage::fsInt64:
            order = Order(FStore.At<int64_t>(A, column), FStore.At<int64_t>(B, column));
            break;
        case TFieldStorage::fsBoolean:
            order = Order(FStore.At<bool>(A, column), FStore.At<bool>(B, column));
            break;
        case TFieldStorage::fsDouble:
            order = Order(FStore.At<double>(A, column), FStore.At<double>(B, column));
            break;
        case TFieldStorage::fsText:
            order = FCollator->compare(FStore.At<QString>(A, column), FStore.At<QString>(B, column));
            break;
        case TFieldStorage::fsBytes:
            order = FStore.At<QByteArray>(A, column).compare(FStore.At<QByteArray>(B, column));
            break;
        default:
            order = 0;
        }
    }
    return AKey.Descending ? -order : order;
}

// ---------------------------------------------------------------------------------------------
// Data sources

void TDataSet::DisableControls()
{
    // Calls nest: data sources hear again after as many calls of EnableControls.
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    // A surplus call is ignored, so the count does not go below zero.
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    // Both marks are taken and cleared before sending, so that a client that disables the controls
    // again collects new marks. Many changes made meanwhile arrive as one event of each kind.
    bool state = FPendingStateChange;
    bool data = FPendingDataChange;
    FPendingStateChange = false;
    FPendingDataChange = false;
    if (state)
        DataEvent(TDataEvent::deUpdateState);
    // A change of state may have come with other rows, so it is followed by the data event too.
    if (state || data)
        DataEvent(TDataEvent::deDataSetChange);
}

// Tells the data sources, or while controls are disabled just notes the kind of change. A
// deUpdateRecord event is then dropped altogether: it asks for pending input and is of no use
// later.
void TDataSet::SendDataEvent(TDataEvent AEvent, TField* AField)
{
    if (FDisableCount > 0) {
        if (AEvent == TDataEvent::deUpdateState)
            FPendingStateChange = true;
        else if (AEvent != TDataEvent::deUpdateRecord)
            FPendingDataChange = true;
        return;
    }
    // Goes by index and reads the size each time, since a client may add or remove sources during
    // the call and an iterator would not survive that.
    for (size_t i = 0; i < FDataSources.size(); ++i)
        FDataSources[i]->DataSetEvent(AEvent, AField);
}

// A source is listed once however often it is added, so it gets each event once.
void TDataSet::AddDataSource(IDataSetClient* ASource)
{
    if (std::find(FDataSources.begin(), FDataSources.end(), ASource) == FDataSources.end())
        FDataSources.push_back(ASource);
    UpdateQuietScroll();
}

void TDataSet::RemoveDataSource(IDataSetClient* ASource)
{
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), ASource), FDataSources.end());
    UpdateQuietScroll();
}

// The hooks do nothing here: a set that does not override them keeps its changes in memory only.
void TDataSet::ApplyPost(TUpdateKind, TConstRowCells, TRowCells) {}

void TDataSet::ApplyDelete(TConstRowCells) {}

// ---------------------------------------------------------------------------------------------
// TField and TFields: what reads or writes the set's current row, or names the set, is
// the set's work; the rest of the fields is in DataSetField.cpp.

bool TField::CanModify() const
{
    // Asks the same questions as CheckEditing, and the set's own ReadOnly too, but answers instead
    // of raising.
    TDataSetState state = FDataSet->State();
    return !FReadOnly && !FDataSet->ReadOnly() && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert);
}

QVariant TField::Value() const
{
    return FDataSet->FieldValue(FIndex);
}

void TField::SetValue(const QVariant& AValue)
{
    // The state is checked before converting, and a value that does not convert raises before the
    // buffer is touched.
    FDataSet->CheckEditing(this);
    FDataSet->WriteField(this, CoerceFieldValue(FDef.DataType(), AValue, FDef.Name()));
}

QVariant TField::OldValue() const
{
    return FDataSet->FieldOldValue(FIndex);
}

QString TField::ConvertToString() const
{
    if (IsNull())
        return QString();
    switch (FStorage) {
    case TFieldStorage::fsText:
        return FDataSet->CurrentCell<QString>(*this);
    case TFieldStorage::fsInt32:
        return QString::number(FDataSet->CurrentCell<int32_t>(*this));
    case TFieldStorage::fsInt64:
        return QString::number(FDataSet->CurrentCell<int64_t>(*this));
    case TFieldStorage::fsBoolean:
        return FDataSet->CurrentCell<bool>(*this) ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldStorage::fsDouble:
        // Dates and times are stored as doubles, so the field type and not the storage tells them
        // from numbers.
        if (IsDateTimeFieldType(FDef.DataType()))
            return DateTimeToText(FDataSet->CurrentCell<double>(*this), FDef.DataType());
        // Fifteen digits hide binary rounding: the sum of 0.1 and 0.2 prints as 0.3.
        return QString::number(FDataSet->CurrentCell<double>(*this), 'g', 15);
    case TFieldStorage::fsBytes:
        // Bytes are read in the program's legacy code page, whereas AsBytes turns text into UTF-8.
        return TAnsiCodePage::Decode(FDataSet->CurrentCell<QByteArray>(*this));
    }
    return QString();
}

// Null gives 0. Other values go through CoerceFieldValue, so a text that is no number raises an
// error naming the field.
int32_t TField::ConvertToInteger() const
{
    if (IsNull())
        return 0;
    return CoerceFieldValue(TFieldType::ftInteger, Value(), FDef.Name()).toInt();
}

// The two integer storages are read straight from the cell, without a variant and without a Null
// test; a stored Null cell holds 0. Other storages are tested for Null and converted.
int64_t TField::AsLargeInt() const
{
    if (FStorage == TFieldStorage::fsInt64)
        return FDataSet->CurrentCell<int64_t>(*this);
    if (FStorage == TFieldStorage::fsInt32)
        return FDataSet->CurrentCell<int32_t>(*this);
    if (IsNull())
        return 0;
    return CoerceFieldValue(TFieldType::ftLargeint, Value(), FDef.Name()).toLongLong();
}

double TField::ConvertToFloat() const
{
    if (IsNull())
        return 0;
    return CoerceFieldValue(TFieldType::ftFloat, Value(), FDef.Name()).toDouble();
}

bool TField::AsBoolean() const
{
    if (FStorage == TFieldStorage::fsBoolean)
        return FDataSet->CurrentCell<bool>(*this);
    if (IsNull())
        return false;
    return CoerceFieldValue(TFieldType::ftBoolean, Value(), FDef.Name()).toBool();
}

// Doubles are read as they are, whether or not the field is declared as a date; other storages are
// converted.
TDateTime TField::AsDateTime() const
{
    if (FStorage == TFieldStorage::fsDouble)
        return FDataSet->CurrentCell<double>(*this);
    if (IsNull())
        return 0;
    return CoerceFieldValue(TFieldType::ftDateTime, Value(), FDef.Name()).toDouble();
}

QByteArray TField::AsBytes() const
{
    if (FStorage == TFieldStorage::fsBytes)
        return FDataSet->CurrentCell<QByteArray>(*this);
    if (IsNull())
        return QByteArray();
    // Fields not stored as bytes give their text form in UTF-8.
    return AsString().toUtf8();
}

bool TField::Modified() const
{
    return FDataSet->FieldWritten(FIndex);
}

void TField::SetModified(bool AValue)
{
    FDataSet->SetFieldWritten(FIndex, AValue);
}

// The variant of FindField for callers that need the field to exist: it raises instead of
// returning null. The set's name goes before the message if the fields belong to a set that has
// one.
TField& TFields::FieldByName(const QString& AName) const
{
    TField* field = FindField(AName);
    if (!field) {
        QString text = QStringLiteral("Field '%1' not found").arg(AName);
        if (FDataSet && !FDataSet->Name().isEmpty())
            text = FDataSet->Name() + QStringLiteral(": ") + text;
        throw EDatabaseError(text);
    }
    return *field;
}
