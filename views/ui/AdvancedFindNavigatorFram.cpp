/*
 * Forms the navigation pane that chooses what an advanced search covers: one kind of record,
 * optionally limited to folders, or several kinds at once. An empty kind box, read as NullID,
 * stands for the search over several kinds. A user's choice runs through ChooseInfoType, which
 * lets the current page be checked and saved, while ShowWorkPage goes directly to InfoTypeChanged.
 * That method asks for a login, rebuilds the pane and has the listener show the page. The page
 * receives a scope object, this frame or the listener, that supplies folder IDs, kind IDs and an
 * SQL condition.
 */
#include "AdvancedFindNavigatorFram.h"

#include "BusyCursors.h"
#include "FolderUtilsUI.h"
#include "Format.h"
#include "GlobalSearchResultFrm.h"
#include "ImagesFrm.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "NavigatorModuleLogin.h"
#include "StandInNavigatorFram.h"
#include "WorkPageFormRegistry.h"
#include "XoDBFileBase.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvErrorReport.h"
#include "qvImageList.h"
#include "qvMsgBoxUtils.h"
#include "qvTreeListUtils.h"
#include "qvUIUtils.h"
#include "qvUpdatesLock.h"
#include "qvWordWrapCheckBox.h"

#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// The kind combo box and the check boxes both run through this range and skip numbers that have no
// class.
constexpr int32_t FirstKindID = 1;
constexpr int32_t LastKindID = 11;
constexpr int32_t ContactKindID = 1;

// Gives an empty icon when the image form does not exist or the index is out of range, such as -1,
// so callers need no check of their own.
QIcon SmallImage(int AIndex)
{
    TImagesForm* images = TImagesForm::Instance();
    if (images && AIndex >= 0 && AIndex < images->ilSmallMain()->Count())
        return images->ilSmallMain()->Icon(AIndex);
    return QIcon();
}

// The class of the global search page as the main window knows it.
class TGlobalSearchWorkPageFormClass : public IWorkPageFormClass {
public:
    QString ClassName() const override { return QStringLiteral("TGlobalSearchResultForm"); }
    // The global search page is not tied to one kind, so there is no class to name.
    TInfoClass GetInfoClass() const override { return nullptr; }
    IWorkPageForm* CreateWorkPage(QWidget* AOwner) const override { return TGlobalSearchResultForm::Create(AOwner); }
};

// The function-local static gives one object with a fixed address for the life of the program.
// Unregister depends on that when it compares pointers.
const TGlobalSearchWorkPageFormClass* GlobalSearchClass()
{
    static const TGlobalSearchWorkPageFormClass pageClass;
    return &pageClass;
}

} // namespace

