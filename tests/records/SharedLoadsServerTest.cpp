// Loads on a file served by a real Firebird server while another client saves
// the same record. A row read in the read-committed reading transaction comes
// whole from one version (a version's blobs never change), but the engine may
// collect that version, its blobs with it, as soon as no transaction can
// still see it: a read that fetched the row and then reads its blobs would
// find them gone. Such a read runs again in a snapshot, which keeps what it
// reads, so a record's load and a list's read come whole from one version
// and never fail for it; a read whose first rows already went to its caller
// says so in the program's words, never in the engine's.
//
// The other client's save and the collection happen between the fetch of
// the row and the read of its blobs (TqvFIBConnection::SetFetchedRowHook):
// the other client commits a new version, and an attachment of the
// administrator's reads the row, which has the engine collect the old one.

#include "Note.h"
#include "ServedFileScope.h"
#include "XoDBFileTestSupport.h"
#include "qvMultiLang.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// What became of the version a save replaced.
enum class TOldVersion { Collected, Held, Kept };

void PrintTo(TOldVersion AOld, std::ostream* AOut)
{
    *AOut << (AOld == TOldVersion::Collected ? "collected" : AOld == TOldVersion::Held ? "held" : "kept");
}

class SharedLoadsServerTest : public TXoDBFileTest {
protected:
    // A note of the administrator's ("Plan 1", its text "Version 1") and
    // another one made after it, the file served, the program logged in as
    // ALICE; BOB is the other client.
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        const QString path = MakeFile(QStringLiteral("Shared.cvqw"));
        DBFile().Open(path, QString());
        TDomainObjectPtr<TNote> note = TNote::Create(NullID, false);
        note->SetTitle(QStringLiteral("Plan 1"));
        note->SetContentPlainText(QStringLiteral("Version 1"));
        note->Save();
        FNote = note->Key();
        note = TNote::Create(NullID, false);
        note->SetTitle(QStringLiteral("Other"));
        note->SetContentPlainText(QStringLiteral("Other text"));
        note->Save();
        note.reset();
        DBFile().Close({}, false, false);
        FServed = std::make_unique<TServedFileScope>(path);
        ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
        FServed->AdminExec([](TqvFIBConnection& AAdmin) {
            TServedFileScope::AddStandardUser(AAdmin, 2, QStringLiteral("ALICE"));
            TServedFileScope::AddStandardUser(AAdmin, 3, QStringLiteral("BOB"));
        });
        ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(QStringLiteral("ALICE")));
        FOther = std::make_unique<TqvFIBConnection>(true);
        FOther->Open(FServed->DataSource(), QStringLiteral("BOB"), QStringLiteral("BOB-pw"), false);
    }
    void TearDown() override
    {
        TqvFIBConnection::SetFetchedRowHook({});
        if (FOther)
            FOther->Close();
        FOther.reset();
        FServed.reset();
        TXoDBFileTest::TearDown();
    }

    // The old versions of notes the engine has removed so far (its purges of
    // T_Note's rows, by every attachment and its collector).
    int64_t NotesPurged() const
    {
        int64_t purged = 0;
        FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
            IDataSetSourcePtr stats = AAdmin.ExecuteQuery(
                QStringLiteral("SELECT SUM(R.MON$RECORD_PURGES) FROM MON$TABLE_STATS T JOIN MON$RECORD_STATS R ON "
                               "R.MON$STAT_ID = T.MON$RECORD_STAT_ID WHERE T.MON$STAT_GROUP = 0 AND "
                               "T.MON$TABLE_NAME = 'T_NOTE'"),
                TqvDataSetType::dstReader);
            stats->First();
            purged = stats->Eof() || stats->Fields()[0]->IsNull() ? 0 : stats->Fields()[0]->AsLargeInt();
        });
        return purged;
    }
    // BOB saves the note as version AVersion ("Plan <n>", "Version <n>") and
    // commits; then the administrator reads the row until the engine has
    // removed the version before, its blob with it (Collected), or sees that
    // a transaction that may still read that version holds it (Held: the
    // engine's oldest snapshot is not past BOB's save). Kept: neither within
    // 30 seconds.
    TOldVersion OtherClientSaves(int AVersion)
    {
        // The administrator's reads meanwhile are no race of their own.
        const TRacing racing(FRacing);
        const int64_t before = NotesPurged();
        int64_t saving = 0;
        {
            TqvTransactionScope trans(*FOther);
            FOther->ExecuteNonQuery(QStringLiteral("UPDATE V_Note SET C_Title = 'Plan %1', C_ContentPlainText = "
                                                   "'Version %1' WHERE C_ID = %2")
                                        .arg(AVersion)
                                        .arg(FNote));
            IDataSetSourcePtr current = FOther->ExecuteQuery(
                QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"), TqvDataSetType::dstReader);
            current->First();
            saving = current->Fields()[0]->AsLargeInt();
            trans.Commit();
        }
        return OldVersionAfter(saving, before);
    }
    // Has the administrator read the row until the engine has removed the
    // version that the save in transaction ASaving replaced (ABefore: the
    // purges before), or sees that a transaction holds it.
    TOldVersion OldVersionAfter(int64_t ASaving, int64_t ABefore)
    {
        const TRacing racing(FRacing);
        const QDeadlineTimer deadline(30000);
        do {
            int64_t oldestSnapshot = 0;
            FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
                AAdmin.ExecuteQuery(QStringLiteral("SELECT C_ContentPlainText FROM T_Note WHERE C_ID = %1").arg(FNote),
                                    TqvDataSetType::dstReader);
                IDataSetSourcePtr header = AAdmin.ExecuteQuery(
                    QStringLiteral("SELECT MON$OLDEST_SNAPSHOT FROM MON$DATABASE"), TqvDataSetType::dstReader);
                header->First();
                oldestSnapshot = header->Fields()[0]->AsLargeInt();
            });
            if (NotesPurged() > ABefore)
                return TOldVersion::Collected;
            if (oldestSnapshot <= ASaving)
                return TOldVersion::Held;
        } while (!deadline.hasExpired());
        return TOldVersion::Kept;
    }

    // The program's read of a list's row: its title and text; none when
    // the read fails (a failure of the test).
    static QStringList ReadRow(const QString& ASQL)
    {
        try {
            IDataSetSourcePtr rows = TXoDBFileBase::Sole()->Conn()->ExecuteQuery(ASQL, TqvDataSetType::dstReader);
            rows->First();
            return {rows->Fields()[0]->AsString(), rows->Fields()[1]->AsString()};
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the read failed: " << e.what();
        }
        return {};
    }
    // Whether a save of OtherClientSaves is under way.
    struct TRacing {
        explicit TRacing(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TRacing() { Flag = false; }
        bool& Flag;
    };
    bool FRacing = false;
    int32_t FNote = NullID;
    std::unique_ptr<TServedFileScope> FServed;
    std::unique_ptr<TqvFIBConnection> FOther;
};

