/*
 * Runs two option pages: one for contact name, messenger title, reminder, country and mailing
 * address defaults, the other for the order of the five address parts. On both, Initialize copies
 * the stored settings into the widgets, edits stay in the widgets, and SaveData writes them back
 * and returns okContact if something differed. Initialize has to run before SaveData, because it
 * fills the lists and the working address order that SaveData reads. Most settings live in
 * TOptions, but the four messenger titles belong to the open data file, so their loading, checking
 * and saving depend on that file being available and, for changes, on an administrator login.
 */
#include "ContactOptionsFram.h"

#include "Contact.h"
#include "FileOptions.h"
#include "Format.h"
#include "GeneralFileOptions.h"
#include "OptionsPageRules.h"
#include "OptionsPageWidgets.h"
#include "Options.h"
#include "User.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvGroupLine.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A spin edit that takes any typed text; the page's validation turns it into
// a number within the limits when the edit is left.
class TOptionsSpinEdit : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Every text is accepted, so the spin box never blocks a keystroke. Text outside the limits
    // can therefore stand in the edit until valueFromText or SpinEditValidate reads it.
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    int valueFromText(const QString& AText) const override
    {
        // Uses the same reading rule as SpinEditValidate, so the value the spin box works out
        // itself and the one set on leaving the edit agree.
        return TOptionsPageRules::ReadSpinEditText(AText, minimum(), maximum());
    }
};

} // namespace

// ---- TContactOptionsFrame ----------------------------------------------------------------------

