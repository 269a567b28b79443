/*
 * Exercises two INI classes that differ in when they touch the disk. TMemIniFile loads the text on
 * construction, answers reads and edits from memory, and reaches the file only through UpdateFile
 * or SaveToFile, which write it in a normalised form. TIniFile writes each change to the file at
 * once, keeps comments and reads the file's present state. Most tests put known bytes into a
 * temporary folder, act through one of the classes, and compare either the values read or the
 * exact bytes left on disk.
 */
#include "IniFiles.h"

#include "AnsiCodePage.h"
#include "TestSupport.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The UTF-8 signature. Saved files are expected to begin with it even when the file that was read
// had none.
const QByteArray Bom("\xEF\xBB\xBF");

// A file that uses every rule of the dialect.
const QByteArray MessyIni = "orphan=before any section\n"
                            "; a comment\n"
                            "[ General ]\n"
                            "  Name =  Alpha Beta  \n"
                            "name=shadowed duplicate\n"
                            "Empty=\n"
                            "Formula=a=b=c\n"
                            "\n"
                            "just a line\r\n"
                            "[Other]\r"
                            "Key=1\n"
                            "[GENERAL]\n"
                            "Late=from the repeated section\n";

} // namespace

TEST(MemIniFile, ReadsTheDialect)
{
    TTestDir dir;
    TMemIniFile ini(dir.WriteFile(QStringLiteral("a.ini"), MessyIni));
    struct Case {
        const char* Section;
        const char* Key;
        const char* Expected;
    };
    // The default "<default>" occurs nowhere in the file, so a key that is absent can be told from
    // one that is present with an empty value.
    const Case cases[] = {
        {"General", "Name", "Alpha Beta"}, // blanks around key and value dropped
        {"general", "NAME", "Alpha Beta"}, // letter case ignored, first duplicate wins
        {"General", "Empty", ""},          // present but empty: "" not the default
        {"General", "Formula", "a=b=c"},   // the value is all after the first "="
        {"General", "Late", "from the repeated section"},
        {"Other", "Key", "1"},              // a lone CR ends a line too
        {"General", "orphan", "<default>"}, // lines before the first section are ignored
        {"General", "; a comment", "<default>"},
        {"General", "just a line", "<default>"}, // a line without "=" is no key
        {"Missing", "Name", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.Section), QString::fromUtf8(c.Key), QStringLiteral("<default>")),
                  QString::fromUtf8(c.Expected))
            << c.Section << "/" << c.Key;
    // "[ General ]" and "[GENERAL]" count as one section, listed at the place and in the spelling
    // of the first header with its inner blanks removed.
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("General"), QStringLiteral("Other")}));
    // The second "name" line is left out because it repeats a key, and "just a line" because it
    // has no "=". "Late" follows the keys of the first block although [Other] lies between them in
    // the file.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("general")),
              (QStringList{QStringLiteral("Name"), QStringLiteral("Empty"), QStringLiteral("Formula"),
                           QStringLiteral("Late")}));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Other")), QStringList{QStringLiteral("Key=1")});
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("GENERAL"), QStringLiteral("empty")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("General"), QStringLiteral("orphan")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("other")));
}

