#pragma once

// A data-aware password box with the password generator as its pop-up: the
// button opens the generator beside the box (prefilled with the box's text,
// masked while the box hides its password); OK writes the generated password
// into the bound field.

#include "qvDateEdit.h"
#include "qvUIUtils.h"

#include <QWidget>

class QLineEdit;
class QToolButton;
class TqvPasswordGeneratorForm;

class TqvDBPasswordEdit : public QWidget, public IqvDataLinkOwner {
    Q_OBJECT
public:
    explicit TqvDBPasswordEdit(QWidget* AParent = nullptr);
    ~TqvDBPasswordEdit() override;

    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& AValue);
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* AValue);

    // "*" echo in the box and in the generator's box.
    bool HidePassword() const { return FHidePassword; }
    void SetHidePassword(bool AValue);
    void SetReadOnly(bool AValue);

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* PopupButton() const { return FButton; }
    // The generator, made on the first pop-up; nullptr before.
    TqvPasswordGeneratorForm* PasswordGeneratorForm() const { return FPasswordGeneratorForm; }

    void Popup();
    // The generator's OK and Cancel.
    void PopupOK();
    void PopupCancel();

    // IqvDataLinkOwner
    TDataLink* GetDataLink() override { return &FDataLink; }
    void UpdateRecord() override;

private:
    void DataChange();
    void CreatePasswordGeneratorForm();

    QLineEdit* FEdit;
    QToolButton* FButton;
    TqvPasswordGeneratorForm* FPasswordGeneratorForm = nullptr;
    TqvFieldDataLink FDataLink;
    bool FHidePassword = true;
    bool FReading = false;
};
