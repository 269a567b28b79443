// The Firebird connection on real database files, embedded.

#include "FbConnectionFixture.h"

#include "BuiltInFiles.h"
#include "DateTimeCore.h"
#include "qvDBUtils.h"
#include "qvErrorReport.h"
#include "qvMultiLang.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Rows come back in the order of C_ID, not of the names. AWhere is a complete WHERE clause, placed
// between the table and the ORDER BY; left empty, it selects all rows.
QStringList Names(TqvConnectionBase& AConn, const QString& AWhere = QString())
{
    return Column(AConn, QStringLiteral("SELECT C_Name FROM T_Item %1 ORDER BY C_ID").arg(AWhere));
}

} // namespace

// BeginTrans returns the depth reached. Depth 1 is the real transaction, and each deeper level is
// a save point, numbered from sp0.
TEST_F(FbConnectionTest, NestedTransactionsAreSavePointsThatPairUpInnermostFirst)
{
    EXPECT_FALSE(FConn->InTransaction());
    EXPECT_EQ(FConn->BeginTrans(), 1);
    FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'outer')"));
    EXPECT_EQ(FConn->BeginTrans(), 2);
    FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (2, 'middle')"));
    EXPECT_EQ(FConn->BeginTrans(), 3);
    EXPECT_EQ(FConn->SavePoints(), QStringList({"sp0", "sp1"}));
    FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (3, 'inner')"));
    // Ends only depth 3: the work since sp1 is undone, and the two outer levels stay open.
    FConn->RollbackTrans();
    EXPECT_EQ(FConn->SavePoints(), QStringList({"sp0"}));
    // Inside the transaction its own rows are visible, the rolled-back one is gone.
    EXPECT_EQ(Names(*FConn), QStringList({"outer", "middle"}));
    // Committing depth 2 only gives up its save point. The rows become permanent with the next
    // commit, which ends the real transaction.
    FConn->CommitTrans();
    EXPECT_TRUE(FConn->InTransaction());
    FConn->CommitTrans();
    EXPECT_FALSE(FConn->InTransaction());

    // A second connection sees committed data only, so it shows what really reached the database.
    auto other = OpenSecond();
    EXPECT_EQ(Names(*other), QStringList({"outer", "middle"}));

    // A new outermost transaction starts its save points at sp0 again.
    EXPECT_EQ(FConn->BeginTrans(), 1);
    EXPECT_EQ(FConn->BeginTrans(), 2);
    EXPECT_EQ(FConn->SavePoints(), QStringList({"sp0"}));
    FConn->ExecuteNonQuery(QStringLiteral("DELETE FROM T_Item"));
    FConn->RollbackTrans();
    FConn->RollbackTrans();
    EXPECT_EQ(Names(*FConn).size(), 2);
    // With no level open there is nothing to commit, and a plain write is refused instead of
    // opening a transaction by itself. Reading still works.
    EXPECT_THROW(FConn->CommitTrans(), EInvalidOperation);
    EXPECT_THROW(FConn->ExecuteNonQuery(QStringLiteral("DELETE FROM T_Item")), EInvalidOperation);
    EXPECT_EQ(Names(*FConn).size(), 2);
}

