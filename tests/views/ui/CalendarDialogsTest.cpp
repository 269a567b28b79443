// The Go to Date and the events-or-tasks dialogs, driven through their modal
// loops: what they start with, what OK hands back and that Cancel changes nothing.

#include "CalendarGotoDateFrm.h"
#include "SelectEventOrTaskTypeFrm.h"

#include "../../foundation/ui/UiTestSupport.h"
#include "DateTimeCore.h"
#include "qvDateEdit.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Each test installs a callback with WhenModalShows first and calls the dialog's static Execute
// afterwards, because Execute returns once the dialog has closed. The callback casts the modal
// widget to the expected form, reads or changes its controls and clicks a button. The Go to Date
// form takes the date and view kind as in-out arguments and reports OK or Cancel as a bool, while
// the other form returns the chosen type itself.
TEST(CalendarGotoDateFormTest, PreselectsTheListedKindOnly)
{
    struct Case {
        const char* Name;
        TCalendarViewKind Kind;
        QString Selected;
    };
    for (const Case& c :
         {Case{"month", TCalendarViewKind::cvkMonth, QStringLiteral("Month Calendar")},
          Case{"day", TCalendarViewKind::cvkDay, QStringLiteral("Day Calendar")},
          Case{"week", TCalendarViewKind::cvkWeek, QString()}, Case{"year", TCalendarViewKind::cvkYear, QString()}}) {
        // Date and kind are declared inside the loop because Execute writes through them, so no
        // case starts from the values of the one before.
        TDateTime date = EncodeDate(2020, 2, 14);
        TCalendarViewKind kind = c.Kind;
        QString shown;
        TDateTime shownDate = 0;
        // The form is read while it is on screen and the findings go into captured locals, so they
        // can be compared after Execute has returned. An ASSERT in here leaves the lambda, not the
        // test.
        WhenModalShows([&](QWidget* AModal) {
            auto* form = qobject_cast<TCalendarGotoDateForm*>(AModal);
            ASSERT_NE(form, nullptr);
            shown = form->cbCalendarViewKind()->currentText();
            shownDate = form->edtDate()->DateValue();
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Go to Date"));
            form->btnOK()->click();
        });
        ASSERT_TRUE(TCalendarGotoDateForm::Execute(date, kind)) << c.Name;
        EXPECT_EQ(shown, c.Selected) << c.Name;
        EXPECT_EQ(shownDate, EncodeDate(2020, 2, 14)) << c.Name;
        // OK without a chosen kind keeps the page's kind.
        EXPECT_EQ(kind, c.Kind) << c.Name;
        EXPECT_EQ(date, EncodeDate(2020, 2, 14)) << c.Name;
    }
}

TEST(CalendarGotoDateFormTest, OkHandsBackTheDateAndKindCancelChangesNothing)
{
    TDateTime date = EncodeDate(2020, 2, 14);
    TCalendarViewKind kind = TCalendarViewKind::cvkWeek;
    WhenModalShows([](QWidget* AModal) {
        auto* form = qobject_cast<TCalendarGotoDateForm*>(AModal);
        ASSERT_NE(form, nullptr);
        form->edtDate()->SetDateValue(EncodeDate(2021, 7, 4));
        // Index 1 is the month entry, as the kind expected after OK shows. The page started from
        // week, which the list does not offer, so the change can come only from this choice.
        form->cbCalendarViewKind()->setCurrentIndex(1);
        form->btnOK()->click();
    });
    ASSERT_TRUE(TCalendarGotoDateForm::Execute(date, kind));
    EXPECT_EQ(date, EncodeDate(2021, 7, 4));
    EXPECT_EQ(kind, TCalendarViewKind::cvkMonth);

    // The second run starts from what the first one left, 4 July 2021 and month. Both controls are
    // changed before Cancel, so an edit that leaked out would show in the checks below.
    WhenModalShows([](QWidget* AModal) {
        auto* form = qobject_cast<TCalendarGotoDateForm*>(AModal);
        ASSERT_NE(form, nullptr);
        form->edtDate()->SetDateValue(EncodeDate(2022, 1, 1));
        form->cbCalendarViewKind()->setCurrentIndex(0);
        form->btnCancel()->click();
    });
    EXPECT_FALSE(TCalendarGotoDateForm::Execute(date, kind));
    EXPECT_EQ(date, EncodeDate(2021, 7, 4));
    EXPECT_EQ(kind, TCalendarViewKind::cvkMonth);
}

TEST(SelectEventOrTaskTypeFormTest, ReasonsButtonsAndAnswers)
{
    struct Case {
        const char* Name;
        TReasonForSelectEventOrTaskType Reason;
        QString Caption;
        bool Export;
        bool ChooseTasks;
        bool Cancel;
        TEventOrTaskType Result;
    };
    // Print and preview share one pair of radio buttons and export has its own, so the Export flag
    // decides which pair must be visible. Cancel must give eottNone.
    const Case cases[] = {
        {"print events", TReasonForSelectEventOrTaskType::rfseottPrint, QStringLiteral("Print"), false, false, false,
         TEventOrTaskType::eottEvent},
        {"preview tasks", TReasonForSelectEventOrTaskType::rfseottPrintPreview, QStringLiteral("Print Preview"), false,
         true, false, TEventOrTaskType::eottTask},
        {"export tasks", TReasonForSelectEventOrTaskType::rfseottExport, QStringLiteral("Export"), true, true, false,
         TEventOrTaskType::eottTask},
        {"export cancelled", TReasonForSelectEventOrTaskType::rfseottExport, QStringLiteral("Export"), true, false,
         true, TEventOrTaskType::eottNone},
    };
    for (const Case& c : cases) {
        WhenModalShows([&c](QWidget* AModal) {
            auto* form = qobject_cast<TSelectEventOrTaskTypeForm*>(AModal);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), c.Caption) << c.Name;
            EXPECT_EQ(form->rbExportEvents()->isVisible(), c.Export) << c.Name;
            EXPECT_EQ(form->rbPrintEvents()->isVisible(), !c.Export) << c.Name;
            // Events is expected to be checked when the form opens, whichever pair is shown. The
            // cases that want events therefore touch no radio button.
            QRadioButton* events = c.Export ? form->rbExportEvents() : form->rbPrintEvents();
            EXPECT_TRUE(events->isChecked()) << c.Name;
            if (c.ChooseTasks)
                (c.Export ? form->rbExportTasks() : form->rbPrintTasks())->setChecked(true);
            (c.Cancel ? form->btnCancel() : form->btnOk())->click();
        });
        EXPECT_EQ(TSelectEventOrTaskTypeForm::Execute(c.Reason), c.Result) << c.Name;
    }
}

} // namespace
