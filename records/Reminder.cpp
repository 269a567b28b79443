/*
 * Keeps the reminder rows of events and tasks, with a separate row for each user who is to be
 * reminded of a record. TReminderMapper writes the rows, TReminderGateway reads them, and
 * TReminder is a single row as an object, which can also be dismissed. The mapper's public writing
 * methods first clear three shared IDs and then set them to the logged-in user's own row that was
 * inserted, updated or deleted, so a caller must read them before the next write. Other users'
 * rows change without leaving a trace there.
 */
#include "Reminder.h"

#include "DataSet.h"
#include "EventTaskBase.h"
#include "Format.h"
#include "InfoTypes.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"
#include "qvKeyGeneratorBase.h"
#include "qvUtils.h"

#include <QStringList>

#include <algorithm>

namespace {

// The reminder rows the program reads and writes: every user's reminders of
// the records the logged-in user may see, and her own.
QString Rows()
{
    return TXoDBFileBase::PartRowsRelation(QStringLiteral("T_Reminder"));
}

// The subject as its column holds it (256 characters, never cut inside a
// surrogate pair): an age added to a full subject must not fail the save.
QString SubjectText(const QString& AContent)
{
    constexpr int MaxSubjectLength = 256;
    if (AContent.size() <= MaxSubjectLength)
        return AContent;
    int length = MaxSubjectLength;
    // Index 255 holds the last unit to be kept. If it is the first half of a pair, its partner at
    // index 256 would be cut off, so only 255 units remain.
    if (AContent.at(length - 1).isHighSurrogate())
        --length;
    return AContent.left(length);
}

// The record kinds as stored in C_InfoTypeID; EventTaskType maps them, and with them Dismiss
// decides whether a row can move on.
constexpr int32_t EventInfoTypeID = 2;
constexpr int32_t TaskInfoTypeID = 3;
// Rows that fired this many days before the clock's day or earlier are no
// longer shown.
constexpr int RemindShowDays = 90;

// Passes the clock through the open database file's adjustment; without such a file the time is
// used as it is.
TDateTime AdjustedCreationTime(TDateTime ANow)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile ? dbFile->GetAdjustedCreationTimeOfInfo(ANow) : ANow;
}

TDateTime AdjustedModifyTime(TDateTime ANow)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile ? dbFile->GetAdjustedModifyTimeOfInfo(ANow) : ANow;
}

// Builds the inside of an SQL IN list, such as 3,7,9. An empty list gives an empty text, which the
// caller has to rule out beforehand.
QString JoinIDs(const TIntegerDynArray& AIDs)
{
    QStringList texts;
    texts.reserve(AIDs.size());
    for (int32_t id : AIDs)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}
} // namespace

// ---- TReminder ----------------------------------------------------------------------------------

TReminder::TReminder() = default;

QString TReminder::ClassGetTableName(TDomainClass AClass)
{
    // Objects loaded or saved through this class thus use the same restricted set of rows as the
    // hand-written statements.
    return TXoDBFileBase::PartRowsRelation(TInherited::ClassGetTableName(AClass));
}

QString TReminder::TextOf(const QString& AFieldName) const
{
    return FieldByName(AFieldName).AsString();
}

void TReminder::SetText(const QString& AFieldName, const QString& AValue)
{
    FieldByName(AFieldName).SetAsString(AValue);
}

void TReminder::SetContent(const QString& AValue)
{
    // Shortened here as well, since Dismiss writes a new subject through this setter and not
    // through RowValues.
    SetText(QStringLiteral("C_Subject"), SubjectText(AValue));
}

bool TReminder::WholeDayFlag() const
{
    return FieldByName(QStringLiteral("C_AllDayFlag")).AsInteger() != 0;
}

void TReminder::SetWholeDayFlag(bool AValue)
{
    FieldByName(QStringLiteral("C_AllDayFlag")).SetAsInteger(AValue ? 1 : 0);
}

