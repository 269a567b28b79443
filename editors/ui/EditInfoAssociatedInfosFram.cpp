/*
 * Shows a record's groups beside a button that changes them and, in network mode, edits the
 * record's private flag and modifier. The frame listens to its record through four callbacks and
 * rereads the texts and enabled states when the record scrolls or its groups or contacts change.
 * The flag and the modifier go through two field data links instead, which carry values both ways
 * between the data source and the controls. There is no layout object: ArrangeControls sets the
 * positions and has to run after a change of size, caption or visibility.
 */
#include "EditInfoAssociatedInfosFram.h"

#include "DataSet.h"
#include "DataSource.h"
#include "InfoPickerForms.h"
#include "SelectFoldersFrm.h"
#include "Task.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoTypes.h"
#include "XoUtils.h"
#include "qvDateEdit.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

} // namespace

TEditInfoAssociatedInfosFrame::TEditInfoAssociatedInfosFrame(QWidget* AOwner) : TqvBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("fraContactsCategories"));
    FbtnFolders = new QPushButton(QStringLiteral("&Groups..."), this);
    FbtnFolders->setObjectName(QStringLiteral("btnFolders"));
    FedtFolders = new QLineEdit(this);
    FedtFolders->setObjectName(QStringLiteral("edtFolders"));
    FedtFolders->setReadOnly(true);
    FcbPrivate = new QCheckBox(QStringLiteral("Private"), this);
    FcbPrivate->setObjectName(QStringLiteral("cbPrivate"));
    FcbModifier = new QComboBox(this);
    FcbModifier->setObjectName(QStringLiteral("cbModifier"));
    FactContacts = new QAction(QStringLiteral("Contacts&..."), this);
    FactContacts->setObjectName(QStringLiteral("actContacts"));
    FbtnContacts = new QPushButton(this);
    FbtnContacts->setObjectName(QStringLiteral("btnContacts"));
    FbtnContacts->setText(FactContacts->text());
    FedtContacts = new QLineEdit(this);
    FedtContacts->setObjectName(QStringLiteral("edtContacts"));
    FedtContacts->setReadOnly(true);
    setMinimumHeight(Scaled(30));

    TUIUtils::ConnectGuarded(FbtnFolders, &QPushButton::clicked, this, &TEditInfoAssociatedInfosFrame::FoldersClicked);
    TUIUtils::ConnectGuarded(FbtnContacts, &QPushButton::clicked, FactContacts, &QAction::trigger);
    TUIUtils::ConnectGuarded(FactContacts, &QAction::triggered, this, &TEditInfoAssociatedInfosFrame::ContactsExecute);
    // The button is not tied to the action by Qt here, so its enabled state is copied whenever the
    // action changes.
    TUIUtils::ConnectGuarded(FactContacts, &QAction::changed, this,
                             [this] { FbtnContacts->setEnabled(FactContacts->isEnabled()); });

    FPrivateLink = std::make_unique<TqvFieldDataLink>();
    FPrivateLink->SetFieldName(QStringLiteral("C_Private"));
    FPrivateLink->OnDataChange = [this] {
        TField* field = FPrivateLink->Field();
        // Without the blocker, showing the record's value would fire toggled, and the handler
        // below would put the record into edit mode for a value it already has.
        const QSignalBlocker blocker(FcbPrivate);
        FcbPrivate->setChecked(field && !field->IsNull() && field->AsBoolean());
    };
    TUIUtils::ConnectGuarded(FcbPrivate, &QCheckBox::toggled, this, [this](bool AChecked) {
        TField* field = FPrivateLink->Field();
        // Edit() has to succeed before the value is written; if it refuses, the field keeps its
        // old value.
        if (field && FPrivateLink->Edit())
            field->SetAsBoolean(AChecked);
    });
    FModifierLink = std::make_unique<TqvFieldDataLink>();
    FModifierLink->SetFieldName(QStringLiteral("C_Modifier"));
    FModifierLink->OnDataChange = [this] {
        TField* field = FModifierLink->Field();
        const QSignalBlocker blocker(FcbModifier);
        // findData gives -1 for a user who is not in the list, so an unknown modifier looks the
        // same as a null one: no selection.
        FcbModifier->setCurrentIndex(field && !field->IsNull() ? FcbModifier->findData(field->AsInteger()) : -1);
    };
    TUIUtils::ConnectGuarded(FcbModifier, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        TField* field = FModifierLink->Field();
        // Index -1 means that the selection was cleared, which is not a user to store.
        if (AIndex >= 0 && field && FModifierLink->Edit())
            field->SetAsInteger(FcbModifier->itemData(AIndex).toInt());
    });

    // Both controls are explicitly hidden outside network mode, and Refresh and ArrangeControls
    // later read that through isHidden(). FillUsers comes after the links are made because it uses
    // the modifier link to select the record's user.
    const bool network = TXoDBFileBase::SoleInNetworkMode();
    FcbPrivate->setVisible(network);
    FcbModifier->setVisible(network);
    if (network)
        FillUsers();
    UpdateState();
}

