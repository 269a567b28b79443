/*
 * Turns the checked one of five radio buttons into a data set and the grid settings that go with
 * it. Both getters pass through UpdateData, which rebuilds when another button is checked than at
 * the last build. UpdateData picks the saved view first, because the records are then loaded in
 * that view's sort order. The current view's data set and grid settings are borrowed from the
 * caller, while loaded data sets and saved views are owned here.
 */
#include "InfoRecordRangeSelectionController.h"

#include "FolderUtils.h"
#include "InfoObjectGateway.h"
#include "InfoTypes.h"
#include "qvGridViewSetting.h"

TInfoRecordRangeSelectionController::TInfoRecordRangeSelectionController(
    QRadioButton* ACurrentViewOption, QRadioButton* ASelectedRecordsOption, QRadioButton* ACurrentFolderOption,
    QRadioButton* ACurrentFolderAndSubFoldersOption, QRadioButton* AAllInfoOption, int32_t AInfoTypeID,
    int32_t ACurrFolderID, TInfoViewDataSet* ADataSetOfCurrView, TGridViewSetting* AGridViewSettingOfCurrView,
    const TIntegerDynArray& ASelectedRecordIDs)
    : FCurrentViewOption(ACurrentViewOption), FSelectedRecordsOption(ASelectedRecordsOption),
      FCurrentFolderOption(ACurrentFolderOption), FCurrentFolderAndSubFoldersOption(ACurrentFolderAndSubFoldersOption),
      FAllInfoOption(AAllInfoOption), FInfoClass(TInfoTypeMgr::GetInfoClass(AInfoTypeID)), FCurrFolderID(ACurrFolderID),
      FDataSetOfCurrView(ADataSetOfCurrView), FGridViewSettingOfCurrView(AGridViewSettingOfCurrView),
      FSelectedRecordIDs(ASelectedRecordIDs)
{
    if (FInfoClass)
        FAllInfoOption->setText(AllInfoCaption(FInfoClass->TitleOfAll()));
    const bool hasFolder = FCurrFolderID != NullID;
    FCurrentFolderOption->setEnabled(hasFolder);
    FCurrentFolderAndSubFoldersOption->setEnabled(hasFolder);
    FCurrentViewOption->setEnabled(FDataSetOfCurrView != nullptr);
    FSelectedRecordsOption->setEnabled(!FSelectedRecordIDs.isEmpty());
    // The default choice goes from the current view to the current group and then to all records.
    // The selected-records option is not preselected, even when it is enabled: without a data set,
    // but with a group and three selected ids, the group is checked.
    if (FCurrentViewOption->isEnabled())
        FCurrentViewOption->setChecked(true);
    else if (FCurrentFolderOption->isEnabled())
        FCurrentFolderOption->setChecked(true);
    else
        FAllInfoOption->setChecked(true);
}

TInfoRecordRangeSelectionController::~TInfoRecordRangeSelectionController() = default;

QString TInfoRecordRangeSelectionController::AllInfoCaption(const QString& ATitleOfAll)
{
    // After lowering, the first character is the one place where a capital A can stand. "All
    // Notes" becomes "&All notes", and "My Data" has no capital A, so it becomes "My d&ata". An
    // empty title gives "(&A)".
    QString caption = ATitleOfAll.toLower();
    if (!caption.isEmpty())
        caption[0] = caption[0].toUpper();
    qsizetype at = caption.indexOf(QLatin1Char('A'));
    if (at < 0)
        at = caption.indexOf(QLatin1Char('a'));
    if (at >= 0)
        caption.insert(at, QLatin1Char('&'));
    if (!caption.contains(QLatin1Char('&')))
        caption += QStringLiteral("(&A)");
    return caption;
}

QRadioButton* TInfoRecordRangeSelectionController::CheckedOption() const
{
    // The pointers turn null when a button is destroyed, hence the test before isChecked.
    for (QRadioButton* option : {FCurrentViewOption.data(), FSelectedRecordsOption.data(), FCurrentFolderOption.data(),
                                 FCurrentFolderAndSubFoldersOption.data(), FAllInfoOption.data()})
        if (option && option->isChecked())
            return option;
    return nullptr;
}

