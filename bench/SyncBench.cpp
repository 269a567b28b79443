// bench-libs: exchange records datafiles dataframework pim_test_support
//
// Synchronising 10,000 changed contacts from one embedded data file to
// another in the same program, over an in-process link: the synchroniser's
// one-way run (building the change set as JSON, parsing it, looking up each
// GUID, inserting each row with its folder link, committing) against a bare
// SELECT of the same rows written as JSON plus prepared INSERTs of each row
// and its folder link into the second file. Between iterations the second
// file is emptied again (not timed).
// Run a Release build and compare BM_SyncContacts10000_Synchronizer with
// BM_SyncContacts10000_Bare.
//
// BM_KeyCheck: the key check each side of a run works out once for its peer
// (the stretched key of the secret columns); it is meant to cost about 50 ms
// of one core, so that guessing a file's password from a check costs about
// what opening the file costs.

#include "BenchMain.h"
#include "FbClient.h"
#include "TestSupport.h"
#include "XoDBSynchronizer.h"
#include "XoSyncChangeSets.h"
#include "qvFIBConnection.h"
#include "qvJsonWriter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

namespace {

// The benchmark names below carry this number as well, so a change here has to be made in them
// too.
constexpr int kContacts = 10000;

// One data file with its open connection. File.Conn is a plain pointer to the object Conn owns.
// Moving the struct moves only the unique_ptr and leaves the connection at its address, so the
// pointer is still good after Make returns.
struct TBenchSide {
    QString Path;
    std::unique_ptr<TqvFIBConnection> Conn;
    TSyncDataFile File;
};

struct TBenchFiles {
    TBenchFiles()
    {
        A = Make(QStringLiteral("a.cvqw"));
        B = Make(QStringLiteral("b.cvqw"));
        const int contactType = TXoDBSyncChangeSets::KindTypeID(TSyncStep::Contact);
        QVariant folder;
        // The callback keeps the ID of the default contact folder, which the link rows below need.
        // It is read once, before the loop, because it is the same for the whole batch.
        A.Conn->ExecuteBound(QStringLiteral("SELECT C_ID FROM T_Folder WHERE C_InfoTypeID=? AND C_IsDefault=1"),
                             {contactType}, [&](const QVariantList& ARow) { folder = ARow[0]; });
        // One transaction covers the whole batch, so there is a single commit and not one per
        // contact.
        A.Conn->BeginTrans();
        for (int i = 0; i < kContacts; ++i) {
            const int id = static_cast<int>(A.Conn->Gen_ID(QStringLiteral("G_Contact_ID")));
            // Seven values are bound: the ID, two equal times, a fresh GUID and three texts. The
            // rest are constants, except the two calendar columns, which take the lowest ID in
            // T_Calendar.
            A.Conn->ExecuteBound(
                QStringLiteral("INSERT INTO T_Contact (C_ID, C_Private, C_CreationTime, C_LastModificationTime, C_GUID, "
                               "C_DeletedFlag, C_AttachmentFlag, C_PhotoFlag, C_Priority, C_FullNameOrder, "
                               "C_TitleOrder, C_Gender, C_BirthdayCalendarID, C_RemindBirthday, "
                               "C_AnniversaryCalendarID, C_RemindAnniversary, C_MailingAddressType, C_FullName, "
                               "C_FirstName, C_Company) VALUES (?, 0, ?, ?, ?, 0, 0, 0, 2, 0, 0, 0, (SELECT MIN(C_ID) FROM T_Calendar), 0, "
                               "(SELECT MIN(C_ID) FROM T_Calendar), 0, 0, ?, ?, ?)"),
                {id, 46000.5, 46000.5, QUuid::createUuid().toString(QUuid::WithBraces).toUpper(),
                 QStringLiteral("Contact %1").arg(i), QStringLiteral("First %1").arg(i), QStringLiteral("Company")});
            // There is no column list here, so the values must follow the table's column order:
            // info type, contact ID, folder ID. The bare SELECT joins through this row and would
            // miss a contact without one.
            A.Conn->ExecuteBound(QStringLiteral("INSERT INTO T_InfoFolder VALUES (?, ?, ?)"), {contactType, id, folder});
        }
        A.Conn->CommitTrans();
    }
    TBenchSide Make(const QString& AName)
    {
        TBenchSide side;
        side.Path = Dir.FilePath(AName);
        QFile::copy(QStringLiteral(PIM_TEMPLATE_FILE), side.Path);
        // QFile::copy carries the source's permissions over, so a read-only template would give a
        // copy that cannot be written.
        QFile::setPermissions(side.Path, QFile::ReadOwner | QFile::WriteOwner);
        side.Conn = std::make_unique<TqvFIBConnection>();
        side.Conn->Open(side.Path, QStringLiteral("SYSDBA"), QString(), false);
        side.File.Conn = side.Conn.get();
        side.File.GUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        side.File.FileName = AName;
        side.File.InstanceGUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        side.Conn->BeginTrans();
        // Both files are copies of one template and would otherwise share its C_GUID. The new
        // value is written to the database so that it agrees with File.GUID, which the other side
        // is given as its peer.
        side.Conn->ExecuteBound(QStringLiteral("UPDATE T_Common SET C_GUID = ?"), {side.File.GUID});
        side.Conn->CommitTrans();
        return side;
    }
    // Empties the second file and both files' synchronisation rows.
    void Reset()
    {
        // Both files lose their T_SyncInfo rows, so an iteration finds nothing there from the run
        // before. The contacts in A stay, as they are the source for the next run.
        for (TBenchSide* side : {&A, &B}) {
            side->Conn->BeginTrans();
            side->Conn->ExecuteBound(QStringLiteral("DELETE FROM T_SyncInfo"), {});
            side->Conn->CommitTrans();
        }
        B.Conn->BeginTrans();
        B.Conn->ExecuteBound(QStringLiteral("DELETE FROM T_InfoFolder WHERE C_InfoTypeID=?"),
                             {TXoDBSyncChangeSets::KindTypeID(TSyncStep::Contact)});
        B.Conn->ExecuteBound(QStringLiteral("DELETE FROM T_Contact"), {});
        // This comes after the other deletions so that it also removes any log rows they may have
        // caused.
        B.Conn->ExecuteBound(QStringLiteral("DELETE FROM T_DeleteLog"), {});
        B.Conn->CommitTrans();
    }

