// A stored series opened in its editor: right after opening, and shown and
// closed untouched, it is not modified, and renamed and saved it keeps its
// recurrence, its occurrences and its changed and deleted occurrences exactly
// as stored, also when it was stored without the range values the recurrence
// frame would fill in (no end date and no count, as imports and other clients
// store it) and when its first date is not one its pattern gives (a weekly
// series on Tuesday stored from a Sunday, as the paired phone, an import or an
// older file store it). A series window saved after another window saved one
// of its occurrences keeps that occurrence.

#include "CalendarMgr.h"
#include "DateTimeCore.h"
#include "EditEventFrm.h"
#include "EditorsFileTest.h"
#include "Event.h"
#include "EventItem.h"
#include "FormatDateTime.h"
#include "InfoTypes.h"
#include "RecurrencePattern.h"
#include "RecurrencePatternFactory.h"
#include "RecurrenceSettingFrm.h"
#include "XoOpPrompts.h"

#include <QAction>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The numeric key of this calendar is looked up from the GUID when the lunar case runs.
const TGUID LunarGUID(QStringLiteral("{F4507597-E5E4-434A-AF5A-7507613FEF82}"));

// A date is a count of days and a time is a fraction of one, so the sum is a point in time: hour 9
// adds 9/24, which is 0.375. Without an hour the result is midnight, which the all-day case uses.
TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0)
{
    return EncodeDate(AYear, AMonth, ADay) + EncodeTime(AHour, 0, 0, 0);
}

// Answers a yes/no question without a window, so that deleting an occurrence does not wait for a
// user. The bool passed by reference is left as the caller set it.
class TYesPrompts : public IMsgBoxWithDontShowAgainOption {
public:
    bool ShowYesNo(const QString&, const QString&, bool&) override { return true; }
    void ShowInfo(const QString&, const QString&, bool&) override {}
};

// Name becomes the end of the test's name, so it must be unique and made of letters, digits or
// underscores. Make fills in a new event that is already in edit mode and is saved afterwards.
struct TSeriesCase {
    const char* Name;
    std::function<void(TEvent&)> Make;
    // an occurrence changed and one deleted; 0 for a single event
    TDateTime Changed;
    TDateTime Deleted;
};

// The base that the cases start from: one hour long, frequency 1, no end date. It sets no pattern,
// so the one-time case needs nothing more. Cases that differ must call it first and then overwrite
// its values.
void Timed(TEvent& AEvent, TDateTime AStart)
{
    AEvent.SetStartTime(AStart);
    AEvent.SetEndTime(AStart + 1.0 / 24);
    // Day and time of day are kept apart here; Occurrences() adds them together again to look up
    // an occurrence.
    AEvent.SetRecurrenceStartDate(TDateUtils::DateOf(AStart));
    AEvent.SetBeginTime(TDateUtils::TimeOf(AStart));
    AEvent.SetDurationMinutes(60);
    AEvent.SetRecurrenceFrequency(1);
    AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
}

