#include "DataSetStore.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace {

// A block's memory comes zeroed from the C library's calloc, which leaves the
// pages it takes fresh from the system untouched (it knows them to be zero):
// a page of a full block is then only taken when a cell on it is first
// written, so the cells of a column that stays Null in a block (most texts of
// a wide row) cost no memory and no time. The blocks stay in the heap, which
// keeps freed memory for what the program takes next: a block taken straight
// from the system and given back to it left the heap small, and the heap
// then handed the memory of every large transient list (a sort's keys, a
// set's row index) back to the system at once, to be taken fresh again, page
// by page, by the next list built.
std::byte* AllocateZeroed(size_t ABytes)
{
    void* raw = std::calloc(1, ABytes);
    if (!raw)
        throw std::bad_alloc();
    return static_cast<std::byte*>(raw);
}

void FreeBlock(std::byte* ABlock)
{
    std::free(ABlock);
}

// Whether an empty text and byte array are all zero bytes, so that zeroed
// memory holds them without constructing them.
bool EmptyCellsAreZero()
{
    static const bool zero = [] {
        alignas(QString) std::byte text[sizeof(QString)] = {};
        alignas(QByteArray) std::byte bytes[sizeof(QByteArray)] = {};
        new (text) QString();
        new (bytes) QByteArray();
        const std::byte none[sizeof(QString) > sizeof(QByteArray) ? sizeof(QString) : sizeof(QByteArray)] = {};
        const bool answer =
            std::memcmp(text, none, sizeof(QString)) == 0 && std::memcmp(bytes, none, sizeof(QByteArray)) == 0;
        reinterpret_cast<QString*>(text)->~QString();
        reinterpret_cast<QByteArray*>(bytes)->~QByteArray();
        return answer;
    }();
    return zero;
}

// Full row blocks of emptied stores, kept (up to KeptBytes in all) for the
// stores filled next, so that a set read again and again neither takes fresh
// memory from the system nor faults it in each time. A kept block is raw
// memory: its cells are made again when it is taken.
class TRowBlockPool {
public:
    static constexpr size_t KeptBytes = size_t(32) << 20;

    static TRowBlockPool& Instance()
    {
        // Never destroyed: sets may be closed while statics are torn down.
        static auto* pool = new TRowBlockPool;
        return *pool;
    }

    // A kept block of ABytes, or nullptr.
    std::byte* Take(size_t ABytes)
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FKept.find(ABytes);
        if (it == FKept.end() || it->second.empty())
            return nullptr;
        std::byte* block = it->second.back();
        it->second.pop_back();
        FBytes -= ABytes;
        return block;
    }

    // Keeps the raw block when there is room; answers false when it was not taken.
    bool Keep(std::byte* ABlock, size_t ABytes)
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FBytes + ABytes > KeptBytes)
            return false;
        FBytes += ABytes;
        FKept[ABytes].push_back(ABlock);
        return true;
    }

private:
    std::mutex FLock;
    std::map<size_t, std::vector<std::byte*>> FKept;
    size_t FBytes = 0;
};

size_t CellSizeOf(TFieldStorage AStorage)
{
    switch (AStorage) {
    case TFieldStorage::fsInt32:
        return sizeof(int32_t);
    case TFieldStorage::fsInt64:
        return sizeof(int64_t);
    case TFieldStorage::fsBoolean:
        return sizeof(bool);
    case TFieldStorage::fsDouble:
        return sizeof(double);
    case TFieldStorage::fsText:
        return sizeof(QString);
    case TFieldStorage::fsBytes:
        return sizeof(QByteArray);
    }
    return 0;
}

template <class T> inline const T& VariantValue(const QVariant& AValue)
{
    return *static_cast<const T*>(AValue.constData());
}

} // namespace

QMetaType StorageVariantType(TFieldStorage AStorage)
{
    switch (AStorage) {
    case TFieldStorage::fsInt32:
        return QMetaType::fromType<int>();
    case TFieldStorage::fsInt64:
        return QMetaType::fromType<qlonglong>();
    case TFieldStorage::fsBoolean:
        return QMetaType::fromType<bool>();
    case TFieldStorage::fsDouble:
        return QMetaType::fromType<double>();
    case TFieldStorage::fsText:
        return QMetaType::fromType<QString>();
    case TFieldStorage::fsBytes:
        return QMetaType::fromType<QByteArray>();
    }
    return QMetaType();
}

void TRowStore::TBlockDeleter::operator()(std::byte* ABlock) const
{
    FreeBlock(ABlock);
}

TRowStore::~TRowStore()
{
    ReleaseBlocks();
}

