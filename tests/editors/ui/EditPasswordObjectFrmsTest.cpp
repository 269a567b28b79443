// The password-type editors over the fixture file: the shared "Hide
// password" option, the generator pop-up of the password box (prefilled
// masked while the box hides), addresses only through the checked opener,
// the port boxes and the authentication types.

#include "EditPasswordObjectFrms.h"
#include "EditorsUIRegistration.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "PasswordKinds.h"
#include "PasswordUtils.h"
#include "ViewsTestSupport.h"
#include "XoMultiLang.h"
#include "qvAddressOpener.h"
#include "qvDBPasswordEdit.h"
#include "qvDialogAnswers.h"
#include "qvPasswordGeneratorFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>

#include <gtest/gtest.h>

namespace {

// Delivers the pending deferred deletions at once. The null receiver means those of every object,
// so a form released through deleteLater is really gone when this returns, without an event loop
// running.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The options object hangs on the process-wide TFileOptions, so a value set through it is seen by
// every later reader; that is why the fixture saves and restores the one it touches.
TGeneralFileOptions* General()
{
    return TFileOptions::Sole()->GeneralFileOptionsObj();
}

// Every test runs with the editor units registered, dialogs answered by FAnswerer and address
// opening replaced by a recorder. Records are made directly through the model, while editors are
// opened through TEditInfoBaseForm::Execute.
class EditPasswordObjectFrmsTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterEditorsUIUnits();
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        FHideBefore = General()->HidePasswordInEdit();
        FPreviousOpener = TAddressOpener::SetOpener([this](const QUrl& AUrl) {
            Opened << AUrl.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The recording lambda captures this fixture, so it has to be taken out before the fixture
        // object is destroyed.
        TAddressOpener::SetOpener(FPreviousOpener);
        General()->SetHidePasswordInEdit(FHideBefore);
        TEditInfoFormsCreatorThread::Sole()->Reset();
        // Forms are closed and their deletions delivered while the units are still registered and
        // FAnswerer still answers; a dialog raised by closing would otherwise meet no answerer.
        TEditInfoFormRegistry::Sole()->CloseAll();
        FlushDeletes();
        UnregisterEditorsUIUnits();
        FScoped.reset();
        TViewsFileTest::TearDown();
    }
    // Saves a new password record and returns only its key: the object belongs to the local smart
    // pointer and ends with the function, so tests reach the record again through an editor or a
    // fresh load.
    static int32_t NewPassword(const QString& ATitle, const QString& APassword)
    {
        TDomainObjectPtr<> object = TPassword::ClassType()->Create(NullID, false);
        auto* record = static_cast<TPassword*>(object.get());
        record->EnsureEditMode();
        record->SetTitle(ATitle);
        record->SetPassword(APassword);
        record->Save();
        return record->Key();
    }
    // A form of another class turns into null through the dynamic_cast. The EXPECT only records
    // that and the null is still returned, so a caller that must stop there needs its own ASSERT.
    template <class T> static T* Open(TInfoClass AClass, int32_t AKey)
    {
        auto* form = dynamic_cast<T*>(TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(AClass, AKey)));
        EXPECT_NE(form, nullptr);
        return form;
    }
    template <class T> static T* OpenNew(TInfoClass AClass)
    {
        auto* form = dynamic_cast<T*>(TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(AClass)));
        EXPECT_NE(form, nullptr);
        return form;
    }

    // Declared before FScoped, which is given its address: members are destroyed in reverse order,
    // so the scope object goes first.
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
    bool FHideBefore = true;
    TAddressOpener::TOpener FPreviousOpener;
    QStringList Opened;
};

TEST_F(EditPasswordObjectFrmsTest, TheFiveKindsHaveTheirEditorsWithTheirFirstFocus)
{
    const struct {
        TInfoClass Class;
        const char* First;
    } kinds[] = {{TPassword::InfoClass(), "edtTitle"},
                 {TSoftRegCode::InfoClass(), "edtSoftwareName"},
                 {TEmailAccount::InfoClass(), "edtEmailAddress"},
                 {TFTPAccount::InfoClass(), "edtName"},
                 {TFavoriteURL::InfoClass(), "edtURL"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.First);
        auto* form = OpenNew<TEditPasswordObjectForm>(kind.Class);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->GetFirstFocusControl(), form->Control(QString::fromLatin1(kind.First)));
        // Whatever pages a kind adds, the comment page has to remain the last one.
        EXPECT_EQ(form->pcMain->widget(form->pcMain->count() - 1), form->tsComment);
        form->Close();
        FlushDeletes();
    }
}

