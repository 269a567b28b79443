#pragma once

// The diary's date view in the navigation pane: a tree of date ranges (all
// entries, five ranges relative to today, every year and month that has
// entries). Choosing a range gives the diary page the condition on the entry
// date. The tree is built once and then only grows as entries are saved; the
// selection is remembered in the data file's general options.

#include "Diary.h"
#include "NavigatorIntf.h"
#include "WorkPageIntf.h"
#include "XoTimer.h"
#include "qvBaseFram.h"
#include "qvDomainBase.h"
#include "qvMultiLang.h"

#include <QTreeWidgetItem>

class QLabel;
class QTreeWidget;
class QWidget;
class TInfoViewBaseForm;

// A node of the date-range tree. Its 32-bit value is the range kind of a
// predefined range (high 16 bits zero), year << 16 for a year, and
// year << 16 | month for a month.
class TDateRangeTreeNode : public QTreeWidgetItem {
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 62;
    static constexpr int DateRangeInfoRole = Qt::UserRole + 62;
    // The pictures: all entries, and the sub-group pair of every other node.
    static constexpr int AllDiariesImageIndex = 25;
    static constexpr int SubGroupImageIndex = 18;
    static constexpr int SubGroupSelectedImageIndex = 19;

    TDateRangeTreeNode();

    // The kind when it is not ddrkNone, else the year and month packed.
    static int32_t MakeDateRangeInfo(TDiaryDateRangeKind AKind, int AYear, int AMonth);

    int32_t GetDateRangeInfo() const;
    // Stores the value and sets the node's pictures.
    void SetDateRangeInfo(int32_t AValue);
    bool GetIsPreDefinedDateRange() const;
    // The range kind of a predefined range; ddrkNone for a year or month.
    TDiaryDateRangeKind GetDiaryDateRangeKind() const;
    int GetYear() const;
    int GetMonth() const;
    // The first and last day the node covers (today is the clock's date); the
    // null date for both for all entries.
    TDateTime GetFromDate() const;
    TDateTime GetToDate() const;
    // The node's text in the current language.
    void UpdateTextAccordingAppLanguage();
    int ImageIndex() const { return FImageIndex; }
    int SelectedIndex() const { return FSelectedIndex; }

    static TDateRangeTreeNode* Cast(QTreeWidgetItem* AItem);

private:
    int FImageIndex = -1;
    int FSelectedIndex = -1;
};

class TDiaryDateViewNavigatorFrame : public TqvBaseFrame,
                                     public IXoTimerListener,
                                     public IDomainObserver,
                                     public IWorkPageShower,
                                     public IInfoViewFilterInfo,
                                     public IWorkPageNavigator,
                                     public IAppLanguageChangedListener {
    Q_OBJECT
public:
    explicit TDiaryDateViewNavigatorFrame(QWidget* AOwner = nullptr);
    // Remembers the selection in the general options.
    ~TDiaryDateViewNavigatorFrame() override;

    QTreeWidget* tvDateRange() const { return FtvDateRange; }
    QWidget* pnlDateRange() const { return FpnlDateRange; }
    QWidget* pnlLinks() const { return FpnlLinks; }
    QLabel* lblCustomizeCurrView() const { return FlblCustomizeCurrView; }
    TDateRangeTreeNode* SelectedNode() const;
    TDateRangeTreeNode* LastSelectedNode() const { return FLastSelectedNode; }
    // Selects the node (as a click would).
    void SelectNode(TDateRangeTreeNode* ANode);
    // The node of a predefined range, a year (AMonth 0) or a month; nullptr
    // when the tree has none.
    TDateRangeTreeNode* FindNode(TDiaryDateRangeKind AKind, int AYear = 0, int AMonth = 0) const;

    // The date condition of a node: empty for none or for all entries.
    static QString GetFilterAsSQLOf(const TDateRangeTreeNode* ANode);

    // ----- IInfoViewFilterInfo
    QString GetFilterInfo() override { return QString(); }
    void SetFilterInfo(const QString&) override {}
    QString GetFilterAsSQL() override;

    // ----- IWorkPageShower
    void ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) override;
    void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) override;

    // ----- IWorkPageNavigator
    IWorkPageNavigatorListener* GetListener() override { return FListener; }
    void SetListener(IWorkPageNavigatorListener* AListener) override { FListener = AListener; }
    void ActivateWorkPage() override;

    // ----- IDomainObserver
    void DomainInserted(TDomainObject* AObject) override;
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject*) override {}

    // ----- IXoTimerListener
    void DateChanged() override;
    bool CanProcessDateChangedEventNow() override;

    // ----- IAppLanguageChangedListener
    void AppLanguageChanged() override;

    // Places the panels for the frame's height.
    void ResizePanels();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void BuildTree();
    void EnsureYearMonthNode(int AYear, int AMonth);
    TDateRangeTreeNode* AddNode(QTreeWidgetItem* AParent, int32_t AValue, QTreeWidgetItem* ABefore = nullptr);
    void TreeChanged();
    void RestoreLastSelection();
    // The diary page when it is the current page; else nullptr.
    TInfoViewBaseForm* CurrDiaryPage() const;
    bool DateViewIsCurrent() const;

    QWidget* FpnlDateRange;
    QTreeWidget* FtvDateRange;
    QWidget* FpnlLinksSepBar;
    QWidget* FpnlLinks;
    QLabel* FlblCustomizeCurrView;
    TDateRangeTreeNode* FRoot = nullptr;
    IWorkPageNavigatorListener* FListener = nullptr;
    TDateRangeTreeNode* FLastSelectedNode = nullptr;
    QString FErrMsg;
    int FChangeSuspended = 0;
};
