// The two schema scripts as files: built into the program, their text format,
// the column order their first rows rely on, and their privilege sections. The
// objects a new file holds are compared with golden dumps (XoDBFileNewTest).

#include "BuiltInFiles.h"
#include "SchemaFixture.h"
#include "XoDBFileSQLProvider.h"
#include "qvSQLScript.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// No initialisation call: the resource data of the static library must reach
// the test program by linking alone.
TEST(SchemaScripts, AreBuiltInByteForByte)
{
    for (const char* path : {BuiltInFirebirdSqlScript, BuiltInFirebirdSqlV3Script}) {
        SCOPED_TRACE(path);
        // Starts as the opposite of the expected result, so the check proves that the call sets
        // it. The missing file below starts from true for the same reason.
        bool found = false;
        const QByteArray builtIn = ReadBuiltInFile(QString::fromLatin1(path), &found);
        ASSERT_TRUE(found);
        // Only the part after the last slash of the built-in path is kept, and it is looked up in
        // the source tree, two folders above the test data.
        const QString source = QDir::cleanPath(TestDataPath() + QStringLiteral("/../../resources/sql/") +
                                               QString::fromLatin1(path).section(QLatin1Char('/'), -1));
        EXPECT_EQ(builtIn, ReadWholeFile(source));
    }
    bool found = true;
    EXPECT_TRUE(ReadBuiltInFile(QStringLiteral(":/sql/NOSUCH.sql"), &found).isEmpty());
    EXPECT_FALSE(found);
}

// Guards the format the other code leans on. SchemaScriptText reads the bytes as Latin-1, which
// loses nothing in seven-bit text, and the fixture addresses the sections by index, so a separator
// too many or too few would shift the grants to another number.
TEST(SchemaScripts, AreSevenBitTextWithCrLfLinesAndFourSections)
{
    for (const char* path : {BuiltInFirebirdSqlScript, BuiltInFirebirdSqlV3Script}) {
        SCOPED_TRACE(path);
        const QByteArray bytes = ReadBuiltInFile(QString::fromLatin1(path));
        ASSERT_FALSE(bytes.isEmpty());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // Through unsigned char, a byte such as 0xE9 is reported as 233; a plain char may be
            // signed and would show a negative number. The ASSERT ends the test at the first bad
            // byte instead of reporting thousands.
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            ASSERT_TRUE(c > 0 && c < 128) << "byte " << int(c) << " at " << i;
            if (c == '\n') {
                // The index test comes first, so a line feed as the very first byte fails without
                // a read before the start of the data.
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
            }
            if (c == '\r') {
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare carriage return at " << i;
            }
        }
        EXPECT_TRUE(bytes.endsWith("\r\n"));

        const QString text = QString::fromLatin1(bytes);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Whole lines are counted here and occurrences anywhere in the text next. Equal counts
        // mean that no separator hides inside a longer line. QString counts overlapping matches,
        // so a run of five semicolons would count as two and fail.
        EXPECT_EQ(lines.count(QStringLiteral(";;;;")), 3);
        EXPECT_EQ(text.count(QStringLiteral(";;;;")), 3) << "separators only on lines of their own";
        // One pair: the first line makes ^ the terminator for sources with semicolons inside, the
        // second goes back to the semicolon and is itself still ended by ^.
        EXPECT_EQ(lines.count(QStringLiteral("SET TERM ^ ;")), 1);
        EXPECT_EQ(lines.count(QStringLiteral("SET TERM ; ^")), 1);

        const QStringList sections = TXoDBFileSQLProvider::SplitSections(text);
        // Must stop the test on failure, since the code below indexes sections 0 to 3.
        ASSERT_EQ(sections.size(), 4);
        // The fixture runs section 0 without putting in a user name, so a placeholder here would
        // reach the server as it stands.
        EXPECT_FALSE(sections[0].contains(QStringLiteral("%USER_NAME%"), Qt::CaseInsensitive));
        // Indexed by section number. The loop starts at 1, so the null entry is not read.
        const char* verbs[4] = {nullptr, "REVOKE ", "GRANT ", "GRANT "};
        for (int s = 1; s < 4; ++s) {
            const QStringList statements = TqvSQLScript::SplitStatements(sections[s]);
            // A lower bound, so that a splitter returning nothing cannot pass by skipping the loop
            // below.
            EXPECT_GT(statements.size(), 20);
            for (const QString& statement : statements) {
                EXPECT_TRUE(statement.startsWith(QLatin1String(verbs[s]))) << statement.toStdString();
                EXPECT_EQ(statement.count(QStringLiteral("%USER_NAME%")), 1) << statement.toStdString();
            }
        }
    }
}

