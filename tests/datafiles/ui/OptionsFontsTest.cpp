/*
 * Checks how fonts pass through the options, each test with an ini file of its own. A font is set
 * through TOptionsForms, its stored text is compared with FontToString, and it is then read back
 * through the matching getter. Default fonts come back as stored, while the record list getter
 * leaves the caller's font alone.
 */
#include "Options.h"
#include "OptionsForms.h"
#include "qvFontUtils.h"

#include "TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class TOptionsFontsTest : public ::testing::Test {
protected:
    // The marker tells a missing key from one stored empty.
    QString Stored(const QString& AKey) const
    {
        return FOptions.IniFile().ReadString(QStringLiteral("Font"), AKey, QStringLiteral("<missing>"));
    }

    TTestDir FDir;
    TOptions FOptions{FDir.FilePath(QStringLiteral("options.ini")), false};
};

TEST_F(TOptionsFontsTest, DefaultFontsAreTheSystemFontUntilOneIsStored)
{
    QFont system;
    TFontUtils::AssignSystemFontTo(system);
    TqvFont font;
    // Starts as something else, so the getter has to replace it.
    font.Font = QFont(QStringLiteral("Some Other"), 31);
    TOptionsForms::GetDefaultCommentFont(FOptions, font);
    EXPECT_EQ(font.Font.family(), system.family());

    TqvFont chosen;
    chosen.Font = QFont(QStringLiteral("DejaVu Serif"), 13);
    chosen.Font.setBold(true);
    chosen.Color = clNavy;
    TOptionsForms::SetDefaultNoteFont(FOptions, chosen);
    EXPECT_EQ(Stored(QStringLiteral("DefaultNoteFont")), TFontUtils::FontToString(chosen, true));
    TqvFont read;
    TOptionsForms::GetDefaultNoteFont(FOptions, read);
    EXPECT_EQ(read.Font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(read.Font.pointSize(), 13);
    EXPECT_TRUE(read.Font.bold());
    EXPECT_EQ(read.Color, clNavy);

    TOptionsForms::SetDefaultStickyNoteFont(FOptions, chosen);
    TqvFont sticky;
    TOptionsForms::GetDefaultStickyNoteFont(FOptions, sticky);
    EXPECT_EQ(sticky.Color, clNavy);
}

TEST_F(TOptionsFontsTest, AreaFontsAreStoredButTheLevelSizesTheAreas)
{
    TqvFont chosen;
    chosen.Font = QFont(QStringLiteral("DejaVu Sans"), 15);
    TOptionsForms::SetRecordListFont(FOptions, chosen);
    EXPECT_EQ(Stored(QStringLiteral("RecordListFont")), TFontUtils::FontToString(chosen, true));
    TqvFont font;
    // Neither the stored font nor a likely default, so a getter that assigned anything would show.
    font.Font = QFont(QStringLiteral("Untouched"), 9);
    TOptionsForms::GetRecordListFont(FOptions, font);
    EXPECT_EQ(font.Font.family(), QStringLiteral("Untouched"));
    EXPECT_EQ(font.Font.pointSize(), 9);
}

} // namespace
