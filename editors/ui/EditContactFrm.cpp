/*
 * Runs the editor window for one contact. Text boxes are tied to record columns by binders, and
 * the chooser boxes switch a binder between sibling columns, such as the four e-mail columns. The
 * constructor builds the pages, ConfigByInfoClass arranges them by the options and loads the
 * lists, and ShowAllFieldsFrame then attaches the current contact. Watches on name and address
 * columns refill the dependent lists whenever the record changes. Photos and their comments are
 * handled by index, outside the binders, so the comment has to be stored before the index moves or
 * the record is saved.
 */
#include "EditContactFrm.h"
#include "qvUIUtils.h"

#include "Contact.h"
#include "ContactActionsFram.h"
#include "ContactAllFieldsFram.h"
#include "ContactTypes.h"
#include "ContactUtils.h"
#include "CustomFields.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoCustomFieldsFram.h"
#include "MRUItemsManager.h"
#include "NoteDBControls.h"
#include "Options.h"
#include "OptionsNotificationMgr.h"
#include "RegionManager.h"
#include "UserRights.h"
#include "qvAddressOpener.h"
#include "qvDateEdit.h"
#include "qvDialogFactory.h"
#include "qvDBRichViewEdit.h"
#include "qvDialogs.h"
#include "qvErrorReport.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

// A text box bound to one column of the editor's record; the column can be
// changed (the choosers do). What the user types (or drops, pastes, undoes)
// is written when the edit ends: the box is left, Return is pressed, a
// command of the window posts the edit values (every box with a change not
// yet written, wherever the focus is) or the row posts. So the record's
// change handlers (full names and their order, titles, states, cities, ZIP
// codes) run on the whole entry, never on a part of it, and a letter typed
// and taken back writes nothing.
class TFieldTextBinder : public QObject {
public:
    // The text box is also the parent, so the binder is freed together with its box and callers
    // need not keep the pointer. The handlers are set before the data source, so a notice raised
    // by attaching already finds them.
    TFieldTextBinder(QLineEdit* AEdit, TDataSource* ASource, const QString& AFieldName)
        : QObject(AEdit), FEdit(AEdit)
    {
        FLink.SetFieldName(AFieldName);
        FLink.OnDataChange = [this] { Show(); };
        FLink.OnUpdateData = [this] {
            if (TUIUtils::EditPending(FEdit))
                Write(FEdit->text());
        };
        FLink.SetDataSource(ASource);
        TUIUtils::ConnectGuarded(AEdit, &QLineEdit::editingFinished, this, [this] { Write(FEdit->text()); });
    }
    ~TFieldTextBinder() override
    {
        // As a child of the box, the binder is normally destroyed when the QLineEdit part of that
        // box is already gone. With the handlers cleared, a notice raised while the link detaches
        // cannot reach Show or Write and touch it.
        FLink.OnDataChange = nullptr;
        FLink.OnUpdateData = nullptr;
    }
    void SetFieldName(const QString& AFieldName)
    {
        FLink.SetFieldName(AFieldName);
        Show();
    }
    const QString& FieldName() const { return FLink.FieldName(); }
    void Show()
    {
        // Without a field the box is emptied. setText is called only for a different text, because
        // it would otherwise reset the cursor, the selection and the undo steps on every notice.
        TField* field = FLink.Field();
        const QString text = field ? field->AsString() : QString();
        if (FEdit->text() != text)
            FEdit->setText(text);
    }
    void Write(const QString& AText)
    {
        // The pending mark is cleared first, also when nothing needs writing, so that a later post
        // does not offer the same text again. The comparison makes a repeated call harmless: a
        // list pick followed by leaving the box writes once. Edit() has to agree before the field
        // is changed.
        TUIUtils::MarkEditWritten(FEdit);
        TField* field = FLink.Field();
        if (field && field->AsString() != AText && FLink.Edit())
            field->SetAsString(AText);
    }

private:
    QLineEdit* FEdit;
    TqvFieldDataLink FLink;
};

namespace {

int Scaled(const QWidget* AWidget, int AValue)
{
    // Sizes are given for 96 dpi: 200 becomes 300 at 144 dpi.
    return static_cast<int>(std::lround(AValue * AWidget->logicalDpiX() / 96.0));
}

QComboBox* Chooser(QWidget* AParent, const char* AName, const QStringList& ATexts)
{
    auto* box = new QComboBox(AParent);
    box->setObjectName(QString::fromLatin1(AName));
    box->addItems(ATexts);
    return box;
}

QComboBox* EditableBox(QWidget* AParent, const char* AName)
{
    auto* box = new QComboBox(AParent);
    box->setObjectName(QString::fromLatin1(AName));
    TUIUtils::MakeTypedValueBox(box);
    return box;
}

QLineEdit* Edit(QWidget* AParent, const char* AName)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    return edit;
}

QLabel* Label(QWidget* AParent, const char* AName, const QString& AText, QWidget* ABuddy)
{
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(QString::fromLatin1(AName));
    label->setBuddy(ABuddy);
    return label;
}

void SetItems(QComboBox* ABox, const QStringList& AItems)
{
    // Clearing an editable box also clears its text, and the first item added would become the
    // current one. So the text is kept and put back, and the box's signals are blocked meanwhile:
    // refilling a list must not look like a choice of the user.
    const QString text = ABox->currentText();
    const QSignalBlocker block(ABox);
    ABox->clear();
    ABox->addItems(AItems);
    ABox->setEditText(text);
}

} // namespace

TEditContactForm::TEditContactForm()
{
    setObjectName(QStringLiteral("EditContactForm"));
    CreateControls();
    // A text the user finished entering joins its box's recently used list.
    for (QComboBox* box : {edtSalutation, edtCompany, edtWorkPosition, edtDepartment1, edtDepartment2})
        TUIUtils::ConnectGuarded(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] {
            // Both department boxes feed the list of edtDepartment1, because that is the list
            // SaveMRULists stores for departments.
            RememberMRUText(box == edtDepartment2 ? edtDepartment1 : box, box->currentText());
            if (box == edtDepartment1 || box == edtDepartment2)
                RememberMRUText(box == edtDepartment1 ? edtDepartment2 : edtDepartment1, box->currentText());
        });
    resize(760, 600);
    TOptionsNotificationMgr::Sole()->AddOnOptionsModifiedEvent(TMethod(this, &TEditContactForm::OptionsModified));
}

TEditContactForm::~TEditContactForm()
{
    // Sole(false) may give nullptr; then there is no manager left to unsubscribe from.
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->RemoveOnOptionsModifiedEvent(TMethod(this, &TEditContactForm::OptionsModified));
    // Has to run here, while the boxes still exist: the lists are read back from the boxes
    // themselves, and these are destroyed after this body.
    SaveMRULists();
    // The handlers capture this form. They are emptied before the links are freed, so that a
    // notice raised while a link detaches cannot start a refill on a form that is being destroyed.
    for (const auto& watch : FFieldWatches)
        watch->OnDataChange = nullptr;
    FFieldWatches.clear();
    delete FPicture;
}

TInfoClass TEditContactForm::GetInfoClass() const
{
    return TContact::InfoClass();
}

QString TEditContactForm::FourWayColumn(const QString& ABase, int AValue)
{
    // The first column has no number and the others count from 2: for C_Email, index 0 gives
    // C_Email, 1 gives C_Email2 and 3 gives C_Email4. An index of -1 (nothing chosen) falls back
    // to the first column.
    return AValue <= 0 ? ABase : ABase + QString::number(AValue + 1);
}

TFieldTextBinder* TEditContactForm::Bind(QLineEdit* AEdit, const QString& AFieldName)
{
    return new TFieldTextBinder(AEdit, &DataSource(), AFieldName);
}

TFieldTextBinder* TEditContactForm::Bind(QComboBox* ABox, const QString& AFieldName)
{
    auto* binder = new TFieldTextBinder(ABox->lineEdit(), &DataSource(), AFieldName);
    // Picking from the list (or the box taking a listed entry's spelling when
    // editing ends) writes like typing.
    TUIUtils::ConnectGuarded(ABox, &QComboBox::textActivated, binder,
                             [binder](const QString& AText) { binder->Write(AText); });
    return binder;
}