TContactOptionsFrame::TContactOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("ContactOptionsFrame"));
    using W = TOptionsPageWidgets;

    glNameTitle = W::GroupLine(this, "glNameTitle", QStringLiteral("Name"));
    cbEnterContactNameKind = W::DropDownList(this, "cbEnterContactNameKind");
    cbEnterPartialNameOrder = W::DropDownList(this, "cbEnterPartialNameOrder");
    cbDefaultFullNameOrder = W::DropDownList(this, "cbDefaultFullNameOrder");
    cbDefaultEngFullNameOrder = W::DropDownList(this, "cbDefaultEngFullNameOrder");
    cbDefaultContactTitleOrder = W::DropDownList(this, "cbDefaultContactTitleOrder");
    // This label is kept in a member, unlike the labels made by addRow below, because it has to be
    // hidden together with its combo box.
    lblDefaultContactTitleOrder = W::Label(this, "lblDefaultContactTitleOrder",
                                           QStringLiteral("Default order of title:"), cbDefaultContactTitleOrder);

    glIM = W::GroupLine(this, "glIM", QStringLiteral("Instant Messenger Type"));
    for (int i = 0; i < 4; ++i) {
        edtIMTitles[i] = new QLineEdit(this);
        // Object names count from 1 while the array counts from 0: edtIMTitles[0] is named
        // edtIM1Title.
        edtIMTitles[i]->setObjectName(QStringLiteral("edtIM%1Title").arg(i + 1));
    }

    glOther = W::GroupLine(this, "glOther", QStringLiteral("Other"));
    edtDefaultRemindBirthdayBeforeDays = new TOptionsSpinEdit(this);
    edtDefaultRemindBirthdayBeforeDays->setObjectName(QStringLiteral("edtDefaultRemindBirthdayBeforeDays"));
    edtDefaultRemindAnniversaryBeforeDays = new TOptionsSpinEdit(this);
    edtDefaultRemindAnniversaryBeforeDays->setObjectName(QStringLiteral("edtDefaultRemindAnniversaryBeforeDays"));
    for (QSpinBox* spin : {edtDefaultRemindBirthdayBeforeDays, edtDefaultRemindAnniversaryBeforeDays}) {
        // The range is also the limit SpinEditValidate passes on when it reads the text, so
        // changing it here is enough.
        spin->setRange(0, 100);
        // The lambda takes the pointer by value, since the loop variable is gone by the time the
        // signal fires.
        TUIUtils::ConnectGuarded(spin, &QSpinBox::editingFinished, this, [this, spin] { SpinEditValidate(spin); });
    }
    edtDefaultCountry = new QLineEdit(this);
    edtDefaultCountry->setObjectName(QStringLiteral("edtDefaultCountry"));
    cbDefaultMailingAddress = W::DropDownList(this, "cbDefaultMailingAddress");
    // The order of the two entries matters: Initialize and SaveData treat index 1 as the home
    // address and index 0 as the business address.
    cbDefaultMailingAddress->addItems({QStringLiteral("Business Address"), QStringLiteral("Home Address")});

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Puts a label and its control side by side on the current row. The row number advances only
    // with the second call, so both land on the same row and the next caller starts one below.
    auto addRow = [&](const char* ALabelName, const QString& ACaption, QWidget* AControl) {
        grid->addWidget(W::Label(this, ALabelName, ACaption, AControl), row, 0);
        grid->addWidget(AControl, row++, 1);
    };
    grid->addWidget(glNameTitle, row++, 0, 1, 2);
    addRow("lblEnterContactNameKind", QStringLiteral("&How name is entered:"), cbEnterContactNameKind);
    addRow("lblEnterPartialNameOrder", QStringLiteral("The &order name is entered:"), cbEnterPartialNameOrder);
    addRow("lblDefaultFullNameOrder", QStringLiteral("Default order of &full name:"), cbDefaultFullNameOrder);
    addRow("lblDefaultEngFullNameOrder", QStringLiteral("Default order of &English name:"), cbDefaultEngFullNameOrder);
    grid->addWidget(lblDefaultContactTitleOrder, row, 0);
    grid->addWidget(cbDefaultContactTitleOrder, row++, 1);
    // The title order row stays out of sight, yet Initialize still fills its combo box and
    // SaveData still reads it, so the stored setting passes through the hidden control.
    lblDefaultContactTitleOrder->hide();
    cbDefaultContactTitleOrder->hide();
    grid->addWidget(glIM, row++, 0, 1, 2);
    auto* imGrid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        // The byte array needs a name of its own because constData points into it and must stay
        // valid during the call to Label.
        const QByteArray name = QStringLiteral("lblIM%1Title").arg(i + 1).toLatin1();
        // Lays the four titles out in two rows of two label and edit pairs. For i = 3 the row is 3
        // / 2 = 1, the label goes to column (3 % 2) * 2 = 2 and the edit to column 3. The caption
        // "&4:" also gives that edit the shortcut key 4.
        imGrid->addWidget(W::Label(this, name.constData(), QStringLiteral("&%1:").arg(i + 1), edtIMTitles[i]), i / 2,
                          (i % 2) * 2);
        imGrid->addWidget(edtIMTitles[i], i / 2, (i % 2) * 2 + 1);
    }
    grid->addLayout(imGrid, row++, 0, 1, 2);
    grid->addWidget(glOther, row++, 0, 1, 2);
    addRow("lblDefaultRemindBirthdayBeforeDays", QStringLiteral("Remind &birthday before days:"),
           edtDefaultRemindBirthdayBeforeDays);
    addRow("lblDefaultRemindAnniversaryBeforeDays", QStringLiteral("Remind a&nniversary before days:"),
           edtDefaultRemindAnniversaryBeforeDays);
    addRow("lblDefaultCountry", QStringLiteral("Default &country/region:"), edtDefaultCountry);
    addRow("lblDefaultMailingAddress", QStringLiteral("Default &mailing address:"), cbDefaultMailingAddress);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
}

TContactOptionsFrame::~TContactOptionsFrame() = default;

QString TContactOptionsFrame::GetTitle()
{
    return TContact::InfoClass()->InfoTypePluralName();
}

void TContactOptionsFrame::FillList(QComboBox* AList, const TStringList& AItems, int AIndex)
{
    // Clearing first lets Initialize run again without doubling the entries.
    AList->clear();
    for (int i = 0; i < AItems.Count(); ++i)
        AList->addItem(AItems.Strings(i));
    // A negative index, meaning the stored value was not found in the list, falls back to the
    // first entry, so a filled box always has a selection for SaveData to read.
    AList->setCurrentIndex(AIndex >= 0 ? AIndex : 0);
}

