// What the schema's triggers, views, procedures and grants do, tried with
// several embedded user names standing for the users of a server file: ALICE
// and BOB ordinary users, CAROL a super user, DAVE inactive (see SchemaFixture).

#include "SchemaFixture.h"
#include "UserRightsRecord.h"
#include "XoDBFileSQLProvider.h"
#include "qvSQLScript.h"

#include <gtest/gtest.h>

namespace {

// Puts AText between single quotes so it can stand as a text literal in SQL. Quotes inside AText
// are not doubled, so callers pass text without any, such as a GUID.
QString Str(const QString& AText)
{
    return QLatin1Char('\'') + AText + QLatin1Char('\'');
}

// Builds a GUID that can be told from its key: the key is padded with zeros to 12 decimal digits,
// so Guid(7) ends in 000000000007 and Guid(10100) in 000000010100. Different keys therefore never
// share a GUID, which lets a delete log entry be traced to one row. The braces are part of the
// text and the SQL quotes are not; callers add those with Str or write them around %1.
QString Guid(int AKey)
{
    return QStringLiteral("{AAAAAAAA-0000-0000-0000-%1}").arg(AKey, 12, 10, QLatin1Char('0'));
}

// Collects the columns a test cares about for InsertRow. The values are SQL text, not data:
// numbers and NULL stand bare, while strings must bring their own quotes, as in "'shared'". A
// column named twice keeps the last value.
QMap<QString, QString> Values(std::initializer_list<std::pair<const char*, QString>> AList)
{
    QMap<QString, QString> map;
    for (const auto& [name, value] : AList)
        map.insert(QString::fromLatin1(name), value);
    return map;
}

} // namespace

// ---------------------------------------------------------------------------
// Deleting rows: the delete log and the rows that go with a record.

TEST(DeleteTriggers, LogTheGuidOnceAndRemoveTheRowsOfTheRecord)
{
    // One table per case. Kind is positive for records that can have folder, contact and
    // attachment links, and negative for folders, occurrences and reminders, which get no link
    // rows in this test.
    struct TCase {
        const char* Table;
        const char* WriteAs; // what ALICE deletes from
        int Kind;            // the record kind in T_DeleteLog (and in the link tables for 1 to 11)
    };
    const TCase cases[] = {
        {"T_Folder", "V_Folder", -1},
        {"T_Contact", "V_Contact", 1},
        {"T_Event", "V_Event", 2},
        {"T_Task", "V_Task", 3},
        {"T_Diary", "V_Diary", 4},
        {"T_Note", "V_Note", 5},
        {"T_StickyNote", "V_StickyNote", 6},
        {"T_Password", "V_Password", 7},
        {"T_SoftRegCode", "V_SoftRegCode", 8},
        {"T_EmailAccount", "V_EmailAccount", 9},
        {"T_FTPAccount", "V_FTPAccount", 10},
        {"T_FavoriteURL", "V_FavoriteURL", 11},
        {"T_EventItem", "V_EventItem", -2},
        {"T_Reminder", "V_Reminder_All", -3},
    };
    // One file serves every case, so rows and log entries of earlier cases are still there when a
    // later one runs. The keys below are chosen so that they cannot meet.
    TSchemaFile file(TSchemaScript::Current);
    TFbTestDb& admin = file.Admin();
    TFbTestDb& alice = file.As(QStringLiteral("ALICE"));
    // A contact to link to and an event for occurrences.
    admin.InsertRow(QStringLiteral("T_Contact"), Values({{"C_ID", "1"}}));
    // Event 1 is the parent for the T_EventItem case and the target of the T_Reminder case. The
    // T_Event case deletes key 300, so this row is still there when those two run.
    admin.InsertRow(QStringLiteral("T_Event"), Values({{"C_ID", "1"}}));

    int base = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        // Each case gets its own hundred: folders use 100 and 101, contacts 200 and 201, and
        // reminders, the fourteenth case, 1400 and 1401. The GUIDs come from the keys, so they
        // differ between tables as well, and a search of the shared T_DeleteLog by GUID finds
        // entries of this case alone.
        base += 100;
        const int gone = base, kept = base + 1; // the deleted record and a sibling
        const QString table = QString::fromLatin1(c.Table);
        QMap<QString, QString> extra;
        if (table == QLatin1String("T_EventItem"))
            extra.insert(QStringLiteral("C_EventID"), QStringLiteral("1"));
        // The reminder belongs to user 3, BOB, although ALICE deletes it. V_Reminder_All therefore
        // has to reach the rows of other users, unlike V_Reminder, which shows a user just his
        // own.
        if (table == QLatin1String("T_Reminder")) {
            // BOB's reminder of the event.
            extra.insert(QStringLiteral("C_UserID"), QStringLiteral("3"));
            extra.insert(QStringLiteral("C_InfoTypeID"), QStringLiteral("2"));
        }
        // The sibling gets the same values and links as the deleted record, apart from its keys.
        // It proves that the triggers pick rows by record key and do not clear everything of that
        // kind.
        for (int key : {gone, kept}) {
            QMap<QString, QString> values = extra;
            values.insert(QStringLiteral("C_ID"), QString::number(key));
            values.insert(QStringLiteral("C_GUID"), Str(Guid(key)));
            admin.InsertRow(table, values);
        }
        const bool isRecord = c.Kind > 0;
        if (isRecord) {
            QStringList links;
            for (int key : {gone, kept}) {
                // QString::arg fills both places of %1, so contact 200 gives VALUES (1, 200, 1):
                // the kind, the record key and the kind again.
                links << QStringLiteral("INSERT INTO T_InfoFolder VALUES (%1, %2, %1)").arg(c.Kind).arg(key);
                links << QStringLiteral("INSERT INTO T_InfoContact VALUES (%1, %2, 1)").arg(c.Kind).arg(key);
                // Here %1 is the record key and %2 the kind, the other way round from the two
                // statements above. The record key doubles as the key of the attachment, which
                // stays unique because no two cases share a key.
                links << QStringLiteral("INSERT INTO T_Attachment (C_ID, C_InfoTypeID, C_InfoID) VALUES (%1, %2, %1)")
                             .arg(key)
                             .arg(c.Kind);
                // The offset of 10000 keeps these reminders clear of keys 1400 and 1401 of the
                // T_Reminder case. It also gives each a GUID of its own: event 300 has reminder
                // 10300, so the log entry of the reminder can be looked up apart from that of the
                // event.
                links << QStringLiteral("INSERT INTO T_Reminder (C_ID, C_CreationTime, C_LastModificationTime, "
                                        "C_GUID, C_UserID, C_InfoTypeID, C_InfoID, C_AllDayFlag, C_DueTime, "
                                        "C_RemindTime) VALUES (%1, 'now', 'now', '%2', 3, %3, %4, 0, 'now', 'now')")
                             .arg(key + 10000)
                             .arg(Guid(key + 10000))
                             .arg(c.Kind)
                             .arg(key);
                if (c.Kind == 1)
                    links << QStringLiteral("INSERT INTO T_ContactPhoto (C_ID, C_ContactID, C_PhotoType) "
                                            "VALUES (%1, %1, 0)")
                                 .arg(key);
            }
            admin.ExecuteAll(links);
        }

        // An ordinary user deletes, through the view where the program writes through one.
        alice.Execute(QStringLiteral("DELETE FROM %1 WHERE C_ID = %2").arg(QLatin1String(c.WriteAs)).arg(gone));

        // The administrator counts in the table itself. A count through the view could also be 0
        // because the row is merely hidden from the user.
        EXPECT_EQ(admin.Count(table + QStringLiteral(" WHERE C_ID = %1").arg(gone)), 0);
        const auto log =
            admin.Query(QStringLiteral("SELECT C_InfoTypeID, C_DeletedTime FROM T_DeleteLog WHERE C_InfoGUID = '%1'")
                            .arg(Guid(gone)));
        // Exactly one entry is wanted: none would mean the deletion went unlogged, two that it was
        // logged twice. The check has to be an ASSERT because the next lines read log[0].
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0][0].toLongLong(), c.Kind);
        EXPECT_FALSE(log[0][1].isNull());
        EXPECT_EQ(admin.Count(QStringLiteral("T_DeleteLog WHERE C_InfoGUID = '%1'").arg(Guid(kept))), 0);
        // Folders, occurrences and reminders were given no link rows above, so the checks for the
        // sibling's links, which expect one row each, do not apply to them.
        if (!isRecord)
            continue;
        for (const char* link : {"T_InfoFolder", "T_InfoContact", "T_Attachment"}) {
            SCOPED_TRACE(link);
            // The condition ends before the record key, so that the same text serves for the
            // deleted record and for its sibling.
            const QString where =
                QStringLiteral("%1 WHERE C_InfoTypeID = %2 AND C_InfoID = ").arg(QLatin1String(link)).arg(c.Kind);
            EXPECT_EQ(admin.Count(where + QString::number(gone)), 0);
            EXPECT_EQ(admin.Count(where + QString::number(kept)), 1);
        }
        // Reminders go with events and tasks only; a deleted reminder is logged as -3.
        const bool remindersGo = c.Kind == 2 || c.Kind == 3;
        // With event 300 its reminder 10300 disappears, and the next check finds that reminder's
        // own GUID in the log. With contact 200 the reminder 10200 stays, and so nothing may be
        // logged for it.
        EXPECT_EQ(
            admin.Count(QStringLiteral("T_Reminder WHERE C_InfoTypeID = %1 AND C_InfoID = %2").arg(c.Kind).arg(gone)),
            remindersGo ? 0 : 1);
        EXPECT_EQ(
            admin.Count(
                QStringLiteral("T_DeleteLog WHERE C_InfoTypeID = -3 AND C_InfoGUID = '%1'").arg(Guid(gone + 10000))),
            remindersGo ? 1 : 0);
        if (c.Kind == 1) {
            EXPECT_EQ(admin.Count(QStringLiteral("T_ContactPhoto WHERE C_ContactID = %1").arg(gone)), 0);
            EXPECT_EQ(admin.Count(QStringLiteral("T_ContactPhoto WHERE C_ContactID = %1").arg(kept)), 1);
        }
    }
}