TEST_F(FbConnectionTest, SavePointStatementsKeptFromEarlierTransactionsStillPairUp)
{
    // Setting and releasing a save point go through statements kept from one
    // transaction to the next (a bulk write sets one per record): each run
    // still keeps what its committed inner level wrote and loses the rest.
    QStringList kept;
    // Each run uses two ids: run 0 takes 1 and 2, run 1 takes 3 and 4, run 2 takes 5 and 6. Only
    // the odd one is meant to survive.
    for (int run = 0; run < 3; ++run) {
        FConn->BeginTrans();
        FConn->BeginTrans();
        FConn->ExecuteNonQuery(
            QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (%1, 'kept %2')").arg(run * 2 + 1).arg(run));
        FConn->CommitTrans();
        // The name sp0 is set a second time within the same transaction, after the first use was
        // released.
        FConn->BeginTrans();
        FConn->BeginTrans();
        FConn->ExecuteNonQuery(
            QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (%1, 'dropped %2')").arg(run * 2 + 2).arg(run));
        FConn->CommitTrans();
        EXPECT_EQ(FConn->SavePoints(), QStringList({"sp0"}));
        // The inner level was already committed into sp0, so rolling sp0 back takes the "dropped"
        // row with it. The outermost level stays open and still holds the "kept" row.
        FConn->RollbackTrans();
        EXPECT_TRUE(FConn->SavePoints().isEmpty());
        FConn->CommitTrans();
        kept << QStringLiteral("kept %1").arg(run);
    }
    EXPECT_EQ(Names(*OpenSecond()), kept);
}

TEST_F(FbConnectionTest, WorkAfterTheCommitWaitsForTheOutermostLevelAndGoesWithARollback)
{
    QStringList ran;
    // Builds a callback that records a name when it runs. It captures the pointer only, which
    // works because the names are string literals.
    auto note = [&ran](const char* AName) { return [&ran, AName] { ran << QString::fromLatin1(AName); }; };

    FConn->RunAfterCommit(note("outside"));
    EXPECT_EQ(ran, QStringList({"outside"})) << "no transaction: at once";

    FConn->BeginTrans();
    FConn->RunAfterCommit(note("outer"));
    FConn->BeginTrans();
    FConn->RunAfterCommit(note("committed inner"));
    FConn->CommitTrans();
    FConn->BeginTrans();
    FConn->RunAfterCommit(note("rolled-back inner"));
    FConn->BeginTrans();
    // This piece belongs to a committed level inside a level that is rolled back afterwards, so it
    // has to disappear together with its parent.
    FConn->RunAfterCommit(note("inside the rolled-back one"));
    FConn->CommitTrans();
    FConn->RollbackTrans();
    EXPECT_EQ(ran, QStringList({"outside"})) << "nothing before the outermost commit";
    FConn->CommitTrans();
    // The surviving work runs in the order it was queued, across levels.
    EXPECT_EQ(ran, QStringList({"outside", "outer", "committed inner"}));

    // An outer rollback drops the work of committed inner levels too.
    ran.clear();
    FConn->BeginTrans();
    FConn->BeginTrans();
    FConn->RunAfterCommit(note("inner"));
    FConn->CommitTrans();
    FConn->RollbackTrans();
    EXPECT_TRUE(ran.isEmpty());

    // A failing piece of work is reported; the commit stands and the rest runs.
    QStringList reported;
    // Collects one entry per reported error. The previous handler is put back right after the
    // commit, before anything is checked.
    const THandledErrorShower previous =
        SetHandledErrorShower([&reported](const QString& AWhere, const QString&) { reported << AWhere; });
    FConn->BeginTrans();
    FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'kept')"));
    FConn->RunAfterCommit([] { throw Exception(QStringLiteral("listener failed")); });
    FConn->RunAfterCommit(note("after the failure"));
    // The transaction is already committed when the callbacks run, so a throwing callback can
    // neither undo the row nor make the commit fail.
    FConn->CommitTrans();
    SetHandledErrorShower(previous);
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(ran, QStringList({"after the failure"}));
    EXPECT_EQ(Names(*OpenSecond()), QStringList({"kept"}));

    // Closing drops what waits.
    ran.clear();
    FConn->BeginTrans();
    FConn->RunAfterCommit(note("never"));
    // Closed with the transaction still open, so the queued work belongs to a commit that does not
    // happen.
    FConn->Close();
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(FbConnectionTest, ExecuteNonQueryInTransRollsBackOnlyItsOwnLevel)
{
    FConn->BeginTrans();
    FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'kept')"));
    // The duplicate key makes the statement fail inside its own level. Only that level is undone,
    // so the row inserted before it and the outer transaction remain.
    EXPECT_THROW(FConn->ExecuteNonQueryInTrans(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'dup')")),
                 EFirebirdError);
    EXPECT_TRUE(FConn->InTransaction());
    // The return value is the number of rows changed.
    EXPECT_EQ(FConn->ExecuteNonQueryInTrans(QStringLiteral("UPDATE T_Item SET C_Qty = 3")), 1);
    FConn->CommitTrans();
    EXPECT_EQ(Rows(*FConn, QStringLiteral("SELECT C_Name, C_Qty FROM T_Item")),
              QList<QVariantList>({{QStringLiteral("kept"), 3}}));

    // With auto-commit on, a plain ExecuteNonQuery is accepted outside a transaction and commits
    // by itself. The second connection below sees the value 4 although no CommitTrans was called.
    FConn->SetAutoCommit();
    EXPECT_EQ(FConn->ExecuteNonQuery(QStringLiteral("UPDATE T_Item SET C_Qty = 4")), 1);
    FConn->ClearAutoCommit();
    EXPECT_FALSE(FConn->InTransaction());
    EXPECT_EQ(Column(*OpenSecond(), QStringLiteral("SELECT C_Qty FROM T_Item")), QStringList({"4"}));
}

TEST_F(FbConnectionTest, OnlinePostsInsertAndUpdateOnlyTheChangedColumns)
{
    IDataSetSourcePtr holder = FConn->CreateDataHolder(QStringLiteral("T_Item"), true);
    EXPECT_TRUE(FConn->IsOnlineDataSet(holder));
    // The 250 milliseconds are there on purpose: the comparison below fails if the fraction of a
    // second is lost on the way.
    const TDateTime when = EncodeDateTime(2024, 3, 5, 7, 8, 9, 250);
    FConn->BeginTrans();
    holder->Insert();
    holder->FieldByName(QStringLiteral("C_ID")).SetAsInteger(1);
    holder->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("first"));
    holder->FieldByName(QStringLiteral("C_Qty")).SetAsInteger(5);
    holder->FieldByName(QStringLiteral("C_Time")).SetAsDateTime(when);
    // Long and outside ASCII, so the text field has to take 5000 characters that are 10,000 bytes
    // in UTF-8.
    holder->FieldByName(QStringLiteral("C_Note")).SetAsString(QStringLiteral("a long note ") + QString(5000, u'ü'));
    // The length is given explicitly because the data starts with a zero byte; without it the
    // array would end there and be empty.
    holder->FieldByName(QStringLiteral("C_Data")).SetAsBytes(QByteArray("\x00\x01\x02", 3));
    holder->Post();
    FConn->CommitTrans();

    IDataSetSourcePtr online = FConn->ExecuteOnline(QStringLiteral("SELECT * FROM T_Item"));
    ASSERT_FALSE(online->Eof());
    EXPECT_EQ(online->FieldByName(QStringLiteral("C_Time")).AsDateTime(), when);
    EXPECT_EQ(online->FieldByName(QStringLiteral("C_Data")).AsBytes(), QByteArray("\x00\x01\x02", 3));
    // C_Twice is computed by the database, so 5 in C_Qty reads back as 10 without having been
    // written.
    EXPECT_EQ(online->FieldByName(QStringLiteral("C_Twice")).AsInteger(), 10);

    // Another user changes the quantity meanwhile.
    auto other = OpenSecond();
    other->ExecuteNonQueryInTrans(QStringLiteral("UPDATE T_Item SET C_Qty = 99 WHERE C_ID = 1"));

    online->Edit();
    online->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("renamed"));
    online->Post(); // outside a transaction: a transaction of its own
    // The set still holds the old quantity 5. Had the update written all columns, it would have
    // put 5 back over the other user's 99.
    EXPECT_EQ(Rows(*other, QStringLiteral("SELECT C_Name, C_Qty FROM T_Item")),
              QList<QVariantList>({{QStringLiteral("renamed"), 99}}));

    // A row that another user deleted cannot be saved; the edit stays.
    other->ExecuteNonQueryInTrans(QStringLiteral("DELETE FROM T_Item"));
    online->Edit();
    online->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("lost"));
    // Caught by hand because the message has to be compared, not just the exception type. An
    // update that matches no row must be reported, not passed over.
    try {
        online->Post();
        ADD_FAILURE() << "a row that is gone was reported saved";
    } catch (const EqvDBException& e) {
        EXPECT_EQ(e.Message(), TqvRSStore::Sole()->RecordHasDeletedByOtherUser());
    }
    // The row stays in edit state with the typed value, so the user's input is not lost with the
    // failed save.
    EXPECT_EQ(online->DataSet()->State(), TDataSetState::dsEdit);
    EXPECT_EQ(online->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("lost"));
}

