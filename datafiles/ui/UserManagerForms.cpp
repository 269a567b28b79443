/*
 * Shows the users of the open data file in a modal window and lets them be added, edited, deleted
 * or given a new password through two further dialogs. Each line of the list carries its user's
 * data, and the selected line is turned back into a user record that decides which actions are
 * enabled and what the info box says. The dialogs write through TUserManager and stay open when
 * that fails. After a dialog closes with OK, the window reads the user again from TUserManager and
 * refreshes or adds just that line. Both dialogs keep OK disabled until their input is acceptable.
 */
#include "UserManagerForms.h"

#include "EditUserRules.h"
#include "Format.h"
#include "Options.h"
#include "User.h"
#include "UserManager.h"
#include "UserManagerFormRules.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDBUserIntf.h"
#include "qvErrorReport.h"
#include "qvInternetUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvTypes.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHostInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Appends a right-aligned row with OK and Cancel, handing OK out through AOK and Cancel as the
// result. Nothing is connected here, so the caller must wire both buttons. OK is the default
// button, so Enter presses it while it is enabled.
QPushButton* AddButtons(QVBoxLayout* ALayout, QWidget* AParent, QPushButton*& AOK)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AOK = new QPushButton(QStringLiteral("OK"), AParent);
    AOK->setObjectName(QStringLiteral("btnOK"));
    AOK->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), AParent);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(AOK);
    buttons->addWidget(cancel);
    ALayout->addLayout(buttons);
    return cancel;
}

// Strips every ampersand, so a caption borrowed from another form brings no hot key that could
// clash with those chosen here. A doubled ampersand goes too: "R&&D" becomes "RD".
QString WithoutHotKey(QString AText)
{
    AText.remove(QLatin1Char('&'));
    return AText;
}

} // namespace

// ---- TChangeUserPasswordForm ------------------------------------------------------------------

