#pragma once

// Domain objects: the base of every stored object (record kinds, folders, labels,
// reminders, users, view settings, attachment rows).
//
// A domain object keeps no copies of its column values: its state is the current
// row of a data holder (IDataSetSourcePtr) whose columns are those of the object's
// table. Descendants add typed properties that read and write named fields of
// that row. Loading, saving and deleting go through the data mapper that the
// mapper registry holds for the object's class; the object offers the hooks that
// the mapper calls.
//
// Classes and construction. A domain class describes itself with
// QV_DOMAIN_CLASS(TClass, TParent) at the top of its declaration; this gives it
// a class descriptor (TDomainClass: name, parent, table and column names, a
// factory) and the typed constructors TClass::Create(...). The class needs a
// public default constructor, which only makes the C++ object: the construction
// steps (loading, InitNewObject, DecodeDataHolder, the registrations of
// AfterConstruction) run after it, so that they reach the descendant's overrides. Objects are freed through
// TDomainObjectPtr (or TDomainObject::Free), which runs BeforeDestruction first.
//
//   class TContact : public TInfoObject {
//       QV_DOMAIN_CLASS(TContact, TInfoObject)
//   public:
//       QString FirstName() const { return FieldByName("C_FirstName").AsString(); }
//   protected:
//       void InitNewObject() override;
//       // A class function overridden for this class and its descendants:
//       // public: static QString ClassGetActualTableName(TDomainClass AClass);
//   };
//   auto contact = TContact::Create(key, false);   // TDomainObjectPtr<TContact>
//
// The key of a new object is the null key NullID (-2147483648): a null key
// field reads as it, and writing it clears the field.

#include "DataSetSource.h"
#include "DataSource.h"
#include "Method.h"
#include "Object.h"
#include "qvContnrs.h"
#include "qvDomainClass.h"
#include "qvObjectList.h"
#include "qvSole.h"
#include "qvTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

class TDomainObject;

// The signature of free and after-scroll listeners: the object is the sender.
using TDomainNotifyEvent = void(TDomainObject*);

// A handler without parameters, run when a field of the row changes; made from
// an object and a member (TMethod(this, &TContact::NameChanged)), so that the
// same pair unregisters it again.
using TFieldOnChangeProc = TMethod;

// Copies the current row of ASource into the current row of ADest (which must
// be editing), as TDataMapper::CopyDataHolder describes: an object loaded from a
// given holder and a memento restoring an object copy their rows so.
void CopyDataHolderRow(TDataSet* ASource, TDataSet* ADest, bool ACopyOnlyModifedFields);

// Runs as a domain object goes, with its address: the change-notification
// manager (qvDomainNotificationMgr), which sits above the objects, installs it
// when made (TDomainObject::SetFreedHook), so that no notice reaches a freed
// object.
using TDomainObjectFreedHook = void (*)(const void* AObjectAddress);

// What a mapper calls on the object it loads or saves.
class IDataMapperPartner {
public:
    virtual ~IDataMapperPartner() = default;
    // Replaces the data holder.
    virtual void SetDataHolder(const IDataSetSourcePtr& ADataHolder) = 0;
    virtual void PrepareForSave() = 0;
    virtual void BeforeSave() = 0;
    virtual void EncodeDataHolder() = 0;
    virtual void DecodeDataHolder() = 0;
};

// What the change-notification manager calls on an observer.
class IDomainObserver {
public:
    virtual ~IDomainObserver() = default;
    virtual void DomainInserted(TDomainObject* AObject) = 0;
    virtual void DomainUpdated(TDomainObject* AObject) = 0;
    virtual void DomainDeleted(TDomainObject* AObject) = 0;
};

// A saved copy of an object's row.
class IDomainMemento {
public:
    virtual ~IDomainMemento() = default;
    // Copies every field of the saved row that differs into the object's row;
    // data held outside the row is not restored.
    virtual void Restore(TDomainObject* AObject) = 0;
};
using IDomainMementoPtr = std::shared_ptr<IDomainMemento>;

