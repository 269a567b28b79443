#include "MemDataSet.h"

TMemDataSet::TMemDataSet() = default;

TMemDataSet::~TMemDataSet()
{
    Close();
}

void TMemDataSet::CopyStructure(const TDataSet& ASource)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Close the data set before changing its structure"));
    TFieldDefs defs;
    if (ASource.Active()) {
        for (const TField* field : ASource.Fields())
            defs.Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
    } else {
        defs.Assign(ASource.FieldDefs());
    }
    FieldDefs().Assign(defs);
}

void TMemDataSet::LoadFromDataSet(TDataSet& ASource)
{
    if (&ASource == this)
        throw EDatabaseError(QStringLiteral("A data set cannot be loaded from itself"));
    if (!ASource.Active())
        throw EDatabaseError(QStringLiteral("The data set to copy from is closed"));
    Close();
    CopyStructure(ASource);
    FLoadSource = &ASource;
    try {
        Open();
        FetchAll();
    } catch (...) {
        FLoadSource = nullptr;
        Close();
        throw;
    }
    FLoadSource = nullptr;
}

bool TMemDataSet::FetchRow()
{
    if (!FLoadSource)
        return false;
    TDataSet* source = FLoadSource;
    FLoadSource = nullptr;
    const int fields = FieldCount();
    const int rows = source->RecordCount();
    for (int r = 0; r < rows; ++r) {
        TRowCells cells = AddFetchedRow();
        for (int f = 0; f < fields; ++f)
            cells[f] = source->RecordValue(r, f);
    }
    return false;
}
