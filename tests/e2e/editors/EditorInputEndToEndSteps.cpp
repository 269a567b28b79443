#include "EditorInputEndToEndSteps.h"

#include "Contact.h"
#include "ContactTypes.h"
#include "DateTimeCore.h"
#include "EditContactFrm.h"
#include "EditEventFrm.h"
#include "EditPasswordObjectFrms.h"
#include "EditTaskFrm.h"
#include "EndToEndRun.h"
#include "Note.h"
#include "Event.h"
#include "FormatDateTime.h"
#include "InfoTypes.h"
#include "Options.h"
#include "PasswordKinds.h"
#include "RecurrenceSettingFrm.h"
#include "Task.h"
#include "UserInput.h"
#include "XoDataGateway.h"
#include "qvConnection.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"
#include "qvDateEdit.h"
#include "qvDateUtils.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include <cmath>

namespace {

TEditInfoBaseForm* NewEditor(TInfoClass AKind)
{
    return TEditInfoBaseForm::Execute(
        TEditInfoRequest::ForNew(AKind, TInfoTypeMgr::Sole()->GetDefaultFolderID(AKind->InfoTypeID())));
}

// The first value of the column of the kind's records named AName; empty when
// there is none.
QString StoredValue(TInfoClass AKind, const QString& AName, const QString& AColumn)
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    if (!conn)
        return QString();
    IDataSetSourcePtr rows = conn->ExecuteReader(QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %3 = %4")
                                                     .arg(AColumn, AKind->DomainClass()->GetActualTableName(),
                                                          AKind->GetNameFieldName(), conn->StrToSQL(AName)));
    TDataSet* set = rows->DataSet();
    set->First();
    return set->Eof() ? QString() : set->FieldByName(AColumn).AsString();
}

// Writes "<step>.facts.txt": one "key=value" line each.
void WriteFacts(TEndToEndRun& ARun, const QString& AStep, const QStringList& AFacts)
{
    QFile facts(QDir(ARun.OutputFolder()).filePath(AStep + QStringLiteral(".facts.txt")));
    if (facts.open(QIODevice::WriteOnly | QIODevice::Truncate))
        facts.write(AFacts.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Alt+S on the control with the focus, as the File menu shows Save and
// Close; true when the window saved and closed.
bool SaveAndCloseByKey(TEditInfoBaseForm* AForm)
{
    QPointer<TEditInfoBaseForm> form(AForm);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : AForm;
    QTest::keyClick(focus, Qt::Key_S, Qt::AltModifier);
    return EventsUntil([&form] { return !form || !form->isVisible(); });
}

// The General page's start date typed as tomorrow's (a weekday other than
// today's), the Recurrence page's switch clicked, the page captured and the
// record saved as proposed with Alt+S.
void NewSeriesFromTheTypedDate(TEndToEndRun& ARun, const QString& AStep, TInfoClass AKind)
{
    const TDateTime start = std::floor(Now()) + 1;
    TEditInfoBaseForm* form = NewEditor(AKind);
    auto* event = qobject_cast<TEditEventForm*>(form);
    auto* task = qobject_cast<TEditTaskForm*>(form);
    if (!event && !task)
        return;
    form->resize(event ? 640 : 760, event ? 560 : 600);
    ShowActive(form);
    const QString subject = AStep;
    TypeInto(event ? event->edtContent : task->edtContent(), subject);
    TypeAndTab(event ? event->edtStartDate->DateEdit() : task->edtStartDate(), DateToStr(start));
    QTabWidget* pages = event ? event->pcMain : task->pcMain();
    pages->setCurrentWidget(event ? event->tsRecurrence : task->tsRecurrence());
    TEndToEndRun::SettlePainting();
    QCheckBox* recurs = event ? event->cbRecurrenceFlag : task->cbRecurrenceFlag();
    QTest::mouseClick(recurs, Qt::LeftButton, Qt::NoModifier, QPoint(4, recurs->height() / 2));
    TEndToEndRun::SettlePainting();
    ARun.Capture(form, AStep);
    const bool closed = SaveAndCloseByKey(form);
    WriteFacts(
        ARun, AStep,
        {QStringLiteral("typedDate=%1").arg(FormatDateTime(QStringLiteral("yyyy-mm-dd"), start)),
         QStringLiteral("weekday=%1").arg(TCalendarUtils::GetWeekdayLongName(TCalendarUtils::GetDayOfWeek(start))),
         QStringLiteral("closed=%1").arg(closed ? 1 : 0),
         QStringLiteral("storedStart=%1")
             .arg(StoredValue(AKind, subject, QStringLiteral("C_RecurrenceStartDate")).left(10))});
}

// The first contact's editor on a page, a box of the page typed into, the page
// captured and the contact saved with Alt+S.
void ContactSavedByKey(TEndToEndRun& ARun, const QString& AStep, bool ADetails)
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    if (!conn)
        return;
    IDataSetSourcePtr rows =
        conn->ExecuteReader(QStringLiteral("SELECT FIRST 1 C_ID FROM %1 WHERE C_DeletedFlag = %2 ORDER BY C_ID")
                                .arg(TContact::ClassType()->GetActualTableName(), conn->BoolToSQL(false)));
    rows->DataSet()->First();
    if (rows->DataSet()->Eof())
        return;
    const int32_t id = rows->DataSet()->FieldByName(QStringLiteral("C_ID")).AsInteger();
    auto* form = dynamic_cast<TEditContactForm*>(
        TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TContact::InfoClass(), id)));
    if (!form)
        return;
    ShowActive(form);
    form->pcMain->setCurrentWidget(ADetails ? form->tsDetails : form->tsGeneral);
    TEndToEndRun::SettlePainting();
    const QString typed = ADetails ? QStringLiteral("Bea") : QStringLiteral("Ontario");
    QComboBox* state = form->cboState;
    QLineEdit* nickname = form->findChild<QLineEdit*>(QStringLiteral("edtNickname"));
    if (ADetails && nickname)
        TypeInto(nickname, typed);
    else
        TypeInto(state->lineEdit(), typed);
    ARun.Capture(form, AStep);
    const bool closed = SaveAndCloseByKey(form);
    TDomainObjectPtr<TContact> stored = TContact::Create(id, false);
    WriteFacts(ARun, AStep,
               {QStringLiteral("closed=%1").arg(closed ? 1 : 0),
                QStringLiteral("stored=%1")
                    .arg(ADetails ? stored->FieldByName(QStringLiteral("C_Nickname")).AsString()
                                  : stored
                                        ->FieldByName(stored->MailingAddressType() == TMailingAddressType::matHome
                                                          ? QStringLiteral("C_HomeState")
                                                          : QStringLiteral("C_BusinessState"))
                                        .AsString()),
                QStringLiteral("typed=%1").arg(typed)});
}

