/*
 * Edits one view setting on three tabs: columns, sorting and general options. LoadData copies the
 * setting into the controls, and WriteTo is the way back. OK and Apply first run CheckData, then
 * write to the view's own setting and call the apply callback. DiffersFromView runs the same
 * WriteTo on scratch copies to find out whether the controls hold unsaved changes, which have to
 * be written before the setting is applied to other views. In the button handlers an EAbort ends
 * the action quietly, while other exceptions are reported.
 */
#include "CustomizeInfoViewFrm.h"

#include "BusyCursors.h"
#include "CustomizeGridColumnsFram.h"
#include "Exception.h"
#include "Folder.h"
#include "Format.h"
#include "InfoAllFieldsFram.h"
#include "InfoTypes.h"
#include "SortLevelRules.h"
#include "StringList.h"
#include "ViewSettingManager.h"
#include "XoMultiLang.h"
#include "qvDxBarUtils.h"
#include "qvGridViewCustomizer.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The ampersand falls on a different letter each time, S, T, h and e, so each level has its own
// shortcut key. Raising SortLevelCount calls for a further caption here.
const char* const SortLevelCaptions[TCustomizeInfoViewForm::SortLevelCount] = {
    "&Sort by:", "&Then by:", "T&hen by:", "Th&en by:"};

QRadioButton* NewRadio(const QString& AName, const QString& ACaption, QWidget* AParent)
{
    auto* radio = new QRadioButton(ACaption, AParent);
    radio->setObjectName(AName);
    return radio;
}

} // namespace

// Only builds the controls. They hold no values until LoadData runs, and the columns tab has just
// an empty layout, because the chooser is created from the setting during loading.
TCustomizeInfoViewForm::TCustomizeInfoViewForm(QWidget* AOwner, TViewSetting* AViewSetting,
                                               TGridViewCustomizer* AGridViewCustomizer, TApplyProc AApplyProc)
    : TqvBaseForm(AOwner), FViewSetting(AViewSetting), FGridViewCustomizer(AGridViewCustomizer),
      FApplyProc(std::move(AApplyProc)), FViewSettingManager(std::make_unique<TViewSettingManager>(AViewSetting))
{
    setObjectName(QStringLiteral("CustomizeInfoViewForm"));
    setWindowTitle(QStringLiteral("Customize View"));
    FpcMain = new QTabWidget(this);
    FpcMain->setObjectName(QStringLiteral("pcMain"));
    FtsColumns = new QWidget;
    FtsColumns->setObjectName(QStringLiteral("tsColumns"));
    FColumnsLayout = new QVBoxLayout(FtsColumns);
    FpcMain->addTab(FtsColumns, QStringLiteral("Show Fields"));
    CreateSortPage();
    CreateGeneralPage();
    CreateButtons();
    resize(460, 420);
}

TCustomizeInfoViewForm::~TCustomizeInfoViewForm() = default;

