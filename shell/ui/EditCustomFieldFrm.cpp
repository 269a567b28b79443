/*
 * Runs a modal dialog that adds a custom field or renames an existing one; an empty column name
 * passed in selects add mode. Execute creates the form, and the constructor fills the two combo
 * boxes from TCustomFieldManager and, in edit mode, loads the stored title and type. The OK button
 * leads through OKClicked to Apply, which checks the title and hands the change to the manager.
 * OKClicked closes the dialog with mrOk when Apply returns true; otherwise it stays open.
 * FOldTitle is the baseline that tells a real rename from an untouched title.
 */
#include "EditCustomFieldFrm.h"

#include "CustomFields.h"
#include "Format.h"
#include "ImagesFrm.h"
#include "StringList.h"
#include "XoMultiLang.h"
#include "XoTypes.h"
#include "qvImageList.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// Clears the list first, so a filled combo box can be filled again. An AInfoTypeID that is not in
// the list makes findData return -1, which leaves no item selected.
void FillCustomFieldInfoTypeCombo(QComboBox* ACombo, int32_t AInfoTypeID)
{
    TXoImageComboItems items;
    TCustomFieldManager::FillInfoTypeList(items);
    TImagesForm* images = TImagesForm::Instance();
    ACombo->clear();
    for (const TXoImageComboItem& item : items.Items) {
        // Without the image form, or with a negative image index, the item gets an empty icon
        // instead of a lookup.
        const QIcon icon = images && item.ImageIndex >= 0 ? images->ilSmallMain()->Icon(item.ImageIndex) : QIcon();
        ACombo->addItem(icon, item.Description, static_cast<int>(item.Value));
    }
    ACombo->setCurrentIndex(ACombo->findData(static_cast<int>(AInfoTypeID)));
}

TEditCustomFieldForm::TEditCustomFieldForm(QWidget* AOwner, int32_t AInfoTypeID, const QString& ADBFieldName)
    : TqvBaseForm(AOwner), FDBFieldName(ADBFieldName)
{
    setObjectName(QStringLiteral("EditCustomFieldForm"));
    FlblInfoType = new QLabel(QStringLiteral("&Info Type:"), this);
    FlblInfoType->setObjectName(QStringLiteral("lblInfoType"));
    FcbInfoType = new QComboBox(this);
    FcbInfoType->setObjectName(QStringLiteral("cbInfoType"));
    FlblInfoType->setBuddy(FcbInfoType);
    FlblFieldTitle = new QLabel(QStringLiteral("&Field Title:"), this);
    FlblFieldTitle->setObjectName(QStringLiteral("lblFieldTitle"));
    FedtFieldTitle = new QLineEdit(this);
    FedtFieldTitle->setObjectName(QStringLiteral("edtFieldTitle"));
    FedtFieldTitle->setMinimumWidth(240);
    FlblFieldTitle->setBuddy(FedtFieldTitle);
    FlblFieldType = new QLabel(QStringLiteral("Field &Type:"), this);
    FlblFieldType->setObjectName(QStringLiteral("lblFieldType"));
    FcbFieldType = new QComboBox(this);
    FcbFieldType->setObjectName(QStringLiteral("cbFieldType"));
    FlblFieldType->setBuddy(FcbFieldType);
    const TUIUtils::TOKCancelRow buttons = TUIUtils::MakeOKCancelRow(this);
    FbtnOK = buttons.OK;
    FbtnCancel = buttons.Cancel;

    auto* fields = new QGridLayout;
    fields->addWidget(FlblInfoType, 0, 0);
    fields->addWidget(FcbInfoType, 0, 1);
    fields->addWidget(FlblFieldTitle, 1, 0);
    fields->addWidget(FedtFieldTitle, 1, 1);
    fields->addWidget(FlblFieldType, 2, 0);
    fields->addWidget(FcbFieldType, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons.Row);
    // Ties the dialog to its size hint, so it follows captions that change length and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TEditCustomFieldForm::OKClicked);

    FillCustomFieldInfoTypeCombo(FcbInfoType, AInfoTypeID);
    TStringList types;
    // A list position doubles as a TCustomFieldType value: the field's type is cast to an index
    // below, and Apply casts currentIndex back. The list must therefore keep the order of the
    // enum.
    TCustomFieldManager::FillFieldTypeList(types);
    FcbFieldType->addItems(types.ToStringList());
    if (Adding()) {
        FcbFieldType->setCurrentIndex(0);
    } else {
        // If the manager finds no such field, FOldTitle stays empty and the edit starts blank.
        if (TCustomFieldInfo* field = TCustomFieldManager::Sole()->GetField(AInfoTypeID, ADBFieldName)) {
            FOldTitle = field->FieldTitle();
            FcbFieldType->setCurrentIndex(static_cast<int>(field->FieldType()));
        }
        FedtFieldTitle->setText(FOldTitle);
        // Disabled, but still read: Apply takes the kind from this combo box in edit mode too.
        FcbInfoType->setEnabled(false);
        FcbFieldType->setEnabled(false);
    }
    FedtFieldTitle->setFocus();
}

