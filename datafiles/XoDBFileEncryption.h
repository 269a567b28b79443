#pragma once

// Whole-file encryption of data files.
//
// A password-protected data file is stored encrypted while it is closed. Three
// schemes exist; only scheme 3 is written, on Firebird files:
//
// - scheme 3: the first 16 bytes of the Firebird header page XORed with a mask
//   whose result in byte 0 is the sub-scheme's marker, bytes 16..1023 and
//   4096..5119 AES-encrypted under a fixed header password, and in sub-scheme 3
//   the rest scrambled with a fixed content seed. Sub-schemes 0 and 1, written
//   by earlier versions, used the user's password and the page size instead.
//   Sub-schemes 2 and 3 do not use the user's password at all: they hide the
//   file's structure from other tools and do not protect its content (the
//   password record inside the database does the checking).
// - schemes 1 and 2: Access files of earlier versions, read only. The 1024
//   bytes at offset 16 are AES-encrypted under the user's password, the rest
//   optionally scrambled; scheme 1 appends a scrambled information record that
//   holds the password's digest, the original header and the content seed.
//
// Encryption and decryption never change a file in place: the changed file is
// written beside the original under a temporary name, put on the disk and
// renamed over the original, so a crash or a full disk leaves either the old
// file or the whole new one. A decrypted scheme-3 file takes the original's
// place only when it is a Firebird file; otherwise the original stays as it was
// and the decryption raises.

#include "XoDBFileBase.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <sys/types.h>

// The kind of a file as detected. Stored as its ordinal.
enum class TEncryptedXoDBFileVersion : uint8_t {
    exofvUnknown,  // none of the others
    exofvAccess,   // a plain Access file
    exofv1,        // scheme 1
    exofv2,        // scheme 2
    exofvFirebird, // a plain Firebird file
    exofv3         // scheme 3
};

// How the content after the encrypted blocks is scrambled. Stored as its ordinal.
enum class TFileContentEncryptionKind : uint8_t { fcekStrong, fcekMedium, fcekWeak };

// The outcome of a repair.
enum class TFileRepairResult { frrSuccess, frrFailure, frrInvalidPassword };

// A whole-file encryption or decryption that could not be done; the file was
// left as it was.
class EXoDBFileEncryptionError : public EXoDBFileException {
public:
    using EXoDBFileException::EXoDBFileException;
};

// ---- Content scrambling -------------------------------------------------------------------

// The reversible scrambling of a file's content after its encrypted blocks.
// Byte i of the scrambled range gets the operation of position i mod 4, with
// four key bytes derived from a one-byte seed; a seed of 0 means no scrambling.
class TXoFileContentEncryption {
public:
    // Streams are changed in pieces of this size.
    static constexpr qint64 ChunkSize = 32768;
    // The seed table: ten values of 2..254. A random seed is one of the first
    // nine; the tenth is only tried when a seed is searched. Part of the stored
    // format: never change them.
    static constexpr std::array<uint8_t, 10> SeedTable = {37, 211, 83, 149, 17, 239, 101, 59, 173, 131};
    // Content is scrambled only in files below this size; the cheaper kinds
    // take over from the two sizes before it.
    static constexpr int64_t MaxScrambledSize = 31457280; // 30 MiB
    static constexpr int64_t MaxStrongSize = 10485760;    // 10 MiB
    static constexpr int64_t MaxMediumSize = 20971520;    // 20 MiB

    // A seed drawn from the first nine entries of the seed table.
    static uint8_t RandomSeed();
    // The kind for a file of the size: strong below 10 MiB and from 30 MiB on
    // (where nothing is scrambled), medium below 20 MiB, weak below 30 MiB.
    static TFileContentEncryptionKind KindBySize(int64_t ASize);
    // The content seed and kind of a file of the size: a random seed and the
    // kind by size when scrambling is asked for and the file is below 30 MiB,
    // else seed 0 and the strong kind.
    static void ContentSeedAndKind(int64_t ASize, bool AEncryptContent, uint8_t& ASeed,
                                   TFileContentEncryptionKind& AKind);

