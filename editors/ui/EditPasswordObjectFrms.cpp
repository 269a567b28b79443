/*
 * Builds five record editors, for passwords, registration codes, e-mail accounts, FTP accounts and
 * favourite addresses, on one shared tabbed base. Each constructor lists its rows through the Add
 * helpers, which make controls bound to a column of the window's data source and keep them by name
 * in FControls; FinishLayout must come last, as it adds the closing tabs. Small bound controls
 * carry values from record to screen when the data changes and back in UpdateRecord. The base
 * editor's slots then work over the collected lists to fill combos, mask passwords and apply
 * rights. The choice to hide passwords lives in the file options, not in a record.
 */
#include "EditPasswordObjectFrms.h"

#include "EditInfoAssociatedInfosFram.h"

#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "PasswordKinds.h"
#include "PasswordUtils.h"
#include "UserRights.h"
#include "XoMultiLang.h"
#include "qvAddressOpener.h"
#include "qvDBPasswordEdit.h"
#include "qvDBRichViewEdit.h"
#include "qvDateEdit.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The comment boxes on the General and the Comment tab both use this column, so they are two views
// of one text.
const QString CommentField = QStringLiteral("C_Comment");

// Callers must expect nullptr, which comes back while there is no file options object.
TGeneralFileOptions* GeneralOptions()
{
    TFileOptions* options = TFileOptions::Sole(false);
    return options ? options->GeneralFileOptionsObj() : nullptr;
}

// Hiding is the fallback: without options the passwords start masked, and they are shown only when
// the options say so.
bool HidePasswordInEdit()
{
    TGeneralFileOptions* options = GeneralOptions();
    return !options || options->HidePasswordInEdit();
}

// A line edit bound to a text or number column. What the user types goes
// into the record when the edit ends (the box is left, Return, the window's
// commands post the edit values, the row posts), so the record's change
// handlers (a favourite's title that follows its address, the outgoing
// server's user name that follows the incoming one) run on the whole entry,
// and a letter typed and taken back writes nothing. The first letter puts
// the row into edit state, as a posted edit value needs.
class TBoundLineEdit : public QLineEdit, public IqvDataLinkOwner {
public:
    TBoundLineEdit(QWidget* AParent, TDataSource* ASource, const QString& AField) : QLineEdit(AParent)
    {
        setProperty("DataField", AField);
        FLink.SetFieldName(AField);
        // (a value the box already shows is not shown again: the box keeps
        // its undo steps)
        FLink.OnDataChange = [this] {
            // With no field behind the link the box is emptied, so the previous record's text does
            // not linger.
            TField* field = FLink.Field();
            const QString value = field ? field->AsString() : QString();
            if (text() == value)
                return;
            // While this is set UpdateRecord returns at once, so a value being shown cannot be
            // taken for an entry and written back.
            FReading = true;
            setText(value);
            FReading = false;
        };
        FLink.OnUpdateData = [this] { UpdateRecord(); };
        FLink.SetDataSource(ASource);
        // textEdited comes from the user's typing and not from setText, so showing a record does
        // not put its row into edit state.
        TUIUtils::ConnectGuarded(this, &QLineEdit::textEdited, this, [this] { FLink.Edit(); });
        TUIUtils::ConnectGuarded(this, &QLineEdit::editingFinished, this, [this] { UpdateRecord(); });
    }
    ~TBoundLineEdit() override
    {
        // The callbacks capture this, and the link, being a member, outlives this body. They are
        // dropped first so that nothing the link does while it goes down reaches a half-destroyed
        // box.
        FLink.OnDataChange = nullptr;
        FLink.OnUpdateData = nullptr;
    }
    TDataLink* GetDataLink() override { return &FLink; }
    void UpdateRecord() override
    {
        if (FReading)
            return;
        TUIUtils::MarkEditWritten(this);
        TField* field = FLink.Field();
        // The comparison stands before Edit(), so leaving an unchanged box does not touch the row.
        // When Edit() refuses, the record keeps its value and the typed text stays in the box.
        if (!field || field->AsString() == text() || !FLink.Edit())
            return;
        // An emptied box clears the column instead of storing an empty string, which also suits
        // number columns such as the ports.
        if (text().isEmpty())
            field->Clear();
        else
            field->SetAsString(text());
    }

private:
    TqvFieldDataLink FLink;
    bool FReading = false;
};

