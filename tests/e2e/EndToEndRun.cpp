/*
 * Drives the program from within its own event loop and records what its windows show as PNG
 * pictures, indented text dumps and an event log. An environment variable names the output folder,
 * and without it nothing is recorded or started. The main form's signal for its first shown page
 * queues the steps, which are looked up by name in one shared list and run in the order requested,
 * after which the form is closed. While the run lives, its answerer replies to dialogs, so that a
 * step is not held up by one waiting for a person. A capture waits until the texts fit, then walks
 * the widget tree once for the dump. Recording of Qt's warnings is separate and has to be switched
 * on before the program starts.
 */
#include "EndToEndRun.h"

#include "MainFrm.h"
#include "QvPanel.h"
#include "Exception.h"
#include "StateKeepers.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvErrorReport.h"
#include "qvCxGrid.h"
#include "qvDateEdit.h"
#include "qvGroupLine.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QListView>
#include <QTableView>
#include <QTreeView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPair>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QTextStream>
#include <QThread>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>

namespace {

// The list lives inside the function, so it is built on first use, whichever caller comes first.
// The registration, capture and lookup code all reach the steps through here.
QList<QPair<QString, TEndToEndRun::TStep>>& Steps()
{
    static QList<QPair<QString, TEndToEndRun::TStep>> steps;
    [[maybe_unused]] static const bool kept = KeepState(steps);
    // This initialiser runs once, during the first call and after the list exists. The built-in
    // step is therefore in place before RegisterStep can look for it, and a step registered under
    // the same name replaces it instead of standing beside it.
    static const bool registered = [] {
        steps.append({QStringLiteral("MainWindow"),
                      [](TEndToEndRun& ARun) { ARun.Capture(ARun.MainForm(), QStringLiteral("MainWindow")); }});
        return true;
    }();
    (void)registered;
    return steps;
}

// Makes a text fit between quotes on a single line of a dump or log. Backslashes have to be
// doubled before the other replacements: done later, the \n just written for a line break would
// itself become \\n and read like a typed backslash.
QString OneLine(QString AText)
{
    AText.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    AText.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    AText.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    AText.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return AText;
}

QString Flag(bool AValue)
{
    return AValue ? QStringLiteral("1") : QStringLiteral("0");
}

// The text a widget shows, when it is one that shows a text.
bool TextOf(QWidget* AWidget, QString& AText)
{
    // The order of the casts decides for a class that matches several of them, so the program's
    // own panel and group line are asked before the general Qt classes. A line edit that does not
    // echo its text normally gives "(hidden)", which keeps passwords out of the dump.
    if (auto* panel = qobject_cast<TQvPanel*>(AWidget))
        AText = panel->Caption();
    else if (auto* groupLine = qobject_cast<TqvGroupLine*>(AWidget))
        AText = groupLine->Caption();
    else if (auto* label = qobject_cast<QLabel*>(AWidget))
        AText = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(AWidget))
        AText = button->text();
    else if (auto* line = qobject_cast<QLineEdit*>(AWidget))
        AText = line->echoMode() == QLineEdit::Normal ? line->text() : QStringLiteral("(hidden)");
    else if (auto* edit = qobject_cast<QTextEdit*>(AWidget))
        AText = edit->toPlainText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(AWidget))
        AText = plain->toPlainText();
    else if (auto* combo = qobject_cast<QComboBox*>(AWidget))
        AText = combo->currentText();
    else if (auto* bands = qobject_cast<TqvGridBandHeader*>(AWidget))
        AText = bands->ShownCaptions().join(QStringLiteral(" | "));
    else if (auto* status = qobject_cast<QStatusBar*>(AWidget)) {
        // A status bar without a message counts as showing no text, so its dump line gets no text
        // entry at all. The other kinds report an empty text as text="".
        AText = status->currentMessage();
        return !AText.isEmpty();
    } else if (const QVariant text = AWidget->property("plainText"); text.isValid()) {
        // composite text editors (the rich-text panel) publish their text
        AText = text.toString();
    } else
        return false;
    return true;
}

