/*
 * Prints, previews and sets up pages for one interface component at a time. Each operation first
 * fetches the component's report link, which lives in a printer object shared by the program,
 * refreshes its font, and loads its page layout into a QPrinter made for that call. PaintComponent
 * then draws by kind: a scheduler through its own paint method, a list through TListReport,
 * another widget by rendering it in slices. The layout is the part of a link that carries over
 * from one operation to the next, and a link is dropped once its component has been destroyed.
 */
#include "XoDxPS.h"

#include "Format.h"
#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "OptionsForms.h"
#include "SchedulerView.h"
#include "XoMultiLang.h"
#include "qvCxGrid.h"
#include "qvPrintDialogs.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// What the printer keeps for one component.
struct TReportLink {
    // Becomes null when the component is destroyed, which is how FindLink recognises a dead link.
    QPointer<QObject> Component;
    // The plain address FindLink compares. It is never dereferenced, and it identifies the
    // component only after dead links have been removed.
    QObject* Key = nullptr;
    QPageLayout PageLayout;
    QFont Font;
};

// Owns the report links, at most one per living component.
class TComponentPrinter {
public:
    TReportLink* FindLink(QObject* AComponent)
    {
        // links of components that are gone go first: another object may
        // have its address now
        std::erase_if(FLinks, [](const std::unique_ptr<TReportLink>& ALink) { return !ALink->Component; });
        // A linear search; every link left here has a living component, so an equal address means
        // the same object.
        for (const auto& link : FLinks)
            if (link->Key == AComponent)
                return link.get();
        return nullptr;
    }

    TReportLink& AddLink(QObject* AComponent)
    {
        // Asking twice for one component gives the same link, so its stored page layout survives.
        if (TReportLink* link = FindLink(AComponent))
            return *link;
        auto link = std::make_unique<TReportLink>();
        link->Component = AComponent;
        link->Key = AComponent;
        // A new link starts with the page layout of a freshly made printer; PageSetup and
        // PrintPreview may replace it later.
        link->PageLayout = QPrinter(QPrinter::ScreenResolution).pageLayout();
        FLinks.push_back(std::move(link));
        return *FLinks.back();
    }

private:
    // Held by pointer so that a TReportLink reference stays valid when the vector grows. It ends
    // when FindLink drops the link or the printer is freed.
    std::vector<std::unique_ptr<TReportLink>> FLinks;
};

// The slot is empty before the first operation and again after FreeComponentPrinter. HasReportLink
// and PageLayoutOf read it directly, so that a mere question does not create the printer.
std::unique_ptr<TComponentPrinter>& PrinterSlot()
{
    static std::unique_ptr<TComponentPrinter> printer;
    return printer;
}

TComponentPrinter& ComponentPrinter()
{
    std::unique_ptr<TComponentPrinter>& slot = PrinterSlot();
    // After FreeComponentPrinter the next operation comes through here again and registers the
    // routine once more; the extra call at program end finds an empty slot and does nothing.
    if (!slot) {
        slot = std::make_unique<TComponentPrinter>();
        // freed with the application, before the statics go
        qAddPostRoutine(&TXoDxPS::FreeComponentPrinter);
    }
    return *slot;
}

// Steps 1 to 3 of every operation: the printer, the component's link and its font.
TReportLink& PrepareLink(QObject* AComponent)
{
    TReportLink& link = ComponentPrinter().AddLink(AComponent);
    const auto* widget = qobject_cast<QWidget*>(AComponent);
    // A component that is no widget has no font of its own and starts from the application's
    // default. The link's font is set anew on each operation, so a changed widget font shows in
    // the next print.
    const QFont current = widget ? widget->font() : QFont();
    // the calendar font stays as the scheduler shows it; other components
    // take the record list's font
    link.Font = qobject_cast<TSchedulerView*>(AComponent) ? current : TOptionsForms::RecordListFont(current);
    return link;
}

// Must run before the page setup dialog, the painting or the preview, since each QPrinter is new
// and knows nothing of earlier settings.
void SetUpPrinter(QPrinter& APrinter, const TReportLink& ALink)
{
    APrinter.setPageLayout(ALink.PageLayout);
}