TEST_F(FbConnectionTest, RowsWithACompositeKeyAreWrittenByTheirWholeKey)
{
    // The connection asks this callback for a table's key columns, separated by semicolons. T_Link
    // needs two columns; the other tables use C_ID.
    FConn->SetOnGetKeyFields([](const QString& ATable) {
        return ATable.compare(QLatin1String("T_Link"), Qt::CaseInsensitive) == 0 ? QStringLiteral("C_A;C_B")
                                                                                 : QStringLiteral("C_ID");
    });
    FConn->ExecuteMultiQuery(
        QStringLiteral("INSERT INTO T_Link VALUES (1, 1, 'x'); INSERT INTO T_Link VALUES (1, 2, 'y');"
                       "INSERT INTO T_Link VALUES (2, 1, 'z');"));
    IDataSetSourcePtr links = FConn->ExecuteOnline(QStringLiteral("SELECT * FROM T_Link ORDER BY C_A, C_B"));
    TDataSet* set = links->DataSet();
    // The target row (1, 2) shares C_A with (1, 1), and the row deleted below shares C_B with it.
    // A write keyed by one column alone would change or remove a neighbour too.
    ASSERT_TRUE(set->Locate(QStringLiteral("C_A;C_B"), QVariantList{1, 2}));
    set->Edit();
    set->FieldByName(QStringLiteral("C_Text")).SetAsString(QStringLiteral("changed"));
    set->Post();
    ASSERT_TRUE(set->Locate(QStringLiteral("C_A;C_B"), QVariantList{2, 1}));
    set->Delete();
    EXPECT_EQ(Rows(*FConn, QStringLiteral("SELECT C_A, C_B, C_Text FROM T_Link ORDER BY C_A, C_B")),
              QList<QVariantList>({{1, 1, QStringLiteral("x")}, {1, 2, QStringLiteral("changed")}}));
}

TEST_F(FbConnectionTest, WritesAimedAtPerUserProceduresGoToTheirViews)
{
    FConn->ExecuteMultiQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (5, 'five');"
                                            "INSERT INTO T_Item (C_ID, C_Name) VALUES (6, 'six')"));
    // Only the P_ prefix of a written table turns into V_. The keyword and the prefix match in
    // either case, the rest of the text with its leading blanks is kept, and a SELECT goes through
    // untouched.
    EXPECT_EQ(TqvFIBConnection::RedirectToView(QStringLiteral("delete from P_StickyNote WHERE C_ID = 5")),
              QStringLiteral("delete from V_StickyNote WHERE C_ID = 5"));
    EXPECT_EQ(TqvFIBConnection::RedirectToView(QStringLiteral("  UPDATE p_Item SET C_Qty = 1")),
              QStringLiteral("  UPDATE V_Item SET C_Qty = 1"));
    EXPECT_EQ(TqvFIBConnection::RedirectToView(QStringLiteral("SELECT * FROM P_Item")),
              QStringLiteral("SELECT * FROM P_Item"));
    FConn->BeginTrans();
    // The row count shows that the redirected statement really reached a row of T_Item through the
    // view.
    EXPECT_EQ(FConn->ExecuteNonQuery(QStringLiteral("delete from P_Item WHERE C_ID = 5")), 1);
    EXPECT_EQ(FConn->ExecuteNonQuery(QStringLiteral("UPDATE P_Item SET C_Qty = 7 WHERE C_ID = 6")), 1);
    FConn->CommitTrans();
    EXPECT_EQ(Rows(*FConn, QStringLiteral("SELECT C_ID, C_Qty FROM T_Item")), QList<QVariantList>({{6, 7}}));

    // A set read through the procedure keeps its edits in memory.
    IDataSetSourcePtr procedureRows = FConn->ExecuteOnline(QStringLiteral("SELECT * FROM P_Item"));
    EXPECT_FALSE(FConn->IsOnlineDataSet(procedureRows));
    procedureRows->Edit();
    procedureRows->FieldByName(QStringLiteral("C_NAME")).SetAsString(QStringLiteral("memory only"));
    // Post succeeds but changes only the rows held by the set. The table still has "six", as the
    // next check shows.
    procedureRows->Post();
    EXPECT_EQ(Names(*FConn), QStringList({"six"}));
}

TEST_F(FbConnectionTest, TheUpdateTableIsTheTableOfTheOutermostFrom)
{
    struct TCase {
        const char* SQL;
        const char* Table;
    };
    // The searched FROM is the first one outside brackets, string literals and comments. It must
    // be a whole word, so FROMAGE does not match. A quoted name keeps its quotes, and a subquery
    // in place of a table gives an empty name.
    const TCase cases[] = {
        {"SELECT * FROM T_Item", "T_Item"},
        {"select (select first 1 c_text from T_Link) as x, i.* from T_Item i where 1=1", "T_Item"},
        {"SELECT 'a from b' AS Q, C_ID FROM\n  T_Link JOIN T_Item ON 1=1", "T_Link"},
        {"SELECT C_ID /* from X */ FROM \"T_Item\"", "\"T_Item\""},
        {"SELECT * FROM (SELECT * FROM T_Item)", ""},
        {"SELECT 1 AS FROMAGE FROM RDB$DATABASE", "RDB$DATABASE"},
        {"SELECT 1", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TqvFIBConnection::GetUpdateTableName(QString::fromLatin1(c.SQL)), QString::fromLatin1(c.Table))
            << c.SQL;

    FConn->ExecuteMultiQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'a');"
                                            "INSERT INTO T_Link VALUES (1, 1, 'link')"));
    IDataSetSourcePtr rows = FConn->ExecuteOnline(
        QStringLiteral("SELECT (SELECT FIRST 1 C_Text FROM T_Link) AS X, i.C_ID, i.C_Name FROM T_Item i"));
    rows->Edit();
    rows->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("b"));
    rows->FieldByName(QStringLiteral("X")).SetAsString(QStringLiteral("not written"));
    // The update table is T_Item, so the value typed into X, which comes from a subquery, is left
    // out and the row in T_Link stays as it was.
    rows->Post();
    EXPECT_EQ(Names(*FConn), QStringList({"b"}));
    EXPECT_EQ(Column(*FConn, QStringLiteral("SELECT C_Text FROM T_Link")), QStringList({"link"}));

    // The update table given explicitly.
    IDataSetSourcePtr joined = FConn->ExecuteOnline(
        QStringLiteral("SELECT l.C_Text, i.C_ID, i.C_Qty FROM T_Link l JOIN T_Item i ON i.C_ID = l.C_A"),
        QStringLiteral("T_Item"));
    // Taken from the statement alone, the update table would be T_Link, the first table after
    // FROM, which is not where C_Qty belongs. The second argument of ExecuteOnline overrides that
    // choice.
    joined->Edit();
    joined->FieldByName(QStringLiteral("C_Qty")).SetAsInteger(42);
    joined->Post();
    EXPECT_EQ(Column(*FConn, QStringLiteral("SELECT C_Qty FROM T_Item")), QStringList({"42"}));

    // Readers and sets without a table allow no edits.
    EXPECT_THROW(FConn->ExecuteReader(QStringLiteral("SELECT * FROM T_Item"))->Edit(), EDatabaseError);
    EXPECT_THROW(FConn->ExecuteOffline(QStringLiteral("SELECT * FROM (SELECT C_ID FROM T_Item)"))->Edit(),
                 EDatabaseError);
}

