// A connection whose attachment is killed by another attachment, as when the
// server goes away: the prompt reconnects, the interrupted write raises, reads
// run again, database events arrive again, and giving up ends the program
// through the terminator.

#include "FbConnectionFixture.h"

#include "qvErrorReport.h"
#include "qvMultiLang.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {

class TFakePrompt : public IqvLostConnectionPrompt {
public:
    bool WaitForReconnect(const QString& AText, const std::function<bool()>& ATryReconnect) override
    {
        ++Prompts;
        Text = AText;
        return GiveUp ? false : ATryReconnect();
    }
    void ShowLostConnectionMessage(const QString& AText) override { Message = AText; }

    bool GiveUp = false;
    int Prompts = 0;
    QString Text;
    QString Message;
};

class FbLostConnectionTest : public FbConnectionTest {
protected:
    void SetUp() override
    {
        FbConnectionTest::SetUp();
        FPrompt = std::make_shared<TFakePrompt>();
        TqvFIBConnection::SetLostConnectionPrompt(FPrompt);
        TqvFIBConnection::SetTerminator([this](int AExitCode) { FExitCodes << AExitCode; });
        FConn->ExecuteNonQueryInTrans(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'one')"));
    }
    void TearDown() override
    {
        TqvFIBConnection::SetLostConnectionPrompt(nullptr);
        TqvFIBConnection::SetTerminator(nullptr);
        FbConnectionTest::TearDown();
    }

    // Another attachment ends ours, as a server restart or a network failure would.
    void KillConnection()
    {
        const QString id = Column(*FConn, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).value(0);
        auto other = OpenSecond();
        other->ExecuteNonQueryInTrans(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ") + id);
    }

    std::shared_ptr<TFakePrompt> FPrompt;
    QList<int> FExitCodes;
};

} // namespace

TEST_F(FbLostConnectionTest, AReadRunsAgainAfterTheReconnect)
{
    KillConnection();
    EXPECT_EQ(Column(*FConn, QStringLiteral("SELECT C_Name FROM T_Item")), QStringList({"one"}));
    EXPECT_EQ(FPrompt->Prompts, 1);
    EXPECT_EQ(FPrompt->Text, TqvRSStore::Sole()->TryingToReconnectToTheServerPrompt());
    EXPECT_TRUE(FExitCodes.isEmpty());
}

TEST_F(FbLostConnectionTest, TheInterruptedWriteRaisesAndItsTransactionIsGone)
{
    FConn->BeginTrans();
    FConn->BeginTrans();
    FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (2, 'two')"));
    KillConnection();
    try {
        FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (3, 'three')"));
        FAIL() << "the write after the loss reported success";
    } catch (const EFirebirdError& e) {
        EXPECT_TRUE(e.IsLostConnection()) << e.what();
    }
    EXPECT_EQ(FPrompt->Prompts, 1);
    EXPECT_FALSE(FConn->InTransaction());
    EXPECT_TRUE(FConn->SavePoints().isEmpty());
    // The caller's pending commits find no transaction: nothing is reported as saved.
    EXPECT_THROW(FConn->CommitTrans(), EInvalidOperation);
    // A read inside the lost transaction is not run again either.
    EXPECT_EQ(Column(*FConn, QStringLiteral("SELECT C_Name FROM T_Item")), QStringList({"one"}));
    // The connection works again.
    FConn->ExecuteNonQueryInTrans(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (4, 'four')"));
    EXPECT_EQ(Column(*OpenSecond(), QStringLiteral("SELECT C_ID FROM T_Item ORDER BY C_ID")), QStringList({"1", "4"}));
}

TEST_F(FbLostConnectionTest, AnOnlinePostInsideTheLostTransactionRaisesAndKeepsTheEdit)
{
    IDataSetSourcePtr rows = FConn->ExecuteOnline(QStringLiteral("SELECT * FROM T_Item"));
    FConn->BeginTrans();
    KillConnection();
    rows->Edit();
    rows->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("edited"));
    EXPECT_THROW(rows->Post(), EFirebirdError);
    EXPECT_EQ(FPrompt->Prompts, 1);
    EXPECT_EQ(rows->DataSet()->State(), TDataSetState::dsEdit);
    EXPECT_FALSE(FConn->InTransaction());
    // Posted again in a transaction of its own on the new attachment, it is saved.
    rows->Post();
    EXPECT_EQ(Column(*OpenSecond(), QStringLiteral("SELECT C_Name FROM T_Item")), QStringList({"edited"}));
}

