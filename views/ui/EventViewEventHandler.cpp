/*
 * Supplies the computed texts and the label colour of event rows while they are drawn. The
 * constructor looks up the columns by field and by name and puts a drawing delegate on the grid
 * view; AttachView adds further views. For each cell, CustomDrawCell asks TextColumnOf which text
 * belongs there, reads the start and end of the same record through ValueOf, and lets
 * TEventCellTexts make the words. The columns read from can be exchanged through setters, while
 * the text columns stay those found at construction.
 */
#include "EventViewEventHandler.h"

#include "Event.h"
#include "EventTaskUtils.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "TaskViewEventHandler.h"
#include "XoMultiLang.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvDateUtils.h"
#include "qvTypes.h"

#include <QMenu>

#include <cmath>

namespace {

bool IsSet(TDateTime AValue)
{
    // NaN and infinity count as unset too, which keeps the floor arithmetic below meaningful.
    return AValue != NullDateTime && std::isfinite(AValue);
}

bool AtMidnight(TDateTime AValue)
{
    // A date-time counts days, its fraction being the time of day, so the tolerance is half a
    // millisecond after midnight: 45000.0 passes, 45000.5 (noon) does not.
    return std::fabs(AValue - std::floor(AValue)) < 0.5 / MSecsPerDay;
}

QString ShortDate(TDateTime AValue)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, AValue);
}

} // namespace

bool TEventCellTexts::IsWholeDays(TDateTime AStart, TDateTime AEnd)
{
    return IsSet(AStart) && IsSet(AEnd) && AtMidnight(AStart) && AtMidnight(AEnd);
}

QString TEventCellTexts::TimeText(TDateTime AStart, TDateTime AEnd)
{
    // A start of 100.0 gives "All day" with an end of 101.0 and "Multi-day" with 103.0. When both
    // are the same midnight there is no whole day between them, and the times are shown instead.
    if (IsWholeDays(AStart, AEnd) && std::floor(AStart) != std::floor(AEnd)) {
        if (std::floor(AEnd) - std::floor(AStart) == 1)
            return TXoRSStore::Sole()->WholeDay();
        return TXoRSStore::Sole()->MultiDay();
    }
    // An unset start or end leaves its side of the format empty.
    return Format(TXoRSStore::Sole()->StartTimeEndTimeFmt(),
                  IsSet(AStart) ? TDateUtils::FormatShortTime(AStart) : QString(),
                  IsSet(AEnd) ? TDateUtils::FormatShortTime(AEnd) : QString());
}

QString TEventCellTexts::EndDateText(TDateTime AStart, TDateTime AEnd)
{
    if (!IsWholeDays(AStart, AEnd))
        return QString();
    // The stored end is exclusive: from 100.0 to 103.0 the last day is 102. With start and end
    // both 100.0 nothing is subtracted, which would otherwise put the last day before the first.
    return ShortDate(std::floor(AEnd) > std::floor(AStart) ? std::floor(AEnd) - 1 : std::floor(AStart));
}

QString TEventCellTexts::EndTimeText(TDateTime AStart, TDateTime AEnd)
{
    if (IsWholeDays(AStart, AEnd))
        return TXoRSStore::Sole()->WholeDay();
    return IsSet(AEnd) ? TDateUtils::FormatShortTime(AEnd) : QString();
}

QString TEventCellTexts::DaysLeftText(TDateTime AStart, TDateTime ACurrentTime)
{
    return IsSet(AStart) ? TEventTaskUtils::GetDaysLeft(AStart, ACurrentTime) : QString();
}

TEventViewEventHandler::TEventViewEventHandler(TqvGridView* AGridView)
    : TInfoViewEventHandler(AGridView),
      FLabelColorProvider(TEventTaskLabelColorProvider::CreateEventLabelColorProvider())
{
    // Without a grid view the columns stay null and no delegate is installed.
    if (!FGridView)
        return;
    FLabelIDColumn = FGridView->GetItemByFieldName(QStringLiteral("C_LabelID"));
    FStartTimeColumn = FGridView->GetItemByFieldName(QStringLiteral("C_StartTime"));
    FEndDateColumn = FGridView->GetItemByFieldName(QStringLiteral("C_EndTime"));
    // Date and time of the end are read from the same item until the setters part them.
    FEndTimeColumn = FEndDateColumn;
    auto named = [this](const char* AName) {
        TqvGridItem* item =
            FGridView->FindItemByName(TqvCxGridUtils::MakeColumnNameOfField(FGridView, QString::fromLatin1(AName)));
        // A column that already has its own OnGetDisplayText is left out, so its text is not
        // overwritten.
        return item && !item->OnGetDisplayText ? item : nullptr;
    };
    FTimeTextColumn = named("StartTime");
    FEndDateTextColumn = named("EndDate");
    FEndTimeTextColumn = named("EndTime");
    FDaysLeftTextColumn = named("DaysLeft");
    FDelegates.SetMainView(FGridView);
}

