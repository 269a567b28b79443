// The shared record queries: finders, the recycle bin, parent and child walks,
// and the manual order with its adjustments, on task rows made by SQL.

#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"
#include "qvDomainNotificationMgr.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// The tests ask the gateway where a record should go and carry out its answer here with plain SQL,
// so the answer is tested apart from the code that normally applies it.
class InfoObjectGatewayTest : public TRecordModelFileTest {
protected:
    TInfoClass Task() const { return TTestTask::InfoClass(); }

    // Keys follow the position in the list, starting at 1: {10, 20, 30} gives task 1 order 10,
    // task 2 order 20 and task 3 order 30.
    void InsertTasks(const QList<double>& AOrders)
    {
        QStringList statements;
        for (int i = 0; i < AOrders.size(); ++i)
            statements << TaskInsertSQL(i + 1, AOrders.at(i));
        Exec(statements);
    }
    void SetOrder(int32_t AID, double AOrder)
    {
        // Seventeen significant digits bring a double back unchanged. With the default of six, 2 +
        // 1e-13 would be written as 2 and fall together with its neighbour.
        Exec({QStringLiteral("UPDATE T_Task SET C_Order = %1 WHERE C_ID = %2")
                  .arg(QString::number(AOrder, 'g', 17))
                  .arg(AID)});
    }
    // Carries out a move as the record mover does.
    void Apply(const TRecordNewOrderInfo& AInfo, int32_t AMoved)
    {
        // Holds the order the moved record has at each step, because a swap hands that value to
        // the partner. If no new order is to be set, NewOrder is handed over as it came.
        double newOrder = AInfo.NewOrder;
        if (AInfo.NeedsSetNewOrder)
            SetOrder(AMoved, newOrder);
        // The moved record takes the partner's order and the partner takes the one it gave up.
        // Moving 2 after 3 in 10, 20, 30 gives task 2 the 30 and task 3 the 20.
        if (AInfo.NeedsExchangeOrder) {
            SetOrder(AMoved, AInfo.OrderOfExchangeWithRecord);
            SetOrder(AInfo.ExchangeOrderWithRecordID, newOrder);
            // Needed for a second swap, which must pass on the order just received and not the
            // first one. With the moved record at 10 and partners at 20 and 30, the first swap
            // leaves 20 and 10, the second gives the moved record 30 and the second partner 20.
            newOrder = AInfo.OrderOfExchangeWithRecord;
        }
        if (AInfo.ReNeedsExchangeOrder) {
            SetOrder(AMoved, AInfo.OrderOfReExchangeWithRecord);
            SetOrder(AInfo.ReExchangeOrderWithRecordID, newOrder);
        }
    }
    void Move(int32_t AMoved, int32_t ATarget, bool AAfter)
    {
        Apply(AAfter ? TInfoObjectGateway::GetNewOrderAfterARecord(Task(), AMoved, ATarget)
                     : TInfoObjectGateway::GetNewOrderBeforeARecord(Task(), AMoved, ATarget),
              AMoved);
    }
    // Needs the orders in the sequence of the tasks, as TaskOrders() gives them, and so finds
    // equal orders that a check of the sequence alone could miss. The negated comparison also
    // fails on NaN. No row or a single one passes.
    bool StrictlyAscending()
    {
        const QList<double> orders = TaskOrders();
        for (int i = 1; i < orders.size(); ++i)
            if (!(orders.at(i - 1) < orders.at(i)))
                return false;
        return true;
    }
    // Keeps the order of the rows, so callers sort by C_ID to get a fixed result.
    QList<int32_t> Keys(const IDataSetSourcePtr& ARows)
    {
        QList<int32_t> keys;
        for (ARows->First(); !ARows->Eof(); ARows->Next())
            keys << ARows->FieldByName(QStringLiteral("C_ID")).AsInteger();
        return keys;
    }
};

