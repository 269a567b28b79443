/*
 * Asks for a backup target or source in two dialogs and hands the chosen path to TXoDBFileMgr,
 * whose Backup and Restore calls do the work. TBackupFiles turns the name of a data file into that
 * of a backup and back again, so its naming, sorting and restore rules must change together. Each
 * form runs through its static Execute and takes the data file from OpenDataFile and the first
 * folder from the options. In TRestoreForm the OK and USB buttons both end in RestoreBackupFile,
 * which asks, restores and reports.
 */
#include "BackupFrm.h"

#include "Format.h"
#include "FormatDateTime.h"
#include "Options.h"
#include "XoDBFileBase.h"
#include "XoDBFileMgr.h"
#include "XoDialogFactory.h"
#include "XoMultiLang.h"
#include "XoUtils.h"
#include "qvDialogs.h"
#include "qvFileUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"
#include "StateKeepers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The one drives function that RemovableDrives and SetRemovableDrivesFunc share. Being a local
// static it is built on first use, and KeepState is called for it just that once.
TBackupFiles::TDrivesFunc& DrivesSlot()
{
    static TBackupFiles::TDrivesFunc drives;
    [[maybe_unused]] static const bool kept = KeepState(drives);
    return drives;
}

// Lets callers append a name without looking at the folder: "D:/Backup" and "D:/Backup/" both give
// "D:/Backup/". An empty folder becomes "/".
QString WithSlash(const QString& AFolder)
{
    return AFolder.endsWith(u'/') ? AFolder : AFolder + u'/';
}

// The folder of a file, with a trailing "/".
QString FolderOf(const QString& AFileName)
{
    return WithSlash(QFileInfo(AFileName).absolutePath());
}

// Empty when Sole(false) gives no file, so callers need no null check of their own.
QString OpenDataFile()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    return file ? file->FilePathName() : QString();
}

QString BackupTimeText(TDateTime ATime)
{
    return FormatDateTime(QStringLiteral("ddddd t"), ATime);
}

TDateTime LastModified(const QString& AFileName)
{
    return QDateTimeToDateTime(QFileInfo(AFileName).lastModified());
}

QPushButton* MakeButton(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* button = new QPushButton(ACaption, AParent);
    button->setObjectName(QLatin1String(AName));
    return button;
}

QLabel* MakeLabel(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* label = new QLabel(ACaption, AParent);
    label->setObjectName(QLatin1String(AName));
    return label;
}

} // namespace

// ---- TBackupFiles -----------------------------------------------------------------------------------

QString TBackupFiles::RemovableBackupFolder(const QString& ADrive)
{
    return WithSlash(ADrive) + QStringLiteral("Corvellan Software/Backup/");
}

QStringList TBackupFiles::RemovableDrives()
{
    const TDrivesFunc& drives = DrivesSlot();
    return drives ? drives() : TFileUtils::GetRemovableLogicalDrives();
}

TBackupFiles::TDrivesFunc TBackupFiles::SetRemovableDrivesFunc(TDrivesFunc AFunc)
{
    // The old function is moved out before the slot is overwritten, since a moved-from
    // std::function has no dependable content. Passing the result back in restores the earlier
    // state.
    TDrivesFunc before = std::move(DrivesSlot());
    DrivesSlot() = std::move(AFunc);
    return before;
}

// completeBaseName drops just the last suffix, so "a.b.ext" becomes "a.b" plus the backup
// extension.
QString TBackupFiles::GetDefaultBackupFileName(const QString& ABackupPath, const QString& ADataFile)
{
    return WithSlash(ABackupPath) + QFileInfo(ADataFile).completeBaseName() + TXoUtils::GetDefaultBackupFileExt();
}

