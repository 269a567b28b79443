/*
 * Shows a tree of diary date ranges and filters the diary page by the selected one. A node packs
 * its range into one integer, from which its dates, caption and SQL condition are derived when
 * needed. A selection change first has the current page checked and saved, then hands it the new
 * filter; a refused change is rolled back to FLastSelectedNode. Diary notifications add missing
 * year and month nodes, with FChangeSuspended keeping the code's own tree changes from counting as
 * selections. The destructor stores the selected range in the options and BuildTree restores it.
 */
#include <QMenu> // the record-list page keeps a guarded menu

#include "DiaryDateViewNavigatorFram.h"

#include "DiaryGateway.h"
#include "DiaryUtils.h"
#include "FileOptions.h"
#include "Format.h"
#include "FormatSettings.h"
#include "GeneralFileOptions.h"
#include "ImagesFrm.h"
#include "InfoViewBaseFrm.h"
#include "StandInNavigatorFram.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvDomainNotificationMgr.h"
#include "qvErrorReport.h"
#include "qvImageList.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Does nothing if there is no options object or its options are not loaded.
void SaveFileOptions()
{
    if (TFileOptions* options = TFileOptions::Sole(false))
        if (options->Loaded())
            options->Save();
}

// The name list starts at index 0, so month 1 reads entry 0. A month without an entry is shown as
// its number.
QString LongMonthName(int AMonth)
{
    const QStringList& names = FormatSettings().LongMonthNames;
    if (AMonth >= 1 && AMonth <= names.size())
        return names.at(AMonth - 1);
    return QString::number(AMonth);
}

// The display order of two (year, month) pairs.
bool SortsAfter(int AYear, int AMonth, int AYearOther, int AMonthOther)
{
    // The comparison is strict: (2024, 1) sorts after (2023, 12), but equal pairs do not sort
    // after each other.
    return AYear > AYearOther || (AYear == AYearOther && AMonth > AMonthOther);
}

// Runs a scope with the tree's change event suspended.
class TChangeSuspension {
public:
    // A counter instead of a flag lets suspensions nest, and the destructor releases it on early
    // returns and exceptions too.
    explicit TChangeSuspension(int& ACounter) : FCounter(ACounter) { ++FCounter; }
    ~TChangeSuspension() { --FCounter; }
    // A copy would decrement the counter a second time, so copying is ruled out.
    TChangeSuspension(const TChangeSuspension&) = delete;
    TChangeSuspension& operator=(const TChangeSuspension&) = delete;

private:
    int& FCounter;
};

} // namespace

// ----- TDateRangeTreeNode

TDateRangeTreeNode::TDateRangeTreeNode() : QTreeWidgetItem(NodeType) {}

// A predefined range is stored as its kind; otherwise the year fills the upper 16 bits and the
// month the lower 16. March 2024 becomes 2024 * 65536 + 3 = 132644867, and month 0 stands for the
// whole year. This needs kinds below 65536 and years above 0, or the two forms could not be told
// apart.
int32_t TDateRangeTreeNode::MakeDateRangeInfo(TDiaryDateRangeKind AKind, int AYear, int AMonth)
{
    if (AKind != TDiaryDateRangeKind::ddrkNone)
        return static_cast<int32_t>(AKind);
    return static_cast<int32_t>((static_cast<uint32_t>(AYear) << 16) | (static_cast<uint32_t>(AMonth) & 0xFFFF));
}

int32_t TDateRangeTreeNode::GetDateRangeInfo() const
{
    return data(0, DateRangeInfoRole).toInt();
}

// The caption is not set here, so UpdateTextAccordingAppLanguage has to follow, as in AddNode. The
// icon is skipped when the images form is absent or its list is too short.
void TDateRangeTreeNode::SetDateRangeInfo(int32_t AValue)
{
    setData(0, DateRangeInfoRole, AValue);
    const bool all = AValue == static_cast<int32_t>(TDiaryDateRangeKind::ddrkAll);
    FImageIndex = all ? AllDiariesImageIndex : SubGroupImageIndex;
    FSelectedIndex = all ? AllDiariesImageIndex : SubGroupSelectedImageIndex;
    if (TImagesForm* images = TImagesForm::Instance())
        if (FImageIndex < images->ilSmallMain()->Count())
            setIcon(0, images->ilSmallMain()->Icon(FImageIndex));
}

