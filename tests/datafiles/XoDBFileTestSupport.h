#pragma once

// Test fakes of the services the data files call in later units, and a fixture
// that makes the current format the data-file singleton's class with the data
// files' own registrations and the fakes over them (the file options are the
// real ones), in a folder of its own, with the options file in a private home.

#include "OptionsTestSupport.h"
#include "TestSupport.h"
#include "XoDBFileBase.h"
#include "XoDBFileServices.h"
#include "qvAESFacade.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TqvFIBConnection;

// The record kinds and calendars of the program, as the record model gives them.
class TFakeRecordModel : public IXoRecordModel {
public:
    QStringList InfoTypeGUIDs() override { return GUIDs; }
    QList<TXoCalendarSystemInfo> CalendarSystems() override { return Calendars; }
    QList<TXoPasswordKindInfo> PasswordKinds() override { return Kinds; }
    // The stored form of the password kinds: AES-128, UTF-8, hex.
    std::optional<QString> DecodeSecret(const QString& AStoredText, const QString& APassword) override
    {
        return TryDecryptString(AStoredText, APassword, TAESKeySize::ks128, true, true);
    }
    QString EncodeSecret(const QString& APlainText, const QString& APassword) override
    {
        return EncryptString(APlainText, APassword, TAESKeySize::ks128, true, true);
    }
    QList<TXoInfoTypeInfo> InfoTypes() override { return {}; }
    TDomainObjectPtr<> CreateRecentlyVisitedViewSetting(int32_t) override { return nullptr; }

    static QStringList DefaultGUIDs();
    QStringList GUIDs = DefaultGUIDs();
    QList<TXoCalendarSystemInfo> Calendars = {{QStringLiteral("{18BDB340-2564-4BF5-8C92-B18201693949}"), true},
                                              {QStringLiteral("{F4507597-E5E4-434A-AF5A-7507613FEF82}"), false}};
    // The password kinds by their views, with their secret columns.
    QList<TXoPasswordKindInfo> Kinds = {
        {QStringLiteral("V_Password"), {QStringLiteral("C_Password")}},
        {QStringLiteral("V_SoftRegCode"), {QStringLiteral("C_RegCode")}},
        {QStringLiteral("V_EmailAccount"),
         {QStringLiteral("C_IncomingPassword"), QStringLiteral("C_OutgoingPassword")}},
        {QStringLiteral("V_FTPAccount"), {QStringLiteral("C_Password")}},
        {QStringLiteral("V_FavoriteURL"), {QStringLiteral("C_Password")}},
    };
};

class TFakeViewDefaults : public IXoViewDefaults {
public:
    QString CalendarTaskPaneGridViewSetting() override { return QStringLiteral("<TaskPane/>"); }
    QString GlobalSearchResultGridViewSetting() override { return QStringLiteral("<SearchResult/>"); }
};

class TFakeAutoBackup : public IXoAutoBackup {
public:
    void AutoBackup(const QString& AFilePathName) override { Files << AFilePathName; }
    QStringList Files;
};

class TFakeAppTimer : public IXoAppTimer {
public:
    void SetFileOpenedTime(TDateTime AValue) override { Times.push_back(AValue); }
    std::vector<TDateTime> Times;
};

class TFakeRememberedPasswords : public IXoRememberedPasswords {
public:
    QString GetUsernameForConnectServer(const QString& AServer, const QString& ADatabaseFile) override
    {
        return QStringLiteral("user of ") + AServer + QLatin1Char(':') + ADatabaseFile;
    }
    QString GetPasswordForConnectServer(const QString& AServer, const QString&) override
    {
        return QStringLiteral("password of ") + AServer;
    }
    QString GetUsernameForConnectCloud(const QString& ACloudAccountID) override
    {
        return ACloudAccountID == QLatin1String("NOUSER") ? QString() : QStringLiteral("jane");
    }
    QString GetPasswordForConnectCloud(const QString& ACloudAccountID) override
    {
        return QStringLiteral("cloud password of ") + ACloudAccountID;
    }
};

class TFakeModulePasswords : public IXoModulePasswords {
public:
    void ChangeMainPassword(const QString& ANewPassword) override { MainPasswords << ANewPassword; }
    QStringList MainPasswords;
};

class TFakeCloudServices : public IXoCloudServices {
public:
    std::unique_ptr<IXoCloudServerCache> CreateCloudServerCache(TqvConnectionBase*) override { return nullptr; }
    std::shared_ptr<IDBUserManager> CreateCloudUserManager(TqvFIBDatabase*, const QString&) override { return nullptr; }
    void GetCloudServer(const QString& ACloudAccountID, QString& AServer, QString& ADatabaseFile) override
    {
        AServer = QStringLiteral("cloud.example.com/3051");
        ADatabaseFile = QStringLiteral("/data/") + ACloudAccountID + QStringLiteral(".cvqw");
    }
};

class TFakePrompts : public IXoDBFilePrompts {
public:
    bool QueryEncryptFile(const QString& AFilePathName) override
    {
        EncryptQuestions << AFilePathName;
        return EncryptAnswer;
    }
    bool AskServerAdminLogin(const QString& AServer, bool ATypedIsStoredPassword, TXoServerAdminLogin& ALogin) override
    {
        AdminQuestions << AServer + (ATypedIsStoredPassword ? QStringLiteral("|stored") : QString());
        if (!GiveAdminLogin)
            return false;
        ALogin = AdminLogin;
        return true;
    }
    QStringList EncryptQuestions;
    bool EncryptAnswer = true;
    QStringList AdminQuestions;
    bool GiveAdminLogin = false;
    TXoServerAdminLogin AdminLogin;
};