// The extension of the data file stays in the name because GetRestoreTargetFileName has to get it
// back. The stamp runs from year to millisecond at fixed width, with 14:05:09.007 ending it as
// "140509007"; SortRemovableBackups relies on that width.
QString TBackupFiles::GetRemovableBackupFileName(const QString& ADrive, const QString& ADataFile, TDateTime ANow)
{
    return RemovableBackupFolder(ADrive) + Format(QStringLiteral("%s-%s") + RemovableBackupFileExt(),
                                                  QFileInfo(ADataFile).fileName(),
                                                  FormatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), ANow));
}

// Reverses the two naming schemes, told apart by the extension. The backup's own folder is
// dropped, so a file from a removable drive gets its target in ADataFolder.
QString TBackupFiles::GetRestoreTargetFileName(const QString& ABackupFile, const QString& ADataFolder)
{
    QString name = ABackupFile;
    if (name.endsWith(RemovableBackupFileExt(), Qt::CaseInsensitive)) {
        // The stamp holds no hyphen, so the last one ends the data file's name:
        // "my-book.x-140509007.jxwbackup" gives "my-book.x". A hyphen before the last slash
        // belongs to a folder, so "/a-b/book.jxwbackup" loses only its extension and gives
        // "/a-b/book".
        const qsizetype hyphen = name.lastIndexOf(u'-');
        name = hyphen > name.lastIndexOf(u'/') ? name.left(hyphen) : name.chopped(RemovableBackupFileExt().size());
    } else {
        // The date suffix goes first, then the letters "bak", which leaves the data file's own
        // extension: "Book.xbak" gives "Book.x".
        name = TFileUtils::ExcludeDateTimeInfo(name);
        if (name.endsWith(QLatin1String("bak"), Qt::CaseInsensitive))
            name.chop(3);
    }
    return WithSlash(ADataFolder) + QFileInfo(name).fileName();
}

QStringList TBackupFiles::SortRemovableBackups(QStringList AFiles)
{
    // With digits of fixed width, text order is time order. The extension stays on but is the same
    // for these backups, and the empty text of a name without a hyphen sorts first.
    auto stamp = [](const QString& AFile) {
        const QString name = QFileInfo(AFile).fileName();
        const qsizetype hyphen = name.lastIndexOf(u'-');
        return hyphen < 0 ? QString() : name.mid(hyphen + 1);
    };
    // Stable, so that equal stamps, as one click writes them to several drives, keep the order of
    // the list passed in.
    std::stable_sort(AFiles.begin(), AFiles.end(),
                     [&](const QString& A, const QString& B) { return stamp(A) < stamp(B); });
    return AFiles;
}

// Goes drive by drive, and by name within a folder, so the list is not in time order until
// SortRemovableBackups has run.
QStringList TBackupFiles::FindRemovableBackups()
{
    QStringList files;
    for (const QString& drive : RemovableDrives()) {
        const QDir folder(RemovableBackupFolder(drive));
        if (!folder.exists())
            continue;
        for (const QFileInfo& file :
             folder.entryInfoList({QStringLiteral("*") + RemovableBackupFileExt()}, QDir::Files, QDir::Name))
            files << file.absoluteFilePath();
    }
    return files;
}

// ---- TBackupForm ----------------------------------------------------------------------------------

