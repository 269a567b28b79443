#pragma once

// The stored picture of one contact photo: a T_ContactPhoto row with the
// picture's bytes (normalised to at most 1024 x 1024 pixels, compressed) and
// their format. The contact's mapper makes, replaces and copies these rows.

#include "XoDataMapper.h"
#include "qvDomainBase.h"
#include "qvGraphicsNormalizer.h"

#include <QString>

// Stored as its ordinal.
enum class TContactPhotoType { cptAuto, cptJpeg, cptPng };

// The photo type of a normaliser's graphic type, by ordinal.
TContactPhotoType GraphicTypeToPhotoType(TGraphicType AGraphicType);

class TContactPhotoObject : public TDomainObject {
    QV_DOMAIN_CLASS(TContactPhotoObject, TDomainObject)
public:
    static QString ClassGetTableNameWithoutPrefix(TDomainClass) { return QStringLiteral("ContactPhoto"); }
    // The view of the rows the user may see (TXoDBFileBase::PartRowsRelation).
    static QString ClassGetTableName(TDomainClass AClass);

    int32_t ContactID() const;
    void SetContactID(int32_t AValue);
    TContactPhotoType PhotoType() const;
    void SetPhotoType(TContactPhotoType AValue);

    // The picture file, scaled down to 1024 x 1024 pixels when larger and
    // made JPEG (PNG stays PNG), into the data; the type follows. Raises
    // EFOpenError or EInvalidGraphic when the file cannot be read as a
    // picture, and then leaves the row as it was.
    void LoadFromFile(const QString& AFile);
    // The picture's bytes into the file, which is replaced whole or not at all.
    void SaveToFile(const QString& AFile) const;
    // The picture and its type from another photo row.
    void Assign(const TContactPhotoObject* ASource);

protected:
    // Type cptAuto, data kept compressed.
    void InitNewObject() override;
};

class TContactPhotoMapper : public TXoDataMapper {
    QV_DATA_MAPPER_CLASS(TContactPhotoMapper)
};
