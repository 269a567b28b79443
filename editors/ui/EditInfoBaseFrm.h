#pragma once

// The base of every record editor window, the map from record classes to
// editor classes, the pool of editor windows and the creation of the heaviest
// editors ahead of use.
//
// An editor is a parentless top-level window (its own taskbar entry, not owned
// by the main window). It edits one record (InfoObject) bound to its data
// source; a closed editor waits hidden without a record in the pool (at most
// GetMaxFormCountInPool of a class) and is reused for the next record of its
// kind. Every caller opens editors through the shell (TEditInfoForms::Open;
// the editors' own frames too), which reaches TEditInfoBaseForm::Execute once
// RegisterEditorsUIUnits ran.

#include "DataEditorBaseFrm.h"
#include "DataSource.h"
#include "EditInfoForm.h"
#include "InfoObject.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QTabWidget;
class TEditInfoAllFieldsFrame;
class TInfoCustomFieldsFrameBase;
template <class T> class TInfoCustomFieldsFrame;
class TOnChangedEventManager;
class TqvDBRichViewEdit;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class QVBoxLayout;

class TEditInfoBaseForm;
// Makes an editor of a class: construct, then Init.
using TEditInfoBaseFormClass = std::function<TEditInfoBaseForm*()>;

class TEditInfoBaseForm : public TDataEditorBaseForm, public IDomainObserver, public IEditInfoForm {
    Q_OBJECT
public:
    ~TEditInfoBaseForm() override;

    // ----- Opening: the window, nullptr when nothing opened (a new record
    // without the right to edit data). The window already holding the record
    // is shown again, else a pooled window of the kind is reloaded, else the
    // registered editor is made. An edit request with NullID opens a new
    // record. EArgumentException without a record class, EInvalidOperation
    // when no editor is registered for it. The opener the editors install in
    // the shell calls it; others call TEditInfoForms::Open.
    static TEditInfoBaseForm* Execute(const TEditInfoRequest& ARequest);

    // The editor class of a record class (by the record class's name; a
    // second registration replaces the first). UnRegisterEditInfoForm
    // forgets it.
    static void RegisterEditInfoForm(TInfoClass AInfoClass, TEditInfoBaseFormClass AFormClass);
    static void UnRegisterEditInfoForm(TInfoClass AInfoClass);
    static bool IsEditInfoFormRegistered(TInfoClass AInfoClass);
    // Constructs a new window of the registered editor on the request's
    // record (hidden; an edit request without a key opens a new record), not
    // looking for one that exists; nullptr when none is registered.
    static TEditInfoBaseForm* Create(const TEditInfoRequest& ARequest);

    // While the desktop session ends the close question offers Yes and No only.
    static bool SessionEnding();
    static void SetSessionEnding(bool AValue);

    // ----- Reloading this window
    void EditInfo(int32_t AInfoID, const QVariant& AExtData = {});
    void NewInfo(int32_t AFolderID, const QVariant& AExtData = {},
                 const TInitNewInfoObjectProc& AInitNewInfoObjectProc = {});

    int32_t InfoID() const;
    const QVariant& ExtData() const { return FExtData; }
    TInfoObject* InfoObject() const;
    int32_t FolderID() const { return FFolderID; }
    // Pooled: no record.
    bool Hided() const { return !FInfoObject; }
    bool ToBeClosed() const override { return FToBeClosed; }
    TDataSource& DataSource() { return FDataSource; }
    // The "All Fields" page and its pane; nullptr when the record kind has
    // no all-fields pane (no page) or the pane is not made yet.
    QWidget* AllFieldsPage() const;
    TEditInfoAllFieldsFrame* EditInfoAllFieldsFrame() const;
    // The pane of the kind's own fields the editor placed (CreateCustomFieldsFrame);
    // nullptr while the kind has had no custom fields since the window was made.
    TInfoCustomFieldsFrameBase* CustomFieldsFrame() const;

