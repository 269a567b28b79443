#pragma once

// The row store of a data set: rows in blocks of BlockRows rows (only a first,
// small block grows by doubling), inside a block one column per field holding
// the field's own C++ type, and a bit per cell that tells whether the cell holds
// a value. A row is a slot number; a full block is never moved.
//
// The cell types by storage: fsInt32 int32_t, fsInt64 int64_t, fsBoolean bool,
// fsDouble double (date-times as TDateTime), fsText QString (shared with whoever
// gave the text), fsBytes QByteArray. A Null cell holds the type's empty value
// (0, false, a null QString or QByteArray), so a reader that maps Null to the
// empty value may read the value without looking at the bit.
//
// Values enter and leave as QVariant only at the edge (Get, Set, PutAt,
// TakeRow); reads and scans use the cells in place (At, AtRow, BlockColumn).

#include "DataSetTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The type of the QVariant that carries a value of a storage: int, qlonglong,
// bool, double, QString or QByteArray.
QMetaType StorageVariantType(TFieldStorage AStorage);

class TRowStore {
public:
    static constexpr unsigned BlockShift = 8;
    static constexpr size_t BlockRows = size_t(1) << BlockShift;
    static constexpr size_t BlockMask = BlockRows - 1;
    static constexpr size_t FirstBlockRows = 16;

    TRowStore() = default;
    ~TRowStore();
    TRowStore(const TRowStore&) = delete;
    TRowStore& operator=(const TRowStore&) = delete;

    // Empties the store and lays it out for columns of these storages.
    void Reset(const std::vector<TFieldStorage>& AColumns);
    // Empties the store and keeps its layout. Full blocks are kept in the
    // process (up to a limit) for the stores filled next.
    void Clear();

    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    TFieldStorage Storage(int AColumn) const { return FColumns[static_cast<size_t>(AColumn)].Storage; }
    // The rows the blocks hold; slots 0 .. Capacity()-1 are usable.
    size_t Capacity() const { return FCapacity; }
    // Makes room for more rows: the first block doubles until it is full, then
    // a block is added. New cells are Null.
    void Grow();

    bool IsNull(int32_t ASlot, int AColumn) const
    {
        const size_t row = static_cast<size_t>(ASlot) & BlockMask;
        const auto* bits =
            reinterpret_cast<const uint8_t*>(BlockOf(ASlot) + FBitsOffsets[static_cast<size_t>(AColumn)]);
        return ((bits[row >> 3] >> (row & 7)) & 1) == 0;
    }
    // The cell; T is the column's cell type. A Null cell holds T's empty value.
    template <class T> const T& At(int32_t ASlot, int AColumn) const
    {
        const size_t row = static_cast<size_t>(ASlot) & BlockMask;
        return reinterpret_cast<const T*>(BlockOf(ASlot) + FOffsets[static_cast<size_t>(AColumn)])[row];
    }

    // Where the cells of a column begin in a block.
    size_t Offset(int AColumn) const { return FOffsets[static_cast<size_t>(AColumn)]; }
    // Where a slot's row lies: its block (valid until the store grows or is
    // emptied) and its row inside the block; AtRow reads a cell there, PutAt
    // writes one.
    const std::byte* RowBlock(int32_t ASlot) const { return BlockOf(ASlot); }
    std::byte* RowBlock(int32_t ASlot) { return BlockOf(ASlot); }
    static size_t RowInBlock(int32_t ASlot) { return static_cast<size_t>(ASlot) & BlockMask; }
    bool IsNullAt(const std::byte* ABlock, size_t ARow, int AColumn) const
    {
        const auto* bits = reinterpret_cast<const uint8_t*>(ABlock + FBitsOffsets[static_cast<size_t>(AColumn)]);
        return ((bits[ARow >> 3] >> (ARow & 7)) & 1) == 0;
    }
    template <class T> const T& AtRow(const std::byte* ABlock, size_t ARow, int AColumn) const
    {
        return reinterpret_cast<const T*>(ABlock + FOffsets[static_cast<size_t>(AColumn)])[ARow];
    }

