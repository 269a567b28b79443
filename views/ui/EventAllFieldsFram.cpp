/*
 * Sets up the rows of the event details pane and works out the texts that are not plain field
 * values. The constructor adds the rows through AddRow, which ties each to a data field, a caption
 * and an editor kind, and some also to a callback for the display text. The callbacks read the
 * dataset behind dsInfo whenever they are called, so no text is stored here, and they give an
 * empty text when the fields they need are missing. Several rows share one field: the start time
 * feeds the date, time and days-left rows, the end time two more.
 */
#include "EventAllFieldsFram.h"

#include "Event.h"
#include "EventViewEventHandler.h"
#include "FormatDateTime.h"
#include "PriorityUtils.h"
#include "qvDateUtils.h"
#include "qvMultiLang.h"

#include <QAbstractItemView>

#include <cmath>

namespace {

// Shared by the rows and by the lookups in the text methods, which must name the same fields.
const QString StartTimeField = QStringLiteral("C_StartTime");
const QString EndTimeField = QStringLiteral("C_EndTime");

} // namespace

TEventAllFieldsFrame::TEventAllFieldsFrame(QWidget* AOwner) : TInfoAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("EventAllFieldsFrame"));
    const int priority = AddRow(QStringLiteral("grdAllFieldsPriority"), QStringLiteral("C_Priority"), "grdAllFieldsPriority",
                                "Importance", TInfoFieldEditorKind::fekImageCombo, true);
    // The picture combo needs its choices, so the index returned by AddRow is used to reach the
    // new row.
    TPriorityUtils::FillPriorityList(Rows().Row(priority).ComboItems);
    AddRow(QStringLiteral("grdAllFieldsStartDate"), StartTimeField, "grdAllFieldsStartDate", "Date",
           TInfoFieldEditorKind::fekDate, false);
    // The callback captures this frame, so it must not be called once the frame is gone.
    AddRow(QStringLiteral("grdAllFieldsStartTime"), StartTimeField, "grdAllFieldsStartTime", "Time",
           TInfoFieldEditorKind::fekText, false, [this] { return grdAllFieldsStartTimePropertiesGetDisplayText(); });
    AddRow(QStringLiteral("grdAllFieldsDaysLeft"), StartTimeField, "grdAllFieldsDaysLeft", "Days Left",
           TInfoFieldEditorKind::fekText, false, [this] { return grdAllFieldsDaysLeftPropertiesGetDisplayText(); });
    AddRow(QStringLiteral("grdAllFieldsSubject"), QStringLiteral("C_Subject"), "grdAllFieldsSubject", "Subject",
           TInfoFieldEditorKind::fekDefault, true);
    AddRow(QStringLiteral("grdAllFieldsLocation"), QStringLiteral("C_Location"), "grdAllFieldsLocation", "Location",
           TInfoFieldEditorKind::fekDefault, true);
    // The names of the two end rows must match those in IsRowInShowFieldRange, which keeps them
    // hidden.
    AddRow(QStringLiteral("grdAllFieldsEndDate"), EndTimeField, "grdAllFieldsEndDate", "End Date",
           TInfoFieldEditorKind::fekText, false, [this] { return grdAllFieldsEndDatePropertiesGetDisplayText(); });
    AddRow(QStringLiteral("grdAllFieldsEndTime"), EndTimeField, "grdAllFieldsEndTime", "End Time",
           TInfoFieldEditorKind::fekText, false, [this] { return grdAllFieldsEndTimePropertiesGetDisplayText(); });
    AddRow(QStringLiteral("grdAllFieldsCategories"), QStringLiteral("C_Categories"), "grdAllFieldsCategories",
           "Categories", TInfoFieldEditorKind::fekDefault, true);
    AddRow(QStringLiteral("grdAllFieldsCreationTime"), QStringLiteral("C_CreationTime"), "grdAllFieldsCreationTime",
           "Creation Time", TInfoFieldEditorKind::fekDateTime, true);
    AddRow(QStringLiteral("grdAllFieldsLastModificationTime"), QStringLiteral("C_LastModificationTime"),
           "grdAllFieldsLastModificationTime", "Last Modification Time", TInfoFieldEditorKind::fekDateTime, true);
}

