/*
 * Keeps a combo box and one field of the current record in step. A change reported by the data
 * link runs DataChange, which makes the matching item current; a change of the current index runs
 * UserChanged, then UpdateRecord, which stores the item's value. FReading separates the two
 * directions.
 */
#include "qvDBColorImageComboBox.h"

#include "DataSet.h"
#include "qvColorImageList.h"
#include "qvUIUtils.h"

namespace {

constexpr int TagRole = Qt::UserRole + 1;

} // namespace

TqvImageComboBoxProperties::TqvImageComboBoxProperties(QComboBox* ACombo)
    : QObject(ACombo), FCombo(ACombo), FImages(new TqvColorImageList(this))
{
}

void TqvImageComboBoxProperties::AddItem(const QString& ADescription, TColor AColor, const QVariant& AValue,
                                         int32_t ATag)
{
    const int image = FImages->IndexOfColor(AColor);
    FCombo->addItem(FImages->Icon(image), ADescription, AValue);
    // addItem appends, so the new item is the last one.
    FCombo->setItemData(FCombo->count() - 1, ATag, TagRole);
}

int32_t TqvImageComboBoxProperties::ItemTag(const QComboBox* ACombo, int AIndex)
{
    return ACombo->itemData(AIndex, TagRole).toInt();
}

TqvDBColorImageComboBox::TqvDBColorImageComboBox(QWidget* AParent)
    : QComboBox(AParent), FProperties(new TqvImageComboBoxProperties(this))
{
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnUpdateData = [this] { UpdateRecord(); };
    TUIUtils::ConnectGuarded(this, &QComboBox::currentIndexChanged, this, &TqvDBColorImageComboBox::UserChanged);
}

TqvDBColorImageComboBox::~TqvDBColorImageComboBox()
{
    // The handlers capture this, so they are dropped before the members go.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
}

void TqvDBColorImageComboBox::SetDataField(const QString& AValue)
{
    FDataLink.SetFieldName(AValue);
    setProperty("DataField", AValue);
}

void TqvDBColorImageComboBox::SetDataSource(TDataSource* AValue)
{
    FDataLink.SetDataSource(AValue);
    DataChange();
}

QVariant TqvDBColorImageComboBox::EditValue() const
{
    return currentIndex() >= 0 ? currentData() : QVariant();
}

void TqvDBColorImageComboBox::DataChange()
{
    TField* field = FDataLink.Field();
    // setCurrentIndex signals at once; UserChanged sees this flag and writes nothing back.
    FReading = true;
    int index = -1;
    if (field && !field->IsNull()) {
        const QVariant value = field->Value();
        // The first match wins. Comparing as text too lets the number 5 match the string "5". A
        // null field or an unlisted value leaves -1, no current item.
        for (int i = 0; i < count() && index < 0; ++i)
            if (itemData(i) == value || itemData(i).toString() == value.toString())
                index = i;
    }
    setCurrentIndex(index);
    FReading = false;
}

void TqvDBColorImageComboBox::UserChanged(int /*AIndex*/)
{
    if (!FReading)
        UpdateRecord();
}

void TqvDBColorImageComboBox::UpdateRecord()
{
    TField* field = FDataLink.Field();
    if (!field)
        return;
    const QVariant value = EditValue();
    // An equal value, or null on both sides, returns before the record is put into edit mode.
    if (field->IsNull() ? value.isNull() : field->Value() == value)
        return;
    if (!FDataLink.Edit())
        return;
    field->SetValue(value);
}

#include "moc_qvDBColorImageComboBox.cpp"