// Writes at every toggle and needs no end of editing as the line edit does, because one click is
// already a whole value.
class TBoundCheckBox : public QCheckBox, public IqvDataLinkOwner {
public:
    TBoundCheckBox(const QString& ACaption, QWidget* AParent, TDataSource* ASource, const QString& AField)
        : QCheckBox(ACaption, AParent)
    {
        setProperty("DataField", AField);
        FLink.SetFieldName(AField);
        FLink.OnDataChange = [this] {
            TField* field = FLink.Field();
            FReading = true;
            // A null column and a missing field both show as unchecked. The flag is needed because
            // setChecked emits toggled, which is connected to UpdateRecord.
            setChecked(field && !field->IsNull() && field->AsBoolean());
            FReading = false;
        };
        FLink.SetDataSource(ASource);
        TUIUtils::ConnectGuarded(this, &QCheckBox::toggled, this, [this] { UpdateRecord(); });
    }
    ~TBoundCheckBox() override { FLink.OnDataChange = nullptr; }
    TDataLink* GetDataLink() override { return &FLink; }
    void UpdateRecord() override
    {
        TField* field = FLink.Field();
        // Null differs from both states, so the first toggle is stored whichever way it goes: from
        // null, ticking writes true and unticking again writes false, not null.
        if (FReading || !field || (!field->IsNull() && field->AsBoolean() == isChecked()) || !FLink.Edit())
            return;
        field->SetAsBoolean(isChecked());
    }

private:
    TqvFieldDataLink FLink;
    bool FReading = false;
};

// A combo box of numbered items bound to an integer column.
class TBoundValueCombo : public QComboBox, public IqvDataLinkOwner {
public:
    TBoundValueCombo(QWidget* AParent, TDataSource* ASource, const QString& AField) : QComboBox(AParent)
    {
        setProperty("DataField", AField);
        FLink.SetFieldName(AField);
        FLink.OnDataChange = [this] { Show(); };
        FLink.SetDataSource(ASource);
        // activated reports a choice made by the user only; an index set by code does not arrive
        // here.
        TUIUtils::ConnectGuarded(this, &QComboBox::activated, this, [this] { UpdateRecord(); });
    }
    ~TBoundValueCombo() override { FLink.OnDataChange = nullptr; }
    void Show()
    {
        TField* field = FLink.Field();
        const QSignalBlocker block(this);
        // findData gives -1 for a number the list does not hold, so an unknown value looks as
        // blank as null. The record keeps its number all the same, because UpdateRecord refuses a
        // negative index.
        setCurrentIndex(field && !field->IsNull() ? findData(field->AsInteger()) : -1);
    }
    TDataLink* GetDataLink() override { return &FLink; }
    void UpdateRecord() override
    {
        TField* field = FLink.Field();
        if (!field || currentIndex() < 0 || (!field->IsNull() && field->AsInteger() == currentData().toInt()) ||
            !FLink.Edit())
            return;
        field->SetAsInteger(currentData().toInt());
    }

private:
    TqvFieldDataLink FLink;
};

QString Caption(const QString& ASection, const QString& AName, const QString& ADefault)
{
    return TqvMultiLang::Sole()->GetSectionValue(ASection, AName, ADefault);
}

} // namespace

// ----- Shared layout

