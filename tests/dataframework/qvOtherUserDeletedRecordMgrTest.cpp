/*
 * Runs the lookup of records deleted by other users against a real Firebird database. The fixture
 * fills a table with 1200 numbered rows, some of them flagged, and opens a second connection that
 * logs the SQL of its reads before passing them on. The tests hand key lists to the lookup through
 * that connection, then compare both the keys it answers and the statements it sent, so slicing
 * and skipped reads are checked as well as results. The last test needs no database: it swaps in a
 * recording user interface and compares the message texts.
 */
#include "FbConnectionFixture.h"
#include "LiveTestSupport.h"
#include "qvOtherUserDeletedRecordMgr.h"

#include <gtest/gtest.h>

namespace {

// The Firebird connection, counting the keys of every read it is asked for.
class TRecordingConnection : public TqvFIBConnection {
public:
    IDataSetSourcePtr ExecuteReader(const QString& ASQL) override
    {
        // The text is logged before the real read, so a statement that raises is in the list too.
        Reads << ASQL;
        return TqvFIBConnection::ExecuteReader(ASQL);
    }
    QStringList Reads;
};

// The number of keys in the IN list of a statement.
int KeysInList(const QString& ASQL)
{
    // For "in (1,2,3)" the list starts 4 characters after the match and ends at the last bracket,
    // giving "1,2,3" and so 3 keys. An empty list would count as 1, because splitting an empty
    // text gives one empty part.
    const qsizetype open = ASQL.indexOf(QLatin1String("in ("));
    const qsizetype close = ASQL.lastIndexOf(QLatin1Char(')'));
    return static_cast<int>(ASQL.mid(open + 4, close - open - 4).split(QLatin1Char(',')).size());
}

class DeletedByOtherUserTest : public FbConnectionTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the database behind Exec and FPath is its work.
        FbConnectionTest::SetUp();
        // Keys 1..1200 exist; every 100th has its deleted flag set; 1201.. are gone.
        Exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1200) DO BEGIN "
                            "INSERT INTO T_Item (C_ID, C_Flag) VALUES (:I, IIF(MOD(:I, 100) = 0, 1, 0)); I = I + 1; "
                            "END END"));
        FReader.Open(FPath, QString(), QString(), false);
    }
    void TearDown() override
    {
        FReader.Close();
        FbConnectionTest::TearDown();
    }

    TRecordingConnection FReader;
};

TEST_F(DeletedByOtherUserTest, ManyKeysAreReadInSlicesOf500)
{
    TIntegerDynArray keys;
    for (int i = 1; i <= 1200; ++i)
        keys << i;
    const TIntegerDynArray deleted = TOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(
        &FReader, QStringLiteral("T_Item"), keys, QStringLiteral("C_ID"), QStringLiteral("C_Flag"));
    // 1200 keys at 500 to a statement make 500 + 500 + 200.
    ASSERT_EQ(FReader.Reads.size(), 3);
    EXPECT_EQ(KeysInList(FReader.Reads[0]), 500);
    EXPECT_EQ(KeysInList(FReader.Reads[1]), 500);
    EXPECT_EQ(KeysInList(FReader.Reads[2]), 200);
    EXPECT_TRUE(FReader.Reads[0].startsWith(QLatin1String("SELECT * FROM T_Item WHERE C_ID in (1,2,3,")));
    TIntegerDynArray flagged;
    for (int i = 100; i <= 1200; i += 100)
        flagged << i;
    EXPECT_EQ(deleted, flagged);
}

TEST_F(DeletedByOtherUserTest, GoneAndFlaggedRowsCountAsDeletedTheNullKeyNever)
{
    // 1300 lies past the last row, so it is gone, and 200 is flagged; 5 and 7 exist unflagged. The
    // answer keeps the order of the input and its duplicates, so 1300 comes back twice.
    const TIntegerDynArray keys = {1300, 5, NullID, 200, 1300, 7};
    EXPECT_EQ(TOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(
                  &FReader, QStringLiteral("T_Item"), keys, QStringLiteral("C_ID"), QStringLiteral("C_Flag")),
              (TIntegerDynArray{1300, 200, 1300}));
    // Without a flag column only gone rows count.
    EXPECT_EQ(TOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(&FReader, QStringLiteral("T_Item"), keys,
                                                                         QStringLiteral("C_ID"), QString()),
              (TIntegerDynArray{1300, 1300}));
    for (const QString& sql : FReader.Reads)
        EXPECT_FALSE(sql.contains(QString::number(NullID))) << sql.toStdString();

    // Clearing the log lets the final check prove that the two calls below, which have just the
    // null key, send no statement.
    FReader.Reads.clear();
    EXPECT_TRUE(TOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(
                    &FReader, QStringLiteral("T_Item"), {NullID}, QStringLiteral("C_ID"), QStringLiteral("C_Flag"))
                    .isEmpty());
    EXPECT_FALSE(TOtherUserDeletedRecordMgr::RecordHasDeletedByOtherUser(
        &FReader, QStringLiteral("T_Item"), NullID, QStringLiteral("C_ID"), QStringLiteral("C_Flag")));
    EXPECT_TRUE(FReader.Reads.isEmpty());

    struct TCase {
        int32_t Key;
        QString Flag;
        bool Expected;
    };
    const QList<TCase> cases = {
        {5, "C_Flag", false}, {200, "C_Flag", true}, {200, "", false}, {1300, "C_Flag", true}, {1300, "", true}};
    for (const TCase& c : cases)
        EXPECT_EQ(TOtherUserDeletedRecordMgr::RecordHasDeletedByOtherUser(&FReader, QStringLiteral("T_Item"), c.Key,
                                                                          QStringLiteral("C_ID"), c.Flag),
                  c.Expected)
            << c.Key << " " << c.Flag.toStdString();
    // A single key is read with an equality instead of an IN list; 1300 is the key of the last
    // case.
    EXPECT_EQ(FReader.Reads.last(), "SELECT * FROM T_Item WHERE C_ID = 1300");
}

TEST(DeletedByOtherUser, TheMessagesComeFromTheLibraryTexts)
{
    auto ui = std::make_shared<TRecordingDataUI>();
    TScopedDataUI scope(ui);
    TOtherUserDeletedRecordMgr::ShowInfoOfRecordHasDeletedByOtherUser();
    TOtherUserDeletedRecordMgr::ShowInfoOfSomeRecordsHasDeletedByOtherUser();
    EXPECT_EQ(ui->Messages, (QStringList{"This item has been deleted by other user.",
                                         "Some items have been deleted by other user."}));
}

} // namespace
