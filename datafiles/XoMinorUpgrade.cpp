/*
 * Brings a Firebird data file of the current format up to date in place. Run takes the steps in
 * order, leaves out those the file's revision already covers, and ends with the record rights,
 * which go by the state of the schema instead of the revision. The steps keep no state between
 * them: all they share is the connection and, through it, the open transaction. Steps that add
 * columns or an index commit halfway and go on in a new transaction, so a later failure cannot
 * undo them; they therefore look at the catalogue first and can be run again.
 */
#include "XoMinorUpgrade.h"

#include "FileOptions.h"
#include "Format.h"
#include "XoDBFileBase.h"
#include "XoDBFileSQLProvider.h"
#include "XoDBFileServices.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvDateUtils.h"
#include "qvSQLScript.h"
#include "qvUtils.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

// The record-kind number of events and the keys of the default labels of
// birthdays and anniversaries.
constexpr int32_t EventInfoTypeID = 2;
constexpr int32_t BirthdayLabelID = 9;
constexpr int32_t AnniversaryLabelID = 10;
// Annually, every year, on one day of the month.
constexpr int32_t AnnuallyPattern = 4;
constexpr int32_t EveryYear = 1;
constexpr int32_t OneDayOfMonthSubPattern = 0;

// The values of the row do not matter, so callers select a constant or whatever is at hand; an
// empty answer has Eof set right after First.
bool HasRow(TqvConnectionBase* AConn, const QString& ASQL)
{
    IDataSetSourcePtr rows = AConn->ExecuteReader(ASQL);
    rows->First();
    return !rows->Eof();
}

// The keys the statement answers in its first column, in order.
QList<int32_t> Keys(TqvConnectionBase* AConn, const QString& ASQL)
{
    // The whole answer is collected before the caller starts its updates, so the rows are not read
    // from a table while it is being changed. A key can come back more than once when the
    // statement is a join.
    QList<int32_t> keys;
    IDataSetSourcePtr rows = AConn->ExecuteReader(ASQL);
    for (rows->First(); !rows->Eof(); rows->Next())
        keys << rows->Fields()[0]->AsInteger();
    return keys;
}

void GiveNewGUID(TqvConnectionBase* AConn, const QString& ATableName, int32_t AKey)
{
    // The first arg call fills %1 and %2 in one pass and leaves %3, the lowest marker still open,
    // for the key.
    AConn->ExecuteNonQuery(QStringLiteral("update %1 set c_guid = %2 where c_id = %3")
                               .arg(ATableName, AConn->StrToSQL(TqvUtils::GetNewGUIDAsString()))
                               .arg(AKey));
}

// Whether a trigger fires at position 0 (first among the triggers of its table).
bool FiresAtFirstPosition(TqvConnectionBase* AConn, const QString& ATriggerName)
{
    // A trigger that does not exist gives no row and so counts as not firing first; ALTER TRIGGER
    // is then never tried on it. Unquoted names are stored in upper case, hence toUpper.
    return HasRow(AConn, QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = %1 AND "
                                        "RDB$TRIGGER_SEQUENCE = 0")
                             .arg(AConn->StrToSQL(ATriggerName.toUpper())));
}

// Names as the catalogue keeps them, quoted for an IN list.
QString CatalogueNames(const QStringList& ANames)
{
    // The names are put between quotes as they are, without escaping, so pass only names from the
    // class's own lists, not text from a file or a user.
    QStringList quoted;
    for (const QString& name : ANames)
        quoted << QLatin1Char('\'') + name.toUpper() + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

// The per-user view of a table: "T_Task" has "V_Task".
QString ViewOf(const QString& ATableName)
{
    return QStringLiteral("V_") + ATableName.mid(2);
}

} // namespace

// ARevision is the revision the file has now, and each limit is the revision that brought the step
// in. A file at revision 4 or 5 starts with RenumberAnniversarySubjects, since no step belongs to
// revision 5; a file at 9 gets only AddTaskAttendees and the record rights. AddRecordRights stays
// last because it installs definitions from the current schema script, which may name columns that
// the steps before it add.
void TXo5MinorUpgrade::Run(TqvConnectionBase* AConn, int32_t ARevision)
{
    if (ARevision < 1)
        DropInconsistentSyncPartners(AConn);
    if (ARevision < 2)
        RepairGUIDs(AConn);
    if (ARevision < 3)
        CreateContactCustomFields(AConn);
    if (ARevision < 4)
        GrantEditTaskAssignedByOthers(AConn);
    if (ARevision < 6)
        RenumberAnniversarySubjects(AConn);
    if (ARevision < 7)
        AddTaskWorkColumns(AConn);
    if (ARevision < 8)
        AddCompressionFlagColumns(AConn);
    if (ARevision < 9)
        AddEventAttendees(AConn);
    if (ARevision < 10)
        AddTaskAttendees(AConn);
    AddRecordRights(AConn);
}

// ---- Step 1 ---------------------------------------------------------------------------------------

