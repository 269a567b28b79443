/*
 * Captures the Today page with its navigation pane, and the calendar's pane in the week view, from
 * widgets built for the picture and not from the main window. Both steps ask OpenFileOptions first
 * and do nothing without an open data file. Each then saves the options it changes, sets them,
 * builds and captures its widgets in an inner block, and puts the options back once that block has
 * destroyed the widgets. The sample events and tasks are added by the Today step alone.
 */
#include "TodayEndToEndStep.h"

#include "CalendarNavigatorFram.h"
#include "EndToEndRun.h"
#include "Event.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "Options.h"
#include "Task.h"
#include "TodayFrm.h"
#include "WorkPageIntf.h"
#include "XoDBFileBase.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {

TGeneralFileOptions* OpenFileOptions()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    TFileOptions* options = TFileOptions::Sole(false);
    if (!file || !file->Active() || !options || !options->Loaded())
        return nullptr;
    return options->GeneralFileOptionsObj();
}

void AddTodaySamples()
{
    // Holds for the process, not for the data file: a second call adds nothing, even if another
    // file was opened in between.
    static bool added = false;
    if (added)
        return;
    added = true;
    // TDateTime counts in days, so hours are fractions: 9.0 / 24 is 09:00 and 9.25 / 24 is 09:15.
    // The daily series starts a week back and has no end, so it reaches today.
    const TDateTime today = std::floor(Date());
    TDomainObjectPtr<TEvent> standUp = TEvent::Create(NullID, false);
    standUp->SetContent(QStringLiteral("Stand-up"));
    standUp->SetPlace(QStringLiteral("Room 4"));
    standUp->SetStartTime(today - 7 + 9.0 / 24);
    standUp->SetEndTime(today - 7 + 9.25 / 24);
    standUp->SetRecurrenceStartDate(today - 7);
    standUp->SetRecurrenceFrequency(1);
    standUp->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    standUp->SetRecurrencePattern(TRecurrencePattern::rpDaily);
    standUp->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
    standUp->Save();
    TDomainObjectPtr<TEvent> trip = TEvent::Create(NullID, false);
    trip->SetContent(QStringLiteral("Trip to Lyon"));
    trip->SetWholeDayFlag(true);
    trip->SetStartTime(today + 1);
    trip->SetEndTime(today + 4);
    trip->Save();
    struct TSample {
        const char* Name;
        // Days from today; the start is one day earlier. With -3 the task started four days ago
        // and was due three days ago, so it is overdue; with 1 it starts today and is due
        // tomorrow.
        double Due;
        bool Done;
    } tasks[] = {{"Send the minutes", 0, false}, {"Book the hotel", 1, true}, {"Renew the passport", -3, false}};
    for (const TSample& sample : tasks) {
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->SetContent(QLatin1String(sample.Name));
        task->SetWholeDayFlag(true);
        task->SetStartTime(today + sample.Due - 1);
        task->SetEndTime(today + sample.Due);
        if (sample.Done)
            task->SetState(TTaskState::tsCompleted);
        task->Save();
    }
}

} // namespace

void RegisterTodayEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("TodayPage"), [](TEndToEndRun& ARun) {
        TGeneralFileOptions* general = OpenFileOptions();
        if (!general)
            return;
        AddTodaySamples();
        const int savedDays = general->ShowDaysInToday();
        general->SetShowDaysInToday(3);
        TOptions* options = TOptions::Sole();
        const bool firstTime = options->FirstTimeToUse();
        options->SetFirstTimeToUse(true);
        {
            // Owns the pane and the page as their Qt parent, so both are gone at the end of the
            // block, before the options change back.
            QWidget host;
            host.setObjectName(QStringLiteral("TodayPageHost"));
            host.setWindowTitle(QStringLiteral("Today"));
            auto* layout = new QHBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* pane = TqvBaseFrame::Create<TCalendarsNavigatorFrame>(&host, TWorkPageKind::wpkToday);
            pane->setFixedWidth(230);
            // The pane keeps its 230 pixels and its own height at the top; the page takes the
            // remaining width.
            layout->addWidget(pane, 0, Qt::AlignTop);
            auto* page = TqvBaseForm::Create<TTodayForm>(&host);
            layout->addWidget(page, 1);
            host.resize(1280, 800);
            host.show();
            QCoreApplication::processEvents();
            ARun.Capture(&host, QStringLiteral("TodayPage"));
        }
        options->SetFirstTimeToUse(firstTime);
        general->SetShowDaysInToday(savedDays);
    });
    TEndToEndRun::RegisterStep(QStringLiteral("CalendarNavigatorPane"), [](TEndToEndRun& ARun) {
        TGeneralFileOptions* general = OpenFileOptions();
        if (!general)
            return;
        const TCalendarViewKind savedKind = general->CalendarViewKind();
        general->SetCalendarViewKind(TCalendarViewKind::cvkWeek);
        {
            // Made without a parent, so nothing else would delete the pane.
            std::unique_ptr<TCalendarsNavigatorFrame> pane(
                TqvBaseFrame::Create<TCalendarsNavigatorFrame>(nullptr, TWorkPageKind::wpkCalendar));
            pane->setWindowTitle(QStringLiteral("Calendar"));
            pane->resize(240, 420);
            pane->show();
            QCoreApplication::processEvents();
            ARun.Capture(pane.get(), QStringLiteral("CalendarNavigatorPane"));
        }
        general->SetCalendarViewKind(savedKind);
    });
}
