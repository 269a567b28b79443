#pragma once

// The "Events" record-list page: date, time, days left, subject and location
// of each event; a repeating event's row shows its occurrence due at or after
// today (TEventViewDataSet), the time column reads "All day" or "Multi-day"
// for whole days and rows take their label's colour (TEventViewEventHandler).
// The rows and the quick filter are computed again when the date changes.

#include "InfoViewBaseFrm.h"
#include "MainMenuIntf.h"

class TEventViewDataSet;
class TEventViewEventHandler;

class TEventViewForm : public TInfoViewBaseForm, public IEventListCommands {
    Q_OBJECT
public:
    explicit TEventViewForm(QWidget* AOwner = nullptr);
    ~TEventViewForm() override;
    TInfoClass GetInfoClass() const override;

    static TInfoViewFormClass ClassType();
    // Registers the page, its data set's drawing and its controller for the
    // event kind.
    static void Register();
    static void Unregister();

    // The data set's current time; now without a data set.
    TDateTime GetCurrentTime() const;
    TEventViewDataSet* EventViewDataSet() const;
    TEventViewEventHandler* EventViewEventHandler() const;

    // ---- The event menus
    // The list opens a repeating event through Edit, which asks whether the
    // series or the row's occurrence is meant; the series commands are the
    // calendar's, so here they are never offered and do nothing.
    bool HasSelectedRecurringEvent() override { return false; }
    bool CanEditSeries() override { return false; }
    void EditSeries() override {}
    void EditThisOccurence() override {}

    bool NeedRefreshViewWhenDateChanges() override { return true; }
    void RefreshViewWhenDateChanges() override;

    // The table or the card view; the drawing follows to the shown one.
    void SetViewType(TGridViewType AGridViewType) override;
    // Makes the card view's rows again from the table's columns; in card
    // mode the drawing reads from the new rows.
    void RecreateCardView() override;

    void GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields) override;
    void GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos) override;

protected:
    void CreateInfoViewDataSet() override;
    void InitInfoDetailsFrame() override;
    TInfoObject* GetActualFocusedInfoObject() override;
    void GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos) override;

private:
    void ConnectEventHandler();
    // The drawing reads the label, start and end from the items of the shown
    // view: the table's columns, or the card view's rows of the same names.
    void BindEventHandlerItems();
    // The freshly loaded event of the focused row (the row shows an occurrence).
    TDomainObjectPtr<> FActualFocusedEvent;
};
