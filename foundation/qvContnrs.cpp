/*
 * Small containers for objects by text key, TMethod values, integers, and integer-string pairs.
 * The object map keeps its entries in insertion order in FList and finds them through FIndex,
 * which leads from a key to a position, so a change to one must be matched in the other. The
 * integer-string map is either ordered by key and searched by halving, or unordered and searched
 * from the start. Positions given by callers are checked and raise an exception, while a key or
 * value that is not found is no error.
 */
#include "qvContnrs.h"

#include "Exception.h"

#include <algorithm>
#include <utility>

// ---- TqvHashStrObjMap -------------------------------------------------------

TqvHashStrObjMap::TqvHashStrObjMap(bool AOwnsObjects, bool AKeyIsCaseSensitive)
    : FOwnsObjects(AOwnsObjects), FKeyIsCaseSensitive(AKeyIsCaseSensitive)
{
}

TqvHashStrObjMap::~TqvHashStrObjMap()
{
    Clear();
}

// Without case sensitivity "Abc" and "ABC" share one index key, while FList keeps the spelling
// that was stored first.
QString TqvHashStrObjMap::HashKey(const QString& AKey) const
{
    return FKeyIsCaseSensitive ? AKey : AKey.toCaseFolded();
}

void TqvHashStrObjMap::FreeObject(TObject* AObject) const
{
    if (FOwnsObjects)
        delete AObject;
}

// An absent key and a key stored with nullptr give the same answer; ContainsKey tells them apart.
TObject* TqvHashStrObjMap::GetObject(const QString& AKey) const
{
    auto it = FIndex.constFind(HashKey(AKey));
    return it == FIndex.cend() ? nullptr : FList[*it].Object;
}

void TqvHashStrObjMap::SetObject(const QString& AKey, TObject* AObject)
{
    const QString key = HashKey(AKey);
    auto it = FIndex.constFind(key);
    if (it == FIndex.cend()) {
        FList.append(TEntry{AKey, AObject});
        FIndex.insert(key, FList.size() - 1);
        return;
    }
    TObject* old = FList[*it].Object;
    // Storing the same object again must not reach FreeObject, or an owning map would delete the
    // object it still holds.
    if (old == AObject)
        return;
    FList[*it].Object = AObject;
    FreeObject(old);
}

void TqvHashStrObjMap::RemoveAt(qsizetype AIndex)
{
    TObject* object = FList[AIndex].Object;
    FIndex.remove(HashKey(FList[AIndex].Key));
    FList.removeAt(AIndex);
    // Entries behind the gap have moved down by one, so their index values are rewritten: after
    // removing position 1 of 4, the old 2 and 3 become 1 and 2. Removal therefore costs time in
    // proportion to the entries that follow.
    for (qsizetype i = AIndex; i < FList.size(); ++i)
        FIndex[HashKey(FList[i].Key)] = i;
    // Freed last, when list and index agree again, so a destructor that calls back into the map
    // finds it consistent and without this entry.
    FreeObject(object);
}

void TqvHashStrObjMap::Remove(const QString& AKey)
{
    auto it = FIndex.constFind(HashKey(AKey));
    if (it != FIndex.cend())
        RemoveAt(*it);
}

// Searches entry by entry, since only keys are indexed, and removes the first match. An owning map
// also deletes AObject here, so the caller's pointer is dead afterwards.
void TqvHashStrObjMap::RemoveObject(TObject* AObject)
{
    for (qsizetype i = 0; i < FList.size(); ++i) {
        if (FList[i].Object == AObject) {
            RemoveAt(i);
            return;
        }
    }
}

void TqvHashStrObjMap::Clear()
{
    // The entries are moved out first, so destructors run against a map that is already empty.
    const QList<TEntry> entries = std::exchange(FList, {});
    FIndex.clear();
    for (const TEntry& entry : entries)
        FreeObject(entry.Object);
}

bool TqvHashStrObjMap::ContainsKey(const QString& AKey) const
{
    return FIndex.contains(HashKey(AKey));
}

bool TqvHashStrObjMap::ContainsObject(const TObject* AObject) const
{
    return std::any_of(FList.cbegin(), FList.cend(), [&](const TEntry& e) { return e.Object == AObject; });
}

std::unique_ptr<IqvStrObjMapIterator> TqvHashStrObjMap::CreateIterator() const
{
    return std::make_unique<TqvStrObjMapIterator>(this);
}

QString TqvHashStrObjMap::KeyAt(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FList.size())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, FList.size());
    return FList[AIndex].Key;
}

TObject* TqvHashStrObjMap::ObjectAt(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FList.size())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, FList.size());
    return FList[AIndex].Object;
}

// ---- TMethodList ------------------------------------------------------------

void TMethodList::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FMethods.size())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, FMethods.size());
}

int TMethodList::Add(const TMethod& AMethod)
{
    FMethods.append(AMethod);
    return Count() - 1;
}

