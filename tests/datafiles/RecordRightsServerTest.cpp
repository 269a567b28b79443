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
constexpr int32_t CanEditGroups = 32;
constexpr int32_t CanEditLabels = 64 | 128;
constexpr int32_t CanEmptyRecycleBin = 2048;
constexpr int32_t CanEditCategories = 4096;

struct TUserKind {
    const char* Name;
    bool Super;
    bool Active;
    int32_t Rights;
};
const TUserKind KUsers[] = {
    {"ALICE", false, true, 0},                                                   // standard user
    {"BOB", false, true, 0},                                                     // standard user
    {"RITA", false, true, DefaultRights & ~CanEditData},                         // read-only
    {"TOM", false, true, DefaultRights | CanAssignTasks | CanEmptyRecycleBin},   // may assign tasks, empty the bin
    {"LINA", false, true, 1 | CanEditLabels},                                    // read-only, may edit labels
    {"GREG", false, true, DefaultRights & ~(CanEditGroups | CanEditCategories)}, // no groups, no categories
    {"CAROL", true, true, 0},                                                    // super user
    {"SAM", true, true, DefaultSuperRights & ~CanEditOtherUsersData},            // super user, not of private rows
    {"DAVE", false, false, 0},                                                   // inactive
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
    // the key of the task beside it (1000 higher), "{DETAIL}" that of the
    // row that goes with it (2000 higher).
    QString Expand(QString AText, int32_t AKey) const
    {
        AText.replace(QStringLiteral("{KEY}"), QString::number(AKey));
        AText.replace(QStringLiteral("{BESIDE}"), QString::number(AKey + 1000));
        AText.replace(QStringLiteral("{DETAIL}"), QString::number(AKey + 2000));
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

    // The row of another table that goes with a record (TDetail of the table
    // test), keyed AKey: an attachment of the record, a changed occurrence of
    // the event (no subject of its own), a top-level public task of the user, a photo of the contact,
    // the record's link to a group (the group keyed AKey too), ALICE's public
    // contact keyed AKey linked to the record or on its own, the owner's or
    // the user's reminder of the event or task (subject "Secret"), or the
    // user's reminder of a record that is gone.
    enum class TDetailKind {
        None,
        Attachment,
        Occurrence,
        OwnTask,
        Photo,
        GroupLink,
        ContactLink,
        OtherContact,
        Reminder,
        OwnReminder,
        StrayReminder
    };
    void AddDetail(TDetailKind AKind, const QString& ARecordKind, int32_t ARecordKey, int32_t AKey,
                   const QString& AUser, const QString& AOwner = QStringLiteral("ALICE"))
    {
        const int32_t infoType = InfoTypeID(ARecordKind);
        switch (AKind) {
        case TDetailKind::None:
            break;
        case TDetailKind::Attachment:
            Exec({QStringLiteral("INSERT INTO T_Attachment (C_ID, C_InfoTypeID, C_InfoID) VALUES (%1, %2, %3)")
                      .arg(AKey)
                      .arg(infoType)
                      .arg(ARecordKey)});
            break;
        case TDetailKind::Occurrence:
            Exec({InsertStatement(QStringLiteral("T_EventItem"), QStringLiteral("T_EventItem"),
                                  {{QStringLiteral("C_ID"), QString::number(AKey)},
                                   {QStringLiteral("C_EVENTID"), QString::number(ARecordKey)}})});
            break;
        case TDetailKind::OwnTask:
            AddRecord(QStringLiteral("Task"), AKey, false, AUser, false);
            break;
        case TDetailKind::Photo:
            ASSERT_EQ(infoType, 1) << ARecordKind.toStdString();
            Exec({QStringLiteral("INSERT INTO T_ContactPhoto (C_ID, C_ContactID, C_PhotoType) VALUES (%1, %2, 0)")
                      .arg(AKey)
                      .arg(ARecordKey)});
            break;
        case TDetailKind::GroupLink:
            Exec({InsertStatement(QStringLiteral("T_Folder"), QStringLiteral("T_Folder"),
                                  {{QStringLiteral("C_ID"), QString::number(AKey)},
                                   {QStringLiteral("C_INFOTYPEID"), QString::number(infoType)}}),
                  QStringLiteral("INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES (%1, %2, %3)")
                      .arg(infoType)
                      .arg(ARecordKey)
                      .arg(AKey)});
            break;
        case TDetailKind::ContactLink:
            AddRecord(QStringLiteral("Contact"), AKey, false, QStringLiteral("ALICE"), false);
            Exec({QStringLiteral("INSERT INTO T_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (%1, %2, %3)")
                      .arg(infoType)
                      .arg(ARecordKey)
                      .arg(AKey)});
            break;
        case TDetailKind::OtherContact:
            AddRecord(QStringLiteral("Contact"), AKey, false, QStringLiteral("ALICE"), false);
            break;
        case TDetailKind::Reminder:
        case TDetailKind::OwnReminder:
        case TDetailKind::StrayReminder:
            Exec({ReminderStatement(QStringLiteral("T_Reminder"), AKey, AKind == TDetailKind::Reminder ? AOwner : AUser,
                                    infoType, AKind == TDetailKind::StrayReminder ? 0 : ARecordKey)});
            break;
        }
    }
    // An INSERT of a reminder of the record for the user into ATarget.
    QString ReminderStatement(const QString& ATarget, int32_t AKey, const QString& AUser, int32_t AInfoTypeID,
                              int32_t AInfoID)
    {
        return InsertStatement(ATarget, QStringLiteral("T_Reminder"),
                               {{QStringLiteral("C_ID"), QString::number(AKey)},
                                {QStringLiteral("C_USERID"), QString::number(FKeys.value(AUser))},
                                {QStringLiteral("C_INFOTYPEID"), QString::number(AInfoTypeID)},
                                {QStringLiteral("C_INFOID"), QString::number(AInfoID)},
                                {QStringLiteral("C_SUBJECT"), QStringLiteral("'Secret'")}});
    }
    // The info type id of a record kind (1 contacts ... 11 favorite URLs).
    static int32_t InfoTypeID(const QString& AKind)
    {
        static const QStringList kinds = {
            QStringLiteral("Contact"),    QStringLiteral("Event"),       QStringLiteral("Task"),
            QStringLiteral("Diary"),      QStringLiteral("Note"),        QStringLiteral("StickyNote"),
            QStringLiteral("Password"),   QStringLiteral("SoftRegCode"), QStringLiteral("EmailAccount"),
            QStringLiteral("FTPAccount"), QStringLiteral("FavoriteURL")};
        return int32_t(kinds.indexOf(AKind)) + 1;
    }

    // Each user logged in, in a transaction left open after trying to lock the
    // rows of each relation ("T_x" or "T_x WHERE ..."), which must be refused.
    std::vector<std::unique_ptr<TqvFIBConnection>>
    HoldingRefusedLocks(std::initializer_list<const char*> AUsers, std::initializer_list<const char*> ARelations) const
    {
        std::vector<std::unique_ptr<TqvFIBConnection>> held;
        for (const char* user : AUsers) {
            SCOPED_TRACE(user);
            held.push_back(LoginAs(QLatin1String(user), UserPassword));
            TqvFIBConnection& conn = *held.back();
            conn.BeginTrans();
            for (const char* relation : ARelations) {
                bool locked = true;
                try {
                    conn.ExecuteBound(QStringLiteral("SELECT * FROM %1 WITH LOCK").arg(QLatin1String(relation)), {},
                                      [](const QVariantList&) {});
                } catch (const std::exception&) {
                    locked = false;
                }
                EXPECT_FALSE(locked) << relation;
            }
        }
        return held;
    }
    // Their open transactions rolled back, and the connections closed.
    static void EndAll(std::vector<std::unique_ptr<TqvFIBConnection>>& AConnections)
    {
        for (auto& conn : AConnections) {
            conn->RollbackTrans();
            conn->Close();
        }
    }
    // A statement run with isql-fb, and what it prints or the refusal it meets.
    struct TIsqlCase {
        QString Statement;
        QString Expected; // what it prints, or the refusal
        bool Refused = false;
    };
    // Runs the cases as AUser in one isql-fb session and checks each.
    void ExpectIsqlCases(const QString& AUser, const QList<TIsqlCase>& ACases)
    {
        QStringList statements;
        for (const TIsqlCase& c : ACases)
            statements << c.Statement;
        QStringList outputs;
        const QStringList errors = RunIsql(AUser, statements, &outputs);
        for (int n = 0; n < ACases.size(); ++n) {
            const TIsqlCase& c = ACases[n];
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(AUser, c.Statement).toStdString());
            if (c.Refused) {
                EXPECT_TRUE(errors[n].contains(c.Expected)) << errors[n].toStdString();
            } else {
                EXPECT_TRUE(errors[n].isEmpty()) << errors[n].toStdString();
                EXPECT_EQ(outputs[n], c.Expected);
            }
        }
    }
    // Runs statements as a user with isql-fb, each committed on its own (what
    // a refused commit leaves is rolled back), and answers per statement the
    // error text (empty when it was carried out);
    // AOutputs, when given, receives per statement what it printed (its
    // non-empty lines trimmed, joined by blanks).
    QStringList RunIsql(const QString& AUser, const QStringList& AStatements, QStringList* AOutputs = nullptr)
    {
        QString script = QStringLiteral("SET HEADING OFF;\n");
        for (int i = 0; i < AStatements.size(); ++i)
            script += QStringLiteral("SELECT 'STATEMENT %1' FROM RDB$DATABASE;\n%2;\nCOMMIT;\nROLLBACK;\n")
                          .arg(i)
                          .arg(AStatements[i]);
        QProcess isql;
        isql.start(FIsql, {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-user"), AUser,
                           QStringLiteral("-password"), AUser == QLatin1String("SYSDBA") ? AdminPassword : UserPassword,
                           DataSource()});
        EXPECT_TRUE(isql.waitForStarted(10000));
        isql.write(script.toUtf8());
        isql.closeWriteChannel();
        EXPECT_TRUE(isql.waitForFinished(60000));
        QStringList errors(AStatements.size());
        QStringList outputs(AStatements.size());
        int current = -1;
        static const QRegularExpression marker(QStringLiteral("^STATEMENT (\\d+)\\s*$"));
        for (const QString& line : QString::fromUtf8(isql.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = marker.match(line);
            if (match.hasMatch())
                current = match.captured(1).toInt();
            else if (current >= 0 && (!errors[current].isEmpty() || line.startsWith(QLatin1String("Statement failed"))))
                errors[current] += line + QLatin1Char('\n');
            else if (current >= 0 && !line.trimmed().isEmpty())
                outputs[current] += (outputs[current].isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
        }
        EXPECT_GE(current, AStatements.size() - 1) << "isql-fb stopped early";
        if (AOutputs)
            *AOutputs = outputs;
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
    // have a parent or a subtask (ALICE's public task, or her private parent),
    // in the bin or not.
    enum class TTree { None, ParentInBin, ParentOutOfBin, SubtaskInBin, SubtaskOutOfBin, PrivateParentInBin };
    // A row of another table that goes with the case's row, keyed {DETAIL}
    // (TDetailKind).
    using TDetail = TDetailKind;
    struct TCase {
        const char* User;
        const char* What;
        const char* Kind;
        bool Private;
        const char* Owner; // of the row, or the creator and modifier an INSERT names
        bool InBin;
        // One or more statements (";\n" between them), run in one transaction.
        // "INSERT": a private row named as the owner's, through the view;
        // "INSERT SUBTASK": a private task of the user under the row, keyed
        // {CHILD}; "INSERT OCCURRENCE": a changed occurrence of the row, keyed
        // {DETAIL}, through its view; "INSERT REMINDER", "INSERT OWN REMINDER":
        // a reminder of the row for its owner or for the user, keyed {DETAIL},
        // through the view of every user's reminders; "INSERT GROUP": a group
        // of notes keyed {DETAIL}.
        const char* Statement;
        bool Allowed;
        const char* Check;
        const char* Expected;
        TTree Tree = TTree::None;
        TDetail Detail = TDetail::None;
        // What a refusal says: the guard's exception, or the missing privilege;
        // empty: the statement finds nothing to change.
        const char* Refusal = "E_RECORDRIGHTS";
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
    const char* const subtasks =
        "SELECT C_DeletedFlag || ',' || (SELECT COUNT(*) FROM T_Task WHERE C_ParentID = {KEY}) FROM T_%1 "
        "WHERE C_ID = {KEY}";
    const char* const attachments = "SELECT COUNT(*) FROM T_Attachment WHERE C_ID = {DETAIL}";
    const char* const occurrences = "SELECT COUNT(*) FROM T_EventItem WHERE C_ID = {DETAIL}";
    const char* const photos = "SELECT COUNT(*) FROM T_ContactPhoto WHERE C_ID = {DETAIL}";
    const char* const photoType = "SELECT C_PhotoType FROM T_ContactPhoto WHERE C_ID = {DETAIL}";
    const char* const groupLinks = "SELECT COUNT(*) FROM T_InfoFolder WHERE C_FolderID = {DETAIL}";
    const char* const contactLinks = "SELECT COUNT(*) FROM T_InfoContact WHERE C_InfoID = {KEY}";
    const char* const reminders = "SELECT COUNT(*) FROM T_Reminder WHERE C_ID = {DETAIL}";
    const char* const linkAndContact = "SELECT (SELECT COUNT(*) FROM T_InfoContact WHERE C_InfoID = {KEY}) || ',' || "
                                       "C_DeletedFlag FROM T_Contact WHERE C_ID = {DETAIL}";
    const char* const groups = "SELECT COUNT(*) FROM T_Folder WHERE C_ID = {DETAIL}";
    const char* const groupName = "SELECT COALESCE(C_Name, '-') FROM T_Folder WHERE C_ID = {DETAIL}";
    const char* const eventLabels = "SELECT COUNT(*) FROM T_EventLabel WHERE C_Name = 'Label {KEY}'";
    const char* const taskLabels = "SELECT COUNT(*) FROM T_TaskLabel WHERE C_Name = 'Label {KEY}'";
    const char* const categories = "SELECT COUNT(*) FROM T_GlobalFileOptions WHERE C_Categories = 'List {KEY}'";
    const char* const noPermission = "no permission for SELECT access";
    // A view that leaves the row out: the statement finds nothing to change.
    const char* const unseen = "";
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
        // A task in the bin that follows its parent is removed only after that
        // parent, in the same statement or transaction, by a user who may
        // remove the parent.
        {"TOM", "a user who may empty the bin removes another user's private subtask in it under a parent in it",
         "Task", true, "ALICE", true, "DELETE FROM V_Task_All WHERE C_ID = {KEY}", false, rows, "1",
         TTree::ParentInBin},
        {"TOM", "he removes another user's private subtask in the bin under her private parent in it", "Task", true,
         "ALICE", true, "DELETE FROM V_Task_All WHERE C_ID = {KEY}", false, rows, "1", TTree::PrivateParentInBin},
        {"TOM", "he removes that private parent", "Task", true, "ALICE", true,
         "DELETE FROM V_Task_All WHERE C_ID = {BESIDE}", false,
         "SELECT COUNT(*) FROM T_%1 WHERE C_ID IN ({KEY}, {BESIDE})", "2", TTree::PrivateParentInBin},
        {"TOM", "he removes the subtask and then the private parent in one transaction", "Task", true, "ALICE", true,
         "DELETE FROM V_Task_All WHERE C_ID = {KEY};\nDELETE FROM V_Task_All WHERE C_ID = {BESIDE}", false,
         "SELECT COUNT(*) FROM T_%1 WHERE C_ID IN ({KEY}, {BESIDE})", "2", TTree::PrivateParentInBin},
        {"TOM", "he removes the subtask and then a public parent in one transaction", "Task", true, "ALICE", true,
         "DELETE FROM V_Task_All WHERE C_ID = {KEY};\nDELETE FROM V_Task_All WHERE C_ID = {BESIDE}", false,
         "SELECT COUNT(*) FROM T_%1 WHERE C_ID = {KEY}", "1", TTree::ParentInBin},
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
        // A subtask goes only under a task the user may edit, so a task of his
        // own under another user's private task in the bin cannot bring it
        // back as the tree follows its subtask out of the bin.
        {"BOB", "a standard user adds a subtask under another user's private task in the bin and restores it", "Task",
         true, "ALICE", true, "INSERT SUBTASK;\nUPDATE V_Task_All SET C_DeletedFlag = 0 WHERE C_ID = {KEY}", false,
         subtasks, "1,0"},
        {"BOB", "a standard user adds a subtask under another user's private task", "Task", true, "ALICE", false,
         "INSERT SUBTASK", false, subtasks, "0,0"},
        {"BOB", "a standard user adds a subtask under another user's public task", "Task", false, "ALICE", false,
         "INSERT SUBTASK", true, subtasks, "0,1"},
        {"SAM", "a super user who may not edit private rows adds a subtask under one", "Task", true, "ALICE", false,
         "INSERT SUBTASK", false, subtasks, "0,0"},
        {"CAROL", "a super user adds a subtask under another user's private task", "Task", true, "ALICE", false,
         "INSERT SUBTASK", true, subtasks, "0,1"},
        {"ALICE", "a user adds a subtask under her own private task in the bin", "Task", true, "ALICE", true,
         "INSERT SUBTASK", true, subtasks, "1,1"},
        {"BOB", "a standard user moves his own task under another user's private task in the bin and restores it",
         "Task", true, "ALICE", true,
         "UPDATE V_Task_All SET C_ParentID = {KEY} WHERE C_ID = {DETAIL};\n"
         "UPDATE V_Task_All SET C_DeletedFlag = 0 WHERE C_ID = {KEY}",
         false, subtasks, "1,0", TTree::None, TDetail::OwnTask},
        {"BOB", "a standard user moves his own task under another user's public task", "Task", false, "ALICE", false,
         "UPDATE V_Task_All SET C_ParentID = {KEY} WHERE C_ID = {DETAIL}", true, subtasks, "0,1", TTree::None,
         TDetail::OwnTask},
        // What a client sets in its transaction's context says nothing to the
        // guard.
        {"TOM", "he says another user's private top-level task in the bin lost its parent and removes it", "Task", true,
         "ALICE", true,
         "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'TASK_ORPHANED_IN_BIN_{KEY}', '1') FROM RDB$DATABASE;\n"
         "DELETE FROM V_Task_All WHERE C_ID = {KEY}",
         false, rows, "1"},
        {"TOM", "he says the parent of a private subtask in the bin was removed and takes its parent", "Task", true,
         "ALICE", true,
         "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'TASK_REMOVED_FROM_BIN_{BESIDE}', '1') FROM RDB$DATABASE;\n"
         "UPDATE V_Task_All SET C_ParentID = NULL WHERE C_ID = {KEY}",
         false, "SELECT C_DeletedFlag || ',' || COALESCE(C_ParentID, 0) FROM T_%1 WHERE C_ID = {KEY}", "1,{BESIDE}",
         TTree::ParentInBin},
        {"TOM", "he removes a parent in the bin, then its private subtask in it, in one transaction", "Task", true,
         "ALICE", true, "DELETE FROM V_Task_All WHERE C_ID = {BESIDE};\nDELETE FROM V_Task_All WHERE C_ID = {KEY}",
         true, "SELECT COUNT(*) FROM T_%1 WHERE C_ID IN ({KEY}, {BESIDE})", "0", TTree::ParentInBin},
        // The rows that hold a part of a record (attachments, changed
        // occurrences, contact photos, reminders) are written through their
        // views with the rights on their record; a view leaves out the parts
        // of other users' private records ("unseen": the statement finds
        // nothing), and only super users write the tables themselves.
        {"BOB", "a standard user deletes an attachment of another user's private contact", "Contact", true, "ALICE",
         false, "DELETE FROM V_Attachment WHERE C_ID = {DETAIL}", false, attachments, "1", TTree::None,
         TDetail::Attachment, unseen},
        {"BOB", "he deletes it from the table", "Contact", true, "ALICE", false,
         "DELETE FROM T_Attachment WHERE C_ID = {DETAIL}", false, attachments, "1", TTree::None, TDetail::Attachment,
         noPermission},
        {"SAM", "a super user who may not edit private rows deletes it", "Contact", true, "ALICE", false,
         "DELETE FROM T_Attachment WHERE C_ID = {DETAIL}", false, attachments, "1", TTree::None, TDetail::Attachment},
        {"RITA", "a read-only user deletes an attachment of a public contact", "Contact", false, "ALICE", false,
         "DELETE FROM V_Attachment WHERE C_ID = {DETAIL}", false, attachments, "1", TTree::None, TDetail::Attachment},
        {"BOB", "a standard user deletes an attachment of another user's public contact", "Contact", false, "ALICE",
         false, "DELETE FROM V_Attachment WHERE C_ID = {DETAIL}", true, attachments, "0", TTree::None,
         TDetail::Attachment},
        {"ALICE", "a user deletes an attachment of her own private contact", "Contact", true, "ALICE", false,
         "DELETE FROM V_Attachment WHERE C_ID = {DETAIL}", true, attachments, "0", TTree::None, TDetail::Attachment},
        {"CAROL", "a super user deletes an attachment of another user's private password", "Password", true, "ALICE",
         false, "DELETE FROM V_Attachment WHERE C_ID = {DETAIL}", true, attachments, "0", TTree::None,
         TDetail::Attachment},
        {"BOB", "a standard user changes an attachment of another user's private note", "Note", true, "ALICE", false,
         "UPDATE V_Attachment SET C_URL = 'mine' WHERE C_ID = {DETAIL}", false,
         "SELECT COALESCE(C_URL, '-') FROM T_Attachment WHERE C_ID = {DETAIL}", "-", TTree::None, TDetail::Attachment,
         unseen},
        {"SAM", "a super user who may not edit private rows changes it", "Note", true, "ALICE", false,
         "UPDATE V_Attachment SET C_URL = 'mine' WHERE C_ID = {DETAIL}", false,
         "SELECT COALESCE(C_URL, '-') FROM T_Attachment WHERE C_ID = {DETAIL}", "-", TTree::None, TDetail::Attachment},
        {"SAM", "he takes an attachment away from another user's private note", "Note", true, "ALICE", false,
         "UPDATE T_Attachment SET C_InfoID = 999999 WHERE C_ID = {DETAIL}", false,
         "SELECT C_InfoID FROM T_Attachment WHERE C_ID = {DETAIL}", "{KEY}", TTree::None, TDetail::Attachment},
        {"BOB", "a standard user adds an attachment to another user's private diary", "Diary", true, "ALICE", false,
         "INSERT INTO V_Attachment (C_ID, C_InfoTypeID, C_InfoID) VALUES ({DETAIL}, 4, {KEY})", false, attachments,
         "0"},
        {"BOB", "a standard user adds an attachment to another user's public diary", "Diary", false, "ALICE", false,
         "INSERT INTO V_Attachment (C_ID, C_InfoTypeID, C_InfoID) VALUES ({DETAIL}, 4, {KEY})", true, attachments, "1"},
        {"BOB", "he adds one through the table", "Diary", false, "ALICE", false,
         "INSERT INTO T_Attachment (C_ID, C_InfoTypeID, C_InfoID) VALUES ({DETAIL}, 4, {KEY})", false, attachments, "0",
         TTree::None, TDetail::None, "no permission for INSERT access"},
        {"TOM", "a user who may empty the bin deletes a contact from it with its attachment", "Contact", false, "ALICE",
         true, "DELETE FROM V_%1 WHERE C_ID = {KEY}", true, attachments, "0", TTree::None, TDetail::Attachment},
        {"BOB", "a user who may not empty the bin deletes it: the attachment stays too", "Contact", false, "ALICE",
         true, "DELETE FROM V_%1 WHERE C_ID = {KEY}", false, attachments, "1", TTree::None, TDetail::Attachment},
        {"TOM", "he removes a parent in the bin and then its private subtask in it with its attachment", "Task", true,
         "ALICE", true, "DELETE FROM V_Task_All WHERE C_ID = {BESIDE};\nDELETE FROM V_Task_All WHERE C_ID = {KEY}",
         true, attachments, "0", TTree::ParentInBin, TDetail::Attachment},
        {"BOB", "a standard user deletes a changed occurrence of another user's private event", "Event", true, "ALICE",
         false, "DELETE FROM V_EventItem WHERE C_ID = {DETAIL}", false, occurrences, "1", TTree::None,
         TDetail::Occurrence, unseen},
        {"BOB", "a standard user changes its subject", "Event", true, "ALICE", false,
         "UPDATE V_EventItem SET C_Subject = 'Mine' WHERE C_ID = {DETAIL}", false,
         "SELECT COALESCE(C_Subject, '-') FROM T_EventItem WHERE C_ID = {DETAIL}", "-", TTree::None,
         TDetail::Occurrence, unseen},
        {"BOB", "he changes it in the table", "Event", true, "ALICE", false,
         "UPDATE T_EventItem SET C_Subject = 'Mine' WHERE C_ID = {DETAIL}", false,
         "SELECT COALESCE(C_Subject, '-') FROM T_EventItem WHERE C_ID = {DETAIL}", "-", TTree::None,
         TDetail::Occurrence, noPermission},
        {"SAM", "a super user who may not edit private rows changes it", "Event", true, "ALICE", false,
         "UPDATE V_EventItem SET C_Subject = 'Mine' WHERE C_ID = {DETAIL}", false,
         "SELECT COALESCE(C_Subject, '-') FROM T_EventItem WHERE C_ID = {DETAIL}", "-", TTree::None,
         TDetail::Occurrence},
        {"BOB", "a standard user adds a changed occurrence to another user's private event", "Event", true, "ALICE",
         false, "INSERT OCCURRENCE", false, occurrences, "0"},
        {"RITA", "a read-only user deletes a changed occurrence of a public event", "Event", false, "ALICE", false,
         "DELETE FROM V_EventItem WHERE C_ID = {DETAIL}", false, occurrences, "1", TTree::None, TDetail::Occurrence},
        {"BOB", "a standard user deletes a changed occurrence of another user's public event", "Event", false, "ALICE",
         false, "DELETE FROM V_EventItem WHERE C_ID = {DETAIL}", true, occurrences, "0", TTree::None,
         TDetail::Occurrence},
        {"CAROL", "a super user changes a changed occurrence of another user's private event", "Event", true, "ALICE",
         false, "UPDATE V_EventItem SET C_Subject = 'Mine' WHERE C_ID = {DETAIL}", true,
         "SELECT COALESCE(C_Subject, '-') FROM T_EventItem WHERE C_ID = {DETAIL}", "Mine", TTree::None,
         TDetail::Occurrence},
        {"TOM", "a user who may empty the bin deletes an event from it with its changed occurrence", "Event", false,
         "ALICE", true, "DELETE FROM V_%1 WHERE C_ID = {KEY}", true, occurrences, "0", TTree::None,
         TDetail::Occurrence},
        // Contact photos.
        {"RITA", "a read-only user changes another user's contact photo", "Contact", false, "ALICE", false,
         "UPDATE V_ContactPhoto SET C_PhotoType = 2 WHERE C_ID = {DETAIL}", false, photoType, "0", TTree::None,
         TDetail::Photo},
        {"RITA", "she changes it in the table", "Contact", false, "ALICE", false,
         "UPDATE T_ContactPhoto SET C_PhotoType = 2 WHERE C_ID = {DETAIL}", false, photoType, "0", TTree::None,
         TDetail::Photo, noPermission},
        {"RITA", "she deletes it", "Contact", false, "ALICE", false, "DELETE FROM V_ContactPhoto WHERE C_ID = {DETAIL}",
         false, photos, "1", TTree::None, TDetail::Photo},
        {"RITA", "she deletes it from the table", "Contact", false, "ALICE", false,
         "DELETE FROM T_ContactPhoto WHERE C_ID = {DETAIL}", false, photos, "1", TTree::None, TDetail::Photo,
         noPermission},
        {"RITA", "she adds a photo to another user's contact", "Contact", false, "ALICE", false,
         "INSERT INTO V_ContactPhoto (C_ID, C_ContactID, C_PhotoType) VALUES ({DETAIL}, {KEY}, 0)", false, photos, "0"},
        {"BOB", "a standard user deletes the photo of another user's private contact", "Contact", true, "ALICE", false,
         "DELETE FROM V_ContactPhoto WHERE C_ID = {DETAIL}", false, photos, "1", TTree::None, TDetail::Photo, unseen},
        {"BOB", "he deletes it from the table", "Contact", true, "ALICE", false,
         "DELETE FROM T_ContactPhoto WHERE C_ID = {DETAIL}", false, photos, "1", TTree::None, TDetail::Photo,
         noPermission},
        {"BOB", "he moves it to a contact of his", "Contact", true, "ALICE", false,
         "UPDATE V_ContactPhoto SET C_ContactID = {BOB} WHERE C_ID = {DETAIL}", false, photos, "1", TTree::None,
         TDetail::Photo, unseen},
        {"SAM", "a super user who may not edit private rows deletes it", "Contact", true, "ALICE", false,
         "DELETE FROM T_ContactPhoto WHERE C_ID = {DETAIL}", false, photos, "1", TTree::None, TDetail::Photo},
        {"BOB", "a standard user changes the photo of another user's public contact", "Contact", false, "ALICE", false,
         "UPDATE V_ContactPhoto SET C_PhotoType = 2 WHERE C_ID = {DETAIL}", true, photoType, "2", TTree::None,
         TDetail::Photo},
        {"ALICE", "a user deletes the photo of her own private contact", "Contact", true, "ALICE", false,
         "DELETE FROM V_ContactPhoto WHERE C_ID = {DETAIL}", true, photos, "0", TTree::None, TDetail::Photo},
        {"CAROL", "a super user adds a photo to another user's private contact", "Contact", true, "ALICE", false,
         "INSERT INTO V_ContactPhoto (C_ID, C_ContactID, C_PhotoType) VALUES ({DETAIL}, {KEY}, 0)", true, photos, "1"},
        {"TOM", "a user who may empty the bin deletes a contact from it with its photo", "Contact", false, "ALICE",
         true, "DELETE FROM V_%1 WHERE C_ID = {KEY}", true, photos, "0", TTree::None, TDetail::Photo},
        // Group links, written through their view, which leaves out the
        // links of other users' private records ("unseen").
        {"RITA", "a read-only user takes another user's contact out of its group", "Contact", false, "ALICE", false,
         "DELETE FROM V_InfoFolder WHERE C_InfoTypeID = 1 AND C_InfoID = {KEY}", false, groupLinks, "1", TTree::None,
         TDetail::GroupLink},
        {"RITA", "she puts it in another group", "Contact", false, "ALICE", false,
         "UPDATE V_InfoFolder SET C_FolderID = (SELECT MIN(C_ID) FROM T_Folder) WHERE C_InfoTypeID = 1 AND C_InfoID = "
         "{KEY}",
         false, "SELECT C_FolderID FROM T_InfoFolder WHERE C_InfoTypeID = 1 AND C_InfoID = {KEY}", "{DETAIL}",
         TTree::None, TDetail::GroupLink},
        {"RITA", "she adds it to a group", "Contact", false, "ALICE", false,
         "INSERT INTO V_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) SELECT 1, {KEY}, MIN(C_ID) FROM T_Folder",
         false, groupLinks, "0"},
        {"BOB", "a standard user takes another user's private note out of its group", "Note", true, "ALICE", false,
         "DELETE FROM V_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = {KEY}", false, groupLinks, "1", TTree::None,
         TDetail::GroupLink, unseen},
        {"BOB", "a standard user adds another user's private note to a group", "Note", true, "ALICE", false,
         "INSERT INTO V_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) SELECT 5, {KEY}, MIN(C_ID) FROM T_Folder "
         "WHERE C_InfoTypeID = 5",
         false, groupLinks, "0"},
        {"BOB", "a standard user takes another user's public note out of its group", "Note", false, "ALICE", false,
         "DELETE FROM V_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = {KEY}", true, groupLinks, "0", TTree::None,
         TDetail::GroupLink},
        {"ALICE", "a user puts her own private note in another group", "Note", true, "ALICE", false,
         "UPDATE V_InfoFolder SET C_FolderID = (SELECT MIN(C_ID) FROM T_Folder WHERE C_InfoTypeID = 5) WHERE "
         "C_InfoTypeID = 5 AND C_InfoID = {KEY}",
         true, "SELECT COUNT(*) FROM T_InfoFolder WHERE C_FolderID = {DETAIL}", "0", TTree::None, TDetail::GroupLink},
        {"BOB", "a standard user deletes a group that holds another user's private note", "Note", true, "ALICE", false,
         "DELETE FROM V_Folder WHERE C_ID = {DETAIL}", true, groupLinks, "0", TTree::None, TDetail::GroupLink},
        {"TOM", "a user who may empty the bin deletes a contact from it with its group link", "Contact", false, "ALICE",
         true, "DELETE FROM V_%1 WHERE C_ID = {KEY}", true, groupLinks, "0", TTree::None, TDetail::GroupLink},
        // Groups are made, renamed, moved, hidden, ordered and deleted with the
        // right to edit groups (and to change data); a group's links go with
        // it only when it may be deleted.
        {"RITA", "a read-only user makes a group", "Note", false, "ALICE", false, "INSERT GROUP", false, groups, "0"},
        {"GREG", "a standard user without the group right makes one", "Note", false, "ALICE", false, "INSERT GROUP",
         false, groups, "0"},
        {"LINA", "a read-only user who may edit labels makes one", "Note", false, "ALICE", false, "INSERT GROUP", false,
         groups, "0"},
        {"DAVE", "an inactive user makes one", "Note", false, "ALICE", false, "INSERT GROUP", false, groups, "0"},
        {"BOB", "a standard user makes one", "Note", false, "ALICE", false, "INSERT GROUP", true, groups, "1"},
        {"RITA", "a read-only user renames a group another user made", "Note", true, "ALICE", false,
         "UPDATE V_Folder SET C_Name = 'Mine' WHERE C_ID = {DETAIL}", false, groupName, "-", TTree::None,
         TDetail::GroupLink},
        {"GREG", "a standard user without the group right renames it", "Note", true, "ALICE", false,
         "UPDATE V_Folder SET C_Name = 'Mine' WHERE C_ID = {DETAIL}", false, groupName, "-", TTree::None,
         TDetail::GroupLink},
        {"GREG", "he moves it, hides it and gives it another place", "Note", true, "ALICE", false,
         "UPDATE V_Folder SET C_ParentID = (SELECT MIN(C_ID) FROM T_Folder WHERE C_InfoTypeID = 5), C_Visible = 0, "
         "C_Order = 7 WHERE C_ID = {DETAIL}",
         false,
         "SELECT COALESCE(C_ParentID, 0) || ',' || C_Visible || ',' || C_Order FROM T_Folder WHERE C_ID = {DETAIL}",
         "0,1,1", TTree::None, TDetail::GroupLink},
        {"BOB", "a standard user renames it", "Note", true, "ALICE", false,
         "UPDATE V_Folder SET C_Name = 'Mine' WHERE C_ID = {DETAIL}", true, groupName, "Mine", TTree::None,
         TDetail::GroupLink},
        {"RITA", "a read-only user deletes a group that holds another user's private note", "Note", true, "ALICE",
         false, "DELETE FROM V_Folder WHERE C_ID = {DETAIL}", false, groupLinks, "1", TTree::None, TDetail::GroupLink},
        {"GREG", "a standard user without the group right deletes it", "Note", true, "ALICE", false,
         "DELETE FROM V_Folder WHERE C_ID = {DETAIL}", false, groupLinks, "1", TTree::None, TDetail::GroupLink},
        {"SAM", "a super user who may not edit private rows deletes it", "Note", true, "ALICE", false,
         "DELETE FROM V_Folder WHERE C_ID = {DETAIL}", true, groupLinks, "0", TTree::None, TDetail::GroupLink},
        // Event and task labels go with the right to edit them, the right to
        // change data aside; the category list with the right to edit it.
        {"RITA", "a read-only user renames an event label", "Note", false, "ALICE", false,
         "UPDATE V_EventLabel SET C_Name = 'Label {KEY}' WHERE C_ID = 2", false, eventLabels, "0"},
        {"RITA", "she adds one", "Note", false, "ALICE", false,
         "INSERT INTO V_EventLabel (C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, C_Color) VALUES ({DETAIL}, 0, "
         "{DETAIL}, 'Label {KEY}', -1, 0)",
         false, eventLabels, "0"},
        {"RITA", "she removes one", "Note", false, "ALICE", false,
         "UPDATE V_EventLabel SET C_DeletedFlag = 1 WHERE C_ID = 3", false,
         "SELECT C_DeletedFlag FROM T_EventLabel WHERE C_ID = 3", "0"},
        {"RITA", "she deletes a label's row", "Note", false, "ALICE", false, "DELETE FROM V_EventLabel WHERE C_ID = 4",
         false, "SELECT COUNT(*) FROM T_EventLabel WHERE C_ID = 4", "1"},
        {"BOB", "a standard user without the label rights renames an event label", "Note", false, "ALICE", false,
         "UPDATE V_EventLabel SET C_Name = 'Label {KEY}' WHERE C_ID = 2", false, eventLabels, "0"},
        {"BOB", "he renames a task label", "Note", false, "ALICE", false,
         "UPDATE V_TaskLabel SET C_Name = 'Label {KEY}' WHERE C_ID = 2", false, taskLabels, "0"},
        {"BOB", "he adds a task label", "Note", false, "ALICE", false,
         "INSERT INTO V_TaskLabel (C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, C_Color) VALUES ({DETAIL}, 0, "
         "{DETAIL}, 'Label {KEY}', -1, 0)",
         false, taskLabels, "0"},
        {"LINA", "a read-only user who may edit labels renames an event label", "Note", false, "ALICE", false,
         "UPDATE V_EventLabel SET C_Name = 'Label {KEY}' WHERE C_ID = 2", true, eventLabels, "1"},
        {"LINA", "she adds a task label", "Note", false, "ALICE", false,
         "INSERT INTO V_TaskLabel (C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, C_Color) VALUES ({DETAIL}, 0, "
         "{DETAIL}, 'Label {KEY}', -1, 0)",
         true, taskLabels, "1"},
        {"CAROL", "a super user renames a task label", "Note", false, "ALICE", false,
         "UPDATE V_TaskLabel SET C_Name = 'Label {KEY}' WHERE C_ID = 3", true, taskLabels, "1"},
        {"RITA", "a read-only user rewrites the category list", "Note", false, "ALICE", false,
         "UPDATE T_GlobalFileOptions SET C_Categories = 'List {KEY}'", false, categories, "0"},
        {"LINA", "a read-only user who may edit labels rewrites it", "Note", false, "ALICE", false,
         "UPDATE T_GlobalFileOptions SET C_Categories = 'List {KEY}'", false, categories, "0"},
        {"GREG", "a standard user without the category right rewrites it", "Note", false, "ALICE", false,
         "UPDATE T_GlobalFileOptions SET C_Categories = 'List {KEY}'", false, categories, "0"},
        {"BOB", "a standard user rewrites it", "Note", false, "ALICE", false,
         "UPDATE T_GlobalFileOptions SET C_Categories = 'List {KEY}'", true, categories, "1"},
        // Contact links: a link is the record's, and also the linked
        // contact's once that contact is in the recycle bin (its removal
        // takes every record's link to it, those of records the user does
        // not see with the contact's row). They are written through their
        // view, as group links are.
        {"RITA", "a read-only user links a contact to another user's contact", "Contact", false, "ALICE", false,
         "INSERT INTO V_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (1, {KEY}, {KEY})", false,
         contactLinks, "0"},
        {"RITA", "she takes a contact's link away", "Contact", false, "ALICE", false,
         "DELETE FROM V_InfoContact WHERE C_InfoTypeID = 1 AND C_InfoID = {KEY}", false, contactLinks, "1", TTree::None,
         TDetail::ContactLink},
        {"BOB", "a standard user links a contact to another user's private note", "Note", true, "ALICE", false,
         "INSERT INTO V_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (5, {KEY}, {DETAIL})", false,
         contactLinks, "0", TTree::None, TDetail::OtherContact},
        {"BOB", "a standard user takes the link of another user's private note to a public contact", "Note", true,
         "ALICE", false, "DELETE FROM V_InfoContact WHERE C_InfoTypeID = 5 AND C_InfoID = {KEY}", false, contactLinks,
         "1", TTree::None, TDetail::ContactLink, unseen},
        {"BOB", "a standard user links his own task to another user's private contact", "Contact", true, "ALICE", false,
         "INSERT INTO V_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (3, {DETAIL}, {KEY})", true,
         "SELECT COUNT(*) FROM T_InfoContact WHERE C_InfoTypeID = 3 AND C_InfoID = {DETAIL} AND C_ContactID = {KEY}",
         "1", TTree::None, TDetail::OwnTask},
        {"TOM",
         "a user who may empty the bin removes a contact from it with the links of other users' private "
         "records to it",
         "Note", true, "ALICE", false,
         "UPDATE V_Contact SET C_DeletedFlag = 1 WHERE C_ID = {DETAIL};\n"
         "DELETE FROM V_InfoContact WHERE C_ContactID = {DETAIL};\nDELETE FROM V_Contact WHERE C_ID = {DETAIL}",
         true, contactLinks, "0", TTree::None, TDetail::ContactLink},
        {"TOM", "he takes those links while the contact is not in the bin", "Note", true, "ALICE", false,
         "DELETE FROM V_InfoContact WHERE C_ContactID = {DETAIL}", false, contactLinks, "1", TTree::None,
         TDetail::ContactLink, unseen},
        // A link goes with a contact in the bin only when that contact goes
        // for good in the same transaction, by a user who may remove it.
        {"BOB",
         "a standard user puts a public contact in the bin, takes the link of another user's private event to it "
         "and restores it",
         "Event", true, "ALICE", false,
         "UPDATE V_Contact SET C_DeletedFlag = 1 WHERE C_ID = {DETAIL};\n"
         "DELETE FROM V_InfoContact WHERE C_ContactID = {DETAIL};\n"
         "UPDATE V_Contact SET C_DeletedFlag = 0 WHERE C_ID = {DETAIL}",
         false, linkAndContact, "1,0", TTree::None, TDetail::ContactLink, unseen},
        {"TOM", "a user who may empty the bin does the same", "Event", true, "ALICE", false,
         "UPDATE V_Contact SET C_DeletedFlag = 1 WHERE C_ID = {DETAIL};\n"
         "DELETE FROM V_InfoContact WHERE C_ContactID = {DETAIL};\n"
         "UPDATE V_Contact SET C_DeletedFlag = 0 WHERE C_ID = {DETAIL}",
         false, linkAndContact, "1,0", TTree::None, TDetail::ContactLink, unseen},
        {"SAM",
         "a super user who may not edit private rows takes the link of another user's private event to a contact he "
         "put in the bin and restores it",
         "Event", true, "ALICE", false,
         "UPDATE V_Contact SET C_DeletedFlag = 1 WHERE C_ID = {DETAIL};\n"
         "DELETE FROM V_InfoContact WHERE C_ContactID = {DETAIL};\n"
         "UPDATE V_Contact SET C_DeletedFlag = 0 WHERE C_ID = {DETAIL}",
         false, linkAndContact, "1,0", TTree::None, TDetail::ContactLink},
        // (He does not see the link: it stays, and the contact he may put
        // in the bin stays there.)
        {"TOM", "he takes the links of a contact he put in the bin and leaves it there", "Event", true, "ALICE", false,
         "UPDATE V_Contact SET C_DeletedFlag = 1 WHERE C_ID = {DETAIL};\n"
         "DELETE FROM V_InfoContact WHERE C_ContactID = {DETAIL}",
         false, linkAndContact, "1,1", TTree::None, TDetail::ContactLink, unseen},
        {"ALICE", "a user takes her own private event's link to a contact in the bin and restores the contact", "Event",
         true, "ALICE", false,
         "UPDATE V_Contact SET C_DeletedFlag = 1 WHERE C_ID = {DETAIL};\n"
         "DELETE FROM V_InfoContact WHERE C_ContactID = {DETAIL};\n"
         "UPDATE V_Contact SET C_DeletedFlag = 0 WHERE C_ID = {DETAIL}",
         true, linkAndContact, "0,0", TTree::None, TDetail::ContactLink},
        // Reminders: a user's own are hers to snooze and dismiss; any other
        // write goes with the rights on the record.
        {"RITA", "a read-only user snoozes her reminder of a public event", "Event", false, "ALICE", false,
         "UPDATE V_Reminder SET C_RemindTime = C_RemindTime + 1 WHERE C_ID = {DETAIL}", true,
         "SELECT COUNT(*) FROM T_Reminder WHERE C_ID = {DETAIL} AND C_RemindTime > C_DueTime", "1", TTree::None,
         TDetail::OwnReminder},
        {"RITA", "she dismisses it", "Event", false, "ALICE", false, "DELETE FROM V_Reminder WHERE C_ID = {DETAIL}",
         true, reminders, "0", TTree::None, TDetail::OwnReminder},
        {"RITA", "she moves it to another user", "Event", false, "ALICE", false,
         "UPDATE V_Reminder_All SET C_UserID = {ALICE} WHERE C_ID = {DETAIL}", false,
         "SELECT C_UserID FROM T_Reminder WHERE C_ID = {DETAIL}", "{RITA}", TTree::None, TDetail::OwnReminder},
        {"RITA", "she deletes another user's reminder of a public event", "Event", false, "ALICE", false,
         "DELETE FROM V_Reminder_All WHERE C_ID = {DETAIL}", false, reminders, "1", TTree::None, TDetail::Reminder},
        {"RITA", "she gives another user a reminder of a public event", "Event", false, "ALICE", false,
         "INSERT REMINDER", false, reminders, "0"},
        {"BOB", "a standard user deletes another user's reminder of her private event", "Event", true, "ALICE", false,
         "DELETE FROM V_Reminder_All WHERE C_ID = {DETAIL}", false, reminders, "1", TTree::None, TDetail::Reminder,
         unseen},
        {"BOB", "he deletes it from the table", "Event", true, "ALICE", false,
         "DELETE FROM T_Reminder WHERE C_ID = {DETAIL}", false, reminders, "1", TTree::None, TDetail::Reminder,
         noPermission},
        {"BOB", "he gives himself a reminder of another user's private event", "Event", true, "ALICE", false,
         "INSERT OWN REMINDER", false, reminders, "0"},
        {"BOB", "he points a reminder of his at another user's private event", "Event", true, "ALICE", false,
         "UPDATE V_Reminder SET C_InfoID = {KEY} WHERE C_ID = {DETAIL}", false,
         "SELECT COUNT(*) FROM T_Reminder WHERE C_InfoID = {KEY}", "0", TTree::None, TDetail::StrayReminder},
        {"BOB", "a standard user gives another user a reminder of a public task", "Task", false, "ALICE", false,
         "INSERT REMINDER", true, reminders, "1"},
        {"BOB", "a standard user changes another user's reminder of a public task", "Task", false, "ALICE", false,
         "UPDATE V_Reminder_All SET C_Subject = 'Moved' WHERE C_ID = {DETAIL}", true,
         "SELECT C_Subject FROM T_Reminder WHERE C_ID = {DETAIL}", "Moved", TTree::None, TDetail::Reminder},
        {"CAROL", "a super user changes another user's reminder of her private task", "Task", true, "ALICE", false,
         "UPDATE V_Reminder_All SET C_Subject = 'Moved' WHERE C_ID = {DETAIL}", true,
         "SELECT C_Subject FROM T_Reminder WHERE C_ID = {DETAIL}", "Moved", TTree::None, TDetail::Reminder},
        {"SAM", "a super user who may not edit private rows deletes it", "Task", true, "ALICE", false,
         "DELETE FROM T_Reminder WHERE C_ID = {DETAIL}", false, reminders, "1", TTree::None, TDetail::Reminder},
        {"TOM", "a user who may empty the bin deletes an event from it with its reminder", "Event", false, "ALICE",
         true, "DELETE FROM V_%1 WHERE C_ID = {KEY}", true, reminders, "0", TTree::None, TDetail::Reminder},
        {"BOB",
         "a standard user puts another user's public task in the bin with her private subtask: its reminder "
         "goes",
         "Task", true, "ALICE", false,
         "UPDATE V_Task SET C_DeletedFlag = 1 WHERE C_ID = {BESIDE};\n"
         "UPDATE V_Task_All SET C_DeletedFlag = 1 WHERE C_ID = {KEY}",
         true, reminders, "0", TTree::ParentOutOfBin, TDetail::Reminder},
        // Events and tasks are read through their views, which leave out other
        // users' private rows; only super users read the tables.
        {"BOB", "a standard user reads another user's private event from its table", "Event", true, "ALICE", false,
         "SELECT C_Subject FROM T_%1 WHERE C_ID = {KEY}", false, rows, "1", TTree::None, TDetail::None, noPermission},
        {"BOB", "a standard user reads another user's private task from its table", "Task", true, "ALICE", false,
         "SELECT C_Subject FROM T_%1 WHERE C_ID = {KEY}", false, rows, "1", TTree::None, TDetail::None, noPermission},
        {"RITA", "a read-only user reads a task from its table", "Task", false, "ALICE", false,
         "SELECT C_Subject FROM T_%1 WHERE C_ID = {KEY}", false, rows, "1", TTree::None, TDetail::None, noPermission},
        {"BOB", "a standard user reads events and tasks through their views", "Event", true, "ALICE", false,
         "SELECT COUNT(*) FROM V_Event, V_Task, V_Task_All", true, rows, "1"},
        {"SAM", "a super user reads another user's private event from its table", "Event", true, "ALICE", false,
         "SELECT C_Subject FROM T_%1 WHERE C_ID = {KEY}", true, rows, "1"},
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
    // has the key 2000 + the case's number, its detail row 3000 + and a
    // subtask it inserts 4000 + the number.
    QMap<QString, QList<int>> byUser;
    for (int i = 0; i < int(cases.size()); ++i) {
        const TCase& c = cases[i];
        const int32_t key = 1000 + i;
        const int32_t relative = 2000 + i;
        const QString kind = QLatin1String(c.Kind);
        const bool relativeInBin =
            c.Tree == TTree::ParentInBin || c.Tree == TTree::SubtaskInBin || c.Tree == TTree::PrivateParentInBin;
        QMap<QString, QString> values;
        if (c.Tree == TTree::ParentInBin || c.Tree == TTree::ParentOutOfBin || c.Tree == TTree::PrivateParentInBin) {
            AddRecord(kind, relative, c.Tree == TTree::PrivateParentInBin, QStringLiteral("ALICE"), relativeInBin);
            values.insert(QStringLiteral("C_PARENTID"), QString::number(relative));
        }
        if (qstrcmp(c.Statement, "INSERT") != 0)
            AddRecord(kind, key, c.Private, QLatin1String(c.Owner), c.InBin, values);
        if (c.Tree == TTree::SubtaskInBin || c.Tree == TTree::SubtaskOutOfBin)
            AddRecord(kind, relative, false, QStringLiteral("ALICE"), relativeInBin,
                      {{QStringLiteral("C_PARENTID"), QString::number(key)}});
        AddDetail(c.Detail, kind, key, 3000 + i, QLatin1String(c.User), QLatin1String(c.Owner));
        byUser[QLatin1String(c.User)] << i;
    }
    for (auto it = byUser.begin(); it != byUser.end(); ++it) {
        QStringList statements;
        for (int i : it.value()) {
            const TCase& c = cases[i];
            const QString kind = QLatin1String(c.Kind);
            QStringList parts;
            for (const QString& part : QString::fromLatin1(c.Statement).split(QStringLiteral(";\n"))) {
                if (part == QLatin1String("INSERT"))
                    parts << InsertStatement(QStringLiteral("V_") + kind, QStringLiteral("T_") + kind,
                                             {{QStringLiteral("C_ID"), QString::number(1000 + i)},
                                              {QStringLiteral("C_PRIVATE"), QStringLiteral("1")},
                                              {QStringLiteral("C_CREATOR"), KeyText(c.Owner)},
                                              {QStringLiteral("C_MODIFIER"), KeyText(c.Owner)}});
                else if (part == QLatin1String("INSERT SUBTASK"))
                    parts << InsertStatement(QStringLiteral("V_Task"), QStringLiteral("T_Task"),
                                             {{QStringLiteral("C_ID"), QString::number(4000 + i)},
                                              {QStringLiteral("C_PRIVATE"), QStringLiteral("1")},
                                              {QStringLiteral("C_PARENTID"), QString::number(1000 + i)}});
                else if (part == QLatin1String("INSERT GROUP"))
                    parts << InsertStatement(QStringLiteral("V_Folder"), QStringLiteral("T_Folder"),
                                             {{QStringLiteral("C_ID"), QString::number(3000 + i)},
                                              {QStringLiteral("C_INFOTYPEID"), QStringLiteral("5")}});
                else if (part == QLatin1String("INSERT OCCURRENCE"))
                    parts << InsertStatement(QStringLiteral("V_EventItem"), QStringLiteral("T_EventItem"),
                                             {{QStringLiteral("C_ID"), QString::number(3000 + i)},
                                              {QStringLiteral("C_EVENTID"), QString::number(1000 + i)}});
                else if (part == QLatin1String("INSERT REMINDER") || part == QLatin1String("INSERT OWN REMINDER"))
                    parts << ReminderStatement(
                        QStringLiteral("V_Reminder_All"), 3000 + i,
                        QLatin1String(part == QLatin1String("INSERT REMINDER") ? c.Owner : c.User), InfoTypeID(kind),
                        1000 + i);
                else
                    parts << Expand(QString(part).replace(QStringLiteral("%1"), kind), 1000 + i);
            }
            statements << parts.join(QStringLiteral(";\n"));
        }
        const QStringList errors = RunIsql(it.key(), statements);
        for (int n = 0; n < it.value().size(); ++n) {
            const int i = it.value()[n];
            const TCase& c = cases[i];
            SCOPED_TRACE(QStringLiteral("%1: %2 (%3)")
                             .arg(QLatin1String(c.User), QLatin1String(c.What), QLatin1String(c.Kind))
                             .toStdString());
            if (c.Allowed || *c.Refusal == 0) {
                EXPECT_TRUE(errors[n].isEmpty()) << errors[n].toStdString();
            } else {
                EXPECT_TRUE(errors[n].contains(QLatin1String(c.Refusal)))
                    << "not refused by " << c.Refusal << ": " << errors[n].toStdString();
            }
            EXPECT_EQ(Scalar(Expand(QString::fromLatin1(c.Check).replace(QStringLiteral("%1"), QLatin1String(c.Kind)),
                                    1000 + i))
                          .toString(),
                      Expand(QLatin1String(c.Expected), 1000 + i));
        }
    }
}

// What a user reads of the rows that hold a part of a record (changed
// occurrences, reminders, attachments, contact photos) is what she may see of
// the record: their views leave out the parts of other users' private records,
// and only super users read the tables. A part whose record is not there (yet:
// a new contact's photos are stored before the contact) is left in.
TEST_F(RecordRightsServerTest, TheRowsOfARecordsPartsAreReadAsTheRecordIs)
{
    // ALICE's private ("Secret") and public ("Open") event, task, note and
    // contact, each with its parts: a changed occurrence, ALICE's reminder
    // (and BOB's of the public ones), an attachment, a photo.
    const auto text = [](bool APrivate) { return APrivate ? QStringLiteral("'Secret'") : QStringLiteral("'Open'"); };
    for (const bool priv : {true, false}) {
        const int32_t base = priv ? 10 : 20;
        AddRecord(QStringLiteral("Event"), base + 1, priv, QStringLiteral("ALICE"), false,
                  {{QStringLiteral("C_SUBJECT"), text(priv)}});
        AddRecord(QStringLiteral("Task"), base + 2, priv, QStringLiteral("ALICE"), false,
                  {{QStringLiteral("C_SUBJECT"), text(priv)}});
        AddRecord(QStringLiteral("Note"), base + 3, priv, QStringLiteral("ALICE"), false);
        AddRecord(QStringLiteral("Contact"), base + 4, priv, QStringLiteral("ALICE"), false);
        Exec({InsertStatement(QStringLiteral("T_EventItem"), QStringLiteral("T_EventItem"),
                              {{QStringLiteral("C_ID"), QString::number(base + 1)},
                               {QStringLiteral("C_EVENTID"), QString::number(base + 1)},
                               {QStringLiteral("C_SUBJECT"), text(priv)}}),
              ReminderStatement(QStringLiteral("T_Reminder"), base + 1, QStringLiteral("ALICE"), 2, base + 1),
              ReminderStatement(QStringLiteral("T_Reminder"), base + 2, QStringLiteral("ALICE"), 3, base + 2),
              QStringLiteral("UPDATE T_Reminder SET C_Subject = %1 WHERE C_ID IN (%2, %3)")
                  .arg(text(priv))
                  .arg(base + 1)
                  .arg(base + 2),
              QStringLiteral("INSERT INTO T_Attachment (C_ID, C_InfoTypeID, C_InfoID, C_URL) VALUES (%1, 5, %1, %2)")
                  .arg(base + 3)
                  .arg(text(priv)),
              QStringLiteral("INSERT INTO T_ContactPhoto (C_ID, C_ContactID, C_URL, C_PhotoType) VALUES (%1, %1, %2, "
                             "0)")
                  .arg(base + 4)
                  .arg(text(priv))});
        if (!priv)
            Exec({ReminderStatement(QStringLiteral("T_Reminder"), base + 5, QStringLiteral("BOB"), 2, base + 1),
                  QStringLiteral("UPDATE T_Reminder SET C_Subject = 'Open' WHERE C_ID = %1").arg(base + 5)});
    }
    Exec({QStringLiteral("INSERT INTO T_Attachment (C_ID, C_InfoTypeID, C_InfoID, C_URL) VALUES (30, 5, 999, "
                         "'Loose')")});

    // What a view shows: "secret,open" rows (and loose ones for attachments).
    const auto seen = [](const char* AView, const char* AColumn) {
        return QStringLiteral("SELECT (SELECT COUNT(*) FROM %1 WHERE %2 = 'Secret') || ',' || (SELECT COUNT(*) FROM "
                              "%1 WHERE %2 = 'Open') || ',' || (SELECT COUNT(*) FROM %1 WHERE %2 = 'Loose') FROM "
                              "RDB$DATABASE")
            .arg(QLatin1String(AView), QLatin1String(AColumn));
    };
    const QString occurrences = seen("V_EventItem", "C_Subject");
    const QString reminders = seen("V_Reminder_All", "C_Subject");
    const QString ownReminders = seen("V_Reminder", "C_Subject");
    const QString attachments = seen("V_Attachment", "C_URL");
    const QString photos = seen("V_ContactPhoto", "C_URL");
    const QString noPermission = QStringLiteral("no permission for SELECT access");
    struct TCase {
        const char* User;
        QString Statement;
        QString Expected; // what it prints, or the refusal
        bool Refused = false;
    };
    const TCase cases[] = {
        // A standard user reads the private event neither from its table nor
        // through its changed occurrence or its owner's reminder.
        {"BOB", QStringLiteral("SELECT C_Subject FROM T_Event WHERE C_ID = 11"), noPermission, true},
        {"BOB", QStringLiteral("SELECT C_Subject FROM T_EventItem WHERE C_EventID = 11"), noPermission, true},
        {"BOB", QStringLiteral("SELECT C_Subject FROM T_Reminder WHERE C_InfoID = 11"), noPermission, true},
        {"BOB", QStringLiteral("SELECT C_URL FROM T_Attachment WHERE C_ID = 13"), noPermission, true},
        {"BOB", QStringLiteral("SELECT C_URL FROM T_ContactPhoto WHERE C_ID = 14"), noPermission, true},
        {"BOB", occurrences, QStringLiteral("0,1,0")},
        {"BOB", reminders, QStringLiteral("0,3,0")},
        {"BOB", ownReminders, QStringLiteral("0,1,0")},
        {"BOB", attachments, QStringLiteral("0,1,1")},
        {"BOB", photos, QStringLiteral("0,1,0")},
        {"RITA", QStringLiteral("SELECT C_Subject FROM T_EventItem WHERE C_EventID = 21"), noPermission, true},
        {"RITA", occurrences, QStringLiteral("0,1,0")},
        {"RITA", reminders, QStringLiteral("0,3,0")},
        {"RITA", ownReminders, QStringLiteral("0,0,0")},
        {"RITA", attachments, QStringLiteral("0,1,1")},
        {"RITA", photos, QStringLiteral("0,1,0")},
        // The owner sees her private parts, a super user everything.
        {"ALICE", occurrences, QStringLiteral("1,1,0")},
        {"ALICE", reminders, QStringLiteral("2,3,0")},
        {"ALICE", attachments, QStringLiteral("1,1,1")},
        {"ALICE", photos, QStringLiteral("1,1,0")},
        {"SAM", occurrences, QStringLiteral("1,1,0")},
        {"SAM", reminders, QStringLiteral("2,3,0")},
        {"SAM", attachments, QStringLiteral("1,1,1")},
        {"SAM", photos, QStringLiteral("1,1,0")},
        {"CAROL", QStringLiteral("SELECT COUNT(*) FROM T_EventItem, T_Reminder, T_Attachment, T_ContactPhoto"),
         QStringLiteral("60")},
    };
    QMap<QString, QList<TIsqlCase>> byUser;
    for (const TCase& c : cases)
        byUser[QLatin1String(c.User)].append({c.Statement, c.Expected, c.Refused});
    for (auto it = byUser.begin(); it != byUser.end(); ++it)
        ExpectIsqlCases(it.key(), it.value());
}

// The links of a record (to its groups, to contacts; a contact's links to its
// birthday and anniversary events) are read as the record is seen and locked
// only as it may be written: a user reads no link of another user's private
// record, and no user who is not a super user can lock link rows with
// "SELECT ... WITH LOCK", which no guard sees, so no one who may not write
// them can hold up the owner's saves.
TEST_F(RecordRightsServerTest, TheLinksOfARecordAreReadAsItIsSeenAndLockedOnlyAsItIsWritten)
{
    // ALICE's private note 111 and public note 121, in the group 115 or 125
    // and linked to ALICE's public contact 112 or 122; her private contact
    // 113 and public contact 123, each with its birthday event 114 or 124.
    for (const bool priv : {true, false}) {
        const int32_t base = priv ? 110 : 120;
        AddRecord(QStringLiteral("Note"), base + 1, priv, QStringLiteral("ALICE"), false);
        AddDetail(TDetailKind::GroupLink, QStringLiteral("Note"), base + 1, base + 5, QStringLiteral("ALICE"));
        AddDetail(TDetailKind::ContactLink, QStringLiteral("Note"), base + 1, base + 2, QStringLiteral("ALICE"));
        AddRecord(QStringLiteral("Contact"), base + 3, priv, QStringLiteral("ALICE"), false);
        AddRecord(QStringLiteral("Event"), base + 4, priv, QStringLiteral("ALICE"), false);
        Exec({QStringLiteral("INSERT INTO T_ContactEvent (C_ContactID, C_EventID, C_AnniversaryType) VALUES (%1, %2, "
                             "0)")
                  .arg(base + 3)
                  .arg(base + 4)});
    }
    const QString noLock = QStringLiteral("no permission for");
    const QString noSelect = QStringLiteral("no permission for SELECT access");
    const QString onlyTables = QStringLiteral("WITH LOCK can be used only with a single physical table");
    // "secret,open" links a view shows.
    const auto seen = [](const char* AView, const char* AColumn, int APrivate, int APublic) {
        return QStringLiteral("SELECT (SELECT COUNT(*) FROM %1 WHERE %2 = %3) || ',' || (SELECT COUNT(*) FROM %1 "
                              "WHERE %2 = %4) FROM RDB$DATABASE")
            .arg(QLatin1String(AView), QLatin1String(AColumn))
            .arg(APrivate)
            .arg(APublic);
    };
    const QString groups = seen("V_InfoFolder", "C_InfoID", 111, 121);
    const QString contacts = seen("V_InfoContact", "C_InfoID", 111, 121);
    const QString events = seen("V_ContactEvent", "C_ContactID", 113, 123);
    using TCase = TIsqlCase;
    // What every user who is not a super user is refused, whatever her rights.
    const QList<TCase> locks = {
        {QStringLiteral("SELECT C_FolderID FROM T_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = 121 WITH LOCK"),
         noLock, true},
        {QStringLiteral("SELECT C_ContactID FROM T_InfoContact WHERE C_InfoTypeID = 5 AND C_InfoID = 121 WITH LOCK"),
         noLock, true},
        {QStringLiteral("SELECT C_EventID FROM T_ContactEvent WHERE C_ContactID = 123 WITH LOCK"), noLock, true},
        {QStringLiteral("SELECT C_FolderID FROM V_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = 121 WITH LOCK"),
         onlyTables, true},
        {QStringLiteral("SELECT C_ContactID FROM V_InfoContact WHERE C_InfoTypeID = 5 AND C_InfoID = 121 WITH LOCK"),
         onlyTables, true},
        {QStringLiteral("SELECT C_EventID FROM V_ContactEvent WHERE C_ContactID = 123 WITH LOCK"), onlyTables, true},
        {QStringLiteral("SELECT C_FolderID FROM T_InfoFolder WHERE C_InfoID = 111"), noSelect, true},
        {QStringLiteral("SELECT C_ContactID FROM T_InfoContact WHERE C_InfoID = 111"), noSelect, true},
        {QStringLiteral("SELECT C_EventID FROM T_ContactEvent WHERE C_ContactID = 113"), noSelect, true},
    };
    QMap<QString, QList<TCase>> byUser;
    for (const char* user : {"RITA", "DAVE", "BOB", "LINA", "GREG", "ALICE"})
        byUser[QLatin1String(user)] = locks;
    // Who does not see the private note and contact reads none of their links;
    // the owner and a super user read them all.
    for (const char* user : {"RITA", "DAVE", "BOB", "LINA", "GREG"})
        byUser[QLatin1String(user)] +=
            {{groups, QStringLiteral("0,1")}, {contacts, QStringLiteral("0,1")}, {events, QStringLiteral("0,1")}};
    byUser[QStringLiteral("ALICE")] +=
        {{groups, QStringLiteral("1,1")}, {contacts, QStringLiteral("1,1")}, {events, QStringLiteral("1,1")}};
    byUser[QStringLiteral("CAROL")] = {{groups, QStringLiteral("1,1")},
                                       {contacts, QStringLiteral("1,1")},
                                       {events, QStringLiteral("1,1")},
                                       {QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder, T_InfoContact, "
                                                       "T_ContactEvent WHERE T_InfoFolder.C_InfoID = 111"),
                                        QStringLiteral("4")}};
    // A write that changes nothing, which would lock the rows, is a write:
    // refused unless the user may edit the record.
    byUser[QStringLiteral("RITA")] +=
        {{QStringLiteral("UPDATE V_InfoFolder SET C_FolderID = C_FolderID WHERE C_InfoID = 121"),
          QStringLiteral("E_RECORDRIGHTS"), true},
         {QStringLiteral("UPDATE V_InfoContact SET C_ContactID = C_ContactID WHERE C_InfoID = 121"),
          QStringLiteral("E_RECORDRIGHTS"), true}};
    byUser[QStringLiteral("DAVE")] +=
        {{QStringLiteral("UPDATE V_InfoFolder SET C_FolderID = C_FolderID WHERE C_InfoID = 121"),
          QStringLiteral("E_RECORDRIGHTS"), true}};
    for (auto it = byUser.begin(); it != byUser.end(); ++it)
        ExpectIsqlCases(it.key(), it.value());

    // While each of the others holds a transaction open in which it tried to
    // lock the links of the public note and its contact's events, the owner
    // saves them: takes the note out of its group, puts it in another, drops
    // the link to the contact and the contact's birthday event link.
    std::vector<std::unique_ptr<TqvFIBConnection>> others = HoldingRefusedLocks(
        {"RITA", "DAVE", "BOB", "GREG"}, {"T_InfoFolder WHERE C_InfoID = 121", "T_InfoContact WHERE C_InfoID = 121",
                                          "T_ContactEvent WHERE C_ContactID = 123"});
    std::unique_ptr<TqvFIBConnection> alice = LoginAs(QStringLiteral("ALICE"), UserPassword);
    EXPECT_NO_THROW({
        TqvTransactionScope trans(*alice);
        alice->ExecuteNonQuery(QStringLiteral("DELETE FROM V_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = 121"));
        alice->ExecuteNonQuery(QStringLiteral("INSERT INTO V_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES "
                                              "(5, 121, 115)"));
        alice->ExecuteNonQuery(QStringLiteral("DELETE FROM V_InfoContact WHERE C_InfoTypeID = 5 AND C_InfoID = 121"));
        alice->ExecuteNonQuery(QStringLiteral("DELETE FROM V_ContactEvent WHERE C_ContactID = 123"));
        trans.Commit();
    });
    EndAll(others);
    alice->Close();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LIST(C_FolderID) FROM T_InfoFolder WHERE C_InfoID = 121")).toString(),
              QStringLiteral("115"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_InfoContact WHERE C_InfoID = 121")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_ContactEvent WHERE C_ContactID = 123")).toInt(), 0);
}

// The sounds, the records of synchronisations (a file is synchronised only
// while the administrator is its one user) and the log of deleted records are
// written by the administrator and by the schema's own triggers only: a user
// who is not a super user reads them and no more. In particular she cannot lock their rows
// with "SELECT ... WITH LOCK" (which needs the right to update the table and
// fires no trigger), so no one holds up the deletes the log records.
TEST_F(RecordRightsServerTest, TheSoundsTheSyncRecordsAndTheDeleteLogAreOnlyReadByUsers)
{
    Exec({QStringLiteral("INSERT INTO T_Sound (C_ID, C_FileName) VALUES (1, 'ring.wav')"),
          QStringLiteral("INSERT INTO T_DeleteLog (C_InfoTypeID, C_InfoGUID, C_DeletedTime) VALUES (5, "
                         "'{00000000-0000-0000-0000-000000000001}', CURRENT_TIMESTAMP)"),
          QStringLiteral("INSERT INTO T_SyncInfo (C_ID, C_From, C_To, C_LastSyncTime, C_SyncVersion) VALUES (1, "
                         "'{00000000-0000-0000-0000-00000000000A}', '{00000000-0000-0000-0000-00000000000B}', "
                         "'2026-01-02 03:04:05', 1)")});
    // ALICE's public note in the recycle bin, which TOM may remove.
    AddRecord(QStringLiteral("Note"), 131, false, QStringLiteral("ALICE"), true);
    const QString noPermission = QStringLiteral("no permission for");
    struct TCase {
        QString Statement;
        QString Expected; // what it prints, or the refusal
        bool Refused = true;
    };
    const QList<TCase> cases = {
        {QStringLiteral("SELECT C_ID FROM T_Sound WITH LOCK"), noPermission},
        {QStringLiteral("SELECT C_InfoGUID FROM T_DeleteLog WITH LOCK"), noPermission},
        {QStringLiteral("UPDATE T_Sound SET C_FileName = C_FileName"), noPermission},
        {QStringLiteral("DELETE FROM T_Sound"), noPermission},
        {QStringLiteral("INSERT INTO T_Sound (C_ID, C_FileName) VALUES (2, 'other.wav')"), noPermission},
        {QStringLiteral("UPDATE T_DeleteLog SET C_DeletedTime = C_DeletedTime"), noPermission},
        {QStringLiteral("DELETE FROM T_DeleteLog"), noPermission},
        {QStringLiteral("INSERT INTO T_DeleteLog (C_InfoTypeID, C_InfoGUID, C_DeletedTime) VALUES (5, "
                        "'{00000000-0000-0000-0000-000000000002}', CURRENT_TIMESTAMP)"),
         noPermission},
        {QStringLiteral("SELECT C_ID FROM T_SyncInfo WITH LOCK"), noPermission},
        {QStringLiteral("UPDATE T_SyncInfo SET C_LastSyncTime = C_LastSyncTime"), noPermission},
        {QStringLiteral("DELETE FROM T_SyncInfo"), noPermission},
        {QStringLiteral("INSERT INTO T_SyncInfo (C_ID, C_From, C_To, C_LastSyncTime, C_SyncVersion) VALUES (2, "
                        "'{00000000-0000-0000-0000-00000000000B}', '{00000000-0000-0000-0000-00000000000A}', "
                        "CURRENT_TIMESTAMP, 1)"),
         noPermission},
        {QStringLiteral("SELECT C_FileName FROM T_Sound"), QStringLiteral("ring.wav"), false},
        {QStringLiteral("SELECT COUNT(*) FROM T_DeleteLog"), QStringLiteral("1"), false},
        {QStringLiteral("SELECT COUNT(*) FROM T_SyncInfo"), QStringLiteral("1"), false},
    };
    QList<TIsqlCase> isqlCases;
    for (const TCase& c : cases)
        isqlCases.append({c.Statement, c.Expected, c.Refused});
    for (const char* user : {"RITA", "DAVE", "BOB", "ALICE", "GREG", "LINA", "TOM"})
        ExpectIsqlCases(QLatin1String(user), isqlCases);

    // While each of the others holds a transaction open in which it tried to
    // lock the rows, TOM removes the note for good (the log records it) and
    // the administrator renames the sound and records a synchronisation.
    std::vector<std::unique_ptr<TqvFIBConnection>> others =
        HoldingRefusedLocks({"RITA", "DAVE", "BOB", "ALICE"}, {"T_Sound", "T_DeleteLog", "T_SyncInfo"});
    std::unique_ptr<TqvFIBConnection> tom = LoginAs(QStringLiteral("TOM"), UserPassword);
    EXPECT_NO_THROW({
        TqvTransactionScope trans(*tom);
        tom->ExecuteNonQuery(QStringLiteral("DELETE FROM V_Note WHERE C_ID = 131"));
        trans.Commit();
    });
    std::unique_ptr<TqvFIBConnection> admin = LoginAs(QStringLiteral("SYSDBA"), AdminPassword);
    EXPECT_NO_THROW({
        TqvTransactionScope trans(*admin);
        admin->ExecuteNonQuery(QStringLiteral("UPDATE T_Sound SET C_FileName = 'bell.wav' WHERE C_ID = 1"));
        admin->ExecuteNonQuery(
            QStringLiteral("UPDATE T_SyncInfo SET C_LastSyncTime = '2026-02-03 04:05:06' WHERE C_ID = 1"));
        admin->ExecuteNonQuery(QStringLiteral("DELETE FROM T_DeleteLog WHERE C_InfoGUID = "
                                              "'{00000000-0000-0000-0000-000000000001}'"));
        trans.Commit();
    });
    EndAll(others);
    tom->Close();
    admin->Close();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Note WHERE C_ID = 131")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_DeleteLog WHERE C_InfoTypeID = 5")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_FileName FROM T_Sound")).toString(), QStringLiteral("bell.wav"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT EXTRACT(MONTH FROM C_LastSyncTime) FROM T_SyncInfo")).toInt(), 2);
}

