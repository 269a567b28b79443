// The in-place upgrade of current-format files: which steps a stored version
// runs, what each step does to its table, and that an upgrade that stopped
// half way succeeds when it runs again. Current files are taken back to an
// older revision by the test (columns dropped, version set).

#include "FbTestDb.h"
#include "XoDBFileTestSupport.h"
#include "XoFirebirdDBFile.h"
#include "XoMinorUpgrade.h"
#include "qvFIBConnection.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each test makes a current file, alters it while it is closed through a second plain attachment,
// and then opens it through DBFile(). Opening is what runs the upgrade, so the tests of version
// handling check what Open left behind after closing the file again. The tests of single steps
// leave the version alone, so Open changes nothing there, and pass the step to RunStep on the open
// connection. The fakes for custom fields and calendars are installed before a test opens its
// file, and the replaceable upgrade procedure is put back after it.
class XoMinorUpgradeTest : public TXoDBFileTest {
protected:
    // The base set-up comes first, so the fakes installed here are the ones in force when a test
    // opens its file.
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        TXoDBFileServices::SetCustomFields(FCustomFields);
        TXoDBFileServices::SetCalendarArithmetic(FCalendars);
    }
    void TearDown() override
    {
        // The procedure is static and would outlive the test. Null selects the built-in steps
        // again, also when a test ended early with its failing procedure still set.
        TXo5FirebirdDBFile::SetMinorUpgradeProc(nullptr);
        TXoDBFileTest::TearDown();
    }

    // A closed current file with a second plain attachment.
    std::unique_ptr<TFbTestDb> Attach(const QString& APath)
    {
        // Callers hold the result in a block of its own, so that this attachment has ended before
        // DBFile() opens the same file.
        return TFbTestDb::Attach(APath, QStringLiteral("SYSDBA"));
    }
    static QString Versions(TFbTestDb& ADb)
    {
        // Joins the three numbers with dots, as in 5.2.10, so that one string comparison covers
        // the whole version.
        return ADb
            .Scalar(QStringLiteral("SELECT C_MajorVer || '.' || C_MinorVer || '.' || C_RevisionVer FROM "
                                   "T_Common"))
            .toString();
    }
    static bool HasColumn(TFbTestDb& ADb, const QString& ATable, const QString& AColumn)
    {
        // Firebird keeps unquoted names in upper case in its system tables, hence toUpper on both
        // names. A column name occurs once per table, so the count is 1 or 0.
        return ADb.Count(QStringLiteral("RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' AND RDB$FIELD_NAME = '%2'")
                             .arg(ATable.toUpper(), AColumn.toUpper())) == 1;
    }
    // Takes the attendee columns away (the views first, which list them, and
    // the task guard, which compares them: a file that old has neither).
    static void DropAttendees(TFbTestDb& ADb, const QStringList& ATables)
    {
        for (const QString& table : ATables) {
            if (table == QLatin1String("T_Task"))
                ADb.Execute(QStringLiteral("DROP TRIGGER BIUDO_Task"));
            // Cutting off the two characters of "T_" turns T_Task into V_Task. The view is
            // narrowed to three columns because Firebird refuses to drop a column that a view
            // still uses. It is left that narrow, so a test can see whether the upgrade widens it
            // again.
            const QString view = QStringLiteral("V_") + table.mid(2);
            ADb.Execute(QStringLiteral("ALTER VIEW %1 AS SELECT C_ID, C_Private, C_Modifier FROM %2").arg(view, table));
            ADb.Execute(QStringLiteral("ALTER TABLE %1 DROP C_Attendees").arg(table));
        }
    }
    // Marks that show whether steps 1 and 4 ran: one partner row (step 1
    // empties the table) and a user without the task right (step 4 adds it).
    static void AddMarks(TFbTestDb& ADb)
    {
        ADb.InsertRow(QStringLiteral("T_SyncInfo"), {{QStringLiteral("C_ID"), QStringLiteral("1")}});
        // 5 lacks the bit 0x2000 that step 4 adds, so the step would turn it into 8197.
        ADb.Execute(QStringLiteral("UPDATE T_User SET C_Rights = 5"));
    }
    static bool MarksKept(TFbTestDb& ADb)
    {
        // Both marks have to be untouched: the single partner row still there and no user with
        // rights other than 5. A change to either one gives false.
        return ADb.Count(QStringLiteral("T_SyncInfo")) == 1 &&
               ADb.Count(QStringLiteral("T_User WHERE C_Rights <> 5")) == 0;
    }

    // Runs a step in a transaction of the open file and commits.
    template <class F> void RunStep(F&& AStep)
    {
        // The step gets the connection with a transaction already begun. It may commit in between,
        // as RepairGUIDsOf does when it creates an index; the commit here covers what follows.
        TqvTransactionScope trans(*DBFile().Conn());
        AStep(DBFile().Conn());
        trans.Commit();
    }

    // The fixture shares ownership with the services, so a test can still ask a fake what happened
    // to it, as with FCalendars->Calls.
    std::shared_ptr<TFakeCustomFields> FCustomFields = std::make_shared<TFakeCustomFields>();
    std::shared_ptr<TFakeCalendarArithmetic> FCalendars = std::make_shared<TFakeCalendarArithmetic>();
};

} // namespace