// True only when file options are available and the global options object exists and is loaded.
// Callers test this before StoredMessengerTitles, which uses that object without a null check.
bool TContactOptionsFrame::MessengerTitlesAvailable()
{
    if (!FileOptionsAvailable())
        return false;
    TGlobalFileOptions* global = TGlobalFileOptions::Sole(false);
    return global && global->Loaded();
}

// Decides whether the messenger titles may be changed. Without an active data file the answer is
// no. If there is a login user object, its own answer is final, even when it is no.
bool TContactOptionsFrame::IsAdministrator() const
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!dbFile || !dbFile->Active())
        return false;
    if (TUser* user = dbFile->LoginUser())
        return user->SYSDBA();
    // Reached only when there is no login user object; the login name then decides, and missing
    // login information counts as no administrator.
    const TXoLoginUserInfo* info = dbFile->LoginUserInfo();
    return info && TUser::IsSYSDBA(info->Name);
}

// Returns the typed titles without outer blanks, in the order of the edits. CheckData relies on
// that order to find the faulty edit by index, and SaveData to store each title under its number.
QStringList TContactOptionsFrame::MessengerTitles() const
{
    QStringList titles;
    for (QLineEdit* edit : edtIMTitles)
        titles << edit->text().trimmed();
    return titles;
}

QStringList TContactOptionsFrame::StoredMessengerTitles()
{
    TGlobalGeneralFileOptions* options = TGlobalFileOptions::Sole()->GeneralFileOptionsObj();
    QStringList titles;
    // Stored titles are numbered from 1 to 4, so title 1 becomes element 0 and the result lines up
    // with MessengerTitles.
    for (int i = 1; i <= 4; ++i)
        titles << options->IMTitle(i);
    return titles;
}

void TContactOptionsFrame::Initialize()
{
    TOptions* options = TOptions::Sole();
    // The filled list is kept in a member because SaveData turns the selected index back into a
    // value through it. The list and the combo box must hold the same entries in the same order;
    // this goes for the four lists below too.
    TContactTypesUtils::FillEnterContactNameKindList(FEnterContactNameKinds);
    FillList(cbEnterContactNameKind, FEnterContactNameKinds,
             TContactTypesUtils::IndexOfEnterContactNameKind(FEnterContactNameKinds, options->EnterContactNameKind()));
    TContactTypesUtils::FillEnterPartialNameOrderList(FEnterPartialNameOrders);
    FillList(
        cbEnterPartialNameOrder, FEnterPartialNameOrders,
        TContactTypesUtils::IndexOfEnterPartialNameOrder(FEnterPartialNameOrders, options->EnterPartialNameOrder()));
    TContactTypesUtils::FillFullNameOrderList(FFullNameOrders);
    FillList(cbDefaultFullNameOrder, FFullNameOrders,
             TContactTypesUtils::IndexOfFullNameOrder(FFullNameOrders, options->DefaultFullNameOrder()));
    TContactTypesUtils::FillFullNameOrderList(FEngFullNameOrders);
    FillList(cbDefaultEngFullNameOrder, FEngFullNameOrders,
             TContactTypesUtils::IndexOfFullNameOrder(FEngFullNameOrders, options->DefaultEngFullNameOrder()));
    TContactTypesUtils::FillContactTitleOrderList(FContactTitleOrders);
    FillList(cbDefaultContactTitleOrder, FContactTitleOrders,
             TContactTypesUtils::IndexOfContactTitleOrder(FContactTitleOrders, options->DefaultContactTitleOrder()));

    // The titles belong to the open data file: without one there is nothing
    // to show or change.
    const bool titlesAvailable = MessengerTitlesAvailable();
    // Four empty strings stand in when there are no titles, so the loop below can index 0 to 3 in
    // either case.
    const QStringList titles = titlesAvailable ? StoredMessengerTitles() : QStringList(4, QString());
    for (int i = 0; i < 4; ++i)
        edtIMTitles[i]->setText(titles[i]);
    // A user who is not an administrator still sees the stored titles but cannot edit them.
    // SaveData repeats both conditions before it writes.
    if (!titlesAvailable || !IsAdministrator())
        TUIUtils::DisableEdits({edtIMTitles[0], edtIMTitles[1], edtIMTitles[2], edtIMTitles[3]}, true);

    edtDefaultRemindBirthdayBeforeDays->setValue(options->DefaultRemindBirthdayBeforeDays());
    edtDefaultRemindAnniversaryBeforeDays->setValue(options->DefaultRemindAnniversaryBeforeDays());
    edtDefaultCountry->setText(options->DefaultCountry());
    // Only matHome selects the second entry; any other stored type shows as the business address.
    cbDefaultMailingAddress->setCurrentIndex(options->DefaultMailingAddressType() == TMailingAddressType::matHome ? 1
                                                                                                                  : 0);
}

