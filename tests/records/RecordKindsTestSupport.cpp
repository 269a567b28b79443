/*
 * Registers two record kinds for a test, inserts rows by SQL and reads the task order back. The
 * registration object keeps the kinds it displaces and restores them when destroyed; both fixtures
 * hold one from SetUp to TearDown. The file fixture opens its data file after registering and
 * closes it before the kinds go. The insert texts are free functions, so other clients can run the
 * same statements. OnSecondClient runs work on a thread while its caller keeps handling events.
 */
#include "RecordKindsTestSupport.h"

#include "Format.h"
#include "InfoObjectMapper.h"
#include "InfoTypes.h"
#include "XoModificationTrackObject.h"
#include "qvDBUtils.h"
#include "qvFIBConnection.h"
#include "qvMapperRegistry.h"
#include "qvUtils.h"
#include "qvErrorReport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>

#include <atomic>
#include <cmath>
#include <thread>

TGUID TTestNoteInfo::InfoTypeGUID() const
{
    return TGUID(QStringLiteral("{F0E23D57-9C71-416C-ACF2-188CD6A1F961}"));
}

TGUID TTestTaskInfo::InfoTypeGUID() const
{
    return TGUID(QStringLiteral("{47666590-780C-470F-B438-15A3C1AA6DCD}"));
}

void TTestNote::InitNewObject()
{
    TInherited::InitNewObject();
    FieldByName(QStringLiteral("C_ContentIsCompressed")).SetAsInteger(0);
}

void TTestTask::InitNewObject()
{
    TInherited::InitNewObject();
    for (const char* name : {"C_EndTimeIsNull", "C_AllDayFlag", "C_State", "C_CompletedFlag", "C_CompletionPercent",
                             "C_RemindType", "C_RecurrencePattern", "C_RecurrenceOnCompletionTime", "C_Workdays",
                             "C_CommentIsCompressed", "C_FirstDayOfWeek"})
        FieldByName(QLatin1String(name)).SetAsInteger(0);
    for (const char* name : {"C_CalendarID", "C_AssignedTo", "C_ShowOnCalendar", "C_LabelID"})
        FieldByName(QLatin1String(name)).SetAsInteger(1);
}

// The initialisers run before the body, so both lookups still see the earlier kinds; after the
// registrations below they would find the test kinds themselves.
TTestKindsRegistration::TTestKindsRegistration()
    : FNoteBefore(TInfoTypeRegistry::GetInfoClass(TTestNote::InfoClass()->InfoTypeGUID())),
      FTaskBefore(TInfoTypeRegistry::GetInfoClass(TTestTask::InfoClass()->InfoTypeGUID()))
{
    TInfoTypeRegistry::RegisterInfoType(TTestNote::InfoClass());
    TInfoTypeRegistry::RegisterInfoType(TTestTask::InfoClass());
    // TStillNote gets a mapper entry but no info-type registration, as it declares no info class
    // of its own.
    for (TDomainClass cls : {TTestNote::ClassType(), TStillNote::ClassType(), TTestTask::ClassType()})
        TMapperRegistry::RegisterMapperClass(cls, TInfoObjectMapper::ClassType());
}

TTestKindsRegistration::~TTestKindsRegistration()
{
    // Undoes the constructor in reverse. The test kinds go before the earlier ones return, because
    // both use the same GUIDs.
    for (TDomainClass cls : {TTestNote::ClassType(), TStillNote::ClassType(), TTestTask::ClassType()})
        TMapperRegistry::RegisterMapperClass(cls, nullptr);
    TInfoTypeRegistry::UnregisterInfoType(TTestTask::InfoClass());
    TInfoTypeRegistry::UnregisterInfoType(TTestNote::InfoClass());
    if (FTaskBefore)
        TInfoTypeRegistry::RegisterInfoType(FTaskBefore);
    if (FNoteBefore)
        TInfoTypeRegistry::RegisterInfoType(FNoteBefore);
}

