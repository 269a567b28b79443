// The calendar rows: their columns and calendar systems, in memory and in a
// real data file.

#include "Calendar.h"
#include "CalendarRegistry.h"
#include "LunarCalendar.h"
#include "MemDataSet.h"
#include "RecordsTestSupport.h"
#include "XoDBFileTestSupport.h"
#include "XoDataMapper.h"
#include "qvDataGatewayBase.h"
#include "qvMapperRegistry.h"

#include <gtest/gtest.h>

namespace {

// Upper case with braces is the form in which the rows hold a GUID; the tests compare stored text
// with these constants.
const QString GregorianText = QStringLiteral("{18BDB340-2564-4BF5-8C92-B18201693949}");
const QString LunarText = QStringLiteral("{F4507597-E5E4-434A-AF5A-7507613FEF82}");

// Builds a calendar table in memory, one row per pair of GUID text and Gregorian flag, with keys
// counting from 1. The returned source owns the data set and stands on the first row.
IDataSetSourcePtr CalendarRows(const QList<std::pair<QString, int>>& ARows)
{
    auto dataSet = std::make_unique<TMemDataSet>();
    dataSet->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    // A GUID in braces has 38 characters: 32 hex digits, 4 hyphens and 2 braces.
    dataSet->FieldDefs().Add(QStringLiteral("C_CalendarGUID"), TFieldType::ftString, 38);
    dataSet->FieldDefs().Add(QStringLiteral("C_IsGregorianCalendar"), TFieldType::ftSmallint);
    dataSet->CreateDataSet();
    int key = 0;
    for (const auto& [guid, gregorian] : ARows)
        dataSet->AppendRecord({++key, guid, gregorian});
    // Appending moves the cursor along, so it is set back; a calendar made on the source reads
    // whichever row is current.
    dataSet->First();
    return TDataSetSource::Create(std::move(dataSet));
}

TEST(CalendarTest, TheRowsGUIDChoosesItsCalendarSystem)
{
    IDataSetSourcePtr rows = CalendarRows({{GregorianText, 1},
                                           {LunarText.toLower(), 0},
                                           {QStringLiteral("{00000000-0000-0000-0000-0000000000C3}"), 0},
                                           {QStringLiteral("not a GUID"), 0}});
    // The calendar shares the row source with the test and makes no copy of the row, so moving the
    // source below also moves the calendar.
    auto calendar = TCalendar::Create(rows, false, false, true, true);
    EXPECT_EQ(calendar->GetPhysicalTableName(), QStringLiteral("T_Calendar"));

    EXPECT_EQ(calendar->CalendarGUID(), TGUID(GregorianText));
    EXPECT_TRUE(calendar->IsGregorianCalendar());
    ASSERT_NE(calendar->CalendarArithmetic(), nullptr);
    EXPECT_TRUE(calendar->CalendarArithmetic()->IsGregorianCalendar());
    // Two calls on the same row give the same object: the calendar system is made once and kept
    // while the row's GUID stays the same.
    EXPECT_EQ(calendar->CalendarArithmetic(), calendar->CalendarArithmetic());
    EXPECT_EQ(calendar->Name(), QStringLiteral("Gregorian"));

    // The object follows the holder's row, and its calendar system goes with it.
    rows->Next();
    // The same TCalendar object now reads row 2, whose GUID is in lower case and is still
    // recognised.
    EXPECT_FALSE(calendar->IsGregorianCalendar());
    ASSERT_NE(calendar->CalendarArithmetic(), nullptr);
    EXPECT_EQ(calendar->CalendarArithmetic()->GetCalendarGUID(), TLunarCalendar::CalendarGUID());
    EXPECT_EQ(calendar->Name(), QStringLiteral("Lunar"));

    // A system the program does not know: no calendar system, no name.
    rows->Next();
    EXPECT_EQ(calendar->CalendarArithmetic(), nullptr);
    EXPECT_EQ(calendar->Name(), QString());
    rows->Next();
    // Text that is no GUID is treated like an unknown system here, with a null pointer.
    EXPECT_EQ(calendar->CalendarArithmetic(), nullptr);
    // Asking for the GUID itself cannot be answered with null, so the conversion error reaches the
    // caller.
    EXPECT_THROW(calendar->CalendarGUID(), EConvertError);
}

TEST(CalendarTest, WritingTheGUIDChangesTheCalendarSystem)
{
    auto calendar = TCalendar::Create(CalendarRows({{QStringLiteral("{00000000-0000-0000-0000-0000000000C3}"), 0}}),
                                      false, false, true, false);
    // Asked once before the GUID changes, so that the checks below also show that an earlier null
    // answer is not kept.
    EXPECT_EQ(calendar->CalendarArithmetic(), nullptr);
    // The row must be in edit mode before its setters are used.
    calendar->EnsureEditMode();
    calendar->SetCalendarGUID(TLunarCalendar::CalendarGUID());
    // The setter stores the upper-case form with braces, equal to the constant character by
    // character.
    EXPECT_EQ(calendar->FieldByName(QStringLiteral("C_CalendarGUID")).AsString(), LunarText);
    ASSERT_NE(calendar->CalendarArithmetic(), nullptr);
    EXPECT_FALSE(calendar->CalendarArithmetic()->IsGregorianCalendar());
    calendar->SetCalendarGUID(TGUID(GregorianText));
    // The flag is a column of its own, separate from the GUID, and is written with a call of its
    // own.
    calendar->SetIsGregorianCalendar(true);
    EXPECT_TRUE(calendar->CalendarArithmetic()->IsGregorianCalendar());
    EXPECT_EQ(calendar->FieldByName(QStringLiteral("C_IsGregorianCalendar")).AsInteger(), 1);
}

// A new data file gets one row per calendar system; the rows load and save as
// calendar objects through the calendar mapper.
class CalendarFileTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        QList<TXoCalendarSystemInfo> calendars;
        for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
            calendars.append(
                {guid.toString(QUuid::WithBraces).toUpper(), TCalendarRegistry::IsGregorianCalendar(guid)});
        // Must come after the base set-up, which provides the record model, and before a test
        // creates its file, which writes one row for each entry.
        FRecordModel->Calendars = calendars;
    }
    void TearDown() override
    {
        TXoDBFileTest::TearDown();
        // The lunar calendar's listener, as the start-up left it.
        TLunarCalendarLangChangedListener::Sole();
    }
};

