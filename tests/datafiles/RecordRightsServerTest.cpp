// The record rights kept by the database itself, tried on a real server that
// the test starts, the way a user who bypasses the program would: with isql-fb
// under each kind of user. A table of (user, statement, allowed or refused,
// what the row holds afterwards): a refused write changes nothing and is
// refused by the guard (not merely by the SQL privileges), an allowed one
// carries the creator and modifier the database set.

#include "FirebirdTestServer.h"
#include "ServerOptionsScope.h"
#include "UserManager.h"
#include "XoDBFileTestSupport.h"
#include "XoMinorUpgrade.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvFIBConnection.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <memory>

namespace {

const QString AdminPassword = QStringLiteral("admin pw");
const QString UserPassword = QStringLiteral("user pw");

// The rights numbers (0: the default of the user's kind).
constexpr int32_t DefaultRights = 0x3127;
constexpr int32_t DefaultSuperRights = 0x37FF;
constexpr int32_t CanEditData = 2;
constexpr int32_t CanEditOtherUsersData = 8;
constexpr int32_t CanAssignTasks = 16;
constexpr int32_t CanEditLabels = 64 | 128;
constexpr int32_t CanEmptyRecycleBin = 2048;

struct TUserKind {
    const char* Name;
    bool Super;
    bool Active;
    int32_t Rights;
};
const TUserKind KUsers[] = {
    {"ALICE", false, true, 0},                                                 // standard user
    {"BOB", false, true, 0},                                                   // standard user
    {"RITA", false, true, DefaultRights & ~CanEditData},                       // read-only
    {"TOM", false, true, DefaultRights | CanAssignTasks | CanEmptyRecycleBin}, // may assign tasks, empty the bin
    {"LINA", false, true, 1 | CanEditLabels},                                  // read-only, may edit labels
    {"CAROL", true, true, 0},                                                  // super user
    {"SAM", true, true, DefaultSuperRights & ~CanEditOtherUsersData},          // super user, not of private rows
    {"DAVE", false, false, 0},                                                 // inactive
};

class RecordRightsServerTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        FIsql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (FIsql.isEmpty())
            FIsql = QStandardPaths::findExecutable(QStringLiteral("isql"), {QStringLiteral("/opt/firebird/bin")});
        ASSERT_FALSE(FIsql.isEmpty()) << "isql-fb (package firebird3.0-utils) is not installed";
        FServer = std::make_unique<TFirebirdTestServer>(FDir.FilePath(QStringLiteral("fbserver")), AdminPassword);
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        FPath = MakeFile(QStringLiteral("shared.cvqw"));
        FServerOptions = std::make_unique<TServerOptionsScope>(FServer->Port());
        OpenAs(QStringLiteral("SYSDBA"), AdminPassword);
        ASSERT_TRUE(DBFile().Active());
        FKeys.insert(QStringLiteral("SYSDBA"), 1);
        for (const TUserKind& user : KUsers) {
            const QString name = QString::fromLatin1(user.Name);
            const int32_t key = TUserManager::AddUser(name, QString(), UserPassword, user.Active, user.Super);
            Exec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = %2").arg(user.Rights).arg(key)});
            FKeys.insert(name, key);
        }
    }
    void TearDown() override
    {
        if (TXoDBFileBase::Sole(false))
            DBFile().TempClose();
        FServerOptions.reset();
        FServer.reset();
        TXoDBFileTest::TearDown();
    }

    void OpenAs(const QString& AUser, const QString& APassword)
    {
        DBFile().ConnectToServer(FServer->Server(), FPath, AUser, APassword, QString());
    }
    QString DataSource() const { return FServer->Server() + QLatin1Char(':') + FPath; }
    std::unique_ptr<TqvFIBConnection> LoginAs(const QString& AUser, const QString& APassword) const
    {
        auto conn = std::make_unique<TqvFIBConnection>(true);
        conn->Open(DataSource(), AUser, APassword, false);
        return conn;
    }

    QString KeyText(const char* AUser) const { return QString::number(FKeys.value(QLatin1String(AUser))); }
    // "{NAME}" becomes the user's key, "{KEY}" the given number, "{BESIDE}"
    // the key of the task beside it (1000 higher).
    QString Expand(QString AText, int32_t AKey) const
    {
        AText.replace(QStringLiteral("{KEY}"), QString::number(AKey));
        AText.replace(QStringLiteral("{BESIDE}"), QString::number(AKey + 1000));
        for (auto it = FKeys.begin(); it != FKeys.end(); ++it)
            AText.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), QString::number(it.value()));
        return AText;
    }

    // An INSERT of a row of ATable's shape into ATarget: the given values and,
    // for every other column that must have one, a value of its type.
    QString InsertStatement(const QString& ATarget, const QString& ATable, QMap<QString, QString> AValues)
    {
        IDataSetSourcePtr fields = DBFile().Conn()->ExecuteQuery(
            QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$CHARACTER_LENGTH, "
                           "IIF(COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) = 1 AND rf.RDB$DEFAULT_SOURCE IS NULL "
                           "AND f.RDB$DEFAULT_SOURCE IS NULL, 1, 0) FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f "
                           "ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = '%1' "
                           "ORDER BY rf.RDB$FIELD_POSITION")
                .arg(ATable.toUpper()),
            TqvDataSetType::dstReader);
        QStringList columns, values;
        for (fields->First(); !fields->Eof(); fields->Next()) {
            const QString name = fields->Fields()[0]->AsString();
            QString value = AValues.take(name);
            if (value.isEmpty()) {
                if (fields->Fields()[3]->AsInteger() == 0)
                    continue;
                // 35 TIMESTAMP, 8 INTEGER (keys of rows that exist: 1), 14 CHAR (the GUIDs).
                const int type = fields->Fields()[1]->AsInteger();
                value = type == 35   ? QStringLiteral("CURRENT_TIMESTAMP")
                        : type == 8  ? QStringLiteral("1")
                        : type == 14 ? QStringLiteral("'%1'").arg(QUuid::createUuid().toString().toUpper())
                                     : QStringLiteral("0");
            }
            columns << name;
            values << value;
        }
        EXPECT_TRUE(AValues.isEmpty()) << AValues.firstKey().toStdString();
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(ATarget, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    }

    // A row of a record table owned by a user (its creator and modifier).
    // AValues: columns by their stored (upper-case) names.
    void AddRecord(const QString& AKind, int32_t AKey, bool APrivate, const QString& AOwner, bool AInBin,
                   QMap<QString, QString> AValues = {})
    {
        AValues.insert(QStringLiteral("C_ID"), QString::number(AKey));
        AValues.insert(QStringLiteral("C_PRIVATE"), APrivate ? QStringLiteral("1") : QStringLiteral("0"));
        AValues.insert(QStringLiteral("C_DELETEDFLAG"), AInBin ? QStringLiteral("1") : QStringLiteral("0"));
        AValues.insert(QStringLiteral("C_CREATOR"), QString::number(FKeys.value(AOwner)));
        AValues.insert(QStringLiteral("C_MODIFIER"), QString::number(FKeys.value(AOwner)));
        const QString table = QStringLiteral("T_") + AKind;
        Exec({InsertStatement(table, table, AValues)});
    }

    // Runs statements as a user with isql-fb, each committed on its own, and
    // answers per statement the error text (empty when it was carried out).
    QStringList RunIsql(const QString& AUser, const QStringList& AStatements)
    {
        QString script = QStringLiteral("SET HEADING OFF;\n");
        for (int i = 0; i < AStatements.size(); ++i)
            script +=
                QStringLiteral("SELECT 'STATEMENT %1' FROM RDB$DATABASE;\n%2;\nCOMMIT;\n").arg(i).arg(AStatements[i]);
        QProcess isql;
        isql.start(FIsql, {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-user"), AUser,
                           QStringLiteral("-password"), AUser == QLatin1String("SYSDBA") ? AdminPassword : UserPassword,
                           DataSource()});
        EXPECT_TRUE(isql.waitForStarted(10000));
        isql.write(script.toUtf8());
        isql.closeWriteChannel();
        EXPECT_TRUE(isql.waitForFinished(60000));
        QStringList errors(AStatements.size());
        int current = -1;
        static const QRegularExpression marker(QStringLiteral("^STATEMENT (\\d+)\\s*$"));
        for (const QString& line : QString::fromUtf8(isql.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = marker.match(line);
            if (match.hasMatch())
                current = match.captured(1).toInt();
            else if (current >= 0 && (!errors[current].isEmpty() || line.startsWith(QLatin1String("Statement failed"))))
                errors[current] += line + QLatin1Char('\n');
        }
        EXPECT_GE(current, AStatements.size() - 1) << "isql-fb stopped early";
        return errors;
    }

    QString FIsql;
    std::unique_ptr<TFirebirdTestServer> FServer;
    QString FPath;
    std::unique_ptr<TServerOptionsScope> FServerOptions;
    QMap<QString, int32_t> FKeys;
};

} // namespace

