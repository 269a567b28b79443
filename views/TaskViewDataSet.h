#pragma once

// The record-list data sets of tasks: TTaskViewDataSet keeps the focus on a
// neighbour of a removed task in the tree list that shows the rows, and takes
// the next copy of a completed repeating task in after the completing post;
// TNotSubtaskViewDataSet holds top-level tasks only.

#include "InfoViewDataSet.h"

// What the task data set needs of the tree list that shows its rows (the
// tree list of the record views implements it).
class ITaskViewTreeList {
public:
    virtual ~ITaskViewTreeList() = default;
    // The record ids of the selected nodes, the first selected first; empty
    // without a selection.
    virtual TIntegerDynArray SelectedRecordIDs() = 0;
    // The record id of the next (previous) sibling of the record's node;
    // NullID when there is none, or no node of the record.
    virtual int32_t NextSiblingRecordID(int32_t ARecordID) = 0;
    virtual int32_t PrevSiblingRecordID(int32_t ARecordID) = 0;
};

class TTaskViewDataSet : public TInfoViewDataSet {
public:
    static TInfoViewDataSetClass ClassType();

    // The tree list that shows the rows; nullptr when a grid shows them.
    ITaskViewTreeList* TreeList() const { return FTreeList; }
    void SetTreeList(ITaskViewTreeList* AValue) { FTreeList = AValue; }

protected:
    template <class T> friend class TInfoViewDataSetClassOf;
    using TInfoViewDataSet::TInfoViewDataSet;

    void DomainObjectInserted(TDomainObject* AObject) override;
    void DeleteCurrentRow() override;
    void BeforeDeleteRow() override;
    void AfterDeleteRow() override;
    void DoAfterPost() override;
    void AfterSafeSave() override;
    void BeforeFilterChange() override;

private:
    // Hands the kept copy of a completed task to the insert handler.
    void InsertKeptCompletedTask();

    ITaskViewTreeList* FTreeList = nullptr;
    int32_t FSelectedRecordIDAfterDelete = NullID;
    // The copy a completion inserted while its row was being edited, kept
    // until the edit is posted.
    TDomainObjectPtr<> FInsertedCompletedTask;
};

class TNotSubtaskViewDataSet : public TTaskViewDataSet {
public:
    static TInfoViewDataSetClass ClassType();
    static bool ClassAppendParentIDIsNullCondition() { return true; }

protected:
    template <class T> friend class TInfoViewDataSetClassOf;
    using TTaskViewDataSet::TTaskViewDataSet;

    // Top-level tasks only.
    bool AcceptObject(TDomainObject* AObject) override;
};
