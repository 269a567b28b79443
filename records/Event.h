#pragma once

// Events: one-time or repeating appointments with a reminder. A repeating
// event is edited occurrence by occurrence through two lists kept inside the
// event: the occurrences removed from the series (TDeletedEventItems, stored
// as text in C_DeletedEventItems of the event row) and the occurrences changed
// one by one (TSpecialEventItems, one T_EventItem row each, written by the
// events' mapper after the event row). An occurrence is known by its scheduled
// date-time: the pattern's due date with the event's time of day.
//
// A contact whose birthday or anniversary reminder is on has one yearly event
// linked to it through a T_ContactEvent row of that kind.

#include "EventTaskBase.h"
#include "EventTaskTypes.h"

#include <QList>

#include <memory>

class TContact;
class TDomainObjectList;
class TEventItem;

// The occurrences removed from a series, in the order they were removed, no
// two the same occurrence. As text: one day number per line (days since 30
// December 1899, the time of day as the fraction, 15 significant digits, "."
// as the decimal separator), lines joined by CR LF. Reading accepts CR, LF or
// CR LF and either decimal separator; a line that is no number reads as 0.
class TDeletedEventItems : public TObject {
public:
    explicit TDeletedEventItems(const QString& AAsString = QString());

    int Count() const { return static_cast<int>(FDeletedItems.size()); }
    TDateTime GetItem(int AIndex) const { return FDeletedItems.at(AIndex); }
    // The index of the occurrence; -1 when it is not deleted.
    int IndexOf(TDateTime AScheduledTime) const;
    bool Modified() const { return FModified; }
    // Whether the list counts as changed by the user (a list given back after
    // a failed save still is).
    void SetModified(bool AValue) { FModified = AValue; }

    QString AsString() const;
    // Replaces every item by the text's and clears Modified.
    void SetAsString(const QString& AValue);

    // Appends the occurrence unless it is there already.
    void DeleteItem(TDateTime AScheduledTime);
    bool ItemDeleted(TDateTime AScheduledTime) const;
    // Takes the occurrence out, keeping the order of the others.
    void UnDeleteItem(TDateTime AScheduledTime);
    void Clear();
    // The occurrences deleted or taken out since the text was last set.
    QList<TDateTime> ChangedItems() const;

private:
    QList<TDateTime> FDeletedItems;
    // The items as the text gave them.
    QList<TDateTime> FReadItems;
    bool FModified = false;
};

// The changed occurrences of one event, each a TEventItem the list owns. The
// list of a new event (null key, no event) stays empty of stored rows and
// never saves.
class TSpecialEventItems : public TObject {
public:
    // Loads the event's rows when AEventInfo is given.
    TSpecialEventItems(int32_t AEventID, IWritableEventInfo* AEventInfo);
    ~TSpecialEventItems() override;

    // Keeps the event and reads its rows again, in the gateway's order.
    void Load(int32_t AEventID, IWritableEventInfo* AEventInfo);

    // The changed occurrence at that time; made (registered as added) when
    // there is none.
    TEventItem* EditSpecialItem(TDateTime AScheduledTime);
    // The first occurrence not marked deleted at that time, or with that key;
    // nullptr when none.
    TEventItem* GetSpecialItem(TDateTime AScheduledTime) const;
    TEventItem* GetSpecialItem(int32_t AEventItemID) const;
    bool ContainsSpecialItem(TDateTime AScheduledTime) const;
    // Marks the occurrence at that time deleted (nothing when none).
    void RemoveSpecialItem(TDateTime AScheduledTime);
    // Marks every occurrence deleted.
    void Clear();
    // Nothing for a new event's list. Otherwise a changed occurrence that no
    // longer differs from the event is marked deleted, the others take the
    // event's key; then changed occurrences are written and marked stored ones
    // deleted, through the changed-occurrence mapper (inside the caller's
    // transaction).
    void Save();

    // The event's key: a new event has one once it is inserted, and its
    // occurrences are written with it.
    void SetEventID(int32_t AEventID) { FEventID = AEventID; }
    // This list (of a copy of an event) takes copies of the other list's
    // occurrences not marked deleted, as they are in memory, seen through
    // the copy.
    void AssignCopies(const TSpecialEventItems& ASource, IWritableEventInfo* AEventInfo);
    // The occurrences become new rows (written with the event's key at the
    // next save); those marked deleted leave the list.
    void MakeNew();

