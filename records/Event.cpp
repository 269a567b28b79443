/*
 * Works out when a repeating event falls due and reminds, and keeps the exceptions to its pattern
 * in step with its columns and reminder rows. Both exception lists are made on first use, matched
 * by scheduled time within a tolerance, and dropped when the modified state is cleared. Due dates
 * come from the pattern and then pass the list of deleted occurrences; reminders are built for one
 * occurrence at a time from a shared snapshot. Before a save, PrepareForSave moves list changes
 * into the event's columns and chooses how the reminder rows are renewed; the rows of changed
 * occurrences are written later, once the event has its key.
 */
#include "Event.h"

#include "CalendarArithmetic.h"
#include "CommentColumns.h"
#include "DataSet.h"
#include "DateTimeCore.h"
#include "EventItem.h"
#include "EventItemGateway.h"
#include "EventLabel.h"
#include "EventTaskUtils.h"
#include "ListChangeMerge.h"
#include "Options.h"
#include "RecurrencePattern.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"
#include "qvDomainObjectList.h"
#include "qvStrUtils.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The second of these columns is also the name that ListFieldNames reports and MergeListField
// answers to, so the two must stay on the same constant.
const QString HasSpecialItemField = QStringLiteral("C_HasSpecialItem");
const QString DeletedEventItemsField = QStringLiteral("C_DeletedEventItems");
const QString RecurrenceStartDateField = QStringLiteral("C_RecurrenceStartDate");

// The built-in labels of yearly birthdays and anniversaries.
constexpr int32_t BirthdayLabelID = 9;
constexpr int32_t AnniversaryLabelID = 10;
// The built-in label without a type.
constexpr int32_t PlainLabelID = 1;
// The event pictures in the program's shared image lists.
constexpr int EventImageIndex = 26;

// The test for "no date-time" used throughout these methods before a value is compared or
// calculated with.
bool IsNull(TDateTime AValue)
{
    return TDateUtils::InvalidDateTime(AValue);
}

} // namespace

// ---- TDeletedEventItems ------------------------------------------------------------------------

TDeletedEventItems::TDeletedEventItems(const QString& AAsString)
{
    SetAsString(AAsString);
}

// Fifteen significant digits leave ten after the point for a five-digit day number, far finer than
// a second. 45000.375, nine in the morning, is written as it stands. A value may still lose its
// last bits on the way through text, which is why the lookups below compare with SameDateTime and
// not with ==.
QString TDeletedEventItems::AsString() const
{
    QStringList lines;
    lines.reserve(FDeletedItems.size());
    for (TDateTime item : FDeletedItems)
        lines.append(QString::number(item, 'g', 15));
    return lines.join(QStringLiteral("\r\n"));
}

void TDeletedEventItems::SetAsString(const QString& AValue)
{
    FDeletedItems.clear();
    static const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = AValue.split(LineBreak, Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // A line of blanks is not an empty part, so the split keeps it. Without this test it would
        // be read as 0 and become a deleted occurrence.
        if (line.trimmed().isEmpty())
            continue;
        FDeletedItems.append(TStrUtils::StrToFloatDef(line.trimmed(), 0));
    }
    // The snapshot that ChangedItems compares with. It is taken here alone, so later edits are
    // measured from the last text set.
    FReadItems = FDeletedItems;
    FModified = false;
}

// Deleting an occurrence that is listed already leaves the modified flag as it was, so repeating
// the call does not make the event count as changed.
void TDeletedEventItems::DeleteItem(TDateTime AScheduledTime)
{
    if (ItemDeleted(AScheduledTime))
        return;
    FDeletedItems.append(AScheduledTime);
    FModified = true;
}

int TDeletedEventItems::IndexOf(TDateTime AScheduledTime) const
{
    for (int i = 0; i < Count(); ++i)
        if (TDateUtils::SameDateTime(FDeletedItems[i], AScheduledTime))
            return i;
    return -1;
}

bool TDeletedEventItems::ItemDeleted(TDateTime AScheduledTime) const
{
    return IndexOf(AScheduledTime) >= 0;
}

void TDeletedEventItems::UnDeleteItem(TDateTime AScheduledTime)
{
    // Takes out every match and not just the first, because SetAsString does not check the text it
    // reads for duplicates.
    const qsizetype removed = FDeletedItems.removeIf(
        [AScheduledTime](TDateTime AItem) { return TDateUtils::SameDateTime(AItem, AScheduledTime); });
    if (removed > 0)
        FModified = true;
}

void TDeletedEventItems::Clear()
{
    // An empty list stays unmodified. When there are items, FReadItems is left alone, so
    // ChangedItems reports the read ones as taken out.
    if (FDeletedItems.isEmpty())
        return;
    FDeletedItems.clear();
    FModified = true;
}

