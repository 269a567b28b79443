// The recurrence settings frame on the fixture file with a fixed clock: the
// checks and their messages, the start-date rules, the count and end date
// following each other through the patterns' dates, the duration across
// midnight, and saving only a difference.

#include "RecurrencePattern.h"
#include "RecurrencePatternFactory.h"
#include "RecurrenceSettingFrm.h"
#include "RecordsTestSupport.h"
#include "TaskRecurrenceInfo.h"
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

TDateTime Time(int AHour, int AMinute)
{
    return EncodeTime(AHour, AMinute, 0, 0);
}

class RecurrenceSettingFrmTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        SetClock([] { return D(2030, 5, 1) + Time(8, 0); });
        FAnswers.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswers);
    }
    void TearDown() override
    {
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
        info.SetRecurrenceTimes(10);
        info.SetWorkdays({1, 2, 3, 4, 5});
        info.SetFirstDayOfWeek(1);
        info.SetBeginTime(Time(9, 0));
        info.SetDurationMinutes(60);
        info.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        return info;
    }
    std::unique_ptr<TRecurrenceSettingFrame> Frame(const TRecurrenceInfo& AInfo,
                                                   TEventOrTaskType AType = TEventOrTaskType::eottEvent)
    {
        std::unique_ptr<TRecurrenceSettingFrame> frame(TqvBaseFrame::Create<TRecurrenceSettingFrame>());
        frame->SetEventOrTaskType(AType);
        frame->LoadData(AInfo);
        return frame;
    }
    static TIntegerDynArray CheckedDays(TRecurrenceSettingFrame& AFrame)
    {
        TIntegerDynArray result;
        for (int day = 1; day <= 7; ++day)
            if (AFrame.WeekdayBox(day)->isChecked())
                result << day;
        return result;
    }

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
        std::function<void(TRecurrenceSettingFrame&)> Edit;
        QString Message; // empty: accepted
    } cases[] = {
        {"weekly without a day", TRecurrencePattern::rpWeekly,
         [](TRecurrenceSettingFrame& F) { F.WeekdayBox(1)->setChecked(false); }, invalid},
        {"frequency 0", TRecurrencePattern::rpDaily,
         [](TRecurrenceSettingFrame& F) { F.edtDailyFrequency()->setText(QStringLiteral("0")); }, frequency},
        {"frequency 40000", TRecurrencePattern::rpMonthly,
         [](TRecurrenceSettingFrame& F) { F.edtMonthlyFrequency()->setText(QStringLiteral("40000")); }, frequency},
        {"count 0", TRecurrencePattern::rpDaily,
         [](TRecurrenceSettingFrame& F) {
             F.rbEndByTimes()->click();
             F.edtEndByTimes()->setText(QStringLiteral("0"));
         },
         count},
        {"duration beyond the limit", TRecurrencePattern::rpDaily,
         [](TRecurrenceSettingFrame& F) {
             QSignalBlocker block(F.cbDurationTimeAmount());
             F.cbDurationTimeAmount()->setEditText(QStringLiteral("40000"));
         },
         duration},
        {"good settings", TRecurrencePattern::rpWeekly,
         [](TRecurrenceSettingFrame& F) { F.edtWeeklyFrequency()->setText(QStringLiteral("32767")); }, QString()},
    };
    for (const TCase& each : cases) {
        Messages.clear();
        std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(Settings(each.Pattern, D(2030, 5, 6)));
        each.Edit(*frame);
        if (each.Message.isEmpty()) {
            EXPECT_NO_THROW(frame->CheckData()) << each.Name;
            EXPECT_EQ(Messages, QStringList()) << each.Name;
        } else {
            EXPECT_THROW(frame->CheckData(), EAbort) << each.Name;
            EXPECT_EQ(Messages, QStringList{each.Message}) << each.Name;
        }
    }
}

TEST_F(RecurrenceSettingFrmTest, TheStartDateRules)
{
    // a weekly series moved from Monday (Monday and Wednesday) to a Tuesday
    TRecurrenceInfo weekly = Settings(TRecurrencePattern::rpWeekly, D(2030, 5, 6));
    weekly.SetWeeklyPattern({1, 3});
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(weekly);
    EXPECT_EQ(CheckedDays(*frame), (TIntegerDynArray{1, 3}));
    frame->edtStartDate()->SetDate(D(2030, 5, 7));
    EXPECT_EQ(CheckedDays(*frame), TIntegerDynArray{2});

    // unticking the start's day moves the start to the first ticked day
    frame = Frame(weekly);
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
    EXPECT_FALSE(frame->MonthlyButton(TRecurrenceMonthlyPattern::rmpOneWorkday)->isHidden());
    EXPECT_TRUE(frame->MonthlyButton(TRecurrenceMonthlyPattern::rmpOneWorkend)->isHidden());
    frame->edtStartDate()->SetDate(D(2030, 5, 4));
    for (auto pattern : {TRecurrenceMonthlyPattern::rmpOneWorkday, TRecurrenceMonthlyPattern::rmpLastOneWorkday})
        EXPECT_TRUE(frame->MonthlyButton(pattern)->isHidden());
    for (auto pattern : {TRecurrenceMonthlyPattern::rmpOneWorkend, TRecurrenceMonthlyPattern::rmpLastOneWorkend}) {
        EXPECT_FALSE(frame->MonthlyButton(pattern)->isHidden());
        EXPECT_FALSE(frame->MonthlyButton(pattern)->text().isEmpty());
    }
    EXPECT_TRUE(frame->MonthlyButton(TRecurrenceMonthlyPattern::rmpOneDay)->isChecked()) << "a hidden choice falls back";
    EXPECT_TRUE(frame->AnnuallyButton(TRecurrenceAnnuallyPattern::rapOneWorkdayOfMonth)->isHidden());
    EXPECT_FALSE(frame->AnnuallyButton(TRecurrenceAnnuallyPattern::rapOneWorkendOfMonth)->isHidden());
}

