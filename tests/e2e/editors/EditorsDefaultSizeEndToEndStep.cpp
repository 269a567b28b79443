/*
 * Captures record editors opened on new, unsaved records: one step walks eleven record kinds page
 * by page, the other drops down a date box of the event editor. Each editor goes through the same
 * order: execute, show, settle, capture, close, settle. Neither step resizes the window, so the
 * pictures show the size the editor chose itself. The windows are held by QPointer, which turns
 * null if one is destroyed while events are processed.
 */
#include "EditorsDefaultSizeEndToEndStep.h"

#include "Contact.h"
#include "Diary.h"
#include "EditInfoBaseFrm.h"
#include "EndToEndRun.h"
#include "Event.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "StickyNote.h"
#include "Task.h"
#include "qvDateEdit.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTabWidget>

namespace {

void SettleEvents()
{
    // Handlers may post further events, so several passes run. The count is fixed, so timers that
    // are not yet due are not waited for.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The editor's own pages: the tab widgets of the window that are not inside
// another page of it.
QList<QTabWidget*> PageSets(QWidget* AForm)
{
    QList<QTabWidget*> sets;
    for (QTabWidget* tabs : AForm->findChildren<QTabWidget*>()) {
        bool nested = false;
        // A page's direct parent is the tab widget's inner stack, not the tab widget itself, so
        // the whole chain up to the form has to be walked.
        for (QWidget* w = tabs->parentWidget(); w && w != AForm; w = w->parentWidget())
            if (qobject_cast<QTabWidget*>(w))
                nested = true;
        // findChildren also reaches into dialogs parented to the form; the window() test leaves
        // their tabs out.
        if (!nested && tabs->window() == AForm)
            sets << tabs;
    }
    return sets;
}

// Opens a new record's editor of the kind, shows it at the size it opens at
// and captures each of its pages; closes it unsaved.
void CaptureAtDefaultSize(TEndToEndRun& ARun, TInfoClass AClass, const QString& AKind)
{
    QPointer<TEditInfoBaseForm> form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(AClass));
    if (!form) {
        ARun.Log(QStringLiteral("No editor for ") + AKind);
        return;
    }
    form->show();
    SettleEvents();
    const QList<QTabWidget*> sets = PageSets(form);
    // Without tabs the editor gets a single picture with no page part in its name, and the loop
    // below has nothing to do.
    if (sets.isEmpty())
        ARun.Capture(form, QStringLiteral("DefaultSize-%1").arg(AKind));
    for (QTabWidget* tabs : sets) {
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            // A hidden or disabled page is one the user cannot turn to.
            if (!tabs->isTabVisible(page) || !tabs->isTabEnabled(page))
                continue;
            tabs->setCurrentIndex(page);
            SettleEvents();
            const QString name = tabs->widget(page)->objectName();
            // A page without an object name is told by its zero-based index: the second page of a
            // task editor would give "DefaultSize-Task-1".
            ARun.Capture(form,
                         QStringLiteral("DefaultSize-%1-%2").arg(AKind, name.isEmpty() ? QString::number(page) : name));
        }
        // Turning back to the page shown at first keeps the pictures of the next tab set
        // independent of this one.
        tabs->setCurrentIndex(shown);
    }
    if (form)
        form->Close();
    // Work posted by the closing runs before the next kind's editor opens.
    SettleEvents();
}

} // namespace

void RegisterEditorsDefaultSizeEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("EditorsAtDefaultSize"), [](TEndToEndRun& ARun) {
        const QList<QPair<TInfoClass, QString>> kinds = {
            {TContact::InfoClass(), QStringLiteral("Contact")},
            {TEvent::InfoClass(), QStringLiteral("Event")},
            {TTask::InfoClass(), QStringLiteral("Task")},
            {TNote::InfoClass(), QStringLiteral("Note")},
            {TDiary::InfoClass(), QStringLiteral("Diary")},
            {TStickyNote::InfoClass(), QStringLiteral("DesktopNote")},
            {TPassword::InfoClass(), QStringLiteral("Password")},
            {TSoftRegCode::InfoClass(), QStringLiteral("SoftRegCode")},
            {TEmailAccount::InfoClass(), QStringLiteral("EmailAccount")},
            {TFTPAccount::InfoClass(), QStringLiteral("FTPAccount")},
            {TFavoriteURL::InfoClass(), QStringLiteral("FavoriteURL")},
        };
        for (const auto& kind : kinds)
            CaptureAtDefaultSize(ARun, kind.first, kind.second);
        // the step's own picture: the contact editor as it opens
        QPointer<TEditInfoBaseForm> form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TContact::InfoClass()));
        if (!form)
            return;
        form->show();
        SettleEvents();
        ARun.Capture(form, QStringLiteral("EditorsAtDefaultSize"));
        if (form)
            form->Close();
        SettleEvents();
    });
    // The drop-down of a new event's empty-able start date box: the month
    // calendar with its Today and Clear buttons.
    TEndToEndRun::RegisterStep(QStringLiteral("DateBoxDropDown"), [](TEndToEndRun& ARun) {
        QPointer<TEditInfoBaseForm> form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TEvent::InfoClass()));
        if (!form)
            return;
        form->show();
        SettleEvents();
        // The popup is captured in place of the form, so it must be showing and settled first. An
        // editor without such a box yields no picture.
        if (auto* box = form->findChild<TqvCxDateEdit*>()) {
            box->showPopup();
            SettleEvents();
            ARun.Capture(box->Popup(), QStringLiteral("DateBoxDropDown"));
            box->hidePopup();
        }
        if (form)
            form->Close();
        SettleEvents();
    });
}
