/*
 * Gives tests a small event or task record and fixtures that open data files with it. The record
 * stores no begin time or duration of its own: it computes both from StartTime and EndTime, and
 * its setters write back to these two. The fixtures share one order: calendars and kinds are
 * registered before the file is opened, and the calendar registrations are made again after the
 * base fixture has been torn down.
 */
#include "EventTaskTestSupport.h"

#include "CalendarMgr.h"
#include "CalendarRegistry.h"
#include "EventTaskUtils.h"
#include "LunarCalendar.h"
#include "InfoObjectMapper.h"
#include "InfoTypes.h"
#include "Task.h"
#include "TaskLabel.h"
#include "TaskMapper.h"
#include "qvDateUtils.h"

TDateTime TTestEventTask::GetBeginTime() const
{
    const TDateTime start = StartTime();
    // A start that is no valid date and time counts as midnight (0).
    return TDateUtils::InvalidDateTime(start) ? 0 : TDateUtils::TimeOf(start);
}

int64_t TTestEventTask::GetDurationMinutes() const
{
    return TEventTaskUtils::GetDurationMinutes(StartTime(), EndTime());
}

void TTestEventTask::SetBeginTime(TDateTime ATime)
{
    if (RecurrencePattern() == TRecurrencePattern::rpOnce)
        return;
    // The length must be read before the start moves, as it is computed from start and end. A
    // record from 09:00 to 10:30 moved to 14:00 reads 90 minutes here and so ends at 15:30; read
    // after the move, the length would mix the new start with the old end.
    const int64_t duration = GetDurationMinutes();
    const TDateTime day = RecurrenceStartDate();
    // Without a series start date the new start is a bare time of day.
    SetStartTime(TDateUtils::InvalidDateTime(day) ? TDateUtils::TimeOf(ATime) : TDateUtils::MergeDateTime(day, ATime));
    SetDurationMinutes(duration);
}

void TTestEventTask::SetDurationMinutes(int64_t AMinutes)
{
    // The end is placed relative to the start, so without a valid start it stays as it is.
    if (RecurrencePattern() == TRecurrencePattern::rpOnce || TDateUtils::InvalidDateTime(StartTime()))
        return;
    // A TDateTime counts in days of 1440 minutes: 90 minutes add 0.0625.
    SetEndTime(StartTime() + static_cast<double>(AMinutes) / 1440.0);
}

TEventTaskLabelBaseClass TTestEventTask::GetLabelClass() const
{
    return TTaskLabel::LabelClass();
}

std::unique_ptr<TRecurrenceInfo> TTestEventTask::CreateRecurrenceInfo() const
{
    return std::make_unique<TRecurrenceInfo>(this);
}

void TTestEventTask::InitNewObject()
{
    TInherited::InitNewObject();
    for (const char* name : {"C_EndTimeIsNull", "C_AllDayFlag", "C_State", "C_CompletedFlag", "C_CompletionPercent",
                             "C_RecurrenceOnCompletionTime", "C_CommentIsCompressed"})
        FieldByName(QLatin1String(name)).SetAsInteger(0);
    // These columns hold keys and not flags, so they begin at 1. For the label that is the
    // built-in "None", whose type is 0.
    for (const char* name : {"C_AssignedTo", "C_LabelID"})
        FieldByName(QLatin1String(name)).SetAsInteger(1);
}

TTestEventTaskRegistration::TTestEventTaskRegistration(TDataMapperClass AMapperClass)
    : FBefore(TInfoTypeRegistry::GetInfoClass(TTestEventTask::InfoClass()->InfoTypeGUID()))
{
    // FBefore was read in the initializer list, ahead of this call; afterwards the GUID would
    // already lead to the test kind.
    TInfoTypeRegistry::RegisterInfoType(TTestEventTask::InfoClass());
    TMapperRegistry::RegisterMapperClass(TTestEventTask::ClassType(),
                                         AMapperClass ? AMapperClass : TInfoObjectMapper::ClassType());
}

TTestEventTaskRegistration::~TTestEventTaskRegistration()
{
    TMapperRegistry::RegisterMapperClass(TTestEventTask::ClassType(), nullptr);
    TInfoTypeRegistry::UnregisterInfoType(TTestEventTask::InfoClass());
    // If nothing was registered under the GUID before, it stays free.
    if (FBefore)
        TInfoTypeRegistry::RegisterInfoType(FBefore);
}

namespace {

void UseKnownCalendars(TFakeRecordModel& ARecordModel)
{
    QList<TXoCalendarSystemInfo> calendars;
    for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
        calendars.append({guid.toString(QUuid::WithBraces).toUpper(), TCalendarRegistry::IsGregorianCalendar(guid)});
    ARecordModel.Calendars = calendars;
}

// The start-up state: the manager and the lunar listener registered.
void RestoreCalendars()
{
    TCalendarMgr::Register();
    TLunarCalendarLangChangedListener::Sole();
}

} // namespace

void TEventTaskFileTest::SetUp()
{
    // Calls the set-up of TXoDBFileTest and not that of the direct base TRecordModelFileTest, so
    // that the calendars and kinds below are in place before the file is opened at the end.
    TXoDBFileTest::SetUp();
    UseKnownCalendars(*FRecordModel);
    TCalendarMgr::Register();
    FKinds = std::make_unique<TTestKindsRegistration>();
    // Made after FKinds, so that it remembers whatever FKinds registered under the same GUID.
    // TearDown therefore drops FKind first, before the base fixture cleans up.
    FKind = std::make_unique<TTestEventTaskRegistration>();
    TInfoTypeMgr::Sole();
    DBFile().Open(MakeFile(QStringLiteral("EventsAndTasks.cvqw")), QString());
}

void TEventTaskFileTest::TearDown()
{
    FKind.reset();
    TRecordModelFileTest::TearDown();
    RestoreCalendars();
}

void TTaskFileTest::SetUp()
{
    TXoDBFileTest::SetUp();
    UseKnownCalendars(*FRecordModel);
    TCalendarMgr::Register();
    FKinds = std::make_unique<TTestKindsRegistration>();
    TInfoTypeRegistry::RegisterInfoType(TTask::InfoClass());
    TMapperRegistry::RegisterMapperClass(TTask::ClassType(), TTaskMapper::ClassType());
    TInfoTypeMgr::Sole();
    DBFile().Open(MakeFile(QStringLiteral("Tasks.cvqw")), QString());
}

void TTaskFileTest::TearDown()
{
    TRecordModelFileTest::TearDown();
    RestoreCalendars();
}

void TEventTaskSharedFileTest::SetUp()
{
    // FRecordModel is used before any SetUp has run, so it must exist from construction on. The
    // calendars are set ahead of the base SetUp, unlike in the two fixtures above.
    UseKnownCalendars(*FRecordModel);
    TRecordModelSharedFileTest::SetUp();
    TCalendarMgr::Register();
    FKind = std::make_unique<TTestEventTaskRegistration>();
    DBFile().Open(FPath, QString());
    Exec({QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_Active, C_Super, C_ReadOnly, C_CanEditFolder, "
                         "C_CanEditLabelType, C_Rights, C_Level) VALUES (5, 'DAVE', 0, 0, 0, 1, 0, 0, 0)")});
}

void TEventTaskSharedFileTest::TearDown()
{
    FKind.reset();
    TRecordModelSharedFileTest::TearDown();
    RestoreCalendars();
}
