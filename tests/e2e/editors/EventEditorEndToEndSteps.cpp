/*
 * Captures the event editor in seven situations, from a plain timed event to a save that is
 * refused. Five steps first store an event through AddEvent and open it by its key; four of those
 * leave the window to CaptureEditor, while the custom field step drives it itself. The other two
 * open a new record and act on its controls before the capture. Times are built as midnight of
 * today plus days and fractions of a day. The stored events are not deleted here, so they stay in
 * the run's data.
 */
#include "EventEditorEndToEndSteps.h"

#include "CustomFields.h"
#include "DateTimeCore.h"
#include "EditEventFrm.h"
#include "EndToEndRun.h"
#include "Event.h"
#include "InfoTypes.h"
#include "RecurrenceInfo.h"
#include "RecurrenceSettingFrm.h"
#include "TimeComboBox.h"
#include "qvCompressedField.h"
#include "qvDateUtils.h"
#include "qvRichViewUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocument>

#include <cmath>
#include <functional>

namespace {

// Stores a new event and returns its key, by which the editor can load it. ASet runs after the
// common fields are set and before Save, so it can add to or replace any of them, and needs no
// edit mode or save of its own.
int32_t AddEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd, const std::function<void(TEvent&)>& ASet)
{
    TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
    auto* event = static_cast<TEvent*>(object.get());
    event->EnsureEditMode();
    event->SetName(ASubject);
    event->SetStartTime(AStart);
    event->SetEndTime(AEnd);
    // Clearing first leaves the default folder as the only one, whatever folders a new record
    // starts with.
    event->Folders()->Clear();
    event->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TEvent::InfoClass()->InfoTypeID())});
    // An empty std::function tests false; calling it would throw. The step for the Details page
    // passes {} and relies on this.
    if (ASet)
        ASet(*event);
    event->Save();
    return event->Key();
}

// Opens the event in its editor, shows the page (the recurrence page or the
// first) and captures the window; the editor is closed without saving
// afterwards.
enum class TShownPage { General, Recurrence, Comment };

void CaptureEditor(TEndToEndRun& ARun, int32_t AKey, const QString& AName, TShownPage APage)
{
    // The cast gives null both when no editor comes back and when it is of another class; the step
    // then ends without a picture.
    auto* form =
        dynamic_cast<TEditEventForm*>(TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TEvent::InfoClass(), AKey)));
    if (!form)
        return;
    // the Comment page's two tool bars want the width of the task editor
    form->resize(APage == TShownPage::Comment ? 760 : 640, 560);
    form->show();
    // the first focus goes to the subject before another page shows
    QCoreApplication::processEvents();
    // General maps to null, which leaves the editor on the page it opens with.
    QWidget* page = APage == TShownPage::Recurrence ? form->tsRecurrence
                    : APage == TShownPage::Comment  ? form->tsComment
                                                    : nullptr;
    if (page) {
        form->pcMain->setCurrentWidget(page);
        QCoreApplication::processEvents();
    }
    ARun.Capture(form, AName);
    form->Close();
    QCoreApplication::processEvents();
}

} // namespace

void RegisterEventEditorEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("EventEditorTimed"), [](TEndToEndRun& ARun) {
        const TDateTime today = std::floor(Now());
        // Tomorrow from 10:00 to 11:30, as 11.5 / 24 of a day is half past eleven. With the 120
        // minutes set below, the reminder falls at 08:00.
        const int32_t key = AddEvent(QStringLiteral("Project meeting"), today + 1 + 10.0 / 24, today + 1 + 11.5 / 24,
                                     [](TEvent& AEvent) {
                                         AEvent.SetPlace(QStringLiteral("Room 4"));
                                         AEvent.SetLabelID(2);
                                         AEvent.SetRemindType(TRemindType::rtBeforeStartTime);
                                         AEvent.SetRemindBeforeMinutes(120);
                                     });
        CaptureEditor(ARun, key, QStringLiteral("EventEditorTimed"), TShownPage::General);
    });
    TEndToEndRun::RegisterStep(QStringLiteral("EventEditorAllDay"), [](TEndToEndRun& ARun) {
        const TDateTime today = std::floor(Now());
        // Both ends are midnights, 48 hours apart, so the event covers two whole days.
        const int32_t key = AddEvent(QStringLiteral("Company outing"), today + 3, today + 5,
                                     [](TEvent& AEvent) { AEvent.SetWholeDayFlag(true); });
        CaptureEditor(ARun, key, QStringLiteral("EventEditorAllDay"), TShownPage::General);
    });
    TEndToEndRun::RegisterStep(QStringLiteral("EventEditorRecurring"), [](TEndToEndRun& ARun) {
        const TDateTime today = std::floor(Now());
        const int32_t key =
            AddEvent(QStringLiteral("Weekly planning"), today + 9.0 / 24, today + 10.0 / 24, [today](TEvent& AEvent) {
                AEvent.SetRecurrenceStartDate(today);
                AEvent.SetRecurrenceFrequency(1);
                AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
                AEvent.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
                // The weekly pattern takes the weekday of the start date, so the series' first day
                // is today itself.
                AEvent.SetWeeklyPattern(TDaysOfWeek{DayOfTheWeek(today)});
            });
        CaptureEditor(ARun, key, QStringLiteral("EventEditorRecurring"), TShownPage::Recurrence);
    });
    // A new series of a day cell, as the calendar makes one (a whole day from
    // midnight), with its begin and end entered on the Recurrence page: it
    // lasts from the one to the other.
    TEndToEndRun::RegisterStep(QStringLiteral("EventEditorNewSeriesTimes"), [](TEndToEndRun& ARun) {
        const TDateTime today = std::floor(Now());
        auto* form = dynamic_cast<TEditEventForm*>(TEditInfoBaseForm::Execute(
            TEditInfoRequest::ForNew(TEvent::InfoClass(), NullID, [today](TInfoObject* ARecord) {
                auto* event = static_cast<TEvent*>(ARecord);
                event->SetStartTime(today + 2);
                event->SetEndTime(today + 3);
                event->SetWholeDayFlag(true);
                // MinsPerDay agrees with the one day between the start and end set above; the
                // length and the two times have to be changed together.
                TRecurrenceInfo::SetAsDefault(*event, MinsPerDay, today + 2);
            })));
        if (!form)
            return;
        form->resize(640, 560);
        form->show();
        QCoreApplication::processEvents();
        form->InfoObject()->SetName(QStringLiteral("Morning standup"));
        form->pcMain->setCurrentWidget(form->tsRecurrence);
        QCoreApplication::processEvents();
        // Without a frame the typing is skipped, but the window is still captured and closed.
        if (TRecurrenceSettingFrame* frame = form->RecurrenceSettingFrame()) {
            // typed, then Tab
            frame->cbBeginTime()->setEditText(TDateUtils::FormatShortTime(EncodeTime(10, 0, 0, 0)));
            // setEditText involves no key press or focus change, so the signal that stands for
            // leaving the box is emitted by hand. The begin is entered before the end: 10:00, then
            // 11:00, for a series of one hour.
            emit frame->cbBeginTime()->TimeEntered();
            frame->cbEndTime()->setEditText(TDateUtils::FormatShortTime(EncodeTime(11, 0, 0, 0)));
            emit frame->cbEndTime()->TimeEntered();
            QCoreApplication::processEvents();
        }
        ARun.Capture(form, QStringLiteral("EventEditorNewSeriesTimes"));
        form->Close();
        QCoreApplication::processEvents();
    });
    // A new series the editor refuses to save ("Recur every" 0): the frame's
    // message shows, and the window stays open with what was typed.
    TEndToEndRun::RegisterStep(QStringLiteral("EventEditorRefusedSave"), [](TEndToEndRun& ARun) {
        auto* form =
            dynamic_cast<TEditEventForm*>(TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TEvent::InfoClass())));
        if (!form)
            return;
        form->resize(640, 560);
        form->show();
        QCoreApplication::processEvents();
        form->edtContent->setText(QStringLiteral("Refused series"));
        form->InfoObject()->SetName(QStringLiteral("Refused series"));
        // The flag is set and its events are processed before the Recurrence page is turned to and
        // its frame is asked for.
        form->cbRecurrenceFlag->setChecked(true);
        QCoreApplication::processEvents();
        form->pcMain->setCurrentWidget(form->tsRecurrence);
        if (TRecurrenceSettingFrame* frame = form->RecurrenceSettingFrame()) {
            // click() acts as the user's press does and emits clicked, which setChecked would not.
            // The daily pattern is picked before the option and the number that belong to it.
            frame->rbDaily()->click();
            frame->rbEveryDay()->click();
            frame->edtDailyFrequency()->setText(QStringLiteral("0"));
            // Text set from code is not typing, so the frame's change handler is called directly
            // to take in the 0.
            frame->edtFrequencyPropertiesEditValueChanged();
        }
        // Saves by the editor's own command, so its checks run. The capture and Close below use
        // the same form pointer and so depend on the refusal keeping the window open.
        form->actFileSaveAndClose->trigger();
        QCoreApplication::processEvents();
        ARun.Capture(form, QStringLiteral("EventEditorRefusedSave"));
        form->Close();
        QCoreApplication::processEvents();
    });
    // The Details page of an event editor window made before events had a
    // field of their own: the first field comes while the window waits in the
    // pool, and the window shows the page with the next event it loads.
    TEndToEndRun::RegisterStep(QStringLiteral("EventEditorDetails"), [](TEndToEndRun& ARun) {
        const TDateTime today = std::floor(Now());
        const int32_t key = AddEvent(QStringLiteral("Supplier visit"), today + 4 + 9.0 / 24, today + 4 + 11.0 / 24, {});
        const int32_t kind = TEvent::InfoClass()->InfoTypeID();
        TCustomFieldManager* fields = TCustomFieldManager::Sole();
        // The block runs only while events have no custom field. Otherwise the event is opened
        // just as it was stored.
        if (!fields->Exists(kind)) {
            // This opening has to come before the field is added: it makes the window that knows
            // no custom fields, and closing it lets the window be used again.
            if (TEditInfoBaseForm* first =
                    TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TEvent::InfoClass(), key))) {
                first->Close();
                QCoreApplication::processEvents();
            }
            if (fields->Add(kind, QStringLiteral("Visitor badge"), TCustomFieldType::cftText)) {
                // The column name is known only once the field exists, and is read at once because
                // the manager answers for the last field added.
                const QString column = fields->GetLastAddedField()->DBFieldName();
                // The event was stored before the column existed, so it is loaded again by key,
                // given a value and saved before the editor opens it.
                TDomainObjectPtr<> event = TEvent::ClassType()->Create(key, false);
                event->EnsureEditMode();
                event->FieldByName(column).SetAsString(QStringLiteral("Blue, reception"));
                event->Save();
            }
        }
        auto* form = dynamic_cast<TEditEventForm*>(
            TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TEvent::InfoClass(), key)));
        if (!form)
            return;
        form->resize(640, 560);
        form->show();
        QCoreApplication::processEvents();
        // The page pointer may be null; the picture then shows the page the editor opened with.
        if (form->tsCustomFields) {
            form->pcMain->setCurrentWidget(form->tsCustomFields);
            QCoreApplication::processEvents();
        }
        ARun.Capture(form, QStringLiteral("EventEditorDetails"));
        form->Close();
        QCoreApplication::processEvents();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("EventEditorComment"), [](TEndToEndRun& ARun) {
        const TDateTime today = std::floor(Now());
        // The day after tomorrow, from 14:00 to 16:00.
        const int32_t key = AddEvent(QStringLiteral("Board meeting"), today + 2 + 14.0 / 24, today + 2 + 16.0 / 24,
                                     [](TEvent& AEvent) {
                                         QTextDocument comment;
                                         comment.setHtml(QStringLiteral(
                                             "<p><b>Agenda</b> <i>(draft)</i></p>"
                                             "<ol><li>Minutes of the last meeting</li><li>Budget for the "
                                             "<span style=\"color:#c00000\">second half</span></li>"
                                             "<li><u>Any other business</u></li></ol>"));
                                         // The formatted text goes into the field as the
                                         // document's saved bytes, not as HTML. AddEvent has
                                         // already put the record in edit mode, and its Save after
                                         // this callback stores the field.
                                         TCompressedField::LoadFromBytes(AEvent.FieldByName(QStringLiteral("C_Comment")),
                                                                         TRichViewUtils::SaveDocument(comment));
                                         // one linked file: the comment page shows its attachment strip
                                         AEvent.SetAttachments(
                                             QStringLiteral("/home/user/Documents/Budget.ods\r\n?Keys=0\r\n"));
                                     });
        CaptureEditor(ARun, key, QStringLiteral("EventEditorComment"), TShownPage::Comment);
    });
}
