/*
 * Tests the export of data-set rows to CSV and HTML, from the folder path of one record to the
 * finished file. TExporter::Execute brings together the rows, a field list, a formatter, a writer
 * and an info helper: the helper finds the value behind an exported field name, the formatter
 * turns it into text and the writer takes the text. ExporterTest runs that whole path and checks
 * what remains after success, cancel and error, while EventExportTest drives just the helper and
 * formatter for event and task dates. Files get month numbers and plain times, reports get month
 * words and combined time ranges. Expected dates rest on program-wide formats, so tests that
 * compare them through the exporter set these first.
 */
#include "Exporter.h"

#include "CSVFileWriter.h"
#include "ExportFieldFormatter.h"
#include "HtmlFileWriter.h"
#include "TestSupport.h"

#include "DateTimeCore.h"
#include "Exception.h"
#include "MemDataSet.h"
#include "XoMultiLang.h"
#include "qvTypes.h"
#include "qvUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The month is a word here on purpose: a file export must turn "5 Mar 1990" into "5 03 1990", and
// with a numeric month the tests could not tell whether that switch happened or was undone.
TFormatSettings WordMonthSettings()
{
    TFormatSettings settings = TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    settings.ShortDateFormat = QStringLiteral("d mmm yyyy");
    settings.ShortTimeFormat = QStringLiteral("hh:nn");
    settings.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return settings;
}

// The program's formats for one test, put back after it.
class ProgramFormats {
public:
    // The old formats are copied in the initializer list, before the body replaces them; saving
    // them any later would keep the test's own formats. The destructor also runs when an ASSERT
    // leaves the test early.
    explicit ProgramFormats(const TFormatSettings& ASettings) : FSaved(FormatSettings()) { SetFormatSettings(ASettings); }
    ~ProgramFormats() { SetFormatSettings(FSaved); }

private:
    TFormatSettings FSaved;
};

TExportableFieldInfo ExportedField(const QString& AName, const QString& ACaption, int AWidth = 100)
{
    return TExportableFieldInfo{AName, ACaption, QString(), AWidth};
}

// A small folder tree with the awkward cases built in: a default folder with an arbitrary name
// (1), a three-level chain (2, 3, 4), a separator inside a name (4), a parent that does not exist
// (5) and two folders that are each other's parent (6 and 7).
std::unique_ptr<TMemDataSet> Groups()
{
    auto groups = std::make_unique<TMemDataSet>();
    groups->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    groups->FieldDefs().Add(QStringLiteral("C_ParentID"), TFieldType::ftInteger);
    groups->FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftString, 100);
    groups->FieldDefs().Add(QStringLiteral("C_IsDefault"), TFieldType::ftBoolean);
    groups->CreateDataSet();
    groups->AppendRecord({1, QVariant(), QStringLiteral("whatever the file says"), true});
    groups->AppendRecord({2, QVariant(), QStringLiteral("Work"), false});
    groups->AppendRecord({3, 2, QStringLiteral("Clients"), false});
    groups->AppendRecord({4, 3, QStringLiteral("A|B"), false});
    groups->AppendRecord({5, 99, QStringLiteral("Orphan"), false});
    groups->AppendRecord({6, 7, QStringLiteral("Loop6"), false});
    groups->AppendRecord({7, 6, QStringLiteral("Loop7"), false});
    return groups;
}