// Returns false for widgets that have no rows, which is different from true with 0 rows. A view
// without a model counts as having 0. For a tree only the rows directly below the root are
// counted, not the nested ones.
bool RowsOf(QWidget* AWidget, int& ARows)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(AWidget)) {
        ARows = view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(AWidget)) {
        ARows = combo->count();
        return true;
    }
    if (auto* box = qobject_cast<QToolBox*>(AWidget)) {
        ARows = box->count();
        return true;
    }
    return false;
}

// The width of the part of a widget that shows on screen, with its own
// height: its own rectangle less what its ancestors (a scroll area's viewport,
// a pane) cut off at the sides. (A scroll area that scrolls up and down shows
// a part of a widget at its lower edge; that part is not cut off for good.)
QSize ShownSize(QWidget* AWidget)
{
    // The visible region is empty when the widget is scrolled wholly out of sight. Its own width
    // is used then, since a width of 0 would report every such text as cut off.
    const QRect shown = AWidget->visibleRegion().boundingRect();
    return QSize(shown.isEmpty() ? AWidget->width() : shown.width(), AWidget->height());
}

// The size a button's text and icon need inside the style's frame of it.
QSize ButtonContentsNeeded(QAbstractButton* AButton)
{
    // Takes out the marks of shortcut keys, which need no room. An ampersand followed by another
    // one stays: "&Save" becomes "Save", and "A && B" becomes "A & B", as the button draws them.
    const QString shown = QString(AButton->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const QFontMetrics metrics(AButton->font());
    int width = metrics.horizontalAdvance(shown);
    // The icon needs its own width and 4 pixels of gap. A text of 50 pixels with a 16 pixel icon
    // comes to 70.
    if (!AButton->icon().isNull())
        width += AButton->iconSize().width() + 4;
    return QSize(width, metrics.height());
}

// True when a widget that shows a text on one line (or wrapped, for labels
// that wrap) has too little room for it: the text is cut off on screen.
bool TextClipped(QWidget* AWidget)
{
    // a widget of no size shows nothing (a label that only carries a key)
    if (!AWidget->isVisible() || AWidget->width() <= 0 || AWidget->height() <= 0)
        return false;
    // The tests below that use this size judge the part left over by the ancestors, so a label
    // that is wide enough itself still counts as clipped when a narrower pane cuts it.
    const QSize shown = ShownSize(AWidget);
    if (auto* date = qobject_cast<TqvCxDateEdit*>(AWidget)) {
        // a date box shows its whole date (its field's own margin is 2 pixels a side)
        const QLineEdit* field = date->lineEdit();
        const QMargins margins = field->textMargins();
        // With no text margins, a field 100 pixels wide has room for 96 pixels of text. An empty
        // date is never clipped.
        return !field->text().isEmpty() && QFontMetrics(field->font()).horizontalAdvance(field->text()) >
                                               field->width() - margins.left() - margins.right() - 4;
    }
    if (auto* label = qobject_cast<QLabel*>(AWidget)) {
        if (label->text().trimmed().isEmpty())
            return false;
        // A wrapping label may use as many lines as it likes, so only its height at the shown
        // width can be too small.
        if (label->wordWrap())
            return label->heightForWidth(shown.width()) > shown.height();
        const QSize needed = label->sizeHint();
        // One pixel of missing height is let pass: a label that wants 17 pixels and has 16 is
        // fine, one that wants 18 is reported. The width gets no such allowance.
        return needed.width() > shown.width() || needed.height() > shown.height() + 1;
    }
    if (auto* push = qobject_cast<QPushButton*>(AWidget)) {
        if (push->text().isEmpty())
            return false;
        // The style is asked how much of the button remains for contents once its frame is taken
        // off. The rectangle is built from the shown size, so a button cut by its parent is
        // measured by what remains of it. Only the width is compared.
        QStyleOptionButton option;
        option.initFrom(push);
        option.rect = QRect(QPoint(0, 0), shown);
        const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        return ButtonContentsNeeded(push).width() > contents.width();
    }
    if (auto* tool = qobject_cast<QToolButton*>(AWidget)) {
        // Such a button draws no text on screen, so its text cannot be cut off. A button that
        // follows the style is taken as showing only its icon when it has one.
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            (tool->toolButtonStyle() == Qt::ToolButtonFollowStyle && !tool->icon().isNull()))
            return false;
        return tool->sizeHint().width() > shown.width();
    }
    // Push buttons and tool buttons are abstract buttons too and must have been dealt with above,
    // because the size hint used here would judge them differently.
    if (auto* button = qobject_cast<QAbstractButton*>(AWidget)) {
        // check boxes and radio buttons: the box, the gap and the text (on
        // as many lines as the width needs, for one that wraps its text)
        if (button->text().isEmpty())
            return false;
        if (button->hasHeightForWidth())
            return button->heightForWidth(shown.width()) > shown.height();
        return button->sizeHint().width() > shown.width();
    }
    // Other widgets, such as line edits and combo boxes, are never reported, however long their
    // content is.
    return false;
}

