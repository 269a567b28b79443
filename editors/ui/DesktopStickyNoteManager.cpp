/*
 * Keeps the set of open note windows in step with the notes the current user should see. Changes
 * arrive on two paths: domain notifications about single notes, and database events or outside
 * requests that make Refresh compare all windows with a fresh query. Both open windows through
 * OpenForm, close them through CloseForm and give windows without a place one through Arrange.
 * Opening a database file fills the set and registers the event; closing it undoes both, in the
 * order event first, windows second. The list of guarded pointers is the state all of this shares.
 */
#include "DesktopStickyNoteManager.h"
#include "qvUIUtils.h"

#include "DesktopStickyNoteFrm.h"
#include "MainCommandServices.h"
#include "StickyNote.h"
#include "StickyNoteGateway.h"
#include "StickyNoteMapper.h"
#include "qvConnection.h"
#include "qvDBUserIntf.h"
#include "qvDomainNotificationMgr.h"
#include "ScopeGuards.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QSessionManager>

namespace {
// Set by the constructor and cleared by the destructor; Sole() creates nothing, so its callers
// must expect null.
TDesktopStickyNoteManager* GSole = nullptr;
} // namespace

TDesktopStickyNoteManager::TDesktopStickyNoteManager()
{
    GSole = this;
    FSole = this;
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole();
    mgr->InsertNotification(this, TStickyNote::ClassType());
    mgr->UpdateNotification(this, TStickyNote::ClassType());
    mgr->DeleteNotification(this, TStickyNote::ClassType());
    TXoDBFileBase::RegisterObserver(this);
    // The session manager emits this when the session is about to end, so places are saved even if
    // the windows are not destroyed in an orderly way. The cast gives null without a GUI
    // application.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        TUIUtils::ConnectGuarded(app, &QGuiApplication::commitDataRequest, this,
                                 [this](QSessionManager&) { SaveStickyNoteFormsSettings(); });
    // Covers a file that was already active when the manager is made. DBFileOpened drops an
    // earlier event registration first, so it can run again.
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (file && file->Active())
        DBFileOpened(file);
}

TDesktopStickyNoteManager::~TDesktopStickyNoteManager()
{
    // The event goes first, so that no Refresh is asked for while the windows are being deleted.
    UnregisterEvent();
    // Deleting a window triggers the handler set in OpenForm, which removes null entries from this
    // same list. Walking down from the end keeps the lower indexes valid.
    for (qsizetype i = FStickyNoteForms.size() - 1; i >= 0; --i)
        delete FStickyNoteForms[i].data();
    FStickyNoteForms.clear();
    TXoDBFileBase::UnregisterObserver(this);
    if (TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(false)) {
        mgr->RemoveInsertNotification(this, TStickyNote::ClassType());
        mgr->RemoveUpdateNotification(this, TStickyNote::ClassType());
        mgr->RemoveDeleteNotification(this, TStickyNote::ClassType());
    }
    // A manager made later has taken the pointer over and must keep it.
    if (GSole == this)
        GSole = nullptr;
    if (FSole == this)
        FSole = nullptr;
}

TDesktopStickyNoteManager* TDesktopStickyNoteManager::Sole()
{
    return GSole;
}

QList<TDesktopStickyNoteForm*> TDesktopStickyNoteManager::Forms() const
{
    QList<TDesktopStickyNoteForm*> forms;
    for (const QPointer<TDesktopStickyNoteForm>& form : FStickyNoteForms)
        if (form)
            forms << form.data();
    return forms;
}

TDesktopStickyNoteForm* TDesktopStickyNoteManager::FindStickyNoteForm(int32_t AStickyNoteID) const
{
    for (const QPointer<TDesktopStickyNoteForm>& form : FStickyNoteForms)
        if (form && form->GetStickyNoteID() == AStickyNoteID)
            return form.data();
    return nullptr;
}

void TDesktopStickyNoteManager::EnsureForm(TStickyNote* ANote)
{
    TDesktopStickyNoteForm* form = FindStickyNoteForm(ANote->Key());
    const bool made = !form;
    if (made)
        form = OpenForm(ANote);
    // a new window is shown where it stands, placed first when it has no place
    const TClosingCall show(
        [form, made] {
            if (made)
                form->show();
        },
        "showing a desktop note's window");
    // This runs before the guard above shows a new window. An existing window is arranged too if
    // its note still has no place.
    if (form->StickyNote()->NeedSetPosition())
        Arrange(form);
}

