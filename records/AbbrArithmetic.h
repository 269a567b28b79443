#pragma once

// Abbreviation algorithms turn a text into the short form by which contacts are
// found (for Chinese the initials of the pinyin readings). The user options
// choose one by GUID; the factory makes it.

#include "qvTypes.h"

#include <QString>

#include <memory>

class TAbbrArithmetic {
public:
    virtual ~TAbbrArithmetic() = default;
    virtual TGUID GetAbbrArithmeticGUID() const = 0;
    virtual QString GetAbbr(const QString& ASource) const = 0;
};

// The pinyin initials of Chinese text; other single-byte characters are kept
// and a character without a reading gives "?" (张三abc gives "zsabc").
class TChineseAbbrArithmetic : public TAbbrArithmetic {
public:
    // {9FBBC9F2-6363-48AF-AFF7-D62C7B026CAB}
    static TGUID ClassGUID();

    TGUID GetAbbrArithmeticGUID() const override { return ClassGUID(); }
    QString GetAbbr(const QString& ASource) const override;
};

class TAbbrArithmeticFactory {
public:
    // A new algorithm of the given GUID; null for any other GUID.
    static std::unique_ptr<TAbbrArithmetic> CreateAbbrArithmetic(const TGUID& AGUID);
    // Null for an empty text or a text that is no GUID, else as for the GUID.
    static std::unique_ptr<TAbbrArithmetic> CreateAbbrArithmetic(const QString& AGUIDString);
};
