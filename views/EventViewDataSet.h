#pragma once

// The record-list data set of events. A row of a repeating event shows one
// occurrence: the one due at or after the current day, or the last one once
// the series has ended, with a changed occurrence's own values. Editing such
// a row in the list changes the stored series (keeping its own times) or the
// changed occurrence the row shows, never the series' times.

#include "DateTimeCore.h"
#include "InfoViewDataSet.h"

#include <QHash>
#include <QVariantList>

class TEvent;
class TEventItem;

class TEventViewDataSet : public TInfoViewDataSet {
public:
    static TInfoViewDataSetClass ClassType();

    // The moment from which the shown occurrence is chosen (today at 00:00
    // when the set was made or the date last changed).
    TDateTime CurrentTime() const { return FCurrentTime; }
    // The current row's record.
    TEvent* CurrEvent() const;
    // The changed occurrence the current row shows; nullptr for a one-time
    // event, or when the shown occurrence is not a changed one.
    TEventItem* CurrEventItem() const;

    // The scheduled time of the occurrence a repeating event shows from the
    // moment: the first due at or after it, else the last one; the null
    // date-time when it has none.
    static TDateTime ShownOccurrenceTime(const TEvent& AEvent, TDateTime AFromTime);

    // Today's date from the program clock.
    virtual TDateTime GetCurrentTime();
    // The current time again, and every row's shown occurrence again.
    void RecalcTimeDependentValues() override;

protected:
    template <class T> friend class TInfoViewDataSetClassOf;
    using TInfoViewDataSet::TInfoViewDataSet;
    ~TEventViewDataSet() override;

    void AfterSyncRecord() override;
    // The stored event, read anew, takes the row's values and is checked; the
    // row is then posted without saving its own object.
    void SaveCurrentRow() override;
    // Saves the event the check prepared.
    void DoAfterPost() override;

private:
    // With ARestore the row first gets back the stored values it showed
    // before its occurrence (the row keeps the occurrence's values otherwise).
    void ShowOccurrence(bool ARestore);

    TDateTime FCurrentTime = 0;
    TDomainObjectPtr<> FToBeSavedEvent;
    // Per key of a repeating event's row: the stored values of the row's
    // fields, and the scheduled time of the occurrence it shows.
    QHash<int32_t, QVariantList> FStoredValues;
    QHash<int32_t, TDateTime> FShownTimes;
};
