// The recurrence settings frame on the fixture file with a fixed clock: the
// checks and their messages, the start-date rules, the count and end date
// following each other through the patterns' dates, the duration across
// midnight, and saving only a difference.

#include "RecurrencePattern.h"
#include "RecurrencePatternFactory.h"
#include "RecurrenceSettingFrm.h"
#include "TimeComboBox.h"
#include "RecordsTestSupport.h"
#include "TaskRecurrenceInfo.h"
#include "UserInput.h"
#include "ViewsTestSupport.h"
#include "qvDateEdit.h"
#include "qvDateUtils.h"
#include "qvDialogAnswers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QValidator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Gives a bare time of day with seconds and milliseconds at zero. Added to a date it makes a
// moment, so D(2030, 5, 1) + Time(8, 0) is 8:00 on 1 May 2030.
TDateTime Time(int AHour, int AMinute)
{
    return EncodeTime(AHour, AMinute, 0, 0);
}

// Fixture for the frame's tests. It fixes the clock, answers message boxes while keeping their
// texts, and builds settings and loaded frames, so a test states just what differs from the common
// settings.
class RecurrenceSettingFrmTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        // The clock stands at 8:00 on 1 May 2030, a few days before the usual start of Monday 6
        // May, so results do not depend on the day the tests run.
        SetClock([] { return D(2030, 5, 1) + Time(8, 0); });
        // The handler keeps the text for the checks and answers mrOk. It captures this, so it must
        // not be called once the fixture is gone.
        FAnswers.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        // The scoped object holds a pointer to FAnswers, so it must end first. TearDown resets it,
        // and the member order gives the same result at destruction, since FScoped is declared
        // after FAnswers.
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswers);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the answerer goes first, then the clock, and the
        // base class last, because both were put in place on top of it.
        FScoped.reset();
        SetClock(nullptr);
        TViewsFileTest::TearDown();
    }
    // Settings of a pattern from a start date, Monday to Friday work days,
    // weeks from Monday, 9:00 for an hour.
    static TRecurrenceInfo Settings(TRecurrencePattern APattern, TDateTime AStart)
    {
        TRecurrenceInfo info;
        info.SetRecurrencePattern(APattern);
        info.SetRecurrenceStartDate(AStart);
        info.SetRecurrenceFrequency(1);
        info.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        // The count of 10 is stored although the series has no end. It is what the count box holds
        // once a test switches to ending after a number of times.
        info.SetRecurrenceTimes(10);
        // Days are numbered from 1 for Monday to 7 for Sunday, so this is Monday to Friday. The
        // days of a weekly pattern are left to the caller, who sets them with SetWeeklyPattern.
        info.SetWorkdays({1, 2, 3, 4, 5});
        info.SetFirstDayOfWeek(1);
        info.SetBeginTime(Time(9, 0));
        info.SetDurationMinutes(60);
        info.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        return info;
    }
    // Builds a fresh frame that the caller owns. The type is set before the data is loaded, and
    // the tests that build a task's frame by hand keep the same order.
    std::unique_ptr<TRecurrenceSettingFrame> Frame(const TRecurrenceInfo& AInfo,
                                                   TEventOrTaskType AType = TEventOrTaskType::eottEvent)
    {
        std::unique_ptr<TRecurrenceSettingFrame> frame(TqvBaseFrame::Create<TRecurrenceSettingFrame>());
        frame->SetEventOrTaskType(AType);
        frame->LoadData(AInfo);
        return frame;
    }
    // Reads the seven weekday boxes in ascending order, so the result compares directly with a
    // sorted list: Monday and Wednesday ticked give {1, 3}.
    static TIntegerDynArray CheckedDays(TRecurrenceSettingFrame& AFrame)
    {
        TIntegerDynArray result;
        for (int day = 1; day <= 7; ++day)
            if (AFrame.WeekdayBox(day)->isChecked())
                result << day;
        return result;
    }

    // Texts of the message boxes in the order they were shown. It grows through a whole test, so a
    // test that runs several cases clears it before the next one.
    QStringList Messages;
    TqvFunctionDialogAnswerer FAnswers;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
};

