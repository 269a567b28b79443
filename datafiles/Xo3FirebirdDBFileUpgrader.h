#pragma once

// The last step of the upgrade chain: copies a Firebird data file of format 3
// (".cvqx") into a new file of the current format, table by table through two
// connections. The old file is only read; the new file is made empty from the
// current schema, gets the old rows with their keys (record-kind and calendar
// numbers translated through their GUIDs, renamed columns carried over, the
// secrets of the password kinds encoded again). It is built under a temporary
// name beside the target ("<name>[N].<ext>tmp") and renamed into place only
// once it is complete and on the disk; when the copy fails or is cancelled the
// temporary file is deleted and the target was never touched.
//
// Format-3 files are read without the UTF8 connection character set: their
// text arrives as bytes of the legacy code page, which the connection decodes
// with the program's legacy code page.
//
// Nothing is dropped without a word: a row that cannot be stored, a value that
// cannot be assigned, a value a correction replaced and a secret that does not
// decode (which keeps the value it had) are listed by table and key, and the
// upgrade driver shows the list when the copy ends (GetLostData).

#include "XoCopyingDBFileUpgrader.h"
#include "XoDBFileReplacement.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TGlobalFileOptions;
class TqvFIBConnection;

class TXo3FirebirdDBFileUpgrader : public TXoCopyingDBFileUpgrader {
public:
    // The upgrade items (indexes of the progress reporter's rows).
    enum TUpgradeItem {
        uiContact,
        uiTask,
        uiEvent,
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
    // Rows read per query of a table read in pages; one after running out of memory.
    static constexpr int32_t DefaultMaxRecordCountsInCache = 100;
    // The name a folder gets when its own cannot be stored.
    static constexpr char UpgradeErrorFolderName[] = "Upgrade Error";

    // What the copy could not carry over.
    enum class TLossKind {
        lkRow,    // the row is not in the new file
        lkValue,  // a column of the row kept no value or another one
        lkSecret, // a secret that did not decode was copied as it was
    };
    struct TLoss {
        TLossKind Kind = TLossKind::lkRow;
        QString TableName;
        // The row's key: its C_ID, or the key columns of a link table.
        QString Key;
        QString ColumnName; // empty for a row
        QString Reason;
    };

    TXo3FirebirdDBFileUpgrader(TCreateXoDBFileProc AOriginalDBFile, const QString& AOriginalFile,
                               const QString& ATargetFile, bool ARepairMode);
    // Closes the new file, then the old one.
    ~TXo3FirebirdDBFileUpgrader() override;
    TXo3FirebirdDBFileUpgrader(const TXo3FirebirdDBFileUpgrader&) = delete;
    TXo3FirebirdDBFileUpgrader& operator=(const TXo3FirebirdDBFileUpgrader&) = delete;

    // ---- IDBFileUpgrader
    // Runs the copy; when it runs out of memory, once more from the beginning
    // with pages of one row.
    void StartUpgrade() override;
    QString GetOriginalFile() override { return FOriginalFile; }
    // The plural names of the eleven record kinds, in item order.
    QStringList GetUpgradeItemTypes() override;
    bool CanSetIsPureFirebirdFile() override { return false; }
    bool IsUpgradeItemVisible(int32_t) override { return true; }
    QStringList GetLostData() override;

    const QString& TargetFile() const { return FTargetFile; }
    int32_t MaxRecordCountsInCache() const { return FMaxRecordCountsInCache; }
    const QList<TLoss>& Losses() const { return FLosses; }

    // The tables whose generators are set to their highest key after the copy.
    static QStringList GeneratorTables();

protected:
    // Runs a query on the old file that reads rows of a table (a page, or the
    // whole of a link table).
    virtual IDataSetSourcePtr OpenSource(TqvConnectionBase* AConn, const QString& ASQL);

private:
    using TRowProc = std::function<void(TDataSet& ASource, TDataSet& ATarget)>;
    struct TCopyPlan;

    void DoStartUpgrade(bool ARetryWhenOutOfMemory);
    void RunCopy();
    // Closes the finished file, puts it on the disk and renames it over the target.
    void CompleteNewFile();
    void CleanUpAfterFailure(bool ANewFileMade);

    // ---- Progress

    // ---- Steps
    void Prepare();
    void ResetGenerators();
    void RestoreParentConstraints();
    void CopyTable(const QString& ATableName, const TRowProc& ARowProc, double APart, int AItem, bool AReportProgress);
    TCopyPlan MakeCopyPlan(const QString& ATableName, TDataSet& ASource, TDataSet& ATarget);
    void CopyRow(const TCopyPlan& APlan, TDataSet& ASource, TDataSet& ATarget, const TRowProc& ARowProc);
    void CopyFields(const TCopyPlan& APlan, TDataSet& ASource, TDataSet& ATarget, const QString& AKey);
    void PostRow(const TCopyPlan& APlan, TDataSet& ATarget, const QString& AKey);
    void UpgradeUser();
    void UpgradeFileOptions();
    void UpgradeFolder();
    void UpgradeViewSetting();
    void UpgradeCustomFields();
    void UpgradeContact();
    void UpgradeTask();
    void UpgradeEvent();
    void UpgradeDiary();
    void UpgradeStickyNote();
    void UpgradeNote();
    void UpgradePasswordKind(int AItem, const QString& ATableName);
    void UpgradeInfoFolder();
    void UpgradeAttachment();
    void UpgradeInfoContact();

    // ---- Helpers
    TqvConnectionBase* OldConn() const;
    TqvFIBConnection* NewConn() const;
    // Nothing for the rows of a file of the current format.
    TRowProc RowProc(TRowProc AProc) const;
    void NoteLoss(TLossKind AKind, const QString& ATableName, const QString& AKey, const QString& AColumnName,
                  const QString& AReason);
    // The new number of a record kind or calendar of the old file (a null
    // value for one the new file lacks).
    // The column defaults of a table of the new file, by column name.
    QHash<QString, QVariant> ColumnDefaults(const QString& ATableName);
    bool OldTableExists(const QString& ATableName);
    // A value the old file's shared options keep for a user.
    QString OldUserValue(const QString& AList, int32_t AUserID) const;

    int32_t FMaxRecordCountsInCache = DefaultMaxRecordCountsInCache;
    TCreateXoDBFileProc FCreateXoDBFileProc;
    QString FOriginalFile;
    QString FTargetFile;
    // The new file while it is built.
    QString FWorkFile;
    // The private folder beside the target in which the new file is built.
    std::unique_ptr<TXoDBFileWorkFolder> FWorkFolder;
    bool FRepairMode;
    bool FOriginalIsXo5Firebird = false;
    bool FOpenerCalled = false;
    std::unique_ptr<TXoDBFileBase> FXo5FirebirdDBFile;
    std::unique_ptr<TXoDBFileBase> FXo3FirebirdDBFile;
    std::unique_ptr<TGlobalFileOptions> FXo3GlobalFileOptions;
    // Record kinds and calendars: old key to new key, through their GUIDs;
    // the new record kinds' GUIDs by key.
    QHash<int32_t, QString> FNewInfoTypeGUIDs;
    QList<TLoss> FLosses;
};

// Makes this the format-3 upgrader of the current file class
// (TXo5FirebirdDBFile::SetDefaultUpgraderFactory); called by
// RegisterXoDataFileUnits.
void RegisterXo3FirebirdDBFileUpgrader();