// A contact whose full name was entered whole (no first or last name, as
// after an import): a letter typed into its first name and taken back with
// Backspace, the window captured and the contact saved with Alt+S.
void NamePartTypedAndTakenBack(TEndToEndRun& ARun, const QString& AStep)
{
    const QString name = QStringLiteral("Ada Lovelace");
    TDomainObjectPtr<> object = TContact::ClassType()->Create(NullID, false);
    auto* contact = static_cast<TContact*>(object.get());
    contact->EnsureEditMode();
    contact->Folders()->Clear();
    contact->Folders()->Add(
        TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TContact::InfoClass()->InfoTypeID())});
    contact->SetFullName(name);
    contact->Save();
    const int32_t id = contact->Key();
    TOptions* options = TOptions::Sole();
    const TEnterContactNameKind kind = options->EnterContactNameKind();
    options->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterPartialName);
    auto* form = dynamic_cast<TEditContactForm*>(
        TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TContact::InfoClass(), id)));
    if (!form) {
        options->SetEnterContactNameKind(kind);
        return;
    }
    form->LayoutNameFields();
    ShowActive(form);
    form->pcMain->setCurrentWidget(form->tsGeneral);
    TEndToEndRun::SettlePainting();
    QLineEdit* first = form->edtFirstName;
    QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, QPoint(4, first->height() / 2));
    QTest::keyClick(first, Qt::Key_X);
    const QString typed = first->text();
    QTest::keyClick(first, Qt::Key_Backspace);
    TEndToEndRun::SettlePainting();
    ARun.Capture(form, AStep);
    const bool closed = SaveAndCloseByKey(form);
    options->SetEnterContactNameKind(kind);
    TDomainObjectPtr<TContact> stored = TContact::Create(id, false);
    WriteFacts(ARun, AStep,
               {QStringLiteral("closed=%1").arg(closed ? 1 : 0), QStringLiteral("typed=%1").arg(typed),
                QStringLiteral("entered=%1").arg(name), QStringLiteral("storedFullName=%1").arg(stored->FullName()),
                QStringLiteral("storedTitle=%1").arg(stored->Title()),
                QStringLiteral("storedFirstName=%1").arg(stored->FirstName())});
}

