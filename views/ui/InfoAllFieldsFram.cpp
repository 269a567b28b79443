/*
 * Shows one record as a two-column grid of captions and values, with category rows as parents, and
 * writes edits back into the record's data set. The frame holds the row list and the data source;
 * the model turns both into tree indexes, the delegate makes the editors, and a data link reports
 * record changes back to the frame. An edit runs from the editor through setData to WriteValue,
 * which checks the value before the data set enters edit state. EnsureCreated completes the rows
 * once, on first use. Which rows show is worked out from the chosen field range and applied to the
 * view as hidden rows; the model still contains them.
 */
#include "InfoAllFieldsFram.h"

#include "CustomFields.h"
#include "DataSet.h"
#include "DataSetSource.h"
#include "DateTimeCore.h"
#include "Exception.h"
#include "FileOptions.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "GeneralFileOptions.h"
#include "InfoObject.h"
#include "Options.h"
#include "OptionsForms.h"
#include "PasswordKinds.h"
#include "PriorityUtils.h"
#include "StringList.h"
#include "Task.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "XoUtils.h"
#include "qvUIUtils.h"
#include "qvUpdatesLock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The grid's object name, and also the prefix of the row names by which rows are looked up later.
const QLatin1String GridName("grdAllFields");

// C_Priority becomes grdAllFieldsC_Priority. AddExtraRow finds duplicates by this name and
// RefreshLocalizedItems finds the priority row by it, so both sides have to build it here.
QString RowName(const QString& AFieldName)
{
    return GridName + AFieldName;
}

// A number typed in the user's way or in the program's own (a point).
bool ReadNumber(const QString& AText, double& AValue)
{
    // The user's locale goes first, so a text that both readings accept takes the user's meaning:
    // under German settings "1.234" is 1234. "1234.56" fails there and is then read with the point
    // as 1234.56. When both fail, the result is false and AValue is 0.
    bool ok = false;
    AValue = QLocale().toDouble(AText, &ok);
    if (!ok)
        AValue = QLocale::c().toDouble(AText, &ok);
    return ok;
}

// A value the row cannot take, named with the row's caption.
[[noreturn]] void RaiseInvalidValue(const TInfoFieldRow& ARow, const QVariant& AValue)
{
    // WriteValue raises this before it touches the data set; setData catches it and hands it to
    // the user interface's handler.
    throw EConvertError(Format(TXoRSStore::Sole()->InvalidFieldValueFmt(), AValue.toString(), ARow.Caption));
}

} // namespace

// ---------------------------------------------------------------------------
// TInfoFieldRowModel

TInfoFieldRowModel::TInfoFieldRowModel(TInfoFieldRows& ARows, TDataSource& ADataSource, QObject* AParent)
    : QAbstractItemModel(AParent), FRows(ARows), FDataSource(ADataSource)
{
    // The frame makes the model while its row list may still be empty; RowsChanged catches up with
    // later rows. Both references have to outlive the model.
    Rebuild();
}

// Sorts the row numbers of FRows into top rows and children. If rows 0 and 1 have no category and
// rows 2 and 3 belong to row 1, FTop is {0, 1} and FChildren[1] is {2, 3}.
void TInfoFieldRowModel::Rebuild()
{
    FTop.clear();
    // One slot for each row, not just for categories, so a row number serves directly as the key.
    // The slots of plain rows stay empty, which makes them leaves.
    FChildren.assign(static_cast<size_t>(FRows.Count()), {});
    for (int i = 0; i < FRows.Count(); ++i) {
        const int category = FRows.CategoryOf(i);
        if (category < 0)
            FTop.push_back(i);
        else
            FChildren[static_cast<size_t>(category)].push_back(i);
    }
}

// Needed after rows are added or moved, because each index carries a row number that would
// otherwise mean another row. The reset also makes the view forget expanded and hidden rows, so
// both have to be set again afterwards.
void TInfoFieldRowModel::RowsChanged()
{
    beginResetModel();
    Rebuild();
    endResetModel();
}

// Announces new values without a reset, so expansion, selection and hidden rows stay. A
// dataChanged range must lie under one parent, hence one signal for the top rows and one for each
// category that has children.
void TInfoFieldRowModel::ValuesChanged()
{
    if (!FTop.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(FTop.size()) - 1, 1));
    for (size_t i = 0; i < FChildren.size(); ++i)
        if (!FChildren[i].empty()) {
            const QModelIndex parentIndex = IndexOfRow(static_cast<int>(i));
            emit dataChanged(index(0, 0, parentIndex),
                             index(static_cast<int>(FChildren[i].size()) - 1, 1, parentIndex));
        }
}

