#pragma once

// The import run: every record of an import file becomes a new record of one
// kind, in one folder or in the folders a column names, inside one
// transaction with progress and cancel after every record. Each record is
// written under a save point of its own, so it lands whole (row, folder link,
// reminder rows, birthday and anniversary events) or not at all; a record
// that fails is skipped and counted. What is particular to a kind (pseudo-
// fields, street lines, rich-text content) lives in its import helper.

#include "Exporter.h"
#include "ImportIntf.h"

#include "InfoObject.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TField;
class TqvConnectionBase;

// Writes the values of one kind's new records. The base serves every kind
// without a helper of its own.
class TImportInfoHelper {
public:
    using TCreate = std::function<std::unique_ptr<TImportInfoHelper>(TInfoClass AInfoClass)>;

    explicit TImportInfoHelper(TInfoClass AInfoClass);
    virtual ~TImportInfoHelper() = default;

    TInfoClass InfoClass() const { return FInfoClass; }
    // The parser the helper reads unconverted values with (the importer's).
    void SetDataParser(IImportOriginalDataParserPtr AParser) { FDataParser = std::move(AParser); }

    // Before the columns are filled.
    virtual void DoInitNewRecord(TInfoObject& ARecord);
    // After the columns are filled, before the record is saved: a priority
    // outside its range becomes normal.
    virtual void DoPrepareSaveRecord(TInfoObject& ARecord);
    // After the record is saved.
    virtual void DoAfterSaveRecord(TInfoObject& ARecord);
    // The column a target field writes (the target itself in the base).
    virtual QString GetActualFieldName(const QString& ATargetFieldName) const;
    // Writes one converted value: "C_Comment" becomes rich text with its plain
    // copy; a text field holding text keeps it when the value is empty.
    virtual void SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                               const QVariant& AValue);

    // Helpers by record class name, filled at start-up; kept per test.
    static void RegisterImportInfoHelper(const QString& AInfoClassName, TCreate ACreate);
    static void UnregisterImportInfoHelper(const QString& AInfoClassName);
    // The kind's registered helper, else the base.
    static std::unique_ptr<TImportInfoHelper> CreateImportInfoHelper(TInfoClass AInfoClass);

protected:
    static bool Is(const QString& AName, const char* AWanted);
    // The value as a date-time, or false.
    bool ReadDateTime(const QString& AFieldName, const QVariant& AValue, double& AResult) const;
    bool ReadBoolean(const QString& AFieldName, const QVariant& AValue) const;

private:
    TInfoClass FInfoClass;
    IImportOriginalDataParserPtr FDataParser;
};

// Contacts: several columns on one street become its lines; the lunar flags
// choose the lunar calendar for birthday and anniversary.
class TImportContactHelper : public TImportInfoHelper {
public:
    using TImportInfoHelper::TImportInfoHelper;
    void DoInitNewRecord(TInfoObject& ARecord) override;
    // An unknown gender becomes unknown; birthday and anniversary keep their
    // dates only, and are dropped outside their calendar's range. A full name
    // the file gave stays, whatever name parts were written beside it (each
    // part written makes the full name anew from the parts).
    void DoPrepareSaveRecord(TInfoObject& ARecord) override;
    QString GetActualFieldName(const QString& ATargetFieldName) const override;
    void SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                       const QVariant& AValue) override;

private:
    // The current record's full name as the file gave it (empty: none).
    QString FFullName;
};

// Events and tasks: the recurrence column is not imported.
class TImportEventTaskHelper : public TImportInfoHelper {
public:
    using TImportInfoHelper::TImportInfoHelper;
    void SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                       const QVariant& AValue) override;
};

// Events: start and end from date and time columns in either order, the
// reminder's switch, and its date and time as minutes before the start.
class TImportEventHelper : public TImportEventTaskHelper {
public:
    using TImportEventTaskHelper::TImportEventTaskHelper;
    void DoInitNewRecord(TInfoObject& ARecord) override;
    // An end before the start becomes the start; a start missing or past
    // reminds of nothing.
    void DoPrepareSaveRecord(TInfoObject& ARecord) override;
    QString GetActualFieldName(const QString& ATargetFieldName) const override;
    void SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                       const QVariant& AValue) override;
};

// Tasks: the reminder's switch, and its date and time as the given time.
class TImportTaskHelper : public TImportEventTaskHelper {
public:
    using TImportEventTaskHelper::TImportEventTaskHelper;
    void DoInitNewRecord(TInfoObject& ARecord) override;
    // Dates only; an end before the start becomes the start; an unknown state
    // becomes not started; no reminder in the past or without dates.
    void DoPrepareSaveRecord(TInfoObject& ARecord) override;
    QString GetActualFieldName(const QString& ATargetFieldName) const override;
    void SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                       const QVariant& AValue) override;
};

// Notes and diary entries: the content column takes rich text.
class TImportNoteHelper : public TImportInfoHelper {
public:
    using TImportInfoHelper::TImportInfoHelper;
    void SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                       const QVariant& AValue) override;
};

