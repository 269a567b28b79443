#pragma once

// A private installation for tests of paths and options: a program folder with
// its program file name, and a home, data and configuration folder of its own,
// so that nothing touches the test process's shared folders. Singletons made
// from the old folders are freed on the way in and out.

#include "TestSupport.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

class TInstallationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program folder, with a trailing "/".
    QString ProgramPath() const { return FProgramPath; }
    // The data folder of the normal edition, with a trailing "/".
    QString UserDataPath() const;
    // The user's documents folder, with a trailing "/".
    QString DocumentsPath() const;
    // Writes a file below the program folder (folders made first); its path.
    QString WriteProgramFile(const QString& ARelativeName, const QByteArray& AContent) const;
    // Writes a file below a folder (folders made first); its path.
    static QString WriteFileAt(const QString& AFileName, const QByteArray& AContent);
    // Makes the installation portable.
    void MakePortable() const;
    // Moves the installation to another program folder (the old one stays).
    void MoveProgramTo(const QString& AFolderName);
    // The interface language: "General"/"Language" of the user's "Language.ini",
    // and the language's "Local.ini" below the program's "Language" folder.
    void ChooseLanguage(const QString& ALanguage) const;
    void WriteLocalIni(const QString& ALanguage, const QByteArray& AContent) const;
    // A language file "<name>.lng" in the program's "Language" folder with the
    // language's hexadecimal identifier.
    void WriteLanguageFile(const QString& AName, const QByteArray& ALangID) const;

    TTestDir FRoot;

private:
    QString FProgramPath;
    QByteArray FSavedHome, FSavedData, FSavedConfig;
};

// The file's mode bits (permissions only).
unsigned FileMode(const QString& AFileName);
// The file's inode: a file replaced through a temporary file gets a new one.
unsigned long long FileInode(const QString& AFileName);