// A new favourite address typed whole and left with Tab (the title takes
// it), the window captured and the record saved with Alt+S.
void FavoriteTitleFromTheAddress(TEndToEndRun& ARun, const QString& AStep)
{
    auto* form = dynamic_cast<TEditPasswordObjectForm*>(NewEditor(TFavoriteURL::InfoClass()));
    if (!form)
        return;
    ShowActive(form);
    auto* url = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtURL")));
    if (!url) {
        form->Close();
        return;
    }
    const QString address = QStringLiteral("https://example.org/page");
    TypeInto(url, address);
    QTest::keyClick(url, Qt::Key_Tab);
    TEndToEndRun::SettlePainting();
    ARun.Capture(form, AStep);
    const bool closed = SaveAndCloseByKey(form);
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    QString title;
    if (conn) {
        IDataSetSourcePtr rows =
            conn->ExecuteReader(QStringLiteral("SELECT FIRST 1 C_Title FROM %1 WHERE C_URL = %2 ORDER BY C_ID DESC")
                                    .arg(TFavoriteURL::ClassType()->GetActualTableName(), conn->StrToSQL(address)));
        rows->DataSet()->First();
        if (!rows->DataSet()->Eof())
            title = rows->DataSet()->FieldByName(QStringLiteral("C_Title")).AsString();
    }
    WriteFacts(ARun, AStep,
               {QStringLiteral("closed=%1").arg(closed ? 1 : 0), QStringLiteral("typed=%1").arg(address),
                QStringLiteral("storedTitle=%1").arg(title)});
}

// A new password filled by keyboard as the user does: the title typed, the
// user-name label's letter (Alt+U), a user name, the password label's letter
// (Alt+P), a password, the window captured with the password typed, Alt+S.
void PasswordByKeys(TEndToEndRun& ARun, const QString& AStep)
{
    TEditInfoBaseForm* form = NewEditor(TPassword::InfoClass());
    if (!form)
        return;
    ShowActive(form);
    QWidget* first = form->GetFirstFocusControl();
    if (first)
        first->setFocus();
    QCoreApplication::processEvents();
    const auto typeHere = [](const QString& AText) {
        QTest::keyClicks(QApplication::focusWidget(), AText);
        QCoreApplication::processEvents();
    };
    const auto press = [](Qt::Key AKey) {
        QTest::keyClick(QApplication::focusWidget(), AKey, Qt::AltModifier);
        QCoreApplication::processEvents();
    };
    const QString title = AStep;
    typeHere(title);
    press(Qt::Key_U);
    typeHere(QStringLiteral("ann"));
    press(Qt::Key_P);
    const auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const bool masked = line && line->echoMode() == QLineEdit::Password;
    typeHere(QStringLiteral("s3cret"));
    TEndToEndRun::SettlePainting();
    ARun.Capture(form, AStep);
    const bool closed = SaveAndCloseByKey(form);
    const QString id = StoredValue(TPassword::InfoClass(), title, QStringLiteral("C_ID"));
    QString user;
    QString password;
    if (!id.isEmpty()) {
        TDomainObjectPtr<TPassword> stored = TPassword::Create(id.toInt(), false);
        user = stored->FieldByName(QStringLiteral("C_UserName")).AsString();
        password = stored->FieldByName(QStringLiteral("C_Password")).AsString();
    }
    const QString kept = StoredValue(TPassword::InfoClass(), title, QStringLiteral("C_Password"));
    WriteFacts(ARun, AStep,
               {QStringLiteral("closed=%1").arg(closed ? 1 : 0),
                QStringLiteral("maskedWhileTyped=%1").arg(masked ? 1 : 0),
                QStringLiteral("storedUser=%1").arg(user), QStringLiteral("storedPassword=%1").arg(password),
                QStringLiteral("keptInClear=%1").arg(kept == QStringLiteral("s3cret") ? 1 : 0)});
}

