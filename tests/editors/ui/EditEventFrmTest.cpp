// The event editor over the fixture file with a fixed clock: the rules that
// tie start, end, duration and the all-day flag together, the reminder lead
// times, one occurrence of a series edited and deleted on its own, the
// recurrence page, labels deleted elsewhere, and the attendees of two users on
// one file served by a local Firebird server.

#include "EditEventFrm.h"
#include "EditorsFileTest.h"
#include "EditInfoAssociatedInfosFram.h"
#include "EditorsUIRegistration.h"
#include "CustomFields.h"
#include "Event.h"
#include "EventGateway.h"
#include "EventItem.h"
#include "EventLabel.h"
#include "EventTaskAttachmentFram.h"
#include "EventTaskUtils.h"
#include "ServedFixtureFileTest.h"
#include "FixtureDataFile.h"
#include "FormatDateTime.h"
#include "InfoCustomFieldsFram.h"
#include "InfoTypes.h"
#include "Options.h"
#include "OptionsNotificationMgr.h"
#include "RecordsRegistration.h"
#include "RecurrenceInfo.h"
#include "RecurrenceSettingFrm.h"
#include "TimeComboBox.h"
#include "UserInput.h"
#include "ViewsRegistration.h"
#include "ViewsTestSupport.h"
#include "XoOpPrompts.h"
#include "qvDBColorImageComboBox.h"
#include "qvDateEdit.h"
#include "qvDateUtils.h"
#include "qvDialogAnswers.h"
#include "qvFIBConnection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The year is fixed at 2026, the year of the fixture clock too, so weekdays and "past or future"
// come out the same on every run. The result is midnight of that day.
TDateTime Day(int AMonth, int ADay)
{
    return EncodeDate(2026, AMonth, ADay);
}

// A moment is the day plus a fraction of a day, so At(3, 12, 11, 30) is 12 March 2026 at 11:30.
// Leaving out the minute gives the full hour.
TDateTime At(int AMonth, int ADay, int AHour, int AMinute = 0)
{
    return Day(AMonth, ADay) + EncodeTime(AHour, AMinute, 0, 0);
}

// Typed and expected texts both go through the formatter instead of being written as literals, so
// the tests do not depend on one particular time format.
QString TimeText(int AHour, int AMinute = 0)
{
    return TDateUtils::FormatShortTime(EncodeTime(AHour, AMinute, 0, 0));
}

// Two moments within half a minute.
::testing::AssertionResult SameMinute(TDateTime AActual, TDateTime AExpected)
{
    // The difference is in days, so multiplying by the minutes of a day gives minutes. Fractions
    // such as 10/24 have no exact binary form, and a moment reached by adding a duration may
    // differ in its last bits from one built by At(); comparing with == would fail on that.
    if (std::abs(AActual - AExpected) * MinsPerDay < 0.5)
        return ::testing::AssertionSuccess();
    // The texts stop at the minute, so two moments 40 seconds apart can fail and still be printed
    // alike.
    return ::testing::AssertionFailure() << FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), AActual).toStdString()
                                         << " instead of "
                                         << FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), AExpected).toStdString();
}

// deleteLater() waits for an event loop, and the tests run none. Sending the DeferredDelete events
// by hand, with nullptr for every receiver, destroys the waiting objects now, so a QPointer or the
// next case sees the window really gone.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The delete question of the editors: answered yes, recorded.
class TYesPromptBox : public IMsgBoxWithDontShowAgainOption {
public:
    // Returning true lets a delete go through without a person at the screen. The title is
    // dropped, and the don't-show-again flag is left as the caller passed it.
    bool ShowYesNo(const QString&, const QString& AMessage, bool&) override
    {
        Asked << AMessage;
        return true;
    }
    // Notices land in the same list as questions, so a test that counts Asked counts both.
    void ShowInfo(const QString&, const QString& AMessage, bool&) override { Asked << AMessage; }
    QStringList Asked;
};

int32_t EventKind()
{
    return TEvent::InfoClass()->InfoTypeID();
}

// Creates and saves one event and returns its key, since the object itself dies with this
// function; tests reopen it through Open() or Stored(). ASet runs after the name, times and folder
// are set and before the save, so it can override any of them. The name set here is what the tests
// read back as Content().
int32_t NewEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd, const std::function<void(TEvent&)>& ASet = {})
{
    TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
    auto* event = static_cast<TEvent*>(object.get());
    event->EnsureEditMode();
    event->SetName(ASubject);
    event->SetStartTime(AStart);
    event->SetEndTime(AEnd);
    // Clearing first leaves the event in exactly one folder, the default one for events, whatever
    // a new record starts with.
    event->Folders()->Clear();
    event->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(EventKind())});
    // Calling an empty std::function throws, and the default argument is an empty one.
    if (ASet)
        ASet(*event);
    event->Save();
    return event->Key();
}

// Every day from 2 March 2026 at 09:00 for an hour.
void MakeDaily(TEvent& AEvent)
{
    // Only the rule of the series is set here. The 09:00 and the hour come from the start and end
    // that the caller gives NewEvent, and a caller that wants another start date, begin time or
    // duration sets it after this call.
    AEvent.SetRecurrenceStartDate(Day(3, 2));
    AEvent.SetRecurrenceFrequency(1);
    AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
}

// Creates a separate object for the key, so that a check looks at what was saved and not at the
// record the window is holding. Its values are those of the moment of the call; after another save
// a test has to call this again.
TDomainObjectPtr<TEvent> Stored(int32_t AKey)
{
    TDomainObjectPtr<> object = TEvent::ClassType()->Create(AKey, false);
    // release() hands the ownership over to the typed pointer, so the record is freed once. The
    // cast is unchecked and relies on TEvent::ClassType() creating a TEvent.
    return TDomainObjectPtr<TEvent>(static_cast<TEvent*>(object.release()));
}

// Adds two things to the base fixture: a message box that answers by itself and a clock that
// stands still. Both are installed for the whole process, so TearDown has to take them out again.
class EditEventFrmTest : public TEditorsFileTest {
protected:
    void SetUp() override
    {
        TEditorsFileTest::SetUp();
        FPrompts = std::make_shared<TYesPromptBox>();
        TXoOpPrompts::SetMsgBox(FPrompts);
        // The lambda reads FNow at each call, so a test moves the time by assigning FNow. It holds
        // a pointer to this fixture and must not outlive it, which is why TearDown sets an empty
        // clock.
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        // The editors go first, while the message box and the clock they may still use are in
        // place; the base class, set up first, is torn down last.
        CloseEditors();
        TXoOpPrompts::SetMsgBox(nullptr);
        SetClock({});
        TEditorsFileTest::TearDown();
    }
    // AExtData picks what is edited: a date-time opens the occurrence of a series scheduled for
    // that moment, and an empty value opens the event or the whole series. A window of another
    // type comes back as nullptr.
    static TEditEventForm* Open(int32_t AKey, const QVariant& AExtData = {})
    {
        auto* form = dynamic_cast<TEditEventForm*>(
            TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TEvent::InfoClass(), AKey, NullID, AExtData)));
        // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that
        // returns void. The failure is recorded and nullptr still reaches the caller.
        EXPECT_NE(form, nullptr);
        return form;
    }
    // setEditText() changes only the text in the box, so the form's handler is called directly to
    // make it take the text. TypeEndTime() works the same way.
    static void TypeStartTime(TEditEventForm& AForm, const QString& AText)
    {
        AForm.cbStartTime->setEditText(AText);
        AForm.cbStartTimePropertiesEditValueChanged();
    }
    static void TypeEndTime(TEditEventForm& AForm, const QString& AText)
    {
        AForm.cbEndTime->setEditText(AText);
        AForm.cbEndTimePropertiesEditValueChanged();
    }

    // 10 March 2026, 08:00. Events on 12 March lie ahead of it, and a daily series from 2 March
    // has already begun.
    TDateTime FNow = At(3, 10, 8);
    // Ownership is shared with TXoOpPrompts, so a test can read Asked while the box is installed.
    std::shared_ptr<TYesPromptBox> FPrompts;
};

