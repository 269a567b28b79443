#pragma once

// The Customize View dialog of a record-list page: which columns show and in
// which order, the sort levels, the view type and card direction, and the
// details and comment panes. OK and Apply write the dialog into the page's
// view and let the page apply it; Reset to Default restores the kind's
// defaults; the Apply-to menu copies the view to other views of the kind.

#include "ViewSetting.h"
#include "qvBaseFrm.h"

#include <array>
#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class TCustomizeGridColumnsFrame;
class TGridViewCustomizer;
class TViewSettingManager;

class TCustomizeInfoViewForm : public TqvBaseForm {
    Q_OBJECT
public:
    // Run after the dialog was written into the page's view.
    using TApplyProc = std::function<void()>;
    static constexpr int SortLevelCount = 4;

    // Neither the view nor the customizer is owned.
    TCustomizeInfoViewForm(QWidget* AOwner, TViewSetting* AViewSetting, TGridViewCustomizer* AGridViewCustomizer,
                           TApplyProc AApplyProc);
    ~TCustomizeInfoViewForm() override;

    // Shows the dialog modally (owned by the active form chosen from AOwner);
    // true when closed with OK.
    static bool Execute(TViewSetting* AViewSetting, TGridViewCustomizer* AGridViewCustomizer, TApplyProc AApplyProc,
                        QWidget* AOwner);

    // Fills the dialog from the view (done when it is first shown and after
    // a reset).
    void LoadData();
    // The checks before OK, Apply and any apply-to: the column choice, then
    // no two sort levels on one column. A failure says why and aborts.
    void CheckData();
    // The dialog into the settings (the view's own objects, or copies).
    void WriteTo(TGridViewSetting* AGridViewSetting, TGeneralViewSetting* AGeneralViewSetting);
    // Into the view's own objects, then the apply procedure.
    void WriteToView();
    // Whether the dialog differs from the stored view (texts compared
    // without regard to letter case).
    bool DiffersFromView();

    // ---- The buttons' work (each catches its own errors)
    void OKClicked();
    void ApplyClicked();
    void ResetToDefaultClicked();
    void ApplyToClicked(QAction* AAction);

    // ---- Components
    QTabWidget* pcMain() const { return FpcMain; }
    QWidget* tsColumns() const { return FtsColumns; }
    QWidget* tsSort() const { return FtsSort; }
    QWidget* tsGeneral() const { return FtsGeneral; }
    TCustomizeGridColumnsFrame* CustomizeGridColumnsFrame() const { return FCustomizeGridColumnsFrame; }
    QLabel* lblSortBy(int ALevel) const { return FlblSortBy.at(ALevel); }
    QComboBox* cbSortByField(int ALevel) const { return FcbSortByField.at(ALevel); }
    QComboBox* cbSortDirection(int ALevel) const { return FcbSortDirection.at(ALevel); }
    QGroupBox* gbViewType() const { return FgbViewType; }
    QRadioButton* rbTableView() const { return FrbTableView; }
    QRadioButton* rbCardView() const { return FrbCardView; }
    QRadioButton* rbTreeView() const { return FrbTreeView; }
    QLabel* lblCardLayoutDirection() const { return FlblCardLayoutDirection; }
    QRadioButton* rbHorizontal() const { return FrbHorizontal; }
    QRadioButton* rbVertical() const { return FrbVertical; }
    QGroupBox* gbDetails() const { return FgbDetails; }
    QCheckBox* cbShowDetails() const { return FcbShowDetails; }
    QLabel* lblDetailsFieldRange() const { return FlblDetailsFieldRange; }
    QComboBox* cbDetailsFieldRange() const { return FcbDetailsFieldRange; }
    QRadioButton* rbDetailsLeft() const { return FrbDetailsLeft; }
    QRadioButton* rbDetailsRight() const { return FrbDetailsRight; }
    QGroupBox* gbComment() const { return FgbComment; }
    QCheckBox* cbShowComment() const { return FcbShowComment; }
    QRadioButton* rbCommentLeft() const { return FrbCommentLeft; }
    QRadioButton* rbCommentRight() const { return FrbCommentRight; }
    QPushButton* btnResetToDefault() const { return FbtnResetToDefault; }
    QPushButton* btnApplyTo() const { return FbtnApplyTo; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }
    QPushButton* btnApply() const { return FbtnApply; }
    QMenu* pmApplyTo() const { return FpmApplyTo; }
    QAction* actApplyToAllSubFoldersViews() const { return FactApplyToAllSubFoldersViews; }
    QAction* actApplyToAllCongenerViews() const { return FactApplyToAllCongenerViews; }
    QAction* actApplyToAllInfosView() const { return FactApplyToAllInfosView; }
    QAction* actApplyToDeletedInfosView() const { return FactApplyToDeletedInfosView; }
    QAction* actApplyToFindResultsView() const { return FactApplyToFindResultsView; }
    TViewSettingManager* ViewSettingManager() const { return FViewSettingManager.get(); }

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void CreateSortPage();
    void CreateGeneralPage();
    void CreateButtons();
    void RebuildColumnsFrame();
    void LoadSortLevels();
    void LoadGeneral();
    void LoadApplyToActions();
    void SortFieldChosen(int ALevel);
    void SortDirectionChosen(int ALevel);
    void ViewTypeToggled();
    // The column name a level's field combo names; empty for "[None]".
    QString LevelColumnName(int ALevel) const;
    bool LevelShown(int ALevel) const;
    TInfoClass InfoClass() const;

    TViewSetting* FViewSetting;
    TGridViewCustomizer* FGridViewCustomizer;
    TApplyProc FApplyProc;
    std::unique_ptr<TViewSettingManager> FViewSettingManager;
    TCustomizeGridColumnsFrame* FCustomizeGridColumnsFrame = nullptr;
    bool FLoaded = false;
    bool FSettingLevels = false;

    QTabWidget* FpcMain;
    QWidget* FtsColumns;
    QVBoxLayout* FColumnsLayout;
    QWidget* FtsSort;
    QWidget* FtsGeneral;
    std::array<QLabel*, SortLevelCount> FlblSortBy{};
    std::array<QComboBox*, SortLevelCount> FcbSortByField{};
    std::array<QComboBox*, SortLevelCount> FcbSortDirection{};
    QGroupBox* FgbViewType;
    QRadioButton* FrbTableView;
    QRadioButton* FrbCardView;
    QRadioButton* FrbTreeView;
    QButtonGroup* FViewTypeGroup;
    QLabel* FlblCardLayoutDirection;
    QRadioButton* FrbHorizontal;
    QRadioButton* FrbVertical;
    QGroupBox* FgbDetails;
    QCheckBox* FcbShowDetails;
    QLabel* FlblDetailsFieldRange;
    QComboBox* FcbDetailsFieldRange;
    QRadioButton* FrbDetailsLeft;
    QRadioButton* FrbDetailsRight;
    QGroupBox* FgbComment;
    QCheckBox* FcbShowComment;
    QRadioButton* FrbCommentLeft;
    QRadioButton* FrbCommentRight;
    QPushButton* FbtnResetToDefault;
    QPushButton* FbtnApplyTo;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
    QPushButton* FbtnApply;
    QMenu* FpmApplyTo;
    QAction* FactApplyToAllSubFoldersViews;
    QAction* FactApplyToAllCongenerViews;
    QAction* FactApplyToAllInfosView;
    QAction* FactApplyToDeletedInfosView;
    QAction* FactApplyToFindResultsView;
};