TEST_F(FbConnectionTest, LikeConditionsFindExactlyTheLiteralText)
{
    // Backslashes are doubled by C++: the last three names are c\d, cd and c\\d as stored.
    const QStringList names = {"50%", "50x", "150% more", "a_b", "axb", "c\\d", "cd", "c\\\\d"};
    FConn->BeginTrans();
    // Both values go into one arg call. With two calls in a row, a percent sign followed by a
    // digit in the first value could be taken for a placeholder by the second.
    for (int i = 0; i < names.size(); ++i)
        FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (%1, %2)")
                                   .arg(FConn->IntToSQL(i + 1), FConn->StrToSQL(names[i])));
    FConn->CommitTrans();
    struct TCase {
        QString Text;
        QStringList Found;
    };
    // Text to search for and the names that contain it literally. "50%" finds "50%" and "150%
    // more" but not "50x", and "a_b" does not find "axb", so the LIKE wildcards inside the text
    // have lost their meaning.
    const TCase cases[] = {
        {"50%", {"50%", "150% more"}}, {"a_b", {"a_b"}}, {"c\\d", {"c\\d"}}, {"\\", {"c\\d", "c\\\\d"}},
        {"%", {"50%", "150% more"}},
    };
    for (const TCase& c : cases) {
        // The wildcards at both ends are added after the text was escaped; escaping the whole
        // pattern would turn them into literal characters.
        const QString pattern = FConn->GetWildcardOfZeroOrMoreCharacters() +
                                FConn->StrToLikeCondition(c.Text, TConditionPosition::cpSQLOfDB) +
                                FConn->GetWildcardOfZeroOrMoreCharacters();
        // The ESCAPE clause has to name the character that StrToLikeCondition used, because
        // Firebird has no escape character for LIKE unless one is given.
        const QString where = QStringLiteral("WHERE C_Name LIKE %1 ESCAPE %2")
                                  .arg(FConn->StrToSQL(pattern), FConn->StrToSQL(FConn->GetEscapeCharacter()));
        EXPECT_EQ(Names(*FConn, where), c.Found) << c.Text.toStdString();
    }
}

TEST_F(FbConnectionTest, ScriptsRunAsOneLevelAndSplitOnlyOutsideQuotesAndComments)
{
    // Contains a semicolon in a string, an empty statement, a semicolon in a comment and comment
    // marks in a string. Just two statements may come out of it.
    FConn->ExecuteMultiQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'semi;colon'); ; "
                                            "-- a comment; not a statement\n"
                                            "INSERT INTO T_Item (C_ID, C_Name) VALUES (2, '/* kept */ -- too');"));
    EXPECT_EQ(Names(*FConn), QStringList({"semi;colon", "/* kept */ -- too"}));

    // The third statement fails: the first two are undone with it.
    EXPECT_THROW(FConn->ExecuteMultiQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (3, 'c');"
                                                         "UPDATE T_Item SET C_Qty = 1;"
                                                         "INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'dup')")),
                 EFirebirdError);
    // Counts rows left over from either of the two statements that succeeded: row 3 from the
    // insert, or any quantity set by the update.
    EXPECT_EQ(Column(*FConn, QStringLiteral("SELECT COUNT(*) FROM T_Item WHERE C_Qty IS NOT NULL OR C_ID = 3")),
              QStringList({"0"}));
    // A damaged script runs nothing at all.
    EXPECT_THROW(FConn->ExecuteMultiQuery(QStringLiteral("DELETE FROM T_Item; INSERT INTO T_Item VALUES ('open")),
                 EConvertError);
    EXPECT_EQ(Names(*FConn).size(), 2);

    // Inside an outer transaction only the script's own level is undone.
    FConn->BeginTrans();
    FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (10, 'outer')"));
    // Row 11 goes in first and is undone when the second statement fails. Row 10 was written
    // outside the script's level and stays.
    EXPECT_THROW(FConn->ExecuteScript(QStringLiteral("INSERT INTO T_Item (C_ID) VALUES (11);\nSELEKT;")),
                 EFirebirdError);
    FConn->CommitTrans();
    EXPECT_EQ(Column(*FConn, QStringLiteral("SELECT C_ID FROM T_Item WHERE C_ID >= 10")), QStringList({"10"}));
}