// ----- Times

struct TTimeCase {
    const char* Name;
    TDateTime Start;
    // For an all-day event this is the midnight after its last day: the day 12 March runs from 12
    // March 00:00 to 13 March 00:00.
    TDateTime End;
    bool AllDay;
    // May be empty; such a case checks how a stored event is shown and that a save leaves it as it
    // was.
    std::function<void(TEditEventForm&)> Act;
    TDateTime SavedStart;
    TDateTime SavedEnd;
    bool SavedAllDay;
    // shown after the action: start date, end date, start and end time texts
    // (an empty text is not checked)
    TDateTime ShownStartDate;
    // For an all-day event this is the last day itself, one day before the stored end: an end
    // stored as 13 March 00:00 is shown as 12 March.
    TDateTime ShownEndDate;
    QString ShownStartTime;
    QString ShownEndTime;
    // In minutes. The mark for "not checked" is -1 because 0 is a real result: an end typed before
    // the start leaves an event of no length.
    int64_t ShownDuration = -1;
};

// Each case takes the same path: store an event, open it, act on the controls, check what they
// show, save, and read the record back. The controls are checked before the save, so what they
// show is the form's own reaction and not the effect of a reload.
TEST_F(EditEventFrmTest, TheTimeRulesTieStartEndDurationAndTheAllDayFlagTogether)
{
    // Two rows in numbers: 10:00-11:30 lasts 90 minutes, so a start of 14:00 gives an end of
    // 15:30; with the end typed as 09:00 instead, the start follows to 09:00 and the duration
    // becomes 0. A row that leaves out the last value does not check the duration.
    const TTimeCase cases[] = {
        {"an all-day day shows one date and stores the midnight after it", Day(3, 12), Day(3, 13), true, {},
         Day(3, 12), Day(3, 13), true, Day(3, 12), Day(3, 12), {}, {}},
        {"an all-day end date two days on stores the midnight after it", Day(3, 12), Day(3, 13), true,
         [](TEditEventForm& AForm) { AForm.edtEndDate->SetDate(Day(3, 14)); }, Day(3, 12), Day(3, 15), true,
         Day(3, 12), Day(3, 14), {}, {}},
        {"ticking all day on 10:00-11:00 saves the whole day", At(3, 12, 10), At(3, 12, 11), false,
         [](TEditEventForm& AForm) {
             AForm.cbWholeDayFlag->setChecked(true);
             // isHidden() tells whether the widget itself was hidden. isVisible() would also be
             // false when merely its window or page is not showing.
             EXPECT_TRUE(AForm.cbStartTime->isHidden());
             EXPECT_TRUE(AForm.cbEndTime->isHidden());
         },
         Day(3, 12), Day(3, 13), true, Day(3, 12), Day(3, 12), {}, {}},
        {"a moved start keeps the duration", At(3, 12, 10), At(3, 12, 11, 30), false,
         [](TEditEventForm& AForm) { TypeStartTime(AForm, TimeText(14)); }, At(3, 12, 14), At(3, 12, 15, 30), false,
         Day(3, 12), Day(3, 12), TimeText(14), TimeText(15, 30), 90},
        {"a moved start date moves the end with it", At(3, 12, 10), At(3, 12, 11, 30), false,
         [](TEditEventForm& AForm) { AForm.edtStartDate->SetDate(Day(3, 20)); }, At(3, 20, 10), At(3, 20, 11, 30),
         false, Day(3, 20), Day(3, 20), TimeText(10), TimeText(11, 30), 90},
        {"an end before the start moves the start to it", At(3, 12, 10), At(3, 12, 11, 30), false,
         [](TEditEventForm& AForm) { TypeEndTime(AForm, TimeText(9)); }, At(3, 12, 9), At(3, 12, 9), false,
         Day(3, 12), Day(3, 12), TimeText(9), TimeText(9), 0},
        {"the 45-minute item sets the end", At(3, 12, 10), At(3, 12, 11), false,
         [](TEditEventForm& AForm) {
             // The items carry their minutes as 64-bit data, so the search uses that type and does
             // not depend on the item's wording.
             const int item = AForm.cbDuration->findData(QVariant::fromValue<qlonglong>(45));
             // A failure here leaves the lambda, not the test; the checks after the action still
             // run for this case.
             ASSERT_GE(item, 0);
             AForm.cbDuration->setCurrentIndex(item);
             // Choosing an item from code does not emit activated(), the signal of a user's
             // choice, so the handler is called directly.
             AForm.cbDurationPropertiesEditValueChanged();
         },
         At(3, 12, 10), At(3, 12, 10, 45), false, Day(3, 12), Day(3, 12), TimeText(10), TimeText(10, 45), 45},
        {"a stored 50 minutes is an extra item", At(3, 12, 10), At(3, 12, 10, 50), false, {}, At(3, 12, 10),
         At(3, 12, 10, 50), false, Day(3, 12), Day(3, 12), TimeText(10), TimeText(10, 50), 50},
        {"a start time that is no time is refused and the old one kept", At(3, 12, 10), At(3, 12, 11), false,
         [](TEditEventForm& AForm) { TypeStartTime(AForm, QStringLiteral("abc")); }, At(3, 12, 10), At(3, 12, 11),
         false, Day(3, 12), Day(3, 12), TimeText(10), TimeText(11), 60},
        {"an end time that is no time is refused and the old one kept", At(3, 12, 10), At(3, 12, 11), false,
         [](TEditEventForm& AForm) { TypeEndTime(AForm, QStringLiteral("25:99x")); }, At(3, 12, 10), At(3, 12, 11),
         false, Day(3, 12), Day(3, 12), TimeText(10), TimeText(11), 60},
    };
    for (const TTimeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The all-day flag is set through the callback, after the start and end and before the
        // event is saved.
        const int32_t key = NewEvent(QStringLiteral("Times"), c.Start, c.End,
                                     [&c](TEvent& AEvent) { AEvent.SetWholeDayFlag(c.AllDay); });
        TEditEventForm* form = Open(key);
        ASSERT_NE(form, nullptr);
        if (c.Act)
            c.Act(*form);
        EXPECT_TRUE(SameMinute(form->edtStartDate->Date(), c.ShownStartDate));
        EXPECT_TRUE(SameMinute(form->edtEndDate->Date(), c.ShownEndDate));
        if (!c.ShownStartTime.isEmpty()) {
            EXPECT_EQ(form->cbStartTime->currentText(), c.ShownStartTime);
        }
        if (!c.ShownEndTime.isEmpty()) {
            EXPECT_EQ(form->cbEndTime->currentText(), c.ShownEndTime);
        }
        if (c.ShownDuration >= 0) {
            EXPECT_EQ(form->cbDuration->currentData().toLongLong(), c.ShownDuration);
        }
        // A case without an action changes nothing. Marking the record as modified gives the save
        // something to write, so the stored values are checked there as well.
        form->Event()->SetModified(true);
        ASSERT_TRUE(form->SaveInfo());
        TDomainObjectPtr<TEvent> stored = Stored(key);
        EXPECT_TRUE(SameMinute(stored->StartTime(), c.SavedStart));
        EXPECT_TRUE(SameMinute(stored->EndTime(), c.SavedEnd));
        EXPECT_EQ(stored->WholeDayFlag(), c.SavedAllDay);
        // The window is given up before the next case opens its record. A closed window can wait
        // in the pool and be handed out again, so the next case may get this very window with
        // another event in it.
        form->Close();
        FlushDeletes();
    }
}

TEST_F(EditEventFrmTest, AStartLaterThanTheEndIsRefusedAndTheWindowKeepsTheEdits)
{
    const int32_t key = NewEvent(QStringLiteral("Backwards"), At(3, 12, 10), At(3, 12, 11));
    TEditEventForm* form = Open(key);
    // written straight into the record: the controls never allow it
    form->Event()->SetStartTime(At(3, 12, 12));
    EXPECT_FALSE(form->SaveInfo() && !Messages.isEmpty() && Stored(key)->StartTime() == At(3, 12, 12));
    // The file still has 10:00 although the record in the window says 12:00, an hour after its
    // end. The record also stays marked as modified, so the edit is still pending.
    EXPECT_TRUE(SameMinute(Stored(key)->StartTime(), At(3, 12, 10)));
    EXPECT_TRUE(form->Event()->Modified());
}

