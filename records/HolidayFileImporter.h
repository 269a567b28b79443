#pragma once

// Imports the checked entries of holiday files as yearly recurring whole-day
// events with the built-in Holiday label, in the default event group of the
// open data file, optionally reminding some days ahead and skipping holidays
// that already exist.
//
// The whole import is one transaction: an abort from the progress callback
// rolls every written event back. Each event is written in a save point of
// its own (event row, group link and reminder rows together): an event whose
// write fails leaves nothing behind, is not counted and is listed among the
// failures; the import goes on with the next entry.

#include "HolidayFileParser.h"
#include "Object.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class THolidayFileImporter;

// Told before the first entry (0), after each checked entry (the number
// handled so far) and at the end (the total); setting AAbort stops the import.
using THolidayImportProgressEvent =
    std::function<void(THolidayFileImporter* ASender, int32_t AProcessedCount, bool& AAbort, int32_t ATotalCount)>;

// A holiday whose event could not be written, with the error's message.
struct THolidayImportFailure {
    QString HolidayName;
    QString Message;
};

class THolidayFileImporter : public TObject {
public:
    // The built-in event label of holidays.
    static constexpr int32_t HolidayLabelID = 12;
    // The remind-before days the import accepts.
    static constexpr int32_t MinRemindBeforeDays = 0;
    static constexpr int32_t MaxRemindBeforeDays = 9999;

    // Keeps the file infos (their entries are read when Execute runs) and
    // counts the checked entries. With ARemindFlag, days outside
    // MinRemindBeforeDays..MaxRemindBeforeDays raise EArgumentOutOfRangeException.
    THolidayFileImporter(const THolidayFileInfoDynArray& AHolidayFileInfos, THolidayImportProgressEvent AOnProgress,
                         bool ACheckDup, int32_t ARemindBeforeDays, bool ARemindFlag);
    ~THolidayFileImporter() override;

    // Makes an importer, runs it and answers the number of events written
    // (0 when aborted); AFailures (when given) receives the failed holidays.
    static int32_t Execute(const THolidayFileInfoDynArray& AHolidayFileInfos, THolidayImportProgressEvent AOnProgress,
                           bool ACheckDup, int32_t ARemindBeforeDays, bool ARemindFlag,
                           QList<THolidayImportFailure>* AFailures = nullptr);
    // Runs the import: the number of events written, 0 when aborted. An error
    // outside the write of one event (the duplicate query, the commit) rolls
    // the whole import back and raises.
    int32_t Execute();

    int32_t TotalRecordCount() const { return FTotalRecordCount; }
    // The failed holidays of the last Execute, in import order.
    const QList<THolidayImportFailure>& Failures() const { return FFailures; }
    // Whether the last Execute was aborted.
    bool Aborted() const { return FAborted; }

    // Whether an undeleted event already stands for the holiday: the same
    // subject, the Holiday label, pattern, frequency 1 and calendar.
    static bool HolidayExists(const THolidayInfo& AHolidayInfo);

private:
    // Writes the event of one holiday (inside the caller's save point).
    void WriteEvent(const IHolidayFileInfo& AFileInfo, const THolidayInfo& AHolidayInfo, int32_t AFolderID);
    // Tells the callback; true when it asks to abort.
    bool Progress(int32_t AProcessedCount);

    THolidayFileInfoDynArray FHolidayFileInfos;
    bool FRemindFlag;
    int32_t FRemindBeforeDays;
    bool FCheckDup;
    THolidayImportProgressEvent FOnProgress;
    int32_t FTotalRecordCount = 0;
    int32_t FEventInfoTypeID;
    QList<THolidayImportFailure> FFailures;
    bool FAborted = false;
};
