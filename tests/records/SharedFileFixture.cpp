/*
 * Builds a shared database file with records of two users once per process and gives each test a
 * fresh copy of it. The first SetUp fills the file through the program's own objects and caches a
 * copy; later ones, and tests between two cases, copy it back over FPath with RestoreFile. Keys
 * stay valid across restores because the rows are the same. The program's session runs through
 * LoginAs and Logout, further clients are connections in FClients, and both must be closed before
 * the file is replaced. The Admin helpers read on short-lived connections of their own.
 */
#include "SharedFileFixture.h"

#include "CalendarMgr.h"
#include "CalendarRegistry.h"
#include "Contact.h"
#include "Event.h"
#include "EventItem.h"
#include "InfoObject.h"
#include "InfoTypes.h"
#include "LunarCalendar.h"
#include "Task.h"
#include "UserRightsRecord.h"
#include "qvDateUtils.h"
#include "qvFIBConnection.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <tuple>

// Lives in the static cache until the process ends; the temporary folder and the file in it go
// when it is destroyed.
struct TSharedFileFixture::TContent {
    QTemporaryDir Folder;
    QString File;
    // (kind, owner, private) -> key
    std::map<std::tuple<int32_t, int32_t, bool>, int32_t> Records;
    TTaskTree Tasks;
    TSeries Series;
};

namespace {

std::unique_ptr<TSharedFileFixture::TContent>& Cache()
{
    static std::unique_ptr<TSharedFileFixture::TContent> content;
    return content;
}

// TDateTime counts days, so an hour is 1/24: 9 gives 0.375. Dividing by 24 instead of 24.0 would
// round every hour below 24 to 0.
TDateTime At(int AYear, int AMonth, int ADay, int AHour)
{
    return EncodeDate(AYear, AMonth, ADay) + AHour / 24.0;
}

} // namespace

int32_t TSharedFileFixture::SaveNewRecord(int32_t AInfoTypeID, const QString& AName, bool APrivate, int32_t AParentID)
{
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    TDomainObjectPtr<> object = infoClass->DomainClass()->Create(NullID, false);
    auto* record = static_cast<TInfoObject*>(object.get());
    if (auto* contact = dynamic_cast<TContact*>(record)) {
        // Splits at the first space: "New with a yes/no field" gives New and "with a yes/no
        // field". A single word leaves the last name empty.
        contact->SetFirstName(AName.section(QLatin1Char(' '), 0, 0));
        contact->SetLastName(AName.section(QLatin1Char(' '), 1));
    } else
        record->SetName(AName);
    record->SetIsPrivate(APrivate);
    if (AParentID != NullID)
        record->SetParentID(AParentID);
    record->Save();
    return record->Key();
}

QString TSharedFileFixture::UserName(int32_t AUserID)
{
    switch (AUserID) {
    case AdminID:
        return QStringLiteral("SYSDBA");
    case AliceID:
        return QStringLiteral("ALICE");
    case BobID:
        return QStringLiteral("BOB");
    default:
        return QStringLiteral("CAROL");
    }
}

// The common rights plus the one to delete from the recycle bin, which a test needs when ALICE
// removes a record for good.
uint32_t TSharedFileFixture::StandardUserRights()
{
    TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
    rights.SetCanDeleteRecycleBinData(true);
    return rights.Value();
}

// A fixed present, six days before the series starts on 7 January 2030, so all its occurrences lie
// ahead whenever the tests run.
TDateTime TSharedFileFixture::Clock()
{
    return At(2030, 1, 1, 12);
}

QString TSharedFileFixture::RecordName(int32_t AInfoTypeID, int32_t AOwnerID, bool APrivate)
{
    const QString owner = AOwnerID == AliceID ? QStringLiteral("Alice") : QStringLiteral("Bob");
    // Contacts get the parts of a name: first name the owner, last name the rest.
    return owner + (APrivate ? QStringLiteral(" private ") : QStringLiteral(" public ")) +
           TInfoClassInfo::ClassNameOfInfoTypeID(AInfoTypeID).mid(1);
}