TEST_F(RecurrenceSettingFrmTest, CheckDataShowsTheProblemAndAbortsSilently)
{
    const QString invalid = QStringLiteral("The recurrence pattern is not valid.");
    const QString frequency =
        QStringLiteral("Please enter a valid recurrence frequency. It can only be between 1 and 32767.");
    const QString count = QStringLiteral("Please enter a valid repeat count. It can only be between 1 and 32767.");
    const QString duration = QStringLiteral("Please enter a valid duration time. It can only be between 0 and 32767.");
    struct TCase {
        const char* Name;
        TRecurrencePattern Pattern;
        // Applied to the loaded frame just before CheckData, so the settings start out good and
        // the edit alone brings in the problem.
        std::function<void(TRecurrenceSettingFrame&)> Edit;
        QString Message; // empty: accepted
    } cases[] = {
        {"weekly without a day", TRecurrencePattern::rpWeekly,
         [](TRecurrenceSettingFrame& F) {
             // Unticking the boxes one after another has to leave a week with no day at all. The
             // rule that moves the start to a ticked day has nothing to move to after the last
             // one.
             for (int day = 1; day <= 7; ++day)
                 F.WeekdayBox(day)->setChecked(false);
         },
         invalid},
        {"frequency 0", TRecurrencePattern::rpDaily,
         [](TRecurrenceSettingFrame& F) { F.edtDailyFrequency()->setText(QStringLiteral("0")); }, frequency},
        {"frequency 40000", TRecurrencePattern::rpMonthly,
         [](TRecurrenceSettingFrame& F) { F.edtMonthlyFrequency()->setText(QStringLiteral("40000")); }, frequency},
        {"count 0", TRecurrencePattern::rpDaily,
         [](TRecurrenceSettingFrame& F) {
             // The settings load with no end date, so the range is switched to a count first. This
             // puts the 0 into a box that is in use when the check runs.
             F.rbEndByTimes()->click();
             F.edtEndByTimes()->setText(QStringLiteral("0"));
         },
         count},
        {"duration beyond the limit", TRecurrencePattern::rpDaily,
         [](TRecurrenceSettingFrame& F) {
             // The box's signals are held back until the lambda returns, so the frame does not
             // react to the text and CheckData meets 40000 as it stands in the box.
             QSignalBlocker block(F.cbDurationTimeAmount());
             F.cbDurationTimeAmount()->setEditText(QStringLiteral("40000"));
         },
         duration},
        {"good settings", TRecurrencePattern::rpWeekly,
         [](TRecurrenceSettingFrame& F) { F.edtWeeklyFrequency()->setText(QStringLiteral("32767")); }, QString()},
    };
    // The cases lie on both sides of the range from 1 to 32767: 0 and 40000 are refused, and 32767
    // itself is accepted. A new frame for each case keeps one edit from reaching the next.
    for (const TCase& each : cases) {
        Messages.clear();
        std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(Settings(each.Pattern, D(2030, 5, 6)));
        each.Edit(*frame);
        if (each.Message.isEmpty()) {
            EXPECT_NO_THROW(frame->CheckData()) << each.Name;
            EXPECT_EQ(Messages, QStringList()) << each.Name;
        } else {
            // A refusal has two parts: the message for the user, then EAbort to stop the caller
            // without a second message. Comparing the whole list also fails when the message
            // appears twice.
            EXPECT_THROW(frame->CheckData(), EAbort) << each.Name;
            EXPECT_EQ(Messages, QStringList{each.Message}) << each.Name;
        }
    }
}

// Walks through what a change of start date does to the choices that depend on it. The frame is
// built anew where a step needs the loaded state back, as the changes before it have altered the
// ticks.
TEST_F(RecurrenceSettingFrmTest, TheStartDateRules)
{
    // a weekly series moved from Monday (Monday and Wednesday) to a Tuesday
    TRecurrenceInfo weekly = Settings(TRecurrencePattern::rpWeekly, D(2030, 5, 6));
    weekly.SetWeeklyPattern({1, 3});
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(weekly);
    EXPECT_EQ(CheckedDays(*frame), (TIntegerDynArray{1, 3}));
    // 7 May is a Tuesday, day 2, which is not among the ticked days 1 and 3. The old days are
    // replaced by the new one, not extended to {1, 2, 3}.
    frame->edtStartDate()->SetDate(D(2030, 5, 7));
    EXPECT_EQ(CheckedDays(*frame), TIntegerDynArray{2});

    // unticking the start's day moves the start to the first ticked day
    frame = Frame(weekly);
    // With Monday gone, Wednesday is the one day left, so the start goes forward from 6 May to 8
    // May. Here the days lead and the date follows, the reverse of the step above.
    frame->WeekdayBox(1)->setChecked(false);
    EXPECT_EQ(frame->edtStartDate()->Date(), D(2030, 5, 8));
    EXPECT_EQ(CheckedDays(*frame), TIntegerDynArray{3});

    // the last Friday of a month falls back to the first choice on another Friday
    TRecurrenceInfo monthly = Settings(TRecurrencePattern::rpMonthly, D(2030, 5, 31));
    monthly.SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpLastWeek);
    frame = Frame(monthly);
    EXPECT_TRUE(frame->MonthlyButton(TRecurrenceMonthlyPattern::rmpLastWeek)->isChecked());
    frame->edtStartDate()->SetDate(D(2030, 5, 24));
    EXPECT_TRUE(frame->MonthlyButton(TRecurrenceMonthlyPattern::rmpOneDay)->isChecked());

    // a Saturday start with Monday to Friday work days: the work-end choices
    monthly.SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpOneWorkday);
    frame = Frame(monthly);
    // isHidden is asked because the frame itself is not on screen. isVisible would be false for
    // its children whatever the frame had decided, while isHidden tells whether the button was
    // hidden on its own account.
    EXPECT_FALSE(frame->MonthlyButton(TRecurrenceMonthlyPattern::rmpOneWorkday)->isHidden());
    EXPECT_TRUE(frame->MonthlyButton(TRecurrenceMonthlyPattern::rmpOneWorkend)->isHidden());
    // 4 May 2030 is a Saturday, outside the work days 1 to 5. The two work-day buttons must give
    // way to the two work-end ones, and these need a text, as they were hidden until now.
    frame->edtStartDate()->SetDate(D(2030, 5, 4));
    for (auto pattern : {TRecurrenceMonthlyPattern::rmpOneWorkday, TRecurrenceMonthlyPattern::rmpLastOneWorkday})
        EXPECT_TRUE(frame->MonthlyButton(pattern)->isHidden());
    for (auto pattern : {TRecurrenceMonthlyPattern::rmpOneWorkend, TRecurrenceMonthlyPattern::rmpLastOneWorkend}) {
        EXPECT_FALSE(frame->MonthlyButton(pattern)->isHidden());
        EXPECT_FALSE(frame->MonthlyButton(pattern)->text().isEmpty());
    }
    EXPECT_TRUE(frame->MonthlyButton(TRecurrenceMonthlyPattern::rmpOneDay)->isChecked()) << "a hidden choice falls back";
    // The yearly buttons follow the start date as well, although the series is monthly. Switching
    // the pattern later then finds them already right.
    EXPECT_TRUE(frame->AnnuallyButton(TRecurrenceAnnuallyPattern::rapOneWorkdayOfMonth)->isHidden());
    EXPECT_FALSE(frame->AnnuallyButton(TRecurrenceAnnuallyPattern::rapOneWorkendOfMonth)->isHidden());
}

