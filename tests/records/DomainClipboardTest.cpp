// The record clipboard: what it holds per class, cutting with the delete
// check, pasting new records as they were copied, the preparation of pasted
// records, the busy window of long pastes and the end of the data file.

#include "DateTimeCore.h"
#include "DomainClipboard.h"
#include "Folder.h"
#include "InfoObjectMapper.h"
#include "InfoTypes.h"
#include "PasteInfoObjectMgr.h"
#include "RecordKindsTestSupport.h"
#include "qvDataChecker.h"
#include "qvFIBConnection.h"
#include "qvMapperRegistry.h"

#include <gtest/gtest.h>

namespace {

const TDateTime ClockTime = EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);

// The record mapper with two refusals of its own: a note titled "Keep" may
// not be deleted, one titled "Refuse" may not be saved.
class TRefusingMapper : public TInfoObjectMapper {
    QV_DATA_MAPPER_CLASS(TRefusingMapper)
public:
    void CheckForDelete(TDomainObject* AObject) override
    {
        if (AObject->Name() == QLatin1String("Keep"))
            throw Exception(QStringLiteral("Keep is kept"));
        TInfoObjectMapper::CheckForDelete(AObject);
    }
    void CheckForSave(TDomainObject* AObject) override
    {
        if (AObject->Name() == QLatin1String("Refuse"))
            throw Exception(QStringLiteral("Refuse is refused"));
        TInfoObjectMapper::CheckForSave(AObject);
    }
};

// The messages the checker shows.
class TRecordingUI : public IqvDataFrameworkUI {
public:
    QWidget* FindControlInTree(QWidget*, const QString&, TDataCheckOptions) override { return nullptr; }
    void FocusAndSelectAll(QWidget*) override {}
    void ShowInfo(const QString& AMessage) override { Messages << AMessage; }
    void PostEditValueOfActiveControl() override {}
    QStringList Messages;
};

// A busy runner that records what it was asked to show.
struct TRecordingRunner {
    QList<bool> Shown;
    QList<QPair<int, int>> Progress;
    void operator()(bool AShow, const std::function<void(const TDomainClipboard::TProgressProc&)>& AWork)
    {
        Shown << AShow;
        AWork([this](int APosition, int AMax) { Progress << qMakePair(APosition, AMax); });
    }
};

class DomainClipboardTest : public TRecordModelFileTest {
protected:
    void SetUp() override
    {
        TRecordModelFileTest::SetUp();
        SetClock([] { return ClockTime; });
        TMapperRegistry::RegisterMapperClass(TTestNote::ClassType(), TRefusingMapper::ClassType());
        FUI = std::make_shared<TRecordingUI>();
        FUIBefore = TqvDataFrameworkUI::Set(FUI);
    }
    void TearDown() override
    {
        TqvDataFrameworkUI::Set(FUIBefore);
        TRecordModelFileTest::TearDown();
        SetClock({});
    }

    static TDomainClipboard& Clipboard() { return *TDomainClipboard::Sole(); }
    static TPasteInfoObjectMgr& PasteMgr() { return *TPasteInfoObjectMgr::Sole(); }
    static TBeforePasteDomainObjectProc BeforePaste()
    {
        return [](TDomainObject* AObject) { TPasteInfoObjectMgr::Sole()->BeforePaste(AObject); };
    }

    // A note saved through the record model, in the given folders.
    int32_t SaveNote(const QString& ATitle, const TIntegerDynArray& AFolders = {})
    {
        auto note = TTestNote::Create(NullID, false);
        note->SetName(ATitle);
        for (int32_t folder : AFolders)
            note->Folders()->Add(folder);
        note->Save();
        return note->Key();
    }
    QList<int32_t> Keys(const QString& ATable)
    {
        QList<int32_t> keys;
        IDataSetSourcePtr rows = FIB().ExecuteQuery(QStringLiteral("SELECT C_ID FROM %1 ORDER BY C_ID").arg(ATable),
                                                    TqvDataSetType::dstReader);
        for (rows->First(); !rows->Eof(); rows->Next())
            keys << rows->Fields()[0]->AsInteger();
        return keys;
    }
    // The keys of a table that are not in ABefore, ascending.
    QList<int32_t> NewKeys(const QString& ATable, const QList<int32_t>& ABefore)
    {
        QList<int32_t> keys;
        for (int32_t key : Keys(ATable))
            if (!ABefore.contains(key))
                keys << key;
        return keys;
    }
    QStringList NoteTitles(const QList<int32_t>& AKeys)
    {
        QStringList titles;
        for (int32_t key : AKeys)
            titles << TTestNote::Create(key, false)->Name();
        return titles;
    }
    QList<int32_t> HeldKeys(TDomainClass AClass)
    {
        QList<int32_t> keys;
        for (TDomainObject* object : Clipboard().HeldObjects(AClass))
            keys << object->Key();
        return keys;
    }
    bool Deleted(const QString& ATable, int32_t AKey)
    {
        return Scalar(QStringLiteral("SELECT C_DeletedFlag FROM %1 WHERE C_ID = %2").arg(ATable).arg(AKey)).toInt() !=
               0;
    }

