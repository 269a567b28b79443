#pragma once

// The data set of a record list: a live domain data set whose rows are the
// records of one record kind, chosen by a scope (one group, a group with the
// groups below it, every record not in the recycle bin, the recycle bin, a
// search condition, or rows the caller fetched) and kept in a sort order.
//
// - The rows are opened through the shared record queries and sorted in memory.
// - The quick search of the main window locates or filters rows by the leading
//   characters of the record name (for contacts also by first, last and full
//   name and by the name abbreviations), in the data-set filter language.
// - The set keeps itself current when records or groups are inserted,
//   changed, moved into or out of the recycle bin or deleted anywhere in the
//   program, and in a shared file removes the rows of records another user
//   deleted, telling the user.
// - Record editors step through the list through IInfoRecordNavigator.
// - Listeners hear of every change of rows, order or filter.
//
// A registry maps record kinds to data-set classes, so that a kind brings its
// own variant (tasks: TTaskViewDataSet). Main thread only. Make a set through
// its class (TInfoViewDataSetClass) or the Create functions, and free it
// through the TDomainDataSetPtr they answer.

#include "InfoObject.h"
#include "XoTypes.h"
#include "WorkPageIntf.h"
#include "qvContnrs.h"
#include "qvDataMapperBase.h"
#include "qvDomainNotificationMgr.h"
#include "qvLiveDomainDataSet.h"

#include <functional>
#include <memory>

// Decides whether a record inserted or changed elsewhere belongs to a list
// over rows the caller fetched.
using TAcceptObj = std::function<bool(TDomainObject* AObject)>;

class TInfoViewDataSet;
class TInfoViewDataSetClassInfo;
using TInfoViewDataSetClass = const TInfoViewDataSetClassInfo*;
using TInfoViewDataSetPtr = TDomainDataSetPtr<TInfoViewDataSet>;

// The class of a record-list data set: its name, the answers its constructors
// need before the set exists, and the three ways to make one.
class TInfoViewDataSetClassInfo {
public:
    virtual ~TInfoViewDataSetClassInfo() = default;
    virtual QString ClassName() const = 0;
    // Whether the sort goes into the query (no re-sort in memory afterwards).
    virtual bool SortInQuery() const = 0;
    // Whether the query keeps to top-level records.
    virtual bool AppendParentIDIsNullCondition() const = 0;

    // A list over a group (with its sub-groups), every record not in the
    // recycle bin, or the recycle bin. The mapper class is not kept.
    virtual TInfoViewDataSetPtr Create(TDataMapperClass AInfoObjectMapperClass, TInfoClass AInfoClass,
                                       int32_t AFolderID, bool AShowAllInfos, bool AShowDeletedInfos,
                                       const QString& ASort, bool AShowRecordsOfSubFolders,
                                       const TIntegerDynArray& ASubFolderIDs) const = 0;
    // A list over rows the caller fetched.
    virtual TInfoViewDataSetPtr Create(const IDataSetSourcePtr& ADSSource, TInfoClass AInfoClass, const QString& ASort,
                                       const TAcceptObj& ACustomAcceptObj, bool AReadOnly) const = 0;
    // A list over the records of the kind's view that satisfy an SQL condition.
    virtual TInfoViewDataSetPtr Create(const QString& ACondition, TInfoClass AInfoClass,
                                       const QString& ASort) const = 0;
};

// The class descriptor of T, which answers SortInQuery and
// AppendParentIDIsNullCondition through its static ClassSortInQuery and
// ClassAppendParentIDIsNullCondition.
template <class T> class TInfoViewDataSetClassOf : public TInfoViewDataSetClassInfo {
public:
    explicit TInfoViewDataSetClassOf(QString AClassName) : FClassName(std::move(AClassName)) {}
    QString ClassName() const override { return FClassName; }
    bool SortInQuery() const override { return T::ClassSortInQuery(); }
    bool AppendParentIDIsNullCondition() const override { return T::ClassAppendParentIDIsNullCondition(); }
    TInfoViewDataSetPtr Create(TDataMapperClass, TInfoClass AInfoClass, int32_t AFolderID, bool AShowAllInfos,
                               bool AShowDeletedInfos, const QString& ASort, bool AShowRecordsOfSubFolders,
                               const TIntegerDynArray& ASubFolderIDs) const override
    {
        return Finish(new T(this, AInfoClass, AFolderID, AShowAllInfos, AShowDeletedInfos, ASort,
                            AShowRecordsOfSubFolders, ASubFolderIDs));
    }
    TInfoViewDataSetPtr Create(const IDataSetSourcePtr& ADSSource, TInfoClass AInfoClass, const QString& ASort,
                               const TAcceptObj& ACustomAcceptObj, bool AReadOnly) const override
    {
        return Finish(new T(this, ADSSource, AInfoClass, ASort, ACustomAcceptObj, AReadOnly));
    }
    TInfoViewDataSetPtr Create(const QString& ACondition, TInfoClass AInfoClass, const QString& ASort) const override
    {
        return Finish(new T(this, ACondition, AInfoClass, ASort));
    }

private:
    static TInfoViewDataSetPtr Finish(T* ADataSet);
    QString FClassName;
};

