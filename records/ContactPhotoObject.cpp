/*
 * Maps one photo row to typed accessors and moves its picture in and out. A picture file is
 * normalised into a memory buffer, which gives both the bytes and the graphic type, and these then
 * go into the row's data and type fields. Copying from another row takes the same two fields
 * without decoding the picture. Edit mode is entered after normalising, because the normaliser can
 * raise.
 */
#include "ContactPhotoObject.h"

#include "DataSet.h"
#include "XoDBFileBase.h"
#include "qvCompressedField.h"

#include <QBuffer>

namespace {

const QString ContactIDField = QStringLiteral("C_ContactID");
const QString PhotoTypeField = QStringLiteral("C_PhotoType");
const QString DataField = QStringLiteral("C_Data");
const QString DataIsCompressedField = QStringLiteral("C_DataIsCompressed");

// The largest width and height a stored photo keeps.
constexpr int32_t MaxPhotoSize = 1024;

} // namespace

TContactPhotoType GraphicTypeToPhotoType(TGraphicType AGraphicType)
{
    // Graphic types other than JPEG and PNG, gtAuto among them, become cptAuto.
    switch (AGraphicType) {
    case TGraphicType::gtJpeg:
        return TContactPhotoType::cptJpeg;
    case TGraphicType::gtPng:
        return TContactPhotoType::cptPng;
    default:
        return TContactPhotoType::cptAuto;
    }
}

QString TContactPhotoObject::ClassGetTableName(TDomainClass AClass)
{
    return TXoDBFileBase::PartRowsRelation(TInherited::ClassGetTableName(AClass));
}

int32_t TContactPhotoObject::ContactID() const
{
    return GetIntegerFieldValue(ContactIDField);
}

void TContactPhotoObject::SetContactID(int32_t AValue)
{
    SetIntegerFieldValue(ContactIDField, AValue);
}

TContactPhotoType TContactPhotoObject::PhotoType() const
{
    const TField& field = FieldByName(PhotoTypeField);
    // A null column counts as 0, which is cptAuto. A number outside the enumeration, such as 3 or
    // -1, also reads as cptAuto instead of being cast to a value that has no name.
    const int value = field.IsNull() ? 0 : field.AsInteger();
    if (value < static_cast<int>(TContactPhotoType::cptAuto) || value > static_cast<int>(TContactPhotoType::cptPng))
        return TContactPhotoType::cptAuto;
    return static_cast<TContactPhotoType>(value);
}

void TContactPhotoObject::SetPhotoType(TContactPhotoType AValue)
{
    SetIntegerFieldValue(PhotoTypeField, static_cast<int32_t>(AValue));
}

void TContactPhotoObject::LoadFromFile(const QString& AFile)
{
    // Normalised in memory first: a file that is no picture changes nothing.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TGraphicType graphicType = TGraphicType::gtAuto;
    TGraphicNormalizer::Normalize(AFile, buffer, graphicType, MaxPhotoSize, MaxPhotoSize);
    buffer.close();

    EnsureEditMode();
    SetPhotoType(GraphicTypeToPhotoType(graphicType));
    // Opening the buffer again for reading puts its position back at the first byte; after the
    // writing it stood at the end.
    buffer.open(QIODevice::ReadOnly);
    TCompressedField::LoadFromStream(FieldByName(DataField), buffer);
}

void TContactPhotoObject::SaveToFile(const QString& AFile) const
{
    TCompressedField::SaveToFile(FieldByName(DataField), AFile);
}

void TContactPhotoObject::Assign(const TContactPhotoObject* ASource)
{
    // The contact key is not copied, so the caller gives the target row its own contact.
    EnsureEditMode();
    SetPhotoType(ASource->PhotoType());
    TCompressedField::AssignTo(ASource->FieldByName(DataField), FieldByName(DataField));
}

void TContactPhotoObject::InitNewObject()
{
    TInherited::InitNewObject();
    SetPhotoType(TContactPhotoType::cptAuto);
    FieldByName(DataIsCompressedField).SetAsInteger(1);
}