// The new-file code writes its first rows with positional INSERTs; the fixture
// wrote them the same way, so the values must sit in the named columns.
TEST(SchemaObjects, TakeTheFirstRowsInColumnOrder)
{
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        const bool current = script == TSchemaScript::Current;
        TSchemaFile file(script);
        TFbTestDb& db = file.Admin();

        // The value is the fourth of the current script's row and the second of the V3 row, so
        // this catches a GUID that landed in the wrong column.
        EXPECT_EQ(db.Scalar(QStringLiteral("SELECT C_FileFlag FROM T_Common")).toString(),
                  QStringLiteral("{9B17D4A0-2C6E-4F31-8D52-E0A9B7C3F614}"));
        // Packs the version into one number: 5, 2, 10 gives 50000 + 200 + 10 = 50210, and 3, 0, 0
        // gives 30000.
        EXPECT_EQ(
            db.Scalar(QStringLiteral("SELECT C_MajorVer * 10000 + C_MinorVer * 100 + C_RevisionVer FROM T_Common"))
                .toLongLong(),
            current ? 50210 : 30000);
        EXPECT_EQ(db.Scalar(QStringLiteral("SELECT C_CreateOK FROM T_Common")).toLongLong(), 1);

        // Row 7 stands for the eleven folders. Its info type and order both come from the loop
        // counter, while the name and the parent were written as NULL.
        const TFbRow folder = db.Query(QStringLiteral("SELECT C_InfoTypeID, C_Order, C_IsDefault, C_Name, C_ParentID "
                                                      "FROM T_Folder WHERE C_ID = 7"))
                                  .at(0);
        EXPECT_EQ(folder[0].toLongLong(), 7);
        EXPECT_EQ(folder[1].toLongLong(), 7);
        EXPECT_EQ(folder[2].toLongLong(), 1);
        EXPECT_TRUE(folder[3].isNull());
        EXPECT_TRUE(folder[4].isNull());
        // The V3 folder row is written without a GUID, so these columns are read for the current
        // script alone. The calendar check is the reverse case: the V3 INSERT has no column list
        // there, the current one names its columns.
        if (current) {
            EXPECT_EQ(db.Scalar(QStringLiteral("SELECT C_Visible FROM T_Folder WHERE C_ID = 7")).toLongLong(), 1);
            EXPECT_EQ(db.Scalar(QStringLiteral("SELECT C_GUID FROM T_Folder WHERE C_ID = 7")).toString(),
                      QStringLiteral("{00000000-0000-0000-0000-000000000007}"));
            EXPECT_EQ(db.Scalar(QStringLiteral("SELECT C_Timezone FROM T_Common")).toLongLong(), 60);
        } else {
            EXPECT_EQ(
                db.Scalar(QStringLiteral("SELECT C_IsGregorianCalendar FROM T_Calendar WHERE C_ID = 2")).toLongLong(),
                0);
        }
        const TFbRow label =
            db.Query(QStringLiteral(
                         "SELECT C_DeletedFlag, C_Order, C_LabelType, C_Color FROM T_TaskLabel WHERE C_ID = 12"))
                .at(0);
        // Key 12 comes from i = 11: order i + 1 = 12, label type i = 11 and the last colour of the
        // fixture's table.
        EXPECT_EQ(label, (TFbRow{qint64(0), qint64(12), qint64(11), qint64(0xBFFFCC)}));
        // Keys 13 to 50 make 50 - 13 + 1 = 38 rows. The text given to Count may carry a WHERE
        // clause after the table name.
        EXPECT_EQ(db.Count(QStringLiteral("T_EventLabel WHERE C_DeletedFlag = 1 AND C_LabelType = -1")), 38);

        // The administrator row holds no password.
        if (current) {
            EXPECT_TRUE(db.Scalar(QStringLiteral("SELECT C_Password FROM T_User WHERE C_ID = 1")).isNull());
        }
        // D_BOOLEAN takes only 0 and 1.
        EXPECT_THROW(db.Execute(QStringLiteral("UPDATE T_User SET C_Active = 2 WHERE C_ID = 2")), EFbTest);
        // The refused update must leave ALICE's old value in place.
        EXPECT_EQ(db.Scalar(QStringLiteral("SELECT C_Active FROM T_User WHERE C_ID = 2")).toLongLong(), 1);
    }
}