    // Objects in the list, those marked deleted included.
    int Count() const;
    // The occurrences that will have a row after Save: none for a new
    // event's list; else those not marked deleted that are unchanged or still
    // differ from the event.
    int KeptCount() const;
    // The earliest scheduled time of an occurrence not marked deleted that
    // lies after the moment (a later occurrence, not the same one); the null
    // date-time when none.
    TDateTime NextScheduledTime(TDateTime AAfter) const;
    // The scheduled times of the occurrences whose time or reminder differs
    // from what they had when the list was read (an occurrence marked deleted
    // has the event's again).
    QList<TDateTime> ChangedTimings() const;
    TEventItem* GetItem(int AIndex) const;
    bool Modified() const;

private:
    int32_t FEventID = NullID;
    IWritableEventInfo* FEventInfo = nullptr;
    std::unique_ptr<TDomainObjectList> FSpecialItems;
};

class TEventInfo : public TInfoClassInfo {
public:
    using TInfoClassInfo::TInfoClassInfo;
    TGUID InfoTypeGUID() const override;
    QString InfoTypeName() const override;
    QString InfoTypePluralName() const override;
    QString TitleOfAll() const override;
    QString TitleOfDeleted() const override;
    QString TitleOfMyInfos() const override;
    int ImageIndex() const override;
    int ImageIndexOfAll() const override;
    int SelectedIndexOfAll() const override;
    QString GotoShortCut() const override;
    QString NewInfoShortCut() const override;
};

class TEvent : public TEventTaskBase {
    QV_DOMAIN_CLASS(TEvent, TEventTaskBase)
    QV_INFO_CLASS(TEvent, TEventInfo)
public:
    TEvent();
    ~TEvent() override;

    static QString ClassGetTableNameWithoutPrefix(TDomainClass) { return QStringLiteral("Event"); }

    // ---- Birthday and anniversary events of contacts
    // The contact's reminding event of that kind, loaded when it exists (also
    // from the recycle bin), else a new event; not modified either way.
    static TDomainObjectPtr<TEvent> Create(int32_t AAnniversaryContactID, TAnniversaryType AAnniversaryType,
                                           bool AOnline);
    // The contact's reminding event filled from the contact, ready to save
    // (a new one in the kind's default folder, a recycled one restored).
    static TDomainObjectPtr<TEvent> CreateRemindingAnniversaryEvent(TContact* AContact,
                                                                    TAnniversaryType AAnniversaryType,
                                                                    int64_t ARemindBeforeMinutes, bool AOnline);
    // A yearly whole-day event on the contact's date, reminding before it.
    void SetAsRemindingAnniversaryEvent(TContact* AContact, TAnniversaryType AAnniversaryType,
                                        int64_t ARemindBeforeMinutes);

    // ---- Columns
    // At least one changed-occurrence row exists.
    bool HasSpecialItem() const;
    void SetHasSpecialItem(bool AValue);
    // The deleted occurrences as stored; an empty text stores NULL.
    QString DeletedEventItems() const;
    void SetDeletedEventItems(const QString& AValue);

    // ---- The two occurrence lists, made on first use (and again after the
    // modified state was cleared)
    TDeletedEventItems* DeletedItems() const;
    TSpecialEventItems* SpecialItems() const;
    bool DeletedItemsModified() const;
    bool SpecialItemsModified() const;

    // Removes the changed occurrence at that time, then lists the time among
    // the deleted occurrences.
    void DeleteItem(TDateTime AScheduledTime);
    bool ItemDeleted(TDateTime AScheduledTime) const;
    void UnDeleteItem(TDateTime AScheduledTime);
    // The changed occurrence at that time, made when there is none; the event
    // owns it.
    TEventItem* EditSpecialItem(TDateTime AScheduledTime);
    TEventItem* GetSpecialItem(TDateTime AScheduledTime) const;
    bool ContainsSpecialItem(TDateTime AScheduledTime) const;
    void RemoveSpecialItem(TDateTime AScheduledTime);

    // The scheduled time of the last occurrence before the moment that is not
    // deleted; the null date-time when none.
    TDateTime GetPrevDueDateTime(TDateTime AFromDateTime) const;