// The list widget that shows a component's rows in columns: the component
// itself, or the shown view of a grid; nullptr when it has no columns (a card
// view, a widget that is no list).
QAbstractItemView* ColumnListOf(QObject* AComponent)
{
    // For a grid this cast is overruled below: its active view decides, and a grid without one
    // counts as having no columns. PaintComponent then falls back to rendering the widget.
    auto* view = qobject_cast<QAbstractItemView*>(AComponent);
    if (auto* grid = qobject_cast<TqvGrid*>(AComponent))
        view = grid->ActiveView() ? grid->ViewWidget(grid->ActiveView()) : nullptr;
    if (!view || !view->model())
        return nullptr;
    // Only tables and trees are accepted, because TListReport needs their headers and casts to one
    // of these two types.
    if (qobject_cast<QTableView*>(view) || qobject_cast<QTreeView*>(view))
        return view;
    return nullptr;
}

// A list printed as a table: its shown columns in their order and with their
// widths (narrowed together when wider than the page), the column captions
// at the top of every page, and all its rows as the list has them (a tree's
// expanded nodes, indented), as many to a page as fit.
class TListReport {
public:
    TListReport(QAbstractItemView* AView, const QFont& AFont) : FView(AView), FFont(AFont)
    {
        FModel = AView->model();
        QHeaderView* header = ColumnHeaderOf(AView);
        // Walks the visual positions, so columns the user has moved print in the order shown,
        // while the logical number kept is the one the model understands.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (logical < 0 || header->isSectionHidden(logical) || header->sectionSize(logical) <= 0)
                continue;
            FColumns.push_back({logical, header->sectionSize(logical)});
        }
        CollectRows();
    }

    void Print(QPainter& APainter, QPrinter& APrinter, const QRect& APage)
    {
        // With every column hidden there is nothing to lay out, and the page stays blank.
        if (FColumns.empty())
            return;
        // the widths as the screen has them, narrowed to the page
        int total = 0;
        for (const TColumn& column : FColumns)
            total += column.Width;
        // Columns of 300 and 500 on a page 600 wide give 600 / 800 = 0.75, so they print 225 and
        // 375 wide. A list that already fits keeps its widths and is not stretched.
        const double scale = total > APage.width() ? double(APage.width()) / total : 1.0;
        std::vector<int> lefts;
        int left = APage.left();
        for (TColumn& column : FColumns) {
            lefts.push_back(left);
            // Cutting to whole pixels keeps the sum within the page; the minimum of 1 keeps a very
            // narrow column from vanishing.
            column.PrintedWidth = qMax(1, int(column.Width * scale));
            left += column.PrintedWidth;
        }
        const int right = left;

        QFont headerFont = FFont;
        headerFont.setBold(true);
        // Metrics are taken for the printer, not the screen, so heights match what is drawn. A
        // font 16 high gives a padding of 4 and rows 24 high.
        const int padding = qMax(2, QFontMetrics(FFont, &APrinter).height() / 4);
        const int rowHeight = QFontMetrics(FFont, &APrinter).height() + 2 * padding;
        const int headerHeight = QFontMetrics(headerFont, &APrinter).height() + 2 * padding;
        // Tables have no nesting, so their indent is 0 and the depth has no effect.
        const int indent = qobject_cast<QTreeView*>(FView) ? qobject_cast<QTreeView*>(FView)->indentation() : 0;
        // With 24 for captions and rows on a page 1000 high, 976 / 24 gives 40 rows. The minimum
        // of 1 makes each page take a row even on a tiny page; without it the loop below would
        // never end.
        const int rowsPerPage = qMax(1, (APage.height() - headerHeight) / rowHeight);

        size_t row = 0;
        // The test comes last so that an empty list still prints one page with its captions.
        do {
            if (row > 0)
                APrinter.newPage();
            int top = APage.top();
            // the column captions
            APainter.setFont(headerFont);
            APainter.fillRect(QRect(APage.left(), top, right - APage.left(), headerHeight), QColor(0xE8, 0xE8, 0xE8));
            for (size_t i = 0; i < FColumns.size(); ++i) {
                const QRect cell(lefts[i], top, FColumns[i].PrintedWidth, headerHeight);
                const QString caption = FModel->headerData(FColumns[i].Logical, Qt::Horizontal).toString();
                DrawText(APainter, cell.adjusted(padding, 0, -padding, 0), caption, Qt::AlignLeft | Qt::AlignVCenter);
                APainter.drawRect(cell);
            }
            top += headerHeight;
            // the rows of this page
            APainter.setFont(FFont);
            for (int onPage = 0; onPage < rowsPerPage && row < FRows.size(); ++onPage, ++row) {
                for (size_t i = 0; i < FColumns.size(); ++i) {
                    const QRect cell(lefts[i], top, FColumns[i].PrintedWidth, rowHeight);
                    // Only the content is padded and indented; the frame is drawn from the full
                    // cell, so the grid lines stay aligned in a tree.
                    QRect content = cell.adjusted(padding, 0, -padding, 0);
                    if (i == 0)
                        content.setLeft(qMin(content.right(), content.left() + FRows[row].Depth * indent));
                    // Rows are stored by their index in column 0; the other columns are reached as
                    // its siblings.
                    DrawCell(APainter, content, FRows[row].Index.siblingAtColumn(FColumns[i].Logical));
                    APainter.drawRect(cell);
                }
                top += rowHeight;
            }
        } while (row < FRows.size());
    }