// Stored settings whose start is none of the pattern's dates (as the paired
// phone, an import or an older file store them) show as they are and count
// as unchanged; the start-date rules wait for the user's change.
TEST_F(RecurrenceSettingFrmTest, AStoredPatternShowsAsItIsWhateverDayItStartsOn)
{
    struct TCase {
        const char* Name;
        TRecurrenceInfo Info;
        // Run twice on the same frame, after loading and after the language switch, so it may only
        // look at the frame and not change it.
        std::function<void(TRecurrenceSettingFrame&)> Expect;
    };
    TRecurrenceInfo weekly = Settings(TRecurrencePattern::rpWeekly, D(2030, 5, 5)); // a Sunday
    weekly.SetWeeklyPattern({2});
    // 24 May is a Friday but not the last one, the very date that makes the last-week choice fall
    // back when the user picks it. Here it comes from the stored data, so the choice has to stay.
    TRecurrenceInfo lastFriday = Settings(TRecurrencePattern::rpMonthly, D(2030, 5, 24));
    lastFriday.SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpLastWeek);
    TRecurrenceInfo workday = Settings(TRecurrencePattern::rpMonthly, D(2030, 5, 4)); // a Saturday
    workday.SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpOneWorkday);
    TRecurrenceInfo everyWorkday = Settings(TRecurrencePattern::rpDaily, D(2030, 5, 4));
    everyWorkday.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryWorkday);
    const TCase cases[] = {
        {"weekly on Tuesday from a Sunday", weekly,
         [](TRecurrenceSettingFrame& F) { EXPECT_EQ(CheckedDays(F), TIntegerDynArray{2}); }},
        {"the last Friday from another Friday", lastFriday,
         [](TRecurrenceSettingFrame& F) {
             QRadioButton* button = F.MonthlyButton(TRecurrenceMonthlyPattern::rmpLastWeek);
             EXPECT_TRUE(button->isChecked());
             EXPECT_FALSE(button->isHidden());
         }},
        {"a work day of the month from a Saturday", workday,
         [](TRecurrenceSettingFrame& F) {
             QRadioButton* button = F.MonthlyButton(TRecurrenceMonthlyPattern::rmpOneWorkday);
             EXPECT_TRUE(button->isChecked());
             EXPECT_FALSE(button->isHidden());
             EXPECT_FALSE(button->text().isEmpty());
         }},
        {"every work day from a Saturday", everyWorkday,
         [](TRecurrenceSettingFrame& F) { EXPECT_TRUE(F.rbEveryWorkday()->isChecked()); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(c.Info);
        c.Expect(*frame);
        // Loading fills the boxes through code, and that must not count as an edit. A start-date
        // rule applied while loading would show up here or in the comparison that follows.
        EXPECT_FALSE(frame->Modified());
        EXPECT_TRUE(TRecurrenceInfo::SameRecurrenceInfo(frame->RecurrenceInfo(), c.Info));
        // A separate copy is saved into, so that c.Info stays as the reference. The start is
        // compared on its own as well, since it is the field the rules would move.
        TRecurrenceInfo record(&c.Info);
        EXPECT_FALSE(frame->SaveData(record)) << "nothing written";
        EXPECT_EQ(record.GetRecurrenceStartDate(), c.Info.GetRecurrenceStartDate()) << "the start stays";
        // a language switch keeps the choices too
        frame->AppLanguageChanged();
        c.Expect(*frame);
        EXPECT_FALSE(frame->Modified());
    }
    // the user's own change of the start applies the rules
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(weekly);
    frame->edtStartDate()->SetDate(D(2030, 5, 8)); // a Wednesday
    EXPECT_EQ(CheckedDays(*frame), TIntegerDynArray{3});
    EXPECT_TRUE(frame->Modified());
}

TEST_F(RecurrenceSettingFrmTest, TheCountAndTheEndDateFollowEachOtherThroughThePattern)
{
    TRecurrenceInfo weekly = Settings(TRecurrencePattern::rpWeekly, D(2030, 5, 6));
    weekly.SetWeeklyPattern({1, 3});
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(weekly);
    // Choosing the count makes its box the one to edit and locks the end date, which becomes a
    // derived value from then on.
    frame->rbEndByTimes()->click();
    EXPECT_TRUE(frame->edtEndByTimes()->isEnabled());
    EXPECT_FALSE(frame->edtEndDate()->isEnabled());
    // The expected date is worked out by the pattern class itself from the same settings. The
    // fixed date checked after it guards against both sides being wrong in the same way.
    const std::unique_ptr<TRecurrencePatternBase> pattern = TRecurrencePatternFactory::CreateRecurrencePattern(weekly);
    EXPECT_EQ(frame->edtEndDate()->Date(), pattern->GetRecurrenceEndDateAfterTimes(10, D(2030, 5, 6)));
    // The dates run 6, 8, 13, 15, 20, 22, 27 and 29 May, then 3 and 5 June. The start counts as
    // the first, so the tenth is 5 June.
    EXPECT_EQ(frame->edtEndDate()->Date(), D(2030, 6, 5)) << "the tenth Monday or Wednesday";

    frame->rbEndByDate()->click();
    // The other direction: up to and including 15 May the series has 6, 8, 13 and 15 May, so the
    // count becomes 4. The range type stays with the date the user chose.
    frame->edtEndDate()->SetDate(D(2030, 5, 15));
    EXPECT_EQ(frame->edtEndByTimes()->text(), QStringLiteral("4"));
    EXPECT_EQ(frame->RecurrenceInfo().GetRecurrenceRangeType(), TRecurrenceRangeType::rrtEndByDate);
}

TEST_F(RecurrenceSettingFrmTest, TheTimeGroupKeepsTheLengthAndAnEarlierEndCrossesMidnight)
{
    TRecurrenceInfo info = Settings(TRecurrencePattern::rpDaily, D(2030, 5, 6));
    // 23:00 with 30 minutes ends at 23:30, still on the same day, so the end time entered next is
    // the one that first crosses midnight.
    info.SetBeginTime(Time(23, 0));
    info.SetDurationMinutes(30);
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(info);
    EXPECT_EQ(frame->cbEndTime()->currentText(), TDateUtils::FormatShortTime(Time(23, 30)));
    frame->cbEndTime()->setEditText(TDateUtils::FormatShortTime(Time(1, 0)));
    // Setting the text does not tell the frame that the entry is finished. The signal is emitted
    // by hand to stand for that moment.
    emit frame->cbEndTime()->TimeEntered();
    // 1:00 lies before the begin at 23:00, so it is taken as the next day: one hour to midnight
    // and one after it, 120 minutes. The amount box then shows 2, as hours.
    EXPECT_EQ(frame->RecurrenceInfo().GetDurationMinutes(), 120);
    EXPECT_EQ(frame->cbDurationTimeAmount()->currentText(), QStringLiteral("2"));

    // the amount takes one to five digits
    const QValidator* validator = frame->cbDurationTimeAmount()->validator();
    ASSERT_NE(validator, nullptr);
    struct TCase {
        QString Text;
        bool Acceptable;
    } cases[] = {{QStringLiteral("7"), true},
                 {QStringLiteral("12345"), true},
                 {QStringLiteral("123456"), false},
                 {QStringLiteral("1 2"), false},
                 {QStringLiteral("x"), false}};
    for (const TCase& each : cases) {
        QString text = each.Text;
        // validate takes the text and the position by reference and may change them, so it gets
        // local copies. An Intermediate result counts as not acceptable here.
        int position = 0;
        EXPECT_EQ(validator->validate(text, position) == QValidator::Acceptable, each.Acceptable)
            << each.Text.toStdString();
    }
}

// A length typed into the amount box is taken whole, as the user typed it:
// 605 minutes are not read as 60 minutes on the way (shown as 1 hour) with
// the last digit added to that; a digit typed and taken back changes nothing.
TEST_F(RecurrenceSettingFrmTest, ALengthTypedIsTakenWhole)
{
    TRecurrenceInfo info = Settings(TRecurrencePattern::rpDaily, D(2030, 5, 6));
    // Half an hour to begin with, so the amount box stands in minutes and the digits typed next
    // are read as minutes.
    info.SetDurationMinutes(30);
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(info);
    // Real key presses need a shown window with the focus, unlike the tests that set texts by
    // code.
    ShowActive(frame.get());
    TypeAndTab(frame->cbDurationTimeAmount(), QStringLiteral("605"));
    EXPECT_EQ(frame->RecurrenceInfo().GetDurationMinutes(), 605);
    EXPECT_EQ(frame->cbDurationTimeAmount()->currentText(), QStringLiteral("605"));
    // 605 minutes are 10 hours and 5 minutes, so from 9:00 the end is 19:05. They are no whole
    // number of hours, and the amount stays in minutes.
    EXPECT_EQ(frame->cbEndTime()->currentText(), TDateUtils::FormatShortTime(Time(19, 5)));

    // 120 minutes entered whole show as 2 hours
    TypeAndTab(frame->cbDurationTimeAmount(), QStringLiteral("120"));
    EXPECT_EQ(frame->RecurrenceInfo().GetDurationMinutes(), 120);
    EXPECT_EQ(frame->cbDurationTimeAmount()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(frame->cbEndTime()->currentText(), TDateUtils::FormatShortTime(Time(11, 0)));
    frame->hide();
}

// In every box of every pattern, the series ending after a count or on a
// date, a character typed and taken back changes no setting.
TEST_F(RecurrenceSettingFrmTest, ACharacterTypedAndTakenBackChangesNoSetting)
{
    // Five patterns with two range types make ten frames. The pattern decides which page of boxes
    // is shown, and the range type decides whether the count or the end date can be edited.
    for (const TRecurrencePattern pattern :
         {TRecurrencePattern::rpDaily, TRecurrencePattern::rpWeekly, TRecurrencePattern::rpMonthly,
          TRecurrencePattern::rpAnnually, TRecurrencePattern::rpRegular}) {
        for (const TRecurrenceRangeType range :
             {TRecurrenceRangeType::rrtEndByTimes, TRecurrenceRangeType::rrtEndByDate}) {
            // Names the failing pair as one number: the pattern's value times ten plus the range
            // type's value.
            SCOPED_TRACE(static_cast<int>(pattern) * 10 + static_cast<int>(range));
            TRecurrenceInfo info = Settings(pattern, D(2030, 5, 6));
            info.SetRecurrenceRangeType(range);
            info.SetRecurrenceEndDate(D(2030, 8, 30));
            std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(info);
            ShowActive(frame.get());
            // Checked before anything is typed. If loading alone had marked the frame as changed,
            // the check at the end would say nothing about the typing.
            ASSERT_FALSE(frame->Modified());
            QStringList typedInto;
            // The search goes through the whole frame and also finds the line edits inside combo
            // boxes and date boxes. Those on pages not shown, disabled or read-only are skipped,
            // as a user cannot type there.
            for (QLineEdit* line : frame->findChildren<QLineEdit*>()) {
                if (!line->isVisible() || !line->isEnabled() || line->isReadOnly())
                    continue;
                TypeAndTakeBack(line);
                // A line edit inside another control may have no name of its own, so the control's
                // name is noted instead. The list is printed when the frame turns out changed.
                typedInto << (line->objectName().isEmpty() ? line->parentWidget()->objectName() : line->objectName());
            }
            // Leaving the last box ends its edit too, so whatever the frame does on leaving a box
            // has happened before Modified is read.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Keeps the test from passing because the loop found hardly a box to type into.
            EXPECT_GE(typedInto.size(), 5);
            EXPECT_FALSE(frame->Modified()) << typedInto.join(QLatin1Char(' ')).toStdString();
            // hidden before it goes, as the editor it stands in is: its boxes
            // end their edit while it is whole
            frame->hide();
        }
    }
}

TEST_F(RecurrenceSettingFrmTest, SavingEqualSettingsWritesNothing)
{
    TRecurrenceInfo record = Settings(TRecurrencePattern::rpWeekly, D(2030, 5, 6));
    record.SetWeeklyPattern({1, 3});
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(record);
    EXPECT_FALSE(frame->Modified());
    // SaveData tells by its result whether it wrote something. The frame still holds what the
    // record holds, so the answer is false.
    EXPECT_FALSE(frame->SaveData(record));

    frame->edtWeeklyFrequency()->setText(QStringLiteral("2"));
    EXPECT_TRUE(frame->Modified());
    // The frequency is now 2 in the frame and 1 in the record. That one difference makes the save
    // write and return true.
    EXPECT_TRUE(frame->SaveData(record));
    EXPECT_EQ(record.GetRecurrenceFrequency(), 2);
    // The save has brought the record to 2 as well. With the mark cleared, frame and record agree
    // again, and a second save has nothing to write.
    frame->SetModified(false);
    EXPECT_FALSE(frame->Modified());
    EXPECT_FALSE(frame->SaveData(record));
}

TEST_F(RecurrenceSettingFrmTest, ALanguageSwitchKeepsTheChosenUnitsAndChangesNothing)
{
    TRecurrenceInfo record = Settings(TRecurrencePattern::rpMonthly, D(2030, 5, 31));
    // 120 minutes are shown as 2 hours, so both the unit and the amount would be visibly wrong if
    // refilling the unit list lost the selection.
    record.SetDurationMinutes(120);
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(record);
    const int unit = frame->cbDurationTimeUnit()->currentIndex();
    const int units = frame->cbDurationTimeUnit()->count();
    const QString amount = frame->cbDurationTimeAmount()->currentText();
    const QString lastDay = frame->MonthlyButton(TRecurrenceMonthlyPattern::rmpLastOneDay)->text();

    frame->AppLanguageChanged();
    EXPECT_EQ(frame->cbDurationTimeUnit()->currentIndex(), unit);
    // The same count shows that the units were replaced and not appended to the old ones. The
    // language itself stays the same, so the button text must come back equal too.
    EXPECT_EQ(frame->cbDurationTimeUnit()->count(), units);
    EXPECT_EQ(frame->cbDurationTimeAmount()->currentText(), amount);
    EXPECT_EQ(frame->MonthlyButton(TRecurrenceMonthlyPattern::rmpLastOneDay)->text(), lastDay);
    EXPECT_FALSE(frame->Modified());
    EXPECT_FALSE(frame->SaveData(record));
}

TEST_F(RecurrenceSettingFrmTest, OnlyATaskOffersRepeatingOnCompletion)
{
    const TRecurrenceInfo info = Settings(TRecurrencePattern::rpDaily, D(2030, 5, 6));
    std::unique_ptr<TRecurrenceSettingFrame> event = Frame(info);
    EXPECT_TRUE(event->rbOnCompletionTime()->isHidden());
    EXPECT_FALSE(event->pnlTime()->isHidden());

    // Built by hand because a task loads with two arguments: the recurrence, and a pointer to the
    // same object for the part that belongs to tasks alone.
    std::unique_ptr<TRecurrenceSettingFrame> task(TqvBaseFrame::Create<TRecurrenceSettingFrame>());
    task->SetEventOrTaskType(TEventOrTaskType::eottTask);
    TTaskRecurrenceInfo taskInfo(&info);
    task->LoadData(taskInfo, &taskInfo);
    EXPECT_FALSE(task->rbOnCompletionTime()->isHidden());
    EXPECT_TRUE(task->pnlTime()->isHidden());
    // Repeating on completion has a page of its own in the pattern panel, and the choice of an end
    // date is disabled with it.
    task->rbOnCompletionTime()->click();
    EXPECT_EQ(task->pnlRecurrencePattern()->currentWidget()->objectName(), QStringLiteral("pnlOnCompletionTime"));
    EXPECT_FALSE(task->rbEndByDate()->isEnabled());
    // A fresh copy without the completion setting, so the save finds a difference and returns
    // true. Both arguments name the same object, as in loading.
    TTaskRecurrenceInfo saved(&info);
    EXPECT_TRUE(task->SaveData(saved, &saved));
    EXPECT_TRUE(saved.GetRecurrenceOnCompletionTime());
}

} // namespace

// ---- Calendars and festivals

#include "CalendarMgr.h"
#include "CalendarOptionsFactory.h"
#include "GregorianCalendar.h"
#include "qvDBUtils.h"

#include <QLabel>

namespace {

// The calendars are identified by GUID, while series and combo boxes carry their integer keys. The
// tests look the keys up at run time through the calendar manager.
const TGUID GregorianGUID(QStringLiteral("{18BDB340-2564-4BF5-8C92-B18201693949}"));
const TGUID LunarGUID(QStringLiteral("{F4507597-E5E4-434A-AF5A-7507613FEF82}"));

// Calendar settings of the test's choosing.
class TFrameCalendarOptions : public ICalendarOptions {
public:
    // Spare drives three answers at once: whether there is a second calendar, its GUID and the
    // calendar itself. They cannot contradict each other when a test changes the flag.
    bool GetHasSpareCalendar() override { return Spare; }
    TGUID GetSpareCalendarGUID() override { return Spare ? LunarGUID : TGUID(); }
    TCalendar* GetSpareCalendar() override
    {
        return Spare ? TCalendarMgr::Sole()->ItemByCalendarGUID(LunarGUID) : nullptr;
    }
    bool GetAllowUseAllCalendars() override { return AllowAll; }
    int GetFirstDayOfWeek() override { return 1; }
    TDaysOfWeek GetWorkdays() override { return TDaysOfWeek({1, 2, 3, 4, 5}); }
    TDaysOfWeek GetWorkends() override { return TDaysOfWeek({6, 7}); }
    TFirstWeekOfYear GetFirstWeekOfYear() override { return TFirstWeekOfYear::fwoyJan1; }
    bool Spare = true;
    bool AllowAll = true;
};

// Adds a second calendar to the frame's fixture by putting its own options in place of the current
// ones for the length of a test.
class RecurrenceCalendarTest : public RecurrenceSettingFrmTest {
protected:
    void SetUp() override
    {
        RecurrenceSettingFrmTest::SetUp();
        // The previous options are kept for TearDown. Apply follows because the manager has to be
        // told of the change, and a test that sets a flag in FOptions later must call it again
        // too.
        FSaved = TCalendarOptionsFactory::SetCalendarOptions(&FOptions);
        Apply();
    }
    void TearDown() override
    {
        // FOptions is a member of the fixture, so its pointer must be withdrawn before the fixture
        // ends. The manager is then told to go by the former options, unless there is no manager,
        // in which case Sole(false) gives null.
        TCalendarOptionsFactory::SetCalendarOptions(FSaved);
        if (TCalendarMgr* mgr = TCalendarMgr::Sole(false))
            mgr->OptionsModified(TOptionsKinds{TOptionsKind::okCalendar});
        RecurrenceSettingFrmTest::TearDown();
    }
    void Apply()
    {
        TCalendarMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okCalendar});
    }
    static TCalendar* Lunar() { return TCalendarMgr::Sole()->ItemByCalendarGUID(LunarGUID); }
    static int32_t GregorianID() { return TCalendarMgr::Sole()->GregorianCalendarID(); }
    // Uses the calendar without checking the pointer, so the lunar calendar must be there.
    static int32_t LunarID() { return Lunar()->Key(); }
    static TCalendarArithmetic* GregorianArithmetic()
    {
        return TCalendarMgr::Sole()->GregorianCalendar()->CalendarArithmetic();
    }
    // Lists the item data in the order of the box. Comparing the result with an expected list
    // therefore checks the order as well as the content.
    static QList<qlonglong> Values(const QComboBox* ACombo)
    {
        QList<qlonglong> values;
        for (int i = 0; i < ACombo->count(); ++i)
            values << ACombo->itemData(i).toLongLong();
        return values;
    }

    TFrameCalendarOptions FOptions;
    ICalendarOptions* FSaved = nullptr;
};

} // namespace