// The captions of a horizontal header's shown sections that are narrower
// than their text.
QStringList ClippedSections(QHeaderView* AHeader)
{
    // Sections are walked by their logical index, so the captions come in the model's column order
    // even after the user has moved columns.
    QStringList clipped;
    const QAbstractItemModel* model = AHeader->model();
    if (!model || AHeader->orientation() != Qt::Horizontal || !AHeader->isVisible())
        return clipped;
    QStyleOptionHeader option;
    option.initFrom(AHeader);
    const int margin = AHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, AHeader);
    for (int section = 0; section < AHeader->count(); ++section) {
        if (AHeader->isSectionHidden(section) || AHeader->sectionSize(section) <= 0)
            continue;
        const QString text = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        // The width must be measured in the font the section is drawn with, so a font given by the
        // model for this section replaces the header's. Bold is set afterwards, and for all
        // sections of a highlighting header: a caption has to fit even while its column is
        // selected.
        QFont font = AHeader->font();
        if (const QVariant own = model->headerData(section, Qt::Horizontal, Qt::FontRole); own.canConvert<QFont>())
            font = own.value<QFont>();
        // the sections over a selected row are drawn in bold
        if (AHeader->highlightSections())
            font.setBold(true);
        // A caption of 60 pixels with a margin of 4 needs 68. With a small icon of 16 pixels it
        // needs 16 + 4 more, 88 in all, so a section of 80 pixels is reported. The sort mark is
        // added only for the section that carries it.
        int needed = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
        if (const QVariant icon = model->headerData(section, Qt::Horizontal, Qt::DecorationRole); icon.isValid())
            needed += AHeader->style()->pixelMetric(QStyle::PM_SmallIconSize, &option, AHeader) + margin;
        if (AHeader->isSortIndicatorShown() && AHeader->sortIndicatorSection() == section)
            needed += AHeader->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &option, AHeader) + margin;
        if (AHeader->sectionSize(section) < needed)
            clipped << OneLine(text);
    }
    return clipped;
}

// Lists actions with their submenus one level deeper. Hidden and disabled actions are listed too,
// with their flags at 0; only separators are left out.
void DumpActions(const QList<QAction*>& AActions, int ADepth, QStringList& ALines)
{
    const QString indent(ADepth * 2, QLatin1Char(' '));
    for (QAction* action : AActions) {
        if (action->isSeparator())
            continue;
        const QString name = action->objectName().isEmpty() ? QStringLiteral("-") : action->objectName();
        ALines << indent +
                      QStringLiteral("action %1 text=\"%2\" visible=%3 enabled=%4")
                          .arg(name, OneLine(action->text()), Flag(action->isVisible()), Flag(action->isEnabled()));
        if (QMenu* menu = action->menu())
            DumpActions(menu->actions(), ADepth + 1, ALines);
    }
}

// The nodes of a tree widget in order, indented by their level.
void DumpNodes(QTreeWidgetItem* ANode, int ADepth, QStringList& ALines)
{
    // Only the text of the first column is written. Children follow whether or not the node is
    // expanded, unlike the rows of a plain tree view.
    ALines << QString(ADepth * 2, QLatin1Char(' ')) + QStringLiteral("node text=\"%1\"").arg(OneLine(ANode->text(0)));
    for (int i = 0; i < ANode->childCount(); ++i)
        DumpNodes(ANode->child(i), ADepth + 1, ALines);
}

