#pragma once

// Fields of the user's own on any record kind. Each is a real column of the
// kind's table, "C_Custom" and a number; the list of definitions (kind, title,
// column, type, display order) is kept as XML in the data file, in
// T_GlobalFileOptions.C_CustomFields of the row C_ID = 1. The manager owns the
// list, changes the schema when a field is added or deleted (the table, the
// kind's per-user view and, for desktop notes, the reading procedure
// P_StickyNote) and follows the open data file.

#include "XoDBFileBase.h"
#include "XoDBFileServices.h"
#include "Object.h"
#include "XoTypes.h"
#include "qvSole.h"
#include "qvXmlSerializer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;

class TqvConnectionBase;
class TqvFIBConnection;
class TStringList;

namespace CustomFieldTypes {
Q_NAMESPACE
// Stored as ordinals. The names of the values 2 to 4 begin with ctf.
enum class TCustomFieldType { cftText, cftNumber, ctfDate, ctfDateTime, ctfBoolean };
Q_ENUM_NS(TCustomFieldType)
} // namespace CustomFieldTypes
using CustomFieldTypes::TCustomFieldType;

// One field.
class TCustomFieldInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int InfoTypeID READ InfoTypeID WRITE SetInfoTypeID)
    Q_PROPERTY(QString FieldTitle READ FieldTitle WRITE SetFieldTitle)
    Q_PROPERTY(QString DBFieldName READ DBFieldName WRITE SetDBFieldName)
    Q_PROPERTY(CustomFieldTypes::TCustomFieldType FieldType READ FieldType WRITE SetFieldType)
public:
    TCustomFieldInfo() = default;
    TCustomFieldInfo(int32_t AInfoTypeID, const QString& AFieldTitle, TCustomFieldType AFieldType)
        : FInfoTypeID(AInfoTypeID), FFieldTitle(AFieldTitle), FFieldType(AFieldType)
    {
    }

    // The record kind, 1 to 11.
    int32_t InfoTypeID() const { return FInfoTypeID; }
    void SetInfoTypeID(int32_t AValue) { FInfoTypeID = AValue; }
    // The caption users see.
    const QString& FieldTitle() const { return FFieldTitle; }
    void SetFieldTitle(const QString& AValue) { FFieldTitle = AValue; }
    // The column: "C_Custom" and a decimal number.
    const QString& DBFieldName() const { return FDBFieldName; }
    void SetDBFieldName(const QString& AValue) { FDBFieldName = AValue; }
    TCustomFieldType FieldType() const { return FFieldType; }
    void SetFieldType(TCustomFieldType AValue) { FFieldType = AValue; }

private:
    int32_t FInfoTypeID = 0;
    QString FFieldTitle;
    QString FDBFieldName;
    TCustomFieldType FFieldType = TCustomFieldType::cftText;
};

using TCustomFieldInfoList = std::vector<std::unique_ptr<TCustomFieldInfo>>;

// The whole list: the fields of all kinds in one sequence (a kind's entries
// in their display order), the highest number ever handed out and two
// one-time repair marks.
class TCustomFieldInfos : public QObject, public TNoRefInterfacedObject, public ISerializableObjectList {
    Q_OBJECT
    Q_PROPERTY(int MaxID READ MaxID WRITE SetMaxID)
    Q_PROPERTY(bool StickyNoteFieldsAreValid READ StickyNoteFieldsAreValid WRITE SetStickyNoteFieldsAreValid)
    Q_PROPERTY(bool InvalidFieldsAreDeleted READ InvalidFieldsAreDeleted WRITE SetInvalidFieldsAreDeleted)
public:
    TCustomFieldInfos() = default;

    // Never goes down, so a column number is never used twice.
    int32_t MaxID() const { return FMaxID; }
    void SetMaxID(int32_t AValue) { FMaxID = AValue; }
    bool StickyNoteFieldsAreValid() const { return FStickyNoteFieldsAreValid; }
    void SetStickyNoteFieldsAreValid(bool AValue) { FStickyNoteFieldsAreValid = AValue; }
    bool InvalidFieldsAreDeleted() const { return FInvalidFieldsAreDeleted; }
    void SetInvalidFieldsAreDeleted(bool AValue) { FInvalidFieldsAreDeleted = AValue; }

    TCustomFieldInfoList& Fields() { return FFields; }
    const TCustomFieldInfoList& Fields() const { return FFields; }

