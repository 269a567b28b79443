#pragma once

// The holder of one data set through which domain objects, mappers, gateways
// and lists see rows. Every query result of a connection is one. Several owners
// share a holder through IDataSetSourcePtr (a shared pointer); the data set is
// freed with the holder when the last owner lets go.

#include "DataSet.h"

#include <memory>

class IDataSetSource {
public:
    virtual ~IDataSetSource() = default;

    virtual TDataSet* DataSet() const = 0;
    virtual void Insert() = 0;
    virtual void Edit() = 0;
    virtual void Delete() = 0;
    virtual void Post() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual void Last() = 0;
    virtual bool Bof() const = 0;
    virtual bool Eof() const = 0;
    virtual int FieldCount() const = 0;
    virtual const TFields& Fields() const = 0;
    virtual TField& FieldByName(const QString& AName) const = 0;
};

using IDataSetSourcePtr = std::shared_ptr<IDataSetSource>;

// Owns its data set; each operation forwards to the set's operation of the same name.
class TDataSetSource final : public IDataSetSource {
public:
    explicit TDataSetSource(std::unique_ptr<TDataSet> ADataSet) : FDataSet(std::move(ADataSet))
    {
        if (!FDataSet)
            throw EArgumentException(QStringLiteral("A data-set holder needs a data set"));
    }
    // A new holder over ADataSet, ready to share.
    static IDataSetSourcePtr Create(std::unique_ptr<TDataSet> ADataSet)
    {
        return std::make_shared<TDataSetSource>(std::move(ADataSet));
    }

    TDataSet* DataSet() const override { return FDataSet.get(); }
    void Insert() override { FDataSet->Insert(); }
    void Edit() override { FDataSet->Edit(); }
    void Delete() override { FDataSet->Delete(); }
    void Post() override { FDataSet->Post(); }
    void First() override { FDataSet->First(); }
    void Next() override { FDataSet->Next(); }
    void Prior() override { FDataSet->Prior(); }
    void Last() override { FDataSet->Last(); }
    bool Bof() const override { return FDataSet->Bof(); }
    bool Eof() const override { return FDataSet->Eof(); }
    int FieldCount() const override { return FDataSet->FieldCount(); }
    const TFields& Fields() const override { return FDataSet->Fields(); }
    TField& FieldByName(const QString& AName) const override { return FDataSet->FieldByName(AName); }

private:
    std::unique_ptr<TDataSet> FDataSet;
};
