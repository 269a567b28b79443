/*
 * Runs AES in ECB mode from one stream to another. The public functions all lead to Process, which
 * sets up the cipher, chooses the source range and works through it in chunks. Open memory buffers
 * are read and written directly through pointers, while other devices go through read and write
 * with a scratch chunk. Because the direct route bypasses the devices, Process moves their
 * positions itself at the end. Errors are raised as exceptions, and a memory destination that had
 * grown is then cut back to its old size.
 */
#include "qvAES.h"

#include "ScopeGuards.h"

#include <QBuffer>
#include <QString>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const char* const SInvalidBufferSize = "Invalid buffer size for decryption";
const char* const SReadError = "Stream read error";
const char* const SWriteError = "Stream write error";

// Bytes handed to the cipher at a time: large enough that the per-call cost
// vanishes, small enough to stay in the cache.
constexpr qint64 ChunkSize = qint64(1) << 20;

// Integer division drops the remainder: 17 gives 32 / 16 * 16 = 32, 16 gives 31 / 16 * 16 = 16,
// and 0 stays 0.
qint64 RoundUpToBlock(qint64 ACount)
{
    return (ACount + AESBlockSize - 1) / AESBlockSize * AESBlockSize;
}

const EVP_CIPHER* CipherForKeyLength(int AKeyLength)
{
    switch (AKeyLength) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        throw EArgumentException(QStringLiteral("An AES key has 16, 24 or 32 bytes, not %1").arg(AKeyLength));
    }
}

// One libcrypto ECB context without padding.
class TECBCipher {
public:
    TECBCipher(const uint8_t* AKey, int AKeyLength, bool AEncrypt)
        : FCtx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free), FEncrypt(AEncrypt)
    {
        const EVP_CIPHER* cipher = CipherForKeyLength(AKeyLength);
        if (!FCtx)
            throw EAESError(QStringLiteral("The AES cipher could not be set up"));
        int ok = AEncrypt ? EVP_EncryptInit_ex(FCtx.get(), cipher, nullptr, AKey, nullptr)
                          : EVP_DecryptInit_ex(FCtx.get(), cipher, nullptr, AKey, nullptr);
        // With libcrypto's own padding on, encryption would add a block at the end and decryption
        // would hold the last block back. FCtx is already constructed here, so a throw still frees
        // the context.
        if (ok != 1 || EVP_CIPHER_CTX_set_padding(FCtx.get(), 0) != 1)
            throw EAESError(QStringLiteral("The AES cipher could not be set up"));
    }

    // AIn and AOut may be the same; ACount is a whole number of blocks.
    void Run(const uint8_t* AIn, uint8_t* AOut, qint64 ACount)
    {
        int written = 0;
        // The cast to int is lossless because Process passes at most one chunk of 1 MiB.
        int ok = FEncrypt ? EVP_EncryptUpdate(FCtx.get(), AOut, &written, AIn, int(ACount))
                          : EVP_DecryptUpdate(FCtx.get(), AOut, &written, AIn, int(ACount));
        // Without padding, whole blocks in give the same number of bytes out, so any other count
        // is a failure.
        if (ok != 1 || written != ACount)
            throw EAESError(QStringLiteral("The AES cipher failed"));
    }

private:
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> FCtx;
    bool FEncrypt;
};

// The number of bytes to process: the whole source from position 0 for a count
// of 0, else at most the count from the current position.
qint64 ChooseRange(QIODevice& ASource, qint64 ACount)
{
    if (ACount == 0) {
        if (!ASource.seek(0))
            throw EInOutError(QString::fromLatin1(SReadError));
        return ASource.size();
    }
    if (ACount < 0)
        return 0;
    // With size 100, position 90 and a count of 32 this gives 10. A position beyond the end gives
    // a negative number, which Process treats as nothing to do.
    return std::min(ACount, ASource.size() - ASource.pos());
}

// Returns the device as a memory buffer only if it is open in the wanted mode; with nullptr the
// caller falls back to read and write.
QBuffer* OpenBuffer(QIODevice& ADevice, QIODevice::OpenModeFlag AMode)
{
    auto* buffer = qobject_cast<QBuffer*>(&ADevice);
    return buffer && buffer->isOpen() && (buffer->openMode() & AMode) ? buffer : nullptr;
}

void ReadFully(QIODevice& ASource, uint8_t* ATo, qint64 ACount)
{
    while (ACount > 0) {
        qint64 got = ASource.read(reinterpret_cast<char*>(ATo), ACount);
        // A device may deliver less than asked, so the loop goes on, but no progress at all must
        // end it or it would spin forever.
        if (got <= 0)
            throw EInOutError(QString::fromLatin1(SReadError));
        ATo += got;
        ACount -= got;
    }
}