// Groups and labels are written by users with the right to edit them, through
// V_Folder, V_EventLabel and V_TaskLabel, whose triggers check that right. The
// tables themselves are only read: no user who is not a super user locks their
// rows with "SELECT ... WITH LOCK" (which needs the right to update the table
// and fires no trigger), so nobody holds up the renames of groups and labels.
TEST_F(RecordRightsServerTest, GroupsAndLabelsAreLockedByNoUserAndWrittenThroughTheirViews)
{
    const QString noPermission = QStringLiteral("no permission for");
    const QString onlyTables = QStringLiteral("WITH LOCK can be used only with a single physical table");
    const QStringList lockStatements = {
        QStringLiteral("SELECT C_ID FROM T_Folder WITH LOCK"),
        QStringLiteral("SELECT C_ID FROM T_EventLabel WITH LOCK"),
        QStringLiteral("SELECT C_ID FROM T_TaskLabel WITH LOCK"),
        QStringLiteral("UPDATE T_Folder SET C_Name = C_Name"),
        QStringLiteral("UPDATE T_EventLabel SET C_Name = C_Name"),
        QStringLiteral("DELETE FROM T_TaskLabel WHERE C_ID = 12"),
        QStringLiteral("SELECT C_ID FROM V_Folder WITH LOCK"),
        QStringLiteral("SELECT C_ID FROM V_TaskLabel WITH LOCK"),
        QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_ID = 1"),
        QStringLiteral("SELECT COUNT(*) FROM T_EventLabel WHERE C_ID = 1"),
        QStringLiteral("SELECT COUNT(*) FROM V_TaskLabel WHERE C_ID = 1"),
    };
    for (const char* user : {"RITA", "DAVE", "GREG", "ALICE", "LINA", "TOM"}) {
        SCOPED_TRACE(user);
        QStringList outputs;
        const QStringList errors = RunIsql(QLatin1String(user), lockStatements, &outputs);
        for (int n = 0; n < 6; ++n)
            EXPECT_TRUE(errors[n].contains(noPermission))
                << lockStatements[n].toStdString() << ": " << errors[n].toStdString();
        for (int n = 6; n < 8; ++n)
            EXPECT_TRUE(errors[n].contains(onlyTables)) << errors[n].toStdString();
        for (int n = 8; n < lockStatements.size(); ++n) {
            EXPECT_TRUE(errors[n].isEmpty()) << errors[n].toStdString();
            EXPECT_EQ(outputs[n], QStringLiteral("1"));
        }
    }

    // While the others hold a transaction open in which they tried to lock
    // the rows, a user with the right to edit groups makes, renames and
    // deletes a group, and one with the right to edit labels renames labels.
    std::vector<std::unique_ptr<TqvFIBConnection>> others =
        HoldingRefusedLocks({"RITA", "GREG", "ALICE"}, {"T_Folder", "T_EventLabel", "T_TaskLabel"});
    QStringList errors = RunIsql(
        QStringLiteral("BOB"),
        {QStringLiteral("INSERT INTO V_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_InfoTypeID, "
                        "C_Order, C_Name, C_IsDefault) VALUES (90, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, "
                        "'{00000000-0000-0000-0000-000000000090}', 5, 90, 'Trips', 0)"),
         QStringLiteral("UPDATE V_Folder SET C_Name = 'Journeys' WHERE C_ID = 90"),
         QStringLiteral("INSERT INTO V_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_InfoTypeID, "
                        "C_Order, C_Name, C_IsDefault) VALUES (91, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, "
                        "'{00000000-0000-0000-0000-000000000091}', 5, 91, 'Gone', 0)"),
         QStringLiteral("DELETE FROM V_Folder WHERE C_ID = 91")});
    for (const QString& error : errors)
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    errors = RunIsql(QStringLiteral("LINA"), {QStringLiteral("UPDATE V_EventLabel SET C_Name = 'Trip' WHERE C_ID = 2"),
                                              QStringLiteral("UPDATE V_TaskLabel SET C_Name = 'Soon' WHERE C_ID = 2"),
                                              QStringLiteral("UPDATE V_Folder SET C_Name = 'Mine' WHERE C_ID = 90")});
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    EXPECT_TRUE(errors[2].contains(QLatin1String("E_RECORDRIGHTS"))) << errors[2].toStdString();
    errors = RunIsql(QStringLiteral("GREG"), {QStringLiteral("UPDATE V_Folder SET C_Name = 'Mine' WHERE C_ID = 90")});
    EXPECT_TRUE(errors[0].contains(QLatin1String("E_RECORDRIGHTS"))) << errors[0].toStdString();
    EndAll(others);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LIST(C_Name) FROM T_Folder WHERE C_ID IN (90, 91)")).toString(),
              QStringLiteral("Journeys"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Name FROM T_EventLabel WHERE C_ID = 2")).toString(),
              QStringLiteral("Trip"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Name FROM T_TaskLabel WHERE C_ID = 2")).toString(),
              QStringLiteral("Soon"));
    // A super user keeps the tables.
    errors = RunIsql(QStringLiteral("CAROL"), {QStringLiteral("SELECT C_ID FROM T_Folder WITH LOCK"),
                                               QStringLiteral("UPDATE T_TaskLabel SET C_Name = C_Name")});
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();

    // The program names the views.
    DBFile().TempClose();
    OpenAs(QStringLiteral("ALICE"), UserPassword);
    ASSERT_TRUE(DBFile().Active());
    EXPECT_EQ(TXoDBFileBase::PartRowsRelation(QStringLiteral("T_Folder")), QStringLiteral("V_Folder"));
    EXPECT_EQ(TXoDBFileBase::PartRowsRelation(QStringLiteral("T_EventLabel")), QStringLiteral("V_EventLabel"));
    EXPECT_EQ(TXoDBFileBase::PartRowsRelation(QStringLiteral("T_TaskLabel")), QStringLiteral("V_TaskLabel"));
}

// A shared file whose users were granted every right on the sounds, the
// records of synchronisations and the log of deleted records keeps only their
// reading once the administrator
// opens it: until then a read-only user locks their rows, afterwards she
// reads them only; a super user keeps his rights.
TEST_F(RecordRightsServerTest, AFileWhoseUsersWroteTheSoundsTheSyncRecordsAndTheDeleteLogKeepsOnlyTheirReading)
{
    for (const char* table : {"T_Sound", "T_DeleteLog", "T_SyncInfo"})
        for (const char* user : {"RITA", "BOB"})
            Exec({QStringLiteral("GRANT ALL ON %1 TO %2").arg(QLatin1String(table), QLatin1String(user))});
    Exec({QStringLiteral("INSERT INTO T_Sound (C_ID, C_FileName) VALUES (1, 'ring.wav')")});
    EXPECT_TRUE(TXo5MinorUpgrade::RecordRightsMissing(DBFile().Conn()));
    DBFile().TempClose();
    const QStringList statements = {QStringLiteral("SELECT C_FileName FROM T_Sound WITH LOCK"),
                                    QStringLiteral("SELECT C_InfoTypeID FROM T_DeleteLog WITH LOCK"),
                                    QStringLiteral("SELECT C_ID FROM T_SyncInfo WITH LOCK"),
                                    QStringLiteral("SELECT C_FileName FROM T_Sound")};
    QStringList outputs;
    QStringList errors = RunIsql(QStringLiteral("RITA"), statements, &outputs);
    for (const QString& error : errors)
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    OpenAs(QStringLiteral("SYSDBA"), AdminPassword);
    EXPECT_FALSE(TXo5MinorUpgrade::RecordRightsMissing(DBFile().Conn()));
    for (const char* user : {"RITA", "BOB"}) {
        SCOPED_TRACE(user);
        errors = RunIsql(QLatin1String(user), statements, &outputs);
        EXPECT_TRUE(errors[0].contains(QLatin1String("no permission for"))) << errors[0].toStdString();
        EXPECT_TRUE(errors[1].contains(QLatin1String("no permission for"))) << errors[1].toStdString();
        EXPECT_TRUE(errors[2].contains(QLatin1String("no permission for"))) << errors[2].toStdString();
        EXPECT_TRUE(errors[3].isEmpty()) << errors[3].toStdString();
        EXPECT_EQ(outputs[3], QStringLiteral("ring.wav"));
    }
    errors = RunIsql(QStringLiteral("CAROL"), statements);
    for (const QString& error : errors)
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// The schema's own triggers change records that the writer may not edit: a
// deleted label leaves its records (and changed occurrences) with the default
// label, an event put in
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
    AddRecord(QStringLiteral("Task"), 8, true, QStringLiteral("ALICE"), false,
              {{QStringLiteral("C_LABELID"), QStringLiteral("5")}});
    Exec({QStringLiteral("INSERT INTO T_ContactEvent (C_ContactID, C_EventID, C_AnniversaryType) VALUES (4, 3, 1)")});
    Exec({InsertStatement(QStringLiteral("T_EventItem"), QStringLiteral("T_EventItem"),
                          {{QStringLiteral("C_ID"), QStringLiteral("6")},
                           {QStringLiteral("C_EVENTID"), QStringLiteral("1")},
                           {QStringLiteral("C_LABELID"), QStringLiteral("7")}})});

    // A read-only user who may edit labels deletes an event's and a task's
    // label; then edits an event.
    QStringList errors =
        RunIsql(QStringLiteral("LINA"), {QStringLiteral("UPDATE V_EventLabel SET C_DeletedFlag = 1 WHERE C_ID = 7"),
                                         QStringLiteral("UPDATE V_Event SET C_Priority = 4 WHERE C_ID = 2"),
                                         QStringLiteral("UPDATE V_TaskLabel SET C_DeletedFlag = 1 WHERE C_ID = 5")});
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QLatin1String("E_RECORDRIGHTS"))) << errors[1].toStdString();
    EXPECT_TRUE(errors[2].isEmpty()) << errors[2].toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_LabelID || ',' || C_Modifier FROM T_Task WHERE C_ID = 8")).toString(),
              Expand(QStringLiteral("1,{ALICE}"), 0));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_LabelID || ',' || C_Modifier FROM T_Event WHERE C_ID = 1")).toString(),
              Expand(QStringLiteral("1,{ALICE}"), 0));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Priority FROM T_Event WHERE C_ID = 2")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_LabelID FROM T_EventItem WHERE C_ID = 6")).toInt(), 1);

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

