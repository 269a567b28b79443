// bench-libs: views records datafiles dataframework resources foundation platform Firebird::fbclient Qt6::Widgets
//
// Opening a password-protected data file of 8,000 and of 20,000 contacts as
// the program opens it: BM_OpenProtected runs the file manager's open of the
// file in its encrypted form (the whole-file decryption through a copy, the
// password asked by a login that checks it with its own check, as the form
// does, and the open). Beside it, BM_OpenInClear opens the same file in clear
// the same way (the same password asked and checked, no decryption), and
// BM_BareCopy copies the file's bytes to a new file, puts it on the disk and
// renames it into place (the least that any decryption through a copy
// costs). Only the open is timed: the close, and putting the encrypted form
// back for the next open, run with the timing paused. The files are made once
// in folders below the temporary folder: 8,000 contacts by
// contactbench::TContactFile, and a copy of that file grown to 20,000 by
// copies of its contacts (each with its own key, GUID and group link) made by
// the database (one program has one engine, and so one installation). Run a
// Release build, the three interleaved and repeated:
//
//     build-release/bench/ProtectedOpenBench --benchmark_enable_random_interleaving=true
//         --benchmark_repetitions=5   (one line)
//
// To compare two versions of the program, build this same file in each and
// run the two programs in turn (A B A B ...), comparing pair by pair.

#include "../tests/datafiles/XoDBFileMgrFakes.h"
#include "BenchMain.h"
#include "ContactFileBench.h"
#include "XoDBFileBase.h"
#include "XoDBFileEncryption.h"
#include "XoDBFileMgr.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QStringList>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString Password = QStringLiteral("s3cret");

// The integer the query answers.
int Count(TqvConnectionBase& AConn, const QString& ASQL)
{
    IDataSetSourcePtr rows = AConn.ExecuteReader(ASQL);
    rows->First();
    return rows->Eof() ? 0 : rows->Fields()[0]->AsInteger();
}

// The files of each size: in clear (with its password) and its encrypted form
// as closing it leaves it.
class TProtectedFiles {
public:
    TProtectedFiles()
    {
        if (!FDir.isValid())
            throw std::runtime_error("no temporary folder");
    }
    // Takes the file a contact file made (open in the running installation)
    // as the file of AContacts contacts.
    void Add(int AContacts, const QString& AMadeFile)
    {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
        dbFile->Close({}, false, false);
        const QString clear = InClear(AContacts);
        if (!QFile::copy(AMadeFile, clear))
            throw std::runtime_error("cannot copy the contact file");
        dbFile->Open(clear, QString());
        dbFile->ChangePassword(QString(), Password);
        // Closing the file with its password encrypts it.
        dbFile->Close({}, true, false);
        if (!TXoDBFileEncryption3::IsEncryptedFile(clear) || !QFile::copy(clear, Encrypted(AContacts)))
            throw std::runtime_error("the contact file was not encrypted");
        if (!TXoDBFileEncryptionFacade::Decrypt(clear, Password))
            throw std::runtime_error("the contact file was not decrypted");
    }
    // A copy of the file of AFrom contacts grown to AContacts by copies of its
    // contacts, each with its own key, GUID and link to the group.
    void AddGrown(int AContacts, int AFrom, int32_t AGroupID)
    {
        const QString grown = File(QStringLiteral("Grown%1.cvqw").arg(AContacts));
        if (!QFile::copy(InClear(AFrom), grown))
            throw std::runtime_error("cannot copy the contact file");
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
        dbFile->Open(grown, Password);
        TqvConnectionBase* conn = dbFile->Conn();
        IDataSetSourcePtr model =
            conn->ExecuteQuery(QStringLiteral("SELECT FIRST 1 * FROM T_Contact"), TqvDataSetType::dstReader);
        QStringList columns;
        QStringList values;
        for (int i = 0; i < model->DataSet()->FieldCount(); ++i) {
            const QString name = model->DataSet()->Fields()[i]->FieldName();
            columns << name;
            if (name.compare(QLatin1String("C_ID"), Qt::CaseInsensitive) == 0)
                values << QStringLiteral("GEN_ID(G_Contact_ID, 1)");
            else if (name.compare(QLatin1String("C_GUID"), Qt::CaseInsensitive) == 0)
                values << QStringLiteral("'{' || UUID_TO_CHAR(GEN_UUID()) || '}'");
            else
                values << name;
        }
        model.reset();
        {
            TqvTransactionScope transaction(*conn);
            const QString models = QString::number(Count(*conn, QStringLiteral("SELECT MAX(C_ID) FROM T_Contact")));
            for (int made = AFrom; made < AContacts;) {
                const int copies = std::min(AFrom, AContacts - made);
                const QString last = QString::number(Count(*conn, QStringLiteral("SELECT MAX(C_ID) FROM T_Contact")));
                conn->ExecuteNonQuery(
                    QStringLiteral("INSERT INTO T_Contact (%1) SELECT %2 FROM T_Contact WHERE C_ID <= %3 "
                                   "ORDER BY C_ID ROWS %4")
                        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), models)
                        .arg(copies));
                conn->ExecuteNonQuery(QStringLiteral("INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) "
                                                     "SELECT %1, C_ID, %2 FROM T_Contact WHERE C_ID > %3")
                                          .arg(TContact::InfoClass()->InfoTypeID())
                                          .arg(AGroupID)
                                          .arg(last));
                made += copies;
            }
            transaction.Commit();
        }
        const int count = Count(*conn, QStringLiteral("SELECT COUNT(*) FROM T_Contact"));
        if (count != AContacts)
            throw std::runtime_error(QStringLiteral("the grown file holds %1 contacts").arg(count).toStdString());
        dbFile->Close({}, true, false);
        if (!TXoDBFileEncryption3::IsEncryptedFile(grown) || !QFile::copy(grown, Encrypted(AContacts)))
            throw std::runtime_error("the grown file was not encrypted");
        if (!TXoDBFileEncryptionFacade::Decrypt(grown, Password) || !QFile::rename(grown, InClear(AContacts)))
            throw std::runtime_error("the grown file was not decrypted");
    }
    QString InClear(int AContacts) const { return File(QStringLiteral("Clear%1.cvqw").arg(AContacts)); }
    QString Encrypted(int AContacts) const { return File(QStringLiteral("Encrypted%1.stored").arg(AContacts)); }
    // Where the protected file is opened.
    QString Protected(int AContacts) const { return File(QStringLiteral("Protected%1.cvqw").arg(AContacts)); }
    QString File(const QString& AName) const { return FDir.filePath(AName); }

