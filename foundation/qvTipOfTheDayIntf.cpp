/*
 * Keeps a tip index inside the list and wraps it round at either end when stepping.
 */
#include "qvTipOfTheDayIntf.h"

int32_t ClampTipIndex(int32_t AIndex, int32_t ACount)
{
    if (AIndex > ACount - 1)
        AIndex = ACount - 1;
    // Tested last, so a count of 0 ends at 0.
    if (AIndex < 0)
        AIndex = 0;
    return AIndex;
}

int32_t NextTipIndex(int32_t AIndex, int32_t ACount)
{
    return AIndex < ACount - 1 ? AIndex + 1 : 0;
}

int32_t PreviousTipIndex(int32_t AIndex, int32_t ACount)
{
    return AIndex > 0 ? AIndex - 1 : ACount - 1;
}

bool CanStepTips(int32_t ACount)
{
    return ACount > 0;
}