void TEditContactForm::CreateControls()
{
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    pcMain = new QTabWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain);
    // The order matters: CreateGeneralPage makes edtComment1, which the comment loop below needs
    // beside edtComment2, and CreateDetailsPage makes pnlDepartmentOffice, which LayoutNameFields
    // later shows or hides.
    tsGeneral = CreateGeneralPage();
    tsDetails = CreateDetailsPage();
    tsPhotos = CreatePhotosPage();
    tsActivities = new QWidget;
    tsActivities->setObjectName(QStringLiteral("tsActivities"));
    // An empty layout for now; ShowPage puts the frame with the linked records into it when the
    // page is first entered.
    new QVBoxLayout(tsActivities);
    tsActivities->layout()->setContentsMargins(0, 0, 0, 0);
    tsComment = new QWidget;
    tsComment->setObjectName(QStringLiteral("tsComment"));
    auto* comment = new QVBoxLayout(tsComment);
    edtComment2 = new TqvDBRichViewEdit(tsComment);
    edtComment2->setObjectName(QStringLiteral("edtComment2"));
    comment->addWidget(edtComment2);
    // Both comment boxes edit the one comment column of the record.
    for (TqvDBRichViewEdit* edit : {edtComment1, edtComment2}) {
        edit->SetDataSource(&DataSource());
        edit->SetDataField(QStringLiteral("C_Comment"));
    }
    pcMain->addTab(tsGeneral, QStringLiteral("General"));
    pcMain->addTab(tsDetails, QStringLiteral("Details"));
    pcMain->addTab(tsPhotos, QStringLiteral("Photos"));
    pcMain->addTab(tsActivities, QStringLiteral("Activities"));
    pcMain->addTab(tsComment, QStringLiteral("Comment"));
    tsAllFields = AddAllFieldsPage(pcMain, tsComment);
    // Connected after the tabs are added, because adding the first tab already changes the current
    // page and would run ShowPage during construction.
    TUIUtils::ConnectGuarded(pcMain, &QTabWidget::currentChanged, this, [this](int AIndex) {
        CloseDialogs();
        ShowPage(pcMain->widget(AIndex));
    });

    actNewContactFromSameCompany = new QAction(QStringLiteral("New C&ontact from the Same Company"), this);
    actNewContactFromSameCompany->setObjectName(QStringLiteral("actNewContactFromSameCompany"));
    TUIUtils::ConnectGuarded(actNewContactFromSameCompany, &QAction::triggered, this,
                             [this] { NewContactFromSameCompany(); });
    actSaveAndNewContactFromSameCompany = new QAction(QStringLiteral("Save and Ne&w Contact from the Same Company"), this);
    actSaveAndNewContactFromSameCompany->setObjectName(QStringLiteral("actSaveAndNewContactFromSameCompany"));
    TUIUtils::ConnectGuarded(actSaveAndNewContactFromSameCompany, &QAction::triggered, this,
                             [this] { SaveAndNewContactFromSameCompany(); });
    addAction(actNewContactFromSameCompany);
    addAction(actSaveAndNewContactFromSameCompany);
}

QWidget* TEditContactForm::CreateGeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsGeneral"));
    auto* grid = new QGridLayout(page);
    FGeneralLayout = grid;

    edtLastName = Edit(page, "edtLastName");
    edtFirstName = Edit(page, "edtFirstName");
    edtFullName = Edit(page, "edtFullName");
    cboFullName = EditableBox(page, "cboFullName");
    lblLastName = Label(page, "lblLastName", QStringLiteral("&Last name:"), edtLastName);
    lblFirstName = Label(page, "lblFirstName", QStringLiteral("F&irst name:"), edtFirstName);
    lblFullName = Label(page, "lblFullName", QStringLiteral("F&ull name:"), cboFullName);
    edtCompany = EditableBox(page, "edtCompany");
    edtWorkPosition = EditableBox(page, "edtWorkPosition");
    edtDepartment1 = EditableBox(page, "edtDepartment1");
    edtOffice1 = Edit(page, "edtOffice1");
    lblWorkPosition = Label(page, "lblWorkPosition", QStringLiteral("&Job title:"), edtWorkPosition);
    lblDepartment1 = Label(page, "lblDepartment1", QStringLiteral("&Department:"), edtDepartment1);
    lblOffice1 = Label(page, "lblOffice1", QStringLiteral("&Office:"), edtOffice1);
    Bind(edtLastName, QStringLiteral("C_LastName"));
    Bind(edtFirstName, QStringLiteral("C_FirstName"));
    Bind(edtFullName, QStringLiteral("C_FullName"));
    Bind(cboFullName, QStringLiteral("C_FullName"));
    Bind(edtCompany, QStringLiteral("C_Company"));
    Bind(edtWorkPosition, QStringLiteral("C_JobTitle"));
    Bind(edtDepartment1, QStringLiteral("C_Department"));
    Bind(edtOffice1, QStringLiteral("C_Office"));

    cboBusinessPhoneType = Chooser(page, "cboBusinessPhoneType",
                                   {"Business Phone", "Business Phone 2", "Business Phone 3", "Business Phone 4"});
    cboHomePhoneType = Chooser(page, "cboHomePhoneType", {"Home Phone", "Home Phone 2", "Home Phone 3", "Home Phone 4"});
    cboFaxType = Chooser(page, "cboFaxType", {"Business Fax", "Home Fax"});
    cboMobileOrPagerType =
        Chooser(page, "cboMobileOrPagerType", {"Mobile Phone", "Mobile Phone 2", "Mobile Phone 3", "Mobile Phone 4"});
    cboEmailType = Chooser(page, "cboEmailType", {"E-mail", "E-mail 2", "E-mail 3", "E-mail 4"});
    cboWebPageType = Chooser(page, "cboWebPageType", {"Business Web Page", "Personal Web Page"});
    cboIMType = Chooser(page, "cboIMType", {"IM", "IM 2", "IM 3", "IM 4"});
    edtBusinessPhone = Edit(page, "edtBusinessPhone");
    edtHomePhone = Edit(page, "edtHomePhone");
    edtFax = Edit(page, "edtFax");
    edtMobile = Edit(page, "edtMobile");
    edtEmail = Edit(page, "edtEmail");
    edtWebPage = Edit(page, "edtWebPage");
    edtIM = Edit(page, "edtIM");
    btnEmail = new QPushButton(QStringLiteral("..."), page);
    btnEmail->setObjectName(QStringLiteral("btnEmail"));
    btnWebPage = new QPushButton(QStringLiteral("..."), page);
    btnWebPage->setObjectName(QStringLiteral("btnWebPage"));
    // Record text reaches the desktop only as a checked web or mail address.
    TUIUtils::ConnectGuarded(btnEmail, &QPushButton::clicked, this, [this] {
        if (!edtEmail->text().trimmed().isEmpty())
            TAddressOpener::OpenMailAddress(edtEmail->text().trimmed());
    });
    TUIUtils::ConnectGuarded(btnWebPage, &QPushButton::clicked, this, [this] {
        if (!edtWebPage->text().trimmed().isEmpty())
            TAddressOpener::OpenWebAddress(edtWebPage->text().trimmed());
    });
    // Each row holds the chooser, its box and the base column. The base is empty for fax and web
    // page: their two columns have unrelated names instead of numbers, and ChooserChanged picks
    // them itself.
    const QList<std::tuple<QComboBox*, QLineEdit*, QString>> chooserRows = {
        {cboBusinessPhoneType, edtBusinessPhone, QStringLiteral("C_BusinessPhone")},
        {cboHomePhoneType, edtHomePhone, QStringLiteral("C_HomePhone")},
        {cboFaxType, edtFax, QString()},
        {cboMobileOrPagerType, edtMobile, QStringLiteral("C_Mobile")},
        {cboEmailType, edtEmail, QStringLiteral("C_Email")},
        {cboWebPageType, edtWebPage, QString()},
        {cboIMType, edtIM, QStringLiteral("C_IM")},
    };
    for (const auto& [chooser, edit, base] : chooserRows) {
        // The box starts without a column and therefore empty. SetChoosers gives it one as soon as
        // a contact is shown.
        FChooserBindings.insert(chooser, {Bind(edit, QString()), base});
        TUIUtils::ConnectGuarded(chooser, qOverload<int>(&QComboBox::currentIndexChanged), this,
                                 [this, box = chooser] { ChooserChanged(box); });
    }

    cboAddressType = Chooser(page, "cboAddressType", {"Business Address", "Home Address"});
    chkIsMailingAddress = new QCheckBox(QStringLiteral("T&his is the mailing address"), page);
    chkIsMailingAddress->setObjectName(QStringLiteral("chkIsMailingAddress"));
    edtZipcode = Edit(page, "edtZipcode");
    cboState = EditableBox(page, "cboState");
    cboCity = EditableBox(page, "cboCity");
    mmStreet = Edit(page, "mmStreet");
    cboCountry = EditableBox(page, "cboCountry");
    // The business columns match the first entry of cboAddressType. AddressTypeChanged later moves
    // all five binders to the other address together.
    FbindZipcode = Bind(edtZipcode, QStringLiteral("C_BusinessZipcode"));
    FbindState = Bind(cboState, QStringLiteral("C_BusinessState"));
    FbindCity = Bind(cboCity, QStringLiteral("C_BusinessCity"));
    FbindStreet = Bind(mmStreet, QStringLiteral("C_BusinessStreet"));
    FbindCountry = Bind(cboCountry, QStringLiteral("C_BusinessCountry"));
    // Picking from a list writes like typing.
    for (auto [box, binder] : {std::pair{cboState, FbindState}, std::pair{cboCity, FbindCity},
                               std::pair{cboCountry, FbindCountry}})
        TUIUtils::ConnectGuarded(box, &QComboBox::textActivated, this,
                                 [b = binder](const QString& AText) { b->Write(AText); });
    // The order of these entries is an index: LayoutAddressFields casts an address part to a
    // number and takes the row at that place. Street is 0, city 1, state 2, ZIP code 3 and country
    // 4, so a row moved here would show up under the wrong part.
    FAddressRows = {{Label(page, "lblStreet", QStringLiteral("St&reet:"), mmStreet), mmStreet},
                    {Label(page, "lblCity", QStringLiteral("Cit&y:"), cboCity), cboCity},
                    {Label(page, "lblState", QStringLiteral("St&ate/Province:"), cboState), cboState},
                    {Label(page, "lblZipcode", QStringLiteral("&ZIP code:"), edtZipcode), edtZipcode},
                    {Label(page, "lblCountry", QStringLiteral("Cou&ntry/Region:"), cboCountry), cboCountry}};
    TUIUtils::ConnectGuarded(cboAddressType, qOverload<int>(&QComboBox::currentIndexChanged), this,
                             [this] { AddressTypeChanged(); });
    TUIUtils::ConnectGuarded(chkIsMailingAddress, &QCheckBox::toggled, this, [this] { MailingCheckBoxChanged(); });

    // Left: phones and addresses; right: the address block.
    grid->addWidget(edtCompany, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("&Company:"), page), 1, 0);
    qobject_cast<QLabel*>(grid->itemAtPosition(1, 0)->widget())->setBuddy(edtCompany);
    // Rows 0 to 2 are kept for the names, the company and the department, which LayoutNameFields
    // fills around the company row. The seven choosers take rows 3 to 9, and the comment follows
    // in row 10.
    int row = 3;
    for (const auto& [chooser, edit, base] : chooserRows) {
        grid->addWidget(chooser, row, 0);
        grid->addWidget(edit, row, 1);
        if (edit == edtEmail)
            grid->addWidget(btnEmail, row, 2);
        if (edit == edtWebPage)
            grid->addWidget(btnWebPage, row, 2);
        ++row;
    }
    FAddressLayout = new QGridLayout;
    FAddressLayout->addWidget(cboAddressType, 0, 0);
    FAddressLayout->addWidget(chkIsMailingAddress, 0, 1);
    // Starts beside the first chooser and spans seven rows, as many as there are choosers. Another
    // chooser needs a larger span here to keep both sides level.
    grid->addLayout(FAddressLayout, 3, 3, 7, 2);
    // The comment below, over the whole width.
    edtComment1 = new TqvDBRichViewEdit(page);
    edtComment1->setObjectName(QStringLiteral("edtComment1"));
    grid->addWidget(edtComment1, row, 0, 1, 5);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(1, Scaled(page, 200));
    grid->setColumnMinimumWidth(4, Scaled(page, 200));
    // Labels that show nothing and only carry an accelerator to their box:
    // Alt+1 to Alt+7 the phone to messenger boxes, Alt+; the comment.
    const std::pair<QString, QWidget*> keys[] = {
        {QStringLiteral("&1"), edtBusinessPhone}, {QStringLiteral("&2"), edtHomePhone},
        {QStringLiteral("&3"), edtFax},           {QStringLiteral("&4"), edtMobile},
        {QStringLiteral("&5"), edtEmail},         {QStringLiteral("&6"), edtWebPage},
        {QStringLiteral("&7"), edtIM},            {QStringLiteral("&;"), edtComment1}};
    for (const auto& [text, box] : keys) {
        QLabel* key = Label(page, "", text, box);
        // The name comes from the accelerator: "&1" gives lblKey1. The comment's key is a
        // semicolon, so it is named lblKeyComment instead.
        key->setObjectName(QStringLiteral("lblKey") + (box == edtComment1 ? QStringLiteral("Comment") : text.mid(1)));
        // Shrunk to nothing instead of hidden, because Qt does not serve the shortcut of a hidden
        // label.
        key->setFixedSize(0, 0);
    }
    return page;
}