void TXo5MinorUpgrade::DropInconsistentSyncPartners(TqvConnectionBase* AConn)
{
    // The table is kept only when it is empty or holds exactly two rows that mirror each other: A
    // to B and B to A, with the same last time and the same version. One row, three rows, or a
    // pair whose versions are 4 and 5 make the step delete all rows, not just the odd one.
    IDataSetSourcePtr rows = AConn->ExecuteOffline(QStringLiteral("SELECT * FROM T_SyncInfo"));
    TDataSet* set = rows->DataSet();
    if (set->IsEmpty())
        return;
    bool consistent = false;
    if (set->RecordCount() == 2) {
        // The first row's values are copied out because Next moves the same data set on to the
        // second row, and FieldByName then answers for that one.
        set->First();
        const QString from1 = set->FieldByName(QStringLiteral("C_From")).AsString();
        const QString to1 = set->FieldByName(QStringLiteral("C_To")).AsString();
        const TDateTime time1 = set->FieldByName(QStringLiteral("C_LastSyncTime")).AsDateTime();
        const int32_t version1 = set->FieldByName(QStringLiteral("C_SyncVersion")).AsInteger();
        set->Next();
        consistent = from1 == set->FieldByName(QStringLiteral("C_To")).AsString() &&
                     to1 == set->FieldByName(QStringLiteral("C_From")).AsString() &&
                     TDateUtils::SameDateTime(time1, set->FieldByName(QStringLiteral("C_LastSyncTime")).AsDateTime()) &&
                     version1 == set->FieldByName(QStringLiteral("C_SyncVersion")).AsInteger();
    }
    if (!consistent)
        AConn->ExecuteNonQuery(QStringLiteral("DELETE FROM T_SyncInfo"));
}

// ---- Step 2 ---------------------------------------------------------------------------------------

QStringList TXo5MinorUpgrade::GUIDTables()
{
    return {QStringLiteral("T_Folder"),     QStringLiteral("T_Contact"),     QStringLiteral("T_Event"),
            QStringLiteral("T_EventItem"),  QStringLiteral("T_Task"),        QStringLiteral("T_Reminder"),
            QStringLiteral("T_Diary"),      QStringLiteral("T_StickyNote"),  QStringLiteral("T_Note"),
            QStringLiteral("T_Password"),   QStringLiteral("T_SoftRegCode"), QStringLiteral("T_EmailAccount"),
            QStringLiteral("T_FTPAccount"), QStringLiteral("T_FavoriteURL")};
}

// "T_Contact" gives "I_CONTACT_GUID". The result has to be in upper case: CREATE INDEX with an
// unquoted name stores it that way, and IndexExists compares the name as it is passed, without
// changing its case.
QString TXo5MinorUpgrade::GUIDIndexName(const QString& ATableName)
{
    return QStringLiteral("I") + ATableName.mid(1).toUpper() + QStringLiteral("_GUID");
}

void TXo5MinorUpgrade::RepairGUIDs(TqvConnectionBase* AConn)
{
    const QStringList tables = GUIDTables();
    // The work holds the table list by reference, so it has to be finished before this method
    // returns. Progress is reported after each table as the number done out of the total, and left
    // out when no progress procedure is given, as when there is no user interface.
    auto work = [AConn, &tables](const TXoProgressProc& AProgress) {
        for (int i = 0; i < tables.size(); ++i) {
            RepairGUIDsOf(AConn, tables.at(i));
            if (AProgress)
                AProgress(i + 1, static_cast<int>(tables.size()));
        }
    };
    if (IXoDBFileUpgradeUI* ui = TXoDBFileServices::UpgradeUI())
        ui->RunBusy(TXoRSStore::Sole()->UpgradingFilePrompt(), work);
    else
        work(TXoProgressProc());
}

// The order of the repairs matters. Cutting long values to 38 characters, the length of a GUID in
// braces, can make two of them equal, so duplicates are looked for after it. Values of a wrong
// length are replaced last; by then only shorter ones are left. Rows whose C_GUID is NULL meet
// none of the conditions and stay as they are.
void TXo5MinorUpgrade::RepairGUIDsOf(TqvConnectionBase* AConn, const QString& ATableName)
{
    const QString index = GUIDIndexName(ATableName);
    // The index spares the self-join below from comparing each row with all others. Firebird
    // builds an index when the transaction commits, so the work is committed before the index is
    // needed.
    if (!IndexExists(AConn, index)) {
        AConn->ExecuteNonQuery(QStringLiteral("CREATE INDEX %1 ON %2 (C_GUID)").arg(index, ATableName));
        if (AConn->InTransaction())
            CommitWork(AConn);
    }
    AConn->ExecuteNonQuery(
        QStringLiteral("update %1 set c_guid = SUBSTRING(c_guid FROM 1 FOR 38) where CHAR_LENGTH(c_guid) > 38")
            .arg(ATableName));
    // The row with the lowest key keeps its GUID. With keys 5, 8 and 9 sharing one value, the join
    // answers the pairs (8,5), (9,5) and (9,8), so the list holds 8 once and 9 twice; 9 then gets
    // a new GUID two times, and the last one stays.
    const QList<int32_t> duplicates =
        Keys(AConn, QStringLiteral("select t1.c_id from %1 t1, %1 t2 where t1.c_guid = t2.c_guid and t1.c_id > t2.c_id")
                        .arg(ATableName));
    for (int32_t key : duplicates)
        GiveNewGUID(AConn, ATableName, key);
    const QList<int32_t> wrongLengths =
        Keys(AConn, QStringLiteral("select c_id from %1 where CHAR_LENGTH(c_guid) <> 38").arg(ATableName));
    for (int32_t key : wrongLengths)
        GiveNewGUID(AConn, ATableName, key);
}