TEditInfoAssociatedInfosFrame::~TEditInfoAssociatedInfosFrame()
{
    // The callbacks use this frame's controls, so they are removed before the data source is
    // detached, as detaching could otherwise call them during destruction. The record is unhooked
    // last, while FInfoObject still points to it.
    FPrivateLink->OnDataChange = nullptr;
    FModifierLink->OnDataChange = nullptr;
    FPrivateLink->SetDataSource(nullptr);
    FModifierLink->SetDataSource(nullptr);
    HookInfoObject(false);
}

int TEditInfoAssociatedInfosFrame::Scaled(int AValue) const
{
    // Integer arithmetic rounds down: 8 stays 8 at 96 dpi, becomes 12 at 144, and 105 at 120 dpi
    // gives 131.
    return AValue * PixelsPerInch() / 96;
}

void TEditInfoAssociatedInfosFrame::HookInfoObject(bool AHook)
{
    if (!FInfoObject)
        return;
    // The same four method values are built for attaching and detaching, so that each removal
    // names what was registered. A callback added to one branch needs its counterpart in the
    // other.
    const TMethod scrolled(this, &TEditInfoAssociatedInfosFrame::InfoObjectScrolled);
    const TMethod freed(this, &TEditInfoAssociatedInfosFrame::InfoObjectFreed);
    const TMethod folders(this, &TEditInfoAssociatedInfosFrame::FoldersModified);
    const TMethod contacts(this, &TEditInfoAssociatedInfosFrame::ContactsModified);
    if (AHook) {
        FInfoObject->RegisterDataSetAfterScroll(scrolled);
        FInfoObject->FreeNotification(freed);
        FInfoObject->AttachFoldersModifiedEvent(folders);
        FInfoObject->AttachContactsModifiedEvent(contacts);
    } else {
        FInfoObject->UnRegisterDataSetAfterScroll(scrolled);
        FInfoObject->RemoveFreeNotification(freed);
        FInfoObject->DetachFoldersModifiedEvent(folders);
        FInfoObject->DetachContactsModifiedEvent(contacts);
    }
}

void TEditInfoAssociatedInfosFrame::SetInfoObject(TInfoObject* AValue)
{
    if (AValue == FInfoObject)
        return;
    // HookInfoObject works on FInfoObject, so the old record must be unhooked before the
    // assignment and the new one hooked after it. Swapping the steps would leave callbacks on the
    // old record.
    HookInfoObject(false);
    FInfoObject = AValue;
    HookInfoObject(true);
    // The label exists only for tasks in network mode, and its presence is what ArrangeControls
    // uses to choose between its two arrangements.
    const bool assignedTo = dynamic_cast<TTask*>(FInfoObject) && TXoDBFileBase::SoleInNetworkMode();
    if (assignedTo) {
        if (!FAssignedToLabel) {
            FAssignedToLabel = new QLabel(this);
            FAssignedToLabel->setObjectName(QStringLiteral("lblAssignedTo"));
            AppLanguageChanged();
            FAssignedToLabel->show();
        }
    } else {
        delete FAssignedToLabel;
        FAssignedToLabel = nullptr;
    }
    UpdateState();
}

