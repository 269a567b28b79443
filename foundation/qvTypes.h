#pragma once

#include "DateTimeCore.h"
#include "Object.h"

#include <QList>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <cstdint>
#include <limits>

// Shared types and null values of the library.

// Dynamic arrays. The design's fixed argument lists are passed the same way
// (a braced list at the call).
using TStringDynArray = QStringList;
using TIntegerDynArray = QList<int32_t>;
using TBooleanDynArray = QList<bool>;

using TGUID = QUuid;

// The key that stands for no record, and the date-time that stands for no date
// in every date column and field.
constexpr int32_t NullID = std::numeric_limits<int32_t>::min();
constexpr TDateTime NullDateTime = 3000000.0;

// Which week is the first of a year. Stored as its ordinal.
enum class TFirstWeekOfYear {
    fwoySystem,        // the user's locale setting
    fwoyJan1,          // the week of 1 January
    fwoyFirstFullWeek, // the first week that lies wholly in the year
    fwoyFirstFourDays  // the first week with at least four days in the year
};

// A record as the data schema reads it when it checks values before a save: the
// object behind it, its table and key, and the value of any of its fields.
class IRecordGettable {
public:
    virtual ~IRecordGettable() = default;
    virtual TObject* GetObject() = 0;
    virtual QString GetTableName() const = 0;
    virtual QString GetKeyFieldName() const = 0;
    virtual int32_t GetKey() const = 0;
    // Null (a null QVariant) for a null field.
    virtual QVariant GetFieldValue(const QString& AFieldName) const = 0;
};

// Answers whether a row other than the record under test holds given values.
class IRecordFindable {
public:
    virtual ~IRecordFindable() = default;
    // AFieldNames separated by ";"; with one name AValues is the value itself,
    // with several a QVariantList of one value per name. AObject and AKey name
    // the record under test, whose own row does not count.
    virtual bool Exists(const QString& AFieldNames, const QVariant& AValues, TObject* AObject, int32_t AKey) = 0;
};

// A column's field name and the name shown for it (the lists of fields an
// import may map a file's columns to).
struct TFieldNameDisplayNamePair {
    QString FieldName;
    QString DisplayName;
    friend bool operator==(const TFieldNameDisplayNamePair&, const TFieldNameDisplayNamePair&) = default;
};
using TFieldNameDisplayNamePairDynArray = QList<TFieldNameDisplayNamePair>;
