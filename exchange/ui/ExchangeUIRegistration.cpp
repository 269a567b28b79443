/*
 * Connects the exchange windows and the printing code to the registries that the main program
 * calls through. Small adapter functions turn a TReportSource or a print command into the
 * arguments that the forms and print systems take. RegisterExchangeUIUnits fills the slots and
 * UnregisterExchangeUIUnits empties the same ones, so a slot added to one belongs in the other as
 * well.
 */
#include "ExchangeUIRegistration.h"

#include "ExchangeFormRegistry.h"
#include "ExportFrm.h"
#include "HasNewSoftVersionPromptFrm.h"
#include "ImportFrm.h"
#include "InfoViewDataSet.h"
#include "MainCommandServices.h"
#include "qvGridViewSetting.h"
#include "qvSoftUpdatesUI.h"
#include "SynchronizeFrm.h"
#include "TodayReportSource.h"
#include "NewsFrm.h"
#include "ReportBuilderFrm.h"
#include "SchedulerView.h"
#include "XoDxPS.h"
#include "qvHtmlPrintSystem.h"

#include <memory>

namespace {

// The record list the source's "current view" lists, when it has one.
TInfoViewDataSet* ViewDataSetOf(const TReportSource& ASource)
{
    // The view's own data set wins; the one behind DataSetSource is tried when the first is null
    // or of another type. The answer is null when neither is a TInfoViewDataSet.
    if (auto* dataSet = dynamic_cast<TInfoViewDataSet*>(ASource.ViewDataSet))
        return dataSet;
    return ASource.DataSetSource ? dynamic_cast<TInfoViewDataSet*>(ASource.DataSetSource->DataSet()) : nullptr;
}

bool ExecuteExport(const TReportSource& ASource, QWidget* AOwner)
{
    // Stays null when the source carries no grid settings. The form gets a bare pointer, and the
    // object lives here until Execute returns.
    std::unique_ptr<TGridViewSetting> grid;
    if (!ASource.GridViewSetting.isEmpty())
        grid = std::make_unique<TGridViewSetting>(QString(), ASource.GridViewSetting);
    TInfoViewDataSet* dataSet = ViewDataSetOf(ASource);
    return TExportForm::Execute(ASource.InfoTypeID, ASource.Title, AOwner, ASource.SelectedRecordIDs, grid.get(),
                                dataSet, ASource.CurrFolderID);
}

void CheckForUpdates(const QString& AURL, QWidget* AOwner)
{
    // the new-version window already open comes to the front instead
    if (THasNewSoftVersionPromptForm* prompt = THasNewSoftVersionPromptForm::Instance()) {
        prompt->show();
        prompt->raise();
        prompt->activateWindow();
        return;
    }
    TCheckForSoftUpdatesUI::ExecuteCheck(AURL, AOwner);
}

QString BuildReport(const TReportSource& ASource, QWidget* AOwner)
{
    // The same rule as in ExecuteExport: no settings text means a null grid, and the local object
    // outlives the call that uses it.
    std::unique_ptr<TGridViewSetting> grid;
    if (!ASource.GridViewSetting.isEmpty())
        grid = std::make_unique<TGridViewSetting>(QString(), ASource.GridViewSetting);
    TInfoViewDataSet* dataSet = ViewDataSetOf(ASource);
    return TReportBuilderForm::Execute(THtmlPrintSystem::ForWindow(AOwner), ASource.InfoTypeID, AOwner,
                                       ASource.SelectedRecordIDs, grid.get(), dataSet, ASource.CurrFolderID,
                                       ASource.Title);
}

// The report the builder loaded is printed as it is; another address is
// loaded first.
void PrintHtml(TPrintCommand ACommand, const QString& AHtml, QWidget* AOwner)
{
    THtmlPrintSystem* printSystem = THtmlPrintSystem::ForWindow(AOwner);
    // AHtml holds an address. An empty one counts as loaded, so the commands below work on what
    // the window's print system already holds; so does one equal to URL(), which spares a second
    // load.
    const bool loaded = AHtml.isEmpty() || printSystem->URL() == AHtml;
    switch (ACommand) {
    case TPrintCommand::pcPageSetup:
        printSystem->PageSetup();
        break;
    case TPrintCommand::pcPrint:
        loaded ? printSystem->Print() : printSystem->Print(AHtml);
        break;
    case TPrintCommand::pcPreview:
        loaded ? printSystem->PrintPreview() : printSystem->PrintPreview(AHtml);
        break;
    }
}

// The calendar page's component (its scheduler, or its task pane's list)
// through the shared component printer.
bool PrintScheduler(QObject* AComponent, TPrintCommand ACommand, QWidget*)
{
    // A null component fails this cast too, so false tells the caller that nothing was printed or
    // shown.
    if (!qobject_cast<QWidget*>(AComponent))
        return false;
    switch (ACommand) {
    case TPrintCommand::pcPageSetup:
        TXoDxPS::PageSetup(AComponent);
        break;
    case TPrintCommand::pcPrint:
        TXoDxPS::Print(AComponent);
        break;
    case TPrintCommand::pcPreview:
        TXoDxPS::PrintPreview(AComponent);
        break;
    }
    // True means that the component was a widget and the command was passed on, not that the user
    // went through with printing.
    return true;
}

} // namespace

void RegisterExchangeUIUnits()
{
    TExchangeFormRegistry::SetSynchronizeExecutor(&TSynchronizeForm::Execute);
    TExchangeFormRegistry::SetExportExecutor(&ExecuteExport);
    TExchangeFormRegistry::SetUpdateChecker(&CheckForUpdates);
    RegisterNewsCenterUI();
    TExchangeFormRegistry::SetImportExecutor(&TImportForm::Execute);
    TMainCommandServices::SetReportBuilder(&BuildReport);
    TMainCommandServices::SetHtmlPrinter(&PrintHtml);
    TMainCommandServices::SetSchedulerPrinter(&PrintScheduler);
    TMainCommandServices::SetPageReportSourcePreparer(&TTodayReportSource::Prepare);
}

void UnregisterExchangeUIUnits()
{
    // An empty value takes the place of each function, so the registries keep no pointer into this
    // layer. The news centre has its own pair of calls.
    TExchangeFormRegistry::SetSynchronizeExecutor({});
    TExchangeFormRegistry::SetExportExecutor({});
    TExchangeFormRegistry::SetUpdateChecker({});
    UnregisterNewsCenterUI();
    TExchangeFormRegistry::SetImportExecutor({});
    TMainCommandServices::SetReportBuilder({});
    TMainCommandServices::SetHtmlPrinter({});
    TMainCommandServices::SetSchedulerPrinter({});
    TMainCommandServices::SetPageReportSourcePreparer({});
}