TDesktopStickyNoteForm* TDesktopStickyNoteManager::OpenForm(TStickyNote* ANote)
{
    auto* form = TqvBaseForm::Create<TDesktopStickyNoteForm>(ANote);
    FStickyNoteForms << QPointer<TDesktopStickyNoteForm>(form);
    // Catches windows destroyed by other code. Qt clears the QPointers before it emits destroyed,
    // so looking for null entries is enough.
    TUIUtils::ConnectGuarded(form, &QObject::destroyed, this, [this] {
        FStickyNoteForms.removeIf([](const QPointer<TDesktopStickyNoteForm>& AForm) { return AForm.isNull(); });
    });
    return form;
}

void TDesktopStickyNoteManager::Refresh()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (!file || !file->Active())
        return;
    // One transaction for the whole pass: the notes' reads and the places
    // given to new windows are not each committed (and flushed) on their own.
    TqvTransactionScope trans(*file->Conn());
    // Windows by note key. The loop takes out the ones whose note is still in the query; what
    // remains has lost its place on the desktop and is closed.
    QHash<int32_t, TDesktopStickyNoteForm*> before;
    for (TDesktopStickyNoteForm* form : Forms())
        before.insert(form->GetStickyNoteID(), form);
    IDataSetSourcePtr rows = TStickyNoteGateway::FindShowOnDesktop(TqvDataSetType::dstOffline);
    // One note object serves the whole loop and reads the row the data set stands on, so its key
    // changes with rows->Next().
    auto note = TStickyNote::Create(rows, false, false, true, true);
    // New windows are shown once they stand where they belong: a window
    // without a place does not show in the corner first and move.
    QList<QPointer<TDesktopStickyNoteForm>> made;
    TClosingCall show(
        [&made] {
            for (const QPointer<TDesktopStickyNoteForm>& form : std::as_const(made))
                if (form)
                    form->show();
        },
        "showing the desktop notes' windows");
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // take answers null for a key without a window, which leads to a new one.
        if (TDesktopStickyNoteForm* form = before.take(note->Key()))
            form->DomainUpdated(note.get());
        else
            made << OpenForm(note.get());
    }
    for (TDesktopStickyNoteForm* form : std::as_const(before))
        CloseForm(form);
    // Collected after the closing, so the space of closed windows is free again for the new ones.
    QList<TDesktopStickyNoteForm*> unplaced;
    for (TDesktopStickyNoteForm* form : Forms())
        if (form->StickyNote()->NeedSetPosition())
            unplaced << form;
    Arrange(unplaced);
    show.End();
    trans.Commit();
}

void TDesktopStickyNoteManager::Arrange(TDesktopStickyNoteForm* AForm)
{
    Arrange(QList<TDesktopStickyNoteForm*>{AForm});
}

void TDesktopStickyNoteManager::Arrange(const QList<TDesktopStickyNoteForm*>& AForms)
{
    if (AForms.isEmpty())
        return;
    QList<QRect> placed;
    for (TDesktopStickyNoteForm* form : Forms()) {
        // A window still waiting for a place has a geometry that means nothing yet, so it must not
        // block a spot.
        if (AForms.contains(form) || form->StickyNote()->NeedSetPosition())
            continue;
        form->SaveStickyNoteFormSettingsIfMoved();
        placed << form->geometry();
    }
    // Each window placed goes into the sorted list for the next one.
    QList<QRect> sorted = TDesktopStickyNoteArranger::Sorted(placed);
    // On an empty work area of 1920 by 1040, two notes of 200 by 100 go to (1700, 20) and, below
    // it, (1700, 140).
    for (TDesktopStickyNoteForm* form : AForms) {
        TStickyNote* note = form->StickyNote();
        TStickyNoteFormBounds* bounds = note->FormBoundsObj();
        bounds->SetAutoSize(true);
        const QSize size(bounds->Width(), bounds->Height());
        const QPoint place =
            TDesktopStickyNoteArranger::PlaceAmongSorted(sorted, size, TDesktopStickyNoteForm::WorkArea());
        // The place goes into the note's bounds first, because SetFormPosition takes it from
        // there.
        bounds->SetLeft(place.x());
        bounds->SetTop(place.y());
        TStickyNoteMapper::ExecuteSaveFormBounds(note);
        form->SetFormPosition();
        form->update();
        // Takes the geometry the window really has, which SetFormPosition may have clamped, and
        // not the computed place.
        TDesktopStickyNoteArranger::InsertSorted(sorted, form->geometry());
    }
}

void TDesktopStickyNoteManager::CloseForm(TDesktopStickyNoteForm* AForm)
{
    // Leaves the list at once, so lookups no longer find the window although the object lives on
    // until the event loop deletes it. The delay matters when the call comes from one of the
    // window's own handlers.
    FStickyNoteForms.removeIf([AForm](const QPointer<TDesktopStickyNoteForm>& AEntry) {
        return AEntry.isNull() || AEntry.data() == AForm;
    });
    AForm->hide();
    AForm->deleteLater();
}