// The difference in both directions, newly deleted items first. With A and B read and B and C in
// the list now, the result is C, then A. An occurrence deleted and taken out again does not
// appear, although the modified flag stays set.
QList<TDateTime> TDeletedEventItems::ChangedItems() const
{
    auto contains = [](const QList<TDateTime>& AItems, TDateTime AItem) {
        return std::any_of(AItems.begin(), AItems.end(),
                           [AItem](TDateTime AOther) { return TDateUtils::SameDateTime(AOther, AItem); });
    };
    QList<TDateTime> result;
    for (TDateTime item : FDeletedItems)
        if (!contains(FReadItems, item))
            result.append(item);
    for (TDateTime item : FReadItems)
        if (!contains(FDeletedItems, item))
            result.append(item);
    return result;
}

// ---- TSpecialEventItems ------------------------------------------------------------------------

TSpecialEventItems::TSpecialEventItems(int32_t AEventID, IWritableEventInfo* AEventInfo)
    : FEventID(AEventID), FEventInfo(AEventInfo), FSpecialItems(std::make_unique<TDomainObjectList>())
{
    // Without an event nothing is read from the database and the list starts empty.
    if (AEventInfo)
        Load(AEventID, AEventInfo);
}

TSpecialEventItems::~TSpecialEventItems() = default;

void TSpecialEventItems::Load(int32_t AEventID, IWritableEventInfo* AEventInfo)
{
    FEventID = AEventID;
    FEventInfo = AEventInfo;
    FSpecialItems->Clear();
    IDataSetSourcePtr rows = TEventItemGateway::FindByEventID(AEventID, TqvDataSetType::dstReader);
    QList<int32_t> keys;
    for (rows->First(); !rows->Eof(); rows->Next())
        keys.append(rows->FieldByName(QStringLiteral("C_ID")).AsInteger());
    // The keys are gathered first and the reader is let go here, so that it is not held open while
    // the occurrences are created one by one.
    rows.reset();
    // Stored rows are added without being registered as added, unlike the new ones in
    // EditSpecialItem. The list takes over ownership through release().
    for (int32_t key : keys)
        FSpecialItems->AddDomainObject(TEventItem::Create(key, AEventInfo).release());
}

// An object marked deleted at that time is not found by the lookup, so a fresh one is made beside
// it. The list can then hold two objects for one time, and code that walks it has to skip the
// deleted ones.
TEventItem* TSpecialEventItems::EditSpecialItem(TDateTime AScheduledTime)
{
    if (TEventItem* item = GetSpecialItem(AScheduledTime))
        return item;
    TDomainObjectPtr<TEventItem> item = TEventItem::Create(FEventID, FEventInfo, AScheduledTime);
    // The plain pointer is taken before release() hands the object to the list. The caller may
    // edit through it but does not own it.
    TEventItem* result = item.get();
    FSpecialItems->RegisterAdded(item.release());
    return result;
}

TEventItem* TSpecialEventItems::GetSpecialItem(TDateTime AScheduledTime) const
{
    for (int i = 0; i < FSpecialItems->Count(); ++i) {
        auto* item = static_cast<TEventItem*>(FSpecialItems->GetObject(i));
        if (!FSpecialItems->ObjectDeleted(item) && TDateUtils::SameDateTime(item->ScheduledTime(), AScheduledTime))
            return item;
    }
    return nullptr;
}

TEventItem* TSpecialEventItems::GetSpecialItem(int32_t AEventItemID) const
{
    for (int i = 0; i < FSpecialItems->Count(); ++i) {
        auto* item = static_cast<TEventItem*>(FSpecialItems->GetObject(i));
        if (!FSpecialItems->ObjectDeleted(item) && item->Key() == AEventItemID)
            return item;
    }
    return nullptr;
}

bool TSpecialEventItems::ContainsSpecialItem(TDateTime AScheduledTime) const
{
    return GetSpecialItem(AScheduledTime) != nullptr;
}

void TSpecialEventItems::RemoveSpecialItem(TDateTime AScheduledTime)
{
    // The object is marked and not taken out here, so Save still knows which stored row to delete,
    // and ChangedTimings can still report its time.
    if (TEventItem* item = GetSpecialItem(AScheduledTime))
        FSpecialItems->RegisterDeleted(item);
}

void TSpecialEventItems::Clear()
{
    FSpecialItems->RegisterAllAsDeleted();
}

// The caller gives the list the event's key through SetEventID before this runs, since a new event
// has none until it is inserted. Objects that are not modified are passed over and keep their rows
// as they are.
void TSpecialEventItems::Save()
{
    if (!FEventInfo)
        return;
    for (int i = 0; i < FSpecialItems->Count(); ++i) {
        auto* item = static_cast<TEventItem*>(FSpecialItems->GetObject(i));
        if (FSpecialItems->ObjectDeleted(item) || !item->Modified())
            continue;
        // A modified occurrence with no values of its own left needs no row. KeptCount applies the
        // same rule in advance, so the two must be changed together.
        if (item->UseOwnInfo())
            item->SetEventID(FEventID);
        else
            FSpecialItems->RegisterDeleted(item);
    }
    FSpecialItems->Save();
}

