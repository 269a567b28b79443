#include "LiveTestSupport.h"

#include "qvMapperRegistry.h"

TqvConnectionBase* TLiveMapper::Conn = nullptr;
int TLiveMapper::Saves = 0;
std::function<void(TDomainObject*)> TLiveMapper::OnDoSave;
std::function<void(TDomainObject*)> TLiveMapper::OnDoDelete;

void TLiveMapper::DoDelete(TDomainObject* AObject)
{
    TDataMapper::DoDelete(AObject);
    if (OnDoDelete)
        OnDoDelete(AObject);
}

void TLiveMapper::DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans)
{
    ++Saves;
    TDataMapper::DoSave(AObject, ACommitMessage, ADoBeforeCommitTrans);
    if (OnDoSave)
        OnDoSave(AObject);
}

TLiveSchema::TLiveSchema()
{
    SetTableNamePrefix(QStringLiteral("T_"));
    SetFieldNamePrefix(QStringLiteral("C_"));
    auto* table = new TqvTableDef(QStringLiteral("T_LiveItem"));
    table->FieldDefs().Add(
        new TqvFieldDef(QStringLiteral("C_Name"), QStringLiteral("Name"), TFieldType::ftString, true, 40));
    TableDefs().Add(table);
}

QWidget* TRecordingDataUI::FindControlInTree(QWidget* /*ARoot*/, const QString& AFieldName,
                                             TDataCheckOptions /*AOptions*/)
{
    Searched << AFieldName;
    return Found;
}

void TRecordingDataUI::FocusAndSelectAll(QWidget* AControl)
{
    Focused << AControl;
}

void TRecordingDataUI::PostEditValueOfActiveControl()
{
    if (OnPostEditValue)
        OnPostEditValue();
}

namespace {

// The next value of the table's generator.
class TLiveKeyGenerator : public TKeyGeneratorBase {
public:
    int32_t NextID(const QString& /*ATableName*/, const QString& /*AIDFieldName*/) override
    {
        IDataSetSourcePtr row = TLiveMapper::Conn->ExecuteQuery(
            QStringLiteral("SELECT GEN_ID(G_LiveItem_ID, 1) FROM RDB$DATABASE"), TqvDataSetType::dstReader);
        return static_cast<int32_t>(row->Fields()[0]->AsLargeInt());
    }
};

} // namespace

void LiveDbTest::SetUp()
{
    ASSERT_TRUE(FDir.IsValid());
    const QString path = FDir.FilePath(QStringLiteral("live.fdb"));
    CreateTestDatabase(path);
    FConn = std::make_unique<TqvFIBConnection>(true);
    FConn->Open(path, QString(), QString(), false);
    FConn->ExecuteScript(QStringLiteral(R"SQL(
CREATE TABLE T_LiveItem (
  C_ID INTEGER NOT NULL PRIMARY KEY,
  C_Name VARCHAR(40),
  C_Note VARCHAR(200),
  C_Count INTEGER,
  C_Folder INTEGER,
  C_When TIMESTAMP,
  C_Amount DOUBLE PRECISION
);
CREATE GENERATOR G_LiveItem_ID;
SET GENERATOR G_LiveItem_ID TO 1000;
)SQL"));
    FConn->SchemaChanged();
    TLiveMapper::Conn = FConn.get();
    TLiveMapper::Saves = 0;
    TLiveMapper::OnDoSave = nullptr;
    TLiveMapper::OnDoDelete = nullptr;
    TqvDataSchema::RegisterSoleClass<TLiveSchema>();
    TKeyGeneratorBase::RegisterSoleClass<TLiveKeyGenerator>();
    TMapperRegistry::RegisterMapperClass(TLiveItem::ClassType(), TLiveMapper::ClassType());
    TDomainNotificationMgr::SetObserverErrorHandler([this](const QStringList& AErrors) { FObserverErrors << AErrors; });
    FUIScope = std::make_unique<TScopedDataUI>(FUI);
}

void LiveDbTest::TearDown()
{
    FUIScope.reset();
    TDomainNotificationMgr::SetObserverErrorHandler(nullptr);
    TMapperRegistry::RegisterMapperClass(TLiveItem::ClassType(), nullptr);
    TKeyGeneratorBase::RegisterSoleClass(nullptr);
    TqvDataSchema::RegisterSoleClass(nullptr);
    TLiveMapper::OnDoSave = nullptr;
    TLiveMapper::OnDoDelete = nullptr;
    TLiveMapper::Conn = nullptr;
    if (FConn)
        FConn->Close();
    FConn.reset();
}

int32_t LiveDbTest::AddRow(int32_t AKey, const QString& AName, int32_t AFolder, int32_t ACount)
{
    FConn->ExecuteNonQueryInTrans(QStringLiteral("INSERT INTO T_LiveItem (C_ID, C_Name, C_Folder, C_Count) VALUES "
                                                 "(%1, %2, %3, %4)")
                                      .arg(AKey)
                                      .arg(FConn->StrToSQL(AName))
                                      .arg(AFolder)
                                      .arg(ACount));
    return AKey;
}

IDataSetSourcePtr LiveDbTest::OpenItems(const QString& AWhere)
{
    QString sql = QStringLiteral("SELECT * FROM T_LiveItem");
    if (!AWhere.isEmpty())
        sql += QStringLiteral(" WHERE ") + AWhere;
    sql += QStringLiteral(" ORDER BY C_ID");
    return FConn->ExecuteOffline(sql);
}

QVariant LiveDbTest::Stored(int32_t AKey, const QString& AField)
{
    IDataSetSourcePtr row =
        FConn->ExecuteReader(QStringLiteral("SELECT %1 FROM T_LiveItem WHERE C_ID = %2").arg(AField).arg(AKey));
    return row->Bof() && row->Eof() ? QVariant() : row->Fields()[0]->Value();
}
