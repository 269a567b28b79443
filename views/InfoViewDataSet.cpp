/*
 * Holds the rows of one record list in an offline data set and keeps them current while records
 * and folders change elsewhere. A list is opened for a folder, for all records, for the recycle
 * bin, from a ready source or from a condition, and AcceptObject applies that same choice to a
 * record later on. Construction opens the source, registers for notifications, and leaves sorting
 * and the read-only state to AfterConstruction. Changes to rows, order or filter end in
 * DoOnChanged, which calls the listeners. Searching, removing rows and navigating share one
 * cursor, so code that only asks or cleans up puts it back.
 */
#include "InfoViewDataSet.h"

#include "Contact.h"
#include "Folder.h"
#include "FolderUtils.h"
#include "InfoObjectGateway.h"
#include "ScopeGuards.h"
#include "StateKeepers.h"
#include "XoOtherUserDeletedRecordMgr.h"
#include "qvConnection.h"
#include "qvDBUtils.h"
#include "qvErrorReport.h"
#include "qvFind.h"
#include "qvOtherUserDeletedRecordMgr.h"

#include <QHash>
#include <QLocale>

namespace {

QHash<QString, TInfoViewDataSetClass>& Registry()
{
    static QHash<QString, TInfoViewDataSetClass> registry;
    [[maybe_unused]] static const bool kept = KeepState(registry);
    return registry;
}

// A row being inserted counts as editing too; RemoveRows then tells the two states apart.
bool IsEditing(const TDataSet* ADataSet)
{
    return ADataSet->State() == TDataSetState::dsEdit || ADataSet->State() == TDataSetState::dsInsert;
}

// The keys of a record's groups, from its folder text ("3,5,8").
QList<int32_t> FolderKeysOf(const TInfoObject* AInfoObject)
{
    // Empty parts and parts that are no number are dropped and blanks are trimmed: "3, x,,8" gives
    // 3 and 8.
    QList<int32_t> keys;
    const QStringList parts = AInfoObject->FolderIDs().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int32_t key = part.trimmed().toInt(&ok);
        if (ok)
            keys << key;
    }
    return keys;
}

// Lets a read-only list (the recycle bin) take the rows it is told of: its
// fields are writable for the guard's lifetime.
class TRowsWritable {
public:
    // Remembers whether the list was read-only and restores only what it changed. A guard made
    // inside another finds the list writable and leaves it to the outer one to lock it again.
    explicit TRowsWritable(TLiveDomainDataSet* ADataSet) : FDataSet(ADataSet), FReadOnly(ADataSet->AlwaysReadOnly())
    {
        if (FReadOnly)
            FDataSet->SetAlwaysReadOnly(false);
    }
    ~TRowsWritable()
    {
        if (FReadOnly)
            FDataSet->SetAlwaysReadOnly(true);
    }
    // A copy would lock the list at its own end, while the first guard still needs it writable.
    TRowsWritable(const TRowsWritable&) = delete;
    TRowsWritable& operator=(const TRowsWritable&) = delete;

private:
    TLiveDomainDataSet* FDataSet;
    bool FReadOnly;
};

} // namespace

// ---- Class and registry ----------------------------------------------------------------------------

TInfoViewDataSetClass TInfoViewDataSet::ClassType()
{
    // There is one descriptor for the whole run, so its address can be handed out and kept.
    static const TInfoViewDataSetClassOf<TInfoViewDataSet> info(QStringLiteral("TInfoViewDataSet"));
    return &info;
}

void TInfoViewDataSet::RegisterInfoViewDataSetClass(TInfoClass AInfoClass, TInfoViewDataSetClass AInfoViewDataSetClass)
{
    if (!AInfoClass)
        throw EArgumentException(QStringLiteral("A data-set class needs a record class"));
    Registry().insert(AInfoClass->ClassName(), AInfoViewDataSetClass);
}

TInfoViewDataSetClass TInfoViewDataSet::GetInfoViewDataSetClass(TInfoClass AInfoClass)
{
    // A missing entry yields a null pointer, and so does an entry registered with null; both fall
    // through to this class's own descriptor.
    if (AInfoClass)
        if (TInfoViewDataSetClass registered = Registry().value(AInfoClass->ClassName()))
            return registered;
    return ClassType();
}

