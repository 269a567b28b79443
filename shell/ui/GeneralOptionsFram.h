#pragma once

// The General page of the options dialog: the page shown at start-up, start
// and tray behaviour, the reading order of editors and the automatic backup.

#include "OptionsBaseFram.h"
#include "WorkPageIntf.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TqvGroupLine;

class TGeneralOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TGeneralOptionsFrame(QWidget* AOwner = nullptr);

    QString GetTitle() override;
    void Initialize() override;
    TOptionsKinds SaveData() override;

    QComboBox* cbWorkPageList() const { return FcbWorkPageList; }
    QCheckBox* cbRunOnWindowsStartup() const { return FcbRunOnWindowsStartup; }
    QCheckBox* cbAllowMultipleInstances() const { return FcbAllowMultipleInstances; }
    QCheckBox* cbCheckForUpdatesAtStartup() const { return FcbCheckForUpdatesAtStartup; }
    QCheckBox* cbMinimizeToSystemTray() const { return FcbMinimizeToSystemTray; }
    QCheckBox* cbCloseButtonToMinimize() const { return FcbCloseButtonToMinimize; }
    QCheckBox* cbRequireLoginFromMinimum() const { return FcbRequireLoginFromMinimum; }
    QGroupBox* rgBiDiMode() const { return FrgBiDiMode; }
    // The radio group's item index: 0 left to right, 1 right to left.
    int BiDiModeIndex() const;
    void SetBiDiModeIndex(int AIndex);
    QCheckBox* cbAutoBackup() const { return FcbAutoBackup; }
    QLineEdit* edtAutoBackupFolder() const { return FedtAutoBackupFolder; }
    QPushButton* btnBrowseAutoBackupFolder() const { return FbtnBrowseAutoBackupFolder; }

private:
    void btnBrowseAutoBackupFolderClick();
    void Remember();

    TqvGroupLine* FglGeneralTitle = nullptr;
    QLabel* FlblDefaultWorkPage = nullptr;
    QComboBox* FcbWorkPageList = nullptr;
    QCheckBox* FcbRunOnWindowsStartup = nullptr;
    QCheckBox* FcbAllowMultipleInstances = nullptr;
    QCheckBox* FcbCheckForUpdatesAtStartup = nullptr;
    QCheckBox* FcbMinimizeToSystemTray = nullptr;
    QCheckBox* FcbCloseButtonToMinimize = nullptr;
    QCheckBox* FcbRequireLoginFromMinimum = nullptr;
    QGroupBox* FrgBiDiMode = nullptr;
    QRadioButton* FrbLeftToRight = nullptr;
    QRadioButton* FrbRightToLeft = nullptr;
    TqvGroupLine* FglAutoBackup = nullptr;
    QCheckBox* FcbAutoBackup = nullptr;
    QLineEdit* FedtAutoBackupFolder = nullptr;
    QPushButton* FbtnBrowseAutoBackupFolder = nullptr;

    TWorkPageKindInfoDynArray FWorkPageKindInfos;
    int FOldWorkPageIndex = -1;
    bool FOldRunOnWindowsStartup = false;
    QString FOldAutoBackupFolder;
};

// The Portable Edition page: the association of data files with this program
// and its shortcuts on the desktop and in the applications menu, as desktop
// entries of the session.
class TPortableOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TPortableOptionsFrame(QWidget* AOwner = nullptr);

    QString GetTitle() override;
    void Initialize() override;
    TOptionsKinds SaveData() override;

    QCheckBox* cbAssociate() const { return FcbAssociate; }
    QCheckBox* cbDesktop() const { return FcbDesktop; }
    QCheckBox* cbStartMenu() const { return FcbStartMenu; }
    QCheckBox* cbQuickLaunch() const { return FcbQuickLaunch; }

private:
    void Remember();

    QGroupBox* FgbFileAssociations = nullptr;
    QCheckBox* FcbAssociate = nullptr;
    QGroupBox* FgbShortcuts = nullptr;
    QCheckBox* FcbDesktop = nullptr;
    QCheckBox* FcbStartMenu = nullptr;
    QCheckBox* FcbQuickLaunch = nullptr;
    bool FOldAssociate = false;
    bool FOldDesktop = false;
    bool FOldStartMenu = false;
    bool FOldQuickLaunch = false;
};
