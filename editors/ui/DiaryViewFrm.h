#pragma once

// The work page of diary entries: weather and mood pictures, date, title,
// brief, categories and creator; the details pane is the diary pane (read
// only hot keys). "New Diary Entry for a Previous Day..." asks a date and
// opens a new entry of that day in the page's group. Which entries the page
// lists (a group or a date range) the diary navigator chooses.

#include "InfoViewBaseFrm.h"
#include "MainMenuIntf.h"

#include <QMenu> // the base page keeps a guarded menu

class TEditDiaryFrame;

class TDiaryViewForm : public TInfoViewBaseForm, public IDiaryListCommands {
    Q_OBJECT
public:
    explicit TDiaryViewForm(QWidget* AOwner = nullptr);
    TInfoClass GetInfoClass() const override;
    static TInfoViewFormClass PageClass();

    // Asks a date (default today, no bounds) and opens a new entry of that
    // day in the page's group; Cancel opens nothing.
    void NewBypastDiary() override;
    TDateTime InputDateResult() const { return FInputDateResult; }

    TEditDiaryFrame* DiaryFrame() const;
    // The diary pane follows the focused entry (once the page is complete).
    void ConnectDiaryPane();
    TqvGridItem* ContentBriefColumn() const { return FContentBriefColumn; }

    void AppLanguageChanged() override;
    // The diary pane is rescaled with the page.
    void DpiChanged(int AOldPPI, int ANewPPI) override;
    void GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields) override;
    void GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos) override;
    // "Diary" followed by the entry's date as yymmdd.
    void GetExportFileName(TDomainObject* ARecord, QString& AFileName) override;

protected:
    TInfoCommentFrameClass GetInfoCommentFrameClass() override;
    bool ShowImportExportFileAction() override { return true; }
    void GetDefaultImportFont(QFont& AFont) override;
    void GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos) override;
    bool IsFindableColumn(TqvGridItem* AColumn) override;
    bool IsImportableColumn(TqvGridItem* AColumn) override;
    bool IsExportableColumn(TqvGridItem* AColumn) override;

private:
    void FocusedEntryChanged(TObject* ASender);

    TqvGridItem* FDateColumn = nullptr;
    TqvGridItem* FTitleColumn = nullptr;
    TqvGridItem* FContentBriefColumn = nullptr;
    TDateTime FInputDateResult = 0;
};

void RegisterDiaryViewForm();
void UnregisterDiaryViewForm();
