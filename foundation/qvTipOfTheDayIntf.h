#pragma once

// What the tip-of-the-day window reads and writes of the user's settings, and
// its stepping rules over a list of tips (n = the number of tips).

#include <cstdint>

// Where the user stopped in the tips and whether they show at start-up; the
// user options implement it (section "TipOfTheDay").
class ITipsOptions {
public:
    virtual ~ITipsOptions() = default;
    virtual int32_t GetCurrTipIndex() = 0;
    virtual void SetCurrTipIndex(int32_t AValue) = 0;
    virtual bool GetShowTipsAtStartup() = 0;
    virtual void SetShowTipsAtStartup(bool AValue) = 0;
};

// The index within 0..n - 1: above n - 1 gives n - 1, below 0 gives 0 (so 0
// when there are no tips).
int32_t ClampTipIndex(int32_t AIndex, int32_t ACount);
// The next index, the first after the last.
int32_t NextTipIndex(int32_t AIndex, int32_t ACount);
// The previous index, the last before the first.
int32_t PreviousTipIndex(int32_t AIndex, int32_t ACount);
// Whether Next and Previous apply: there is at least one tip.
bool CanStepTips(int32_t ACount);