TEST_F(FbLostConnectionTest, APostOutsideATransactionIsWrittenAfterTheReconnect)
{
    IDataSetSourcePtr rows = FConn->ExecuteOnline(QStringLiteral("SELECT * FROM T_Item"));
    rows->Edit();
    rows->FieldByName(QStringLiteral("C_Qty")).SetAsInteger(1);
    rows->Post(); // the table's columns are known now
    KillConnection();
    // Nothing had begun when the connection was found lost: the post's own
    // transaction starts on the new attachment.
    rows->Edit();
    rows->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("edited"));
    rows->Post();
    EXPECT_EQ(FPrompt->Prompts, 1);
    EXPECT_EQ(Rows(*OpenSecond(), QStringLiteral("SELECT C_Name, C_Qty FROM T_Item")),
              QList<QVariantList>({{QStringLiteral("edited"), 1}}));
}

// The new attachment is a new session of the engine, whose count of an event
// started again when no session was interested in it any more: registered with
// the old counts, the names would hear nothing until the new counts caught up.
// They are registered as new, and each subscriber hears once that something
// may have changed while the connection was lost.
TEST_F(FbLostConnectionTest, EventsArriveAgainAfterTheReconnectAndSubscribersHearOfTheGap)
{
    struct TCounter {
        void Heard() { ++Count; }
        int Count = 0;
    } counter;
    auto processEventsUntil = [](const std::function<bool()>& ACondition) {
        QElapsedTimer timer;
        timer.start();
        while (!ACondition() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ACondition();
    };
    std::shared_ptr<IDBEventAlerter> alerter = FConn->EventAlerter();
    alerter->RegisterEvents({QStringLiteral("Gap")}, TMethod(&counter, &TCounter::Heard));
    auto other = OpenSecond();
    const QString post = QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Gap'; END");
    for (int i = 1; i <= 3; ++i) {
        other->ExecuteNonQueryInTrans(post);
        ASSERT_TRUE(processEventsUntil([&] { return counter.Count == i; }));
    }

    KillConnection();
    EXPECT_EQ(Column(*FConn, QStringLiteral("SELECT C_Name FROM T_Item")), QStringList({"one"}));
    ASSERT_EQ(FPrompt->Prompts, 1);
    EXPECT_TRUE(processEventsUntil([&] { return counter.Count == 4; })) << "told once of the gap";
    other->ExecuteNonQueryInTrans(post);
    EXPECT_TRUE(processEventsUntil([&] { return counter.Count == 5; })) << "the next post arrives";
    alerter->UnregisterEvents({QStringLiteral("Gap")}, TMethod(&counter, &TCounter::Heard));
}

TEST_F(FbLostConnectionTest, GivingUpShowsTheMessageAndEndsWithAnErrorCode)
{
    FPrompt->GiveUp = true;
    KillConnection();
    EXPECT_THROW(Column(*FConn, QStringLiteral("SELECT C_Name FROM T_Item")), EAbort);
    EXPECT_EQ(FPrompt->Message, TqvRSStore::Sole()->DBLostConnectErrMsg());
    ASSERT_EQ(FExitCodes.size(), 1);
    EXPECT_NE(FExitCodes.first(), 0);
}

TEST_F(FbLostConnectionTest, AScopeWhoseTransactionWasLostEndsWithoutAnotherError)
{
    QStringList handled;
    const THandledErrorShower before =
        SetHandledErrorShower([&](const QString& AWhere, const QString& AMessage) { handled << AWhere + AMessage; });
    try {
        TqvTransactionScope trans(*FConn);
        FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (2, 'two')"));
        KillConnection();
        FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (3, 'three')"));
        trans.Commit();
        ADD_FAILURE() << "the write after the loss reported success";
    } catch (const EFirebirdError& e) {
        EXPECT_TRUE(e.IsLostConnection()) << e.what();
    }
    SetHandledErrorShower(before);
    EXPECT_TRUE(handled.isEmpty()) << handled.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(FConn->InTransaction());
    EXPECT_EQ(Column(*OpenSecond(), QStringLiteral("SELECT C_Name FROM T_Item")), QStringList({"one"}));
}
