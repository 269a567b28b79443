
/*
 * Each typed setter wraps its value in a QVariant and hands it to SetValue, so all writes share
 * one path. TFields owns its fields in FItems and keeps raw pointers in FList, while FIndex maps
 * names to positions in that list, so the three must change together.
 */
#include "DataSetField.h"

TField::TField(TDataSet* ADataSet, const TFieldDef& ADef, int AIndex)
    : FDataSet(ADataSet), FDef(ADef), FIndex(AIndex), FStorage(FieldStorageOf(ADef.DataType()))
{
}

TField::~TField() = default;

void TField::SetAsString(const QString& AValue)
{
    SetValue(AValue);
}

void TField::SetAsInteger(int32_t AValue)
{
    SetValue(QVariant(static_cast<int>(AValue)));
}

void TField::SetAsLargeInt(int64_t AValue)
{
    // int64_t is long on some platforms, which no QVariant constructor takes unambiguously.
    SetValue(QVariant(static_cast<qlonglong>(AValue)));
}

void TField::SetAsFloat(double AValue)
{
    SetValue(QVariant(AValue));
}

void TField::SetAsBoolean(bool AValue)
{
    SetValue(QVariant(AValue));
}

void TField::SetAsDateTime(TDateTime AValue)
{
    SetValue(QVariant(AValue));
}

void TField::SetAsBytes(const QByteArray& AValue)
{
    // Other storages get decoded text: bytes 0x34 0x32 arrive as "42". Invalid UTF-8 does not
    // survive this.
    if (FStorage == TFieldStorage::fsBytes)
        SetValue(QVariant(AValue));
    else
        SetValue(QVariant(QString::fromUtf8(AValue)));
}

// ---------------------------------------------------------------------------------------------
// TFields

void TFields::RaiseIndex(int AIndex) const
{
    throw EArgumentOutOfRangeException::ForIndex(AIndex, Count());
}

TField* TFields::FindField(const QString& AName) const
{
    // This comparison is case-sensitive; another casing falls through to the index. Failed lookups
    // leave the remembered field alone.
    if (FLastField && AName == FLastName)
        return FLastField;
    int index = FIndex.Find(AName);
    if (index < 0)
        return nullptr;
    FLastName = AName;
    FLastField = FList[static_cast<size_t>(index)];
    return FLastField;
}

int TFields::IndexOf(const QString& AName) const
{
    TField* field = FindField(AName);
    return field ? field->Index() : -1;
}

void TFields::Clear()
{
    // Would dangle once FItems frees the fields.
    FLastField = nullptr;
    FLastName.clear();
    FIndex.Clear();
    FList.clear();
    FItems.clear();
}

void TFields::AddAll(std::vector<std::unique_ptr<TField>> AFields, const TNameIndex& AIndex)
{
    // The index's positions count from 0.
    Q_ASSERT(FItems.empty());
    FIndex = AIndex;
    FList.reserve(AFields.size());
    for (std::unique_ptr<TField>& field : AFields)
        FList.push_back(field.get());
    FItems = std::move(AFields);
}

void TFields::Add(std::unique_ptr<TField> AField)
{
    // Count() is still the new field's position: 2 when two fields exist.
    FIndex.Add(AField->FieldName(), Count());
    FList.push_back(AField.get());
    FItems.push_back(std::move(AField));
}
