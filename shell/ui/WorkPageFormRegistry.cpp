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

TWorkPageFormRegistry::TInfoWorkPageFactory& InfoWorkPageFactory()
{
    static TWorkPageFormRegistry::TInfoWorkPageFactory factory;
    [[maybe_unused]] static const bool kept = KeepState(factory);
    return factory;
}

TWorkPageFormRegistry::TGlobalSearchPageFactory& GlobalSearchPageFactory()
{
    static TWorkPageFormRegistry::TGlobalSearchPageFactory factory;
    [[maybe_unused]] static const bool kept = KeepState(factory);
    return factory;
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

void TWorkPageFormRegistry::SetInfoWorkPageFactory(TInfoWorkPageFactory AFactory)
{
    InfoWorkPageFactory() = std::move(AFactory);
}

IWorkPageForm* TWorkPageFormRegistry::CreateInfoWorkPage(int32_t AInfoTypeID, int32_t AFolderID)
{
    const TInfoWorkPageFactory& factory = InfoWorkPageFactory();
    return factory ? factory(AInfoTypeID, AFolderID) : nullptr;
}

void TWorkPageFormRegistry::SetGlobalSearchPageFactory(TGlobalSearchPageFactory AFactory)
{
    GlobalSearchPageFactory() = std::move(AFactory);
}

IWorkPageForm* TWorkPageFormRegistry::CreateGlobalSearchPage()
{
    const TGlobalSearchPageFactory& factory = GlobalSearchPageFactory();
    return factory ? factory() : nullptr;
}