    std::shared_ptr<TRecordingUI> FUI;
    std::shared_ptr<IqvDataFrameworkUI> FUIBefore;
};

TEST_F(DomainClipboardTest, EachClassHoldsItsOwnRecordsUntilReplacedOrCleared)
{
    InsertNote(1, QStringLiteral("One"));
    InsertNote(2, QStringLiteral("Two"));
    InsertTask(10, 1.0);
    InsertTask(11, 2.0);

    EXPECT_FALSE(Clipboard().CanPaste(TTestNote::ClassType()));
    Clipboard().Copy(TTestNote::ClassType(), {1, 2});
    Clipboard().Copy(TTestTask::Create(10, false).get());
    EXPECT_EQ(HeldKeys(TTestNote::ClassType()), QList<int32_t>({1, 2}));
    EXPECT_EQ(HeldKeys(TTestTask::ClassType()), QList<int32_t>({10}));

    // Copying tasks replaces the held tasks, not the notes; an empty list and
    // keys no record has change nothing.
    Clipboard().Copy(TTestTask::ClassType(), {11});
    Clipboard().Copy(TTestTask::ClassType(), {});
    Clipboard().Copy(TTestTask::ClassType(), {99});
    EXPECT_EQ(HeldKeys(TTestTask::ClassType()), QList<int32_t>({11}));
    EXPECT_EQ(HeldKeys(TTestNote::ClassType()), QList<int32_t>({1, 2}));
    // The class is told apart by its exact name: a descendant holds apart.
    EXPECT_FALSE(Clipboard().CanPaste(TStillNote::ClassType()));

    Clipboard().Clear(TTestTask::ClassType());
    EXPECT_FALSE(Clipboard().CanPaste(TTestTask::ClassType()));
    EXPECT_TRUE(Clipboard().CanPaste(TTestNote::ClassType()));
    EXPECT_FALSE(Clipboard().Paste(TTestTask::ClassType(), BeforePaste(), nullptr));
}

TEST_F(DomainClipboardTest, PastingMakesNewRecordsAsTheyWereCopiedEveryTime)
{
    const int32_t alpha = SaveNote(QStringLiteral("Alpha"));
    const int32_t beta = SaveNote(QStringLiteral("Beta"));
    Clipboard().Copy(TTestNote::ClassType(), {alpha, beta});
    // What happens to the stored records afterwards does not reach the held copies.
    Exec({QStringLiteral("UPDATE T_Note SET C_Title = 'Changed' WHERE C_ID = %1").arg(alpha),
          QStringLiteral("DELETE FROM T_Note WHERE C_ID = %1").arg(beta)});
    const QList<int32_t> before = Keys(QStringLiteral("T_Note"));

    ASSERT_TRUE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    ASSERT_TRUE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    const QList<int32_t> pasted = NewKeys(QStringLiteral("T_Note"), before);
    EXPECT_EQ(NoteTitles(pasted), QStringList({"Alpha", "Beta", "Alpha", "Beta"}));
    EXPECT_EQ(HeldKeys(TTestNote::ClassType()), QList<int32_t>({alpha, beta}));

    // A single record pasted twice.
    Clipboard().Copy(TTestNote::Create(alpha, false).get());
    const QList<int32_t> before2 = Keys(QStringLiteral("T_Note"));
    EXPECT_TRUE(Clipboard().Paste(TTestNote::ClassType(), nullptr, nullptr));
    EXPECT_TRUE(Clipboard().Paste(TTestNote::ClassType(), nullptr, nullptr));
    EXPECT_EQ(NoteTitles(NewKeys(QStringLiteral("T_Note"), before2)), QStringList({"Changed", "Changed"}));
}

