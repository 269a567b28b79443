#pragma once

// Deleting a group. A group without records goes after a short question. A
// group with records opens "Delete Group": its records are moved to another
// group (the choice made first) or deleted; a record that is also in another
// group is only unlinked. While records are worked on the dialog cannot be
// cancelled or closed. An error stops the work: the records done so far stay
// done, the group is kept, the dialog says how many were done and can then be
// closed.

#include "qvBaseFrm.h"

#include <QList>

#include <cstdint>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class TQueryDeleteFolderForm : public TqvBaseForm {
    Q_OBJECT
public:
    TQueryDeleteFolderForm(QWidget* AOwner, int32_t AInfoTypeID, int32_t AFolderID, const QList<int32_t>& ARecordIDs);
    ~TQueryDeleteFolderForm() override;

    // True when the group was deleted.
    static bool Execute(int32_t AInfoTypeID, int32_t AFolderID, QWidget* AOwner);

    // The keys of the kind's records in the group that are not in the recycle
    // bin, in key order.
    static QList<int32_t> RecordsOfFolder(int32_t AInfoTypeID, int32_t AFolderID);

    // Records done by the last OK.
    int DoneCount() const { return FDoneCount; }
    bool Working() const { return FWorking; }

    QLabel* lblPrompt() const { return FlblPrompt; }
    QRadioButton* rbMoveRecordsToOtherFolder() const { return FrbMoveRecordsToOtherFolder; }
    QRadioButton* rbDeleteRecordsOfFolder() const { return FrbDeleteRecordsOfFolder; }
    QTreeWidget* tvFolderList() const { return FtvFolderList; }
    QLabel* lblProgressPrompt() const { return FlblProgressPrompt; }
    QProgressBar* pbProgress() const { return FpbProgress; }
    QPushButton* btnOk() const { return FbtnOk; }
    QPushButton* btnCancel() const { return FbtnCancel; }

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void reject() override;

private:
    void OkClicked();
    void SetWorking(bool AWorking);
    // One record: moved to ATargetID (or deleted when ATargetID is NullID).
    void ProcessRecord(int32_t ARecordID, int32_t ATargetID);

    int32_t FInfoTypeID;
    int32_t FFolderID;
    QList<int32_t> FRecordIDs;
    int FDoneCount = 0;
    bool FWorking = false;
    QLabel* FlblPrompt;
    QRadioButton* FrbMoveRecordsToOtherFolder;
    QTreeWidget* FtvFolderList;
    QRadioButton* FrbDeleteRecordsOfFolder;
    QLabel* FlblProgressPrompt;
    QProgressBar* FpbProgress;
    QPushButton* FbtnOk;
    QPushButton* FbtnCancel;
};