private:
    QTemporaryDir FDir;
};

TProtectedFiles* GFiles = nullptr;

// Copies ASource to a new file beside ATarget, puts it on the disk and renames
// it over ATarget.
void CopyWithFsync(const QString& ASource, const QString& ATarget)
{
    constexpr qint64 PieceSize = 1024 * 1024;
    const int in = ::open(QFile::encodeName(ASource).constData(), O_RDONLY | O_CLOEXEC);
    const QString temp = ATarget + QStringLiteral("tmp");
    const int out = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0)
        throw std::runtime_error("cannot copy the file");
    QByteArray buffer(PieceSize, Qt::Uninitialized);
    for (qint64 offset = 0;;) {
        const ssize_t n = ::pread(in, buffer.data(), size_t(PieceSize), off_t(offset));
        if (n <= 0)
            break;
        if (::write(out, buffer.constData(), size_t(n)) != n)
            throw std::runtime_error("cannot write the copy");
        offset += n;
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
    ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(ATarget).constData());
}

// The file manager of a window that answers the password as a person does:
// the login form checks it with its own check before it closes.
class TOpener {
public:
    TOpener()
    {
        FFakes.Dialogs->OnLogin = [](const QString&, QString& APassword, const QString&,
                                     const TXoCheckPasswordFunc& ACheck, bool) {
            APassword = Password;
            return !ACheck || ACheck(APassword);
        };
    }
    void Open(benchmark::State& AState, const QString& AFile)
    {
        if (!FMgr.Open(AFile)) {
            AState.SkipWithError("the file did not open");
            return;
        }
        AState.PauseTiming();
        TXoDBFileBase::Sole()->TempClose();
        AState.ResumeTiming();
    }

private:
    TDBFileMgrFakes FFakes;
    TFakeDBFileMgrClient FClient;
    TXoDBFileMgr FMgr{&FClient};
};

void BM_BareCopy(benchmark::State& AState)
{
    const int contacts = int(AState.range(0));
    const QString copy = GFiles->File(QStringLiteral("Copy.cvqw"));
    for (auto _ : AState)
        CopyWithFsync(GFiles->InClear(contacts), copy);
    QFile::remove(copy);
}
BENCHMARK(BM_BareCopy)->Arg(8000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenInClear(benchmark::State& AState)
{
    const int contacts = int(AState.range(0));
    TOpener opener;
    for (auto _ : AState)
        opener.Open(AState, GFiles->InClear(contacts));
}
BENCHMARK(BM_OpenInClear)->Arg(8000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenProtected(benchmark::State& AState)
{
    const int contacts = int(AState.range(0));
    const QString file = GFiles->Protected(contacts);
    TOpener opener;
    for (auto _ : AState) {
        AState.PauseTiming();
        CopyWithFsync(GFiles->Encrypted(contacts), file);
        AState.ResumeTiming();
        opener.Open(AState, file);
    }
    QFile::remove(file);
}
BENCHMARK(BM_OpenProtected)->Arg(8000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Core, [] {
        contactbench::TContactFile made(8000);
        TProtectedFiles files;
        files.Add(8000, made.FilePath());
        files.AddGrown(20000, 8000, made.GroupID());
        GFiles = &files;
        RunBenchmarks();
        GFiles = nullptr;
    });
}
