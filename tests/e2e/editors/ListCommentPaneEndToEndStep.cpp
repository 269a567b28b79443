#include "ListCommentPaneEndToEndStep.h"

#include "Contact.h"
#include "DataSet.h"
#include "EditInfoBaseFrm.h"
#include "EndToEndRun.h"
#include "InfoCommentFram.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "MainFrm.h"
#include "WorkPageIntf.h"
#include "qvCxGrid.h"
#include "qvDBRichViewEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <functional>
#include <tuple>

namespace {

// Waits until ACondition holds (false: not within 30 s).
bool WaitUntil(const std::function<bool()>& ACondition)
{
    const QDeadlineTimer deadline(30000);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QThread::msleep(10);
    }
    return true;
}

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

void CaptureCommentWhileEditing(TEndToEndRun& ARun)
{
    const QString name = QStringLiteral("ContactsCommentWhileEditing");
    TMainForm* window = ARun.MainForm();
    if (!window)
        return;
    window->ShowWorkPage(TWorkPageKind::wpkInfo, TContact::InfoClass()->InfoTypeID());
    auto* page = dynamic_cast<TInfoViewBaseForm*>(window->CurrWorkPage());
    if (!page || !page->InfoViewDataSet())
        return;
    auto* pane = qobject_cast<TInfoRichViewEditCommentFrame*>(page->InfoCommentFrame());
    if (!pane)
        return;
    TqvGridView* view = page->grdListMainView();
    QAbstractItemView* list = page->grdList()->ViewWidget(view);
    TqvGridDataModel* model = view->DataController();
    // a contact with a comment and one without, in the rows the page shows
    const auto rowsOf = [&] {
        TDataSet* rows = page->InfoViewDataSet()->DataSet();
        const int comment = rows->FieldByName(QStringLiteral("C_CommentPlainText")).Index();
        std::pair<int, int> found{-1, -1};
        for (int row = 0; row < model->rowCount(); ++row)
            (rows->RecordValue(row, comment).toString().isEmpty() ? found.second : found.first) = row;
        return found;
    };
    auto [commented, plain] = rowsOf();
    if (commented < 0 || plain < 0) {
        page->ShowAllInfos();
        std::tie(commented, plain) = rowsOf();
    }
    if (commented < 0 || plain < 0)
        return;
    TDataSet* rows = page->InfoViewDataSet()->DataSet();
    const int nameField = rows->FieldByName(TContact::InfoClass()->GetNameFieldName()).Index();
    const QString contact = rows->RecordValue(commented, nameField).toString();

    // the contact without a comment current, the list with the focus
    view->SelectionModel()->setCurrentIndex(model->index(plain, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->setFocus();
    TEndToEndRun::SettlePainting();
    const int before = static_cast<int>(ShownEditors().size());
    const int nameColumn = model->ColumnOfItem(view->GetItemByFieldName(TContact::InfoClass()->GetNameFieldName()));
    Mouse(list, model->index(commented, nameColumn),
          {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
           QEvent::MouseButtonRelease});
    WaitUntil([&] { return ShownEditors().size() > before; });
    const QList<TEditInfoBaseForm*> editors = ShownEditors();
    const QPointer<TEditInfoBaseForm> editor = editors.isEmpty() ? nullptr : editors.last();
    // the editor above the panes, so that the screen shows the whole comment
    // pane, and the active window, as a window manager makes a new window
    if (editor) {
        const QRect panes = GlobalRect(*pane);
        const QPoint place(panes.left(), panes.top() - editor->frameGeometry().height() - 8);
        editor->move(place);
        WaitUntil([&] { return editor->frameGeometry().topLeft() == place; });
        editor->activateWindow();
        WaitUntil([&] { return QApplication::activeWindow() == editor; });
    }
    TEndToEndRun::SettlePainting();
    // the screen takes the painted pixels
    WaitUntil([&] { return OnScreen(*pane) == Painted(*pane); });

    const QDir folder(ARun.OutputFolder());
    Painted(*pane).save(folder.filePath(name + QStringLiteral(".pane.png")), "PNG");
    OnScreen(*pane).save(folder.filePath(name + QStringLiteral(".pane-screen.png")), "PNG");
    QFile facts(folder.filePath(name + QStringLiteral(".facts.txt")));
    if (facts.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const bool covered = editor && editor->frameGeometry().intersects(GlobalRect(*pane));
        const QStringList lines = {
            QStringLiteral("editors=%1").arg(ShownEditors().size() - before),
            QStringLiteral("editor=%1").arg(editor ? editor->windowTitle() : QString()),
            QStringLiteral("active=%1")
                .arg(QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QString()),
            QStringLiteral("doubleClicked=%1").arg(contact),
            QStringLiteral("current=%1").arg(list->currentIndex().row() == commented ? contact : QString()),
            QStringLiteral("paneShown=%1").arg(pane->isVisible() && pane->edtComment()->isVisible() ? 1 : 0),
            QStringLiteral("paneCovered=%1").arg(covered ? 1 : 0),
            QStringLiteral("paneText=%1").arg(pane->edtComment()->PlainText())};
        facts.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    ARun.Capture(window, name);
    if (editor) {
        editor->Close();
        WaitUntil([&] { return !editor || !editor->isVisible(); });
    }
    TEndToEndRun::SettlePainting();
}

} // namespace

void RegisterListCommentPaneEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("ContactsCommentWhileEditing"), CaptureCommentWhileEditing);
}