// A test's parameter is an index into this list, and the last test takes index 0 by number, so the
// first case must stay a weekly Tuesday series with an occurrence on 10 March 2026. The list is
// also built while tests are being registered. What needs a running calendar manager must
// therefore stay inside a Make function.
std::vector<TSeriesCase> SeriesCases()
{
    return {
        {"WeeklyOnTuesday",
         [](TEvent& AEvent) {
             // 3 March 2026 is a Tuesday, day 2 when Monday is 1, so the start is itself an
             // occurrence. 10 and 17 March are the second and third.
             Timed(AEvent, At(2026, 3, 3, 9));
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
             AEvent.SetWeeklyPattern(TDaysOfWeek({2}));
         },
         At(2026, 3, 10, 9), At(2026, 3, 17, 9)},
        {"MonthlyOnThe31st",
         [](TEvent& AEvent) {
             // The changed and deleted dates lie in March and May, which both have a 31st.
             Timed(AEvent, At(2026, 1, 31, 9));
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpMonthly);
             AEvent.SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpOneDay);
         },
         At(2026, 3, 31, 9), At(2026, 5, 31, 9)},
        {"YearlyFrom29February",
         [](TEvent& AEvent) {
             // 2028, 2032 and 2036 are leap years, so the changed and deleted dates are real 29ths
             // of February.
             Timed(AEvent, At(2028, 2, 29, 9));
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpAnnually);
             AEvent.SetAnnuallyPattern(TRecurrenceAnnuallyPattern::rapOneDayOfMonth);
         },
         At(2032, 2, 29, 9), At(2036, 2, 29, 9)},
        {"EveryThreeDaysAllDay",
         [](TEvent& AEvent) {
             Timed(AEvent, At(2026, 3, 2));
             // The end of an all-day event is the midnight after it, and 1440 is 24 times 60
             // minutes. Both replace the one-hour values from Timed(). With a frequency of 3 the
             // days are 2, 5 and 8 March.
             AEvent.SetEndTime(At(2026, 3, 3));
             AEvent.SetWholeDayFlag(true);
             AEvent.SetDurationMinutes(1440);
             AEvent.SetRecurrenceFrequency(3);
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
             AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
         },
         At(2026, 3, 5), At(2026, 3, 8)},
        {"WeeklyOnTuesdayFromASunday",
         [](TEvent& AEvent) {
             // 1 March 2026 is a Sunday, so the stored start is no occurrence; the first Tuesday
             // after it is 3 March.
             Timed(AEvent, At(2026, 3, 1, 9));
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
             AEvent.SetWeeklyPattern(TDaysOfWeek({2}));
         },
         At(2026, 3, 10, 9), At(2026, 3, 17, 9)},
        {"WeeklyOnMondayAndThursday",
         [](TEvent& AEvent) {
             // The series runs on 2, 5 and 9 March. The changed occurrence is a Thursday and the
             // deleted one a Monday, so both weekdays are covered.
             Timed(AEvent, At(2026, 3, 2, 9));
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
             AEvent.SetWeeklyPattern(TDaysOfWeek({1, 4}));
         },
         At(2026, 3, 5, 9), At(2026, 3, 9, 9)},
        {"EveryWorkdayFromASunday",
         [](TEvent& AEvent) {
             // Starts on a Sunday, outside the workdays set on the event; the first workday after
             // it is Monday 2 March.
             Timed(AEvent, At(2026, 3, 1, 9));
             AEvent.SetWorkdays(TDaysOfWeek({1, 2, 3, 4, 5}));
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
             AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryWorkday);
         },
         At(2026, 3, 3, 9), At(2026, 3, 4, 9)},
        {"OneTime", [](TEvent& AEvent) { Timed(AEvent, At(2026, 3, 3, 9)); }, 0, 0},
        {"LunarYearly",
         [](TEvent& AEvent) {
             // A year of this calendar is shorter than a Gregorian one: from 17 February 2026 to 6
             // February 2027 is 354 days, and from there to 26 January 2028 is 354 again.
             Timed(AEvent, At(2026, 2, 17, 9));
             AEvent.SetCalendarID(TCalendarMgr::Sole()->ItemByCalendarGUID(LunarGUID)->Key());
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpAnnually);
             AEvent.SetAnnuallyPattern(TRecurrenceAnnuallyPattern::rapOneDayOfMonth);
         },
         At(2027, 2, 6, 9), At(2028, 1, 26, 9)},
    };
}

