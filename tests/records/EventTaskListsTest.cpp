// The items of the event and task editors' pickers: times, amounts, units,
// states, reminder kinds, durations and the calendars of the open file.

#include "CalendarMgr.h"
#include "CalendarOptionsFactory.h"
#include "CalendarRegistry.h"
#include "EventTaskUtils.h"
#include "LunarCalendar.h"
#include "StringList.h"
#include "XoDBFileTestSupport.h"
#include "XoTypes.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

namespace {

QStringList Texts(const TStringList& AStrings)
{
    QStringList texts;
    for (int i = 0; i < AStrings.Count(); ++i)
        texts << AStrings[i];
    return texts;
}

// "description=value" of each item.
QStringList Items(const TXoImageComboItems& AItems)
{
    QStringList texts;
    for (const TXoImageComboItem& item : AItems.Items)
        texts << item.Description + u'=' + QString::number(item.Value);
    return texts;
}

TEST(EventTaskListsTest, PlainListsReplaceTheirItems)
{
    TStringList strings;
    strings.Add(QStringLiteral("old"));
    TEventTaskUtils::FillSelectionTimeList(strings);
    ASSERT_EQ(strings.Count(), 48);
    EXPECT_EQ(strings[0], TDateUtils::FormatShortTime(0));
    EXPECT_EQ(strings[47], TDateUtils::FormatShortTime(EncodeTime(23, 30, 0, 0)));

    TEventTaskUtils::FillSelectionTimeAmountList(strings, TTimeUnit::tuMinute, true);
    EXPECT_EQ(Texts(strings), QStringList({"0", "5", "10", "15", "30"}));
    TEventTaskUtils::FillSelectionTimeAmountList(strings, TTimeUnit::tuMinute, false);
    EXPECT_EQ(Texts(strings), QStringList({"5", "10", "15", "30"}));
    TEventTaskUtils::FillSelectionTimeAmountList(strings, TTimeUnit::tuHour, true);
    EXPECT_EQ(strings.Count(), 13);
    EXPECT_EQ(strings[12], QStringLiteral("18"));
    TEventTaskUtils::FillSelectionTimeAmountList(strings, TTimeUnit::tuWeek, false);
    EXPECT_EQ(Texts(strings), QStringList({"1", "2"}));
    TEventTaskUtils::FillSelectionTimeAmountList(strings, TTimeUnit::tuMonth, true);
    EXPECT_EQ(strings.Count(), 0);
    TEventTaskUtils::FillSelectionCompletionPercentList(strings);
    EXPECT_EQ(Texts(strings), QStringList({"0", "25", "50", "75", "100"}));

    TXoImageComboItems items;
    items.Items.append({QStringLiteral("old"), 9, -1});
    TEventTaskUtils::FillSelectionTimeUnitList(items);
    EXPECT_EQ(Items(items), QStringList({"minute(s)=0", "hour(s)=1", "day(s)=2", "week(s)=3"}));
    TEventTaskUtils::FillRecurrenceOnCompletionTimeUnitList(items);
    EXPECT_EQ(Items(items), QStringList({"Day(s)=2", "Week(s)=3", "Month(s)=4", "Year(s)=5"}));
    TEventTaskUtils::FillTaskStateList(items);
    EXPECT_EQ(Items(items),
              QStringList({"Not Started=0", "In Progress=1", "Completed=2", "Awaiting=3", "Postponed=4"}));
    TEventTaskUtils::FillRemindBeforeKindList(items);
    EXPECT_EQ(Items(items), QStringList({"at=3", "before start date=1", "before due date=2"}));
}

TEST(EventTaskListsTest, DurationsAreBuiltOnceAndRenamedAfterwards)
{
    TXoImageComboItems items;
    TEventTaskUtils::FillDurationTimeList(items);
    ASSERT_EQ(items.Items.size(), 8 + 46);
    EXPECT_EQ(Items(items).mid(6, 5), QStringList({"30 minute(s)=30", "45 minute(s)=45", "1 hour(s)=60",
                                                   "1 hour(s) 30 minute(s)=90", "2 hour(s)=120"}));
    EXPECT_EQ(Items(items).last(), QStringLiteral("23 hour(s) 30 minute(s)=1410"));

    // A list with items keeps them and only gets their texts again.
    items.Items = {{QStringLiteral("stale"), 1530, -1}, {QStringLiteral("stale"), 0, -1}};
    TEventTaskUtils::FillDurationTimeList(items);
    EXPECT_EQ(Items(items), QStringList({"1 day(s) 1 hour(s) 30 minute(s)=1530", "0 minute(s)=0"}));
}

class TLunarSpareOptions : public ICalendarOptions {
public:
    bool GetHasSpareCalendar() override { return true; }
    TGUID GetSpareCalendarGUID() override { return TLunarCalendar::CalendarGUID(); }
    TCalendar* GetSpareCalendar() override
    {
        return TCalendarMgr::Sole()->ItemByCalendarGUID(TLunarCalendar::CalendarGUID());
    }
    bool GetAllowUseAllCalendars() override { return false; }
    int GetFirstDayOfWeek() override { return 1; }
    TDaysOfWeek GetWorkdays() override { return TDaysOfWeek({1, 2, 3, 4, 5}); }
    TDaysOfWeek GetWorkends() override { return TDaysOfWeek({6, 7}); }
    TFirstWeekOfYear GetFirstWeekOfYear() override { return TFirstWeekOfYear::fwoyJan1; }
};

class EventTaskCalendarListsTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        QList<TXoCalendarSystemInfo> calendars;
        for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
            calendars.append(
                {guid.toString(QUuid::WithBraces).toUpper(), TCalendarRegistry::IsGregorianCalendar(guid)});
        FRecordModel->Calendars = calendars;
        TCalendarMgr::Register();
        FSavedOptions = TCalendarOptionsFactory::SetCalendarOptions(&FOptions);
    }
    void TearDown() override
    {
        TCalendarOptionsFactory::SetCalendarOptions(FSavedOptions);
        TXoDBFileTest::TearDown();
        TCalendarMgr::Register();
        TLunarCalendarLangChangedListener::Sole();
    }

    TLunarSpareOptions FOptions;
    ICalendarOptions* FSavedOptions = nullptr;
};

TEST_F(EventTaskCalendarListsTest, CalendarsOfTheOpenFile)
{
    DBFile().New(FilePath(QStringLiteral("Lists.cvqw")), QString());
    const QString gregorian = TCalendarMgr::Sole()->GetCalendar(0)->Name();
    const QString lunar = TCalendarMgr::Sole()->GetCalendar(1)->Name();

    TStringList strings;
    TEventTaskUtils::FillCalendarList(strings, true);
    ASSERT_EQ(Texts(strings), QStringList({gregorian, lunar}));
    EXPECT_EQ(strings.Objects(0), 1);
    EXPECT_EQ(strings.Objects(1), 2);
    TEventTaskUtils::FillCalendarList(strings, false);
    EXPECT_EQ(Texts(strings), QStringList({lunar}));
    TEventTaskUtils::FillAllCalendarList(strings, true);
    EXPECT_EQ(Texts(strings), QStringList({gregorian, lunar}));

    TXoImageComboItems items;
    TEventTaskUtils::FillCalendarList(items, false);
    EXPECT_EQ(Items(items), QStringList({gregorian + "=1", lunar + "=2"}));
    // The lunar festivals fall on Gregorian dates: only the Gregorian row has festivals.
    TEventTaskUtils::FillCalendarList(items, true);
    EXPECT_EQ(Items(items), QStringList({gregorian + "=1"}));
}

} // namespace
