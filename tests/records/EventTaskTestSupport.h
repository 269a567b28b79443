#pragma once

// A small record kind over T_Task on top of the shared event and task core,
// for the tests of that core and of what builds on it before the real event
// and task kinds exist: occurrences begin at the start's time of day and last
// until the end, like events.

#include "EventTaskBase.h"
#include "RecordKindsTestSupport.h"
#include "qvMapperRegistry.h"

class TTestEventTaskInfo : public TTestTaskInfo {
public:
    using TTestTaskInfo::TTestTaskInfo;
};

class TTestEventTask : public TEventTaskBase {
    QV_DOMAIN_CLASS(TTestEventTask, TEventTaskBase)
    QV_INFO_CLASS(TTestEventTask, TTestEventTaskInfo)
public:
    static QString ClassGetTableNameWithoutPrefix(TDomainClass) { return QStringLiteral("Task"); }

    // The time of day of the start; the whole minutes from start to end.
    TDateTime GetBeginTime() const override;
    int64_t GetDurationMinutes() const override;
    // Repeating records only: the start moves to the time of day (on the
    // series' start date when there is one), the end keeps the length.
    void SetBeginTime(TDateTime ATime) override;
    void SetDurationMinutes(int64_t AMinutes) override;
    TEventTaskLabelBaseClass GetLabelClass() const override;
    std::unique_ptr<TRecurrenceInfo> CreateRecurrenceInfo() const override;

protected:
    // The task columns a row must have, and a timed one-time record.
    void InitNewObject() override;
};

// Registers the kind under the task kind's GUID with a mapper (the record
// mapper unless given) and puts back what was registered before.
class TTestEventTaskRegistration {
public:
    explicit TTestEventTaskRegistration(TDataMapperClass AMapperClass = nullptr);
    ~TTestEventTaskRegistration();

private:
    TInfoClass FBefore;
};

// A new data file with the calendar rows of the known calendar systems (so new
// records find the Gregorian one) and the test kind registered.
class TEventTaskFileTest : public TRecordModelFileTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TTestEventTaskRegistration> FKind;
};

// A new data file with the calendar rows and the task kind itself (TTask with
// its mapper, as the program registers them) under the task kind's GUID.
class TTaskFileTest : public TRecordModelFileTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The same on the shared file of several users (SYSDBA 1, ALICE 2, BOB 3,
// CAROL 4; DAVE 5 inactive), opened by the administrator.
class TEventTaskSharedFileTest : public TRecordModelSharedFileTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TTestEventTaskRegistration> FKind;
};