TEST_F(XoMinorUpgradeTest, TheStoredVersionChoosesTheSteps)
{
    // One stored version and what opening the file must make of it. Attendees also tells the test
    // to drop the column first, so that its return proves the step ran.
    struct TCase {
        const char* Stored;
        const char* After;
        bool StepsRun;  // steps 1 and 4 (revision 0 of 5.0)
        bool Attendees; // the task attendees come back (step 9)
    };
    // Version 5.2.11 is newer than the current revision and is not taken back to 5.2.10. Version
    // 5.1.12 gets the new version number, but its marks stay, although its minor version is lower.
    // Version 5.2.9 needs the attendee step and leaves the marks alone, while 5.0.0 goes through
    // steps 1, 4 and 9.
    const TCase cases[] = {
        {"5.2.10", "5.2.10", false, false}, {"5.2.11", "5.2.11", false, false}, {"5.2.9", "5.2.10", false, true},
        {"5.1.12", "5.2.10", false, false}, {"5.0.0", "5.2.10", true, true},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        // A fresh file for each case, File1 to File5, because the upgrade has already changed the
        // one before.
        const QString path = MakeFile(QStringLiteral("File%1.cvqw").arg(++n));
        // The parts stay strings: "5.2.9" gives "5", "2" and "9", which go into the UPDATE as they
        // are.
        const QStringList version = QString::fromLatin1(c.Stored).split(QLatin1Char('.'));
        {
            std::unique_ptr<TFbTestDb> db = Attach(path);
            AddMarks(*db);
            if (c.Attendees)
                DropAttendees(*db, {QStringLiteral("T_Task")});
            db->Execute(QStringLiteral("UPDATE T_Common SET C_MajorVer = %1, C_MinorVer = %2, C_RevisionVer = %3")
                            .arg(version.at(0), version.at(1), version.at(2)));
        }
        // The upgrade happens inside Open. The file is closed straight after it, so the checks
        // read the result through an attachment that took no part in the upgrade.
        DBFile().Open(path, QString());
        DBFile().TempClose();
        std::unique_ptr<TFbTestDb> db = Attach(path);
        EXPECT_EQ(Versions(*db), QString::fromLatin1(c.After));
        EXPECT_EQ(MarksKept(*db), !c.StepsRun);
        // Holds for the whole table of cases: the column was either never dropped or has to be
        // back.
        EXPECT_TRUE(HasColumn(*db, QStringLiteral("T_Task"), QStringLiteral("C_Attendees")));
        // The view lists the table's columns again.
        if (c.Attendees) {
            // DropAttendees left V_Task with three columns, so the counts agree only if the step
            // has rebuilt the view over the full table. The names are written in upper case, as
            // the system tables hold them.
            EXPECT_EQ(db->Count(QStringLiteral("RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'V_TASK'")),
                      db->Count(QStringLiteral("RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T_TASK'")));
        }
    }
    // The steps of revision 0 wrote the custom fields and asked no calendar
    // (the file has no birthday reminders).
    EXPECT_EQ(FCalendars->Calls, 0);
}

