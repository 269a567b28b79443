#include "CalendarOptionsFactory.h"

#include "Options.h"

namespace {

ICalendarOptions*& Installed()
{
    static ICalendarOptions* options = nullptr;
    return options;
}

} // namespace

ICalendarOptions* TCalendarOptionsFactory::GetCalendarOptions()
{
    if (ICalendarOptions* options = Installed())
        return options;
    return TOptions::Sole();
}

ICalendarOptions* TCalendarOptionsFactory::SetCalendarOptions(ICalendarOptions* AOptions)
{
    ICalendarOptions* previous = Installed();
    Installed() = AOptions;
    return previous;
}
