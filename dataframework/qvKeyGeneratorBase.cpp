/*
 * Hands out one replaceable key generator, with registration and lookup going through the same
 * holder.
 */
#include "qvKeyGeneratorBase.h"

#include "qvSole.h"

namespace {

TSoleHolder<TKeyGeneratorBase>& KeyGeneratorHolder()
{
    // Built on the first call, so a registration during static initialisation finds it ready.
    static TSoleHolder<TKeyGeneratorBase> holder;
    return holder;
}

} // namespace

TKeyGeneratorBase::~TKeyGeneratorBase() = default;

void TKeyGeneratorBase::RegisterSoleClass(TKeyGeneratorClass AClass)
{
    RunUnderSoleLock([&] { KeyGeneratorHolder().RegisterClass(std::move(AClass)); });
}

TKeyGeneratorBase* TKeyGeneratorBase::Sole(bool ACreate)
{
    return KeyGeneratorHolder().GetUnderLock(ACreate);
}