    // The cell as a QVariant: Null is the invalid QVariant; a value has the
    // storage's QVariant type (int, qlonglong, bool, double, QString, QByteArray).
    QVariant Get(int32_t ASlot, int AColumn) const;
    // Stores AValue: Null (invalid) or a value of the storage's QVariant type, as
    // CoerceFieldValue gives it; a value of another type raises EConvertError.
    void Set(int32_t ASlot, int AColumn, const QVariant& AValue);
    void SetNull(int32_t ASlot, int AColumn);
    // Moves AValue, a value of the column's QVariant type (the caller has
    // checked the type), into the cell of row ARow of ABlock; a moved text or
    // byte array leaves an empty one behind. A QVariant made from the type
    // alone is Null (QVariant::isNull) and holds the type's empty value: for
    // it nothing is stored and the answer is false.
    bool PutAt(std::byte* ABlock, size_t ARow, int AColumn, QVariant& AValue)
    {
        Q_ASSERT(AValue.metaType() == StorageVariantType(Storage(AColumn)));
        std::byte* cells = ABlock + FOffsets[static_cast<size_t>(AColumn)];
        switch (Storage(AColumn)) {
        case TFieldStorage::fsInt32:
            if (!PutNumber<int32_t, int>(cells, ARow, AValue))
                return false;
            break;
        case TFieldStorage::fsInt64:
            if (!PutNumber<int64_t, qlonglong>(cells, ARow, AValue))
                return false;
            break;
        case TFieldStorage::fsBoolean:
            if (!PutNumber<bool, bool>(cells, ARow, AValue))
                return false;
            break;
        case TFieldStorage::fsDouble:
            if (!PutNumber<double, double>(cells, ARow, AValue))
                return false;
            break;
        case TFieldStorage::fsText:
            if (!PutShared<QString>(cells, ARow, AValue))
                return false;
            break;
        case TFieldStorage::fsBytes:
            if (!PutShared<QByteArray>(cells, ARow, AValue))
                return false;
            break;
        }
        auto* bits = reinterpret_cast<uint8_t*>(ABlock + FBitsOffsets[static_cast<size_t>(AColumn)]);
        bits[ARow >> 3] |= static_cast<uint8_t>(1u << (ARow & 7));
        return true;
    }
    // Moves a row of values, one per column, each Null or a value of the
    // column's QVariant type (as CoerceFieldValue gives it; the caller has
    // checked), into the slot's cells; moved texts and byte arrays leave empty
    // ones behind. With ANullSlot the slot's cells are Null already.
    void TakeRow(int32_t ASlot, QVariant* AValues, bool ANullSlot);
    // Every cell of the row to Null.
    void ClearRow(int32_t ASlot);
    // Copies every cell of row AFrom into row ATo, whose cells are Null.
    void CopyRow(int32_t AFrom, int32_t ATo);
    // Copies the first AColumns cells of row AFrom of another store, whose
    // first columns have this store's storages, into row ATo, whose cells are
    // Null.
    void CopyRowFrom(const TRowStore& ASource, int32_t AFrom, int32_t ATo, int AColumns);
    // Whether the cell holds AValue (Null or a value of the storage's QVariant type).
    bool Holds(int32_t ASlot, int AColumn, const QVariant& AValue) const;

    // The cells of one column inside one block, for scans: Values[r] and the
    // value bit of row r (slot = block * BlockRows + r).
    template <class T> struct TBlockCells {
        const T* Values;
        const uint8_t* Bits;
        bool HasValue(size_t ARow) const { return ((Bits[ARow >> 3] >> (ARow & 7)) & 1) != 0; }
    };
    template <class T> TBlockCells<T> BlockColumn(size_t ABlock, int AColumn) const
    {
        const std::byte* block = FBlocks[ABlock].get();
        return {reinterpret_cast<const T*>(block + FOffsets[static_cast<size_t>(AColumn)]),
                reinterpret_cast<const uint8_t*>(block + FBitsOffsets[static_cast<size_t>(AColumn)])};
    }

private:
    struct TBlockDeleter {
        void operator()(std::byte* ABlock) const;
    };
    using TBlock = std::unique_ptr<std::byte[], TBlockDeleter>;

    struct TColumnInfo {
        TFieldStorage Storage = TFieldStorage::fsText;
        size_t CellSize = 0; // bytes per cell
        size_t Units = 0;    // the bytes before the column's cells, per row of the stride
    };

    const std::byte* BlockOf(int32_t ASlot) const { return FBlocks[static_cast<size_t>(ASlot) >> BlockShift].get(); }
    std::byte* BlockOf(int32_t ASlot) { return FBlocks[static_cast<size_t>(ASlot) >> BlockShift].get(); }
    template <class T> T& CellRef(int32_t ASlot, int AColumn)
    {
        const size_t row = static_cast<size_t>(ASlot) & BlockMask;
        return reinterpret_cast<T*>(BlockOf(ASlot) + FOffsets[static_cast<size_t>(AColumn)])[row];
    }
    template <class T, class V> static bool PutNumber(std::byte* ACells, size_t ARow, const QVariant& AValue)
    {
        const V value = *static_cast<const V*>(AValue.constData());
        if (value == V() && AValue.isNull())
            return false;
        reinterpret_cast<T*>(ACells)[ARow] = value;
        return true;
    }
    template <class T> static bool PutShared(std::byte* ACells, size_t ARow, QVariant& AValue)
    {
        T& value = *static_cast<T*>(AValue.data());
        if (value.isNull() && AValue.isNull())
            return false;
        reinterpret_cast<T*>(ACells)[ARow] = std::move(value);
        return true;
    }
    void SetBit(int32_t ASlot, int AColumn, bool AValue)
    {
        const size_t row = static_cast<size_t>(ASlot) & BlockMask;
        auto* bits = reinterpret_cast<uint8_t*>(BlockOf(ASlot) + FBitsOffsets[static_cast<size_t>(AColumn)]);
        const auto mask = static_cast<uint8_t>(1u << (row & 7));
        if (AValue)
            bits[row >> 3] |= mask;
        else
            bits[row >> 3] &= static_cast<uint8_t>(~mask);
    }
    size_t BlockBytes(size_t AStride) const;
    void Place(size_t AStride);
    TBlock NewBlock(size_t AStride);
    void ConstructCells(std::byte* ABlock, size_t AStride) const;
    void DestroyCells(std::byte* ABlock, size_t AStride) const;
    void ReleaseBlocks();

    std::vector<TColumnInfo> FColumns;
    // Per column, in blocks of FStride rows: where its cells and its value bits begin.
    std::vector<size_t> FOffsets;
    std::vector<size_t> FBitsOffsets;
    size_t FRowUnits = 0; // the bytes of one row's cells
    std::vector<TBlock> FBlocks;
    size_t FStride = 0; // rows per block: BlockRows once the first block is full
    size_t FCapacity = 0;
};
