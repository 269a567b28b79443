#pragma once

// What the program knows about its tables before it writes a row: the table and
// column name prefixes and, per table, the fields that must not be empty, the
// text fields with a maximum size and the groups of fields whose values must be
// unique. Mappers check a record against it before saving; a failed check
// raises one of the field-value exceptions below, which name the field to focus.
//
// The library class starts empty; the product registers its own class
// (RegisterSoleClass), whose constructor sets the prefixes and defines the tables.

#include "DataSetTypes.h"
#include "Exception.h"
#include "qvObjectList.h"
#include "qvSole.h"
#include "qvTypes.h"

#include <QString>

#include <functional>

class TqvFieldDef;
class TqvUniqueDef;

// A value that a field of a table must not take. TableName and FieldName name
// the field whose control shows the fault.
class EqvInvalidFieldValueException : public Exception {
public:
    EqvInvalidFieldValueException(const QString& AMsg, const QString& ATableName, const QString& AFieldName);
    const QString& TableName() const { return FTableName; }
    const QString& FieldName() const { return FFieldName; }

private:
    QString FTableName;
    QString FFieldName;
};

// A required field is empty.
class EqvFieldCannotBeNullException : public EqvInvalidFieldValueException {
public:
    EqvFieldCannotBeNullException(const QString& ATableName, const TqvFieldDef* AFieldDef);
};

// A text is longer than its field allows.
class EqvFieldSizeTooLongException : public EqvInvalidFieldValueException {
public:
    EqvFieldSizeTooLongException(const QString& ATableName, const TqvFieldDef* AFieldDef);
};

// Another row already holds the values of a uniqueness rule.
class EqvDupFieldValueException : public EqvInvalidFieldValueException {
public:
    EqvDupFieldValueException(const QString& ATableName, const TqvUniqueDef* AUniqueDef);
    // The rule's field names joined by ";".
    const QString& UniqueFields() const { return FUniqueFields; }

private:
    QString FUniqueFields;
};

// One checked field of a table.
class TqvFieldDef : public TObject {
public:
    TqvFieldDef(const QString& AFieldName, const QString& ADisplayName, TFieldType ADataType, bool ARequired,
                int32_t ASize, const QString& ACannotBeNullErrMsg = QString(),
                const QString& ASizeTooLongErrMsg = QString());

    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& AValue) { FFieldName = AValue; }
    // The name shown to the user in messages.
    const QString& DisplayName() const { return FDisplayName; }
    void SetDisplayName(const QString& AValue) { FDisplayName = AValue; }
    // Only ftString and ftWideString have the size rule and the empty-text rule.
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType AValue) { FDataType = AValue; }
    bool Required() const { return FRequired; }
    void SetRequired(bool AValue) { FRequired = AValue; }
    // The maximum size; 0 or less means no limit. For ftString it counts the bytes
    // of the text in the legacy code page, for ftWideString its characters.
    int32_t Size() const { return FSize; }
    void SetSize(int32_t AValue) { FSize = AValue; }
    // Message formats ("%0:s" the display name, "%1:d" the size); empty for the
    // library's texts.
    const QString& CannotBeNullErrMsg() const { return FCannotBeNullErrMsg; }
    void SetCannotBeNullErrMsg(const QString& AValue) { FCannotBeNullErrMsg = AValue; }
    const QString& SizeTooLongErrMsg() const { return FSizeTooLongErrMsg; }
    void SetSizeTooLongErrMsg(const QString& AValue) { FSizeTooLongErrMsg = AValue; }

    // Raises EqvFieldCannotBeNullException or EqvFieldSizeTooLongException. The
    // record's key field is never reported empty.
    void Check(const IRecordGettable& ARecord) const;

private:
    QString FFieldName;
    QString FDisplayName;
    TFieldType FDataType;
    bool FRequired;
    int32_t FSize;
    QString FCannotBeNullErrMsg;
    QString FSizeTooLongErrMsg;
};

// The field definitions of a table; owns them.
class TqvFieldDefs : public TqvObjectList {
public:
    TqvFieldDefs() : TqvObjectList(true) {}
    int Add(TqvFieldDef* AFieldDef) { return TqvObjectList::Add(AFieldDef); }
    using TqvObjectList::Add;
    // The first definition of that name (letter case ignored), or nullptr.
    TqvFieldDef* Find(const QString& AFieldName) const;
    TqvFieldDef* GetFieldDef(int AIndex) const { return static_cast<TqvFieldDef*>(GetItem(AIndex)); }
    // Every definition in order; the first failure raises.
    void Check(const IRecordGettable& ARecord) const;
};

// One uniqueness rule: fields whose values together must not repeat in another
// row. The field definitions belong to the table's FieldDefs.
class TqvUniqueDef : public TqvObjectList {
public:
    explicit TqvUniqueDef(const QString& AFocusedFieldName = QString(), const QString& AErrMsg = QString());

