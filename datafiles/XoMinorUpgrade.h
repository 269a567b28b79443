#pragma once

// The in-place upgrade of a current-format data file written by an earlier
// release of the same major format (TXo5FirebirdDBFile::MinorUpgrade): a fixed
// sequence of schema and data steps, each chosen by the stored revision alone.
//
// Every step can run again on a file where it ran before (fully or in part):
// a column or index is added only when the catalogue does not list it yet, and
// the data steps give the same result a second time. So a file whose upgrade
// failed after one of the intermediate commits (which Firebird needs before a
// new column is used) is upgraded by the next open.

#include "DateTimeCore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class TqvConnectionBase;

class TXo5MinorUpgrade {
public:
    // Runs the steps due for a file stored at revision ARevision on AConn,
    // which is inside a transaction; some steps commit it and begin another.
    static void Run(TqvConnectionBase* AConn, int32_t ARevision);

    // ---- The steps, in order (revision below which each runs)
    // 1 (1): empties T_SyncInfo unless it holds exactly one mirrored pair.
    static void DropInconsistentSyncPartners(TqvConnectionBase* AConn);
    // 2 (2): the GUID index of each of the GUIDTables and unique, whole GUIDs,
    // in the busy window.
    static void RepairGUIDs(TqvConnectionBase* AConn);
    // The same for one table: creates its index when missing (and commits
    // then), cuts GUIDs longer than 38 characters, and gives the higher keys of
    // equal GUIDs and every GUID of another length a new GUID.
    static void RepairGUIDsOf(TqvConnectionBase* AConn, const QString& ATableName);
    // 3 (3): the definitions of the eight contact custom fields, titled from
    // the shared file options.
    static void CreateContactCustomFields(TqvConnectionBase* AConn);
    // 4 (4): every user may edit tasks assigned by other users.
    static void GrantEditTaskAssignedByOthers(TqvConnectionBase* AConn);
    // 5 (6): the number of years at the end of the subjects of birthday and
    // anniversary reminders, counted in the event's calendar.
    static void RenumberAnniversarySubjects(TqvConnectionBase* AConn);
    // 6 (7): the work and billing columns of tasks.
    static void AddTaskWorkColumns(TqvConnectionBase* AConn);
    // 7 (8): the "IsCompressed" companions of the compressed blob columns.
    static void AddCompressionFlagColumns(TqvConnectionBase* AConn);
    // 8 (9) and 9 (10): the attendees of events and of tasks.
    static void AddEventAttendees(TqvConnectionBase* AConn);
    static void AddTaskAttendees(TqvConnectionBase* AConn);
    // 10 (at every revision, and when a file of the current revision that
    // lacks it or has an earlier form of it is opened): the record rights kept
    // by the database itself, with the rights over groups, labels and the
    // category list. The objects and their grants are taken from the
    // current schema script: a missing object is made, a procedure or trigger
    // whose stored definition differs from the script's is replaced by it, the
    // triggers that must fire after the guard's are moved to their place,
    // users who are not super users lose the right to read the event and task
    // tables and every right on the tables of the parts of records (they work
    // through the views), and every user gets the views of those parts.
    static void AddRecordRights(TqvConnectionBase* AConn);
    // Whether any object, trigger place, definition or privilege of step 10
    // is missing or of an earlier form.
    static bool RecordRightsMissing(TqvConnectionBase* AConn);

    // ---- Parts of the steps
    // The fourteen tables whose rows carry a GUID, in the order step 2 works.
    static QStringList GUIDTables();
    // "I" + the table name without its first character, upper-cased, + "_GUID".
    static QString GUIDIndexName(const QString& ATableName);
    // The subject with its trailing " (n)" replaced by " (AYears)".
    static QString RenumberedSubject(const QString& ASubject, int32_t AYears);
    // Whether the catalogue lists the column (names as the catalogue keeps
    // them: letter case ignored for names made without quotes).
    static bool ColumnExists(TqvConnectionBase* AConn, const QString& ATableName, const QString& AColumnName);
    static bool IndexExists(TqvConnectionBase* AConn, const QString& AIndexName);
    // "ALTER TABLE ATableName ADD AColumnName ADefinition" unless the column exists.
    static void AddColumn(TqvConnectionBase* AConn, const QString& ATableName, const QString& AColumnName,
                          const QString& ADefinition);
    // Has the per-user view of a table list the table's columns again.
    static void RefreshView(TqvConnectionBase* AConn, const QString& ATableName);
    // Commits the work so far and begins a new transaction (nothing outside a
    // transaction).
    static void CommitWork(TqvConnectionBase* AConn);

