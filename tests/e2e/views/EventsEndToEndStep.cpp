/*
 * Registers steps that show the Events page as a table, with the Edit menu open and as cards, and
 * one that shows the question asked for a recurring event. AddSampleEvents stores the events, and
 * EventCells and EventCards read texts and colours from the drawing delegates, so the files hold
 * what is painted and not just the stored values. The menu and card steps add the samples
 * themselves when the list is empty, so they can run without EventsPage.
 */
#include "EventsEndToEndStep.h"

#include "DataSet.h"
#include "DateTimeCore.h"
#include "EndToEndRun.h"
#include "Event.h"
#include "EventViewEventHandler.h"
#include "EventViewFrm.h"
#include "InfoTypes.h"
#include "InfoViewDataSet.h"
#include "MainFrm.h"
#include "MainMenus.h"
#include "QueryEventKindFrm.h"
#include "WorkPageIntf.h"
#include "qvCxGrid.h"
#include "qvGraphicsUtils.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Stores one event in the default folder of its kind and returns its key. ASet runs after the
// common values and before the save, so it can add to them or override them; an empty function is
// allowed and skipped.
int32_t AddEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd, const std::function<void(TEvent&)>& ASet)
{
    const int32_t kind = TEvent::InfoClass()->InfoTypeID();
    TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
    auto* event = static_cast<TEvent*>(object.get());
    event->EnsureEditMode();
    event->SetName(ASubject);
    event->SetStartTime(AStart);
    event->SetEndTime(AEnd);
    // Cleared first, so that the event ends up in the default folder alone, whatever a new object
    // starts with.
    event->Folders()->Clear();
    event->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(kind)});
    // No reminder: the daily one would open the reminder window on its own at
    // a moment of the run that depends on the time of day, and close the menu
    // a step holds open (the reminder steps make their own rows).
    event->SetRemindType(TRemindType::rtNoRemind);
    if (ASet)
        ASet(*event);
    event->Save();
    return event->Key();
}

// Adds a new set on each call, without looking for an earlier one. The events cover a timed one
// with a label, a one-day and a two-day span between midnights, and a daily series without end.
void AddSampleEvents()
{
    const TDateTime today = std::floor(Now());
    // Fractions of a day give the time: 10.0 / 24 is 10:00 and 11.5 / 24 is 11:30, two days from
    // now.
    AddEvent(QStringLiteral("Labelled meeting"), today + 2 + 10.0 / 24, today + 2 + 11.5 / 24,
             [](TEvent& AEvent) { AEvent.SetLabelID(2); });
    AddEvent(QStringLiteral("Holiday"), today + 5, today + 6, {});
    AddEvent(QStringLiteral("Conference"), today + 8, today + 10, [](TEvent& AEvent) { AEvent.SetLabelID(3); });
    // The series begins 60 days back, so its stored start is long past while its occurrences go
    // on.
    AddEvent(QStringLiteral("Daily review"), today - 60 + 9.0 / 24, today - 60 + 10.0 / 24, [today](TEvent& AEvent) {
        AEvent.SetRecurrenceStartDate(today - 60);
        AEvent.SetRecurrenceFrequency(1);
        AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
        AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
    });
}

// The default colour is tested before the conversion and gets a word of its own; other colours are
// written in the form #rrggbb.
QString ColorText(TColor AColor)
{
    return AColor == clDefault ? QStringLiteral("default") : TGraphicsUtils::ColorToQColor(AColor).name();
}

// One line per row: subject, date, time text and the subject cell's background.
QStringList EventCells(TEventViewForm* APage)
{
    QStringList lines;
    // Without a page, handler or delegate the result is an empty list, and the step then writes a
    // file with one newline.
    TEventViewEventHandler* handler = APage ? APage->EventViewEventHandler() : nullptr;
    if (!handler || !handler->Delegate())
        return lines;
    TqvGridView* view = APage->grdListMainView();
    TqvGridDataModel* model = view->DataController();
    const QString prefix = view->Name();
    // The items carry the view's name as a prefix. Looking the column up by name keeps the lines
    // right if columns are moved.
    auto column = [&](const char* AName) {
        return model->ColumnOfItem(view->FindItemByName(prefix + QString::fromLatin1(AName)));
    };
    for (int row = 0; row < model->rowCount(); ++row) {
        const TqvCustomDrawCell subject = handler->Delegate()->CellLook(model->index(row, column("C_Content")));
        const TqvCustomDrawCell date = handler->Delegate()->CellLook(model->index(row, column("StartDate")));
        const TqvCustomDrawCell time = handler->Delegate()->CellLook(model->index(row, column("StartTime")));
        lines << QStringLiteral("%1 | %2 | %3 | brush=%4")
                     .arg(subject.Text, date.Text, time.Text, ColorText(subject.BrushColor));
    }
    return lines;
}

// One line per card: its lines joined by " / " and the card's background.
QStringList EventCards(TEventViewForm* APage)
{
    QStringList lines;
    TqvGridView* view = APage ? APage->grdListCardView() : nullptr;
    TEventViewEventHandler* handler = APage ? APage->EventViewEventHandler() : nullptr;
    // The view is null just when the page is, and then the handler is null too, so DelegateOf
    // isn't called with a null view.
    TqvCustomDrawDelegate* delegate = handler ? handler->DelegateOf(view) : nullptr;
    // The card's text and its colour come from two delegates: the handler's own one gives the
    // background, and the one it was put in front of, reached through Previous, knows the lines of
    // the card.
    auto* cards = delegate ? qobject_cast<TqvCardDelegate*>(delegate->Previous()) : nullptr;
    if (!cards)
        return lines;
    TqvGridDataModel* model = view->DataController();
    for (int row = 0; row < model->rowCount(); ++row)
        lines << QStringLiteral("%1 | brush=%2")
                     .arg(cards->CardLines(row).join(QStringLiteral(" / ")),
                          ColorText(delegate->CellLook(model->index(row, 0)).BrushColor));
    return lines;
}

} // namespace

void RegisterEventsEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("EventsPage"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        // Added before the page is shown, so that the list has them when it loads.
        AddSampleEvents();
        window->ShowWorkPage(TWorkPageKind::wpkInfo, TEvent::InfoClass()->InfoTypeID());
        auto* page = dynamic_cast<TEventViewForm*>(window->CurrWorkPage());
        if (!page)
            return;
        // the first row focused, so that the labelled rows show their colours
        TqvGridView* view = page->grdListMainView();
        TqvGridDataModel* model = view->DataController();
        if (model->rowCount() > 0)
            view->SelectionModel()->setCurrentIndex(model->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Lets the pending events run, so that the focus change is handled before the cells are
        // read and the picture is taken.
        QCoreApplication::processEvents();
        QFile cells(QDir(ARun.OutputFolder()).filePath(QStringLiteral("EventsPage.cells.txt")));
        if (cells.open(QIODevice::WriteOnly | QIODevice::Truncate))
            cells.write(EventCells(page).join(QLatin1Char('\n')).toUtf8() + '\n');
        ARun.Capture(window, QStringLiteral("EventsPage"));
    });
    // The Edit menu over the Events page, the repeating event focused: its
    // label and importance items, no series commands (Edit asks which is meant).
    TEndToEndRun::RegisterStep(QStringLiteral("EventsEditMenu"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window || !window->MainMenus())
            return;
        window->ShowWorkPage(TWorkPageKind::wpkInfo, TEvent::InfoClass()->InfoTypeID());
        auto* page = dynamic_cast<TEventViewForm*>(window->CurrWorkPage());
        if (!page)
            return;
        TqvGridView* view = page->grdListMainView();
        TqvGridDataModel* model = view->DataController();
        // When the step runs alone the list is empty. The page is already open then, so it is
        // reloaded after the events are added.
        if (model->rowCount() == 0) {
            AddSampleEvents();
            page->ReloadView();
        }
        TDataSet* dataSet = page->InfoViewDataSet()->DataSet();
        const int subject = dataSet->FieldByName(QStringLiteral("C_Subject")).Index();
        // Finds the series by its stored subject, using the data set's record number as the grid's
        // row. There is no early exit, so with several sample sets the last match keeps the focus.
        for (int row = 0; row < model->rowCount(); ++row)
            if (dataSet->RecordValue(row, subject).toString() == QLatin1String("Daily review"))
                view->SelectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
        QMenu* menu = window->MainMenus()->siEdit();
        // Opened with popup, which returns at once; exec would wait for the user and the capture
        // would never be reached. The position is relative to the window's top left corner.
        menu->popup(window->mapToGlobal(QPoint(120, 60)));
        QCoreApplication::processEvents();
        ARun.Capture(menu, QStringLiteral("EventsEditMenu"));
        // The menu is closed before the page is taken away, as its items were shown for that page.
        menu->hide();
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("EventsCardView"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        window->ShowWorkPage(TWorkPageKind::wpkInfo, TEvent::InfoClass()->InfoTypeID());
        auto* page = dynamic_cast<TEventViewForm*>(window->CurrWorkPage());
        if (!page)
            return;
        if (page->grdListMainView()->DataController()->rowCount() == 0) {
            AddSampleEvents();
            page->ReloadView();
        }
        // Switched before the card view is read, so that the rows, the focus and the delegates
        // below are those of the cards.
        page->SetViewType(TGridViewType::gvtCard);
        // the first card focused, so that the labelled cards show their colours
        TqvGridView* view = page->grdListCardView();
        TqvGridDataModel* model = view->DataController();
        if (model->rowCount() > 0)
            view->SelectionModel()->setCurrentIndex(model->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
        QFile cards(QDir(ARun.OutputFolder()).filePath(QStringLiteral("EventsCardView.cells.txt")));
        if (cards.open(QIODevice::WriteOnly | QIODevice::Truncate))
            cards.write(EventCards(page).join(QLatin1Char('\n')).toUtf8() + '\n');
        ARun.Capture(window, QStringLiteral("EventsCardView"));
        // the page is left as the table it was
        page->SetViewType(TGridViewType::gvtTable);
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("OpenRecurringItem"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        // The main window may be null here, and the form then has no parent. With a parent, the
        // unique pointer still deletes the form first, at the end of the step, and Qt takes a
        // deleted child off its parent's list, so it isn't deleted twice.
        std::unique_ptr<TQueryEditEventKindForm> form(
            TqvBaseForm::Create<TQueryEditEventKindForm>(window, QStringLiteral("Weekly review")));
        // Shown without a modal loop, so the step goes on to the capture and closes the form
        // itself, with no answer chosen.
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("OpenRecurringItem"));
        form->close();
        QCoreApplication::processEvents();
        if (window) {
            window->SetCurrWorkPage(nullptr);
            QCoreApplication::processEvents();
        }
    });
}
