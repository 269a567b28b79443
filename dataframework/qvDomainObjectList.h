#pragma once

// An editable list of domain objects of one kind, loaded from a domain data
// set, that an editor changes as a whole and saves in one go: objects are
// added, changed and marked for deletion; uniqueness rules of the data schema
// are checked against the other objects of the list; Save writes the changes.
// The record editors use it for the child rows edited with their record.

#include "qvDomainBase.h"
#include "qvObjectList.h"
#include "qvTypes.h"

#include <QList>

class TDomainDataSet;

class TDomainObjectList : public TNoRefInterfacedObjectList, public IRecordFindable {
public:
    TDomainObjectList();
    // One object per row of the data set, first to last: with
    // AShareDataHolderMode an object on the set's holder kept at the row's key
    // (it must not outlive the set), otherwise a standalone offline copy.
    TDomainObjectList(TDomainDataSet& ADomainDataSet, bool AShareDataHolderMode);
    ~TDomainObjectList() override;

    // Appends an object; the list owns it.
    void AddDomainObject(TDomainObject* AObject);
    void RegisterAdded(TDomainObject* AObject) { AddDomainObject(AObject); }
    // Marks an object of the list for deletion (once; the list keeps owning it).
    void RegisterDeleted(TDomainObject* AObject);
    void UnRegisterDeleted(TDomainObject* AObject);
    void RegisterAllAsDeleted();
    bool ObjectDeleted(TDomainObject* AObject) const;
    int DeletedCount() const { return static_cast<int>(FDeletedObjects.size()); }

    TDomainObject* GetObject(int AIndex) const { return static_cast<TDomainObject*>(GetItem(AIndex)); }
    void SetObject(int AIndex, TDomainObject* AValue);
    // The first object with the key; nullptr when none.
    TDomainObject* GetObjectByID(int32_t AID) const;

    // The data schema's checks of an object (when a schema exists), with the
    // list as the finder of its uniqueness rules: only the other objects of
    // the list that are not marked count, not the database.
    void Check(TDomainObject* AObject);
    // Nothing here.
    void CheckForDelete(TDomainObject* AObject);
    // Saves every unmarked, modified object in list order, then deletes every
    // marked stored object in marking order; deleted objects leave the list.
    // Runs no checks (call Check first). The first error stops; what was saved
    // before stays saved.
    void Save();
    // An unmarked object is modified, or a marked object is stored.
    bool Modified() const;

    // Some unmarked object of the list other than AObject, whose key is not AKey
    // (any key for the null key), matches the values.
    bool Exists(const QString& AKeyFields, const QVariant& AValues, TObject* AObject, int32_t AKey) override;

    // Marked objects leave the marks when they leave the list.
    void Delete(int AIndex) override;
    void Clear() override;
    int Remove(TObject* AObject) override;
    void SetItem(int AIndex, TObject* AValue) override;

private:
    QList<TDomainObject*> FDeletedObjects;
};