TEST_F(XoMinorUpgradeTest, AnUpgradeThatStoppedAfterAnIntermediateCommitSucceedsWhenRunAgain)
{
    const QString path = MakeFile(QStringLiteral("Again.cvqw"));
    {
        std::unique_ptr<TFbTestDb> db = Attach(path);
        // Both tables lose their column, so the test can tell the step that was committed from the
        // one that was never reached.
        DropAttendees(*db, {QStringLiteral("T_Event"), QStringLiteral("T_Task")});
        // Only the revision goes back, giving 5.2.7, so the steps for both attendee columns are
        // still to come.
        db->Execute(QStringLiteral("UPDATE T_Common SET C_RevisionVer = 7"));
    }
    // The event attendees are added and committed, then the upgrade fails.
    TXo5FirebirdDBFile::SetMinorUpgradeProc([](TqvConnectionBase* AConn, int32_t, int32_t, int32_t, const QString&) {
        TXo5MinorUpgrade::AddCompressionFlagColumns(AConn);
        TXo5MinorUpgrade::AddEventAttendees(AConn);
        // Thrown after AddEventAttendees has committed its column. Open has to turn it into
        // EXoDBFileUpgradeFailed.
        throw EqvDBException(QStringLiteral("the power went off"));
    });
    EXPECT_THROW(DBFile().Open(path, QString()), EXoDBFileUpgradeFailed);
    {
        std::unique_ptr<TFbTestDb> db = Attach(path);
        // The version must still be the old one although a column is already in place. Otherwise
        // the next opening would skip the steps that did not run.
        EXPECT_EQ(Versions(*db), QStringLiteral("5.2.7"));
        EXPECT_TRUE(HasColumn(*db, QStringLiteral("T_Event"), QStringLiteral("C_Attendees")));
        EXPECT_FALSE(HasColumn(*db, QStringLiteral("T_Task"), QStringLiteral("C_Attendees")));
    }
    // The second opening runs the built-in steps from revision 7 again. They meet a T_Event that
    // already has C_Attendees and must get past it to reach T_Task.
    TXo5FirebirdDBFile::SetMinorUpgradeProc(nullptr);
    DBFile().Open(path, QString());
    EXPECT_TRUE(DBFile().Active());
    DBFile().TempClose();
    std::unique_ptr<TFbTestDb> db = Attach(path);
    EXPECT_EQ(Versions(*db), QStringLiteral("5.2.10"));
    EXPECT_TRUE(HasColumn(*db, QStringLiteral("T_Task"), QStringLiteral("C_Attendees")));
}

TEST_F(XoMinorUpgradeTest, SyncPartnersStayOnlyAsOneMirroredPair)
{
    // These values carry their own SQL quotes, because the INSERT below puts them in bare.
    const QString a = QStringLiteral("'{AAAAAAAA-0000-0000-0000-000000000001}'");
    const QString b = QStringLiteral("'{BBBBBBBB-0000-0000-0000-000000000002}'");
    const QString c = QStringLiteral("'{CCCCCCCC-0000-0000-0000-000000000003}'");
    const QString t1 = QStringLiteral("'2024-05-01 10:00:00'");
    struct TRow {
        QString From, To, Time;
        int Version;
    };
    struct TCase {
        const char* Name;
        QList<TRow> Rows;
        // The step keeps the rows together or removes them together, so the expected count is
        // either the number of rows or 0.
        bool Kept;
    };
    // A pair survives when the second row swaps From and To of the first and has the same time and
    // version. The failing pairs differ in one respect each: one second, version 4 instead of 3,
    // or a partner c in place of a. A third row spoils even a proper pair, and an empty table has
    // nothing to drop.
    const QList<TCase> cases = {
        {"empty", {}, true},
        {"one row", {{a, b, t1, 3}}, false},
        {"two mirrored rows", {{a, b, t1, 3}, {b, a, t1, 3}}, true},
        {"two rows, other times", {{a, b, t1, 3}, {b, a, QStringLiteral("'2024-05-01 10:00:01'"), 3}}, false},
        {"two rows, other versions", {{a, b, t1, 3}, {b, a, t1, 4}}, false},
        {"two rows, not mirrored", {{a, b, t1, 3}, {b, c, t1, 3}}, false},
        {"three rows", {{a, b, t1, 3}, {b, a, t1, 3}, {a, c, t1, 3}}, false},
    };
    const QString path = MakeFile(QStringLiteral("Sync.cvqw"));
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        {
            std::unique_ptr<TFbTestDb> db = Attach(path);
            // One file serves all the cases, so the rows that the previous case left are removed
            // first.
            db->Execute(QStringLiteral("DELETE FROM T_SyncInfo"));
            int id = 0;
            // The arg calls fill the markers in turn: the counter takes %1, the three strings
            // together %2 to %4, and the version %5.
            for (const TRow& row : test.Rows)
                db->Execute(QStringLiteral("INSERT INTO T_SyncInfo (C_ID, C_From, C_To, C_LastSyncTime, "
                                           "C_SyncVersion) VALUES (%1, %2, %3, %4, %5)")
                                .arg(++id)
                                .arg(row.From, row.To, row.Time)
                                .arg(row.Version));
        }
        // The file has the current version, so opening it runs no step and the rows reach RunStep
        // as they were inserted.
        DBFile().Open(path, QString());
        RunStep(TXo5MinorUpgrade::DropInconsistentSyncPartners);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_SyncInfo")).toInt(), test.Kept ? test.Rows.size() : 0);
        DBFile().TempClose();
    }
}