// Turns a row number into a tree index. With siblings {2, 3}, row 3 gets position 1 under its
// category and keeps 3 as its internal id. A number out of range, such as -1, gives the invalid
// index, which parent() relies on.
QModelIndex TInfoFieldRowModel::IndexOfRow(int ARowIndex, int AColumn) const
{
    if (ARowIndex < 0 || ARowIndex >= FRows.Count())
        return {};
    const int category = FRows.CategoryOf(ARowIndex);
    const std::vector<int>& siblings = category < 0 ? FTop : FChildren[static_cast<size_t>(category)];
    const auto place = std::find(siblings.begin(), siblings.end(), ARowIndex);
    if (place == siblings.end())
        return {};
    return createIndex(static_cast<int>(place - siblings.begin()), AColumn, static_cast<quintptr>(ARowIndex));
}

// Null for a category, a row without a field name, or a missing or closed data set. Callers have
// to test the result and treat null as a row without a value.
TField* TInfoFieldRowModel::FieldOf(const TInfoFieldRow& ARow) const
{
    TDataSet* dataSet = FDataSource.DataSet();
    if (!dataSet || !dataSet->Active() || ARow.IsCategory || ARow.FieldName.isEmpty())
        return nullptr;
    return dataSet->FindField(ARow.FieldName);
}

// A row shows a check box when its kind asks for one, or when its kind is the default and the
// column is boolean. Another explicit kind keeps its own editor even on a boolean column. True
// also means that the field exists.
bool TInfoFieldRowModel::IsCheckRow(const TInfoFieldRow& ARow) const
{
    if (ARow.EditorKind != TInfoFieldEditorKind::fekDefault && ARow.EditorKind != TInfoFieldEditorKind::fekCheckBox)
        return false;
    const TField* field = FieldOf(ARow);
    return field &&
           (field->DataType() == TFieldType::ftBoolean || ARow.EditorKind == TInfoFieldEditorKind::fekCheckBox);
}

// A missing or null value ends here as empty text, so the row's own GetDisplayText is asked only
// when there is a value.
QString TInfoFieldRowModel::DisplayText(const TInfoFieldRow& ARow) const
{
    const TField* field = FieldOf(ARow);
    if (!field || field->IsNull())
        return QString();
    if (ARow.GetDisplayText)
        return ARow.GetDisplayText();
    switch (ARow.EditorKind) {
    case TInfoFieldEditorKind::fekDate:
        // The fraction of the value is the time of day; floor drops it, so 45000.75 is shown as
        // day 45000.
        return DateToStr(std::floor(field->AsDateTime()));
    case TInfoFieldEditorKind::fekDateTime:
        return FormatDateTime(QStringLiteral("ddddd t"), field->AsDateTime());
    case TInfoFieldEditorKind::fekImageCombo: {
        const int64_t value = field->AsLargeInt();
        for (const TXoImageComboItem& item : ARow.ComboItems.Items)
            if (item.Value == value)
                return item.Description;
        // A stored value that matches no item still shows, as its raw text, instead of looking
        // like an empty field.
        return field->AsString();
    }
    default:
        return field->AsString();
    }
}

// Children hang only under column 0, as Qt's tree views expect. The internal id is the row's
// number in FRows, not its position under the parent, so the row can be found again from the index
// alone.
QModelIndex TInfoFieldRowModel::index(int ARow, int AColumn, const QModelIndex& AParent) const
{
    if (AColumn < 0 || AColumn > 1 || ARow < 0)
        return {};
    if (AParent.isValid() && AParent.column() != 0)
        return {};
    const std::vector<int>& rows = AParent.isValid() ? FChildren[static_cast<size_t>(RowIndexOf(AParent))] : FTop;
    if (ARow >= static_cast<int>(rows.size()))
        return {};
    return createIndex(ARow, AColumn, static_cast<quintptr>(rows[static_cast<size_t>(ARow)]));
}

QModelIndex TInfoFieldRowModel::parent(const QModelIndex& AIndex) const
{
    if (!AIndex.isValid())
        return {};
    // For a top row CategoryOf is negative, and IndexOfRow turns that into the invalid index, Qt's
    // sign for the root.
    return IndexOfRow(FRows.CategoryOf(RowIndexOf(AIndex)));
}

int TInfoFieldRowModel::rowCount(const QModelIndex& AParent) const
{
    if (!AParent.isValid())
        return static_cast<int>(FTop.size());
    if (AParent.column() != 0)
        return 0;
    // A plain field row has an empty slot here and so reports no children.
    return static_cast<int>(FChildren[static_cast<size_t>(RowIndexOf(AParent))].size());
}

int TInfoFieldRowModel::columnCount(const QModelIndex& /*AParent*/) const
{
    return 2;
}

