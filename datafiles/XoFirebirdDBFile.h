#pragma once

// Data files that are Firebird databases: format 3 (".cvqx", only made as the
// intermediate file of the upgrade from the oldest files) and the current
// format 5.2.10 (".cvqw"), the class of the data-file singleton.
//
// A local file opens with the embedded engine, which checks no password: a
// file's password is checked against the password record, the SHA-1 digest of
// the password kept scrambled in T_GlobalFileOptions.C_OtherOptions (and the
// file is encrypted as a whole while closed). The secrets of the password
// kinds are stored AES-encrypted under the file password; changing the
// password re-encrypts them all in one transaction.
//
// The built-in password of the server's administrator is never sent anywhere:
// a new file is made with the embedded engine, which needs none, and when a
// local server refuses the administrator, the user is asked for the server's
// password (IXoDBFilePrompts::AskServerAdminLogin).

#include "XoDBFileBase.h"

#include <QStringList>

#include <optional>

class TqvFIBConnection;

class TXoFirebirdDBFile : public TXoDBFileBase {
    XO_DBFILE_CLASS(TXoFirebirdDBFile)
public:
    // Steps that replace the in-place upgrade of current-format files (run
    // inside the check's transaction; raise to refuse the upgrade).
    using TMinorUpgradeProc = std::function<void(TqvConnectionBase* AConn, int32_t AMajor, int32_t AMinor,
                                                 int32_t ARevision, const QString& APassword)>;
    // Makes the upgrader of a file of the previous format (in place of the
    // class's own).
    using TUpgraderFactory = std::function<std::unique_ptr<IDBFileUpgrader>(
        const TCreateXoDBFileProc& AOriginalDBFile, const QString& AOriginalFile, const QString& ATargetFile)>;

    // The file-kind GUID text of the Firebird formats; also the key of the
    // legacy encrypted passwords (TXoUtils::EncryptPassword).
    static constexpr char FileFlag[] = "{9B17D4A0-2C6E-4F31-8D52-E0A9B7C3F614}";
    // The scrambling seed of the password record.
    static constexpr int32_t PasswordRecordSeed = 73;
    // The seed of the whole-file encryption of the Firebird formats.
    static constexpr int32_t FileEncryptionSeed = 1729;
    // The key of the password record.
    static constexpr int32_t PasswordRecordID = -2147483647 - 1;

    QString GetFileFlag() const override;
    int32_t GetMajorVer() const override { return 3; }
    int32_t GetMinorVer() const override { return 0; }
    int32_t GetRevisionVer() const override { return 0; }
    bool RequireCloseOKCheck() const override { return false; }
    QString GetFixedPasswordPart() const override { return QString(); }
    int32_t GetMaxRealPasswordLen() const override { return 16; }
    QString GetDefaultFileExt() const override { return QStringLiteral(".cvqx"); }
    std::unique_ptr<IDBFileUpgrader> UpgradeFromFileOfPreviousVer(const TCreateXoDBFileProc& AOriginalDBFile,
                                                                  const QString& AOriginalFile,
                                                                  const QString& ATargetFile) const override;
    QString GetRealPassword(const QString& APassword) const override { return APassword; }
    int32_t GetEncryptionSeed() const override { return FileEncryptionSeed; }

    // The parameters of CREATE DATABASE.
    virtual void SetCreateDatabaseParams(QStringList& ADBParams) const;
    // Connect with the character set UTF8.
    virtual bool IsUTF8Connect() const { return false; }

    int32_t GetNextID(TqvConnectionBase* AConn, const QString& ATableName) override;
    void SetNextID(TqvConnectionBase* AConn, const QString& ATableName, int32_t AValue) override;

    // Writes the password record into the T_GlobalFileOptions row (when there is one).
    static void SavePasswordRecord(TqvConnectionBase* AConn, const QString& APassword);
    // Whether the password fits the file's password record; a file without a
    // record accepts any password, and a record that cannot be read none.
    bool IsValidPassword(TqvConnectionBase* AConn, const QString& APassword);
    // The first rows of a format-3 file.
    void InitFormat3Records(TqvConnectionBase* AConn, const QString& APassword);
    // Moves the key generators past the keys of copied rows.
    void ResetGenerators();
    // The server user manager of an account of the hosted server.
    static std::shared_ptr<IDBUserManager> CreateCloudUserManager(TqvFIBDatabase* ADatabase,
                                                                  const QString& ACloudAccountID);

