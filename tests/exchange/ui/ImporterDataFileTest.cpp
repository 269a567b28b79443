/*
 * Drives the importer end to end against real data files and checks what it leaves in the tables.
 * A test describes a source file as a header and rows, and a mapping from column names to target
 * fields; both go to TImporter::Execute with a kind and a view name, and the test then reads the
 * tables back with SQL and looks at the counts in the result. Most tests share one fixture with a
 * fresh fixture file; the last one logs in to a multi-user file as a user with fewer rights. The
 * import helpers must be registered before an import runs and are unregistered before the base
 * fixture is torn down.
 */
#include "Importer.h"

#include "ImportFieldMapping.h"

#include "ContactTypes.h"
#include "DateTimeCore.h"
#include "DiaryTypes.h"
#include "Exception.h"
#include "FixtureFileTest.h"
#include "Folder.h"
#include "FormatSettings.h"
#include "InfoTypes.h"
#include "LunarCalendar.h"
#include "MultiUserTestSupport.h"
#include "Options.h"
#include "PasswordObject.h"
#include "RecordsRegistration.h"
#include "UserRightsRecord.h"
#include "XoDBFileTestSupport.h"
#include "XoDataGateway.h"
#include "qvTypes.h"
#include "qvUtils.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>

namespace {

// This number is also the C_InfoTypeID of contact folders and folder links. The SQL in these tests
// writes it as a plain 1, so a change here has to be made there too.
constexpr int32_t ContactKind = 1;
constexpr int32_t EventKind = 2;
constexpr int32_t TaskKind = 3;
constexpr int32_t DiaryKind = 4;
constexpr int32_t PasswordKind = 7;

// The records of a file as a table of values under a header.
class TTableProvider : public IImportDataProvider {
public:
    // Rows are not checked against the header. A row may be shorter than the header, and
    // GetFieldValue fills the gap.
    TTableProvider(QStringList AHeader, QList<QVariantList> ARows) : FHeader(std::move(AHeader)), FRows(std::move(ARows)) {}
    int GetFieldCount() const override { return int(FHeader.size()); }
    QString GetFieldName(int AIndex) const override { return FHeader.value(AIndex); }
    int GetRecordCount() const override { return int(FRows.size()); }
    void First() override { FRow = 0; }
    // An empty table is at its end at once, since 0 >= 0. With two rows the cursor stands on 0 and
    // 1, and Eof turns true when Next has moved it to 2.
    bool Eof() const override { return FRow >= FRows.size(); }
    void Next() override { ++FRow; }
    QVariant GetFieldValue(int AFieldIndex) const override
    {
        // The cursor must stand on a row: at() does no bounds handling of its own, so a caller
        // asks Eof first.
        const QVariantList& row = FRows.at(FRow);
        // A column the row does not reach reads as an empty string, not as an invalid variant,
        // much like a line of a text file that stops early. The event rows with six values under
        // seven headings rely on this for Place.
        return AFieldIndex < row.size() ? row.at(AFieldIndex) : QVariant(QString());
    }
    // The rows are given as ready values and nothing is parsed, so no record can be malformed
    // here.
    int GetMalformedRecordCount() const override { return 0; }

private:
    QStringList FHeader;
    QList<QVariantList> FRows;
    qsizetype FRow = 0;
};

// Each column's target as given.
class TFixedMapping : public IImportFieldMapping {
public:
    explicit TFixedMapping(QHash<QString, QString> ATargets) : FTargets(std::move(ATargets)) {}
    // A column without an entry gives an empty target name, the same answer as a column mapped to
    // an empty string. An importer therefore sees both as a column without a target.
    QString GetTargetFieldName(const QString& ASourceFieldName) const override { return FTargets.value(ASourceFieldName); }
    void SetTargetFieldName(const QString& ASourceFieldName, const QString& ATargetFieldName) override
    {
        // Inserting replaces an earlier target of the same column; a source column has one target
        // at a time, while several columns may share a target.
        FTargets.insert(ASourceFieldName, ATargetFieldName);
    }

private:
    QHash<QString, QString> FTargets;
};

// The fixture data file open, the record model and the import helpers registered.
class ImporterDataFileTest : public TFixtureFileTest {
protected:
    // The base opens the data file first and the helpers are registered on top of it; TearDown
    // goes the opposite way.
    void SetUp() override
    {
        TFixtureFileTest::SetUp();
        RegisterImportInfoHelpers();
    }
    void TearDown() override
    {
        UnregisterImportInfoHelpers();
        TFixtureFileTest::TearDown();
    }

