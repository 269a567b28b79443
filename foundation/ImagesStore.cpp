/*
 * Translates a diary entry's weather or mood into a picture index.
 */
#include "ImagesStore.h"

int32_t TImagesStore::ImageIndexOfDiaryIconKind(TDiaryIconKind AKind)
{
    // The numbers do not follow the enum: ordinal plus 52 would swap dikCloudy (54) and
    // dikPartlyCloudy (53).
    switch (AKind) {
    case TDiaryIconKind::dikCloudy:
        return 54;
    case TDiaryIconKind::dikPartlyCloudy:
        return 53;
    case TDiaryIconKind::dikFine:
        return 55;
    case TDiaryIconKind::dikRain:
        return 56;
    case TDiaryIconKind::dikSnow:
        return 57;
    case TDiaryIconKind::dikHappy:
        return 58;
    case TDiaryIconKind::dikSad:
        return 59;
    case TDiaryIconKind::dikDoubt:
        return 60;
    case TDiaryIconKind::dikSigh:
        return 61;
    case TDiaryIconKind::dikIdea:
        return 62;
    case TDiaryIconKind::dikLove:
        return 63;
    // dikGeneral and stored ordinals outside the enum end here.
    default:
        return -1;
    }
}
