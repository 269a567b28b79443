// The Today page's report source: the user chooses events or tasks, and the
// report lists that kind over the page's days with the kind's default
// columns; the report builder offers those rows as its current view.

#include "TodayReportSource.h"

#include "DateTimeCore.h"
#include "Event.h"
#include "ExchangeUIRegistration.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "MainCommandRules.h"
#include "MainCommandServices.h"
#include "ReportBuilderFrm.h"
#include "SelectEventOrTaskTypeFrm.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "TodayFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "../../foundation/ui/UiTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests what the Today page hands to the report commands, with the clock held at 10 March 2026 and
// a page of three days. The fixture stores events and tasks inside and after those days, then
// creates the page. A test first queues an answer to the modal question and only then makes the
// call that opens it, because that call returns only once the modal is closed. Two tests call the
// report source directly. The last one goes through the registered services and passes the filled
// source on to the report builder.
TDateTime At(int AMonth, int ADay, int AHour = 0)
{
    // A TDateTime counts days, with the time as a fraction, so date and time simply add up: At(3,
    // 10, 15) is 10 March 2026, 15:00.
    return EncodeDate(2026, AMonth, ADay) + EncodeTime(AHour, 0, 0, 0);
}

// The page is created after the clock, the span and the records are in place, so whatever it reads
// on creation is the test data. TearDown releases it first, while the base fixture is still set
// up.
class TodayReportSourceTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        // Makes 10 March "today" on every run; with three days shown, the span is 10 to 12 March.
        // At 15:00 the Dentist event of 9:00 is already over, yet it must still be listed.
        SetClock([] { return At(3, 10, 15); });
        TFileOptions::Sole()->GeneralFileOptionsObj()->SetShowDaysInToday(3);
        NewEvent(QStringLiteral("Dentist"), At(3, 10, 9));
        // On the last day of the span, so a span cut one day short would lose it.
        NewEvent(QStringLiteral("Review"), At(3, 12, 11));
        NewEvent(QStringLiteral("Holiday trip"), At(3, 13, 8)); // the day after the span
        NewWholeDayTask(QStringLiteral("Tax return"), At(3, 11));
        NewWholeDayTask(QStringLiteral("Paint the fence"), At(4, 20));
        FPage.reset(TqvBaseForm::Create<TTodayForm>(nullptr));
    }
    void TearDown() override
    {
        FPage.reset();
        SetClock({});
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }
    static void NewEvent(const QString& ASubject, TDateTime AStart)
    {
        // The smart pointer keeps the new object alive for this function; the cast pointer only
        // borrows it, so Save must come before the end of the scope.
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        event->SetName(ASubject);
        event->SetStartTime(AStart);
        // One hour as a fraction of a day: an event starting at 9:00 ends at 10:00.
        event->SetEndTime(AStart + 1.0 / 24);
        event->Save();
    }
    // Answers the question of events or tasks (Cancel when AChoice is none)
    // and remembers its caption.
    void Answer(TEventOrTaskType AChoice)
    {
        // The choice is captured by value because the handler runs after Answer has returned.
        WhenModalShows([this, AChoice](QWidget* AModal) {
            auto* form = qobject_cast<TSelectEventOrTaskTypeForm*>(AModal);
            ASSERT_NE(form, nullptr);
            Caption = form->windowTitle();
            // The form has separate radio buttons for exporting and printing; whether the export
            // one is visible tells which pair to use.
            const bool exporting = form->rbExportEvents()->isVisible();
            // Only tasks are checked explicitly. For events OK is pressed as the form stands, so
            // those cases also rely on events being preselected.
            if (AChoice == TEventOrTaskType::eottTask)
                (exporting ? form->rbExportTasks() : form->rbPrintTasks())->setChecked(true);
            (AChoice == TEventOrTaskType::eottNone ? form->btnCancel() : form->btnOk())->click();
        });
    }

    std::unique_ptr<TTodayForm> FPage;
    // Title of the last question asked. It stays empty when no question appeared, which the test
    // without a page uses as its proof.
    QString Caption;
};

