/*
 * Provides the common window for editing one record: menu, toolbar, loading, checking, saving,
 * navigation and closing. Execute asks the pool for a window that already edits the record or a
 * hidden one to reuse, and otherwise creates one through the factory registered for the record
 * class and runs Init on it. LoadInfoObject swaps the record, and the window shares it with the
 * controls through FDataSource. Closing goes through closeEvent, which offers to save and then
 * either hides the window for reuse or deletes it. FToBeClosed marks a close that needs no more
 * questions.
 */
#include "EditInfoBaseFrm.h"

#include "EditInfoAllFieldsFram.h"
#include "InfoAllFieldsFram.h"
#include "InfoCustomFieldsFram.h"
#include "SelectFolderFrm.h"
#include "SelectFoldersFrm.h"

#include "Contact.h"
#include "CustomFields.h"
#include "Event.h"
#include "Exception.h"
#include "Task.h"
#include "Folder.h"
#include "InfoTypes.h"
#include "Options.h"
#include "OptionsForms.h"
#include "OptionsFrm.h"
#include "HelpCommands.h"
#include "StateKeepers.h"
#include "UserRights.h"
#include "ViewSetting.h"
#include "WorkPageIntf.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "XoOpPrompts.h"
#include "XoOtherUserDeletedRecordMgr.h"
#include "qvConnection.h"
#include "qvDomainNotificationMgr.h"
#include "qvErrorReport.h"
#include "qvMsgBoxUtils.h"
#include "qvOtherUserDeletedRecordMgr.h"
#include "qvDBRichViewEdit.h"
#include "qvEventManager.h"
#include "qvFont.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QIcon>
#include <QSessionManager>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <typeinfo>

namespace {

// Maps a record class name to the factory of its editor. As a function-local static it is built on
// first use, so a registration that runs before main still finds it ready. The second static makes
// the KeepState call happen once.
QHash<QString, TEditInfoBaseFormClass>& FormClasses()
{
    static QHash<QString, TEditInfoBaseFormClass> map;
    [[maybe_unused]] static const bool kept = KeepState(map);
    return map;
}

bool& SessionEndingFlag()
{
    static bool ending = false;
    [[maybe_unused]] static const bool kept = KeepState(ending);
    return ending;
}

// NullID when there is no type manager, so callers have to expect that no default group exists.
int32_t DefaultFolderID(TInfoClass AInfoClass)
{
    TInfoTypeMgr* mgr = TInfoTypeMgr::Sole(false);
    return mgr ? mgr->GetDefaultFolderID(AInfoClass->InfoTypeID()) : NullID;
}

// Null for a missing record as well as for a record without a data holder, which lets callers
// treat both alike.
TDataSet* DataSetOf(TDomainObject* AObject)
{
    return AObject && AObject->DataHolder() ? AObject->DataHolder()->DataSet() : nullptr;
}

// Runs the procedure with the record's data-set controls off, on again also
// when it raises.
template <class F> void WithControlsDisabled(TDomainObject* AObject, F&& AProc)
{
    const TDataSetControlsGuard controls(DataSetOf(AObject));
    AProc();
}

} // namespace

// ----- Construction

TEditInfoBaseForm::TEditInfoBaseForm() : TDataEditorBaseForm(nullptr)
{
    // A window of its own: its own taskbar entry, owned by no other window.
    setWindowFlags(Qt::Window);
    // FormClose decides whether a closed window is kept for reuse or deleted. With this attribute
    // on, Qt would delete the kept window as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // the toolbar right under the menu and the pages right under the
    // toolbar: the client area keeps its own margin
    layout->setSpacing(0);
    FMenuBar = new QMenuBar(this);
    // Keeps the bar inside this window's layout on platforms that would otherwise move it to a
    // shared system menu bar.
    FMenuBar->setNativeMenuBar(false);
    layout->addWidget(FMenuBar);
    FtbMain = new QToolBar(QStringLiteral("Toolbar"), this);
    FtbMain->setObjectName(QStringLiteral("tbMain"));
    layout->addWidget(FtbMain);
    FClientArea = new QWidget(this);
    FClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(FClientArea, 1);
    // CreateActions comes first: the two calls after it work with the actions, and the toolbar
    // also needs the Importance menu made there.
    CreateActions();
    ConnectPickerActions();
    CreateToolbar();
}