    // "C_Custom" + (MaxID + 1) for the field, and MaxID raised by one.
    QString GetCustomDBFieldName(TCustomFieldInfo* AFieldInfo);
    // Whether the name begins with "C_Custom", letter case ignored.
    static bool IsCustomDBFieldName(const QString& AFieldName);
    // The entry of any kind whose column is the name (letter case ignored);
    // nullptr when none is.
    TCustomFieldInfo* GetCustomFieldInfo(const QString& AFieldName) const;
    // Drops the desktop-note entries from the list (their columns stay).
    void DeleteStickyNoteCustomFields();
    // Drops the entries whose column is not in their kind's table.
    void DeleteInvalidFields(TqvConnectionBase* AConn);

    // The stored text and back; empty or malformed text leaves the list empty.
    QString AsXml();
    void LoadFromXml(const QString& AText);

    // ISerializableObjectList
    QObject* AddItem() override;
    void Clear() override { FFields.clear(); }
    int Count() const override { return static_cast<int>(FFields.size()); }
    QObject* Items(int AIndex) const override { return FFields.at(static_cast<size_t>(AIndex)).get(); }

private:
    int32_t FMaxID = 0;
    bool FStickyNoteFieldsAreValid = false;
    bool FInvalidFieldsAreDeleted = false;
    TCustomFieldInfoList FFields;
};

// Fields cannot be added or deleted now: another user is connected to the
// shared file.
class ECustomFieldsInUse : public Exception {
public:
    using Exception::Exception;
};

// The list of the open data file (the shared instance) or of a file open on a
// given connection (the upgrader's), and the schema changes of its fields.
//
// Several programs may share the file: every change reads the stored list
// again with its row locked, makes the change on what it read, takes a new
// column's number above the list's and the table's, and stores the list in
// the same commit; the manager then holds the list as stored (pointers to
// entries from before a change are not valid after it). Adding and deleting
// fields changes the schema, which the other programs' cached structures do
// not follow: in a shared file they are refused while another user is
// connected (ECustomFieldsInUse).
class TCustomFieldManager : public TObject, public TNoRefInterfacedObject, public IXoDBFileObserver {
public:
    // Registers as data-file observer and loads the list when the connection
    // (AConn, else the open file's) is open.
    explicit TCustomFieldManager(TqvConnectionBase* AConn = nullptr);
    ~TCustomFieldManager() override;
    TCustomFieldManager(const TCustomFieldManager&) = delete;
    TCustomFieldManager& operator=(const TCustomFieldManager&) = delete;

    // The shared manager; nullptr before the first call with ACreate.
    static TCustomFieldManager* Sole(bool ACreate = true);
    static void FreeSole();

    TCustomFieldInfos* FieldInfos() const { return FFieldInfos.get(); }
    // The kind's fields in display order; the list keeps them.
    QList<TCustomFieldInfo*> GetFields(int32_t AInfoTypeID) const;
    // The kind's field of exactly that column name; nullptr when none.
    TCustomFieldInfo* GetField(int32_t AInfoTypeID, const QString& ADBFieldName) const;
    bool Exists(int32_t AInfoTypeID) const;
    // Letter case counts: "Phone" and "phone" may both exist.
    bool TitleExists(int32_t AInfoTypeID, const QString& ATitle) const;

    // Adds a column to the kind's table, view (and reading procedure) and the
    // field to the list. False when the database did not take the column; the
    // column's number is used up either way. ECustomFieldsInUse, before
    // anything changes, while another user is connected.
    bool Add(int32_t AInfoTypeID, const QString& AFieldTitle, TCustomFieldType AFieldType);
    static bool CanAdd(int32_t AInfoTypeID);
    // Removes the column from the view (and procedure) and the table, and the
    // field from the list with the same commit. Raises when a step fails; the
    // field is then still listed. ECustomFieldsInUse as for Add.
    void Delete(int32_t AInfoTypeID, const QString& ADBFieldName);
    // Nothing happens for a field the kind does not have.
    void ChangeTitle(int32_t AInfoTypeID, const QString& ADBFieldName, const QString& ANewTitle);
    // Exchange the field with the previous (next) field of its kind; entries
    // of other kinds keep their places. Nothing is saved when there is none.
    void MoveUp(int32_t AInfoTypeID, const QString& ADBFieldName);
    void MoveDown(int32_t AInfoTypeID, const QString& ADBFieldName);
    // The last entry of the list, whatever its kind; nullptr when empty.
    TCustomFieldInfo* GetLastAddedField() const;

