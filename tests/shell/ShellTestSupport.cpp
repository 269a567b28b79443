#include "RecordsRegistration.h"
#include "XoDataFilesRegistration.h"

// The lower layers' registrations, as the program makes them at start-up (the
// table of work pages lists the record kinds).
void PimTestRegisterUnits()
{
    RegisterXoDataFileUnits();
    RegisterRecordUnits();
}