    // Runs one import with a mapping, provider and parser made for this call alone, so two imports
    // in a test share nothing but the data file and the program's settings. ATable names the view
    // handed to the parser (such as V_Contact) and must suit AKind; nothing here checks that the
    // two belong together.
    TImportResult Import(int32_t AKind, const QString& ATable, const QHash<QString, QString>& ATargets,
                         const QStringList& AHeader, const QList<QVariantList>& ARows, bool APrivate = false,
                         const TOnProgressEvent& AOnProgress = nullptr, int32_t AFolderID = NullID)
    {
        return TImporter::Execute(std::make_shared<TFixedMapping>(ATargets),
                                  std::make_shared<TTableProvider>(AHeader, ARows), AOnProgress, APrivate, AFolderID,
                                  AKind, std::make_shared<TImportOriginalDataParser>(ATable));
    }
    // Meant for queries with a single number. A null or a text that is no number comes out as 0,
    // so a zero expected from it should come from a COUNT.
    int Count(const QString& ASQL) { return Scalar(ASQL).toInt(); }
    // The path of the folder a contact named so is linked to.
    QString FolderPathOf(const QString& AFullName)
    {
        // The name is put into the SQL text as it is, so it must hold no quote mark, and it should
        // be unique among the contacts for the answer to be definite. A contact without a folder
        // link gives folder 0.
        const int32_t folder = Scalar(QStringLiteral("SELECT f.C_FolderID FROM T_InfoFolder f JOIN T_Contact c ON "
                                                     "c.C_ID = f.C_InfoID WHERE f.C_InfoTypeID = 1 AND c.C_FullName = '%1'")
                                          .arg(AFullName))
                                   .toInt();
        // The path is built by the export's own helper from the contact folders. Expected values
        // therefore use its notation: a single bar between levels and a doubled bar for a bar
        // inside a name.
        IDataSetSourcePtr groups = TFolderGateway::FindAllByInfoTypeID(ContactKind, TqvDataSetType::dstOffline);
        return TExportInfoHelper::FolderPath(*groups->DataSet(), folder);
    }
    // Rows of the tables an import writes.
    QList<int> Totals()
    {
        // Callers pick the counts by position: 0 contacts, 1 events, 2 folders, 3 folder links, 4
        // reminders, 5 links between contacts and events. A new table belongs at the end, or the
        // indexes in the tests shift.
        return {Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact")), Count(QStringLiteral("SELECT COUNT(*) FROM T_Event")),
                Count(QStringLiteral("SELECT COUNT(*) FROM T_Folder")),
                Count(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder")),
                Count(QStringLiteral("SELECT COUNT(*) FROM T_Reminder")),
                Count(QStringLiteral("SELECT COUNT(*) FROM T_ContactEvent"))};
    }
};

// Shared by the folder, cancel and unknown kind tests and by the multi-user test at the end, which
// all use the headings Name and Group.
const QHash<QString, QString> ContactTargets{{QStringLiteral("Name"), QStringLiteral("C_FullName")},
                                             {QStringLiteral("Group"), QStringLiteral("C_FolderID")}};

// Folder names are matched without regard to case or to blanks around a part, and missing levels
// are created. The rows go through one import in this order, which matters: "Work | clients" must
// find the Clients folder that an earlier row of the same import made.
TEST_F(ImporterDataFileTest, FolderPathsAreFoundOrCreated)
{
    // Counted before the import, as the fixture file brings folders of its own. The check at the
    // end looks only at the difference.
    const int foldersBefore = Count(QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_InfoTypeID = 1"));
    // Path shows the spelling of the stored folder, not that of the file: "work|COLLEAGUES" comes
    // back as "Work|colleagues". In "Pipes||Tubes|Inner" the doubled bar stays in the name, so two
    // levels result, not three. In "Shallow| |Lost" the blank part stops the path, and Lost is
    // never created.
    const struct {
        const char* Name;
        const char* Group;
        const char* Path; // as the export writes it back
    } cases[] = {
        {"Existing", "Work", "Work"},
        {"Existing child, other case", "work|COLLEAGUES", "Work|colleagues"},
        {"New under existing", "Work|Clients", "Work|Clients"},
        {"Same new path again", "Work | clients", "Work|Clients"},
        {"Bar in a name", "Pipes||Tubes|Inner", "Pipes||Tubes|Inner"},
        {"Default name", "dEFAULT gROUP", "Default Group"},
        {"Empty path", "", "Default Group"},
        {"Doubled bar at the end", "Deep||", "Deep||"},
        {"Empty part ends the path", "Shallow| |Lost", "Shallow"},
    };
    QList<QVariantList> rows;
    for (const auto& c : cases)
        rows.append({QString::fromUtf8(c.Name), QString::fromUtf8(c.Group)});
    const TImportResult result =
        Import(ContactKind, QStringLiteral("V_Contact"), ContactTargets, {QStringLiteral("Name"), QStringLiteral("Group")}, rows);
    // An empty or broken off path is no reason to skip a record: all nine cases come in.
    EXPECT_EQ(result.ImportedCount, int(std::size(cases)));
    EXPECT_EQ(result.SkippedCount, 0);
    EXPECT_FALSE(result.Cancelled);
    for (const auto& c : cases)
        EXPECT_EQ(FolderPathOf(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Path)) << c.Name;
    // Clients, Pipes|Tubes, Inner, "Deep|" and Shallow.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_InfoTypeID = 1")), foldersBefore + 5);
}

TEST_F(ImporterDataFileTest, NewRecordsFollowAnOptionChangedBetweenTwoImports)
{
    // The settings are read once per import: a change made between two
    // imports reaches the records of the second.
    TOptions* options = TOptions::Sole();
    // The test changes a stored option and needs a real file behind it. With options held in
    // memory it would not show that the file is read again.
    ASSERT_FALSE(options->InMemory()) << "the options are read from their file";
    // The marker text stands for a missing key, which keeps that case apart from a key that is
    // there with an empty value.
    const QString countryBefore = options->IniFile().ReadString(QStringLiteral("Contact"), QStringLiteral("DefaultCountry"),
                                                                QStringLiteral("<none>"));
    // The options object is shared by the whole process. A destructor puts the country back even
    // when an ASSERT leaves the test early, so later tests do not inherit Sylvania.
    struct TRestore {
        TOptions* Options;
        QString Country;
        ~TRestore()
        {
            // If there was no key before, it is deleted instead of being written back, so the file
            // ends up without the key again.
            if (Country == QLatin1String("<none>"))
                Options->IniFile().DeleteKey(QStringLiteral("Contact"), QStringLiteral("DefaultCountry"));
            else
                Options->SetDefaultCountry(Country);
        }
    } restore{options, countryBefore};
    const QStringList header{QStringLiteral("Name")};
    const QHash<QString, QString> targets{{QStringLiteral("Name"), QStringLiteral("C_FullName")}};
    // Reads both country columns in one go. In SQL a null on either side makes the joined value
    // null, which arrives here as an empty text, so a match such as "Freedonia/Freedonia" proves
    // that both columns were filled.
    auto countryOf = [this](const char* AName) {
        return Scalar(QStringLiteral("SELECT C_HomeCountry || '/' || C_BusinessCountry FROM T_Contact WHERE C_FullName = '%1'")
                          .arg(QLatin1String(AName)))
            .toString();
    };

    options->SetDefaultCountry(QStringLiteral("Freedonia"));
    // Two records in the first run show that the default reaches more than the first record of an
    // import.
    ASSERT_EQ(Import(ContactKind, QStringLiteral("V_Contact"), targets, header,
                     {{QStringLiteral("First run A")}, {QStringLiteral("First run B")}})
                  .ImportedCount,
              2);
    options->SetDefaultCountry(QStringLiteral("Sylvania"));
    ASSERT_EQ(Import(ContactKind, QStringLiteral("V_Contact"), targets, header, {{QStringLiteral("Second run")}})
                  .ImportedCount,
              1);
    // Checked after the second import as well, so this also shows that changing the option leaves
    // contacts already stored alone.
    EXPECT_EQ(countryOf("First run A"), QStringLiteral("Freedonia/Freedonia"));
    EXPECT_EQ(countryOf("First run B"), QStringLiteral("Freedonia/Freedonia"));
    EXPECT_EQ(countryOf("Second run"), QStringLiteral("Sylvania/Sylvania"));
}

// Covers what happens between a column and its field: two columns aimed at one field are joined, a
// number out of range gets a default, and columns that have no usable target do no harm to the
// record.
TEST_F(ImporterDataFileTest, ColumnsBecomeFieldsByTheirTypes)
{
    // Both street columns aim at C_HomeStreet. C_NoSuchColumn is no field of a contact and the
    // last entry has no target at all; the records must come in all the same.
    const QHash<QString, QString> targets{{QStringLiteral("Name"), QStringLiteral("C_FullName")},
                                          {QStringLiteral("Street 1"), QStringLiteral("C_HomeStreet")},
                                          {QStringLiteral("Street 2"), QStringLiteral("C_HomeStreet")},
                                          {QStringLiteral("Made by"), QStringLiteral("C_Creator")},
                                          {QStringLiteral("Priority"), QStringLiteral("C_Priority")},
                                          {QStringLiteral("Unknown"), QStringLiteral("C_NoSuchColumn")},
                                          {QStringLiteral("Ignored"), QString()}};
    // The order differs from that of the targets on purpose of the lookup by name: Priority stands
    // last, behind the unknown and the ignored column, so a value read from a shifted position
    // would show.
    const QStringList header{QStringLiteral("Name"), QStringLiteral("Street 1"), QStringLiteral("Street 2"),
                             QStringLiteral("Made by"), QStringLiteral("Unknown"), QStringLiteral("Ignored"),
                             QStringLiteral("Priority")};
    // Street is the expected join: "1 Harbour Road" and "Flat 2" give two lines with a CR LF
    // between them, while an empty half adds neither text nor a line break. Priority 4 is stored
    // as it is; 9 and -3 both end up as 2.
    const struct {
        const char* Name;
        const char* Street1;
        const char* Street2;
        const char* Street;
        const char* Priority;
        int StoredPriority;
    } cases[] = {{"Two lines", "1 Harbour Road", "Flat 2", "1 Harbour Road\r\nFlat 2", "4", 4},
                 {"Second empty", "1 Harbour Road", "", "1 Harbour Road", "9", 2},
                 {"First empty", "", "Flat 2", "Flat 2", "-3", 2}};
    QList<QVariantList> rows;
    for (const auto& c : cases)
        rows.append({QString::fromUtf8(c.Name), QString::fromUtf8(c.Street1), QString::fromUtf8(c.Street2),
                     QStringLiteral("999"), QStringLiteral("x"), QStringLiteral("y"), QString::fromUtf8(c.Priority)});
    const TImportResult result = Import(ContactKind, QStringLiteral("V_Contact"), targets, header, rows);
    EXPECT_EQ(result.ImportedCount, 3);
    for (const auto& c : cases) {
        EXPECT_EQ(Scalar(QStringLiteral("SELECT C_HomeStreet FROM T_Contact WHERE C_FullName = '%1'").arg(c.Name)).toString(),
                  QString::fromUtf8(c.Street))
            << c.Name;
        // The file says 999 in a column mapped to C_Creator. The creator of a record is not taken
        // from the file, whatever the mapping says.
        EXPECT_NE(Scalar(QStringLiteral("SELECT C_Creator FROM T_Contact WHERE C_FullName = '%1'").arg(c.Name)).toInt(), 999);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Priority FROM T_Contact WHERE C_FullName = '%1'").arg(c.Name)).toInt(),
                  c.StoredPriority)
            << c.Name;
        // Without a folder column a record goes to the kind's default folder.
        EXPECT_EQ(FolderPathOf(QString::fromUtf8(c.Name)), QStringLiteral("Default Group")) << c.Name;
    }
}

TEST_F(ImporterDataFileTest, BirthdayRemindersMakeOneEventAndRowsPerUser)
{
    // A public birthday event reminds each active user, so the expected number of reminder rows
    // depends on the users in the fixture file.
    const int users = Count(QStringLiteral("SELECT COUNT(*) FROM T_User WHERE C_Active = 1"));
    // Without an active user the public case would expect no reminder rows and prove nothing.
    ASSERT_GE(users, 1);
    const QHash<QString, QString> targets{{QStringLiteral("Name"), QStringLiteral("C_FullName")},
                                          {QStringLiteral("Birthday"), QStringLiteral("C_Birthday")},
                                          {QStringLiteral("Remind"), QStringLiteral("C_RemindBirthday")}};
    const QStringList header{QStringLiteral("Name"), QStringLiteral("Birthday"), QStringLiteral("Remind")};
    for (const bool isPrivate : {false, true}) {
        const QString name = isPrivate ? QStringLiteral("Private one") : QStringLiteral("Public one");
        // Taken anew in each round, since the contact, event and reminders of the public round are
        // still there when the private one starts.
        const QList<int> before = Totals();
        const TImportResult result = Import(ContactKind, QStringLiteral("V_Contact"), targets, header,
                                            {{name, QDate(1980, 6, 1), QStringLiteral("Yes")}}, isPrivate);
        ASSERT_EQ(result.ImportedCount, 1) << isPrivate;
        const QList<int> after = Totals();
        EXPECT_EQ(after[0], before[0] + 1);
        EXPECT_EQ(after[1], before[1] + 1) << "one birthday event";
        EXPECT_EQ(after[5], before[5] + 1) << "linked to its contact";
        // With three active users, for example, the public contact adds three reminder rows and
        // the private one a single row, although each makes just one event.
        EXPECT_EQ(after[4], before[4] + (isPrivate ? 1 : users)) << isPrivate;
    }
}

// An import is all or nothing when the user stops it, wherever that happens: before the first
// record, in the middle, or after the last one.
TEST_F(ImporterDataFileTest, CancelLeavesNothingBehind)
{
    const QList<int> before = Totals();
    QList<QVariantList> rows;
    // Each row names a folder of its own below Cancel, so the folders made on the way have to
    // vanish along with the contacts and their links.
    for (int i = 0; i < 5; ++i)
        rows.append({QStringLiteral("Cancelled %1").arg(i), QStringLiteral("Cancel|Path %1").arg(i)});
    // The value 5 is the interesting one: all five records have been handled by then, and still
    // nothing may stay.
    for (const int cancelAt : {0, 3, 5}) {
        QList<int> positions;
        const TImportResult result = Import(
            ContactKind, QStringLiteral("V_Contact"), ContactTargets, {QStringLiteral("Name"), QStringLiteral("Group")},
            rows, false, [&](int APosition, int AMax, bool& AAbort) {
                EXPECT_EQ(AMax, 5);
                positions.append(APosition);
                // The second condition holds only if a call came for each position before. For 3
                // the list is 0, 1, 2, 3, and its size 4 is greater than 3. At 5 the abort comes
                // with the first of the two calls that report 5.
                AAbort = APosition == cancelAt && positions.size() > cancelAt;
            });
        EXPECT_TRUE(result.Cancelled) << cancelAt;
        EXPECT_EQ(Totals(), before) << cancelAt;
        // No further progress call may follow the one that asked to stop.
        EXPECT_EQ(positions.last(), cancelAt);
    }
    // Run whole, progress goes 0, 1..5, then the count once more.
    QList<int> positions;
    Import(ContactKind, QStringLiteral("V_Contact"), ContactTargets, {QStringLiteral("Name"), QStringLiteral("Group")},
           rows, false, [&](int APosition, int, bool&) { positions.append(APosition); });
    EXPECT_EQ(positions, (QList<int>{0, 1, 2, 3, 4, 5, 5}));
}

// A record is saved as a whole or not at all, while the records around it go on. The database
// itself is made to refuse two of the four events, one at its own row and one later at its
// reminder.
TEST_F(ImporterDataFileTest, FailingRecordIsSkippedWholeAndCounted)
{
    // One event's row is refused; a reminder row of another fails after the
    // event's row was written.
    Exec({QStringLiteral("CREATE EXCEPTION E_ImportTest 'refused'")});
    // The first trigger hits Boom, whose event row is already written when its reminder is
    // refused, so that row has to be taken back. The second hits Bang at the event row itself;
    // that record asks for no reminder.
    Exec({QStringLiteral("CREATE TRIGGER TR_ImportTest FOR T_Reminder BEFORE INSERT AS BEGIN "
                         "IF (NEW.C_Subject = 'Boom') THEN EXCEPTION E_ImportTest; END"),
          QStringLiteral("CREATE TRIGGER TR_ImportTest2 FOR T_Event BEFORE INSERT AS BEGIN "
                         "IF (NEW.C_Subject = 'Bang') THEN EXCEPTION E_ImportTest; END")});
    const QHash<QString, QString> targets{{QStringLiteral("Subject"), QStringLiteral("C_Subject")},
                                          {QStringLiteral("Start"), QStringLiteral("C_StartTime")},
                                          {QStringLiteral("End"), QStringLiteral("C_EndTime")},
                                          {QStringLiteral("Remind"), QStringLiteral("C_RemindType")},
                                          {QStringLiteral("Before"), QStringLiteral("C_RemindBeforeMinutes")},
                                          {QStringLiteral("Group"), QStringLiteral("C_FolderID")},
                                          {QStringLiteral("Place"), QStringLiteral("C_Place")}};
    // The start must lie ahead: an event in the past gets no reminder rows, and then the trigger
    // on T_Reminder would not fire for Boom.
    const QDateTime start = QDateTime::currentDateTime().addDays(10);
    // With a folder column each record creates its folders; without one it
    // writes only what its save writes.
    for (const bool withFolders : {true, false}) {
        SCOPED_TRACE(withFolders ? "with a folder column" : "without a folder column");
        // The records of the first round stay in the file, so the second one measures from its own
        // starting point.
        const QList<int> before = Totals();
        QStringList header{QStringLiteral("Subject"), QStringLiteral("Start"),  QStringLiteral("End"),
                           QStringLiteral("Remind"),  QStringLiteral("Before"), QStringLiteral("Group"),
                           QStringLiteral("Place")};
        // Fine and Also fine share Trips, with the two refused records between them. Both refused
        // records name Blast.
        QList<QVariantList> rows{
            {QStringLiteral("Fine"), start, start.addSecs(3600), QStringLiteral("1"), QStringLiteral("15"),
             QStringLiteral("Trips")},
            {QStringLiteral("Boom"), start, start.addSecs(3600), QStringLiteral("1"), QStringLiteral("15"),
             QStringLiteral("Blast")},
            {QStringLiteral("Bang"), start, start, QStringLiteral("0"), QString(), QStringLiteral("Blast")},
            {QStringLiteral("Also fine"), start, start.addSecs(60), QStringLiteral("0"), QString(),
             QStringLiteral("Trips")}};
        if (!withFolders) {
            // Index 5 is Group. It is taken out of the header and of each row alike, which keeps
            // the other values under their headings.
            header.removeAt(5);
            for (QVariantList& row : rows)
                row.removeAt(5);
        }
        const TImportResult result = Import(EventKind, QStringLiteral("V_Event"), targets, header, rows);
        EXPECT_EQ(result.ImportedCount, 2);
        EXPECT_EQ(result.SkippedCount, 2);
        const QList<int> after = Totals();
        EXPECT_EQ(after[1], before[1] + 2);
        // With the column, Trips is created once by Fine and found again by Also fine, which makes
        // one new folder for two records. Without it no folder is named and none is made.
        EXPECT_EQ(after[2], before[2] + (withFolders ? 1 : 0)) << "only the folder of a record that came in stays";
        // Holds in both rounds: without a folder column the two events are still linked to a
        // folder, the default one.
        EXPECT_EQ(after[3], before[3] + 2) << "a folder link per imported record";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Event WHERE C_Subject IN ('Boom', 'Bang')")), 0);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_Name = 'Blast'")), 0);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Reminder WHERE C_Subject = 'Boom'")), 0);
        EXPECT_GE(Count(QStringLiteral("SELECT COUNT(*) FROM T_Reminder WHERE C_Subject = 'Fine'")), 1);
    }
}

