// The owning layer over the Firebird interface: values of every column type in
// and out, errors with their codes, and clean-up in any order.

#include "FbClient.h"

#include "DateTimeCore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

namespace {

// The UTF8 database character set decides how text columns are sized: a VARCHAR(10) made here
// holds ten characters in up to 40 bytes. The connection character set is UTF8 too, which is why
// the tests pass TFbTextEncoding::Utf8. The attachment comes back open, and the caller owns it.
TFbAttachment CreateDatabase(const QString& APath)
{
    TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
    dpb.String(isc_dpb_user_name, QByteArrayLiteral("SYSDBA"))
        .String(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"))
        .String(isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"))
        .Int(isc_dpb_sql_dialect, 3)
        .Int(isc_dpb_page_size, 8192);
    return TFbAttachment::Create(APath, dpb);
}

class FbClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.IsValid());
        FAtt = CreateDatabase(FDir.FilePath(QStringLiteral("client.fdb")));
        // The table is committed in a transaction of its own, because later transactions can
        // prepare statements against it only once it is committed.
        TFbTransaction ddl = FAtt.StartTransaction();
        FAtt.ExecuteImmediate(
            ddl.Get(),
            QStringLiteral(
                "CREATE TABLE T_ALL (C_ID INTEGER NOT NULL PRIMARY KEY, C_SMALL SMALLINT, C_BIG BIGINT, "
                "C_MONEY NUMERIC(9,2), C_DOUBLE DOUBLE PRECISION, C_FLOAT FLOAT, C_STAMP TIMESTAMP, C_DATE DATE, "
                "C_TIME TIME, C_NAME VARCHAR(10), C_GUID CHAR(38), C_RAW CHAR(4) CHARACTER SET OCTETS, "
                "C_MEMO BLOB SUB_TYPE TEXT, C_DATA BLOB SUB_TYPE BINARY, C_FLAG BOOLEAN)"));
        ddl.Commit();
    }

    // Inserts one row through a prepared statement; answers the values read back.
    std::vector<QVariant> RoundTrip(const std::vector<QVariant>& AValues)
    {
        // Values are written in one transaction and read in another, so what comes back was really
        // stored. SetValue and Value also get the attachment and the transaction, which blob
        // columns need: their content travels separately from the message, and a blob must be
        // created in the transaction that inserts it.
        TFbTransaction tra = FAtt.StartTransaction();
        TFbStatement insert = FAtt.Prepare(tra.Get(), QStringLiteral("INSERT INTO T_ALL VALUES (?, ?, ?, ?, ?, ?, ?, "
                                                                     "?, ?, ?, ?, ?, ?, ?, ?)"));
        TFbMessage in(insert.InputMetadata());
        // Values are matched to columns by position, in the order of CREATE TABLE. The vector
        // needs all 15 entries, as at() throws on a shorter one.
        for (unsigned i = 0; i < in.Count(); ++i)
            in.SetValue(i, AValues.at(i), TFbTextEncoding::Utf8, FAtt.Get(), tra.Get());
        insert.Execute(tra.Get(), in.Data());
        EXPECT_EQ(insert.AffectedRecords(), 1u);
        tra.Commit();

        TFbTransaction read = FAtt.StartTransaction();
        TFbStatement select = FAtt.Prepare(read.Get(), QStringLiteral("SELECT * FROM T_ALL WHERE C_ID = ?"));
        TFbMessage key(select.InputMetadata());
        key.SetValue(0, AValues.at(0), TFbTextEncoding::Utf8);
        TFbMessage row(select.OutputMetadata());
        TFbResultSet rs = select.OpenCursor(read.Get(), key.Data());
        std::vector<QVariant> result;
        if (rs.FetchNext(row.Data())) {
            for (unsigned i = 0; i < row.Count(); ++i)
                result.push_back(row.Value(i, TFbTextEncoding::Utf8, FAtt.Get(), read.Get()));
        }
        // C_ID is the primary key, so a second row is impossible. If even the first fetch found
        // nothing, the result stays empty and the size checks of the callers fail.
        EXPECT_FALSE(rs.FetchNext(row.Data()));
        rs.Close();
        return result;
    }

    // FAtt is declared after FDir and so is destroyed first, which lets go of the database file
    // before its directory object ends.
    TTestDir FDir;
    TFbAttachment FAtt;
};

} // namespace