TAdvancedFindNavigatorFrame::TAdvancedFindNavigatorFrame(QWidget* AOwner) : TqvBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("AdvancedFindNavigatorFrame"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FpnlOptions = new QWidget(this);
    FpnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    auto* options = new QVBoxLayout(FpnlOptions);
    options->setContentsMargins(8, 6, 8, 2);
    FlblInfoType = new QLabel(QStringLiteral("&Look in:"), FpnlOptions);
    FlblInfoType->setObjectName(QStringLiteral("lblInfoType"));
    FcbInfoType = new QComboBox(FpnlOptions);
    FcbInfoType->setObjectName(QStringLiteral("cbInfoType"));
    // the pane is as narrow as the navigation bar: long kind names are cut
    FcbInfoType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FcbInfoType->setMinimumContentsLength(8);
    FlblInfoType->setBuddy(FcbInfoType);
    FlblFolders = new QLabel(QStringLiteral("Location:"), FpnlOptions);
    FlblFolders->setObjectName(QStringLiteral("lblFolders"));
    FrbAny = new QRadioButton(QStringLiteral("Unli&mited"), FpnlOptions);
    FrbAny->setObjectName(QStringLiteral("rbAny"));
    FrbMemberOf = new QRadioButton(QStringLiteral("&Belonging to:"), FpnlOptions);
    FrbMemberOf->setObjectName(QStringLiteral("rbMemberOf"));
    options->addWidget(FlblInfoType);
    options->addWidget(FcbInfoType);
    FpnlInfoTypeBoxes = new QWidget(FpnlOptions);
    FpnlInfoTypeBoxes->setObjectName(QStringLiteral("pnlInfoTypeBoxes"));
    auto* boxes = new QVBoxLayout(FpnlInfoTypeBoxes);
    boxes->setContentsMargins(2, 4, 2, 0);
    boxes->setSpacing(1);
    FpnlInfoTypeBoxes->hide();
    options->addWidget(FpnlInfoTypeBoxes);
    // An ignored width hint keeps long, perhaps translated, captions from forcing the narrow pane
    // wider.
    for (QWidget* control : {static_cast<QWidget*>(FrbAny), static_cast<QWidget*>(FrbMemberOf)})
        control->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    options->addWidget(FlblFolders);
    options->addWidget(FrbAny);
    options->addWidget(FrbMemberOf);
    layout->addWidget(FpnlOptions);

    FpnlFolders = new QWidget(this);
    FpnlFolders->setObjectName(QStringLiteral("pnlFolders"));
    auto* folders = new QVBoxLayout(FpnlFolders);
    folders->setContentsMargins(8, 0, 8, 0);
    FtvFolders = new QTreeWidget(FpnlFolders);
    FtvFolders->setObjectName(QStringLiteral("tvFolders"));
    FtvFolders->setHeaderHidden(true);
    // In this mode a click switches one folder on or off without clearing the others, so several
    // can be chosen without a modifier key.
    FtvFolders->setSelectionMode(QAbstractItemView::MultiSelection);
    FtvFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folders->addWidget(FtvFolders);
    layout->addWidget(FpnlFolders);

    FpnlIncludeSubGroups = new QWidget(this);
    FpnlIncludeSubGroups->setObjectName(QStringLiteral("pnlIncludeSubGroups"));
    auto* sub = new QVBoxLayout(FpnlIncludeSubGroups);
    sub->setContentsMargins(8, 2, 8, 4);
    FcbIncludeSubFolders = new QCheckBox(QStringLiteral("&Include subgroups"), FpnlIncludeSubGroups);
    FcbIncludeSubFolders->setObjectName(QStringLiteral("cbIncludeSubFolders"));
    FcbIncludeSubFolders->setChecked(true);
    sub->addWidget(FcbIncludeSubFolders);
    layout->addWidget(FpnlIncludeSubGroups);

    auto* sepBar = new QFrame(this);
    sepBar->setObjectName(QStringLiteral("pnlLinksSepBar"));
    sepBar->setFrameShape(QFrame::HLine);
    sepBar->setFixedHeight(2);
    FpnlLinksSepBar = sepBar;
    layout->addWidget(FpnlLinksSepBar);
    FpnlLinks = new QWidget(this);
    FpnlLinks->setObjectName(QStringLiteral("pnlLinks"));
    auto* links = new QVBoxLayout(FpnlLinks);
    links->setContentsMargins(8, 4, 8, 4);
    FlblCustomizeCurrView = new QLabel(FpnlLinks);
    FlblCustomizeCurrView->setObjectName(QStringLiteral("lblCustomizeCurrView"));
    FlblCustomizeCurrView->setTextFormat(Qt::RichText);
    FlblCustomizeCurrView->setText(QStringLiteral("<a href=\"#\" style=\"color:blue\">Customize Current View...</a>"));
    TUIUtils::ConnectGuarded(FlblCustomizeCurrView, &QLabel::linkActivated, this, [this] {
        // The link does nothing unless the listener's current page is a record list; both a
        // missing listener and another type of page end up as a null pointer here.
        if (auto* page = FListener ? dynamic_cast<TInfoViewBaseForm*>(FListener->CurrWorkPage()) : nullptr)
            page->CustomizeCurrView();
    });
    links->addWidget(FlblCustomizeCurrView);
    layout->addWidget(FpnlLinks);
    layout->addStretch(1);

    // Selects a starting kind without opening its page. The folder tree stays empty until
    // InfoTypeChanged runs.
    FillInfoTypeCombo();
    FrbAny->setChecked(true);
    UpdateEnabled();
    // The clicked signal comes from the user and not from setChecked, so code that checks a button
    // has to call UpdateEnabled itself, as is done above and in ArrangeControls.
    TUIUtils::ConnectGuarded(FrbAny, &QRadioButton::clicked, this, [this] { UpdateEnabled(); });
    TUIUtils::ConnectGuarded(FrbMemberOf, &QRadioButton::clicked, this, [this] { UpdateEnabled(); });
    // The activated signal is sent for a user's choice, even when the same kind is picked again,
    // and not for setCurrentIndex. The counter additionally shuts out changes made by
    // SetComboValue and FillInfoTypeCombo.
    TUIUtils::ConnectGuarded(FcbInfoType, &QComboBox::activated, this, [this](int AIndex) {
        if (FSuspendChange != 0)
            return;
        try {
            ChooseInfoType(FcbInfoType->itemData(AIndex).toInt());
        } catch (...) {
            // the kind shown stays the one whose page is shown
            SetComboValue(FLastInfoTypeID);
            TUIUtils::HandleException(std::current_exception());
        }
    });
}

