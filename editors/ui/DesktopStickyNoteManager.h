#pragma once

// Keeps one desktop window for every desktop note the logged-in user shows on
// the desktop while a data file is open. It learns of changes from the record
// model's notices (this program's saves), from the database event
// "StickyNote-<user>" that other users' saves post, and from explicit
// refreshes. Windows without a place are put beside the others by the
// arranger. One instance at a time (Sole); the program makes it at start.

#include "DesktopStickyNoteManagerIntf.h"
#include "XoDBFileBase.h"
#include "qvDomainBase.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class IDBEventAlerter;
class TDesktopStickyNoteForm;
class TStickyNote;

class TDesktopStickyNoteManager : public QObject,
                                  public TObject,
                                  public IDomainObserver,
                                  public IXoDBFileObserver,
                                  public IDesktopStickyNoteManager {
    Q_OBJECT
public:
    // Observes desktop notes and the data file; opens the windows at once
    // when a file is already open. The end of the desktop session stores
    // every window's place.
    TDesktopStickyNoteManager();
    // Closes every window.
    ~TDesktopStickyNoteManager() override;
    // The instance; nullptr when none exists.
    static TDesktopStickyNoteManager* Sole();

    // Rebuilds the windows from the data file: one per shown note, the others
    // closed, the new ones without a place arranged.
    void Refresh();
    TDesktopStickyNoteForm* FindStickyNoteForm(int32_t AStickyNoteID) const;
    // The open windows, in the order they were made.
    QList<TDesktopStickyNoteForm*> Forms() const;
    // Moves the note to the recycle bin (or deletes it there); its window
    // closes on the notice.
    void DeleteDesktopStickyNote(int32_t AKey) override;
    // Every window moved or resized since it was loaded or stored stores its
    // place.
    void SaveStickyNoteFormsSettings();
    // Places a window beside the placed ones and stores the place.
    void Arrange(TDesktopStickyNoteForm* AForm);
    // Places windows one after the other, each beside the placed ones and
    // those placed before it, and stores their places.
    void Arrange(const QList<TDesktopStickyNoteForm*>& AForms);

    // ---- IXoDBFileObserver (only for the open data file)
    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }
    // ---- IDomainObserver
    void DomainInserted(TDomainObject* AObject) override;
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject* AObject) override;

private:
    // A window for a note that has none yet, not shown yet.
    TDesktopStickyNoteForm* OpenForm(TStickyNote* ANote);
    bool IsShownToUser(TStickyNote* ANote) const;
    // The note's window, made and shown when it has none; placed when the
    // note has no place.
    void EnsureForm(TStickyNote* ANote);
    // Hides the window and frees it once control is back in the event loop
    // (a window may be closing itself from one of its commands).
    void CloseForm(TDesktopStickyNoteForm* AForm);
    void CloseAllForms();
    void EventArrived();
    void UnregisterEvent();

    QList<QPointer<TDesktopStickyNoteForm>> FStickyNoteForms;
    std::weak_ptr<IDBEventAlerter> FEventAlerter;
    QString FEventName;
};

// The main window's refresh of the desktop notes after an import or a
// synchronisation runs the manager's Refresh (when a manager exists).
void RegisterDesktopStickyNotesRefresh();
void UnregisterDesktopStickyNotesRefresh();
