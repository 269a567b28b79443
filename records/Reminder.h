#pragma once

// Reminder rows: the pending reminder of one event or task for one user
// (T_Reminder). Events and tasks write them through TReminderMapper when they
// are saved, deleted or restored; each user's reminder window reads only that
// user's rows (V_Reminder, TReminderGateway) and changes single rows through
// TReminder (snooze, dismiss). The table's triggers post the database event
// "Reminder-<user name>" when a row of another user than the connected one
// changes, so that user's running program hears of it.

#include "EventTaskTypes.h"
#include "XoDataGateway.h"
#include "XoModificationTrackObject.h"

#include <QString>

class TReminder : public TXoModificationTrackObjectBase {
    QV_DOMAIN_CLASS(TReminder, TXoModificationTrackObjectBase)
public:
    TReminder();

    // The view of the rows the user may see (TXoDBFileBase::PartRowsRelation).
    static QString ClassGetTableName(TDomainClass AClass);

    // The T_User key of the user who is reminded.
    int32_t UserID() const { return GetIntegerFieldValue(QStringLiteral("C_UserID")); }
    void SetUserID(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_UserID"), AValue); }
    // The info type id (2 event, 3 task) and key of the reminded record.
    int32_t InfoTypeID() const { return GetIntegerFieldValue(QStringLiteral("C_InfoTypeID")); }
    void SetInfoTypeID(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_InfoTypeID"), AValue); }
    int32_t InfoID() const { return GetIntegerFieldValue(QStringLiteral("C_InfoID")); }
    void SetInfoID(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_InfoID"), AValue); }
    QString Content() const { return TextOf(QStringLiteral("C_Subject")); }
    // Cut to what the column holds (a subject with an age added may be longer).
    void SetContent(const QString& AValue);
    QString Place() const { return TextOf(QStringLiteral("C_Location")); }
    void SetPlace(const QString& AValue) { SetText(QStringLiteral("C_Location"), AValue); }
    bool WholeDayFlag() const;
    void SetWholeDayFlag(bool AValue);
    // The start of the occurrence reminded of (repeating events); NullDateTime
    // when the row names no occurrence.
    TDateTime ScheduledTime() const { return GetDateTimeFieldValue(QStringLiteral("C_ScheduledTime")); }
    void SetScheduledTime(TDateTime AValue) { SetDateTimeFieldValue(QStringLiteral("C_ScheduledTime"), AValue); }
    TDateTime DueTime() const { return GetDateTimeFieldValue(QStringLiteral("C_DueTime")); }
    void SetDueTime(TDateTime AValue) { SetDateTimeFieldValue(QStringLiteral("C_DueTime"), AValue); }
    // When the reminder fires; snoozing moves it.
    TDateTime RemindTime() const { return GetDateTimeFieldValue(QStringLiteral("C_RemindTime")); }
    void SetRemindTime(TDateTime AValue) { SetDateTimeFieldValue(QStringLiteral("C_RemindTime"), AValue); }
    QString RemindSoundFile() const { return TextOf(QStringLiteral("C_RemindSound")); }
    void SetRemindSoundFile(const QString& AValue) { SetText(QStringLiteral("C_RemindSound"), AValue); }
    QString RemindActions() const { return TextOf(QStringLiteral("C_RemindActions")); }
    void SetRemindActions(const QString& AValue) { SetText(QStringLiteral("C_RemindActions"), AValue); }

    // eottEvent or eottTask by InfoTypeID; eottNone for any other kind.
    TEventOrTaskType EventTaskType() const;

    int32_t RecordTypeID() const override { return -3; }
    QString RecordTypePluralName() const override;

    // The user is done with a reminder: the row of a repeating event moves on
    // to the first later occurrence that reminds (passing over occurrences
    // whose own reminder is off); any other row, and that of a series with no
    // such occurrence left, is deleted. A row that is gone already is left
    // alone. Errors of loading, saving or deleting pass on.
    static void Dismiss(int32_t AReminderID);

private:
    // A text column's value (empty for null) and its setter.
    QString TextOf(const QString& AFieldName) const;
    void SetText(const QString& AFieldName, const QString& AValue);
};

// Writes the reminder rows of events and tasks. Every operation runs on the
// mapper's connection inside the caller's transaction and first resets the
// three last-ids; they then hold the key of the logged-in user's own row that
// the operation inserted, updated or deleted, NullID otherwise.
class TReminderMapper : public TXoModificationTrackObjectMapperBase {
    QV_DATA_MAPPER_CLASS(TReminderMapper)
public:
    TReminderMapper();

    int32_t LastInsertedID() const { return FLastInsertedID; }
    int32_t LastUpdatedID() const { return FLastUpdatedID; }
    int32_t LastDeletedID() const { return FLastDeletedID; }

    // A private record gets one row for AUserID; any other the rows of the
    // second form with no user excluded.
    void Insert(int32_t AInfoTypeID, int32_t AInfoID, bool AInfoIsPrivate, int32_t AUserID, const QString& AContent,
                const QString& APlace, bool AWholeDayFlag, TDateTime AScheduledTime, TDateTime ADueTime,
                TDateTime ARemindTime, const QString& ARemindSoundFile, const QString& ARemindActions,
                const TIntegerDynArray& AAttendees);
    // One row for every active user except AExcludeUserID (NullID: nobody),
    // limited to the users in AAttendees when it is not empty.
    void Insert(int32_t AInfoTypeID, int32_t AInfoID, int32_t AExcludeUserID, const QString& AContent,
                const QString& APlace, bool AWholeDayFlag, TDateTime AScheduledTime, TDateTime ADueTime,
                TDateTime ARemindTime, const QString& ARemindSoundFile, const QString& ARemindActions,
                const TIntegerDynArray& AAttendees);
    // Brings the rows of a record to the values: a private record keeps only
    // AUserID's row, updated in place or inserted; otherwise every active user
    // named in AAttendees (every one when it is empty) gets the row updated or
    // inserted, and one not named loses the row it has.
    void ReInsert(int32_t AInfoTypeID, int32_t AInfoID, bool AInfoIsPrivate, int32_t AUserID, const QString& AContent,
                  const QString& APlace, bool AWholeDayFlag, TDateTime AScheduledTime, TDateTime ADueTime,
                  TDateTime ARemindTime, const QString& ARemindSoundFile, const QString& ARemindActions,
                  const TIntegerDynArray& AAttendees);
    // The texts of every user's row of the record; times and flags stay.
    void Update(int32_t AInfoTypeID, int32_t AInfoID, const QString& AContent, const QString& APlace,
                const QString& ARemindSoundFile, const QString& ARemindActions);
    // Every user's row of the record.
    void Delete(int32_t AInfoTypeID, int32_t AInfoID);
    // Every row of the record except AExcludeUserID's.
    void Delete(int32_t AInfoTypeID, int32_t AInfoID, int32_t AExcludeUserID);
    // The rows of the users named; an empty list deletes nothing.
    void Delete(int32_t AInfoTypeID, int32_t AInfoID, const TIntegerDynArray& AUserIDs);

    using TXoModificationTrackObjectMapperBase::Delete;

    // ---- Row by row (the rows of a repeating event, which each user moves
    // on through its occurrences)
    // The values of a row as it is written: the subject cut to its column,
    // and the remind time as the due time of a record without one.
    struct TRowValues {
        QString Content;
        QString Place;
        bool WholeDayFlag = false;
        TDateTime ScheduledTime = 0;
        TDateTime DueTime = 0;
        TDateTime RemindTime = 0;
        QString RemindSoundFile;
        QString RemindActions;

        // Texts exactly, moments as the same moment.
        bool Same(const TRowValues& AOther) const;
    };
    static TRowValues RowValues(const QString& AContent, const QString& APlace, bool AWholeDayFlag,
                                TDateTime AScheduledTime, TDateTime ADueTime, TDateTime ARemindTime,
                                const QString& ARemindSoundFile, const QString& ARemindActions);
    // The users who get a row: the owner AUserID of a private record; else
    // the active users, limited to AAttendees when it is not empty.
    TIntegerDynArray UsersToRemind(bool AInfoIsPrivate, int32_t AUserID, const TIntegerDynArray& AAttendees);
    // A new row of the user.
    void InsertRowOf(int32_t AUserID, int32_t AInfoTypeID, int32_t AInfoID, const TRowValues& AValues);
    // The user's row of that key takes the values.
    void UpdateRowOf(int32_t AReminderID, int32_t AUserID, const TRowValues& AValues);
    // The user's row of that key goes.
    void DeleteRowOf(int32_t AReminderID, int32_t AUserID);

private:
    void ResetLastIDs();
    static int32_t LoggedInUserID();
    // The keys of the active users, in the order the users' gateway gives.
    TIntegerDynArray ActiveUserIDs();
    // A new row; answers its key.
    int32_t InsertRow(int32_t AUserID, int32_t AInfoTypeID, int32_t AInfoID, const TRowValues& AValues);
    void UpdateRow(int32_t AReminderID, const TRowValues& AValues);
    // The row of the user updated, or inserted when there is none; the
    // last-ids follow for the logged-in user.
    void UpdateOrInsertRow(int32_t AUserID, int32_t AInfoTypeID, int32_t AInfoID, const TRowValues& AValues);
    QString DateTimeOrNullToSQL(TDateTime AValue);

    int32_t FLastInsertedID = NullID;
    int32_t FLastUpdatedID = NullID;
    int32_t FLastDeletedID = NullID;
};

class TReminderGateway : public TXoDataGateway {
public:
    // One user's row of a record.
    struct TUserRow {
        int32_t ID = NullID;
        int32_t UserID = NullID;
        TReminderMapper::TRowValues Values;
    };
    // Every user's row of the record, by key.
    static QList<TUserRow> FindInfoReminders(int32_t AInfoTypeID, int32_t AInfoID);
    // The key of the user's row of the record; NullID when there is none.
    static int32_t GetInfoReminderIDForAUser(int32_t AInfoTypeID, int32_t AInfoID, int32_t AUserID);
    // The logged-in user's rows (V_Reminder) that fire at or before the limit
    // and fired less than 90 days before the program's clock (Now()), as an
    // offline data set.
    static IDataSetSourcePtr FindRemindsInRange(TDateTime ARemindMaxDateTime);
};