TEST_F(RecurrenceCalendarTest, EachPatternOffersItsCalendarOnlyWhenCalendarsCanBeChosen)
{
    ASSERT_TRUE(Lunar());
    struct TCase {
        bool Spare, AllowAll;
        bool Visible;
    };
    // The choice appears when there is a second calendar and all calendars may be used. The other
    // two cases turn off one condition at a time, and either is enough to hide the line.
    const TCase cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const TCase& c : cases) {
        FOptions.Spare = c.Spare;
        FOptions.AllowAll = c.AllowAll;
        Apply();
        auto frame = Frame(Settings(TRecurrencePattern::rpMonthly, D(2030, 5, 6)));
        // isVisibleTo asks whether the line would show if the frame were shown, as the frame is
        // not on screen here. The page is checked as well, so that a line on a page not in front
        // does not count.
        EXPECT_EQ(frame->CalendarLineOf(frame->cbMonthlyCalendar())->isVisibleTo(frame.get()) &&
                      frame->pnlRecurrencePattern()->currentWidget()->isVisibleTo(frame.get()),
                  c.Visible)
            << c.Spare << c.AllowAll;
        // Holds in the hidden cases too: the box keeps the Gregorian calendar selected, so the
        // series has a valid calendar even when the user cannot choose one.
        EXPECT_EQ(frame->cbMonthlyCalendar()->currentData().toLongLong(), GregorianID());
        if (c.Visible) {
            EXPECT_EQ(Values(frame->cbMonthlyCalendar()), (QList<qlonglong>{GregorianID(), LunarID()}));
            // festivals on Gregorian dates only (the lunar calendar's solar terms among them)
            EXPECT_EQ(Values(frame->cbRegularCalendar()), (QList<qlonglong>{GregorianID()}));
        }
    }
}