// Reads the typed text, sets the resulting number and shows it. It runs when an edit is left and
// again from SaveData, which covers saving while an edit still has the focus.
void TContactOptionsFrame::SpinEditValidate(QSpinBox* ASpinEdit)
{
    // text() would include a prefix or suffix, so giving these spin boxes one would change what is
    // parsed here.
    const int value =
        TOptionsPageRules::ReadSpinEditText(ASpinEdit->text(), ASpinEdit->minimum(), ASpinEdit->maximum());
    ASpinEdit->setValue(value);
    // Writes the plain digits into the inner edit too, so the text shown matches value() even if
    // the number itself did not change.
    if (auto* edit = ASpinEdit->findChild<QLineEdit*>())
        edit->setText(QString::number(value));
}

// Tests the four titles as typed, trimmed, and reports the fault found through FailCheck. Without
// an available data file the titles are not checked, since they would not be saved either.
void TContactOptionsFrame::CheckData(const TShowOptionsFrameProc& AShowOptionsFrameProc)
{
    if (!MessengerTitlesAvailable())
        return;
    const TOptionsPageRules::TTitleCheck check = TOptionsPageRules::CheckMessengerTitles(MessengerTitles());
    if (check.Fault == TOptionsPageRules::TTitleFault::tfNone)
        return;
    // tfEmpty gets the message for a missing value; any other fault gets the one for a duplicate.
    const QString format = check.Fault == TOptionsPageRules::TTitleFault::tfEmpty
                               ? TqvRSStore::Sole()->FieldCannotBeNullFmt()
                               : TqvRSStore::Sole()->DupFieldValueFmt();
    // check.Index is a position in the list from MessengerTitles, which equals the position in
    // edtIMTitles, so the edit at fault is the one handed over.
    FailCheck(AShowOptionsFrameProc, Format(format, TqvRSStore::Sole()->Name()), edtIMTitles[check.Index]);
}

