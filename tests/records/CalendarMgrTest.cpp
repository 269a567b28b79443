// The calendar manager on a real data file: its rows, the active calendars
// and their festivals, the calendar store of the date controls.

#include "CalendarMgr.h"
#include "CalendarOptionsFactory.h"
#include "CalendarRegistry.h"
#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "Options.h"
#include "RecordsTestSupport.h"
#include "XoDBFileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A well-formed GUID that belongs to no registered calendar system; it stands in the third row of
// the test file.
const QString UnknownSystem = QStringLiteral("{00000000-0000-0000-0000-0000000000C3}");

// Calendar settings of the test's choosing; the spare calendar is found in the
// manager's rows, as the program options find it.
class TTestCalendarOptions : public ICalendarOptions {
public:
    bool GetHasSpareCalendar() override { return !SpareGUID.isNull(); }
    TGUID GetSpareCalendarGUID() override { return SpareGUID; }
    TCalendar* GetSpareCalendar() override
    {
        // The row is looked up on each call and not kept, since the manager's calendar objects
        // come and go with the open file.
        return SpareGUID.isNull() ? nullptr : TCalendarMgr::Sole()->ItemByCalendarGUID(SpareGUID);
    }
    bool GetAllowUseAllCalendars() override { return AllowAll; }
    // The week settings are fixed answers that the interface requires; the tests below vary only
    // the spare calendar and AllowAll.
    int GetFirstDayOfWeek() override { return 7; }
    TDaysOfWeek GetWorkdays() override { return TDaysOfWeek({1, 2, 3, 4, 5}); }
    TDaysOfWeek GetWorkends() override { return TDaysOfWeek({6, 7}); }
    TFirstWeekOfYear GetFirstWeekOfYear() override { return TFirstWeekOfYear::fwoyJan1; }

    // A null GUID means that there is no spare calendar. The manager keeps what it last read, so a
    // test that changes this field must also send an okCalendar notification.
    TGUID SpareGUID;
    bool AllowAll = false;
};

// A data file whose calendar rows are those of the registered calendar
// systems, the manager registered as at start-up, and (unless a test uses the
// program options) calendar settings of the test's own.
class CalendarMgrTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        QList<TXoCalendarSystemInfo> calendars;
        // The rows of a new file follow this order, which gives the Gregorian calendar key 1 and
        // the lunar calendar key 2, the keys used throughout the tests.
        for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
            calendars.append(
                {guid.toString(QUuid::WithBraces).toUpper(), TCalendarRegistry::IsGregorianCalendar(guid)});
        // Has to be set before a test makes its file, because the rows are written when the file
        // is created.
        FRecordModel->Calendars = calendars;
        TCalendarMgr::Register();
    }
    void TearDown() override
    {
        // The factory holds a plain pointer to FOptions, a member of this fixture. The earlier
        // options go back first, so that nothing reaches the member after the fixture is gone.
        if (FOptionsInstalled)
            TCalendarOptionsFactory::SetCalendarOptions(FSavedOptions);
        TXoDBFileTest::TearDown();
        // The start-up state: the manager and the lunar listener registered.
        TCalendarMgr::Register();
        TLunarCalendarLangChangedListener::Sole();
    }

    // Call it at most once in a test: a second call would save the test's own options as the
    // earlier ones, and TearDown would put those back.
    void UseTestOptions()
    {
        FSavedOptions = TCalendarOptionsFactory::SetCalendarOptions(&FOptions);
        FOptionsInstalled = true;
    }
    // The result is dereferenced at once, so the manager must be registered; SetUp sees to that.
    static TCalendarMgr& Mgr() { return *TCalendarMgr::Sole(false); }
    // A new file with a third row of a calendar system the program does not
    // know (a newer version's), open.
    void OpenFileWithUnknownCalendar()
    {
        const QString path = MakeFile(QStringLiteral("Calendars.cvqw"));
        DBFile().Open(path, QString());
        Exec({QStringLiteral("INSERT INTO T_Calendar (C_ID, C_CalendarGUID, C_IsGregorianCalendar) VALUES (3, '") +
              UnknownSystem + QStringLiteral("', 0)")});
        // The manager reads its rows when a file opens. A row inserted by plain SQL is therefore
        // unknown to it until the file has been closed and opened again.
        DBFile().TempClose();
        DBFile().Open(path, QString());
    }
    static QList<int32_t> Keys(const TCalendarDynArray& ACalendars)
    {
        QList<int32_t> result;
        for (TCalendar* calendar : ACalendars)
            result.append(calendar->Key());
        return result;
    }
    // The list starts with a stray -1. The expected lists do not contain it, so they match only if
    // GetCalendarIDs replaces the old content instead of appending to it.
    static QList<int32_t> IDs(int AKind)
    {
        QList<int32_t> result{-1};
        Mgr().GetCalendarIDs(AKind, result);
        return result;
    }

    TTestCalendarOptions FOptions;
    ICalendarOptions* FSavedOptions = nullptr;
    // Kept apart from FSavedOptions because the earlier options may themselves be null, and null
    // must then be restored too.
    bool FOptionsInstalled = false;
};