    int Add(TqvFieldDef* AFieldDef) { return TqvObjectList::Add(AFieldDef); }
    using TqvObjectList::Add;
    TqvFieldDef* GetField(int AIndex) const { return static_cast<TqvFieldDef*>(GetItem(AIndex)); }
    // The field to focus when the rule fails: the one given, else the last field.
    QString FocusedFieldName() const;
    void SetFocusedFieldName(const QString& AValue) { FFocusedFieldName = AValue; }
    // Message format ("%0:s" the display names); empty for the library's text.
    const QString& ErrMsg() const { return FErrMsg; }
    void SetErrMsg(const QString& AValue) { FErrMsg = AValue; }
    // The field names joined by ";".
    QString FieldNames() const;
    // The display names joined by "+".
    QString FieldDisplayNames() const;
    // The last field's name; empty for a rule without fields.
    QString LastFieldName() const;

    // Raises EqvDupFieldValueException when ARecords finds another row with the
    // same values. A rule without fields passes.
    void Check(IRecordGettable& ARecord, IRecordFindable& ARecords) const;

private:
    QString FFocusedFieldName;
    QString FErrMsg;
};

class TqvUniqueDefs : public TqvObjectList {
public:
    TqvUniqueDefs() : TqvObjectList(true) {}
    int Add(TqvUniqueDef* AUniqueDef) { return TqvObjectList::Add(AUniqueDef); }
    using TqvObjectList::Add;
    TqvUniqueDef* GetUniqueDef(int AIndex) const { return static_cast<TqvUniqueDef*>(GetItem(AIndex)); }
    void Check(IRecordGettable& ARecord, IRecordFindable& ARecords) const;
};

class TqvTableDef : public TObject {
public:
    explicit TqvTableDef(const QString& ATableName);

    const QString& TableName() const { return FTableName; }
    TqvFieldDefs& FieldDefs() { return FFieldDefs; }
    const TqvFieldDefs& FieldDefs() const { return FFieldDefs; }
    TqvUniqueDefs& UniqueDefs() { return FUniqueDefs; }
    const TqvUniqueDefs& UniqueDefs() const { return FUniqueDefs; }

    // The field rules, then (only with ARecords) the uniqueness rules.
    void Check(IRecordGettable& ARecord, IRecordFindable* ARecords) const;

private:
    QString FTableName;
    TqvFieldDefs FFieldDefs;
    TqvUniqueDefs FUniqueDefs;
};

class TqvTableDefs : public TqvObjectList {
public:
    TqvTableDefs() : TqvObjectList(true) {}
    int Add(TqvTableDef* ATableDef) { return TqvObjectList::Add(ATableDef); }
    using TqvObjectList::Add;
    // The first table of that name (letter case ignored), or nullptr.
    TqvTableDef* Find(const QString& ATableName) const;
    TqvTableDef* GetTableDef(int AIndex) const { return static_cast<TqvTableDef*>(GetItem(AIndex)); }
};

class TqvDataSchema {
public:
    // Makes the instance that Sole answers.
    using TqvDataSchemaClass = std::function<TqvDataSchema*()>;

    TqvDataSchema();
    virtual ~TqvDataSchema();
    TqvDataSchema(const TqvDataSchema&) = delete;
    TqvDataSchema& operator=(const TqvDataSchema&) = delete;

    // Frees the current instance, if any, and makes AClass the class that Sole
    // creates; an empty AClass leaves no class registered.
    static void RegisterSoleClass(TqvDataSchemaClass AClass);
    template <class T> static void RegisterSoleClass()
    {
        RegisterSoleClass([] { return static_cast<TqvDataSchema*>(new T()); });
    }
    // nullptr when no class was registered; otherwise the instance, made on the
    // first call with ACreate.
    static TqvDataSchema* Sole(bool ACreate = true);

    TqvTableDefs& TableDefs() { return FTableDefs; }
    const TqvTableDefs& TableDefs() const { return FTableDefs; }
    const QString& TableNamePrefix() const { return FTableNamePrefix; }
    void SetTableNamePrefix(const QString& AValue) { FTableNamePrefix = AValue; }
    const QString& FieldNamePrefix() const { return FFieldNamePrefix; }
    void SetFieldNamePrefix(const QString& AValue);
    // The key and name columns of domain objects: the prefix followed by "ID"
    // and by "Name". Objects copy them on every read of their key or name, so
    // they are made once per prefix and kept for the life of the program,
    // and a copy costs no reference counting.
    const QString& KeyFieldName() const { return FKeyFieldName; }
    const QString& NameFieldName() const { return FNameFieldName; }

    // Checks one record against the definition of its table (a table without
    // definition passes); the uniqueness rules only when ARecords is given. The
    // first failure raises an EqvInvalidFieldValueException.
    void Check(IRecordGettable& ARecord, IRecordFindable* ARecords) const;
    // Does nothing in the library class.
    virtual void LoadFromFile(const QString& AFilePathName);

    // The name with the prefix in front unless it already starts with it (letter
    // case ignored).
    QString GetTableNameIncludePrefix(const QString& ATableName) const;
    QString GetFieldNameIncludePrefix(const QString& AFieldName) const;
    // The name without the prefix when it starts with it (letter case ignored).
    QString GetTableNameExcludePrefix(const QString& ATableName) const;
    QString GetFieldNameExcludePrefix(const QString& AFieldName) const;

private:
    TqvTableDefs FTableDefs;
    QString FTableNamePrefix;
    QString FFieldNamePrefix;
    QString FKeyFieldName = QStringLiteral("ID");
    QString FNameFieldName = QStringLiteral("Name");
};