TEST_F(CalendarFileTest, RowsOfANewFileLoadAndSave)
{
    DBFile().New(FilePath(QStringLiteral("Calendars.cvqw")), QString());
    // Loading by key and saving, as done below, go through the mapper registered for the class.
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TCalendar::ClassType()), TCalendarMapper::ClassType());

    // Sorted by key, because the expected list below depends on the order of the rows.
    IDataSetSourcePtr rows =
        TDataGateway::FindAll(DBFile().Conn(), TCalendar::ClassType()->GetTableName(), TqvDataSetType::dstReader,
                              QStringLiteral("*"), QStringLiteral("C_ID"));
    QStringList seen;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        auto calendar = TCalendar::Create(rows, false, false, true, true);
        ASSERT_NE(calendar->CalendarArithmetic(), nullptr);
        // The stored flag and the calendar system chosen by the GUID come from different places
        // and must agree in each row.
        EXPECT_EQ(calendar->IsGregorianCalendar(), calendar->CalendarArithmetic()->IsGregorianCalendar());
        seen << QString::number(calendar->Key()) + QLatin1Char(' ') + calendar->Name();
    }
    EXPECT_EQ(seen, QStringList({QStringLiteral("1 Gregorian"), QStringLiteral("2 Lunar")}));

    auto lunar = TCalendar::Create(2, false);
    EXPECT_EQ(lunar->CalendarGUID(), TLunarCalendar::CalendarGUID());
    // NullID asks for a new record, which gets its key only when it is saved.
    auto added = TCalendar::Create(NullID, false);
    added->SetCalendarGUID(TGUID(QStringLiteral("{00000000-0000-0000-0000-0000000000C3}")));
    added->Save();
    // Rows 1 and 2 came with the new file, so the next key is 3.
    EXPECT_EQ(added->Key(), 3);
    // The flag was never set on the new calendar, and its row reads as not Gregorian.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_IsGregorianCalendar FROM T_Calendar WHERE C_ID = 3")).toInt(), 0);
}

} // namespace
