#include "AccessFileTestSupport.h"

#include "TestSupport.h"
#include "qvConnection.h"
#include "qvEncryption.h"
#include "qvSHA1Facade.h"
#include "qvStrUtils.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

// The second and third keys derive from the normalized first key, not from the seed. The inputs
// may leave the byte range before normalizing: seed 5 passes -5, seed 250 passes 260 for the last
// key.
std::array<uint8_t, 4> KeysOf(uint8_t ASeed)
{
    const uint8_t k0 = TqvEncryption::NormalizeSeed(int64_t(ASeed) - 10);
    return {k0, TqvEncryption::NormalizeSeed(2 * int64_t(k0)), TqvEncryption::NormalizeSeed(3 * int64_t(k0)),
            TqvEncryption::NormalizeSeed(int64_t(ASeed) + 10)};
}

uint8_t RefByte(uint8_t AByte, int APos, uint8_t ASeed, TFileContentEncryptionKind AKind, bool AScramble)
{
    // Seed 0 means the content is not scrambled at all.
    if (ASeed == 0)
        return AByte;
    const std::array<uint8_t, 4> k = KeysOf(ASeed);
    switch (AKind) {
    case TFileContentEncryptionKind::fcekStrong:
        switch (APos) {
        case 0:
            // Unscrambling undoes the steps in reverse order, modulo 256. With k[0] = 0x10 and
            // k[1] = 0xC0 chosen just to show the arithmetic, 0x41 becomes 0x51, then 0x11; back,
            // 0x11 gives 0x51, then 0x41.
            return AScramble ? uint8_t((AByte ^ k[0]) + k[1]) : uint8_t(uint8_t(AByte - k[1]) ^ k[0]);
        case 1:
            return AByte ^ k[1];
        case 2:
            return AScramble ? uint8_t(uint8_t(AByte + k[0]) ^ k[2]) : uint8_t((AByte ^ k[2]) - k[0]);
        default:
            return AByte ^ k[3];
        }
    case TFileContentEncryptionKind::fcekMedium:
        // XOR is its own inverse, so AScramble makes no difference for this kind or the weak one.
        return AByte ^ k[APos];
    case TFileContentEncryptionKind::fcekWeak:
        return AByte ^ k[0];
    }
    return AByte;
}

} // namespace

// The same seed gives the same bytes. ASize must hold at least the 19 bytes up to the end of the
// signature; the encrypting writers need 1040.
QByteArray AccessBytes(qsizetype ASize, quint32 ARandomSeed)
{
    QByteArray bytes(ASize, '\0');
    bytes[1] = 1;
    bytes.replace(4, 15, "Standard Jet DB");
    QRandomGenerator random(ARandomSeed);
    // Steps of 1 to 12 with values 1 to 255 leave runs of up to 11 zero bytes between the non-zero
    // ones.
    for (qsizetype i = 19; i < ASize; i += 1 + qsizetype(random.bounded(12)))
        bytes[i] = char(1 + random.bounded(255));
    return bytes;
}