void TDesktopStickyNoteManager::CloseAllForms()
{
    const QList<TDesktopStickyNoteForm*> forms = Forms();
    // Emptied first, so the destroyed handlers find nothing to remove. The windows are deleted at
    // once, not later, because their destructors save their places and need the file that is about
    // to close.
    FStickyNoteForms.clear();
    for (qsizetype i = forms.size() - 1; i >= 0; --i)
        delete forms[i];
}

bool TDesktopStickyNoteManager::IsShownToUser(TStickyNote* ANote) const
{
    if (!ANote->ShowOnDesktop() || ANote->DeletedFlag())
        return false;
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    // A private note counts as shown for the user in its C_Modifier field; without a file it is
    // not shown.
    return !ANote->IsPrivate() ||
           (file && ANote->FieldByName(QStringLiteral("C_Modifier")).AsInteger() == file->UserID());
}

void TDesktopStickyNoteManager::DeleteDesktopStickyNote(int32_t AKey)
{
    // The window is not closed here: that follows from the delete notification in DomainDeleted.
    auto note = TStickyNote::Create(AKey, false);
    if (!note->IsNew())
        note->Delete();
}

void TDesktopStickyNoteManager::SaveStickyNoteFormsSettings()
{
    for (TDesktopStickyNoteForm* form : Forms())
        form->SaveStickyNoteFormSettingsIfMoved();
}

void TDesktopStickyNoteManager::DomainInserted(TDomainObject* AObject)
{
    auto* note = dynamic_cast<TStickyNote*>(AObject);
    if (!note || !IsShownToUser(note))
        return;
    EnsureForm(note);
}

void TDesktopStickyNoteManager::DomainUpdated(TDomainObject* AObject)
{
    auto* note = dynamic_cast<TStickyNote*>(AObject);
    if (!note)
        return;
    if (!IsShownToUser(note)) {
        if (TDesktopStickyNoteForm* form = FindStickyNoteForm(note->Key()))
            CloseForm(form);
        return;
    }
    // An open window observes its note itself and takes over the change in its own DomainUpdated.
    if (FindStickyNoteForm(note->Key()))
        return;
    EnsureForm(note);
}

void TDesktopStickyNoteManager::DomainDeleted(TDomainObject* AObject)
{
    // The key is enough and no cast is needed, as the manager registered for deletions of notes
    // alone.
    if (TDesktopStickyNoteForm* form = AObject ? FindStickyNoteForm(AObject->Key()) : nullptr)
        CloseForm(form);
}

void TDesktopStickyNoteManager::DBFileOpened(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || ADBFile != TXoDBFileBase::Sole(false))
        return;
    UnregisterEvent();
    Refresh();
    TqvConnectionBase* conn = ADBFile->Conn();
    std::shared_ptr<IDBEventAlerter> alerter = conn ? conn->EventAlerter() : nullptr;
    // Without an alerter the windows still follow notifications from this program and direct calls
    // of Refresh.
    if (!alerter)
        return;
    // The name is kept in a member because unregistering must use the same one; for a user ANNA it
    // is StickyNote-ANNA.
    FEventName = QStringLiteral("StickyNote-") + ADBFile->UserName();
    alerter->RegisterEvents({FEventName}, TMethod(this, &TDesktopStickyNoteManager::EventArrived));
    FEventAlerter = alerter;
}

void TDesktopStickyNoteManager::DBFileClosing(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || ADBFile != TXoDBFileBase::Sole(false))
        return;
    UnregisterEvent();
    CloseAllForms();
}

void TDesktopStickyNoteManager::UnregisterEvent()
{
    // The weak pointer yields null once the alerter is gone, and the reset makes a second call do
    // nothing.
    std::shared_ptr<IDBEventAlerter> alerter = FEventAlerter.lock();
    FEventAlerter.reset();
    if (alerter)
        alerter->UnregisterEvents({FEventName}, TMethod(this, &TDesktopStickyNoteManager::EventArrived));
}

void TDesktopStickyNoteManager::EventArrived()
{
    Refresh();
}

void RegisterDesktopStickyNotesRefresh()
{
    // The manager is looked up at the time of the call, so the stored function holds no pointer
    // that could outlive it.
    TMainCommandServices::SetDesktopStickyNotesRefresher([] {
        if (TDesktopStickyNoteManager* manager = TDesktopStickyNoteManager::Sole())
            manager->Refresh();
    });
}

void UnregisterDesktopStickyNotesRefresh()
{
    TMainCommandServices::SetDesktopStickyNotesRefresher({});
}

#include "moc_DesktopStickyNoteManager.cpp"
