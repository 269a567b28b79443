#include "DataSetField.h"

#include "AnsiCodePage.h"
#include "DataSet.h"

#include <cmath>
#include <limits>

namespace {

template <class T> inline const T& CellAs(const QVariant& AValue)
{
    return CellValue<T>(AValue);
}

} // namespace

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
    return Cell();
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

QString TField::ConvertToString(const QVariant& v) const
{
    if (IsNullCell(v))
        return QString();
    switch (FStorage) {
    case TFieldStorage::fsText:
        return CellAs<QString>(v);
    case TFieldStorage::fsInt32:
        return QString::number(CellAs<int>(v));
    case TFieldStorage::fsInt64:
        return QString::number(CellAs<qlonglong>(v));
    case TFieldStorage::fsBoolean:
        return CellAs<bool>(v) ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldStorage::fsDouble:
        if (IsDateTimeFieldType(FDef.DataType()))
            return DateTimeToText(CellAs<double>(v), FDef.DataType());
        return QString::number(CellAs<double>(v), 'g', 15);
    case TFieldStorage::fsBytes:
        return TAnsiCodePage::Decode(CellAs<QByteArray>(v));
    }
    return QString();
}

void TField::SetAsString(const QString& AValue)
{
    SetValue(AValue);
}

int32_t TField::ConvertToInteger(const QVariant& v) const
{
    if (IsNullCell(v))
        return 0;
    return CoerceFieldValue(TFieldType::ftInteger, v, FDef.Name()).toInt();
}

void TField::SetAsInteger(int32_t AValue)
{
    SetValue(QVariant(static_cast<int>(AValue)));
}

int64_t TField::AsLargeInt() const
{
    const QVariant& v = Cell();
    if (IsNullCell(v))
        return 0;
    if (FStorage == TFieldStorage::fsInt64)
        return CellAs<qlonglong>(v);
    if (FStorage == TFieldStorage::fsInt32)
        return CellAs<int>(v);
    return CoerceFieldValue(TFieldType::ftLargeint, v, FDef.Name()).toLongLong();
}

void TField::SetAsLargeInt(int64_t AValue)
{
    SetValue(QVariant(static_cast<qlonglong>(AValue)));
}

double TField::ConvertToFloat(const QVariant& v) const
{
    if (IsNullCell(v))
        return 0;
    if (FStorage == TFieldStorage::fsDouble)
        return CellAs<double>(v);
    return CoerceFieldValue(TFieldType::ftFloat, v, FDef.Name()).toDouble();
}

void TField::SetAsFloat(double AValue)
{
    SetValue(QVariant(AValue));
}

bool TField::AsBoolean() const
{
    const QVariant& v = Cell();
    if (IsNullCell(v))
        return false;
    if (FStorage == TFieldStorage::fsBoolean)
        return CellAs<bool>(v);
    return CoerceFieldValue(TFieldType::ftBoolean, v, FDef.Name()).toBool();
}

void TField::SetAsBoolean(bool AValue)
{
    SetValue(QVariant(AValue));
}

TDateTime TField::AsDateTime() const
{
    const QVariant& v = Cell();
    if (IsNullCell(v))
        return 0;
    if (FStorage == TFieldStorage::fsDouble)
        return CellAs<double>(v);
    return CoerceFieldValue(TFieldType::ftDateTime, v, FDef.Name()).toDouble();
}

void TField::SetAsDateTime(TDateTime AValue)
{
    SetValue(QVariant(AValue));
}

QByteArray TField::AsBytes() const
{
    const QVariant& v = Cell();
    if (IsNullCell(v))
        return QByteArray();
    if (FStorage == TFieldStorage::fsBytes)
        return CellAs<QByteArray>(v);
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

TField* TFields::Fields(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, Count());
    return FList[static_cast<size_t>(AIndex)];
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

void TFields::Add(std::unique_ptr<TField> AField)
{
    FIndex.Add(AField->FieldName(), Count());
    FList.push_back(AField.get());
    FItems.push_back(std::move(AField));
}