TChangeUserPasswordForm::TChangeUserPasswordForm(QWidget* AOwner, const QString& AUsername)
    : TqvBaseForm(AOwner), FUsername(AUsername)
{
    setObjectName(QStringLiteral("ChangeUserPasswordForm"));
    setWindowTitle(QStringLiteral("Change Password"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FPassword = new QLineEdit(this);
    FPassword->setObjectName(QStringLiteral("edtPassword"));
    FPassword->setEchoMode(QLineEdit::Password);
    FConfirm = new QLineEdit(this);
    FConfirm->setObjectName(QStringLiteral("edtConfirm"));
    FConfirm->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Password:"), FPassword);
    form->addRow(QStringLiteral("&Confirm:"), FConfirm);
    layout->addLayout(form);
    // AddButtons sets FOK, so it has to run before the connections and before UpdateOK, which use
    // that pointer.
    QPushButton* cancel = AddButtons(layout, this, FOK);
    TUIUtils::ConnectGuarded(cancel, &QPushButton::clicked, this, &QDialog::reject);
    TUIUtils::ConnectGuarded(FOK, &QPushButton::clicked, this, &TChangeUserPasswordForm::OKClicked);
    TUIUtils::ConnectGuarded(FPassword, &QLineEdit::textChanged, this, &TChangeUserPasswordForm::UpdateOK);
    TUIUtils::ConnectGuarded(FConfirm, &QLineEdit::textChanged, this, &TChangeUserPasswordForm::UpdateOK);
    // Both fields are still empty here, so the dialog opens with OK disabled.
    UpdateOK();
}

void TChangeUserPasswordForm::UpdateOK()
{
    // The comparison is exact, with case and spaces counting: "abc" and "abc " leave OK disabled,
    // and so do two empty fields.
    FOK->setEnabled(!FPassword->text().isEmpty() && FPassword->text() == FConfirm->text());
}

void TChangeUserPasswordForm::OKClicked()
{
    // The button's state stands for the input rule, so checking it here keeps an empty or
    // mismatched password out even when this is reached other than by a click.
    if (!FOK->isEnabled())
        return;
    try {
        TUserManager::ChangeUserPassword(FUsername, FPassword->text(), false);
    } catch (const std::exception&) {
        TMsgBoxUtils::ShowError(Format(TXoRSStore::Sole()->CannotModifyUserFmt(), FUsername) + QStringLiteral("\r\n") +
                                    ErrorMessageOf(std::current_exception()),
                                this);
        // Returning without accept() leaves the dialog open with both entries, so the user can try
        // again after the message.
        return;
    }
    accept();
}

bool TChangeUserPasswordForm::Execute(const QString& AUsername, QWidget* AOwner)
{
    // The pointer owns the dialog, which is destroyed on return, so nothing may keep its widgets
    // beyond this call.
    std::unique_ptr<TChangeUserPasswordForm> form(TqvBaseForm::Create<TChangeUserPasswordForm>(AOwner, AUsername));
    return form->ShowModal() == mrOk;
}

// ---- TEditUserForm --------------------------------------------------------------------------

TEditUserForm::TEditUserForm(QWidget* AOwner, int32_t AUserID) : TqvBaseForm(AOwner), FUserID(AUserID)
{
    setObjectName(QStringLiteral("EditUserForm"));
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* form = new QFormLayout;
    auto edit = [this](const char* AName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        return e;
    };
    FUserName = edit("edtUserName");
    FFullName = edit("edtFullName");
    FDepartment = edit("edtDepartment");
    FJobTitle = edit("edtJobTitle");
    FPassword = edit("edtPassword");
    FPassword->setEchoMode(QLineEdit::Password);
    FConfirm = edit("edtConfirm");
    FConfirm->setEchoMode(QLineEdit::Password);
    // Sole(false) may answer null, hence the English fallbacks below. The two captions come from
    // the section of the contact form, so that both forms use the same words.
    TqvMultiLang* language = TqvMultiLang::Sole(false);
    form->addRow(QStringLiteral("User &Name:"), FUserName);
    form->addRow(QStringLiteral("&Full Name:"), FFullName);
    form->addRow(WithoutHotKey(language ? language->GetSectionValue(QStringLiteral("TEditContactForm"),
                                                                    QStringLiteral("lblDepartment1"),
                                                                    QStringLiteral("Department:"))
                                        : QStringLiteral("Department:")),
                 FDepartment);
    form->addRow(WithoutHotKey(language ? language->GetSectionValue(QStringLiteral("TEditContactForm"),
                                                                    QStringLiteral("lblWorkPosition"),
                                                                    QStringLiteral("Job Title:"))
                                        : QStringLiteral("Job Title:")),
                 FJobTitle);
    // These two labels are made by hand and kept, because Load hides them together with their
    // fields. A row given a label widget gets no buddy by itself, so setBuddy is what makes the
    // hot keys work.
    FPasswordLabel = new QLabel(QStringLiteral("&Password:"), this);
    FConfirmLabel = new QLabel(QStringLiteral("&Confirm:"), this);
    FPasswordLabel->setBuddy(FPassword);
    FConfirmLabel->setBuddy(FConfirm);
    form->addRow(FPasswordLabel, FPassword);
    form->addRow(FConfirmLabel, FConfirm);
    // The two radio buttons share this dialog as parent, so Qt makes them exclusive: checking one
    // unchecks the other.
    FPrivateData = new QRadioButton(QStringLiteral("Access to p&rivate data only"), this);
    FPrivateData->setObjectName(QStringLiteral("rbPrivateData"));
    FAllUsersData = new QRadioButton(QStringLiteral("Access to all &users' data"), this);
    FAllUsersData->setObjectName(QStringLiteral("rbAllUsersData"));
    FActive = new QCheckBox(QStringLiteral("&Active"), this);
    FActive->setObjectName(QStringLiteral("chkActive"));
    FReadOnly = new QCheckBox(QStringLiteral("Read &only"), this);
    FReadOnly->setObjectName(QStringLiteral("chkReadOnly"));
    form->addRow(FPrivateData);
    form->addRow(FAllUsersData);
    form->addRow(FActive);
    form->addRow(FReadOnly);
    columns->addLayout(form);
    FRights = new QListWidget(this);
    FRights->setObjectName(QStringLiteral("lstRights"));
    // The rights list starts hidden, but it is filled all the same, and its ticks count on saving
    // whether or not the user ever opens it.
    FRights->setVisible(false);
    columns->addWidget(FRights);
    layout->addLayout(columns);
    FAdvanced = new QPushButton(QStringLiteral("A&dvanced >>"), this);
    FAdvanced->setObjectName(QStringLiteral("btnAdvanced"));
    layout->addWidget(FAdvanced);
    QPushButton* cancel = AddButtons(layout, this, FOK);

    TUIUtils::ConnectGuarded(cancel, &QPushButton::clicked, this, &QDialog::reject);
    TUIUtils::ConnectGuarded(FOK, &QPushButton::clicked, this, &TEditUserForm::OKClicked);
    // Shows or hides the rights list and keeps the window centred on its place. With a size hint
    // of 256, delta is 280: opening widens the window by 280 and moves it 140 to the left, closing
    // does the reverse. The division truncates toward zero both ways, so the two moves cancel for
    // an odd delta as well.
    TUIUtils::ConnectGuarded(FAdvanced, &QPushButton::clicked, this, [this]() {
        const int delta = FRights->sizeHint().width() + 24;
        const bool show = !FRights->isVisible();
        FRights->setVisible(show);
        resize(width() + (show ? delta : -delta), height());
        move(x() - (show ? delta : -delta) / 2, y());
    });
    // textEdited is sent only for the user's own typing, so the setText below does not call this
    // handler again. It does send textChanged, which brings OK up to date with the filtered name.
    TUIUtils::ConnectGuarded(FUserName, &QLineEdit::textEdited, this, [this](const QString& AText) {
        const QString filtered = TEditUserRules::FilterUserNameInput(AText);
        if (filtered != AText)
            FUserName->setText(filtered);
    });
    for (QLineEdit* e : {FUserName, FPassword, FConfirm})
        TUIUtils::ConnectGuarded(e, &QLineEdit::textChanged, this, &TEditUserForm::UpdateOK);
    // Switching the access type makes both radio buttons send toggled, and only the one that
    // became checked acts. It refills the list with the default rights of its type, so ticks set
    // by hand before are lost.
    TUIUtils::ConnectGuarded(FPrivateData, &QRadioButton::toggled, this, [this](bool AChecked) {
        if (AChecked)
            FillRights(false, TUserRightsRecord::DefaultCommonUserRights());
    });
    TUIUtils::ConnectGuarded(FAllUsersData, &QRadioButton::toggled, this, [this](bool AChecked) {
        if (AChecked)
            FillRights(true, TUserRightsRecord::DefaultSuperUserRights());
    });
    // Load comes after the connections, so its changes to the fields already run the handlers
    // above. It relies on a later step of its own to put the right ticks back.
    Load();
    UpdateOK();
}

void TEditUserForm::Load()
{
    // Fills the fields from the user's record, or with the defaults of a new common, active user
    // when there is no key.
    FAdding = true;
    uint32_t rights = TUserRightsRecord::DefaultCommonUserRights();
    bool super = false;
    bool active = true;
    if (FUserID != NullID) {
        TDomainObjectPtr<TUser> user = TUser::Create(FUserID, false);
        std::shared_ptr<IDBUserManager> users = TXoDBFileBase::Sole()->Conn()->UserManager();
        // A user can have a record here without being known to the connection's user manager. Such
        // a user counts as being added although FUserID is set: the password fields stay visible
        // and Save calls AddUser. The same happens when the connection has no user manager.
        FAdding = !(users && users->UserExists(user->PureUserName()));
        FSYSDBA = user->SYSDBA();
        FUserName->setText(user->PureUserName());
        // The name is fixed for a user with a record, because Save passes the name, not FUserID,
        // to AddUser or ModifyUser.
        FUserName->setReadOnly(true);
        FFullName->setText(user->FullName());
        FDepartment->setText(user->Department());
        FJobTitle->setText(user->JobTitle());
        super = user->Super();
        active = user->Active();
        rights = user->UserRightsRecord()->Value();
        FFullName->setFocus();
    }
    setWindowTitle(FAdding ? TXoRSStore::Sole()->AddUserCaption() : TXoRSStore::Sole()->EditUserCaption());
    // An existing user's password is not edited here, and ModifyUser is not given one. The window
    // gives up the height of the two hidden fields, but never goes below zero.
    if (!FAdding) {
        const int shrink = FPassword->sizeHint().height() + FConfirm->sizeHint().height();
        for (QWidget* w : std::initializer_list<QWidget*>{FPassword, FConfirm, FPasswordLabel, FConfirmLabel})
            w->setVisible(false);
        resize(width(), std::max(0, height() - shrink));
    }
    (super ? FAllUsersData : FPrivateData)->setChecked(true);
    // This must follow the setting of the radio button, whose handler has just filled the list
    // with default rights. Done the other way round, a user's own rights would be replaced by the
    // defaults and lost on the next save.
    FillRights(super, rights);
    FActive->setChecked(active);
    // The box shows the opposite of the edit right: it is ticked when the rights number does not
    // allow editing data.
    FReadOnly->setChecked(!TUserRightsRecord(rights).CanEditData());
    // For SYSDBA the access type, the active state and the rights are locked, while full name,
    // department and job title stay editable.
    for (QWidget* w : std::initializer_list<QWidget*>{FPrivateData, FAllUsersData, FActive, FReadOnly, FRights})
        w->setEnabled(!FSYSDBA);
}

// Rebuilds the list from the rights that apply to the access type, so the set of rows may differ
// between common and super users. Each row keeps its bit as data, from which RightsNumber later
// reads the ticks back.
void TEditUserForm::FillRights(bool ASuper, uint32_t ARights)
{
    FRights->clear();
    for (const TUserRightItem& right : TEditUserRules::RightItems(ASuper)) {
        auto* item = new QListWidgetItem(right.Caption, FRights);
        item->setData(Qt::UserRole, right.Bit);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(TEditUserRules::IsTicked(ARights, right.Bit) ? Qt::Checked : Qt::Unchecked);
    }
}

// Collects the bits of the ticked rows and lets the rules combine them with the read-only box.
// Rows with bits 1 and 4 ticked hand over the list 1, 4. The list widget is the only place where
// the edited rights are held.
uint32_t TEditUserForm::RightsNumber() const
{
    QList<uint32_t> ticked;
    for (int i = 0; i < FRights->count(); ++i) {
        if (FRights->item(i)->checkState() == Qt::Checked)
            ticked << FRights->item(i)->data(Qt::UserRole).toUInt();
    }
    return TEditUserRules::RightsNumber(ticked, FReadOnly->isChecked());
}

void TEditUserForm::UpdateOK()
{
    // The rule is told whether a user is being added, since the password fields are hidden and
    // empty while an existing one is edited.
    FOK->setEnabled(TEditUserRules::CanAccept(FUserName->text(), FAdding, FPassword->text(), FConfirm->text()));
}

void TEditUserForm::OKClicked()
{
    // Save answers false after it has shown its own message, and the dialog then stays open for a
    // correction.
    if (FOK->isEnabled() && Save())
        accept();
}

// Checks for a duplicate name or a connected user, writes the login through TUserManager, then
// stores the remaining fields in the user's record. Failures are shown here and answered with
// false, so the caller needs no message of its own.
bool TEditUserForm::Save()
{
    const QString name = TEditUserRules::UserNameOf(FUserName->text());
    const bool super = FAllUsersData->isChecked();
    try {
        std::shared_ptr<IDBUserManager> users = TXoDBFileBase::Sole()->Conn()->UserManager();
        // Only a wholly new user is checked for a duplicate. The name is refused when the user
        // manager knows it and the list of users has it too, whatever the case: "anna" clashes
        // with "ANNA". A name known to the user manager but absent from the list goes on to
        // AddUser.
        if (FAdding && FUserID == NullID && users && users->UserExists(name)) {
            for (const TXoUserInfo& info : TUserManager::GetUsers()) {
                if (info.Username.compare(name, Qt::CaseInsensitive) == 0) {
                    TMsgBoxUtils::ShowInfo(Format(TqvRSStore::Sole()->DupFieldValueFmt(), TqvRSStore::Sole()->Name()),
                                           this);
                    FUserName->setFocus();
                    return false;
                }
            }
        }
        if (!FAdding) {
            // The state is read afresh, as the user may have connected since the dialog opened.
            // While connected, neither the active state nor the access type may change; the full
            // name, department, job title and rights still may.
            const TXoUserInfo info = TUserManager::GetUser(FUserID);
            if (info.Connected && (info.Active != FActive->isChecked() || info.Super != super)) {
                TMsgBoxUtils::ShowInfo(TXoRSStore::Sole()->CannotModifyOrDeleteConnectedUser(), this);
                return false;
            }
        }
        // Both calls answer the user's key, which is needed to load the record below, so the login
        // has to be written first.
        const int32_t key =
            FAdding ? TUserManager::AddUser(name, FFullName->text().trimmed(), FPassword->text(), FActive->isChecked(),
                                            super)
                    : TUserManager::ModifyUser(name, FFullName->text().trimmed(), FActive->isChecked(), super);
        TDomainObjectPtr<TUser> user = TUser::Create(key, false);
        // Rights, department and job title are not among the arguments of AddUser and ModifyUser.
        // They reach the data file only through this record and its Save.
        user->SetRights(RightsNumber());
        user->SetDepartment(FDepartment->text().trimmed());
        user->SetJobTitle(FJobTitle->text().trimmed());
        user->Save();
        // The key is taken over only after everything is stored. Execute hands it to the caller,
        // who uses it to read a new user.
        FUserID = key;
        return true;
    } catch (const std::exception&) {
        // FAdding still tells which operation was tried, so the message names creating or
        // modifying accordingly.
        const QString format =
            FAdding ? TXoRSStore::Sole()->CannotCreateUserFmt() : TXoRSStore::Sole()->CannotModifyUserFmt();
        TMsgBoxUtils::ShowError(
            Format(format, name) + QStringLiteral("\r\n") + ErrorMessageOf(std::current_exception()), this);
        FUserName->setFocus();
        return false;
    }
}

bool TEditUserForm::Execute(int32_t& AUserID, QWidget* AOwner)
{
    // AUserID is written only after OK; on Cancel the caller's value stays as it was.
    std::unique_ptr<TEditUserForm> form(TqvBaseForm::Create<TEditUserForm>(AOwner, AUserID));
    if (form->ShowModal() != mrOk)
        return false;
    AUserID = form->UserID();
    return true;
}

// ---- TUserManagerForm -----------------------------------------------------------------------

namespace {

// Holds the one prompt shared by all windows. As a static inside a function it is built on first
// use, so it can be installed early without depending on the order in which other static objects
// are set up.
TUserManagerForm::TChangeSYSDBAPasswordPrompt& SYSDBAPasswordPrompt()
{
    static TUserManagerForm::TChangeSYSDBAPasswordPrompt prompt;
    return prompt;
}

// What a line keeps of its user beside its texts.
constexpr int KeyRole = Qt::UserRole;
constexpr int ActiveRole = Qt::UserRole + 1;
constexpr int ConnectedRole = Qt::UserRole + 2;
// The super state has no column of its own, so this role is the only place where a line keeps it.
constexpr int SuperRole = Qt::UserRole + 3;

} // namespace

TUserManagerForm::TUserManagerForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("UserManagerForm"));
    setWindowTitle(QStringLiteral("User Management"));

    FUsers = new QTreeWidget(this);
    FUsers->setObjectName(QStringLiteral("lvUsers"));
    FUsers->setRootIsDecorated(false);
    FUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    FUsers->setHeaderLabels({QStringLiteral("User Name"), QStringLiteral("Full Name"), QStringLiteral("Active"),
                             QStringLiteral("Connected")});
    FInfo = new QPlainTextEdit(this);
    FInfo->setObjectName(QStringLiteral("memInfo"));
    FInfo->setReadOnly(true);
    FInfo->setMaximumHeight(140);

    // Builds an action whose handler is a method of this window. An exception from the handler,
    // such as a failed deletion, is reported here and does not leave the slot, so the handlers
    // need no try block of their own.
    auto action = [this](const char* AName, const char* ACaption, void (TUserManagerForm::*AHandler)()) {
        auto* result = new QAction(QString::fromLatin1(ACaption), this);
        result->setObjectName(QString::fromLatin1(AName));
        TUIUtils::ConnectGuarded(result, &QAction::triggered, this, [this, AHandler] {
            try {
                (this->*AHandler)();
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
        return result;
    };
    FAdd = action("actAdd", "&Add...", &TUserManagerForm::AddClick);
    FEdit = action("actEdit", "&Edit...", &TUserManagerForm::EditClick);
    FChangePassword = action("actChangePassword", "Change &Password...", &TUserManagerForm::ChangePasswordClick);
    FDelete = action("actDelete", "&Delete", &TUserManagerForm::DeleteClick);
    FCopyToClipboard = action("actCopyToClipboard", "Copy to C&lipboard", &TUserManagerForm::CopyToClipboardClick);
    // Close is built apart from the others because it ends the dialog directly and has no handler
    // method to pass.
    FClose = new QAction(QStringLiteral("Close"), this);
    FClose->setObjectName(QStringLiteral("actClose"));
    TUIUtils::ConnectGuarded(FClose, &QAction::triggered, this, [this] { done(mrCancel); });

    auto* buttons = new QVBoxLayout;
    for (QAction* each : {FAdd, FEdit, FChangePassword, FDelete, FCopyToClipboard, FClose}) {
        auto* button = new QToolButton(this);
        // Drops the three-letter prefix of the action's name, so "actAdd" gives "btnAdd". New
        // actions need a prefix of the same length.
        button->setObjectName(QStringLiteral("btn") + each->objectName().mid(3));
        // The button takes its caption and enabled state from the action, so UpdateActions needs
        // to deal with the actions only.
        button->setDefaultAction(each);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button);
        // The stretch after the copy button pushes Close to the bottom of the column.
        if (each == FCopyToClipboard)
            buttons->addStretch(1);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(FUsers, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(FInfo);
    resize(560, 400);

    TUIUtils::ConnectGuarded(FUsers, &QTreeWidget::itemSelectionChanged, this, [this] {
        UpdateActions();
        UpdateInfo();
    });
    // A double click follows the Edit action, so it does nothing for a user who may not be edited.
    TUIUtils::ConnectGuarded(FUsers, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (FEdit->isEnabled())
            FEdit->trigger();
    });

    // Loading selects the first line, which already runs the selection handler. An empty list
    // sends no such signal, so the two calls below are what set the actions and the info box in
    // that case.
    LoadUsers();
    UpdateActions();
    UpdateInfo();

    // The prompt is only queued, so it runs once the event loop turns, when the window is being
    // shown, and not inside the constructor. With this window as the context, the call is dropped
    // if the window is destroyed first.
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (dbFile && dbFile->Active() &&
        TUserManagerFormRules::ShouldPromptChangeSYSDBAPassword(dbFile->ConnectedToLocalServer(),
                                                                TCSOptions::Sole()->SYSDBAPassword(),
                                                                TOptions::Sole()->ChangeSYSDBAPasswordPrompt()))
        QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] { RunChangeSYSDBAPasswordPrompt(); }), Qt::QueuedConnection);
}