// Reuses the menu's actions, so CreateActions must have run. The buttons are named by replacing
// the action's first three letters: actFileSave gives itmFileSave. The Importance entry is a menu
// action, so it gets a fixed name instead.
void TEditInfoBaseForm::CreateToolbar()
{
    // One row under the menu; a narrow window folds the last buttons into the
    // bar's overflow arrow instead of growing.
    FtbMain->setMovable(false);
    FtbMain->setFloatable(false);
    FtbMain->toggleViewAction()->setVisible(false);
    FtbMain->setIconSize(QSize(16, 16));
    FtbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // the menu's own actions: a command hidden or disabled there is so here
    const std::pair<QAction*, std::pair<const char*, QStyle::StandardPixmap>> icons[] = {
        {actFileSaveAndClose, {"document-save", QStyle::SP_DialogSaveButton}},
        {actFileSaveAndNew, {"document-new", QStyle::SP_FileIcon}},
        {actFileSave, {"document-save", QStyle::SP_DialogSaveButton}},
        {actFileDelete, {"edit-delete", QStyle::SP_TrashIcon}},
        {actEditCopyTo, {"edit-copy", QStyle::SP_FileDialogNewFolder}},
        {actEditFolder, {"folder", QStyle::SP_DirIcon}},
        {actEditCategory, {"view-list", QStyle::SP_FileDialogListView}},
        {actEditContact, {"x-office-address-book", QStyle::SP_DirHomeIcon}},
        {actEditAttachFile, {"mail-attachment", QStyle::SP_FileIcon}},
        {actEditAddLinkToFile, {"insert-link", QStyle::SP_FileLinkIcon}},
        {actViewFirstRecord, {"go-first", QStyle::SP_MediaSkipBackward}},
        {actViewPriorRecord, {"go-previous", QStyle::SP_ArrowBack}},
        {actViewNextRecord, {"go-next", QStyle::SP_ArrowForward}},
        {actViewLastRecord, {"go-last", QStyle::SP_MediaSkipForward}}};
    // The desktop theme's icon is preferred; the style's standard picture stands in where the
    // theme has none of that name.
    for (const auto& [action, icon] : icons)
        action->setIcon(QIcon::fromTheme(QLatin1String(icon.first), style()->standardIcon(icon.second)));

    FtbMain->addActions({actFileSaveAndClose, actFileSaveAndNew, actFileSave, actFileDelete});
    FtbMain->addSeparator();
    FtbMain->addActions({actEditCopyTo, actEditFolder, actEditCategory, actEditContact});
    FtbMain->addSeparator();
    FtbMain->addActions({actEditAttachFile, actEditAddLinkToFile});
    FtbMain->addAction(siEditPriority->menuAction());
    FtbMain->addSeparator();
    FtbMain->addActions({actViewFirstRecord, actViewPriorRecord, actViewNextRecord, actViewLastRecord});
    FtbMain->addSeparator();
    FtbMain->addAction(actHelpContents);
    // one bar button per command, named after it
    for (QAction* action : FtbMain->actions())
        if (QWidget* button = FtbMain->widgetForAction(action))
            button->setObjectName(action == siEditPriority->menuAction()
                                      ? QStringLiteral("itmEditPriority")
                                      : QStringLiteral("itm") + action->objectName().mid(3));
    // the main command shows its caption, Importance and Help (no picture:
    // the menu bar would show a picture instead of its caption) theirs;
    // Importance opens its list at once
    if (auto* button = qobject_cast<QToolButton*>(FtbMain->widgetForAction(actFileSaveAndClose)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (auto* button = qobject_cast<QToolButton*>(FtbMain->widgetForAction(siEditPriority->menuAction())))
        button->setPopupMode(QToolButton::InstantPopup);
}

void TEditInfoBaseForm::CreateActions()
{
    // Creates an action owned by the window under a fixed object name, from which CreateToolbar
    // derives the button names. A null slot leaves it unconnected here, for commands that get a
    // lambda or are connected elsewhere.
    auto make = [this](QAction*& AAction, const char* AName, const QString& ACaption,
                       void (TEditInfoBaseForm::*ASlot)()) {
        AAction = new QAction(ACaption, this);
        AAction->setObjectName(QString::fromLatin1(AName));
        if (ASlot)
            TUIUtils::ConnectGuarded(AAction, &QAction::triggered, this, ASlot);
    };
    make(actFileSaveAndClose, "actFileSaveAndClose", QStringLiteral("&Save and Close"),
         &TEditInfoBaseForm::SaveAndClose);
    make(actFileSaveAndNew, "actFileSaveAndNew", QStringLiteral("Save and &New"), &TEditInfoBaseForm::SaveAndNew);
    make(actFileSave, "actFileSave", QStringLiteral("S&ave"), nullptr);
    // SaveInfo returns a bool and so does not fit the slot type that make takes; the lambda drops
    // the result.
    TUIUtils::ConnectGuarded(actFileSave, &QAction::triggered, this, [this] { SaveInfo(); });
    make(actFileDelete, "actFileDelete", QStringLiteral("&Delete"), &TEditInfoBaseForm::DeleteAndClose);
    make(actEditCopyTo, "actEditCopyTo", QStringLiteral("&Copy to Group..."), nullptr);
    make(actFileClose, "actFileClose", QStringLiteral("&Close"), nullptr);
    // Goes through closeEvent and its question about unsaved changes. The class's own Close()
    // skips both.
    TUIUtils::ConnectGuarded(actFileClose, &QAction::triggered, this, [this] { QWidget::close(); });
    make(actEditFolder, "actEditFolder", QStringLiteral("&Owning Groups..."), nullptr);
    make(actEditCategory, "actEditCategory", QStringLiteral("&Belong to Categories..."), nullptr);
    make(actEditContact, "actEditContact", QStringLiteral("&Related Contacts..."), nullptr);
    make(actViewFirstRecord, "actViewFirstRecord", QStringLiteral("&First"), &TEditInfoBaseForm::ViewFirstRecord);
    make(actViewPriorRecord, "actViewPriorRecord", QStringLiteral("&Previous"), &TEditInfoBaseForm::ViewPriorRecord);
    make(actViewNextRecord, "actViewNextRecord", QStringLiteral("&Next"), &TEditInfoBaseForm::ViewNextRecord);
    make(actViewLastRecord, "actViewLastRecord", QStringLiteral("&Last"), &TEditInfoBaseForm::ViewLastRecord);
    make(actEditAttachFile, "actEditAttachFile", QStringLiteral("Add &Attachment..."), nullptr);
    TUIUtils::ConnectGuarded(actEditAttachFile, &QAction::triggered, this, [this] {
        if (InfoObject())
            InfoObject()->InsertAttachFile();
    });
    make(actEditAddLinkToFile, "actEditAddLinkToFile", QStringLiteral("Add File &Link..."), nullptr);
    TUIUtils::ConnectGuarded(actEditAddLinkToFile, &QAction::triggered, this, [this] {
        if (InfoObject())
            InfoObject()->InsertLinkToFile();
    });
    make(actToolsOptions, "actToolsOptions", QStringLiteral("&Options..."), nullptr);
    make(actHelpContents, "actHelpContents", QStringLiteral("Help"), nullptr);
    actHelpContents->setShortcut(QKeySequence(Qt::Key_F1));
    // shown beside the commands in the File menu
    actFileSaveAndClose->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    actFileSave->setShortcut(QKeySequence(QKeySequence::Save));
    // the options on the record kind's page, the help at the kind's editor topic
    TUIUtils::ConnectGuarded(actToolsOptions, &QAction::triggered, this, [this] {
        // The record kind is asked for when the command runs and not while the constructor is
        // still building the window.
        TOptionsForm::Execute(TWorkPageKind::wpkInfo, GetInfoClass()->InfoTypeID(), this);
    });
    TUIUtils::ConnectGuarded(actHelpContents, &QAction::triggered, this,
                             [this] { THelpCommands::ShowEditorHelp(GetInfoClass()->InfoTypeID(), this); });

    QMenu* file = FMenuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("siFile"));
    file->addActions({actFileSaveAndClose, actFileSaveAndNew, actFileSave, actFileDelete});
    file->addSeparator();
    file->addAction(actFileClose);
    QMenu* edit = FMenuBar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("siEdit"));
    edit->addActions({actEditCopyTo, actEditFolder, actEditCategory, actEditContact, actEditAttachFile,
                      actEditAddLinkToFile});
    siEditPriority = edit->addMenu(QStringLiteral("&Importance"));
    siEditPriority->setObjectName(QStringLiteral("siEditPriority"));
    QMenu* view = FMenuBar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("siView"));
    view->addActions({actViewFirstRecord, actViewPriorRecord, actViewNextRecord, actViewLastRecord});
    QMenu* tools = FMenuBar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("siTools"));
    tools->addAction(actToolsOptions);
    FMenuBar->addAction(actHelpContents);

    // the record's groups and a copy in a group
    TUIUtils::ConnectGuarded(actEditCopyTo, &QAction::triggered, this, [this] {
        // Repeats the condition of UpdateCopyToAction: a record that is still new is not copied.
        if (InfoObject() && !InfoObject()->IsNew())
            TSelectFolderForm::ExecuteForCopyInfoTo(InfoObject(), FFolderID, this);
    });
    TUIUtils::ConnectGuarded(actEditFolder, &QAction::triggered, this, [this] {
        if (InfoObject())
            TSelectFoldersForm::Execute(InfoObject(), this);
    });
}