TEventOrTaskType TReminder::EventTaskType() const
{
    switch (InfoTypeID()) {
    case EventInfoTypeID:
        return TEventOrTaskType::eottEvent;
    case TaskInfoTypeID:
        return TEventOrTaskType::eottTask;
    // Any other kind is neither event nor task, so Dismiss deletes such a row instead of moving it
    // to a later occurrence.
    default:
        return TEventOrTaskType::eottNone;
    }
}

QString TReminder::RecordTypePluralName() const
{
    return TXoRSStore::Sole()->Events();
}

// ---- TReminderMapper ----------------------------------------------------------------------------

TReminderMapper::TReminderMapper() = default;

// Called once at the start of each public write. The private row helpers must not call it, or a
// loop over several users would lose the ID already noted for the logged-in one.
void TReminderMapper::ResetLastIDs()
{
    FLastInsertedID = NullID;
    FLastUpdatedID = NullID;
    FLastDeletedID = NullID;
}

int32_t TReminderMapper::LoggedInUserID()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    // Without a database file there is no user, and the lookup of a user's row then returns NullID
    // without running a query.
    return dbFile ? dbFile->UserID() : NullID;
}

// The IDs are collected into a list before the callers start to write, so their loops do not
// depend on a reader that is still being stepped through.
TIntegerDynArray TReminderMapper::ActiveUserIDs()
{
    TIntegerDynArray result;
    IDataSetSourcePtr users = TUserGateway::FindActiveUsers(TqvDataSetType::dstReader);
    for (users->First(); !users->Eof(); users->Next())
        result << users->FieldByName(QStringLiteral("C_ID")).AsInteger();
    return result;
}

// Used for the scheduled time, which may be missing. The due time goes to the database without
// this check because RowValues fills it in.
QString TReminderMapper::DateTimeOrNullToSQL(TDateTime AValue)
{
    return AValue == NullDateTime ? QStringLiteral("NULL") : GetConn()->DateTimeToSQL(AValue);
}

// Writes one row and returns its new key. It leaves the shared IDs alone; the callers know whether
// the row belongs to the logged-in user.
int32_t TReminderMapper::InsertRow(int32_t AUserID, int32_t AInfoTypeID, int32_t AInfoID, const TRowValues& AValues)
{
    TqvConnectionBase* conn = GetConn();
    const int32_t key = TKeyGeneratorBase::Sole()->NextID(QStringLiteral("T_Reminder"), QStringLiteral("C_ID"));
    // One text serves both time columns, so a new row has equal creation and modification times.
    const QString time = conn->DateTimeToSQL(AdjustedCreationTime(Now()));
    // The values are matched to the columns by position alone: 16 columns, 16 placeholders and 16
    // values have to change together. The relation's text becomes part of the format, so a percent
    // sign in it would be read as a placeholder.
    ExecuteNonQuery(FormatV(
        QStringLiteral("INSERT INTO ") + Rows() +
            QStringLiteral(" (C_ID,C_CreationTime,C_LastModificationTime,C_GUID,C_SyncFlag,"
                           "C_UserID,C_InfoTypeID,C_InfoID,C_Subject,C_Location,C_AllDayFlag,C_ScheduledTime,C_DueTime,"
                           "C_RemindTime,C_RemindSound,C_RemindActions) VALUES "
                           "(%d,%s,%s,%s,%d,%d,%d,%d,%s,%s,%s,%s,%s,%s,%s,%s)"),
        {key, time, time, conn->StrToSQL(TqvUtils::GetNewGUIDAsString()), 0, AUserID, AInfoTypeID, AInfoID,
         conn->StrToSQL(AValues.Content), conn->StrToSQL(AValues.Place), conn->BoolToSQL(AValues.WholeDayFlag),
         DateTimeOrNullToSQL(AValues.ScheduledTime), conn->DateTimeToSQL(AValues.DueTime),
         conn->DateTimeToSQL(AValues.RemindTime), conn->StrToSQL(AValues.RemindSoundFile),
         conn->StrToSQL(AValues.RemindActions)}));
    return key;
}