TEST_F(CalendarMgrTest, RowsLoadWhenTheFileOpensAndGoWhenItCloses)
{
    UseTestOptions();
    // The date controls ask the calendar store; registering the manager has made it that store.
    ASSERT_EQ(GetCalendarStore(), &Mgr());
    EXPECT_EQ(Mgr().Count(), 0);
    // With no file open there is no key to give, and the manager throws instead of returning a
    // number that a caller might store.
    EXPECT_THROW(Mgr().GregorianCalendarID(), ECalendarMgrError);

    OpenFileWithUnknownCalendar();
    ASSERT_EQ(Mgr().Count(), 3);
    // GetCalendar counts rows from 0 while the keys start at 1, so index 0 holds key 1.
    EXPECT_EQ(Mgr().GetCalendar(0)->Name(), QStringLiteral("Gregorian"));
    EXPECT_EQ(Mgr().GregorianCalendarID(), 1);
    EXPECT_EQ(Mgr().GregorianCalendar(), Mgr().GetCalendar(0));
    EXPECT_EQ(Mgr().ItemByCalendarID(2), Mgr().GetCalendar(1));
    // A search for a key or GUID without a row gives null; only the calls that must deliver a
    // calendar throw.
    EXPECT_EQ(Mgr().ItemByCalendarID(4), nullptr);
    EXPECT_EQ(Mgr().ItemByCalendarGUID(TLunarCalendar::CalendarGUID()), Mgr().GetCalendar(1));
    EXPECT_EQ(Mgr().ItemByCalendarGUID(TGUID(UnknownSystem)), Mgr().GetCalendar(2));
    EXPECT_EQ(Mgr().ItemByCalendarGUID(TGUID(QStringLiteral("{00000000-0000-0000-0000-0000000000C4}"))), nullptr);
    // The unknown system's row is there, but no date control may use it.
    EXPECT_TRUE(Mgr().CalendarExists(2));
    EXPECT_FALSE(Mgr().CalendarExists(3));

    // After the close the manager is empty but still usable: pointers come back null and lists
    // empty, while a request for calendar IDs throws. Calendar pointers taken before the close
    // must not be used any more.
    DBFile().Close({}, false, false);
    EXPECT_EQ(Mgr().Count(), 0);
    EXPECT_EQ(Mgr().GregorianCalendar(), nullptr);
    EXPECT_FALSE(Mgr().CalendarExists(1));
    EXPECT_THROW(IDs(0), ECalendarMgrError);
    EXPECT_TRUE(Mgr().GetActiveCalendars(false).isEmpty());
    EXPECT_TRUE(Mgr().GetGregorianFestivals().isEmpty());

    // Another file of the same name loads afresh.
    DBFile().New(FilePath(QStringLiteral("Second.cvqw")), QString());
    EXPECT_EQ(Mgr().Count(), 2);
    EXPECT_EQ(IDs(1), QList<int32_t>({1}));
}