// Second stage of construction, run by Create on the finished object. The event manager has to
// exist before LoadInfo, because binding the record switches its events off and on. The
// notifications are requested for the kind's domain class, which is remembered so that the
// destructor can cancel the same three.
void TEditInfoBaseForm::Init(int32_t AFolderID, int32_t AInfoID, const QVariant& AExtData,
                             const TInitNewInfoObjectProc& AInitNewInfoObjectProc)
{
    if (TOptions* options = TOptions::Sole(false))
        TOptionsForms::LoadFormBoundsByOptions(*options, this);
    FOnChangedEventManager = std::make_unique<TOnChangedEventManager>();
    InitOnChangedEvents(*FOnChangedEventManager);
    FObservedClass = GetInfoClass()->DomainClass();
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole();
    mgr->InsertNotification(this, FObservedClass);
    mgr->UpdateNotification(this, FObservedClass);
    mgr->DeleteNotification(this, FObservedClass);
    ConfigByInfoClass();
    LoadInfo(AFolderID, AInfoID, AInitNewInfoObjectProc, AExtData);
    // Registered only after the record has loaded, so the pool does not find a window that is
    // still being prepared, or one whose loading failed.
    TEditInfoFormRegistry::Sole()->Add(this);
    FRegistered = true;
    // Remembered so that the destructor can tell whether the listener was added to the navigator
    // that is current by then.
    FNavigator = GetInfoRecordNavigator();
    if (FNavigator)
        FNavigator->AddOnChangedListener(TMethod(this, &TEditInfoBaseForm::InfoRecordNavigatorChanged));
}

TEditInfoBaseForm::~TEditInfoBaseForm()
{
    // A window that went through FormClose or Close is hidden and has no record, so it does not
    // write its bounds here; FormClose stores them itself for a window it keeps.
    if (isVisible() || FInfoObject)
        if (TOptions* options = TOptions::Sole(false))
            TOptionsForms::SaveFormBoundsToOptions(*options, this);
    TEditInfoFormRegistry::Sole()->Remove(this);
    // FNavigator is only compared, not used, until the current navigator proves to be the same
    // one; a navigator replaced meanwhile may no longer exist.
    if (FNavigator && GetInfoRecordNavigator() == FNavigator)
        FNavigator->RemoveOnChangedListener(TMethod(this, &TEditInfoBaseForm::InfoRecordNavigatorChanged));
    // FObservedClass is null if Init never got that far, and then there is nothing to cancel.
    if (TDomainNotificationMgr* mgr = FObservedClass ? TDomainNotificationMgr::Sole(false) : nullptr) {
        mgr->InsertNotification(this, FObservedClass, false);
        mgr->UpdateNotification(this, FObservedClass, false);
        mgr->DeleteNotification(this, FObservedClass, false);
    }
    // The controls let go of the data set before the record that holds it is released.
    FDataSource.SetDataSet(nullptr);
    FInfoObject.reset();
}

// ----- The map of editor classes and the creation of editors

void TEditInfoBaseForm::RegisterEditInfoForm(TInfoClass AInfoClass, TEditInfoBaseFormClass AFormClass)
{
    if (!AInfoClass || !AFormClass)
        throw EArgumentException(QStringLiteral("An editor registration needs a record class and a factory"));
    // Inserting under a class name already in the map replaces the earlier factory.
    FormClasses().insert(AInfoClass->ClassName(), std::move(AFormClass));
}

void TEditInfoBaseForm::UnRegisterEditInfoForm(TInfoClass AInfoClass)
{
    if (AInfoClass)
        FormClasses().remove(AInfoClass->ClassName());
}

bool TEditInfoBaseForm::IsEditInfoFormRegistered(TInfoClass AInfoClass)
{
    return AInfoClass && FormClasses().contains(AInfoClass->ClassName());
}

TEditInfoBaseForm* TEditInfoBaseForm::Create(const TEditInfoRequest& ARequest)
{
    const auto it = FormClasses().constFind(ARequest.InfoClass ? ARequest.InfoClass->ClassName() : QString());
    if (it == FormClasses().constEnd())
        return nullptr;
    // Held by a unique_ptr so that an exception in Init deletes the window. After release the
    // caller has a plain pointer, and the window later deletes itself through FormClose or Close.
    std::unique_ptr<TEditInfoBaseForm> form((*it)());
    // A NullID record counts as new even when New is not set. The folder is passed on only for a
    // new record; Execute sets it afterwards for an existing one.
    if (ARequest.New || ARequest.InfoID == NullID)
        form->Init(ARequest.FolderID, NullID, ARequest.ExtData, ARequest.InitNewInfoObjectProc);
    else
        form->Init(NullID, ARequest.InfoID, ARequest.ExtData, {});
    return form.release();
}

bool TEditInfoBaseForm::SessionEnding()
{
    return SessionEndingFlag();
}

void TEditInfoBaseForm::SetSessionEnding(bool AValue)
{
    SessionEndingFlag() = AValue;
}

// ----- Opening

TEditInfoBaseForm* TEditInfoBaseForm::Execute(const TEditInfoRequest& ARequest)
{
    const TInfoClass infoClass = ARequest.InfoClass;
    if (!infoClass)
        throw EArgumentException(QStringLiteral("A record editor needs a record class"));
    // New wins over a given InfoID.
    const int32_t infoID = ARequest.New ? NullID : ARequest.InfoID;
    // A user without the right to edit gets no window for a new record; the caller receives null
    // rather than an exception.
    if (infoID == NullID && !TUserRights::CanEditData())
        return nullptr;
    TEditInfoBaseForm* form = TEditInfoFormPool::EditInfo(infoClass->InfoTypeID(), ARequest.FolderID,
                                                          ARequest.InitNewInfoObjectProc, ARequest.ExtData, infoID);
    if (form) {
        // The pool loads an existing record without a folder, and a window that already edits the
        // record keeps its earlier one, so the requested folder is set here.
        form->SetFolderID(ARequest.FolderID);
        form->ShowForm();
        return form;
    }
    form = Create(ARequest);
    if (!form)
        throw EInvalidOperation(QStringLiteral("No record editor is registered for %1").arg(infoClass->ClassName()));
    // For a new record Init has already set the folder, and the record was put into it.
    if (infoID != NullID)
        form->SetFolderID(ARequest.FolderID);
    form->show();
    return form;
}

void TEditInfoBaseForm::ShowForm()
{
    // The bounds are read again because a reused window may have been hidden while another one
    // stored newer bounds.
    if (TOptions* options = TOptions::Sole(false))
        TOptionsForms::LoadFormBoundsByOptions(*options, this);
    TUIUtils::ShowForm(this);
}

// ----- Loading

void TEditInfoBaseForm::EditInfo(int32_t AInfoID, const QVariant& AExtData)
{
    LoadInfo(NullID, AInfoID, {}, AExtData);
}

void TEditInfoBaseForm::NewInfo(int32_t AFolderID, const QVariant& AExtData,
                                const TInitNewInfoObjectProc& AInitNewInfoObjectProc)
{
    LoadInfo(AFolderID, NullID, AInitNewInfoObjectProc, AExtData);
}

int32_t TEditInfoBaseForm::InfoID() const
{
    // A window without a record reports NullID, which keeps a hidden window from matching a search
    // for an existing record.
    return FInfoObject ? FInfoObject->Key() : NullID;
}