// The rows of an item view's model in order (children of a tree view's
// expanded rows below them), each its cells' texts joined by " | ".
void DumpModelRows(const QAbstractItemView& AView, const QModelIndex& AParent, int ADepth, QStringList& ALines)
{
    const QAbstractItemModel* model = AView.model();
    const auto* tree = qobject_cast<const QTreeView*>(&AView);
    // Only rows the model already reports are listed; nothing is asked to fetch more. All columns
    // are joined into the line, hidden ones included.
    for (int row = 0; row < model->rowCount(AParent); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(AParent); ++column)
            cells << OneLine(model->index(row, column, AParent).data().toString());
        const QModelIndex index = model->index(row, 0, AParent);
        const bool hidden = tree && tree->isRowHidden(row, AParent);
        QString line = QString(ADepth * 2, QLatin1Char(' ')) +
                       QStringLiteral("row%1 text=\"%2\"")
                           .arg(hidden ? QStringLiteral(" hidden") : QString(), cells.join(QStringLiteral(" | ")));
        // a row with a check box (a checkable list) tells its state
        const QVariant check = index.data(Qt::CheckStateRole);
        // An invalid value means the row has no check box, so nothing is added. A partly checked
        // row gives checked=0, as only the full check counts.
        if (check.isValid())
            line += QStringLiteral(" checked=%1").arg(Flag(check.toInt() == Qt::Checked));
        ALines << line;
        // Rows below a collapsed row are left out, so the dump of a tree view follows what the
        // user has opened.
        if (tree && tree->isExpanded(index))
            DumpModelRows(AView, index, ADepth + 1, ALines);
    }
}

// The tables of a frame and the frames inside it, in document order: a
// "table" line with its size, then a "cells" line per row, the cells' texts
// joined by " | ".
void DumpTables(QTextFrame* AFrame, int ADepth, QStringList& ALines)
{
    const QString indent(ADepth * 2, QLatin1Char(' '));
    for (QTextFrame* child : AFrame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            ALines << indent + QStringLiteral("table rows=%1 columns=%2").arg(table->rows()).arg(table->columns());
            for (int row = 0; row < table->rows(); ++row) {
                QStringList cells;
                for (int column = 0; column < table->columns(); ++column) {
                    // A merged cell is returned for each grid position it covers, so its text
                    // repeats there and every line keeps the same number of cells.
                    const QTextTableCell cell = table->cellAt(row, column);
                    QTextCursor text = cell.firstCursorPosition();
                    // Moving the position while the anchor stays selects the whole cell. Qt
                    // separates the paragraphs of a selection by a special character, which is
                    // turned into a line break below so that OneLine writes it as \n.
                    text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                    cells << OneLine(text.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
                }
                ALines << indent + QStringLiteral("  cells text=\"%1\"").arg(cells.join(QStringLiteral(" | ")));
            }
        }
        // A table is itself a frame, so this call also finds tables nested in its cells. They are
        // written after the outer table's rows with the same indent, not deeper.
        DumpTables(child, ADepth, ALines);
    }
}

// The pictures of a document in document order: where the picture comes from
// (a picture held in the document as its data type only) and the size of the
// picture the document has under that name (0x0 when it has none).
void DumpPictures(QTextDocument& ADocument, int ADepth, QStringList& ALines)
{
    const QString indent(ADepth * 2, QLatin1Char(' '));
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Qt keeps a picture as one character whose format carries its name, so fragments are
            // sorted out by their format and not by their text.
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QVariant resource = ADocument.resource(QTextDocument::ImageResource, QUrl(name));
            QSize size;
            if (resource.typeId() == QMetaType::QImage)
                size = resource.value<QImage>().size();
            else if (resource.typeId() == QMetaType::QPixmap)
                size = resource.value<QPixmap>().size();
            else if (resource.typeId() == QMetaType::QByteArray)
                size = QImage::fromData(resource.toByteArray()).size();
            // For an embedded picture the name holds all of its data. Only the part before the
            // comma is kept: "data:image/png;base64,AAAA" gives "data:image/png;base64".
            const QString source =
                name.startsWith(QLatin1String("data:")) ? name.section(QLatin1Char(','), 0, 0) : name;
            // Neighbouring pictures with the same format share one fragment, one character each. A
            // fragment of length 3 therefore gives three lines.
            for (int i = 0; i < it.fragment().length(); ++i)
                ALines << indent + QStringLiteral("picture source=\"%1\" size=%2x%3")
                                       .arg(OneLine(source))
                                       .arg(qMax(size.width(), 0))
                                       .arg(qMax(size.height(), 0));
        }
}

