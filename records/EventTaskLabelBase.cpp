#include "EventTaskLabelBase.h"

#include "XoDBFileBase.h"

namespace {
const QString DeletedFlagField = QStringLiteral("C_DeletedFlag");
const QString OrderField = QStringLiteral("C_Order");
const QString ColorField = QStringLiteral("C_Color");
const QString LabelTypeField = QStringLiteral("C_LabelType");
} // namespace

QString TEventTaskLabelBase::ClassGetTableName(TDomainClass AClass)
{
    return TXoDBFileBase::PartRowsRelation(TInherited::ClassGetTableName(AClass));
}

bool TEventTaskLabelBase::DeletedFlag() const
{
    return FieldByName(DeletedFlagField).AsInteger() != 0;
}

void TEventTaskLabelBase::SetDeletedFlag(bool AValue)
{
    FieldByName(DeletedFlagField).SetAsInteger(AValue ? 1 : 0);
}

int32_t TEventTaskLabelBase::Order() const
{
    return GetIntegerFieldValue(OrderField);
}

void TEventTaskLabelBase::SetOrder(int32_t AValue)
{
    SetIntegerFieldValue(OrderField, AValue);
}

TColor TEventTaskLabelBase::Color() const
{
    const TField& field = FieldByName(ColorField);
    return field.IsNull() ? NoLabelColor : static_cast<TColor>(field.AsInteger());
}

void TEventTaskLabelBase::SetColor(TColor AValue)
{
    SetIntegerFieldValue(ColorField, static_cast<int32_t>(AValue));
}

int32_t TEventTaskLabelBase::LabelType() const
{
    const TField& field = FieldByName(LabelTypeField);
    return field.IsNull() ? UserDefinedLabelType : field.AsInteger();
}

void TEventTaskLabelBase::SetLabelType(int32_t AValue)
{
    SetIntegerFieldValue(LabelTypeField, AValue);
}

QString TEventTaskLabelBase::GetName() const
{
    const QString name = TInherited::GetName();
    if (!name.isEmpty())
        return name;
    const int32_t type = LabelType();
    if (type == LabelClassType()->GetUserDefinedLabelType())
        return QString();
    return LabelClassType()->GetLabelTypeName(type);
}