TInfoViewDataSetPtr TInfoViewDataSet::Create(TDataMapperClass AInfoObjectMapperClass, TInfoClass AInfoClass,
                                             int32_t AFolderID, bool AShowAllInfos, bool AShowDeletedInfos,
                                             const QString& ASort, bool AShowRecordsOfSubFolders,
                                             const TIntegerDynArray& ASubFolderIDs)
{
    // Builds this very class without consulting the registry. To honour a registration, take the
    // descriptor from GetInfoViewDataSetClass and call its Create.
    return ClassType()->Create(AInfoObjectMapperClass, AInfoClass, AFolderID, AShowAllInfos, AShowDeletedInfos, ASort,
                               AShowRecordsOfSubFolders, ASubFolderIDs);
}

TInfoViewDataSetPtr TInfoViewDataSet::Create(const IDataSetSourcePtr& ADSSource, TInfoClass AInfoClass,
                                             const QString& ASort, const TAcceptObj& ACustomAcceptObj, bool AReadOnly)
{
    return ClassType()->Create(ADSSource, AInfoClass, ASort, ACustomAcceptObj, AReadOnly);
}

TInfoViewDataSetPtr TInfoViewDataSet::Create(const QString& ACondition, TInfoClass AInfoClass, const QString& ASort)
{
    return ClassType()->Create(ACondition, AInfoClass, ASort);
}

// ---- Construction ------------------------------------------------------------------------------------

namespace {

QString DefaultSortOf(TInfoClass AInfoClass)
{
    // The clause starts with a blank, ready to be appended to a statement. A record class without
    // an order field gives an empty text, meaning no order.
    const QString orderField = AInfoClass->GetOrderFieldName();
    return orderField.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderField;
}

} // namespace

// Runs inside the base class's initializer, before any member is set, so all it needs comes in as
// parameters.
IDataSetSourcePtr TInfoViewDataSet::OpenSource(TInfoViewDataSetClass AClass, TInfoClass AInfoClass, int32_t AFolderID,
                                               bool AShowAllInfos, bool AShowDeletedInfos, const QString& ASort,
                                               bool AShowRecordsOfSubFolders, const TIntegerDynArray& ASubFolderIDs)
{
    if (!AInfoClass)
        throw EArgumentException(QStringLiteral("A record list needs a record class"));
    // A class that does not sort in the query gets the default order here. The order asked for is
    // applied by ReSort after construction.
    QString order = AClass->SortInQuery() ? ASort : QString();
    if (order.isEmpty())
        order = DefaultSortOf(AInfoClass);
    const QString table = AInfoClass->GetTableName();
    const bool topLevel = AClass->AppendParentIDIsNullCondition();
    const TqvDataSetType offline = TqvDataSetType::dstOffline;
    // Without a folder, "all records" is tested before "recycle bin" and wins if both are set.
    // With neither, there is nothing to list.
    if (AFolderID == NullID) {
        if (AShowAllInfos)
            return TInfoObjectGateway::FindAllExcludeDeleted(table, offline, order, topLevel);
        if (AShowDeletedInfos)
            return TInfoObjectGateway::FindDeleted(table, offline, order, topLevel);
        throw EArgumentException(QStringLiteral("A record list needs a group, all records or the recycle bin"));
    }
    if (AShowRecordsOfSubFolders && !ASubFolderIDs.isEmpty()) {
        // every group lies below the default group
        if (TFolderUtils::IsDefaultFolder(AInfoClass->InfoTypeID(), AFolderID))
            return TInfoObjectGateway::FindAllExcludeDeleted(table, offline, order, topLevel);
        TIntegerDynArray folderIDs = ASubFolderIDs;
        // The sub folder ids do not stand for the folder itself, so it is added: folder 5 with sub
        // folders 8 and 9 searches 8, 9 and 5.
        folderIDs << AFolderID;
        return TInfoObjectGateway::FindByFolderIDs(table, AInfoClass->InfoTypeID(), folderIDs, offline, order,
                                                   topLevel);
    }
    return TInfoObjectGateway::FindByFolderID(table, AInfoClass->InfoTypeID(), AFolderID, offline, order, topLevel);
}

IDataSetSourcePtr TInfoViewDataSet::OpenCondition(TInfoViewDataSetClass AClass, TInfoClass AInfoClass,
                                                  const QString& ACondition, const QString& ASort)
{
    if (!AInfoClass)
        throw EArgumentException(QStringLiteral("A record list needs a record class"));
    const QString order = AClass->SortInQuery() ? ASort : QString();
    // An empty condition becomes one that is true for each row, so the text stays a valid
    // expression, also inside the parentheses below.
    QString condition = ACondition.trimmed().isEmpty() ? QStringLiteral("1=1") : ACondition;
    if (AClass->AppendParentIDIsNullCondition())
        condition = QStringLiteral("C_ParentID IS NUll AND (%1)").arg(condition);
    return TXoDataGateway::FindByWhere(AInfoClass->GetTableName(), condition, TqvDataSetType::dstOffline,
                                       QStringLiteral("*"), order);
}

