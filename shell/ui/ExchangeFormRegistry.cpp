#include "ExchangeFormRegistry.h"

#include "Exception.h"
#include "StateKeepers.h"

namespace {

TExchangeFormRegistry::TSynchronizeExecutor& SynchronizeExecutor()
{
    static TExchangeFormRegistry::TSynchronizeExecutor executor;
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
    return static_cast<bool>(SynchronizeExecutor());
}

bool TExchangeFormRegistry::ExecuteSynchronize(TXoDBFileMgr* AXoDBFileMgr, QWidget* AOwner)
{
    const TSynchronizeExecutor executor = SynchronizeExecutor();
    if (!executor)
        throw EInvalidOperation(QStringLiteral("No synchronise dialog is registered"));
    return executor(AXoDBFileMgr, AOwner);
}