TEST_F(RecurrenceCalendarTest, TheChosenCalendarIsTheOneTheSeriesCountsIn)
{
    struct TCase {
        TRecurrencePattern Pattern;
        bool LunarChosen;
        int32_t (*Expected)();
    };
    const TCase cases[] = {
        {TRecurrencePattern::rpMonthly, true, &LunarID},
        {TRecurrencePattern::rpMonthly, false, &GregorianID},
        {TRecurrencePattern::rpAnnually, true, &LunarID},
        {TRecurrencePattern::rpAnnually, false, &GregorianID},
    };
    for (const TCase& c : cases) {
        auto frame = Frame(Settings(c.Pattern, D(2030, 5, 6)));
        QComboBox* combo =
            c.Pattern == TRecurrencePattern::rpMonthly ? frame->cbMonthlyCalendar() : frame->cbAnnuallyCalendar();
        // The item is found by the calendar's key and not by its position or text. The key is
        // wrapped as qlonglong, the form in which the tests read the item data.
        combo->setCurrentIndex(combo->findData(QVariant::fromValue<qlonglong>(c.LunarChosen ? LunarID() : GregorianID())));
        // Gathers the values of the boxes into the frame's settings before they are read. The
        // empty message list shows that the combination was accepted without complaint.
        frame->CollectRecurrenceInfo(true);
        EXPECT_EQ(frame->RecurrenceInfo().GetCalendarID(), c.Expected()) << int(c.Pattern) << c.LunarChosen;
        EXPECT_TRUE(Messages.isEmpty());
    }
    // a lunar series loads with its calendar chosen
    TRecurrenceInfo lunar = Settings(TRecurrencePattern::rpAnnually, D(2030, 5, 6));
    lunar.SetCalendarID(LunarID());
    auto frame = Frame(lunar);
    EXPECT_EQ(frame->cbAnnuallyCalendar()->currentData().toLongLong(), LunarID());
    // Selecting the lunar calendar while loading must not count as the user's change, although the
    // box moves away from the Gregorian one.
    EXPECT_FALSE(frame->Modified());
    // its dates are shown in the calendar it counts in
    EXPECT_EQ(frame->edtStartDate()->CalendarID(), LunarID());
    EXPECT_EQ(frame->edtEndDate()->CalendarID(), LunarID());
}