QVariant TInfoFieldRowModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid())
        return {};
    const TInfoFieldRow& row = Row(AIndex);
    // Answered before the column test, so both cells of a row give its name, categories included.
    if (ARole == Qt::UserRole)
        return row.Name;
    if (AIndex.column() == 0 || row.IsCategory) {
        if (AIndex.column() == 0 && (ARole == Qt::DisplayRole || ARole == Qt::ToolTipRole))
            return row.Caption;
        return {};
    }
    const TField* field = FieldOf(row);
    switch (ARole) {
    case Qt::DisplayRole:
        // A check row gives no text, so that no word stands beside its box.
        return IsCheckRow(row) ? QVariant() : QVariant(DisplayText(row));
    // Gives each editor the type it works with: a date, a date and time, the number that the
    // combo's items carry, or text. A null field gives an invalid value, which setEditorData
    // handles.
    case Qt::EditRole:
        if (!field || field->IsNull())
            return {};
        switch (row.EditorKind) {
        case TInfoFieldEditorKind::fekDate:
            return DateTimeToQDate(field->AsDateTime());
        case TInfoFieldEditorKind::fekDateTime:
            return DateTimeToQDateTime(field->AsDateTime());
        case TInfoFieldEditorKind::fekImageCombo:
            return static_cast<qlonglong>(field->AsLargeInt());
        default:
            return field->AsString();
        }
    case Qt::CheckStateRole:
        // IsCheckRow is true only when FieldOf found a field, so the pointer can be used without
        // another test.
        if (IsCheckRow(row))
            return field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

// A value can be changed only when the pane, the row, the data set and the field all permit it.
// Check rows become checkable instead of editable, so a click toggles the box and no text editor
// opens.
Qt::ItemFlags TInfoFieldRowModel::flags(const QModelIndex& AIndex) const
{
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TInfoFieldRow& row = Row(AIndex);
    if (AIndex.column() == 0 || row.IsCategory || !FEditable || !row.Editable)
        return result;
    const TField* field = FieldOf(row);
    if (!field || !field->DataSet()->CanModify() || field->ReadOnly())
        return result;
    if (IsCheckRow(row))
        return result | Qt::ItemIsUserCheckable;
    return result | Qt::ItemIsEditable;
}

bool TInfoFieldRowModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole)
{
    if (!AIndex.isValid() || AIndex.column() != 1)
        return false;
    // The flags are asked again at the time of writing, so an editor still open when the pane
    // turns read-only cannot store its value. Passing this test also guarantees that FieldOf below
    // finds a field.
    const Qt::ItemFlags itemFlags = flags(AIndex);
    const bool check = ARole == Qt::CheckStateRole;
    // Each role needs its own flag: a check state goes only to a check row, an edit value only to
    // an editable one.
    if (check ? !(itemFlags & Qt::ItemIsUserCheckable) : (ARole != Qt::EditRole || !(itemFlags & Qt::ItemIsEditable)))
        return false;
    const TInfoFieldRow& row = Row(AIndex);
    TField* field = FieldOf(row);
    try {
        WriteValue(row, *field, AValue, ARole);
    } catch (...) {
        // The exception stops here, so that it does not pass through Qt's event handling; false
        // tells the caller that nothing was taken.
        TUIUtils::HandleException(std::current_exception());
        return false;
    }
    emit dataChanged(AIndex, AIndex);
    return true;
}