// A note loaded while another client saves it, between the fetch of its row
// and the read of its text, comes whole: the title and the text of one
// version, the one stored when its last read began. When the other client
// saves again during that read too, the version it reads is held for it.
TEST_F(SharedLoadsServerTest, ALoadWhileAnotherClientSavesTheRecordSeesOneVersionWhole)
{
    const struct {
        const char* Name;
        int Races; // the fetches of the note's row that another save meets
        QList<TOldVersion> Old;
    } cases[] = {
        {"a save between the fetch and the text", 1, {TOldVersion::Collected}},
        {"a save at every fetch", 1000, {TOldVersion::Collected, TOldVersion::Held}},
    };
    int version = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int loaded = version + 1;
        QList<TOldVersion> old;
        TqvFIBConnection::SetFetchedRowHook([&](const QString& ASelectSQL) {
            if (!FRacing && old.size() < c.Races && ASelectSQL.contains(QStringLiteral("V_Note "), Qt::CaseInsensitive))
                old << OtherClientSaves(++version);
        });
        TDomainObjectPtr<TNote> note;
        try {
            note = TNote::Create(FNote, false);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the load failed: " << e.what();
        }
        TqvFIBConnection::SetFetchedRowHook({});
        EXPECT_EQ(old, c.Old) << "the race was not staged";
        ASSERT_TRUE(note);
        EXPECT_EQ(note->Title(), QStringLiteral("Plan %1").arg(loaded));
        EXPECT_EQ(note->ContentPlainText(), QStringLiteral("Version %1").arg(loaded));
    }
}