// Replaces what the reminder shows and when, but not whose it is or which record it belongs to.
// The key, the creation time and the GUID stay as they were.
void TReminderMapper::UpdateRow(int32_t AReminderID, const TRowValues& AValues)
{
    TqvConnectionBase* conn = GetConn();
    ExecuteNonQuery(FormatV(
        QStringLiteral("UPDATE ") + Rows() +
            QStringLiteral(" SET C_LastModificationTime=%s,C_Subject=%s,C_Location=%s,C_AllDayFlag=%s,"
                           "C_ScheduledTime=%s,C_DueTime=%s,C_RemindTime=%s,C_RemindSound=%s,C_RemindActions=%s "
                           "WHERE C_ID = %d"),
        {conn->DateTimeToSQL(AdjustedModifyTime(Now())), conn->StrToSQL(AValues.Content), conn->StrToSQL(AValues.Place),
         conn->BoolToSQL(AValues.WholeDayFlag), DateTimeOrNullToSQL(AValues.ScheduledTime),
         conn->DateTimeToSQL(AValues.DueTime), conn->DateTimeToSQL(AValues.RemindTime),
         conn->StrToSQL(AValues.RemindSoundFile), conn->StrToSQL(AValues.RemindActions), AReminderID}));
}

// Keeps a user to one row per record by reusing the row already there. It does not clear the
// shared IDs, because ReInsert calls it for one user after another.
void TReminderMapper::UpdateOrInsertRow(int32_t AUserID, int32_t AInfoTypeID, int32_t AInfoID,
                                        const TRowValues& AValues)
{
    const bool own = AUserID == LoggedInUserID();
    const int32_t existing = TReminderGateway::GetInfoReminderIDForAUser(AInfoTypeID, AInfoID, AUserID);
    if (existing != NullID) {
        UpdateRow(existing, AValues);
        if (own)
            FLastUpdatedID = existing;
    } else {
        const int32_t key = InsertRow(AUserID, AInfoTypeID, AInfoID, AValues);
        if (own)
            FLastInsertedID = key;
    }
}

// Prepares values for storing by shortening the subject and filling in a missing due time.
// InsertRowOf and UpdateRowOf store what they are given, so values handed to them should be built
// here.
TReminderMapper::TRowValues TReminderMapper::RowValues(const QString& AContent, const QString& APlace,
                                                       bool AWholeDayFlag, TDateTime AScheduledTime, TDateTime ADueTime,
                                                       TDateTime ARemindTime, const QString& ARemindSoundFile,
                                                       const QString& ARemindActions)
{
    // A record without a due time (a task without dates reminding at a fixed
    // moment) is due when it reminds: the row's due time cannot be empty.
    const TDateTime due = ADueTime == NullDateTime ? ARemindTime : ADueTime;
    return TRowValues{SubjectText(AContent), APlace,           AWholeDayFlag, AScheduledTime, due,
                      ARemindTime,           ARemindSoundFile, ARemindActions};
}

bool TReminderMapper::TRowValues::Same(const TRowValues& AOther) const
{
    // Moments are compared with SameDateTime and not with ==, since they are floating-point
    // numbers and equal times may differ in their last digits.
    return Content == AOther.Content && Place == AOther.Place && WholeDayFlag == AOther.WholeDayFlag &&
           TDateUtils::SameDateTime(ScheduledTime, AOther.ScheduledTime) &&
           TDateUtils::SameDateTime(DueTime, AOther.DueTime) && TDateUtils::SameDateTime(RemindTime, AOther.RemindTime) &&
           RemindSoundFile == AOther.RemindSoundFile && RemindActions == AOther.RemindActions;
}

TIntegerDynArray TReminderMapper::UsersToRemind(bool AInfoIsPrivate, int32_t AUserID,
                                                const TIntegerDynArray& AAttendees)
{
    // A private record reminds its owner alone; the attendees are not consulted, nor is it checked
    // whether the owner is active.
    if (AInfoIsPrivate)
        return {AUserID};
    TIntegerDynArray result;
    for (int32_t userID : ActiveUserIDs())
        if (AAttendees.isEmpty() || AAttendees.contains(userID))
            result << userID;
    return result;
}