// Works in two steps: the value is converted and packed into a function, then the data set is put
// into edit state and the function runs. The functions hold AField by reference, which is sound
// because they run before this method returns.
void TInfoFieldRowModel::WriteValue(const TInfoFieldRow& ARow, TField& AField, const QVariant& AValue, int ARole)
{
    // the value is read before the row goes into edit state, so that a value
    // the row cannot take changes nothing
    std::function<void()> write;
    if (ARole == Qt::CheckStateRole) {
        const bool checked = AValue.toInt() == Qt::Checked;
        write = [&AField, checked] { AField.SetAsBoolean(checked); };
    } else if (AValue.isNull() || (AValue.typeId() == QMetaType::QString && AValue.toString().trimmed().isEmpty() &&
                                   ARow.EditorKind != TInfoFieldEditorKind::fekDefault &&
                                   ARow.EditorKind != TInfoFieldEditorKind::fekText)) {
        // A null value clears any kind of row that reaches this branch. Blank text clears too,
        // except in default and text rows: three spaces in a date row store null, while in a text
        // row they go on to the switch below.
        write = [&AField] { AField.Clear(); };
    } else {
        switch (ARow.EditorKind) {
        case TInfoFieldEditorKind::fekDate: {
            // Only the day is kept, whether a date or a date with a time comes in.
            const QDate date = AValue.typeId() == QMetaType::QDateTime ? AValue.toDateTime().date() : AValue.toDate();
            if (!date.isValid())
                RaiseInvalidValue(ARow, AValue);
            write = [&AField, date] { AField.SetAsDateTime(QDateToDateTime(date)); };
            break;
        }
        case TInfoFieldEditorKind::fekDateTime: {
            const QDateTime dateTime = AValue.toDateTime();
            if (!dateTime.isValid())
                RaiseInvalidValue(ARow, AValue);
            write = [&AField, dateTime] { AField.SetAsDateTime(QDateTimeToDateTime(dateTime)); };
            break;
        }
        case TInfoFieldEditorKind::fekImageCombo: {
            bool ok = false;
            // A combo with nothing selected hands over an invalid value, which was already cleared
            // above. What arrives here has to convert to a number.
            const qlonglong value = AValue.toLongLong(&ok);
            if (!ok)
                RaiseInvalidValue(ARow, AValue);
            write = [&AField, value] { AField.SetAsLargeInt(value); };
            break;
        }
        case TInfoFieldEditorKind::fekNumber: {
            double number = 0;
            if (!ReadNumber(AValue.toString().trimmed(), number))
                RaiseInvalidValue(ARow, AValue);
            write = [&AField, number] { AField.SetAsFloat(number); };
            break;
        }
        default: {
            const QString text = AValue.toString();
            // Blank text cannot be a value of a number or date column, so it clears such a column.
            // A text column gets the text exactly as typed, blanks included.
            if (!IsTextFieldType(AField.DataType()) && text.trimmed().isEmpty())
                write = [&AField] { AField.Clear(); };
            else
                write = [&AField, text] { AField.SetAsString(text); };
            break;
        }
        }
    }
    TDataSet* dataSet = AField.DataSet();
    // Only an edit started here may be cancelled here. If the record was already being edited or
    // inserted, a refused value must not throw away the user's other pending changes.
    const bool wasBrowsing = dataSet->State() == TDataSetState::dsBrowse;
    // Comes before the guard below, so a failing Edit leaves nothing to cancel.
    if (wasBrowsing)
        dataSet->Edit();
    // a text the column cannot take: the row as it was
    const TUndoOnError cancelled(
        [dataSet, wasBrowsing] {
            if (wasBrowsing)
                dataSet->Cancel();
        },
        "cancelling a value the column cannot take");
    // Nothing is posted: after a successful write the record stays in edit or insert state until
    // someone else posts or cancels it.
    write();
}

// ---------------------------------------------------------------------------
// TInfoFieldRowDelegate

QWidget* TInfoFieldRowDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                             const QModelIndex& AIndex) const
{
    // The cast is unchecked, so this delegate belongs on a view that uses TInfoFieldRowModel
    // directly, with no proxy model between.
    const auto* model = static_cast<const TInfoFieldRowModel*>(AIndex.model());
    const TInfoFieldRow& row = model->Row(AIndex);
    switch (row.EditorKind) {
    case TInfoFieldEditorKind::fekImageCombo: {
        auto* combo = new QComboBox(AParent);
        // The value is stored as qlonglong, the type the model returns for EditRole, so findData
        // in setEditorData can match it.
        for (const TXoImageComboItem& item : row.ComboItems.Items)
            combo->addItem(item.Description, static_cast<qlonglong>(item.Value));
        // Zero or less keeps Qt's own limit on visible items.
        if (row.ComboItems.DropDownRows > 0)
            combo->setMaxVisibleItems(row.ComboItems.DropDownRows);
        return combo;
    }
    case TInfoFieldEditorKind::fekDate: {
        auto* edit = new QDateEdit(AParent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        return edit;
    }
    case TInfoFieldEditorKind::fekDateTime: {
        auto* edit = new QDateTimeEdit(AParent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
        return edit;
    }
    case TInfoFieldEditorKind::fekNumber: {
        auto* edit = new QLineEdit(AParent);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The validator only filters typing; WriteValue parses the text again and decides whether
        // it is taken.
        edit->setValidator(new QDoubleValidator(edit));
        return edit;
    }
    default: {
        QWidget* editor = QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
        // This tests whether the row has a masking function at all; the call further down asks
        // whether the value is masked at this moment.
        if (row.IsMasked) {
            // a row that may be masked edits in a line edit, whose echo mode
            // the pane can switch while it is open
            auto* line = qobject_cast<QLineEdit*>(editor);
            if (!line) {
                // The base class picks its editor by the type of the value, which need not be a
                // line edit; only a line edit has the echo mode needed here.
                delete editor;
                line = new QLineEdit(AParent);
            }
            line->setEchoMode(row.IsMasked() ? QLineEdit::Password : QLineEdit::Normal);
            editor = line;
        }
        return editor;
    }
    }
}

void TInfoFieldRowDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    // A null field arrives as an invalid value: the combo then has no selection, a date editor
    // opens on today at midnight, and a line edit is empty.
    const QVariant value = AIndex.data(Qt::EditRole);
    if (auto* combo = qobject_cast<QComboBox*>(AEditor))
        combo->setCurrentIndex(combo->findData(value));
    else if (auto* edit = qobject_cast<QDateTimeEdit*>(AEditor)) // date edits too
        edit->setDateTime(value.isNull() ? QDateTime(QDate::currentDate(), QTime()) : value.toDateTime());
    else if (auto* line = qobject_cast<QLineEdit*>(AEditor))
        line->setText(value.toString());
    else
        QStyledItemDelegate::setEditorData(AEditor, AIndex);
}

// QDateEdit is tested before its base class QDateTimeEdit, so a date row hands over a plain date.
// A combo hands over the number behind the chosen item, not its description.
void TInfoFieldRowDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    if (auto* combo = qobject_cast<QComboBox*>(AEditor))
        AModel->setData(AIndex, combo->currentData());
    else if (auto* date = qobject_cast<QDateEdit*>(AEditor))
        AModel->setData(AIndex, date->date());
    else if (auto* edit = qobject_cast<QDateTimeEdit*>(AEditor))
        AModel->setData(AIndex, edit->dateTime());
    else if (auto* line = qobject_cast<QLineEdit*>(AEditor))
        AModel->setData(AIndex, line->text());
    else
        QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
}