QWidget* TEditContactForm::CreateDetailsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsDetails"));
    pnlDetails = page;
    auto* grid = new QGridLayout(page);
    // A second pair of boxes on the same two columns as the general page. LayoutNameFields shows
    // this panel only when the names are entered in parts, the layout in which the general page
    // has no room for the office.
    pnlDepartmentOffice = new QWidget(page);
    pnlDepartmentOffice->setObjectName(QStringLiteral("pnlDepartmentOffice"));
    auto* deptLayout = new QGridLayout(pnlDepartmentOffice);
    deptLayout->setContentsMargins(0, 0, 0, 0);
    edtDepartment2 = EditableBox(pnlDepartmentOffice, "edtDepartment2");
    edtOffice2 = Edit(pnlDepartmentOffice, "edtOffice2");
    deptLayout->addWidget(Label(pnlDepartmentOffice, "lblDepartment2", QStringLiteral("&Department:"), edtDepartment2), 0, 0);
    deptLayout->addWidget(edtDepartment2, 0, 1);
    deptLayout->addWidget(Label(pnlDepartmentOffice, "lblOffice2", QStringLiteral("&Office:"), edtOffice2), 0, 2);
    deptLayout->addWidget(edtOffice2, 0, 3);
    Bind(edtDepartment2, QStringLiteral("C_Department"));
    Bind(edtOffice2, QStringLiteral("C_Office"));
    grid->addWidget(pnlDepartmentOffice, 0, 0, 1, 4);

    struct TRow {
        const char* Name;
        const char* Caption;
        const char* Field;
    };
    const TRow rows[] = {
        {"edtSupervisor", "&Manager's name:", "C_Supervisor"}, {"edtAssistant", "&Assistant's name:", "C_Assistant"},
        {"edtSpouse", "Spo&use:", "C_Spouse"},                 {"edtFamily", "Famil&y:", "C_Family"},
        {"edtHobby", "&Hobbies:", "C_Hobby"},                  {"edtSpecialty", "Spe&cialty:", "C_Specialty"},
        {"edtNickname", "&Nickname:", "C_Nickname"},           {"edtStrength", "St&rengths:", "C_Strength"},
    };
    int row = 1;
    int column = 0;
    for (const TRow& r : rows) {
        QLineEdit* edit = Edit(page, r.Name);
        Bind(edit, QString::fromLatin1(r.Field));
        grid->addWidget(Label(page, "", QString::fromLatin1(r.Caption), edit), row, column);
        grid->addWidget(edit, row, column + 1);
        // Two fields share a row, at columns 0 and 2. The eight entries fill rows 1 to 4 and leave
        // row at 5 and column at 0, where the salutation goes. With an odd number of entries the
        // row would not have advanced, and the salutation would land on the last field.
        column = column == 0 ? 2 : 0;
        if (column == 0)
            ++row;
    }
    edtSalutation = EditableBox(page, "edtSalutation");
    Bind(edtSalutation, QStringLiteral("C_Salutation"));
    grid->addWidget(Label(page, "lblSalutation", QStringLiteral("Sa&lutation:"), edtSalutation), row, 0);
    grid->addWidget(edtSalutation, row, 1);
    // The index is the stored gender value: the handler below casts it to TGenderType, and
    // ShowAllFieldsFrame casts back. The entries must therefore keep this order, with the blank
    // one at 2.
    cboGender = Chooser(page, "cboGender", {QStringLiteral("Male"), QStringLiteral("Female"), QString()});
    grid->addWidget(Label(page, "lblGender", QStringLiteral("&Gender:"), cboGender), row, 2);
    grid->addWidget(cboGender, row, 3);
    // activated comes only from a choice of the user, so setting the index from the record does
    // not write back to it.
    TUIUtils::ConnectGuarded(cboGender, qOverload<int>(&QComboBox::activated), this, [this](int AIndex) {
        if (FContact)
            FContact->SetGender(static_cast<TGenderType>(AIndex));
    });
    ++row;
    // The dates with the calendar system they were entered in, and whether
    // the yearly reminder event is kept.
    auto dateRow = [&](TqvDBDateEdit*& AEdit, TNoteDBCheckBox*& ARemind, const char* AName, const char* ARemindName,
                       const QString& ACaption, const QString& ADateField, const QString& ACalendarField,
                       const QString& ARemindField, int AColumn) {
        // The new controls are stored through the reference parameters, so one call fills both
        // member pointers. row is captured by reference too: both calls below read the same value
        // and put the two dates side by side.
        AEdit = new TqvDBDateEdit(page);
        AEdit->setObjectName(QString::fromLatin1(AName));
        AEdit->SetAllowSelectCalendar(true);
        // A date takes two columns, the day and its calendar system, so both fields and both
        // sources have to be set.
        AEdit->SetDataFieldOfDate(ADateField);
        AEdit->SetDataFieldOfCalendar(ACalendarField);
        AEdit->SetDataSourceOfDate(&DataSource());
        AEdit->SetDataSourceOfCalendar(&DataSource());
        ARemind = new TNoteDBCheckBox(ARemindField, QStringLiteral("Remind me"), page);
        ARemind->setObjectName(QString::fromLatin1(ARemindName));
        ARemind->SetDataSource(&DataSource());
        auto* box = new QHBoxLayout;
        box->addWidget(AEdit, 1);
        box->addWidget(ARemind);
        grid->addWidget(Label(page, "", ACaption, AEdit), row, AColumn);
        grid->addLayout(box, row, AColumn + 1);
    };
    dateRow(edtBirthday, cbRemindBirthday, "edtBirthday", "cbRemindBirthday", QStringLiteral("&Birthday:"),
            QStringLiteral("C_Birthday"), QStringLiteral("C_BirthdayCalendarID"), QStringLiteral("C_RemindBirthday"), 0);
    dateRow(edtAnniversary, cbRemindAnniversary, "edtAnniversary", "cbRemindAnniversary",
            QStringLiteral("Ann&iversary:"), QStringLiteral("C_Anniversary"), QStringLiteral("C_AnniversaryCalendarID"),
            QStringLiteral("C_RemindAnniversary"), 2);
    ++row;
    edtPersonality = EditableBox(page, "edtPersonality");
    edtPersonality->addItems({"Type One: The Perfectionist", "Type Two: The Giver", "Type Three: The Performer",
                              "Type Four: The Tragic Romantic", "Type Five: The Observer",
                              "Type Six: The Loyal Skeptic", "Type Seven: The Epicure", "Type Eight: The Protector",
                              "Type Nine: The Mediator"});
    edtPersonality->setMaxVisibleItems(9);
    auto* personality = Bind(edtPersonality, QStringLiteral("C_Personality"));
    TUIUtils::ConnectGuarded(edtPersonality, &QComboBox::textActivated, this,
                             [personality](const QString& AText) { personality->Write(AText); });
    grid->addWidget(Label(page, "lblPersonality", QStringLiteral("&Personality:"), edtPersonality), row, 0);
    grid->addWidget(edtPersonality, row, 1, 1, 3);
    // The user's own contact fields below the personality, to the bottom.
    if (TInfoCustomFieldsFrameBase* pane = CreateCustomFieldsFrame<TContact>(page)) {
        // The pane takes the free height in row + 2, between two fixed gaps of 12 and 8 units at
        // 96 dpi.
        grid->addItem(new QSpacerItem(0, Scaled(page, 12), QSizePolicy::Minimum, QSizePolicy::Fixed), row + 1, 0);
        grid->addWidget(pane, row + 2, 0, 1, 4);
        grid->addItem(new QSpacerItem(0, Scaled(page, 8), QSizePolicy::Minimum, QSizePolicy::Fixed), row + 3, 0);
        grid->setRowStretch(row + 2, 1);
    } else {
        // Without custom fields an empty row takes the free height, so the fields stay together at
        // the top.
        grid->setRowStretch(row + 1, 1);
    }
    return page;
}