TBackupForm::TBackupForm(QWidget* AOwner, TXoDBFileMgr* AXoDBFileMgr) : TqvBaseForm(AOwner), FXoDBFileMgr(AXoDBFileMgr)
{
    setObjectName(QStringLiteral("BackupForm"));
    setWindowTitle(QStringLiteral("Backup"));
    FlblBackupToFile = MakeLabel(this, "lblBackupToFile", QStringLiteral("&Backup to:"));
    FedtBackupToFile = new QLineEdit(this);
    FedtBackupToFile->setObjectName(QStringLiteral("edtBackupToFile"));
    FedtBackupToFile->setReadOnly(true);
    QPalette palette = FedtBackupToFile->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    FedtBackupToFile->setPalette(palette);
    FlblBackupToFile->setBuddy(FedtBackupToFile);
    FbtnBrowse = MakeButton(this, "btnBrowse", QStringLiteral("&..."));
    // In a Qt dialog a focused button with autoDefault takes the Enter key. The buttons beside OK
    // give that up, so Enter means OK.
    FbtnBrowse->setAutoDefault(false);
    FcbAppendDate = new QCheckBox(QStringLiteral("Append the current &date to file name"), this);
    FcbAppendDate->setObjectName(QStringLiteral("cbAppendDate"));
    FcbAppendDateTime = new QCheckBox(QStringLiteral("Append the current date and &time to file name"), this);
    FcbAppendDateTime->setObjectName(QStringLiteral("cbAppendDateTime"));
    FbtnBackupToUSB = MakeButton(this, "btnBackupToUSB", QStringLiteral("Backup to USB flash disk"));
    FbtnBackupToUSB->setAutoDefault(false);
    FlblPleaseWait =
        MakeLabel(this, "lblPleaseWait", QStringLiteral("Please wait while the application backs up data..."));
    FlblPleaseWait->setVisible(false);
    FbtnOK = MakeButton(this, "btnOK", QStringLiteral("OK"));
    FbtnOK->setDefault(true);
    FbtnCancel = MakeButton(this, "btnCancel", QStringLiteral("Cancel"));
    FbtnCancel->setAutoDefault(false);

    auto* file = new QHBoxLayout;
    file->addWidget(FedtBackupToFile, 1);
    file->addWidget(FbtnBrowse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FbtnBackupToUSB);
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FlblBackupToFile);
    layout->addLayout(file);
    layout->addWidget(FcbAppendDate);
    layout->addWidget(FcbAppendDateTime);
    layout->addWidget(FlblPleaseWait);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(460, 190);

    TUIUtils::ConnectGuarded(FbtnBrowse, &QPushButton::clicked, this, &TBackupForm::btnBrowseClick);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TBackupForm::btnOKClick);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    TUIUtils::ConnectGuarded(FbtnBackupToUSB, &QPushButton::clicked, this, &TBackupForm::btnBackupToUSBClick);
    // clicked, unlike toggled, does not follow setChecked. So DateBoxClick can clear the other box
    // without being called again for it, and the constructor has to call it by hand below.
    TUIUtils::ConnectGuarded(FcbAppendDate, &QCheckBox::clicked, this, [this] { DateBoxClick(FcbAppendDate); });
    TUIUtils::ConnectGuarded(FcbAppendDateTime, &QCheckBox::clicked, this, [this] { DateBoxClick(FcbAppendDateTime); });

    FedtBackupToFile->setText(TBackupFiles::GetDefaultBackupFileName(TOptions::Sole()->BackupPath(), OpenDataFile()));
    // If the plain name is taken, the date is added from the start, so that the first proposal is
    // not an earlier backup.
    if (QFileInfo::exists(FedtBackupToFile->text())) {
        FcbAppendDate->setChecked(true);
        DateBoxClick(FcbAppendDate);
    }
    FedtBackupToFile->setCursorPosition(static_cast<int>(FedtBackupToFile->text().size()));
    FbtnOK->setFocus();
}

TBackupForm::~TBackupForm() = default;

// The unique_ptr deletes the form although it has an owner; a Qt child leaves its parent when
// destroyed, so it is not deleted twice. The form ends with mrOk after a failed backup too, once
// the user is told.
bool TBackupForm::Execute(TXoDBFileMgr* AXoDBFileMgr, QWidget* AOwner)
{
    std::unique_ptr<TBackupForm> form(TqvBaseForm::Create<TBackupForm>(TUIUtils::GetOwner(AOwner), AXoDBFileMgr));
    return form->ShowModal() == mrOk;
}

