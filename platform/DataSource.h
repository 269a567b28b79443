#pragma once

// Data sources and data links: how widgets and other objects follow a data set.
// A data source is bound to one data set (or none); any number of data links
// attach to a data source and hear what happens to the set: opened or closed,
// editing began or ended, the cursor moved, a field or the rows changed, a post
// is starting. Bindings are raw pointers on all sides and are undone
// automatically when any of the three is destroyed.

#include "DataSet.h"

#include <functional>
#include <vector>

class TDataLink;

class TDataSource : private IDataSetClient {
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* ADataSet);
    ~TDataSource() override;
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    // Binds to another set (or none); the links hear that the set changed.
    void SetDataSet(TDataSet* ADataSet);
    // A disabled source passes nothing on and reports the state dsInactive.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    TDataSetState State() const;

    // Runs when the state of the set changes (and when it is bound or unbound).
    const std::function<void(TDataSource*)>& OnStateChange() const { return FOnStateChange; }
    void SetOnStateChange(std::function<void(TDataSource*)> AValue) { FOnStateChange = std::move(AValue); }
    // Runs when the current row changes: AField is the written field, or nullptr
    // when the cursor moved or the rows changed.
    const std::function<void(TDataSource*, TField*)>& OnDataChange() const { return FOnDataChange; }
    void SetOnDataChange(std::function<void(TDataSource*, TField*)> AValue) { FOnDataChange = std::move(AValue); }
    // Runs when a post starts, before BeforePost.
    const std::function<void(TDataSource*)>& OnUpdateData() const { return FOnUpdateData; }
    void SetOnUpdateData(std::function<void(TDataSource*)> AValue) { FOnUpdateData = std::move(AValue); }

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent AEvent, TField* AField);
    void DataSetEvent(TDataEvent AEvent, TField* AField) override { DataEvent(AEvent, AField); }
    void DataSetDestroyed() override { SetDataSet(nullptr); }
    void NotifyLinksOfState();

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    std::vector<TDataLink*> FLinks;
    std::function<void(TDataSource*)> FOnStateChange;
    std::function<void(TDataSource*, TField*)> FOnDataChange;
    std::function<void(TDataSource*)> FOnUpdateData;
};

// The base of whatever follows a data source: override the notifications needed.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* ADataSource);
    TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    // The bound set is open (and the source enabled).
    bool Active() const { return FActive; }
    // The bound set is in Edit or Insert state.
    bool Editing() const { return FEditing; }

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    // Rows were added, removed, reordered or refiltered, or a row changed as a whole.
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled() {}
    // AField was written on the current row.
    virtual void RecordChanged(TField* AField) { (void)AField; }
    // A post is starting: write pending values into the fields.
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void UpdateState();
    void DataEvent(TDataEvent AEvent, TField* AField);

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
};