TInfoObject* TEditInfoBaseForm::InfoObject() const
{
    // The cast holds because LoadInfoObject creates the record from the domain class of
    // GetInfoClass().
    return static_cast<TInfoObject*>(FInfoObject.get());
}

void TEditInfoBaseForm::LoadInfo(int32_t AFolderID, int32_t AInfoID,
                                 const TInitNewInfoObjectProc& AInitNewInfoObjectProc, const QVariant& AExtData)
{
    // Set before the record is loaded, because LoadInfoObject puts a new record into FFolderID.
    SetFolderID(AFolderID);
    FExtData = AExtData;
    LoadInfoObject(AInfoID, AInitNewInfoObjectProc);
    // Reached only when loading has succeeded; new records have no ID to remember yet.
    if (AInfoID != NullID)
        TRecentlyVisitedRecordIDs().AddRecentlyVisitedRecordID(GetInfoClass()->InfoTypeID(), AInfoID);
}

void TEditInfoBaseForm::SetFolderID(int32_t AFolderID)
{
    // The kind's default group stands in for a missing group and, in network mode, for one that
    // another user has deleted.
    if (AFolderID == NullID ||
        (TXoDBFileBase::SoleInNetworkMode() && TXoOtherUserDeletedRecordMgr::RecordHasDeletedByOtherUser(TFolder::ClassType(), AFolderID, false)))
        FFolderID = DefaultFolderID(GetInfoClass());
    else
        FFolderID = AFolderID;
}

// Replaces the window's record with an existing one or, for NullID, a new one. Both records are
// muted during the change: data set controls and field change handlers are off until the new one
// is bound. If preparing the new record raises, the old one is put back. A new record can take
// values over from the record it replaces, as happens in Save and New.
void TEditInfoBaseForm::LoadInfoObject(int32_t AInfoID, const TInitNewInfoObjectProc& AInitNewInfoObjectProc)
{
    // the kind's first custom fields came after the window was made
    if (!FCustomFieldsFrame && KindHasCustomFields(GetInfoClass()))
        AddCustomFieldsPane();
    // From here until the new record is moved in, FInfoObject is null. The error handler below
    // relies on that to tell whether the exchange had already taken place.
    TDomainObjectPtr<> previous = std::move(FInfoObject);
    // no handler of the editor reaches the old record while the new one binds
    ReleaseInfoObjectLinks();
    TDomainObjectPtr<> created = GetInfoClass()->DomainClass()->Create(AInfoID, !TXoDBFileBase::SoleInNetworkMode());
    auto* record = static_cast<TInfoObject*>(created.get());
    TDataSet* newSet = DataSetOf(record);
    TDataSet* oldSet = DataSetOf(previous.get());
    if (oldSet)
        oldSet->DisableControls();
    if (previous)
        previous->DisableFieldOnChange();
    if (newSet)
        newSet->DisableControls();
    record->DisableFieldOnChange();
    auto thaw = [&] {
        if (newSet)
            newSet->EnableControls();
        record->EnableFieldOnChange();
    };
    {
        // On an error the old record stays when the new one could not be
        // made ready; otherwise it goes. Before that the new one thaws.
        const TUndoOnError keptOld(
            [&] {
                // The new record is already in place, so the failure came during binding or later,
                // and only the old record is dropped.
                if (FInfoObject) {
                    previous.reset();
                    return;
                }
                FInfoObject = std::move(previous);
                if (oldSet)
                    oldSet->EnableControls();
                if (FInfoObject) {
                    FInfoObject->EnableFieldOnChange();
                    ShowAllFieldsFrame();
                }
            },
            "TEditInfoBaseForm::LoadInfoObject");
        // Declared after keptOld and therefore destroyed before it, which lets the new record thaw
        // before the old one is put back.
        const TUndoOnError thawed(thaw, "hearing the new record again");
        if (AInfoID == NullID) {
            const int32_t defaultID = DefaultFolderID(GetInfoClass());
            if (FFolderID != NullID) {
                // The default group is added with the name from the type manager and flagged as
                // default; another group is added by its ID alone.
                if (FFolderID == defaultID) {
                    TInfoTypeMgr* mgr = TInfoTypeMgr::Sole(false);
                    record->Folders()->Add(FFolderID, mgr->GetDefaultFolder(GetInfoClass()->InfoTypeID()).Name, true);
                } else {
                    record->Folders()->Add(FFolderID);
                }
            }
            // There is a previous record only when the window goes straight from one record to a
            // new one. In network mode the private flag and the modifier carry over.
            if (previous) {
                auto* old = static_cast<TInfoObject*>(previous.get());
                if (TXoDBFileBase::SoleInNetworkMode()) {
                    record->SetIsPrivate(old->IsPrivate());
                    record->FieldByName(QStringLiteral("Modifier")).SetValue(old->FieldByName(QStringLiteral("Modifier")).Value());
                }
                if (record->CanShowAsTreeView()) {
                    record->SetParentID(old->ParentID());
                    // In a tree the new record becomes a sibling of the old one: same parent, same
                    // groups. The group added above is dropped first, so if FFolderID is 5 and the
                    // old record is in 2 and 7, the new one ends up in 2 and 7 only.
                    record->Folders()->Clear();
                    const TInfoFolders* folders = old->Folders();
                    for (int i = 0; i < folders->Count(); ++i)
                        record->Folders()->Add(folders->Folders(i)->ID(), folders->Folders(i)->Name(),
                                               folders->Folders(i)->IsDefault());
                }
            }
            // The caller's procedure runs after the defaults, so its values win over them.
            if (AInitNewInfoObjectProc)
                AInitNewInfoObjectProc(record);
        }
        FInfoObject = std::move(created);
        // listeners hear a column under the data file's spelling of its name
        record->AddFieldValueChangedListener(record->FieldByName(record->GetNameFieldName()).FieldName(),
                                             [this] { RefreshCaption(); });
        BindInfoObject();
        // The preparation above is not the user's work. Without this reset, closing an untouched
        // new record would ask whether to save it.
        record->SetModified(false);
        WithControlsDisabled(record, [this] { ApplyUserRights(); });
    }
    // The old record is released while the new one is still muted. Its data set is not switched on
    // again on this path, since the window no longer uses it.
    previous.reset();
    thaw();
}

void TEditInfoBaseForm::BindInfoObject()
{
    {
        // Binding fills the controls with the record's values, and the handlers of the event
        // manager would take that for changes by the user. They are enabled again at the end of
        // this block.
        DisableOnChangedEvents();
        const TClosingCall enabled([this] { EnableOnChangedEvents(); }, "hearing the changes of the record again");
        FInfoObject->BindToDataSource(&FDataSource);
    }
    // Only a new record takes the default font and paragraph settings; an existing one keeps its
    // stored formatting.
    if (FInfoObject->IsNew()) {
        ApplyDefaultFont();
        ApplyDefaultParaAttributes();
    }
    ShowAllFieldsFrame();
    RefreshCaption();
    UpdateRecordNavigationActions();
    UpdateCopyToAction();
    // The focus is set by a queued call because a window made by Create is shown only after the
    // record is bound. The window may be gone or hidden by the time the call runs, hence the
    // QPointer and the checks; a window prepared ahead of use takes no focus.
    QPointer<TEditInfoBaseForm> self(this);
    QMetaObject::invokeMethod(this, TUIUtils::Guarded([self] {
                                  if (self && self->FInfoObject && self->isVisible())
                                      if (QWidget* control = self->GetFirstFocusControl())
                                          TUIUtils::Focus(control);
                              }),
                              Qt::QueuedConnection);
}