// The domain classes by name, for code that finds a class from a stored or
// configured name. Filled by the start-up registrations.
class TDomainClassRegistry {
public:
    static void RegisterClass(TDomainClass AClass);
    // The class of that name (letter case ignored), or nullptr.
    static TDomainClass FindClass(const QString& AClassName);
};

// One field change handler of an object.
class TFieldOnChangeInfo : public TObject {
public:
    TFieldOnChangeInfo(TField* AField, const TFieldOnChangeProc& AFieldOnChange)
        : FField(AField), FFieldOnChange(AFieldOnChange)
    {
    }
    TField* Field() const { return FField; }
    const TFieldOnChangeProc& FieldOnChange() const { return FFieldOnChange; }

private:
    TField* FField;
    TFieldOnChangeProc FFieldOnChange;
};

// The field change handlers of one object in registration order, the pairs of
// handlers that must not run inside each other, and the handlers skipped for the
// moment. Owns its items.
class TFieldOnChangeInfos : public TqvObjectList {
public:
    TFieldOnChangeInfos();
    ~TFieldOnChangeInfos() override;

    TFieldOnChangeInfo* GetInfo(int AIndex) const { return static_cast<TFieldOnChangeInfo*>(GetItem(AIndex)); }
    void AddInfo(TField* AField, const TFieldOnChangeProc& AFieldOnChange);
    // Removes the first entry of that field with the same handler.
    void RemoveInfo(TField* AField, const TFieldOnChangeProc& AFieldOnChange);
    void AddMutex(const TFieldOnChangeProc& AFieldOnChange1, const TFieldOnChangeProc& AFieldOnChange2);
    // Removes the first pair whose handlers both match.
    void RemoveMutex(const TFieldOnChangeProc& AFieldOnChange1, const TFieldOnChangeProc& AFieldOnChange2);
    int MutexCount() const { return FMutexFieldOnChanges1 ? FMutexFieldOnChanges1->Count() : 0; }

    // Runs the handlers of AField in registration order, each unless disabled;
    // while one runs, its mutex partners are disabled (disablings nest).
    void DoFieldOnChange(TField* AField);

private:
    QList<TFieldOnChangeProc> PartnersOf(const TFieldOnChangeProc& AHandler) const;
    bool IsRegistered(TField* AField, const TFieldOnChangeProc& AFieldOnChange) const;

    std::unique_ptr<TMethodList> FMutexFieldOnChanges1;
    std::unique_ptr<TMethodList> FMutexFieldOnChanges2;
    std::unique_ptr<TMethodList> FDisabledFieldOnChanges;
};