// The privilege sections for user names that need quoting: each runs as a
// script, and the rights land on exactly that name (letter case kept).
TEST(PrivilegeSections, RunForOddUserNamesQuotedAsIdentifiers)
{
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        const bool current = script == TSchemaScript::Current;
        TSchemaFile file(script);
        TFbTestDb& db = file.Admin();
        // The tables and the views (the current script's four of the parts of
        // records, three of the link rows and three of groups and labels too).
        const int relations = current ? 32 + 26 : 29 + 16;
        // Each name tries another risk: double quotes that need doubling, an apostrophe and
        // blanks, letter case, the placeholder itself, which a replacement reading its own result
        // again would trip over, and a quote with a semicolon that would end the statement if left
        // unquoted.
        const QStringList names = {QStringLiteral("Odd \"Quoted\" Name"), QStringLiteral("o'brien with spaces"),
                                   QStringLiteral("mixedCase"), QStringLiteral("%USER_NAME%"),
                                   QStringLiteral("x\";DROP TABLE T_User;--")};
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            QString literal = name;
            // The name is a text literal in these queries, not an identifier, so it is the single
            // quote that is doubled: o'brien becomes 'o''brien with spaces'.
            literal.replace(QLatin1Char('\''), QStringLiteral("''"));
            const QString rights = QStringLiteral("RDB$USER_PRIVILEGES WHERE RDB$USER = '%1'").arg(literal);
            // Object type 0 is a table or view. This leaves out the execute rights on procedures,
            // which would spoil the count of five rights per relation below.
            const QString relationRights = rights + QStringLiteral(" AND RDB$OBJECT_TYPE = 0");

            // Revoking what was never granted only warns.
            ASSERT_NO_THROW(file.RunPrivileges(1, name));
            EXPECT_EQ(db.Count(rights), 0);

            ASSERT_NO_THROW(file.RunPrivileges(2, name));
            // The system tables hold unquoted names in upper case. An ordinary user may read
            // T_User and has no other right on it.
            EXPECT_EQ(db.Count(rights + QStringLiteral(" AND RDB$RELATION_NAME = 'T_USER' AND RDB$PRIVILEGE = 'S'")),
                      1);
            EXPECT_EQ(db.Count(rights + QStringLiteral(" AND RDB$RELATION_NAME = 'T_USER' AND RDB$PRIVILEGE <> 'S'")),
                      0);
            // Contacts are reached through the view: no right on the table, but the five of
            // select, insert, update, delete and references on V_CONTACT.
            EXPECT_EQ(db.Count(rights + QStringLiteral(" AND RDB$RELATION_NAME = 'T_CONTACT'")), 0);
            EXPECT_EQ(db.Count(rights + QStringLiteral(" AND RDB$RELATION_NAME = 'V_CONTACT'")), 5);
            EXPECT_EQ(db.Count(rights + QStringLiteral(" AND RDB$PRIVILEGE = 'X'")), 2);
            // A right on a single column is stored with the column's name in RDB$FIELD_NAME.
            EXPECT_EQ(db.Count(rights + QStringLiteral(" AND RDB$RELATION_NAME = 'T_GLOBALFILEOPTIONS' AND "
                                                       "RDB$PRIVILEGE = 'U' AND RDB$FIELD_NAME = 'C_CATEGORIES'")),
                      1);

            ASSERT_NO_THROW(file.RunPrivileges(1, name));
            EXPECT_EQ(db.Count(rights), 0) << "the revoke section takes back every ordinary right";

            ASSERT_NO_THROW(file.RunPrivileges(3, name));
            // Five rights on each relation: 58 * 5 = 290 for the current script, 45 * 5 = 225 for
            // V3. A table or view added to a script changes this count.
            EXPECT_EQ(db.Count(relationRights), relations * 5);
            EXPECT_EQ(db.Count(rights + QStringLiteral(" AND RDB$PRIVILEGE = 'X'")), 2);

            ASSERT_NO_THROW(file.RunPrivileges(1, name));
            EXPECT_EQ(db.Count(rights), 0) << "the revoke section takes back every super-user right";
        }
        // Nobody else's rights were touched, and the odd names did no harm.
        EXPECT_EQ(db.Count(QStringLiteral("T_User")), 5);
        // ALICE got her rights in the fixture's constructor, so the revokes for the other names
        // must have left them alone.
        EXPECT_GT(db.Count(QStringLiteral("RDB$USER_PRIVILEGES WHERE RDB$USER = 'ALICE'")), 0);
    }
}
