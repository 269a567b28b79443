/*
 * Binds Qt edit widgets to one field of a data source's current row through a field data link.
 * Data flows in through DataChange(), which shows the field's value, and out through
 * UpdateRecord() or a choice handler, which puts the row into edit state and sets the field.
 * FLoading is shared by both directions: while one runs, the other returns at once, so showing a
 * value is not taken for an edit and writing one does not reload the widget halfway.
 */
#include "NoteDBControls.h"
#include "qvUIUtils.h"

#include "DataSet.h"
#include "DataSource.h"
#include "ImagesFrm.h"
#include "qvImageList.h"

#include <QFocusEvent>
#include <QMenu>

namespace {

// A field the control may write: the row is put into edit state first.
TField* EditableField(TqvFieldDataLink& ALink)
{
    // Null is returned when there is no field or the row refuses to be edited, and callers then
    // write nothing. The field is asked for again after Edit(), so a pointer from before the state
    // change is not handed out.
    TField* field = ALink.Field();
    if (!field || !ALink.Edit())
        return nullptr;
    return ALink.Field();
}

} // namespace

// ----- TNoteDBLineEdit

TNoteDBLineEdit::TNoteDBLineEdit(const QString& AFieldName, QWidget* AParent) : QLineEdit(AParent)
{
    setProperty("DataField", AFieldName);
    FLink.SetFieldName(AFieldName);
    FLink.OnDataChange = [this] { DataChange(); };
    FLink.OnUpdateData = [this] { UpdateRecord(); };
    // textEdited is sent for typing and not for setText(), so showing a value does not put the row
    // into edit state. Typing only starts the edit; the text is written when editing finishes.
    TUIUtils::ConnectGuarded(this, &QLineEdit::textEdited, this, [this] { FLink.Edit(); });
    TUIUtils::ConnectGuarded(this, &QLineEdit::editingFinished, this, [this] { UpdateRecord(); });
}

TNoteDBLineEdit::~TNoteDBLineEdit()
{
    // The callbacks go first, so that detaching the source cannot call back into a control that is
    // being destroyed.
    FLink.OnDataChange = nullptr;
    FLink.OnUpdateData = nullptr;
    FLink.SetDataSource(nullptr);
}

void TNoteDBLineEdit::SetDataSource(TDataSource* ASource)
{
    FLink.SetDataSource(ASource);
    DataChange();
}

void TNoteDBLineEdit::DataChange()
{
    if (FLoading)
        return;
    TField* field = FLink.Field();
    const QString value = field ? field->AsString() : QString();
    // Equal text is left alone because setText() would move the cursor to the end and drop the
    // undo history.
    if (text() != value) {
        FLoading = true;
        setText(value);
        FLoading = false;
    }
}

void TNoteDBLineEdit::UpdateRecord()
{
    if (FLoading || isReadOnly())
        return;
    // The edit is marked as written before the comparison, so this also happens when the text
    // matches the field and nothing is stored.
    TUIUtils::MarkEditWritten(this);
    TField* field = FLink.Field();
    if (!field || field->AsString() == text())
        return;
    // A DataChange() raised by Edit() would put the old field value back into the box before
    // text() is read below, and the typed text would be lost.
    FLoading = true;
    if (TField* editable = EditableField(FLink))
        editable->SetAsString(text());
    FLoading = false;
}

// ----- TNoteDBImageComboBox

TNoteDBImageComboBox::TNoteDBImageComboBox(const QString& AFieldName, QWidget* AParent) : QComboBox(AParent)
{
    setProperty("DataField", AFieldName);
    FLink.SetFieldName(AFieldName);
    FLink.OnDataChange = [this] { DataChange(); };
    TUIUtils::ConnectGuarded(this, qOverload<int>(&QComboBox::activated), this, &TNoteDBImageComboBox::Chosen);
}

TNoteDBImageComboBox::~TNoteDBImageComboBox()
{
    FLink.OnDataChange = nullptr;
    FLink.SetDataSource(nullptr);
}

void TNoteDBImageComboBox::SetDataSource(TDataSource* ASource)
{
    FLink.SetDataSource(ASource);
    DataChange();
}

void TNoteDBImageComboBox::SetItems(const TXoImageComboItems& AItems)
{
    // Clearing and refilling moves the current index, for instance to the first item added. The
    // DataChange() at the end selects the field's value again, or nothing.
    FLoading = true;
    clear();
    TImagesForm* images = TImagesForm::Instance();
    for (const TXoImageComboItem& item : AItems.Items) {
        QIcon icon;
        // An image index outside the list, such as -1 or Count(), leaves the item with an empty
        // icon.
        if (images && item.ImageIndex >= 0 && item.ImageIndex < images->ilSmallMain()->Count())
            icon = images->ilSmallMain()->Icon(item.ImageIndex);
        addItem(icon, item.Description, QVariant::fromValue<qlonglong>(item.Value));
    }
    // Zero rows or fewer keeps the list's present limit.
    if (AItems.DropDownRows > 0)
        setMaxVisibleItems(AItems.DropDownRows);
    FLoading = false;
    DataChange();
}

void TNoteDBImageComboBox::showPopup()
{
    TUIUtils::FitDropDownToItems(this);
    QComboBox::showPopup();
}

