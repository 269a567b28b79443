/*
 * Registers three end-to-end steps that capture the calendar page in its day, month and year view.
 * A step does nothing without an active data file and loaded file options. The first step that
 * gets past this check adds the sample events; each one then switches the task pane and the date
 * navigator on, shows a page, captures it and puts the changed options back. While the page lives,
 * a scoped object takes the place of the factory's calendar options, so that a second calendar is
 * offered whatever the user has chosen.
 */
#include "CalendarEndToEndStep.h"

#include "Calendar.h"
#include "CalendarArithmetic.h"
#include "CalendarFrm.h"
#include "CalendarMgr.h"
#include "CalendarOptionsFactory.h"
#include "EndToEndRun.h"
#include "Event.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "XoDBFileBase.h"

#include <QCoreApplication>
#include <QWidget>

#include <cmath>
#include <memory>

TScopedSpareCalendarOptions::TScopedSpareCalendarOptions()
    : FBefore(TCalendarOptionsFactory::GetCalendarOptions()), FInstalledBefore(nullptr)
{
    // Takes the first calendar whose arithmetic is not Gregorian; the later ones are not looked
    // at.
    if (TCalendarMgr* calendars = TCalendarMgr::Sole(false)) {
        for (int i = 0; i < calendars->Count(); ++i) {
            TCalendar* calendar = calendars->GetCalendar(i);
            TCalendarArithmetic* arithmetic = calendar ? calendar->CalendarArithmetic() : nullptr;
            if (arithmetic && !arithmetic->IsGregorianCalendar()) {
                FSpare = calendar;
                break;
            }
        }
    }
    // Goes in last, so FBefore holds the options that were current until now. The returned pointer
    // is what the destructor puts back, so nested scopes must end in reverse order.
    FInstalledBefore = TCalendarOptionsFactory::SetCalendarOptions(this);
}

TScopedSpareCalendarOptions::~TScopedSpareCalendarOptions()
{
    TCalendarOptionsFactory::SetCalendarOptions(FInstalledBefore);
}

TGUID TScopedSpareCalendarOptions::GetSpareCalendarGUID()
{
    // Without a second calendar the GUID is the default one.
    return FSpare && FSpare->CalendarArithmetic() ? FSpare->CalendarArithmetic()->GetCalendarGUID() : TGUID();
}

namespace {

void AddSampleEvents()
{
    // The sample times are days counted from midnight today: 9.5 / 24 is 09:30 today, 3 + 15.0 /
    // 24 is 15:00 three days on.
    const TDateTime today = std::floor(Date());
    struct TSample {
        const char* Subject;
        double FromDays;
        double ToDays;
        bool WholeDay;
    } samples[] = {{"Team meeting", 9.0 / 24, 10.0 / 24, false},     {"Design review", 9.5 / 24, 11.0 / 24, false},
                   {"Lunch with Anna", 13.0 / 24, 14.0 / 24, false}, {"Conference", 2, 5, true},
                   {"Dentist", 3 + 15.0 / 24, 3 + 16.0 / 24, false}, {"Trade fair", 40, 41, true}};
    for (const TSample& sample : samples) {
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->SetContent(QLatin1String(sample.Subject));
        event->SetStartTime(today + sample.FromDays);
        event->SetEndTime(today + sample.ToDays);
        event->SetWholeDayFlag(sample.WholeDay);
        event->Save();
    }
}

} // namespace

void RegisterCalendarEndToEndSteps()
{
    struct TStep {
        const char* Name;
        TCalendarViewKind Kind;
    };
    for (const TStep& step :
         {TStep{"CalendarPageDay", TCalendarViewKind::cvkDay}, TStep{"CalendarPageMonth", TCalendarViewKind::cvkMonth},
          TStep{"CalendarPageYear", TCalendarViewKind::cvkYear}}) {
        // Copied into the closure, because the step runs after this loop and its list are gone.
        const QString name = QLatin1String(step.Name);
        const TCalendarViewKind kind = step.Kind;
        TEndToEndRun::RegisterStep(name, [name, kind](TEndToEndRun& ARun) {
            TXoDBFileBase* file = TXoDBFileBase::Sole(false);
            TFileOptions* options = TFileOptions::Sole(false);
            if (!file || !file->Active() || !options || !options->Loaded())
                return;
            // The three steps share this flag, as they are closures of the same lambda, so the
            // events are added once per process.
            static bool added = false;
            if (!added) {
                added = true;
                AddSampleEvents();
            }
            TGeneralFileOptions* general = options->GeneralFileOptionsObj();
            const TCalendarViewKind savedKind = general->CalendarViewKind();
            const bool savedPane = general->ShowCalendarTaskPane();
            const bool savedNavigator = general->ShowCalendarDateNavigator();
            general->SetShowCalendarTaskPane(true);
            general->SetShowCalendarDateNavigator(true);
            general->SetCalendarViewKind(kind);
            {
                // This block must end before the options are put back below: the page's destructor
                // writes its own view kind into them. The page is also destroyed before the scoped
                // calendar options, which it reads.
                TScopedSpareCalendarOptions spare;
                std::unique_ptr<TCalendarForm> page(TqvBaseForm::Create<TCalendarForm>(nullptr));
                page->setWindowTitle(QStringLiteral("Calendar"));
                page->resize(1280, 800);
                page->show();
                QCoreApplication::processEvents();
                ARun.Capture(page.get(), name);
            }
            general->SetCalendarViewKind(savedKind);
            general->SetShowCalendarTaskPane(savedPane);
            general->SetShowCalendarDateNavigator(savedNavigator);
        });
    }
}
