/*
 * Keeps a calendar record's recurrence settings in its own row and decides at save time how the
 * reminder rows of its users must follow. The mementos are taken from a stored, writable record
 * after it is set up, reset or cleared of its modified state; PrepareForSave first tidies dates
 * and remind type, then compares the result with them and leaves one operation kind, with lists of
 * users gained and lost where only those changed. MergeListField can later correct that decision
 * against the stored attendees. The calendar system and the pattern object are caches, built on
 * demand and renewed when their columns change.
 */
#include "EventTaskBase.h"

#include "Calendar.h"
#include "CalendarMgr.h"
#include "CalendarOptionsFactory.h"
#include "DataSet.h"
#include "EventTaskUtils.h"
#include "ListChangeMerge.h"
#include "Options.h"
#include "RecurrencePatternFactory.h"
#include "XoDataGateway.h"
#include "qvConnection.h"
#include "qvDateUtils.h"

#include <QSet>

namespace {

const QString AttendeesField = QStringLiteral("C_Attendees");
const QString FirstDayOfWeekField = QStringLiteral("C_FirstDayOfWeek");
const QString CalendarIDField = QStringLiteral("C_CalendarID");
const QString RecurrencePatternField = QStringLiteral("C_RecurrencePattern");

bool IsNullDateTime(TDateTime AValue)
{
    return TDateUtils::InvalidDateTime(AValue);
}

// The keys of an attendee text; pieces that are no integers (a damaged text)
// are passed over.
TIntegerDynArray AttendeeKeys(const QString& AText)
{
    // Order and duplicates are kept: "3, x,7,7" gives 3, 7, 7. An empty text splits into one empty
    // piece, which is no integer, so the result is an empty list.
    TIntegerDynArray result;
    for (const QString& piece : AText.split(QLatin1Char(','))) {
        bool ok = false;
        const int32_t key = piece.trimmed().toInt(&ok, 10);
        if (ok)
            result.append(key);
    }
    return result;
}

TIntegerDynArray ActiveUserIDs()
{
    // The gateway is asked at each call. A caller that must compare several lists against the same
    // users, as MergeListField does, keeps the result.
    TIntegerDynArray result;
    IDataSetSourcePtr users = TUserGateway::FindActiveUsers(TqvDataSetType::dstReader);
    for (users->First(); !users->Eof(); users->Next())
        result.append(users->FieldByName(QStringLiteral("C_ID")).AsInteger());
    return result;
}

// The keys the first list has and the second has not.
TIntegerDynArray KeysMissingFrom(const TIntegerDynArray& AKeys, const TIntegerDynArray& AOther)
{
    // The order of the first list is kept and a repeated key is taken once: 4, 2, 4, 9 against 9
    // gives 4, 2. Calling it twice with the lists swapped gives the users lost and the users
    // gained.
    TIntegerDynArray result;
    for (int32_t key : AKeys)
        if (!AOther.contains(key) && !result.contains(key))
            result.append(key);
    return result;
}

// The due time a reminder row is written with. A record without dates that
// reminds at a fixed moment has no due time of its own; the row's due time
// cannot be empty, so the remind moment stands in for it.
TDateTime ReminderDueTime(TDateTime ADueTime, TDateTime ANextRemindTime)
{
    return IsNullDateTime(ADueTime) ? ANextRemindTime : ADueTime;
}

} // namespace

// ---- TReminderInfo -----------------------------------------------------------------------------

TReminderInfo::TReminderInfo() = default;

void TReminderInfo::Update(const TEventTaskBase& AEventTaskBase)
{
    FIsPrivate = AEventTaskBase.IsPrivate();
    FModifier = AEventTaskBase.Modifier();
    FAttendees = AEventTaskBase.GetActualAttendees();
    // The cast selects the overload for event data. Without it the call would resolve to this same
    // method and never end.
    Update(static_cast<const IEventInfo&>(AEventTaskBase));
    // Cleared after the due time was worked out, so DueTime may still hold a value for a deleted
    // record. Whether there was a reminder is to be read from NextRemindTime alone, as
    // DecideReminderRecordsOperation does.
    if (!AEventTaskBase.CanRemind())
        FNextRemindTime = NullDateTime;
}