// Deleting an event must log each occurrence under its own GUID as well as the event. The log
// identifies a deleted row by GUID, so an occurrence that vanished without an entry could not be
// found there.
TEST(DeleteTriggers, DeletingAnEventTakesItsOccurrencesAndContactLinksAlong)
{
    TSchemaFile file(TSchemaScript::Current);
    TFbTestDb& admin = file.Admin();
    admin.InsertRow(QStringLiteral("T_Contact"), Values({{"C_ID", "1"}}));
    admin.InsertRow(QStringLiteral("T_Event"), Values({{"C_ID", "7"}, {"C_GUID", Str(Guid(7))}}));
    admin.InsertRow(QStringLiteral("T_EventItem"),
                    Values({{"C_ID", "70"}, {"C_EventID", "7"}, {"C_GUID", Str(Guid(70))}}));
    // The values are the contact, the event and the anniversary type, in that order: contact 1 is
    // linked to event 7 with type 1.
    admin.Execute(QStringLiteral("INSERT INTO T_ContactEvent VALUES (1, 7, 1)"));

    file.As(QStringLiteral("BOB")).Execute(QStringLiteral("DELETE FROM V_Event WHERE C_ID = 7"));

    // Both counts cover the whole table, which works because the one occurrence and the one link
    // above are the rows expected to go.
    EXPECT_EQ(admin.Count(QStringLiteral("T_EventItem")), 0);
    EXPECT_EQ(admin.Count(QStringLiteral("T_ContactEvent")), 0);
    EXPECT_EQ(admin.Count(QStringLiteral("T_DeleteLog WHERE C_InfoTypeID = -2 AND C_InfoGUID = '%1'").arg(Guid(70))),
              1);
    EXPECT_EQ(admin.Count(QStringLiteral("T_DeleteLog WHERE C_InfoTypeID = 2 AND C_InfoGUID = '%1'").arg(Guid(7))), 1);
}

// ---------------------------------------------------------------------------
// Labels marked deleted.

