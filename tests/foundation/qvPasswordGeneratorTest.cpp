// The password generator: the properties of its passwords over every
// combination of its settings, drawn from the real random source, and where
// its settings come from and go to.

#include "qvPasswordGenerator.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Builds a run of consecutive code units, so the class must be contiguous: Letters(u'0', 10) gives
// "0123456789".
QString Letters(char16_t AFirst, int ACount)
{
    QString result;
    for (int i = 0; i < ACount; ++i)
        result.append(QChar(static_cast<char16_t>(AFirst + i)));
    return result;
}

const QString Upper = Letters(u'A', 26);
const QString Lower = Letters(u'a', 26);
const QString Digits = Letters(u'0', 10);

// Counts positions, not distinct characters: "a1b1" against the digits gives 2.
int CountOf(const QString& APassword, const QString& AClass)
{
    int count = 0;
    for (QChar c : APassword)
        count += AClass.contains(c) ? 1 : 0;
    return count;
}

// The characters a password of these settings may hold.
QString Allowed(const TqvPasswordGeneratorOptions& AOptions)
{
    QString allowed;
    if (AOptions.IncludeUppercase)
        allowed += Upper;
    if (AOptions.IncludeLowercase)
        allowed += Lower;
    if (AOptions.IncludeDigits)
        allowed += Digits;
    if (AOptions.IncludeSpecialCharacters)
        allowed += TqvPasswordGenerator::SpecialCharacters();
    // Similar characters are taken out last, from the joined classes. With all four classes on, 70
    // characters shrink to 65: "O" leaves the uppercase letters, "l" and "o" the lowercase ones,
    // "0" and "1" the digits.
    if (AOptions.ExcludeSimilarCharacters)
        for (QChar c : TqvPasswordGenerator::SimilarCharacters())
            allowed.remove(c);
    return allowed;
}

} // namespace

TEST(qvPasswordGeneratorTest, EveryCombinationOfSettingsGivesPasswordsOfItsClassesAndLength)
{
    // The four low bits of the counter each switch one class: 5 is binary 0101 and turns on
    // uppercase and digits. With 2 exclusion values, 3 lengths and 3 digit minimums this makes 288
    // settings of 20 passwords each.
    for (int classes = 0; classes < 16; ++classes)
        for (bool exclude : {false, true})
            for (int length : {4, 8, 32})
                for (int minDigits : {1, 3, 10}) {
                    TqvPasswordGeneratorOptions options;
                    options.IncludeUppercase = classes & 1;
                    options.IncludeLowercase = classes & 2;
                    options.IncludeDigits = classes & 4;
                    options.IncludeSpecialCharacters = classes & 8;
                    options.ExcludeSimilarCharacters = exclude;
                    options.PasswordLength = length;
                    options.MinNumberOfDigits = minDigits;
                    // Every enabled class needs one character, and digits need their minimum. All
                    // classes with a minimum of 10 make 13 mandatory characters.
                    const int mandatory = (options.IncludeUppercase ? 1 : 0) + (options.IncludeLowercase ? 1 : 0) +
                                          (options.IncludeDigits ? minDigits : 0) +
                                          (options.IncludeSpecialCharacters ? 1 : 0);
                    const QString allowed = Allowed(options);
                    const TStringDynArray passwords = TqvPasswordGenerator::Generate(options, 20);
                    ASSERT_EQ(passwords.size(), 20);
                    for (const QString& password : passwords) {
                        // Put into every failure message, because the passwords are random and a
                        // failing one could not be reproduced from the settings alone.
                        const std::string what = QStringLiteral("classes %1 exclude %2 length %3 digits %4: %5")
                                                     .arg(classes)
                                                     .arg(exclude)
                                                     .arg(length)
                                                     .arg(minDigits)
                                                     .arg(password)
                                                     .toStdString();
                        // With no class enabled there is nothing to draw from, yet the array still
                        // holds 20 entries, all empty.
                        if (classes == 0) {
                            EXPECT_TRUE(password.isEmpty()) << what;
                            continue;
                        }
                        // The mandatory characters win over a shorter requested length: 13 of them
                        // with length 4 give 13 characters, with length 32 they give 32.
                        EXPECT_EQ(password.size(), std::max(length, mandatory)) << what;
                        for (QChar c : password)
                            EXPECT_TRUE(allowed.contains(c)) << what;
                        // These are lower bounds, since the positions beyond the mandatory ones
                        // may hold any allowed character.
                        EXPECT_GE(CountOf(password, Upper), options.IncludeUppercase ? 1 : 0) << what;
                        EXPECT_GE(CountOf(password, Lower), options.IncludeLowercase ? 1 : 0) << what;
                        EXPECT_GE(CountOf(password, Digits), options.IncludeDigits ? minDigits : 0) << what;
                        EXPECT_GE(CountOf(password, TqvPasswordGenerator::SpecialCharacters()),
                                  options.IncludeSpecialCharacters ? 1 : 0)
                            << what;
                    }
                }
}

