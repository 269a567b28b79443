/*
 * Holds the installed provider in one function-local static and calls it anew for each
 * GetAttachmentOptions, so callers should ask again rather than keep the pointer.
 */
#include "qvAttachmentOptions.h"

namespace {

TAttachmentOptionsProvider& Provider()
{
    static TAttachmentOptionsProvider provider;
    return provider;
}

} // namespace

TAttachmentOptionsProvider SetAttachmentOptionsProvider(TAttachmentOptionsProvider AProvider)
{
    TAttachmentOptionsProvider previous = std::move(Provider());
    Provider() = std::move(AProvider);
    return previous;
}

IqvAttachmentOptions* GetAttachmentOptions()
{
    return Provider() ? Provider()() : nullptr;
}
