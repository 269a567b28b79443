// The transaction scope: one level per scope, committed only when asked,
// rolled back on every other way out; on a recording connection and on a
// real database file.

#include "FbConnectionFixture.h"

#include "MemDataSet.h"
#include "qvConnection.h"
#include "qvErrorReport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts its levels and records what it is asked; each step can be made to fail.
class TRecordingConnection : public TqvConnectionBase {
public:
    // Answers the new depth, so the outermost level is 1.
    int BeginTrans() override
    {
        Log << QStringLiteral("begin");
        return ++Depth;
    }
    void CommitTrans() override
    {
        // The failure comes before the log entry and before Depth drops: a failed commit leaves
        // its level open, and the scope still has to roll it back.
        if (FailCommit)
            throw EDatabaseError(QStringLiteral("commit failed"));
        Log << QStringLiteral("commit");
        --Depth;
    }
    void RollbackTrans() override
    {
        // A failed rollback likewise leaves Depth unchanged and nothing in the log.
        if (FailRollback)
            throw EDatabaseError(QStringLiteral("rollback failed"));
        Log << QStringLiteral("rollback");
        --Depth;
    }
    // Derived from Depth alone, so a test can play a lost transaction by setting Depth to 0.
    bool InTransaction() const override { return Depth > 0; }

    // The overrides from here on give inert answers, apart from ExecuteNonQuery, whose log shows
    // where statements fall between begin and end.
    std::unique_ptr<TDataSet> CreateTableDataSet(const QString&, bool) override { return nullptr; }
    void DoOpen(const QString&, const QString&, const QString&, bool) override {}
    void DoClose() override {}
    bool GetActive() const override { return true; }
    IDataSetSourcePtr ExecuteReader(const QString&) override { return nullptr; }
    IDataSetSourcePtr ExecuteOffline(const QString&) override { return nullptr; }
    IDataSetSourcePtr ExecuteOnline(const QString&) override { return nullptr; }
    int64_t ExecuteNonQuery(const QString& ASQL) override
    {
        // A statement containing "fail" raises before it is logged, so the log holds just the
        // statements that ran.
        if (ASQL.contains(QStringLiteral("fail")))
            throw EDatabaseError(QStringLiteral("statement failed"));
        Log << ASQL;
        return 1;
    }
    void ExecuteStoredProc(const QString&, const QVariantList&) override {}
    bool IsOnlineDataSet(TDataSet*) override { return false; }
    void ReQuery(const IDataSetSourcePtr&, const QString&) override {}
    void ReSort(const IDataSetSourcePtr&, const QString&, bool) override {}
    QString DateTimeToSQL(TDateTime) override { return QString(); }

    QStringList Log;
    int Depth = 0;
    bool FailCommit = false;
    bool FailRollback = false;
};

// Records the handled errors while it lives.
class THandledErrors {
public:
    THandledErrors()
    {
        // The previous shower is kept so that the destructor can put it back; the new one writes
        // into this object and must not outlive it.
        FPrevious = SetHandledErrorShower([this](const QString& AWhere, const QString& AMessage) {
            Reports << AWhere + QStringLiteral(": ") + AMessage;
        });
    }
    ~THandledErrors() { SetHandledErrorShower(FPrevious); }
    // A copy would restore the shower a second time, and the installed lambda would still point at
    // the first object.
    THandledErrors(const THandledErrors&) = delete;
    THandledErrors& operator=(const THandledErrors&) = delete;
    QStringList Reports;

private:
    THandledErrorShower FPrevious;
};

