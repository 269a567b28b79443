/*
 * Registers end-to-end steps that put dated records and recurring series on screen and write down
 * the texts the widgets show, in several steps beside the value expected from the stored data. A
 * step checks that a file is open, makes sure its records exist, opens a page, reads the shown
 * texts into a cells file and captures a picture. DatedRecords and SeriesOfThree keep their keys
 * in function statics, so the steps sharing them work in whichever order they run, and those
 * records stay in the file. The view options are shared program state, so the helper windows and
 * WeekNumbers remember the old values and put them back.
 */
#include "DatesEndToEndSteps.h"

#include "../../foundation/ui/UiTestSupport.h"
#include "../../records/DefaultGroupRecord.h"

#include "CalendarFrm.h"
#include "DataSet.h"
#include "DataSetField.h"
#include "DateNavigator.h"
#include "DateNavigatorLayout.h"
#include "DateTimeCore.h"
#include "EndToEndRun.h"
#include "Event.h"
#include "EventItem.h"
#include "EventViewFrm.h"
#include "FileOptions.h"
#include "FormatDateTime.h"
#include "GeneralFileOptions.h"
#include "GlobalSearchResultFrm.h"
#include "InfoObject.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "MainFrm.h"
#include "Options.h"
#include "SchedulerView.h"
#include "Task.h"
#include "TodayEventTaskViewFram.h"
#include "TodayFrm.h"
#include "ViewsEndToEndSteps.h"
#include "WorkPageIntf.h"
#include "XoDBFileBase.h"
#include "qvCustomDrawDelegate.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvDBTreeList.h"
#include "qvDateUtils.h"
#include "qvGridViewSetting.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Both singletons are tested for null before their state is read. The steps return without output
// when this is false, so it has to come before General or any record is touched.
bool FileOpen()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    TFileOptions* options = TFileOptions::Sole(false);
    return file && file->Active() && options && options->Loaded();
}

// Dereferences the options without a check, which is why callers go through FileOpen first. The
// reference leads to the live options, so a setter called on it takes effect for the whole
// program.
TGeneralFileOptions& General()
{
    return *TFileOptions::Sole()->GeneralFileOptionsObj();
}

