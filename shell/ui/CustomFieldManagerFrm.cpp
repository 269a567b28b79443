/*
 * Lists one record kind's custom fields and turns button presses into calls on the shared
 * TCustomFieldManager. The record kind chosen in the combo box decides what FillFieldList loads,
 * and the selected row supplies the column name that the edit, delete and move handlers pass on. A
 * handler that goes through with its change sets FModified and then rebuilds the list from the
 * manager. UpdateActions derives the enabled states from the selected row, and the buttons copy
 * them from their actions. Changes reach the manager at once, so closing the dialog neither saves
 * nor discards anything.
 */
#include "CustomFieldManagerFrm.h"

#include "CustomFields.h"
#include "EditCustomFieldFrm.h"
#include "Format.h"
#include "XoMultiLang.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The column name a row carries.
constexpr int DBFieldNameRole = Qt::UserRole;

} // namespace

TCustomFieldManagerForm::TCustomFieldManagerForm(QWidget* AOwner, int32_t ADefaultInfoTypeID) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("CustomFieldManagerForm"));
    setWindowTitle(QStringLiteral("Custom Field Management"));

    FcbInfoType = new QComboBox(this);
    FcbInfoType->setObjectName(QStringLiteral("cbInfoType"));
    FlvCustomFields = new QTreeWidget(this);
    FlvCustomFields->setObjectName(QStringLiteral("lvCustomFields"));
    FlvCustomFields->setRootIsDecorated(false);
    FlvCustomFields->setSelectionMode(QAbstractItemView::SingleSelection);
    FlvCustomFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlvCustomFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlvCustomFields->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Field Type")});
    FlvCustomFields->header()->resizeSection(0, 220);
    TUIUtils::KeepSelectionVisibleWhenInactive(FlvCustomFields);

    // Wraps a member function as a named action whose code runs through the shared reporting
    // helper; UpdateActions is handed over as the second callback.
    auto action = [this](const char* AName, const char* ACaption, void (TCustomFieldManagerForm::*AHandler)()) {
        return TUIUtils::MakeReportingAction(
            this, QString::fromLatin1(AName), QString::fromLatin1(ACaption), [this, AHandler] { (this->*AHandler)(); },
            [this] { UpdateActions(); });
    };
    FactAdd = action("actAdd", "&Add...", &TCustomFieldManagerForm::AddClick);
    FactEdit = action("actEdit", "&Edit...", &TCustomFieldManagerForm::EditClick);
    FactDelete = action("actDelete", "&Delete", &TCustomFieldManagerForm::DeleteClick);
    FactMoveUp = action("actMoveUp", "Move &Up", &TCustomFieldManagerForm::MoveUpClick);
    FactMoveDown = action("actMoveDown", "&Move Down", &TCustomFieldManagerForm::MoveDownClick);
    FactClose = new QAction(QStringLiteral("&Close"), this);
    FactClose->setObjectName(QStringLiteral("actClose"));
    TUIUtils::ConnectGuarded(FactClose, &QAction::triggered, this, [this] { done(mrCancel); });

    auto* buttons = new QVBoxLayout;
    for (QAction* each : {FactAdd, FactEdit, FactDelete, FactMoveUp, FactMoveDown, FactClose}) {
        auto* button = new QPushButton(each->text(), this);
        // Swaps the three-letter prefix, so "actAdd" gives "btnAdd".
        button->setObjectName(QStringLiteral("btn") + each->objectName().mid(3));
        // In a dialog Qt makes push buttons candidates for the Enter key; this keeps Enter from
        // pressing one of them.
        button->setAutoDefault(false);
        TUIUtils::ConnectGuarded(button, &QPushButton::clicked, each, &QAction::trigger);
        // The action is the single source of caption and enabled state. Code elsewhere changes
        // only the action, and its changed signal carries the new state to the button.
        TUIUtils::ConnectGuarded(each, &QAction::changed, button, [button, each] {
            button->setText(each->text());
            button->setEnabled(each->isEnabled());
        });
        // The stretch goes in before Close, which sets that button apart at the bottom of the
        // column.
        if (each == FactClose)
            buttons->addStretch(1);
        buttons->addWidget(button);
    }
    auto* list = new QVBoxLayout;
    list->addWidget(FcbInfoType);
    list->addWidget(FlvCustomFields, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(buttons);
    resize(460, 340);

    // The combo box is filled before its signal is connected, so the first list load is the
    // explicit call below and not a side effect of filling.
    FillCustomFieldInfoTypeCombo(FcbInfoType, ADefaultInfoTypeID);
    FillFieldList();
    UpdateActions();
    TUIUtils::ConnectGuarded(FcbInfoType, &QComboBox::currentIndexChanged, this, [this] {
        FillFieldList();
        UpdateActions();
    });
    TUIUtils::ConnectGuarded(FlvCustomFields, &QTreeWidget::itemSelectionChanged, this, &TCustomFieldManagerForm::UpdateActions);
    // A double click goes through the action, so it obeys the same enabled state as the button.
    TUIUtils::ConnectGuarded(FlvCustomFields, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (FactEdit->isEnabled())
            FactEdit->trigger();
    });
}

TCustomFieldManagerForm::~TCustomFieldManagerForm() = default;

