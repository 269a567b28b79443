// Importing holiday files into a data file: what an imported event holds (the
// Holiday label, the default event group, the file's location, a whole-day
// yearly series, its reminder rows), duplicate checking, an abort from the
// progress callback, a failure after the event row was written, and the
// days the reminder accepts.

#include "CalendarMgr.h"
#include "DataSet.h"
#include "EventTaskTestSupport.h"
#include "Exception.h"
#include "HolidayFileImporter.h"
#include "InfoTypes.h"
#include "RecordsTestSupport.h"
#include "TestSupport.h"
#include "qvConnection.h"

#include <gtest/gtest.h>

namespace {

// The C_InfoTypeID value by which the queries below pick the events' rows out of T_InfoFolder and
// T_Reminder, two tables that hold rows of other record types too.
constexpr int32_t EventType = 2;

// The tests share one route: Sample() writes and parses a file, the importer turns its checked
// entries into rows, and SQL queries read the tables back. The importer's own objects are asked
// only for counts, the abort state and failures.
class HolidayFileImporterTest : public TEventTaskFileTest {
protected:
    void SetUp() override
    {
        TEventTaskFileTest::SetUp();
        // The parser counts the start of a series from the current year, so the clock is fixed
        // before a test parses anything. Otherwise the start dates would depend on the day the
        // tests run.
        SetClock([] { return EncodeDateTime(2030, 6, 30, 12, 0, 0, 0); });
    }
    void TearDown() override
    {
        // Taken away before the base class cleans up, so that the fixed time does not reach later
        // tests in the same process.
        SetClock(nullptr);
        TEventTaskFileTest::TearDown();
    }

    // A parsed file of three Gregorian holidays, all checked.
    IHolidayFileInfoPtr Sample(const QString& AHolidays = QStringLiteral("1.1,New Year,7.4,Summer Day,12.25,Christmas"))
    {
        // One key holds the whole list as date,name,date,name, so a test can pass other holidays
        // without changing the rest of the file. The title and location stay the same in each
        // sample.
        const QString path = FFiles.WriteFile(
            QStringLiteral("Sample.zqk"),
            QStringLiteral("[Info]\nTitle=Sample\nLocation=Sampleland\n[Gregorian]\nA=%1\n").arg(AHolidays).toUtf8());
        IHolidayFileInfoPtr info = THolidayFileParser::Parse(path);
        // The parser hands entries over unchecked and the importer takes only checked ones, so
        // without this loop an import would add nothing. The reference matters: marking a copy of
        // an entry would leave the file's own entry unchecked.
        for (THolidayInfo& entry : info->GetHolidayInfos())
            entry.Checked = true;
        return info;
    }
    int Count(const QString& ASQL) { return Scalar(ASQL).toInt(); }
    int Events() { return Count(QStringLiteral("SELECT COUNT(*) FROM T_Event")); }
    // Reads in C_ID order, so a comparison with the result tests the sequence in which the events
    // were added as well as their names.
    QStringList Subjects()
    {
        QStringList result;
        IDataSetSourcePtr rows = DBFile().Conn()->ExecuteQuery(
            QStringLiteral("SELECT C_Subject FROM T_Event ORDER BY C_ID"), TqvDataSetType::dstReader);
        for (rows->First(); !rows->Eof(); rows->Next())
            result << rows->Fields()[0]->AsString();
        return result;
    }

