#pragma once

// The upgrade dialog: which file needs the upgrade, one row per upgrade item
// with its state, the current activity and a progress bar. The user starts the
// upgraders with Start; they run one after the other inside the button's
// handler and report back through IDBFileUpgradeProgressReporter, which
// processes pending events so that Cancel and the close box are handled
// meanwhile. Those reach a running upgrader only through its cancel flag
// (Abort), after the user confirmed.
//
// States: waiting (Start shown; Cancel and the close box close with Cancel),
// running (Start hidden; Cancel and the close box ask first), closed (OK
// after the last upgrader finished, Cancel after one stopped).

#include "XoDBFileBase.h"
#include "qvBaseFrm.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class TUpgradeDBFileForm : public TqvBaseForm, public IDBFileUpgradeProgressReporter {
    Q_OBJECT
public:
    // Makes itself the reporter of each upgrader (not owned) and shows the
    // first; without AShowIsPureFirebirdFileOption the check box is hidden and
    // the dialog is shorter by its height.
    TUpgradeDBFileForm(QWidget* AOwner, TDBFileUpgraderDynArray ADBFileUpgraders, bool AShowIsPureFirebirdFileOption);
    ~TUpgradeDBFileForm() override;

    // Shows the dialog modally (owner: AOwner, else the active form) and
    // answers whether it closed with OK, that is after the last upgrader
    // finished.
    static bool Execute(const TDBFileUpgraderDynArray& ADBFileUpgraders, bool AShowIsPureFirebirdFileOption,
                        QWidget* AOwner = nullptr);

    // ---- IDBFileUpgradeProgressReporter
    void SetItemState(int32_t AItemIndex, const QString& AState) override;
    void SetProgress(const QString& AInfo, int32_t APosition) override;
    void UpgradeFinished() override;
    void UpgradeAborted() override;
    bool GetIsPureFirebirdFile() override;

    // ---- Handlers
    void btnStartClick();
    void btnCancelClick();

    QLabel* lblInfo() const { return FInfo; }
    QLabel* lblUpgradeItems() const { return FUpgradeItems; }
    // Column 0 the item's caption, column 1 its state; each row's data
    // (Qt::UserRole of column 0) is the item index.
    QTreeWidget* lvUpgradeItems() const { return FItems; }
    QLabel* lblProgress() const { return FProgressInfo; }
    QProgressBar* pbProgress() const { return FProgress; }
    QCheckBox* cbIsPureFirebirdFile() const { return FIsPureFirebirdFile; }
    QPushButton* btnStart() const { return FStart; }
    QPushButton* btnCancel() const { return FCancel; }
    int CurrentUpgraderIndex() const { return FCurrentUpgraderIndex; }
    bool Started() const { return FStarted; }
    bool Aborting() const { return FAbort; }

protected:
    // The close box: as Cancel once the upgrade runs (the close itself is
    // swallowed).
    void closeEvent(QCloseEvent* AEvent) override;
    // Escape: as the close box.
    void reject() override;

private:
    void ShowUpgrader(int AIndex);
    // Closes with a result unless closed already.
    void CloseWith(TModalResult AResult);

    TDBFileUpgraderDynArray FDBFileUpgraders;
    int FCurrentUpgraderIndex = 0;
    bool FAbort = false;
    bool FStarted = false;
    bool FClosed = false;

    QLabel* FInfo;
    QLabel* FUpgradeItems;
    QTreeWidget* FItems;
    QLabel* FProgressInfo;
    QProgressBar* FProgress;
    QCheckBox* FIsPureFirebirdFile;
    QPushButton* FStart;
    QPushButton* FCancel;
};