// The single-row counterpart of Insert, for a caller that has already chosen the user. It does not
// look for an existing row.
void TReminderMapper::InsertRowOf(int32_t AUserID, int32_t AInfoTypeID, int32_t AInfoID, const TRowValues& AValues)
{
    ResetLastIDs();
    const int32_t key = InsertRow(AUserID, AInfoTypeID, AInfoID, AValues);
    if (AUserID == LoggedInUserID())
        FLastInsertedID = key;
}

void TReminderMapper::UpdateRowOf(int32_t AReminderID, int32_t AUserID, const TRowValues& AValues)
{
    ResetLastIDs();
    UpdateRow(AReminderID, AValues);
    if (AUserID == LoggedInUserID())
        FLastUpdatedID = AReminderID;
}

void TReminderMapper::DeleteRowOf(int32_t AReminderID, int32_t AUserID)
{
    ResetLastIDs();
    // The row is found by its key alone; AUserID serves only to decide whether the deletion is
    // noted for the logged-in user.
    ExecuteNonQuery(FormatV(QStringLiteral("DELETE FROM ") + Rows() + QStringLiteral(" WHERE C_ID = %d"), {AReminderID}));
    if (AUserID == LoggedInUserID())
        FLastDeletedID = AReminderID;
}

// Creates rows for a record that has none yet: one for the owner of a private record, otherwise
// one for each user concerned. Existing rows are not looked up, so calling it twice would give a
// user two rows; ReInsert is the method for records that may already have some.
void TReminderMapper::Insert(int32_t AInfoTypeID, int32_t AInfoID, bool AInfoIsPrivate, int32_t AUserID,
                             const QString& AContent, const QString& APlace, bool AWholeDayFlag,
                             TDateTime AScheduledTime, TDateTime ADueTime, TDateTime ARemindTime,
                             const QString& ARemindSoundFile, const QString& ARemindActions,
                             const TIntegerDynArray& AAttendees)
{
    if (!AInfoIsPrivate) {
        // NullID as the excluded user leaves nobody out. The other overload clears the shared IDs
        // itself, which is why this branch comes before the reset.
        Insert(AInfoTypeID, AInfoID, NullID, AContent, APlace, AWholeDayFlag, AScheduledTime, ADueTime, ARemindTime,
               ARemindSoundFile, ARemindActions, AAttendees);
        return;
    }
    ResetLastIDs();
    const TRowValues values = RowValues(AContent, APlace, AWholeDayFlag, AScheduledTime, ADueTime, ARemindTime,
                                        ARemindSoundFile, ARemindActions);
    const int32_t key = InsertRow(AUserID, AInfoTypeID, AInfoID, values);
    if (AUserID == LoggedInUserID())
        FLastInsertedID = key;
}

void TReminderMapper::Insert(int32_t AInfoTypeID, int32_t AInfoID, int32_t AExcludeUserID, const QString& AContent,
                             const QString& APlace, bool AWholeDayFlag, TDateTime AScheduledTime, TDateTime ADueTime,
                             TDateTime ARemindTime, const QString& ARemindSoundFile, const QString& ARemindActions,
                             const TIntegerDynArray& AAttendees)
{
    ResetLastIDs();
    const TRowValues values = RowValues(AContent, APlace, AWholeDayFlag, AScheduledTime, ADueTime, ARemindTime,
                                        ARemindSoundFile, ARemindActions);
    const int32_t loggedIn = LoggedInUserID();
    for (int32_t userID : ActiveUserIDs()) {
        // The exclusion wins over the attendee list: a user named in both gets no row.
        if (userID == AExcludeUserID || (!AAttendees.isEmpty() && !AAttendees.contains(userID)))
            continue;
        const int32_t key = InsertRow(userID, AInfoTypeID, AInfoID, values);
        if (userID == loggedIn)
            FLastInsertedID = key;
    }
}