// A year is never 0 in a year or month node, so an empty upper half marks a predefined range.
bool TDateRangeTreeNode::GetIsPreDefinedDateRange() const
{
    return (static_cast<uint32_t>(GetDateRangeInfo()) >> 16) == 0;
}

TDiaryDateRangeKind TDateRangeTreeNode::GetDiaryDateRangeKind() const
{
    return GetIsPreDefinedDateRange() ? static_cast<TDiaryDateRangeKind>(GetDateRangeInfo())
                                      : TDiaryDateRangeKind::ddrkNone;
}

int TDateRangeTreeNode::GetYear() const
{
    return static_cast<int16_t>(static_cast<uint32_t>(GetDateRangeInfo()) >> 16);
}

// Gives 0 for a year node, which the callers use to tell it from a month node.
int TDateRangeTreeNode::GetMonth() const
{
    return static_cast<int16_t>(static_cast<uint32_t>(GetDateRangeInfo()) & 0xFFFF);
}

// The first day of the range, worked out from today's date at the time of the call, so predefined
// ranges move on as days pass.
TDateTime TDateRangeTreeNode::GetFromDate() const
{
    // A year node has month 0, which EncodeDate could not use, so it starts in January.
    if (!GetIsPreDefinedDateRange())
        return EncodeDate(GetYear(), GetMonth() == 0 ? 1 : GetMonth(), 1);
    const TDateTime today = Date();
    int year = 0, month = 0, day = 0;
    DecodeDate(today, year, month, day);
    switch (GetDiaryDateRangeKind()) {
    case TDiaryDateRangeKind::ddrkToday:
        return today;
    case TDiaryDateRangeKind::ddrkCurrentMonth:
        return EncodeDate(year, month, 1);
    case TDiaryDateRangeKind::ddrkCurrentYear:
        return EncodeDate(year, 1, 1);
    case TDiaryDateRangeKind::ddrkLast7Days:
        // Today counts as one of the seven days: on the 10th the range starts on the 4th.
        return today - 6;
    case TDiaryDateRangeKind::ddrkLast30Days:
        // Thirty days including today: on 30 June the range starts on 1 June.
        return today - 29;
    default:
        // A null date means the range has no limits; GetFilterAsSQLOf turns it into an empty
        // condition.
        return NullDateTime;
    }
}

// The last day of the range, itself included. GetFilterAsSQLOf adds a day to form the upper limit.
TDateTime TDateRangeTreeNode::GetToDate() const
{
    if (!GetIsPreDefinedDateRange()) {
        if (GetMonth() == 0)
            return EncodeDate(GetYear(), 12, 31);
        // The day count depends on the year too: February 2024 ends on the 29th.
        return EncodeDate(GetYear(), GetMonth(), DaysInAMonth(GetYear(), GetMonth()));
    }
    const TDateTime today = Date();
    int year = 0, month = 0, day = 0;
    DecodeDate(today, year, month, day);
    switch (GetDiaryDateRangeKind()) {
    case TDiaryDateRangeKind::ddrkToday:
    case TDiaryDateRangeKind::ddrkLast7Days:
    case TDiaryDateRangeKind::ddrkLast30Days:
        return today;
    // The current month and year run to their last day and not just to today, so diaries dated
    // ahead are included.
    case TDiaryDateRangeKind::ddrkCurrentMonth:
        return EncodeDate(year, month, DaysInAMonth(year, month));
    case TDiaryDateRangeKind::ddrkCurrentYear:
        return EncodeDate(year, 12, 31);
    default:
        return NullDateTime;
    }
}

// Reads the stored range, so SetDateRangeInfo must have been called first. A month node shows just
// the month name, since its parent carries the year.
void TDateRangeTreeNode::UpdateTextAccordingAppLanguage()
{
    if (GetIsPreDefinedDateRange())
        setText(0, TDiaryUtils::GetDiaryDateRangeKindName(GetDiaryDateRangeKind()));
    else if (GetMonth() == 0)
        setText(0, Format(TXoRSStore::Sole()->YearNameFmt(), GetYear()));
    else
        setText(0, LongMonthName(GetMonth()));
}

// The item type set in the constructor identifies the nodes, which makes the static cast valid.
// Null or an item of another type gives null.
TDateRangeTreeNode* TDateRangeTreeNode::Cast(QTreeWidgetItem* AItem)
{
    return AItem && AItem->type() == NodeType ? static_cast<TDateRangeTreeNode*>(AItem) : nullptr;
}

