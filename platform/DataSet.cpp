#include "DataSet.h"

#include "DataSource.h"
#include "FilterExpression.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <map>
#include <mutex>

namespace {

// Serial numbers of stored rows, unique in the process, so that a bookmark never
// finds a row that took the place of a deleted one, nor a row of another set.
std::atomic<uint64_t> GRowSerial{0};

// Full row blocks of closed sets, kept (up to KeptBytes in all) for the sets
// opened next, so that a set read again and again neither takes fresh memory
// from the system nor faults it in each time. Kept blocks hold Null cells.
class TRowBlockPool {
public:
    static constexpr size_t KeptBytes = size_t(32) << 20;

    static TRowBlockPool& Instance()
    {
        // Never destroyed: sets may be closed while statics are torn down.
        static auto* pool = new TRowBlockPool;
        return *pool;
    }

    std::unique_ptr<QVariant[]> Take(size_t ACells)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            auto it = FKept.find(ACells);
            if (it != FKept.end() && !it->second.empty()) {
                std::unique_ptr<QVariant[]> block = std::move(it->second.back());
                it->second.pop_back();
                FBytes -= ACells * sizeof(QVariant);
                return block;
            }
        }
        return std::unique_ptr<QVariant[]>(new QVariant[ACells]);
    }

    bool HasRoom(size_t ACells)
    {
        std::lock_guard<std::mutex> lock(FLock);
        return FBytes + ACells * sizeof(QVariant) <= KeptBytes;
    }

    // ABlock holds Null cells only.
    void Keep(std::unique_ptr<QVariant[]> ABlock, size_t ACells)
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FBytes + ACells * sizeof(QVariant) > KeptBytes)
            return; // the block goes
        FBytes += ACells * sizeof(QVariant);
        FKept[ACells].push_back(std::move(ABlock));
    }

private:
    std::mutex FLock;
    std::map<size_t, std::vector<std::unique_ptr<QVariant[]>>> FKept;
    size_t FBytes = 0;
};

template <class T> inline const T& CellAs(const QVariant& AValue)
{
    return CellValue<T>(AValue);
}