// ---- Step 3 ---------------------------------------------------------------------------------------

void TXo5MinorUpgrade::CreateContactCustomFields(TqvConnectionBase* AConn)
{
    // The service is asked for before anything is read or written, so a program that has not
    // registered the custom fields fails here with the table unchanged.
    IXoCustomFields* customFields = TXoDBFileServices::CustomFields();
    if (!customFields)
        throw EInvalidOperation(QStringLiteral("The custom fields are not registered"));
    TGlobalFileOptions options;
    options.Init(AConn);
    const TGlobalGeneralFileOptions* shared = options.GeneralFileOptionsObj();
    QStringList titles;
    // The titles are read by property name, ContactCustomField1Name to ContactCustomField8Name,
    // and their place in the list carries the number. A property the object does not have would
    // give an empty title instead of an error, so a renamed property would go unnoticed here.
    for (int i = 1; i <= 8; ++i)
        titles << shared->property(QStringLiteral("ContactCustomField%1Name").arg(i).toLatin1().constData()).toString();
    // There is no WHERE, so the text goes into each row of the table, and none is added when the
    // table is empty.
    AConn->ExecuteNonQuery(QStringLiteral("UPDATE T_GlobalFileOptions SET C_CustomFields = %1")
                               .arg(AConn->StrToSQL(customFields->ContactCustomFieldsText(titles))));
}

// ---- Step 4 ---------------------------------------------------------------------------------------

void TXo5MinorUpgrade::GrantEditTaskAssignedByOthers(TqvConnectionBase* AConn)
{
    // The bit is added with OR to the rights of each user, super users included. The other rights
    // stay as they are, and a second run changes nothing.
    IDataSetSourcePtr users = AConn->ExecuteOnline(QStringLiteral("SELECT * FROM T_User"));
    for (users->First(); !users->Eof(); users->Next()) {
        TField& rights = users->FieldByName(QStringLiteral("C_Rights"));
        users->Edit();
        rights.SetAsInteger(rights.AsInteger() | CanEditTaskAssignedByOtherUserBit);
        users->Post();
    }
}

// ---- Step 5 ---------------------------------------------------------------------------------------

QString TXo5MinorUpgrade::RenumberedSubject(const QString& ASubject, int32_t AYears)
{
    // Only a number in parentheses at the very end, with a blank before it, is taken for the old
    // count: "Anna (12)" with 13 years becomes "Anna (13)", and "Team (2) (12)" becomes "Team (2)
    // (13)". A subject without such an ending, like "Anna(12)", just gets the new count added.
    static const QRegularExpression number(QStringLiteral(" \\(\\d+\\)$"));
    QString subject = ASubject;
    subject.replace(number, QString());
    return subject + QStringLiteral(" (%1)").arg(AYears);
}

// Works on reminders of all-day events that carry the default birthday or anniversary label and
// recur each year on one day of the month. Other intervals and patterns are left alone. The count
// is worked out anew from the dates; the number now in the subject is not used.
void TXo5MinorUpgrade::RenumberAnniversarySubjects(TqvConnectionBase* AConn)
{
    // Checked before the query, so a program without the calendar systems fails even for a file
    // that has no such reminders.
    IXoCalendarArithmetic* calendars = TXoDBFileServices::CalendarArithmetic();
    if (!calendars)
        throw EInvalidOperation(QStringLiteral("The calendar systems are not registered"));
    // All columns of the reminder are selected but just two of the event, so C_ID and C_Subject in
    // the answer are the reminder's. Selecting T2.* as well would make these names ambiguous, and
    // the update below could hit the wrong row.
    const QString sql =
        QStringLiteral("SELECT T1.*,T2.C_RecurrenceStartDate,T2.C_CalendarID FROM T_Reminder T1, T_Event T2 WHERE "
                       "T1.C_InfoTypeID=%1 AND T1.C_InfoID=T2.C_ID AND (T2.C_LabelID=%2 OR T2.C_LabelID=%3) AND "
                       "T1.C_AllDayFlag=%4 AND T2.C_AllDayFlag=%5 AND T2.C_RecurrencePattern=%6 AND "
                       "T2.C_RecurrenceFrequency=%7 AND T2.C_RecurrenceSubPattern=%8")
            .arg(EventInfoTypeID)
            .arg(BirthdayLabelID)
            .arg(AnniversaryLabelID)
            .arg(AConn->BoolToSQL(true), AConn->BoolToSQL(true))
            .arg(AnnuallyPattern)
            .arg(EveryYear)
            .arg(OneDayOfMonthSubPattern);
    IDataSetSourcePtr rows = AConn->ExecuteOffline(sql);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Calendar 1 is Gregorian, and any other number is counted in the lunar calendar. The
        // calendar matters because a lunar date falls on a different Gregorian day each year, so
        // counting in the wrong one can be a year off near the anniversary.
        const TXoCalendarSystem calendar = rows->FieldByName(QStringLiteral("C_CalendarID")).AsInteger() == 1
                                               ? TXoCalendarSystem::csGregorian
                                               : TXoCalendarSystem::csLunar;
        // DateOf drops the time of the reminder, so that the count goes by whole days and does not
        // depend on the hour at which the reminder is due.
        const int32_t years = calendars->YearsBetween(
            calendar, TDateUtils::DateOf(rows->FieldByName(QStringLiteral("C_ScheduledTime")).AsDateTime()),
            rows->FieldByName(QStringLiteral("C_RecurrenceStartDate")).AsDateTime());
        const QString subject = RenumberedSubject(rows->FieldByName(QStringLiteral("C_Subject")).AsString(), years);
        // One substitution of both values: a "%1" in the subject stays text.
        AConn->ExecuteNonQuery(
            QStringLiteral("UPDATE T_Reminder SET C_Subject=%1 WHERE C_ID=%2")
                .arg(AConn->StrToSQL(subject), AConn->IntToSQL(rows->FieldByName(QStringLiteral("C_ID")).AsInteger())));
    }
}

