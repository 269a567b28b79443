#pragma once

// An in-memory data set: rows made from field definitions or copied from another
// set. Posts and deletes change only the rows in memory (nothing is written
// anywhere else); closing the set drops its rows.

#include "DataSet.h"

class TMemDataSet : public TDataSet {
public:
    TMemDataSet();
    ~TMemDataSet() override;

    // Opens the set, empty, with the columns of FieldDefs().
    void CreateDataSet() { Open(); }
    // Takes the field definitions of ASource: its fields when it is open, else
    // its field definitions. The set must be closed.
    void CopyStructure(const TDataSet& ASource);
    // Replaces this set's structure and rows with a copy of ASource's stored
    // visible rows, in their present order (a pending edit of ASource is not
    // copied), and opens this set on the first row. ASource is not moved.
    void LoadFromDataSet(TDataSet& ASource);

protected:
    bool FetchRow() override;

private:
    TDataSet* FLoadSource = nullptr;
};
