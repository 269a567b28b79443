// The libmdb reader on small Jet 4 files the tests write themselves: tables,
// column types and values as they come back, the database password checked
// against the header, and files that are no Jet database.

#include "JetFileWriter.h"
#include "TestSupport.h"

#include "qvADOConnection.h"
#include "qvMdbAccessSource.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QList<TJetTestTable> SampleTables()
{
    TJetTestTable common;
    common.Name = QStringLiteral("T_Common");
    common.Columns = {{QStringLiteral("C_ID"), jtLong},
                      {QStringLiteral("C_FileFlag"), jtText, 255},
                      {QStringLiteral("C_MajorVer"), jtLong},
                      {QStringLiteral("C_CreateOK"), jtBool},
                      {QStringLiteral("C_CloseOK"), jtBool}};
    common.Rows << QVariantList{1, QStringLiteral("{D85CE90D-9877-452E-B617-37E49A7371E3}"), 2, true, false};

    TJetTestTable diary;
    diary.Name = QStringLiteral("T_Diary");
    diary.Columns = {{QStringLiteral("C_ID"), jtLong},       {QStringLiteral("C_Title"), jtText, 255},
                     {QStringLiteral("C_Date"), jtDateTime}, {QStringLiteral("C_Year"), jtInt},
                     {QStringLiteral("C_Month"), jtByte},    {QStringLiteral("C_Deleted"), jtBool},
                     {QStringLiteral("C_Rate"), jtDouble},   {QStringLiteral("C_Weight"), jtSingle},
                     {QStringLiteral("C_Price"), jtMoney},   {QStringLiteral("C_GUID"), jtGuid},
                     {QStringLiteral("C_Text"), jtMemo},     {QStringLiteral("C_Content"), jtOle}};
    QByteArray picture(3000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 7);
    diary.Rows << QVariantList{1,
                               QStringLiteral("Grüße"),
                               45000.75,
                               2023,
                               3,
                               true,
                               0.1,
                               1.5,
                               12.3456,
                               QStringLiteral("{0D6C9BAB-9A7C-4B8D-A1E4-8C0B7AE6A1C2}"),
                               QStringLiteral("日本語 and more"),
                               QByteArray("\x00\x01\x02\xff", 4)};
    diary.Rows << QVariantList{2,
                               QVariant(),
                               -700000.0,
                               -5,
                               0,
                               false,
                               QVariant(),
                               QVariant(),
                               QVariant(),
                               QVariant(),
                               QString(QString(2000, QLatin1Char('x'))),
                               picture};
    diary.Rows << QVariantList{3,      QStringLiteral(""), QVariant(), QVariant(), QVariant(),         QVariant(),
                               -1e300, QVariant(),         -0.5,       QVariant(), QStringLiteral(""), QByteArray()};
    // Enough rows to fill more than one data page.
    for (int i = 4; i < 300; ++i)
        diary.Rows << QVariantList{i, QStringLiteral("Entry %1").arg(i)};
    return {common, diary};
}