    // In one transaction: AProc (when given), then the list held into the row
    // C_ID = 1 of T_GlobalFileOptions. Rolls back and raises on an error.
    void SaveToDB(const std::function<void()>& AProc = {});
    // Reads the stored list again (as a file open does, repairs included);
    // nothing without an open connection.
    void Reload();
    // The columns of the kind's yes/no fields that the row holds (NOT NULL
    // columns whose default is No). A custom column of the row that the list
    // does not know was added by another program since the list was read:
    // the list is read again first.
    QStringList YesNoFieldsIn(int32_t AInfoTypeID, const TDataSet& ARow);

    // The five type names in type order.
    static void FillFieldTypeList(TStringList& AStrings);
    // The kinds 1 to 11 whose classes are registered: plural name, id, picture.
    static void FillInfoTypeList(TXoImageComboItems& AItems);
    static QString GetFieldTypeName(TCustomFieldType AFieldType);
    // The column types used on ADD and in P_StickyNote.
    static QString GetColumnType(TCustomFieldType AFieldType);
    static QString GetProcColumnType(TCustomFieldType AFieldType);
    // The kind's table ("T_Note") and per-user view ("V_Note"); empty outside
    // the kinds 1 to 11.
    static QString GetPhysicalTableName(int32_t AInfoTypeID);
    static QString GetViewName(int32_t AInfoTypeID);
    // The text of the script that rebuilds P_StickyNote with the custom
    // columns given as (name, type) pairs in table order.
    static QString StickyNoteProcScript(const QList<std::pair<QString, QString>>& AColumns);

    // IXoDBFileObserver
    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }

    static constexpr int32_t StickyNoteInfoTypeID = 6;

protected:
    // The connection worked on: the given one, else the open file's.
    TqvConnectionBase* Conn() const;
    // Runs one statement of a schema change (tests make one fail).
    virtual void ExecuteSchemaSQL(TqvFIBConnection* AConn, const QString& ASQL);

private:
    using TListChange = std::function<bool(TCustomFieldInfos&)>;
    using TSchemaStep = std::function<void(TqvFIBConnection*, TCustomFieldInfos&)>;

    TqvFIBConnection* SchemaConn() const;
    static std::unique_ptr<TCustomFieldInfos> LoadList(TqvConnectionBase* AConn, const QString& AText);
    // One change in one transaction: the stored list's row locked and the
    // list read again; AChange on the list read (false: nothing to change,
    // nothing is written); AStep (when given) changes the schema; the list is
    // stored and becomes the manager's. On an error everything is rolled
    // back, the manager's list stays as it was and the error is raised.
    void ChangeList(const TListChange& AChange, const TSchemaStep& AStep = {});
    // ECustomFieldsInUse when the open file is shared and another user is
    // connected to it (a manager of its own connection works alone).
    void CheckNoOtherUserConnected() const;
    // The number of a new column: above the list's highest and above every
    // custom column the kind's table has (one another program left there).
    static int32_t NextColumnNumber(TqvFIBConnection* AConn, const TCustomFieldInfos& AList, const QString& ATable);
    QString ViewSQL(const QString& AView, const QString& AColumns, const QString& ATable) const;
    // P_StickyNote over the custom columns of T_StickyNote that the list
    // names for desktop notes, without AExclude.
    void RebuildStickyNoteProc(TqvFIBConnection* AConn, const TCustomFieldInfos& AList, const QString& AExclude);
    // The view without the column (and the procedure first for desktop notes).
    void RemoveColumnFromView(int32_t AInfoTypeID, const QString& AColumn);
    // The ALTER VIEW of the kind's view over the table's columns but one.
    void ViewWithoutColumn(TqvFIBConnection* AConn, int32_t AInfoTypeID, const QString& AColumn);
    // The view (and procedure) over every column of the table again.
    void RestoreView(int32_t AInfoTypeID);
    bool ColumnIsExposed(int32_t AInfoTypeID, const QString& AColumn);
    // The entry of the kind with exactly that column in a list; -1 when none.
    static int IndexOf(const TCustomFieldInfos& AList, int32_t AInfoTypeID, const QString& ADBFieldName);
    void Move(int32_t AInfoTypeID, const QString& ADBFieldName, bool AUp);

    TqvConnectionBase* FConn;
    std::unique_ptr<TCustomFieldInfos> FFieldInfos;
};

// The custom fields as the data files' upgrades write them.
class TRecordsCustomFields : public IXoCustomFields {
public:
    QString ContactCustomFieldsText(const QStringList& ATitles) override;
    void AddContactCustomFields(TqvConnectionBase* AConn, const QStringList& ATitles) override;

    static void Install();
    static void Uninstall();
};