class TDomainObject : public TObject,
                      public TNoRefInterfacedObject,
                      public IDataMapperPartner,
                      public IDomainObserver,
                      public IRecordGettable {
public:
    ~TDomainObject() override;
    TDomainObject(const TDomainObject&) = delete;
    TDomainObject& operator=(const TDomainObject&) = delete;

    static TDomainClass ClassType();
    // The object's class.
    virtual TDomainClass DomainClassType() const { return ClassType(); }

    // The constructors (each answers a new object that its caller owns):
    // - by key through the mapper: the null key, and a key no row has, give one
    //   new row; InitNewObject runs for a new object, else DecodeDataHolder;
    static TDomainObjectPtr<> Create(int32_t AKey, bool AOnline) { return ClassType()->Create(AKey, AOnline); }
    // - a copy of ASource with a holder of its own: the stored row of the
    //   source's key with the source's changed fields over it; CopyOtherInfo runs;
    static TDomainObjectPtr<> Create(TDomainObject* ASource, bool AOnline)
    {
        return ClassType()->Create(ASource, AOnline);
    }
    // - on a holder: with AOwnsDataHolder the row of the holder's key is loaded
    //   and the holder's changed fields copied over it; without, the object is a
    //   view onto the holder's current row and follows its cursor;
    static TDomainObjectPtr<> Create(const IDataSetSourcePtr& ADataHolder, bool AOwnsDataHolder, bool AOnline,
                                     bool ADecodeDataHolder, bool AReadOnly)
    {
        return ClassType()->Create(ADataHolder, AOwnsDataHolder, AOnline, ADecodeDataHolder, AReadOnly);
    }
    // - on a shared holder at the row of AOriginalKey: every field access moves
    //   the holder back to that row first.
    static TDomainObjectPtr<> Create(const IDataSetSourcePtr& ADataHolder, int32_t AOriginalKey)
    {
        return ClassType()->Create(ADataHolder, AOriginalKey);
    }

    // Frees an object: BeforeDestruction, then the destructor.
    static void Free(TDomainObject* AObject);
    // The hook run for every object that goes; nullptr for none.
    static void SetFreedHook(TDomainObjectFreedHook AHook);

    // ---- Class functions (the descriptor's defaults; a descendant redeclares one
    // to override it for itself and its descendants) ------------------------------------------
    static QString ClassGetTableNameWithoutPrefix(TDomainClass AClass);
    static QString ClassGetTableName(TDomainClass AClass);
    static QString ClassGetActualTableName(TDomainClass AClass);
    static QString ClassGetPhysicalTableName(TDomainClass AClass);
    static QString ClassGetKeyFieldName(TDomainClass AClass);
    static QString ClassGetNameFieldName(TDomainClass AClass);

    // The same names for this object's class.
    QString GetTableNameWithoutPrefix() const { return DomainClassType()->GetTableNameWithoutPrefix(); }
    QString GetTableName() const override { return DomainClassType()->GetTableName(); }
    QString GetActualTableName() const { return DomainClassType()->GetActualTableName(); }
    QString GetPhysicalTableName() const { return DomainClassType()->GetPhysicalTableName(); }
    QString GetKeyFieldName() const override { return DomainClassType()->GetKeyFieldName(); }
    QString GetNameFieldName() const { return DomainClassType()->GetNameFieldName(); }

    // ---- Properties ----------------------------------------------------------------------
    const IDataSetSourcePtr& DataHolder() const { return FDataHolder; }
    bool OwnsDataHolder() const { return FOwnsDataHolder; }
    bool ReadOnly() const { return FReadOnly; }
    // The key field of the current row; NullID when it is null.
    int32_t GetKey() const override;
    int32_t Key() const { return GetKey(); }
    // Writes the key field; NullID clears it.
    virtual void SetKey(int32_t AValue);
    bool IsNew() const { return GetKey() == NullID; }
    // A key chosen before the first save; NullID when unset.
    int32_t PreGeneratedKey() const { return FPreGeneratedKey; }
    void SetPreGeneratedKey(int32_t AValue) { FPreGeneratedKey = AValue; }
    QString Name() const { return GetName(); }
    void SetName(const QString& AValue);
    // Name, or the library's text for an untitled object.
    QString DisplayName() const;
    // The holder data set's modified flag; setting it changes no data.
    bool Modified() const { return GetModified(); }
    virtual bool GetModified() const;
    virtual void SetModified(bool AValue);
    // The key of the shared holder's row this object stays on; NullID otherwise.
    int32_t OriginalKey() const { return FOriginalKey; }

    // ---- Saving and deleting (each through a new mapper of the class) ------------------
    void Save();
    // Save that raises nothing: false when it failed, the error then going to
    // ReportHandledError (a cancelled save, EAbort, is no error to report).
    bool SafeSave();
    void CheckForSave();
    // Nothing for a new object.
    void Delete();
    void CheckForDelete();

    // ---- Other operations ----------------------------------------------------------------
    // Puts the holder into edit state unless it is editing or cannot be modified
    // (on the object's own row, for an object with an original key).
    void EnsureEditMode();
    // False only when the holder is not editing and has no row.
    bool IsEffective() const;
    // PrepareForSave, then a copy with a holder of its own, with EnsureLoadOtherInfo.
    TDomainObjectPtr<> Clone(bool AOnline);
    // Whether the object's row (as an offline clone, posted) matches the values.
    bool Match(const QString& AKeyFields, const QVariant& AKeyValues);
    // A memento holding an offline clone.
    IDomainMementoPtr Backup();
    void Restore(const IDomainMementoPtr& AMemento);
    // Binds the data source to the holder's data set, keeping the modified flag.
    void BindToDataSource(TDataSource* ADataSource);

    // Listeners called with the object when it is freed, and after the shared
    // holder scrolled. Methods of the signature TDomainNotifyEvent, compared by
    // object and member.
    void FreeNotification(const TMethod& AEvent);
    void RemoveFreeNotification(const TMethod& AEvent);
    void RegisterDataSetAfterScroll(const TMethod& AEvent);
    void UnRegisterDataSetAfterScroll(const TMethod& AEvent);

    // ---- Field change handlers -----------------------------------------------------------
    void RegisterFieldOnChange(const QString& AFieldName, const TFieldOnChangeProc& AFieldOnChange);
    void UnRegisterFieldOnChange(const QString& AFieldName, const TFieldOnChangeProc& AFieldOnChange);
    // Handlers that must not run inside each other: while one runs, the other is skipped.
    void RegisterMutexFieldOnChanges(const TFieldOnChangeProc& AFieldOnChange1,
                                     const TFieldOnChangeProc& AFieldOnChange2);
    void UnRegisterMutexFieldOnChanges(const TFieldOnChangeProc& AFieldOnChange1,
                                       const TFieldOnChangeProc& AFieldOnChange2);
    // While disabled (calls nest) no handler and no listener runs.
    void DisableFieldOnChange() { ++FDisableFieldOnChangeCount; }
    void EnableFieldOnChange() { --FDisableFieldOnChangeCount; }
    // A procedure run after every change of the field. The name must be spelled
    // as the field is named. There is no removal.
    void AddFieldValueChangedListener(const QString& AFieldName, std::function<void()> AProc);

    // ---- IRecordGettable -------------------------------------------------------------------
    TObject* GetObject() override { return this; }
    QVariant GetFieldValue(const QString& AFieldName) const override;

    // ---- IDomainObserver (empty here) -------------------------------------------------------
    void DomainInserted(TDomainObject* AObject) override;
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject* AObject) override;

    // ---- IDataMapperPartner -------------------------------------------------------------------
    void SetDataHolder(const IDataSetSourcePtr& ADataHolder) override { FDataHolder = ADataHolder; }
    // Ensures edit mode; descendants move pending associated data into the row.
    void PrepareForSave() override;
    // Ensures edit mode.
    void BeforeSave() override;
    // Empty; descendants encode protected columns just before the row is written.
    void EncodeDataHolder() override;
    // Empty; descendants decode protected columns after a load and after every write.
    void DecodeDataHolder() override;

    // Makes the object new again: the next save inserts a copy.
    virtual void SetAsNew();
    // Empty; loads data held outside the row.
    virtual void EnsureLoadOtherInfo();

    // The field of the object's row. On a shared holder with an original key, the
    // holder is first moved back to that row; EDatabaseError when it is gone.
    TField& FieldByName(const QString& AFieldName) const;

    // Only makes the C++ object: the Create functions run the construction steps.
    TDomainObject();