// The list is not sorted by time, so it is searched to the end for the smallest match. With
// occurrences on days 10, 12 and 11, asking after day 10 gives day 11.
TDateTime TSpecialEventItems::NextScheduledTime(TDateTime AAfter) const
{
    TDateTime result = NullDateTime;
    for (int i = 0; i < FSpecialItems->Count(); ++i) {
        auto* item = static_cast<TEventItem*>(FSpecialItems->GetObject(i));
        if (FSpecialItems->ObjectDeleted(item))
            continue;
        const TDateTime scheduled = item->ScheduledTime();
        // The second test keeps out the same occurrence when rounding has made it a trace later
        // than AAfter. Without it, a walk from one result to the next could stay on one
        // occurrence.
        if (scheduled > AAfter && !TDateUtils::SameDateTime(scheduled, AAfter) &&
            (IsNull(result) || scheduled < result))
            result = scheduled;
    }
    return result;
}

QList<TDateTime> TSpecialEventItems::ChangedTimings() const
{
    QList<TDateTime> result;
    for (int i = 0; i < FSpecialItems->Count(); ++i) {
        auto* item = static_cast<TEventItem*>(FSpecialItems->GetObject(i));
        // An occurrence marked deleted falls back to the timing of the series, so its removal is
        // reported only if that differs from what it had when read.
        const TOccurrenceTiming now = FSpecialItems->ObjectDeleted(item) ? item->SeriesTiming() : item->Timing();
        if (!now.Same(item->ReadTiming()))
            result.append(item->ScheduledTime());
    }
    return result;
}

// The event's key is not taken from the source; it stays as the constructor or SetEventID left it.
// The copies are made from the objects in memory, so unsaved edits come along.
void TSpecialEventItems::AssignCopies(const TSpecialEventItems& ASource, IWritableEventInfo* AEventInfo)
{
    FEventInfo = AEventInfo;
    FSpecialItems->Clear();
    for (int i = 0; i < ASource.FSpecialItems->Count(); ++i) {
        auto* item = static_cast<TEventItem*>(ASource.FSpecialItems->GetObject(i));
        if (!ASource.FSpecialItems->ObjectDeleted(item))
            FSpecialItems->AddDomainObject(TEventItem::CreateCopy(item, FEventInfo).release());
    }
}

void TSpecialEventItems::MakeNew()
{
    // Runs from the end because Delete shifts the later objects down; going forward would skip the
    // one after each deletion.
    for (int i = FSpecialItems->Count() - 1; i >= 0; --i) {
        auto* item = static_cast<TEventItem*>(FSpecialItems->GetObject(i));
        if (FSpecialItems->ObjectDeleted(item)) {
            FSpecialItems->Delete(i);
            continue;
        }
        item->SetAsNew();
        item->SetEventID(NullID);
        // Save passes over objects that are not modified, so without this the copied occurrences
        // would never be written.
        item->SetModified(true);
    }
    FEventID = NullID;
}

int TSpecialEventItems::Count() const
{
    return FSpecialItems->Count();
}

// Tells beforehand what Save will leave. Of three objects, one marked deleted, one untouched and
// one modified but equal to the event again, only the untouched one counts, giving 1.
int TSpecialEventItems::KeptCount() const
{
    if (!FEventInfo)
        return 0;
    int result = 0;
    for (int i = 0; i < FSpecialItems->Count(); ++i) {
        auto* item = static_cast<TEventItem*>(FSpecialItems->GetObject(i));
        if (!FSpecialItems->ObjectDeleted(item) && (!item->Modified() || item->UseOwnInfo()))
            ++result;
    }
    return result;
}

// The index runs over deleted objects too, in line with Count and not with KeptCount.
TEventItem* TSpecialEventItems::GetItem(int AIndex) const
{
    return static_cast<TEventItem*>(FSpecialItems->GetObject(AIndex));
}

bool TSpecialEventItems::Modified() const
{
    return FSpecialItems->Modified();
}

// ---- TEventInfo --------------------------------------------------------------------------------

TGUID TEventInfo::InfoTypeGUID() const
{
    return TGUID(InfoTypeGUIDOfInfoTypeID(InfoTypeID()));
}

QString TEventInfo::InfoTypeName() const
{
    // This name and the titles below are fetched from the text store at each call and not kept
    // here.
    return TXoRSStore::Sole()->Event();
}

QString TEventInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->Events();
}

QString TEventInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllEvents();
}

QString TEventInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedEvents();
}

QString TEventInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MyEvents();
}

int TEventInfo::ImageIndex() const
{
    return EventImageIndex;
}

int TEventInfo::ImageIndexOfAll() const
{
    return EventImageIndex;
}

int TEventInfo::SelectedIndexOfAll() const
{
    return EventImageIndex;
}