TEST(qvPasswordGeneratorTest, TheCasesOfTheDialog)
{
    TqvPasswordGeneratorOptions none;
    none.IncludeUppercase = none.IncludeLowercase = none.IncludeDigits = none.IncludeSpecialCharacters = false;
    EXPECT_EQ(TqvPasswordGenerator::Generate(none), QString());

    TqvPasswordGeneratorOptions digits = none;
    digits.IncludeDigits = true;
    digits.ExcludeSimilarCharacters = true;
    for (int i = 0; i < 50; ++i) {
        const QString password = TqvPasswordGenerator::Generate(digits);
        // The length was not set, so this is the default of 8.
        ASSERT_EQ(password.size(), 8);
        // Without "0" and "1", the digits left are exactly "2" to "9".
        for (QChar c : password)
            EXPECT_TRUE(c >= QLatin1Char('2') && c <= QLatin1Char('9')) << password.toStdString();
    }

    TqvPasswordGeneratorOptions all;
    all.PasswordLength = 4;
    all.IncludeSpecialCharacters = true;
    all.MinNumberOfDigits = 3;
    const QString six = TqvPasswordGenerator::Generate(all);
    // Three digits plus one character from each of the other three classes make 6, which exceeds
    // the requested 4. No position is left over for extra characters, so the other classes can be
    // checked for exactly one.
    EXPECT_EQ(six.size(), 6);
    EXPECT_GE(CountOf(six, Digits), 3);
    EXPECT_EQ(CountOf(six, Upper), 1);
    EXPECT_EQ(CountOf(six, Lower), 1);
    EXPECT_EQ(CountOf(six, TqvPasswordGenerator::SpecialCharacters()), 1);

    // A count of zero gives an empty array, not an error.
    EXPECT_TRUE(TqvPasswordGenerator::Generate(all, 0).isEmpty());
    EXPECT_EQ(TqvPasswordGenerator::SpecialCharacters(), QStringLiteral("!@#$%^&*"));
    EXPECT_EQ(TqvPasswordGenerator::SimilarCharacters(), QStringLiteral("1l0oO"));
}

// Every allowed character turns up in 20,000 characters (each has a chance of
// at least 1/70 per character: missing one is beyond any real chance), and the
// passwords differ from each other.
TEST(qvPasswordGeneratorTest, EveryAllowedCharacterAppearsAndPasswordsDiffer)
{
    for (bool exclude : {false, true}) {
        TqvPasswordGeneratorOptions options;
        options.IncludeSpecialCharacters = true;
        options.ExcludeSimilarCharacters = exclude;
        options.PasswordLength = 32;
        const QString allowed = Allowed(options);
        QSet<QChar> seen;
        QSet<QString> passwords;
        int characters = 0;
        // Runs in steps of 32 characters and ends at exactly 20000, after 625 passwords.
        while (characters < 20000) {
            const QString password = TqvPasswordGenerator::Generate(options);
            passwords.insert(password);
            for (QChar c : password)
                seen.insert(c);
            characters += password.size();
        }
        // Equal sizes rule out characters outside the allowed set; the loop below then names any
        // that is missing.
        EXPECT_EQ(seen.size(), allowed.size()) << "exclude " << exclude;
        for (QChar c : allowed)
            EXPECT_TRUE(seen.contains(c)) << QString(c).toStdString();
        // The division rounds up to the number of passwords made: 20031 / 32 is 625. A repeated
        // password would make the set smaller.
        EXPECT_EQ(passwords.size(), (20000 + 31) / 32);
    }
}

TEST(qvPasswordGeneratorTest, SettingsComeFromTheLoaderAndGoToTheSaver)
{
    // without a loader: the defaults; without a saver: nothing happens
    RegisterPasswordGeneratorOptionsLoader({});
    // Registrations outlive a single call, so both are emptied first; otherwise an earlier one
    // could supply the settings read below.
    RegisterPasswordGeneratorOptionsSaver({});
    const TqvPasswordGeneratorOptions defaults = LoadPasswordGeneratorOptions();
    EXPECT_EQ(defaults.PasswordLength, 8);
    EXPECT_TRUE(defaults.IncludeUppercase);
    EXPECT_TRUE(defaults.IncludeLowercase);
    EXPECT_TRUE(defaults.IncludeDigits);
    EXPECT_EQ(defaults.MinNumberOfDigits, 1);
    EXPECT_FALSE(defaults.IncludeSpecialCharacters);
    EXPECT_TRUE(defaults.ExcludeSimilarCharacters);
    // Must return quietly although no saver is registered.
    SavePasswordGeneratorOptions(defaults);

    TqvPasswordGeneratorOptions stored;
    stored.PasswordLength = 20;
    stored.IncludeSpecialCharacters = true;
    int saves = 0;
    // Loader and saver work on the same local variable, which plays the role of the storage: what
    // is saved is what the next load would return.
    RegisterPasswordGeneratorOptionsLoader([&](TqvPasswordGeneratorOptions& AOptions) { AOptions = stored; });
    RegisterPasswordGeneratorOptionsSaver([&](const TqvPasswordGeneratorOptions& AOptions) {
        stored = AOptions;
        ++saves;
    });
    TqvPasswordGeneratorOptions options = LoadPasswordGeneratorOptions();
    EXPECT_EQ(options.PasswordLength, 20);
    EXPECT_TRUE(options.IncludeSpecialCharacters);
    // Changes only the loaded copy; the stored settings keep their old minimum until the save
    // below passes through the saver.
    options.MinNumberOfDigits = 4;
    SavePasswordGeneratorOptions(options);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored.MinNumberOfDigits, 4);
    // a later registration replaces the earlier one
    RegisterPasswordGeneratorOptionsLoader([](TqvPasswordGeneratorOptions& AOptions) { AOptions.PasswordLength = 5; });
    // The stored length is still 20, so 5 can only come from the new loader.
    EXPECT_EQ(LoadPasswordGeneratorOptions().PasswordLength, 5);
}
