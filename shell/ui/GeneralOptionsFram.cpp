/*
 * Implements two options pages: general program settings, and a portable page for the file
 * association and shortcuts. On both, Initialize loads the controls and calls Remember, and
 * SaveData writes changes back and calls Remember again, so a later save starts from a new
 * baseline. The general page writes to TOptions and, while a data file is open, to that file's
 * options. The portable page acts on the desktop through TShellUtils. Initialize must run before
 * SaveData, which relies on the remembered values and, on the general page, on the filled list of
 * views.
 */
#include "GeneralOptionsFram.h"

#include "Affiliate.h"
#include "AppInfo.h"
#include "FileOptions.h"
#include "Format.h"
#include "GeneralFileOptions.h"
#include "Options.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "XoUtils.h"
#include "qvDialogs.h"
#include "qvGroupLine.h"
#include "qvShellUtils.h"
#include "qvUIUtils.h"
#include "qvUtils.h"
#include "qvVersionInfo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The parent owns the box, so callers need not delete it. AName is read as Latin-1.
QCheckBox* MakeCheckBox(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* box = new QCheckBox(ACaption, AParent);
    box->setObjectName(QLatin1String(AName));
    return box;
}

// The brace text of a record kind's type GUID; empty without a kind.
QString InfoTypeGUIDText(TInfoClass AInfoClass)
{
    return AInfoClass ? TqvUtils::GUIDToString(AInfoClass->InfoTypeGUID()) : QString();
}

} // namespace

// ----- TGeneralOptionsFrame

TGeneralOptionsFrame::TGeneralOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("GeneralOptionsFrame"));
    auto* layout = new QVBoxLayout(this);
    FglGeneralTitle = new TqvGroupLine(QStringLiteral("General"), this);
    FglGeneralTitle->setObjectName(QStringLiteral("glGeneralTitle"));
    layout->addWidget(FglGeneralTitle);

    auto* workPage = new QHBoxLayout();
    FlblDefaultWorkPage = new QLabel(QStringLiteral("&Default view on startup:"), this);
    FlblDefaultWorkPage->setObjectName(QStringLiteral("lblDefaultWorkPage"));
    FcbWorkPageList = new QComboBox(this);
    FcbWorkPageList->setObjectName(QStringLiteral("cbWorkPageList"));
    FlblDefaultWorkPage->setBuddy(FcbWorkPageList);
    workPage->addWidget(FlblDefaultWorkPage);
    workPage->addWidget(FcbWorkPageList, 1);
    layout->addLayout(workPage);

    FcbRunOnWindowsStartup = MakeCheckBox(this, "cbRunOnWindowsStartup", QStringLiteral("&Run when I log in"));
    FcbAllowMultipleInstances =
        MakeCheckBox(this, "cbAllowMultipleInstances", QStringLiteral("Allo&w multiple instances"));
    FcbCheckForUpdatesAtStartup =
        MakeCheckBox(this, "cbCheckForUpdatesAtStartup", QStringLiteral("Check for &updates at startup"));
    FcbMinimizeToSystemTray = MakeCheckBox(this, "cbMinimizeToSystemTray", QStringLiteral("&Minimize to system tray"));
    FcbCloseButtonToMinimize =
        MakeCheckBox(this, "cbCloseButtonToMinimize", QStringLiteral("&Click Close to minimize program"));
    FcbRequireLoginFromMinimum =
        MakeCheckBox(this, "cbRequireLoginFromMinimum", QStringLiteral("Require &login from minimized state"));
    for (QCheckBox* box : {FcbRunOnWindowsStartup, FcbAllowMultipleInstances, FcbCheckForUpdatesAtStartup,
                           FcbMinimizeToSystemTray, FcbCloseButtonToMinimize, FcbRequireLoginFromMinimum})
        layout->addWidget(box);

    FrgBiDiMode = new QGroupBox(QStringLiteral("Bidirectional Mode of Editors"), this);
    FrgBiDiMode->setObjectName(QStringLiteral("rgBiDiMode"));
    auto* biDi = new QHBoxLayout(FrgBiDiMode);
    // Both buttons have the group box as parent, which makes Qt treat them as exclusive: checking
    // one clears the other. SetBiDiModeIndex depends on this, as it checks one button and does not
    // touch the other.
    FrbLeftToRight = new QRadioButton(QStringLiteral("Left to right"), FrgBiDiMode);
    FrbLeftToRight->setObjectName(QStringLiteral("rgBiDiMode_0"));
    FrbRightToLeft = new QRadioButton(QStringLiteral("Right to left"), FrgBiDiMode);
    FrbRightToLeft->setObjectName(QStringLiteral("rgBiDiMode_1"));
    biDi->addWidget(FrbLeftToRight);
    biDi->addWidget(FrbRightToLeft);
    layout->addWidget(FrgBiDiMode);

    FglAutoBackup = new TqvGroupLine(QStringLiteral("Automatically Backup"), this);
    FglAutoBackup->setObjectName(QStringLiteral("glAutoBackup"));
    layout->addWidget(FglAutoBackup);
    FcbAutoBackup = MakeCheckBox(this, "cbAutoBackup", QStringLiteral("Automatically backup to:"));
    layout->addWidget(FcbAutoBackup);
    auto* folder = new QHBoxLayout();
    FedtAutoBackupFolder = new QLineEdit(this);
    FedtAutoBackupFolder->setObjectName(QStringLiteral("edtAutoBackupFolder"));
    // The path cannot be typed; it changes through the browse button, whose handler also adds the
    // closing slash.
    FedtAutoBackupFolder->setReadOnly(true);
    FedtAutoBackupFolder->setBackgroundRole(QPalette::Button);
    FbtnBrowseAutoBackupFolder = new QPushButton(QStringLiteral("&..."), this);
    FbtnBrowseAutoBackupFolder->setObjectName(QStringLiteral("btnBrowseAutoBackupFolder"));
    folder->addWidget(FedtAutoBackupFolder, 1);
    folder->addWidget(FbtnBrowseAutoBackupFolder);
    layout->addLayout(folder);
    layout->addStretch(1);
    TUIUtils::ConnectGuarded(FbtnBrowseAutoBackupFolder, &QPushButton::clicked, this,
            &TGeneralOptionsFrame::btnBrowseAutoBackupFolderClick);
}

