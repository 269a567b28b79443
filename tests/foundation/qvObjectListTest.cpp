/*
 * Exercises the object lists through items that write to a shared string log when they are
 * destroyed, so the tests can see what was freed and in which order. Plain lists are checked for
 * ownership, index errors, exchange and assignment. The Ex lists add hooks that write to the same
 * kind of log, which shows how hook calls and frees interleave. In each test the log is declared
 * before the list, so it is still alive when the list frees its items.
 */
#include "qvObjectList.h"

#include "Exception.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// An item that reports its own end.
class TItem : public TObject {
public:
    TItem(QString AName, QStringList* ALog) : FName(std::move(AName)), FLog(ALog) {}
    ~TItem() override
    {
        if (FLog)
            FLog->append(QStringLiteral("free ") + FName);
    }
    QString FName;
    QStringList* FLog;
};

// A list that copies its items, as descendants do.
class TItemList : public TqvObjectList {
public:
    using TqvObjectList::TqvObjectList;
    // The apostrophe marks a copy, so "a" becomes "a'" and a test can tell clones from shared
    // objects. The clone also inherits the source's log pointer, null included. The index must
    // hold a non-null TItem.
    std::unique_ptr<TObject> CloneItem(int AIndex) const override
    {
        auto* item = static_cast<TItem*>(GetItem(AIndex));
        return std::make_unique<TItem>(item->FName + QStringLiteral("'"), item->FLog);
    }
    QString Names() const
    {
        QStringList names;
        // Null entries are printed as "nil", because Assign can leave them in a list.
        for (TObject* o : *this)
            names.append(o ? static_cast<TItem*>(o)->FName : QStringLiteral("nil"));
        return names.join(QLatin1Char(','));
    }
};

// Records the hooks in the order they are called.
class TLoggingListEx : public TqvObjectListEx {
public:
    explicit TLoggingListEx(QStringList* ALog) : FLog(ALog) {}

protected:
    // Reads the item's name, so it has to run while the item still exists; the list must hold
    // non-null TItem objects only.
    void BeforeDeleteItem(TObject* AItem) override
    {
        FLog->append(QStringLiteral("before ") + static_cast<TItem*>(AItem)->FName);
    }
    void Changed() override { FLog->append(QStringLiteral("changed")); }

private:
    QStringList* FLog;
};

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual QString Greet() const = 0;
};

class IUnused {
public:
    virtual ~IUnused() = default;
};

// IGreeter is unrelated to the list base, so reaching it from the list takes a cast across the two
// bases.
class TGreeterList : public TNoRefInterfacedObjectList, public IGreeter {
public:
    QString Greet() const override { return QStringLiteral("hello"); }
};

} // namespace

TEST(qvObjectList, OwningListFreesWhatLeavesIt)
{
    QStringList log;
    {
        TItemList list;
        auto* a = new TItem(QStringLiteral("a"), &log);
        auto* b = new TItem(QStringLiteral("b"), &log);
        auto* c = new TItem(QStringLiteral("c"), &log);
        EXPECT_EQ(list.Add(a), 0);
        list.Add(b);
        list.Add(c);
        EXPECT_EQ(list.First(), a);
        EXPECT_EQ(list.Last(), c);
        EXPECT_EQ(list.IndexOf(b), 1);

        list.Delete(0);
        EXPECT_EQ(log, QStringList{"free a"});
        // Deleting "a" moved "c" from index 2 to index 1, and Remove returns the index the object
        // had. The second call only compares the pointer, since "c" is already freed, and gets -1.
        EXPECT_EQ(list.Remove(c), 1);
        EXPECT_EQ(list.Remove(c), -1);
        EXPECT_EQ(log, (QStringList{"free a", "free c"}));

        // Setting the object that is already there must not free it.
        list.SetItem(0, b);
        EXPECT_EQ(log.size(), 2);
        list.SetItem(0, new TItem(QStringLiteral("d"), &log));
        EXPECT_EQ(log.last(), QStringLiteral("free b"));
        list.Add(new TItem(QStringLiteral("e"), &log));
    }
    // Leaving the inner block destroyed the list, which freed its remaining "d" and "e" in index
    // order.
    EXPECT_EQ(log, (QStringList{"free a", "free c", "free b", "free d", "free e"}));
}

