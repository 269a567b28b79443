/*
 * Turns database files from their scrambled and encrypted forms back into plain ones, and plain
 * Firebird files into the newest form. TToBeOpenedXoDBFile tells from signature bytes which scheme
 * a file follows, tests a password and hands the work to that scheme's class. Encryption and
 * decryption both go through TXoDBFileTransform::Run, which writes a changed copy piece by piece
 * and renames it over the file, so a stream opened earlier still refers to the old file and has to
 * be reopened. The repairer handles files that are only partly decrypted: on temporary copies it
 * guesses the content seeds from the number of zero bytes and tries the result by opening it as a
 * database.
 */
#include "XoDBFileEncryption.h"

#include "AnsiCodePage.h"
#include "Format.h"
#include "StateKeepers.h"
#include "XoDBFileReplacement.h"
#include "XoDBFileUpgrader.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvAESFacade.h"
#include "qvEncryption.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvSHA1Facade.h"
#include "qvStrUtils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A changed file is read and written in pieces of this size (a multiple of the
// scrambling chunk, and larger than the encrypted blocks at the file's start,
// which the first piece therefore always holds whole).
constexpr qint64 BufferSize = 32 * TXoFileContentEncryption::ChunkSize;
// InArea passes over an area cut by a piece border without any sign, so a smaller piece could
// leave an encrypted block unchanged in the copy. The build stops instead.
static_assert(BufferSize >= TXoDBFileEncryption3::ContentOffset + TXoFileContentEncryption::ChunkSize);

// Detect looks for the Access signatures only in files of at least this length.
constexpr qint64 MinAccessFileSize = 2064;
// The two bytes before the magic of schemes 1 and 2.
const QByteArray SchemeMarks("\x08\x12");
// First byte of a plain Firebird file. XOR with a sub-scheme marker gives the mask that scheme 3
// lays over the header, so this byte turns into the marker when encrypting and the marker turns
// back into 1 when decrypting.
constexpr uint8_t FirebirdHeaderPage = 1;
// Type byte of the second page. Finding it exactly one page size into the file confirms the page
// size and, after a decryption, the second encrypted area as well.
constexpr uint8_t FirebirdPageInventoryPage = 2;

// ---- Scrambling -----------------------------------------------------------------------------

// Every position's operation is ((b XOR A) + B) XOR C on bytes.
struct TScrambleOps {
    // Indexed by position modulo 4. A zero leaves the byte as it is in that step; a subtraction is
    // stored in B as the addition of its two's complement.
    std::array<uint8_t, 4> A{}, B{}, C{};
};

// Builds the four-position operation table from one seed byte. Only the strong kind differs
// between scrambling and unscrambling; the other two are pure XOR and undo themselves, so
// AScramble does not matter for them. A kind outside the three leaves zeros everywhere, which
// changes nothing.
TScrambleOps OpsOf(uint8_t ASeed, TFileContentEncryptionKind AKind, bool AScramble)
{
    // The arguments are wider than a byte on purpose: seed 3 gives -7 here, and a k0 of 200 gives
    // 400 on the next line. Bringing them back into a byte is left to NormalizeSeed. These
    // formulas are part of the file format, so a change makes existing files unreadable.
    const uint8_t k0 = TqvEncryption::NormalizeSeed(int64_t(ASeed) - 10);
    const uint8_t k1 = TqvEncryption::NormalizeSeed(2 * int64_t(k0));
    const uint8_t k2 = TqvEncryption::NormalizeSeed(3 * int64_t(k0));
    const uint8_t k3 = TqvEncryption::NormalizeSeed(int64_t(ASeed) + 10);
    TScrambleOps ops;
    switch (AKind) {
    case TFileContentEncryptionKind::fcekStrong:
        if (AScramble) {
            // (b ^ k0) + k1 | b ^ k1 | (b + k0) ^ k2 | b ^ k3
            ops.A = {k0, 0, 0, 0};
            ops.B = {k1, 0, k0, 0};
            ops.C = {0, k1, k2, k3};
        } else {
            // (b - k1) ^ k0 | b ^ k1 | (b ^ k2) - k0 | b ^ k3
            ops.A = {0, 0, k2, 0};
            // Adding 256 - k subtracts k modulo 256. With k0 = 3 and k1 = 5, byte 0x10 at position
            // 0 is scrambled to (0x10 ^ 3) + 5 = 0x18; here 0x18 + 0xFB wraps to 0x13, and 0x13 ^
            // 3 is 0x10 again.
            ops.B = {uint8_t(-k1), 0, uint8_t(-k0), 0};
            ops.C = {k0, k1, 0, k3};
        }
        break;
    case TFileContentEncryptionKind::fcekMedium:
        // A and B stay zero, so each position has just its own XOR key and ApplyOps can take its
        // shorter path.
        ops.C = {k0, k1, k2, k3};
        break;
    case TFileContentEncryptionKind::fcekWeak:
        ops.C = {k0, k0, k0, k0};
        break;
    }
    return ops;
}

