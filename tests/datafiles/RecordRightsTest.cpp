// The record rights kept by the database itself arrive in files of this
// revision that were written without them: the in-place step makes exactly
// what a new file has, also when an earlier run of it was cut short, and runs
// with the older revisions' steps too. (What the guard allows and refuses is
// tried on a real server in RecordRightsServerTest.)

#include "SchemaDump.h"
#include "XoDBFileSQLProvider.h"
#include "XoDBFileTestSupport.h"
#include "XoFirebirdDBFile.h"
#include "XoMinorUpgrade.h"
#include "qvFIBConnection.h"
#include "qvSQLScript.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RecordRightsTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        TXoDBFileServices::SetCustomFields(FCustomFields);
        TXoDBFileServices::SetCalendarArithmetic(FCalendars);
    }

    // The first line where two dumps differ (empty when they are equal).
    static QString FirstDifference(const QString& AExpected, const QString& AActual)
    {
        const QStringList expected = AExpected.split(QLatin1Char('\n'));
        const QStringList actual = AActual.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
            const QString e = expected.value(i, QStringLiteral("(end)"));
            const QString a = actual.value(i, QStringLiteral("(end)"));
            if (e != a)
                return QStringLiteral("line %1: expected \"%2\", got \"%3\"").arg(i + 1).arg(e, a);
        }
        return QString();
    }

    std::shared_ptr<TFakeCustomFields> FCustomFields = std::make_shared<TFakeCustomFields>();
    std::shared_ptr<TFakeCalendarArithmetic> FCalendars = std::make_shared<TFakeCalendarArithmetic>();
};

} // namespace

TEST_F(RecordRightsTest, AFileWithoutTheGuardGetsWhatANewFileHasWhenItIsOpened)
{
    const QString expected = DumpDatabaseFile(MakeFile(QStringLiteral("New.cvqw")));
    struct TCase {
        const char* What;
        QStringList Only; // the objects taken out; none: the whole guard
        int Revision;
        // Procedures and triggers of the guard left in an earlier form.
        QStringList Earlier = {};
        // The guard as it was before groups, labels and the category list had
        // guards of their own (StripSharedListRights).
        bool BeforeSharedLists = false;
    };
    const TCase cases[] = {
        {"written without the guard", {}, 10},
        {"an earlier run cut short",
         {QStringLiteral("BIUDO_Event"), QStringLiteral("BIUDO_FavoriteURL"), QStringLiteral("AUC_TaskLabel")},
         10},
        {"an older revision, upgraded with its steps", {}, 8},
        {"written with an earlier form of the guard",
         {QStringLiteral("BIUDO_Attachment"), QStringLiteral("BIUDO_EventItem"), QStringLiteral("BIUDO_ContactPhoto"),
          QStringLiteral("BIUDO_InfoFolder"), QStringLiteral("BIUDO_InfoContact"), QStringLiteral("BIUDO_Reminder"),
          QStringLiteral("P_CheckInfoWrite")},
         10,
         {QStringLiteral("P_CheckRecordWrite"), QStringLiteral("BIUDO_Task"), QStringLiteral("BDO_Note")}},
        {"written before the guard of the parts of records and their views",
         {QStringLiteral("BIUDO_ContactPhoto"), QStringLiteral("BIUDO_InfoFolder"), QStringLiteral("BIUDO_InfoContact"),
          QStringLiteral("BIUDO_Reminder"), QStringLiteral("V_EventItem"), QStringLiteral("V_ContactPhoto"),
          QStringLiteral("V_Attachment"), QStringLiteral("V_Reminder_All")},
         10,
         {QStringLiteral("BIUDO_Task"), QStringLiteral("BDO_Contact"), QStringLiteral("BDO_Event")}},
        {"written before the views of the links",
         {QStringLiteral("V_InfoFolder"), QStringLiteral("V_InfoContact"), QStringLiteral("V_ContactEvent")},
         10},
        {"written before the views of groups and labels",
         {QStringLiteral("V_Folder"), QStringLiteral("V_EventLabel"), QStringLiteral("V_TaskLabel")},
         10},
        {"written before the guards of groups, labels and the category list", {}, 10, {}, true},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QString path = MakeFile(QStringLiteral("Old%1.cvqw").arg(++n));
        {
            TqvFIBConnection admin;
            admin.Open(path, QStringLiteral("SYSDBA"), QString(), false);
            if (c.BeforeSharedLists)
                StripSharedListRights(admin);
            else
                StripRecordRights(admin, c.Only);
            for (const QString& name : c.Earlier)
                admin.ExecuteNonQueryInTrans(
                    name.startsWith(QLatin1Char('P'))
                        ? QStringLiteral("ALTER PROCEDURE %1 (AWrite CHAR(1), AIsTask D_BOOLEAN, AOldPrivate "
                                         "D_BOOLEAN, AOldModifier INTEGER, AOldDeletedFlag D_BOOLEAN, ANewDeletedFlag "
                                         "D_BOOLEAN) RETURNS (UserID INTEGER, CanAssignTasks D_BOOLEAN) AS BEGIN END")
                              .arg(name)
                        : QStringLiteral("ALTER TRIGGER %1 AS BEGIN END").arg(name));
            admin.ExecuteNonQueryInTrans(QStringLiteral("UPDATE T_Common SET C_RevisionVer = %1").arg(c.Revision));
            EXPECT_TRUE(TXo5MinorUpgrade::RecordRightsMissing(&admin));
            admin.Close();
        }
        DBFile().Open(path, QString());
        EXPECT_FALSE(TXo5MinorUpgrade::RecordRightsMissing(DBFile().Conn()));
        DBFile().TempClose();
        const QString actual = DumpDatabaseFile(path);
        EXPECT_TRUE(actual == expected) << FirstDifference(expected, actual).toStdString();
    }
}

