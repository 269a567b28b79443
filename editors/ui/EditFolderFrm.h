/*
 * Declares the modal dialog that renames one group; callers use the static Execute, and the
 * accessors expose its controls.
 */
#pragma once

// "Rename Group": the old name and the new one.

#include "DataEditorBaseFrm.h"
#include "qvDomainBase.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class TFolder;

class TEditFolderForm : public TDataEditorBaseForm {
    Q_OBJECT
public:
    TEditFolderForm(QWidget* AOwner, int32_t AFolderID);
    // Defined in the .cpp, where Folder.h makes TFolder a complete type for the destruction of
    // FFolder.
    ~TEditFolderForm() override;

    // True when the group was renamed and saved.
    static bool Execute(int32_t AFolderID, QWidget* AOwner);

    TDataCheckOptions GetCheckOptions() override;
    void FillCtrlFieldMap(TCtrlFieldMap& AMap) override;

    QLabel* stOldName() const { return FstOldName; }
    QLineEdit* edtNewName() const { return FedtNewName; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    void OKClicked();

    // Holds the group for the dialog's lifetime; OKClicked writes the new name here and saves from
    // here.
    TDomainObjectPtr<TFolder> FFolder;
    QLabel* FstOldName;
    QLineEdit* FedtNewName;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
