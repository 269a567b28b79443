#include "RecordsTestSupport.h"

#include "RecordsRegistration.h"
#include "XoDataFilesRegistration.h"

#include <cmath>

// The registrations of the data files and of the record model, as the program
// makes them at start-up.
void PimTestRegisterUnits()
{
    RegisterXoDataFileUnits();
    RegisterRecordUnits();
}

QString DateText(TDateTime ADate)
{
    if (ADate == NullDateTime)
        return QStringLiteral("null");
    return DateTimeToQDate(std::floor(ADate)).toString(Qt::ISODate);
}
