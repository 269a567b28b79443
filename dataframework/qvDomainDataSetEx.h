#pragma once

// A writable domain data set that knows its connection: the rows are sorted by
// the connection without querying again, and saved objects are copied into the
// rows (a new object as a new row, a changed one over the current row).

#include "qvConnection.h"
#include "qvDomainDataSet.h"

class TDomainDataSetEx : public TDomainDataSet {
public:
    TDomainDataSetEx(const IDataSetSourcePtr& ADataSetSource, TDomainClass ADomainClass, TqvConnectionBase* AConn);

    TqvConnectionBase* Conn() const { return FConn; }

    // An ORDER BY list ("C_Name DESC, C_ID"). A value that differs from the
    // present one (letter case ignored) is kept and the holder's rows are sorted
    // by it in place.
    const QString& Sort() const { return FSort; }
    void SetSort(const QString& AValue);

    // Appends a row with the values of the object's row (by field name) and
    // posts it; the cursor stays on the row it was on. When the row cannot be
    // posted it is dropped and the error passes on.
    void Add(TDomainObject* AObject);
    // Writes the object's values (by field name) over the current row and posts
    // it; the current object's associated data is then read again on demand.
    void UpdateCurrRecord(TDomainObject* AObject);

private:
    TqvConnectionBase* FConn;
    QString FSort;
};