int StorageTypeId(TFieldStorage AStorage)
{
    switch (AStorage) {
    case TFieldStorage::fsInt32:
        return QMetaType::Int;
    case TFieldStorage::fsInt64:
        return QMetaType::LongLong;
    case TFieldStorage::fsBoolean:
        return QMetaType::Bool;
    case TFieldStorage::fsDouble:
        return QMetaType::Double;
    case TFieldStorage::fsText:
        return QMetaType::QString;
    case TFieldStorage::fsBytes:
        return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

// The type a stored cell of that storage holds.
const QtPrivate::QMetaTypeInterface* StorageType(TFieldStorage AStorage)
{
    return QMetaType(StorageTypeId(AStorage)).iface();
}

// Empties a cell. A value held inside the QVariant without a destructor (a
// number) is simply overwritten; others are released.
inline void ClearCell(QVariant& ACell)
{
    const QVariant::Private& d = ACell.data_ptr();
    const QtPrivate::QMetaTypeInterface* type = d.typeInterface();
    if (type == nullptr)
        return;
    if (!d.is_shared && type->dtor == nullptr)
        new (&ACell) QVariant();
    else
        ACell = QVariant();
}

// A value of a sort key as the sort compares it; Size -1 is Null.
struct TSortValue {
    union {
        int64_t Int;
        double Float;
        const QChar* Text;
        const QByteArray* Bytes;
    };
    qsizetype Size = -1;
};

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

TDataSet::TDataSet()
{
    FFields.FDataSet = this;
}

TDataSet::~TDataSet()
{
    while (!FDataSources.empty())
        FDataSources.back()->SetDataSet(nullptr);
    // A subclass's InternalClose ran in its own destructor; here only the cache goes.
    FState = TDataSetState::dsInactive;
    ClearRows();
}

void TDataSet::Raise(const QString& AMessage) const
{
    throw EDatabaseError(FName.isEmpty() ? AMessage : FName + QStringLiteral(": ") + AMessage);
}

void TDataSet::CheckActive() const
{
    if (FState == TDataSetState::dsInactive)
        Raise(QStringLiteral("Cannot perform this operation on a closed data set"));
}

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

void TDataSet::WriteField(TField* AField, QVariant&& AValue)
{
    auto index = static_cast<size_t>(AField->Index());
    FBuffer[index] = std::move(AValue);
    FWritten[index] = 1;
    FModified = true;
    Fire(AField->OnChange(), AField);
    DataEvent(TDataEvent::deFieldChange, AField);
}

QVariant TDataSet::FieldOldValue(int AIndex) const
{
    CheckActive();
    if (FState == TDataSetState::dsInsert || FCurrent < 0)
        return QVariant();
    return Row(View()[static_cast<size_t>(FCurrent)])[AIndex];
}

bool TDataSet::FieldWritten(int AIndex) const
{
    return (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) &&
           FWritten[static_cast<size_t>(AIndex)] != 0;
}

void TDataSet::SetFieldWritten(int AIndex, bool AValue)
{
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        FWritten[static_cast<size_t>(AIndex)] = AValue ? 1 : 0;
}

bool TDataSet::FieldChanged(int AIndex) const
{
    if (FState == TDataSetState::dsInsert)
        return !IsNullCell(FBuffer[static_cast<size_t>(AIndex)]);
    if (FState != TDataSetState::dsEdit || FCurrent < 0)
        return false;
    return FBuffer[static_cast<size_t>(AIndex)] != Row(View()[static_cast<size_t>(FCurrent)])[AIndex];
}

// ---------------------------------------------------------------------------------------------
// The row store

void TDataSet::AddBlock()
{
    auto newBlock = [this](size_t ARows) {
        if (ARows == BlockRows)
            return TRowBlockPool::Instance().Take(FColumnCount * BlockRows);
        return std::unique_ptr<QVariant[]>(new QVariant[FColumnCount * ARows]);
    };
    if (FBlocks.empty()) {
        FStride = FirstBlockRows;
        FStrideShift = std::countr_zero(FStride);
        FBlocks.push_back(newBlock(FStride));
    } else if (FStride < BlockRows) {
        // The first block doubles; its cells move, they are not copied.
        size_t stride = FStride * 2;
        std::unique_ptr<QVariant[]> block = newBlock(stride);
        for (size_t c = 0; c < FColumnCount; ++c)
            std::move(FBlocks[0].get() + c * FStride, FBlocks[0].get() + (c + 1) * FStride, block.get() + c * stride);
        FBlocks[0] = std::move(block);
        FStride = stride;
        FStrideShift = std::countr_zero(FStride);
    } else {
        FBlocks.push_back(newBlock(BlockRows));
    }
    FCapacity = (FBlocks.size() - 1) * BlockRows + FStride;
}

int32_t TDataSet::NewSlot()
{
    int32_t slot;
    if (!FFreeSlots.empty()) {
        slot = FFreeSlots.back();
        FFreeSlots.pop_back();
    } else {
        slot = static_cast<int32_t>(FSerials.size());
        if (FSerials.size() == FCapacity)
            AddBlock();
        FSerials.push_back(0);
        FVisible.push_back(0);
    }
    if (FNextSerial == FSerialEnd) {
        // Serials are taken in batches: unique all the same, without a shared
        // counter touched for every row.
        constexpr uint64_t batch = 256;
        FNextSerial = GRowSerial.fetch_add(batch, std::memory_order_relaxed) + 1;
        FSerialEnd = FNextSerial + batch;
    }
    FSerials[static_cast<size_t>(slot)] = FNextSerial++;
    return slot;
}

void TDataSet::FreeSlot(int32_t ASlot)
{
    TRowCells cells = Row(ASlot);
    for (int i = 0; i < static_cast<int>(FColumnCount); ++i)
        ClearCell(cells[i]);
    FSerials[static_cast<size_t>(ASlot)] = 0;
    FVisible[static_cast<size_t>(ASlot)] = 0;
    FFreeSlots.push_back(ASlot);
}

void TDataSet::NormalizeRow(TRowCells ARow) const
{
    for (int i = 0; i < FFields.Count(); ++i) {
        QVariant& cell = ARow[i];
        // Null, or a value already of the field's storage type: nothing to do.
        const QVariant::Private& d = cell.data_ptr();
        if (d.typeInterface() == nullptr || (d.typeInterface() == FCellTypes[static_cast<size_t>(i)] && !d.is_null))
            continue;
        const TField* field = FFields.FList[static_cast<size_t>(i)];
        if (cell.isNull())
            cell = QVariant();
        else if (cell.typeId() != StorageTypeId(field->Storage()))
            cell = CoerceFieldValue(field->DataType(), cell, field->FieldName());
    }
}

TRowCells TDataSet::AddFetchedRow()
{
    if (FColumnCount == 0)
        Raise(QStringLiteral("Rows can only be added to an open data set"));
    int32_t slot = NewSlot();
    FInSlotOrder = FInSlotOrder && static_cast<size_t>(slot) == FOrder.size();
    FOrder.push_back(slot);
    return Row(slot);
}

void TDataSet::AcceptNewRows(size_t AFromOrderIndex)
{
    // A row whose values do not fit its fields never enters the set; the rows
    // around it do, and the first such error is raised afterwards.
    std::exception_ptr error;
    size_t kept = AFromOrderIndex;
    for (size_t k = AFromOrderIndex; k < FOrder.size(); ++k) {
        int32_t slot = FOrder[k];
        try {
            NormalizeRow(Row(slot));
        } catch (...) {
            if (!error)
                error = std::current_exception();
            FreeSlot(slot);
            continue;
        }
        FOrder[kept++] = slot;
        if (FFilterActive) {
            bool visible = PassesFilter(slot);
            FVisible[static_cast<size_t>(slot)] = visible ? 1 : 0;
            if (visible)
                FView.push_back(slot);
        }
    }
    if (kept != FOrder.size()) {
        FOrder.resize(kept);
        FInSlotOrder = OrderIsSlotOrder();
    }
    if (error)
        std::rethrow_exception(error);
}

bool TDataSet::FetchMore()
{
    size_t viewBefore = View().size();
    while (!FAllFetched && View().size() == viewBefore) {
        size_t orderBefore = FOrder.size();
        bool more = false;
        try {
            more = FetchRow();
        } catch (...) {
            AcceptNewRows(orderBefore);
            throw;
        }
        AcceptNewRows(orderBefore);
        if (!more || FOrder.size() == orderBefore)
            FAllFetched = true;
    }
    return View().size() > viewBefore;
}

void TDataSet::FetchAll()
{
    while (!FAllFetched)
        FetchMore();
}

void TDataSet::ReleaseBlocks()
{
    TRowBlockPool& pool = TRowBlockPool::Instance();
    const size_t cells = FColumnCount * BlockRows;
    const size_t used = FSerials.size();
    for (size_t b = 0; b < FBlocks.size(); ++b) {
        if (FStride != BlockRows || !pool.HasRoom(cells)) {
            FBlocks[b].reset();
            continue;
        }
        QVariant* block = FBlocks[b].get();
        const size_t rows = used > b * BlockRows ? std::min(BlockRows, used - b * BlockRows) : 0;
        for (size_t c = 0; c < FColumnCount; ++c)
            for (QVariant *cell = block + c * BlockRows, *end = cell + rows; cell != end; ++cell)
                ClearCell(*cell);
        pool.Keep(std::move(FBlocks[b]), cells);
    }
    FBlocks.clear();
}

void TDataSet::ClearRows()
{
    ReleaseBlocks();
    FStride = 0;
    FStrideShift = 0;
    FCapacity = 0;
    FSerials.clear();
    FFreeSlots.clear();
    FOrder.clear();
    FInSlotOrder = true;
    FView.clear();
    FVisible.clear();
    FBuffer.clear();
    FWritten.clear();
    FCurrent = -1;
}

bool TDataSet::OrderIsSlotOrder() const
{
    for (size_t i = 0; i < FOrder.size(); ++i)
        if (FOrder[i] != static_cast<int32_t>(i))
            return false;
    return true;
}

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
        for (int i = 0; i < count; ++i)
            FFields.FList[static_cast<size_t>(i)]->SetRequired(FFieldDefs[i].Required());
    } else {
        FFields.Clear();
        for (int i = 0; i < count; ++i)
            FFields.Add(std::unique_ptr<TField>(new TField(this, FFieldDefs[i], i)));
    }
    FColumnCount = static_cast<size_t>(count);
    FCellTypes.clear();
    for (const TField* field : FFields)
        FCellTypes.push_back(StorageType(field->Storage()));
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::Open()
{
    if (Active())
        return;
    InternalOpen();
    try {
        BuildFields();
        if (FFilterExpr)
            BindFilter(*FFilterExpr);
        try {
            FSortKeys = CompileSortKeys(FSortFields);
        } catch (const EDatabaseError&) {
            // The structure changed under a kept sort order: the order goes.
            FSortFields.clear();
            FSortKeys.clear();
        }
        ClearRows();
        FState = TDataSetState::dsBrowse;
        FModified = false;
        FAllFetched = false;
        FFilterActive = FFiltered && FFilterExpr && !FFilterExpr->IsEmpty();
        if (!FSortKeys.empty())
            ApplySort();
        FCurrent = (!View().empty() || FetchMore()) ? 0 : -1;
        FBof = true;
        FEof = FCurrent < 0;
    } catch (...) {
        FState = TDataSetState::dsInactive;
        ClearRows();
        FFilterActive = false;
        InternalClose();
        throw;
    }
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    DiscardEdit();
    auto finish = [this] {
        FState = TDataSetState::dsInactive;
        ClearRows();
        FBof = true;
        FEof = true;
        FModified = false;
        FFilterActive = false;
        FSortKeys.clear();
        FCollator.reset();
    };
    try {
        InternalClose();
    } catch (...) {
        finish();
        DataEvent(TDataEvent::deUpdateState);
        throw;
    }
    finish();
    DataEvent(TDataEvent::deUpdateState);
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
    CheckActive();
    if (FState != TDataSetState::dsBrowse)
        CheckBrowseMode();
    Fire(FBeforeScroll, this);
    AMove();
    Fire(FAfterScroll, this);
    DataEvent(TDataEvent::deDataSetScroll);
}

void TDataSet::MoveTo(int AIndex)
{
    Scroll([this, AIndex] {
        FCurrent = AIndex;
        FBof = false;
        FEof = false;
    });
}

void TDataSet::First()
{
    Scroll([this] {
        FCurrent = (!View().empty() || FetchMore()) ? 0 : -1;
        FBof = true;
        FEof = FCurrent < 0;
    });
}

void TDataSet::Last()
{
    Scroll([this] {
        FetchAll();
        FCurrent = static_cast<int>(View().size()) - 1;
        FEof = true;
        FBof = FCurrent < 0;
    });
}

void TDataSet::StepNext()
{
    Scroll([this] {
        if (FCurrent >= 0 && (FCurrent + 1 < static_cast<int>(View().size()) || FetchMore())) {
            ++FCurrent;
            FBof = false;
            FEof = false;
        } else {
            FEof = true;
        }
    });
}

void TDataSet::Prior()
{
    Scroll([this] {
        if (FCurrent > 0) {
            --FCurrent;
            FBof = false;
            FEof = false;
        } else {
            FBof = true;
        }
    });
}

bool TDataSet::IsEmpty()
{
    CheckActive();
    return View().empty() && !FetchMore();
}

int TDataSet::RecordCount()
{
    CheckActive();
    FetchAll();
    return static_cast<int>(View().size());
}

int TDataSet::RecNo() const
{
    if (FState == TDataSetState::dsInactive || FState == TDataSetState::dsInsert)
        return 0;
    return FCurrent + 1;
}

void TDataSet::SetRecNo(int AValue)
{
    CheckActive();
    while (AValue > static_cast<int>(View().size()) && FetchMore()) {
    }
    if (AValue < 1 || AValue > static_cast<int>(View().size()))
        throw EArgumentOutOfRangeException::ForIndex(AValue, static_cast<qsizetype>(View().size()));
    MoveTo(AValue - 1);
}

int TDataSet::FetchRecords(int AMinCount)
{
    CheckActive();
    while (static_cast<int>(View().size()) < AMinCount && FetchMore()) {
    }
    return static_cast<int>(View().size());
}

QVariant TDataSet::RecordValue(int ARecIndex, int AFieldIndex)
{
    CheckActive();
    while (ARecIndex >= static_cast<int>(View().size()) && FetchMore()) {
    }
    if (ARecIndex < 0 || ARecIndex >= static_cast<int>(View().size()))
        throw EArgumentOutOfRangeException::ForIndex(ARecIndex, static_cast<qsizetype>(View().size()));
    if (AFieldIndex < 0 || AFieldIndex >= FieldCount())
        throw EArgumentOutOfRangeException::ForIndex(AFieldIndex, FieldCount());
    return Row(View()[static_cast<size_t>(ARecIndex)])[AFieldIndex];
}

// ---------------------------------------------------------------------------------------------
// Editing

void TDataSet::Edit()
{
    CheckActive();
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        return;
    CheckCanModify();
    if (FCurrent < 0) {
        Insert();
        return;
    }
    TConstRowCells cells = Row(View()[static_cast<size_t>(FCurrent)]);
    FBuffer.resize(FColumnCount);
    for (int i = 0; i < static_cast<int>(FColumnCount); ++i)
        FBuffer[static_cast<size_t>(i)] = cells[i];
    FWritten.assign(FColumnCount, 0);
    FState = TDataSetState::dsEdit;
    FModified = false;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::BeginInsert(bool AAppend)
{
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    if (AAppend)
        FetchAll();
    Fire(FBeforeScroll, this);
    FInsertBeforeSlot = (!AAppend && FCurrent >= 0) ? View()[static_cast<size_t>(FCurrent)] : -1;
    FBuffer.clear();
    FBuffer.resize(FColumnCount);
    FWritten.assign(FColumnCount, 0);
    FState = TDataSetState::dsInsert;
    FModified = false;
    FBof = false;
    FEof = false;
    DataEvent(TDataEvent::deUpdateState);
    Fire(FAfterInsert, this);
    Fire(FAfterScroll, this);
}

void TDataSet::Insert()
{
    BeginInsert(false);
}

void TDataSet::Append()
{
    BeginInsert(true);
}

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

void TDataSet::Post()
{
    CheckActive();
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    DataEvent(TDataEvent::deUpdateRecord);
    DoPost();
}

void TDataSet::DoPost()
{
    Fire(FBeforePost, this);
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return; // a handler ended the edit itself
    for (const TField* field : FFields)
        if (field->Required() && IsNullCell(FBuffer[static_cast<size_t>(field->Index())]))
            Raise(QStringLiteral("Field '%1' must have a value").arg(field->FieldName()));

    bool inserting = FState == TDataSetState::dsInsert;
    int32_t slot = inserting ? -1 : View()[static_cast<size_t>(FCurrent)];
    // The hook works on a copy, so that a failing hook leaves the edits as they
    // were. The copy's vector is kept from post to post.
    std::vector<QVariant> row;
    row.swap(FPostRow);
    row.assign(FBuffer.begin(), FBuffer.end());
    ApplyPost(inserting ? TUpdateKind::ukInsert : TUpdateKind::ukModify,
              inserting ? TConstRowCells() : TConstRowCells(Row(slot)), TRowCells(row.data(), 1));
    NormalizeRow(TRowCells(row.data(), 1));

    if (inserting)
        slot = NewSlot();
    TRowCells cells = Row(slot);
    for (int i = 0; i < static_cast<int>(FColumnCount); ++i)
        cells[i].swap(row[static_cast<size_t>(i)]);
    row.clear(); // the old values of an edited row
    FPostRow.swap(row);
    int fallback = 0;
    int index = PlaceSlot(slot, inserting, fallback);
    FState = TDataSetState::dsBrowse;
    FModified = false;
    FBuffer.clear();
    FWritten.clear();
    SetCursorAfterChange(index, fallback);
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(FAfterPost, this);
}

void TDataSet::DiscardEdit()
{
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        FState = TDataSetState::dsBrowse;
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
    if (inserting) {
        FBof = FCurrent < 0;
        FEof = FCurrent < 0;
    }
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deRecordChange);
    Fire(FAfterCancel, this);
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (FCurrent < 0)
        Raise(QStringLiteral("Cannot delete from an empty data set"));
    CheckCanModify();
    Fire(FBeforeDelete, this);
    Fire(FBeforeScroll, this);
    if (FCurrent < 0)
        return;
    int32_t slot = View()[static_cast<size_t>(FCurrent)];
    ApplyDelete(Row(slot));

    bool wasEditing = FState == TDataSetState::dsEdit;
    DiscardEdit();
    bool wasLast = FCurrent == static_cast<int>(View().size()) - 1;
    auto position = FFilterActive ? std::find(FOrder.begin(), FOrder.end(), slot) : FOrder.begin() + FCurrent;
    FInSlotOrder = FInSlotOrder && position + 1 == FOrder.end();
    FOrder.erase(position);
    if (FFilterActive)
        FView.erase(FView.begin() + FCurrent);
    FreeSlot(slot);
    if (FCurrent >= static_cast<int>(View().size()) && FetchMore())
        wasLast = false;
    int size = static_cast<int>(View().size());
    if (size == 0) {
        FCurrent = -1;
        FBof = true;
        FEof = true;
    } else {
        FCurrent = std::min(FCurrent, size - 1);
        FBof = false;
        FEof = wasLast;
    }
    if (wasEditing)
        DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(FAfterDelete, this);
    Fire(FAfterScroll, this);
}

void TDataSet::AppendRecord(const QVariantList& AValues)
{
    CheckActive();
    if (AValues.size() > FieldCount())
        Raise(QStringLiteral("%1 values given for %2 fields").arg(AValues.size()).arg(FieldCount()));
    Append();
    try {
        for (int i = 0; i < AValues.size(); ++i)
            if (AValues[i].isValid())
                FFields.FList[static_cast<size_t>(i)]->SetValue(AValues[i]);
        Post();
    } catch (...) {
        if (FState == TDataSetState::dsInsert)
            DiscardEdit();
        FBof = FEof = FCurrent < 0;
        throw;
    }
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
        FInSlotOrder = false;
        if (FFilterActive)
            FView.erase(FView.begin() + FCurrent);
    }

    int viewIndex;
    if (sorted) {
        auto pos = std::upper_bound(FOrder.begin(), FOrder.end(), ASlot, less);
        viewIndex = static_cast<int>(pos - FOrder.begin());
        FInSlotOrder = FInSlotOrder && pos == FOrder.end() && static_cast<size_t>(ASlot) == FOrder.size();
        FOrder.insert(pos, ASlot);
    } else if (FInsertBeforeSlot >= 0) {
        FInSlotOrder = false;
        if (FFilterActive) {
            FOrder.insert(std::find(FOrder.begin(), FOrder.end(), FInsertBeforeSlot), ASlot);
        } else {
            FOrder.insert(FOrder.begin() + FCurrent, ASlot);
        }
        viewIndex = FCurrent;
    } else {
        FInSlotOrder = FInSlotOrder && static_cast<size_t>(ASlot) == FOrder.size();
        FOrder.push_back(ASlot);
        viewIndex = static_cast<int>(View().size()) - (FFilterActive ? 0 : 1);
    }
    FInsertBeforeSlot = -1;
    if (!FFilterActive)
        return viewIndex;

    bool visible = PassesFilter(ASlot);
    FVisible[static_cast<size_t>(ASlot)] = visible ? 1 : 0;
    if (sorted)
        viewIndex = static_cast<int>(std::upper_bound(FView.begin(), FView.end(), ASlot, less) - FView.begin());
    if (!visible)
        return -1;
    FView.insert(FView.begin() + viewIndex, ASlot);
    return viewIndex;
}

