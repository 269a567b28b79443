
#include "AnsiCodePage.h"
#include "DataSet.h"

#include <cmath>
#include <limits>

TField::TField(TDataSet* ADataSet, const TFieldDef& ADef, int AIndex)
    : FDataSet(ADataSet), FDef(ADef), FIndex(AIndex), FStorage(FieldStorageOf(ADef.DataType()))
{
}

TField::~TField() = default;

bool TField::CanModify() const
{
    TDataSetState state = FDataSet->State();
    return !FReadOnly && !FDataSet->ReadOnly() && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert);
}

QVariant TField::Value() const
{
    return FDataSet->FieldValue(FIndex);
}

void TField::SetValue(const QVariant& AValue)
{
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
        if (IsDateTimeFieldType(FDef.DataType()))
            return DateTimeToText(FDataSet->CurrentCell<double>(*this), FDef.DataType());
        return QString::number(FDataSet->CurrentCell<double>(*this), 'g', 15);
    case TFieldStorage::fsBytes:
        return TAnsiCodePage::Decode(FDataSet->CurrentCell<QByteArray>(*this));
    }
    return QString();
}

void TField::SetAsString(const QString& AValue)
{
    SetValue(AValue);
}

int32_t TField::ConvertToInteger() const
{
    if (IsNull())
        return 0;
    return CoerceFieldValue(TFieldType::ftInteger, Value(), FDef.Name()).toInt();
}

void TField::SetAsInteger(int32_t AValue)
{
    SetValue(QVariant(static_cast<int>(AValue)));
}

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

void TField::SetAsLargeInt(int64_t AValue)
{
    SetValue(QVariant(static_cast<qlonglong>(AValue)));
}

double TField::ConvertToFloat() const
{
    if (IsNull())
        return 0;
    return CoerceFieldValue(TFieldType::ftFloat, Value(), FDef.Name()).toDouble();
}

void TField::SetAsFloat(double AValue)
{
    SetValue(QVariant(AValue));
}

bool TField::AsBoolean() const
{
    if (FStorage == TFieldStorage::fsBoolean)
        return FDataSet->CurrentCell<bool>(*this);
    if (IsNull())
        return false;
    return CoerceFieldValue(TFieldType::ftBoolean, Value(), FDef.Name()).toBool();
}

void TField::SetAsBoolean(bool AValue)
{
    SetValue(QVariant(AValue));
}

TDateTime TField::AsDateTime() const
{
    if (FStorage == TFieldStorage::fsDouble)
        return FDataSet->CurrentCell<double>(*this);
    if (IsNull())
        return 0;
    return CoerceFieldValue(TFieldType::ftDateTime, Value(), FDef.Name()).toDouble();
}

void TField::SetAsDateTime(TDateTime AValue)
{
    SetValue(QVariant(AValue));
}

QByteArray TField::AsBytes() const
{
    if (FStorage == TFieldStorage::fsBytes)
        return FDataSet->CurrentCell<QByteArray>(*this);
    if (IsNull())
        return QByteArray();
    return AsString().toUtf8();
}

void TField::SetAsBytes(const QByteArray& AValue)
{
    if (FStorage == TFieldStorage::fsBytes)
        SetValue(QVariant(AValue));
    else
        SetValue(QVariant(QString::fromUtf8(AValue)));
}

bool TField::Modified() const
{
    return FDataSet->FieldWritten(FIndex);
}

void TField::SetModified(bool AValue)
{
    FDataSet->SetFieldWritten(FIndex, AValue);
}

// ---------------------------------------------------------------------------------------------
// TFields

void TFields::RaiseIndex(int AIndex) const
{
    throw EArgumentOutOfRangeException::ForIndex(AIndex, Count());
}

TField* TFields::FindField(const QString& AName) const
{
    if (FLastField && AName == FLastName)
        return FLastField;
    int index = FIndex.Find(AName);
    if (index < 0)
        return nullptr;
    FLastName = AName;
    FLastField = FList[static_cast<size_t>(index)];
    return FLastField;
}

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

int TFields::IndexOf(const QString& AName) const
{
    TField* field = FindField(AName);
    return field ? field->Index() : -1;
}

void TFields::Clear()
{
    FLastField = nullptr;
    FLastName.clear();
    FIndex.Clear();
    FList.clear();
    FItems.clear();
}

void TFields::AddAll(std::vector<std::unique_ptr<TField>> AFields, const TNameIndex& AIndex)
{
    Q_ASSERT(FItems.empty());
    FIndex = AIndex;
    FList.reserve(AFields.size());
    for (std::unique_ptr<TField>& field : AFields)
        FList.push_back(field.get());
    FItems = std::move(AFields);
}

void TFields::Add(std::unique_ptr<TField> AField)
{
    FIndex.Add(AField->FieldName(), Count());
    FList.push_back(AField.get());
    FItems.push_back(std::move(AField));
}
