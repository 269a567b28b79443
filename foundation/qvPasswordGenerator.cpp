/*
 * Builds random passwords from the chosen character classes and passes the generator's options
 * through registered callbacks. Both public Generate functions use a TGenerator, which collects
 * the mandatory characters, fills up to the length and then shuffles. The loader and saver live in
 * function-local statics, which the register functions replace and the load and save functions
 * call.
 */
#include "qvPasswordGenerator.h"

#include "StateKeepers.h"

#include <QList>
#include <QRandomGenerator>

#include <utility>

namespace {

// The static is constructed at the first call, so a registration made during start-up finds it
// ready whatever the order of initialization.
TPasswordGeneratorOptionsLoader& Loader()
{
    static TPasswordGeneratorOptionsLoader loader;
    [[maybe_unused]] static const bool kept = KeepState(loader);
    return loader;
}

TPasswordGeneratorOptionsSaver& Saver()
{
    static TPasswordGeneratorOptionsSaver saver;
    [[maybe_unused]] static const bool kept = KeepState(saver);
    return saver;
}

enum class TCharClass { Upper, Lower, Digit, Special };

// One generator: draws with the system's secure source, uniformly per draw.
class TGenerator {
public:
    explicit TGenerator(const TqvPasswordGeneratorOptions& AOptions) : FOptions(AOptions)
    {
        if (AOptions.IncludeUppercase)
            FClasses.append(TCharClass::Upper);
        if (AOptions.IncludeLowercase)
            FClasses.append(TCharClass::Lower);
        if (AOptions.IncludeDigits)
            FClasses.append(TCharClass::Digit);
        if (AOptions.IncludeSpecialCharacters)
            FClasses.append(TCharClass::Special);
    }

    QString Generate() const
    {
        QList<QChar> chars;
        if (FOptions.IncludeUppercase)
            chars.append(Draw(TCharClass::Upper));
        if (FOptions.IncludeLowercase)
            chars.append(Draw(TCharClass::Lower));
        if (FOptions.IncludeDigits)
            for (int32_t i = 0; i < FOptions.MinNumberOfDigits; ++i)
                chars.append(Draw(TCharClass::Digit));
        if (FOptions.IncludeSpecialCharacters)
            chars.append(Draw(TCharClass::Special));
        if (chars.isEmpty())
            return QString();
        // With the default options three characters are already there, one for each class, and
        // five more are drawn. The class is drawn before the character, so an added place is as
        // likely to get a digit as a lower-case letter. chars is not empty here, so FClasses has
        // an entry too and Below gets no zero.
        while (chars.size() < FOptions.PasswordLength)
            chars.append(Draw(FClasses.at(Below(FClasses.size()))));
        // a random permutation: take the characters at random positions
        QString result;
        result.reserve(chars.size());
        // Without this step the mandatory characters would stand at the front in a fixed order.
        // For eight characters the bounds run from 8 down to 1.
        while (!chars.isEmpty())
            result.append(chars.takeAt(Below(chars.size())));
        return result;
    }

private:
    static qsizetype Below(qsizetype ACount)
    {
        // The result lies between 0 and ACount - 1, so ACount must be at least 1.
        return static_cast<qsizetype>(QRandomGenerator::system()->bounded(static_cast<quint32>(ACount)));
    }
    static QChar DrawOnce(TCharClass AClass)
    {
        switch (AClass) {
        case TCharClass::Upper:
            return QChar(u'A' + static_cast<char16_t>(Below(26)));
        case TCharClass::Lower:
            return QChar(u'a' + static_cast<char16_t>(Below(26)));
        case TCharClass::Digit:
            return QChar(u'0' + static_cast<char16_t>(Below(10)));
        case TCharClass::Special: {
            const QString special = TqvPasswordGenerator::SpecialCharacters();
            return special.at(Below(special.size()));
        }
        }
        return QChar();
    }
    QChar Draw(TCharClass AClass) const
    {
        QChar c = DrawOnce(AClass);
        // Drawing again keeps the remaining characters equally likely. The loop can end because
        // each class has some left: 8 digits, 24 lower-case and 25 upper-case letters and all 8
        // special characters. A class made up only of similar characters would loop forever.
        if (FOptions.ExcludeSimilarCharacters)
            while (TqvPasswordGenerator::SimilarCharacters().contains(c))
                c = DrawOnce(AClass);
        return c;
    }

    TqvPasswordGeneratorOptions FOptions;
    QList<TCharClass> FClasses;
};

} // namespace

void RegisterPasswordGeneratorOptionsLoader(TPasswordGeneratorOptionsLoader ALoader)
{
    Loader() = std::move(ALoader);
}

void RegisterPasswordGeneratorOptionsSaver(TPasswordGeneratorOptionsSaver ASaver)
{
    Saver() = std::move(ASaver);
}

TqvPasswordGeneratorOptions LoadPasswordGeneratorOptions()
{
    // The loader receives the built-in defaults, so a setting it leaves alone keeps its default.
    TqvPasswordGeneratorOptions options;
    if (Loader())
        Loader()(options);
    return options;
}

void SavePasswordGeneratorOptions(const TqvPasswordGeneratorOptions& AOptions)
{
    if (Saver())
        Saver()(AOptions);
}

QString TqvPasswordGenerator::Generate(const TqvPasswordGeneratorOptions& AOptions)
{
    return TGenerator(AOptions).Generate();
}

TStringDynArray TqvPasswordGenerator::Generate(const TqvPasswordGeneratorOptions& AOptions, int32_t APasswordCount)
{
    // One generator serves the whole batch. The passwords are drawn independently and not
    // compared, so two may be equal.
    const TGenerator generator(AOptions);
    TStringDynArray result;
    for (int32_t i = 0; i < APasswordCount; ++i)
        result.append(generator.Generate());
    return result;
}

QString TqvPasswordGenerator::SpecialCharacters()
{
    return QStringLiteral("!@#$%^&*");
}

QString TqvPasswordGenerator::SimilarCharacters()
{
    return QStringLiteral("1l0oO");
}
