/*
 * Fills an in-memory data set from another one. Loading closes the set, takes over the source's
 * columns, then opens it with FLoadSource set; FetchRow finds the source there and copies its rows
 * in a single call. Opened without a source, the set starts empty, since FetchRow then adds
 * nothing.
 */
#include "MemDataSet.h"

TMemDataSet::TMemDataSet() = default;

// Closing here, rather than in the base destructor, means virtual calls still reach this class.
TMemDataSet::~TMemDataSet()
{
    Close();
}

void TMemDataSet::CopyStructure(const TDataSet& ASource)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Close the data set before changing its structure"));
    // An open set's fields are its definitions as they were when it opened
    // (they may have changed since): most often the definitions still.
    const TFieldDefs& sourceDefs = ASource.FieldDefs();
    bool asDefined = !ASource.Active() || ASource.Fields().Count() == sourceDefs.Count();
    for (int i = 0; asDefined && i < sourceDefs.Count() && ASource.Active(); ++i) {
        const TField* field = ASource.Fields()[i];
        const TFieldDef& def = sourceDefs[i];
        asDefined = field->FieldName() == def.Name() && field->DataType() == def.DataType() &&
                    field->Size() == def.Size() && field->Required() == def.Required();
    }
    if (asDefined) {
        FieldDefs().Assign(sourceDefs);
        return;
    }
    // Columns that differ in count, name, type, size or required flag are rebuilt from the open
    // fields.
    TFieldDefs defs;
    for (const TField* field : ASource.Fields())
        defs.Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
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
    // Made before noSource and so destroyed after it: on an error FLoadSource is cleared first,
    // then the set is closed.
    const TUndoOnError closed([this] { Close(); }, "closing a data set that failed to load");
    FLoadSource = &ASource;
    const TClosingCall noSource([this] { FLoadSource = nullptr; }, "ending the load of a data set");
    Open();
    FetchAll();
}

bool TMemDataSet::FetchRow()
{
    if (!FLoadSource)
        return false;
    TDataSet* source = FLoadSource;
    // Cleared first, so a further call returns false instead of copying the rows again.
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