QString TGeneralOptionsFrame::GetTitle()
{
    return TXoRSStore::Sole()->OptionsSubTypeName_General();
}

int TGeneralOptionsFrame::BiDiModeIndex() const
{
    // With neither button checked the answer is 0, left to right.
    return FrbRightToLeft->isChecked() ? 1 : 0;
}

void TGeneralOptionsFrame::SetBiDiModeIndex(int AIndex)
{
    (AIndex == 1 ? FrbRightToLeft : FrbLeftToRight)->setChecked(true);
}

void TGeneralOptionsFrame::Initialize()
{
    TOptions* options = TOptions::Sole();
    // The combo box is filled in the order of this list, so a combo index is also an index into
    // FWorkPageKindInfos. SaveData relies on that, so sorting or filtering one without the other
    // would store the wrong view.
    FillWorkPageKindInfos(FWorkPageKindInfos);
    FcbWorkPageList->clear();
    for (int i = 0; i < FWorkPageKindInfos.size(); ++i)
        FcbWorkPageList->addItem(FWorkPageKindInfos[i].WorkPageCaption, i);
    // 2. The start-up page is a setting of the open data file.
    int index = 0;
    // An entry matches when both its view kind and its record kind's GUID equal the stored ones,
    // since the view kind alone may not tell two entries apart. Letter case in the GUID text is
    // ignored. With no file open or no match, index stays 0 and the first entry is shown.
    if (TGeneralFileOptions* fileOptions = GeneralFileOptions()) {
        for (int i = 0; i < FWorkPageKindInfos.size(); ++i) {
            const TWorkPageKindInfo& info = FWorkPageKindInfos[i];
            if (info.WorkPageKind == fileOptions->StartupShowWorkPageKind() &&
                InfoTypeGUIDText(info.InfoClass)
                        .compare(fileOptions->StartupShowInfoTypeGUIDString(), Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        }
    }
    // An empty list has no item 0, so nothing is selected; SaveData skips the resulting -1.
    FcbWorkPageList->setCurrentIndex(FcbWorkPageList->count() > 0 ? index : -1);
    const bool fileOpen = FileOptionsAvailable();
    // The choice is stored in the data file, so without one the controls are greyed and SaveData
    // does not write it.
    FlblDefaultWorkPage->setEnabled(fileOpen);
    FcbWorkPageList->setEnabled(fileOpen);
    FcbRunOnWindowsStartup->setChecked(options->RunOnWindowsStartup());
    FcbAllowMultipleInstances->setChecked(options->AllowMultipleInstances());
    FcbCheckForUpdatesAtStartup->setChecked(options->CheckForUpdatesAtStartup());
    // Hidden when a reseller name is set, yet still loaded, so SaveData writes the stored value
    // back unchanged.
    FcbCheckForUpdatesAtStartup->setVisible(TAffiliate::ResellerName().isEmpty());
    FcbMinimizeToSystemTray->setChecked(options->MinimizeToSystemTray());
    FcbCloseButtonToMinimize->setChecked(options->MinimizeOnClose());
    FcbRequireLoginFromMinimum->setChecked(options->RequireLoginFromMinimum());
    // Greyed while the application is locked. The box keeps the value just loaded, so a save in
    // that state does not alter the setting.
    FcbRequireLoginFromMinimum->setEnabled(!TXoUtils::AppLocked());
    // 5. Right-to-left layout is available everywhere: the group always shows.
    FrgBiDiMode->setVisible(true);
    // Any mode other than bdLeftToRight is shown as right to left.
    SetBiDiModeIndex(options->BiDiMode() == TBiDiMode::bdLeftToRight ? 0 : 1);
    FcbAutoBackup->setChecked(options->AutoBackup());
    FedtAutoBackupFolder->setText(options->AutoBackupPath());
    // Comes last because it reads the baseline from the controls, which must be filled by then.
    Remember();
}

void TGeneralOptionsFrame::Remember()
{
    // Keeps a baseline for the three settings that SaveData compares with remembered values; the
    // others are compared with TOptions directly.
    FOldWorkPageIndex = FcbWorkPageList->currentIndex();
    FOldRunOnWindowsStartup = FcbRunOnWindowsStartup->isChecked();
    FOldAutoBackupFolder = FedtAutoBackupFolder->text();
}

TOptionsKinds TGeneralOptionsFrame::SaveData()
{
    TOptions* options = TOptions::Sole();
    // Null while no data file is open. The start-up view then neither counts as a change nor gets
    // written.
    TGeneralFileOptions* fileOptions = GeneralFileOptions();
    // The comparisons are made before any setter runs. Afterwards TOptions would already equal the
    // controls, and changed would miss the edits.
    const int biDiIndex = BiDiModeIndex();
    // Uses the same mapping as Initialize, so an untouched group compares as equal.
    const int storedBiDiIndex = options->BiDiMode() == TBiDiMode::bdLeftToRight ? 0 : 1;
    // 1. Folders are told apart by case here.
    const bool changed = (fileOptions && FcbWorkPageList->currentIndex() != FOldWorkPageIndex) ||
                         FcbRunOnWindowsStartup->isChecked() != FOldRunOnWindowsStartup ||
                         FcbAllowMultipleInstances->isChecked() != options->AllowMultipleInstances() ||
                         FcbCheckForUpdatesAtStartup->isChecked() != options->CheckForUpdatesAtStartup() ||
                         FcbMinimizeToSystemTray->isChecked() != options->MinimizeToSystemTray() ||
                         FcbCloseButtonToMinimize->isChecked() != options->MinimizeOnClose() ||
                         FcbRequireLoginFromMinimum->isChecked() != options->RequireLoginFromMinimum() ||
                         biDiIndex != storedBiDiIndex || FcbAutoBackup->isChecked() != options->AutoBackup() ||
                         FedtAutoBackupFolder->text() != FOldAutoBackupFolder;
    // 2. Only while a data file is open; the file options reach the file
    // with the later pages' save of them.
    const int index = FcbWorkPageList->currentIndex();
    // The range test rejects the -1 of an empty list before it is used as an index. With a file
    // open, the view is written on each save, even when the index has not moved.
    if (fileOptions && index >= 0 && index < FWorkPageKindInfos.size()) {
        const TWorkPageKindInfo& info = FWorkPageKindInfos[index];
        fileOptions->SetStartupShowWorkPageKind(info.WorkPageKind);
        fileOptions->SetStartupShowInfoTypeGUIDString(InfoTypeGUIDText(info.InfoClass));
    }
    // Called on a change alone, unlike the setters just below, which run on each save.
    if (FcbRunOnWindowsStartup->isChecked() != FOldRunOnWindowsStartup)
        options->SetRunOnWindowsStartup(FcbRunOnWindowsStartup->isChecked());
    options->SetAllowMultipleInstances(FcbAllowMultipleInstances->isChecked());
    options->SetCheckForUpdatesAtStartup(FcbCheckForUpdatesAtStartup->isChecked());
    options->SetMinimizeToSystemTray(FcbMinimizeToSystemTray->isChecked());
    options->SetMinimizeOnClose(FcbCloseButtonToMinimize->isChecked());
    options->SetRequireLoginFromMinimum(FcbRequireLoginFromMinimum->isChecked());
    // Writes on a changed index alone, so a stored mode that merely counts as right to left is not
    // replaced by bdRightToLeft when the user leaves the group as it was.
    if (biDiIndex != storedBiDiIndex)
        options->SetBiDiMode(biDiIndex == 0 ? TBiDiMode::bdLeftToRight : TBiDiMode::bdRightToLeft);
    options->SetAutoBackup(FcbAutoBackup->isChecked());
    if (FedtAutoBackupFolder->text() != FOldAutoBackupFolder)
        options->SetAutoBackupPath(FedtAutoBackupFolder->text());
    // Makes the saved values the new baseline, so saving again without edits reports nothing for
    // the remembered settings.
    Remember();
    return changed ? TOptionsKinds{TOptionsKind::okGeneral} : TOptionsKinds{};
}

void TGeneralOptionsFrame::btnBrowseAutoBackupFolderClick()
{
    // The dialog starts from the path without its closing slashes: "/home/backup/" becomes
    // "/home/backup". The size test keeps the root "/" from being cut to nothing.
    QString folder = FedtAutoBackupFolder->text();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // A cancel leaves the edit as it was. Otherwise folder now holds the chosen path.
    if (!SelectDirectory(this, QString(), QString(), folder))
        return;
    // Restores the closing slash, and the test avoids a double one: "/data" becomes "/data/",
    // while "/" stays "/". SaveData compares paths as plain text, so a steady form keeps the same
    // folder from looking changed.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    FedtAutoBackupFolder->setText(folder);
}

// ----- TPortableOptionsFrame

TPortableOptionsFrame::TPortableOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("PortableOptionsFrame"));
    auto* layout = new QVBoxLayout(this);
    FgbFileAssociations = new QGroupBox(this);
    FgbFileAssociations->setObjectName(QStringLiteral("gbFileAssociations"));
    auto* associations = new QVBoxLayout(FgbFileAssociations);
    // The caption stays empty until Initialize, which puts the data file extension into it.
    FcbAssociate = MakeCheckBox(FgbFileAssociations, "cbAssociate", QString());
    associations->addWidget(FcbAssociate);
    layout->addWidget(FgbFileAssociations);
    FgbShortcuts = new QGroupBox(this);
    FgbShortcuts->setObjectName(QStringLiteral("gbShortcuts"));
    auto* shortcuts = new QVBoxLayout(FgbShortcuts);
    FcbDesktop = MakeCheckBox(FgbShortcuts, "cbDesktop", QStringLiteral("Create shortcut on the &Desktop"));
    FcbStartMenu = MakeCheckBox(FgbShortcuts, "cbStartMenu", QStringLiteral("Create shortcut in the &Start Menu"));
    FcbQuickLaunch =
        MakeCheckBox(FgbShortcuts, "cbQuickLaunch", QStringLiteral("Create shortcut in the &Quick Launch "));
    // The desktop has no quick-launch bar.
    FcbQuickLaunch->setVisible(false);
    shortcuts->addWidget(FcbDesktop);
    shortcuts->addWidget(FcbStartMenu);
    shortcuts->addWidget(FcbQuickLaunch);
    layout->addWidget(FgbShortcuts);
    layout->addStretch(1);
}

