/*
 * Gives each test its own language folder and an engine that remembers nothing from the test
 * before. SetUp frees the singletons and then sets the engine's static settings: the path, a fixed
 * menu font and a United States English locale. TearDown frees the singletons again and resets
 * those settings. The write helpers fill the folder, and ChoiceValue reads what the engine stored.
 */
#pragma once

// A private language folder and choice file for one test, and a clean engine.

#include "AnsiCodePage.h"
#include "TestSupport.h"
#include "qvMultiLang.h"
#include "qvSole.h"

#include <QFile>
#include <QFont>

#include <gtest/gtest.h>

class TLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.IsValid());
        TSoleRegistry::FreeAll();
        TqvMultiLang::SetLanguagePath(FDir.FilePath(QStringLiteral("Language")));
        TqvMultiLang::SetSystemMenuFontProvider([] { return QFont(QStringLiteral("Menu Sans"), 9); });
        TqvMultiLang::SetUserDefaultLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // A stored choice left behind would keep the engine from treating the next Localize as a
        // first start.
        QFile::remove(TqvMultiLang::LanguageIniFileName());
    }

    void TearDown() override
    {
        TSoleRegistry::FreeAll();
        QFile::remove(TqvMultiLang::LanguageIniFileName());
        TqvMultiLang::SetLanguagePath(QString());
        TqvMultiLang::SetSystemMenuFontProvider(nullptr);
        TqvMultiLang::ResetUserDefaultLocale();
        // Switching languages changes this code page for the whole process, so it is put back for
        // later tests.
        TAnsiCodePage::SetName("WINDOWS-1252");
    }

    // Writes "<name>" into the language folder as UTF-8 with a byte-order mark.
    QString WriteLanguageFile(const QString& AName, const QString& AText)
    {
        return WriteRaw(AName, QByteArray("\xEF\xBB\xBF") + AText.toUtf8());
    }

    QString WriteRaw(const QString& AName, const QByteArray& ABytes)
    {
        // The name is appended directly, so LanguagePath() has to end with a separator.
        const QString path = TqvMultiLang::LanguagePath() + AName;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ABytes);
        return path;
    }

    // A language file with its "General" section.
    QString WriteLanguage(const QString& AName, const QString& ALanguageName, const QString& ALangID,
                          const QString& ASubLangIDs, const QString& AMoreSections = QString())
    {
        return WriteLanguageFile(AName,
                                 QStringLiteral("[General]\r\nLanguageName=%1\r\nLangID=%2\r\nSubLangIDs=%3\r\n\r\n")
                                         .arg(ALanguageName, ALangID, ASubLangIDs) +
                                     AMoreSections);
    }

    QString ChoiceValue(const QString& AKey) const
    {
        TIniFile ini(TqvMultiLang::LanguageIniFileName());
        return ini.ReadString(QStringLiteral("General"), AKey, QStringLiteral("<none>"));
    }

    TTestDir FDir;
};
