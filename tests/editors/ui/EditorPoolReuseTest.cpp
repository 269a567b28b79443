// The editor pool hands a closed window to the next record of its kind: the
// window lets go of every link to the record it showed before it binds the
// next one, so nothing of the old record runs while the new one is bound,
// also when the old record was deleted meanwhile by another page, after an
// import of records and after a switch to another data file.

#include "CSVFileReader.h"
#include "Contact.h"
#include "EditContactFrm.h"
#include "EditEventFrm.h"
#include "EditInfoBaseFrm.h"
#include "EditNoteFrm.h"
#include "EditStickyNoteFrm.h"
#include "EditTaskFrm.h"
#include "EditorKindCases.h"
#include "EditorsFileTest.h"
#include "Event.h"
#include "FixtureDataFile.h"
#include "ImportFieldMapping.h"
#include "Importer.h"
#include "InfoTypes.h"
#include "InfoViewController.h"
#include "InfoViewDataSet.h"
#include "Diary.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "StickyNote.h"
#include "Task.h"
#include "XoOpPrompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Gives the record a name, and a contact the names its full names are made of.
void Name(TInfoObject& ARecord, const QString& AName)
{
    ARecord.SetName(AName);
    if (auto* contact = dynamic_cast<TContact*>(&ARecord)) {
        contact->SetFirstName(AName);
        contact->SetLastName(AName + QStringLiteral(" Last"));
    }
}

// The record an editor's own handlers work on, where the editor keeps one.
const void* HandlersRecord(TEditInfoBaseForm* AForm)
{
    if (auto* form = dynamic_cast<TEditContactForm*>(AForm))
        return form->Contact();
    if (auto* form = dynamic_cast<TEditEventForm*>(AForm))
        return form->Event();
    if (auto* form = dynamic_cast<TEditTaskForm*>(AForm))
        return form->Task();
    if (auto* form = dynamic_cast<TEditDiaryForm*>(AForm))
        return form->Diary();
    if (auto* form = dynamic_cast<TEditStickyNoteForm*>(AForm))
        return form->StickyNote();
    return nullptr;
}

int32_t Store(TInfoClass AClass, const QString& AName)
{
    TDomainObjectPtr<> object = AClass->DomainClass()->Create(NullID, false);
    auto* record = static_cast<TInfoObject*>(object.get());
    record->EnsureEditMode();
    Name(*record, AName);
    record->Folders()->Clear();
    record->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(AClass->InfoTypeID())});
    record->Save();
    return record->Key();
}

// The file's one column is the record's name.
class TNameColumnMapping : public IImportFieldMapping {
public:
    explicit TNameColumnMapping(QString ANameField) : FNameField(std::move(ANameField)) {}
    QString GetTargetFieldName(const QString& ASourceFieldName) const override
    {
        return ASourceFieldName == QLatin1String("Name") ? FNameField : QString();
    }
    void SetTargetFieldName(const QString&, const QString&) override {}

private:
    QString FNameField;
};

// A list page's selection: the one record the test names.
class TSelectedRecordHelper : public TNullInfoViewControllerHelper {
public:
    explicit TSelectedRecordHelper(int32_t AKey) : FKey(AKey) {}
    bool HasFocusedRecord() override { return true; }
    bool HasSelectedRecord() override { return true; }
    int GetSelectedRecordCount() override { return 1; }
    TIntegerDynArray GetSelectedRecordIDs() override { return {FKey}; }
    TIntegerDynArray GetSelectedRecordIDsForDelete() override { return {FKey}; }
    TIntegerDynArray GetSelectedRecordIDsForDelete(const TIntegerDynArray& AIDs) override { return AIDs; }
    bool FocusedRecordSelected() override { return true; }
    bool SelectedFocusedRecordOnly() override { return true; }

private:
    int32_t FKey;
};