// ----- Reminder

TEST_F(EditEventFrmTest, TheReminderShowsTheLargestUnitAndAnUntouchedAmountFollowsTheUnit)
{
    const int32_t key = NewEvent(QStringLiteral("Remind"), At(3, 12, 10), At(3, 12, 11), [](TEvent& AEvent) {
        AEvent.SetRemindType(TRemindType::rtBeforeStartTime);
        AEvent.SetRemindBeforeMinutes(30);
    });
    TEditEventForm* form = Open(key);
    // Reads the item's data and not its text, so the check does not depend on the unit's wording.
    auto unitOf = [form] { return static_cast<TTimeUnit>(form->cbRemindBeforeTimeUnit->currentData().toInt()); };
    // 30 minutes are not a whole number of hours, so the minute is the largest unit that shows
    // them without a fraction.
    EXPECT_EQ(form->cbRemindBeforeTimeAmount->currentText(), QStringLiteral("30"));
    EXPECT_EQ(unitOf(), TTimeUnit::tuMinute);

    // the untouched default amount of minutes: switching to hours gives 1 hour
    form->cbRemindBeforeTimeUnit->setCurrentIndex(
        form->cbRemindBeforeTimeUnit->findData(static_cast<int>(TTimeUnit::tuHour)));
    form->cbRemindBeforeTimeUnitPropertiesEditValueChanged();
    EXPECT_EQ(form->cbRemindBeforeTimeAmount->currentText(), QStringLiteral("1"));
    // The record counts in minutes whatever unit is shown: 1 in the box with hours chosen is 60
    // here.
    EXPECT_EQ(form->Event()->RemindBeforeMinutes(), 60);

    // 120 minutes typed show as 2 hours
    form->cbRemindBeforeTimeUnit->setCurrentIndex(
        form->cbRemindBeforeTimeUnit->findData(static_cast<int>(TTimeUnit::tuMinute)));
    // The amount is read together with the unit chosen just before it: 120 with minutes is 2 times
    // 60 with nothing left over, so the box changes to 2 and the unit to hours.
    form->cbRemindBeforeTimeAmount->setEditText(QStringLiteral("120"));
    form->cbRemindBeforeTimeAmountPropertiesEditValueChanged();
    EXPECT_EQ(form->cbRemindBeforeTimeAmount->currentText(), QStringLiteral("2"));
    EXPECT_EQ(unitOf(), TTimeUnit::tuHour);
    EXPECT_EQ(form->Event()->RemindBeforeMinutes(), 120);

    // a typed amount stays when the unit changes
    form->cbRemindBeforeTimeUnit->setCurrentIndex(
        form->cbRemindBeforeTimeUnit->findData(static_cast<int>(TTimeUnit::tuDay)));
    form->cbRemindBeforeTimeUnitPropertiesEditValueChanged();
    // The amount counts as typed after the step above, so 2 hours become 2 days, or 2880 minutes,
    // where an untouched amount would have started again with the new unit.
    EXPECT_EQ(form->Event()->RemindBeforeMinutes(), 2 * 1440);

    // more than five digits never get in
    EXPECT_NE(form->cbRemindBeforeTimeAmount->validator(), nullptr);
    // validate() takes its arguments by reference, hence the variables. Invalid is the answer that
    // matters: a line edit refuses a key that leads to it, but lets one through that leads to
    // Intermediate.
    QString text = QStringLiteral("123456");
    int pos = 0;
    EXPECT_EQ(form->cbRemindBeforeTimeAmount->validator()->validate(text, pos), QValidator::Invalid);
    text = QStringLiteral("12a");
    EXPECT_EQ(form->cbRemindBeforeTimeAmount->validator()->validate(text, pos), QValidator::Invalid);

    // unticking the reminder disables the amount and unit
    form->cbRemindFlag->setChecked(false);
    EXPECT_EQ(form->Event()->RemindType(), TRemindType::rtNoRemind);
    EXPECT_FALSE(form->cbRemindBeforeTimeAmount->isEnabled());
    EXPECT_FALSE(form->cbRemindBeforeTimeUnit->isEnabled());
}

TEST_F(EditEventFrmTest, AnAllDayToggleShowsAndSavesTheRememberedLeadTimeOfTheNewMode)
{
    // Set before the window opens, so that it already knows both lead times: 15 minutes from the
    // event and 1440 from the option for all-day events.
    TOptions::Sole()->SetDefaultRemindAllDayEventBeforeMinutes(1440);
    const int32_t key = NewEvent(QStringLiteral("Lead"), At(3, 12, 10), At(3, 12, 11), [](TEvent& AEvent) {
        AEvent.SetRemindType(TRemindType::rtBeforeStartTime);
        AEvent.SetRemindBeforeMinutes(15);
    });
    TEditEventForm* form = Open(key);
    EXPECT_EQ(form->RemindBeforeMinutes(), 15);
    EXPECT_EQ(form->RemindAllDayBeforeMinutes(), 1440);
    form->cbWholeDayFlag->setChecked(true);
    // 1440 minutes are exactly one day, so they show as 1 with the unit day.
    EXPECT_EQ(form->cbRemindBeforeTimeAmount->currentText(), QStringLiteral("1"));
    EXPECT_EQ(form->cbRemindBeforeTimeUnit->currentData().toInt(), static_cast<int>(TTimeUnit::tuDay));
    // No SetModified() is needed here: ticking the all-day box is itself the change that gets
    // saved.
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key)->RemindBeforeMinutes(), 1440) << "the shown lead time is the saved one";

    // back to timed: the timed lead time comes back
    form->cbWholeDayFlag->setChecked(false);
    // The timed lead time survives both the toggle and the save in between, although the stored
    // record now holds 1440.
    EXPECT_EQ(form->cbRemindBeforeTimeAmount->currentText(), QStringLiteral("15"));
    EXPECT_EQ(form->Event()->RemindBeforeMinutes(), 15);
}

TEST_F(EditEventFrmTest, SavingAnAllDayEventWithAReminderRemembersItsLeadTimeForAllDayEvents)
{
    // The option starts at 60, different from the event's 2880, so the value checked at the end
    // can only have come from saving the event.
    TOptions::Sole()->SetDefaultRemindAllDayEventBeforeMinutes(60);
    const int32_t key = NewEvent(QStringLiteral("AllDay"), Day(3, 12), Day(3, 13), [](TEvent& AEvent) {
        AEvent.SetWholeDayFlag(true);
        AEvent.SetRemindType(TRemindType::rtBeforeStartTime);
        AEvent.SetRemindBeforeMinutes(2880);
    });
    TEditEventForm* form = Open(key);
    form->Event()->SetModified(true);
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(TOptions::Sole()->DefaultRemindAllDayEventBeforeMinutes(), 2880);
}

// ----- Occurrences and the recurrence page