TEST(ScriptBehaviour, ALabelMarkedDeletedMovesEventsOccurrencesAndTasksToLabelOne)
{
    // The same checks run against both schema scripts, each with a new file, so that the same keys
    // can be used again in the second round.
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        TSchemaFile file(script);
        TFbTestDb& admin = file.Admin();
        // Label 5 is the one to be deleted and label 6 the control. The test inserts no labels, so
        // both scripts have to supply label 5 for events and for tasks.
        admin.InsertRow(QStringLiteral("T_Event"), Values({{"C_ID", "100"}, {"C_LabelID", "5"}}));
        admin.InsertRow(QStringLiteral("T_Event"), Values({{"C_ID", "101"}, {"C_LabelID", "6"}}));
        // The occurrence has label 5 while its event 101 has label 6. It must move because of its
        // own label, and the event must stay where it is.
        admin.InsertRow(QStringLiteral("T_EventItem"),
                        Values({{"C_ID", "200"}, {"C_EventID", "101"}, {"C_LabelID", "5"}}));
        admin.InsertRow(QStringLiteral("T_Task"), Values({{"C_ID", "100"}, {"C_LabelID", "5"}}));
        admin.InsertRow(QStringLiteral("T_Task"), Values({{"C_ID", "101"}, {"C_LabelID", "6"}}));

        // An ordinary user who may edit labels (of the current format, where
        // users edit labels) marks the labels deleted; the triggers change rows
        // the user may not write.
        if (file.IsCurrent()) {
            // The edit rights are added to the usual rights of an ordinary user and stored as one
            // number in C_Rights. This has to happen before the label updates below, because by
            // default ALICE is not assumed to have these two rights.
            TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
            rights.SetCanEditEventLabel(true);
            rights.SetCanEditTaskLabel(true);
            admin.Execute(QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_Name = 'ALICE'").arg(rights.Value()));
        }
        // The writer and the prefix of the object names belong together: in the current format
        // ALICE writes through the V_ views, in the other one the administrator writes to the T_
        // tables.
        TFbTestDb& writer = file.IsCurrent() ? file.As(QStringLiteral("ALICE")) : admin;
        const QString views = file.IsCurrent() ? QStringLiteral("V_") : QStringLiteral("T_");
        writer.Execute(QStringLiteral("UPDATE %1EventLabel SET C_DeletedFlag = 1 WHERE C_ID = 5").arg(views));
        writer.Execute(QStringLiteral("UPDATE %1TaskLabel SET C_DeletedFlag = 1 WHERE C_ID = 5").arg(views));

        // Everything that had label 5 now has label 1, and whatever had label 6 is unchanged. The
        // administrator reads the tables, so privacy plays no part in the result.
        EXPECT_EQ(admin.Scalar(QStringLiteral("SELECT C_LabelID FROM T_Event WHERE C_ID = 100")).toLongLong(), 1);
        EXPECT_EQ(admin.Scalar(QStringLiteral("SELECT C_LabelID FROM T_Event WHERE C_ID = 101")).toLongLong(), 6);
        EXPECT_EQ(admin.Scalar(QStringLiteral("SELECT C_LabelID FROM T_EventItem WHERE C_ID = 200")).toLongLong(), 1);
        EXPECT_EQ(admin.Scalar(QStringLiteral("SELECT C_LabelID FROM T_Task WHERE C_ID = 100")).toLongLong(), 1);
        EXPECT_EQ(admin.Scalar(QStringLiteral("SELECT C_LabelID FROM T_Task WHERE C_ID = 101")).toLongLong(), 6);

        // Only the change from 0 to 1 moves records: editing a label that is
        // already deleted, or restoring it, leaves them alone.
        admin.Execute(QStringLiteral("UPDATE T_Event SET C_LabelID = 5 WHERE C_ID = 101"));
        // Event 101 was just put on label 5 while that label is marked deleted. A trigger that
        // looked at the flag alone, and not at its change, would fire on this rename and move the
        // event to label 1.
        writer.Execute(QStringLiteral("UPDATE %1EventLabel SET C_Name = 'renamed' WHERE C_ID = 5").arg(views));
        writer.Execute(QStringLiteral("UPDATE %1EventLabel SET C_DeletedFlag = 0 WHERE C_ID = 5").arg(views));
        // The event still has label 5 after the rename with the flag at 1 and after the change of
        // the flag from 1 to 0.
        EXPECT_EQ(admin.Scalar(QStringLiteral("SELECT C_LabelID FROM T_Event WHERE C_ID = 101")).toLongLong(), 5);
    }
}

// ---------------------------------------------------------------------------
// An anniversary event marked deleted switches off the contact's reminder.

TEST(ScriptBehaviour, AnAnniversaryEventMarkedDeletedClearsTheContactsReminderFlag)
{
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        // In Links the contact is 1 or 2, an offset that is added to base below, and the type is 1
        // for a birthday or 2 for an anniversary. The two flags are what contact base + 1 should
        // have afterwards; both start at 1.
        struct TCase {
            const char* Name;
            std::vector<std::pair<int, int>> Links; // contact, anniversary type
            int RemindBirthday;
            int RemindAnniversary;
        };
        // A flag is cleared when the event has a single contact row, and the type of that row
        // decides which one. With two rows or none both flags stay at 1, so the number of rows
        // matters and not just their type.
        const TCase cases[] = {
            {"birthday", {{1, 1}}, 0, 1},
            {"anniversary", {{1, 2}}, 1, 0},
            {"two contact rows", {{1, 1}, {2, 1}}, 1, 1},
            {"no contact row", {}, 1, 1},
        };
        TSchemaFile file(script);
        TFbTestDb& admin = file.Admin();
        int base = 0;
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            // The first case uses contacts 11 and 12 with event 19, the second contacts 21 and 22
            // with event 29. Flags cleared in one case thus cannot affect the next.
            base += 10;
            const int event = base + 9;
            for (int contact : {base + 1, base + 2})
                admin.InsertRow(QStringLiteral("T_Contact"), Values({{"C_ID", QString::number(contact)},
                                                                     {"C_RemindBirthday", "1"},
                                                                     {"C_RemindAnniversary", "1"}}));
            admin.InsertRow(QStringLiteral("T_Event"), Values({{"C_ID", QString::number(event)}}));
            // The links must exist before the event is marked deleted, because the trigger finds
            // the contact through them at that moment.
            for (const auto& [contact, type] : c.Links)
                admin.Execute(QStringLiteral("INSERT INTO T_ContactEvent VALUES (%1, %2, %3)")
                                  .arg(base + contact)
                                  .arg(event)
                                  .arg(type));

            // ALICE has no right on T_Contact; she writes the event through its view.
            file.As(QStringLiteral("ALICE"))
                .Execute(QStringLiteral("UPDATE V_Event SET C_DeletedFlag = 1 WHERE C_ID = %1").arg(event));

            const TFbRow flags = admin
                                     .Query(QStringLiteral("SELECT C_RemindBirthday, C_RemindAnniversary FROM "
                                                           "T_Contact WHERE C_ID = %1")
                                                .arg(base + 1))
                                     .at(0);
            EXPECT_EQ(flags[0].toLongLong(), c.RemindBirthday);
            EXPECT_EQ(flags[1].toLongLong(), c.RemindAnniversary);
            // The second contact keeps its birthday flag in every case, including the one in which
            // the event is linked to it too.
            EXPECT_EQ(admin.Count(QStringLiteral("T_Contact WHERE C_ID = %1 AND C_RemindBirthday = 1").arg(base + 2)),
                      1);
        }
    }
}