    // Declared before A and B, so it exists when Make asks for a path and is destroyed only after
    // both connections are gone.
    TTestDir Dir;
    TBenchSide A;
    TBenchSide B;
};

TBenchFiles& Files()
{
    // Built on the first call and shared by both contact benchmarks. They call this before their
    // timing loops, so filling the first file is not measured.
    static TBenchFiles files;
    return files;
}

// One end of the in-process link. Two ends point at each other through Peer, which must be set
// before a queued message is delivered. The ends do not own one another.
class TDirectLink : public ISyncChannel {
public:
    void SendMessage(const QString&, const QString& ACommand, const QString& AMessage) override
    {
        TDirectLink* peer = Peer;
        // The message is queued, not handed over directly, so the sender returns before the peer's
        // handler runs and the two sides do not nest inside each other's calls. The texts are
        // captured by value because the sender's strings may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [peer, ACommand, AMessage] {
                // Handler is tested on delivery, not on sending, so a message that arrives after
                // Unhook is dropped.
                if (peer->Handler)
                    peer->Handler(QStringLiteral("peer"), ACommand, AMessage);
            },
            Qt::QueuedConnection);
    }
    void Hook(TSyncMessageHandler AHandler) override { Handler = std::move(AHandler); }
    // Hook overwrites Handler and keeps no earlier one, so there is nothing to pass on to.
    void CallPrevious(const QString&, const QString&, const QString&) override {}
    void Unhook() override { Handler = nullptr; }
    TDirectLink* Peer = nullptr;
    TSyncMessageHandler Handler;
};

void BM_SyncContacts10000_Synchronizer(benchmark::State& AState)
{
    TBenchFiles& files = Files();
    for (auto _ : AState) {
        AState.PauseTiming();
        files.Reset();
        AState.ResumeTiming();
        TDirectLink la, lb;
        la.Peer = &lb;
        lb.Peer = &la;
        // Each info text is made from one file and the other file's GUID, then given to the
        // opposite synchroniser: infoB goes to the initiator, infoA to the participant. This work
        // is inside the timed part.
        const QString infoA = TXoDBSynchronizer::GetLocalDeviceInfoJSON(files.A.File, files.B.File.GUID, QString());
        const QString infoB = TXoDBSynchronizer::GetLocalDeviceInfoJSON(files.B.File, files.A.File.GUID, QString());
        TXoDBSynchronizer initiator(&la, files.A.File, {}, {}, false, infoB, TSynchronizeDirection::LocalToRemote,
                                    QStringLiteral("peer"));
        TXoDBSynchronizer participant(&lb, files.B.File, {}, {}, true, infoA, TSynchronizeDirection::LocalToRemote,
                                      QStringLiteral("peer"));
        participant.Synchronize();
        initiator.Synchronize();
        // Failure and termination count as an end too, otherwise a broken run would keep the loop
        // below going forever.
        auto ended = [](const TXoDBSynchronizer& AS) { return AS.Completed() || AS.Failed() || AS.Terminated(); };
        // Both sides live on this thread, and queued messages move only while events are
        // processed, so this loop is what drives the exchange.
        while (!ended(initiator) || !ended(participant))
            QCoreApplication::processEvents();
        if (!participant.Completed())
            AState.SkipWithError("the run failed");
    }
}