    // The scrambled password record of a password, and the digest read back
    // from one (no value when the bytes hold no record).
    static QByteArray BuildPasswordRecord(const QString& APassword);
    static std::optional<QString> ReadPasswordRecord(const QByteArray& AStored);
    // The key of a table when rows are updated: the link tables have several columns.
    static QString GetKeyFields(const QString& ATableName);

    static void SetUpgraderFactory(TUpgraderFactory AFactory);

protected:
    void CheckPassword(TqvConnectionBase* AConn, const QString& APassword, const QString& ACloudAccountID) override;
    void CreateDBFile(const QString& AFilePathName, const QString& APassword) override;
    void CreateTables(TqvConnectionBase* AConn) override;
    void CompleteDBFile(const QString& AFilePathName) override;
    void InitDBFileRecords(TqvConnectionBase* AConn, const QString& APassword) override;
    std::unique_ptr<TqvConnectionBase> CreateConn() override;
    void DoChangePassword(const QString& AOldPassword, const QString& ANewPassword) override;
    // Rebuilds the closed file through the engine's backup and restore; the
    // file keeps its password.
    void DoCompact(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword,
                   const QString& ARealOldPassword, const QString& ARealNewPassword) override;
    void TryConnectToServer(TqvConnectionBase* AConn, const QString& ACloudAccountID, const QString& AServer,
                            const QString& AFilePathName, const QString& AUsername, QString& APassword,
                            QString& AActualServer) override;
    void PrepareServerConn(TqvConnectionBase* AConn, const QString& ACloudAccountID) override;
    // The recipe adds the database's parameters and the schema script.
    void AddNewFileRecipe(QStringList& ARecipe) const override;
    // The fingerprint is the database's description.
    QString ReadNewFileFingerprint(TqvConnectionBase* AConn) override;
    void WriteNewFileFingerprint(TqvConnectionBase* AConn, const QString& AFingerprint) override;
    void ResetFileIdentity(TqvConnectionBase* AConn, const QString& APassword) override;

    // The schema script of the class.
    virtual QString SchemaScript() const;
    virtual TUpgraderFactory UpgraderFactory() const;

private:
    bool IsValidPasswordOf(TqvConnectionBase* AConn, const QString& APassword, bool AFromCloudCache);
    // Every secret of the password-type kinds decrypted under the old password
    // and encrypted under the new one, in the record model's stored form; a
    // secret that does not decrypt raises before the transaction commits.
    static void ReEncryptSecrets(TqvConnectionBase* AConn, const QString& AOldPassword, const QString& ANewPassword);
};

class TXo5FirebirdDBFile : public TXoFirebirdDBFile {
    XO_DBFILE_CLASS(TXo5FirebirdDBFile)
public:
    int32_t GetMajorVer() const override { return 5; }
    int32_t GetMinorVer() const override { return 2; }
    int32_t GetRevisionVer() const override { return 10; }
    int32_t GetMaxRealPasswordLen() const override { return 20; }
    QString GetDefaultFileExt() const override { return QStringLiteral(".cvqw"); }
    void SetCreateDatabaseParams(QStringList& ADBParams) const override;
    bool IsUTF8Connect() const override { return true; }
    // Also every 5.0 file, and 5.1 files while the class's minor version is 2.
    bool CanMinorUpgrade(int32_t AMajor, int32_t AMinor, int32_t ARevision) const override;

    // The upgrader of a format-3 file: the set factory's, else the default
    // one's (TXo3FirebirdDBFileUpgrader, which sits above this unit and
    // installs itself: RegisterXo3FirebirdDBFileUpgrader); none without either.
    std::unique_ptr<IDBFileUpgrader> UpgradeFromFileOfPreviousVer(const TCreateXoDBFileProc& AOriginalDBFile,
                                                                  const QString& AOriginalFile,
                                                                  const QString& ATargetFile) const override;

    // The in-place upgrade runs these steps instead of its own while set
    // (nullptr: its own, TXo5MinorUpgrade).
    static void SetMinorUpgradeProc(TMinorUpgradeProc AProc);
    // The default maker of the upgraders of format-3 files.
    static void SetDefaultUpgraderFactory(TUpgraderFactory AFactory);
    // Makes the upgraders of format-3 files while set (nullptr: the default).
    static void SetUpgraderFactory(TUpgraderFactory AFactory);

protected:
    void CheckDBFile(TqvConnectionBase* AConn, const QString& APassword, const QString& AUsername,
                     const QString& AServer, const QString& ACloudAccountID) override;
    void MinorUpgrade(TqvConnectionBase* AConn, int32_t AMajor, int32_t AMinor, int32_t ARevision,
                      const QString& APassword) override;
    QString SchemaScript() const override;
    TUpgraderFactory UpgraderFactory() const override;
};