TEST(MemIniFile, SavesUtf8WithBomCrLfAndABlankLineAfterEachSectionKeepingEveryValue)
{
    TTestDir dir;
    const QString path = dir.WriteFile(QStringLiteral("a.ini"), MessyIni);
    TMemIniFile ini(path);
    // Changing an existing key keeps its line in place, while the new section goes to the end.
    ini.WriteString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("New"), QStringLiteral("Text"), QStringLiteral("Grüße"));
    ini.UpdateFile();
    // The orphan line, the comment and the original blank line are gone, but the shadowed
    // duplicate and the line without "=" survive. The "e" of the umlaut word is written \x65
    // because a plain e after \x9F would be read as another digit of that hex escape.
    const QByteArray expected = Bom + "[General]\r\n"
                                      "Name=Alpha Beta\r\n"
                                      "name=shadowed duplicate\r\n"
                                      "Empty=\r\n"
                                      "Formula=a=b=c\r\n"
                                      "just a line\r\n"
                                      "Late=from the repeated section\r\n"
                                      "\r\n"
                                      "[Other]\r\n"
                                      "Key=2\r\n"
                                      "\r\n"
                                      "[New]\r\n"
                                      "Text=Gr\xC3\xBC\xC3\x9F\x65\r\n"
                                      "\r\n";
    EXPECT_EQ(ReadWholeFile(path), expected);
    // Saving what was read gives the same bytes again.
    TMemIniFile again(path);
    again.UpdateFile();
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST(MemIniFile, ReadsEveryEncoding)
{
    TTestDir dir;
    const QString text = QStringLiteral("[S]\r\nK=Grüße 日本\r\n");
    // Starts with the UTF-16 little-endian signature. The loop then adds the low byte of each code
    // unit before the high one, so the bytes are the same on a machine of either byte order.
    QByteArray utf16le("\xFF\xFE");
    for (QChar c : text) {
        utf16le.append(static_cast<char>(c.unicode() & 0xFF));
        utf16le.append(static_cast<char>(c.unicode() >> 8));
    }
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QString Expected;
    };
    const Case cases[] = {
        {"utf8-bom", Bom + text.toUtf8(), QStringLiteral("Grüße 日本")},
        {"utf16le", utf16le, QStringLiteral("Grüße 日本")},
        {"utf8-plain", text.toUtf8(), QStringLiteral("Grüße 日本")},
        // Not valid UTF-8: the legacy code page (windows-1252 here).
        {"ansi", QByteArray("[S]\r\nK=Gr\xFC\xDF\x65\r\n"), QStringLiteral("Grüße")},
    };
    for (const Case& c : cases) {
        TMemIniFile ini(dir.WriteFile(QString::fromUtf8(c.Name), c.Bytes));
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), c.Expected) << c.Name;
    }
}

TEST(IniFile, IntegersAndBooleansReadTheirTextForms)
{
    TMemIniFile ini;
    struct Case {
        const char* Text;
        int32_t Expected;
    };
    // Hexadecimal texts may use all 32 bits, so "$FFFFFFFF" is -1, while "$1FFFFFFFF" needs 33 and
    // is refused. A decimal must lie in the signed range: 2147483648 is one too large and gives
    // the default 99 rather than a clamped or wrapped number. Trailing text, as in "1 2" or "1.5",
    // refuses the whole value instead of yielding its leading 1.
    const Case cases[] = {
        {"12", 12},
        {"-5", -5},
        {"+7", 7},
        {"$1F", 31},
        {"0x1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", 99},
        {"abc", 99},
        {"", 99},
        {"1 2", 99},
        {"$", 99},
        {"1.5", 99},
        {"$1FFFFFFFF", 99},
    };
    for (const Case& c : cases) {
        // Writes the same key each time, so the previous case's value is replaced and cannot be
        // read by mistake.
        ini.WriteString(QStringLiteral("N"), QStringLiteral("V"), QString::fromUtf8(c.Text));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("V"), 99), c.Expected) << c.Text;
    }
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("Missing"), 42), 42);
    // A boolean is an integer: "False" is not one, so the default holds.
    ini.WriteString(QStringLiteral("B"), QStringLiteral("Word"), QStringLiteral("False"));
    // The default is the opposite of what the word says; a reader that understood "False" would
    // fail here.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("B"), QStringLiteral("Word"), true));
    ini.WriteBool(QStringLiteral("B"), QStringLiteral("Flag"), false);
    EXPECT_EQ(ini.ReadString(QStringLiteral("B"), QStringLiteral("Flag"), QString()), QStringLiteral("0"));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("B"), QStringLiteral("Flag"), true));
    // Any doubt about "1 only" is settled by 2, a nonzero number that reads as true over a default
    // of false.
    ini.WriteString(QStringLiteral("B"), QStringLiteral("Two"), QStringLiteral("2"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("B"), QStringLiteral("Two"), false));
}