// A shared file written with an earlier form of the guard (here a task guard
// that lets everything through, users who read the event and task tables,
// and the tables of the parts of records open to every user, without their
// guard and views) gets the current one when the administrator opens it
// alone: then neither the task that restores another user's private task by
// its subtask nor the read of her private event, directly or through its
// changed occurrence, gets through. Until then the program works such a file
// through the tables, after it through the views.
TEST_F(RecordRightsServerTest, AFileWithAnEarlierGuardGetsTheCurrentOneFromTheAdministrator)
{
    Exec({QStringLiteral("ALTER TRIGGER BIUDO_Task AS BEGIN END"), QStringLiteral("GRANT SELECT ON T_Event TO BOB"),
          QStringLiteral("GRANT SELECT ON T_Task TO BOB")});
    QStringList parts;
    for (const char* name : {"BIUDO_ContactPhoto", "BIUDO_InfoFolder", "BIUDO_InfoContact", "BIUDO_Reminder"})
        parts << QLatin1String(name);
    for (const auto& view : TXoDBFileBase::PartRowsViews())
        parts << view.second;
    StripRecordRights(*DBFile().Conn(), parts);
    for (const QString& table : TXo5MinorUpgrade::PartRowsTables())
        for (const char* user : {"BOB", "RITA", "CAROL"})
            Exec({QStringLiteral("GRANT ALL ON %1 TO %2").arg(table, QLatin1String(user))});
    AddRecord(QStringLiteral("Event"), 1, true, QStringLiteral("ALICE"), false);
    AddRecord(QStringLiteral("Task"), 2, true, QStringLiteral("ALICE"), true);
    AddRecord(QStringLiteral("Contact"), 4, false, QStringLiteral("ALICE"), false);
    AddDetail(TDetailKind::Occurrence, QStringLiteral("Event"), 1, 5, QStringLiteral("BOB"));
    AddDetail(TDetailKind::Photo, QStringLiteral("Contact"), 4, 6, QStringLiteral("RITA"));
    EXPECT_TRUE(TXo5MinorUpgrade::RecordRightsMissing(DBFile().Conn()));
    // CAROL, a super user, keeps the tables.
    EXPECT_EQ(TXo5MinorUpgrade::BaseTableReaders(DBFile().Conn()),
              (QStringList{QStringLiteral("BOB"), QStringLiteral("RITA")}));
    EXPECT_EQ(TXo5MinorUpgrade::UsersWithoutPartRowsViews(DBFile().Conn()).size(), int(std::size(KUsers)));
    DBFile().TempClose();
    const QString read = QStringLiteral("SELECT C_Subject FROM T_Event WHERE C_ID = 1");
    const QString readOccurrence = QStringLiteral("SELECT C_Subject FROM T_EventItem WHERE C_EventID = 1");
    QStringList errors = RunIsql(QStringLiteral("BOB"), {read, readOccurrence});
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();

    // A user's program works the file it may not upgrade through the tables.
    OpenAs(QStringLiteral("BOB"), UserPassword);
    ASSERT_TRUE(DBFile().Active());
    EXPECT_EQ(TXoDBFileBase::PartRowsRelation(QStringLiteral("T_EventItem")), QStringLiteral("T_EventItem"));
    DBFile().TempClose();

    OpenAs(QStringLiteral("SYSDBA"), AdminPassword);
    EXPECT_FALSE(TXo5MinorUpgrade::RecordRightsMissing(DBFile().Conn()));
    EXPECT_TRUE(TXo5MinorUpgrade::BaseTableReaders(DBFile().Conn()).isEmpty());
    EXPECT_TRUE(TXo5MinorUpgrade::UsersWithoutPartRowsViews(DBFile().Conn()).isEmpty());
    EXPECT_EQ(TXoDBFileBase::PartRowsRelation(QStringLiteral("T_EventItem")), QStringLiteral("V_EventItem"));
    errors =
        RunIsql(QStringLiteral("BOB"),
                {read, readOccurrence,
                 InsertStatement(QStringLiteral("V_Task"), QStringLiteral("T_Task"),
                                 {{QStringLiteral("C_ID"), QStringLiteral("3")},
                                  {QStringLiteral("C_PRIVATE"), QStringLiteral("1")},
                                  {QStringLiteral("C_PARENTID"), QStringLiteral("2")}}),
                 QStringLiteral("UPDATE V_Task_All SET C_DeletedFlag = 0 WHERE C_ID = 2"),
                 QStringLiteral("SELECT COUNT(*) FROM V_EventItem, V_Reminder_All, V_Attachment, V_ContactPhoto")});
    EXPECT_TRUE(errors[0].contains(QLatin1String("no permission for SELECT access"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QLatin1String("no permission for SELECT access"))) << errors[1].toStdString();
    EXPECT_TRUE(errors[2].contains(QLatin1String("E_RECORDRIGHTS"))) << errors[2].toStdString();
    EXPECT_TRUE(errors[3].contains(QLatin1String("E_RECORDRIGHTS"))) << errors[3].toStdString();
    EXPECT_TRUE(errors[4].isEmpty()) << errors[4].toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_DeletedFlag FROM T_Task WHERE C_ID = 2")).toInt(), 1);
    // The other kinds of users: a read-only user's write of a photo is
    // refused by the new guard, a super user keeps the tables and gets the
    // views.
    errors = RunIsql(QStringLiteral("RITA"), {QStringLiteral("DELETE FROM V_ContactPhoto WHERE C_ID = 6"),
                                              QStringLiteral("DELETE FROM T_ContactPhoto WHERE C_ID = 6")});
    EXPECT_TRUE(errors[0].contains(QLatin1String("E_RECORDRIGHTS"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QLatin1String("no permission"))) << errors[1].toStdString();
    errors = RunIsql(QStringLiteral("CAROL"),
                     {readOccurrence, QStringLiteral("SELECT COUNT(*) FROM V_EventItem, V_Reminder_All, V_Attachment, "
                                                     "V_ContactPhoto")});
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_ContactPhoto WHERE C_ID = 6")).toInt(), 1);
}

// A shared file written before groups, labels and the category list had
// guards of their own, and before the links cut from a contact in the recycle
// bin had to go with it, gets those guards when the administrator opens it:
// until then a read-only user makes a group, renames a label and rewrites the
// category list, and a user who may empty the bin cuts another user's private
// link from a contact he puts in the bin and restores; afterwards none of it
// (the file predates the views of the links too: afterwards he does not see
// that link, nor may he write the link table).
TEST_F(RecordRightsServerTest, AFileWrittenBeforeTheGuardsOfGroupsLabelsAndCategoriesGetsThem)
{
    StripSharedListRights(*DBFile().Conn());
    StripRecordRights(*DBFile().Conn(), {QStringLiteral("V_InfoFolder"), QStringLiteral("V_InfoContact"),
                                         QStringLiteral("V_ContactEvent"), QStringLiteral("V_Folder"),
                                         QStringLiteral("V_EventLabel"), QStringLiteral("V_TaskLabel")});
    for (const char* table :
         {"T_InfoFolder", "T_InfoContact", "T_ContactEvent", "T_Folder", "T_EventLabel", "T_TaskLabel"})
        for (const char* user : {"RITA", "TOM"})
            Exec({QStringLiteral("GRANT ALL ON %1 TO %2").arg(QLatin1String(table), QLatin1String(user))});
    EXPECT_TRUE(TXo5MinorUpgrade::RecordRightsMissing(DBFile().Conn()));
    AddRecord(QStringLiteral("Event"), 1, true, QStringLiteral("ALICE"), false);
    AddRecord(QStringLiteral("Event"), 2, true, QStringLiteral("ALICE"), false);
    AddDetail(TDetailKind::ContactLink, QStringLiteral("Event"), 1, 3, QStringLiteral("TOM"));
    AddDetail(TDetailKind::ContactLink, QStringLiteral("Event"), 2, 4, QStringLiteral("TOM"));
    DBFile().TempClose();
    const auto group = [](int32_t AKey, const char* AGroups = "T_Folder") {
        return QStringLiteral("INSERT INTO %2 (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, "
                              "C_InfoTypeID, C_Order, C_IsDefault) VALUES (%1, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, "
                              "'{GROUP-%1}', 5, %1, 0)")
            .arg(AKey)
            .arg(QLatin1String(AGroups));
    };
    const auto cut = [](int32_t AContact, const char* ALinks = "T_InfoContact") {
        return QStringLiteral("UPDATE V_Contact SET C_DeletedFlag = 1 WHERE C_ID = %1;\n"
                              "DELETE FROM %2 WHERE C_ContactID = %1;\n"
                              "UPDATE V_Contact SET C_DeletedFlag = 0 WHERE C_ID = %1")
            .arg(AContact)
            .arg(QLatin1String(ALinks));
    };
    const QStringList ritaBefore = {group(20),
                                    QStringLiteral("UPDATE T_EventLabel SET C_Name = 'Before' WHERE C_ID = 2"),
                                    QStringLiteral("UPDATE T_GlobalFileOptions SET C_Categories = 'Before'"),
                                    QStringLiteral("SELECT C_ID FROM T_TaskLabel WITH LOCK")};
    QStringList errors = RunIsql(QStringLiteral("RITA"), ritaBefore);
    errors += RunIsql(QStringLiteral("TOM"), {cut(3)});
    for (const QString& error : errors)
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    OpenAs(QStringLiteral("SYSDBA"), AdminPassword);
    EXPECT_FALSE(TXo5MinorUpgrade::RecordRightsMissing(DBFile().Conn()));
    const QString links = QStringLiteral("SELECT COUNT(*) FROM T_InfoContact WHERE C_ContactID = %1");
    EXPECT_EQ(Scalar(links.arg(3)).toInt(), 0) << "the file's old guard let the link go";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_ID = 20")).toInt(), 1);
    errors = RunIsql(QStringLiteral("RITA"),
                     {group(21, "V_Folder"), QStringLiteral("UPDATE V_EventLabel SET C_Name = 'After' WHERE C_ID = 2"),
                      QStringLiteral("UPDATE T_GlobalFileOptions SET C_Categories = 'After'")});
    for (const QString& error : errors)
        EXPECT_TRUE(error.contains(QLatin1String("E_RECORDRIGHTS"))) << error.toStdString();
    // The tables of groups and labels are only read now: nobody locks them.
    errors = RunIsql(QStringLiteral("RITA"), {group(21), QStringLiteral("SELECT C_ID FROM T_Folder WITH LOCK"),
                                              QStringLiteral("SELECT C_ID FROM T_TaskLabel WITH LOCK"),
                                              QStringLiteral("SELECT COUNT(*) FROM T_EventLabel")});
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(errors[n].contains(QLatin1String("no permission"))) << errors[n].toStdString();
    EXPECT_TRUE(errors[3].isEmpty()) << errors[3].toStdString();
    errors = RunIsql(QStringLiteral("CAROL"), {QStringLiteral("SELECT C_ID FROM T_Folder WITH LOCK"),
                                               QStringLiteral("SELECT C_ID FROM V_Folder")});
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    errors = RunIsql(QStringLiteral("TOM"), {cut(4), cut(4, "V_InfoContact")});
    EXPECT_TRUE(errors[0].contains(QLatin1String("no permission"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_ID = 21")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Name FROM T_EventLabel WHERE C_ID = 2")).toString(),
              QStringLiteral("Before"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Categories FROM T_GlobalFileOptions")).toString(),
              QStringLiteral("Before"));
    EXPECT_EQ(Scalar(links.arg(4)).toInt(), 1);
}
