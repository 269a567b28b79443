/*
 * Connects the editors' dialogs to the interfaces through which the shell and the record lists
 * open them. The adapter classes hold no state: each passes its call to a static function of a
 * form or of the drag-and-drop manager, and most narrow the QObject owner to a widget on the way.
 * Registration puts the adapters and callbacks into global slots and registers the editors.
 * Unregistration first stops the background creation, then closes the windows, and only then
 * empties the slots.
 */
#include "EditorsUIRegistration.h"
#include "qvUIUtils.h"

#include "DesktopStickyNoteManager.h"
#include "DragDropManager.h"
#include "EditContactFrm.h"
#include "EditEventFrm.h"
#include "EditFolderFrm.h"
#include "EditInfoBaseFrm.h"
#include "EditPasswordObjectFrms.h"
#include "EditTaskFrm.h"
#include "FolderCommandForms.h"
#include "InfoPickerForms.h"
#include "LabelManagerFrm.h"
#include "LabelMenuManager.h"
#include "MainMenuPriorityManager.h"
#include "MoveFolderFrm.h"
#include "NewFolderFrm.h"
#include "NoteDiaryRegistration.h"
#include "QueryDeleteFolderFrm.h"
#include "qvAddictSpell.h"
#include "SelectCategoriesFrm.h"
#include "SelectContactsFrm.h"
#include "SelectFolderFrm.h"
#include "SelectFoldersFrm.h"
#include "SelectLabelsFrm.h"
#include "StickyNoteViewFrm.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