TEST_F(EditEventFrmTest, AnOccurrenceIsEditedAloneWithTheGroupedCommandsAndTheRecurrencePageOff)
{
    const int32_t key = NewEvent(QStringLiteral("Standup"), At(3, 2, 9), At(3, 2, 10), MakeDaily);
    // The scheduled start identifies the occurrence. It still finds the occurrence after the user
    // has moved it to another time, and that is why the lookups below use 09:00 and not 11:00.
    const TDateTime scheduled = At(3, 11, 9);
    TEditEventForm* form = Open(key, QVariant(scheduled));
    ASSERT_TRUE(form->IsEditingOccurrence());
    EXPECT_FALSE(form->pcMain->isTabVisible(form->pcMain->indexOf(form->tsRecurrence)));
    // These commands act on what belongs to the whole event, such as its folder, categories,
    // contacts and attachments, so they are off while one occurrence is edited.
    for (QAction* action : {form->actEditCopyTo, form->actEditFolder, form->actEditCategory, form->actEditContact,
                            form->actEditAttachFile, form->actEditAddLinkToFile})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(form->fraContactsCategories->ReadOnly());
    EXPECT_TRUE(form->AttachmentFrame()->ReadOnly());
    // An occurrence has times of its own, so the time fields show; for the whole series they are
    // hidden.
    EXPECT_FALSE(form->pnlTimeInfo->isHidden());
    EXPECT_TRUE(SameMinute(form->edtStartDate->Date(), Day(3, 11)));
    EXPECT_EQ(form->cbStartTime->currentText(), TimeText(9));

    form->edtContent->setText(QStringLiteral("Standup moved"));
    // setText() does not emit textEdited(), the signal of a user's typing, so the text is also
    // written into the edited object. For an occurrence, GetEventInfo() leads to the occurrence:
    // the checks below find the new text in the special item while the series keeps its own.
    form->GetEventInfo()->SetContent(QStringLiteral("Standup moved"));
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("Standup moved"))) << form->windowTitle().toStdString();
    TypeStartTime(*form, TimeText(11));
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_TRUE(form->IsEditingOccurrence()) << "the saved occurrence stays bound";
    {
        // The series must come through untouched, with its old subject and its first day at 09:00;
        // the changes are in the special item.
        TDomainObjectPtr<TEvent> stored = Stored(key);
        EXPECT_EQ(stored->Content(), QStringLiteral("Standup"));
        EXPECT_TRUE(SameMinute(stored->StartTime(), At(3, 2, 9)));
        TEventItem* item = stored->GetSpecialItem(scheduled);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Content(), QStringLiteral("Standup moved"));
        EXPECT_TRUE(SameMinute(item->StartTime(), At(3, 11, 11)));
        // The occurrence lasted an hour, so with the start moved to 11:00 it ends at 12:00.
        EXPECT_TRUE(SameMinute(item->EndTime(), At(3, 11, 12)));
    }

    // delete from this window: the occurrence goes, the series stays
    form->GetEventInfo()->SetContent(QStringLiteral("to go"));
    form->actFileDelete->trigger();
    FlushDeletes();
    // One prompt in all, although the window held an unsaved text when the delete was triggered.
    EXPECT_EQ(FPrompts->Asked.size(), 1);
    TDomainObjectPtr<TEvent> stored = Stored(key);
    EXPECT_FALSE(stored->IsNew());
    EXPECT_EQ(stored->Content(), QStringLiteral("Standup"));
    EXPECT_TRUE(stored->ItemDeleted(scheduled));
    // The day after is checked as well, so that a delete reaching beyond the one occurrence would
    // show.
    EXPECT_FALSE(stored->ItemDeleted(At(3, 12, 9)));
}

TEST_F(EditEventFrmTest, DeletingAnUntouchedOccurrenceTakesItOutOfTheSeries)
{
    const int32_t key = NewEvent(QStringLiteral("Standup"), At(3, 2, 9), At(3, 2, 10), MakeDaily);
    const TDateTime scheduled = At(3, 13, 9);
    // The delete closes the window and may destroy it. A QPointer turns to nullptr then, where a
    // plain pointer would dangle.
    QPointer<TEditEventForm> form = Open(key, QVariant(scheduled));
    // An occurrence with no special item counts as new, even though its series is stored. Deleting
    // it must still write to the series that this day is left out.
    ASSERT_TRUE(form->IsNewInfo()) << "never saved on its own";
    form->actFileDelete->trigger();
    FlushDeletes();
    // Either outcome is accepted: the window is destroyed, or it is kept but no longer shown.
    EXPECT_TRUE(!form || !form->Showing());
    EXPECT_TRUE(Stored(key)->ItemDeleted(scheduled));
}

TEST_F(EditEventFrmTest, TheWholeSeriesShowsItsRecurrenceAndNoTimes)
{
    const int32_t key = NewEvent(QStringLiteral("Series"), At(3, 2, 9), At(3, 2, 10), MakeDaily);
    TEditEventForm* form = Open(key);
    EXPECT_FALSE(form->IsEditingOccurrence());
    EXPECT_TRUE(form->cbRecurrenceFlag->isChecked());
    EXPECT_TRUE(form->pnlTimeInfo->isHidden());
    EXPECT_FALSE(form->pnlRecurrenceInfo->isHidden());
    // Compared with the frame's own description and not with a fixed text, so the label and the
    // page cannot drift apart.
    EXPECT_TRUE(form->lblRecurrenceInfo->text().contains(form->RecurrenceSettingFrame()->GetDescriptionOfRecurrenceInfo()));
    // The first occurrence ended on 2 March, eight days before the fixture's clock, so a one-time
    // event with these times would show the notice.
    EXPECT_TRUE(form->pnlOverdueInfo->isHidden()) << "a series is never overdue";
    EXPECT_TRUE(form->cbRecurrenceFlag->isEnabled());
}

TEST_F(EditEventFrmTest, UntickingTheRecurrenceMovesTheFirstOccurrencesTimesIntoTheEvent)
{
    // The event's own times, 2 March 09:00-10:00, differ on purpose from those of the recurrence,
    // 16 March 14:00 for 45 minutes. That way the result shows which of the two was taken. The
    // start date is set after MakeDaily(), which sets 2 March.
    const int32_t key = NewEvent(QStringLiteral("Series"), At(3, 2, 9), At(3, 2, 10), [](TEvent& AEvent) {
        MakeDaily(AEvent);
        AEvent.SetRecurrenceStartDate(Day(3, 16));
        AEvent.SetBeginTime(EncodeTime(14, 0, 0, 0));
        AEvent.SetDurationMinutes(45);
    });
    TEditEventForm* form = Open(key);
    form->pcMain->setCurrentWidget(form->tsRecurrence);
    form->cbRecurrenceFlag->setChecked(false);
    EXPECT_TRUE(SameMinute(form->Event()->StartTime(), At(3, 16, 14)));
    EXPECT_TRUE(SameMinute(form->Event()->EndTime(), At(3, 16, 14, 45)));
    // Leaving the recurrence page has to work before the save; it would be refused if the settings
    // were not valid.
    form->pcMain->setCurrentWidget(form->tsGeneral);
    ASSERT_TRUE(form->SaveInfo());
    TDomainObjectPtr<TEvent> stored = Stored(key);
    EXPECT_EQ(stored->RecurrencePattern(), TRecurrencePattern::rpOnce);
    EXPECT_TRUE(SameMinute(stored->StartTime(), At(3, 16, 14)));
    EXPECT_TRUE(SameMinute(stored->EndTime(), At(3, 16, 14, 45)));
}