TEST_F(InfoObjectGatewayTest, MovesGiveTheWantedSequenceWithFewWrites)
{
    // A swap is expected where moved and target are neighbours or have one record between them: 3
    // after 1 trades 20 and 30 with task 2, and no new value is needed. Further away a value of
    // its own is, such as one between 20 and 30 for 5 after 2. Swaps only reuse orders that exist,
    // so they do not narrow the gaps.
    const struct {
        int32_t Moved;
        int32_t Target;
        bool After;
        QList<int32_t> Sequence;
        bool Swap;      // the answer only swaps two records
        bool Unchanged; // the answer changes nothing
    } cases[] = {
        {2, 3, true, {1, 3, 2, 4, 5}, true, false},   // the target directly follows
        {5, 4, true, {1, 2, 3, 4, 5}, false, true},   // already after the target
        {1, 5, true, {2, 3, 4, 5, 1}, false, false},  // after the last
        {3, 1, true, {1, 3, 2, 4, 5}, true, false},   // target, next, moved
        {5, 2, true, {1, 2, 5, 3, 4}, false, false},  // a midpoint
        {3, 2, false, {1, 3, 2, 4, 5}, true, false},  // the target directly precedes
        {1, 2, false, {1, 2, 3, 4, 5}, false, true},  // already before the target
        {5, 1, false, {5, 1, 2, 3, 4}, false, false}, // before the first
        {1, 3, false, {2, 1, 3, 4, 5}, true, false},  // moved, previous, target
        {1, 4, false, {2, 3, 1, 4, 5}, false, false}, // a midpoint
    };
    for (const auto& c : cases) {
        // Each case starts from the same five tasks, so a wrong result in one does not reach the
        // next.
        Exec({QStringLiteral("DELETE FROM T_Task")});
        InsertTasks({10, 20, 30, 40, 50});
        const TRecordNewOrderInfo info = c.After
                                             ? TInfoObjectGateway::GetNewOrderAfterARecord(Task(), c.Moved, c.Target)
                                             : TInfoObjectGateway::GetNewOrderBeforeARecord(Task(), c.Moved, c.Target);
        // The answer is examined before it is carried out. A swap means that the exchange flag is
        // set alone, and "unchanged" below means that none of the three flags is set.
        EXPECT_EQ(info.NeedsExchangeOrder && !info.NeedsSetNewOrder && !info.ReNeedsExchangeOrder, c.Swap)
            << c.Moved << (c.After ? " after " : " before ") << c.Target;
        EXPECT_EQ(!info.NeedsSetNewOrder && !info.NeedsExchangeOrder && !info.ReNeedsExchangeOrder, c.Unchanged)
            << c.Moved << (c.After ? " after " : " before ") << c.Target;
        Apply(info, c.Moved);
        EXPECT_EQ(TaskSequence(), c.Sequence) << c.Moved << (c.After ? " after " : " before ") << c.Target;
        // The sequence could look right by chance with two equal orders, so the values are checked
        // too.
        EXPECT_TRUE(StrictlyAscending());
    }
}