TEST(IniFile, FloatsAndTimesAreWrittenTheSameInEveryLocale)
{
    const QLocale saved;
    // German uses a decimal comma, so a writer that followed the default locale would store "0,1"
    // for the first value.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TMemIniFile ini;
    ini.WriteFloat(QStringLiteral("F"), QStringLiteral("Tenth"), 0.1);
    ini.WriteFloat(QStringLiteral("F"), QStringLiteral("Big"), -1.25e300);
    ini.WriteDateTime(QStringLiteral("D"), QStringLiteral("Moment"), EncodeDateTime(2024, 2, 29, 13, 5, 9, 40));
    ini.WriteDateTime(QStringLiteral("D"), QStringLiteral("Null"), 3000000.0);
    ini.WriteDateTime(QStringLiteral("D"), QStringLiteral("Old"), EncodeDateTime(1850, 6, 1, 6, 0, 0, 0));
    // The date and the time are written from the same moment; each call must store its own half
    // and drop the other.
    ini.WriteDate(QStringLiteral("D"), QStringLiteral("Day"), EncodeDateTime(2024, 2, 29, 13, 5, 9, 0));
    ini.WriteTime(QStringLiteral("D"), QStringLiteral("Clock"), EncodeDateTime(2024, 2, 29, 13, 5, 9, 0));
    // The default locale belongs to the whole process and would leak into later tests. It is put
    // back before the checks, so the values written under German are also read under a different
    // setting whenever the saved locale is another one.
    QLocale::setDefault(saved);

    auto text = [&](const char* ASection, const char* AKey) {
        return ini.ReadString(QString::fromUtf8(ASection), QString::fromUtf8(AKey), QString());
    };
    EXPECT_EQ(text("F", "Tenth"), QStringLiteral("0.1"));
    EXPECT_EQ(text("D", "Moment"), QStringLiteral("2024-02-29 13:05:09.040"));
    EXPECT_EQ(text("D", "Day"), QStringLiteral("2024-02-29"));
    EXPECT_EQ(text("D", "Clock"), QStringLiteral("13:05:09"));
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("F"), QStringLiteral("Tenth"), 0), 0.1);
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("F"), QStringLiteral("Big"), 0), -1.25e300);
    EXPECT_EQ(ini.ReadDateTime(QStringLiteral("D"), QStringLiteral("Moment"), 0),
              EncodeDateTime(2024, 2, 29, 13, 5, 9, 40));
    EXPECT_EQ(ini.ReadDateTime(QStringLiteral("D"), QStringLiteral("Null"), 0), 3000000.0);
    EXPECT_EQ(ini.ReadDateTime(QStringLiteral("D"), QStringLiteral("Old"), 0), EncodeDateTime(1850, 6, 1, 6, 0, 0, 0));
    // "Moment" holds a date and a time; ReadDate returns the day alone.
    EXPECT_EQ(ini.ReadDate(QStringLiteral("D"), QStringLiteral("Moment"), 0), EncodeDate(2024, 2, 29));
    // Compared with a tolerance of a few units in the last place, unlike the date and time checks
    // above, which demand the exact double.
    EXPECT_DOUBLE_EQ(ini.ReadTime(QStringLiteral("D"), QStringLiteral("Clock"), 0), EncodeTime(13, 5, 9, 0));
    // A comma is not a decimal separator; a malformed date gives the default.
    ini.WriteString(QStringLiteral("F"), QStringLiteral("Comma"), QStringLiteral("0,5"));
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("F"), QStringLiteral("Comma"), -1), -1);
    ini.WriteString(QStringLiteral("D"), QStringLiteral("Bad"), QStringLiteral("2023-02-29"));
    // 2023 is no leap year, so the text has the right shape but names no day. The value is not
    // rolled over to 1 March.
    EXPECT_EQ(ini.ReadDateTime(QStringLiteral("D"), QStringLiteral("Bad"), -1), -1);
}