// Paths run from the root down, joined by "|", and a "|" inside a name is doubled so that it
// cannot be taken for a separator: folder 4 gives "Work|Clients|A||B". The default folder shows as
// "Default Group", not by its stored name. A missing parent ends the path at the folder itself, a
// loop ends it before a folder repeats (6 gives "Loop7|Loop6"), and an unknown or null ID gives an
// empty path.
TEST(ExportInfoHelper, FolderPathsAsTheImportReadsThem)
{
    auto groups = Groups();
    const struct {
        int32_t Folder;
        const char* Path;
    } cases[] = {{1, "Default Group"}, {2, "Work"}, {3, "Work|Clients"}, {4, "Work|Clients|A||B"},
                 {5, "Orphan"},        {6, "Loop7|Loop6"}, {42, ""},     {NullID, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TExportInfoHelper::FolderPath(*groups, c.Folder), QLatin1String(c.Path)) << c.Folder;
}

// A contact list with a key, a name, a priority and a date.
class ExporterTest : public ::testing::Test {
protected:
    // The three rows cover the CSV edge cases: a comma and quotes in a name, a null date, and a
    // line break inside a value. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("Contacts.csv"));
        FData.FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        FData.FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftString, 100);
        FData.FieldDefs().Add(QStringLiteral("C_Priority"), TFieldType::ftInteger);
        FData.FieldDefs().Add(QStringLiteral("C_Birthday"), TFieldType::ftDateTime);
        FData.CreateDataSet();
        FData.AppendRecord({10, QStringLiteral("Ann, \"A\""), 3, EncodeDate(1990, 3, 5)});
        FData.AppendRecord({11, QStringLiteral("Bob"), 2, QVariant()});
        FData.AppendRecord({12, QStringLiteral("Cy\r\nLee"), 2, EncodeDate(2001, 12, 24)});
        // C_FolderID is not a column of FData. Its text comes from the helper, which looks up the
        // folder by the record's ID and builds the path from the groups.
        FFields = {ExportedField(QStringLiteral("C_Name"), QStringLiteral("Name")),
                   ExportedField(QStringLiteral("C_Birthday"), QStringLiteral("Birthday")),
                   ExportedField(QStringLiteral("C_FolderID"), QStringLiteral("Group"), 0)};
    }
    std::unique_ptr<TExportInfoHelper> Helper(bool AForReport = false)
    {
        auto helper = std::make_unique<TExportInfoHelper>(1, AForReport);
        helper->SetGroups(TDataSetSource::Create(Groups()));
        // Record 10 lies in folder 4, record 11 in the default folder 1, and record 12 in none, so
        // its Group value is empty.
        helper->SetFolderOfRecord([](int32_t, int32_t AID) { return AID == 10 ? 4 : AID == 11 ? 1 : NullID; });
        return helper;
    }

    // The directory is deleted with the fixture, so the files of one test are never seen by
    // another.
    QTemporaryDir FDir;
    QString FFile;
    TMemDataSet FData;
    TExportableFieldInfoDynArray FFields;
};

TEST_F(ExporterTest, WritesEveryRowAndLeavesTheCursorAndHandlersAsTheyWere)
{
    ProgramFormats formats(WordMonthSettings());
    // The cursor is parked on the second row (ID 11), because a start on the first or last row
    // could match where an export happens to stop. The scroll handler is attached after these
    // moves, so its count starts at zero for the export.
    FData.First();
    FData.Next();
    int scrolls = 0;
    FData.SetAfterScroll([&scrolls](TDataSet*) { ++scrolls; });
    QList<QPair<int, int>> progress;
    TExportFieldFormatter formatter(QStringLiteral("T_Contact"));
    TCSVFileWriter writer(FFile);
    EXPECT_TRUE(TExporter::Execute(1, QStringLiteral("TContact"), FData,
                                   [&](int APosition, int AMax, bool&) { progress.append({APosition, AMax}); },
                                   formatter, writer, FFields, nullptr, Helper()));
    // The file starts with a UTF-8 byte order mark. Values holding a space or a line break are
    // quoted, with inner quotes doubled; the folder path and the empty values stand bare. A null
    // birthday gives an empty value, not a zero date.
    EXPECT_EQ(ReadWholeFile(FFile), QByteArray("\xEF\xBB\xBF"
                                           "Name,Birthday,Group\r\n"
                                           "\"Ann, \"\"A\"\"\",\"5 03 1990\",Work|Clients|A||B\r\n"
                                           "Bob,,\"Default Group\"\r\n"
                                           "\"Cy\r\nLee\",\"24 12 2001\",\r\n"));
    EXPECT_EQ(FData.FieldByName(QStringLiteral("C_ID")).AsInteger(), 11);
    EXPECT_EQ(scrolls, 0) << "the page's scroll handlers do not run";
    EXPECT_FALSE(FData.ControlsDisabled());
    // An unset handler would also leave the count at zero, so the test makes sure that the handler
    // is back and then that one move fires it once.
    ASSERT_TRUE(FData.AfterScroll());
    FData.First();
    EXPECT_EQ(scrolls, 1);
    // Progress is reported once at 0 before the rows, once after each of the three rows, and once
    // more at the maximum when the export ends.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 3}}));
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("d mmm yyyy")) << "the program's format is untouched";
}

// Position 0 cancels before the first row and position 2 after two rows have been handled. In both
// cases Execute returns false, the file does not exist even though rows were already processed,
// and the cursor is back on the first row.
TEST_F(ExporterTest, CancelWritesNoFile)
{
    for (const int cancelAt : {0, 2}) {
        TExportFieldFormatter formatter(QStringLiteral("T_Contact"));
        TCSVFileWriter writer(FFile);
        FData.First();
        EXPECT_FALSE(TExporter::Execute(
            1, QStringLiteral("TContact"), FData, [&](int APosition, int, bool& AAbort) { AAbort = APosition == cancelAt; },
            formatter, writer, FFields, nullptr, Helper()));
        EXPECT_FALSE(QFile::exists(FFile)) << cancelAt;
        EXPECT_EQ(FData.FieldByName(QStringLiteral("C_ID")).AsInteger(), 10);
    }
}