TEST(qvObjectList, ListThatDoesNotOwnFreesNothing)
{
    QStringList log;
    TItem a(QStringLiteral("a"), &log);
    TItem b(QStringLiteral("b"), &log);
    {
        // The items live on the stack, so a list that freed one would corrupt the program. Delete,
        // replacement by SetItem, Clear and the list's destructor are each tried on such items.
        TqvObjectList list(false);
        list.Add(&a);
        list.Add(&b);
        list.Delete(0);
        list.SetItem(0, &a);
        list.Clear();
        list.Add(&b);
    }
    EXPECT_TRUE(log.isEmpty());
}

TEST(qvObjectList, IndexErrors)
{
    TqvObjectList list;
    EXPECT_THROW(list.First(), EArgumentOutOfRangeException);
    EXPECT_THROW(list.Last(), EArgumentOutOfRangeException);
    EXPECT_THROW(list.GetItem(0), EArgumentOutOfRangeException);
    EXPECT_THROW(list.Delete(0), EArgumentOutOfRangeException);
    list.Add(new TObject);
    EXPECT_THROW(list.GetItem(-1), EArgumentOutOfRangeException);
    // With one item the only valid index is 0, so an index equal to the count is already out of
    // range. None of the failed calls may alter the list, which the final count confirms.
    EXPECT_THROW(list.SetItem(1, nullptr), EArgumentOutOfRangeException);
    EXPECT_THROW(list.Exchange(0, 1), EArgumentOutOfRangeException);
    EXPECT_EQ(list.Count(), 1);
}

TEST(qvObjectList, ExchangeByIndexAndByObject)
{
    TItemList list;
    auto* a = new TItem(QStringLiteral("a"), nullptr);
    auto* b = new TItem(QStringLiteral("b"), nullptr);
    auto* c = new TItem(QStringLiteral("c"), nullptr);
    list.Add(a);
    list.Add(b);
    list.Add(c);
    list.Exchange(0, 2);
    EXPECT_EQ(list.Names(), QStringLiteral("c,b,a"));
    // The list is now c,b,a; swapping by object finds "a" at 2 and "b" at 1, giving c,a,b.
    list.Exchange(a, b);
    EXPECT_EQ(list.Names(), QStringLiteral("c,a,b"));
    TItem stranger(QStringLiteral("x"), nullptr);
    list.Exchange(a, &stranger); // not in the list: nothing happens
    EXPECT_EQ(list.Names(), QStringLiteral("c,a,b"));
}

TEST(qvObjectList, AssignCopiesOrSharesByOwnership)
{
    QStringList log;
    TItemList source(false);
    TItem a(QStringLiteral("a"), nullptr);
    TItem b(QStringLiteral("b"), nullptr);
    source.Add(&a);
    source.Add(&b);

    // An owning list takes copies made by the source's CloneItem...
    TItemList owner;
    owner.Add(new TItem(QStringLiteral("old"), &log));
    owner.Assign(source);
    // Assign frees the owner's previous items. The clones carry the null log of their sources, so
    // "free old" stays the only entry.
    EXPECT_EQ(log, QStringList{"free old"});
    EXPECT_EQ(owner.Names(), QStringLiteral("a',b'"));
    EXPECT_NE(owner.GetItem(0), &a);

    // ... a list that does not own shares the source's objects.
    TItemList sharer(false);
    sharer.Assign(source);
    EXPECT_EQ(sharer.GetItem(1), &b);

    // A source without CloneItem gives empty entries; the base clones nothing.
    TqvObjectList plain(false);
    plain.Add(&a);
    TItemList fromPlain;
    fromPlain.Assign(plain);
    // One source item still yields one entry, but it is null.
    EXPECT_EQ(fromPlain.Names(), QStringLiteral("nil"));
    EXPECT_EQ(plain.Clone(), nullptr);

    // Assigning a list to itself keeps its items.
    owner.Assign(owner);
    // Clearing the target before reading the source would lose the items here, as both are the
    // same list.
    EXPECT_EQ(owner.Names(), QStringLiteral("a',b'"));
}

