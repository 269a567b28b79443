#include "qvKeyGeneratorBase.h"

#include "qvSole.h"

namespace {

TSoleHolder<TKeyGeneratorBase>& Holder()
{
    static TSoleHolder<TKeyGeneratorBase> holder;
    return holder;
}

} // namespace

TKeyGeneratorBase::~TKeyGeneratorBase() = default;

void TKeyGeneratorBase::RegisterSoleClass(TKeyGeneratorClass AClass)
{
    RunUnderSoleLock([&] { Holder().RegisterClass(std::move(AClass)); });
}

TKeyGeneratorBase* TKeyGeneratorBase::Sole(bool ACreate)
{
    return Holder().GetUnderLock(ACreate);
}