// Works in a fixed order: settle the spin edits, read every control, compare with the stored
// settings, then write. The settings are written even when nothing changed; the result alone tells
// the caller whether there was a difference.
TOptionsKinds TContactOptionsFrame::SaveData()
{
    TOptions* options = TOptions::Sole();
    // Typed text not yet validated counts as it will be shown.
    for (QSpinBox* spin : {edtDefaultRemindBirthdayBeforeDays, edtDefaultRemindAnniversaryBeforeDays})
        SpinEditValidate(spin);
    const auto enterContactNameKind =
        TContactTypesUtils::GetEnterContactNameKind(FEnterContactNameKinds, cbEnterContactNameKind->currentIndex());
    const auto enterPartialNameOrder =
        TContactTypesUtils::GetEnterPartialNameOrder(FEnterPartialNameOrders, cbEnterPartialNameOrder->currentIndex());
    const auto fullNameOrder =
        TContactTypesUtils::GetFullNameOrder(FFullNameOrders, cbDefaultFullNameOrder->currentIndex());
    const auto engFullNameOrder =
        TContactTypesUtils::GetFullNameOrder(FEngFullNameOrders, cbDefaultEngFullNameOrder->currentIndex());
    const auto contactTitleOrder =
        TContactTypesUtils::GetContactTitleOrder(FContactTitleOrders, cbDefaultContactTitleOrder->currentIndex());
    const int birthdayDays = edtDefaultRemindBirthdayBeforeDays->value();
    const int anniversaryDays = edtDefaultRemindAnniversaryBeforeDays->value();
    const QString country = edtDefaultCountry->text().trimmed();
    // Index 1 is home; anything else, including no selection, is saved as business.
    const TMailingAddressType mailingAddress =
        cbDefaultMailingAddress->currentIndex() == 1 ? TMailingAddressType::matHome : TMailingAddressType::matBusiness;
    const bool titlesAvailable = MessengerTitlesAvailable();
    const QStringList titles = MessengerTitles();

    // Must be worked out before the setters below run, because afterwards the stored values would
    // equal the new ones and no change would be noticed. Titles count only when they are
    // available, as the empty edits would otherwise differ from nothing that is stored.
    const bool changed = enterContactNameKind != options->EnterContactNameKind() ||
                         enterPartialNameOrder != options->EnterPartialNameOrder() ||
                         fullNameOrder != options->DefaultFullNameOrder() ||
                         engFullNameOrder != options->DefaultEngFullNameOrder() ||
                         contactTitleOrder != options->DefaultContactTitleOrder() ||
                         (titlesAvailable && titles != StoredMessengerTitles()) ||
                         birthdayDays != options->DefaultRemindBirthdayBeforeDays() ||
                         anniversaryDays != options->DefaultRemindAnniversaryBeforeDays() ||
                         country != options->DefaultCountry() || mailingAddress != options->DefaultMailingAddressType();

    options->SetEnterContactNameKind(enterContactNameKind);
    options->SetEnterPartialNameOrder(enterPartialNameOrder);
    options->SetDefaultFullNameOrder(fullNameOrder);
    options->SetDefaultEngFullNameOrder(engFullNameOrder);
    options->SetDefaultContactTitleOrder(contactTitleOrder);
    // Both conditions are needed: the titles are shared through the data file, and only an
    // administrator may change them.
    if (titlesAvailable && IsAdministrator()) {
        TGlobalFileOptions* global = TGlobalFileOptions::Sole();
        TGlobalGeneralFileOptions* shared = global->GeneralFileOptionsObj();
        for (int i = 0; i < 4; ++i)
            shared->SetIMTitle(i + 1, titles[i]);
        // Saves once, after all four titles are set.
        global->Save();
    }
    options->SetDefaultRemindBirthdayBeforeDays(birthdayDays);
    options->SetDefaultRemindAnniversaryBeforeDays(anniversaryDays);
    options->SetDefaultCountry(country);
    options->SetDefaultMailingAddressType(mailingAddress);
    return changed ? TOptionsKinds{TOptionsKind::okContact} : TOptionsKinds{};
}

// ---- TContactAddressOrderOptionsFrame ----------------------------------------------------------