// ---------------------------------------------------------------------------
// Views per user and privacy.

TEST(ScriptBehaviour, PrivacyViewsShowOthersOnlyPublicRowsUnlessSuper)
{
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        TSchemaFile file(script);
        TFbTestDb& admin = file.Admin();
        // These are the eleven record kinds. Each name is used twice, as T_ plus the name for
        // writing the rows and as V_ plus the name for reading them.
        const char* kinds[] = {"Contact",  "Event",       "Task",         "Diary",      "StickyNote", "Note",
                               "Password", "SoftRegCode", "EmailAccount", "FTPAccount", "FavoriteURL"};
        // 100: private, ALICE's; 101: public, ALICE's; 102: private, BOB's.
        for (const char* kind : kinds) {
            const QString table = QStringLiteral("T_") + QLatin1String(kind);
            admin.InsertRow(table,
                            Values({{"C_ID", "100"}, {"C_Private", "1"}, {"C_Creator", "2"}, {"C_Modifier", "2"}}));
            admin.InsertRow(table,
                            Values({{"C_ID", "101"}, {"C_Private", "0"}, {"C_Creator", "2"}, {"C_Modifier", "2"}}));
            // The creator of this row is ALICE and its last modifier BOB. Since it is expected to
            // show up for BOB and not for ALICE, ownership must follow C_Modifier; a view that
            // compared C_Creator would fail here.
            admin.InsertRow(table,
                            Values({{"C_ID", "102"}, {"C_Private", "1"}, {"C_Creator", "2"}, {"C_Modifier", "3"}}));
        }
        struct TSees {
            const char* User;
            const char* Keys;
        };
        // Expected keys per user. CAROL sees everything because she is a super user. DAVE modified
        // none of the rows and is left with the public one; being inactive does not take that from
        // him.
        const TSees sees[] = {{"ALICE", "100,101"},
                              {"BOB", "101,102"},
                              {"CAROL", "100,101,102"},
                              {"SYSDBA", "100,101,102"},
                              {"DAVE", "101"}};
        for (const TSees& s : sees) {
            TFbTestDb& db = file.As(QString::fromLatin1(s.User));
            for (const char* kind : kinds) {
                SCOPED_TRACE(std::string(s.User) + " on " + kind);
                QStringList keys;
                for (const TFbRow& row :
                     db.Query(QStringLiteral("SELECT C_ID FROM V_%1 ORDER BY C_ID").arg(QLatin1String(kind))))
                    keys << row[0].toString();
                // Comparing the joined keys checks the number of rows, their identity and their
                // order in one go: BOB must get exactly "101,102". This relies on the ORDER BY in
                // the query.
                EXPECT_EQ(keys.join(QLatin1Char(',')), QLatin1String(s.Keys));
            }
        }
        // The task tree and order see every task.
        EXPECT_EQ(file.As(QStringLiteral("BOB")).Count(QStringLiteral("V_Task_All")), 3);
    }
}

// Each view must filter by the connected user. ALICE and BOB get one row each in the four tables,
// so a view without the filter would return two rows to BOB, and some to CAROL, who has none of
// her own.
TEST(ScriptBehaviour, PerUserViewsShowOnlyTheUsersOwnRows)
{
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        TSchemaFile file(script);
        TFbTestDb& admin = file.Admin();
        // The T_UserStickyNote rows below refer to this note, so it has to be there first.
        admin.InsertRow(QStringLiteral("T_StickyNote"), Values({{"C_ID", "1"}}));
        for (int user : {2, 3}) {
            const QString u = QString::number(user);
            // The keys are 12 for ALICE and 13 for BOB, that is 10 plus the user's key.
            // T_UserStickyNote gets no such key: its rows are named by note and user.
            admin.InsertRow(QStringLiteral("T_FileOptions"),
                            Values({{"C_ID", QString::number(10 + user)}, {"C_UserID", u}}));
            admin.InsertRow(QStringLiteral("T_ViewSetting"),
                            Values({{"C_ID", QString::number(10 + user)}, {"C_UserID", u}, {"C_FolderID", "NULL"}}));
            admin.InsertRow(QStringLiteral("T_Reminder"),
                            Values({{"C_ID", QString::number(10 + user)}, {"C_UserID", u}}));
            admin.InsertRow(QStringLiteral("T_UserStickyNote"), Values({{"C_StickyNoteID", "1"}, {"C_UserID", u}}));
        }
        for (const char* view : {"V_FileOptions", "V_ViewSetting", "V_Reminder", "V_UserStickyNote"}) {
            SCOPED_TRACE(view);
            const auto rows = file.As(QStringLiteral("BOB"))
                                  .Query(QStringLiteral("SELECT C_UserID FROM %1").arg(QLatin1String(view)));
            // An ASSERT, because the next line reads the first row.
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0][0].toLongLong(), 3);
            // Not even a super user sees another user's settings through them.
            EXPECT_EQ(file.As(QStringLiteral("CAROL")).Count(QLatin1String(view)), 0);
        }
    }
}