TEST(IniFile, ANameOrValueThatNoLineCanHoldIsRefusedAndNothingChanges)
{
    TMemIniFile ini;
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("kept"));
    // Each pair would read back as something else. A line break in the value would start a new
    // line, "A=B" would split at its first "=" into key A and value "B=x", ";K" would become a
    // comment and "[K]" a section header. A key must also not be empty.
    const std::pair<const char*, const char*> bad[] = {
        {"K", "two\r\nlines"}, {"K", "lone\nbreak"}, {"A=B", "x"}, {"", "x"}, {";K", "x"}, {"[K]", "x"},
    };
    for (const auto& [key, value] : bad)
        EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QString::fromUtf8(key), QString::fromUtf8(value)),
                     EIniFileException)
            << key;
    EXPECT_THROW(ini.WriteString(QStringLiteral("S\nT"), QStringLiteral("K"), QStringLiteral("x")), EIniFileException);
    // The last, empty string is the blank line that closes the section. Neither the refused keys
    // nor the section name with a line break left a trace, and the earlier value was not
    // overwritten.
    EXPECT_EQ(ini.GetStrings(), (QStringList{QStringLiteral("[S]"), QStringLiteral("K=kept"), QString()}));
}

TEST(MemIniFile, AFailedSaveRaisesAndKeepsTheOldFile)
{
    TTestDir dir;
    const QString path = dir.WriteFile(QStringLiteral("a.ini"), Bom + "[S]\r\nK=old\r\n\r\n");
    TMemIniFile ini(path);
    // This edit lives in memory only; the saves below are what would carry it to a file.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
    EXPECT_THROW(ini.SaveToFile(dir.FilePath(QStringLiteral("missing/folder/a.ini"))), EFCreateError);
    EXPECT_THROW(ini.SaveToFile(dir.Path()), EFCreateError); // a folder, not a file
    EXPECT_THROW(ini.SaveToFile(QString()), EFCreateError);
    // Built without a file name, so UpdateFile has no target and must raise instead of dropping
    // the data silently.
    TMemIniFile unnamed;
    EXPECT_THROW(unnamed.UpdateFile(), EFCreateError);
    EXPECT_EQ(ReadWholeFile(path), Bom + "[S]\r\nK=old\r\n\r\n");
    // The failed saves leave the edit in memory, so a caller can still save it elsewhere.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("new"));
}

TEST(MemIniFile, AFileThatCannotBeReadRaisesTheOpenError)
{
    TTestDir dir;
    // A folder where the file should be cannot be read by anyone, root included.
    const QString folder = dir.FilePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file is read by the constructor, so the error comes from there and no object exists
    // afterwards.
    EXPECT_THROW(TMemIniFile ini(folder), EFOpenError);
    // Permissions stop everyone but root.
    if (geteuid() != 0) {
        const QString path = dir.WriteFile(QStringLiteral("locked.ini"), "[S]\nK=1\n");
        // An empty permission set takes the read right from the owner too, which is the user
        // running the test.
        QFile::setPermissions(path, QFileDevice::Permissions());
        EXPECT_THROW(TMemIniFile ini(path), EFOpenError);
    }
    // A missing file is an empty one.
    EXPECT_TRUE(TMemIniFile(dir.FilePath(QStringLiteral("missing.ini"))).ReadSections().isEmpty());
}

