#include "DomainClipboardUI.h"

#include "qvBusyFrm.h"

void TDomainClipboardUI::RunBusy(bool AShow, const std::function<void(const TDomainClipboard::TProgressProc&)>& AWork)
{
    TqvBusyForm::Show(
        nullptr, QString(),
        [&AWork] { AWork([](int APosition, int AMax) { TqvBusyForm::UpdateProgress(APosition, AMax); }); },
        [AShow] { return AShow; });
}

void TDomainClipboardUI::Register()
{
    TDomainClipboard::SetBusyRunner(&TDomainClipboardUI::RunBusy);
}
