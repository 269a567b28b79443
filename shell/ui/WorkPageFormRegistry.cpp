#include "WorkPageFormRegistry.h"

#include "Exception.h"
#include "StateKeepers.h"

namespace {

TWorkPageFormRegistry::TNullWorkPageProvider& NullWorkPageProvider()
{
    static TWorkPageFormRegistry::TNullWorkPageProvider provider;
    [[maybe_unused]] static const bool kept = KeepState(provider);
    return provider;
}

} // namespace

void TWorkPageFormRegistry::SetNullWorkPageProvider(TNullWorkPageProvider AProvider)
{
    NullWorkPageProvider() = std::move(AProvider);
}

IWorkPageForm* TWorkPageFormRegistry::NullWorkPage()
{
    const TNullWorkPageProvider& provider = NullWorkPageProvider();
    IWorkPageForm* page = provider ? provider() : nullptr;
    if (!page)
        throw EInvalidOperation(QStringLiteral("No null work page is registered"));
    return page;
}