// Rebuilds the name from its bare form at each click, so going from date to date and time replaces
// the suffix instead of adding a second one. With both boxes clear the plain name remains.
void TBackupForm::DateBoxClick(QCheckBox* ABox)
{
    // the two boxes exclude each other
    if (ABox->isChecked()) {
        QCheckBox* other = ABox == FcbAppendDate ? FcbAppendDateTime : FcbAppendDate;
        other->setChecked(false);
    }
    QString name = TFileUtils::ExcludeDateTimeInfo(FedtBackupToFile->text());
    if (FcbAppendDate->isChecked())
        name = TFileUtils::AppendCurrentDateInfoToFileName(name);
    else if (FcbAppendDateTime->isChecked())
        name = TFileUtils::AppendCurrentDateTimeInfoToFileName(name);
    FedtBackupToFile->setText(name);
    FedtBackupToFile->setCursorPosition(static_cast<int>(name.size()));
}

void TBackupForm::btnBrowseClick()
{
    const QString current = FedtBackupToFile->text();
    std::unique_ptr<TqvSaveDialog> dialog(TXoDialogFactory::CreateSaveXoBackupFileDialog(
        this, current.isEmpty() ? TOptions::Sole()->BackupPath() : FolderOf(current)));
    // The dialog's own overwrite question is switched off because btnOKClick asks it; otherwise
    // the user would have to answer twice.
    TOpenOptions options = dialog->Options();
    options.Exclude(TOpenOption::ofOverwritePrompt);
    dialog->SetOptions(options);
    dialog->SetFileName(current);
    if (!dialog->Execute())
        return;
    FedtBackupToFile->setText(dialog->FileName());
    FedtBackupToFile->setCursorPosition(static_cast<int>(dialog->FileName().size()));
    // Stored at once, even if no backup follows, so that later dialogs start in this folder.
    TOptions::Sole()->SetBackupPath(FolderOf(dialog->FileName()));
}

// Backup holds up the event loop until it returns, so a normal paint event would come too late;
// repaint draws the notice at once. Hiding it can wait for the loop.
void TBackupForm::ShowPleaseWait(bool AShow)
{
    FlblPleaseWait->setVisible(AShow);
    if (AShow)
        repaint();
}

// If the name is still empty after browsing, or the user refuses to overwrite, the method returns
// early and the dialog stays open for another try.
void TBackupForm::btnOKClick()
{
    if (FedtBackupToFile->text().isEmpty())
        btnBrowseClick();
    const QString file = FedtBackupToFile->text();
    if (file.isEmpty())
        return;
    TXoRSStore* t = TXoRSStore::Sole();
    if (QFileInfo::exists(file) &&
        !TMsgBoxUtils::ShowYesNo(Format(t->OverwriteFilePromptFmt(), file), TMsgBoxResult::mbrYes, this))
        return;
    ShowPleaseWait(true);
    const bool succeeded = FXoDBFileMgr->Backup(file);
    ShowPleaseWait(false);
    TMsgBoxUtils::ShowInfo(Format(succeeded ? t->BackupSuccessPromptFmt() : t->BackupFailPromptFmt(), file), this);
    done(mrOk);
}

void TBackupForm::btnBackupToUSBClick()
{
    const QStringList drives = TBackupFiles::RemovableDrives();
    if (drives.isEmpty())
        return;
    // Taken once before the loop, so that the copies on all drives carry the same stamp and sort
    // as equals.
    const TDateTime now = Now();
    TXoRSStore* t = TXoRSStore::Sole();
    ShowPleaseWait(true);
    // target by target, so that every failure is told by name
    QStringList report;
    for (const QString& drive : drives) {
        const QString target = TBackupFiles::GetRemovableBackupFileName(drive, OpenDataFile(), now);
        // mkpath also succeeds for a folder that is already there. If it fails, Backup is skipped,
        // the target is reported as failed and the loop goes on.
        const bool succeeded =
            QDir().mkpath(TBackupFiles::RemovableBackupFolder(drive)) && FXoDBFileMgr->Backup(target);
        report << Format(succeeded ? t->BackupSuccessPromptFmt() : t->BackupFailPromptFmt(), target);
    }
    ShowPleaseWait(false);
    TMsgBoxUtils::ShowInfo(report.join(QLatin1Char('\n')), this);
    done(mrOk);
}

// ---- TRestoreForm ---------------------------------------------------------------------------------