TEditPasswordObjectForm::TEditPasswordObjectForm()
{
    auto* outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(6, 6, 6, 6);
    pcMain = new QTabWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    outer->addWidget(pcMain);
    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* general = new QVBoxLayout(tsGeneral);
    FGeneralLayout = new QFormLayout;
    general->addLayout(FGeneralLayout);
    edtComment1 = new TqvDBRichViewEdit(tsGeneral);
    edtComment1->setObjectName(QStringLiteral("edtComment1"));
    edtComment1->SetDataField(CommentField);
    edtComment1->SetDataSource(&DataSource());
    auto* commentLabel = new QLabel(QStringLiteral("Co&mment:"), tsGeneral);
    commentLabel->setBuddy(edtComment1);
    general->addWidget(commentLabel);
    general->addWidget(edtComment1, 1);
    fraContactsCategories = TqvBaseFrame::Create<TEditInfoAssociatedInfosFrame>(tsGeneral);
    fraContactsCategories->setObjectName(QStringLiteral("fraContactsCategories"));
    general->addWidget(fraContactsCategories);
    // The section is the same for the five kinds, so one translated caption serves them all.
    pcMain->addTab(tsGeneral, Caption(QStringLiteral("TEditPasswordForm"), QStringLiteral("tsGeneral"),
                                      QStringLiteral("General")));
    // Has no parent until FinishLayout adds it as the last tab, so nothing owns it before then.
    // Every concrete constructor has to reach that call.
    tsComment = new QWidget;
    tsComment->setObjectName(QStringLiteral("tsComment"));
    auto* comment = new QVBoxLayout(tsComment);
    edtComment2 = new TqvDBRichViewEdit(tsComment);
    edtComment2->setObjectName(QStringLiteral("edtComment2"));
    edtComment2->SetDataField(CommentField);
    edtComment2->SetDataSource(&DataSource());
    comment->addWidget(edtComment2);
    // Connected after the General tab was added: that first addTab moves the current index from -1
    // to 0, and the signal must not call CloseDialogs during construction.
    TUIUtils::ConnectGuarded(pcMain, &QTabWidget::currentChanged, this, [this] { CloseDialogs(); });
}

// Makes the tab on the first call and returns the same layout later, so a kind that does not ask
// for it has no Advanced tab. Call it before FinishLayout, or the tab lands behind the closing
// ones.
QFormLayout* TEditPasswordObjectForm::AdvancedLayout()
{
    if (!FAdvancedLayout) {
        tsAdvanced = new QWidget;
        tsAdvanced->setObjectName(QStringLiteral("tsAdvanced"));
        FAdvancedLayout = new QFormLayout(tsAdvanced);
        pcMain->addTab(tsAdvanced, Caption(QStringLiteral("TEditEmailAccountForm"), QStringLiteral("tsAdvanced"),
                                           QStringLiteral("Advanced")));
    }
    return FAdvancedLayout;
}

void TEditPasswordObjectForm::FinishLayout(const QString& AFirstFocus)
{
    FFirstFocus = AFirstFocus;
    // Null when the kind has no all-fields pane. The page depends on the record kind, which
    // GetInfoClass answers only from the concrete class on, so this step cannot move into the
    // shared constructor.
    tsAllFields = AddAllFieldsPage(pcMain);
    pcMain->addTab(tsComment, Caption(QStringLiteral("TEditPasswordForm"), QStringLiteral("tsComment"),
                                      QStringLiteral("Comment")));
}