// Eight byte lanes of a position pattern, lane j holding position (APhase + j) mod 4.
uint64_t Lanes(const std::array<uint8_t, 4>& APattern, qint64 APhase)
{
    uint8_t bytes[8];
    // For phase 3 the lanes hold positions 3, 0, 1, 2, 3, 0, 1, 2. Eight is a multiple of four, so
    // the next word starts at the same phase.
    for (int j = 0; j < 8; ++j)
        bytes[j] = APattern[(APhase + j) & 3];
    // Copied as memory, like the data words in ApplyOps, so lane j meets byte j whatever the byte
    // order of the machine.
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Applies the table to a buffer in place. APosition is the distance of the first byte from the
// start of the scrambled content, not from the start of the file; a caller that works in pieces
// must pass it on correctly, or the four-byte pattern shifts and the bytes come out wrong.
void ApplyOps(uint8_t* AData, qint64 ASize, qint64 APosition, const TScrambleOps& AOps)
{
    if (ASize <= 0)
        return;
    // Eight bytes at a time: positions repeat every four bytes, so one set of
    // lane masks serves every word. Bytes are added lane by lane without carries.
    const qint64 phase = APosition & 3;
    const uint64_t a = Lanes(AOps.A, phase);
    const uint64_t b = Lanes(AOps.B, phase);
    const uint64_t c = Lanes(AOps.C, phase);
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr uint64_t High1 = 0x8080808080808080ULL;
    qint64 i = 0;
    // Without an addition in between, the two XORs collapse into one: (w ^ a) ^ c equals w ^ (a ^
    // c). The medium and weak kinds come here.
    if (b == 0) {
        const uint64_t x = a ^ c;
        for (; i + 8 <= ASize; i += 8) {
            uint64_t w;
            std::memcpy(&w, AData + i, sizeof w);
            w ^= x;
            std::memcpy(AData + i, &w, sizeof w);
        }
    } else {
        const uint64_t bLow = b & Low7;
        for (; i + 8 <= ASize; i += 8) {
            uint64_t w;
            std::memcpy(&w, AData + i, sizeof w);
            w ^= a;
            // The low seven bits are added on their own, so that a sum never leaves its lane; the
            // top bit is then put in by XOR. For 0xFF + 0x01: 0x7F + 0x01 = 0x80, the top bit of
            // 0xFF ^ 0x01 is 0x80, and 0x80 ^ 0x80 = 0x00, with no carry into the neighbour.
            w = ((w & Low7) + bLow) ^ ((w ^ b) & High1);
            w ^= c;
            std::memcpy(AData + i, &w, sizeof w);
        }
    }
    // The last bytes, fewer than eight, go one by one with the same position rule; the casts to
    // uint8_t drop the carry, as the lanes do above.
    for (; i < ASize; ++i) {
        const int pos = int((APosition + i) & 3);
        AData[i] = uint8_t((uint8_t(AData[i] ^ AOps.A[pos]) + AOps.B[pos]) ^ AOps.C[pos]);
    }
}

// Changes a range of a stream in place, chunk by chunk, with positions counted from AStart. A
// failure halfway leaves the earlier chunks changed and the later ones not, so the repairer runs
// it on temporary copies only.
void ScrambleStream(QIODevice& AStream, uint8_t ASeed, qint64 AStart, qint64 ALength, TFileContentEncryptionKind AKind,
                    bool AScramble)
{
    // Seed 0 means that the content is not scrambled at all.
    if (ASeed == 0 || ALength <= 0)
        return;
    const TScrambleOps ops = OpsOf(ASeed, AKind, AScramble);
    // A range that reaches past the end is cut to the stream, so a length that is too large is no
    // error.
    const qint64 end = std::min(AStream.size(), AStart + ALength);
    QByteArray chunk;
    for (qint64 offset = AStart; offset < end; offset += TXoFileContentEncryption::ChunkSize) {
        const qint64 length = std::min(TXoFileContentEncryption::ChunkSize, end - offset);
        if (!AStream.seek(offset))
            throw EInOutError(QStringLiteral("Stream read error"));
        chunk = AStream.read(length);
        if (chunk.size() != length)
            throw EInOutError(QStringLiteral("Stream read error"));
        ApplyOps(reinterpret_cast<uint8_t*>(chunk.data()), length, offset - AStart, ops);
        if (!AStream.seek(offset) || AStream.write(chunk) != length)
            throw EInOutError(QStringLiteral("Stream write error"));
    }
}

// The score by which GuessSeed compares the seeds.
qsizetype CountZeros(const QByteArray& ABytes)
{
    return ABytes.count('\0');
}

// ---- Reading --------------------------------------------------------------------------------

bool BytesAt(QIODevice& AStream, qint64 AOffset, const QByteArray& AExpected)
{
    // ReadAt answers an empty array when the stream is too short, which does not equal a non-empty
    // signature; a short file therefore simply does not match.
    return TXoDBFileEncryptionBase::ReadAt(AStream, AOffset, AExpected.size()) == AExpected;
}

// Answers -1 where the stream has no such byte, which keeps a missing byte apart from the values 0
// to 255. Callers must test for it before they narrow the result to uint8_t.
int ByteAt(QIODevice& AStream, qint64 AOffset)
{
    const QByteArray byte = TXoDBFileEncryptionBase::ReadAt(AStream, AOffset, 1);
    return byte.size() == 1 ? uint8_t(byte.at(0)) : -1;
}

// Ends at the first zero byte of the text, so it does not suit byte strings that contain zeros;
// AccessFileHeader gives the length of such a part explicitly.
QByteArray Latin(const char* AText)
{
    return QByteArray(AText);
}

// The part of [AAreaOffset, AAreaOffset + AAreaSize) that lies in a piece of the
// file at AOffset, handed to AProc whole; areas that the file does not hold
// whole are left alone.
template <class TProc>
void InArea(char* AData, qint64 AOffset, qint64 ALength, qint64 AFileLength, qint64 AAreaOffset, qint64 AAreaSize,
            TProc AProc)
{
    if (AAreaOffset + AAreaSize > AFileLength)
        return;
    // Pieces do not overlap, so this lets an area through in one piece at most and AProc runs at
    // most once for it during a pass.
    if (AAreaOffset < AOffset || AAreaOffset + AAreaSize > AOffset + ALength)
        return;
    AProc(AData + (AAreaOffset - AOffset), AAreaSize);
}

// Ciphers one area of a piece where it lies. The input is copied first, so AData may be
// overwritten with the result.
void AESInPlace(char* AData, qint64 ASize, const QString& APassword, bool AEncrypt)
{
    const QByteArray in(AData, ASize);
    const QByteArray out = AEncrypt ? TXoDBFileEncryptionBase::AESEncrypt(in, APassword)
                                    : TXoDBFileEncryptionBase::AESDecrypt(in, APassword);
    // A result of another length would either run over the bytes behind the area or leave old ones
    // in it, so it ends the work before AData is touched.
    if (out.size() != ASize)
        throw EXoDBFileEncryptionError(QStringLiteral("AES block size mismatch"));
    std::memcpy(AData, out.constData(), size_t(ASize));
}

// The content range [AStart, end) of a piece.
void ContentInPiece(char* AData, qint64 AOffset, qint64 ALength, qint64 AStart, const TScrambleOps& AOps)
{
    // A piece may begin before the content. With AStart 1040 and pieces of 32768 bytes, the first
    // piece is changed from byte 1040 on as position 0, and the second from its beginning as
    // position 31728, so the pattern runs on across the border.
    const qint64 from = std::max(AOffset, AStart);
    const qint64 to = AOffset + ALength;
    if (from >= to)
        return;
    ApplyOps(reinterpret_cast<uint8_t*>(AData + (from - AOffset)), to - from, from - AStart, AOps);
}

// ---- Writing through a copy -------------------------------------------------------------------

TXoDBFileTransform::TWriteHook& WriteHook()
{
    // Made at the first call, so its use does not depend on the order in which static objects
    // elsewhere are set up.
    static TXoDBFileTransform::TWriteHook hook;
    [[maybe_unused]] static const bool kept = KeepState(hook);
    return hook;
}

QString SystemError(int AError)
{
    return QString::fromLocal8Bit(std::strerror(AError));
}

// Takes the error number as a value, because building the message may itself change errno.
[[noreturn]] void RaiseWriteError(const QString& AFile, int AError)
{
    throw EInOutError(Format(QStringLiteral("Cannot write file \"%s\". %s"), AFile, SystemError(AError)));
}

// Reads exactly ALength bytes or raises. pread takes its own offset and does not move the
// descriptor's position, so seeks made earlier on the same QFile have no effect here.
void ReadFully(int AFd, char* AData, qint64 ALength, qint64 AOffset, const QString& AFile)
{
    qint64 done = 0;
    while (done < ALength) {
        const ssize_t n = ::pread(AFd, AData + done, size_t(ALength - done), off_t(AOffset + done));
        // A signal interrupted the call before it read anything; the same read is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that the file ends before the length the caller measured, for example because
        // it was shortened meanwhile. Raising keeps a truncated copy from taking the file's place.
        if (n <= 0)
            throw EInOutError(Format(QStringLiteral("Cannot read file \"%s\". %s"), AFile,
                                     n < 0 ? SystemError(errno) : QStringLiteral("Unexpected end of file")));
        done += n;
    }
}

// Writes from the descriptor's current position and goes on after a partial write, so the pieces
// must be handed over in file order.
void WriteFully(int AFd, const char* AData, qint64 ALength, const QString& AFile)
{
    qint64 done = 0;
    while (done < ALength) {
        const ssize_t n = ::write(AFd, AData + done, size_t(ALength - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that answers 0 sets no errno; it is reported as a full disk.
        if (n <= 0)
            RaiseWriteError(AFile, n < 0 ? errno : ENOSPC);
        done += n;
    }
}

// The temporary copy: removed unless it was renamed into place.
class TTempCopy {
public:
    explicit TTempCopy(const QString& AName) : FName(AName) {}
    ~TTempCopy()
    {
        if (FFd >= 0)
            ::close(FFd);
        if (!FKept)
            ::unlink(QFile::encodeName(FName).constData());
    }
    // Two holders of one name would close the descriptor and unlink the file twice.
    TTempCopy(const TTempCopy&) = delete;
    TTempCopy& operator=(const TTempCopy&) = delete;

    void Create(mode_t AMode)
    {
        // O_EXCL makes the call fail when the name is already taken, so an existing file is not
        // written into; O_CLOEXEC keeps the descriptor out of programs started meanwhile.
        FFd = ::open(QFile::encodeName(FName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, AMode);
        if (FFd < 0)
            throw EFCreateError::ForFile(FName, SystemError(errno));
    }
    void Close()
    {
        // The member is cleared before the close, so that the destructor does not close the same
        // number again when the close fails and raises. A close can be the first to report a
        // delayed write error, so its result counts.
        const int fd = FFd;
        FFd = -1;
        if (::close(fd) != 0)
            RaiseWriteError(FName, errno);
    }
    // To be called only once the file is complete or renamed; from then on the destructor leaves
    // the name alone.
    void Kept() { FKept = true; }
    int Fd() const { return FFd; }
    const QString& Name() const { return FName; }

private:
    QString FName;
    int FFd = -1;
    bool FKept = false;
};

// Puts the folder entry on the disk, without which a renamed file may show its old entry after a
// power failure. By then the rename is done and can't be taken back, so a failure is reported and
// not raised.
void SyncFolderOf(const QString& AFile)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(AFile).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const bool synced = ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!synced)
        ReportHandledError(
            QStringLiteral("writing the folder of the data file"),
            std::make_exception_ptr(EInOutError(Format(QStringLiteral("Cannot write folder \"%s\". %s"),
                                                       QFileInfo(AFile).absolutePath(), SystemError(error)))));
}

} // namespace

// ---- TXoFileContentEncryption -------------------------------------------------------------------

uint8_t TXoFileContentEncryption::RandomSeed()
{
    // bounded(9) answers 0 to 8, so SeedTable must keep at least nine entries; entries beyond the
    // ninth would not be drawn.
    return SeedTable[QRandomGenerator::global()->bounded(9)];
}

// The larger the file, the cheaper the operation: strong below MaxStrongSize, then medium, then
// weak. From MaxScrambledSize on the content is not scrambled, and strong is just the value that
// goes with seed 0. The size must be that of the database without a trailing record, or a file
// near a limit gets the wrong kind.
TFileContentEncryptionKind TXoFileContentEncryption::KindBySize(int64_t ASize)
{
    if (ASize < MaxStrongSize || ASize >= MaxScrambledSize)
        return TFileContentEncryptionKind::fcekStrong;
    if (ASize < MaxMediumSize)
        return TFileContentEncryptionKind::fcekMedium;
    return TFileContentEncryptionKind::fcekWeak;
}

// Chooses what is to be stored for a new file. Seed 0 stands for content left as it is, whether by
// the caller's wish or because of the size; the kind has no effect then.
void TXoFileContentEncryption::ContentSeedAndKind(int64_t ASize, bool AEncryptContent, uint8_t& ASeed,
                                                  TFileContentEncryptionKind& AKind)
{
    if (AEncryptContent && ASize < MaxScrambledSize) {
        ASeed = RandomSeed();
        AKind = KindBySize(ASize);
    } else {
        ASeed = 0;
        AKind = TFileContentEncryptionKind::fcekStrong;
    }
}

// Changes the buffer in place; seed 0 leaves it untouched. UnscrambleBuffer restores it only with
// the same seed, kind and position.
void TXoFileContentEncryption::ScrambleBuffer(void* ABuffer, qint64 ASize, qint64 APosition, uint8_t ASeed,
                                              TFileContentEncryptionKind AKind)
{
    if (ASeed != 0)
        ApplyOps(static_cast<uint8_t*>(ABuffer), ASize, APosition, OpsOf(ASeed, AKind, true));
}

void TXoFileContentEncryption::UnscrambleBuffer(void* ABuffer, qint64 ASize, qint64 APosition, uint8_t ASeed,
                                                TFileContentEncryptionKind AKind)
{
    if (ASeed != 0)
        ApplyOps(static_cast<uint8_t*>(ABuffer), ASize, APosition, OpsOf(ASeed, AKind, false));
}

// Covers everything from AStart to the end of the stream, so a trailing record must be cut off
// first if it is not to be changed too.
void TXoFileContentEncryption::Scramble(QIODevice& AStream, uint8_t ASeed, qint64 AStart,
                                        TFileContentEncryptionKind AKind)
{
    ScrambleStream(AStream, ASeed, AStart, AStream.size() - AStart, AKind, true);
}

void TXoFileContentEncryption::Unscramble(QIODevice& AStream, uint8_t ASeed, qint64 AStart,
                                          TFileContentEncryptionKind AKind)
{
    ScrambleStream(AStream, ASeed, AStart, AStream.size() - AStart, AKind, false);
}

// Position 0 of the pattern is taken to be at AStart, so a range inside scrambled content must
// begin where the four-byte pattern begins.
void TXoFileContentEncryption::UnscrambleRange(QIODevice& AStream, uint8_t ASeed, qint64 AStart, qint64 ALength,
                                               TFileContentEncryptionKind AKind)
{
    ScrambleStream(AStream, ASeed, AStart, ALength, AKind, false);
}

// Tries each seed on a copy and takes the one that yields the most zero bytes, since plain
// database pages are rich in them. The buffer must start at pattern position 0. The answer 0 means
// that no seed does better than the bytes as they are, which is also the answer for an empty
// buffer.
uint8_t TXoFileContentEncryption::GuessSeed(const QByteArray& ABuffer, TFileContentEncryptionKind AKind)
{
    qsizetype best = CountZeros(ABuffer);
    uint8_t winner = 0;
    QByteArray copy;
    for (const uint8_t seed : SeedTable) {
        copy = ABuffer;
        UnscrambleBuffer(copy.data(), copy.size(), 0, seed, AKind);
        const qsizetype zeros = CountZeros(copy);
        // Strictly more: with 40 zeros in the untouched buffer, a seed that also gives 40 loses
        // and one that gives 900 wins. A tie thus goes to unscrambled content or to the earlier
        // seed.
        if (zeros > best) {
            best = zeros;
            winner = seed;
        }
    }
    return winner;
}

// ---- TXoDBFileTransform -------------------------------------------------------------------------

TXoDBFileTransform::TWriteHook TXoDBFileTransform::SetWriteHook(TWriteHook AHook)
{
    // Run calls the hook before it writes each piece, with the copy's name and the piece's offset.
    // An empty function takes the hook away; handing the answer back in restores the earlier one.
    TWriteHook previous = std::move(WriteHook());
    WriteHook() = std::move(AHook);
    return previous;
}

// Replaces AFile by a changed copy of the first ALength bytes of ASource; a shorter ALength cuts
// off the tail. AChunk changes each piece in place, in file order, and can't alter its length.
// Answers false when ACheck or AAccept refuses and raises on an error; in either case the rename
// has not happened and the copy is removed. After true, ASource still refers to the old file.
bool TXoDBFileTransform::Run(const QString& AFile, QFile& ASource, qint64 ALength, const TChunkProc& AChunk,
                             const TCheckProc& ACheck, const TAcceptProc& AAccept, mode_t AMode)
{
    // A file reached through a symbolic link is replaced where it lies; the
    // link stays a link.
    const QString canonical = QFileInfo(AFile).canonicalFilePath();
    // The canonical path is empty when the name can't be resolved; the given name then serves as
    // it is.
    const QString file = canonical.isEmpty() ? AFile : canonical;
    const int source = ASource.handle();
    // Finds a stream without a usable descriptor before anything is created. A handle of -1 comes
    // without an errno, hence EBADF.
    struct stat info;
    if (source < 0 || ::fstat(source, &info) != 0)
        throw EFOpenError::ForFile(file, SystemError(source < 0 ? EBADF : errno));

    // The copy is written in a private work folder beside the file, and is
    // its owner's alone from its first byte: a decryption cut short leaves no
    // clear copy where others may read it, and the next open of the file
    // removes what it left. A program that must end from inside the work (at
    // the password prompt of AAccept) removes the folder first.
    TXoDBFileWorkFolder work(file);
    const TPrivateWorkPath privateWork(work.Path());
    // Declared after the folder and so destroyed before it: the copy is closed and, unless kept,
    // unlinked while the folder object still exists.
    TTempCopy copy(work.FilePath(QFileInfo(file).fileName()));
    copy.Create(0600);
    // A file shorter than BufferSize gets a buffer of its own length and passes through as a
    // single piece. The lower bound of 1 keeps the buffer from being empty for length 0, where the
    // loop does not run.
    QByteArray buffer(qsizetype(std::min(BufferSize, std::max<qint64>(ALength, 1))), Qt::Uninitialized);
    for (qint64 offset = 0; offset < ALength;) {
        const qint64 length = std::min<qint64>(buffer.size(), ALength - offset);
        ReadFully(source, buffer.data(), length, offset, file);
        if (AChunk)
            AChunk(buffer.data(), offset, length);
        if (WriteHook())
            WriteHook()(copy.Name(), offset);
        WriteFully(copy.Fd(), buffer.constData(), length, copy.Name());
        offset += length;
    }
    // The data must be on the disk before the rename; otherwise a power failure could leave the
    // file's name on a copy without its contents.
    if (::fsync(copy.Fd()) != 0)
        RaiseWriteError(copy.Name(), errno);
    // Checks the bytes just written through the same descriptor, which stands at the end of the
    // file, so a check has to seek before it reads. DontCloseHandle leaves the descriptor to the
    // copy, which still closes it below.
    if (ACheck) {
        QFile check;
        if (!check.open(copy.Fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            throw EFOpenError::ForFile(copy.Name(), check.errorString());
        const bool accepted = ACheck(check);
        check.close();
        if (!accepted)
            return false;
    }
    // Closed before AAccept, which receives only the name and may open the copy itself, and early
    // enough for a late write error to stop the replacement.
    copy.Close();
    if (AAccept && !AAccept(copy.Name()))
        return false;
    // The wider permissions come only after acceptance, so the copy stays its owner's alone while
    // it is examined. chmod also sets bits that the process's umask would have taken from open.
    if ((AMode & 07777) != 0600 && ::chmod(QFile::encodeName(copy.Name()).constData(), AMode & 07777) != 0)
        RaiseWriteError(copy.Name(), errno);
    if (TFileUtils::RenameFile(copy.Name(), file) != 0)
        RaiseWriteError(file, errno);
    // The copy now bears the file's name, so the destructor has nothing left to remove.
    copy.Kept();
    SyncFolderOf(file);
    return true;
}

// ---- TEncryptedXoDBFileExtInfo --------------------------------------------------------------------

QString TEncryptedXoDBFileExtInfo::PasswordSalt()
{
    return QStringLiteral("u%b!");
}

// The encrypted record holds this text in place of the password itself. SHA-1 in hexadecimal has
// 40 characters, which fit the record's field of 64.
QString TEncryptedXoDBFileExtInfo::PasswordDigest(const QString& APassword)
{
    return SHA1HexOfString(APassword + PasswordSalt());
}

// The member must have exactly 16 bytes because Encrypt copies that many without asking; shorter
// input is padded with zeros and longer input is cut.
void TEncryptedXoDBFileExtInfo::SetAccessFileHeader16Bytes(const QByteArray& ABytes)
{
    FAccessFileHeader16Bytes = ABytes.left(16);
    FAccessFileHeader16Bytes.resize(16, '\0');
}

// Lays out the plain record (header at 4 to 19, digest at 20 to 83, content seed at 84, kind at
// 88), turns it into hexadecimal text, encodes that with the seed and with seed + 1, pads it to
// RecordSize and encodes the bytes with seed + 2. Decrypt runs the same steps backwards, so
// offsets and seed steps must change in both or not at all.
void TEncryptedXoDBFileExtInfo::Encrypt(QByteArray& ABuffer) const
{
    QByteArray plain(PlainSize, '\0');
    plain[0] = 1;
    std::memcpy(plain.data() + 4, FAccessFileHeader16Bytes.constData(), 16);
    // FPassword holds the digest here, not the password. The cut at 64 bytes keeps it from running
    // into the content seed at byte 84.
    const QByteArray digest = TAnsiCodePage::Encode(FPassword).left(64);
    std::memcpy(plain.data() + 20, digest.constData(), size_t(digest.size()));
    plain[84] = char(FFileContentSeed);
    plain[88] = char(FFileContentEncryptionKind);
    const int32_t seed = FFileExtInfoSeed;
    const QString hex = TStrUtils::BytesToHexStr(plain);
    const QString once = TqvEncryption::Encode(hex, seed);
    const QString twice = TqvEncryption::Encode(once, seed + 1);
    ABuffer = TAnsiCodePage::Encode(twice);
    // Zero padding gives the record its fixed length, by which it is found at the end of a file;
    // Decrypt takes the first zero as the end of the text.
    ABuffer.resize(RecordSize, '\0');
    TqvEncryption::Encode(ABuffer.data(), ABuffer.size(), seed + 2);
}

// Resets the fields, then decodes. They may be used only after true: when just the last signature
// test fails, they already hold what came out of the decoding.
bool TEncryptedXoDBFileExtInfo::Decrypt(const QByteArray& ABuffer, uint8_t AFileExtInfoSeed)
{
    FAccessFileHeader16Bytes = QByteArray(16, '\0');
    FPassword.clear();
    FFileContentSeed = 0;
    FFileContentEncryptionKind = TFileContentEncryptionKind::fcekStrong;
    FFileExtInfoSeed = AFileExtInfoSeed;
    if (ABuffer.size() != RecordSize)
        return false;
    const int32_t seed = AFileExtInfoSeed;
    QByteArray bytes = ABuffer;
    TqvEncryption::Decode(bytes.data(), bytes.size(), seed + 2);
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    const QString once = TqvEncryption::Decode(TAnsiCodePage::Decode(bytes), seed + 1);
    const QString hex = TqvEncryption::Decode(once, seed);
    QByteArray plain(PlainSize, '\0');
    int size = PlainSize;
    if (hex.isEmpty() || !TStrUtils::HexStrToBytes(hex, plain.data(), size))
        return false;
    // A wrong seed can produce any byte here, so the range is tested before the cast to the
    // enumeration.
    if (uint8_t(plain.at(88)) > uint8_t(TFileContentEncryptionKind::fcekWeak))
        return false;
    FAccessFileHeader16Bytes = plain.mid(4, 16);
    QByteArray digest = plain.mid(20, 64);
    const qsizetype digestEnd = digest.indexOf('\0');
    if (digestEnd >= 0)
        digest.truncate(digestEnd);
    FPassword = TAnsiCodePage::Decode(digest);
    FFileContentSeed = uint8_t(plain.at(84));
    FFileContentEncryptionKind = TFileContentEncryptionKind(uint8_t(plain.at(88)));
    // Text decoded with a wrong seed may still pass as hexadecimal; the Jet signature in the
    // stored header is what confirms the seed.
    return IsValid();
}

// Looks for the record in the last RecordSize bytes. Byte 15 of the file normally names its seed;
// when that fails, the seeds of the table are tried, so a file whose header was already
// overwritten still gives up its record.
bool TEncryptedXoDBFileExtInfo::Decrypt(QIODevice& AFileStream)
{
    const qint64 size = AFileStream.size();
    if (size < RecordSize)
        return false;
    const QByteArray record = TXoDBFileEncryptionBase::ReadAt(AFileStream, size - RecordSize, RecordSize);
    const int byte15 = ByteAt(AFileStream, 15);
    if (byte15 >= 0 && Decrypt(record, uint8_t(byte15)))
        return true;
    for (const uint8_t seed : TXoFileContentEncryption::SeedTable)
        if (int(seed) != byte15 && Decrypt(record, seed))
            return true;
    return false;
}

bool TEncryptedXoDBFileExtInfo::IsValidPassword(const QString& APassword) const
{
    return FPassword == PasswordDigest(APassword);
}

bool TEncryptedXoDBFileExtInfo::IsValid() const
{
    return FAccessFileHeader16Bytes.mid(4, 12) == Latin("Standard Jet");
}

// ---- TXoDBFileEncryptionBase -------------------------------------------------------------------------

bool TXoDBFileEncryptionBase::IsPlainFirstBlock(const QByteArray& ABlock)
{
    // The signature "Standard Jet DB" starts at offset 4. Its first 12 characters fill bytes 4 to
    // 15, so " DB" falls on offset 16, where the first block begins.
    return ABlock.startsWith(" DB");
}

// Whole-buffer form of the stream cipher with a 128-bit key. QBuffer wants an array it may modify,
// hence the local copy.
QByteArray TXoDBFileEncryptionBase::AESEncrypt(const QByteArray& APlain, const QString& APassword)
{
    QByteArray plain = APlain;
    QBuffer source(&plain);
    source.open(QIODevice::ReadOnly);
    QByteArray cipher;
    QBuffer dest(&cipher);
    dest.open(QIODevice::WriteOnly);
    EncryptStream(source, dest, APassword, false, TAESKeySize::ks128);
    return cipher;
}

// Does not say whether the password was right; the callers judge that by known bytes in the
// result.
QByteArray TXoDBFileEncryptionBase::AESDecrypt(const QByteArray& ACipher, const QString& APassword)
{
    QByteArray cipher = ACipher;
    QBuffer source(&cipher);
    source.open(QIODevice::ReadOnly);
    QByteArray plain;
    QBuffer dest(&plain);
    dest.open(QIODevice::ReadWrite);
    DecryptStream(source, dest, APassword, false, TAESKeySize::ks128);
    return plain;
}

// Answers true for a block that is already plain and leaves it as it is, which lets the repairer
// take up a half-decrypted file. The block is replaced only when the decrypted bytes begin with
// the plain mark; on false it is unchanged.
bool TXoDBFileEncryptionBase::DecryptFirstBlock(QByteArray& ABlock, const QString& APassword)
{
    if (ABlock.size() != FirstBlockSize)
        return false;
    if (IsPlainFirstBlock(ABlock))
        return true;
    const QByteArray plain = AESDecrypt(ABlock, APassword);
    if (!IsPlainFirstBlock(plain))
        return false;
    ABlock = plain;
    return true;
}

// All or nothing: a short read, a failed seek, a negative offset or a length of zero or less gives
// an empty array. The stream's position moves, so callers can't rely on it afterwards.
QByteArray TXoDBFileEncryptionBase::ReadAt(QIODevice& AStream, qint64 AOffset, qint64 ALength)
{
    if (AOffset < 0 || ALength <= 0 || !AStream.seek(AOffset))
        return QByteArray();
    QByteArray bytes = AStream.read(ALength);
    return bytes.size() == ALength ? bytes : QByteArray();
}

namespace {

// The scheme-2 password test on the block at offset 16.
bool FirstBlockAcceptsPassword(QIODevice& AStream, const QString& APassword)
{
    const QByteArray block = TXoDBFileEncryptionBase::ReadAt(AStream, TXoDBFileEncryptionBase::FirstBlockOffset,
                                                             TXoDBFileEncryptionBase::FirstBlockSize);
    if (block.isEmpty())
        return false;
    // A block that is not encrypted has no password, so only the empty one fits.
    if (TXoDBFileEncryptionBase::IsPlainFirstBlock(block))
        return APassword.isEmpty();
    return TXoDBFileEncryptionBase::IsPlainFirstBlock(TXoDBFileEncryptionBase::AESDecrypt(block, APassword));
}

template <class TScheme> bool IsEncryptedFileNamed(const QString& AFile)
{
    // A file that can't be opened counts as not encrypted; callers can't tell the two cases apart.
    try {
        std::unique_ptr<QFile> stream = TFileUtils::CreateFileStream(AFile, TFileStreamMode::fmOpenRead);
        return TScheme::IsEncryptedStream(*stream);
    } catch (const EInOutError&) {
        return false;
    }
}

template <class TScheme> bool DecryptNamed(const QString& AFile, const QString& APassword)
{
    // Nothing is caught here, unlike above: an error on opening goes to the caller.
    std::unique_ptr<QFile> stream = TFileUtils::CreateFileStream(AFile, TFileStreamMode::fmOpenReadWrite);
    return TScheme::Decrypt(AFile, *stream, APassword);
}

} // namespace

// ---- Scheme 1 ----------------------------------------------------------------------------------------

bool TXoDBFileEncryption::IsEncryptedFile(const QString& AFile)
{
    return IsEncryptedFileNamed<TXoDBFileEncryption>(AFile);
}

// Scheme 1 has its marks at offset 0, scheme 2 at offset 4; that is how the two are told apart.
bool TXoDBFileEncryption::IsEncryptedStream(QIODevice& AStream)
{
    return BytesAt(AStream, 0, SchemeMarks + Latin(Magic));
}

// A complete scheme 1 file has an encrypted first block and a readable record at its end. If
// either is missing while the marks are still there, the file is in a mixed state that Decrypt
// can't treat as a whole.
bool TXoDBFileEncryption::RequireRepair(QIODevice& AStream)
{
    const QByteArray block = ReadAt(AStream, FirstBlockOffset, FirstBlockSize);
    TEncryptedXoDBFileExtInfo info;
    return block.isEmpty() || IsPlainFirstBlock(block) || !info.Decrypt(AStream);
}

// The digest in the record decides when the record can be read; only without it is the first block
// decrypted as a test.
bool TXoDBFileEncryption::IsValidPassword(QIODevice& AStream, const QString& APassword)
{
    TEncryptedXoDBFileExtInfo info;
    if (info.Decrypt(AStream))
        return info.IsValidPassword(APassword);
    return FirstBlockAcceptsPassword(AStream, APassword);
}

bool TXoDBFileEncryption::Decrypt(const QString& AFile, QFile& AStream, const QString& APassword)
{
    const qint64 size = AStream.size();
    if (!IsEncryptedStream(AStream))
        return false;
    TEncryptedXoDBFileExtInfo info;
    if (!info.Decrypt(AStream))
        return false;
    // The record is no part of the database. Run copies only this length, which drops the record
    // from the result.
    const qint64 length = size - TEncryptedXoDBFileExtInfo::RecordSize;
    if (length < MinFileSize)
        return false;
    // Decrypted before the copy is begun, so a wrong password costs no pass over the file; the
    // lambda only puts the finished block in.
    QByteArray block = ReadAt(AStream, FirstBlockOffset, FirstBlockSize);
    if (!DecryptFirstBlock(block, APassword))
        return false;
    const QByteArray header = info.GetAccessFileHeader16Bytes();
    const uint8_t seed = info.FileContentSeed();
    const TScrambleOps ops = OpsOf(seed, info.FileContentEncryptionKind(), false);
    // The original 16 header bytes come from the record, the first block from above, and the
    // content from MinFileSize on is unscrambled with the stored seed and kind.
    return TXoDBFileTransform::Run(AFile, AStream, length, [&](char* AData, qint64 AOffset, qint64 ALength) {
        InArea(AData, AOffset, ALength, length, 0, 16,
               [&](char* AArea, qint64) { std::memcpy(AArea, header.constData(), 16); });
        InArea(AData, AOffset, ALength, length, FirstBlockOffset, FirstBlockSize,
               [&](char* AArea, qint64) { std::memcpy(AArea, block.constData(), size_t(FirstBlockSize)); });
        if (seed != 0)
            ContentInPiece(AData, AOffset, ALength, MinFileSize, ops);
    });
}

bool TXoDBFileEncryption::Decrypt(const QString& AFile, const QString& APassword)
{
    return DecryptNamed<TXoDBFileEncryption>(AFile, APassword);
}

// ---- Scheme 2 ----------------------------------------------------------------------------------------

bool TXoDBFileEncryption2::IsEncryptedFile(const QString& AFile)
{
    return IsEncryptedFileNamed<TXoDBFileEncryption2>(AFile);
}

bool TXoDBFileEncryption2::IsEncryptedStream(QIODevice& AStream)
{
    return BytesAt(AStream, 4, SchemeMarks + Latin(Magic));
}

// Marks still in the header over a plain first block show a decryption that did not reach its end.
bool TXoDBFileEncryption2::RequireRepair(QIODevice& AStream)
{
    return IsPlainFirstBlock(ReadAt(AStream, FirstBlockOffset, FirstBlockSize));
}

bool TXoDBFileEncryption2::IsValidPassword(QIODevice& AStream, const QString& APassword)
{
    return FirstBlockAcceptsPassword(AStream, APassword);
}

bool TXoDBFileEncryption2::Decrypt(const QString& AFile, QFile& AStream, const QString& APassword)
{
    const qint64 size = AStream.size();
    if (size < MinFileSize || !IsEncryptedStream(AStream))
        return false;
    const QByteArray header = ReadAt(AStream, 0, 16);
    // Scheme 2 has no record at the end: seed and kind stand in the last two header bytes. The
    // size test above guarantees that the header could be read.
    const uint8_t seed = uint8_t(header.at(14));
    const uint8_t kind = uint8_t(header.at(15));
    // The kind comes straight from the file and is checked before the cast. With seed 0 it is not
    // used, so its value does not matter then.
    if (seed != 0 && kind > uint8_t(TFileContentEncryptionKind::fcekWeak))
        return false;
    QByteArray block = ReadAt(AStream, FirstBlockOffset, FirstBlockSize);
    if (!DecryptFirstBlock(block, APassword))
        return false;
    const TScrambleOps ops = OpsOf(seed, TFileContentEncryptionKind(kind), false);
    return TXoDBFileTransform::Run(AFile, AStream, size, [&](char* AData, qint64 AOffset, qint64 ALength) {
        // Restores the signature over bytes 4 to 15, which held the marks, the magic, the seed and
        // the kind. Bytes 0 to 3 are not changed by this scheme.
        InArea(AData, AOffset, ALength, size, 4, 12,
               [&](char* AArea, qint64) { std::memcpy(AArea, "Standard Jet", 12); });
        InArea(AData, AOffset, ALength, size, FirstBlockOffset, FirstBlockSize,
               [&](char* AArea, qint64) { std::memcpy(AArea, block.constData(), size_t(FirstBlockSize)); });
        if (seed != 0)
            ContentInPiece(AData, AOffset, ALength, MinFileSize, ops);
    });
}

bool TXoDBFileEncryption2::Decrypt(const QString& AFile, const QString& APassword)
{
    return DecryptNamed<TXoDBFileEncryption2>(AFile, APassword);
}

// ---- Scheme 3 ----------------------------------------------------------------------------------------

QString TXoDBFileEncryption3::HeaderPassword()
{
    return QStringLiteral("Rfuzna738254%");
}

bool TXoDBFileEncryption3::IsEncryptedFile(const QString& AFile)
{
    return IsEncryptedFileNamed<TXoDBFileEncryption3>(AFile);
}

// The index of the marker is the sub-scheme number used throughout scheme 3, so the order of
// SubSchemeMarkers must stay as it is.
int TXoDBFileEncryption3::SubSchemeOf(uint8_t AFirstByte)
{
    for (int i = 0; i < int(SubSchemeMarkers.size()); ++i)
        if (SubSchemeMarkers[i] == AFirstByte)
            return i;
    return -1;
}

// The first byte alone decides. Detect asks this before it looks for a plain Firebird file, so no
// marker may equal FirebirdHeaderPage.
bool TXoDBFileEncryption3::IsEncryptedStream(QIODevice& AStream)
{
    const int first = ByteAt(AStream, 0);
    return first >= 0 && SubSchemeOf(uint8_t(first)) >= 0;
}

// Recognises a plain file by the type bytes of its first two pages. The page size is a
// little-endian 16-bit number at offset 16: bytes 00 20 mean 8192, so the file must have at least
// 16384 bytes and a 2 at offset 8192.
bool TXoDBFileEncryption3::IsFirebirdStream(QIODevice& AStream)
{
    if (ByteAt(AStream, 0) != FirebirdHeaderPage)
        return false;
    const QByteArray pageSizeBytes = ReadAt(AStream, 16, 2);
    if (pageSizeBytes.size() != 2)
        return false;
    const qint64 pageSize = qFromLittleEndian<quint16>(pageSizeBytes.constData());
    if (pageSize == 0 || pageSize % 1024 != 0 || AStream.size() < 2 * pageSize)
        return false;
    return ByteAt(AStream, pageSize) == FirebirdPageInventoryPage;
}

namespace {

// The page size of a sub-scheme 0 or 1 file under a password, from the first
// area; 0 when it does not decrypt to one.
qint64 OldSubSchemePageSize(QIODevice& AStream, const QString& APassword)
{
    const QByteArray area = TXoDBFileEncryptionBase::ReadAt(AStream, TXoDBFileEncryption3::HeaderAreaOffset,
                                                            TXoDBFileEncryption3::HeaderAreaSize);
    if (area.isEmpty())
        return 0;
    const QByteArray plain = TXoDBFileEncryptionBase::AESDecrypt(area, APassword);
    const qint64 pageSize = qFromLittleEndian<quint16>(plain.constData());
    // Of the 65536 possible values, 63 pass this test, so a wrong password gets through now and
    // then; IsValidPassword therefore decrypts the second page too.
    if (pageSize == 0 || pageSize % 1024 != 0)
        return 0;
    return pageSize;
}

} // namespace

bool TXoDBFileEncryption3::IsValidPassword(QIODevice& AStream, const QString& APassword)
{
    const int first = ByteAt(AStream, 0);
    const int subScheme = first < 0 ? -1 : SubSchemeOf(uint8_t(first));
    if (subScheme == 2 || subScheme == 3)
        return true;
    if (subScheme < 0)
        return false;
    const qint64 pageSize = OldSubSchemePageSize(AStream, APassword);
    if (pageSize == 0)
        return false;
    // The second page begins one page size into the file, and its decrypted type byte must be that
    // of a page inventory page.
    const QByteArray block = ReadAt(AStream, pageSize, 1024);
    return !block.isEmpty() && uint8_t(AESDecrypt(block, APassword).at(0)) == FirebirdPageInventoryPage;
}

// Returns without an error, and with the file unchanged, when it is too short, already encrypted
// or not a plain Firebird file. A second call on the same file therefore does not encrypt it
// twice.
void TXoDBFileEncryption3::Encrypt(const QString& AFile, const QString& /*APassword*/, bool AEncryptFileContent,
                                   int AMode)
{
    std::unique_ptr<QFile> stream = TFileUtils::CreateFileStream(AFile, TFileStreamMode::fmOpenReadWrite);
    const qint64 size = stream->size();
    if (size < MinFileSize || IsEncryptedStream(*stream) || !IsFirebirdStream(*stream))
        return;
    // A negative AMode keeps the permissions the file has. Run creates the copy for the owner
    // only, so they must be read here and handed on.
    struct stat info = {};
    if (AMode < 0 && ::fstat(stream->handle(), &info) != 0)
        throw EFOpenError::ForFile(AFile, SystemError(errno));
    const mode_t mode = AMode >= 0 ? mode_t(AMode) : info.st_mode & 07777;
    // Sub-scheme 3 has scrambled content, sub-scheme 2 has not. XOR with the header page type
    // makes the first byte come out as the marker, from which Decrypt computes the same mask.
    const uint8_t mask = SubSchemeMarkers[AEncryptFileContent ? 3 : 2] ^ FirebirdHeaderPage;
    const QString password = HeaderPassword();
    const TScrambleOps ops = OpsOf(SubScheme3ContentSeed, TFileContentEncryptionKind::fcekStrong, true);
    // The mask goes over the header before the first area is encrypted, and Decrypt undoes the two
    // in the opposite order. Keep both methods in step: where the areas overlap, another order
    // gives other bytes.
    TXoDBFileTransform::Run(AFile, *stream, size, [&](char* AData, qint64 AOffset, qint64 ALength) {
        InArea(AData, AOffset, ALength, size, 0, HeaderSize, [&](char* AArea, qint64 ASize) {
            for (qint64 i = 0; i < ASize; ++i)
                AArea[i] = char(AArea[i] ^ mask);
        });
        InArea(AData, AOffset, ALength, size, HeaderAreaOffset, HeaderAreaSize,
               [&](char* AArea, qint64 ASize) { AESInPlace(AArea, ASize, password, true); });
        InArea(AData, AOffset, ALength, size, SecondAreaOffset, SecondAreaSize,
               [&](char* AArea, qint64 ASize) { AESInPlace(AArea, ASize, password, true); });
        if (AEncryptFileContent)
            ContentInPiece(AData, AOffset, ALength, ContentOffset, ops);
    }, {}, {}, mode);
}

// Answers false for a file that is not of this scheme or when AAccept refuses the copy, and raises
// when the result is not a Firebird file. In each case the file keeps its encrypted form.
bool TXoDBFileEncryption3::Decrypt(const QString& AFile, QFile& AStream, const QString& APassword,
                                   const TXoDBFileTransform::TAcceptProc& AAccept)
{
    const qint64 size = AStream.size();
    if (size < MinFileSize || !IsEncryptedStream(AStream))
        return false;
    const uint8_t first = uint8_t(ByteAt(AStream, 0));
    const int subScheme = SubSchemeOf(first);
    const uint8_t mask = first ^ FirebirdHeaderPage;
    // These values hold for sub-schemes 2 and 3, whose areas lie at fixed places. Sub-schemes 0
    // and 1 use the caller's password, and their second area starts at the second page.
    QString password = HeaderPassword();
    qint64 secondOffset = SecondAreaOffset;
    qint64 contentOffset = ContentOffset;
    uint8_t seed = subScheme == 3 ? SubScheme3ContentSeed : 0;
    if (subScheme == 0 || subScheme == 1) {
        password = APassword;
        // The page size is itself inside the encrypted first area, so it must be obtained before
        // the copy starts; 0 means that the password does not fit.
        secondOffset = OldSubSchemePageSize(AStream, APassword);
        if (secondOffset == 0)
            throw EXoDBFileEncryptionError(Format(TXoRSStore::Sole()->EncryptedFileNotDecryptedFmt(), AFile));
        contentOffset = secondOffset + SecondAreaSize;
        seed = subScheme == 1 ? SubScheme1ContentSeed : 0;
    }
    const TScrambleOps ops = OpsOf(seed, TFileContentEncryptionKind::fcekStrong, false);
    // Run answers false both for a failed check and for a refusal by AAccept. This flag, set by
    // the check, tells them apart: the first is raised below, the second is returned as false.
    bool firebird = false;
    const bool replaced = TXoDBFileTransform::Run(
        AFile, AStream, size,
        [&](char* AData, qint64 AOffset, qint64 ALength) {
            InArea(AData, AOffset, ALength, size, HeaderAreaOffset, HeaderAreaSize,
                   [&](char* AArea, qint64 ASize) { AESInPlace(AArea, ASize, password, false); });
            InArea(AData, AOffset, ALength, size, secondOffset, SecondAreaSize,
                   [&](char* AArea, qint64 ASize) { AESInPlace(AArea, ASize, password, false); });
            InArea(AData, AOffset, ALength, size, 0, HeaderSize, [&](char* AArea, qint64 ASize) {
                for (qint64 i = 0; i < ASize; ++i)
                    AArea[i] = char(AArea[i] ^ mask);
            });
            if (seed != 0)
                ContentInPiece(AData, AOffset, ALength, contentOffset, ops);
        },
        [&firebird](QIODevice& ACopy) { return firebird = IsFirebirdStream(ACopy); }, AAccept);
    if (!firebird)
        throw EXoDBFileEncryptionError(Format(TXoRSStore::Sole()->EncryptedFileNotDecryptedFmt(), AFile));
    return replaced;
}

bool TXoDBFileEncryption3::Decrypt(const QString& AFile, const QString& APassword)
{
    return DecryptNamed<TXoDBFileEncryption3>(AFile, APassword);
}

// ---- TToBeOpenedXoDBFile -------------------------------------------------------------------------------

TToBeOpenedXoDBFile::TToBeOpenedXoDBFile(const QString& AFile) : FFile(AFile)
{
    Reopen();
}

TToBeOpenedXoDBFile::~TToBeOpenedXoDBFile() = default;

// Closes the old stream before opening the file by name again, and detects the version anew. After
// a decryption this is what moves the object from the replaced file to the new one.
void TToBeOpenedXoDBFile::Reopen()
{
    FFileStream.reset();
    FFileStream = TFileUtils::CreateFileStream(FFile, TFileStreamMode::fmOpenReadWrite);
    FVersion = Detect(*FFileStream, FRequireRepair);
}

// Goes from the strictest question of order to the weakest: scheme 3 by its marker, plain
// Firebird, schemes 2 and 1 by their marks, and last the Access signatures. ARequireRepair is set
// only for schemes 1 and 2 and for Access files.
TEncryptedXoDBFileVersion TToBeOpenedXoDBFile::Detect(QIODevice& AStream, bool& ARequireRepair)
{
    ARequireRepair = false;
    if (TXoDBFileEncryption3::IsEncryptedStream(AStream))
        return TEncryptedXoDBFileVersion::exofv3;
    if (TXoDBFileEncryption3::IsFirebirdStream(AStream))
        return TEncryptedXoDBFileVersion::exofvFirebird;
    if (TXoDBFileEncryption2::IsEncryptedStream(AStream)) {
        ARequireRepair = TXoDBFileEncryption2::RequireRepair(AStream);
        return TEncryptedXoDBFileVersion::exofv2;
    }
    if (TXoDBFileEncryption::IsEncryptedStream(AStream)) {
        ARequireRepair = TXoDBFileEncryption::RequireRepair(AStream);
        return TEncryptedXoDBFileVersion::exofv1;
    }
    if (AStream.size() >= MinAccessFileSize) {
        if (BytesAt(AStream, 4, Latin(TXoDBFileEncryptionBase::AccessSignature))) {
            // Pages scrambled by an interrupted decryption show as a table seed
            // that unscrambles the first content page to more zero bytes.
            const QByteArray page = TXoDBFileEncryptionBase::ReadAt(AStream, TXoDBFileEncryptionBase::MinFileSize,
                                                                    TXoDBFileEncryptionBase::FirstBlockSize);
            ARequireRepair = page.isEmpty() ||
                             TXoFileContentEncryption::GuessSeed(page, TFileContentEncryptionKind::fcekStrong) != 0;
            return TEncryptedXoDBFileVersion::exofvAccess;
        }
        // The full signature was not found but a part of it is there, so header and first block
        // are not both plain, and the file needs repair.
        if (BytesAt(AStream, 4, Latin("Standard Jet")) || BytesAt(AStream, 16, Latin(" DB"))) {
            ARequireRepair = true;
            return TEncryptedXoDBFileVersion::exofvAccess;
        }
    }
    return TEncryptedXoDBFileVersion::exofvUnknown;
}

bool TToBeOpenedXoDBFile::IsEncryptedFile() const
{
    return FVersion == TEncryptedXoDBFileVersion::exofv1 || FVersion == TEncryptedXoDBFileVersion::exofv2 ||
           FVersion == TEncryptedXoDBFileVersion::exofv3;
}

// A file needs a password when the empty one is refused.
bool TToBeOpenedXoDBFile::RequirePassword()
{
    return !IsValidPassword(QString());
}

bool TToBeOpenedXoDBFile::IsValidPassword(const QString& APassword)
{
    switch (FVersion) {
    case TEncryptedXoDBFileVersion::exofv3:
        return TXoDBFileEncryption3::IsValidPassword(*FFileStream, APassword);
    case TEncryptedXoDBFileVersion::exofv2:
        return TXoDBFileEncryption2::IsValidPassword(*FFileStream, APassword);
    // Plain Access files come here as well. They have no record at their end, so the first block
    // decides, and a plain one accepts only the empty password.
    default:
        return TXoDBFileEncryption::IsValidPassword(*FFileStream, APassword);
    }
}

// AAccept is consulted for scheme 3 only. Versions that are not encrypted answer false and are
// left alone.
bool TToBeOpenedXoDBFile::Decrypt(const QString& APassword, const TXoDBFileTransform::TAcceptProc& AAccept)
{
    bool decrypted = false;
    switch (FVersion) {
    case TEncryptedXoDBFileVersion::exofv1:
        decrypted = TXoDBFileEncryption::Decrypt(FFile, *FFileStream, APassword);
        break;
    case TEncryptedXoDBFileVersion::exofv2:
        decrypted = TXoDBFileEncryption2::Decrypt(FFile, *FFileStream, APassword);
        break;
    case TEncryptedXoDBFileVersion::exofv3:
        decrypted = TXoDBFileEncryption3::Decrypt(FFile, *FFileStream, APassword, AAccept);
        break;
    default:
        break;
    }
    // The file on the disk is a new one after the rename; without reopening, the stream and the
    // version would still describe the encrypted file.
    if (decrypted)
        Reopen();
    return decrypted;
}

// ---- TXoDBFileEncryptionFacade -------------------------------------------------------------------------

namespace {

// Gives code that knows only the IXoDBFileEncryption interface access to the facade; Register
// hands an instance to TXoDBFileServices.
class TClosedFileEncryption : public IXoDBFileEncryption {
public:
    void Encrypt(const QString& AFilePathName, const QString& APassword, bool AEncryptContent, int AMode) override
    {
        TXoDBFileEncryptionFacade::Encrypt(AFilePathName, APassword, AEncryptContent, AMode);
    }
};

} // namespace

void TXoDBFileEncryptionFacade::Encrypt(const QString& AFile, const QString& APassword, bool AEncryptFileContent,
                                        int AMode)
{
    TXoDBFileEncryption3::Encrypt(AFile, APassword, AEncryptFileContent, AMode);
}

// Answers false before any writing when the file is not encrypted, needs repair or does not accept
// the password. A mixed file must go through the repairer first.
bool TXoDBFileEncryptionFacade::Decrypt(const QString& AFile, const QString& APassword)
{
    TToBeOpenedXoDBFile file(AFile);
    if (!file.IsEncryptedFile() || file.RequireRepair() || !file.IsValidPassword(APassword))
        return false;
    return file.Decrypt(APassword);
}

void TXoDBFileEncryptionFacade::Register()
{
    TXoDBFileServices::SetEncryption(std::make_shared<TClosedFileEncryption>());
}

// ---- TXoDBFileRepairer -------------------------------------------------------------------------------

namespace {

// Null unless an opener was set, in which case OpenAccessDBFile uses it in place of the class from
// the upgrade chain.
std::shared_ptr<IXoAccessDBFileOpener>& AccessDBFileOpener()
{
    static std::shared_ptr<IXoAccessDBFileOpener> opener;
    [[maybe_unused]] static const bool kept = KeepState(opener);
    return opener;
}

// Copies a file to a new file of the owner only (it may hold decrypted data),
// put on the disk. False, with nothing left behind, when that fails.
bool CopyToNewFile(const QString& ASource, const QString& ADest)
{
    QFile source(ASource);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    TTempCopy copy(ADest);
    try {
        copy.Create(0600);
        QByteArray buffer(qsizetype(BufferSize), Qt::Uninitialized);
        for (;;) {
            // A negative count is a read error and 0 is the end of the file. Leaving early on an
            // error lets the holder remove the unfinished copy.
            const qint64 length = source.read(buffer.data(), buffer.size());
            if (length < 0)
                return false;
            if (length == 0)
                break;
            WriteFully(copy.Fd(), buffer.constData(), length, copy.Name());
        }
        // Needs the open descriptor, so it comes before Close.
        if (::fsync(copy.Fd()) != 0)
            return false;
        copy.Close();
    } catch (const EInOutError&) {
        // The copy is removed by its holder; the caller reports the failure.
        return false;
    }
    copy.Kept();
    return true;
}

// A temporary name beside the file.
QString TempNameBeside(const QString& AFile)
{
    return TFileUtils::GetUniqueTempFileName(AFile);
}

// Removes a temporary file; a file that stays behind is reported.
void RemoveTempFile(const QString& AFile)
{
    if (QFileInfo::exists(AFile) && !QFile::remove(AFile)) {
        try {
            // Thrown and caught on the spot so that an exception is being handled while
            // ReportHandledError runs; the caller itself is not interrupted.
            throw EInOutError(Format(QStringLiteral("Cannot delete file \"%s\"."), AFile));
        } catch (const EInOutError&) {
            ReportHandledError(QStringLiteral("deleting a temporary copy of a data file"));
        }
    }
}

void WriteAt(QFile& AStream, qint64 AOffset, const QByteArray& ABytes)
{
    if (!AStream.seek(AOffset) || AStream.write(ABytes) != ABytes.size())
        throw EInOutError(
            Format(QStringLiteral("Cannot write file \"%s\". %s"), AStream.fileName(), AStream.errorString()));
}

// The first chunk of the content and the last one (the remaining length from
// 1040 modulo the chunk size, or a whole chunk), as the seed guess reads them.
QByteArray FirstContentChunk(QIODevice& AStream)
{
    // Zero or negative for a file with no content behind the first block; ReadAt then answers an
    // empty array and the guess is 0.
    const qint64 length =
        std::min(TXoFileContentEncryption::ChunkSize, AStream.size() - TXoDBFileEncryptionBase::MinFileSize);
    return TXoDBFileEncryptionBase::ReadAt(AStream, TXoDBFileEncryptionBase::MinFileSize, length);
}

QByteArray LastContentChunk(QIODevice& AStream)
{
    const qint64 content = AStream.size() - TXoDBFileEncryptionBase::MinFileSize;
    // Chunks are counted from MinFileSize, and the guess takes its buffer to begin at pattern
    // position 0, so the last one must begin on a chunk border. With chunks of 1024 and 2560 bytes
    // of content, the remainder is 512 and the last chunk starts at content position 2048.
    qint64 length = content % TXoFileContentEncryption::ChunkSize;
    if (length == 0)
        length = std::min(content, TXoFileContentEncryption::ChunkSize);
    return TXoDBFileEncryptionBase::ReadAt(AStream, AStream.size() - length, length);
}

} // namespace

TXoDBFileRepairer::TXoDBFileRepairer(const QString& AOriginalFile, const QString& APassword)
    : FOriginalFile(AOriginalFile), FPassword(APassword)
{
}

TFileRepairResult TXoDBFileRepairer::Repair(const QString& AFile, const QString& APassword)
{
    TXoDBFileRepairer repairer(AFile, APassword);
    return repairer.Repair();
}

std::shared_ptr<IXoAccessDBFileOpener>
TXoDBFileRepairer::SetAccessDBFileOpener(std::shared_ptr<IXoAccessDBFileOpener> AOpener)
{
    std::shared_ptr<IXoAccessDBFileOpener> previous = std::move(AccessDBFileOpener());
    AccessDBFileOpener() = std::move(AOpener);
    return previous;
}

// Opens the file once and closes it again; the answer lies in whether an exception comes out.
// Repair mode and shared access are set before Open.
void TXoDBFileRepairer::OpenAccessDBFile(const QString& AFile, const QString& APassword, bool ARepairMode)
{
    if (const std::shared_ptr<IXoAccessDBFileOpener> opener = AccessDBFileOpener()) {
        opener->OpenAndClose(AFile, APassword, ARepairMode);
        return;
    }
    const TDBFileClass accessClass = TXoDBFileUpgrader::ChainLink(1).Class;
    if (!accessClass)
        throw EXoDBFileException(Format(TXoRSStore::Sole()->CannotOpenXoDBFileFmt(), AFile,
                                        TXoRSStore::Sole()->AccessDBFilesNotSupported()));
    std::unique_ptr<TXoDBFileBase> file = accessClass->Create();
    file->SetRepairMode(ARepairMode);
    file->SetExclusive(false);
    file->Open(AFile, APassword);
    file->TempClose();
}

// Sixteen bytes, 4 and 12, that fill the file up to the first block. The length is given for the
// first part because it begins with a zero byte, which would otherwise end the string.
QByteArray TXoDBFileRepairer::AccessFileHeader()
{
    return QByteArray("\x00\x01\x00\x00", 4) + Latin("Standard Jet");
}

// Opens a repaired copy as a database and, if that works, copies it over the original; nothing
// before this touches the original. A refused password is passed on as such, because another split
// would not help; another error lets the search go on.
TFileRepairResult TXoDBFileRepairer::TryRepairedCopy(const QString& ACopy)
{
    try {
        OpenAccessDBFile(ACopy, FPassword, true);
    } catch (const EqvDBInvalidPassword&) {
        return TFileRepairResult::frrInvalidPassword;
    } catch (const std::exception&) {
        // This seed or split did not give a whole file; the caller tries the next.
        FLastError = ErrorMessageOf(std::current_exception());
        return TFileRepairResult::frrFailure;
    }
    return TFileUtils::SafeCopyFile(ACopy, FOriginalFile) ? TFileRepairResult::frrSuccess
                                                          : TFileRepairResult::frrFailure;
}

// Makes the header and first block plain on a temporary copy, then compares the seeds guessed for
// the first and last content chunks. Equal seeds mean one state for the whole content, which is
// unscrambled in one go. Different seeds mean that work stopped somewhere in between, and the
// borders between chunks are tried until a copy opens.
TFileRepairResult TXoDBFileRepairer::Repair()
{
    const QString temp = TempNameBeside(FOriginalFile);
    if (!CopyToNewFile(FOriginalFile, temp))
        return TFileRepairResult::frrFailure;
    TFileRepairResult result = TFileRepairResult::frrFailure;
    try {
        uint8_t firstSeed = 0;
        uint8_t lastSeed = 0;
        TFileContentEncryptionKind kind = TFileContentEncryptionKind::fcekStrong;
        qint64 size = 0;
        {
            QFile copy(temp);
            if (!copy.open(QIODevice::ReadWrite))
                throw EFOpenError::ForFile(temp, copy.errorString());
            QByteArray block = TXoDBFileEncryptionBase::ReadAt(copy, TXoDBFileEncryptionBase::FirstBlockOffset,
                                                               TXoDBFileEncryptionBase::FirstBlockSize);
            // A wrong password is found here, before any content is guessed at. This return
            // bypasses the removal at the end of the method, so the temporary file goes here.
            if (!TXoDBFileEncryptionBase::DecryptFirstBlock(block, FPassword)) {
                copy.close();
                RemoveTempFile(temp);
                return TFileRepairResult::frrInvalidPassword;
            }
            WriteAt(copy, TXoDBFileEncryptionBase::FirstBlockOffset, block);
            TEncryptedXoDBFileExtInfo info;
            // The record is cut off only if it can be decoded. This must precede the new header,
            // which overwrites the seed in byte 15, and the size taken below, which decides the
            // kind and the place of the last chunk.
            if (info.Decrypt(copy) && !copy.resize(copy.size() - TEncryptedXoDBFileExtInfo::RecordSize))
                throw EInOutError(Format(QStringLiteral("Cannot write file \"%s\". %s"), temp, copy.errorString()));
            WriteAt(copy, 0, AccessFileHeader());
            size = copy.size();
            kind = TXoFileContentEncryption::KindBySize(size);
            firstSeed = TXoFileContentEncryption::GuessSeed(FirstContentChunk(copy), kind);
            lastSeed = TXoFileContentEncryption::GuessSeed(LastContentChunk(copy), kind);
            // Seed 0 for both is included: the content is already plain, Unscramble does nothing,
            // and only the header and first block were in need of repair.
            if (firstSeed == lastSeed) {
                TXoFileContentEncryption::Unscramble(copy, firstSeed, TXoDBFileEncryptionBase::MinFileSize, kind);
                // The opener reads the file by its name, so what was written here must have left
                // this stream's buffer first.
                TFileUtils::FlushFileBuffers(copy);
                copy.close();
                result = TryRepairedCopy(temp);
                RemoveTempFile(temp);
                return result;
            }
            TFileUtils::FlushFileBuffers(copy);
        }
        // Scrambled only in part: the split lies at the first chunk whose seed
        // differs from the first chunk's.
        QFile copy(temp);
        if (!copy.open(QIODevice::ReadOnly))
            throw EFOpenError::ForFile(temp, copy.errorString());
        // The position is capped at size, so the loop reaches the end exactly once and there tries
        // the case that the first seed holds for the whole content.
        for (qint64 position = TXoDBFileEncryptionBase::MinFileSize;;
             position = std::min(position + TXoFileContentEncryption::ChunkSize, size)) {
            const bool atEnd = position >= size;
            if (!atEnd) {
                const QByteArray chunk =
                    copy.seek(position) ? copy.read(TXoFileContentEncryption::ChunkSize) : QByteArray();
                if (chunk.isEmpty())
                    break;
                // Chunks that look like the first one can't be the split. With guesses 5, 5, 0, 0
                // the first try is at the third chunk; if it does not open, the fourth is tried,
                // since a single guess may be wrong.
                if (TXoFileContentEncryption::GuessSeed(chunk, kind) == firstSeed)
                    continue;
            }
            // Unscrambling works in place, so each try starts from a fresh copy of temp, which
            // itself keeps its content as it was found.
            const QString second = TempNameBeside(FOriginalFile);
            if (!CopyToNewFile(temp, second))
                break;
            {
                QFile split(second);
                if (!split.open(QIODevice::ReadWrite)) {
                    RemoveTempFile(second);
                    break;
                }
                // Everything before the split gets the first seed, everything from it on the last
                // one. A seed of 0 leaves its part alone, and at the end of the file the second
                // range is empty.
                TXoFileContentEncryption::UnscrambleRange(split, firstSeed, TXoDBFileEncryptionBase::MinFileSize,
                                                          position - TXoDBFileEncryptionBase::MinFileSize, kind);
                TXoFileContentEncryption::UnscrambleRange(split, lastSeed, position, size - position, kind);
                TFileUtils::FlushFileBuffers(split);
            }
            result = TryRepairedCopy(second);
            RemoveTempFile(second);
            // Success and a refused password both end the search; after a failure the next
            // differing chunk is tried, unless the end was just reached.
            if (result != TFileRepairResult::frrFailure || atEnd)
                break;
        }
    } catch (const std::exception&) {
        // A file-system error on a temporary copy: the repair failed and the
        // original is untouched.
        FLastError = ErrorMessageOf(std::current_exception());
        result = TFileRepairResult::frrFailure;
    }
    // Reached after the split search as well as after an exception; the earlier returns removed
    // the file themselves.
    RemoveTempFile(temp);
    return result;
}

TFileRepairResult TXoDBFileRepairerFacade::Repair(const QString& AFile, const QString& APassword)
{
    return TXoDBFileRepairer::Repair(AFile, APassword);
}
