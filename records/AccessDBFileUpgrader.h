#pragma once

// The middle step of the upgrade chain: copies an Access data file (format 2,
// ".cvq", or format 1, ".xof", read as format 2 through its conversion) into a
// new Firebird data file of format 3 (".cvqx"), table by table. The old file is
// only read. Keys of records, folders and settings are carried over; the keys
// of record kinds and calendars are translated through their GUIDs. On the
// way secrets move from the serialized blobs into encrypted columns,
// attachments and photos from files beside the old file into blob rows,
// folder, category and contact links gain their text columns, and reminders
// become rows of their own.
//
// Nothing is dropped without a word: attachments and photos whose files are
// gone (every absolute Windows path is), secrets stored in the scrambled form
// of the oldest versions (which cannot be read back: the field stays empty),
// and a file that was not closed cleanly (read as it is) are listed by
// GetLostData, which the upgrade driver shows when the copy ends.
//
// Attachment and photo files are read only when they are regular files, sized
// before they are read; a file larger than 10 MB is stored or linked as the
// large-file prompt answers (without a prompt it is linked).

#include "XoCopyingDBFileUpgrader.h"
#include "qvAccessSource.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TCalendarArithmetic;
class TqvFIBConnection;
class TqvAttachmentListEx;

class TAccessDBFileUpgrader : public TXoCopyingDBFileUpgrader {
public:
    // The upgrade items (indexes of the progress reporter's rows).
    enum TUpgradeItem {
        uiContact,
        uiEvent,
        uiTask,
        uiDiary,
        uiStickyNote,
        uiNote,
        uiPassword,
        uiSoftRegCode,
        uiEmailAccount,
        uiFTPAccount,
        uiFavoriteURL,
        UpgradeItemCount
    };
    // Attachments up to this size are stored without asking.
    static constexpr int64_t MaxAttachFileSize = 10485760;
    static constexpr int32_t MaxAttachFileSizeMBytes = 10;

    // Opens the old file (nullptr from the opener raises the silent abort) and
    // makes the new file with the old file's password.
    TAccessDBFileUpgrader(TCreateXoDBFileProc AOriginalDBFile, const QString& AOriginalFile,
                          const QString& ATargetFile);
    // Reads ASource (a file of format 1 with AFormat1) in place of an opened
    // file; AFilePathName is the old file (where its attachments lie).
    TAccessDBFileUpgrader(IAccessSourcePtr ASource, bool AFormat1, const QString& APassword,
                          const QString& AFilePathName, const QString& ATargetFile);
    // Closes the new file, then the old one.
    ~TAccessDBFileUpgrader() override;
    TAccessDBFileUpgrader(const TAccessDBFileUpgrader&) = delete;
    TAccessDBFileUpgrader& operator=(const TAccessDBFileUpgrader&) = delete;

    // Registers the upgrader as the one the format-3 class makes, and the two
    // Access formats' classes in the upgrade chain (the older format read in
    // memory through its conversion).
    static void Register();
    static void Unregister();

    // ---- IDBFileUpgrader
    void StartUpgrade() override;
    QString GetOriginalFile() override { return FOriginalFile; }
    QStringList GetUpgradeItemTypes() override;
    bool CanSetIsPureFirebirdFile() override;
    bool IsUpgradeItemVisible(int32_t) override { return true; }
    QStringList GetLostData() override { return FLostData; }

    const QString& TargetFile() const { return FTargetFile; }

    // The calendar system of a calendar key of the new file (nullptr when the
    // file has no such calendar).
    TCalendarArithmetic* GetCalendarArithmetic(int32_t ACalendarID) const;

private:
    using TRowProc = std::function<void(TDataSet& AOld, TDataSet& ANew)>;
    using TAfterPostProc = std::function<void(TDataSet& AOld, TDataSet& ANew)>;

    // ---- Progress and transactions
    // Runs AWork in a transaction of the new file, committed when it ends.
    void InTransaction(const std::function<void()>& AWork);
    // Runs DDL on the new file in a transaction of its own.
    void ExecuteDDL(const QString& ASQL);
    bool ConstraintExists(const QString& AConstraintName);