    // ----- Slots (per-kind editors override them)
    virtual void UpdateCaption();
    virtual void CloseDialogs();
    // The form's rich-text editors; base none.
    virtual QList<TqvDBRichViewEdit*> GetDBRichViewEdits();
    virtual int GetMaxFormCountInPool();
    virtual void ConfigByInfoClass();
    // The editor enters its controls whose change handlers go off while code
    // fills them; base none.
    virtual void InitOnChangedEvents(TOnChangedEventManager& AManager);
    // The parent of the all-fields pane: the "All Fields" page when the
    // editor placed one (AddAllFieldsPage), else none (no pane).
    virtual QWidget* GetAllFieldsFrameParent();
    virtual void FreeInfoObject();
    // Lets go of the editor's own links to the record it shows (typed
    // pointers its handlers use) before that record goes or another is bound;
    // ShowAllFieldsFrame makes them again for the bound record.
    virtual void ReleaseInfoObjectLinks() {}
    // CheckData, then the save step; false when either stopped.
    virtual bool SaveInfo();
    // Makes the all-fields pane once, the first time a record is bound where
    // the editor has a place for one, and later binds it to each new record.
    virtual void ShowAllFieldsFrame();
    // Places the pane of the kind's own fields (CreateCustomFieldsFrame) where
    // the editor edits them; base none. Run at construction by the editor and
    // again before a record is loaded while the window has no pane, so a
    // window made before the kind's first custom field gets it then.
    virtual void AddCustomFieldsPane() {}
    virtual void DoCheckData();
    virtual void DoAfterSave();
    virtual void AfterSave();
    virtual void DeleteInfo();
    virtual void PostEditValues();
    virtual void InfoObjectSynchronized();
    virtual QWidget* GetFirstFocusControl();
    virtual QString GetInfoDisplayName();
    virtual bool IsNewInfo();
    virtual bool IsModified();
    virtual bool IsOtherDataModified();
    // The default comment font of the options for every rich-text editor.
    virtual void ApplyDefaultFont();
    virtual void ApplyDefaultParaAttributes();
    virtual void ApplyUserRights();
    // The record class this editor edits.
    virtual TInfoClass GetInfoClass() const = 0;

    // Binding only.
    TDataCheckOptions GetCheckOptions() override;

    // Checks the record; false when the check refused (the checker showed why).
    bool CheckData();
    // The save step; false when nothing could be saved that had to be.
    bool SaveStep();
    // The question about unsaved changes; true when the window may close.
    bool QuerySaveChanges();

    // ----- Actions
    QAction* actFileSaveAndClose = nullptr;
    QAction* actFileSaveAndNew = nullptr;
    QAction* actFileSave = nullptr;
    QAction* actFileDelete = nullptr;
    QAction* actEditCopyTo = nullptr;
    QAction* actFileClose = nullptr;
    QAction* actEditFolder = nullptr;
    QAction* actEditCategory = nullptr;
    QAction* actEditContact = nullptr;
    QAction* actViewFirstRecord = nullptr;
    QAction* actViewPriorRecord = nullptr;
    QAction* actViewNextRecord = nullptr;
    QAction* actViewLastRecord = nullptr;
    QAction* actEditAttachFile = nullptr;
    QAction* actEditAddLinkToFile = nullptr;
    QAction* actToolsOptions = nullptr;
    QAction* actHelpContents = nullptr;
    QMenu* siEditPriority = nullptr;
    // The toolbar under the menu: the record's commands, the same actions as
    // the menus, so a command hidden or disabled there is so on the bar too.
    QToolBar* tbMain() const { return FtbMain; }

    void SaveAndClose();
    void SaveAndNew();
    void DeleteAndClose();
    void ViewFirstRecord() { GotoRecord(0); }
    void ViewPriorRecord() { GotoRecord(1); }
    void ViewNextRecord() { GotoRecord(2); }
    void ViewLastRecord() { GotoRecord(3); }
    void UpdateRecordNavigationActions();
    // The record's categories and related contacts through their pickers,
    // changed in memory (saved with the record).
    void EditCategories();
    void EditContacts();

    // IDomainObserver
    void DomainInserted(TDomainObject* AObject) override;
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject* AObject) override;

    // IEditInfoForm
    bool CloseQuery() override;
    // Frees the window without asking.
    void Close() override;
    void Refresh() override;
    bool Showing() const override;
    void Release() override;

