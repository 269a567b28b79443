#pragma once

// The two oldest data-file formats, Access (Jet) databases: format 1
// (TXoAccessDBFile, 1.0.0, ".xof") and format 2 (TXo2AccessDBFile, 2.0.8,
// ".cvq"). Nothing here writes a Jet file: such a file is only opened to be
// read by the upgrade chain (and by the repair's check that a file opens),
// through the read-only Access connection (qvADOConnection) over libmdb.
//
// Opening checks the Jet database password kept in the file's header against
// the one derived from the user's password (format 2 also accepts its two
// older forms), then the file's kind and version, then, for format 2, the
// password check record. The in-place upgrade of format-2 files of earlier
// revisions is applied to the rows as they are read (TXo2AccessUpgradedSource):
// missing columns read as null and the data fixes of each revision are made in
// memory; the file does not change. A file whose clean-close flag is false is
// read as it is (it cannot be compacted here): NotClosedCleanly() tells so.
//
// Creating, compacting, repairing and re-passwording a Jet file are refused
// with EXoDBFileException: nothing on this system writes one.

#include "XoDBFileBase.h"
#include "XoDBFileEncryption.h"
#include "qvAccessSource.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TqvADOConnection;

// The built-in values of the Access formats, kept in one place.
class TXoAccessDBFileSettings {
public:
    // The text format 1 puts before the user's password to make the Jet password.
    static QString Format1PasswordPrefix();
    // The text format 2 appends to the user's password before hashing it.
    static QString Format2PasswordSalt();
    // The seed under which the format-2 password check record is scrambled.
    static int32_t PasswordCheckRecordSeed();
};

// Format 1 (1.0.0).
class TXoAccessDBFile : public TXoDBFileBase {
    XO_DBFILE_CLASS(TXoAccessDBFile)
public:
    static constexpr char FileFlagGUID[] = "{D85CE90D-9877-452E-B617-37E49A7371E3}";

    QString GetFileFlag() const override;
    int32_t GetMajorVer() const override { return 1; }
    int32_t GetMinorVer() const override { return 0; }
    int32_t GetRevisionVer() const override { return 0; }
    // False: the flag cannot be written; a false flag is read and told
    // through NotClosedCleanly instead of refusing the file.
    bool RequireCloseOKCheck() const override { return false; }
    QString GetFixedPasswordPart() const override;
    int32_t GetMaxRealPasswordLen() const override { return 20; }
    QString GetDefaultFileExt() const override { return QStringLiteral(".xof"); }
    // Prefix + password.
    QString GetRealPassword(const QString& APassword) const override;
    int32_t GetEncryptionSeed() const override;

    // The versions stored in the open file's T_Common (0 while closed).
    int32_t StoredMajorVer() const { return FStoredMajorVer; }
    int32_t StoredMinorVer() const { return FStoredMinorVer; }
    int32_t StoredRevisionVer() const { return FStoredRevisionVer; }
    // The file was not closed cleanly (its C_CloseOK is false).
    bool NotClosedCleanly() const { return FNotClosedCleanly; }

protected:
    // The kind and versions; a file older than the class raises
    // EXoDBFileNeedUpgrade, a newer one or another kind EqvDBInvalidFileFormat;
    // the revision's upgrade is applied as rows are read (ApplyMinorUpgrade);
    // then CheckPassword; the clean-close flag is only remembered.
    void CheckDBFile(TqvConnectionBase* AConn, const QString& APassword, const QString& AUsername,
                     const QString& AServer, const QString& ACloudAccountID) override;
    // Puts a source before the connection's that shapes rows of the stored
    // revision as the in-place upgrade would have; nothing for format 1.
    virtual void ApplyMinorUpgrade(TqvADOConnection* AConn, int32_t AMajor, int32_t AMinor, int32_t ARevision,
                                   const QString& APassword);
    void CreateDBFile(const QString& AFilePathName, const QString& APassword) override;
    void CreateTables(TqvConnectionBase* AConn) override;
    std::unique_ptr<TqvConnectionBase> CreateConn() override;
    void DoChangeFilePassword(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword,
                              const QString& ARealOldPassword, const QString& ARealNewPassword) override;
    void DoCompact(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword,
                   const QString& ARealOldPassword, const QString& ARealNewPassword) override;
    void DoRepair(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword,
                  const QString& ARealOldPassword, const QString& ARealNewPassword) override;

    // Raises EXoDBFileException: Jet files are never written.
    [[noreturn]] static void RaiseReadOnly();

private:
    int32_t FStoredMajorVer = 0;
    int32_t FStoredMinorVer = 0;
    int32_t FStoredRevisionVer = 0;
    bool FNotClosedCleanly = false;
};

// Format 2 (2.0.8).
class TXo2AccessDBFile : public TXoAccessDBFile {
    XO_DBFILE_CLASS(TXo2AccessDBFile)
public:
    // Makes the upgrader of a format-1 file into format 2 (the format-1
    // conversion registers it); nullptr puts none back.
    using TUpgraderFactory = std::function<std::unique_ptr<IDBFileUpgrader>(
        const TCreateXoDBFileProc& AOriginalDBFile, const QString& AOriginalFile, const QString& ATargetFile)>;
    static void SetUpgraderFactory(TUpgraderFactory AFactory);

    // A secret of a record that cannot be carried over: files before 2.0.2
    // kept secrets scrambled in their own columns in a form that cannot be
    // read back, so the field is left empty.
    struct TUnreadableSecret {
        QString TableName;
        int32_t ID = 0;
        QString FieldName;
        friend bool operator==(const TUnreadableSecret&, const TUnreadableSecret&) = default;
    };
    // The secret columns of format 2 and the blobs that hold them.
    struct TSecretColumn {
        const char* TableName;
        const char* FieldName;
        const char* BlobFieldName;
    };
    static const QList<TSecretColumn>& SecretColumns();

