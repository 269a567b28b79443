// The add, edit and change-password dialogs of users, offscreen, before any
// data file is involved: what enables OK, the name field, the rights list.

#include "EditUserRules.h"
#include "UserManagerForms.h"
#include "UserRightsRecord.h"
#include "qvTypes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Types the text into the field as keys, as the user would.
void Type(QWidget* AWidget, const QString& AText)
{
    // Each character is sent as a key press of its own with key code 0, so the field goes by the
    // event's text. sendEvent delivers at once, and the field is up to date when the function
    // returns.
    for (const QChar c : AText) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(AWidget, &press);
    }
}

} // namespace

TEST(ChangeUserPasswordForm, OkWaitsForTwoEqualPasswords)
{
    std::unique_ptr<TChangeUserPasswordForm> form(
        TqvBaseForm::Create<TChangeUserPasswordForm>(nullptr, QStringLiteral("JANE")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Change Password"));
    struct TCase {
        const char* Password;
        const char* Confirm;
        bool Ok;
    };
    // Being equal is not enough, as two empty fields leave OK off. Case and a trailing blank
    // count: "a" differs from "A", and "a " from "a".
    const TCase cases[] = {
        {"", "", false}, {"a", "", false}, {"a", "A", false}, {"a ", "a", false}, {"pw", "pw", true}};
    for (const TCase& c : cases) {
        form->edtPassword()->setText(QString::fromLatin1(c.Password));
        form->edtConfirm()->setText(QString::fromLatin1(c.Confirm));
        EXPECT_EQ(form->btnOK()->isEnabled(), c.Ok) << c.Password << '|' << c.Confirm;
    }
}

TEST(EditUserForm, ANewUserNeedsANameAndMatchingPasswords)
{
    // NullID as the key opens the dialog for a new user instead of an existing one.
    std::unique_ptr<TEditUserForm> form(TqvBaseForm::Create<TEditUserForm>(nullptr, NullID));
    EXPECT_TRUE(form->Adding());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Add User"));
    EXPECT_FALSE(form->btnOK()->isEnabled());
    // Typed rather than set, so the text goes through the field's key handling: the five keys of
    // "ja ne" leave four letters, in capitals.
    Type(form->edtUserName(), QStringLiteral("ja ne"));
    EXPECT_EQ(form->edtUserName()->text(), QStringLiteral("JANE")) << "no blank, capitals";
    EXPECT_FALSE(form->btnOK()->isEnabled());
    form->edtPassword()->setText(QStringLiteral("pw"));
    EXPECT_FALSE(form->btnOK()->isEnabled());
    form->edtConfirm()->setText(QStringLiteral("pw"));
    EXPECT_TRUE(form->btnOK()->isEnabled());
    // With matching passwords still in place, this shows that the name alone can switch OK off
    // again.
    form->edtUserName()->clear();
    EXPECT_FALSE(form->btnOK()->isEnabled());
}

TEST(EditUserForm, TheAccessChoiceRefillsTheRightsFromItsDefaults)
{
    std::unique_ptr<TEditUserForm> form(TqvBaseForm::Create<TEditUserForm>(nullptr, NullID));
    // Joins the right bits of the ticked lines into one mask; each line carries its bits as user
    // data.
    auto tickedRights = [&]() {
        uint32_t bits = 0;
        for (int i = 0; i < form->lstRights()->count(); ++i) {
            if (form->lstRights()->item(i)->checkState() == Qt::Checked)
                bits |= form->lstRights()->item(i)->data(Qt::UserRole).toUInt();
        }
        return bits;
    };
    EXPECT_TRUE(form->rbPrivateData()->isChecked());
    EXPECT_TRUE(form->chkActive()->isChecked());
    EXPECT_FALSE(form->chkReadOnly()->isChecked());
    EXPECT_EQ(form->lstRights()->count(), 11);
    // The two lowest bits are added by hand, so the defaults must contain them whether or not the
    // list has ticked lines for them. The remaining bits must match the ticks exactly.
    EXPECT_EQ(tickedRights() | 3u, TUserRightsRecord::DefaultCommonUserRights());
    form->rbAllUsersData()->setChecked(true);
    EXPECT_EQ(form->lstRights()->count(), 12);
    EXPECT_EQ(tickedRights() | 3u, TUserRightsRecord::DefaultSuperUserRights());
    // Going back must drop the additional line again, from 12 to 11.
    form->rbPrivateData()->setChecked(true);
    EXPECT_EQ(form->lstRights()->count(), 11);

    // isVisible is true for a child only when its window is shown, so the checks of the rights
    // list below need this.
    form->show();
    // Taken before the click, to compare with the width once the list is unfolded.
    const int width = form->width();
    EXPECT_FALSE(form->lstRights()->isVisible());
    QPushButton* advanced = form->findChild<QPushButton*>(QStringLiteral("btnAdvanced"));
    ASSERT_NE(advanced, nullptr);
    advanced->click();
    EXPECT_TRUE(form->lstRights()->isVisible());
    EXPECT_GT(form->width(), width);
    advanced->click();
    EXPECT_FALSE(form->lstRights()->isVisible());
    form->hide();
}