// A column value as the data file holds it, as text ("" for null).
QString Stored(const QVariant& AValue)
{
    // This comes first, as a null column may still carry the type double and would otherwise be
    // read as a date.
    if (AValue.isNull())
        return QString();
    // Date columns arrive as a floating point day number and are turned into text to the minute.
    // Do not pass a column here that holds a plain fractional number: it would be read as a date
    // too.
    if (AValue.typeId() == QMetaType::Double)
        return DateTimeToQDateTime(AValue.toDouble()).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return AValue.toString();
}

// An event's start and reminder can come from separate date and time columns. The importer has to
// join them, correct an end that lies before the start, and turn a reminder's moment into minutes
// before the start.
TEST_F(ImporterDataFileTest, EventDatesAndRemindersFollowTheirColumns)
{
    // Far enough ahead that a reminder on the day before is still in the future.
    const QDate day = QDate::currentDate().addDays(30);
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
    // StartTime_Date and StartTime_Time each fill one half of C_StartTime, and the three Reminder
    // targets together decide the stored reminder. They are not columns of T_Event, which is why
    // the checks below read other names.
    const QHash<QString, QString> targets{{QStringLiteral("Subject"), QStringLiteral("C_Subject")},
                                          {QStringLiteral("A"), QStringLiteral("StartTime_Date")},
                                          {QStringLiteral("B"), QStringLiteral("StartTime_Time")},
                                          {QStringLiteral("End"), QStringLiteral("C_EndTime")},
                                          {QStringLiteral("Remind"), QStringLiteral("ReminderOnOff")},
                                          {QStringLiteral("Remind date"), QStringLiteral("ReminderDate")},
                                          {QStringLiteral("Remind time"), QStringLiteral("ReminderTime")},
                                          {QStringLiteral("Repeat"), QStringLiteral("C_RecurrencePattern")}};
    const QDateTime at930(day, QTime(9, 30));
    // Only the time of day counts in a time column. The date in 2001 is there to be noticed if it
    // ever reached the start or the reminder.
    const QDateTime any1030(QDate(2001, 2, 3), QTime(10, 30));
    const QDateTime any1000(QDate(2001, 2, 3), QTime(10, 0));
    // A nullptr in Start, EndAfter or BeforeMinutes means that the column is not checked for that
    // case. The end two days before a start at 09:30 is stored as 09:30, equal to the start.
    const struct {
        const char* Subject;
        QVariant A, B, End, Remind, RemindDate, RemindTime;
        const char* Start;
        const char* EndAfter;
        int RemindType;
        const char* BeforeMinutes;
    } cases[] = {
        {"date then time", QDateTime(day, QTime(0, 0)), any1030, QVariant(), QStringLiteral("No"), QVariant(), QVariant(),
         "10:30", nullptr, 0, nullptr},
        // Start at 9:30; reminded at 10:00 on the day before: 23.5 hours earlier.
        {"10:00 the day before", QDateTime(day, QTime(0, 0)), at930, at930.addSecs(3600), QStringLiteral("Yes"),
         QDateTime(day.addDays(-1), QTime(0, 0)), any1000, "09:30", "10:30", 1, "1410"},
        {"end before start", QDateTime(day, QTime(0, 0)), at930, at930.addDays(-2), QStringLiteral("No"), QVariant(),
         QVariant(), "09:30", "09:30", 0, nullptr},
        {"past start reminds not", yesterday, yesterday, yesterday, QStringLiteral("Yes"), QVariant(), QVariant(),
         nullptr, nullptr, 0, nullptr},
    };
    // Each row also carries a 2 for the recurrence column, so the zero expected below cannot come
    // from an empty value.
    QList<QVariantList> rows;
    for (const auto& c : cases)
        rows.append({QString::fromUtf8(c.Subject), c.A, c.B, c.End, c.Remind, c.RemindDate, c.RemindTime,
                     QStringLiteral("2")});
    const TImportResult result =
        Import(EventKind, QStringLiteral("V_Event"), targets,
               {QStringLiteral("Subject"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("End"),
                QStringLiteral("Remind"), QStringLiteral("Remind date"), QStringLiteral("Remind time"),
                QStringLiteral("Repeat")},
               rows);
    EXPECT_EQ(result.ImportedCount, int(std::size(cases)));
    for (const auto& c : cases) {
        const QString where = QStringLiteral(" FROM T_Event WHERE C_Subject = '%1'").arg(c.Subject);
        if (c.Start) {
            EXPECT_EQ(Stored(Scalar(QStringLiteral("SELECT C_StartTime") + where)), dayText + QLatin1Char(' ') + c.Start)
                << c.Subject;
        }
        if (c.EndAfter) {
            EXPECT_EQ(Stored(Scalar(QStringLiteral("SELECT C_EndTime") + where)), dayText + QLatin1Char(' ') + c.EndAfter)
                << c.Subject;
        }
        // Checked for each case: the past event says Yes in the file and is stored with 0, the
        // same as those that say No.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT C_RemindType") + where).toInt(), c.RemindType) << c.Subject;
        if (c.BeforeMinutes) {
            EXPECT_EQ(Stored(Scalar(QStringLiteral("SELECT C_RemindBeforeMinutes") + where)),
                      QString::fromUtf8(c.BeforeMinutes))
                << c.Subject;
        }
        // The recurrence column is not imported.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT C_RecurrencePattern") + where).toInt(), 0) << c.Subject;
    }
    // The date and time columns in the other order give the same start.
    const TImportResult reversed = Import(
        EventKind, QStringLiteral("V_Event"),
        {{QStringLiteral("Subject"), QStringLiteral("C_Subject")}, {QStringLiteral("Time"), QStringLiteral("StartTime_Time")},
         {QStringLiteral("Date"), QStringLiteral("StartTime_Date")}},
        {QStringLiteral("Subject"), QStringLiteral("Time"), QStringLiteral("Date")},
        {{QStringLiteral("time then date"), any1030, QDateTime(day, QTime(0, 0))}});
    EXPECT_EQ(reversed.ImportedCount, 1);
    // The time column comes first here and brings its 2001 date along. The date column read after
    // it must replace that date without setting the time back to midnight.
    EXPECT_EQ(Stored(Scalar(QStringLiteral("SELECT C_StartTime FROM T_Event WHERE C_Subject = 'time then date'"))),
              dayText + QStringLiteral(" 10:30"));
    // Only the event reminded before a future start has reminder rows.
    EXPECT_GE(Count(QStringLiteral("SELECT COUNT(*) FROM T_Reminder WHERE C_Subject = '10:00 the day before'")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Reminder WHERE C_Subject = 'past start reminds not'")), 0);
}

// Tasks keep dates without a time and are reminded at a fixed moment, not at a distance from the
// start. Whether reminder rows are written depends on that moment, on the task's state and on its
// having dates.
TEST_F(ImporterDataFileTest, TaskRemindersAndStatesArePutRight)
{
    const QDate future = QDate::currentDate().addDays(20);
    const QDate past = QDate::currentDate().addDays(-20);
    const QHash<QString, QString> targets{{QStringLiteral("Subject"), QStringLiteral("C_Subject")},
                                          {QStringLiteral("Start"), QStringLiteral("C_StartTime")},
                                          {QStringLiteral("Due"), QStringLiteral("C_EndTime")},
                                          {QStringLiteral("State"), QStringLiteral("C_State")},
                                          {QStringLiteral("Remind"), QStringLiteral("ReminderOnOff")},
                                          {QStringLiteral("Remind date"), QStringLiteral("ReminderDate")},
                                          {QStringLiteral("Remind time"), QStringLiteral("ReminderTime")}};
    const QDateTime at1000(QDate(2001, 2, 3), QTime(10, 0));
    // State is the text in the file, State_ the number expected in the table, and Rows tells
    // whether reminder rows should exist. A completed task keeps its reminder setting of 3 but
    // gets no rows. A reminder in the past, or a task without dates, falls back to 0. The unknown
    // state 77 becomes 0.
    const struct {
        const char* Subject;
        QVariant Start, Due, State, Remind, RemindDate, RemindTime;
        int RemindType;
        int State_;
        bool Rows;
    } cases[] = {
        {"future reminder", QDateTime(future, QTime(8, 15)), QDateTime(future.addDays(2), QTime(0, 0)),
         QStringLiteral("1"), QStringLiteral("Yes"), QDateTime(future, QTime(0, 0)), at1000, 3, 1, true},
        {"reminder in the past", QDateTime(future, QTime(0, 0)), QVariant(), QStringLiteral("0"), QStringLiteral("Yes"),
         QDateTime(past, QTime(0, 0)), at1000, 0, 0, false},
        {"completed", QDateTime(future, QTime(0, 0)), QVariant(), QStringLiteral("2"), QStringLiteral("Yes"),
         QDateTime(future, QTime(0, 0)), at1000, 3, 2, false},
        {"no dates", QVariant(), QVariant(), QStringLiteral("77"), QStringLiteral("Yes"), QDateTime(future, QTime(0, 0)),
         at1000, 0, 0, false},
    };
    QList<QVariantList> rows;
    for (const auto& c : cases)
        rows.append({QString::fromUtf8(c.Subject), c.Start, c.Due, c.State, c.Remind, c.RemindDate, c.RemindTime});
    const TImportResult result =
        Import(TaskKind, QStringLiteral("V_Task"), targets,
               {QStringLiteral("Subject"), QStringLiteral("Start"), QStringLiteral("Due"), QStringLiteral("State"),
                QStringLiteral("Remind"), QStringLiteral("Remind date"), QStringLiteral("Remind time")},
               rows);
    EXPECT_EQ(result.ImportedCount, int(std::size(cases)));
    for (const auto& c : cases) {
        const QString where = QStringLiteral(" FROM T_Task WHERE C_Subject = '%1'").arg(c.Subject);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT C_RemindType") + where).toInt(), c.RemindType) << c.Subject;
        EXPECT_EQ(Scalar(QStringLiteral("SELECT C_State") + where).toInt(), c.State_) << c.Subject;
        // Compared as yes or no, since the number of rows may depend on the users in the file.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Reminder WHERE C_Subject = '%1'").arg(c.Subject)) > 0,
                  c.Rows)
            << c.Subject;
    }
    // Dates only; the reminder at 10:00 on its day.
    EXPECT_EQ(Stored(Scalar(QStringLiteral("SELECT C_StartTime FROM T_Task WHERE C_Subject = 'future reminder'"))),
              future.toString(QStringLiteral("yyyy-MM-dd 00:00")));
    // The day comes from the date column and 10:00 from the time column, whose own date is
    // dropped. The digits in the format are no format codes, so toString copies them as they are.
    EXPECT_EQ(Stored(Scalar(QStringLiteral("SELECT C_RemindSpecialTime FROM T_Task WHERE C_Subject = 'future reminder'"))),
              future.toString(QStringLiteral("yyyy-MM-dd 10:00")));
}

// Dates the record's calendar cannot show (the Gregorian calendar runs from
// the year 100 to 9999) are dropped before the record is saved: a task keeps
// the other date, an event (which needs both) is skipped and counted.
TEST_F(ImporterDataFileTest, EventAndTaskDatesOutsideTheCalendarAreDropped)
{
    const QDateTime inRange(QDate::currentDate().addDays(40), QTime(9, 0));
    // The last day before the year 100 and, below, the first day after 9999: both lie just one day
    // outside the range, so a limit that is off by one would show.
    const QDateTime tooEarly(QDate(99, 12, 31), QTime(9, 0));
    const QDateTime tooLate(QDate(10000, 1, 1), QTime(9, 0));
    const QHash<QString, QString> targets{{QStringLiteral("Subject"), QStringLiteral("C_Subject")},
                                          {QStringLiteral("Start"), QStringLiteral("C_StartTime")},
                                          {QStringLiteral("End"), QStringLiteral("C_EndTime")}};
    const QStringList header{QStringLiteral("Subject"), QStringLiteral("Start"), QStringLiteral("End")};
    // The same three pairs of dates go to both kinds. A dropped date costs the event its place in
    // the file, while the task is stored with a null in that column.
    const struct {
        int32_t Kind;
        const char* Table;
        const char* Subject;
        QDateTime Start, End;
        bool Imported, StartKept, EndKept;
    } cases[] = {
        {EventKind, "T_Event", "event in range", inRange, inRange.addSecs(3600), true, true, true},
        {EventKind, "T_Event", "event starts too early", tooEarly, inRange, false, false, false},
        {EventKind, "T_Event", "event ends too late", inRange, tooLate, false, false, false},
        {TaskKind, "T_Task", "task in range", inRange, inRange.addDays(1), true, true, true},
        {TaskKind, "T_Task", "task starts too early", tooEarly, inRange, true, false, true},
        {TaskKind, "T_Task", "task due too late", inRange, tooLate, true, true, false},
    };
    // One import per case, so the imported and skipped counts belong to that record alone.
    for (const auto& c : cases) {
        const TImportResult result =
            Import(c.Kind, c.Kind == EventKind ? QStringLiteral("V_Event") : QStringLiteral("V_Task"), targets, header,
                   {{QString::fromUtf8(c.Subject), c.Start, c.End}});
        ASSERT_EQ(result.ImportedCount, c.Imported ? 1 : 0) << c.Subject;
        EXPECT_EQ(result.SkippedCount, c.Imported ? 0 : 1) << c.Subject;
        const QString where = QStringLiteral(" FROM %1 WHERE C_Subject = '%2'").arg(QLatin1String(c.Table), c.Subject);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*)") + where), c.Imported ? 1 : 0) << c.Subject;
        // A refused event has no row whose dates could be read.
        if (!c.Imported)
            continue;
        EXPECT_EQ(!Scalar(QStringLiteral("SELECT C_StartTime") + where).isNull(), c.StartKept) << c.Subject;
        EXPECT_EQ(!Scalar(QStringLiteral("SELECT C_EndTime") + where).isNull(), c.EndKept) << c.Subject;
    }
}

TEST_F(ImporterDataFileTest, KindRulesPutRecordsRightBeforeTheyAreSaved)
{
    // Contacts: the lunar flag, an unknown gender, a birthday's time of day.
    const int32_t lunar =
        Scalar(QStringLiteral("SELECT C_ID FROM T_Calendar WHERE C_CalendarGUID = '%1'")
                   .arg(TqvUtils::GUIDToString(TLunarCalendar::CalendarGUID())))
            .toInt();
    // The fixture file must hold the lunar calendar. A missing row would give 0, and the check
    // that the second contact has another calendar would then say little.
    ASSERT_GT(lunar, 0);
    const TImportResult contacts = Import(
        ContactKind, QStringLiteral("V_Contact"),
        {{QStringLiteral("Name"), QStringLiteral("C_FullName")},
         {QStringLiteral("Gender"), QStringLiteral("C_Gender")},
         {QStringLiteral("Lunar"), QStringLiteral("BirthdayLunarFlag")},
         {QStringLiteral("Born"), QStringLiteral("C_Birthday")}},
        {QStringLiteral("Name"), QStringLiteral("Gender"), QStringLiteral("Lunar"), QStringLiteral("Born")},
        {{QStringLiteral("Lunar yes"), QStringLiteral("7"), QStringLiteral("Yes"), QDateTime(QDate(1990, 3, 4), QTime(10, 30))},
         {QStringLiteral("Lunar no"), QStringLiteral("1"), QStringLiteral("No"), QDateTime(QDate(1990, 3, 4), QTime(0, 0))}});
    EXPECT_EQ(contacts.ImportedCount, 2);
    // Yes in the flag column becomes the ID of the lunar calendar in this file; No must leave some
    // other value there.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_BirthdayCalendarID FROM T_Contact WHERE C_FullName = 'Lunar yes'")).toInt(), lunar);
    EXPECT_NE(Scalar(QStringLiteral("SELECT C_BirthdayCalendarID FROM T_Contact WHERE C_FullName = 'Lunar no'")).toInt(), lunar);
    // Gender 7 is not a known value and is stored as unknown, while the 1 of the other contact is
    // kept.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Gender FROM T_Contact WHERE C_FullName = 'Lunar yes'")).toInt(),
              int(TGenderType::gtUnknown));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Gender FROM T_Contact WHERE C_FullName = 'Lunar no'")).toInt(), 1);
    EXPECT_EQ(Stored(Scalar(QStringLiteral("SELECT C_Birthday FROM T_Contact WHERE C_FullName = 'Lunar no'"))),
              QStringLiteral("1990-03-04 00:00"));

    // Diary entries: icon columns swapped (a mood first, the weather second).
    const TImportResult diary = Import(
        DiaryKind, QStringLiteral("V_Diary"),
        {{QStringLiteral("Title"), QStringLiteral("C_Title")},
         {QStringLiteral("Icon"), QStringLiteral("C_IconKind")},
         {QStringLiteral("Icon 2"), QStringLiteral("C_IconKind2")}},
        {QStringLiteral("Title"), QStringLiteral("Icon"), QStringLiteral("Icon 2")},
        {{QStringLiteral("Swapped"), QString::number(int(TDiaryIconKind::dikHappy)), QString::number(int(TDiaryIconKind::dikFine))}});
    EXPECT_EQ(diary.ImportedCount, 1);
    // The file has the mood in Icon and the weather in Icon 2. C_IconKind takes the weather and
    // C_IconKind2 the mood, so the two values change places before the entry is saved.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_IconKind FROM T_Diary WHERE C_Title = 'Swapped'")).toInt(),
              int(TDiaryIconKind::dikFine));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_IconKind2 FROM T_Diary WHERE C_Title = 'Swapped'")).toInt(),
              int(TDiaryIconKind::dikHappy));

    // Passwords: stored encrypted, readable with the file's password.
    const TImportResult passwords =
        Import(PasswordKind, QStringLiteral("V_Password"),
               {{QStringLiteral("Title"), QStringLiteral("C_Title")}, {QStringLiteral("Secret"), QStringLiteral("C_Password")}},
               {QStringLiteral("Title"), QStringLiteral("Secret")}, {{QStringLiteral("Bank"), QStringLiteral("s3cret")}});
    EXPECT_EQ(passwords.ImportedCount, 1);
    const QString stored = Scalar(QStringLiteral("SELECT C_Password FROM T_Password WHERE C_Title = 'Bank'")).toString();
    // Checked on the raw column, since a later successful decoding alone would not show that the
    // text was changed when stored.
    EXPECT_NE(stored, QStringLiteral("s3cret"));
    // A failed decoding gives no value, which value_or turns into an empty text, so the comparison
    // fails cleanly instead of throwing.
    EXPECT_EQ(TPasswordDataSetConverter::TryDecodeText(stored, QString(), true).value_or(QString()),
              QStringLiteral("s3cret"));
}