void TReminderInfo::Update(const IEventInfo& AEventInfo)
{
    FContent = AEventInfo.GetContent();
    FPlace = AEventInfo.GetPlace();
    FWholeDayFlag = AEventInfo.GetWholeDayFlag();
    FRemindSoundFile = AEventInfo.GetRemindSoundFile();
    FRemindActions = AEventInfo.GetRemindActions();
    FLabelID = AEventInfo.GetLabelID();
    FNextRemindTime = TEventTaskUtils::GetNextRemindTime(AEventInfo);
    FDueTime = ReminderDueTime(TEventTaskUtils::GetDueTime(AEventInfo), FNextRemindTime);
}

bool TReminderInfo::GeneralInfoModified(const IEventInfo& AEventInfo) const
{
    // The due and remind times are left out because DecideReminderRecordsOperation compares them
    // itself, before it asks for the texts and the label.
    return AEventInfo.GetContent() != FContent || AEventInfo.GetPlace() != FPlace ||
           AEventInfo.GetRemindSoundFile() != FRemindSoundFile || AEventInfo.GetRemindActions() != FRemindActions ||
           AEventInfo.GetLabelID() != FLabelID;
}

// ---- TEventTaskBase: construction --------------------------------------------------------------

TEventTaskBase::TEventTaskBase() = default;

TEventTaskBase::~TEventTaskBase() = default;

void TEventTaskBase::InitNewObject()
{
    TInherited::InitNewObject();
    SetShowOnCalendar(true);
    SetRemindType(TRemindType::rtNoRemind);
    SetRemindSoundFile(TOptions::Sole()->DefaultRemindSoundFile());
    // The qualified calls go straight to the column setters and pass over any override in a
    // derived kind. Workdays and first day of the week are copied from the options into the row,
    // so the record carries its own values from then on.
    TEventTaskBaseRec::SetRecurrencePattern(TRecurrencePattern::rpOnce);
    TEventTaskBaseRec::SetCalendarID(TCalendarMgr::Sole()->GregorianCalendarID());
    ICalendarOptions* options = TCalendarOptionsFactory::GetCalendarOptions();
    TEventTaskBaseRec::SetWorkdays(options->GetWorkdays());
    FieldByName(FirstDayOfWeekField).SetAsInteger(options->GetFirstDayOfWeek());
}

void TEventTaskBase::ResetOtherInfo()
{
    // The caches go first, so that the mementos taken at the end are not computed with the
    // calendar or pattern of the previous data.
    FCalendarArithmetic = nullptr;
    FCalendarArithmeticResolved = false;
    FRecurrencePatternObj.reset();
    TInherited::ResetOtherInfo();
    if (!ReadOnly() && DataHolder() && IsEffective())
        TakeMementos();
}

void TEventTaskBase::RegisterFieldOnChanges()
{
    // Because these handlers renew the caches, the setters for calendar and pattern need only
    // write their columns.
    TInherited::RegisterFieldOnChanges();
    RegisterFieldOnChange(CalendarIDField, TMethod(this, &TEventTaskBase::CalendarIDChanged));
    RegisterFieldOnChange(RecurrencePatternField, TMethod(this, &TEventTaskBase::RecurrencePatternChanged));
}

void TEventTaskBase::AfterConstruction()
{
    TInherited::AfterConstruction();
    // The same condition guards ResetOtherInfo and SetModified: a read-only record is not compared
    // at a save, and without a data holder there are no columns to read. Keep the three alike.
    if (!ReadOnly() && DataHolder() && IsEffective())
        TakeMementos();
}

void TEventTaskBase::SetModified(bool AValue)
{
    TInherited::SetModified(AValue);
    if (!AValue && !ReadOnly() && DataHolder() && IsEffective())
        TakeMementos();
}

void TEventTaskBase::TakeMementos()
{
    // For a new record no recurrence memento remains, and RecurrenceInfoModified then answers
    // false. The reminder memento is not touched in that case; the save check tests IsNew before
    // it looks at it.
    FRecurrenceInfoMemento.reset();
    if (IsNew())
        return;
    FRecurrenceInfoMemento = CreateRecurrenceInfo();
    // An existing memento object is filled again rather than replaced, so a caller holding the
    // pointer from ReminderInfoMemento sees the new values after a save.
    if (!FReminderInfoMemento)
        FReminderInfoMemento = std::make_unique<TReminderInfo>();
    FReminderInfoMemento->Update(*this);
}

