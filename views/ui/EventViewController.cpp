/*
 * Carries out the open and delete commands of the event list. EditInfo and DeleteInfo check the
 * selection for records deleted by others and save the list's data set, then pass record IDs to
 * EditOne and DeleteOne, which load the event by its ID rather than work on the list row. For a
 * repeating event these two ask whether the series or one occurrence is meant. The occurrence is
 * reckoned from the data set's current time, so the question concerns the one the row shows. In
 * the recycle bin, deleting is left to the base class.
 */
#include "EventViewController.h"

#include "EditInfoForm.h"
#include "Event.h"
#include "EventViewDataSet.h"
#include "QueryEventKindFrm.h"
#include "XoOpPrompts.h"
#include "qvTypes.h"

namespace {

// The callers test IsNew() on the result before using it, so an ID that yields a new object is
// passed over instead of being edited or deleted.
TDomainObjectPtr<> LoadEvent(int32_t AEventID, bool AOnline)
{
    return TEvent::ClassType()->Create(AEventID, AOnline);
}

bool IsRepeating(const TEvent& AEvent)
{
    return AEvent.RecurrencePattern() != TRecurrencePattern::rpOnce;
}

} // namespace

TEventViewDataSet* TEventViewController::GetEventViewDataSet() const
{
    return dynamic_cast<TEventViewDataSet*>(InfoViewDataSet());
}

void TEventViewController::Register()
{
    RegisterInfoViewController<TEventViewController>(QStringLiteral("TEventViewController"), TEvent::InfoClass());
}

TDateTime TEventViewController::CurrentTime() const
{
    // Now() is the fallback when there is no data set or it is of another class.
    if (TEventViewDataSet* dataSet = GetEventViewDataSet())
        return dataSet->CurrentTime();
    return Now();
}

TDateTime TEventViewController::OccurrenceTime(const TEvent& AEvent, TDateTime ACurrentTime)
{
    return TEventViewDataSet::ShownOccurrenceTime(AEvent, ACurrentTime);
}

void TEventViewController::EditOne(int32_t AEventID, int32_t AFolderID)
{
    TDomainObjectPtr<> object = LoadEvent(AEventID, false);
    auto* event = static_cast<TEvent*>(object.get());
    if (event->IsNew())
        return;
    if (IsRepeating(*event)) {
        // The kind starts as the whole event; the form may change it through the reference, and a
        // false result leaves without opening an editor.
        TEditEventKind kind = TEditEventKind::eekEvent;
        if (!TQueryEditEventKindForm::Execute(event->DisplayName(), kind))
            return;
        if (kind == TEditEventKind::eekEventItem) {
            const TDateTime scheduled = OccurrenceTime(*event, CurrentTime());
            // A repeating event without an occurrence to show falls through to the last line and
            // opens as the whole series.
            if (scheduled != NullDateTime) {
                TEditInfoForms::Open(
                    TEditInfoRequest::ForEdit(TEvent::InfoClass(), AEventID, AFolderID, QVariant(scheduled)));
                return;
            }
        }
    }
    TEditInfoForms::Open(TEditInfoRequest::ForEdit(TEvent::InfoClass(), AEventID, AFolderID));
}

void TEventViewController::EditInfo(int32_t AFolderID)
{
    TInfoViewDataSet* dataSet = InfoViewDataSet();
    if (!dataSet)
        return;
    const TIntegerDynArray ids = GetSelectedRecordIDs();
    CheckIfSelectedRecordsDeletedByOtherUser(ids);
    dataSet->Save();
    // A single focused record goes straight to its editor, without the busy cursor, the guards or
    // the limit used for a larger selection.
    if (SelectedFocusedRecordOnly()) {
        if (TInfoObject* focused = FocusedInfoObject())
            EditOne(focused->Key(), AFolderID);
        return;
    }
    IInfoViewControllerUI* ui = ControllerUI();
    ui->SetBusyCursor(true);
    // The three guards end in reverse order of declaration: controls, then data set state, then
    // the cursor, on an exception too.
    const TClosingCall notBusy([ui] { ui->SetBusyCursor(false); }, "ending the busy cursor");
    const TDataSetStateKept state(*dataSet);
    const TDataSetControlsGuard controls(dataSet->DataSet());
    // At most MaxEditForms editors open, for the first IDs of the list; the rest of a larger
    // selection is not opened.
    const int count = std::min<int>(static_cast<int>(ids.size()), MaxEditForms);
    for (int i = 0; i < count; ++i)
        EditOne(ids[i], AFolderID);
}

// An event that is already gone, or has no occurrence to delete, counts as done and gives true.
// DeleteInfo does not look at the result, so cancelling the question for one event lets the loop
// go on with the next.
bool TEventViewController::DeleteOne(int32_t AEventID, bool AConfirmOneTime)
{
    TDomainObjectPtr<> object = LoadEvent(AEventID, true);
    auto* event = static_cast<TEvent*>(object.get());
    if (event->IsNew())
        return true;
    if (IsRepeating(*event)) {
        const TDeleteEventKind kind = TQueryDeleteEventKindForm::Execute(event->DisplayName());
        if (kind == TDeleteEventKind::dekCancel)
            return false;
        if (kind == TDeleteEventKind::dekEventItem) {
            const TDateTime scheduled = OccurrenceTime(*event, CurrentTime());
            if (scheduled == NullDateTime)
                return true;
            // Deleting an occurrence changes and saves the series; the event record itself stays.
            event->EnsureEditMode();
            event->DeleteItem(scheduled);
            event->Save();
            return true;
        }
        event->Delete();
        return true;
    }
    // A selection passes false here, having been confirmed once as a whole.
    if (AConfirmOneTime && !TXoOpPrompts::ConfirmDeleteRecord(event->DisplayName()))
        return false;
    event->Delete();
    return true;
}

void TEventViewController::DeleteInfo()
{
    TInfoViewDataSet* dataSet = InfoViewDataSet();
    if (!dataSet)
        return;
    if (InRecycleBin()) {
        TInfoViewController::DeleteInfo();
        return;
    }
    const TIntegerDynArray selected = GetSelectedRecordIDs();
    CheckIfSelectedRecordsDeletedByOtherUser(selected);
    dataSet->SafeSave();
    if (SelectedFocusedRecordOnly()) {
        if (TInfoObject* focused = FocusedInfoObject())
            DeleteOne(focused->Key(), true);
        OnlySelectFocusedRecord();
        return;
    }
    // The IDs to delete are fetched by their own method after the save, separately from those
    // checked above.
    const TIntegerDynArray ids = GetSelectedRecordIDsForDelete();
    if (ids.isEmpty() || !TXoOpPrompts::ConfirmDeleteRecords())
        return;
    IInfoViewControllerUI* ui = ControllerUI();
    {
        ui->SetBusyCursor(true);
        // The inner block restores the cursor before the selection is reduced to the focused
        // record.
        const TClosingCall notBusy([ui] { ui->SetBusyCursor(false); }, "ending the busy cursor");
        for (int32_t id : ids)
            DeleteOne(id, false);
    }
    OnlySelectFocusedRecord();
}