TEST_F(XoMinorUpgradeTest, GUIDsAreMadeWholeAndUnique)
{
    const QString path = MakeFile(QStringLiteral("Guid.cvqw"));
    DBFile().Open(path, QString());
    // A table as older revisions kept GUIDs, in a column that takes any length.
    Exec({QStringLiteral("CREATE TABLE T_GuidTest (C_ID INTEGER NOT NULL PRIMARY KEY, C_GUID VARCHAR(60))")});
    const QString shared = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    // Rows 1 to 3 share one GUID, row 4 has two characters too many, row 5 breaks off in the
    // middle, and row 6 is whole and unique.
    Exec({
        QStringLiteral("INSERT INTO T_GuidTest VALUES (1, '%1')").arg(shared),
        QStringLiteral("INSERT INTO T_GuidTest VALUES (2, '%1')").arg(shared),
        QStringLiteral("INSERT INTO T_GuidTest VALUES (3, '%1')").arg(shared),
        QStringLiteral("INSERT INTO T_GuidTest VALUES (4, '{AAAAAAAA-2222-3333-4444-555555555555}XY')"),
        QStringLiteral("INSERT INTO T_GuidTest VALUES (5, '{BBBBBBBB-2222-3333}')"),
        QStringLiteral("INSERT INTO T_GuidTest VALUES (6, '{CCCCCCCC-2222-3333-4444-555555555555}')"),
    });
    // The name drops "T_", goes to upper case and is set between "I_" and "_GUID". T_GuidTest
    // therefore gets I_GUIDTEST_GUID, the index looked for below.
    EXPECT_EQ(TXo5MinorUpgrade::GUIDIndexName(QStringLiteral("T_FavoriteURL")), QStringLiteral("I_FAVORITEURL_GUID"));

    RunStep([](TqvConnectionBase* AConn) { TXo5MinorUpgrade::RepairGUIDsOf(AConn, QStringLiteral("T_GuidTest")); });
    auto guid = [this](int AID) {
        return Scalar(QStringLiteral("SELECT C_GUID FROM T_GuidTest WHERE C_ID = %1").arg(AID)).toString();
    };
    // Upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12 within braces, 38 characters in
    // all.
    const QRegularExpression form(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"));
    // The first holder of a shared GUID keeps it, and the later ones get new values that must also
    // differ from one another.
    EXPECT_EQ(guid(1), shared);
    EXPECT_NE(guid(2), shared);
    EXPECT_NE(guid(3), shared);
    EXPECT_NE(guid(2), guid(3));
    // An overlong value is cut from 40 to 38 characters and keeps its identity.
    EXPECT_EQ(guid(4), QStringLiteral("{AAAAAAAA-2222-3333-4444-555555555555}"));
    // Nothing says what a broken-off value should become, so just its form is checked.
    EXPECT_TRUE(form.match(guid(5)).hasMatch()) << guid(5).toStdString();
    EXPECT_EQ(guid(6), QStringLiteral("{CCCCCCCC-2222-3333-4444-555555555555}"));
    for (int id : {2, 3})
        EXPECT_TRUE(form.match(guid(id)).hasMatch());
    EXPECT_TRUE(TXo5MinorUpgrade::IndexExists(DBFile().Conn(), QStringLiteral("I_GUIDTEST_GUID")));

    // A created index is committed with the work before it; an existing one is
    // not created again, and nothing is committed for it.
    auto markKeptAfterRollback = [this] {
        // Row 99 serves as a probe. It is inserted in an open transaction that is rolled back
        // after the repair, so it can survive only if the repair committed on the way. It is
        // deleted afterwards, which lets the next call use the same primary key.
        TqvConnectionBase* conn = DBFile().Conn();
        conn->BeginTrans();
        conn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_GuidTest VALUES (99, NULL)"));
        TXo5MinorUpgrade::RepairGUIDsOf(conn, QStringLiteral("T_GuidTest"));
        conn->RollbackTrans();
        const bool kept = Scalar(QStringLiteral("SELECT COUNT(*) FROM T_GuidTest WHERE C_ID = 99")).toInt() == 1;
        Exec({QStringLiteral("DELETE FROM T_GuidTest WHERE C_ID = 99")});
        return kept;
    };
    // RunStep above has already created the index, so this repair commits nothing and the probe
    // row goes with the rollback.
    EXPECT_FALSE(markKeptAfterRollback());
    // Without the index the repair creates it again, and the commit that goes with it keeps the
    // probe row.
    Exec({QStringLiteral("DROP INDEX I_GUIDTEST_GUID")});
    EXPECT_TRUE(markKeptAfterRollback());
}

TEST_F(XoMinorUpgradeTest, RightsAndAnniversarySubjects)
{
    const QString path = MakeFile(QStringLiteral("Steps.cvqw"));
    {
        std::unique_ptr<TFbTestDb> db = Attach(path);
        db->Execute(QStringLiteral("UPDATE T_User SET C_Rights = 5 WHERE C_ID = 1"));
        // User 2 already has the bit 0x2000 next to 0x40, so the step must leave this value, 8256,
        // unchanged.
        db->InsertRow(QStringLiteral("T_User"),
                      {{QStringLiteral("C_ID"), QStringLiteral("2")},
                       {QStringLiteral("C_Name"), QStringLiteral("'JANE'")},
                       {QStringLiteral("C_Rights"), QStringLiteral("%1").arg(0x2000 | 0x40)}});
        // Birthday events recurring every year since 1990 (Gregorian, then
        // lunar), with reminders scheduled in 2020.
        int id = 0;
        // The event ID equals the calendar ID, 1 or 2, which the reminders below use to pick their
        // event.
        for (int calendar : {1, 2}) {
            ++id;
            db->InsertRow(QStringLiteral("T_Event"),
                          {{QStringLiteral("C_ID"), QString::number(id)},
                           {QStringLiteral("C_LabelID"), QStringLiteral("9")},
                           {QStringLiteral("C_CalendarID"), QString::number(calendar)},
                           {QStringLiteral("C_AllDayFlag"), QStringLiteral("1")},
                           {QStringLiteral("C_RecurrencePattern"), QStringLiteral("4")},
                           {QStringLiteral("C_RecurrenceFrequency"), QStringLiteral("1")},
                           {QStringLiteral("C_RecurrenceSubPattern"), QStringLiteral("0")},
                           {QStringLiteral("C_RecurrenceStartDate"), QStringLiteral("'1990-03-04'")}});
        }
        // The subjects cover a wrong number to replace, no number at all, and two numbers in
        // brackets of which the last alone may change. The SQL quotes are part of the text.
        const struct {
            int Event;
            const char* Subject;
        } reminders[] = {{1, "'Birthday of Ann (3)'"}, {1, "'Birthday of Bob'"}, {2, "'Lunar (1) (7)'"}};
        int reminder = 0;
        for (const auto& r : reminders)
            db->InsertRow(QStringLiteral("T_Reminder"),
                          {{QStringLiteral("C_ID"), QString::number(++reminder)},
                           {QStringLiteral("C_InfoTypeID"), QStringLiteral("2")},
                           {QStringLiteral("C_InfoID"), QString::number(r.Event)},
                           {QStringLiteral("C_AllDayFlag"), QStringLiteral("1")},
                           {QStringLiteral("C_Subject"), QLatin1String(r.Subject)},
                           {QStringLiteral("C_ScheduledTime"), QStringLiteral("'2020-03-04 09:30:00'")}});
    }
    DBFile().Open(path, QString());
    RunStep(TXo5MinorUpgrade::GrantEditTaskAssignedByOthers);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Rights FROM T_User WHERE C_ID = 1")).toInt(), 5 | 0x2000);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Rights FROM T_User WHERE C_ID = 2")).toInt(), 0x2000 | 0x40);

    RunStep(TXo5MinorUpgrade::RenumberAnniversarySubjects);
    auto subject = [this](int AID) {
        return Scalar(QStringLiteral("SELECT C_Subject FROM T_Reminder WHERE C_ID = %1").arg(AID)).toString();
    };
    // Scheduled in 2020 for a start in 1990, which gives 30. The old (3) is replaced, and Bob's
    // subject, which had no number, gets one appended.
    EXPECT_EQ(subject(1), QStringLiteral("Birthday of Ann (30)"));
    EXPECT_EQ(subject(2), QStringLiteral("Birthday of Bob (30)"));
    // The fake lunar calendar counts one year more.
    EXPECT_EQ(subject(3), QStringLiteral("Lunar (1) (31)"));
    // Running the step again gives the same subjects.
    RunStep(TXo5MinorUpgrade::RenumberAnniversarySubjects);
    // The (30) of the first run is taken for the old number and replaced, so no second one is
    // appended.
    EXPECT_EQ(subject(1), QStringLiteral("Birthday of Ann (30)"));
}

