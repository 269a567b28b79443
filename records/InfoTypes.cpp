/*
 * Finds the class behind a record kind, by GUID through a registry shared by the whole program, or
 * by id or name through the kinds of the open data file. Kinds must be registered before a file
 * opens: the manager, an observer of data files, then copies each stored row into a TInfoType,
 * which looks up its class once and keeps the answer. Opening or closing the sole file empties the
 * list first, so rows and default folders belong to one file at a time.
 */
#include "InfoTypes.h"

#include "DataSet.h"
#include "StateKeepers.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "qvUtils.h"

namespace {

TInfoTypeMgr::TDefaultFoldersReader& DefaultFoldersReader()
{
    static TInfoTypeMgr::TDefaultFoldersReader reader;
    [[maybe_unused]] static const bool kept = KeepState(reader);
    return reader;
}

const QString InfoTypeGUIDField = QStringLiteral("C_InfoTypeGUID");

// Being local to the function, the map's holder exists before the first caller needs it, even when
// kinds register during static initialization.
std::unique_ptr<TqvHashStrObjMap>& RegistryMap()
{
    static std::unique_ptr<TqvHashStrObjMap> map;
    return map;
}

IqvStrObjMap& Map()
{
    std::unique_ptr<TqvHashStrObjMap>& map = RegistryMap();
    if (!map)
        map = std::make_unique<TqvHashStrObjMap>(false, false);
    return *map;
}

// Storing, finding and removing all build the registry key here, so the same GUID gives the same
// text each time.
QString GUIDText(const TGUID& AGUID)
{
    return TqvUtils::GUIDToString(AGUID);
}

TObject* AsObject(TInfoClass AInfoClass)
{
    return const_cast<TInfoClassInfo*>(AInfoClass);
}

TSoleHolder<TInfoTypeMgr>& MgrHolder()
{
    static TSoleHolder<TInfoTypeMgr> holder;
    return holder;
}

} // namespace

// ---- TInfoTypeRegistry ---------------------------------------------------------------------------

void TInfoTypeRegistry::RegisterInfoType(TInfoClass AInfoClass)
{
    Map().SetObject(GUIDText(AInfoClass->InfoTypeGUID()), AsObject(AInfoClass));
}

void TInfoTypeRegistry::UnregisterInfoType(TInfoClass AInfoClass)
{
    const QString key = GUIDText(AInfoClass->InfoTypeGUID());
    // Only the class that holds the entry may remove it. If A registers a GUID and B then replaces
    // it, unregistering A leaves B in place.
    if (Map().GetObject(key) == AsObject(AInfoClass))
        Map().Remove(key);
}

TInfoClass TInfoTypeRegistry::GetInfoClass(const TGUID& AInfoTypeGUID)
{
    return static_cast<TInfoClass>(static_cast<const TInfoClassInfo*>(Map().GetObject(GUIDText(AInfoTypeGUID))));
}

std::unique_ptr<IqvStrObjMapIterator> TInfoTypeRegistry::GetInfoTypes()
{
    return Map().CreateIterator();
}

IqvStrObjMap* TInfoTypeRegistry::GetGUIDInfoClassMap()
{
    return &Map();
}

// ---- TInfoType ------------------------------------------------------------------------------------

TInfoType::TInfoType() = default;

TGUID TInfoType::InfoTypeGUID() const
{
    return TqvUtils::StringToGUID(FieldByName(InfoTypeGUIDField).AsString());
}

void TInfoType::SetInfoTypeGUID(const TGUID& AValue)
{
    FieldByName(InfoTypeGUIDField).SetAsString(GUIDText(AValue));
}

void TInfoType::AfterConstruction()
{
    TInherited::AfterConstruction();
    // The change handler reports later changes only; a GUID already in the row is resolved here.
    ResolveInfoClass();
}

void TInfoType::RegisterFieldOnChanges()
{
    TInherited::RegisterFieldOnChanges();
    RegisterFieldOnChange(InfoTypeGUIDField, TMethod(this, &TInfoType::InfoTypeGUIDChanged));
}

void TInfoType::InfoTypeGUIDChanged()
{
    ResolveInfoClass();
}

// The answer is cached: a class registered or unregistered afterwards is not noticed until the
// GUID field changes. Text that is no GUID gives nullptr here instead of raising.
void TInfoType::ResolveInfoClass()
{
    TGUID guid;
    FInfoClass = IsEffective() && TqvUtils::TryStringToGUID(FieldByName(InfoTypeGUIDField).AsString(), guid)
                     ? TInfoTypeRegistry::GetInfoClass(guid)
                     : nullptr;
}

// ---- TInfoTypeMgr -------------------------------------------------------------------------------------

TInfoTypeMgr::TInfoTypeMgr() : TNoRefInterfacedObjectList(false) {}

TInfoTypeMgr::~TInfoTypeMgr()
{
    TXoDBFileBase::UnregisterObserver(this);
    // The base destructor can no longer reach this class's Clear, so the items are freed here.
    Clear();
}

TInfoTypeMgr* TInfoTypeMgr::Sole(bool ACreate)
{
    const bool existed = MgrHolder().Get(false) != nullptr;
    TInfoTypeMgr* mgr = MgrHolder().Get(ACreate);
    // Only the call that creates the manager registers it, so later calls do not add it as an
    // observer again.
    if (mgr && !existed)
        TXoDBFileBase::RegisterObserver(mgr);
    return mgr;
}

