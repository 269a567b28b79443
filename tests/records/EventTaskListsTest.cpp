// The items of the event and task editors' pickers: times, amounts, units,
// states, reminder kinds, durations and the calendars of the open file.

#include "CalendarMgr.h"
#include "CalendarOptionsFactory.h"
#include "CalendarRegistry.h"
#include "EventLabel.h"
#include "EventTaskUtils.h"
#include "GregorianCalendar.h"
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
    bool GetHasSpareCalendar() override { return Spare; }
    TGUID GetSpareCalendarGUID() override { return TLunarCalendar::CalendarGUID(); }
    TCalendar* GetSpareCalendar() override
    {
        return Spare ? TCalendarMgr::Sole()->ItemByCalendarGUID(TLunarCalendar::CalendarGUID()) : nullptr;
    }
    bool GetAllowUseAllCalendars() override { return AllowAll; }
    int GetFirstDayOfWeek() override { return 1; }
    TDaysOfWeek GetWorkdays() override { return TDaysOfWeek({1, 2, 3, 4, 5}); }
    TDaysOfWeek GetWorkends() override { return TDaysOfWeek({6, 7}); }
    TFirstWeekOfYear GetFirstWeekOfYear() override { return TFirstWeekOfYear::fwoyJan1; }

    bool Spare = true;
    bool AllowAll = false;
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

// The festivals a series may follow: each item's 64-bit value carries the
// festival and the key of its calendar row.
TEST_F(EventTaskCalendarListsTest, FestivalsCarryTheirCalendarInTheValue)
{
    DBFile().New(FilePath(QStringLiteral("Festivals.cvqw")), QString());
    TCalendarMgr* mgr = TCalendarMgr::Sole();
    TCalendar* gregorian = mgr->GregorianCalendar();
    TCalendar* lunar = mgr->ItemByCalendarGUID(TLunarCalendar::CalendarGUID());
    ASSERT_TRUE(gregorian && lunar);
    ASSERT_NE(lunar->Key(), 0);
    const TIntegerDynArray solarTerms = lunar->CalendarArithmetic()->GetGregorianFestivalIdentifiers();
    ASSERT_EQ(solarTerms.size(), 24);

    auto festivals = [](const TXoImageComboItems& AItems) {
        QList<TFestivalInfo> result;
        for (const TXoImageComboItem& item : AItems.Items)
            result << TFestivalInfo::FromInt64(item.Value);
        return result;
    };
    QList<TFestivalInfo> withSolarTerms{{TGregorianCalendar::EasterFestival, gregorian->Key()}};
    for (int32_t term : solarTerms)
        withSolarTerms.append({term, lunar->Key()});

    struct TCase {
        bool Spare;
        bool AllowAll;
        bool IncludeAll;
        bool Expanded;
    };
    // Other calendars' festivals join when asked, or when all calendars are
    // allowed and a spare calendar is set; only those of active calendars.
    for (const TCase& c :
         {TCase{true, false, false, false}, TCase{true, false, true, true}, TCase{true, true, false, true},
          TCase{false, true, false, false}, TCase{false, true, true, true}, TCase{false, false, true, false}}) {
        FOptions.Spare = c.Spare;
        FOptions.AllowAll = c.AllowAll;
        mgr->OptionsModified(TOptionsKinds{TOptionsKind::okCalendar});
        TXoImageComboItems items;
        items.Items.append({QStringLiteral("old"), 1, -1});
        TEventTaskUtils::FillFestivalList(gregorian, items, c.IncludeAll);
        const QList<TFestivalInfo> expected =
            c.Expanded ? withSolarTerms : QList<TFestivalInfo>{withSolarTerms.first()};
        EXPECT_EQ(festivals(items), expected) << c.Spare << c.AllowAll << c.IncludeAll;
        ASSERT_FALSE(items.Items.isEmpty());
        EXPECT_EQ(items.Items.first().Description, gregorian->CalendarArithmetic()->GetFestivalName(1));
        if (c.Expanded) {
            EXPECT_EQ(items.Items[1].Description, lunar->CalendarArithmetic()->GetFestivalName(solarTerms.first()));
            // The calendar key lies above the low 32 bits.
            EXPECT_GT(items.Items[1].Value, int64_t{0xFFFFFFFF});
        }
    }

    // The lunar calendar has no festivals of its own dates; no calendar, no items.
    TXoImageComboItems items;
    TEventTaskUtils::FillFestivalList(lunar, items, true);
    EXPECT_TRUE(items.Items.isEmpty());
    items.Items.append({QStringLiteral("old"), 1, -1});
    TEventTaskUtils::FillFestivalList(nullptr, items, true);
    EXPECT_TRUE(items.Items.isEmpty());
}

