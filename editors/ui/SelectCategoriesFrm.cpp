/*
 * Lets the user tick the categories of one record and maintain the list they are picked from,
 * through three modal dialogs that can open one from another. The ticks in the first dialog are
 * the working state: its summary text and the value written to the record on OK are both derived
 * from them. The manager edits only its list box and notes the differences in FAdded and FDeleted,
 * which go to TGlobalFileOptions on OK and are dropped on Cancel. After that OK the first dialog
 * reads the shared list again and merges it into its rows without losing ticks. List rows are
 * looked up by exact, case-sensitive name, so the code keeps each name to one row.
 */
#include "SelectCategoriesFrm.h"

#include "FileOptions.h"
#include "Format.h"
#include "InfoObject.h"
#include "UserRights.h"
#include "XoMultiLang.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCollator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// AName must be Latin-1 and becomes the object name. The parent owns the button.
QPushButton* MakeButton(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* button = new QPushButton(ACaption, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    // Qt makes push buttons in a dialog auto-default, so a focused one would take the Enter key.
    // With this off, Enter goes to the button marked with setDefault, if there is one.
    button->setAutoDefault(false);
    return button;
}

// The row has no parent until the caller adds it to a layout, which then owns it. The stretch at
// index 0 pushes both buttons to the right.
QHBoxLayout* OKCancelRow(QPushButton* AOK, QPushButton* ACancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(AOK);
    row->addWidget(ACancel);
    return row;
}

// A record's categories as stored: the text split at ", ", each once.
QStringList SplitCategories(const QString& AText)
{
    // Empty parts are skipped, so an empty text gives an empty list. "Home, Work, Home" gives Home
    // and Work, while "Home,Work" without the blank stays one name.
    QStringList result;
    for (const QString& item : AText.split(QStringLiteral(", "), Qt::SkipEmptyParts))
        if (!result.contains(item))
            result.append(item);
    return result;
}

// Keeps the first occurrence of each name and the order: Work, Home, Work becomes Work, Home. The
// dialogs find rows by name and stop at the first match, so a second row of the same name would be
// out of reach.
QStringList Unique(const QStringList& AList)
{
    QStringList result;
    for (const QString& item : AList)
        if (!result.contains(item))
            result.append(item);
    return result;
}

} // namespace

// The result can be empty, as for "," alone, and callers must test for that.
QString CleanCategoryName(const QString& AText)
{
    QString text;
    text.reserve(AText.size());
    for (QChar c : AText)
        if (c.category() != QChar::Other_Control && c != u',')
            text.append(c);
    // Trimming comes last because removing characters can expose blanks at the ends: " , Home"
    // first becomes two blanks and Home, then "Home". Blanks inside the name stay.
    return text.trimmed();
}

// ---------------------------------------------------------------------------------------------
// TSelectCategoriesForm