TEST_F(TodayReportSourceTest, TheChosenKindOverThePagesDays)
{
    // One command mode with the answer given and what the source must hold afterwards; Name only
    // labels failures.
    struct TCase {
        const char* Name;
        TReportMode Mode;
        TEventOrTaskType Choice;
        QString Caption;
        TInfoClass Kind;
        QString Title;
        QStringList Rows;     // listed
        QString Outside;      // due after the span: not listed
    };
    // First and last day are both included: 10 to 12 March makes the three days set in SetUp.
    // Building the text with the same helper keeps the test independent of the date format.
    const QString days = TMainCommandRules::DateRangeText(QDate(2026, 3, 10), QDate(2026, 3, 12));
    const QList<TCase> cases = {
        {"print events", TReportMode::rmPrint, TEventOrTaskType::eottEvent, QStringLiteral("Print"),
         TEvent::InfoClass(), QStringLiteral("Events: ") + days, {"Dentist", "Review"}, "Holiday trip"},
        {"preview tasks", TReportMode::rmPreview, TEventOrTaskType::eottTask, QStringLiteral("Print Preview"),
         TTask::InfoClass(), QStringLiteral("Tasks: ") + days, {"Tax return"}, "Paint the fence"},
        {"export events", TReportMode::rmExport, TEventOrTaskType::eottEvent, QStringLiteral("Export"),
         TEvent::InfoClass(), QStringLiteral("Events: ") + days, {"Dentist", "Review"}, "Holiday trip"},
    };
    for (const TCase& c : cases) {
        TReportSource source;
        Answer(c.Choice);
        ASSERT_TRUE(TTodayReportSource::Prepare(FPage.get(), c.Mode, source, nullptr)) << c.Name;
        EXPECT_EQ(Caption, c.Caption) << c.Name;
        EXPECT_EQ(source.InfoTypeID, c.Kind->InfoTypeID()) << c.Name;
        EXPECT_EQ(source.Title, c.Title) << c.Name;
        EXPECT_EQ(source.GridViewSetting, TInfoViewBaseForm::GetInfoViewForm(c.Kind)->GetDefaultGridViewSetting())
            << c.Name;
        auto* rows = dynamic_cast<TInfoViewDataSet*>(source.ViewDataSet);
        ASSERT_NE(rows, nullptr) << c.Name;
        EXPECT_EQ(rows->DataSetSource(), source.DataSetSource) << c.Name;
        const QStringList names = Names(*rows);
        for (const QString& row : c.Rows)
            EXPECT_TRUE(names.contains(row)) << c.Name << " " << row.toStdString();
        // The outside record is of the chosen kind, so only its date can keep it out.
        EXPECT_FALSE(names.contains(c.Outside)) << c.Name;
        // the rows live with the source only
        std::weak_ptr<void> kept = source.Temporary;
        // Assigning an empty source drops its hold on the rows. The weak pointer expires only if
        // nobody else shares them, and the rows pointer may not be used from here on.
        source = TReportSource();
        EXPECT_TRUE(kept.expired()) << c.Name;
    }
}

TEST_F(TodayReportSourceTest, CancelEndsTheCommandAndOtherPagesAreLeftAlone)
{
    TReportSource source;
    Answer(TEventOrTaskType::eottNone);
    // False tells the caller to stop the command, and the source stays unfilled. Without a page
    // the result is true, so the command can go on with an empty source.
    EXPECT_FALSE(TTodayReportSource::Prepare(FPage.get(), TReportMode::rmPrint, source, nullptr));
    EXPECT_EQ(source.DataSetSource, nullptr);
    EXPECT_EQ(source.Title, QString());
    // not the Today page: nothing is asked and nothing filled
    Caption.clear();
    EXPECT_TRUE(TTodayReportSource::Prepare(nullptr, TReportMode::rmPrint, source, nullptr));
    EXPECT_EQ(Caption, QString());
    EXPECT_EQ(source.ViewDataSet, nullptr);
}

// Through the registered services, Print on the Today page reaches the report
// builder with the Today rows as its current view, checked.
TEST_F(TodayReportSourceTest, TheRegisteredPreparerGivesTheReportBuilderItsCurrentView)
{
    // Each setter returns the service it replaces. The old ones are kept for the end, and the
    // slots are emptied so that what is found after registration was put there by it.
    const auto preparer = TMainCommandServices::SetPageReportSourcePreparer({});
    const auto builder = TMainCommandServices::SetReportBuilder({});
    const auto html = TMainCommandServices::SetHtmlPrinter({});
    const auto scheduler = TMainCommandServices::SetSchedulerPrinter({});
    RegisterExchangeUIUnits();
    ASSERT_TRUE(TMainCommandServices::PageReportSourcePreparer());
    TReportSource source;
    Answer(TEventOrTaskType::eottTask);
    ASSERT_TRUE(TMainCommandServices::PageReportSourcePreparer()(FPage.get(), TReportMode::rmPrint, source, nullptr));
    // Read inside the handler, while the form is open, and checked after the builder has returned.
    bool currentViewOffered = false;
    WhenModalShows([&currentViewOffered](QWidget* AModal) {
        auto* form = qobject_cast<TReportBuilderForm*>(AModal);
        ASSERT_NE(form, nullptr);
        auto* currentView = form->findChild<QRadioButton*>(QStringLiteral("rbCurrentView"));
        ASSERT_NE(currentView, nullptr);
        currentViewOffered = currentView->isEnabled() && currentView->isChecked();
        // Cancel ends the modal builder, which then returns the empty text expected below.
        form->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    EXPECT_EQ(TMainCommandServices::ReportBuilder()(source, FPage.get()), QString());
    EXPECT_TRUE(currentViewOffered);
    // Lets go of the rows before the units that supplied the services are unregistered.
    source = TReportSource();
    UnregisterExchangeUIUnits();
    EXPECT_FALSE(TMainCommandServices::PageReportSourcePreparer());
    // The services are shared by the whole process, so the saved ones go back for later tests,
    // after the check that unregistering emptied the slot.
    TMainCommandServices::SetPageReportSourcePreparer(preparer);
    TMainCommandServices::SetReportBuilder(builder);
    TMainCommandServices::SetHtmlPrinter(html);
    TMainCommandServices::SetSchedulerPrinter(scheduler);
}

} // namespace
