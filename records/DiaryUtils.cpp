#include "DiaryUtils.h"

#include "XoMultiLang.h"

#include <array>

namespace {

constexpr int IconKindCount = static_cast<int>(TDiaryIconKind::dikLove) + 1;

// The weather and mood pictures in the program's shared image lists.
constexpr std::array<int, IconKindCount> IconKindImageIndexes = {-1, 54, 53, 55, 56, 57, 58, 59, 60, 61, 62, 63};

bool SameText(const QString& AName, const QString& AStr)
{
    return !AName.isEmpty() && AName.compare(AStr, Qt::CaseInsensitive) == 0;
}

} // namespace

QString TDiaryUtils::GetDiaryIconKindName(TDiaryIconKind ADiaryIconKind)
{
    const TXoRSStore* texts = TXoRSStore::Sole();
    switch (ADiaryIconKind) {
    case TDiaryIconKind::dikGeneral:
        return texts->DiaryIconKind_General();
    case TDiaryIconKind::dikCloudy:
        return texts->DiaryIconKind_Cloudy();
    case TDiaryIconKind::dikPartlyCloudy:
        return texts->DiaryIconKind_PartlyCloudy();
    case TDiaryIconKind::dikFine:
        return texts->DiaryIconKind_Fine();
    case TDiaryIconKind::dikRain:
        return texts->DiaryIconKind_Rain();
    case TDiaryIconKind::dikSnow:
        return texts->DiaryIconKind_Snow();
    case TDiaryIconKind::dikHappy:
        return texts->DiaryIconKind_Happy();
    case TDiaryIconKind::dikSad:
        return texts->DiaryIconKind_Sad();
    case TDiaryIconKind::dikDoubt:
        return texts->DiaryIconKind_Doubt();
    case TDiaryIconKind::dikSigh:
        return texts->DiaryIconKind_Sigh();
    case TDiaryIconKind::dikIdea:
        return texts->DiaryIconKind_Idea();
    case TDiaryIconKind::dikLove:
        return texts->DiaryIconKind_Love();
    }
    return QString();
}

bool TDiaryUtils::IsWeatherIconKind(TDiaryIconKind ADiaryIconKind)
{
    const int kind = static_cast<int>(ADiaryIconKind);
    return kind >= static_cast<int>(TDiaryIconKind::dikGeneral) && kind <= static_cast<int>(TDiaryIconKind::dikSnow);
}

bool TDiaryUtils::IsEmotionIconKind(TDiaryIconKind ADiaryIconKind)
{
    const int kind = static_cast<int>(ADiaryIconKind);
    return ADiaryIconKind == TDiaryIconKind::dikGeneral ||
           (kind >= static_cast<int>(TDiaryIconKind::dikHappy) && kind <= static_cast<int>(TDiaryIconKind::dikLove));
}

TDiaryIconKind TDiaryUtils::StrToDiaryIconKind(const QString& AStr)
{
    if (SameText(GetDiaryIconKindName(TDiaryIconKind::dikPartlyCloudy), AStr) ||
        (AStr.contains(QLatin1String("Cloudy")) && AStr.contains(QLatin1String("Partly"))))
        return TDiaryIconKind::dikPartlyCloudy;
    const std::pair<TDiaryIconKind, const char*> words[] = {
        {TDiaryIconKind::dikCloudy, "Cloudy"}, {TDiaryIconKind::dikFine, "Fine"},   {TDiaryIconKind::dikRain, "Rain"},
        {TDiaryIconKind::dikSnow, "Snow"},     {TDiaryIconKind::dikHappy, "Happy"}, {TDiaryIconKind::dikSad, "Sad"},
        {TDiaryIconKind::dikDoubt, "Doubt"},   {TDiaryIconKind::dikSigh, "Sigh"},   {TDiaryIconKind::dikIdea, "Idea"},
        {TDiaryIconKind::dikLove, "Love"},
    };
    for (const auto& [kind, word] : words) {
        if (SameText(GetDiaryIconKindName(kind), AStr) || AStr.contains(QLatin1String(word)))
            return kind;
    }
    return TDiaryIconKind::dikGeneral;
}

QString TDiaryUtils::GetDiaryDateRangeKindName(TDiaryDateRangeKind ADateRangeKind)
{
    const TXoRSStore* texts = TXoRSStore::Sole();
    switch (ADateRangeKind) {
    case TDiaryDateRangeKind::ddrkNone:
        return QString();
    case TDiaryDateRangeKind::ddrkAll:
        return texts->DiaryDateRangeKind_All();
    case TDiaryDateRangeKind::ddrkToday:
        return texts->DiaryDateRangeKind_Today();
    case TDiaryDateRangeKind::ddrkCurrentMonth:
        return texts->DiaryDateRangeKind_CurrentMonth();
    case TDiaryDateRangeKind::ddrkCurrentYear:
        return texts->DiaryDateRangeKind_CurrentYear();
    case TDiaryDateRangeKind::ddrkLast7Days:
        return texts->DiaryDateRangeKind_Last7Days();
    case TDiaryDateRangeKind::ddrkLast30Days:
        return texts->DiaryDateRangeKind_Last30Days();
    }
    return QString();
}

void TDiaryUtils::FillDiaryIconKindList(TXoImageComboItems& AItems, TWeatherOrEmotionKind AWeatherOrEmotionKind)
{
    AItems.Items.clear();
    for (int value = 0; value < IconKindCount; ++value) {
        const auto kind = static_cast<TDiaryIconKind>(value);
        const bool inGroup = AWeatherOrEmotionKind == TWeatherOrEmotionKind::woekWeather ? IsWeatherIconKind(kind)
                                                                                         : IsEmotionIconKind(kind);
        if (inGroup)
            AItems.Items.append({GetDiaryIconKindName(kind), value, ImageIndexOfDiaryIconKind(kind)});
    }
}

int TDiaryUtils::ImageIndexOfDiaryIconKind(TDiaryIconKind ADiaryIconKind)
{
    const int kind = static_cast<int>(ADiaryIconKind);
    return kind >= 0 && kind < IconKindCount ? IconKindImageIndexes[static_cast<size_t>(kind)] : -1;
}