QWidget* TEditContactForm::CreatePhotosPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsPhotos"));
    auto* layout = new QVBoxLayout(page);
    tbPhotos = new QToolBar(QStringLiteral("Photos"), page);
    tbPhotos->setObjectName(QStringLiteral("tbPhotos"));
    tbPhotos->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const char* AName, const QString& ACaption) {
        QAction* a = tbPhotos->addAction(ACaption);
        a->setObjectName(QString::fromLatin1(AName));
        // The caption with its ampersand is kept here because StripPhotoAccelerators changes the
        // visible text and has to be able to restore it.
        a->setProperty("FullCaption", ACaption);
        return a;
    };
    actPriorPhoto = action("actPriorPhoto", QStringLiteral("&Previous"));
    actNextPhoto = action("actNextPhoto", QStringLiteral("Ne&xt"));
    actAddPhoto = action("actAddPhoto", QStringLiteral("&Add"));
    actDeletePhoto = action("actDeletePhoto", QStringLiteral("&Delete"));
    tbPhotos->addSeparator();
    actBestFit = action("actBestFit", QStringLiteral("&Best Fit"));
    actActualSize = action("actActualSize", QStringLiteral("Act&ual Size"));
    // An action group is exclusive by default, so exactly one of the two size modes is checked at
    // a time.
    auto* group = new QActionGroup(this);
    for (QAction* a : {actBestFit, actActualSize}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    actBestFit->setChecked(true);
    TUIUtils::ConnectGuarded(actPriorPhoto, &QAction::triggered, this, [this] { PriorPhoto(); });
    TUIUtils::ConnectGuarded(actNextPhoto, &QAction::triggered, this, [this] { NextPhoto(); });
    TUIUtils::ConnectGuarded(actDeletePhoto, &QAction::triggered, this, [this] { DeletePhoto(); });
    TUIUtils::ConnectGuarded(actBestFit, &QAction::triggered, this, [this] { SetBestFit(true); });
    TUIUtils::ConnectGuarded(actActualSize, &QAction::triggered, this, [this] { SetBestFit(false); });
    TUIUtils::ConnectGuarded(actAddPhoto, &QAction::triggered, this, [this] {
        std::unique_ptr<TqvOpenPictureDialog> dialog(TDialogFactory::CreateOpenPictureDialog(this));
        if (dialog->Execute())
            AddPhotoFile(dialog->FileName());
    });
    layout->addWidget(tbPhotos);
    sbPhoto = new QScrollArea(page);
    sbPhoto->setObjectName(QStringLiteral("sbPhoto"));
    // The scroll area must not size the canvas: FitPhoto does that itself and also moves the
    // picture label, which is why the canvas has no layout.
    sbPhoto->setWidgetResizable(false);
    auto* canvas = new QWidget;
    imgPhoto = new QLabel(canvas);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    // The label scales its pixmap to its own size, so FitPhoto changes the zoom just by resizing
    // the label.
    imgPhoto->setScaledContents(true);
    sbPhoto->setWidget(canvas);
    layout->addWidget(sbPhoto, 1);
    edtPhotoComment = Edit(page, "edtPhotoComment");
    layout->addWidget(edtPhotoComment);
    // The window opens on another page, so the photo captions start without accelerators.
    StripPhotoAccelerators(true);
    return page;
}

void TEditContactForm::ConfigByInfoClass()
{
    TEditInfoBaseForm::ConfigByInfoClass();
    // The layouts read the options and need the controls the constructor has made. The region
    // manager exists only from this method on; RefillStates, RefillCities and TryZipCode return
    // early before that.
    LayoutNameFields();
    LayoutAddressFields();
    LoadMRULists();
    FRegionManager = std::make_unique<TRegionManager>();
    QStringList countries;
    FRegionManager->GetCountries(countries);
    SetItems(cboCountry, countries);
    SetIMTexts();
}

