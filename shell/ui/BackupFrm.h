#pragma once

// The Backup and Restore dialogs: they choose and name backup files, offer
// the removable drives and report the outcome; the file manager copies,
// checks and replaces the files.
//
// Backups on removable drives go to the folder "Corvellan Software/Backup/"
// of every mounted removable volume, named after the data file (its
// extension kept), a hyphen, the local time "yyyymmddhhnnsszzz" and
// ".jxwbackup". Ordinary backups live in the backup folder of the options,
// named after the data file with the backup extension, optionally with a
// date (or date and time) suffix.

#include "DateTimeCore.h"
#include "qvBaseFrm.h"

#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TXoDBFileMgr;

// The names and places both dialogs share.
class TBackupFiles {
public:
    TBackupFiles() = delete;

    // The extension of backups on removable drives.
    static QString RemovableBackupFileExt() { return QStringLiteral(".jxwbackup"); }
    // The folder below a removable drive's mount point, with a trailing "/".
    static QString RemovableBackupFolder(const QString& ADrive);
    // The mount points of the removable drives, each with a trailing "/"
    // (TFileUtils::GetRemovableLogicalDrives unless replaced).
    static QStringList RemovableDrives();
    // Replaces the drives (tests); answers the previous function. Empty: the
    // mounted removable volumes.
    using TDrivesFunc = std::function<QStringList()>;
    static TDrivesFunc SetRemovableDrivesFunc(TDrivesFunc AFunc);

    // The backup folder, then the data file's name with the backup extension.
    static QString GetDefaultBackupFileName(const QString& ABackupPath, const QString& ADataFile);
    // The backup of the data file on that drive at that moment.
    static QString GetRemovableBackupFileName(const QString& ADrive, const QString& ADataFile, TDateTime ANow);
    // The data file a backup restores into: in ADataFolder, the backup's name
    // without its time stamp (removable-drive backups) or without its date
    // suffix and the "bak" of its extension.
    static QString GetRestoreTargetFileName(const QString& ABackupFile, const QString& ADataFolder);
    // The removable-drive backups in restore order: by the text after the
    // last "-" of their names (a name without "-" first); the newest is last.
    static QStringList SortRemovableBackups(QStringList AFiles);
    // The backups of every removable drive that has the folder.
    static QStringList FindRemovableBackups();
};

class TBackupForm : public TqvBaseForm {
    Q_OBJECT
public:
    TBackupForm(QWidget* AOwner, TXoDBFileMgr* AXoDBFileMgr);
    ~TBackupForm() override;

    // True when the dialog closed with OK.
    static bool Execute(TXoDBFileMgr* AXoDBFileMgr, QWidget* AOwner = nullptr);

    QLabel* lblBackupToFile() const { return FlblBackupToFile; }
    QLineEdit* edtBackupToFile() const { return FedtBackupToFile; }
    QPushButton* btnBrowse() const { return FbtnBrowse; }
    QCheckBox* cbAppendDate() const { return FcbAppendDate; }
    QCheckBox* cbAppendDateTime() const { return FcbAppendDateTime; }
    QPushButton* btnBackupToUSB() const { return FbtnBackupToUSB; }
    QLabel* lblPleaseWait() const { return FlblPleaseWait; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

    void btnBrowseClick();
    void btnOKClick();
    void btnBackupToUSBClick();

private:
    void DateBoxClick(QCheckBox* ABox);
    void ShowPleaseWait(bool AShow);

    TXoDBFileMgr* FXoDBFileMgr;
    QLabel* FlblBackupToFile;
    QLineEdit* FedtBackupToFile;
    QPushButton* FbtnBrowse;
    QCheckBox* FcbAppendDate;
    QCheckBox* FcbAppendDateTime;
    QPushButton* FbtnBackupToUSB;
    QLabel* FlblPleaseWait;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};

class TRestoreForm : public TqvBaseForm {
    Q_OBJECT
public:
    TRestoreForm(QWidget* AOwner, TXoDBFileMgr* AXoDBFileMgr);
    ~TRestoreForm() override;

    // True when the dialog closed with OK.
    static bool Execute(TXoDBFileMgr* AXoDBFileMgr, QWidget* AOwner = nullptr);

    // The backup files of the folder with the backup extension, newest first
    // (name and time of last change).
    static QList<QPair<QString, TDateTime>> ListBackupFiles(const QString& AFolder);

    QRadioButton* rbFromDefaultFolder() const { return FrbFromDefaultFolder; }
    QTreeWidget* lvDefaultBackupFiles() const { return FlvDefaultBackupFiles; }
    QRadioButton* rbFromOtherFile() const { return FrbFromOtherFile; }
    QLineEdit* edtRestoreFromFile() const { return FedtRestoreFromFile; }
    QPushButton* btnBrowse() const { return FbtnBrowse; }
    QLabel* lblBackupTimeTitle() const { return FlblBackupTimeTitle; }
    QLabel* lblBackupTime() const { return FlblBackupTime; }
    QLabel* lblTip() const { return FlblTip; }
    QPushButton* btnRestoreFromUSB() const { return FbtnRestoreFromUSB; }
    QLabel* lblPleaseWait() const { return FlblPleaseWait; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

    void btnBrowseClick();
    void btnOKClick();
    void btnRestoreFromUSBClick();
    // Restores the backup into its data file; false when it stopped without
    // restoring (the user declined, the file was not a valid backup, the
    // password was not given).
    bool RestoreBackupFile(const QString& ABackupFile);

private:
    void UpdateControls();

    TXoDBFileMgr* FXoDBFileMgr;
    QString FBackupPath;
    QRadioButton* FrbFromDefaultFolder;
    QTreeWidget* FlvDefaultBackupFiles;
    QRadioButton* FrbFromOtherFile;
    QLineEdit* FedtRestoreFromFile;
    QPushButton* FbtnBrowse;
    QLabel* FlblBackupTimeTitle;
    QLabel* FlblBackupTime;
    QLabel* FlblTip;
    QPushButton* FbtnRestoreFromUSB;
    QLabel* FlblPleaseWait;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
