/*
 * Gives out the calendar options in force: an installed object if there is one, otherwise
 * TOptions.
 */
#include "CalendarOptionsFactory.h"

#include "Options.h"
#include "StateKeepers.h"

namespace {

ICalendarOptions*& Installed()
{
    static ICalendarOptions* options = nullptr;
    [[maybe_unused]] static const bool kept = KeepState(options);
    return options;
}

} // namespace

ICalendarOptions* TCalendarOptionsFactory::GetCalendarOptions()
{
    if (ICalendarOptions* options = Installed())
        return options;
    return TOptions::Sole();
}

// Returns the replaced pointer so the caller can restore it; nullptr goes back to TOptions.
ICalendarOptions* TCalendarOptionsFactory::SetCalendarOptions(ICalendarOptions* AOptions)
{
    ICalendarOptions* previous = Installed();
    Installed() = AOptions;
    return previous;
}
