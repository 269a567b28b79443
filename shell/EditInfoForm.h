#pragma once

// The entry points of the record editors that the lists, the reminder window
// and the main window call, and the registry of the editor windows.
//
// The editors sit above the shell: they install their opener
// (TEditInfoBaseForm::SetOpener) and enter each editor window in the registry
// (TEditInfoFormRegistry::Add) from their registration function. Until then
// opening an editor raises EInvalidOperation and the registry holds no editor.

#include "InfoObject.h"

#include <QList>

#include <functional>
#include <memory>

class QObject;

// Initialises a new record before its editor shows it.
using TInitNewInfoObjectProc = std::function<void(TInfoObject* AInfoObject)>;

// Opens the editor registered for a record class.
class IEditInfoFormOpener {
public:
    virtual ~IEditInfoFormOpener() = default;
    // Opens, modeless, the editor of the class on a stored record (an editor
    // already holding that record is reused). AFolderID is the group the
    // record was opened from; for an event opened from a reminder, the key of
    // the changed occurrence (NullID when there is none).
    virtual void ExecuteForEdit(QObject* AOwner, TInfoClass AInfoClass, int32_t AInfoID, int32_t AFolderID) = 0;
    // Opens the editor of the class on a new record in the group.
    virtual void ExecuteForNew(QObject* AOwner, TInfoClass AInfoClass, int32_t AFolderID,
                               const TInitNewInfoObjectProc& AInitNewInfoObjectProc) = 0;
};

class TEditInfoBaseForm {
public:
    TEditInfoBaseForm() = delete;

    // Forward to the installed opener; EInvalidOperation when none is
    // installed, EArgumentException without a record class.
    static void ExecuteForEdit(QObject* AOwner, TInfoClass AInfoClass, int32_t AInfoID, int32_t AFolderID);
    static void ExecuteForNew(QObject* AOwner, TInfoClass AInfoClass, int32_t AFolderID,
                              const TInitNewInfoObjectProc& AInitNewInfoObjectProc = {});

    // Installs the opener (nullptr: none) and answers the one installed before.
    static std::shared_ptr<IEditInfoFormOpener> SetOpener(std::shared_ptr<IEditInfoFormOpener> AOpener);
    static IEditInfoFormOpener* Opener();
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
};

// The editor windows that exist, in the order they were made.
class TEditInfoFormRegistry {
public:
    static TEditInfoFormRegistry* Sole();

    void Add(IEditInfoForm* AForm);
    void Remove(IEditInfoForm* AForm);
    const QList<IEditInfoForm*>& Forms() const { return FForms; }

    // Asks each editor in turn; false at the first that refuses to close
    // (those after it are not asked).
    bool CloseAllQuery();
    // Closes every editor without asking.
    void CloseAll();
    // Every editor reloads its record.
    void Refresh();
    // Frees every editor that is hidden; editors on screen stay.
    static void FreeAllFormsInPool();

private:
    QList<IEditInfoForm*> FForms;
};
