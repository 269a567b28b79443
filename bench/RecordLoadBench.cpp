// bench-libs: views records datafiles dataframework resources foundation platform Firebird::fbclient
//
// Loading records one at a time, as an editor or a save does, beside reading
// the same rows bare, in the same program, on a heavy user's file of 2,000
// notes (each with a title, a text of about 3 KB, a rich-text content of
// about 6 KB and an attachment list), made once:
// - BM_LoadNotes_Record/local and /served: 200 notes loaded as domain objects
//   (the mapper's load: the row and its blobs in one snapshot of the
//   database) on the file opened locally, and through a private Firebird
//   server on a copy of it, logged in as its administrator.
// - BM_LoadNotes_Bare/local and /served: the same 200 rows read with their
//   blobs through one statement prepared once and run for each key in a
//   read-committed reading transaction that stays open, on an attachment of
//   its own to the same file.
// Run a Release build with the pairs interleaved and repeated, and compare
// the medians of each pair:
//     RecordLoadBench --benchmark_enable_random_interleaving=true --benchmark_repetitions=7

#include "BenchInstallation.h"
#include "BenchMain.h"
#include "FbClient.h"
#include "FirebirdTestServer.h"
#include "Note.h"
#include "qvCorvellanSoftwareOptions.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kNotes = 2000;
constexpr int kLoads = 200;
const QString kAdminPassword = QStringLiteral("bench-admin");

struct TLoadBench {
    TBenchInstallation Installation{QStringLiteral("RecordLoadBench")};
    QString LocalFile = Installation.File(QStringLiteral("Notes.cvqw"));
    QString ServedFile = Installation.File(QStringLiteral("Served.cvqw"));
    std::unique_ptr<TFirebirdTestServer> Server;
    std::vector<int32_t> Keys;
    TFbAttachment LocalBare;
    TFbAttachment ServedBare;

    TLoadBench()
    {
        QElapsedTimer timer;
        timer.start();
        MakeFile();
        if (!QFile::copy(LocalFile, ServedFile))
            throw std::runtime_error("cannot copy the file to serve");
        Server = std::make_unique<TFirebirdTestServer>(Installation.File(QStringLiteral("fbserver")), kAdminPassword);
        if (!Server->Started())
            throw std::runtime_error(Server->Error().toStdString());
        TCSOptions::Sole()->SetDBPort(Server->Port());
        LocalBare = Attach(LocalFile, QString());
        ServedBare = Attach(Server->Server() + QLatin1Char(':') + ServedFile, kAdminPassword);
        std::fprintf(stderr, "%d notes made and served in %lld ms\n", kNotes, static_cast<long long>(timer.elapsed()));
    }