TEST(MemIniFile, EditsAndCaseSensitivity)
{
    TMemIniFile ini;
    // Letter case is ignored at first, so A and a are one key and [S] and [s] one section.
    ini.SetStrings({QStringLiteral("[S]"), QStringLiteral("A=1"), QStringLiteral("a=2"), QStringLiteral("B=3"),
                    QStringLiteral("[s]"), QStringLiteral("C=4")});
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("A"));
    // Every line of the key goes: the shadowed duplicate does not surface.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("a")));
    // B comes from the first block and C from the second: both blocks act as one section, and
    // EraseSection below has to remove both.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("S")), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    ini.EraseSection(QStringLiteral("S"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
    EXPECT_TRUE(ini.ReadSections().isEmpty());

    // Applies to the lines written from here on as well as to lookups: "Key" and "key" become two
    // separate entries instead of the second write replacing the first.
    ini.SetCaseSensitive(true);
    ini.WriteString(QStringLiteral("X"), QStringLiteral("Key"), QStringLiteral("upper"));
    ini.WriteString(QStringLiteral("X"), QStringLiteral("key"), QStringLiteral("lower"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("X"), QStringLiteral("key"), QString()), QStringLiteral("lower"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("x"), QStringLiteral("Key"), QStringLiteral("none")),
              QStringLiteral("none"));
    ini.SetCaseSensitive(false);
    // Going back does not merge the two lines. Both now match "KEY", and the first one wins as
    // with any duplicate.
    EXPECT_EQ(ini.ReadString(QStringLiteral("x"), QStringLiteral("KEY"), QString()), QStringLiteral("upper"));
}

TEST(PlainIniFile, WritesOneValueAtATimeKeepingTheRestOfTheFile)
{
    TTestDir dir;
    const QString path = dir.WriteFile(QStringLiteral("p.ini"), "; settings\n"
                                                                "[General]\n"
                                                                "Language=English\n"
                                                                "; keep me\n"
                                                                "\n"
                                                                "[Other]\n"
                                                                "X=1\n");
    TIniFile ini(path);
    // Section and key are found without regard to case, yet the file keeps its own spelling: the
    // line becomes "Language=German", not "LANGUAGE=German".
    ini.WriteString(QStringLiteral("general"), QStringLiteral("LANGUAGE"), QStringLiteral("German"));
    // A new key goes right after the last key of its section, ahead of the comment and the blank
    // line that follow, so it does not drift towards the next header.
    ini.WriteString(QStringLiteral("General"), QStringLiteral("IsUserDefaultLang"), QStringLiteral("1"));
    ini.WriteInteger(QStringLiteral("Third"), QStringLiteral("N"), 5);
    // Although single values are written, the whole file is converted: it gains the signature and
    // CR LF line ends. A blank line separates the new section from the one before, but none
    // follows the last section, unlike in a file saved by TMemIniFile.
    EXPECT_EQ(ReadWholeFile(path), Bom + "; settings\r\n"
                                         "[General]\r\n"
                                         "Language=German\r\n"
                                         "IsUserDefaultLang=1\r\n"
                                         "; keep me\r\n"
                                         "\r\n"
                                         "[Other]\r\n"
                                         "X=1\r\n"
                                         "\r\n"
                                         "[Third]\r\n"
                                         "N=5\r\n");
    // Every read sees the file as it is now, also after another writer changed it.
    TIniFile other(path);
    // Changes the file through a second object while ini stays open; a copy of the lines cached in
    // ini would still hold X.
    other.DeleteKey(QStringLiteral("Other"), QStringLiteral("X"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("X"), QStringLiteral("gone")),
              QStringLiteral("gone"));
    other.EraseSection(QStringLiteral("general"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("General")));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Other"), QStringLiteral("Third")}));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Third"), QStringLiteral("N"), 0), 5);
}

TEST(PlainIniFile, AMissingFileReadsDefaultsAndAWriteThatCannotBeDoneRaises)
{
    TTestDir dir;
    TIniFile missing(dir.FilePath(QStringLiteral("none.ini")));
    EXPECT_EQ(missing.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    missing.DeleteKey(QStringLiteral("S"), QStringLiteral("K"));
    EXPECT_FALSE(QFile::exists(missing.FileName())); // nothing to delete: no file made

    TIniFile unwritable(dir.FilePath(QStringLiteral("no/such/folder/x.ini")));
    try {
        unwritable.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        // FAIL returns from the test rather than throwing, so the handler below cannot swallow it.
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        // Only the beginning of the message, up to the file name, is fixed; text may follow it.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unable to write to ") + unwritable.FileName())) << e.what();
    }
    // The value that could not be written is not remembered in the object: the read finds no file
    // and gives the default.
    EXPECT_EQ(unwritable.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
              QStringLiteral("d"));
}