void TInfoTypeMgr::FreeSole()
{
    MgrHolder().Free();
}

void TInfoTypeMgr::Clear()
{
    // The pointers are copied first because the inherited Clear empties the list; the items are
    // then freed when no list entry points to them.
    QList<TObject*> items(begin(), end());
    TNoRefInterfacedObjectList::Clear();
    for (TObject* item : items)
        TDomainObject::Free(static_cast<TInfoType*>(item));
    FDefaultFolders.reset();
}

TInfoType* TInfoTypeMgr::ItemByInfoTypeID(int32_t AInfoTypeID) const
{
    for (int i = 0; i < Count(); ++i)
        if (InfoTypes(i)->Key() == AInfoTypeID)
            return InfoTypes(i);
    return nullptr;
}

TInfoType* TInfoTypeMgr::ItemByInfoTypeGUID(const TGUID& AInfoTypeGUID) const
{
    return ItemByInfoTypeGUIDString(GUIDText(AInfoTypeGUID));
}

TInfoType* TInfoTypeMgr::ItemByInfoTypeGUIDString(const QString& AInfoTypeGUIDString) const
{
    for (int i = 0; i < Count(); ++i)
        if (InfoTypes(i)->FieldByName(InfoTypeGUIDField).AsString().compare(AInfoTypeGUIDString, Qt::CaseInsensitive) ==
            0)
            return InfoTypes(i);
    return nullptr;
}

// Uses the fixed table and the registry, not the loaded rows, so it also works while no file is
// open.
TInfoClass TInfoTypeMgr::GetInfoClass(int32_t AInfoTypeID)
{
    TGUID guid;
    if (!TqvUtils::TryStringToGUID(TInfoClassInfo::InfoTypeGUIDOfInfoTypeID(AInfoTypeID), guid))
        return nullptr;
    return TInfoTypeRegistry::GetInfoClass(guid);
}

TInfoClassDynArray TInfoTypeMgr::GetInfoClasses(const TStringDynArray& AInfoClassNames) const
{
    TInfoClassDynArray result;
    for (const QString& name : AInfoClassNames)
        for (int i = 0; i < Count(); ++i) {
            TInfoClass infoClass = InfoTypes(i)->InfoClass();
            if (infoClass && infoClass->ClassName().compare(name, Qt::CaseInsensitive) == 0) {
                result << infoClass;
                // One class per name, even if two rows share it. The result follows the order of
                // the names, and a name given twice yields its class twice.
                break;
            }
        }
    return result;
}

// Locate moves the cursor of the shared folder rows, and the ID is read from the row it stops on.
// The name is built from the kind's plural name, not read from C_Name.
TDefaultFolderInfo TInfoTypeMgr::GetDefaultFolder(int32_t AInfoTypeID) const
{
    TDefaultFolderInfo result;
    if (FDefaultFolders && FDefaultFolders->DataSet()->Locate(QStringLiteral("C_InfoTypeID"), AInfoTypeID)) {
        result.ID = FDefaultFolders->FieldByName(QStringLiteral("C_ID")).AsInteger();
        result.Name = GetDefaultFolderName(AInfoTypeID);
    }
    return result;
}

QString TInfoTypeMgr::GetDefaultFolderName(TInfoClass AInfoClass)
{
    // Without a class the format still runs, with an empty plural name.
    return TXoRSStore::Sole()->FormatText(QStringLiteral("DefaultFolderNameFmt"),
                                          {AInfoClass ? AInfoClass->InfoTypePluralName() : QString()});
}

QString TInfoTypeMgr::GetDefaultFolderName(int32_t AInfoTypeID)
{
    return GetDefaultFolderName(GetInfoClass(AInfoTypeID));
}

void TInfoTypeMgr::DBFileOpened(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || !ADBFile->IsSole())
        return;
    // Without this, a second opening would append its kinds to those already loaded.
    Clear();
    // In cloud mode the kinds live in the local companion file.
    TqvConnectionBase* conn = ADBFile->GetCloudLocalConn();
    if (!conn)
        conn = ADBFile->Conn();
    IDataSetSourcePtr rows = TXoDataGateway::FindAll(TInfoType::ClassType()->GetTableName(), TqvDataSetType::dstReader,
                                                     QStringLiteral("*"), QString(), conn);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Each kind keeps its own copy of the row.
        auto holder = conn->CreateDataHolder(TInfoType::ClassType()->GetTableName(), false);
        holder->Insert();
        TDataSetUtils::CopyDataSetValues(rows, holder);
        holder->Post();
        TDomainObjectPtr<TInfoType> item = TInfoType::Create(holder, false, false, true, true);
        // The list takes over the item; Clear frees it later.
        Add(item.release());
    }
    // With no reader installed the folders stay empty after the Clear above, and GetDefaultFolder
    // answers NullID.
    if (const TInfoTypeMgr::TDefaultFoldersReader& reader = DefaultFoldersReader())
        FDefaultFolders = reader(conn);
}

void TInfoTypeMgr::DBFileClosing(TXoDBFileBase* ADBFile)
{
    if (ADBFile && ADBFile->IsSole())
        Clear();
}

// Takes effect at the next opening; folders already loaded stay as they are.
void TInfoTypeMgr::SetDefaultFoldersReader(TDefaultFoldersReader AReader)
{
    DefaultFoldersReader() = std::move(AReader);
}