TEST_F(EditEventFrmTest, InvalidRecurrenceSettingsKeepTheRecurrencePageAndStopTheSave)
{
    const int32_t key = NewEvent(QStringLiteral("Series"), At(3, 2, 9), At(3, 2, 10), MakeDaily);
    TEditEventForm* form = Open(key);
    form->pcMain->setCurrentWidget(form->tsRecurrence);
    ASSERT_NE(form->RecurrenceSettingFrame(), nullptr);
    form->RecurrenceSettingFrame()->edtDailyFrequency()->setText(QStringLiteral("0"));
    form->RecurrenceSettingFrame()->edtFrequencyPropertiesEditValueChanged();
    // Cleared here so that the count below covers just the message raised by the attempt to leave
    // the page.
    Messages.clear();
    form->pcMain->setCurrentWidget(form->tsGeneral);
    EXPECT_EQ(form->pcMain->currentWidget(), form->tsRecurrence);
    EXPECT_EQ(Messages.size(), 1);
    // A refused save may return false or throw EAbort, and both count as not saved. Starting with
    // true means that the refusal has to be seen to pass.
    bool saved = true;
    try {
        saved = form->SaveInfo();
    } catch (const EAbort&) {
        saved = false;
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(Stored(key)->RecurrenceFrequency(), 1);
}

// Times typed into the time boxes with real keys: the Recurrence page's
// Start and End take them as the General page's boxes do, a text that is no
// time is refused and the box shows its time again.
TEST_F(EditEventFrmTest, TimesTypedOnTheRecurrencePageAreTakenAsOnTheGeneralPage)
{
    const int32_t series = NewEvent(QStringLiteral("Series"), At(3, 2, 9), At(3, 2, 10), [](TEvent& AEvent) {
        MakeDaily(AEvent);
        AEvent.SetBeginTime(EncodeTime(9, 0, 0, 0));
        AEvent.SetDurationMinutes(60);
    });
    TEditEventForm* form = Open(series);
    // Focus belongs to the active window, and without it the Tab key and the hasFocus() check
    // below would not work as they do for a user.
    QApplication::setActiveWindow(form);
    form->pcMain->setCurrentWidget(form->tsRecurrence);
    QCoreApplication::processEvents();
    TRecurrenceSettingFrame* frame = form->RecurrenceSettingFrame();
    ASSERT_TRUE(frame);
    // a click into the box, select all, the parts typed, Tab
    auto type = [](QComboBox* ABox, const QStringList& AParts) {
        // The keys go to the line edit inside the combo box, since that is the widget that has the
        // focus while a user types.
        QLineEdit* line = ABox->lineEdit();
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(4, line->height() / 2));
        // Selecting everything first makes the typed text replace the old one instead of being
        // inserted into it.
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        for (const QString& part : AParts)
            QTest::keyClicks(line, part);
        // Tab takes the focus out of the box, and with that the typed text is accepted or refused.
        QTest::keyClick(line, Qt::Key_Tab);
        QCoreApplication::processEvents();
    };
    type(frame->cbBeginTime(), {TimeText(10)});
    EXPECT_FALSE(frame->cbBeginTime()->lineEdit()->hasFocus()) << "Tab left the box";
    EXPECT_EQ(frame->cbBeginTime()->currentText(), TimeText(10));
    EXPECT_EQ(frame->cbEndTime()->currentText(), TimeText(11)) << "the length stays";
    // A new end changes the length and leaves the start alone: 10:00 to 12:00 makes 120 minutes,
    // the length that the start times entered below carry along.
    type(frame->cbEndTime(), {TimeText(12)});
    EXPECT_EQ(frame->cbEndTime()->currentText(), TimeText(12));
    EXPECT_EQ(frame->cbBeginTime()->currentText(), TimeText(10));
    // The text goes in as its first two characters and then the rest, so the box passes through an
    // unfinished time on the way. The start moves from 10:00 to 10:30 and the end follows from
    // 12:00 to 12:30.
    type(frame->cbBeginTime(), {TimeText(10, 30).left(2), TimeText(10, 30).mid(2)});
    EXPECT_EQ(frame->cbBeginTime()->currentText(), TimeText(10, 30));
    EXPECT_EQ(frame->cbEndTime()->currentText(), TimeText(12, 30));
    type(frame->cbBeginTime(), {QStringLiteral("half past")});
    EXPECT_EQ(frame->cbBeginTime()->currentText(), TimeText(10, 30)) << "no time: refused, the time shows again";
    // Unlike the words above, this has the shape of a time, but its hour and minute are out of
    // range.
    type(frame->cbEndTime(), {QStringLiteral("99:99")});
    EXPECT_EQ(frame->cbEndTime()->currentText(), TimeText(12, 30));
    // chosen from the list
    frame->cbBeginTime()->setCurrentIndex(frame->cbBeginTime()->findText(TimeText(8)));
    // setCurrentIndex() does not emit activated(), so the signal of a user's choice is sent by
    // hand. 08:00 plus the 120 minutes gives the 10:00 expected as the end.
    emit frame->cbBeginTime()->activated(frame->cbBeginTime()->currentIndex());
    EXPECT_EQ(frame->cbEndTime()->currentText(), TimeText(10));
    type(frame->cbBeginTime(), {TimeText(10, 30)});
    form->pcMain->setCurrentWidget(form->tsGeneral);
    ASSERT_TRUE(form->SaveInfo());
    {
        TDomainObjectPtr<TEvent> stored = Stored(series);
        EXPECT_TRUE(SameMinute(stored->GetBeginTime(), EncodeTime(10, 30, 0, 0)));
        // 10:30 to 12:30: the length comes from the end typed earlier, and the refused texts have
        // left no trace in it.
        EXPECT_EQ(stored->GetDurationMinutes(), 120);
    }

    // the General page's boxes read the same texts the same way
    const int32_t single = NewEvent(QStringLiteral("Single"), At(3, 2, 9), At(3, 2, 10));
    TEditEventForm* general = Open(single);
    QApplication::setActiveWindow(general);
    QCoreApplication::processEvents();
    type(general->cbStartTime, {TimeText(10, 30).left(2), TimeText(10, 30).mid(2)});
    EXPECT_EQ(general->cbStartTime->currentText(), TimeText(10, 30));
    type(general->cbStartTime, {QStringLiteral("half past")});
    EXPECT_EQ(general->cbStartTime->currentText(), TimeText(10, 30));
    // The event was stored as 09:00-10:00, so its hour moves along with the start to 10:30-11:30.
    EXPECT_EQ(general->cbEndTime->currentText(), TimeText(11, 30));
}

// A new series takes the times the user enters as the occurrence's start and
// end: the length is the time between them (the next day's end when it is
// not later), whatever length the series started with (a whole day from the
// calendar's day cell) and in whichever order the two times are entered.
TEST_F(EditEventFrmTest, BothTimesOfANewSeriesGiveTheLengthBetweenThem)
{
    struct TCase {
        const char* Name;
        // a new series of a day cell, else a one-time all-day event made
        // recurring with the check box
        bool NewSeries;
        // The order is part of the case. In a new series the end stays where the user put it:
        // after 10:00 and 11:00, a begin of 09:30 gives 90 minutes up to 11:00. In the stored
        // series of the test above, a new begin moves the end instead.
        std::vector<std::pair<bool, QString>> Entered; // begin (true) or end, and the time
        QString Begin;
        QString End;
        // The expected length, counted over midnight when the end is not later than the begin:
        // 22:00 to 01:00 is 2 hours before midnight and 1 after it, so 180.
        int64_t Minutes;
    } cases[] = {
        {"begin, then end", true, {{true, TimeText(10)}, {false, TimeText(11)}}, TimeText(10), TimeText(11), 60},
        {"end, then begin", true, {{false, TimeText(11)}, {true, TimeText(10)}}, TimeText(10), TimeText(11), 60},
        {"an end before the begin", true, {{true, TimeText(22)}, {false, TimeText(1)}}, TimeText(22), TimeText(1),
         180},
        {"the begin again", true, {{true, TimeText(10)}, {false, TimeText(11)}, {true, TimeText(9, 30)}},
         TimeText(9, 30), TimeText(11), 90},
        {"a one-time event made recurring", false, {{true, TimeText(10)}, {false, TimeText(11)}}, TimeText(10),
         TimeText(11), 60},
    };
    // a click into the box, select all, the time typed, Tab
    auto type = [](QComboBox* ABox, const QString& AText) {
        QLineEdit* line = ABox->lineEdit();
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(4, line->height() / 2));
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, AText);
        QTest::keyClick(line, Qt::Key_Tab);
        QCoreApplication::processEvents();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Copied into a local so that the callback captures the plain value and not a reference to
        // the loop's case.
        const bool newSeries = c.NewSeries;
        const auto init = [newSeries](TInfoObject* ARecord) {
            auto* event = static_cast<TEvent*>(ARecord);
            // Both kinds of case start from the whole day of 12 March, so a length of 1440 minutes
            // left over from it would show up in the checks.
            event->SetStartTime(Day(3, 12));
            event->SetEndTime(Day(3, 13));
            event->SetWholeDayFlag(true);
            // as the calendar makes a series of a day cell: a whole day from midnight
            if (newSeries)
                TRecurrenceInfo::SetAsDefault(*event, MinsPerDay, Day(3, 12));
        };
        auto* form = dynamic_cast<TEditEventForm*>(
            TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TEvent::InfoClass(), NullID, init)));
        ASSERT_NE(form, nullptr);
        form->Event()->SetName(QStringLiteral("Standup"));
        QApplication::setActiveWindow(form);
        form->pcMain->setCurrentWidget(form->tsRecurrence);
        if (!c.NewSeries)
            form->cbRecurrenceFlag->setChecked(true);
        QCoreApplication::processEvents();
        TRecurrenceSettingFrame* frame = form->RecurrenceSettingFrame();
        ASSERT_TRUE(frame);
        for (const auto& [begin, time] : c.Entered)
            type(begin ? frame->cbBeginTime() : frame->cbEndTime(), time);
        EXPECT_EQ(frame->cbBeginTime()->currentText(), c.Begin);
        EXPECT_EQ(frame->cbEndTime()->currentText(), c.End);
        // Checked in the frame while its page is open, and again in the stored record after the
        // save, so a value lost on the way between the two is noticed.
        EXPECT_EQ(frame->RecurrenceInfo().GetDurationMinutes(), c.Minutes);
        form->pcMain->setCurrentWidget(form->tsGeneral);
        ASSERT_TRUE(form->SaveInfo());
        TDomainObjectPtr<TEvent> stored = Stored(form->Event()->Key());
        EXPECT_EQ(stored->GetDurationMinutes(), c.Minutes);
        form->Close();
        CloseEditors();
    }
}