// The result comes from FModified, not from the modal result: Close ends with mrCancel even after
// fields were changed. The flag is read before the unique_ptr destroys the form.
bool TCustomFieldManagerForm::Execute(QWidget* AOwner, int32_t ADefaultInfoTypeID)
{
    std::unique_ptr<TCustomFieldManagerForm> form(
        TqvBaseForm::Create<TCustomFieldManagerForm>(TUIUtils::GetOwner(AOwner), ADefaultInfoTypeID));
    form->ShowModal();
    return form->Modified();
}

int32_t TCustomFieldManagerForm::SelectedInfoTypeID() const
{
    return FcbInfoType->currentData().toInt();
}

QString TCustomFieldManagerForm::SelectedDBFieldName() const
{
    const QList<QTreeWidgetItem*> selected = FlvCustomFields->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, DBFieldNameRole).toString();
}

void TCustomFieldManagerForm::SelectField(const QString& ADBFieldName)
{
    // Clearing the selection alone would leave a current item behind, so both are reset. An empty
    // or unknown name then ends with no row selected.
    FlvCustomFields->clearSelection();
    FlvCustomFields->setCurrentItem(nullptr);
    if (ADBFieldName.isEmpty())
        return;
    for (int i = 0; i < FlvCustomFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FlvCustomFields->topLevelItem(i);
        if (item->data(0, DBFieldNameRole).toString() == ADBFieldName) {
            FlvCustomFields->setCurrentItem(item);
            item->setSelected(true);
            FlvCustomFields->scrollToItem(item);
            return;
        }
    }
}

void TCustomFieldManagerForm::UpdateActions()
{
    const QList<QTreeWidgetItem*> selected = FlvCustomFields->selectedItems();
    // Row -1 stands for no selection and disables all four actions. With three rows, row 0 can
    // only move down and row 2 only up; a single row can do neither. Moving down also needs the
    // row >= 0 test, because -1 < 2 would otherwise enable it.
    const int row = selected.isEmpty() ? -1 : FlvCustomFields->indexOfTopLevelItem(selected.first());
    const int count = FlvCustomFields->topLevelItemCount();
    FactEdit->setEnabled(row >= 0);
    FactDelete->setEnabled(row >= 0);
    FactMoveUp->setEnabled(row > 0);
    FactMoveDown->setEnabled(row >= 0 && row < count - 1);
}

void TCustomFieldManagerForm::FillFieldList()
{
    // The name must be read before clear() destroys the rows. Selecting by name afterwards keeps
    // the same field selected even when its position or title has changed.
    const QString selected = SelectedDBFieldName();
    FlvCustomFields->clear();
    for (TCustomFieldInfo* field : TCustomFieldManager::Sole()->GetFields(SelectedInfoTypeID())) {
        auto* item = new QTreeWidgetItem(FlvCustomFields);
        item->setText(0, field->FieldTitle());
        item->setText(1, TCustomFieldManager::GetFieldTypeName(field->FieldType()));
        item->setData(0, DBFieldNameRole, field->DBFieldName());
    }
    SelectField(selected);
}

void TCustomFieldManagerForm::AddClick()
{
    if (!TEditCustomFieldForm::Execute(this, SelectedInfoTypeID(), QString()))
        return;
    FModified = true;
    FillFieldList();
    // Runs after the refill because the new field has no row before it. It replaces the old
    // selection that FillFieldList has just restored.
    if (TCustomFieldInfo* added = TCustomFieldManager::Sole()->GetLastAddedField())
        SelectField(added->DBFieldName());
}

void TCustomFieldManagerForm::EditClick()
{
    const QString column = SelectedDBFieldName();
    if (column.isEmpty())
        return;
    if (!TEditCustomFieldForm::Execute(this, SelectedInfoTypeID(), column))
        return;
    FModified = true;
    FillFieldList();
}

void TCustomFieldManagerForm::DeleteClick()
{
    const QList<QTreeWidgetItem*> selected = FlvCustomFields->selectedItems();
    if (selected.isEmpty())
        return;
    // Copied out of the row, since the refill below deletes the item. Once the column is gone, the
    // refill finds no match and leaves nothing selected.
    const QString column = selected.first()->data(0, DBFieldNameRole).toString();
    if (!TMsgBoxUtils::ShowYesNo(Format(TXoRSStore::Sole()->QueryDeleteFmt(), selected.first()->text(0)),
                                 TMsgBoxResult::mbrYes, this))
        return;
    TCustomFieldManager::Sole()->Delete(SelectedInfoTypeID(), column);
    FModified = true;
    FillFieldList();
}

void TCustomFieldManagerForm::MoveUpClick()
{
    const QString column = SelectedDBFieldName();
    if (column.isEmpty())
        return;
    // Only a missing selection is checked here; the limit at the top row is kept by UpdateActions
    // disabling the action. The moved field stays selected after the refill, so repeated clicks
    // carry the same field further.
    TCustomFieldManager::Sole()->MoveUp(SelectedInfoTypeID(), column);
    FModified = true;
    FillFieldList();
}

void TCustomFieldManagerForm::MoveDownClick()
{
    const QString column = SelectedDBFieldName();
    if (column.isEmpty())
        return;
    // Mirrors MoveUpClick, with the last row as the limit kept by UpdateActions.
    TCustomFieldManager::Sole()->MoveDown(SelectedInfoTypeID(), column);
    FModified = true;
    FillFieldList();
}

#include "moc_CustomFieldManagerFrm.cpp"