TEST_F(EventTaskCalendarListsTest, LabelListsShowTheLabelsInUseInOrderWithTheirColours)
{
    DBFile().New(FilePath(QStringLiteral("Labels.cvqw")), QString());
    TXoImageComboItems items;
    items.Items.append({QStringLiteral("old"), 99, -1});
    TEventTaskUtils::FillEventLabelList(items);
    ASSERT_EQ(items.Items.size(), 12);
    EXPECT_EQ(items.DropDownRows, 12);
    for (int type = 0; type < 12; ++type) {
        const TXoImageComboItem& item = items.Items[type];
        EXPECT_EQ(item.Value, type + 1);
        EXPECT_EQ(item.Description, TEventLabel::GetEventLabelTypeName(type));
        EXPECT_EQ(item.Color, BuiltInEventLabel(type).Color);
        EXPECT_EQ(item.ImageIndex, -1);
    }

    // A removed label leaves, a user label joins in its order, names the
    // user gave show.
    Exec({QStringLiteral("UPDATE T_EventLabel SET C_DeletedFlag = 1 WHERE C_ID = 3"),
          QStringLiteral("UPDATE T_EventLabel SET C_Order = 0 WHERE C_ID = 12"),
          QStringLiteral("UPDATE T_EventLabel SET C_Name = 'Urgent' WHERE C_ID = 2"),
          QStringLiteral("UPDATE T_EventLabel SET C_DeletedFlag = 0, C_Name = 'Mine', C_Color = 255 WHERE C_ID = 13")});
    TEventTaskUtils::FillEventLabelList(items);
    QStringList texts;
    for (const TXoImageComboItem& item : items.Items)
        texts << QStringLiteral("%1=%2").arg(item.Description).arg(item.Value);
    EXPECT_EQ(texts.size(), 12);
    EXPECT_EQ(texts.mid(0, 3), QStringList({"Holiday=12", "None=1", "Urgent=2"}));
    EXPECT_EQ(texts.last(), QStringLiteral("Mine=13"));
    EXPECT_EQ(items.Items.last().Color, 255);
    EXPECT_EQ(items.DropDownRows, 12);

    // Renaming keeps the items and their place; an item of a label no longer
    // in use keeps its text.
    Exec({QStringLiteral("UPDATE T_EventLabel SET C_Name = 'Critical' WHERE C_ID = 2"),
          QStringLiteral("UPDATE T_EventLabel SET C_DeletedFlag = 1 WHERE C_ID = 13")});
    TEventTaskUtils::UpdateEventLabelList(items);
    EXPECT_EQ(items.Items[2].Description, QStringLiteral("Critical"));
    EXPECT_EQ(items.Items.last().Description, QStringLiteral("Mine"));
    EXPECT_EQ(items.Items.size(), 12);

    TXoImageComboItems tasks;
    TEventTaskUtils::FillTaskLabelList(tasks);
    ASSERT_EQ(tasks.Items.size(), 12);
    EXPECT_EQ(tasks.Items[0].Description, QStringLiteral("None"));
    EXPECT_EQ(tasks.Items[3].Description, QStringLiteral("Custom 3"));
    EXPECT_EQ(tasks.Items[3].Color, BuiltInTaskLabel(3).Color);
    Exec({QStringLiteral("UPDATE T_TaskLabel SET C_Name = 'Errands' WHERE C_ID = 4")});
    TEventTaskUtils::UpdateTaskLabelList(tasks);
    EXPECT_EQ(tasks.Items[3].Description, QStringLiteral("Errands"));
    EXPECT_EQ(tasks.Items[4].Description, QStringLiteral("Custom 4"));
}

} // namespace