void TCustomizeInfoViewForm::CreateSortPage()
{
    FtsSort = new QWidget;
    FtsSort->setObjectName(QStringLiteral("tsSort"));
    auto* grid = new QGridLayout(FtsSort);
    for (int level = 0; level < SortLevelCount; ++level) {
        const QString number = QString::number(level + 1);
        auto* label = new QLabel(QString::fromLatin1(SortLevelCaptions[level]), FtsSort);
        label->setObjectName(QStringLiteral("lblSortBy") + number);
        auto* field = new QComboBox(FtsSort);
        field->setObjectName(QStringLiteral("cbSortByField") + number);
        field->setProperty("tag", level);
        field->setMinimumWidth(200);
        auto* direction = new QComboBox(FtsSort);
        direction->setObjectName(QStringLiteral("cbSortDirection") + number);
        direction->setProperty("tag", level);
        label->setBuddy(field);
        // Each level takes two grid rows, the label above and the two boxes below. Level 2, for
        // example, uses rows 4 and 5.
        grid->addWidget(label, level * 2, 0, 1, 2);
        grid->addWidget(field, level * 2 + 1, 0);
        grid->addWidget(direction, level * 2 + 1, 1);
        FlblSortBy[level] = label;
        FcbSortByField[level] = field;
        FcbSortDirection[level] = direction;
        // Qt emits activated for a choice by the user and not for setCurrentIndex. That is why the
        // two handlers can set each other's box without calling each other in turn.
        TUIUtils::ConnectGuarded(field, &QComboBox::activated, this, [this, level] { SortFieldChosen(level); });
        TUIUtils::ConnectGuarded(direction, &QComboBox::activated, this, [this, level] { SortDirectionChosen(level); });
    }
    // The first row below the last level takes the spare height, which keeps the levels together
    // at the top.
    grid->setRowStretch(SortLevelCount * 2, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    FpcMain->addTab(FtsSort, QStringLiteral("Sort"));
}

void TCustomizeInfoViewForm::CreateGeneralPage()
{
    FtsGeneral = new QWidget;
    FtsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* page = new QVBoxLayout(FtsGeneral);

    FgbViewType = new QGroupBox(QStringLiteral("View Type"), FtsGeneral);
    FgbViewType->setObjectName(QStringLiteral("gbViewType"));
    FrbTableView = NewRadio(QStringLiteral("rbTableView"), QStringLiteral("&Table view"), FgbViewType);
    FrbCardView = NewRadio(QStringLiteral("rbCardView"), QStringLiteral("&Card view"), FgbViewType);
    FrbTreeView = NewRadio(QStringLiteral("rbTreeView"), QStringLiteral("Tr&ee view"), FgbViewType);
    // The view types and the card directions are radio buttons with the same parent, which Qt
    // would treat as one exclusive set. Separate groups allow one choice of each kind.
    FViewTypeGroup = new QButtonGroup(this);
    FViewTypeGroup->addButton(FrbTableView);
    FViewTypeGroup->addButton(FrbCardView);
    FViewTypeGroup->addButton(FrbTreeView);
    FlblCardLayoutDirection = new QLabel(QStringLiteral("Card Layout Direction:"), FgbViewType);
    FlblCardLayoutDirection->setObjectName(QStringLiteral("lblCardLayoutDirection"));
    FrbHorizontal = NewRadio(QStringLiteral("rbHorizontal"), QStringLiteral("Hori&zontal"), FgbViewType);
    FrbVertical = NewRadio(QStringLiteral("rbVertical"), QStringLiteral("&Vertical"), FgbViewType);
    auto* directionGroup = new QButtonGroup(this);
    directionGroup->addButton(FrbHorizontal);
    directionGroup->addButton(FrbVertical);
    auto* viewType = new QGridLayout(FgbViewType);
    viewType->addWidget(FrbTableView, 0, 0);
    viewType->addWidget(FrbCardView, 1, 0);
    viewType->addWidget(FrbTreeView, 2, 0);
    viewType->addWidget(FlblCardLayoutDirection, 0, 1);
    viewType->addWidget(FrbHorizontal, 1, 1);
    viewType->addWidget(FrbVertical, 2, 1);
    page->addWidget(FgbViewType);

    FgbDetails = new QGroupBox(QStringLiteral("Details"), FtsGeneral);
    FgbDetails->setObjectName(QStringLiteral("gbDetails"));
    FcbShowDetails = new QCheckBox(QStringLiteral("Show &details"), FgbDetails);
    FcbShowDetails->setObjectName(QStringLiteral("cbShowDetails"));
    FlblDetailsFieldRange = new QLabel(QStringLiteral("Field gro&up to display:"), FgbDetails);
    FlblDetailsFieldRange->setObjectName(QStringLiteral("lblDetailsFieldRange"));
    FcbDetailsFieldRange = new QComboBox(FgbDetails);
    FcbDetailsFieldRange->setObjectName(QStringLiteral("cbDetailsFieldRange"));
    FlblDetailsFieldRange->setBuddy(FcbDetailsFieldRange);
    FrbDetailsLeft = NewRadio(QStringLiteral("rbDetailsLeft"), QStringLiteral("Show on the &left"), FgbDetails);
    FrbDetailsRight = NewRadio(QStringLiteral("rbDetailsRight"), QStringLiteral("Show on the r&ight"), FgbDetails);
    auto* detailsGroup = new QButtonGroup(this);
    detailsGroup->addButton(FrbDetailsLeft);
    detailsGroup->addButton(FrbDetailsRight);
    auto* details = new QGridLayout(FgbDetails);
    details->addWidget(FcbShowDetails, 0, 0, 1, 2);
    details->addWidget(FlblDetailsFieldRange, 1, 0);
    details->addWidget(FcbDetailsFieldRange, 1, 1);
    details->addWidget(FrbDetailsLeft, 2, 0);
    details->addWidget(FrbDetailsRight, 2, 1);
    page->addWidget(FgbDetails);

    FgbComment = new QGroupBox(QStringLiteral("Comment"), FtsGeneral);
    FgbComment->setObjectName(QStringLiteral("gbComment"));
    FcbShowComment = new QCheckBox(QStringLiteral("Show Comment"), FgbComment);
    FcbShowComment->setObjectName(QStringLiteral("cbShowComment"));
    FrbCommentLeft = NewRadio(QStringLiteral("rbCommentLeft"), QStringLiteral("Show on the le&ft"), FgbComment);
    FrbCommentRight = NewRadio(QStringLiteral("rbCommentRight"), QStringLiteral("Show on the rig&ht"), FgbComment);
    auto* commentGroup = new QButtonGroup(this);
    commentGroup->addButton(FrbCommentLeft);
    commentGroup->addButton(FrbCommentRight);
    auto* comment = new QGridLayout(FgbComment);
    comment->addWidget(FcbShowComment, 0, 0, 1, 2);
    comment->addWidget(FrbCommentLeft, 1, 0);
    comment->addWidget(FrbCommentRight, 1, 1);
    page->addWidget(FgbComment);
    page->addStretch(1);

    // A switch emits toggled twice, for the button going off and for the one going on. Reacting
    // only to the second rebuilds the column list once.
    for (QRadioButton* radio : {FrbTableView, FrbCardView, FrbTreeView})
        TUIUtils::ConnectGuarded(radio, &QRadioButton::toggled, this, [this](bool AChecked) {
            if (AChecked)
                ViewTypeToggled();
        });
    // the details and the comment sit on opposite sides
    TUIUtils::ConnectGuarded(FrbDetailsLeft, &QRadioButton::clicked, this, [this] { FrbCommentRight->setChecked(true); });
    // These handlers use clicked, which setChecked does not emit, so they cannot set each other
    // off. A click on details right checks comment left and ends there.
    TUIUtils::ConnectGuarded(FrbDetailsRight, &QRadioButton::clicked, this, [this] { FrbCommentLeft->setChecked(true); });
    TUIUtils::ConnectGuarded(FrbCommentLeft, &QRadioButton::clicked, this, [this] { FrbDetailsRight->setChecked(true); });
    TUIUtils::ConnectGuarded(FrbCommentRight, &QRadioButton::clicked, this, [this] { FrbDetailsLeft->setChecked(true); });
    FpcMain->addTab(FtsGeneral, QStringLiteral("General"));
}

void TCustomizeInfoViewForm::CreateButtons()
{
    FbtnResetToDefault = new QPushButton(QStringLiteral("&Reset to Default"), this);
    FbtnResetToDefault->setObjectName(QStringLiteral("btnResetToDefault"));
    FbtnApplyTo = new QPushButton(QStringLiteral("Appl&y to"), this);
    FbtnApplyTo->setObjectName(QStringLiteral("btnApplyTo"));
    FpmApplyTo = new QMenu(this);
    FpmApplyTo->setObjectName(QStringLiteral("pmApplyTo"));
    // Each action hands itself to ApplyToClicked, which tells the targets apart by pointer. The
    // texts are set later, in LoadApplyToActions, because they depend on the record kind.
    auto action = [this](const char* AName) {
        auto* result = new QAction(this);
        result->setObjectName(QString::fromLatin1(AName));
        FpmApplyTo->addAction(result);
        TUIUtils::ConnectGuarded(result, &QAction::triggered, this, [this, result] { ApplyToClicked(result); });
        return result;
    };
    FactApplyToAllSubFoldersViews = action("actApplyToAllSubFoldersViews");
    FactApplyToAllCongenerViews = action("actApplyToAllCongenerViews");
    FactApplyToAllInfosView = action("actApplyToAllInfosView");
    FactApplyToDeletedInfosView = action("actApplyToDeletedInfosView");
    FactApplyToFindResultsView = action("actApplyToFindResultsView");
    FactApplyToAllInfosView->setVisible(false);
    FactApplyToDeletedInfosView->setVisible(false);
    FactApplyToFindResultsView->setVisible(false);
    FbtnApplyTo->setMenu(FpmApplyTo);
    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FbtnApply = new QPushButton(QStringLiteral("&Apply"), this);
    FbtnApply->setObjectName(QStringLiteral("btnApply"));
    // Push buttons in a Qt dialog are auto-default, so the one with the focus would answer the
    // Enter key. Turning that off keeps Enter with OK.
    for (QPushButton* button : {FbtnResetToDefault, FbtnApplyTo, FbtnCancel, FbtnApply})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FbtnResetToDefault);
    buttons->addWidget(FbtnApplyTo);
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    buttons->addWidget(FbtnApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FpcMain, 1);
    layout->addLayout(buttons);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TCustomizeInfoViewForm::OKClicked);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    TUIUtils::ConnectGuarded(FbtnApply, &QPushButton::clicked, this, &TCustomizeInfoViewForm::ApplyClicked);
    TUIUtils::ConnectGuarded(FbtnResetToDefault, &QPushButton::clicked, this, &TCustomizeInfoViewForm::ResetToDefaultClicked);
}

