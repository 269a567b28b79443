#pragma once

// The Custom Field Management dialog: the custom fields of one record kind,
// added, renamed, deleted and put in order through TCustomFieldManager::Sole().
// Each row carries its field's column name (the manager's field objects are
// replaced with every change, so rows keep no pointers to them).

#include "qvBaseFrm.h"

#include <cstdint>

class QAction;
class QComboBox;
class QPushButton;
class QTreeWidget;

class TCustomFieldManagerForm : public TqvBaseForm {
    Q_OBJECT
public:
    TCustomFieldManagerForm(QWidget* AOwner, int32_t ADefaultInfoTypeID);
    ~TCustomFieldManagerForm() override;

    // Shows the dialog modally on the record kind; true when any field was
    // added, changed, deleted or moved.
    static bool Execute(QWidget* AOwner, int32_t ADefaultInfoTypeID);

    bool Modified() const { return FModified; }
    // The record kind shown.
    int32_t SelectedInfoTypeID() const;
    // The selected row's column name; empty without a selection.
    QString SelectedDBFieldName() const;
    // Selects the row of the column (none for an unknown one).
    void SelectField(const QString& ADBFieldName);
    // Evaluates the actions' states again.
    void UpdateActions();

    QComboBox* cbInfoType() const { return FcbInfoType; }
    QTreeWidget* lvCustomFields() const { return FlvCustomFields; }
    QAction* actAdd() const { return FactAdd; }
    QAction* actEdit() const { return FactEdit; }
    QAction* actDelete() const { return FactDelete; }
    QAction* actMoveUp() const { return FactMoveUp; }
    QAction* actMoveDown() const { return FactMoveDown; }
    QAction* actClose() const { return FactClose; }

private:
    void FillFieldList();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void MoveUpClick();
    void MoveDownClick();

    bool FModified = false;
    QComboBox* FcbInfoType;
    QTreeWidget* FlvCustomFields;
    QAction* FactAdd;
    QAction* FactEdit;
    QAction* FactDelete;
    QAction* FactMoveUp;
    QAction* FactMoveDown;
    QAction* FactClose;
};