TUserManagerForm::~TUserManagerForm() = default;

void TUserManagerForm::Execute(QWidget* AOwner)
{
    std::unique_ptr<TUserManagerForm> form(TqvBaseForm::Create<TUserManagerForm>(TUIUtils::GetOwner(AOwner)));
    form->ShowModal();
}

TUserManagerForm::TChangeSYSDBAPasswordPrompt
TUserManagerForm::SetChangeSYSDBAPasswordPrompt(TChangeSYSDBAPasswordPrompt APrompt)
{
    // The former prompt is handed back so that a caller can restore it later. Installing an empty
    // function turns the prompt off.
    TChangeSYSDBAPasswordPrompt previous = std::move(SYSDBAPasswordPrompt());
    SYSDBAPasswordPrompt() = std::move(APrompt);
    return previous;
}

void TUserManagerForm::RunChangeSYSDBAPasswordPrompt()
{
    // Calling an empty std::function would throw, so without an installed prompt nothing happens.
    if (!SYSDBAPasswordPrompt())
        return;
    try {
        SYSDBAPasswordPrompt()();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TUserManagerForm::LoadUsers()
{
    // Clearing deletes the line objects, so no pointer to a line may be kept across this call.
    FUsers->clear();
    for (const TXoUserInfo& user : TUserManager::GetUsers())
        AddLine(user);
    if (FUsers->topLevelItemCount() > 0)
        FUsers->setCurrentItem(FUsers->topLevelItem(0));
}

QTreeWidgetItem* TUserManagerForm::AddLine(const TXoUserInfo& AUser)
{
    // The constructor appends the line to the tree, which then owns it. The list is not sorted, so
    // a new user appears at the end.
    auto* item = new QTreeWidgetItem(FUsers);
    FillLine(item, AUser);
    return item;
}

// Writes both the visible texts and the hidden data, for new lines as well as for refreshed ones.
// The texts must keep the order of the header labels, because SelectedUser reads the names back
// from columns 0 and 1.
void TUserManagerForm::FillLine(QTreeWidgetItem* AItem, const TXoUserInfo& AUser)
{
    const QStringList texts = TUserManagerFormRules::LineTexts(AUser);
    for (int column = 0; column < texts.size(); ++column)
        AItem->setText(column, texts[column]);
    AItem->setData(0, KeyRole, AUser.Key);
    AItem->setData(0, ActiveRole, AUser.Active);
    AItem->setData(0, ConnectedRole, AUser.Connected);
    AItem->setData(0, SuperRole, AUser.Super);
}

// Rebuilds the user from the selected line without asking the server, so the answer is as old as
// the line. Only the fields set here are filled; callers that need the current state fetch the
// user again by its key.
std::optional<TXoUserInfo> TUserManagerForm::SelectedUser() const
{
    const QList<QTreeWidgetItem*> selected = FUsers->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    QTreeWidgetItem* item = selected.first();
    TXoUserInfo user;
    user.Key = item->data(0, KeyRole).toInt();
    user.Username = item->text(0);
    user.FullName = item->text(1);
    user.Active = item->data(0, ActiveRole).toBool();
    user.Connected = item->data(0, ConnectedRole).toBool();
    user.Super = item->data(0, SuperRole).toBool();
    return user;
}

void TUserManagerForm::UpdateActions()
{
    // Without a selection the rules get an empty value and decide that case too. Add and Close are
    // not touched here and stay enabled.
    const TUserManagerActionStates states = TUserManagerFormRules::ActionStates(SelectedUser());
    FEdit->setEnabled(states.Edit);
    FChangePassword->setEnabled(states.ChangePassword);
    FDelete->setEnabled(states.Delete);
    FCopyToClipboard->setEnabled(states.CopyToClipboard);
}

void TUserManagerForm::UpdateInfo()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    const std::optional<TXoUserInfo> selected = SelectedUser();
    // Without a selected user or a data file there is nothing to describe, and the text of the
    // previous selection must not remain.
    if (!selected || !dbFile) {
        FInfo->clear();
        return;
    }
    TOwnServerConnectInfo ownServer;
    // The details of this computer's server are gathered only outside cloud mode; in cloud mode
    // they are passed on with their default values.
    if (!dbFile->CloudMode()) {
        ownServer.ServerID = TCSOptions::Sole()->ID();
        ownServer.HostName = QHostInfo::localHostName();
        ownServer.IPAddress = ChooseLocalIP(LocalIPv4Addresses());
        ownServer.DBPort = TCSOptions::Sole()->DBPort();
        ownServer.FilePathName = dbFile->FilePathName();
    }
    FInfo->setPlainText(TUserManagerFormRules::ConnectText(selected, dbFile->CloudAccountID(), ownServer));
}

void TUserManagerForm::AddClick()
{
    // The null key makes the dialog add a user, and on OK it holds the key of the new one.
    int32_t key = NullID;
    if (!TEditUserForm::Execute(key, this))
        return;
    QTreeWidgetItem* item = AddLine(TUserManager::GetUser(key));
    // Selecting the new line runs the selection handler, which updates the actions and the info
    // box.
    FUsers->setCurrentItem(item);
}

void TUserManagerForm::EditClick()
{
    const std::optional<TXoUserInfo> selected = SelectedUser();
    if (!selected)
        return;
    int32_t key = selected->Key;
    if (!TEditUserForm::Execute(key, this))
        return;
    // Refilling a line does not change the selection and so sends no signal, which is why the info
    // box is updated by hand.
    FillLine(FUsers->selectedItems().first(), TUserManager::GetUser(key));
    UpdateInfo();
}

void TUserManagerForm::ChangePasswordClick()
{
    const std::optional<TXoUserInfo> selected = SelectedUser();
    if (!selected)
        return;
    if (!TChangeUserPasswordForm::Execute(selected->Username, this))
        return;
    // The line is filled from a fresh read, which also picks up a connected state that changed
    // since the list was loaded.
    FillLine(FUsers->selectedItems().first(), TUserManager::GetUser(selected->Key));
    UpdateInfo();
}

void TUserManagerForm::DeleteClick()
{
    const std::optional<TXoUserInfo> selected = SelectedUser();
    // Applies the same rule that enables the action, so a call that does not come through the
    // action is held to it as well.
    if (!selected || !TUserManagerFormRules::ActionStates(selected).Delete)
        return;
    // The connected state as the server has it now, not as the list showed it.
    const TXoUserInfo current = TUserManager::GetUser(selected->Key);
    // A refusal comes before the question, so the user is not asked to confirm a deletion that
    // cannot be done.
    if (const std::optional<QString> refusal = TUserManagerFormRules::DeleteRefusal(current)) {
        TMsgBoxUtils::ShowInfo(*refusal, this);
        return;
    }
    if (!TMsgBoxUtils::ShowYesNo(TUserManagerFormRules::DeleteQuestion(*selected), TMsgBoxResult::mbrYes, this))
        return;
    // The user is deleted before the line. If this throws, the line stays in the list and the
    // action's wrapper reports the error.
    TUserManager::DeleteUser(selected->Key);
    // Deleting the item also takes it out of the tree. The calls below then fit the actions and
    // the info box to whatever is selected now, which may be nothing.
    delete FUsers->selectedItems().first();
    UpdateActions();
    UpdateInfo();
}

void TUserManagerForm::CopyToClipboardClick()
{
    // Copies the text of the info box as shown, not the list of users.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(FInfo->toPlainText());
}

#include "moc_UserManagerForms.cpp"