// Diary entries: the content as for notes; the weather and mood icons put
// into their own columns when the file has them swapped.
class TImportDiaryHelper : public TImportNoteHelper {
public:
    using TImportNoteHelper::TImportNoteHelper;
    void DoPrepareSaveRecord(TInfoObject& ARecord) override;
};

// E-mail accounts: an unknown outgoing authentication becomes none. (The
// secret columns of every password kind are encrypted by the record itself
// when it is saved, under the open file's password.)
class TImportEmailAccountHelper : public TImportInfoHelper {
public:
    using TImportInfoHelper::TImportInfoHelper;
    void DoPrepareSaveRecord(TInfoObject& ARecord) override;
};

// Registers the kinds' helpers, and takes them out again.
void RegisterImportInfoHelpers();
void UnregisterImportInfoHelpers();

// What a run did: the records written, the records skipped because they
// failed, and whether it was cancelled (then nothing was written).
// A value of the file that could not be turned into its field's type: the
// field was left as it was.
struct TImportUnreadValue {
    int Record = 0; // the record's position in the file, from 1
    QString Column; // the file's column name
    QString Value;
};

struct TImportResult {
    int ImportedCount = 0;
    int SkippedCount = 0;
    bool Cancelled = false;
    // Values of imported records that could not be read (blank ones are no
    // values), all counted; the first MaxUnreadValuesKept kept in file order.
    int UnreadValueCount = 0;
    QList<TImportUnreadValue> UnreadValues;
    static constexpr int MaxUnreadValuesKept = 100;
};

class TImporter {
public:
    // Imports every record of the provider as a new record of the kind, in
    // AImportToFolderID unless a column mapped to "C_FolderID" names a folder
    // path ("A|B", "||" for a bar inside a name; created when missing).
    // AOnProgress gets 0 first, the records done after each record and the
    // record count last; an abort rolls the whole run back. Raises when no
    // data file is open or the kind is unknown.
    static TImportResult Execute(const IImportFieldMappingPtr& AFieldMapping,
                                 const IImportDataProviderPtr& ADataProvider, const TOnProgressEvent& AOnProgress,
                                 bool AInfoIsPrivate, int32_t AImportToFolderID, int32_t AImportToInfoTypeID,
                                 const IImportOriginalDataParserPtr& ADataParser);

    TImporter(const IImportFieldMappingPtr& AFieldMapping, const IImportDataProviderPtr& ADataProvider,
              const TOnProgressEvent& AOnProgress, bool AInfoIsPrivate, int32_t AImportToFolderID,
              int32_t AImportToInfoTypeID, const IImportOriginalDataParserPtr& ADataParser);
    ~TImporter();

    TImportResult Execute();

    // The folder of the kind a path names, created (with its parents) when
    // missing; the kind's default folder for an empty path or its name.
    // Nothing when a folder is missing that the user may not make (only a
    // user who may edit groups makes them).
    std::optional<int32_t> ResolveFolderPath(const QString& APath);
    // The names of a path: split at single bars, "||" giving one bar.
    static QStringList SplitFolderPath(const QString& APath);

private:
    // What a file column does to each record, worked out once per run.
    enum class TColumnKind { Skip, Folder, Value };
    struct TColumn {
        TColumnKind Kind = TColumnKind::Skip;
        QString Target;
        // The column of the row the target writes (Value only); null when the
        // kind's table has none.
        QString ActualName;
        TField* Field = nullptr;
        // A small integer of the Yes/No domain: the value is read as a Boolean.
        bool IsBoolean = false;
    };

    bool Progress(int APosition);
    void PrepareColumns(TqvConnectionBase& AConn);
    // Imports the current record; the values it could not read are added to
    // AUnread (the record's position in the file is ARecord).
    void ImportRecord(int ARecord, QList<TImportUnreadValue>& AUnread);
    // False when a value that is not blank could not be read or written (the
    // field keeps what it had).
    bool WriteValue(TInfoObject& ARecord, const TColumn& AColumn, const QVariant& AValue);

    IImportFieldMappingPtr FFieldMapping;
    IImportDataProviderPtr FDataProvider;
    IImportOriginalDataParserPtr FDataParser;
    TOnProgressEvent FOnProgress;
    bool FInfoIsPrivate;
    int32_t FImportToFolderID;
    int32_t FImportToInfoTypeID;
    QStringList FTargetFieldNames;
    TInfoClass FInfoClass = nullptr;
    std::unique_ptr<TImportInfoHelper> FImportInfoHelper;
    struct TFolderEntry {
        int32_t ID;
        int32_t ParentID;
        QString Name;
    };
    QList<TFolderEntry> FInfoTypeFolders;
    QList<TColumn> FColumns;
    // The kind's table, open for new rows for the whole run: each record is
    // a new row of it, written and then dropped from memory again.
    IDataSetSourcePtr FInfoTable;
    int32_t FInfoTypeDefaultFolderID = NullID;
};