TEST_F(FbClientTest, EveryColumnTypeRoundTrips)
{
    // 70000 bytes are more than the 65535 one blob segment can hold, so the value has to be moved
    // in pieces. The pattern repeats every 253 bytes, out of step with any power of two, so a lost
    // or swapped piece shows up; its zero bytes reveal code that stops at a terminator.
    QByteArray binary(70000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i % 253);
    // Each repeat is 10 characters but 18 bytes in UTF-8, 54000 bytes in all. A piece may end
    // inside a character, so decoding piece by piece would damage the text.
    const QString memo = QString(QStringLiteral("Grüße 日本語 ")).repeated(3000);
    const double stamp = EncodeDateTime(2024, 3, 5, 7, 8, 9, 123);
    // Several values sit at a limit: -32768 is the lowest SMALLINT, 1234567.89 uses all nine
    // digits of NUMERIC(9,2), and the GUID fills its 38 characters, so no padding comes back. The
    // Cyrillic text has 7 characters in 13 bytes, which fails if the column's 10 is taken as
    // bytes.
    const std::vector<QVariant> values = {1,
                                          -32768,
                                          qint64(-9223372036854775807LL),
                                          1234567.89,
                                          1.0 / 3,
                                          2.5,
                                          stamp,
                                          EncodeDate(1601, 1, 1),
                                          EncodeTime(23, 59, 59, 999),
                                          QStringLiteral("Привет!"),
                                          QStringLiteral("{0AF3B7C5-1111-2222-3333-444455556666}"),
                                          QByteArray("\x00\x01\xFF\x7F", 4),
                                          memo,
                                          binary,
                                          true};
    const std::vector<QVariant> back = RoundTrip(values);
    ASSERT_EQ(back.size(), values.size());
    EXPECT_EQ(back[0].toInt(), 1);
    EXPECT_EQ(back[1].toInt(), -32768);
    EXPECT_EQ(back[2].toLongLong(), -9223372036854775807LL);
    // The money value passes through a scaled integer, 123456789 with two decimals, so a tiny
    // rounding difference is allowed. The doubles below must match exactly.
    EXPECT_DOUBLE_EQ(back[3].toDouble(), 1234567.89);
    EXPECT_EQ(back[4].toDouble(), 1.0 / 3);
    EXPECT_EQ(back[5].toDouble(), 2.5);
    EXPECT_EQ(back[6].toDouble(), stamp);
    EXPECT_EQ(back[7].toDouble(), EncodeDate(1601, 1, 1));
    EXPECT_EQ(back[8].toDouble(), EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(back[9].toString(), QStringLiteral("Привет!"));
    EXPECT_EQ(back[10].toString(), QStringLiteral("{0AF3B7C5-1111-2222-3333-444455556666}"));
    // The type is checked as well, since toByteArray would also convert a string and hide an
    // OCTETS column read as text.
    EXPECT_EQ(back[11].metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(back[11].toByteArray(), QByteArray("\x00\x01\xFF\x7F", 4));
    EXPECT_EQ(back[12].toString(), memo);
    EXPECT_EQ(back[13].toByteArray(), binary);
    EXPECT_EQ(back[14].toBool(), true);
}

TEST_F(FbClientTest, NullsAndEmptyValuesStayApart)
{
    // Default QVariants stand for NULL. Positions 9 and 12 are C_NAME and C_MEMO, so the
    // distinction is tested for text inside the message and for text in a blob.
    std::vector<QVariant> values(15);
    values[0] = 2;
    values[9] = QString(QLatin1String(""));
    values[12] = QString(QLatin1String(""));
    const std::vector<QVariant> back = RoundTrip(values);
    ASSERT_EQ(back.size(), 15u);
    for (unsigned i = 1; i < back.size(); ++i) {
        if (i == 9 || i == 12) {
            EXPECT_FALSE(back[i].isNull()) << i;
            EXPECT_TRUE(back[i].toString().isEmpty()) << i;
        } else {
            EXPECT_TRUE(back[i].isNull()) << i;
        }
    }
}

TEST_F(FbClientTest, ValuesThatDoNotFitRaiseBeforeAnythingIsWritten)
{
    TFbTransaction tra = FAtt.StartTransaction();
    TFbStatement insert = FAtt.Prepare(
        tra.Get(), QStringLiteral("INSERT INTO T_ALL (C_ID, C_SMALL, C_NAME, C_STAMP) VALUES (?, ?, ?, ?)"));
    TFbMessage in(insert.InputMetadata());
    in.SetValue(0, 1, TFbTextEncoding::Utf8);
    // The SMALLINT maximum is 32767.
    EXPECT_THROW(in.SetValue(1, 40000, TFbTextEncoding::Utf8), EConvertError);
    EXPECT_THROW(in.SetValue(1, QStringLiteral("twelve"), TFbTextEncoding::Utf8), EConvertError);
    // Ten characters fit, eleven do not, whatever their byte length.
    EXPECT_NO_THROW(in.SetValue(2, QStringLiteral("日本語日本語日本語日"), TFbTextEncoding::Utf8));
    // Eleven characters of three bytes make 33 bytes, which fit the 40 of the buffer. SetValue
    // therefore accepts them, and only the engine, counting characters, refuses at Execute.
    in.SetValue(2, QStringLiteral("日本語日本語日本語日本"), TFbTextEncoding::Utf8);
    EXPECT_THROW(insert.Execute(tra.Get(), in.Data()), EFirebirdError);
    // A text longer than the column's bytes is refused before it reaches the engine.
    EXPECT_THROW(in.SetValue(2, QString(41, QLatin1Char('x')), TFbTextEncoding::Utf8), EConvertError);
    // Day 6000000 lies far beyond 9999-12-31, which is day 2958465.
    EXPECT_THROW(in.SetValue(3, 3000000.0 * 2, TFbTextEncoding::Utf8), EConvertError);
    // NaN compares false with everything, so a plain check against lower and upper limits can let
    // it through.
    EXPECT_THROW(in.SetValue(3, std::nan(""), TFbTextEncoding::Utf8), EConvertError);
}

TEST_F(FbClientTest, EngineErrorsCarryTheirCodesAndText)
{
    TFbTransaction tra = FAtt.StartTransaction();
    try {
        // Preparing already parses the text, so the error comes without any execution.
        FAtt.Prepare(tra.Get(), QStringLiteral("SELEKT * FROM T_ALL"));
        FAIL() << "no error";
    } catch (const EFirebirdError& e) {
        EXPECT_EQ(e.SQLCode(), -104);
        EXPECT_TRUE(e.HasErrorCode(isc_dsql_error));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("SELEKT"))) << e.what();
        EXPECT_FALSE(e.IsLostConnection());
    }
    try {
        // This statement parses well and fails only when run, because the key column is NOT NULL.
        FAtt.ExecuteImmediate(tra.Get(), QStringLiteral("INSERT INTO T_ALL (C_ID) VALUES (NULL)"));
        FAIL() << "no error";
    } catch (const EFirebirdError& e) {
        EXPECT_TRUE(e.HasErrorCode(isc_not_valid)) << e.what();
    }
    // The transaction is still usable after statement errors.
    FAtt.ExecuteImmediate(tra.Get(), QStringLiteral("INSERT INTO T_ALL (C_ID) VALUES (5)"));
    tra.Commit();
}