void TEventTaskBase::SetMementos(std::unique_ptr<TRecurrenceInfo> ARecurrenceInfo,
                                 std::unique_ptr<TReminderInfo> AReminderInfo)
{
    // Ownership passes to the record, and null is accepted for either: without the first,
    // RecurrenceInfoModified is false; without the second, the next save check treats the record
    // as one that had no reminder rows.
    FRecurrenceInfoMemento = std::move(ARecurrenceInfo);
    FReminderInfoMemento = std::move(AReminderInfo);
}

// ---- Calendar and recurrence -------------------------------------------------------------------

void TEventTaskBase::ResolveCalendarArithmetic() const
{
    FCalendarArithmetic = nullptr;
    // Set before the early returns, so that a null result is remembered too. A null or unknown
    // calendar key is then not looked up again until the column changes, the record is reset or
    // another source is set.
    FCalendarArithmeticResolved = true;
    const int32_t calendarID = CalendarID();
    if (calendarID == NullID)
        return;
    // A source that was set has the last word: when it returns null, the calendar manager is not
    // asked.
    if (FOnGetCalendarArithmetic) {
        FCalendarArithmetic = FOnGetCalendarArithmetic(calendarID);
        return;
    }
    if (TCalendar* calendar = TCalendarMgr::Sole()->ItemByCalendarID(calendarID))
        FCalendarArithmetic = calendar->CalendarArithmetic();
}

TCalendarArithmetic* TEventTaskBase::CalendarArithmetic() const
{
    if (!FCalendarArithmeticResolved)
        ResolveCalendarArithmetic();
    return FCalendarArithmetic;
}

void TEventTaskBase::SetOnGetCalendarArithmetic(const TGetCalendarArithmeticFunc& AValue)
{
    // Only the cached result is dropped here; the new source is first called when the calendar
    // system is next needed.
    FOnGetCalendarArithmetic = AValue;
    FCalendarArithmetic = nullptr;
    FCalendarArithmeticResolved = false;
}

void TEventTaskBase::CalendarIDChanged()
{
    ResolveCalendarArithmetic();
}

void TEventTaskBase::RecurrencePatternChanged()
{
    FRecurrencePatternObj.reset();
    if (RecurrencePattern() != TRecurrencePattern::rpOnce)
        FRecurrencePatternObj = TRecurrencePatternFactory::CreateRecurrencePattern(*this);
}

TRecurrencePatternBase* TEventTaskBase::RecurrencePatternObj() const
{
    // Covers the record whose pattern column has not changed since the object was dropped, as
    // after ResetOtherInfo. The null result for rpOnce is what the due date methods take as "does
    // not repeat".
    if (!FRecurrencePatternObj && RecurrencePattern() != TRecurrencePattern::rpOnce)
        FRecurrencePatternObj = TRecurrencePatternFactory::CreateRecurrencePattern(*this);
    return FRecurrencePatternObj.get();
}

bool TEventTaskBase::RecurrenceInfoModified() const
{
    if (IsNew() || !FRecurrenceInfoMemento)
        return false;
    const std::unique_ptr<TRecurrenceInfo> current = CreateRecurrenceInfo();
    return !current->Equals(*FRecurrenceInfoMemento);
}

// ---- Due dates and the whole-day rule ----------------------------------------------------------

bool TEventTaskBase::CanRemind() const
{
    return !DeletedFlag();
}

TDateTime TEventTaskBase::GetNextDueDateTime(TDateTime AFromDateTime) const
{
    TRecurrencePatternBase* pattern = RecurrencePatternObj();
    if (!pattern)
        return NullDateTime;
    // The pattern yields only the day; the time of day comes from the record's start. A due day of
    // 12 May with a start at 09:30 gives 12 May 09:30. A null day is returned as it is, since
    // merging a time into it would make it look like a date.
    const TDateTime dueDate = pattern->GetNextDueDate(AFromDateTime);
    if (IsNullDateTime(dueDate))
        return dueDate;
    return TDateUtils::MergeDateTime(dueDate, StartTime());
}

TDateTime TEventTaskBase::GetThisOrNextDueDateTime(TDateTime AFromDateTime) const
{
    TRecurrencePatternBase* pattern = RecurrencePatternObj();
    if (!pattern)
        return NullDateTime;
    const TDateTime dueDate = pattern->GetThisOrNextDueDate(AFromDateTime);
    if (IsNullDateTime(dueDate))
        return dueDate;
    return TDateUtils::MergeDateTime(dueDate, StartTime());
}