    // Scrambles or unscrambles ASize bytes in place; APosition is the position
    // of the first byte in the scrambled range (only its value mod 4 counts).
    static void ScrambleBuffer(void* ABuffer, qint64 ASize, qint64 APosition, uint8_t ASeed,
                               TFileContentEncryptionKind AKind);
    static void UnscrambleBuffer(void* ABuffer, qint64 ASize, qint64 APosition, uint8_t ASeed,
                                 TFileContentEncryptionKind AKind);

    // The stream from AStart to its end, in place, chunk by chunk.
    static void Scramble(QIODevice& AStream, uint8_t ASeed, qint64 AStart, TFileContentEncryptionKind AKind);
    static void Unscramble(QIODevice& AStream, uint8_t ASeed, qint64 AStart, TFileContentEncryptionKind AKind);
    // ALength bytes from AStart (cut at the stream's end), in place; positions
    // count from AStart.
    static void UnscrambleRange(QIODevice& AStream, uint8_t ASeed, qint64 AStart, qint64 ALength,
                                TFileContentEncryptionKind AKind);

    // The table seed that, unscrambling the buffer with the kind, gives the most
    // zero bytes, when that is more than the buffer holds itself; else 0.
    // Database pages are rich in zero bytes, so the right seed stands out.
    static uint8_t GuessSeed(const QByteArray& ABuffer, TFileContentEncryptionKind AKind);
};

// ---- Writing a changed file through a copy -----------------------------------------------------

// Writes a changed copy of a file in a private work folder beside it
// (TXoDBFileWorkFolder), puts it on
// the disk and renames it over the original. Until the rename the original is
// untouched; on any failure the copy is removed and the error passes on. The
// copy is its owner's alone (0600) from its first byte, whatever the
// original's mode, and takes the mode asked for only once it is accepted,
// just before its rename.
class TXoDBFileTransform {
public:
    // Changes AData (ALength bytes at AOffset of the file) before it is written.
    using TChunkProc = std::function<void(char* AData, qint64 AOffset, qint64 ALength)>;
    // Looks at the finished copy (opened read-only); false keeps the original.
    using TCheckProc = std::function<bool(QIODevice& ACopy)>;
    // Decides, once the copy is whole and closed, whether it takes the
    // original's place: it may open the copy by its name (in the private work
    // folder) and ask the user. False keeps the original.
    using TAcceptProc = std::function<bool(const QString& ACopyName)>;
    // Test hook: runs before each piece is written to the copy (a raise stands
    // for a failed write).
    using TWriteHook = std::function<void(const QString& ACopy, qint64 AOffset)>;

    // Copies the first ALength bytes of the file AFile, open as ASource, through
    // AChunk. Answers false, with the original kept and the copy removed, when
    // ACheck or AAccept refuses the copy; true when the copy replaced the
    // original, with the mode AMode.
    static bool Run(const QString& AFile, QFile& ASource, qint64 ALength, const TChunkProc& AChunk,
                    const TCheckProc& ACheck = {}, const TAcceptProc& AAccept = {}, mode_t AMode = 0600);
    // Installs the hook; answers the one before.
    static TWriteHook SetWriteHook(TWriteHook AHook);
};

// ---- The information record of scheme 1 ---------------------------------------------------------

class TEncryptedXoDBFileExtInfo {
public:
    static constexpr int RecordSize = 1024;
    static constexpr int PlainSize = 128;
    // The salt appended to the password before its digest is taken. Part of
    // the stored format: files written by earlier versions depend on it.
    static QString PasswordSalt();
    // The digest text stored for a password.
    static QString PasswordDigest(const QString& APassword);

    // The record, scrambled under its record seed, into 1024 bytes.
    void Encrypt(QByteArray& ABuffer) const;
    // Reads the record from 1024 scrambled bytes; answers IsValid.
    bool Decrypt(const QByteArray& ABuffer, uint8_t AFileExtInfoSeed);
    // Reads the record from the last 1024 bytes of the file, with the seed in
    // byte 15 and then every other table seed; answers IsValid.
    bool Decrypt(QIODevice& AFileStream);

    // The file's first 16 bytes before encryption.
    QByteArray GetAccessFileHeader16Bytes() const { return FAccessFileHeader16Bytes; }
    void SetAccessFileHeader16Bytes(const QByteArray& ABytes);
    // Stores the digest of the password.
    void SetPassword(const QString& APassword) { FPassword = PasswordDigest(APassword); }
    // The stored digest text.
    const QString& Password() const { return FPassword; }
    // The digest of the password equals the stored one (letter case counts).
    bool IsValidPassword(const QString& APassword) const;
    // The header bytes 4 to 15 read "Standard Jet".
    bool IsValid() const;