TRestoreForm::TRestoreForm(QWidget* AOwner, TXoDBFileMgr* AXoDBFileMgr)
    : TqvBaseForm(AOwner), FXoDBFileMgr(AXoDBFileMgr), FBackupPath(WithSlash(TOptions::Sole()->BackupPath()))
{
    setObjectName(QStringLiteral("RestoreForm"));
    setWindowTitle(QStringLiteral("Restore"));
    FrbFromDefaultFolder = new QRadioButton(QStringLiteral("Restore data from the &default backup folder:"), this);
    FrbFromDefaultFolder->setObjectName(QStringLiteral("rbFromDefaultFolder"));
    FlvDefaultBackupFiles = new QTreeWidget(this);
    FlvDefaultBackupFiles->setObjectName(QStringLiteral("lvDefaultBackupFiles"));
    FlvDefaultBackupFiles->setColumnCount(2);
    FlvDefaultBackupFiles->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Backup time")});
    FlvDefaultBackupFiles->setRootIsDecorated(false);
    FlvDefaultBackupFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    FlvDefaultBackupFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows keep the order they are added in, newest first; sorting here would compare the times as
    // text.
    FlvDefaultBackupFiles->setSortingEnabled(false);
    FlvDefaultBackupFiles->header()->setSectionsClickable(false);
    FlvDefaultBackupFiles->header()->resizeSection(0, 260);
    FrbFromOtherFile = new QRadioButton(QStringLiteral("Restore data from &other backup folder:"), this);
    FrbFromOtherFile->setObjectName(QStringLiteral("rbFromOtherFile"));
    FedtRestoreFromFile = new QLineEdit(this);
    FedtRestoreFromFile->setObjectName(QStringLiteral("edtRestoreFromFile"));
    FedtRestoreFromFile->setReadOnly(true);
    FbtnBrowse = MakeButton(this, "btnBrowse", QStringLiteral("&..."));
    FbtnBrowse->setAutoDefault(false);
    FlblBackupTimeTitle = MakeLabel(this, "lblBackupTimeTitle", QStringLiteral("Backup time:"));
    FlblBackupTime = MakeLabel(this, "lblBackupTime", QString());
    FlblBackupTimeTitle->setVisible(false);
    FlblBackupTime->setVisible(false);
    FlblTip = MakeLabel(this, "lblTip", QString());
    FlblTip->setWordWrap(true);
    FbtnRestoreFromUSB = MakeButton(this, "btnRestoreFromUSB", QStringLiteral("Restore from USB flash disk"));
    FbtnRestoreFromUSB->setAutoDefault(false);
    FlblPleaseWait =
        MakeLabel(this, "lblPleaseWait", QStringLiteral("Please wait while the application restores data..."));
    FlblPleaseWait->setVisible(false);
    FbtnOK = MakeButton(this, "btnOK", QStringLiteral("OK"));
    FbtnOK->setDefault(true);
    FbtnCancel = MakeButton(this, "btnCancel", QStringLiteral("Cancel"));
    FbtnCancel->setAutoDefault(false);

    auto* other = new QHBoxLayout;
    other->addWidget(FedtRestoreFromFile, 1);
    other->addWidget(FbtnBrowse);
    auto* time = new QHBoxLayout;
    time->setSpacing(8);
    time->addWidget(FlblBackupTimeTitle);
    time->addWidget(FlblBackupTime);
    time->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FbtnRestoreFromUSB);
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FrbFromDefaultFolder);
    layout->addWidget(FlvDefaultBackupFiles, 1);
    layout->addWidget(FrbFromOtherFile);
    layout->addLayout(other);
    layout->addLayout(time);
    layout->addWidget(FlblTip);
    layout->addWidget(FlblPleaseWait);
    layout->addLayout(buttons);
    resize(500, 380);

    for (const auto& [name, modified] : ListBackupFiles(FBackupPath))
        FlvDefaultBackupFiles->addTopLevelItem(new QTreeWidgetItem({name, BackupTimeText(modified)}));
    if (FlvDefaultBackupFiles->topLevelItemCount() > 0) {
        FlvDefaultBackupFiles->setCurrentItem(FlvDefaultBackupFiles->topLevelItem(0));
        FlvDefaultBackupFiles->topLevelItem(0)->setSelected(true);
        FrbFromDefaultFolder->setChecked(true);
    } else {
        FrbFromDefaultFolder->setEnabled(false);
        FrbFromOtherFile->setChecked(true);
    }
    FlblTip->setText(Format(TXoRSStore::Sole()->RestoreTipFmt(), FBackupPath));
    // Called by hand because the signals are connected only below, which keeps the setup above
    // from running handlers on a half-built form.
    UpdateControls();

    TUIUtils::ConnectGuarded(FlvDefaultBackupFiles, &QTreeWidget::itemSelectionChanged, this, &TRestoreForm::UpdateControls);
    TUIUtils::ConnectGuarded(FrbFromDefaultFolder, &QRadioButton::toggled, this, &TRestoreForm::UpdateControls);
    // clicked rather than toggled, so that choosing this button from code, as the constructor
    // does, opens no browse dialog.
    TUIUtils::ConnectGuarded(FrbFromOtherFile, &QRadioButton::clicked, this, [this] {
        UpdateControls();
        if (FrbFromOtherFile->isChecked() && FedtRestoreFromFile->text().isEmpty())
            btnBrowseClick();
    });
    TUIUtils::ConnectGuarded(FbtnBrowse, &QPushButton::clicked, this, &TRestoreForm::btnBrowseClick);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TRestoreForm::btnOKClick);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    TUIUtils::ConnectGuarded(FbtnRestoreFromUSB, &QPushButton::clicked, this, &TRestoreForm::btnRestoreFromUSBClick);
}