QString TEventInfo::GotoShortCut() const
{
    return QStringLiteral("Ctrl+4");
}

QString TEventInfo::NewInfoShortCut() const
{
    return QStringLiteral("Shift+Ctrl+E");
}

// ---- TEvent: construction ----------------------------------------------------------------------

TEvent::TEvent() = default;

TEvent::~TEvent()
{
    // Done in the destructor's body, while the event is still whole, because the changed
    // occurrences were created with a pointer to it.
    FreeLists();
}

void TEvent::InitNewObject()
{
    TInherited::InitNewObject();
    SetHasSpecialItem(false);
    SetLabelID(PlainLabelID);
    SetWholeDayFlag(false);
    const TDateTime start = TDateUtils::GetNextHalfOrFullTime();
    SetStartTime(start);
    // Half an hour as a fraction of a day: 1800 / 86400 = 1/48. A start at 14:00 gives an end at
    // 14:30.
    SetEndTime(start + 1800.0 / SecsPerDay);
    TOptions* options = TOptions::Sole();
    SetRemindType(options->DefaultRemindEvent() ? TRemindType::rtBeforeStartTime : TRemindType::rtNoRemind);
    // Set even when the default is no reminder, so that the minutes are there if the reminder is
    // switched on later.
    SetRemindBeforeMinutes(options->DefaultRemindEventBeforeMinutes());
    FieldByName(CommentIsCompressedField).SetAsInteger(1);
}

void TEvent::ResetOtherInfo()
{
    TInherited::ResetOtherInfo();
    // Lists made before the reset would otherwise go on showing the former content; the next
    // access builds them from the columns and rows again.
    FreeLists();
}

void TEvent::RegisterFieldOnChanges()
{
    TInherited::RegisterFieldOnChanges();
    // Keeps the start time on the series' first day when that day is changed through its column.
    RegisterFieldOnChange(RecurrenceStartDateField, TMethod(this, &TEvent::RecurrenceStartDateChanged));
}

void TEvent::CopyOtherInfo(TDomainObject* ASource)
{
    TInherited::CopyOtherInfo(ASource);
    // A source of another class gives only what the base class copies.
    auto* source = dynamic_cast<TEvent*>(ASource);
    if (!source)
        return;
    FreeLists();
    // Going through the text makes the copied list's read items equal to its present ones, so the
    // copy starts unmodified. A list the source has not made yet is not forced into being.
    if (source->FDeletedItems)
        FDeletedItems = std::make_unique<TDeletedEventItems>(source->FDeletedItems->AsString());
    if (source->FSpecialItems && !source->IsNew()) {
        // Created without an event so that the constructor does not load rows; AssignCopies then
        // supplies both the occurrences and the event.
        FSpecialItems = std::make_unique<TSpecialEventItems>(Key(), nullptr);
        FSpecialItems->AssignCopies(*source->FSpecialItems, static_cast<IWritableEventInfo*>(this));
    }
}

void TEvent::EnsureLoadOtherInfo()
{
    TInherited::EnsureLoadOtherInfo();
    // Called for their effect: each getter makes its list if it is not there yet.
    DeletedItems();
    SpecialItems();
}

QStringList TEvent::ListFieldNames() const
{
    static const QStringList names = TInherited::ListFieldNames() << DeletedEventItemsField;
    return names;
}

// A three-way merge: the change from the loaded to the edited list is applied to the stored one.
// If A and B were loaded, the user restored A and deleted C, and the stored text now has A, B and
// D, the result is B, D and C.
void TEvent::MergeListField(const QString& AFieldName, const QString& AStored)
{
    if (AFieldName != DeletedEventItemsField) {
        TInherited::MergeListField(AFieldName, AStored);
        return;
    }
    if (RecurrenceInfoModified())
        return;
    const TDeletedEventItems loaded(OldListText(DeletedEventItemsField));
    const TDeletedEventItems edited(DeletedEventItems());
    TDeletedEventItems merged(AStored);
    MergeListChange(
        loaded, edited, merged,
        [](const TDeletedEventItems& AList, const TDeletedEventItems& AOther, int AIndex) {
            return AList.IndexOf(AOther.GetItem(AIndex));
        },
        [&](int AIndex) { merged.UnDeleteItem(merged.GetItem(AIndex)); },
        [&](int AIndex) { merged.DeleteItem(edited.GetItem(AIndex)); });
    SetDeletedEventItems(merged.AsString());
    DeletedItems()->SetAsString(merged.AsString());
    // SetAsString has just cleared the flag. Without setting it again, the save would no longer
    // see the list as changed.
    DeletedItems()->SetModified(true);
}

void TEvent::SetAsNew()
{
    // Read now, while the lists still belong to the stored series.
    const bool stored = !IsNew();
    // Once the base class has made the event new, the getters would return empty lists, so the
    // order matters. The list of changed occurrences read here also keeps its event pointer,
    // without which Save would do nothing.
    if (stored) {
        DeletedItems();
        SpecialItems();
    }
    TInherited::SetAsNew();
    if (stored)
        FSpecialItems->MakeNew();
}

