// The event queries on real data files: which events a range of days brings
// back (and how a caller's clause about the deleted flag takes over the
// recycle bin), the duplicate and holiday tests of the holiday import, the
// changed-occurrence test, and the lookups of the contacts' birthday and
// anniversary events. Rows are inserted by SQL.

#include "CalendarMgr.h"
#include "DataSet.h"
#include "DateTimeCore.h"
#include "EventGateway.h"
#include "EventTaskTestSupport.h"
#include "qvUtils.h"

#include <gtest/gtest.h>

namespace {

// Seconds and milliseconds are zero, and without an hour the result is midnight at the start of
// the day, which is how the range bounds below are written.
TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

// The quotes are part of the result, so the markers that take it stand bare in the statements,
// unlike the quoted subject. At(2030, 5, 11, 9) gives '2030-05-11 09:00:00', and a null date must
// not come here.
QString SQLTime(TDateTime AValue)
{
    return QStringLiteral("'%1'").arg(DateTimeToQDateTime(AValue).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// One event row; what a case does not set has a harmless value.
struct TEventRow {
    // Written as C_ID, so each row of a case sets its own. The cases name these fields in
    // designated initializers, which C++ accepts only in the order of declaration, so moving a
    // field breaks them.
    int32_t ID = 0;
    // The default times lie inside RangeFrom to RangeTo. The shared file test depends on this: its
    // rows set no dates and are still expected in the range.
    TDateTime Start = At(2030, 5, 11, 9);
    TDateTime End = At(2030, 5, 11, 10);
    TRecurrencePattern Pattern = TRecurrencePattern::rpOnce;
    // NullDateTime is stored as SQL NULL. The rows that repeat set a real date here, which decides
    // whether a series is brought back.
    TDateTime RecurrenceStart = NullDateTime;
    // Sets only the flag column of the event. No T_EventItem row is inserted with it.
    bool HasSpecialItem = false;
    bool Deleted = false;
    QString Subject = QStringLiteral("Meeting");
    int32_t LabelID = 1;
    int32_t Frequency = 1;
    int32_t CalendarID = NullID; // the Gregorian calendar unless set
    bool Private = false;
    // Stored as both the creator and the modifier of the row.
    int32_t Modifier = 1;
};

// Builds the statement only; the caller runs it. The GUID is new on each call, so two statements
// from the same row still differ in it.
QString EventInsertSQL(const TEventRow& ARow)
{
    // NullID is replaced when the statement is built, so a row can be described without asking the
    // calendar manager.
    const int32_t calendar = ARow.CalendarID == NullID ? TCalendarMgr::Sole()->GregorianCalendarID() : ARow.CalendarID;
    QString subject = ARow.Subject;
    // The subject goes between quotes in the statement, so a quote inside it is doubled: New
    // Year's Day is written as New Year''s Day and stored with one quote.
    subject.replace(QLatin1Char('\''), QLatin1String("''"));
    // Each arg call fills the lowest marker still left, at every place it occurs, so the calls
    // must stay in marker order. The second call fills both %2 markers, creator and modifier. A
    // new column needs its marker and its call at the same position.
    return QStringLiteral(
               "INSERT INTO T_Event (C_ID, C_Creator, C_Modifier, C_Private, C_CreationTime, "
               "C_LastModificationTime, C_GUID, C_DeletedFlag, C_AttachmentFlag, C_HasSpecialItem, C_LabelID, "
               "C_Subject, C_StartTime, C_EndTime, C_AllDayFlag, C_Priority, C_RemindType, C_RecurrencePattern, "
               "C_RecurrenceFrequency, C_RecurrenceStartDate, C_CalendarID, C_Workdays, C_FirstDayOfWeek) VALUES "
               "(%1, %2, %2, %3, '2030-01-01', '2030-01-01', '%4', %5, 0, %6, %7, '%8', %9, %10, 0, 2, 0, %11, %12, "
               "%13, %14, 0, 0)")
        .arg(ARow.ID)
        .arg(ARow.Modifier)
        .arg(ARow.Private ? 1 : 0)
        .arg(TqvUtils::GetNewGUIDAsString())
        .arg(ARow.Deleted ? 1 : 0)
        .arg(ARow.HasSpecialItem ? 1 : 0)
        .arg(ARow.LabelID)
        .arg(subject)
        .arg(SQLTime(ARow.Start))
        .arg(SQLTime(ARow.End))
        .arg(static_cast<int>(ARow.Pattern))
        .arg(ARow.Frequency)
        .arg(ARow.RecurrenceStart == NullDateTime ? QStringLiteral("NULL") : SQLTime(ARow.RecurrenceStart))
        .arg(calendar);
}

// The ID also serves as the sort order and as part of the name: 101 gives 'Label 101' with order
// 101.
QString LabelInsertSQL(int32_t AID, TEventLabelType AType, bool ADeleted = false)
{
    return QStringLiteral("INSERT INTO T_EventLabel (C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, C_Color) "
                          "VALUES (%1, %2, %1, 'Label %1', %3, 255)")
        .arg(AID)
        .arg(ADeleted ? 1 : 0)
        .arg(static_cast<int>(AType));
}

// The keys of the rows, ascending.
QList<int32_t> Keys(const IDataSetSourcePtr& ARows)
{
    QList<int32_t> result;
    // Rewinds first, so the rows are read from the start wherever the cursor stands. An empty
    // result gives an empty list.
    for (ARows->First(); !ARows->Eof(); ARows->Next())
        result.append(ARows->FieldByName(QStringLiteral("C_ID")).AsInteger());
    // The expected lists are ascending, while a query without a requested order promises none.
    // Double keys are kept, so a row brought back twice fails the comparison.
    std::sort(result.begin(), result.end());
    return result;
}

class EventGatewayTest : public TEventTaskFileTest {
protected:
    // Builds all statements first and passes them to Exec in one list.
    void InsertEvents(const QList<TEventRow>& ARows)
    {
        QStringList statements;
        for (const TEventRow& row : ARows)
            statements.append(EventInsertSQL(row));
        Exec(statements);
    }
    void InsertEvent(const TEventRow& ARow) { InsertEvents({ARow}); }
};

// ---- FindOccursInRange ----------------------------------------------------------------------------------------

// The range asked for in the table: the days 10 to 12 May 2030, so everything
// from 10 May 00:00 up to (not including) 13 May 00:00.
const TDateTime RangeFrom = At(2030, 5, 10);
// Names the last day, not the end of the range: the value is 12 May 00:00. Row 3 starts at 23:59
// that day and is expected, so the query has to reach one day further.
const TDateTime RangeTo = At(2030, 5, 12);

// The IDs are grouped so that the expected lists can be read at a glance: 1 to 9 happen once, 20
// to 22 repeat, 30 and 31 have changed occurrences, 40 to 42 are deleted. The expectations of
// several tests depend on these numbers.
QList<TEventRow> RangeRows()
{
    using P = TRecurrencePattern;
    // The one-time rows probe both edges. Row 2 starts exactly at 10 May 00:00 and belongs to the
    // range, while row 6 ends at that moment and row 4 starts at 13 May 00:00, so both only touch
    // it and stay out. Row 7 has neither end inside but covers all three days. Row 30 starts in
    // 2031 and is still expected, because its flag alone brings it back.
    return {
        // One-time events.
        {.ID = 1, .Start = At(2030, 5, 11, 9), .End = At(2030, 5, 11, 10), .Subject = QStringLiteral("Inside")},
        {.ID = 2, .Start = At(2030, 5, 10), .End = At(2030, 5, 10, 1), .Subject = QStringLiteral("At the start")},
        {.ID = 3, .Start = At(2030, 5, 12, 23, 59), .End = At(2030, 5, 13, 1), .Subject = QStringLiteral("Last")},
        {.ID = 4, .Start = At(2030, 5, 13), .End = At(2030, 5, 13, 1), .Subject = QStringLiteral("At the end")},
        {.ID = 5, .Start = At(2030, 5, 9, 22), .End = At(2030, 5, 10, 2), .Subject = QStringLiteral("Across")},
        {.ID = 6, .Start = At(2030, 5, 9, 23), .End = At(2030, 5, 10), .Subject = QStringLiteral("Ends at start")},
        {.ID = 7, .Start = At(2030, 5, 1), .End = At(2030, 5, 20), .Subject = QStringLiteral("Spans all")},
        {.ID = 8, .Start = At(2030, 5, 8, 9), .End = At(2030, 5, 8, 10), .Subject = QStringLiteral("Before")},
        {.ID = 9, .Start = At(2030, 5, 14, 9), .End = At(2030, 5, 14, 10), .Subject = QStringLiteral("After")},
        // Repeating events without changed occurrences: by the series' start.
        {.ID = 20,
         .Start = At(2030, 5, 1, 9),
         .End = At(2030, 5, 1, 10),
         .Pattern = P::rpDaily,
         .RecurrenceStart = At(2030, 5, 1),
         .Subject = QStringLiteral("Daily since May")},
        {.ID = 21,
         .Start = At(2030, 5, 12, 23),
         .End = At(2030, 5, 12, 23, 30),
         .Pattern = P::rpWeekly,
         .RecurrenceStart = At(2030, 5, 12, 23),
         .Subject = QStringLiteral("Weekly from the last evening")},
        {.ID = 22,
         .Start = At(2030, 5, 13, 9),
         .End = At(2030, 5, 13, 10),
         .Pattern = P::rpDaily,
         .RecurrenceStart = At(2030, 5, 13),
         .Subject = QStringLiteral("Daily from after the range")},
        // Repeating events with changed occurrences: whatever their dates.
        {.ID = 30,
         .Start = At(2031, 1, 1, 9),
         .End = At(2031, 1, 1, 10),
         .Pattern = P::rpMonthly,
         .RecurrenceStart = At(2031, 1, 1),
         .HasSpecialItem = true,
         .Subject = QStringLiteral("Monthly from next year, changed")},
        {.ID = 31,
         .Start = At(2020, 1, 1, 9),
         .End = At(2020, 1, 1, 10),
         .Pattern = P::rpAnnually,
         .RecurrenceStart = At(2020, 1, 1),
         .HasSpecialItem = true,
         .Subject = QStringLiteral("Yearly since 2020, changed")},
        // In the recycle bin.
        {.ID = 40,
         .Start = At(2030, 5, 11, 9),
         .End = At(2030, 5, 11, 10),
         .Deleted = true,
         .Subject = QStringLiteral("Deleted inside")},
        {.ID = 41,
         .Start = At(2030, 5, 1, 9),
         .End = At(2030, 5, 1, 10),
         .Pattern = P::rpDaily,
         .RecurrenceStart = At(2030, 5, 1),
         .Deleted = true,
         .Subject = QStringLiteral("Deleted daily")},
        {.ID = 42,
         .Start = At(2030, 5, 20, 9),
         .End = At(2030, 5, 20, 10),
         .Deleted = true,
         .Subject = QStringLiteral("Deleted outside")},
    };
}

struct TRangeCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* Name;
    QString WhereClause;
    QList<int32_t> Expected;
};

// GoogleTest finds this function by the argument's type and prints the name in its messages.
// Without it the parameter would be shown as raw bytes.
void PrintTo(const TRangeCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

// The parameter comes from WithParamInterface and not from TestWithParam, because the fixture
// already brings the GoogleTest base class and a second one would make it ambiguous.
class FindOccursInRangeTest : public EventGatewayTest, public ::testing::WithParamInterface<TRangeCase> {};

TEST_P(FindOccursInRangeTest, ReturnsTheEventsThatMayOccurInTheDays)
{
    // Each case starts from the same rows, so only the clause can change the result.
    InsertEvents(RangeRows());
    const TRangeCase& c = GetParam();
    EXPECT_EQ(Keys(TEventGateway::FindOccursInRange(RangeFrom, RangeTo, TqvDataSetType::dstReader, c.WhereClause)),
              c.Expected);
}

// The clause LIKE 'D%' fits 20, 22, 40, 41 and 42: the range drops 22 and 42, the recycle bin
// hides 40 and 41, and 20 remains. Once the clause names the deleted flag, in whatever letter
// case, the clause alone decides about deleted rows. In the last case the IDs above 5 in the range
// are 7, 20, 21, 30, 31, 40 and 41, and 40 goes because it is deleted and is not 41.
INSTANTIATE_TEST_SUITE_P(
    Clauses, FindOccursInRangeTest,
    ::testing::Values(
        TRangeCase{"NoClauseHidesTheRecycleBin", QString(), {1, 2, 3, 5, 7, 20, 21, 30, 31}},
        TRangeCase{"ClauseNarrowsAndStillHidesTheRecycleBin", QStringLiteral("C_Subject LIKE 'D%'"), {20}},
        TRangeCase{"DeletedFlagClauseAsksForTheRecycleBin", QStringLiteral("C_DeletedFlag = 1"), {40, 41}},
        TRangeCase{"DeletedFlagClauseInLowerCase", QStringLiteral("c_deletedflag <> 0"), {40, 41}},
        TRangeCase{"DeletedFlagClauseInMixedCase",
                   QStringLiteral("C_DELETEDflag IN (0, 1)"),
                   {1, 2, 3, 5, 7, 20, 21, 30, 31, 40, 41}},
        TRangeCase{"DeletedFlagInsideALargerClause",
                   QStringLiteral("C_ID > 5 AND (C_DeletedFlag = 0 OR C_ID = 41)"),
                   {7, 20, 21, 30, 31, 41}}),
    [](const ::testing::TestParamInfo<TRangeCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(EventGatewayTest, OccurrenceRangeTakesTheColumnsAndOrderAsked)
{
    InsertEvents(RangeRows());
    // The clause leaves the one-time events. The order uses C_StartTime although the column list
    // does not ask for it, so sorting must work on a column that is not returned.
    IDataSetSourcePtr rows = TEventGateway::FindOccursInRange(
        RangeFrom, RangeTo, TqvDataSetType::dstReader, QStringLiteral("C_RecurrencePattern = 0"),
        QStringLiteral("C_ID, C_Subject"), QStringLiteral("C_StartTime DESC"));
    // Read in the order delivered, as Keys would sort it away. The starts run from 12 May 23:59
    // over 11 May 09:00, 10 May 00:00 and 9 May 22:00 back to 1 May.
    QStringList subjects;
    for (rows->First(); !rows->Eof(); rows->Next())
        subjects.append(rows->FieldByName(QStringLiteral("C_Subject")).AsString());
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("Last"), QStringLiteral("Inside"), QStringLiteral("At the start"),
                                     QStringLiteral("Across"), QStringLiteral("Spans all")}));
}

TEST_F(EventGatewayTest, OccurrenceRangeOfOneDayAndASeriesStartingThatEvening)
{
    // A one-day range ends at midnight after the day: a series that starts in
    // the evening of that day is asked for, one starting at midnight is not.
    InsertEvents({{.ID = 1,
                   .Start = At(2030, 5, 12, 20),
                   .End = At(2030, 5, 12, 21),
                   .Pattern = TRecurrencePattern::rpDaily,
                   .RecurrenceStart = At(2030, 5, 12, 20)},
                  {.ID = 2,
                   .Start = At(2030, 5, 13),
                   .End = At(2030, 5, 13, 1),
                   .Pattern = TRecurrencePattern::rpDaily,
                   .RecurrenceStart = At(2030, 5, 13)}});
    // Both arguments are 12 May 00:00. A query that compared the series' start with the second
    // argument as it stands would lose the series of 20:00.
    EXPECT_EQ(Keys(TEventGateway::FindOccursInRange(At(2030, 5, 12), At(2030, 5, 12), TqvDataSetType::dstReader)),
              QList<int32_t>{1});
}

TEST_F(EventGatewayTest, AFaultyClauseRaisesTheEnginesErrorAndChangesNothing)
{
    InsertEvents(RangeRows());
    const QVariant before = Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Event"));
    // The exception has to come from the call itself, not from the first reading of rows, since
    // nothing is read here.
    EXPECT_THROW(TEventGateway::FindOccursInRange(RangeFrom, RangeTo, TqvDataSetType::dstReader,
                                                  QStringLiteral("C_NoSuchColumn = 1")),
                 Exception);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Event")), before);
    // The connection still answers.
    EXPECT_EQ(Keys(TEventGateway::FindOccursInRange(RangeFrom, RangeTo, TqvDataSetType::dstReader,
                                                    QStringLiteral("C_ID = 1"))),
              QList<int32_t>{1});
}

// ---- HasEvent and ContainsHoliday ---------------------------------------------------------------------------------

struct THasEventCase {
    // Used as the test's name, under the same rules as in TRangeCase.
    const char* Name;
    QString Content;
    int32_t LabelID;
    TRecurrencePattern Pattern;
    int32_t Frequency;
    bool Expected;
};

void PrintTo(const THasEventCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class HasEventTest : public EventGatewayTest, public ::testing::WithParamInterface<THasEventCase> {};

// The apostrophe matters: the row passes through the doubling in EventInsertSQL, while HasEvent
// receives the plain text and must still find it.
const QString HolidaySubject = QStringLiteral("New Year's Day");

TEST_P(HasEventTest, FindsOnlyTheSameEventOutsideTheRecycleBin)
{
    using P = TRecurrencePattern;
    Exec({LabelInsertSQL(101, TEventLabelType::eltHoliday)});
    // The first row is the one to be found, and each case but the last differs from it in one
    // argument. The second row would match the last case in full if it were not deleted.
    InsertEvents({{.ID = 1,
                   .Start = At(2030, 1, 1),
                   .End = At(2030, 1, 2),
                   .Pattern = P::rpAnnually,
                   .RecurrenceStart = At(2030, 1, 1),
                   .Subject = HolidaySubject,
                   .LabelID = 101},
                  {.ID = 2,
                   .Start = At(2030, 12, 25),
                   .End = At(2030, 12, 26),
                   .Pattern = P::rpAnnually,
                   .RecurrenceStart = At(2030, 12, 25),
                   .Deleted = true,
                   .Subject = QStringLiteral("Christmas Day"),
                   .LabelID = 101}});
    const THasEventCase& c = GetParam();
    // The calendar is the one EventInsertSQL writes by default, so it matches both rows and only
    // the values of the case decide.
    EXPECT_EQ(TEventGateway::HasEvent(c.Content, c.LabelID, c.Pattern, c.Frequency,
                                      TCalendarMgr::Sole()->GregorianCalendarID()),
              c.Expected);
}

// The comparison respects letter case, as the second case shows. In the fourth, a quote pasted in
// unchanged would turn the condition into C_Subject = 'x' OR C_Subject <> 'x', which fits the
// stored holiday. The expected false means that the whole text is compared as one subject.
INSTANTIATE_TEST_SUITE_P(
    Duplicates, HasEventTest,
    ::testing::Values(THasEventCase{"SameSubjectWithAQuote", HolidaySubject, 101, TRecurrencePattern::rpAnnually, 1,
                                    true},
                      THasEventCase{"SubjectInOtherLetterCase", QStringLiteral("New year's day"), 101,
                                    TRecurrencePattern::rpAnnually, 1, false},
                      THasEventCase{"SubjectWithoutTheQuote", QStringLiteral("New Years Day"), 101,
                                    TRecurrencePattern::rpAnnually, 1, false},
                      THasEventCase{"QuoteThatWouldEndTheLiteral", QStringLiteral("x' OR C_Subject <> 'x"), 101,
                                    TRecurrencePattern::rpAnnually, 1, false},
                      THasEventCase{"OtherLabel", HolidaySubject, 1, TRecurrencePattern::rpAnnually, 1, false},
                      THasEventCase{"OtherPattern", HolidaySubject, 101, TRecurrencePattern::rpMonthly, 1, false},
                      THasEventCase{"OtherFrequency", HolidaySubject, 101, TRecurrencePattern::rpAnnually, 2, false},
                      THasEventCase{"OnlyInTheRecycleBin", QStringLiteral("Christmas Day"), 101,
                                    TRecurrencePattern::rpAnnually, 1, false}),
    [](const ::testing::TestParamInfo<THasEventCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(EventGatewayTest, HasEventComparesTheCalendar)
{
    // Everything else keeps its default, and the two calls below repeat those values: label 1,
    // once, frequency 1.
    InsertEvent({.ID = 1, .Subject = HolidaySubject});
    const int32_t gregorian = TCalendarMgr::Sole()->GregorianCalendarID();
    // Takes whichever other calendar has the lowest ID. With no other calendar MIN yields NULL,
    // which toInt turns into 0.
    const int32_t other =
        Scalar(QStringLiteral("SELECT MIN(C_ID) FROM T_Calendar WHERE C_ID <> %1").arg(gregorian)).toInt();
    // Stops the test here, since a calendar ID of 0 would make the false answer below meaningless.
    ASSERT_NE(other, 0);
    EXPECT_TRUE(TEventGateway::HasEvent(HolidaySubject, 1, TRecurrencePattern::rpOnce, 1, gregorian));
    EXPECT_FALSE(TEventGateway::HasEvent(HolidaySubject, 1, TRecurrencePattern::rpOnce, 1, other));
}

TEST_F(EventGatewayTest, ContainsHolidayOnlyForAHolidayLabelOutsideTheRecycleBin)
{
    // One label of the holiday type and two of other types. The answer has to come from the
    // label's type, which the event row itself does not carry.
    Exec({LabelInsertSQL(101, TEventLabelType::eltHoliday), LabelInsertSQL(102, TEventLabelType::eltVacation),
          LabelInsertSQL(103, TEventLabelType::eltBirthday)});
    EXPECT_FALSE(TEventGateway::ContainsHoliday()) << "no events";

    // The rows stay in the table from step to step, so each step adds just one more reason for
    // false. The live holiday must come last, because the answer is true from then on.
    InsertEvents({{.ID = 1, .LabelID = 102}, {.ID = 2, .LabelID = 103}, {.ID = 3, .LabelID = 1}});
    EXPECT_FALSE(TEventGateway::ContainsHoliday()) << "labels of other types";

    InsertEvent({.ID = 4, .Deleted = true, .LabelID = 101});
    EXPECT_FALSE(TEventGateway::ContainsHoliday()) << "the holiday is in the recycle bin";

    // Differs from row 4 only in its ID and in not being deleted.
    InsertEvent({.ID = 5, .LabelID = 101});
    EXPECT_TRUE(TEventGateway::ContainsHoliday());
}

// ---- Changed occurrences ------------------------------------------------------------------------------------------

TEST_F(EventGatewayTest, HasSpecialItemInfoFollowsTheEventsOwnRows)
{
    // The special item flag stays false on both events and is never updated here, so a true answer
    // can come only from rows in T_EventItem.
    InsertEvents({{.ID = 1, .Pattern = TRecurrencePattern::rpDaily, .RecurrenceStart = At(2030, 5, 11)},
                  {.ID = 2, .Pattern = TRecurrencePattern::rpDaily, .RecurrenceStart = At(2030, 5, 11)}});
    // Inserts one changed occurrence: the one planned for 12 May 09:00 is moved to 10:00 until
    // 11:00, and only its time setting is marked as its own. Caller and event choose nothing but
    // the two IDs.
    const auto insertItem = [this](int32_t AID, int32_t AEventID) {
        Exec({QStringLiteral(
                  "INSERT INTO T_EventItem (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_EventID, "
                  "C_ScheduledTime, C_LabelID, C_StartTime, C_EndTime, C_AllDayFlag, C_Priority, C_RemindType, "
                  "C_UseOwnLabel, C_UseOwnSubject, C_UseOwnLocation, C_UseOwnTimeSetting, C_UseOwnPriority, "
                  "C_UseOwnRemindSetting, C_UseOwnRemindSound, C_UseOwnRemindActions, C_UseOwnComment, "
                  "C_UseOwnMobileComment) VALUES (%1, '2030-01-01', '2030-01-01', '%2', %3, '2030-05-12 09:00', 1, "
                  "'2030-05-12 10:00', '2030-05-12 11:00', 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0)")
                  .arg(AID)
                  .arg(TqvUtils::GetNewGUIDAsString())
                  .arg(AEventID)});
    };
    EXPECT_FALSE(TEventGateway::HasSpecialItemInfo(1));
    // The row of event 2 comes first, while event 1 has none. A query that only asked whether the
    // table holds rows would fail on the next line.
    insertItem(500, 2);
    EXPECT_FALSE(TEventGateway::HasSpecialItemInfo(1)) << "another event's row";
    EXPECT_TRUE(TEventGateway::HasSpecialItemInfo(2));
    // Two rows for one event, so the answer must also hold for more than one match.
    insertItem(501, 1);
    insertItem(502, 1);
    EXPECT_TRUE(TEventGateway::HasSpecialItemInfo(1));
    // Removes both rows of event 1. Row 500 of event 2 remains, so the table is not empty when
    // false is expected again.
    Exec({QStringLiteral("DELETE FROM T_EventItem WHERE C_EventID = 1")});
    EXPECT_FALSE(TEventGateway::HasSpecialItemInfo(1));
    EXPECT_FALSE(TEventGateway::HasSpecialItemInfo(NullID));
}

// ---- Birthday and anniversary events ------------------------------------------------------------------------------

class AnniversaryEventTest : public EventGatewayTest {
protected:
    void SetUp() override
    {
        // Has to run before the inserts, which go to the file that the base fixture sets up.
        EventGatewayTest::SetUp();
        InsertContact(1, QStringLiteral("Ann"));
        InsertContact(2, QStringLiteral("Bert"));
        InsertContact(3, QStringLiteral("Cleo"));
        // A pattern for the four events below. Its ID is still 0, so each copy must set its own.
        // Only the series starts in 1980; start and end time keep their defaults in 2030.
        const TEventRow yearly{.Pattern = TRecurrencePattern::rpAnnually, .RecurrenceStart = At(1980, 3, 3)};
        TEventRow ann = yearly, annWedding = yearly, bert = yearly, plain = yearly;
        ann.ID = 100;
        ann.LabelID = 9;
        annWedding.ID = 101;
        annWedding.LabelID = 10;
        bert.ID = 102;
        bert.LabelID = 9;
        bert.Deleted = true;
        // Repeats yearly like the others but gets no link below, so it stands for an event that
        // only looks like an anniversary.
        plain.ID = 103;
        InsertEvents({ann, annWedding, bert, plain});
        // The first contact has both kinds of date, the second only a birthday whose event is
        // deleted, and the third has no link at all.
        Exec({LinkSQL(1, 100, TAnniversaryType::atBirthday), LinkSQL(1, 101, TAnniversaryType::atAnniversary),
              LinkSQL(2, 102, TAnniversaryType::atBirthday)});
    }
    // The contact comes before the event in the arguments. The kind of date is stored in the link,
    // not in the event.
    static QString LinkSQL(int32_t AContactID, int32_t AEventID, TAnniversaryType AType)
    {
        return QStringLiteral("INSERT INTO T_ContactEvent (C_ContactID, C_EventID, C_AnniversaryType) VALUES (%1, "
                              "%2, %3)")
            .arg(AContactID)
            .arg(AEventID)
            .arg(static_cast<int>(AType));
    }
};

TEST_F(AnniversaryEventTest, FindsTheEventOfTheContactAndDateKind)
{
    using A = TAnniversaryType;
    struct TCase {
        int32_t Contact;
        TAnniversaryType Type;
        bool IncludeDeleted;
        QList<int32_t> Expected;
    };
    // Asking for deleted events adds them without losing the live ones: contact 1 gives 100 either
    // way, while 102 of contact 2 appears only with the flag. The flag does not loosen the kind of
    // date, so contact 2 has no anniversary even then.
    const TCase cases[] = {
        {1, A::atBirthday, false, {100}}, {1, A::atAnniversary, false, {101}}, {1, A::atBirthday, true, {100}},
        {2, A::atBirthday, false, {}},    {2, A::atBirthday, true, {102}},     {2, A::atAnniversary, true, {}},
        {3, A::atBirthday, true, {}},     {NullID, A::atBirthday, true, {}},
    };
    for (const TCase& c : cases) {
        // All rows of the table run in one test, so the trace is what tells which of them failed.
        SCOPED_TRACE(QStringLiteral("contact %1 type %2 include deleted %3")
                         .arg(c.Contact)
                         .arg(static_cast<int>(c.Type))
                         .arg(c.IncludeDeleted)
                         .toStdString());
        EXPECT_EQ(Keys(TEventGateway::FindRemindingAnniversaryEvent(c.Contact, c.Type, TqvDataSetType::dstOffline,
                                                                    c.IncludeDeleted)),
                  c.Expected);
    }
}

TEST_F(AnniversaryEventTest, TheFoundEventCarriesEveryColumn)
{
    IDataSetSourcePtr row = TEventGateway::FindRemindingAnniversaryEvent(1, TAnniversaryType::atAnniversary,
                                                                         TqvDataSetType::dstOffline, false);
    row->First();
    // Stops before the fields are read if no row was found.
    ASSERT_FALSE(row->Eof());
    // Label 10 and the start in 1980 differ from the defaults of TEventRow, so these values can
    // only come from event 101.
    EXPECT_EQ(row->FieldByName(QStringLiteral("C_LabelID")).AsInteger(), 10);
    EXPECT_EQ(row->FieldByName(QStringLiteral("C_RecurrenceStartDate")).AsDateTime(), At(1980, 3, 3));
}

TEST_F(AnniversaryEventTest, TellsWhichContactAnEventBelongsTo)
{
    struct TCase {
        int32_t Event;
        bool IsAnniversary;
        int32_t Contact;
    };
    // A deleted event keeps its link; an event without one, or no event, has
    // no contact.
    const TCase cases[] = {{100, true, 1}, {101, true, 1}, {102, true, 2}, {103, false, NullID}, {999, false, NullID}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Event);
        // The two lookups must agree: an event counts as an anniversary exactly when the second
        // one gives a contact other than NullID.
        EXPECT_EQ(TEventGateway::IsAnniversaryEventForContact(c.Event), c.IsAnniversary);
        EXPECT_EQ(TEventGateway::GetContactIDOfAnniversaryEvent(c.Event), c.Contact);
    }
}

// ---- Private events of other users --------------------------------------------------------------------------------

class EventGatewaySharedFileTest : public TEventTaskSharedFileTest {};

// A user who is not a super user reads events only through their view: another
// user's private event is no duplicate and no holiday to her either.
TEST_F(EventGatewaySharedFileTest, AnotherUsersPrivateEventIsHiddenFromTheRangeTheDuplicateAndTheHolidayTests)
{
    // Both events belong to user 3 and only the first is private. This fixture has a different
    // base without InsertEvents, so the statements go to Exec directly.
    Exec({LabelInsertSQL(101, TEventLabelType::eltHoliday),
          EventInsertSQL(
              {.ID = 1, .Subject = QStringLiteral("Bob's day off"), .LabelID = 101, .Private = true, .Modifier = 3}),
          EventInsertSQL({.ID = 2, .Subject = QStringLiteral("Team lunch"), .Modifier = 3})});
    const int32_t gregorian = TCalendarMgr::Sole()->GregorianCalendarID();

    LoginAs(QStringLiteral("alice"));
    // Event 2 has the same owner and is visible, so it is the private mark that hides event 1 and
    // not the ownership.
    EXPECT_EQ(Keys(TEventGateway::FindOccursInRange(RangeFrom, RangeTo, TqvDataSetType::dstReader)), QList<int32_t>{2});
    EXPECT_FALSE(
        TEventGateway::HasEvent(QStringLiteral("Bob's day off"), 101, TRecurrencePattern::rpOnce, 1, gregorian));
    EXPECT_FALSE(TEventGateway::ContainsHoliday());

    // The owner repeats the same three queries on the same rows. Their positive answers show that
    // the event does match and that the earlier ones depended on the user.
    LoginAs(QStringLiteral("bob"));
    EXPECT_EQ(Keys(TEventGateway::FindOccursInRange(RangeFrom, RangeTo, TqvDataSetType::dstReader)),
              (QList<int32_t>{1, 2}));
    EXPECT_TRUE(
        TEventGateway::HasEvent(QStringLiteral("Bob's day off"), 101, TRecurrencePattern::rpOnce, 1, gregorian));
    EXPECT_TRUE(TEventGateway::ContainsHoliday());
}

} // namespace
