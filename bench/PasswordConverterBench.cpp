// bench-libs: records
//
// TPasswordDataSetConverter::Decode over an in-memory set of 10,000 password
// rows (title and an encrypted secret of 6 to 40 characters, some of them not
// ASCII), against a bare loop over the same stored texts doing what it does:
// hex to bytes, libcrypto AES-128-ECB, trailing zeros cut, UTF-8 to text. A third
// loop runs only the AES part over bytes decoded in advance, for the ratio to
// the cipher itself. The set is refilled with the stored rows before each
// timed pass (outside the timing).

#include "BenchMain.h"
#include "DataSet.h"
#include "MemDataSet.h"
#include "PasswordObject.h"
#include "qvAESFacade.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

namespace {

constexpr int Rows = 10000;
// The ä makes the encoding matter: these 14 characters become 15 bytes in UTF-8, and Key() must
// convert them the same way as the converter.
const QString Password = QStringLiteral("bench pässwort");
const QStringList SecretFields{QStringLiteral("C_Password")};

// Builds the same text for the same index, so the checks after the loops can call it again instead
// of keeping the plain texts. For index 0 the wanted length is 6: "0-" grows by "pin" to 5
// characters, then by "Grüße", and the cut leaves "0-pinG".
QString Secret(int AIndex)
{
    static const QString parts[] = {QStringLiteral("pin"), QStringLiteral("Grüße"), QStringLiteral("密码"),
                                    QStringLiteral("correct horse battery")};
    QString text = QStringLiteral("%1-").arg(AIndex);
    // Every part is non-empty, so the loop ends. The last part may overshoot the length, which
    // left() then trims.
    for (int i = 0; text.size() < 6 + AIndex % 35; ++i)
        text += parts[(AIndex + i) % 4];
    return text.left(6 + AIndex % 35);
}

// The stored rows, made once.
TMemDataSet& StoredRows()
{
    // The lambda runs on the first call only, and the set is never deleted, so the reference stays
    // valid until the program ends.
    static TMemDataSet* rows = [] {
        auto* set = new TMemDataSet();
        set->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        set->FieldDefs().Add(QStringLiteral("C_Title"), TFieldType::ftWideString, 256);
        set->FieldDefs().Add(QStringLiteral("C_Password"), TFieldType::ftWideString, 256);
        set->CreateDataSet();
        // Record i holds Secret(i), while its C_ID is i + 1.
        for (int i = 0; i < Rows; ++i)
            set->AppendRecord({i + 1, QStringLiteral("Account %1").arg(i),
                               TPasswordDataSetConverter::EncodeText(Secret(i), Password, true)});
        set->First();
        return set;
    }();
    return *rows;
}

std::vector<QString> StoredTexts()
{
    std::vector<QString> texts;
    TMemDataSet& rows = StoredRows();
    const int field = rows.FieldByName(QStringLiteral("C_Password")).Index();
    for (int i = 0; i < Rows; ++i)
        texts.push_back(rows.RecordValue(i, field).toString());
    return texts;
}

QByteArray Key()
{
    return AESKeyFromPassword(Password.toUtf8(), TAESKeySize::ks128);
}

void BM_ConverterDecode(benchmark::State& AState)
{
    TMemDataSet set;
    for (auto _ : AState) {
        AState.PauseTiming();
        // Decode replaces the stored texts in the set with plain ones, so without a refill a
        // second pass would be given text that is already decrypted.
        set.LoadFromDataSet(StoredRows());
        AState.ResumeTiming();
        TPasswordDataSetConverter::Decode(set, SecretFields, Password, true);
    }
    // The set still holds the result of the last pass here, and only its first row is compared.
    set.First();
    if (set.FieldByName(QStringLiteral("C_Password")).AsString() != Secret(0))
        AState.SkipWithError("the first secret did not decrypt");
    AState.SetItemsProcessed(AState.iterations() * Rows);
}
BENCHMARK(BM_ConverterDecode)->Unit(benchmark::kMillisecond);

void BM_BareDecode(benchmark::State& AState)
{
    // Reading the texts, deriving the key and creating the context all happen before the loop, so
    // none of it is timed.
    const std::vector<QString> stored = StoredTexts();
    const QByteArray key = Key();
    std::vector<QString> plain(stored.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    QByteArray bytes;
    for (auto _ : AState) {
        for (size_t i = 0; i < stored.size(); ++i) {
            const QByteArray cipher = QByteArray::fromHex(stored[i].toLatin1());
            bytes.resize(cipher.size());
            EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                               nullptr);
            // With padding on, EVP_DecryptUpdate would hold back the last block for a final call.
            // Turned off, it delivers all whole blocks at once and no final call is needed.
            EVP_CIPHER_CTX_set_padding(ctx, 0);
            int written = 0;
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(bytes.data()), &written,
                              reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size()));
            qsizetype n = written;
            // Stops at 0 for a text of zeros only. For row 0, one 16-byte block is cut back to the
            // 6 bytes of "0-pinG".
            while (n > 0 && bytes.at(n - 1) == '\0')
                --n;
            plain[i] = QString::fromUtf8(bytes.constData(), n);
        }
        benchmark::DoNotOptimize(plain.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    if (plain[0] != Secret(0))
        AState.SkipWithError("the first secret did not decrypt");
    AState.SetItemsProcessed(AState.iterations() * Rows);
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond);

void BM_BareAESOnly(benchmark::State& AState)
{
    std::vector<QByteArray> ciphers;
    for (const QString& text : StoredTexts())
        ciphers.push_back(QByteArray::fromHex(text.toLatin1()));
    const QByteArray key = Key();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Large enough for every row: 40 UTF-16 units take at most 120 bytes in UTF-8, or 128 in whole
    // AES blocks. Each row overwrites the one before.
    QByteArray bytes(256, '\0');
    for (auto _ : AState) {
        for (const QByteArray& cipher : ciphers) {
            // The key is set up again for each row, as in BM_BareDecode, so that cost counts in
            // both loops.
            EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                               nullptr);
            EVP_CIPHER_CTX_set_padding(ctx, 0);
            int written = 0;
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(bytes.data()), &written,
                              reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size()));
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    EVP_CIPHER_CTX_free(ctx);
    AState.SetItemsProcessed(AState.iterations() * Rows);
}
BENCHMARK(BM_BareAESOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::None);
}
