#pragma once

// Record kinds have three identities: their class, a fixed GUID (written into
// data files and exchanged with devices) and the info type id stored in every
// C_InfoTypeID column. The registry maps GUIDs to classes; the manager holds
// the open data file's kinds (T_InfoType) and the default folder of each.

#include "InfoObject.h"
#include "XoDBFileBase.h"
#include "XoDBFileServices.h"
#include "qvContnrs.h"
#include "qvObjectList.h"

#include <functional>

class TInfoTypeRegistry {
public:
    // A second registration of the same GUID replaces the first.
    static void RegisterInfoType(TInfoClass AInfoClass);
    // Takes the kind's registration back (program end, tests).
    static void UnregisterInfoType(TInfoClass AInfoClass);
    // nullptr for a GUID no kind registered.
    static TInfoClass GetInfoClass(const TGUID& AInfoTypeGUID);
    // The pairs of GUID text (braces, upper case) and class, in registration order.
    static std::unique_ptr<IqvStrObjMapIterator> GetInfoTypes();
    static IqvStrObjMap* GetGUIDInfoClassMap();
};

// A row of T_InfoType: the info type id (key) and the kind's GUID.
class TInfoType : public TDomainObject {
    QV_DOMAIN_CLASS(TInfoType, TDomainObject)
public:
    TInfoType();
    // Reading raises EConvertError when the column holds no GUID.
    TGUID InfoTypeGUID() const;
    // Stored in braces, upper case.
    void SetInfoTypeGUID(const TGUID& AValue);
    // The class registered for the row's GUID; nullptr when none is.
    TInfoClass InfoClass() const { return FInfoClass; }

protected:
    void AfterConstruction() override;
    void RegisterFieldOnChanges() override;

private:
    void InfoTypeGUIDChanged();
    void ResolveInfoClass();
    TInfoClass FInfoClass = nullptr;
};

struct TDefaultFolderInfo {
    int32_t ID = NullID;
    QString Name;
};

// The kinds of the open data file; empty while no file is open.
class TInfoTypeMgr : public TNoRefInterfacedObjectList, public IXoDBFileObserver {
public:
    TInfoTypeMgr();
    ~TInfoTypeMgr() override;

    // The manager; nullptr before the first call with ACreate.
    static TInfoTypeMgr* Sole(bool ACreate = true);
    // Frees the manager (program end, tests).
    static void FreeSole();

    TInfoType* InfoTypes(int AIndex) const { return static_cast<TInfoType*>(GetItem(AIndex)); }
    TInfoType* ItemByInfoTypeID(int32_t AInfoTypeID) const;
    TInfoType* ItemByInfoTypeGUID(const TGUID& AInfoTypeGUID) const;
    // Letter case ignored.
    TInfoType* ItemByInfoTypeGUIDString(const QString& AInfoTypeGUIDString) const;
    // The class of an id 1 to 11 from the fixed table of kinds (the class
    // registered for that kind's GUID); nullptr for another id or a kind not
    // registered.
    static TInfoClass GetInfoClass(int32_t AInfoTypeID);
    // For each name (letter case ignored) the class of the loaded kind of that
    // class name; names that match none are left out.
    TInfoClassDynArray GetInfoClasses(const TStringDynArray& AInfoClassNames) const;
    // The default folder of the kind: NullID and empty text when the open file
    // has none (or no file is open).
    TDefaultFolderInfo GetDefaultFolder(int32_t AInfoTypeID) const;
    int32_t GetDefaultFolderID(int32_t AInfoTypeID) const { return GetDefaultFolder(AInfoTypeID).ID; }
    // "DefaultFolderNameFmt" with the kind's plural name.
    static QString GetDefaultFolderName(TInfoClass AInfoClass);
    static QString GetDefaultFolderName(int32_t AInfoTypeID);

    // Reads the default folder of every kind on a connection (columns C_ID,
    // C_InfoTypeID, C_Name): TFolderGateway::FindAllDefaults. The folders sit
    // above the kinds; RegisterRecordUnits installs it.
    using TDefaultFoldersReader = std::function<IDataSetSourcePtr(TqvConnectionBase* AConn)>;
    static void SetDefaultFoldersReader(TDefaultFoldersReader AReader);

    // Loads and drops the kinds of the open file (and the default folders,
    // through the installed reader).
    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }

    void Clear() override;

private:
    IDataSetSourcePtr FDefaultFolders;
};