TEST(qvObjectListEx, ChangesSetModifiedAndCallChanged)
{
    QStringList log;
    TLoggingListEx list(&log);
    EXPECT_FALSE(list.Modified());
    // The items get a null log, so whatever appears in the log comes from the hooks alone.
    auto* a = new TItem(QStringLiteral("a"), nullptr);
    list.Add(a);
    EXPECT_TRUE(list.Modified());
    EXPECT_EQ(log, QStringList{"changed"});

    // Setting the object already stored changes nothing.
    list.SetModified(false);
    log.clear();
    list.SetItem(0, a);
    EXPECT_FALSE(list.Modified());
    EXPECT_TRUE(log.isEmpty());

    list.SetItem(0, new TItem(QStringLiteral("b"), nullptr));
    EXPECT_TRUE(list.Modified());
    EXPECT_EQ(log, QStringList{"changed"});

    list.Add(new TItem(QStringLiteral("c"), nullptr));
    list.SetModified(false);
    log.clear();
    list.Exchange(0, 1);
    EXPECT_TRUE(list.Modified());
    EXPECT_EQ(log, QStringList{"changed"});
}

TEST(qvObjectListEx, ClearDeletesLastFirstThroughTheHooks)
{
    QStringList log;
    TLoggingListEx list(&log);
    // Here items and hooks share one log, which exposes their relative order.
    for (const char* name : {"a", "b", "c"})
        list.Add(new TItem(QString::fromUtf8(name), &log));
    log.clear();
    list.Clear();
    // Each item goes through the full sequence on its own: hook before, free, then changed.
    // Deletion starts at index 2, so three items give nine entries.
    EXPECT_EQ(log, (QStringList{"before c", "free c", "changed", "before b", "free b", "changed", "before a", "free a",
                                "changed"}));
    EXPECT_EQ(list.Count(), 0);
    log.clear();
    list.Clear(); // an empty list calls nothing
    EXPECT_TRUE(log.isEmpty());
}

TEST(qvObjectListEx, RemoveGoesThroughDelete)
{
    QStringList log;
    TLoggingListEx list(&log);
    auto* a = new TItem(QStringLiteral("a"), &log);
    list.Add(a);
    list.Add(new TItem(QStringLiteral("b"), &log));
    log.clear();
    EXPECT_EQ(list.Remove(a), 0);
    EXPECT_EQ(log, (QStringList{"before a", "free a", "changed"}));
    TItem stranger(QStringLiteral("x"), nullptr);
    log.clear();
    EXPECT_EQ(list.Remove(&stranger), -1);
    EXPECT_TRUE(log.isEmpty());
    // One item is left, so index 5 is rejected before either hook runs.
    EXPECT_THROW(list.Delete(5), EArgumentOutOfRangeException);
    EXPECT_TRUE(log.isEmpty());
}

TEST(qvObjectList, NoRefInterfacedListAnswersItsInterfaces)
{
    auto* list = new TGreeterList;
    IGreeter* greeter = list->QueryInterface<IGreeter>();
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(greeter->Greet(), QStringLiteral("hello"));
    EXPECT_TRUE(list->Supports<IGreeter>());
    EXPECT_EQ(list->QueryInterface<IUnused>(), nullptr);
    EXPECT_FALSE(list->Supports<IUnused>());
    // The owner frees it; interfaces hold no reference.
    greeter = nullptr;
    // The list still works after the interface pointer was dropped, so its lifetime depends on the
    // explicit delete alone.
    list->Add(new TObject);
    EXPECT_EQ(list->Count(), 1);
    delete list;
}
