/*
 * Registers one step that fills a recurrence record in memory, loads it into a settings frame
 * inside a plain top-level window and captures that window. The record and the window last no
 * longer than the step.
 */
#include "RecurrenceEndToEndStep.h"

#include "CalendarArithmetic.h"
#include "CalendarMgr.h"
#include "EndToEndRun.h"
#include "GregorianCalendar.h"
#include "RecurrenceSettingFrm.h"
#include "DateTimeCore.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <memory>

void RegisterRecurrenceEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("RecurrenceFrame"), [](TEndToEndRun& ARun) {
        auto host = std::make_unique<QWidget>(nullptr, Qt::Window);
        host->setObjectName(QStringLiteral("RecurrenceFrameHost"));
        host->setWindowTitle(QStringLiteral("Recurrence"));
        auto* layout = new QVBoxLayout(host.get());
        auto* frame = TqvBaseFrame::Create<TRecurrenceSettingFrame>(host.get());
        layout->addWidget(frame);
        TRecurrenceInfo info;
        const int32_t easter = TGregorianCalendar::EasterFestival;
        // The first of January 2027 names the year to look the festival up in, and stays the start
        // date when no Gregorian calendar is available. If Easter falls on 28 March 2027, the
        // start becomes 31 March.
        TDateTime start = EncodeDate(2027, 1, 1);
        if (TCalendarMgr* calendars = TCalendarMgr::Sole(false); calendars && calendars->GregorianCalendar()) {
            info.SetCalendarID(calendars->GregorianCalendarID());
            if (TCalendarArithmetic* arithmetic = calendars->GregorianCalendar()->CalendarArithmetic())
                start = arithmetic->FestivalDayOfYear(easter, start) + 3;
        }
        info.SetRecurrencePattern(TRecurrencePattern::rpRegular);
        info.SetFestivalIdentifier(easter);
        info.SetRecurrenceStartDate(start);
        info.SetRecurrenceFrequency(1);
        // The series ends after a count, here five occurrences, so no end date is set.
        info.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
        info.SetRecurrenceTimes(5);
        info.SetWorkdays({1, 2, 3, 4, 5});
        info.SetFirstDayOfWeek(1);
        info.SetBeginTime(EncodeTime(9, 0, 0, 0));
        info.SetDurationMinutes(60);
        frame->SetEventOrTaskType(TEventOrTaskType::eottEvent);
        frame->LoadData(info);
        host->resize(620, 520);
        host->show();
        // Lets the shown window handle its pending layout and paint events before the capture.
        QCoreApplication::processEvents();
        ARun.Capture(host.get(), QStringLiteral("RecurrenceFrame"));
    });
}