// Records the notifications in order, with whether the file was open then.
class TRecordingObserver : public TObject, public IXoDBFileObserver {
public:
    void DBFileOpened(TXoDBFileBase* ADBFile) override
    {
        Events << QStringLiteral("opened:") + ADBFile->FilePathName() + (ADBFile->Active() ? "" : " (closed)");
    }
    void DBFileClosing(TXoDBFileBase* ADBFile) override
    {
        Events << QStringLiteral("closing:") + ADBFile->FilePathName() + (ADBFile->Active() ? "" : " (closed)");
    }
    TObject* GetObject() override { return this; }
    QStringList Events;
};

// How a closed data file is stored, by its first byte: "firebird" (plain),
// "encrypted" (whole-file encryption without content scrambling), "scrambled"
// (with it), else "other".
QString StoredFileKind(const QString& APath);

// Takes the database's own guard of the record rights out of a current file,
// as files of this revision were written before it (AOnly: only these of its
// objects, and the triggers it moves stay where they are): through a
// connection as the administrator, each change committed.
void StripRecordRights(TqvConnectionBase& AConn, const QStringList& AOnly = QStringList());
// Puts a current file's guard back to its form before groups, labels and the
// category list had guards of their own, and before the links cut from a
// contact in the recycle bin had to go with it: those guards and the check at
// commit taken out, the contact links' trigger and the checking procedure as
// they were, without the grants they got since.
void StripSharedListRights(TqvConnectionBase& AConn);

// A small file system of its own (a tmpfs of ABytes) mounted on a new folder,
// unmounted again at the end: a disk that fills up. Mounting needs the right
// to mount (root); Mounted() says whether it worked.
class TSmallDisk {
public:
    TSmallDisk(const QString& AFolder, qint64 ABytes);
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
    bool Mounted() const { return FMounted; }
    QString Error() const { return FError; }
    QString FilePath(const QString& AName) const { return FFolder + QLatin1Char('/') + AName; }

private:
    QString FFolder;
    bool FMounted = false;
    QString FError;
};

// The current format as the singleton's class, every fake installed, a private
// installation (home, data folder, program folder) and a folder for the data
// files.
class TXoDBFileTest : public TInstallationTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TXoDBFileBase& DBFile() { return *TXoDBFileBase::Sole(); }
    QString FilePath(const QString& AName) const { return FDir.FilePath(AName); }
    // A new current-format file, closed again; answers its path.
    QString MakeFile(const QString& AName, const QString& APassword = QString());
    // A closed file of the current format with a table T_Rows of ARows rows
    // (150 characters each).
    QString MakeFileWithRows(const QString& AName, const QString& APassword, int ARows);
    // The rows of T_Rows in the open file.
    int Rows() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Rows")).toInt(); }
    // A new file of the previous (format-3) format, closed again; answers its path.
    QString MakeFormat3File(const QString& AName, const QString& APassword = QString());
    // The open file's main connection as a Firebird connection.
    TqvFIBConnection& FIB();
    // Runs statements on the open file in one transaction.
    void Exec(const QStringList& AStatements);
    QVariant Scalar(const QString& ASQL);
    // The names of the files in the data-file folder.
    QStringList FolderFiles() const;
    // Leaves the file at APath as a restore cut short between its two renames
    // leaves it (a crash there): under its second name in a work folder beside
    // it whose work died, and no file at its name. Answers the second name.
    QString LeaveSetAsideByARestoreCutShort(const QString& APath);
    // Puts a time stamp and a file password into the shared options of the
    // open file, as earlier versions stored them; answers them as stored,
    // joined by "|".
    void StoreOldFilePassword();
    QString StoredOldFilePassword();
    // Makes every change of the shared settings text fail (a trigger of the
    // open file) until AcceptSharedOptions.
    void RefuseSharedOptions();
    void AcceptSharedOptions();

    TTestDir FDir;
    std::shared_ptr<TFakeRecordModel> FRecordModel = std::make_shared<TFakeRecordModel>();
    std::shared_ptr<TFakeAutoBackup> FBackup = std::make_shared<TFakeAutoBackup>();
    std::shared_ptr<TFakeAppTimer> FTimer = std::make_shared<TFakeAppTimer>();
    std::shared_ptr<TFakeRememberedPasswords> FRemembered = std::make_shared<TFakeRememberedPasswords>();
    std::shared_ptr<TFakeModulePasswords> FModulePasswords = std::make_shared<TFakeModulePasswords>();
    std::shared_ptr<TFakePrompts> FPrompts = std::make_shared<TFakePrompts>();
    TRecordingObserver FObserver;
};

// The custom fields as far as the upgrades write them: a list text naming the
// titles, and columns C_Custom1... of T_Contact with the list stored.
class TFakeCustomFields : public IXoCustomFields {
public:
    QString ContactCustomFieldsText(const QStringList& ATitles) override
    {
        return QStringLiteral("<CustomFields>") + ATitles.join(QLatin1Char('|')) + QStringLiteral("</CustomFields>");
    }
    void AddContactCustomFields(TqvConnectionBase* AConn, const QStringList& ATitles) override;
    QStringList AddedTitles;
};

// Whole years between the calendar years of two dates; the lunar "calendar"
// counts one more, so that a test sees which one was used.
class TFakeCalendarArithmetic : public IXoCalendarArithmetic {
public:
    int32_t YearsBetween(TXoCalendarSystem ACalendar, TDateTime ADate1, TDateTime ADate2) override;
    int Calls = 0;
};