TEST_F(EditPasswordObjectFrmsTest, UntickingHideInOneEditorShowsPasswordsInEditorsOpenedLater)
{
    General()->SetHidePasswordInEdit(true);
    const int32_t key = NewPassword(QStringLiteral("Bank"), QStringLiteral("s3cret"));
    auto* first = Open<TEditPasswordForm>(TPassword::InfoClass(), key);
    auto* edit = qobject_cast<TqvDBPasswordEdit*>(first->Control(QStringLiteral("edtPassword")));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Edit()->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(edit->Edit()->echoMode(), QLineEdit::Password);
    // Unticking has two effects checked below: the box of this editor shows its text at once, and
    // the shared option changes for editors opened afterwards.
    qobject_cast<QCheckBox*>(first->Control(QStringLiteral("cbHidePassword")))->setChecked(false);
    EXPECT_EQ(edit->Edit()->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(General()->HidePasswordInEdit());
    EXPECT_TRUE(General()->HidePasswordInView()) << "lists keep their own option";

    // An editor of another kind, opened while the first is still open, starts in clear. So the
    // option is shared by the kinds and read when an editor opens.
    auto* mail = OpenNew<TEditEmailAccountForm>(TEmailAccount::InfoClass());
    for (TqvDBPasswordEdit* box : mail->PasswordEdits())
        EXPECT_EQ(box->Edit()->echoMode(), QLineEdit::Normal);
    // the e-mail editor's two boxes follow each other
    mail->HideBoxes().first()->setChecked(true);
    EXPECT_TRUE(mail->HideBoxes().last()->isChecked());
    for (TqvDBPasswordEdit* box : mail->PasswordEdits())
        EXPECT_EQ(box->Edit()->echoMode(), QLineEdit::Password);
}

TEST_F(EditPasswordObjectFrmsTest, TheGeneratorPopupPrefillsMaskedWhileHiddenAndWritesItsPasswordIntoTheRecord)
{
    General()->SetHidePasswordInEdit(true);
    const int32_t key = NewPassword(QStringLiteral("Mail"), QStringLiteral("old-pw"));
    auto* form = Open<TEditPasswordForm>(TPassword::InfoClass(), key);
    auto* edit = qobject_cast<TqvDBPasswordEdit*>(form->Control(QStringLiteral("edtPassword")));
    // The generator takes its text and its masking from the box at each opening, so the pop-up
    // comes before the checks on the generator.
    edit->Popup();
    TqvPasswordGeneratorForm* generator = edit->PasswordGeneratorForm();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->edtPassword()->text(), QStringLiteral("old-pw"));
    EXPECT_EQ(generator->edtPassword()->echoMode(), QLineEdit::Password) << "a hidden password stays hidden";
    generator->edtPassword()->setText(QStringLiteral("n3w-Generated"));
    // OK carries the new password into the edited record and the box; the table has it only after
    // SaveInfo.
    generator->btnOK()->click();
    EXPECT_FALSE(generator->isVisible());
    EXPECT_EQ(static_cast<TPassword*>(form->InfoObject())->Password(), QStringLiteral("n3w-Generated"));
    EXPECT_EQ(edit->Edit()->text(), QStringLiteral("n3w-Generated"));
    ASSERT_TRUE(form->SaveInfo());
    // A second object loaded by key shows what was stored, independent of the object the editor
    // holds.
    TDomainObjectPtr<> stored = TPassword::ClassType()->Create(key, false);
    EXPECT_EQ(static_cast<TPassword*>(stored.get())->Password(), QStringLiteral("n3w-Generated"));

    // shown in clear once the box shows its password; Cancel changes nothing
    edit->SetHidePassword(false);
    // The generator pointer from the first opening is used again, so the form has to outlive its
    // closing by OK, and its masking must be renewed on this second opening.
    edit->Popup();
    EXPECT_EQ(generator->edtPassword()->echoMode(), QLineEdit::Normal);
    generator->edtPassword()->setText(QStringLiteral("other"));
    generator->btnCancel()->click();
    EXPECT_EQ(static_cast<TPassword*>(form->InfoObject())->Password(), QStringLiteral("n3w-Generated"));
}