TEST_F(InfoObjectGatewayTest, CrowdedNeighboursAreMadeRoomForWhereverTheyStand)
{
    // Too small a distance for TryGetMidOrder to accept, yet far above the spacing of doubles near
    // these values, so the orders remain distinct.
    const double e = 1e-13;
    const struct {
        const char* Where;
        QList<double> Orders;
        int32_t Moved;
        int32_t Target;
        bool After;
        // In the "middle" case task 1 has to go between 3 and 4, which are only e apart, and so
        // are 4 and 5. The first wide gap is the one between 5 and 6.
        QList<int32_t> Sequence;
    } cases[] = {
        {"start, room after the pair", {1, 1 + e, 2, 3}, 4, 1, true, {1, 4, 2, 3}},
        {"start, no room after", {1, 1 + e, 1 + 2 * e}, 3, 1, false, {3, 1, 2}},
        {"middle, room two rows on", {1, 2, 2 + e, 2 + 2 * e, 2 + 3 * e, 3}, 1, 3, true, {2, 3, 1, 4, 5, 6}},
        {"end", {1, 2, 2 + 2 * e}, 1, 2, true, {2, 1, 3}},
        {"end, room past the last", {5, 5 + e, 5 + 2 * e, 5 + 3 * e}, 1, 3, true, {2, 3, 1, 4}},
        {"ties", {10, 10, 10, 20}, 4, 1, true, {1, 4, 2, 3}},
    };
    for (const auto& c : cases) {
        Exec({QStringLiteral("DELETE FROM T_Task")});
        InsertTasks(c.Orders);
        Move(c.Moved, c.Target, c.After);
        EXPECT_EQ(TaskSequence(), c.Sequence) << c.Where;
        // With equal orders at the start only the sequence is promised. Records that were tied may
        // stay tied, so the strict check is left out for that case.
        if (QLatin1String(c.Where) != QLatin1String("ties")) {
            EXPECT_TRUE(StrictlyAscending()) << c.Where;
        }
    }
}

// Records the keys of the updates it hears of.
class TUpdateRecorder : public IDomainObserver {
public:
    void DomainInserted(TDomainObject*) override {}
    // Keeps the key and not the pointer, so the list stays usable whatever becomes of the object
    // after the call.
    void DomainUpdated(TDomainObject* AObject) override { Keys << AObject->Key(); }
    void DomainDeleted(TDomainObject*) override {}
    QList<int32_t> Keys;
};

TEST_F(InfoObjectGatewayTest, AnAdjustmentAnnouncesTheRecordsItChanged)
{
    const double e = 1e-13;
    InsertTasks({1, 2, 2 + e, 2 + 2 * e, 2 + 3 * e, 3});
    TUpdateRecorder recorder;
    // Without a third argument the call registers the recorder for updates of this class, and with
    // false, as below, it takes the recorder off again. That must happen before the recorder goes
    // out of scope, because the manager would be left with a pointer to a destroyed object.
    TDomainNotificationMgr::Sole()->UpdateNotification(&recorder, TTestTask::ClassType());
    TInfoObjectGateway::AdjustRecordOrders(Task(), 3, 4);
    TDomainNotificationMgr::Sole()->UpdateNotification(&recorder, TTestTask::ClassType(), false);
    // Opening the gap after 3 pushes 4 and 5 towards 6, where there is room. Tasks 1, 2, 3 and 6
    // keep their orders and are not announced.
    EXPECT_EQ(recorder.Keys, QList<int32_t>({4, 5}));
    double mid = 0;
    const QList<double> orders = TaskOrders();
    // Positions 2 and 3 are tasks 3 and 4, the pair that was e apart. Now a midpoint exists
    // between them, which is the purpose of the adjustment.
    EXPECT_TRUE(TInfoObjectGateway::TryGetMidOrder(mid, orders.at(2), orders.at(3)));
    EXPECT_TRUE(StrictlyAscending());

    // Two records that are not neighbours: nothing changes.
    EXPECT_THROW(TInfoObjectGateway::AdjustRecordOrders(Task(), 1, 3), ERecordOrderError);
    EXPECT_EQ(TaskOrders(), orders);
}

TEST_F(InfoObjectGatewayTest, RepeatedMovesBetweenTheSameNeighboursKeepWorking)
{
    InsertTasks({10, 20, 30, 40, 50, 60});
    // Moving 4, 5 and 6 in turn just after 1 halves the gap after 1 each
    // time, until adjustments make room.
    for (int i = 0; i < 120; ++i) {
        // Gives 4, 5, 6, 4 and so on. The record moved is therefore never the one already standing
        // after 1, and each round needs a real move.
        const int32_t moved = 4 + i % 3;
        Move(moved, 1, true);
        // Assertions, because each round builds on the one before and the first failure is the one
        // that tells something.
        ASSERT_EQ(TaskSequence().at(1), moved) << i;
        ASSERT_TRUE(StrictlyAscending()) << i;
    }
}

