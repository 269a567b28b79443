#pragma once

// "Select Group": one group of a kind, and the copying of records into the
// chosen group.

#include "InfoObject.h"
#include "qvBaseFrm.h"

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

class TSelectFolderForm : public TqvBaseForm {
    Q_OBJECT
public:
    // Whether the group may be chosen; when not, AMessage says why.
    using TCanSelectFolderFunc = std::function<bool(int32_t AFolderID, QString& AMessage)>;

    TSelectFolderForm(QWidget* AOwner, int32_t AInfoTypeID, int32_t AFolderID, const QString& ACaption,
                      const QString& APrompt, TCanSelectFolderFunc ACanSelectFolderFunc);
    ~TSelectFolderForm() override;

    // AFolderID: the group to start at, then the chosen one (NullID: none).
    static bool Execute(int32_t AInfoTypeID, int32_t& AFolderID, const QString& ACaption, const QString& APrompt,
                        TCanSelectFolderFunc ACanSelectFolderFunc, QWidget* AOwner);
    // A copy of the record (with its unsaved edits) filed in the chosen group
    // only and named as a copy, saved.
    static bool ExecuteForCopyInfoTo(TInfoObject* AInfoObject, int32_t ADefaultCopyToFolderID, QWidget* AOwner);
    // Copies of the stored records; without a default group the first group
    // of the first record is proposed.
    static bool ExecuteForCopyInfoTo(TInfoClass AInfoClass, const TIntegerDynArray& ARecordIDs,
                                     int32_t ADefaultCopyToFolderID, QWidget* AOwner);

    int32_t FolderID() const { return FFolderID; }

    QLabel* lblFolders() const { return FlblFolders; }
    QTreeWidget* tvFolders() const { return FtvFolders; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    void OKClicked();

    int32_t FInfoTypeID;
    int32_t FFolderID;
    TCanSelectFolderFunc FCanSelectFolderFunc;
    QLabel* FlblFolders;
    QTreeWidget* FtvFolders;
    QPushButton* FbtnExpandAll;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
