#pragma once

// The queries of events: the events a range of days shows, the yearly events
// that contacts keep for their birthdays and anniversaries (linked through
// T_ContactEvent), and the questions the changed occurrences and the holiday
// import ask. Event rows are read through the per-user view V_Event unless a
// query says otherwise; values reach the SQL only as the connection's
// literals.

#include "EventTaskTypes.h"
#include "InfoObjectGateway.h"
#include "RecurrenceTypes.h"

class TEventGateway : public TInfoObjectGateway {
public:
    // The events that may have an occurrence within the days AFromDate to
    // AToDate (the end of AToDate is AToDate + 24 hours): the one-time events
    // that begin in the range or began earlier and still run at AFromDate,
    // every repeating event without changed occurrences whose series starts
    // before the end of the range, and every repeating event with changed
    // occurrences whatever its dates; the caller expands the series. Events in
    // the recycle bin are left out unless AWhereClause names C_DeletedFlag (in
    // any letter case): then the clause alone decides about the recycle bin.
    // AWhereClause, AColumns and AOrderByColumns are program text, never user
    // input: they go into the statement unchanged (the clause is appended as
    // " AND (<clause>)").
    static IDataSetSourcePtr FindOccursInRange(TDateTime AFromDate, TDateTime AToDate, TqvDataSetType ADataSetType,
                                               const QString& AWhereClause = QString(),
                                               const QString& AColumns = QStringLiteral("*"),
                                               const QString& AOrderByColumns = QString());
    // The yearly event linked to the contact for that date kind, all
    // columns; without AIncludeDeletedEvent one in the recycle bin is left out.
    static IDataSetSourcePtr FindRemindingAnniversaryEvent(int32_t AAnniversaryContactID,
                                                           TAnniversaryType AAnniversaryType,
                                                           TqvDataSetType ADataSetType, bool AIncludeDeletedEvent);
    // Whether the event has a changed occurrence (a T_EventItem row).
    static bool HasSpecialItemInfo(int32_t AEventID);
    // Whether an event outside the recycle bin has exactly this subject,
    // label, pattern, frequency and calendar. Like every read of events, it
    // sees what the user may see: every user's events for a super user (and
    // the owner of a local file), else the public ones and the user's own.
    static bool HasEvent(const QString& AContent, int32_t ALabelID, TRecurrencePattern ARecurrencePattern,
                         int32_t ARecurrenceFrequency, int32_t ACalendarID);
    // Whether an event outside the recycle bin that the user may see carries
    // a label of the holiday type.
    static bool ContainsHoliday();
    // Whether the event is a contact's birthday or anniversary event.
    static bool IsAnniversaryEventForContact(int32_t AEventID);
    // The contact the event belongs to as its birthday or anniversary event;
    // NullID when none.
    static int32_t GetContactIDOfAnniversaryEvent(int32_t AEventID);
    // The links of contacts to their birthday and anniversary events
    // (TXoDBFileBase::PartRowsRelation of "T_ContactEvent").
    static QString ContactEventTableName();

private:
    // The per-user view of events.
    static QString EventTableName();
};
