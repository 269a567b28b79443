// The read-only Access connection over an in-memory Access database: the
// SELECT forms run in memory, offline and online row sets, ReQuery and ReSort,
// the table cache, opening with the database password, and refused writes.

#include "qvADOConnection.h"
#include "qvAccessSQL.h"
#include "MemAccessSource.h"

#include <gtest/gtest.h>

namespace {

using ft = TFieldType;

// Builds a new source on each call, so a test may change its file without touching another's. The
// order of the rows matters: statements without ORDER BY are expected to return them as they were
// added.
std::shared_ptr<TMemAccessSource> SampleFile(const QString& AName = QStringLiteral("/data/sample.cvq"))
{
    auto file = std::make_shared<TMemAccessSource>(AName);
    file->AddTable(QStringLiteral("T_Category"), {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                                                  TFieldDef(QStringLiteral("C_InfoTypeID"), ft::ftInteger),
                                                  TFieldDef(QStringLiteral("C_Name"), ft::ftWideString, 255)});
    file->AddRow(QStringLiteral("T_Category"), {1, 5, QStringLiteral("Work")});
    // The lower-case name tells the sort orders apart: ignoring case, home comes before Work,
    // while by character code W would come before h.
    file->AddRow(QStringLiteral("T_Category"), {2, 5, QStringLiteral("home")});
    file->AddRow(QStringLiteral("T_Category"), {3, 2, QStringLiteral("Birthday")});
    file->AddTable(QStringLiteral("T_InfoCategory"), {TFieldDef(QStringLiteral("C_InfoTypeID"), ft::ftInteger),
                                                      TFieldDef(QStringLiteral("C_InfoID"), ft::ftInteger),
                                                      TFieldDef(QStringLiteral("C_CategoryID"), ft::ftInteger)});
    // Category 2 is stored before 1 for the same item, so the expected "2 / 1" shows stored order
    // and not a sort by number.
    file->AddRow(QStringLiteral("T_InfoCategory"), {5, 10, 2});
    file->AddRow(QStringLiteral("T_InfoCategory"), {5, 10, 1});
    file->AddRow(QStringLiteral("T_InfoCategory"), {5, 11, 1});
    // Reuses C_InfoID 10 under another type, so a statement that filters on the item alone would
    // also find this row.
    file->AddRow(QStringLiteral("T_InfoCategory"), {2, 10, 3});
    file->AddTable(QStringLiteral("T_Folder"), {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                                                TFieldDef(QStringLiteral("C_ParentID"), ft::ftInteger),
                                                TFieldDef(QStringLiteral("C_Name"), ft::ftWideString, 255),
                                                TFieldDef(QStringLiteral("C_IsDefault"), ft::ftBoolean),
                                                TFieldDef(QStringLiteral("C_CreationTime"), ft::ftDateTime)});
    // Dates are day numbers with the time as a fraction: 45000.5 is noon on 2023-03-15, and
    // 45001.0 is the midnight that follows.
    file->AddRow(QStringLiteral("T_Folder"), {1, QVariant(), QStringLiteral("Inbox"), true, 45000.5});
    file->AddRow(QStringLiteral("T_Folder"), {2, 1, QStringLiteral("Sub"), false, 45001.0});
    // Holds an apostrophe, for the doubled quote in a literal, and a null date, which neither date
    // comparison may match.
    file->AddRow(QStringLiteral("T_Folder"), {3, 1, QStringLiteral("O'Brien"), false, QVariant()});
    return file;
}

// Rows as "v,v,v" lines joined by " / "; null as "-", yes/no as -1 / 0.
QString Text(TDataSet& ASet)
{
    QStringList rows;
    for (int r = 0; r < ASet.RecordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < ASet.FieldCount(); ++f) {
            const QVariant value = ASet.RecordValue(r, f);
            // Null goes first, because toString would turn it into empty text and hide the
            // difference from an empty string.
            if (IsNullCell(value))
                cells << QStringLiteral("-");
            else if (value.typeId() == QMetaType::Bool)
                cells << (value.toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
            else
                cells << value.toString();
        }
        rows << cells.join(QLatin1Char(','));
    }
    // A set without rows gives an empty string, which is what the cases with an empty expected
    // text stand for.
    return rows.join(QStringLiteral(" / "));
}

QStringList Names(const TDataSet& ASet)
{
    QStringList names;
    for (const TField* field : ASet.Fields())
        names << field->FieldName();
    return names;
}

// Gives each test its own file, opener and open connection, so read counts and edits do not carry
// over.
class AccessConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFile = SampleFile();
        // The opener was already built with the members; it still finds this file because it
        // shares the list that Add changes.
        FFiles.Add(FFile);
        FConn.Open(FFile->FileName(), QString(), QString(), false);
    }

    std::shared_ptr<TMemAccessSource> FFile;
    TMemAccessFiles FFiles;
    // The member order matters: the initializer calls FFiles, so that has to come before it, and
    // FConn comes after, so the connection is destroyed while the opener is still in place.
    TAccessSourceOpenerScope FOpener{FFiles.Opener()};
    TqvAccessConnection FConn;
};

