#pragma once

// Random passwords from chosen character classes, the generator's settings and
// where it loads and saves them. The user options register a loader and a
// saver at start-up; without them the generator uses the built-in defaults and
// saves nothing.

#include "qvTypes.h"

#include <QString>

#include <cstdint>
#include <functional>

struct TqvPasswordGeneratorOptions {
    int32_t PasswordLength = 8;
    bool IncludeLowercase = true;
    bool IncludeUppercase = true;
    bool IncludeDigits = true;
    int32_t MinNumberOfDigits = 1;
    bool IncludeSpecialCharacters = false;
    bool ExcludeSimilarCharacters = true;
};

using TPasswordGeneratorOptionsLoader = std::function<void(TqvPasswordGeneratorOptions& AOptions)>;
using TPasswordGeneratorOptionsSaver = std::function<void(const TqvPasswordGeneratorOptions& AOptions)>;

// An empty function removes the loader or saver.
void RegisterPasswordGeneratorOptionsLoader(TPasswordGeneratorOptionsLoader ALoader);
void RegisterPasswordGeneratorOptionsSaver(TPasswordGeneratorOptionsSaver ASaver);
// The settings from the registered loader, the built-in defaults without one.
TqvPasswordGeneratorOptions LoadPasswordGeneratorOptions();
// Hands the settings to the registered saver; nothing without one.
void SavePasswordGeneratorOptions(const TqvPasswordGeneratorOptions& AOptions);

// Makes passwords. A password holds, in random order, the mandatory characters
// (one upper-case letter, one lower-case letter, MinNumberOfDigits digits and
// one special character, each when its class is used) and then characters of
// a class chosen at random until PasswordLength is reached; it is longer than
// PasswordLength when the mandatory characters alone are more. No class used
// gives the empty text. Every class, character and position is drawn from the
// system's secure random source.
class TqvPasswordGenerator {
public:
    static QString Generate(const TqvPasswordGeneratorOptions& AOptions);
    // APasswordCount passwords (none for a count below 1).
    static TStringDynArray Generate(const TqvPasswordGeneratorOptions& AOptions, int32_t APasswordCount);

    // The eight special characters.
    static QString SpecialCharacters();
    // The characters never produced when look-alikes are excluded: "1l0oO".
    static QString SimilarCharacters();
};