namespace {
// The exact form of a double (decimal literals do not all read back exactly).
QString Sql(double AValue)
{
    // Zero gets a plain literal; negative zero compares equal and is written the same way.
    if (AValue == 0)
        return QStringLiteral("0.0");
    int binaryExponent = 0;
    std::frexp(AValue, &binaryExponent);
    // frexp gives a fraction from 0.5 up to 1, so scaling by 53 bits makes a finite double a whole
    // number. For 1.5 the exponent is 1 - 53 = -52 and the text is (6755399441055744 * POWER(2e0,
    // -52)). Below -1074 the power itself would round to zero.
    const int exponent = std::max(binaryExponent - 53, -1074);
    return QStringLiteral("(%1 * POWER(2e0, %2))")
        .arg(static_cast<qlonglong>(std::ldexp(AValue, -exponent)))
        .arg(exponent);
}
QString IDOrNull(int32_t AID)
{
    return AID == NullID ? QStringLiteral("NULL") : QString::number(AID);
}
} // namespace

QString TaskInsertSQL(int32_t AID, double AOrder, int32_t AParentID, bool ADeleted)
{
    // %1 stands twice, so the first arg fills both key and subject: AID 7 gives 'Task 7'.
    return QStringLiteral("INSERT INTO T_Task (C_ID, C_Private, C_CreationTime, C_LastModificationTime, C_GUID, "
                          "C_Order, C_DeletedFlag, C_AttachmentFlag, C_EndTimeIsNull, C_AllDayFlag, C_Priority, "
                          "C_State, C_CompletedFlag, C_CompletionPercent, C_RemindType, C_RecurrencePattern, "
                          "C_RecurrenceOnCompletionTime, C_CalendarID, C_Workdays, C_FirstDayOfWeek, C_ParentID, "
                          "C_Subject) VALUES (%1, 0, '2020-01-01', '2020-01-01', '%2', %3, %4, 0, 0, 0, 2, 0, 0, 0, "
                          "0, 0, 0, 1, 0, 0, %5, 'Task %1')")
        .arg(AID)
        .arg(TqvUtils::GetNewGUIDAsString())
        .arg(Sql(AOrder))
        .arg(ADeleted ? 1 : 0)
        .arg(IDOrNull(AParentID));
}

QString NoteInsertSQL(int32_t AID, const QString& ATitle, bool ADeleted, bool APrivate, int32_t AModifier)
{
    // Each arg call fills the lowest marker left, so the calls must keep this order. The title
    // comes last, so a marker inside it is not filled by a later call.
    return QStringLiteral("INSERT INTO T_Note (C_ID, C_Creator, C_Modifier, C_Private, C_CreationTime, "
                          "C_LastModificationTime, C_GUID, C_DeletedFlag, C_AttachmentFlag, C_Priority, C_Title) "
                          "VALUES (%1, %2, %2, %3, '2020-01-01', '2020-01-01', '%4', %5, 0, 2, '%6')")
        .arg(AID)
        .arg(AModifier)
        .arg(APrivate ? 1 : 0)
        .arg(TqvUtils::GetNewGUIDAsString())
        .arg(ADeleted ? 1 : 0)
        .arg(ATitle);
}

void TRecordModelFileTest::SetUp()
{
    TXoDBFileTest::SetUp();
    FKinds = std::make_unique<TTestKindsRegistration>();
    TInfoTypeMgr::Sole();
    DBFile().Open(MakeFile(QStringLiteral("Records.cvqw")), QString());
}

void TRecordModelFileTest::TearDown()
{
    // The file closes while the test kinds are still registered; only then does the reset bring
    // back the earlier ones.
    DBFile().Close({}, false, false);
    FKinds.reset();
    TXoDBFileTest::TearDown();
}

void TRecordModelFileTest::InsertTask(int32_t AID, double AOrder, int32_t AParentID, bool ADeleted)
{
    Exec({TaskInsertSQL(AID, AOrder, AParentID, ADeleted)});
}