void TEditContactForm::LayoutNameFields()
{
    const TOptions* options = TOptions::Sole();
    const bool fullName = options->EnterContactNameKind() == TEnterContactNameKind::ecnkEnterFullName;
    QGridLayout* grid = FGeneralLayout;
    // Every widget that either layout uses is taken out first, from the grid and from the nested
    // name row, so none ends up in two places when the options change. Deleting the nested layout
    // afterwards does not delete its widgets, which belong to the page.
    for (QWidget* w : std::initializer_list<QWidget*>{lblLastName, edtLastName, lblFirstName, edtFirstName, lblFullName,
                                                      cboFullName, edtFullName, lblWorkPosition, edtWorkPosition,
                                                      lblDepartment1, edtDepartment1, lblOffice1, edtOffice1}) {
        grid->removeWidget(w);
        if (FNamesLayout)
            FNamesLayout->removeWidget(w);
    }
    // the name row of the other layout goes (laid out again on an options change)
    delete FNamesLayout;
    FNamesLayout = nullptr;
    if (fullName) {
        // One row: the full name and the job title; department and office below.
        grid->addWidget(lblFullName, 0, 0);
        grid->addWidget(edtFullName, 0, 1);
        grid->addWidget(lblWorkPosition, 0, 3);
        grid->addWidget(edtWorkPosition, 0, 4);
        grid->addWidget(lblDepartment1, 2, 0);
        grid->addWidget(edtDepartment1, 2, 1);
        grid->addWidget(lblOffice1, 2, 3);
        grid->addWidget(edtOffice1, 2, 4);
        // The label serves both layouts, so its accelerator is pointed at the box that is visible
        // in this one.
        lblFullName->setBuddy(edtFullName);
        setTabOrder(edtFullName, edtWorkPosition);
        for (QWidget* w : {static_cast<QWidget*>(cboFullName), static_cast<QWidget*>(lblLastName),
                           static_cast<QWidget*>(lblFirstName), static_cast<QWidget*>(edtLastName),
                           static_cast<QWidget*>(edtFirstName)})
            w->hide();
        for (QWidget* w : {static_cast<QWidget*>(edtFullName), static_cast<QWidget*>(lblOffice1),
                           static_cast<QWidget*>(edtOffice1)})
            w->show();
        // The office box is on the general page in this layout, so the pair on the details page
        // would only repeat it.
        pnlDepartmentOffice->hide();
    } else {
        const bool lastFirst = options->EnterPartialNameOrder() == TEnterPartialNameOrder::epnoLastNameFirstName;
        QLabel* label1 = lastFirst ? lblLastName : lblFirstName;
        QLineEdit* edit1 = lastFirst ? edtLastName : edtFirstName;
        QLabel* label2 = lastFirst ? lblFirstName : lblLastName;
        QLineEdit* edit2 = lastFirst ? edtFirstName : edtLastName;
        auto* names = new QHBoxLayout;
        names->addWidget(label1);
        names->addWidget(edit1, 1);
        names->addSpacing(Scaled(this, 8));
        names->addWidget(label2);
        names->addWidget(edit2, 1);
        FNamesLayout = names;
        // The name row is a layout of its own across columns 0 and 1, so two labels and two boxes
        // fit where other rows have one of each. The full name then goes to columns 3 and 4 as a
        // box with suggestions.
        grid->addLayout(names, 0, 0, 1, 2);
        grid->addWidget(lblFullName, 0, 3);
        grid->addWidget(cboFullName, 0, 4);
        lblFullName->setBuddy(cboFullName);
        setTabOrder(edit1, edit2);
        // The job title takes the department row beside the department box.
        grid->addWidget(lblDepartment1, 2, 0);
        grid->addWidget(edtDepartment1, 2, 1);
        grid->addWidget(lblWorkPosition, 2, 3);
        grid->addWidget(edtWorkPosition, 2, 4);
        setTabOrder(edtDepartment1, edtWorkPosition);
        for (QWidget* w : {static_cast<QWidget*>(lblOffice1), static_cast<QWidget*>(edtOffice1),
                           static_cast<QWidget*>(edtFullName)})
            w->hide();
        for (QWidget* w : {static_cast<QWidget*>(cboFullName), static_cast<QWidget*>(lblLastName),
                           static_cast<QWidget*>(lblFirstName), static_cast<QWidget*>(edtLastName),
                           static_cast<QWidget*>(edtFirstName)})
            w->show();
        pnlDepartmentOffice->show();
    }
}

void TEditContactForm::LayoutAddressFields()
{
    // The options give the part for each of the five places. If place 0 holds part 4, the country
    // comes first, in grid row 1, because row 0 keeps the address type and the check box.
    const TEnterAddressOrder order(TOptions::Sole()->EnterAddressOrder());
    for (const auto& [label, editor] : FAddressRows) {
        FAddressLayout->removeWidget(label);
        FAddressLayout->removeWidget(editor);
    }
    // The tab order is chained through the editors as they are placed, starting at the check box
    // above them, so it follows the order chosen in the options.
    QWidget* previous = chkIsMailingAddress;
    for (int position = 0; position < 5; ++position) {
        const auto& [label, editor] = FAddressRows[static_cast<int>(order.GetPart(position))];
        FAddressLayout->addWidget(label, position + 1, 0);
        FAddressLayout->addWidget(editor, position + 1, 1);
        setTabOrder(previous, editor);
        previous = editor;
    }
}

void TEditContactForm::SetIMTexts()
{
    TGlobalFileOptions* fileOptions = TGlobalFileOptions::Sole(false);
    TGlobalGeneralFileOptions* general = fileOptions ? fileOptions->GeneralFileOptionsObj() : nullptr;
    for (int i = 0; i < 4; ++i) {
        // Titles are numbered 1 to 4 and chooser entries 0 to 3. An empty title, or no file
        // options at all, leaves the entry's present text.
        const QString title = general ? general->IMTitle(i + 1) : QString();
        if (!title.isEmpty())
            cboIMType->setItemText(i, title);
    }
}

void TEditContactForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    // The name and address layouts and the IM titles follow the contact options.
    if (!AModifiedOptionsKinds.Contains(TOptionsKind::okContact))
        return;
    LayoutNameFields();
    LayoutAddressFields();
    SetIMTexts();
}

void TEditContactForm::UpdateCaption()
{
    TEditInfoBaseForm::UpdateCaption();
    SetIMTexts();
}

// ---- Recently used texts ----------------------------------------------------------------------------

void TEditContactForm::LoadMRULists()
{
    // Tells SaveMRULists that the boxes hold the stored lists. Without it, a form destroyed before
    // its configuration would save its empty boxes over them.
    FMRUListsLoaded = true;
    QStringList items;
    TMRUItemsManager::LoadMRUSalutations(items);
    SetItems(edtSalutation, items);
    TMRUItemsManager::LoadMRUCompanies(items);
    SetItems(edtCompany, items);
    TMRUItemsManager::LoadMRUWorkPositions(items);
    SetItems(edtWorkPosition, items);
    TMRUItemsManager::LoadMRUDepartments(items);
    SetItems(edtDepartment1, items);
    SetItems(edtDepartment2, items);
}

void TEditContactForm::RememberMRUText(QComboBox* ABox, const QString& AText)
{
    const QString text = AText.trimmed();
    // Blank texts are ignored. MatchFixedString compares without regard to case, so "acme" is not
    // added beside "Acme".
    if (!text.isEmpty() && ABox->findText(text, Qt::MatchFixedString) < 0) {
        // Adding to an empty box makes the new item the current one and changes the shown text.
        // The signals are therefore blocked and the former text is put back if it changed.
        const QSignalBlocker block(ABox);
        const QString shown = ABox->currentText();
        ABox->addItem(text);
        // (a text the box shows already is not set again: it keeps its undo steps)
        if (ABox->currentText() != shown)
            ABox->setEditText(shown);
    }
}

QStringList TEditContactForm::MRUItemsOf(QComboBox* ABox)
{
    QStringList items;
    for (int i = 0; i < ABox->count(); ++i)
        items << ABox->itemText(i);
    return items;
}