TInfoViewDataSet::TInfoViewDataSet(TInfoViewDataSetClass AClass, TInfoClass AInfoClass, int32_t AFolderID,
                                   bool AShowAllInfos, bool AShowDeletedInfos, const QString& ASort,
                                   bool AShowRecordsOfSubFolders, const TIntegerDynArray& ASubFolderIDs)
    : TLiveDomainDataSet(OpenSource(AClass, AInfoClass, AFolderID, AShowAllInfos, AShowDeletedInfos, ASort,
                                    AShowRecordsOfSubFolders, ASubFolderIDs),
                         AInfoClass->DomainClass(), nullptr, false),
      FClass(AClass), FInfoClass(AInfoClass), FFolderID(AFolderID), FShowRecordsOfSubFolders(AShowRecordsOfSubFolders),
      FShowAllInfos(AShowAllInfos), FShowDeletedInfos(AShowDeletedInfos), FSort(ASort),
      FOnChangedListeners(std::make_unique<TMethodList>())
{
    // The source was made inside the base initializer, so it has to be fetched back from the base.
    FDSSource = DataSetSource();
    // The id list exists only for lists that show sub folders, so other methods test the pointer
    // before using it.
    if (FShowRecordsOfSubFolders) {
        FSubFolderIDs = std::make_unique<TIntegerList>();
        FSubFolderIDs->AddValues(ASubFolderIDs);
    }
    // Comes last, when the members that the notification handlers read are set.
    RegisterOwnNotifications(true);
}

// The record class must not be null, because its domain class is already read in the initializer.
// No folder and no show flag is given, so AcceptObject decides by the function passed in.
TInfoViewDataSet::TInfoViewDataSet(TInfoViewDataSetClass AClass, const IDataSetSourcePtr& ADSSource,
                                   TInfoClass AInfoClass, const QString& ASort, const TAcceptObj& ACustomAcceptObj,
                                   bool AReadOnly)
    : TLiveDomainDataSet(ADSSource, AInfoClass->DomainClass(), nullptr, AReadOnly), FClass(AClass),
      FInfoClass(AInfoClass), FSort(ASort), FDSSource(ADSSource), FOnChangedListeners(std::make_unique<TMethodList>()),
      FCustomAcceptObj(ACustomAcceptObj)
{
    RegisterOwnNotifications(true);
}

// Opens the condition and passes an empty accept function, which leads AcceptObject to its last
// case, where only rows already present are accepted.
TInfoViewDataSet::TInfoViewDataSet(TInfoViewDataSetClass AClass, const QString& ACondition, TInfoClass AInfoClass,
                                   const QString& ASort)
    : TInfoViewDataSet(AClass, OpenCondition(AClass, AInfoClass, ACondition, ASort), AInfoClass, ASort, TAcceptObj(),
                       false)
{
}

TInfoViewDataSet::~TInfoViewDataSet()
{
    // Freed without BeforeDestruction: the base can no longer reach this
    // class's registrations.
    if (FOwnNotificationsRegistered)
        try {
            RegisterOwnNotifications(false);
        } catch (...) {
            // An exception leaving a destructor would end the program, so it is reported and goes
            // no further.
            ReportHandledError(QStringLiteral("unregistering a record list from the change notifications"));
        }
}

void TInfoViewDataSet::AfterConstruction()
{
    // The computed values come first, so a sort on them finds them filled in. A class that sorts
    // in its query already has its rows in order and skips the second step.
    RecalcTimeDependentValues();
    if (!SortInQuery())
        ReSort();
    // Set after the steps above, since they may still have to write to the rows of a recycle bin
    // list.
    SetAlwaysReadOnly(FShowDeletedInfos);
}

// Does nothing here. It is the place for values that depend on the current time.
void TInfoViewDataSet::RecalcTimeDependentValues() {}

QString TInfoViewDataSet::DefaultSort() const
{
    return DefaultSortOf(FInfoClass);
}

