/*
 * Converts between QString and bytes through iconv, in a code page shared by the whole process or
 * in one the caller names. The shared name is guarded by a mutex, while open descriptors belong to
 * one thread each and reopen when asked for another name, so a new name set by SetName reaches a
 * thread at its next conversion. Characters that cannot be converted are replaced and the
 * conversion goes on. For a name iconv does not know, SetName, EncodeAs and DecodeAs raise an
 * error, whereas Encode and Decode fall back to Latin-1.
 */
#include "AnsiCodePage.h"

#include "Exception.h"
#include "StateKeepers.h"

#include <QStringDecoder>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <iconv.h>

namespace {

QMutex& NameMutex()
{
    static QMutex mutex;
    return mutex;
}

// Returns a reference to the shared name itself, so the caller must hold NameMutex for as long as
// it uses it.
QByteArray& NameSlot()
{
    static QByteArray name = QByteArrayLiteral("WINDOWS-1252");
    [[maybe_unused]] static const bool kept = KeepState(name);
    return name;
}

// One conversion descriptor per thread and direction, reopened when the code page changes.
class TIconv {
public:
    TIconv(bool AToCodePage) : FToCodePage(AToCodePage) {}
    ~TIconv() { Close(); }

    // The descriptor stays owned by this object and is valid until Get is called with another
    // name. A failed open returns -1, which the caller must check, and is tried again on the next
    // call.
    iconv_t Get(const QByteArray& AName)
    {
        if (FHandle != reinterpret_cast<iconv_t>(-1) && FName == AName) {
            iconv(FHandle, nullptr, nullptr, nullptr, nullptr); // reset the shift state
            return FHandle;
        }
        Close();
        // iconv_open takes the target first. UTF-16LE names the byte order explicitly, so no byte
        // order mark is written into the output.
        FHandle = FToCodePage ? iconv_open(AName.constData(), "UTF-16LE") : iconv_open("UTF-16LE", AName.constData());
        FName = AName;
        return FHandle;
    }

private:
    void Close()
    {
        if (FHandle != reinterpret_cast<iconv_t>(-1))
            iconv_close(FHandle);
        FHandle = reinterpret_cast<iconv_t>(-1);
    }

    bool FToCodePage;
    iconv_t FHandle = reinterpret_cast<iconv_t>(-1);
    QByteArray FName;
};

TIconv& Encoder()
{
    thread_local TIconv conv(true);
    return conv;
}

TIconv& Decoder()
{
    thread_local TIconv conv(false);
    return conv;
}

// Kept apart from Encoder so that switching between the shared page and a named one does not
// reopen a descriptor each time.
TIconv& NamedEncoder()
{
    thread_local TIconv conv(true);
    return conv;
}

// Converts with an open descriptor; an unencodable or broken character gives one "?".
QByteArray EncodeWith(iconv_t cd, const QString& AText)
{
    QByteArray result;
    result.resize(AText.size() * 2 + 8);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(AText.utf16()));
    size_t inLeft = static_cast<size_t>(AText.size()) * 2;
    char* out = result.data();
    size_t outLeft = static_cast<size_t>(result.size());
    while (inLeft > 0) {
        size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            qsizetype used = out - result.data();
            // Resizing may move the buffer, so the write position is saved as an offset and
            // rebuilt. iconv has already advanced past what it converted, and the loop resumes
            // there.
            result.resize(result.size() * 2);
            out = result.data() + used;
            outLeft = static_cast<size_t>(result.size() - used);
            continue;
        }
        if (outLeft < 1) {
            qsizetype used = out - result.data();
            result.resize(result.size() * 2);
            out = result.data() + used;
            outLeft = static_cast<size_t>(result.size() - used);
        }
        *out++ = '?';
        --outLeft;
        char16_t unit =
            static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
        // A surrogate pair is skipped as a whole, so an emoji between "a" and "b" gives "a?b" in
        // WINDOWS-1252, not two question marks. The test on inLeft keeps the count from going
        // below zero.
        size_t skip = (QChar::isHighSurrogate(unit) && inLeft >= 4) ? 4 : 2;
        in += skip;
        inLeft -= skip;
    }
    result.resize(out - result.data());
    return result;
}

