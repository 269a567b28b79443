// The synchroniser on a real data file against the test-double phone process
// over real sockets on 127.0.0.1: the phone pairs, agrees to the run, answers
// the program's change sets and sends one of its own. Every message both
// ways is kept: none holds the file's password or a secret in clear.

#include "ExchangeTestSupport.h"
#include "PasswordObject.h"
#include "TestSupport.h"
#include "XoDBSynchronizer.h"
#include "XoSyncChangeSets.h"
#include "DateTimeCore.h"
#include "qvFIBConnection.h"
#include "qvPairDevice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

#include <memory>

#include <gtest/gtest.h>

namespace {

const QString KPassword = QStringLiteral("Phone-Pass-42!");
const QString KClearSecret = QStringLiteral("hunter2-clear-text");

quint16 LogPort(const TqvPairDeviceManager& AManager, const char* AName)
{
    const QRegularExpression pattern(QStringLiteral("%1: (\\d+)").arg(QLatin1String(AName)));
    const QRegularExpressionMatch match = pattern.match(AManager.GetDebugLog());
    return match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
}

QString Compact(const QJsonObject& AObject)
{
    return QString::fromUtf8(QJsonDocument(AObject).toJson(QJsonDocument::Compact));
}

QString NewGUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// The phone's device information as it asks or agrees: its data file's
// GUID, its run's instance GUID and (when given) its key check.
QJsonObject PhoneInfo(const QString& AGUID = NewGUID(), const QString& AInstance = NewGUID(),
                      const QString& AKeyCheck = QString())
{
    QJsonObject info{
        {"Identifier", QJsonObject{{"Name", "Phone"},
                                   {"GUID", AGUID},
                                   {"InstanceGUID", AInstance},
                                   {"Timezone", 0},
                                   {"OS", "Android"},
                                   {"Platform", "3"},
                                   {"Version", 4},
                                   {"ProgType", 1},
                                   {"FileName", "phone.db"}}},
        {"SyncInfo", QJsonObject{{"HasData", false}, {"Fields", QJsonArray{}}, {"Data", QJsonArray{}}}}};
    if (!AKeyCheck.isEmpty())
        info.insert(QStringLiteral("KeyCheck"), AKeyCheck);
    return info;
}

// The phone's change set of contacts: one contact, AName, of GUID AGUID.
QJsonObject PhoneContacts(const QString& AGUID, const QString& AName)
{
    return QJsonObject{
        {"Updated",
         QJsonObject{{"HasData", true},
                     {"Fields", QJsonArray{"C_ID", "C_GUID", "C_CreationTime", "C_LastModificationTime", "C_Private",
                                           "C_DeletedFlag", "C_AttachmentFlag", "C_PhotoFlag", "C_Priority",
                                           "C_FullNameOrder", "C_TitleOrder", "C_Gender", "C_BirthdayCalendarID",
                                           "C_RemindBirthday", "C_AnniversaryCalendarID", "C_RemindAnniversary",
                                           "C_MailingAddressType", "C_FullName", "C_FolderGUID"}},
                     {"Data", QJsonArray{QJsonArray{7, AGUID, Now(), Now(), false, false, false, false, 2, 0, 0, 0, 1,
                                                    false, 1, false, 0, AName, ""}}}}},
        {"Deleted", QJsonObject{{"HasData", false}, {"Fields", QJsonArray{"C_InfoGUID"}}, {"Data", QJsonArray{}}}}};
}

// The desk's data file: a copy of the template in ADir, open on AConn, with
// a file GUID and an instance GUID of its own (the GUID not yet written).
void OpenDeskFile(const TTestDir& ADir, TqvFIBConnection& AConn, TSyncDataFile& AFile)
{
    const QString path = ADir.FilePath(QStringLiteral("desk.cvqw"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PIM_TEMPLATE_FILE), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    AConn.Open(path, QStringLiteral("SYSDBA"), QString(), false);
    AFile.Conn = &AConn;
    AFile.GUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    AFile.FileName = QStringLiteral("desk.cvqw");
    AFile.InstanceGUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// One figure of the desk's file, as COUNT(*) gives it.
int CountOf(TqvFIBConnection& AConn, const QString& ASQL)
{
    int result = -1;
    AConn.ExecuteBound(ASQL, {}, [&](const QVariantList& ARow) { result = ARow[0].toInt(); });
    return result;
}

// The desk's pairing component: its welcome is the file's device identifier.
std::unique_ptr<TqvPairDeviceManager> DeskManager(const TSyncDataFile& AFile)
{
    return std::make_unique<TqvPairDeviceManager>(
        TPairDeviceIds::ProductGroupId(), TXoDBSynchronizer::GetDeviceIdentifierJSON(AFile), LoopbackPairConfig());
}

// The program agreed to the phone's request and runs as the participant;
// Status and Done follow what the run tells the window.
struct TParticipantRun
{
    TParticipantRun(TqvPairDeviceManager& AManager, TSyncDataFile& AFile, const QJsonObject& APhoneInfo,
                    const QString& APhoneId)
        : Channel(&AManager)
    {
        Synchronizer = std::make_unique<TXoDBSynchronizer>(
            &Channel, AFile, TUpdateSyncProgressProc(),
            [this](const QString& AStatus, bool ASyncDone) {
                Status = AStatus;
                Done = Done || ASyncDone;
            },
            true, Compact(APhoneInfo), TSynchronizeDirection::Bidirectional, APhoneId);
        Synchronizer->Synchronize();
    }

    QString Status;
    bool Done = false;
    TPairDeviceSyncChannel Channel;
    std::unique_ptr<TXoDBSynchronizer> Synchronizer;
};

// The run first, then the component and its threads, then the file.
void EndDesk(std::unique_ptr<TXoDBSynchronizer>& ASynchronizer, std::unique_ptr<TqvPairDeviceManager>& AManager,
             TqvFIBConnection& AConn)
{
    ASynchronizer.reset();
    AManager->SetActive(false);
    AManager.reset();
    TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
    AConn.Close();
}

// The phone announces itself, the program pairs with it, and the phone has
// the program's welcome.
void PairThroughAnnouncement(TqvPairDeviceManager& AManager, TPairEventRecorder& ARecorder, TPhone& APhone)
{
    AManager.SetDebugLogOn();
    AManager.SetActive(true);
    AManager.StartDiscover();
    ASSERT_TRUE(WaitUntil([&] { return LogPort(AManager, "IPv4BroadcastUDPServer") != 0; }));
    ASSERT_TRUE(APhone.Started());
    APhone.Command({{"cmd", "announce"}, {"host", "127.0.0.1"}, {"port", LogPort(AManager, "IPv4BroadcastUDPServer")}});
    ASSERT_TRUE(WaitUntil([&] { return ARecorder.LastDevicesHave(APhone.Id()); }))
        << qPrintable(AManager.GetDebugLog());
    ASSERT_FALSE(APhone.WaitFor(QStringLiteral("welcome")).isEmpty()) << qPrintable(APhone.Transcript());
}

// One run against the phone, whose data file has the password APhonePassword.
// The stored ciphertext of the secret goes out only when the phone's key check
// proves the same key.
void SynchroniseWithThePhone(const QString& APhonePassword)
{
    const bool sameKey = APhonePassword == KPassword;
    TLoopbackGuard guard;
    TTestDir dir;
    // The data file: a password record whose secret is stored encrypted.
    TqvFIBConnection conn;
    TSyncDataFile file;
    ASSERT_NO_FATAL_FAILURE(OpenDeskFile(dir, conn, file));
    file.Password = KPassword;
    const int passwordType = TXoDBSyncChangeSets::KindTypeID(TSyncStep::Password);
    const int contactType = TXoDBSyncChangeSets::KindTypeID(TSyncStep::Contact);
    conn.BeginTrans();
    conn.ExecuteBound(QStringLiteral("UPDATE T_Common SET C_GUID = ?"), {file.GUID});
    const int id = static_cast<int>(conn.Gen_ID(QStringLiteral("G_Password_ID")));
    conn.ExecuteBound(QStringLiteral("INSERT INTO T_Password (C_ID, C_Private, C_CreationTime, C_LastModificationTime, "
                                     "C_GUID, C_DeletedFlag, C_AttachmentFlag, C_Priority, C_Title, C_Password) VALUES "
                                     "(?, 0, ?, ?, ?, 0, 0, 2, 'bank', ?)"),
                      {id, Now(), Now(), QUuid::createUuid().toString(QUuid::WithBraces).toUpper(),
                       TPasswordDataSetConverter::EncodeText(KClearSecret, KPassword, true)});
    conn.ExecuteBound(QStringLiteral("INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) SELECT ?, ?, C_ID "
                                     "FROM T_Folder WHERE C_InfoTypeID = ? AND C_IsDefault = 1"),
                      {passwordType, id, passwordType});
    conn.CommitTrans();

    // Pairing: the program's welcome is its device identifier.
    auto manager = DeskManager(file);
    TPairEventRecorder recorder(*manager);
    TPhone phone;
    ASSERT_NO_FATAL_FAILURE(PairThroughAnnouncement(*manager, recorder, phone));

    // The phone's side of the run, written from the protocol; the phone works
    // out its key check itself.
    const QString phoneGUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QString phoneInstance = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    phone.Command({{"cmd", "keycheck"}, {"password", APhonePassword}, {"a", phoneInstance}, {"b", file.InstanceGUID}});
    const QString phoneKeyCheck = phone.WaitFor(QStringLiteral("keycheck")).value("value").toString();
    ASSERT_EQ(phoneKeyCheck.size(), 64) << qPrintable(phone.Transcript());
    const QJsonObject phoneInfo = PhoneInfo(phoneGUID, phoneInstance, phoneKeyCheck);
    QStringList sentByPhone;
    auto phoneSend = [&](const QString& ACommand, const QString& AMessage) {
        sentByPhone << ACommand << AMessage;
        phone.Command({{"cmd", "send"}, {"c", ACommand}, {"m", AMessage}});
    };
    const QString contactGUID = NewGUID();
    const QJsonObject phoneContacts = PhoneContacts(contactGUID, QStringLiteral("From the phone"));

    // The program asks; the phone agrees.
    manager->SendMessage(phone.Id(), QStringLiteral("RequestSync"),
                         TXoDBSynchronizer::GetLocalDeviceInfoJSON(file, phoneGUID, QString()));
    ASSERT_FALSE(phone.WaitFor(QStringLiteral("msg"), 10000, [](const QJsonObject& AEvent) {
                          return AEvent.value("c").toString() == QLatin1String("RequestSync");
                      }).isEmpty());
    phoneSend(QStringLiteral("AgreeSync"), Compact(phoneInfo));
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& message : recorder.Messages)
            if (message.Command == QLatin1String("AgreeSync"))
                return true;
        return false;
    }));
    QString status;
    TPairDeviceSyncChannel channel(manager.get());
    auto synchronizer = std::make_unique<TXoDBSynchronizer>(
        &channel, file, TUpdateSyncProgressProc(), [&](const QString& AStatus, bool) { status = AStatus; }, false,
        Compact(phoneInfo), TSynchronizeDirection::Bidirectional, phone.Id());
    synchronizer->Synchronize();

    // The phone answers each change set, then sends its contacts and ends.
    QStringList receivedByPhone;
    int nextSteps = 0;
    const bool finished = WaitUntil(
        [&] {
            const QJsonObject event = phone.WaitFor(QStringLiteral("msg"), 50);
            if (!event.isEmpty()) {
                const QString command = event.value("c").toString();
                receivedByPhone << command << event.value("m").toString();
                if (command.startsWith(QLatin1String("T_")))
                    phoneSend(QStringLiteral("NextStep"), QStringLiteral("NextStep"));
                else if (command == QLatin1String("NextStep") && ++nextSteps == 1)
                    phoneSend(QStringLiteral("T_Contact"), Compact(phoneContacts));
                else if (command == QLatin1String("NextStep"))
                    phoneSend(QStringLiteral("Done"), QStringLiteral("Done"));
            }
            return synchronizer->Completed() || synchronizer->Failed();
        },
        30000);
    ASSERT_TRUE(finished) << qPrintable(receivedByPhone.join(QLatin1Char('\n')));
    EXPECT_TRUE(synchronizer->Completed()) << qPrintable(status);
    EXPECT_EQ(status, QStringLiteral("Synchronization is completed."));

    // What crossed: the program's password record (its secret as stored) went
    // out; the phone's contact came in with its GUID, in the default folder.
    EXPECT_TRUE(receivedByPhone.contains(QStringLiteral("T_Password")));
    QString name;
    conn.ExecuteBound(QStringLiteral("SELECT c.C_FullName FROM T_Contact c, T_InfoFolder i, T_Folder f WHERE "
                                     "c.C_GUID = ? AND i.C_InfoTypeID = ? AND i.C_InfoID = c.C_ID AND "
                                     "i.C_FolderID = f.C_ID AND f.C_IsDefault = 1"),
                      {contactGUID, contactType}, [&](const QVariantList& ARow) { name = ARow[0].toString(); });
    EXPECT_EQ(name, QStringLiteral("From the phone"));
    // Every message both ways, and the welcomes.
    QStringList wire = receivedByPhone + sentByPhone;
    for (const QJsonObject& event : phone.Events(QStringLiteral("welcome-in")))
        wire << event.value("text").toString();
    for (const QJsonObject& event : phone.Events(QStringLiteral("welcome")))
        wire << Compact(event);
    const QString all = wire.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(KPassword));
    EXPECT_FALSE(all.contains(KClearSecret));
    EXPECT_FALSE(all.contains(QStringLiteral("\"Id\"")));
    EXPECT_EQ(all.contains(TPasswordDataSetConverter::EncodeText(KClearSecret, KPassword, true)), sameKey);

    EndDesk(synchronizer, manager, conn);
    EXPECT_TRUE(guard.Violations().isEmpty()) << qPrintable(guard.Violations().join(QLatin1Char('\n')));
}

} // namespace