QString Text(const QVariant& AValue)
{
    if (!AValue.isValid())
        return QStringLiteral("null");
    if (AValue.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(AValue.toByteArray().toHex());
    if (AValue.typeId() == QMetaType::Double)
        return QString::number(AValue.toDouble(), 'g', 17);
    return AValue.toString();
}

class MdbAccessSourceTest : public ::testing::Test {
protected:
    QString Write(const QString& AName, const QString& APassword)
    {
        return FDir.WriteFile(AName, MakeJet4File(SampleTables(), APassword));
    }
    TTestDir FDir;
};

TEST_F(MdbAccessSourceTest, ReadsTablesColumnsAndValues)
{
    const QString file = Write(QStringLiteral("sample.cvq"), QString());
    TMdbAccessSource source(file, QString());
    EXPECT_EQ(source.TableNames(), QStringList({"T_Common", "T_Diary"}));

    const TAccessColumns columns = source.Columns(QStringLiteral("t_diary"));
    QStringList described;
    for (const TFieldDef& column : columns)
        described << column.Name() + QLatin1Char(':') + FieldTypeName(column.DataType()) +
                         (column.Size() ? QLatin1Char('(') + QString::number(column.Size()) + QLatin1Char(')')
                                        : QString());
    EXPECT_EQ(described.join(QLatin1Char(' ')),
              QStringLiteral("C_ID:ftInteger C_Title:ftWideString(255) C_Date:ftDateTime C_Year:ftSmallint "
                             "C_Month:ftSmallint C_Deleted:ftBoolean C_Rate:ftFloat C_Weight:ftFloat "
                             "C_Price:ftCurrency C_GUID:ftWideString(38) C_Text:ftWideMemo C_Content:ftBlob"));

    std::unique_ptr<TAccessRowSet> rows = source.ReadTable(QStringLiteral("T_Diary"));
    ASSERT_EQ(rows->RecordCount(), 299);
    auto row = [&](int ARow) {
        QStringList cells;
        for (int f = 0; f < rows->FieldCount(); ++f)
            cells << Text(rows->RecordValue(ARow, f));
        return cells.join(QLatin1Char('|'));
    };
    EXPECT_EQ(row(0), QStringLiteral("1|Grüße|45000.75|2023|3|true|0.10000000000000001|1.5|") +
                          QString::number(12.3456, 'g', 17) +
                          QStringLiteral("|"
                                         "{0D6C9BAB-9A7C-4B8D-A1E4-8C0B7AE6A1C2}|日本語 and more|000102ff"));
    EXPECT_EQ(row(1).left(40), QStringLiteral("2|null|-700000|-5|0|false|null|null|null"));
    EXPECT_EQ(rows->RecordValue(1, 10).toString(), QString(2000, QLatin1Char('x')));
    EXPECT_EQ(rows->RecordValue(1, 11).toByteArray().size(), 3000);
    EXPECT_EQ(rows->RecordValue(1, 11).toByteArray().at(2999), static_cast<char>(2999 * 7));
    // Empty texts stay empty, apart from null.
    EXPECT_EQ(row(2), QStringLiteral("3||null|null|null|false|-1.0000000000000001e+300|null|-0.5|null||"));
    EXPECT_TRUE(rows->RecordValue(2, 1).isValid());
    EXPECT_EQ(row(298).left(14), QStringLiteral("299|Entry 299|"));
}

TEST_F(MdbAccessSourceTest, TheDatabasePasswordIsCheckedBeforeAnythingIsRead)
{
    struct TCase {
        const char* Stored;
        const char* Given;
        bool Opens;
    } cases[] = {
        {"", "", true},
        {"", "x", false},
        {"a1b2c3d4e5", "a1b2c3d4e5", true},
        {"a1b2c3d4e5", "A1B2C3D4E5", false},
        {"a1b2c3d4e5", "a1b2c3d4e", false},
        {"a1b2c3d4e5", "", false},
        {"vqmrsecret", "vqmrsecret", true},
        {"12345678901234567890", "12345678901234567890", true},
        {"Ünïcødé ✓", "Ünïcødé ✓", true},
    };
    int n = 0;
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::string(test.Stored) + " / " + test.Given);
        const QString file = Write(QStringLiteral("p%1.cvq").arg(n++), QString::fromUtf8(test.Stored));
        EXPECT_EQ(TMdbAccessSource::ReadHeader(ReadWholeFile(file)).DatabasePassword, QString::fromUtf8(test.Stored));
        if (test.Opens) {
            TMdbAccessSource source(file, QString::fromUtf8(test.Given));
            EXPECT_EQ(source.ReadTable(QStringLiteral("T_Common"))->RecordCount(), 1);
        } else {
            EXPECT_THROW(TMdbAccessSource(file, QString::fromUtf8(test.Given)), EqvDBInvalidPassword);
        }
    }
}

TEST_F(MdbAccessSourceTest, WhatIsNoJetDatabaseIsRefused)
{
    QByteArray jet = MakeJet4File(SampleTables(), QString());
    QByteArray ace = jet;
    ace[0x14] = 0x02; // a newer engine's file
    QByteArray firebird(8192, '\0');
    firebird[0] = 0x01;
    const QString missing = FDir.FilePath(QStringLiteral("missing.cvq"));
    EXPECT_THROW(TMdbAccessSource(missing, QString()), EqvDBFileNotExists);
    for (const auto& [name, bytes] :
         {std::pair{QStringLiteral("empty.cvq"), QByteArray()}, std::pair{QStringLiteral("short.cvq"), jet.left(100)},
          std::pair{QStringLiteral("ace.cvq"), ace}, std::pair{QStringLiteral("firebird.cvq"), firebird}}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(TMdbAccessSource(FDir.WriteFile(name, bytes), QString()), EqvDBInvalidFileFormat);
    }
    // A pipe is not read at all (reading it would wait for a writer).
    const QString fifo = FDir.FilePath(QStringLiteral("pipe.cvq"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(TMdbAccessSource(fifo, QString()), EqvDBInvalidFileFormat);
    EXPECT_THROW(TMdbAccessSource(FDir.Path(), QString()), EqvDBInvalidFileFormat);
}

TEST_F(MdbAccessSourceTest, TheConnectionReadsAFileThroughLibMdb)
{
    const QString file = Write(QStringLiteral("conn.cvq"), QStringLiteral("pw"));
    TqvAccessConnection conn;
    EXPECT_THROW(conn.Open(file, QString(), QStringLiteral("PW"), false), EqvDBInvalidPassword);
    conn.Open(file, QString(), QStringLiteral("pw"), false);
    IDataSetSourcePtr rows = conn.ExecuteOffline(
        QStringLiteral("SELECT C_ID, C_Title FROM T_Diary WHERE C_Deleted = -1 OR C_ID > 297 ORDER BY C_ID DESC"));
    EXPECT_EQ(rows->DataSet()->RecordCount(), 3);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_Title")).AsString(), QStringLiteral("Entry 299"));
    IDataSetSourcePtr common = conn.ExecuteReader(QStringLiteral("SELECT * FROM T_Common"));
    EXPECT_TRUE(common->FieldByName(QStringLiteral("C_CreateOK")).AsBoolean());
    EXPECT_FALSE(common->FieldByName(QStringLiteral("C_CloseOK")).AsBoolean());
    // Reading changes nothing in the file.
    conn.Close();
    EXPECT_EQ(ReadWholeFile(file), MakeJet4File(SampleTables(), QStringLiteral("pw")));
}

} // namespace