TDateTime TEventTaskBase::GetLastDueDateTime() const
{
    const TDateTime endDate = RecurrenceEndDate();
    if (IsNullDateTime(endDate))
        return NullDateTime;
    // Relies on an end date without a time of day: 30 June and a begin time of 14:00 give 30 June
    // 14:00. PrepareForSave cuts the end date it computes to the day for this form.
    return endDate + GetBeginTime();
}

void TEventTaskBase::AutoSetWholeDayFlag()
{
    const bool wholeDay = TEventTaskUtils::IsWholeDayEventOrTask(StartTime(), EndTime());
    if (WholeDayFlag() != wholeDay)
        SetWholeDayFlag(wholeDay);
}

std::unique_ptr<TReminderInfo> TEventTaskBase::GetReminderInfo(TDateTime /*AFromDateTime*/) const
{
    auto result = std::make_unique<TReminderInfo>();
    result->Update(*this);
    return result;
}

// ---- Attendees ---------------------------------------------------------------------------------

TIntegerDynArray TEventTaskBase::Attendees() const
{
    // A data set without the attendee column reads as an empty list, which stands for every active
    // user.
    const TField* field = DataHolder() ? DataHolder()->DataSet()->FindField(AttendeesField) : nullptr;
    // A damaged text must not keep the record from loading.
    return !field || field->IsNull() ? TIntegerDynArray() : AttendeeKeys(field->AsString());
}

void TEventTaskBase::SetAttendees(const TIntegerDynArray& AValue)
{
    // Without the column the call does nothing.
    TField* field = DataHolder() ? DataHolder()->DataSet()->FindField(AttendeesField) : nullptr;
    if (!field)
        return;
    if (AValue.isEmpty()) {
        if (!field->IsNull())
            field->Clear();
        return;
    }
    QStringList keys;
    keys.reserve(AValue.size());
    for (int32_t key : AValue)
        keys.append(QString::number(key));
    // The comparison is by text, not by set: 7, 3 over a stored "3,7" counts as a change and is
    // written.
    const QString text = keys.join(QLatin1Char(','));
    if (field->IsNull() || field->AsString() != text)
        field->SetAsString(text);
}

TIntegerDynArray TEventTaskBase::GetActualAttendees() const
{
    // Here an empty result means that nobody is listed, unlike in Attendees, where it means
    // everyone. It can also come from a shared record when there are no active users, which is why
    // the save check tests for it separately.
    if (IsPrivate())
        return {};
    const TIntegerDynArray result = Attendees();
    return result.isEmpty() ? ActiveUserIDs() : result;
}

bool TEventTaskBase::UserIsAttendee(int32_t AUserId) const
{
    // Only the list is consulted: the private flag plays no part, and with an empty list the
    // answer is true for any key.
    const TIntegerDynArray attendees = Attendees();
    return attendees.isEmpty() || attendees.contains(AUserId);
}

QStringList TEventTaskBase::ListFieldNames() const
{
    static const QStringList names = TInherited::ListFieldNames() << AttendeesField;
    return names;
}

void TEventTaskBase::MergeListField(const QString& AFieldName, const QString& AStored)
{
    if (AFieldName != AttendeesField) {
        TInherited::MergeListField(AFieldName, AStored);
        return;
    }
    // Read once, so that all three lists are expanded against the same users. With active users 1,
    // 2, 3, an empty loaded list and an edited "1,2" become 1, 2, 3 and 1, 2: the change is seen
    // as the removal of 3, not as the addition of 1 and 2.
    const TIntegerDynArray everyone = ActiveUserIDs();
    const auto actual = [&everyone](const TIntegerDynArray& AKeys) { return AKeys.isEmpty() ? everyone : AKeys; };
    const TIntegerDynArray edited = actual(Attendees());
    const TIntegerDynArray stored = actual(AttendeeKeys(AStored));
    TIntegerDynArray merged = stored;
    MergeValueListChange(actual(AttendeeKeys(OldListText(AttendeesField))), edited, merged);
    if (merged.isEmpty())
        merged = edited;
    // Extra keys do not matter: with active users 1, 2, 3, a merged 1, 2, 3, 9 is written as the
    // empty list as well.
    SetAttendees(KeysMissingFrom(everyone, merged).isEmpty() ? TIntegerDynArray() : merged);
    // The rows of the users who gained or lost the reminder: those the stored
    // list gave rows to (another user's save may have changed them since the
    // load) against those the written list does.
    if (FReminderRecordsOperationKind == TReminderRecordsOperationKind::rrokModifyAttendees) {
        // Must follow SetAttendees, because it reads the column just written and expands an empty
        // list again.
        const TIntegerDynArray written = GetActualAttendees();
        FDeletedAttendees = KeysMissingFrom(stored, written);
        FAddedAttendees = KeysMissingFrom(written, stored);
        // Nothing is left to do when the stored list already gave rows to exactly these users, for
        // example after another user saved the same change.
        if (FDeletedAttendees.isEmpty() && FAddedAttendees.isEmpty())
            FReminderRecordsOperationKind = TReminderRecordsOperationKind::rrokNone;
    }
}

