#pragma once

// "Related Contacts": chooses the contacts linked to one record (changed in
// memory, saved with the record by its editor) or to several records of one
// kind (each editable record saved at once). On the left the contacts of a
// chosen contact group, filterable by a text condition; on the right the
// chosen contacts. A contact is never its own related contact.

#include "InfoViewDataSet.h"
#include "qvBaseFrm.h"
#include "qvFind.h"

#include <QList>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTreeWidget;
class TInfoObject;

class TSelectContactsForm : public TqvBaseForm {
    Q_OBJECT
public:
    // AInfoClass: the kind of the records whose contacts are chosen; the
    // right list starts with the contacts of the keys.
    TSelectContactsForm(QWidget* AOwner, TInfoClass AInfoClass, const TIntegerDynArray& AStartContactIDs);
    ~TSelectContactsForm() override;

    // The contacts of one record, changed in memory; false (and no dialog)
    // when the user may not edit the record, or on Cancel.
    static bool Execute(TInfoObject* AInfoObject, QWidget* AOwner = nullptr);
    // The contacts of several records of one kind: the dialog starts with the
    // first record's; after OK every editable record gets the chosen list
    // and is saved.
    static bool Execute(TInfoClass AInfoClass, const TIntegerDynArray& ARecordIDs, QWidget* AOwner);

    // The record's contact list becomes the chosen contacts in the right
    // list's order, without the record itself when it is a contact.
    void ApplyTo(TInfoObject* AInfoObject) const;

    // ---- What the user does
    // Selects the contacts of the keys in the left list (others unselected).
    void SelectInLeftList(const TIntegerDynArray& AIDs);
    void SelectInRightList(const TIntegerDynArray& AIDs);
    void SelectContacts();
    void UnSelectContacts();
    void Filter();
    void CancelFilter();
    // Enables the actions as the lists and the filter text allow.
    void UpdateActions();
    // Shows the contacts of the folder node (fills the left list).
    void ShowFolderNode(int ANodeIndex);

    // ---- What the lists show
    TIntegerDynArray LeftIDs() const;
    TIntegerDynArray SelectedIDs() const;
    TInfoViewDataSet* ContactViewDataSet() const { return FContactViewDataSet.get(); }

    QLabel* lblFolders() const { return FlblFolders; }
    QTreeWidget* tvFolders() const { return FtvFolders; }
    QTableView* grdContacts() const { return FgrdContacts; }
    QLabel* lblSelectedContacts() const { return FlblSelectedContacts; }
    QTableView* grdSelectedContacts() const { return FgrdSelectedContacts; }
    QComboBox* cbFieldGroupKind() const { return FcbFieldGroupKind; }
    QComboBox* cbTextConditionKind() const { return FcbTextConditionKind; }
    QLineEdit* edtTextConditionText() const { return FedtTextConditionText; }
    QAction* actFilter() const { return FactFilter; }
    QAction* actCancelFilter() const { return FactCancelFilter; }
    QAction* actSelect() const { return FactSelect; }
    QAction* actUnSelect() const { return FactUnSelect; }
    QAction* actFullExpand() const { return FactFullExpand; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FillFolders();
    void RefreshLeftList();
    void FillLeftModel();
    void AppendRow(QStandardItemModel* AModel, int32_t AID, const QString& AFullName, const QString& ACompany,
                   const QString& AWorkPosition);
    TIntegerDynArray SelectedIDsOf(QTableView* AView) const;
    void SelectIDsIn(QTableView* AView, const TIntegerDynArray& AIDs);

    TInfoClass FInfoClass;
    TInfoViewDataSetPtr FContactViewDataSet;
    TFindFieldInfoDynArray FFindFieldGroups;
    QLabel* FlblFolders;
    QTreeWidget* FtvFolders;
    QTableView* FgrdContacts;
    QStandardItemModel* FContactsModel;
    QLabel* FlblSelectedContacts;
    QTableView* FgrdSelectedContacts;
    QStandardItemModel* FSelectedContactsModel;
    QComboBox* FcbFieldGroupKind;
    QComboBox* FcbTextConditionKind;
    QLineEdit* FedtTextConditionText;
    QAction* FactFilter;
    QAction* FactCancelFilter;
    QAction* FactSelect;
    QAction* FactUnSelect;
    QAction* FactFullExpand;
    QMenu* FpmContacts;
    QMenu* FpmSelectedContacts;
    QPushButton* FbtnFilter;
    QPushButton* FbtnCancelFilter;
    QPushButton* FbtnSelect;
    QPushButton* FbtnUnSelect;
    QPushButton* FbtnExpandAll;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