// Fails on the second row.
class TFailingFormatter : public TExportFieldFormatter {
public:
    TFailingFormatter() : TExportFieldFormatter(QStringLiteral("T_Contact")) {}
    QString FormatValue(const QString& AFieldName, const QVariant& AValue) override
    {
        // The match is on the value, so the failing row depends on the data from SetUp. Name is
        // the first exported field, which means the error comes before any other value of Bob's
        // row is formatted.
        if (AValue.toString() == QLatin1String("Bob"))
            throw EConvertError(QStringLiteral("cannot format Bob"));
        return TExportFieldFormatter::FormatValue(AFieldName, AValue);
    }
};

// Unlike a cancel, an error keeps the finished work: the file holds the header and Ann's row, and
// nothing of Bob's. The exception still leaves Execute, and the cursor (ID 12), the controls and
// the formats must be restored on that path too.
TEST_F(ExporterTest, AnErrorReachesTheCallerAfterTheRowsSoFarAreSaved)
{
    ProgramFormats formats(WordMonthSettings());
    FData.Last();
    TFailingFormatter formatter;
    TCSVFileWriter writer(FFile);
    EXPECT_THROW(TExporter::Execute(1, QStringLiteral("TContact"), FData, nullptr, formatter, writer, FFields, nullptr,
                                    Helper()),
                 EConvertError);
    EXPECT_EQ(ReadWholeFile(FFile), QByteArray("\xEF\xBB\xBF"
                                           "Name,Birthday,Group\r\n"
                                           "\"Ann, \"\"A\"\"\",\"5 03 1990\",Work|Clients|A||B\r\n"));
    EXPECT_EQ(FData.FieldByName(QStringLiteral("C_ID")).AsInteger(), 12);
    EXPECT_FALSE(FData.ControlsDisabled());
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("d mmm yyyy"));
    // The export switches this formatter to month numbers while it runs. The caller owns the
    // formatter and may use it again, so the switch has to be undone even when a row throws.
    EXPECT_EQ(formatter.Settings().ShortDateFormat, QStringLiteral("d mmm yyyy")) << "months back as words";
}

// ---- Events and tasks

class EventExportTest : public ::testing::Test {
protected:
    // The order of these fields is the order of the values in the AppendRecord calls below: ID,
    // start, end, reminder type, minutes, special time.
    void SetUp() override
    {
        FData.FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        FData.FieldDefs().Add(QStringLiteral("C_StartTime"), TFieldType::ftDateTime);
        FData.FieldDefs().Add(QStringLiteral("C_EndTime"), TFieldType::ftDateTime);
        FData.FieldDefs().Add(QStringLiteral("C_RemindType"), TFieldType::ftSmallint);
        FData.FieldDefs().Add(QStringLiteral("C_RemindBeforeMinutes"), TFieldType::ftInteger);
        FData.FieldDefs().Add(QStringLiteral("C_RemindSpecialTime"), TFieldType::ftDateTime);
        FData.CreateDataSet();
    }
    // The texts of the data set's first row.
    QStringList Texts(TExportInfoHelper& AHelper, const QString& ATable, const QStringList& AFields)
    {
        TExportFieldFormatter formatter(ATable, WordMonthSettings());
        formatter.SetMonthsAsNumbers(!AHelper.ExportForReport());
        FData.First();
        QStringList texts;
        // Two names are in play for each value. The exported name, such as ReminderTime, is first
        // mapped to a stored field, here C_RemindBeforeMinutes; the helper then gets both, since
        // several exported names can share one stored field and differ only in the part they show.
        for (const QString& field : AFields)
            texts.append(formatter.FormatValue(field, AHelper.GetFieldValue(FData, AHelper.GetActualFieldName(field), field)));
        return texts;
    }

    TMemDataSet FData;
};

