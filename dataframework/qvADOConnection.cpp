#include "qvADOConnection.h"

#include "FormatDateTime.h"
#include "qvDataSetSortInfo.h"
#include "qvMultiLang.h"

#include <QFileInfo>

namespace {

// A row set made by the connection: it knows the statement it came from and
// whether writes were asked of it.
class TADODataSet : public TAccessRowSet {
public:
    TADODataSet(std::unique_ptr<TAccessRowSet> ARows, const QString& ASQL, TqvDataSetType AType)
        : TAccessRowSet(ARows->Columns(), RowsOf(*ARows)), FCommandText(ASQL), FType(AType)
    {
        SetReadOnly(AType == TqvDataSetType::dstReader);
    }
    ~TADODataSet() override { Close(); }

    const QString& CommandText() const { return FCommandText; }
    void SetCommandText(const QString& AValue) { FCommandText = AValue; }
    TqvDataSetType Type() const { return FType; }

    static std::vector<QVariantList> RowsOf(TDataSet& ASet)
    {
        std::vector<QVariantList> rows;
        const int fields = ASet.FieldCount();
        const int count = ASet.RecordCount();
        rows.reserve(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            QVariantList row;
            row.reserve(fields);
            for (int f = 0; f < fields; ++f)
                row << ASet.RecordValue(r, f);
            rows.push_back(std::move(row));
        }
        return rows;
    }

protected:
    void ApplyPost(TUpdateKind AKind, TConstRowCells AOldRow, TRowCells ANewRow) override
    {
        if (FType == TqvDataSetType::dstOnline)
            RaiseReadOnly();
        TAccessRowSet::ApplyPost(AKind, AOldRow, ANewRow);
    }
    void ApplyDelete(TConstRowCells ARow) override
    {
        if (FType == TqvDataSetType::dstOnline)
            RaiseReadOnly();
        TAccessRowSet::ApplyDelete(ARow);
    }

private:
    [[noreturn]] static void RaiseReadOnly()
    {
        throw EqvAccessReadOnly(QStringLiteral("Access files are read only: the change was not written"));
    }

    QString FCommandText;
    TqvDataSetType FType;
};

} // namespace

// ---- TqvADOConnection -------------------------------------------------------------------------

TqvADOConnection::TqvADOConnection() = default;

TqvADOConnection::~TqvADOConnection() = default;

void TqvADOConnection::SetSource(IAccessSourcePtr ASource)
{
    ClearDataHolders();
    FTables.reset();
    FSource = std::move(ASource);
    if (FSource)
        FTables = std::make_unique<TAccessTableCache>(*FSource);
}

void TqvADOConnection::InitDataSet(TDataSet* /*ADataSet*/) {}

void TqvADOConnection::AfterOpenDataSet(TDataSet* /*ADataSet*/) {}

IAccessSource& TqvADOConnection::OpenSource() const
{
    if (!FSource)
        throw EqvAccessError(QStringLiteral("The Access file is not open"));
    return *FSource;
}

QString TqvADOConnection::CommandTextOf(const IDataSetSourcePtr& ADataSetSource)
{
    const auto* dataSet = ADataSetSource ? dynamic_cast<const TADODataSet*>(ADataSetSource->DataSet()) : nullptr;
    return dataSet ? dataSet->CommandText() : QString();
}

std::unique_ptr<TDataSet> TqvADOConnection::CreateTableDataSet(const QString& ATableName, bool AOnline)
{
    IAccessSource& source = OpenSource();
    const QString table = source.ExactTableName(ATableName);
    if (table.isEmpty())
        throw EqvAccessError(QStringLiteral("The Access file has no table '%1'").arg(ATableName));
    auto rows = std::make_unique<TAccessRowSet>(source.Columns(table), std::vector<QVariantList>());
    auto result = std::make_unique<TADODataSet>(std::move(rows), QString(),
                                                AOnline ? TqvDataSetType::dstOnline : TqvDataSetType::dstOffline);
    InitDataSet(result.get());
    AfterOpenDataSet(result.get());
    return result;
}

std::unique_ptr<TDataSet> TqvADOConnection::CreateOfflineDataSet(const TDataSet& ATemplate)
{
    TAccessColumns columns;
    for (const TField* field : ATemplate.Fields())
        columns << TFieldDef(field->FieldName(), field->DataType(), field->Size(), field->Required());
    auto result = std::make_unique<TAccessRowSet>(columns, std::vector<QVariantList>());
    InitDataSet(result.get());
    return result;
}

void TqvADOConnection::DoClose()
{
    FTables.reset();
    FSource.reset();
    FTransDepth = 0;
}

bool TqvADOConnection::GetActive() const
{
    return FSource != nullptr;
}

int TqvADOConnection::BeginTrans()
{
    OpenSource();
    return ++FTransDepth;
}

void TqvADOConnection::CommitTrans()
{
    if (FTransDepth == 0)
        throw EqvAccessError(QStringLiteral("No transaction is running"));
    --FTransDepth;
}

void TqvADOConnection::RollbackTrans()
{
    if (FTransDepth == 0)
        throw EqvAccessError(QStringLiteral("No transaction is running"));
    --FTransDepth;
}