TEST_F(ImporterDataFileTest, HelpersAreFoundByClassName)
{
    // Own tells whether the kind has a helper class derived for it. Sticky notes and passwords
    // have none and are served by the general TImportInfoHelper.
    const struct {
        const char* ClassName;
        bool Own;
    } cases[] = {{"TContact", true}, {"TNote", true}, {"TDiary", true}, {"TStickyNote", false}, {"TEvent", true},
                 {"TPassword", false}};
    for (const auto& c : cases) {
        // The lookup goes from class name to type ID to class, so a kind that is not registered
        // stops the test here and not inside the helper factory.
        const TInfoClass kind = TInfoTypeMgr::GetInfoClass(TInfoClassInfo::InfoTypeIDOfClassName(QLatin1String(c.ClassName)));
        ASSERT_NE(kind, nullptr) << c.ClassName;
        const auto helper = TImportInfoHelper::CreateImportInfoHelper(kind);
        // typeid of the dereferenced pointer gives the class of the object itself, not the
        // declared type, and so tells a derived helper from the general one.
        EXPECT_EQ(typeid(*helper) != typeid(TImportInfoHelper), c.Own) << c.ClassName;
    }
    // An unknown kind ends the import with an exception. It is not reported as a result with
    // skipped records.
    EXPECT_THROW(Import(99, QStringLiteral("V_Contact"), ContactTargets, {QStringLiteral("Name")}, {{QStringLiteral("x")}}),
                 Exception);
}

} // namespace

