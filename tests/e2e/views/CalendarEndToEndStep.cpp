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
#include "SchedulerView.h"
#include "Task.h"
#include "XoDBFileBase.h"
#include "qvDxSkins.h"

#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QWidget>

#include <cmath>
#include <memory>

TScopedSpareCalendarOptions::TScopedSpareCalendarOptions()
    : FBefore(TCalendarOptionsFactory::GetCalendarOptions()), FInstalledBefore(nullptr)
{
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
    FInstalledBefore = TCalendarOptionsFactory::SetCalendarOptions(this);
}

TScopedSpareCalendarOptions::~TScopedSpareCalendarOptions()
{
    TCalendarOptionsFactory::SetCalendarOptions(FInstalledBefore);
}

TGUID TScopedSpareCalendarOptions::GetSpareCalendarGUID()
{
    return FSpare && FSpare->CalendarArithmetic() ? FSpare->CalendarArithmetic()->GetCalendarGUID() : TGUID();
}

namespace {

void AddSampleEvents()
{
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

// A completed task tomorrow and an open one the day after, once.
void AddSampleTasks()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    const TDateTime today = std::floor(Date());
    struct TSample {
        const char* Subject;
        int Day;
        bool Completed;
    } samples[] = {{"Submit expense report", 1, true}, {"Book flights", 2, false}};
    for (const TSample& sample : samples) {
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->SetContent(QLatin1String(sample.Subject));
        task->SetStartTime(today + sample.Day);
        task->SetEndTimeIsNull(false);
        task->SetEndTime(today + sample.Day);
        task->SetCompletedFlag(sample.Completed);
        task->Save();
    }
}

// The calendar page in the month view with tasks shown: the page itself
// (ACaptureMenu false) or the entry menu opened over the completed task.
void CaptureTaskEntries(TEndToEndRun& ARun, const QString& AName, bool ACaptureMenu)
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    TFileOptions* options = TFileOptions::Sole(false);
    if (!file || !file->Active() || !options || !options->Loaded())
        return;
    AddSampleTasks();
    TGeneralFileOptions* general = options->GeneralFileOptionsObj();
    const TCalendarViewKind savedKind = general->CalendarViewKind();
    const bool savedTasks = general->IncludeTasksInCalendarView();
    const bool savedHide = general->HideCompletedTasksInCalendarView();
    general->SetCalendarViewKind(TCalendarViewKind::cvkMonth);
    general->SetIncludeTasksInCalendarView(true);
    general->SetHideCompletedTasksInCalendarView(false);
    {
        std::unique_ptr<TCalendarForm> page(TqvBaseForm::Create<TCalendarForm>(nullptr));
        page->setWindowTitle(QStringLiteral("Calendar"));
        page->resize(1280, 800);
        page->show();
        QCoreApplication::processEvents();
        TSchedulerView* view = page->schdlrMain();
        int completed = -1;
        for (size_t k = 0; k < view->Entries().size(); ++k)
            if (view->Entries()[k].Completed && view->Entries()[k].Key.Kind == TSchedulerEntryKind::sekTask)
                completed = static_cast<int>(k);
        if (!ACaptureMenu) {
            ARun.Capture(page.get(), AName);
        } else if (completed >= 0) {
            const TSchedulerLayout layout = view->MakeLayout(view->rect());
            QPoint at(200, 200);
            for (const TSchedulerEntryBox& box : layout.Boxes())
                if (box.EntryIndex == completed)
                    at = box.Rect.center().toPoint();
            view->SetSelectedEntries({completed});
            page->PopupEventMenu();
            page->pmEvent()->popup(view->mapToGlobal(at));
            QCoreApplication::processEvents();
            ARun.Capture(page->pmEvent(), AName);
            page->pmEvent()->hide();
        }
    }
    general->SetCalendarViewKind(savedKind);
    general->SetIncludeTasksInCalendarView(savedTasks);
    general->SetHideCompletedTasksInCalendarView(savedHide);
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
        const QString name = QLatin1String(step.Name);
        const TCalendarViewKind kind = step.Kind;
        TEndToEndRun::RegisterStep(name, [name, kind](TEndToEndRun& ARun) {
            TXoDBFileBase* file = TXoDBFileBase::Sole(false);
            TFileOptions* options = TFileOptions::Sole(false);
            if (!file || !file->Active() || !options || !options->Loaded())
                return;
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
    // The week view shown, then the skin switched to another shipped one: the
    // page is captured as the switch left it. The skin in use before and the
    // user's skin choice come back afterwards.
    TEndToEndRun::RegisterStep(QStringLiteral("CalendarPageSkinChanged"), [](TEndToEndRun& ARun) {
        TXoDBFileBase* file = TXoDBFileBase::Sole(false);
        TFileOptions* options = TFileOptions::Sole(false);
        const QStringList skins = TQvDxSkins::GetSkinNames();
        const QString before = TQvDxSkins::CurrentSkinName();
        QString other;
        for (const QString& name : skins)
            if (name != before && other.isEmpty())
                other = name;
        if (!file || !file->Active() || !options || !options->Loaded() || other.isEmpty())
            return;
        TGeneralFileOptions* general = options->GeneralFileOptionsObj();
        const TCalendarViewKind savedKind = general->CalendarViewKind();
        general->SetCalendarViewKind(TCalendarViewKind::cvkWeek);
        QFile choice(TQvDxSkins::SkinChoiceFileName());
        const bool chosen = choice.exists();
        QByteArray chosenText;
        if (chosen && choice.open(QIODevice::ReadOnly)) {
            chosenText = choice.readAll();
            choice.close();
        }
        {
            std::unique_ptr<TCalendarForm> page(TqvBaseForm::Create<TCalendarForm>(nullptr));
            page->setWindowTitle(QStringLiteral("Calendar"));
            page->resize(1280, 800);
            page->show();
            QCoreApplication::processEvents();
            TQvDxSkins::SetActiveSkin(other);
            QCoreApplication::processEvents();
            ARun.Capture(page.get(), QStringLiteral("CalendarPageSkinChanged"));
        }
        if (before.isEmpty())
            TQvDxSkins::UsePlainLook();
        else
            TQvDxSkins::SetActiveSkin(before);
        QFile::remove(TQvDxSkins::SkinChoiceFileName());
        if (chosen && choice.open(QIODevice::WriteOnly))
            choice.write(chosenText);
        general->SetCalendarViewKind(savedKind);
    });
    TEndToEndRun::RegisterStep(QStringLiteral("CalendarCompletedTask"), [](TEndToEndRun& ARun) {
        CaptureTaskEntries(ARun, QStringLiteral("CalendarCompletedTask"), false);
    });
    TEndToEndRun::RegisterStep(QStringLiteral("CalendarEntryMenu"), [](TEndToEndRun& ARun) {
        CaptureTaskEntries(ARun, QStringLiteral("CalendarEntryMenu"), true);
    });
}