bool TqvADOConnection::InTransaction() const
{
    return FTransDepth > 0;
}

IDataSetSourcePtr TqvADOConnection::Execute(const QString& ASQL, TqvDataSetType ADataSetType)
{
    OpenSource();
    std::unique_ptr<TAccessRowSet> rows = TAccessSQL::Select(*FTables, ASQL);
    auto dataSet = std::make_unique<TADODataSet>(std::move(rows), ASQL, ADataSetType);
    InitDataSet(dataSet.get());
    AfterOpenDataSet(dataSet.get());
    return TDataSetSource::Create(std::move(dataSet));
}

IDataSetSourcePtr TqvADOConnection::ExecuteReader(const QString& ASQL)
{
    return Execute(ASQL, TqvDataSetType::dstReader);
}

IDataSetSourcePtr TqvADOConnection::ExecuteOffline(const QString& ASQL)
{
    return Execute(ASQL, TqvDataSetType::dstOffline);
}

IDataSetSourcePtr TqvADOConnection::ExecuteOnline(const QString& ASQL)
{
    return Execute(ASQL, TqvDataSetType::dstOnline);
}

int64_t TqvADOConnection::ExecuteNonQuery(const QString& ASQL)
{
    OpenSource();
    throw EqvAccessReadOnly(QStringLiteral("Access files are read only; not run: %1").arg(ASQL.left(200)));
}

void TqvADOConnection::ExecuteStoredProc(const QString& /*AStoredProcName*/, const QVariantList& /*AParams*/) {}

bool TqvADOConnection::IsOnlineDataSet(TDataSet* /*ADataSet*/)
{
    return false;
}

void TqvADOConnection::ReQuery(const IDataSetSourcePtr& ADataSetSource, const QString& ASQL)
{
    auto* dataSet = ADataSetSource ? dynamic_cast<TADODataSet*>(ADataSetSource->DataSet()) : nullptr;
    if (!dataSet)
        throw EArgumentException(QStringLiteral("ReQuery needs a data set of the Access connection"));
    OpenSource();
    std::unique_ptr<TAccessRowSet> rows = TAccessSQL::Select(*FTables, ASQL);
    const TDataSetControlsGuard controls(dataSet);
    dataSet->Reload(rows->Columns(), TADODataSet::RowsOf(*rows));
    dataSet->SetCommandText(ASQL);
    AfterOpenDataSet(dataSet);
}

void TqvADOConnection::ReSort(const IDataSetSourcePtr& ADataSetSource, const QString& ASort, bool bReQuery)
{
    TDataSet* dataSet = ADataSetSource ? ADataSetSource->DataSet() : nullptr;
    if (!dataSet)
        throw EArgumentException(QStringLiteral("ReSort needs a data set"));
    if (bReQuery) {
        ReQuery(ADataSetSource, TDataSetSortInfo::ApplyToSQL(CommandTextOf(ADataSetSource), ASort));
        return;
    }
    const QString sort = TDataSetSortInfo::ExcludeOrderBy(ASort);
    if (auto* rows = dynamic_cast<TAccessRowSet*>(dataSet)) {
        rows->SortBy(sort);
        return;
    }
    const QList<TSortField> fields = TAccessRowSet::ParseOrderBy(sort);
    const TDataSetControlsGuard controls(dataSet);
    dataSet->Sort(fields);
}

bool TqvADOConnection::TableFieldExists(const QString& ATableName, const QString& AFieldName)
{
    return OpenSource().HasColumn(ATableName, AFieldName);
}

QString TqvADOConnection::BoolToSQL(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

// ---- TqvAccessConnection ----------------------------------------------------------------------

QString TqvAccessConnection::GetConnString(const QString& AFilePathName, const QString& APassword, bool AExclusive)
{
    QString password = APassword;
    password.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString result = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + AFilePathName +
                     QStringLiteral(";Jet OLEDB:Database Password='") + password + QStringLiteral("';");
    if (AExclusive)
        result += QStringLiteral("Mode=12;");
    return result;
}

void TqvAccessConnection::DoOpen(const QString& ADataSource, const QString& /*AUserName*/, const QString& APassword,
                                 bool /*AExclusive*/)
{
    TqvRSStore* texts = TqvRSStore::Sole();
    IAccessSourcePtr source;
    try {
        source = TAccessSources::Open(ADataSource, APassword);
    } catch (const EqvDBInvalidPassword&) {
        throw;
    } catch (const EqvDBFileNotExists&) {
        throw;
    } catch (const EqvDBInvalidFileFormat&) {
        throw;
    } catch (const std::exception&) {
        throw EqvDBInvalidFileFormat(texts->InvalidFileFormat());
    }
    if (!source)
        throw EqvDBInvalidFileFormat(texts->InvalidFileFormat());
    SetSource(std::move(source));
}

QString TqvAccessConnection::DateTimeToSQL(TDateTime AValue)
{
    return FormatDateTime(QStringLiteral("#yyyy-mm-dd hh:nn:ss#"), AValue);
}

QString TqvAccessConnection::GetFilterOfIsNull()
{
    return QStringLiteral("= NULL");
}
