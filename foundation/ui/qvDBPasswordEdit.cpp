/*
 * Joins a line edit and a drop-down button into one box bound to a field. Field changes reach the
 * line through DataChange, and finished edits go back through UpdateRecord. The button runs Popup,
 * which creates the generator form once and then reuses it; PopupOK sends its password to the
 * field, or to the line when the field can't be edited. The generator's options are loaded with
 * the form and saved by the destructor.
 */
#include "qvDBPasswordEdit.h"

#include "qvPasswordGeneratorFrm.h"
#include "qvUIUtils.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TqvDBPasswordEdit::TqvDBPasswordEdit(QWidget* AParent) : QWidget(AParent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FEdit->setEchoMode(QLineEdit::Password);
    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("PopupButton"));
    FButton->setArrowType(Qt::DownArrow);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);
    // The box takes the focus as its line does (a label's letter, Tab), and
    // hands it to the line.
    setFocusPolicy(FEdit->focusPolicy());
    setFocusProxy(FEdit);
    TUIUtils::ConnectGuarded(FButton, &QToolButton::clicked, this, &TqvDBPasswordEdit::Popup);
    // Qt signals this on Enter or when the line loses the focus, so typing doesn't write to the
    // field at each key.
    TUIUtils::ConnectGuarded(FEdit, &QLineEdit::editingFinished, this, [this] { UpdateRecord(); });
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnUpdateData = [this] { UpdateRecord(); };
}

TqvDBPasswordEdit::~TqvDBPasswordEdit()
{
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
    // Without a form the generator was never opened, and there are no options to save.
    if (FPasswordGeneratorForm)
        SavePasswordGeneratorOptions(FPasswordGeneratorForm->Options());
}

void TqvDBPasswordEdit::SetDataField(const QString& AValue)
{
    FDataLink.SetFieldName(AValue);
    DataChange();
}

void TqvDBPasswordEdit::SetDataSource(TDataSource* AValue)
{
    FDataLink.SetDataSource(AValue);
    DataChange();
}

void TqvDBPasswordEdit::SetHidePassword(bool AValue)
{
    FHidePassword = AValue;
    FEdit->setEchoMode(AValue ? QLineEdit::Password : QLineEdit::Normal);
    // A form not made yet needs nothing here, as Popup sets its echo mode before showing it.
    if (FPasswordGeneratorForm)
        FPasswordGeneratorForm->edtPassword()->setEchoMode(FEdit->echoMode());
}

void TqvDBPasswordEdit::SetReadOnly(bool AValue)
{
    FEdit->setReadOnly(AValue);
    FButton->setEnabled(!AValue);
}

void TqvDBPasswordEdit::DataChange()
{
    // (a value the box already shows is not shown again: the box keeps its
    // undo steps)
    TField* field = FDataLink.Field();
    const QString value = field ? field->AsString() : QString();
    if (FEdit->text() != value) {
        // While this is set UpdateRecord returns at once, so text coming from the field isn't
        // written back to it.
        FReading = true;
        FEdit->setText(value);
        FReading = false;
    }
}

void TqvDBPasswordEdit::UpdateRecord()
{
    // only a change of the user's (typed, dropped, pasted, undone) is written
    if (FReading || !TUIUtils::EditPending(FEdit))
        return;
    TUIUtils::MarkEditWritten(FEdit);
    TField* field = FDataLink.Field();
    // The text is compared before Edit is called, so an edit that ends with the field's own text
    // leaves the record out of edit mode.
    if (field && field->AsString() != FEdit->text() && FDataLink.Edit())
        field->SetAsString(FEdit->text());
}

void TqvDBPasswordEdit::CreatePasswordGeneratorForm()
{
    FPasswordGeneratorForm =
        TqvBaseForm::Create<TqvPasswordGeneratorForm>(this, true, LoadPasswordGeneratorOptions());
    FPasswordGeneratorForm->setObjectName(QStringLiteral("PasswordGeneratorPopup"));
    // Qt::Popup makes the form a window of its own that closes on a click outside it.
    FPasswordGeneratorForm->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    FPasswordGeneratorForm->btnOK()->setDefault(false);
    // Auto-default has to go as well, since a dialog can make such a button its default again when
    // it gets the focus.
    FPasswordGeneratorForm->btnOK()->setAutoDefault(false);
    // Removes the form's own reactions to both buttons, so that a click runs just the handlers
    // connected below.
    disconnect(FPasswordGeneratorForm->btnOK(), nullptr, FPasswordGeneratorForm, nullptr);
    disconnect(FPasswordGeneratorForm->btnCancel(), nullptr, FPasswordGeneratorForm, nullptr);
    TUIUtils::ConnectGuarded(FPasswordGeneratorForm->btnOK(), &QPushButton::clicked, this, &TqvDBPasswordEdit::PopupOK);
    TUIUtils::ConnectGuarded(FPasswordGeneratorForm->btnCancel(), &QPushButton::clicked, this, &TqvDBPasswordEdit::PopupCancel);
}

void TqvDBPasswordEdit::Popup()
{
    // Popup is public and can be called while the button is disabled, hence the check here too.
    if (FEdit->isReadOnly())
        return;
    if (!FPasswordGeneratorForm)
        CreatePasswordGeneratorForm();
    // a hidden password stays hidden in the generator's box too
    FPasswordGeneratorForm->edtPassword()->setEchoMode(FHidePassword ? QLineEdit::Password : QLineEdit::Normal);
    // With an empty box the generator keeps the text it already has.
    if (!FEdit->text().isEmpty())
        FPasswordGeneratorForm->edtPassword()->setText(FEdit->text());
    FPasswordGeneratorForm->adjustSize();
    // Puts the form's top left corner at the box's bottom left: a box 24 high at screen position
    // (200, 100) gives (200, 124).
    FPasswordGeneratorForm->move(mapToGlobal(QPoint(0, height())));
    FPasswordGeneratorForm->show();
}

void TqvDBPasswordEdit::PopupOK()
{
    const QString password = FPasswordGeneratorForm ? FPasswordGeneratorForm->Password() : QString();
    // With no password, OK does nothing and the generator stays open.
    if (password.isEmpty())
        return;
    if (FPasswordGeneratorForm)
        FPasswordGeneratorForm->hide();
    TField* field = FDataLink.Field();
    if (field && FDataLink.Edit())
        field->SetAsString(password);
    else
        FEdit->setText(password);
}

void TqvDBPasswordEdit::PopupCancel()
{
    // The form is hidden, not deleted, so its settings are there for the next pop-up.
    if (FPasswordGeneratorForm)
        FPasswordGeneratorForm->hide();
}

#include "moc_qvDBPasswordEdit.cpp"
