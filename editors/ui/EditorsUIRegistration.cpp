#include "EditorsUIRegistration.h"

#include "AttachmentEndToEndStep.h"
#include "EditInfoBaseFrm.h"
#include "EditTaskFrm.h"
#include "EditorsEndToEndSteps.h"
#include "InfoPickerForms.h"
#include "LabelManagerFrm.h"
#include "LabelMenuManager.h"
#include "LabelsEndToEndSteps.h"
#include "MainMenuPriorityManager.h"
#include "PickerEndToEndSteps.h"
#include "RecurrenceEndToEndStep.h"
#include "SelectCategoriesFrm.h"
#include "SelectContactsFrm.h"
#include "SelectFolderFrm.h"
#include "SelectFoldersFrm.h"
#include "SelectLabelsFrm.h"
#include "SpellEndToEndStep.h"
#include "TaskEditorEndToEndSteps.h"
#include "StickyNoteEndToEndSteps.h"
#include "StickyNoteViewFrm.h"
#include "qvAddictSpell.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

namespace {

// Reaches the editor windows from the shell's entry points.
class TEditInfoFormOpener : public IEditInfoFormOpener {
public:
    void ExecuteForEdit(QObject* AOwner, TInfoClass AInfoClass, int32_t AInfoID, int32_t AFolderID) override
    {
        TEditInfoBaseFrm::ExecuteForEdit(AOwner, AInfoClass, AInfoID, AFolderID);
    }
    void ExecuteForEdit(QObject* AOwner, TInfoClass AInfoClass, int32_t AInfoID, const QVariant& AExtData,
                        int32_t AFolderID) override
    {
        TEditInfoBaseFrm::ExecuteForEdit(AOwner, AInfoClass, AInfoID, AExtData, AFolderID);
    }
    void ExecuteForNew(QObject* AOwner, TInfoClass AInfoClass, int32_t AFolderID,
                       const TInitNewInfoObjectProc& AInitNewInfoObjectProc) override
    {
        TEditInfoBaseFrm::ExecuteForNew(AOwner, AInfoClass, AFolderID, AInitNewInfoObjectProc);
    }
};

// The group pickers that the record lists open.
class TFolderPickers : public ISelectFolderForm, public ISelectFoldersForm {
public:
    bool ExecuteForCopyInfoTo(TInfoObject* AInfoObject, int32_t ADefaultFolderID, QObject* AOwner) override
    {
        return TSelectFolderForm::ExecuteForCopyInfoTo(AInfoObject, ADefaultFolderID, qobject_cast<QWidget*>(AOwner));
    }
    bool ExecuteForCopyInfoTo(TInfoClass AInfoClass, const TIntegerDynArray& AInfoIDs, QObject* AOwner,
                              int32_t ADefaultFolderID) override
    {
        return TSelectFolderForm::ExecuteForCopyInfoTo(AInfoClass, AInfoIDs, ADefaultFolderID,
                                                       qobject_cast<QWidget*>(AOwner));
    }
    bool Execute(TInfoObject* AInfoObject, QObject* AOwner) override
    {
        return TSelectFoldersForm::Execute(AInfoObject, qobject_cast<QWidget*>(AOwner));
    }
    bool Execute(TInfoClass AInfoClass, const TIntegerDynArray& AInfoIDs, QObject* AOwner) override
    {
        return TSelectFoldersForm::Execute(AInfoClass, AInfoIDs, qobject_cast<QWidget*>(AOwner));
    }
};

} // namespace

void RegisterEditorsUIUnits()
{
    TEditInfoBaseForm::SetOpener(std::make_shared<TEditInfoFormOpener>());
    RegisterMainMenuPriorityManager();
    TEditInfoBaseForm::SetFormsCreator([] { TEditInfoFormsCreator::Sole()->Start(); },
                                       [] { TEditInfoFormsCreator::Sole()->Stop(); });
    // The close question offers Yes and No only once the desktop session ends.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                         [](QSessionManager&) { TEditInfoBaseFrm::SetSessionEnding(true); });
    RegisterAttachmentEndToEndStep();
    // The label menus open the label manager and the label picker.
    TLabelMenuManager::SetLabelDialogs(
        {[](TEventTaskLabelBaseClass ALabelClass) { TLabelManagerForm::Execute(ALabelClass); },
         [](TEventTaskLabelBaseClass ALabelClass, TIntegerDynArray& AIDs) {
             return TSelectLabelsForm::Execute(ALabelClass, AIDs);
         }});
    RegisterLabelsEndToEndSteps();
    RegisterCategoryContactPickers();
    const auto folderPickers = std::make_shared<TFolderPickers>();
    TInfoPickerForms::SetSelectFolderForm(folderPickers);
    TInfoPickerForms::SetSelectFoldersForm(folderPickers);
    RegisterEditorsEndToEndSteps();
    // The desktop notes' page.
    RegisterStickyNoteViewForm();
    RegisterStickyNoteEndToEndSteps();
    // The spell checker of the rich-text frames and the main window.
    RegisterSpellChecking();
    RegisterSpellEndToEndSteps();
    RegisterRecurrenceEndToEndStep();
    TEditTaskForm::Register();
    RegisterTaskEditorEndToEndSteps();
}

void UnregisterEditorsUIUnits()
{
    TEditInfoFormsCreator::Sole()->Stop();
    TEditInfoFormRegistry::Sole()->CloseAll();
    TEditInfoBaseForm::SetFormsCreator({}, {});
    TEditInfoBaseForm::SetOpener(nullptr);
    TLabelMenuManager::SetLabelDialogs({});
    UnregisterCategoryContactPickers();
    UnregisterStickyNoteViewForm();
    UnregisterSpellChecking();
    TEditTaskForm::Unregister();
}

// ---- The categories and related-contacts pickers of the record lists

namespace {

class TSelectCategoriesPicker : public ISelectCategoriesForm {
public:
    bool Execute(TInfoObject* AInfoObject, QObject* AOwner) override
    {
        return TSelectCategoriesForm::Execute(AInfoObject, qobject_cast<QWidget*>(AOwner));
    }
};

class TSelectContactsPicker : public ISelectContactsForm {
public:
    bool Execute(TInfoObject* AInfoObject) override { return TSelectContactsForm::Execute(AInfoObject); }
    bool Execute(TInfoClass AInfoClass, const TIntegerDynArray& AInfoIDs, QObject* AOwner) override
    {
        return TSelectContactsForm::Execute(AInfoClass, AInfoIDs, qobject_cast<QWidget*>(AOwner));
    }
};

} // namespace

void RegisterCategoryContactPickers()
{
    TInfoPickerForms::SetSelectCategoriesForm(std::make_shared<TSelectCategoriesPicker>());
    TInfoPickerForms::SetSelectContactsForm(std::make_shared<TSelectContactsPicker>());
    RegisterPickerEndToEndSteps();
}

void UnregisterCategoryContactPickers()
{
    TInfoPickerForms::SetSelectCategoriesForm(nullptr);
    TInfoPickerForms::SetSelectContactsForm(nullptr);
    TInfoPickerForms::SetSelectFolderForm(nullptr);
    TInfoPickerForms::SetSelectFoldersForm(nullptr);
}