// Runs each statement and compares the whole result as text. Some cases rest on details of the
// sample. LIKE takes both * and %: 'S*' finds Sub and '%x' finds Inbox, returned in table order as
// "1 / 2". Max over no rows still gives one row, holding null, where Count gives 0. Sorting by
// C_ParentID puts the null parent first, then C_ID DESC orders the two folders under parent 1,
// giving "1 / 3 / 2". The date literal equals Inbox's 45000.5, so >= keeps folder 1 and > drops
// it.
TEST_F(AccessConnectionTest, SelectFormsRunInMemory)
{
    struct TCase {
        const char* SQL;
        const char* Expected;
    } cases[] = {
        {"SELECT * FROM T_Category", "1,5,Work / 2,5,home / 3,2,Birthday"},
        {"select C_Name from t_category where C_InfoTypeID=5 ORDER BY C_Name", "home / Work"},
        {"SELECT C_Name FROM T_Category ORDER BY C_Name DESC", "Work / home / Birthday"},
        {"SELECT c.C_Name FROM T_Category c, T_InfoCategory ic WHERE ic.C_CategoryID=c.C_ID AND "
         "ic.C_InfoTypeID=5 AND ic.C_InfoID=10",
         "Work / home"},
        {"SELECT c.C_Name FROM T_Category c INNER JOIN T_InfoCategory ic ON ic.C_CategoryID = c.C_ID "
         "WHERE ic.C_InfoID = 11",
         "Work"},
        {"SELECT C_CategoryID FROM T_InfoCategory WHERE C_InfoTypeID=5 AND C_InfoID=10", "2 / 1"},
        {"SELECT Count(*) FROM T_InfoCategory", "4"},
        {"SELECT Count(*) FROM T_InfoCategory WHERE C_InfoID = 99", "0"},
        {"SELECT Max(C_ID) as MaxID FROM T_Folder", "3"},
        {"SELECT Max(C_ID) as MaxID FROM T_Folder WHERE 1<>1", "-"},
        {"SELECT C_ID FROM T_Folder WHERE C_IsDefault = -1", "1"},
        {"SELECT C_ID FROM T_Folder WHERE C_IsDefault = True", "1"},
        {"SELECT C_ID FROM T_Folder WHERE C_IsDefault = 0", "2 / 3"},
        {"SELECT C_ID FROM T_Folder WHERE C_ParentID IS NULL", "1"},
        {"SELECT C_ID FROM T_Folder WHERE C_ParentID IS NOT NULL AND NOT C_ID = 2", "3"},
        // A comparison with null is never true, either way round.
        {"SELECT C_ID FROM T_Folder WHERE C_ParentID <> 1", ""},
        {"SELECT C_ID FROM T_Folder WHERE C_ParentID IN (1, 7)", "2 / 3"},
        {"SELECT C_ID FROM T_Folder WHERE C_ID NOT IN (1)", "2 / 3"},
        {"SELECT C_ID FROM T_Folder WHERE C_Name = 'o''brien'", "3"},
        {"SELECT C_ID FROM T_Folder WHERE C_Name LIKE 'S*' OR C_Name LIKE '%x'", "1 / 2"},
        {"SELECT C_ID FROM T_Folder WHERE C_CreationTime >= #2023-03-15 12:00:00#", "1 / 2"},
        {"SELECT C_ID FROM T_Folder WHERE C_CreationTime > #2023-03-15 12:00:00#", "2"},
        {"SELECT C_ID FROM T_Folder WHERE (C_ID = 1 OR C_ID = 3) AND C_ParentID IS NULL", "1"},
        {"SELECT TOP 2 C_ID FROM T_Folder ORDER BY C_ID DESC", "3 / 2"},
        {"SELECT DISTINCT C_InfoTypeID FROM T_InfoCategory ORDER BY C_InfoTypeID", "2 / 5"},
        {"SELECT * FROM T_Folder WHERE 1<>1", ""},
        {"SELECT C_ID FROM T_Folder ORDER BY C_ParentID, C_ID DESC", "1 / 3 / 2"},
    };
    for (const TCase& test : cases) {
        // Adds the statement to a failure message, as the cases share the same check below.
        SCOPED_TRACE(test.SQL);
        IDataSetSourcePtr rows = FConn.ExecuteOffline(QString::fromUtf8(test.SQL));
        EXPECT_EQ(Text(*rows->DataSet()), QString::fromUtf8(test.Expected));
    }
}