void TInfoViewDataSet::ReSort()
{
    // An empty sort means the record class's own order field, and that may be missing too.
    const QString sort = FSort.isEmpty() ? DefaultSort() : FSort;
    TXoDataGateway::GetConn()->ReSort(DataSetSource(), sort, SortInQuery());
}

void TInfoViewDataSet::SetSort(const QString& AValue)
{
    // An unchanged sort neither reorders the rows nor calls the listeners. The comparison is
    // case-sensitive.
    if (AValue == FSort)
        return;
    FSort = AValue;
    ReSort();
    DoOnChanged();
}

TInfoObject* TInfoViewDataSet::InfoObject() const
{
    // The cast is unchecked and relies on the list's domain class being a record class. Null stays
    // null, so callers have to test for it.
    return static_cast<TInfoObject*>(DomainObject());
}

// ---- Notifications -------------------------------------------------------------------------------------

void TInfoViewDataSet::RegisterOwnNotifications(bool ARegister)
{
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(true);
    // Folder changes matter only for the set of sub folder ids. The last two registrations concern
    // the records listed and lead to the removal of rows.
    mgr->InsertNotification(this, TFolder::ClassType(), ARegister);
    mgr->UpdateNotification(this, TFolder::ClassType(), ARegister);
    mgr->DeleteNotification(this, TFolder::ClassType(), ARegister);
    mgr->DeletedFlagChangedNotification(this, DomainClass(), ARegister);
    mgr->RecordDeletedNotification(this, DomainClass(), ARegister);
    // Set after the calls above have gone through, so if one of them throws, the flag keeps its
    // former value.
    FOwnNotificationsRegistered = ARegister;
}

void TInfoViewDataSet::RegisterDomainNotifications(bool ARegister)
{
    // The base treats its own registrations first. Ours follow only if their state differs, so a
    // second call with the same value does not register them twice, and the destructor has nothing
    // left to do after a proper release.
    TLiveDomainDataSet::RegisterDomainNotifications(ARegister);
    // At construction the base registers before this class exists; the
    // constructors add the rest.
    if (ARegister != FOwnNotificationsRegistered && FOnChangedListeners)
        RegisterOwnNotifications(ARegister);
}

void TInfoViewDataSet::FolderChanged(TDomainObject* AFolder, bool AInserted)
{
    // Keeps FSubFolderIDs in step with the folder tree, which matters only to a list of one folder
    // with its sub folders. Only the ids change here; rows already shown are not touched.
    if (!FShowRecordsOfSubFolders || FFolderID == NullID || !FSubFolderIDs)
        return;
    auto* folder = static_cast<TFolder*>(AFolder);
    const int32_t key = folder->Key();
    // Folders of another record kind also send notifications, so the kind is compared before the
    // position in the tree.
    const bool below = folder->InfoTypeID() == FInfoClass->InfoTypeID() &&
                       TFolderUtils::IsOneOfChildFolders(FInfoClass->InfoTypeID(), key, FFolderID);
    if (AInserted) {
        if (below)
            FSubFolderIDs->Add(key);
    } else if (below) {
        // An update can also be a rename or a move within the branch, when the id is already in
        // the set and must not be added again.
        if (FSubFolderIDs->IndexOf(key) < 0)
            FSubFolderIDs->Add(key);
    } else {
        // Removes each occurrence, in case the id was entered more than once. With folder 5 shown,
        // moving folder 8 out from under it ends here.
        while (FSubFolderIDs->Remove(key) >= 0) {
        }
    }
}

void TInfoViewDataSet::DomainObjectInserted(TDomainObject* AObject)
{
    if (AObject && AObject->DomainClassType() == TFolder::ClassType()) {
        FolderChanged(AObject, true);
        return;
    }
    // Without the guard a recycle bin list, which is read-only, could not take changes to its
    // rows.
    TRowsWritable writable(this);
    TLiveDomainDataSet::DomainObjectInserted(AObject);
}

void TInfoViewDataSet::DomainObjectUpdated(TDomainObject* AObject)
{
    if (AObject && AObject->DomainClassType() == TFolder::ClassType()) {
        FolderChanged(AObject, false);
        return;
    }
    TRowsWritable writable(this);
    TLiveDomainDataSet::DomainObjectUpdated(AObject);
}

