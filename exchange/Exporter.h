#pragma once

// The export run: walks a data set of records of one kind and hands one line
// of texts per record to a file writer. Which value a field gives comes from
// the kind's export helper (pseudo-fields such as the folder path, the event's
// date and time parts and the reminder's date and time); how a value becomes
// text comes from the field formatter.

#include "ExportIntf.h"

#include "DataSet.h"
#include "DataSetSource.h"

#include <functional>
#include <memory>

// Progress of import, export and reports: APosition of AMaxPosition done; a
// handler that sets AAbort stops the run.
using TOnProgressEvent = std::function<void(int APosition, int AMaxPosition, bool& AAbort)>;

// The values of one kind's records as the export writes them. The base serves
// every kind without a helper of its own.
class TExportInfoHelper {
public:
    using TCreate = std::function<std::unique_ptr<TExportInfoHelper>(int32_t AInfoTypeID, bool AExportForReport)>;
    // The key of the folder a record is linked to first; NullID for none.
    using TFolderOfRecord = std::function<int32_t(int32_t AInfoTypeID, int32_t AInfoID)>;

    TExportInfoHelper(int32_t AInfoTypeID, bool AExportForReport);
    virtual ~TExportInfoHelper() = default;

    int32_t InfoTypeID() const { return FInfoTypeID; }
    bool ExportForReport() const { return FExportForReport; }

    // The data-set column a field reads ("C_FolderID" reads the key "C_ID").
    virtual QString GetActualFieldName(const QString& AFieldName) const;
    // The caption written for a field.
    virtual QString GetActualDisplayName(const QString& AFieldName, const QString& ADisplayName) const;
    // The value of a field on the data set's current row: the comment as plain
    // text, the folder as its path, any other field its value (dates as
    // QDateTime, QDate or QTime; null as the invalid variant).
    virtual QVariant GetFieldValue(TDataSet& ADataSet, const QString& AColumnName, const QString& AFieldName);

    // The folders of the kind (C_ID, C_ParentID, C_Name, C_IsDefault); read
    // from the data file on first use when not set.
    void SetGroups(IDataSetSourcePtr AGroups) { FGroups = std::move(AGroups); }
    // Replaces the lookup of a record's folder (default: the first link row).
    void SetFolderOfRecord(TFolderOfRecord ALookup) { FFolderOfRecord = std::move(ALookup); }

    // The folder's path as the import reads it back: the names from the top
    // level down joined by "|", a "|" inside a name doubled, the default folder
    // as "Default Group". The walk ends at a folder without parent, one that
    // is not found or one already passed. Empty for NullID.
    static QString FolderPath(TDataSet& AGroups, int32_t AFolderID);
    // The field's value as GetFieldValue gives it.
    static QVariant ValueOf(const TField& AField);

    // Helpers by record class name, filled at start-up; kept per test.
    static void RegisterExportInfoHelper(const QString& AInfoClassName, TCreate ACreate);
    static void UnregisterExportInfoHelper(const QString& AInfoClassName);
    // The kind's registered helper, else the base.
    static std::unique_ptr<TExportInfoHelper> CreateExportInfoHelper(const QString& AInfoClassName,
                                                                     int32_t AInfoTypeID, bool AExportForReport);

private:
    int32_t FInfoTypeID;
    bool FExportForReport;
    IDataSetSourcePtr FGroups;
    TFolderOfRecord FFolderOfRecord;
};

// Events and tasks: the reminder pseudo-fields and the recurrence text.
class TExportEventTaskHelper : public TExportInfoHelper {
public:
    using TExportInfoHelper::TExportInfoHelper;
    QString GetActualFieldName(const QString& AFieldName) const override;
    // "C_RecurrencePattern": the description of the row's recurrence (empty
    // for a single occurrence), read by a record of the kind over a copy of
    // the current row, so the exported data set keeps its handlers.
    QVariant GetFieldValue(TDataSet& ADataSet, const QString& AColumnName, const QString& AFieldName) override;

protected:
    static bool IsReminderField(const QString& AFieldName);
    QVariant RecurrenceText(TDataSet& ADataSet) const;
};

class TExportEventHelper : public TExportEventTaskHelper {
public:
    using TExportEventTaskHelper::TExportEventTaskHelper;
    QString GetActualFieldName(const QString& AFieldName) const override;
    // For reports "Date" and "Time" for the start's parts.
    QString GetActualDisplayName(const QString& AFieldName, const QString& ADisplayName) const override;
    // Date and time parts of start and end; for reports the end date of a
    // whole-day range is its last day and the time is "All day", "Multi-day" or
    // "<start> - <end>"; for files the reminder's switch, date and time.
    QVariant GetFieldValue(TDataSet& ADataSet, const QString& AColumnName, const QString& AFieldName) override;
};

class TExportTaskHelper : public TExportEventTaskHelper {
public:
    using TExportEventTaskHelper::TExportEventTaskHelper;
    // For reports "%" for the completion.
    QString GetActualDisplayName(const QString& AFieldName, const QString& ADisplayName) const override;
    // For files the reminder's switch, date and time.
    QVariant GetFieldValue(TDataSet& ADataSet, const QString& AColumnName, const QString& AFieldName) override;
};

// Contacts: the lunar flags of birthday and anniversary.
class TExportContactHelper : public TExportInfoHelper {
public:
    using TExportInfoHelper::TExportInfoHelper;
    QString GetActualFieldName(const QString& AFieldName) const override;
    QVariant GetFieldValue(TDataSet& ADataSet, const QString& AColumnName, const QString& AFieldName) override;
};

// Registers the contact, event and task helpers, and takes them out again.
void RegisterExportInfoHelpers();
void UnregisterExportInfoHelpers();

class TExporter {
public:
    // Runs one export of the data set's rows; false when it was cancelled.
    // AInfoClassName chooses the helper unless one is given. The writer saves
    // the file unless the run was cancelled, also after an error, which then
    // reaches the caller. The data set is left on its row with its controls
    // and scroll handlers as they were.
    static bool Execute(int32_t AInfoTypeID, const QString& AInfoClassName, TDataSet& ADataSet,
                        const TOnProgressEvent& AOnProgress, IExportFieldFormatter& AFieldFormatter,
                        IExportFileWriter& AFileWriter, const TExportableFieldInfoDynArray& AExportFields,
                        TGridViewSetting* AGridViewSetting, std::unique_ptr<TExportInfoHelper> AHelper = nullptr);
};