int TEventAllFieldsFrame::AddRow(const QString& AName, const QString& AFieldName, const char* AKey,
                                 const char* ADefault, TInfoFieldEditorKind AKind, bool AEditable,
                                 std::function<QString()> AText)
{
    const QString caption = TqvMultiLang::Sole()->GetSectionValue(
        QStringLiteral("TEventAllFieldsFrame"), QString::fromLatin1(AKey), QString::fromUtf8(ADefault));
    // The base class makes the row from field, caption and kind; the rest is filled in afterwards.
    // Without AText the row has no display callback.
    const int index = AddEditorRow(AFieldName, caption, AKind);
    TInfoFieldRow& row = Rows().Row(index);
    row.Name = AName;
    row.Editable = AEditable;
    row.GetDisplayText = std::move(AText);
    return index;
}

TDomainClass TEventAllFieldsFrame::ClassGetInfoClass()
{
    return TEvent::ClassType();
}

void TEventAllFieldsFrame::Register()
{
    RegisterInfoDetailsFrame(TEvent::ClassType(), TInfoDetailsFrameClassOf<TEventAllFieldsFrame>::Class());
}

void TEventAllFieldsFrame::Unregister()
{
    // Only this frame's own entry is removed, so a pane registered for events by other code stays
    // in place.
    if (GetInfoDetailsFrameClass(TEvent::ClassType()) == TInfoDetailsFrameClassOf<TEventAllFieldsFrame>::Class())
        UnRegisterInfoDetailsFrame(TEvent::ClassType());
}

bool TEventAllFieldsFrame::IsRowInShowFieldRange(const TInfoFieldRow& ARow, const TField* AField) const
{
    // Decided before the base class is asked, so these rows stay hidden whatever their field
    // holds.
    if (ARow.Name == QStringLiteral("grdAllFieldsEndDate") || ARow.Name == QStringLiteral("grdAllFieldsEndTime"))
        return false;
    return TInfoAllFieldsFrame::IsRowInShowFieldRange(ARow, AField);
}

bool TEventAllFieldsFrame::Times(TDateTime& AStart, TDateTime& AEnd) const
{
    // Succeeds only with an active dataset and both times present. On false the arguments are left
    // untouched, which is why the callers start them at 0.
    TDataSet* dataSet = dsInfo() ? dsInfo()->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return false;
    const TField* start = dataSet->FindField(StartTimeField);
    const TField* end = dataSet->FindField(EndTimeField);
    if (!start || !end || start->IsNull() || end->IsNull())
        return false;
    AStart = start->AsDateTime();
    AEnd = end->AsDateTime();
    return true;
}

QString TEventAllFieldsFrame::grdAllFieldsStartTimePropertiesGetDisplayText() const
{
    TDateTime start = 0;
    TDateTime end = 0;
    if (Times(start, end))
        return TEventCellTexts::TimeText(start, end);
    // Without an end the event's span is unknown, so the plain start time is shown; without a
    // start as well, the text is empty.
    TDataSet* dataSet = dsInfo() ? dsInfo()->DataSet() : nullptr;
    const TField* field = dataSet ? dataSet->FindField(StartTimeField) : nullptr;
    return field && !field->IsNull() ? TDateUtils::FormatShortTime(field->AsDateTime()) : QString();
}

QString TEventAllFieldsFrame::grdAllFieldsEndDatePropertiesGetDisplayText() const
{
    TDateTime start = 0;
    TDateTime end = 0;
    if (!Times(start, end))
        return QString();
    const QString text = TEventCellTexts::EndDateText(start, end);
    // EndDateText may have nothing to say, and then the end's own date is shown. The whole part of
    // a TDateTime is the day and the fraction the time, so 45000.75 (18:00) is cut to 45000.
    return text.isEmpty() ? DateToStr(std::floor(end)) : text;
}

QString TEventAllFieldsFrame::grdAllFieldsEndTimePropertiesGetDisplayText() const
{
    TDateTime start = 0;
    TDateTime end = 0;
    return Times(start, end) ? TEventCellTexts::EndTimeText(start, end) : QString();
}

QString TEventAllFieldsFrame::grdAllFieldsDaysLeftPropertiesGetDisplayText() const
{
    // Times is not used because it also demands an end; an event with only a start still shows its
    // days left.
    TDataSet* dataSet = dsInfo() ? dsInfo()->DataSet() : nullptr;
    const TField* field = dataSet ? dataSet->FindField(StartTimeField) : nullptr;
    if (!field || field->IsNull())
        return QString();
    // The callback is tested first, since calling an empty std::function throws.
    return TEventCellTexts::DaysLeftText(field->AsDateTime(), FOnGetCurrentTime ? FOnGetCurrentTime() : Now());
}

#include "moc_EventAllFieldsFram.cpp"
