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

struct TFormsCreatorHooks {
    std::function<void()> Start;
    std::function<void()> Stop;
};

TFormsCreatorHooks& FormsCreatorHooks()
{
    static TFormsCreatorHooks hooks;
    [[maybe_unused]] static const bool keptStart = KeepState(hooks.Start);
    [[maybe_unused]] static const bool keptStop = KeepState(hooks.Stop);
    return hooks;
}

} // namespace

TEditInfoRequest TEditInfoRequest::ForEdit(TInfoClass AInfoClass, int32_t AInfoID, int32_t AFolderID,
                                           const QVariant& AExtData)
{
    return {.InfoClass = AInfoClass,
            .InfoID = AInfoID,
            .ExtData = AExtData,
            .FolderID = AFolderID,
            .InitNewInfoObjectProc = {}};
}

TEditInfoRequest TEditInfoRequest::ForNew(TInfoClass AInfoClass, int32_t AFolderID,
                                          const TInitNewInfoObjectProc& AInitNewInfoObjectProc,
                                          const QVariant& AExtData)
{
    return {.InfoClass = AInfoClass,
            .ExtData = AExtData,
            .New = true,
            .FolderID = AFolderID,
            .InitNewInfoObjectProc = AInitNewInfoObjectProc};
}

void TEditInfoForms::Open(const TEditInfoRequest& ARequest)
{
    if (!ARequest.InfoClass)
        throw EArgumentException(QStringLiteral("A record editor needs a record class"));
    IEditInfoFormOpener* opener = OpenerSlot().get();
    if (!opener)
        throw EInvalidOperation(
            QStringLiteral("No record editor is installed for %1").arg(ARequest.InfoClass->ClassName()));
    opener->Open(ARequest);
}

std::shared_ptr<IEditInfoFormOpener> TEditInfoForms::SetOpener(std::shared_ptr<IEditInfoFormOpener> AOpener)
{
    std::swap(OpenerSlot(), AOpener);
    return AOpener;
}

void TEditInfoForms::SetFormsCreator(std::function<void()> AStart, std::function<void()> AStop)
{
    FormsCreatorHooks().Start = std::move(AStart);
    FormsCreatorHooks().Stop = std::move(AStop);
}

void TEditInfoForms::StartFormsCreator()
{
    if (FormsCreatorHooks().Start)
        FormsCreatorHooks().Start();
}

void TEditInfoForms::StopFormsCreator()
{
    if (FormsCreatorHooks().Stop)
        FormsCreatorHooks().Stop();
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
        if (!form->CloseQuery()) {
            // Those that agreed have saved or dropped their changes: they go.
            const QList<IEditInfoForm*> left = FForms;
            for (IEditInfoForm* agreed : left)
                if (agreed->ToBeClosed()) {
                    Remove(agreed);
                    agreed->Release();
                }
            return false;
        }
    return true;
}

void TEditInfoFormRegistry::CloseAll()
{
    const QList<IEditInfoForm*> forms = FForms;
    for (qsizetype i = forms.size() - 1; i >= 0; --i)
        if (FForms.contains(forms.at(i)))
            forms.at(i)->Close();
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
    for (qsizetype i = forms.size() - 1; i >= 0; --i) {
        IEditInfoForm* form = forms.at(i);
        if (registry->FForms.contains(form) && !form->Showing()) {
            registry->Remove(form);
            form->Release();
        }
    }
}