    // The notes: one saved through the record model, the others copies of
    // its row made by the database, each with a key of the generator, a GUID
    // and a title of its own.
    void MakeFile()
    {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
        dbFile->New(LocalFile, QString());
        QString text;
        for (int i = 0; text.size() < 3000; ++i)
            text += QStringLiteral("Line %1 of the minutes: who said what, and what was agreed. ").arg(i);
        TDomainObjectPtr<TNote> note = TNote::Create(NullID, false);
        note->SetTitle(QStringLiteral("Minutes"));
        note->SetContentPlainText(text);
        note->SetAttachments(QStringLiteral("/home/user/Documents/agenda.pdf\r\n/home/user/Documents/budget.ods"));
        note->Save();
        const int32_t model = note->Key();
        note.reset();
        QByteArray content;
        QRandomGenerator random(7);
        while (content.size() < 6000)
            content.append(char(random.bounded(256)));
        TqvConnectionBase* conn = dbFile->Conn();
        TqvTransactionScope transaction(*conn);
        conn->ExecuteNonQuery(
            QStringLiteral("UPDATE T_Note SET C_Content = x'%1' WHERE C_ID = %2").arg(QString::fromLatin1(content.toHex())).arg(model));
        conn->ExecuteNonQuery(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i < %1) DO BEGIN "
                "INSERT INTO T_Note (C_ID, C_Creator, C_Modifier, C_Private, C_CreationTime, "
                "C_LastModificationTime, C_GUID, C_SyncFlag, C_DeletedFlag, C_AttachmentFlag, C_Priority, C_Title, "
                "C_ContentBrief, C_ContentPlainText, C_Folders, C_Categories, C_Contacts, C_Attachments, C_Content, "
                "C_ContentIsCompressed, C_MobileContent) SELECT GEN_ID(G_Note_ID, 1), C_Creator, C_Modifier, "
                "C_Private, C_CreationTime, C_LastModificationTime, '{' || UUID_TO_CHAR(GEN_UUID()) || '}', "
                "C_SyncFlag, C_DeletedFlag, C_AttachmentFlag, C_Priority, 'Minutes ' || :i, C_ContentBrief, "
                "C_ContentPlainText, C_Folders, C_Categories, C_Contacts, C_Attachments, C_Content, "
                "C_ContentIsCompressed, C_MobileContent FROM T_Note WHERE C_ID = %2; i = i + 1; END END")
                .arg(kNotes)
                .arg(model));
        transaction.Commit();
        IDataSetSourcePtr keys =
            conn->ExecuteQuery(QStringLiteral("SELECT C_ID FROM T_Note"), TqvDataSetType::dstReader);
        std::vector<int32_t> all;
        for (keys->First(); !keys->Eof(); keys->Next())
            all.push_back(keys->Fields()[0]->AsInteger());
        for (int i = 0; i < kLoads; ++i)
            Keys.push_back(all[random.bounded(static_cast<quint32>(all.size()))]);
        dbFile->Close({}, false, false);
    }

    static TFbAttachment Attach(const QString& ADatabase, const QString& APassword)
    {
        TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
        dpb.Tag(isc_dpb_utf8_filename);
        dpb.String(isc_dpb_user_name, QStringLiteral("SYSDBA"));
        if (!APassword.isEmpty())
            dpb.String(isc_dpb_password, APassword);
        dpb.String(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
        return TFbAttachment::Attach(ADatabase, dpb);
    }

    // The program's file: the local one, or the served copy through the server.
    void Use(bool AServed)
    {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
        if (dbFile->Active() && dbFile->NetworkMode() == AServed)
            return;
        if (dbFile->Active())
            dbFile->Close({}, false, false);
        if (AServed)
            dbFile->ConnectToServer(Server->Server(), ServedFile, QStringLiteral("SYSDBA"), kAdminPassword, QString());
        else
            dbFile->Open(LocalFile, QString());
    }
};

TLoadBench* GBench = nullptr;

void BM_LoadNotes_Record(benchmark::State& AState)
{
    GBench->Use(AState.range(0) != 0);
    for (auto _ : AState) {
        qsizetype total = 0;
        for (int32_t key : GBench->Keys) {
            TDomainObjectPtr<TNote> note = TNote::Create(key, false);
            total += note->ContentPlainText().size() + note->Attachments().size();
        }
        benchmark::DoNotOptimize(total);
    }
}

void BM_LoadNotes_Bare(benchmark::State& AState)
{
    TFbAttachment& attachment = AState.range(0) != 0 ? GBench->ServedBare : GBench->LocalBare;
    TFbParamBlock tpb(Firebird::IXpbBuilder::TPB);
    tpb.Tag(isc_tpb_read).Tag(isc_tpb_read_committed).Tag(isc_tpb_rec_version).Tag(isc_tpb_nowait);
    TFbTransaction transaction = attachment.StartTransaction(&tpb);
    TFbStatement statement = attachment.Prepare(transaction.Get(), QStringLiteral("SELECT * FROM T_Note WHERE C_ID = ?"));
    TFbMessage input(statement.InputMetadata());
    TFbMessage row(statement.OutputMetadata());
    for (auto _ : AState) {
        qsizetype total = 0;
        for (int32_t key : GBench->Keys) {
            input.SetValue(0, key, TFbTextEncoding::Utf8);
            TFbResultSet cursor = statement.OpenCursor(transaction.Get(), input.Data());
            while (cursor.FetchNext(row.Data()))
                for (unsigned i = 0; i < row.Count(); ++i)
                    total += row.Value(i, TFbTextEncoding::Utf8, attachment.Get(), transaction.Get()).toByteArray().size();
            cursor.Close();
        }
        benchmark::DoNotOptimize(total);
    }
    statement.Free();
    transaction.Commit();
}

BENCHMARK(BM_LoadNotes_Record)->ArgName("served")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadNotes_Bare)->ArgName("served")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Core, [] {
        TLoadBench bench;
        GBench = &bench;
        RunBenchmarks();
        TXoDBFileBase::Sole()->Close({}, false, false);
        GBench = nullptr;
    });
}