// ----- TDiaryDateViewNavigatorFrame

TDiaryDateViewNavigatorFrame::TDiaryDateViewNavigatorFrame(QWidget* AOwner) : TqvBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("DiaryDateViewNavigatorFrame"));
    setAutoFillBackground(true);
    FpnlDateRange = new QWidget(this);
    FpnlDateRange->setObjectName(QStringLiteral("pnlDateRange"));
    FtvDateRange = new QTreeWidget(FpnlDateRange);
    FtvDateRange->setObjectName(QStringLiteral("tvDateRange"));
    FtvDateRange->setHeaderHidden(true);
    FtvDateRange->setColumnCount(1);
    FtvDateRange->setFrameShape(QFrame::NoFrame);
    FtvDateRange->setSelectionMode(QAbstractItemView::SingleSelection);
    FpnlLinksSepBar = new QFrame(this);
    FpnlLinksSepBar->setObjectName(QStringLiteral("pnlLinksSepBar"));
    // The member has a more general type, hence the casts; they hold because the object was
    // created as a QFrame just above.
    static_cast<QFrame*>(FpnlLinksSepBar)->setFrameShape(QFrame::HLine);
    static_cast<QFrame*>(FpnlLinksSepBar)->setFrameShadow(QFrame::Sunken);
    FpnlLinks = new QWidget(this);
    FpnlLinks->setObjectName(QStringLiteral("pnlLinks"));
    FlblCustomizeCurrView = new QLabel(FpnlLinks);
    FlblCustomizeCurrView->setObjectName(QStringLiteral("lblCustomizeCurrView"));
    // The menu-style ampersand is removed because rich text does not treat it as a shortcut
    // marker. The href makes QLabel emit linkActivated on a click.
    FlblCustomizeCurrView->setText(QStringLiteral("<a href=\"#\" style=\"color:#0000ff\">%1</a>")
                                       .arg(tr("C&ustomize Current View...").remove(QLatin1Char('&'))));
    FlblCustomizeCurrView->setTextFormat(Qt::RichText);
    FlblCustomizeCurrView->setCursor(Qt::PointingHandCursor);
    // The page is looked up at the time of the click, so the link does nothing while another kind
    // of page is current.
    TUIUtils::ConnectGuarded(FlblCustomizeCurrView, &QLabel::linkActivated, this, [this] {
        if (TInfoViewBaseForm* page = CurrDiaryPage())
            page->CustomizeCurrView();
    });
    TUIUtils::ConnectGuarded(FtvDateRange, &QTreeWidget::currentItemChanged, this, [this] { TreeChanged(); });

    // The tree is built before the registrations below, so FRoot exists by the time a notification
    // may add nodes.
    BuildTree();

    TDomainNotificationMgr* notifications = TDomainNotificationMgr::Sole();
    notifications->InsertNotification(this, TDiary::ClassType());
    notifications->UpdateNotification(this, TDiary::ClassType());
    TXoTimer::RegisterListener(this);
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
}

// The tree is a child widget, deleted later by the base class destructor, so its current item can
// still be read here.
TDiaryDateViewNavigatorFrame::~TDiaryDateViewNavigatorFrame()
{
    if (TDateRangeTreeNode* node = SelectedNode())
        if (TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions()) {
            options->SetDiaryViewLastSelectedDateRangeKind(node->GetDiaryDateRangeKind());
            // A predefined range is stored with year and month 0, a year node with month 0.
            // BuildTree compares against these same values.
            options->SetDiaryViewLastSelectedYear(node->GetIsPreDefinedDateRange() ? 0 : node->GetYear());
            options->SetDiaryViewLastSelectedMonth(node->GetIsPreDefinedDateRange() ? 0 : node->GetMonth());
            // An exception leaving a destructor would end the program, so a failed save is
            // reported instead.
            try {
                SaveFileOptions();
            } catch (const std::exception&) {
                ReportHandledError(QStringLiteral("TDiaryDateViewNavigatorFrame"));
            }
        }
    // Takes back the constructor's registrations, so a listener added there needs its counterpart
    // here. The notification manager and the language object may already be gone, hence the null
    // checks.
    if (TDomainNotificationMgr* notifications = TDomainNotificationMgr::Sole(false)) {
        notifications->InsertNotification(this, TDiary::ClassType(), false);
        notifications->UpdateNotification(this, TDiary::ClassType(), false);
    }
    TXoTimer::UnregisterListener(this);
    if (TqvMultiLang* lang = TqvMultiLang::Sole(false))
        lang->UnRegisterAppLanguageChangedListener(this);
}