void TEditContactForm::SaveMRULists()
{
    if (!FMRUListsLoaded)
        return;
    // The text being edited counts as entered.
    for (QComboBox* box : {edtSalutation, edtCompany, edtWorkPosition, edtDepartment1})
        RememberMRUText(box, box->currentText());
    // Only the list of edtDepartment1 is saved below, so the text of the other department box is
    // added to it first.
    RememberMRUText(edtDepartment1, edtDepartment2->currentText());
    // The destructor calls this, and an exception leaving a destructor would end the program. A
    // failed save is reported and the window still closes.
    try {
        TMRUItemsManager::SaveMRUSalutations(MRUItemsOf(edtSalutation), false);
        TMRUItemsManager::SaveMRUCompanies(MRUItemsOf(edtCompany), false);
        TMRUItemsManager::SaveMRUWorkPositions(MRUItemsOf(edtWorkPosition), false);
        TMRUItemsManager::SaveMRUDepartments(MRUItemsOf(edtDepartment1), false);
    } catch (...) {
        ReportHandledError(QStringLiteral("TEditContactForm::SaveMRULists"));
    }
}

void TEditContactForm::ShowAllFieldsFrame()
{
    TEditInfoBaseForm::ShowAllFieldsFrame();
    // A record that is no contact leaves FContact null. The other methods test for that and do
    // nothing.
    FContact = dynamic_cast<TContact*>(InfoObject());
    if (!FContact)
        return;
    RegisterFieldHandlers();
    // While this is set the watches note new values but run no handler, so the defaults written
    // below do not start refills one by one. The lists are refilled once afterwards.
    FBinding = true;
    if (IsNewInfo()) {
        // The country of the user's language is a default for a new contact with an empty home
        // country only, and is then set for both addresses.
        if (FContact->HomeCountry().isEmpty() && FRegionManager) {
            const int32_t langID = GetUserDefaultLangID();
            // An unknown language names no country.
            const QString country = langID != 0 ? FRegionManager->GetCountryByLangID(langID) : QString();
            if (!country.isEmpty()) {
                FContact->SetHomeCountry(country);
                FContact->SetBusinessCountry(country);
            }
        }
        FContact->SetMailingAddressType(TOptions::Sole()->DefaultMailingAddressType());
    }
    FBinding = false;
    RefillFullNames();
    // No photo is chosen for the new record yet; ShowPage picks the first one when the photo page
    // is entered.
    FCurrPhotoIndex = -1;
    // Comes before the state, city and mailing steps, because these read the address type that
    // SetChoosers selects.
    SetChoosers();
    RefillStates();
    RefillCities();
    UpdateMailingCheckBox();
    {
        const QSignalBlocker block(cboGender);
        // A stored value outside 0 to 2 is shown as the blank entry.
        const int gender = static_cast<int>(FContact->Gender());
        cboGender->setCurrentIndex(gender >= 0 && gender <= 2 ? gender : 2);
    }
    ShowPhoto();
    // The linked records are read again only when their page is entered.
    pcMain->setTabVisible(pcMain->indexOf(tsActivities), !IsNewInfo());
    // This frame was made with the key of the contact shown before. It goes with each newly shown
    // record, and ShowPage makes another when the page is entered or, as below, is already open.
    delete FContactActionsFrame;
    if (pcMain->currentWidget() == tsActivities && !IsNewInfo())
        ShowPage(tsActivities);
}

QWidget* TEditContactForm::GetAllFieldsFrameParent()
{
    return tsAllFields;
}

QList<TqvDBRichViewEdit*> TEditContactForm::GetDBRichViewEdits()
{
    return {edtComment1, edtComment2};
}

void TEditContactForm::RegisterFieldHandlers()
{
    // Watches on the form's data source: they hear every write of their
    // column, whoever writes it, and act only on a changed value.
    if (FHandlersRegistered)
        return;
    // The watches hang on the data source and not on one contact, so a single registration serves
    // all the records this form shows.
    FHandlersRegistered = true;
    auto watch = [this](const QString& AField, std::function<void()> AProc) {
        auto* link = new TqvFieldDataLink;
        // The last value is shared through a pointer because the handler's captures are constant
        // and could not be assigned to directly.
        auto last = std::make_shared<QString>();
        link->SetFieldName(AField);
        link->OnDataChange = [this, link, last, proc = std::move(AProc)] {
            TField* field = link->Field();
            const QString value = field ? field->AsString() : QString();
            // One notice may come for a change in another column; then the value is the same and
            // nothing runs. The new value is stored before the handler starts, so a notice raised
            // by the handler's own write, such as a ZIP code, ends here instead of repeating it.
            if (value == *last)
                return;
            *last = value;
            if (!FBinding && FContact)
                proc();
        };
        link->SetDataSource(&DataSource());
        FFieldWatches.emplace_back(link);
    };
    watch(QStringLiteral("C_FirstName"), [this] { RefillFullNames(); });
    watch(QStringLiteral("C_LastName"), [this] { RefillFullNames(); });
    // Six columns are watched, three for each address. The handlers read the columns of the
    // address on display, whichever of the six has changed.
    for (const char* prefix : {"C_Business", "C_Home"}) {
        const QString p = QString::fromLatin1(prefix);
        // The chain runs from the wider region to the narrower: the states depend on the country,
        // the cities on country and state, and the ZIP code on all three.
        watch(p + QStringLiteral("Country"), [this] {
            RefillStates();
            RefillCities();
            TryZipCode();
        });
        watch(p + QStringLiteral("State"), [this] {
            RefillCities();
            TryZipCode();
        });
        watch(p + QStringLiteral("City"), [this] { TryZipCode(); });
    }
}

void TEditContactForm::RefillFullNames()
{
    if (!FContact)
        return;
    QStringList names;
    // The suggestions are built from the contact's present names. SetItems keeps the text in the
    // box, so refilling does not replace a full name the user chose.
    TContactFullNameMgr::FillFullNameList(FContact, names);
    SetItems(cboFullName, names);
}

QString TEditContactForm::FieldText(const QString& AFieldName) const
{
    return FContact ? FContact->FieldByName(AFieldName).AsString() : QString();
}

QString TEditContactForm::ShownAddressColumn(const QString& APart) const
{
    // "Zipcode" gives C_HomeZipcode for the second entry of the address chooser and
    // C_BusinessZipcode otherwise.
    return (cboAddressType->currentIndex() == 1 ? QStringLiteral("C_Home") : QStringLiteral("C_Business")) + APart;
}

void TEditContactForm::RefillStates()
{
    if (!FContact || !FRegionManager)
        return;
    QStringList states;
    FRegionManager->GetStates(FieldText(ShownAddressColumn(QStringLiteral("Country"))), states);
    SetItems(cboState, states);
}

void TEditContactForm::RefillCities()
{
    if (!FContact || !FRegionManager)
        return;
    QStringList cities;
    FRegionManager->GetCities(FieldText(ShownAddressColumn(QStringLiteral("Country"))),
                              FieldText(ShownAddressColumn(QStringLiteral("State"))), cities);
    SetItems(cboCity, cities);
}

void TEditContactForm::TryZipCode()
{
    if (!FContact || !FRegionManager)
        return;
    const QString zipColumn = ShownAddressColumn(QStringLiteral("Zipcode"));
    // Only an empty ZIP code is filled. Once there is one, typed or found, a later change of the
    // city leaves it alone.
    if (!FieldText(zipColumn).trimmed().isEmpty())
        return;
    const QString country = FieldText(ShownAddressColumn(QStringLiteral("Country")));
    const QString state = FieldText(ShownAddressColumn(QStringLiteral("State")));
    const QString city = FieldText(ShownAddressColumn(QStringLiteral("City")));
    // The lookup needs all three parts, so while an address is being entered nothing happens until
    // the last of them is written.
    if (country.isEmpty() || state.isEmpty() || city.isEmpty())
        return;
    const QString zip = FRegionManager->GetZipCode(country, state, city);
    if (zip.isEmpty())
        return;
    // Written through the contact, not into the box; the box's binder shows it when the record
    // reports the change.
    if (cboAddressType->currentIndex() == 1)
        FContact->SetHomeZipcode(zip);
    else
        FContact->SetBusinessZipcode(zip);
}