void TDataSet::SetCursorAfterChange(int AIndex, int AFallbackIndex)
{
    int size = static_cast<int>(View().size());
    if (AIndex >= 0)
        FCurrent = AIndex;
    else if (size == 0)
        FCurrent = -1;
    else
        FCurrent = std::min(AFallbackIndex, size - 1);
    FBof = FCurrent < 0;
    FEof = FCurrent < 0;
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || FState == TDataSetState::dsInsert || FCurrent < 0)
        return TBookmark();
    int32_t slot = View()[static_cast<size_t>(FCurrent)];
    return TBookmark(slot, FSerials[static_cast<size_t>(slot)]);
}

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
    if (FCurrent >= 0 && view[static_cast<size_t>(FCurrent)] == ASlot)
        return FCurrent;
    auto pos = std::find(view.begin(), view.end(), ASlot);
    return pos == view.end() ? -1 : static_cast<int>(pos - view.begin());
}

void TDataSet::GotoBookmark(const TBookmark& ABookmark)
{
    CheckBrowseMode();
    int index = BookmarkValid(ABookmark) ? IndexInView(ABookmark.FSlot) : -1;
    if (index < 0)
        Raise(QStringLiteral("Record not found: the bookmark is no longer valid"));
    MoveTo(index);
}

// ---------------------------------------------------------------------------------------------
// Locate

