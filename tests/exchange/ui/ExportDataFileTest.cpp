/*
 * Exports contacts and events of the fixture database to CSV and compares the written lines with
 * expected ones. Each test first changes a few rows by SQL, then loads the table as an offline
 * data set ordered by C_ID, runs TExporter with a field formatter and a CSV writer, and reads the
 * result from the writer's Lines. The SQL has to come before the load, since the data set holds
 * the rows as they were when fetched. The order by C_ID fixes which line belongs to which record.
 */
#include "CSVFileWriter.h"
#include "ExportFieldFormatter.h"
#include "Exporter.h"

#include "Contact.h"
#include "Event.h"
#include "FixtureFileTest.h"
#include "Folder.h"
#include "RecordsRegistration.h"
#include "RecurrenceInfo.h"
#include "XoDBFileTestSupport.h"
#include "XoDataGateway.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The SQL texts below write the same number out as C_InfoTypeID = 1, so the two have to change
// together.
constexpr int32_t ContactKind = 1;

// The contacts of the fixture file exported with the registered helper: the
// group column reads each record's folder link and the kind's folders from the
// file itself.
class ExportDataFileTest : public TFixtureFileTest {
protected:
    // The helpers are registered once the base fixture stands and are removed before it goes down,
    // in the reverse order.
    void SetUp() override
    {
        TFixtureFileTest::SetUp();
        RegisterExportInfoHelpers();
    }
    void TearDown() override
    {
        UnregisterExportInfoHelpers();
        TFixtureFileTest::TearDown();
    }
};

TEST_F(ExportDataFileTest, GroupColumnHoldsTheFolderPathsOfTheFile)
{
    // One contact moves to "colleagues" below "Work".
    const int32_t colleagues =
        Scalar(QStringLiteral("SELECT C_ID FROM T_Folder WHERE C_InfoTypeID = 1 AND C_Name = 'colleagues'")).toInt();
    // Takes the lowest contact id that has a folder link. The update then changes every link of
    // that contact, so no link to its former folder is left to show up in the column.
    const int32_t moved = Scalar(QStringLiteral("SELECT MIN(C_InfoID) FROM T_InfoFolder WHERE C_InfoTypeID = 1")).toInt();
    Exec({QStringLiteral("UPDATE T_InfoFolder SET C_FolderID = %1 WHERE C_InfoTypeID = 1 AND C_InfoID = %2")
              .arg(colleagues)
              .arg(moved)});

    IDataSetSourcePtr contacts = TXoDataGateway::FindAll(TContact::ClassType()->GetActualTableName(),
                                                         TqvDataSetType::dstOffline, QStringLiteral("*"),
                                                         QStringLiteral("C_ID"));
    // The second text of each entry becomes the column heading, as the expected first line
    // "Key,Group" shows.
    const TExportableFieldInfoDynArray fields{
        {QStringLiteral("C_ID"), QStringLiteral("Key"), QString(), 10},
        {QStringLiteral("C_FolderID"), QStringLiteral("Group"), QString(), 0}};
    const QString file = FilePath(QStringLiteral("Contacts.csv"));
    TExportFieldFormatter formatter(TContact::ClassType()->GetTableName());
    TCSVFileWriter writer(file);
    ASSERT_TRUE(TExporter::Execute(ContactKind, QStringLiteral("TContact"), *contacts->DataSet(), nullptr, formatter,
                                   writer, fields, nullptr));

    QStringList expected{QStringLiteral("Key,Group")};
    // First() rewinds the data set, so the loop does not depend on where the export left it.
    for (contacts->First(); !contacts->Eof(); contacts->Next()) {
        const int32_t id = contacts->FieldByName(QStringLiteral("C_ID")).AsInteger();
        // The path's parts are joined by "|". The quotes around Default Group belong to the
        // expected line: the name holds a space and is written quoted, while Work|colleagues has
        // none and stays bare.
        expected.append(QStringLiteral("%1,%2").arg(id).arg(
            id == moved ? QStringLiteral("Work|colleagues") : QStringLiteral("\"Default Group\"")));
    }
    // More than two lines means the heading and at least two contacts, so both the moved one and
    // one left in its folder are covered.
    ASSERT_GT(expected.size(), 2);
    EXPECT_EQ(writer.Lines(), expected);
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(ExportDataFileTest, RecurrenceColumnDescribesEachEventsRecurrence)
{
    // One event repeats daily from its start.
    const int32_t daily = Scalar(QStringLiteral("SELECT MIN(C_ID) FROM T_Event")).toInt();
    // The cast drops the time of day, so the recurrence starts on the day of the event's own
    // start.
    Exec({QStringLiteral("UPDATE T_Event SET C_RecurrencePattern = 1, C_RecurrenceFrequency = 1, "
                         "C_RecurrenceStartDate = CAST(C_StartTime AS DATE) WHERE C_ID = %1")
              .arg(daily)});

    IDataSetSourcePtr events = TXoDataGateway::FindAll(TEvent::ClassType()->GetActualTableName(),
                                                       TqvDataSetType::dstOffline, QStringLiteral("*"),
                                                       QStringLiteral("C_ID"));
    const TExportableFieldInfoDynArray fields{
        {QStringLiteral("C_ID"), QStringLiteral("Key"), QString(), 10},
        {QStringLiteral("C_RecurrencePattern"), QStringLiteral("Recurrence"), QString(), 0}};
    TExportFieldFormatter formatter(TEvent::ClassType()->GetTableName());
    TCSVFileWriter writer(FilePath(QStringLiteral("Events.csv")));
    ASSERT_TRUE(TExporter::Execute(2, QStringLiteral("TEvent"), *events->DataSet(), nullptr, formatter, writer,
                                   fields, nullptr));

    QStringList expected{QStringLiteral("Key,Recurrence")};
    QString dailyText;
    for (events->First(); !events->Eof(); events->Next()) {
        const int32_t id = events->FieldByName(QStringLiteral("C_ID")).AsInteger();
        const auto event = TEvent::Create(id, false);
        // The expected text comes from the event record itself, so the test checks that the column
        // agrees with the record without repeating the wording.
        const QString text =
            dynamic_cast<TEvent&>(*event).CreateRecurrenceInfo()->GetDescriptionOfRecurrenceInfo();
        if (id == daily)
            dailyText = text;
        // CSVLine applies the writer's own quoting, which a description with spaces or commas
        // needs to match.
        expected.append(TCSVFileWriter::CSVLine({QString::number(id), text}));
    }
    // If the update had no effect, both sides could be equally empty and still agree; this rules
    // that out.
    EXPECT_FALSE(dailyText.isEmpty());
    EXPECT_EQ(writer.Lines(), expected);
}

} // namespace

