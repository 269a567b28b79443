#pragma once

// The base of every page that the main window shows in its work area (Today,
// the calendar, the record lists, search, the recycle bin): a caption bar
// across the top and the shell's page contract (IWorkPageForm). The main
// window forwards its edit commands, Find, printing, saving of pending input,
// activation and the refresh after midnight to the current page through the
// virtual operations below, without knowing which page it is; with no page it
// forwards to TNullWorkPageForm, which does nothing (installed by
// RegisterViewUIUnits).

#include "InfoObject.h"
#include "WorkPageFormIntf.h"
#include "qvBaseFrm.h"
#include "qvMultiLang.h"

#include <QString>

class TQvPanel;
class QVBoxLayout;

class TWorkPageBaseForm : public TqvBaseForm, public IWorkPageForm, public IAppLanguageChangedListener {
    Q_OBJECT
public:
    // A borderless page, docked into AOwner (the main window's work area) when given.
    explicit TWorkPageBaseForm(QWidget* AOwner = nullptr);
    ~TWorkPageBaseForm() override;

    TQvPanel* pnlCaption() const { return FpnlCaption; }
    // The page's controls go below the caption bar, into this layout.
    QVBoxLayout* PageLayout() const { return FPageLayout; }

    // ----- IWorkPageForm: the page itself is the widget the main window docks.
    QWidget* WorkPageWidget() override { return this; }
    // The caption as it was given (single "&" marks).
    const QString& WorkPageCaption() const override { return FWorkPageCaption; }

    // ----- The virtual operations in slot order: IWorkPageForm's, and the
    // page's own edit hooks (3-8)
    // 1. The language changed: pages read their caption and texts again.
    void AppLanguageChanged() override;
    // 2. Keeps the caption; the bar shows it after one blank, with every "&"
    // shown as itself.
    void SetWorkPageCaption(const QString& Value) override;

protected:
    // 3. The edit commands' state when the focus is not in a text control.
    virtual void DoCanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll);
    // 4-8. The edit commands when the focus is not in a text control.
    virtual void DoCut();
    virtual void DoCopy();
    virtual void DoPaste();
    virtual void DoDelete();
    virtual void DoSelectAll();

public:
    // 9. Whether the pending input may be saved; AErrMsg tells why not.
    bool CheckData(QString& AErrMsg) override;
    // 10. Saves the pending input.
    void SaveData() override;
    // 11-13. Which commands apply.
    bool IsInfoWorkPage() override;
    bool IsInfoWorkPage(TInfoClass AInfoClass) override;
    bool IsCalendarWorkPage() override;
    // 14. What printing (APreview false) or the preview prints; nullptr: nothing.
    QObject* GetComponentToPrint(bool APreview) override;
    // 15-16.
    void Find() override;
    bool CanFind() override;
    // 17-18.
    void DoBeforeRefreshView() override;
    void RefreshView() override;
    // 19. After the calendar date changed: DoBeforeRefreshView, then RefreshView.
    void RefreshViewWhenDateChanges() override;
    // 20. Whether the page shows something that depends on today's date.
    bool NeedRefreshViewWhenDateChanges() override;
    // 21. Whether a change of the date may reach the page now.
    bool CanProcessDateChangedEventNow() override;
    // 22. Puts the focus into the page when it can take it.
    void SetActiveControl() override;

    // ----- Overrides of the base form
    // The base form's edit hook is not attached to a page's edits.
    bool AllowHookEdits() override { return false; }
    // The caption bar takes the language's larger font, bold.
    void FontChanged() override;
    bool AllowSkin() override { return false; }
    // After each localisation the caption bar has the larger font too (the
    // form's font may not have changed, so FontChanged may not run).
    void EndLocalize() override;

    // ----- The edit commands
    // Their enabled state: all off unless the main window is the active
    // window; with the focus in a text control by its selection, its read-only
    // state and the clipboard's text; otherwise DoCanEdit.
    void CanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll) override;
    bool CanCut() override;
    bool CanCopy() override;
    bool CanPaste() override;
    bool CanDelete() override;
    bool CanSelectAll() override;
    // When the matching Can... holds: the focused text control does it when
    // the focus is in one, else the page's Do...; otherwise nothing happens.
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Delete() override;
    void SelectAll() override;

    // The page's close query: whether the data file (or the program) may
    // close now; a page that refuses has told the user why.
    bool CloseQuery() override;

    // Checks and saves the pending input. Never raises: a failed check or save
    // shows its message and answers false, and the caller stops (or keeps the
    // edit); true when the input was saved (or there was none).
    bool SafeSaveData() override;
    // The width in pixels of the caption bar's text in the bar's font.
    int GetCaptionTextWidth();

private:
    void ApplyCaptionFont();

    TQvPanel* FpnlCaption;
    QVBoxLayout* FPageLayout;
    QString FWorkPageCaption;
};

// The page that does nothing: what the main window forwards to when it shows
// no page (RegisterViewUIUnits hands it to TWorkPageFormRegistry).
class TNullWorkPageForm : public TWorkPageBaseForm {
    Q_OBJECT
public:
    explicit TNullWorkPageForm(QWidget* AOwner = nullptr);
    // The one instance, made without owner on the first call with ACreate;
    // nullptr before that. Freed at program end.
    static TNullWorkPageForm* Sole(bool ACreate = true);
};