namespace {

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

inline bool KeyMatches(const QVariant& v, const TLocateKey& AKey)
{
    if (IsNullCell(v))
        return AKey.IsNull;
    if (AKey.IsNull)
        return false;
    switch (AKey.Storage) {
    case TFieldStorage::fsInt32:
        return CellAs<int>(v) == AKey.Int;
    case TFieldStorage::fsInt64:
        return CellAs<qlonglong>(v) == AKey.Int;
    case TFieldStorage::fsBoolean:
        return static_cast<int64_t>(CellAs<bool>(v)) == AKey.Int;
    case TFieldStorage::fsDouble:
        return CellAs<double>(v) == AKey.Float;
    case TFieldStorage::fsText: {
        const QString& s = CellAs<QString>(v);
        if (AKey.Partial)
            return QStringView(s).startsWith(AKey.Text, AKey.Case);
        return s.size() == AKey.Text.size() && QStringView(s).compare(AKey.Text, AKey.Case) == 0;
    }
    case TFieldStorage::fsBytes:
        return CellAs<QByteArray>(v) == AKey.Bytes;
    }
    return false;
}

// The first visible row whose cell in AColumn matches, with the loop chosen
// once for the key's kind.
template <class TColumn, class TMatch>
int FindIn(const std::vector<int32_t>& AView, bool AInSlotOrder, const TColumn& AColumn, TMatch AMatch)
{
    if (AInSlotOrder) {
        // The rows are the slots 0, 1, 2...: the column is read block by block.
        const size_t count = AView.size();
        for (size_t first = 0; first < count; first += TColumn::Mask + 1) {
            const QVariant* cells = AColumn.BlockCells(first >> TColumn::Shift);
            const size_t rows = std::min(TColumn::Mask + 1, count - first);
            for (size_t r = 0; r < rows; ++r)
                if (AMatch(cells[r]))
                    return static_cast<int>(first + r);
        }
        return -1;
    }
    // The block's cells are looked up again only when the rows move to another block.
    const int32_t* view = AView.data();
    const size_t count = AView.size();
    size_t block = SIZE_MAX;
    const QVariant* cells = nullptr;
    for (size_t r = 0; r < count; ++r) {
        const auto slot = static_cast<size_t>(view[r]);
        if ((slot >> TColumn::Shift) != block) {
            block = slot >> TColumn::Shift;
            cells = AColumn.BlockCells(block);
        }
        if (AMatch(cells[slot & TColumn::Mask]))
            return static_cast<int>(r);
    }
    return -1;
}

template <class TColumn>
int FindFirstMatch(const std::vector<int32_t>& AView, bool AInSlotOrder, const TColumn& AColumn, const TLocateKey& AKey)
{
    if (AKey.IsNull)
        return FindIn(AView, AInSlotOrder, AColumn, [](const QVariant& v) { return IsNullCell(v); });
    switch (AKey.Storage) {
    case TFieldStorage::fsInt32: {
        int64_t key = AKey.Int;
        // The value first: a Null cell reads as 0 and is told apart only then.
        return FindIn(AView, AInSlotOrder, AColumn,
                      [key](const QVariant& v) { return CellAs<int>(v) == key && !IsNullCell(v); });
    }
    case TFieldStorage::fsText: {
        const QStringView key = AKey.Text;
        const Qt::CaseSensitivity cs = AKey.Case;
        if (AKey.Partial)
            return FindIn(AView, AInSlotOrder, AColumn, [key, cs](const QVariant& v) {
                return !IsNullCell(v) && QStringView(CellAs<QString>(v)).startsWith(key, cs);
            });
        return FindIn(AView, AInSlotOrder, AColumn, [key, cs](const QVariant& v) {
            if (IsNullCell(v))
                return false;
            const QString& s = CellAs<QString>(v);
            return s.size() == key.size() && QStringView(s).compare(key, cs) == 0;
        });
    }
    default:
        return FindIn(AView, AInSlotOrder, AColumn, [&AKey](const QVariant& v) { return KeyMatches(v, AKey); });
    }
}

} // namespace