// The rights of an ordinary user: the private tables only through their views.
TEST(ScriptBehaviour, OrdinaryUsersReachPrivateRowsOnlyThroughTheViews)
{
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        TSchemaFile file(script);
        TFbTestDb& admin = file.Admin();
        // The contact and event 1 are private and last modified by ALICE, so they are hidden from
        // BOB. Event 2 is public and serves to show that his writes through the view do work.
        admin.InsertRow(QStringLiteral("T_Contact"), Values({{"C_ID", "1"}, {"C_Private", "1"}, {"C_Modifier", "2"}}));
        admin.InsertRow(QStringLiteral("T_Event"), Values({{"C_ID", "1"}, {"C_Private", "1"}, {"C_Modifier", "2"}}));
        admin.InsertRow(QStringLiteral("T_Event"), Values({{"C_ID", "2"}, {"C_Private", "0"}, {"C_Modifier", "2"}}));
        TFbTestDb& bob = file.As(QStringLiteral("BOB"));
        // The text column of events has a different name in the two formats; the statements below
        // take it as a parameter.
        const QString subject = file.IsCurrent() ? QStringLiteral("C_Subject") : QStringLiteral("C_Content");

        // For these tables even counting the rows must fail, since reading them directly would get
        // round the privacy condition or the per-user filter of their views. T_Event and T_Task
        // are not in the list; for them the test tries direct writes.
        for (const char* table :
             {"T_Contact", "T_Diary", "T_StickyNote", "T_UserStickyNote", "T_Note", "T_Password", "T_SoftRegCode",
              "T_EmailAccount", "T_FTPAccount", "T_FavoriteURL", "T_FileOptions", "T_ViewSetting"}) {
            SCOPED_TRACE(table);
            EXPECT_THROW(bob.Count(QLatin1String(table)), EFbTest);
        }
        // Events and tasks: no direct writes, so another user's private event
        // cannot be changed or deleted past the view.
        EXPECT_THROW(bob.Execute(QStringLiteral("UPDATE T_Event SET %1 = 'x' WHERE C_ID = 1").arg(subject)), EFbTest);
        EXPECT_THROW(bob.Execute(QStringLiteral("DELETE FROM T_Event WHERE C_ID = 1")), EFbTest);
        // The test adds no tasks, so the refusal cannot depend on a row being found: the engine
        // checks the right for the statement as a whole.
        EXPECT_THROW(bob.Execute(QStringLiteral("DELETE FROM T_Task")), EFbTest);
        EXPECT_EQ(admin.Count(QStringLiteral("T_Event")), 2);
        // Writing through the view reaches exactly the rows the user may see.
        bob.Execute(QStringLiteral("UPDATE V_Event SET %1 = 'seen' WHERE C_ID IN (1, 2)").arg(subject));
        // The update named events 1 and 2 and raised no error, yet it changed event 2 alone. Rows
        // outside the view are passed over silently, not reported.
        EXPECT_EQ(admin.Count(QStringLiteral("T_Event WHERE %1 = 'seen'").arg(subject)), 1);
        EXPECT_EQ(admin.Scalar(QStringLiteral("SELECT C_ID FROM T_Event WHERE %1 = 'seen'").arg(subject)).toLongLong(),
                  2);
        // Everyone may change the category list, nothing else of the global options.
        bob.Execute(QStringLiteral("UPDATE T_GlobalFileOptions SET C_Categories = NULL"));
        // The right is given per column: the same user and the same table, but a different column,
        // and the update is refused.
        EXPECT_THROW(bob.Execute(QStringLiteral("UPDATE T_GlobalFileOptions SET C_OtherOptions = NULL")), EFbTest);
        // User 3 is BOB himself. The privacy views let a user with C_Super = 1 see every row, so a
        // user able to set his own flag could undo all of the privacy checked above.
        EXPECT_THROW(bob.Execute(QStringLiteral("UPDATE T_User SET C_Super = 1 WHERE C_ID = 3")), EFbTest);
        EXPECT_EQ(admin.Scalar(QStringLiteral("SELECT C_Super FROM T_User WHERE C_ID = 3")).toLongLong(), 0);
    }
}

// New rows take their keys from the table's generator, which the engine lets a
// user use only with the right to: users have it for the tables they may
// insert into, and lose it with the rest of their privileges.
TEST(ScriptBehaviour, UsersTakeKeysFromTheGeneratorsOfTheTablesTheyWrite)
{
    TSchemaFile file(TSchemaScript::Current);
    // GEN_ID with a step of 1 advances the generator and returns the new value. RDB$DATABASE has a
    // single row, so the generator moves once per query.
    const QString next = QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE");
    for (const char* user : {"BOB", "CAROL"}) {
        SCOPED_TRACE(user);
        TFbTestDb& db = file.As(QString::fromLatin1(user));
        for (const char* generator : {"G_FileOptions_ID", "G_ViewSetting_ID", "G_Folder_ID", "G_Contact_ID",
                                      "G_Task_ID", "G_Reminder_ID", "G_FavoriteURL_ID", "G_SyncInfo_ID"})
            EXPECT_NO_THROW(db.Scalar(next.arg(QLatin1String(generator)))) << generator;
    }
    // Only super users add users, record kinds and calendars.
    for (const char* generator : {"G_User_ID", "G_InfoType_ID", "G_Calendar_ID"}) {
        // BOB and CAROL run the same query on the same generator. The pair shows that the refusal
        // comes from the user's rights and not from a missing generator.
        EXPECT_THROW(file.As(QStringLiteral("BOB")).Scalar(next.arg(QLatin1String(generator))), EFbTest) << generator;
        EXPECT_NO_THROW(file.As(QStringLiteral("CAROL")).Scalar(next.arg(QLatin1String(generator)))) << generator;
    }
    // Step 1 takes the privileges away and step 2 gives them, as the state expected after the last
    // call shows. The first call covers a name that has nothing to lose, which must not fail; the
    // other two give everything and take it back.
    file.RunPrivileges(1, QStringLiteral("ZED"));
    file.RunPrivileges(2, QStringLiteral("ZED"));
    file.RunPrivileges(1, QStringLiteral("ZED"));
    EXPECT_THROW(file.As(QStringLiteral("ZED")).Scalar(next.arg(QStringLiteral("G_Task_ID"))), EFbTest);
    // RDB$USER_PRIVILEGES is the engine's own list of grants. No row for ZED means that nothing
    // given in step 2 was overlooked by step 1, on whatever kind of object.
    EXPECT_EQ(file.Admin().Count(QStringLiteral("RDB$USER_PRIVILEGES WHERE RDB$USER = 'ZED'")), 0);
}

// ---------------------------------------------------------------------------
// Sticky notes: the desktop state belongs to each user.