TEST_F(AccessConnectionTest, ColumnsKeepTheirTypesAndJoinedNamesStayApart)
{
    // T1.* gives three columns and the alias names the fourth. The two Work rows tie in the sort
    // and are expected in stored order, item 10 before item 11.
    IDataSetSourcePtr rows =
        FConn.ExecuteReader(QStringLiteral("SELECT T1.*, T2.C_Name AS Category FROM T_InfoCategory T1, T_Category T2 "
                                           "WHERE T1.C_CategoryID = T2.C_ID ORDER BY T2.C_Name"));
    EXPECT_EQ(Names(*rows->DataSet()), QStringList({"C_InfoTypeID", "C_InfoID", "C_CategoryID", "Category"}));
    EXPECT_EQ(Text(*rows->DataSet()), QStringLiteral("2,10,3,Birthday / 5,10,2,home / 5,10,1,Work / 5,11,1,Work"));

    // Both tables have C_ID and C_Name. The first table keeps the plain names and the second gets
    // its alias as a prefix, while C_InfoTypeID occurs once and stays plain: five plus three
    // columns, eight distinct names.
    IDataSetSourcePtr all =
        FConn.ExecuteReader(QStringLiteral("SELECT * FROM T_Folder f, T_Category c WHERE f.C_ID = c.C_ID"));
    EXPECT_EQ(Names(*all->DataSet()), QStringList({"C_ID", "C_ParentID", "C_Name", "C_IsDefault", "C_CreationTime",
                                                   "c.C_ID", "C_InfoTypeID", "c.C_Name"}));
    // The holder has to stay alive as long as the reference to its data set is used.
    IDataSetSourcePtr holder = FConn.ExecuteReader(QStringLiteral("SELECT * FROM T_Folder"));
    TDataSet& folders = *holder->DataSet();
    EXPECT_EQ(folders.FieldByName(QStringLiteral("C_IsDefault")).DataType(), ft::ftBoolean);
    EXPECT_EQ(folders.FieldByName(QStringLiteral("C_Name")).Size(), 255);
    // No move is made first: a new reader stands on its first record, the Inbox row.
    EXPECT_DOUBLE_EQ(folders.FieldByName(QStringLiteral("C_CreationTime")).AsDateTime(), 45000.5);
}

TEST_F(AccessConnectionTest, StatementsItCannotRunAreRefusedWithTheirText)
{
    // Covers different stages of failure: unknown table or column, broken syntax, a clause or mix
    // that is not supported, an ambiguous name, a statement other than SELECT and an unclosed
    // string.
    const char* bad[] = {
        "SELECT * FROM T_Missing",
        "SELECT C_Nope FROM T_Folder",
        "SELECT C_ID FROM T_Folder WHERE C_ParentID IN ()",
        "SELECT C_ID FROM T_Folder WHERE",
        "SELECT C_ID FROM T_Folder GROUP BY C_ID",
        "SELECT C_ID, Count(*) FROM T_Folder",
        "SELECT C_ID FROM T_Folder f, T_Category c WHERE C_Name = 'x'", // ambiguous
        "UPDATE T_Folder SET C_Name = 'x'",
        "SELECT C_ID FROM T_Folder WHERE C_Name = 'open",
    };
    for (const char* sql : bad) {
        SCOPED_TRACE(sql);
        try {
            FConn.ExecuteOffline(QString::fromUtf8(sql));
            ADD_FAILURE() << "no error";
        } catch (const EqvAccessError& e) {
            // Checks that the message quotes the statement by its first 20 characters, such as
            // "SELECT C_ID FROM T_F"; the rest of the wording is left free.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(sql).left(20))) << e.Message().toStdString();
        }
    }
}

