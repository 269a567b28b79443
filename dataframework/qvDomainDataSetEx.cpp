/*
 * Sorts the rows through the connection and writes the values of a domain object into them, as a
 * new row or over the current one. Both writes copy from the object's own row by way of RowOf and
 * post while the field change handlers of the set's current object are disabled. Adding also moves
 * the cursor, so it is wrapped in a bookmark and in guards that undo a failed row.
 */
#include "qvDomainDataSetEx.h"

namespace {

// Keeps the object's field change handlers quiet for the guard's lifetime.
class THandlersDisabled {
public:
    explicit THandlersDisabled(TDomainObject* AObject) : FObject(AObject) { FObject->DisableFieldOnChange(); }
    ~THandlersDisabled() { FObject->EnableFieldOnChange(); }
    THandlersDisabled(const THandlersDisabled&) = delete;
    THandlersDisabled& operator=(const THandlersDisabled&) = delete;

private:
    TDomainObject* FObject;
};

// Ends an edit that failed to post, so the set is not left half-way.
void CancelFailedEdit(TDataSet* ADataSet)
{
    // After a successful post neither state holds, and there is nothing to cancel.
    const TDataSetState state = ADataSet->State();
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
        ADataSet->Cancel();
}

} // namespace

TDomainDataSetEx::TDomainDataSetEx(const IDataSetSourcePtr& ADataSetSource, TDomainClass ADomainClass,
                                   TqvConnectionBase* AConn)
    : TDomainDataSet(ADataSetSource, ADomainClass, false), FConn(AConn)
{
}

void TDomainDataSetEx::SetSort(const QString& AValue)
{
    // The sort is empty at first, so setting an empty one returns here even without a connection.
    if (AValue.compare(FSort, Qt::CaseInsensitive) == 0)
        return;
    if (!FConn)
        throw EInvalidOperation(QStringLiteral("Sorting a domain data set needs its connection"));
    FConn->ReSort(DataSetSource(), AValue, false);
    // Kept only once the sort has succeeded; after an error Sort still names the old order.
    FSort = AValue;
}

void TDomainDataSetEx::Add(TDomainObject* AObject)
{
    TDataSet* dataSet = DataSet();
    BackupBookmark();
    {
        THandlersDisabled quiet(DomainObject());
        // A failed row goes, and the cursor back, while the handlers are still off.
        const TUndoOnError restored([this] { RestoreBookmark(); }, "putting the cursor back after a failed add");
        // Guards run in reverse order: the row is cancelled first, then the cursor goes back, then
        // the handlers come on.
        const TUndoOnError cancelled([dataSet] { CancelFailedEdit(dataSet); }, "cancelling a row that failed to add");
        dataSet->Append();
        TDataSetUtils::CopyDataSetValues(*RowOf(AObject), *dataSet);
        dataSet->Post();
    }
    // The way back after success; after an error the guard above has done it, so the one saved
    // bookmark is used once either way.
    RestoreBookmark();
}

void TDomainDataSetEx::UpdateCurrRecord(TDomainObject* AObject)
{
    TDataSet* dataSet = DataSet();
    {
        THandlersDisabled quiet(DomainObject());
        dataSet->Edit();
        TDataSetUtils::CopyDataSetValues(*RowOf(AObject), *dataSet);
        dataSet->Post();
    }
    ResetOtherInfoOf(DomainObject());
}