QString TPortableOptionsFrame::GetTitle()
{
    return TXoRSStore::Sole()->OptionsSubTypeName_Portable();
}

namespace {

QString DefaultDataFileExt()
{
    // Without a database file object the extension is empty. Initialize then leaves the
    // association box unchecked, and SaveData creates or deletes no association.
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
    return dbFile ? dbFile->GetDefaultFileExt() : QString();
}

// A desktop entry of the kind exists under the product name or under the
// version information's product name.
bool LinkExists(TShellLinkKind AKind)
{
    // This name may be empty, in which case the second lookup is skipped.
    const QString versionName = TqvVersionInfo().ProductName();
    return TShellUtils::ShellLinkExists(AKind, TAppInfo::ProductName()) ||
           (!versionName.isEmpty() && TShellUtils::ShellLinkExists(AKind, versionName));
}

void SetLink(TShellLinkKind AKind, bool AOn)
{
    // Switching on creates one link, under TAppInfo::ProductName. Switching off deletes the links
    // under both names that LinkExists looks for; if one were left, the box would be checked again
    // the next time the page is loaded.
    if (AOn) {
        TShellUtils::CreateShellLink(AKind, TAppInfo::ProgramFile(), TAppInfo::ProductName());
        return;
    }
    TShellUtils::DeleteShellLink(AKind, TAppInfo::ProductName());
    const QString versionName = TqvVersionInfo().ProductName();
    if (!versionName.isEmpty())
        TShellUtils::DeleteShellLink(AKind, versionName);
}

} // namespace

