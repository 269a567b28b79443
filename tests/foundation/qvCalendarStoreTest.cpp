/*
 * Checks the program-wide calendar store lookup as providers are set, replaced and cleared, and
 * how SupportsMinYear and SupportsMaxYear turn a store's date limits into years. A stub store
 * answers with fixed values, except that it computes the year from the date, which the two range
 * checks rely on. The provider is shared state, so the test expects none at the start and clears
 * it at the end.
 */
#include "qvCalendarStore.h"

#include <gtest/gtest.h>

namespace {

// A store whose calendar 7 counts years from 1000 days before day 0.
class TYearStore : public IqvCalendarStore {
public:
    void GetCalendarIDs(int32_t, QList<int32_t>& AIDs) override { AIDs = {1, 7}; }
    QString GetCalendarName(int32_t) override { return QStringLiteral("Counted"); }
    int32_t GetGregorianCalendarID() override { return 1; }
    bool CalendarExists(int32_t AID) override { return AID == 1 || AID == 7; }
    TDateTime GetMinDate(int32_t) override { return 0; }
    TDateTime GetMaxDate(int32_t) override { return 3650; }
    int32_t ClearLeapInfoOfMonth(int32_t, int32_t AMonth) override { return AMonth; }
    int32_t MonthsOfYear(int32_t, int32_t) override { return 12; }
    bool ContainsMonth(int32_t, int32_t, int32_t) override { return true; }
    int32_t MonthOfYearFromMonthIndex(int32_t, int32_t, int32_t AIndex) override { return AIndex; }
    int32_t MonthIndexOfYearFromMonth(int32_t, int32_t, int32_t AMonth) override { return AMonth; }
    QString GetMonthName(int32_t, int32_t) override { return QString(); }
    int32_t DaysOfMonth(int32_t, int32_t, int32_t) override { return 30; }
    QString GetDayName(int32_t, int32_t, int32_t, int32_t) override { return QString(); }
    TDateTime ToGregorian(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void FromGregorian(int32_t, TDateTime ADate, int32_t& AYear, int32_t& AMonth, int32_t& ADay) override
    {
        // The cast drops the time of day before the integer division drops the rest: day 0 gives
        // 1000 / 365 = 2 and day 3650 gives 4650 / 365 = 12.
        AYear = static_cast<int32_t>(ADate + 1000) / 365;
        AMonth = 1;
        ADay = 1;
    }
    QString FormatDate(int32_t, TDateTime) override { return QString(); }
    TCalendarYMDOrderKind GetYMDOrderKind(int32_t) override { return TCalendarYMDOrderKind::cokYMD; }
};

TEST(qvCalendarStore, ThereIsNoStoreWithoutAProviderAndTheLastProviderAnswers)
{
    EXPECT_EQ(GetCalendarStore(), nullptr);
    TYearStore first;
    TYearStore second;
    // The lambda refers to a local store, so the provider must be replaced or cleared before this
    // test returns.
    SetCalendarStoreProvider([&] { return &first; });
    EXPECT_EQ(GetCalendarStore(), &first);
    SetCalendarStoreProvider([&] { return &second; });
    EXPECT_EQ(GetCalendarStore(), &second);
    // the years of the supported range, in the calendar
    EXPECT_EQ(SupportsMinYear(GetCalendarStore(), 7), 2);
    EXPECT_EQ(SupportsMaxYear(GetCalendarStore(), 7), 12);
    SetCalendarStoreProvider(nullptr);
    EXPECT_EQ(GetCalendarStore(), nullptr);
}

} // namespace