TEST_F(RecurrenceCalendarTest, AFestivalSeriesShowsItsFestivalAndTheStartDatesOffset)
{
    TCalendarArithmetic* arithmetic = GregorianArithmetic();
    const int32_t easter = TGregorianCalendar::EasterFestival;
    // Easter moves from year to year, so the calendar is asked for its day and the starts are
    // counted from that. A null date would make them meaningless, hence the assertion.
    const TDateTime day = arithmetic->FestivalDayOfYear(easter, D(2030, 6, 1));
    ASSERT_FALSE(TDBUtils::IsNullDate(day));
    struct TCase {
        int Shift;
        const char* Offset;
    };
    // The start date carries the offset: whole days are added to the festival's day. On the day
    // itself the label is empty, 3 gives "3 day(s) after" and -2 gives "2 day(s) before".
    const TCase cases[] = {{0, ""}, {3, "3 day(s) after"}, {-2, "2 day(s) before"}};
    for (const TCase& c : cases) {
        TRecurrenceInfo info = Settings(TRecurrencePattern::rpRegular, day + c.Shift);
        info.SetCalendarID(GregorianID());
        info.SetFestivalIdentifier(easter);
        auto frame = Frame(info);
        ASSERT_TRUE(frame->rbRegular()->isChecked());
        EXPECT_EQ(frame->cbRegularCalendar()->currentData().toLongLong(), GregorianID());
        // One 64-bit value in the item data holds both the festival and its calendar, as a
        // festival's identifier is read together with the calendar it belongs to.
        EXPECT_EQ(TFestivalInfo::FromInt64(frame->cbFestival()->currentData().toLongLong()),
                  (TFestivalInfo{easter, GregorianID()}));
        EXPECT_EQ(frame->cbFestival()->currentText(), arithmetic->GetFestivalName(easter));
        EXPECT_EQ(frame->lblFestival1()->text(), QString::fromLatin1(c.Offset)) << c.Shift;
        EXPECT_EQ(frame->lblFestival2()->text(), QStringLiteral("of the year"));
        // Collecting right after loading has to give back the same festival and calendar.
        // Otherwise opening such a series would already mark it as changed.
        frame->CollectRecurrenceInfo(true);
        EXPECT_EQ(frame->RecurrenceInfo().GetFestivalIdentifier(), easter);
        EXPECT_EQ(frame->RecurrenceInfo().GetCalendarID(), GregorianID());
        EXPECT_FALSE(frame->Modified()) << c.Shift;
    }
}