TEST(ScriptBehaviour, StickyNoteDesktopStateIsKeptPerUser)
{
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        TSchemaFile file(script);
        TFbTestDb& admin = file.Admin();
        // Three of these columns, C_ShowOnDesktop, C_Settings and C_FormBounds, are desktop state.
        // Their values here are what a user without a T_UserStickyNote row gets to see. C_Content
        // is common to everybody.
        admin.InsertRow(QStringLiteral("T_StickyNote"), Values({{"C_ID", "1"},
                                                                {"C_ShowOnDesktop", "1"},
                                                                {"C_Settings", "'shared'"},
                                                                {"C_FormBounds", "'shared bounds'"},
                                                                {"C_Content", "'text'"}}));
        // A private note of BOB's, used further down to check which notes the procedure lists for
        // whom.
        admin.InsertRow(QStringLiteral("T_StickyNote"),
                        Values({{"C_ID", "2"}, {"C_Private", "1"}, {"C_Modifier", "3"}}));
        TFbTestDb& alice = file.As(QStringLiteral("ALICE"));
        TFbTestDb& bob = file.As(QStringLiteral("BOB"));
        // P_StickyNote is read like a table and answers for the connected user, so the same text
        // gives different results for ALICE and BOB. The column order matters: the checks below
        // take index 0 for C_ShowOnDesktop and index 1 for C_Settings.
        const QString readState = QStringLiteral("SELECT C_ShowOnDesktop, C_Settings, C_FormBounds, C_Content "
                                                 "FROM P_StickyNote WHERE C_ID = 1");

        // One update mixes the three state columns with the content. The view has to split it: the
        // state goes to ALICE's row in T_UserStickyNote, the content to the note itself.
        alice.Execute(QStringLiteral("UPDATE V_StickyNote SET C_ShowOnDesktop = 0, C_Settings = 'alice', "
                                     "C_FormBounds = 'alice bounds', C_Content = 'new text' WHERE C_ID = 1"));

        // The note row keeps the shared state but takes the other changes.
        EXPECT_EQ(
            admin
                .Query(QStringLiteral("SELECT C_ShowOnDesktop, C_Settings, C_FormBounds, C_Content FROM "
                                      "T_StickyNote WHERE C_ID = 1"))
                .at(0),
            (TFbRow{qint64(1), QStringLiteral("shared"), QStringLiteral("shared bounds"), QStringLiteral("new text")}));
        EXPECT_EQ(alice.Query(readState).at(0), (TFbRow{qint64(0), QStringLiteral("alice"),
                                                        QStringLiteral("alice bounds"), QStringLiteral("new text")}));
        // BOB has no row of his own yet, so he gets the shared state, together with the content
        // ALICE has just written.
        EXPECT_EQ(bob.Query(readState).at(0), (TFbRow{qint64(1), QStringLiteral("shared"),
                                                      QStringLiteral("shared bounds"), QStringLiteral("new text")}));

        // A write that names none of the three leaves the user's state alone and
        // makes no row for a user who has none; a write of one changes that one.
        alice.Execute(QStringLiteral("UPDATE V_StickyNote SET C_Content = 'newer text' WHERE C_ID = 1"));
        bob.Execute(QStringLiteral("UPDATE V_StickyNote SET C_Content = 'newest text' WHERE C_ID = 1"));
        EXPECT_EQ(alice.Query(readState).at(0),
                  (TFbRow{qint64(0), QStringLiteral("alice"), QStringLiteral("alice bounds"),
                          QStringLiteral("newest text")}));
        // The one row is ALICE's. BOB has changed the content by now, but a content change alone
        // must not create a state row, or he would stop following the shared state.
        EXPECT_EQ(admin.Count(QStringLiteral("T_UserStickyNote")), 1);
        // Naming one state column must not reset the other two: ALICE keeps 0 and 'alice bounds'
        // while her settings become 'alice only'.
        alice.Execute(QStringLiteral("UPDATE V_StickyNote SET C_Settings = 'alice only' WHERE C_ID = 1"));
        EXPECT_EQ(alice.Query(readState).at(0),
                  (TFbRow{qint64(0), QStringLiteral("alice only"), QStringLiteral("alice bounds"),
                          QStringLiteral("newest text")}));

        // A second change updates the user's row; another user gets a row of his own.
        alice.Execute(QStringLiteral("UPDATE V_StickyNote SET C_ShowOnDesktop = 1, C_Settings = 'alice 2', "
                                     "C_FormBounds = 'alice bounds 2' WHERE C_ID = 1"));
        // This is BOB's first write of desktop state, so it creates his row, whereas the statement
        // before it changed the row ALICE already had. The count goes from 1 to 2, not to 3.
        bob.Execute(QStringLiteral("UPDATE V_StickyNote SET C_ShowOnDesktop = 0, C_Settings = 'bob', "
                                   "C_FormBounds = 'bob bounds' WHERE C_ID = 1"));
        EXPECT_EQ(admin.Count(QStringLiteral("T_UserStickyNote")), 2);
        EXPECT_EQ(alice.Query(readState).at(0).at(1).toString(), QStringLiteral("alice 2"));
        EXPECT_EQ(bob.Query(readState).at(0).at(0).toLongLong(), 0);
        // CAROL has written nothing so far and still gets the shared settings, whatever ALICE and
        // BOB have stored.
        EXPECT_EQ(file.As(QStringLiteral("CAROL")).Query(readState).at(0).at(1).toString(), QStringLiteral("shared"));

        // The program's own write of the user's row goes through the per-user view.
        file.As(QStringLiteral("CAROL"))
            .Execute(QStringLiteral("INSERT INTO V_UserStickyNote (C_ShowOnDesktop, C_Settings, C_FormBounds, "
                                    "C_StickyNoteID, C_UserID) VALUES (0, 'carol', 'carol bounds', 1, 4)"));
        // The row inserted for user 4, CAROL, now takes the place of the shared state for her.
        EXPECT_EQ(file.As(QStringLiteral("CAROL")).Query(readState).at(0).at(1).toString(), QStringLiteral("carol"));

        // The reading procedure lists what the user may see: BOB's private note to BOB only.
        EXPECT_EQ(alice.Count(QStringLiteral("P_StickyNote")), 1);
        EXPECT_EQ(bob.Count(QStringLiteral("P_StickyNote")), 2);
        // Deleting the note takes every user's state along.
        bob.Execute(QStringLiteral("DELETE FROM V_StickyNote WHERE C_ID = 1"));
        // By now ALICE, BOB and CAROL each had a row for note 1. All three must go, although it is
        // BOB, an ordinary user, who deletes the note.
        EXPECT_EQ(admin.Count(QStringLiteral("T_UserStickyNote")), 0);
    }
}

// ---------------------------------------------------------------------------
// Later changes of the schema: custom fields and upgrades add a column, then
// redefine the kind's view (and, for sticky notes, the reading procedure).