// Brings the rows in line with a changed record. Users who should be reminded have their row
// updated or inserted, and those who no longer should lose it, so it also handles a record that
// turns private or gets other attendees.
void TReminderMapper::ReInsert(int32_t AInfoTypeID, int32_t AInfoID, bool AInfoIsPrivate, int32_t AUserID,
                               const QString& AContent, const QString& APlace, bool AWholeDayFlag,
                               TDateTime AScheduledTime, TDateTime ADueTime, TDateTime ARemindTime,
                               const QString& ARemindSoundFile, const QString& ARemindActions,
                               const TIntegerDynArray& AAttendees)
{
    ResetLastIDs();
    const TRowValues values = RowValues(AContent, APlace, AWholeDayFlag, AScheduledTime, ADueTime, ARemindTime,
                                        ARemindSoundFile, ARemindActions);
    const int32_t loggedIn = LoggedInUserID();
    if (AInfoIsPrivate) {
        // The logged-in user's window must drop a row it loses to the owner.
        const int32_t ownBefore =
            loggedIn != AUserID ? TReminderGateway::GetInfoReminderIDForAUser(AInfoTypeID, AInfoID, loggedIn) : NullID;
        ExecuteNonQuery(FormatV(QStringLiteral("DELETE FROM ") + Rows() +
                                    QStringLiteral(" WHERE C_InfoTypeID= %d AND C_InfoID = %d AND C_UserID <> %d"),
                                {AInfoTypeID, AInfoID, AUserID}));
        FLastDeletedID = ownBefore;
        // Runs after the deletion, which spares the owner's row, so that row can be updated under
        // its old key.
        UpdateOrInsertRow(AUserID, AInfoTypeID, AInfoID, values);
        return;
    }
    // Walks the active users only; rows belonging to other users are neither updated nor deleted
    // here.
    for (int32_t userID : ActiveUserIDs()) {
        if (AAttendees.isEmpty() || AAttendees.contains(userID)) {
            UpdateOrInsertRow(userID, AInfoTypeID, AInfoID, values);
            continue;
        }
        // An active user who is not an attendee: a row left from before is removed, and having
        // none is not an error.
        const int32_t existing = TReminderGateway::GetInfoReminderIDForAUser(AInfoTypeID, AInfoID, userID);
        if (existing == NullID)
            continue;
        ExecuteNonQuery(
            FormatV(QStringLiteral("DELETE FROM ") + Rows() + QStringLiteral(" WHERE C_ID = %d"), {existing}));
        if (userID == loggedIn)
            FLastDeletedID = existing;
    }
}

// Changes the texts and the reminder's sound and actions for all users' rows of the record in one
// statement. The times stay untouched, so a change of dates has to go through ReInsert or
// UpdateRowOf.
void TReminderMapper::Update(int32_t AInfoTypeID, int32_t AInfoID, const QString& AContent, const QString& APlace,
                             const QString& ARemindSoundFile, const QString& ARemindActions)
{
    ResetLastIDs();
    TqvConnectionBase* conn = GetConn();
    ExecuteNonQuery(FormatV(QStringLiteral("UPDATE ") + Rows() +
                                QStringLiteral(" SET C_LastModificationTime=%s, C_Subject = %s, "
                                               "C_Location = %s, C_RemindSound = %s, C_RemindActions = %s "
                                               "WHERE C_InfoTypeID = %d AND C_InfoID = %d"),
                            {conn->DateTimeToSQL(AdjustedModifyTime(Now())), conn->StrToSQL(SubjectText(AContent)),
                             conn->StrToSQL(APlace), conn->StrToSQL(ARemindSoundFile), conn->StrToSQL(ARemindActions),
                             AInfoTypeID, AInfoID}));
    // The update keeps the keys, so the lookup can follow it; the result is NullID when the
    // logged-in user has no row.
    FLastUpdatedID = TReminderGateway::GetInfoReminderIDForAUser(AInfoTypeID, AInfoID, LoggedInUserID());
}