private:
    struct TColumn {
        // The model's column number, which stays the same wherever the column is moved.
        int Logical;
        int Width;
        // Filled in by Print, since it depends on the page width.
        int PrintedWidth = 0;
    };
    // Holds a plain QModelIndex, which is valid only until the model changes. Build the report and
    // print it in one go, as PaintComponent does.
    struct TRow {
        QModelIndex Index;
        int Depth;
    };

    void CollectRows()
    {
        const QModelIndex root = FView->rootIndex();
        if (auto* tree = qobject_cast<QTreeView*>(FView)) {
            // the nodes in the order shown, children only under expanded nodes
            for (QModelIndex index = FModel->index(0, 0, root); index.isValid(); index = tree->indexBelow(index)) {
                // Counts the ancestors below the view's root: a top-level node gets 0, its child
                // 1, its grandchild 2.
                int depth = 0;
                for (QModelIndex parent = index.parent(); parent.isValid() && parent != root; parent = parent.parent())
                    ++depth;
                FRows.push_back({index, depth});
            }
            return;
        }
        auto* table = qobject_cast<QTableView*>(FView);
        QHeaderView* rows = table->verticalHeader();
        for (int visual = 0; visual < FModel->rowCount(root); ++visual) {
            // Rows can be moved through the vertical header as columns can, so the visual position
            // is translated before the model is asked.
            const int logical = rows->logicalIndex(visual);
            if (logical < 0 || table->isRowHidden(logical))
                continue;
            FRows.push_back({FModel->index(logical, 0, root), 0});
        }
    }

    // Fills the cell from left to right: check box, icon, text. ARect is a copy whose left edge
    // moves past each part drawn, so the text gets what remains.
    void DrawCell(QPainter& APainter, QRect ARect, const QModelIndex& AIndex)
    {
        if (!AIndex.isValid())
            return;
        // Box and icon are as tall as a text line but leave a pixel free above and below in a low
        // cell. In a cell too low for that, side is not positive and both are left out.
        const int side = qMin(ARect.height() - 2, APainter.fontMetrics().height());
        const QVariant check = FModel->data(AIndex, Qt::CheckStateRole);
        if (check.isValid() && side > 0) {
            const QRect box(ARect.left(), ARect.center().y() - side / 2, side, side);
            APainter.drawRect(box);
            // A partly checked item gets the same tick as a checked one.
            if (check.toInt() != Qt::Unchecked) {
                const QRect mark = box.adjusted(side / 5, side / 5, -side / 5, -side / 5);
                APainter.drawLine(mark.left(), mark.center().y(), mark.center().x(), mark.bottom());
                APainter.drawLine(mark.center().x(), mark.bottom(), mark.right(), mark.top());
            }
            ARect.setLeft(box.right() + 4);
        }
        const QVariant decoration = FModel->data(AIndex, Qt::DecorationRole);
        QIcon icon;
        if (decoration.canConvert<QIcon>())
            icon = decoration.value<QIcon>();
        else if (decoration.canConvert<QPixmap>())
            icon = QIcon(decoration.value<QPixmap>());
        if (!icon.isNull() && side > 0) {
            icon.paint(&APainter, QRect(ARect.left(), ARect.center().y() - side / 2, side, side));
            ARect.setLeft(ARect.left() + side + 4);
        }
        const QVariant alignment = FModel->data(AIndex, Qt::TextAlignmentRole);
        // Only the horizontal part of the model's alignment is used; text is always centred
        // vertically to line up with the box and icon.
        const Qt::Alignment align =
            alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
        DrawText(APainter, ARect, FModel->data(AIndex, Qt::DisplayRole).toString(),
                 (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }

    static void DrawText(QPainter& APainter, const QRect& ARect, const QString& AText, Qt::Alignment AAlign)
    {
        // Padding can use up a narrow cell: a column printed 6 wide with a padding of 4 on both
        // sides leaves -2.
        if (ARect.width() <= 0)
            return;
        // one line, cut to the cell
        QString line = AText;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString shown = APainter.fontMetrics().elidedText(line, Qt::ElideRight, ARect.width());
        APainter.drawText(ARect, int(AAlign) | Qt::TextSingleLine, shown);
    }

    // The view and its model are borrowed and must outlive the report.
    QAbstractItemView* FView;
    QAbstractItemModel* FModel;
    QFont FFont;
    std::vector<TColumn> FColumns;
    std::vector<TRow> FRows;
};

} // namespace

