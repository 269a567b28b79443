#pragma once

// Fields: the columns of a data set, read and written on its current row.
// Code that uses fields includes DataSet.h, which holds the fields' inline
// reads; whatever reads or writes the set's row is defined with the set
// (DataSet.cpp), so this unit needs nothing of the set's.

#include "DataSetTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// One column of a data set. A field reads the set's current row (in Edit or
// Insert state the row being edited); writes are allowed only in Edit or Insert
// state and raise EDatabaseError otherwise. Typed accessors convert: a Null
// reads as 0, "", false or the empty byte array; a value that does not convert
// raises EConvertError. Fields belong to their set and live as long as it does;
// reopening a set with the same structure keeps them (and their handlers).
class TField {
public:
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;
    ~TField();

    TDataSet* DataSet() const { return FDataSet; }
    const QString& FieldName() const { return FDef.Name(); }
    TFieldType DataType() const { return FDef.DataType(); }
    TFieldStorage Storage() const { return FStorage; }
    // The declared size (for texts the declared length).
    int Size() const { return FDef.Size(); }
    // Position in the set's fields, from 0; FieldNo counts from 1.
    int Index() const { return FIndex; }
    int FieldNo() const { return FIndex + 1; }
    bool Required() const { return FDef.Required(); }
    void SetRequired(bool AValue) { FDef.SetRequired(AValue); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    bool IsBlob() const { return IsBlobFieldType(FDef.DataType()); }
    // The set is editing and neither the field nor the set is read-only.
    bool CanModify() const;

    bool IsNull() const;
    QVariant Value() const;
    void SetValue(const QVariant& AValue);
    // The value the row held when editing began: the stored value in Edit state,
    // Null in Insert state, the current value in Browse state.
    QVariant OldValue() const;
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    void SetAsString(const QString& AValue);
    int32_t AsInteger() const;
    void SetAsInteger(int32_t AValue);
    int64_t AsLargeInt() const;
    void SetAsLargeInt(int64_t AValue);
    double AsFloat() const;
    void SetAsFloat(double AValue);
    bool AsBoolean() const;
    void SetAsBoolean(bool AValue);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime AValue);
    // The stored bytes: a blob as it is, a text field as UTF-8.
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& AValue);

    // True when the field was written since editing of the row began (for blobs:
    // the content was replaced); always false in Browse state.
    bool Modified() const;
    void SetModified(bool AValue);

    // Runs after every write of the field's value.
    const TFieldNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TFieldNotifyEvent AValue) { FOnChange = std::move(AValue); }

private:
    friend class TDataSet;
    TField(TDataSet* ADataSet, const TFieldDef& ADef, int AIndex);
    // The conversions behind the typed accessors, for values not stored as asked.
    Q_DECL_COLD_FUNCTION QString ConvertToString() const;
    Q_DECL_COLD_FUNCTION int32_t ConvertToInteger() const;
    Q_DECL_COLD_FUNCTION double ConvertToFloat() const;

    TDataSet* FDataSet;
    TFieldDef FDef;
    int FIndex;
    TFieldStorage FStorage;
    size_t FCellOffset = 0; // where the field's cells begin in a row block, kept by the set
    bool FReadOnly = false;
    TFieldNotifyEvent FOnChange;
};

// The fields of a data set in field order. Lookups by name ignore case; the
// last name looked up is remembered, so a loop asking for the same names costs
// a text comparison each.
class TFields {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    TField* Fields(int AIndex) const
    {
        if (AIndex < 0 || AIndex >= Count())
            RaiseIndex(AIndex);
        return FList[static_cast<size_t>(AIndex)];
    }
    TField* operator[](int AIndex) const { return Fields(AIndex); }
    // The field of that name, or nullptr.
    TField* FindField(const QString& AName) const;
    // The field of that name; raises EDatabaseError naming the field when missing.
    TField& FieldByName(const QString& AName) const;
    int IndexOf(const QString& AName) const;
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    friend class TDataSet;
    void Clear();
    void Add(std::unique_ptr<TField> AField);
    // Adds fields named in order as the index's names are: the index is taken
    // as it is.
    void AddAll(std::vector<std::unique_ptr<TField>> AFields, const TNameIndex& AIndex);
    [[noreturn]] void RaiseIndex(int AIndex) const;

    TDataSet* FDataSet = nullptr;
    std::vector<std::unique_ptr<TField>> FItems;
    std::vector<TField*> FList;
    TNameIndex FIndex;
    mutable QString FLastName;
    mutable TField* FLastField = nullptr;
};