// Compares whole names, ignoring case. A double-byte page under a spelling not in the list is
// treated as single-byte by Decode and IsLeadByte.
bool IsMultiByteName(const QByteArray& AName)
{
    static const QByteArray dbcs[] = {"CP932", "CP936", "CP949", "CP950", "GBK", "BIG5", "UHC", "SHIFT_JIS", "EUC-KR"};
    for (const QByteArray& n : dbcs)
        if (AName.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Bytes of the named code page to text (see TAnsiCodePage::Decode).
QString DecodeWith(const QByteArray& ABytes, const QByteArray& AName, TIconv& AConv);

} // namespace

QByteArray TAnsiCodePage::Name()
{
    QMutexLocker lock(&NameMutex());
    return NameSlot();
}

void TAnsiCodePage::SetName(const QByteArray& AName)
{
    // The name is tried before anything is stored, so an unknown one leaves the current code page
    // as it was.
    iconv_t probe = iconv_open(AName.constData(), "UTF-16LE");
    if (probe == reinterpret_cast<iconv_t>(-1))
        throw EArgumentException(QStringLiteral("Unknown code page: %1").arg(QString::fromLatin1(AName)));
    iconv_close(probe);
    QMutexLocker lock(&NameMutex());
    NameSlot() = AName.toUpper();
}

QByteArray TAnsiCodePage::CodePageForLanguage(QLocale::Language ALanguage, QLocale::Script AScript,
                                              QLocale::Territory ATerritory)
{
    switch (ALanguage) {
    case QLocale::Chinese:
        if (AScript == QLocale::TraditionalChineseScript || ATerritory == QLocale::Taiwan ||
            ATerritory == QLocale::HongKong || ATerritory == QLocale::Macao)
            return "CP950";
        return "CP936";
    case QLocale::Japanese:
        return "CP932";
    case QLocale::Korean:
        return "CP949";
    case QLocale::Thai:
        return "CP874";
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian:
    case QLocale::Bosnian:
        return "WINDOWS-1250";
    case QLocale::Serbian:
        // Only an explicit Latin script selects the Central European page; an unspecified script
        // counts as Cyrillic.
        return AScript == QLocale::LatinScript ? "WINDOWS-1250" : "WINDOWS-1251";
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Mongolian:
        return "WINDOWS-1251";
    case QLocale::Greek:
        return "WINDOWS-1253";
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
        return "WINDOWS-1254";
    case QLocale::Hebrew:
        return "WINDOWS-1255";
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return "WINDOWS-1256";
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
        return "WINDOWS-1257";
    case QLocale::Vietnamese:
        return "WINDOWS-1258";
    default:
        return "WINDOWS-1252";
    }
}

QByteArray TAnsiCodePage::Encode(const QString& AText)
{
    if (AText.isEmpty())
        return QByteArray();
    iconv_t cd = Encoder().Get(Name());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return AText.toLatin1();
    return EncodeWith(cd, AText);
}

QByteArray TAnsiCodePage::EncodeAs(const QString& AText, const QByteArray& ACodePage)
{
    // The name is checked before the text, so an unknown code page raises an error even for an
    // empty text. DecodeAs, by contrast, accepts any name when there are no bytes.
    iconv_t cd = NamedEncoder().Get(ACodePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EArgumentException(QStringLiteral("Unknown code page: %1").arg(QString::fromLatin1(ACodePage)));
    return AText.isEmpty() ? QByteArray() : EncodeWith(cd, AText);
}

QString TAnsiCodePage::Decode(const QByteArray& ABytes)
{
    return DecodeWith(ABytes, Name(), Decoder());
}

QString TAnsiCodePage::DecodeAs(const QByteArray& ABytes, const QByteArray& ACodePage)
{
    thread_local TIconv conv(false);
    // DecodeWith calls Get again with the same name, finds this descriptor open and merely resets
    // it.
    if (!ABytes.isEmpty() && conv.Get(ACodePage) == reinterpret_cast<iconv_t>(-1))
        throw EArgumentException(QStringLiteral("Unknown code page: %1").arg(QString::fromLatin1(ACodePage)));
    return DecodeWith(ABytes, ACodePage, conv);
}

namespace {

QString DecodeWith(const QByteArray& ABytes, const QByteArray& AName, TIconv& AConv)
{
    if (ABytes.isEmpty())
        return QString();
    const QByteArray& name = AName;
    iconv_t cd = AConv.Get(name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(ABytes);
    const bool dbcs = IsMultiByteName(name);
    QString result;
    result.resize(ABytes.size() + 8);
    char* in = const_cast<char*>(ABytes.constData());
    size_t inLeft = static_cast<size_t>(ABytes.size());
    char* outStart = reinterpret_cast<char*>(result.data());
    char* out = outStart;
    // iconv counts in bytes, and each QChar of the result holds two.
    size_t outLeft = static_cast<size_t>(result.size()) * 2;
    auto grow = [&]() {
        qsizetype used = out - outStart;
        result.resize(result.size() * 2);
        outStart = reinterpret_cast<char*>(result.data());
        out = outStart + used;
        outLeft = static_cast<size_t>(result.size()) * 2 - static_cast<size_t>(used);
    };
    while (inLeft > 0) {
        size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        if (outLeft < 2)
            grow();
        // A byte that cannot be converted gives "?" in a double-byte page; in a single-byte page
        // it keeps its value, so an undefined 0x81 becomes U+0081. Just one byte is skipped, and
        // the next is tried as the start of a character.
        char16_t ch = dbcs ? u'?' : static_cast<char16_t>(static_cast<unsigned char>(*in));
        out[0] = static_cast<char>(ch & 0xFF);
        out[1] = static_cast<char>(ch >> 8);
        out += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    result.resize((out - outStart) / 2);
    return result;
}

} // namespace

bool TAnsiCodePage::IsMultiByte()
{
    return IsMultiByteName(Name());
}

bool TAnsiCodePage::IsLeadByte(unsigned char AByte)
{
    if (AByte < 0x80 || !IsMultiByte())
        return false;
    iconv_t cd = iconv_open("UTF-16LE", Name().constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char inBuf[1] = {static_cast<char>(AByte)};
    char outBuf[8];
    char* in = inBuf;
    size_t inLeft = 1;
    char* out = outBuf;
    size_t outLeft = sizeof(outBuf);
    size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    // EINVAL means the input ended inside a character, which is what a lead byte alone looks like.
    // In CP932, 0x81 gives this, while 0xB1 converts by itself and is no lead byte. errno is read
    // before iconv_close, which could change it.
    bool lead = rc == static_cast<size_t>(-1) && errno == EINVAL;
    iconv_close(cd);
    return lead;
}

bool TAnsiCodePage::IsValidUtf8(const QByteArray& ABytes)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // block.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode does its work only when its result is turned into a QString, so this variable is
    // needed before hasError is asked.
    QString text = decoder.decode(ABytes);
    return !decoder.hasError();
}

// Byte order marks are tested first, then UTF-8, and the code page comes last because almost any
// bytes decode in it. Bytes that happen to be valid UTF-8 are read as such: C3 A9 gives "é" even
// when the code page is WINDOWS-1252.
QString TAnsiCodePage::DecodeText(const QByteArray& ABytes)
{
    if (ABytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(ABytes.constData() + 3, ABytes.size() - 3);
    if (ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(ABytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder.decode(ABytes.mid(2));
    }
    if (IsValidUtf8(ABytes))
        return QString::fromUtf8(ABytes);
    return Decode(ABytes);
}