TEST_F(InfoObjectGatewayTest, AGoneRecordStopsTheMoveBeforeAnythingIsWritten)
{
    InsertTasks({10, 20, 30});
    const QList<double> before = TaskOrders();
    // Here the target is missing, and in the next line the record to be moved. Both are errors and
    // not answers that change nothing.
    EXPECT_THROW(TInfoObjectGateway::GetNewOrderAfterARecord(Task(), 1, 99), ERecordOrderError);
    EXPECT_THROW(TInfoObjectGateway::GetNewOrderBeforeARecord(Task(), 99, 2), ERecordOrderError);
    EXPECT_EQ(TaskOrders(), before);
    // A missing record gives NaN, since 0 could be a real order. NaN is not equal even to itself,
    // so it has to be tested with isnan.
    EXPECT_TRUE(std::isnan(TInfoObjectGateway::GetRecordOrder(Task(), 99)));
    EXPECT_EQ(TInfoObjectGateway::GetRecordOrder(Task(), 2), 20);
}

TEST(InfoObjectGatewayMidOrderTest, AMidpointMustBeAValueOfItsOwn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The two orders may come in either sequence. 0 and 1e-12 have many doubles between them and
    // are still refused, so a minimum distance is required and not just a value in between. For
    // the DBL_MAX pair a plain sum of both would overflow to infinity, so the midpoint has to be
    // found another way.
    const struct {
        double A;
        double B;
        bool Expected;
        double Mid;
    } cases[] = {
        {1, 2, true, 1.5},
        {2, 1, true, 1.5},
        {1, 1 + 1e-13, false, 0},
        {0, 1e-12, false, 0},
        {DBL_MAX, DBL_MAX / 2, true, DBL_MAX * 0.75},
        {nan, 1, false, 0},
        {1, nan, false, 0},
        {5, 5, false, 0},
    };
    for (const auto& c : cases) {
        double mid = 0;
        EXPECT_EQ(TInfoObjectGateway::TryGetMidOrder(mid, c.A, c.B), c.Expected) << c.A << " " << c.B;
        // The midpoint is compared only where one was found. After a refusal its value is not
        // promised.
        if (c.Expected) {
            EXPECT_EQ(mid, c.Mid);
        }
    }
}

TEST_F(InfoObjectGatewayTest, ChildAndParentWalksEndOnCycles)
{
    // 1 > (2 > 4), 3
    Exec({TaskInsertSQL(1, 10), TaskInsertSQL(2, 20, 1), TaskInsertSQL(3, 30, 1), TaskInsertSQL(4, 40, 2)});
    // The walks get the view and both column names as text, and the last argument tells whether to
    // go on past the first level.
    const QString view = QStringLiteral("V_Task");
    const QString key = QStringLiteral("C_ID");
    const QString parent = QStringLiteral("C_ParentID");
    // The full walk lists children before their parents, 4 ahead of 2, and leaves out the starting
    // record. One level only gives 2 and 3 in ascending order.
    EXPECT_EQ(TInfoObjectGateway::GetChildRecordIDs(view, key, parent, 1, true), TIntegerDynArray({4, 3, 2}));
    EXPECT_EQ(TInfoObjectGateway::GetChildRecordIDs(view, key, parent, 1, false), TIntegerDynArray({2, 3}));
    // Upwards the nearest parent comes first: 2, then 1.
    EXPECT_EQ(TInfoObjectGateway::GetParentRecordIDs(view, key, parent, 4, true), TIntegerDynArray({2, 1}));
    EXPECT_EQ(TInfoObjectGateway::GetParentRecordIDs(view, key, parent, 4, false), TIntegerDynArray({2}));
    EXPECT_EQ(TInfoObjectGateway::GetParentRecordIDs(view, key, parent, 1, true), TIntegerDynArray());

    // 1's parent becomes 4: 1 > 2 > 4 > 1 ...
    Exec({QStringLiteral("UPDATE T_Task SET C_ParentID = 4 WHERE C_ID = 1")});
    // The cycle leads back to 1, which is the start and is not listed as its own descendant. The
    // answers in both directions are the same as before the cycle, so each record is visited once.
    EXPECT_EQ(TInfoObjectGateway::GetChildRecordIDs(view, key, parent, 1, true), TIntegerDynArray({4, 3, 2}));
    EXPECT_EQ(TInfoObjectGateway::GetParentRecordIDs(view, key, parent, 4, true), TIntegerDynArray({2, 1}));
    // A record that is its own parent.
    Exec({QStringLiteral("UPDATE T_Task SET C_ParentID = 3 WHERE C_ID = 3")});
    EXPECT_EQ(TInfoObjectGateway::GetChildRecordIDs(view, key, parent, 3, true), TIntegerDynArray());
    EXPECT_EQ(TInfoObjectGateway::GetParentRecordIDs(view, key, parent, 3, true), TIntegerDynArray());
}