TEST(PairPhoneSyncTest, PairsAndSynchronisesARealFileWithoutPasswordOrClearSecretOnTheWire)
{
    SynchroniseWithThePhone(KPassword);
}

TEST(PairPhoneSyncTest, APhoneWhoseKeyCheckDiffersGetsNoSecret)
{
    SynchroniseWithThePhone(QStringLiteral("Another-Pass-7"));
}

// The phone's app sleeps while its connection to the program stays: it runs
// its side of a sync blind, and nothing the program sends reaches it. The
// run fails, says so, and leaves the data file as it was.
TEST(PairPhoneSyncTest, ARunWhoseMessagesDoNotReachThePhoneFailsAndCommitsNothing)
{
    TLoopbackGuard guard;
    TTestDir dir;
    TqvFIBConnection conn;
    TSyncDataFile file;
    ASSERT_NO_FATAL_FAILURE(OpenDeskFile(dir, conn, file));
    conn.BeginTrans();
    conn.ExecuteBound(QStringLiteral("UPDATE T_Common SET C_GUID = ?"), {file.GUID});
    conn.CommitTrans();
    const auto count = [&](const QString& ASQL) { return CountOf(conn, ASQL); };
    const int contactsBefore = count(QStringLiteral("SELECT COUNT(*) FROM T_Contact"));
    const int syncInfoBefore = count(QStringLiteral("SELECT COUNT(*) FROM T_SyncInfo"));

    auto manager = DeskManager(file);
    TPairEventRecorder recorder(*manager);
    TPhone phone;
    ASSERT_NO_FATAL_FAILURE(PairThroughAnnouncement(*manager, recorder, phone));

    const QJsonObject phoneInfo = PhoneInfo();
    const QJsonObject phoneContacts = PhoneContacts(NewGUID(), QStringLiteral("From the phone"));

    // The program agreed to the phone's request and waits as the participant.
    TParticipantRun run(*manager, file, phoneInfo, phone.Id());
    std::unique_ptr<TXoDBSynchronizer>& synchronizer = run.Synchronizer;
    const QString& status = run.Status;
    const bool& done = run.Done;

    // The phone's app sleeps; its connection to the program stays and runs
    // the phone's side without waiting for any answer.
    phone.Command({{"cmd", "sleep"}});
    ASSERT_FALSE(phone.WaitFor(QStringLiteral("asleep")).isEmpty());
    const double moment = Now();
    for (const auto& [command, payload] : QList<QPair<QString, QString>>{
             {"SyncTime",
              QStringLiteral("{\"LocalToRemote\":%1,\"RemoteToLocal\":%1}").arg(QString::number(moment, 'g', 17))},
             {"T_Contact", Compact(phoneContacts)},
             {"NextStep", "NextStep"},
             {"Done", "Done"}})
        phone.Command({{"cmd", "send"}, {"c", command}, {"m", payload}});
    ASSERT_TRUE(WaitUntil([&] { return synchronizer->Completed() || synchronizer->Failed(); }, 30000))
        << qPrintable(manager->GetDebugLog());
    EXPECT_TRUE(synchronizer->Failed());
    EXPECT_FALSE(synchronizer->Completed());
    EXPECT_FALSE(done);
    EXPECT_EQ(status, TXoDBSynchronizer::SyncFailedStatus());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_Contact")), contactsBefore);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_SyncInfo")), syncInfoBefore);

    EndDesk(synchronizer, manager, conn);
    EXPECT_TRUE(guard.Violations().isEmpty()) << qPrintable(guard.Violations().join(QLatin1Char('\n')));
}