// ----- The kinds

int32_t TAdvancedFindNavigatorFrame::InfoTypeID() const
{
    // The list holds no entry for NullID; it is expressed by having no selection at all.
    return FcbInfoType->currentIndex() < 0 ? NullID : FcbInfoType->currentData().toInt();
}

// Shows a kind without starting a page change. An ID that is not in the list gives -1 from
// findData, so the box becomes empty and InfoTypeID then returns NullID. The suspension is a
// counter so that nested uses do not lift each other's block.
void TAdvancedFindNavigatorFrame::SetComboValue(int32_t AInfoTypeID)
{
    ++FSuspendChange;
    FcbInfoType->setCurrentIndex(AInfoTypeID == NullID ? -1 : FcbInfoType->findData(AInfoTypeID));
    --FSuspendChange;
}

void TAdvancedFindNavigatorFrame::FillInfoTypeCombo()
{
    // The choice has to be read before clear() loses it. With kind 4 selected, 4 is selected again
    // after the refill; with nothing selected, as on the first call, the contact kind is taken.
    const int32_t current = FcbInfoType->count() > 0 ? InfoTypeID() : NullID;
    const bool hadValue = FcbInfoType->currentIndex() >= 0;
    ++FSuspendChange;
    FcbInfoType->clear();
    for (int32_t id = FirstKindID; id <= LastKindID; ++id)
        if (TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id))
            FcbInfoType->addItem(SmallImage(infoClass->ImageIndex()), infoClass->InfoTypePluralName(), id);
    --FSuspendChange;
    SetComboValue(hadValue ? current : ContactKindID);
}

// The current page can veto the change: if its data does not pass the check, the box returns to
// the last accepted kind and a message is shown if one was given. Otherwise the data is saved
// before the page is replaced.
void TAdvancedFindNavigatorFrame::ChooseInfoType(int32_t AInfoTypeID)
{
    SetComboValue(AInfoTypeID);
    if (FListener) {
        QString message;
        if (!FListener->CheckCurrWorkPageData(message)) {
            SetComboValue(FLastInfoTypeID);
            if (!message.isEmpty())
                TMsgBoxUtils::ShowInfo(message, this);
            return;
        }
        FListener->SaveCurrWorkPageData();
    }
    InfoTypeChanged();
}

void TAdvancedFindNavigatorFrame::InfoTypeChanged()
{
    FcbInfoType->hidePopup();
    const int32_t id = InfoTypeID();
    // Runs for NullID as well. A refused or failed login puts the previous kind back and leaves
    // the pane and the page as they were.
    if (!TNavigatorModuleLogin::LoginInfoType(id, this)) {
        SetComboValue(FLastInfoTypeID);
        return;
    }
    // From here on this is the kind that a later refusal or error returns to.
    FLastInfoTypeID = id;
    // The boxes are first built when they are needed and are then kept, so their ticks survive a
    // visit to a single kind.
    if (id == NullID)
        CreateInfoTypeCheckBoxes();
    // the pane's own controls are laid out before the window's drawing is
    // locked for the page change (a tree shown under the lock stays unpainted)
    if (id != NullID)
        FillFolders();
    ArrangeControls();
    QWidget* window = this->window();
    // The lock lasts until the end of the method and is also released when activating the page
    // throws.
    std::unique_ptr<TqvUpdatesLock> lock = window ? std::make_unique<TqvUpdatesLock>(window) : nullptr;
    ActivateWorkPage();
}

