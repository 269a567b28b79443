#pragma once

// Domain data sets and live data sets on a real embedded file: a domain class
// over the table T_LiveItem, its mapper on the file's connection (counting its
// saves, with a hook that can make a save fail), the table's generator as key
// source, a schema in which C_Name is required, and a recording stand-in for
// the user interface of the data layer.

#include "FbConnectionFixture.h"
#include "qvDataChecker.h"
#include "qvDataMapperBase.h"
#include "qvDataSchema.h"
#include "qvDomainBase.h"
#include "qvDomainNotificationMgr.h"
#include "qvKeyGeneratorBase.h"
#include "qvLiveDomainDataSet.h"

#include <QStringList>

#include <functional>
#include <memory>

class TLiveItem : public TDomainObject {
    QV_DOMAIN_CLASS(TLiveItem, TDomainObject)
public:
    TLiveItem() = default;
    QString Note() const { return FieldByName(QStringLiteral("C_Note")).AsString(); }
    void SetNote(const QString& AValue) { FieldByName(QStringLiteral("C_Note")).SetAsString(AValue); }
    int32_t Count() const { return GetIntegerFieldValue(QStringLiteral("C_Count")); }
    void SetCount(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_Count"), AValue); }
    int32_t Folder() const { return GetIntegerFieldValue(QStringLiteral("C_Folder")); }
    void SetFolder(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_Folder"), AValue); }
    TDateTime When() const { return GetDateTimeFieldValue(QStringLiteral("C_When")); }
    void SetWhen(TDateTime AValue) { SetDateTimeFieldValue(QStringLiteral("C_When"), AValue); }
    double Amount() const { return FieldByName(QStringLiteral("C_Amount")).AsFloat(); }

    // Associated data (kept outside the row) changed: the object is modified
    // while its row is not. A save clears it.
    bool OtherInfoModified = false;
    bool GetModified() const override { return OtherInfoModified || TDomainObject::GetModified(); }
    void SetModified(bool AValue) override
    {
        OtherInfoModified = OtherInfoModified && AValue;
        TDomainObject::SetModified(AValue);
    }
};

class TLiveMapper : public TDataMapper {
    QV_DATA_MAPPER_CLASS(TLiveMapper)
public:
    static TqvConnectionBase* Conn;
    // Saves that reached the database step (also failed ones).
    static int Saves;
    // Run inside every save after the row was written, and inside every
    // delete after the row was deleted; may raise.
    static std::function<void(TDomainObject*)> OnDoSave;
    static std::function<void(TDomainObject*)> OnDoDelete;

protected:
    TqvConnectionBase* GetConn() override { return Conn; }
    void DoSave(TDomainObject* AObject, QString& ACommitMessage, TProc& ADoBeforeCommitTrans) override;
    void DoDelete(TDomainObject* AObject) override;
};

// The product's prefixes; C_Name of T_LiveItem is required.
class TLiveSchema : public TqvDataSchema {
public:
    TLiveSchema();
};

// A live data set of TLiveItem rows of one folder (every folder for 0) that
// counts the rows it appended, refreshed and deleted for notifications.
class TFolderLiveSet : public TLiveDomainDataSet {
public:
    TFolderLiveSet(const IDataSetSourcePtr& AItems, int32_t AFolder, IDataEditor* AEditor = nullptr)
        : TLiveDomainDataSet(AItems, TLiveItem::ClassType(), AEditor, false), FFolder(AFolder)
    {
    }
    static TDomainDataSetPtr<TFolderLiveSet> Make(const IDataSetSourcePtr& AItems, int32_t AFolder,
                                                  IDataEditor* AEditor = nullptr)
    {
        return TDomainDataSetPtr<TFolderLiveSet>(new TFolderLiveSet(AItems, AFolder, AEditor));
    }
    int32_t CurrentKey() const { return DomainObject()->Key(); }
    TLiveItem* Item() const { return static_cast<TLiveItem*>(DomainObject()); }

    int Appended = 0;
    int Updated = 0;
    int Deleted = 0;
    int SafeSaves = 0;

protected:
    bool AcceptObject(TDomainObject* AObject) override
    {
        return FFolder == 0 || static_cast<TLiveItem*>(AObject)->Folder() == FFolder;
    }
    void AfterAppendRow() override { ++Appended; }
    void AfterUpdateRow() override { ++Updated; }
    void AfterDeleteRow() override { ++Deleted; }
    void AfterSafeSave() override { ++SafeSaves; }

private:
    int32_t FFolder;
};

// Stands in for the widgets: records what the data layer asked.
class TRecordingDataUI : public IqvDataFrameworkUI {
public:
    QWidget* FindControlInTree(QWidget* ARoot, const QString& AFieldName, TDataCheckOptions AOptions) override;
    void FocusAndSelectAll(QWidget* AControl) override;
    void ShowInfo(const QString& AMessage) override { Messages << AMessage; }
    void PostEditValueOfActiveControl() override;

    QStringList Messages;
    QStringList Searched; // the field names searched
    QList<QWidget*> Focused;
    QWidget* Found = nullptr;
    // Run by PostEditValueOfActiveControl (the value being typed reaches its field).
    std::function<void()> OnPostEditValue;
};

// Installs a user interface for the data layer for the guard's lifetime.
class TScopedDataUI {
public:
    explicit TScopedDataUI(std::shared_ptr<IqvDataFrameworkUI> AUI) : FPrevious(TqvDataFrameworkUI::Set(std::move(AUI)))
    {
    }
    ~TScopedDataUI() { TqvDataFrameworkUI::Set(std::move(FPrevious)); }
    TScopedDataUI(const TScopedDataUI&) = delete;
    TScopedDataUI& operator=(const TScopedDataUI&) = delete;

private:
    std::shared_ptr<IqvDataFrameworkUI> FPrevious;
};

// A fresh file with T_LiveItem (C_ID, C_Name VARCHAR(40), C_Note, C_Count,
// C_Folder, C_When, C_Amount) and its generator, the registrations above, and
// a recording user interface. TearDown takes them back.
class LiveDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a row directly and answers its key.
    int32_t AddRow(int32_t AKey, const QString& AName, int32_t AFolder = 1, int32_t ACount = 0);
    // An offline copy of the rows (ordered by key) behind AWhere, as grids get them.
    IDataSetSourcePtr OpenItems(const QString& AWhere = QString());
    // A stored value, read by another statement.
    QVariant Stored(int32_t AKey, const QString& AField);

    TTestDir FDir;
    std::unique_ptr<TqvFIBConnection> FConn;
    std::shared_ptr<TRecordingDataUI> FUI = std::make_shared<TRecordingDataUI>();
    std::unique_ptr<TScopedDataUI> FUIScope;
    QStringList FObserverErrors;
};
