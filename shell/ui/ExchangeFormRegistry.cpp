/*
 * Keeps four replaceable callbacks, for synchronising, export, import and the update check, so
 * that callers can start them without depending on the code behind them. A setter stores the
 * callback in a function-local static, and the matching Execute method forwards its arguments to
 * it or throws EInvalidOperation when the slot is empty. Registration must therefore come before
 * the first Execute call.
 */
#include "ExchangeFormRegistry.h"

#include "Exception.h"
#include "StateKeepers.h"

namespace {

// Returns a reference, so the setter and the readers share one static. It is built on first use,
// so registration does not depend on initialisation order, and KeepState receives it once, through
// the initialiser of kept.
TExchangeFormRegistry::TSynchronizeExecutor& SynchronizeExecutor()
{
    static TExchangeFormRegistry::TSynchronizeExecutor executor;
    [[maybe_unused]] static const bool kept = KeepState(executor);
    return executor;
}

TExchangeFormRegistry::TExportExecutor& ExportExecutor()
{
    static TExchangeFormRegistry::TExportExecutor executor;
    [[maybe_unused]] static const bool kept = KeepState(executor);
    return executor;
}

TExchangeFormRegistry::TUpdateChecker& UpdateChecker()
{
    static TExchangeFormRegistry::TUpdateChecker checker;
    [[maybe_unused]] static const bool kept = KeepState(checker);
    return checker;
}

TExchangeFormRegistry::TImportExecutor& ImportExecutor()
{
    static TExchangeFormRegistry::TImportExecutor executor;
    [[maybe_unused]] static const bool kept = KeepState(executor);
    return executor;
}

} // namespace

void TExchangeFormRegistry::SetSynchronizeExecutor(TSynchronizeExecutor AExecutor)
{
    SynchronizeExecutor() = std::move(AExecutor);
}

bool TExchangeFormRegistry::HasSynchronizeExecutor()
{
    // A std::function converts to false while it holds no target.
    return static_cast<bool>(SynchronizeExecutor());
}

bool TExchangeFormRegistry::ExecuteSynchronize(TXoDBFileMgr* AXoDBFileMgr, QWidget* AOwner)
{
    // Calls a copy, so an executor that replaces or clears the slot while it runs does not destroy
    // itself.
    const TSynchronizeExecutor executor = SynchronizeExecutor();
    if (!executor)
        throw EInvalidOperation(QStringLiteral("No synchronise dialog is registered"));
    return executor(AXoDBFileMgr, AOwner);
}

void TExchangeFormRegistry::SetExportExecutor(TExportExecutor AExecutor)
{
    ExportExecutor() = std::move(AExecutor);
}

bool TExchangeFormRegistry::HasExportExecutor()
{
    return static_cast<bool>(ExportExecutor());
}

bool TExchangeFormRegistry::ExecuteExport(const TReportSource& ASource, QWidget* AOwner)
{
    const TExportExecutor executor = ExportExecutor();
    if (!executor)
        throw EInvalidOperation(QStringLiteral("No export wizard is registered"));
    return executor(ASource, AOwner);
}

void TExchangeFormRegistry::SetUpdateChecker(TUpdateChecker AChecker)
{
    UpdateChecker() = std::move(AChecker);
}

bool TExchangeFormRegistry::HasUpdateChecker()
{
    return static_cast<bool>(UpdateChecker());
}

void TExchangeFormRegistry::ExecuteUpdateCheck(const QString& AURL, QWidget* AOwner)
{
    const TUpdateChecker checker = UpdateChecker();
    if (!checker)
        throw EInvalidOperation(QStringLiteral("No update check is registered"));
    checker(AURL, AOwner);
}

void TExchangeFormRegistry::SetImportExecutor(TImportExecutor AExecutor)
{
    ImportExecutor() = std::move(AExecutor);
}

bool TExchangeFormRegistry::HasImportExecutor()
{
    return static_cast<bool>(ImportExecutor());
}

bool TExchangeFormRegistry::ExecuteImport(int32_t& AInfoTypeID, int32_t ADefaultFolderID, QWidget* AOwner)
{
    const TImportExecutor executor = ImportExecutor();
    if (!executor)
        throw EInvalidOperation(QStringLiteral("No import wizard is registered"));
    // AInfoTypeID passes through by reference, so a kind written by the executor reaches the
    // caller.
    return executor(AInfoTypeID, ADefaultFolderID, AOwner);
}