TEST_F(CalendarMgrTest, ActiveCalendarsAndCalendarIDsFollowTheSettings)
{
    UseTestOptions();
    OpenFileWithUnknownCalendar();
    const TGUID lunar = TLunarCalendar::CalendarGUID();
    // The two possible answers: Gregorian alone, or Gregorian and lunar.
    const QList<int32_t> g{1}, gl{1, 2};
    struct TCase {
        bool Spare;
        bool AllowAll;
        QList<int32_t> Active;
        // Kind 0 follows the active calendars, kind 1 is Gregorian alone, kind 2 adds the spare
        // calendar but ignores AllowAll, and kind 3 gives both known systems whatever the
        // settings.
        QList<int32_t> Kind0, Kind1, Kind2, Kind3;
    };
    // The unknown system's row 3 is never offered.
    const TCase cases[] = {
        {false, false, g, g, g, g, gl},
        {false, true, gl, gl, g, g, gl},
        {true, false, gl, gl, g, gl, gl},
        {true, true, gl, gl, g, gl, gl},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "spare " << c.Spare << ", all " << c.AllowAll);
        FOptions.SpareGUID = c.Spare ? lunar : TGUID();
        FOptions.AllowAll = c.AllowAll;
        // The manager reads the settings again on this notification; without it the next case
        // would be checked against the settings of the one before.
        TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds({TOptionsKind::okCalendar}));
        EXPECT_EQ(Mgr().SpareCalendar(), c.Spare ? Mgr().ItemByCalendarID(2) : nullptr);
        EXPECT_EQ(Keys(Mgr().GetActiveCalendars(false)), c.Active);
        EXPECT_EQ(Mgr().IsActiveCalendar(2), c.Active.contains(2));
        // Row 3 stays inactive even when all calendars are allowed, because no calendar system
        // stands behind it.
        EXPECT_FALSE(Mgr().IsActiveCalendar(3));
        EXPECT_EQ(IDs(0), c.Kind0);
        EXPECT_EQ(IDs(1), c.Kind1);
        EXPECT_EQ(IDs(2), c.Kind2);
        EXPECT_EQ(IDs(3), c.Kind3);

        // Easter under the Gregorian row; the lunar calendar's festivals (the 24
        // solar terms) all fall on Gregorian dates, so they come under the lunar
        // row and the Gregorian row is the only calendar with festivals.
        TFestivalInfoDynArray expected{{TGregorianCalendar::EasterFestival, 1}};
        if (c.Active.contains(2))
            for (int32_t term : TLunarCalendar().GetFestivalIdentifiers())
                expected.append({term, 2});
        EXPECT_EQ(Mgr().GetGregorianFestivals(), expected);
        // One Easter plus 24 solar terms make 25; without the lunar calendar only Easter is left.
        EXPECT_EQ(Mgr().GetGregorianFestivals().size(), c.Active.contains(2) ? 25 : 1);
        // With true, calendars whose festivals are all listed as Gregorian drop out, which removes
        // the lunar row.
        EXPECT_EQ(Keys(Mgr().GetActiveCalendars(true)), g);
        EXPECT_TRUE(Mgr().HasCalendarWithFestival());
        EXPECT_EQ(Mgr().GetFirstCalendarWithFestival(), Mgr().GregorianCalendar());
    }

    // Another kind of settings change leaves the spare calendar as read.
    FOptions.SpareGUID = TGUID();
    // The spare GUID is already null at this point, but okTask does not concern calendars, so the
    // manager still answers with the lunar row.
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds({TOptionsKind::okTask}));
    EXPECT_EQ(Mgr().SpareCalendar(), Mgr().ItemByCalendarID(2));
}

TEST_F(CalendarMgrTest, TheProgramOptionsChooseTheSpareCalendarOfTheFile)
{
    // UseTestOptions is not called here: the program's own options read these settings, with the
    // spare calendar given by the GUID of its system and not by a row key.
    WriteLocalIni(QStringLiteral("English"), "[General]\r\nAllowUseAllCalendars=1\r\nDefaultSpareCalendar=" +
                                                 TLunarCalendar::CalendarGUID().toString().toUtf8() + "\r\n");
    ASSERT_TRUE(TCalendarOptionsFactory::GetCalendarOptions()->GetAllowUseAllCalendars());
    DBFile().New(FilePath(QStringLiteral("Options.cvqw")), QString());
    ASSERT_NE(Mgr().SpareCalendar(), nullptr);
    // The GUID from the settings has been matched with a row of this file, whose key is 2.
    EXPECT_EQ(Mgr().SpareCalendar()->Key(), 2);
    EXPECT_EQ(TOptions::Sole()->SpareCalendar(), Mgr().SpareCalendar());

    // The options store a calendar of the file by its system's GUID.
    TOptions::Sole()->SetSpareCalendar(nullptr);
    // Changing the options alone is not the whole step; the notification makes the manager read
    // the spare calendar again.
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds({TOptionsKind::okCalendar}));
    EXPECT_EQ(Mgr().SpareCalendar(), nullptr);
    TOptions::Sole()->SetSpareCalendar(Mgr().ItemByCalendarID(2));
    EXPECT_EQ(TOptions::Sole()->SpareCalendarGUIDString(), TLunarCalendar::CalendarGUID().toString().toUpper());
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds({TOptionsKind::okCalendar}));
    EXPECT_EQ(Mgr().SpareCalendar(), Mgr().ItemByCalendarID(2));
}