    // ---- Overrides
    // The time of day of the start; the minutes from start to end (0 when
    // negative).
    TDateTime GetBeginTime() const override;
    int64_t GetDurationMinutes() const override;
    // Repeating events only: the start moves to the time of day (on the
    // series' start date when there is one), the end keeps the length.
    void SetBeginTime(TDateTime ATime) override;
    void SetDurationMinutes(int64_t AMinutes) override;
    TEventTaskLabelBaseClass GetLabelClass() const override;
    std::unique_ptr<TRecurrenceInfo> CreateRecurrenceInfo() const override;
    // Deleted occurrences are skipped.
    TDateTime GetNextDueDateTime(TDateTime AFromDateTime) const override;
    TDateTime GetThisOrNextDueDateTime(TDateTime AFromDateTime) const override;
    // A start equal to the end at a time other than midnight is no whole-day
    // event; otherwise the shared rule.
    void AutoSetWholeDayFlag() override;
    // For a repeating event: the first occurrence not deleted, from the one
    // running at the moment (today when null) on, that reminds, with its
    // changed values when it has them, and the age for a yearly birthday or
    // anniversary. An occurrence whose own reminder is off is passed over, and
    // a series that does not remind itself reminds of its changed occurrences
    // that do. No next remind time when no occurrence reminds.
    std::unique_ptr<TReminderInfo> GetReminderInfo(TDateTime AFromDateTime) const override;
    // What the occurrence scheduled at that moment reminds of, with its
    // changed values when it has them; no next remind time when it does not
    // remind, is deleted or is no occurrence of the series.
    std::unique_ptr<TReminderInfo> GetOccurrenceReminderInfo(TDateTime AScheduledTime) const;
    // The shared check; then a change of the recurrence discards both lists
    // and the deleted list goes into its column. The reminder rows are
    // renewed when the recurrence changed. When only occurrences changed (and
    // perhaps the series' texts), the rows are brought up to date occurrence
    // by occurrence (rrokModify, see ChangedOccurrences). The rows of a stored
    // series are always renewed rather than only inserted or deleted: its
    // changed occurrences may remind when the series does not, and the
    // reverse.
    void PrepareForSave() override;
    // The occurrences whose time or reminder the save changes, or which it
    // deletes or brings back: the reminders to compute again (set by the save
    // check of a stored series whose recurrence stays).
    const QList<TDateTime>& ChangedOccurrences() const { return FChangedOccurrences; }
    // Also when either list changed.
    bool GetModified() const override;
    // Clearing it frees both lists, so that they are read again.
    void SetModified(bool AValue) override;
    // A stored series made new keeps its deleted occurrences and takes its
    // changed occurrences along as new rows (a pasted copy writes them).
    void SetAsNew() override;
    // Both occurrence lists are read too.
    void EnsureLoadOtherInfo() override;
    // The deleted occurrences too.
    QStringList ListFieldNames() const override;
    // The deleted occurrences are told apart by their scheduled times; the
    // event's list becomes the merged one, so that the reminder is worked out
    // from it. A change of the series is no change of the list: the series
    // starts again without deleted occurrences, and its empty list is written
    // as it is.
    void MergeListField(const QString& AFieldName, const QString& AStored) override;

protected:
    // No changed occurrences, the plain label, the next half or full hour for
    // half an hour, the default reminder, a compressed comment.
    void InitNewObject() override;
    void ResetOtherInfo() override;
    void RegisterFieldOnChanges() override;
    // A copy takes the source's occurrence lists as they are in memory.
    void CopyOtherInfo(TDomainObject* ASource) override;

private:
    void RecurrenceStartDateChanged();
    void FreeLists();
    TDateTime SkipDeleted(TDateTime ADueDateTime, bool AForward) const;
    // What the occurrence at AScheduledTime reminds of, on top of the
    // record's snapshot ABase.
    std::unique_ptr<TReminderInfo> OccurrenceReminderInfo(const TReminderInfo& ABase, TDateTime AScheduledTime) const;

    mutable std::unique_ptr<TDeletedEventItems> FDeletedItems;
    mutable std::unique_ptr<TSpecialEventItems> FSpecialItems;
    QList<TDateTime> FChangedOccurrences;
};