// The tree owns the new node once it is added. ABefore counts only if it is a direct child of
// AParent; otherwise the node is appended as the last child.
TDateRangeTreeNode* TDiaryDateViewNavigatorFrame::AddNode(QTreeWidgetItem* AParent, int32_t AValue,
                                                          QTreeWidgetItem* ABefore)
{
    auto* node = new TDateRangeTreeNode;
    node->SetDateRangeInfo(AValue);
    node->UpdateTextAccordingAppLanguage();
    if (!AParent) {
        FtvDateRange->addTopLevelItem(node);
        return node;
    }
    if (ABefore && ABefore->parent() == AParent)
        AParent->insertChild(AParent->indexOfChild(ABefore), node);
    else
        AParent->addChild(node);
    return node;
}

// Rebuilds the tree from the predefined ranges and the months that have diaries, then selects the
// remembered range. Suspension keeps clear and setCurrentItem from reaching TreeChanged.
void TDiaryDateViewNavigatorFrame::BuildTree()
{
    TChangeSuspension suspended(FChangeSuspended);
    FtvDateRange->setUpdatesEnabled(false);
    TDiaryDateRangeKind rememberedKind = TDiaryDateRangeKind::ddrkAll;
    int rememberedYear = 0, rememberedMonth = 0;
    if (TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions()) {
        rememberedKind = options->DiaryViewLastSelectedDateRangeKind();
        rememberedYear = options->DiaryViewLastSelectedYear();
        rememberedMonth = options->DiaryViewLastSelectedMonth();
    }
    // Clearing deletes the nodes, so FRoot and FLastSelectedNode dangle until they are reassigned
    // below.
    FtvDateRange->clear();
    TDateRangeTreeNode* selected = nullptr;
    FRoot = AddNode(nullptr, static_cast<int32_t>(TDiaryDateRangeKind::ddrkAll));
    if (rememberedKind == TDiaryDateRangeKind::ddrkAll)
        selected = FRoot;
    // Relies on the kinds from ddrkToday to ddrkLast30Days having consecutive values, which also
    // set their order in the tree.
    for (int kind = static_cast<int>(TDiaryDateRangeKind::ddrkToday);
         kind <= static_cast<int>(TDiaryDateRangeKind::ddrkLast30Days); ++kind) {
        TDateRangeTreeNode* node = AddNode(FRoot, kind);
        if (static_cast<int>(rememberedKind) == kind)
            selected = node;
    }
    TYearMonthPairDynArray pairs;
    // If the list cannot be read, the error is reported and the tree still offers the predefined
    // ranges.
    try {
        pairs = TDiaryGateway::GetDiaryYearMonthList();
    } catch (const std::exception&) {
        ReportHandledError(QStringLiteral("TDiaryDateViewNavigatorFrame"));
    }
    TDateRangeTreeNode* yearNode = nullptr;
    for (const TYearMonthPair& pair : pairs) {
        // A new year node starts whenever the year changes, so the pairs must arrive grouped by
        // year; a year that came back later would get a second node.
        if (!yearNode || yearNode->GetYear() != pair.Year) {
            yearNode = AddNode(FRoot, TDateRangeTreeNode::MakeDateRangeInfo(TDiaryDateRangeKind::ddrkNone, pair.Year, 0));
            if (rememberedKind == TDiaryDateRangeKind::ddrkNone && rememberedYear == pair.Year && rememberedMonth == 0)
                selected = yearNode;
        }
        TDateRangeTreeNode* monthNode =
            AddNode(yearNode, TDateRangeTreeNode::MakeDateRangeInfo(TDiaryDateRangeKind::ddrkNone, pair.Year, pair.Month));
        if (rememberedKind == TDiaryDateRangeKind::ddrkNone && rememberedYear == pair.Year &&
            rememberedMonth == pair.Month)
            selected = monthNode;
    }
    // The remembered month may have no diaries any more; the root then takes its place.
    if (!selected)
        selected = FRoot;
    FtvDateRange->setCurrentItem(selected);
    FLastSelectedNode = selected;
    // Must precede ResizePanels, which counts rows under expanded parents only.
    FRoot->setExpanded(true);
    FtvDateRange->setUpdatesEnabled(true);
    ResizePanels();
    FtvDateRange->scrollToItem(selected);
}

