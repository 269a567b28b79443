#pragma once

// The repair wizard for a data file that cannot be opened: four steps, one
// shown at a time. Step 0 repairs the file automatically with the password
// typed there; when that fails, step 1 offers a restore from an automatic
// backup (step 2) or a request for help by e-mail to the maker's support
// (step 3). A restore sets the damaged file aside first and replaces it only
// after the chosen backup passed its check; a backup that fails the check is
// set aside and only then deleted. The support mail is opened in the user's
// mail program; it never carries the file password.

#include "XoDBFileRepair.h"
#include "qvBaseFrm.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

class TFileRepairForm : public TqvBaseForm {
    Q_OBJECT
public:
    enum TStep { StepAutoRepair, StepSelectRestoreMethod, StepRestoreFromAutoBackupFile, StepContactAuthor };

    TFileRepairForm(QWidget* AOwner, const QString& AFile, const QString& APassword);
    ~TFileRepairForm() override;

    // Shows the wizard for the damaged file (owner: AOwner, else the main
    // form); true when the file was repaired or restored, with APassword the
    // password that opens it.
    static bool Execute(const QString& AFile, QString& APassword, QWidget* AOwner = nullptr);
    // Installs the password dialog and busy cursor of the repair.
    static void Register();
    // How the mail address is opened (the desktop's mail program by default);
    // tests install their own. Answers the one before.
    using TUrlOpener = std::function<bool(const QUrl&)>;
    static TUrlOpener SetUrlOpener(TUrlOpener AOpener);
    // The support mail: the support address, subject and body, never the password.
    static QUrl SupportMailUrl();

    // ---- Handlers
    void btnStartRepairClick();
    void btnRestoreFromAutoBackupFileClick();
    void btnContactAuthorClick();
    void btnSelectAnotherMethodClick();
    void btnRestoreNowClick();
    void btnSendEmailClick();
    void cbOnlyDisplayLastBackupFileClick();

    TStep CurrentStep() const { return FStep; }
    const QString& Password() const { return FPassword; }
    QLabel* pnlTitle() const { return FTitle; }
    QWidget* Panel(TStep AStep) const { return FPanels[AStep]; }
    QPlainTextEdit* Memo(TStep AStep) const { return FMemos[AStep]; }
    QLineEdit* edtPassword_AutoRepair() const { return FPasswordEdit; }
    QLabel* lblWait() const { return FWait; }
    QTreeWidget* lvAutoBackupFiles() const { return FBackupList; }
    QCheckBox* cbOnlyDisplayLastBackupFile() const { return FOnlyLast; }
    QPushButton* btnSelectAnotherMethod_ContactAuthor() const { return FAnotherMethodContact; }

private:
    void ShowStep(TStep AStep);
    void FillMemos();
    void FillBackupList();
    // The path of the selected backup; empty when none is selected.
    QString SelectedBackupFile() const;

    QString FFile;
    QString FPassword;
    TStep FStep = StepAutoRepair;
    QList<TAutoBackupFileInfo> FBackups;

    QLabel* FTitle;
    QWidget* FPanels[4];
    QPlainTextEdit* FMemos[4];
    QLineEdit* FPasswordEdit;
    QLabel* FWait;
    QTreeWidget* FBackupList;
    QCheckBox* FOnlyLast;
    QPushButton* FAnotherMethodContact;
};