void TInfoViewDataSet::DomainObjectDeleted(TDomainObject* AObject)
{
    if (!AObject)
        return;
    if (AObject->DomainClassType() == TFolder::ClassType()) {
        // The deleted folder's id is dropped wherever it occurs, whether or not it belonged to
        // this branch.
        if (FShowRecordsOfSubFolders && FSubFolderIDs)
            while (FSubFolderIDs->Remove(AObject->Key()) >= 0) {
            }
        return;
    }
    // A record moved to the recycle bin is told as deleted; the recycle bin
    // takes it in (a record removed for good is no longer in the table).
    if (FShowDeletedInfos && AObject->DomainClassType() == DomainClass()) {
        auto* info = static_cast<TInfoObject*>(AObject);
        // Both tests are needed: the flag says the record was put in the recycle bin, and the
        // table look-up says it still exists.
        if (info->DeletedFlag() && TXoDataGateway::ContainsDomainObject(DomainClass(), info->Key())) {
            // A row already present is not added a second time.
            if (!FindKey(info->Key()) && AcceptObject(info)) {
                // the record as stored, not the deleting editor's view of it
                TDomainObjectPtr<> stored = DomainClass()->Create(info->Key(), false);
                TRowsWritable writable(this);
                AppendObject(stored.get());
            }
            // Left even if no row was added: the record still belongs to this list, so the base's
            // handling of a deletion must not run.
            return;
        }
    }
    TLiveDomainDataSet::DomainObjectDeleted(AObject);
}

void TInfoViewDataSet::DeletedFlagChanged(TDomainClass ADomainClass, const TIntegerDynArray& AKeys,
                                          bool ANewDeletedFlag)
{
    // A list keeps the rows whose flag matches its kind. When the flag becomes true, a normal list
    // drops the rows and the recycle bin keeps them; when a record is restored, it is the other
    // way round. Nothing is added here.
    if (ADomainClass == DomainClass() && ANewDeletedFlag != FShowDeletedInfos)
        RemoveRows(AKeys);
}

void TInfoViewDataSet::RecordDeleted(TDomainClass ADomainClass, const TIntegerDynArray& AKeys)
{
    // These records are gone for good, so the rows go whichever kind of list this is.
    if (ADomainClass == DomainClass())
        RemoveRows(AKeys);
}

bool TInfoViewDataSet::InScopeFolders(TInfoObject* AInfoObject) const
{
    // A record can be in several groups, and one match is enough. With folder 5 and sub folders 8
    // and 9 shown, a record in "3,9" belongs here and one in "3" does not.
    for (int32_t key : FolderKeysOf(AInfoObject)) {
        if (key == FFolderID)
            return true;
        if (FShowRecordsOfSubFolders && FSubFolderIDs && FSubFolderIDs->IndexOf(key) >= 0)
            return true;
    }
    return false;
}

bool TInfoViewDataSet::AcceptObject(TDomainObject* AObject)
{
    // Null and objects that are no records both give null here and are refused.
    auto* info = dynamic_cast<TInfoObject*>(AObject);
    if (!info)
        return false;
    const bool deleted = info->DeletedFlag();
    // The cases are tried in this order, and a folder decides alone, whatever the show flags say.
    // Apart from the recycle bin, each case refuses records marked as deleted.
    if (FFolderID != NullID)
        return !deleted && InScopeFolders(info);
    if (FShowAllInfos)
        return !deleted;
    if (FShowDeletedInfos)
        return deleted;
    if (FCustomAcceptObj)
        return !deleted && FCustomAcceptObj(AObject);
    // a condition list refreshes its rows and takes no new ones
    return !deleted && FindKey(info->Key());
}

// ---- Removing rows -------------------------------------------------------------------------------------

void TInfoViewDataSet::RemoveRows(const TIntegerDynArray& AKeys)
{
    if (AKeys.isEmpty())
        return;
    TDataSet* dataSet = DataSet();
    // An open edit has to be settled before the cursor moves to other rows. Only an existing row
    // can be one of the keys to remove; a row being inserted takes the normal way.
    if (IsEditing(dataSet)) {
        if (dataSet->State() == TDataSetState::dsEdit && AKeys.contains(CurrentKey()))
            CancelCurrRecord(); // the record is gone: its edit with it
        else
            dataSet->CheckBrowseMode(); // checked and saved the normal way; a failure stays in edit
    }
    // Declared before the closing call below and so released after it: the controls refresh only
    // once filter and cursor are back in place.
    TDataSetControlsGuard quiet(dataSet);
    const TBookmark bookmark = dataSet->GetBookmark();
    // Kept beside the bookmark, because the bookmarked row may itself be among those removed.
    const int recNo = dataSet->RecNo();
    const bool filtered = dataSet->Filtered();
    // Rows hidden by the filter must go too, and LocateKey should find them.
    dataSet->SetFiltered(false);
    const TClosingCall restored(
        [&] {
            // The filter returns first, so the cursor is placed among the rows that will be
            // visible.
            dataSet->SetFiltered(filtered);
            GotoValidBookmark(bookmark, recNo);
        },
        "putting the cursor back after removing rows");
    // Keys without a row in this list are skipped, so callers can pass ids they have not checked.
    for (int32_t key : AKeys)
        if (key != NullID && LocateKey(key))
            DeleteCurrentRow();
}

