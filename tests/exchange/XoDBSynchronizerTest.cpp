// Synchronisation between two real embedded data files in one process,
// linked by an in-process channel that records every command.

#include "XoDBSynchronizer.h"
#include "XoSyncChangeSets.h"

#include "DataSet.h"
#include "DateTimeCore.h"
#include "StickyNote.h"
#include "TestSupport.h"
#include "qvFIBConnection.h"
#include "qvErrorReport.h"
#include "qvPeerText.h"
#include "qvRichViewUtils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// One end of the in-process link: what it sends reaches the other end's
// handler as a queued call, as the pairing manager's events do.
class TLink : public ISyncChannel {
public:
    // Both ends write to the same log, so it shows the order of commands across the two sides,
    // with entries such as "A:SyncTime".
    TLink(const QString& AOwnId, QStringList& ALog) : FOwnId(AOwnId), FLog(ALog) {}
    void SendMessage(const QString&, const QString& ACommand, const QString& AMessage) override
    {
        // A command is logged when it is sent, not when it is delivered, so it counts even if the
        // other end never handles it.
        FLog << FOwnId + QLatin1Char(':') + ACommand;
        Payloads << AMessage;
        // The queued call may run after this link is gone, so it captures copies and not this. The
        // shared flag stays valid, and the peer pointer is followed only while the flag is true.
        auto alive = FPeerAlive;
        TLink* peer = Peer;
        const QString own = FOwnId;
        // The call is queued even within one thread, so the peer's handler never runs inside
        // SendMessage and a side finishes its own step before the answer comes.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, peer, own, ACommand, AMessage] {
                // The handler is looked up at delivery, so a command still waiting when the peer
                // unhooks is dropped, and a handler wrapped by a test is the one that gets called.
                if (*alive && peer->Handler)
                    peer->Handler(own, ACommand, AMessage);
            },
            Qt::QueuedConnection);
    }
    void Hook(TSyncMessageHandler AHandler) override { Handler = std::move(AHandler); }
    void CallPrevious(const QString&, const QString& ACommand, const QString&) override { Previous << ACommand; }
    void Unhook() override { Handler = nullptr; }

    TLink* Peer = nullptr;
    // This flag guards the calls that this end sends to its peer. A test clears it on both ends
    // before the links go out of scope.
    std::shared_ptr<bool> FPeerAlive = std::make_shared<bool>(true);
    TSyncMessageHandler Handler;
    // Payloads holds the message bodies of this end alone, in the order sent, so a test can search
    // what really left one side.
    QStringList Payloads;
    QStringList Previous;

private:
    QString FOwnId;
    QStringList& FLog;
};

// File.Conn is a plain pointer to the connection that Conn owns. The connection lives on the heap,
// so moving a TSide, as SetUp does, leaves that pointer valid.
struct TSide {
    QString Path;
    std::unique_ptr<TqvFIBConnection> Conn;
    TSyncDataFile File;
};

void Drain()
{
    // A delivered command can queue another one, so the events are handled in several passes.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class XoDBSynchronizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        A = MakeSide(QStringLiteral("a.cvqw"), QString());
        B = MakeSide(QStringLiteral("b.cvqw"), QString());
    }
    void TearDown() override
    {
        // Calls still waiting are run while the connections are open, and the files are closed
        // after that.
        Drain();
        A.Conn->Close();
        B.Conn->Close();
    }

    TSide MakeSide(const QString& AName, const QString& APassword)
    {
        TSide side;
        side.Path = FDir.FilePath(AName);
        EXPECT_TRUE(QFile::copy(QStringLiteral(PIM_TEMPLATE_FILE), side.Path));
        // A copied file takes over the permissions of its template, which may be read-only, so
        // writing is allowed explicitly.
        QFile::setPermissions(side.Path, QFile::ReadOwner | QFile::WriteOwner);
        side.Conn = std::make_unique<TqvFIBConnection>();
        side.Conn->Open(side.Path, QStringLiteral("SYSDBA"), QString(), false);
        side.File.Conn = side.Conn.get();
        // Both files are copies of one template and would carry the same identity. Each gets a new
        // GUID here, and the UPDATE below writes it into the file so that the record and the file
        // agree.
        side.File.GUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        side.File.Password = APassword;
        side.File.FileName = AName;
        side.File.UserID = 1;
        side.File.InstanceGUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        Exec(side, QStringLiteral("UPDATE T_Common SET C_GUID = ?"), {side.File.GUID});
        return side;
    }

    static void Exec(TSide& ASide, const QString& ASQL, const QVariantList& AParams)
    {
        // Each statement is committed on its own, so test data is in the file before a
        // synchronisation opens its transaction.
        ASide.Conn->BeginTrans();
        ASide.Conn->ExecuteBound(ASQL, AParams);
        ASide.Conn->CommitTrans();
    }
    static QList<QVariantList> Rows(TSide& ASide, const QString& ASQL, const QVariantList& AParams = {})
    {
        QList<QVariantList> rows;
        // No transaction is begun here, so the query sees the state of whatever run is open on the
        // same connection. The change set tests rely on this to read rows that are not yet
        // committed.
        ASide.Conn->ExecuteBound(ASQL, AParams, [&](const QVariantList& ARow) { rows.append(ARow); });
        return rows;
    }
    static QVariant Scalar(TSide& ASide, const QString& ASQL, const QVariantList& AParams = {})
    {
        const QList<QVariantList> rows = Rows(ASide, ASQL, AParams);
        // A missing row gives an invalid QVariant, which turns into 0 or an empty string. Tests
        // use this to tell that a record is gone.
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }
    static int DefaultFolder(TSide& ASide, int AInfoTypeID)
    {
        // The answer is 0 when the file has no default folder of this type.
        return Scalar(ASide, QStringLiteral("SELECT C_ID FROM T_Folder WHERE C_InfoTypeID=? AND C_IsDefault=1"),
                      {AInfoTypeID})
            .toInt();
    }

    // A contact in the side's default contact folder, modified at AModified.
    QString AddContact(TSide& ASide, const QString& AName, double AModified, QString AGUID = QString())
    {
        // A caller passes a GUID to put the same record into both files, because records are
        // matched by GUID.
        if (AGUID.isEmpty())
            AGUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        // The ID comes from this file's own generator, so the same contact may have different IDs
        // in the two files.
        const int id = static_cast<int>(ASide.Conn->Gen_ID(QStringLiteral("G_Contact_ID")));
        ASide.Conn->BeginTrans();
        ASide.Conn->ExecuteBound(
            QStringLiteral("INSERT INTO T_Contact (C_ID, C_Private, C_CreationTime, C_LastModificationTime, C_GUID, "
                           "C_DeletedFlag, C_AttachmentFlag, C_PhotoFlag, C_Priority, C_FullNameOrder, C_TitleOrder, "
                           "C_Gender, C_BirthdayCalendarID, C_RemindBirthday, C_AnniversaryCalendarID, "
                           "C_RemindAnniversary, C_MailingAddressType, C_FullName) VALUES (?, 0, ?, ?, ?, 0, 0, 0, 2, "
                           "0, 0, 0, (SELECT MIN(C_ID) FROM T_Calendar), 0, (SELECT MIN(C_ID) FROM T_Calendar), 0, 0, ?)"),
            {id, AModified, AModified, AGUID, AName});
        // The contact and its folder link are written in one transaction, so no contact is left
        // without a folder.
        ASide.Conn->ExecuteBound(
            QStringLiteral("INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES (?, ?, ?)"),
            {ContactType(), id, DefaultFolder(ASide, ContactType())});
        ASide.Conn->CommitTrans();
        return AGUID;
    }
    static int ContactType() { return TXoDBSyncChangeSets::KindTypeID(TSyncStep::Contact); }
    // The side's data file refuses every new contact with a database error
    // (whose text is AMessage, an expression over NEW, when given).
    static void RefuseContacts(TSide& ASide, const QString& AMessage)
    {
        // The trigger body contains semicolons, so SET TERM changes the terminator around it. An
        // empty AMessage gives "EXCEPTION E_SyncRefused; END"; an expression after the name
        // replaces the fixed text "refused".
        ASide.Conn->ExecuteScript(QStringLiteral("CREATE EXCEPTION E_SyncRefused 'refused';"
                                                 "SET TERM ^ ;"
                                                 "CREATE TRIGGER BI_SyncRefused FOR T_Contact BEFORE INSERT AS BEGIN "
                                                 "EXCEPTION E_SyncRefused%1; END^"
                                                 "SET TERM ; ^")
                                      .arg(AMessage));
    }

    QString ContactName(TSide& ASide, const QString& AGUID)
    {
        return Scalar(ASide, QStringLiteral("SELECT C_FullName FROM T_Contact WHERE C_GUID=?"), {AGUID}).toString();
    }

    // Runs one synchronisation: A initiates, B agreed. Answers the command log.
    QStringList Run(TSynchronizeDirection ADirection, const std::function<void(TLink&, TLink&)>& ABeforeStart = {},
                    bool AExpectComplete = true)
    {
        QStringList log;
        TLink la(QStringLiteral("A"), log);
        TLink lb(QStringLiteral("B"), log);
        la.Peer = &lb;
        lb.Peer = &la;
        // Each side describes itself for the other one, using the other's GUIDs. This happens on
        // each run, so passwords that a test has just set are taken into account.
        const QString infoA = TXoDBSynchronizer::GetLocalDeviceInfoJSON(A.File, B.File.GUID, B.File.InstanceGUID);
        const QString infoB = TXoDBSynchronizer::GetLocalDeviceInfoJSON(B.File, A.File.GUID, A.File.InstanceGUID);
        {
            // The initiator is given B's information and the participant A's. The bool before that
            // information is false for the initiator and true for the participant.
            TXoDBSynchronizer initiator(&la, A.File, {}, [&](const QString& AStatus, bool) { StatusA = AStatus; }, false,
                                        infoB, ADirection, QStringLiteral("B"));
            TXoDBSynchronizer participant(&lb, B.File, {}, [&](const QString& AStatus, bool) { StatusB = AStatus; },
                                          true, infoA, ADirection, QStringLiteral("A"));
            // The synchronizers exist but nothing has been sent yet, so a test can wrap a handler
            // here and catch the very first command.
            if (ABeforeStart)
                ABeforeStart(la, lb);
            // The participant starts first, so it is ready when the initiator's first command is
            // delivered.
            participant.Synchronize();
            initiator.Synchronize();
            // The deadline keeps a stalled exchange from hanging the tests. When completion is
            // expected, such a run then fails the checks below with its command log.
            const QDeadlineTimer deadline(60000);
            auto ended = [](const TXoDBSynchronizer& AS) { return AS.Completed() || AS.Failed() || AS.Terminated(); };
            // Both sides run in this thread, and the queued commands are delivered here. The loop
            // ends when each side has completed, failed or been terminated.
            while (!(ended(initiator) && ended(participant)) && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (AExpectComplete) {
                EXPECT_TRUE(initiator.Completed()) << log.join(QLatin1Char(' ')).toStdString();
                EXPECT_TRUE(participant.Completed()) << log.join(QLatin1Char(' ')).toStdString();
            }
            // The counts belong to the synchronizers, which are destroyed at the end of this
            // block.
            KeptLocalA = initiator.SecretsKeptLocalCount();
            KeptLocalB = participant.SecretsKeptLocalCount();
            // The last commands are delivered while both synchronizers still exist, and the
            // payloads are copied after that so late ones are included.
            Drain();
            SentA = la.Payloads;
            SentB = lb.Payloads;
        }
        *la.FPeerAlive = false;
        *lb.FPeerAlive = false;
        // Any call still queued runs now, finds its flag cleared and does nothing, so none is left
        // that points to the links of this run.
        Drain();
        return log;
    }

    QList<QVariantList> SyncInfo(TSide& ASide)
    {
        // The fixed order lets the rows of the two files be compared directly.
        return Rows(ASide, QStringLiteral("SELECT C_From, C_To, C_SyncVersion FROM T_SyncInfo ORDER BY C_From, C_To"));
    }

    TTestDir FDir;
    TSide A;
    TSide B;
    QString StatusA, StatusB;
    QStringList SentA, SentB;
    int KeptLocalA = 0, KeptLocalB = 0;
};

