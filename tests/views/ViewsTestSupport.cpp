/*
 * Prepares a fresh data file for each test and gives the tests short ways to change records and to
 * read a list. The making, deleting and restoring helpers work on domain objects of their own and
 * answer keys, not objects, so an open list is never touched directly by them. The reading helpers
 * work on the data set inside the list they are given. TChangeCounter listens to a navigator from
 * its construction to its destruction.
 */
#include "ViewsTestSupport.h"

#include "Event.h"
#include "FixtureDataFile.h"
#include "Folder.h"
#include "InfoObjectMapper.h"
#include "InfoTypes.h"
#include "RecordsRegistration.h"
#include "ViewsRegistration.h"
#include "Note.h"
#include "Task.h"

void TViewsFileTest::SetUp()
{
    TXoDBFileTest::SetUp();
    // The units are registered before the file is opened and, in TearDown, unregistered only after
    // it is closed, so the open file has its record classes throughout.
    RegisterRecordUnits();
    RegisterViewUnits();
    const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
    MakeFixtureDataFile(path);
    DBFile().Open(path, QString());
}

void TViewsFileTest::TearDown()
{
    DBFile().Close({}, false, false);
    UnregisterViewUnits();
    UnregisterRecordUnits();
    TXoDBFileTest::TearDown();
}

int32_t TViewsFileTest::NewFolder(const QString& AName, int32_t AParentID, int32_t AInfoTypeID)
{
    TDomainObjectPtr<TFolder> folder = TFolder::Create(NullID, false);
    folder->EnsureEditMode();
    folder->SetName(AName);
    folder->SetInfoTypeID(AInfoTypeID);
    folder->SetParentID(AParentID);
    folder->Save();
    return folder->Key();
}

int32_t TViewsFileTest::NewRecord(TInfoClass AInfoClass, const QString& AName, const TIntegerDynArray& AFolderIDs,
                                  int32_t AParentID)
{
    // The kind's own domain class makes the object, so one helper serves all kinds; the cast below
    // requires that class to descend from TInfoObject.
    TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(NullID, false);
    auto* record = static_cast<TInfoObject*>(object.get());
    record->EnsureEditMode();
    record->FieldByName(AInfoClass->GetNameFieldName()).SetAsString(AName);
    if (!AFolderIDs.isEmpty()) {
        // Cleared first, so that the record ends up in just the given groups and not also in any
        // it started with.
        record->Folders()->Clear();
        record->Folders()->Add(AFolderIDs);
    }
    if (AParentID != NullID)
        record->SetParentID(AParentID);
    record->Save();
    return record->Key();
}

void TViewsFileTest::RepeatDaily(TEvent& AEvent, TDateTime AFirstDay, int32_t ATimes)
{
    AEvent.SetRecurrenceStartDate(AFirstDay);
    AEvent.SetRecurrenceFrequency(1);
    AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
    AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
    // With ATimes 3 the series ends after three occurrences; with the default 0 it has no end and
    // the number of times is left unset.
    AEvent.SetRecurrenceRangeType(ATimes > 0 ? TRecurrenceRangeType::rrtEndByTimes : TRecurrenceRangeType::rrtNoEndDate);
    if (ATimes > 0)
        AEvent.SetRecurrenceTimes(ATimes);
}

int32_t TViewsFileTest::NewNote(const QString& AName, const TIntegerDynArray& AFolderIDs)
{
    return NewRecord(TNote::InfoClass(), AName, AFolderIDs);
}

int32_t NewWholeDayTask(const QString& AName, TDateTime ADue)
{
    TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
    task->SetContent(AName);
    task->SetWholeDayFlag(true);
    // Start and end are the same day, so the task covers the due day alone.
    task->SetStartTime(ADue);
    task->SetEndTime(ADue);
    task->Save();
    return task->Key();
}

void TViewsFileTest::DeleteRecord(TInfoClass AInfoClass, int32_t AKey)
{
    TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(AKey, false);
    object->Delete();
}

void TViewsFileTest::RestoreRecord(TInfoClass AInfoClass, int32_t AKey)
{
    TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(AKey, false);
    TInfoObjectMapper::ExecuteUnDelete(static_cast<TInfoObject*>(object.get()));
}

int32_t TViewsFileTest::DefaultNoteFolder()
{
    // 5 is the notes kind, the same number NewFolder takes by default.
    return TInfoTypeMgr::Sole()->GetDefaultFolderID(5);
}

QStringList TViewsFileTest::Names(TInfoViewDataSet& ADataSet)
{
    QStringList names;
    TDataSet* dataSet = ADataSet.DataSet();
    const QString field = ADataSet.InfoClass()->GetNameFieldName();
    // The walk below moves the cursor through all rows, so the place is remembered here. Controls
    // and the list's own events are switched off meanwhile, so that the moves aren't taken for
    // real ones, and are switched on again only once the cursor is back.
    const TBookmark bookmark = dataSet->GetBookmark();
    dataSet->DisableControls();
    ADataSet.EnableDataSetEvents(false);
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        names << dataSet->FieldByName(field).AsString();
    if (dataSet->BookmarkValid(bookmark))
        dataSet->GotoBookmark(bookmark);
    ADataSet.EnableDataSetEvents(true);
    dataSet->EnableControls();
    return names;
}

QString TViewsFileTest::CurrentName(TInfoViewDataSet& ADataSet)
{
    // An empty list has no current row to read, so the answer is a null string.
    if (ADataSet.DataSet()->IsEmpty())
        return QString();
    return ADataSet.DataSet()->FieldByName(ADataSet.InfoClass()->GetNameFieldName()).AsString();
}

void TViewsFileTest::GoTo(TInfoViewDataSet& ADataSet, int32_t AKey)
{
    // A failed ASSERT leaves only this helper; the calling test runs on with the cursor elsewhere
    // unless it checks for the failure.
    ASSERT_TRUE(ADataSet.LocateKey(AKey)) << AKey;
}

TChangeCounter::TChangeCounter(IInfoRecordNavigator& ANavigator) : FNavigator(ANavigator)
{
    FNavigator.AddOnChangedListener(TMethod(this, &TChangeCounter::Changed));
}

TChangeCounter::~TChangeCounter()
{
    // Must name the same object and method as the constructor did to take off that listener. The
    // navigator is held by reference and so has to outlive the counter.
    FNavigator.RemoveOnChangedListener(TMethod(this, &TChangeCounter::Changed));
}

void TChangeCounter::Changed(TObject* /*ASender*/)
{
    ++Count;
}
