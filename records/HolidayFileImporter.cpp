/*
 * Turns the checked holidays of the given files into recurring all-day events in the open data
 * file. The constructor validates the reminder setting and counts the work; Execute then walks the
 * same holidays, optionally skips those already present, and writes each one as an event. One
 * transaction spans the run, so cancelling from the progress callback undoes everything, while an
 * inner one per holiday confines a failure to that entry. Failures are collected for the caller
 * instead of ending the import.
 */
#include "HolidayFileImporter.h"

#include "Event.h"
#include "EventGateway.h"
#include "Exception.h"
#include "InfoTypes.h"
#include "RecurrenceInfo.h"
#include "RecurrencePattern.h"
#include "RecurrencePatternFactory.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "qvErrorReport.h"

namespace {

constexpr int64_t MinutesPerDay = 1440;
// The number of occurrences the series' end date is computed for.
constexpr int32_t DefaultRecurrenceTimes = 10;

} // namespace

THolidayFileImporter::THolidayFileImporter(const THolidayFileInfoDynArray& AHolidayFileInfos,
                                           THolidayImportProgressEvent AOnProgress, bool ACheckDup,
                                           int32_t ARemindBeforeDays, bool ARemindFlag)
    : FHolidayFileInfos(AHolidayFileInfos), FRemindFlag(ARemindFlag), FRemindBeforeDays(ARemindBeforeDays),
      FCheckDup(ACheckDup), FOnProgress(std::move(AOnProgress)), FEventInfoTypeID(TEvent::InfoClass()->InfoTypeID())
{
    // The range matters only when reminders are wanted; otherwise the number of days is ignored
    // and any value is accepted.
    if (FRemindFlag && (FRemindBeforeDays < MinRemindBeforeDays || FRemindBeforeDays > MaxRemindBeforeDays))
        throw EArgumentOutOfRangeException(QStringLiteral("The days to remind ahead must be %1 to %2, not %3")
                                               .arg(MinRemindBeforeDays)
                                               .arg(MaxRemindBeforeDays)
                                               .arg(FRemindBeforeDays));
    // Uses the same Checked filter as Execute, so the processed count ends exactly at this total.
    for (const IHolidayFileInfoPtr& file : FHolidayFileInfos)
        for (const THolidayInfo& info : file->GetHolidayInfos())
            if (info.Checked)
                ++FTotalRecordCount;
}

THolidayFileImporter::~THolidayFileImporter() = default;

int32_t THolidayFileImporter::Execute(const THolidayFileInfoDynArray& AHolidayFileInfos,
                                      THolidayImportProgressEvent AOnProgress, bool ACheckDup,
                                      int32_t ARemindBeforeDays, bool ARemindFlag,
                                      QList<THolidayImportFailure>* AFailures)
{
    THolidayFileImporter importer(AHolidayFileInfos, std::move(AOnProgress), ACheckDup, ARemindBeforeDays, ARemindFlag);
    const int32_t result = importer.Execute();
    // Replaces the caller's list rather than adding to it. If the run itself throws, the list is
    // left untouched.
    if (AFailures)
        *AFailures = importer.Failures();
    return result;
}

bool THolidayFileImporter::Progress(int32_t AProcessedCount)
{
    // Starts as false, so the import continues unless a handler sets it; without a handler it
    // cannot be cancelled.
    bool abort = false;
    if (FOnProgress)
        FOnProgress(this, AProcessedCount, abort, FTotalRecordCount);
    return abort;
}