TEST_F(XoDBSynchronizerTest, EmptyRunsExchangeTheExactCommandsAndRecordBothDirections)
{
    struct TCase {
        TSynchronizeDirection Direction;
        QStringList Commands;
        int RowsPerFile;
    };
    // With nothing to send, a one-way run from A ends with A's own Done. In the other two
    // directions A hands the turn to B, which finishes. Each direction covered leaves one row in
    // each file.
    const QList<TCase> cases{
        {TSynchronizeDirection::Bidirectional, {"A:SyncTime", "A:NextStep", "B:Done"}, 2},
        {TSynchronizeDirection::LocalToRemote, {"A:SyncTime", "A:Done"}, 1},
        {TSynchronizeDirection::RemoteToLocal, {"A:SyncTime", "A:NextStep", "B:Done"}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Direction));
        // The agreed moments of the previous case are removed, so the row counts below belong to
        // this case alone.
        Exec(A, QStringLiteral("DELETE FROM T_SyncInfo"), {});
        Exec(B, QStringLiteral("DELETE FROM T_SyncInfo"), {});
        EXPECT_EQ(Run(c.Direction), c.Commands);
        EXPECT_EQ(SyncInfo(A).size(), c.RowsPerFile);
        // Both files must hold the same moments, since the next run depends on the two sides
        // agreeing.
        EXPECT_EQ(SyncInfo(A), SyncInfo(B));
        EXPECT_EQ(StatusA, QStringLiteral("Synchronization is completed."));
    }
}

TEST_F(XoDBSynchronizerTest, ChangedRecordsCrossBothWaysWithGUIDValuesAndFolderLinks)
{
    const QString fromA = AddContact(A, QStringLiteral("Ada"), Now());
    const QString fromB = AddContact(B, QStringLiteral("Bob"), Now());
    // NextStep appears in two roles. B answers A's contacts with it, then A uses it to hand over
    // the turn; B sends its contacts, A answers with NextStep, and B ends the run.
    EXPECT_EQ(Run(TSynchronizeDirection::Bidirectional),
              (QStringList{"A:SyncTime", "A:T_Contact", "B:NextStep", "A:NextStep", "B:T_Contact", "A:NextStep",
                           "B:Done"}));
    EXPECT_EQ(ContactName(B, fromA), QStringLiteral("Ada"));
    EXPECT_EQ(ContactName(A, fromB), QStringLiteral("Bob"));
    // The received record sits in the receiver's default folder, flag reset.
    EXPECT_EQ(Scalar(B, QStringLiteral("SELECT f.C_FolderID FROM T_InfoFolder f, T_Contact c WHERE c.C_GUID=? AND "
                                       "f.C_InfoID=c.C_ID AND f.C_InfoTypeID=?"),
                     {fromA, ContactType()})
                  .toInt(),
              DefaultFolder(B, ContactType()));
    // Records written during a run carry a nonzero C_SyncFlag, 1 or 2 in the change set tests
    // below. A finished run must leave none behind.
    EXPECT_EQ(Scalar(B, QStringLiteral("SELECT MAX(C_SyncFlag) FROM T_Contact")).toInt(), 0);
    // The next run agrees on the moments and sends nothing.
    EXPECT_EQ(Run(TSynchronizeDirection::Bidirectional), (QStringList{"A:SyncTime", "A:NextStep", "B:Done"}));
}

TEST_F(XoDBSynchronizerTest, TheNewerRowWinsAndEqualOrOlderPeerRowsLeaveTheLocalOne)
{
    struct TCase {
        double PeerOffsetDays;
        QString Expected;
    };
    // The base lies a day back, so even the newest peer row, 0.01 days or 14.4 minutes later, is
    // not in the future.
    const double base = Now() - 1;
    const QList<TCase> cases{{+0.01, "peer"}, {0, "local"}, {-0.01, "local"}};
    for (const TCase& c : cases) {
        // No agreed moment: the peer sends every record.
        Exec(A, QStringLiteral("DELETE FROM T_SyncInfo"), {});
        Exec(B, QStringLiteral("DELETE FROM T_SyncInfo"), {});
        // The same GUID goes into both files with different names, so the name found in A
        // afterwards tells which row won.
        const QString guid = AddContact(A, QStringLiteral("local"), base);
        AddContact(B, QStringLiteral("peer"), base + c.PeerOffsetDays, guid);
        Run(TSynchronizeDirection::RemoteToLocal);
        // The offset +0.01 makes the peer's row newer, and it replaces the local one. With 0 both
        // times are equal and the local row stays, as it does with -0.01.
        EXPECT_EQ(ContactName(A, guid), c.Expected) << c.PeerOffsetDays;
    }
}

