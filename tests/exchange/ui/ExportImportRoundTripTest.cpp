// Round trips on real data files: the records of a kind are exported to CSV
// with the columns of the kind's default view, the file is imported into a new
// data file through the columns the import matches by caption, and the
// imported records, exported the same way, give the same file. Names carry
// quotes, commas, CR, LF, tabs, leading blanks, non-ASCII and astral
// characters; groups carry bars, which the folder path doubles.

#include "CSVFileReader.h"
#include "CSVFileWriter.h"
#include "ExportFieldFormatter.h"
#include "ExportableFieldInfoProvider.h"
#include "Exporter.h"
#include "ImportFieldMapping.h"
#include "ImportFieldMatchRule.h"
#include "ImportableFieldInfoProvider.h"
#include "Importer.h"

#include "Contact.h"
#include "FixtureDataFile.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "Diary.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "Event.h"
#include "Task.h"
#include "StandInInfoViewFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "DateTimeCore.h"
#include "FormatDateTime.h"
#include "qvUtils.h"
#include "qvConnection.h"
#include "qvGridViewSetting.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Texts that are hard for a CSV file.
const QStringList HardTexts = {
    QStringLiteral("Rome, \"the city\""),
    QStringLiteral("Line one\r\nLine two"),
    QStringLiteral("Bare\nLF and\rCR"),
    QStringLiteral("Tab\there"),
    QStringLiteral("   leading blanks"),
    QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC"),
    QString::fromUtf8("Astral \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"),
    QStringLiteral("\"\""),
};

// The columns a person fills in; the others are the file's own.
const QStringList UserColumns = {QStringLiteral("FullName"), QStringLiteral("Title"), QStringLiteral("Private"),
                                 QStringLiteral("Priority"), QStringLiteral("Email"), QStringLiteral("Comment"),
                                 QStringLiteral("Group"), QStringLiteral("Subject"), QStringLiteral("Location"),
                                 // the contacts page's captions
                                 QStringLiteral("Full Name"), QStringLiteral("E-mail"), QStringLiteral("Company")};

class ExportImportRoundTripTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        RegisterExportInfoHelpers();
        RegisterImportInfoHelpers();
    }
    void TearDown() override
    {
        UnregisterImportInfoHelpers();
        UnregisterExportInfoHelpers();
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }

    // Exports the kind's records to AFile; the written lines.
    QStringList Export(TInfoClass AClass, const QString& AFile)
    {
        IDataSetSourcePtr records = TXoDataGateway::FindAll(AClass->GetActualTableName(), TqvDataSetType::dstOffline,
                                                            QStringLiteral("*"), QStringLiteral("C_ID"));
        TDataSet& data = *records->DataSet();
        TGridViewSetting grid;
        grid.SetAsString(TInfoViewBaseForm::GetInfoViewForm(AClass)->GetDefaultGridViewSetting());
        TExportableFieldInfoDynArray fields;
        TExportableFieldInfoProvider(AClass->InfoTypeID()).GetExportableFieldInfos(&grid, fields);
        TExportFieldFormatter formatter(AClass->GetTableName());
        TCSVFileWriter writer(AFile);
        EXPECT_TRUE(TExporter::Execute(AClass->InfoTypeID(), AClass->ClassName(), data, nullptr, formatter, writer,
                                       fields, &grid));
        return writer.Lines();
    }

    // Imports AFile into the open data file as the wizard would map it.
    TImportResult Import(TInfoClass AClass, const QString& AFile)
    {
        auto reader = std::make_shared<TCSVFileReader>(AFile);
        QStringList header;
        for (int i = 0; i < reader->GetFieldCount(); ++i)
            header << reader->GetFieldName(i);
        TFieldNameDisplayNamePairDynArray targets;
        TImportableFieldInfoProvider(AClass->InfoTypeID()).GetImportableFields(targets);
        TImportFieldBaseMatchRule rule;
        auto mapping = std::make_shared<TImportTableDataFieldMapping>(header, rule, targets);
        // the columns a person fills; the file's own (keys, stamps, links) stay
        for (const QString& column : header)
            if (!UserColumns.contains(column))
                mapping->SetTargetFieldName(column, QString());
        return TImporter::Execute(mapping, reader, nullptr, false, NullID, AClass->InfoTypeID(),
                                  std::make_shared<TImportOriginalDataParser>(AClass->GetActualTableName()));
    }

    // Opens a new data file in place of the current one.
    void OpenNewFile(const QString& AName)
    {
        DBFile().Close({}, false, false);
        const QString path = FilePath(AName);
        MakeFixtureDataFile(path);
        DBFile().Open(path, QString());
    }

    int Count(TInfoClass AClass)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(AClass->GetActualTableName())).toInt();
    }

    // The lines with the user's columns only.
    static QStringList UserValues(const QStringList& ALines)
    {
        QList<qsizetype> keep;
        QStringList result;
        for (const QString& line : ALines) {
            QStringList values;
            TCommaTextParser::Parse(line, 0, values);
            if (keep.isEmpty())
                for (qsizetype i = 0; i < values.size(); ++i)
                    if (UserColumns.contains(values[i]))
                        keep << i;
            QStringList kept;
            for (qsizetype i : keep)
                kept << values.value(i);
            result << kept.join(QStringLiteral(" | "));
        }
        return result;
    }

    // Exports, imports into a new file and exports the imported records;
    // the records made by the test (after the fixture's AFixtureCount) are
    // compared; AMadeCount is the number the test made.
    void RoundTrip(TInfoClass AClass, int AFixtureCount, qsizetype AMadeCount = HardTexts.size())
    {
        const QString first = FilePath(QStringLiteral("%1-1.csv").arg(AClass->InfoTypePluralName()));
        const QStringList exported = Export(AClass, first);
        ASSERT_GT(exported.size(), 1);
        OpenNewFile(QStringLiteral("%1-New.cvqw").arg(AClass->InfoTypePluralName()));
        const int before = Count(AClass);
        const TImportResult result = Import(AClass, first);
        EXPECT_EQ(result.ImportedCount, exported.size() - 1);
        EXPECT_EQ(result.SkippedCount, 0);
        QStringList again = Export(AClass, FilePath(QStringLiteral("%1-2.csv").arg(AClass->InfoTypePluralName())));
        // the new file's own records come first, then the fixture's again
        again.erase(again.begin() + 1, again.begin() + 1 + before + AFixtureCount);
        QStringList expected = exported;
        expected.erase(expected.begin() + 1, expected.begin() + 1 + AFixtureCount);
        ASSERT_EQ(again.size(), AMadeCount + 1);
        // a line break inside a value comes back as CR LF
        QStringList expectedValues = UserValues(expected);
        for (QString& line : expectedValues) {
            line.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            line.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        }
        EXPECT_EQ(UserValues(again), expectedValues);
        EXPECT_GE(UserValues(exported).first().count(QLatin1Char('|')), 3);
    }
};

TEST_F(ExportImportRoundTripTest, ContactsComeBackWithTheirValuesAndGroups)
{
    const int fixture = Count(TContact::InfoClass());
    const int32_t trips = NewFolder(QStringLiteral("Trips | \"far\", away"), NullID, TContact::InfoClass()->InfoTypeID());
    const int32_t sub = NewFolder(QString::fromUtf8("\xC3\x96sterreich||x"), trips, TContact::InfoClass()->InfoTypeID());
    int i = 0;
    for (const QString& text : HardTexts)
        NewRecord(TContact::InfoClass(), text, {i++ % 2 ? trips : sub});
    RoundTrip(TContact::InfoClass(), fixture);
}

TEST_F(ExportImportRoundTripTest, NotesComeBackWithTheirValuesAndGroups)
{
    const int fixture = Count(TNote::InfoClass());
    const int32_t trips = NewFolder(QStringLiteral("Trips, \"far\" | away"));
    for (const QString& text : HardTexts)
        NewNote(text, {trips});
    RoundTrip(TNote::InfoClass(), fixture);
}

// Events and tasks keep their subjects and groups.
TEST_F(ExportImportRoundTripTest, EventsAndTasksComeBackWithTheirSubjectsAndGroups)
{
    for (TInfoClass kind : {TEvent::InfoClass(), TTask::InfoClass()}) {
        SCOPED_TRACE(kind->InfoTypePluralName().toStdString());
        if (!DBFile().Active())
            OpenNewFile(kind->InfoTypePluralName() + QStringLiteral("-Source.cvqw"));
        const int fixture = Count(kind);
        const int32_t folder = NewFolder(QStringLiteral("Plans | \"soon\", maybe"), NullID, kind->InfoTypeID());
        for (const QString& text : HardTexts)
            NewRecord(kind, text, {folder});
        RoundTrip(kind, fixture);
        DBFile().Close({}, false, false);
    }
    OpenNewFile(QStringLiteral("Last.cvqw"));
}