    TTestDir FFiles;
};

TEST_F(HolidayFileImporterTest, ImportedEventsAreYearlyWholeDayHolidaysInTheDefaultGroup)
{
    QList<int32_t> reports;
    // After the files come the progress callback, the duplicate check (off here), the days before
    // the event at which to remind, and the flag that turns reminders on.
    const int32_t count = THolidayFileImporter::Execute(
        {Sample()},
        [&](THolidayFileImporter*, int32_t AProcessed, bool&, int32_t ATotal) {
            reports << AProcessed;
            EXPECT_EQ(ATotal, 3);
        },
        false, 3, true);
    EXPECT_EQ(count, 3);
    // One report comes before the first holiday, one after each of the three, and a last one
    // repeats the full count, which makes five calls for three holidays. The parentheses keep the
    // macro from splitting the braced list at its commas.
    EXPECT_EQ(reports, (QList<int32_t>{0, 1, 2, 3, 3}));
    EXPECT_EQ(Subjects(), (QStringList{"New Year", "Summer Day", "Christmas"}));

    IDataSetSourcePtr rows = DBFile().Conn()->ExecuteQuery(
        QStringLiteral("SELECT C_LabelID, C_Location, C_Private, C_RecurrencePattern, C_RecurrenceFrequency, "
                       "C_CalendarID, C_RemindType, C_RemindBeforeMinutes, C_AllDayFlag, C_DeletedFlag "
                       "FROM T_Event WHERE C_Subject = 'Summer Day'"),
        TqvDataSetType::dstReader);
    rows->First();
    // An assertion that ends the test here, since the field checks below need a current row.
    ASSERT_FALSE(rows->Eof());
    // 12 is the label that marks an event as a holiday.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_LabelID")).AsInteger(), 12);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_Location")).AsString(), QStringLiteral("Sampleland"));
    EXPECT_FALSE(rows->FieldByName(QStringLiteral("C_Private")).AsBoolean());
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_RecurrencePattern")).AsInteger(),
              static_cast<int>(TRecurrencePattern::rpAnnually));
    // With the annual pattern, a frequency of 1 means each year.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_RecurrenceFrequency")).AsInteger(), 1);
    // The calendar follows from the section the entry was read from, here [Gregorian].
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_CalendarID")).AsInteger(),
              TCalendarMgr::Sole()->GregorianCalendarID());
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_RemindType")).AsInteger(),
              static_cast<int>(TRemindType::rtBeforeStartTime));
    // The days are stored as minutes: 3 days * 1440 minutes = 4320.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_RemindBeforeMinutes")).AsInteger(), 4320);
    EXPECT_TRUE(rows->FieldByName(QStringLiteral("C_AllDayFlag")).AsBoolean());
    EXPECT_FALSE(rows->FieldByName(QStringLiteral("C_DeletedFlag")).AsBoolean());

    // Each event in the default event group, with the reminder row of each user.
    const int32_t folder = TInfoTypeMgr::Sole()->GetDefaultFolderID(EventType);
    // The subquery counts a link only if its C_InfoID is the key of an existing event, so links
    // that point nowhere would not make up the three.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoTypeID = %1 AND C_FolderID = %2 "
                                   "AND C_InfoID IN (SELECT C_ID FROM T_Event)")
                        .arg(EventType)
                        .arg(folder)),
              3);
    // The number of active users is read from the file and not written as a constant, so the
    // expected total of three rows per user holds for whatever users the test file has.
    const int users = Count(QStringLiteral("SELECT COUNT(*) FROM T_User WHERE C_Active = 1"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Reminder WHERE C_InfoTypeID = %1").arg(EventType)),
              3 * users);
}

TEST_F(HolidayFileImporterTest, UncheckedEntriesAreLeftOutAndNoReminderWithoutTheFlag)
{
    IHolidayFileInfoPtr file = Sample();
    // Index 1 is "Summer Day", the middle entry, so the test also shows that the entry after a
    // skipped one is still imported.
    file->GetHolidayInfos()[1].Checked = false;
    // The days are still 3 here. It is the last argument, false, that keeps reminders out, both in
    // the event row and in T_Reminder.
    THolidayFileImporter importer({file}, nullptr, false, 3, false);
    // The total is known before Execute() runs and counts checked entries only, 2 of the 3 in the
    // file.
    EXPECT_EQ(importer.TotalRecordCount(), 2);
    EXPECT_EQ(importer.Execute(), 2);
    EXPECT_EQ(Subjects(), (QStringList{"New Year", "Christmas"}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Event WHERE C_RemindType <> 0")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Reminder")), 0);
}

TEST_F(HolidayFileImporterTest, ASecondImportWithDuplicateCheckingAddsNothing)
{
    // The first import meets no earlier events, so the duplicate check lets all three through. The
    // second parses the same text again and finds each of them present.
    EXPECT_EQ(THolidayFileImporter::Execute({Sample()}, nullptr, true, 0, false), 3);
    EXPECT_EQ(THolidayFileImporter::Execute({Sample()}, nullptr, true, 0, false), 0);
    EXPECT_EQ(Events(), 3);
    // A holiday the file gained since is still added.
    EXPECT_EQ(
        THolidayFileImporter::Execute({Sample(QStringLiteral("1.1,New Year,5.1,Labour Day"))}, nullptr, true, 0, false),
        1);
    EXPECT_EQ(Events(), 4);
    // Without the check the same holidays come again.
    EXPECT_EQ(THolidayFileImporter::Execute({Sample()}, nullptr, false, 0, false), 3);
    EXPECT_EQ(Events(), 7);
}

TEST_F(HolidayFileImporterTest, AnAbortAtAnyReportLeavesNoEventAndAnswersZero)
{
    // The reports are 0, 1, 2, 3 and the final 3 (the fifth).
    for (int abortAt = 1; abortAt <= 5; ++abortAt) {
        int reports = 0;
        // The callback sets the abort flag at the chosen report and clears it at the others.
        // Reminders are on, so that links and reminder rows would be left behind if an abort undid
        // only the events.
        THolidayFileImporter importer(
            {Sample()}, [&](THolidayFileImporter*, int32_t, bool& AAbort, int32_t) { AAbort = ++reports == abortAt; },
            false, 1, true);
        EXPECT_EQ(importer.Execute(), 0) << abortAt;
        EXPECT_TRUE(importer.Aborted());
        // No further report follows the one that asked for the abort. In the fifth round all three
        // holidays have been processed by then, and still none may remain.
        EXPECT_EQ(reports, abortAt);
        EXPECT_EQ(Events(), 0) << abortAt;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoTypeID = %1").arg(EventType)), 0);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Reminder")), 0);
    }
    // The connection is usable afterwards: no transaction was left open.
    EXPECT_EQ(THolidayFileImporter::Execute({Sample()}, nullptr, false, 1, true), 3);
}