TEST_F(RecurrenceCalendarTest, TheFestivalListOffersTheOtherCalendarsFestivalsAndAChoiceTakesItsCalendar)
{
    TRecurrenceInfo info = Settings(TRecurrencePattern::rpRegular, D(2030, 5, 6));
    info.SetCalendarID(GregorianID());
    info.SetFestivalIdentifier(TGregorianCalendar::EasterFestival);
    auto frame = Frame(info);
    // Stays at -1 when no lunar festival is listed, which the assertion reports before the index
    // is used. The search ends at the first match.
    int lunarItem = -1;
    for (int i = 0; i < frame->cbFestival()->count() && lunarItem < 0; ++i)
        if (TFestivalInfo::FromInt64(frame->cbFestival()->itemData(i).toLongLong()).CalendarID == LunarID())
            lunarItem = i;
    ASSERT_GE(lunarItem, 0) << "the lunar calendar's solar terms are listed";
    const TFestivalInfo chosen = TFestivalInfo::FromInt64(frame->cbFestival()->itemData(lunarItem).toLongLong());
    // The series was loaded with the Gregorian calendar. Choosing this item must change the
    // calendar along with the festival, although the calendar box is not touched.
    frame->cbFestival()->setCurrentIndex(lunarItem);
    frame->CollectRecurrenceInfo(true);
    EXPECT_EQ(frame->RecurrenceInfo().GetFestivalIdentifier(), chosen.FestivalIdentifier);
    EXPECT_EQ(frame->RecurrenceInfo().GetCalendarID(), LunarID());
    EXPECT_TRUE(frame->Modified());
    // the dates keep within the festival's range, and get the whole range back after
    TCalendarArithmetic* lunar = Lunar()->CalendarArithmetic();
    EXPECT_EQ(frame->edtStartDate()->MinDate(), lunar->FestivalSupportsMinDate(chosen.FestivalIdentifier));
    EXPECT_EQ(frame->edtEndDate()->MaxDate(), lunar->FestivalSupportsMaxDate(chosen.FestivalIdentifier));
    // Leaving the festival pattern must lift the narrower limit. The earliest start is then no
    // later than the first date the Gregorian calendar supports.
    frame->rbMonthly()->click();
    EXPECT_LE(frame->edtStartDate()->MinDate(), GregorianArithmetic()->SupportsMinDate());
    // switching a monthly series to a festival offers the festivals at once
    auto monthly = Frame(Settings(TRecurrencePattern::rpMonthly, D(2030, 5, 6)));
    monthly->rbRegular()->click();
    EXPECT_GT(monthly->cbFestival()->count(), 0);
    monthly->CollectRecurrenceInfo(true);
    EXPECT_EQ(monthly->RecurrenceInfo().GetRecurrencePattern(), TRecurrencePattern::rpRegular);
    // The series had no festival before the switch, so the one shown and the one collected must be
    // the same pair of festival and calendar.
    EXPECT_EQ(TFestivalInfo::FromInt64(monthly->cbFestival()->currentData().toLongLong()),
              (TFestivalInfo{monthly->RecurrenceInfo().GetFestivalIdentifier(), monthly->RecurrenceInfo().GetCalendarID()}));
}

