#include "CalendarTaskPaneEndToEndStep.h"

#include "CalendarTaskPaneFram.h"
#include "CalendarViewIntf.h"
#include "EndToEndRun.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "XoDBFileBase.h"
#include "qvCxGrid.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

class TCalendarTaskPaneHost : public QWidget, public ICalendarViewAction {
public:
    TCalendarTaskPaneHost() : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QStringLiteral("CalendarTaskPaneHost"));
        setWindowTitle(QStringLiteral("Tasks"));
        auto* layout = new QVBoxLayout(this);
        auto* menus = new QMenuBar(this);
        menus->setObjectName(QStringLiteral("mnuTaskPane"));
        layout->setMenuBar(menus);
        FPane = new TCalendarTaskPaneFrame(
            this,
            [](TDateTime& AFirstDay, TDateTime& ALastDay) {
                AFirstDay = Date();
                ALastDay = Date() + 6;
            },
            this);
        layout->addWidget(FPane);
        FPane->pmList()->setTitle(QStringLiteral("&Tasks"));
        menus->addMenu(FPane->pmList());
        resize(420, 320);
    }
    TCalendarTaskPaneFrame* Pane() const { return FPane; }

    void NewEvent() override {}
    void NewWholeDayEvent() override {}
    void NewRecurrenceEvent() override {}
    void NewTask() override {}
    void NewDiary() override {}

private:
    TCalendarTaskPaneFrame* FPane;
};

} // namespace

TShownCalendarTaskPane ShowCalendarTaskPane()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (!file || !file->Active())
        return {};
    if (TFileOptions* options = TFileOptions::Sole(false); options && options->Loaded()) {
        TGeneralFileOptions* general = options->GeneralFileOptionsObj();
        general->SetCalendarTaskPaneViewKind(TCalendarTaskPaneViewKind::ctpvkAllTasks);
        general->SetShowNoEndTimeTaskInCalendarTaskPane(true);
        general->SetHideCompletedTaskInCalendarTaskPane(false);
        general->SetCalendarTaskGridViewType(TGridViewType::gvtTable);
    }
    auto host = std::make_unique<TCalendarTaskPaneHost>();
    TCalendarTaskPaneFrame* pane = host->Pane();
    host->show();
    QCoreApplication::processEvents();
    return {std::move(host), pane};
}

void RegisterCalendarTaskPaneEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("CalendarTaskPane"), [](TEndToEndRun& ARun) {
        const TShownCalendarTaskPane shown = ShowCalendarTaskPane();
        if (!shown.Host)
            return;
        TCalendarTaskPaneFrame* pane = shown.Pane;
        TqvGridDataModel* model = pane->grdListMainView()->DataController();
        if (model->rowCount() > 0)
            pane->grdListMainView()->SelectionModel()->setCurrentIndex(
                model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        pane->UpdateListMenu();
        pane->UpdateViewMenu();
        QCoreApplication::processEvents();
        ARun.Capture(shown.Host.get(), QStringLiteral("CalendarTaskPane"));
    });
}
