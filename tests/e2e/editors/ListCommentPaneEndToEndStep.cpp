#include "ListCommentPaneEndToEndStep.h"

#include "Contact.h"
#include "DataSet.h"
#include "Note.h"
#include "EditInfoBaseFrm.h"
#include "EndToEndRun.h"
#include "InfoCommentFram.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "MainFrm.h"
#include "ReminderManager.h"
#include "WorkPageIntf.h"
#include "qvCxGrid.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"
#include "qvRichViewUtils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>


namespace {

// The mouse on a point of the list, as it gives the events.
void Mouse(QAbstractItemView* AList, const QModelIndex& ACell, std::initializer_list<QEvent::Type> ATypes)
{
    const QPoint point = AList->visualRect(ACell).center();
    for (const QEvent::Type type : ATypes) {
        QMouseEvent event(type, point, AList->viewport()->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(AList->viewport(), &event);
    }
}

QList<TEditInfoBaseForm*> ShownEditors()
{
    QList<TEditInfoBaseForm*> shown;
    for (TEditInfoBaseForm* form : TEditInfoFormPool::Forms())
        if (form->isVisible())
            shown << form;
    return shown;
}

QRect GlobalRect(const QWidget& AWidget)
{
    return {AWidget.mapToGlobal(QPoint(0, 0)), AWidget.size()};
}

// What the screen shows where the widget stands, and what the widget paints.
QImage OnScreen(QWidget& AWidget)
{
    const QRect rect = GlobalRect(AWidget);
    return AWidget.screen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage Painted(QWidget& AWidget)
{
    return AWidget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The row of the page's list whose record has the name; -1 when none has.
int RowNamed(TInfoViewBaseForm& APage, TInfoClass AInfoClass, const QString& AName)
{
    TDataSet* rows = APage.InfoViewDataSet()->DataSet();
    const int name = rows->FieldByName(AInfoClass->GetNameFieldName()).Index();
    TqvGridDataModel* model = APage.grdListMainView()->DataController();
    for (int row = 0; row < model->rowCount(); ++row)
        if (rows->RecordValue(row, name).toString() == AName)
            return row;
    return -1;
}

// The record's comment, saved through the record model, when it has none.
QString EnsureComment(TInfoViewBaseForm& APage, TInfoClass AInfoClass, int ARow)
{
    TDataSet* rows = APage.InfoViewDataSet()->DataSet();
    const int32_t key = rows->RecordValue(ARow, rows->FieldByName(QStringLiteral("C_ID")).Index()).toInt();
    TDomainObjectPtr<> record = AInfoClass->DomainClass()->Create(key, true);
    const QString field = AInfoClass->GetCommentFieldName();
    TDataSet& values = *record->DataHolder()->DataSet();
    const QString stored = values.FieldByName(field + QStringLiteral("PlainText")).AsString();
    if (!stored.isEmpty())
        return stored;
    const QString text = QStringLiteral("Call the harbour office before the meeting.");
    record->EnsureEditMode();
    TRichViewUtils::ImportFromText(text, values, nullptr, field + QStringLiteral("PlainText"), QString(), field);
    record->Save();
    return text;
}

// On the record kind's page, the record "Sample <kind> 1" current (no
// comment), the user double-clicks "Sample <kind> 2" (one, given one first
// when it has none).
void CaptureCommentWhileEditing(TEndToEndRun& ARun, const QString& AName, TInfoClass AInfoClass)
{
    TMainForm* window = ARun.MainForm();
    if (!window)
        return;
    // The reminders rest while the step runs: the fixture's records remind at
    // the real clock, and a reminder window that comes up takes the
    // activation from the editor. One already up is put away as a user would.
    TReminderManager* reminders = TReminderManager::Sole(false);
    const bool remindersWereActive = reminders && reminders->Active();
    if (remindersWereActive)
        reminders->SetActive(false);
    const auto restoreReminders = qScopeGuard([&] {
        if (remindersWereActive)
            reminders->SetActive(true);
    });
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other->isVisible() && other->inherits("TReminderForm"))
            other->hide();
    window->ShowWorkPage(TWorkPageKind::wpkInfo, AInfoClass->InfoTypeID());
    auto* page = dynamic_cast<TInfoViewBaseForm*>(window->CurrWorkPage());
    if (!page || !page->InfoViewDataSet())
        return;
    auto* pane = qobject_cast<TInfoRichViewEditCommentFrame*>(page->InfoCommentFrame());
    if (!pane)
        return;
    TqvGridView* view = page->grdListMainView();
    QAbstractItemView* list = page->grdList()->ViewWidget(view);
    TqvGridDataModel* model = view->DataController();
    const QString sample = QStringLiteral("Sample %1 %2").arg(AInfoClass->InfoTypeName());
    const QString record = sample.arg(2);
    if (RowNamed(*page, AInfoClass, record) < 0 || RowNamed(*page, AInfoClass, sample.arg(1)) < 0)
        page->ShowAllInfos();
    if (RowNamed(*page, AInfoClass, record) < 0 || RowNamed(*page, AInfoClass, sample.arg(1)) < 0)
        return;
    const QString expected = EnsureComment(*page, AInfoClass, RowNamed(*page, AInfoClass, record));
    TEndToEndRun::SettlePainting();
    const int commented = RowNamed(*page, AInfoClass, record);
    const int plain = RowNamed(*page, AInfoClass, sample.arg(1));
    if (commented < 0 || plain < 0)
        return;

    // the record without a comment current, the list with the focus
    view->SelectionModel()->setCurrentIndex(model->index(plain, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->setFocus();
    TEndToEndRun::SettlePainting();
    const int before = static_cast<int>(ShownEditors().size());
    const int nameColumn = model->ColumnOfItem(view->GetItemByFieldName(AInfoClass->GetNameFieldName()));
    Mouse(list, model->index(commented, nameColumn),
          {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
           QEvent::MouseButtonRelease});
    TEndToEndRun::WaitUntil([&] { return ShownEditors().size() > before; });
    const QList<TEditInfoBaseForm*> editors = ShownEditors();
    const QPointer<TEditInfoBaseForm> editor = editors.isEmpty() ? nullptr : editors.last();
    // the editor above the panes, so that the screen shows the whole comment
    // pane, and the active window, as a window manager makes a new window
    if (editor) {
        const QRect panes = GlobalRect(*pane);
        const QPoint place(panes.left(), panes.top() - editor->frameGeometry().height() - 8);
        editor->move(place);
        TEndToEndRun::WaitUntil([&] { return editor->frameGeometry().topLeft() == place; });
        editor->activateWindow();
        TEndToEndRun::WaitUntil([&] { return QApplication::activeWindow() == editor; });
    }
    TEndToEndRun::SettlePainting();
    // the screen takes the painted pixels (of the text control's page, which
    // paints its own background)
    QWidget* text = pane->edtComment()->GetRichView()->viewport();
    TEndToEndRun::WaitUntil([&] { return OnScreen(*text) == Painted(*text); });

    const QDir folder(ARun.OutputFolder());
    Painted(*text).save(folder.filePath(AName + QStringLiteral(".pane.png")), "PNG");
    OnScreen(*text).save(folder.filePath(AName + QStringLiteral(".pane-screen.png")), "PNG");
    QFile facts(folder.filePath(AName + QStringLiteral(".facts.txt")));
    if (facts.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const bool covered = editor && editor->frameGeometry().intersects(GlobalRect(*pane));
        const QStringList lines = {
            QStringLiteral("editors=%1").arg(ShownEditors().size() - before),
            QStringLiteral("editor=%1").arg(editor ? editor->windowTitle() : QString()),
            QStringLiteral("active=%1")
                .arg(QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QString()),
            QStringLiteral("doubleClicked=%1").arg(record),
            QStringLiteral("current=%1").arg(list->currentIndex().row() == commented ? record : QString()),
            QStringLiteral("paneShown=%1").arg(pane->isVisible() && pane->edtComment()->isVisible() ? 1 : 0),
            QStringLiteral("paneCovered=%1").arg(covered ? 1 : 0),
            QStringLiteral("expected=%1").arg(expected),
            QStringLiteral("paneText=%1").arg(pane->edtComment()->PlainText())};
        facts.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    ARun.Capture(window, AName);
    if (editor) {
        editor->Close();
        TEndToEndRun::WaitUntil([&] { return !editor || !editor->isVisible(); });
    }
    TEndToEndRun::SettlePainting();
}

} // namespace

void RegisterListCommentPaneEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("ContactsCommentWhileEditing"), [](TEndToEndRun& ARun) {
        CaptureCommentWhileEditing(ARun, QStringLiteral("ContactsCommentWhileEditing"), TContact::InfoClass());
    });
    // the notes page: the pane in full editing mode, no details pane
    TEndToEndRun::RegisterStep(QStringLiteral("NotesCommentWhileEditing"), [](TEndToEndRun& ARun) {
        CaptureCommentWhileEditing(ARun, QStringLiteral("NotesCommentWhileEditing"), TNote::InfoClass());
    });
}
