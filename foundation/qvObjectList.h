#pragma once

// Owning object lists. Items are TObject (platform/Object.h): lists of field
// definitions, domain objects, sort fields and the like derive from these
// classes and add typed accessors.

#include "Object.h"
#include "qvSole.h"

#include <QList>
#include <memory>

// A list of objects that owns them or not, as chosen at creation. An owned item
// is freed when it is deleted, removed, replaced or cleared, and with the list.
// Index errors raise EArgumentOutOfRangeException.
//
// Exchange has two forms, by index (virtual) and by object; a descendant that
// overrides the index form brings the other back with `using TqvObjectList::Exchange;`.
class TqvObjectList : public TObject {
public:
    explicit TqvObjectList(bool AOwnsObjects = true);
    TqvObjectList(const TqvObjectList&) = delete;
    TqvObjectList& operator=(const TqvObjectList&) = delete;
    ~TqvObjectList() override;

    int Count() const { return static_cast<int>(FList.size()); }
    bool OwnsObjects() const { return FOwnsObjects; }

    // Appends and answers the index.
    virtual int Add(TObject* AObject);
    // Replaces the item at the index; the old item, when owned, is freed. Setting
    // the object that is already there changes nothing.
    virtual void SetItem(int AIndex, TObject* AValue);
    // A copy of the item at the index, made for Assign; nullptr here.
    virtual std::unique_ptr<TObject> CloneItem(int AIndex) const;
    // Clears, then adds the source's items: copies (CloneItem) when this list owns
    // its objects, else the source's objects themselves.
    virtual void Assign(const TqvObjectList& ASource);
    // A copy of the whole list; nullptr here.
    virtual std::unique_ptr<TqvObjectList> Clone() const;
    virtual void Delete(int AIndex);
    virtual void Clear();
    // Removes the first occurrence; answers its former index or -1.
    virtual int Remove(TObject* AObject);
    virtual void Exchange(int AIndex1, int AIndex2);

    TObject* GetItem(int AIndex) const;
    int IndexOf(const TObject* AObject) const;
    // Raise EArgumentOutOfRangeException on an empty list.
    TObject* First() const;
    TObject* Last() const;
    // Swaps the two objects through Exchange(int, int) when both are in the list.
    void Exchange(TObject* AObject1, TObject* AObject2);

    QList<TObject*>::const_iterator begin() const { return FList.cbegin(); }
    QList<TObject*>::const_iterator end() const { return FList.cend(); }

private:
    void CheckIndex(int AIndex) const;
    void FreeItem(TObject* AObject) const;

    QList<TObject*> FList;
    bool FOwnsObjects;
};

// An object list with a modified flag and change hooks: every change sets
// Modified and calls Changed; every deletion (also by Remove and Clear) first
// calls BeforeDeleteItem with the item.
class TqvObjectListEx : public TqvObjectList {
public:
    using TqvObjectList::Exchange;
    using TqvObjectList::TqvObjectList;

    bool Modified() const { return FModified; }
    virtual void SetModified(bool AValue);

    int Add(TObject* AObject) override;
    void SetItem(int AIndex, TObject* AValue) override;
    void Delete(int AIndex) override;
    // Deletes from the last item down to the first, each through Delete.
    void Clear() override;
    int Remove(TObject* AObject) override;
    void Exchange(int AIndex1, int AIndex2) override;

protected:
    virtual void BeforeDeleteItem(TObject* AItem);
    virtual void Changed();

private:
    bool FModified = false;
};

// An object list that answers interface queries (QueryInterface, Supports) like
// TNoRefInterfacedObject; it lives by its owner, not by references.
class TNoRefInterfacedObjectList : public TqvObjectList, public TNoRefInterfacedObject {
public:
    using TqvObjectList::TqvObjectList;
};
