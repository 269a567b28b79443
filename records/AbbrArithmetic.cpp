/*
 * Maps a GUID, given as such or as text, to a new algorithm object, and holds the one algorithm on
 * offer, which leaves its work to GetPinyinInitials.
 */
#include "AbbrArithmetic.h"

#include "PinyinInitials.h"
#include "qvUtils.h"

TGUID TChineseAbbrArithmetic::ClassGUID()
{
    static const TGUID guid(QStringLiteral("{9FBBC9F2-6363-48AF-AFF7-D62C7B026CAB}"));
    return guid;
}

QString TChineseAbbrArithmetic::GetAbbr(const QString& ASource) const
{
    return GetPinyinInitials(ASource, KPinyinMarkNoReading | KPinyinKeepSingleBytes);
}

std::unique_ptr<TAbbrArithmetic> TAbbrArithmeticFactory::CreateAbbrArithmetic(const TGUID& AGUID)
{
    if (AGUID == TChineseAbbrArithmetic::ClassGUID())
        return std::make_unique<TChineseAbbrArithmetic>();
    return nullptr;
}

std::unique_ptr<TAbbrArithmetic> TAbbrArithmeticFactory::CreateAbbrArithmetic(const QString& AGUIDString)
{
    TGUID guid;
    // Empty or unparsable text ends here, so the comparison is not made with a guid that was never
    // filled.
    if (AGUIDString.isEmpty() || !TqvUtils::TryStringToGUID(AGUIDString, guid))
        return nullptr;
    return CreateAbbrArithmetic(guid);
}