void TRowStore::Reset(const std::vector<TFieldStorage>& AColumns)
{
    ReleaseBlocks();
    FColumns.clear();
    FRowUnits = 0;
    FColumns.reserve(AColumns.size());
    for (TFieldStorage storage : AColumns) {
        TColumnInfo column;
        column.Storage = storage;
        column.CellSize = CellSizeOf(storage);
        // A column's cells begin Units * stride bytes into a block: a multiple
        // of 16, as the stride is, so every cell type is aligned.
        column.Units = FRowUnits;
        FRowUnits += column.CellSize;
        FColumns.push_back(column);
    }
    Place(0);
}

void TRowStore::Clear()
{
    ReleaseBlocks();
    Place(0);
}

size_t TRowStore::BlockBytes(size_t AStride) const
{
    return FRowUnits * AStride + FColumns.size() * (AStride / 8);
}

// The offsets of the columns in blocks of AStride rows.
void TRowStore::Place(size_t AStride)
{
    FStride = AStride;
    const size_t bits = FRowUnits * AStride;
    FOffsets.resize(FColumns.size());
    FBitsOffsets.resize(FColumns.size());
    for (size_t c = 0; c < FColumns.size(); ++c) {
        FOffsets[c] = FColumns[c].Units * AStride;
        FBitsOffsets[c] = bits + c * (AStride / 8);
    }
    FCapacity = FBlocks.empty() ? 0 : (FBlocks.size() - 1) * BlockRows + FStride;
}

void TRowStore::ConstructCells(std::byte* ABlock, size_t AStride) const
{
    if (EmptyCellsAreZero())
        return;
    for (const TColumnInfo& column : FColumns) {
        std::byte* cells = ABlock + column.Units * AStride;
        if (column.Storage == TFieldStorage::fsText) {
            for (size_t r = 0; r < AStride; ++r)
                new (cells + r * sizeof(QString)) QString();
        } else if (column.Storage == TFieldStorage::fsBytes) {
            for (size_t r = 0; r < AStride; ++r)
                new (cells + r * sizeof(QByteArray)) QByteArray();
        }
    }
}

void TRowStore::DestroyCells(std::byte* ABlock, size_t AStride) const
{
    // A Null cell holds an empty text or byte array, which owns nothing: only
    // the cells with a value are destroyed, and the pages of a column that
    // stayed Null are not touched.
    const bool zero = EmptyCellsAreZero();
    const size_t bitsStart = FRowUnits * AStride;
    for (size_t c = 0; c < FColumns.size(); ++c) {
        const TColumnInfo& column = FColumns[c];
        if (column.Storage != TFieldStorage::fsText && column.Storage != TFieldStorage::fsBytes)
            continue;
        std::byte* cells = ABlock + column.Units * AStride;
        const auto* bits = reinterpret_cast<const uint8_t*>(ABlock + bitsStart + c * (AStride / 8));
        for (size_t r = 0; r < AStride; ++r) {
            const bool hasValue = ((bits[r >> 3] >> (r & 7)) & 1) != 0;
            if (!hasValue && zero) {
                Q_ASSERT(column.Storage == TFieldStorage::fsText ? reinterpret_cast<QString*>(cells)[r].isNull()
                                                                 : reinterpret_cast<QByteArray*>(cells)[r].isNull());
                continue;
            }
            if (column.Storage == TFieldStorage::fsText)
                reinterpret_cast<QString*>(cells)[r].~QString();
            else
                reinterpret_cast<QByteArray*>(cells)[r].~QByteArray();
        }
    }
}

TRowStore::TBlock TRowStore::NewBlock(size_t AStride)
{
    const size_t bytes = BlockBytes(AStride);
    // Zero values and clear value bits: every cell Null.
    std::byte* raw = AStride == BlockRows ? TRowBlockPool::Instance().Take(bytes) : nullptr;
    if (raw)
        std::memset(raw, 0, bytes);
    else
        raw = AllocateZeroed(bytes);
    ConstructCells(raw, AStride);
    return TBlock(raw);
}