    uint8_t FileContentSeed() const { return FFileContentSeed; }
    void SetFileContentSeed(uint8_t AValue) { FFileContentSeed = AValue; }
    uint8_t FileExtInfoSeed() const { return FFileExtInfoSeed; }
    void SetFileExtInfoSeed(uint8_t AValue) { FFileExtInfoSeed = AValue; }
    TFileContentEncryptionKind FileContentEncryptionKind() const { return FFileContentEncryptionKind; }
    void SetFileContentEncryptionKind(TFileContentEncryptionKind AValue) { FFileContentEncryptionKind = AValue; }

private:
    QByteArray FAccessFileHeader16Bytes = QByteArray(16, '\0');
    QString FPassword;
    uint8_t FFileContentSeed = 0;
    uint8_t FFileExtInfoSeed = 0;
    TFileContentEncryptionKind FFileContentEncryptionKind = TFileContentEncryptionKind::fcekStrong;
};

// ---- The schemes ---------------------------------------------------------------------------------

// What the schemes share: the Access signature and the first block.
class TXoDBFileEncryptionBase {
public:
    // The signature an Access database holds at offset 4.
    static constexpr char AccessSignature[] = "Standard Jet DB";
    static constexpr qint64 FirstBlockOffset = 16;
    static constexpr qint64 FirstBlockSize = 1024;
    // Files below this size are never changed.
    static constexpr qint64 MinFileSize = 1040;

    // The block at offset 16 begins with " DB": it is plain.
    static bool IsPlainFirstBlock(const QByteArray& ABlock);
    // Decrypts the 1024-byte block in place: true when it is plain already or
    // decrypts under the password to a plain block; else unchanged and false.
    static bool DecryptFirstBlock(QByteArray& ABlock, const QString& APassword);
    // AES (128-bit key, ECB) of whole blocks under a password, and back.
    static QByteArray AESEncrypt(const QByteArray& APlain, const QString& APassword);
    static QByteArray AESDecrypt(const QByteArray& ACipher, const QString& APassword);
    // ALength bytes at AOffset; empty when the stream has fewer.
    static QByteArray ReadAt(QIODevice& AStream, qint64 AOffset, qint64 ALength);
};

// Scheme 1 (Access files of earlier versions; read only).
class TXoDBFileEncryption : public TXoDBFileEncryptionBase {
public:
    static constexpr char Magic[] = "CorvellanPIMF";

    static bool IsEncryptedFile(const QString& AFile);
    // Bytes 0 and 1 are 0x08 0x12 and bytes 2 to 14 the magic.
    static bool IsEncryptedStream(QIODevice& AStream);
    // Repair is needed unless the first block is encrypted and the information
    // record is valid.
    static bool RequireRepair(QIODevice& AStream);
    // With a valid information record its digest decides; without one, the
    // scheme-2 test on the first block.
    static bool IsValidPassword(QIODevice& AStream, const QString& APassword);
    // Restores the file: header from the record, first block decrypted, content
    // unscrambled, record cut off. False (file unchanged) without a valid record
    // or when the first block does not decrypt under the password.
    static bool Decrypt(const QString& AFile, QFile& AStream, const QString& APassword);
    static bool Decrypt(const QString& AFile, const QString& APassword);
};

// Scheme 2 (Access files of earlier versions; read only).
class TXoDBFileEncryption2 : public TXoDBFileEncryptionBase {
public:
    static constexpr char Magic[] = "CvqPIMF";

    static bool IsEncryptedFile(const QString& AFile);
    // Bytes 4 and 5 are 0x08 0x12 and bytes 6 to 12 the magic.
    static bool IsEncryptedStream(QIODevice& AStream);
    // The first block is plain although the header says encrypted.
    static bool RequireRepair(QIODevice& AStream);
    // A plain first block accepts only the empty password; an encrypted one the
    // password it decrypts under.
    static bool IsValidPassword(QIODevice& AStream, const QString& APassword);
    // False (file unchanged) when the first block does not decrypt.
    static bool Decrypt(const QString& AFile, QFile& AStream, const QString& APassword);
    static bool Decrypt(const QString& AFile, const QString& APassword);
};

