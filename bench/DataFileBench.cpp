// bench-libs: datafiles dataframework resources foundation platform Firebird::fbclient
//
// Making and opening a data file against the bare engine: BM_BareCreateDatabase
// makes an empty database with the same page size and character set through
// the Firebird interface alone; BM_NewDataFile makes a complete data file (its
// schema, first rows and password record) the way the program does, from the
// template beside the program, and BM_NewDataFileWithPassword the same with a
// password; BM_NewDataFileFromScript makes it without a template (the empty
// database, the schema script, the first rows); BM_OpenDataFile opens one
// (attach, the checks of the file's kind, version and password) and closes it
// again. The engine is started before anything is timed. Run a Release build
// with repetitions and compare the medians.

#include "AppInfo.h"
#include "BenchDataFiles.h"
#include "DateTimeCore.h"
#include "FbClient.h"
#include "XoDBFileServices.h"
#include "XoDataFilesRegistration.h"
#include "XoFirebirdDBFile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The record kinds and calendars that a new file stores.
class TBenchRecordModel : public IXoRecordModel {
public:
    QStringList InfoTypeGUIDs() override
    {
        QStringList guids;
        for (int n = 1; n <= 11; ++n)
            guids << QStringLiteral("{00000000-0000-0000-0000-0000000000%1}").arg(n, 2, 10, QLatin1Char('0'));
        return guids;
    }
    QList<TXoCalendarSystemInfo> CalendarSystems() override
    {
        return {{QStringLiteral("{00000000-0000-0000-0000-0000000000C1}"), true},
                {QStringLiteral("{00000000-0000-0000-0000-0000000000C2}"), false}};
    }
    QList<TXoPasswordKindInfo> PasswordKinds() override { return {}; }
    std::optional<QString> DecodeSecret(const QString& AStoredText, const QString&) override { return AStoredText; }
    QString EncodeSecret(const QString& APlainText, const QString&) override { return APlainText; }
    QList<TXoInfoTypeInfo> InfoTypes() override { return {}; }
    TDomainObjectPtr<> CreateRecentlyVisitedViewSetting(int32_t) override { return nullptr; }
};

// An empty database as the engine makes it.
void CreateBareDatabase(const QString& APath)
{
    TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
    dpb.Tag(isc_dpb_utf8_filename);
    dpb.String(isc_dpb_user_name, QStringLiteral("SYSDBA"));
    dpb.Int(isc_dpb_sql_dialect, 3);
    dpb.Int(isc_dpb_page_size, 8192);
    dpb.String(isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"));
    dpb.String(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    TFbAttachment attachment = TFbAttachment::Create(APath, dpb);
    attachment.Detach();
}

// A private installation: the program (and so its template) in the
// temporary folder, with a home and lock folder of its own.
struct TBenchEnv {
    TBenchEnv()
    {
        QDir().mkpath(Dir.filePath(QStringLiteral("lock")));
        qputenv("FIREBIRD_LOCK", Dir.filePath(QStringLiteral("lock")).toUtf8());
        qputenv("HOME", Dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", Dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toUtf8());
        TXoDBFileServices::SetRecordModel(std::make_shared<TBenchRecordModel>());
        RegisterXoDataFileUnits();
        TAppInfo::SetProgramFile(File(QStringLiteral("DataFileBench")));
        // The engine starts before anything is timed.
        CreateBareDatabase(File(QStringLiteral("warm.fdb")));
        QFile::remove(File(QStringLiteral("warm.fdb")));
        TXoDBFileBase::SoleClass()->Create()->MakeTemplateFile(TAppInfo::TemplateFile());
    }
    ~TBenchEnv() { EndBenchDataFiles(); }
    TBenchEnv(const TBenchEnv&) = delete;
    TBenchEnv& operator=(const TBenchEnv&) = delete;
    QString File(const QString& AName) const { return Dir.filePath(AName); }
    QTemporaryDir Dir;
};

// The set-up of the run, made by main.
TBenchEnv* GEnv = nullptr;

TBenchEnv& Env()
{
    return *GEnv;
}

void BM_BareCreateDatabase(benchmark::State& AState)
{
    const QString path = Env().File(QStringLiteral("bare.fdb"));
    for (auto _ : AState) {
        CreateBareDatabase(path);
        AState.PauseTiming();
        QFile::remove(path);
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_BareCreateDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(2.0);

void NewDataFiles(benchmark::State& AState, const QString& APassword)
{
    const QString path = Env().File(QStringLiteral("new.cvqw"));
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
    for (auto _ : AState) {
        dbFile->New(path, APassword);
        AState.PauseTiming();
        dbFile->TempClose();
        QFile::remove(path);
        AState.ResumeTiming();
    }
}

void BM_NewDataFile(benchmark::State& AState)
{
    NewDataFiles(AState, QString());
}
BENCHMARK(BM_NewDataFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(2.0);

void BM_NewDataFileWithPassword(benchmark::State& AState)
{
    NewDataFiles(AState, QStringLiteral("password"));
}
BENCHMARK(BM_NewDataFileWithPassword)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(2.0);

void BM_NewDataFileFromScript(benchmark::State& AState)
{
    const QString away = Env().File(QStringLiteral("Template.away"));
    QFile::rename(TAppInfo::TemplateFile(), away);
    NewDataFiles(AState, QString());
    QFile::rename(away, TAppInfo::TemplateFile());
}
BENCHMARK(BM_NewDataFileFromScript)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(2.0);

void BM_OpenDataFile(benchmark::State& AState)
{
    const QString path = Env().File(QStringLiteral("open.cvqw"));
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
    dbFile->New(path, QStringLiteral("password"));
    dbFile->TempClose();
    for (auto _ : AState) {
        dbFile->Open(path, QStringLiteral("password"));
        dbFile->TempClose();
    }
}
BENCHMARK(BM_OpenDataFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Core, [] {
        TBenchEnv env;
        GEnv = &env;
        RunBenchmarks();
        GEnv = nullptr;
    });
}
