/*
 * Holds one installed picker for each interface type and hands it out on request. The public
 * setters and getters all go through Slot, whose template argument selects the static pointer, so
 * the four pickers never share a place.
 */
#include "InfoPickerForms.h"

#include "Exception.h"
#include "StateKeepers.h"

namespace {

template <class T> std::shared_ptr<T>& Slot()
{
    static std::shared_ptr<T> form;
    // Being a static, this registers the slot with KeepState once, at the first use of the type.
    [[maybe_unused]] static const bool kept = KeepState(form);
    return form;
}

// The slot keeps ownership; the reference is good only as long as the picker lives, so it should
// not be stored across a replacement.
template <class T> T& Installed(const char* AName)
{
    T* form = Slot<T>().get();
    if (!form)
        throw EInvalidOperation(QStringLiteral("The picker \"%1\" is not installed").arg(QLatin1String(AName)));
    return *form;
}

template <class T> std::shared_ptr<T> Replace(std::shared_ptr<T> AForm)
{
    // After the swap the parameter holds the former picker, which goes to the caller instead of
    // being destroyed here.
    std::swap(Slot<T>(), AForm);
    return AForm;
}

} // namespace

ISelectFolderForm& TInfoPickerForms::SelectFolderForm()
{
    return Installed<ISelectFolderForm>("Select Group");
}

ISelectFoldersForm& TInfoPickerForms::SelectFoldersForm()
{
    return Installed<ISelectFoldersForm>("Select Groups");
}

ISelectCategoriesForm& TInfoPickerForms::SelectCategoriesForm()
{
    return Installed<ISelectCategoriesForm>("Categories");
}

ISelectContactsForm& TInfoPickerForms::SelectContactsForm()
{
    return Installed<ISelectContactsForm>("Related Contacts");
}

std::shared_ptr<ISelectFolderForm> TInfoPickerForms::SetSelectFolderForm(std::shared_ptr<ISelectFolderForm> AForm)
{
    return Replace(std::move(AForm));
}

std::shared_ptr<ISelectFoldersForm> TInfoPickerForms::SetSelectFoldersForm(std::shared_ptr<ISelectFoldersForm> AForm)
{
    return Replace(std::move(AForm));
}

std::shared_ptr<ISelectCategoriesForm>
TInfoPickerForms::SetSelectCategoriesForm(std::shared_ptr<ISelectCategoriesForm> AForm)
{
    return Replace(std::move(AForm));
}

std::shared_ptr<ISelectContactsForm> TInfoPickerForms::SetSelectContactsForm(std::shared_ptr<ISelectContactsForm> AForm)
{
    return Replace(std::move(AForm));
}