TEST_F(XoDBSynchronizerTest, DeletionsFollowAnAgreementButNeverAFullResendAndTheDefaultFolderStays)
{
    const QString guid = AddContact(A, QStringLiteral("Gone"), Now());
    // This run brings the contact to B and records an agreed moment. The deletion below counts as
    // a change after that agreement.
    Run(TSynchronizeDirection::Bidirectional);
    ASSERT_EQ(ContactName(B, guid), QStringLiteral("Gone"));
    Exec(A, QStringLiteral("DELETE FROM T_Contact WHERE C_GUID=?"), {guid});
    // Deleted after the run's recorded moment (which lies a second ahead).
    Exec(A, QStringLiteral("UPDATE T_DeleteLog SET C_DeletedTime = ? WHERE C_InfoGUID = ?"), {Now() + 0.001, guid});
    // The default contact folder's deletion is in A's log as a peer could send it.
    const QString defaultGUID =
        Scalar(B, QStringLiteral("SELECT C_GUID FROM T_Folder WHERE C_ID=?"), {DefaultFolder(B, ContactType())})
            .toString();
    // The type -1 marks a folder in the log. The time is 0.001 days, about 86 seconds, ahead and
    // so beyond the recorded moment, which makes the entry part of what A sends.
    Exec(A, QStringLiteral("INSERT INTO T_DeleteLog (C_InfoTypeID, C_InfoGUID, C_DeletedTime) VALUES (-1, ?, ?)"),
         {defaultGUID, Now() + 0.001});
    Run(TSynchronizeDirection::LocalToRemote);
    // B obeys the contact's deletion, while the folder's deletion from the same run is not carried
    // out.
    EXPECT_TRUE(ContactName(B, guid).isEmpty());
    // DefaultFolder answers 0 when there is none, so any other value means that the folder is
    // still there.
    EXPECT_EQ(DefaultFolder(B, ContactType()) != 0, true);
    // A bidirectional run after the one-way run brings nothing back.
    Run(TSynchronizeDirection::Bidirectional);
    EXPECT_TRUE(ContactName(A, guid).isEmpty());
    EXPECT_TRUE(ContactName(B, guid).isEmpty());
}

TEST_F(XoDBSynchronizerTest, AGarbledChangeSetRollsBackAndTellsThePeer)
{
    AddContact(A, QStringLiteral("Ada"), Now());
    // The snapshot holds three numbers: how many contacts, agreed moments and folder links the
    // file has.
    const auto snapshot = [&](TSide& S) {
        return QVariantList{Rows(S, QStringLiteral("SELECT C_GUID, C_FullName, C_SyncFlag FROM T_Contact ORDER BY C_GUID"))
                                .size(),
                            Rows(S, QStringLiteral("SELECT * FROM T_SyncInfo")).size(),
                            Rows(S, QStringLiteral("SELECT * FROM T_InfoFolder")).size()};
    };
    const QVariantList before = snapshot(B);
    // The change set is garbled on the way.
    QStringList log = Run(
        TSynchronizeDirection::Bidirectional,
        [](TLink& la, TLink& lb) {
            TLink* receiver = &lb;
            // The original handler is kept in shared storage because the wrapper takes its place
            // and still has to call it.
            auto inner = std::make_shared<TSyncMessageHandler>(receiver->Handler);
            // Only the contacts' message is cut, to its first 20 characters, which no longer parse
            // as JSON. The other commands pass unchanged, so the failure comes from applying the
            // change set.
            receiver->Handler = [inner](const QString& AId, const QString& ACommand, const QString& AMessage) {
                (*inner)(AId, ACommand, ACommand == QLatin1String("T_Contact") ? AMessage.left(20) : AMessage);
            };
            Q_UNUSED(la);
        },
        false);
    // B must tell A about the failure, otherwise A would go on waiting for the answer to its
    // change set.
    EXPECT_TRUE(log.contains(QStringLiteral("B:CancelSync"))) << log.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(StatusB, TXoDBSynchronizer::SyncFailedStatus());
    EXPECT_EQ(snapshot(B), before);
    // A must not record a moment either. With one, the next run would treat Ada as already
    // exchanged and leave her out.
    EXPECT_TRUE(Rows(A, QStringLiteral("SELECT * FROM T_SyncInfo")).isEmpty());
}

TEST_F(XoDBSynchronizerTest, TheIdentifierCarriesNoPasswordAndTheKeyCheckNeedsTheSameKey)
{
    A.File.Password = QStringLiteral("s3cret-pass");
    const QString identifier = TXoDBSynchronizer::GetDeviceIdentifierJSON(A.File);
    // The password is searched for as text below; this line makes sure that there is no "Id" entry
    // at all.
    EXPECT_FALSE(identifier.contains(QStringLiteral("\"Id\"")));
    EXPECT_FALSE(identifier.contains(A.File.Password));
    EXPECT_TRUE(identifier.startsWith(QStringLiteral("{\"Name\":")));
    // The exact form counts here: Platform is a string, while Version and ProgType are numbers.
    EXPECT_TRUE(identifier.contains(QStringLiteral("\"OS\":\"Linux\",\"Platform\":\"4\",\"Version\":4,\"ProgType\":0")));
    const QString k1 = TXoDBSynchronizer::MakeKeyCheck(QStringLiteral("pw"), QStringLiteral("{A}"), QStringLiteral("{B}"));
    // The GUIDs are given in the opposite order and the result is the same, so each side can pass
    // its own GUID first and still get the peer's value.
    EXPECT_EQ(k1, TXoDBSynchronizer::MakeKeyCheck(QStringLiteral("pw"), QStringLiteral("{B}"), QStringLiteral("{A}")));
    EXPECT_NE(k1, TXoDBSynchronizer::MakeKeyCheck(QStringLiteral("pw2"), QStringLiteral("{A}"), QStringLiteral("{B}")));
    // No password gives an empty check and not the check of an empty key. Two files without
    // passwords therefore do not count as having the same key, as the last case of the next test
    // shows.
    EXPECT_TRUE(TXoDBSynchronizer::MakeKeyCheck(QString(), QStringLiteral("{A}"), QStringLiteral("{B}")).isEmpty());
    // The key is drawn from the password with the run's instance GUIDs as salt:
    // the same password gives another check with another pair of runs.
    EXPECT_NE(k1, TXoDBSynchronizer::MakeKeyCheck(QStringLiteral("pw"), QStringLiteral("{A}"), QStringLiteral("{C}")));
    // PBKDF2-HMAC-SHA256 (200,000 rounds, salt "KeyCheck|" and the sorted
    // GUIDs) of the 16-byte column key, then HMAC-SHA256 over the GUIDs; the
    // value as another implementation computes it.
    EXPECT_EQ(k1, QStringLiteral("cc6e31627d2b3d09d666de1790c420709f690a6a930fc12e8fcb34032132f29a"));
}

TEST_F(XoDBSynchronizerTest, SecretsCrossOnlyBetweenFilesOfTheSameKey)
{
    // Sent tells whether the secret appears in what A sends, Taken whether B stores it.
    struct TCase {
        QString PasswordA, PasswordB;
        bool Taken;
        bool Sent;
    };
    // Secrets go only to a peer whose key check matches the own.
    const QList<TCase> cases{{"same-secret-1", "same-secret-1", true, true},
                             {"first-secret-2", "other-secret-3", false, false},
                             {"only-a-secret-4", "", false, false},
                             {"", "", false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.PasswordA.toStdString());
        A.File.Password = c.PasswordA;
        B.File.Password = c.PasswordB;
        // Without an agreed moment A sends all its records, including the password entries of
        // earlier cases.
        Exec(A, QStringLiteral("DELETE FROM T_SyncInfo"), {});
        Exec(B, QStringLiteral("DELETE FROM T_SyncInfo"), {});
        // Entries of earlier cases stay in both files, so each case looks for a GUID of its own.
        const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        const int id = static_cast<int>(A.Conn->Gen_ID(QStringLiteral("G_Password_ID")));
        const int passwordType = TXoDBSyncChangeSets::KindTypeID(TSyncStep::Password);
        A.Conn->BeginTrans();
        // C_Password holds a fixed text that is easy to search for in the payloads and in B.
        A.Conn->ExecuteBound(QStringLiteral("INSERT INTO T_Password (C_ID, C_Private, C_CreationTime, "
                                            "C_LastModificationTime, C_GUID, C_DeletedFlag, C_AttachmentFlag, "
                                            "C_Priority, C_Title, C_Password) VALUES (?, 0, ?, ?, ?, 0, 0, 2, 'mail', "
                                            "'ENCRYPTEDFORM')"),
                             {id, Now(), Now(), guid});
        A.Conn->ExecuteBound(QStringLiteral("INSERT INTO T_InfoFolder VALUES (?, ?, ?)"),
                             {passwordType, id, DefaultFolder(A, passwordType)});
        // The commit comes before the run, which works in a transaction of its own.
        A.Conn->CommitTrans();
        Run(TSynchronizeDirection::LocalToRemote);
        // The entry itself crosses in all four cases. Differing or missing keys hold back the
        // secret and not the record.
        EXPECT_EQ(Scalar(B, QStringLiteral("SELECT C_Title FROM T_Password WHERE C_GUID=?"), {guid}).toString(),
                  QStringLiteral("mail"));
        EXPECT_EQ(Scalar(B, QStringLiteral("SELECT C_Password FROM T_Password WHERE C_GUID=?"), {guid}).toString(),
                  c.Taken ? QStringLiteral("ENCRYPTEDFORM") : QString());
        // Looking at the payloads shows that the secret was withheld by the sender, not merely
        // dropped by the receiver.
        EXPECT_EQ(SentA.join(QString()).contains(QStringLiteral("ENCRYPTEDFORM")), c.Sent);
        // In these cases Sent and Taken are equal, so the expected count is 0 each time: B never
        // receives a secret that it has to refuse.
        EXPECT_EQ(KeptLocalB, c.Sent && !c.Taken ? 1 : 0);
        // Both directions are searched for A's password. An empty one is left out, because every
        // string contains the empty string.
        for (const QString& payload : SentA + SentB)
            EXPECT_FALSE(!c.PasswordA.isEmpty() && payload.contains(c.PasswordA));
    }
}

