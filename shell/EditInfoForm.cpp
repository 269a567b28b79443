#include "EditInfoForm.h"

#include "Exception.h"
#include "StateKeepers.h"

namespace {

std::shared_ptr<IEditInfoFormOpener>& OpenerSlot()
{
    static std::shared_ptr<IEditInfoFormOpener> opener;
    [[maybe_unused]] static const bool kept = KeepState(opener);
    return opener;
}

IEditInfoFormOpener& CheckedOpener(TInfoClass AInfoClass)
{
    if (!AInfoClass)
        throw EArgumentException(QStringLiteral("A record editor needs a record class"));
    IEditInfoFormOpener* opener = OpenerSlot().get();
    if (!opener)
        throw EInvalidOperation(QStringLiteral("No record editor is installed for %1").arg(AInfoClass->ClassName()));
    return *opener;
}

} // namespace

void TEditInfoBaseForm::ExecuteForEdit(QObject* AOwner, TInfoClass AInfoClass, int32_t AInfoID, int32_t AFolderID)
{
    CheckedOpener(AInfoClass).ExecuteForEdit(AOwner, AInfoClass, AInfoID, AFolderID);
}

void TEditInfoBaseForm::ExecuteForNew(QObject* AOwner, TInfoClass AInfoClass, int32_t AFolderID,
                                      const TInitNewInfoObjectProc& AInitNewInfoObjectProc)
{
    CheckedOpener(AInfoClass).ExecuteForNew(AOwner, AInfoClass, AFolderID, AInitNewInfoObjectProc);
}

std::shared_ptr<IEditInfoFormOpener> TEditInfoBaseForm::SetOpener(std::shared_ptr<IEditInfoFormOpener> AOpener)
{
    std::swap(OpenerSlot(), AOpener);
    return AOpener;
}

IEditInfoFormOpener* TEditInfoBaseForm::Opener()
{
    return OpenerSlot().get();
}

TEditInfoFormRegistry* TEditInfoFormRegistry::Sole()
{
    static TEditInfoFormRegistry registry;
    [[maybe_unused]] static const bool kept = KeepState(registry.FForms);
    return &registry;
}

void TEditInfoFormRegistry::Add(IEditInfoForm* AForm)
{
    if (AForm && !FForms.contains(AForm))
        FForms.append(AForm);
}

void TEditInfoFormRegistry::Remove(IEditInfoForm* AForm)
{
    FForms.removeAll(AForm);
}

bool TEditInfoFormRegistry::CloseAllQuery()
{
    const QList<IEditInfoForm*> forms = FForms;
    for (IEditInfoForm* form : forms)
        if (!form->CloseQuery())
            return false;
    return true;
}

void TEditInfoFormRegistry::CloseAll()
{
    const QList<IEditInfoForm*> forms = FForms;
    for (IEditInfoForm* form : forms)
        form->Close();
}

void TEditInfoFormRegistry::Refresh()
{
    const QList<IEditInfoForm*> forms = FForms;
    for (IEditInfoForm* form : forms)
        form->Refresh();
}

void TEditInfoFormRegistry::FreeAllFormsInPool()
{
    TEditInfoFormRegistry* registry = Sole();
    const QList<IEditInfoForm*> forms = registry->FForms;
    for (IEditInfoForm* form : forms)
        if (!form->Showing()) {
            registry->Remove(form);
            form->Release();
        }
}
