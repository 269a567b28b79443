// The calendar page's entry commands: new events, tasks and diary entries from
// the scheduler's selection, opening, in-place captions, dragging, sizing and
// copying, deleting, the page's own clipboard, Mark Complete, attachments, the
// pickers, the content and entry menus, edit rights, and the entries' pictures
// and drawing.

#include "CalendarFrm.h"

#include "CalendarTaskPaneFram.h"
#include "DateNavigator.h"
#include "Diary.h"
#include "DomainClipboard.h"
#include "EditInfoForm.h"
#include "Event.h"
#include "EventItem.h"
#include "ImagesFrm.h"
#include "InfoPickerForms.h"
#include "InfoTypes.h"
#include "LabelMenuManager.h"
#include "MainMenuIntf.h"
#include "PasteInfoObjectMgr.h"
#include "QueryDeleteEventKind.h"
#include "QueryEventKindFrm.h"
#include "Task.h"
#include "TaskCompletion.h"
#include "UserRights.h"
#include "XoCxSchedulerStorage.h"
#include "XoDataGateway.h"
#include "XoOpPrompts.h"
#include "qvAttachmentListEx.h"
#include "qvImageList.h"
#include "qvUIUtils.h"

#include "AttachmentMenuManager.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// Name becomes the action's object name and is the key by which the handlers, the menus and the
// rights list look it up. Caption is the visible text, with "&" marking the mnemonic.
struct TEntryActionInfo {
    const char* Name;
    const char* Caption;
};

// A name has to be spelled the same here, in the connections and menu lists of CreateEntryActions,
// in the lookups of the two menu updates and in EditDataActions. "actEventOpenThisOccurence" keeps
// its single "r" in each of these places.
const TEntryActionInfo EntryActions[] = {
    {"actNewEvent", "New &Event"},
    {"actNewWholeDayEvent", "New &All Day Event"},
    {"actNewRecurrenceEvent", "New &Recurring Event"},
    {"actNewTask", "New &Task"},
    {"actNewDiary", "New &Diary Entry"},
    {"actEventOpen", "&Edit"},
    {"actEventOpenSeries", "Edit &Series"},
    {"actEventOpenThisOccurence", "Edit This &Occurrence"},
    {"actEventDelete", "&Delete"},
    {"actEventCut", "Cu&t"},
    {"actEventCopy", "&Copy"},
    {"actEventPaste", "&Paste"},
    {"actEventMarkComplete", "&Mark Complete"},
    {"actEventAttachFile", "Add &Attachment..."},
    {"actEventAddLinkToFile", "Add &File Link..."},
    {"actEventCategories", "&Belong to Categories..."},
    {"actEventContacts", "&Related Contacts..."},
    {"actEventFolders", "Owning &Groups..."},
};

// What a user who may not edit data does not see.
const char* const EditDataActions[] = {
    "actNewEvent",        "actNewWholeDayEvent", "actNewRecurrenceEvent", "actNewTask",
    "actNewDiary",        "actEventDelete",      "actEventMarkComplete",  "actEventAttachFile",
    "actEventAddLinkToFile", "actEventCategories", "actEventContacts",     "actEventFolders",
    "actEventCut",        "actEventCopy",        "actEventPaste",
};

bool IsTask(const TSchedulerEntry& AEntry)
{
    return AEntry.Key.Kind == TSchedulerEntryKind::sekTask;
}

// The standard pictures of the scheduler: the recurrence arrows and the reminder bell.
QIcon PaintedIcon(bool ARecurrence)
{
    // Drawn in code on a transparent 16 by 16 pixmap, so these two pictures need no entry in the
    // scheduler image list.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(60, 60, 60), 1.6);
    painter.setPen(pen);
    if (ARecurrence) {
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at 30 degrees and sweeps 300, so it ends at 330 and leaves a 60 degree gap on
        // the right. The triangle below covers the starting end, near (12.3, 5.5), and makes it an
        // arrow head.
        painter.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 300 * 16);
        QPainterPath head;
        head.moveTo(13.5, 2.5);
        head.lineTo(13.5, 7);
        head.lineTo(9, 7);
        head.closeSubpath();
        painter.fillPath(head, QColor(60, 60, 60));
    } else {
        // The bell's body is one closed curve from the top down the left side, along the rim and
        // back up. The pen set above outlines it, and the small ellipse under the rim is the
        // clapper, filled by the same brush.
        QPainterPath bell;
        bell.moveTo(8, 2);
        bell.cubicTo(3.5, 2, 4, 8, 3, 11);
        bell.lineTo(13, 11);
        bell.cubicTo(12, 8, 12.5, 2, 8, 2);
        painter.setBrush(QColor(230, 190, 60));
        painter.drawPath(bell);
        painter.drawEllipse(QPointF(8, 13), 1.5, 1.5);
    }
    return QIcon(pixmap);
}

QIcon SchedulerImage(int32_t AIndex)
{
    // Gives a null icon when the images form or its scheduler list is not there. EntryImages
    // strips null icons, so a missing list costs a picture and not a crash.
    TImagesForm* images = TImagesForm::Instance();
    return images && images->ilScheduler() ? images->ilScheduler()->Icon(AIndex) : QIcon();
}

} // namespace

// ----- Construction