bool TCustomizeInfoViewForm::Execute(TViewSetting* AViewSetting, TGridViewCustomizer* AGridViewCustomizer,
                                     TApplyProc AApplyProc, QWidget* AOwner)
{
    std::unique_ptr<TCustomizeInfoViewForm> form(TqvBaseForm::Create<TCustomizeInfoViewForm>(
        TUIUtils::GetOwner(AOwner), AViewSetting, AGridViewCustomizer, std::move(AApplyProc)));
    // Loading here sets FLoaded, so showEvent does not load a second time when the dialog opens.
    form->LoadData();
    return form->ShowModal() == mrOk;
}

void TCustomizeInfoViewForm::showEvent(QShowEvent* AEvent)
{
    // Covers a dialog shown without Execute. Showing it again later does not reload, which would
    // discard the user's changes.
    if (!FLoaded)
        LoadData();
    TqvBaseForm::showEvent(AEvent);
}

TInfoClass TCustomizeInfoViewForm::InfoClass() const
{
    // The result can be null, so the callers test it and fall back to empty texts, a hidden tree
    // choice or a range of 0.
    return TInfoTypeMgr::GetInfoClass(FViewSetting->InfoTypeID());
}

// ---------------------------------------------------------------------------------------------
// Loading

void TCustomizeInfoViewForm::LoadData()
{
    FLoaded = true;
    // The chooser comes first because LoadGeneral ends up in ViewTypeToggled, which passes the
    // view type on to it. On a later load the sequence also keeps the chooser just deleted from
    // being used.
    RebuildColumnsFrame();
    // 2., 3.
    LoadSortLevels();
    // 4. to 7.
    LoadGeneral();
    LoadApplyToActions();
}