TContactAddressOrderOptionsFrame::TContactAddressOrderOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("ContactAddressOrderOptionsFrame"));
    glAddressEnterOrder =
        TOptionsPageWidgets::GroupLine(this, "glAddressEnterOrder", QStringLiteral("Structure of Contact Address"));
    lbAddressParts = new QListWidget(this);
    lbAddressParts->setObjectName(QStringLiteral("lbAddressParts"));
    btnMoveUp = new QPushButton(QStringLiteral("Move &Up"), this);
    btnMoveUp->setObjectName(QStringLiteral("btnMoveUp"));
    btnMoveDown = new QPushButton(QStringLiteral("Move &Down"), this);
    btnMoveDown->setObjectName(QStringLiteral("btnMoveDown"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnMoveUp);
    buttons->addWidget(btnMoveDown);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(lbAddressParts, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(glAddressEnterOrder);
    layout->addLayout(row);
    layout->addStretch(1);

    // Connected after both buttons exist, since UpdateButtons uses them as soon as the selected
    // row changes.
    TUIUtils::ConnectGuarded(lbAddressParts, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    TUIUtils::ConnectGuarded(btnMoveUp, &QPushButton::clicked, this, &TContactAddressOrderOptionsFrame::MoveUp);
    TUIUtils::ConnectGuarded(btnMoveDown, &QPushButton::clicked, this, &TContactAddressOrderOptionsFrame::MoveDown);
}

TContactAddressOrderOptionsFrame::~TContactAddressOrderOptionsFrame() = default;

QString TContactAddressOrderOptionsFrame::GetTitle()
{
    return TXoRSStore::Sole()->OptionsSubTypeName_ContactAddressOrder();
}

void TContactAddressOrderOptionsFrame::Initialize()
{
    // A working copy built from the stored order. SaveData compares against it and changes it, so
    // moving rows leaves the stored option alone until then.
    FEnterAddressOrder = std::make_unique<TEnterAddressOrder>(TOptions::Sole()->EnterAddressOrder());
    lbAddressParts->clear();
    for (int i = 0; i < 5; ++i) {
        const TContactAddressPart part = FEnterAddressOrder->GetPart(i);
        // Passing the list as parent appends the item and gives the list ownership.
        auto* item = new QListWidgetItem(TContactTypesUtils::GetAddressPartName(part), lbAddressParts);
        // The enum value travels with the item, so SaveData can read the order back without
        // depending on the displayed names.
        item->setData(Qt::UserRole, static_cast<int>(part));
    }
    lbAddressParts->setCurrentRow(0);
    UpdateButtons();
}

// Allows only moves that stay inside the list. With five rows, row 0 can only go down, row 4 only
// up and row 2 either way; with no selection the row is -1 and both buttons are off.
void TContactAddressOrderOptionsFrame::UpdateButtons()
{
    const int index = lbAddressParts->currentRow();
    btnMoveUp->setEnabled(index > 0);
    btnMoveDown->setEnabled(index >= 0 && index < lbAddressParts->count() - 1);
}

// Moves the selected part by AOffset rows. With A B C D E and C selected, an offset of -1 takes C
// from row 2 and inserts it at row 1, giving A C B D E. For steps of one this equals swapping
// neighbours; a larger offset would shift the rows in between instead.
void TContactAddressOrderOptionsFrame::ExchangeWith(int AOffset)
{
    const int index = lbAddressParts->currentRow();
    const int target = index + AOffset;
    // The selected row is tested separately because no selection (-1) with an offset of 1 gives
    // target 0, which looks valid.
    if (index < 0 || target < 0 || target >= lbAddressParts->count())
        return;
    // takeItem hands ownership to this method until insertItem gives it back to the list, so
    // nothing may return between the two calls.
    QListWidgetItem* item = lbAddressParts->takeItem(index);
    lbAddressParts->insertItem(target, item);
    // Taking the item out moved the selection to another row. Selecting it again lets repeated
    // clicks carry the same part further.
    lbAddressParts->setCurrentRow(target);
    UpdateButtons();
}

void TContactAddressOrderOptionsFrame::MoveUp()
{
    ExchangeWith(-1);
}

void TContactAddressOrderOptionsFrame::MoveDown()
{
    ExchangeWith(1);
}

// Transfers the row order into the working copy and stores it only if its text changed. Needs
// Initialize to have run, since both the working copy and the five rows come from there.
TOptionsKinds TContactAddressOrderOptionsFrame::SaveData()
{
    // Taken before the parts are set, because the same object holds the old and then the new
    // order. It keeps the new one afterwards, so a second save without further moves reports no
    // change.
    const QString oldText = FEnterAddressOrder->GetFullAsString();
    auto partAt = [this](int AIndex) {
        return static_cast<TContactAddressPart>(lbAddressParts->item(AIndex)->data(Qt::UserRole).toInt());
    };
    FEnterAddressOrder->SetPart1(partAt(0));
    FEnterAddressOrder->SetPart2(partAt(1));
    FEnterAddressOrder->SetPart3(partAt(2));
    FEnterAddressOrder->SetPart4(partAt(3));
    FEnterAddressOrder->SetPart5(partAt(4));
    const QString newText = FEnterAddressOrder->GetFullAsString();
    if (QString::compare(newText, oldText, Qt::CaseInsensitive) == 0)
        return {};
    // The order is stored as text, the form from which Initialize builds the working copy.
    TOptions::Sole()->SetEnterAddressOrder(newText);
    return {TOptionsKind::okContact};
}

#include "moc_ContactOptionsFram.cpp"
