/*
 * Shows how handlers and signals are switched off while code changes an object, and how they come
 * back afterwards. TqvEventSwitch empties a std::function member and keeps the saved handler for
 * that very member; for a QObject it works on the blocking of signals. The suspension guards do
 * this for a scope, and TOnChangedEventManager does it for a whole group with a depth counter.
 * TqvDataSetEventSuspension reaches the handler of a data set through a getter and a setter.
 * Switching off and on must come in pairs, and nested pairs end in the state found by the
 * outermost one.
 */
#include "MemDataSet.h"
#include "qvEventManager.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// An object with two handler members, as editors keep them.
struct TEditorStub {
    // OnChange and OnExit share one type, so a handler given back to the wrong member would
    // compile and show up only at run time.
    std::function<void(TEditorStub*)> OnChange;
    std::function<void(TEditorStub*)> OnExit;
};

// Counts the name changes an object signals.
struct TSignalCounter {
    explicit TSignalCounter(QObject* AObject)
    {
        // The signal comes only when the name really changes, so the tests set a new name at each
        // step. The lambda keeps this: the counter must stay at its address while the object can
        // still signal.
        QObject::connect(AObject, &QObject::objectNameChanged, [this] { ++Count; });
    }
    int Count = 0;
};

} // namespace

TEST(qvEventSwitch, HandlersOfDifferentSlotsComeBackInAnyOrder)
{
    int changes = 0, exits = 0;
    TEditorStub a, b;
    a.OnChange = [&](TEditorStub*) { ++changes; };
    b.OnExit = [&](TEditorStub*) { ++exits; };

    // Off in the order a, b and on again in the order a, b: a single stack shared by all slots
    // would hand b's handler to a.
    TqvEventSwitch::Disable(a.OnChange);
    TqvEventSwitch::Disable(b.OnExit);
    EXPECT_FALSE(a.OnChange);
    EXPECT_FALSE(b.OnExit);
    // switched on in the same order as off: each slot gets its own handler back
    TqvEventSwitch::Enable(a.OnChange);
    TqvEventSwitch::Enable(b.OnExit);
    ASSERT_TRUE(a.OnChange && b.OnExit);
    a.OnChange(&a);
    b.OnExit(&b);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(b.OnChange); // nothing leaked to another slot
    EXPECT_EQ(TqvEventSwitch::PendingCount(a.OnChange), 0);
}

TEST(qvEventSwitch, NestedGuardsRestoreTheOriginalHandler)
{
    int calls = 0;
    TEditorStub e;
    e.OnChange = [&](TEditorStub*) { ++calls; };
    {
        TqvEventSuspension outer(e.OnChange);
        e.OnChange = [&](TEditorStub*) { calls += 100; }; // set while switched off: dropped later
        {
            TqvEventSuspension inner(e.OnChange);
            EXPECT_FALSE(e.OnChange);
            EXPECT_EQ(TqvEventSwitch::PendingCount(e.OnChange), 2);
        }
        // The inner guard gives back what it found, the handler that adds 100. The outer guard
        // then puts the counting handler over it, hence a total of 1 and not 100.
        ASSERT_TRUE(e.OnChange);
    }
    e.OnChange(&e);
    EXPECT_EQ(calls, 1);
}

TEST(qvEventSwitch, SignalGuardsNestAndKeepABlockThatWasThereBefore)
{
    QObject o;
    TSignalCounter counter(&o);
    {
        TqvSignalSuspension outer(&o);
        {
            TqvSignalSuspension inner(&o);
            o.setObjectName(QStringLiteral("a"));
        }
        // The inner guard has ended, yet the signal must stay blocked for the outer one.
        o.setObjectName(QStringLiteral("b"));
    }
    EXPECT_EQ(counter.Count, 0);
    o.setObjectName(QStringLiteral("c"));
    EXPECT_EQ(counter.Count, 1);

    o.blockSignals(true);
    {
        TqvSignalSuspension guard(&o);
    }
    // A guard restores the state it found, here blocked, instead of simply unblocking.
    EXPECT_TRUE(o.signalsBlocked());
}

TEST(qvEventSwitchDeathTest, SwitchingOnWhatWasNeverSwitchedOffIsAProgrammingError)
{
    TEditorStub e;
    // EXPECT_DEBUG_DEATH expects the process to die in a debug build. With NDEBUG the statement
    // just runs, so there these calls must return without a crash. The suite name ends in
    // DeathTest, which makes GoogleTest run it ahead of ordinary suites.
    EXPECT_DEBUG_DEATH(TqvEventSwitch::Enable(e.OnChange), "not switched off");
    QObject o;
    EXPECT_DEBUG_DEATH(TqvEventSwitch::EnableSignals(&o), "not switched off");
    TqvEventStack<int> stack;
    EXPECT_DEBUG_DEATH(stack.Pop(), "empty handler stack");
}