void TCustomizeInfoViewForm::RebuildColumnsFrame()
{
    TGridViewSetting* grid = FViewSetting->GridViewSettingObj();
    // The chooser reads the layout only while it is being created, so showing a restored layout
    // takes a new one. Qt removes a deleted widget from its parent and layout, which leaves only
    // the new chooser on the tab.
    delete FCustomizeGridColumnsFrame;
    FCustomizeGridColumnsFrame =
        TqvBaseFrame::Create<TCustomizeGridColumnsFrame>(FtsColumns, grid, FGridViewCustomizer, grid->GridViewType());
    FColumnsLayout->addWidget(FCustomizeGridColumnsFrame);
}

// Fills the boxes of each level and then selects the stored sorting. Item 0 of a field box is the
// "none" entry; each later item shows the caption and carries the column name as its data.
void TCustomizeInfoViewForm::LoadSortLevels()
{
    TGridViewSetting* grid = FViewSetting->GridViewSettingObj();
    const QString none = TXoRSStore::Sole()->NoneWithBracket();
    QStringList sortable;
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        const QString name = grid->Columns(i)->ColumnName();
        // Without a customizer no column is sortable, so no level is shown. The later code that
        // uses the customizer without a test relies on this, since it runs only for sortable
        // columns or shown levels.
        if (FGridViewCustomizer && FGridViewCustomizer->AllowSortByColumn(name))
            sortable << name;
    }
    FSettingLevels = true;
    const int levels = std::min<int>(SortLevelCount, grid->ColumnCount());
    for (int level = 0; level < SortLevelCount; ++level) {
        QComboBox* field = FcbSortByField[level];
        QComboBox* direction = FcbSortDirection[level];
        field->clear();
        direction->clear();
        if (level < levels) {
            field->addItem(none);
            for (const QString& name : sortable)
                field->addItem(FGridViewCustomizer->GetColumnCaptionByColumnName(name), name);
            // The position of each item has to equal its TSortLevelRules value, because other
            // methods pass the current index to the rules and compare it with these constants. Do
            // not reorder the three lines.
            direction->addItem(none, TSortLevelRules::NoDirection);
            direction->addItem(TqvRSStore::Sole()->Ascending(), TSortLevelRules::Ascending);
            direction->addItem(TqvRSStore::Sole()->Descending(), TSortLevelRules::Descending);
        }
        // There are never more levels on show than sortable columns. With ten columns of which two
        // are sortable, levels 0 and 1 are shown and the rest are hidden, although their boxes
        // have been filled.
        const bool shown = level < std::min<int>(grid->ColumnCount(), sortable.size());
        FlblSortBy[level]->setVisible(shown);
        field->setVisible(shown);
        direction->setVisible(shown);
        field->setCurrentIndex(field->count() > 0 ? 0 : -1);
        direction->setCurrentIndex(direction->count() > 0 ? 0 : -1);
    }
    TDataSetSortInfo* sort = grid->SortInfo();
    // Ends at the first hidden level. Stored sort fields beyond it are not loaded, so the next
    // WriteTo, which starts from an empty sort list, leaves them out.
    for (int i = 0; i < sort->FieldCount() && i < SortLevelCount && LevelShown(i); ++i) {
        QComboBox* field = FcbSortByField[i];
        // Stays 0, the "none" entry, if the stored field belongs to no sortable column. The search
        // starts at 1 to pass over that entry, and it translates each column name first because
        // the sort list stores field names.
        int found = 0;
        for (int item = 1; item < field->count(); ++item)
            if (FGridViewCustomizer->GetFieldNameByColumnName(field->itemData(item).toString())
                    .compare(sort->GetFieldName(i), Qt::CaseInsensitive) == 0) {
                found = item;
                break;
            }
        field->setCurrentIndex(found);
        const int direction = sort->GetSortDirection(i) == TSortDirection::sdAscending    ? TSortLevelRules::Ascending
                              : sort->GetSortDirection(i) == TSortDirection::sdDescending ? TSortLevelRules::Descending
                                                                                          : 0;
        FcbSortDirection[i]->setCurrentIndex(direction);
    }
    FSettingLevels = false;
}

