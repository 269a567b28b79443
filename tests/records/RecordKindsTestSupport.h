#pragma once

// Record kinds for the tests of the record model: a note kind over T_Note and
// a task kind over T_Task (with manual order and parents), each registered
// under its kind's GUID and saved by the record mapper; and a fixture with a
// new data file open in which they live.

#include "InfoObject.h"
#include "InfoObjectGateway.h"
#include "MultiUserTestSupport.h"
#include "XoDBFileTestSupport.h"

#include <QStringList>

#include <functional>

class TTestNoteInfo : public TInfoClassInfo {
public:
    using TInfoClassInfo::TInfoClassInfo;
    int32_t InfoTypeID() const override { return 5; }
    TGUID InfoTypeGUID() const override;
    QString InfoTypeName() const override { return QStringLiteral("Note"); }
    QString InfoTypePluralName() const override { return QStringLiteral("Notes"); }
    QString TitleOfAll() const override { return QStringLiteral("All Notes"); }
    QString TitleOfDeleted() const override { return QStringLiteral("Deleted Notes"); }
    QString TitleOfMyInfos() const override { return QStringLiteral("My Notes"); }
    int ImageIndex() const override { return 40; }
    int ImageIndexOfAll() const override { return 41; }
    int SelectedIndexOfAll() const override { return 42; }
};

class TTestNote : public TInfoObject {
    QV_DOMAIN_CLASS(TTestNote, TInfoObject)
    QV_INFO_CLASS(TTestNote, TTestNoteInfo)
public:
    static QString ClassGetTableNameWithoutPrefix(TDomainClass) { return QStringLiteral("Note"); }
    static QString ClassGetNameFieldName(TDomainClass) { return QStringLiteral("C_Title"); }

protected:
    // The columns a note row must have.
    void InitNewObject() override;
};

// A note kind whose saves keep a set modification time.
class TStillNote : public TTestNote {
    QV_DOMAIN_CLASS(TStillNote, TTestNote)
public:
    bool NeedUpdateLastModificationTime() const override { return false; }
};

class TTestTaskInfo : public TInfoClassInfo {
public:
    using TInfoClassInfo::TInfoClassInfo;
    int32_t InfoTypeID() const override { return 3; }
    TGUID InfoTypeGUID() const override;
    QString InfoTypeName() const override { return QStringLiteral("Task"); }
    QString InfoTypePluralName() const override { return QStringLiteral("Tasks"); }
    QString GetOrderFieldName() const override { return QStringLiteral("C_Order"); }
    QString GetParentIDFieldName() const override { return QStringLiteral("C_ParentID"); }
};

class TTestTask : public TInfoObject {
    QV_DOMAIN_CLASS(TTestTask, TInfoObject)
    QV_INFO_CLASS(TTestTask, TTestTaskInfo)
public:
    static QString ClassGetTableNameWithoutPrefix(TDomainClass) { return QStringLiteral("Task"); }
    static QString ClassGetNameFieldName(TDomainClass) { return QStringLiteral("C_Subject"); }

protected:
    // The columns a task row must have.
    void InitNewObject() override;
};

// Registers the test kinds (info types, mappers) and takes them back.
class TTestKindsRegistration {
public:
    TTestKindsRegistration();
    ~TTestKindsRegistration();

private:
    // The kinds registered for the two GUIDs before.
    TInfoClass FNoteBefore;
    TInfoClass FTaskBefore;
};

// A new data file open with the test kinds registered and the info-type
// manager loaded.
class TRecordModelFileTest : public TXoDBFileTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A task row inserted by SQL.
    void InsertTask(int32_t AID, double AOrder, int32_t AParentID = NullID, bool ADeleted = false);
    // A note row inserted by SQL.
    void InsertNote(int32_t AID, const QString& ATitle, bool ADeleted = false, bool APrivate = false,
                    int32_t AModifier = 1);
    // A contact row inserted by SQL.
    void InsertContact(int32_t AID, const QString& AFullName);
    // A folder row inserted by SQL (kind 5 unless given).
    void InsertFolder(int32_t AID, const QString& AName, int32_t AParentID = NullID, int32_t AOrder = 100,
                      int32_t AInfoTypeID = 5);
    // The task keys in the kind's order ("C_Order, C_ID").
    QList<int32_t> TaskSequence();
    QList<double> TaskOrders();

    std::unique_ptr<TTestKindsRegistration> FKinds;
};

// Runs AWork as a second client of the open data file: a thread of the
// program, which works on an attachment of its own (and tells the main
// thread of its changes, which serves it meanwhile); answers the message of
// the error AWork raised (empty: none).
QString OnSecondClient(const std::function<void()>& AWork);

// A shared file with the test kinds registered (network mode once logged in).
class TRecordModelSharedFileTest : public TMultiUserFileTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TTestKindsRegistration> FKinds;
};

// The text of a task row's SQL insert, for statements run by other clients.
QString TaskInsertSQL(int32_t AID, double AOrder, int32_t AParentID = NullID, bool ADeleted = false);
QString NoteInsertSQL(int32_t AID, const QString& ATitle, bool ADeleted = false, bool APrivate = false,
                      int32_t AModifier = 1);