TEST_F(RecurrenceCalendarTest, ATaskRepeatingOnCompletionOffersACalendarForMonthsAndYearsOnly)
{
    for (const TRecurrencePattern pattern :
         {TRecurrencePattern::rpDaily, TRecurrencePattern::rpWeekly, TRecurrencePattern::rpMonthly,
          TRecurrencePattern::rpAnnually}) {
        const TRecurrenceInfo base = Settings(pattern, D(2030, 5, 6));
        TTaskRecurrenceInfo info(&base);
        // Set before loading, so the frame opens on the completion page by itself, where the test
        // above gets there by a click.
        info.SetRecurrenceOnCompletionTime(true);
        std::unique_ptr<TRecurrenceSettingFrame> frame(TqvBaseFrame::Create<TRecurrenceSettingFrame>());
        frame->SetEventOrTaskType(TEventOrTaskType::eottTask);
        frame->LoadData(info, &info);
        // Days and weeks are equally long in both calendars, while months and years are not. The
        // calendar matters for the last two patterns alone.
        const bool byCalendar = pattern == TRecurrencePattern::rpMonthly || pattern == TRecurrencePattern::rpAnnually;
        EXPECT_EQ(frame->CalendarLineOf(frame->cbOnCompletionTimeCalendar())->isVisibleTo(frame.get()), byCalendar)
            << int(pattern);
        if (byCalendar) {
            frame->cbOnCompletionTimeCalendar()->setCurrentIndex(
                frame->cbOnCompletionTimeCalendar()->findData(QVariant::fromValue<qlonglong>(LunarID())));
            frame->CollectRecurrenceInfo(true);
            EXPECT_EQ(frame->RecurrenceInfo().GetCalendarID(), LunarID());
        }
    }
}