TEST_F(RecordRightsServerTest, EachKindOfUserIsAllowedOrRefusedWhatItsRightsSay)
{
    // The row a case works on: none (the case inserts it), or a row of the
    // kind with its privacy, owner and place in the recycle bin; a task may
    // have a parent or a subtask (ALICE's public task), in the bin or not.
    enum class TTree { None, ParentInBin, ParentOutOfBin, SubtaskInBin, SubtaskOutOfBin };
    struct TCase {
        const char* User;
        const char* What;
        const char* Kind;
        bool Private;
        const char* Owner; // of the row, or the creator and modifier an INSERT names
        bool InBin;
        const char* Statement; // "INSERT": a private row named as the owner's, through the view
        bool Allowed;
        const char* Check;
        const char* Expected;
        TTree Tree = TTree::None;
    };
    const char* const priority =
        "SELECT C_Priority || ',' || C_Creator || ',' || C_Modifier FROM T_%1 WHERE C_ID = {KEY}";
    const char* const stamps = "SELECT C_Creator || ',' || C_Modifier FROM T_%1 WHERE C_ID = {KEY}";
    const char* const rows = "SELECT COUNT(*) FROM T_%1 WHERE C_ID = {KEY}";
    const char* const inBin = "SELECT C_DeletedFlag || ',' || C_Modifier FROM T_%1 WHERE C_ID = {KEY}";
    const char* const edit = "UPDATE V_%1 SET C_Priority = 4 WHERE C_ID = {KEY}";
    const char* const order = "SELECT CAST(C_Order AS INTEGER) || ',' || C_Modifier FROM T_%1 WHERE C_ID = {KEY}";
    const char* const putInBin = "UPDATE V_Task_All SET C_DeletedFlag = 1 WHERE C_ID = {KEY}";
    const char* const restore = "UPDATE V_Task_All SET C_DeletedFlag = 0 WHERE C_ID = {KEY}";
    std::vector<TCase> cases = {
        // The writes that were let through.
        {"RITA", "a read-only user edits another user's public contact", "Contact", false, "ALICE", false, edit, false,
         priority, "0,{ALICE},{ALICE}"},
        {"RITA", "a read-only user deletes it", "Contact", false, "ALICE", false, "DELETE FROM V_%1 WHERE C_ID = {KEY}",
         false, rows, "1"},
        {"RITA", "a read-only user adds a private contact as another user", "Contact", true, "ALICE", false, "INSERT",
         false, rows, "0"},
        {"DAVE", "an inactive user edits a public contact", "Contact", false, "ALICE", false, edit, false, priority,
         "0,{ALICE},{ALICE}"},
        // Standard users.
        {"BOB", "a standard user edits another user's public contact", "Contact", false, "ALICE", false, edit, true,
         priority, "4,{ALICE},{ALICE}"},
        {"BOB", "a standard user names another creator and modifier", "Contact", false, "ALICE", false,
         "UPDATE V_%1 SET C_Priority = 4, C_Creator = {CAROL}, C_Modifier = {CAROL} WHERE C_ID = {KEY}", true, priority,
         "4,{ALICE},{BOB}"},
        {"BOB", "a standard user adds a private contact as another user", "Contact", true, "ALICE", false, "INSERT",
         true, stamps, "{BOB},{BOB}"},
        {"BOB", "a standard user puts another user's public contact in the recycle bin", "Contact", false, "ALICE",
         false, "UPDATE V_%1 SET C_DeletedFlag = 1 WHERE C_ID = {KEY}", true, inBin, "1,{ALICE}"},
        {"BOB", "a standard user deletes a contact from the recycle bin", "Contact", false, "ALICE", true,
         "DELETE FROM V_%1 WHERE C_ID = {KEY}", false, rows, "1"},
        {"TOM", "a user who may empty the recycle bin deletes it", "Contact", false, "ALICE", true,
         "DELETE FROM V_%1 WHERE C_ID = {KEY}", true, rows, "0"},
        // Super users and the administrator.
        {"CAROL", "a super user edits another user's private contact", "Contact", true, "ALICE", false, edit, true,
         priority, "4,{ALICE},{ALICE}"},
        {"CAROL", "a super user deletes from the recycle bin through the table", "Contact", false, "ALICE", true,
         "DELETE FROM T_%1 WHERE C_ID = {KEY}", false, rows, "1"},
        {"SYSDBA", "the administrator adds a contact as another user", "Contact", true, "ALICE", false, "INSERT", true,
         stamps, "{ALICE},{ALICE}"},
        {"SYSDBA", "the administrator deletes from the recycle bin", "Contact", false, "ALICE", true,
         "DELETE FROM V_%1 WHERE C_ID = {KEY}", true, rows, "0"},
        // Tasks: the modifier is whom the task is assigned to.
        {"BOB", "a standard user adds a task assigned to another user", "Task", true, "ALICE", false, "INSERT", true,
         stamps, "{BOB},{BOB}"},
        {"TOM", "a user who may assign tasks adds one for another user", "Task", true, "ALICE", false, "INSERT", true,
         stamps, "{TOM},{ALICE}"},
        {"BOB", "a standard user assigns another user's task to a third", "Task", false, "ALICE", false,
         "UPDATE V_%1 SET C_Modifier = {CAROL} WHERE C_ID = {KEY}", true, stamps, "{ALICE},{BOB}"},
        {"TOM", "a user who may assign tasks does the same", "Task", false, "ALICE", false,
         "UPDATE V_%1 SET C_Modifier = {CAROL} WHERE C_ID = {KEY}", true, stamps, "{ALICE},{CAROL}"},
        {"BOB", "a standard user restores another user's task", "Task", false, "ALICE", true,
         "UPDATE V_%1 SET C_DeletedFlag = 0 WHERE C_ID = {KEY}", false, inBin, "1,{ALICE}"},
        {"TOM", "a user who may assign tasks restores it", "Task", false, "ALICE", true,
         "UPDATE V_%1 SET C_DeletedFlag = 0 WHERE C_ID = {KEY}", true, inBin, "0,{ALICE}"},
        {"ALICE", "a user restores her own task", "Task", false, "ALICE", true,
         "UPDATE V_%1 SET C_DeletedFlag = 0 WHERE C_ID = {KEY}", true, inBin, "0,{ALICE}"},
        // The task tree's view shows every task, private or not.
        {"BOB", "a standard user deletes another user's private task through the task tree", "Task", true, "ALICE",
         false, "DELETE FROM V_Task_All WHERE C_ID = {KEY}", false, rows, "1"},
        {"BOB", "a standard user moves it in the task tree", "Task", true, "ALICE", false,
         "UPDATE V_Task_All SET C_ParentID = NULL, C_DeletedFlag = 1 WHERE C_ID = {KEY}", false, inBin, "0,{ALICE}"},
        // What keeps the task tree in step passes on another user's private
        // task (or one assigned to her): the deleted flag following the tree,
        // the manual order alone, the removal for good of a subtask in the bin
        // under a parent in the bin by a user who may empty the bin. The same
        // column changes made directly, or with anything else, are refused.
        {"BOB", "a standard user puts another user's private subtask in the bin after its parent", "Task", true,
         "ALICE", false, putInBin, true, inBin, "1,{ALICE}", TTree::ParentInBin},
        {"BOB", "a standard user puts another user's private top-level task in the bin", "Task", true, "ALICE", false,
         putInBin, false, inBin, "0,{ALICE}"},
        {"BOB", "a standard user puts it in the bin while its parent is not", "Task", true, "ALICE", false, putInBin,
         false, inBin, "0,{ALICE}", TTree::ParentOutOfBin},
        {"BOB", "a standard user puts it in the bin after its parent and moves it", "Task", true, "ALICE", false,
         "UPDATE V_Task_All SET C_DeletedFlag = 1, C_Order = 7 WHERE C_ID = {KEY}", false, inBin, "0,{ALICE}",
         TTree::ParentInBin},
        {"RITA", "a read-only user puts it in the bin after its parent", "Task", true, "ALICE", false, putInBin, false,
         inBin, "0,{ALICE}", TTree::ParentInBin},
        {"SAM", "a super user who may not edit private rows puts one in the bin after its parent, with the time",
         "Task", true, "ALICE", false,
         "UPDATE V_Task SET C_DeletedFlag = 1, C_LastModificationTime = CURRENT_TIMESTAMP WHERE C_ID = {KEY}", true,
         inBin, "1,{ALICE}", TTree::ParentInBin},
        {"SAM", "he puts it in the bin after its parent and changes its subject", "Task", true, "ALICE", false,
         "UPDATE V_Task SET C_DeletedFlag = 1, C_Subject = 'Mine' WHERE C_ID = {KEY}", false, inBin, "0,{ALICE}",
         TTree::ParentInBin},
        {"SAM", "he changes its subject", "Task", true, "ALICE", false,
         "UPDATE V_Task SET C_Subject = 'Mine' WHERE C_ID = {KEY}", false,
         "SELECT COALESCE(C_Subject, '-') || ',' || C_Modifier FROM T_%1 WHERE C_ID = {KEY}", "-,{ALICE}",
         TTree::ParentInBin},
        {"BOB", "a standard user restores another user's private parent after its subtask", "Task", true, "ALICE", true,
         restore, true, inBin, "0,{ALICE}", TTree::SubtaskOutOfBin},
        {"BOB", "a standard user restores it while its subtasks are in the bin", "Task", true, "ALICE", true, restore,
         false, inBin, "1,{ALICE}", TTree::SubtaskInBin},
        {"BOB", "a standard user restores another user's task after its subtask, with the time", "Task", false, "ALICE",
         true, "UPDATE V_Task SET C_DeletedFlag = 0, C_LastModificationTime = CURRENT_TIMESTAMP WHERE C_ID = {KEY}",
         true, inBin, "0,{ALICE}", TTree::SubtaskOutOfBin},
        {"BOB", "a standard user restores it after its subtask and raises its priority", "Task", false, "ALICE", true,
         "UPDATE V_Task SET C_DeletedFlag = 0, C_Priority = 4 WHERE C_ID = {KEY}", false, inBin, "1,{ALICE}",
         TTree::SubtaskOutOfBin},
        {"BOB", "a standard user gives another user's private task a new place in the order", "Task", true, "ALICE",
         false, "UPDATE V_Task_All SET C_Order = 7 WHERE C_ID = {KEY}", true, order, "7,{ALICE}"},
        {"BOB", "a standard user gives it a new place and a new parent", "Task", true, "ALICE", false,
         "UPDATE V_Task_All SET C_Order = 7, C_ParentID = NULL WHERE C_ID = {KEY}", false, order, "0,{ALICE}",
         TTree::ParentOutOfBin},
        {"RITA", "a read-only user gives it a new place in the order", "Task", true, "ALICE", false,
         "UPDATE V_Task_All SET C_Order = 7 WHERE C_ID = {KEY}", false, order, "0,{ALICE}"},
        {"TOM", "a user who may empty the bin removes another user's private subtask in it under a parent in it",
         "Task", true, "ALICE", true, "DELETE FROM V_Task_All WHERE C_ID = {KEY}", true, rows, "0", TTree::ParentInBin},
        {"TOM", "he removes one whose parent is not in the bin", "Task", true, "ALICE", true,
         "DELETE FROM V_Task_All WHERE C_ID = {KEY}", false, rows, "1", TTree::ParentOutOfBin},
        {"TOM", "he removes one that is not in the bin under a parent in it", "Task", true, "ALICE", false,
         "DELETE FROM V_Task_All WHERE C_ID = {KEY}", false, rows, "1", TTree::ParentInBin},
        {"BOB", "a user who may not empty the bin removes a private subtask in it under a parent in it", "Task", true,
         "ALICE", true, "DELETE FROM V_Task_All WHERE C_ID = {KEY}", false, rows, "1", TTree::ParentInBin},
        {"TOM", "he removes a parent in the bin before its private subtask in it, in one statement", "Task", true,
         "ALICE", true, "DELETE FROM V_Task_All WHERE C_ID IN ({KEY}, {BESIDE}) ORDER BY C_ID DESC", true,
         "SELECT COUNT(*) FROM T_%1 WHERE C_ID IN ({KEY}, {BESIDE})", "0", TTree::ParentInBin},
        {"TOM", "he removes the parent alone: the subtask stays in the bin without it", "Task", true, "ALICE", true,
         "DELETE FROM V_Task_All WHERE C_ID = {BESIDE}", true,
         "SELECT C_DeletedFlag || ',' || COALESCE(C_ParentID, 0) || ',' || C_Modifier FROM T_%1 WHERE C_ID = {KEY}",
         "1,0,{ALICE}", TTree::ParentInBin},
        {"TOM", "he takes the parent of a private subtask in the bin under a parent in it", "Task", true, "ALICE", true,
         "UPDATE V_Task_All SET C_ParentID = NULL WHERE C_ID = {KEY}", false,
         "SELECT C_DeletedFlag || ',' || COALESCE(C_ParentID, 0) FROM T_%1 WHERE C_ID = {KEY}", "1,{BESIDE}",
         TTree::ParentInBin},
        {"TOM", "he removes another user's private top-level task in the bin", "Task", true, "ALICE", true,
         "DELETE FROM V_Task_All WHERE C_ID = {KEY}", false, rows, "1"},
        {"BOB", "a user who may not empty the bin removes the parent of a private subtask in it", "Task", true, "ALICE",
         true, "DELETE FROM V_Task_All WHERE C_ID = {BESIDE}", false,
         "SELECT C_DeletedFlag || ',' || COALESCE(C_ParentID, 0) FROM T_%1 WHERE C_ID = {KEY}", "1,{BESIDE}",
         TTree::ParentInBin},
    };
    // Every other kind: a read-only user is refused, a standard user not.
    for (const char* kind : {"Event", "Diary", "StickyNote", "Note", "Password", "SoftRegCode", "EmailAccount",
                             "FTPAccount", "FavoriteURL"}) {
        cases.push_back({"RITA", "a read-only user edits a public record", kind, false, "ALICE", false, edit, false,
                         priority, "0,{ALICE},{ALICE}"});
        cases.push_back({"BOB", "a standard user edits it", kind, false, "ALICE", false, edit, true, priority,
                         "4,{ALICE},{ALICE}"});
    }

    // Run per user, in the order of the table. The task beside a case's row
    // has the key 2000 + the case's number.
    QMap<QString, QList<int>> byUser;
    for (int i = 0; i < int(cases.size()); ++i) {
        const TCase& c = cases[i];
        const int32_t key = 1000 + i;
        const int32_t relative = 2000 + i;
        const QString kind = QLatin1String(c.Kind);
        const bool relativeInBin = c.Tree == TTree::ParentInBin || c.Tree == TTree::SubtaskInBin;
        QMap<QString, QString> values;
        if (c.Tree == TTree::ParentInBin || c.Tree == TTree::ParentOutOfBin) {
            AddRecord(kind, relative, false, QStringLiteral("ALICE"), relativeInBin);
            values.insert(QStringLiteral("C_PARENTID"), QString::number(relative));
        }
        if (qstrcmp(c.Statement, "INSERT") != 0)
            AddRecord(kind, key, c.Private, QLatin1String(c.Owner), c.InBin, values);
        if (c.Tree == TTree::SubtaskInBin || c.Tree == TTree::SubtaskOutOfBin)
            AddRecord(kind, relative, false, QStringLiteral("ALICE"), relativeInBin,
                      {{QStringLiteral("C_PARENTID"), QString::number(key)}});
        byUser[QLatin1String(c.User)] << i;
    }
    for (auto it = byUser.begin(); it != byUser.end(); ++it) {
        QStringList statements;
        for (int i : it.value()) {
            const TCase& c = cases[i];
            const QString kind = QLatin1String(c.Kind);
            statements << (qstrcmp(c.Statement, "INSERT") == 0
                               ? InsertStatement(QStringLiteral("V_") + kind, QStringLiteral("T_") + kind,
                                                 {{QStringLiteral("C_ID"), QString::number(1000 + i)},
                                                  {QStringLiteral("C_PRIVATE"), QStringLiteral("1")},
                                                  {QStringLiteral("C_CREATOR"), KeyText(c.Owner)},
                                                  {QStringLiteral("C_MODIFIER"), KeyText(c.Owner)}})
                               : Expand(QString::fromLatin1(c.Statement).replace(QStringLiteral("%1"), kind),
                                        1000 + i));
        }
        const QStringList errors = RunIsql(it.key(), statements);
        for (int n = 0; n < it.value().size(); ++n) {
            const int i = it.value()[n];
            const TCase& c = cases[i];
            SCOPED_TRACE(QStringLiteral("%1: %2 (%3)")
                             .arg(QLatin1String(c.User), QLatin1String(c.What), QLatin1String(c.Kind))
                             .toStdString());
            if (c.Allowed) {
                EXPECT_TRUE(errors[n].isEmpty()) << errors[n].toStdString();
            } else {
                EXPECT_TRUE(errors[n].contains(QLatin1String("E_RECORDRIGHTS")))
                    << "not refused by the guard: " << errors[n].toStdString();
            }
            EXPECT_EQ(Scalar(Expand(QString::fromLatin1(c.Check).arg(QLatin1String(c.Kind)), 1000 + i)).toString(),
                      Expand(QLatin1String(c.Expected), 1000 + i));
        }
    }
}