void TEditInfoBaseForm::RefreshCaption()
{
    if (!FInfoObject)
        return;
    setWindowTitle(TXoRSStore::Sole()->FormatText(QStringLiteral("EditInfoCaptionFmt"),
                                                  {GetInfoDisplayName(), GetInfoClass()->InfoTypeName()}));
}

void TEditInfoBaseForm::UpdateCaption()
{
    RefreshCaption();
}

void TEditInfoBaseForm::UpdateCopyToAction()
{
    actEditCopyTo->setEnabled(FInfoObject && !FInfoObject->IsNew());
}

// ----- Slots

void TEditInfoBaseForm::CloseDialogs()
{
    for (TqvDBRichViewEdit* edit : GetDBRichViewEdits())
        edit->CloseDialogs();
}

QList<TqvDBRichViewEdit*> TEditInfoBaseForm::GetDBRichViewEdits()
{
    // The base has no rich-text boxes, so the loops over this list do nothing until an editor
    // supplies its own.
    return {};
}

void TEditInfoBaseForm::InitOnChangedEvents(TOnChangedEventManager& AManager)
{
    (void)AManager;
}

QWidget* TEditInfoBaseForm::GetAllFieldsFrameParent()
{
    // Null until AddAllFieldsPage has made the page, and ShowAllFieldsFrame then creates no pane.
    return FtsAllFields;
}

void TEditInfoBaseForm::ShowAllFieldsFrame()
{
    if (FCustomFieldsFrame)
        FCustomFieldsFrame->SetInfoObject(InfoObject());
    QWidget* parent = GetAllFieldsFrameParent();
    if (!parent)
        return;
    // The pane is created with the first record and afterwards only given the next one.
    if (!FEditInfoAllFieldsFrame)
        FEditInfoAllFieldsFrame = TEditInfoAllFieldsFrame::ShowEditInfoAllFieldsFrame(parent, InfoObject());
    else
        FEditInfoAllFieldsFrame->SetInfoObject(InfoObject());
    UpdateAllFieldsReadOnly();
    // If the page is already the current tab, no currentChanged signal will come, so the pane is
    // placed and filled directly.
    if (FAllFieldsPageControl && FAllFieldsPageControl->currentWidget() == FtsAllFields)
        AllFieldsPageShown();
}

QWidget* TEditInfoBaseForm::AllFieldsPage() const
{
    return FtsAllFields;
}

TEditInfoAllFieldsFrame* TEditInfoBaseForm::EditInfoAllFieldsFrame() const
{
    return FEditInfoAllFieldsFrame;
}

bool TEditInfoBaseForm::KindHasCustomFields(TInfoClass AInfoClass)
{
    const int32_t kind = AInfoClass ? AInfoClass->InfoTypeID() : 0;
    return kind > 0 && TCustomFieldManager::Sole()->Exists(kind);
}

TInfoCustomFieldsFrameBase* TEditInfoBaseForm::AdoptCustomFieldsFrame(TInfoCustomFieldsFrameBase* AFrame)
{
    AFrame->setObjectName(QStringLiteral("fraCustomFields"));
    FCustomFieldsFrame = AFrame;
    return AFrame;
}

TInfoCustomFieldsFrameBase* TEditInfoBaseForm::CustomFieldsFrame() const
{
    return FCustomFieldsFrame;
}

QWidget* TEditInfoBaseForm::AddAllFieldsPage(QTabWidget* APageControl, QWidget* ABefore)
{
    // No page is added without a page control, on a second call, or for a kind that has no
    // all-fields frame registered.
    if (!APageControl || FtsAllFields || !TInfoAllFieldsFrame::GetInfoAllFieldsFrameClass(GetInfoClass()->DomainClass()))
        return nullptr;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAllFields"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no neighbour given, or one that is not in the page control, this is -1, and insertTab
    // then appends the page at the end.
    const int before = ABefore ? APageControl->indexOf(ABefore) : -1;
    APageControl->insertTab(before, page, TXoRSStore::Sole()->InfoAllFields());
    FAllFieldsPageControl = APageControl;
    FtsAllFields = page;
    TUIUtils::ConnectGuarded(APageControl, &QTabWidget::currentChanged, this, [this] {
        // a page control that refuses the change has already gone back
        if (FAllFieldsPageControl && FAllFieldsPageControl->currentWidget() == FtsAllFields)
            AllFieldsPageShown();
    });
    return page;
}

void TEditInfoBaseForm::AllFieldsPageShown()
{
    if (!FEditInfoAllFieldsFrame || !FtsAllFields)
        return;
    // On first showing, the pane moves from having no parent to the page. From then on the page
    // owns it, and the pane's own handler for the window's destruction leaves it alone.
    if (FEditInfoAllFieldsFrame->parentWidget() != FtsAllFields) {
        FEditInfoAllFieldsFrame->setParent(FtsAllFields);
        FtsAllFields->layout()->addWidget(FEditInfoAllFieldsFrame);
    }
    FEditInfoAllFieldsFrame->show();
    // values typed on the other pages reach the record before it is shown
    if (FInfoObject)
        PostEditValues();
    // Set again after the posting, so that the grid is given the record with the values just
    // typed.
    FEditInfoAllFieldsFrame->SetInfoObject(InfoObject());
}

void TEditInfoBaseForm::UpdateAllFieldsReadOnly()
{
    if (!FEditInfoAllFieldsFrame || !FEditInfoAllFieldsFrame->InfoAllFieldsFrame())
        return;
    const bool canEdit = FInfoObject && TUserRights::CanEditInfoObject(FInfoObject.get(), false);
    FEditInfoAllFieldsFrame->InfoAllFieldsFrame()->SetReadOnly(!canEdit);
}

void TEditInfoBaseForm::ApplyDefaultFont()
{
    const QList<TqvDBRichViewEdit*> edits = GetDBRichViewEdits();
    TOptions* options = TOptions::Sole(false);
    if (edits.isEmpty() || !options)
        return;
    TqvFont font;
    TOptionsForms::GetDefaultCommentFont(*options, font);
    for (TqvDBRichViewEdit* edit : edits)
        edit->SetDefaultFont(font);
}

void TEditInfoBaseForm::ApplyDefaultParaAttributes() {}

void TEditInfoBaseForm::DisableOnChangedEvents()
{
    // The manager exists only from Init on; earlier calls have no effect.
    if (FOnChangedEventManager)
        FOnChangedEventManager->DisableEvents();
}

void TEditInfoBaseForm::EnableOnChangedEvents()
{
    if (FOnChangedEventManager)
        FOnChangedEventManager->EnableEvents();
}

