/*
 * Checks the small containers: a string-to-object map with optional ownership and case
 * sensitivity, its iterator, a list of bound methods, an integer list and an integer-to-string map
 * with optional sorting. They share one convention: an index out of range raises
 * EArgumentOutOfRangeException, while looking up or removing something absent gives null, -1 or an
 * empty string, or does nothing. Lists and the iterator keep insertion order, and so does the
 * integer map until it is sorted.
 */
#include "qvContnrs.h"

#include "Exception.h"

#include <gtest/gtest.h>

namespace {

// Keeps a count of live instances in the caller's integer, so a test can see exactly when a map
// frees its objects. The integer must outlive them.
class TCounted : public TObject {
public:
    explicit TCounted(int* AAlive) : FAlive(AAlive) { ++*FAlive; }
    ~TCounted() override { --*FAlive; }

private:
    int* FAlive;
};

// Two methods of the same signature on one object let the tests show that a TMethod is matched by
// object and method together.
struct TListener {
    void OnChange(int AValue) { FLast = AValue; }
    void OnOther(int) {}
    int FLast = 0;
};

} // namespace

TEST(qvHashStrObjMap, OwningMapFreesReplacedAndRemovedObjects)
{
    int alive = 0;
    {
        // The first argument makes the map own its objects, the second makes keys case-sensitive.
        // The inner scope ends the map's life before the final count is checked.
        std::unique_ptr<IqvStrObjMap> map = std::make_unique<TqvHashStrObjMap>(true, false);
        auto* first = new TCounted(&alive);
        map->SetObject(QStringLiteral("key"), first);
        // Freeing the old object here would leave the map holding a dangling pointer, so setting
        // the same object must be recognised.
        map->SetObject(QStringLiteral("key"), first); // the same object: nothing
        EXPECT_EQ(alive, 1);
        auto* second = new TCounted(&alive);
        // "KEY" matches "key" in this map, so the pair is replaced and the number of live objects
        // goes from 2 back to 1.
        map->SetObject(QStringLiteral("KEY"), second); // another object: the old one is freed
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(map->GetObject(QStringLiteral("key")), second);
        EXPECT_EQ(map->Count(), 1);

        map->Add(QStringLiteral("other"), new TCounted(&alive));
        map->Add(QStringLiteral("third"), new TCounted(&alive));
        EXPECT_EQ(alive, 3);
        map->Remove(QStringLiteral("OTHER"));
        map->Remove(QStringLiteral("absent"));
        EXPECT_EQ(alive, 2);
        // Removes the pair by its object and frees that object, so the pointer must not be used
        // afterwards.
        map->RemoveObject(second);
        EXPECT_EQ(alive, 1);
        EXPECT_FALSE(map->ContainsKey(QStringLiteral("key")));
        map->Add(QStringLiteral("fourth"), new TCounted(&alive));
        map->Clear();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(map->Count(), 0);
        map->Add(QStringLiteral("last"), new TCounted(&alive));
    }
    EXPECT_EQ(alive, 0); // the map frees what it holds
}

TEST(qvHashStrObjMap, KeysAndObjectsLookup)
{
    TObject a, b;
    // The objects live on the stack, so the map must not own them; an owning map would try to
    // delete them.
    TqvHashStrObjMap insensitive(false, false);
    insensitive.Add(QStringLiteral("Été"), &a);
    EXPECT_EQ(insensitive.GetObject(QStringLiteral("ÉTÉ")), &a); // case folding, not only ASCII
    EXPECT_EQ(insensitive.GetObject(QStringLiteral("été")), &a);
    EXPECT_EQ(insensitive.GetObject(QStringLiteral("absent")), nullptr);
    EXPECT_TRUE(insensitive.ContainsObject(&a));
    EXPECT_FALSE(insensitive.ContainsObject(&b));

    TqvHashStrObjMap sensitive(false, true);
    sensitive.Add(QStringLiteral("Key"), &a);
    sensitive.Add(QStringLiteral("key"), &b);
    EXPECT_EQ(sensitive.Count(), 2);
    EXPECT_EQ(sensitive.GetObject(QStringLiteral("Key")), &a);
    EXPECT_FALSE(sensitive.ContainsKey(QStringLiteral("KEY")));
}

TEST(qvHashStrObjMap, IteratorWalksInInsertionOrder)
{
    TObject a, b, c;
    TqvHashStrObjMap map(false, false);
    map.Add(QStringLiteral("z"), &a);
    map.Add(QStringLiteral("a"), &b);
    map.Add(QStringLiteral("m"), &c);
    // Removing the middle pair moves "m" from position 2 to 1, so the lookup by key has to follow
    // the shift.
    map.Remove(QStringLiteral("a")); // later pairs keep their order and stay found
    EXPECT_EQ(map.GetObject(QStringLiteral("m")), &c);

    QStringList keys;
    std::unique_ptr<IqvStrObjMapIterator> it = map.CreateIterator();
    for (; !it->IsDone(); it->Next())
        keys.append(it->CurrentKey());
    EXPECT_EQ(keys, (QStringList{"z", "m"}));
    // The loop left the iterator past the last pair, where there is no current object; First makes
    // it usable again.
    EXPECT_THROW(it->CurrentObject(), EArgumentOutOfRangeException);
    it->First();
    EXPECT_EQ(it->CurrentObject(), &a);

    TqvHashStrObjMap empty(false, false);
    EXPECT_TRUE(empty.CreateIterator()->IsDone());
}

