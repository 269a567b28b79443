#pragma once

// What the main window's print, preview, page-setup and report commands use
// of the layers above the shell: the rich-text editor's printing, the
// scheduler's report, the report builder and the HTML print system, the
// report sources of the calendar and Today pages, and the refresh of the
// desktop notes. Those layers fill this
// registry from their registration functions; a command whose service is not
// registered stays disabled. Tests install fakes and put the registry back.

#include "DataSetSource.h"
#include "Object.h"
#include "XoTypes.h"
#include "qvTypes.h"

#include <QString>

#include <functional>
#include <memory>

class IqvDBRichViewEdit;
class IWorkPageForm;
class QObject;
class QWidget;

// What a report is made for.
enum class TReportMode { rmPrint, rmPreview, rmExport };
// Which of the three print commands runs.
enum class TPrintCommand { pcPrint, pcPreview, pcPageSetup };

// The source of a report: PrepareReportSource fills it, FreeReportSource
// releases what was made for it (Temporary).
struct TReportSource {
    int32_t InfoTypeID = NullID;
    QString Title;
    TIntegerDynArray SelectedRecordIDs;
    QString GridViewSetting;
    IDataSetSourcePtr DataSetSource;
    // The record list over DataSetSource that the report's "current view"
    // lists (a view data set), when the source has one; not owned.
    TObject* ViewDataSet = nullptr;
    int32_t CurrFolderID = NullID;
    // The data set and the like made for this report only.
    std::shared_ptr<void> Temporary;
};

class TMainCommandServices {
public:
    TMainCommandServices() = delete;

    // The rich-text editor that has the focus prints, previews or sets up its page.
    using TRichTextPrinter = std::function<void(IqvDBRichViewEdit* AEditor, TPrintCommand ACommand, QWidget* AOwner)>;
    static TRichTextPrinter SetRichTextPrinter(TRichTextPrinter AValue);
    static const TRichTextPrinter& RichTextPrinter();

    // The scheduler report prints the component of the calendar page when it
    // is a scheduler; false when it is not one.
    using TSchedulerPrinter = std::function<bool(QObject* AComponent, TPrintCommand ACommand, QWidget* AOwner)>;
    static TSchedulerPrinter SetSchedulerPrinter(TSchedulerPrinter AValue);
    static const TSchedulerPrinter& SchedulerPrinter();

    // Fills the source of a report on a page that is not a record list (the
    // calendar and Today pages). False: the user cancelled, the command ends
    // without a message.
    using TPageReportSourcePreparer =
        std::function<bool(IWorkPageForm* APage, TReportMode AMode, TReportSource& ASource, QWidget* AOwner)>;
    static TPageReportSourcePreparer SetPageReportSourcePreparer(TPageReportSourcePreparer AValue);
    static const TPageReportSourcePreparer& PageReportSourcePreparer();

    // The report builder: the HTML of the report over the source, or empty
    // text when it made none.
    using TReportBuilder = std::function<QString(const TReportSource& ASource, QWidget* AOwner)>;
    static TReportBuilder SetReportBuilder(TReportBuilder AValue);
    static const TReportBuilder& ReportBuilder();

    // The HTML print system: prints or previews a report, or sets up the page.
    using THtmlPrinter = std::function<void(TPrintCommand ACommand, const QString& AHtml, QWidget* AOwner)>;
    static THtmlPrinter SetHtmlPrinter(THtmlPrinter AValue);
    static const THtmlPrinter& HtmlPrinter();

    // The spell checker's options dialog (Tools > Spelling Options).
    using TSpellingOptions = std::function<void(QWidget* AOwner)>;
    static TSpellingOptions SetSpellingOptions(TSpellingOptions AValue);
    static const TSpellingOptions& SpellingOptions();

    // Empties the recycle bin of every record kind (Tools > Empty Recycle
    // Bin), all or nothing; raises what went wrong.
    using TRecycleBinEmptier = std::function<void()>;
    static TRecycleBinEmptier SetRecycleBinEmptier(TRecycleBinEmptier AValue);
    static const TRecycleBinEmptier& RecycleBinEmptier();

    // Rebuilds the desktop notes' windows from the data file, after an import
    // or a synchronisation changed the records behind them.
    using TDesktopStickyNotesRefresher = std::function<void()>;
    static TDesktopStickyNotesRefresher SetDesktopStickyNotesRefresher(TDesktopStickyNotesRefresher AValue);
    static const TDesktopStickyNotesRefresher& DesktopStickyNotesRefresher();
};