TEST_F(XoMinorUpgradeTest, AnniversarySubjectsKeepTheirPercentSigns)
{
    const QString path = MakeFile(QStringLiteral("Percent.cvqw"));
    // %1, %2 and %3 look like the place markers of QString::arg. They would be swallowed or filled
    // if a subject went through arg before the next value. The apostrophe tests the quoting in the
    // step's own SQL.
    const QStringList subjects = {QStringLiteral("100%2 off"), QStringLiteral("Sale %1 today"),
                                  QStringLiteral("O'Brien %% %3%1 (2)")};
    {
        std::unique_ptr<TFbTestDb> db = Attach(path);
        db->InsertRow(QStringLiteral("T_Event"),
                      {{QStringLiteral("C_ID"), QStringLiteral("1")},
                       {QStringLiteral("C_LabelID"), QStringLiteral("10")},
                       {QStringLiteral("C_CalendarID"), QStringLiteral("1")},
                       {QStringLiteral("C_AllDayFlag"), QStringLiteral("1")},
                       {QStringLiteral("C_RecurrencePattern"), QStringLiteral("4")},
                       {QStringLiteral("C_RecurrenceFrequency"), QStringLiteral("1")},
                       {QStringLiteral("C_RecurrenceSubPattern"), QStringLiteral("0")},
                       {QStringLiteral("C_RecurrenceStartDate"), QStringLiteral("'2000-01-01'")}});
        int id = 0;
        // Quotes are added by joining strings, and an apostrophe is doubled, so O'Brien arrives in
        // the table with a single one.
        for (const QString& subject : subjects)
            db->InsertRow(QStringLiteral("T_Reminder"),
                          {{QStringLiteral("C_ID"), QString::number(++id)},
                           {QStringLiteral("C_InfoTypeID"), QStringLiteral("2")},
                           {QStringLiteral("C_InfoID"), QStringLiteral("1")},
                           {QStringLiteral("C_AllDayFlag"), QStringLiteral("1")},
                           {QStringLiteral("C_Subject"),
                            QLatin1Char('\'') + QString(subject).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                QLatin1Char('\'')},
                           {QStringLiteral("C_ScheduledTime"), QStringLiteral("'2021-01-01 09:00:00'")}});
    }
    DBFile().Open(path, QString());
    ASSERT_NO_THROW(RunStep(TXo5MinorUpgrade::RenumberAnniversarySubjects));
    QStringList renumbered;
    IDataSetSourcePtr rows =
        DBFile().Conn()->ExecuteReader(QStringLiteral("SELECT C_Subject FROM T_Reminder ORDER BY C_ID"));
    // Read in the order of C_ID, which is the order of the subjects list, so the two lists can be
    // compared whole.
    for (rows->First(); !rows->Eof(); rows->Next())
        renumbered << rows->Fields()[0]->AsString();
    // 2021 less 2000 gives 21. It replaces the (2) of the last subject and is appended to the
    // other two.
    EXPECT_EQ(renumbered, QStringList({QStringLiteral("100%2 off (21)"), QStringLiteral("Sale %1 today (21)"),
                                       QStringLiteral("O'Brien %% %3%1 (21)")}));
}
