/*
 * Runs a four-step wizard for a data file that cannot be opened normally: automatic repair with a
 * password, a choice of what to try next, restoring from an automatic backup, and an email to
 * support. The constructor builds the four panels at once and ShowStep makes one of them visible,
 * so a step change is just a change of visibility. The button handlers decide the next step from
 * the repair result and from FBackups, the list that FillBackupList fetches. The dialog ends with
 * mrOk after a successful repair or restore, and Execute then hands the working password back to
 * its caller.
 */
#include "FileRepairFrm.h"

#include "AppInfo.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "Local.h"
#include "LoginFrm.h"
#include "StateKeepers.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

constexpr int KClientWidth = 520;
constexpr int KClientHeight = 400;
// Puts one blank line between paragraphs of the memo texts. It uses CR LF because FillMemos turns
// each such pair into a single line feed at the end.
const QString Gap = QStringLiteral("\r\n\r\n");

// Holds the replaceable function that opens the mail link. The function-local static is built on
// first use, and the initialiser of kept runs KeepState once, at that same moment. While the
// opener is empty, btnSendEmailClick uses the desktop's own URL handling.
TFileRepairForm::TUrlOpener& UrlOpener()
{
    static TFileRepairForm::TUrlOpener opener;
    [[maybe_unused]] static const bool kept = KeepState(opener);
    return opener;
}

// The password dialog and busy cursor of the repair.
class TFileRepairPrompts : public IXoDBFileRepairPrompts {
public:
    // The login dialog takes its arguments in another order than this method: the password comes
    // second and the display name fourth, after the owner, which is null here.
    bool AskPassword(const QString& AFile, const QString& ADisplayFile,
                     const std::function<bool(const QString&)>& ACheck, QString& APassword) override
    {
        return TLoginForm::Execute(AFile, APassword, nullptr, ADisplayFile, ACheck, nullptr, false);
    }
    void RunBusy(const std::function<void()>& AWork) override { TUIUtils::DoBusy(AWork, true); }
};

// The parent owns the button, so nobody deletes it by hand. An ampersand in the caption marks the
// shortcut letter.
QPushButton* Button(QWidget* AParent, const QString& AName, const QString& ACaption)
{
    auto* button = new QPushButton(ACaption, AParent);
    button->setObjectName(AName);
    return button;
}

// The name of a step as the title bar shows it.
QString StepName(TFileRepairForm::TStep AStep)
{
    TXoRSStore& texts = *TXoRSStore::Sole();
    switch (AStep) {
    case TFileRepairForm::StepAutoRepair:
        return texts.FileRepairStep_AutoRepair();
    case TFileRepairForm::StepSelectRestoreMethod:
        return texts.FileRepairStep_SelectRestoreMethod();
    case TFileRepairForm::StepRestoreFromAutoBackupFile:
        return texts.FileRepairStep_RestoreFromAutoBackupFile();
    case TFileRepairForm::StepContactAuthor:
        return texts.FileRepairStep_ContactAuthor();
    }
    // Reached just for a value outside the four steps. Leaving out a default label lets compilers
    // warn when a new step has no name here.
    return QString();
}

} // namespace

