#pragma once

// Settings that travel with the data file rather than with the computer, kept
// in two rows of the database and each wrapped by a singleton:
// - TFileOptions: the logged-in user's own row of T_FileOptions (read and
//   written through the per-user view V_FileOptions): the user's general
//   settings object and the saved layouts of the calendar's task pane and of
//   the global search result page;
// - TGlobalFileOptions: the single row of T_GlobalFileOptions that every user
//   shares: the shared settings object and the list of record categories, and
//   per-user lists kept in the shared object (hidden folders, rights,
//   departments and job titles of the users).
// Both observe the open data file: they load their row when it opens (a user
// who opens the file for the first time gets a row with the default layouts)
// and save it before it closes. Between, each holds its row in edit state in
// memory; Save writes the changed columns back.
//
// A setting that cannot be stored stays in memory and the error is reported
// (ReportHandledError); the per-user list setters, which the user starts,
// raise EFileOptionsError with a message instead. The settings objects live as
// long as their singleton: loading another row reloads them in place.

#include "DataSetSource.h"
#include "Exception.h"
#include "GeneralFileOptions.h"
#include "Object.h"
#include "XoDBFileBase.h"
#include "qvGridViewSetting.h"
#include "qvSole.h"
#include "qvTypes.h"

#include <QString>

#include <memory>

// A setting of the file options that could not be stored (it stays in memory).
class EFileOptionsError : public Exception {
public:
    using Exception::Exception;
};

class TFileOptions : public TObject, public TNoRefInterfacedObject, public IXoDBFileObserver {
public:
    // The stretch column of the task pane's layout: the task's name column.
    static constexpr char TaskPaneStretchColumnName[] = "C_Subject";

    TFileOptions();
    // Saves first; unregisters as a data-file observer.
    ~TFileOptions() override;
    TFileOptions(const TFileOptions&) = delete;
    TFileOptions& operator=(const TFileOptions&) = delete;

    static TFileOptions* Sole(bool ACreate = true);
    // The sole object once it has read the open file's options; nullptr
    // before, and with no file open.
    static TFileOptions* SoleLoaded();
    // The general options of SoleLoaded(); nullptr when it is.
    static TGeneralFileOptions* LoadedGeneralOptions();
    // Makes both singletons, registers them as data-file observers (this one
    // first) and installs them as the data files' file options.
    static void Register();

    // Writes what changed back to the user's row: the columns set, and the
    // settings objects changed since they were made from their columns (texts
    // compared exactly; an object that was only read writes nothing). Nothing happens without a loaded row and
    // an open file. A failure is reported; the values stay in memory and are
    // written by the next save.
    void Save();

    // The column texts; empty while no row is loaded. Writing sets the column
    // and reloads the settings object from it when one exists.
    QString GeneralFileOptions() const;
    void SetGeneralFileOptions(const QString& AValue);
    QString CalendarTaskPaneGridViewSetting() const;
    void SetCalendarTaskPaneGridViewSetting(const QString& AValue);
    QString GlobalSearchResultGridViewSetting() const;
    void SetGlobalSearchResultGridViewSetting(const QString& AValue);

    // The settings objects, made from the column texts on first request;
    // callers change them in place and Save writes them back.
    TGeneralFileOptions* GeneralFileOptionsObj();
    TGridViewSetting* CalendarTaskPaneGridViewSettingObj();
    TGridViewSetting* GlobalSearchResultGridViewSettingObj();

    // A row is loaded (a data file is open).
    bool Loaded() const { return static_cast<bool>(FDataSetSource); }

    // ---- IXoDBFileObserver (only for the data-file singleton)
    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }

private:
    void Load();
    void InsertDefaultRow(TXoDBFileBase* ADBFile, TqvConnectionBase* AConn);
    void EnsureEditable();
    void DropRow();
    void ReloadObjects();
    void RememberObjectTexts();
    QString ColumnText(const QString& AColumn) const;
    void SetColumnText(const QString& AColumn, const QString& AValue);

    IDataSetSourcePtr FDataSetSource;
    std::unique_ptr<TGeneralFileOptions> FGeneralFileOptionsObj;
    std::unique_ptr<TGridViewSetting> FCalendarTaskPaneGridViewSettingObj;
    std::unique_ptr<TGridViewSetting> FGlobalSearchResultGridViewSettingObj;
    // The objects' texts when they were made from their columns or last
    // stored: an object whose text differs was changed.
    QString FGeneralLoadedText;
    QString FTaskPaneLoadedText;
    QString FSearchResultLoadedText;
};

