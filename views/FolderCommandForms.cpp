/*
 * Holds the one shared set of group dialogs in a static slot that Forms, Installed and Set all go
 * through.
 */
#include "FolderCommandForms.h"

#include "Exception.h"
#include "StateKeepers.h"

namespace {

std::shared_ptr<IFolderCommandForms>& Slot()
{
    static std::shared_ptr<IFolderCommandForms> forms;
    [[maybe_unused]] static const bool kept = KeepState(forms);
    return forms;
}

} // namespace

IFolderCommandForms& TFolderCommandForms::Forms()
{
    IFolderCommandForms* forms = Slot().get();
    if (!forms)
        throw EInvalidOperation(QStringLiteral("The group dialogs are not installed"));
    return *forms;
}

bool TFolderCommandForms::Installed()
{
    return Slot() != nullptr;
}

std::shared_ptr<IFolderCommandForms> TFolderCommandForms::Set(std::shared_ptr<IFolderCommandForms> AForms)
{
    // After the swap AForms holds the former dialogs, so returning it hands their ownership to the
    // caller.
    std::swap(Slot(), AForms);
    return AForms;
}