// The first stored contact of the file; NullID when there is none.
int32_t FirstContact()
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    if (!conn)
        return NullID;
    IDataSetSourcePtr rows =
        conn->ExecuteReader(QStringLiteral("SELECT FIRST 1 C_ID FROM %1 WHERE C_DeletedFlag = %2 ORDER BY C_ID")
                                .arg(TContact::ClassType()->GetActualTableName(), conn->BoolToSQL(false)));
    rows->DataSet()->First();
    return rows->DataSet()->Eof() ? NullID : rows->DataSet()->FieldByName(QStringLiteral("C_ID")).AsInteger();
}

// A contact's editor with the cursor in its first box (the name): a company
// name dragged from another window and dropped onto the company box, which
// does not have the focus; the window captured, saved with Alt+S, opened
// again and captured again.
void DroppedWithoutTheFocus(TEndToEndRun& ARun, const QString& AStep)
{
    const int32_t id = FirstContact();
    auto* form = dynamic_cast<TEditContactForm*>(
        TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TContact::InfoClass(), id)));
    if (!form)
        return;
    ShowActive(form);
    form->pcMain->setCurrentWidget(form->tsGeneral);
    if (QWidget* first = form->GetFirstFocusControl())
        first->setFocus(Qt::OtherFocusReason);
    TEndToEndRun::SettlePainting();
    QLineEdit* company = form->edtCompany->lineEdit();
    const QString focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    company->clear();
    const QString dropped = QStringLiteral("Harbour Works Ltd");
    const bool taken = DropText(company, QPoint(4, company->height() / 2), dropped);
    TEndToEndRun::SettlePainting();
    ARun.Capture(form, AStep);
    const bool closed = SaveAndCloseByKey(form);
    TDomainObjectPtr<TContact> stored = TContact::Create(id, false);
    auto* again = dynamic_cast<TEditContactForm*>(
        TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TContact::InfoClass(), id)));
    QString shown;
    if (again) {
        ShowActive(again);
        again->pcMain->setCurrentWidget(again->tsGeneral);
        TEndToEndRun::SettlePainting();
        shown = again->edtCompany->currentText();
        ARun.Capture(again, AStep + QStringLiteral("-Reopened"));
        again->Close();
    }
    WriteFacts(ARun, AStep,
               {QStringLiteral("focused=%1").arg(focused), QStringLiteral("taken=%1").arg(taken ? 1 : 0),
                QStringLiteral("closed=%1").arg(closed ? 1 : 0), QStringLiteral("dropped=%1").arg(dropped),
                QStringLiteral("stored=%1").arg(stored->Company()), QStringLiteral("reopened=%1").arg(shown)});
}

// A note's editor with the cursor in its title: a text selected in another
// window (the X11 selection) pasted into the note's text with the middle
// button; the window captured, saved with Alt+S, opened again and captured.
void PastedWithTheMiddleButton(TEndToEndRun& ARun, const QString& AStep)
{
    TDomainObjectPtr<> note = TNote::ClassType()->Create(NullID, false);
    note->EnsureEditMode();
    note->SetName(AStep);
    note->Save();
    const int32_t id = note->Key();
    note.reset();
    TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TNote::InfoClass(), id));
    if (!form)
        return;
    ShowActive(form);
    auto* text = form->findChild<TDBRichViewEditDx*>();
    auto* title = form->findChild<QLineEdit*>(QStringLiteral("edtTitle"));
    if (!text || !title) {
        form->Close();
        return;
    }
    title->setFocus(Qt::OtherFocusReason);
    TEndToEndRun::SettlePainting();
    const QString pasted = QStringLiteral("Pasted with the middle button");
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool selection = clipboard->supportsSelection();
    if (selection) {
        clipboard->setText(pasted, QClipboard::Selection);
        QTest::mouseClick(text->viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(8, 8));
    }
    TEndToEndRun::SettlePainting();
    const QString shownBefore = text->toPlainText();
    ARun.Capture(form, AStep);
    const bool closed = SaveAndCloseByKey(form);
    TEditInfoBaseForm* again = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TNote::InfoClass(), id));
    QString shown;
    if (again) {
        ShowActive(again);
        TEndToEndRun::SettlePainting();
        if (auto* reopened = again->findChild<TDBRichViewEditDx*>())
            shown = reopened->toPlainText();
        ARun.Capture(again, AStep + QStringLiteral("-Reopened"));
        again->Close();
    }
    WriteFacts(ARun, AStep,
               {QStringLiteral("selection=%1").arg(selection ? 1 : 0), QStringLiteral("pasted=%1").arg(pasted),
                QStringLiteral("shown=%1").arg(shownBefore), QStringLiteral("closed=%1").arg(closed ? 1 : 0),
                QStringLiteral("reopened=%1").arg(shown)});
}

} // namespace

