#include "RecordsUIRegistration.h"

#include "DomainClipboardUI.h"

void RegisterRecordUIUnits()
{
    TDomainClipboardUI::Register();
}