class TInfoViewDataSet : public TLiveDomainDataSet, public IDomainObserverEx, public IInfoRecordNavigator {
public:
    static TInfoViewDataSetClass ClassType();
    static bool ClassSortInQuery() { return false; }
    static bool ClassAppendParentIDIsNullCondition() { return false; }

    // The three constructors, through this class.
    static TInfoViewDataSetPtr Create(TDataMapperClass AInfoObjectMapperClass, TInfoClass AInfoClass, int32_t AFolderID,
                                      bool AShowAllInfos, bool AShowDeletedInfos, const QString& ASort,
                                      bool AShowRecordsOfSubFolders, const TIntegerDynArray& ASubFolderIDs);
    static TInfoViewDataSetPtr Create(const IDataSetSourcePtr& ADSSource, TInfoClass AInfoClass, const QString& ASort,
                                      const TAcceptObj& ACustomAcceptObj, bool AReadOnly);
    static TInfoViewDataSetPtr Create(const QString& ACondition, TInfoClass AInfoClass, const QString& ASort);

    ~TInfoViewDataSet() override;

    // ---- The registry of data-set classes by record class -----------------------------------
    // A later registration for the same record class replaces the earlier one.
    static void RegisterInfoViewDataSetClass(TInfoClass AInfoClass, TInfoViewDataSetClass AInfoViewDataSetClass);
    // The registered class; TInfoViewDataSet itself when none is registered.
    static TInfoViewDataSetClass GetInfoViewDataSetClass(TInfoClass AInfoClass);

    // ---- Properties -------------------------------------------------------------------------
    TInfoViewDataSetClass ViewDataSetClass() const { return FClass; }
    TInfoClass InfoClass() const { return FInfoClass; }
    // The record of the current row.
    TInfoObject* InfoObject() const;
    // The group of the scope; NullID when the scope is not a group.
    int32_t FolderID() const { return FFolderID; }
    bool ShowRecordsOfSubFolders() const { return FShowRecordsOfSubFolders; }
    // The groups below the group, kept current while sub-groups are shown;
    // nullptr when they are not.
    const TIntegerList* SubFolderIDs() const { return FSubFolderIDs.get(); }
    bool ShowAllInfos() const { return FShowAllInfos; }
    bool ShowDeletedInfos() const { return FShowDeletedInfos; }
    // The ORDER BY text (with or without the words ORDER BY).
    const QString& Sort() const { return FSort; }
    // A different text (compared exactly) re-sorts and tells the listeners.
    void SetSort(const QString& AValue);
    const TAcceptObj& CustomAcceptObj() const { return FCustomAcceptObj; }
    void SetCustomAcceptObj(const TAcceptObj& AValue) { FCustomAcceptObj = AValue; }

    virtual bool SortInQuery() { return FClass->SortInQuery(); }
    // Run after construction and when the date changes; nothing here.
    virtual void RecalcTimeDependentValues();
    virtual bool AppendParentIDIsNullCondition() { return FClass->AppendParentIDIsNullCondition(); }

    // ---- Quick search -----------------------------------------------------------------------
    // Locates or filters the rows whose name (for contacts also first, last or
    // full name or an abbreviation) starts with the text, without regard to
    // case; an empty text cancels.
    void LocateOrFilter(TLocateOrFilterType ALocateOrFilterType, const QString& ALeftStrOfInfoName);
    // Clears the filter text; tells the listeners when the list was filtered.
    void CancelLocateOrFilter();
    // The filter condition of the quick search for the text.
    QString GetLocateCondition(const QString& ALeftStrOfInfoName) const;

    // ---- Records another user deleted ---------------------------------------------------------
    // When the record is gone for this user: tells the user, removes its row
    // and, with AAbort, ends the calling command silently (EAbort).
    void CheckIfRecordDeletedByOtherUser(int32_t ARecordID, bool AAbort);
    void CheckIfRecordsDeletedByOtherUser(const TIntegerDynArray& ARecordIDs, bool AAbort);
    void CheckIfRecordsDeletedByOtherUser(std::initializer_list<int32_t> ARecordIDs, bool AAbort);
    // Remove the rows of the records (the records are gone already).
    void RemoveOtherUserDeletedRecord(int32_t ARecordID);
    void RemoveOtherUserDeletedRecords(const TIntegerDynArray& ARecordIDs);

    // ---- IDomainObserverEx --------------------------------------------------------------------
    void DeletedFlagChanged(TDomainClass ADomainClass, const TIntegerDynArray& AKeys, bool ANewDeletedFlag) override;
    void RecordDeleted(TDomainClass ADomainClass, const TIntegerDynArray& AKeys) override;