bool TCustomizeInfoViewForm::LevelShown(int ALevel) const
{
    // Asks for isHidden and not isVisible, as the latter is also false while another tab is in
    // front or the dialog has not opened yet. Only levels hidden by LoadSortLevels should count.
    return !FcbSortByField[ALevel]->isHidden();
}

void TCustomizeInfoViewForm::LoadGeneral()
{
    TGridViewSetting* grid = FViewSetting->GridViewSettingObj();
    TGeneralViewSetting* general = FViewSetting->GeneralViewSettingObj();
    TInfoClass infoClass = InfoClass();
    {
        // An exclusive group does not let its checked button be unchecked directly, so exclusivity
        // is lifted while the three states are set one after another.
        FViewTypeGroup->setExclusive(false);
        FrbTableView->setChecked(grid->GridViewType() == TGridViewType::gvtTable);
        FrbCardView->setChecked(grid->GridViewType() == TGridViewType::gvtCard);
        FrbTreeView->setChecked(grid->GridViewType() == TGridViewType::gvtTree);
        FViewTypeGroup->setExclusive(true);
    }
    FrbTreeView->setVisible(infoClass && infoClass->CanShowAsTreeView());
    FrbHorizontal->setChecked(grid->CardLayoutDirection() == TCardLayoutDirection::cldHorizontal);
    FrbVertical->setChecked(grid->CardLayoutDirection() == TCardLayoutDirection::cldVertical);
    // Called directly because toggled is not emitted for a button that already had the right
    // state. After a reload the new chooser and the direction controls still have to follow the
    // view type.
    ViewTypeToggled();
    FcbShowDetails->setChecked(general->ShowDetails());
    FcbShowComment->setChecked(general->ShowComment());
    {
        const QSignalBlocker b1(FrbDetailsLeft), b2(FrbDetailsRight), b3(FrbCommentLeft), b4(FrbCommentRight);
        // One stored flag sets both panels: when it is true the details go left and the comment
        // right, and when it is false the other way round.
        FrbDetailsLeft->setChecked(general->ShowDetailsAtLeft());
        FrbDetailsRight->setChecked(!general->ShowDetailsAtLeft());
        FrbCommentLeft->setChecked(!general->ShowDetailsAtLeft());
        FrbCommentRight->setChecked(general->ShowDetailsAtLeft());
    }
    FcbDetailsFieldRange->clear();
    const bool chooseRange = general->AllowSetShowDetailsFieldRange();
    if (chooseRange && infoClass) {
        if (TInfoDetailsFrameClass frameClass =
                TInfoAllFieldsFrame::GetInfoAllFieldsFrameClass(infoClass->DomainClass())) {
            // The choices are known only to the details frame of this record kind, so one is
            // created without a parent, asked and deleted at the end of the block. If it is not an
            // all-fields frame, the list stays empty.
            std::unique_ptr<TInfoDetailsFrame> frame(frameClass->Create(nullptr));
            TStringList ranges;
            if (auto* allFields = qobject_cast<TInfoAllFieldsFrame*>(frame.get()))
                allFields->GetShowInfoFieldRangeTypes(ranges);
            for (int i = 0; i < ranges.Count(); ++i)
                FcbDetailsFieldRange->addItem(ranges.Strings(i), static_cast<int>(ranges.Objects(i)));
        }
        // If the stored range is not in the list, findData gives -1 and nothing is selected.
        // WriteTo takes that as a sign to store the kind's default.
        FcbDetailsFieldRange->setCurrentIndex(FcbDetailsFieldRange->findData(general->ShowDetailsFieldRange()));
    }
    FlblDetailsFieldRange->setVisible(chooseRange);
    FcbDetailsFieldRange->setVisible(chooseRange);
    const bool toggleDetails = general->AllowToggleShowDetails();
    const bool toggleComment = general->AllowToggleShowComment();
    // Overrides the visibility just given to the range controls. The other branch shows the group
    // again, since this method can run more than once, and leaves the range controls as
    // chooseRange decided.
    if (!toggleDetails) {
        FgbDetails->setVisible(false);
        FcbShowDetails->setVisible(false);
        FlblDetailsFieldRange->setVisible(false);
        FcbDetailsFieldRange->setVisible(false);
    } else {
        FgbDetails->setVisible(true);
        FcbShowDetails->setVisible(true);
    }
    FgbComment->setVisible(toggleComment);
    FcbShowComment->setVisible(toggleComment);
    // Both panels share a single side setting, so the choice is offered only when both of them can
    // be switched on and off.
    for (QRadioButton* radio : {FrbDetailsLeft, FrbDetailsRight, FrbCommentLeft, FrbCommentRight})
        radio->setVisible(toggleDetails && toggleComment);
    // The field's display name may contain a shortcut mark, which has no place in a group title or
    // inside the check box text.
    const QString commentName =
        TqvDxBarUtils::StripHotKeyText(infoClass ? infoClass->GetCommentFieldDisplayName() : QString());
    FgbComment->setTitle(commentName);
    FcbShowComment->setText(Format(TXoRSStore::Sole()->ShowFmt(), commentName));
}