// AName is both the object name and the key in FControls, by which OpenAddress and the first focus
// find the box, so it must be unique within the window.
QLineEdit* TEditPasswordObjectForm::AddText(QFormLayout* ALayout, const QString& ACaption, const QString& AName,
                                            const QString& AField, TAddressKind AAddressKind)
{
    // The layout must already sit on its tab page, since parentWidget() supplies the parent; the
    // shared constructor nests the General layout in the page's own layout for that.
    auto* edit = new TBoundLineEdit(ALayout->parentWidget(), &DataSource(), AField);
    edit->setObjectName(AName);
    FControls.insert(AName, edit);
    if (AAddressKind != TAddressKind::akNone) {
        // the ellipsis opens the address through the checked opener
        QAction* open = edit->addAction(style()->standardIcon(QStyle::SP_ArrowRight), QLineEdit::TrailingPosition);
        open->setObjectName(AName + QStringLiteral("Open"));
        open->setText(QStringLiteral("..."));
        TUIUtils::ConnectGuarded(open, &QAction::triggered, this, [this, AName] { OpenAddress(AName); });
        // OpenAddress reads this back to choose between mail and web. Rows of kind akNone have
        // neither the property nor the button.
        edit->setProperty("AddressKind", static_cast<int>(AAddressKind));
    }
    ALayout->addRow(ACaption, edit);
    return edit;
}

QLineEdit* TEditPasswordObjectForm::AddPort(QFormLayout* ALayout, const QString& ACaption, const QString& AName,
                                            const QString& AField)
{
    QLineEdit* edit = AddText(ALayout, ACaption, AName, AField);
    // With a validator set, QLineEdit holds back editingFinished while the text is not acceptable,
    // so a half-typed port is not written by that route.
    edit->setValidator(TPasswordUtils::CreatePortValidator(edit));
    return edit;
}

// Adds two rows, the password and its hide box, and appends them to the lists that are switched
// together. The hide box has no data link: it reflects a setting of the program and leaves the
// record unchanged.
TqvDBPasswordEdit* TEditPasswordObjectForm::AddPassword(QFormLayout* ALayout, const QString& ACaption,
                                                        const QString& AName, const QString& AField,
                                                        const QString& AHideName, const QString& AHideCaption)
{
    auto* edit = new TqvDBPasswordEdit(ALayout->parentWidget());
    edit->setObjectName(AName);
    edit->SetDataField(AField);
    edit->SetDataSource(&DataSource());
    edit->setProperty("DataField", AField);
    ALayout->addRow(ACaption, edit);
    auto* hide = new QCheckBox(AHideCaption, ALayout->parentWidget());
    hide->setObjectName(AHideName);
    ALayout->addRow(QString(), hide);
    FControls.insert(AName, edit);
    FControls.insert(AHideName, hide);
    FPasswordEdits.append(edit);
    FHideBoxes.append(hide);
    TUIUtils::ConnectGuarded(hide, &QCheckBox::toggled, this, &TEditPasswordObjectForm::HideBoxToggled);
    return edit;
}

QCheckBox* TEditPasswordObjectForm::AddCheck(QFormLayout* ALayout, const QString& ACaption, const QString& AName,
                                             const QString& AField)
{
    auto* box = new TBoundCheckBox(ACaption, ALayout->parentWidget(), &DataSource(), AField);
    box->setObjectName(AName);
    FControls.insert(AName, box);
    ALayout->addRow(QString(), box);
    return box;
}

QComboBox* TEditPasswordObjectForm::AddAuthenticationTypes(QFormLayout* ALayout, const QString& ACaption,
                                                           const QString& AName, const QString& AField)
{
    auto* combo = new TBoundValueCombo(ALayout->parentWidget(), &DataSource(), AField);
    combo->setObjectName(AName);
    FControls.insert(AName, combo);
    // FillAuthenticationTypes casts the members of this list to TBoundValueCombo without a check,
    // so no other kind of combo may be added.
    FAuthenticationTypes.append(combo);
    ALayout->addRow(ACaption, combo);
    return combo;
}

void TEditPasswordObjectForm::FillAuthenticationTypes()
{
    TXoImageComboItems items;
    TPasswordUtils::FillEmailAccountOutgoingServerAuthenticationTypeList(items);
    for (QComboBox* combo : FAuthenticationTypes) {
        // filling the list never counts as an edit
        const QSignalBlocker block(combo);
        const int index = combo->currentIndex();
        combo->clear();
        for (const TXoImageComboItem& item : items.Items)
            combo->addItem(item.Description, static_cast<int>(item.Value));
        combo->setCurrentIndex(index);
        // Rebuilding the list lost the tie to the record's value, so the combo reads it again: a
        // column holding 2 selects the item whose data is 2, wherever it now stands, and null
        // selects none.
        static_cast<TBoundValueCombo*>(combo)->Show();
    }
}

