#pragma once

// The weather and mood icons of diary entries. Stored as their ordinals.
enum class TDiaryIconKind {
    dikGeneral,
    dikCloudy,
    dikPartlyCloudy,
    dikFine,
    dikRain,
    dikSnow,
    dikHappy,
    dikSad,
    dikDoubt,
    dikSigh,
    dikIdea,
    dikLove
};
