#pragma once

// The pane of the navigation bar's "Recycle Bin" group: the eleven record
// kinds, each showing its record-list page in its deleted-records mode, and
// the command that empties the bin for the chosen kind (its caption follows
// the kind; disabled without the right to empty the bin). Choosing the diary,
// notes or a password kind asks the module's password first; a refusal keeps
// the previous kind. A failure while emptying leaves the bin as it was and is
// shown to the user.

#include "NavigatorFactory.h"
#include "NavigatorIntf.h"
#include "WorkPageIntf.h"
#include "qvBaseFram.h"
#include "qvMultiLang.h"

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TInfoViewBaseForm;

class TRecycleBinNavigatorFrame : public TqvBaseFrame,
                                  public IWorkPageNavigator,
                                  public IWorkPageShower,
                                  public IAppLanguageChangedListener {
    Q_OBJECT
public:
    explicit TRecycleBinNavigatorFrame(QWidget* AOwner = nullptr);

    QWidget* pnlInfoTypes() const { return FpnlInfoTypes; }
    QTreeWidget* tvInfoTypes() const { return FtvInfoTypes; }
    QLabel* lblCustomizeCurrView() const { return FlblCustomizeCurrView; }
    QAction* actEmptyDeletedInfos() const { return FactEmptyDeletedInfos; }
    QMenu* pmInfoTypes2() const { return FpmInfoTypes2; }

    // The kind of the selected node (NullID when none).
    int32_t SelectedInfoTypeID() const;
    // The command: asks, empties the chosen kind, refreshes the current page;
    // an error is shown and the page is left as it was.
    void EmptyDeletedInfos();

    // ----- IWorkPageNavigator
    IWorkPageNavigatorListener* GetListener() override { return FListener; }
    void SetListener(IWorkPageNavigatorListener* AListener) override { FListener = AListener; }
    void ActivateWorkPage() override;

    // ----- IWorkPageShower
    void ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) override;
    void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) override;

    // ----- IAppLanguageChangedListener
    void AppLanguageChanged() override;

    // Registers the pane with the navigator factory for the recycle bin.
    static void Register();
    static void Unregister();

private:
    void FillInfoTypes();
    void ResizePanel();
    void SelectInfoTypeID(int32_t AInfoTypeID);
    void CurrentItemChanged(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious);
    void InfoTypeChosen();
    void UpdateEmptyCaption();
    TInfoViewBaseForm* CurrInfoViewPage() const;

    IWorkPageNavigatorListener* FListener = nullptr;
    QWidget* FpnlInfoTypes = nullptr;
    QTreeWidget* FtvInfoTypes = nullptr;
    QWidget* FpnlLinksSepBar = nullptr;
    QWidget* FpnlLinks = nullptr;
    QLabel* FlblCustomizeCurrView = nullptr;
    QAction* FactEmptyDeletedInfos = nullptr;
    QMenu* FpmInfoTypes2 = nullptr;
    int FSuspendChange = 0;
    int32_t FLastInfoTypeID = NullID;
};