// Holds the helpers that store a series, open its windows and describe it as text. The plain
// TEST_F at the end uses the fixture without a parameter, so nothing in here may call GetParam().
class SeriesRoundTripTest : public TEditorsFileTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override
    {
        TEditorsFileTest::SetUp();
        TXoOpPrompts::SetMsgBox(std::make_shared<TYesPrompts>());
    }
    void TearDown() override
    {
        // The editors are closed while the prompts are still answered and the base fixture is
        // still up; only then are both taken away.
        CloseEditors();
        TXoOpPrompts::SetMsgBox(nullptr);
        TEditorsFileTest::TearDown();
    }
    // Without AExtData the window edits the whole series; with an occurrence's scheduled time it
    // edits that occurrence. The check is an EXPECT because a fatal assertion cannot be used in a
    // function that returns a value.
    static TEditEventForm* Open(int32_t AKey, const QVariant& AExtData = {})
    {
        auto* form = dynamic_cast<TEditEventForm*>(
            TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TEvent::InfoClass(), AKey, NullID, AExtData)));
        EXPECT_NE(form, nullptr);
        return form;
    }
    static void Close(TEditInfoBaseForm* AForm)
    {
        AForm->actFileClose->trigger();
        // A form released with deleteLater() would otherwise live until the event loop runs.
        // Callers must treat the pointer as dead after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int32_t StoreSeries(const std::function<void(TEvent&)>& AMake)
    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        event->SetName(QStringLiteral("Series"));
        // Clearing first leaves the event in the default folder alone.
        event->Folders()->Clear();
        event->Folders()->Add(
            TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TEvent::InfoClass()->InfoTypeID())});
        AMake(*event);
        event->Save();
        return event->Key();
    }
    // Changes one occurrence and deletes another, each in its own window.
    void ChangeAndDelete(int32_t AKey, TDateTime AChanged, TDateTime ADeleted)
    {
        TEditEventForm* form = Open(AKey, QVariant(AChanged));
        // A fatal assertion leaves this helper but not the test that called it, so the caller
        // checks the stored result itself.
        ASSERT_TRUE(form->IsEditingOccurrence());
        form->GetEventInfo()->SetContent(QStringLiteral("Changed occurrence"));
        ASSERT_TRUE(form->SaveInfo());
        Close(form);
        form = Open(AKey, QVariant(ADeleted));
        ASSERT_TRUE(form->IsEditingOccurrence());
        form->actFileDelete->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The series' recurrence and its occurrences as stored.
    QString Snapshot(int32_t AKey)
    {
        // In SQL a null joined to text makes the whole text null, hence the COALESCE around
        // columns that may be null. It also keeps a null apart from a 0. The subject is left out
        // on purpose of the comparison, so a rename does not change the snapshot.
        const QString row =
            Scalar(
                QStringLiteral("SELECT C_RecurrencePattern || '|' || COALESCE(C_RecurrenceFrequency, 'null') || '|' || "
                               "COALESCE(C_RecurrenceSubPattern, 'null') || '|' || "
                               "COALESCE(C_RecurrenceFestivalIdentifier, 'null') || '|' || C_CalendarID || '|' || "
                               "C_Workdays || '|' || C_FirstDayOfWeek || '|' || "
                               "COALESCE(C_RecurrenceRangeType, 'null') || '|' || "
                               "COALESCE(C_RecurrenceStartDate, 'null') || '|' || "
                               "COALESCE(C_RecurrenceEndDate, 'null') || '|' || "
                               "COALESCE(C_RecurrenceTimes, 'null') || '|' || C_StartTime || '|' || C_EndTime || "
                               "'|' || C_AllDayFlag || '|' || C_HasSpecialItem || '|' || "
                               "COALESCE(CAST(C_DeletedEventItems AS VARCHAR(2000)), 'null') "
                               "FROM T_Event WHERE C_ID = %1")
                    .arg(AKey))
                .toString();
        // The inner query sorts by scheduled time, so two snapshots do not differ merely in the
        // order of their items.
        const QString items =
            Scalar(QStringLiteral("SELECT CAST(LIST(C_ScheduledTime || '=' || C_StartTime || '=' || "
                                  "COALESCE(CAST(C_CommentPlainText AS VARCHAR(200)), '')) AS VARCHAR(4000)) "
                                  "FROM (SELECT * FROM T_EventItem WHERE C_EventID = %1 ORDER BY C_ScheduledTime)")
                       .arg(AKey))
                .toString();
        return row + "\n" + items + "\n" + Occurrences(AKey);
    }
    // The stored series' first dates from its start: the deleted ones marked,
    // the changed ones with their own start.
    static QString Occurrences(int32_t AKey)
    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(AKey, false);
        auto* event = static_cast<TEvent*>(object.get());
        if (event->RecurrencePattern() == TRecurrencePattern::rpOnce)
            return QStringLiteral("once");
        const std::unique_ptr<TRecurrencePatternBase> pattern =
            TRecurrencePatternFactory::CreateRecurrencePattern(*event);
        QStringList dates;
        // The search looks for a date after the one given, so it begins a day early to let the
        // start day itself be found: for a start on 3 March it begins at 2 March.
        TDateTime from = event->GetRecurrenceStartDate() - 1;
        // The series have no end, so the walk needs a limit; twelve dates reach past the changed
        // and deleted ones of all the cases.
        for (int i = 0; i < 12; ++i) {
            const TDateTime due = pattern->GetNextDueDate(from);
            if (TDateUtils::InvalidDate(due))
                break;
            // Changed and deleted occurrences are looked up by their scheduled time, day plus
            // begin time: 10 March plus 0.375 is 10 March 09:00, even if the occurrence itself was
            // moved.
            const TDateTime scheduled = TDateUtils::DateOf(due) + TDateUtils::TimeOf(event->GetBeginTime());
            QString text = FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), scheduled);
            if (event->ItemDeleted(scheduled))
                text += QStringLiteral(" deleted");
            else if (const TEventItem* item = event->GetSpecialItem(scheduled))
                text +=
                    QStringLiteral(" changed ") + FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), item->StartTime());
            dates << text;
            from = scheduled;
        }
        return dates.join(QLatin1Char(','));
    }
};

