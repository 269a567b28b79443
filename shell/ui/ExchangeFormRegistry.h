#pragma once

// The exchange dialogs the main window opens, which stand above the shell:
// the exchange layer's user-interface registration (RegisterExchangeUIUnits)
// fills this registry, and the program calls it after the shell's. Holds only
// what the main window needs: the synchronise dialog, the export and import
// wizards and the update check.

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;
struct TReportSource;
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

    // Runs the export wizard over the report source (record kind, title,
    // selected ids, grid layout, data set, folder); true when an export
    // finished. An empty executor removes the one registered.
    using TExportExecutor = std::function<bool(const TReportSource& ASource, QWidget* AOwner)>;
    static void SetExportExecutor(TExportExecutor AExecutor);
    static bool HasExportExecutor();
    // Raises EInvalidOperation when no executor is registered.
    static bool ExecuteExport(const TReportSource& ASource, QWidget* AOwner);

    // The manual update check against the latest-version address: brings the
    // new-version window to the front when it is open, else checks. An empty
    // checker removes the one registered.
    using TUpdateChecker = std::function<void(const QString& AURL, QWidget* AOwner)>;
    static void SetUpdateChecker(TUpdateChecker AChecker);
    static bool HasUpdateChecker();
    // Raises EInvalidOperation when no checker is registered.
    static void ExecuteUpdateCheck(const QString& AURL, QWidget* AOwner);

    // Runs the import wizard with the kind and group to preselect; true when
    // an import finished, and then AInfoTypeID is the kind imported. An empty
    // executor removes the one registered.
    using TImportExecutor = std::function<bool(int32_t& AInfoTypeID, int32_t ADefaultFolderID, QWidget* AOwner)>;
    static void SetImportExecutor(TImportExecutor AExecutor);
    static bool HasImportExecutor();
    // Raises EInvalidOperation when no executor is registered.
    static bool ExecuteImport(int32_t& AInfoTypeID, int32_t ADefaultFolderID, QWidget* AOwner);
};