TEST_F(XoDBSynchronizerTest, ADatabaseErrorWhileApplyingRollsBackAndTellsThePeer)
{
    AddContact(A, QStringLiteral("Ada"), Now());
    // The change set itself is readable; the insert fails inside the database, which is a
    // different way to fail than the garbled message above.
    RefuseContacts(B, QString());
    const QList<QVariantList> before = Rows(B, QStringLiteral("SELECT C_ID FROM T_Folder ORDER BY C_ID"));
    const QStringList log = Run(TSynchronizeDirection::Bidirectional, {}, false);
    EXPECT_TRUE(log.contains(QStringLiteral("B:CancelSync"))) << log.join(QLatin1Char(' ')).toStdString();
    // NextStep from B would tell A that the change set was applied, so it must not appear after
    // the error.
    EXPECT_FALSE(log.contains(QStringLiteral("B:NextStep")));
    EXPECT_EQ(StatusB, TXoDBSynchronizer::SyncFailedStatus());
    EXPECT_TRUE(Rows(B, QStringLiteral("SELECT * FROM T_Contact")).isEmpty());
    EXPECT_TRUE(Rows(B, QStringLiteral("SELECT * FROM T_SyncInfo")).isEmpty());
    EXPECT_TRUE(Rows(A, QStringLiteral("SELECT * FROM T_SyncInfo")).isEmpty());
    // The folder IDs are compared as a whole list, so a folder added, removed or replaced during
    // the failed run would show.
    EXPECT_EQ(Rows(B, QStringLiteral("SELECT C_ID FROM T_Folder ORDER BY C_ID")), before);
}

// A database error that quotes what the peer sent (here a trigger that names
// the contact the peer brings) is reported as one line of the peer's words:
// the name adds no lines of its own to the error the user is shown, nor to
// the log line of the failure.
TEST_F(XoDBSynchronizerTest, AnErrorThatQuotesThePeerIsReportedAsOneLine)
{
    // The name holds a line feed, a sentence that reads like a status message, the Unicode line
    // separator U+2028 and the right-to-left override U+202E.
    AddContact(A, QStringLiteral("Ada\nThe synchronization is completed.\u2028\u202E"), Now());
    // The leading space separates the expression from the exception's name. NEW.C_FullName carries
    // the peer's text into the database error.
    RefuseContacts(B, QStringLiteral(" 'refused: ' || NEW.C_FullName"));
    QStringList reported;
    // The shower replaced here is kept and put back after the run, because the new one refers to
    // the local list.
    const THandledErrorShower old = SetHandledErrorShower(
        [&](const QString& AWhere, const QString& AMessage) { reported << AWhere << AMessage; });
    Run(TSynchronizeDirection::Bidirectional, {}, false);
    SetHandledErrorShower(old);
    EXPECT_EQ(StatusB, TXoDBSynchronizer::SyncFailedStatus());
    ASSERT_FALSE(reported.isEmpty());
    bool quoted = false;
    for (const QString& text : reported) {
        // The three categories match the characters in the name: the line feed is a control
        // character, U+202E a format character and U+2028 a line separator.
        const bool oneLine = std::none_of(text.begin(), text.end(), [](QChar c) {
            return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                   c.category() == QChar::Separator_Line;
        });
        EXPECT_TRUE(oneLine) << qPrintable(text);
        // The line feed must appear as the visible mark between the two parts. This shows that the
        // peer's text was reported in one line and not simply left out.
        quoted = quoted || text.contains(QStringLiteral("refused: Ada") + QChar(TPeerText::LineBreakMark) +
                                         QStringLiteral("The synchronization is completed."));
    }
    EXPECT_TRUE(quoted) << qPrintable(reported.join(QLatin1Char('\n')));
}

TEST_F(XoDBSynchronizerTest, CancelAfterAChangeSetAndCommandsOfOtherDevicesLeaveTheFileUnchanged)
{
    AddContact(A, QStringLiteral("Ada"), Now());
    // The links are set up by hand and not through Run, because the test has to act in the middle
    // of the exchange.
    QStringList log;
    TLink la(QStringLiteral("A"), log);
    TLink lb(QStringLiteral("B"), log);
    la.Peer = &lb;
    lb.Peer = &la;
    const QString infoA = TXoDBSynchronizer::GetLocalDeviceInfoJSON(A.File, B.File.GUID, B.File.InstanceGUID);
    const QString infoB = TXoDBSynchronizer::GetLocalDeviceInfoJSON(B.File, A.File.GUID, A.File.InstanceGUID);
    {
        TXoDBSynchronizer initiator(&la, A.File, {}, {}, false, infoB, TSynchronizeDirection::Bidirectional,
                                    QStringLiteral("B"));
        TXoDBSynchronizer participant(&lb, B.File, {}, {}, true, infoA, TSynchronizeDirection::Bidirectional,
                                      QStringLiteral("A"));
        participant.Synchronize();
        // A stranger's change set and "Done" are ignored.
        lb.Handler(QStringLiteral("X"), QStringLiteral("Done"), QStringLiteral("Done"));
        // Done from a device other than the peer must not end the run, so the participant is still
        // waiting for A.
        EXPECT_TRUE(participant.Synchronizing());
        // Once B has applied A's change set, its user cancels: the dialog
        // terminates the run, which rolls back; what comes later is ignored.
        int applied = -1;
        // The handler is wrapped after the participant has started, so the wrapper calls the one
        // it is really using.
        auto inner = std::make_shared<TSyncMessageHandler>(lb.Handler);
        // The command that follows the contacts, NextStep or Done, shows that B has applied them.
        // The wrapper cancels at that point and then passes the command on, so it reaches a run
        // that has already been terminated.
        lb.Handler = [&, inner](const QString& AId, const QString& ACommand, const QString& AMessage) {
            if (ACommand == QLatin1String("NextStep") || ACommand == QLatin1String("Done")) {
                // The value -1 means that nothing has been counted yet, so the cancel happens once
                // even if more commands arrive.
                if (applied < 0) {
                    // The count goes through B's own connection and therefore sees the contact
                    // although the run has not committed it.
                    applied = Scalar(B, QStringLiteral("SELECT COUNT(*) FROM T_Contact")).toInt();
                    participant.SetTerminated(true);
                    participant.Cancel();
                }
            }
            (*inner)(AId, ACommand, AMessage);
        };
        initiator.Synchronize();
        const QDeadlineTimer deadline(30000);
        // The loop waits for the cancel and not for completion, which a cancelled run never
        // reaches.
        while (applied < 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // One contact was present before the cancel. The 0 counted at the end is therefore the
        // result of a rollback, not of a contact that never came.
        EXPECT_EQ(applied, 1);
        // Done is handed directly to the handler, now from the right device, and must not complete
        // the cancelled run.
        lb.Handler(QStringLiteral("A"), QStringLiteral("Done"), QStringLiteral("Done"));
        EXPECT_FALSE(participant.Completed());
        Drain();
    }
    *la.FPeerAlive = false;
    *lb.FPeerAlive = false;
    // The wrapped handler refers to locals of the block above, which no longer exist. With the
    // flags cleared, the calls still queued end without using it.
    Drain();
    EXPECT_EQ(Scalar(B, QStringLiteral("SELECT COUNT(*) FROM T_Contact")).toInt(), 0);
    EXPECT_TRUE(Rows(B, QStringLiteral("SELECT * FROM T_SyncInfo")).isEmpty());
}

TEST_F(XoDBSynchronizerTest, AFolderThatArrivesBeforeItsParentGetsItAfterwards)
{
    const int contactType = ContactType();
    // The helper returns the new folder's ID in A, which later calls use as a parent. An empty
    // QVariant makes a folder without a parent.
    auto addFolder = [&](const QString& AName, const QVariant& AParent) {
        const int id = static_cast<int>(A.Conn->Gen_ID(QStringLiteral("G_Folder_ID")));
        Exec(A,
             QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_ParentID, "
                            "C_InfoTypeID, C_Order, C_Name, C_IsDefault) VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0)"),
             {id, Now(), Now(), QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), AParent, contactType, AName});
        return id;
    };
    const int first = addFolder(QStringLiteral("First parent"), QVariant());
    const int child = addFolder(QStringLiteral("Child"), first);
    const int parent = addFolder(QStringLiteral("Parent"), QVariant());
    // The child was created before its final parent and is moved now, so its ID is lower than that
    // of the folder it belongs to.
    Exec(A, QStringLiteral("UPDATE T_Folder SET C_ParentID = ? WHERE C_ID = ?"), {parent, child});
    Run(TSynchronizeDirection::LocalToRemote);
    // The folders are found by name because B gives them IDs of its own. The join succeeds only if
    // the child's parent was translated into B's ID.
    EXPECT_EQ(Scalar(B, QStringLiteral("SELECT p.C_Name FROM T_Folder c, T_Folder p WHERE c.C_Name = 'Child' AND "
                                       "c.C_ParentID = p.C_ID"))
                  .toString(),
              QStringLiteral("Parent"));
}