void TInfoViewDataSet::RemoveOtherUserDeletedRecord(int32_t ARecordID)
{
    RemoveRows({ARecordID});
}

void TInfoViewDataSet::RemoveOtherUserDeletedRecords(const TIntegerDynArray& ARecordIDs)
{
    RemoveRows(ARecordIDs);
}

void TInfoViewDataSet::CheckIfRecordDeletedByOtherUser(int32_t ARecordID, bool AAbort)
{
    // The last argument is false for the recycle bin, where the deleted flag is the normal state
    // of a row and no sign that it is lost.
    if (!TXoOtherUserDeletedRecordMgr::RecordHasDeletedByOtherUser(DomainClass(), ARecordID, !FShowDeletedInfos))
        return;
    TOtherUserDeletedRecordMgr::ShowInfoOfRecordHasDeletedByOtherUser();
    // The row is removed before the abort, so it is gone either way. With AAbort false the caller
    // goes on without it.
    RemoveOtherUserDeletedRecord(ARecordID);
    if (AAbort)
        Abort();
}

void TInfoViewDataSet::CheckIfRecordsDeletedByOtherUser(const TIntegerDynArray& ARecordIDs, bool AAbort)
{
    const TIntegerDynArray gone =
        TXoOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(DomainClass(), ARecordIDs, !FShowDeletedInfos);
    if (gone.isEmpty())
        return;
    // One message covers the whole batch, however many records are missing.
    TOtherUserDeletedRecordMgr::ShowInfoOfSomeRecordsHasDeletedByOtherUser();
    RemoveOtherUserDeletedRecords(gone);
    if (AAbort)
        Abort();
}

void TInfoViewDataSet::CheckIfRecordsDeletedByOtherUser(std::initializer_list<int32_t> ARecordIDs, bool AAbort)
{
    CheckIfRecordsDeletedByOtherUser(TIntegerDynArray(ARecordIDs), AAbort);
}

void TInfoViewDataSet::SaveCurrentRow()
{
    // Only a changed row is checked, since a new one has no stored record that could be missing.
    // If it is gone, RemoveRows cancels the edit and the abort keeps the base from writing it.
    if (!FReadOnly && DataSet()->State() == TDataSetState::dsEdit)
        CheckIfRecordDeletedByOtherUser(CurrentKey(), true);
    TLiveDomainDataSet::SaveCurrentRow();
}

// ---- Listeners ---------------------------------------------------------------------------------------------

void TInfoViewDataSet::AddOnChangedListener(const TMethod& AListener)
{
    FOnChangedListeners->Add(AListener);
}

void TInfoViewDataSet::RemoveOnChangedListener(const TMethod& AListener)
{
    FOnChangedListeners->Remove(AListener);
}

void TInfoViewDataSet::DoOnChanged()
{
    // a listener may remove itself
    QList<TMethod> listeners;
    for (int i = 0; i < FOnChangedListeners->Count(); ++i)
        listeners << FOnChangedListeners->Get(i);
    // The round works on a fixed copy: a listener that an earlier one has just removed is still
    // called, so it must stay valid until the round ends.
    for (const TMethod& listener : listeners)
        listener.Invoke<void(TObject*)>(static_cast<TObject*>(this));
}

void TInfoViewDataSet::AfterFilterChange()
{
    // The base finishes first, so the listeners see the new state. The five overrides below keep
    // the same order.
    TLiveDomainDataSet::AfterFilterChange();
    DoOnChanged();
}

void TInfoViewDataSet::AfterAppendRow()
{
    TLiveDomainDataSet::AfterAppendRow();
    DoOnChanged();
}

void TInfoViewDataSet::AfterUpdateRow()
{
    TLiveDomainDataSet::AfterUpdateRow();
    DoOnChanged();
}

