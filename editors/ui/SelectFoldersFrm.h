#pragma once

// "Select Groups": the groups of one record (changed in memory, saved with
// the record by its editor) or of stored records (each editable one saved at
// once). One group is chosen by selection; with "multiple groups" ticked the
// tree shows check boxes, and ticking a group ticks its subgroups. Groups
// added, renamed or deleted while the dialog is open show at once.

#include "InfoObject.h"
#include "qvBaseFrm.h"

#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TSelectFoldersForm : public TqvBaseForm, public IDomainObserver {
    Q_OBJECT
public:
    TSelectFoldersForm(QWidget* AOwner, TInfoClass AInfoClass, const TIntegerDynArray& AFolderIDs);
    ~TSelectFoldersForm() override;

    // The record's groups, in memory; false when the user may not edit it.
    static bool Execute(TInfoObject* AInfoObject, QWidget* AOwner);
    // The stored records' groups, each editable record saved.
    static bool Execute(TInfoClass AInfoClass, const TIntegerDynArray& ARecordIDs, QWidget* AOwner);

    // Gives the record the choice (see the class comment).
    void ApplyTo(TInfoObject* AInfoObject) const;
    // The chosen groups' keys: the selected one, or the ticked ones.
    TIntegerDynArray ChosenFolderIDs() const;

    // IDomainObserver: groups of the kind added, renamed, deleted.
    void DomainInserted(TDomainObject* AObject) override;
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject* AObject) override;

    QTreeWidget* tvFolders() const { return FtvFolders; }
    QCheckBox* cbMultipleSelect() const { return FcbMultipleSelect; }
    QPushButton* btnNewFolder() const { return FbtnNewFolder; }
    QPushButton* btnExpandAll() const { return FbtnExpandAll; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    void SetShowCheck(bool AShow);
    void SetNodeChecked(QTreeWidgetItem* ANode, bool AChecked);
    bool NodeChecked(const QTreeWidgetItem* ANode) const;
    void ItemChanged(QTreeWidgetItem* AItem);
    void UpdateMultipleSelectEnabled();
    void NewFolderClicked();
    void OKClicked();

    TInfoClass FInfoClass;
    TIntegerDynArray FDefaultFolderIDs;
    int32_t FDefaultFolderID;
    bool FUpdatingChecks = false;
    QLabel* FlblFolders;
    QTreeWidget* FtvFolders;
    QCheckBox* FcbMultipleSelect;
    QPushButton* FbtnNewFolder;
    QPushButton* FbtnExpandAll;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
