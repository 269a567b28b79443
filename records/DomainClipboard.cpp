#include "DomainClipboard.h"

#include "StateKeepers.h"
#include "qvDataChecker.h"
#include "qvDataMapperBase.h"
#include "qvSole.h"

#include <vector>

// What one class holds: one record or a list, each owned.
class TDomainClipboard::TEntry : public TObject {
public:
    bool IsList = false;
    std::vector<TDomainObjectPtr<>> Objects;
};

namespace {

TSoleHolder<TDomainClipboard>& Holder()
{
    static TSoleHolder<TDomainClipboard> holder;
    return holder;
}

TDomainClipboard::TBusyRunner& BusyRunner()
{
    static TDomainClipboard::TBusyRunner runner;
    [[maybe_unused]] static const bool kept = KeepState(runner);
    return runner;
}

} // namespace

TDomainClipboard::TDomainClipboard() : FDomainObjs(std::make_unique<TqvHashStrObjMap>(true, true))
{
    TXoDBFileBase::RegisterObserver(this);
}

TDomainClipboard::~TDomainClipboard()
{
    TXoDBFileBase::UnregisterObserver(this);
}

TDomainClipboard* TDomainClipboard::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

void TDomainClipboard::FreeSole()
{
    Holder().Free();
}

TDomainClipboard::TBusyRunner TDomainClipboard::SetBusyRunner(TBusyRunner ARunner)
{
    TBusyRunner before = std::move(BusyRunner());
    BusyRunner() = std::move(ARunner);
    return before;
}

TDomainClipboard::TEntry* TDomainClipboard::Entry(TDomainClass ADomainClass) const
{
    return ADomainClass ? static_cast<TEntry*>(FDomainObjs->GetObject(ADomainClass->ClassName())) : nullptr;
}

bool TDomainClipboard::CanPaste(TDomainClass ADomainClass) const
{
    return Entry(ADomainClass) != nullptr;
}

QList<TDomainObject*> TDomainClipboard::HeldObjects(TDomainClass ADomainClass) const
{
    QList<TDomainObject*> result;
    if (const TEntry* entry = Entry(ADomainClass))
        for (const TDomainObjectPtr<>& object : entry->Objects)
            result.append(object.get());
    return result;
}

TDomainObjectPtr<> TDomainClipboard::LoadCopy(TDomainClass ADomainClass, int32_t AKey)
{
    TDomainObjectPtr<> object = ADomainClass->Create(AKey, false);
    // A key no stored record has gives an empty new record: nothing to hold.
    if (object->IsNew())
        return nullptr;
    // The links as they are now belong to the copy too.
    object->EnsureLoadOtherInfo();
    return object;
}

void TDomainClipboard::Copy(TDomainObject* ADomainObject)
{
    if (!ADomainObject)
        throw EArgumentException(QStringLiteral("A record is copied to the clipboard"));
    TDomainClass cls = ADomainObject->DomainClassType();
    TDomainObjectPtr<> copy = LoadCopy(cls, ADomainObject->Key());
    if (!copy)
        return;
    auto entry = std::make_unique<TEntry>();
    entry->Objects.push_back(std::move(copy));
    FDomainObjs->SetObject(cls->ClassName(), entry.release());
}

void TDomainClipboard::Copy(TDomainClass ADomainClass, const TIntegerDynArray& ADomainObjectIDs)
{
    if (!ADomainClass)
        throw EArgumentException(QStringLiteral("Records of a class are copied to the clipboard"));
    auto entry = std::make_unique<TEntry>();
    entry->IsList = true;
    for (int32_t id : ADomainObjectIDs)
        if (TDomainObjectPtr<> copy = LoadCopy(ADomainClass, id))
            entry->Objects.push_back(std::move(copy));
    if (entry->Objects.empty())
        return;
    FDomainObjs->SetObject(ADomainClass->ClassName(), entry.release());
}