int32_t TEventTaskBase::OldModifier() const
{
    return FReminderInfoMemento ? FReminderInfoMemento->Modifier() : NullID;
}

// ---- Recurrence settings over the row ----------------------------------------------------------

int32_t TEventTaskBase::GetFirstDayOfWeek() const
{
    return FieldByName(FirstDayOfWeekField).AsInteger();
}

TRecurrenceDailyPattern TEventTaskBase::GetDailyPattern() const
{
    // One column serves all four sub-patterns, and none of the getters checks which pattern is
    // set. The value has a meaning only when read through the getter that belongs to
    // RecurrencePattern.
    return static_cast<TRecurrenceDailyPattern>(RecurrenceSubPattern());
}

TRecurrenceWeeklyPattern TEventTaskBase::GetWeeklyPattern() const
{
    // The days are a bit set in one byte; the cast keeps the low eight bits of the column.
    return TDaysOfWeek::FromByte(static_cast<uint8_t>(RecurrenceSubPattern()));
}

TRecurrenceMonthlyPattern TEventTaskBase::GetMonthlyPattern() const
{
    return static_cast<TRecurrenceMonthlyPattern>(RecurrenceSubPattern());
}

TRecurrenceAnnuallyPattern TEventTaskBase::GetAnnuallyPattern() const
{
    return static_cast<TRecurrenceAnnuallyPattern>(RecurrenceSubPattern());
}

int32_t TEventTaskBase::GetFestivalIdentifier() const
{
    return RecurrenceFestivalIdentifierIsNull() ? -1 : RecurrenceFestivalIdentifier();
}

void TEventTaskBase::SetRecurrencePattern(TRecurrencePattern AValue)
{
    // The qualified name reaches the column setter of the base class. Unqualified, this override
    // and the ones below would call themselves.
    TEventTaskBaseRec::SetRecurrencePattern(AValue);
}

void TEventTaskBase::SetRecurrenceRangeType(TRecurrenceRangeType AValue)
{
    TEventTaskBaseRec::SetRecurrenceRangeType(AValue);
}

void TEventTaskBase::SetRecurrenceStartDate(TDateTime AValue)
{
    TEventTaskBaseRec::SetRecurrenceStartDate(AValue);
}

void TEventTaskBase::SetRecurrenceEndDate(TDateTime AValue)
{
    TEventTaskBaseRec::SetRecurrenceEndDate(AValue);
}

void TEventTaskBase::SetRecurrenceTimes(int32_t AValue)
{
    TEventTaskBaseRec::SetRecurrenceTimes(AValue);
}

void TEventTaskBase::SetRecurrenceFrequency(int32_t AValue)
{
    TEventTaskBaseRec::SetRecurrenceFrequency(AValue);
}

void TEventTaskBase::SetFirstDayOfWeek(int32_t AValue)
{
    FieldByName(FirstDayOfWeekField).SetAsInteger(AValue);
}

void TEventTaskBase::SetWorkdays(TDaysOfWeek AValue)
{
    TEventTaskBaseRec::SetWorkdays(AValue);
}

void TEventTaskBase::SetCalendarID(int32_t AValue)
{
    TEventTaskBaseRec::SetCalendarID(AValue);
}

void TEventTaskBase::SetDailyPattern(TRecurrenceDailyPattern AValue)
{
    // On a record with another pattern the call is silently ignored, since the shared column then
    // holds that pattern's value: a daily value must not overwrite the days of a weekly record.
    if (RecurrencePattern() == TRecurrencePattern::rpDaily)
        SetRecurrenceSubPattern(static_cast<int32_t>(AValue));
}

