#include "qvCxGridEditors.h"

#include "DataSet.h"
#include "DateTimeCore.h"
#include "qvCxGrid.h"
#include "qvDBUtils.h"
#include "qvDateEdit.h"
#include "qvDateUtils.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTimeEdit>

#include <cmath>
#include <limits>

namespace {

// The field's value as a day number; the null date when empty or no date.
TDateTime DayNumberOf(const QVariant& AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return qvNullDate;
    if (AValue.typeId() == QMetaType::QDateTime)
        return QDateTimeToDateTime(AValue.toDateTime());
    if (AValue.typeId() == QMetaType::QDate)
        return QDateToDateTime(AValue.toDate());
    bool ok = false;
    const double value = AValue.toDouble(&ok);
    if (!ok || TDBUtils::IsNullDate(value))
        return qvNullDate;
    return value;
}

// A date box and a time box side by side.
class TqvGridDateTimeEditor : public QWidget {
public:
    explicit TqvGridDateTimeEditor(QWidget* AParent) : QWidget(AParent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        Date = new TqvCxDateEdit(this);
        Date->setObjectName(QStringLiteral("edtDate"));
        Time = new QTimeEdit(this);
        Time->setObjectName(QStringLiteral("edtTime"));
        Time->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
        layout->addWidget(Date, 3);
        layout->addWidget(Time, 2);
        setFocusProxy(Date);
    }
    TqvCxDateEdit* Date;
    QTimeEdit* Time;
};

bool SameValue(const QVariant& A, const QVariant& B)
{
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull();
    bool okA = false, okB = false;
    const double a = A.toDouble(&okA), b = B.toDouble(&okB);
    if (okA && okB && A.typeId() != QMetaType::QString && B.typeId() != QMetaType::QString)
        return a == b;
    return A.toString() == B.toString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TqvGridCellEditors

TqvGridEditorKind TqvGridCellEditors::EditorKind(const TqvGridItem* AItem, const TField* AField)
{
    return GridCellEditorKind(AItem, AField);
}

QVariant TqvGridCellEditors::FieldValue(TqvGridEditorKind AKind, const TqvGridItem* AItem, const TField* AField,
                                        const QVariant& ARaw, const QVariant& AOld)
{
    if (!ARaw.isValid() || ARaw.isNull())
        return QVariant();
    switch (AKind) {
    case TqvGridEditorKind::ekText: {
        const QString text = ARaw.toString();
        if (AItem && AItem->OnParseEditText)
            return AItem->OnParseEditText(text);
        return text;
    }
    case TqvGridEditorKind::ekDate: {
        const QDate date = ARaw.typeId() == QMetaType::QDateTime ? ARaw.toDateTime().date() : ARaw.toDate();
        if (!date.isValid())
            return QVariant();
        TDateTime value = QDateToDateTime(date);
        // a date-time field keeps its time of day; a date column saves none
        const TDateTime old = DayNumberOf(AOld);
        if (AField && AField->DataType() == TFieldType::ftDateTime && old != qvNullDate &&
            !(AItem && AItem->EditPropertiesClass() == QLatin1String("DateEdit")))
            value += TDateUtils::TimeOf(old);
        return value;
    }
    case TqvGridEditorKind::ekDateTime: {
        const QDateTime dateTime = ARaw.toDateTime();
        return dateTime.isValid() ? QVariant(QDateTimeToDateTime(dateTime)) : QVariant();
    }
    case TqvGridEditorKind::ekTime: {
        const QTime time = ARaw.toTime();
        return time.isValid() ? QVariant(QTimeToDateTime(time)) : QVariant();
    }
    default:
        return ARaw;
    }
}

// ---------------------------------------------------------------------------------------------
// TqvGridEditDelegate

TqvGridEditDelegate::TqvGridEditDelegate(TItemOfIndex AItemOf, TFieldOfIndex AFieldOf, QObject* AParent)
    : QStyledItemDelegate(AParent), FItemOf(std::move(AItemOf)), FFieldOf(std::move(AFieldOf))
{
    // the custom-draw delegates that wrap this one paint as over a plain delegate
    setProperty("qvPaintsAsStyled", true);
}

TqvGridEditDelegate::TqvGridEditDelegate(TqvGridView* AView, QObject* AParent)
    : TqvGridEditDelegate(
          [AView](const QModelIndex& AIndex) { return AView->DataController()->ItemOfColumn(AIndex.column()); },
          [AView](const QModelIndex& AIndex) { return AView->DataController()->FieldOfColumn(AIndex.column()); },
          AParent)
{
}

TqvGridEditorKind TqvGridEditDelegate::KindOf(const QModelIndex& AIndex) const
{
    return TqvGridCellEditors::EditorKind(FItemOf(AIndex), FFieldOf(AIndex));
}

QWidget* TqvGridEditDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                           const QModelIndex& AIndex) const
{
    const TqvGridItem* item = FItemOf(AIndex);
    const TField* field = FFieldOf(AIndex);
    QWidget* editor = nullptr;
    switch (KindOf(AIndex)) {
    case TqvGridEditorKind::ekNone:
        return nullptr;
    case TqvGridEditorKind::ekText: {
        auto* edit = new QLineEdit(AParent);
        const TFieldType type = field->DataType();
        if (!item->OnParseEditText && field->Size() > 0 &&
            (type == TFieldType::ftString || type == TFieldType::ftWideString || type == TFieldType::ftFixedChar ||
             type == TFieldType::ftFixedWideChar))
            edit->setMaxLength(field->Size());
        editor = edit;
        break;
    }
    case TqvGridEditorKind::ekDate: {
        auto* edit = new TqvCxDateEdit(AParent);
        editor = edit;
        break;
    }
    case TqvGridEditorKind::ekDateTime:
        editor = new TqvGridDateTimeEditor(AParent);
        break;
    case TqvGridEditorKind::ekTime: {
        auto* edit = new QTimeEdit(AParent);
        edit->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
        editor = edit;
        break;
    }
    case TqvGridEditorKind::ekInteger: {
        auto* spin = new QSpinBox(AParent);
        const int lowest = field->DataType() == TFieldType::ftSmallint ? -32768 : std::numeric_limits<int>::min();
        const int highest = field->DataType() == TFieldType::ftSmallint ? 32767 : std::numeric_limits<int>::max();
        spin->setRange(item->Properties().value(QStringLiteral("MinValue"), lowest).toInt(),
                       item->Properties().value(QStringLiteral("MaxValue"), highest).toInt());
        editor = spin;
        break;
    }
    case TqvGridEditorKind::ekFloat: {
        auto* spin = new QDoubleSpinBox(AParent);
        spin->setDecimals(item->Properties().value(QStringLiteral("Decimals"), 2).toInt());
        spin->setRange(item->Properties().value(QStringLiteral("MinValue"), -1e12).toDouble(),
                       item->Properties().value(QStringLiteral("MaxValue"), 1e12).toDouble());
        editor = spin;
        break;
    }
    case TqvGridEditorKind::ekLookup: {
        auto* combo = new QComboBox(AParent);
        for (const TqvGridLookupItem& entry : item->LookupItems())
            combo->addItem(entry.Text, entry.Value);
        editor = combo;
        break;
    }
    }
    editor->setObjectName(QStringLiteral("edtCell"));
    editor->setFont(AOption.font);
    editor->setAutoFillBackground(true);
    return editor;
}

void TqvGridEditDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    const TqvGridItem* item = FItemOf(AIndex);
    const TField* field = FFieldOf(AIndex);
    if (!item || !field)
        return;
    const QVariant value = AIndex.data(TqvGridDataModel::ValueRole);
    // what the editor starts with; committing it unchanged writes nothing
    AEditor->setProperty("qvStartValue", value);
    switch (KindOf(AIndex)) {
    case TqvGridEditorKind::ekText:
        if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
            edit->setText(item->OnParseEditText ? item->DisplayText(value, field->DataType()) : value.toString());
        break;
    case TqvGridEditorKind::ekDate:
        if (auto* edit = qobject_cast<TqvCxDateEdit*>(AEditor))
            edit->SetDateValue(DayNumberOf(value) == qvNullDate ? qvNullDate : TDateUtils::DateOf(DayNumberOf(value)));
        break;
    case TqvGridEditorKind::ekDateTime:
        if (auto* edit = dynamic_cast<TqvGridDateTimeEditor*>(AEditor)) {
            const TDateTime day = DayNumberOf(value);
            edit->Date->SetDateValue(day == qvNullDate ? qvNullDate : TDateUtils::DateOf(day));
            edit->Time->setTime(day == qvNullDate ? QTime(0, 0) : DateTimeToQTime(day));
        }
        break;
    case TqvGridEditorKind::ekTime:
        if (auto* edit = qobject_cast<QTimeEdit*>(AEditor)) {
            const TDateTime day = DayNumberOf(value);
            edit->setTime(day == qvNullDate ? QTime(0, 0) : DateTimeToQTime(day));
        }
        break;
    case TqvGridEditorKind::ekInteger:
        if (auto* spin = qobject_cast<QSpinBox*>(AEditor))
            spin->setValue(value.isNull() ? std::clamp(0, spin->minimum(), spin->maximum()) : value.toInt());
        break;
    case TqvGridEditorKind::ekFloat:
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor))
            spin->setValue(value.isNull() ? 0 : value.toDouble());
        break;
    case TqvGridEditorKind::ekLookup:
        if (auto* combo = qobject_cast<QComboBox*>(AEditor)) {
            int found = -1;
            for (int i = 0; i < combo->count() && !value.isNull(); ++i)
                if (combo->itemData(i).toString() == value.toString())
                    found = i;
            combo->setCurrentIndex(found);
        }
        break;
    case TqvGridEditorKind::ekNone:
        break;
    }
    // the editor's own first value: left as it is, the cell keeps its value
    // (an empty cell stays empty, it does not become the editor's zero)
    AEditor->setProperty("qvStartRaw", QVariant());
    QVariant raw;
    if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
        raw = edit->text();
    else if (auto* spin = qobject_cast<QSpinBox*>(AEditor))
        raw = spin->value();
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor))
        raw = spin->value();
    else if (auto* combo = qobject_cast<QComboBox*>(AEditor))
        raw = combo->currentData();
    else if (auto* time = qobject_cast<QTimeEdit*>(AEditor))
        raw = time->time();
    AEditor->setProperty("qvStartRaw", raw);
}

void TqvGridEditDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    const TqvGridItem* item = FItemOf(AIndex);
    const TField* field = FFieldOf(AIndex);
    const TqvGridEditorKind kind = KindOf(AIndex);
    if (!item || !field || kind == TqvGridEditorKind::ekNone)
        return;
    QVariant raw;
    switch (kind) {
    case TqvGridEditorKind::ekText:
        if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
            raw = edit->text();
        break;
    case TqvGridEditorKind::ekDate:
        if (auto* edit = qobject_cast<TqvCxDateEdit*>(AEditor))
            raw = edit->DateValue() == qvNullDate ? QVariant() : QVariant(DateTimeToQDate(edit->DateValue()));
        break;
    case TqvGridEditorKind::ekDateTime:
        if (auto* edit = dynamic_cast<TqvGridDateTimeEditor*>(AEditor))
            raw = edit->Date->DateValue() == qvNullDate
                      ? QVariant()
                      : QVariant(QDateTime(DateTimeToQDate(edit->Date->DateValue()), edit->Time->time()));
        break;
    case TqvGridEditorKind::ekTime:
        if (auto* edit = qobject_cast<QTimeEdit*>(AEditor))
            raw = edit->time();
        break;
    case TqvGridEditorKind::ekInteger:
        if (auto* spin = qobject_cast<QSpinBox*>(AEditor))
            raw = spin->value();
        break;
    case TqvGridEditorKind::ekFloat:
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor))
            raw = spin->value();
        break;
    case TqvGridEditorKind::ekLookup:
        if (auto* combo = qobject_cast<QComboBox*>(AEditor))
            raw = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
        break;
    case TqvGridEditorKind::ekNone:
        return;
    }
    const QVariant old = AEditor->property("qvStartValue");
    // a plain editor left as it was filled changes nothing
    if (kind != TqvGridEditorKind::ekDate && kind != TqvGridEditorKind::ekDateTime &&
        SameValue(raw, AEditor->property("qvStartRaw")))
        return;
    const QVariant value = TqvGridCellEditors::FieldValue(kind, item, field, raw, old);
    if (SameValue(value, old))
        return;
    AModel->setData(AIndex, value, Qt::EditRole);
}

void TqvGridEditDelegate::updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                                               const QModelIndex& AIndex) const
{
    Q_UNUSED(AIndex);
    // a box wider than its cell (a date with its drop-down button) keeps its width
    QRect rect = AOption.rect;
    rect.setWidth(std::max(rect.width(), AEditor->sizeHint().width()));
    AEditor->setGeometry(rect);
}

#include "moc_qvCxGridEditors.cpp"
