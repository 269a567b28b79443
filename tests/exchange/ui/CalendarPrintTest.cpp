// The calendar page's print commands: the page hands its scheduler to the
// printing services the exchange layer registers, and the scheduler prints
// through the shared component printer, without a print dialog, into a PDF
// that holds the events of the shown week; a preview opens modally. With the
// task pane focused its list (the grid, or the tree fully expanded) prints
// through the same printer.

#include "CalendarFrm.h"
#include "CalendarPageTestSupport.h"
#include "CalendarTaskPaneFram.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"
#include "ExchangeUIRegistration.h"
#include "PrintTestSupport.h"
#include "XoDxPS.h"

#include "DateTimeCore.h"
#include "Event.h"
#include "FileOptions.h"
#include "FixtureDataFile.h"
#include "GeneralFileOptions.h"
#include "InfoTypes.h"
#include "MainCommandServices.h"
#include "RecordsRegistration.h"
#include "SchedulerView.h"
#include "StandInInfoViewFrm.h"
#include "ViewsRegistration.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormRegistry.h"
#include "XoDBFileTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TDateTime D(int AMonth, int ADay, double AHour = 0)
{
    return EncodeDate(2026, AMonth, ADay) + AHour / 24.0;
}

class CalendarPrintTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
        MakeFixtureDataFile(path);
        DBFile().Open(path, QString());
        RegisterViewUIUnits();
        RegisterExchangeUIUnits();
        // Tuesday 10 March 2026, 14:10.
        SetClock([] { return D(3, 10, 14 + 10.0 / 60); });
        ASSERT_TRUE(FDir.isValid());
        FDialogs = std::make_unique<TScopedFakePrintDialogs>(FDir.path());
    }
    void TearDown() override
    {
        FPage.reset();
        TXoDxPS::FreeComponentPrinter();
        FDialogs.reset();
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        SetClock({});
        UnregisterExchangeUIUnits();
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }

    static void NewEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd)
    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        event->SetName(ASubject);
        event->SetStartTime(AStart);
        event->SetEndTime(AEnd);
        event->Folders()->Clear();
        event->Folders()->Add(
            TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TEvent::InfoClass()->InfoTypeID())});
        event->Save();
    }

    // The page as the main window makes it, showing the week of today.
    TCalendarForm& WeekPage()
    {
        return ShowCalendarPage(FPage, TCalendarViewKind::cvkWeek);
    }

    // What the main window does for the command on the calendar page.
    static bool PrintThroughTheServices(IWorkPageForm& APage, TPrintCommand ACommand)
    {
        const auto& printer = TMainCommandServices::SchedulerPrinter();
        EXPECT_TRUE(static_cast<bool>(printer));
        if (!printer || !APage.IsCalendarWorkPage())
            return false;
        QObject* component = APage.GetComponentToPrint(ACommand == TPrintCommand::pcPreview);
        return component && printer(component, ACommand, nullptr);
    }

    QTemporaryDir FDir;
    std::unique_ptr<TScopedFakePrintDialogs> FDialogs;
    std::unique_ptr<QWidget> FPage;
};

TEST_F(CalendarPrintTest, PrintingTheWeekWritesItsEventsWithoutADialog)
{
    NewEvent(QStringLiteral("Standup"), D(3, 9, 9), D(3, 9, 10));
    NewEvent(QStringLiteral("Dentist"), D(3, 11, 14), D(3, 11, 15));
    NewEvent(QStringLiteral("Lunch"), D(3, 13, 11), D(3, 13, 12));
    NewEvent(QStringLiteral("NextWeek"), D(3, 17, 11), D(3, 17, 12));
    TCalendarForm& page = WeekPage();
    ASSERT_EQ(page.GetComponentToPrint(false), page.schdlrMain());

    ASSERT_TRUE(PrintThroughTheServices(page, TPrintCommand::pcPrint));
    EXPECT_TRUE((*FDialogs)->Calls.isEmpty()) << "printing the scheduler asks nothing";
    ASSERT_EQ((*FDialogs)->Files.size(), 1);
    const QString text = PdfText((*FDialogs)->Files.first());
    for (const char* subject : {"Standup", "Dentist", "Lunch"})
        EXPECT_TRUE(text.contains(QLatin1String(subject))) << subject << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("NextWeek")));
    EXPECT_TRUE(TXoDxPS::HasReportLink(page.schdlrMain()));

    // the preview paints the same week in a modal preview
    ASSERT_TRUE(PrintThroughTheServices(page, TPrintCommand::pcPreview));
    EXPECT_EQ((*FDialogs)->Calls, QStringList{QStringLiteral("preview")});
    ASSERT_EQ((*FDialogs)->Files.size(), 2);
    EXPECT_TRUE(PdfText((*FDialogs)->Files.last()).contains(QStringLiteral("Dentist")));
}

