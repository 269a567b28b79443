#include "RecordsRegistration.h"
#include "XoDataFilesRegistration.h"

// The registrations of the data files and of the record model, as the program
// makes them at start-up (the table of work pages lists the record kinds).
void PimTestRegisterUnits()
{
    RegisterXoDataFileUnits();
    RegisterRecordUnits();
}
