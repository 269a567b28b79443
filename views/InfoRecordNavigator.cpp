/*
 * Keeps one shared pointer to the record navigator, null at first; the setter neither owns nor
 * deletes it.
 */
#include "InfoRecordNavigator.h"

#include "StateKeepers.h"

namespace {

IInfoRecordNavigator* GNavigator = nullptr;
[[maybe_unused]] const bool GKept = KeepState(GNavigator);

} // namespace

IInfoRecordNavigator* GetInfoRecordNavigator()
{
    return GNavigator;
}

void SetInfoRecordNavigator(IInfoRecordNavigator* ANavigator)
{
    GNavigator = ANavigator;
}