TSelectCategoriesForm::TSelectCategoriesForm(QWidget* AOwner, TInfoObject* AInfoObject)
    : TqvBaseForm(AOwner), FInfoObject(AInfoObject)
{
    setObjectName(QStringLiteral("SelectCategoriesForm"));
    setWindowTitle(QStringLiteral("Categories"));
    FlblCategories = new QLabel(QStringLiteral("Available categories:"), this);
    FlblCategories->setObjectName(QStringLiteral("lblCategories"));
    FlbCategories = new QListWidget(this);
    FlbCategories->setObjectName(QStringLiteral("lbCategories"));
    FlblCategories->setBuddy(FlbCategories);
    FlblSelectedCategories = new QLabel(QStringLiteral("Item belong to:"), this);
    FlblSelectedCategories->setObjectName(QStringLiteral("lblSelectedCategories"));
    FmmSelectedCategories = new QPlainTextEdit(this);
    FmmSelectedCategories->setObjectName(QStringLiteral("mmSelectedCategories"));
    // The text is derived from the ticks, so it must not be edited by hand.
    FmmSelectedCategories->setReadOnly(true);
    FmmSelectedCategories->setMaximumHeight(60);
    FbtnCategoryManager = MakeButton(this, "btnCategoryManager", QStringLiteral("Category List..."));
    FbtnOK = MakeButton(this, "btnOK", QStringLiteral("OK"));
    FbtnOK->setDefault(true);
    FbtnCancel = MakeButton(this, "btnCancel", QStringLiteral("Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FlblCategories);
    layout->addWidget(FlbCategories, 1);
    layout->addWidget(FlblSelectedCategories);
    layout->addWidget(FmmSelectedCategories);
    auto* buttons = OKCancelRow(FbtnOK, FbtnCancel);
    // Index 0 is before the stretch, so this button stands at the left edge, with OK and Cancel at
    // the right.
    buttons->insertWidget(0, FbtnCategoryManager);
    layout->addLayout(buttons);
    resize(360, 420);

    TUIUtils::ConnectGuarded(FbtnCategoryManager, &QPushButton::clicked, this,
                             &TSelectCategoriesForm::CategoryManagerClicked);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TSelectCategoriesForm::OKClicked);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // itemChanged comes from a click and from SetChecked alike, so the summary follows both.
    TUIUtils::ConnectGuarded(FlbCategories, &QListWidget::itemChanged, this, [this] { UpdateSelectedCategories(); });

    // Users without the right to edit categories can still tick existing ones, but have no way
    // into the manager from here.
    FbtnCategoryManager->setVisible(TUserRights::CanEditCategory());
    // 2. the shared list, each once, then the record's own that are missing
    if (TGlobalFileOptions* options = TGlobalFileOptions::Sole(false))
        FCategoryArray = Unique(options->CategoryArray());
    // Without a record nothing is ticked and only the shared list shows.
    const QStringList own = FInfoObject ? SplitCategories(FInfoObject->Categories()) : QStringList();
    {
        // AddCategory sets flags and check state on a row already in the list, and each of these
        // emits itemChanged. Blocking the signals avoids rebuilding the summary for every row.
        const QSignalBlocker blocker(FlbCategories);
        for (const QString& category : FCategoryArray)
            AddCategory(category, own.contains(category));
        // OK writes back just the ticked rows, so a record's category missing from the shared list
        // needs its own row or it would be lost. With Home and Work shared and a record holding
        // "Work, Old", the rows are Home unticked, Work ticked and Old ticked. Old does not enter
        // FCategoryArray.
        for (const QString& category : own)
            if (!FindCategory(category))
                AddCategory(category, true);
    }
    // The blocked signals left the summary empty, so it is filled once here.
    UpdateSelectedCategories();
}

TSelectCategoriesForm::~TSelectCategoriesForm() = default;

// The null check here is what lets OKClicked use FInfoObject without testing it.
bool TSelectCategoriesForm::Execute(TInfoObject* AInfoObject, QWidget* AOwner)
{
    if (!AInfoObject || !TUserRights::CanEditInfoObject(AInfoObject, true))
        return false;
    // The form is deleted on leaving this function, whatever the result, so anything needed from
    // it must be taken before.
    std::unique_ptr<TSelectCategoriesForm> form(
        TqvBaseForm::Create<TSelectCategoriesForm>(TUIUtils::GetOwner(AOwner), AInfoObject));
    return form->ShowModal() == mrOk;
}

// Appends a row without checking for the name; callers do that first where a duplicate is
// possible.
QListWidgetItem* TSelectCategoriesForm::AddCategory(const QString& ACategory, bool AChecked)
{
    auto* item = new QListWidgetItem(ACategory, FlbCategories);
    // These flags replace the default ones: the row can be ticked, but its text cannot be edited
    // in place.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Returns the first exact match or null. The list keeps ownership of the item.
QListWidgetItem* TSelectCategoriesForm::FindCategory(const QString& ACategory) const
{
    for (int i = 0; i < FlbCategories->count(); ++i)
        if (FlbCategories->item(i)->text() == ACategory)
            return FlbCategories->item(i);
    return nullptr;
}

// The result follows the rows, not the order stored in the record, so pressing OK can reorder a
// record's categories.
QStringList TSelectCategoriesForm::CheckedCategories() const
{
    QStringList result;
    for (int i = 0; i < FlbCategories->count(); ++i)
        if (FlbCategories->item(i)->checkState() == Qt::Checked)
            result.append(FlbCategories->item(i)->text());
    return result;
}

// An unknown name is ignored. A real change emits itemChanged, which refreshes the summary.
void TSelectCategoriesForm::SetChecked(const QString& ACategory, bool AChecked)
{
    if (QListWidgetItem* item = FindCategory(ACategory))
        item->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
}

// Uses the same ", " separator as the stored text, which is why category names must not contain
// commas.
void TSelectCategoriesForm::UpdateSelectedCategories()
{
    FmmSelectedCategories->setPlainText(CheckedCategories().join(QStringLiteral(", ")));
}

void TSelectCategoriesForm::CategoryManagerClicked()
{
    try {
        // Cancel in the manager leaves the shared list as it was, so the rows need no update.
        if (TCategoryManagerForm::Execute(this))
            SharedListChanged();
    } catch (...) {
        // Handled here so that the exception does not leave the slot; the dialog stays open with
        // its ticks.
        TUIUtils::HandleException(std::current_exception());
    }
}

// Compares the list as last read with the current one. If Home, Work, Club became Home, Sport
// while Work is ticked and Club is not, the Club row goes, Work stays and Sport is appended
// unticked, leaving Home, Work, Sport. Rows that came from the record alone are not in
// FCategoryArray, so the removal loop does not touch them.
void TSelectCategoriesForm::SharedListChanged()
{
    TGlobalFileOptions* options = TGlobalFileOptions::Sole(false);
    const QStringList newArray = options ? Unique(options->CategoryArray()) : QStringList();
    // Keeps the appended rows from refreshing the summary one by one; the call at the end does it
    // once.
    const QSignalBlocker blocker(FlbCategories);
    // 4. gone from the shared list: removed unless ticked; new ones appended
    for (const QString& category : FCategoryArray)
        if (!newArray.contains(category))
            if (QListWidgetItem* item = FindCategory(category); item && item->checkState() != Qt::Checked)
                delete item;
    for (const QString& category : newArray)
        if (!FindCategory(category))
            AddCategory(category, false);
    // The new list is the base for the next comparison. A ticked row that left the shared list is
    // no longer in it, so a later call keeps that row even if it has been unticked by then.
    FCategoryArray = newArray;
    UpdateSelectedCategories();
}

void TSelectCategoriesForm::OKClicked()
{
    try {
        // Edit mode has to be ensured before the record is changed. The dialog closes last, so a
        // failure in either call leaves it open.
        FInfoObject->EnsureEditMode();
        FInfoObject->SetCategories(CheckedCategories());
        done(mrOk);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------------
// TCategoryManagerForm

TCategoryManagerForm::TCategoryManagerForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("CategoryManagerForm"));
    setWindowTitle(QStringLiteral("Category List"));
    FlblNewCategory = new QLabel(QStringLiteral("New category:"), this);
    FlblNewCategory->setObjectName(QStringLiteral("lblNewCategory"));
    FedtNewCategory = new QLineEdit(this);
    FedtNewCategory->setObjectName(QStringLiteral("edtNewCategory"));
    FlblNewCategory->setBuddy(FedtNewCategory);
    FlbCategories = new QListWidget(this);
    FlbCategories->setObjectName(QStringLiteral("lbCategories"));
    // the action list alMain: its actions belong to the form
    FactAdd = new QAction(QStringLiteral("Add"), this);
    FactAdd->setObjectName(QStringLiteral("actAdd"));
    FactEdit = new QAction(QStringLiteral("Edit"), this);
    FactEdit->setObjectName(QStringLiteral("actEdit"));
    FactDelete = new QAction(QStringLiteral("Delete"), this);
    FactDelete->setObjectName(QStringLiteral("actDelete"));
    FbtnAdd = MakeButton(this, "btnAdd", FactAdd->text());
    FbtnEdit = MakeButton(this, "btnEdit", FactEdit->text());
    FbtnDelete = MakeButton(this, "btnDelete", FactDelete->text());
    // No button is made the default in this dialog, because Enter in the name field is wired to
    // Add.
    FbtnOK = MakeButton(this, "btnOK", QStringLiteral("OK"));
    FbtnCancel = MakeButton(this, "btnCancel", QStringLiteral("Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(FlblNewCategory, 0, 0, 1, 2);
    grid->addWidget(FedtNewCategory, 1, 0);
    grid->addWidget(FbtnAdd, 1, 1);
    // The list spans rows 2 to 4 beside Edit and Delete. Row 4 takes the spare height, which keeps
    // the two buttons at the top.
    grid->addWidget(FlbCategories, 2, 0, 3, 1);
    grid->addWidget(FbtnEdit, 2, 1);
    grid->addWidget(FbtnDelete, 3, 1);
    grid->setRowStretch(4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(OKCancelRow(FbtnOK, FbtnCancel));
    resize(360, 400);

    TUIUtils::ConnectGuarded(FactAdd, &QAction::triggered, this, &TCategoryManagerForm::AddExecute);
    TUIUtils::ConnectGuarded(FactEdit, &QAction::triggered, this, &TCategoryManagerForm::EditExecute);
    TUIUtils::ConnectGuarded(FactDelete, &QAction::triggered, this, &TCategoryManagerForm::DeleteExecute);
    // Buttons, Enter and double-click all trigger the actions, so each command has one handler.
    // Triggering a disabled action does nothing, so Enter with an empty name is harmless.
    TUIUtils::ConnectGuarded(FbtnAdd, &QPushButton::clicked, FactAdd, &QAction::trigger);
    TUIUtils::ConnectGuarded(FbtnEdit, &QPushButton::clicked, FactEdit, &QAction::trigger);
    TUIUtils::ConnectGuarded(FbtnDelete, &QPushButton::clicked, FactDelete, &QAction::trigger);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TCategoryManagerForm::OKClicked);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    TUIUtils::ConnectGuarded(FedtNewCategory, &QLineEdit::textChanged, this, &TCategoryManagerForm::UpdateActions);
    TUIUtils::ConnectGuarded(FedtNewCategory, &QLineEdit::returnPressed, FactAdd, &QAction::trigger);
    TUIUtils::ConnectGuarded(FlbCategories, &QListWidget::itemSelectionChanged, this,
                             &TCategoryManagerForm::UpdateActions);
    TUIUtils::ConnectGuarded(FlbCategories, &QListWidget::itemDoubleClicked, FactEdit, &QAction::trigger);
    for (QAction* action : {FactAdd, FactEdit, FactDelete})
        TUIUtils::ConnectGuarded(action, &QAction::enabledChanged, this, [this] {
            // A QAction does not pass its enabled state to a plain push button, so it is copied by
            // hand whenever any of the three changes.
            FbtnAdd->setEnabled(FactAdd->isEnabled());
            FbtnEdit->setEnabled(FactEdit->isEnabled());
            FbtnDelete->setEnabled(FactDelete->isEnabled());
        });

    // 1. the shared list, each name once
    if (TGlobalFileOptions* options = TGlobalFileOptions::Sole(false))
        FlbCategories->addItems(Unique(options->CategoryArray()));
    UpdateActions();
    // enabledChanged is emitted only on a real change, so the first states are copied directly.
    FbtnAdd->setEnabled(FactAdd->isEnabled());
    FbtnEdit->setEnabled(FactEdit->isEnabled());
    FbtnDelete->setEnabled(FactDelete->isEnabled());
}

TCategoryManagerForm::~TCategoryManagerForm() = default;

bool TCategoryManagerForm::Execute(QWidget* AOwner)
{
    std::unique_ptr<TCategoryManagerForm> form(TqvBaseForm::Create<TCategoryManagerForm>(TUIUtils::GetOwner(AOwner)));
    return form->ShowModal() == mrOk;
}

QStringList TCategoryManagerForm::Categories() const
{
    QStringList result;
    for (int i = 0; i < FlbCategories->count(); ++i)
        result.append(FlbCategories->item(i)->text());
    return result;
}

// Callers treat an empty result as no selection.
QString TCategoryManagerForm::SelectedCategory() const
{
    const QList<QListWidgetItem*> selected = FlbCategories->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// An unknown name leaves the selection as it is.
void TCategoryManagerForm::SelectCategory(const QString& ACategory)
{
    const int index = IndexOfCategory(ACategory);
    if (index >= 0)
        FlbCategories->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

// Exact, case-sensitive match; -1 when the name has no row.
int TCategoryManagerForm::IndexOfCategory(const QString& ACategory) const
{
    for (int i = 0; i < FlbCategories->count(); ++i)
        if (FlbCategories->item(i)->text() == ACategory)
            return i;
    return -1;
}

void TCategoryManagerForm::UpdateActions()
{
    // Tests the cleaned name, so input such as " , " does not enable Add.
    FactAdd->setEnabled(!CleanCategoryName(FedtNewCategory->text()).isEmpty());
    const bool selected = !FlbCategories->selectedItems().isEmpty();
    FactEdit->setEnabled(selected);
    FactDelete->setEnabled(selected);
}

void TCategoryManagerForm::RecordAdded(const QString& ACategory)
{
    if (!FAdded.contains(ACategory))
        FAdded.append(ACategory);
}

// The name leaves FAdded, so an entry added and then removed in the same session is not passed on
// as new. It enters FDeleted in either case: adding X and renaming it to Y ends with Y in FAdded
// and X in FDeleted.
void TCategoryManagerForm::RecordDeleted(const QString& ACategory)
{
    FAdded.removeAll(ACategory);
    if (!FDeleted.contains(ACategory))
        FDeleted.append(ACategory);
}

void TCategoryManagerForm::AddExecute()
{
    const QString category = CleanCategoryName(FedtNewCategory->text());
    if (category.isEmpty())
        return;
    // A name already in the list is not recorded or added again; its row is just selected.
    if (IndexOfCategory(category) < 0) {
        if (!FAdded.contains(category))
            RecordAdded(category);
        FlbCategories->addItem(category);
    }
    SelectCategory(category);
    // Clearing the field makes it ready for the next name and disables Add.
    FedtNewCategory->clear();
    UpdateActions();
}

void TCategoryManagerForm::EditExecute()
{
    try {
        const QString oldName = SelectedCategory();
        if (oldName.isEmpty())
            return;
        // Goes in as the old name to show and is overwritten only when the dialog returns true.
        QString newName = oldName;
        if (!TEditCategoryForm::Execute(newName, this))
            return;
        // A rename is recorded as one deletion and one addition.
        RecordDeleted(oldName);
        RecordAdded(newName);
        // The old row is removed and the new name goes to the end, so a renamed entry changes
        // place. If the new name already has a row, the two merge: renaming Job to an existing
        // Work leaves the one Work row. takeItem hands over ownership, hence the delete.
        delete FlbCategories->takeItem(IndexOfCategory(oldName));
        if (IndexOfCategory(newName) < 0)
            FlbCategories->addItem(newName);
        SelectCategory(newName);
        UpdateActions();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TCategoryManagerForm::DeleteExecute()
{
    const QString category = SelectedCategory();
    if (category.isEmpty())
        return;
    if (!TMsgBoxUtils::ShowYesNo(Format(TXoRSStore::Sole()->QueryDeleteFmt(), category), TMsgBoxResult::mbrYes, this))
        return;
    RecordDeleted(category);
    delete FlbCategories->takeItem(IndexOfCategory(category));
    // Edit and Delete depend on what is selected once the row is gone.
    UpdateActions();
}

void TCategoryManagerForm::OKClicked()
{
    try {
        TGlobalFileOptions* options = TGlobalFileOptions::Sole();
        // Hands over the differences, not the whole list box. The dialog closes only after Save
        // returns, so an exception keeps it open.
        options->ModifyCategories(FAdded, FDeleted);
        options->Save(false);
        done(mrOk);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------------
// TEditCategoryForm

TEditCategoryForm::TEditCategoryForm(QWidget* AOwner, const QString& AOldName) : TqvBaseForm(AOwner), FOldName(AOldName)
{
    setObjectName(QStringLiteral("EditCategoryForm"));
    setWindowTitle(QStringLiteral("Edit Category"));
    FlblOldNameTitle = new QLabel(QStringLiteral("Old name:"), this);
    FlblOldNameTitle->setObjectName(QStringLiteral("lblOldNameTitle"));
    FstOldName = new QLabel(AOldName, this);
    FstOldName->setObjectName(QStringLiteral("stOldName"));
    // Without this QLabel would guess the format, and a name that looks like markup would be
    // rendered instead of shown as typed.
    FstOldName->setTextFormat(Qt::PlainText);
    FlblNewNameTitle = new QLabel(QStringLiteral("New name:"), this);
    FlblNewNameTitle->setObjectName(QStringLiteral("lblNewNameTitle"));
    // The field starts empty rather than with the old name, so OK without typing is refused.
    FedtNewName = new QLineEdit(this);
    FedtNewName->setObjectName(QStringLiteral("edtNewName"));
    FedtNewName->setMinimumWidth(220);
    FlblNewNameTitle->setBuddy(FedtNewName);
    FbtnOK = MakeButton(this, "btnOK", QStringLiteral("OK"));
    FbtnOK->setDefault(true);
    FbtnCancel = MakeButton(this, "btnCancel", QStringLiteral("Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(FlblOldNameTitle, 0, 0);
    grid->addWidget(FstOldName, 0, 1);
    grid->addWidget(FlblNewNameTitle, 1, 0);
    grid->addWidget(FedtNewName, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(OKCancelRow(FbtnOK, FbtnCancel));
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TEditCategoryForm::OKClicked);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    FedtNewName->setFocus();
}

TEditCategoryForm::~TEditCategoryForm() = default;

bool TEditCategoryForm::Execute(QString& ACategory, QWidget* AOwner)
{
    std::unique_ptr<TEditCategoryForm> form(
        TqvBaseForm::Create<TEditCategoryForm>(TUIUtils::GetOwner(AOwner), ACategory));
    if (form->ShowModal() != mrOk)
        return false;
    // Reached only after OK with a changed name; on the other path ACategory keeps its value.
    ACategory = form->NewName();
    return true;
}

QString TEditCategoryForm::NewName() const
{
    return CleanCategoryName(FedtNewName->text());
}

void TEditCategoryForm::OKClicked()
{
    const QString name = NewName();
    if (name.isEmpty()) {
        // Removes leftovers that clean to nothing, such as blanks or a comma. The dialog stays
        // open with the focus back in the field.
        FedtNewName->clear();
        TMsgBoxUtils::ShowInfo(Format(TqvRSStore::Sole()->FieldCannotBeNullFmt(), TqvRSStore::Sole()->Name()), this);
        FedtNewName->setFocus();
        return;
    }
    // case-sensitive: "work" to "Work" is a change
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // An unchanged name closes the dialog as Cancel, so the manager records nothing. With the old
    // name Work, typing "Work " is cleaned to the same name and counts as unchanged.
    done(collator.compare(name, FOldName) != 0 ? mrOk : mrCancel);
}

#include "moc_SelectCategoriesFrm.cpp"