// Pointers obtained earlier from DeletedItems, SpecialItems or EditSpecialItem are no longer valid
// after this.
void TEvent::FreeLists()
{
    // The changed occurrences see the event; they go first.
    FSpecialItems.reset();
    FDeletedItems.reset();
}

// ---- Columns -----------------------------------------------------------------------------------

bool TEvent::HasSpecialItem() const
{
    return GetBoolValue(HasSpecialItemField);
}

void TEvent::SetHasSpecialItem(bool AValue)
{
    SetBoolValue(HasSpecialItemField, AValue);
}

QString TEvent::DeletedEventItems() const
{
    return GetStringValue(DeletedEventItemsField);
}

void TEvent::SetDeletedEventItems(const QString& AValue)
{
    TField& field = FieldByName(DeletedEventItemsField);
    if (AValue.isEmpty()) {
        // A column that is NULL already is not touched.
        if (!field.IsNull())
            field.Clear();
        return;
    }
    field.SetAsString(AValue);
}

// ---- The occurrence lists ----------------------------------------------------------------------

TDeletedEventItems* TEvent::DeletedItems() const
{
    // A new event starts with an empty list whatever its column holds. The list is mutable so that
    // reading methods can make it on demand.
    if (!FDeletedItems)
        FDeletedItems = std::make_unique<TDeletedEventItems>(IsNew() ? QString() : DeletedEventItems());
    return FDeletedItems.get();
}

TSpecialEventItems* TEvent::SpecialItems() const
{
    // A list made while the event is new has no event pointer and keeps none until FreeLists drops
    // it; only then can the next call load by key. The const_cast is needed because this getter is
    // const while the occurrences need the writable interface.
    if (!FSpecialItems) {
        if (IsNew())
            FSpecialItems = std::make_unique<TSpecialEventItems>(NullID, nullptr);
        else
            FSpecialItems = std::make_unique<TSpecialEventItems>(
                Key(), static_cast<IWritableEventInfo*>(const_cast<TEvent*>(this)));
    }
    return FSpecialItems.get();
}

bool TEvent::DeletedItemsModified() const
{
    // A list that was never made has no changes, so asking does not cause it to be read.
    return FDeletedItems && FDeletedItems->Modified();
}

bool TEvent::SpecialItemsModified() const
{
    return FSpecialItems && FSpecialItems->Modified();
}

void TEvent::DeleteItem(TDateTime AScheduledTime)
{
    // Keeps one time from being both changed and deleted. UnDeleteItem later brings back the plain
    // occurrence, without its former changes.
    RemoveSpecialItem(AScheduledTime);
    DeletedItems()->DeleteItem(AScheduledTime);
}

bool TEvent::ItemDeleted(TDateTime AScheduledTime) const
{
    return DeletedItems()->ItemDeleted(AScheduledTime);
}

void TEvent::UnDeleteItem(TDateTime AScheduledTime)
{
    DeletedItems()->UnDeleteItem(AScheduledTime);
}

TEventItem* TEvent::EditSpecialItem(TDateTime AScheduledTime)
{
    return SpecialItems()->EditSpecialItem(AScheduledTime);
}

TEventItem* TEvent::GetSpecialItem(TDateTime AScheduledTime) const
{
    return SpecialItems()->GetSpecialItem(AScheduledTime);
}

bool TEvent::ContainsSpecialItem(TDateTime AScheduledTime) const
{
    return SpecialItems()->ContainsSpecialItem(AScheduledTime);
}

void TEvent::RemoveSpecialItem(TDateTime AScheduledTime)
{
    SpecialItems()->RemoveSpecialItem(AScheduledTime);
}

// ---- Occurrence time ---------------------------------------------------------------------------

TDateTime TEvent::GetBeginTime() const
{
    const TDateTime start = StartTime();
    // Without a start the occurrences count from midnight.
    return IsNull(start) ? 0 : TDateUtils::TimeOf(start);
}

int64_t TEvent::GetDurationMinutes() const
{
    return TEventTaskUtils::GetDurationMinutes(StartTime(), EndTime());
}

void TEvent::SetBeginTime(TDateTime ATime)
{
    if (RecurrencePattern() == TRecurrencePattern::rpOnce)
        return;
    // Must be read before the start moves, since it is worked out from start and end. An event
    // from 09:00 to 10:30 set to 14:00 keeps its 90 minutes and ends at 15:30.
    const int64_t duration = GetDurationMinutes();
    const TDateTime day = RecurrenceStartDate();
    // Without a series start date only the time of day is stored, with no day part.
    SetStartTime(IsNull(day) ? TDateUtils::TimeOf(ATime) : TDateUtils::MergeDateTime(day, ATime));
    SetDurationMinutes(duration);
}