void TEditPasswordObjectForm::HideBoxToggled(bool AChecked)
{
    // Setting the other boxes below emits toggled again and comes back here. In the e-mail editor,
    // ticking one of the two boxes raises the counter to 1 and ticks the other, whose call ends at
    // this test, so the option is written once.
    if (FHideSwitch > 0)
        return;
    ++FHideSwitch;
    // the boxes of one window follow each other
    for (QCheckBox* box : FHideBoxes)
        box->setChecked(AChecked);
    for (TqvDBPasswordEdit* edit : FPasswordEdits)
        edit->SetHidePassword(AChecked);
    --FHideSwitch;
    // Stored at once, apart from any saving of the record. Another open window follows only when
    // its ConfigByInfoClass runs again.
    if (TGeneralFileOptions* options = GeneralOptions())
        options->SetHidePasswordInEdit(AChecked);
}

void TEditPasswordObjectForm::OpenAddress(const QString& AEditName)
{
    auto* edit = qobject_cast<QLineEdit*>(Control(AEditName));
    if (!edit)
        return;
    // Takes what the box shows, so an address just typed opens before it is in the record.
    // Trimming affects the opened text only.
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return;
    const auto kind = static_cast<TAddressKind>(edit->property("AddressKind").toInt());
    // Only akMail goes to the mail opener; any other kind is opened as a web address.
    const bool opened =
        kind == TAddressKind::akMail ? TAddressOpener::OpenMailAddress(text) : TAddressOpener::OpenWebAddress(text);
    (void)opened;
}

QList<TqvDBRichViewEdit*> TEditPasswordObjectForm::GetDBRichViewEdits()
{
    // Both boxes are listed so that the base's work on rich-text editors, such as the default
    // font, also reaches the one on the tab not in view.
    return {edtComment1, edtComment2};
}

void TEditPasswordObjectForm::ConfigByInfoClass()
{
    TEditInfoBaseForm::ConfigByInfoClass();
    FillAuthenticationTypes();
    const bool hide = HidePasswordInEdit();
    // Raised so that setting the boxes from the options does not run HideBoxToggled and write the
    // same setting back. As that handler is muted, the password edits have to be switched here as
    // well.
    ++FHideSwitch;
    for (QCheckBox* box : FHideBoxes)
        box->setChecked(hide);
    for (TqvDBPasswordEdit* edit : FPasswordEdits)
        edit->SetHidePassword(hide);
    --FHideSwitch;
    fraContactsCategories->SetAutoHideContactsInfo(true);
}

void TEditPasswordObjectForm::ShowAllFieldsFrame()
{
    TEditInfoBaseForm::ShowAllFieldsFrame();
    fraContactsCategories->SetInfoObject(InfoObject());
    fraContactsCategories->SetDataSource(&DataSource());
    // The contacts button and box are not offered for these kinds and are hidden at every binding.
    // Either accessor may answer nullptr, hence the tests.
    if (fraContactsCategories->btnContacts())
        fraContactsCategories->btnContacts()->hide();
    if (fraContactsCategories->edtContacts())
        fraContactsCategories->edtContacts()->hide();
    // Has to follow the base call: the record is bound by now, so each combo selects the item of
    // the new record.
    FillAuthenticationTypes();
}

void TEditPasswordObjectForm::FreeInfoObject()
{
    // The strip holds its own pointer to the record and must drop it before the base lets the
    // record go.
    fraContactsCategories->SetInfoObject(nullptr);
    TEditInfoBaseForm::FreeInfoObject();
}