void TReminderMapper::Delete(int32_t AInfoTypeID, int32_t AInfoID)
{
    ResetLastIDs();
    // Has to precede the statement, because the row is gone once it has run.
    const int32_t own = TReminderGateway::GetInfoReminderIDForAUser(AInfoTypeID, AInfoID, LoggedInUserID());
    ExecuteNonQuery(
        FormatV(QStringLiteral("DELETE FROM ") + Rows() + QStringLiteral(" WHERE C_InfoTypeID = %d AND C_InfoID = %d"),
                {AInfoTypeID, AInfoID}));
    FLastDeletedID = own;
}

// Deletes the record's rows for everyone but one user.
void TReminderMapper::Delete(int32_t AInfoTypeID, int32_t AInfoID, int32_t AExcludeUserID)
{
    ResetLastIDs();
    const int32_t loggedIn = LoggedInUserID();
    // When the logged-in user is the one spared, her row survives, so no deletion may be reported
    // for it.
    const int32_t own = loggedIn != AExcludeUserID
                            ? TReminderGateway::GetInfoReminderIDForAUser(AInfoTypeID, AInfoID, loggedIn)
                            : NullID;
    ExecuteNonQuery(FormatV(QStringLiteral("DELETE FROM ") + Rows() +
                                QStringLiteral(" WHERE C_InfoTypeID = %d AND C_InfoID = %d AND C_UserID <> %d"),
                            {AInfoTypeID, AInfoID, AExcludeUserID}));
    FLastDeletedID = own;
}

void TReminderMapper::Delete(int32_t AInfoTypeID, int32_t AInfoID, const TIntegerDynArray& AUserIDs)
{
    ResetLastIDs();
    // "IN ()" is no statement: nobody named, nothing to delete.
    if (AUserIDs.isEmpty())
        return;
    const int32_t loggedIn = LoggedInUserID();
    // A deletion is noted only if the logged-in user is among those named; otherwise her row is
    // still there.
    const int32_t own = AUserIDs.contains(loggedIn)
                            ? TReminderGateway::GetInfoReminderIDForAUser(AInfoTypeID, AInfoID, loggedIn)
                            : NullID;
    ExecuteNonQuery(FormatV(QStringLiteral("DELETE FROM ") + Rows() +
                                QStringLiteral(" WHERE C_InfoTypeID = %d AND C_InfoID = %d AND C_UserID IN (%s)"),
                            {AInfoTypeID, AInfoID, JoinIDs(AUserIDs)}));
    FLastDeletedID = own;
}

// ---- TReminderGateway ---------------------------------------------------------------------------

int32_t TReminderGateway::GetInfoReminderIDForAUser(int32_t AInfoTypeID, int32_t AInfoID, int32_t AUserID)
{
    if (AUserID == NullID)
        return NullID;
    IDataSetSourcePtr rows = GetConn()->ExecuteQuery(
        FormatV(QStringLiteral("SELECT C_ID FROM ") + Rows() +
                    QStringLiteral(" WHERE C_InfoTypeID = %d AND C_InfoID = %d AND C_UserID = %d"),
                {AInfoTypeID, AInfoID, AUserID}),
        TqvDataSetType::dstReader);
    rows->First();
    return rows->Eof() ? NullID : rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
}

// Reads the record's rows of all users, ordered by key so that repeated calls give the same
// sequence.
QList<TReminderGateway::TUserRow> TReminderGateway::FindInfoReminders(int32_t AInfoTypeID, int32_t AInfoID)
{
    QList<TUserRow> result;
    IDataSetSourcePtr rows = GetConn()->ExecuteQuery(
        FormatV(QStringLiteral("SELECT * FROM ") + Rows() +
                    QStringLiteral(" WHERE C_InfoTypeID = %d AND C_InfoID = %d ORDER BY C_ID"),
                {AInfoTypeID, AInfoID}),
        TqvDataSetType::dstReader);
    auto text = [&rows](const char* AName) { return rows->FieldByName(QLatin1String(AName)).AsString(); };
    // The reverse of DateTimeOrNullToSQL: a database NULL becomes NullDateTime. Both helpers read
    // whatever row the reader is on, so they are valid only inside the loop below.
    auto moment = [&rows](const char* AName) {
        const TField& field = rows->FieldByName(QLatin1String(AName));
        return field.IsNull() ? NullDateTime : field.AsDateTime();
    };
    for (rows->First(); !rows->Eof(); rows->Next())
        result.append({rows->FieldByName(QStringLiteral("C_ID")).AsInteger(),
                       rows->FieldByName(QStringLiteral("C_UserID")).AsInteger(),
                       {text("C_Subject"), text("C_Location"),
                        rows->FieldByName(QStringLiteral("C_AllDayFlag")).AsInteger() != 0, moment("C_ScheduledTime"),
                        moment("C_DueTime"), moment("C_RemindTime"), text("C_RemindSound"), text("C_RemindActions")}});
    return result;
}