// True when the widget or a widget in it cuts off a text (what the dump marks
// "clipped" or "clippedSections").
bool CutsOffAText(QWidget* AWidget)
{
    // The search goes through all levels below the widget but leaves out the widget itself, which
    // is why it is put in front.
    QList<QWidget*> widgets = AWidget->findChildren<QWidget*>();
    widgets.prepend(AWidget);
    for (QWidget* widget : widgets) {
        if (TextClipped(widget))
            return true;
        if (auto* header = qobject_cast<QHeaderView*>(widget); header && !ClippedSections(header).isEmpty())
            return true;
    }
    return false;
}

// Writes one line for the widget, then its contents, then its child widgets one level deeper.
// Entries such as text, checked, rows and clipped appear only where they apply, so a missing entry
// means "not applicable" or, for the clipping marks, "nothing cut off".
void DumpWidget(QWidget* AWidget, int ADepth, QStringList& ALines)
{
    const QString indent(ADepth * 2, QLatin1Char(' '));
    // For a child widget the position is relative to its parent; for a window it is the position
    // on the screen, without the frame.
    const QRect g = AWidget->geometry();
    QString line = indent + QStringLiteral("%1 [%2] visible=%3 enabled=%4 geometry=%5,%6,%7,%8")
                                .arg(AWidget->objectName().isEmpty() ? QStringLiteral("-") : AWidget->objectName(),
                                     QString::fromLatin1(AWidget->metaObject()->className()),
                                     Flag(AWidget->isVisible()), Flag(AWidget->isEnabled()))
                                .arg(g.x())
                                .arg(g.y())
                                .arg(g.width())
                                .arg(g.height());
    if (AWidget->isWindow())
        line += QStringLiteral(" title=\"%1\"").arg(OneLine(AWidget->windowTitle()));
    QString text;
    if (TextOf(AWidget, text))
        line += QStringLiteral(" text=\"%1\"").arg(OneLine(text));
    if (auto* button = qobject_cast<QAbstractButton*>(AWidget); button && button->isCheckable())
        line += QStringLiteral(" checked=%1").arg(Flag(button->isChecked()));
    int rows = 0;
    if (RowsOf(AWidget, rows))
        line += QStringLiteral(" rows=%1").arg(rows);
    if (TextClipped(AWidget))
        line += QStringLiteral(" clipped=1");
    if (auto* header = qobject_cast<QHeaderView*>(AWidget))
        if (const QStringList sections = ClippedSections(header); !sections.isEmpty())
            line += QStringLiteral(" clippedSections=\"%1\"").arg(sections.join(QStringLiteral(" | ")));
    // painting switched off here (not by an ancestor): the widget shows
    // whatever was on the screen before. (A table switches its row header's
    // off itself while rows go, until it lays its rows out again.)
    if (!AWidget->updatesEnabled() && (AWidget->isWindow() || AWidget->parentWidget()->updatesEnabled()) &&
        !qobject_cast<QHeaderView*>(AWidget))
        line += QStringLiteral(" updates=0");
    ALines << line;
    // A tree widget is an item view as well, so it has to be asked for before the general branch.
    // That branch is limited to tables, trees and lists because a header is an item view too and
    // would otherwise repeat the model's rows.
    if (auto* tree = qobject_cast<QTreeWidget*>(AWidget))
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            DumpNodes(tree->topLevelItem(i), ADepth + 1, ALines);
    else if (auto* view = qobject_cast<QAbstractItemView*>(AWidget);
             view && view->model() &&
             (qobject_cast<QTableView*>(AWidget) || qobject_cast<QTreeView*>(AWidget) ||
              qobject_cast<QListView*>(AWidget)))
        DumpModelRows(*view, view->rootIndex(), ADepth + 1, ALines);
    else if (auto* edit = qobject_cast<QTextEdit*>(AWidget)) {
        DumpTables(edit->document()->rootFrame(), ADepth + 1, ALines);
        DumpPictures(*edit->document(), ADepth + 1, ALines);
    }
    if (qobject_cast<QMenuBar*>(AWidget) || qobject_cast<QToolBar*>(AWidget) || qobject_cast<QMenu*>(AWidget))
        DumpActions(AWidget->actions(), ADepth + 1, ALines);
    // The order is that of the parent's child list, which raising or lowering a widget changes; it
    // need not match the layout on screen.
    for (QObject* child : AWidget->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // menus and other windows of their own are listed through their actions
        if (widget && !widget->isWindow())
            DumpWidget(widget, ADepth + 1, ALines);
    }
}