TEST_F(DomainClipboardTest, AFailedDeleteCheckLeavesRecordsAndClipboardAsTheyWere)
{
    const int32_t one = SaveNote(QStringLiteral("One"));
    const int32_t keep = SaveNote(QStringLiteral("Keep"));
    const int32_t two = SaveNote(QStringLiteral("Two"));
    Clipboard().Copy(TTestNote::ClassType(), {one});

    EXPECT_FALSE(Clipboard().Cut(TTestNote::Create(keep, false).get(), nullptr));
    EXPECT_FALSE(Clipboard().Cut(TTestNote::ClassType(), {one, keep, two}, nullptr));
    EXPECT_FALSE(Clipboard().Cut(TTestNote::ClassType(), {}, nullptr));
    EXPECT_EQ(FUI->Messages, QStringList({"Keep is kept", "Keep is kept"}));
    EXPECT_EQ(HeldKeys(TTestNote::ClassType()), QList<int32_t>({one}));
    for (int32_t key : {one, keep, two})
        EXPECT_FALSE(Deleted(QStringLiteral("T_Note"), key)) << key;

    // Records that may go: held, then in the recycle bin; pasted back alive.
    EXPECT_TRUE(Clipboard().Cut(TTestNote::ClassType(), {one, two}, nullptr));
    EXPECT_TRUE(Deleted(QStringLiteral("T_Note"), one));
    EXPECT_TRUE(Deleted(QStringLiteral("T_Note"), two));
    EXPECT_EQ(HeldKeys(TTestNote::ClassType()), QList<int32_t>({one, two}));

    const QList<int32_t> before = Keys(QStringLiteral("T_Note"));
    EXPECT_TRUE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    const QList<int32_t> pasted = NewKeys(QStringLiteral("T_Note"), before);
    ASSERT_EQ(pasted.size(), 2);
    for (int32_t key : pasted)
        EXPECT_FALSE(Deleted(QStringLiteral("T_Note"), key));

    // One record cut alone.
    const int32_t three = SaveNote(QStringLiteral("Three"));
    EXPECT_TRUE(Clipboard().Cut(TTestNote::Create(three, false).get(), nullptr));
    EXPECT_TRUE(Deleted(QStringLiteral("T_Note"), three));
    EXPECT_EQ(HeldKeys(TTestNote::ClassType()), QList<int32_t>({three}));
}

TEST_F(DomainClipboardTest, APasteStopsAtAFailedSaveCheckAndSaysSo)
{
    const QList<int32_t> held = {SaveNote(QStringLiteral("First")), SaveNote(QStringLiteral("Refuse")),
                                 SaveNote(QStringLiteral("Third"))};
    Clipboard().Copy(TTestNote::ClassType(), held);
    const QList<int32_t> before = Keys(QStringLiteral("T_Note"));
    EXPECT_FALSE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    EXPECT_EQ(NoteTitles(NewKeys(QStringLiteral("T_Note"), before)), QStringList({"First"}));
    EXPECT_EQ(FUI->Messages, QStringList({"Refuse is refused"}));
    EXPECT_EQ(HeldKeys(TTestNote::ClassType()), held);

    Clipboard().Copy(TTestNote::Create(held[1], false).get());
    const QList<int32_t> before2 = Keys(QStringLiteral("T_Note"));
    EXPECT_FALSE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    EXPECT_EQ(Keys(QStringLiteral("T_Note")), before2);
}