TEST_F(EditEventFrmTest, ANewRecurringEventOpensOnTheRecurrencePage)
{
    auto* form = dynamic_cast<TEditEventForm*>(TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(
        TEvent::InfoClass(), NullID, [](TInfoObject* ARecord) { MakeDaily(*static_cast<TEvent*>(ARecord)); })));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->pcMain->currentWidget(), form->tsRecurrence);
    ASSERT_NE(form->RecurrenceSettingFrame(), nullptr);
    // The begin time gets the focus because it is on the page that opens; a one-time event starts
    // on the subject instead.
    EXPECT_EQ(form->GetFirstFocusControl(), form->RecurrenceSettingFrame()->cbBeginTime());
}

// A new event typed for Friday 18 December on Thursday 17 December and made
// recurring is proposed a weekly series on Fridays from the 18th, whose
// proposed end counts ten weeks from that start; saved as proposed, the
// series starts on the day the user typed.
TEST_F(EditEventFrmTest, ANewSeriesFallsOnItsStartDatesWeekdayAndCountsFromTheStart)
{
    // Moved before the form is made, so that what the form proposes for a new event already comes
    // from this day.
    FNow = EncodeDate(2026, 12, 17) + EncodeTime(10, 0, 0, 0); // a Thursday
    const TDateTime friday = EncodeDate(2026, 12, 18);
    auto* form = dynamic_cast<TEditEventForm*>(
        TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TEvent::InfoClass(), NullID)));
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    TypeInto(form->edtContent, QStringLiteral("Review"));
    TypeAndTab(form->edtStartDate->DateEdit(), DateToStr(friday));
    // Fatal, because everything after it rests on the event really starting on the Friday.
    ASSERT_EQ(TDateUtils::DateOf(form->Event()->StartTime()), friday);
    form->pcMain->setCurrentWidget(form->tsRecurrence);
    QCoreApplication::processEvents();
    // A check box reacts to a click only on its mark and label, so the click goes near the left
    // edge and not into the middle of a widget that may be wider.
    QTest::mouseClick(form->cbRecurrenceFlag, Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, form->cbRecurrenceFlag->height() / 2));
    ASSERT_TRUE(form->cbRecurrenceFlag->isChecked());
    TRecurrenceSettingFrame* frame = form->RecurrenceSettingFrame();
    ASSERT_NE(frame, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->edtStartDate()->Date(), friday);
    EXPECT_TRUE(frame->rbWeekly()->isChecked());
    // The days are numbered from Monday as 1, so Friday is 5; the loop also makes sure that the
    // Thursday of the clock is not ticked.
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(frame->WeekdayBox(day)->isChecked(), day == 5) << "day " << day;
    // The start is itself the first of the ten, so nine weeks follow it: 9 times 7 is 63 days,
    // from 18 December 2026 to 19 February 2027.
    EXPECT_EQ(frame->edtEndDate()->Date(), friday + 63) << "the tenth Friday";
    form->pcMain->setCurrentWidget(form->tsGeneral);
    ASSERT_TRUE(form->SaveInfo());
    TDomainObjectPtr<TEvent> stored = Stored(form->Event()->Key());
    EXPECT_EQ(stored->RecurrencePattern(), TRecurrencePattern::rpWeekly);
    EXPECT_EQ(stored->RecurrenceStartDate(), friday);
    EXPECT_EQ(stored->GetWeeklyPattern(), TDaysOfWeek({5}));
    EXPECT_EQ(TDateUtils::DateOf(stored->StartTime()), friday);
}

TEST_F(EditEventFrmTest, AContactsBirthdayEventHasItsRecurrenceDisabled)
{
    const int32_t key = NewEvent(QStringLiteral("Birthday"), Day(5, 4), Day(5, 5), [](TEvent& AEvent) {
        AEvent.SetWholeDayFlag(true);
        AEvent.SetRecurrenceStartDate(Day(5, 4));
        AEvent.SetRecurrenceFrequency(1);
        AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        AEvent.SetRecurrencePattern(TRecurrencePattern::rpAnnually);
    });
    const int32_t contact = NewRecord(TInfoTypeMgr::GetInfoClass(1), QStringLiteral("Ann"));
    // The row that ties the event to the contact is written with SQL and before the window opens.
    // It is this link, not the yearly pattern, that makes the event a contact's anniversary.
    Exec({QStringLiteral("INSERT INTO T_ContactEvent (C_ContactID, C_EventID, C_AnniversaryType) VALUES (%1, %2, 0)")
              .arg(contact)
              .arg(key)});
    // Confirms that the link is recognised; without it a failure further down could mean either
    // the link or the form.
    ASSERT_TRUE(TEventGateway::IsAnniversaryEventForContact(key));
    TEditEventForm* form = Open(key);
    ASSERT_NE(form->RecurrenceSettingFrame(), nullptr);
    EXPECT_FALSE(form->cbRecurrenceFlag->isEnabled());
    // The page's own controls are locked along with the check box, so the rule cannot be changed
    // there either.
    EXPECT_FALSE(form->RecurrenceSettingFrame()->rbDaily()->isEnabled());
}

// ----- Notices, labels

