#pragma once

// A fixture with the shared fixture data file open, the record model and the
// record views registered, and helpers that make records and groups through
// the record model and read what a record list shows.

#include "InfoViewDataSet.h"
#include "XoDBFileTestSupport.h"

#include <QStringList>


class TEvent;

class TViewsFileTest : public TXoDBFileTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A group of the kind (notes unless given) below the parent; its key.
    static int32_t NewFolder(const QString& AName, int32_t AParentID = NullID, int32_t AInfoTypeID = 5);
    // A record of the kind filed in the groups (the kind's default group when
    // none are given), saved; its key.
    static int32_t NewRecord(TInfoClass AInfoClass, const QString& AName, const TIntegerDynArray& AFolderIDs = {},
                             int32_t AParentID = NullID);
    static int32_t NewNote(const QString& AName, const TIntegerDynArray& AFolderIDs = {});
    // Moves the record to the recycle bin (or removes it from there for good).
    static void DeleteRecord(TInfoClass AInfoClass, int32_t AKey);
    static void RestoreRecord(TInfoClass AInfoClass, int32_t AKey);
    static int32_t DefaultNoteFolder();
    // Makes the event repeat every day from AFirstDay: without end, or ending
    // after ATimes occurrences (the end date left as it is).
    static void RepeatDaily(TEvent& AEvent, TDateTime AFirstDay, int32_t ATimes = 0);

    // The names of the list's rows in their order; the cursor stays.
    static QStringList Names(TInfoViewDataSet& ADataSet);
    // The name of the current row.
    static QString CurrentName(TInfoViewDataSet& ADataSet);
    // Moves the list to the record's row.
    static void GoTo(TInfoViewDataSet& ADataSet, int32_t AKey);
};

// A whole-day task due on the day, saved through the record model; its key.
int32_t NewWholeDayTask(const QString& AName, TDateTime ADue);

// Counts the changed-notifications of a record list while it lives.
class TChangeCounter : public TObject {
public:
    explicit TChangeCounter(IInfoRecordNavigator& ANavigator);
    ~TChangeCounter() override;
    TChangeCounter(const TChangeCounter&) = delete;
    TChangeCounter& operator=(const TChangeCounter&) = delete;
    int Count = 0;

private:
    void Changed(TObject* ASender);
    IInfoRecordNavigator& FNavigator;
};
