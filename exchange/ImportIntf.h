#pragma once

// The interfaces of importing records from files: the records a file offers,
// and the rules that pair a file's columns with the fields of a record kind.
// Objects behind these interfaces are shared (std::shared_ptr) and live as
// long as somebody holds them.

#include "ImportExportFieldInfo.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

// The records of an import file: field names from its header and, per record,
// one value for each field. A consumer calls First, then, while not Eof, reads
// the values by field index and calls Next.
class IImportDataProvider {
public:
    virtual ~IImportDataProvider() = default;
    virtual int GetFieldCount() const = 0;
    // The field name at the 0-based index (empty text outside the header).
    virtual QString GetFieldName(int AIndex) const = 0;
    virtual int GetRecordCount() const = 0;
    virtual void First() = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    // The value of the field in the current record as a string; an empty string
    // for a position beyond the data. Never fails.
    virtual QVariant GetFieldValue(int AFieldIndex) const = 0;
    // The records that were not well-formed in the file (values beyond the
    // header's width, a quoted value left open at the end of the file). They
    // are among the records all the same, as far as they could be read.
    virtual int GetMalformedRecordCount() const = 0;
};
using IImportDataProviderPtr = std::shared_ptr<IImportDataProvider>;

// Whether a file column (its header name) is a target field.
class IImportFieldMatchRule {
public:
    virtual ~IImportFieldMatchRule() = default;
    virtual bool Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) = 0;
};
using IImportFieldMatchRulePtr = std::shared_ptr<IImportFieldMatchRule>;

// A rule that learns the pairs of an import and keeps them in its file.
class IImportFieldMatchRuleStorage {
public:
    virtual ~IImportFieldMatchRuleStorage() = default;
    // Teaches the rule that the column means the target (in memory only).
    virtual void AddMatchedFieldName(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) = 0;
    // Writes the rules to the rule's own file; raises EFCreateError on failure.
    virtual void Save() = 0;
    // Writes the rules to AFileName; raises EFCreateError on failure.
    virtual void SaveToFile(const QString& AFileName) = 0;
};
using IImportFieldMatchRuleStoragePtr = std::shared_ptr<IImportFieldMatchRuleStorage>;

// Which target field each file column is mapped to.
class IImportFieldMapping {
public:
    virtual ~IImportFieldMapping() = default;
    // The target field of a column; empty for none or for a name that is no column.
    virtual QString GetTargetFieldName(const QString& ASourceFieldName) const = 0;
    // Sets the target of a column; a name that is no column is ignored.
    virtual void SetTargetFieldName(const QString& ASourceFieldName, const QString& ATargetFieldName) = 0;
};
using IImportFieldMappingPtr = std::shared_ptr<IImportFieldMapping>;

// Turns a value read from a file into what a database column needs. Every
// operation takes the column's name and the value, and answers false (leaving
// the output alone) when the value cannot be turned into the output.
class IImportOriginalDataParser {
public:
    virtual ~IImportOriginalDataParser() = default;
    virtual bool AsString(const QString& AFieldName, const QVariant& AValue, QString& AResult) = 0;
    virtual bool AsDateTime(const QString& AFieldName, const QVariant& AValue, double& AResult) = 0;
    virtual bool AsBoolean(const QString& AFieldName, const QVariant& AValue, bool& AResult) = 0;
    virtual bool AsInteger(const QString& AFieldName, const QVariant& AValue, int32_t& AResult) = 0;
    virtual bool AsInt64(const QString& AFieldName, const QVariant& AValue, int64_t& AResult) = 0;
    virtual bool AsFloat(const QString& AFieldName, const QVariant& AValue, double& AResult) = 0;
};
using IImportOriginalDataParserPtr = std::shared_ptr<IImportOriginalDataParser>;