    int32_t GetMajorVer() const override { return 2; }
    int32_t GetMinorVer() const override { return 0; }
    int32_t GetRevisionVer() const override { return 8; }
    QString GetFixedPasswordPart() const override;
    QString GetDefaultFileExt() const override { return QStringLiteral(".cvq"); }
    // The first 10 characters of SHA1ShortOfString(password + salt).
    QString GetRealPassword(const QString& APassword) const override;
    // The older Jet passwords a format-2 file may still carry, oldest last:
    // all 20 characters of SHA1ShortOfString(password + salt), then the
    // format-1 form.
    QStringList GetOlderRealPasswords(const QString& APassword) const;
    std::unique_ptr<IDBFileUpgrader> UpgradeFromFileOfPreviousVer(const TCreateXoDBFileProc& AOriginalDBFile,
                                                                  const QString& AOriginalFile,
                                                                  const QString& ATargetFile) const override;

    // The scrambled check record of a password (the plain stream: the header
    // ID and the password's 40-digit SHA-1 hex).
    static QByteArray MakePasswordCheckRecord(const QString& APassword);
    // What a stored check record says about a password.
    enum class TPasswordCheck { pcMissing, pcMatches, pcDiffers, pcUnreadable };
    static TPasswordCheck ReadPasswordCheckRecord(const QVariant& AStored, const QString& APassword);
    // Whether the first T_FileOptions row's C_OtherOptions holds the check
    // record of APassword; false without a row, for a null value and on any
    // error.
    bool CheckPasswordRecord(TqvConnectionBase* AConn, const QString& APassword);

    // The Jet password that opened the file (the current or an older form).
    const QString& OpenedRealPassword() const { return FOpenedRealPassword; }
    // The secrets of the open file that could not be read (files before 2.0.2).
    const QList<TUnreadableSecret>& UnreadableSecrets() const { return FUnreadableSecrets; }

protected:
    // Opens with GetRealPassword; when the file refuses it, with the older
    // forms in turn; the last refusal passes on. Nothing is written back.
    void OpenConn(const QString& ADataSource, const QString& APassword, TqvConnectionBase* AConn) override;
    // The check record: a record of another password refuses the file with
    // EqvDBInvalidPassword, and so does a missing record outside repair mode;
    // a record that cannot be read does not refuse it (the Jet password
    // already matched).
    void CheckPassword(TqvConnectionBase* AConn, const QString& APassword, const QString& ACloudAccountID) override;
    void ApplyMinorUpgrade(TqvADOConnection* AConn, int32_t AMajor, int32_t AMinor, int32_t ARevision,
                           const QString& APassword) override;

private:
    QString FOpenedRealPassword;
    QList<TUnreadableSecret> FUnreadableSecrets;
};

// The rows of a format-2 file of revision 2.0.R as the in-place upgrade to
// 2.0.8 would have left them, made in memory as tables are read:
//   every column that a later revision added (T_FileOptions C_OtherOptions,
//     C_P1 to C_P7, C_GlobalSearchResultGridViewSetting; T_Diary and T_Note
//     C_ContentPlainText; T_Task C_RecurrenceRemindType; T_Event
//     C_LastDismissedScheduledTime) reads as null where the table lacks it;
//   R < 1: default folders get a new GUID as name and lose their children
//     (nothing when there is no default folder);
//   R < 2: outgoing passwords stored as the scrambled incoming one become the
//     incoming one; the check record of the password is put in place; the
//     secret columns read as null and each non-empty one is listed as
//     unreadable (its scrambled form cannot be read back);
//   R < 4: birthdays and anniversaries at the date editor's null date
//     -700000 read as null; diaries and notes without plain text get the
//     plain text of their document when it can be read.
// Each table is shaped once and kept.
class TXo2AccessUpgradedSource : public IAccessSource {
public:
    TXo2AccessUpgradedSource(IAccessSourcePtr ASource, int32_t ARevision, const QString& APassword,
                             int32_t AEncryptionSeed);

    // The secrets found unreadable so far (tables are shaped when first read).
    QList<TXo2AccessDBFile::TUnreadableSecret> UnreadableSecrets();

    QString FileName() const override { return FSource->FileName(); }
    QStringList TableNames() override { return FSource->TableNames(); }
    TAccessColumns Columns(const QString& ATableName) override;
    std::unique_ptr<TAccessRowSet> ReadTable(const QString& ATableName) override;

private:
    using TTable = TAccessTable;
    TTable& Shaped(const QString& ATableName);
    void Shape(const QString& ATableName, TTable& ATable);

    IAccessSourcePtr FSource;
    int32_t FRevision;
    QString FPassword;
    int32_t FEncryptionSeed;
    QHash<QString, std::shared_ptr<TTable>> FTables; // by upper-cased name
    QList<TXo2AccessDBFile::TUnreadableSecret> FUnreadableSecrets;
};

// Opens an Access data file as the repair's check does: format 2 first, and
// format 1 for a file that turns out older.
class TXoAccessDBFileOpener : public IXoAccessDBFileOpener {
public:
    void OpenAndClose(const QString& AFile, const QString& APassword, bool ARepairMode) override;
};

// Registers the two classes with the upgrade chain (positions 0 and 1) and
// installs the opener of Access files for the repair unless one is installed.
void RegisterXoAccessDBFileUnit();