namespace {

// Adds nothing to the fixture; it gives the test below a suite name of its own.
class ExportUsersTest : public ExportDataFileTest {};

} // namespace

TEST_F(ExportUsersTest, CreatorAndModifierColumnsHoldTheUsersNamesAsTheListShowsThem)
{
    // One user for each case: active with a full name, active with an empty one, and inactive with
    // a full name. Their ids must not be taken in the fixture file already.
    Exec({QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_FullName, C_Active, C_Super, C_ReadOnly, C_CanEditFolder, "
                         "C_CanEditLabelType, C_Rights, C_Level) VALUES (71, 'ann', 'Ann Lee', 1, 0, 0, 1, 1, 0, 0)"),
          QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_FullName, C_Active, C_Super, C_ReadOnly, C_CanEditFolder, "
                         "C_CanEditLabelType, C_Rights, C_Level) VALUES (72, 'bob', '', 1, 0, 0, 1, 1, 0, 0)"),
          QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_FullName, C_Active, C_Super, C_ReadOnly, C_CanEditFolder, "
                         "C_CanEditLabelType, C_Rights, C_Level) VALUES (73, 'gone', 'Gone User', 0, 0, 0, 1, 1, 0, 0)")});
    const int32_t first = Scalar(QStringLiteral("SELECT MIN(C_ID) FROM T_Contact")).toInt();
    const int32_t second = Scalar(QStringLiteral("SELECT MIN(C_ID) FROM T_Contact WHERE C_ID > %1").arg(first)).toInt();
    Exec({QStringLiteral("UPDATE T_Contact SET C_Creator = 71, C_Modifier = 72 WHERE C_ID = %1").arg(first),
          QStringLiteral("UPDATE T_Contact SET C_Creator = 72, C_Modifier = 73 WHERE C_ID = %1").arg(second)});
    IDataSetSourcePtr contacts =
        TXoDataGateway::FindAll(TContact::ClassType()->GetActualTableName(), TqvDataSetType::dstOffline,
                                QStringLiteral("*"), QStringLiteral("C_ID"));
    const TExportableFieldInfoDynArray fields{{QStringLiteral("C_ID"), QStringLiteral("Key"), QString(), 10},
                                              {QStringLiteral("C_Creator"), QStringLiteral("Creator"), QString(), 10},
                                              {QStringLiteral("C_Modifier"), QStringLiteral("Modifier"), QString(), 10}};
    TExportFieldFormatter formatter(TContact::ClassType()->GetTableName());
    TCSVFileWriter writer(FilePath(QStringLiteral("Creators.csv")));
    ASSERT_TRUE(TExporter::Execute(ContactKind, QStringLiteral("TContact"), *contacts->DataSet(), nullptr, formatter,
                                   writer, fields, nullptr));
    const QStringList lines = writer.Lines();
    // Stops the test before at(1) and at(2) would reach past the end of a shorter list.
    ASSERT_GE(lines.size(), 3);
    // The full name, else the login name; a user the list does not name (no
    // longer active) keeps its number there, and here.
    EXPECT_EQ(lines.at(1), QStringLiteral("%1,\"Ann Lee\",bob").arg(first));
    // Creator 72 has no full name and shows as bob; modifier 73 is inactive, so the number stands
    // although the user has a full name.
    EXPECT_EQ(lines.at(2), QStringLiteral("%1,bob,73").arg(second));
}
