#pragma once

// The base of the record kinds that keep credentials (passwords, registration
// codes, e-mail and FTP accounts, favourite web addresses). Their secret
// columns are stored encrypted and held as clear text in memory: the row is
// decrypted right after it is loaded and encrypted just before it is written,
// under the open data file's password.
//
// Stored form of a secret: the text's UTF-8 bytes, zero-filled to whole 16-byte
// blocks, AES-128 in ECB mode under the password's UTF-8 bytes cut or
// zero-filled to 16 (no key derivation), written as upper-case hex. Files and
// the paired mobile app depend on this form. Earlier versions also left values
// in the legacy code page; those are still read.

#include "InfoObject.h"
#include "InfoObjectMapper.h"

#include <QStringList>

#include <functional>
#include <optional>

class TDataSet;
class TField;

// The descriptor of a password-type kind.
class TPasswordObjectInfo : public TInfoClassInfo {
public:
    using TInfoClassInfo::TInfoClassInfo;
    // The kind's encrypted columns; each kind answers, here it raises EAbstractError.
    virtual QStringList GetPasswordFieldNames() const;
    // These kinds take no linked contacts.
    bool AllowSetContacts() const override;
};

// Encrypts and decrypts the secret columns of data sets. Column names the data
// set lacks are skipped. In Edit or Insert state only the current row is
// converted and nothing is posted; otherwise every row is, each put into edit
// state and posted, with the controls, the post and scroll events and the
// fields' change handlers switched off, and the cursor goes back to the row it
// was on.
class TPasswordDataSetConverter {
public:
    // Told of a secret that does not decrypt (its field and its stored text);
    // the field is then set to the empty text.
    using TUndecodableProc = std::function<void(TField& AField, const QString& AStoredText)>;

    // AES under the password (see the stored form above; AUTF8 false is the
    // legacy code page form).
    static void Encode(TDataSet& ADataSet, const QStringList& APasswordFieldNames, const QString& AEncryptionSeed,
                       bool AUTF8);
    static void Decode(TDataSet& ADataSet, const QStringList& APasswordFieldNames, const QString& AEncryptionSeed,
                       bool AUTF8, const TUndecodableProc& AOnUndecodable = {});
    // The library's scrambler (TqvEncryption) with an integer seed.
    static void Encode(TDataSet& ADataSet, const QStringList& APasswordFieldNames, int32_t AEncryptionSeed);
    static void Decode(TDataSet& ADataSet, const QStringList& APasswordFieldNames, int32_t AEncryptionSeed,
                       const TUndecodableProc& AOnUndecodable = {});

    // One secret: its stored form, and its clear text. The empty text stays
    // empty. TryDecodeText answers no value for text that is not hex of whole
    // blocks or that the password does not decrypt to text; with AUTF8 a value
    // that is not UTF-8 is read in the legacy code page form when that gives
    // text without control characters.
    static QString EncodeText(const QString& APlainText, const QString& APassword, bool AUTF8);
    static std::optional<QString> TryDecodeText(const QString& AStoredText, const QString& APassword, bool AUTF8);

    // The longest secret the stored form fits into its 256-character column.
    static constexpr int MaxSecretUtf8Bytes = 128;

private:
    using TTextConversion = std::function<std::optional<QString>(const QString&)>;
    static void Convert(TDataSet& ADataSet, const QStringList& APasswordFieldNames, const TTextConversion& AConversion,
                        const TUndecodableProc& AOnUndecodable);
};

class TPasswordObject : public TInfoObject {
    QV_DOMAIN_CLASS(TPasswordObject, TInfoObject)
public:
    TPasswordObject() = default;

    // The descriptor's names of the object's kind; empty for a class whose
    // descriptor is not a password kind's.
    QStringList GetPasswordFieldNames() const;

    // Raises EqvInvalidFieldValueException naming the column when a secret's
    // UTF-8 form is longer than its column can hold encrypted.
    void CheckSecretSizes() const;

    // Whether the secret column holds a stored value that did not decrypt and
    // is kept as it is (the column then reads as the empty text).
    bool IsUndecodableSecret(const QString& AFieldName) const;

    // Encrypted under the open file's password (the empty text without a file).
    // A column that did not decrypt keeps its stored text unless the user typed
    // a new value.
    void EncodeDataHolder() override;
    void DecodeDataHolder() override;
    void BeforeSave() override;

protected:
    // The comment is stored compressed.
    void InitNewObject() override;
    void CopyOtherInfo(TDomainObject* ASource) override;

private:
    static QString FilePassword();
    // The stored text of each secret column that did not decrypt, by field name
    // in upper case (the database names its columns so).
    QHash<QString, QString> FUndecodableSecrets;
};

// The mapper of the password-type kinds: the record mapper, whose check also
// refuses secrets too long for their columns.
class TPasswordObjectMapper : public TInfoObjectMapper {
    QV_DATA_MAPPER_CLASS(TPasswordObjectMapper)
public:
    void CheckForSave(TDomainObject* AObject) override;
};
