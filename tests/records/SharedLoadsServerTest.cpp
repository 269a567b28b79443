// Loads on a file served by a real Firebird server while another client saves
// the same record. The engine may collect a record's old version, and the
// blobs only that version held, as soon as no transaction can still see it:
// a read-committed read that fetched the row and then reads its blobs would
// find them gone. A record's load reads its row and blobs in one snapshot, so
// it sees one version whole; any other read that meets a blob collected
// under it reads again, and tells the user in the program's words when that
// read meets it too, never in the engine's.
//
// The other client's save and the collection happen between the fetch of
// the row and the read of its blobs (TqvFIBConnection::SetFetchedRowHook):
// the other client commits a new version, and a third attachment reads the
// row, which has the engine collect the old one at once.

#include "Note.h"
#include "ServedFileScope.h"
#include "XoDBFileTestSupport.h"
#include "qvMultiLang.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SharedLoadsServerTest : public TXoDBFileTest {
protected:
    // A note of the administrator's ("Plan", its text "Version 1"), the file
    // served, the program logged in as ALICE; BOB is the other client.
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        const QString path = MakeFile(QStringLiteral("Shared.cvqw"));
        DBFile().Open(path, QString());
        TDomainObjectPtr<TNote> note = TNote::Create(NullID, false);
        note->SetTitle(QStringLiteral("Plan"));
        note->SetContentPlainText(QStringLiteral("Version 1"));
        note->Save();
        FNote = note->Key();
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
    // What became of the version a save replaced.
    enum class TOldVersion { Collected, Held, Kept };
    // BOB saves the note as version AVersion ("Plan <n>", "Version <n>") and
    // commits; then the administrator reads the row until the engine has
    // removed the version before, its blob with it (Collected), or sees that
    // a transaction that may still read that version holds it (Held: the
    // engine's oldest snapshot is not past BOB's save). Kept: neither within
    // 30 seconds.
    TOldVersion OtherClientSaves(int AVersion)
    {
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
            if (NotesPurged() > before)
                return TOldVersion::Collected;
            if (oldestSnapshot <= saving)
                return TOldVersion::Held;
        } while (!deadline.hasExpired());
        return TOldVersion::Kept;
    }

    int32_t FNote = NullID;
    std::unique_ptr<TServedFileScope> FServed;
    std::unique_ptr<TqvFIBConnection> FOther;
};

// A note loaded while another client saves it, between the fetch of its row
// and the read of its text, comes whole as it was when the load began: the
// title and the text of the same version.
TEST_F(SharedLoadsServerTest, ALoadSeesOneVersionOfTheRecordWholeWhileAnotherClientSavesIt)
{
    TOldVersion old = TOldVersion::Kept;
    bool saved = false;
    TqvFIBConnection::SetFetchedRowHook([&](const QString& ASelectSQL) {
        if (saved || !ASelectSQL.contains(QStringLiteral("_Note "), Qt::CaseInsensitive))
            return;
        saved = true;
        old = OtherClientSaves(2);
    });
    TDomainObjectPtr<TNote> note;
    try {
        note = TNote::Create(FNote, false);
    } catch (const std::exception& e) {
        FAIL() << "the load failed: " << e.what();
    }
    TqvFIBConnection::SetFetchedRowHook({});
    ASSERT_TRUE(saved);
    EXPECT_EQ(old, TOldVersion::Held) << "the load's version was not held";
    EXPECT_EQ(note->Title(), QStringLiteral("Plan"));
    EXPECT_EQ(note->ContentPlainText(), QStringLiteral("Version 1"));

    // The next load sees the other client's version.
    note = TNote::Create(FNote, false);
    EXPECT_EQ(note->Title(), QStringLiteral("Plan 2"));
    EXPECT_EQ(note->ContentPlainText(), QStringLiteral("Version 2"));
}

// A read of rows outside a load (a list) that meets a blob collected under it
// reads again and gets the version now stored; one that meets it again is
// told in the program's words, never in the engine's.
TEST_F(SharedLoadsServerTest, AReadThatMeetsACollectedBlobReadsAgainOrSaysSoInTheProgramsWords)
{
    const QString sql =
        QStringLiteral("SELECT C_Title, C_ContentPlainText FROM V_Note WHERE C_ID = %1 AND 'list' = 'list'").arg(FNote);
    const struct {
        const char* Name;
        int Races; // the fetches of the list's row that another save meets
        QString Text;
    } cases[] = {
        {"once: read again", 1, QStringLiteral("Version 2")},
        {"on every read", 1000, QString()},
    };
    int version = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int races = 0;
        int collected = 0;
        TqvFIBConnection::SetFetchedRowHook([&](const QString& ASelectSQL) {
            if (ASelectSQL == sql && races < c.Races) {
                ++races;
                collected += OtherClientSaves(++version) == TOldVersion::Collected ? 1 : 0;
            }
        });
        QString text;
        QString error;
        try {
            IDataSetSourcePtr rows = DBFile().Conn()->ExecuteQuery(sql, TqvDataSetType::dstReader);
            rows->First();
            text = rows->Fields()[1]->AsString();
        } catch (const EqvDBException& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QStringLiteral("not the program's: ") + QString::fromUtf8(e.what());
        }
        TqvFIBConnection::SetFetchedRowHook({});
        EXPECT_EQ(collected, races) << "the engine kept an old version: the race was not staged";
        if (c.Text.isEmpty()) {
            EXPECT_EQ(races, 2) << "read again once";
            EXPECT_EQ(error, TqvRSStore::Sole()->RecordChangedWhileReading());
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(text, QStringLiteral("Version %1").arg(version));
        }
    }
}

} // namespace
