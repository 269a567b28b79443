#pragma once

// Small containers: a string-to-object map behind an interface with its
// iterator, a list of methods (listeners), a list of integers and an
// integer-to-string map. None of them locks; each is used on one thread.

#include "Method.h"
#include "Object.h"
#include "qvTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

// Walks a map in its order of insertion.
class IqvStrObjMapIterator {
public:
    virtual ~IqvStrObjMapIterator() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool IsDone() const = 0;
    // Raise EArgumentOutOfRangeException when IsDone.
    virtual QString CurrentKey() const = 0;
    virtual TObject* CurrentObject() const = 0;
};

class IqvStrObjMap {
public:
    virtual ~IqvStrObjMap() = default;
    // The object of a key; nullptr when absent.
    virtual TObject* GetObject(const QString& AKey) const = 0;
    // Adds the pair when the key is absent; replaces another object of the key
    // (freeing it when the map owns its objects); nothing for the same object.
    virtual void SetObject(const QString& AKey, TObject* AObject) = 0;
    virtual int Count() const = 0;
    // The same as SetObject.
    virtual void Add(const QString& AKey, TObject* AObject) = 0;
    // Deletes the pair (freeing an owned object); nothing for an absent key.
    virtual void Remove(const QString& AKey) = 0;
    // Deletes the first pair that holds the object (freeing it when owned).
    virtual void RemoveObject(TObject* AObject) = 0;
    virtual void Clear() = 0;
    virtual bool ContainsKey(const QString& AKey) const = 0;
    virtual bool ContainsObject(const TObject* AObject) const = 0;
    // An iterator at the first pair. It keeps no hold on the map: it must not
    // outlive it.
    virtual std::unique_ptr<IqvStrObjMapIterator> CreateIterator() const = 0;
};

// The hashed map. Keys compare case-insensitively (Unicode case folding) unless
// made case-sensitive.
class TqvHashStrObjMap : public IqvStrObjMap {
public:
    TqvHashStrObjMap(bool AOwnsObjects, bool AKeyIsCaseSensitive);
    TqvHashStrObjMap(const TqvHashStrObjMap&) = delete;
    TqvHashStrObjMap& operator=(const TqvHashStrObjMap&) = delete;
    ~TqvHashStrObjMap() override;

    TObject* GetObject(const QString& AKey) const override;
    void SetObject(const QString& AKey, TObject* AObject) override;
    int Count() const override { return static_cast<int>(FList.size()); }
    void Add(const QString& AKey, TObject* AObject) override { SetObject(AKey, AObject); }
    void Remove(const QString& AKey) override;
    void RemoveObject(TObject* AObject) override;
    void Clear() override;
    bool ContainsKey(const QString& AKey) const override;
    bool ContainsObject(const TObject* AObject) const override;
    std::unique_ptr<IqvStrObjMapIterator> CreateIterator() const override;

    // The pair at a position in insertion order (range-checked).
    QString KeyAt(int AIndex) const;
    TObject* ObjectAt(int AIndex) const;

private:
    struct TEntry {
        QString Key;
        TObject* Object;
    };

    QString HashKey(const QString& AKey) const;
    void RemoveAt(qsizetype AIndex);
    void FreeObject(TObject* AObject) const;

    QList<TEntry> FList;
    QHash<QString, qsizetype> FIndex;
    bool FOwnsObjects;
    bool FKeyIsCaseSensitive;
};

class TqvStrObjMapIterator : public IqvStrObjMapIterator {
public:
    explicit TqvStrObjMapIterator(const TqvHashStrObjMap* AMap) : FMap(AMap) { First(); }
    void First() override { FCurrIndex = 0; }
    void Next() override { ++FCurrIndex; }
    bool IsDone() const override { return FCurrIndex < 0 || FCurrIndex >= FMap->Count(); }
    QString CurrentKey() const override { return FMap->KeyAt(FCurrIndex); }
    TObject* CurrentObject() const override { return FMap->ObjectAt(FCurrIndex); }

private:
    int FCurrIndex = 0;
    const TqvHashStrObjMap* FMap;
};

// A list of methods, typically the listeners of an object. Methods are equal when
// they name the same object and member (TMethod). The list may hold a method
// more than once. Index errors raise EArgumentOutOfRangeException.
class TMethodList : public TObject {
public:
    int Count() const { return static_cast<int>(FMethods.size()); }
    // Appends, also a method already in the list.
    int Add(const TMethod& AMethod);
    // Deletes the first equal entry; answers its former index or -1.
    int Remove(const TMethod& AMethod);
    void Delete(int AIndex);
    void Clear() { FMethods.clear(); }
    int IndexOf(const TMethod& AMethod) const;
    TMethod Get(int AIndex) const;
    void Put(int AIndex, const TMethod& AMethod);

private:
    void CheckIndex(int AIndex) const;

    QList<TMethod> FMethods;
};

// A list of 32-bit integers; duplicates allowed. Index errors raise
// EArgumentOutOfRangeException.
class TIntegerList : public TObject {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    int Add(int32_t AValue);
    void AddValues(const TIntegerDynArray& AValues);
    // Deletes the first occurrence; answers its former index or -1.
    int Remove(int32_t AValue);
    void Delete(int AIndex);
    void Clear() { FList.clear(); }
    int IndexOf(int32_t AValue) const { return static_cast<int>(FList.indexOf(AValue)); }
    TIntegerDynArray ToDynArray() const { return FList; }
    int32_t Get(int AIndex) const;
    void Put(int AIndex, int32_t AValue);

private:
    void CheckIndex(int AIndex) const;

    TIntegerDynArray FList;
};

// Integer keys with text values. A sorted map keeps its pairs in ascending key
// order and finds keys by binary search; an unsorted one keeps the order of
// insertion.
class TIntegerStringMap : public TObject {
public:
    struct TIntStrPair {
        int32_t Int;
        QString Str;
    };

    int Count() const { return static_cast<int>(FList.size()); }
    bool Sorted() const { return FSorted; }
    // True sorts at once; false only clears the flag.
    void SetSorted(bool AValue);

    // Replaces the value of a present key, else adds the pair.
    void SetValueOfKey(int32_t AKey, const QString& AValue);
    void DeleteByKey(int32_t AKey);
    void DeleteByIndex(int AIndex);
    void Clear() { FList.clear(); }
    // "" for an absent key.
    QString GetValueByKey(int32_t AKey) const;
    // Callers pass indexes below Count; others raise EArgumentOutOfRangeException.
    int32_t GetKeyByIndex(int AIndex) const;
    QString GetValueByIndex(int AIndex) const;

private:
    int IndexOfKey(int32_t AKey) const;
    void CheckIndex(int AIndex) const;

    QList<TIntStrPair> FList;
    bool FSorted = false;
};