void TXoDxPS::PageSetup(QObject* AComponent)
{
    if (!AComponent)
        return;
    TReportLink& link = PrepareLink(AComponent);
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, link);
    auto* parent = qobject_cast<QWidget*>(AComponent);
    // The printer ends with this call, so the new layout reaches later prints only by this copy
    // into the link, made when the dialog reports success.
    if (TPrintDialogs::Sole().ExecPageSetupDialog(printer, parent ? parent->window() : nullptr))
        link.PageLayout = printer.pageLayout();
}

void TXoDxPS::Print(QObject* AComponent)
{
    if (!AComponent)
        return;
    TReportLink& link = PrepareLink(AComponent);
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, link);
    // Comes after the link's layout has been set, so PreparePrinter receives a printer that
    // already carries it.
    TPrintDialogs::Sole().PreparePrinter(printer);
    PaintComponent(AComponent, printer, link.Font);
}

void TXoDxPS::PrintPreview(QObject* AComponent)
{
    if (!AComponent)
        return;
    TReportLink& link = PrepareLink(AComponent);
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, link);
    TPrintDialogs::Sole().PreparePrinter(printer);
    // The component may be destroyed while the modal preview is open, and its link dropped with
    // it. Hence the guarded pointer, the copied font, and the fresh FindLink afterwards instead of
    // the reference above.
    QPointer<QObject> component(AComponent);
    const QFont font = link.Font;
    auto* parent = qobject_cast<QWidget*>(AComponent);
    TPrintDialogs::Sole().ExecPreviewDialog(printer, parent ? parent->window() : nullptr,
                                            [component, font](QPrinter* APrinter) {
                                                if (component)
                                                    PaintComponent(component, *APrinter, font);
                                            });
    // the preview may change the page settings
    if (component)
        if (TReportLink* kept = ComponentPrinter().FindLink(component))
            kept->PageLayout = printer.pageLayout();
}

bool TXoDxPS::HasReportLink(QObject* AComponent)
{
    // FindLink also drops dead links, so this question can shrink the list.
    return PrinterSlot() && AComponent && PrinterSlot()->FindLink(AComponent);
}

QPageLayout TXoDxPS::PageLayoutOf(QObject* AComponent)
{
    if (TReportLink* link = PrinterSlot() && AComponent ? PrinterSlot()->FindLink(AComponent) : nullptr)
        return link->PageLayout;
    return QPrinter(QPrinter::ScreenResolution).pageLayout();
}

void TXoDxPS::FreeComponentPrinter()
{
    // Ends every link and with it the stored page layouts; on an empty slot it does nothing.
    PrinterSlot().reset();
}

