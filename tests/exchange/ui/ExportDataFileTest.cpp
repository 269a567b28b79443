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

constexpr int32_t ContactKind = 1;

// The contacts of the fixture file exported with the registered helper: the
// group column reads each record's folder link and the kind's folders from the
// file itself.
class ExportDataFileTest : public TFixtureFileTest {
protected:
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
    const int32_t moved = Scalar(QStringLiteral("SELECT MIN(C_InfoID) FROM T_InfoFolder WHERE C_InfoTypeID = 1")).toInt();
    Exec({QStringLiteral("UPDATE T_InfoFolder SET C_FolderID = %1 WHERE C_InfoTypeID = 1 AND C_InfoID = %2")
              .arg(colleagues)
              .arg(moved)});

    IDataSetSourcePtr contacts = TXoDataGateway::FindAll(TContact::ClassType()->GetActualTableName(),
                                                         TqvDataSetType::dstOffline, QStringLiteral("*"),
                                                         QStringLiteral("C_ID"));
    const TExportableFieldInfoDynArray fields{
        {QStringLiteral("C_ID"), QStringLiteral("Key"), QString(), 10},
        {QStringLiteral("C_FolderID"), QStringLiteral("Group"), QString(), 0}};
    const QString file = FilePath(QStringLiteral("Contacts.csv"));
    TExportFieldFormatter formatter(TContact::ClassType()->GetTableName());
    TCSVFileWriter writer(file);
    ASSERT_TRUE(TExporter::Execute(ContactKind, QStringLiteral("TContact"), *contacts->DataSet(), nullptr, formatter,
                                   writer, fields, nullptr));

    QStringList expected{QStringLiteral("Key,Group")};
    for (contacts->First(); !contacts->Eof(); contacts->Next()) {
        const int32_t id = contacts->FieldByName(QStringLiteral("C_ID")).AsInteger();
        expected.append(QStringLiteral("%1,%2").arg(id).arg(
            id == moved ? QStringLiteral("Work|colleagues") : QStringLiteral("\"Default Group\"")));
    }
    ASSERT_GT(expected.size(), 2);
    EXPECT_EQ(writer.Lines(), expected);
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(ExportDataFileTest, RecurrenceColumnDescribesEachEventsRecurrence)
{
    // One event repeats daily from its start.
    const int32_t daily = Scalar(QStringLiteral("SELECT MIN(C_ID) FROM T_Event")).toInt();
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
        const QString text =
            dynamic_cast<TEvent&>(*event).CreateRecurrenceInfo()->GetDescriptionOfRecurrenceInfo();
        if (id == daily)
            dailyText = text;
        expected.append(TCSVFileWriter::CSVLine({QString::number(id), text}));
    }
    EXPECT_FALSE(dailyText.isEmpty());
    EXPECT_EQ(writer.Lines(), expected);
}

} // namespace