int32_t THolidayFileImporter::Execute()
{
    // Clears what an earlier run on the same object left behind.
    FFailures.clear();
    FAborted = false;
    TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
    if (!conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    const int32_t folderID = TInfoTypeMgr::Sole()->GetDefaultFolderID(FEventInfoTypeID);

    TqvTransactionScope trans(*conn);
    // Returns 0 whatever was written so far, because the rollback takes those events back.
    // Failures already listed are kept.
    auto abort = [&] {
        FAborted = true;
        trans.Rollback();
        return 0;
    };
    // Gives the handler a chance to cancel before anything is written.
    if (Progress(0))
        return abort();
    int32_t count = 0;
    int32_t processed = 0;
    for (const IHolidayFileInfoPtr& file : FHolidayFileInfos) {
        for (const THolidayInfo& info : file->GetHolidayInfos()) {
            if (!info.Checked)
                continue;
            if (!FCheckDup || !HolidayExists(info)) {
                try {
                    // If writing throws, this scope ends without Commit and the count is not
                    // raised, while the outer transaction stays open for the next holiday.
                    TqvTransactionScope entry(*conn);
                    WriteEvent(*file, info, folderID);
                    entry.Commit();
                    ++count;
                } catch (...) {
                    // Not raised on: the holiday is listed among the failures
                    // the caller shows, and the import goes on.
                    FFailures.append({info.HolidayName, ErrorMessageOf(std::current_exception())});
                }
            }
            // Counts duplicates and failures too, so progress keeps moving. With 5 checked
            // holidays, one duplicate and one failing, progress reaches 5 and the result is 3.
            ++processed;
            if (Progress(processed))
                return abort();
        }
    }
    // Last chance to cancel before the commit. The handler receives the total here even if the
    // loop has just reported it, so it must accept the same count twice.
    if (Progress(FTotalRecordCount))
        return abort();
    trans.Commit();
    return count;
}

bool THolidayFileImporter::HolidayExists(const THolidayInfo& AHolidayInfo)
{
    // The start date and the file's location are not part of the comparison, so the same holiday
    // from a file for another place counts as existing.
    return TEventGateway::HasEvent(AHolidayInfo.HolidayName, HolidayLabelID, AHolidayInfo.RecurrencePattern, 1,
                                   AHolidayInfo.CalendarID);
}

void THolidayFileImporter::WriteEvent(const IHolidayFileInfo& AFileInfo, const THolidayInfo& AHolidayInfo,
                                      int32_t AFolderID)
{
    TRecurrenceInfo settings;
    settings.SetRecurrencePattern(AHolidayInfo.RecurrencePattern);
    // Starting at minute 0 and lasting 1440 minutes makes the event fill the whole day.
    settings.SetBeginTime(0);
    settings.SetDurationMinutes(MinutesPerDay);
    settings.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    settings.SetRecurrenceStartDate(AHolidayInfo.RecurrenceStartDate);
    settings.SetCalendarID(AHolidayInfo.CalendarID);
    settings.SetAnnuallyPattern(AHolidayInfo.AnnuallyPattern);
    settings.SetFestivalIdentifier(AHolidayInfo.FestivalIdentifier);
    settings.SetRecurrenceFrequency(1);
    settings.SetRecurrenceTimes(DefaultRecurrenceTimes);
    // The factory works from the settings, so they must be filled in before this call.
    const std::unique_ptr<TRecurrencePatternBase> pattern =
        TRecurrencePatternFactory::CreateRecurrencePattern(settings);
    // An end date is stored even though the series has no end: the one reached after 10
    // occurrences, or the null date when the factory returns no pattern.
    settings.SetRecurrenceEndDate(
        pattern ? pattern->GetRecurrenceEndDateAfterTimes(DefaultRecurrenceTimes, AHolidayInfo.RecurrenceStartDate)
                : NullDateTime);

    // The null key asks for a new event rather than an existing one.
    TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
    event->EnsureEditMode();
    TRecurrenceInfo::CopyRecurrenceInfo(settings, *event);
    event->SetIsPrivate(false);
    event->SetContent(AHolidayInfo.HolidayName);
    event->SetPlace(AFileInfo.GetLocation());
    event->SetLabelID(HolidayLabelID);
    if (FRemindFlag) {
        event->SetRemindType(TRemindType::rtBeforeStartTime);
        // Reminders are kept in minutes: 3 days become 4320. The cast comes before the
        // multiplication, so it is done in 64 bits.
        event->SetRemindBeforeMinutes(static_cast<int64_t>(FRemindBeforeDays) * MinutesPerDay);
    } else {
        event->SetRemindType(TRemindType::rtNoRemind);
    }
    if (AFolderID != NullID) {
        // Emptied first, so the default folder is the only one linked. Without a default folder,
        // the event's links are left as they are.
        event->Folders()->Clear();
        event->Folders()->Add(AFolderID, TInfoTypeMgr::GetDefaultFolderName(FEventInfoTypeID), true);
    }
    // The event row, its group link and its reminder rows, through the
    // events' mapper.
    event->Save();
}