void TPortableOptionsFrame::Initialize()
{
    const QString ext = DefaultDataFileExt();
    FcbAssociate->setText(Format(TXoRSStore::Sole()->AssociateWithFilesFmt(), ext));
    // The boxes show what TShellUtils finds at this moment, not a stored option, so links made or
    // removed outside the program are taken into account.
    FcbAssociate->setChecked(!ext.isEmpty() && TShellUtils::FileAssociationExists(ext, TAppInfo::ProgramFile()));
    FcbDesktop->setChecked(LinkExists(TShellLinkKind::slkDesktop));
    FcbStartMenu->setChecked(LinkExists(TShellLinkKind::slkStartMenu));
    // Loaded and remembered although the box is hidden. The user cannot change it, so SaveData
    // finds no difference and leaves such a link alone.
    FcbQuickLaunch->setChecked(LinkExists(TShellLinkKind::slkQuickLaunch));
    Remember();
}

void TPortableOptionsFrame::Remember()
{
    FOldAssociate = FcbAssociate->isChecked();
    FOldDesktop = FcbDesktop->isChecked();
    FOldStartMenu = FcbStartMenu->isChecked();
    FOldQuickLaunch = FcbQuickLaunch->isChecked();
}

TOptionsKinds TPortableOptionsFrame::SaveData()
{
    // Acts just on boxes that differ from their remembered state. If a desktop link existed and
    // its box is now clear, SetLink removes that link while the start menu and the association
    // stay untouched. A box left checked does not create its link again.
    if (FcbAssociate->isChecked() != FOldAssociate) {
        // Asked for again at save time, so the association is made for the extension in force now.
        const QString ext = DefaultDataFileExt();
        if (!ext.isEmpty()) {
            if (FcbAssociate->isChecked())
                TShellUtils::CreateFileAssociation(ext, TAppInfo::ProgramFile());
            else
                TShellUtils::DeleteFileAssociation(ext, TAppInfo::ProgramFile());
        }
    }
    if (FcbDesktop->isChecked() != FOldDesktop)
        SetLink(TShellLinkKind::slkDesktop, FcbDesktop->isChecked());
    if (FcbStartMenu->isChecked() != FOldStartMenu)
        SetLink(TShellLinkKind::slkStartMenu, FcbStartMenu->isChecked());
    if (FcbQuickLaunch->isChecked() != FOldQuickLaunch)
        SetLink(TShellLinkKind::slkQuickLaunch, FcbQuickLaunch->isChecked());
    // Takes the new states as the baseline, so a second save does not repeat the shell calls.
    Remember();
    // Empty even after a change, because this page alters no TOptions value.
    return {};
}

#include "moc_GeneralOptionsFram.cpp"
