#pragma once

// The one contract between the main window and the page it shows in its work
// area (Today, the calendar, the record lists, search, the recycle bin). The
// main window forwards its edit commands, Find, printing, saving of pending
// input, activation, the language switch and the refresh after midnight to the
// current page through it, without knowing which page it is. The record views
// implement it (TWorkPageBaseForm); the main window obtains the pages it
// cannot make itself through TWorkPageFormRegistry.

#include "InfoObject.h"

#include <QString>

class QObject;
class QWidget;

class IWorkPageForm {
public:
    virtual ~IWorkPageForm() = default;

    // The widget the main window docks into its work area. While the page is
    // the current one the main window owns it, and deletes it to release the
    // page (the null page is never docked).
    virtual QWidget* WorkPageWidget() = 0;
    // The caption as it was given (single "&" marks).
    virtual const QString& WorkPageCaption() const = 0;

    // ----- The operations the main window forwards, in slot order (the
    // page's own edit hooks DoCanEdit and Do... stay behind the edit commands
    // below)
    // 1. The language changed: the page reads its caption and texts again.
    virtual void AppLanguageChanged() = 0;
    // 2. Keeps the caption and shows it in the page's caption bar.
    virtual void SetWorkPageCaption(const QString& Value) = 0;
    // 9. Whether the pending input may be saved; AErrMsg tells why not.
    virtual bool CheckData(QString& AErrMsg) = 0;
    // 10. Saves the pending input.
    virtual void SaveData() = 0;
    // 11-13. Which commands apply.
    virtual bool IsInfoWorkPage() = 0;
    virtual bool IsInfoWorkPage(TInfoClass AInfoClass) = 0;
    virtual bool IsCalendarWorkPage() = 0;
    // 14. What printing (APreview false) or the preview prints; nullptr: nothing.
    virtual QObject* GetComponentToPrint(bool APreview) = 0;
    // 15-16.
    virtual void Find() = 0;
    virtual bool CanFind() = 0;
    // 17-18.
    virtual void DoBeforeRefreshView() = 0;
    virtual void RefreshView() = 0;
    // 19. After the calendar date changed.
    virtual void RefreshViewWhenDateChanges() = 0;
    // 20. Whether the page shows something that depends on today's date.
    virtual bool NeedRefreshViewWhenDateChanges() = 0;
    // 21. Whether a change of the date may reach the page now.
    virtual bool CanProcessDateChangedEventNow() = 0;
    // 22. Puts the focus into the page when it can take it.
    virtual void SetActiveControl() = 0;

    // ----- The edit commands: their enabled state, and the commands, which
    // do nothing unless the matching Can... holds.
    virtual void CanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll) = 0;
    virtual bool CanCut() = 0;
    virtual bool CanCopy() = 0;
    virtual bool CanPaste() = 0;
    virtual bool CanDelete() = 0;
    virtual bool CanSelectAll() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void Delete() = 0;
    virtual void SelectAll() = 0;

    // Whether the data file (or the program) may close now; a page that
    // refuses has told the user why.
    virtual bool CloseQuery() = 0;
    // Checks and saves the pending input. Never raises: a failed check or save
    // has been shown and the answer is false; true when the input was saved
    // (or there was none).
    virtual bool SafeSaveData() = 0;
};