// Opening with WriteOnly truncates, so a repeated step replaces its earlier file. The last line is
// ended by a newline too, and an empty list still gives a file holding one newline; if the file
// can't be opened, nothing is written.
void WriteCells(TEndToEndRun& ARun, const QString& AName, const QStringList& ALines)
{
    QFile file(QDir(ARun.OutputFolder()).filePath(AName + QStringLiteral(".cells.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text))
        file.write((ALines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// Reads the value through the domain object instead of the grid, so the expected text doesn't
// depend on the page under test. The static cast needs a kind whose domain class derives from
// TInfoObject.
TDateTime StoredDate(int32_t AKind, int32_t AKey, const QString& AField)
{
    TDomainObjectPtr<> object = TInfoTypeMgr::GetInfoClass(AKind)->DomainClass()->Create(AKey, false);
    return static_cast<TInfoObject*>(object.get())->FieldByName(AField).AsDateTime();
}

// The cell of the record in the page's column (the column named the table
// view's name and AColumn, shown for the while, or in the tree the first
// column of the field): "<caption> | <shown text>".
QString RecordCell(TInfoViewBaseForm* APage, int32_t AKey, const QString& AColumn, const QString& AField)
{
    // A null page is accepted here because ShowRecordList returns null when the current page is of
    // another type; the caller then writes an empty cell.
    if (!APage || !APage->InfoViewDataSet())
        return QString();
    if (APage->GetViewType() == TGridViewType::gvtTree && APage->GetTreeList()) {
        TqvDBTreeList* tree = APage->GetTreeList();
        QAbstractItemModel* model = tree->model();
        // The last model column holds the record key under Qt::UserRole, so the search for the
        // field stops before it: with 6 columns it looks at 0 to 4 and reads the key from 5.
        const int keyColumn = model->columnCount() - 1;
        int column = -1;
        for (int c = 0; c < keyColumn && column < 0; ++c)
            if (model->headerData(c, Qt::Horizontal, TqvDBTreeList::FieldNameRole).toString() == AField)
                column = c;
        // The first node with the key wins. If the field has no column, the column stays -1 and
        // the result is the empty string.
        for (const QModelIndex& node : APage->TreeNodes())
            if (column >= 0 && node.siblingAtColumn(keyColumn).data(Qt::UserRole).toInt() == AKey)
                return model->headerData(column, Qt::Horizontal).toString() + QStringLiteral(" | ") +
                       ShownCellText(tree, node.siblingAtColumn(column));
        return QString();
    }
    TqvGridView* view = APage->grdListMainView();
    // Grid items are named with the view's own name in front, so the caller passes just the
    // ending, such as StartDate.
    TqvGridItem* item = view->FindItemByName(view->Name() + AColumn);
    if (!item)
        return QString();
    const bool visible = item->Visible();
    if (!visible) {
        TqvGridViewUpdate update(view);
        item->SetVisible(true);
    }
    QCoreApplication::processEvents();
    TDataSet* dataSet = APage->InfoViewDataSet()->DataSet();
    // The key is read from the data set and the text from the grid model with the same row number,
    // so this relies on both having their rows in the same order.
    const int keyField = dataSet->FieldByName(QStringLiteral("C_ID")).Index();
    TqvGridDataModel* model = view->DataController();
    QString cell;
    // A match always gives a non-empty text, since the separator is part of it, and that ends the
    // loop at the first row with the key.
    for (int row = 0; row < model->rowCount() && cell.isEmpty(); ++row)
        if (dataSet->RecordValue(row, keyField).toInt() == AKey)
            cell = item->Caption() + QStringLiteral(" | ") +
                   ShownCellText(APage->grdList()->ViewWidget(view), model->index(row, model->ColumnOfItem(item)));
    return cell;
}

// The main window's record list of the kind (a table, or a tree), its record
// made current.
TInfoViewBaseForm* ShowRecordList(TMainForm* AWindow, TWorkPageKind AKind, int32_t AInfoTypeID, bool ATree = false)
{
    AWindow->ShowWorkPage(AKind, AInfoTypeID);
    QCoreApplication::processEvents();
    // Null when the window has no current page or one that isn't a record list; RecordCell copes
    // with that.
    auto* page = dynamic_cast<TInfoViewBaseForm*>(AWindow->CurrWorkPage());
    // Table and tree are chosen for the task page alone, the recycle bin's task list being left as
    // it is. The type is set in both cases, so a tree left by an earlier step doesn't carry over
    // into the table step.
    if (page && AInfoTypeID == TTask::InfoClass()->InfoTypeID() && AKind == TWorkPageKind::wpkInfo) {
        page->SetViewType(ATree ? TGridViewType::gvtTree : TGridViewType::gvtTable);
        if (ATree)
            page->ExpandAll();
        QCoreApplication::processEvents();
    }
    return page;
}

// The dated records of the date-column steps, added once: their keys by kind
// (3 the task, 0 the task in the recycle bin).
QHash<int32_t, int32_t>& DatedRecords()
{
    // Filled by the first call and kept for the whole process, so later steps get the same keys
    // and add no second set.
    static QHash<int32_t, int32_t> keys;
    if (!keys.isEmpty())
        return keys;
    const TDateTime today = std::floor(Date());
    // Gives back a function that sets one date field on the new record. It keeps just the pointer
    // to the field name, which is fine for the string literals passed here.
    const auto setDate = [](const char* AField, TDateTime AValue) {
        return [AField, AValue](TInfoObject& ARecord) {
            ARecord.FieldByName(QString::fromLatin1(AField)).SetAsDateTime(AValue);
        };
    };
    // Makes a whole-day task that starts five days before it is due: dueIn(15) runs from today +
    // 10 to today + 15. The day is captured by value because the inner function is called after
    // this one has returned.
    const auto dueIn = [today](int ADays) {
        return [today, ADays](TInfoObject& ARecord) {
            auto& task = static_cast<TTask&>(ARecord);
            task.SetWholeDayFlag(true);
            task.SetStartTime(today + ADays - 5);
            task.SetEndTime(today + ADays);
        };
    };
    keys.insert(
        1, NewRecordInDefaultGroup(1, QStringLiteral("Dated contact"), setDate("C_Birthday", EncodeDate(1990, 5, 12))));
    // A day is 1.0 in these values, so 9.5 / 24 is 09:30 and 10.5 / 24 is 10:30, both two days
    // from now. The date column is thus tested with a value that has a time part.
    keys.insert(2, NewRecordInDefaultGroup(2, QStringLiteral("Dated event"), [today](TInfoObject& ARecord) {
                    ARecord.FieldByName(QStringLiteral("C_StartTime")).SetAsDateTime(today + 2 + 9.5 / 24);
                    ARecord.FieldByName(QStringLiteral("C_EndTime")).SetAsDateTime(today + 2 + 10.5 / 24);
                }));
    keys.insert(3, NewRecordInDefaultGroup(3, QStringLiteral("Dated task"), dueIn(15)));
    keys.insert(4, NewRecordInDefaultGroup(4, QStringLiteral("Dated diary entry"), setDate("C_Date", today - 2)));
    keys.insert(5, NewRecordInDefaultGroup(5, QStringLiteral("Dated note"), {}));
    keys.insert(6, NewRecordInDefaultGroup(6, QStringLiteral("Dated desktop note"), {}));
    // This record is a task as well (kind 3); it is filed under 0 so that it doesn't replace the
    // key of the ordinary task.
    keys.insert(0, NewRecordInDefaultGroup(3, QStringLiteral("Dated task in the bin"), dueIn(20)));
    // The task is loaded again by its key and deleted, which makes it a row for the RecycleBin
    // page.
    TDomainObjectPtr<> binned = TTask::ClassType()->Create(keys.value(0), false);
    binned->Delete();
    return keys;
}

// One page of the date-column steps: the main window on the page, the
// record's cell written "<page> | <column> | <shown> | <expected>".
struct TDatePage {
    const char* Name;
    TWorkPageKind Kind;
    // Picks the page to show and also the class StoredDate loads the record with, so it must be
    // the record's real kind even where Record is 0.
    int32_t InfoTypeID;
    int32_t Record; // the key of DatedRecords
    bool Tree;
    // Column is the ending of the grid item's name and is used in a table; Field finds the column
    // in a tree and the stored value in both. They differ for events, where the StartDate column
    // shows C_StartTime.
    const char* Column;
    const char* Field;
    // Chooses the expected format: date and time when true, the date alone when false.
    bool DateAndTime;
};

// Compares one page's date cell with the same record's stored value. The step doesn't judge the
// result; it writes both texts into one line.
void DateColumn(TEndToEndRun& ARun, const TDatePage& APage)
{
    TMainForm* window = ARun.MainForm();
    if (!window || !FileOpen())
        return;
    // Asked for before the page is shown, so that on the first call the records are already stored
    // when the list comes up.
    const int32_t key = DatedRecords().value(APage.Record);
    const QString field = QLatin1String(APage.Field);
    TInfoViewBaseForm* form = ShowRecordList(window, APage.Kind, APage.InfoTypeID, APage.Tree);
    const TDateTime value = StoredDate(APage.InfoTypeID, key, field);
    // The floor drops the time part: the event at today + 2 + 9.5 / 24 is expected as the plain
    // date of today + 2.
    const QString expected = APage.DateAndTime ? TDateUtils::FormatShortDateTime(value) : DateToStr(std::floor(value));
    const QString name = QStringLiteral("DateColumns") + QLatin1String(APage.Name);
    // The cell text already has the form caption, separator, shown text, so the line has four
    // parts. An empty cell leaves a gap between the separators and the line is still written.
    WriteCells(ARun, name,
               {QLatin1String(APage.Name) + QStringLiteral(" | ") +
                RecordCell(form, key, QLatin1String(APage.Column), field) + QStringLiteral(" | ") + expected});
    ARun.Capture(window, name);
    // Leaves the window without a current page, so the next step doesn't start on this one.
    window->SetCurrWorkPage(nullptr);
    QCoreApplication::processEvents();
}

// The global search for the word, on the note's row.
void DateColumnOfTheGlobalSearch(TEndToEndRun& ARun)
{
    TMainForm* window = ARun.MainForm();
    if (!window || !FileOpen())
        return;
    const int32_t note = DatedRecords().value(5);
    // The titles in DatedRecords begin with this word, so the search can return rows besides the
    // note.
    ShowGlobalSearch(window, QStringLiteral("Dated"));
    auto* search = dynamic_cast<TGlobalSearchResultForm*>(window->CurrWorkPage());
    // The list is looked up by its object name and may be null, in which case the cells file holds
    // no result line.
    auto* grid = search ? search->findChild<QAbstractItemView*>(QStringLiteral("grdList")) : nullptr;
    QStringList lines;
    if (grid) {
        QAbstractItemModel* model = grid->model();
        const int column = TGlobalSearchResultModel::colCreationTime;
        // Rows are told apart by title, not by key, and there is no early exit: two rows with this
        // title would give two lines.
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, TGlobalSearchResultModel::colTitle).data().toString() == QLatin1String("Dated note"))
                lines << QStringLiteral("GlobalSearch | ") + model->headerData(column, Qt::Horizontal).toString() +
                             QStringLiteral(" | ") + ShownCellText(grid, model->index(row, column)) + QStringLiteral(" | ") +
                             TDateUtils::FormatShortDateTime(StoredDate(5, note, QStringLiteral("C_CreationTime")));
    }
    WriteCells(ARun, QStringLiteral("DateColumnsGlobalSearch"), lines);
    ARun.Capture(window, QStringLiteral("DateColumnsGlobalSearch"));
    window->SetCurrWorkPage(nullptr);
    QCoreApplication::processEvents();
}

// The calendar page as a window of its own in the view kind, the options as
// the step found them afterwards.
class TCalendarWindow {
public:
    // The old options are copied in the initializer list, before the body changes them. The new
    // ones are set before the page is created, so that it is built with them; the fixed size keeps
    // the layout and the picture the same from run to run.
    explicit TCalendarWindow(TCalendarViewKind AKind)
        : FKind(General().CalendarViewKind()), FNavigator(General().ShowCalendarDateNavigator())
    {
        General().SetCalendarViewKind(AKind);
        General().SetShowCalendarDateNavigator(true);
        FPage.reset(TqvBaseForm::Create<TCalendarForm>(nullptr));
        FPage->setWindowTitle(QStringLiteral("Calendar"));
        FPage->resize(1280, 800);
        FPage->show();
        QCoreApplication::processEvents();
    }
    ~TCalendarWindow()
    {
        // The page is destroyed before the options go back, so it never sees them change under it.
        FPage.reset();
        General().SetCalendarViewKind(FKind);
        General().SetShowCalendarDateNavigator(FNavigator);
    }
    // A copy would put the options back a second time, at a moment nobody expects.
    TCalendarWindow(const TCalendarWindow&) = delete;
    TCalendarWindow& operator=(const TCalendarWindow&) = delete;
    TCalendarForm* Page() const { return FPage.get(); }
    // The entries with the caption that begin on a day of the view's grid.
    int Entries(const QString& ACaption) const
    {
        // Goes by the day an entry starts on: one that begins before the first grid day and
        // reaches into it isn't counted.
        int count = 0;
        for (const TSchedulerEntry& entry : FPage->schdlrMain()->Entries())
            count += entry.Caption == ACaption && Shows(std::floor(entry.Start)) ? 1 : 0;
        return count;
    }
    // Whether the view's grid has a cell of the day.
    bool Shows(TDateTime ADay) const
    {
        // The layout is computed afresh from the view's present size and date, so the answer
        // follows GotoDate and a resize. ADay must be a whole day, as it is compared with the
        // floored start of the cells.
        TSchedulerView* view = FPage->schdlrMain();
        const TSchedulerLayout layout = view->MakeLayout(view->rect());
        for (const TSchedulerCell& cell : layout.Cells())
            if (std::floor(cell.Start) == ADay)
                return true;
        return false;
    }

private:
    TCalendarViewKind FKind;
    bool FNavigator;
    std::unique_ptr<TCalendarForm> FPage;
};

// Edits one stored series three times while the month page is open. For each edit it counts the
// entries first as the page has them by itself and then after a forced reload; differing numbers
// mean that the open page missed the change.
void CalendarSeriesEdit(TEndToEndRun& ARun)
{
    if (!FileOpen())
        return;
    const QString subject = QStringLiteral("Series to edit");
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    TDateTime monday = EncodeDate(year, month, 1);
    // Takes at most six steps from the first of the month: if that is a Wednesday, five steps lead
    // to Monday the 6th.
    while (TCalendarUtils::GetDayOfWeek(monday) != 1)
        monday += 1;
    TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
    event->SetContent(subject);
    event->SetStartTime(monday + 9.0 / 24);
    event->SetEndTime(monday + 10.0 / 24);
    event->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
    event->SetWeeklyPattern(TDaysOfWeek({1}));
    event->SetRecurrenceFrequency(1);
    event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    event->SetRecurrenceStartDate(monday);
    event->Save();
    // Opened after the series is saved and before the edits, so that the page has to follow the
    // later saves.
    TCalendarWindow calendar(TCalendarViewKind::cvkMonth);
    calendar.Page()->GotoDate(monday);
    QCoreApplication::processEvents();
    struct TEdit {
        QString Name;
        std::function<void(TEvent&)> Edit;
    };
    // The edits build on each other, as they all work on the same event object: the daily series
    // still starts at 10:00, and the one with an end is still daily.
    const TEdit edits[] = {
        {QStringLiteral("moved to 10:00"),
         [monday](TEvent& AEvent) {
             AEvent.SetStartTime(monday + 10.0 / 24);
             AEvent.SetEndTime(monday + 11.0 / 24);
         }},
        {QStringLiteral("made daily"),
         [](TEvent& AEvent) {
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
             AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
         }},
        {QStringLiteral("ended later"),
         [monday](TEvent& AEvent) {
             // Saves a near end date first and then sets a later one, which the Save in the loop
             // below stores. The open page therefore has to bring back days that the first save
             // had cut off.
             AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
             AEvent.SetRecurrenceEndDate(monday + 3);
             AEvent.Save();
             AEvent.SetRecurrenceEndDate(monday + 10);
         }},
    };
    QStringList lines = {QStringLiteral("before | shown=%1").arg(calendar.Entries(subject))};
    for (const TEdit& edit : edits) {
        edit.Edit(*event);
        event->Save();
        QCoreApplication::processEvents();
        // Counted before Reload; afterwards the page's own reaction to the save could no longer be
        // seen.
        const int shown = calendar.Entries(subject);
        // the page as the last edit left it
        if (&edit == &edits[std::size(edits) - 1])
            ARun.Capture(calendar.Page(), QStringLiteral("CalendarSeriesEdit"));
        calendar.Page()->Reload();
        QCoreApplication::processEvents();
        lines << QStringLiteral("%1 | shown=%2 | reloaded=%3").arg(edit.Name).arg(shown).arg(calendar.Entries(subject));
    }
    WriteCells(ARun, QStringLiteral("CalendarSeriesEdit"), lines);
    // The series is loaded again by its key and deleted, so that the following steps don't find it
    // in their calendars and lists.
    TDomainObjectPtr<TEvent> gone = TEvent::Create(event->Key(), false);
    gone->Delete();
}

// The Today page in a window of its own over ADays days.
class TTodayWindow {
public:
    // The number of days is remembered first and changed before the page is created. FDays, the
    // host and the page pointer are declared in that order, and the host is a member, so it lives
    // as long as this object.
    explicit TTodayWindow(int ADays) : FDays(General().ShowDaysInToday())
    {
        General().SetShowDaysInToday(ADays);
        FHost.setObjectName(QStringLiteral("TodayPageHost"));
        FHost.setWindowTitle(QStringLiteral("Today"));
        auto* layout = new QHBoxLayout(&FHost);
        layout->setContentsMargins(0, 0, 0, 0);
        // The page is a child of the host, which deletes it; the pointer kept here doesn't own it.
        FPage = TqvBaseForm::Create<TTodayForm>(&FHost);
        layout->addWidget(FPage);
        FHost.resize(1000, 700);
        FHost.show();
        QCoreApplication::processEvents();
    }
    ~TTodayWindow() { General().SetShowDaysInToday(FDays); }
    TTodayWindow(const TTodayWindow&) = delete;
    TTodayWindow& operator=(const TTodayWindow&) = delete;
    QWidget* Host() { return &FHost; }
    // "<day group> | <time> | <subject>" per row.
    QStringList Rows() const
    {
        // The model has two levels: the top rows are the day groups, and their children hold the
        // time in column 0 and the subject in column 1. A group without children adds no line.
        QStringList rows;
        QStandardItemModel* model = FPage->TodayEventViewFrame()->Model();
        for (int group = 0; group < model->rowCount(); ++group) {
            QStandardItem* day = model->item(group);
            for (int row = 0; row < day->rowCount(); ++row)
                rows << day->text() + QStringLiteral(" | ") + day->child(row, 0)->text() + QStringLiteral(" | ") +
                            day->child(row, 1)->text();
        }
        return rows;
    }

private:
    int FDays;
    QWidget FHost;
    TTodayForm* FPage = nullptr;
};

// Moves one occurrence of a daily series from just outside the shown days to inside them, so the
// page has to find it by its new date and not by its place in the series.
void TodayMovedOccurrence(TEndToEndRun& ARun)
{
    if (!FileOpen())
        return;
    const TDateTime today = std::floor(Date());
    TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
    event->SetContent(QStringLiteral("Morning run"));
    event->SetStartTime(today - 7 + 7.0 / 24);
    event->SetEndTime(today - 7 + 8.0 / 24);
    event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
    event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
    event->SetRecurrenceFrequency(1);
    event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    event->SetRecurrenceStartDate(today - 7);
    event->Save();
    // The occurrence is named by its original start, 07:00 on today + 3. Three days from today end
    // with today + 2, where the item is moved to, at 18:00.
    TEventItem* item = event->EditSpecialItem(today + 3 + 7.0 / 24);
    item->SetContent(QStringLiteral("Run moved to the evening"));
    item->SetStartTime(today + 2 + 18.0 / 24);
    item->SetEndTime(today + 2 + 19.0 / 24);
    // The changes to the item are stored by saving the event it came from; the series itself was
    // saved earlier.
    event->Save();
    {
        // The inner block closes the window and puts the day count back before the series is
        // deleted.
        TTodayWindow window(3);
        ARun.Capture(window.Host(), QStringLiteral("TodayMovedOccurrence"));
        WriteCells(ARun, QStringLiteral("TodayMovedOccurrence"), window.Rows());
    }
    TDomainObjectPtr<TEvent> gone = TEvent::Create(event->Key(), false);
    gone->Delete();
}

void WeekNumbers(TEndToEndRun& ARun)
{
    if (!FileOpen())
        return;
    TOptions* options = TOptions::Sole();
    // Read before anything is changed and after the early return, so that leaving early has
    // nothing to undo.
    const int firstDay = options->GetFirstDayOfWeek();
    const TFirstWeekOfYear rule = options->FirstWeekOfYear();
    options->SetFirstDayOfWeek(1);
    options->SetFirstWeekOfYear(TFirstWeekOfYear::fwoyFirstFourDays);
    {
        // The calendar is built after the week options are set and is gone before they are put
        // back at the end.
        TCalendarWindow calendar(TCalendarViewKind::cvkMonth);
        // 1 January 2027 is a Friday. Its Monday week runs from 28 December to 3 January and has
        // three days in the new year, fewer than four, so it counts as week 53 of 2026 and not as
        // week 1.
        const TDateTime newYear = EncodeDate(2027, 1, 1);
        calendar.Page()->GotoDate(newYear);
        QCoreApplication::processEvents();
        QStringList lines = {QStringLiteral("caption | ") + calendar.Page()->lblWeekNumDayNumInfo()->text()};
        TDateNavigator* navigator = calendar.Page()->DateNavigator();
        const TDateNavigatorLayout layout = navigator->MakeLayout(navigator->rect());
        // The test takes the start of the row and leaves out the start of the next: a row from 28
        // December holds the date, one from 4 January doesn't. More than one row may match, and
        // each adds a line.
        for (const TDateNavigatorWeek& week : layout.Weeks())
            if (week.WeekStart <= newYear && newYear < week.WeekStart + 7)
                lines << QStringLiteral("navigator | %1").arg(week.Number);
        ARun.Capture(calendar.Page(), QStringLiteral("WeekNumbers"));
        WriteCells(ARun, QStringLiteral("WeekNumbers"), lines);
    }
    options->SetFirstDayOfWeek(firstDay);
    options->SetFirstWeekOfYear(rule);
}

// The two daily series ending after three occurrences from yesterday (one
// saved without an end date, one with the start date as end date), made once.
QList<int32_t>& SeriesOfThree()
{
    // Keeps the keys in the order of the loop below, mornings before evenings. The series are not
    // deleted, so the steps that use them share one pair.
    static QList<int32_t> keys;
    if (!keys.isEmpty())
        return keys;
    const TDateTime yesterday = std::floor(Date()) - 1;
    for (const bool startAsEnd : {false, true}) {
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->SetContent(startAsEnd ? QStringLiteral("Three evenings") : QStringLiteral("Three mornings"));
        // A floating-point hour keeps hour / 24 from being an integer division, which would give
        // 0. The series run from 08:00 to 08:30 and from 19:00 to 19:30.
        const double hour = startAsEnd ? 19 : 8;
        event->SetStartTime(yesterday + hour / 24);
        event->SetEndTime(yesterday + (hour + 0.5) / 24);
        event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        event->SetRecurrenceFrequency(1);
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
        // Three daily occurrences from yesterday fall on yesterday, today and tomorrow.
        event->SetRecurrenceTimes(3);
        event->SetRecurrenceStartDate(yesterday);
        // This end date would leave a single day if it were taken as the limit, although the range
        // type says the series ends by its count. The two series differ in this on purpose: the
        // shown days should be the same.
        if (startAsEnd)
            event->SetRecurrenceEndDate(yesterday);
        event->Save();
        keys << event->Key();
    }
    return keys;
}

// The same texts as the subjects set in SeriesOfThree; the steps find the rows and entries by
// them, so a change has to be made in both places.
const char* const SeriesOfThreeSubjects[] = {"Three mornings", "Three evenings"};

void SeriesOfThreeToday(TEndToEndRun& ARun)
{
    if (!FileOpen())
        return;
    // Called for its effect, as the rows are found by subject. It must come before the window is
    // made, so that the page is filled with the series in place.
    SeriesOfThree();
    TTodayWindow today(7);
    QStringList lines;
    for (const char* subject : SeriesOfThreeSubjects) {
        QStringList days;
        // The separator is part of the comparison, so the whole subject has to match and not just
        // its ending. The first section of the row is the day group.
        for (const QString& row : today.Rows())
            if (row.endsWith(QStringLiteral(" | ") + QLatin1String(subject)))
                days << row.section(QStringLiteral(" | "), 0, 0);
        lines << QStringLiteral("today | %1 | %2").arg(QLatin1String(subject), days.join(QStringLiteral(", ")));
    }
    WriteCells(ARun, QStringLiteral("SeriesOfThreeToday"), lines);
    ARun.Capture(today.Host(), QStringLiteral("SeriesOfThreeToday"));
}

void SeriesOfThreeMonth(TEndToEndRun& ARun)
{
    if (!FileOpen())
        return;
    SeriesOfThree();
    const TDateTime yesterday = std::floor(Date()) - 1;
    TCalendarWindow calendar(TCalendarViewKind::cvkMonth);
    int shownDays = 0;
    // Counts which of the three days the month grid has cells for, because near the end of a month
    // some may lie outside it. If the grid shows two of them, two entries are the right number,
    // not three.
    for (TDateTime day = yesterday; day < yesterday + 3; day += 1)
        shownDays += calendar.Shows(day) ? 1 : 0;
    QStringList lines;
    for (const char* subject : SeriesOfThreeSubjects)
        lines << QStringLiteral("month | %1 | %2 | %3")
                     .arg(QLatin1String(subject))
                     .arg(calendar.Entries(QLatin1String(subject)))
                     .arg(shownDays);
    WriteCells(ARun, QStringLiteral("SeriesOfThreeMonth"), lines);
    ARun.Capture(calendar.Page(), QStringLiteral("SeriesOfThreeMonth"));
}

void SeriesOfThreeEvents(TEndToEndRun& ARun)
{
    TMainForm* window = ARun.MainForm();
    if (!window || !FileOpen())
        return;
    const QList<int32_t> keys = SeriesOfThree();
    auto* events = ShowRecordList(window, TWorkPageKind::wpkInfo, TEvent::InfoClass()->InfoTypeID());
    QStringList lines;
    for (const int32_t key : keys) {
        // In the table the third argument picks the column; the field name is used in a tree
        // alone, so it can be the same for both calls.
        const QString date = RecordCell(events, key, QStringLiteral("StartDate"), QStringLiteral("C_StartTime"));
        const QString daysLeft = RecordCell(events, key, QStringLiteral("DaysLeft"), QStringLiteral("C_StartTime"));
        // Cuts the caption off the cell text, leaving what is shown. Today's date closes the line
        // because the days left can't be judged without it.
        lines << QStringLiteral("events | ") + date.section(QStringLiteral(" | "), 1) + QStringLiteral(" | ") +
                     daysLeft.section(QStringLiteral(" | "), 1) + QStringLiteral(" | ") + DateToStr(std::floor(Date()));
    }
    WriteCells(ARun, QStringLiteral("SeriesOfThreeEvents"), lines);
    ARun.Capture(window, QStringLiteral("SeriesOfThreeEvents"));
    window->SetCurrWorkPage(nullptr);
    QCoreApplication::processEvents();
}

} // namespace

void RegisterDatesEndToEndSteps()
{
    // Static because the registered functions keep references to these rows and run after this
    // function has returned. The RecycleBin row asks for kind 3 but record 0, the deleted task.
    static const TDatePage pages[] = {
        {"Contacts", TWorkPageKind::wpkInfo, 1, 1, false, "C_Birthday", "C_Birthday", false},
        {"Events", TWorkPageKind::wpkInfo, 2, 2, false, "StartDate", "C_StartTime", false},
        {"Tasks", TWorkPageKind::wpkInfo, 3, 3, false, "C_EndTime", "C_EndTime", false},
        {"TasksTree", TWorkPageKind::wpkInfo, 3, 3, true, "C_EndTime", "C_EndTime", false},
        {"Diary", TWorkPageKind::wpkInfo, 4, 4, false, "C_Date", "C_Date", false},
        {"Notes", TWorkPageKind::wpkInfo, 5, 5, false, "C_CreationTime", "C_CreationTime", true},
        {"DesktopNotes", TWorkPageKind::wpkInfo, 6, 6, false, "C_CreationTime", "C_CreationTime", true},
        {"RecycleBin", TWorkPageKind::wpkRecycleBin, 3, 0, false, "C_EndTime", "C_EndTime", false},
    };
    // The step name is put together in the same way as the output name in DateColumn, so the two
    // have to change together.
    for (const TDatePage& page : pages)
        TEndToEndRun::RegisterStep(QStringLiteral("DateColumns") + QLatin1String(page.Name),
                                   [&page](TEndToEndRun& ARun) { DateColumn(ARun, page); });
    TEndToEndRun::RegisterStep(QStringLiteral("DateColumnsGlobalSearch"), &DateColumnOfTheGlobalSearch);
    TEndToEndRun::RegisterStep(QStringLiteral("CalendarSeriesEdit"), &CalendarSeriesEdit);
    TEndToEndRun::RegisterStep(QStringLiteral("TodayMovedOccurrence"), &TodayMovedOccurrence);
    TEndToEndRun::RegisterStep(QStringLiteral("WeekNumbers"), &WeekNumbers);
    TEndToEndRun::RegisterStep(QStringLiteral("SeriesOfThreeToday"), &SeriesOfThreeToday);
    TEndToEndRun::RegisterStep(QStringLiteral("SeriesOfThreeMonth"), &SeriesOfThreeMonth);
    TEndToEndRun::RegisterStep(QStringLiteral("SeriesOfThreeEvents"), &SeriesOfThreeEvents);
}