// ---- Steps 6 to 9 ---------------------------------------------------------------------------------

void TXo5MinorUpgrade::AddTaskWorkColumns(TqvConnectionBase* AConn)
{
    const QString task = QStringLiteral("T_Task");
    AddColumn(AConn, task, QStringLiteral("C_TotalWorkMinutes"), QStringLiteral("INT"));
    AddColumn(AConn, task, QStringLiteral("C_ActualWorkMinutes"), QStringLiteral("INT"));
    AddColumn(AConn, task, QStringLiteral("C_Mileage"), QStringLiteral("VARCHAR(256) CHARACTER SET UTF8"));
    AddColumn(AConn, task, QStringLiteral("C_BillingInformation"), QStringLiteral("VARCHAR(256) CHARACTER SET UTF8"));
    AddColumn(AConn, task, QStringLiteral("C_Company"), QStringLiteral("VARCHAR(256) CHARACTER SET UTF8"));
    // One commit serves all five columns. It has to come before the view is rebuilt, because
    // Firebird completes changes to a table at commit and the view has to see the new columns.
    CommitWork(AConn);
    RefreshView(AConn, task);
}

// The flag is NOT NULL with the default 0, so rows stored before the upgrade read as not
// compressed, which is what their contents are. The column is named after the field it describes,
// so C_DataIsCompressed, C_CommentIsCompressed and C_ContentIsCompressed go with different tables;
// a new entry needs the name that fits its table.
void TXo5MinorUpgrade::AddCompressionFlagColumns(TqvConnectionBase* AConn)
{
    static const std::pair<const char*, const char*> columns[] = {
        {"T_Attachment", "C_DataIsCompressed"},      {"T_Contact", "C_CommentIsCompressed"},
        {"T_ContactPhoto", "C_DataIsCompressed"},    {"T_Event", "C_CommentIsCompressed"},
        {"T_EventItem", "C_CommentIsCompressed"},    {"T_Task", "C_CommentIsCompressed"},
        {"T_Diary", "C_ContentIsCompressed"},        {"T_Note", "C_ContentIsCompressed"},
        {"T_Password", "C_CommentIsCompressed"},     {"T_SoftRegCode", "C_CommentIsCompressed"},
        {"T_EmailAccount", "C_CommentIsCompressed"}, {"T_FTPAccount", "C_CommentIsCompressed"},
        {"T_FavoriteURL", "C_CommentIsCompressed"},
    };
    for (const auto& [table, column] : columns)
        AddColumn(AConn, QString::fromLatin1(table), QString::fromLatin1(column),
                  QStringLiteral("D_BOOLEAN DEFAULT 0 NOT NULL"));
    CommitWork(AConn);
    // These are ten of the thirteen tables above. T_Attachment, T_ContactPhoto and T_EventItem get
    // the column, but no view is rebuilt for them here.
    static const char* const views[] = {"T_Contact",    "T_Event",      "T_Task",        "T_Diary",
                                        "T_Note",       "T_Password",   "T_SoftRegCode", "T_EmailAccount",
                                        "T_FTPAccount", "T_FavoriteURL"};
    for (const char* table : views)
        RefreshView(AConn, QString::fromLatin1(table));
}