void TEditInfoAssociatedInfosFrame::SetDataSource(TDataSource* AValue)
{
    FPrivateLink->SetDataSource(AValue);
    FModifierLink->SetDataSource(AValue);
}

bool TEditInfoAssociatedInfosFrame::ReadOnly() const
{
    // Tells the effective state rather than FReadOnly: it is also true without a record or when
    // the user may not edit it.
    return !FactContacts->isEnabled();
}

void TEditInfoAssociatedInfosFrame::SetReadOnly(bool AValue)
{
    // Kept so that UpdateState can apply it again when the record scrolls or another one is set.
    FReadOnly = AValue;
    const bool enabled = !AValue && FInfoObject && TUserRights::CanEditInfoObject(FInfoObject, false);
    FactContacts->setEnabled(enabled);
    FbtnFolders->setEnabled(enabled);
    FcbPrivate->setEnabled(enabled);
    FcbModifier->setEnabled(enabled);
}

void TEditInfoAssociatedInfosFrame::FillUsers()
{
    TXoImageComboItems items;
    TXoUtils::FillUserList(items);
    // clear() and the first addItem both move the current index; unblocked, that would write the
    // first user of the list into the record.
    const QSignalBlocker blocker(FcbModifier);
    FcbModifier->clear();
    for (const TXoImageComboItem& item : items.Items)
        FcbModifier->addItem(item.Description, static_cast<int>(item.Value));
    if (items.DropDownRows > 0)
        FcbModifier->setMaxVisibleItems(items.DropDownRows);
    // The refill lost the selection, so the link's handler picks the record's own user again.
    if (FModifierLink && FModifierLink->OnDataChange)
        FModifierLink->OnDataChange();
}

void TEditInfoAssociatedInfosFrame::Refresh()
{
    // Hidden here means not in network mode, where the user list is not used.
    if (FcbModifier->isHidden())
        return;
    FillUsers();
    // No selection after the refill means that the modifier is null or no longer listed. The
    // record is put into edit mode before user 1 is written, and the handler is then called to
    // show the new value.
    if (FcbModifier->currentIndex() < 0 && FInfoObject && FInfoObject->IsEffective()) {
        FInfoObject->EnsureEditMode();
        FInfoObject->SetModifier(1);
        if (FModifierLink->OnDataChange)
            FModifierLink->OnDataChange();
    }
}

void TEditInfoAssociatedInfosFrame::UpdateState()
{
    const bool enabled =
        FInfoObject && FInfoObject->IsEffective() && !FReadOnly && TUserRights::CanEditInfoObject(FInfoObject, false);
    FactContacts->setEnabled(enabled);
    FbtnFolders->setEnabled(enabled);
    FcbPrivate->setEnabled(enabled);
    FcbModifier->setEnabled(enabled);
    // RefreshContactsText also rearranges the controls, so callers of UpdateState need no layout
    // call of their own.
    RefreshContactsText();
    RefreshFoldersText();
}

void TEditInfoAssociatedInfosFrame::RefreshFoldersText()
{
    FedtFolders->setText(FInfoObject && FInfoObject->IsEffective() ? FInfoObject->Folders()->Names() : QString());
}

void TEditInfoAssociatedInfosFrame::RefreshContactsText()
{
    FedtContacts->setText(FInfoObject && FInfoObject->IsEffective() ? FInfoObject->Contacts()->Names() : QString());
    // related contacts are chosen with the editor's own command
    FbtnContacts->setVisible(false);
    FedtContacts->setVisible(false);
    ArrangeControls();
}

void TEditInfoAssociatedInfosFrame::InfoObjectScrolled(TDomainObject*)
{
    UpdateState();
}

void TEditInfoAssociatedInfosFrame::InfoObjectFreed(TDomainObject*)
{
    // The record is going away, so the pointer is dropped without unhooking; SetInfoObject and the
    // destructor then find nothing to detach from.
    FInfoObject = nullptr;
}

void TEditInfoAssociatedInfosFrame::FoldersModified(TInfoObject*)
{
    RefreshFoldersText();
}

void TEditInfoAssociatedInfosFrame::ContactsModified(TInfoObject*)
{
    RefreshContactsText();
}

