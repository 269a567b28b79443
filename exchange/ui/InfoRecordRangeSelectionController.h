#pragma once

// Which records of a kind an export or a report takes: those of the page's
// current view, the selected ones, those of the current group, of the group
// and its sub-groups, or all of the kind. The controller owns no controls: it
// is handed the dialog's five option buttons and the state of the page the
// command came from, sets the buttons up, and answers the records (a data set)
// and the grid settings (columns, sort order) of the checked range.

#include "qvDomainBase.h"
#include "InfoViewDataSet.h"
#include "ViewSetting.h"

#include <QPointer>
#include <QRadioButton>

class TGridViewSetting;

class TInfoRecordRangeSelectionController {
public:
    TInfoRecordRangeSelectionController(QRadioButton* ACurrentViewOption, QRadioButton* ASelectedRecordsOption,
                                        QRadioButton* ACurrentFolderOption,
                                        QRadioButton* ACurrentFolderAndSubFoldersOption, QRadioButton* AAllInfoOption,
                                        int32_t AInfoTypeID, int32_t ACurrFolderID,
                                        TInfoViewDataSet* ADataSetOfCurrView,
                                        TGridViewSetting* AGridViewSettingOfCurrView,
                                        const TIntegerDynArray& ASelectedRecordIDs);
    ~TInfoRecordRangeSelectionController();
    TInfoRecordRangeSelectionController(const TInfoRecordRangeSelectionController&) = delete;
    TInfoRecordRangeSelectionController& operator=(const TInfoRecordRangeSelectionController&) = delete;

    // The records of the checked range: the built data set, or the current
    // view's own for the current-view range. Lives as long as the controller
    // (or the page) and until the next call with another range checked.
    TInfoViewDataSet* GetSelectedRecordRangeDataSet();
    // The grid settings that go with the range: the saved view of the group or
    // of all records when one was loaded, else the current view's.
    TGridViewSetting* GetGridViewSetting();
    // The caption of the checked button, accelerator marks included.
    QString GetSelectedRecordRangeDescription() const;
    // While the export or report runs.
    void DisableAllOptions();

    // "All Contacts" -> "&All contacts": only the first character upper case,
    // then the first "A" (else the first "a") marked; "(&A)" appended when
    // neither is there.
    static QString AllInfoCaption(const QString& ATitleOfAll);

private:
    QRadioButton* CheckedOption() const;
    void UpdateData();

    QPointer<QRadioButton> FCurrentViewOption;
    QPointer<QRadioButton> FSelectedRecordsOption;
    QPointer<QRadioButton> FCurrentFolderOption;
    QPointer<QRadioButton> FCurrentFolderAndSubFoldersOption;
    QPointer<QRadioButton> FAllInfoOption;
    TInfoClass FInfoClass = nullptr;
    int32_t FCurrFolderID = NullID;
    TInfoViewDataSet* FDataSetOfCurrView = nullptr;
    TGridViewSetting* FGridViewSettingOfCurrView = nullptr;
    TIntegerDynArray FSelectedRecordIDs;
    QRadioButton* FLastSelectedOption = nullptr;
    bool FBuilt = false;
    TInfoViewDataSetPtr FInfoViewDataSet;
    TDomainObjectPtr<TViewSetting> FViewSetting;
};