    // ---- IInfoRecordNavigator -----------------------------------------------------------------
    int32_t GetInfoTypeID() override;
    bool CanViewFirstRecord(int32_t ARecordID) override;
    bool CanViewPriorRecord(int32_t ARecordID) override;
    bool CanViewNextRecord(int32_t ARecordID) override;
    bool CanViewLastRecord(int32_t ARecordID) override;
    int32_t ViewFirstRecord(int32_t ARecordID) override;
    int32_t ViewPriorRecord(int32_t ARecordID) override;
    int32_t ViewNextRecord(int32_t ARecordID) override;
    int32_t ViewLastRecord(int32_t ARecordID) override;
    void AddOnChangedListener(const TMethod& AListener) override;
    void RemoveOnChangedListener(const TMethod& AListener) override;

protected:
    template <class T> friend class TInfoViewDataSetClassOf;

    // Group, all records or recycle bin.
    TInfoViewDataSet(TInfoViewDataSetClass AClass, TInfoClass AInfoClass, int32_t AFolderID, bool AShowAllInfos,
                     bool AShowDeletedInfos, const QString& ASort, bool AShowRecordsOfSubFolders,
                     const TIntegerDynArray& ASubFolderIDs);
    // Rows the caller fetched.
    TInfoViewDataSet(TInfoViewDataSetClass AClass, const IDataSetSourcePtr& ADSSource, TInfoClass AInfoClass,
                     const QString& ASort, const TAcceptObj& ACustomAcceptObj, bool AReadOnly);
    // A search condition.
    TInfoViewDataSet(TInfoViewDataSetClass AClass, const QString& ACondition, TInfoClass AInfoClass,
                     const QString& ASort);
    // The steps that follow the constructors (the descendant's hooks reach
    // them): RecalcTimeDependentValues, the re-sort, the read-only recycle bin.
    virtual void AfterConstruction();

    // ---- The live data set's hooks ------------------------------------------------------------
    void AfterFilterChange() override;
    void DomainObjectInserted(TDomainObject* AObject) override;
    void DomainObjectUpdated(TDomainObject* AObject) override;
    void DomainObjectDeleted(TDomainObject* AObject) override;
    void AfterAppendRow() override;
    void AfterUpdateRow() override;
    void AfterDeleteRow() override;
    void RegisterDomainNotifications(bool ARegister) override;
    void SaveCurrentRow() override;
    void DoAfterPost() override;
    void DoAfterDelete() override;
    bool AcceptObject(TDomainObject* AObject) override;

    // Removes the rows of the keys (the records are gone). A row being edited
    // that goes loses its edit; one that stays is saved first the normal way
    // (a failure keeps it in edit and raises).
    void RemoveRows(const TIntegerDynArray& AKeys);
    // Tells the changed-listeners, in the order added.
    void DoOnChanged();
    // The default sort: " ORDER BY " and the kind's order column, else empty.
    QString DefaultSort() const;
    void ReSort();

private:
    // The rows of the group scope, by the rules of the scope.
    static IDataSetSourcePtr OpenSource(TInfoViewDataSetClass AClass, TInfoClass AInfoClass, int32_t AFolderID,
                                        bool AShowAllInfos, bool AShowDeletedInfos, const QString& ASort,
                                        bool AShowRecordsOfSubFolders, const TIntegerDynArray& ASubFolderIDs);
    static IDataSetSourcePtr OpenCondition(TInfoViewDataSetClass AClass, TInfoClass AInfoClass,
                                           const QString& ACondition, const QString& ASort);
    void RegisterOwnNotifications(bool ARegister);
    void FolderChanged(TDomainObject* AFolder, bool AInserted);
    // Whether the record lies in the group or one of its sub-groups.
    bool InScopeFolders(TInfoObject* AInfoObject) const;
    int32_t RowKey();
    // Runs AStep with the controls and events quiet, after a quiet save, and
    // puts the cursor, events and controls back also when it raises.
    template <class TStep> auto Probe(TStep AStep);
    // Saves quietly, then moves as AMove does and answers the key arrived at.
    template <class TMove> int32_t MoveTo(TMove AMove);

    TInfoViewDataSetClass FClass;
    TInfoClass FInfoClass;
    int32_t FFolderID = NullID;
    bool FShowRecordsOfSubFolders = false;
    std::unique_ptr<TIntegerList> FSubFolderIDs;
    bool FShowAllInfos = false;
    bool FShowDeletedInfos = false;
    QString FSort;
    IDataSetSourcePtr FDSSource;
    std::unique_ptr<TMethodList> FOnChangedListeners;
    TAcceptObj FCustomAcceptObj;
    bool FOwnNotificationsRegistered = false;
};

template <class T> TInfoViewDataSetPtr TInfoViewDataSetClassOf<T>::Finish(T* ADataSet)
{
    TInfoViewDataSetPtr result(ADataSet);
    result->AfterConstruction();
    return result;
}
