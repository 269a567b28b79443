// The record editor's commands that work through the record pickers: the
// record's categories, its related contacts and its importance, each changed
// in the record in memory (the editor saves it).

#include "EditInfoBaseFrm.h"

#include "PriorityMenuManager.h"
#include "SelectCategoriesFrm.h"
#include "SelectContactsFrm.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QMenu>

void TEditInfoBaseForm::ConnectPickerActions()
{
    TUIUtils::ConnectGuarded(actEditCategory, &QAction::triggered, this, &TEditInfoBaseForm::EditCategories);
    TUIUtils::ConnectGuarded(actEditContact, &QAction::triggered, this, &TEditInfoBaseForm::EditContacts);
    // the editor's own record, changed in memory only
    new TPriorityMenuManager(
        {siEditPriority},
        [this](bool) {
            TSelectedInfoObjects selected;
            selected.Kind = TIDOrObjectKind::idokObject;
            selected.InfoClass = GetInfoClass();
            if (InfoObject())
                selected.Objects.append(InfoObject());
            return selected;
        },
        false);
}

void TEditInfoBaseForm::EditCategories()
{
    try {
        if (InfoObject())
            TSelectCategoriesForm::Execute(InfoObject(), this);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TEditInfoBaseForm::EditContacts()
{
    try {
        if (InfoObject())
            TSelectContactsForm::Execute(InfoObject(), this);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}