void TSharedFileFixture::SetUp()
{
    // New records find the Gregorian calendar among the file's calendar rows.
    QList<TXoCalendarSystemInfo> calendars;
    for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
        calendars.append({guid.toString(QUuid::WithBraces).toUpper(), TCalendarRegistry::IsGregorianCalendar(guid)});
    FRecordModel->Calendars = calendars;
    TMultiUserFileTest::SetUp();
    TCalendarMgr::Register();
    // Set before Build, so the records are made at the same fixed time at which the tests use
    // them.
    SetClock(&TSharedFileFixture::Clock);

    std::unique_ptr<TContent>& cache = Cache();
    if (cache) {
        // The base SetUp has just made a file of its own; this puts the filled one in its place.
        RestoreFile();
        return;
    }
    auto content = std::make_unique<TContent>();
    Build(*this, *content);
    // The session is closed before the file is copied, so that nothing is still being written to
    // it.
    Logout();
    ASSERT_TRUE(content->Folder.isValid());
    content->File = content->Folder.filePath(QStringLiteral("Shared.cvqw"));
    ASSERT_TRUE(QFile::copy(FPath, content->File));
    // Filled last: if an assertion above ends SetUp early, the cache stays empty and the next test
    // builds again.
    cache = std::move(content);
}

void TSharedFileFixture::Build(TSharedFileFixture& AFixture, TContent& AContent)
{
    AFixture.AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID IN (%2, %3)")
                            .arg(StandardUserRights())
                            .arg(AliceID)
                            .arg(BobID)});
    TTaskTree& tasks = AContent.Tasks;
    // ALICE comes first because BOB's subtask hangs under her project. With 11 kinds, two owners
    // and public or private this makes 44 records, besides the tasks of the tree.
    for (int32_t owner : {AliceID, BobID}) {
        AFixture.LoginAs(owner);
        for (int32_t kind = 1; kind <= 11; ++kind)
            for (bool priv : {false, true})
                AContent.Records[{kind, owner, priv}] = SaveNewRecord(kind, RecordName(kind, owner, priv), priv);
        if (owner == AliceID) {
            tasks.AliceParent = SaveNewRecord(3, QStringLiteral("Alice's project"), false);
            tasks.AliceChild = SaveNewRecord(3, QStringLiteral("Alice's step"), false, tasks.AliceParent);
        } else {
            tasks.BobPrivateChild = SaveNewRecord(3, QStringLiteral("Bob's own step"), true, tasks.AliceParent);
            tasks.BobGrandchild = SaveNewRecord(3, QStringLiteral("Bob's detail"), false, tasks.BobPrivateChild);
            // Saved as public despite its name, so that ALICE can add a subtask to it. It becomes
            // private at the end of Build.
            tasks.BobPrivateParent = SaveNewRecord(3, QStringLiteral("Bob's project"), false);
        }
    }

    AFixture.LoginAs(AliceID);
    // Needs a second login as ALICE, since BOB's project did not exist during her first turn.
    tasks.AliceChildOfBob = SaveNewRecord(3, QStringLiteral("Alice's help"), false, tasks.BobPrivateParent);

    TSeries& series = AContent.Series;
    // Adding 7 moves a TDateTime on by a week. Index 1 is 14 January, 2 is 21, 3 is 28, and the
    // last is 11 March, all at 9:00. The recurrence set below must produce the same starts, since
    // they are used as keys to single occurrences.
    for (int week = 0; week < 10; ++week)
        series.Occurrences << At(2030, 1, 7, 9) + 7 * week;
    series.Moved = series.Occurrences[1];
    series.Silent = series.Occurrences[2];
    series.Deleted = series.Occurrences[3];
    series.MovedSubject = QStringLiteral("Review with the board");
    {
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->SetContent(QStringLiteral("Review"));
        // Public: new events of a shared file are private by default.
        event->SetIsPrivate(false);
        event->SetStartTime(At(2030, 1, 7, 9));
        event->SetEndTime(At(2030, 1, 7, 10));
        event->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
        event->SetWeeklyPattern(TDaysOfWeek{1});
        event->SetRecurrenceFrequency(1);
        event->SetRecurrenceStartDate(EncodeDate(2030, 1, 7));
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByTimes);
        event->SetRecurrenceTimes(10);
        event->SetRemindType(TRemindType::rtBeforeStartTime);
        event->SetRemindBeforeMinutes(15);
        // The plain series is saved first; its special occurrences are then added to the stored
        // event and written by the second save.
        event->Save();
        series.Key = event->Key();
        TEventItem* moved = event->EditSpecialItem(series.Moved);
        moved->SetContent(series.MovedSubject);
        // From 9:00 to 11:00, with the end at 12:00, so the occurrence keeps its length of one
        // hour.
        moved->SetStartTime(series.Moved + 2 / 24.0);
        moved->SetEndTime(series.Moved + 3 / 24.0);
        event->EditSpecialItem(series.Silent)->SetRemindType(TRemindType::rtNoRemind);
        event->DeleteItem(series.Deleted);
        event->Save();
    }

    AFixture.LoginAs(BobID);
    {
        // BOB makes his project private after ALICE added her subtask to it.
        TDomainObjectPtr<TTask> parent = TTask::Create(tasks.BobPrivateParent, false);
        parent->SetIsPrivate(true);
        parent->Save();
    }
}