void TCustomizeInfoViewForm::LoadApplyToActions()
{
    const TXoRSStore* texts = TXoRSStore::Sole();
    TInfoClass infoClass = InfoClass();
    FactApplyToAllSubFoldersViews->setText(texts->ApplyToAllSubFoldersViewsCaption());
    FactApplyToAllCongenerViews->setText(texts->ApplyToAllCongenerViewsCaption());
    FactApplyToAllInfosView->setText(
        Format(texts->ApplyToAllInfosViewCaptionFmt(), infoClass ? infoClass->TitleOfAll() : QString()));
    FactApplyToDeletedInfosView->setText(
        Format(texts->ApplyToDeletedInfosViewCaptionFmt(), infoClass ? infoClass->TitleOfDeleted() : QString()));
    FactApplyToFindResultsView->setText(
        Format(texts->ApplyToFindResultsViewCaptionFmt(), infoClass ? infoClass->InfoTypeName() : QString()));
    // Offered only for a folder's view, and only if that folder has sub folders. The folder test
    // is not reached for other types of view.
    FactApplyToAllSubFoldersViews->setVisible(
        FViewSetting->ViewSettingType() == TViewSettingType::vstInfoFolder &&
        TFolderGateway::HasSubFolder(FViewSetting->InfoTypeID(), FViewSetting->FolderID()));
}

// ---------------------------------------------------------------------------------------------
// Reactions

void TCustomizeInfoViewForm::SortFieldChosen(int ALevel)
{
    // While LoadSortLevels is filling the boxes, their changes are not choices by the user.
    if (FSettingLevels)
        return;
    // The rules receive both indexes and return both. Only the direction is written back, because
    // the field is what the user has just picked.
    const TSortLevel level = TSortLevelRules::FieldChosen(
        {FcbSortByField[ALevel]->currentIndex(), FcbSortDirection[ALevel]->currentIndex()});
    FcbSortDirection[ALevel]->setCurrentIndex(level.Direction);
}

void TCustomizeInfoViewForm::SortDirectionChosen(int ALevel)
{
    if (FSettingLevels)
        return;
    const TSortLevel level = TSortLevelRules::DirectionChosen(
        {FcbSortByField[ALevel]->currentIndex(), FcbSortDirection[ALevel]->currentIndex()});
    // The reverse of SortFieldChosen: the direction stands as picked and only the field box is
    // adjusted.
    FcbSortByField[ALevel]->setCurrentIndex(level.Field);
}

