/*
 * Gives each test its own installation under FRoot by pointing HOME and the XDG folders there and
 * naming a program file to TAppInfo. The writing helpers all end in WriteFileAt, mostly by way of
 * FProgramPath, so they act on the folder that MoveProgramTo set last. TearDown puts the
 * process-wide state back for the next test. FileMode and FileInode stand apart and ask the file
 * system directly.
 */
#include "OptionsTestSupport.h"

#include "AnsiCodePage.h"
#include "AppInfo.h"
#include "DateTimeCore.h"
#include "qvSole.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

void TInstallationTest::SetUp()
{
    ASSERT_TRUE(FRoot.IsValid());
    TSoleRegistry::FreeAll();
    // Must be read before the qputenv calls below, since TearDown restores from these copies.
    FSavedHome = qgetenv("HOME");
    FSavedData = qgetenv("XDG_DATA_HOME");
    FSavedConfig = qgetenv("XDG_CONFIG_HOME");
    for (const char* sub : {"home", "data", "config"})
        QDir().mkpath(FRoot.FilePath(QString::fromLatin1(sub)));
    qputenv("HOME", FRoot.FilePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_HOME", FRoot.FilePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", FRoot.FilePath(QStringLiteral("config")).toUtf8());
    MoveProgramTo(QStringLiteral("program"));
}

void TInstallationTest::TearDown()
{
    TSoleRegistry::FreeAll();
    TAppInfo::SetProgramFile(QString());
    // SetUp sets neither the code page nor the clock; resetting them here keeps a test's change
    // from reaching the next one.
    TAnsiCodePage::SetName("WINDOWS-1252");
    SetClock(nullptr);
    qputenv("HOME", FSavedHome);
    qputenv("XDG_DATA_HOME", FSavedData);
    qputenv("XDG_CONFIG_HOME", FSavedConfig);
}

QString TInstallationTest::UserDataPath() const
{
    // "data" must match the folder SetUp gives XDG_DATA_HOME.
    return FRoot.FilePath(QStringLiteral("data/Corvellan Organizer/"));
}

QString TInstallationTest::DocumentsPath() const
{
    return FRoot.FilePath(QStringLiteral("home/Documents/"));
}

QString TInstallationTest::WriteFileAt(const QString& AFileName, const QByteArray& AContent)
{
    // QFile creates no missing folders, so the parent path is made first.
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    QFile file(AFileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(AContent);
    return AFileName;
}

QString TInstallationTest::WriteProgramFile(const QString& ARelativeName, const QByteArray& AContent) const
{
    return WriteFileAt(FProgramPath + ARelativeName, AContent);
}

void TInstallationTest::MakePortable() const
{
    WriteProgramFile(QStringLiteral("PortableEdition.ini"), QByteArray());
}

void TInstallationTest::MoveProgramTo(const QString& AFolderName)
{
    // The trailing "/" lets callers append a relative name directly: "program" gives
    // "<root>/program/".
    FProgramPath = FRoot.FilePath(AFolderName) + QLatin1Char('/');
    QDir().mkpath(FProgramPath);
    TAppInfo::SetProgramFile(FProgramPath + QStringLiteral("CorvellanOrganizer"));
}

void TInstallationTest::ChooseLanguage(const QString& ALanguage) const
{
    WriteFileAt(TAppInfo::LanguageIniFile(), "[General]\r\nLanguage=" + ALanguage.toUtf8() + "\r\n");
}

void TInstallationTest::WriteLocalIni(const QString& ALanguage, const QByteArray& AContent) const
{
    WriteProgramFile(QStringLiteral("Language/") + ALanguage + QStringLiteral("/Local.ini"), AContent);
}

void TInstallationTest::WriteLanguageFile(const QString& AName, const QByteArray& ALangID) const
{
    WriteProgramFile(QStringLiteral("Language/") + AName + QStringLiteral(".lng"),
                     "\xEF\xBB\xBF[General]\r\nLanguageName=" + AName.toUtf8() + "\r\nLangID=" + ALangID + "\r\n");
}

unsigned FileMode(const QString& AFileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(AFileName).constData(), &st) != 0)
        return 0;
    // Drops the file type bits: 0100644 becomes 0644. A failed stat also gives 0.
    return st.st_mode & 07777;
}

unsigned long long FileInode(const QString& AFileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(AFileName).constData(), &st) != 0)
        return 0;
    return st.st_ino;
}
