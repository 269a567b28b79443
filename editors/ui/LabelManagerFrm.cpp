/*
 * Runs a modal dialog that edits the labels of one class. FLabelObjectList owns the label objects,
 * the list widget shows those that are neither deleted nor of the default type, and an id in each
 * item ties the two together. Commands save a copy of an object or call the mapper; the Domain
 * handlers then put the fresh object into FLabelObjectList and adjust its item. FFilling keeps the
 * code's own item changes from being taken for typed names. The constructor fills the list before
 * it connects the list's signals and registers as observer.
 */
#include "LabelManagerFrm.h"

#include "EventTaskLabelMapperBase.h"
#include "Format.h"
#include "XoDBFileBase.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "qvColorImageList.h"
#include "qvConnection.h"
#include "qvDialogs.h"
#include "qvDomainNotificationMgr.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Items carry the label's id and not a pointer, because ReplaceObject swaps the object behind an
// id whenever the label is saved.
constexpr int LabelIDRole = Qt::UserRole;
constexpr int LabelOrderRole = Qt::UserRole + 1;

// A list item that sorts by the order of its label.
class TLabelListItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // Takes the place of the default comparison by text and is what sortItems calls. An item
    // without the role would count as order 0.
    bool operator<(const QListWidgetItem& AOther) const override
    {
        return data(LabelOrderRole).toInt() < AOther.data(LabelOrderRole).toInt();
    }
};

} // namespace