class EditorPoolReuseTest : public TEditorsFileTest, public ::testing::WithParamInterface<TKindCase> {
protected:
    void SetUp() override
    {
        TEditorsFileTest::SetUp();
        MessageAnswer = mrNo;
        RegisterImportInfoHelpers();
    }
    void TearDown() override
    {
        UnregisterImportInfoHelpers();
        TEditorsFileTest::TearDown();
    }
    static void Close(TEditInfoBaseForm* AForm)
    {
        AForm->actFileClose->trigger();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The key of the kind's record of that name in the open file; NullID when none.
    int32_t KeyOf(TInfoClass AClass, const QString& AName)
    {
        const QVariant key =
            Scalar(QStringLiteral("SELECT MAX(C_ID) FROM %1 WHERE %2 = '%3'")
                       .arg(AClass->DomainClass()->GetPhysicalTableName(), AClass->GetNameFieldName(), AName));
        return key.isNull() ? NullID : key.toInt();
    }
    // Imports the names as new records of the kind from a CSV text, as the
    // import wizard runs the importer; their keys.
    TIntegerDynArray ImportCSV(TInfoClass AClass, const QStringList& ANames)
    {
        QString text = QStringLiteral("Name\r\n");
        for (const QString& name : ANames)
            text += QLatin1Char('"') + name + QStringLiteral("\"\r\n");
        const TImportResult result = TImporter::Execute(
            std::make_shared<TNameColumnMapping>(AClass->GetNameFieldName()), TCSVFileReader::FromText(text), nullptr,
            false, NullID, AClass->InfoTypeID(), std::make_shared<TImportOriginalDataParser>(AClass->GetTableName()));
        EXPECT_EQ(result.ImportedCount, ANames.size());
        EXPECT_EQ(result.SkippedCount, 0);
        TIntegerDynArray keys;
        for (const QString& name : ANames)
            keys << KeyOf(AClass, name);
        return keys;
    }
    // Deletes the record as the kind's list page does with it selected.
    static void DeleteThroughList(TInfoClass AClass, int32_t AKey)
    {
        const bool asked = TXoOpPrompts::PromptEnabled(TXoOpPrompt::opDeleteRecord);
        TXoOpPrompts::SetPromptEnabled(TXoOpPrompt::opDeleteRecord, false);
        TInfoViewDataSetPtr list = TInfoViewDataSet::Create(nullptr, AClass, NullID, true, false, QString(), false, {});
        std::unique_ptr<TInfoViewController> controller =
            TInfoViewController::CreateInfoViewController(AClass, list.get());
        controller->SetHelper(std::make_unique<TSelectedRecordHelper>(AKey));
        GoTo(*list, AKey);
        controller->DeleteInfo();
        TXoOpPrompts::SetPromptEnabled(TXoOpPrompt::opDeleteRecord, asked);
    }
    // The stored name of the kind's record.
    QString StoredName(TInfoClass AClass, int32_t AKey)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE C_ID = %3")
                          .arg(AClass->GetNameFieldName(), AClass->DomainClass()->GetPhysicalTableName())
                          .arg(AKey))
            .toString();
    }
    // Opens the record through the pool and checks that the window shows it:
    // its own record, the handlers' record and the stored name, unchanged.
    TEditInfoBaseForm* OpenAndCheck(TInfoClass AKind, int32_t AKey)
    {
        const QString name = StoredName(AKind, AKey);
        EXPECT_FALSE(name.isEmpty());
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(AKind, AKey));
        EXPECT_NE(form, nullptr);
        if (!form)
            return nullptr;
        EXPECT_TRUE(form->isVisible());
        EXPECT_NE(form->InfoObject(), nullptr);
        if (!form->InfoObject())
            return form;
        EXPECT_EQ(form->InfoID(), AKey);
        EXPECT_EQ(form->InfoObject()->FieldByName(AKind->GetNameFieldName()).AsString(), name);
        if (const void* record = HandlersRecord(form)) {
            EXPECT_EQ(record, form->InfoObject());
        }
        EXPECT_FALSE(form->IsModified());
        return form;
    }
    // File > New of the kind through the pool, named, saved into the open
    // file and closed; its key.
    int32_t NewAndSave(TInfoClass AKind, const QString& AName)
    {
        TEditInfoBaseForm* fresh = TEditInfoBaseForm::Execute(
            TEditInfoRequest::ForNew(AKind, TInfoTypeMgr::Sole()->GetDefaultFolderID(AKind->InfoTypeID())));
        EXPECT_NE(fresh, nullptr);
        if (!fresh || !fresh->InfoObject())
            return NullID;
        EXPECT_TRUE(fresh->IsNewInfo());
        Name(*fresh->InfoObject(), AName);
        fresh->actFileSave->trigger();
        EXPECT_FALSE(fresh->IsNewInfo()) << Messages.join('\n').toStdString();
        const int32_t key = fresh->InfoID();
        Close(fresh);
        return key;
    }
};

TEST_P(EditorPoolReuseTest, AClosedWindowShowsTheNextRecordAfterItsOwnWasDeletedElsewhere)
{
    const TInfoClass kind = GetParam().Class();
    ASSERT_TRUE(TEditInfoBaseForm::IsEditInfoFormRegistered(kind));
    const int32_t first = Store(kind, QStringLiteral("First"));
    const int32_t second = Store(kind, QStringLiteral("Second"));

    QPointer<TEditInfoBaseForm> form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(kind, first));
    ASSERT_NE(form, nullptr);
    Name(*form->InfoObject(), QStringLiteral("First edited"));
    Close(form);
    ASSERT_TRUE(form) << "the closed window waits in the pool";
    EXPECT_FALSE(form->Showing());
    EXPECT_EQ(HandlersRecord(form), nullptr) << "the pooled window keeps no link to the record it showed";

    // another page deletes the record the window showed
    {
        TDomainObjectPtr<> gone = kind->DomainClass()->Create(first, false);
        gone->Delete();
    }

    TEditInfoBaseForm* reused = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(kind, second));
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused, form.data()) << "the pooled window is taken again";
    ASSERT_NE(reused->InfoObject(), nullptr);
    EXPECT_EQ(reused->InfoID(), second);
    if (const void* record = HandlersRecord(reused)) {
        EXPECT_EQ(record, reused->InfoObject());
    }
    Name(*reused->InfoObject(), QStringLiteral("Second edited"));
    EXPECT_TRUE(reused->IsModified());
    Close(reused);

    // a new record in the same window, then the stored one again
    TEditInfoBaseForm* fresh = TEditInfoBaseForm::Execute(
        TEditInfoRequest::ForNew(kind, TInfoTypeMgr::Sole()->GetDefaultFolderID(kind->InfoTypeID())));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsNewInfo());
    Name(*fresh->InfoObject(), QStringLiteral("Third"));
    Close(fresh);
    TEditInfoBaseForm* again = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(kind, second));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->InfoID(), second);
    EXPECT_FALSE(again->IsModified());
    Close(again);
}