TEST_F(XoDBSynchronizerTest, APeerBringsNoSecondDefaultFolderAndNoUserKeys)
{
    const int id = static_cast<int>(A.Conn->Gen_ID(QStringLiteral("G_Folder_ID")));
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    Exec(A,
         QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_InfoTypeID, "
                        "C_Order, C_Name, C_IsDefault) VALUES (?, ?, ?, ?, ?, 0, 'Shared', 0)"),
         {id, Now(), Now(), guid, ContactType()});
    // On the way the row claims to be a default folder of user 99.
    Run(TSynchronizeDirection::LocalToRemote, [](TLink&, TLink& lb) {
        auto inner = std::make_shared<TSyncMessageHandler>(lb.Handler);
        // The changes are made to the message on its way, so A's file holds an ordinary folder and
        // the claims exist only in what B receives.
        lb.Handler = [inner](const QString& AId, const QString& ACommand, const QString& AMessage) {
            QString message = AMessage;
            if (ACommand == QLatin1String("T_Folder")) {
                QJsonObject root = QJsonDocument::fromJson(AMessage.toUtf8()).object();
                QJsonObject updated = root.value("Updated").toObject();
                // The positions are looked up in the list of fields that came with the message, so
                // the test does not depend on the order of the columns.
                const TJSONDataSetFields fields(updated.value("Fields").toArray());
                QJsonArray data = updated.value("Data").toArray();
                // Qt's JSON values are copies. Each changed level must be written back into the
                // one above it: row into data, data into updated, updated into root.
                QJsonArray row = data.at(0).toArray();
                row[fields.GetFieldIndex(QStringLiteral("C_IsDefault"))] = true;
                row[fields.GetFieldIndex(QStringLiteral("C_Creator"))] = 99;
                data[0] = row;
                updated["Data"] = data;
                root["Updated"] = updated;
                message = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
            }
            (*inner)(AId, ACommand, message);
        };
    });
    const QList<QVariantList> rows =
        Rows(B, QStringLiteral("SELECT C_IsDefault, C_Creator, C_Modifier FROM T_Folder WHERE C_GUID = ?"), {guid});
    ASSERT_EQ(rows.size(), 1);
    // B keeps the folder but not the claims: the default flag is 0, and creator and modifier are
    // B's own user instead of 99.
    EXPECT_EQ(rows[0], (QVariantList{0, B.File.UserID, B.File.UserID}));
    // The file still has the one default contact folder it started with.
    EXPECT_EQ(Scalar(B, QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_InfoTypeID = ? AND C_IsDefault = 1"),
                     {ContactType()})
                  .toInt(),
              1);
}

// A peer's change sets written out here, applied to A inside an open run
// (participant, no channel) that is rolled back when the test has read A.
class XoSyncChangeSetsTest : public XoDBSynchronizerTest {
protected:
    // The results are copied into this struct, because the run and its change sets are destroyed
    // when Apply returns.
    struct TApplied {
        bool Read = false;
        QList<QPair<int, int>> Progress; // maximum, position
        QStringList Status;
        int SecretsKeptLocal = 0;
    };

    // Applies APayload as the peer's change set of AStep; AInspect reads A
    // while the run is still open.
    TApplied Apply(TSyncStep AStep, const QString& APayload, const std::function<void()>& AInspect = {},
                   bool AFromPhone = false, bool ATerminated = false)
    {
        // The information is the one B would really send to A, so the run accepts it as its
        // peer's. A test for a phone then changes one value in it.
        QJsonObject info =
            QJsonDocument::fromJson(
                TXoDBSynchronizer::GetLocalDeviceInfoJSON(B.File, A.File.GUID, A.File.InstanceGUID).toUtf8())
                .object();
        if (AFromPhone) {
            QJsonObject identifier = info.value(QStringLiteral("Identifier")).toObject();
            // The desktop program reports 0 here, as the identifier test shows. The value 1 makes
            // the peer a phone, whose comments are treated differently.
            identifier[QStringLiteral("ProgType")] = 1;
            info[QStringLiteral("Identifier")] = identifier;
        }
        TApplied applied;
        // There is no channel, so nothing is sent and the change set is handed over directly. The
        // callbacks store progress and status for the caller to compare.
        TXoDBSynchronizer run(
            nullptr, A.File,
            [&](int AMax, int APosition) {
                applied.Progress.append({AMax, APosition});
            },
            [&](const QString& AStatus, bool) { applied.Status << AStatus; }, true,
            QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)), TSynchronizeDirection::Bidirectional,
            QStringLiteral("B"));
        // The run has to be open before a change set is applied, since the changes belong to its
        // transaction.
        run.Synchronize();
        // The flag is set after the start, so a terminated run still has an open transaction and
        // the effect on applying the rows can be seen.
        run.SetTerminated(ATerminated);
        TXoDBSyncChangeSets changeSets(run);
        applied.Read = changeSets.ApplyChangeSet(AStep, APayload);
        applied.SecretsKeptLocal = changeSets.SecretsKeptLocal();
        // The inspection has to happen here, while the run is alive. Afterwards the changes are
        // rolled back, so a test can call Apply several times and start from the same data each
        // time.
        if (AInspect)
            AInspect();
        return applied;
    }

    static QString Payload(const QStringList& AFields, const QList<QJsonArray>& ARows, const QStringList& ADeleted = {})
    {
        // Updated rows are arrays whose values follow the order of AFields. Deleted records are
        // arrays of one element, the GUID.
        QJsonArray data;
        for (const QJsonArray& row : ARows)
            data.append(row);
        QJsonArray deleted;
        for (const QString& guid : ADeleted)
            deleted.append(QJsonArray{guid});
        // Both sections are present even when they are empty, because a change set without one of
        // them is refused.
        const QJsonObject root{
            {"Updated", QJsonObject{{"HasData", !ARows.isEmpty()},
                                    {"Fields", QJsonArray::fromStringList(AFields)},
                                    {"Data", data}}},
            {"Deleted",
             QJsonObject{{"HasData", !ADeleted.isEmpty()}, {"Fields", QJsonArray{"C_InfoGUID"}}, {"Data", deleted}}}};
        return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
    }

    static QString NewGUID() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

    // The columns of a contact as a peer sends them, and one row of them.
    static QStringList ContactFields(bool AMobile = false)
    {
        // The order must match ContactRow, which supplies one value for each of these 20 names.
        // The mobile comment comes last, so a test can simply append its value to a row.
        QStringList fields{"C_ID",
                           "C_GUID",
                           "C_CreationTime",
                           "C_LastModificationTime",
                           "C_Private",
                           "C_DeletedFlag",
                           "C_AttachmentFlag",
                           "C_PhotoFlag",
                           "C_Priority",
                           "C_FullNameOrder",
                           "C_TitleOrder",
                           "C_Gender",
                           "C_BirthdayCalendarID",
                           "C_RemindBirthday",
                           "C_AnniversaryCalendarID",
                           "C_RemindAnniversary",
                           "C_MailingAddressType",
                           "C_FullName",
                           "C_CommentPlainText",
                           "C_FolderGUID"};
        if (AMobile)
            fields << "C_MobileComment";
        return fields;
    }
    QJsonArray ContactRow(const QString& AGUID, const QString& AName, double AModified, const QString& AComment,
                          const QString& AFolderGUID = QString())
    {
        // The calendar must exist in A, so its ID is read from A's file. The leading 7 is the
        // peer's ID, the same in each row, which shows that records are told apart by their GUID.
        const int calendar = Scalar(A, QStringLiteral("SELECT MIN(C_ID) FROM T_Calendar")).toInt();
        return QJsonArray{7, AGUID, AModified, AModified, false,    false, false, false, 2,        0,
                          0, 0,     calendar,  false,     calendar, false, 0,     AName, AComment, AFolderGUID};
    }

    QVariant ContactValue(const QString& AGUID, const QString& AColumn)
    {
        // A column name cannot be a bound parameter, so it is put into the text; the GUID is
        // bound.
        return Scalar(A, QStringLiteral("SELECT %1 FROM T_Contact WHERE C_GUID = ?").arg(AColumn), {AGUID});
    }
    // The plain text of a contact's stored rich comment; "<null>" when none.
    QString RichComment(const QString& AGUID)
    {
        // The comment is read through a data set, the form that GetPlainText works on, together
        // with the flag that tells whether it is compressed.
        const IDataSetSourcePtr source = A.Conn->ExecuteOnline(
            QStringLiteral("SELECT C_Comment, C_CommentIsCompressed FROM T_Contact WHERE C_GUID = '%1'").arg(AGUID));
        TDataSet& dataSet = *source->DataSet();
        // A missing contact and a contact without a rich comment give the same answer, so the
        // tests also check another column of the record.
        if (dataSet.IsEmpty() || dataSet.FieldByName(QStringLiteral("C_Comment")).IsNull())
            return QStringLiteral("<null>");
        return TRichViewUtils::GetPlainText(dataSet, QStringLiteral("C_Comment"), true);
    }
    QList<int> FoldersOfContact(const QString& AGUID)
    {
        QList<int> folders;
        // The link is found through the contact's GUID, and the folder IDs are sorted so that the
        // lists can be compared.
        for (const QVariantList& row :
             Rows(A,
                  QStringLiteral("SELECT f.C_FolderID FROM T_InfoFolder f, T_Contact c WHERE c.C_GUID = ? AND "
                                 "f.C_InfoID = c.C_ID AND f.C_InfoTypeID = ? ORDER BY f.C_FolderID"),
                  {AGUID, ContactType()}))
            folders << row[0].toInt();
        return folders;
    }
    // A contact group of A; answers its GUID.
    QString AddContactFolder(const QString& AName, int* AID = nullptr)
    {
        const int id = static_cast<int>(A.Conn->Gen_ID(QStringLiteral("G_Folder_ID")));
        const QString guid = NewGUID();
        Exec(A,
             QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_InfoTypeID, "
                            "C_Order, C_Name, C_IsDefault) VALUES (?, ?, ?, ?, ?, 0, ?, 0)"),
             {id, Now(), Now(), guid, ContactType(), AName});
        // The ID is wanted only by tests that compare folder links; the GUID is what a peer sends.
        if (AID)
            *AID = id;
        return guid;
    }
};

