/*
 * Builds and runs objects that each stand on one row of a data set, their own or one shared with
 * others. A class descriptor makes the bare object, one of the Construct methods gives it a data
 * holder (through the mapper or from the caller), and AfterConstruction registers its handlers, in
 * that order. From then on the data set drives the object: field changes and scrolls arrive
 * through small router functors and go on to handlers and listeners. Saving and deleting are
 * passed to the mapper of the object's class. As a holder can outlive the object, destruction has
 * to take the object's routers off it again.
 */
#include "qvDomainBase.h"

#include "Format.h"
#include "StateKeepers.h"
#include "qvDataMapperIntf.h"
#include "qvDataSchema.h"
#include "qvMapperRegistry.h"
#include "qvErrorReport.h"
#include "qvMultiLang.h"
#include "qvUtils.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cmath>
#include <unordered_set>

// ---- Copying a holder's row -----------------------------------------------------------------------

namespace {

// Two values that need no copy: both set and the same.
bool SameSetValues(const QVariant& ASource, const QVariant& ADest)
{
    // A null on either side answers false, so two nulls count as different and the caller goes on
    // to CopyValue, which clears the field.
    return !ASource.isNull() && !ADest.isNull() && TqvUtils::SafeVarSameValue(ASource, ADest);
}

void CopyValue(const QVariant& AValue, TField* ADest)
{
    // Null is written by Clear, so the field becomes null and does not get a converted empty
    // value.
    if (AValue.isNull())
        ADest->Clear();
    else
        ADest->SetValue(AValue);
}

// For each field of ADest, the field of ASource with the same name (letter case
// ignored); fields without one are left alone.
void CopyValuesByName(TDataSet* ASource, TDataSet* ADest)
{
    for (TField* dest : ADest->Fields()) {
        // This test comes first because writing a read-only field is no option whatever the source
        // holds.
        if (dest->ReadOnly())
            continue;
        TField* source = ASource->FindField(dest->FieldName());
        if (!source)
            continue;
        const QVariant value = source->Value();
        // Equal values are not written again, so the destination field gets no change event and no
        // mark of modification from them.
        if (SameSetValues(value, dest->Value()))
            continue;
        CopyValue(value, dest);
    }
}

// Same field names at the same positions: the rows can be copied field by field.
bool SameStructure(TDataSet* A, TDataSet* B)
{
    if (A->FieldCount() != B->FieldCount())
        return false;
    // The counts are known to be equal here, so one index serves both rows. Columns "ID,Name"
    // against "Name,ID" fail at position 0.
    for (int i = 0; i < A->FieldCount(); ++i)
        if (A->Fields()[i]->FieldName().compare(B->Fields()[i]->FieldName(), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Whether the field was changed since its row was loaded: a blob when its content
// was written, any other field when its value differs from the old one or was
// written (also as the Firebird data set's tracking reports it).
bool ChangedInSource(const TField* AField, const QVariant& AValue)
{
    // Cheap marks of a write are asked first. A field written with its old value again therefore
    // still counts as changed.
    if (AField->Modified())
        return true;
    if (AField->DataSet()->FieldValueChanged(AField))
        return true;
    // A blob that neither test reported is taken as unchanged, without comparing its content with
    // the old one.
    if (AField->IsBlob())
        return false;
    return !TqvUtils::SafeVarSameValue(AField->OldValue(), AValue);
}

// Set by the change-notification manager.
std::atomic<TDomainObjectFreedHook>& FreedHook()
{
    // Created on the first call, so the hook can be set or read during static initialization too.
    // It is null until a manager sets one.
    static std::atomic<TDomainObjectFreedHook> hook{nullptr};
    return hook;
}

} // namespace

// Writes the current row of ASource into the current row of ADest, which must already accept
// writes. ACopyOnlyModifedFields narrows only the copy by position; rows of different structure
// are copied by name, with every differing value.
void CopyDataHolderRow(TDataSet* ASource, TDataSet* ADest, bool ACopyOnlyModifedFields)
{
    // Equal counts alone do not make equal rows (a view may order its columns
    // otherwise): only the same names at the same places are copied by position.
    if (!SameStructure(ASource, ADest)) {
        CopyValuesByName(ASource, ADest);
        return;
    }
    for (int i = 0; i < ASource->FieldCount(); ++i) {
        TField* source = ASource->Fields()[i];
        TField* dest = ADest->Fields()[i];
        if (dest->ReadOnly())
            continue; // a computed column takes no value
        const QVariant value = source->Value();
        if (SameSetValues(value, dest->Value()))
            continue;
        // With the restriction on, a field that differs from ADest but was not touched in ASource
        // keeps the value of ADest. If ASource was loaded with 5 and still has 5 while ADest has
        // 7, the 7 stays.
        if (ACopyOnlyModifedFields && !ChangedInSource(source, value))
            continue;
        CopyValue(value, dest);
    }
}

// Null switches the notification off. The destructor loads the pointer once, so the hook it tests
// is also the one it calls.
void TDomainObject::SetFreedHook(TDomainObjectFreedHook AHook)
{
    FreedHook().store(AHook);
}

// ---- The after-scroll chain and the field router -----------------------------------------------

// The link an object keeps in a shared holder's after-scroll chain. The router
// installed on the data set calls the object while it lives, and only the
// handler it replaced once the object is gone, so the chain stays whole when
// objects on the same holder are freed in any order.
struct TDomainObject::TAfterScrollLink {
    // Null once the object has left the chain while a later handler still leads here.
    TDomainObject* Owner;
    TDataSetNotifyEvent Previous;
};

// The router lives while it runs, also when it is replaced meanwhile (the data
// set keeps a replaced scroll handler until its run ends; other callers run a
// copy), and with it its link: the link needs no copy of its own per call.
struct TDomainObject::TAfterScrollRouter {
    std::shared_ptr<TAfterScrollLink> Link;
    void operator()(TDataSet* ADataSet) const
    {
        // Only one branch runs, because DataHolderAfterScroll calls Previous itself. Calling it
        // here as well would run the older handlers twice.
        const TAfterScrollLink* link = Link.get();
        if (link->Owner)
            link->Owner->DataHolderAfterScroll(ADataSet);
        else if (link->Previous)
            link->Previous(ADataSet);
    }
};

// Sends a field's changes to one object. The destructor recognises its own routers by this type
// and by Owner; since the pointer is raw, they must come off the fields before the object is gone.
struct TDomainObject::TFieldChangeRouter {
    TDomainObject* Owner;
    void operator()(TField* AField) const { Owner->DataHolderFieldChange(AField); }
};

// ---- Class descriptors -----------------------------------------------------------------------

TDomainClassInfo::TDomainClassInfo(const QString& AClassName, TDomainClass AParent, const TClassFunctions& AFunctions,
                                   TNewInstance ANewInstance)
    : FClassName(AClassName), FParent(AParent), FFunctions(AFunctions), FNewInstance(ANewInstance)
{
}

// A class counts as inheriting from itself, and a null AClass gives false. Classes are compared by
// descriptor address, so each class needs exactly one descriptor.
bool TDomainClassInfo::InheritsFrom(TDomainClass AClass) const
{
    std::unordered_set<TDomainClass> seen;
    for (TDomainClass cls = this; cls; cls = cls->FParent) {
        if (cls == AClass)
            return true;
        // With parents A, B, A and so on, the second A is already in the set and the search ends
        // with false instead of running forever.
        if (!seen.insert(cls).second)
            break; // a cycle of parents: stop
    }
    return false;
}

TDomainObject* TDomainClassInfo::NewInstance() const
{
    // A class without a creating function is abstract: it can be registered and inherited from,
    // but not created.
    if (!FNewInstance)
        throw EInvalidOperation(Format(QStringLiteral("Cannot create an object of the abstract class %s"), FClassName));
    return FNewInstance();
}

TDomainObjectPtr<> TDomainClassInfo::Create(int32_t AKey, bool AOnline) const
{
    TDomainObjectPtr<> result(NewInstance());
    // The cast gives the address of the complete object. It is taken now because in the base
    // destructor the derived parts are gone and the same cast could give another address, which
    // the freed hook would not know.
    result->FObjectAddress = dynamic_cast<const void*>(result.get());
    // Runs on a finished C++ object, so virtual hooks reach the derived class, which they would
    // not from a constructor. If it raises, the smart pointer frees the half-built object through
    // Free.
    result->ConstructByKey(AKey, AOnline);
    result->AfterConstruction();
    return result;
}

TDomainObjectPtr<> TDomainClassInfo::Create(TDomainObject* ASource, bool AOnline) const
{
    TDomainObjectPtr<> result(NewInstance());
    result->FObjectAddress = dynamic_cast<const void*>(result.get());
    result->ConstructCopy(ASource, AOnline);
    result->AfterConstruction();
    return result;
}

// AOwnsDataHolder decides between a holder of the object's own, loaded by the mapper and overlaid
// with changes, and direct use of ADataHolder.
TDomainObjectPtr<> TDomainClassInfo::Create(const IDataSetSourcePtr& ADataHolder, bool AOwnsDataHolder, bool AOnline,
                                            bool ADecodeDataHolder, bool AReadOnly) const
{
    TDomainObjectPtr<> result(NewInstance());
    result->FObjectAddress = dynamic_cast<const void*>(result.get());
    result->ConstructOnHolder(ADataHolder, AOwnsDataHolder, AOnline, ADecodeDataHolder, AReadOnly, NullID);
    result->AfterConstruction();
    return result;
}

// Makes an object tied to the row with AOriginalKey in a shared holder. It goes back to that row
// before each field access instead of following the scroll position.
TDomainObjectPtr<> TDomainClassInfo::Create(const IDataSetSourcePtr& ADataHolder, int32_t AOriginalKey) const
{
    TDomainObjectPtr<> result(NewInstance());
    result->FObjectAddress = dynamic_cast<const void*>(result.get());
    result->ConstructOnHolder(ADataHolder, false, false, true, false, AOriginalKey);
    result->AfterConstruction();
    return result;
}

QString TDomainClassInfo::GetDomainObjectName(int32_t AKey) const
{
    // Loads a temporary object through the mapper only to ask its name, so each call costs a load.
    // The object is freed at the end of the statement.
    return Create(AKey, false)->Name();
}

QString TDomainClassInfo::GetDomainObjectDisplayName(int32_t AKey) const
{
    return Create(AKey, false)->DisplayName();
}

// ---- The class registry ----------------------------------------------------------------------

namespace {

// Lock guards Classes; registering and finding both hold it for the whole access.
struct TClassRegistry {
    QMutex Lock;
    QHash<QString, TDomainClass> Classes; // by case-folded name
};

TClassRegistry& ClassRegistry()
{
    static TClassRegistry registry;
    [[maybe_unused]] static const bool kept = KeepState(registry.Classes);
    return registry;
}

} // namespace

void TDomainClassRegistry::RegisterClass(TDomainClass AClass)
{
    if (!AClass)
        return;
    TClassRegistry& registry = ClassRegistry();
    QMutexLocker locker(&registry.Lock);
    // Names are folded, so two that differ only in letter case share one entry and the later
    // registration wins.
    registry.Classes.insert(AClass->ClassName().toCaseFolded(), AClass);
}

TDomainClass TDomainClassRegistry::FindClass(const QString& AClassName)
{
    TClassRegistry& registry = ClassRegistry();
    QMutexLocker locker(&registry.Lock);
    // An unknown name gives null, which callers have to test.
    return registry.Classes.value(AClassName.toCaseFolded(), nullptr);
}

// ---- Field change handlers -------------------------------------------------------------------

TFieldOnChangeInfos::TFieldOnChangeInfos()
    : TqvObjectList(true), FDisabledFieldOnChanges(std::make_unique<TMethodList>())
{
}

TFieldOnChangeInfos::~TFieldOnChangeInfos() = default;

void TFieldOnChangeInfos::AddInfo(TField* AField, const TFieldOnChangeProc& AFieldOnChange)
{
    Add(new TFieldOnChangeInfo(AField, AFieldOnChange));
}

// Takes out the first entry with this field and handler. A pair registered twice needs two calls.
void TFieldOnChangeInfos::RemoveInfo(TField* AField, const TFieldOnChangeProc& AFieldOnChange)
{
    for (int i = 0; i < Count(); ++i) {
        TFieldOnChangeInfo* info = GetInfo(i);
        if (info->Field() == AField && info->FieldOnChange() == AFieldOnChange) {
            Delete(i);
            // Leaving at once matters: after the deletion the following entries have moved and
            // Count has changed.
            return;
        }
    }
}

// The two lists run in parallel: entry i of the first and entry i of the second form one pair.
// They are created together, so testing the first is enough.
void TFieldOnChangeInfos::AddMutex(const TFieldOnChangeProc& AFieldOnChange1, const TFieldOnChangeProc& AFieldOnChange2)
{
    if (!FMutexFieldOnChanges1) {
        FMutexFieldOnChanges1 = std::make_unique<TMethodList>();
        FMutexFieldOnChanges2 = std::make_unique<TMethodList>();
    }
    FMutexFieldOnChanges1->Add(AFieldOnChange1);
    FMutexFieldOnChanges2->Add(AFieldOnChange2);
}

void TFieldOnChangeInfos::RemoveMutex(const TFieldOnChangeProc& AFieldOnChange1,
                                      const TFieldOnChangeProc& AFieldOnChange2)
{
    // The pair is found only in the order in which it was added. Removing (B,A) does not touch a
    // pair added as (A,B).
    for (int i = 0; i < MutexCount(); ++i) {
        if (FMutexFieldOnChanges1->Get(i) == AFieldOnChange1 && FMutexFieldOnChanges2->Get(i) == AFieldOnChange2) {
            FMutexFieldOnChanges1->Delete(i);
            FMutexFieldOnChanges2->Delete(i);
            return;
        }
    }
}

// Exclusion works both ways, so both lists are searched. With the pairs (A,B) and (C,A), the
// partners of A are B and C.
QList<TFieldOnChangeProc> TFieldOnChangeInfos::PartnersOf(const TFieldOnChangeProc& AHandler) const
{
    QList<TFieldOnChangeProc> partners;
    for (int i = 0; i < MutexCount(); ++i) {
        if (FMutexFieldOnChanges1->Get(i) == AHandler)
            partners << FMutexFieldOnChanges2->Get(i);
        if (FMutexFieldOnChanges2->Get(i) == AHandler)
            partners << FMutexFieldOnChanges1->Get(i);
    }
    return partners;
}

bool TFieldOnChangeInfos::IsRegistered(TField* AField, const TFieldOnChangeProc& AFieldOnChange) const
{
    for (int i = 0; i < Count(); ++i) {
        const TFieldOnChangeInfo* info = GetInfo(i);
        if (info->Field() == AField && info->FieldOnChange() == AFieldOnChange)
            return true;
    }
    return false;
}

// Mutual exclusion stops handlers that write each other's fields from running in circles. If A on
// field X writes Y, and its partner B on Y writes X, then B is disabled while A runs, and the
// nested pass for Y skips it.
void TFieldOnChangeInfos::DoFieldOnChange(TField* AField)
{
    // A handler may register or unregister handlers while it runs: the pass walks
    // the handlers registered when it began, and skips any that an earlier one of
    // them has unregistered meanwhile.
    QList<TFieldOnChangeProc> handlers;
    for (int i = 0; i < Count(); ++i) {
        const TFieldOnChangeInfo* info = GetInfo(i);
        if (info->Field() == AField)
            handlers << info->FieldOnChange();
    }
    for (const TFieldOnChangeProc& handler : handlers) {
        // Checked at each handler's turn and not when the list is built, because only then is the
        // effect of the earlier handlers known.
        if (!IsRegistered(AField, handler))
            continue;
        if (FDisabledFieldOnChanges->IndexOf(handler) >= 0)
            continue;
        // The partners are fixed before the handler runs. The closing call uses this same list, so
        // it enables exactly what was disabled, even if the handler adds or removes pairs.
        const QList<TFieldOnChangeProc> partners = PartnersOf(handler);
        for (const TFieldOnChangeProc& partner : partners)
            FDisabledFieldOnChanges->Add(partner);
        const TClosingCall partnersOn(
            [this, &partners] {
                for (const TFieldOnChangeProc& partner : partners)
                    FDisabledFieldOnChanges->Remove(partner);
            },
            "enabling the partners of a field handler");
        handler.Invoke<void()>();
    }
}

// ---- Domain objects: construction and destruction -------------------------------------------

void TDomainObjectDeleter::operator()(TDomainObject* AObject) const
{
    // Owning pointers end in Free and not in a plain delete, so BeforeDestruction still runs while
    // the derived class is whole.
    TDomainObject::Free(AObject);
}

TDomainObject::TDomainObject() = default;

TDomainObject::~TDomainObject()
{
    // Whatever path freed the object, no notification reaches it any more.
    if (TDomainObjectFreedHook hook = FreedHook().load())
        hook(FObjectAddress);

    // After Free the list is already gone and this does nothing. It serves objects that were
    // deleted directly.
    NotifyFreeListeners();

    // The holder is missing when construction failed before one was set.
    if (FDataHolder) {
        RemoveAfterScroll();
        for (TField* field : FDataHolder->DataSet()->Fields()) {
            // Another object on the same holder may have put its own router on the field since, so
            // only those that point to this object are removed.
            if (const TFieldChangeRouter* router = field->OnChange().target<TFieldChangeRouter>())
                if (router->Owner == this)
                    field->SetOnChange(nullptr);
        }
    }
}

TDomainClass TDomainObject::ClassType()
{
    // A static inside the function exists from its first use, whatever the order of static
    // initialization, and its fixed address identifies the class.
    static const TDomainClassInfo info = TDomainClassInfo::Make<TDomainObject>("TDomainObject", nullptr);
    return &info;
}

void TDomainObject::Free(TDomainObject* AObject)
{
    if (!AObject)
        return;
    // Deleted on every way out, also when BeforeDestruction raises.
    const auto destroy = [](TDomainObject* AOwned) { delete AOwned; };
    const std::unique_ptr<TDomainObject, decltype(destroy)> owned(AObject, destroy);
    if (!AObject->FDestructionBegun) {
        // Set before the call, so that BeforeDestruction is not started here a second time for the
        // same object.
        AObject->FDestructionBegun = true;
        AObject->BeforeDestruction();
    }
    // The listeners hear of the object while it is still whole.
    AObject->NotifyFreeListeners();
}

void TDomainObject::NotifyFreeListeners()
{
    // Moving the list out first makes a second call find nothing, so no listener is told twice.
    // One that removes itself during the pass meets an empty member and changes nothing.
    std::unique_ptr<TMethodList> listeners = std::move(FFreeListeners);
    if (!listeners)
        return;
    try {
        CallListeners(listeners.get(), this);
    } catch (...) {
        // Freeing goes on: a destructor does not raise.
        ReportHandledError(
            QStringLiteral("telling the listeners of %1 that it is freed").arg(DomainClassType()->ClassName()));
    }
}

// Initialize has to come first, because it resets the state the later steps read. The modified
// flag is cleared last, as the defaults and the decoding may write fields.
void TDomainObject::ConstructByKey(int32_t AKey, bool AOnline)
{
    Initialize();
    LoadThroughMapper(AKey, AOnline);
    if (IsNew())
        InitNewObject();
    else
        DecodeDataHolder();
    FOwnsDataHolder = true;
    SetModified(false);
}

void TDomainObject::ConstructCopy(TDomainObject* ASource, bool AOnline)
{
    if (!ASource)
        throw EArgumentException(QStringLiteral("A domain object is copied from another one"));
    ASource->GoToOriginalRow(); // the copy is made of the source's own row
    // The copy gets a holder of its own, so later edits do not reach the source. Decoding is off
    // because CopyOtherInfo brings over what is kept outside the row.
    ConstructOnHolder(ASource->DataHolder(), true, AOnline, false, false, NullID);
    CopyOtherInfo(ASource);
}

// The read-only flag is set before anything else since the later steps ask it: such an object gets
// no defaults and leaves the modified flag of the data set alone.
void TDomainObject::ConstructOnHolder(const IDataSetSourcePtr& ADataHolder, bool AOwnsDataHolder, bool AOnline,
                                      bool ADecodeDataHolder, bool AReadOnly, int32_t AOriginalKey)
{
    if (!ADataHolder)
        throw EArgumentException(QStringLiteral("A domain object needs a data holder"));
    FReadOnly = AReadOnly;
    Initialize();

    bool initialized = false;
    if (AOwnsDataHolder) {
        // The stored row of the holder's key, with the holder's changed fields
        // copied over it. A new object gets its defaults first, so that the
        // values of the row it copies are not overwritten by them.
        TField* keyField = ADataHolder->DataSet()->FindField(GetKeyFieldName());
        // A holder without the key field, or with a null key, is loaded as NullID, the key of a
        // new object.
        const int32_t key = keyField && !keyField->IsNull() ? keyField->AsInteger() : NullID;
        LoadThroughMapper(key, AOnline);
        if (!FReadOnly && IsEffective() && IsNew()) {
            InitNewObject();
            initialized = true;
        }
        // Only changed fields are taken, so that the freshly loaded row keeps its stored values in
        // the others.
        CopyDataHolderRow(ADataHolder->DataSet(), FDataHolder->DataSet(), true);
    } else {
        FDataHolder = ADataHolder;
        FOriginalKey = AOriginalKey;
        // An object tied to a key does not follow the scroll position, so a scroll must not reset
        // what it holds.
        if (AOriginalKey == NullID)
            InstallAfterScroll();
    }

    // Defaults already set above must not be set again, as they would overwrite the copied values.
    // Without a current row there is nothing to fill or decode.
    if (!initialized && IsEffective()) {
        if (!FReadOnly && IsNew())
            InitNewObject();
        else if (ADecodeDataHolder)
            DecodeDataHolder();
    }
    FOwnsDataHolder = AOwnsDataHolder;
    if (!FReadOnly)
        SetModified(false);
}

void TDomainObject::LoadThroughMapper(int32_t AKey, bool AOnline)
{
    IDataMapperSourcePtr mapper = TMapperRegistry::GetMapperSource(DomainClassType());
    // The mapper answers by setting the data holder of the object passed to it; the check below
    // turns a missing one into an error here instead of a null access later.
    mapper->Get(AKey, this, AOnline);
    if (!FDataHolder)
        throw EInvalidOperation(
            Format(QStringLiteral("The mapper of %s gave no data holder"), DomainClassType()->ClassName()));
}

// The handlers are registered only now, so that the values written while the object was being
// built do not set them off.
void TDomainObject::AfterConstruction()
{
    FPreGeneratedKey = NullID;
    if (!FReadOnly) {
        RegisterFieldOnChanges();
        RegisterNotifications(true);
    }
}

void TDomainObject::BeforeDestruction()
{
    // Called for read-only and half-built objects too, so an override must accept unregistering
    // what was never registered.
    RegisterNotifications(false);
}

// ---- Hooks -----------------------------------------------------------------------------------

void TDomainObject::Initialize()
{
    // At this point no data holder is set, so an override must not access fields.
    FOriginalKey = NullID;
}

// Values an override writes here do not count as changes, because the constructing methods clear
// the modified flag afterwards.
void TDomainObject::InitNewObject() {}

void TDomainObject::CopyOtherInfo(TDomainObject* /*ASource*/) {}

// Called after each scroll of a shared holder. An override drops what it keeps beside the row, as
// that belongs to the row just left.
void TDomainObject::ResetOtherInfo() {}

void TDomainObject::RegisterFieldOnChanges() {}

void TDomainObject::RegisterNotifications(bool /*ARegister*/) {}

void TDomainObject::DomainInserted(TDomainObject* /*AObject*/) {}

void TDomainObject::DomainUpdated(TDomainObject* /*AObject*/) {}

void TDomainObject::DomainDeleted(TDomainObject* /*AObject*/) {}

void TDomainObject::PrepareForSave()
{
    // Clone calls this as well, so an override also runs when nothing is going to be saved.
    EnsureEditMode();
}

void TDomainObject::BeforeSave()
{
    EnsureEditMode();
}

void TDomainObject::EncodeDataHolder() {}

void TDomainObject::DecodeDataHolder() {}

void TDomainObject::SetAsNew()
{
    // NullID clears the key field. A key generated in advance is dropped too, so that it is not
    // used for the new record.
    SetKey(NullID);
    FPreGeneratedKey = NullID;
}

void TDomainObject::EnsureLoadOtherInfo() {}

// ---- Class functions -------------------------------------------------------------------------

QString TDomainObject::ClassGetTableNameWithoutPrefix(TDomainClass AClass)
{
    // Drops the leading letter of the class name: "TDomainObject" gives "DomainObject".
    return AClass->ClassName().mid(1);
}

QString TDomainObject::ClassGetTableName(TDomainClass AClass)
{
    const TqvDataSchema* schema = TqvDataSchema::Sole(true);
    // Without a schema there is no prefix. With the prefix "P_", TDomainObject gives
    // "P_DomainObject".
    return Format(QStringLiteral("%s%s"), schema ? schema->TableNamePrefix() : QString(),
                  AClass->GetTableNameWithoutPrefix());
}

QString TDomainObject::ClassGetActualTableName(TDomainClass AClass)
{
    return AClass->GetTableName();
}

QString TDomainObject::ClassGetPhysicalTableName(TDomainClass AClass)
{
    // The prefix is fixed here and does not come from the schema: TDomainObject gives
    // "T_DomainObject".
    return QStringLiteral("T_") + AClass->GetTableNameWithoutPrefix();
}

QString TDomainObject::ClassGetKeyFieldName(TDomainClass /*AClass*/)
{
    if (const TqvDataSchema* schema = TqvDataSchema::Sole(true))
        return schema->KeyFieldName();
    return QStringLiteral("ID");
}

QString TDomainObject::ClassGetNameFieldName(TDomainClass /*AClass*/)
{
    if (const TqvDataSchema* schema = TqvDataSchema::Sole(true))
        return schema->NameFieldName();
    return QStringLiteral("Name");
}

// ---- Fields, key and name --------------------------------------------------------------------

void TDomainObject::GoToOriginalRow() const
{
    // NullID means that the object is not tied to a row and works on whichever is current.
    if (FOriginalKey == NullID)
        return;
    TDataSet* dataSet = FDataHolder->DataSet();
    const QString keyFieldName = GetKeyFieldName();
    TField& keyField = dataSet->FieldByName(keyFieldName);
    const int32_t current = keyField.IsNull() ? NullID : keyField.AsInteger();
    // Reading or writing another row than the object's would change the wrong
    // record: a row that is gone is an error.
    if (current != FOriginalKey && !dataSet->Locate(keyFieldName, FOriginalKey))
        throw EDatabaseError(
            Format(QStringLiteral("The row with the key %d is no longer in the data set"), FOriginalKey));
}

TField& TDomainObject::FieldByName(const QString& AFieldName) const
{
    if (!FDataHolder)
        throw EInvalidOperation(QStringLiteral("The domain object has no data holder"));
    // The row must be right before the field is handed out, since the field reads and writes the
    // current row. Each access through this method therefore may move a shared data set.
    if (FOriginalKey != NullID)
        GoToOriginalRow();
    TDataSet* dataSet = FDataHolder->DataSet();
    // Typed accessors ask by the same literal texts again and again, mostly in
    // the same order. A kept entry answers when it was asked by this very text
    // (the entry holds it, so the same address means the same text) and the
    // data set still has the field, under the very name it had, at that place.
    const QChar* name = AFieldName.constData();
    // The search starts behind the last hit: after a hit in slot 2 it tries slot 3 first.
    // Accessors that repeat in the same order are then found at the first probe.
    for (size_t probe = 0; probe < FieldCacheSize; ++probe) {
        const size_t slot = (FFieldCacheHit + probe) % FieldCacheSize;
        const TFieldCacheEntry& entry = FFieldCache[slot];
        // Names are compared by address, which is cheap but misses an equal text stored elsewhere;
        // that only leads to the normal search below. The index test must precede the access to
        // Fields.
        if (entry.Name.constData() != name || entry.Name.size() != AFieldName.size() || entry.DataSet != dataSet ||
            entry.Index >= dataSet->FieldCount())
            continue;
        TField* field = dataSet->Fields()[entry.Index];
        // A removed field's address may be reused by a new one, so the address of the name is
        // compared as well.
        if (field != entry.Field || field->FieldName().constData() != entry.FieldName.constData())
            continue;
        FFieldCacheHit = (slot + 1) % FieldCacheSize;
        return *field;
    }
    TField& field = dataSet->FieldByName(AFieldName);
    // Entries are replaced in turn, so a full cache gives up the one that was stored longest ago.
    TFieldCacheEntry& entry = FFieldCache[FFieldCacheNext];
    FFieldCacheNext = (FFieldCacheNext + 1) % FieldCacheSize;
    entry = TFieldCacheEntry{AFieldName, dataSet, field.Index(), &field, field.FieldName()};
    return field;
}

int32_t TDomainObject::GetKey() const
{
    const TField& field = FieldByName(GetKeyFieldName());
    // A null key reads as NullID, so callers have one value to test for a record without a key.
    return field.IsNull() ? NullID : field.AsInteger();
}

void TDomainObject::SetKey(int32_t AValue)
{
    SetIntegerFieldValue(GetKeyFieldName(), AValue);
}

QString TDomainObject::GetName() const
{
    return FieldByName(GetNameFieldName()).AsString();
}

void TDomainObject::SetName(const QString& AValue)
{
    FieldByName(GetNameFieldName()).SetAsString(AValue);
}

QString TDomainObject::DisplayName() const
{
    const QString name = Name();
    return name.isEmpty() ? TqvRSStore::Sole()->NoName() : name;
}

bool TDomainObject::GetModified() const
{
    // The flag belongs to the data set, so objects that share a holder also share it.
    return FDataHolder && FDataHolder->DataSet()->Modified();
}

void TDomainObject::SetModified(bool AValue)
{
    if (FDataHolder)
        FDataHolder->DataSet()->SetModified(AValue);
}

QVariant TDomainObject::GetFieldValue(const QString& AFieldName) const
{
    return FieldByName(AFieldName).Value();
}

void TDomainObject::SetFieldValue(const QString& AFieldName, const QVariant& AValue)
{
    FieldByName(AFieldName).SetValue(AValue);
}

int32_t TDomainObject::GetIntegerFieldValue(const QString& AFieldName) const
{
    const TField& field = FieldByName(AFieldName);
    return field.IsNull() ? NullID : field.AsInteger();
}

void TDomainObject::SetIntegerFieldValue(const QString& AFieldName, int32_t AValue)
{
    TField& field = FieldByName(AFieldName);
    // NullID is stored as null, the counterpart of GetIntegerFieldValue, so it comes back as
    // NullID when read.
    if (AValue == NullID)
        field.Clear();
    else
        field.SetAsInteger(AValue);
}

TDateTime TDomainObject::GetDateTimeFieldValue(const QString& AFieldName) const
{
    const TField& field = FieldByName(AFieldName);
    return field.IsNull() ? NullDateTime : field.AsDateTime();
}

void TDomainObject::SetDateTimeFieldValue(const QString& AFieldName, TDateTime AValue)
{
    TField& field = FieldByName(AFieldName);
    // NullDateTime becomes a null field, and reading that field gives NullDateTime again.
    if (AValue == NullDateTime)
        field.Clear();
    else
        field.SetAsDateTime(AValue);
}

TDateTime TDomainObject::GetDateFieldValue(const QString& AFieldName) const
{
    // The whole part is the day and the fraction the time: 45000.75 gives 45000. Truncation also
    // holds before day zero, where -1.25 gives -1 and rounding down would give -2.
    return std::trunc(GetDateTimeFieldValue(AFieldName));
}

void TDomainObject::SetDateFieldValue(const QString& AFieldName, TDateTime AValue)
{
    SetDateTimeFieldValue(AFieldName, std::trunc(AValue));
}

// ---- Saving and deleting ---------------------------------------------------------------------

void TDomainObject::Save()
{
    TMapperRegistry::GetMapperSource(DomainClassType())->Save(this);
}

bool TDomainObject::SafeSave()
{
    // False means either cancelled or failed; only a failure is reported. EAbort has to be caught
    // first, or the general handler would report it too.
    try {
        Save();
        return true;
    } catch (const EAbort&) {
        // A cancelled save is no error.
        return false;
    } catch (...) {
        ReportHandledError(QStringLiteral("saving %1").arg(DomainClassType()->ClassName()));
        return false;
    }
}

void TDomainObject::CheckForSave()
{
    TMapperRegistry::GetMapperSource(DomainClassType())->CheckForSave(this);
}

void TDomainObject::Delete()
{
    // A new object has no stored record, so deleting it does nothing and raises no error.
    if (!IsNew())
        TMapperRegistry::GetMapperSource(DomainClassType())->Delete(this);
}

void TDomainObject::CheckForDelete()
{
    if (!IsNew())
        TMapperRegistry::GetMapperSource(DomainClassType())->CheckForDelete(this);
}

// ---- Other operations ------------------------------------------------------------------------

void TDomainObject::EnsureEditMode()
{
    // The row is made current first because Edit works on the current one.
    GoToOriginalRow();
    TDataSet* dataSet = FDataHolder->DataSet();
    const TDataSetState state = dataSet->State();
    // A data set already in edit or insert state stays as it is, and one that cannot be modified
    // is left alone without an error.
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert && dataSet->CanModify())
        dataSet->Edit();
}

bool TDomainObject::IsEffective() const
{
    TDataSet* dataSet = FDataHolder->DataSet();
    const TDataSetState state = dataSet->State();
    // A row being inserted into an empty data set is a usable row, although the data set may still
    // be at its beginning and end at once.
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
        return true;
    return !(dataSet->Bof() && dataSet->Eof());
}

TDomainObjectPtr<> TDomainObject::Clone(bool AOnline)
{
    // Brings the source up to date before it is copied, which also puts its data set into edit
    // mode where that is possible.
    PrepareForSave();
    // Created through the object's own descriptor, so the clone has the same class as the source.
    TDomainObjectPtr<> result = DomainClassType()->Create(this, AOnline);
    result->EnsureLoadOtherInfo();
    return result;
}

bool TDomainObject::Match(const QString& AKeyFields, const QVariant& AKeyValues)
{
    // The search runs on a clone, so that posting the edited values for Locate does not end the
    // edit of this object's own row.
    TDomainObjectPtr<> clone = Clone(false);
    TDataSet* dataSet = clone->DataHolder()->DataSet();
    const TDataSetState state = dataSet->State();
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
        dataSet->Post();
    return dataSet->Locate(AKeyFields, AKeyValues);
}

IDomainMementoPtr TDomainObject::Backup()
{
    // The memento holds a complete clone, so later changes to this object do not alter the saved
    // state.
    return std::make_shared<TDomainMemento>(Clone(false));
}

void TDomainObject::Restore(const IDomainMementoPtr& AMemento)
{
    if (AMemento)
        AMemento->Restore(this);
}

void TDomainMemento::Restore(TDomainObject* AObject)
{
    AObject->EnsureEditMode();
    // All differing fields are copied, not just the changed ones, because the saved values must
    // win over whatever was edited since.
    CopyDataHolderRow(FState->DataHolder()->DataSet(), AObject->DataHolder()->DataSet(), false);
}

void TDomainObject::BindToDataSource(TDataSource* ADataSource)
{
    // Binding can set the modified flag without any edit by the user. A flag that was already set
    // before is kept.
    const bool wasModified = GetModified();
    ADataSource->SetDataSet(FDataHolder->DataSet());
    if (!wasModified)
        SetModified(false);
}

// ---- Listeners -------------------------------------------------------------------------------

void TDomainObject::CallListeners(const TMethodList* AList, TDomainObject* ASender)
{
    if (!AList)
        return;
    // A listener may remove itself: call the methods present when the pass began.
    QList<TMethod> methods;
    // The copy is not checked again during the pass, so a listener removed by an earlier one is
    // still called this time, unlike a field handler.
    for (int i = 0; i < AList->Count(); ++i)
        methods << AList->Get(i);
    for (const TMethod& method : methods)
        method.Invoke<TDomainNotifyEvent>(ASender);
}

void TDomainObject::FreeNotification(const TMethod& AEvent)
{
    if (!FFreeListeners)
        FFreeListeners = std::make_unique<TMethodList>();
    FFreeListeners->Add(AEvent);
}

void TDomainObject::RemoveFreeNotification(const TMethod& AEvent)
{
    if (FFreeListeners)
        FFreeListeners->Remove(AEvent);
}

void TDomainObject::RegisterDataSetAfterScroll(const TMethod& AEvent)
{
    if (!FDataSetAfterScrollListeners)
        FDataSetAfterScrollListeners = std::make_unique<TMethodList>();
    FDataSetAfterScrollListeners->Add(AEvent);
}

void TDomainObject::UnRegisterDataSetAfterScroll(const TMethod& AEvent)
{
    if (FDataSetAfterScrollListeners)
        FDataSetAfterScrollListeners->Remove(AEvent);
}

void TDomainObject::InstallAfterScroll()
{
    TDataSet* dataSet = FDataHolder->DataSet();
    // The handler in place is saved before it is replaced. If objects 1 and 2 join in turn on a
    // handler H, a scroll goes from 2 to 1 to H.
    FAfterScrollLink = std::make_shared<TAfterScrollLink>(TAfterScrollLink{this, dataSet->AfterScroll()});
    dataSet->SetAfterScroll(TAfterScrollRouter{FAfterScrollLink});
}

void TDomainObject::RemoveAfterScroll()
{
    if (!FAfterScrollLink)
        return;
    TDataSet* dataSet = FDataHolder->DataSet();
    // If object 2 leaves first, the data set gets the router of 1 back. If 1 leaves first, the
    // router of 2 is in front, so the link of 1 stays in the chain without an owner and passes
    // straight on to H.
    const TAfterScrollRouter* router = dataSet->AfterScroll().target<TAfterScrollRouter>();
    if (router && router->Link == FAfterScrollLink)
        dataSet->SetAfterScroll(FAfterScrollLink->Previous);
    else
        FAfterScrollLink->Owner = nullptr; // another handler came later: ours only passes on
    // Gives up only the object's share; a router still in the chain keeps the link alive.
    FAfterScrollLink.reset();
}

void TDomainObject::DataHolderAfterScroll(TDataSet* ADataSet)
{
    // Older handlers run first. The object's own state is reset next, so that the listeners at the
    // end see it for the new row.
    if (FAfterScrollLink && FAfterScrollLink->Previous)
        FAfterScrollLink->Previous(ADataSet);
    if (FDataHolder)
        ResetOtherInfo();
    // A key generated for the row just left must not go to the new one.
    FPreGeneratedKey = NullID;
    CallListeners(FDataSetAfterScrollListeners.get(), this);
}

// ---- Field change handlers -------------------------------------------------------------------

void TDomainObject::InstallFieldRouter(TField& AField)
{
    AField.SetOnChange(TFieldChangeRouter{this});
}

void TDomainObject::RegisterFieldOnChange(const QString& AFieldName, const TFieldOnChangeProc& AFieldOnChange)
{
    TField& field = FieldByName(AFieldName);
    if (!FFieldOnChangeInfos)
        FFieldOnChangeInfos = std::make_unique<TFieldOnChangeInfos>();
    // Entries are kept by field object, so the handler is found by comparing the field that
    // changed, without its name.
    FFieldOnChangeInfos->AddInfo(&field, AFieldOnChange);
    InstallFieldRouter(field);
}

void TDomainObject::UnRegisterFieldOnChange(const QString& AFieldName, const TFieldOnChangeProc& AFieldOnChange)
{
    // The router stays on the field, as other handlers or value listeners may still depend on it.
    if (FFieldOnChangeInfos)
        FFieldOnChangeInfos->RemoveInfo(&FieldByName(AFieldName), AFieldOnChange);
}

void TDomainObject::RegisterMutexFieldOnChanges(const TFieldOnChangeProc& AFieldOnChange1,
                                                const TFieldOnChangeProc& AFieldOnChange2)
{
    if (!FFieldOnChangeInfos)
        FFieldOnChangeInfos = std::make_unique<TFieldOnChangeInfos>();
    FFieldOnChangeInfos->AddMutex(AFieldOnChange1, AFieldOnChange2);
}

void TDomainObject::UnRegisterMutexFieldOnChanges(const TFieldOnChangeProc& AFieldOnChange1,
                                                  const TFieldOnChangeProc& AFieldOnChange2)
{
    if (FFieldOnChangeInfos)
        FFieldOnChangeInfos->RemoveMutex(AFieldOnChange1, AFieldOnChange2);
}

void TDomainObject::AddFieldValueChangedListener(const QString& AFieldName, std::function<void()> AProc)
{
    // Looking the field up first means that a failing lookup leaves no listener behind.
    TField& field = FieldByName(AFieldName);
    if (!FFieldValueChangedListeners)
        FFieldValueChangedListeners = std::make_unique<QHash<QString, QList<std::function<void()>>>>();
    (*FFieldValueChangedListeners)[AFieldName].append(std::move(AProc));
    InstallFieldRouter(field);
}

void TDomainObject::DataHolderFieldChange(TField* AField)
{
    // The object's router replaced the data set's own tracking handler.
    AField->DataSet()->NotifyFieldChange(AField);
    // The data set's tracking was told above and so stays right while handlers and listeners are
    // silent. Being a count, the block can be nested and ends when it is back at zero.
    if (FDisableFieldOnChangeCount > 0)
        return;
    // Handlers run before the value listeners, so the listeners see the values that the handlers
    // derived.
    if (FFieldOnChangeInfos)
        FFieldOnChangeInfos->DoFieldOnChange(AField);
    if (FFieldValueChangedListeners) {
        auto it = FFieldValueChangedListeners->constFind(AField->FieldName());
        if (it != FFieldValueChangedListeners->constEnd()) {
            const QList<std::function<void()>> listeners = *it; // a listener may add another
            for (const std::function<void()>& listener : listeners)
                listener();
        }
    }
}