TRestoreForm::~TRestoreForm() = default;

bool TRestoreForm::Execute(TXoDBFileMgr* AXoDBFileMgr, QWidget* AOwner)
{
    std::unique_ptr<TRestoreForm> form(TqvBaseForm::Create<TRestoreForm>(TUIUtils::GetOwner(AOwner), AXoDBFileMgr));
    return form->ShowModal() == mrOk;
}

// Returns bare names, to which the caller adds the folder. A folder that does not exist gives an
// empty list.
QList<QPair<QString, TDateTime>> TRestoreForm::ListBackupFiles(const QString& AFolder)
{
    QList<QPair<QString, TDateTime>> files;
    const QFileInfoList found = QDir(AFolder).entryInfoList({QStringLiteral("*") + TXoUtils::GetDefaultBackupFileExt()},
                                                            QDir::Files, QDir::Name);
    for (const QFileInfo& file : found)
        files.append({file.fileName(), QDateTimeToDateTime(file.lastModified())});
    // The files come sorted by name, and the stable sort keeps that order where times are equal.
    std::stable_sort(files.begin(), files.end(), [](const auto& A, const auto& B) { return A.second > B.second; });
    return files;
}

// OK is enabled for the other file even while none is chosen, because btnOKClick then opens the
// browse dialog itself.
void TRestoreForm::UpdateControls()
{
    const bool other = FrbFromOtherFile->isChecked();
    FbtnBrowse->setEnabled(other);
    // with the default folder the dialog needs a chosen backup
    FbtnOK->setEnabled(other || !FlvDefaultBackupFiles->selectedItems().isEmpty());
}

void TRestoreForm::btnBrowseClick()
{
    const QString current = FedtRestoreFromFile->text();
    std::unique_ptr<TqvOpenDialog> dialog(
        TXoDialogFactory::CreateOpenXoBackupFileDialog(this, current.isEmpty() ? FBackupPath : FolderOf(current)));
    dialog->SetFileName(current);
    if (dialog->Execute())
        FedtRestoreFromFile->setText(dialog->FileName());
    // Reached after a cancelled dialog too: the earlier file stays and its time is read afresh. A
    // missing file or a folder hides both labels.
    const QString file = FedtRestoreFromFile->text();
    const bool exists = !file.isEmpty() && QFileInfo(file).isFile();
    FlblBackupTime->setText(exists ? BackupTimeText(LastModified(file)) : QString());
    FlblBackupTimeTitle->setVisible(exists);
    FlblBackupTime->setVisible(exists);
}

