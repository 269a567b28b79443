/*
 * Holds object pointers in a QList and, when the list owns them, deletes them as they leave it.
 * TqvObjectListEx lets the base class make the change, then sets the flag and calls Changed; its
 * Remove and Clear go through its Delete, which alone calls the deletion hook.
 */
#include "qvObjectList.h"

#include "Exception.h"

#include <utility>

TqvObjectList::TqvObjectList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}

TqvObjectList::~TqvObjectList()
{
    // FList is emptied before the items are freed, so an item's destructor that looks at the list
    // finds no freed entries. The hooks of TqvObjectListEx do not run here, as that part of the
    // object is already destroyed.
    const QList<TObject*> items = std::exchange(FList, {});
    for (TObject* item : items)
        FreeItem(item);
}

void TqvObjectList::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FList.size())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, FList.size());
}

void TqvObjectList::FreeItem(TObject* AObject) const
{
    if (FOwnsObjects)
        delete AObject;
}

int TqvObjectList::Add(TObject* AObject)
{
    FList.append(AObject);
    return Count() - 1;
}

void TqvObjectList::SetItem(int AIndex, TObject* AValue)
{
    CheckIndex(AIndex);
    TObject* old = FList[AIndex];
    if (old == AValue)
        return;
    FList[AIndex] = AValue;
    FreeItem(old);
}

std::unique_ptr<TObject> TqvObjectList::CloneItem(int /*AIndex*/) const
{
    return nullptr;
}

void TqvObjectList::Assign(const TqvObjectList& ASource)
{
    if (&ASource == this)
        return;
    Clear();
    for (int i = 0; i < ASource.Count(); ++i) {
        // CloneItem is asked of the source, so the source's override makes the copies. Clear and
        // Add are virtual: replacing 3 items by 2 in a plain TqvObjectListEx calls Changed 3 + 2 =
        // 5 times.
        if (FOwnsObjects)
            Add(ASource.CloneItem(i).release());
        else
            Add(ASource.GetItem(i));
    }
}

std::unique_ptr<TqvObjectList> TqvObjectList::Clone() const
{
    return nullptr;
}

void TqvObjectList::Delete(int AIndex)
{
    CheckIndex(AIndex);
    TObject* item = FList.takeAt(AIndex);
    FreeItem(item);
}

void TqvObjectList::Clear()
{
    const QList<TObject*> items = std::exchange(FList, {});
    for (TObject* item : items)
        FreeItem(item);
}

int TqvObjectList::Remove(TObject* AObject)
{
    const int index = IndexOf(AObject);
    if (index >= 0) {
        FList.removeAt(index);
        FreeItem(AObject);
    }
    return index;
}

void TqvObjectList::Exchange(int AIndex1, int AIndex2)
{
    CheckIndex(AIndex1);
    CheckIndex(AIndex2);
    FList.swapItemsAt(AIndex1, AIndex2);
}

TObject* TqvObjectList::GetItem(int AIndex) const
{
    CheckIndex(AIndex);
    return FList[AIndex];
}

int TqvObjectList::IndexOf(const TObject* AObject) const
{
    return static_cast<int>(FList.indexOf(const_cast<TObject*>(AObject)));
}

TObject* TqvObjectList::First() const
{
    return GetItem(0);
}

TObject* TqvObjectList::Last() const
{
    // On an empty list this asks for index -1, which CheckIndex rejects.
    return GetItem(Count() - 1);
}

void TqvObjectList::Exchange(TObject* AObject1, TObject* AObject2)
{
    const int index1 = IndexOf(AObject1);
    const int index2 = IndexOf(AObject2);
    if (index1 >= 0 && index2 >= 0)
        Exchange(index1, index2);
}

void TqvObjectListEx::SetModified(bool AValue)
{
    FModified = AValue;
}

int TqvObjectListEx::Add(TObject* AObject)
{
    const int index = TqvObjectList::Add(AObject);
    SetModified(true);
    Changed();
    return index;
}

void TqvObjectListEx::SetItem(int AIndex, TObject* AValue)
{
    // The base method quietly ignores an object that is already there; without the same test here,
    // such a call would still set the flag.
    if (GetItem(AIndex) == AValue)
        return;
    TqvObjectList::SetItem(AIndex, AValue);
    SetModified(true);
    Changed();
}

void TqvObjectListEx::Delete(int AIndex)
{
    // A bad index raises in GetItem before the hook runs. The hook sees the item while it is still
    // listed and alive.
    BeforeDeleteItem(GetItem(AIndex));
    TqvObjectList::Delete(AIndex);
    SetModified(true);
    Changed();
}

void TqvObjectListEx::Clear()
{
    // Going downwards, each deletion leaves the lower indexes unchanged: three items go as 2, 1,
    // 0.
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
}

int TqvObjectListEx::Remove(TObject* AObject)
{
    const int index = IndexOf(AObject);
    if (index >= 0)
        Delete(index);
    return index;
}

void TqvObjectListEx::Exchange(int AIndex1, int AIndex2)
{
    TqvObjectList::Exchange(AIndex1, AIndex2);
    SetModified(true);
    Changed();
}

void TqvObjectListEx::BeforeDeleteItem(TObject* /*AItem*/) {}

void TqvObjectListEx::Changed() {}
