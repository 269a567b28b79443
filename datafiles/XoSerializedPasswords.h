#pragma once

// Secrets kept inside a data file as one encrypted blob each: a list of (ID,
// text) pairs, AES-encrypted under the data file's own password and stored in
// one column of an options row.
//
// The plain form (TSerializedPasswordsStream) is a sequence of records, all
// integers little-endian: ID (32 bits, signed), text length (32 bits, signed;
// 0 or less for an empty text) and the text's bytes in the legacy code page.
// The first record is a header: ID -2147483648 and the SHA-1 digest of the main
// password; the pairs follow in ascending ID order. The stored blob is that
// stream under the main password (256-bit key, ECB) with its plain length in
// front as an 8-byte integer.
//
// A blob that cannot be read (it does not decrypt, carries another password's
// digest or is cut short) leaves the object "unreadable": it holds no pairs,
// and Save refuses to write over the blob, so the secrets are never lost by
// reading them wrongly and writing the emptiness back.
//
// TXoModulePasswords keeps the digests of the passwords that lock the diary,
// notes and password-manager modules; TXoSerializedPasswordsManager hands out
// the blobs of the older Access format's secrets for the open file.

#include "Exception.h"
#include "Object.h"
#include "XoDBFileBase.h"
#include "XoTypes.h"
#include "qvContnrs.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class TqvConnectionBase;

// A blob of secrets that could not be read is not written over.
class EXoSerializedPasswordsUnreadable : public Exception {
public:
    using Exception::Exception;
};

// The plain form of a serialized-passwords blob.
class TSerializedPasswordsStream {
public:
    // The ID of the header record.
    static constexpr int32_t HeaderID = -2147483647 - 1;

    TSerializedPasswordsStream() = default;
    explicit TSerializedPasswordsStream(QByteArray AData) : FData(std::move(AData)) {}

    void WriteRecord(int32_t AID, const QString& AText);
    // Reads the next record; false at the end of the stream. A record cut
    // short raises EInOutError.
    bool ReadRecord(int32_t& AID, QString& AText);
    const QByteArray& Data() const { return FData; }
    qint64 Position() const { return FPosition; }
    void Rewind() { FPosition = 0; }

private:
    QByteArray FData;
    qint64 FPosition = 0;
};

class TXoSerializedPasswords : public TObject {
public:
    TXoSerializedPasswords(TqvConnectionBase* AConn, const QString& ASerializedPasswordsFieldName);
    ~TXoSerializedPasswords() override;

    // The text of an ID; empty when there is none.
    QString GetPassword(int32_t AID) const;
    // Sets or adds.
    void SetPassword(int32_t AID, const QString& APassword);
    void DeletePassword(int32_t AID);
    void Clear();

    // Reads the blob of the column (remembering connection and column). No row
    // or a null blob gives no pairs; a blob that cannot be read makes the object
    // unreadable.
    void Load(TqvConnectionBase* AConn, const QString& ASerializedPasswordsFieldName);
    // Builds the pairs from a table whose rows hold one scrambled secret each
    // (the layout of older Access files): "SELECT C_ID, <column> FROM <table>".
    // A value that does not unscramble makes the object unreadable.
    void Load(TqvConnectionBase* AConn, const QString& APasswordTableName, const QString& APasswordFieldName);
    // Writes the blob into the column, in a transaction of the connection; with
    // no options row nothing is written. Raises EXoSerializedPasswordsUnreadable
    // while the object is unreadable, and database errors after the rollback.
    void Save(TqvConnectionBase* AConn, const QString& ASerializedPasswordsFieldName);
    // The same with the remembered connection and column; nothing without a connection.
    virtual void Save();

    // The blob of the column could not be read.
    bool Unreadable() const { return FUnreadable; }
    const QString& MainPassword() const { return FMainPassword; }
    void SetMainPassword(const QString& AValue) { FMainPassword = AValue; }
    TqvConnectionBase* Conn() const { return FConn; }
    const QString& SerializedPasswordsTableName() const { return FSerializedPasswordsTableName; }
    const QString& SerializedPasswordsFieldName() const { return FSerializedPasswordsFieldName; }
    const TIntegerStringMap& Passwords() const { return *FPasswords; }