void TInfoViewDataSet::AfterDeleteRow()
{
    TLiveDomainDataSet::AfterDeleteRow();
    DoOnChanged();
}

void TInfoViewDataSet::DoAfterPost()
{
    TLiveDomainDataSet::DoAfterPost();
    DoOnChanged();
}

void TInfoViewDataSet::DoAfterDelete()
{
    TLiveDomainDataSet::DoAfterDelete();
    DoOnChanged();
}

// ---- Quick search ----------------------------------------------------------------------------------------

QString TInfoViewDataSet::GetLocateCondition(const QString& ALeftStrOfInfoName) const
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    if (!conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    // The typed text is raised here and the column by UPPER in the condition, so case makes no
    // difference.
    const QString upper = QLocale().toUpper(ALeftStrOfInfoName);
    // Escaped before the wildcard is added, so that wildcard characters in the typed text are
    // matched literally. With "%" as wildcard, "ab" becomes the pattern AB%.
    const QString escaped = conn->StrToLikeCondition(upper, TConditionPosition::cpFilterOfDataSet);
    const QString many = conn->GetWildcardOfZeroOrMoreCharacters();
    const QString pattern = conn->StrToSQL(escaped + many);
    const QString nameField = FInfoClass->GetNameFieldName();
    const QString like = QStringLiteral("UPPER(%1) LIKE %2");
    // Both places are filled in one call. Chained calls would also replace a "%2" that happens to
    // be in the first text.
    QString condition = like.arg(nameField, pattern);
    const QStringList abbrFields = FInfoClass->GetAbbrFieldNames();
    if (!abbrFields.isEmpty()) {
        // an abbreviation column holds several, each after a ";"
        const QString abbrPattern = conn->StrToSQL(many + QLatin1Char(';') + escaped + many);
        for (const QString& field : abbrFields)
            condition += QStringLiteral(" OR ") + like.arg(field, abbrPattern);
    }
    // Contacts are also found by full, first and last name. The one that already serves as name
    // field is skipped, as its test is in the condition.
    if (FInfoClass == TContact::InfoClass()) {
        const QString contactName = TContact::InfoClass()->GetNameFieldName();
        const QStringList nameFields = {QStringLiteral("C_FullName"), QStringLiteral("C_FirstName"),
                                        QStringLiteral("C_LastName")};
        for (const QString& field : nameFields)
            if (field.compare(contactName, Qt::CaseInsensitive) != 0)
                condition =
                    TFindUtils::CombineCondition(TConditionCombinationKind::cckOr, condition, like.arg(field, pattern));
    }
    return condition;
}

void TInfoViewDataSet::CancelLocateOrFilter()
{
    // Read before the filter text is cleared, since clearing may change it. The listeners are
    // called only if a filter was active.
    const bool filtered = Filtered();
    SetFilter(QString());
    if (filtered)
        DoOnChanged();
}

void TInfoViewDataSet::LocateOrFilter(TLocateOrFilterType ALocateOrFilterType, const QString& ALeftStrOfInfoName)
{
    if (ALeftStrOfInfoName.isEmpty()) {
        CancelLocateOrFilter();
        return;
    }
    const bool locate = ALocateOrFilterType == TLocateOrFilterType::loftLocate;
    // Remembered for the end, where it shows whether locating has switched off a filter.
    const bool wasFiltered = Filtered();
    const QString condition = GetLocateCondition(ALeftStrOfInfoName);
    const bool hasBaseFilter = !BaseFilter().isEmpty();
    {
        TDataSetControlsGuard quiet(DataSet());
        // A different text starts a new search; the same text again means "filter once more" or
        // "find the next match".
        if (condition.compare(Filter(), Qt::CaseInsensitive) != 0) {
            SetFilter(condition);
            if (locate) {
                // Locating leaves all rows visible: the condition serves only the search for the
                // first match.
                SetFiltered(false);
                FindFirst();
                // only the base filter stays active
                if (hasBaseFilter)
                    SetFilter(QString());
            }
        } else if (!locate) {
            if (!Filtered())
                SetFiltered(true);
        } else {
            if (Filtered()) {
                SetFiltered(false);
                FindFirst();
            } else if (hasBaseFilter) {
                FindFirst();
            } else if (!FindNext()) {
                // With matches in rows 2, 5 and 9 and no base filter, repeating the same text
                // visits 2, 5, 9 and then 2 again.
                FindFirst(); // past the last match: round to the first
            }
            if (hasBaseFilter)
                SetFilter(QString());
        }
    }
    // Moving the cursor alone is no change of the list, so a locate calls the listeners only if it
    // ended a filter. The block above has closed by now, so the controls are live again when they
    // run.
    if (!locate || (wasFiltered && !Filtered()))
        DoOnChanged();
}