// The schema's own triggers change records that the writer may not edit: a
// deleted label leaves its records with the default label, an event put in
// the recycle bin turns off the reminder flag of its contact. Those writes are
// let through, with the owners kept, and only them.
TEST_F(RecordRightsServerTest, TheSchemasOwnTriggersStillChangeOtherUsersRecords)
{
    AddRecord(QStringLiteral("Event"), 1, true, QStringLiteral("ALICE"), false,
              {{QStringLiteral("C_LABELID"), QStringLiteral("7")}});
    AddRecord(QStringLiteral("Event"), 2, false, QStringLiteral("ALICE"), false);
    AddRecord(QStringLiteral("Event"), 3, false, QStringLiteral("BOB"), false);
    AddRecord(QStringLiteral("Contact"), 4, true, QStringLiteral("ALICE"), false,
              {{QStringLiteral("C_REMINDBIRTHDAY"), QStringLiteral("1")}});
    AddRecord(QStringLiteral("Event"), 5, false, QStringLiteral("ALICE"), true);
    Exec({QStringLiteral("INSERT INTO T_ContactEvent (C_ContactID, C_EventID, C_AnniversaryType) VALUES (4, 3, 1)")});

    // A read-only user who may edit labels deletes one; then edits an event.
    QStringList errors =
        RunIsql(QStringLiteral("LINA"), {QStringLiteral("UPDATE T_EventLabel SET C_DeletedFlag = 1 WHERE C_ID = 7"),
                                         QStringLiteral("UPDATE V_Event SET C_Priority = 4 WHERE C_ID = 2")});
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QLatin1String("E_RECORDRIGHTS"))) << errors[1].toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_LabelID || ',' || C_Modifier FROM T_Event WHERE C_ID = 1")).toString(),
              Expand(QStringLiteral("1,{ALICE}"), 0));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Priority FROM T_Event WHERE C_ID = 2")).toInt(), 0);

    // A standard user puts his birthday event of ALICE's private contact in
    // the recycle bin; then deletes another event from the bin.
    errors = RunIsql(QStringLiteral("BOB"), {QStringLiteral("UPDATE V_Event SET C_DeletedFlag = 1 WHERE C_ID = 3"),
                                             QStringLiteral("DELETE FROM V_Event WHERE C_ID = 5")});
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QLatin1String("E_RECORDRIGHTS"))) << errors[1].toStdString();
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT C_RemindBirthday || ',' || C_Modifier FROM T_Contact WHERE C_ID = 4")).toString(),
        Expand(QStringLiteral("0,{ALICE}"), 0));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Event WHERE C_ID = 5")).toInt(), 1);
}

