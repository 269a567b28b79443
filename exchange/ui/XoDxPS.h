#pragma once

// Prints, previews and sets up the pages of a component of the user
// interface (in practice the calendar's scheduler view) through one
// component printer shared by the whole program. The printer keeps a report
// link per component with its page settings, so a page setup applies to the
// later prints of the same component. The scheduler view prints through its
// own paint path onto the printer's painter; a list (a grid's table or tree
// view, a tree list) prints as a table of its shown columns with their
// captions on every page and all its rows over as many pages as they need;
// any other widget prints its own rendering, scaled to the page.

#include <QFont>
#include <QPageLayout>

class QObject;
class QPrinter;
class TSchedulerView;

class TXoDxPS {
public:
    TXoDxPS() = delete;

    // Each does nothing for no component.
    // The page-setup dialog of the component's report link.
    static void PageSetup(QObject* AComponent);
    // Prints the component at once, without a print dialog.
    static void Print(QObject* AComponent);
    // The modal preview window of the component's report link.
    static void PrintPreview(QObject* AComponent);

    // Whether the shared printer has a report link for the component.
    static bool HasReportLink(QObject* AComponent);
    // The page settings of the component's link (the printer's defaults when
    // it has none yet).
    static QPageLayout PageLayoutOf(QObject* AComponent);
    // Frees the shared component printer and its links (program end; tests).
    static void FreeComponentPrinter();

    // Draws the component onto APrinter with AFont (the link's font); a
    // scheduler under its heading, a list as a table.
    static void PaintComponent(QObject* AComponent, QPrinter& APrinter, const QFont& AFont);
    // The heading of a printed scheduler: what its days are in its view kind
    // (the day; the first and last day; the month; the year).
    static QString SchedulerHeading(const TSchedulerView& AScheduler);
};
