#pragma once

// "Event Labels" / "Task Labels": the labels of one kind, added, deleted,
// renamed (by editing an item's caption), recoloured and moved up or down.
// The list is loaded once when the dialog opens and then kept current by the
// domain notifications of the label kind alone; every command saves through
// the record model and the notification updates the list. Closing the dialog
// after any change posts the database event "EventLabel" or "TaskLabel", on
// which the other clients of the file reload their labels.
//
// A user label's name may not be blanked: the edit is refused with a message
// and the old caption comes back. A built-in label's name may be emptied; it
// then shows the name of its type in the current language again.

#include "EventTaskLabelBase.h"
#include "qvBaseFrm.h"

#include <vector>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class TqvColorImageList;

class TLabelManagerForm : public TqvBaseForm, public IDomainObserver {
    Q_OBJECT
public:
    TLabelManagerForm(QWidget* AOwner, TEventTaskLabelBaseClass ALabelClass);
    ~TLabelManagerForm() override;

    // Shows the dialog modally over the owner (the active form when none).
    static void Execute(TEventTaskLabelBaseClass ALabelClass, QWidget* AOwner = nullptr);

    // Whether a label of the kind was inserted, updated or deleted while the
    // dialog was open.
    bool LabelObjectsModified() const { return FLabelObjectsModified; }
    // The label objects (every row, deleted ones included).
    int LabelObjectCount() const { return static_cast<int>(FLabelObjectList.size()); }
    TEventTaskLabelBase* LabelObjectByID(int32_t AID) const;
    // The label of a list item, of the selected item; nullptr for none.
    TEventTaskLabelBase* LabelOfItem(const QListWidgetItem* AItem) const;
    TEventTaskLabelBase* SelectedLabel() const;
    QListWidgetItem* ItemOfLabel(int32_t AID) const;
    // The label ids of the list in its order.
    TIntegerDynArray ListedLabelIDs() const;
    void SelectLabel(int32_t AID);

    QListWidget* lvLabels() const { return FlvLabels; }
    QMenu* LabelListPopupMenu() const { return FLabelListPopupMenu; }
    QAction* actAdd() const { return FactAdd; }
    QAction* actDelete() const { return FactDelete; }
    QAction* actChangeColor() const { return FactChangeColor; }
    QAction* actChangeName() const { return FactChangeName; }
    QAction* actMoveUp() const { return FactMoveUp; }
    QAction* actMoveDown() const { return FactMoveDown; }
    QPushButton* btnClose() const { return FbtnClose; }

    void actAddExecute();
    void actDeleteExecute();
    void actChangeColorExecute();
    void actChangeNameExecute();
    void actMoveUpExecute();
    void actMoveDownExecute();
    // The caption of an item was edited to AText: stores the trimmed name when
    // it differs (case-sensitively) from the label's name.
    void lvLabelsEdited(QListWidgetItem* AItem, const QString& AText);
    // The action states.
    void lvLabelsChange();

    void DomainInserted(TDomainObject* AObject) override;
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject* AObject) override;

private:
    void AddItem(TEventTaskLabelBase* ALabel);
    void SetItemImage(QListWidgetItem* AItem, TColor AColor);
    void SortItems();
    void RegisterObserver(bool ARegister);
    void ReplaceObject(TDomainObjectPtr<TEventTaskLabelBase> AObject);
    void RemoveObject(int32_t AID);
    TDomainObjectPtr<TEventTaskLabelBase> CopyOf(TDomainObject* AObject) const;

    TEventTaskLabelBaseClass FLabelClass;
    std::vector<TDomainObjectPtr<TEventTaskLabelBase>> FLabelObjectList;
    bool FLabelObjectsModified = false;
    // Set while code fills captions, so that only the user's edits count.
    bool FFilling = false;
    QListWidget* FlvLabels;
    TqvColorImageList* FilMain;
    QMenu* FLabelListPopupMenu;
    QAction* FactAdd;
    QAction* FactDelete;
    QAction* FactChangeColor;
    QAction* FactChangeName;
    QAction* FactMoveUp;
    QAction* FactMoveDown;
    QPushButton* FbtnClose;
};