void RegisterEditorInputEndToEndSteps()
{
    // a text that reaches a box without the focus (dropped from another
    // window, pasted with the middle button) is saved with Alt+S
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorDroppedCompany"), [](TEndToEndRun& ARun) {
        DroppedWithoutTheFocus(ARun, QStringLiteral("ContactEditorDroppedCompany"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("NoteEditorMiddleButtonPaste"), [](TEndToEndRun& ARun) {
        PastedWithTheMiddleButton(ARun, QStringLiteral("NoteEditorMiddleButtonPaste"));
    });
    // "10" typed into "% Complete" and left with Tab stays 10: the task is
    // not completed
    TEndToEndRun::RegisterStep(QStringLiteral("TaskEditorTypedPercent"), [](TEndToEndRun& ARun) {
        auto* form = qobject_cast<TEditTaskForm*>(NewEditor(TTask::InfoClass()));
        if (!form)
            return;
        form->resize(760, 600);
        ShowActive(form);
        const QString subject = QStringLiteral("Typed percentage");
        TypeInto(form->edtContent(), subject);
        TypeAndTab(form->cbCompletionPercent(), QStringLiteral("10"));
        TEndToEndRun::SettlePainting();
        ARun.Capture(form, QStringLiteral("TaskEditorTypedPercent"));
        const bool closed = SaveAndCloseByKey(form);
        WriteFacts(ARun, QStringLiteral("TaskEditorTypedPercent"),
                   {QStringLiteral("closed=%1").arg(closed ? 1 : 0),
                    QStringLiteral("storedPercent=%1")
                        .arg(StoredValue(TTask::InfoClass(), subject, QStringLiteral("C_CompletionPercent"))),
                    QStringLiteral("storedState=%1")
                        .arg(StoredValue(TTask::InfoClass(), subject, QStringLiteral("C_State")))});
    });
    TEndToEndRun::RegisterStep(QStringLiteral("EventEditorSeriesFromTypedDate"), [](TEndToEndRun& ARun) {
        NewSeriesFromTheTypedDate(ARun, QStringLiteral("EventEditorSeriesFromTypedDate"), TEvent::InfoClass());
    });
    TEndToEndRun::RegisterStep(QStringLiteral("TaskEditorSeriesFromTypedDate"), [](TEndToEndRun& ARun) {
        NewSeriesFromTheTypedDate(ARun, QStringLiteral("TaskEditorSeriesFromTypedDate"), TTask::InfoClass());
    });
    // Alt+S from the General page (the address block's state) and from the
    // Details page (the spouse's row)
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorSaveKeyGeneral"), [](TEndToEndRun& ARun) {
        ContactSavedByKey(ARun, QStringLiteral("ContactEditorSaveKeyGeneral"), false);
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorSaveKeyDetails"), [](TEndToEndRun& ARun) {
        ContactSavedByKey(ARun, QStringLiteral("ContactEditorSaveKeyDetails"), true);
    });
    // a letter typed into a name part and taken back leaves a full name
    // entered whole as it was; a favourite's title takes the whole address
    TEndToEndRun::RegisterStep(QStringLiteral("ContactEditorNamePartTakenBack"), [](TEndToEndRun& ARun) {
        NamePartTypedAndTakenBack(ARun, QStringLiteral("ContactEditorNamePartTakenBack"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("FavoriteURLEditorTitleFromAddress"), [](TEndToEndRun& ARun) {
        FavoriteTitleFromTheAddress(ARun, QStringLiteral("FavoriteURLEditorTitleFromAddress"));
    });
    // Alt+U and Alt+P lead to the user name and the password
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordEditorByKeys"), [](TEndToEndRun& ARun) {
        PasswordByKeys(ARun, QStringLiteral("PasswordEditorByKeys"));
    });
}