void BM_SyncContacts10000_Bare(benchmark::State& AState)
{
    TBenchFiles& files = Files();
    const int contactType = TXoDBSyncChangeSets::KindTypeID(TSyncStep::Contact);
    for (auto _ : AState) {
        AState.PauseTiming();
        files.Reset();
        AState.ResumeTiming();
        // SELECT written as JSON.
        TFbAttachment& a = files.A.Conn->Database()->Attachment();
        TFbTransaction ra = a.StartTransaction();
        // The folder GUID is selected last, after the contact's own columns. The column list and
        // the inserts below rely on that position to leave it out.
        TFbStatement select = a.Prepare(ra.Get(), QStringLiteral("SELECT t1.*, t3.C_GUID AS C_FolderGUID FROM "
                                                                 "T_Contact t1, T_InfoFolder t2, T_Folder t3 WHERE "
                                                                 "t2.C_InfoTypeID=? AND t1.C_ID=t2.C_InfoID AND "
                                                                 "t2.C_FolderID=t3.C_ID"));
        TFbMessage in(select.InputMetadata());
        in.SetValue(0, contactType, TFbTextEncoding::Utf8);
        TFbMessage out(select.OutputMetadata());
        const unsigned count = out.Count();
        std::vector<QVariantList> rows;
        QByteArray json = "[";
        TFbResultSet cursor = select.OpenCursor(ra.Get(), in.Data());
        while (cursor.FetchNext(out.Data())) {
            QVariantList row;
            if (rows.size() > 0)
                json += ',';
            json += '[';
            for (unsigned i = 0; i < count; ++i) {
                // In Firebird, blob subtype 1 is text. Blobs of other subtypes are treated as
                // binary and go into both the JSON and the kept row as null.
                const bool binary = select.OutputMetadata().Type(i) == SQL_BLOB && select.OutputMetadata().SubType(i) != 1;
                const QVariant value = out.IsNull(i) || binary ? QVariant() : out.Value(i, TFbTextEncoding::Utf8, a.Get(), ra.Get());
                if (i > 0)
                    json += ',';
                // Values that are not null are written as quoted strings, numbers included.
                json += value.isNull() ? QByteArray("null") : TqvJsonObjectWriter::QuoteString(value.toString());
                row.append(value);
            }
            json += ']';
            rows.push_back(std::move(row));
        }
        json += ']';
        cursor.Close();
        QStringList columns;
        // Stops one short to drop C_FolderGUID, which is not a column of T_Contact: with a count
        // of 5, fields 0 to 3 are kept. Writing i + 1 < count also avoids the unsigned wrap that
        // count - 1 would give at zero.
        for (unsigned i = 0; i + 1 < count; ++i)
            columns << select.OutputMetadata().Field(i);
        select.Free();
        ra.Commit();
        // Uses the JSON's size so that the compiler does not discard the text as unused.
        benchmark::DoNotOptimize(json.size());
        // Prepared inserts into the second file.
        TFbAttachment& b = files.B.Conn->Database()->Attachment();
        TFbTransaction tb = b.StartTransaction();
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // There is one mark per column, so three columns would give "?,?,?". The statement is
        // prepared once and executed again for each row.
        TFbStatement insert = b.Prepare(tb.Get(), QStringLiteral("INSERT INTO T_Contact (%1) VALUES (%2)")
                                                      .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        // The folder is looked up in the second file by info type, so no folder ID is carried over
        // from the first.
        TFbStatement link = b.Prepare(tb.Get(), QStringLiteral("INSERT INTO T_InfoFolder VALUES (?, ?, (SELECT C_ID FROM "
                                                               "T_Folder WHERE C_InfoTypeID=? AND C_IsDefault=1))"));
        TFbMessage insertIn(insert.InputMetadata());
        TFbMessage linkIn(link.InputMetadata());
        for (const QVariantList& row : rows) {
            // Count() equals the number of marks, one less than the row's length, so the trailing
            // folder GUID is never bound. The contact keeps its ID from the first file, which
            // cannot clash because Reset emptied the table.
            for (unsigned i = 0; i < insertIn.Count(); ++i)
                insertIn.SetValue(i, row[static_cast<qsizetype>(i)], TFbTextEncoding::Utf8, b.Get(), tb.Get());
            insert.Execute(tb.Get(), insertIn.Data());
            linkIn.SetValue(0, contactType, TFbTextEncoding::Utf8);
            // row[0] serves as the contact's ID, so C_ID has to be the first column that t1.*
            // returns.
            linkIn.SetValue(1, row[0], TFbTextEncoding::Utf8);
            linkIn.SetValue(2, contactType, TFbTextEncoding::Utf8);
            link.Execute(tb.Get(), linkIn.Data());
        }
        insert.Free();
        link.Free();
        // The commit is timed, as writing the rows for good is part of the work being compared.
        tb.Commit();
    }
}

void BM_KeyCheck(benchmark::State& AState)
{
    // The GUIDs are made outside the loop so that only the key check itself is timed.
    const QString a = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QString b = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    for (auto _ : AState)
        benchmark::DoNotOptimize(TXoDBSynchronizer::MakeKeyCheck(QStringLiteral("file password"), a, b));
}

BENCHMARK(BM_KeyCheck)->Unit(benchmark::kMillisecond);
// The iteration count is fixed at three, so the library does not choose one itself and repeat the
// untimed Reset many more times.
BENCHMARK(BM_SyncContacts10000_Synchronizer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SyncContacts10000_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    PrepareTestEnvironment();
    // The link posts its messages through QCoreApplication::instance(), so these benchmarks need
    // an application object, though no widgets.
    return RunBenchProgram(argc, argv, TBenchApplication::Core);
}
