#pragma once

// A data-aware combo box whose items show colour swatches (label and category
// colours): the item whose value equals the bound field's value is current,
// and choosing an item writes its value into the field.

#include "Graphics.h"
#include "qvDateEdit.h"
#include "qvUIUtils.h"

#include <QComboBox>
#include <QVariant>

class TqvColorImageList;

// The combo box's items and the swatches it draws for them.
class TqvImageComboBoxProperties : public QObject {
    Q_OBJECT
public:
    explicit TqvImageComboBoxProperties(QComboBox* ACombo);

    // Adds an item with its description, value and tag, showing a 16 x 16
    // swatch of the colour in a black frame (the default colour and none in
    // the window colour).
    void AddItem(const QString& ADescription, TColor AColor, const QVariant& AValue, int32_t ATag);
    // The swatches, one per item in order.
    TqvColorImageList* Images() const { return FImages; }
    // The tag of an item (Qt::UserRole + 1 holds it).
    static int32_t ItemTag(const QComboBox* ACombo, int AIndex);

private:
    QComboBox* FCombo;
    TqvColorImageList* FImages;
};

class TqvDBColorImageComboBox : public QComboBox, public IqvDataLinkOwner {
    Q_OBJECT
public:
    explicit TqvDBColorImageComboBox(QWidget* AParent = nullptr);
    ~TqvDBColorImageComboBox() override;

    TqvImageComboBoxProperties* Properties() const { return FProperties; }
    TqvImageComboBoxProperties* ActiveProperties() const { return FProperties; }

    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& AValue);
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* AValue);
    // The current item's value (a null variant when none is current).
    QVariant EditValue() const;

    // IqvDataLinkOwner
    TDataLink* GetDataLink() override { return &FDataLink; }
    void UpdateRecord() override;

private:
    void DataChange();
    void UserChanged(int AIndex);

    TqvImageComboBoxProperties* FProperties;
    TqvFieldDataLink FDataLink;
    bool FReading = false;
};
