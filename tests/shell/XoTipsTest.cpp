// The tips of the Tip of the Day window: the values of section "Tips" of the
// current language's tips file beside the language files.

#include "AppInfo.h"
#include "OptionsTestSupport.h"
#include "XoTips.h"

#include <gtest/gtest.h>

namespace {

class XoTipsTest : public TInstallationTest {};

} // namespace

TEST_F(XoTipsTest, TheValuesOfTheTipsSectionInFileOrder)
{
    // Fixes the path that the loop writes to; if it differed, the rows below would test nothing.
    ASSERT_EQ(TAppInfo::TipsFile(), ProgramPath() + QStringLiteral("Language/English.tip"));
    // In the first row key 2 stands before key 1, so sorting by key would show. A value keeps its
    // later = signs. The text is split after \x9F because the e that follows would be read as part
    // of the hex escape.
    const struct {
        const char* Name;
        QByteArray Content;
        QStringList Tips;
    } rows[] = {
        {"with a mark",
         "\xEF\xBB\xBF[Other]\r\n1=not a tip\r\n[Tips]\r\n2=Press F1 for help.\r\n1=Tips may hold = signs: a=b.\r\n"
         "3=Gr\xC3\xBC\xC3\x9F"
         "e\r\n",
         {"Press F1 for help.", "Tips may hold = signs: a=b.", "Grüße"}},
        {"plain UTF-8", "[Tips]\nTip1=\xE6\x97\xA5\xE6\x9C\xAC\nTip2=Second\n", {"日本", "Second"}},
        {"no tips section", "[General]\r\nName=English\r\n", {}},
    };
    for (const auto& row : rows) {
        WriteProgramFile(QStringLiteral("Language/English.tip"), row.Content);
        EXPECT_EQ(TXoTips::GetTips(), row.Tips) << row.Name;
    }
}

TEST_F(XoTipsTest, NoFileGivesNoTipsAndTheLanguageChoosesTheFile)
{
    // No tips file has been written yet at this point.
    EXPECT_TRUE(TXoTips::GetTips().isEmpty());
    WriteLanguageFile(QStringLiteral("Deutsch"), "$0407");
    ChooseLanguage(QStringLiteral("Deutsch"));
    WriteProgramFile(QStringLiteral("Language/English.tip"), "[Tips]\r\n1=English\r\n");
    WriteProgramFile(QStringLiteral("Language/Deutsch.tip"), "[Tips]\r\n1=Deutsch\r\n");
    // Both files exist, so the result depends on the chosen language alone.
    EXPECT_EQ(TXoTips::GetTips(), QStringList{"Deutsch"});
}