void TEvent::SetDurationMinutes(int64_t AMinutes)
{
    if (RecurrencePattern() == TRecurrencePattern::rpOnce || IsNull(StartTime()))
        return;
    // Minutes become a fraction of a day: 90 / 1440 = 0.0625.
    SetEndTime(StartTime() + static_cast<double>(AMinutes) / MinsPerDay);
}

void TEvent::RecurrenceStartDateChanged()
{
    // Looks like a change to the same value, but SetBeginTime joins the time of day with the new
    // start date, so start and end both move to that day.
    if (RecurrencePattern() != TRecurrencePattern::rpOnce)
        SetBeginTime(GetBeginTime());
}

TEventTaskLabelBaseClass TEvent::GetLabelClass() const
{
    return TEventLabel::LabelClass();
}

std::unique_ptr<TRecurrenceInfo> TEvent::CreateRecurrenceInfo() const
{
    return std::make_unique<TRecurrenceInfo>(this);
}

// ---- Due dates ---------------------------------------------------------------------------------

TDateTime TEvent::SkipDeleted(TDateTime ADueDateTime, bool AForward) const
{
    TDateTime result = ADueDateTime;
    // With nothing deleted, the date found by the base class is returned without asking the
    // pattern.
    if (IsNull(result) || DeletedItems()->Count() == 0)
        return result;
    TRecurrencePatternBase* pattern = RecurrencePatternObj();
    if (!pattern)
        return result;
    const TDateTime beginTime = GetBeginTime();
    // Each pass asks the pattern for the neighbouring due date and adds the event's time of day,
    // which gives a scheduled time that the deleted list can be searched for. For a daily event
    // with days 10 and 11 deleted, day 10 going forward leads to 11 and then to 12.
    while (ItemDeleted(result)) {
        const TDateTime dueDate = AForward ? pattern->GetNextDueDate(result) : pattern->GetPrevDueDate(result);
        if (IsNull(dueDate))
            return NullDateTime;
        const TDateTime next = TDateUtils::MergeDateTime(dueDate, beginTime);
        // A pattern that does not move on would keep the loop going for ever.
        if (AForward ? next <= result : next >= result)
            return NullDateTime;
        result = next;
    }
    return result;
}

TDateTime TEvent::GetNextDueDateTime(TDateTime AFromDateTime) const
{
    return SkipDeleted(TInherited::GetNextDueDateTime(AFromDateTime), true);
}

TDateTime TEvent::GetThisOrNextDueDateTime(TDateTime AFromDateTime) const
{
    return SkipDeleted(TInherited::GetThisOrNextDueDateTime(AFromDateTime), true);
}

TDateTime TEvent::GetPrevDueDateTime(TDateTime AFromDateTime) const
{
    TRecurrencePatternBase* pattern = RecurrencePatternObj();
    if (!pattern)
        return NullDateTime;
    // Asks the pattern directly and adds the time of day itself, then skips backwards over deleted
    // occurrences.
    const TDateTime dueDate = pattern->GetPrevDueDate(AFromDateTime);
    if (IsNull(dueDate))
        return NullDateTime;
    return SkipDeleted(TDateUtils::MergeDateTime(dueDate, GetBeginTime()), false);
}

// ---- Whole-day rule and reminder snapshot ------------------------------------------------------

void TEvent::AutoSetWholeDayFlag()
{
    const TDateTime start = StartTime();
    const TDateTime end = EndTime();
    // From 15:00 to 15:00 is a moment and gets no whole-day flag; from midnight to midnight goes
    // on to the base class rule.
    if (!IsNull(start) && !IsNull(end) && TDateUtils::SameDateTime(start, end) &&
        !TDateUtils::SameTime(TDateUtils::TimeOf(start), 0)) {
        if (WholeDayFlag())
            SetWholeDayFlag(false);
        return;
    }
    TInherited::AutoSetWholeDayFlag();
}

