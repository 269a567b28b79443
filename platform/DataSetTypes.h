#pragma once

// The vocabulary of the data-set layer: field types, states, options, bookmarks,
// field definitions and the rules that turn any QVariant into the value a field
// of a given type stores. A null QVariant is Null. Date and time fields hold the
// design's TDateTime (a double); the null date 3000000.0 is an ordinary value.

#include "DateTimeCore.h"
#include "Exception.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

class TDataSet;
class TField;

// Errors of data sets and fields: a missing field, a write outside edit mode,
// a read-only set, an empty set, a bookmark that no longer points at a row.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A filter text that cannot be parsed or does not fit the set's fields.
// Position() is the 1-based character where the fault was found.
class EFilterExpressionError : public EDatabaseError {
public:
    EFilterExpressionError(const QString& AMessage, int APosition);
    int Position() const { return FPosition; }

private:
    int FPosition;
};

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftOraBlob,
    ftOraClob,
    ftFixedWideChar,
    ftWideMemo
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum class TFilterOption { foCaseInsensitive = 0x1 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

// What a post or delete does to the row store behind a set.
enum class TUpdateKind { ukModify, ukInsert, ukDelete };

// Event handlers. Handlers are plain std::function values: read one, keep it,
// install another and put the first one back to suspend or chain them. To find
// out whether a handler is still "yours", install a small functor type and test
// it with std::function::target<YourFunctor>().
using TDataSetNotifyEvent = std::function<void(TDataSet*)>;
using TFieldNotifyEvent = std::function<void(TField*)>;

// How a field type stores its values: the C++ type of its cells (see
// DataSetStore.h) and the type of the QVariant that carries a value.
enum class TFieldStorage { fsInt32, fsInt64, fsBoolean, fsDouble, fsText, fsBytes };

// A row of values as QVariants, field by field, AStride apart: the row a fetch
// fills, the row a post writes, the stored row a write hook reads.
template <class T> class TCells {
public:
    TCells() = default;
    TCells(T* ABase, size_t AStride) : FBase(ABase), FStride(AStride) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TCells(const TCells<U>& AOther) : FBase(AOther.Base()), FStride(AOther.Stride())
    {
    }
    T& operator[](int AIndex) const { return FBase[static_cast<size_t>(AIndex) * FStride]; }
    T* Base() const { return FBase; }
    size_t Stride() const { return FStride; }
    bool IsNull() const { return FBase == nullptr; }

private:
    T* FBase = nullptr;
    size_t FStride = 1;
};
using TRowCells = TCells<QVariant>;
using TConstRowCells = TCells<const QVariant>;

// Null is the invalid QVariant; a value has the QVariant type of its field's storage.
inline bool IsNullCell(const QVariant& AValue)
{
    return !AValue.isValid();
}

TFieldStorage FieldStorageOf(TFieldType AType);
// Text kinds: String, FixedChar, WideString, FixedWideChar and the memo kinds.
bool IsTextFieldType(TFieldType AType);
// Blob kinds, text memos included.
bool IsBlobFieldType(TFieldType AType);
// Date, Time and DateTime.
bool IsDateTimeFieldType(TFieldType AType);
// The design's name of a field type ("ftInteger").
QString FieldTypeName(TFieldType AType);

// The value a field of type AType stores for AValue: Null stays Null; numbers,
// texts, booleans, QDate/QTime/QDateTime and bytes are converted. Raises
// EConvertError naming the field when the value does not fit (a text that is no
// number, a number outside a small integer's range, a list).
QVariant CoerceFieldValue(TFieldType AType, const QVariant& AValue, const QString& AFieldName = QString());
// The QVariant type whose values (other than Null) a field of AType stores
// unchanged, so CoerceFieldValue gives them back as they are; the invalid type
// for the types whose every value is checked or converted (small integers,
// dates, times).
QMetaType AsIsValueType(TFieldType AType);

// Date-time texts of the data layer: "yyyy-mm-dd", optionally followed by a
// blank or "T" and "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz"; or a time alone.
bool TryParseDateTimeText(QStringView AText, TDateTime& AValue);
// A date-time as such a text: the date, then the time when there is one
// (milliseconds when not zero); for ftDate the date alone, for ftTime the time.
QString DateTimeToText(TDateTime AValue, TFieldType AType = TFieldType::ftDateTime);

// The definition of one field: name, type, declared size (for texts the
// declared length; the layer only records it) and whether a value is required.
class TFieldDef {
public:
    TFieldDef() = default;
    TFieldDef(const QString& AName, TFieldType ADataType, int ASize = 0, bool ARequired = false)
        : FName(AName), FDataType(ADataType), FSize(ASize), FRequired(ARequired)
    {
    }

    const QString& Name() const { return FName; }
    void SetName(const QString& AValue) { FName = AValue; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType AValue) { FDataType = AValue; }
    int Size() const { return FSize; }
    void SetSize(int AValue) { FSize = AValue; }
    bool Required() const { return FRequired; }
    void SetRequired(bool AValue) { FRequired = AValue; }

    friend bool operator==(const TFieldDef&, const TFieldDef&) = default;

private:
    QString FName;
    TFieldType FDataType = TFieldType::ftUnknown;
    int FSize = 0;
    bool FRequired = false;
};

// Looks names up without regard to case and without allocating.
class TNameIndex {
public:
    void Clear();
    void Add(const QString& AName, int AIndex);
    // The index added for the name, or -1.
    int Find(QStringView AName) const;
    static size_t FoldedHash(QStringView AName);

private:
    struct TEntry {
        size_t Hash;
        int Index;
        QString Name;
    };
    QList<TEntry> FEntries; // sorted by hash; shared by the copies of an index
};

// The field definitions of a set, in field order. Changes take effect at the
// next Open.
class TFieldDefs {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const TFieldDef& Items(int AIndex) const;
    const TFieldDef& operator[](int AIndex) const { return Items(AIndex); }
    // Adds a definition; raises EDatabaseError for an empty or duplicate name.
    const TFieldDef& Add(const QString& AName, TFieldType ADataType, int ASize = 0, bool ARequired = false);
    int IndexOf(QStringView AName) const { return FIndex.Find(AName); }
    const TFieldDef* Find(QStringView AName) const;
    void Clear();
    void Assign(const TFieldDefs& ASource);
    // The definitions' names by index.
    const TNameIndex& NameIndex() const { return FIndex; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    friend bool operator==(const TFieldDefs& A, const TFieldDefs& B) { return A.FItems == B.FItems; }

private:
    // Shared by the sets that copy these definitions until one changes them.
    QList<TFieldDef> FItems;
    TNameIndex FIndex;
};

// A remembered row. A bookmark names one stored row of one set; it stops being
// valid when the row is deleted, the set is closed or the row is filtered out
// (and becomes valid again when the filter lets the row back in).
class TBookmark {
public:
    TBookmark() = default;
    bool IsNull() const { return FSerial == 0; }
    friend bool operator==(const TBookmark&, const TBookmark&) = default;

private:
    friend class TDataSet;
    TBookmark(int32_t ASlot, uint64_t ASerial) : FSlot(ASlot), FSerial(ASerial) {}
    int32_t FSlot = -1;
    uint64_t FSerial = 0;
};

// One field of a sort order.
struct TSortField {
    QString FieldName;
    bool Descending = false;
    friend bool operator==(const TSortField&, const TSortField&) = default;
};
