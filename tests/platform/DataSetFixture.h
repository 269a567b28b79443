#pragma once

// A small in-memory set shared by the data-set tests: one field of each kind
// that the program uses.

#include "DataSet.h"
#include "MemDataSet.h"

#include <QStringList>

#include <memory>
#include <vector>

inline void AddStandardFields(TDataSet& ADataSet)
{
    TFieldDefs& defs = ADataSet.FieldDefs();
    defs.Add(QStringLiteral("C_ID"), TFieldType::ftInteger, 0, true);
    defs.Add(QStringLiteral("C_Name"), TFieldType::ftString, 50);
    defs.Add(QStringLiteral("C_Amount"), TFieldType::ftFloat);
    defs.Add(QStringLiteral("C_Time"), TFieldType::ftDateTime);
    defs.Add(QStringLiteral("C_Done"), TFieldType::ftBoolean);
    defs.Add(QStringLiteral("C_Data"), TFieldType::ftBlob);
    defs.Add(QStringLiteral("C_Note"), TFieldType::ftWideMemo);
    defs.Add(QStringLiteral("C_Big"), TFieldType::ftLargeint);
    defs.Add(QStringLiteral("C_Code"), TFieldType::ftWideString, 10);
}

// An open set with the standard fields and the given rows (values in field order).
inline std::unique_ptr<TMemDataSet> MakeSet(const std::vector<QVariantList>& ARows = {})
{
    auto set = std::make_unique<TMemDataSet>();
    AddStandardFields(*set);
    set->CreateDataSet();
    for (const QVariantList& row : ARows)
        set->AppendRecord(row);
    set->First();
    return set;
}

// An open set whose rows have only ids 1..ACount and names "N<id>".
inline std::unique_ptr<TMemDataSet> MakeNumberedSet(int ACount)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= ACount; ++i)
        rows.push_back({i, QStringLiteral("N%1").arg(i)});
    return MakeSet(rows);
}

// The ids of the visible rows, in order, read without moving the cursor.
inline std::vector<int> VisibleIds(TDataSet& ADataSet)
{
    std::vector<int> ids;
    int count = ADataSet.RecordCount();
    for (int r = 0; r < count; ++r)
        ids.push_back(ADataSet.RecordValue(r, 0).toInt());
    return ids;
}

// The ids met by walking the set from First to Eof.
inline std::vector<int> WalkIds(TDataSet& ADataSet)
{
    std::vector<int> ids;
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
        ids.push_back(ADataSet.FieldByName(QStringLiteral("C_ID")).AsInteger());
    return ids;
}

inline int CurrentId(TDataSet& ADataSet)
{
    return ADataSet.FieldByName(QStringLiteral("C_ID")).AsInteger();
}