// The phone asked for a run and the program agreed; the phone sent its first
// change set. Then a peer at another address takes the phone's (public) id:
// it connects with it, and its own server answers as the phone, so the
// component takes that address for the phone's. The run talks to one peer:
// it fails at once, commits nothing, sends nothing more to either side, and
// says why, naming the address that now answers.
TEST(PairPhoneSyncTest, APeerThatTakesThePhonesIdDuringARunGetsNothingAndTheRunCommitsNothing)
{
    TLoopbackGuard guard;
    TTestDir dir;
    TqvFIBConnection conn;
    TSyncDataFile file;
    ASSERT_NO_FATAL_FAILURE(OpenDeskFile(dir, conn, file));
    conn.BeginTrans();
    conn.ExecuteBound(QStringLiteral("UPDATE T_Common SET C_GUID = ?"), {file.GUID});
    // The desk's three contacts.
    for (const QString& name : {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")}) {
        const int id = static_cast<int>(conn.Gen_ID(QStringLiteral("G_Contact_ID")));
        conn.ExecuteBound(
            QStringLiteral("INSERT INTO T_Contact (C_ID, C_Private, C_CreationTime, C_LastModificationTime, C_GUID, "
                           "C_DeletedFlag, C_AttachmentFlag, C_PhotoFlag, C_Priority, C_FullNameOrder, C_TitleOrder, "
                           "C_Gender, C_BirthdayCalendarID, C_RemindBirthday, C_AnniversaryCalendarID, "
                           "C_RemindAnniversary, C_MailingAddressType, C_FullName) VALUES (?, 0, ?, ?, ?, 0, 0, 0, 2, "
                           "0, 0, 0, (SELECT MIN(C_ID) FROM T_Calendar), 0, (SELECT MIN(C_ID) FROM T_Calendar), 0, 0, ?)"),
            {id, Now(), Now(), QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), name});
        conn.ExecuteBound(QStringLiteral("INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) SELECT ?, ?, "
                                         "C_ID FROM T_Folder WHERE C_InfoTypeID = ? AND C_IsDefault = 1"),
                          {TXoDBSyncChangeSets::KindTypeID(TSyncStep::Contact), id,
                           TXoDBSyncChangeSets::KindTypeID(TSyncStep::Contact)});
    }
    conn.CommitTrans();
    const auto count = [&](const QString& ASQL) { return CountOf(conn, ASQL); };
    const int syncInfoBefore = count(QStringLiteral("SELECT COUNT(*) FROM T_SyncInfo"));

    auto manager = DeskManager(file);
    TPairEventRecorder recorder(*manager);
    TPhone phone;
    // (the phone's own connection is up and heard once it has the welcome)
    ASSERT_NO_FATAL_FAILURE(PairThroughAnnouncement(*manager, recorder, phone));

    const QString phoneContact = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QJsonObject phoneInfo = PhoneInfo();
    const QJsonObject phoneContacts = PhoneContacts(phoneContact, QStringLiteral("From the peer"));

    // The phone asked and the program agreed: it runs as the participant.
    TParticipantRun run(*manager, file, phoneInfo, phone.Id());
    std::unique_ptr<TXoDBSynchronizer>& synchronizer = run.Synchronizer;
    const QString& status = run.Status;
    const bool& done = run.Done;
    // The phone sends the run's moments and its first change set; the
    // program takes it and answers.
    const double moment = Now();
    phone.Command({{"cmd", "send"},
                   {"c", "SyncTime"},
                   {"m", QStringLiteral("{\"LocalToRemote\":%1,\"RemoteToLocal\":%1}").arg(QString::number(moment, 'g', 17))}});
    phone.Command({{"cmd", "send"}, {"c", "T_Contact"}, {"m", Compact(phoneContacts)}});
    ASSERT_FALSE(phone.WaitFor(QStringLiteral("msg"), 30000, [](const QJsonObject& AEvent) {
                          return AEvent.value("c").toString() == QLatin1String("NextStep");
                      }).isEmpty())
        << qPrintable(phone.Transcript()) << qPrintable(manager->GetDebugLog());
    ASSERT_TRUE(synchronizer->Synchronizing());

    // The peer: the phone double under the phone's id and welcome at
    // 127.0.0.2 (its servers on ports the phone does not hold).
    TPhone peer({"--id", phone.Id(), "--address", "127.0.0.2", "--ports", "2330-2399"});
    ASSERT_TRUE(peer.Started());
    const int phoneMessagesAtTheChange = static_cast<int>(phone.Events(QStringLiteral("msg")).size());
    peer.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
    ASSERT_TRUE(WaitUntil([&] {
        return manager->GetDebugLog().contains(QStringLiteral("已证实: ") + phone.Id() + QStringLiteral(" 127.0.0.2"));
    }, 30000)) << qPrintable(manager->GetDebugLog());
    // The peer goes on where the phone stood, answering as the phone would.
    peer.Command({{"cmd", "send"}, {"c", "NextStep"}, {"m", "NextStep"}, {"mid", "100"}, {"retry", 200}});
    int next = 100;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QJsonObject event = peer.WaitFor(QStringLiteral("msg"), 50);
            if (event.value("c").toString().startsWith(QLatin1String("T_")))
                peer.Command({{"cmd", "send"}, {"c", "NextStep"}, {"m", "NextStep"}, {"mid", QString::number(++next)}});
            return synchronizer->Completed() || synchronizer->Failed();
        },
        30000))
        << qPrintable(manager->GetDebugLog());
    // The peer has gone on for a while: nothing of the run reached it.
    peer.Command({{"cmd", "send"}, {"c", "Done"}, {"m", "Done"}, {"mid", QString::number(++next)}, {"retry", 200}});
    ASSERT_FALSE(peer.WaitFor(QStringLiteral("acked"), 30000).isEmpty()) << qPrintable(manager->GetDebugLog());

    EXPECT_TRUE(synchronizer->Failed());
    EXPECT_FALSE(synchronizer->Completed());
    EXPECT_FALSE(done);
    // The user is told why, with the address that answers now.
    EXPECT_TRUE(status.contains(QStringLiteral("127.0.0.2"))) << qPrintable(status);
    EXPECT_NE(status, TXoDBSynchronizer::SyncFailedStatus());
    // Nothing was committed: the desk has its three contacts, not the
    // peer's, and no moment of a run.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_Contact")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_SyncInfo")), syncInfoBefore);
    // Nothing was sent after the change: the peer got no message of the
    // program, and the phone nothing more.
    for (const QJsonObject& event : peer.Events(QStringLiteral("msg")))
        ADD_FAILURE() << "the peer got " << qPrintable(event.value("c").toString());
    EXPECT_EQ(phone.Events(QStringLiteral("msg")).size(), phoneMessagesAtTheChange) << qPrintable(phone.Transcript());

    EndDesk(synchronizer, manager, conn);
    EXPECT_TRUE(guard.Violations().isEmpty()) << qPrintable(guard.Violations().join(QLatin1Char('\n')));
}
