/*
 * Builds a new database file for each connection test and offers short ways to query it. SetUp
 * goes from an empty file to an open connection and then to the tables; the file is created
 * through a plain attachment, which is detached before the connection under test opens the same
 * path. Rows works on any TqvConnectionBase, and Column is built on it.
 */
#include "FbConnectionFixture.h"

void CreateTestDatabase(const QString& APath)
{
    TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
    dpb.String(isc_dpb_user_name, QByteArrayLiteral("SYSDBA"))
        .String(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"))
        .String(isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"))
        .Int(isc_dpb_sql_dialect, 3)
        .Int(isc_dpb_page_size, 8192);
    TFbAttachment attachment = TFbAttachment::Create(APath, dpb);
    attachment.Detach();
}

void CreateTestSchema(TqvFIBConnection& AConnection)
{
    // The script also exercises the splitter: procedure and trigger bodies contain semicolons, so
    // SET TERM switches the terminator to ^ around them and back afterwards. P_AddItem raises
    // before its INSERT when the name is 'fail', so no row is added. The engine delivers the
    // posted event only when the transaction commits.
    AConnection.ExecuteScript(QStringLiteral(R"SQL(
CREATE DOMAIN D_BOOLEAN AS SMALLINT CHECK (VALUE IN (0,1));
CREATE TABLE T_Item (
  C_ID INTEGER NOT NULL PRIMARY KEY,
  C_Name VARCHAR(50),
  C_Qty INTEGER,
  C_Time TIMESTAMP,
  C_Flag D_BOOLEAN,
  C_Note BLOB SUB_TYPE TEXT,
  C_Data BLOB SUB_TYPE BINARY,
  C_Twice COMPUTED BY (C_Qty * 2)
);
CREATE TABLE T_Link (
  C_A INTEGER NOT NULL,
  C_B INTEGER NOT NULL,
  C_Text VARCHAR(20),
  CONSTRAINT PK_Link PRIMARY KEY (C_A, C_B)
);
CREATE GENERATOR G_Item_ID;
CREATE EXCEPTION E_Fail 'failed';
CREATE VIEW V_Item AS SELECT C_ID, C_Name, C_Qty FROM T_Item;
SET TERM ^ ;
CREATE PROCEDURE P_Item RETURNS (C_ID INTEGER, C_Name VARCHAR(50), C_Qty INTEGER)
AS
BEGIN
  FOR SELECT C_ID, C_Name, C_Qty FROM T_Item INTO :C_ID, :C_Name, :C_Qty DO
    SUSPEND; -- one row per item; a ";" here is no terminator
END^
CREATE PROCEDURE P_AddItem (AID INTEGER, AName VARCHAR(50))
AS
BEGIN
  IF (AName = 'fail') THEN
    EXCEPTION E_Fail;
  INSERT INTO T_Item (C_ID, C_Name) VALUES (:AID, :AName);
END^
CREATE TRIGGER T_Item_Event FOR T_Item AFTER INSERT OR UPDATE OR DELETE
AS
BEGIN
  POST_EVENT 'ItemChanged';
END^
SET TERM ; ^
)SQL"));
}

QList<QVariantList> Rows(TqvConnectionBase& AConnection, const QString& ASQL)
{
    IDataSetSourcePtr source = AConnection.ExecuteReader(ASQL);
    QList<QVariantList> result;
    for (source->First(); !source->Eof(); source->Next()) {
        QVariantList row;
        for (TField* field : source->Fields())
            row << field->Value();
        result << row;
    }
    return result;
}

QStringList Column(TqvConnectionBase& AConnection, const QString& ASQL)
{
    QStringList result;
    for (const QVariantList& row : Rows(AConnection, ASQL))
        result << row.value(0).toString();
    return result;
}

void FbConnectionTest::SetUp()
{
    ASSERT_TRUE(FDir.IsValid());
    FPath = FDir.FilePath(QStringLiteral("test.fdb"));
    CreateTestDatabase(FPath);
    FConn = std::make_unique<TqvFIBConnection>(true);
    FConn->Open(FPath, QString(), QString(), false);
    CreateTestSchema(*FConn);
}

void FbConnectionTest::TearDown()
{
    // TearDown also runs after a failed assertion in SetUp, when FConn may not have been created
    // yet.
    if (FConn)
        FConn->Close();
    FConn.reset();
}

std::unique_ptr<TqvFIBConnection> FbConnectionTest::OpenSecond()
{
    // The caller owns this connection and must let it go before the test ends, as TearDown closes
    // only FConn.
    auto second = std::make_unique<TqvFIBConnection>(true);
    second->Open(FPath, QString(), QString(), false);
    return second;
}