TEST_F(XoSyncChangeSetsTest, UnreadableChangeSetsAreRefusedAndApplyNothing)
{
    // The cases fail at different places: text that is no JSON, an array in place of the object, a
    // missing Deleted section, Fields or Data of the wrong type, and rows that cannot be matched
    // for lack of a GUID column.
    const QStringList payloads{
        QStringLiteral("not json"),
        QStringLiteral("[1, 2]"),
        QStringLiteral("{\"Updated\":{\"Fields\":[],\"Data\":[]}}"),
        QStringLiteral("{\"Updated\":{\"Fields\":{},\"Data\":[]},\"Deleted\":{\"Data\":[]}}"),
        QStringLiteral("{\"Updated\":{\"Fields\":[],\"Data\":{}},\"Deleted\":{\"Data\":[]}}"),
        QStringLiteral("{\"Updated\":{\"Fields\":[],\"Data\":[]},\"Deleted\":{\"Data\":3}}"),
        // rows but no C_GUID column
        QStringLiteral("{\"Updated\":{\"Fields\":[\"C_FullName\"],\"Data\":[[\"x\"]]},\"Deleted\":{\"Data\":[]}}"),
    };
    for (const QString& payload : payloads) {
        SCOPED_TRACE(payload.toStdString());
        const TApplied applied = Apply(TSyncStep::Contact, payload, [&] {
            // The file starts without contacts, so 0 means that not even part of the payload was
            // written.
            EXPECT_EQ(Scalar(A, QStringLiteral("SELECT COUNT(*) FROM T_Contact")).toInt(), 0);
        });
        EXPECT_FALSE(applied.Read);
        // No progress and no status are reported, so the refusal comes before any work on the rows
        // begins.
        EXPECT_TRUE(applied.Progress.isEmpty());
        EXPECT_TRUE(applied.Status.isEmpty());
    }
}

TEST_F(XoSyncChangeSetsTest, AReceivedRecordKeepsThePeersValuesAndBelongsToTheReceiver)
{
    int groupID = 0;
    const QString group = AddContactFolder(QStringLiteral("Friends"), &groupID);
    const QString inDefault = NewGUID();
    const QString inGroup = NewGUID();
    // Two days back is far enough from the run's own time to tell which of the two a stored value
    // came from.
    const double modified = Now() - 2;
    A.File.UserID = 1;
    // Of the four rows, the empty one and the one without a GUID are passed over. The count of 2
    // also shows that they do not make the whole change set fail.
    const TApplied applied =
        Apply(TSyncStep::Contact,
              Payload(ContactFields(), {ContactRow(inDefault, QStringLiteral("Ada"), modified, QString()),
                                        ContactRow(inGroup, QStringLiteral("Bob"), modified, QString(), group),
                                        QJsonArray{}, // empty row: skipped
                                        ContactRow(QString(), QStringLiteral("No GUID"), modified, QString())}),
              [&] {
                  EXPECT_EQ(Scalar(A, QStringLiteral("SELECT COUNT(*) FROM T_Contact")).toInt(), 2);
                  EXPECT_EQ(ContactValue(inDefault, QStringLiteral("C_FullName")).toString(), QStringLiteral("Ada"));
                  // The value 2 marks a record that this run has added; one that was already there
                  // gets 1, as the rich text test shows.
                  EXPECT_EQ(ContactValue(inDefault, QStringLiteral("C_SyncFlag")).toInt(), 2);
                  // Times are counted in days, so 1.0 / 86400 allows a difference of one second
                  // from storing the value.
                  EXPECT_NEAR(ContactValue(inDefault, QStringLiteral("C_LastModificationTime")).toDouble(), modified,
                              1.0 / 86400);
                  // Made now (this run's moment), not when the peer made it.
                  EXPECT_GT(ContactValue(inDefault, QStringLiteral("C_CreationTime")).toDouble(), modified + 1);
                  EXPECT_EQ(ContactValue(inDefault, QStringLiteral("C_Creator")).toInt(), A.File.UserID);
                  // An empty folder GUID puts the contact into the receiver's default folder,
                  // while a known GUID is translated into the ID of the receiver's own folder.
                  EXPECT_EQ(FoldersOfContact(inDefault), QList<int>{DefaultFolder(A, ContactType())});
                  EXPECT_EQ(FoldersOfContact(inGroup), QList<int>{groupID});
              });
    EXPECT_TRUE(applied.Read);
    EXPECT_EQ(applied.Status, QStringList{QStringLiteral("Synchronization in Progress: Contacts")});
}

TEST_F(XoSyncChangeSetsTest, ProgressCountsDeletionsAndRowsAndEndsFull)
{
    const QString gone = AddContact(A, QStringLiteral("Gone"), Now());
    const TApplied contacts = Apply(TSyncStep::Contact,
                                    Payload(ContactFields(),
                                            {ContactRow(NewGUID(), QStringLiteral("One"), Now(), QString()),
                                             ContactRow(NewGUID(), QStringLiteral("Two"), Now(), QString())},
                                            {gone}),
                                    [&] { EXPECT_TRUE(ContactName(A, gone).isEmpty()); });
    // One deletion and two rows make a maximum of 3. The position goes up with each of them, and a
    // last call reports 3 of 3 again at the end.
    EXPECT_EQ(contacts.Progress, (QList<QPair<int, int>>{{3, 1}, {3, 2}, {3, 3}, {3, 3}}));
    // Kinds with parents count a tenth more (at least one) for attaching them.
    const TApplied folders = Apply(TSyncStep::Folder, Payload({"C_GUID"}, {}, {NewGUID()}));
    // One deletion counts 1, and a tenth of that is raised to 1, so the maximum is 2. The second
    // step is reached although there is no folder to attach.
    EXPECT_EQ(folders.Progress, (QList<QPair<int, int>>{{2, 1}, {2, 2}}));
}