void Process(QIODevice& ASource, qint64 ACount, const uint8_t* AKey, int AKeyLength, QIODevice& ADest, bool AEncrypt)
{
    // The cipher comes first, so a wrong key length raises even when the range is empty.
    TECBCipher cipher(AKey, AKeyLength, AEncrypt);
    const qint64 count = ChooseRange(ASource, ACount);
    if (count <= 0)
        return;
    // Checked before the destination is resized or written, so a refused cipher text leaves it
    // untouched.
    if (!AEncrypt && count % AESBlockSize != 0)
        throw EAESError(QString::fromLatin1(SInvalidBufferSize));
    const qint64 outCount = RoundUpToBlock(count);

    // Memory streams are worked on in place: no copies through read and write.
    QBuffer* sourceBuffer = OpenBuffer(ASource, QIODevice::ReadOnly);
    QBuffer* destBuffer = OpenBuffer(ADest, QIODevice::WriteOnly);
    // One device in both roles has a single position and a single byte array, so the direct
    // pointers are given up.
    if (&ASource == &ADest)
        sourceBuffer = destBuffer = nullptr;
    // Read only after ChooseRange, which may have moved the source to 0.
    const qint64 sourcePos = ASource.pos();
    const qint64 destPos = ADest.pos();

    uint8_t* outMem = nullptr;
    qint64 destSizeBefore = 0;
    if (destBuffer) {
        QByteArray& bytes = destBuffer->buffer();
        destSizeBefore = bytes.size();
        if (bytes.size() < destPos + outCount)
            bytes.resize(destPos + outCount);
        // Taken after the resize, which may move the bytes to another address.
        outMem = reinterpret_cast<uint8_t*>(bytes.data()) + destPos;
    }
    const uint8_t* inMem =
        sourceBuffer ? reinterpret_cast<const uint8_t*>(sourceBuffer->data().constData()) + sourcePos : nullptr;

    std::vector<uint8_t> chunk;
    if (!outMem)
        chunk.resize(size_t(std::min(ChunkSize, outCount)));

    {
        // A memory stream does not keep the room it was given for blocks never written.
        const TUndoOnError shrunk(
            [destBuffer, destSizeBefore] {
                // Only added room is given back; old bytes that were already overwritten are not
                // restored.
                if (destBuffer && destBuffer->buffer().size() > destSizeBefore)
                    destBuffer->buffer().resize(destSizeBefore);
            },
            "giving back the room of blocks never written");
        // ChunkSize is a multiple of the block size, so only the last chunk can be partial: 1 MiB
        // + 5 bytes runs as 1048576 bytes and then 5 padded to 16. ECB has no chaining between
        // blocks, so the chunk borders do not affect the result.
        for (qint64 done = 0; done < count; done += ChunkSize) {
            const qint64 len = std::min(ChunkSize, count - done);
            const qint64 paddedLen = RoundUpToBlock(len);
            uint8_t* out = outMem ? outMem + done : chunk.data();
            const uint8_t* in = out;
            // Whole blocks are ciphered straight from the source's memory. A partial last block is
            // first copied to the output area, because the source has no room for its zero bytes.
            if (inMem && len == paddedLen) {
                in = inMem + done;
            } else {
                if (inMem)
                    std::memcpy(out, inMem + done, size_t(len));
                else
                    ReadFully(ASource, out, len);
                std::memset(out + len, 0, size_t(paddedLen - len));
            }
            cipher.Run(in, out, paddedLen);
            if (!outMem && ADest.write(reinterpret_cast<const char*>(out), paddedLen) != paddedLen)
                throw EInOutError(QString::fromLatin1(SWriteError));
        }
    }

    if (sourceBuffer)
        sourceBuffer->seek(sourcePos + count);
    // The destination advances by the padded length, the source only by the bytes really taken.
    if (destBuffer)
        destBuffer->seek(destPos + outCount);
}

} // namespace

void AESEncryptECB(QIODevice& ASource, qint64 ACount, const uint8_t* AKey, int AKeyLength, QIODevice& ADest)
{
    Process(ASource, ACount, AKey, AKeyLength, ADest, true);
}

void AESDecryptECB(QIODevice& ASource, qint64 ACount, const uint8_t* AKey, int AKeyLength, QIODevice& ADest)
{
    Process(ASource, ACount, AKey, AKeyLength, ADest, false);
}

// The array type fixes the key length, so these overloads cannot run into the key length error.
void AESEncryptECB(QIODevice& ASource, qint64 ACount, const TAESKey128& AKey, QIODevice& ADest)
{
    Process(ASource, ACount, AKey.data(), int(AKey.size()), ADest, true);
}

void AESEncryptECB(QIODevice& ASource, qint64 ACount, const TAESKey192& AKey, QIODevice& ADest)
{
    Process(ASource, ACount, AKey.data(), int(AKey.size()), ADest, true);
}

void AESEncryptECB(QIODevice& ASource, qint64 ACount, const TAESKey256& AKey, QIODevice& ADest)
{
    Process(ASource, ACount, AKey.data(), int(AKey.size()), ADest, true);
}

void AESDecryptECB(QIODevice& ASource, qint64 ACount, const TAESKey128& AKey, QIODevice& ADest)
{
    Process(ASource, ACount, AKey.data(), int(AKey.size()), ADest, false);
}

void AESDecryptECB(QIODevice& ASource, qint64 ACount, const TAESKey192& AKey, QIODevice& ADest)
{
    Process(ASource, ACount, AKey.data(), int(AKey.size()), ADest, false);
}

void AESDecryptECB(QIODevice& ASource, qint64 ACount, const TAESKey256& AKey, QIODevice& ADest)
{
    Process(ASource, ACount, AKey.data(), int(AKey.size()), ADest, false);
}