IDataSetSourcePtr TReminderGateway::FindRemindsInRange(TDateTime ARemindMaxDateTime)
{
    TqvConnectionBase* conn = GetConn();
    // Less than 90 days back counted in days of the calendar, from the
    // program's clock: the first moment shown is the start of the day 89 days
    // before today.
    const TDateTime firstShown = TDateUtils::DateOf(Now()) - (RemindShowDays - 1);
    return conn->ExecuteQuery(FormatV(QStringLiteral("SELECT * FROM %0:s WHERE C_RemindTime <= %1:s and "
                                                     "C_RemindTime >= %2:s"),
                                      {QStringLiteral("V_Reminder"), conn->DateTimeToSQL(ARemindMaxDateTime),
                                       conn->DateTimeToSQL(firstShown)}),
                              TqvDataSetType::dstOffline);
}

// Ends the current reminder. The row of a repeating event is moved to a later occurrence under the
// same key; in the other cases, such as tasks, single events or a series without a further
// reminder, the row is deleted.
void TReminder::Dismiss(int32_t AReminderID)
{
    TDomainObjectPtr<TReminder> reminder = TReminder::Create(AReminderID, true);
    // Dismissed already (by this user's other program): nothing is left to do.
    if (reminder->IsNew())
        return;
    if (reminder->ScheduledTime() != NullDateTime && reminder->EventTaskType() == TEventOrTaskType::eottEvent) {
        TInfoClass eventClass = TInfoTypeMgr::GetInfoClass(reminder->InfoTypeID());
        // An unregistered record kind gives an empty pointer, the cast below then gives null, and
        // the row is simply deleted.
        TDomainObjectPtr<> loaded =
            eventClass ? eventClass->DomainClass()->Create(reminder->InfoID(), false) : TDomainObjectPtr<>();
        auto* event = dynamic_cast<TEventTaskBase*>(loaded.get());
        // A record that could not be found counts as new, so a reminder whose event is gone is not
        // moved on.
        if (event && !event->IsNew() && event->RecurrencePattern() != TRecurrencePattern::rpOnce) {
            // The later of the two moments. For an occurrence on Monday at 09:00, dismissing it on
            // Sunday searches from Monday 09:00, so the same occurrence does not come back;
            // dismissing it on Thursday searches from Thursday and skips the days in between.
            const TDateTime from = std::max(reminder->ScheduledTime(), Now());
            const TDateTime next = event->GetNextDueDateTime(from);
            if (next != NullDateTime) {
                const std::unique_ptr<TReminderInfo> info = event->GetReminderInfo(next);
                // Without a remind time the row could not fire again, so control falls through to
                // the deletion.
                if (info->NextRemindTime() != NullDateTime) {
                    // The row moves on to the first occurrence from there on that reminds.
                    reminder->SetContent(info->Content());
                    // The subject and the three times change together, since they describe one
                    // occurrence. The next dismissal starts its search from the scheduled time
                    // stored here.
                    reminder->SetScheduledTime(info->ScheduledTime());
                    reminder->SetDueTime(info->DueTime());
                    reminder->SetRemindTime(info->NextRemindTime());
                    reminder->Save();
                    // Leaves before the deletion at the end, which would otherwise remove the row
                    // just saved.
                    return;
                }
            }
        }
    }
    reminder->Delete();
}