TEST(ScriptBehaviour, ViewsAndTheReadingProcedureCanBeRedefinedOverANewColumn)
{
    TSchemaFile file(TSchemaScript::Current);
    TFbTestDb& admin = file.Admin();
    // The privacy condition for the redefined views: a row is visible if it is public, if the user
    // is a super user, or if he was the last to modify it. It has to be repeated in full, because
    // ALTER VIEW replaces the whole definition.
    const QString privacy = QStringLiteral("(C_Private = 0) or ((SELECT C_Super FROM T_User WHERE C_Name = USER) = 1) "
                                           "or ((SELECT C_ID FROM T_User WHERE C_Name=USER) = C_Modifier)");
    QString procedure;
    // The procedure is taken from the script itself and then edited, so the test follows later
    // changes of its body instead of keeping a copy.
    for (const QString& statement : TqvSQLScript::SplitStatements(SchemaScriptSection(TSchemaScript::Current, 0)))
        if (statement.startsWith(QLatin1String("CREATE PROCEDURE P_StickyNote")))
            procedure = statement;
    // Without this check an empty text would pass through the replacements unchanged and fail
    // later with a less telling error.
    ASSERT_FALSE(procedure.isEmpty());
    // ALTER keeps the grants on the procedure. Dropping and creating it would lose them, and ALICE
    // could not read from it at the end.
    procedure.replace(QStringLiteral("CREATE PROCEDURE"), QStringLiteral("ALTER PROCEDURE"));
    // The new column has to go into three places: the list of returned columns here, then the
    // select list and the variables it is read into. The last two must agree in number and order,
    // which is why each addition follows C_FormBounds. The search texts must match the script to
    // the letter; replace does nothing when it finds no match, and the query for C_Custom1 below
    // would then fail.
    procedure.replace(QStringLiteral("C_FormBounds BLOB SUB_TYPE TEXT CHARACTER SET UTF8)"),
                      QStringLiteral("C_FormBounds BLOB SUB_TYPE TEXT CHARACTER SET UTF8, C_Custom1 VARCHAR(256))"));
    procedure.replace(QStringLiteral("SN.C_FormBounds,"), QStringLiteral("SN.C_FormBounds, SN.C_Custom1,"));
    procedure.replace(QStringLiteral(":C_FormBounds,"), QStringLiteral(":C_FormBounds, :C_Custom1,"));

    // The columns come first, since the views and the procedure can be compiled only when the
    // columns they name exist.
    admin.Execute(QStringLiteral("ALTER TABLE T_StickyNote ADD C_Custom1 VARCHAR(256) CHARACTER SET UTF8"));
    admin.Execute(QStringLiteral("ALTER TABLE T_Task ADD C_Attendees2 BLOB SUB_TYPE TEXT CHARACTER SET UTF8"));
    // The star is resolved when the view is defined, so a column added to the table later stays
    // out of the view until the view is altered like this.
    admin.Execute(QStringLiteral("ALTER VIEW V_StickyNote AS SELECT * FROM T_StickyNote WHERE ") + privacy);
    admin.Execute(QStringLiteral("ALTER VIEW V_Task AS SELECT * FROM T_Task WHERE ") + privacy);
    admin.Execute(procedure);
    admin.InsertRow(QStringLiteral("T_StickyNote"), Values({{"C_ID", "1"}, {"C_Custom1", "'custom'"}}));
    admin.InsertRow(QStringLiteral("T_Task"), Values({{"C_ID", "1"}, {"C_Attendees2", "'a, b'"}}));

    // The users keep their rights on the redefined objects.
    TFbTestDb& alice = file.As(QStringLiteral("ALICE"));
    // The file holds one note and one task, so the queries need no WHERE. The rows are public or
    // they would not reach ALICE, and her reading them shows that the new column passes through
    // the procedure and both views.
    EXPECT_EQ(alice.Scalar(QStringLiteral("SELECT C_Custom1 FROM P_StickyNote")).toString(), QStringLiteral("custom"));
    EXPECT_EQ(alice.Scalar(QStringLiteral("SELECT C_Custom1 FROM V_StickyNote")).toString(), QStringLiteral("custom"));
    EXPECT_EQ(alice.Scalar(QStringLiteral("SELECT C_Attendees2 FROM V_Task")).toString(), QStringLiteral("a, b"));
}

// ---------------------------------------------------------------------------
// Database events.

TEST(SchemaEvents, AReminderOfAnotherUserPostsReminderWithHisName)
{
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        TSchemaFile file(script);
        // The watcher listens for one event name per user, including names that should stay
        // silent. Collect returns how often each name arrived since the last call and leaves out
        // names that did not arrive, so an empty map means nothing was posted. Every step below
        // needs its own Collect, or its events would be counted with the next.
        TFbEventWatcher watcher(
            file.Path(), {"Reminder-SYSDBA", "Reminder-ALICE", "Reminder-BOB", "Reminder-CAROL", "Reminder-DAVE"},
            file.IsCurrent());
        TFbTestDb& alice = file.As(QStringLiteral("ALICE"));
        const QString subject = file.IsCurrent() ? QStringLiteral("C_Subject") : QStringLiteral("C_Content");
        // The reminders of an event, written by users who are not super users
        // through the view of every user's reminders where the file has it.
        const QString reminders = file.IsCurrent() ? QStringLiteral("V_Reminder_All") : QStringLiteral("T_Reminder");
        // ALICE inserts a reminder of an event, kind 2, for the given user. The row is written
        // through the object in reminders, while the last argument names the table behind it. The
        // user keys are 1 SYSDBA, 2 ALICE, 3 BOB, 4 CAROL and 5 DAVE.
        auto insert = [&](int AKey, int AUser) {
            alice.InsertRow(reminders,
                            Values({{"C_ID", QString::number(AKey)},
                                    {"C_UserID", QString::number(AUser)},
                                    {"C_InfoTypeID", QStringLiteral("2")}}),
                            QStringLiteral("T_Reminder"));
        };
        using TCounts = QMap<QString, int>;

        insert(1, 3);
        EXPECT_EQ(watcher.Collect(), (TCounts{{"Reminder-BOB", 1}}));
        insert(2, 2);
        EXPECT_EQ(watcher.Collect(), TCounts{}) << "a reminder of one's own posts nothing";
        // An update of BOB's reminder tells him as the insertion did; the same update of ALICE's
        // own reminder 2, further down, posts nothing.
        alice.Execute(QStringLiteral("UPDATE %1 SET %2 = 'later' WHERE C_ID = 1").arg(reminders, subject));
        EXPECT_EQ(watcher.Collect(), (TCounts{{"Reminder-BOB", 1}}));
        alice.Execute(QStringLiteral("UPDATE %1 SET %2 = 'later' WHERE C_ID = 2").arg(reminders, subject));
        EXPECT_EQ(watcher.Collect(), TCounts{});
        // Nothing arrives for work that was rolled back.
        EXPECT_THROW(alice.ExecuteAll({QStringLiteral("UPDATE %1 SET C_UserID = 4 WHERE C_ID = 1").arg(reminders),
                                       QStringLiteral("INSERT INTO %1 (C_ID) VALUES (NULL)").arg(reminders)}),
                     EFbTest);
        // The first statement would have handed reminder 1 to CAROL, but the NULL key makes the
        // second one fail and undoes both. The engine delivers events at commit, so neither CAROL
        // nor BOB hears of it.
        EXPECT_EQ(watcher.Collect(), TCounts{});
        alice.Execute(QStringLiteral("DELETE FROM %1 WHERE C_ID IN (1, 2)").arg(reminders));
        // Two reminders are deleted but one event arrives, since reminder 2 is ALICE's own. That
        // it goes to BOB also shows that the handover to CAROL was undone.
        EXPECT_EQ(watcher.Collect(), (TCounts{{"Reminder-BOB", 1}}));
        // DAVE is inactive and still gets his event: reminders go by the owner's name and not by
        // his state, unlike the sticky notes in the next test.
        insert(3, 5);
        insert(4, 1);
        EXPECT_EQ(watcher.Collect(), (TCounts{{"Reminder-DAVE", 1}, {"Reminder-SYSDBA", 1}}));
    }
}

