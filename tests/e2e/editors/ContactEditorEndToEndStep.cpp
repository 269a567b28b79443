/*
 * Opens the first stored contact in its editor, brings up one page after another step by step, and
 * captures each as a picture. The name, photo and birthday steps share one routine that prepares
 * the page, lets events run, captures and closes without saving. The activities step instead saves
 * linked tasks first, so that the editor has a tree to show. Both ways change a shared option
 * before the editor opens and put the old value back at the end, so later steps start from the
 * same settings.
 */
#include "ContactEditorEndToEndStep.h"

#include "Contact.h"
#include "ContactActionsFram.h"
#include "EditContactFrm.h"
#include "EndToEndRun.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoTypes.h"
#include "NoteDBControls.h"
#include "Options.h"
#include "Task.h"
#include "XoDataGateway.h"
#include "qvConnection.h"
#include "qvDBTreeList.h"
#include "qvDateEdit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>

namespace {

// The first stored contact of the fixture file; NullID when there is none.
int32_t FirstContactID()
{
    // Having no connection gives the same NullID as having no contact, so callers test for one
    // value only.
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    if (!conn)
        return NullID;
    // The lowest C_ID among contacts not marked deleted is taken, which makes each step open the
    // same contact as long as the stored contacts don't change. "rows" must outlive "set", which
    // is only a raw pointer obtained from it.
    IDataSetSourcePtr rows = conn->ExecuteReader(
        QStringLiteral("SELECT FIRST 1 C_ID FROM %1 WHERE C_DeletedFlag = %2 ORDER BY C_ID")
            .arg(TContact::ClassType()->GetActualTableName(), conn->BoolToSQL(false)));
    TDataSet* set = rows->DataSet();
    set->First();
    return set->Eof() ? NullID : set->FieldByName(QStringLiteral("C_ID")).AsInteger();
}

TEditContactForm* OpenContact(int32_t AID)
{
    // The cast gives null when no editor opens or when it is of another class; callers check for
    // that.
    return dynamic_cast<TEditContactForm*>(
        TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TContact::InfoClass(), AID)));
}

void Settle()
{
    // Handling one event can post others, such as a delayed focus change or repaint, so several
    // passes are made.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

enum class TContactPage { General, Photos, Details };

// Opens the first contact with names entered as AKind, shows the General
// page (or the Photos page with a picture added, or the Details page with a
// birthday) and captures it as AName; nothing is saved.
void CaptureContactEditor(TEndToEndRun& ARun, const QString& AName, TEnterContactNameKind AKind, TContactPage APage)
{
    const bool APhotos = APage == TContactPage::Photos;
    const int32_t id = FirstContactID();
    if (id == NullID)
        return;
    // The early return above comes before the option is touched. From here on, every path must
    // reach the line that restores it, including the one where no editor opens.
    TOptions* options = TOptions::Sole();
    const TEnterContactNameKind kind = options->EnterContactNameKind();
    options->SetEnterContactNameKind(AKind);
    TEditContactForm* form = OpenContact(id);
    if (form) {
        form->LayoutNameFields();
        form->pcMain->setCurrentWidget(form->tsGeneral);
        // Stays empty except on the Photos page; the clean-up after the capture relies on that to
        // know whether there is a file to remove.
        QString picture;
        if (APhotos) {
            picture = QDir::temp().filePath(QStringLiteral("e2e-contact-photo.png"));
            // A new QImage has undefined pixels; the gradient fills the whole 180 by 120 area, so
            // none of them reach the saved picture.
            QImage image(180, 120, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, 180, 120);
            gradient.setColorAt(0, QColor(40, 110, 200));
            gradient.setColorAt(1, QColor(240, 200, 60));
            painter.fillRect(image.rect(), gradient);
            painter.setPen(Qt::white);
            painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Photo"));
            // Painting has to be finished before the image is written to disk.
            painter.end();
            image.save(picture);
            form->pcMain->setCurrentWidget(form->tsPhotos);
            form->AddPhotoFile(picture);
            form->edtPhotoComment->setText(QStringLiteral("At the office"));
        }
        if (APage == TContactPage::Details) {
            // The box takes a date as days counted from 30 December 1899, the zero day of
            // TDateTime: 17 May 1984 becomes 30819.
            form->edtBirthday->SetDate(QDate(1899, 12, 30).daysTo(QDate(1984, 5, 17)));
            form->cbRemindBirthday->setChecked(true);
        }
        Settle();
        // the window's own start-up (focusing its first box) has run: show the page again
        form->pcMain->setCurrentWidget(APhotos                            ? form->tsPhotos
                                       : APage == TContactPage::Details ? form->tsDetails
                                                                          : form->tsGeneral);
        Settle();
        ARun.Capture(form, AName);
        // The temporary picture has to exist until the capture is done, so it is removed only now.
        if (!picture.isEmpty())
            QFile::remove(picture);
        form->Close();
        Settle();
    }
    options->SetEnterContactNameKind(kind);
}

// A task linked to the contact, under the parent task AParentID (NullID: none).
int32_t AddLinkedTask(int32_t AContactID, const QString& AName, int32_t AParentID, bool ACompleted)
{
    // "object" owns the new task and "task" merely points into it, so the key is read before the
    // function returns.
    TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
    auto* task = static_cast<TTask*>(object.get());
    task->EnsureEditMode();
    task->SetName(AName);
    // Emptying the list first leaves the default task folder as the only one, whatever a new task
    // starts with.
    task->Folders()->Clear();
    task->Folders()->Add(
        TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TTask::InfoClass()->InfoTypeID())});
    if (AParentID != NullID)
        task->SetParentID(AParentID);
    if (ACompleted)
        task->SetState(TTaskState::tsCompleted);
    task->Contacts()->Add(AContactID, TContact::ClassType()->GetDomainObjectName(AContactID));
    // The task is saved before its key is returned, because the caller passes that key as the
    // parent of further tasks.
    task->Save();
    return task->Key();
}

} // namespace