namespace {

// The program's date format for one test, put back after it.
class TProgramDateFormat {
public:
    // Format settings belong to the whole program. The old ones are copied before anything is
    // changed, and only the date order and separator are replaced; the rest stays as it was.
    explicit TProgramDateFormat(const QString& AShortDateFormat) : FSaved(FormatSettings())
    {
        TFormatSettings settings = FSaved;
        settings.ShortDateFormat = AShortDateFormat;
        // Set along with the format so that 15/03/1990 reads the same whatever separator the
        // machine uses.
        settings.DateSeparator = QLatin1Char('/');
        SetFormatSettings(settings);
    }
    // Runs at the end of the scope, also after a failed ASSERT, so no later test reads dates in
    // this order.
    ~TProgramDateFormat() { SetFormatSettings(FSaved); }

private:
    TFormatSettings FSaved;
};

} // namespace

TEST_F(ImporterDataFileTest, ValuesThatCannotBeReadAreReportedAndISODatesAreReadWhateverTheFormat)
{
    // Needs a name: an unnamed object would be destroyed at the end of this line, and the import
    // would run with the old format again.
    TProgramDateFormat format(QStringLiteral("dd/mm/yyyy"));
    const QHash<QString, QString> targets{{QStringLiteral("Full Name"), QStringLiteral("C_FullName")},
                                          {QStringLiteral("Birthday"), QStringLiteral("C_Birthday")},
                                          {QStringLiteral("Anniversary"), QStringLiteral("C_Anniversary")}};
    const QStringList header{QStringLiteral("Full Name"), QStringLiteral("Birthday"), QStringLiteral("Anniversary")};
    // 1991-02-30 has the ISO form but names a day that does not exist, so it must be reported and
    // not moved into March. The day-first format in force must not keep 1990-03-15 from being
    // read.
    const TImportResult result =
        Import(ContactKind, QStringLiteral("V_Contact"), targets, header,
               {{QStringLiteral("Iso Ada"), QStringLiteral("1990-03-15"), QString()},
                {QStringLiteral("Local Bob"), QStringLiteral("15/03/1990"), QStringLiteral("1991-02-30")},
                {QStringLiteral("Timed Cy"), QStringLiteral("someday"), QStringLiteral("2001-07-04T10:30:00")},
                {QStringLiteral("Blank Di"), QStringLiteral("  "), QStringLiteral("2001-07-04 08:00")}});
    // An unreadable value costs only its field; the record itself still comes in.
    EXPECT_EQ(result.ImportedCount, 4);
    const auto dateOf = [&](const char* AColumn, const char* AName) {
        return Stored(Scalar(QStringLiteral("SELECT %1 FROM T_Contact WHERE C_FullName = '%2'")
                                 .arg(QLatin1String(AColumn), QLatin1String(AName))));
    };
    EXPECT_EQ(dateOf("C_Birthday", "Iso Ada"), QStringLiteral("1990-03-15 00:00"));
    EXPECT_EQ(dateOf("C_Birthday", "Local Bob"), QStringLiteral("1990-03-15 00:00"));
    EXPECT_EQ(dateOf("C_Anniversary", "Timed Cy"), QStringLiteral("2001-07-04 00:00")); // the day is kept
    EXPECT_EQ(dateOf("C_Anniversary", "Blank Di"), QStringLiteral("2001-07-04 00:00"));
    // What could not be read is told with its record and column; a blank
    // value is no value and is not told.
    EXPECT_EQ(result.UnreadValueCount, 2);
    // The checks below index into the list, so a wrong size has to stop the test first.
    ASSERT_EQ(result.UnreadValues.size(), 2);
    // Records are counted from 1, so the second row is 2. The list follows the order of the
    // records, and Value holds the text as the file had it.
    EXPECT_EQ(result.UnreadValues[0].Record, 2);
    EXPECT_EQ(result.UnreadValues[0].Column, QStringLiteral("Anniversary"));
    EXPECT_EQ(result.UnreadValues[0].Value, QStringLiteral("1991-02-30"));
    EXPECT_EQ(result.UnreadValues[1].Record, 3);
    EXPECT_EQ(result.UnreadValues[1].Column, QStringLiteral("Birthday"));
    EXPECT_EQ(result.UnreadValues[1].Value, QStringLiteral("someday"));
}