// Runs ABody inside a scope on AConnection; answers the message of the error
// that left it (empty when none did).
QString RunInScope(TqvConnectionBase& AConnection, const std::function<void(TqvTransactionScope&)>& ABody)
{
    try {
        // The scope stands inside the try block, so its destructor has already ended the level
        // when the handler takes the message.
        TqvTransactionScope trans(AConnection);
        ABody(trans);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Each case lists the calls the connection should see, the error that should leave the scope and
// the errors that should be reported instead of thrown.
TEST(TransactionScope, EndsItsLevelExactlyOnceOnEveryWayOut)
{
    struct TCase {
        const char* Name;
        std::function<void(TRecordingConnection&, TqvTransactionScope&)> Body;
        QStringList Log;
        QString Error;
        QStringList Reports;
    };
    const QList<TCase> cases = {
        {"committed",
         [](TRecordingConnection&, TqvTransactionScope& ATrans) { ATrans.Commit(); },
         QStringList{"begin", "commit"},
         QString(),
         {}},
        {"left without a commit",
         [](TRecordingConnection&, TqvTransactionScope&) {},
         QStringList{"begin", "rollback"},
         QString(),
         {}},
        {"left by an error",
         [](TRecordingConnection&, TqvTransactionScope&) { throw EDatabaseError(QStringLiteral("write failed")); },
         QStringList{"begin", "rollback"},
         QStringLiteral("write failed"),
         {}},
        {"the commit fails",
         [](TRecordingConnection& AConn, TqvTransactionScope& ATrans) {
             // Commit raises with the level still open, so the destructor rolls it back, and the
             // caller gets the commit error.
             AConn.FailCommit = true;
             ATrans.Commit();
         },
         QStringList{"begin", "rollback"},
         QStringLiteral("commit failed"),
         {}},
        {"rolled back by hand",
         [](TRecordingConnection&, TqvTransactionScope& ATrans) {
             ATrans.Rollback();
             // A scope ended by hand is inactive, so its destructor adds no second rollback to the
             // log.
             EXPECT_FALSE(ATrans.Active());
         },
         QStringList{"begin", "rollback"},
         QString(),
         {}},
        {"the connection lost the transaction",
         [](TRecordingConnection& AConn, TqvTransactionScope&) {
             // With Depth at 0 the connection reports no transaction, and the scope must then
             // leave out the rollback; the log stops at "begin".
             AConn.Depth = 0;
             throw EDatabaseError(QStringLiteral("connection lost"));
         },
         QStringList{"begin"},
         QStringLiteral("connection lost"),
         {}},
        {"the rollback fails after an error",
         [](TRecordingConnection& AConn, TqvTransactionScope&) {
             // Two errors meet here. The first one goes on to the caller and the rollback error
             // goes to the handled-error shower, because an exception leaving a destructor during
             // unwinding would end the program.
             AConn.FailRollback = true;
             throw EDatabaseError(QStringLiteral("write failed"));
         },
         QStringList{"begin"}, QStringLiteral("write failed"),
         QStringList{QStringLiteral("rolling back a transaction: rollback failed")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Installed before the scope is made, so it also catches what the scope's destructor
        // reports.
        THandledErrors handled;
        TRecordingConnection conn;
        EXPECT_EQ(RunInScope(conn, [&](TqvTransactionScope& ATrans) { c.Body(conn, ATrans); }), c.Error);
        EXPECT_EQ(conn.Log, c.Log);
        EXPECT_EQ(handled.Reports, c.Reports);
        // After a failed rollback the level stays open in this connection, so the depth is
        // compared just for the other cases.
        if (!conn.FailRollback) {
            EXPECT_EQ(conn.Depth, 0);
        }
    }
}

TEST(TransactionScope, NestedScopesEndInnermostFirst)
{
    TRecordingConnection conn;
    {
        TqvTransactionScope outer(conn);
        // The inner error takes the depth from 2 back to 1 and leaves the outer level open for
        // more work.
        EXPECT_EQ(RunInScope(conn, [](TqvTransactionScope&) { throw EDatabaseError(QStringLiteral("inner failed")); }),
                  QStringLiteral("inner failed"));
        EXPECT_EQ(conn.Depth, 1);
        RunInScope(conn, [](TqvTransactionScope& ATrans) { ATrans.Commit(); });
        outer.Commit();
    }
    // Read in order: outer begin, first inner begin and rollback, second inner begin and commit,
    // outer commit.
    EXPECT_EQ(conn.Log, (QStringList{"begin", "begin", "rollback", "begin", "commit", "commit"}));
    EXPECT_EQ(conn.Depth, 0);
}

TEST(TransactionScope, AnEndedScopeRefusesToEndAgain)
{
    TRecordingConnection conn;
    TqvTransactionScope trans(conn);
    trans.Commit();
    // Both calls are refused before they reach the connection, which is why the log still holds
    // one begin and one commit.
    EXPECT_THROW(trans.Commit(), EInvalidOperation);
    EXPECT_THROW(trans.Rollback(), EInvalidOperation);
    EXPECT_EQ(conn.Log, (QStringList{"begin", "commit"}));
}

// The connection's own helpers for one statement and for a script have to follow the same rule: a
// failing statement or a failing commit ends in one rollback, and the error still reaches the
// caller.
TEST(TransactionScope, TheConnectionsOwnTransactionsEndOnEveryWayOut)
{
    struct TCase {
        const char* Name;
        bool FailCommit;
        std::function<void(TqvConnectionBase&)> Run;
        QStringList Log;
    };
    // In the script "A; fail; C;" the first statement runs, the second raises and C is not
    // reached, so the log reads begin, A, rollback.
    const QList<TCase> cases = {
        {"statement, commit fails", true, [](TqvConnectionBase& AConn) { AConn.ExecuteNonQueryInTrans("A"); },
         QStringList{"begin", "A", "rollback"}},
        {"statement fails", false, [](TqvConnectionBase& AConn) { AConn.ExecuteNonQueryInTrans("fail"); },
         QStringList{"begin", "rollback"}},
        {"script, second statement fails", false,
         [](TqvConnectionBase& AConn) { AConn.ExecuteMultiQuery("A;\nfail;\nC;"); },
         QStringList{"begin", "A", "rollback"}},
        {"script, commit fails", true, [](TqvConnectionBase& AConn) { AConn.ExecuteMultiQuery("A;\nB;"); },
         QStringList{"begin", "A", "B", "rollback"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingConnection conn;
        conn.FailCommit = c.FailCommit;
        EXPECT_THROW(c.Run(conn), EDatabaseError);
        EXPECT_EQ(conn.Log, c.Log);
        EXPECT_EQ(conn.Depth, 0);
    }
}

// ---- On a database file ----------------------------------------------------------------------

class FbTransactionScopeTest : public FbConnectionTest {
protected:
    // Reads through a second connection, which sees committed rows only; uncommitted writes of
    // FConn would not show up.
    QStringList Names() { return Column(*OpenSecond(), QStringLiteral("SELECT C_Name FROM T_Item ORDER BY C_ID")); }
    void Insert(int AKey, const QString& AName)
    {
        FConn->ExecuteNonQuery(
            QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (%1, '%2')").arg(AKey).arg(AName));
    }
};

TEST_F(FbTransactionScopeTest, AnInnerScopeUndoesOnlyItsOwnWrites)
{
    {
        TqvTransactionScope outer(*FConn);
        Insert(1, QStringLiteral("one"));
        // Key 2 goes in, then the repeated key 1 raises. Leaving the inner scope takes key 2 out
        // again, while key 1 of the outer scope stays.
        const QString error = RunInScope(*FConn, [this](TqvTransactionScope&) {
            Insert(2, QStringLiteral("two"));
            // The inner level is a savepoint within the outer transaction, so one savepoint is
            // open here and none after the scope has ended.
            EXPECT_EQ(FConn->SavePoints().size(), 1);
            Insert(1, QStringLiteral("duplicate key"));
        });
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(FConn->SavePoints().isEmpty());
        // The outer transaction is still usable after the inner failure, so "three" is committed
        // along with "one".
        Insert(3, QStringLiteral("three"));
        outer.Commit();
    }
    EXPECT_FALSE(FConn->InTransaction());
    EXPECT_EQ(Names(), (QStringList{"one", "three"}));
}

TEST_F(FbTransactionScopeTest, ACommitTheDatabaseRefusesLeavesNothingBehind)
{
    Exec(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'same')"));
    // Index work is done at commit: the duplicate names fail the commit itself.
    bool committing = false;
    const QString error = RunInScope(*FConn, [&](TqvTransactionScope& ATrans) {
        // The key differs from the existing row's, so this insert succeeds; the equal name matters
        // once the unique index is built.
        Insert(2, QStringLiteral("same"));
        FConn->ExecuteNonQuery(QStringLiteral("CREATE UNIQUE INDEX IX_Item_Name ON T_Item (C_Name)"));
        // Set right before the commit, so the test can tell a refused commit from an error in one
        // of the statements above.
        committing = true;
        ATrans.Commit();
    });
    EXPECT_TRUE(committing);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(FConn->InTransaction());
    // Neither the second row nor the index survives, and no transaction is left open.
    EXPECT_EQ(Names(), QStringList{"same"});
    // The connection goes on working.
    RunInScope(*FConn, [this](TqvTransactionScope& ATrans) {
        // Key 2 is free again because its first insert was rolled back.
        Insert(2, QStringLiteral("other"));
        ATrans.Commit();
    });
    EXPECT_EQ(Names(), (QStringList{"same", "other"}));
}