// Answers every dialog of the run after capturing it.
class TRunAnswerer : public IqvDialogAnswerer {
public:
    // The run owns this object and is held by reference, so the run must outlive it.
    explicit TRunAnswerer(TEndToEndRun& ARun) : FRun(ARun) {}

    // Picks the most cautious button offered: Cancel before No, and the default only when neither
    // is there. Yes, No and Cancel give Cancel even if Yes is the default; a box with OK alone
    // gives its default button.
    bool AnswerMessageBox(const TqvMessageBoxRequest& ARequest, TModalResult& AResult) override
    {
        FRun.Log(QStringLiteral("MessageBox ") + OneLine(ARequest.Text));
        TMsgDlgBtn button = ARequest.DefaultButton;
        if (ARequest.Buttons.contains(TMsgDlgBtn::mbCancel))
            button = TMsgDlgBtn::mbCancel;
        else if (ARequest.Buttons.contains(TMsgDlgBtn::mbNo))
            button = TMsgDlgBtn::mbNo;
        AResult = ModalResultOf(button);
        return true;
    }
    bool AnswerModalForm(QDialog& AForm, TModalResult& AResult) override
    {
        QString name = AForm.objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(AForm.metaObject()->className());
        // The variable holds names separated by commas, compared exactly, including case and
        // blanks. Returning false tells the caller that no answer was given.
        if (qEnvironmentVariable("PIM_E2E_LEAVE_OPEN").split(QLatin1Char(','), Qt::SkipEmptyParts).contains(name)) {
            // Shown as to a person, who does not answer.
            FRun.Log(QStringLiteral("Shown ") + name);
            return false;
        }
        // The form is shown without a modal loop, only long enough to be laid out and captured,
        // and hidden again before the answer. The result is Cancel, so a step cannot rely on a
        // form having been accepted.
        AForm.show();
        QCoreApplication::processEvents();
        FRun.Capture(&AForm, name);
        AForm.hide();
        FRun.Log(QStringLiteral("Dialog ") + name);
        AResult = mrCancel;
        return true;
    }
    // These dialogs are only logged and declined, with no picture or dump. The log names the
    // class, since no object name is asked for.
    bool AnswerCommonDialog(TqvCommonDialog& ADialog, bool& AAccepted) override
    {
        FRun.Log(QStringLiteral("Dialog ") + QString::fromLatin1(ADialog.metaObject()->className()));
        AAccepted = false;
        return true;
    }
    // The directory parameter is left untouched, because nothing is chosen.
    bool AnswerSelectDirectory(const QString& /*ACaption*/, const QString& /*ARoot*/, QString& /*ADirectory*/,
                               bool& AChosen) override
    {
        FRun.Log(QStringLiteral("Dialog SelectDirectory"));
        AChosen = false;
        return true;
    }

private:
    TEndToEndRun& FRun;
};

} // namespace

// An empty result means that no run was asked for; RecordQtWarnings and StartIfRequested both do
// nothing then.
QString TEndToEndRun::RequestedOutputFolder()
{
    return qEnvironmentVariable("PIM_E2E_OUTPUT");
}

