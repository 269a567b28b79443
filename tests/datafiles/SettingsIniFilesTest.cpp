/*
 * Checks how settings files are written and how their numbers are read. The file tests work in a
 * temporary folder and compare content and permission bits after each write, and a failed write
 * must raise and leave what stood there. The number test feeds texts to the parsers of
 * TSettingsValues.
 */
#include "SettingsIniFiles.h"

#include "OptionsTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

TEST(SettingsIniFiles, PrivateFilesAreMadeForTheUserAlone)
{
    TTestDir dir;
    const QString file = dir.FilePath(QStringLiteral("secret.ini"));
    WritePrivateFile(file, "a=1");
    EXPECT_EQ(FileMode(file), 0600u);
    EXPECT_EQ(ReadWholeFile(file), QByteArray("a=1"));
    // An existing file keeps its mode: the user may have chosen it.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    WritePrivateFile(file, "a=2");
    EXPECT_EQ(FileMode(file), 0640u);
    EXPECT_EQ(ReadWholeFile(file), QByteArray("a=2"));

    const QString other = dir.FilePath(QStringLiteral("other.ini"));
    EXPECT_TRUE(CreatePrivateFile(other));
    EXPECT_EQ(FileMode(other), 0600u);
    EXPECT_TRUE(CreatePrivateFile(other)); // exists already
    // A missing parent folder is not created, and a path that is itself a folder is refused.
    EXPECT_FALSE(CreatePrivateFile(dir.FilePath(QStringLiteral("missing/x.ini"))));
    EXPECT_FALSE(CreatePrivateFile(dir.Path()));
}

TEST(SettingsIniFiles, AFailedWriteRaisesAndLeavesWhatWasThere)
{
    TTestDir dir;
    EXPECT_THROW(WritePrivateFile(dir.FilePath(QStringLiteral("missing/x.ini")), "x"), EFCreateError);
    // A folder stands where the file should be: a clear error, the folder untouched.
    const QString folder = dir.FilePath(QStringLiteral("options.ini"));
    // Made before the folder exists: opening an ini file on a folder raises EFOpenError, as the
    // last attempt below shows, and the test would not get as far as UpdateFile.
    TPrivateMemIniFile ini(folder);
    QDir().mkpath(folder);
    dir.WriteFile(QStringLiteral("options.ini/inside"), "content");
    ini.WriteString(QStringLiteral("A"), QStringLiteral("Key"), QStringLiteral("new"));
    EXPECT_THROW(ini.UpdateFile(), EFCreateError);
    EXPECT_THROW(WritePrivateFile(folder, "x"), EFCreateError);
    EXPECT_THROW(TPrivateMemIniFile reread(folder), EFOpenError);
    EXPECT_EQ(ReadWholeFile(folder + QStringLiteral("/inside")), QByteArray("content"));
}

TEST(SettingsIniFiles, NumbersReadTheFixedFormFirst)
{
    // The point is tried first, so "1.234" is a little over one and not a thousand. "0,4" shows
    // the comma accepted as a decimal sign, while "1,2,3" fits neither form.
    struct TCase {
        const char* Text;
        bool Ok;
        double Value;
    } cases[] = {{"0.125", true, 0.125}, {"1.234", true, 1.234}, {"-2.5", true, -2.5}, {"0,4", true, 0.4},
                 {"1e3", true, 1000},    {"", false, 0},         {"abc", false, 0},    {"1,2,3", false, 0}};
    for (const TCase& c : cases) {
        double value = 0;
        EXPECT_EQ(TSettingsValues::TryTextToFloat(QString::fromUtf8(c.Text), value), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
        }
    }
    int64_t big = 0;
    // Blanks around the number are allowed, and the value lies beyond the 32-bit range. Trailing
    // letters make the whole text fail.
    EXPECT_TRUE(TSettingsValues::TryTextToInt64(QStringLiteral(" -9000000000 "), big));
    EXPECT_EQ(big, -9000000000LL);
    EXPECT_FALSE(TSettingsValues::TryTextToInt64(QStringLiteral("12abc"), big));
}

} // namespace