TEST(qvMethodList, IdentityDuplicatesAndRemoval)
{
    TListener x, y;
    const TMethod xChange(&x, &TListener::OnChange);
    TMethodList list;
    EXPECT_EQ(list.Add(xChange), 0);
    EXPECT_EQ(list.Add(TMethod(&y, &TListener::OnChange)), 1);
    EXPECT_EQ(list.Add(TMethod(&x, &TListener::OnChange)), 2); // the same method again is kept
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(TMethod(&x, &TListener::OnOther)), -1);

    // One Remove deletes only the first entry.
    EXPECT_EQ(list.Remove(xChange), 0);
    EXPECT_EQ(list.Count(), 2);
    // The list now holds y's method and then the second copy of x's, which is why it is found at
    // 1.
    EXPECT_EQ(list.IndexOf(xChange), 1);
    EXPECT_EQ(list.Remove(TMethod(&x, &TListener::OnOther)), -1);

    // The signature given to Invoke has to match that of the bound methods, here one int and no
    // result.
    for (int i = 0; i < list.Count(); ++i)
        list.Get(i).Invoke<void(int)>(7);
    EXPECT_EQ(x.FLast, 7);
    EXPECT_EQ(y.FLast, 7);

    // Entry 0 was y's method, so after the replacement it can no longer be found.
    list.Put(0, TMethod(&x, &TListener::OnOther));
    EXPECT_EQ(list.IndexOf(TMethod(&y, &TListener::OnChange)), -1);
    EXPECT_THROW(list.Get(2), EArgumentOutOfRangeException);
    EXPECT_THROW(list.Put(-1, xChange), EArgumentOutOfRangeException);
    EXPECT_THROW(list.Delete(2), EArgumentOutOfRangeException);
    list.Delete(0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(qvIntegerList, Operations)
{
    TIntegerList list;
    EXPECT_EQ(list.Add(5), 0);
    list.AddValues({3, 5, 9});
    EXPECT_EQ(list.ToDynArray(), (TIntegerDynArray{5, 3, 5, 9}));
    EXPECT_EQ(list.IndexOf(5), 0);
    // Returns the index of the first 5 and removes only that one; the later 5 stays.
    EXPECT_EQ(list.Remove(5), 0);
    EXPECT_EQ(list.ToDynArray(), (TIntegerDynArray{3, 5, 9}));
    EXPECT_EQ(list.Remove(42), -1);
    list.Put(0, 4);
    EXPECT_EQ(list.Get(0), 4);
    list.Delete(2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_THROW(list.Get(2), EArgumentOutOfRangeException);
    EXPECT_THROW(list.Put(-1, 0), EArgumentOutOfRangeException);
    EXPECT_THROW(list.Delete(2), EArgumentOutOfRangeException);
    list.Clear();
    EXPECT_EQ(list.ToDynArray(), TIntegerDynArray());
}

TEST(qvIntegerStringMap, SortedAndUnsortedOrder)
{
    // Reads the keys by index, so the result shows the order in which the map holds them.
    auto keys = [](const TIntegerStringMap& AMap) {
        TIntegerDynArray result;
        for (int i = 0; i < AMap.Count(); ++i)
            result.append(AMap.GetKeyByIndex(i));
        return result;
    };
    TIntegerStringMap unsorted;
    TIntegerStringMap sorted;
    sorted.SetSorted(true);
    for (int key : {30, -5, 12, 7}) {
        unsorted.SetValueOfKey(key, QString::number(key));
        sorted.SetValueOfKey(key, QString::number(key));
        // After every insertion the sorted map is in ascending key order.
        TIntegerDynArray k = keys(sorted);
        EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
    }
    EXPECT_EQ(keys(unsorted), (TIntegerDynArray{30, -5, 12, 7}));
    EXPECT_EQ(keys(sorted), (TIntegerDynArray{-5, 7, 12, 30}));
    EXPECT_EQ(sorted.GetValueByIndex(1), QStringLiteral("7"));

    // A present key has its value replaced.
    sorted.SetValueOfKey(12, QStringLiteral("twelve"));
    EXPECT_EQ(sorted.Count(), 4);
    EXPECT_EQ(sorted.GetValueByKey(12), QStringLiteral("twelve"));
    // An absent key gives an empty string instead of an exception.
    EXPECT_EQ(sorted.GetValueByKey(13), QString());
    EXPECT_EQ(unsorted.GetValueByKey(-5), QStringLiteral("-5"));

    // Sorting later sorts at once; clearing the flag keeps the order.
    unsorted.SetSorted(true);
    EXPECT_EQ(keys(unsorted), (TIntegerDynArray{-5, 7, 12, 30}));
    unsorted.SetSorted(false);
    // With sorting off, 1 goes to the end although it belongs between -5 and 7.
    unsorted.SetValueOfKey(1, QStringLiteral("1"));
    EXPECT_EQ(keys(unsorted), (TIntegerDynArray{-5, 7, 12, 30, 1}));
    // The keys are no longer in order, so a binary search could miss 1; the lookup has to work on
    // unsorted keys as well.
    EXPECT_EQ(unsorted.GetValueByKey(1), QStringLiteral("1"));

    // From {-5, 7, 12, 30} this removes 7, the absent 99 changes nothing, and index 0 then removes
    // -5.
    sorted.DeleteByKey(7);
    sorted.DeleteByKey(99);
    sorted.DeleteByIndex(0);
    EXPECT_EQ(keys(sorted), (TIntegerDynArray{12, 30}));
    EXPECT_THROW(sorted.GetKeyByIndex(2), EArgumentOutOfRangeException);
    sorted.Clear();
    EXPECT_EQ(sorted.Count(), 0);
    EXPECT_EQ(sorted.GetValueByKey(12), QString());
}
