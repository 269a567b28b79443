#include "EventMapper.h"

#include "Event.h"
#include "EventGateway.h"
#include "Reminder.h"
#include "qvConnection.h"
#include "qvDateUtils.h"

#include <QSet>

#include <algorithm>

namespace {

TEvent* EventOf(TDomainObject* AObject)
{
    auto* event = dynamic_cast<TEvent*>(AObject);
    if (!event)
        throw EInvalidOperation(QStringLiteral("The events' mapper saves only events"));
    return event;
}

} // namespace

void TEventMapper::CaptureSaveState(TDomainObject* AObject, TSaveState& AState)
{
    TInherited::CaptureSaveState(AObject, AState);
    TEvent* event = EventOf(AObject);
    if (event->DeletedItemsModified())
        AState.Add(QStringLiteral("restoring the deleted occurrences of an event after a failed save"),
                   [event, items = event->DeletedItems()->AsString()] {
                       event->DeletedItems()->SetAsString(items);
                       event->DeletedItems()->SetModified(true);
                   });
}

void TEventMapper::SaveSpecialItems(TDomainObject* AObject)
{
    TEvent* event = EventOf(AObject);
    if (!event->SpecialItemsModified())
        return;
    // A new event's occurrences (a pasted copy's) take the key it was given.
    event->SpecialItems()->SetEventID(event->Key());
    event->SpecialItems()->Save();
    // Changed occurrences that were never stored (those of a new event, or
    // dropped before their first save) write no row: the flag is taken from
    // the table once more.
    UpdateHasSpecialItemInfo(event->Key());
}

void TEventMapper::DoUpdate(TDomainObject* AObject)
{
    TInherited::DoUpdate(AObject);
    SaveSpecialItems(AObject);
}

void TEventMapper::DoInsert(TDomainObject* AObject)
{
    TInherited::DoInsert(AObject);
    SaveSpecialItems(AObject);
}

void TEventMapper::ChangeReminderRecords(TEventTaskBase* ARecord, TReminderRecordsOperationKind AKind, bool AAnnounce)
{
    const auto* event = dynamic_cast<const TEvent*>(ARecord);
    if (AKind != TReminderRecordsOperationKind::rrokModify || !event ||
        event->RecurrencePattern() == TRecurrencePattern::rpOnce) {
        TInherited::ChangeReminderRecords(ARecord, AKind, AAnnounce);
        return;
    }
    RenewRemindersByOccurrence(*event);
    if (AAnnounce)
        AnnounceReminderChanges();
}

void TEventMapper::RenewRemindersByOccurrence(const TEvent& AEvent)
{
    using TRowValues = TReminderMapper::TRowValues;
    const int32_t infoType = AEvent.InfoTypeID();
    const int32_t key = AEvent.Key();
    TReminderMapper reminders;
    int32_t inserted = NullID;
    int32_t updated = NullID;
    int32_t deleted = NullID;
    auto noteOwn = [&] {
        if (reminders.LastInsertedID() != NullID)
            inserted = reminders.LastInsertedID();
        if (reminders.LastUpdatedID() != NullID)
            updated = reminders.LastUpdatedID();
        if (reminders.LastDeletedID() != NullID)
            deleted = reminders.LastDeletedID();
    };
    auto valuesOf = [](const TReminderInfo& AInfo) {
        return TReminderMapper::RowValues(AInfo.Content(), AInfo.Place(), AInfo.WholeDayFlag(), AInfo.ScheduledTime(),
                                          AInfo.DueTime(), AInfo.NextRemindTime(), AInfo.RemindSoundFile(),
                                          AInfo.RemindActions());
    };

    // The changed occurrences, earliest first, and the first of them from the
    // current occurrence on (the one running at the start of today) that
    // reminds now.
    QList<TDateTime> changed = AEvent.ChangedOccurrences();
    std::sort(changed.begin(), changed.end());
    auto isChanged = [&changed](TDateTime AScheduled) {
        return std::any_of(changed.begin(), changed.end(),
                           [AScheduled](TDateTime AOther) { return TDateUtils::SameDateTime(AOther, AScheduled); });
    };
    std::unique_ptr<TReminderInfo> earliest;
    const TDateTime current = AEvent.GetThisOrNextDueDateTime(Date());
    if (!TDateUtils::InvalidDateTime(current))
        for (TDateTime scheduled : changed) {
            if (scheduled < current && !TDateUtils::SameDateTime(scheduled, current))
                continue;
            std::unique_ptr<TReminderInfo> info = AEvent.GetOccurrenceReminderInfo(scheduled);
            if (!TDateUtils::InvalidDateTime(info->NextRemindTime())) {
                earliest = std::move(info);
                break;
            }
        }

    QSet<int32_t> withRow;
    for (const TReminderGateway::TUserRow& row : TReminderGateway::FindInfoReminders(infoType, key)) {
        withRow.insert(row.UserID);
        const TDateTime scheduled = row.Values.ScheduledTime;
        // A row that names no occurrence is left as it is.
        if (TDateUtils::InvalidDateTime(scheduled))
            continue;
        TRowValues values = row.Values;
        if (earliest && earliest->ScheduledTime() < scheduled &&
            !TDateUtils::SameDateTime(earliest->ScheduledTime(), scheduled)) {
            // An earlier occurrence changed: it reminds again.
            values = valuesOf(*earliest);
        } else if (isChanged(scheduled)) {
            // The row's own occurrence changed: its reminder, or the next one.
            const std::unique_ptr<TReminderInfo> info = AEvent.GetReminderInfo(scheduled);
            if (TDateUtils::InvalidDateTime(info->NextRemindTime())) {
                reminders.DeleteRowOf(row.ID, row.UserID);
                noteOwn();
                continue;
            }
            values = valuesOf(*info);
        } else {
            // Left as the user left it; the texts of its occurrence.
            const std::unique_ptr<TReminderInfo> info = AEvent.GetOccurrenceReminderInfo(scheduled);
            if (TDateUtils::InvalidDateTime(info->NextRemindTime()))
                continue;
            const TRowValues texts = valuesOf(*info);
            values.Content = texts.Content;
            values.Place = texts.Place;
            values.RemindSoundFile = texts.RemindSoundFile;
            values.RemindActions = texts.RemindActions;
        }
        if (!values.Same(row.Values)) {
            reminders.UpdateRowOf(row.ID, row.UserID, values);
            noteOwn();
        }
    }
    // A user without a row (every occurrence dismissed, or none reminded)
    // is reminded of a changed occurrence that reminds now.
    if (earliest) {
        const TRowValues values = valuesOf(*earliest);
        for (int32_t user : reminders.UsersToRemind(AEvent.IsPrivate(), AEvent.Modifier(), AEvent.GetActualAttendees()))
            if (!withRow.contains(user)) {
                reminders.InsertRowOf(user, infoType, key, values);
                noteOwn();
            }
    }
    SetLastReminderIDs(inserted, updated, deleted);
}

void TEventMapper::UpdateHasSpecialItemInfo(int32_t AEventID)
{
    TqvConnectionBase* conn = GetConn();
    ExecuteNonQuery(QStringLiteral("UPDATE %1 SET C_HasSpecialItem = %2 WHERE C_ID = %3")
                        .arg(QStringLiteral("V_Event"), conn->BoolToSQL(TEventGateway::HasSpecialItemInfo(AEventID)),
                             conn->IntToSQL(AEventID)));
}
