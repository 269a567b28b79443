#pragma once

// The user's font-size level, as the library sees it: a provider (the user
// options) keeps the level; the library asks the level and turns it into point
// sizes. Without a provider the level is fslLarge.

#include <cstdint>

// Stored as its ordinal.
enum class TFontSizeLevel { fslSmall, fslStandard, fslLarge, fslLarger, fslLargest };

// Keeps the font-size level (the user options implement it).
class IFontOptions {
public:
    virtual ~IFontOptions() = default;
    virtual TFontSizeLevel GetFontSizeLevel() = 0;
    virtual void SetFontSizeLevel(TFontSizeLevel AValue) = 0;
};

class TqvFontOptions {
public:
    // Stores the provider (not owned; nullptr removes it) and, with a provider,
    // reads its current level once. Later changes made directly on the provider
    // are not seen until the next registration.
    static void RegisterFontOptions(IFontOptions* AFontOptions);
    // The registered provider, nullptr when none.
    static IFontOptions* FontOptions();

    // The level read at registration (kept in step by SetFontSizeLevel); fslLarge
    // without a provider.
    static TFontSizeLevel GetFontSizeLevel();
    // With a provider and a level other than the current one: hands the level to
    // the provider and keeps it. Otherwise nothing.
    static void SetFontSizeLevel(TFontSizeLevel AValue);

    // The standard size in points: 8.
    static float GetDefaultFontSize() { return 8.0f; }
    // AStandardSize less 2 (fslSmall), as it is (fslStandard), plus 2, 4 or 6
    // (fslLarge, fslLarger, fslLargest).
    static float GetFontSize(TFontSizeLevel ALevel, float AStandardSize);
    // The same for the current level.
    static float GetFontSize(float AStandardSize);
    // The same for the current level and the standard size 8.
    static float GetFontSize();
};