TEST_F(XoSyncChangeSetsTest, TheRichTextIsRebuiltOnlyFromAChangedPlainText)
{
    struct TCase {
        const char* Name;
        bool Local; // A has the record (older) before the run
        QString LocalPlain;
        QString PeerPlain;
        QString ExpectedRich;
    };
    // In the last case AddContact stored no rich comment. It must still be missing afterwards,
    // which proves that an unchanged plain text does not cause a rebuild.
    const QList<TCase> cases{
        {"new record", false, "", "Hello there", "Hello there"},
        {"changed text", true, "Old words", "New words", "New words"},
        {"same text", true, "Same words", "Same words", "<null>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString guid = NewGUID();
        if (c.Local) {
            // The local record is a day older than the peer's, so the peer's row wins and the
            // comment rule is what decides the rich text.
            AddContact(A, QStringLiteral("Local"), Now() - 1, guid);
            Exec(A, QStringLiteral("UPDATE T_Contact SET C_CommentPlainText = ? WHERE C_GUID = ?"),
                 {c.LocalPlain, guid});
        }
        Apply(TSyncStep::Contact,
              Payload(ContactFields(), {ContactRow(guid, QStringLiteral("Peer"), Now(), c.PeerPlain)}), [&] {
                  EXPECT_EQ(ContactValue(guid, QStringLiteral("C_FullName")).toString(), QStringLiteral("Peer"));
                  EXPECT_EQ(ContactValue(guid, QStringLiteral("C_CommentPlainText")).toString(), c.PeerPlain);
                  EXPECT_EQ(RichComment(guid), c.ExpectedRich);
                  // A record that was already in A gets the flag 1, a new one 2.
                  EXPECT_EQ(ContactValue(guid, QStringLiteral("C_SyncFlag")).toInt(), c.Local ? 1 : 2);
              });
    }
}

TEST_F(XoSyncChangeSetsTest, APhonesMobileTextBecomesThePlainAndTheRichText)
{
    struct TCase {
        const char* Name;
        QString PeerPlain;
        QString Mobile;
        QString ExpectedPlain;
        QString ExpectedRich;
    };
    // With mobile text, "phone words" replaces "desk words" in both forms. Without it the plain
    // text is stored as sent, and no rich text is built for the new record.
    const QList<TCase> cases{
        {"mobile text", "desk words", "phone words", "phone words", "phone words"},
        {"no mobile text", "desk words", "", "desk words", "<null>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString guid = NewGUID();
        // The appended value is the 21st and belongs to C_MobileComment, which ContactFields(true)
        // adds as the last name.
        QJsonArray row = ContactRow(guid, QStringLiteral("Phone"), Now(), c.PeerPlain);
        row.append(c.Mobile);
        Apply(
            TSyncStep::Contact, Payload(ContactFields(true), {row}),
            [&] {
                EXPECT_EQ(ContactValue(guid, QStringLiteral("C_CommentPlainText")).toString(), c.ExpectedPlain);
                EXPECT_EQ(RichComment(guid), c.ExpectedRich);
            },
            true);
    }
}

TEST_F(XoSyncChangeSetsTest, ARecordSentAgainInTheSameChangeSetOnlyGainsItsFurtherGroup)
{
    int firstID = 0, secondID = 0;
    const QString first = AddContactFolder(QStringLiteral("First"), &firstID);
    const QString second = AddContactFolder(QStringLiteral("Second"), &secondID);
    const QString guid = NewGUID();
    // The second row is a day newer and has another name, so by its time alone it would win. It
    // repeats a GUID of the same change set, however, and so adds its folder and leaves "Both" as
    // the name.
    Apply(TSyncStep::Contact,
          Payload(ContactFields(), {ContactRow(guid, QStringLiteral("Both"), Now(), QString(), first),
                                    ContactRow(guid, QStringLiteral("Renamed"), Now() + 1, QString(), second)}),
          [&] {
              EXPECT_EQ(ContactValue(guid, QStringLiteral("C_FullName")).toString(), QStringLiteral("Both"));
              // The folders were created in this order and their IDs come from a generator, so the
              // first ID is the lower one, as the sorted query expects.
              EXPECT_EQ(FoldersOfContact(guid), (QList<int>{firstID, secondID}));
          });
}

TEST_F(XoSyncChangeSetsTest, OccurrencesAndRemindersFindTheirEventOrAreLeftOut)
{
    const QString eventGUID = NewGUID();
    const int eventID = static_cast<int>(A.Conn->Gen_ID(QStringLiteral("G_Event_ID")));
    // The event is committed to A before any change set, so it survives the rollback between the
    // two Apply calls and can be found by both.
    Exec(A,
         QStringLiteral("INSERT INTO T_Event (C_ID, C_Private, C_CreationTime, C_LastModificationTime, C_GUID, "
                        "C_DeletedFlag, C_AttachmentFlag, C_HasSpecialItem, C_StartTime, C_EndTime, C_AllDayFlag, "
                        "C_Priority, C_RemindType, C_RecurrencePattern, C_CalendarID, C_Workdays, C_FirstDayOfWeek) "
                        "VALUES (?, 0, ?, ?, ?, 0, 0, 1, ?, ?, 0, 2, 0, 1, (SELECT MIN(C_ID) FROM T_Calendar), 62, 1)"),
         {eventID, Now(), Now(), eventGUID, Now(), Now() + 0.1});
    const QStringList itemFields{"C_GUID",
                                 "C_CreationTime",
                                 "C_LastModificationTime",
                                 "C_EventGUID",
                                 "C_ScheduledTime",
                                 "C_StartTime",
                                 "C_EndTime",
                                 "C_AllDayFlag",
                                 "C_Priority",
                                 "C_RemindType",
                                 "C_UseOwnLabel",
                                 "C_UseOwnSubject",
                                 "C_UseOwnLocation",
                                 "C_UseOwnTimeSetting",
                                 "C_UseOwnPriority",
                                 "C_UseOwnRemindSetting",
                                 "C_UseOwnRemindSound",
                                 "C_UseOwnRemindActions",
                                 "C_UseOwnComment",
                                 "C_UseOwnMobileComment"};
    // The 20 values follow the order of itemFields. The single 1 after the priority and reminder
    // values belongs to C_UseOwnSubject.
    auto itemRow = [&](const QString& AGUID, const QString& AEvent) {
        return QJsonArray{AGUID, Now(), Now(), AEvent, Now(), Now(), Now() + 0.1, 0, 2, 0,
                          0,     1,     0,     0,      0,     0,     0,           0, 0, 0};
    };
    const QString item = NewGUID();
    const QString strayItem = NewGUID();
    // The item of an unknown event comes first, so the test also shows that leaving it out does
    // not stop the rows after it.
    Apply(TSyncStep::EventItem, Payload(itemFields, {itemRow(strayItem, NewGUID()), itemRow(item, eventGUID)}), [&] {
        // The peer names the event by its GUID, and the stored item must hold the event's ID in A.
        EXPECT_EQ(Scalar(A, QStringLiteral("SELECT C_EventID FROM T_EventItem WHERE C_GUID = ?"), {item}).toInt(),
                  eventID);
        EXPECT_TRUE(Rows(A, QStringLiteral("SELECT C_ID FROM T_EventItem WHERE C_GUID = ?"), {strayItem}).isEmpty());
    });
    const QStringList reminderFields{"C_GUID",       "C_CreationTime", "C_LastModificationTime",
                                     "C_UserID",     "C_InfoTypeID",   "C_InfoGUID",
                                     "C_AllDayFlag", "C_DueTime",      "C_RemindTime"};
    const int eventType = TXoDBSyncChangeSets::KindTypeID(TSyncStep::Event);
    const QString reminder = NewGUID();
    const QString strayReminder = NewGUID();
    A.File.UserID = 1;
    // Both reminders claim to belong to user 99. Their events differ: one is in A, the other has a
    // GUID that A does not know.
    Apply(TSyncStep::Reminder,
          Payload(reminderFields, {QJsonArray{reminder, Now(), Now(), 99, eventType, eventGUID, 0, Now(), Now()},
                                   QJsonArray{strayReminder, Now(), Now(), 99, eventType, NewGUID(), 0, Now(), Now()}}),
          [&] {
              const QList<QVariantList> rows =
                  Rows(A, QStringLiteral("SELECT C_InfoID, C_UserID FROM T_Reminder WHERE C_GUID = ?"), {reminder});
              // The check protects the access to the first row. A failure leaves just this
              // inspection, and Apply then ends as usual.
              ASSERT_EQ(rows.size(), 1);
              // The event GUID has become A's event ID, and the reminder belongs to A's user
              // instead of 99.
              EXPECT_EQ(rows[0], (QVariantList{eventID, A.File.UserID}));
              EXPECT_TRUE(
                  Rows(A, QStringLiteral("SELECT C_ID FROM T_Reminder WHERE C_GUID = ?"), {strayReminder}).isEmpty());
          });
}

TEST_F(XoSyncChangeSetsTest, AReceivedDesktopNoteGetsTheDefaultLookAndWindow)
{
    const QString guid = NewGUID();
    // The payload brings settings of its own but no form bounds, so the two columns show what
    // happens to a value that is replaced and to one that is missing.
    Apply(TSyncStep::StickyNote,
          Payload({"C_GUID", "C_CreationTime", "C_LastModificationTime", "C_Private", "C_DeletedFlag",
                   "C_AttachmentFlag", "C_Priority", "C_ShowOnDesktop", "C_Content", "C_Settings", "C_FolderGUID"},
                  {QJsonArray{guid, Now(), Now(), 0, 0, 0, 2, 1, "note text", "peer look", ""}}),
          [&] {
              const QList<QVariantList> rows = Rows(
                  A, QStringLiteral("SELECT C_Content, C_Settings, C_FormBounds FROM T_StickyNote WHERE C_GUID = ?"),
                  {guid});
              ASSERT_EQ(rows.size(), 1);
              EXPECT_EQ(rows[0][0].toString(), QStringLiteral("note text"));
              // The content is the peer's, but "peer look" must not be stored: the look comes from
              // the receiver's defaults.
              EXPECT_EQ(rows[0][1].toString(), TStickyNoteSettings::GetDefaultStickyNoteSettings());
              EXPECT_EQ(rows[0][2].toString(), TStickyNoteFormBounds::GetDefaultStickyNoteFormBounds());
          });
}

TEST_F(XoSyncChangeSetsTest, ATerminatedRunStopsAfterTheRowAtHand)
{
    const QString first = NewGUID();
    Apply(
        TSyncStep::Contact,
        Payload(ContactFields(), {ContactRow(first, QStringLiteral("One"), Now(), QString()),
                                  ContactRow(NewGUID(), QStringLiteral("Two"), Now(), QString())}),
        [&] {
            // The run is already terminated when the change set is applied, and the first row is
            // still written in full. The stop takes effect between rows, so no record is left half
            // done.
            EXPECT_EQ(Scalar(A, QStringLiteral("SELECT COUNT(*) FROM T_Contact")).toInt(), 1);
            EXPECT_EQ(ContactName(A, first), QStringLiteral("One"));
        },
        false, true);
}

} // namespace

namespace {

// Rewrites the T_Folder change sets that B receives with AChange.
void TamperFolders(TLink& ALink, std::function<void(QJsonObject& ARoot)> AChange)
{
    // The wrapper calls the handler it replaces, so this must be used once the synchronizer has
    // set its handler, as Run's hook before the start allows.
    auto inner = std::make_shared<TSyncMessageHandler>(ALink.Handler);
    // AChange is copied into the wrapper because the change sets arrive after this function has
    // returned. What AChange itself refers to must live until the run ends.
    ALink.Handler = [inner, AChange](const QString& AId, const QString& ACommand, const QString& AMessage) {
        QString message = AMessage;
        if (ACommand == QLatin1String("T_Folder")) {
            QJsonObject root = QJsonDocument::fromJson(AMessage.toUtf8()).object();
            AChange(root);
            message = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
        }
        (*inner)(AId, ACommand, message);
    };
}

} // namespace

TEST_F(XoDBSynchronizerTest, APeerNeitherTakesTheDefaultFlagOfADefaultFolderNorDeletesIt)
{
    // The folder's ID, GUID and name are read before any run and compared at the end.
    const int defaultFolder = DefaultFolder(B, ContactType());
    const QString defaultGUID =
        Scalar(B, QStringLiteral("SELECT C_GUID FROM T_Folder WHERE C_ID=?"), {defaultFolder}).toString();
    const QVariant defaultName = Scalar(B, QStringLiteral("SELECT C_Name FROM T_Folder WHERE C_ID=?"), {defaultFolder});
    // The contact lies in the default folder, so its link would show if the folder were deleted or
    // replaced.
    const QString kept = AddContact(B, QStringLiteral("Kept in the default group"), Now() - 10);
    auto addFolder = [&](const QString& AName, double AModified) {
        Exec(A,
             QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_InfoTypeID, "
                            "C_Order, C_Name, C_IsDefault) VALUES (?, ?, ?, ?, ?, 0, ?, 0)"),
             {static_cast<int>(A.Conn->Gen_ID(QStringLiteral("G_Folder_ID"))), AModified, AModified,
              QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), ContactType(), AName});
    };
    // First the peer sends a newer row of B's default folder that is no default.
    addFolder(QStringLiteral("Carrier one"), Now());
    // The carrier folder gives A something to send. Without a changed folder there would be no
    // T_Folder message for the wrapper to alter.
    Run(TSynchronizeDirection::LocalToRemote, [&](TLink&, TLink& lb) {
        TamperFolders(lb, [&](QJsonObject& ARoot) {
            // The carrier folder's row, made over into the default folder's.
            QJsonObject updated = ARoot.value("Updated").toObject();
            const TJSONDataSetFields fields(updated.value("Fields").toArray());
            QJsonArray data = updated.value("Data").toArray();
            QJsonArray row = data.at(0).toArray();
            // With this GUID the row refers to B's default folder instead of a new one.
            row[fields.GetFieldIndex(QStringLiteral("C_GUID"))] = defaultGUID;
            // The time lies a day ahead, so the row is newer than B's own. If B's values stay, it
            // is not because the peer's row was too old.
            row[fields.GetFieldIndex(QStringLiteral("C_LastModificationTime"))] = Now() + 1;
            row[fields.GetFieldIndex(QStringLiteral("C_IsDefault"))] = false;
            row[fields.GetFieldIndex(QStringLiteral("C_Name"))] = QStringLiteral("Taken");
            // The altered row is added to the carrier's own, which stays as it was. The change set
            // thus holds a valid folder and the attempt on the default one.
            data.append(row);
            updated["Data"] = data;
            ARoot["Updated"] = updated;
        });
    });
    // Then it deletes that folder (with a change after the first run's moment).
    addFolder(QStringLiteral("Carrier two"), Now() + 0.001);
    // Only the Deleted section is replaced. The second carrier remains in Updated, so B gets a
    // valid row and the deletion in the same message.
    Run(TSynchronizeDirection::LocalToRemote, [&](TLink&, TLink& lb) {
        TamperFolders(lb, [&](QJsonObject& ARoot) {
            ARoot["Deleted"] = QJsonObject{{"HasData", true},
                                           {"Fields", QJsonArray{"C_InfoGUID"}},
                                           {"Data", QJsonArray{QJsonArray{defaultGUID}}}};
        });
    });
    const QList<QVariantList> rows =
        Rows(B, QStringLiteral("SELECT C_ID, C_IsDefault, C_Name FROM T_Folder WHERE C_GUID=?"), {defaultGUID});
    ASSERT_EQ(rows.size(), 1);
    // The ID, the default flag and the name are all unchanged, so the folder was neither
    // overwritten by the first run nor deleted and made anew by the second.
    EXPECT_EQ(rows[0], (QVariantList{defaultFolder, 1, defaultName}));
    EXPECT_EQ(DefaultFolder(B, ContactType()), defaultFolder);
    // The contact is still linked to the same folder, so neither run moved or removed what the
    // default folder holds.
    EXPECT_EQ(Scalar(B, QStringLiteral("SELECT i.C_FolderID FROM T_InfoFolder i, T_Contact c WHERE c.C_GUID=? AND "
                                       "i.C_InfoTypeID=? AND i.C_InfoID=c.C_ID"),
                     {kept, ContactType()})
                  .toInt(),
              defaultFolder);
    // Both carriers have arrived, which shows that the two change sets were applied and only the
    // parts aimed at the default folder were passed over.
    EXPECT_EQ(Scalar(B, QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_Name STARTING WITH 'Carrier'")).toInt(), 2);
}
