#pragma once

#include <QVariant>

// Kinds of variant values, as the design's variant tests name them.

// A whole number of any width (not a boolean).
inline bool VarIsIntegral(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A whole number or a boolean.
inline bool VarIsOrdinal(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::Bool || VarIsIntegral(AValue);
}

// A floating-point number.
inline bool VarIsFloat(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::Double || AValue.typeId() == QMetaType::Float;
}

// Any number, booleans included.
inline bool VarIsNumeric(const QVariant& AValue)
{
    return VarIsOrdinal(AValue) || VarIsFloat(AValue);
}
