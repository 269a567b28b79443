#pragma once

// The busy window of the record clipboard: a paste of many records shows its
// progress in the please-wait box.

#include "DomainClipboard.h"

class TDomainClipboardUI {
public:
    // The clipboard's busy runner: TqvBusyForm when asked to show, each
    // record advancing the bar.
    static void RunBusy(bool AShow, const std::function<void(const TDomainClipboard::TProgressProc&)>& AWork);
    // Installs RunBusy into the clipboard.
    static void Register();
};