// An end at midnight is exclusive. In a report, 5 March to 6 March is therefore one whole day that
// ends on the 5th, and 5 March to 7 March is a multi-day event that ends on the 6th. Files keep
// the stored end, 6 March 00:00. For a timed event the report puts the full range "09:00 - 10:30"
// in both time columns, while a file gives each its own time.
TEST_F(EventExportTest, WholeDayRangesInReportsAndFiles)
{
    ProgramFormats formats(WordMonthSettings());
    const QStringList fields{QStringLiteral("StartTime_Date"), QStringLiteral("StartTime_Time"),
                             QStringLiteral("EndTime_Date"), QStringLiteral("EndTime_Time")};
    const struct {
        TDateTime Start;
        TDateTime End;
        bool Report;
        QStringList Texts;
    } cases[] = {
        {EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 6), true,
         {"5 Mar 2026", TXoRSStore::Sole()->WholeDay(), "5 Mar 2026", TXoRSStore::Sole()->WholeDay()}},
        {EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 7), true,
         {"5 Mar 2026", TXoRSStore::Sole()->MultiDay(), "6 Mar 2026", TXoRSStore::Sole()->MultiDay()}},
        {EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 6), false, {"5 03 2026", "00:00", "6 03 2026", "00:00"}},
        {EncodeDateTime(2026, 3, 5, 9, 0, 0, 0), EncodeDateTime(2026, 3, 5, 10, 30, 0, 0), true,
         {"5 Mar 2026", "09:00 - 10:30", "5 Mar 2026", "09:00 - 10:30"}},
        {EncodeDateTime(2026, 3, 5, 9, 0, 0, 0), EncodeDateTime(2026, 3, 5, 10, 30, 0, 0), false,
         {"5 03 2026", "09:00", "5 03 2026", "10:30"}},
    };
    for (const auto& c : cases) {
        // Closing and creating the data set again empties it but keeps the field definitions.
        // Texts reads just the first row, so a row left from the case before would be tested
        // again.
        FData.Close();
        FData.CreateDataSet();
        FData.AppendRecord({1, c.Start, c.End, 0, QVariant(), QVariant()});
        TExportEventHelper helper(2, c.Report);
        EXPECT_EQ(Texts(helper, QStringLiteral("T_Event"), fields), c.Texts);
    }
}

// With type 1 the reminder is 15 minutes before the 09:00 start, so the time reads 08:45 on the
// same day.
TEST_F(EventExportTest, EventReminderIsTheStartMinusTheOffset)
{
    FData.AppendRecord({1, EncodeDateTime(2026, 3, 5, 9, 0, 0, 0), EncodeDateTime(2026, 3, 5, 10, 0, 0, 0), 1, 15,
                        QVariant()});
    TExportEventHelper helper(2, false);
    EXPECT_EQ(Texts(helper, QStringLiteral("T_Event"),
                    {QStringLiteral("ReminderOnOff"), QStringLiteral("ReminderDate"), QStringLiteral("ReminderTime")}),
              (QStringList{TqvUtils::BoolToLocalYesNoStr(true), QStringLiteral("5 03 2026"), QStringLiteral("08:45")}));
}

// The type picks the moment: 1 counts back from the start, 2 from the end, and 3 takes the special
// time as it is. If the chosen moment is missing, the other end of the task or the end stands in,
// and null minutes count as zero. The on/off text depends on the type alone, so a task without any
// dates still says yes, with empty date and time.
TEST_F(EventExportTest, TaskReminderMoments)
{
    const QStringList fields{QStringLiteral("ReminderOnOff"), QStringLiteral("ReminderDate"),
                             QStringLiteral("ReminderTime")};
    const QString yes = TqvUtils::BoolToLocalYesNoStr(true);
    const QString no = TqvUtils::BoolToLocalYesNoStr(false);
    // Ten past midnight makes a 15-minute offset land on the day before, at 23:55, so a date taken
    // from the start instead of the reminder would show.
    const TDateTime start = EncodeDateTime(2026, 3, 5, 0, 10, 0, 0);
    const TDateTime end = EncodeDateTime(2026, 3, 8, 17, 0, 0, 0);
    const TDateTime special = EncodeDateTime(2026, 3, 7, 6, 30, 0, 0);
    const struct {
        QVariant Start;
        QVariant End;
        int Type;
        QVariant Minutes;
        QVariant Special;
        QStringList Texts;
    } cases[] = {
        // Before the start: across midnight.
        {start, end, 1, 15, QVariant(), {yes, "4 03 2026", "23:55"}},
        {start, end, 2, 60, QVariant(), {yes, "8 03 2026", "16:00"}},
        {start, end, 3, 60, special, {yes, "7 03 2026", "06:30"}},
        // At a time without one: from the end.
        {start, end, 3, 60, QVariant(), {yes, "8 03 2026", "16:00"}},
        // Before the start without a start: from the end; without either: nothing.
        {QVariant(), end, 1, 30, QVariant(), {yes, "8 03 2026", "16:30"}},
        {start, QVariant(), 2, QVariant(), QVariant(), {yes, "5 03 2026", "00:10"}},
        {QVariant(), QVariant(), 1, 30, QVariant(), {yes, "", ""}},
        {start, end, 0, QVariant(), QVariant(), {no, "8 03 2026", "17:00"}},
    };
    for (const auto& c : cases) {
        FData.Close();
        FData.CreateDataSet();
        FData.AppendRecord({1, c.Start, c.End, c.Type, c.Minutes, c.Special});
        TExportTaskHelper helper(4, false);
        EXPECT_EQ(Texts(helper, QStringLiteral("T_Task"), fields), c.Texts) << c.Type;
    }
}