// With a null label class the title stays blank, the list stays empty and no observer is
// registered.
TLabelManagerForm::TLabelManagerForm(QWidget* AOwner, TEventTaskLabelBaseClass ALabelClass)
    : TqvBaseForm(AOwner), FLabelClass(ALabelClass)
{
    setObjectName(QStringLiteral("LabelManagerForm"));
    setWindowTitle(FLabelClass ? FLabelClass->GetLabelManagerCaption() : QString());

    auto* label = new QLabel(QStringLiteral("&Labels:"), this);
    label->setObjectName(QStringLiteral("lblLabels"));
    FlvLabels = new QListWidget(this);
    FlvLabels->setObjectName(QStringLiteral("lvLabels"));
    FlvLabels->setSelectionMode(QAbstractItemView::SingleSelection);
    FlvLabels->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlvLabels->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    FlvLabels->setIconSize(QSize(16, 16));
    FlvLabels->setFixedSize(237, 353);
    TUIUtils::KeepSelectionVisibleWhenInactive(FlvLabels);
    label->setBuddy(FlvLabels);
    FilMain = new TqvColorImageList(this);

    // Takes the handler as a member pointer, so that each action below needs one line; the inner
    // lambda calls it on this form.
    auto action = [this](const char* AName, const char* ACaption, void (TLabelManagerForm::*AHandler)()) {
        return TUIUtils::MakeReportingAction(
            this, QString::fromLatin1(AName), QString::fromLatin1(ACaption), [this, AHandler] { (this->*AHandler)(); },
            [this] { lvLabelsChange(); });
    };
    FactAdd = action("actAdd", "&Add", &TLabelManagerForm::actAddExecute);
    FactDelete = action("actDelete", "&Delete", &TLabelManagerForm::actDeleteExecute);
    FactChangeColor = action("actChangeColor", "Change &Color...", &TLabelManagerForm::actChangeColorExecute);
    FactChangeName = action("actChangeName", "Change &Name", &TLabelManagerForm::actChangeNameExecute);
    FactMoveUp = action("actMoveUp", "Move &Up", &TLabelManagerForm::actMoveUpExecute);
    FactMoveDown = action("actMoveDown", "Move Do&wn", &TLabelManagerForm::actMoveDownExecute);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 20, 0, 0);
    buttons->setSpacing(7);
    for (QAction* each : {FactAdd, FactDelete, FactChangeColor, FactChangeName, FactMoveUp, FactMoveDown}) {
        auto* button = new QPushButton(each->text(), this);
        // Drops the leading "act" of the action's name, so "actAdd" gives "btnAdd".
        button->setObjectName(QStringLiteral("btn") + each->objectName().mid(3));
        button->setAutoDefault(false);
        // 101 is the least width: a caption that needs 130 gets 130, one that needs 60 gets 101.
        button->setMinimumWidth(std::max(101, button->sizeHint().width()));
        button->setFixedHeight(25);
        TUIUtils::ConnectGuarded(button, &QPushButton::clicked, each, &QAction::trigger);
        // The button mirrors its action. When lvLabelsChange enables or disables an action,
        // QAction emits changed and the button follows.
        TUIUtils::ConnectGuarded(each, &QAction::changed, button, [button, each] {
            button->setText(each->text());
            button->setEnabled(each->isEnabled());
        });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    FbtnClose = new QPushButton(QStringLiteral("Cl&ose"), this);
    FbtnClose->setObjectName(QStringLiteral("btnClose"));
    FbtnClose->setAutoDefault(false);
    FbtnClose->setMinimumWidth(101);
    FbtnClose->setFixedHeight(25);
    TUIUtils::ConnectGuarded(FbtnClose, &QPushButton::clicked, this, [this] { done(mrClose); });
    buttons->addWidget(FbtnClose);

    auto* list = new QVBoxLayout;
    list->addWidget(label);
    list->addWidget(FlvLabels, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 19, 19);
    layout->setSpacing(19);
    layout->addLayout(list);
    layout->addLayout(buttons);
    // at least the designed size; wider where the buttons' captions need it
    const QSize hint = sizeHint();
    // Must run after all buttons are in the layout, since the hint is computed from them. A hint
    // of 420 by 380 gives a dialog of 420 by 404.
    setFixedSize(std::max(388, hint.width()), std::max(404, hint.height()));

    // the context menu of the list
    FLabelListPopupMenu = new QMenu(this);
    FLabelListPopupMenu->setObjectName(QStringLiteral("LabelListPopupMenu"));
    for (QAction* each : {FactChangeColor, FactChangeName, FactMoveUp, FactMoveDown, FactDelete})
        FLabelListPopupMenu->addAction(each);
    FlvLabels->setContextMenuPolicy(Qt::CustomContextMenu);
    TUIUtils::ConnectGuarded(FlvLabels, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        FLabelListPopupMenu->popup(FlvLabels->viewport()->mapToGlobal(APos));
    });

    // every row of the table, deleted ones included, in the order of the lists
    if (FLabelClass) {
        IDataSetSourcePtr rows = TXoDataGateway::FindAll(FLabelClass->GetTableName(), TqvDataSetType::dstReader,
                                                         QStringLiteral("C_ID"), QStringLiteral("C_Order"));
        TDataSet* dataSet = rows->DataSet();
        TField& idField = dataSet->FieldByName(QStringLiteral("C_ID"));
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            // Only the id is read from the row; the object is created from it. The cast on the
            // next line relies on DomainClass() creating objects derived from TEventTaskLabelBase,
            // and release() hands the ownership on to the list.
            TDomainObjectPtr<> object = FLabelClass->DomainClass()->Create(idField.AsInteger(), false);
            FLabelObjectList.emplace_back(static_cast<TEventTaskLabelBase*>(object.release()));
        }
    }
    FlvLabels->setUpdatesEnabled(false);
    // No sorting is needed here, as the rows were read by C_Order and AddItem appends. Deleted and
    // default labels stay in FLabelObjectList without an item.
    for (const auto& each : FLabelObjectList)
        if (!each->DeletedFlag() && each->LabelType() != FLabelClass->GetDefaultLabelType())
            AddItem(each.get());
    FlvLabels->setUpdatesEnabled(true);
    lvLabelsChange();

    TUIUtils::ConnectGuarded(FlvLabels, &QListWidget::itemSelectionChanged, this, &TLabelManagerForm::lvLabelsChange);
    // Qt emits itemChanged for any change of an item's data, an icon or a role included, hence the
    // test of FFilling. Exceptions are caught here so that the action states are refreshed even
    // after a failed save.
    TUIUtils::ConnectGuarded(FlvLabels, &QListWidget::itemChanged, this, [this](QListWidgetItem* AItem) {
        if (FFilling)
            return;
        try {
            lvLabelsEdited(AItem, AItem->text());
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
        lvLabelsChange();
    });
    // Comes last, so that a notification finds the list and the actions complete.
    RegisterObserver(true);
}