void TRowStore::Grow()
{
    if (FColumns.empty())
        return;
    if (FBlocks.empty()) {
        FBlocks.push_back(NewBlock(FirstBlockRows));
        Place(FirstBlockRows);
        return;
    }
    if (FStride < BlockRows) {
        // The first block doubles; its cells move to the new one.
        const size_t stride = FStride * 2;
        TBlock block = NewBlock(stride);
        std::byte* from = FBlocks[0].get();
        std::byte* to = block.get();
        for (size_t c = 0; c < FColumns.size(); ++c) {
            const TColumnInfo& column = FColumns[c];
            std::byte* source = from + column.Units * FStride;
            std::byte* target = to + column.Units * stride;
            if (column.Storage == TFieldStorage::fsText) {
                auto* s = reinterpret_cast<QString*>(source);
                auto* t = reinterpret_cast<QString*>(target);
                for (size_t r = 0; r < FStride; ++r)
                    t[r].swap(s[r]);
            } else if (column.Storage == TFieldStorage::fsBytes) {
                auto* s = reinterpret_cast<QByteArray*>(source);
                auto* t = reinterpret_cast<QByteArray*>(target);
                for (size_t r = 0; r < FStride; ++r)
                    t[r].swap(s[r]);
            } else {
                std::memcpy(target, source, column.CellSize * FStride);
            }
            std::memcpy(to + FRowUnits * stride + c * (stride / 8), from + FRowUnits * FStride + c * (FStride / 8),
                        FStride / 8);
        }
        DestroyCells(from, FStride);
        FBlocks[0] = std::move(block);
        Place(stride);
        return;
    }
    FBlocks.push_back(NewBlock(BlockRows));
    Place(BlockRows);
}

void TRowStore::ReleaseBlocks()
{
    const size_t bytes = BlockBytes(FStride);
    for (TBlock& block : FBlocks) {
        DestroyCells(block.get(), FStride);
        if (FStride == BlockRows && TRowBlockPool::Instance().Keep(block.get(), bytes))
            block.release();
        else
            block.reset();
    }
    FBlocks.clear();
}

QVariant TRowStore::Get(int32_t ASlot, int AColumn) const
{
    if (IsNull(ASlot, AColumn))
        return QVariant();
    switch (Storage(AColumn)) {
    case TFieldStorage::fsInt32:
        return QVariant(static_cast<int>(At<int32_t>(ASlot, AColumn)));
    case TFieldStorage::fsInt64:
        return QVariant(static_cast<qlonglong>(At<int64_t>(ASlot, AColumn)));
    case TFieldStorage::fsBoolean:
        return QVariant(At<bool>(ASlot, AColumn));
    case TFieldStorage::fsDouble:
        return QVariant(At<double>(ASlot, AColumn));
    case TFieldStorage::fsText:
        return QVariant(At<QString>(ASlot, AColumn));
    case TFieldStorage::fsBytes:
        return QVariant(At<QByteArray>(ASlot, AColumn));
    }
    return QVariant();
}

void TRowStore::Set(int32_t ASlot, int AColumn, const QVariant& AValue)
{
    if (!AValue.isValid()) {
        SetNull(ASlot, AColumn);
        return;
    }
    const TFieldStorage storage = Storage(AColumn);
    if (AValue.metaType() != StorageVariantType(storage))
        throw EConvertError(
            QStringLiteral("A value of type %1 cannot be stored in a cell of type %2")
                .arg(QString::fromLatin1(AValue.typeName()), QString::fromLatin1(StorageVariantType(storage).name())));
    switch (storage) {
    case TFieldStorage::fsInt32:
        CellRef<int32_t>(ASlot, AColumn) = VariantValue<int>(AValue);
        break;
    case TFieldStorage::fsInt64:
        CellRef<int64_t>(ASlot, AColumn) = VariantValue<qlonglong>(AValue);
        break;
    case TFieldStorage::fsBoolean:
        CellRef<bool>(ASlot, AColumn) = VariantValue<bool>(AValue);
        break;
    case TFieldStorage::fsDouble:
        CellRef<double>(ASlot, AColumn) = VariantValue<double>(AValue);
        break;
    case TFieldStorage::fsText:
        CellRef<QString>(ASlot, AColumn) = VariantValue<QString>(AValue);
        break;
    case TFieldStorage::fsBytes:
        CellRef<QByteArray>(ASlot, AColumn) = VariantValue<QByteArray>(AValue);
        break;
    }
    SetBit(ASlot, AColumn, true);
}

void TRowStore::TakeRow(int32_t ASlot, QVariant* AValues, bool ANullSlot)
{
    for (int c = 0; c < ColumnCount(); ++c) {
        QVariant& value = AValues[c];
        if (!value.isValid() || !PutAt(BlockOf(ASlot), static_cast<size_t>(ASlot) & BlockMask, c, value)) {
            if (!ANullSlot)
                SetNull(ASlot, c);
        }
    }
}