void RegisterContactEditorEndToEndSteps()
{
    // The General page with the name typed in parts and as one full name,
    // then the Photos page with a picture added.
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorPartialName"), [](TEndToEndRun& ARun) {
        CaptureContactEditor(ARun, QStringLiteral("ContactEditorPartialName"),
                             TEnterContactNameKind::ecnkEnterPartialName, TContactPage::General);
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorFullName"), [](TEndToEndRun& ARun) {
        CaptureContactEditor(ARun, QStringLiteral("ContactEditorFullName"), TEnterContactNameKind::ecnkEnterFullName,
                             TContactPage::General);
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorPhotos"), [](TEndToEndRun& ARun) {
        CaptureContactEditor(ARun, QStringLiteral("ContactEditorPhotos"), TEnterContactNameKind::ecnkEnterPartialName,
                             TContactPage::Photos);
    });
    // The Activities page with the contact's tasks as the tree of subtasks.
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorActivities"), [](TEndToEndRun& ARun) {
        const int32_t id = FirstContactID();
        TFileOptions* fileOptions = TFileOptions::Sole(false);
        // Leaves before the view type is changed or a task is added, so nothing has to be undone
        // here.
        if (id == NullID || !fileOptions || !fileOptions->Loaded())
            return;
        TGeneralFileOptions* general = fileOptions->GeneralFileOptionsObj();
        const TGridViewType viewType = general->ContactActionsTaskGridViewType();
        general->SetContactActionsTaskGridViewType(TGridViewType::gvtTree);
        // Gives two top-level tasks: "Plan the client visit" with two subtasks, one of them
        // completed, and "Send the thank-you note" with none. They are saved before the editor
        // opens and are not deleted afterwards, so they remain linked to the contact.
        const int32_t parent = AddLinkedTask(id, QStringLiteral("Plan the client visit"), NullID, false);
        AddLinkedTask(id, QStringLiteral("Book the meeting room"), parent, true);
        AddLinkedTask(id, QStringLiteral("Print the proposal"), parent, false);
        AddLinkedTask(id, QStringLiteral("Send the thank-you note"), NullID, false);
        if (TEditContactForm* form = OpenContact(id)) {
            form->resize(760, 560);
            Settle();
            form->pcMain->setCurrentWidget(form->tsActivities);
            Settle();
            if (TContactActionsFrame* frame = form->ContactActionsFrame()) {
                // The entry is looked up by its data value, not its position; findData gives -1
                // when there is no such entry.
                const int tasks = frame->cboInfoType()->findData(2);
                frame->cboInfoType()->setCurrentIndex(tasks);
                // QComboBox sends activated only when a user picks an entry, not on
                // setCurrentIndex, so it is emitted by hand to make the frame react as to a real
                // choice.
                emit frame->cboInfoType()->activated(tasks);
                // Expanded after the choice above, so that the subtasks are visible in the
                // capture.
                frame->tlList()->expandAll();
                Settle();
            }
            ARun.Capture(form, QStringLiteral("ContactEditorActivities"));
            form->Close();
            Settle();
        }
        // Runs whether or not the editor opened, as the view type was changed before that was
        // known.
        general->SetContactActionsTaskGridViewType(viewType);
    });
    // The Details page with a birthday and its reminder.
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorDetails"), [](TEndToEndRun& ARun) {
        CaptureContactEditor(ARun, QStringLiteral("ContactEditorDetails"), TEnterContactNameKind::ecnkEnterPartialName,
                             TContactPage::Details);
    });
}