QWidget* TEditPasswordObjectForm::GetFirstFocusControl()
{
    // A pooled window has no record to edit and so no control to focus. Otherwise the name given
    // to FinishLayout decides.
    if (Hided())
        return nullptr;
    return Control(FFirstFocus);
}

void TEditPasswordObjectForm::ApplyUserRights()
{
    TEditInfoBaseForm::ApplyUserRights();
    const bool canEdit = InfoObject() && TUserRights::CanEditInfoObject(InfoObject(), false);
    // Read-only and not disabled, so the text of a locked record can still be selected and copied.
    // The bound line edits have no Q_OBJECT of their own, so the cast asks for their Qt base
    // class.
    for (QWidget* control : FControls) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setReadOnly(!canEdit);
        else if (auto* password = qobject_cast<TqvDBPasswordEdit*>(control))
            password->SetReadOnly(!canEdit);
    }
}

// Has to run before a record of these kinds is opened, as Execute throws for a class without an
// editor. Each lambda makes a new window per call through MakeEditInfoForm, which runs
// AfterConstruction once the constructor is done.
void TEditPasswordObjectForm::RegisterAll()
{
    RegisterEditInfoForm(TPassword::InfoClass(), [] { return MakeEditInfoForm<TEditPasswordForm>(); });
    RegisterEditInfoForm(TSoftRegCode::InfoClass(), [] { return MakeEditInfoForm<TEditSoftRegCodeForm>(); });
    RegisterEditInfoForm(TEmailAccount::InfoClass(), [] { return MakeEditInfoForm<TEditEmailAccountForm>(); });
    RegisterEditInfoForm(TFTPAccount::InfoClass(), [] { return MakeEditInfoForm<TEditFTPAccountForm>(); });
    RegisterEditInfoForm(TFavoriteURL::InfoClass(), [] { return MakeEditInfoForm<TEditFavoriteURLForm>(); });
}

// Must name the same classes as RegisterAll; one left out would keep its maker registered.
void TEditPasswordObjectForm::UnregisterAll()
{
    for (TInfoClass infoClass : {TPassword::InfoClass(), TSoftRegCode::InfoClass(), TEmailAccount::InfoClass(),
                                 TFTPAccount::InfoClass(), TFavoriteURL::InfoClass()})
        UnRegisterEditInfoForm(infoClass);
}

// ----- The five kinds

TEditPasswordForm::TEditPasswordForm()
{
    setObjectName(QStringLiteral("EditPasswordForm"));
    QFormLayout* form = GeneralLayout();
    // Rows appear in the order of these calls, and the caption's & letter becomes the Alt shortcut
    // of the box beside it.
    AddText(form, QStringLiteral("T&itle:"), QStringLiteral("edtTitle"), QStringLiteral("C_Title"));
    AddText(form, QStringLiteral("&Location:"), QStringLiteral("edtLocation"), QStringLiteral("C_Location"),
            TAddressKind::akWeb);
    AddText(form, QStringLiteral("&User name:"), QStringLiteral("edtUserName"), QStringLiteral("C_UserName"));
    AddText(form, QStringLiteral("&Account ID:"), QStringLiteral("edtAccountID"), QStringLiteral("C_AccountID"));
    AddPassword(form, QStringLiteral("&Password:"), QStringLiteral("edtPassword"), QStringLiteral("C_Password"),
                QStringLiteral("cbHidePassword"), QStringLiteral("&Hide password"));
    FinishLayout(QStringLiteral("edtTitle"));
}

TInfoClass TEditPasswordForm::GetInfoClass() const
{
    return TPassword::InfoClass();
}