// Works from the state of the buttons and not from an argument, so LoadGeneral can call it as well
// as the toggle handlers. The card direction can be changed only while the card view is chosen.
void TCustomizeInfoViewForm::ViewTypeToggled()
{
    const bool card = FrbCardView->isChecked();
    FlblCardLayoutDirection->setEnabled(card);
    FrbHorizontal->setEnabled(card);
    FrbVertical->setEnabled(card);
    // Before the first load there is no chooser yet, and only the enabled states need setting.
    if (!FCustomizeGridColumnsFrame)
        return;
    if (FrbTableView->isChecked())
        FCustomizeGridColumnsFrame->SetGridViewType(TGridViewType::gvtTable);
    else if (card)
        FCustomizeGridColumnsFrame->SetGridViewType(TGridViewType::gvtCard);
    else if (FrbTreeView->isChecked())
        FCustomizeGridColumnsFrame->SetGridViewType(TGridViewType::gvtTree);
}

QString TCustomizeInfoViewForm::LevelColumnName(int ALevel) const
{
    QComboBox* field = FcbSortByField[ALevel];
    // Index 0 is the "none" entry and -1 means an empty box; both give an empty name, which
    // WriteTo takes as an unused level.
    return field->currentIndex() > 0 ? field->currentData().toString() : QString();
}

// ---------------------------------------------------------------------------------------------
// Checking and writing

void TCustomizeInfoViewForm::CheckData()
{
    // Aborts by itself if no column is ticked, in which case the sort levels are not looked at.
    FCustomizeGridColumnsFrame->CheckData();
    QStringList columns;
    // A hidden or unused level still adds an empty string, so that positions in the list equal
    // level numbers and the result below can be used as an index into the boxes.
    for (int level = 0; level < SortLevelCount; ++level)
        columns << (LevelShown(level) ? LevelColumnName(level) : QString());
    const int duplicate = TSortLevelRules::FirstDuplicateLevel(columns);
    if (duplicate < 0)
        return;
    // The tab has to come to the front before the box on it can take the focus.
    FpcMain->setCurrentWidget(FtsSort);
    FcbSortByField[duplicate]->setFocus();
    TMsgBoxUtils::ShowInfo(TXoRSStore::Sole()->CannotHasSameSortByFields(), this);
    Abort();
}

// Copies the controls into whichever settings are passed in. DiffersFromView depends on this
// method leaving the view's own setting and the grid alone, so anything that should take effect at
// once belongs in WriteToView.
void TCustomizeInfoViewForm::WriteTo(TGridViewSetting* AGridViewSetting, TGeneralViewSetting* AGeneralViewSetting)
{
    FCustomizeGridColumnsFrame->SaveData(AGridViewSetting);
    TDataSetSortInfo* sort = AGridViewSetting->SortInfo();
    sort->Clear();
    for (int level = 0; level < SortLevelCount; ++level) {
        const QString column = LevelShown(level) ? LevelColumnName(level) : QString();
        const int direction = FcbSortDirection[level]->currentIndex();
        // A level needs both a field and a direction. Skipped levels leave no gap: with level 0 at
        // "none" and level 1 at Company ascending, Company becomes the first and only sort field.
        if (column.isEmpty() || direction <= TSortLevelRules::NoDirection)
            continue;
        sort->AddField(FGridViewCustomizer->GetFieldNameByColumnName(column), direction == TSortLevelRules::Descending
                                                                                  ? TSortDirection::sdDescending
                                                                                  : TSortDirection::sdAscending);
    }
    // If no view type is checked, the one already in the setting is kept. The card direction below
    // is handled the same way, and it is stored even when another view type is chosen.
    if (FrbTableView->isChecked())
        AGridViewSetting->SetGridViewType(TGridViewType::gvtTable);
    else if (FrbCardView->isChecked())
        AGridViewSetting->SetGridViewType(TGridViewType::gvtCard);
    else if (FrbTreeView->isChecked())
        AGridViewSetting->SetGridViewType(TGridViewType::gvtTree);
    if (FrbHorizontal->isChecked())
        AGridViewSetting->SetCardLayoutDirection(TCardLayoutDirection::cldHorizontal);
    else if (FrbVertical->isChecked())
        AGridViewSetting->SetCardLayoutDirection(TCardLayoutDirection::cldVertical);
    AGeneralViewSetting->SetShowDetails(FcbShowDetails->isChecked());
    AGeneralViewSetting->SetShowDetailsAtLeft(FrbDetailsLeft->isChecked());
    // Nothing is selected when the list is empty, which includes views that do not offer the
    // range, or when the stored range was unknown. The kind's default is stored then, or 0 without
    // a kind.
    if (FcbDetailsFieldRange->currentIndex() >= 0) {
        AGeneralViewSetting->SetShowDetailsFieldRange(FcbDetailsFieldRange->currentData().toInt());
    } else {
        TInfoClass infoClass = InfoClass();
        AGeneralViewSetting->SetShowDetailsFieldRange(
            infoClass ? infoClass->DefaultGeneralViewSetting().ShowDetailsFieldRange : 0);
    }
    AGeneralViewSetting->SetShowComment(FcbShowComment->isChecked());
}

