// bench-libs: datafiles dataframework resources foundation platform Firebird::fbclient
//
// The copy of a format-3 data file of 20,000 contacts and 20,000 events into
// a new file of the current format, against the bare engine doing the same
// rows: BM_BareSelectInsert reads the two tables from the old file and inserts
// their rows (the columns both formats share, the renamed ones under their
// new names, a new GUID each) into a new file made beforehand, through the
// Firebird interface alone, in one transaction; BM_UpgradeFormat3File runs the
// whole upgrader (a new file from the template, every table, the corrections,
// the generators) as the upgrade dialog does (UPGRADE_BENCH_PHASES=1 prints
// the time of each phase). Run a Release build with
// repetitions and compare the medians.

#include "AppInfo.h"
#include "BenchDataFiles.h"
#include "FbClient.h"
#include "Xo3FirebirdDBFileUpgrader.h"
#include "XoDBFileServices.h"
#include "XoDataFilesRegistration.h"
#include "XoFirebirdDBFile.h"
#include "qvConnection.h"
#include "qvSole.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Row count of each of the two tables in the old file; it also sets how much work both benchmarks
// time.
constexpr int KRows = 20000;

// Answers the data-file layer from fixed values in memory. Secrets pass through unchanged in both
// directions, so neither encoding nor decoding adds to the timings, and the empty lists mean there
// are no password kinds or info types to handle.
class TBenchRecordModel : public IXoRecordModel {
public:
    QStringList InfoTypeGUIDs() override
    {
        QStringList guids;
        // The number is padded to two decimal digits, which keeps each text at GUID length: n = 1
        // ends in "01" and n = 11 ends in "11".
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

// The eight contact columns of the custom fields.
class TBenchCustomFields : public IXoCustomFields {
public:
    QString ContactCustomFieldsText(const QStringList& ATitles) override { return ATitles.join(QLatin1Char('|')); }
    // The titles serve here as a count: eight of them add C_Custom1 to C_Custom8, numbered from 1.
    // The columns are added inside one transaction scope, so they are committed together after the
    // last ALTER TABLE.
    void AddContactCustomFields(TqvConnectionBase* AConn, const QStringList& ATitles) override
    {
        TqvTransactionScope trans(*AConn);
        for (int i = 1; i <= ATitles.size(); ++i)
            AConn->ExecuteNonQuery(
                QStringLiteral("ALTER TABLE T_Contact ADD C_Custom%1 VARCHAR(256) CHARACTER SET UTF8").arg(i));
        trans.Commit();
    }
};

TFbAttachment Attach(const QString& APath, bool AUtf8)
{
    TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
    dpb.Tag(isc_dpb_utf8_filename);
    dpb.String(isc_dpb_user_name, QStringLiteral("SYSDBA"));
    // Without this entry the connection character set is NONE, and Firebird passes text on without
    // converting it. The benchmark attaches the old file that way and the new one as UTF8.
    if (AUtf8)
        dpb.String(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    return TFbAttachment::Attach(APath, dpb);
}

// The column names of a table.
QStringList Columns(TFbAttachment& AAttachment, const QString& ATable)
{
    TFbTransaction transaction = AAttachment.StartTransaction();
    // The statement is prepared but not executed; the names come from its output metadata. They
    // arrive in upper case, because Firebird folds unquoted identifiers, so the lists of two
    // tables can be compared as plain text.
    TFbStatement statement =
        AAttachment.Prepare(transaction.Get(), QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(ATable));
    QStringList columns;
    for (unsigned i = 0; i < statement.OutputMetadata().Count(); ++i)
        columns << statement.OutputMetadata().Field(i);
    statement.Free();
    transaction.Commit();
    return columns;
}

// Owns the temporary folder in which the whole run takes place and fills it once, before the
// benchmarks start. Both benchmarks read the same old file and remove just their own targets, so
// the old file must stay unchanged between them.
struct TBenchEnv {
    TBenchEnv()
    {
        // The environment is set before the first database is opened below, because the engine
        // reads its lock folder when it starts. HOME and the XDG folders point into the temporary
        // folder too, which keeps the run away from the user's own files.
        QDir().mkpath(Dir.filePath(QStringLiteral("lock")));
        qputenv("FIREBIRD_LOCK", Dir.filePath(QStringLiteral("lock")).toUtf8());
        qputenv("HOME", Dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", Dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toUtf8());
        // The record model, the custom fields and the unit registration come before the first
        // Create() call below, so that the classes find them in place.
        TXoDBFileServices::SetRecordModel(std::make_shared<TBenchRecordModel>());
        TXoDBFileServices::SetCustomFields(std::make_shared<TBenchCustomFields>());
        RegisterXoDataFileUnits();
        // The named file need not exist, since just its folder counts: TAppInfo::ExePath() becomes
        // the temporary folder, and TemplateFile() on the next line gives "Template.dat" inside
        // it. Swapping the two lines would put the template beside the real benchmark program.
        TAppInfo::SetProgramFile(File(QStringLiteral("UpgradeBench")));
        TXoDBFileBase::SoleClass()->Create()->MakeTemplateFile(TAppInfo::TemplateFile());
        MakeOldFile();
    }
    // The format-3 file with its rows.
    void MakeOldFile()
    {
        // Create() hands back the base type, while NewForPrevVer and InitFormat3Records are called
        // on the Firebird class. The static cast holds because the object comes from that class's
        // own ClassType(). The unique_ptr stays the owner; format3 is just a view of it.
        std::unique_ptr<TXoDBFileBase> file = TXoFirebirdDBFile::ClassType()->Create();
        auto* format3 = static_cast<TXoFirebirdDBFile*>(file.get());
        format3->NewForPrevVer(OldFile(), QString(), [format3](TqvConnectionBase* AConn, const QString& APassword) {
            format3->InitFormat3Records(AConn, APassword);
        });
        TqvConnectionBase* conn = format3->Conn();
        TqvTransactionScope trans(*conn);
        // The loop runs inside the engine as a single statement, which spares 40,000 separate
        // calls during set-up. Both tables use the counter as C_ID: i = 7 writes the contact
        // "First 7", "Last 7", "555-7" and the event "Meeting 7". C_WorkPosition, C_Content,
        // C_Place and C_WholeDayFlag are filled because BM_BareSelectInsert copies them under new
        // names.
        conn->ExecuteNonQuery(
            QStringLiteral("EXECUTE BLOCK AS DECLARE i INT = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                           "INSERT INTO T_Contact (C_ID, C_Private, C_CreationTime, C_LastModificationTime, "
                           "C_DeletedFlag, C_AttachmentFlag, C_PhotoFlag, C_Priority, C_FullNameOrder, C_TitleOrder, "
                           "C_Gender, C_BirthdayCalendarID, C_RemindBirthday, C_AnniversaryCalendarID, "
                           "C_RemindAnniversary, C_MailingAddressType, C_FirstName, C_LastName, C_HomePhone, "
                           "C_WorkPosition) VALUES (:i, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 0, 0, 0, 1, 0, 0, 0, "
                           "1, 0, 1, 0, 0, 'First ' || :i, 'Last ' || :i, '555-' || :i, 'Clerk'); "
                           "INSERT INTO T_Event (C_ID, C_Private, C_CreationTime, C_LastModificationTime, "
                           "C_DeletedFlag, C_AttachmentFlag, C_HasSpecialItem, C_StartTime, C_EndTime, "
                           "C_WholeDayFlag, C_Priority, C_RemindType, C_RecurrencePattern, C_CalendarID, C_Workdays, "
                           "C_FirstDayOfWeek, C_Content, C_Place) VALUES (:i, 0, CURRENT_TIMESTAMP, "
                           "CURRENT_TIMESTAMP, 0, 0, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 0, 1, 0, 0, 1, 62, 1, "
                           "'Meeting ' || :i, 'Room 4'); i = i + 1; END END")
                .arg(KRows));
        // The commit precedes TempClose, so the rows are in the file before the connection goes
        // and later attachments can see them.
        trans.Commit();
        format3->TempClose();
    }
    // The body runs before the members are destroyed, so the data-file layer is shut down while
    // the temporary folder still exists; QTemporaryDir then deletes the folder.
    ~TBenchEnv() { EndBenchDataFiles(); }
    TBenchEnv(const TBenchEnv&) = delete;
    TBenchEnv& operator=(const TBenchEnv&) = delete;
    QString File(const QString& AName) const { return Dir.filePath(AName); }
    QString OldFile() const { return File(QStringLiteral("old.cvqx")); }
    QTemporaryDir Dir;
};

// Times the phases of a copy by its progress texts (printed with --v=1).
class TPhaseTimer : public IDBFileUpgradeProgressReporter {
public:
    void SetItemState(int32_t, const QString&) override {}
    void SetProgress(const QString& AInfo, int32_t) override
    {
        // A phase lasts as long as its text stays the same, so repeated reports with a new
        // percentage do not end it.
        if (AInfo == FInfo)
            return;
        // Mark must run before FInfo changes, because it prints the time that has just passed
        // under the old text.
        Mark();
        FInfo = AInfo;
    }
    void UpgradeFinished() override { Mark(); }
    void UpgradeAborted() override { Mark(); }
    bool GetIsPureFirebirdFile() override { return false; }
    // Ends the running phase and starts the next. With "A" reported at 0 ms and "B" at 120 ms, the
    // second report prints 120 ms for "A". Time before the first text is dropped, as FInfo is
    // still empty. The variable just has to exist, so even the value 0 turns printing on. FTimer
    // must have been started before the first call.
    void Mark()
    {
        if (!FInfo.isEmpty() && qEnvironmentVariableIsSet("UPGRADE_BENCH_PHASES"))
            std::fprintf(stderr, "%8lld ms  %s\n", static_cast<long long>(FTimer.restart()), qPrintable(FInfo));
        else
            FTimer.restart();
    }
    QString FInfo;
    QElapsedTimer FTimer;
};

// The set-up of the run, made by main.
TBenchEnv* GEnv = nullptr;

// Valid while main runs the benchmarks; before and after that GEnv is null and must not be
// dereferenced.
TBenchEnv& Env()
{
    return *GEnv;
}

// Copies a table's rows with the bare interface: the old rows' buffers go as
// they are into the insert statement, described by the select's metadata.
void BareCopy(TFbAttachment& AOld, Firebird::ITransaction* AOldTransaction, TFbAttachment& ANew,
              Firebird::ITransaction* ANewTransaction, const QString& ATable,
              const QList<std::pair<QString, QString>>& ARenamed)
{
    // The two lists are kept in step: position i in "from" is read into position i in "to". Shared
    // columns come first in the old table's order, then the renamed pairs. Columns that exist just
    // in the new table are left out of the insert, apart from C_GUID, and take their defaults.
    const QStringList newColumns = Columns(ANew, ATable);
    QStringList from, to;
    for (const QString& column : Columns(AOld, ATable)) {
        if (newColumns.contains(column)) {
            from << column;
            to << column;
        }
    }
    for (const auto& [oldName, newName] : ARenamed) {
        from << oldName;
        to << newName;
    }
    TFbStatement select = AOld.Prepare(
        AOldTransaction, QStringLiteral("SELECT %1 FROM %2 ORDER BY C_ID").arg(from.join(QLatin1Char(',')), ATable));
    QStringList marks;
    for (qsizetype i = 0; i < from.size(); ++i)
        marks << QStringLiteral("?");
    // One mark stands for each selected column, and the engine makes the GUID itself. With C_ID
    // and C_WORKPOSITION the target list reads "C_ID,C_JOBTITLE, C_GUID" and the values "?,?" plus
    // the GUID expression. UUID_TO_CHAR gives no braces, so they are added around it. C_GUID must
    // not also be a shared column, or it would be listed twice.
    TFbStatement insert =
        ANew.Prepare(ANewTransaction, QStringLiteral("INSERT INTO %1 (%2, C_GUID) VALUES (%3, '{' || "
                                                     "UUID_TO_CHAR(GEN_UUID()) || '}')")
                                          .arg(ATable, to.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    // The select's output layout doubles as the insert's input layout, so no field is unpacked or
    // rebuilt here. One buffer of the full message length serves every row; each fetch overwrites
    // it after the previous insert has used it.
    Firebird::IMessageMetadata* meta = select.OutputMetadata().Get();
    std::vector<unsigned char> row(select.OutputMetadata().MessageLength());
    TFbResultSet cursor = select.OpenCursor(AOldTransaction, nullptr);
    while (cursor.FetchNext(row.data()))
        insert.Get()->execute(&TFb::Status(), ANewTransaction, meta, row.data(), nullptr, nullptr);
    cursor.Close();
    insert.Free();
    select.Free();
}

void BM_BareSelectInsert(benchmark::State& AState)
{
    const QString target = Env().File(QStringLiteral("bare.cvqw"));
    for (auto _ : AState) {
        // Making the empty target is kept out of the measured time. TempClose ends the data-file
        // layer's hold on it before the bare attachments open the same path.
        AState.PauseTiming();
        TXoDBFileBase::Sole()->New(target, QString());
        TXoDBFileBase::Sole()->TempClose();
        AState.ResumeTiming();
        {
            // Attaching, both commits and detaching count towards the time. The transactions end
            // before their attachments are detached, and the block closes before the file is
            // removed.
            TFbAttachment oldDb = Attach(Env().OldFile(), false);
            TFbAttachment newDb = Attach(target, true);
            TFbTransaction oldTransaction = oldDb.StartTransaction();
            TFbTransaction newTransaction = newDb.StartTransaction();
            BareCopy(oldDb, oldTransaction.Get(), newDb, newTransaction.Get(), QStringLiteral("T_Contact"),
                     {{QStringLiteral("C_WORKPOSITION"), QStringLiteral("C_JOBTITLE")}});
            BareCopy(oldDb, oldTransaction.Get(), newDb, newTransaction.Get(), QStringLiteral("T_Event"),
                     {{QStringLiteral("C_CONTENT"), QStringLiteral("C_SUBJECT")},
                      {QStringLiteral("C_PLACE"), QStringLiteral("C_LOCATION")},
                      {QStringLiteral("C_WHOLEDAYFLAG"), QStringLiteral("C_ALLDAYFLAG")}});
            newTransaction.Commit();
            oldTransaction.Commit();
            newDb.Detach();
            oldDb.Detach();
        }
        AState.PauseTiming();
        QFile::remove(target);
        AState.ResumeTiming();
    }
}
// One iteration is one complete copy, so a median needs several repetitions. Real time includes
// waiting for the disk, which CPU time would leave out.
BENCHMARK(BM_BareSelectInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_UpgradeFormat3File(benchmark::State& AState)
{
    const QString target = Env().File(QStringLiteral("old.cvqw"));
    const QString old = Env().OldFile();
    for (auto _ : AState) {
        {
            // The upgrader receives a function that opens the old file rather than an open file.
            // It captures the path by value, and exclusive access is turned off before Open so
            // that the setting applies to the opening.
            TXo3FirebirdDBFileUpgrader upgrader(
                [old]() -> std::unique_ptr<TXoDBFileBase> {
                    std::unique_ptr<TXoDBFileBase> file = TXoFirebirdDBFile::ClassType()->Create();
                    file->SetExclusive(false);
                    file->Open(old, QString());
                    return file;
                },
                old, target, false);
            TPhaseTimer phases;
            // Started before the reporter is handed over, because Mark restarts the timer without
            // checking that it runs.
            phases.FTimer.start();
            upgrader.SetProgressReporter(&phases);
            upgrader.StartUpgrade();
            // A copy that dropped rows did less work, so its time would not be comparable; the run
            // is reported as an error instead.
            if (!upgrader.GetLostData().isEmpty())
                AState.SkipWithError("rows were lost");
        }
        AState.PauseTiming();
        QFile::remove(target);
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_UpgradeFormat3File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Core, [] {
        // The environment lives on this function's stack. GEnv points to it while the benchmarks
        // run and is cleared before it is destroyed.
        TBenchEnv env;
        GEnv = &env;
        RunBenchmarks();
        GEnv = nullptr;
    });
}