int TMethodList::Remove(const TMethod& AMethod)
{
    // Answers the position the method had; -1 means it was not found and the list is unchanged.
    const int index = IndexOf(AMethod);
    if (index >= 0)
        FMethods.removeAt(index);
    return index;
}

void TMethodList::Delete(int AIndex)
{
    CheckIndex(AIndex);
    FMethods.removeAt(AIndex);
}

int TMethodList::IndexOf(const TMethod& AMethod) const
{
    for (int i = 0; i < FMethods.size(); ++i) {
        if (FMethods[i] == AMethod)
            return i;
    }
    return -1;
}

TMethod TMethodList::Get(int AIndex) const
{
    CheckIndex(AIndex);
    return FMethods[AIndex];
}

void TMethodList::Put(int AIndex, const TMethod& AMethod)
{
    CheckIndex(AIndex);
    FMethods[AIndex] = AMethod;
}

// ---- TIntegerList -----------------------------------------------------------

void TIntegerList::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FList.size())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, FList.size());
}

int TIntegerList::Add(int32_t AValue)
{
    FList.append(AValue);
    return Count() - 1;
}

void TIntegerList::AddValues(const TIntegerDynArray& AValues)
{
    FList.append(AValues);
}

int TIntegerList::Remove(int32_t AValue)
{
    const int index = IndexOf(AValue);
    if (index >= 0)
        FList.removeAt(index);
    return index;
}

void TIntegerList::Delete(int AIndex)
{
    CheckIndex(AIndex);
    FList.removeAt(AIndex);
}

int32_t TIntegerList::Get(int AIndex) const
{
    CheckIndex(AIndex);
    return FList[AIndex];
}

void TIntegerList::Put(int AIndex, int32_t AValue)
{
    CheckIndex(AIndex);
    FList[AIndex] = AValue;
}

// ---- TIntegerStringMap ------------------------------------------------------

void TIntegerStringMap::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FList.size())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, FList.size());
}

int TIntegerStringMap::IndexOfKey(int32_t AKey) const
{
    // lower_bound stops at the first key not below AKey, so equality must still be tested: in 2,
    // 5, 9 a search for 5 gives 1, while 6 stops at 9 and gives -1.
    if (FSorted) {
        auto it = std::lower_bound(FList.cbegin(), FList.cend(), AKey,
                                   [](const TIntStrPair& APair, int32_t AValue) { return APair.Int < AValue; });
        return it != FList.cend() && it->Int == AKey ? static_cast<int>(it - FList.cbegin()) : -1;
    }
    for (int i = 0; i < FList.size(); ++i) {
        if (FList[i].Int == AKey)
            return i;
    }
    return -1;
}

void TIntegerStringMap::SetSorted(bool AValue)
{
    // IndexOfKey relies on FSorted meaning that the pairs are in key order, so they are sorted
    // before the flag goes on. Switching it off leaves the order as it is, and later keys are
    // appended.
    if (AValue && !FSorted)
        std::stable_sort(FList.begin(), FList.end(),
                         [](const TIntStrPair& A, const TIntStrPair& B) { return A.Int < B.Int; });
    FSorted = AValue;
}

void TIntegerStringMap::SetValueOfKey(int32_t AKey, const QString& AValue)
{
    const int index = IndexOfKey(AKey);
    if (index >= 0) {
        FList[index].Str = AValue;
        return;
    }
    if (FSorted) {
        // Inserting before the first larger key keeps the order without a new sort: 6 goes into 2,
        // 5, 9 at position 2.
        auto it = std::upper_bound(FList.begin(), FList.end(), AKey,
                                   [](int32_t AValue, const TIntStrPair& APair) { return AValue < APair.Int; });
        FList.insert(it, TIntStrPair{AKey, AValue});
    } else {
        FList.append(TIntStrPair{AKey, AValue});
    }
}

void TIntegerStringMap::DeleteByKey(int32_t AKey)
{
    const int index = IndexOfKey(AKey);
    if (index >= 0)
        FList.removeAt(index);
}

void TIntegerStringMap::DeleteByIndex(int AIndex)
{
    CheckIndex(AIndex);
    FList.removeAt(AIndex);
}

QString TIntegerStringMap::GetValueByKey(int32_t AKey) const
{
    const int index = IndexOfKey(AKey);
    // An absent key gives an empty string, just like a key stored with one; IndexOfKey tells them
    // apart.
    return index >= 0 ? FList[index].Str : QString();
}

int32_t TIntegerStringMap::GetKeyByIndex(int AIndex) const
{
    // Positions are not lasting handles: a sorted insert, a deletion or SetSorted can move a pair
    // to another one.
    CheckIndex(AIndex);
    return FList[AIndex].Int;
}

QString TIntegerStringMap::GetValueByIndex(int AIndex) const
{
    CheckIndex(AIndex);
    return FList[AIndex].Str;
}