protected:
    // ---- Hooks (in the order the construction and the mapper run them) --------------------
    // The first step of every constructor.
    virtual void Initialize();
    // Once for a new, writable object after its holder exists: default values.
    virtual void InitNewObject();
    // The copy constructor: copy data held outside the row.
    virtual void CopyOtherInfo(TDomainObject* ASource);
    // The shared holder moved to another row: drop cached associated data.
    virtual void ResetOtherInfo();
    // From AfterConstruction unless read-only.
    virtual void RegisterFieldOnChanges();
    // True from AfterConstruction (unless read-only), false from BeforeDestruction.
    virtual void RegisterNotifications(bool ARegister);
    virtual QString GetName() const;
    virtual void AfterConstruction();
    virtual void BeforeDestruction();

    // ---- Typed field access for descendants ------------------------------------------------
    // Null reads as NullID; writing NullID clears the field.
    int32_t GetIntegerFieldValue(const QString& AFieldName) const;
    void SetIntegerFieldValue(const QString& AFieldName, int32_t AValue);
    // Null reads as NullDateTime; writing NullDateTime clears the field.
    TDateTime GetDateTimeFieldValue(const QString& AFieldName) const;
    void SetDateTimeFieldValue(const QString& AFieldName, TDateTime AValue);
    // The date-time truncated to whole days, in both directions.
    TDateTime GetDateFieldValue(const QString& AFieldName) const;
    void SetDateFieldValue(const QString& AFieldName, TDateTime AValue);
    void SetFieldValue(const QString& AFieldName, const QVariant& AValue);