// Scheme 3 (Firebird files; the only scheme written).
class TXoDBFileEncryption3 : public TXoDBFileEncryptionBase {
public:
    // The first byte of a file of each sub-scheme (distinct, and none of them
    // the first byte of an Access, Firebird or scheme-1 file). Part of the
    // stored format: never change them.
    static constexpr std::array<uint8_t, 4> SubSchemeMarkers = {0xC3, 0x5A, 0x9E, 0xE7};
    // The fixed content seeds of sub-schemes 1 and 3.
    static constexpr uint8_t SubScheme1ContentSeed = 0x6B;
    static constexpr uint8_t SubScheme3ContentSeed = 0xB5;
    static constexpr qint64 HeaderSize = 16;
    static constexpr qint64 HeaderAreaOffset = 16;
    static constexpr qint64 HeaderAreaSize = 1008;
    static constexpr qint64 SecondAreaOffset = 4096;
    static constexpr qint64 SecondAreaSize = 1024;
    static constexpr qint64 ContentOffset = 5120;
    // The fixed AES password of sub-schemes 2 and 3. Part of the stored format:
    // files written by earlier versions depend on it. It protects nothing.
    static QString HeaderPassword();

    static bool IsEncryptedFile(const QString& AFile);
    // The first byte is a marker.
    static bool IsEncryptedStream(QIODevice& AStream);
    // The sub-scheme of a marker byte; -1 for another byte.
    static int SubSchemeOf(uint8_t AFirstByte);
    // A plain Firebird file: header page first, a page size that is a multiple
    // of 1024, at least two pages, and the page inventory page second.
    static bool IsFirebirdStream(QIODevice& AStream);
    // Sub-schemes 2 and 3 accept any password; 0 and 1 the one their blocks
    // decrypt under.
    static bool IsValidPassword(QIODevice& AStream, const QString& APassword);

    // Encrypts a plain Firebird file of at least 1040 bytes (sub-scheme 3 with
    // AEncryptFileContent, else 2); any other file is left as it is. APassword
    // is not used by the sub-schemes written. The encrypted file takes the
    // mode AMode (-1: the mode the plain file has).
    static void Encrypt(const QString& AFile, const QString& APassword, bool AEncryptFileContent, int AMode = -1);
    // Decrypts a file of at least 1040 bytes; the result replaces the file only
    // when it is a plain Firebird file, else EXoDBFileEncryptionError is raised
    // with the file unchanged. False (unchanged) for a shorter file or one
    // without a marker, and when AAccept refused the decrypted copy. The
    // decrypted file is its owner's alone (0600), whatever the mode of the
    // encrypted one, as are those of the other schemes.
    static bool Decrypt(const QString& AFile, QFile& AStream, const QString& APassword,
                        const TXoDBFileTransform::TAcceptProc& AAccept = {});
    static bool Decrypt(const QString& AFile, const QString& APassword);
};

// ---- A file about to be opened ------------------------------------------------------------------

// Holds a file open (read-write, locked against other openers) with its
// detected kind, and answers what an opening needs to know. Free it before the
// data-file layer opens the file.
class TToBeOpenedXoDBFile {
public:
    // Opens the file read-write (raises EFOpenError when it cannot) and detects
    // its kind. Detection itself never raises.
    explicit TToBeOpenedXoDBFile(const QString& AFile);
    ~TToBeOpenedXoDBFile();
    TToBeOpenedXoDBFile(const TToBeOpenedXoDBFile&) = delete;
    TToBeOpenedXoDBFile& operator=(const TToBeOpenedXoDBFile&) = delete;

