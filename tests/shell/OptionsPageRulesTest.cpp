// The option pages' rules that need no widgets.

#include "OptionsPageRules.h"
#include "XoMultiLang.h"

#include <gtest/gtest.h>

using TRules = TOptionsPageRules;

TEST(OptionsPageRulesTest, ASpinEditsTextIsReadAsANumberWithinItsLimits)
{
    struct TCase {
        const char* Text;
        int Expected;
    };
    // the reminder lead times: 0 to 100
    for (const TCase& c : {TCase{"5", 5}, TCase{"0", 0}, TCase{"100", 100}, TCase{"150", 100}, TCase{"-5", 0},
                           TCase{"abc", 0}, TCase{"", 0}, TCase{" 42 ", 42}, TCase{"12abc", 0}, TCase{"4.5", 0},
                           TCase{"99999999999999999999", 0}, TCase{"2147483648", 100}})
        EXPECT_EQ(TRules::ReadSpinEditText(QString::fromUtf8(c.Text), 0, 100), c.Expected) << c.Text;
    // a minimum other than 0 is what a text that is no number gives
    EXPECT_EQ(TRules::ReadSpinEditText(QStringLiteral("x"), 3, 9), 3);
}

TEST(OptionsPageRulesTest, TheFirstEmptyOrRepeatedMessengerTitleIsAtFault)
{
    using F = TRules::TTitleFault;
    struct TCase {
        QStringList Titles;
        int Index;
        F Fault;
    };
    const QList<TCase> cases = {
        {{"ICQ", "AIM", "Yahoo", "Skype"}, -1, F::tfNone},
        // blanks around a title do not count
        {{" ICQ ", "AIM", "Yahoo", "Skype"}, -1, F::tfNone},
        {{"ICQ", "", "Yahoo", "Skype"}, 1, F::tfEmpty},
        {{"ICQ", "   ", "Yahoo", "Skype"}, 1, F::tfEmpty},
        // differing only in letter case is the same title; the first of the two is reported
        {{"ICQ", "AIM", "icq", "Skype"}, 0, F::tfDuplicated},
        {{"ICQ", "AIM", "Skype", "SKYPE "}, 2, F::tfDuplicated},
        // in title order: an empty title before a later repeated one
        {{"", "AIM", "aim", "Skype"}, 0, F::tfEmpty},
        {{"ICQ", "Aim", "aim", ""}, 1, F::tfDuplicated},
        // two empty titles: the first is empty, not repeated
        {{"ICQ", "", "", "Skype"}, 1, F::tfEmpty},
    };
    for (const TCase& c : cases) {
        const TRules::TTitleCheck check = TRules::CheckMessengerTitles(c.Titles);
        EXPECT_EQ(check.Index, c.Index) << c.Titles.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(check.Fault, c.Fault) << c.Titles.join(QLatin1Char('|')).toStdString();
    }
}

TEST(OptionsPageRulesTest, TheDisplayPercentStaysBetween80And200)
{
    for (const auto& [given, kept] : {std::pair{100, 100}, std::pair{79, 80}, std::pair{0, 80}, std::pair{-10, 80},
                                      std::pair{200, 200}, std::pair{210, 200}, std::pair{80, 80}})
        EXPECT_EQ(TRules::ClampDpiPercent(given), kept) << given;
    EXPECT_TRUE(TRules::CanIncDpiPercent(190));
    EXPECT_FALSE(TRules::CanIncDpiPercent(200));
    EXPECT_TRUE(TRules::CanDecDpiPercent(90));
    EXPECT_FALSE(TRules::CanDecDpiPercent(80));
    EXPECT_EQ(TRules::DpiPercentCaption(150), QStringLiteral("150%"));
}

TEST(OptionsPageRulesTest, ABoxOverSeveralQuestionsShowsAllSomeOrNone)
{
    using S = TRules::TQuestionsState;
    EXPECT_EQ(TRules::QuestionsState({true, true, true, true, true}), S::qsAll);
    EXPECT_EQ(TRules::QuestionsState({true, false, true, true, true}), S::qsSome);
    EXPECT_EQ(TRules::QuestionsState({false, false}), S::qsNone);
    EXPECT_EQ(TRules::QuestionsState({}), S::qsNone);
}

TEST(OptionsPageRulesTest, TheLinesOfTheListNamesSelectTheRecentlyUsedLists)
{
    const QStringList lines = TRules::MRUItemTypeNameLines(TXoRSStore::Sole()->MRUItemTypeNames());
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("Salutations"));
    EXPECT_EQ(lines[2], QStringLiteral("Job titles"));
    EXPECT_EQ(lines[6], QStringLiteral("Find texts"));
    EXPECT_EQ(TRules::MRUItemTypeOfLine(0), QStringLiteral("Salutations"));
    EXPECT_EQ(TRules::MRUItemTypeOfLine(2), QStringLiteral("WorkPositions"));
    EXPECT_EQ(TRules::MRUItemTypeOfLine(6), QStringLiteral("FindTexts"));
    EXPECT_EQ(TRules::MRUItemTypeOfLine(9), QStringLiteral("Usernames"));
    // a translation with more lines than lists: the extra lines select none
    EXPECT_TRUE(TRules::MRUItemTypeOfLine(10).isEmpty());
    EXPECT_TRUE(TRules::MRUItemTypeOfLine(-1).isEmpty());
    // any line break, and a closing one adds no line
    EXPECT_EQ(TRules::MRUItemTypeNameLines(QStringLiteral("a\nb\r\nc\n")), QStringList({"a", "b", "c"}));
}

TEST(OptionsPageRulesTest, FontTextsDifferingOnlyInLetterCaseAreTheSameFont)
{
    EXPECT_TRUE(TRules::SameFontText(QStringLiteral("\"Arial\", 9"), QStringLiteral("\"ARIAL\", 9")));
    EXPECT_FALSE(TRules::SameFontText(QStringLiteral("\"Arial\", 9"), QStringLiteral("\"Arial\", 10")));
}