// Captions change in reports only: "Start date" becomes "Date" there and stays as given for a
// file. Stored field names do not depend on that choice. C_FolderID maps to C_ID because the
// folder is looked up by record ID.
TEST(ExportInfoHelper, ReportCaptionsAndTheHelperRegistry)
{
    TExportEventHelper eventReport(2, true);
    EXPECT_EQ(eventReport.GetActualDisplayName(QStringLiteral("StartTime_Date"), QStringLiteral("Start date")),
              QStringLiteral("Date"));
    EXPECT_EQ(eventReport.GetActualDisplayName(QStringLiteral("StartTime_Time"), QStringLiteral("Start time")),
              QStringLiteral("Time"));
    TExportEventHelper eventFile(2, false);
    EXPECT_EQ(eventFile.GetActualDisplayName(QStringLiteral("StartTime_Date"), QStringLiteral("Start date")),
              QStringLiteral("Start date"));
    TExportTaskHelper taskReport(4, true);
    EXPECT_EQ(taskReport.GetActualDisplayName(QStringLiteral("C_CompletionPercent"), QStringLiteral("Complete")),
              TXoRSStore::Sole()->ReportTitle_CompletionPercent());
    EXPECT_EQ(eventFile.GetActualFieldName(QStringLiteral("ReminderTime")), QStringLiteral("C_RemindBeforeMinutes"));
    EXPECT_EQ(eventFile.GetActualFieldName(QStringLiteral("EndTime_Date")), QStringLiteral("C_EndTime"));
    EXPECT_EQ(eventFile.GetActualFieldName(QStringLiteral("C_FolderID")), QStringLiteral("C_ID"));
    TExportContactHelper contact(1, false);
    EXPECT_EQ(contact.GetActualFieldName(QStringLiteral("BirthdayLunarFlag")), QStringLiteral("C_BirthdayCalendarID"));

    // The specialised helpers are found by class name, so they must be registered before the first
    // lookup.
    RegisterExportInfoHelpers();
    // The temporary pointer lives until the comparison is done, so the cast result is compared
    // while the helper still exists.
    EXPECT_NE(dynamic_cast<TExportEventHelper*>(
                  TExportInfoHelper::CreateExportInfoHelper(QStringLiteral("TEvent"), 2, true).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TExportTaskHelper*>(
                  TExportInfoHelper::CreateExportInfoHelper(QStringLiteral("TTask"), 4, false).get()),
              nullptr);
    const auto note = TExportInfoHelper::CreateExportInfoHelper(QStringLiteral("TNote"), 5, true);
    // TNote has no specialised helper and gets the plain base class. typeid checks the exact
    // class, where a dynamic_cast would also accept a derived one.
    EXPECT_EQ(typeid(*note), typeid(TExportInfoHelper));
    EXPECT_TRUE(note->ExportForReport());
}

TEST_F(ExporterTest, ReportWriterGetsReportCaptionsAndWordMonths)
{
    ProgramFormats formats(WordMonthSettings());
    const QString file = FDir.filePath(QStringLiteral("Contacts.htm"));
    const QString htmlTemplate = FDir.filePath(QStringLiteral("t.htm"));
    {
        // The block closes the file at its end, so the template is completely on disk before the
        // writer needs it.
        QFile out(htmlTemplate);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("%gridheader%\r\n%gridcontent%");
    }
    TExportFieldFormatter formatter(QStringLiteral("T_Contact"));
    THtmlFileWriter writer(file, false, QStringLiteral("Contacts"), htmlTemplate);
    EXPECT_TRUE(TExporter::Execute(1, QStringLiteral("TContact"), FData, nullptr, formatter, writer, FFields, nullptr,
                                   Helper(true)));
    // The report keeps the month as a word and the quotes as they are, with no CSV doubling. The
    // row has two cells: the Group field, with width 0, gets none here although the CSV file
    // includes it.
    EXPECT_EQ(writer.GridContent().first(), QStringLiteral("<tr><td>Ann, \"A\"</td><td>5 Mar 1990</td></tr>"));
}

} // namespace