std::unique_ptr<TReminderInfo> TEvent::OccurrenceReminderInfo(const TReminderInfo& ABase,
                                                              TDateTime AScheduledTime) const
{
    auto result = std::make_unique<TReminderInfo>(ABase);
    // A whole-day occurrence on day 10 lasting 1440 minutes ends at midnight of day 11, so a
    // reminder before the end would show day 11 as due. One day less gives day 10. The remind time
    // itself is not moved.
    auto dueDayEarlier = [&result](TRemindType ARemindType) {
        if (ARemindType == TRemindType::rtBeforeEndTime && result->WholeDayFlag())
            result->SetDueTime(result->DueTime() - 1);
    };
    result->SetScheduledTime(AScheduledTime);
    // The column is asked first, so a series without changed occurrences does not load their rows
    // here. PrepareForSave keeps the column in step with the list.
    TEventItem* special = HasSpecialItem() ? GetSpecialItem(AScheduledTime) : nullptr;
    if (special) {
        result->Update(static_cast<const IEventInfo&>(*special));
        dueDayEarlier(special->RemindType());
    } else {
        const int64_t length = GetDurationMinutes();
        const TDateTime end = AScheduledTime + static_cast<double>(length) / MinsPerDay;
        // A reminder of 15 minutes is 15 / 1440 of a day; an occurrence at 09:00 then reminds at
        // 08:45.
        const double before = static_cast<double>(RemindBeforeMinutes()) / MinsPerDay;
        switch (RemindType()) {
        case TRemindType::rtBeforeStartTime:
            result->SetDueTime(AScheduledTime);
            result->SetNextRemindTime(AScheduledTime - before);
            break;
        case TRemindType::rtBeforeEndTime:
            result->SetDueTime(end);
            result->SetNextRemindTime(end - before);
            break;
        default:
            // The null remind time is the sign for "does not remind" that GetReminderInfo tests
            // for in its walk.
            result->SetNextRemindTime(NullDateTime);
            break;
        }
        dueDayEarlier(RemindType());
    }
    const int32_t label = LabelID();
    // A count of years makes sense only when the pattern comes round once a year, hence the
    // frequency of exactly 1.
    if (RecurrencePattern() == TRecurrencePattern::rpAnnually && RecurrenceFrequency() == 1 &&
        (label == BirthdayLabelID || label == AnniversaryLabelID) && !IsNull(RecurrenceStartDate())) {
        const TDateTime firstDate = RecurrenceStartDate();
        const TDateTime thisDate = TDateUtils::DateOf(AScheduledTime);
        int years = 0;
        if (TCalendarArithmetic* arithmetic = CalendarArithmetic())
            years = arithmetic->YearsBetween(firstDate, thisDate);
        else {
            // Without a calendar arithmetic the plain difference of the years is used; month and
            // day are decoded but not needed. From 1980 to 2010 gives 30.
            int y1 = 0, y2 = 0, m = 0, d = 0;
            TDateUtils::DecodeDate(firstDate, y1, m, d);
            TDateUtils::DecodeDate(thisDate, y2, m, d);
            years = y2 - y1;
        }
        // Added last, so the number also follows a text that a changed occurrence has put in place
        // of the event's.
        result->SetContent(result->Content() + QStringLiteral(" (") + QString::number(years) + QLatin1Char(')'));
    }
    return result;
}

std::unique_ptr<TReminderInfo> TEvent::GetReminderInfo(TDateTime AFromDateTime) const
{
    std::unique_ptr<TReminderInfo> result = TInherited::GetReminderInfo(AFromDateTime);
    if (RecurrencePattern() == TRecurrencePattern::rpOnce) {
        if (RemindType() == TRemindType::rtBeforeEndTime && result->WholeDayFlag())
            result->SetDueTime(result->DueTime() - 1);
        return result;
    }
    // Date() is midnight today, so occurrences earlier today are still considered.
    const TDateTime from = IsNull(AFromDateTime) ? Date() : AFromDateTime;
    TDateTime scheduled = GetThisOrNextDueDateTime(from);
    if (IsNull(scheduled)) {
        result->SetNextRemindTime(NullDateTime);
        return result;
    }
    // Each candidate is built from the untouched snapshot in result, so changed values or a year
    // count from one occurrence do not carry over to the next.
    std::unique_ptr<TReminderInfo> candidate = OccurrenceReminderInfo(*result, scheduled);
    // An event in the recycle bin reminds of nothing.
    if (!CanRemind()) {
        candidate->SetNextRemindTime(NullDateTime);
        return candidate;
    }
    // An occurrence that does not remind is a changed one whose reminder is
    // off, or the series itself does not remind. Only changed occurrences
    // differ from the series, so the walk ends after at most as many steps as
    // there are changed occurrences.
    const bool seriesReminds =
        RemindType() == TRemindType::rtBeforeStartTime || RemindType() == TRemindType::rtBeforeEndTime;
    // With two changed occurrences at most three candidates are looked at. If the series reminds,
    // at least one of the three is unchanged and ends the walk.
    const int steps = HasSpecialItem() ? SpecialItems()->Count() : 0;
    std::unique_ptr<TReminderInfo> first;
    for (int step = 0; IsNull(candidate->NextRemindTime()); ++step) {
        // The first occurrence is kept to be returned if none reminds, so the caller still gets
        // its due time. The moved-from candidate is filled again before the loop tests it.
        if (!first)
            first = std::move(candidate);
        TDateTime next = NullDateTime;
        if (step < steps) {
            if (seriesReminds) {
                // Deleted occurrences are already skipped inside this call, unlike in the branch
                // below.
                next = GetNextDueDateTime(scheduled);
            } else {
                // A series that does not remind reminds only of its changed
                // occurrences; deleted occurrences are passed over.
                next = SpecialItems()->NextScheduledTime(scheduled);
                while (!IsNull(next) && ItemDeleted(next))
                    next = SpecialItems()->NextScheduledTime(next);
            }
        }
        // A pattern that does not move on ends the walk too.
        if (IsNull(next) || next <= scheduled) {
            first->SetNextRemindTime(NullDateTime);
            return first;
        }
        scheduled = next;
        candidate = OccurrenceReminderInfo(*result, scheduled);
    }
    return candidate;
}