TEditSoftRegCodeForm::TEditSoftRegCodeForm()
{
    // No password row is added, so the lists of password edits and hide boxes stay empty and the
    // hiding setting changes nothing in this window.
    setObjectName(QStringLiteral("EditSoftRegCodeForm"));
    QFormLayout* form = GeneralLayout();
    AddText(form, QStringLiteral("Software n&ame:"), QStringLiteral("edtSoftwareName"),
            QStringLiteral("C_SoftwareName"));
    AddText(form, QStringLiteral("Software UR&L:"), QStringLiteral("edtSoftwareURL"), QStringLiteral("C_SoftwareURL"),
            TAddressKind::akWeb);
    AddText(form, QStringLiteral("&User name:"), QStringLiteral("edtRegUserName"), QStringLiteral("C_RegUserName"));
    AddText(form, QStringLiteral("Vers&ion:"), QStringLiteral("edtSoftwareVersion"),
            QStringLiteral("C_SoftwareVersion"));
    // the registration code is always shown in plain text
    AddText(form, QStringLiteral("&Registration code:"), QStringLiteral("edtRegCode"), QStringLiteral("C_RegCode"));
    FinishLayout(QStringLiteral("edtSoftwareName"));
}

TInfoClass TEditSoftRegCodeForm::GetInfoClass() const
{
    return TSoftRegCode::InfoClass();
}

TEditEmailAccountForm::TEditEmailAccountForm()
{
    setObjectName(QStringLiteral("EditEmailAccountForm"));
    QFormLayout* form = GeneralLayout();
    AddText(form, QStringLiteral("E-mail &address:"), QStringLiteral("edtEmailAddress"),
            QStringLiteral("C_EmailAddress"), TAddressKind::akMail);
    AddText(form, QStringLiteral("&Webmail URL:"), QStringLiteral("edtWebmailURL"), QStringLiteral("C_WebmailURL"),
            TAddressKind::akWeb);
    // A single widget given to addRow spans both columns, which makes the label a heading over the
    // rows that follow.
    form->addRow(new QLabel(QStringLiteral("<b>Incoming Server</b>"), tsGeneral));
    AddText(form, QStringLiteral("&Incoming host:"), QStringLiteral("edtIncomingHost"),
            QStringLiteral("C_IncomingHost"));
    AddText(form, QStringLiteral("&User name:"), QStringLiteral("edtIncomingUserName"),
            QStringLiteral("C_IncomingUserName"));
    AddPassword(form, QStringLiteral("&Password:"), QStringLiteral("edtIncomingPassword"),
                QStringLiteral("C_IncomingPassword"), QStringLiteral("cbHideIncomingPassword"),
                QStringLiteral("Hide password"));
    form->addRow(new QLabel(QStringLiteral("<b>Outgoing Server</b>"), tsGeneral));
    AddText(form, QStringLiteral("&Outgoing host:"), QStringLiteral("edtOutgoingHost"),
            QStringLiteral("C_OutgoingHost"));
    AddAuthenticationTypes(form, QStringLiteral("Aut&hentication type:"), QStringLiteral("cbOutgoingAuthenticationType"),
                           QStringLiteral("C_OutgoingAuthenticationType"));
    // Ticking it writes this column and nothing else. The editor copies no incoming values itself;
    // whatever the record changes in answer is shown through the data links.
    AddCheck(form, QStringLiteral("Use same settings as the Incoming Server"), QStringLiteral("cbOutgoingSameAsIncoming"),
             QStringLiteral("C_OutgoingSameAsIncoming"));
    // The shortcut letter moves from U to R because the incoming user name on the same tab already
    // holds Alt+U.
    AddText(form, QStringLiteral("Use&r name:"), QStringLiteral("edtOutgoingUserName"),
            QStringLiteral("C_OutgoingUserName"));
    AddPassword(form, QStringLiteral("Passwor&d:"), QStringLiteral("edtOutgoingPassword"),
                QStringLiteral("C_OutgoingPassword"), QStringLiteral("cbHideOutgoingPassword"),
                QStringLiteral("Hide password"));
    // Asked for before FinishLayout, so the tab stands second, right after General.
    QFormLayout* advanced = AdvancedLayout();
    AddPort(advanced, QStringLiteral("&Port:"), QStringLiteral("edtIncomingPort"), QStringLiteral("C_IncomingPort"));
    AddCheck(advanced, QStringLiteral("&Log on using Secure Password Authentication (SPA)"),
             QStringLiteral("cbIncomingUseSecurePasswordAuth"), QStringLiteral("C_IncomingUseSecurePasswordAuth"));
    AddCheck(advanced, QStringLiteral("T&his server requires an encrypted connection (SSL)"),
             QStringLiteral("cbIncomingRequireSSL"), QStringLiteral("C_IncomingRequireSSL"));
    AddPort(advanced, QStringLiteral("P&ort:"), QStringLiteral("edtOutgoingPort"), QStringLiteral("C_OutgoingPort"));
    AddCheck(advanced, QStringLiteral("Log on &using Secure Password Authentication (SPA)"),
             QStringLiteral("cbOutgoingUseSecurePasswordAuth"), QStringLiteral("C_OutgoingUseSecurePasswordAuth"));
    AddCheck(advanced, QStringLiteral("Th&is server requires an encrypted connection (SSL)"),
             QStringLiteral("cbOutgoingRequireSSL"), QStringLiteral("C_OutgoingRequireSSL"));
    FinishLayout(QStringLiteral("edtEmailAddress"));
}

