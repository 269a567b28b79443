// bench-libs: datafiles dataframework resources foundation platform Firebird::fbclient
//
// Making and opening a data file against the bare engine: BM_BareCreateDatabase
// makes an empty database with the same page size and character set through
// the Firebird interface alone; BM_NewDataFile makes a complete data file (the
// empty database, the schema, the first rows, the password record) and
// BM_OpenDataFile opens one (attach, the checks of the file's kind, version and
// password) and closes it again. Run a Release build and compare the lines.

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
    QList<TXoInfoTypeInfo> InfoTypes() override { return {}; }
    TDomainObjectPtr<> CreateRecentlyVisitedViewSetting(int32_t) override { return nullptr; }
};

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
    }
    QString File(const QString& AName) const { return Dir.filePath(AName); }
    QTemporaryDir Dir;
};

TBenchEnv& Env()
{
    static TBenchEnv env;
    return env;
}

void BM_BareCreateDatabase(benchmark::State& AState)
{
    const QString path = Env().File(QStringLiteral("bare.fdb"));
    for (auto _ : AState) {
        TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
        dpb.Tag(isc_dpb_utf8_filename);
        dpb.String(isc_dpb_user_name, QStringLiteral("SYSDBA"));
        dpb.Int(isc_dpb_sql_dialect, 3);
        dpb.Int(isc_dpb_page_size, 8192);
        dpb.String(isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"));
        dpb.String(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
        TFbAttachment attachment = TFbAttachment::Create(path, dpb);
        attachment.Detach();
        AState.PauseTiming();
        QFile::remove(path);
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_BareCreateDatabase)->Unit(benchmark::kMillisecond);

void BM_NewDataFile(benchmark::State& AState)
{
    const QString path = Env().File(QStringLiteral("new.cvqw"));
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
    for (auto _ : AState) {
        dbFile->New(path, QString());
        AState.PauseTiming();
        dbFile->TempClose();
        QFile::remove(path);
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_NewDataFile)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_OpenDataFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Env();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TXoDBFileBase::RegisterSoleClass(nullptr);
    return 0;
}