TEST_F(EditEventFrmTest, TheOverdueNoticeFollowsTheClock)
{
    // Measured against the clock at 10 March 08:00. The end decides, not the start: 07:00-09:00
    // has begun but is not overdue. All day on 9 March ends at 10 March 00:00, eight hours
    // earlier, while all day on 10 March runs until the next midnight.
    struct TCase {
        const char* Name;
        TDateTime Start;
        TDateTime End;
        bool AllDay;
        bool Overdue;
    } cases[] = {
        {"ended an hour ago", At(3, 10, 6), At(3, 10, 7), false, true},
        {"ends later today", At(3, 10, 7), At(3, 10, 9), false, false},
        {"all day yesterday", Day(3, 9), Day(3, 10), true, true},
        {"all day today", Day(3, 10), Day(3, 11), true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t key = NewEvent(QStringLiteral("Due"), c.Start, c.End,
                                     [&c](TEvent& AEvent) { AEvent.SetWholeDayFlag(c.AllDay); });
        TEditEventForm* form = Open(key);
        EXPECT_EQ(!form->pnlOverdueInfo->isHidden(), c.Overdue);
        form->Close();
        FlushDeletes();
    }
}

// The notice takes room only while it shows: a start typed that puts the
// event in the past brings it in above the subject, which moves down with the
// fields under it by the notice's room, whole; the start typed back takes it
// away and every field is back where it was.
TEST_F(EditEventFrmTest, TheOverdueNoticeTakesRoomOnlyWhileItShows)
{
    TEditEventForm* form = Open(NewEvent(QStringLiteral("Later"), At(3, 12, 9), At(3, 12, 10)));
    // The positions compared below exist only after the layout has run, so the window is shown and
    // its events are processed first.
    form->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->pnlOverdueInfo->isHidden());
    // where a field sits in the window
    auto place = [form](const QWidget* AWidget) { return QRect(AWidget->mapTo(form, QPoint(0, 0)), AWidget->size()); };
    // Position and size are kept together, so a field that was squeezed and not just moved would
    // also fail the comparison.
    const QRect subject = place(form->edtContent);
    const QRect start = place(form->edtStartDate);
    const QRect end = place(form->edtEndDate);
    // a start date typed that puts the whole event in the past
    form->edtStartDate->SetDate(Day(3, 8));
    QCoreApplication::processEvents();
    ASSERT_FALSE(form->pnlOverdueInfo->isHidden());
    // A label lower than its size hint would have its text cut off.
    EXPECT_GE(form->lblOverdueInfo->height(), form->lblOverdueInfo->sizeHint().height()) << "the notice shows whole";
    EXPECT_LT(place(form->pnlOverdueInfo).bottom(), place(form->edtContent).top()) << "above the subject";
    // The shift of the subject is the measure for the other fields. It may exceed the panel's
    // height, as the layout can add spacing, so the next check asks for at least that height.
    const int room = place(form->edtContent).top() - subject.top();
    EXPECT_GE(room, form->pnlOverdueInfo->height());
    EXPECT_EQ(place(form->edtStartDate), start.translated(0, room));
    EXPECT_EQ(place(form->edtEndDate), end.translated(0, room));
    form->edtStartDate->SetDate(Day(3, 12));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->pnlOverdueInfo->isHidden());
    EXPECT_EQ(place(form->edtContent), subject);
    EXPECT_EQ(place(form->edtStartDate), start);
    EXPECT_EQ(place(form->edtEndDate), end);
    form->Close();
    FlushDeletes();
}

TEST_F(EditEventFrmTest, ALabelDeletedElsewhereSetsTheEditorsLabelToOne)
{
    const int32_t key =
        NewEvent(QStringLiteral("Label"), At(3, 12, 10), At(3, 12, 11), [](TEvent& AEvent) { AEvent.SetLabelID(3); });
    TEditEventForm* form = Open(key);
    EXPECT_EQ(form->cbLabel->EditValue().toInt(), 3);
    Exec({QStringLiteral("DELETE FROM T_EventLabel WHERE C_ID = 3")});
    // The SQL delete goes past the program's objects, so the window learns of it through this
    // notification.
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okEventLabel});
    EXPECT_EQ(form->Event()->LabelID(), 1);
    EXPECT_EQ(form->cbLabel->EditValue().toInt(), 1);
    // The deleted label must also be gone from the list, so that it cannot be chosen again; -1
    // means that no item carries it.
    EXPECT_EQ(form->cbLabel->findData(QVariant::fromValue<qlonglong>(3)), -1);
}

TEST_F(EditEventFrmTest, TheEditorIsTheRegisteredEventEditorAndANewEventStartsOnTheSubject)
{
    EXPECT_TRUE(TEditInfoBaseForm::IsEditInfoFormRegistered(TEvent::InfoClass()));
    auto* form =
        dynamic_cast<TEditEventForm*>(TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TEvent::InfoClass())));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetFirstFocusControl(), form->edtContent);
    EXPECT_EQ(form->pcMain->currentWidget(), form->tsGeneral);
    EXPECT_FALSE(form->peAttendees->isVisible()) << "no attendees on a local file";
    form->edtContent->setText(QStringLiteral("Fresh"));
    form->GetEventInfo()->SetContent(QStringLiteral("Fresh"));
    ASSERT_TRUE(form->SaveInfo());
    // The save turned the new record into a stored one, so its key can be used to read it back.
    EXPECT_FALSE(form->Event()->IsNew());
    EXPECT_EQ(Stored(form->Event()->Key())->Content(), QStringLiteral("Fresh"));
}

// ----- The custom-field page

TEST_F(EditEventFrmTest, ThePagesAreTheEventsOwnAndACustomFieldPageFollowsGeneralWhenEventsHaveFields)
{
    // Collects object names in tab order, so both the set of pages and their sequence are checked
    // without depending on the captions.
    auto pageNames = [](TEditEventForm& AForm) {
        QStringList names;
        for (int i = 0; i < AForm.pcMain->count(); ++i)
            names << AForm.pcMain->widget(i)->objectName();
        return names;
    };
    const int32_t kind = TEvent::InfoClass()->InfoTypeID();
    const int32_t key = NewEvent(QStringLiteral("Review"), At(3, 12, 9), At(3, 12, 10));
    {
        TEditEventForm* form = Open(key);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(pageNames(*form), QStringList({QStringLiteral("tsGeneral"), QStringLiteral("tsAttachment"),
                                                 QStringLiteral("tsRecurrence"), QStringLiteral("tsComment")}));
        EXPECT_EQ(form->tsCustomFields, nullptr);
        EXPECT_EQ(form->CustomFieldsFrame(), nullptr);
    }
    // a change of the custom fields closes every editor; the next window has the page
    ASSERT_TRUE(TCustomFieldManager::Sole()->Add(kind, QStringLiteral("Room"), TCustomFieldType::cftText));
    // Read straight after the Add() it belongs to, because the next one changes which field is the
    // last added. The database name is needed to reach the value through FieldByName().
    const QString room = TCustomFieldManager::Sole()->GetLastAddedField()->DBFieldName();
    ASSERT_TRUE(TCustomFieldManager::Sole()->Add(kind, QStringLiteral("Seats"), TCustomFieldType::cftNumber));
    const QString seats = TCustomFieldManager::Sole()->GetLastAddedField()->DBFieldName();
    TEditInfoFormRegistry::Sole()->CloseAll();
    FlushDeletes();
    {
        // The value is written through a separate record with no window open, so what the pane
        // shows later was loaded from the file.
        TDomainObjectPtr<TEvent> stored = Stored(key);
        stored->EnsureEditMode();
        stored->FieldByName(room).SetAsString(QStringLiteral("Blue room"));
        stored->Save();
    }
    const TDateTime scheduled = At(3, 11, 9);
    const int32_t daily = NewEvent(QStringLiteral("Standup"), At(3, 2, 9), At(3, 2, 10), MakeDaily);

    TEditEventForm* form = Open(key);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(pageNames(*form),
              QStringList({QStringLiteral("tsGeneral"), QStringLiteral("tsCustomFields"), QStringLiteral("tsAttachment"),
                           QStringLiteral("tsRecurrence"), QStringLiteral("tsComment")}));
    EXPECT_EQ(form->pcMain->tabText(1), QStringLiteral("Details"));
    TInfoCustomFieldsFrameBase* pane = form->CustomFieldsFrame();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetInfoClass(), TEvent::ClassType());
    form->pcMain->setCurrentWidget(form->tsCustomFields);
    QCoreApplication::processEvents();
    // the user's fields of events only, in their order, with the event's values
    QStringList rows;
    for (int i = 0; i < pane->Rows().Count(); ++i)
        rows << pane->Rows().Row(i).Caption + QStringLiteral(" | ") + pane->RowModel()->DisplayText(pane->Rows().Row(i));
    EXPECT_EQ(rows, QStringList({QStringLiteral("Room | Blue room"), QStringLiteral("Seats | ")}));

    // a value typed in the pane is saved with the event
    const int roomRow = pane->Rows().IndexOfName(QStringLiteral("grdAllFields") + room);
    ASSERT_GE(roomRow, 0);
    // Column 1 holds the value; the flag tells whether the user could edit it in the pane, which
    // setData() below does from code.
    EXPECT_TRUE(pane->RowModel()->flags(pane->RowModel()->IndexOfRow(roomRow, 1)) & Qt::ItemIsEditable);
    ASSERT_TRUE(pane->RowModel()->setData(pane->RowModel()->IndexOfRow(roomRow, 1), QStringLiteral("Green room")));
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key)->FieldByName(room).AsString(), QStringLiteral("Green room"));

    // an occurrence's save stores no field of the event: the pane is read-only there
    form->EditInfo(daily, QVariant(scheduled));
    // EditInfo() has changed the record inside the same window, so the pane has to follow from
    // editable to read-only, and back again when the whole series is loaded without a date.
    ASSERT_TRUE(form->IsEditingOccurrence());
    EXPECT_FALSE(pane->RowModel()->Editable());
    form->EditInfo(daily);
    ASSERT_FALSE(form->IsEditingOccurrence());
    EXPECT_TRUE(pane->RowModel()->Editable());
}