TInfoClass TEditEmailAccountForm::GetInfoClass() const
{
    return TEmailAccount::InfoClass();
}

TEditFTPAccountForm::TEditFTPAccountForm()
{
    setObjectName(QStringLiteral("EditFTPAccountForm"));
    QFormLayout* form = GeneralLayout();
    AddText(form, QStringLiteral("N&ame:"), QStringLiteral("edtName"), QStringLiteral("C_Name"));
    AddText(form, QStringLiteral("&Host:"), QStringLiteral("edtHost"), QStringLiteral("C_Host"));
    // The port is placed among the general rows, so AdvancedLayout is not called and this window
    // has no Advanced tab.
    AddPort(form, QStringLiteral("&Port:"), QStringLiteral("edtPort"), QStringLiteral("C_Port"));
    AddText(form, QStringLiteral("&User name:"), QStringLiteral("edtUserName"), QStringLiteral("C_UserName"));
    AddPassword(form, QStringLiteral("Pass&word:"), QStringLiteral("edtPassword"), QStringLiteral("C_Password"),
                QStringLiteral("cbHidePassword"), QStringLiteral("Hi&de password"));
    FinishLayout(QStringLiteral("edtName"));
}

TInfoClass TEditFTPAccountForm::GetInfoClass() const
{
    return TFTPAccount::InfoClass();
}

TEditFavoriteURLForm::TEditFavoriteURLForm()
{
    setObjectName(QStringLiteral("EditFavoriteURLForm"));
    QFormLayout* form = GeneralLayout();
    AddText(form, QStringLiteral("T&itle:"), QStringLiteral("edtTitle"), QStringLiteral("C_Title"));
    AddText(form, QStringLiteral("&URL:"), QStringLiteral("edtURL"), QStringLiteral("C_URL"), TAddressKind::akWeb);
    AddText(form, QStringLiteral("Use&r name:"), QStringLiteral("edtUserName"), QStringLiteral("C_UserName"));
    AddPassword(form, QStringLiteral("&Password:"), QStringLiteral("edtPassword"), QStringLiteral("C_Password"),
                QStringLiteral("cbHidePassword"), QStringLiteral("&Hide password"));
    // The focus starts in the address although the title is the first row, which fits a title that
    // follows the address once it is entered.
    FinishLayout(QStringLiteral("edtURL"));
}

TInfoClass TEditFavoriteURLForm::GetInfoClass() const
{
    return TFavoriteURL::InfoClass();
}

#include "moc_EditPasswordObjectFrms.cpp"