void TRecordModelFileTest::InsertNote(int32_t AID, const QString& ATitle, bool ADeleted, bool APrivate,
                                      int32_t AModifier)
{
    Exec({NoteInsertSQL(AID, ATitle, ADeleted, APrivate, AModifier)});
}

void TRecordModelFileTest::InsertContact(int32_t AID, const QString& AFullName)
{
    Exec({QStringLiteral("INSERT INTO T_Contact (C_ID, C_Private, C_CreationTime, C_LastModificationTime, C_GUID, "
                         "C_DeletedFlag, C_AttachmentFlag, C_PhotoFlag, C_Priority, C_FullNameOrder, C_TitleOrder, "
                         "C_Gender, C_BirthdayCalendarID, C_RemindBirthday, C_AnniversaryCalendarID, "
                         "C_RemindAnniversary, C_MailingAddressType, C_FullName) VALUES (%1, 0, '2020-01-01', "
                         "'2020-01-01', '%2', 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, '%3')")
              .arg(AID)
              .arg(TqvUtils::GetNewGUIDAsString())
              .arg(AFullName)});
}

void TRecordModelFileTest::InsertFolder(int32_t AID, const QString& AName, int32_t AParentID, int32_t AOrder,
                                        int32_t AInfoTypeID)
{
    Exec({QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_ParentID, "
                         "C_InfoTypeID, C_Order, C_Name, C_IsDefault) VALUES (%1, '2020-01-01', '2020-01-01', '%2', "
                         "%3, %4, %5, '%6', 0)")
              .arg(AID)
              .arg(TqvUtils::GetNewGUIDAsString())
              .arg(IDOrNull(AParentID))
              .arg(AInfoTypeID)
              .arg(AOrder)
              .arg(AName)});
}

QList<int32_t> TRecordModelFileTest::TaskSequence()
{
    QList<int32_t> result;
    // Tasks with equal orders follow their keys, which keeps the result fixed. Deleted tasks are
    // included. TaskOrders sorts alike, so equal indexes mean the same row.
    IDataSetSourcePtr rows =
        FIB().ExecuteQuery(QStringLiteral("SELECT C_ID FROM T_Task ORDER BY C_Order, C_ID"), TqvDataSetType::dstReader);
    for (rows->First(); !rows->Eof(); rows->Next())
        result << rows->Fields()[0]->AsInteger();
    return result;
}

QList<double> TRecordModelFileTest::TaskOrders()
{
    QList<double> result;
    IDataSetSourcePtr rows = FIB().ExecuteQuery(QStringLiteral("SELECT C_Order FROM T_Task ORDER BY C_Order, C_ID"),
                                                TqvDataSetType::dstReader);
    for (rows->First(); !rows->Eof(); rows->Next())
        result << rows->Fields()[0]->AsFloat();
    return result;
}

void TRecordModelSharedFileTest::SetUp()
{
    TMultiUserFileTest::SetUp();
    FKinds = std::make_unique<TTestKindsRegistration>();
    TInfoTypeMgr::Sole();
}

void TRecordModelSharedFileTest::TearDown()
{
    // This fixture's own SetUp opens no file, so there may be none to close.
    if (DBFile().Active())
        DBFile().Close({}, false, false);
    FKinds.reset();
    TMultiUserFileTest::TearDown();
}

QString OnSecondClient(const std::function<void()>& AWork)
{
    QString error;
    std::atomic<bool> done{false};
    std::thread client([&] {
        // An exception leaving a thread's function would end the program, so it is handed back as
        // text.
        try {
            AWork();
        } catch (...) {
            error = ErrorMessageOf(std::current_exception());
        }
        // Runs after failed work too, and before done lets the caller go on.
        TXoDBFileBase::Sole()->CloseConn(nullptr);
        done = true;
    });
    // A plain join would block the main thread, and work waiting for its answer would never
    // finish. Each turn handles events for up to 20 ms.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // error is read only after the join, so it needs no lock.
    client.join();
    return error;
}
