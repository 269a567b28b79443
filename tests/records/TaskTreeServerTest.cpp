// The task tree of a file on a real Firebird server that two clients change at
// the same time: a task moved or made under a parent that is in the recycle
// bin, or that the other client is putting there, is refused, so that the bin
// never holds a task whose subtask was left out of it.

#include "EventTaskTestSupport.h"
#include "InfoObjectMapper.h"
#include "ServedFileScope.h"
#include "Task.h"
#include "XoMultiLang.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class TaskTreeServerTest : public TTaskFileTest {
protected:
    void SetUp() override
    {
        TTaskFileTest::SetUp();
        const QString path = DBFile().FilePathName();
        DBFile().Close({}, false, false);
        FServed = std::make_unique<TServedFileScope>(path);
        ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
        FServed->AdminExec(
            [](TqvFIBConnection& AAdmin) { TServedFileScope::AddStandardUser(AAdmin, 2, QStringLiteral("ALICE")); });
        ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(QStringLiteral("ALICE")));
    }
    void TearDown() override
    {
        FServed.reset();
        TTaskFileTest::TearDown();
    }

    static int32_t NewTask(const QString& ASubject, int32_t AParentID = NullID)
    {
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->SetName(ASubject);
        if (AParentID != NullID)
            task->SetParentID(AParentID);
        task->Save();
        return task->Key();
    }
    static void PutInBin(int32_t AKey)
    {
        TDomainObjectPtr<TTask> task = TTask::Create(AKey, false);
        ASSERT_FALSE(task->IsNew());
        task->Delete();
    }
    static void MoveUnder(int32_t AKey, int32_t AParentID)
    {
        TInfoObjectMapper::ExecuteMoveRecord(TTask::InfoClass(), AKey, AParentID, TMoveRecordPosition::mrpAfter,
                                             AParentID, true);
    }
    // What the administrator reads.
    QVariant AdminScalar(const QString& ASQL) const
    {
        QVariant value;
        FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
            IDataSetSourcePtr rows = AAdmin.ExecuteQuery(ASQL, TqvDataSetType::dstReader);
            rows->First();
            value = rows->Eof() ? QVariant() : rows->Fields()[0]->Value();
        });
        return value;
    }
    // Tasks out of the bin whose parent is in it.
    int LeftOutOfTheBin() const
    {
        return AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_Task c JOIN T_Task p ON c.C_ParentID = p.C_ID "
                                          "WHERE p.C_DeletedFlag = 1 AND c.C_DeletedFlag = 0"))
            .toInt();
    }
    int32_t ParentOf(int32_t AKey) const
    {
        const QVariant parent = AdminScalar(QStringLiteral("SELECT C_ParentID FROM T_Task WHERE C_ID = %1").arg(AKey));
        return parent.isNull() ? NullID : parent.toInt();
    }
    bool InBin(int32_t AKey) const
    {
        return AdminScalar(QStringLiteral("SELECT C_DeletedFlag FROM T_Task WHERE C_ID = %1").arg(AKey)).toInt() != 0;
    }

    std::unique_ptr<TServedFileScope> FServed;
};

