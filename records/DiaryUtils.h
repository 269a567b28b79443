#pragma once

// Names and lists of the diary's weather and mood icons and date filters.

#include "Diary.h"
#include "XoTypes.h"

class TDiaryUtils {
public:
    TDiaryUtils() = delete;

    // The icon's name in the current language (empty for dikGeneral).
    static QString GetDiaryIconKindName(TDiaryIconKind ADiaryIconKind);
    // dikGeneral to dikSnow.
    static bool IsWeatherIconKind(TDiaryIconKind ADiaryIconKind);
    // dikGeneral and dikHappy to dikLove.
    static bool IsEmotionIconKind(TDiaryIconKind ADiaryIconKind);
    // The icon a text names, in the current language (letter case ignored) or
    // by an English word it contains (letter case kept); dikGeneral when none.
    static TDiaryIconKind StrToDiaryIconKind(const QString& AStr);
    // Empty for ddrkNone.
    static QString GetDiaryDateRangeKindName(TDiaryDateRangeKind ADateRangeKind);
    // The icons of the group in order, each with its name and picture; the
    // empty dikGeneral entry first.
    static void FillDiaryIconKindList(TXoImageComboItems& AItems, TWeatherOrEmotionKind AWeatherOrEmotionKind);
    // The icon's picture in the shared image lists; -1 for dikGeneral.
    static int ImageIndexOfDiaryIconKind(TDiaryIconKind ADiaryIconKind);
};