    TEncryptedXoDBFileVersion Version() const { return FVersion; }
    // Scheme 1, 2 or 3.
    bool IsEncryptedFile() const;
    bool IsAccessFile() const { return FVersion == TEncryptedXoDBFileVersion::exofvAccess; }
    // An Access-based file in an inconsistent state.
    bool RequireRepair() const { return FRequireRepair; }
    // The empty password is not valid for the file.
    bool RequirePassword();
    bool IsValidPassword(const QString& APassword);
    // Decrypts with the file's scheme (see the scheme classes); afterwards the
    // object holds the decrypted file. True when the file was decrypted. A
    // scheme-3 file takes its decrypted form only when AAccept, given, accepts
    // the decrypted copy (TXoDBFileTransform): until then the file stays as it
    // is, so a password that is checked on the copy, or a program killed while
    // it is checked, never leaves the file decrypted.
    bool Decrypt(const QString& APassword, const TXoDBFileTransform::TAcceptProc& AAccept = {});
    QFile& FileStream() { return *FFileStream; }

    // The detection on a stream, in order: scheme 3, plain Firebird, scheme 2,
    // scheme 1, plain Access (files of at least 2064 bytes, or a damaged
    // header), else unknown. A read error counts as a test that fails.
    static TEncryptedXoDBFileVersion Detect(QIODevice& AStream, bool& ARequireRepair);

private:
    void Reopen();

    QString FFile;
    std::unique_ptr<QFile> FFileStream;
    TEncryptedXoDBFileVersion FVersion = TEncryptedXoDBFileVersion::exofvUnknown;
    bool FRequireRepair = false;
};

// ---- Repair of Access-based files ------------------------------------------------------------------

// Opens an Access data file (the two older formats) to prove it whole and
// closes it again. The older formats' unit installs one; without it the
// format-2 class registered with the upgrade chain is used when there is one.
class IXoAccessDBFileOpener {
public:
    virtual ~IXoAccessDBFileOpener() = default;
    // Opens AFile as a format-2 file with the password, not exclusively, in
    // repair mode when ARepairMode (a missing password check is written anew),
    // and closes it. Raises EqvDBInvalidPassword for a wrong password and what
    // opening raises otherwise.
    virtual void OpenAndClose(const QString& AFile, const QString& APassword, bool ARepairMode) = 0;
};

// Undoes an interrupted whole-file encryption or decryption of an Access-based
// file: decrypts the first block, cuts an information record left attached,
// writes a fresh Access header and unscrambles the content with the guessed
// seed, or, when the file was scrambled only in part, with the two seeds split
// where the guess changes. All work is on temporary copies beside the file;
// the file is replaced (through a copy, put on the disk and renamed into
// place) only by a copy that opened.
class TXoDBFileRepairer {
public:
    TXoDBFileRepairer(const QString& AOriginalFile, const QString& APassword);
    TFileRepairResult Repair();
    // Creates a repairer, runs it and frees it.
    static TFileRepairResult Repair(const QString& AFile, const QString& APassword);

    // The opener of Access files (nullptr: the one registered with the upgrade
    // chain). Answers the one before.
    static std::shared_ptr<IXoAccessDBFileOpener> SetAccessDBFileOpener(std::shared_ptr<IXoAccessDBFileOpener> AOpener);
    // Opens and closes an Access file through the installed opener; raises
    // EXoDBFileException when the program cannot read Access files.
    static void OpenAccessDBFile(const QString& AFile, const QString& APassword, bool ARepairMode);

    // The fresh header of a repaired file: 0, 1, 0, 0 and "Standard Jet".
    static QByteArray AccessFileHeader();
    // The message of the last failed open of a repaired copy; empty when none failed.
    const QString& LastError() const { return FLastError; }

private:
    // Opens a repaired copy; frrSuccess when it opened and replaced the original.
    TFileRepairResult TryRepairedCopy(const QString& ACopy);

    QString FOriginalFile;
    QString FPassword;
    QString FLastError;
};

class TXoDBFileRepairerFacade {
public:
    static TFileRepairResult Repair(const QString& AFile, const QString& APassword);
};

// ---- The program's entry points ------------------------------------------------------------------

class TXoDBFileEncryptionFacade {
public:
    // Scheme 3 on the file (see TXoDBFileEncryption3::Encrypt).
    static void Encrypt(const QString& AFile, const QString& APassword, bool AEncryptFileContent, int AMode = -1);
    // Decrypts the file only when it is encrypted, needs no repair and the
    // password is valid for it; otherwise leaves it unchanged. True when it was
    // decrypted.
    static bool Decrypt(const QString& AFile, const QString& APassword);
    // Installs the encryption of closed data files (TXoDBFileServices).
    static void Register();
};