// Captions and categories take the window's text colour; categories also turn bold on a
// button-coloured background. The bold font is set only here and not in the model, so a width
// measured from the model's fonts alone comes out too small for categories.
void TInfoFieldRowDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    const auto* model = static_cast<const TInfoFieldRowModel*>(AIndex.model());
    const bool category = model->Row(AIndex).IsCategory;
    if (AIndex.column() == 0 || category)
        AOption->palette.setColor(QPalette::Text, AOption->palette.color(QPalette::WindowText));
    if (category) {
        AOption->font.setBold(true);
        AOption->backgroundBrush = AOption->palette.button();
    }
}

// ---------------------------------------------------------------------------
// TInfoAllFieldsFrame

// Follows dsInfo: new values are shown, a new row shows its range's rows.
class TInfoAllFieldsFrame::TLink : public TDataLink {
public:
    // The frame is not owned. Its destructor detaches this link before it deletes the grid and the
    // model that the link uses.
    explicit TLink(TInfoAllFieldsFrame* AFrame) : FFrame(AFrame) {}

protected:
    // Opening, reloading and scrolling can each bring another record, whose filled and empty
    // fields differ, so the visible rows are worked out again.
    void ActiveChanged() override { RowChanged(); }
    void DataSetChanged() override { RowChanged(); }
    void DataSetScrolled() override { RowChanged(); }
    // A changed field refreshes the texts only. Under the range of empty fields, a row that has
    // just been filled therefore stays in place until the next record event.
    void RecordChanged(TField* /*AField*/) override { FFrame->FModel->ValuesChanged(); }

private:
    void RowChanged()
    {
        FFrame->FModel->ValuesChanged();
        // RefreshFieldsVisibleProp would call EnsureCreated; this test keeps an early data event,
        // for instance during construction, from building the rows too soon.
        if (FFrame->FCreated)
            FFrame->RefreshFieldsVisibleProp();
    }
    TInfoAllFieldsFrame* FFrame;
};

// Builds the empty grid only. The rows follow through AddCategoryRow, AddEditorRow and, on first
// use, EnsureCreated.
TInfoAllFieldsFrame::TInfoAllFieldsFrame(QWidget* AOwner)
    : TInfoDetailsFrame(AOwner), FdsInfo(std::make_unique<TDataSource>()), FLink(std::make_unique<TLink>(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FgrdAllFields = new QTreeView(this);
    FgrdAllFields->setObjectName(GridName);
    FModel = new TInfoFieldRowModel(FRows, *FdsInfo, this);
    FgrdAllFields->setModel(FModel);
    FgrdAllFields->setItemDelegate(new TInfoFieldRowDelegate(FgrdAllFields));
    FgrdAllFields->setHeaderHidden(true);
    FgrdAllFields->header()->setStretchLastSection(true);
    FgrdAllFields->header()->setMinimumSectionSize(MinRowHeaderWidth);
    FgrdAllFields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FgrdAllFields->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FgrdAllFields->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                                   QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    FgrdAllFields->setTabKeyNavigation(true);
    // A double click starts editing, so it should not also fold a category.
    FgrdAllFields->setExpandsOnDoubleClick(false);
    FgrdAllFields->setSelectionBehavior(QAbstractItemView::SelectItems);
    FgrdAllFields->setContextMenuPolicy(Qt::CustomContextMenu);
    TUIUtils::ConnectGuarded(FgrdAllFields, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        if (FPopupMenu)
            FPopupMenu->popup(FgrdAllFields->viewport()->mapToGlobal(APos));
    });
    layout->addWidget(FgrdAllFields);
    // Attached only after the model exists, because the link's events use FModel at once.
    FLink->SetDataSource(FdsInfo.get());
    TOptionsNotificationMgr::Sole()->AttachObserver(this);
}