void TAdvancedFindNavigatorFrame::UpdateEnabled()
{
    // Disabling the tree leaves its selection in place; GetAsSQL checks the radio button before it
    // uses the folders.
    FtvFolders->setEnabled(FrbMemberOf->isChecked());
    FcbIncludeSubFolders->setEnabled(FtvFolders->isEnabled());
}

void TAdvancedFindNavigatorFrame::FillFolders()
{
    TFolderUtilsUI::FillFolderList(InfoTypeID(), FtvFolders, false, false, true);
    bool hasChildren = false;
    // Space for the expand marks is given only if at least one top-level folder has children, so a
    // flat list is not indented for nothing.
    for (int i = 0; i < FtvFolders->topLevelItemCount(); ++i)
        hasChildren = hasChildren || FtvFolders->topLevelItem(i)->childCount() > 0;
    FtvFolders->setRootIsDecorated(hasChildren);
    FtvFolders->expandAll();
    FtvFolders->scrollToTop();
    int rows = 0;
    // The iterator also visits nested folders, which are all visible after expandAll.
    for (QTreeWidgetItemIterator it(FtvFolders); *it; ++it)
        ++rows;
    const int rowHeight = FtvFolders->fontMetrics().height() + 6;
    // The height is meant to fit every row without scrolling. With a font height of 16 a row
    // counts as 22, so five folders and a frame width of 1 give 5 * 22 + 2 + 4 = 116 pixels.
    FpnlFolders->setFixedHeight(rows * rowHeight + 2 * FtvFolders->frameWidth() + 4);
}

void TAdvancedFindNavigatorFrame::CreateInfoTypeCheckBoxes()
{
    // Building the boxes again would double them and lose the user's ticks.
    if (!FInfoTypeCheckBoxes.isEmpty())
        return;
    for (int32_t id = FirstKindID; id <= LastKindID; ++id) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id);
        if (!infoClass)
            continue;
        // a long kind's name wraps in the pane's width
        auto* box = new TqvWordWrapCheckBox(infoClass->InfoTypePluralName(), FpnlInfoTypeBoxes);
        box->setObjectName(QStringLiteral("cbInfoType%1").arg(id));
        // The property links a box back to its kind; the toggle handler, GetInfoTypeIDs and
        // AppLanguageChanged all read it.
        box->setProperty("InfoTypeID", id);
        const std::optional<TXoModuleKind> module = TNavigatorModuleLogin::ModuleOfInfoType(id);
        // A kind starts ticked unless its module still needs a login. The state is set before the
        // signal is connected, so creating the boxes does not bring up a login.
        box->setChecked(!module || !TNavigatorModuleLogin::NeedsLogIn(*module));
        TUIUtils::ConnectGuarded(box, &QCheckBox::toggled, this, [this, box](bool AChecked) {
            try {
                InfoTypeCheckBoxToggled(box, AChecked);
            } catch (...) {
                // After an error the kind counts as not accessible, so the tick is taken back
                // without sending another toggled signal.
                const QSignalBlocker blocker(box);
                box->setChecked(false);
                TUIUtils::HandleException(std::current_exception());
            }
        });
        FpnlInfoTypeBoxes->layout()->addWidget(box);
        FInfoTypeCheckBoxes << box;
    }
}

void TAdvancedFindNavigatorFrame::InfoTypeCheckBoxToggled(QCheckBox* ABox, bool AChecked)
{
    // Only ticking a box asks for a login. If it is not granted the tick is removed again, so the
    // kind stays out of GetInfoTypeIDs.
    if (!AChecked)
        return;
    if (!TNavigatorModuleLogin::LoginInfoType(ABox->property("InfoTypeID").toInt(), this)) {
        const QSignalBlocker blocker(ABox);
        ABox->setChecked(false);
    }
}

void TAdvancedFindNavigatorFrame::ArrangeControls()
{
    const bool kind = InfoTypeID() != NullID;
    if (kind) {
        // Each change of kind starts with no folder limit, since the tree was refilled with the
        // folders of the new kind. setChecked does not send clicked, hence the explicit update.
        FrbAny->setChecked(true);
        UpdateEnabled();
    }
    // The check boxes and the folder controls exclude each other: the boxes belong to the search
    // over several kinds, the rest to a single one.
    FpnlInfoTypeBoxes->setVisible(!kind);
    for (QWidget* control : {static_cast<QWidget*>(FlblFolders), static_cast<QWidget*>(FrbAny),
                             static_cast<QWidget*>(FrbMemberOf), FpnlFolders, FpnlIncludeSubGroups, FpnlLinksSepBar,
                             FpnlLinks})
        control->setVisible(kind);
}