int TEditInfoBaseForm::GetMaxFormCountInPool()
{
    // The number of hidden windows that FormClose keeps for each editor class.
    return 1;
}

void TEditInfoBaseForm::ConfigByInfoClass()
{
    actEditContact->setVisible(GetInfoClass()->AllowSetContacts());
    siEditPriority->menuAction()->setVisible(GetInfoClass()->AllowSetPriority());
    ApplyDefaultFont();
}

void TEditInfoBaseForm::FreeInfoObject()
{
    // The handlers are released first, then both panes lose the record. FInfoObject is emptied by
    // the move before the record itself goes, so code that runs during the release finds no
    // record, and the data source is detached before the last step.
    ReleaseInfoObjectLinks();
    if (FCustomFieldsFrame)
        FCustomFieldsFrame->SetInfoObject(nullptr);
    if (FEditInfoAllFieldsFrame)
        FEditInfoAllFieldsFrame->SetInfoObject(nullptr);
    TDomainObjectPtr<> old = std::move(FInfoObject);
    FDataSource.SetDataSet(nullptr);
    old.reset();
}

bool TEditInfoBaseForm::SaveInfo()
{
    // SaveStep runs only when the check has passed.
    return CheckData() && SaveStep();
}

void TEditInfoBaseForm::DoCheckData() {}
void TEditInfoBaseForm::DoAfterSave() {}
void TEditInfoBaseForm::AfterSave() {}

void TEditInfoBaseForm::DeleteInfo()
{
    FInfoObject->Delete();
}

void TEditInfoBaseForm::PostEditValues()
{
    TUIUtils::PostEditValues(this);
}

void TEditInfoBaseForm::InfoObjectSynchronized() {}

QWidget* TEditInfoBaseForm::GetFirstFocusControl()
{
    // The child that last had the focus in this window; null if there was none, and then the focus
    // is left as it is.
    return focusWidget();
}

QString TEditInfoBaseForm::GetInfoDisplayName()
{
    return FInfoObject ? FInfoObject->DisplayName() : QString();
}

bool TEditInfoBaseForm::IsNewInfo()
{
    return FInfoObject && FInfoObject->IsNew();
}

bool TEditInfoBaseForm::IsModified()
{
    // Not a mere query: text still being typed is posted to the record first, since otherwise it
    // would not count as a change.
    PostEditValues();
    return FInfoObject && (FInfoObject->Modified() || IsOtherDataModified());
}

bool TEditInfoBaseForm::IsOtherDataModified()
{
    return false;
}

void TEditInfoBaseForm::ApplyUserRights()
{
    actEditCopyTo->setVisible(TUserRights::CanEditData());
    const bool canEdit = FInfoObject && TUserRights::CanEditInfoObject(FInfoObject.get(), false);
    // The loop makes the commands visible again for a user who may edit, so the limits of the
    // record kind on importance and contacts have to be applied after it, not before.
    for (QAction* action : {actFileSaveAndClose, actFileSaveAndNew, actFileSave, actEditFolder, actEditCategory,
                            actEditContact, actEditAttachFile, actEditAddLinkToFile})
        action->setVisible(canEdit);
    siEditPriority->menuAction()->setVisible(canEdit && GetInfoClass()->AllowSetPriority());
    if (!GetInfoClass()->AllowSetContacts())
        actEditContact->setVisible(false);
    actFileDelete->setVisible(FInfoObject && TUserRights::CanDeleteInfoObject(FInfoObject.get(), false));
    for (TqvDBRichViewEdit* edit : GetDBRichViewEdits())
        edit->SetReadOnly(!canEdit);
    UpdateAllFieldsReadOnly();
    // The fields themselves are locked as well, which covers bound controls that are not listed
    // here.
    if (!canEdit)
        if (TDataSet* dataSet = DataSetOf(FInfoObject.get()))
            for (TField* field : dataSet->Fields())
                field->SetReadOnly(true);
}

TDataCheckOptions TEditInfoBaseForm::GetCheckOptions()
{
    return {TDataCheckOption::dcoDataField};
}

// ----- Checking and saving

bool TEditInfoBaseForm::CheckData()
{
    // True means that nothing stands in the way, so a user without edit rights can still close the
    // window or move on.
    if (!FInfoObject || !TUserRights::CanEditInfoObject(FInfoObject.get(), false))
        return true;
    PostEditValues();
    const bool modified = IsModified();
    if (IsNewInfo() && modified) {
        TInfoObject* record = InfoObject();
        // Groups and contacts may have been filled in while the new record was prepared, before
        // the user touched them. The lists that hold something are marked as changed so that they
        // count in the check and save; empty ones are left alone.
        if (record->Folders()->Count() > 0)
            record->Folders()->SetModified(true);
        if (record->Contacts()->Count() > 0)
            record->Contacts()->SetModified(true);
    }
    if (modified) {
        TDomainObject* record = FInfoObject.get();
        if (!TqvDataChecker::Check([record] { record->CheckForSave(); }, this))
            return false;
    }
    // Runs for an unchanged record too, unlike CheckForSave.
    DoCheckData();
    return true;
}

bool TEditInfoBaseForm::SaveStep()
{
    if (!FInfoObject || !TUserRights::CanEditInfoObject(FInfoObject.get(), false))
        return true;
    if (IsModified()) {
        // Asked only for a record that exists in the data file; a new one cannot have been deleted
        // there by another user.
        if (!FInfoObject->IsNew() && TXoDBFileBase::SoleInNetworkMode() &&
            TXoOtherUserDeletedRecordMgr::RecordHasDeletedByOtherUser(FInfoObject.get(), true)) {
            // Not saved: the window keeps the edits, and what follows the
            // save (closing, a new record) does not happen.
            TOtherUserDeletedRecordMgr::ShowInfoOfRecordHasDeletedByOtherUser();
            return false;
        }
        TDomainObject* record = FInfoObject.get();
        WithControlsDisabled(record, [record] { record->Save(); });
        // Saving may have turned a new record into an existing one, which makes copying to a group
        // possible.
        UpdateCopyToAction();
    }
    // Both hooks also run when there was nothing to save, so an override cannot take them as proof
    // of a write.
    DoAfterSave();
    AfterSave();
    return true;
}

void TEditInfoBaseForm::SaveAndClose()
{
    if (SaveInfo()) {
        // The record has just been saved, so CloseQuery is told not to ask again. If the save
        // failed, the window stays open.
        FToBeClosed = true;
        QWidget::close();
    }
}

void TEditInfoBaseForm::SaveAndNew()
{
    // Calls LoadInfoObject directly, so the window's folder and extra data stay as they are for
    // the next record.
    if (SaveInfo())
        LoadInfoObject(NullID, {});
}

void TEditInfoBaseForm::DeleteAndClose()
{
    if (!FInfoObject)
        return;
    // A new record that was not touched is dropped without a question. A new one with changes
    // needs the confirmation but has nothing to delete in the data file.
    if (!IsNewInfo() || IsModified()) {
        if (!TXoOpPrompts::ConfirmDeleteRecordInEditForm(GetInfoDisplayName()))
            return;
        if (!IsNewInfo())
            DeleteInfo();
    }
    FreeInfoObject();
    FToBeClosed = true;
    QWidget::close();
}