TEST(FbConnectionScript, TheSchemaScriptOfADataFileRuns)
{
    TTestDir dir;
    const QString path = dir.FilePath(QStringLiteral("schema.fdb"));
    CreateTestDatabase(path);
    TqvFIBConnection conn(true);
    conn.Open(path, QString(), QString(), false);
    const QString script = QString::fromUtf8(ReadBuiltInFile(QString::fromLatin1(BuiltInFirebirdSqlScript)));
    // The part before the first ";;;;" is the one that creates the schema; the rest is not run
    // here.
    const QString schema = script.split(QStringLiteral(";;;;")).first();
    ASSERT_FALSE(schema.isEmpty());
    conn.ExecuteScript(schema);
    // The connection keeps table structures it has read, so it is told of the change before the
    // columns are looked up.
    conn.SchemaChanged();
    EXPECT_TRUE(conn.TableFieldExists(QStringLiteral("t_user"), QStringLiteral("c_name")));
    EXPECT_FALSE(conn.TableFieldExists(QStringLiteral("T_User"), QStringLiteral("C_NoSuchColumn")));
    // value(0) gives an empty text if the query returned nothing; that converts to 0, so the check
    // fails instead of the access.
    EXPECT_GT(Column(conn, QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES")).value(0).toInt(), 0);
    // A system flag of 0 selects the triggers that are not the engine's own, so the count can only
    // come from the script.
    EXPECT_GT(
        Column(conn, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0")).value(0).toInt(),
        0);
    conn.Close();
}

TEST_F(FbConnectionTest, OpenErrorsNameWhatWentWrong)
{
    TqvFIBConnection conn(true);
    const QString missing = FDir.FilePath(QStringLiteral("missing.fdb"));
    try {
        conn.Open(missing, QString(), QString(), false);
        FAIL() << "opened a missing file";
    } catch (const EqvDBFileNotExists& e) {
        EXPECT_TRUE(e.Message().contains(missing)) << e.what();
    }
    EXPECT_FALSE(conn.Active());

    // The content follows from the index alone, for example byte 1 is 7919 mod 251 = 138. It is
    // the same in each run, so the file can be compared byte by byte after the failed open.
    QByteArray garbage(16384, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    const QString garbagePath = FDir.WriteFile(QStringLiteral("garbage.fdb"), garbage);
    // The same connection object is used again after the failed open, as it is once more further
    // down, so a failure must leave it ready for another Open.
    EXPECT_THROW(conn.Open(garbagePath, QString(), QString(), false), EqvDBInvalidFileFormat);
    EXPECT_EQ(ReadWholeFile(garbagePath), garbage) << "a failed open must not change the file";

    // Another process holds the file as the engine does.
    FConn->Close();
    // FConn had to be closed first, or its own hold on the file would make the flock below fail.
    const int fd = ::open(FPath.toLocal8Bit().constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    // An flock belongs to the opened file description, not to the process. A lock taken through
    // this descriptor therefore blocks the engine in the same process, just as another process
    // would.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    try {
        conn.Open(FPath, QString(), QString(), false);
        FAIL() << "opened a file held by another process";
    } catch (const EqvDBFileInUse& e) {
        EXPECT_TRUE(e.Message().contains(FPath)) << e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "wrong error: " << e.what();
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    // With the lock released the open works, so the earlier refusal came from the lock and not
    // from the file.
    conn.Open(FPath, QString(), QString(), false);
    EXPECT_TRUE(conn.Active());
    EXPECT_TRUE(conn.Database()->Opened());
    conn.Close();
    EXPECT_FALSE(conn.Database()->Opened());
}

TEST(FbOpenErrors, EngineErrorsBecomeTheDatabaseLayersErrors)
{
    using TArg = EFirebirdError::TArg;
    // Builds an engine error from its argument vector, so that the mapping can be tested without
    // provoking the real failure. The text and the code -902 are the same for all cases; only the
    // arguments differ.
    auto error = [](std::vector<TArg> AArgs) { return EFirebirdError(QStringLiteral("engine text"), AArgs, -902); };
    const QString local = QStringLiteral("/nowhere/x.cvqw");
    const QString remote = QStringLiteral("dbhost/3051:/data/x.cvqw");

    // Runs the call and checks that the message contains the given text. It also fails when
    // nothing is thrown, which a bare catch would let pass.
    auto expectMessage = [](const std::function<void()>& AOpen, const QString& AText) {
        try {
            AOpen();
            ADD_FAILURE() << "no error";
        } catch (const EqvDBException& e) {
            EXPECT_TRUE(e.Message().contains(AText)) << e.what() << " lacks " << AText.toStdString();
        }
    };
    EXPECT_THROW(TqvFIBConnection::RaiseOpenError(error({{isc_arg_gds, isc_login, {}}}), remote),
                 EqvDBInvalidUserPassword);
    // A network error names the server, taken from the part of the path before the colon.
    expectMessage(
        [&] {
            TqvFIBConnection::RaiseOpenError(error({{isc_arg_gds, isc_network_error, {}}}), remote);
        },
        QStringLiteral("dbhost/3051"));
    EXPECT_THROW(TqvFIBConnection::RaiseOpenError(error({{isc_arg_gds, isc_network_error, {}}}), remote),
                 EqvDBCannotConnectToServer);
    // This case and the next carry the same engine code, isc_io_error. The system error number in
    // the last argument decides: EACCES means no access, EAGAIN means the file is in use.
    EXPECT_THROW(
        TqvFIBConnection::RaiseOpenError(
            error({{isc_arg_gds, isc_io_error, {}}, {isc_arg_string, 0, "open"}, {isc_arg_unix, EACCES, {}}}), local),
        EqvDBFileNoAccess);
    EXPECT_THROW(
        TqvFIBConnection::RaiseOpenError(
            error({{isc_arg_gds, isc_io_error, {}}, {isc_arg_string, 0, "lock"}, {isc_arg_unix, EAGAIN, {}}}), local),
        EqvDBFileInUse);
    // ENOENT is reported with the path of the database file, so the user can see which file was
    // looked for.
    expectMessage(
        [&] {
            TqvFIBConnection::RaiseOpenError(
                error({{isc_arg_gds, isc_io_error, {}}, {isc_arg_string, 0, "open"}, {isc_arg_unix, ENOENT, {}}}),
                remote);
        },
        QStringLiteral("/data/x.cvqw"));
    EXPECT_THROW(TqvFIBConnection::RaiseOpenError(error({{isc_arg_gds, isc_bad_db_format, {}}}), local),
                 EqvDBInvalidFileFormat);
    // An error that is not an engine error at all, here a failed conversion, is also taken as a
    // sign of an unusable file.
    EXPECT_THROW(TqvFIBConnection::RaiseOpenError(EConvertError(QStringLiteral("x")), local), EqvDBInvalidFileFormat);
}

TEST_F(FbConnectionTest, ReSortSortsInMemoryByTheSetsOwnColumnsOnly)
{
    FConn->ExecuteMultiQuery(
        QStringLiteral("INSERT INTO T_Item (C_ID, C_Name, C_Time) VALUES (1, 'b', '2024-01-02 00:00:00');"
                       "INSERT INTO T_Item (C_ID, C_Name, C_Time) VALUES (2, 'a', '2024-01-01 00:00:00');"
                       "INSERT INTO T_Item (C_ID, C_Name, C_Time) VALUES (3, 'b', '2024-01-01 00:00:00');"));
    IDataSetSourcePtr rows = FConn->ExecuteOffline(QStringLiteral("SELECT * FROM T_Item ORDER BY C_ID"));
    // Walks the set from its first row and collects the keys, which makes the current order of the
    // rows comparable.
    auto ids = [&rows] {
        QList<int> result;
        for (rows->First(); !rows->Eof(); rows->Next())
            result << rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
        return result;
    };
    // Column names match in either case. Descending names put the two "b" rows first, and among
    // them the earlier time wins: row 3 (January 1) before row 1 (January 2), then row 2.
    FConn->ReSort(rows, QStringLiteral("ORDER BY c_name desc, C_Time"), false);
    EXPECT_EQ(ids(), QList<int>({3, 1, 2}));
    // Stored sort texts naming anything else leave the order alone.
    for (const char* bad : {"C_Name; DELETE FROM T_Item", "C_Nothing", "UPPER(C_Name)", "C_Name SIDEWAYS"}) {
        // A text with an unknown column, an expression, a trailing statement or an unknown
        // direction is ignored as a whole and raises no error.
        FConn->ReSort(rows, QString::fromLatin1(bad), false);
        EXPECT_EQ(ids(), QList<int>({3, 1, 2})) << bad;
    }
    EXPECT_EQ(Names(*FConn).size(), 3);
    // With a requery new rows come in, sorted.
    FConn->ExecuteNonQueryInTrans(
        QStringLiteral("INSERT INTO T_Item (C_ID, C_Name, C_Time) VALUES (4, 'c', '2024-01-01 00:00:00')"));
    // The leading ORDER BY may be left out. The last argument asks for the query to be run again,
    // which brings in row 4.
    FConn->ReSort(rows, QStringLiteral("C_Name ASC"), true);
    // The sort is stable: the two "b" rows keep the order of the sort before.
    EXPECT_EQ(ids(), QList<int>({2, 3, 1, 4}));
}

TEST_F(FbConnectionTest, CatalogueGeneratorsAndTableStructure)
{
    // Only the difference of the two values is checked, because the generator may have been
    // advanced before.
    const int64_t first = FConn->Gen_ID(QStringLiteral("G_Item_ID"));
    EXPECT_EQ(FConn->Gen_ID(QStringLiteral("G_Item_ID")), first + 1);
    // The argument has to be a plain generator name. Anything more is refused with
    // EArgumentException before the engine gets to report an error.
    EXPECT_THROW(FConn->Gen_ID(QStringLiteral("G_Item_ID, 100) FROM RDB$DATABASE --")), EArgumentException);

    TStringList fields;
    FConn->GetFieldNames(QStringLiteral("t_item"), fields);
    // The table has eight columns. C_Twice is computed and cannot be written, so neither this list
    // nor TableFieldExists knows it.
    EXPECT_EQ(fields.Count(), 7) << "the computed column is left out";
    EXPECT_EQ(fields[0], QStringLiteral("C_ID"));
    EXPECT_TRUE(FConn->TableFieldExists(QStringLiteral("T_Item"), QStringLiteral("c_qty")));
    EXPECT_FALSE(FConn->TableFieldExists(QStringLiteral("T_Item"), QStringLiteral("C_Twice")));

    // Unlike GetFieldNames, this list does include the computed column. C_DATA is the one left out
    // as a blob, while the text column C_NOTE stays in and is dropped only by the kind that
    // excludes memos.
    EXPECT_EQ(FConn->GetTableColumns(QStringLiteral("T_Item"), TGetTableColumnsKind::gtckAllExcludeBlob),
              QStringLiteral("C_ID,C_NAME,C_QTY,C_TIME,C_FLAG,C_NOTE,C_TWICE"));
    EXPECT_EQ(FConn->GetTableColumns(QStringLiteral("T_Item"), TGetTableColumnsKind::gtckAllTextColumns),
              QStringLiteral("C_NAME,C_NOTE"));
    EXPECT_EQ(FConn->GetTableColumns(QStringLiteral("T_Item"), TGetTableColumnsKind::gtckAllTextColumnsExcludeMemo),
              QStringLiteral("C_NAME"));
    EXPECT_THROW(FConn->CreateDataHolder(QStringLiteral("T_Item WHERE 1=1 --"), true), EArgumentException);
}

TEST_F(FbConnectionTest, StoredProceduresRunInTheirOwnLevel)
{
    // No transaction is open here, so the procedure call has to open and commit one of its own for
    // the row to be there afterwards.
    FConn->ExecuteStoredProc(QStringLiteral("P_AddItem"), QVariantList{7, QStringLiteral("seven")});
    EXPECT_EQ(Names(*FConn), QStringList({"seven"}));
    FConn->BeginTrans();
    FConn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (8, 'eight')"));
    // The name "fail" makes the procedure raise an error. Its level alone is undone, and row 8 is
    // committed below.
    EXPECT_THROW(FConn->ExecuteStoredProc(QStringLiteral("P_AddItem"), QVariantList{9, QStringLiteral("fail")}),
                 EFirebirdError);
    EXPECT_TRUE(FConn->InTransaction());
    FConn->CommitTrans();
    EXPECT_EQ(Names(*FConn), QStringList({"seven", "eight"}));
}

TEST_F(FbConnectionTest, TrackingTellsTheFieldsWrittenSinceTheRowWasEntered)
{
    FConn->ExecuteNonQueryInTrans(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name, C_Qty) VALUES (1, 'a', 1)"));
    IDataSetSourcePtr rows = FConn->ExecuteOnline(QStringLiteral("SELECT * FROM T_Item"));
    // Change tracking belongs to the concrete data set class, not to the general interface, so the
    // cast is checked before it is used.
    auto* set = dynamic_cast<TqvFIBDataSet*>(rows->DataSet());
    ASSERT_NE(set, nullptr);
    set->SetTrackFieldValueChanges(true);
    set->Edit();
    set->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("b"));
    set->FieldByName(QStringLiteral("C_Qty")).SetAsInteger(1); // the same value still counts as written
    QStringList changed;
    for (TField* field : set->Fields())
        if (set->FieldValueChanged(field))
            changed << field->FieldName();
    EXPECT_EQ(changed, QStringList({"C_NAME", "C_QTY"}));
    set->Post();
    // Post ends the tracking of a row's changes, so the next edit starts with no field marked.
    for (TField* field : set->Fields())
        EXPECT_FALSE(set->FieldValueChanged(field)) << field->FieldName().toStdString();
    set->Edit();
    // Marks the field without a new value being assigned, and Cancel takes the mark away again.
    set->NotifyFieldChange(&set->FieldByName(QStringLiteral("C_Flag")));
    EXPECT_TRUE(set->FieldValueChanged(&set->FieldByName(QStringLiteral("C_Flag"))));
    set->Cancel();
    EXPECT_FALSE(set->FieldValueChanged(&set->FieldByName(QStringLiteral("C_Flag"))));
}

TEST_F(FbConnectionTest, DataSetsOutliveTheirConnectionSafely)
{
    FConn->ExecuteNonQueryInTrans(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (1, 'a')"));
    IDataSetSourcePtr rows = FConn->ExecuteOnline(QStringLiteral("SELECT * FROM T_Item"));
    FConn->Close();
    // The rows were fetched into memory, so editing works without a connection. Only Post needs
    // the database, and it raises an error instead of dropping the change silently.
    rows->Edit();
    rows->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("b"));
    EXPECT_THROW(rows->Post(), EDatabaseError);
    // Reopened on the same file: a set of the earlier opening still writes nothing.
    FConn->Open(FPath, QString(), QString(), false);
    // The set is still in edit state from the failed Post. It belongs to the earlier opening, so a
    // new connection to the same file does not revive it.
    EXPECT_THROW(rows->Post(), EDatabaseError);
    // Destroys the connection object itself; the set must notice that and not follow a stale
    // pointer.
    FConn.reset();
    EXPECT_THROW(rows->Post(), EDatabaseError);
    // Cancel needs no database either and brings back the value "a" read at the start.
    rows->DataSet()->Cancel();
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("a"));
}

TEST_F(FbConnectionTest, TableStructureIsReadOncePerTableUntilTheSchemaChanges)
{
    // Inserts a row through a new holder, as a mapper does, and returns the holder so that its
    // columns can be examined.
    auto insert = [this](int AId) {
        IDataSetSourcePtr holder = FConn->CreateDataHolder(QStringLiteral("T_Item"), true);
        holder->Insert();
        holder->FieldByName(QStringLiteral("C_ID")).SetAsInteger(AId);
        holder->Post();
        return holder;
    };
    insert(1);
    // Prepared writes of the table do not stand in the way of changing it.
    FConn->ExecuteNonQueryInTrans(QStringLiteral("ALTER TABLE T_Item ADD C_Extra INTEGER"));
    IDataSetSourcePtr cached = insert(2);
    // The column exists in the database by now, but the holder was built from the structure read
    // for the first insert. The write still works and leaves the new column null.
    EXPECT_EQ(cached->DataSet()->FindField(QStringLiteral("C_Extra")), nullptr);
    // Drops the kept structure; the next holder reads the table again and gets C_Extra.
    FConn->SchemaChanged();
    IDataSetSourcePtr fresh = FConn->CreateDataHolder(QStringLiteral("T_Item"), true);
    ASSERT_NE(fresh->DataSet()->FindField(QStringLiteral("C_Extra")), nullptr);
    fresh->Insert();
    fresh->FieldByName(QStringLiteral("C_ID")).SetAsInteger(3);
    fresh->FieldByName(QStringLiteral("C_Extra")).SetAsInteger(33);
    fresh->Post();
    EXPECT_EQ(Rows(*FConn, QStringLiteral("SELECT C_ID, C_Extra FROM T_Item ORDER BY C_ID")),
              QList<QVariantList>({{1, QVariant()}, {2, QVariant()}, {3, 33}}));
}

TEST_F(FbConnectionTest, AListenerThatFailsWhileTheDatabaseDisconnectsIsReportedAndTheOthersHear)
{
    class TListener : public IqvFIBDatabaseListener {
    public:
        explicit TListener(bool AFail) : FFail(AFail) {}
        void DatabaseConnected(TqvFIBDatabase*) override {}
        void DatabaseDisconnecting(TqvFIBDatabase*) override
        {
            // Counted before throwing, so the count shows that the listener was called even if it
            // fails.
            ++Disconnecting;
            if (FFail)
                throw Exception(QStringLiteral("listener failed"));
        }
        void DatabaseDestroying(TqvFIBDatabase*) override {}
        int Disconnecting = 0;

    private:
        bool FFail;
    };
    TListener failing(true);
    TListener other(false);
    // The failing listener is added first, so the other one is reached only if the pass goes on
    // after the error.
    FConn->Database()->AddListener(&failing);
    FConn->Database()->AddListener(&other);
    QStringList reported;
    const THandledErrorShower before =
        SetHandledErrorShower([&](const QString&, const QString& AMessage) { reported << AMessage; });
    FConn->Close();
    SetHandledErrorShower(before);
    // The database object still exists after Close, and the listeners are locals of the test, so
    // they are taken off before they go out of scope.
    FConn->Database()->RemoveListener(&failing);
    FConn->Database()->RemoveListener(&other);
    EXPECT_EQ(other.Disconnecting, 1);
    EXPECT_FALSE(FConn->Active());
    EXPECT_EQ(reported, QStringList{QStringLiteral("listener failed")});
}

TEST_F(FbConnectionTest, OnlyPlainNamesMakeTableRowSets)
{
    for (const char* name : {"T_Item", "t_item"})
        EXPECT_NO_THROW(FConn->CreateDataHolder(QString::fromLatin1(name), true)) << name;
    // Covers an empty name, a digit or underscore in front, blanks at either end, other
    // punctuation, quotes and a letter outside ASCII. The trailing line break has a case of its
    // own because a regular expression ending in $ would accept it.
    const QString refused[] = {QString(),
                               QStringLiteral("1T"),
                               QStringLiteral("_T"),
                               QStringLiteral(" T_Item"),
                               QStringLiteral("T_Item "),
                               QStringLiteral("T_Item\n"),
                               QStringLiteral("T-Item"),
                               QStringLiteral("\"T_Item\""),
                               QStringLiteral("T_Item;"),
                               QStringLiteral("T_Ítem")};
    for (const QString& name : refused)
        EXPECT_THROW(FConn->CreateDataHolder(name, true), EArgumentException) << name.toStdString();
}

TEST_F(FbConnectionTest, ColumnsOfOneNameAreNumberedWhateverTheName)
{
    // The names contain "%1", which QString::arg would replace if a numbered name were built from
    // the column name as a pattern.
    IDataSetSourcePtr rows = FConn->ExecuteReader(
        QStringLiteral("SELECT 1 AS \"A%1\", 2 AS \"A%1\", 3 AS \"A%1\", 4 AS \"A%1_1\" FROM RDB$DATABASE"));
    QStringList names;
    for (TField* field : rows->DataSet()->Fields())
        names << field->FieldName();
    // Repeats get _1, _2 and so on. The fourth column is really called "A%1_1", which the second
    // has taken by then, so it becomes "A%1_1_1".
    EXPECT_EQ(names, QStringList({"A%1", "A%1_1", "A%1_2", "A%1_1_1"}));
}

TEST_F(FbConnectionTest, HoldersOfATableShareTheirWritesUntilTheSchemaChanges)
{
    auto insert = [](const IDataSetSourcePtr& AHolder, int AId, const QString& AName) {
        AHolder->Insert();
        AHolder->FieldByName(QStringLiteral("C_ID")).SetAsInteger(AId);
        AHolder->FieldByName(QStringLiteral("C_Name")).SetAsString(AName);
        AHolder->Post();
    };
    // One holder per row, as mappers save; each keeps the statement of its own spelling.
    for (int id = 1; id <= 3; ++id) {
        const QString table = id % 2 ? QStringLiteral("T_Item") : QStringLiteral("t_item");
        IDataSetSourcePtr holder = FConn->CreateDataHolder(table, true);
        // The condition 1<>1 is false for all rows, so a new holder knows the columns but starts
        // out empty.
        EXPECT_EQ(dynamic_cast<TqvFIBDataSet*>(holder->DataSet())->SelectSQL(),
                  QStringLiteral("SELECT * FROM %1 WHERE 1<>1").arg(table));
        insert(holder, id, QString::number(id));
    }
    // A holder made before the schema changed still writes the columns it has.
    IDataSetSourcePtr early = FConn->CreateDataHolder(QStringLiteral("T_Item"), true);
    Exec(QStringLiteral("ALTER TABLE T_Item ADD C_Extra INTEGER"));
    FConn->SchemaChanged();
    insert(early, 4, QStringLiteral("4"));
    IDataSetSourcePtr fresh = FConn->CreateDataHolder(QStringLiteral("T_Item"), true);
    fresh->Insert();
    fresh->FieldByName(QStringLiteral("C_ID")).SetAsInteger(5);
    fresh->FieldByName(QStringLiteral("C_Extra")).SetAsInteger(55);
    fresh->Post();
    // Written after the newer holder has posted with C_Extra, to show that the older holder does
    // not pick up the wider statement made in between.
    insert(early, 6, QStringLiteral("6"));
    // C_Extra is null in the rows written by holders that did not have the column, and C_Name is
    // null in row 5, where it was not set.
    EXPECT_EQ(Rows(*FConn, QStringLiteral("SELECT C_ID, C_Name, C_Extra FROM T_Item ORDER BY C_ID")),
              QList<QVariantList>({{1, QStringLiteral("1"), QVariant()},
                                   {2, QStringLiteral("2"), QVariant()},
                                   {3, QStringLiteral("3"), QVariant()},
                                   {4, QStringLiteral("4"), QVariant()},
                                   {5, QVariant(), 55},
                                   {6, QStringLiteral("6"), QVariant()}}));
}

TEST_F(FbConnectionTest, PostsAfterAReQueryWriteTheColumnsOfTheNewStatement)
{
    IDataSetSourcePtr rows = FConn->ExecuteOnline(QStringLiteral("SELECT C_ID, C_Name, C_Qty FROM T_Item"));
    // Looks the fields up by name on each call, so it works before and after the columns change
    // places.
    auto insert = [&rows](int AId, const QString& AName, int AQty) {
        rows->Insert();
        rows->FieldByName(QStringLiteral("C_ID")).SetAsInteger(AId);
        rows->FieldByName(QStringLiteral("C_Name")).SetAsString(AName);
        rows->FieldByName(QStringLiteral("C_Qty")).SetAsInteger(AQty);
        rows->Post();
    };
    insert(1, QStringLiteral("a"), 10);
    // The same columns in another order. C_Qty moves from the third place to the first, so a write
    // statement kept by position would put values into the wrong columns.
    FConn->ReQuery(rows, QStringLiteral("SELECT C_Qty, C_ID, C_Name FROM T_Item"));
    rows->Edit();
    rows->FieldByName(QStringLiteral("C_Qty")).SetAsInteger(11);
    rows->Post();
    // The insert statement must be rebuilt as well, not only the update used just before.
    insert(2, QStringLiteral("b"), 20);
    EXPECT_EQ(Rows(*FConn, QStringLiteral("SELECT C_ID, C_Name, C_Qty FROM T_Item ORDER BY C_ID")),
              QList<QVariantList>({{1, QStringLiteral("a"), 11}, {2, QStringLiteral("b"), 20}}));
}

TEST_F(FbConnectionTest, GeneratorStepsStayPreparedUntilTheSchemaChanges)
{
    Exec(QStringLiteral("CREATE SEQUENCE G_Test"));
    // The statement that steps the generator is prepared here and kept, which is what the rest of
    // the test puts to the proof.
    EXPECT_EQ(FConn->Gen_ID(QStringLiteral("G_Test")), 1);
    // Generators stand outside transactions: a rolled-back step stays taken.
    FConn->BeginTrans();
    EXPECT_EQ(FConn->Gen_ID(QStringLiteral("G_Test")), 2);
    FConn->RollbackTrans();
    EXPECT_EQ(FConn->Gen_ID(QStringLiteral("G_Test")), 3);
    // Made anew through this connection: the step is prepared anew.
    Exec(QStringLiteral("DROP SEQUENCE G_Test"));
    Exec(QStringLiteral("CREATE SEQUENCE G_Test"));
    EXPECT_EQ(FConn->Gen_ID(QStringLiteral("G_Test")), 1);
    // Made anew by another connection, which the schema change is told of.
    auto other = OpenSecond();
    // A change made by another connection is not noticed here by itself. SchemaChanged has to be
    // called before the next step is taken.
    other->ExecuteNonQueryInTrans(QStringLiteral("DROP SEQUENCE G_Test"));
    other->ExecuteNonQueryInTrans(QStringLiteral("CREATE SEQUENCE G_Test"));
    other->ExecuteNonQueryInTrans(QStringLiteral("ALTER SEQUENCE G_Test RESTART WITH 40"));
    FConn->SchemaChanged();
    // The generator was set to 40 by the other connection, and the step adds one to that.
    EXPECT_EQ(FConn->Gen_ID(QStringLiteral("G_Test")), 41);
    Exec(QStringLiteral("DROP SEQUENCE G_Test"));
    // A plain name passes the name check, so a generator that does not exist shows up as an engine
    // error, unlike the refused name in the catalogue test.
    EXPECT_THROW(FConn->Gen_ID(QStringLiteral("G_Test")), EFirebirdError);
}