TEST_F(HolidayFileImporterTest, AFailureAfterTheEventRowLeavesNeitherEventNorLinkAndIsReported)
{
    // The group link of one holiday is refused by the database, after its
    // event row was written.
    Exec({QStringLiteral("CREATE EXCEPTION E_TestLinkRefused 'The link was refused'"),
          QStringLiteral("CREATE TRIGGER TR_TestRefuseLink FOR T_InfoFolder BEFORE INSERT AS BEGIN "
                         "IF (EXISTS (SELECT 1 FROM T_Event WHERE C_ID = NEW.C_InfoID AND C_Subject = 'Summer Day')) "
                         "THEN EXCEPTION E_TestLinkRefused; END")});
    QList<THolidayImportFailure> failures;
    // With a list passed in, a failure is noted there and the import goes on: Summer Day, the
    // second of three, fails, yet Christmas after it is added and the answer is 2.
    const int32_t count = THolidayFileImporter::Execute({Sample()}, nullptr, false, 2, true, &failures);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Subjects(), (QStringList{"New Year", "Christmas"}));
    // Two links for two events, so the refused holiday left no half of a pair behind.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoTypeID = %1").arg(EventType)), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Reminder WHERE C_Subject = 'Summer Day'")), 0);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].HolidayName, QStringLiteral("Summer Day"));
    // Only part of the text is compared, because the database puts its own words around the
    // message of an exception.
    EXPECT_TRUE(failures[0].Message.contains(QStringLiteral("The link was refused")))
        << failures[0].Message.toStdString();
}

TEST_F(HolidayFileImporterTest, RemindDaysOutsideZeroTo9999AreRefusedBeforeAnythingIsWritten)
{
    // The values next to both ends of the allowed range, and the largest int32_t, which would
    // overflow if it were multiplied by 1440 before being checked. The constructor itself throws,
    // so Execute() is never reached.
    for (int32_t days : {-1, 10000, 2147483647})
        EXPECT_THROW(THolidayFileImporter({Sample()}, nullptr, false, days, true), EArgumentOutOfRangeException)
            << days;
    // Without the reminder the days do not matter.
    EXPECT_EQ(THolidayFileImporter::Execute({Sample()}, nullptr, false, -1, false), 3);
    // The largest amount, multiplied without overflow.
    EXPECT_EQ(THolidayFileImporter::Execute({Sample(QStringLiteral("3.3,Far ahead"))}, nullptr, false, 9999, true), 1);
    // 9999 * 1440 = 14398560, which fits an int32_t with room to spare.
    EXPECT_EQ(Count(QStringLiteral("SELECT C_RemindBeforeMinutes FROM T_Event WHERE C_Subject = 'Far ahead'")),
              9999 * 1440);
}

} // namespace

namespace {

// On a file shared by several users (SYSDBA, ALICE, BOB, CAROL active; DAVE not).
class HolidayFileImporterSharedTest : public TEventTaskSharedFileTest {
protected:
    void SetUp() override
    {
        TEventTaskSharedFileTest::SetUp();
        SetClock([] { return EncodeDateTime(2030, 6, 30, 12, 0, 0, 0); });
    }
    void TearDown() override
    {
        SetClock(nullptr);
        TEventTaskSharedFileTest::TearDown();
    }
    TTestDir FFiles;
};

TEST_F(HolidayFileImporterSharedTest, EveryActiveUserGetsAReminderRowOfEachHoliday)
{
    // This file has no [Info] section, so title and location are absent, and the import works
    // without them.
    IHolidayFileInfoPtr file = THolidayFileParser::Parse(
        FFiles.WriteFile(QStringLiteral("Shared.zqk"), "[Gregorian]\nA=1.1,New Year,12.25,Christmas\n"));
    for (THolidayInfo& entry : file->GetHolidayInfos())
        entry.Checked = true;
    EXPECT_EQ(THolidayFileImporter::Execute({file}, nullptr, false, 3, true), 2);
    // The join ties each reminder to its event by C_InfoID, and the filter on the type is needed
    // because keys of other record types could be equal. Sorting by event and then by user gives
    // the list one fixed order.
    IDataSetSourcePtr rows = DBFile().Conn()->ExecuteQuery(
        QStringLiteral("SELECT E.C_Subject, R.C_UserID FROM T_Reminder R JOIN T_Event E ON E.C_ID = R.C_InfoID "
                       "WHERE R.C_InfoTypeID = %1 ORDER BY E.C_ID, R.C_UserID")
            .arg(EventType),
        TqvDataSetType::dstReader);
    QStringList reminders;
    for (rows->First(); !rows->Eof(); rows->Next())
        reminders << rows->Fields()[0]->AsString() + QLatin1Char('/') + rows->Fields()[1]->AsString();
    // Two holidays for four active users make eight rows. The inactive user has none.
    EXPECT_EQ(reminders, (QStringList{"New Year/1", "New Year/2", "New Year/3", "New Year/4", "Christmas/1",
                                      "Christmas/2", "Christmas/3", "Christmas/4"}));
}

} // namespace