// Places the children by hand: the tree gets the height of its rows, limited by the space left,
// and the link follows directly below. With 7 rows of 20 pixels in a frame 120 high and a links
// area of 24, the tree wants 140 but gets 120 - 2 - 24 = 94.
void TDiaryDateViewNavigatorFrame::ResizePanels()
{
    const int sepHeight = 2;
    // The 8 extra pixels are the margins of 4 above and below the label, taken off again when it
    // is placed.
    const int linksHeight = FlblCustomizeCurrView->sizeHint().height() + 8;
    // the tree's best height: its rows shown
    int rows = 0;
    for (QTreeWidgetItemIterator it(FtvDateRange); *it; ++it) {
        QTreeWidgetItem* item = *it;
        bool shown = true;
        // A row counts as shown only if all its ancestors are expanded, not just its direct
        // parent.
        for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
            shown = shown && parent->isExpanded();
        if (shown)
            ++rows;
    }
    const int rowHeight = qMax(18, FtvDateRange->fontMetrics().height() + 6);
    const int border = FtvDateRange->frameWidth();
    const int best = rows * rowHeight + 2 * border;
    const int available = qMax(0, height() - sepHeight - linksHeight);
    const int treeHeight = qMin(best, available);
    FpnlDateRange->setGeometry(0, 0, width(), treeHeight);
    FtvDateRange->setGeometry(0, 0, width(), treeHeight);
    FpnlLinksSepBar->setGeometry(0, treeHeight, width(), sepHeight);
    FpnlLinks->setGeometry(0, treeHeight + sepHeight, width(), linksHeight);
    FlblCustomizeCurrView->setGeometry(8, 4, qMax(0, width() - 16), linksHeight - 8);
}

// No layout manager is used, so the children keep their old geometry unless they are placed again
// here.
void TDiaryDateViewNavigatorFrame::resizeEvent(QResizeEvent* AEvent)
{
    TqvBaseFrame::resizeEvent(AEvent);
    ResizePanels();
}

TDateRangeTreeNode* TDiaryDateViewNavigatorFrame::SelectedNode() const
{
    return TDateRangeTreeNode::Cast(FtvDateRange->currentItem());
}

// Acts like a click: it goes through TreeChanged, so the current page may refuse the change and
// the old selection then returns.
void TDiaryDateViewNavigatorFrame::SelectNode(TDateRangeTreeNode* ANode)
{
    FtvDateRange->setCurrentItem(ANode);
}

// Compares the packed values, so the year and month matter only when AKind is ddrkNone.
TDateRangeTreeNode* TDiaryDateViewNavigatorFrame::FindNode(TDiaryDateRangeKind AKind, int AYear, int AMonth) const
{
    const int32_t value = TDateRangeTreeNode::MakeDateRangeInfo(AKind, AYear, AMonth);
    for (QTreeWidgetItemIterator it(FtvDateRange); *it; ++it)
        if (TDateRangeTreeNode* node = TDateRangeTreeNode::Cast(*it))
            if (node->GetDateRangeInfo() == value)
                return node;
    return nullptr;
}

// An empty result means no restriction; it comes back for a null node and for a range without
// limits.
QString TDiaryDateViewNavigatorFrame::GetFilterAsSQLOf(const TDateRangeTreeNode* ANode)
{
    if (!ANode)
        return QString();
    const TDateTime from = ANode->GetFromDate();
    if (from == NullDateTime)
        return QString();
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    // The upper limit is the day after the last one and is excluded, so times during the last day
    // still match. March 2024 becomes from 1 March up to, but not including, 1 April.
    const TDateTime to = ANode->GetToDate() + 1;
    return QStringLiteral("C_Date >= %1 AND C_Date < %2").arg(conn->DateTimeToSQL(from), conn->DateTimeToSQL(to));
}

QString TDiaryDateViewNavigatorFrame::GetFilterAsSQL()
{
    return GetFilterAsSQLOf(SelectedNode());
}

// ----- Keeping the tree current

void TDiaryDateViewNavigatorFrame::DomainInserted(TDomainObject* AObject)
{
    auto* diary = dynamic_cast<TDiary*>(AObject);
    // Other object types fail the cast, and a diary without a date belongs to no month.
    if (!diary || diary->Date() == NullDateTime)
        return;
    EnsureYearMonthNode(diary->Year(), diary->Month());
}

