#include "qvFontOptions.h"

namespace {

IFontOptions* RegisteredOptions = nullptr;
TFontSizeLevel CachedLevel = TFontSizeLevel::fslLarge;

} // namespace

void TqvFontOptions::RegisterFontOptions(IFontOptions* AFontOptions)
{
    RegisteredOptions = AFontOptions;
    if (RegisteredOptions)
        CachedLevel = RegisteredOptions->GetFontSizeLevel();
}

IFontOptions* TqvFontOptions::FontOptions()
{
    return RegisteredOptions;
}

TFontSizeLevel TqvFontOptions::GetFontSizeLevel()
{
    return RegisteredOptions ? CachedLevel : TFontSizeLevel::fslLarge;
}

void TqvFontOptions::SetFontSizeLevel(TFontSizeLevel AValue)
{
    if (!RegisteredOptions || AValue == CachedLevel)
        return;
    RegisteredOptions->SetFontSizeLevel(AValue);
    CachedLevel = AValue;
}

float TqvFontOptions::GetFontSize(TFontSizeLevel ALevel, float AStandardSize)
{
    switch (ALevel) {
    case TFontSizeLevel::fslSmall:
        return AStandardSize - 2;
    case TFontSizeLevel::fslStandard:
        return AStandardSize;
    case TFontSizeLevel::fslLarge:
        return AStandardSize + 2;
    case TFontSizeLevel::fslLarger:
        return AStandardSize + 4;
    case TFontSizeLevel::fslLargest:
        return AStandardSize + 6;
    }
    return AStandardSize;
}

float TqvFontOptions::GetFontSize(float AStandardSize)
{
    return GetFontSize(GetFontSizeLevel(), AStandardSize);
}

float TqvFontOptions::GetFontSize()
{
    return GetFontSize(GetDefaultFontSize());
}
