// The schema scripts as the data files hand them out: their sections, and the
// privilege sections for one user whose name is always a quoted identifier.

#include "SchemaFixture.h"
#include "XoDBFileSQLProvider.h"
#include "XoDBFileTestSupport.h"

#include <gtest/gtest.h>

namespace {

const TXoDBFileSQLVer KVersions[] = {TXoDBFileSQLVer::current, TXoDBFileSQLVer::v3};

} // namespace

TEST(XoDBFileSQLProvider, HandsOutTheFourSectionsOfEachScript)
{
    for (TXoDBFileSQLVer ver : KVersions) {
        const TSchemaScript script = ver == TXoDBFileSQLVer::current ? TSchemaScript::Current : TSchemaScript::V3;
        SCOPED_TRACE(SchemaScriptName(script));
        EXPECT_EQ(TXoDBFileSQLProvider::GetCreateTablesSQL(ver), SchemaScriptSection(script, 0));
        for (int section = 0; section < TXoDBFileSQLProvider::SectionCount; ++section)
            EXPECT_FALSE(TXoDBFileSQLProvider::GetSection(ver, section).trimmed().isEmpty());
        EXPECT_THROW(TXoDBFileSQLProvider::GetSection(ver, TXoDBFileSQLProvider::SectionCount), EInvalidOperation);
    }
    EXPECT_NE(TXoDBFileSQLProvider::GetCreateTablesSQL(TXoDBFileSQLVer::current),
              TXoDBFileSQLProvider::GetCreateTablesSQL(TXoDBFileSQLVer::v3));
}

TEST(XoDBFileSQLProvider, NamesTheUserAsAQuotedIdentifierInEveryPrivilegeSection)
{
    struct TCase {
        const char* Name;
        const char* Quoted;
    } cases[] = {
        {"ALICE", "\"ALICE\""},
        {"lower case", "\"lower case\""},
        {"Bob \"B\" O'Brien", "\"Bob \"\"B\"\" O'Brien\""},
        {"x\"; DROP TABLE T_Sound; --", "\"x\"\"; DROP TABLE T_Sound; --\""},
    };
    for (const TCase& c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        const QString quoted = QString::fromUtf8(c.Quoted);
        EXPECT_EQ(TXoDBFileSQLProvider::QuoteIdentifier(name), quoted);
        for (TXoDBFileSQLVer ver : KVersions) {
            const QString sections[] = {TXoDBFileSQLProvider::GetRevokePrivilegesSQL(name, ver),
                                        TXoDBFileSQLProvider::GetGrantPrivilegesToStandardUsersSQL(name, ver),
                                        TXoDBFileSQLProvider::GetGrantPrivilegesToSuperUsersSQL(name, ver)};
            for (const QString& sql : sections) {
                EXPECT_FALSE(sql.contains(QStringLiteral("%USER_NAME%"), Qt::CaseInsensitive));
                EXPECT_TRUE(sql.contains(quoted)) << c.Name;
                // Nothing but the quoted name stands where the placeholder stood.
                QString withoutName = sql;
                withoutName.remove(quoted);
                EXPECT_FALSE(withoutName.contains(name)) << c.Name;
            }
        }
    }
    // The placeholder in any letter case.
    EXPECT_EQ(TXoDBFileSQLProvider::ReplaceUserName(QStringLiteral("GRANT x TO %user_name%;"), QStringLiteral("a\"b")),
              QStringLiteral("GRANT x TO \"a\"\"b\";"));
}

namespace {

class XoDBFileSQLProviderDbTest : public TXoDBFileTest {
protected:
    int Privileges(const QString& AUser)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = %1")
                          .arg(DBFile().Conn()->StrToSQL(AUser)))
            .toInt();
    }
    int Grants(const QString& AUser, const QString& ARelation, const QString& APrivilege)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = %1 AND "
                                     "RDB$RELATION_NAME = %2 AND RDB$PRIVILEGE = %3")
                          .arg(DBFile().Conn()->StrToSQL(AUser), DBFile().Conn()->StrToSQL(ARelation),
                               DBFile().Conn()->StrToSQL(APrivilege)))
            .toInt();
    }
};

} // namespace

TEST_F(XoDBFileSQLProviderDbTest, OddUserNamesGetAndLoseTheirRightsUnderTheirExactName)
{
    DBFile().New(FilePath(QStringLiteral("Users.cvqw")), QString());
    TqvConnectionBase* conn = DBFile().Conn();
    const QString odd = QStringLiteral("Bob \"B\" O'Brien");
    const QString hostile = QStringLiteral("x\"; DROP TABLE T_Sound; --");
    for (const QString& user : {odd, hostile}) {
        conn->ExecuteMultiQuery(TXoDBFileSQLProvider::GetRevokePrivilegesSQL(user));
        conn->ExecuteMultiQuery(TXoDBFileSQLProvider::GetGrantPrivilegesToStandardUsersSQL(user));
    }
    conn->ExecuteMultiQuery(TXoDBFileSQLProvider::GetGrantPrivilegesToSuperUsersSQL(QStringLiteral("carol")));
    // The rights belong to the names as written, letter case included.
    EXPECT_EQ(Grants(odd, QStringLiteral("V_CONTACT"), QStringLiteral("S")), 1);
    EXPECT_EQ(Grants(odd, QStringLiteral("T_CONTACT"), QStringLiteral("S")), 0);
    EXPECT_EQ(Grants(odd, QStringLiteral("T_USER"), QStringLiteral("U")), 0);
    EXPECT_EQ(Grants(hostile, QStringLiteral("V_CONTACT"), QStringLiteral("S")), 1);
    EXPECT_EQ(Grants(QStringLiteral("carol"), QStringLiteral("T_CONTACT"), QStringLiteral("S")), 1);
    EXPECT_EQ(Privileges(QStringLiteral("CAROL")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Sound")).toInt(), 0);

    conn->ExecuteMultiQuery(TXoDBFileSQLProvider::GetRevokePrivilegesSQL(odd));
    EXPECT_EQ(Privileges(odd), 0);
    EXPECT_GT(Privileges(hostile), 0);
}
