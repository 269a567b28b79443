/*
 * Reads and writes ini texts in two ways on top of a shared set of typed reads and writes. The
 * base class turns numbers, booleans and dates into text and back, and passes them through
 * ReadString and WriteString, which both subclasses supply. TMemIniFile keeps parsed sections and
 * name indexes in memory, and its changes reach the disk only through UpdateFile or SaveToFile.
 * TIniFile keeps no content: a read parses the file afresh into a temporary TMemIniFile, and a
 * change edits the list of lines and writes the whole file again. ParseLine decides for both what
 * a line means.
 */
#include "IniFiles.h"

#include "AnsiCodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <memory>

namespace {

// Blanks and control characters, as the dialect trims them.
bool IsTrimmed(QChar AChar)
{
    return AChar.unicode() <= 0x20;
}

QString IniTrim(const QString& AText)
{
    qsizetype first = 0;
    qsizetype last = AText.size();
    while (first < last && IsTrimmed(AText[first]))
        ++first;
    while (last > first && IsTrimmed(AText[last - 1]))
        --last;
    // A text with nothing to trim is returned as it is, sharing its data. A text of blanks only
    // ends with first equal to last and gives an empty string.
    return (first == 0 && last == AText.size()) ? AText : AText.mid(first, last - first);
}

// Ignored stands for blank lines and comments. Other is text without "=", which TMemIniFile stores
// so that it is written out again.
enum class TLineKind { Ignored, Section, Key, Other };

struct TParsedLine {
    TLineKind Kind = TLineKind::Ignored;
    QString Name;
    QString Value;
};

// The section test comes before the search for "=", so "[a=b]" is a section, while "[a=b" without
// the closing bracket is a key line. Name and Value come out trimmed; for Other, Name holds the
// whole trimmed line.
TParsedLine ParseLine(const QString& ALine)
{
    TParsedLine result;
    const QString s = IniTrim(ALine);
    if (s.isEmpty() || s.startsWith(QLatin1Char(';')))
        return result;
    if (s.size() >= 2 && s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) {
        result.Kind = TLineKind::Section;
        result.Name = IniTrim(s.mid(1, s.size() - 2));
        return result;
    }
    // Only the first "=" divides the line: "a=b=c" is key "a" with value "b=c".
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        result.Kind = TLineKind::Key;
        result.Name = IniTrim(s.left(eq));
        result.Value = IniTrim(s.mid(eq + 1));
        return result;
    }
    result.Kind = TLineKind::Other;
    result.Name = s;
    return result;
}

