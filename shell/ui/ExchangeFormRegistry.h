#pragma once

// The exchange dialogs the main window opens, which stand above the shell:
// the exchange layer's user-interface registration (RegisterExchangeUIUnits)
// fills this registry, and the program calls it after the shell's. Holds only
// what the main window needs today: the synchronise dialog.

#include <functional>

class QWidget;
class TXoDBFileMgr;

class TExchangeFormRegistry {
public:
    TExchangeFormRegistry() = delete;

    // Shows the synchronise dialog modally for the open data file and answers
    // true when a synchronisation completed.
    using TSynchronizeExecutor = std::function<bool(TXoDBFileMgr* AXoDBFileMgr, QWidget* AOwner)>;
    // An empty executor removes the one registered.
    static void SetSynchronizeExecutor(TSynchronizeExecutor AExecutor);
    static bool HasSynchronizeExecutor();
    // Raises EInvalidOperation when no executor is registered.
    static bool ExecuteSynchronize(TXoDBFileMgr* AXoDBFileMgr, QWidget* AOwner);
};