// A full name in the file wins over one put together from the name parts. Only a record without it
// gets one made from them.
TEST_F(ImporterDataFileTest, AFullNameFromTheFileIsKeptWhateverTheNamePartsBesideIt)
{
    const QHash<QString, QString> targets{{QStringLiteral("Full Name"), QStringLiteral("C_FullName")},
                                          {QStringLiteral("First Name"), QStringLiteral("C_FirstName")},
                                          {QStringLiteral("Last Name"), QStringLiteral("C_LastName")}};
    const QStringList header{QStringLiteral("Full Name"), QStringLiteral("First Name"), QStringLiteral("Last Name")};
    // Lady Ada has parts that would make a different full name, and the third record has no full
    // name at all; these are the two cases that pull in opposite directions.
    const TImportResult result = Import(ContactKind, QStringLiteral("V_Contact"), targets, header,
                                        {{QStringLiteral("Only Full"), QString(), QString()},
                                         {QStringLiteral("Lady Ada"), QStringLiteral("Ada"), QStringLiteral("Lovelace")},
                                         {QString(), QStringLiteral("Alan"), QStringLiteral("Turing")}});
    EXPECT_EQ(result.ImportedCount, 3);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_FullName = 'Only Full'")), 1);
    // Asks for all three columns at once: keeping the full name must not cost the first and last
    // name.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_FullName = 'Lady Ada' AND C_FirstName = "
                                   "'Ada' AND C_LastName = 'Lovelace'")),
              1);
    // Without a full name in the file, the parts make it as the editor would.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_FirstName = 'Alan' AND C_FullName "
                                   "CONTAINING 'Alan' AND C_FullName CONTAINING 'Turing'")),
              1);
}