QStringList SplitLines(const QString& AText)
{
    // "\r\n" stands first among the alternatives, so that the pair counts as one break and not as
    // two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = AText.split(breaks);
    // A text ending in a line break splits into one empty piece too many. WriteTextLines ends
    // every line with a break, so without this step each rewrite by TIniFile would add a blank
    // line to the file.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Reads a text file's lines. False (with the reason) when the file exists but
// cannot be read, a folder in its place included; a missing file gives no lines.
bool ReadTextLines(const QString& AFileName, QStringList& ALines, QString& AError)
{
    ALines.clear();
    if (AFileName.isEmpty() || !QFileInfo::exists(AFileName))
        return true;
    if (QFileInfo(AFileName).isDir()) {
        AError = QStringLiteral("a folder is in the place of the file");
        return false;
    }
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AError = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll reports no failure by itself. Without this check a partly read file would pass as
    // complete, and TIniFile would write it back shortened.
    if (file.error() != QFileDevice::NoError) {
        AError = file.errorString();
        return false;
    }
    ALines = SplitLines(TAnsiCodePage::DecodeText(bytes));
    return true;
}

// Writes lines as UTF-8 with a byte-order mark and CR LF after every line, to a
// temporary file renamed into place. Answers the reason of a failure, else "".
QString WriteTextLines(const QString& AFileName, const QStringList& ALines)
{
    if (AFileName.isEmpty())
        return QStringLiteral("No file name");
    QByteArray data("\xEF\xBB\xBF");
    for (const QString& line : ALines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    // QSaveFile writes to a temporary file, so the old file stays in place until commit succeeds.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size()) {
        // The reason is taken first because cancelWriting sets an error text of its own.
        QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

// The form in which names are compared without regard to case. Both sides of a comparison have to
// be folded.
QString FoldedName(const QString& AName)
{
    return IniTrim(AName).toCaseFolded();
}

QString TwoDigits(int AValue)
{
    return QStringLiteral("%1").arg(AValue, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------------------
// TCustomIniFile

TCustomIniFile::TCustomIniFile(const QString& AFileName) : FFileName(AFileName) {}

TCustomIniFile::~TCustomIniFile() = default;

// Here a section without keys counts as missing. TMemIniFile has its own version, which finds such
// a section too.
bool TCustomIniFile::SectionExists(const QString& ASection) const
{
    return !ReadSection(ASection).isEmpty();
}

bool TCustomIniFile::ValueExists(const QString& ASection, const QString& AIdent) const
{
    const QString wanted = FoldedName(AIdent);
    for (const QString& name : ReadSection(ASection))
        if (name.toCaseFolded() == wanted)
            return true;
    return false;
}

// Reading with an empty default treats a missing key, an empty value and a text that is no number
// alike: each gives ADefault.
int32_t TCustomIniFile::ReadInteger(const QString& ASection, const QString& AIdent, int32_t ADefault) const
{
    int32_t value = 0;
    return TryTextToInt(ReadString(ASection, AIdent, QString()), value) ? value : ADefault;
}

void TCustomIniFile::WriteInteger(const QString& ASection, const QString& AIdent, int32_t AValue)
{
    WriteString(ASection, AIdent, QString::number(AValue));
}

// Goes through ReadInteger, so any number but 0 is true. A word such as "true" is no number and
// gives ADefault.
bool TCustomIniFile::ReadBool(const QString& ASection, const QString& AIdent, bool ADefault) const
{
    return ReadInteger(ASection, AIdent, ADefault ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& ASection, const QString& AIdent, bool AValue)
{
    WriteString(ASection, AIdent, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString& ASection, const QString& AIdent, double ADefault) const
{
    double value = 0;
    return TryTextToFloat(ReadString(ASection, AIdent, QString()), value) ? value : ADefault;
}

void TCustomIniFile::WriteFloat(const QString& ASection, const QString& AIdent, double AValue)
{
    WriteString(ASection, AIdent, FloatToText(AValue));
}

// A stored date with a time loses the time: "2024-03-05 18:00" gives midnight of that day.
TDateTime TCustomIniFile::ReadDate(const QString& ASection, const QString& AIdent, TDateTime ADefault) const
{
    TDateTime value = 0;
    return TryTextToDateTime(ReadString(ASection, AIdent, QString()), value) ? std::trunc(value) : ADefault;
}

// The fraction is taken without its sign, because the day number can be negative: -1.25 gives
// 0.25, which is six hours.
TDateTime TCustomIniFile::ReadTime(const QString& ASection, const QString& AIdent, TDateTime ADefault) const
{
    TDateTime value = 0;
    return TryTextToDateTime(ReadString(ASection, AIdent, QString()), value) ? std::fabs(value - std::trunc(value))
                                                                             : ADefault;
}

TDateTime TCustomIniFile::ReadDateTime(const QString& ASection, const QString& AIdent, TDateTime ADefault) const
{
    TDateTime value = 0;
    return TryTextToDateTime(ReadString(ASection, AIdent, QString()), value) ? value : ADefault;
}

void TCustomIniFile::WriteDate(const QString& ASection, const QString& AIdent, TDateTime AValue)
{
    WriteString(ASection, AIdent, DateToText(AValue));
}

void TCustomIniFile::WriteTime(const QString& ASection, const QString& AIdent, TDateTime AValue)
{
    WriteString(ASection, AIdent, TimeToText(AValue));
}

void TCustomIniFile::WriteDateTime(const QString& ASection, const QString& AIdent, TDateTime AValue)
{
    WriteString(ASection, AIdent, DateTimeToText(AValue));
}

// Accepts an optional sign, then decimal digits or hexadecimal ones after "$" or "0x". AValue is
// written only when the whole text has been read.
bool TCustomIniFile::TryTextToInt(const QString& AText, int32_t& AValue)
{
    const QString s = IniTrim(AText);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == QLatin1Char('0') &&
               (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Rejects an empty text as well as a sign or prefix with no digits after it, such as "-" or
    // "$".
    if (i >= s.size())
        return false;
    quint64 value = 0;
    // The negative range reaches one further than the positive one, so "-2147483648" is read while
    // "2147483648" is not.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + static_cast<quint64>(digit);
        // Testing after each digit keeps value within 32 bits before the next multiplication, so a
        // text of any length cannot overflow the 64-bit sum.
        if (value > limit)
            return false;
    }
    // Hexadecimal texts fill all 32 bits ("$FFFFFFFF" is -1).
    const auto bits = static_cast<uint32_t>(value);
    // Negating in unsigned arithmetic avoids signed overflow: for "-2147483648", 0 - 0x80000000 is
    // 0x80000000 again, the lowest int32_t.
    AValue = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
}

// Writes the fewest digits that read back as the same double, so 0.1 gives "0.1". The decimal sign
// is "." in every locale.
QString TCustomIniFile::FloatToText(double AValue)
{
    return QString::number(AValue, 'g', QLocale::FloatingPointShortest);
}

bool TCustomIniFile::TryTextToFloat(const QString& AText, double& AValue)
{
    const QString s = IniTrim(AText);
    if (s.isEmpty())
        return false;
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok)
        return false;
    AValue = value;
    return true;
}

// A year outside 1 to 9999 does not fit the four-digit form, so the plain day number is written
// instead. TryTextToDateTime reads that form as its last choice.
QString TCustomIniFile::DateToText(TDateTime AValue)
{
    const QDate date = DateTimeToQDate(AValue);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return FloatToText(std::trunc(AValue));
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(TwoDigits(date.month()), TwoDigits(date.day()));
}

QString TCustomIniFile::TimeToText(TDateTime AValue)
{
    int hour = 0, min = 0, sec = 0, msec = 0;
    DecodeTime(AValue, hour, min, sec, msec);
    QString text = QStringLiteral("%1:%2:%3").arg(TwoDigits(hour), TwoDigits(min), TwoDigits(sec));
    // Milliseconds appear only when there are some, always with three digits: 40 gives ".040",
    // which reads back as 40.
    if (msec != 0)
        text += QStringLiteral(".%1").arg(msec, 3, 10, QLatin1Char('0'));
    return text;
}

// Makes the year test itself, so that an unusual date is written as one number with its fraction;
// DateToText alone would lose the time of day.
QString TCustomIniFile::DateTimeToText(TDateTime AValue)
{
    const QDate date = DateTimeToQDate(AValue);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return FloatToText(AValue);
    return DateToText(AValue) + QLatin1Char(' ') + TimeToText(AValue);
}

// Tries a date with an optional time, then a time alone, then a plain day number. A text that fits
// one of the first two forms but is refused by the encoding gives false at once, without trying
// the next form. AValue changes only on success.
bool TCustomIniFile::TryTextToDateTime(const QString& AText, TDateTime& AValue)
{
    static const QRegularExpression dateTimeForm(QStringLiteral(
        "^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?)?$"));
    static const QRegularExpression timeForm(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?$"));
    const QString s = IniTrim(AText);
    // Optional groups that took no part in the match are captured as empty and count as 0, so a
    // date without a time gets 0:00:00.
    auto number = [](const QRegularExpressionMatch& AMatch, int AGroup) {
        return AMatch.captured(AGroup).isEmpty() ? 0 : AMatch.captured(AGroup).toInt();
    };
    // The digits are a decimal fraction of a second, so they are filled up on the right: "5" means
    // 500 and "25" means 250.
    auto millis = [](const QString& ADigits) {
        return ADigits.isEmpty() ? 0 : (ADigits + QStringLiteral("00")).left(3).toInt();
    };
    QRegularExpressionMatch match = dateTimeForm.match(s);
    if (match.hasMatch()) {
        TDateTime date = 0;
        TDateTime time = 0;
        if (!TryEncodeDate(number(match, 1), number(match, 2), number(match, 3), date))
            return false;
        if (!TryEncodeTime(number(match, 4), number(match, 5), number(match, 6), millis(match.captured(7)), time))
            return false;
        AValue = ComposeDateTime(date, time);
        return true;
    }
    match = timeForm.match(s);
    if (match.hasMatch()) {
        TDateTime time = 0;
        if (!TryEncodeTime(number(match, 1), number(match, 2), number(match, 3), millis(match.captured(4)), time))
            return false;
        AValue = time;
        return true;
    }
    return TryTextToFloat(s, AValue);
}

// Refuses names and values that ParseLine would not give back. Key "a=b" with value "c", for
// example, would be read as key "a" with value "b=c", and a key starting with ";" would turn into
// a comment.
void TCustomIniFile::CheckWritable(const QString& ASection, const QString& AIdent, const QString& AValue)
{
    auto hasBreak = [](const QString& AText) {
        return AText.contains(QLatin1Char('\r')) || AText.contains(QLatin1Char('\n'));
    };
    // The key is tested in its trimmed form, because that is how it is written.
    const QString key = IniTrim(AIdent);
    QString problem;
    if (hasBreak(ASection))
        problem = QStringLiteral("the section name \"%1\" holds a line break").arg(ASection);
    else if (key.isEmpty())
        problem = QStringLiteral("the key name is empty");
    else if (hasBreak(key) || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char(';')) ||
             key.startsWith(QLatin1Char('[')))
        problem = QStringLiteral("the key name \"%1\" cannot stand in an ini line").arg(AIdent);
    else if (hasBreak(AValue))
        problem = QStringLiteral("the value of key \"%1\" holds a line break").arg(AIdent);
    if (!problem.isEmpty())
        throw EIniFileException(QStringLiteral("Cannot write to an ini file: %1.").arg(problem));
}

// Never returns. The writing methods of TIniFile rely on this and go on without a return after the
// call.
void TCustomIniFile::RaiseWriteError(const QString& AFileName, const QString& AReason)
{
    QString message = QStringLiteral("Unable to write to %1").arg(AFileName);
    if (!AReason.isEmpty())
        message += QStringLiteral(" (%1)").arg(AReason);
    throw EIniFileException(message);
}

// ---------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const QString& AFileName) : TCustomIniFile(AFileName)
{
    // An empty name gives an empty object, which TIniFile::Parsed starts from. A missing file also
    // gives an empty object, while a file that cannot be read raises EFOpenError.
    if (!AFileName.isEmpty())
        LoadFromFile(AFileName);
}

// Nothing is saved here: changes are lost unless UpdateFile or SaveToFile was called before.
TMemIniFile::~TMemIniFile() = default;

// Gives the form of a name used in both indexes. It depends on FCaseSensitive, so the indexes have
// to be rebuilt whenever that flag changes.
QString TMemIniFile::KeyOf(const QString& AName) const
{
    return FCaseSensitive ? IniTrim(AName) : FoldedName(AName);
}

// The result points into FSections and is good only until a section is added or removed.
const TMemIniFile::TSection* TMemIniFile::FindSection(const QString& AName) const
{
    auto it = FSectionIndex.constFind(KeyOf(AName));
    return it == FSectionIndex.constEnd() ? nullptr : &FSections[*it];
}

TMemIniFile::TSection* TMemIniFile::FindSection(const QString& AName)
{
    auto it = FSectionIndex.constFind(KeyOf(AName));
    return it == FSectionIndex.constEnd() ? nullptr : &FSections[*it];
}

// Returns the section already there, so a header that occurs twice leads to one joined section.
// The reference holds only until the section list changes again.
TMemIniFile::TSection& TMemIniFile::AddSection(const QString& AName)
{
    if (TSection* existing = FindSection(AName))
        return *existing;
    FSections.append(TSection{IniTrim(AName), {}, {}});
    FSectionIndex.insert(KeyOf(AName), FSections.size() - 1);
    return FSections.last();
}

// Maps each key to its first entry. Later lines with the same key stay in Entries and are written
// out again, but lookups do not see them.
void TMemIniFile::IndexSection(TSection& ASection, bool ACaseSensitive)
{
    ASection.Index.clear();
    for (qsizetype i = 0; i < ASection.Entries.size(); ++i) {
        const TEntry& entry = ASection.Entries[i];
        if (!entry.IsKey)
            continue;
        const QString key = ACaseSensitive ? entry.Name : entry.Name.toCaseFolded();
        if (!ASection.Index.contains(key))
            ASection.Index.insert(key, i);
    }
}

// Needed after a section is removed, because the indexes hold positions and the sections behind it
// have moved up.
void TMemIniFile::RebuildIndex()
{
    FSectionIndex.clear();
    for (qsizetype i = 0; i < FSections.size(); ++i) {
        FSectionIndex.insert(KeyOf(FSections[i].Name), i);
        IndexSection(FSections[i], FCaseSensitive);
    }
}

// Rebuilds the content from its own text, with the flag set first because SetStrings indexes by
// it. Sections joined while case was ignored do not come apart again.
void TMemIniFile::SetCaseSensitive(bool AValue)
{
    if (AValue == FCaseSensitive)
        return;
    FCaseSensitive = AValue;
    // Sections that become one under the new rule are joined.
    QStringList lines = GetStrings();
    SetStrings(lines);
}

QString TMemIniFile::ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault) const
{
    const TSection* section = FindSection(ASection);
    if (!section)
        return ADefault;
    auto it = section->Index.constFind(KeyOf(AIdent));
    // A key with an empty value counts as present and gives the empty text, not ADefault.
    return it == section->Index.constEnd() ? ADefault : section->Entries[*it].Value;
}

void TMemIniFile::WriteString(const QString& ASection, const QString& AIdent, const QString& AValue)
{
    // Checked before AddSection, so that a refused write does not leave a new empty section
    // behind.
    CheckWritable(ASection, AIdent, AValue);
    TSection& section = AddSection(ASection);
    const QString key = KeyOf(AIdent);
    auto it = section.Index.constFind(key);
    if (it != section.Index.constEnd()) {
        // Changes the entry that reads find, the first one of that key, and keeps the key's
        // spelling.
        section.Entries[*it].Value = AValue;
        return;
    }
    section.Entries.append(TEntry{IniTrim(AIdent), AValue, true});
    section.Index.insert(key, section.Entries.size() - 1);
}

QStringList TMemIniFile::ReadSection(const QString& ASection) const
{
    QStringList names;
    if (const TSection* section = FindSection(ASection))
        for (qsizetype i = 0; i < section->Entries.size(); ++i) {
            const TEntry& entry = section->Entries[i];
            // Only the entry the index points to is listed, so a repeated key appears once, at its
            // first place. The -1 never equals a position.
            if (entry.IsKey && section->Index.value(KeyOf(entry.Name), -1) == i)
                names << entry.Name;
        }
    return names;
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList names;
    for (const TSection& section : FSections)
        names << section.Name;
    return names;
}

// Skips repeated keys by the same index test as ReadSection, so the values listed are those that
// ReadString returns.
QStringList TMemIniFile::ReadSectionValues(const QString& ASection) const
{
    QStringList lines;
    if (const TSection* section = FindSection(ASection))
        for (qsizetype i = 0; i < section->Entries.size(); ++i) {
            const TEntry& entry = section->Entries[i];
            if (entry.IsKey && section->Index.value(KeyOf(entry.Name), -1) == i)
                lines << entry.Name + QLatin1Char('=') + entry.Value;
        }
    return lines;
}

void TMemIniFile::EraseSection(const QString& ASection)
{
    auto it = FSectionIndex.constFind(KeyOf(ASection));
    if (it == FSectionIndex.constEnd())
        return;
    FSections.removeAt(*it);
    RebuildIndex();
}

void TMemIniFile::DeleteKey(const QString& ASection, const QString& AIdent)
{
    TSection* section = FindSection(ASection);
    if (!section)
        return;
    const QString key = KeyOf(AIdent);
    if (!section->Index.contains(key))
        return;
    // Every line of the key goes, so that a later duplicate does not surface.
    section->Entries.removeIf([&](const TEntry& AEntry) { return AEntry.IsKey && KeyOf(AEntry.Name) == key; });
    // The removal shifts the entries behind it, so the positions in the index have to be made
    // anew.
    IndexSection(*section, FCaseSensitive);
}

// Replaces the whole file with the content in memory. An empty file name raises EFCreateError.
void TMemIniFile::UpdateFile()
{
    SaveToFile(FileName());
}

bool TMemIniFile::SectionExists(const QString& ASection) const
{
    return FindSection(ASection) != nullptr;
}

bool TMemIniFile::ValueExists(const QString& ASection, const QString& AIdent) const
{
    const TSection* section = FindSection(ASection);
    return section && section->Index.contains(KeyOf(AIdent));
}

void TMemIniFile::Clear()
{
    FSections.clear();
    FSectionIndex.clear();
}

// Comments and blank lines of a loaded file do not come back, because SetStrings does not store
// them.
QStringList TMemIniFile::GetStrings() const
{
    QStringList lines;
    for (const TSection& section : FSections) {
        lines << QLatin1Char('[') + section.Name + QLatin1Char(']');
        for (const TEntry& entry : section.Entries)
            lines << (entry.IsKey ? entry.Name + QLatin1Char('=') + entry.Value : entry.Name);
        // This blank line is ignored on reading, so loading and saving again does not pile up
        // blank lines.
        lines << QString();
    }
    return lines;
}

// Replaces all content. With case ignored, the lines "[a]", "x=1", "[A]", "y=2" give one section
// "a" holding both keys.
void TMemIniFile::SetStrings(const QStringList& ALines)
{
    Clear();
    TSection* current = nullptr;
    for (const QString& line : ALines) {
        const TParsedLine parsed = ParseLine(line);
        switch (parsed.Kind) {
        case TLineKind::Ignored:
            break;
        case TLineKind::Section:
            // The pointer is set again at each header. Adding a section may move the others, but
            // the entries appended in between do not.
            current = &AddSection(parsed.Name);
            break;
        case TLineKind::Key:
        case TLineKind::Other:
            // Lines before the first section belong to no section and are dropped.
            if (current)
                current->Entries.append(TEntry{parsed.Name, parsed.Value, parsed.Kind == TLineKind::Key});
            break;
        }
    }
    // The key indexes are built once at the end, since the loop appends entries without indexing
    // them.
    for (TSection& section : FSections)
        IndexSection(section, FCaseSensitive);
}

// The lines are read completely before SetStrings clears anything, so a failed read leaves the
// present content as it was.
void TMemIniFile::LoadFromFile(const QString& AFileName)
{
    QStringList lines;
    QString error;
    if (!ReadTextLines(AFileName, lines, error))
        throw EFOpenError::ForFile(AFileName, error);
    SetStrings(lines);
}

void TMemIniFile::SaveToFile(const QString& AFileName) const
{
    const QString error = WriteTextLines(AFileName, GetStrings());
    if (!error.isEmpty())
        throw EFCreateError::ForFile(AFileName, error);
}

// ---------------------------------------------------------------------------
// TIniFile

TIniFile::TIniFile(const QString& AFileName) : TCustomIniFile(AFileName) {}

TIniFile::~TIniFile() = default;

// Drops the reason of a failure and leaves the choice to the caller: Parsed goes on with an empty
// ini, the writing methods raise.
bool TIniFile::ReadLines(QStringList& ALines) const
{
    QString error;
    return ReadTextLines(FileName(), ALines, error);
}

void TIniFile::WriteLines(const QStringList& ALines)
{
    const QString error = WriteTextLines(FileName(), ALines);
    if (!error.isEmpty())
        RaiseWriteError(FileName(), error);
}

// Runs for every single read, so a read sees what is in the file at that moment and costs a full
// parse. A file that cannot be read looks empty, and reads then give their defaults.
std::unique_ptr<TMemIniFile> TIniFile::Parsed() const
{
    auto ini = std::make_unique<TMemIniFile>();
    QStringList lines;
    if (ReadLines(lines))
        ini->SetStrings(lines);
    return ini;
}

QString TIniFile::ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault) const
{
    return Parsed()->ReadString(ASection, AIdent, ADefault);
}

QStringList TIniFile::ReadSection(const QString& ASection) const
{
    return Parsed()->ReadSection(ASection);
}

QStringList TIniFile::ReadSections() const
{
    return Parsed()->ReadSections();
}

QStringList TIniFile::ReadSectionValues(const QString& ASection) const
{
    return Parsed()->ReadSectionValues(ASection);
}

// Replaces the first line of the key in any occurrence of the section, or else adds one. With
// "[a]", "x=1", "", "[b]", a new key in "a" gets insertAt 1 from the header and 2 from "x=1"; the
// blank line does not move it, so the key lands right below "x=1".
void TIniFile::WriteString(const QString& ASection, const QString& AIdent, const QString& AValue)
{
    CheckWritable(ASection, AIdent, AValue);
    QStringList lines;
    // Going on after a failed read would replace the file with one that holds only the new key.
    if (!ReadLines(lines))
        RaiseWriteError(FileName(), QStringLiteral("the file cannot be read"));
    const QString wantedSection = FoldedName(ASection);
    const QString wantedKey = FoldedName(AIdent);
    bool inSection = false;
    qsizetype insertAt = -1; // after the last content line of the section's first occurrence
    bool firstOccurrenceDone = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TParsedLine parsed = ParseLine(lines[i]);
        if (parsed.Kind == TLineKind::Section) {
            // Has to look at inSection before it is updated: a header met while inside ends the
            // first occurrence. Later occurrences are still searched for the key, but no longer
            // move insertAt.
            if (inSection)
                firstOccurrenceDone = true;
            inSection = parsed.Name.toCaseFolded() == wantedSection;
            if (inSection && insertAt < 0)
                insertAt = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (parsed.Kind == TLineKind::Key && parsed.Name.toCaseFolded() == wantedKey) {
            // Keeps the spelling of the key in the file, while blanks around the name and the "="
            // are not kept.
            lines[i] = parsed.Name + QLatin1Char('=') + AValue;
            WriteLines(lines);
            return;
        }
        if (!firstOccurrenceDone && parsed.Kind != TLineKind::Ignored)
            insertAt = i + 1;
    }
    const QString keyLine = IniTrim(AIdent) + QLatin1Char('=') + AValue;
    if (insertAt >= 0) {
        lines.insert(insertAt, keyLine);
    } else {
        // Puts one blank line before a new section, unless the file is empty or already ends with
        // a blank line.
        if (!lines.isEmpty() && !IniTrim(lines.constLast()).isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + IniTrim(ASection) + QLatin1Char(']') << keyLine;
    }
    WriteLines(lines);
}

// Removes every occurrence of the section, with the comments and blank lines up to the next
// header. Lines before the first header stay.
void TIniFile::EraseSection(const QString& ASection)
{
    QStringList lines;
    if (!ReadLines(lines))
        RaiseWriteError(FileName(), QStringLiteral("the file cannot be read"));
    const QString wanted = FoldedName(ASection);
    QStringList kept;
    bool inSection = false;
    bool changed = false;
    for (const QString& line : std::as_const(lines)) {
        const TParsedLine parsed = ParseLine(line);
        // Set by the header itself, so the header of the wanted section goes too and the next
        // other header ends the removal.
        if (parsed.Kind == TLineKind::Section)
            inSection = parsed.Name.toCaseFolded() == wanted;
        if (inSection)
            changed = true;
        else
            kept << line;
    }
    // Without a match the file is not rewritten and keeps its bytes.
    if (changed)
        WriteLines(kept);
}

// Drops the key's lines in every occurrence of the section; a remaining duplicate would otherwise
// supply the value from then on. The section header stays even when no key is left.
void TIniFile::DeleteKey(const QString& ASection, const QString& AIdent)
{
    QStringList lines;
    if (!ReadLines(lines))
        RaiseWriteError(FileName(), QStringLiteral("the file cannot be read"));
    const QString wantedSection = FoldedName(ASection);
    const QString wantedKey = FoldedName(AIdent);
    QStringList kept;
    bool inSection = false;
    bool changed = false;
    for (const QString& line : std::as_const(lines)) {
        const TParsedLine parsed = ParseLine(line);
        if (parsed.Kind == TLineKind::Section)
            inSection = parsed.Name.toCaseFolded() == wantedSection;
        else if (inSection && parsed.Kind == TLineKind::Key && parsed.Name.toCaseFolded() == wantedKey) {
            changed = true;
            continue;
        }
        kept << line;
    }
    if (changed)
        WriteLines(kept);
}

void TIniFile::UpdateFile()
{
    // Every write has reached the file already.
}
