/*
 * Resolves label ids to colours from memory, going to the label table only for a bulk read and for
 * single misses. The constructor and a change of the labels both run LoadLabelColors, which fills
 * the array and the dictionary that GetColor answers from. The constructor lets it take the data
 * file's cached rows, while a label change makes it query the table.
 */
#include "EventTaskLabelColorProvider.h"

#include "DataSet.h"
#include "EventTaskLabelGatewayBase.h"
#include "EventTaskTypes.h"
#include "XoDBFileBase.h"
#include "XoDBFileServices.h"
#include "XoDataGateway.h"
#include "qvConnection.h"

namespace {

const QString EventLabelTable = QStringLiteral("T_EventLabel");
const QString TaskLabelTable = QStringLiteral("T_TaskLabel");

bool FileOpen()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    return file && file->Active();
}

} // namespace

TEventTaskLabelColorProvider::TEventTaskLabelColorProvider(const QString& ALabelTableName)
    : FLabelTableName(ALabelTableName)
{
    // Filled before loading, because LoadLabelColors leaves the array alone when no file is open
    // and sets only the slots of ids that have a row.
    FLabelColors.fill(NoLabelColor);
    LoadLabelColors(true);
    TOptionsNotificationMgr::Sole()->AttachObserver(this);
    FObserving = true;
}

TEventTaskLabelColorProvider::~TEventTaskLabelColorProvider()
{
    // Detaches only after a completed attach. The manager's pointer can be null at this point, so
    // it is tested first.
    if (FObserving)
        if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
            options->DetachObserver(this);
}

std::unique_ptr<TEventTaskLabelColorProvider> TEventTaskLabelColorProvider::CreateEventLabelColorProvider()
{
    return std::make_unique<TEventTaskLabelColorProvider>(EventLabelTable);
}

std::unique_ptr<TEventTaskLabelColorProvider> TEventTaskLabelColorProvider::CreateTaskLabelColorProvider()
{
    return std::make_unique<TEventTaskLabelColorProvider>(TaskLabelTable);
}

IDataSetSourcePtr TEventTaskLabelColorProvider::CachedLabelRows() const
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    IXoCloudServerCache* cache = file ? file->CloudServerCache() : nullptr;
    if (!cache)
        return nullptr;
    // Any table name other than the event label table's, compared without case, gets the task
    // label rows.
    return FLabelTableName.compare(EventLabelTable, Qt::CaseInsensitive) == 0 ? cache->EventLabels()
                                                                              : cache->TaskLabels();
}

void TEventTaskLabelColorProvider::LoadLabelColors(bool AFromCache)
{
    if (!FileOpen())
        return;
    IDataSetSourcePtr rows = AFromCache ? CachedLabelRows() : nullptr;
    if (!rows)
        rows = TXoDataGateway::FindAll(FLabelTableName, TqvDataSetType::dstReader, QStringLiteral("C_ID,C_Color"),
                                       QStringLiteral("C_ID"));
    TDataSet* dataSet = rows->DataSet();
    TField& idField = dataSet->FieldByName(QStringLiteral("C_ID"));
    TField& colorField = dataSet->FieldByName(QStringLiteral("C_Color"));
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        const int32_t id = idField.AsInteger();
        const TColor color = colorField.IsNull() ? NoLabelColor : static_cast<TColor>(colorField.AsInteger());
        // Id 1 goes to slot 0 and id 50 to slot 49; ids such as 0 or 51 go to the dictionary.
        if (id >= 1 && id <= ArrayLabelCount)
            FLabelColors[static_cast<size_t>(id - 1)] = color;
        else
            FLabelColorsEx.insert(id, color);
    }
}

TColor TEventTaskLabelColorProvider::GetColor(int32_t ALabelID)
{
    if (ALabelID >= 1 && ALabelID <= ArrayLabelCount)
        return FLabelColors[static_cast<size_t>(ALabelID - 1)];
    const auto found = FLabelColorsEx.constFind(ALabelID);
    if (found != FLabelColorsEx.cend())
        return *found;
    // Answered without storing anything, so the id is still looked up in the table once a file is
    // open.
    if (!FileOpen())
        return NoLabelColor;
    // The answer is stored whatever it is, so the next call for this id needs no query.
    const TColor color = TEventTaskLabelGatewayBase::GetColorOfLabel(FLabelTableName, ALabelID);
    FLabelColorsEx.insert(ALabelID, color);
    return color;
}

void TEventTaskLabelColorProvider::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    const bool events = FLabelTableName.compare(EventLabelTable, Qt::CaseInsensitive) == 0;
    const TOptionsKind kind = events ? TOptionsKind::okEventLabel : TOptionsKind::okTaskLabel;
    // The labels changed since the account's cached rows were read.
    if (AModifiedOptionsKinds.Contains(kind))
        LoadLabelColors(false);
}