// A note's change is announced to the users it concerns, never to the one who made it. For a
// public note these are the other active users, for a private one its last modifier.
TEST(SchemaEvents, StickyNoteChangesPostToEveryOtherActiveUserWhoSeesTheNote)
{
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        TSchemaFile file(script);
        TFbEventWatcher watcher(
            file.Path(),
            {"StickyNote-SYSDBA", "StickyNote-ALICE", "StickyNote-BOB", "StickyNote-CAROL", "StickyNote-DAVE"},
            file.IsCurrent());
        TFbTestDb& alice = file.As(QStringLiteral("ALICE"));
        using TCounts = QMap<QString, int>;
        // What a change of a public note by ALICE should post: an event for everybody but ALICE,
        // who made the change, and DAVE, who is inactive.
        const TCounts others{{"StickyNote-SYSDBA", 1}, {"StickyNote-BOB", 1}, {"StickyNote-CAROL", 1}};

        alice.InsertRow(QStringLiteral("V_StickyNote"),
                        Values({{"C_ID", "1"}, {"C_Private", "0"}, {"C_Modifier", "2"}}),
                        QStringLiteral("T_StickyNote"));
        EXPECT_EQ(watcher.Collect(), others);
        alice.InsertRow(QStringLiteral("V_StickyNote"),
                        Values({{"C_ID", "2"}, {"C_Private", "1"}, {"C_Modifier", "2"}}),
                        QStringLiteral("T_StickyNote"));
        // CAROL and SYSDBA could read this note through the view as super users, but they get no
        // event for it either.
        EXPECT_EQ(watcher.Collect(), TCounts{}) << "nobody else sees a private note of ALICE";
        // A private note of BOB's (users write only notes of their own, so the
        // administrator makes it) tells BOB alone.
        file.Admin().InsertRow(QStringLiteral("T_StickyNote"),
                               Values({{"C_ID", "3"}, {"C_Private", "1"}, {"C_Modifier", "3"}}));
        EXPECT_EQ(watcher.Collect(), (TCounts{{"StickyNote-BOB", 1}}));

        // A note turned private still tells those who saw it before.
        alice.Execute(QStringLiteral("UPDATE V_StickyNote SET C_Private = 1 WHERE C_ID = 1"));
        // The note was public before the update and is private after it. The trigger must
        // therefore look at the old row as well, or the other users would go on showing a note
        // they may no longer see.
        EXPECT_EQ(watcher.Collect(), others);
        alice.Execute(QStringLiteral("UPDATE V_StickyNote SET C_ShowOnDesktop = 1 WHERE C_ID = 1"));
        // Desktop state belongs to ALICE alone, and note 1 is private by now, so there is nobody
        // else to tell.
        EXPECT_EQ(watcher.Collect(), TCounts{});
        alice.Execute(QStringLiteral("DELETE FROM V_StickyNote WHERE C_ID = 2"));
        EXPECT_EQ(watcher.Collect(), TCounts{});
        file.As(QStringLiteral("BOB")).Execute(QStringLiteral("DELETE FROM V_StickyNote WHERE C_ID = 3"));
        // BOB deletes his own private note: the one user it concerns is the one who made the
        // change, as with ALICE's note 2 just before.
        EXPECT_EQ(watcher.Collect(), TCounts{});
        file.Admin().Execute(QStringLiteral("DELETE FROM T_StickyNote WHERE C_ID = 1"));
        // The administrator deletes ALICE's note, private since the update above. This time the
        // user who acts is not the owner, so ALICE is told, and she alone.
        EXPECT_EQ(watcher.Collect(), (TCounts{{"StickyNote-ALICE", 1}}));
    }
}

// The second argument of P_PostEvent chooses between the bare name (0) and one event per active
// user with the user's name appended (1). The third decides whether the caller is among them. Both
// may be left out and then count as 0.
TEST(SchemaEvents, PostEventProcedurePostsTheNameOrOnePerActiveUser)
{
    for (TSchemaScript script : KBothScripts) {
        SCOPED_TRACE(SchemaScriptName(script));
        TSchemaFile file(script);
        // The bare "X" is watched along with the names per user, so a call that posted both forms
        // would be noticed.
        TFbEventWatcher watcher(file.Path(), {"EventLabel", "X-SYSDBA", "X-ALICE", "X-BOB", "X-CAROL", "X-DAVE", "X"},
                                file.IsCurrent());
        TFbTestDb& alice = file.As(QStringLiteral("ALICE"));
        using TCounts = QMap<QString, int>;

        alice.Execute(QStringLiteral("EXECUTE PROCEDURE P_PostEvent('EventLabel', 0, 0)"));
        EXPECT_EQ(watcher.Collect(), (TCounts{{"EventLabel", 1}}));
        // Without the third argument the caller is skipped: ALICE gets no event. DAVE is missing
        // as well, because he is inactive.
        alice.Execute(QStringLiteral("EXECUTE PROCEDURE P_PostEvent('X', 1)"));
        EXPECT_EQ(watcher.Collect(), (TCounts{{"X-SYSDBA", 1}, {"X-BOB", 1}, {"X-CAROL", 1}}));
        // With the third argument at 1 ALICE receives her own event too; DAVE still does not.
        alice.Execute(QStringLiteral("EXECUTE PROCEDURE P_PostEvent('X', 1, 1)"));
        EXPECT_EQ(watcher.Collect(), (TCounts{{"X-SYSDBA", 1}, {"X-ALICE", 1}, {"X-BOB", 1}, {"X-CAROL", 1}}));
        // With the name alone the procedure posts "X" once and nothing per user, the same as with
        // 0 for the second argument.
        alice.Execute(QStringLiteral("EXECUTE PROCEDURE P_PostEvent('X')"));
        EXPECT_EQ(watcher.Collect(), (TCounts{{"X", 1}}));
    }
}