bool TDomainClipboard::Cut(TDomainObject* ADomainObject, IDataEditor* AEditor)
{
    if (!ADomainObject)
        throw EArgumentException(QStringLiteral("A record is cut to the clipboard"));
    const TDomainObjParaProc check = [](TDomainObject* AObject) { AObject->CheckForDelete(); };
    if (!TqvDataChecker::Check(check, ADomainObject, AEditor))
        return false;
    Copy(ADomainObject);
    ADomainObject->Delete();
    return true;
}

bool TDomainClipboard::Cut(TDomainClass ADomainClass, const TIntegerDynArray& ADomainObjectIDs, IDataEditor* AEditor)
{
    if (!ADomainClass)
        throw EArgumentException(QStringLiteral("Records of a class are cut to the clipboard"));
    if (ADomainObjectIDs.isEmpty())
        return false;
    std::vector<TDomainObjectPtr<>> objects;
    for (int32_t id : ADomainObjectIDs)
        objects.push_back(ADomainClass->Create(id, false));
    const TDomainObjParaProc check = [](TDomainObject* AObject) { AObject->CheckForDelete(); };
    for (const TDomainObjectPtr<>& object : objects)
        if (!TqvDataChecker::Check(check, object.get(), AEditor))
            return false;
    Copy(ADomainClass, ADomainObjectIDs);
    for (const TDomainObjectPtr<>& object : objects)
        object->Delete();
    return true;
}

bool TDomainClipboard::PasteOne(TDomainObject* AHeld, const TBeforePasteDomainObjectProc& ABeforePasteProc,
                                IDataEditor* AEditor)
{
    TDomainObjectPtr<> clone = AHeld->Clone(false);
    // A clone starts from the record as it is stored now (or an empty record
    // when it is gone): the held values go over every column, so the paste
    // gives the record as it was copied.
    clone->EnsureEditMode();
    TDataMapper::CopyDataHolder(AHeld->DataHolder(), clone->DataHolder(), false);
    clone->SetAsNew();
    clone->SetModified(true);
    if (ABeforePasteProc)
        ABeforePasteProc(clone.get());
    const TDomainObjParaProc check = [](TDomainObject* AObject) { AObject->CheckForSave(); };
    if (!TqvDataChecker::Check(check, clone.get(), AEditor))
        return false;
    clone->Save();
    return true;
}

bool TDomainClipboard::Paste(TDomainClass ADomainClass, const TBeforePasteDomainObjectProc& ABeforePasteProc,
                             IDataEditor* AEditor)
{
    TEntry* entry = Entry(ADomainClass);
    if (!entry)
        return false;
    if (!entry->IsList)
        return PasteOne(entry->Objects.front().get(), ABeforePasteProc, AEditor);

    bool result = true;
    const int count = static_cast<int>(entry->Objects.size());
    auto work = [&](const TProgressProc& AProgress) {
        for (int i = 0; i < count; ++i) {
            if (!PasteOne(entry->Objects[static_cast<size_t>(i)].get(), ABeforePasteProc, AEditor)) {
                result = false;
                return;
            }
            if (AProgress)
                AProgress(i + 1, count);
        }
    };
    const TBusyRunner& runner = BusyRunner();
    if (runner)
        runner(count > MaxRecordsWithoutBusyWindow, work);
    else
        work(TProgressProc());
    return result;
}

void TDomainClipboard::Clear(TDomainClass ADomainClass)
{
    if (ADomainClass)
        FDomainObjs->Remove(ADomainClass->ClassName());
}

void TDomainClipboard::ClearAll()
{
    FDomainObjs->Clear();
}

void TDomainClipboard::DBFileOpened(TXoDBFileBase* /*ADBFile*/) {}

void TDomainClipboard::DBFileClosing(TXoDBFileBase* ADBFile)
{
    if (ADBFile && ADBFile == TXoDBFileBase::Sole(false))
        ClearAll();
}