TEST_F(FbClientTest, StatementsAndCursorsMayOutliveTheirAttachment)
{
    // Statements and cursors still open when the attachment goes: nothing raises,
    // nothing crashes, and the database can be dropped afterwards.
    {
        // Both statements are still prepared when Detach runs. Their destructors follow at the
        // closing brace, insert before select and the transaction last, and must cope with an
        // attachment that is gone.
        TFbTransaction tra = FAtt.StartTransaction();
        TFbStatement select = FAtt.Prepare(tra.Get(), QStringLiteral("SELECT C_ID FROM T_ALL"));
        TFbResultSet rs = select.OpenCursor(tra.Get(), nullptr);
        TFbStatement insert = FAtt.Prepare(tra.Get(), QStringLiteral("INSERT INTO T_ALL (C_ID) VALUES (?)"));
        rs.Close();
        tra.Commit();
        FAtt.Detach();
    }
    TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
    dpb.String(isc_dpb_user_name, QByteArrayLiteral("SYSDBA"));
    TFbAttachment again = TFbAttachment::Attach(FDir.FilePath(QStringLiteral("client.fdb")), dpb);
    // The engine refuses to drop a database that others are attached to, so this also shows that
    // Detach ended the first attachment.
    again.DropDatabase();
    EXPECT_FALSE(QFile::exists(FDir.FilePath(QStringLiteral("client.fdb"))));
}

TEST(FbTimestamp, ConvertsTDateTimeBothWays)
{
    struct TCase {
        double Value;
        double Expected;
    };
    // For negative values the fraction still counts forward from midnight: -1.25 is day -1 plus
    // 0.25, whereas rounding down to -2 would give 18:00 a day earlier. In the last case 1e-10 of
    // a day is about 9 microseconds, less than half the engine's 100 microsecond unit, so the time
    // rounds to a full day and must carry into the date.
    const TCase cases[] = {
        {0.0, 0.0},
        {45000.5, 45000.5},
        {-1.25, -1.25}, // 1899-12-29 06:00
        {EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)},
        {EncodeDate(1, 1, 1), EncodeDate(1, 1, 1)},
        {1.0 - 1e-10, 1.0}, // rounds up to the next midnight
    };
    for (const TCase& c : cases) {
        ISC_DATE date;
        ISC_TIME time;
        DateTimeToFbTimestamp(c.Value, date, time);
        EXPECT_EQ(FbTimestampToDateTime(date, time), c.Expected) << c.Value;
    }
    ISC_DATE date;
    ISC_TIME time;
    // The limits are exact at the lower end: 0001-01-01 converts above, and the day before it
    // raises.
    EXPECT_THROW(DateTimeToFbTimestamp(EncodeDate(1, 1, 1) - 1, date, time), EConvertError);
    EXPECT_THROW(DateTimeToFbTimestamp(3000000.0, date, time), EConvertError);
}
