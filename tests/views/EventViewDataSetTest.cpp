// The event list's rows over a fixed clock: a repeating event shows its
// occurrence due at or after today, its last one once the series ended, a
// changed occurrence's own values; a date change moves the rows on; inline
// edits keep the series' times or change only the shown changed occurrence.

#include "DateTimeCore.h"
#include "Event.h"
#include "EventItem.h"
#include "EventViewDataSet.h"
#include "ViewsTestSupport.h"
#include "qvTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Tests the event list that gives a repeating event a single row, and shows in that row the
// occurrence that matters on the clock's day. The tests store events, open the list through
// AllEvents, move to a row by key and read the current event, and the current event item where the
// occurrence was changed. Edits made in a row are then compared with the event loaded afresh
// through Stored, because the times shown in a row may differ from those stored. The clock reads
// FNow, so a test moves time by setting that field and then asking the list to recalculate.
TDateTime At(int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDate(2026, AMonth, ADay) + EncodeTime(AHour, AMinute, 0, 0);
}

// Equal when less than a second apart, since dates with times are floating-point day counts and
// need not match to the last bit.
bool Same(TDateTime A, TDateTime B)
{
    return std::fabs(A - B) < 1.0 / SecsPerDay;
}

class EventViewDataSetTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        // Taken away before the base class tears down, as the clock function points to this
        // fixture.
        SetClock({});
        TViewsFileTest::TearDown();
    }

    static int32_t NewEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd,
                            const std::function<void(TEvent&)>& ASet = {})
    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        event->SetName(ASubject);
        event->SetStartTime(AStart);
        event->SetEndTime(AEnd);
        // Runs before Save, so the recurrence is stored together with the event; an empty function
        // must not be called, as that throws.
        if (ASet)
            ASet(*event);
        event->Save();
        return event->Key();
    }
    // Daily from 5 January at 09:00 for an hour; ended on AEnd when given.
    static int32_t NewDaily(const QString& ASubject, TDateTime AEnd = NullDateTime)
    {
        return NewEvent(ASubject, At(1, 5, 9), At(1, 5, 10), [AEnd](TEvent& AEvent) {
            AEvent.SetRecurrenceStartDate(At(1, 5));
            AEvent.SetRecurrenceFrequency(1);
            AEvent.SetRecurrenceRangeType(AEnd == NullDateTime ? TRecurrenceRangeType::rrtNoEndDate
                                                               : TRecurrenceRangeType::rrtEndByDate);
            if (AEnd != NullDateTime)
                AEvent.SetRecurrenceEndDate(AEnd);
            AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
            AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        });
    }
    // Asks for the list class registered for events instead of naming one, so the test gets
    // whatever class the lookup gives; Events then needs it to be a TEventViewDataSet.
    static TInfoViewDataSetPtr AllEvents()
    {
        return TInfoViewDataSet::GetInfoViewDataSetClass(TEvent::InfoClass())
            ->Create(nullptr, TEvent::InfoClass(), NullID, true, false, QStringLiteral("C_Subject"), false, {});
    }
    static TEventViewDataSet& Events(const TInfoViewDataSetPtr& AList)
    {
        return *dynamic_cast<TEventViewDataSet*>(AList.get());
    }
    // Loads the event by key into a new object, apart from the list's. The caller must hold the
    // returned pointer for as long as it uses the TEvent taken from it.
    static TDomainObjectPtr<> Stored(int32_t AKey) { return TEvent::ClassType()->Create(AKey, false); }

    TDateTime FNow = At(3, 10, 15);
};

} // namespace

