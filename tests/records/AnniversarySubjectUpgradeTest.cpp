// The in-place upgrade step that renumbers the subjects of birthday and
// anniversary reminders, with the program's calendars behind it: an event in
// the lunar calendar counts lunar years.

#include "FbTestDb.h"
#include "LunarCalendar.h"
#include "RecordsDataFileServices.h"
#include "XoDBFileTestSupport.h"
#include "XoMinorUpgrade.h"

#include <gtest/gtest.h>

namespace {

// Each test opens a real data file while the calendar arithmetic of the record units is installed,
// so the upgrade step can turn dates into years of the event's own calendar. The test writes
// events and reminders over a direct attachment, opens the file through DBFile, runs the step in a
// transaction and reads the subjects back.
class AnniversarySubjectUpgradeTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        TRecordsCalendarArithmetic::Install();
    }
    void TearDown() override
    {
        TXoDBFileTest::TearDown();
        // The record units' registrations, as the start-up left them.
        TRecordsCalendarArithmetic::Install();
        TLunarCalendarLangChangedListener::Sole();
    }
};

} // namespace

TEST_F(AnniversarySubjectUpgradeTest, YearsAreCountedInTheEventsCalendar)
{
    // Without an installed calendar arithmetic the year counts below would prove nothing, so the
    // test stops here.
    ASSERT_NE(TXoDBFileServices::CalendarArithmetic(), nullptr);
    const QString path = MakeFile(QStringLiteral("Birthdays.cvqw"));
    {
        // The attachment lives only in this block and is released before DBFile opens the same
        // file.
        std::unique_ptr<TFbTestDb> db = TFbTestDb::Attach(path, QStringLiteral("SYSDBA"));
        // 15 January 1990 lies in the Gregorian year 1990 and in the lunar
        // year that began in January 1989.
        int id = 0;
        // The ID runs along with the calendar number: event and reminder 1 are Gregorian, 2 are
        // lunar, and all else is equal.
        for (int calendar : {1, 2}) {
            ++id;
            db->InsertRow(QStringLiteral("T_Event"),
                          {{QStringLiteral("C_ID"), QString::number(id)},
                           {QStringLiteral("C_LabelID"), QStringLiteral("10")},
                           {QStringLiteral("C_CalendarID"), QString::number(calendar)},
                           {QStringLiteral("C_AllDayFlag"), QStringLiteral("1")},
                           {QStringLiteral("C_RecurrencePattern"), QStringLiteral("4")},
                           {QStringLiteral("C_RecurrenceFrequency"), QStringLiteral("1")},
                           {QStringLiteral("C_RecurrenceSubPattern"), QStringLiteral("0")},
                           {QStringLiteral("C_RecurrenceStartDate"), QStringLiteral("'1990-01-15'")}});
            // C_InfoID ties the reminder to its event. The 3 in the subject is neither expected
            // count, so a subject left untouched fails both checks.
            db->InsertRow(QStringLiteral("T_Reminder"),
                          {{QStringLiteral("C_ID"), QString::number(id)},
                           {QStringLiteral("C_InfoTypeID"), QStringLiteral("2")},
                           {QStringLiteral("C_InfoID"), QString::number(id)},
                           {QStringLiteral("C_AllDayFlag"), QStringLiteral("1")},
                           {QStringLiteral("C_Subject"), QStringLiteral("'Wedding (3)'")},
                           {QStringLiteral("C_ScheduledTime"), QStringLiteral("'2020-03-04 09:30:00'")}});
        }
    }
    DBFile().Open(path, QString());
    {
        TqvTransactionScope trans(*DBFile().Conn());
        TXo5MinorUpgrade::RenumberAnniversarySubjects(DBFile().Conn());
        trans.Commit();
    }
    // The scheduled year less the start year: 2020 - 1990 = 30.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Subject FROM T_Reminder WHERE C_ID = 1")).toString(),
              QStringLiteral("Wedding (30)"));
    // 2020-03-04 lies in lunar 2020, which began on 2020-01-25, so the count is 2020 - 1989 = 31.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Subject FROM T_Reminder WHERE C_ID = 2")).toString(),
              QStringLiteral("Wedding (31)"));
}
