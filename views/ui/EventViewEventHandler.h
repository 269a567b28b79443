#pragma once

// How event lists look: the time column reads "All day" or "Multi-day" for
// whole days (start and end at midnight) and "start - end" otherwise, the
// end date of whole days is their last day, the days-left column counts from
// the page's current time, and the row's background takes the colour of the
// event's label. TEventViewEventHandler is the event kind's entry in the
// record lists' registry of handlers per record class; it sets its texts only
// on the columns named after "StartTime", "EndDate", "EndTime" and "DaysLeft"
// and wraps the view's delegate, which it gives back when it goes.

#include "DateTimeCore.h"
#include "EventTaskLabelColorProvider.h"
#include "GridViewDrawDelegates.h"
#include "InfoViewBaseFrm.h"
#include "qvCustomDrawDelegate.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

// The texts of an event row's time columns (start and end as stored; the
// null date-time for an empty one).
class TEventCellTexts {
public:
    TEventCellTexts() = delete;
    // Both at midnight (the time of day 00:00) and set.
    static bool IsWholeDays(TDateTime AStart, TDateTime AEnd);
    // "All day" when the end is one day after the start's date, "Multi-day"
    // for more days, else the start and end times in the short time format.
    static QString TimeText(TDateTime AStart, TDateTime AEnd);
    // Whole days: the last day (the day before the end); else empty, the
    // column keeping its own text.
    static QString EndDateText(TDateTime AStart, TDateTime AEnd);
    // "All day" for whole days, else the end's time.
    static QString EndTimeText(TDateTime AStart, TDateTime AEnd);
    // Overdue, today, tomorrow or the number of days from the current time.
    static QString DaysLeftText(TDateTime AStart, TDateTime ACurrentTime);
};

using TGetCurrentTimeFunc = std::function<TDateTime()>;

class TEventViewEventHandler : public TInfoViewEventHandler {
public:
    explicit TEventViewEventHandler(TqvGridView* AGridView);
    ~TEventViewEventHandler() override;
    static void Register();
    static void Unregister();

    // The page's current time; now when unset.
    const TGetCurrentTimeFunc& GetCurrentTimeFunc() const { return FGetCurrentTimeFunc; }
    void SetGetCurrentTimeFunc(TGetCurrentTimeFunc AValue) { FGetCurrentTimeFunc = std::move(AValue); }
    // The items the texts and the colour are read from (the table's columns
    // or a card view's rows).
    void SetLabelIDColumn(TqvGridItem* AValue) { FLabelIDColumn = AValue; }
    void SetStartTimeColumn(TqvGridItem* AValue) { FStartTimeColumn = AValue; }
    void SetEndDateColumn(TqvGridItem* AValue) { FEndDateColumn = AValue; }
    void SetEndTimeColumn(TqvGridItem* AValue) { FEndTimeColumn = AValue; }
    TqvGridItem* LabelIDColumn() const { return FLabelIDColumn; }
    TqvGridItem* StartTimeColumn() const { return FStartTimeColumn; }
    TqvGridItem* EndDateColumn() const { return FEndDateColumn; }
    TqvGridItem* EndTimeColumn() const { return FEndTimeColumn; }
    // Draws another view of the same grid (a card view) as well: its items
    // named like the text columns get the same texts and its records the
    // label's colour, read through the items set above. Installing twice on
    // one view does nothing.
    void AttachView(TqvGridView* AView);

    TEventTaskLabelColorProvider* LabelColorProvider() const { return FLabelColorProvider.get(); }
    TqvCustomDrawDelegate* Delegate() const { return FDelegates.Main(); }
    // The drawing delegate of a view (the handler's own view or an attached
    // one); nullptr for a view it does not draw.
    TqvCustomDrawDelegate* DelegateOf(TqvGridView* AView) const;

private:
    void CustomDrawCell(QAbstractItemView* ASender, TqvCustomDrawCell& ACell, const QModelIndex& AIndex, bool& ADone);
    QVariant ValueOf(const QModelIndex& AIndex, TqvGridItem* AColumn) const;
    // Which of the handler's texts the item shows: the text column of the
    // handler's own view, or the item of the same name in an attached view.
    TqvGridItem* TextColumnOf(const TqvGridItem* AItem) const;
    TDateTime CurrentTime() const;

    std::unique_ptr<TEventTaskLabelColorProvider> FLabelColorProvider;
    TGetCurrentTimeFunc FGetCurrentTimeFunc;
    // Guarded: a card view's items go when the card view is made again.
    QPointer<TqvGridItem> FLabelIDColumn;
    QPointer<TqvGridItem> FStartTimeColumn;
    QPointer<TqvGridItem> FEndDateColumn;
    QPointer<TqvGridItem> FEndTimeColumn;
    // The columns whose texts this handler gives (by their names).
    TqvGridItem* FTimeTextColumn = nullptr;
    TqvGridItem* FEndDateTextColumn = nullptr;
    TqvGridItem* FEndTimeTextColumn = nullptr;
    TqvGridItem* FDaysLeftTextColumn = nullptr;
    // On the own view (wrapping the delegate that was there, put back when
    // they go) and on attached views, all drawn by CustomDrawCell.
    TGridViewDrawDelegates FDelegates{
        [this](QAbstractItemView* ASender, TqvCustomDrawCell& ACell, const QModelIndex& AIndex, bool& ADone) {
            CustomDrawCell(ASender, ACell, AIndex, ADone);
        }};
};