// A read of rows outside a load (a list) that meets a blob collected under it
// comes whole from one version too; one whose earlier rows already went to
// its caller cannot read again and says so in the program's words, never in
// the engine's.
TEST_F(SharedLoadsServerTest, AReadOfRowsThatMeetsACollectedBlobReadsAgainOrSaysSoInTheProgramsWords)
{
    int version = 1;
    {
        SCOPED_TRACE("a list");
        const QString sql = QStringLiteral("SELECT C_Title, C_ContentPlainText FROM V_Note WHERE C_ID = %1").arg(FNote);
        QList<TOldVersion> old;
        TqvFIBConnection::SetFetchedRowHook([&](const QString& ASelectSQL) {
            if (!FRacing && ASelectSQL == sql && old.size() < 1000)
                old << OtherClientSaves(++version);
        });
        const QStringList row = ReadRow(sql);
        TqvFIBConnection::SetFetchedRowHook({});
        EXPECT_EQ(old, (QList<TOldVersion>{TOldVersion::Collected, TOldVersion::Held}));
        EXPECT_EQ(row, (QStringList{QStringLiteral("Plan 2"), QStringLiteral("Version 2")}));
    }
    {
        // A save of BOB's that began before the program's transaction: that
        // transaction does not keep the version BOB's save replaces.
        SCOPED_TRACE("a read in a transaction");
        const QString sql = QStringLiteral("SELECT C_Title, C_ContentPlainText FROM V_Note WHERE C_ID = %1 AND 1 = 1")
                                .arg(FNote);
        const int64_t before = NotesPurged();
        TqvTransactionScope bob(*FOther);
        FOther->ExecuteNonQuery(
            QStringLiteral("UPDATE V_Note SET C_Title = 'Plan %1', C_ContentPlainText = 'Version %1' WHERE C_ID = %2")
                .arg(++version)
                .arg(FNote));
        IDataSetSourcePtr current = FOther->ExecuteQuery(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"),
                                                         TqvDataSetType::dstReader);
        current->First();
        const int64_t saving = current->Fields()[0]->AsLargeInt();
        TqvTransactionScope transaction(*DBFile().Conn());
        QList<TOldVersion> old;
        TqvFIBConnection::SetFetchedRowHook([&](const QString& ASelectSQL) {
            if (!FRacing && ASelectSQL == sql && old.isEmpty()) {
                bob.Commit();
                old << OldVersionAfter(saving, before);
            }
        });
        const QStringList row = ReadRow(sql);
        TqvFIBConnection::SetFetchedRowHook({});
        transaction.Commit();
        EXPECT_EQ(old, QList<TOldVersion>{TOldVersion::Collected});
        EXPECT_EQ(row, (QStringList{QStringLiteral("Plan %1").arg(version), QStringLiteral("Version %1").arg(version)}));
    }
    {
        SCOPED_TRACE("rows handed to the caller one by one");
        const QString sql = QStringLiteral("SELECT C_Title, C_ContentPlainText FROM V_Note ORDER BY C_ID DESC");
        int fetched = 0;
        QList<TOldVersion> old;
        TqvFIBConnection::SetFetchedRowHook([&](const QString& ASelectSQL) {
            // The note is the second row: the first went to the caller.
            if (!FRacing && ASelectSQL == sql && ++fetched == 2)
                old << OtherClientSaves(++version);
        });
        QStringList titles;
        QString error;
        auto* fib = dynamic_cast<TqvFIBConnection*>(DBFile().Conn());
        ASSERT_TRUE(fib);
        try {
            fib->ExecuteBound(sql, {}, [&](const QVariantList& ARow) { titles << ARow.value(0).toString(); });
        } catch (const EqvDBException& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QStringLiteral("not the program's: ") + QString::fromUtf8(e.what());
        }
        TqvFIBConnection::SetFetchedRowHook({});
        EXPECT_EQ(old, QList<TOldVersion>{TOldVersion::Collected});
        EXPECT_EQ(titles, QStringList{QStringLiteral("Other")});
        EXPECT_EQ(error, TqvRSStore::Sole()->RecordChangedWhileReading());
    }
}

} // namespace