// ----- IFindInfoFoldersConditionInfo

TIntegerDynArray TAdvancedFindNavigatorFrame::GetFolderIDs()
{
    TIntegerDynArray ids;
    const bool includeSub = FcbIncludeSubFolders->isChecked();
    // Walks the tree from parent to child, passing down whether an ancestor was chosen. If folder
    // 3 is selected and contains 7, which contains 9, the result is 3, 7, 9 with subfolders
    // included and just 3 without. The function is held in a std::function so that it can call
    // itself.
    std::function<void(QTreeWidgetItem*, bool)> walk = [&](QTreeWidgetItem* ANode, bool AAncestorChosen) {
        const bool chosen = ANode->isSelected() || AAncestorChosen;
        // Each node is tested once, so a folder that is selected and also lies under a selected
        // one is not listed twice.
        if (chosen)
            ids << TTreeViewUtils::GetID(ANode);
        for (int i = 0; i < ANode->childCount(); ++i)
            walk(ANode->child(i), includeSub && chosen);
    };
    for (int i = 0; i < FtvFolders->topLevelItemCount(); ++i)
        walk(FtvFolders->topLevelItem(i), false);
    return ids;
}

// GetFolderIDs has already applied this setting, so its list must not be widened a second time.
bool TAdvancedFindNavigatorFrame::GetIncludeSubFolders()
{
    return FcbIncludeSubFolders->isChecked();
}

QString TAdvancedFindNavigatorFrame::GetAsSQL()
{
    // This part applies to every search that is not empty by definition: records flagged as
    // deleted are left out, with the false value written the way the connection expects it.
    QString result = QStringLiteral("C_DeletedFlag=") + TXoDBFileBase::Sole()->Conn()->BoolToSQL(false);
    const int32_t id = InfoTypeID();
    TInfoClass infoClass = id == NullID ? nullptr : TInfoTypeMgr::GetInfoClass(id);
    // For the search over several kinds, or with no folder limit, the deleted flag is the whole
    // condition.
    if (!infoClass || !FrbMemberOf->isChecked())
        return result;
    const TIntegerDynArray folders = GetFolderIDs();
    // A folder limit without any folder matches nothing. The constant false condition says so and
    // avoids an empty IN list, which many databases reject.
    if (folders.isEmpty())
        return QStringLiteral("1<>1");
    QStringList texts;
    for (int32_t folder : folders)
        texts << QString::number(folder);
    // For kind 1 and folders 3 and 7 the subquery looks for C_InfoTypeID = 1 and C_FolderID IN
    // (3,7). EXISTS returns a record once even if it lies in both folders. The subquery names the
    // kind's table directly, so the surrounding query must use that table without an alias.
    return result + QStringLiteral(" AND ") +
           Format(QStringLiteral("EXISTS (SELECT C_FolderID FROM %4:s WHERE C_InfoTypeID = %0:d AND "
                                 "C_InfoID = %1:s.%2:s AND C_FolderID IN (%3:s))"),
                  id, infoClass->GetTableName(), infoClass->GetKeyFieldName(), texts.join(QLatin1Char(',')),
                  TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType::iaitFolder));
}

TIntegerDynArray TAdvancedFindNavigatorFrame::GetInfoTypeIDs()
{
    const int32_t id = InfoTypeID();
    if (id != NullID)
        return {id};
    // The boxes were created in ascending order of kind, and the result keeps that order. It is
    // empty when no box is ticked.
    TIntegerDynArray ids;
    for (QCheckBox* box : std::as_const(FInfoTypeCheckBoxes))
        if (box->isChecked())
            ids << box->property("InfoTypeID").toInt();
    return ids;
}

// ----- Pages