// Everything that has the file open is closed before it is removed. Callers must first let go of
// what uses the session or another client's connection, such as a held record or a manager.
void TSharedFileFixture::RestoreFile()
{
    FClients.clear();
    Logout();
    ASSERT_TRUE(QFile::remove(FPath));
    ASSERT_TRUE(QFile::copy(Content().File, FPath));
    // QFile::copy carries over the permissions of the source, so reading and writing are set
    // explicitly for the new file.
    QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner);
}

// Valid only once a SetUp has filled the cache; before that there is nothing to dereference.
const TSharedFileFixture::TContent& TSharedFileFixture::Content()
{
    return *Cache();
}

void TSharedFileFixture::TearDown()
{
    FClients.clear();
    Logout();
    SetClock(nullptr);
    TMultiUserFileTest::TearDown();
    // The start-up state: the manager and the lunar listener registered.
    TCalendarMgr::Register();
    TLunarCalendarLangChangedListener::Sole();
}

// Gives NullID for a combination that Build did not make, such as a user other than ALICE and BOB.
int32_t TSharedFileFixture::RecordKey(int32_t AInfoTypeID, int32_t AOwnerID, bool APrivate) const
{
    const auto& records = Content().Records;
    const auto found = records.find({AInfoTypeID, AOwnerID, APrivate});
    return found == records.end() ? NullID : found->second;
}

const TSharedFileFixture::TTaskTree& TSharedFileFixture::Tasks() const
{
    return Content().Tasks;
}

const TSharedFileFixture::TSeries& TSharedFileFixture::Series() const
{
    return Content().Series;
}

// Ends the current session even for the same user, so each call opens the file anew.
void TSharedFileFixture::LoginAs(int32_t AUserID)
{
    Logout();
    TMultiUserFileTest::LoginAs(UserName(AUserID));
}

void TSharedFileFixture::Logout()
{
    // Does nothing without an open file, so it may be called twice in a row, as when TearDown
    // follows RestoreFile.
    if (TXoDBFileBase* file = TXoDBFileBase::Sole(false); file && file->Active())
        file->Close({}, false, false);
}

TqvFIBConnection& TSharedFileFixture::OtherClient(int32_t AUserID)
{
    // One connection per user, opened on first use. The reference is good until FClients is
    // cleared. If Attach throws, the entry stays empty and the next call tries again.
    std::unique_ptr<TqvFIBConnection>& client = FClients[AUserID];
    if (!client)
        client = Attach(UserName(AUserID));
    return *client;
}

void TSharedFileFixture::CloseOtherClients()
{
    FClients.clear();
}

void TSharedFileFixture::OtherClientExec(const QStringList& AStatements, int32_t AUserID)
{
    TqvFIBConnection& client = OtherClient(AUserID);
    TqvTransactionScope trans(client);
    for (const QString& sql : AStatements)
        client.ExecuteNonQuery(sql);
    // Reached only when all statements have run, so they take effect together.
    trans.Commit();
}

QList<int32_t> TSharedFileFixture::AdminKeys(const QString& ASQL) const
{
    // A connection of its own sees only what others have committed, so the result is what is
    // really stored.
    std::unique_ptr<TqvFIBConnection> admin = Attach(QStringLiteral("SYSDBA"));
    IDataSetSourcePtr rows = admin->ExecuteQuery(ASQL, TqvDataSetType::dstReader);
    QList<int32_t> keys;
    for (rows->First(); !rows->Eof(); rows->Next())
        keys << rows->Fields()[0]->AsInteger();
    return keys;
}

// Takes what follows FROM: a table name, with a WHERE clause if needed.
int TSharedFileFixture::AdminCount(const QString& AFromWhere) const
{
    return AdminScalar(QStringLiteral("SELECT COUNT(*) FROM ") + AFromWhere).toInt();
}