TEST_F(DomainClipboardTest, PastedRecordsGetNewTimesValidGroupsAndNoStaleParentOrOrder)
{
    InsertFolder(100, QStringLiteral("Work"));
    InsertFolder(101, QStringLiteral("Home"));
    InsertFolder(102, QStringLiteral("Trips"));
    InsertFolder(200, QStringLiteral("Target"));
    const int32_t inWorkAndHome = SaveNote(QStringLiteral("Both"), {100, 101});
    const int32_t inTrips = SaveNote(QStringLiteral("Trip"), {102});
    const int32_t inTarget = SaveNote(QStringLiteral("Aimed"), {100, 200});
    const int32_t defaultFolder = TInfoTypeMgr::Sole()->GetDefaultFolderID(5);
    ASSERT_NE(defaultFolder, NullID);

    // Folders that are gone since the copy are dropped; none left gives the
    // kind's default folder.
    Clipboard().Copy(TTestNote::ClassType(), {inWorkAndHome, inTrips});
    Exec({QStringLiteral("DELETE FROM T_InfoFolder WHERE C_FolderID IN (101, 102)"),
          QStringLiteral("DELETE FROM T_Folder WHERE C_ID IN (101, 102)")});
    QList<int32_t> before = Keys(QStringLiteral("T_Note"));
    ASSERT_TRUE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    QList<int32_t> pasted = NewKeys(QStringLiteral("T_Note"), before);
    ASSERT_EQ(pasted.size(), 2);
    EXPECT_EQ(TTestNote::Create(pasted[0], false)->Folders()->IDs(), TIntegerDynArray({100}));
    EXPECT_EQ(TTestNote::Create(pasted[1], false)->Folders()->IDs(), TIntegerDynArray({defaultFolder}));

    // Pasted into a group: the records belong to it alone, unless they
    // already were in it.
    PasteMgr().SetDefaultFolderID(200);
    Clipboard().Copy(TTestNote::ClassType(), {inWorkAndHome, inTarget});
    before = Keys(QStringLiteral("T_Note"));
    ASSERT_TRUE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    pasted = NewKeys(QStringLiteral("T_Note"), before);
    ASSERT_EQ(pasted.size(), 2);
    EXPECT_EQ(TTestNote::Create(pasted[0], false)->Folders()->IDs(), TIntegerDynArray({200}));
    TIntegerDynArray kept = TTestNote::Create(pasted[1], false)->Folders()->IDs();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, TIntegerDynArray({100, 200}));
    PasteMgr().SetDefaultFolderID(NullID);

    // Tasks: a parent in the recycle bin or gone is dropped, a live one kept;
    // a task copied from the recycle bin is pasted alive, with new times and
    // the order of its new key.
    InsertTask(10, 1.0);
    InsertTask(11, 2.0);
    InsertTask(12, 3.0);
    InsertTask(20, 4.0, 10);
    InsertTask(21, 5.0, 11);
    InsertTask(22, 6.0, 12, true);
    Clipboard().Copy(TTestTask::ClassType(), {20, 21, 22});
    Exec({QStringLiteral("UPDATE T_Task SET C_DeletedFlag = 1 WHERE C_ID = 10"),
          QStringLiteral("DELETE FROM T_Task WHERE C_ID = 12")});
    before = Keys(QStringLiteral("T_Task"));
    ASSERT_TRUE(Clipboard().Paste(TTestTask::ClassType(), BeforePaste(), nullptr));
    pasted = NewKeys(QStringLiteral("T_Task"), before);
    ASSERT_EQ(pasted.size(), 3);
    QList<int32_t> parents;
    for (int32_t key : pasted) {
        auto task = TTestTask::Create(key, false);
        parents << task->ParentID();
        EXPECT_FALSE(task->DeletedFlag());
        EXPECT_EQ(task->CreationTime(), ClockTime);
        EXPECT_EQ(task->LastModificationTime(), ClockTime);
        EXPECT_EQ(task->Order(), TInfoObject::GetDefaultOrder(key));
    }
    EXPECT_EQ(parents, QList<int32_t>({NullID, 11, NullID}));
}

TEST_F(DomainClipboardTest, OnlyAPasteOfMoreThanNineRecordsRunsInTheBusyWindow)
{
    TIntegerDynArray keys;
    for (int i = 1; i <= 10; ++i)
        keys << SaveNote(QStringLiteral("Note %1").arg(i));
    auto runner = std::make_shared<TRecordingRunner>();
    TDomainClipboard::SetBusyRunner([runner](bool AShow, const auto& AWork) { (*runner)(AShow, AWork); });

    Clipboard().Copy(TTestNote::ClassType(), keys);
    ASSERT_TRUE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    Clipboard().Copy(TTestNote::ClassType(), keys.mid(0, 9));
    ASSERT_TRUE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    EXPECT_EQ(runner->Shown, QList<bool>({true, false}));
    ASSERT_EQ(runner->Progress.size(), 19);
    EXPECT_EQ(runner->Progress[0], qMakePair(1, 10));
    EXPECT_EQ(runner->Progress[9], qMakePair(10, 10));
    EXPECT_EQ(runner->Progress[18], qMakePair(9, 9));

    // A single record needs no window.
    Clipboard().Copy(TTestNote::Create(keys[0], false).get());
    ASSERT_TRUE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    EXPECT_EQ(runner->Shown.size(), 2);
}

TEST_F(DomainClipboardTest, ClosingTheFileEmptiesTheClipboard)
{
    InsertNote(1, QStringLiteral("One"));
    InsertTask(10, 1.0);
    const QString path = DBFile().FilePathName();
    Clipboard().Copy(TTestNote::ClassType(), {1});
    Clipboard().Copy(TTestTask::ClassType(), {10});
    DBFile().Close({}, false, false);
    EXPECT_FALSE(Clipboard().CanPaste(TTestNote::ClassType()));
    EXPECT_FALSE(Clipboard().CanPaste(TTestTask::ClassType()));

    DBFile().Open(path, QString());
    EXPECT_FALSE(Clipboard().Paste(TTestNote::ClassType(), BeforePaste(), nullptr));
    EXPECT_EQ(Keys(QStringLiteral("T_Note")), QList<int32_t>({1}));
}

} // namespace
