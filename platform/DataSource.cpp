/*
 * Passes the events of one data set on to any number of links. A TDataSource gets events through
 * DataEvent, runs its own handlers and then forwards to its links, which turn them into virtual
 * notifications. State travels differently: each link asks the source for State() and compares it
 * with its remembered flags. Source and link point at each other, so both ends must be updated
 * whenever a binding changes.
 */
#include "DataSource.h"

#include <algorithm>

TDataSource::TDataSource(TDataSet* ADataSet)
{
    SetDataSet(ADataSet);
}

TDataSource::~TDataSource()
{
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    // SetDataSource(nullptr) takes the link out of FLinks, which is what ends this loop. FDataSet
    // is cleared first so that nothing called from here reaches the set through this source.
    while (!FLinks.empty())
        FLinks.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* ADataSet)
{
    if (ADataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = ADataSet;
    if (FDataSet)
        FDataSet->AddDataSource(this);
    // State goes first, so that the links' Active() and Editing() already fit the new set when
    // DataSetChanged runs.
    NotifyLinksOfState();
    for (size_t i = 0; i < FLinks.size(); ++i)
        FLinks[i]->DataSetChanged();
    if (FOnDataChange)
        FOnDataChange(this, nullptr);
}

void TDataSource::SetEnabled(bool AValue)
{
    if (AValue == FEnabled)
        return;
    // The flag must be set before the links are told, because they read it through State().
    FEnabled = AValue;
    NotifyLinksOfState();
}

TDataSetState TDataSource::State() const
{
    return FDataSet && FEnabled ? FDataSet->State() : TDataSetState::dsInactive;
}

void TDataSource::NotifyLinksOfState()
{
    for (size_t i = 0; i < FLinks.size(); ++i)
        FLinks[i]->UpdateState();
    if (FOnStateChange)
        FOnStateChange(this);
}

void TDataSource::DataEvent(TDataEvent AEvent, TField* AField)
{
    if (!FEnabled)
        return;
    switch (AEvent) {
    case TDataEvent::deUpdateState:
        NotifyLinksOfState();
        if (FOnDataChange)
            FOnDataChange(this, nullptr);
        // The links were already told by NotifyLinksOfState; going on to the loop below would only
        // repeat it.
        return;
    case TDataEvent::deUpdateRecord:
        if (FOnUpdateData)
            FOnUpdateData(this);
        break;
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
        if (FOnDataChange)
            FOnDataChange(this, AEvent == TDataEvent::deFieldChange ? AField : nullptr);
        break;
    }
    for (size_t i = 0; i < FLinks.size(); ++i)
        FLinks[i]->DataEvent(AEvent, AField);
}

// ---------------------------------------------------------------------------------------------

TDataLink::~TDataLink()
{
    // Detaches directly instead of calling SetDataSource(nullptr), whose notifications could no
    // longer reach overrides in the derived class, already destroyed by now.
    if (FDataSource)
        FDataSource->FLinks.erase(std::remove(FDataSource->FLinks.begin(), FDataSource->FLinks.end(), this),
                                  FDataSource->FLinks.end());
}

void TDataLink::SetDataSource(TDataSource* ADataSource)
{
    if (ADataSource == FDataSource)
        return;
    if (FDataSource)
        FDataSource->FLinks.erase(std::remove(FDataSource->FLinks.begin(), FDataSource->FLinks.end(), this),
                                  FDataSource->FLinks.end());
    FDataSource = ADataSource;
    if (FDataSource)
        FDataSource->FLinks.push_back(this);
    UpdateState();
}

// Notifies only about a flag that differs: going from browse to edit calls EditingChanged alone,
// and from edit to insert calls neither. When a set closes during an edit, ActiveChanged runs
// while Editing() is still true.
void TDataLink::UpdateState()
{
    TDataSetState state = FDataSource ? FDataSource->State() : TDataSetState::dsInactive;
    bool active = state != TDataSetState::dsInactive;
    bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
    if (active != FActive) {
        FActive = active;
        ActiveChanged();
    }
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent AEvent, TField* AField)
{
    switch (AEvent) {
    case TDataEvent::deFieldChange:
        RecordChanged(AField);
        break;
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
        DataSetChanged();
        break;
    case TDataEvent::deDataSetScroll:
        DataSetScrolled();
        break;
    case TDataEvent::deUpdateRecord:
        UpdateData();
        break;
    case TDataEvent::deUpdateState:
        UpdateState();
        break;
    }
}