void TEditContactForm::SetChoosers()
{
    // The signal is blocked and the handler called by hand: an unchanged index sends no signal,
    // but the new record still needs its binders set, and a changed one would run the handler
    // twice. The same is done for the other choosers below.
    const QSignalBlocker blockAddress(cboAddressType);
    // A contact without a mailing address opens on the business address.
    cboAddressType->setCurrentIndex(FContact->MailingAddressType() == TMailingAddressType::matHome ? 1 : 0);
    AddressTypeChanged();
    auto empty = [this](const char* AField) { return FieldText(QString::fromLatin1(AField)).isEmpty(); };
    // The first messenger column with a text is shown: if C_IM and C_IM2 are empty and C_IM3 is
    // filled, the index is 2. If all four are empty, it stays 0.
    int im = 0;
    for (int i = 0; i < 4; ++i)
        if (!FieldText(FourWayColumn(QStringLiteral("C_IM"), i)).isEmpty()) {
            im = i;
            break;
        }
    // Phones and e-mail start at their first column even when that is empty. Fax and web page
    // start at the second only when the first is empty and the second has a text.
    const QList<QPair<QComboBox*, int>> values = {
        {cboBusinessPhoneType, 0},
        {cboHomePhoneType, 0},
        {cboMobileOrPagerType, 0},
        {cboEmailType, 0},
        {cboFaxType, empty("C_BusinessFax") && !empty("C_HomeFax") ? 1 : 0},
        {cboWebPageType, empty("C_BusinessWebPage") && !empty("C_PersonalWebPage") ? 1 : 0},
        {cboIMType, im},
    };
    for (const auto& [chooser, value] : values) {
        const QSignalBlocker block(chooser);
        chooser->setCurrentIndex(value);
        ChooserChanged(chooser);
    }
}

void TEditContactForm::ChooserChanged(QComboBox* AChooser)
{
    // A chooser that is not in the table yields a pair with a null binder, and nothing is changed.
    const auto binding = FChooserBindings.value(AChooser);
    if (!binding.first)
        return;
    const int value = AChooser->currentIndex();
    QString column;
    if (AChooser == cboFaxType)
        column = value == 1 ? QStringLiteral("C_HomeFax") : QStringLiteral("C_BusinessFax");
    else if (AChooser == cboWebPageType)
        column = value == 1 ? QStringLiteral("C_PersonalWebPage") : QStringLiteral("C_BusinessWebPage");
    else
        column = FourWayColumn(binding.second, value);
    // The binder moves to the new column and shows its text at once: e-mail index 2 leads to
    // C_Email3, and what the user then types is written there.
    binding.first->SetFieldName(column);
}

void TEditContactForm::AddressTypeChanged()
{
    UpdateMailingCheckBox();
    const QString prefix = cboAddressType->currentIndex() == 1 ? QStringLiteral("C_Home") : QStringLiteral("C_Business");
    // All five binders change together, so the block never mixes the two addresses. The state and
    // city lists follow, as they are read from the address that is now selected.
    FbindZipcode->SetFieldName(prefix + QStringLiteral("Zipcode"));
    FbindState->SetFieldName(prefix + QStringLiteral("State"));
    FbindCity->SetFieldName(prefix + QStringLiteral("City"));
    FbindStreet->SetFieldName(prefix + QStringLiteral("Street"));
    FbindCountry->SetFieldName(prefix + QStringLiteral("Country"));
    RefillStates();
    RefillCities();
}

void TEditContactForm::UpdateMailingCheckBox()
{
    if (!FContact)
        return;
    const TMailingAddressType type = FContact->MailingAddressType();
    const bool home = cboAddressType->currentIndex() == 1;
    // setChecked runs MailingCheckBoxChanged when the state changes. Without this flag, turning
    // from the business address, used for mail, to the home address would clear the box and
    // thereby write "no mailing address" to the contact.
    FUpdatingMailing = true;
    chkIsMailingAddress->setChecked((!home && type == TMailingAddressType::matBusiness) ||
                                    (home && type == TMailingAddressType::matHome));
    FUpdatingMailing = false;
}

void TEditContactForm::MailingCheckBoxChanged()
{
    if (FUpdatingMailing || !FContact)
        return;
    // A contact has one mailing address type, so ticking the box for one address takes it from the
    // other, and clearing it leaves none.
    if (chkIsMailingAddress->isChecked())
        FContact->SetMailingAddressType(cboAddressType->currentIndex() == 1 ? TMailingAddressType::matHome
                                                                            : TMailingAddressType::matBusiness);
    else
        FContact->SetMailingAddressType(TMailingAddressType::matNone);
}

void TEditContactForm::PostEditValues()
{
    TEditInfoBaseForm::PostEditValues();
    // The photo comment has no binder, so the base's posting does not cover it and it is stored
    // separately.
    StorePhotoComment();
    // what the record is saved with counts as entered
    for (QComboBox* box : {edtSalutation, edtCompany, edtWorkPosition, edtDepartment1})
        RememberMRUText(box, box->currentText());
    // Gives the second department box the text entered in the first, so both offer it.
    RememberMRUText(edtDepartment2, edtDepartment1->currentText());
}

QWidget* TEditContactForm::GetFirstFocusControl()
{
    // Reads the same two options as LayoutNameFields, so the focus goes to a box that is visible
    // in the current layout and comes first in it.
    const TOptions* options = TOptions::Sole();
    if (options->EnterContactNameKind() == TEnterContactNameKind::ecnkEnterFullName)
        return edtFullName;
    return options->EnterPartialNameOrder() == TEnterPartialNameOrder::epnoLastNameFirstName ? edtLastName
                                                                                             : edtFirstName;
}

void TEditContactForm::ApplyUserRights()
{
    TEditInfoBaseForm::ApplyUserRights();
    // Starting a new contact needs only the general right to edit data; the save command and the
    // photo changes need the right on this very record. Without a record canEdit is false.
    actNewContactFromSameCompany->setVisible(TUserRights::CanEditData());
    const bool canEdit = InfoObject() && TUserRights::CanEditInfoObject(InfoObject(), false);
    actSaveAndNewContactFromSameCompany->setVisible(canEdit);
    actAddPhoto->setVisible(canEdit);
    actDeletePhoto->setVisible(canEdit);
    if (!canEdit)
        chkIsMailingAddress->setEnabled(false);
    if (TInfoCustomFieldsFrameBase* pane = CustomFieldsFrame())
        pane->SetReadOnly(!canEdit);
}

// ---- Photos ----------------------------------------------------------------------------------------

void TEditContactForm::StorePhotoComment()
{
    if (!FContact)
        return;
    TContactPhotos* photos = FContact->Photos();
    // The index may be -1 when no photo is chosen; then there is nothing to store the text in.
    if (FCurrPhotoIndex >= 0 && FCurrPhotoIndex < photos->Count())
        photos->GetPhoto(FCurrPhotoIndex)->SetComment(edtPhotoComment->text());
}

void TEditContactForm::AddPhotoFile(const QString& AFileName)
{
    if (!FContact || AFileName.isEmpty())
        return;
    TContactPhotos* photos = FContact->Photos();
    if (FCurrPhotoIndex >= 0 && FCurrPhotoIndex < photos->Count()) {
        photos->Update(FCurrPhotoIndex, AFileName);
        StorePhotoComment();
    } else {
        photos->Add(AFileName);
        // The new photo is the last one and becomes current: after adding to two photos Count is 3
        // and the index is 2. The comment is stored only then, so it goes to the new photo.
        FCurrPhotoIndex = photos->Count() - 1;
        StorePhotoComment();
    }
    ShowPhoto();
}

void TEditContactForm::PriorPhoto()
{
    // Stored before the index moves, or the text would go to the neighbouring photo. At the first
    // photo the index stays and the photo is just shown again.
    StorePhotoComment();
    if (FCurrPhotoIndex > 0)
        --FCurrPhotoIndex;
    ShowPhoto();
}

void TEditContactForm::NextPhoto()
{
    StorePhotoComment();
    // Stops at the last photo. From -1 it moves to the first one if the contact has any.
    if (FContact && FCurrPhotoIndex < FContact->Photos()->Count() - 1)
        ++FCurrPhotoIndex;
    ShowPhoto();
}

void TEditContactForm::DeletePhoto()
{
    if (!FContact)
        return;
    TContactPhotos* photos = FContact->Photos();
    if (FCurrPhotoIndex < 0 || FCurrPhotoIndex >= photos->Count())
        return;
    photos->Delete(FCurrPhotoIndex);
    // After a deletion the next photo slides into this index. Deleting the last of three leaves
    // Count at 2, so index 2 becomes 1; deleting the only photo gives -1, meaning none.
    if (FCurrPhotoIndex >= photos->Count())
        --FCurrPhotoIndex;
    ShowPhoto();
}