void TRestoreForm::btnOKClick()
{
    const bool other = FrbFromOtherFile->isChecked();
    if (other && FedtRestoreFromFile->text().isEmpty()) {
        btnBrowseClick();
        if (FedtRestoreFromFile->text().isEmpty())
            return;
    }
    QString backup;
    if (other) {
        backup = FedtRestoreFromFile->text();
    } else {
        const QList<QTreeWidgetItem*> selected = FlvDefaultBackupFiles->selectedItems();
        if (selected.isEmpty())
            return;
        // Column 0 holds the bare name and FBackupPath ends with a slash, so they join directly.
        backup = FBackupPath + selected.first()->text(0);
    }
    if (RestoreBackupFile(backup))
        done(mrOk);
}

// Picks the last file by stamp over all drives, not by file time. The part of the name before the
// stamp does not count, so the backup may belong to another data file than the open one.
void TRestoreForm::btnRestoreFromUSBClick()
{
    const QStringList backups = TBackupFiles::SortRemovableBackups(TBackupFiles::FindRemovableBackups());
    if (backups.isEmpty())
        return;
    if (RestoreBackupFile(backups.last()))
        done(mrOk);
}

// The target follows from the backup's name, so a backup of another data file does not replace the
// open one but goes beside it, in the same folder.
bool TRestoreForm::RestoreBackupFile(const QString& ABackupFile)
{
    TXoRSStore* t = TXoRSStore::Sole();
    const QString dataFile = OpenDataFile();
    const QString target = TBackupFiles::GetRestoreTargetFileName(ABackupFile, FolderOf(dataFile));
    // the open file's data is replaced, and another existing file, only when
    // the user agrees (the open file's: No unless the user says Yes)
    const QFileInfo targetInfo(target);
    // Canonical paths resolve links and "..", so one file is recognised under two spellings. The
    // exists test is needed because a missing file has an empty canonical path, and two empty ones
    // would compare equal.
    const bool overOpenFile =
        targetInfo.exists() && targetInfo.canonicalFilePath() == QFileInfo(dataFile).canonicalFilePath();
    if (overOpenFile && !TMsgBoxUtils::ShowYesNo(t->RestoreWarning(), TMsgBoxResult::mbrNo, this))
        return false;
    if (targetInfo.exists() && !overOpenFile &&
        !TMsgBoxUtils::ShowYesNo(Format(t->OverwriteFilePromptFmt(), target), TMsgBoxResult::mbrYes, this))
        return false;
    TRestoreResult result = TRestoreResult::rrCopyFileFail;
    {
        // The block ends before the messages below, so the notice is hidden by then. repaint is
        // needed for the reason given at ShowPleaseWait.
        FlblPleaseWait->setVisible(true);
        const TClosingCall waited([this] { FlblPleaseWait->setVisible(false); }, "hiding the wait notice");
        repaint();
        result = FXoDBFileMgr->Restore(ABackupFile, target);
    }
    // The returned value decides whether the dialog closes. A failed copy is reported and closes
    // it as success does; for a bad format or password no message is shown here and the dialog
    // stays open.
    switch (result) {
    case TRestoreResult::rrSuccess:
        TMsgBoxUtils::ShowInfo(Format(t->RestoreSuccessPromptFmt(), ABackupFile), this);
        return true;
    case TRestoreResult::rrCopyFileFail:
        TMsgBoxUtils::ShowInfo(Format(t->RestoreFailPromptFmt(), ABackupFile), this);
        return true;
    case TRestoreResult::rrInvalidFileFormat:
    case TRestoreResult::rrInvalidPassword:
        break;
    }
    return false;
}

#include "moc_BackupFrm.cpp"
