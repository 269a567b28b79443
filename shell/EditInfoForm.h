#pragma once

// The way to the record editors that the lists, the reminder window and the
// main window take, and the registry of the editor windows.
//
// The editors sit above the shell: they install their opener
// (TEditInfoForms::SetOpener) and enter each editor window in the registry
// (TEditInfoFormRegistry::Add) from their registration function. Until then
// opening an editor raises EInvalidOperation and the registry holds no editor.

#include "InfoObject.h"

#include <QList>
#include <QVariant>

#include <functional>
#include <memory>

// Initialises a new record before its editor shows it.
using TInitNewInfoObjectProc = std::function<void(TInfoObject* AInfoObject)>;

// What to open: the editor of a record class, on a stored record or a new one.
struct TEditInfoRequest {
    TInfoClass InfoClass = nullptr;
    // The stored record (edit); NullID opens a new record.
    int32_t InfoID = NullID;
    // The caller's extra data, which with the key names the window (an
    // event's occurrence date).
    QVariant ExtData;
    // A new record; InfoID is not read.
    bool New = false;
    // Edit: the group the record was opened from; for an event opened from a
    // reminder, the key of the changed occurrence (NullID when there is none).
    // New: the group the record goes into (NullID: the kind's default group).
    int32_t FolderID = NullID;
    // New: initialises the record before it is shown (may be empty).
    TInitNewInfoObjectProc InitNewInfoObjectProc;

    static TEditInfoRequest ForEdit(TInfoClass AInfoClass, int32_t AInfoID, int32_t AFolderID = NullID,
                                    const QVariant& AExtData = {});
    static TEditInfoRequest ForNew(TInfoClass AInfoClass, int32_t AFolderID = NullID,
                                   const TInitNewInfoObjectProc& AInitNewInfoObjectProc = {},
                                   const QVariant& AExtData = {});
};

// Opens the editor registered for a record class: modeless; an editor already
// holding the record is reused.
class IEditInfoFormOpener {
public:
    virtual ~IEditInfoFormOpener() = default;
    virtual void Open(const TEditInfoRequest& ARequest) = 0;
};

class TEditInfoForms {
public:
    TEditInfoForms() = delete;

    // Hands the request to the installed opener; EInvalidOperation when none
    // is installed, EArgumentException without a record class.
    static void Open(const TEditInfoRequest& ARequest);

    // Installs the opener (nullptr: none) and answers the one installed before.
    static std::shared_ptr<IEditInfoFormOpener> SetOpener(std::shared_ptr<IEditInfoFormOpener> AOpener);

    // The creation of the heaviest editors ahead of use, which the editors
    // install: the main window starts it once the first data file is open and
    // stops it first when it shuts down. Without one installed both do nothing.
    static void SetFormsCreator(std::function<void()> AStart, std::function<void()> AStop);
    static void StartFormsCreator();
    static void StopFormsCreator();
};

// An editor window as the registry sees it.
class IEditInfoForm {
public:
    virtual ~IEditInfoForm() = default;
    // Asks the user about unsaved changes; false when the editor stays open.
    virtual bool CloseQuery() = 0;
    // Closes without asking.
    virtual void Close() = 0;
    // Reloads the record.
    virtual void Refresh() = 0;
    // Whether the window is on screen (a hidden one waits in the pool).
    virtual bool Showing() const = 0;
    // Frees the window; the registry forgets it first.
    virtual void Release() = 0;
    // The last close question was answered so that the window may close (its
    // changes were saved or dropped).
    virtual bool ToBeClosed() const { return false; }
};

// The editor windows that exist, in the order they were made.
class TEditInfoFormRegistry {
public:
    static TEditInfoFormRegistry* Sole();

    void Add(IEditInfoForm* AForm);
    void Remove(IEditInfoForm* AForm);
    const QList<IEditInfoForm*>& Forms() const { return FForms; }

    // Asks each editor in turn; false at the first that refuses to close
    // (those after it are not asked). After a refusal every editor that
    // already agreed (ToBeClosed) is freed.
    bool CloseAllQuery();
    // Closes every editor without asking, the last made first.
    void CloseAll();
    // Every editor reloads its record.
    void Refresh();
    // Frees every editor that is hidden, the last made first; editors on
    // screen stay.
    static void FreeAllFormsInPool();

private:
    QList<IEditInfoForm*> FForms;
};