TInfoAllFieldsFrame::~TInfoAllFieldsFrame()
{
    // Without EnsureCreated there is no record class to store the width under. A frame that shows
    // only custom fields reads the stored width but does not overwrite it.
    if (FCreated && !FCustomFieldsOnly) {
        TFileOptions* options = TFileOptions::Sole(false);
        if (options && options->Loaded())
            options->GeneralFileOptionsObj()->SetInfoViewVerticalGridRowHeaderWidth(FInfoClass, RowHeaderWidth());
    }
    if (TOptionsNotificationMgr* manager = TOptionsNotificationMgr::Sole(false))
        manager->DetachObserver(this);
    // Cut off first, so that no data event reaches the grid or the model while they are being
    // deleted.
    FLink->SetDataSource(nullptr);
    // the grid and its model read the rows and the source, which go before the children
    delete FgrdAllFields;
    delete FModel;
}

// The returned number is the row's place at this time; a later AddExtraRow that moves a row
// forward can shift it.
int TInfoAllFieldsFrame::AddCategoryRow(const QString& AName, const QString& ACaption)
{
    TInfoFieldRow row;
    row.Name = AName;
    row.Caption = ACaption;
    row.IsCategory = true;
    const int index = FRows.Add(row);
    FModel->RowsChanged();
    return index;
}

// Each call resets the model, so the number returned is matched by an up-to-date tree at once.
int TInfoAllFieldsFrame::AddEditorRow(const QString& AFieldName, const QString& ACaption,
                                      TInfoFieldEditorKind AEditorKind)
{
    TInfoFieldRow row;
    row.Name = RowName(AFieldName);
    row.Caption = ACaption;
    row.FieldName = AFieldName;
    row.EditorKind = AEditorKind;
    const int index = FRows.Add(row);
    FModel->RowsChanged();
    return index;
}

// Changing the range touches neither values nor structure; rows are only hidden or shown again.
void TInfoAllFieldsFrame::SetShowFieldRange(int AValue)
{
    if (FShowFieldRange == AValue)
        return;
    FShowFieldRange = AValue;
    RefreshFieldsVisibleProp();
}

int TInfoAllFieldsFrame::RowHeaderWidth() const
{
    return FgrdAllFields->columnWidth(0);
}

void TInfoAllFieldsFrame::SetRowHeaderWidth(int AValue)
{
    FgrdAllFields->setColumnWidth(0, AValue);
}

void TInfoAllFieldsFrame::EnsureCreated()
{
    if (FCreated)
        return;
    // Set before the steps below, so that a call back into this method from one of them returns at
    // once, and because FitCaptions does nothing until it is set.
    FCreated = true;
    // Has to be known before AddExtraRows and the lookup of the stored width, which both depend on
    // it.
    FInfoClass = GetInfoClass();
    AddExtraRows();
    // AddExtraRow leaves the model alone, so one reset here covers all the extra rows. Expanding
    // comes after it, since a reset folds the tree.
    FModel->RowsChanged();
    FgrdAllFields->expandAll();
    TFileOptions* options = TFileOptions::Sole(false);
    int stored = 0;
    if (options && options->Loaded()) {
        stored =
            RowHeaderWidthToApply(options->GeneralFileOptionsObj()->GetInfoViewVerticalGridRowHeaderWidth(FInfoClass));
        if (stored > 0)
            SetRowHeaderWidth(stored);
    }
    RefreshLocalizedItems();
    ApplyRecordDetailsFont();
    // with no width stored for the kind, the captions show whole
    FFitCaptions = stored <= 0;
    // Fitted again because the font was applied before FFitCaptions got its value for this record
    // class.
    FitCaptions();
}

// Takes the widest of the lower limit, the captions measured by CaptionsWidth and the view's own
// hint, which includes the bold categories. Does nothing once the width comes from storage or the
// pane has been shown.
void TInfoAllFieldsFrame::FitCaptions()
{
    if (FFitCaptions && FCreated)
        SetRowHeaderWidth(
            std::max({MinRowHeaderWidth, CaptionsWidth(QModelIndex()),
                  // the delegate's measure (the view answers it through its base)
                  static_cast<const QAbstractItemView*>(FgrdAllFields)->sizeHintForColumn(0)}));
}

// Measures the captions below AParent and, by recursion, those of their children, whether folded,
// hidden or not, so the column need not grow when other rows appear.
int TInfoAllFieldsFrame::CaptionsWidth(const QModelIndex& AParent) const
{
    const int margin = FgrdAllFields->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FgrdAllFields) + 1;
    int widest = 0;
    for (int row = 0; row < FModel->rowCount(AParent); ++row) {
        const QModelIndex index = FModel->index(row, 0, AParent);
        QFont font = FgrdAllFields->font();
        if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>())
            font = own.value<QFont>();
        int depth = 1;
        for (QModelIndex up = AParent; up.isValid(); up = up.parent())
            ++depth;
        // Each level adds one indentation. A caption 80 wide inside a category, at depth 2 with an
        // indentation of 20 and a margin of 3, needs 2 * 20 + 80 + 2 * 3 = 126.
        widest = std::max({widest,
                           depth * FgrdAllFields->indentation() +
                               QFontMetrics(font).horizontalAdvance(index.data().toString()) + 2 * margin,
                           CaptionsWidth(index)});
    }
    return widest;
}