void TRowStore::SetNull(int32_t ASlot, int AColumn)
{
    switch (Storage(AColumn)) {
    case TFieldStorage::fsInt32:
        CellRef<int32_t>(ASlot, AColumn) = 0;
        break;
    case TFieldStorage::fsInt64:
        CellRef<int64_t>(ASlot, AColumn) = 0;
        break;
    case TFieldStorage::fsBoolean:
        CellRef<bool>(ASlot, AColumn) = false;
        break;
    case TFieldStorage::fsDouble:
        CellRef<double>(ASlot, AColumn) = 0;
        break;
    case TFieldStorage::fsText:
        CellRef<QString>(ASlot, AColumn) = QString();
        break;
    case TFieldStorage::fsBytes:
        CellRef<QByteArray>(ASlot, AColumn) = QByteArray();
        break;
    }
    SetBit(ASlot, AColumn, false);
}

void TRowStore::CopyRow(int32_t AFrom, int32_t ATo)
{
    CopyRowFrom(*this, AFrom, ATo, ColumnCount());
}

void TRowStore::CopyRowFrom(const TRowStore& ASource, int32_t AFrom, int32_t ATo, int AColumns)
{
    const std::byte* from = ASource.BlockOf(AFrom);
    std::byte* to = BlockOf(ATo);
    const size_t fromRow = static_cast<size_t>(AFrom) & BlockMask;
    const size_t toRow = static_cast<size_t>(ATo) & BlockMask;
    for (int c = 0; c < AColumns; ++c) {
        Q_ASSERT(ASource.Storage(c) == Storage(c));
        if (ASource.IsNullAt(from, fromRow, c))
            continue;
        const size_t offset = FOffsets[static_cast<size_t>(c)];
        const size_t fromOffset = ASource.FOffsets[static_cast<size_t>(c)];
        switch (Storage(c)) {
        case TFieldStorage::fsInt32:
            reinterpret_cast<int32_t*>(to + offset)[toRow] =
                reinterpret_cast<const int32_t*>(from + fromOffset)[fromRow];
            break;
        case TFieldStorage::fsInt64:
            reinterpret_cast<int64_t*>(to + offset)[toRow] =
                reinterpret_cast<const int64_t*>(from + fromOffset)[fromRow];
            break;
        case TFieldStorage::fsBoolean:
            reinterpret_cast<bool*>(to + offset)[toRow] = reinterpret_cast<const bool*>(from + fromOffset)[fromRow];
            break;
        case TFieldStorage::fsDouble:
            reinterpret_cast<double*>(to + offset)[toRow] = reinterpret_cast<const double*>(from + fromOffset)[fromRow];
            break;
        case TFieldStorage::fsText:
            reinterpret_cast<QString*>(to + offset)[toRow] =
                reinterpret_cast<const QString*>(from + fromOffset)[fromRow];
            break;
        case TFieldStorage::fsBytes:
            reinterpret_cast<QByteArray*>(to + offset)[toRow] =
                reinterpret_cast<const QByteArray*>(from + fromOffset)[fromRow];
            break;
        }
        auto* bits = reinterpret_cast<uint8_t*>(to + FBitsOffsets[static_cast<size_t>(c)]);
        bits[toRow >> 3] |= static_cast<uint8_t>(1u << (toRow & 7));
    }
}

void TRowStore::ClearRow(int32_t ASlot)
{
    for (int c = 0; c < ColumnCount(); ++c)
        SetNull(ASlot, c);
}

bool TRowStore::Holds(int32_t ASlot, int AColumn, const QVariant& AValue) const
{
    if (!AValue.isValid())
        return IsNull(ASlot, AColumn);
    if (IsNull(ASlot, AColumn))
        return false;
    const TFieldStorage storage = Storage(AColumn);
    if (AValue.metaType() != StorageVariantType(storage))
        return Get(ASlot, AColumn) == AValue;
    switch (storage) {
    case TFieldStorage::fsInt32:
        return At<int32_t>(ASlot, AColumn) == VariantValue<int>(AValue);
    case TFieldStorage::fsInt64:
        return At<int64_t>(ASlot, AColumn) == VariantValue<qlonglong>(AValue);
    case TFieldStorage::fsBoolean:
        return At<bool>(ASlot, AColumn) == VariantValue<bool>(AValue);
    case TFieldStorage::fsDouble:
        return At<double>(ASlot, AColumn) == VariantValue<double>(AValue);
    case TFieldStorage::fsText:
        return At<QString>(ASlot, AColumn) == VariantValue<QString>(AValue);
    case TFieldStorage::fsBytes:
        return At<QByteArray>(ASlot, AColumn) == VariantValue<QByteArray>(AValue);
    }
    return false;
}