TEST_P(EditorPoolReuseTest, AClosedWindowShowsImportedRecordsAndNewOnes)
{
    const TInfoClass kind = GetParam().Class();
    const int32_t stored = NewRecord(kind, QStringLiteral("Before the import"));
    QPointer<TEditInfoBaseForm> form = OpenAndCheck(kind, stored);
    ASSERT_TRUE(form);
    Close(form);
    ASSERT_TRUE(form && form->Hided());

    const TIntegerDynArray imported = ImportCSV(kind, {QStringLiteral("Imported one"), QStringLiteral("Imported two")});
    ASSERT_EQ(imported.size(), 2);
    ASSERT_NE(imported[0], NullID);
    ASSERT_NE(imported[1], NullID);
    EXPECT_EQ(StoredName(kind, imported[0]), QStringLiteral("Imported one"));
    TEditInfoBaseForm* first = OpenAndCheck(kind, imported[0]);
    EXPECT_EQ(first, form.data()) << "the pooled window is taken again";
    Close(first);
    TEditInfoBaseForm* second = OpenAndCheck(kind, imported[1]);
    ASSERT_NE(second, nullptr);
    Close(second);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    const int32_t made = NewAndSave(kind, QStringLiteral("Made after the import"));
    EXPECT_NE(made, NullID);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_NE(OpenAndCheck(kind, made), nullptr);
}

TEST_P(EditorPoolReuseTest, AWindowWhoseRecordAListPageDeletedIsReusedForTheNextRecord)
{
    const TInfoClass kind = GetParam().Class();
    const int32_t first = NewRecord(kind, QStringLiteral("Deleted by the list"));
    const int32_t second = NewRecord(kind, QStringLiteral("Kept"));

    // deleted while its window is open: the window closes without asking
    QPointer<TEditInfoBaseForm> form = OpenAndCheck(kind, first);
    ASSERT_TRUE(form);
    DeleteThroughList(kind, first);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!form || (!form->isVisible() && form->Hided()));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    form = OpenAndCheck(kind, second);
    ASSERT_TRUE(form);
    Close(form);
    ASSERT_TRUE(form) << "the closed window waits in the pool";

    // deleted while its window waits in the pool
    DeleteThroughList(kind, second);
    EXPECT_EQ(HandlersRecord(form), nullptr);
    const int32_t third = NewRecord(kind, QStringLiteral("Third"));
    EXPECT_EQ(OpenAndCheck(kind, third), form.data()) << "the pooled window is taken again";
    Close(form);
    const int32_t made = NewAndSave(kind, QStringLiteral("Made after the delete"));
    EXPECT_NE(made, NullID);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_P(EditorPoolReuseTest, AWindowPooledBeforeASwitchOfDataFileShowsTheOtherFilesRecords)
{
    const TInfoClass kind = GetParam().Class();
    const int32_t here = NewRecord(kind, QStringLiteral("In the first file"));
    QPointer<TEditInfoBaseForm> form = OpenAndCheck(kind, here);
    ASSERT_TRUE(form);
    Close(form);
    ASSERT_TRUE(form && form->Hided());

    // another fixture file, with a record the first file does not have
    DBFile().Close({}, false, false);
    const QString other = FilePath(QStringLiteral("Other.cvqw"));
    MakeFixtureDataFile(other);
    DBFile().Open(other, QString());
    const int32_t there = NewRecord(kind, QStringLiteral("In the second file"));
    ASSERT_EQ(KeyOf(kind, QStringLiteral("In the first file")), NullID);

    TEditInfoBaseForm* reused = OpenAndCheck(kind, there);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused, form.data()) << "the pooled window is taken again";
    // its changes go to the file now open
    reused->InfoObject()->FieldByName(kind->GetNameFieldName()).SetAsString(QStringLiteral("Renamed"));
    reused->actFileSaveAndClose->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reused->isVisible()) << Messages.join('\n').toStdString();
    EXPECT_EQ(StoredName(kind, there), QStringLiteral("Renamed"));

    const int32_t made = NewAndSave(kind, QStringLiteral("Made in the second file"));
    EXPECT_NE(made, NullID);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_NE(OpenAndCheck(kind, made), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorPoolReuseTest, ::testing::ValuesIn(KindCases),
                         [](const ::testing::TestParamInfo<TKindCase>& AInfo) { return AInfo.param.Name; });

} // namespace