void TEventViewEventHandler::AttachView(TqvGridView* AView)
{
    FDelegates.Attach(AView);
}

TqvCustomDrawDelegate* TEventViewEventHandler::DelegateOf(TqvGridView* AView) const
{
    return FDelegates.Of(AView);
}

TqvGridItem* TEventViewEventHandler::TextColumnOf(const TqvGridItem* AItem) const
{
    if (!AItem)
        return nullptr;
    TqvGridItem* const columns[] = {FTimeTextColumn, FEndDateTextColumn, FEndTimeTextColumn, FDaysLeftTextColumn};
    TqvGridView* view = AItem->View();
    if (view == FGridView) {
        // In the own view the item itself is compared. Items of an attached view are different
        // objects and are matched by the field part of their names. Either way the result is a
        // column of the own view, which CustomDrawCell can compare with its fields.
        for (TqvGridItem* column : columns)
            if (column && column == AItem)
                return column;
        return nullptr;
    }
    if (!FDelegates.IsAttached(view))
        return nullptr;
    const QString field = TqvCxGridUtils::ExtractFieldNameInColumnName(view, AItem->Name());
    for (TqvGridItem* column : columns)
        if (column && TqvCxGridUtils::ExtractFieldNameInColumnName(FGridView, column->Name()) == field)
            return column;
    return nullptr;
}

TEventViewEventHandler::~TEventViewEventHandler()
{
    // Cleared while the members still exist, since the drawing callback reaches the columns and
    // the colour provider through this object.
    FDelegates.Clear();
}

void TEventViewEventHandler::Register()
{
    RegisterInfoViewEventHandler(
        [](TqvGridView* AGridView) -> std::unique_ptr<TInfoViewEventHandler> {
            return std::make_unique<TEventViewEventHandler>(AGridView);
        },
        TEvent::InfoClass());
}

void TEventViewEventHandler::Unregister()
{
    // Unregistering means registering an empty creator for the same record class.
    RegisterInfoViewEventHandler(TCreator(), TEvent::InfoClass());
}

TDateTime TEventViewEventHandler::CurrentTime() const
{
    return FGetCurrentTimeFunc ? FGetCurrentTimeFunc() : Now();
}

QVariant TEventViewEventHandler::ValueOf(const QModelIndex& AIndex, TqvGridItem* AColumn) const
{
    if (!AColumn || !AIndex.isValid() || !AColumn->View())
        return QVariant();
    // the item must belong to the view being drawn
    TqvGridDataModel* model = AColumn->View()->DataController();
    // A row number means nothing in another view's model. Once the items are bound to a card view,
    // cells of the table therefore read empty values.
    if (AIndex.model() != model)
        return QVariant();
    const int column = model->ColumnOfItem(AColumn);
    if (column < 0)
        return QVariant();
    // The index gives only the row; the column is that of the wanted item, so a cell can read the
    // start, end or label of its own record.
    return model->index(AIndex.row(), column).data(TqvGridDataModel::ValueRole);
}

void TEventViewEventHandler::CustomDrawCell(QAbstractItemView*, TqvCustomDrawCell& ACell, const QModelIndex& AIndex,
                                            bool& ADone)
{
    if (ADone)
        return;
    const auto* model = qobject_cast<const TqvGridDataModel*>(AIndex.model());
    const TqvGridItem* item = model ? model->ItemOfColumn(AIndex.column()) : nullptr;
    if (TqvGridItem* textColumn = TextColumnOf(item)) {
        const TDateTime start = TTaskCellLook::DateTimeOf(ValueOf(AIndex, FStartTimeColumn));
        const TDateTime end = TTaskCellLook::DateTimeOf(ValueOf(AIndex, FEndTimeColumn));
        if (textColumn == FTimeTextColumn)
            ACell.Text = TEventCellTexts::TimeText(start, end);
        else if (textColumn == FEndDateTextColumn) {
            // An empty text marks an event that is not whole days, and the cell keeps the text it
            // came with.
            const QString text = TEventCellTexts::EndDateText(start, end);
            if (!text.isEmpty())
                ACell.Text = text;
        } else if (textColumn == FEndTimeTextColumn)
            ACell.Text = TEventCellTexts::EndTimeText(start, end);
        else
            ACell.Text = TEventCellTexts::DaysLeftText(start, CurrentTime());
    }
    const QVariant label = ValueOf(AIndex, FLabelIDColumn);
    // Selected cells keep their selection colour; a missing label or a colour of clNone or
    // clDefault leaves the background unchanged.
    if (!ACell.Selected && FLabelColorProvider && label.isValid() && !label.isNull()) {
        const TColor color = FLabelColorProvider->GetColor(label.toInt());
        if (color != clNone && color != clDefault)
            ACell.BrushColor = color;
    }
}
