#pragma once

// The password generator's settings and where it loads and saves them. The
// user options register a loader and a saver at start-up; without them the
// generator uses the built-in defaults and saves nothing.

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