TEST_F(RecurrenceSettingFrmTest, TheCountAndTheEndDateFollowEachOtherThroughThePattern)
{
    TRecurrenceInfo weekly = Settings(TRecurrencePattern::rpWeekly, D(2030, 5, 6));
    weekly.SetWeeklyPattern({1, 3});
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(weekly);
    frame->rbEndByTimes()->click();
    EXPECT_TRUE(frame->edtEndByTimes()->isEnabled());
    EXPECT_FALSE(frame->edtEndDate()->isEnabled());
    const std::unique_ptr<TRecurrencePatternBase> pattern = TRecurrencePatternFactory::CreateRecurrencePattern(weekly);
    EXPECT_EQ(frame->edtEndDate()->Date(), pattern->GetRecurrenceEndDateAfterTimes(10, D(2030, 5, 6)));
    EXPECT_EQ(frame->edtEndDate()->Date(), D(2030, 6, 5)) << "the tenth Monday or Wednesday";

    frame->rbEndByDate()->click();
    frame->edtEndDate()->SetDate(D(2030, 5, 15));
    EXPECT_EQ(frame->edtEndByTimes()->text(), QStringLiteral("4"));
    EXPECT_EQ(frame->RecurrenceInfo().GetRecurrenceRangeType(), TRecurrenceRangeType::rrtEndByDate);
}

TEST_F(RecurrenceSettingFrmTest, TheTimeGroupKeepsTheLengthAndAnEarlierEndCrossesMidnight)
{
    TRecurrenceInfo info = Settings(TRecurrencePattern::rpDaily, D(2030, 5, 6));
    info.SetBeginTime(Time(23, 0));
    info.SetDurationMinutes(30);
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(info);
    EXPECT_EQ(frame->cbEndTime()->currentText(), TDateUtils::FormatShortTime(Time(23, 30)));
    frame->cbEndTime()->setEditText(TDateUtils::FormatShortTime(Time(1, 0)));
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
        int position = 0;
        EXPECT_EQ(validator->validate(text, position) == QValidator::Acceptable, each.Acceptable)
            << each.Text.toStdString();
    }
}

TEST_F(RecurrenceSettingFrmTest, SavingEqualSettingsWritesNothing)
{
    TRecurrenceInfo record = Settings(TRecurrencePattern::rpWeekly, D(2030, 5, 6));
    record.SetWeeklyPattern({1, 3});
    std::unique_ptr<TRecurrenceSettingFrame> frame = Frame(record);
    EXPECT_FALSE(frame->Modified());
    EXPECT_FALSE(frame->SaveData(record));

    frame->edtWeeklyFrequency()->setText(QStringLiteral("2"));
    EXPECT_TRUE(frame->Modified());
    EXPECT_TRUE(frame->SaveData(record));
    EXPECT_EQ(record.GetRecurrenceFrequency(), 2);
    frame->SetModified(false);
    EXPECT_FALSE(frame->Modified());
    EXPECT_FALSE(frame->SaveData(record));
}

TEST_F(RecurrenceSettingFrmTest, OnlyATaskOffersRepeatingOnCompletion)
{
    const TRecurrenceInfo info = Settings(TRecurrencePattern::rpDaily, D(2030, 5, 6));
    std::unique_ptr<TRecurrenceSettingFrame> event = Frame(info);
    EXPECT_TRUE(event->rbOnCompletionTime()->isHidden());
    EXPECT_FALSE(event->pnlTime()->isHidden());

    std::unique_ptr<TRecurrenceSettingFrame> task(TqvBaseFrame::Create<TRecurrenceSettingFrame>());
    task->SetEventOrTaskType(TEventOrTaskType::eottTask);
    TTaskRecurrenceInfo taskInfo(&info);
    task->LoadData(taskInfo, &taskInfo);
    EXPECT_FALSE(task->rbOnCompletionTime()->isHidden());
    EXPECT_TRUE(task->pnlTime()->isHidden());
    task->rbOnCompletionTime()->click();
    EXPECT_EQ(task->pnlRecurrencePattern()->currentWidget()->objectName(), QStringLiteral("pnlOnCompletionTime"));
    EXPECT_FALSE(task->rbEndByDate()->isEnabled());
    TTaskRecurrenceInfo saved(&info);
    EXPECT_TRUE(task->SaveData(saved, &saved));
    EXPECT_TRUE(saved.GetRecurrenceOnCompletionTime());
}

} // namespace
