#include "PinyinInitials.h"

#include "AnsiCodePage.h"
#include "Exception.h"
#include "qvStrUtils.h"

#include <QFile>
#include <QList>

#include <cstdint>

namespace {

// The reading table, built into the program: for every lead byte 0x81 to 0xFE
// a row of 191 syllable numbers (trail bytes 0x40 to 0xFE), each an unsigned
// 16-bit little-endian number; 0 for no reading. Syllable n is line n of the
// syllable list.
constexpr char KTableResource[] = ":/pinyin/GbkPinyinTable.bin";
constexpr char KSyllablesResource[] = ":/pinyin/PinyinSyllables.txt";
constexpr int KFirstLead = 0x81;
constexpr int KLastLead = 0xFE;
constexpr int KFirstTrail = 0x40;
constexpr int KLastTrail = 0xFE;
constexpr int KColumns = KLastTrail - KFirstTrail + 1;
constexpr int KRows = KLastLead - KFirstLead + 1;
constexpr int KMaxSyllableLength = 6;

class TPinyinTable {
public:
    TPinyinTable()
    {
        FNumbers = ReadResource(KTableResource);
        const QList<QByteArray> lines = ReadResource(KSyllablesResource).split('\n');
        for (const QByteArray& line : lines)
            if (!line.isEmpty())
                FSyllables.append(QString::fromLatin1(line));
        if (FNumbers.size() != KRows * KColumns * 2 || FSyllables.isEmpty())
            throw EInvalidOperation(QStringLiteral("The built-in pinyin table is damaged."));
        for (const QString& syllable : FSyllables)
            if (syllable.size() > KMaxSyllableLength)
                throw EInvalidOperation(QStringLiteral("The built-in pinyin table is damaged."));
        for (int code = 0; code < KRows * KColumns; ++code)
            if (NumberAt(code) > FSyllables.size())
                throw EInvalidOperation(QStringLiteral("The built-in pinyin table is damaged."));
    }

    // The syllable of a double-byte code; empty for none.
    QString Syllable(int ALead, int ATrail) const
    {
        if (ALead < KFirstLead || ALead > KLastLead || ATrail < KFirstTrail || ATrail > KLastTrail)
            return QString();
        const int number = NumberAt((ALead - KFirstLead) * KColumns + (ATrail - KFirstTrail));
        return number == 0 ? QString() : FSyllables[number - 1];
    }

private:
    static QByteArray ReadResource(const char* APath)
    {
        QFile file(QString::fromLatin1(APath));
        if (!file.open(QIODevice::ReadOnly))
            throw EInvalidOperation(QStringLiteral("The built-in pinyin table is missing."));
        return file.readAll();
    }

    int NumberAt(int ACode) const
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(FNumbers.constData()) + 2 * ACode;
        return bytes[0] | (bytes[1] << 8);
    }

    QByteArray FNumbers;
    QList<QString> FSyllables;
};

const TPinyinTable& PinyinTable()
{
    static const TPinyinTable table;
    return table;
}

// Lead byte 0xA2, trail bytes from 0xA1: the GB2312 Roman numerals, numbered,
// parenthesised and circled numbers; every other trail byte from 0xA1 gives
// the empty text.
QString NumberOfA2(int ATrail)
{
    struct TRange {
        int First;
        int Last;
    };
    static const TRange ranges[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8}, {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    for (const TRange& range : ranges)
        if (ATrail >= range.First && ATrail <= range.Last)
            return QString::number(ATrail - range.First + 1);
    return QString();
}

// Lead byte 0xA6: the capital (trail 0xA1 to 0xB8) and small (0xC1 to 0xD8)
// Greek letters in the order of the alphabet.
const char* const KGreekLetters[] = {"a", "b", "g", "d", "e", "z", "e", "th", "i",  "k",  "l",  "m",
                                     "n", "x", "o", "p", "r", "s", "t", "u",  "ph", "kh", "ps", "o"};

bool IsGreekTrail(int ATrail, int& AIndex)
{
    if (ATrail >= 0xA1 && ATrail <= 0xB8)
        AIndex = ATrail - 0xA1;
    else if (ATrail >= 0xC1 && ATrail <= 0xD8)
        AIndex = ATrail - 0xC1;
    else
        return false;
    return true;
}

// A single-byte character of the GBK bytes: ASCII, or 0x80, which GBK uses for
// the euro sign.
QChar SingleByteChar(unsigned char AByte)
{
    return AByte == 0x80 ? QChar(0x20AC) : QChar(AByte);
}

bool IsLetterOrDigit(QChar AChar)
{
    return TCharUtils::IsLetter(AChar) || TCharUtils::IsDigit(AChar);
}

// Without leading and trailing characters at or below the blank.
QString TrimControls(const QString& AText)
{
    qsizetype first = 0;
    qsizetype last = AText.size();
    while (first < last && AText[first].unicode() <= u' ')
        ++first;
    while (last > first && AText[last - 1].unicode() <= u' ')
        --last;
    return AText.mid(first, last - first);
}

} // namespace

QString GetPinyinInitials(const QString& AText, int AFlags)
{
    if (AFlags < 0)
        return QString();
    const bool wholeSyllables = (AFlags & KPinyinWholeSyllables) != 0;
    const bool markNoReading = (AFlags & KPinyinMarkNoReading) != 0;
    const bool keepSingleBytes = (AFlags & KPinyinKeepSingleBytes) != 0;

    const QByteArray bytes = TAnsiCodePage::EncodeAs(AText, "GBK");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype count = bytes.size();
    QString result;
    result.reserve(count * 3);
    auto appendChar = [&](QChar AChar) {
        if (keepSingleBytes || IsLetterOrDigit(AChar))
            result += AChar;
    };
    auto appendNoReading = [&] {
        if (markNoReading)
            result += QLatin1Char('?');
    };

    qsizetype i = 0;
    while (i < count) {
        const unsigned char lead = data[i];
        if (lead < 0x81 || i + 1 >= count || data[i + 1] < 0x40) {
            appendChar(SingleByteChar(lead));
            ++i;
            continue;
        }
        const int trail = data[i + 1];
        i += 2;
        switch (lead) {
        case 0xA2:
            if (trail >= 0xA1)
                result += NumberOfA2(trail);
            else
                appendNoReading();
            break;
        case 0xA3:
            // Full-width ASCII.
            if (trail >= 0xA1)
                appendChar(QChar(trail - 0x80));
            else
                appendNoReading();
            break;
        case 0xA6: {
            int index = 0;
            if (IsGreekTrail(trail, index))
                result += QLatin1String(KGreekLetters[index]);
            else
                appendNoReading();
            break;
        }
        default: {
            const QString syllable = PinyinTable().Syllable(lead, trail);
            if (syllable.isEmpty())
                appendNoReading();
            else if (wholeSyllables)
                result += syllable;
            else
                result += syllable[0];
            break;
        }
        }
    }
    return TrimControls(result.left(count * 3));
}
