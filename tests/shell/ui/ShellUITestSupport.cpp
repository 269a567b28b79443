#include "RecordsRegistration.h"
#include "XoDataFilesRegistration.h"

// The lower layers' registrations, as the program makes them at start-up.
void PimTestRegisterUnits()
{
    RegisterXoDataFileUnits();
    RegisterRecordUnits();
}