QByteArray BareAES(const QByteArray& AData, const QByteArray& APassword, bool AEncrypt)
{
    // Only the first 16 password bytes count; a shorter one is filled up with zeros.
    QByteArray key = APassword.left(16);
    key.resize(16, '\0');
    QByteArray out(AData.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nullptr,
                      AEncrypt ? 1 : 0);
    // With padding on, decryption would hold back the last block for a final call that is not made
    // here. Without it the output is as long as the input, which must be a multiple of 16.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int written = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &written,
                     reinterpret_cast<const unsigned char*>(AData.constData()), int(AData.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

QByteArray RefScramble(QByteArray AData, qint64 AFrom, qint64 ATo, uint8_t ASeed, TFileContentEncryptionKind AKind,
                       bool AScramble)
{
    // ATo may lie past the end. With AFrom 1040, byte 1045 is at position 5 % 4 = 1.
    for (qint64 i = AFrom; i < std::min<qint64>(ATo, AData.size()); ++i)
        AData[i] = char(RefByte(uint8_t(AData[i]), int((i - AFrom) % 4), ASeed, AKind, AScramble));
    return AData;
}

QByteArray SchemeOneRecord(const QByteArray& AHeader16, const QString& APassword, uint8_t AContentSeed,
                           TFileContentEncryptionKind AKind, uint8_t ARecordSeed)
{
    QByteArray plain(128, '\0');
    plain[0] = 1;
    // The file's original first 16 bytes are kept here, since the scheme's header overwrites them.
    plain.replace(4, 16, AHeader16);
    const QByteArray digest = SHA1HexOfString(APassword + QStringLiteral("u%b!")).toLatin1();
    plain.replace(20, digest.size(), digest);
    plain[84] = char(AContentSeed);
    plain[88] = char(AKind);
    // The 128 bytes become 256 hex characters, and two text encodings bring them to 1024. The last
    // pass works in place on those bytes. Each pass has its own seed, so a reader starts with
    // ARecordSeed + 2 and goes backwards.
    const QString once = TqvEncryption::Encode(TStrUtils::BytesToHexStr(plain), ARecordSeed);
    QByteArray record = TqvEncryption::Encode(once, ARecordSeed + 1).toLatin1();
    EXPECT_EQ(record.size(), 1024);
    TqvEncryption::Encode(record.data(), record.size(), ARecordSeed + 2);
    return record;
}

QByteArray WriteSchemeOne(const QByteArray& AAccess, const QString& APassword, uint8_t AContentSeed,
                          TFileContentEncryptionKind AKind, uint8_t ARecordSeed)
{
    QByteArray data = AAccess;
    data.replace(16, 1024, BareAES(AAccess.mid(16, 1024), APassword.toLatin1(), true));
    // Done before the record is appended, or data.size() would take the record into the scramble.
    data = RefScramble(data, 1040, data.size(), AContentSeed, AKind);
    data.append(SchemeOneRecord(AAccess.left(16), APassword, AContentSeed, AKind, ARecordSeed));
    // Two marker bytes, 13 letters and the record seed make exactly 16, so nothing shifts. The
    // literal is split because \x12 would otherwise swallow the following C as a hex digit.
    data.replace(0, 16, QByteArray("\x08\x12") + "CorvellanPIMF" + char(ARecordSeed));
    return data;
}

QByteArray WriteSchemeTwo(const QByteArray& AAccess, const QString& APassword, uint8_t AContentSeed,
                          TFileContentEncryptionKind AKind)
{
    QByteArray data = AAccess;
    // These 12 bytes cover only fixed signature text, so no copy is kept and the file keeps its
    // size. The content seed lands at offset 14 and the kind at 15.
    data.replace(4, 12, QByteArray("\x08\x12") + "CvqPIMF" + char(1) + char(AContentSeed) + char(AKind));
    data.replace(16, 1024, BareAES(AAccess.mid(16, 1024), APassword.toLatin1(), true));
    return RefScramble(data, 1040, data.size(), AContentSeed, AKind);
}

QByteArray WriteOldSchemeThree(const QByteArray& AFirebird, int ASubScheme, const QString& APassword)
{
    // Little-endian: bytes 0x00 0x20 give 8192. Read from the plain input, as the first AES block
    // covers this field.
    const int pageSize = uint8_t(AFirebird[16]) | (uint8_t(AFirebird[17]) << 8);
    QByteArray data = AFirebird;
    data.replace(16, 1008, BareAES(AFirebird.mid(16, 1008), APassword.toLatin1(), true));
    data.replace(pageSize, 1024, BareAES(AFirebird.mid(pageSize, 1024), APassword.toLatin1(), true));
    if (ASubScheme == 1)
        data = RefScramble(data, pageSize + 1024, data.size(), TXoDBFileEncryption3::SubScheme1ContentSeed,
                           TFileContentEncryptionKind::fcekStrong, true);
    // A first byte of 1 turns into the marker itself, since 1 ^ marker ^ 1 = marker; the other 15
    // bytes get the same mask.
    const uint8_t mask = TXoDBFileEncryption3::SubSchemeMarkers[ASubScheme] ^ 1;
    for (int i = 0; i < 16; ++i)
        data[i] = char(data[i] ^ mask);
    return data;
}

void TFakeAccessOpener::OpenAndClose(const QString& AFile, const QString& APassword, bool ARepairMode)
{
    const QByteArray content = ReadWholeFile(AFile);
    // Logged before the checks, so failed opens count too. The password is checked first, so a
    // wrong one hides wrong content.
    Opens << QString::number(content.size()) + (ARepairMode ? QStringLiteral("|repair") : QStringLiteral("|normal"));
    if (APassword != Password)
        throw EqvDBInvalidPassword(QStringLiteral("Invalid password."));
    if (content != Expected)
        throw EqvDBInvalidFileFormat(QStringLiteral("Invalid file format."));
}

bool TScriptedRepairPrompts::AskPassword(const QString& AFile, const QString& ADisplayFile,
                                         const std::function<bool(const QString&)>& ACheck, QString& APassword)
{
    Questions << ADisplayFile;
    AskedFiles << AFile;
    while (!Typed.isEmpty()) {
        // Rejected passwords are used up, and those after an accepted one stay for the next
        // question. On cancel APassword is left unchanged.
        const QString password = Typed.takeFirst();
        if (ACheck(password)) {
            APassword = password;
            return true;
        }
    }
    return false;
}

void TScriptedRepairPrompts::RunBusy(const std::function<void()>& AWork)
{
    // Counted first, so work that throws is counted as well.
    ++BusyRuns;
    AWork();
}