void TEventTaskBase::SetWeeklyPattern(TRecurrenceWeeklyPattern AValue)
{
    if (RecurrencePattern() == TRecurrencePattern::rpWeekly)
        SetRecurrenceSubPattern(AValue.ToByte());
}

void TEventTaskBase::SetMonthlyPattern(TRecurrenceMonthlyPattern AValue)
{
    if (RecurrencePattern() == TRecurrencePattern::rpMonthly)
        SetRecurrenceSubPattern(static_cast<int32_t>(AValue));
}

void TEventTaskBase::SetAnnuallyPattern(TRecurrenceAnnuallyPattern AValue)
{
    if (RecurrencePattern() == TRecurrencePattern::rpAnnually)
        SetRecurrenceSubPattern(static_cast<int32_t>(AValue));
}

void TEventTaskBase::SetFestivalIdentifier(int32_t AValue)
{
    if (AValue == -1)
        SetRecurrenceFestivalIdentifierIsNull(true);
    else
        SetRecurrenceFestivalIdentifier(AValue);
}

// ---- The save check ----------------------------------------------------------------------------

void TEventTaskBase::PrepareForSave()
{
    TInherited::PrepareForSave();
    // A one-time whole-day record loses its times of day: a start of 3 May 09:30 becomes 3 May
    // 00:00. Repeating records are not cut, as their start time also gives the time of each
    // occurrence.
    if (RecurrencePattern() == TRecurrencePattern::rpOnce && WholeDayFlag()) {
        for (const bool start : {true, false}) {
            const TDateTime value = start ? StartTime() : EndTime();
            // An empty date stays empty, and one already at midnight is not written again, so the
            // record is not changed needlessly.
            if (IsNullDateTime(value) || TDateUtils::SameTime(TDateUtils::TimeOf(value), 0))
                continue;
            const TDateTime day = TDateUtils::DateOf(value);
            start ? SetStartTime(day) : SetEndTime(day);
        }
    }
    // The rule is applied only while the flag is off, so this step can turn it on but never off. A
    // repeating record flagged as whole-day keeps the flag even if its start has a time.
    if (!WholeDayFlag())
        AutoSetWholeDayFlag();
    // A series that ends after a number of occurrences stores the date of
    // its last one, whatever end date the caller left.
    if (RecurrencePattern() != TRecurrencePattern::rpOnce &&
        RecurrenceRangeType() == TRecurrenceRangeType::rrtEndByTimes) {
        // Null for a record that is not a task; the completion argument below is then false.
        const auto* task = dynamic_cast<const ITaskRecurrenceInfo*>(this);
        const TDateTime last = TRecurrencePatternFactory::GetRecurrenceEndDateAfterTimes(
            *this, RecurrenceTimes(), task && task->GetRecurrenceOnCompletionTime());
        // When no last date can be found, the end date stays as the caller left it. The date is
        // written only if its day differs.
        if (!TDateUtils::InvalidDate(last) && !TDateUtils::SameDate(last, RecurrenceEndDate()))
            SetRecurrenceEndDate(TDateUtils::DateOf(last));
    }
    // A reminder needs a moment to count from. One before an empty start or end, or at a special
    // time with no date part, such as a bare 08:00, is switched off instead of being stored.
    const TRemindType remindType = RemindType();
    const TDateTime specialTime = RemindSpecialTime();
    if ((remindType == TRemindType::rtBeforeStartTime && IsNullDateTime(StartTime())) ||
        (remindType == TRemindType::rtBeforeEndTime && IsNullDateTime(EndTime())) ||
        (remindType == TRemindType::rtAtSpecialTime &&
         (IsNullDateTime(specialTime) || TDateUtils::DateOf(specialTime) == 0)))
        SetRemindType(TRemindType::rtNoRemind);
    // Must come last: it judges the dates, end date and remind type as they will be stored. Run
    // earlier, it could ask for rows for a reminder that was then switched off.
    DecideReminderRecordsOperation();
}

bool TEventTaskBase::SameKeys(const TIntegerDynArray& A, const TIntegerDynArray& B)
{
    // Order and repeated keys do not count: 1, 2, 2 and 2, 1 are the same users.
    return QSet<int32_t>(A.begin(), A.end()) == QSet<int32_t>(B.begin(), B.end());
}