void TEditInfoAssociatedInfosFrame::FoldersClicked()
{
    if (!FInfoObject)
        return;
    try {
        // A record that owns its data holder is handed over as an object; otherwise only its kind
        // and key are passed.
        if (FInfoObject->OwnsDataHolder())
            TSelectFoldersForm::Execute(FInfoObject, window());
        else
            TSelectFoldersForm::Execute(FInfoObject->InfoClassType(), {FInfoObject->Key()}, window());
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TEditInfoAssociatedInfosFrame::ContactsExecute()
{
    if (!FInfoObject)
        return;
    try {
        if (FInfoObject->OwnsDataHolder())
            TInfoPickerForms::SelectContactsForm().Execute(FInfoObject);
        else
            TInfoPickerForms::SelectContactsForm().Execute(FInfoObject->InfoClassType(), {FInfoObject->Key()},
                                                           window());
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TEditInfoAssociatedInfosFrame::AppLanguageChanged()
{
    if (FAssignedToLabel) {
        // The caption comes from the task list's column heading, with "Assigned To" as the
        // fallback, and the colon is added here. The label's width depends on the text, so the
        // controls are arranged again below.
        const QString text = TqvMultiLang::Sole()->GetSectionValue(
            QStringLiteral("TTaskViewForm"), QStringLiteral("grdListMainViewC_Modifier"), QStringLiteral("Assigned To"));
        FAssignedToLabel->setText(text + QLatin1Char(':'));
        FAssignedToLabel->adjustSize();
    }
    ArrangeControls();
}

void TEditInfoAssociatedInfosFrame::resizeEvent(QResizeEvent* AEvent)
{
    TqvBaseFrame::resizeEvent(AEvent);
    ArrangeControls();
}

void TEditInfoAssociatedInfosFrame::ArrangeControls()
{
    const int h = height();
    const auto centre = [h](QWidget* AWidget, int ALeft, int AWidth) {
        // Gives the control its preferred height and centres it: 24 high in a frame of 30 puts its
        // top at 3.
        const int hh = AWidget->sizeHint().height();
        AWidget->setGeometry(ALeft, (h - hh) / 2, AWidth, hh);
    };
    const int gap = Scaled(8);
    int a = 0;
    if (!FcbPrivate->isHidden()) {
        const int privateWidth = FcbPrivate->sizeHint().width();
        if (FAssignedToLabel) {
            const int labelWidth = FAssignedToLabel->sizeHint().width();
            const int modifierWidth = Scaled(150);
            // The right-hand block, flush with the frame's right edge. At 96 dpi with a label of
            // 70 and a check box of 60, a is 24 + 70 + 150 + 60 = 304. In a frame 600 wide the
            // label starts at 8 + 600 - 304 = 304, the combo box at 382 and the check box at 540,
            // ending at 600.
            a = Scaled(24) + labelWidth + modifierWidth + privateWidth;
            int left = gap + width() - a;
            centre(FAssignedToLabel, left, labelWidth);
            left += labelWidth + gap;
            centre(FcbModifier, left, modifierWidth);
            left += modifierWidth + gap;
            centre(FcbPrivate, left, privateWidth);
        } else {
            const int modifierWidth = Scaled(105);
            // Without the label the check box comes first: with the same check box a is 16 + 60 +
            // 105 = 181, so it starts at 427 and the combo box fills 495 to 600.
            a = 2 * gap + privateWidth + modifierWidth;
            int left = gap + width() - a;
            centre(FcbPrivate, left, privateWidth);
            left += privateWidth + gap;
            centre(FcbModifier, left, modifierWidth);
        }
    }
    const int buttonWidth = FbtnFolders->sizeHint().width();
    centre(FbtnFolders, 0, buttonWidth);
    const int editLeft = buttonWidth + gap;
    // The groups box takes what is left. With a button of 80 it starts at 88 and, for a = 304, is
    // 600 - 304 - 88 = 208 wide, ending one gap before the block. A frame too narrow gives 0
    // instead of a negative width.
    centre(FedtFolders, editLeft, std::max(0, width() - a - editLeft));
}

#include "moc_EditInfoAssociatedInfosFram.cpp"
