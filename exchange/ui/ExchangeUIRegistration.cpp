#include "ExchangeUIRegistration.h"

#include "ExchangeEndToEndSteps.h"
#include "ExchangeFormRegistry.h"
#include "ExportFrm.h"
#include "HasNewSoftVersionPromptFrm.h"
#include "ImportFrm.h"
#include "InfoViewDataSet.h"
#include "MainCommandServices.h"
#include "qvGridViewSetting.h"
#include "qvSoftUpdates.h"
#include "SynchronizeFrm.h"
#include "NewsFrm.h"

#include <memory>

namespace {

bool ExecuteExport(const TReportSource& ASource, QWidget* AOwner)
{
    std::unique_ptr<TGridViewSetting> grid;
    if (!ASource.GridViewSetting.isEmpty())
        grid = std::make_unique<TGridViewSetting>(QString(), ASource.GridViewSetting);
    auto* dataSet =
        ASource.DataSetSource ? dynamic_cast<TInfoViewDataSet*>(ASource.DataSetSource->DataSet()) : nullptr;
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
    TCheckForSoftUpdates::ExecuteCheck(AURL, AOwner);
}

} // namespace

void RegisterExchangeUIUnits()
{
    TExchangeFormRegistry::SetSynchronizeExecutor(&TSynchronizeForm::Execute);
    TExchangeFormRegistry::SetExportExecutor(&ExecuteExport);
    TExchangeFormRegistry::SetUpdateChecker(&CheckForUpdates);
    RegisterExchangeEndToEndSteps();
    RegisterNewsCenterUI();
    TExchangeFormRegistry::SetImportExecutor(&TImportForm::Execute);
}

void UnregisterExchangeUIUnits()
{
    TExchangeFormRegistry::SetSynchronizeExecutor({});
    TExchangeFormRegistry::SetExportExecutor({});
    TExchangeFormRegistry::SetUpdateChecker({});
    UnregisterNewsCenterUI();
    TExchangeFormRegistry::SetImportExecutor({});
}
