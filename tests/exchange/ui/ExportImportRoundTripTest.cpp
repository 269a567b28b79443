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
#include "Note.h"
#include "Event.h"
#include "Task.h"
#include "StandInInfoViewFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "XoDataGateway.h"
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
                                 QStringLiteral("Full Name"), QStringLiteral("E-mail")};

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
    // compared.
    void RoundTrip(TInfoClass AClass, int AFixtureCount)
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
        ASSERT_EQ(again.size(), HardTexts.size() + 1);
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

} // namespace
