#pragma once

// "New Group": a name and, when the kind has groups, whether the new group is
// a general group or a subgroup of the group chosen in the tree.

#include "DataEditorBaseFrm.h"
#include "qvDomainBase.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TFolder;

class TNewFolderForm : public TDataEditorBaseForm {
    Q_OBJECT
public:
    TNewFolderForm(QWidget* AOwner, int32_t AInfoTypeID, int32_t ADefaultParentFolderID, bool ANewSubFolder);
    ~TNewFolderForm() override;

    // True and the new group's key after OK.
    static bool Execute(int32_t AInfoTypeID, int32_t ADefaultParentFolderID, int32_t& AFolderID, bool ANewSubFolder,
                        QWidget* AOwner);

    int32_t FolderID() const;

    // Only the name edit is named to the data checker.
    TDataCheckOptions GetCheckOptions() override;
    void FillCtrlFieldMap(TCtrlFieldMap& AMap) override;

    QLineEdit* edtName() const { return FedtName; }
    QRadioButton* rbGeneralGroup() const { return FrbGeneralGroup; }
    QRadioButton* rbSubGroup() const { return FrbSubGroup; }
    QLabel* lblFolders() const { return FlblFolders; }
    QTreeWidget* tvFolders() const { return FtvFolders; }
    QPushButton* btnExpandAll() const { return FbtnExpandAll; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    void UpdateTreeEnabled();
    void OKClicked();

    int32_t FInfoTypeID;
    int32_t FDefaultParentFolderID;
    TDomainObjectPtr<TFolder> FFolder;
    QLabel* FlblName;
    QLineEdit* FedtName;
    QRadioButton* FrbGeneralGroup;
    QRadioButton* FrbSubGroup;
    QLabel* FlblFolders;
    QTreeWidget* FtvFolders;
    QPushButton* FbtnExpandAll;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