    // An object of the schema: its kind as CREATE names it ("EXCEPTION",
    // "TABLE", "VIEW", "PROCEDURE", "TRIGGER") and its name.
    struct TSchemaObject {
        QString Kind;
        QString Name;
        bool operator==(const TSchemaObject&) const = default;
    };
    // The objects of step 10 in the order they are made: the exception of a
    // refused write, the table that marks the writes of the schema's own
    // triggers, the checking procedures, the triggers (of the records, of the
    // parts of records, of groups, labels and the category list, and the one
    // that checks a transaction's cut contact links when it commits) and the
    // views of the parts of records.
    static QList<TSchemaObject> RecordRightsObjects();
    // The existing triggers that step 10 moves to position 1, so that the
    // guard's triggers at position 0 fire first.
    static QStringList RecordRightsLaterTriggers();
    // The existing triggers whose definition step 10 changes: the record
    // triggers that remove a record's attachments mark that as a write of the
    // schema's own.
    static QStringList RecordRightsChangedTriggers();
    // The procedures and triggers whose definitions step 10 keeps as the
    // script has them: those of RecordRightsObjects, then the changed ones.
    static QList<TSchemaObject> RecordRightsDefinitions();
    // Whether the stored definition of an existing procedure or trigger
    // differs from its CREATE statement among AStatements (compared from the
    // AS that ends the header, white space aside).
    static bool DefinitionDiffers(TqvConnectionBase* AConn, const QStringList& AStatements,
                                  const TSchemaObject& AObject);
    // The body of a definition: a CREATE statement or a stored source from
    // the AS that ends the header, each run of white space one blank.
    static QString DefinitionBody(const QString& ASource);
    // The users who are not super users and may still read T_Event or T_Task,
    // or have any right on a table of PartRowsTables.
    static QStringList BaseTableReaders(TqvConnectionBase* AConn);
    // The users of the file (but the administrator) who may not read every
    // view of TXoDBFileBase::PartRowsViews and SharedRowsViews.
    static QStringList UsersWithoutPartRowsViews(TqvConnectionBase* AConn);
    // The tables that hold parts of records (TXoDBFileBase::PartRowsViews).
    static QStringList PartRowsTables();
    // The tables that only the administrator and the schema's own triggers
    // write: the sounds, the records of synchronisations (a file is
    // synchronised only while the administrator is its one user) and the log
    // of deleted records; and the tables of groups and labels, which users
    // write through their views (TXoDBFileBase::SharedRowsViews). Users who
    // are not super users read them, and may not update them, which would
    // also let them lock their rows ("SELECT ... WITH LOCK").
    static QStringList ReadOnlySharedTables();
    // The users who are not super users and have any right but reading on a
    // table of ReadOnlySharedTables.
    static QStringList ReadOnlySharedTableWriters(TqvConnectionBase* AConn);
    // The statements of the current schema script.
    static QStringList CurrentSchemaStatements();
    // The record kinds with a table of their own, in the order of their
    // triggers in the script.
    static const QList<const char*>& RecordKinds();
    static bool SchemaObjectExists(TqvConnectionBase* AConn, const TSchemaObject& AObject);
    // The statements of step 10 in a schema script's statements: the CREATE
    // statement of each object (a missing one raises) and the GRANT statements
    // to the procedure and triggers among them.
    static QString CreateStatementOf(const QStringList& AStatements, const TSchemaObject& AObject);
    static QStringList RecordRightsGrants(const QStringList& AStatements);

    // The right to edit tasks assigned by other users in C_Rights.
    static constexpr int32_t CanEditTaskAssignedByOtherUserBit = 0x2000;
};