TEST_F(AccessConnectionTest, WritesAreRefusedAndLoseNothing)
{
    EXPECT_THROW(FConn.ExecuteNonQuery(QStringLiteral("UPDATE T_Folder SET C_Name = 'x'")), EqvAccessReadOnly);

    // An online set keeps its edit when the post is refused.
    IDataSetSourcePtr online = FConn.ExecuteOnline(QStringLiteral("SELECT * FROM T_Folder"));
    TDataSet& set = *online->DataSet();
    // Even a set from ExecuteOnline is not reported as online by this connection.
    EXPECT_FALSE(FConn.IsOnlineDataSet(online));
    set.Edit();
    set.FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("Renamed"));
    // The refusal must leave the set in edit state with the new value, so that a caller can still
    // copy the text or cancel.
    EXPECT_THROW(set.Post(), EqvAccessReadOnly);
    EXPECT_EQ(set.State(), TDataSetState::dsEdit);
    EXPECT_EQ(set.FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("Renamed"));
    // Ends the refused edit, so that Delete is tried on an unedited record.
    set.Cancel();
    EXPECT_THROW(set.Delete(), EqvAccessReadOnly);
    EXPECT_EQ(set.RecordCount(), 3);

    // A reader cannot be edited at all.
    IDataSetSourcePtr reader = FConn.ExecuteReader(QStringLiteral("SELECT * FROM T_Folder"));
    // Only the refusal counts here, not the type of the exception.
    EXPECT_ANY_THROW(reader->DataSet()->Edit());

    // An offline set keeps its edits in memory; the file does not change.
    IDataSetSourcePtr offline = FConn.ExecuteOffline(QStringLiteral("SELECT * FROM T_Folder"));
    offline->Edit();
    offline->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("Renamed"));
    offline->Post();
    EXPECT_EQ(offline->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("Renamed"));
    // Asks the source directly and not through the connection, so neither the edited set nor the
    // table cache can hide a change to the stored rows.
    std::unique_ptr<TAccessRowSet> stored = FFile->ReadTable(QStringLiteral("T_Folder"));
    EXPECT_EQ(stored->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("Inbox"));

    // Transactions only count their levels.
    {
        // The inner scope commits and the outer one does not; leaving the block destroys both,
        // inner first, and the level must be back at zero either way.
        TqvTransactionScope outer(FConn);
        TqvTransactionScope inner(FConn);
        EXPECT_TRUE(FConn.InTransaction());
        inner.Commit();
    }
    EXPECT_FALSE(FConn.InTransaction());
}

TEST_F(AccessConnectionTest, ReQueryAndReSortWorkOnDetachedSets)
{
    IDataSetSourcePtr rows = FConn.ExecuteOffline(QStringLiteral("SELECT * FROM T_Category"));
    // Descending by name happens to equal the stored order, so the ascending sort that follows is
    // the one that shows rows moving.
    FConn.ReSort(rows, QStringLiteral("ORDER BY C_Name DESC"), false);
    EXPECT_EQ(Text(*rows->DataSet()), QStringLiteral("1,5,Work / 2,5,home / 3,2,Birthday"));
    FConn.ReSort(rows, QStringLiteral("ORDER BY C_Name"), false);
    EXPECT_EQ(Text(*rows->DataSet()), QStringLiteral("3,2,Birthday / 2,5,home / 1,5,Work"));

    // Replaces the rows in the same holder: the filter leaves categories 1 and 2, and the earlier
    // sort no longer applies to the command text.
    FConn.ReQuery(rows, QStringLiteral("SELECT * FROM T_Category WHERE C_InfoTypeID = 5"));
    EXPECT_FALSE(FConn.IsOnlineDataSet(rows));
    EXPECT_EQ(rows->DataSet()->RecordCount(), 2);

    // The clause may come without ORDER BY. With true as the last argument the sort also enters
    // the command text, where the words ORDER BY are added.
    FConn.ReSort(rows, QStringLiteral("C_ID DESC"), true);
    EXPECT_EQ(Text(*rows->DataSet()), QStringLiteral("2,5,home / 1,5,Work"));
    EXPECT_EQ(TqvADOConnection::CommandTextOf(rows),
              QStringLiteral("SELECT * FROM T_Category WHERE C_InfoTypeID = 5 ORDER BY C_ID DESC"));

    // An unknown column must raise before the rows are touched, so the previous order is still
    // there afterwards.
    EXPECT_THROW(FConn.ReSort(rows, QStringLiteral("ORDER BY C_Missing"), false), EqvAccessError);
    EXPECT_EQ(Text(*rows->DataSet()), QStringLiteral("2,5,home / 1,5,Work"));
}