protected:
    TEditInfoBaseForm();
    // The construction that needs the editor's own slots: the record is
    // loaded and the form registered.
    void Init(int32_t AFolderID, int32_t AInfoID, const QVariant& AExtData,
              const TInitNewInfoObjectProc& AInitNewInfoObjectProc);
    template <class T> friend T* MakeEditInfoForm();
    // Connects the category and contact commands and fills the Importance
    // submenu (EditInfoPickerActions.cpp).
    void ConnectPickerActions();

    virtual void LoadInfo(int32_t AFolderID, int32_t AInfoID, const TInitNewInfoObjectProc& AInitNewInfoObjectProc,
                          const QVariant& AExtData);
    void LoadInfoObject(int32_t AInfoID, const TInitNewInfoObjectProc& AInitNewInfoObjectProc);
    void SetFolderID(int32_t AFolderID);
    void RefreshCaption();
    // Where per-kind editors put their controls.
    QWidget* ClientArea() const { return FClientArea; }
    // Adds the "All Fields" page (tsAllFields) to the editor's page control
    // before ABefore (at the end when nullptr) when an all-fields pane is
    // registered for the record kind; answers the page, nullptr when none.
    // Showing the page moves the pane onto it and shows the record's
    // current values there.
    QWidget* AddAllFieldsPage(QTabWidget* APageControl, QWidget* ABefore = nullptr);
    // The pane of the user's own fields of the record class T (whose
    // InfoClass() names the kind), made on AParent with the object name
    // "fraCustomFields" only when the kind has custom fields at this moment;
    // nullptr otherwise. The editor places it; the base gives it every
    // record it binds and takes the record away before it goes.
    template <class T> TInfoCustomFieldsFrameBase* CreateCustomFieldsFrame(QWidget* AParent)
    {
        if (!KindHasCustomFields(T::InfoClass()))
            return nullptr;
        auto* frame = new TInfoCustomFieldsFrame<T>(AParent);
        frame->AfterConstruction();
        return AdoptCustomFieldsFrame(frame);
    }

    void DisableOnChangedEvents();
    void EnableOnChangedEvents();

    void closeEvent(QCloseEvent* AEvent) override;
    // Escape closes the window as its close box does: asking first when the
    // record was changed, and keeping it open when the user cancels.
    void reject() override;

private:
    void CreateActions();
    void CreateToolbar();
    void BindInfoObject();
    void UpdateCopyToAction();
    void GotoRecord(int AWhich);
    void GotoInfo(int32_t AInfoID);
    void InfoRecordNavigatorChanged(TObject* ASender);
    void FormClose();
    void ShowForm();
    void AllFieldsPageShown();
    void UpdateAllFieldsReadOnly();
    static bool KindHasCustomFields(TInfoClass AInfoClass);
    TInfoCustomFieldsFrameBase* AdoptCustomFieldsFrame(TInfoCustomFieldsFrameBase* AFrame);

    TDomainObjectPtr<> FInfoObject;
    TDataSource FDataSource;
    int32_t FFolderID = NullID;
    QVariant FExtData;
    bool FToBeClosed = false;
    bool FRegistered = false;
    TDomainClass FObservedClass = nullptr;
    std::unique_ptr<TOnChangedEventManager> FOnChangedEventManager;
    class IInfoRecordNavigator* FNavigator = nullptr;
    QMenuBar* FMenuBar = nullptr;
    QToolBar* FtbMain = nullptr;
    QWidget* FClientArea = nullptr;
    QPointer<QTabWidget> FAllFieldsPageControl;
    QPointer<QWidget> FtsAllFields;
    QPointer<TEditInfoAllFieldsFrame> FEditInfoAllFieldsFrame;
    QPointer<TInfoCustomFieldsFrameBase> FCustomFieldsFrame;
};

template <class T> T* MakeEditInfoForm()
{
    T* form = new T();
    form->AfterConstruction();
    return form;
}

// The editor windows that exist, as editors: reuse by kind, key and extra data.
class TEditInfoFormPool {
public:
    // Every editor window that exists, in the order they were made.
    static QList<TEditInfoBaseForm*> Forms();
    // The window already holding the record (same kind, key and extra data,
    // compared exactly); else a pooled window of the kind reloaded; nullptr
    // when neither exists.
    static TEditInfoBaseForm* EditInfo(int32_t AInfoTypeID, int32_t AFolderID,
                                       const TInitNewInfoObjectProc& AInitNewInfoObjectProc, const QVariant& AExtData,
                                       int32_t AInfoID);
    static TEditInfoBaseForm* FindEditingForm(int32_t AInfoTypeID, int32_t AInfoID, const QVariant& AExtData);
    // Pooled windows of exactly the class of AForm.
    static int GetFormCountInPool(const TEditInfoBaseForm& AForm);
};

// The event, task and contact editors are made ahead of use on the main
// thread once the program is idle: a queued start, then the first idle moment
// (at most 5000 ms later), then one editor every 100 ms in that order, each
// left pooled; a class without a registered editor is skipped. No second
// thread runs: widgets are made on the main thread only, so the steps are
// timer ticks of the main event loop.
class TEditInfoFormsCreatorThread : public QObject {
    Q_OBJECT
public:
    static TEditInfoFormsCreatorThread* Sole();
    // Starts once per run (later calls do nothing).
    void Start();
    // Stops what is left; nothing more is made.
    void Stop();
    bool Running() const { return FRunning; }
    bool Finished() const { return FFinished; }
    // Back to the state before the first start (for tests).
    void Reset();
    static constexpr int IdleWaitMs = 5000;
    static constexpr int StepMs = 100;

private:
    void WaitForIdle();
    void CreateNext();

    QTimer* FTimer = nullptr;
    int FNext = 0;
    bool FStarted = false;
    bool FRunning = false;
    bool FFinished = false;
};
