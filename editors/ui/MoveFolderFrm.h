#pragma once

// "Move Group": a new parent for a group. The groups node stands for no
// parent; a parent that already holds a group of the same name (in any
// letter case) cannot be chosen.

#include "qvBaseFrm.h"
#include "qvDomainBase.h"

#include <cstdint>

class QLabel;
class QPushButton;
class QTreeWidget;
class TFolder;

class TMoveFolderForm : public TqvBaseForm {
    Q_OBJECT
public:
    TMoveFolderForm(QWidget* AOwner, int32_t AFolderID);
    ~TMoveFolderForm() override;

    // True only when the group was moved; ANewParentID then holds its new
    // parent (NullID: top level).
    static bool Execute(int32_t AFolderID, int32_t& ANewParentID, QWidget* AOwner);

    // The parent the selection stands for (NullID for the groups node).
    int32_t SelectedParentID() const;
    int32_t NewParentID() const { return FNewParentID; }

    QTreeWidget* tvFolders() const { return FtvFolders; }
    QLabel* lblNote() const { return FlblNote; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    void SelectionChanged();
    void OKClicked();

    TDomainObjectPtr<TFolder> FFolder;
    int32_t FNewParentID;
    QTreeWidget* FtvFolders;
    QLabel* FlblNote;
    QPushButton* FbtnExpandAll;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
