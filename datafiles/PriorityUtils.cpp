/*
 * Maps priority numbers to names and picture positions, turns text back into a priority, and fills
 * a picker list from the two mappings. Nothing is cached here: a name is fetched from the text
 * store on each call. A number outside the five values gives an empty name and no picture, and
 * unrecognised text becomes normal, so callers get a usable answer without an error path.
 */
#include "PriorityUtils.h"

#include "XoMultiLang.h"

namespace {

// The positions of the priority pictures in the shared image lists.
constexpr int KImageIndexOfLowestPriority = 79;
constexpr int KImageIndexOfLowPriority = 66;
constexpr int KImageIndexOfNormalPriority = -1;
constexpr int KImageIndexOfHighPriority = 65;
constexpr int KImageIndexOfHighestPriority = 78;

} // namespace

QString TPriorityUtils::GetPriorityName(int APriority)
{
    const TXoRSStore* texts = TXoRSStore::Sole();
    switch (APriority) {
    case static_cast<int>(TXoPriority::xopLowest):
        return texts->LowestPriorityName();
    case static_cast<int>(TXoPriority::xopLow):
        return texts->LowPriorityName();
    case static_cast<int>(TXoPriority::xopNormal):
        return texts->NormalPriorityName();
    case static_cast<int>(TXoPriority::xopHigh):
        return texts->HighPriorityName();
    case static_cast<int>(TXoPriority::xopHighest):
        return texts->HighestPriorityName();
    default:
        return QString();
    }
}

int TPriorityUtils::GetPriorityImageIndex(int APriority)
{
    switch (APriority) {
    case static_cast<int>(TXoPriority::xopLowest):
        return KImageIndexOfLowestPriority;
    case static_cast<int>(TXoPriority::xopLow):
        return KImageIndexOfLowPriority;
    case static_cast<int>(TXoPriority::xopNormal):
        return KImageIndexOfNormalPriority;
    case static_cast<int>(TXoPriority::xopHigh):
        return KImageIndexOfHighPriority;
    case static_cast<int>(TXoPriority::xopHighest):
        return KImageIndexOfHighestPriority;
    default:
        return -1;
    }
}

TXoPriority TPriorityUtils::StrToPriority(const QString& AStr)
{
    // The translated name has to match the whole text, while the English word may stand anywhere
    // in it but in exact case: "1 - High" matches "High", "1 - high" does not.
    auto names = [&AStr](TXoPriority APriority, const char* AWord) {
        return AStr.compare(GetPriorityName(static_cast<int>(APriority)), Qt::CaseInsensitive) == 0 ||
               AStr.contains(QLatin1String(AWord), Qt::CaseSensitive);
    };
    // The order matters because "Lowest" contains "Low" and "Highest" contains "High"; with the
    // short word tested first, "Lowest" would come back as xopLow.
    if (names(TXoPriority::xopLowest, "Lowest"))
        return TXoPriority::xopLowest;
    if (names(TXoPriority::xopLow, "Low"))
        return TXoPriority::xopLow;
    if (names(TXoPriority::xopHighest, "Highest"))
        return TXoPriority::xopHighest;
    if (names(TXoPriority::xopHigh, "High"))
        return TXoPriority::xopHigh;
    return TXoPriority::xopNormal;
}

void TPriorityUtils::FillPriorityList(TXoImageComboItems& AItems)
{
    // Emptied first, so filling the same list again does not double the entries. The loop relies
    // on the enum values being consecutive.
    AItems.Items.clear();
    for (int priority = static_cast<int>(TXoPriority::xopLowest); priority <= static_cast<int>(TXoPriority::xopHighest);
         ++priority)
        AItems.Items.append({GetPriorityName(priority), priority, GetPriorityImageIndex(priority)});
}