    // The stored blob of pairs under a main password.
    static QByteArray EncryptPasswords(const TIntegerStringMap& APasswords, const QString& AMainPassword);
    // Reads a stored blob into APasswords (emptied first); false when it cannot
    // be read under the main password (APasswords then stays empty).
    static bool DecryptPasswords(const QByteArray& ABlob, const QString& AMainPassword, TIntegerStringMap& APasswords);
    // The seed under which older Access files scrambled each secret.
    static int32_t RowSecretSeed();

protected:
    // Forgets the state of a blob that could not be read.
    void ResetUnreadable() { FUnreadable = false; }
    // Raises EXoSerializedPasswordsUnreadable with AMessage while unreadable.
    void CheckReadable(const QString& AMessage) const;

    TqvConnectionBase* FConn = nullptr;
    QString FSerializedPasswordsTableName = QStringLiteral("T_FileOptions");
    QString FSerializedPasswordsFieldName;
    std::unique_ptr<TIntegerStringMap> FPasswords;
    QString FMainPassword;
    bool FUnreadable = false;
};

// The passwords that lock modules: one pair per module (ID = the module's
// ordinal) holding the SHA-1 digest of its password. While the blob cannot be
// read, every module stays locked: no password is valid for it, and its
// password cannot be changed.
class TXoModulePasswords : public TXoSerializedPasswords {
public:
    using TXoSerializedPasswords::TXoSerializedPasswords;

    // The empty password is not valid for the module.
    bool HasPassword(TXoModuleKind AModule) const;
    // With a stored digest, the digest of APassword equals it (letter case
    // counts); without one only the empty password is valid.
    bool IsValidPassword(TXoModuleKind AModule, const QString& APassword) const;
    // Stores the digest of the new password (that of the empty password counts
    // as no password). Raises EXoSerializedPasswordsUnreadable while unreadable.
    void ChangePassword(TXoModuleKind AModule, const QString& ANewPassword);
    // Remembers the digest of the password the user logged in with.
    void SetLastLoginPassword(TXoModuleKind AModule, const QString& APassword);
    // The remembered login digest equals the stored digest (letter case counts).
    bool AlreadyLoggedIn(TXoModuleKind AModule) const;
    // HasPassword and not AlreadyLoggedIn.
    bool NeedsLogIn(TXoModuleKind AModule) const;

protected:
    void ClearLastLoginPasswords();

    std::array<QString, 3> FLastLoginPasswords;
};

// The secrets of the older Access format, one blob per kind in the columns
// C_P1 to C_P7 of T_FileOptions, each made and loaded on first request on the
// open file's connection and freed when the file closes.
class TXoSerializedPasswordsManager : public TObject, public IXoDBFileObserver {
public:
    static TXoSerializedPasswordsManager* Sole(bool ACreate = true);
    // Makes the manager an observer of the data files.
    static void Register();

    TXoSerializedPasswordsManager() = default;
    ~TXoSerializedPasswordsManager() override;

    TXoSerializedPasswords* GetPasswordSerializedPasswords();
    TXoSerializedPasswords* GetSoftRegSerializedRegCodes();
    TXoSerializedPasswords* GetEmailAccountSerializedIncomingPasswords();
    TXoSerializedPasswords* GetEmailAccountSerializedOutgoingPasswords();
    TXoSerializedPasswords* GetFTPAccountSerializedPasswords();
    TXoSerializedPasswords* GetFavoriteURLSerializedPasswords();
    TXoModulePasswords* GetModulePasswords();
    // Every blob made so far takes the new main password, so that its next
    // Save encrypts with it.
    void DBFilePasswordChanged(const QString& ANewPassword);

    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }

private:
    template <class T> T* Get(std::unique_ptr<T>& ABlob, const char* AFieldName);
    void FreeAll();

    std::unique_ptr<TXoSerializedPasswords> FPasswordSerializedPasswords;
    std::unique_ptr<TXoSerializedPasswords> FSoftRegSerializedRegCodes;
    std::unique_ptr<TXoSerializedPasswords> FEmailAccountSerializedIncomingPasswords;
    std::unique_ptr<TXoSerializedPasswords> FEmailAccountSerializedOutgoingPasswords;
    std::unique_ptr<TXoSerializedPasswords> FFTPAccountSerializedPasswords;
    std::unique_ptr<TXoSerializedPasswords> FFavoriteURLSerializedPasswords;
    std::unique_ptr<TXoModulePasswords> FModulePasswords;
};