class TGlobalFileOptions : public TObject, public TNoRefInterfacedObject, public IXoDBFileObserver {
public:
    TGlobalFileOptions();
    ~TGlobalFileOptions() override;
    TGlobalFileOptions(const TGlobalFileOptions&) = delete;
    TGlobalFileOptions& operator=(const TGlobalFileOptions&) = delete;

    static TGlobalFileOptions* Sole(bool ACreate = true);

    // Works on the given connection instead of the open file's (while a data
    // file is created or upgraded): loads the row from it.
    void Init(TqvConnectionBase* AConn);

    // Writes what changed back to the shared row. Unless ASaveHiddenGroupIDs,
    // the shared settings text is written only by the database administrator:
    // an ordinary user may update the categories alone. A failure is reported;
    // the values stay in memory and are written by the next save.
    void Save(bool ASaveHiddenGroupIDs = false);

    // The shared settings text; reading first reads the row again from the
    // database (unless changes of this client are not saved yet).
    QString GeneralFileOptions();
    void SetGeneralFileOptions(const QString& AValue);
    TGlobalGeneralFileOptions* GeneralFileOptionsObj();
    // C_Categories, a comma list; reading first reads the row again (as above);
    // empty while no row is loaded.
    QString Categories();
    void SetCategories(const QString& AValue);
    TStringDynArray CategoryArray();
    void SetCategoryArray(const TStringDynArray& AValue);
    // The shared object's hidden folder ids.
    TStringDynArray HiddenGroupIDArray();
    void SetHiddenGroupIDArray(const TStringDynArray& AValue);
    // The categories that are not in ADeleted, in their order, then each of
    // AAdded that is not among them yet (exact comparison).
    void ModifyCategories(const TStringDynArray& AAdded, const TStringDynArray& ADeleted);

    bool Loaded() const { return static_cast<bool>(FDataSetSource); }

    // ---- Per-user values kept in the shared object of the open file. The
    // setters first save pending changes, read the row again (to keep other
    // users' changes), change the list and save; they raise EFileOptionsError
    // when that cannot be stored (the change stays in memory).
    static bool GroupIsHidden(int32_t AGroupID);
    // Nothing is saved when nothing changes.
    static void SetGroupHidden(int32_t AGroupID, bool AHidden);
    // 0 when the user has no value or it is no number.
    static uint32_t GetUserRights(int32_t AUserID);
    static void SetUserRights(int32_t AUserID, uint32_t ARights);
    static QString GetUserDepartment(int32_t AUserID);
    static void SetUserDepartment(int32_t AUserID, const QString& ADepartment);
    static QString GetUserJobTitle(int32_t AUserID);
    static void SetUserJobTitle(int32_t AUserID, const QString& AJobTitle);

    // ---- IXoDBFileObserver (only for the data-file singleton)
    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }

private:
    friend class TXoFileOptionsService;

    TqvConnectionBase* Conn() const;
    bool IsAdministrator() const;
    void Load();
    void EnsureEditable();
    // Reads the row again unless it holds changes of this client not saved yet.
    void Refresh();
    bool HasPendingChanges();
    void DropRow();
    void ReloadObject();
    // Writes the changes; raises what went wrong.
    void SaveOrRaise(bool ASaveHiddenGroupIDs);
    // SaveOrRaise for the per-user setters: the error as EFileOptionsError.
    void SaveForUser(bool ASaveHiddenGroupIDs);
    QString ColumnText(const QString& AColumn) const;
    void SetColumnText(const QString& AColumn, const QString& AValue);
    // Replaces the value of a user in a list of the shared object.
    static void SetUserValue(QString (TGlobalGeneralFileOptions::*AGetter)() const,
                             void (TGlobalGeneralFileOptions::*ASetter)(const QString&), int32_t AUserID,
                             const QString& AValue);
    static QString GetUserValue(QString (TGlobalGeneralFileOptions::*AGetter)() const, int32_t AUserID);

    TqvConnectionBase* FConn = nullptr;
    IDataSetSourcePtr FDataSetSource;
    std::unique_ptr<TGlobalGeneralFileOptions> FGeneralFileOptionsObj;
    // The object's text when it was made from its column or last stored.
    QString FGeneralLoadedText;
};