TFileRepairForm::TFileRepairForm(QWidget* AOwner, const QString& AFile, const QString& APassword)
    : TqvBaseForm(AOwner), FFile(AFile), FPassword(APassword)
{
    setObjectName(QStringLiteral("FileRepairForm"));
    setWindowTitle(QStringLiteral("File Repair Wizard"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The fixed size keeps the window from growing or shrinking when ShowStep swaps panels with
    // different contents.
    setFixedSize(KClientWidth, KClientHeight);

    auto* layout = new QVBoxLayout(this);
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("pnlTitle"));
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    // Without this a label does not paint its background role, and the highlight colour set next
    // would not show.
    FTitle->setAutoFillBackground(true);
    FTitle->setBackgroundRole(QPalette::Highlight);
    FTitle->setForegroundRole(QPalette::HighlightedText);
    FTitle->setMinimumHeight(28);
    layout->addWidget(FTitle);

    // The order must match the numeric values of TStep, because ShowStep compares the panel index
    // with the step. FillMemos fills the memos by the same index.
    const char* panelNames[4] = {"pnlAutoRepair", "pnlSelectRestoreMethod", "pnlRestoreFromAutoBackupFile",
                                 "pnlContactAuthor"};
    QVBoxLayout* panelLayouts[4];
    for (int i = 0; i < 4; ++i) {
        FPanels[i] = new QWidget(this);
        FPanels[i]->setObjectName(QString::fromLatin1(panelNames[i]));
        panelLayouts[i] = new QVBoxLayout(FPanels[i]);
        panelLayouts[i]->setContentsMargins(0, 0, 0, 0);
        FMemos[i] = new QPlainTextEdit(FPanels[i]);
        FMemos[i]->setObjectName(QStringLiteral("memInfo") + QString::number(i));
        // Must come before the interaction flags: setReadOnly sets flags of its own that still
        // allow selecting text with the mouse, and the next call takes that away.
        FMemos[i]->setReadOnly(true);
        FMemos[i]->setTextInteractionFlags(Qt::NoTextInteraction);
        // The viewport is the widget under the mouse in a scrolling text area, so the cursor has
        // to be set there to replace the text beam.
        FMemos[i]->viewport()->setCursor(Qt::ArrowCursor);
        panelLayouts[i]->addWidget(FMemos[i]);
        layout->addWidget(FPanels[i]);
    }

    // Step 0
    auto* passwordLabel = new QLabel(QStringLiteral("File &password:"), FPanels[0]);
    passwordLabel->setObjectName(QStringLiteral("lblPassword_AutoRepair"));
    FPasswordEdit = new QLineEdit(FPanels[0]);
    FPasswordEdit->setObjectName(QStringLiteral("edtPassword_AutoRepair"));
    FPasswordEdit->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(FPasswordEdit);
    FWait = new QLabel(QStringLiteral("Please wait while the application repairs file..."), FPanels[0]);
    FWait->setObjectName(QStringLiteral("lblWait"));
    FWait->setVisible(false);
    QPushButton* startRepair = Button(FPanels[0], QStringLiteral("btnStartRepair"), QStringLiteral("Start &Repair"));
    // Enter in the password box starts the repair.
    startRepair->setDefault(true);
    QPushButton* cancel0 = Button(FPanels[0], QStringLiteral("btnCancel_AutoRepair"), QStringLiteral("&Cancel"));
    panelLayouts[0]->addWidget(passwordLabel);
    panelLayouts[0]->addWidget(FPasswordEdit);
    panelLayouts[0]->addWidget(FWait);
    panelLayouts[0]->addWidget(startRepair);
    panelLayouts[0]->addWidget(cancel0);

    // Step 1
    QPushButton* restoreMethod = Button(FPanels[1], QStringLiteral("btnRestoreFromAutoBackupFile"),
                                        QStringLiteral("&Restore Data from an Automatic Backup File"));
    QPushButton* contactMethod = Button(FPanels[1], QStringLiteral("btnContactAuthor"),
                                        QStringLiteral("&Contact Corvellan Software to Repair the File"));
    QPushButton* cancel1 =
        Button(FPanels[1], QStringLiteral("btnCancel_SelectRestoreMethod"), QStringLiteral("&Cancel"));
    panelLayouts[1]->addWidget(restoreMethod);
    panelLayouts[1]->addWidget(contactMethod);
    panelLayouts[1]->addWidget(cancel1);

    // Step 2
    auto* listLabel =
        new QLabel(QStringLiteral("Please &select an automatic backup file from which to restore data:"), FPanels[2]);
    listLabel->setObjectName(QStringLiteral("lblAutoBackupFiles"));
    FBackupList = new QTreeWidget(FPanels[2]);
    FBackupList->setObjectName(QStringLiteral("lvAutoBackupFiles"));
    FBackupList->setColumnCount(3);
    FBackupList->setRootIsDecorated(false);
    FBackupList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The third column has no heading; FillBackupList writes the recommendation into it.
    FBackupList->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Backup Time"), QString()});
    FBackupList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    listLabel->setBuddy(FBackupList);
    FOnlyLast = new QCheckBox(QStringLiteral("&Only display the last backup file"), FPanels[2]);
    FOnlyLast->setObjectName(QStringLiteral("cbOnlyDisplayLastBackupFile"));
    // Has to be set before FillBackupList runs, which reads the box and may clear and hide it.
    FOnlyLast->setChecked(true);
    QPushButton* restoreNow = Button(FPanels[2], QStringLiteral("btnRestoreNow"), QStringLiteral("&Restore Now"));
    QPushButton* anotherRestore = Button(FPanels[2], QStringLiteral("btnSelectAnotherMethod_RestoreFromAutoBackupFile"),
                                         QStringLiteral("Select &Another Data Restore Method"));
    QPushButton* cancel2 =
        Button(FPanels[2], QStringLiteral("btnCancel_RestoreFromAutoBackupFile"), QStringLiteral("&Cancel"));
    panelLayouts[2]->addWidget(listLabel);
    panelLayouts[2]->addWidget(FBackupList);
    panelLayouts[2]->addWidget(FOnlyLast);
    panelLayouts[2]->addWidget(restoreNow);
    panelLayouts[2]->addWidget(anotherRestore);
    panelLayouts[2]->addWidget(cancel2);

    // Step 3
    QPushButton* sendEmail = Button(FPanels[3], QStringLiteral("btnSendEmail"), QStringLiteral("&Send Email"));
    // Kept in a member, unlike the other buttons, because its visibility depends on whether
    // backups were found.
    FAnotherMethodContact = Button(FPanels[3], QStringLiteral("btnSelectAnotherMethod_ContactAuthor"),
                                   QStringLiteral("Select &Another Data Restore Method"));
    QPushButton* cancel3 = Button(FPanels[3], QStringLiteral("btnCancel_ContactAuthor"), QStringLiteral("&Cancel"));
    panelLayouts[3]->addWidget(sendEmail);
    panelLayouts[3]->addWidget(FAnotherMethodContact);
    panelLayouts[3]->addWidget(cancel3);

    TUIUtils::ConnectGuarded(startRepair, &QPushButton::clicked, this, [this] { btnStartRepairClick(); });
    TUIUtils::ConnectGuarded(restoreMethod, &QPushButton::clicked, this, [this] { btnRestoreFromAutoBackupFileClick(); });
    TUIUtils::ConnectGuarded(contactMethod, &QPushButton::clicked, this, [this] { btnContactAuthorClick(); });
    TUIUtils::ConnectGuarded(anotherRestore, &QPushButton::clicked, this, [this] { btnSelectAnotherMethodClick(); });
    TUIUtils::ConnectGuarded(FAnotherMethodContact, &QPushButton::clicked, this, [this] { btnSelectAnotherMethodClick(); });
    TUIUtils::ConnectGuarded(restoreNow, &QPushButton::clicked, this, [this] { btnRestoreNowClick(); });
    TUIUtils::ConnectGuarded(sendEmail, &QPushButton::clicked, this, [this] { btnSendEmailClick(); });
    // Connected to clicked and not toggled: FillBackupList unticks the box itself, and setChecked
    // does not emit clicked, so the list is not refilled from within its own filling.
    TUIUtils::ConnectGuarded(FOnlyLast, &QCheckBox::clicked, this, [this] { cbOnlyDisplayLastBackupFileClick(); });
    for (QPushButton* cancel : {cancel0, cancel1, cancel2, cancel3})
        TUIUtils::ConnectGuarded(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    FillMemos();
    FPasswordEdit->setText(FPassword);
    // Must precede the next line, which reads the FBackups set here. With no backups there is no
    // other restore method to go back to, so the button is hidden.
    FillBackupList();
    FAnotherMethodContact->setVisible(!FBackups.isEmpty());
    ShowStep(StepAutoRepair);
}

TFileRepairForm::~TFileRepairForm() = default;

// Shows the wizard modally. APassword is the starting value and is overwritten just when the
// result is mrOk; after a cancel the caller's password stands as it was.
bool TFileRepairForm::Execute(const QString& AFile, QString& APassword, QWidget* AOwner)
{
    // The guarded pointer becomes null if the form is destroyed while it is shown, and deleting
    // null below does nothing.
    QPointer<TFileRepairForm> form =
        TqvBaseForm::Create<TFileRepairForm>(TUIUtils::GetOwner(AOwner, TAlternateOwner::aoMainForm), AFile, APassword);
    const TModalResult result = form->ShowModal();
    const bool ok = result == mrOk;
    // The password has to be read before the form is deleted.
    if (ok)
        APassword = form->Password();
    delete form.data();
    return ok;
}

// Makes TXoDBFileRepair ask through the dialogs of this unit. Call it before a repair that may
// need a password from the user.
void TFileRepairForm::Register()
{
    TXoDBFileRepair::SetPrompts(std::make_shared<TFileRepairPrompts>());
}

// Returns the opener that was in place, so a caller can put it back later. Passing an empty
// function brings back the desktop's URL handling.
TFileRepairForm::TUrlOpener TFileRepairForm::SetUrlOpener(TUrlOpener AOpener)
{
    TUrlOpener previous = std::move(UrlOpener());
    UrlOpener() = std::move(AOpener);
    return previous;
}

// Builds the mail link with subject and body as query items. Both texts are percent-encoded first,
// so characters that separate query items stay part of the text: "A&B" becomes "A%26B" and does
// not start a new item.
QUrl TFileRepairForm::SupportMailUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(TLocal::Sole()->SupportEmail());
    QUrlQuery query;
    // Takes the text by value because replace changes it in place. Each CR LF becomes a line feed,
    // encoded as %0A.
    const auto encoded = [](QString AText) {
        return QString::fromLatin1(
            QUrl::toPercentEncoding(AText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
    };
    query.setQueryItems({{QStringLiteral("subject"), encoded(TXoRSStore::Sole()->FileRepair_ContactAuthorSubject())},
                         {QStringLiteral("body"), encoded(TXoRSStore::Sole()->FileRepair_ContactAuthorBody())}});
    // The query is already fully encoded, so strict mode takes the percent sequences as they are
    // and corrects nothing.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void TFileRepairForm::FillMemos()
{
    TXoRSStore& texts = *TXoRSStore::Sole();
    // The opening paragraph shared by steps 1 to 3, which are reached after the automatic repair
    // has failed.
    const QString cannotRepair = Format(texts.CannotAutoRepairFileFmt(), FFile);
    // One text per step, in the order of the panels. The text of step 1 embeds the descriptions of
    // both methods it offers.
    const QString memos[4] = {
        Format(texts.CannotNormallyOpenFileFmt(), FFile) + Gap + texts.FileRepairInfo_AutoRepair(),
        cannotRepair + Gap +
            Format(texts.FileRepairInfo_SelectRestoreMethodFmt(), texts.FileRepairInfo_RestoreFromAutoBackupFile(),
                   texts.FileRepairInfo_ContactAuthor()),
        cannotRepair + Gap + texts.FileRepairInfo_RestoreFromAutoBackupFile(),
        cannotRepair + Gap + texts.FileRepairInfo_ContactAuthor() + Gap + texts.FileRepairInfo2_ContactAuthor(),
    };
    // Works on a copy since the array is const. Gap ends up as two line feeds, which is one blank
    // line.
    for (int i = 0; i < 4; ++i)
        FMemos[i]->setPlainText(QString(memos[i]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Fetches the backups again on each call: at construction, when the check box is clicked, and
// after a backup proved unusable. With three backups, the first flagged OfDamagedFile, a ticked
// box gives one row; unticked, it gives three rows with the first one recommended.
void TFileRepairForm::FillBackupList()
{
    FBackups = TAutoBackupFiles::List(FFile);
    // The emptiness test must come first, as first() needs a non-empty list.
    const bool firstIsBackup = !FBackups.isEmpty() && FBackups.first().OfDamagedFile;
    if (!firstIsBackup) {
        // Clearing the box, not just hiding it, matters: onlyLast is read from it below, and a
        // hidden ticked box would cut the list to one row.
        FOnlyLast->setChecked(false);
        FOnlyLast->setVisible(false);
    }
    const bool onlyLast = FOnlyLast->isChecked();
    FBackupList->clear();
    for (int i = 0; i < FBackups.size(); ++i) {
        if (onlyLast && i > 0)
            break;
        const TAutoBackupFileInfo& backup = FBackups.at(i);
        auto* item = new QTreeWidgetItem(FBackupList);
        item->setText(0, backup.FileName);
        item->setText(1, FormatDateTime(QStringLiteral("ddddd t"), backup.LastWriteTime));
        // The row shows the bare file name; the full path is stored with it for
        // SelectedBackupFile.
        item->setData(0, Qt::UserRole, backup.FilePath);
        item->setData(1, Qt::UserRole, backup.LastWriteTime);
    }
    if (FBackupList->topLevelItemCount() > 0) {
        // Preselects the first row so that Restore Now works without a click in the list.
        FBackupList->setCurrentItem(FBackupList->topLevelItem(0));
        // A recommendation is shown just where there is a choice, so a single row gets none.
        if (FBackupList->topLevelItemCount() > 1 && firstIsBackup)
            FBackupList->topLevelItem(0)->setText(2, TXoRSStore::Sole()->Recommendation());
    }
}

// Gives the full path stored by FillBackupList, or an empty string when no row is current, which
// btnRestoreNowClick takes as nothing to do.
QString TFileRepairForm::SelectedBackupFile() const
{
    const QTreeWidgetItem* item = FBackupList->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void TFileRepairForm::ShowStep(TStep AStep)
{
    FStep = AStep;
    for (int i = 0; i < 4; ++i)
        FPanels[i]->setVisible(i == AStep);
    FTitle->setText(QStringLiteral(" ") + Format(TXoRSStore::Sole()->CurrentStepFmt(), StepName(AStep)));
}

// Tries the automatic repair with the password typed in. Success closes the dialog with mrOk, a
// password failure closes it as cancelled, and any other failure leads on to the next step.
void TFileRepairForm::btnStartRepairClick()
{
    FWait->setVisible(true);
    // Lets the wait label be painted before the repair occupies the event loop.
    QCoreApplication::processEvents();
    // A local copy is passed to the repair, and its value afterwards is stored on success, so
    // FPassword stays unchanged on failure.
    QString password = FPasswordEdit->text();
    TFileRepairResult result = TFileRepairResult::frrFailure;
    TUIUtils::DoBusy([&] { result = TXoDBFileRepair::Repair(FFile, password, true); }, true);
    FWait->setVisible(false);
    switch (result) {
    case TFileRepairResult::frrSuccess:
        FPasswordEdit->setText(password);
        FPassword = password;
        done(mrOk);
        break;
    case TFileRepairResult::frrInvalidPassword:
        done(mrCancel);
        break;
    case TFileRepairResult::frrFailure:
        // Without backups the choice of methods would have just one usable entry, so the wizard
        // skips from step 0 straight to step 3.
        ShowStep(FBackups.isEmpty() ? StepContactAuthor : StepSelectRestoreMethod);
        break;
    }
}

void TFileRepairForm::btnRestoreFromAutoBackupFileClick()
{
    ShowStep(StepRestoreFromAutoBackupFile);
}

void TFileRepairForm::btnContactAuthorClick()
{
    ShowStep(StepContactAuthor);
}

void TFileRepairForm::btnSelectAnotherMethodClick()
{
    ShowStep(StepSelectRestoreMethod);
}

void TFileRepairForm::cbOnlyDisplayLastBackupFileClick()
{
    FillBackupList();
}

// Restores the selected backup in a fixed order: confirm, check the backup, set the damaged file
// aside, copy the backup over it, decrypt the copy. Each failure is handled before the next stage
// starts and leaves the dialog open for another attempt.
void TFileRepairForm::btnRestoreNowClick()
{
    const QString backup = SelectedBackupFile();
    if (backup.isEmpty())
        return;
    TXoRSStore& texts = *TXoRSStore::Sole();
    if (!TMsgBoxUtils::ShowYesNo(Format(texts.QueryRestoreFromAutoBackupFileFmt(), backup), TMsgBoxResult::mbrYes,
                                 this))
        return;
    // Starts from the password the form was given, not from the text of the password box.
    // FPassword itself is replaced after the whole restore has worked.
    QString password = FPassword;
    TFileRepairResult result = TFileRepairResult::frrFailure;
    try {
        result = TXoDBFileChecker::Check(backup, password);
    } catch (const std::exception&) {
        TMsgBoxUtils::ShowError(ErrorMessageOf(std::current_exception()), this);
        return;
    }
    switch (result) {
    case TFileRepairResult::frrFailure:
        TMsgBoxUtils::ShowInfo(Format(texts.InvalidBackupFileFormatFmt(), backup, TAppInfo::ProductName()), this);
        // The backup leaves the list only once a copy of it is safe.
        if (TXoDBFileRepair::BackupInvalidFile(backup) && !QFile::remove(backup))
            TMsgBoxUtils::ShowError(Format(QStringLiteral("Cannot delete file \"%s\"."), backup), this);
        // Refreshes the rows and FBackups, as the rejected backup may have been deleted.
        FillBackupList();
        break;
    case TFileRepairResult::frrSuccess:
        // The damaged file must be set aside before the copy below replaces it. If that fails, the
        // restore stops here with the file still in place.
        if (!TXoDBFileRepair::BackupInvalidFile(FFile)) {
            TMsgBoxUtils::ShowInfo(
                Format(texts.CannotCopyFileFmt(), FFile, TXoDBFileRepair::InvalidFileName(FFile), QString()), this);
            break;
        }
        if (!TFileUtils::SafeCopyFile(backup, FFile)) {
            TMsgBoxUtils::ShowInfo(Format(texts.CannotCopyFileFmt(), backup, FFile, QString()), this);
            break;
        }
        // Runs on the copy at FFile, with the password as it stands after the check, so the backup
        // itself is not the file being decrypted.
        try {
            TXoDBFileEncryptionFacade::Decrypt(FFile, password);
        } catch (const std::exception&) {
            TMsgBoxUtils::ShowError(ErrorMessageOf(std::current_exception()), this);
            break;
        }
        // Stored before closing, because Execute reads it once the dialog has returned mrOk.
        FPassword = password;
        done(mrOk);
        break;
    // Nothing has been copied at this point; the dialog stays on this step and another backup can
    // be picked.
    case TFileRepairResult::frrInvalidPassword:
        break;
    }
}

// Opens the prepared mail and closes with mrCancel, since the file is still damaged: Execute
// returns false to its caller.
void TFileRepairForm::btnSendEmailClick()
{
    const QUrl url = SupportMailUrl();
    if (const TUrlOpener& opener = UrlOpener())
        opener(url);
    else
        QDesktopServices::openUrl(url);
    done(mrCancel);
}

#include "moc_FileRepairFrm.cpp"