TEST_F(EditEventFrmTest, AWindowMadeBeforeTheFirstCustomFieldOfEventsGetsTheirPageWithItsNextRecord)
{
    const int32_t kind = TEvent::InfoClass()->InfoTypeID();
    const int32_t key = NewEvent(QStringLiteral("Review"), At(3, 12, 9), At(3, 12, 10));
    TEditEventForm* form = Open(key);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->CustomFieldsFrame(), nullptr);
    // closed, the window waits in the pool while the first field comes
    form->actFileClose->trigger();
    QCoreApplication::processEvents();
    FlushDeletes();
    // The pointer may be used further because the pool still holds the window; had it been
    // destroyed, the steps below would read freed memory.
    ASSERT_TRUE(TEditInfoFormPool::Forms().contains(form));
    ASSERT_TRUE(TCustomFieldManager::Sole()->Add(kind, QStringLiteral("Room"), TCustomFieldType::cftText));
    const QString room = TCustomFieldManager::Sole()->GetLastAddedField()->DBFieldName();
    {
        TDomainObjectPtr<TEvent> stored = Stored(key);
        stored->EnsureEditMode();
        stored->FieldByName(room).SetAsString(QStringLiteral("Blue room"));
        stored->Save();
    }
    const int32_t daily = NewEvent(QStringLiteral("Standup"), At(3, 2, 9), At(3, 2, 10), MakeDaily);

    // Getting the same window back is the point of the test: it was built without the page and
    // must add it when it loads its next record.
    ASSERT_EQ(Open(key), form) << "the pooled window is reused";
    ASSERT_NE(form->tsCustomFields, nullptr);
    EXPECT_EQ(form->pcMain->indexOf(form->tsCustomFields), 1) << "after General";
    EXPECT_EQ(form->pcMain->tabText(1), QStringLiteral("Details"));
    TInfoCustomFieldsFrameBase* pane = form->CustomFieldsFrame();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->parentWidget(), form->tsCustomFields);
    form->pcMain->setCurrentWidget(form->tsCustomFields);
    QCoreApplication::processEvents();
    ASSERT_EQ(pane->Rows().Count(), 1);
    EXPECT_EQ(pane->RowModel()->DisplayText(pane->Rows().Row(0)), QStringLiteral("Blue room"));
    // a value typed there is saved with the event
    ASSERT_TRUE(pane->RowModel()->setData(pane->RowModel()->IndexOfRow(0, 1), QStringLiteral("Green room")));
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key)->FieldByName(room).AsString(), QStringLiteral("Green room"));
    // one page only, read-only while an occurrence is edited
    form->EditInfo(daily, QVariant(At(3, 11, 9)));
    ASSERT_TRUE(form->IsEditingOccurrence());
    EXPECT_FALSE(pane->RowModel()->Editable());
    // The search goes through the whole window, so a second pane added by a later record would be
    // found even on another page.
    EXPECT_EQ(form->findChildren<TInfoCustomFieldsFrameBase*>().size(), 1);
}

// ----- Two users on a served file

class EditEventFrmServerTest : public TServedFixtureFileTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp() leaves just that function. The wrapper stops
        // here as well, so nothing below runs without a server.
        ASSERT_NO_FATAL_FAILURE(TServedFixtureFileTest::SetUp());
        FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
            TServedFileScope::AddStandardUser(AAdmin, 20, QStringLiteral("ALICE"));
            TServedFileScope::AddStandardUser(AAdmin, 21, QStringLiteral("BOB"));
            // The active users are counted instead of taken as two, since the fixture file may
            // have users besides the ones added here.
            IDataSetSourcePtr count =
                AAdmin.ExecuteReader(QStringLiteral("SELECT COUNT(*) AS N FROM T_User WHERE C_Active = 1"));
            count->First();
            FUserCount = count->FieldByName(QStringLiteral("N")).AsInteger();
        });
        // Comes after the administrator's block, because the user ALICE does not exist before it.
        ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(QStringLiteral("ALICE")));
        RegisterEditorsUIUnits();
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void TearDown() override
    {
        // Windows are closed and their deferred deletions carried out while the editors are still
        // registered and the answerer is in place. The base class goes last.
        TEditInfoFormsCreatorThread::Sole()->Reset();
        TEditInfoFormRegistry::Sole()->CloseAll();
        FlushDeletes();
        UnregisterEditorsUIUnits();
        FScoped.reset();
        TServedFixtureFileTest::TearDown();
    }
    // Finds an entry by the user ID kept in its item data; gives nullptr when the list has no such
    // user.
    static QListWidgetItem* ItemOf(TEditEventForm& AForm, int32_t AUserID)
    {
        for (int i = 0; i < AForm.clbAttendees->count(); ++i)
            if (AForm.clbAttendees->item(i)->data(Qt::UserRole).toInt() == AUserID)
                return AForm.clbAttendees->item(i);
        return nullptr;
    }
    int FUserCount = 0;
    TqvFunctionDialogAnswerer FAnswerer;
    // Holds a pointer to FAnswerer. It is declared after it, so it is destroyed first even if
    // TearDown() has not reset it.
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
};

TEST_F(EditEventFrmServerTest, AttendeesShowForASharedRecordKeepOneCheckedAndAllCheckedStoresNone)
{
    const int32_t key = NewEvent(QStringLiteral("Meeting"), At(3, 12, 10), At(3, 12, 11),
                                 [](TEvent& AEvent) {
                                     // Attendees show for a shared record only, as the last step
                                     // of the test confirms by making the record private.
                                     AEvent.SetIsPrivate(false);
                                     AEvent.SetAttendees({20, 21});
                                 });
    auto* form =
        dynamic_cast<TEditEventForm*>(TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TEvent::InfoClass(), key)));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->peAttendees->isHidden());
    ASSERT_EQ(form->clbAttendees->count(), FUserCount);
    QListWidgetItem* alice = ItemOf(*form, 20);
    QListWidgetItem* bob = ItemOf(*form, 21);
    ASSERT_TRUE(alice && bob);
    EXPECT_EQ(alice->checkState(), Qt::Checked);
    EXPECT_EQ(bob->checkState(), Qt::Checked);
    EXPECT_EQ(form->peAttendees->text(), QStringLiteral("ALICE, BOB"));

    // unchecking both leaves the first one that was checked
    bob->setCheckState(Qt::Unchecked);
    alice->setCheckState(Qt::Unchecked);
    // With Bob already unchecked, Alice is the last one left, so her box ticks itself again and
    // the list of attendees never becomes empty by unchecking. An empty list would mean the
    // opposite, all users.
    EXPECT_EQ(alice->checkState(), Qt::Checked);
    EXPECT_EQ(form->peAttendees->text(), QStringLiteral("ALICE"));
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key)->Attendees(), (TIntegerDynArray{20}));

    // every user checked stores an empty list: all users
    for (int i = 0; i < form->clbAttendees->count(); ++i)
        form->clbAttendees->item(i)->setCheckState(Qt::Checked);
    form->Event()->SetModified(true);
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_TRUE(Stored(key)->Attendees().isEmpty());

    // a private record has no attendees
    form->Event()->SetIsPrivate(true);
    EXPECT_TRUE(form->peAttendees->isHidden());
}

} // namespace