void TInfoRecordRangeSelectionController::UpdateData()
{
    QRadioButton* checked = CheckedOption();
    if (FBuilt && checked == FLastSelectedOption)
        return;
    // Both fields must be set before the rebuild: GetGridViewSetting below calls UpdateData again,
    // and that nested call has to return at the test above instead of recursing without end.
    FBuilt = true;
    FLastSelectedOption = checked;

    // 1. the saved view of the group, or of all records
    FViewSetting.reset();
    const int32_t infoTypeID = FInfoClass ? FInfoClass->InfoTypeID() : NullID;
    if (checked == FCurrentFolderOption || checked == FCurrentFolderAndSubFoldersOption)
        FViewSetting = TViewSetting::Create(infoTypeID, TViewSettingType::vstInfoFolder, FCurrFolderID, false);
    else if (checked == FAllInfoOption)
        FViewSetting = TViewSetting::Create(infoTypeID, TViewSettingType::vstAllInfos, NullID, false);

    // 2. the records, in the effective sort order
    FInfoViewDataSet.reset();
    // The current view needs no load, since GetSelectedRecordRangeDataSet hands out the caller's
    // data set. Without a class or a checked button the range stays null.
    if (!FInfoClass || !checked || checked == FCurrentViewOption)
        return;
    // This gives the saved view's grid if one was loaded above, else the current view's. With
    // neither, the sort is empty.
    TGridViewSetting* grid = GetGridViewSetting();
    const QString sort = grid ? grid->SortInfo()->AsSQL() : QString();
    const QString table = FInfoClass->GetActualTableName();
    IDataSetSourcePtr rows;
    if (checked == FSelectedRecordsOption)
        rows = TXoDataGateway::FindByKeys(table, FInfoClass->GetKeyFieldName(), FSelectedRecordIDs,
                                          TqvDataSetType::dstOffline);
    else if (checked == FCurrentFolderOption)
        rows = TInfoObjectGateway::FindByFolderID(table, infoTypeID, FCurrFolderID, TqvDataSetType::dstOffline, sort);
    else if (checked == FCurrentFolderAndSubFoldersOption)
        rows = TInfoObjectGateway::FindByFolderIDs(table, infoTypeID,
                                                   TFolderUtils::GetSubFolderIDs(infoTypeID, FCurrFolderID, true),
                                                   TqvDataSetType::dstOffline, sort);
    else
        rows = TInfoObjectGateway::FindAllExcludeDeleted(table, TqvDataSetType::dstOffline, sort);
    // FindByKeys took no sort, so for the selected records this is the one place where the order
    // is passed on.
    FInfoViewDataSet =
        TInfoViewDataSet::GetInfoViewDataSetClass(FInfoClass)->Create(rows, FInfoClass, sort, TAcceptObj(), true);
}

TInfoViewDataSet* TInfoRecordRangeSelectionController::GetSelectedRecordRangeDataSet()
{
    UpdateData();
    if (FLastSelectedOption == FCurrentViewOption)
        return FDataSetOfCurrView;
    return FInfoViewDataSet.get();
}

TGridViewSetting* TInfoRecordRangeSelectionController::GetGridViewSetting()
{
    UpdateData();
    // For the current view and the selected records no saved view is created, so they use the
    // current view's settings, which may be null.
    if (FViewSetting)
        return FViewSetting->GridViewSettingObj();
    return FGridViewSettingOfCurrView;
}

QString TInfoRecordRangeSelectionController::GetSelectedRecordRangeDescription() const
{
    // Reads the button directly, so asking for the description loads no records.
    QRadioButton* checked = CheckedOption();
    return checked ? checked->text() : QString();
}

void TInfoRecordRangeSelectionController::DisableAllOptions()
{
    // Disabling a button leaves it checked, so the range can still be asked for afterwards.
    for (QRadioButton* option : {FCurrentViewOption.data(), FSelectedRecordsOption.data(), FCurrentFolderOption.data(),
                                 FCurrentFolderAndSubFoldersOption.data(), FAllInfoOption.data()})
        if (option)
            option->setEnabled(false);
}