// Page settings made for the calendar stay with its scheduler for the next print.
TEST_F(CalendarPrintTest, PageSetupOfTheCalendarAppliesToItsNextPrint)
{
    TCalendarForm& page = WeekPage();
    (*FDialogs)->SetupLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5));
    ASSERT_TRUE(PrintThroughTheServices(page, TPrintCommand::pcPageSetup));
    ASSERT_TRUE(PrintThroughTheServices(page, TPrintCommand::pcPrint));
    EXPECT_EQ((*FDialogs)->Calls, QStringList{QStringLiteral("pagesetup")});
    EXPECT_EQ((*FDialogs)->Orientations, QList<QPageLayout::Orientation>{QPageLayout::Landscape});
}

// The task pane's list prints as a table of its tasks under its column
// captions, shown as a grid or as a tree.
TEST_F(CalendarPrintTest, TheTaskPanesListPrintsItsTasksUnderItsColumnCaptions)
{
    NewWholeDayTask(QStringLiteral("Taxreturn"), D(3, 10));
    NewWholeDayTask(QStringLiteral("Paintfence"), D(3, 10));
    TCalendarForm& page = WeekPage();
    TCalendarTaskPaneFrame* pane = page.fraTaskPane();
    ASSERT_NE(pane, nullptr);
    pane->SetViewKind(TCalendarTaskPaneViewKind::ctpvkAllTasks);
    for (TGridViewType type : {TGridViewType::gvtTable, TGridViewType::gvtTree}) {
        pane->SetGridViewType(type);
        pane->Refresh();
        QApplication::processEvents();
        QObject* list = nullptr;
        QString caption;
        if (type == TGridViewType::gvtTree) {
            ASSERT_NE(pane->tlList(), nullptr);
            list = pane->tlList();
            const int column = pane->tlList()->ColumnOfField(QStringLiteral("C_Subject"));
            ASSERT_GE(column, 0);
            caption = pane->tlList()->model()->headerData(column, Qt::Horizontal).toString();
        } else {
            list = pane->grdList();
            TqvGridItem* subject = pane->grdListMainView()->GetItemByFieldName(QStringLiteral("C_Subject"));
            ASSERT_NE(subject, nullptr);
            caption = subject->Caption();
        }
        ASSERT_FALSE(caption.isEmpty());
        const int before = static_cast<int>((*FDialogs)->Files.size());
        TXoDxPS::Print(list);
        ASSERT_EQ((*FDialogs)->Files.size(), before + 1);
        const QString text = PdfText((*FDialogs)->Files.last());
        for (const QString& shown : {caption, QStringLiteral("Taxreturn"), QStringLiteral("Paintfence")})
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
    }
}

// With the task pane focused the page hands over the pane's list as it shows.
TEST_F(CalendarPrintTest, WithTheTaskPaneFocusedItsListPrints)
{
    TCalendarForm& page = WeekPage();
    TCalendarTaskPaneFrame* pane = page.fraTaskPane();
    ASSERT_NE(pane, nullptr);
    QApplication::setActiveWindow(FPage.get());
    auto* gridView = pane->grdList()->findChild<QAbstractItemView*>();
    ASSERT_NE(gridView, nullptr);
    gridView->setFocus();
    QApplication::processEvents();
    if (!page.TaskPadIsFocused())
        GTEST_SKIP() << "the platform gives no focus here";
    // the tree fully expanded while the pane shows it, else the grid
    QObject* list = pane->GetGridViewType() == TGridViewType::gvtTree ? static_cast<QObject*>(pane->tlList())
                                                                      : static_cast<QObject*>(pane->grdList());
    EXPECT_EQ(page.GetComponentToPrint(false), list);
    ASSERT_TRUE(PrintThroughTheServices(page, TPrintCommand::pcPrint));
    EXPECT_EQ((*FDialogs)->Files.size(), 1);
}

} // namespace