namespace {

// The handler that was active before ours, set by RecordQtWarnings. It may be null, so it is
// tested before each call.
QtMessageHandler PreviousMessageHandler = nullptr;

void RecordingMessageHandler(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage)
{
    // Debug and info messages skip the log but are still passed on below.
    if (AType == QtWarningMsg || AType == QtCriticalMsg || AType == QtFatalMsg) {
        QFile log(QDir(TEndToEndRun::RequestedOutputFolder()).filePath(QStringLiteral("qt-warnings.log")));
        // Warnings can arrive before the run's constructor has created the folder, so it is
        // created here as well. The file is opened and closed per message, which keeps earlier
        // lines even if the program ends abruptly.
        QDir().mkpath(TEndToEndRun::RequestedOutputFolder());
        if (log.open(QIODevice::Append | QIODevice::Text))
            log.write((OneLine(AMessage) + QLatin1Char('\n')).toUtf8());
    }
    if (PreviousMessageHandler)
        PreviousMessageHandler(AType, AContext, AMessage);
}

} // namespace

// Gives painting at least 100 milliseconds in four rounds of 25. The pauses let short timers come
// due, and the last pass after the loop handles what arrived during the final pause.
void TEndToEndRun::SettlePainting()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QThread::msleep(25);
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// The condition is tested before the deadline, so a wait of 0 still tests it once, and a condition
// met during the last round counts as success. Events are handled between the tests, so widgets
// may change or vanish meanwhile; conditions have to allow for that.
bool TEndToEndRun::WaitUntil(const std::function<bool()>& ACondition, int AMilliseconds)
{
    const QDeadlineTimer deadline(AMilliseconds);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QThread::msleep(10);
    }
    return true;
}

// Call this once only. A second call would get our own handler back as the previous one, and each
// message would then call itself without end.
void TEndToEndRun::RecordQtWarnings()
{
    if (RequestedOutputFolder().isEmpty())
        return;
    // The log is only ever appended to, so the one left by an earlier run has to go first.
    QFile::remove(QDir(RequestedOutputFolder()).filePath(QStringLiteral("qt-warnings.log")));
    PreviousMessageHandler = qInstallMessageHandler(&RecordingMessageHandler);
}

// The run becomes a child of the main form, which deletes it; callers must not. The result is null
// when no folder is set or there is no form.
TEndToEndRun* TEndToEndRun::StartIfRequested(TMainForm* AMainForm)
{
    const QString folder = RequestedOutputFolder();
    if (folder.isEmpty() || !AMainForm)
        return nullptr;
    QString steps = qEnvironmentVariable("PIM_E2E_STEPS");
    if (steps.isEmpty())
        steps = QStringLiteral("MainWindow");
    QStringList names;
    // "none" in any letter case leaves the list empty: events are logged and dialogs answered, but
    // no step runs and the form is not closed by the run. Otherwise "MainWindow, Other" gives two
    // names, with the blank trimmed.
    if (steps.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0)
        for (const QString& name : steps.split(QLatin1Char(','), Qt::SkipEmptyParts))
            names << name.trimmed();
    return new TEndToEndRun(AMainForm, folder, names);
}

// A name is held once. Registering it again replaces the step where it stands, so the order of
// StepNames stays the same.
void TEndToEndRun::RegisterStep(const QString& AName, TStep AStep)
{
    for (auto& step : Steps())
        if (step.first == AName) {
            step.second = std::move(AStep);
            return;
        }
    Steps().append({AName, std::move(AStep)});
}

QStringList TEndToEndRun::StepNames()
{
    QStringList names;
    for (const auto& step : Steps())
        names << step.first;
    return names;
}