namespace {

// Reaches the editor windows from the shell.
class TEditInfoFormOpener : public IEditInfoFormOpener {
public:
    // The request goes on unchanged; the choice of editor is left to the form class.
    void Open(const TEditInfoRequest& ARequest) override { TEditInfoBaseForm::Execute(ARequest); }
};

// The group pickers that the record lists open.
class TFolderPickers : public ISelectFolderForm, public ISelectFoldersForm {
public:
    bool ExecuteForCopyInfoTo(TInfoObject* AInfoObject, int32_t ADefaultFolderID, QObject* AOwner) override
    {
        // The cast gives null for an owner that is null or not a widget, so the form is then
        // called with a null owner. The other adapters here treat their owner the same way.
        return TSelectFolderForm::ExecuteForCopyInfoTo(AInfoObject, ADefaultFolderID, qobject_cast<QWidget*>(AOwner));
    }
    bool ExecuteForCopyInfoTo(TInfoClass AInfoClass, const TIntegerDynArray& AInfoIDs, QObject* AOwner,
                              int32_t ADefaultFolderID) override
    {
        // The argument order differs: the interface has the owner before the default folder, the
        // form takes the folder first.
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

// The group dialogs and drops of the group navigators.
class TFolderCommandFormsOfEditors : public IFolderCommandForms {
public:
    bool NewFolder(int32_t AInfoTypeID, int32_t ADefaultParentFolderID, int32_t& AFolderID, bool ANewSubFolder,
                   QObject* AOwner) override
    {
        // AFolderID is handed on by reference, so what the form writes there reaches the
        // navigator.
        return TNewFolderForm::Execute(AInfoTypeID, ADefaultParentFolderID, AFolderID, ANewSubFolder,
                                       qobject_cast<QWidget*>(AOwner));
    }
    bool RenameFolder(int32_t AFolderID, QObject* AOwner) override
    {
        return TEditFolderForm::Execute(AFolderID, qobject_cast<QWidget*>(AOwner));
    }
    bool MoveFolder(int32_t AFolderID, int32_t& ANewParentID, QObject* AOwner) override
    {
        // ANewParentID is a reference too and carries the chosen parent back to the caller.
        return TMoveFolderForm::Execute(AFolderID, ANewParentID, qobject_cast<QWidget*>(AOwner));
    }
    bool DeleteFolder(int32_t AInfoTypeID, int32_t AFolderID, QObject* AOwner) override
    {
        return TQueryDeleteFolderForm::Execute(AInfoTypeID, AFolderID, qobject_cast<QWidget*>(AOwner));
    }
    // The format names come from the class that also judges and performs the drops below, so the
    // navigators and the drop code agree on them.
    QString FolderMimeType() override { return TDragDropManager::FolderMimeType(); }
    QString InfoObjectsMimeType() override { return TDragDropManager::InfoObjectsMimeType(); }
    bool CanDropToFolder(int32_t AInfoTypeID, int32_t ACurrFolderID, int32_t ADropToFolderID, const QMimeData* AData,
                         QObject* ASource) override
    {
        return TDragDropManager::CanDropToFolder(AInfoTypeID, ACurrFolderID, ADropToFolderID, AData, ASource);
    }
    void DropToFolder(int32_t AInfoTypeID, int32_t ACurrFolderID, int32_t ADropToFolderID, const QMimeData* AData,
                      QObject* ASource, bool AMapTo) override
    {
        TDragDropManager::DropToFolder(AInfoTypeID, ACurrFolderID, ADropToFolderID, AData, ASource, AMapTo);
    }
};

} // namespace

void RegisterEditorsUIUnits()
{
    // The slot shares ownership of the opener; setting it to null on unregistration gives that
    // share up.
    TEditInfoForms::SetOpener(std::make_shared<TEditInfoFormOpener>());
    RegisterMainMenuPriorityManager();
    // The creator thread is started and stopped through these callbacks, so the shell decides when
    // editors are made ahead of use.
    TEditInfoForms::SetFormsCreator([] { TEditInfoFormsCreatorThread::Sole()->Start(); },
                                    [] { TEditInfoFormsCreatorThread::Sole()->Stop(); });
    // The close question offers Yes and No only once the desktop session ends.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        TUIUtils::ConnectGuarded(app, &QGuiApplication::commitDataRequest, app,
                                 [](QSessionManager&) { TEditInfoBaseForm::SetSessionEnding(true); });
    // The label menus open the label manager and the label picker.
    TLabelMenuManager::SetLabelDialogs(
        {[](TEventTaskLabelBaseClass ALabelClass) { TLabelManagerForm::Execute(ALabelClass); },
         [](TEventTaskLabelBaseClass ALabelClass, TIntegerDynArray& AIDs) {
             // AIDs is passed by reference, so the picker works on the caller's own list, and its
             // result is returned as it is.
             return TSelectLabelsForm::Execute(ALabelClass, AIDs);
         }});
    // Fills two of the four picker slots; the two folder slots are filled just below.
    RegisterCategoryContactPickers();
    // One object implements both folder interfaces. Each slot holds a share of it, so it lives
    // until both have been cleared.
    const auto folderPickers = std::make_shared<TFolderPickers>();
    TInfoPickerForms::SetSelectFolderForm(folderPickers);
    TInfoPickerForms::SetSelectFoldersForm(folderPickers);
    // The desktop notes' page.
    RegisterStickyNoteViewForm();
    // The main window rebuilds the desktop notes after an import or a synchronisation.
    RegisterDesktopStickyNotesRefresh();
    // The spell checker of the rich-text frames and the main window.
    RegisterSpellChecking();
    // The event editor.
    TEditEventForm::Register();
    // The password-type editors.
    TEditPasswordObjectForm::RegisterAll();
    // The note, diary and desktop-note editors and pages.
    RegisterNoteDiaryEditors();
    // The contact editor and the contacts' all-fields pane.
    RegisterContactEditorUnits();
    TFolderCommandForms::Set(std::make_shared<TFolderCommandFormsOfEditors>());
    TEditTaskForm::Register();
}

void UnregisterEditorsUIUnits()
{
    // Must come before CloseAll: a thread still running could add an editor after the windows had
    // been closed.
    TEditInfoFormsCreatorThread::Sole()->Stop();
    // Closes the windows while the slots and registrations below are still in place.
    TEditInfoFormRegistry::Sole()->CloseAll();
    // Empty functions replace the start and stop callbacks, so nothing can restart the creator
    // through them.
    TEditInfoForms::SetFormsCreator({}, {});
    TEditInfoForms::SetOpener(nullptr);
    TLabelMenuManager::SetLabelDialogs({});
    // This call clears the folder pickers as well, which is why they are not reset here.
    UnregisterCategoryContactPickers();
    UnregisterStickyNoteViewForm();
    UnregisterDesktopStickyNotesRefresh();
    UnregisterSpellChecking();
    TEditEventForm::Unregister();
    TEditPasswordObjectForm::UnregisterAll();
    UnregisterNoteDiaryEditors();
    UnregisterContactEditorUnits();
    TFolderCommandForms::Set(nullptr);
    TEditTaskForm::Unregister();
}

// ---- The categories and related-contacts pickers of the record lists

namespace {

// Stateless like the adapters above; it exists so that the record lists need only the interface.
class TSelectCategoriesPicker : public ISelectCategoriesForm {
public:
    bool Execute(TInfoObject* AInfoObject, QObject* AOwner) override
    {
        return TSelectCategoriesForm::Execute(AInfoObject, qobject_cast<QWidget*>(AOwner));
    }
};

class TSelectContactsPicker : public ISelectContactsForm {
public:
    // This overload receives no owner, so the form is called without one, unlike the overload for
    // several records.
    bool Execute(TInfoObject* AInfoObject) override { return TSelectContactsForm::Execute(AInfoObject); }
    bool Execute(TInfoClass AInfoClass, const TIntegerDynArray& AInfoIDs, QObject* AOwner) override
    {
        return TSelectContactsForm::Execute(AInfoClass, AInfoIDs, qobject_cast<QWidget*>(AOwner));
    }
};

} // namespace

// Can be called on its own, but it leaves the folder picker slots as they are.
void RegisterCategoryContactPickers()
{
    TInfoPickerForms::SetSelectCategoriesForm(std::make_shared<TSelectCategoriesPicker>());
    TInfoPickerForms::SetSelectContactsForm(std::make_shared<TSelectContactsPicker>());
}

// Clears all four picker slots, although its counterpart fills only two. After this call,
// RegisterCategoryContactPickers alone does not bring the folder pickers back;
// RegisterEditorsUIUnits does.
void UnregisterCategoryContactPickers()
{
    TInfoPickerForms::SetSelectCategoriesForm(nullptr);
    TInfoPickerForms::SetSelectContactsForm(nullptr);
    TInfoPickerForms::SetSelectFolderForm(nullptr);
    TInfoPickerForms::SetSelectFoldersForm(nullptr);
}