TEST_F(InfoObjectGatewayTest, FindersAndTheRecycleBin)
{
    InsertNote(1, QStringLiteral("a"));
    InsertNote(2, QStringLiteral("b"));
    // The last argument puts the note in the recycle bin. It is also linked to folder 21 below, so
    // a folder search that ignored the mark would find it.
    InsertNote(3, QStringLiteral("c"), true);
    InsertFolder(20, QStringLiteral("F2"));
    InsertFolder(21, QStringLiteral("F9"));
    InsertFolder(22, QStringLiteral("Other"));
    // The values are type, record and folder. The last row links record 2 to folder 22 under type
    // 3, so a search for type 5 in that folder must find nothing although the record number exists
    // as a note.
    Exec({QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 1, 20)"),
          QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 2, 21)"),
          QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 3, 21)"),
          QStringLiteral("INSERT INTO T_InfoFolder VALUES (3, 2, 22)")});
    const QString view = TTestNote::InfoClass()->GetTableName();
    const QString byKey = QStringLiteral("ORDER BY C_ID");
    EXPECT_EQ(view, QStringLiteral("V_Note"));
    EXPECT_EQ(Keys(TInfoObjectGateway::FindAllExcludeDeleted(view, TqvDataSetType::dstReader, byKey)),
              QList<int32_t>({1, 2}));
    EXPECT_EQ(Keys(TInfoObjectGateway::FindDeleted(view, TqvDataSetType::dstReader, byKey)), QList<int32_t>({3}));
    EXPECT_EQ(Keys(TInfoObjectGateway::FindByFolderID(view, 5, 21, TqvDataSetType::dstReader, byKey)),
              QList<int32_t>({2}));
    EXPECT_EQ(Keys(TInfoObjectGateway::FindByFolderIDs(view, 5, {20, 21}, TqvDataSetType::dstReader, byKey)),
              QList<int32_t>({1, 2}));
    // An empty list of folders gives no rows, neither an SQL error from an empty IN list nor all
    // notes.
    EXPECT_EQ(Keys(TInfoObjectGateway::FindByFolderIDs(view, 5, {}, TqvDataSetType::dstReader, byKey)),
              QList<int32_t>());
    EXPECT_EQ(Keys(TInfoObjectGateway::FindByFolderID(view, 5, 22, TqvDataSetType::dstReader, byKey)),
              QList<int32_t>());

    TInfoObjectGateway::ClearDeletedInfos(TTestNote::InfoClass());
    // Read from the table and not from the view, so the deleted note is shown to be gone and not
    // merely hidden. The two live notes remain.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LIST(C_ID) FROM T_Note")).toString(), QStringLiteral("1,2"));
    // The folder link of the removed note goes with it, so no link is left to a record that no
    // longer exists.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = 3")).toInt(), 0);
}

} // namespace