TEndToEndRun::TEndToEndRun(TMainForm* AMainForm, const QString& AOutputFolder, const QStringList& ASteps)
    : QObject(AMainForm), FMainForm(AMainForm), FOutputFolder(AOutputFolder), FSteps(ASteps)
{
    QDir().mkpath(FOutputFolder);
    // Log appends, so the file must be removed before the first line of this run is written.
    QFile::remove(QDir(FOutputFolder).filePath(QStringLiteral("events.log")));
    FAnswerer = std::make_unique<TRunAnswerer>(*this);
    TqvDialogAnswers::SetAnswerer(FAnswerer.get());
    // The steps are queued rather than called, so they start from the event loop after the form
    // has finished sending its signal, not in the middle of its start-up.
    connect(AMainForm, &TMainForm::FirstPageShown, this, [this] {
        Log(QStringLiteral("FirstPageShown"));
        if (!FSteps.isEmpty())
            QMetaObject::invokeMethod(this, &TEndToEndRun::RunSteps, Qt::QueuedConnection);
    });
    connect(AMainForm, &TMainForm::BroughtToFront, this, [this] { Log(QStringLiteral("BroughtToFront")); });
    connect(AMainForm, &TMainForm::ShutDownDone, this, [this] { Log(QStringLiteral("ShutDown")); });
}

TEndToEndRun::~TEndToEndRun()
{
    // The answerer is registered as a plain pointer and destroyed together with this object, so it
    // must be withdrawn here. One that somebody else has set in the meantime is left in place.
    if (TqvDialogAnswers::Answerer() == FAnswerer.get())
        TqvDialogAnswers::SetAnswerer(nullptr);
}

TMainForm* TEndToEndRun::MainForm() const
{
    return FMainForm;
}

void TEndToEndRun::RunSteps()
{
    for (const QString& name : FSteps) {
        if (!FMainForm)
            return;
        Log(QStringLiteral("Step ") + name);
        TStep step;
        // The name must match exactly, including case. The step is copied out of the list, so it
        // may register steps while it runs without pulling away the function being executed.
        for (const auto& entry : Steps())
            if (entry.first == name)
                step = entry.second;
        try {
            // An unknown name is treated like a step that fails: it leaves a "Failed" line in the
            // log. Since everything is caught, the remaining steps still run and the form is
            // closed at the end.
            if (!step)
                throw Exception(QStringLiteral("No such step"));
            step(*this);
        } catch (...) {
            Log(QStringLiteral("Failed %1: %2").arg(name, OneLine(ErrorMessageOf(std::current_exception()))));
        }
        QCoreApplication::processEvents();
    }
    if (FMainForm)
        FMainForm->close();
}

// Writes the picture and the dump under the given name, replacing those of an earlier capture with
// that name.
void TEndToEndRun::Capture(QWidget* AWindow, const QString& AName)
{
    if (!AWindow)
        return;
    // A window just shown or a page just switched to may not be laid out yet
    // on a busy machine: its texts get the time to find their room. One that
    // stays cut off is captured after the wait, and its dump says so.
    const QPointer<QWidget> window(AWindow);
    // Handling events may destroy the window. The guarded pointer turns null then, which ends the
    // wait at once and leaves the capture without files or a log line.
    WaitUntil([&] { return !window || !CutsOffAText(window); }, 5000);
    if (!window)
        return;
    const QDir folder(FOutputFolder);
    AWindow->grab().save(folder.filePath(AName + QStringLiteral(".png")), "PNG");
    // The dump is written to a temporary file and takes its real name only on commit, so a reader
    // never meets a half-written one.
    QSaveFile dump(folder.filePath(AName + QStringLiteral(".txt")));
    if (dump.open(QIODevice::WriteOnly | QIODevice::Text)) {
        dump.write(DumpWidgetTree(AWindow).toUtf8());
        dump.commit();
    }
    // Logged after both files have been dealt with, so whoever follows the log does not look for
    // them too early. The line does not tell whether saving succeeded.
    Log(QStringLiteral("Capture ") + AName);
}

void TEndToEndRun::Log(const QString& ALine)
{
    // Opened and closed for each line, so the log can be followed while the program runs. The line
    // is written as it comes; callers pass foreign texts through OneLine to keep one event on one
    // line.
    QFile log(QDir(FOutputFolder).filePath(QStringLiteral("events.log")));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((ALine + QLatin1Char('\n')).toUtf8());
}

// A null window gives just a line break.
QString DumpWidgetTree(QWidget* AWindow)
{
    QStringList lines;
    if (AWindow)
        DumpWidget(AWindow, 0, lines);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

#include "moc_EndToEndRun.cpp"