// A user who may import but not edit groups: a group the file names that is
// not there is not made (the database would refuse it); the record goes where
// the import puts records without a group, and the group is told as a value
// the record could not take. The groups that are there take their records.
class ImporterSharedFileTest : public TMultiUserFileTest {
protected:
    // Prepares the file as administrator and logs in as BOB last, when his rights and the Work
    // folder are in place. The record units are registered here as well, ahead of the import
    // helpers.
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterImportInfoHelpers();
        // Starts from the rights of a common user and takes away one, so the test depends on group
        // editing alone.
        TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
        rights.SetCanEditGroup(false);
        // Work is a contact folder (type 1) and not the default one, so a record found in it can
        // only have got there by its name.
        AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_Name = 'BOB'").arg(rights.Value()),
                   QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, "
                                  "C_InfoTypeID, C_Order, C_Name, C_IsDefault) VALUES (20, '2020-01-01', "
                                  "'2020-01-01', '{WORK}', 1, 20, 'Work', 0)")});
        LoginAs(QStringLiteral("BOB"));
    }
    void TearDown() override
    {
        // A test that fails early may leave the file closed, so this asks first. Closing comes
        // before the units are unregistered, and they go in the opposite order of SetUp.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterImportInfoHelpers();
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
};

TEST_F(ImporterSharedFileTest, AUserWhoMayNotEditGroupsImportsIntoTheGroupsThatAreThere)
{
    // Calls the importer directly, as the Import helper belongs to the other fixture. NullID names
    // no target folder, so records without a usable group go to the default one.
    const TImportResult result = TImporter::Execute(
        std::make_shared<TFixedMapping>(ContactTargets),
        std::make_shared<TTableProvider>(
            QStringList{QStringLiteral("Name"), QStringLiteral("Group")},
            QList<QVariantList>{{QStringLiteral("In Work"), QStringLiteral("work")},
                                {QStringLiteral("In New"), QStringLiteral("New")},
                                {QStringLiteral("Below Work"), QStringLiteral("Work|Sub")}}),
        nullptr, false, NullID, ContactKind, std::make_shared<TImportOriginalDataParser>(QStringLiteral("V_Contact")));
    EXPECT_EQ(result.ImportedCount, 3);
    EXPECT_EQ(result.SkippedCount, 0);
    // Only the two groups that are missing are told; "work" finds Work in spite of its case.
    ASSERT_EQ(result.UnreadValues.size(), 2);
    EXPECT_EQ(result.UnreadValues[0].Record, 2);
    EXPECT_EQ(result.UnreadValues[0].Column, QStringLiteral("Group"));
    EXPECT_EQ(result.UnreadValues[0].Value, QStringLiteral("New"));
    EXPECT_EQ(result.UnreadValues[1].Record, 3);
    // The whole path is reported, not just the part that is missing.
    EXPECT_EQ(result.UnreadValues[1].Value, QStringLiteral("Work|Sub"));
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_Name IN ('New', 'Sub')")).toInt(), 0);
    // The default folder is recognised by its flag and returned as the word default, so the test
    // does not depend on its name.
    const auto group = [this](const char* AName) {
        return AdminScalar(QStringLiteral("SELECT IIF(f.C_IsDefault = 1, 'default', f.C_Name) FROM T_InfoFolder l JOIN "
                                          "T_Folder f ON f.C_ID = l.C_FolderID JOIN T_Contact c ON c.C_ID = l.C_InfoID "
                                          "WHERE l.C_InfoTypeID = 1 AND c.C_FullName = '%1'")
                               .arg(QLatin1String(AName)))
            .toString();
    };
    EXPECT_EQ(group("In Work"), QStringLiteral("Work"));
    EXPECT_EQ(group("In New"), QStringLiteral("default"));
    // Work exists, but the record does not stop halfway in it: if the full path cannot be reached,
    // the default folder takes the record.
    EXPECT_EQ(group("Below Work"), QStringLiteral("default"));
}
