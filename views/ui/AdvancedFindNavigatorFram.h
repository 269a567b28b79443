#pragma once

// The pane of the navigation bar's "Search" group: where a search looks. One
// record kind ("Look in") and either all its groups or the groups selected in
// the tree (with or without their subgroups); or, with no kind chosen, every
// kind whose box is ticked. It shows the kind's record-list page in its
// search mode, or the global search page, and answers their questions about
// the scope (IFindInfoFoldersConditionInfo). The scope never lets a record of
// the recycle bin through. The diary, notes and the password kinds ask their
// module's password before they are searched.

#include "NavigatorFactory.h"
#include "NavigatorIntf.h"
#include "WorkPageIntf.h"
#include "qvBaseFram.h"
#include "qvMultiLang.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QTreeWidget;

class TAdvancedFindNavigatorFrame : public TqvBaseFrame,
                                    public IFindInfoFoldersConditionInfo,
                                    public IWorkPageNavigator,
                                    public IWorkPageShower,
                                    public IAppLanguageChangedListener {
    Q_OBJECT
public:
    explicit TAdvancedFindNavigatorFrame(QWidget* AOwner = nullptr);

    QWidget* pnlOptions() const { return FpnlOptions; }
    QComboBox* cbInfoType() const { return FcbInfoType; }
    QRadioButton* rbAny() const { return FrbAny; }
    QRadioButton* rbMemberOf() const { return FrbMemberOf; }
    QWidget* pnlFolders() const { return FpnlFolders; }
    QTreeWidget* tvFolders() const { return FtvFolders; }
    QCheckBox* cbIncludeSubFolders() const { return FcbIncludeSubFolders; }
    QLabel* lblCustomizeCurrView() const { return FlblCustomizeCurrView; }
    // The kind boxes of the all-kinds mode (empty until first needed).
    const QList<QCheckBox*>& InfoTypeCheckBoxes() const { return FInfoTypeCheckBoxes; }

    // The kind in the combo (NullID: the all-kinds mode).
    int32_t InfoTypeID() const;
    // The last kind accepted.
    int32_t LastInfoTypeID() const { return FLastInfoTypeID; }
    // The user picks a kind in the combo: the current page must let go, the
    // module password must be given; else the previous kind comes back.
    void ChooseInfoType(int32_t AInfoTypeID);

    // ----- IFindInfoFoldersConditionInfo
    // The selected groups, with every group below one when subgroups are
    // included (parents before children).
    TIntegerDynArray GetFolderIDs();
    bool GetIncludeSubFolders();
    // "C_DeletedFlag=" with False, and with "Belonging to" the groups'
    // EXISTS condition ("1<>1" when none is selected).
    QString GetAsSQL();
    QString GetFoldersCondition() override { return GetAsSQL(); }
    TIntegerDynArray GetInfoTypeIDs() override;

    // ----- IWorkPageNavigator
    IWorkPageNavigatorListener* GetListener() override { return FListener; }
    void SetListener(IWorkPageNavigatorListener* AListener) override { FListener = AListener; }
    void ActivateWorkPage() override;

    // ----- IWorkPageShower
    void ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) override;
    void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) override;

    // ----- IAppLanguageChangedListener
    void AppLanguageChanged() override;

    // Registers the pane with the navigator factory for the search group and
    // the global search page's class with the page registry.
    static void Register();
    static void Unregister();

private:
    void FillInfoTypeCombo();
    void SetComboValue(int32_t AInfoTypeID);
    void InfoTypeChanged();
    void UpdateEnabled();
    void FillFolders();
    void CreateInfoTypeCheckBoxes();
    void InfoTypeCheckBoxToggled(QCheckBox* ABox, bool AChecked);
    void ArrangeControls();

    IWorkPageNavigatorListener* FListener = nullptr;
    QWidget* FpnlOptions = nullptr;
    QLabel* FlblInfoType = nullptr;
    QComboBox* FcbInfoType = nullptr;
    QLabel* FlblFolders = nullptr;
    QRadioButton* FrbAny = nullptr;
    QRadioButton* FrbMemberOf = nullptr;
    QWidget* FpnlFolders = nullptr;
    QTreeWidget* FtvFolders = nullptr;
    QWidget* FpnlIncludeSubGroups = nullptr;
    QCheckBox* FcbIncludeSubFolders = nullptr;
    QWidget* FpnlLinksSepBar = nullptr;
    QWidget* FpnlLinks = nullptr;
    QLabel* FlblCustomizeCurrView = nullptr;
    QWidget* FpnlInfoTypeBoxes = nullptr;
    QList<QCheckBox*> FInfoTypeCheckBoxes;
    int32_t FLastInfoTypeID = NullID;
    int FSuspendChange = 0;
};
