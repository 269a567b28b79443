// Switching actions, controls and bar items by a right, and the information
// box that tells the user of a refused record.

#include "MemDataSet.h"
#include "UserRights.h"
#include "UserRightsUI.h"
#include "qvDialogAnswers.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A record with the product's column names, whatever schema is registered.
class TBudget : public TDomainObject {
    QV_DOMAIN_CLASS(TBudget, TDomainObject)
public:
    static QString ClassGetKeyFieldName(TDomainClass) { return QStringLiteral("C_ID"); }
    static QString ClassGetNameFieldName(TDomainClass) { return QStringLiteral("C_Name"); }
};

} // namespace

// The last two arguments are the right and whether the element's present state is checked first.
// With the check, an element ends up on if it was on and the right is given: an enabled button
// stays enabled, a disabled one stays disabled. Without the check the right alone decides. A null
// entry in the list is allowed.
TEST(UserRightsUI, ACheckFirstNeverSwitchesAnElementOn)
{
    QWidget form;
    auto* enabledButton = new QWidget(&form);
    auto* disabledButton = new QWidget(&form);
    // Stands for an element that other logic has switched off before the right is applied.
    disabledButton->setEnabled(false);
    auto* hiddenPanel = new QWidget(&form);
    hiddenPanel->hide();
    auto* shownPanel = new QWidget(&form);
    QAction enabledAction(QStringLiteral("Import"));
    QAction disabledAction(QStringLiteral("Export"));
    disabledAction.setEnabled(false);

    // Allowed, checked first: what other logic switched off stays off.
    TUserRightsUI::SetControlsEnabled({enabledButton, disabledButton, nullptr}, true, true);
    TUserRightsUI::SetActionsEnabled({&enabledAction, &disabledAction}, true, true);
    EXPECT_TRUE(enabledButton->isEnabled());
    EXPECT_FALSE(disabledButton->isEnabled());
    EXPECT_TRUE(enabledAction.isEnabled());
    EXPECT_FALSE(disabledAction.isEnabled());
    TUserRightsUI::SetControlsVisible({hiddenPanel, shownPanel}, true, true);
    // isHidden reads the widget's own flag. isVisible would be false for both panels, because the
    // form is never shown.
    EXPECT_TRUE(hiddenPanel->isHidden());
    EXPECT_FALSE(shownPanel->isHidden());

    // Denied: off, checked first or not.
    TUserRightsUI::SetControlsEnabled({enabledButton}, false, true);
    // Hides the action but leaves its enabled flag alone, as the two are separate; the action is
    // made visible again below.
    TUserRightsUI::SetActionsVisible({&enabledAction}, false, true);
    EXPECT_FALSE(enabledButton->isEnabled());
    EXPECT_FALSE(enabledAction.isVisible());

    // Not checked first: every element takes the value.
    TUserRightsUI::SetControlsEnabled({enabledButton, disabledButton}, true, false);
    TUserRightsUI::SetControlsVisible({hiddenPanel}, true, false);
    TUserRightsUI::SetActionsEnabled({&disabledAction}, true, false);
    TUserRightsUI::SetActionsVisible({&enabledAction}, true, false);
    EXPECT_TRUE(enabledButton->isEnabled());
    EXPECT_TRUE(disabledButton->isEnabled());
    EXPECT_FALSE(hiddenPanel->isHidden());
    EXPECT_TRUE(disabledAction.isEnabled());
    EXPECT_TRUE(enabledAction.isVisible());

    // A control's own flag counts, not the state its disabled parent gives it.
    form.setEnabled(false);
    // The button's isEnabled is false here just because its parent is disabled. A check that
    // relied on it would disable the button itself, and enabling the form again would not bring it
    // back.
    TUserRightsUI::SetControlsEnabled({enabledButton}, true, true);
    form.setEnabled(true);
    EXPECT_TRUE(enabledButton->isEnabled());
}

TEST(UserRightsUI, BarItemsAreTheActionsOfMenusAndToolbars)
{
    QToolBar bar;
    QMenu menu;
    QAction* print = bar.addAction(QStringLiteral("Print"));
    // The same action is put in both the toolbar and the menu, so one change of its visibility
    // holds in both places.
    menu.addAction(print);
    QAction* hidden = bar.addAction(QStringLiteral("Import"));
    hidden->setVisible(false);
    // With the check first, the hidden item stays hidden although the right is given; the last
    // call, without the check, shows it.
    TUserRightsUI::SetDxBarItemsVisible({print, hidden}, true, true);
    EXPECT_TRUE(print->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    TUserRightsUI::SetDxBarItemsVisible({print}, false, false);
    EXPECT_FALSE(print->isVisible());
    TUserRightsUI::SetDxBarItemsVisible({print, hidden}, true, false);
    EXPECT_TRUE(print->isVisible());
    EXPECT_TRUE(hidden->isVisible());
}

TEST(UserRightsUI, ARefusalIsToldInAnInformationBox)
{
    QStringList shown;
    TqvFunctionDialogAnswerer answerer;
    // Stands in for the user: notes the text, presses OK and returns true. Collecting the texts in
    // a list also shows that the box came exactly once.
    answerer.OnMessageBox = [&shown](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        EXPECT_EQ(ARequest.Icon, TqvMessageBoxRequest::TIcon::Information);
        shown << ARequest.Text;
        AResult = mrOk;
        return true;
    };
    // Declared after the answerer, so it goes first when the test ends.
    TqvScopedDialogAnswerer scope(&answerer);
    auto rows = std::make_unique<TMemDataSet>();
    rows->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    rows->FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftString, 64);
    rows->CreateDataSet();
    // The name in this row is what the refusal is expected to quote.
    rows->AppendRecord({5, QStringLiteral("Budget")});
    TDomainObjectPtr<TBudget> record =
        TBudget::Create(TDataSetSource::Create(std::move(rows)), false, false, false, true);

    // Emptied before Register installs the information box, so what is kept is the shower from
    // before the test and not the one just registered.
    const TUserRightsInfoShower previous = TUserRights::SetInfoShower({});
    TUserRightsUI::Register();
    // Without an open data file every record is refused.
    EXPECT_FALSE(TUserRights::CanDeleteInfoObject(record.get(), true));
    // Put back before the last check, so the shared shower is restored whatever that check finds.
    TUserRights::SetInfoShower(previous);
    EXPECT_EQ(shown, QStringList{QStringLiteral("You don't have rights to delete 'Budget'.")});
}
