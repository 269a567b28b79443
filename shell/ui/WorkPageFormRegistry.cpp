/*
 * Keeps the hooks through which the main window gets pages and navigators made elsewhere: single
 * std::function slots and two maps, one by class name and one by navigator kind. Each sits behind
 * an accessor as a function-local static, built on first use, so a registration does not depend on
 * the order in which static objects are set up. The creating methods look the hook up at each
 * call, so a later registration counts from the next call on. An absent hook gives nullptr, except
 * for the null page, where it raises.
 */
#include "WorkPageFormRegistry.h"

#include "Exception.h"
#include "NavBarPanels.h"
#include "StateKeepers.h"

#include <QMap>

namespace {

TWorkPageFormRegistry::TNullWorkPageProvider& NullWorkPageProvider()
{
    static TWorkPageFormRegistry::TNullWorkPageProvider provider;
    // The static flag makes KeepState run once, on the first call, when the object handed to it
    // has already been built. The other accessors follow the same pattern.
    [[maybe_unused]] static const bool kept = KeepState(provider);
    return provider;
}

TWorkPageFormRegistry::TInfoWorkPageFactory& InfoWorkPageFactory()
{
    static TWorkPageFormRegistry::TInfoWorkPageFactory factory;
    [[maybe_unused]] static const bool kept = KeepState(factory);
    return factory;
}

QMap<QString, TWorkPageFormClass>& WorkPageFormClasses()
{
    static QMap<QString, TWorkPageFormClass> classes;
    [[maybe_unused]] static const bool kept = KeepState(classes);
    return classes;
}

TWorkPageFormRegistry::TNavigatorCreator& NavigatorCreator()
{
    static TWorkPageFormRegistry::TNavigatorCreator creator;
    [[maybe_unused]] static const bool kept = KeepState(creator);
    return creator;
}

QMap<int, TWorkPageFormRegistry::TNavigatorCreator>& KindNavigatorCreators()
{
    static QMap<int, TWorkPageFormRegistry::TNavigatorCreator> creators;
    [[maybe_unused]] static const bool kept = KeepState(creators);
    return creators;
}

TWorkPageFormRegistry::TInfoWorkPageAccess& InfoWorkPageAccess()
{
    static TWorkPageFormRegistry::TInfoWorkPageAccess access;
    [[maybe_unused]] static const bool kept = KeepState(access);
    return access;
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
    // A missing provider and a provider that answers nullptr both end here, so a caller can use
    // the result without a null test.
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
    // Calling an empty std::function throws std::bad_function_call, hence the test before each
    // call through a slot.
    return factory ? factory(AInfoTypeID, AFolderID) : nullptr;
}

void TWorkPageFormRegistry::RegisterWorkPageFormClass(const QString& AClassName, TWorkPageFormClass APageClass)
{
    // A null class is never stored, and registering a name again replaces its earlier class.
    if (APageClass)
        WorkPageFormClasses().insert(AClassName, APageClass);
    else
        WorkPageFormClasses().remove(AClassName);
}

TWorkPageFormClass TWorkPageFormRegistry::GetWorkPageFormClass(const QString& AClassName)
{
    return WorkPageFormClasses().value(AClassName, nullptr);
}

TWorkPageFormRegistry::TNavigatorCreator TWorkPageFormRegistry::GetNavigatorCreator()
{
    // Hands out a copy. A layer can keep it, set its own creator and still call the earlier one; a
    // reference to the slot would by then lead back to the new creator.
    return NavigatorCreator();
}

void TWorkPageFormRegistry::SetNavigatorCreator(TNavigatorCreator ACreator)
{
    NavigatorCreator() = std::move(ACreator);
}

void TWorkPageFormRegistry::RegisterNavigatorCreator(TCreateNavigatorKind AKind, TNavigatorCreator ACreator)
{
    // Empty creators are removed instead of stored, which is why CreateNavigator can call an entry
    // it finds without testing it.
    if (ACreator)
        KindNavigatorCreators().insert(static_cast<int>(AKind), std::move(ACreator));
    else
        KindNavigatorCreators().remove(static_cast<int>(AKind));
}

QWidget* TWorkPageFormRegistry::CreateNavigator(const TNavBarPanelInfo& AInfo, QWidget* AOwner)
{
    // A creator registered for the kind has the last word: if it answers nullptr, the general
    // creator is not asked.
    const auto kindCreator = KindNavigatorCreators().constFind(static_cast<int>(AInfo.CreateNavigatorKind));
    if (kindCreator != KindNavigatorCreators().constEnd())
        return (*kindCreator)(AInfo, AOwner);
    const TNavigatorCreator& creator = NavigatorCreator();
    return creator ? creator(AInfo, AOwner) : nullptr;
}

void TWorkPageFormRegistry::SetInfoWorkPageAccess(TInfoWorkPageAccess AAccess)
{
    InfoWorkPageAccess() = std::move(AAccess);
}

IInfoWorkPageForm* TWorkPageFormRegistry::AsInfoWorkPage(IWorkPageForm* APage)
{
    const TInfoWorkPageAccess& access = InfoWorkPageAccess();
    // The page is tested first, so the access function never receives nullptr.
    return APage && access ? access(APage) : nullptr;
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