TLabelManagerForm::~TLabelManagerForm()
{
    // An exception leaving a destructor would end the program. Catching it here also makes sure
    // that the observer is still unregistered below.
    try {
        if (FLabelObjectsModified && FLabelClass) {
            // the other clients of the file reload their labels on this event
            TXoDBFileBase* file = TXoDBFileBase::Sole(false);
            // Without an active file and a connection there is nothing to post through, and the
            // event is skipped.
            if (file && file->Active() && file->Conn())
                file->Conn()->ExecuteStoredProc(
                    QStringLiteral("P_PostEvent"),
                    {FLabelClass->DomainClass()->GetTableNameWithoutPrefix(), 0, 0});
        }
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    RegisterObserver(false);
}

void TLabelManagerForm::Execute(TEventTaskLabelBaseClass ALabelClass, QWidget* AOwner)
{
    std::unique_ptr<TLabelManagerForm> form(
        TqvBaseForm::Create<TLabelManagerForm>(TUIUtils::GetOwner(AOwner), ALabelClass));
    // Returns when the dialog is closed. The form is then destroyed with the unique_ptr, and its
    // destructor is what posts the event to the other clients.
    form->ShowModal();
}

// The constructor calls this with true and the destructor with false, so the same three
// subscriptions are made and undone. Without a label class it does nothing.
void TLabelManagerForm::RegisterObserver(bool ARegister)
{
    if (!FLabelClass)
        return;
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole();
    mgr->InsertNotification(this, FLabelClass->DomainClass(), ARegister);
    mgr->UpdateNotification(this, FLabelClass->DomainClass(), ARegister);
    mgr->DeleteNotification(this, FLabelClass->DomainClass(), ARegister);
}

// The object belongs to FLabelObjectList. The pointer dies when ReplaceObject or RemoveObject
// handles the same id, so do not use it after a Save of that label; look it up again.
TEventTaskLabelBase* TLabelManagerForm::LabelObjectByID(int32_t AID) const
{
    for (const auto& each : FLabelObjectList)
        if (each->Key() == AID)
            return each.get();
    return nullptr;
}

TEventTaskLabelBase* TLabelManagerForm::LabelOfItem(const QListWidgetItem* AItem) const
{
    return AItem ? LabelObjectByID(AItem->data(LabelIDRole).toInt()) : nullptr;
}

TEventTaskLabelBase* TLabelManagerForm::SelectedLabel() const
{
    const QList<QListWidgetItem*> selected = FlvLabels->selectedItems();
    return selected.isEmpty() ? nullptr : LabelOfItem(selected.first());
}

QListWidgetItem* TLabelManagerForm::ItemOfLabel(int32_t AID) const
{
    for (int i = 0; i < FlvLabels->count(); ++i)
        if (FlvLabels->item(i)->data(LabelIDRole).toInt() == AID)
            return FlvLabels->item(i);
    return nullptr;
}

TIntegerDynArray TLabelManagerForm::ListedLabelIDs() const
{
    TIntegerDynArray result;
    for (int i = 0; i < FlvLabels->count(); ++i)
        result.append(FlvLabels->item(i)->data(LabelIDRole).toInt());
    return result;
}

// An id without an item leaves nothing selected, and the action states are refreshed in either
// case.
void TLabelManagerForm::SelectLabel(int32_t AID)
{
    FlvLabels->clearSelection();
    if (QListWidgetItem* item = ItemOfLabel(AID)) {
        FlvLabels->setCurrentItem(item);
        item->setSelected(true);
        FlvLabels->scrollToItem(item);
    }
    lvLabelsChange();
}

void TLabelManagerForm::SetItemImage(QListWidgetItem* AItem, TColor AColor)
{
    // clNone shows no icon; other colours get the image that the image list holds for them.
    AItem->setIcon(AColor == clNone ? QIcon() : FilMain->Icon(FilMain->IndexOfColor(AColor)));
}

// Appends at the end whatever the label's order is, so the Domain handlers call SortItems
// afterwards. The list widget takes ownership of the item.
void TLabelManagerForm::AddItem(TEventTaskLabelBase* ALabel)
{
    FFilling = true;
    auto* item = new TLabelListItem(ALabel->Name());
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(LabelIDRole, ALabel->Key());
    item->setData(LabelOrderRole, ALabel->Order());
    SetItemImage(item, ALabel->Color());
    FlvLabels->addItem(item);
    FFilling = false;
}

void TLabelManagerForm::SortItems()
{
    FlvLabels->sortItems(Qt::AscendingOrder);
}

// Works from the selected item alone. With three items the first can only move down and the last
// only up; with no selection everything but Add and Close is disabled.
void TLabelManagerForm::lvLabelsChange()
{
    const QList<QListWidgetItem*> selected = FlvLabels->selectedItems();
    QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
    const int row = item ? FlvLabels->row(item) : -1;
    TEventTaskLabelBase* labelObject = LabelOfItem(item);
    // The null test must stay first: it covers an empty selection as well as a form without a
    // label class.
    FactDelete->setEnabled(labelObject && FLabelClass->CanDeleteLabelType(labelObject->LabelType()));
    FactChangeColor->setEnabled(item != nullptr);
    FactChangeName->setEnabled(item != nullptr);
    FactMoveUp->setEnabled(item && row > 0);
    FactMoveDown->setEnabled(item && row < FlvLabels->count() - 1);
}

// Edits are made on this separate object, so a Save that throws leaves the listed one as it was.
// The caller owns the result.
TDomainObjectPtr<TEventTaskLabelBase> TLabelManagerForm::CopyOf(TDomainObject* AObject) const
{
    TDomainObjectPtr<> copy = FLabelClass->DomainClass()->Create(AObject, false);
    return TDomainObjectPtr<TEventTaskLabelBase>(static_cast<TEventTaskLabelBase*>(copy.release()));
}

void TLabelManagerForm::actAddExecute()
{
    const int32_t id = TEventTaskLabelMapperBase::GetNewLabelID(FLabelClass);
    // the notification of the save has added the item
    QListWidgetItem* item = ItemOfLabel(id);
    if (!item)
        return;
    SelectLabel(id);
    // Opens the caption editor on the new item; the typed name then takes the same way through
    // lvLabelsEdited as a rename.
    FlvLabels->editItem(item);
}

void TLabelManagerForm::actDeleteExecute()
{
    TEventTaskLabelBase* selected = SelectedLabel();
    // Checks the type again, because this public method can be called without regard to the
    // action's enabled state.
    if (!selected || !FLabelClass->CanDeleteLabelType(selected->LabelType()))
        return;
    if (!TMsgBoxUtils::ShowYesNo(Format(TXoRSStore::Sole()->QueryDeleteFmt(), selected->Name()),
                                 TMsgBoxResult::mbrYes, this))
        return;
    // a copy is saved: the notification replaces the listed object
    TDomainObjectPtr<TEventTaskLabelBase> label = CopyOf(selected);
    label->EnsureEditMode();
    // Deleting only sets a flag and saves. DomainUpdated sees the flag and removes the item, while
    // the object stays in FLabelObjectList.
    label->SetDeletedFlag(true);
    label->Save();
}

void TLabelManagerForm::actChangeColorExecute()
{
    TEventTaskLabelBase* selected = SelectedLabel();
    if (!selected)
        return;
    TqvColorDialog dialog(this);
    dialog.SetColor(selected->Color());
    // Choosing the same colour again saves nothing, so it causes no notification and no event on
    // closing.
    if (!dialog.Execute() || dialog.Color() == selected->Color())
        return;
    TDomainObjectPtr<TEventTaskLabelBase> label = CopyOf(selected);
    label->EnsureEditMode();
    label->SetColor(dialog.Color());
    label->Save();
}

// Only opens the editor. The name is stored when the edit changes the item and itemChanged leads
// to lvLabelsEdited.
void TLabelManagerForm::actChangeNameExecute()
{
    const QList<QListWidgetItem*> selected = FlvLabels->selectedItems();
    if (selected.isEmpty())
        return;
    FlvLabels->scrollToItem(selected.first());
    FlvLabels->editItem(selected.first());
}

void TLabelManagerForm::lvLabelsEdited(QListWidgetItem* AItem, const QString& AText)
{
    TEventTaskLabelBase* current = LabelOfItem(AItem);
    if (!current)
        return;
    const QString text = AText.trimmed();
    // Only user-defined labels are refused an empty name; for other types the empty text goes on
    // to be saved.
    if (text.isEmpty() && current->LabelType() == FLabelClass->GetUserDefinedLabelType()) {
        // a user label without a name would show blank in every list and menu
        FFilling = true;
        AItem->setText(current->Name());
        FFilling = false;
        TMsgBoxUtils::ShowInfo(Format(TqvRSStore::Sole()->FieldCannotBeNullFmt(), TqvRSStore::Sole()->Name()), this);
        return;
    }
    // Puts the trimmed text back into the item, so " Work " shows as "Work". Without FFilling this
    // setText would emit itemChanged and enter this method again.
    FFilling = true;
    AItem->setText(text);
    FFilling = false;
    if (text == current->Name())
        return;
    TDomainObjectPtr<TEventTaskLabelBase> label = CopyOf(current);
    label->EnsureEditMode();
    label->SetName(text);
    label->Save();
    // an emptied built-in label shows the name of its type again
    if (TEventTaskLabelBase* saved = LabelOfItem(AItem)) {
        FFilling = true;
        AItem->setText(saved->Name());
        FFilling = false;
    }
}

void TLabelManagerForm::actMoveUpExecute()
{
    const QList<QListWidgetItem*> selected = FlvLabels->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = FlvLabels->row(selected.first());
    if (row <= 0)
        return;
    // Exchanges the order with the neighbour in the list, not in the table, so deleted and default
    // labels in between are passed over. With ids 5, 8, 9 listed, moving 9 up exchanges 9 and 8.
    TEventTaskLabelMapperBase::ExchangeOrder(FLabelClass, selected.first()->data(LabelIDRole).toInt(),
                                             FlvLabels->item(row - 1)->data(LabelIDRole).toInt());
    // The item pointer is still good: DomainUpdated changes and sorts existing items and deletes
    // only those of deleted labels.
    FlvLabels->scrollToItem(selected.first());
}

void TLabelManagerForm::actMoveDownExecute()
{
    const QList<QListWidgetItem*> selected = FlvLabels->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = FlvLabels->row(selected.first());
    // The last row has no neighbour below; without this test item(row + 1) would be null.
    if (row >= FlvLabels->count() - 1)
        return;
    TEventTaskLabelMapperBase::ExchangeOrder(FLabelClass, selected.first()->data(LabelIDRole).toInt(),
                                             FlvLabels->item(row + 1)->data(LabelIDRole).toInt());
    FlvLabels->scrollToItem(selected.first());
}

// Takes ownership. An object with the same key is destroyed and replaced in its place, otherwise
// the new one is appended, so the vector is not kept in label order.
void TLabelManagerForm::ReplaceObject(TDomainObjectPtr<TEventTaskLabelBase> AObject)
{
    for (auto& each : FLabelObjectList)
        if (each->Key() == AObject->Key()) {
            // AObject is null after the move, so the loop has to end here: the next comparison
            // would dereference it.
            each = std::move(AObject);
            return;
        }
    FLabelObjectList.push_back(std::move(AObject));
}

// An unknown id removes nothing.
void TLabelManagerForm::RemoveObject(int32_t AID)
{
    FLabelObjectList.erase(std::remove_if(FLabelObjectList.begin(), FLabelObjectList.end(),
                                          [AID](const auto& AEach) { return AEach->Key() == AID; }),
                           FLabelObjectList.end());
}

void TLabelManagerForm::DomainInserted(TDomainObject* AObject)
{
    FLabelObjectsModified = true;
    TDomainObjectPtr<TEventTaskLabelBase> copy = CopyOf(AObject);
    // Taken before the move below, which leaves copy empty. The pointer stays valid because the
    // list now owns the object.
    TEventTaskLabelBase* label = copy.get();
    ReplaceObject(std::move(copy));
    // The test for an existing item keeps a label from being listed twice.
    if (!label->DeletedFlag() && label->LabelType() != FLabelClass->GetDefaultLabelType() && !ItemOfLabel(label->Key())) {
        AddItem(label);
        SortItems();
        lvLabelsChange();
    }
}

void TLabelManagerForm::DomainUpdated(TDomainObject* AObject)
{
    FLabelObjectsModified = true;
    TDomainObjectPtr<TEventTaskLabelBase> copy = CopyOf(AObject);
    TEventTaskLabelBase* label = copy.get();
    const int32_t id = label->Key();
    ReplaceObject(std::move(copy));
    QListWidgetItem* item = ItemOfLabel(id);
    if (label->DeletedFlag()) {
        // Deleting an item also takes it out of the list widget. If the label had no item the
        // pointer is null and nothing happens.
        delete item;
    } else if (item) {
        // names change only through the list's own caption editing
        FFilling = true;
        SetItemImage(item, label->Color());
        // The new order has to be in the item before SortItems compares, or a moved label would
        // stay where it was.
        item->setData(LabelOrderRole, label->Order());
        FFilling = false;
        SortItems();
    } else if (label->LabelType() != FLabelClass->GetDefaultLabelType()) {
        AddItem(label); // a reused row
        SortItems();
    }
    lvLabelsChange();
}

void TLabelManagerForm::DomainDeleted(TDomainObject* AObject)
{
    FLabelObjectsModified = true;
    const int32_t id = AObject->GetKey();
    // The item goes before the object, so that lvLabelsChange does not meet an item whose label is
    // gone.
    delete ItemOfLabel(id);
    lvLabelsChange();
    RemoveObject(id);
}

#include "moc_LabelManagerFrm.cpp"
