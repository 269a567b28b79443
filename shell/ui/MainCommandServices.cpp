/*
 * Holds the functions that the layers above the shell supply to the main window's commands, in
 * function-local statics. A setter moves the new function in and returns the one it replaces, so
 * that the caller can put it back. A getter returns a reference to the slot, which is empty until
 * something is set. Five services share the Slot template; the spelling options, the recycle bin
 * and the desktop notes have slots of their own.
 */
#include "MainCommandServices.h"

#include "StateKeepers.h"

#include <utility>

namespace {

// One value for each type T. Two services with the same function signature would share it and
// overwrite each other, so such a service needs a slot function of its own.
template <class T> T& Slot()
{
    static T value;
    return value;
}

template <class T> T Swap(T AValue)
{
    T previous = std::move(Slot<T>());
    Slot<T>() = std::move(AValue);
    return previous;
}

TMainCommandServices::TDesktopStickyNotesRefresher& DesktopStickyNotesRefresherSlot()
{
    static TMainCommandServices::TDesktopStickyNotesRefresher refresher;
    return refresher;
}

} // namespace

TMainCommandServices::TRichTextPrinter TMainCommandServices::SetRichTextPrinter(TRichTextPrinter AValue)
{
    return Swap(std::move(AValue));
}

const TMainCommandServices::TRichTextPrinter& TMainCommandServices::RichTextPrinter()
{
    return Slot<TRichTextPrinter>();
}

TMainCommandServices::TSchedulerPrinter TMainCommandServices::SetSchedulerPrinter(TSchedulerPrinter AValue)
{
    return Swap(std::move(AValue));
}

const TMainCommandServices::TSchedulerPrinter& TMainCommandServices::SchedulerPrinter()
{
    return Slot<TSchedulerPrinter>();
}

TMainCommandServices::TPageReportSourcePreparer
TMainCommandServices::SetPageReportSourcePreparer(TPageReportSourcePreparer AValue)
{
    return Swap(std::move(AValue));
}

const TMainCommandServices::TPageReportSourcePreparer& TMainCommandServices::PageReportSourcePreparer()
{
    return Slot<TPageReportSourcePreparer>();
}

TMainCommandServices::TReportBuilder TMainCommandServices::SetReportBuilder(TReportBuilder AValue)
{
    return Swap(std::move(AValue));
}

const TMainCommandServices::TReportBuilder& TMainCommandServices::ReportBuilder()
{
    return Slot<TReportBuilder>();
}

TMainCommandServices::THtmlPrinter TMainCommandServices::SetHtmlPrinter(THtmlPrinter AValue)
{
    return Swap(std::move(AValue));
}

const TMainCommandServices::THtmlPrinter& TMainCommandServices::HtmlPrinter()
{
    return Slot<THtmlPrinter>();
}

namespace {

TMainCommandServices::TSpellingOptions& SpellingOptionsSlot()
{
    static TMainCommandServices::TSpellingOptions value;
    return value;
}

} // namespace

TMainCommandServices::TSpellingOptions TMainCommandServices::SetSpellingOptions(TSpellingOptions AValue)
{
    return std::exchange(SpellingOptionsSlot(), std::move(AValue));
}

const TMainCommandServices::TSpellingOptions& TMainCommandServices::SpellingOptions()
{
    return SpellingOptionsSlot();
}

namespace {
TMainCommandServices::TRecycleBinEmptier& RecycleBinEmptierSlot()
{
    static TMainCommandServices::TRecycleBinEmptier value;
    // The initialiser of a local static runs once, so KeepState gets the slot on the first call
    // and not again.
    [[maybe_unused]] static const bool kept = KeepState(value);
    return value;
}
} // namespace

TMainCommandServices::TRecycleBinEmptier TMainCommandServices::SetRecycleBinEmptier(TRecycleBinEmptier AValue)
{
    return std::exchange(RecycleBinEmptierSlot(), std::move(AValue));
}

const TMainCommandServices::TRecycleBinEmptier& TMainCommandServices::RecycleBinEmptier()
{
    return RecycleBinEmptierSlot();
}

TMainCommandServices::TDesktopStickyNotesRefresher
TMainCommandServices::SetDesktopStickyNotesRefresher(TDesktopStickyNotesRefresher AValue)
{
    // its own slot: the recycle-bin emptier has the same type
    std::swap(DesktopStickyNotesRefresherSlot(), AValue);
    return AValue;
}

const TMainCommandServices::TDesktopStickyNotesRefresher& TMainCommandServices::DesktopStickyNotesRefresher()
{
    return DesktopStickyNotesRefresherSlot();
}
