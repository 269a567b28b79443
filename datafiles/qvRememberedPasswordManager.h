#pragma once

// Remembered secrets: pairs of an argument (a file name, a connection key) and
// a secret, kept in an ini file in two sections per use: "<section>-a" holds the
// arguments and "<section>-p" the secrets, under the same keys "1", "2", ...,
// renumbered from 1 on every change.
//
// Every argument and every secret is stored encoded under a seed and a key made
// from the entry's own argument (or the section, for an empty argument): the
// scrambler's printable form under the seed, then AES-256 under the first 16
// digits of the argument's hex form (UTF-8 text, hex output). This only hides the
// texts from plain sight: whoever can read the file can decode them, so the file
// is made readable by its owner alone (mode 0600) and replaced whole through a
// temporary file. The encoding is deterministic: an entry is found by encoding
// the wanted argument and comparing the stored texts (letter case ignored), so
// an argument in other letter case is another entry.
//
// A text that the scrambler's code page cannot carry (characters outside it, or
// bytes a multi-byte code page cannot read back) is stored behind a marker
// character in place of the scrambled form, so it comes back whole and two such
// texts never meet in one entry.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TPrivateMemIniFile;

class TRememberedPasswordManager {
public:
    // Reads the file into memory; a missing file is empty. Raises EFOpenError
    // when the file exists but cannot be read.
    explicit TRememberedPasswordManager(const QString& ARememberedPasswordsFile);
    // Frees the file in memory without saving.
    ~TRememberedPasswordManager();
    TRememberedPasswordManager(const TRememberedPasswordManager&) = delete;
    TRememberedPasswordManager& operator=(const TRememberedPasswordManager&) = delete;

    // The decoded secret of the argument, or empty text.
    QString GetPassword(const QString& ASection, const QString& AArgument) const;
    // A new argument with a non-empty secret is appended; a known one gets the
    // new secret, or is removed with an empty one. Both sections are then
    // written again from 1 (in memory).
    void SetPassword(const QString& ASection, const QString& AArgument, const QString& APassword);
    void ClearPassword(const QString& ASection, const QString& AArgument);
    // Writes the file (mode 0600 when new, through a temporary file); raises
    // EFCreateError, leaving the old file whole, when it cannot.
    void Save();

    // The stored form of a text of an entry (exposed for tests and tools).
    static QString EncodeText(const QString& ASection, const QString& AArgument, const QString& AText);
    static QString DecodeText(const QString& ASection, const QString& AArgument, const QString& AEncoded);
    static int32_t GetSeed(const QString& ASection, const QString& AArgument);
    static QString GetKey(const QString& ASection, const QString& AArgument);

private:
    void ReadLists(const QString& ASection, QStringList& AArguments, QStringList& APasswords) const;
    void WriteLists(const QString& ASection, const QStringList& AArguments, const QStringList& APasswords);

    std::unique_ptr<TPrivateMemIniFile> FRememberedPasswordsFile;
};