TEST_F(AccessConnectionTest, HoldersComeFromTheCachedStructure)
{
    // Counts are compared with a starting value, so reads made while opening do not matter.
    const int before = FFile->ColumnsCount();
    IDataSetSourcePtr first = FConn.CreateDataHolder(QStringLiteral("T_Folder"), false);
    // Another spelling of the same table must hit the same cache entry, hence one read of the
    // columns for two holders.
    IDataSetSourcePtr second = FConn.CreateDataHolder(QStringLiteral("t_folder"), false);
    EXPECT_EQ(FFile->ColumnsCount(), before + 1);
    EXPECT_EQ(Names(*second->DataSet()),
              QStringList({"C_ID", "C_ParentID", "C_Name", "C_IsDefault", "C_CreationTime"}));
    // A holder takes the columns of the table but none of its three rows.
    EXPECT_EQ(second->DataSet()->RecordCount(), 0);
    second->Insert();
    second->FieldByName(QStringLiteral("C_ID")).SetAsInteger(9);
    second->Post();
    EXPECT_EQ(second->DataSet()->RecordCount(), 1);
    // T_Category has two integer columns and one text column, so the list is a single name without
    // a separator.
    EXPECT_EQ(FConn.GetTableColumns(QStringLiteral("T_Category"), TGetTableColumnsKind::gtckAllTextColumns),
              QStringLiteral("C_Name"));
    EXPECT_TRUE(FConn.TableFieldExists(QStringLiteral("t_folder"), QStringLiteral("c_isdefault")));
    EXPECT_FALSE(FConn.TableFieldExists(QStringLiteral("T_Folder"), QStringLiteral("C_Order")));

    // Tables are read once for all the statements of an open connection.
    const int reads = FFile->ReadTableCount();
    FConn.ExecuteOffline(QStringLiteral("SELECT * FROM T_Category"));
    FConn.ExecuteOffline(QStringLiteral("SELECT C_Name FROM T_Category WHERE C_ID = 2"));
    // The first statement reads T_Category and the second, with other columns and a filter, is
    // answered from the cache: one read, not two.
    EXPECT_EQ(FFile->ReadTableCount(), reads + 1);
}

// Goes without the fixture, because it needs a file with a password and a connection that is not
// yet open. The same connection is used through failed and successful opens, which shows that a
// failure leaves it usable.
TEST(AccessConnectionOpenTest, OpensWithTheDatabasePasswordOnly)
{
    TMemAccessFiles files;
    auto file = SampleFile(QStringLiteral("/data/locked.cvq"));
    file->SetDatabasePassword(QStringLiteral("s3cr'et"));
    files.Add(file);
    // Has to be in place before the first Open, which looks the file up through it.
    TAccessSourceOpenerScope opener(files.Opener());

    TqvAccessConnection conn;
    // Differs from the password in case alone, so it shows that the comparison is exact; the
    // apostrophe must get through unchanged as well.
    EXPECT_THROW(conn.Open(file->FileName(), QString(), QStringLiteral("S3CR'ET"), false), EqvDBInvalidPassword);
    EXPECT_FALSE(conn.Active());
    EXPECT_THROW(conn.ExecuteOffline(QStringLiteral("SELECT * FROM T_Folder")), EqvAccessError);
    // This name was not added to the files, so the opener reports a bad file format and does not
    // get as far as the password.
    EXPECT_THROW(conn.Open(QStringLiteral("/data/other.cvq"), QString(), QString(), false), EqvDBInvalidFileFormat);
    conn.Open(file->FileName(), QString(), QStringLiteral("s3cr'et"), false);
    EXPECT_TRUE(conn.Active());
    conn.Close();
    EXPECT_FALSE(conn.Active());
}

TEST(AccessConnectionOpenTest, LiteralsAreJets)
{
    // An apostrophe in the password is doubled inside the quoted value: it's becomes 'it''s'.
    EXPECT_EQ(
        TqvAccessConnection::GetConnString(QStringLiteral("/d/a.cvq"), QStringLiteral("it's"), false),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.cvq;Jet OLEDB:Database Password='it''s';"));
    // An empty password is still written, as two quotes, and true as the last argument adds the
    // Mode part at the end.
    EXPECT_TRUE(TqvAccessConnection::GetConnString(QStringLiteral("/d/a.cvq"), QString(), true)
                    .endsWith(QStringLiteral("Password='';Mode=12;")));
    TqvAccessConnection conn;
    // These need no open file. The fraction .75 of a day is 18 hours, so 45000.75 is written as
    // 18:00:00 on 2023-03-15, between # signs.
    EXPECT_EQ(conn.DateTimeToSQL(45000.75), QStringLiteral("#2023-03-15 18:00:00#"));
    EXPECT_EQ(conn.GetFilterOfIsNull(), QStringLiteral("= NULL"));
    EXPECT_EQ(conn.BoolToSQL(true), QStringLiteral("True"));
}

} // namespace