TEST_F(EventViewDataSetTest, ARepeatingRowShowsItsNextOrLastOccurrenceAndAChangedOnesValues)
{
    const int32_t running = NewDaily(QStringLiteral("Running"));
    const int32_t ended = NewDaily(QStringLiteral("Ended"), At(2, 1));
    const int32_t once = NewEvent(QStringLiteral("Once"), At(4, 2, 14), At(4, 2, 15));
    const int32_t changed = NewDaily(QStringLiteral("Series"));
    {
        TDomainObjectPtr<> object = Stored(changed);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        TEventItem* item = event->EditSpecialItem(At(3, 10, 9));
        item->SetName(QStringLiteral("Changed today"));
        item->SetStartTime(At(3, 10, 11));
        item->SetEndTime(At(3, 10, 12));
        event->Save();
    }

    TInfoViewDataSetPtr list = AllEvents();
    TEventViewDataSet& events = Events(list);
    // The clock says 15:00 but the list's time is midnight of that day. That is why the 09:00
    // occurrence of 10 March, already over, is still the one shown.
    ASSERT_TRUE(Same(events.CurrentTime(), At(3, 10)));
    struct TCase {
        int32_t Key;
        const char* Name;
        TDateTime Start, End;
        bool ChangedItem;
    };
    // "Ended" has the end date 1 February, and that day still counts: its last occurrence is 1
    // February 09:00. "Changed today" was scheduled at 09:00 and shows its own 11:00 to 12:00; it
    // is the one row with an event item.
    const TCase cases[] = {
        {running, "Running", At(3, 10, 9), At(3, 10, 10), false},
        {ended, "Ended", At(2, 1, 9), At(2, 1, 10), false},
        {once, "Once", At(4, 2, 14), At(4, 2, 15), false},
        {changed, "Changed today", At(3, 10, 11), At(3, 10, 12), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GoTo(events, c.Key);
        EXPECT_EQ(CurrentName(events), QString::fromLatin1(c.Name));
        EXPECT_TRUE(Same(events.CurrEvent()->StartTime(), c.Start)) << events.CurrEvent()->StartTime();
        EXPECT_TRUE(Same(events.CurrEvent()->EndTime(), c.End)) << events.CurrEvent()->EndTime();
        EXPECT_EQ(events.CurrEventItem() != nullptr, c.ChangedItem);
    }

    // The next day the running series and the changed one move on.
    FNow = At(3, 11, 8);
    events.RecalcTimeDependentValues();
    GoTo(events, running);
    EXPECT_TRUE(Same(events.CurrEvent()->StartTime(), At(3, 11, 9)));
    GoTo(events, changed);
    // The occurrence of 11 March was never changed, so the name and time come from the series
    // again and the item is gone. Values left over from the changed occurrence would show here.
    EXPECT_EQ(CurrentName(events), QStringLiteral("Series"));
    EXPECT_TRUE(Same(events.CurrEvent()->StartTime(), At(3, 11, 9)));
    EXPECT_EQ(events.CurrEventItem(), nullptr);

    // The stored series kept its own times.
    TDomainObjectPtr<> stored = Stored(running);
    EXPECT_TRUE(Same(static_cast<TEvent*>(stored.get())->StartTime(), At(1, 5, 9)));
}

TEST_F(EventViewDataSetTest, AnInlineEditKeepsTheSeriesTimesOrChangesOnlyTheShownChangedOccurrence)
{
    const int32_t series = NewDaily(QStringLiteral("Series"));
    const int32_t changed = NewDaily(QStringLiteral("Other series"));
    {
        TDomainObjectPtr<> object = Stored(changed);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        // Only the name is changed, so the occurrence keeps its scheduled time and is the one due
        // on the clock's day.
        event->EditSpecialItem(At(3, 10, 9))->SetName(QStringLiteral("Shown occurrence"));
        event->Save();
    }
    TInfoViewDataSetPtr list = AllEvents();
    TEventViewDataSet& events = Events(list);

    GoTo(events, series);
    events.Edit();
    events.CurrEvent()->SetName(QStringLiteral("Renamed series"));
    events.Post();
    {
        TDomainObjectPtr<> object = Stored(series);
        auto* event = static_cast<TEvent*>(object.get());
        EXPECT_EQ(event->Name(), QStringLiteral("Renamed series"));
        // While it was edited, the row showed 10 March 09:00. Had Post written that time to the
        // event, the series would have lost its first day, 5 January.
        EXPECT_TRUE(Same(event->StartTime(), At(1, 5, 9)));
        EXPECT_TRUE(Same(event->EndTime(), At(1, 5, 10)));
    }

    GoTo(events, changed);
    // The rest depends on the row showing the changed occurrence; on a plain row the same edit
    // would rename the series, as above.
    ASSERT_NE(events.CurrEventItem(), nullptr);
    events.Edit();
    events.CurrEvent()->SetName(QStringLiteral("Renamed occurrence"));
    events.Post();
    {
        TDomainObjectPtr<> object = Stored(changed);
        auto* event = static_cast<TEvent*>(object.get());
        // The new name went to the occurrence of 10 March, and the series keeps its own name and
        // times.
        EXPECT_EQ(event->Name(), QStringLiteral("Other series"));
        ASSERT_NE(event->GetSpecialItem(At(3, 10, 9)), nullptr);
        EXPECT_EQ(event->GetSpecialItem(At(3, 10, 9))->Name(), QStringLiteral("Renamed occurrence"));
        EXPECT_TRUE(Same(event->StartTime(), At(1, 5, 9)));
    }
}

TEST_F(EventViewDataSetTest, AnInlineEditThatFailsTheCheckStaysInEditAndSavesNothing)
{
    const int32_t once = NewEvent(QStringLiteral("Once"), At(4, 2, 14), At(4, 2, 15));
    TInfoViewDataSetPtr list = AllEvents();
    TEventViewDataSet& events = Events(list);
    GoTo(events, once);
    events.Edit();
    events.CurrEvent()->SetName(QStringLiteral("Moved"));
    // The end stays at 2 April 15:00, so the event would now start 23 hours after it ends, and
    // Post must refuse it.
    events.CurrEvent()->SetStartTime(At(4, 3, 14));
    EXPECT_ANY_THROW(events.Post());
    EXPECT_EQ(events.DataSet()->State(), TDataSetState::dsEdit);
    // Loaded afresh, because the list's own object still holds the rejected name.
    TDomainObjectPtr<> stored = Stored(once);
    EXPECT_EQ(stored->Name(), QStringLiteral("Once"));
    // The failed Post left the row in edit, so the edit is dropped before the list goes.
    events.DataSet()->Cancel();
}