// ---- Navigation --------------------------------------------------------------------------------------------

int32_t TInfoViewDataSet::GetInfoTypeID()
{
    return FInfoClass->InfoTypeID();
}

int32_t TInfoViewDataSet::RowKey()
{
    // An empty list has no current key, and NullID says so.
    return DataSet()->IsEmpty() ? NullID : CurrentKey();
}

// Runs a step that moves the cursor and puts everything back, so a question leaves no trace. The
// return type is deduced, so the definition has to stand above its callers.
template <class TStep> auto TInfoViewDataSet::Probe(TStep AStep)
{
    // Moving off a row with pending changes would disturb the edit, so it is saved first.
    SafeSaveCurrRecord();
    TDataSet* dataSet = DataSet();
    TDataSetControlsGuard quiet(dataSet);
    TDataSetEventsOff events(this);
    const TBookmark bookmark = dataSet->GetBookmark();
    const int recNo = dataSet->RecNo();
    // Declared last and so run first: the cursor returns while controls and events are still off.
    // The step's result has been computed by then.
    const TClosingCall restored([&] { GotoValidBookmark(bookmark, recNo); },
                                "putting the cursor back after a navigation question");
    return AStep();
}

bool TInfoViewDataSet::CanViewFirstRecord(int32_t ARecordID)
{
    return Probe([&] {
        if (DataSet()->IsEmpty())
            return false;
        First();
        // There is somewhere to go only if the first row is not the record shown. A record that is
        // not in the list can therefore always go there, unless the list is empty.
        return CurrentKey() != ARecordID;
    });
}

bool TInfoViewDataSet::CanViewLastRecord(int32_t ARecordID)
{
    return Probe([&] {
        if (DataSet()->IsEmpty())
            return false;
        Last();
        return CurrentKey() != ARecordID;
    });
}

bool TInfoViewDataSet::CanViewNextRecord(int32_t ARecordID)
{
    // Asked in a separate probe, because the fallback starts one of its own. With rows 4, 7, 9,
    // record 7 has a next one and 9 has none; record 5 is not listed, so the first row, 4, counts
    // as its next.
    const bool hasRow = Probe([&] { return ARecordID != NullID && LocateKey(ARecordID); });
    if (!hasRow)
        return CanViewFirstRecord(ARecordID);
    return Probe([&] {
        LocateKey(ARecordID);
        Next();
        return !Eof();
    });
}

bool TInfoViewDataSet::CanViewPriorRecord(int32_t ARecordID)
{
    // Mirrors the question above: for a record not in the list, the last row counts as its prior
    // one.
    const bool hasRow = Probe([&] { return ARecordID != NullID && LocateKey(ARecordID); });
    if (!hasRow)
        return CanViewLastRecord(ARecordID);
    return Probe([&] {
        LocateKey(ARecordID);
        Prior();
        return !Bof();
    });
}

template <class TMove> int32_t TInfoViewDataSet::MoveTo(TMove AMove)
{
    // Unlike Probe, this leaves the cursor on the new row and the controls live, so the list shown
    // follows the move.
    SafeSaveCurrRecord();
    AMove();
    return RowKey();
}

int32_t TInfoViewDataSet::ViewFirstRecord(int32_t /*ARecordID*/)
{
    // The first row does not depend on the record shown, so its id is not used.
    return MoveTo([this] { First(); });
}

int32_t TInfoViewDataSet::ViewLastRecord(int32_t /*ARecordID*/)
{
    return MoveTo([this] { Last(); });
}

int32_t TInfoViewDataSet::ViewNextRecord(int32_t ARecordID)
{
    return MoveTo([&] {
        // Matches CanViewNextRecord: with rows 4, 7, 9, record 7 leads to 9, and record 5, which
        // is not listed, leads to 4.
        if (ARecordID != NullID && LocateKey(ARecordID))
            Next();
        else
            First();
    });
}

int32_t TInfoViewDataSet::ViewPriorRecord(int32_t ARecordID)
{
    return MoveTo([&] {
        // The mirror case: record 7 leads to 4, and the unlisted record 5 leads to 9.
        if (ARecordID != NullID && LocateKey(ARecordID))
            Prior();
        else
            Last();
    });
}