// A changed date may need a month that is not in the tree yet. The node of the former month stays,
// even if it has no diaries left.
void TDiaryDateViewNavigatorFrame::DomainUpdated(TDomainObject* AObject)
{
    auto* diary = dynamic_cast<TDiary*>(AObject);
    if (!diary || diary->DeletedFlag() || diary->Date() == NullDateTime)
        return;
    EnsureYearMonthNode(diary->Year(), diary->Month());
}

// Adds the month, and its year if needed, at the place that keeps the tree ascending. The first
// node sorting after the new month, and the one before it, decide where it goes.
void TDiaryDateViewNavigatorFrame::EnsureYearMonthNode(int AYear, int AMonth)
{
    // Year 0 would make the packed value look like a predefined range, and month 0 like a year
    // node.
    if (AYear <= 0 || AMonth < 1 || AMonth > 12)
        return;
    TChangeSuspension suspended(FChangeSuspended);
    // 1. the nodes in display order, the predefined ranges skipped
    TDateRangeTreeNode* later = nullptr;
    TDateRangeTreeNode* before = nullptr;
    TDateRangeTreeNode* previous = nullptr;
    for (QTreeWidgetItemIterator it(FtvDateRange); *it; ++it) {
        TDateRangeTreeNode* node = TDateRangeTreeNode::Cast(*it);
        if (!node || node->GetIsPreDefinedDateRange())
            continue;
        // The month is already there, so neither tree nor panels need a change.
        if (node->GetMonth() != 0 && node->GetYear() == AYear && node->GetMonth() == AMonth)
            return;
        // A year node is compared by year alone, so the node of AYear itself does not count as
        // later and the search goes on into its months.
        const bool after = node->GetMonth() == 0 ? node->GetYear() > AYear
                                                 : SortsAfter(node->GetYear(), node->GetMonth(), AYear, AMonth);
        if (after) {
            later = node;
            before = previous;
            break;
        }
        previous = node;
    }
    const int32_t monthValue = TDateRangeTreeNode::MakeDateRangeInfo(TDiaryDateRangeKind::ddrkNone, AYear, AMonth);
    const int32_t yearValue = TDateRangeTreeNode::MakeDateRangeInfo(TDiaryDateRangeKind::ddrkNone, AYear, 0);
    if (!later) {
        // Nothing sorts after the new month, so it goes to the very end, under its year if that
        // exists or else under a new last year.
        TDateRangeTreeNode* yearNode = FindNode(TDiaryDateRangeKind::ddrkNone, AYear, 0);
        if (!yearNode)
            yearNode = AddNode(FRoot, yearValue);
        AddNode(yearNode, monthValue);
    } else if (later->GetYear() == AYear) {
        // A later month of the same year exists: with March and August 2024 present, May goes
        // before August under their common parent.
        AddNode(later->parent(), monthValue, later);
    } else if (before && before->GetYear() == AYear) {
        // 4. the year node exists: the month goes last in it
        QTreeWidgetItem* yearNode = before->GetMonth() == 0 ? before : before->parent();
        // For example, 2024 ends with March and 2025 follows: May 2024 is appended to 2024, whose
        // node is either the previous node or its parent.
        AddNode(yearNode, monthValue);
    } else {
        // The year is missing. Here the later node is a year node, since a year precedes its
        // months in the walk, so it is a child of FRoot and can serve as the insertion point: 2024
        // goes before 2025.
        TDateRangeTreeNode* yearNode = AddNode(FRoot, yearValue, later);
        AddNode(yearNode, monthValue);
    }
    ResizePanels();
}

// ----- Selection

bool TDiaryDateViewNavigatorFrame::DateViewIsCurrent() const
{
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    // Without loaded options the date view counts as current, so the tree keeps working.
    return !options || options->DiaryViewKind() == TDiaryViewKind::dvkDateView;
}

TInfoViewBaseForm* TDiaryDateViewNavigatorFrame::CurrDiaryPage() const
{
    if (!FListener)
        return nullptr;
    auto* page = dynamic_cast<TInfoViewBaseForm*>(FListener->CurrWorkPage());
    // The page may show another kind of info; comparing the info class keeps diary filters away
    // from it.
    return page && page->GetInfoClass() == TDiary::InfoClass() ? page : nullptr;
}

