/*
 * Turns the Today page and a report mode into a filled report source. The mode selects the reason
 * given to the chooser dialog, the user's answer selects the task or event data set, and the
 * file's general options supply the day range and the task filters. ASource is written only after
 * the dialog was answered, so a cancel leaves it untouched.
 */
#include "TodayReportSource.h"

#include "DateRangeViewDataSets.h"
#include "DateTimeCore.h"
#include "Event.h"
#include "EventTaskTypes.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoViewBaseFrm.h"
#include "MainCommandRules.h"
#include "SelectEventOrTaskTypeFrm.h"
#include "Task.h"
#include "TodayFrm.h"

#include <QMenu>

#include <algorithm>
#include <memory>

namespace {

TReasonForSelectEventOrTaskType ReasonOf(TReportMode AMode)
{
    // rmPrint shares the return below the switch with any value outside the enumerators, so a
    // reason always comes back.
    switch (AMode) {
    case TReportMode::rmPreview:
        return TReasonForSelectEventOrTaskType::rfseottPrintPreview;
    case TReportMode::rmExport:
        return TReasonForSelectEventOrTaskType::rfseottExport;
    case TReportMode::rmPrint:
        break;
    }
    return TReasonForSelectEventOrTaskType::rfseottPrint;
}

} // namespace

bool TTodayReportSource::Prepare(IWorkPageForm* APage, TReportMode AMode, TReportSource& ASource, QWidget* AOwner)
{
    // without an open data file there is nothing to list
    TFileOptions* fileOptions = TFileOptions::Sole(false);
    // Leaving here with true is not a cancel: false is kept for the dialog below.
    if (!dynamic_cast<TTodayForm*>(APage) || !fileOptions || !fileOptions->Loaded())
        return true;
    const TEventOrTaskType type = TSelectEventOrTaskTypeForm::Execute(ReasonOf(AMode), AOwner);
    if (type != TEventOrTaskType::eottEvent && type != TEventOrTaskType::eottTask)
        return false;
    const bool tasks = type == TEventOrTaskType::eottTask;
    TGeneralFileOptions* options = fileOptions->GeneralFileOptionsObj();
    QDate first;
    QDate last;
    // The clamp bounds the report: a stored 0 counts as 1 day, 250 as 100.
    TMainCommandRules::TodayReportRange(DateTimeToQDate(Date()), std::clamp(options->ShowDaysInToday(), 1, 100), first, last);
    const TDateTime from = QDateToDateTime(first);
    const TDateTime to = QDateToDateTime(last);

    TInfoClass infoClass = tasks ? TTask::InfoClass() : TEvent::InfoClass();
    TInfoViewDataSetPtr dataSet =
        tasks ? TDateRangeTaskViewDataSet::Create(from, to, options->ShowNoEndTimeTaskInTodayTaskView(),
                                                  options->HideCompletedTaskInTodayTaskView(), false)
              : TDateRangeEventViewDataSet::Create(from, to);
    // the data set lives until the command frees the source
    std::shared_ptr<TInfoViewDataSet> kept(dataSet.release(), TDomainDataSetDeleter());
    ASource.InfoTypeID = infoClass->InfoTypeID();
    ASource.Title = TMainCommandRules::TodayReportTitle(tasks, first, last);
    ASource.DataSetSource = kept->DataSetSource();
    // This raw pointer stays valid only while Temporary, or a copy of it, holds the data set.
    ASource.ViewDataSet = kept.get();
    ASource.Temporary = kept;
    // Without a registered form, GridViewSetting keeps the value it came with.
    if (TInfoViewFormClass page = TInfoViewBaseForm::GetInfoViewForm(infoClass))
        ASource.GridViewSetting = page->GetDefaultGridViewSetting();
    return true;
}