void TEventTaskBase::DecideReminderRecordsOperation()
{
    using Kind = TReminderRecordsOperationKind;
    // Left from an earlier check, these lists would otherwise survive into a save that decides
    // differently. From here on the first test that matches settles the kind, so each later test
    // may rely on the earlier ones having failed.
    FAddedAttendees.clear();
    FDeletedAttendees.clear();
    // A deleted record counts as having no next reminder, so moving one that had a reminder to the
    // recycle bin ends in rrokDelete below.
    const TDateTime next = CanRemind() ? TEventTaskUtils::GetNextRemindTime(*this) : NullDateTime;
    const TDateTime due = ReminderDueTime(TEventTaskUtils::GetDueTime(*this), next);
    FReminderRecordsOperationKind = Kind::rrokNone;
    if (IsNew() || !FReminderInfoMemento) {
        if (!IsNullDateTime(next))
            FReminderRecordsOperationKind = Kind::rrokInsert;
        return;
    }
    const TReminderInfo& memento = *FReminderInfoMemento;
    const bool hadReminder = !IsNullDateTime(memento.NextRemindTime());
    const bool hasReminder = !IsNullDateTime(next);
    if (hadReminder && !hasReminder) {
        FReminderRecordsOperationKind = Kind::rrokDelete;
        return;
    }
    if (!hadReminder && hasReminder) {
        FReminderRecordsOperationKind = Kind::rrokInsert;
        return;
    }
    // Moved times invalidate the rows of all users. With a reminder 15 minutes before the start, a
    // move from 10:00 to 11:00 shifts the remind time from 09:45 to 10:45, which gives
    // rrokReInsert even if texts or attendees changed too.
    if (hasReminder && (!TDateUtils::SameDateTime(due, memento.DueTime()) ||
                        !TDateUtils::SameDateTime(next, memento.NextRemindTime()))) {
        FReminderRecordsOperationKind = Kind::rrokReInsert;
        return;
    }
    // The private cases below take the modifier as the user whose row stays. That holds only if
    // the modifier is the same as at the memento, so a different one means building the rows anew.
    const int32_t modifier = Modifier();
    if (modifier != memento.Modifier()) {
        FReminderRecordsOperationKind = Kind::rrokReInsert;
        return;
    }
    const bool isPrivate = IsPrivate();
    // A private record of user 2 now shared with 2 and 5 keeps the row of 2 and needs only the
    // others. Shared with 5 and 7, it must also lose the row of 2, so all are written again.
    if (memento.IsPrivate() && !isPrivate) {
        const TIntegerDynArray actual = GetActualAttendees();
        FReminderRecordsOperationKind =
            actual.isEmpty() || actual.contains(modifier) ? Kind::rrokInsertOtherUsers : Kind::rrokReInsert;
        return;
    }
    // The reverse case: if modifier 2 was among the users 2 and 5, the rows of the others are
    // deleted. A modifier who was not among them has no row to keep, hence rrokReInsert.
    if (!memento.IsPrivate() && isPrivate) {
        FReminderRecordsOperationKind = memento.Attendees().isEmpty() || memento.Attendees().contains(modifier)
                                            ? Kind::rrokDeleteOtherUsers
                                            : Kind::rrokReInsert;
        return;
    }
    // Changed texts can be written into the existing rows only while the same users have them. If
    // the users changed in the same save, rrokModify would not account for those gained or lost.
    if (memento.GeneralInfoModified(*this)) {
        FReminderRecordsOperationKind =
            isPrivate || SameKeys(memento.Attendees(), GetActualAttendees()) ? Kind::rrokModify : Kind::rrokReInsert;
        return;
    }
    if (isPrivate)
        return;
    const TIntegerDynArray actual = GetActualAttendees();
    // Without a reminder there are no rows to hand to other users.
    if (!hasReminder || SameKeys(memento.Attendees(), actual))
        return;
    FReminderRecordsOperationKind = Kind::rrokModifyAttendees;
    // With 1, 2, 3 in the memento and 2, 3, 4 now, user 1 is deleted and user 4 added.
    // MergeListField replaces both lists when it runs after this decision.
    for (int32_t key : memento.Attendees())
        if (!actual.contains(key))
            FDeletedAttendees.append(key);
    for (int32_t key : actual)
        if (!memento.Attendees().contains(key))
            FAddedAttendees.append(key);
}