TEditCustomFieldForm::~TEditCustomFieldForm() = default;

bool TEditCustomFieldForm::Execute(QWidget* AOwner, int32_t AInfoTypeID, const QString& ADBFieldName)
{
    // The unique_ptr deletes the form on return. Qt takes a deleted widget off its parent, so an
    // owner does not delete it again.
    std::unique_ptr<TEditCustomFieldForm> form(
        TqvBaseForm::Create<TEditCustomFieldForm>(TUIUtils::GetOwner(AOwner), AInfoTypeID, ADBFieldName));
    return form->ShowModal() == mrOk;
}

QString TEditCustomFieldForm::CleanTitle(const QString& AText)
{
    // Both ends move inward over characters up to the space. Two spaces, "Size" and a tab give
    // first 2 and last 5, so mid(2, 4) returns "Size". Three spaces give first 3 and last 2, so
    // the length is 0 and the result empty.
    qsizetype first = 0;
    qsizetype last = AText.size() - 1;
    while (first <= last && AText.at(first).unicode() <= u' ')
        ++first;
    while (last >= first && AText.at(last).unicode() <= u' ')
        --last;
    return AText.mid(first, last - first + 1);
}

void TEditCustomFieldForm::EndLocalize()
{
    TqvBaseForm::EndLocalize();
    // Set after the base call, so that this caption is the one that stays.
    setWindowTitle(Adding() ? TXoRSStore::Sole()->AddCustomFieldCaption()
                            : TXoRSStore::Sole()->EditCustomFieldCaption());
}

void TEditCustomFieldForm::OKClicked()
{
    // An exception from Apply skips done, so the dialog stays open after the error is handled.
    try {
        if (Apply())
            done(mrOk);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

bool TEditCustomFieldForm::Apply()
{
    const QString title = CleanTitle(FedtFieldTitle->text());
    const QString titleName = TXoRSStore::Sole()->Title();
    if (title.isEmpty()) {
        TMsgBoxUtils::ShowInfo(Format(TqvRSStore::Sole()->FieldCannotBeNullFmt(), titleName), this);
        FedtFieldTitle->setFocus();
        return false;
    }
    TCustomFieldManager* manager = TCustomFieldManager::Sole();
    const int32_t kind = SelectedInfoTypeID();
    // In edit mode an untouched title skips this check, because the field itself already bears it.
    if (Adding() || title != FOldTitle) {
        if (manager->TitleExists(kind, title)) {
            TMsgBoxUtils::ShowInfo(Format(TqvRSStore::Sole()->DupFieldValueFmt(), titleName), this);
            FedtFieldTitle->setFocus();
            return false;
        }
    }
    if (Adding()) {
        // the database may refuse the column: say so, and nothing was added
        if (!manager->Add(kind, title, static_cast<TCustomFieldType>(FcbFieldType->currentIndex()))) {
            TMsgBoxUtils::ShowWarning(Format(TXoRSStore::Sole()->CannotAddCustomFieldFmt(), title), this);
            return false;
        }
    } else if (title != FOldTitle) {
        // Reached just for a changed title; an unchanged one falls through and still closes the
        // dialog as OK.
        manager->ChangeTitle(kind, FDBFieldName, title);
    }
    return true;
}

int32_t TEditCustomFieldForm::SelectedInfoTypeID() const
{
    // With no item selected currentData is an invalid QVariant, and the kind comes out as 0.
    return FcbInfoType->currentData().toInt();
}

#include "moc_EditCustomFieldFrm.cpp"
