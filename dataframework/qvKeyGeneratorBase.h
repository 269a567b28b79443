#pragma once

// The replaceable source of new keys. The product registers its generator class
// at start-up (the data files take the next value of the table's database
// generator); mappers ask Sole()->NextID for the key of a new row.

#include <QString>

#include <cstdint>
#include <functional>

class TKeyGeneratorBase {
public:
    // Makes the instance that Sole answers.
    using TKeyGeneratorClass = std::function<TKeyGeneratorBase*()>;

    TKeyGeneratorBase() = default;
    virtual ~TKeyGeneratorBase();
    TKeyGeneratorBase(const TKeyGeneratorBase&) = delete;
    TKeyGeneratorBase& operator=(const TKeyGeneratorBase&) = delete;

    // The next key of the table's key field.
    virtual int32_t NextID(const QString& ATableName, const QString& AIDFieldName) = 0;

    // Frees the current instance (if any) and makes AClass the class that Sole
    // creates; an empty AClass leaves none.
    static void RegisterSoleClass(TKeyGeneratorClass AClass);
    template <class T> static void RegisterSoleClass()
    {
        RegisterSoleClass([] { return static_cast<TKeyGeneratorBase*>(new T()); });
    }
    // The instance; made on first use with ACreate (under the sole lock, since a
    // worker thread may ask first). nullptr when none exists and none can be made.
    static TKeyGeneratorBase* Sole(bool ACreate = true);
};