void TCustomizeInfoViewForm::WriteToView()
{
    // Writing comes before the callback, so that whatever the callback does finds the new values
    // in the setting. An empty callback is allowed.
    WriteTo(FViewSetting->GridViewSettingObj(), FViewSetting->GeneralViewSettingObj());
    if (FApplyProc)
        FApplyProc();
}

// Compares texts, not single values: the stored texts are loaded into scratch settings, the
// controls are written over them and the results are turned back into text. Upper and lower case
// are treated as equal.
bool TCustomizeInfoViewForm::DiffersFromView()
{
    const QString gridText = FViewSetting->GridViewSetting();
    const QString generalText = FViewSetting->GeneralViewSetting();
    // Starting from the stored text keeps the parts that the dialog does not edit, so these do not
    // show up as differences.
    TGridViewSetting grid(QString(), gridText);
    TGeneralViewSetting general(TGeneralViewSettingRec(), generalText);
    WriteTo(&grid, &general);
    return grid.AsString().compare(gridText, Qt::CaseInsensitive) != 0 ||
           general.AsString().compare(generalText, Qt::CaseInsensitive) != 0;
}

// ---------------------------------------------------------------------------------------------
// Buttons

void TCustomizeInfoViewForm::OKClicked()
{
    try {
        // Nothing has been written when this aborts. The dialog closes only at the end, so an
        // error while writing or applying also leaves it open.
        CheckData();
        WriteToView();
        done(mrOk);
    } catch (const EAbort&) {
        // the check said why; the dialog stays open
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// Does the same as OK but leaves the dialog open, so that the user can look at the result and go
// on editing.
void TCustomizeInfoViewForm::ApplyClicked()
{
    try {
        CheckData();
        WriteToView();
    } catch (const EAbort&) {
        // a refusal stops silently: whoever refused has said why
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TCustomizeInfoViewForm::ResetToDefaultClicked()
{
    try {
        if (!TMsgBoxUtils::ShowYesNo(TXoRSStore::Sole()->QueryRestoreViewSettingToDefault(), TMsgBoxResult::mbrYes,
                                     this))
            return;
        FViewSettingManager->RestoreToDefault();
        // Has to stand between the restoring and the writing. The controls still hold the former
        // values, and writing them without reloading would overwrite the defaults just restored.
        // WriteToView then runs the callback, so the view follows.
        LoadData();
        WriteToView();
    } catch (const EAbort&) {
        // a refusal stops silently: whoever refused has said why
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TCustomizeInfoViewForm::ApplyToClicked(QAction* AAction)
{
    try {
        const TXoRSStore* texts = TXoRSStore::Sole();
        // The menu text doubles as the name of the target in the questions and in the final
        // message.
        const QString target = AAction->text();
        CheckData();
        // The manager was given the view setting and knows nothing of the controls, so unsaved
        // changes have to be written first. Both No and Cancel stop the whole action; there is no
        // way on with the older state.
        if (DiffersFromView()) {
            if (TMsgBoxUtils::ShowYesNoCancel(Format(texts->SaveBeforeApplyToOtherViewsConfirmFmt(), target),
                                              TMsgBoxResult::mbrYes, this) != TMsgBoxResult::mbrYes)
                Abort();
            WriteToView();
        }
        if (!TMsgBoxUtils::ShowYesNo(Format(texts->ApplyToViewsPromptFmt(), target), TMsgBoxResult::mbrYes, this))
            Abort();
        {
            // The block ends the wait cursor before the success message appears, and also if one
            // of the calls throws.
            TWaitCursor busy;
            if (AAction == FactApplyToAllSubFoldersViews)
                FViewSettingManager->ApplyToAllSubFoldersViews();
            else if (AAction == FactApplyToAllCongenerViews)
                FViewSettingManager->ApplyToAllCongenerViews();
            else if (AAction == FactApplyToAllInfosView)
                FViewSettingManager->ApplyToView(TViewSettingType::vstAllInfos);
            else if (AAction == FactApplyToDeletedInfosView)
                FViewSettingManager->ApplyToView(TViewSettingType::vstDeletedInfos);
            else if (AAction == FactApplyToFindResultsView)
                FViewSettingManager->ApplyToView(TViewSettingType::vstFindResults);
        }
        TMsgBoxUtils::ShowInfo(Format(texts->ApplyToOtherViewsSuccessFmt(), target), this);
    } catch (const EAbort&) {
        // a refusal stops silently: whoever refused has said why
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

#include "moc_CustomizeInfoViewFrm.cpp"