private:
    friend class TDomainClassInfo;
    friend class TDomainDataSet; // resets a view object's associated data after a row changed
    friend struct TDomainObjectDeleter;
    struct TAfterScrollLink;
    struct TAfterScrollRouter;
    struct TFieldChangeRouter;

    // The construction steps.
    void ConstructByKey(int32_t AKey, bool AOnline);
    void ConstructCopy(TDomainObject* ASource, bool AOnline);
    void ConstructOnHolder(const IDataSetSourcePtr& ADataHolder, bool AOwnsDataHolder, bool AOnline,
                           bool ADecodeDataHolder, bool AReadOnly, int32_t AOriginalKey);
    void LoadThroughMapper(int32_t AKey, bool AOnline);
    // On a shared holder with an original key: moves the holder back to that row.
    void GoToOriginalRow() const;
    void InstallAfterScroll();
    void RemoveAfterScroll();
    void DataHolderAfterScroll(TDataSet* ADataSet);
    void DataHolderFieldChange(TField* AField);
    void InstallFieldRouter(TField& AField);
    static void CallListeners(const TMethodList* AList, TDomainObject* ASender);
    // Calls the free listeners once.
    void NotifyFreeListeners();

    bool FReadOnly = false;
    IDataSetSourcePtr FDataHolder;
    bool FOwnsDataHolder = false;
    int32_t FPreGeneratedKey = NullID;
    std::unique_ptr<TFieldOnChangeInfos> FFieldOnChangeInfos;
    std::unique_ptr<QHash<QString, QList<std::function<void()>>>> FFieldValueChangedListeners;
    int FDisableFieldOnChangeCount = 0;
    // The after-scroll handler this object installed on a shared holder, which
    // chains the handler it found there.
    std::shared_ptr<TAfterScrollLink> FAfterScrollLink;
    std::unique_ptr<TMethodList> FDataSetAfterScrollListeners;
    std::unique_ptr<TMethodList> FFreeListeners;
    int32_t FOriginalKey = NullID;
    bool FDestructionBegun = false;
    // The address of the whole object, as the notification manager knows its observers.
    const void* FObjectAddress = nullptr;

    // The fields FieldByName found lately. An entry keeps the name it was
    // asked by and the field's own name (shared, so their texts stay alive):
    // the same text asked again finds its field without a name lookup while
    // the data set still has that field at that place.
    struct TFieldCacheEntry {
        QString Name;
        const TDataSet* DataSet = nullptr;
        int Index = -1;
        TField* Field = nullptr;
        QString FieldName;
    };
    static constexpr size_t FieldCacheSize = 8;
    mutable std::array<TFieldCacheEntry, FieldCacheSize> FFieldCache;
    mutable size_t FFieldCacheNext = 0; // the entry to replace next
    mutable size_t FFieldCacheHit = 0;  // the entry to try first: the one after the last hit
};