void TAdvancedFindNavigatorFrame::ActivateWorkPage()
{
    if (!FListener)
        return;
    // A listener that can supply the scope itself takes precedence over this frame's own controls.
    auto* scope = dynamic_cast<IFindInfoFoldersConditionInfo*>(FListener);
    if (!scope)
        scope = this;
    const int32_t id = InfoTypeID();
    if (id != NullID) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id);
        TWorkPageFormClass pageClass = InfoWorkPageFormClassOf(infoClass);
        // A kind without a registered page leaves the current page and its caption alone.
        if (!pageClass)
            return;
        IWorkPageForm* page = FListener->ShowWorkPageOfClass(pageClass);
        if (auto* list = dynamic_cast<TInfoViewBaseForm*>(page)) {
            // The scope is set before the find panel is opened, so that it is already in place for
            // a search started from there.
            list->SetFindInfoFoldersConditionInfo(scope);
            TWaitCursor busy;
            list->ShowAdvancedFind();
        }
        FListener->SetCurrWorkPageCaption(Format(TXoRSStore::Sole()->AdvancedFindFmt(), infoClass->InfoTypePluralName()));
        FListener->WorkPageShown();
        return;
    }
    IWorkPageForm* page = FListener->ShowWorkPageOfClass(GlobalSearchClass());
    // The global page gets the same scope object, where GetInfoTypeIDs then returns the ticked
    // kinds.
    if (auto* global = dynamic_cast<TGlobalSearchResultForm*>(page))
        global->SetFindInfoFoldersConditionInfo(scope);
    FListener->WorkPageShown();
    FListener->SetCurrWorkPageCaption(TXoRSStore::Sole()->GlobalSearchCaption());
}

// Unlike ChooseInfoType, this does not ask the current page to check or save its data. The page
// kind is ignored, and NullID as the second argument opens the search over several kinds.
void TAdvancedFindNavigatorFrame::ShowWorkPage(TWorkPageKind, int32_t AInfoTypeID)
{
    SetComboValue(AInfoTypeID);
    InfoTypeChanged();
}

// Gives the values that ShowWorkPage can take to return to the same place; NullID stands for the
// search over several kinds.
void TAdvancedFindNavigatorFrame::GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID)
{
    AWorkPageKind = TWorkPageKind::wpkAdvancedFind;
    AInfoTypeID = InfoTypeID();
}

void TAdvancedFindNavigatorFrame::AppLanguageChanged()
{
    FillInfoTypeCombo();
    // Among the folders only the default one is renamed here, because its name comes from the
    // program's texts. The node is looked up by ID, and a tree without it is left unchanged.
    if (QTreeWidgetItem* node = TTreeViewUtils::FindNode(
            FtvFolders, InfoTypeID() == NullID ? NullID : TInfoTypeMgr::Sole()->GetDefaultFolderID(InfoTypeID())))
        node->setText(0, TInfoTypeMgr::GetDefaultFolderName(InfoTypeID()));
    for (QCheckBox* box : std::as_const(FInfoTypeCheckBoxes))
        if (TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(box->property("InfoTypeID").toInt()))
            box->setText(infoClass->InfoTypePluralName());
}

// ----- Registration

void TAdvancedFindNavigatorFrame::Register()
{
    // A page class already registered under this name is left in place, so a repeated call changes
    // nothing here.
    if (!TWorkPageFormRegistry::GetWorkPageFormClass(GlobalSearchClass()->ClassName()))
        TWorkPageFormRegistry::RegisterWorkPageFormClass(GlobalSearchClass()->ClassName(), GlobalSearchClass());
    TWorkPageFormRegistry::RegisterNavigatorCreator(TCreateNavigatorKind::cnkAdvancedFind,
                                                    [](const TNavBarPanelInfo&, QWidget* AOwner) -> QWidget* {
                                                        return TqvBaseFrame::Create<TAdvancedFindNavigatorFrame>(AOwner);
                                                    });
}

void TAdvancedFindNavigatorFrame::Unregister()
{
    // An empty function takes the place of the creator set by Register.
    TWorkPageFormRegistry::RegisterNavigatorCreator(TCreateNavigatorKind::cnkAdvancedFind, {});
    // The entry is cleared only if it is still this file's own object, so another class registered
    // under the name is kept.
    if (TWorkPageFormRegistry::GetWorkPageFormClass(GlobalSearchClass()->ClassName()) == GlobalSearchClass())
        TWorkPageFormRegistry::RegisterWorkPageFormClass(GlobalSearchClass()->ClassName(), nullptr);
}

#include "moc_AdvancedFindNavigatorFram.cpp"