// ----- Closing

bool TEditInfoBaseForm::QuerySaveChanges()
{
    // The result tells the caller whether to go on: true when there is nothing to save, after a
    // successful save, and when the user chose not to save.
    if (!FInfoObject || !TUserRights::CanEditInfoObject(FInfoObject.get(), false))
        return true;
    PostEditValues();
    if (!IsModified())
        return true;
    TUIUtils::BringToFront(this);
    const QString question =
        TXoRSStore::Sole()->FormatText(QStringLiteral("QuerySaveDataChangesFmt"), {GetInfoDisplayName()});
    TMsgBoxResult answer;
    // While the session is ending there is no Cancel button, so the answer is either save or
    // discard.
    if (SessionEnding())
        answer = TMsgBoxUtils::ShowYesNo(question, TMsgBoxResult::mbrYes, this) ? TMsgBoxResult::mbrYes
                                                                                : TMsgBoxResult::mbrNo;
    else
        answer = TMsgBoxUtils::ShowYesNoCancel(question, TMsgBoxResult::mbrYes, this);
    switch (answer) {
    case TMsgBoxResult::mbrYes: {
        // A save that fails keeps the window open; the user learns why.
        bool saved = false;
        // RunGuarded gives false if SaveInfo raised, and saved stays false if the check refused;
        // both keep the window open.
        return TUIUtils::RunGuarded([&] { saved = SaveInfo(); }) && saved;
    }
    case TMsgBoxResult::mbrNo:
        return true;
    default:
        return false;
    }
}

bool TEditInfoBaseForm::CloseQuery()
{
    if (FToBeClosed)
        return true;
    // A positive answer is remembered, so a second close attempt does not ask again. FormClose
    // clears it for a window that is reused.
    FToBeClosed = QuerySaveChanges();
    return FToBeClosed;
}

void TEditInfoBaseForm::closeEvent(QCloseEvent* AEvent)
{
    bool canClose = false;
    // An exception during the question counts as a refusal, so unsaved edits are not lost with the
    // window.
    if (!TUIUtils::RunGuarded([&] { canClose = CloseQuery(); }) || !canClose) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    TUIUtils::RunGuarded([this] { FormClose(); });
}

void TEditInfoBaseForm::reject()
{
    // Escape in a dialog would otherwise hide it without a close event, passing over the question
    // about changes and FormClose.
    QWidget::close();
}

void TEditInfoBaseForm::FormClose()
{
    // This window is still visible here, so the count covers other hidden windows of the same
    // class. With a limit of 1 the first window closed is kept (0 < 1), and a second one closed
    // while that is hidden is deleted.
    if (FRegistered && TEditInfoFormPool::GetFormCountInPool(*this) < GetMaxFormCountInPool()) {
        if (TOptions* options = TOptions::Sole(false))
            TOptionsForms::SaveFormBoundsToOptions(*options, this);
        CloseDialogs();
        // Cleared for the next use; left set, the reused window would close without asking about
        // changes.
        FToBeClosed = false;
        FreeInfoObject();
        hide();
    } else {
        FreeInfoObject();
        // Taken out of the registry before the deferred deletion, so that the pool cannot hand out
        // a window about to go. deleteLater is needed because this runs inside the window's own
        // close event.
        TEditInfoFormRegistry::Sole()->Remove(this);
        FRegistered = false;
        hide();
        deleteLater();
    }
}

void TEditInfoBaseForm::Close()
{
    // Closes for good: no question, no save and no return to the pool. A caller that wants the
    // question uses QWidget::close().
    TEditInfoFormRegistry::Sole()->Remove(this);
    FRegistered = false;
    FreeInfoObject();
    hide();
    deleteLater();
}

void TEditInfoBaseForm::Release()
{
    Close();
}

void TEditInfoBaseForm::Refresh()
{
    // The groups strip is found by the object name set in its constructor, and its method is
    // called by name. Changing either name would turn this into a silent no-op.
    if (QObject* frame = findChild<QObject*>(QStringLiteral("fraContactsCategories")))
        QMetaObject::invokeMethod(frame, "Refresh");
}

bool TEditInfoBaseForm::Showing() const
{
    return FInfoObject != nullptr;
}

// ----- Record navigation

void TEditInfoBaseForm::UpdateRecordNavigationActions()
{
    IInfoRecordNavigator* navigator = GetInfoRecordNavigator();
    // The navigator belongs to one kind of record; for an editor of another kind the four commands
    // stay disabled.
    const bool on = FInfoObject && navigator && navigator->GetInfoTypeID() == GetInfoClass()->InfoTypeID();
    const int32_t key = InfoID();
    actViewFirstRecord->setEnabled(on && navigator->CanViewFirstRecord(key));
    actViewPriorRecord->setEnabled(on && navigator->CanViewPriorRecord(key));
    actViewNextRecord->setEnabled(on && navigator->CanViewNextRecord(key));
    actViewLastRecord->setEnabled(on && navigator->CanViewLastRecord(key));
}

void TEditInfoBaseForm::InfoRecordNavigatorChanged(TObject* ASender)
{
    (void)ASender;
    UpdateRecordNavigationActions();
}

// AWhich is 0 for the first record, 1 for the previous and 2 for the next; other values mean the
// last.
void TEditInfoBaseForm::GotoRecord(int AWhich)
{
    IInfoRecordNavigator* navigator = GetInfoRecordNavigator();
    if (!FInfoObject || !navigator || navigator->GetInfoTypeID() != GetInfoClass()->InfoTypeID())
        return;
    if (!QuerySaveChanges())
        return;
    // Read after the question, which may have saved the record.
    const int32_t key = InfoID();
    int32_t target = NullID;
    switch (AWhich) {
    case 0:
        target = navigator->ViewFirstRecord(key);
        break;
    case 1:
        target = navigator->ViewPriorRecord(key);
        break;
    case 2:
        target = navigator->ViewNextRecord(key);
        break;
    default:
        target = navigator->ViewLastRecord(key);
        break;
    }
    GotoInfo(target);
}

void TEditInfoBaseForm::GotoInfo(int32_t AInfoID)
{
    // No target record: the window closes. The changes were already dealt with in GotoRecord, so
    // the flag suppresses another question.
    if (AInfoID == NullID) {
        FToBeClosed = true;
        QWidget::close();
        return;
    }
    if (AInfoID == InfoID())
        return;
    // A record already open in another window is not loaded twice: this window closes and the
    // other comes to the front. The empty QVariant finds only windows that have no extra data
    // either.
    if (TEditInfoBaseForm* other =
            TEditInfoFormPool::FindEditingForm(GetInfoClass()->InfoTypeID(), AInfoID, QVariant())) {
        FToBeClosed = true;
        QWidget::close();
        other->ShowForm();
        return;
    }
    EditInfo(AInfoID);
}

// ----- The same record saved or deleted elsewhere

void TEditInfoBaseForm::DomainInserted(TDomainObject* AObject)
{
    (void)AObject;
}

