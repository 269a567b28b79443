// bench-libs: datafiles dataframework resources foundation platform Firebird::fbclient
//
// Whole-file encryption of a 30 MiB data file against a plain copy of it:
// BM_PlainCopyWithFsync copies the file in pieces of the same size to a new
// file beside it, puts it on the disk and renames it over the original (what
// any safe rewrite of the file costs); BM_EncryptScrambled encrypts the file
// with its content scrambled and BM_Decrypt decrypts it again, both writing
// through a copy beside the file in the same way. The file is a Firebird
// header page, its page inventory page and 30 MiB of varied bytes, in a folder
// below the current one (so on the disk the program's files use, not a memory
// file system). Run a Release build and compare the lines.

#include "BenchMain.h"
#include "XoDBFileEncryption.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 FileSize = 30 * 1024 * 1024;
constexpr qint64 PieceSize = 1024 * 1024;

struct TBenchFile {
    TBenchFile() : Dir(QDir::current().filePath(QStringLiteral("encryption-bench-XXXXXX")))
    {
        Path = Dir.filePath(QStringLiteral("Bench.cvqw"));
        QByteArray data(FileSize, '\0');
        QRandomGenerator random(42);
        for (qint64 i = 0; i < FileSize; i += 4)
            data[i] = char(random.bounded(256));
        data[0] = 1;           // header page
        data[16] = char(0x00); // page size 8192, little-endian
        data[17] = char(0x20);
        data[8192] = 2; // page inventory page
        QFile file(Path);
        file.open(QIODevice::WriteOnly);
        file.write(data);
        file.close();
    }
    QTemporaryDir Dir;
    QString Path;
};

TBenchFile& File()
{
    static TBenchFile file;
    return file;
}

void CopyWithFsync(const QString& ASource, const QString& ATarget)
{
    const int in = ::open(QFile::encodeName(ASource).constData(), O_RDONLY | O_CLOEXEC);
    const QString temp = ATarget + QStringLiteral("tmp");
    const int out = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QByteArray buffer(PieceSize, Qt::Uninitialized);
    for (qint64 offset = 0;;) {
        const ssize_t n = ::pread(in, buffer.data(), size_t(PieceSize), off_t(offset));
        if (n <= 0)
            break;
        if (::write(out, buffer.constData(), size_t(n)) != n)
            break;
        offset += n;
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
    ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(ATarget).constData());
}

void BM_PlainCopyWithFsync(benchmark::State& AState)
{
    const QString path = File().Path;
    for (auto _ : AState)
        CopyWithFsync(path, path);
    AState.SetBytesProcessed(AState.iterations() * FileSize);
}
BENCHMARK(BM_PlainCopyWithFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncryptScrambled(benchmark::State& AState)
{
    const QString path = File().Path;
    for (auto _ : AState) {
        TXoDBFileEncryptionFacade::Encrypt(path, QString(), true);
        AState.PauseTiming();
        TXoDBFileEncryptionFacade::Decrypt(path, QString());
        AState.ResumeTiming();
    }
    AState.SetBytesProcessed(AState.iterations() * FileSize);
}
BENCHMARK(BM_EncryptScrambled)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Decrypt(benchmark::State& AState)
{
    const QString path = File().Path;
    for (auto _ : AState) {
        AState.PauseTiming();
        TXoDBFileEncryptionFacade::Encrypt(path, QString(), true);
        AState.ResumeTiming();
        TXoDBFileEncryptionFacade::Decrypt(path, QString());
    }
    AState.SetBytesProcessed(AState.iterations() * FileSize);
}
BENCHMARK(BM_Decrypt)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Core);
}