std::unique_ptr<TReminderInfo> TEvent::GetOccurrenceReminderInfo(TDateTime AScheduledTime) const
{
    // The base class version is called because this class's own would walk on to a later
    // occurrence when the wanted one does not remind.
    std::unique_ptr<TReminderInfo> base = TInherited::GetReminderInfo(NullDateTime);
    // Only an occurrence of the series that is not deleted (the first one
    // running at the moment is the occurrence itself).
    if (RecurrencePattern() == TRecurrencePattern::rpOnce || IsNull(AScheduledTime) ||
        !TDateUtils::SameDateTime(GetThisOrNextDueDateTime(AScheduledTime), AScheduledTime)) {
        base->SetNextRemindTime(NullDateTime);
        return base;
    }
    std::unique_ptr<TReminderInfo> result = OccurrenceReminderInfo(*base, AScheduledTime);
    if (!CanRemind())
        result->SetNextRemindTime(NullDateTime);
    return result;
}

// ---- The save check and the modified state -----------------------------------------------------

void TEvent::PrepareForSave()
{
    using TKind = TReminderRecordsOperationKind;
    TInherited::PrepareForSave();
    // Emptied at each check, so that a second attempt to save does not carry over the times of the
    // first.
    FChangedOccurrences.clear();
    if (GetModified()) {
        const bool recurrenceChanged = RecurrenceInfoModified();
        // Scheduled times from the old pattern need not exist in the new one. The clearing has to
        // come before the two tests below, which then see the emptied lists as changed and write
        // that to the columns.
        if (recurrenceChanged) {
            DeletedItems()->Clear();
            SpecialItems()->Clear();
        }
        const bool deletedChanged = DeletedItemsModified();
        const bool specialChanged = SpecialItemsModified();
        if (deletedChanged)
            SetDeletedEventItems(DeletedItems()->AsString());
        // Counted as the save will leave them, so that the row and the object
        // agree with the occurrence rows written after it.
        if (specialChanged)
            SetHasSpecialItem(SpecialItems()->KeptCount() > 0);
        const TKind kind = ReminderRecordsOperationKind();
        // Reached only by a stored series with an unchanged recurrence whose reminder rows were to
        // be left alone or modified; other cases with changes renew or insert the rows below.
        if (!IsNew() && !recurrenceChanged && (deletedChanged || specialChanged) &&
            (kind == TKind::rrokNone || kind == TKind::rrokModify)) {
            // Occurrences changed, the series' time and reminder did not: each
            // user's row stays as the user left it (dismissed, snoozed or
            // due); only the reminders of the occurrences changed here are
            // computed again (the events' mapper).
            if (deletedChanged)
                FChangedOccurrences = DeletedItems()->ChangedItems();
            // Appended to the deleted ones. An occurrence first changed and then deleted can be in
            // both lists, so a time may occur twice.
            if (specialChanged)
                FChangedOccurrences += SpecialItems()->ChangedTimings();
            SetReminderRecordsOperationKind(TKind::rrokModify);
        } else if (recurrenceChanged || deletedChanged || specialChanged) {
            // A new event has no rows to replace yet, so they are inserted; a stored one has its
            // rows built again.
            SetReminderRecordsOperationKind(IsNew() ? TKind::rrokInsert : TKind::rrokReInsert);
        }
    }
    // Whether a stored series has rows is not told by its own reminder alone:
    // a changed occurrence may remind while the series does not (rows to keep
    // when the series' reminder is switched off, rows already there when it is
    // switched on). Renewing brings the rows to the first reminding
    // occurrence, or removes them when there is none.
    const TReminderRecordsOperationKind kind = ReminderRecordsOperationKind();
    // Uses the kind as the block above left it, and also applies when that block did not run. A
    // new series keeps its plain insert.
    if (!IsNew() && RecurrencePattern() != TRecurrencePattern::rpOnce &&
        (kind == TReminderRecordsOperationKind::rrokInsert || kind == TReminderRecordsOperationKind::rrokDelete))
        SetReminderRecordsOperationKind(TReminderRecordsOperationKind::rrokReInsert);
}

bool TEvent::GetModified() const
{
    // Changes in the lists do not reach the event's columns before PrepareForSave, so the base
    // class alone would miss them.
    return TInherited::GetModified() || DeletedItemsModified() || SpecialItemsModified();
}

void TEvent::SetModified(bool AValue)
{
    TInherited::SetModified(AValue);
    // Dropping the lists is also what resets their own modified flags, and any list changes not
    // yet written are lost with them.
    if (!AValue)
        FreeLists();
}
