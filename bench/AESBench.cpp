// bench-libs: foundation
//
// EncryptStream and DecryptStream over 64 MiB of memory streams, against a bare
// libcrypto AES-128-ECB loop over the same bytes into a buffer made ready in
// advance. The destination streams are reused, so neither side pays for fresh
// memory inside the timed loop.

#include "BenchMain.h"
#include "qvAESFacade.h"

#include <QBuffer>
#include <QByteArray>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

namespace {

// A multiple of both the 16-byte AES block and the 1 MiB chunk of BareECB, so its loop makes 64
// passes and leaves no partial block.
constexpr qsizetype Size = qsizetype(64) << 20;
const QString Password = QStringLiteral("benchmark password");

QByteArray MakePlain()
{
    QByteArray plain(Size, Qt::Uninitialized);
    // The low byte of the sum is kept: 0 at i = 0, 131 at 1, and 1 at 4096, where i * 131 ends in
    // a zero byte and the shift adds 1. The 256-byte pattern so moves on by one every 4 KiB.
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 131 + (i >> 12));
    return plain;
}

// Built on the first call, which each benchmark makes before its timed loop, then shared. It is
// not const because QBuffer takes a pointer to a mutable array; callers must leave the bytes
// alone.
QByteArray& Plain()
{
    static QByteArray plain = MakePlain();
    return plain;
}

QByteArray Key()
{
    return AESKeyFromPassword(Password.toLatin1(), TAESKeySize::ks128);
}

// Decryption runs over the plain bytes too: ECB takes any whole blocks, so the result means
// nothing but the work is that of real ciphertext.
void BareECB(benchmark::State& AState, bool AEncrypt)
{
    const QByteArray key = Key();
    const QByteArray& input = Plain();
    QByteArray output(Size, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    constexpr int Chunk = 1 << 20;
    for (auto _ : AState) {
        if (AEncrypt)
            EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                               nullptr);
        else
            EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                               nullptr);
        // With padding off, decryption writes the last block at once instead of holding it back
        // for a final call, so the updates alone fill the output.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        auto* out = reinterpret_cast<unsigned char*>(output.data());
        const auto* in = reinterpret_cast<const unsigned char*>(input.constData());
        for (qsizetype done = 0; done < Size; done += Chunk) {
            int written = 0;
            if (AEncrypt)
                EVP_EncryptUpdate(ctx, out + done, &written, in + done, Chunk);
            else
                EVP_DecryptUpdate(ctx, out + done, &written, in + done, Chunk);
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    AState.SetBytesProcessed(AState.iterations() * Size);
}

void BM_BareLibcryptoEncrypt(benchmark::State& AState)
{
    BareECB(AState, true);
}

void BM_BareLibcryptoDecrypt(benchmark::State& AState)
{
    BareECB(AState, false);
}

void BM_EncryptStream(benchmark::State& AState)
{
    QBuffer source(&Plain());
    source.open(QIODevice::ReadOnly);
    QByteArray output(Size, '\0');
    QBuffer dest(&output);
    dest.open(QIODevice::ReadWrite);
    for (auto _ : AState) {
        // Each run overwrites the same bytes; without this the buffer would grow with every
        // iteration.
        dest.seek(0);
        EncryptStream(source, dest, Password, false, TAESKeySize::ks128);
        benchmark::DoNotOptimize(output.data());
    }
    AState.SetBytesProcessed(AState.iterations() * Size);
}

void BM_DecryptStream(benchmark::State& AState)
{
    QBuffer source(&Plain());
    source.open(QIODevice::ReadOnly);
    QByteArray output(Size, '\0');
    QBuffer dest(&output);
    dest.open(QIODevice::ReadWrite);
    for (auto _ : AState) {
        dest.seek(0);
        DecryptStream(source, dest, Password, false, TAESKeySize::ks128);
        benchmark::DoNotOptimize(output.data());
    }
    AState.SetBytesProcessed(AState.iterations() * Size);
}

} // namespace

BENCHMARK(BM_BareLibcryptoEncrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibcryptoDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptStream)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // No set-up is passed, so RunBenchProgram goes straight to RunBenchmarks.
    return RunBenchProgram(argc, argv, TBenchApplication::None);
}