template <class F> void TCalendarForm::RunCommand(F&& ACommand)
{
    // Catches whatever the command throws and reports it, so the caller carries on after the call.
    // SchedulerCaptionEdited relies on this to clear its flag, and the menu handlers to show their
    // menu even when the update failed.
    try {
        ACommand();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TCalendarForm::CreateEntryActions()
{
    // The actions have to be made before anything else here, because the connections and menus
    // below fetch them by name through Action().
    for (const TEntryActionInfo& info : EntryActions) {
        auto* action = new QAction(QLatin1String(info.Caption), this);
        action->setObjectName(QLatin1String(info.Name));
        addAction(action);
        FActions << action;
    }
    // Connects one action to a member function without parameters, run inside RunCommand. The
    // handler is taken by value because the connection outlives this function.
    const auto on = [this](const char* AName, auto AHandler) {
        TUIUtils::ConnectGuarded(Action(QLatin1String(AName)), &QAction::triggered, this,
                [this, AHandler] { RunCommand([&] { (this->*AHandler)(); }); });
    };
    on("actNewEvent", &TCalendarForm::NewEvent);
    on("actNewWholeDayEvent", &TCalendarForm::NewWholeDayEvent);
    on("actNewRecurrenceEvent", &TCalendarForm::NewRecurrenceEvent);
    on("actNewTask", &TCalendarForm::NewTask);
    on("actNewDiary", &TCalendarForm::NewDiary);
    on("actEventOpen", &TCalendarForm::OpenEntries);
    on("actEventOpenSeries", &TCalendarForm::OpenSeries);
    on("actEventOpenThisOccurence", &TCalendarForm::OpenThisOccurrence);
    on("actEventDelete", &TCalendarForm::DeleteEntries);
    on("actEventCut", &TCalendarForm::DoCut);
    on("actEventCopy", &TCalendarForm::DoCopy);
    on("actEventPaste", &TCalendarForm::DoPaste);
    on("actEventMarkComplete", &TCalendarForm::MarkComplete);
    on("actEventCategories", &TCalendarForm::EditCategories);
    on("actEventContacts", &TCalendarForm::EditContacts);
    on("actEventFolders", &TCalendarForm::EditFolders);
    // The two attachment commands share one method and differ in its argument, which the helper
    // above cannot pass, so they are connected by hand.
    TUIUtils::ConnectGuarded(Action(QStringLiteral("actEventAttachFile")), &QAction::triggered, this,
            [this] { RunCommand([&] { AddAttachment(false); }); });
    TUIUtils::ConnectGuarded(Action(QStringLiteral("actEventAddLinkToFile")), &QAction::triggered, this,
            [this] { RunCommand([&] { AddAttachment(true); }); });

    // Appends actions by name in the given order; a null name in the list stands for a separator.
    const auto add = [this](QMenu* AMenu, std::initializer_list<const char*> ANames) {
        for (const char* name : ANames) {
            if (!name)
                AMenu->addSeparator();
            else
                AMenu->addAction(Action(QLatin1String(name)));
        }
    };
    // Gives both the submenu and the action that represents it in the parent the same object name.
    // Showing or hiding a submenu goes through that action, as UpdateEventMenu does.
    const auto subMenu = [](QMenu* AParent, const char* AName, const QString& ACaption) {
        QMenu* menu = AParent->addMenu(ACaption);
        menu->setObjectName(QLatin1String(AName));
        menu->menuAction()->setObjectName(QLatin1String(AName));
        return menu;
    };
    FpmContent = new QMenu(this);
    FpmContent->setObjectName(QStringLiteral("pmContent"));
    // The actToday and actGoto names are not in EntryActions, so those actions must already be
    // registered when this runs. Paste is offered in this menu and not in the entry menu.
    add(FpmContent, {"actNewEvent", "actNewWholeDayEvent", "actNewRecurrenceEvent", "actNewTask", "actNewDiary", nullptr,
                     "actEventPaste", nullptr, "actToday", "actGotoDate", "actGotoThisDay", nullptr,
                     "actGotoPreviousDay", "actGotoNextDay", "actGotoPreviousWeek", "actGotoNextWeek",
                     "actGotoPreviousMonth", "actGotoNextMonth", nullptr});
    FsiContentFilter = subMenu(FpmContent, "siContentFilter", QStringLiteral("Filter"));

    FpmEvent = new QMenu(this);
    FpmEvent->setObjectName(QStringLiteral("pmEvent"));
    add(FpmEvent, {"actEventOpen", "actEventOpenSeries", "actEventOpenThisOccurence", "actEventDelete", nullptr,
                   "actEventCut", "actEventCopy", nullptr, "actEventMarkComplete", nullptr});
    // The label, importance, priority, attachment and filter submenus are created empty. They are
    // handed to their menu managers when a menu is first about to open, in UpdateContentMenu and
    // UpdateEventMenu.
    FsiLabel = subMenu(FpmEvent, "siLabel", QStringLiteral("&Label"));
    FsiImportance = subMenu(FpmEvent, "siImportance", QStringLiteral("&Importance"));
    FsiPriority = subMenu(FpmEvent, "siPriority", QStringLiteral("&Priority"));
    add(FpmEvent, {nullptr, "actEventAttachFile", "actEventAddLinkToFile"});
    FsiViewAttachment = subMenu(FpmEvent, "siViewAttachment", QStringLiteral("&View Attachment"));
    add(FpmEvent, {nullptr, "actEventContacts", "actEventFolders", "actEventCategories", nullptr});
    FsiEventFilter = subMenu(FpmEvent, "siEventFilter", QStringLiteral("Filter"));
    // Sets the starting state for a user without edit rights. Both menu updates call it again,
    // since they change the visibility of some of the same actions.
    ApplyEditRights();
}

void TCalendarForm::ConnectScheduler()
{
    TSchedulerView* view = FschdlrMain;
    // The three "before" callbacks answer whether the view may start the gesture; false refuses
    // it. They catch their own exceptions, because they owe the view an answer and RunCommand
    // returns none.
    view->SetBeforeEditFunc([this](int AIndex) { return SchedulerBeforeEdit(AIndex); });
    view->SetBeforeDragFunc([this](int AIndex) { return SchedulerBeforeDrag(AIndex); });
    view->SetBeforeSizeFunc([this](int AIndex) { return SchedulerBeforeSize(AIndex); });
    view->SetEntryImagesFunc([this](const TSchedulerEntry& AEntry) { return EntryImages(AEntry); });
    view->SetEntryDrawFunc([this](QPainter* APainter, const QRectF& ARect, const TSchedulerEntry& AEntry,
                                  TSchedulerEntryDrawInfo& AInfo) { return DrawEntry(APainter, ARect, AEntry, AInfo); });
    TUIUtils::ConnectGuarded(view, &TSchedulerView::entryDoubleClicked, this,
            [this](int AIndex) { RunCommand([&] { SchedulerOpenRequested(AIndex); }); });
    // A double click on an empty cell makes an ordinary event from the current selection, just as
    // the New Event command does.
    TUIUtils::ConnectGuarded(view, &TSchedulerView::cellDoubleClicked, this,
            [this] { RunCommand([&] { NewEventOfKind(TNewEventKind::nekNormal); }); });
    // These three handlers are connected without RunCommand because each calls it inside, after
    // its own index or state checks.
    TUIUtils::ConnectGuarded(view, &TSchedulerView::entryCaptionEdited, this, &TCalendarForm::SchedulerCaptionEdited);
    TUIUtils::ConnectGuarded(view, &TSchedulerView::entryDragged, this, &TCalendarForm::SchedulerDragged);
    TUIUtils::ConnectGuarded(view, &TSchedulerView::entrySized, this, &TCalendarForm::SchedulerSized);
    TUIUtils::ConnectGuarded(view, &TSchedulerView::deleteRequested, this, [this] { RunCommand([&] { DeleteEntries(); }); });
    // The menu is brought up to date before it is shown, so its visible and enabled commands match
    // the selection at the moment of the click.
    TUIUtils::ConnectGuarded(view, &TSchedulerView::contentMenuRequested, this, [this](const QPoint& APos) {
        PopupContentMenu();
        FpmContent->popup(APos);
    });
    TUIUtils::ConnectGuarded(view, &TSchedulerView::entryMenuRequested, this, [this](const QPoint& APos) {
        PopupEventMenu();
        FpmEvent->popup(APos);
    });
    TUIUtils::ConnectGuarded(view, &TSchedulerView::timeRulerMenuRequested, this,
            [this](const QPoint& APos) { FpmTimeRuler->popup(APos); });
}

// ----- Helpers

std::vector<TSchedulerEntry> TCalendarForm::SelectedEntries() const
{
    // Returns copies and not references into the view's list, so callers can keep working through
    // the result while saving or deleting changes the entries. Indexes outside the current list
    // are dropped, so the result can be shorter than the view's selection.
    std::vector<TSchedulerEntry> result;
    for (int index : FschdlrMain->SelectedEntries())
        if (index >= 0 && index < static_cast<int>(FschdlrMain->Entries().size()))
            result.push_back(FschdlrMain->Entries()[static_cast<size_t>(index)]);
    return result;
}

void TCalendarForm::CheckIfRecordsDeletedByOtherUser()
{
    if (FXoCxSchedulerStorage)
        FXoCxSchedulerStorage->CheckIfRecordsDeletedByOtherUser();
}

TDomainClipboard& TCalendarForm::DomainClipboard()
{
    // Created on first use and then kept for the life of the page, so a record that was cut or
    // copied is still there for a later paste.
    if (!FDomainClipboard)
        FDomainClipboard = std::make_unique<TDomainClipboard>();
    return *FDomainClipboard;
}

TInfoObject* TCalendarForm::LoadSelectedRecord()
{
    // The old record is dropped first, so an empty selection or an entry without an id leaves
    // FSelectedEvent null as well as returning null. Only the first selected entry is loaded,
    // whatever the size of the selection. FSelectedEvent owns the record: the returned pointer is
    // good until the next call, and the menu managers' callbacks read the same field later.
    FSelectedEvent.reset();
    const std::vector<TSchedulerEntry> selected = SelectedEntries();
    if (selected.empty())
        return nullptr;
    const TSchedulerEntry& entry = selected.front();
    const int32_t id = TXoCxSchedulerStorage::GetEventID(entry);
    if (id == NullID)
        return nullptr;
    FSelectedEvent = TXoCxSchedulerStorage::GetEventOrTaskClass(entry)->Create(id, false);
    return static_cast<TInfoObject*>(FSelectedEvent.get());
}

bool TCalendarForm::CanEditEntryRecord(const TSchedulerEntry& AEntry) const
{
    // An entry without a record id counts as not editable, and the rights are then not asked for.
    const int32_t id = TXoCxSchedulerStorage::GetEventID(AEntry);
    return id != NullID &&
           TUserRights::CanEditInfoObject(TXoCxSchedulerStorage::GetEventOrTaskClass(AEntry), id, false);
}

// ----- New records

void TCalendarForm::NewEventOfKind(TNewEventKind AKind)
{
    FNewEventKind = AKind;
    // The selection and view kind are read now and captured by value, so the new event gets the
    // times that were selected when the command was given, even if the selection moves before the
    // callback runs.
    const TDateTime selStart = FschdlrMain->SelectionStart();
    const TDateTime selFinish = FschdlrMain->SelectionFinish();
    const TCalendarViewKind viewKind = FCalendarViewKind;
    const int32_t folder = TInfoTypeMgr::Sole()->GetDefaultFolderID(TEvent::InfoClass()->InfoTypeID());
    TEditInfoForms::Open(TEditInfoRequest::ForNew(
        TEvent::InfoClass(), folder, [AKind, viewKind, selStart, selFinish](TInfoObject* ANew) {
            // The callback receives the general info object; the cast makes sure the event rules
            // are applied to an event and skips them for anything else.
            if (auto* event = dynamic_cast<TEvent*>(ANew))
                TCalendarEntryRules::InitNewEvent(*event, AKind, viewKind, selStart, selFinish,
                                                  TNewEventTimeContext::Current());
        }));
}

void TCalendarForm::NewEvent()
{
    NewEventOfKind(TNewEventKind::nekNormal);
}

void TCalendarForm::NewWholeDayEvent()
{
    NewEventOfKind(TNewEventKind::nekWholeDay);
}

void TCalendarForm::NewRecurrenceEvent()
{
    NewEventOfKind(TNewEventKind::nekRecurrence);
}

void TCalendarForm::NewTask()
{
    // Works as NewEventOfKind does, with the selection captured by value, but the task rules need
    // neither the event kind nor the view kind.
    const TDateTime selStart = FschdlrMain->SelectionStart();
    const TDateTime selFinish = FschdlrMain->SelectionFinish();
    const int32_t folder = TInfoTypeMgr::Sole()->GetDefaultFolderID(TTask::InfoClass()->InfoTypeID());
    TEditInfoForms::Open(TEditInfoRequest::ForNew(TTask::InfoClass(), folder, [selStart, selFinish](TInfoObject* ANew) {
        if (auto* task = dynamic_cast<TTask*>(ANew))
            TCalendarEntryRules::InitNewTask(*task, selStart, selFinish);
    }));
}

void TCalendarForm::NewDiary()
{
    // A diary entry takes just the start of the selection; its finish plays no part.
    const TDateTime selStart = FschdlrMain->SelectionStart();
    const int32_t folder = TInfoTypeMgr::Sole()->GetDefaultFolderID(TDiary::InfoClass()->InfoTypeID());
    TEditInfoForms::Open(TEditInfoRequest::ForNew(TDiary::InfoClass(), folder, [selStart](TInfoObject* ANew) {
        if (auto* diary = dynamic_cast<TDiary*>(ANew))
            TCalendarEntryRules::InitNewDiary(*diary, selStart);
    }));
}

// ----- Opening

void TCalendarForm::OpenEntry(const TSchedulerEntry& AEntry)
{
    const int32_t id = TXoCxSchedulerStorage::GetEventID(AEntry);
    if (id == NullID)
        return;
    // Tasks are settled first, so the question about series or occurrence below is put for events
    // alone.
    if (IsTask(AEntry)) {
        TEditInfoForms::Open(TEditInfoRequest::ForEdit(TTask::InfoClass(), id));
        return;
    }
    if (TXoCxSchedulerStorage::IsRecurrenceEvent(AEntry)) {
        // The event is loaded just to get its name for the question. The inner block releases it
        // before the prompt opens, so no loaded copy is held while the user decides.
        QString name;
        {
            TDomainObjectPtr<TEvent> event = TEvent::Create(id, false);
            name = event->DisplayName();
        }
        // The whole series is the preset answer. Cancelling the prompt opens nothing.
        TEditEventKind kind = TEditEventKind::eekEvent;
        if (!TQueryEditEventKindForm::Execute(name, kind, this))
            return;
        // For a single occurrence the scheduled time goes along with the event's id, because all
        // occurrences share that id. If a series has occurrences on Monday and Tuesday, the time
        // is what tells the form which of the two to edit. The other answer falls through to the
        // plain opening of the event at the end.
        if (kind == TEditEventKind::eekEventItem) {
            TEditInfoForms::Open(TEditInfoRequest::ForEdit(TEvent::InfoClass(), id, NullID,
                                                           QVariant(TXoCxSchedulerStorage::GetScheduledTime(AEntry))));
            return;
        }
    }
    TEditInfoForms::Open(TEditInfoRequest::ForEdit(TEvent::InfoClass(), id));
}

void TCalendarForm::OpenEntries()
{
    // The check for records deleted elsewhere comes first, so the selection is read from the list
    // as it stands afterwards. The same order is kept by the other commands that work on the
    // selection.
    CheckIfRecordsDeletedByOtherUser();
    for (const TSchedulerEntry& entry : SelectedEntries())
        OpenEntry(entry);
}

void TCalendarForm::OpenSeries()
{
    CheckIfRecordsDeletedByOtherUser();
    // Goes straight to the series without the question OpenEntry asks. Tasks and events that do
    // not repeat are passed over, so in a mixed selection only the occurrences open something.
    for (const TSchedulerEntry& entry : SelectedEntries())
        if (!IsTask(entry) && TXoCxSchedulerStorage::IsRecurrenceEvent(entry))
            TEditInfoForms::Open(
                TEditInfoRequest::ForEdit(TEvent::InfoClass(), TXoCxSchedulerStorage::GetEventID(entry)));
}

void TCalendarForm::OpenThisOccurrence()
{
    CheckIfRecordsDeletedByOtherUser();
    // The counterpart of OpenSeries: the same filter, but the scheduled time is passed as well, so
    // the form opens on that occurrence.
    for (const TSchedulerEntry& entry : SelectedEntries())
        if (!IsTask(entry) && TXoCxSchedulerStorage::IsRecurrenceEvent(entry))
            TEditInfoForms::Open(TEditInfoRequest::ForEdit(TEvent::InfoClass(),
                                                           TXoCxSchedulerStorage::GetEventID(entry), NullID,
                                                           QVariant(TXoCxSchedulerStorage::GetScheduledTime(entry))));
}

void TCalendarForm::SchedulerOpenRequested(int AEntryIndex)
{
    CheckIfRecordsDeletedByOtherUser();
    // The index is tested after the check above and against the current list, since it came from
    // the view before the check ran.
    if (AEntryIndex < 0 || AEntryIndex >= static_cast<int>(FschdlrMain->Entries().size()))
        return;
    // A copy, because opening a form may lead to changes in the view's entries while this one is
    // still in use.
    const TSchedulerEntry entry = FschdlrMain->Entries()[static_cast<size_t>(AEntryIndex)];
    // An entry with no record behind it cannot be opened, so the double click is treated like one
    // on an empty cell and starts a new event.
    if (TXoCxSchedulerStorage::GetEventID(entry) == NullID)
        NewEventOfKind(TNewEventKind::nekNormal);
    else
        OpenEntry(entry);
}

// ----- In-place editing

bool TCalendarForm::SchedulerBeforeEdit(int AEntryIndex)
{
    // A failed check refuses the edit. RunCommand would report the error too, but it could not
    // make this function return false.
    try {
        CheckIfRecordsDeletedByOtherUser();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
        return false;
    }
    if (AEntryIndex < 0 || AEntryIndex >= static_cast<int>(FschdlrMain->Entries().size()))
        return false;
    const TSchedulerEntry& entry = FschdlrMain->Entries()[static_cast<size_t>(AEntryIndex)];
    if (TXoCxSchedulerStorage::GetEventID(entry) == NullID)
        return false;
    // birthdays and anniversaries are labels of events; a task's label is another table's
    const int32_t label = TXoCxSchedulerStorage::GetLabelID(entry);
    // The captions of these two kinds of event cannot be typed over in place. The task test has to
    // be part of the condition: a task whose label id happens to equal one of these numbers must
    // stay editable.
    if (!IsTask(entry) &&
        (label == TXoCxSchedulerStorage::BirthdayLabelID || label == TXoCxSchedulerStorage::AnniversaryLabelID))
        return false;
    try {
        return CanEditEntryRecord(entry);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
        return false;
    }
}

void TCalendarForm::SchedulerCaptionEdited(int AEntryIndex, const QString& ACaption)
{
    // FInAfterEditing turns away a second caption signal that arrives while the first is still
    // being written, for example one set off by the refresh below.
    if (FInAfterEditing || AEntryIndex < 0 || AEntryIndex >= static_cast<int>(FschdlrMain->Entries().size()))
        return;
    FInAfterEditing = true;
    const TSchedulerEntry entry = FschdlrMain->Entries()[static_cast<size_t>(AEntryIndex)];
    // The early return in this lambda leaves just the lambda, and RunCommand swallows exceptions,
    // so the flag is cleared at the end on each path.
    RunCommand([&] {
        CheckIfRecordsDeletedByOtherUser();
        if (!FXoCxSchedulerStorage)
            return;
        {
            // Following of record changes is off for the length of this block only, so the save
            // does not make the storage rebuild the entry being edited. The block must end before
            // the caption is put into the storage by hand below.
            const TObserveDomainObjectOff notFollowing(*FXoCxSchedulerStorage);
            // The entry's own start and finish are passed back, so a caption edit does not move
            // it. If this throws, the lines below are skipped and the storage's entry keeps its
            // old caption.
            WriteBack(entry, ACaption, entry.Start, entry.Finish, TEntryWriteBackMode::ewmPlain);
        }
        // the scheduler's entry shows what was typed (the change was not followed)
        TSchedulerStorage& storage = FXoCxSchedulerStorage->SchedulerStorage();
        // The position is looked up again by key, as AEntryIndex belongs to the view's list and
        // not to the storage's. A negative result means the entry has gone, and there is nothing
        // to update.
        const int index = storage.IndexOf(entry.Key);
        if (index >= 0) {
            storage.EditEntry(index).Caption = ACaption;
            EntriesChanged();
        }
    });
    FInAfterEditing = false;
}

// ----- Writing an entry back

void TCalendarForm::WriteBack(const TSchedulerEntry& AEntry, const QString& ACaption, TDateTime AStart,
                              TDateTime AFinish, TEntryWriteBackMode AMode)
{
    const int32_t id = TXoCxSchedulerStorage::GetEventID(AEntry);
    if (id == NullID)
        return;
    // The record is loaded afresh, changed in edit mode and saved. AMode matters to tasks alone:
    // the date rules are told whether the dates come from a caption edit, a drag or a resize.
    if (IsTask(AEntry)) {
        TDomainObjectPtr<TTask> task = TTask::Create(id, false);
        task->EnsureEditMode();
        task->SetContent(ACaption);
        TCalendarEntryRules::SetTaskDates(*task, AStart, AFinish, AMode);
        task->Save();
        return;
    }
    TDomainObjectPtr<TEvent> event = TEvent::Create(id, false);
    event->EnsureEditMode();
    // For a repeating event the caption goes to the special item of this one occurrence, found by
    // its scheduled time, so the series keeps its own content. The start and finish are not used
    // here; SchedulerBeforeDrag and SchedulerBeforeSize refuse occurrences, so new times do not
    // reach this branch from them.
    if (event->RecurrencePattern() != TRecurrencePattern::rpOnce) {
        if (TXoCxSchedulerStorage::IsRecurrenceEvent(AEntry))
            event->EditSpecialItem(TXoCxSchedulerStorage::GetScheduledTime(AEntry))->SetContent(ACaption);
    } else {
        event->SetContent(ACaption);
        TCalendarEntryRules::SetEventTimes(*event, AStart, AFinish);
    }
    event->Save();
}

// ----- Dragging and sizing

bool TCalendarForm::SchedulerBeforeDrag(int AEntryIndex)
{
    // Cleared before any test, so a refused drag cannot leave the entry of an earlier one behind
    // for SchedulerDragged to pick up.
    FDragingEvent.reset();
    if (AEntryIndex < 0 || AEntryIndex >= static_cast<int>(FschdlrMain->Entries().size()))
        return false;
    const TSchedulerEntry& entry = FschdlrMain->Entries()[static_cast<size_t>(AEntryIndex)];
    // Both conditions must hold for a task to be refused: a day view showing three days still lets
    // a task be dragged from one day to another, while a day view with a single day does not.
    if (IsTask(entry) && FCalendarViewKind == TCalendarViewKind::cvkDay && FschdlrMain->Days().size() == 1)
        return false;
    if (TXoCxSchedulerStorage::IsRecurrenceEvent(entry))
        return false;
    try {
        if (!CanEditEntryRecord(entry))
            return false;
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
        return false;
    }
    // The entry is remembered by value once every test has passed. SchedulerDragged works from
    // this copy and ignores the index it is given.
    FDragingEvent = entry;
    return true;
}

void TCalendarForm::SchedulerDragged(int, TDateTime AStart, TDateTime AFinish, bool ACopy)
{
    // No remembered entry means that no drag was allowed, so the signal is ignored.
    if (!FDragingEvent)
        return;
    // The field is emptied before the work starts, so a second signal for the same drag, or one
    // raised during the save, finds nothing to do.
    const TSchedulerEntry entry = *FDragingEvent;
    FDragingEvent.reset();
    RunCommand([&] {
        if (ACopy)
            CopyRecordTo(AStart, AFinish);
        else
            WriteBack(entry, entry.Caption, AStart, AFinish, TEntryWriteBackMode::ewmDragged);
    });
}

bool TCalendarForm::SchedulerBeforeSize(int AEntryIndex)
{
    // The tests are those for dragging, except that a task may be sized in a single-day view too.
    // Nothing is remembered here; SchedulerSized finds its entry by index.
    if (AEntryIndex < 0 || AEntryIndex >= static_cast<int>(FschdlrMain->Entries().size()))
        return false;
    const TSchedulerEntry& entry = FschdlrMain->Entries()[static_cast<size_t>(AEntryIndex)];
    if (TXoCxSchedulerStorage::IsRecurrenceEvent(entry))
        return false;
    try {
        return CanEditEntryRecord(entry);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
        return false;
    }
}

void TCalendarForm::SchedulerSized(int AEntryIndex, TDateTime AStart, TDateTime AFinish)
{
    if (AEntryIndex < 0 || AEntryIndex >= static_cast<int>(FschdlrMain->Entries().size()))
        return;
    // Copied before the write, since saving may change the list it comes from.
    const TSchedulerEntry entry = FschdlrMain->Entries()[static_cast<size_t>(AEntryIndex)];
    RunCommand([&] { WriteBack(entry, entry.Caption, AStart, AFinish, TEntryWriteBackMode::ewmSized); });
}

void TCalendarForm::CopyRecordTo(TDateTime AStart, TDateTime AFinish)
{
    TInfoObject* source = LoadSelectedRecord();
    if (!source)
        return;
    // The source is the first selected record. Its clone is marked as new, so that saving adds a
    // record and leaves the source as it was, and as modified although no field has been touched
    // yet.
    TDomainObjectPtr<> copy = source->Clone(false);
    copy->SetAsNew();
    copy->EnsureEditMode();
    copy->SetModified(true);
    // This must come before the times are set: it gives the copy times based on the view's
    // selection, and the drop position then replaces them. In the other order a copy dropped at
    // 14:00 would end up at the selected time.
    PreparePastedRecord(copy.get());
    if (auto* event = dynamic_cast<TEvent*>(copy.get()))
        TCalendarEntryRules::SetEventTimes(*event, AStart, AFinish);
    else if (auto* task = dynamic_cast<TTask*>(copy.get()))
        TCalendarEntryRules::SetTaskDates(*task, AStart, AFinish, TEntryWriteBackMode::ewmDragged);
    copy->Save();
}

// ----- Delete

void TCalendarForm::DeleteEntries()
{
    CheckIfRecordsDeletedByOtherUser();
    if (!FXoCxSchedulerStorage)
        return;
    // The order of these three locals matters, as C++ destroys them in reverse. Following is
    // switched back on first, then the closing call reloads what was collected, and paras outlives
    // both. The closing call holds paras by reference, so it sees the entries added in the loop,
    // even when the loop is left by an exception.
    TReloadEventParas paras;
    const TClosingCall reload([this, &paras] { FXoCxSchedulerStorage->ReloadEvent(paras); },
                              "reloading the changed events");
    const TObserveDomainObjectOff notFollowing(*FXoCxSchedulerStorage);
    for (const TSchedulerEntry& entry : SelectedEntries()) {
        const int32_t id = TXoCxSchedulerStorage::GetEventID(entry);
        const TDomainClass domainClass = TXoCxSchedulerStorage::GetEventOrTaskClass(entry);
        // Tested anew for each entry, because an earlier pass may have removed the record. With
        // two occurrences of event 12 selected, choosing the whole series for the first deletes
        // the event; the second still carries id 12, is no longer found and is skipped without
        // another question.
        if (id == NullID || !TXoDataGateway::ContainsDomainObject(domainClass, id))
            continue;
        // An entry the user may not delete is passed over, and the loop goes on with the rest of
        // the selection.
        if (!TUserRights::CanDeleteInfoObject(domainClass, id, true))
            continue;
        if (IsTask(entry)) {
            TDomainObjectPtr<TTask> task = TTask::Create(id, false);
            if (TXoOpPrompts::ConfirmDeleteEventInCalendar(task->DisplayName()))
                task->Delete();
            continue;
        }
        TDomainObjectPtr<TEvent> event = TEvent::Create(id, false);
        if (TXoCxSchedulerStorage::IsRecurrenceEvent(entry)) {
            // Any answer other than the two handled below leaves the event alone.
            const TDeleteEventKind kind = TQueryDeleteEventKindForm::Execute(event->DisplayName());
            // Removing one occurrence is a change to the event, so it is edited and saved, not
            // deleted. Only the entry at that scheduled time is then unloaded, while deleting the
            // series unloads every occurrence with that id.
            if (kind == TDeleteEventKind::dekEventItem) {
                const TDateTime scheduled = TXoCxSchedulerStorage::GetScheduledTime(entry);
                event->EnsureEditMode();
                event->DeleteItem(scheduled);
                event->Save();
                paras.UnloadOneOccurrenceOfEvent(id, scheduled);
            } else if (kind == TDeleteEventKind::dekEvent) {
                event->Delete();
                paras.UnloadAllOccurrencesOfEvent(id);
            }
        } else if (TXoOpPrompts::ConfirmDeleteEventInCalendar(event->DisplayName())) {
            event->Delete();
            paras.UnloadAllOccurrencesOfEvent(id);
        }
    }
}

// ----- Clipboard

void TCalendarForm::DoCanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll)
{
    // While the task pane has the focus, all edit commands belong to it. DoCut, DoCopy, DoPaste,
    // DoDelete and DoSelectAll make the same test, so the states given here match what the
    // commands will do.
    if (TaskPadIsFocused()) {
        FfraTaskPane->CanEdit(ACut, ACopy, APaste, ADelete, ASelectAll);
        return;
    }
    const std::vector<TSchedulerEntry> selected = SelectedEntries();
    // The first selected entry decides, because cut and copy take just that record. An occurrence
    // is refused, since its record is the whole series.
    ACut = ACopy = !selected.empty() && !TXoCxSchedulerStorage::IsRecurrenceEvent(selected.front());
    // Either kind of record will do, as DoPaste tries events and then tasks.
    APaste = DomainClipboard().CanPaste(TEvent::ClassType()) || DomainClipboard().CanPaste(TTask::ClassType());
    ADelete = !selected.empty();
    // The scheduler has no Select All; outside the task pane DoSelectAll does nothing.
    ASelectAll = false;
}

void TCalendarForm::DoCut()
{
    if (TaskPadIsFocused()) {
        FfraTaskPane->Cut();
        return;
    }
    CheckIfRecordsDeletedByOtherUser();
    TInfoObject* record = LoadSelectedRecord();
    // The tests run from left to right: a record must be there, the user must have the right to
    // delete it, and only then is the confirmation shown. Stopping at any of them leaves the
    // clipboard as it was.
    if (!record || !TUserRights::CanDeleteInfoObject(record, true) ||
        !TXoOpPrompts::ConfirmCutEventInCalendar(record->DisplayName()))
        return;
    // Both classes are cleared, not just the one being cut. DoPaste looks for an event first, so
    // an event left from an earlier copy would be pasted in place of a task cut now.
    DomainClipboard().Clear(TEvent::ClassType());
    DomainClipboard().Clear(TTask::ClassType());
    DomainClipboard().Cut(record, nullptr);
}

void TCalendarForm::DoCopy()
{
    if (TaskPadIsFocused()) {
        FfraTaskPane->Copy();
        return;
    }
    CheckIfRecordsDeletedByOtherUser();
    TInfoObject* record = LoadSelectedRecord();
    if (!record)
        return;
    // Cleared for both classes for the same reason as in DoCut, and only after a record was
    // loaded, so copying with nothing selected keeps the earlier content.
    DomainClipboard().Clear(TEvent::ClassType());
    DomainClipboard().Clear(TTask::ClassType());
    DomainClipboard().Copy(record);
}

void TCalendarForm::DoPaste()
{
    if (TaskPadIsFocused()) {
        FfraTaskPane->Paste();
        return;
    }
    // Handed to the clipboard to run on the pasted record, so a paste gets the same folder and
    // time treatment as a copy made by dragging.
    const auto prepare = [this](TDomainObject* ARecord) { PreparePastedRecord(ARecord); };
    if (DomainClipboard().CanPaste(TEvent::ClassType()))
        DomainClipboard().Paste(TEvent::ClassType(), prepare, nullptr);
    else if (DomainClipboard().CanPaste(TTask::ClassType()))
        DomainClipboard().Paste(TTask::ClassType(), prepare, nullptr);
}

void TCalendarForm::DoDelete()
{
    if (TaskPadIsFocused()) {
        FfraTaskPane->Delete();
        return;
    }
    DeleteEntries();
}

void TCalendarForm::DoSelectAll()
{
    if (TaskPadIsFocused())
        FfraTaskPane->SelectAll();
}

void TCalendarForm::PreparePastedRecord(TDomainObject* ARecord)
{
    TPasteInfoObjectMgr* manager = TPasteInfoObjectMgr::Sole();
    // The manager is a shared instance, so its default folder is set on each call; a folder left
    // there by another user of the manager would otherwise apply to this record.
    manager->SetDefaultFolderID(NullID);
    manager->BeforePaste(ARecord);
    // The times come last and depend on the view kind and the start of the selection, which is how
    // a record lands where the user is pointing.
    TCalendarEntryRules::SetPastedTimes(ARecord, FCalendarViewKind, FschdlrMain->SelectionStart());
}

// ----- Mark Complete, attachments, pickers

void TCalendarForm::MarkComplete()
{
    CheckIfRecordsDeletedByOtherUser();
    const std::vector<TSchedulerEntry> selected = SelectedEntries();
    // Acts on the first selected entry, and only if it is a task, matching the menu, which shows
    // the command for tasks alone. Events have no completion to set here.
    if (selected.empty() || !IsTask(selected.front()))
        return;
    TTaskCompletion::SetCompleted(TXoCxSchedulerStorage::GetEventID(selected.front()), true);
}

void TCalendarForm::AddAttachment(bool ALinkToFile)
{
    CheckIfRecordsDeletedByOtherUser();
    TInfoObject* record = LoadSelectedRecord();
    if (!record || !TUserRights::CanEditInfoObject(record, true))
        return;
    // A record was loaded above, so the selection has a first entry and front() is valid.
    const TSchedulerEntry entry = SelectedEntries().front();
    auto* event = dynamic_cast<TEvent*>(record);
    const TDateTime scheduled = TXoCxSchedulerStorage::GetScheduledTime(entry);
    // An occurrence that already has its own changed copy keeps its attachments there, so the file
    // must go to that item. An occurrence without one falls through to the end, and the file is
    // attached to the series.
    if (event && TXoCxSchedulerStorage::IsRecurrenceEvent(entry) && event->ContainsSpecialItem(scheduled)) {
        TEventItem* item = event->GetSpecialItem(scheduled);
        TqvAttachmentListEx list;
        list.SetAsString(item->Attachments());
        // Taken from the list and not from the item's string, so both sides of the comparison
        // below have been written by the same code and a mere difference in format does not count
        // as a change.
        const QString before = list.AsString();
        if ((ALinkToFile ? list.AddLink() : list.Add()) < 0)
            return;
        const QString after = list.AsString();
        // If the list reads the same apart from letter case, nothing was really added, and the
        // event is not saved.
        if (after.compare(before, Qt::CaseInsensitive) == 0)
            return;
        event->EnsureEditMode();
        item->SetAttachments(after);
        event->Save();
        return;
    }
    // Each insert call reports whether something was added; a cancelled choice leaves the record
    // unsaved.
    if (ALinkToFile ? record->InsertLinkToFile() : record->InsertAttachFile())
        record->Save();
}

void TCalendarForm::EditCategories()
{
    CheckIfRecordsDeletedByOtherUser();
    // The picker changes the loaded record itself, and it is saved only when the picker is
    // confirmed. The contacts and groups commands follow the same pattern.
    if (TInfoObject* record = LoadSelectedRecord())
        if (TInfoPickerForms::SelectCategoriesForm().Execute(record, TUIUtils::MainForm()))
            record->Save();
}

void TCalendarForm::EditContacts()
{
    CheckIfRecordsDeletedByOtherUser();
    if (TInfoObject* record = LoadSelectedRecord())
        if (TInfoPickerForms::SelectContactsForm().Execute(record))
            record->Save();
}

void TCalendarForm::EditFolders()
{
    CheckIfRecordsDeletedByOtherUser();
    if (TInfoObject* record = LoadSelectedRecord())
        if (TInfoPickerForms::SelectFoldersForm().Execute(record, TUIUtils::MainForm()))
            record->Save();
}

// ----- Menus

void TCalendarForm::PopupContentMenu()
{
    // Errors are reported here and go no further, so the menu still opens, with whatever state the
    // update had reached.
    RunCommand([&] { UpdateContentMenu(); });
}

void TCalendarForm::PopupEventMenu()
{
    RunCommand([&] { UpdateEventMenu(); });
}

void TCalendarForm::UpdateContentMenu()
{
    // One manager serves the filter submenus of both menus, so whichever menu opens first creates
    // it and the other finds it ready.
    if (!FFilterMenuManager)
        FFilterMenuManager = TEventLabelMenuManager::CreateForSelectLabels({FsiContentFilter, FsiEventFilter});
    Action(QStringLiteral("actGotoThisDay"))->setVisible(FCalendarViewKind != TCalendarViewKind::cvkDay);
    // DoCanEdit fills all five states at once; only the paste state is used here. Paste is hidden,
    // not just greyed, when there is nothing to paste.
    bool cut = false, copy = false, paste = false, del = false, selectAll = false;
    DoCanEdit(cut, copy, paste, del, selectAll);
    QAction* pasteAction = Action(QStringLiteral("actEventPaste"));
    pasteAction->setEnabled(paste);
    pasteAction->setVisible(paste);
    // Must stay last: the lines above may have made Paste visible again, and this hides it from a
    // user who may not edit data.
    ApplyEditRights();
}

void TCalendarForm::UpdateEventMenu()
{
    // Loads the record into FSelectedEvent, where the callbacks below read it when a command is
    // picked. Without this call they would act on the record of an earlier menu.
    TInfoObject* record = LoadSelectedRecord();
    // Null both for an event and when nothing could be loaded, so an empty selection takes the
    // event branch below.
    auto* task = dynamic_cast<TTask*>(record);
    QAction* markComplete = Action(QStringLiteral("actEventMarkComplete"));
    // Reads FSelectedEvent when called and does not capture the record. The managers are kept from
    // one menu to the next, while the record is replaced on each load, so a captured pointer would
    // soon be stale.
    const auto selectedRecords = [this](bool ACheck) {
        if (ACheck)
            CheckIfRecordsDeletedByOtherUser();
        TSelectedInfoObjects result;
        result.Kind = TIDOrObjectKind::idokObject;
        if (auto* info = static_cast<TInfoObject*>(FSelectedEvent.get())) {
            result.InfoClass = info->InfoClassType();
            result.Objects << info;
        }
        return result;
    };
    // Supplies the time of the first selected entry, the one whose record is loaded, so a label
    // can be set on a single occurrence.
    const auto occurrenceTimes = [this](bool ACheck) {
        if (ACheck)
            CheckIfRecordsDeletedByOtherUser();
        QList<TDateTime> times;
        const std::vector<TSchedulerEntry> selected = SelectedEntries();
        if (!selected.empty())
            times << TXoCxSchedulerStorage::GetScheduledTime(selected.front());
        return times;
    };
    if (task) {
        // Event and task labels share one submenu, so the manager of the other kind has to go
        // before this one fills it. The field must read as null after the delete, because the test
        // in the other branch uses it to decide on a rebuild. Deleting a null pointer does
        // nothing.
        delete FEventLabelMenuManager.data();
        if (!FTaskLabelMenuManager)
            FTaskLabelMenuManager = TTaskLabelMenuManager::CreateForSetLabel({FsiLabel}, selectedRecords, true, {});
        markComplete->setVisible(!task->CompletedFlag());
    } else {
        delete FTaskLabelMenuManager.data();
        if (!FEventLabelMenuManager)
            FEventLabelMenuManager =
                TEventLabelMenuManager::CreateForSetLabel({FsiLabel}, selectedRecords, true, {}, occurrenceTimes);
        markComplete->setVisible(false);
    }
    // Events have an importance and tasks a priority, so exactly one of the two submenus is
    // visible at a time.
    FsiImportance->menuAction()->setVisible(!task);
    FsiPriority->menuAction()->setVisible(task != nullptr);
    if (!FPriorityMenuManager) {
        // The maker comes from a registry and may be empty. In that case no manager is made, and
        // the lookup is tried again the next time the menu opens.
        if (const TMainMenuServices::TMenuManagerMaker maker =
                TMainMenuServices::MenuManagerMaker(TMainMenuManagerKind::mmkPriority)) {
            FPriorityMenuManager = maker(
                {FsiImportance, FsiPriority}, this,
                [this](bool ACheck) {
                    if (ACheck)
                        CheckIfRecordsDeletedByOtherUser();
                    TMainSelectedInfos infos;
                    infos.FocusedOnly = true;
                    // The focused record is again read at the time of the pick, for the same
                    // reason as in selectedRecords.
                    if (auto* info = static_cast<TInfoObject*>(FSelectedEvent.get())) {
                        infos.InfoClass = info->InfoClassType();
                        infos.FocusedInfo = info;
                    }
                    // an occurrence's changed copy takes the pick, not its series
                    const std::vector<TSchedulerEntry> selected = SelectedEntries();
                    if (!selected.empty())
                        infos.ScheduledTimes << TXoCxSchedulerStorage::GetScheduledTime(selected.front());
                    return infos;
                },
                [](const std::function<void()>& AModify) { AModify(); });
        }
    }
    if (!FAttachmentMenuManager) {
        // Takes two callbacks, one for the scheduled time and one for the record, so that the
        // submenu can follow each new selection. With nothing selected the time is NullDateTime.
        FAttachmentMenuManager = new TAttachmentMenuManager(
            {FsiViewAttachment},
            [this] {
                const std::vector<TSchedulerEntry> selected = SelectedEntries();
                return selected.empty() ? NullDateTime : TXoCxSchedulerStorage::GetScheduledTime(selected.front());
            },
            [this] { return static_cast<TInfoObject*>(FSelectedEvent.get()); });
    }
    if (!FFilterMenuManager)
        FFilterMenuManager = TEventLabelMenuManager::CreateForSelectLabels({FsiContentFilter, FsiEventFilter});

    const std::vector<TSchedulerEntry> selected = SelectedEntries();
    // One occurrence anywhere in the selection switches the menu from Edit to the series and
    // occurrence commands. With a single event and an occurrence selected, Edit is hidden, and
    // Edit Series opens the occurrence's event and skips the single one.
    const bool anyOccurrence = std::any_of(selected.begin(), selected.end(), [](const TSchedulerEntry& AEntry) {
        return TXoCxSchedulerStorage::IsRecurrenceEvent(AEntry);
    });
    Action(QStringLiteral("actEventOpenSeries"))->setVisible(anyOccurrence);
    Action(QStringLiteral("actEventOpenThisOccurence"))->setVisible(anyOccurrence);
    QAction* open = Action(QStringLiteral("actEventOpen"));
    open->setVisible(!anyOccurrence);
    open->setEnabled(!selected.empty());
    Action(QStringLiteral("actEventDelete"))->setEnabled(!selected.empty());
    bool cut = false, copy = false, paste = false, del = false, selectAll = false;
    DoCanEdit(cut, copy, paste, del, selectAll);
    // Hidden as well as disabled, so the menu for an occurrence shows neither command.
    for (const auto& [name, state] : {std::pair{"actEventCut", cut}, std::pair{"actEventCopy", copy}}) {
        QAction* action = Action(QLatin1String(name));
        action->setEnabled(state);
        action->setVisible(state);
    }
    // The first selected entry decides, as it is the one whose record and time the attachment
    // manager is given.
    FsiViewAttachment->menuAction()->setVisible(!selected.empty() &&
                                                TXoCxSchedulerStorage::GetAttachmentFlag(selected.front()));
    // Has to follow every setVisible above, since Mark Complete, Cut and Copy may just have been
    // shown again.
    ApplyEditRights();
}

void TCalendarForm::ApplyEditRights()
{
    // This function hides and does not show: for a user with rights it leaves each action as the
    // callers set it.
    if (TUserRights::CanEditData())
        return;
    // The lookup may come back empty for a name that is not registered, so the result is tested
    // before use.
    for (const char* name : EditDataActions)
        if (QAction* action = Action(QLatin1String(name)))
            action->setVisible(false);
}

// ----- Pictures and drawing

QList<QIcon> TCalendarForm::EntryImages(const TSchedulerEntry& AEntry) const
{
    // Painted once, on the first call, and shared by all entries from then on.
    static const QIcon recurrence = PaintedIcon(true);
    static const QIcon reminder = PaintedIcon(false);
    QList<QIcon> result;
    // The order of these tests is the order of the pictures on the entry: task, attachment,
    // recurrence, reminder.
    if (IsTask(AEntry))
        result << SchedulerImage(TSchedulerImagesStore::ImageIndexOfCalendarTaskFlag());
    if (TXoCxSchedulerStorage::GetAttachmentFlag(AEntry))
        result << SchedulerImage(TSchedulerImagesStore::ImageIndexOfCalendarAttachmentFlag());
    if (!IsTask(AEntry) && TXoCxSchedulerStorage::IsRecurrenceEvent(AEntry))
        result << recurrence;
    if (TXoCxSchedulerStorage::GetReminderFlag(AEntry))
        result << reminder;
    // Pictures that SchedulerImage could not supply are removed, so they leave no gap among the
    // others.
    result.removeIf([](const QIcon& AIcon) { return AIcon.isNull(); });
    return result;
}

bool TCalendarForm::DrawEntry(QPainter*, const QRectF&, const TSchedulerEntry& AEntry,
                              TSchedulerEntryDrawInfo& AInfo) const
{
    // selected entries keep the view's highlight colours
    if (IsTask(AEntry) && TXoCxSchedulerStorage::GetCompletedFlag(AEntry)) {
        // A completed task is struck through whether selected or not; the grey text is left out
        // for a selected one, where it would replace the highlight's text colour.
        AInfo.Font.setStrikeOut(true);
        if (!AInfo.Selected)
            AInfo.Text = QColor(Qt::gray);
    }
    // Nothing is painted here. The changes are made in AInfo, and the result tells the view that
    // the drawing is still its own to do.
    return false;
}