TEST_F(CalendarMgrTest, TheStoreAnswersForTheCalendarOfAKey)
{
    UseTestOptions();
    DBFile().New(FilePath(QStringLiteral("Store.cvqw")), QString());
    IqvCalendarStore& store = *GetCalendarStore();
    const int32_t lunar = 2;

    EXPECT_EQ(store.GetGregorianCalendarID(), 1);
    EXPECT_EQ(store.GetCalendarName(lunar), QStringLiteral("Lunar"));
    EXPECT_EQ(DateText(store.GetMinDate(lunar)), QStringLiteral("1901-02-19"));
    EXPECT_EQ(DateText(store.GetMinDate(1)), QStringLiteral("0100-01-01"));
    // Month values of the store can carry the leap flag; clearing it turns the leap fourth month
    // into plain 4.
    EXPECT_EQ(store.ClearLeapInfoOfMonth(lunar, Leap(4)), 4);
    // Lunar 2020 has a leap month after the fourth, hence 13 months.
    EXPECT_EQ(store.MonthsOfYear(lunar, 2020), 13);
    EXPECT_EQ(store.MonthsOfYear(1, 2020), 12);
    EXPECT_TRUE(store.ContainsMonth(lunar, 2020, Leap(4)));
    EXPECT_FALSE(store.ContainsMonth(lunar, 2021, Leap(4)));
    // An index counts the months in the order they occur: 1, 2, 3, 4, leap 4. So index 5 is the
    // leap fourth month, and the regular fifth month moves to index 6.
    EXPECT_EQ(store.MonthOfYearFromMonthIndex(lunar, 2020, 5), Leap(4));
    EXPECT_EQ(store.MonthIndexOfYearFromMonth(lunar, 2020, Leap(4)), 5);
    EXPECT_EQ(store.GetMonthName(lunar, Leap(4)), QStringLiteral("闰四月"));
    EXPECT_EQ(store.DaysOfMonth(1, 2020, 2), 29);
    EXPECT_EQ(DateText(store.ToGregorian(lunar, 2020, 1, 1)), QStringLiteral("2020-01-25"));
    int32_t year = 0, month = 0, day = 0;
    // The month comes back with its leap flag; as plain 4 the date would be taken for a day a
    // month earlier.
    store.FromGregorian(lunar, D(2020, 5, 23), year, month, day);
    EXPECT_EQ(QList<int32_t>({year, month, day}), QList<int32_t>({2020, Leap(4), 1}));
    // From here on the store is compared with a calendar object asked directly, so the two may not
    // drift apart.
    EXPECT_EQ(store.GetDayName(lunar, 2020, Leap(4), 1), TLunarCalendar().GetDayName(2020, Leap(4), 1, {}));
    EXPECT_EQ(store.FormatDate(lunar, D(2020, 6, 21)), TLunarCalendar().GetShortDateName(D(2020, 6, 21)));
    EXPECT_EQ(store.GetYMDOrderKind(1), TGregorianCalendar().GetYMDOrderKind());

    // A key of no calendar: a clear error from every entry that needs one.
    const std::function<void()> entries[] = {
        [&] { store.GetCalendarName(9); },
        [&] { store.GetMinDate(9); },
        [&] { store.GetMaxDate(9); },
        [&] { store.ClearLeapInfoOfMonth(9, 1); },
        [&] { store.MonthsOfYear(9, 2020); },
        [&] { store.ContainsMonth(9, 2020, 1); },
        [&] { store.MonthOfYearFromMonthIndex(9, 2020, 1); },
        [&] { store.MonthIndexOfYearFromMonth(9, 2020, 1); },
        [&] { store.GetMonthName(9, 1); },
        [&] { store.DaysOfMonth(9, 2020, 1); },
        [&] { store.GetDayName(9, 2020, 1, 1); },
        [&] { store.ToGregorian(9, 2020, 1, 1); },
        [&] { store.FromGregorian(9, D(2020, 1, 1), year, month, day); },
        [&] { store.FormatDate(9, D(2020, 1, 1)); },
        [&] { store.GetYMDOrderKind(9); },
    };
    int index = 0;
    for (const auto& entry : entries) {
        // The lambdas have no names, so the running number tells which entry failed.
        SCOPED_TRACE(index++);
        // A plain try block instead of EXPECT_THROW, because the message is checked as well. An
        // entry that returns normally reaches ADD_FAILURE.
        try {
            entry();
            ADD_FAILURE() << "no error";
        } catch (const ECalendarMgrError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Calendar 9 is not available in the open data file."));
        }
    }
    // The one question that may be asked about any key: it answers false and does not throw.
    EXPECT_FALSE(store.CalendarExists(9));
}

TEST(FestivalInfoTest, TravelsAsOne64BitValue)
{
    // Negative values and both ends of the 32-bit range are included, since sign handling is where
    // packing two numbers into one goes wrong.
    const TFestivalInfo cases[] = {{1, 1}, {24, 2}, {-1, 7}, {5, -2}, {INT32_MIN, INT32_MAX}};
    for (const TFestivalInfo& info : cases) {
        const int64_t value = info.ToInt64();
        // The lower 32 bits hold the festival and the upper 32 the calendar. For {-1, 7} the lower
        // half is 0xFFFFFFFF, and its sign must not spill over into the 7 above it.
        EXPECT_EQ(static_cast<int32_t>(value & 0xFFFFFFFF), info.FestivalIdentifier);
        EXPECT_EQ(TFestivalInfo::FromInt64(value), info);
    }
    // Fixes the layout itself, which a round trip alone would not: 2 * 4294967296 + 24 =
    // 8589934616.
    EXPECT_EQ(TFestivalInfo({24, 2}).ToInt64(), (int64_t{2} << 32) | 24);
}

} // namespace