    // ---- Steps
    void Prepare();
    void UpgradeFileOptions();
    void UpgradeFolder();
    void CopyFolders(TqvFIBConnection* AConn);
    void UpgradeViewSetting();
    void UpgradeLabels(const QString& ATableName);
    void CopyRecords(int AItem, const QString& ATableName, const TRowProc& ASpecial,
                     const TAfterPostProc& AAfterPost = {});
    void UpgradeContact();
    void UpgradeEvent();
    void CopyEvents(TqvFIBConnection* AConn);
    void UpgradeTask();
    void UpgradeDiary();
    void UpgradeStickyNote();
    void UpgradeNote();
    void UpgradeSecrets(int AItem, const QString& ATableName, const QList<QPair<QString, QString>>& AColumns);
    void CopySecrets(int AItem, const QString& ATableName, const QList<QPair<QString, QString>>& AColumns);
    void UpgradeInfoLinks(const QString& ATableName, const QString& ALinkColumn);
    void ResetGenerators();

    // ---- Per record
    void SetCommonColumns(int AItem, TDataSet& AOld, TDataSet& ANew);
    void UpgradeAttachments(int AItem, TDataSet& AOld, TDataSet& ANew);
    void UpgradePhotos(TDataSet& AOld, TDataSet& ANew);
    // A desktop note's look and window place, from the old file's columns
    // into the XML of the two objects the note keeps them in.
    void UpgradeStickyNoteLook(TDataSet& AOld, TDataSet& ANew);
    void InsertEventReminder(TDataSet& AOld, TDataSet& ANew);
    void InsertTaskReminder(TDataSet& ANew);
    void InsertReminder(int32_t AInfoTypeID, int32_t AInfoID, const QString& ASoundFile, double ARemindTime,
                        double ADueTime, double AScheduledTime, bool AWholeDay, const QString& APlace,
                        const QString& AContent);

    void Init(IAccessSourcePtr ASource, bool AFormat1, const QString& APassword, const QString& AFilePathName);

    // ---- Helpers
    // A whole table of the old file.
    IDataSetSourcePtr ReadOld(const QString& ATableName) const;
    TqvFIBConnection* NewConn() const;
    // Where an attachment or photo entry of the old file lies.
    QString OldFileLocation(const QString& AEntry) const;
    // The bytes of a regular file no larger than AMaxSize (no value otherwise,
    // and for a file that cannot be read).
    static std::optional<QByteArray> ReadRegularFile(const QString& AFile, int64_t AMaxSize);
    int32_t OldKindKey(int AItem) const;
    int32_t NewKindKey(int AItem) const;
    void NoteLoss(const QString& ALine) { FLostData << ALine; }

    TCreateXoDBFileProc FCreateXoDBFileProc;
    QString FOriginalFile;
    QString FTargetFile;
    std::unique_ptr<TXoDBFileBase> FAccessDBFile;
    // The old file's tables (in the format-2 layout).
    IAccessSourcePtr FSource;
    std::unique_ptr<TXoDBFileBase> FFirebirdDBFile;
    // The old file's password (its secrets' main password) and the new file's.
    QString FPassword;
    QString FOldAttachFolder;
    // Record kinds and calendars: old key to new key, through their GUIDs;
    // the kinds' keys by item; the new calendars' GUIDs by key.
    QHash<int, int32_t> FOldKindKeys;
    QHash<int, int32_t> FNewKindKeys;
    QHash<int32_t, QString> FNewCalendarGUIDs;
    // The link rows of the old file, by kind and record.
    QHash<QPair<int32_t, int32_t>, QStringList> FFolders;
    QHash<QPair<int32_t, int32_t>, QStringList> FCategories;
    QHash<QPair<int32_t, int32_t>, QStringList> FContacts;
    // The secrets of the old file's blobs by column ("C_P1" ...), by key.
    QHash<QString, QHash<int32_t, QString>> FSecrets;
    // The changed occurrences of the old file, by event.
    QHash<int32_t, QList<QVariantHash>> FEventItems;
    std::unique_ptr<TCalendarArithmetic> FGregorianCalendar;
    std::unique_ptr<TCalendarArithmetic> FLunarCalendar;
    QStringList FLostData;
    // What reading the old file already left out.
    QStringList FReadLosses;
};