// While one client's move of a task under a parent is not yet committed, the
// other puts that parent (or its own parent) in the bin; and the other way
// round. Whichever comes second is refused; the tree stays whole.
TEST_F(TaskTreeServerTest, AMoveAndABinOperationAtOnceNeverLeaveASubtaskOutOfTheBin)
{
    const struct {
        const char* Name;
        bool MoveFirst;
        bool BinTheGrandparent;
    } cases[] = {
        {"the move first, the parent into the bin", true, false},
        {"the move first, the parent's parent into the bin", true, true},
        {"the parent into the bin first, then the move", false, false},
        {"the parent's parent into the bin first, then the move", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t grandparent = NewTask(QStringLiteral("Project"));
        const int32_t parent = NewTask(QStringLiteral("Phase"), grandparent);
        const int32_t moved = NewTask(QStringLiteral("Step"));
        const int32_t binned = c.BinTheGrandparent ? grandparent : parent;
        QString refused;
        {
            // The first client's work stays uncommitted while the second works.
            TqvTransactionScope first(*DBFile().Conn());
            if (c.MoveFirst) {
                MoveUnder(moved, parent);
                refused = OnSecondClient([&] { PutInBin(binned); });
            } else {
                PutInBin(binned);
                refused = OnSecondClient([&] { MoveUnder(moved, parent); });
            }
            first.Commit();
        }
        EXPECT_EQ(refused, TXoRSStore::Sole()->TaskTreeChangedByAnotherUser())
            << "the second client is told that the other one is at work";
        EXPECT_EQ(LeftOutOfTheBin(), 0);
        EXPECT_EQ(ParentOf(moved), c.MoveFirst ? parent : NullID);
        EXPECT_EQ(InBin(binned), !c.MoveFirst);
    }
}

// Two clients move different tasks to one place at once (between the same two
// tasks, or under the same parent): while the first one's move is not
// committed the second is refused, and once it is, the second's move finds
// the place as the first left it, so no two tasks share an order.
TEST_F(TaskTreeServerTest, TwoMovesToOnePlaceAtOnceAreTakenInTurn)
{
    using TPosition = TMoveRecordPosition;
    struct TMove {
        bool ToEnd; // to the task that follows the place (else the one before it)
        TPosition Position;
        bool UnderParent = false; // as the last subtask of the task before the place
    };
    const struct {
        const char* Name;
        TMove First;
        TMove Second;
    } cases[] = {
        {"both after the same task", {false, TPosition::mrpAfter}, {false, TPosition::mrpAfter}},
        {"one after a task, the other before the next one", {false, TPosition::mrpAfter}, {true, TPosition::mrpBefore}},
        {"both before the same task", {true, TPosition::mrpBefore}, {true, TPosition::mrpBefore}},
        {"both under the same parent", {false, TPosition::mrpAfter, true}, {false, TPosition::mrpAfter, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t before = NewTask(QStringLiteral("Before"));
        const int32_t end = NewTask(QStringLiteral("After"));
        // Apart from the place, so that neither move is a swap of neighbours.
        NewTask(QStringLiteral("Between"));
        const int32_t one = NewTask(QStringLiteral("One"));
        const int32_t two = NewTask(QStringLiteral("Two"));
        auto move = [&](int32_t AKey, const TMove& AMove) {
            const int32_t target = AMove.ToEnd ? end : before;
            TInfoObjectMapper::ExecuteMoveRecord(TTask::InfoClass(), AKey, target, AMove.Position,
                                                 AMove.UnderParent ? target : NullID, AMove.UnderParent);
        };
        QString refused;
        {
            TqvTransactionScope first(*DBFile().Conn());
            move(one, c.First);
            refused = OnSecondClient([&] { move(two, c.Second); });
            first.Commit();
        }
        const auto shared = [&] {
            return AdminScalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT C_Order FROM T_Task GROUP BY C_Order "
                                              "HAVING COUNT(*) > 1)"))
                .toInt();
        };
        EXPECT_EQ(refused, TXoRSStore::Sole()->TaskTreeChangedByAnotherUser());
        EXPECT_EQ(shared(), 0) << "no two tasks share an order";
        EXPECT_EQ(OnSecondClient([&] { move(two, c.Second); }), QString()) << "the second move once the first stands";
        EXPECT_EQ(shared(), 0) << "no two tasks share an order";
        const auto order = [&](int32_t AKey) {
            return AdminScalar(QStringLiteral("SELECT C_Order FROM T_Task WHERE C_ID = %1").arg(AKey)).toDouble();
        };
        for (int32_t moved : {one, two}) {
            EXPECT_GT(order(moved), order(before));
            EXPECT_LT(order(moved), order(end));
        }
    }
}

// Two clients move the same task at once, to different places (next to other
// tasks, under a parent, back to the top): while the first one's move is not
// committed the second is refused in the program's words, never the engine's,
// and once it is, the second's move stands.
TEST_F(TaskTreeServerTest, TwoMovesOfOneTaskAtOnceAreTakenInTurn)
{
    using TPosition = TMoveRecordPosition;
    const int32_t first = NewTask(QStringLiteral("First"));
    const int32_t parent = NewTask(QStringLiteral("Project"));
    NewTask(QStringLiteral("Between"));
    const int32_t last = NewTask(QStringLiteral("Last"));
    const int32_t moved = NewTask(QStringLiteral("Moved"));
    const struct {
        const char* Name;
        std::function<void()> First;
        std::function<void()> Second;
        int32_t Parent; // the task's parent once both moves stand
    } cases[] = {
        {"before the first task, and after the last",
         [&] { TInfoObjectMapper::ExecuteMoveRecord(TTask::InfoClass(), moved, first, TPosition::mrpBefore, NullID, false); },
         [&] { TInfoObjectMapper::ExecuteMoveRecord(TTask::InfoClass(), moved, last, TPosition::mrpAfter, NullID, false); },
         NullID},
        {"under a parent, and after the last task", [&] { MoveUnder(moved, parent); },
         [&] { TInfoObjectMapper::ExecuteMoveRecord(TTask::InfoClass(), moved, last, TPosition::mrpAfter, NullID, false); },
         parent},
        {"back to the top, and under the parent",
         [&] { TInfoObjectMapper::ExecuteMoveRecord(TTask::InfoClass(), moved, first, TPosition::mrpBefore, NullID, true); },
         [&] { MoveUnder(moved, parent); }, parent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QString refused;
        {
            TqvTransactionScope transaction(*DBFile().Conn());
            c.First();
            refused = OnSecondClient(c.Second);
            transaction.Commit();
        }
        EXPECT_EQ(refused, TXoRSStore::Sole()->TaskTreeChangedByAnotherUser());
        EXPECT_EQ(OnSecondClient(c.Second), QString()) << "the second move once the first stands";
        EXPECT_EQ(ParentOf(moved), c.Parent);
    }
}

// A task is neither moved nor made nor saved under a parent in the bin: the
// user is told why and nothing is written.
TEST_F(TaskTreeServerTest, NoTaskGoesUnderAParentInTheBin)
{
    const int32_t grandparent = NewTask(QStringLiteral("Project"));
    const int32_t parent = NewTask(QStringLiteral("Phase"), grandparent);
    const int32_t moved = NewTask(QStringLiteral("Step"));
    ASSERT_NO_FATAL_FAILURE(PutInBin(grandparent));
    ASSERT_TRUE(InBin(parent));
    const struct {
        const char* Name;
        std::function<void()> Work;
    } cases[] = {
        {"moved", [&] { MoveUnder(moved, parent); }},
        {"made", [&] { NewTask(QStringLiteral("New step"), parent); }},
        {"saved with the parent",
         [&] {
             TDomainObjectPtr<TTask> task = TTask::Create(moved, false);
             task->SetParentID(parent);
             task->Save();
         }},
    };
    const int tasks = AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_Task")).toInt();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QString message;
        try {
            c.Work();
            ADD_FAILURE() << "not refused";
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, TXoRSStore::Sole()->ParentTaskInRecycleBin());
        EXPECT_EQ(ParentOf(moved), NullID);
        EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_Task")).toInt(), tasks);
        EXPECT_EQ(LeftOutOfTheBin(), 0);
    }
}

} // namespace