// Adds a row unless one of the same name exists, and returns its place or -1. It does not reset
// the model; the caller does that after the last row.
int TInfoAllFieldsFrame::AddExtraRow(const TInfoFieldRow& ARow)
{
    // a row of the kind's own comes first
    if (FRows.IndexOfName(ARow.Name) >= 0)
        return -1;
    int index = FRows.Add(ARow);
    // For e-mail accounts extra rows go in front of the incoming server category instead of at the
    // end. With the category at 5, the first extra row takes 5 and pushes it to 6, where the next
    // one goes, so the extra rows keep their order.
    if (FInfoClass->InheritsFrom(TEmailAccount::ClassType())) {
        const int before = FRows.IndexOfName(QStringLiteral("grdAllFieldsIncomingServerCategory"));
        if (before >= 0) {
            FRows.Move(index, before);
            index = before;
        }
    }
    return index;
}

void TInfoAllFieldsFrame::AddExtraRows()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    // The user columns appear only for an open file in network mode, and not in a frame limited to
    // custom fields.
    if (!FCustomFieldsOnly && file && file->Active() && file->NetworkMode()) {
        TXoImageComboItems users;
        TXoUtils::FillUserList(users);
        TInfoFieldRow creator;
        creator.Name = RowName(QStringLiteral("C_Creator"));
        creator.Caption = TXoRSStore::Sole()->TitleOfCreatorField();
        creator.FieldName = QStringLiteral("C_Creator");
        creator.EditorKind = TInfoFieldEditorKind::fekImageCombo;
        creator.ComboItems = users;
        creator.AlignLeft = true;
        // Who created the record can be seen here but not changed.
        creator.Editable = false;
        AddExtraRow(creator);
        // Only tasks, and classes derived from them, show C_Modifier, captioned as the person the
        // task is assigned to.
        if (FInfoClass->InheritsFrom(TTask::ClassType())) {
            TInfoFieldRow modifier;
            modifier.Name = RowName(QStringLiteral("C_Modifier"));
            modifier.Caption = TqvMultiLang::Sole()->GetSectionValue(QStringLiteral("TTaskViewForm"),
                                                                     QStringLiteral("grdListMainViewC_Modifier"),
                                                                     QStringLiteral("Assigned To"));
            modifier.FieldName = QStringLiteral("C_Modifier");
            modifier.EditorKind = TInfoFieldEditorKind::fekImageCombo;
            modifier.ComboItems = users;
            modifier.AlignLeft = true;
            AddExtraRow(modifier);
        }
    }
    // A record class without a positive type number has no custom fields to look up.
    const int32_t infoTypeID = TInfoClassInfo::InfoTypeIDOfClassName(FInfoClass->ClassName());
    if (infoTypeID <= 0)
        return;
    for (const TCustomFieldInfo* info : TCustomFieldManager::Sole()->GetFields(infoTypeID)) {
        TInfoFieldRow row;
        // If the record class already has a row for this column, the name matches and AddExtraRow
        // drops the custom one.
        row.Name = RowName(info->DBFieldName());
        row.Caption = info->FieldTitle();
        row.FieldName = info->DBFieldName();
        switch (info->FieldType()) {
        case TCustomFieldType::cftNumber:
            row.EditorKind = TInfoFieldEditorKind::fekNumber;
            row.AlignLeft = true;
            break;
        case TCustomFieldType::ctfDate:
            row.EditorKind = TInfoFieldEditorKind::fekDate;
            break;
        case TCustomFieldType::ctfDateTime:
            row.EditorKind = TInfoFieldEditorKind::fekDateTime;
            break;
        case TCustomFieldType::ctfBoolean:
            row.EditorKind = TInfoFieldEditorKind::fekCheckBox;
            break;
        // Other field types keep the row's default kind, whose editor and check box follow the
        // column's own type.
        default:
            break;
        }
        AddExtraRow(row);
    }
}

// The rows are completed first, so that events raised by the new data set find them. Without a
// record or data holder the source is emptied: values go blank, while the rows keep their last
// visibility.
void TInfoAllFieldsFrame::SetInfoObject(TInfoObject* AInfoObject)
{
    EnsureCreated();
    TDataSet* dataSet = nullptr;
    if (AInfoObject && AInfoObject->DataHolder())
        dataSet = AInfoObject->DataHolder()->DataSet();
    FdsInfo->SetDataSet(dataSet);
    FModel->ValuesChanged();
    RefreshFieldsVisibleProp();
}

