/*
 * Keeps domain objects that the list owns, beside a second list of those marked for deletion,
 * which holds the same pointers and owns nothing. Delete, Clear, Remove, SetItem and the
 * destructor drop an object's mark before they free it, so no mark is left pointing at freed
 * memory. Marking writes nothing by itself; Save turns the marks into database deletes, and
 * Modified tests the same conditions that Save acts on.
 */
#include "qvDomainObjectList.h"

#include "qvDataSchema.h"
#include "qvDomainDataSet.h"

// The base list does not free the objects: they go through TDomainObject::Free,
// which runs their BeforeDestruction.
TDomainObjectList::TDomainObjectList() : TNoRefInterfacedObjectList(false) {}

// Walks the set from its first row and leaves its cursor behind the last one.
TDomainObjectList::TDomainObjectList(TDomainDataSet& ADomainDataSet, bool AShareDataHolderMode)
    : TNoRefInterfacedObjectList(false)
{
    TDomainClass cls = ADomainDataSet.DomainClass();
    for (ADomainDataSet.First(); !ADomainDataSet.Eof(); ADomainDataSet.Next()) {
        // Both forms read the set's current row, so the object has to be made before Next moves
        // the cursor.
        TDomainObjectPtr<> object =
            AShareDataHolderMode ? cls->Create(ADomainDataSet.DataSetSource(), ADomainDataSet.DomainObject()->Key())
                                 : cls->Create(ADomainDataSet.DomainObject(), false);
        AddDomainObject(object.release());
    }
}

TDomainObjectList::~TDomainObjectList()
{
    // The domain objects go through their own freeing (BeforeDestruction).
    Clear();
}

void TDomainObjectList::AddDomainObject(TDomainObject* AObject)
{
    if (AObject)
        Add(AObject);
}

void TDomainObjectList::RegisterDeleted(TDomainObject* AObject)
{
    // An object outside the list is refused: its mark would not go when its owner frees it, and
    // Save would use the pointer.
    if (AObject && !FDeletedObjects.contains(AObject) && IndexOf(AObject) >= 0)
        FDeletedObjects.append(AObject);
}

void TDomainObjectList::UnRegisterDeleted(TDomainObject* AObject)
{
    FDeletedObjects.removeOne(AObject);
}

void TDomainObjectList::RegisterAllAsDeleted()
{
    for (int i = 0; i < Count(); ++i)
        RegisterDeleted(GetObject(i));
}

bool TDomainObjectList::ObjectDeleted(TDomainObject* AObject) const
{
    return FDeletedObjects.contains(AObject);
}

void TDomainObjectList::SetObject(int AIndex, TDomainObject* AValue)
{
    SetItem(AIndex, AValue);
}

TDomainObject* TDomainObjectList::GetObjectByID(int32_t AID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i)->Key() == AID)
            return GetObject(i);
    return nullptr;
}

void TDomainObjectList::Check(TDomainObject* AObject)
{
    if (TqvDataSchema* schema = TqvDataSchema::Sole(true))
        schema->Check(*AObject, this);
}

void TDomainObjectList::CheckForDelete(TDomainObject* /*AObject*/) {}

void TDomainObjectList::Save()
{
    for (int i = 0; i < Count(); ++i) {
        TDomainObject* object = GetObject(i);
        if (!ObjectDeleted(object) && object->Modified())
            object->Save();
    }
    // A marked object goes from the list once it is deleted, so the list is
    // not modified any more and a second Save deletes nothing twice. Marked
    // objects that were never stored stay (they are simply never written).
    const QList<TDomainObject*> marked = FDeletedObjects;
    // Remove takes the object out of FDeletedObjects while the loop runs, hence the loop over a
    // copy.
    for (TDomainObject* object : marked) {
        if (object->IsNew())
            continue;
        object->Delete();
        // This also frees the object, so nothing may use it afterwards.
        Remove(object);
    }
}

bool TDomainObjectList::Modified() const
{
    for (int i = 0; i < Count(); ++i) {
        TDomainObject* object = GetObject(i);
        // A marked object counts only when it is stored, even if unchanged; a new one that was
        // marked leaves nothing to write.
        if (ObjectDeleted(object) ? !object->IsNew() : object->Modified())
            return true;
    }
    return false;
}

bool TDomainObjectList::Exists(const QString& AKeyFields, const QVariant& AValues, TObject* AObject, int32_t AKey)
{
    for (int i = 0; i < Count(); ++i) {
        TDomainObject* object = GetObject(i);
        if (ObjectDeleted(object) || object == AObject)
            continue;
        if (AKey != NullID && object->Key() == AKey)
            continue;
        if (object->Match(AKeyFields, AValues))
            return true;
    }
    return false;
}

// ---- Keeping the marks in step with the list -------------------------------------------------

void TDomainObjectList::Delete(int AIndex)
{
    // Fetched first: after the base call the index stands for the next object or for none.
    TDomainObject* object = GetObject(AIndex);
    TqvObjectList::Delete(AIndex);
    FDeletedObjects.removeOne(object);
    TDomainObject::Free(object);
}

void TDomainObjectList::Clear()
{
    while (Count() > 0)
        Delete(Count() - 1);
}

int TDomainObjectList::Remove(TObject* AObject)
{
    const int index = IndexOf(AObject);
    if (index >= 0)
        Delete(index);
    return index;
}

void TDomainObjectList::SetItem(int AIndex, TObject* AValue)
{
    auto* old = static_cast<TDomainObject*>(GetItem(AIndex));
    // Setting the same pointer again must not free the object that stays in the list.
    if (old == AValue)
        return;
    TqvObjectList::SetItem(AIndex, AValue);
    FDeletedObjects.removeOne(old);
    TDomainObject::Free(old);
}
