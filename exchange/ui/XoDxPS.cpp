#include "XoDxPS.h"

#include "Format.h"
#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "OptionsForms.h"
#include "SchedulerView.h"
#include "XoMultiLang.h"
#include "qvPrintDialogs.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// What the printer keeps for one component.
struct TReportLink {
    QPointer<QObject> Component;
    QObject* Key = nullptr;
    QPageLayout PageLayout;
    QFont Font;
};

class TComponentPrinter {
public:
    TReportLink* FindLink(QObject* AComponent)
    {
        // links of components that are gone go first: another object may
        // have its address now
        std::erase_if(FLinks, [](const std::unique_ptr<TReportLink>& ALink) { return !ALink->Component; });
        for (const auto& link : FLinks)
            if (link->Key == AComponent)
                return link.get();
        return nullptr;
    }

    TReportLink& AddLink(QObject* AComponent)
    {
        if (TReportLink* link = FindLink(AComponent))
            return *link;
        auto link = std::make_unique<TReportLink>();
        link->Component = AComponent;
        link->Key = AComponent;
        link->PageLayout = QPrinter(QPrinter::ScreenResolution).pageLayout();
        FLinks.push_back(std::move(link));
        return *FLinks.back();
    }

private:
    std::vector<std::unique_ptr<TReportLink>> FLinks;
};

std::unique_ptr<TComponentPrinter>& PrinterSlot()
{
    static std::unique_ptr<TComponentPrinter> printer;
    return printer;
}

TComponentPrinter& ComponentPrinter()
{
    std::unique_ptr<TComponentPrinter>& slot = PrinterSlot();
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
    const QFont current = widget ? widget->font() : QFont();
    // the calendar font stays as the scheduler shows it; other components
    // take the record list's font
    link.Font = qobject_cast<TSchedulerView*>(AComponent) ? current : TOptionsForms::RecordListFont(current);
    return link;
}

void SetUpPrinter(QPrinter& APrinter, const TReportLink& ALink)
{
    APrinter.setPageLayout(ALink.PageLayout);
}

} // namespace

void TXoDxPS::PageSetup(QObject* AComponent)
{
    if (!AComponent)
        return;
    TReportLink& link = PrepareLink(AComponent);
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, link);
    auto* parent = qobject_cast<QWidget*>(AComponent);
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
    PrinterSlot().reset();
}

QString TXoDxPS::SchedulerHeading(const TSchedulerView& AScheduler)
{
    const std::vector<int32_t>& days = AScheduler.Days();
    if (days.empty())
        return QString();
    const auto [first, last] = std::minmax_element(days.begin(), days.end());
    const TDateTime from = static_cast<TDateTime>(*first);
    const TDateTime to = static_cast<TDateTime>(*last);
    const QString longDate = FormatSettings().LongDateFormat;
    switch (AScheduler.ViewKind()) {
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
    const QRect page(QPoint(0, 0), APrinter.pageRect(QPrinter::DevicePixel).size().toSize());
    if (auto* scheduler = qobject_cast<TSchedulerView*>(AComponent)) {
        // one page: the heading of what the view shows (the month, the
        // year...), then the days laid out for the paper below it
        QFont headingFont = AFont;
        headingFont.setBold(true);
        headingFont.setPointSizeF(AFont.pointSizeF() > 0 ? AFont.pointSizeF() * 1.5 : 14);
        painter.setFont(headingFont);
        const int headingHeight = QFontMetrics(headingFont, &APrinter).height() * 3 / 2;
        painter.drawText(QRect(page.left(), page.top(), page.width(), headingHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, SchedulerHeading(*scheduler));
        painter.setFont(AFont);
        scheduler->paint(&painter, page.adjusted(0, headingHeight, 0, 0));
    } else if (auto* widget = qobject_cast<QWidget*>(AComponent)) {
        // the widget as the screen shows it, scaled down to the page width
        // and continued on further pages
        const QSize size = widget->size();
        if (size.isEmpty()) {
            painter.end();
            return;
        }
        const double scale = qMin(1.0, double(page.width()) / size.width());
        const int sliceHeight = qMax(1, int(page.height() / scale));
        for (int top = 0; top < size.height(); top += sliceHeight) {
            if (top > 0)
                APrinter.newPage();
            painter.save();
            painter.scale(scale, scale);
            widget->render(&painter, QPoint(0, 0), QRegion(0, top, size.width(), sliceHeight),
                           QWidget::DrawChildren);
            painter.restore();
        }
    }
    painter.end();
}