TEST(OnChangedEventManager, FillingInCodeFiresNoHandlerAndNestedPairsRestoreTheFirstState)
{
    QObject radio1, radio2, editor, other;
    TSignalCounter r1(&radio1), r2(&radio2), ed(&editor), ot(&other);
    int changes = 0, exits = 0;
    TEditorStub stub;
    stub.OnChange = [&](TEditorStub*) { ++changes; };
    stub.OnExit = [&](TEditorStub*) { ++exits; };

    TOnChangedEventManager manager;
    manager.SetRadioButtonArray({&radio1, &radio2});
    manager.SetEditPropertiesArray({&editor});
    manager.AddObjectEvent(&other);
    // The manager empties this member later, so it works on the member itself and not on a copy:
    // stub has to live as long as the manager uses it.
    manager.AddObjectEvent(stub.OnChange);
    manager.AddObjectEvent(stub.OnExit);
    radio2.blockSignals(true); // already switched off by its form

    manager.DisableEvents();
    {
        // The depth goes from 1 to 2 here and back to 1 at the end of the block; the handlers
        // return when EnableEvents closes the outer pair.
        TOnChangedEventManager::TSuspension inner(manager);
        EXPECT_EQ(manager.DisableDepth(), 2);
        radio1.setObjectName(QStringLiteral("checked"));
        editor.setObjectName(QStringLiteral("value"));
        other.setObjectName(QStringLiteral("x"));
        EXPECT_FALSE(stub.OnChange);
    }
    EXPECT_FALSE(stub.OnChange); // still inside the outer pair
    radio1.setObjectName(QStringLiteral("again"));
    manager.EnableEvents();

    EXPECT_EQ(r1.Count + ed.Count + ot.Count, 0);
    EXPECT_FALSE(radio1.signalsBlocked());
    // radio2 was blocked before DisableEvents, so the last EnableEvents must leave it blocked.
    EXPECT_TRUE(radio2.signalsBlocked());
    ASSERT_TRUE(stub.OnChange && stub.OnExit);
    stub.OnChange(&stub);
    stub.OnExit(&stub);
    EXPECT_EQ(changes, 1); // two events of one object back to their own handlers
    EXPECT_EQ(exits, 1);
    radio1.setObjectName(QStringLiteral("user"));
    EXPECT_EQ(r1.Count, 1);
}

TEST(OnChangedEventManager, AnEmptyManagerAndAVanishedControlDoNoHarm)
{
    TOnChangedEventManager empty;
    empty.DisableEvents();
    empty.EnableEvents();
    EXPECT_EQ(empty.DisableDepth(), 0);

    TOnChangedEventManager manager;
    auto* gone = new QObject;
    QObject kept;
    manager.SetRadioButtonArray({gone, &kept});
    manager.DisableEvents();
    // The manager still lists this object when it is deleted between the two calls. EnableEvents
    // has to pass over it and still reach kept, which follows it in the list.
    delete gone;
    manager.EnableEvents();
    EXPECT_FALSE(kept.signalsBlocked());
}

namespace {

class TPeopleSet : public TMemDataSet {
public:
    TPeopleSet()
    {
        // The field definitions have to be in place before CreateDataSet builds the set from them.
        FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftString, 20);
        CreateDataSet();
    }
};

} // namespace

TEST(DataSetEventSuspension, PostsMadeInCodeRunNoHandlerAndEachSetGetsItsOwnBack)
{
    TPeopleSet people, places;
    QStringList log;
    people.SetBeforePost([&](TDataSet*) { log << QStringLiteral("people before"); });
    people.SetAfterPost([&](TDataSet*) { log << QStringLiteral("people after"); });
    places.SetBeforePost([&](TDataSet*) { log << QStringLiteral("places before"); });
    {
        // Held by pointer so that it can end before placesGuard, out of the usual reverse order of
        // a scope.
        auto peopleGuard =
            std::make_unique<TqvDataSetEventSuspension>(people, &TDataSet::BeforePost, &TDataSet::SetBeforePost);
        TqvDataSetEventSuspension placesGuard(places, &TDataSet::BeforePost, &TDataSet::SetBeforePost);
        {
            TqvDataSetEventSuspension nested(people, &TDataSet::BeforePost, &TDataSet::SetBeforePost);
            // BeforePost is off while AfterPost was never suspended, so this post logs "people
            // after" alone.
            people.AppendRecord({QStringLiteral("Ada")});
        }
        peopleGuard.reset(); // ended before the guard of the other set
        places.AppendRecord({QStringLiteral("Paris")});
    }
    EXPECT_EQ(log, QStringList({"people after"}));
    people.AppendRecord({QStringLiteral("Grace")});
    places.AppendRecord({QStringLiteral("Rome")});
    EXPECT_EQ(log, QStringList({"people after", "people before", "people after", "places before"}));

    // the design's explicit stack
    TDataSetNotifyEventStack stack;
    // The handler is saved first and cleared second; in the other order the stack would keep an
    // empty one.
    stack.Push(people.BeforePost());
    people.SetBeforePost(nullptr);
    EXPECT_FALSE(stack.IsEmpty());
    people.SetBeforePost(stack.Pop());
    EXPECT_TRUE(static_cast<bool>(people.BeforePost()));
    EXPECT_TRUE(stack.IsEmpty());
}