// A shared file written before the guard gets it when the administrator opens
// it with nobody else connected; a user's open, or the administrator's while
// another user works, leaves the schema alone and opens the file as before.
TEST_F(RecordRightsServerTest, AFileWithoutTheGuardGetsItFromTheAdministratorAlone)
{
    StripRecordRights(*DBFile().Conn());
    DBFile().TempClose();
    auto missing = [this] {
        std::unique_ptr<TqvFIBConnection> admin = LoginAs(QStringLiteral("SYSDBA"), AdminPassword);
        const bool result = TXo5MinorUpgrade::RecordRightsMissing(admin.get());
        admin->Close();
        return result;
    };
    ASSERT_TRUE(missing());

    OpenAs(QStringLiteral("ALICE"), UserPassword);
    EXPECT_TRUE(DBFile().Active());
    DBFile().TempClose();
    EXPECT_TRUE(missing());

    std::unique_ptr<TqvFIBConnection> bob = LoginAs(QStringLiteral("BOB"), UserPassword);
    OpenAs(QStringLiteral("SYSDBA"), AdminPassword);
    EXPECT_TRUE(DBFile().Active());
    DBFile().TempClose();
    EXPECT_TRUE(missing());
    bob->Close();

    OpenAs(QStringLiteral("SYSDBA"), AdminPassword);
    EXPECT_FALSE(TXo5MinorUpgrade::RecordRightsMissing(DBFile().Conn()));
    AddRecord(QStringLiteral("Contact"), 1, false, QStringLiteral("ALICE"), false);
    const QStringList errors =
        RunIsql(QStringLiteral("RITA"), {QStringLiteral("DELETE FROM V_Contact WHERE C_ID = 1")});
    EXPECT_TRUE(errors[0].contains(QLatin1String("E_RECORDRIGHTS"))) << errors[0].toStdString();
}