// Rebuilds V_Event even though the step before may just have done so: a file that comes in at
// revision 8 skips that step, and its view would lack C_Attendees without this.
void TXo5MinorUpgrade::AddEventAttendees(TqvConnectionBase* AConn)
{
    AddColumn(AConn, QStringLiteral("T_Event"), QStringLiteral("C_Attendees"),
              QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET UTF8"));
    CommitWork(AConn);
    RefreshView(AConn, QStringLiteral("T_Event"));
}

// The counterpart of AddEventAttendees for tasks, kept as a step of its own because files at
// revision 9 already have the column in T_Event but not in T_Task.
void TXo5MinorUpgrade::AddTaskAttendees(TqvConnectionBase* AConn)
{
    AddColumn(AConn, QStringLiteral("T_Task"), QStringLiteral("C_Attendees"),
              QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET UTF8"));
    CommitWork(AConn);
    RefreshView(AConn, QStringLiteral("T_Task"));
}

// ---- Step 10 --------------------------------------------------------------------------------------

QList<TXo5MinorUpgrade::TSchemaObject> TXo5MinorUpgrade::RecordRightsObjects()
{
    // The order is the order of creation in AddRecordRights. Firebird compiles procedures and
    // triggers when they are made and refuses names it does not know, so the exception and the
    // table come before the procedures, and those before the triggers. Put a new object after
    // everything its body uses.
    QList<TSchemaObject> objects = {{QStringLiteral("EXCEPTION"), QStringLiteral("E_RecordRights")},
                                    {QStringLiteral("TABLE"), QStringLiteral("T_TriggerWrite")},
                                    {QStringLiteral("PROCEDURE"), QStringLiteral("P_CheckRecordWrite")},
                                    {QStringLiteral("PROCEDURE"), QStringLiteral("P_CheckInfoWrite")},
                                    {QStringLiteral("PROCEDURE"), QStringLiteral("P_CheckUserRight")}};
    for (const char* kind : RecordKinds())
        objects.append({QStringLiteral("TRIGGER"), QStringLiteral("BIUDO_") + QLatin1String(kind)});
    // The marks of the writes that the triggers of deleted labels and of
    // events put in the recycle bin make on other records.
    static const char* const marks[] = {"AUC_Event", "BUC_EventLabel", "AUC_EventLabel", "BUC_TaskLabel",
                                        "AUC_TaskLabel"};
    for (const char* trigger : marks)
        objects.append({QStringLiteral("TRIGGER"), QLatin1String(trigger)});
    // The rows that belong to a record: its attachments, an event's changed
    // occurrences, a contact's photos, the links to groups and contacts, the
    // reminders; and the views through which users who are not super users
    // read them.
    for (const char* trigger : {"BIUDO_Attachment", "BIUDO_EventItem", "BIUDO_ContactPhoto", "BIUDO_InfoFolder",
                                "BIUDO_InfoContact", "BIUDO_Reminder"})
        objects.append({QStringLiteral("TRIGGER"), QLatin1String(trigger)});
    // What the users share besides records: groups, labels and the category
    // list; and the check, when a transaction commits, that the links cut
    // from a contact in the recycle bin went with it.
    for (const char* trigger :
         {"BIUDO_Folder", "BIUDO_EventLabel", "BIUDO_TaskLabel", "BIUDO_GlobalFileOptions", "TCC_InfoContact"})
        objects.append({QStringLiteral("TRIGGER"), QLatin1String(trigger)});
    for (const auto& view : TXoDBFileBase::PartRowsViews() + TXoDBFileBase::SharedRowsViews())
        objects.append({QStringLiteral("VIEW"), view.second});
    return objects;
}

// These triggers are kept apart from RecordRightsObjects because they are compared by their text:
// a file may have them already, but with an older body. RecordRightsDefinitions adds them to the
// list of what is compared.
QStringList TXo5MinorUpgrade::RecordRightsChangedTriggers()
{
    QStringList triggers;
    for (const char* kind : RecordKinds())
        triggers << QStringLiteral("BDO_") + QLatin1String(kind);
    return triggers;
}

// The names are the table names without "T_". The trigger names are built from them, "Task" giving
// BIUDO_Task and BDO_Task, so a new kind also needs both triggers in the schema script; otherwise
// CreateStatementOf raises.
const QList<const char*>& TXo5MinorUpgrade::RecordKinds()
{
    static const QList<const char*> kinds = {"Contact",      "Event",      "Task",       "Diary",
                                             "StickyNote",   "Note",       "Password",   "SoftRegCode",
                                             "EmailAccount", "FTPAccount", "FavoriteURL"};
    return kinds;
}

// Firebird fires the triggers of a table in ascending position. These three are moved from
// position 0 to 1, so that the triggers at position 0 have had their say before them.
QStringList TXo5MinorUpgrade::RecordRightsLaterTriggers()
{
    return {QStringLiteral("BUO_EventLabel"), QStringLiteral("BUO_TaskLabel"), QStringLiteral("BUO_Event")};
}

// Tables and views are both listed in RDB$RELATIONS, so for these two kinds only the name decides:
// a view would also pass as a table of that name. A kind without an entry in the map raises
// instead of counting as missing.
bool TXo5MinorUpgrade::SchemaObjectExists(TqvConnectionBase* AConn, const TSchemaObject& AObject)
{
    static const QMap<QString, QPair<QString, QString>> catalogue = {
        {QStringLiteral("EXCEPTION"), {QStringLiteral("RDB$EXCEPTIONS"), QStringLiteral("RDB$EXCEPTION_NAME")}},
        {QStringLiteral("TABLE"), {QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME")}},
        {QStringLiteral("VIEW"), {QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME")}},
        {QStringLiteral("PROCEDURE"), {QStringLiteral("RDB$PROCEDURES"), QStringLiteral("RDB$PROCEDURE_NAME")}},
        {QStringLiteral("TRIGGER"), {QStringLiteral("RDB$TRIGGERS"), QStringLiteral("RDB$TRIGGER_NAME")}},
    };
    const auto place = catalogue.find(AObject.Kind);
    if (place == catalogue.end())
        throw EInvalidOperation(QStringLiteral("No catalogue lists objects of the kind %1").arg(AObject.Kind));
    return HasRow(AConn, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = %3")
                             .arg(place->first, place->second, AConn->StrToSQL(AObject.Name.toUpper())));
}

// Goes from the existence of objects through trigger positions and bodies to the rights of users,
// and stops at the first thing that is not as it should be. Each check has its repair in
// AddRecordRights; a check added here without one would make the whole step run again on each
// call.
bool TXo5MinorUpgrade::RecordRightsMissing(TqvConnectionBase* AConn)
{
    for (const TSchemaObject& object : RecordRightsObjects())
        if (!SchemaObjectExists(AConn, object))
            return true;
    for (const QString& trigger : RecordRightsLaterTriggers())
        if (FiresAtFirstPosition(AConn, trigger))
            return true;
    const QStringList statements = CurrentSchemaStatements();
    for (const TSchemaObject& object : RecordRightsDefinitions())
        if (DefinitionDiffers(AConn, statements, object))
            return true;
    return !BaseTableReaders(AConn).isEmpty() || !UsersWithoutPartRowsViews(AConn).isEmpty() ||
           !ReadOnlySharedTableWriters(AConn).isEmpty();
}

QList<TXo5MinorUpgrade::TSchemaObject> TXo5MinorUpgrade::RecordRightsDefinitions()
{
    QList<TSchemaObject> objects;
    // Only kinds with a body to compare are taken. DefinitionDiffers reads whatever is not a
    // trigger from the procedure catalogue, so an exception, table or view must not get into this
    // list.
    for (const TSchemaObject& object : RecordRightsObjects())
        if (object.Kind == QLatin1String("PROCEDURE") || object.Kind == QLatin1String("TRIGGER"))
            objects << object;
    for (const QString& trigger : RecordRightsChangedTriggers())
        objects.append({QStringLiteral("TRIGGER"), trigger});
    return objects;
}

// Makes a stored source and a script statement comparable. "CREATE TRIGGER X FOR T_Task AS BEGIN
// A; END" and the stored "AS", line break, "BEGIN A; END" both give "BEGIN A; END". The match is
// lazy and anchored at the start, so an AS further down in the body stays. CREATE and AS are
// recognised in upper case only, and differences in letter case or comments within the body count
// as differences.
QString TXo5MinorUpgrade::DefinitionBody(const QString& ASource)
{
    // A CREATE statement up to the AS that ends its header, or the AS a
    // trigger's stored source starts with (a procedure's starts after it), is
    // left out; each run of white space counts as one blank.
    static const QRegularExpression header(QStringLiteral("^\\s*(CREATE\\b.*?)?\\bAS\\b"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString body = ASource;
    body.remove(header);
    return body.replace(space, QStringLiteral(" ")).trimmed();
}

bool TXo5MinorUpgrade::DefinitionDiffers(TqvConnectionBase* AConn, const QStringList& AStatements,
                                         const TSchemaObject& AObject)
{
    const bool trigger = AObject.Kind == QLatin1String("TRIGGER");
    IDataSetSourcePtr rows = AConn->ExecuteReader(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
            .arg(trigger ? QStringLiteral("RDB$TRIGGER_SOURCE") : QStringLiteral("RDB$PROCEDURE_SOURCE"),
                 trigger ? QStringLiteral("RDB$TRIGGERS") : QStringLiteral("RDB$PROCEDURES"),
                 trigger ? QStringLiteral("RDB$TRIGGER_NAME") : QStringLiteral("RDB$PROCEDURE_NAME"),
                 AConn->StrToSQL(AObject.Name.toUpper())));
    rows->First();
    // A missing object is made, not replaced.
    if (rows->Eof())
        return false;
    // Reached only for an object the file has. The script must define it too, since
    // CreateStatementOf raises when it finds nothing.
    return DefinitionBody(rows->Fields()[0]->AsString()) != DefinitionBody(CreateStatementOf(AStatements, AObject));
}

// Finds users who are not super users and still hold SELECT on T_Event or T_Task, or any right at
// all on a table of PartRowsTables. Write rights on T_Event and T_Task do not count. User type 8
// in the catalogue means a user, which keeps out the rights of triggers, procedures and views;
// TRIM drops the blanks that pad catalogue names.
QStringList TXo5MinorUpgrade::BaseTableReaders(TqvConnectionBase* AConn)
{
    QStringList users;
    IDataSetSourcePtr rows = AConn->ExecuteReader(
        QStringLiteral("SELECT DISTINCT TRIM(p.RDB$USER) FROM RDB$USER_PRIVILEGES p JOIN T_User u ON u.C_Name = "
                       "p.RDB$USER WHERE ((p.RDB$RELATION_NAME IN ('T_EVENT', 'T_TASK') AND p.RDB$PRIVILEGE = 'S') "
                       "OR p.RDB$RELATION_NAME IN (%1)) AND p.RDB$USER_TYPE = 8 AND u.C_Super = 0")
            .arg(CatalogueNames(PartRowsTables())));
    for (rows->First(); !rows->Eof(); rows->Next())
        users << rows->Fields()[0]->AsString();
    return users;
}

// A user is listed when even one view cannot be read: with six views and SELECT on five of them, 5
// < 6 holds. DISTINCT keeps a view granted twice, say by two grantors, from standing in for a
// missing one. Super users are included, unlike in the two other user queries; SYSDBA needs no
// grants and is left out.
QStringList TXo5MinorUpgrade::UsersWithoutPartRowsViews(TqvConnectionBase* AConn)
{
    QStringList views;
    for (const auto& view : TXoDBFileBase::PartRowsViews() + TXoDBFileBase::SharedRowsViews())
        views << view.second;
    QStringList users;
    IDataSetSourcePtr rows = AConn->ExecuteReader(
        QStringLiteral("SELECT TRIM(u.C_Name) FROM T_User u WHERE u.C_Name <> 'SYSDBA' AND (SELECT COUNT(DISTINCT "
                       "p.RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES p WHERE p.RDB$USER = u.C_Name AND "
                       "p.RDB$USER_TYPE = 8 AND p.RDB$PRIVILEGE = 'S' AND p.RDB$RELATION_NAME IN (%1)) < %2 "
                       "ORDER BY u.C_ID")
            .arg(CatalogueNames(views))
            .arg(views.size()));
    for (rows->First(); !rows->Eof(); rows->Next())
        users << rows->Fields()[0]->AsString();
    return users;
}

// Three fixed tables and the base tables behind the shared views. For users who are not super
// users the upgrade leaves only SELECT on them.
QStringList TXo5MinorUpgrade::ReadOnlySharedTables()
{
    QStringList tables = {QStringLiteral("T_Sound"), QStringLiteral("T_SyncInfo"), QStringLiteral("T_DeleteLog")};
    for (const auto& view : TXoDBFileBase::SharedRowsViews())
        tables << view.first;
    return tables;
}

// Any right other than SELECT puts a user on the list, and one such right on one table is enough.
// After the REVOKE and GRANT in AddRecordRights only SELECT is left, so the user is not found
// again.
QStringList TXo5MinorUpgrade::ReadOnlySharedTableWriters(TqvConnectionBase* AConn)
{
    QStringList users;
    IDataSetSourcePtr rows = AConn->ExecuteReader(
        QStringLiteral("SELECT DISTINCT TRIM(p.RDB$USER) FROM RDB$USER_PRIVILEGES p JOIN T_User u ON u.C_Name = "
                       "p.RDB$USER WHERE p.RDB$RELATION_NAME IN (%1) AND p.RDB$PRIVILEGE <> 'S' AND "
                       "p.RDB$USER_TYPE = 8 AND u.C_Super = 0")
            .arg(CatalogueNames(ReadOnlySharedTables())));
    for (rows->First(); !rows->Eof(); rows->Next())
        users << rows->Fields()[0]->AsString();
    return users;
}

QStringList TXo5MinorUpgrade::PartRowsTables()
{
    QStringList tables;
    for (const auto& view : TXoDBFileBase::PartRowsViews())
        tables << view.first;
    return tables;
}

// The script that makes new files also serves the upgrade, both for comparing and for creating, so
// a changed trigger or procedure body needs to be edited in that one place. The script is split
// anew on each call; callers with a loop fetch the list once before it.
QStringList TXo5MinorUpgrade::CurrentSchemaStatements()
{
    return TqvSQLScript::SplitStatements(TXoDBFileSQLProvider::GetCreateTablesSQL(TXoDBFileSQLVer::current));
}

QString TXo5MinorUpgrade::CreateStatementOf(const QStringList& AStatements, const TSchemaObject& AObject)
{
    // The word boundary after the name keeps BIUDO_Event from matching the statement of
    // BIUDO_EventItem. The optional words let a global temporary table be found under the kind
    // TABLE.
    const QRegularExpression create(
        QStringLiteral("^CREATE\\s+(GLOBAL\\s+TEMPORARY\\s+)?%1\\s+%2\\b")
            .arg(QRegularExpression::escape(AObject.Kind), QRegularExpression::escape(AObject.Name)),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : AStatements)
        if (create.match(statement).hasMatch())
            return statement;
    throw EInvalidOperation(
        QStringLiteral("The schema script makes no %1 %2").arg(AObject.Kind.toLower(), AObject.Name));
}

// Triggers and procedures need rights of their own to reach tables that the user who sets them off
// may not touch. Only grants to the objects of RecordRightsDefinitions are taken, and the
// statement has to end with the name of the grantee: one with a closing WITH GRANT OPTION would be
// passed over.
QStringList TXo5MinorUpgrade::RecordRightsGrants(const QStringList& AStatements)
{
    QSet<QString> grantees;
    for (const TSchemaObject& object : RecordRightsDefinitions())
        grantees.insert(object.Name.toUpper());
    static const QRegularExpression grant(QStringLiteral("^GRANT\\s.+\\sTO\\s+(PROCEDURE|TRIGGER)\\s+(\\w+)$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    QStringList grants;
    for (const QString& statement : AStatements) {
        const QRegularExpressionMatch match = grant.match(statement);
        if (match.hasMatch() && grantees.contains(match.captured(2).toUpper()))
            grants << statement;
    }
    return grants;
}

void TXo5MinorUpgrade::AddRecordRights(TqvConnectionBase* AConn)
{
    // With everything in place the step ends here without a write, which is why Run can call it
    // whatever the revision is.
    if (!RecordRightsMissing(AConn))
        return;
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+"), QRegularExpression::CaseInsensitiveOption);
    const QStringList statements = CurrentSchemaStatements();
    // Objects made by an earlier release of the guard are brought to the
    // script's definitions, missing ones made, in the order of the list.
    const QList<TSchemaObject> definitions = RecordRightsDefinitions();
    // The definitions are added once more because the BDO_ triggers are in that list alone. The
    // other objects come up a second time, but by then they exist with the script's body and are
    // passed over. CREATE OR ALTER is used just for procedures and triggers; an existing
    // exception, table or view is left as it is.
    for (const TSchemaObject& object : RecordRightsObjects() + RecordRightsDefinitions()) {
        if (!SchemaObjectExists(AConn, object))
            AConn->ExecuteNonQuery(CreateStatementOf(statements, object));
        else if (definitions.contains(object) && DefinitionDiffers(AConn, statements, object))
            AConn->ExecuteNonQuery(
                CreateStatementOf(statements, object).replace(create, QStringLiteral("CREATE OR ALTER ")));
    }
    for (const QString& trigger : RecordRightsLaterTriggers())
        if (FiresAtFirstPosition(AConn, trigger))
            AConn->ExecuteNonQuery(QStringLiteral("ALTER TRIGGER %1 POSITION 1").arg(trigger));
    // Comes after the loop, since a grant needs its trigger or procedure to exist. The grants are
    // repeated even for objects that were not changed; Firebird accepts a right that is already
    // held.
    for (const QString& grant : RecordRightsGrants(statements))
        AConn->ExecuteNonQuery(grant);
    // Users who are not super users read events and tasks, and reach the rows
    // that hold parts of records, through their views only, which leave out
    // other users' private rows and their parts; every user gets the views.
    for (const QString& user : BaseTableReaders(AConn)) {
        // The name comes from the file's own data, so it is quoted before it becomes part of the
        // statement; without quotes, Firebird would also fold it to upper case and miss a user
        // whose name has small letters.
        const QString name = TXoDBFileSQLProvider::QuoteIdentifier(user);
        for (const char* table : {"T_Event", "T_Task"})
            AConn->ExecuteNonQuery(QStringLiteral("REVOKE SELECT ON %1 FROM %2").arg(QLatin1String(table), name));
        for (const QString& table : PartRowsTables())
            AConn->ExecuteNonQuery(QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(table, name));
    }
    // The sounds and the log of deleted records are the administrator's and
    // the triggers' to write, groups and labels are written through their
    // views: other users keep reading the tables.
    for (const QString& user : ReadOnlySharedTableWriters(AConn)) {
        const QString name = TXoDBFileSQLProvider::QuoteIdentifier(user);
        for (const QString& table : ReadOnlySharedTables()) {
            // REVOKE ALL takes reading away as well, so SELECT has to be granted again after it,
            // in this order.
            AConn->ExecuteNonQuery(QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(table, name));
            AConn->ExecuteNonQuery(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(table, name));
        }
    }
    for (const QString& user : UsersWithoutPartRowsViews(AConn))
        for (const auto& view : TXoDBFileBase::PartRowsViews() + TXoDBFileBase::SharedRowsViews())
            AConn->ExecuteNonQuery(
                QStringLiteral("GRANT ALL ON %1 TO %2").arg(view.second, TXoDBFileSQLProvider::QuoteIdentifier(user)));
    AConn->SchemaChanged();
}

// ---- Parts ----------------------------------------------------------------------------------------

bool TXo5MinorUpgrade::ColumnExists(TqvConnectionBase* AConn, const QString& ATableName, const QString& AColumnName)
{
    return HasRow(AConn, QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = %1 AND "
                                        "RDB$FIELD_NAME = %2")
                             .arg(AConn->StrToSQL(ATableName.toUpper()), AConn->StrToSQL(AColumnName.toUpper())));
}

// The name is compared as given, unlike in ColumnExists, so it must be in upper case already, as
// GUIDIndexName makes it.
bool TXo5MinorUpgrade::IndexExists(TqvConnectionBase* AConn, const QString& AIndexName)
{
    return HasRow(
        AConn, QStringLiteral("SELECT * FROM RDB$INDICES WHERE RDB$INDEX_NAME = %1").arg(AConn->StrToSQL(AIndexName)));
}

// A column that is there already is left alone, whatever its type. This lets a step run again
// after an upgrade that stopped behind its commit. The caller commits, so that several columns can
// share one commit.
void TXo5MinorUpgrade::AddColumn(TqvConnectionBase* AConn, const QString& ATableName, const QString& AColumnName,
                                 const QString& ADefinition)
{
    if (ColumnExists(AConn, ATableName, AColumnName))
        return;
    AConn->ExecuteNonQuery(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(ATableName, AColumnName, ADefinition));
    AConn->SchemaChanged();
}

// Firebird fixes the columns of SELECT * when the view is defined, so a new column stays out of
// the view until it is altered. The condition has to be written out in full each time, as ALTER
// VIEW replaces the whole definition: a row shows when it is not private, when the user is a super
// user, or when the user is its C_Modifier.
void TXo5MinorUpgrade::RefreshView(TqvConnectionBase* AConn, const QString& ATableName)
{
    AConn->ExecuteReader(QStringLiteral("SELECT * FROM %1 WHERE 1<>1").arg(ATableName));
    AConn->ExecuteNonQuery(QStringLiteral("ALTER VIEW %1 AS SELECT * FROM %2 WHERE (C_Private = 0) or ((SELECT C_Super "
                                          "FROM T_User WHERE C_Name = USER) = 1) or ((SELECT C_ID FROM T_User WHERE "
                                          "C_Name=USER) = C_Modifier)")
                               .arg(ViewOf(ATableName), ATableName));
    AConn->SchemaChanged();
}

// The caller finds a transaction open afterwards just as before, but what was done until now can
// no longer be rolled back. Without an open transaction nothing happens, and none is started.
void TXo5MinorUpgrade::CommitWork(TqvConnectionBase* AConn)
{
    if (!AConn->InTransaction())
        return;
    AConn->CommitTrans();
    AConn->BeginTrans();
}