void TInfoAllFieldsFrame::SetReadOnly(bool AReadOnly)
{
    EnsureCreated();
    TInfoDetailsFrame::SetReadOnly(AReadOnly);
    // The model then withholds its edit and check flags, and setData refuses writes for the same
    // reason.
    FModel->SetEditable(!AReadOnly);
}

void TInfoAllFieldsFrame::RefreshLocalizedItems()
{
    if (TInfoFieldRow* priority = FRows.FindRow(RowName(QStringLiteral("C_Priority")))) {
        // Starts from an empty list each time, so a repeated call leaves no earlier texts among
        // the items.
        priority->ComboItems = TXoImageComboItems();
        TPriorityUtils::FillPriorityList(priority->ComboItems);
        FModel->ValuesChanged();
    }
}

// Looks at the field alone. AField is null for categories and for rows whose column was not found,
// so null has to be expected here.
bool TInfoAllFieldsFrame::IsRowInShowFieldRange(const TInfoFieldRow& /*ARow*/, const TField* AField) const
{
    return TInfoFieldRows::IsFieldInShowFieldRange(FShowFieldRange, AField);
}

// Each caption carries its range number as the attached object, so a chosen entry leads back to
// the range it stands for.
void TInfoAllFieldsFrame::GetShowInfoFieldRangeTypes(TStringList& ARangeTypes) const
{
    ARangeTypes.Clear();
    ARangeTypes.AddObject(TXoRSStore::Sole()->InfoAllFields(), ShowAllFields);
    ARangeTypes.AddObject(TXoRSStore::Sole()->InfoFilledFields(), ShowFilledFields);
    ARangeTypes.AddObject(TXoRSStore::Sole()->InfoEmptyFields(), ShowEmptyFields);
}

// Without a data set the visibility stays as it was. A record being inserted counts as a record
// even when the list is still empty, so its rows can be filled in.
void TInfoAllFieldsFrame::RefreshFieldsVisibleProp()
{
    EnsureCreated();
    TDataSet* dataSet = FdsInfo->DataSet();
    if (!dataSet)
        return;
    // an empty list has no record to show: no row, not even one whose empty
    // value counts as filled (an importance that is not normal)
    const bool noRecord = !dataSet->Active() || (dataSet->State() != TDataSetState::dsInsert && dataSet->IsEmpty());
    // Holds back the view's updates while many rows are hidden or shown one after another.
    TqvUpdatesLock lock(FgrdAllFields);
    FRows.RefreshVisible([this, noRecord](const TInfoFieldRow& ARow) {
        return !noRecord && IsRowInShowFieldRange(ARow, FModel->FieldOf(ARow));
    });
    ApplyRowVisibility();
}

// The view keeps hidden rows by position under their parent, so every row number is first turned
// into an index. A model reset loses this state, and it has to be applied again.
void TInfoAllFieldsFrame::ApplyRowVisibility()
{
    for (int i = 0; i < FRows.Count(); ++i) {
        const QModelIndex index = FModel->IndexOfRow(i);
        FgrdAllFields->setRowHidden(index.row(), index.parent(), !FRows.Row(i).Visible);
    }
}

// Returns the frame class of the record class only if it is this frame or derived from it, judged
// by Qt's meta-object; otherwise nullptr.
TInfoDetailsFrameClass TInfoAllFieldsFrame::GetInfoAllFieldsFrameClass(TDomainClass AInfoClass)
{
    const TInfoDetailsFrameClass frameClass = GetInfoDetailsFrameClass(AInfoClass);
    if (frameClass && frameClass->FrameMetaObject()->inherits(&TInfoAllFieldsFrame::staticMetaObject))
        return frameClass;
    return nullptr;
}

void TInfoAllFieldsFrame::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okFont))
        ApplyRecordDetailsFont();
}

void TInfoAllFieldsFrame::ApplyRecordDetailsFont()
{
    TqvFont font;
    // The grid's present font is the starting point that the options then adjust.
    font.Font = FgrdAllFields->font();
    TOptionsForms::GetRecordDetailsFont(*TOptions::Sole(), font);
    FgrdAllFields->setFont(font.Font);
    // Caption widths depend on the font, so the column is measured again, as long as fitting is
    // still on.
    FitCaptions();
}

// Fitting ends with the first showing: later font changes leave the column width alone, so a width
// the user has dragged is kept.
void TInfoAllFieldsFrame::showEvent(QShowEvent* AEvent)
{
    EnsureCreated();
    TInfoDetailsFrame::showEvent(AEvent);
    // once more in the fonts the shown window settled on; then the user's
    FitCaptions();
    FFitCaptions = false;
}

#include "moc_InfoAllFieldsFram.cpp"
