/*
 * One stored callback answers how a repeating event is to be deleted: SetAsker exchanges it, and
 * Execute passes the event name to it and returns its answer unchanged.
 */
#include "QueryDeleteEventKind.h"

#include "Exception.h"
#include "StateKeepers.h"

namespace {

TQueryDeleteEventKindForm::TAsker& AskerSlot()
{
    static TQueryDeleteEventKindForm::TAsker asker;
    [[maybe_unused]] static const bool kept = KeepState(asker);
    return asker;
}

} // namespace

TDeleteEventKind TQueryDeleteEventKindForm::Execute(const QString& AEventName)
{
    const TAsker& asker = AskerSlot();
    if (!asker)
        throw EInvalidOperation(QStringLiteral("No question for deleting a repeating event is installed"));
    return asker(AEventName);
}

TQueryDeleteEventKindForm::TAsker TQueryDeleteEventKindForm::SetAsker(TAsker AAsker)
{
    // Taken out before the slot is overwritten, so that a caller can install the former asker
    // again later.
    TAsker before = std::move(AskerSlot());
    AskerSlot() = std::move(AAsker);
    return before;
}