TEST_F(EditPasswordObjectFrmsTest, AddressesReachOnlyTheCheckedOpenerAndEmptyOrFileAddressesNever)
{
    auto* url = OpenNew<TEditFavoriteURLForm>(TFavoriteURL::InfoClass());
    auto* edtURL = qobject_cast<QLineEdit*>(url->Control(QStringLiteral("edtURL")));
    const struct {
        const char* Text;
        bool Opens;
    } cases[] = {{"", false}, {"   ", false}, {"file:///etc/passwd", false}, {"www.example.com", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Opened.clear();
        edtURL->setText(QString::fromLatin1(c.Text));
        url->OpenAddress(QStringLiteral("edtURL"));
        EXPECT_EQ(Opened.size(), c.Opens ? 1 : 0);
    }
    auto* mail = OpenNew<TEditEmailAccountForm>(TEmailAccount::InfoClass());
    auto* address = qobject_cast<QLineEdit*>(mail->Control(QStringLiteral("edtEmailAddress")));
    // A null Url means that nothing may open. In a mailto link, "?" starts header fields and "&"
    // separates them, so such a text would set a body or a copy recipient; it is refused whole
    // instead of being cut down to the address.
    const struct {
        const char* Text;
        const char* Url;
    } mails[] = {{"ann@example.com", "mailto:ann@example.com"},
                 {"ann@example.com?body=x", nullptr},
                 {"ann@example.com&cc=eve@example.com", nullptr},
                 {"", nullptr}};
    for (const auto& c : mails) {
        SCOPED_TRACE(c.Text);
        Opened.clear();
        address->setText(QString::fromLatin1(c.Text));
        mail->OpenAddress(QStringLiteral("edtEmailAddress"));
        if (c.Url) {
            EXPECT_EQ(Opened, QStringList{QString::fromLatin1(c.Url)});
        } else {
            EXPECT_TRUE(Opened.isEmpty());
        }
    }
}

TEST_F(EditPasswordObjectFrmsTest, APortTakesUpToNineDigitsAndNothingElse)
{
    auto* mail = OpenNew<TEditEmailAccountForm>(TEmailAccount::InfoClass());
    ASSERT_NE(mail->tsAdvanced, nullptr);
    auto* ftp = OpenNew<TEditFTPAccountForm>(TFTPAccount::InfoClass());
    for (QLineEdit* port : {qobject_cast<QLineEdit*>(mail->Control(QStringLiteral("edtIncomingPort"))),
                            qobject_cast<QLineEdit*>(mail->Control(QStringLiteral("edtOutgoingPort"))),
                            qobject_cast<QLineEdit*>(ftp->Control(QStringLiteral("edtPort")))}) {
        ASSERT_NE(port, nullptr);
        ASSERT_NE(port->validator(), nullptr);
        // The limit is on the number of digits: the greatest nine-digit value, 999999999, still
        // fits a signed 32-bit integer, while ten digits need not. Letters and a minus sign are
        // Invalid, not Intermediate, so they cannot even be typed.
        const struct {
            const char* Text;
            QValidator::State State;
        } cases[] = {{"21", QValidator::Acceptable},
                     {"123456789", QValidator::Acceptable},
                     {"1234567890", QValidator::Invalid},
                     {"2a", QValidator::Invalid},
                     {"-1", QValidator::Invalid}};
        for (const auto& c : cases) {
            // The validator takes text and position by non-const reference and may change them, so
            // each case gets its own variables.
            QString text = QString::fromLatin1(c.Text);
            int pos = 0;
            EXPECT_EQ(port->validator()->validate(text, pos), c.State) << c.Text;
        }
    }
}

TEST_F(EditPasswordObjectFrmsTest, TheAuthenticationTypesAndMaskingTexts)
{
    // The mask has one star for each character, blanks included: "abc d" has five characters and
    // gives five stars. An empty text gives an empty mask.
    EXPECT_EQ(TPasswordUtils::ConvertToPasswordString(QStringLiteral("abc d")), QStringLiteral("*****"));
    EXPECT_EQ(TPasswordUtils::ConvertToPasswordString(QString()), QString());
    TXoImageComboItems items;
    TPasswordUtils::FillEmailAccountOutgoingServerAuthenticationTypeList(items);
    ASSERT_EQ(items.Items.size(), 2);
    EXPECT_EQ(items.Items[0].Description, QStringLiteral("Not Require Authentication"));
    EXPECT_EQ(items.Items[1].Value, 1);
    // The list has two entries and the second has the value 1, so 2 lies outside it and is
    // described by an empty text.
    EXPECT_EQ(TPasswordUtils::GetDescriptionOfEmailAccountOutgoingServerAuthenticationType(2), QString());
    // The whole text has to match, without regard to letter case. So "login" is not taken for
    // "SMTP Login", and "Not Require Authentication" is not taken for the "require authentication"
    // it contains; both give atNone.
    const struct {
        const char* Text;
        TAuthenticationType Type;
    } cases[] = {{"require authentication", TAuthenticationType::atLogin},
                 {"SMTP Login", TAuthenticationType::atLogin},
                 {"login", TAuthenticationType::atNone},
                 {"Not Require Authentication", TAuthenticationType::atNone}};
    for (const auto& c : cases)
        EXPECT_EQ(TPasswordUtils::StrToEmailAccountOutgoingServerAuthenticationType(QString::fromLatin1(c.Text)), c.Type)
            << c.Text;

    // filling the editor's list never marks the record modified
    auto* mail = OpenNew<TEditEmailAccountForm>(TEmailAccount::InfoClass());
    auto* types = qobject_cast<QComboBox*>(mail->Control(QStringLiteral("cbOutgoingAuthenticationType")));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->count(), 2);
    mail->UpdateCaption();
    // Bringing the caption up to date and showing the page of all fields are display steps only,
    // so the new record must still count as unmodified after them.
    mail->ShowAllFieldsFrame();
    EXPECT_FALSE(mail->InfoObject()->Modified());
}

} // namespace