// The order matters: the page's data is checked and saved before the filter changes the records it
// shows. FLastSelectedNode moves on only after that, so it names the last accepted selection.
void TDiaryDateViewNavigatorFrame::TreeChanged()
{
    if (FChangeSuspended > 0 || !DateViewIsCurrent())
        return;
    if (FListener) {
        FErrMsg.clear();
        if (FListener->CheckCurrWorkPageData(FErrMsg))
            FListener->SaveCurrWorkPageData();
        else {
            // The tree is still reporting its change, so setting the current item back waits until
            // control returns to the event loop. FErrMsg is a member because the queued call reads
            // it after this method has ended.
            QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] { RestoreLastSelection(); }), Qt::QueuedConnection);
            return;
        }
    }
    TDateRangeTreeNode* node = SelectedNode();
    if (!node)
        return;
    if (TInfoViewBaseForm* page = CurrDiaryPage())
        page->SetInfoViewBaseFilter(GetFilterAsSQLOf(node));
    FLastSelectedNode = node;
}

// Puts the old selection back without triggering another check of the page. The suspension ends
// before the message box opens, so it does not last while the box runs its own event loop.
void TDiaryDateViewNavigatorFrame::RestoreLastSelection()
{
    {
        TChangeSuspension suspended(FChangeSuspended);
        if (FLastSelectedNode)
            FtvDateRange->setCurrentItem(FLastSelectedNode);
        FtvDateRange->setFocus();
    }
    if (!FErrMsg.isEmpty())
        TMsgBoxUtils::ShowInfo(FErrMsg, this);
}

// ----- Showing the page

void TDiaryDateViewNavigatorFrame::ActivateWorkPage()
{
    if (!FListener)
        return;
    // The page class is looked up from the diary info class; without one there is nothing to show.
    TWorkPageFormClass pageClass = InfoWorkPageFormClassOf(TDiary::InfoClass());
    if (!pageClass)
        return;
    auto* page = dynamic_cast<TInfoViewBaseForm*>(FListener->ShowWorkPageOfClass(pageClass));
    if (page) {
        page->ShowAllInfos();
        // BuildTree selects its node with events suspended, so the initial selection reaches the
        // page as a filter here.
        page->SetInfoViewBaseFilter(GetFilterAsSQL());
    }
    FListener->SetCurrWorkPageCaption(TXoRSStore::Sole()->DiaryModuleName());
    FListener->WorkPageShown();
}

// Both arguments are ignored, since the diary page is the one page this frame shows.
void TDiaryDateViewNavigatorFrame::ShowWorkPage(TWorkPageKind, int32_t)
{
    ActivateWorkPage();
}

void TDiaryDateViewNavigatorFrame::GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID)
{
    AWorkPageKind = TWorkPageKind::wpkInfo;
    AInfoTypeID = TDiary::InfoClass()->InfoTypeID();
}

// ----- The date and the language

void TDiaryDateViewNavigatorFrame::DateChanged()
{
    if (!DateViewIsCurrent())
        return;
    TDateRangeTreeNode* node = SelectedNode();
    // Year and month nodes cover fixed dates, so a new day does not affect them.
    if (!node || !node->GetIsPreDefinedDateRange())
        return;
    if (TInfoViewBaseForm* page = CurrDiaryPage()) {
        // the ranges relative to today move with the date
        page->SetInfoViewBaseFilter(GetFilterAsSQLOf(node));
        // At the change from 9 to 10 May, the last seven days move from 3-9 May to 4-10 May. The
        // refresh also runs when the filter text stays the same, as for the whole list.
        page->RefreshView();
    }
}

// Without a current diary page there is nothing that could delay the date change.
bool TDiaryDateViewNavigatorFrame::CanProcessDateChangedEventNow()
{
    if (TInfoViewBaseForm* page = CurrDiaryPage())
        return page->CanProcessDateChangedEventNow();
    return true;
}

// Only captions change; the packed ranges and the selection stay, so no filter has to be set
// again. The link text must match the one built in the constructor.
void TDiaryDateViewNavigatorFrame::AppLanguageChanged()
{
    for (QTreeWidgetItemIterator it(FtvDateRange); *it; ++it)
        if (TDateRangeTreeNode* node = TDateRangeTreeNode::Cast(*it))
            node->UpdateTextAccordingAppLanguage();
    FlblCustomizeCurrView->setText(QStringLiteral("<a href=\"#\" style=\"color:#0000ff\">%1</a>")
                                       .arg(tr("C&ustomize Current View...").remove(QLatin1Char('&'))));
}

#include "moc_DiaryDateViewNavigatorFram.cpp"