QString TXoDxPS::SchedulerHeading(const TSchedulerView& AScheduler)
{
    const std::vector<int32_t>& days = AScheduler.Days();
    // Must come before the search below, whose results are dereferenced and would point past the
    // end of an empty list.
    if (days.empty())
        return QString();
    // The days need not be sorted, so both ends are searched for.
    const auto [first, last] = std::minmax_element(days.begin(), days.end());
    const TDateTime from = static_cast<TDateTime>(*first);
    const TDateTime to = static_cast<TDateTime>(*last);
    const QString longDate = FormatSettings().LongDateFormat;
    switch (AScheduler.ViewKind()) {
    // A month view can begin in the month before. For 42 days from 29 January, 41 / 2 = 20 days
    // are added, and 18 February gives the right month.
    case TSchedulerViewKind::svkMonth:
        // the month the weeks shown are around
        return FormatDateTime(QStringLiteral("mmmm yyyy"), static_cast<TDateTime>(*first + (*last - *first) / 2));
    case TSchedulerViewKind::svkYear:
        return FormatDateTime(QStringLiteral("yyyy"), from);
    default:
        if (*first == *last)
            return FormatDateTime(longDate, from);
        return Format(TXoRSStore::Sole()->DateRangeFmt(), FormatDateTime(longDate, from),
                      FormatDateTime(longDate, to));
    }
}

void TXoDxPS::PaintComponent(QObject* AComponent, QPrinter& APrinter, const QFont& AFont)
{
    QPainter painter;
    if (!painter.begin(&APrinter))
        return;
    painter.setFont(AFont);
    // The painter's origin is already the corner of the printable area, so only the size is taken;
    // keeping the rectangle's own offset would count the margins twice.
    const QRect page(QPoint(0, 0), APrinter.pageRect(QPrinter::DevicePixel).size().toSize());
    if (auto* scheduler = qobject_cast<TSchedulerView*>(AComponent)) {
        // one page: the heading of what the view shows (the month, the
        // year...), then the days laid out for the paper below it
        QFont headingFont = AFont;
        headingFont.setBold(true);
        // A font sized in pixels reports a point size of -1 and gets a heading of 14; a 10 point
        // font gets 15.
        headingFont.setPointSizeF(AFont.pointSizeF() > 0 ? AFont.pointSizeF() * 1.5 : 14);
        painter.setFont(headingFont);
        const int headingHeight = QFontMetrics(headingFont, &APrinter).height() * 3 / 2;
        painter.drawText(QRect(page.left(), page.top(), page.width(), headingHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, SchedulerHeading(*scheduler));
        painter.setFont(AFont);
        scheduler->paint(&painter, page.adjusted(0, headingHeight, 0, 0));
    } else if (QAbstractItemView* list = ColumnListOf(AComponent)) {
        TListReport(list, AFont).Print(painter, APrinter, page);
    } else if (auto* widget = qobject_cast<QWidget*>(AComponent)) {
        // the widget as the screen shows it, scaled down to the page width
        // and continued on further pages
        const QSize size = widget->size();
        // An empty widget has nothing to show, and a zero width would be a divisor below.
        if (size.isEmpty()) {
            painter.end();
            return;
        }
        // A widget 1200 wide and 2000 high on a page of 600 by 800 is scaled by 0.5. Each page
        // then holds 800 / 0.5 = 1600 widget pixels, so slices start at 0 and 1600 and make two
        // pages.
        const double scale = qMin(1.0, double(page.width()) / size.width());
        const int sliceHeight = qMax(1, int(page.height() / scale));
        for (int top = 0; top < size.height(); top += sliceHeight) {
            if (top > 0)
                APrinter.newPage();
            // Scaling accumulates on a painter; without save and restore the second page would be
            // scaled by 0.25 in this example.
            painter.save();
            painter.scale(scale, scale);
            // The slice's top left corner lands on the target point, so each slice starts at the
            // top of its page.
            widget->render(&painter, QPoint(0, 0), QRegion(0, top, size.width(), sliceHeight),
                           QWidget::DrawChildren);
            painter.restore();
        }
    }
    painter.end();
}