// The password-type records and the diary come back with their values and
// groups as the other kinds do.
TEST_F(ExportImportRoundTripTest, PasswordsAndDiaryEntriesComeBackWithTheirValuesAndGroups)
{
    for (TInfoClass kind : {TPassword::InfoClass(), TDiary::InfoClass()}) {
        SCOPED_TRACE(kind->InfoTypePluralName().toStdString());
        if (!DBFile().Active())
            OpenNewFile(kind->InfoTypePluralName() + QStringLiteral("-Source.cvqw"));
        const int fixture = Count(kind);
        const int32_t top = NewFolder(QStringLiteral("Keys | \"home\", work"), NullID, kind->InfoTypeID());
        const int32_t sub = NewFolder(QString::fromUtf8("Sch\xC3\xBCssel||b"), top, kind->InfoTypeID());
        int i = 0;
        for (const QString& text : HardTexts)
            NewRecord(kind, text, {i++ % 2 ? top : sub});
        RoundTrip(kind, fixture);
        DBFile().Close({}, false, false);
    }
    OpenNewFile(QStringLiteral("Last.cvqw"));
}

// Ten thousand notes, copied by the database from one model with numbered
// titles, come back in their order with the same values.
TEST_F(ExportImportRoundTripTest, TenThousandNotesComeBackInTheirOrder)
{
    constexpr int Made = 10000;
    const int fixture = Count(TNote::InfoClass());
    const int32_t folder = NewFolder(QStringLiteral("Bulk, \"many\" | more"));
    const int32_t model = NewNote(HardTexts.at(0), {folder});
    TqvConnectionBase& conn = *DBFile().Conn();
    const QString table = TNote::InfoClass()->GetActualTableName();
    const QString nameField = TNote::InfoClass()->GetNameFieldName();
    IDataSetSourcePtr row = conn.ExecuteQuery(QStringLiteral("SELECT * FROM %1 WHERE C_ID = %2").arg(table).arg(model),
                                              TqvDataSetType::dstReader);
    row->First();
    QStringList columns;
    QStringList values;
    for (int i = 0; i < row->DataSet()->FieldCount(); ++i) {
        const QString name = row->DataSet()->Fields()[i]->FieldName();
        QString value = name;
        if (name.compare(QLatin1String("C_ID"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral(":id");
        else if (name.compare(QLatin1String("C_GUID"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("'{' || UUID_TO_CHAR(GEN_UUID()) || '}'");
        else if (name.compare(nameField, Qt::CaseInsensitive) == 0)
            value = QStringLiteral("%1 || ' ' || CAST(:i AS VARCHAR(12))").arg(name);
        columns << name;
        values << value;
    }
    {
        TqvTransactionScope trans(conn);
        conn.ExecuteNonQuery(
            QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 2; DECLARE id INTEGER; BEGIN WHILE (i <= %1) DO BEGIN "
                           "id = GEN_ID(G_%2_ID, 1); "
                           "INSERT INTO %3 (%4) SELECT %5 FROM %3 WHERE C_ID = %6; "
                           "INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES (%7, :id, %8); "
                           "i = i + 1; END END")
                .arg(Made)
                .arg(table.mid(2), table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
                .arg(model)
                .arg(TNote::InfoClass()->InfoTypeID())
                .arg(folder));
        trans.Commit();
    }
    ASSERT_EQ(Count(TNote::InfoClass()), fixture + Made);
    RoundTrip(TNote::InfoClass(), fixture, Made);
}

// A file of one column whose one record is empty: the line of that record is
// two quotes, so it is read back as one empty value and imported as one
// record that exports the same way.
TEST_F(ExportImportRoundTripTest, ASingleEmptyValueComesBackAsOneRecord)
{
    const int32_t id = NewRecord(TContact::InfoClass(), QStringLiteral("Only a name"));
    const TExportableFieldInfoDynArray fields{{QStringLiteral("C_Company"), QStringLiteral("Company"), QString(), 100}};
    auto exportCompany = [&](const QString& AFile, int32_t AKey) {
        IDataSetSourcePtr records = TXoDataGateway::FindByWhere(
            TContact::InfoClass()->GetActualTableName(), QStringLiteral("C_ID = %1").arg(AKey),
            TqvDataSetType::dstOffline, QStringLiteral("*"));
        TExportFieldFormatter formatter(TContact::InfoClass()->GetTableName());
        TCSVFileWriter writer(AFile);
        EXPECT_TRUE(TExporter::Execute(TContact::InfoClass()->InfoTypeID(), TContact::InfoClass()->ClassName(),
                                       *records->DataSet(), nullptr, formatter, writer, fields, nullptr));
        return writer.Lines();
    };
    const QString first = FilePath(QStringLiteral("Company-1.csv"));
    EXPECT_EQ(exportCompany(first, id), (QStringList{QStringLiteral("Company"), QStringLiteral("\"\"")}));
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF" "Company\r\n\"\"\r\n"));
    file.close();

    OpenNewFile(QStringLiteral("Company-New.cvqw"));
    const int32_t last = Scalar(QStringLiteral("SELECT MAX(C_ID) FROM T_Contact")).toInt();
    const TImportResult result = Import(TContact::InfoClass(), first);
    EXPECT_EQ(result.ImportedCount, 1);
    EXPECT_EQ(result.SkippedCount, 0);
    const int32_t imported = Scalar(QStringLiteral("SELECT MAX(C_ID) FROM T_Contact")).toInt();
    ASSERT_GT(imported, last);
    EXPECT_EQ(exportCompany(FilePath(QStringLiteral("Company-2.csv")), imported),
              (QStringList{QStringLiteral("Company"), QStringLiteral("\"\"")}));
}

// The event page's own fields reach the file: an event from 09:00 to 10:00 on
// 5 March 2026 with a reminder 15 minutes before its start exports its start
// and end parts and the reminder at 08:45 on the same day, months as numbers.
TEST_F(ExportImportRoundTripTest, TheEventPagesOwnFieldsReachTheFile)
{
    const int32_t id = NewRecord(TEvent::InfoClass(), QStringLiteral("Dentist"));
    Exec({QStringLiteral("UPDATE T_Event SET C_StartTime = '2026-03-05 09:00:00', C_EndTime = '2026-03-05 10:00:00', "
                         "C_RemindType = 1, C_RemindBeforeMinutes = 15 WHERE C_ID = %1")
              .arg(id)});
    const QStringList lines = Export(TEvent::InfoClass(), FilePath(QStringLiteral("Events-Own.csv")));
    ASSERT_GE(lines.size(), 2);
    QStringList header;
    TCommaTextParser::Parse(lines.first(), 0, header);
    QStringList values;
    for (const QString& line : lines)
        if (line.contains(QLatin1String("Dentist")))
            TCommaTextParser::Parse(line, 0, values);
    // (a trailing empty value is not listed by the parser)
    ASSERT_FALSE(values.isEmpty());
    auto valueOf = [&](const QString& ACaption) { return values.value(header.indexOf(ACaption)); };
    const TXoRSStore* texts = TXoRSStore::Sole();
    TFormatSettings numeric = FormatSettings();
    numeric.ShortDateFormat = TExportFieldFormatter::NumericMonthDateFormat(numeric.ShortDateFormat);
    const QString day = DateToStr(EncodeDate(2026, 3, 5), numeric);
    auto time = [&](int AHour, int AMinute) {
        return FormatDateTime(numeric.ShortTimeFormat, EncodeTime(AHour, AMinute, 0, 0), numeric);
    };
    EXPECT_EQ(valueOf(texts->EventStartTime_Date()), day);
    EXPECT_EQ(valueOf(texts->EventStartTime_Time()), time(9, 0));
    EXPECT_EQ(valueOf(texts->EventEndTime_Date()), day);
    EXPECT_EQ(valueOf(texts->EventEndTime_Time()), time(10, 0));
    EXPECT_EQ(valueOf(texts->ReminderOnOff()), TqvUtils::BoolToLocalYesNoStr(true));
    EXPECT_EQ(valueOf(texts->ReminderDate()), day);
    EXPECT_EQ(valueOf(texts->ReminderTime()), time(8, 45));
    EXPECT_TRUE(header.contains(QStringLiteral("Recurrence")));
    EXPECT_EQ(header.indexOf(texts->EventStartTime_Date()), 0);
}

} // namespace