// The step takes its statements from the schema script: a script without one
// of the objects stops it before anything is made.
TEST_F(RecordRightsTest, TheStepTakesEveryObjectFromTheSchemaScript)
{
    const QStringList statements =
        TqvSQLScript::SplitStatements(TXoDBFileSQLProvider::GetCreateTablesSQL(TXoDBFileSQLVer::current));
    for (const TXo5MinorUpgrade::TSchemaObject& object : TXo5MinorUpgrade::RecordRightsObjects())
        EXPECT_TRUE(TXo5MinorUpgrade::CreateStatementOf(statements, object)
                        .startsWith(QStringLiteral("CREATE "), Qt::CaseInsensitive))
            << object.Name.toStdString();
    // Every trigger and procedure gets its grants: the checking procedure 3,
    // each record guard the procedure, the task guard also the task tree, its
    // marks, the users and the reminders, the marking triggers 6, the
    // procedure of the rows that belong to a record the 11 record tables and
    // the checking procedure, its six triggers that procedure (those of group
    // links, contact links and reminders also the groups, the contacts and the
    // users; that of contact links also the checking procedure and the marks);
    // the procedure of the users' other rights 2, each of the four triggers
    // of groups, labels and categories that procedure, the check at commit 3;
    // the record triggers that remove a record's links keep their 5
    // (contacts, events, tasks) or 4 grants and mark their writes. Nothing
    // else is granted.
    const QStringList grants = TXo5MinorUpgrade::RecordRightsGrants(statements);
    EXPECT_EQ(grants.size(), 3 + 11 + 4 + 6 + 12 + (6 + 3 + 2) + 2 + 4 + 3 + (3 * 5 + 8 * 4) + 11);
    EXPECT_FALSE(grants.join(QLatin1Char('\n')).contains(QLatin1String("P_PostEvent")));
    EXPECT_THROW(
        TXo5MinorUpgrade::CreateStatementOf(statements, {QStringLiteral("TRIGGER"), QStringLiteral("BIUDO_Missing")}),
        EInvalidOperation);
}

// The administrator is the server's built-in one, or that of a hosted account
// ("U" + the account + "_SYSDBA"): nothing of theirs is checked. Any other
// name, however like it, needs an active user row of the file.
TEST_F(RecordRightsTest, OnlyTheAdministratorIsNotChecked)
{
    const QString path = MakeFile(QStringLiteral("Names.cvqw"));
    struct TCase {
        const char* Name;
        bool Administrator;
    };
    const TCase cases[] = {{"SYSDBA", true},   {"U1234_SYSDBA", true}, {"U12_X_SYSDBA", false},
                           {"USYSDBA", false}, {"X_SYSDBA", false},    {"SYSDBA_U1", false}};
    {
        TqvFIBConnection admin;
        admin.Open(path, QStringLiteral("SYSDBA"), QString(), false);
        admin.ExecuteNonQueryInTrans(
            QStringLiteral("INSERT INTO T_Contact (C_ID, C_Private, C_CreationTime, C_LastModificationTime, C_GUID, "
                           "C_DeletedFlag, C_AttachmentFlag, C_PhotoFlag, C_Priority, C_FullNameOrder, C_TitleOrder, "
                           "C_Gender, C_BirthdayCalendarID, C_RemindBirthday, C_AnniversaryCalendarID, "
                           "C_RemindAnniversary, C_MailingAddressType) VALUES (1, 0, CURRENT_TIMESTAMP, "
                           "CURRENT_TIMESTAMP, '{00000000-0000-0000-0000-000000000001}', 0, 0, 0, 0, 0, 0, 0, 1, 0, "
                           "1, 0, 0)"));
        for (const TCase& c : cases)
            admin.ExecuteMultiQuery(TXoDBFileSQLProvider::GetGrantPrivilegesToSuperUsersSQL(QLatin1String(c.Name)));
        admin.Close();
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TqvFIBConnection user;
        user.Open(path, QLatin1String(c.Name), QString(), false);
        try {
            user.ExecuteNonQueryInTrans(QStringLiteral("UPDATE T_Contact SET C_Priority = 4 WHERE C_ID = 1"));
            EXPECT_TRUE(c.Administrator);
        } catch (const Exception& e) {
            EXPECT_FALSE(c.Administrator) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("is no active user"))) << e.Message().toStdString();
        }
        user.Close();
    }
}