void TEditInfoBaseForm::DomainUpdated(TDomainObject* AObject)
{
    // The window's own save is announced too and is skipped by comparing pointers; other records
    // of the kind are skipped by key.
    if (!FInfoObject || AObject == FInfoObject.get() || AObject->Key() != FInfoObject->Key())
        return;
    TDataSet* from = DataSetOf(AObject);
    TDataSet* to = DataSetOf(FInfoObject.get());
    if (!from || !to)
        return;
    // what the user changed in a box (text dropped, pasted, undone) counts as
    // changed and is kept; the box with the focus is still being typed into
    TUIUtils::PostEditValues(this, false);
    // Taking over values from outside may mark the record as changed. If it was unchanged before,
    // the mark is removed, so the user is not asked to save another window's edits; if it was
    // changed, the mark stays.
    const bool wasModified = FInfoObject->Modified();
    TDataSetUtils::SyncUnChangedFieldValues(*from, *to);
    RefreshCaption();
    InfoObjectSynchronized();
    if (!wasModified)
        FInfoObject->SetModified(false);
}

void TEditInfoBaseForm::DomainDeleted(TDomainObject* AObject)
{
    if (!FInfoObject || AObject == FInfoObject.get() || AObject->Key() != FInfoObject->Key())
        return;
    // The record no longer exists, so it is released and the window closes without offering to
    // save.
    FreeInfoObject();
    FToBeClosed = true;
    QWidget::close();
}

// ----- The pool

QList<TEditInfoBaseForm*> TEditInfoFormPool::Forms()
{
    QList<TEditInfoBaseForm*> result;
    for (IEditInfoForm* form : TEditInfoFormRegistry::Sole()->Forms())
        if (auto* editor = dynamic_cast<TEditInfoBaseForm*>(form))
            result.append(editor);
    return result;
}

TEditInfoBaseForm* TEditInfoFormPool::EditInfo(int32_t AInfoTypeID, int32_t AFolderID,
                                               const TInitNewInfoObjectProc& AInitNewInfoObjectProc,
                                               const QVariant& AExtData, int32_t AInfoID)
{
    // An exact match returns at once, even when a hidden window was met earlier. Otherwise the
    // last hidden window of the kind is loaded with the request, and null tells the caller to
    // create one. A request for a new record skips the match, so it does not take over an open
    // window whose unsaved record also has no ID.
    TEditInfoBaseForm* pooled = nullptr;
    for (TEditInfoBaseForm* form : Forms()) {
        if (form->GetInfoClass()->InfoTypeID() != AInfoTypeID)
            continue;
        if (AInfoID != NullID && form->InfoID() == AInfoID && form->ExtData() == AExtData)
            return form;
        if (form->Hided())
            pooled = form;
    }
    if (!pooled)
        return nullptr;
    if (AInfoID == NullID)
        pooled->NewInfo(AFolderID, AExtData, AInitNewInfoObjectProc);
    else
        pooled->EditInfo(AInfoID, AExtData);
    return pooled;
}

TEditInfoBaseForm* TEditInfoFormPool::FindEditingForm(int32_t AInfoTypeID, int32_t AInfoID, const QVariant& AExtData)
{
    for (TEditInfoBaseForm* form : Forms())
        if (form->GetInfoClass()->InfoTypeID() == AInfoTypeID && form->InfoID() == AInfoID &&
            form->ExtData() == AExtData)
            return form;
    return nullptr;
}

int TEditInfoFormPool::GetFormCountInPool(const TEditInfoBaseForm& AForm)
{
    int count = 0;
    for (TEditInfoBaseForm* form : Forms())
        if (form->Hided() && typeid(*form) == typeid(AForm))
            ++count;
    return count;
}

// ----- Creation ahead of use

TEditInfoFormsCreatorThread* TEditInfoFormsCreatorThread::Sole()
{
    // Created on the first call and not deleted by this code. Despite its name it starts no
    // thread: it works through timer and queued calls in the thread it belongs to.
    static TEditInfoFormsCreatorThread* creator = new TEditInfoFormsCreatorThread();
    return creator;
}

void TEditInfoFormsCreatorThread::Start()
{
    // A second Start is ignored, even after Stop or after the work is finished, until Reset clears
    // the flag.
    if (FStarted)
        return;
    FStarted = true;
    FRunning = true;
    FNext = 0;
    if (!FTimer) {
        FTimer = new QTimer(this);
        FTimer->setSingleShot(true);
    }
    // The start arrives as a queued call, after what the main window is doing.
    QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] { WaitForIdle(); }), Qt::QueuedConnection);
}

void TEditInfoFormsCreatorThread::WaitForIdle()
{
    if (!FRunning)
        return;
    // A zero timer fires once the event queue has nothing else to do; the
    // deadline bounds the wait.
    FTimer->disconnect();
    // The earlier connection is dropped just above because the timer is kept between runs; after
    // Reset and another Start, CreateNext would otherwise be connected twice.
    TUIUtils::ConnectGuarded(FTimer, &QTimer::timeout, this, [this] { CreateNext(); });
    FTimer->start(0);
    QTimer::singleShot(IdleWaitMs, this, TUIUtils::Guarded([this] {
                           // Acts only if the first step is still waiting. Once CreateNext has
                           // run, FNext is above 0 and the deadline does nothing.
                           if (FRunning && FNext == 0 && FTimer->isActive()) {
                               FTimer->stop();
                               CreateNext();
                           }
                       }));
}

void TEditInfoFormsCreatorThread::CreateNext()
{
    // Makes one window per call and lets the timer call again, so the application can respond in
    // between. With all three kinds registered there are three calls, with FNext going 1, 2, 3; a
    // kind that is not registered is passed over in the same call without a wait.
    const TInfoClass classes[] = {TEvent::InfoClass(), TTask::InfoClass(), TContact::InfoClass()};
    while (FRunning && FNext < 3) {
        const TInfoClass infoClass = classes[FNext++];
        if (!TEditInfoBaseForm::IsEditInfoFormRegistered(infoClass) || !QCoreApplication::instance() ||
            QCoreApplication::closingDown())
            continue;
        // Init registers the window, and it is not shown. Once its empty record is released, it
        // waits for the pool to use it for a first request.
        TEditInfoBaseForm* form = TEditInfoBaseForm::Create(TEditInfoRequest::ForNew(infoClass));
        if (form)
            form->FreeInfoObject();
        // After the last window FNext is 3, so no timer is started, the loop ends and the work is
        // marked as finished.
        if (FNext < 3) {
            FTimer->start(StepMs);
            return;
        }
    }
    FRunning = false;
    FFinished = true;
}

void TEditInfoFormsCreatorThread::Stop()
{
    // The position and FStarted are kept, so stopping is not a pause: Start has no effect again
    // until Reset.
    FRunning = false;
    if (FTimer)
        FTimer->stop();
}

void TEditInfoFormsCreatorThread::Reset()
{
    // Stops a pending step first, so that it cannot run against the cleared position.
    Stop();
    FStarted = false;
    FFinished = false;
    FNext = 0;
}

#include "moc_EditInfoBaseFrm.cpp"