void TEditContactForm::ShowPhoto()
{
    // The form owns the picture, so the old one is freed and the pointer cleared before loading.
    // It stays null if the photo cannot be shown, and the rest of the form takes that as "no
    // picture".
    delete FPicture;
    FPicture = nullptr;
    const int count = FContact ? FContact->Photos()->Count() : 0;
    if (FContact && FCurrPhotoIndex >= 0 && FCurrPhotoIndex < count) {
        const TContactPhoto* photo = FContact->Photos()->GetPhoto(FCurrPhotoIndex);
        auto picture = std::make_unique<QImage>();
        if (photo->ShowPhoto(*picture) && !picture->isNull())
            FPicture = picture.release();
        // Set even if the picture failed to load, so StorePhotoComment later writes back the
        // photo's own comment and not that of the one shown before.
        edtPhotoComment->setText(photo->Comment());
    } else {
        edtPhotoComment->clear();
    }
    imgPhoto->setVisible(FPicture != nullptr);
    if (FPicture)
        imgPhoto->setPixmap(QPixmap::fromImage(*FPicture));
    // Runs after loading because it looks at FPicture as well as the index; the fit comes last, as
    // it needs the picture's size.
    UpdatePhotoActions();
    FitPhoto();
}

void TEditContactForm::UpdatePhotoActions()
{
    const int count = FContact ? FContact->Photos()->Count() : 0;
    const bool valid = FCurrPhotoIndex >= 0 && FCurrPhotoIndex < count;
    // With three photos, index 0 allows only Next, 1 allows both and 2 only Previous. With no
    // photo both are off.
    actPriorPhoto->setEnabled(FCurrPhotoIndex > 0 && FCurrPhotoIndex < count);
    actNextPhoto->setEnabled(FCurrPhotoIndex >= 0 && FCurrPhotoIndex < count - 1);
    actDeletePhoto->setEnabled(valid);
    // The size modes and the comment box need a picture that loaded. Deleting needs just a valid
    // index, so a photo that cannot be shown can still be removed.
    const bool shown = FPicture != nullptr;
    actBestFit->setEnabled(shown);
    actActualSize->setEnabled(shown);
    edtPhotoComment->setEnabled(shown);
}

void TEditContactForm::SetBestFit(bool AValue)
{
    FBestFit = AValue;
    (AValue ? actBestFit : actActualSize)->setChecked(true);
    FitPhoto();
}

void TEditContactForm::FitPhoto()
{
    QWidget* canvas = sbPhoto->widget();
    const QSize box = sbPhoto->viewport()->size();
    // With no picture the canvas matches the viewport, so no scroll bars remain from the last one.
    if (!FPicture) {
        canvas->resize(box);
        return;
    }
    int width = FPicture->width();
    int height = FPicture->height();
    // First the width is limited, then the height. A picture of 1600 by 1200 in a box of 800 by
    // 500 becomes 800 by 600 and then 667 by 500. The second test uses the result of the first, so
    // both sides fit in the end.
    if (FBestFit) {
        // Shrunk to the box keeping the aspect ratio, never enlarged.
        if (width > box.width() && width > 0) {
            // The height is computed before the width is overwritten, because the ratio needs the
            // old width.
            height = static_cast<int>(std::lround(static_cast<double>(height) * box.width() / width));
            width = box.width();
        }
        if (height > box.height() && height > 0) {
            width = static_cast<int>(std::lround(static_cast<double>(width) * box.height() / height));
            height = box.height();
        }
    }
    imgPhoto->resize(width, height);
    // A picture that fits is centred: 667 in a box of 800 leaves 66 pixels at its left.
    if (width <= box.width() && height <= box.height()) {
        canvas->resize(box);
        imgPhoto->move((box.width() - width) / 2, (box.height() - height) / 2);
    } else {
        // The canvas is at least as large as the box in both directions and grows where the
        // picture is larger, which makes the scroll area show its bars.
        canvas->resize(std::max(width, box.width()), std::max(height, box.height()));
        imgPhoto->move(0, 0);
    }
}

void TEditContactForm::resizeEvent(QResizeEvent* AEvent)
{
    TEditInfoBaseForm::resizeEvent(AEvent);
    // Both the scaling and the centring depend on the viewport, so a new window size means fitting
    // again.
    FitPhoto();
}

void TEditContactForm::StripPhotoAccelerators(bool AStrip)
{
    for (QAction* a : tbPhotos->actions()) {
        const QString caption = a->property("FullCaption").toString();
        // Separators have no stored caption and are skipped. "&Add" becomes "Add" while another
        // page is shown, so the photo commands do not claim letters that the page on display uses.
        if (!caption.isEmpty())
            a->setText(AStrip ? QString(caption).remove(QLatin1Char('&')) : caption);
    }
}

// ---- Pages ---------------------------------------------------------------------------------------

void TEditContactForm::ShowPage(QWidget* APage)
{
    StripPhotoAccelerators(APage != tsPhotos);
    // The first photo is loaded only when its page is entered, so opening a contact does not have
    // to decode a picture.
    if (APage == tsPhotos && FCurrPhotoIndex < 0 && FContact && FContact->Photos()->Count() > 0) {
        FCurrPhotoIndex = 0;
        ShowPhoto();
    }
    // Made once for each shown contact, on the first visit to the page; ShowAllFieldsFrame deletes
    // it when the record is shown anew.
    if (APage == tsActivities && FContact && !FContactActionsFrame) {
        FContactActionsFrame = TqvBaseFrame::Create<TContactActionsFrame>(tsActivities, tsActivities, FContact->Key());
        tsActivities->layout()->addWidget(FContactActionsFrame);
        FContactActionsFrame->show();
    }
    // While the page was hidden its scroll area may have had another size, so the picture is
    // fitted again on entry.
    if (APage == tsPhotos)
        FitPhoto();
}

// ---- Same company --------------------------------------------------------------------------------

void TEditContactForm::InitNewFromSameCompany(TInfoObject* ANew, TContact* ASource)
{
    // Does nothing unless the new record is a contact and there is a source. Besides the business
    // details, the new contact takes over the source's groups.
    auto* contact = dynamic_cast<TContact*>(ANew);
    if (!contact || !ASource)
        return;
    TContactUtils::CopyBusinessInfos<TContact>(ASource, contact);
    contact->Folders()->Assign(*ASource->Folders());
}

void TEditContactForm::NewContactFromSameCompany()
{
    // Writes pending box texts to the record first, so the new contact also receives what the user
    // has just typed.
    PostEditValues();
    if (!FContact)
        return;
    // The initializer holds this object through the shared pointer, so it lives as long as the
    // initializer does, independent of what this editor does with its own record.
    std::shared_ptr<TDomainObject> source = TContact::ClassType()->Create(FContact, false);
    TEditInfoForms::Open(TEditInfoRequest::ForNew(TContact::InfoClass(), FolderID(), [this, source](TInfoObject* ANew) {
        InitNewFromSameCompany(ANew, static_cast<TContact*>(source.get()));
    }));
}

void TEditContactForm::SaveAndNewContactFromSameCompany()
{
    // If saving does not succeed, no new contact is started and the editor keeps the present one.
    if (!SaveInfo() || !FContact)
        return;
    // Made before NewInfo, so the initializer does not depend on which record FContact points to
    // by the time it runs.
    std::shared_ptr<TDomainObject> source = TContact::ClassType()->Create(FContact, false);
    NewInfo(FolderID(), {}, [this, source](TInfoObject* ANew) {
        InitNewFromSameCompany(ANew, static_cast<TContact*>(source.get()));
    });
}

void RegisterContactEditorUnits()
{
    // The base form creates the editor through this function whenever a contact is to be edited;
    // the all-fields frame is registered with it and removed first on the way out.
    TEditInfoBaseForm::RegisterEditInfoForm(TContact::InfoClass(), [] { return MakeEditInfoForm<TEditContactForm>(); });
    RegisterContactAllFieldsFrame();
}

void UnregisterContactEditorUnits()
{
    UnregisterContactAllFieldsFrame();
    TEditInfoBaseForm::UnRegisterEditInfoForm(TContact::InfoClass());
}

#include "moc_EditContactFrm.cpp"