// The field change handlers of a domain object quiet for a scope:
// DisableFieldOnChange when made, EnableFieldOnChange when the scope is left
// (ScopeGuards.h). A null object makes a guard that does nothing.
class TFieldOnChangeGuard
    : public TScopedPair<TDomainObject, &TDomainObject::DisableFieldOnChange, &TDomainObject::EnableFieldOnChange> {
public:
    explicit TFieldOnChangeGuard(TDomainObject* AObject)
        : TScopedPair(AObject, "enabling the field handlers of a record")
    {
    }
    explicit TFieldOnChangeGuard(TDomainObject& AObject)
        : TScopedPair(AObject, "enabling the field handlers of a record")
    {
    }
};

// A saved copy of an object's row (an offline clone).
class TDomainMemento : public IDomainMemento {
public:
    explicit TDomainMemento(TDomainObjectPtr<> AState) : FState(std::move(AState)) {}
    void Restore(TDomainObject* AObject) override;
    TDomainObject* State() const { return FState.get(); }

private:
    TDomainObjectPtr<> FState;
};

// ---- The class descriptor of a class ---------------------------------------------------------

template <class T> TDomainClassInfo TDomainClassInfo::Make(const char* AClassName, TDomainClass AParent)
{
    TClassFunctions functions{&T::ClassGetTableNameWithoutPrefix, &T::ClassGetTableName,    &T::ClassGetActualTableName,
                              &T::ClassGetPhysicalTableName,      &T::ClassGetKeyFieldName, &T::ClassGetNameFieldName};
    TNewInstance newInstance = nullptr;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        newInstance = [] { return static_cast<TDomainObject*>(new T()); };
    return TDomainClassInfo(QString::fromLatin1(AClassName), AParent, functions, newInstance);
}

// Declares a domain class: its descriptor, DomainClassType and the typed
// constructors. Place it first in the class; the class needs a public default
// constructor (only abstract classes have none).
#define QV_DOMAIN_CLASS(AClass, AParent)                                                                               \
public:                                                                                                                \
    using TInherited = AParent;                                                                                        \
    static TDomainClass ClassType()                                                                                    \
    {                                                                                                                  \
        static const TDomainClassInfo info = TDomainClassInfo::Make<AClass>(#AClass, AParent::ClassType());            \
        return &info;                                                                                                  \
    }                                                                                                                  \
    TDomainClass DomainClassType() const override                                                                      \
    {                                                                                                                  \
        return ClassType();                                                                                            \
    }                                                                                                                  \
    static TDomainObjectPtr<AClass> Create(int32_t AKey, bool AOnline)                                                 \
    {                                                                                                                  \
        return TDomainObjectPtr<AClass>(static_cast<AClass*>(ClassType()->Create(AKey, AOnline).release()));           \
    }                                                                                                                  \
    static TDomainObjectPtr<AClass> Create(TDomainObject* ASource, bool AOnline)                                       \
    {                                                                                                                  \
        return TDomainObjectPtr<AClass>(static_cast<AClass*>(ClassType()->Create(ASource, AOnline).release()));        \
    }                                                                                                                  \
    static TDomainObjectPtr<AClass> Create(const IDataSetSourcePtr& ADataHolder, bool AOwnsDataHolder, bool AOnline,   \
                                           bool ADecodeDataHolder, bool AReadOnly)                                     \
    {                                                                                                                  \
        return TDomainObjectPtr<AClass>(static_cast<AClass*>(                                                          \
            ClassType()->Create(ADataHolder, AOwnsDataHolder, AOnline, ADecodeDataHolder, AReadOnly).release()));      \
    }                                                                                                                  \
    static TDomainObjectPtr<AClass> Create(const IDataSetSourcePtr& ADataHolder, int32_t AOriginalKey)                 \
    {                                                                                                                  \
        return TDomainObjectPtr<AClass>(                                                                               \
            static_cast<AClass*>(ClassType()->Create(ADataHolder, AOriginalKey).release()));                           \
    }                                                                                                                  \
                                                                                                                       \
private:
