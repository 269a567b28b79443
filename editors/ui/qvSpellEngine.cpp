/*
 * Spells, suggests and adds words through a Hunspell dictionary, converting between UTF-16 text
 * and the dictionary's own byte encoding on the way. Open refuses a dictionary whose files are
 * missing or whose encoding cannot be converted, so ToDict and FromDict work with an encoding that
 * has been tried once. For a UTF-8 dictionary Spell encodes into a buffer the engine keeps, so two
 * calls on one engine must not overlap.
 */
#include "qvSpellEngine.h"

#include "AnsiCodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <hunspell.hxx>

struct THunspellEngine::TImpl {
    TImpl(const QByteArray& AAff, const QByteArray& ADic) : Speller(AAff.constData(), ADic.constData()) {}
    Hunspell Speller;
    // Spell's UTF-8 bytes; the string keeps its capacity from one call to the next.
    std::string Word;
};

namespace {

// The iconv name of an encoding as Hunspell dictionaries name it.
QByteArray IconvNameOf(const QByteArray& AEncoding)
{
    const QByteArray upper = AEncoding.trimmed().toUpper();
    // The prefix is 12 characters long: "microsoft-cp1251" becomes "CP1251".
    if (upper.startsWith("MICROSOFT-CP"))
        return "CP" + upper.mid(12);
    if (upper == "TIS620-2533")
        return "TIS-620";
    return upper;
}

} // namespace

THunspellEngine::THunspellEngine(std::unique_ptr<TImpl> AImpl, const QByteArray& AEncoding)
    : FImpl(std::move(AImpl)), FEncoding(AEncoding)
{
    const QByteArray name = IconvNameOf(AEncoding);
    // A dictionary that names no encoding counts as UTF-8. Open makes the same test to skip its
    // trial conversion, so the two must stay alike.
    FUtf8 = name.isEmpty() || name == "UTF-8" || name == "UTF8";
}

THunspellEngine::~THunspellEngine() = default;

std::unique_ptr<THunspellEngine> THunspellEngine::Open(const QString& AAffFile, const QString& ADicFile)
{
    if (!QFileInfo(AAffFile).isFile() || !QFileInfo(ADicFile).isFile())
        return nullptr;
    auto impl = std::make_unique<TImpl>(QFile::encodeName(AAffFile), QFile::encodeName(ADicFile));
    const QByteArray encoding(impl->Speller.get_dict_encoding().c_str());
    const QByteArray name = IconvNameOf(encoding);
    if (!name.isEmpty() && name != "UTF-8" && name != "UTF8") {
        try {
            // Converting one letter brings the failure out here, where it can refuse the
            // dictionary, and not in a later Spell or Suggest.
            TAnsiCodePage::EncodeAs(QStringLiteral("a"), name);
        } catch (...) {
            return nullptr; // an encoding iconv does not know
        }
    }
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<THunspellEngine>(new THunspellEngine(std::move(impl), encoding));
}

std::string THunspellEngine::ToDict(const QString& AWord) const
{
    return FUtf8 ? AWord.toStdString() : TAnsiCodePage::EncodeAs(AWord, IconvNameOf(FEncoding)).toStdString();
}

QString THunspellEngine::FromDict(const std::string& AWord) const
{
    const QByteArray bytes(AWord.data(), static_cast<qsizetype>(AWord.size()));
    return FUtf8 ? QString::fromUtf8(bytes) : TAnsiCodePage::DecodeAs(bytes, IconvNameOf(FEncoding));
}

bool THunspellEngine::Spell(QStringView AWord)
{
    if (FUtf8) {
        // into the same buffer every time: a check spells thousands of words
        std::string& word = FImpl->Word;
        // UTF-8 needs at most three bytes for a UTF-16 unit (a surrogate pair takes four for its
        // two), so the writes below cannot run past the buffer.
        word.resize(static_cast<size_t>(AWord.size()) * 3);
        char* out = word.data();
        // most words are plain ASCII: copied as they are, up to the first other character
        const char16_t* in = AWord.utf16();
        qsizetype ascii = 0;
        while (ascii < AWord.size() && in[ascii] < 0x80) {
            out[ascii] = static_cast<char>(in[ascii]);
            ++ascii;
        }
        out += ascii;
        if (ascii < AWord.size()) {
            QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            out = encoder.appendToBuffer(out, AWord.mid(ascii));
        }
        // Cut to what was written: "naïve" gets room for 15 bytes and uses 6.
        word.resize(static_cast<size_t>(out - word.data()));
        return FImpl->Speller.spell(word);
    }
    // a word the dictionary's encoding cannot hold is not in the dictionary
    const QString text = AWord.toString();
    const std::string word = ToDict(text);
    // The round trip shows the loss: a character that could not be converted does not come back as
    // it was.
    if (FromDict(word) != text)
        return false;
    return FImpl->Speller.spell(word);
}

QStringList THunspellEngine::Suggest(const QString& AWord)
{
    QStringList result;
    for (const std::string& suggestion : FImpl->Speller.suggest(ToDict(AWord)))
        result << FromDict(suggestion);
    return result;
}

void THunspellEngine::Add(const QString& AWord)
{
    FImpl->Speller.add(ToDict(AWord));
}