void TNoteDBImageComboBox::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    setEnabled(!AValue);
}

void TNoteDBImageComboBox::DataChange()
{
    if (FLoading)
        return;
    TField* field = FLink.Field();
    // The value is wrapped as qlonglong because SetItems() stores the item data in that type. A
    // null field gives -1, as does a value without an item: with items 0, 1 and 2, a field of 7
    // selects nothing.
    const int index = field && !field->IsNull() ? findData(QVariant::fromValue<qlonglong>(field->AsInteger())) : -1;
    FLoading = true;
    setCurrentIndex(index);
    FLoading = false;
}

void TNoteDBImageComboBox::Chosen(int AIndex)
{
    if (FLoading || FReadOnly || AIndex < 0)
        return;
    const int value = static_cast<int>(itemData(AIndex).toLongLong());
    TField* field = FLink.Field();
    // Choosing the value already stored writes nothing. A null field counts as different from any
    // choice, so picking an item with value 0 is still written.
    if (!field || (!field->IsNull() && field->AsInteger() == value))
        return;
    FLoading = true;
    if (TField* editable = EditableField(FLink))
        editable->SetAsInteger(value);
    FLoading = false;
}

// ----- TNoteDBCheckBox

TNoteDBCheckBox::TNoteDBCheckBox(const QString& AFieldName, const QString& ACaption, QWidget* AParent)
    : QCheckBox(ACaption, AParent)
{
    setProperty("DataField", AFieldName);
    FLink.SetFieldName(AFieldName);
    FLink.OnDataChange = [this] { DataChange(); };
    // toggled is also sent when DataChange() calls setChecked(), so FLoading has to filter out
    // those changes.
    TUIUtils::ConnectGuarded(this, &QCheckBox::toggled, this, [this](bool AChecked) {
        if (FLoading)
            return;
        TField* field = FLink.Field();
        if (!field || (!field->IsNull() && field->AsBoolean() == AChecked))
            return;
        FLoading = true;
        if (TField* editable = EditableField(FLink))
            editable->SetAsBoolean(AChecked);
        FLoading = false;
    });
}

TNoteDBCheckBox::~TNoteDBCheckBox()
{
    FLink.OnDataChange = nullptr;
    FLink.SetDataSource(nullptr);
}

void TNoteDBCheckBox::SetDataSource(TDataSource* ASource)
{
    FLink.SetDataSource(ASource);
    DataChange();
}

void TNoteDBCheckBox::DataChange()
{
    if (FLoading)
        return;
    TField* field = FLink.Field();
    FLoading = true;
    // A missing or null field is shown as unchecked.
    setChecked(field && !field->IsNull() && field->AsBoolean());
    FLoading = false;
}

// ----- TNoteDBMemo

TNoteDBMemo::TNoteDBMemo(const QString& AFieldName, QWidget* AParent) : QPlainTextEdit(AParent)
{
    setProperty("DataField", AFieldName);
    FLink.SetFieldName(AFieldName);
    FLink.OnDataChange = [this] { DataChange(); };
    FLink.OnUpdateData = [this] { UpdateRecord(); };
    // textChanged is sent for setPlainText() as well as for typing, unlike the line edit's
    // textEdited, hence the extra FLoading check before the row is put into edit state.
    TUIUtils::ConnectGuarded(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoading && !isReadOnly())
            FLink.Edit();
    });
}

TNoteDBMemo::~TNoteDBMemo()
{
    FLink.OnDataChange = nullptr;
    FLink.OnUpdateData = nullptr;
    FLink.SetDataSource(nullptr);
}

void TNoteDBMemo::SetDataSource(TDataSource* ASource)
{
    FLink.SetDataSource(ASource);
    DataChange();
}

void TNoteDBMemo::DataChange()
{
    if (FLoading)
        return;
    TField* field = FLink.Field();
    const QString value = field ? field->AsString() : QString();
    // setPlainText() resets the cursor and the undo history, so it is called only for a different
    // text.
    if (toPlainText() != value) {
        FLoading = true;
        setPlainText(value);
        FLoading = false;
    }
}

void TNoteDBMemo::focusOutEvent(QFocusEvent* AEvent)
{
    // QPlainTextEdit has no editingFinished signal, so leaving the memo ends the edit here. Qt
    // calls this handler directly and not through ConnectGuarded, which is why the write is
    // wrapped in RunGuarded.
    QPlainTextEdit::focusOutEvent(AEvent);
    // a menu opened over the memo does not end the edit
    if (AEvent->reason() != Qt::PopupFocusReason)
        TUIUtils::RunGuarded([this] { UpdateRecord(); });
}

void TNoteDBMemo::UpdateRecord()
{
    if (FLoading || isReadOnly())
        return;
    TUIUtils::MarkEditWritten(this);
    TField* field = FLink.Field();
    if (!field || field->AsString() == toPlainText())
        return;
    FLoading = true;
    if (TField* editable = EditableField(FLink))
        editable->SetAsString(toPlainText());
    FLoading = false;
}

QMenu* FindEditorMenu(QWidget* AForm, const QString& AName)
{
    // findChild searches the whole tree below the form by object name; a null form gives nullptr.
    return AForm ? AForm->findChild<QMenu*>(AName) : nullptr;
}

#include "moc_NoteDBControls.cpp"