bool TDataSet::Locate(const QString& AKeyFields, const QVariant& AKeyValues, TLocateOptions AOptions)
{
    CheckActive();
    CheckBrowseMode();
    QStringList names = AKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& name : names)
        name = name.trimmed();
    names.removeAll(QString());
    if (names.isEmpty())
        Raise(QStringLiteral("Locate needs at least one key field"));
    QVariantList values;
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

    FetchAll();
    const auto& view = View();
    int found = -1;
    if (keys.size() == 1) {
        found = FindFirstMatch(view, !FFilterActive && FInSlotOrder, Column(keys[0].Index), keys[0]);
    } else {
        std::vector<TColumn> columns;
        for (const TLocateKey& key : keys)
            columns.push_back(Column(key.Index));
        for (size_t r = 0; r < view.size() && found < 0; ++r) {
            bool all = true;
            for (size_t k = 0; k < keys.size() && all; ++k)
                all = KeyMatches(columns[k][view[r]], keys[k]);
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
    std::vector<TFilterExpression::TColumn> columns;
    columns.reserve(static_cast<size_t>(FieldCount()));
    for (const TField* field : FFields)
        columns.push_back({field->FieldName(), field->DataType()});
    AExpression.Bind(columns, FFilterOptions.testFlag(TFilterOption::foCaseInsensitive));
}

bool TDataSet::PassesFilter(int32_t ASlot) const
{
    return FFilterExpr->Evaluate(Row(ASlot));
}

void TDataSet::RebuildView()
{
    FView.clear();
    if (!FFilterActive)
        return;
    FView = FOrder;
    FFilterExpr->Select(
        FView, [](const void* ASet, int32_t ASlot) { return static_cast<const TDataSet*>(ASet)->Row(ASlot); }, this);
    for (int32_t slot : FOrder)
        FVisible[static_cast<size_t>(slot)] = 0;
    for (int32_t slot : FView)
        FVisible[static_cast<size_t>(slot)] = 1;
}

// Installs a filter (a null AExpression keeps the present one) and the Filtered
// flag; when the visible rows change, the cursor goes to the first visible row.
void TDataSet::ApplyFilterChange(std::unique_ptr<TFilterExpression> AExpression, bool AFiltered)
{
    bool refilter = Active() && (AFiltered || FFilterActive);
    if (refilter) {
        CheckBrowseMode();
        Fire(FBeforeScroll, this);
    }
    if (AExpression) {
        FFilterText = AExpression->Text();
        FFilterExpr = std::move(AExpression);
    }
    FFiltered = AFiltered;
    if (!Active())
        return;
    FFilterActive = FFiltered && FFilterExpr && !FFilterExpr->IsEmpty();
    if (!refilter)
        return;
    RebuildView();
    FCurrent = (!View().empty() || FetchMore()) ? 0 : -1;
    FBof = true;
    FEof = FCurrent < 0;
    Fire(FAfterScroll, this);
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::SetFilter(const QString& AValue)
{
    if (FFilterExpr && AValue == FFilterText)
        return;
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
        Fire(FBeforeScroll, this);
    }
    FFilterOptions = AValue;
    if (Active() && FFilterExpr)
        BindFilter(*FFilterExpr);
    if (!refilter)
        return;
    RebuildView();
    FCurrent = (!View().empty() || FetchMore()) ? 0 : -1;
    FBof = true;
    FEof = FCurrent < 0;
    Fire(FAfterScroll, this);
    DataEvent(TDataEvent::deDataSetChange);
}

bool TDataSet::FindRecord(bool ARestart, bool AForward)
{
    CheckActive();
    CheckBrowseMode();
    const bool any = !FFilterExpr || FFilterExpr->IsEmpty();
    auto matches = [&](int AIndex) { return any || PassesFilter(View()[static_cast<size_t>(AIndex)]); };
    if (AForward) {
        int start = ARestart ? 0 : FCurrent + 1;
        for (int i = start;; ++i) {
            if (i >= static_cast<int>(View().size()) && !FetchMore())
                return false;
            if (matches(i)) {
                MoveTo(i);
                return true;
            }
        }
    }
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
    std::vector<TSortKey> keys;
    for (const TSortField& sortField : AFields) {
        const TField& field = FieldByName(sortField.FieldName);
        keys.push_back({field.Index(), field.Storage(), sortField.Descending});
    }
    return keys;
}

void TDataSet::Sort(const QList<TSortField>& AFields)
{
    if (!Active()) {
        FSortFields = AFields;
        return;
    }
    std::vector<TSortKey> keys = CompileSortKeys(AFields);
    CheckBrowseMode();
    FSortFields = AFields;
    FSortKeys = std::move(keys);
    if (FSortKeys.empty())
        FCollator.reset();
    else
        ApplySort();
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::ApplySort()
{
    FetchAll();
    FCollator = std::make_unique<QCollator>(QLocale());
    FCollator->setCaseSensitivity(Qt::CaseInsensitive);
    int32_t current = FCurrent >= 0 ? View()[static_cast<size_t>(FCurrent)] : -1;
    // The sort reads each key's values from a table by slot: numbers as they
    // are, texts and bytes as a view, so a comparison reads one entry a row.
    const size_t keyCount = FSortKeys.size();
    const size_t stride = FSerials.size();
    std::vector<TSortValue> values(keyCount * stride);
    for (size_t k = 0; k < keyCount; ++k) {
        TSortValue* table = values.data() + k * stride;
        const TSortKey& key = FSortKeys[k];
        for (int32_t slot : FOrder) {
            const QVariant& cell = StoredCell(slot, key.Index);
            TSortValue& value = table[slot];
            if (IsNullCell(cell))
                continue; // Size -1: Null
            value.Size = 0;
            switch (key.Storage) {
            case TFieldStorage::fsInt32:
                value.Int = CellAs<int>(cell);
                break;
            case TFieldStorage::fsInt64:
                value.Int = CellAs<qlonglong>(cell);
                break;
            case TFieldStorage::fsBoolean:
                value.Int = CellAs<bool>(cell) ? 1 : 0;
                break;
            case TFieldStorage::fsDouble:
                value.Float = CellAs<double>(cell);
                break;
            case TFieldStorage::fsText:
                value.Text = CellAs<QString>(cell).constData();
                value.Size = CellAs<QString>(cell).size();
                break;
            case TFieldStorage::fsBytes:
                value.Bytes = &CellAs<QByteArray>(cell);
                break;
            }
        }
    }
    const QCollator& collator = *FCollator;
    auto compare = [&collator](const TSortKey& AKey, const TSortValue& ALeft, const TSortValue& ARight) {
        int order;
        if (ALeft.Size < 0 || ARight.Size < 0) {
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
    std::stable_sort(FOrder.begin(), FOrder.end(), [&](int32_t A, int32_t B) {
        const TSortValue* table = values.data();
        for (size_t k = 0; k < keyCount; ++k, table += stride)
            if (int order = compare(FSortKeys[k], table[A], table[B]))
                return order < 0;
        return false;
    });
    FInSlotOrder = OrderIsSlotOrder();
    if (FFilterActive) {
        FView.clear();
        for (int32_t slot : FOrder)
            if (FVisible[static_cast<size_t>(slot)])
                FView.push_back(slot);
    }
    if (current >= 0)
        FCurrent = IndexInView(current);
}

int TDataSet::CompareSlots(int32_t A, int32_t B) const
{
    for (const TSortKey& key : FSortKeys)
        if (int order = CompareCells(key, StoredCell(A, key.Index), StoredCell(B, key.Index)))
            return order;
    return 0;
}

// The order of two cells of a sort key, its direction applied.
int TDataSet::CompareCells(const TSortKey& AKey, const QVariant& ALeft, const QVariant& ARight) const
{
    bool xNull = IsNullCell(ALeft);
    bool yNull = IsNullCell(ARight);
    int order;
    if (xNull || yNull) {
        order = xNull == yNull ? 0 : (xNull ? -1 : 1);
    } else {
        switch (AKey.Storage) {
        case TFieldStorage::fsInt32:
            order = Order(CellAs<int>(ALeft), CellAs<int>(ARight));
            break;
        case TFieldStorage::fsInt64:
            order = Order(CellAs<qlonglong>(ALeft), CellAs<qlonglong>(ARight));
            break;
        case TFieldStorage::fsBoolean:
            order = Order(CellAs<bool>(ALeft), CellAs<bool>(ARight));
            break;
        case TFieldStorage::fsDouble:
            order = Order(CellAs<double>(ALeft), CellAs<double>(ARight));
            break;
        case TFieldStorage::fsText:
            order = FCollator->compare(CellAs<QString>(ALeft), CellAs<QString>(ARight));
            break;
        case TFieldStorage::fsBytes:
            order = CellAs<QByteArray>(ALeft).compare(CellAs<QByteArray>(ARight));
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
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    bool state = FPendingStateChange;
    bool data = FPendingDataChange;
    FPendingStateChange = false;
    FPendingDataChange = false;
    if (state)
        DataEvent(TDataEvent::deUpdateState);
    if (state || data)
        DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::SendDataEvent(TDataEvent AEvent, TField* AField)
{
    if (FDisableCount > 0) {
        if (AEvent == TDataEvent::deUpdateState)
            FPendingStateChange = true;
        else if (AEvent != TDataEvent::deUpdateRecord)
            FPendingDataChange = true;
        return;
    }
    for (size_t i = 0; i < FDataSources.size(); ++i)
        FDataSources[i]->DataEvent(AEvent, AField);
}

void TDataSet::AddDataSource(TDataSource* ASource)
{
    if (std::find(FDataSources.begin(), FDataSources.end(), ASource) == FDataSources.end())
        FDataSources.push_back(ASource);
}

void TDataSet::RemoveDataSource(TDataSource* ASource)
{
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), ASource), FDataSources.end());
}

void TDataSet::ApplyPost(TUpdateKind, TConstRowCells, TRowCells) {}

void TDataSet::ApplyDelete(TConstRowCells) {}