TEST_P(SeriesRoundTripTest, ARenamedSeriesKeepsItsRecurrenceAndItsOccurrences)
{
    const TSeriesCase c = SeriesCases().at(GetParam());
    const int32_t key = StoreSeries(c.Make);
    if (c.Changed != 0) {
        ChangeAndDelete(key, c.Changed, c.Deleted);
        // as other clients and imports store a series without an end
        Exec({QStringLiteral("UPDATE T_Event SET C_RecurrenceEndDate = NULL, C_RecurrenceTimes = 0 WHERE C_ID = %1")
                  .arg(key)});
    }
    // Taken after the update above, so the null end date and the count of 0 are part of what must
    // survive.
    const QString before = Snapshot(key);
    if (c.Changed != 0) {
        // These checks make sure there is something to lose. If changing or deleting had failed,
        // two equal snapshots would prove nothing.
        ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EventItem WHERE C_EventID = %1").arg(key)).toInt(), 1)
            << before.toStdString();
        // Field 15, counted from 0, is the last column, the deleted occurrences. Without an end
        // index, section() returns everything from there on, including any further separators.
        ASSERT_NE(before.section('\n', 0, 0).section('|', 15), QStringLiteral("null")) << before.toStdString();
        ASSERT_TRUE(before.section('\n', 2).contains(QStringLiteral(" deleted"))) << before.toStdString();
        ASSERT_TRUE(before.section('\n', 2).contains(QStringLiteral(" changed "))) << before.toStdString();
    }

    TEditEventForm* form = Open(key);
    ASSERT_FALSE(form->IsEditingOccurrence());
    EXPECT_FALSE(form->IsModified()) << "right after opening";
    if (TRecurrenceSettingFrame* frame = form->RecurrenceSettingFrame()) {
        EXPECT_FALSE(frame->Modified()) << "the recurrence frame shows the stored pattern as it is";
    }
    // Visiting the page lets the recurrence frame show itself and be left again, which must not
    // count as an edit.
    form->pcMain->setCurrentWidget(form->tsRecurrence);
    form->pcMain->setCurrentWidget(form->tsGeneral);
    EXPECT_FALSE(form->IsModified()) << "shown and left untouched";
    // Cleared so that only what closing asks is counted.
    Messages.clear();
    MessageAnswer = mrYes;
    Close(form);
    EXPECT_TRUE(Messages.isEmpty()) << "no question on closing: " << Messages.join(" | ").toStdString();
    EXPECT_EQ(Snapshot(key), before);

    form = Open(key);
    form->pcMain->setCurrentWidget(form->tsRecurrence);
    form->pcMain->setCurrentWidget(form->tsGeneral);
    form->InfoObject()->SetName(QStringLiteral("Renamed series"));
    ASSERT_TRUE(form->SaveInfo());
    // Proves that the save reached the database; otherwise the unchanged snapshot below could
    // simply mean that nothing was written.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Subject FROM T_Event WHERE C_ID = %1").arg(key)).toString(),
              QStringLiteral("Renamed series"));
    EXPECT_EQ(Snapshot(key), before);
}

// The range follows the size of the list, so a case added there is run without a change here.
INSTANTIATE_TEST_SUITE_P(Series, SeriesRoundTripTest, ::testing::Range<size_t>(0, SeriesCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& AInfo) {
                             return std::string(SeriesCases().at(AInfo.param).Name);
                         });

TEST_F(SeriesRoundTripTest, ASeriesSavedAfterAnotherWindowSavedOneOfItsOccurrencesKeepsIt)
{
    const int32_t key = StoreSeries(SeriesCases().at(0).Make);
    // Opened before the occurrence is changed, so this window starts from a series that has no
    // changed occurrence yet.
    TEditEventForm* series = Open(key);
    series->pcMain->setCurrentWidget(series->tsRecurrence);
    series->pcMain->setCurrentWidget(series->tsGeneral);

    // the occurrence's window is a second window of the same editor class
    TDomainObjectPtr<> object = TEvent::ClassType()->Create(key, false);
    auto* event = static_cast<TEvent*>(object.get());
    // The item is found by its scheduled time, 09:00. Moving it to 11:00 leaves that key as it is,
    // which is why the check at the end asks for 09:00 and expects 11:00.
    TEventItem* item = event->SpecialItems()->EditSpecialItem(At(2026, 3, 10, 9));
    ASSERT_NE(item, nullptr);
    item->SetStartTime(At(2026, 3, 10, 11));
    item->SetEndTime(At(2026, 3, 10, 12));
    event->EnsureEditMode();
    // The setters above were called on the item, so the event is marked as modified explicitly
    // before it is saved.
    event->SetModified(true);
    event->Save();
    ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EventItem WHERE C_EventID = %1").arg(key)).toInt(), 1);

    series->InfoObject()->SetName(QStringLiteral("Renamed series"));
    ASSERT_TRUE(series->SaveInfo());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EventItem WHERE C_EventID = %1").arg(key)).toInt(), 1);
    // The row count alone would not show a changed time, so the event is created again from its
    // key and the moved start compared.
    TDomainObjectPtr<> reread = TEvent::ClassType()->Create(key, false);
    TEventItem* kept = static_cast<TEvent*>(reread.get())->GetSpecialItem(At(2026, 3, 10, 9));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->StartTime(), At(2026, 3, 10, 11));
}

} // namespace
