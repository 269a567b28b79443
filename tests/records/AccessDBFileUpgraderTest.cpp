// The copy of an Access data file into a real embedded format-3 file, read
// from an in-memory format-2 file: kinds and calendars translated, links as
// text, folder names made unique, attachments stored within their size (a
// FIFO never read), reminders, secrets encrypted under the new file's
// password, and what could not be carried over listed.

#include "AccessDBFileUpgrader.h"
#include "CustomFields.h"
#include "RecordsDataFileServices.h"
#include "StickyNote.h"
#include "Options.h"
#include "XoAccessDBFile.h"
#include "XoDBFileUpgrader.h"
#include "XoFirebirdDBFile.h"
#include "DateTimeCore.h"
#include "FbTestDb.h"
#include "RecordsTestSupport.h"
#include "XoDBFileTestSupport.h"
#include "XoSerializedPasswords.h"
#include "qvAESFacade.h"
#include "qvAttachmentListEx.h"
#include "qvAttachmentUtils.h"
#include "qvContnrs.h"
#include "MemAccessSource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

using TCols = QStringList;

// Column specs "name:type" with i integer, s text, d date-time, b yes/no, m memo, x long binary.
TAccessColumns Columns(const QStringList& ASpecs)
{
    // Each spec is cut at its colon: "C_ID:i" gives the name C_ID and the type i. A spec needs at
    // least one character after the colon, because at(0) may not be called on an empty string.
    // Letters without a case of their own, x among them, make a blob column, so a mistyped letter
    // does so too without complaint.
    TAccessColumns columns;
    for (const QString& spec : ASpecs) {
        const QString name = spec.section(QLatin1Char(':'), 0, 0);
        const QChar type = spec.section(QLatin1Char(':'), 1, 1).at(0);
        switch (type.toLatin1()) {
        case 'i':
            columns.append(TFieldDef(name, TFieldType::ftInteger));
            break;
        case 's':
            columns.append(TFieldDef(name, TFieldType::ftWideString, 255));
            break;
        case 'd':
            columns.append(TFieldDef(name, TFieldType::ftDateTime));
            break;
        case 'b':
            columns.append(TFieldDef(name, TFieldType::ftBoolean));
            break;
        case 'm':
            columns.append(TFieldDef(name, TFieldType::ftWideMemo));
            break;
        default:
            columns.append(TFieldDef(name, TFieldType::ftBlob));
            break;
        }
    }
    return columns;
}

// The columns that the record tables share. They are put in front of each table's own list with +,
// so a column added here appears in contacts, events, tasks, notes and the other record tables at
// once.
const QStringList KRecordHead = {"C_ID:i",          "C_CreationTime:d",   "C_LastModificationTime:d",
                                 "C_DeletedFlag:b", "C_AttachmentFlag:b", "C_Priority:i",
                                 "C_Attachments:m", "C_Comment:x"};

const QStringList KEventColumns = {"C_HasSpecialItem:b",
                                   "C_DeletedEventItems:m",
                                   "C_AnniversaryContactID:i",
                                   "C_AnniversaryType:i",
                                   "C_LabelID:i",
                                   "C_Color:i",
                                   "C_Content:s",
                                   "C_Place:s",
                                   "C_StartTime:d",
                                   "C_EndTime:d",
                                   "C_WholeDayFlag:b",
                                   "C_RemindType:i",
                                   "C_RemindBeforeMinutes:i",
                                   "C_RemindSpecialTime:d",
                                   "C_RemindSoundFile:s",
                                   "C_RecurrencePattern:i",
                                   "C_RecurrenceFrequency:i",
                                   "C_RecurrenceSubPattern:i",
                                   "C_LastDismissedScheduledTime:d",
                                   "C_CalendarID:i",
                                   "C_Workdays:i",
                                   "C_FirstDayOfWeek:i",
                                   "C_RecurrenceRangeType:i",
                                   "C_RecurrenceStartDate:d",
                                   "C_RecurrenceEndDate:d",
                                   "C_RecurrenceTimes:i"};

const QStringList KTaskColumns = {"C_Order:i",
                                  "C_ExpandedFlag:b",
                                  "C_ParentID:i",
                                  "C_RegularTaskID:i",
                                  "C_LabelID:i",
                                  "C_Color:i",
                                  "C_Content:s",
                                  "C_Place:s",
                                  "C_StartTime:d",
                                  "C_EndTime:d",
                                  "C_EndTimeIsNull:b",
                                  "C_WholeDayFlag:b",
                                  "C_State:i",
                                  "C_CompletedFlag:b",
                                  "C_CompletionPercent:i",
                                  "C_RemindType:i",
                                  "C_RemindBeforeMinutes:i",
                                  "C_RemindSpecialTime:d",
                                  "C_RemindSoundFile:s",
                                  "C_RecurrencePattern:i",
                                  "C_RecurrenceOnCompletionTime:b",
                                  "C_CalendarID:i",
                                  "C_Workdays:i",
                                  "C_FirstDayOfWeek:i"};

// The old file's kind and calendar keys differ from the new file's.
constexpr int KOldKindBase = 100;
// Both calendar keys are far from the small numbers a new file counts from, so a key copied
// without translation does not pass by accident.
constexpr int KOldGregorian = 7;
constexpr int KOldLunar = 8;
// Dates are day numbers with the time as a fraction, so 12.0 / 24 adds half a day and this is noon
// on 10 June 2025. The reminder test depends on it: its first daily occurrence "on or after today"
// is the one of 10 June.
const double KNow = EncodeDate(2025, 6, 10) + 12.0 / 24;

// Stands in for the attachment dialogs, so that no test waits for a user. Choosing files and
// confirming are refused, while a large file is accepted as an attachment and the question is
// written down for the test to compare.
class TFakeAttachmentUI : public IqvAttachmentListUI {
public:
    bool ChooseFiles(QStringList&) override { return false; }
    bool PromptLargeFile(const QString& AFile, int32_t ASizeMBytes, bool& AInsertAsAttach) override
    {
        // Keeps the bare file name and the size in megabytes, as in "large.bin 10", so the
        // temporary folder does not enter the comparison.
        Prompts << QFileInfo(AFile).fileName() + QStringLiteral(" %1").arg(ASizeMBytes);
        // Asks for the content to be stored in the file; the attachment test then finds large.bin
        // as an entry that is not a link.
        AInsertAsAttach = true;
        return true;
    }
    void ShowWarning(const QString&) override {}
    bool Confirm(const QString&) override { return false; }
    QStringList Prompts;
};

// Gives each test a fresh old file in memory and a path for the new one. A test adds its rows with
// Row, runs Upgrade, then opens the result with NewFile and queries it. The clock and the
// attachment dialogs are replaced for the length of a test, because both are global and would
// otherwise affect the tests that follow.
class AccessDBFileUpgraderTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        SetClock([] { return KNow; });
        // FUI is a member and dies with the fixture, so the pointer set here must be replaced
        // again in TearDown.
        FPreviousUI = TqvAttachmentUtils::SetAttachmentListUI(&FUI);
        MakeOldFile();
    }
    void TearDown() override
    {
        // TearDown takes back the steps of SetUp in reverse order, ending with the base class.
        TqvAttachmentUtils::SetAttachmentListUI(FPreviousUI);
        SetClock({});
        TXoDBFileTest::TearDown();
    }

    void Table(const QString& AName, const QStringList& ASpecs) { FOld->AddTable(AName, Columns(ASpecs)); }
    // A row with every column not given set as a fresh record has it.
    void Row(const QString& ATable, QVariantHash AValues)
    {
        // The order of the branches matters. Rules by name come before rules by type, because
        // C_LabelID and the calendar keys are integer columns too and would otherwise get 0. The
        // integer columns listed in the last branch are left out on purpose and stay without a
        // value: a folder without C_ParentID lies at the top, and an event without
        // C_AnniversaryContactID belongs to no contact. Values the test gives are not touched.
        for (const TFieldDef& column : FOld->Columns(ATable)) {
            if (AValues.contains(column.Name()))
                continue;
            if (column.Name() == QLatin1String("C_RecurrencePattern"))
                AValues.insert(column.Name(), 0);
            else if (column.Name() == QLatin1String("C_LabelID"))
                AValues.insert(column.Name(), 1);
            else if (column.Name().endsWith(QLatin1String("CalendarID")))
                AValues.insert(column.Name(), KOldGregorian);
            else if (column.DataType() == TFieldType::ftBoolean)
                AValues.insert(column.Name(), false);
            else if (column.Name() == QLatin1String("C_CreationTime") ||
                     column.Name() == QLatin1String("C_LastModificationTime") ||
                     column.Name() == QLatin1String("C_Date"))
                AValues.insert(column.Name(), EncodeDate(2020, 1, 1));
            else if (column.DataType() == TFieldType::ftInteger &&
                     !QStringList{"C_ParentID", "C_AnniversaryContactID", "C_RegularTaskID", "C_RemindBeforeMinutes",
                                  "C_RecurrenceFrequency", "C_RecurrenceSubPattern", "C_RecurrenceRangeType",
                                  "C_RecurrenceTimes"}
                          .contains(column.Name()))
                AValues.insert(column.Name(), column.Name() == QLatin1String("C_FirstDayOfWeek") ? 1 : 0);
        }
        FOld->AddRecord(ATable, AValues);
    }

    // Builds the file the tests start from: version and options, kinds, two calendars, three
    // folders and the record tables. A table must be added before its first row, as Row asks it
    // for its columns to fill in the defaults.
    void MakeOldFile()
    {
        Table(QStringLiteral("T_Common"), {"C_ID:i", "C_FileFlag:s", "C_MajorVer:i", "C_MinorVer:i", "C_RevisionVer:i",
                                           "C_CreateOK:b", "C_CloseOK:b"});
        // This makes version 2.0.8, closed cleanly: C_MinorVer is not given and gets 0 from Row.
        // The flag for the clean close matters, since without it each upgrade would list one more
        // line among what was lost.
        Row(QStringLiteral("T_Common"),
            {{"C_ID", 1}, {"C_MajorVer", 2}, {"C_RevisionVer", 8}, {"C_CreateOK", true}, {"C_CloseOK", true}});
        Table(QStringLiteral("T_FileOptions"),
              {"C_ID:i", "C_GeneralFileOptions:m", "C_CalendarTaskPaneGridViewSetting:m",
               "C_GlobalSearchResultGridViewSetting:m", "C_OtherOptions:x", "C_P1:x", "C_P2:x", "C_P3:x", "C_P4:x",
               "C_P5:x", "C_P6:x", "C_P7:x"});
        // The secrets lie apart from their records, in a map from record key to text that is
        // encrypted under the file's password. Key 1 here belongs to the T_Password record 1 that
        // the test of the secrets adds.
        TIntegerStringMap secrets;
        secrets.SetValueOfKey(1, QStringLiteral("s3cret"));
        // The pane setting is there to be found again in the new file, where the column has the
        // shorter name C_CalendarTaskPaneGVSetting.
        Row(QStringLiteral("T_FileOptions"), {{"C_ID", 1},
                                              {"C_CalendarTaskPaneGridViewSetting", QStringLiteral("<pane/>")},
                                              {"C_P1", TXoSerializedPasswords::EncryptPasswords(secrets, FPassword)}});
        Table(QStringLiteral("T_InfoType"), {"C_ID:i", "C_InfoTypeGUID:s"});
        // Kinds get the keys 100, 101 and so on in the order of the model's GUIDs. The GUID is
        // what both files have in common: the note kind, at index 4, is 104 here and becomes 5 in
        // the new file.
        const QStringList guids = FRecordModel->GUIDs;
        for (int i = 0; i < guids.size(); ++i)
            Row(QStringLiteral("T_InfoType"), {{"C_ID", KOldKindBase + i}, {"C_InfoTypeGUID", guids.at(i)}});
        Table(QStringLiteral("T_Calendar"), {"C_ID:i", "C_CalendarGUID:s", "C_Name:s", "C_IsGregorianCalendar:b"});
        // Calendars are matched by GUID as well. The second one is not marked as Gregorian,
        // because Row fills the missing flag with false.
        Row(QStringLiteral("T_Calendar"), {{"C_ID", KOldGregorian},
                                           {"C_CalendarGUID", FRecordModel->Calendars.at(0).CalendarGUID},
                                           {"C_IsGregorianCalendar", true}});
        Row(QStringLiteral("T_Calendar"),
            {{"C_ID", KOldLunar}, {"C_CalendarGUID", FRecordModel->Calendars.at(1).CalendarGUID}});
        Table(QStringLiteral("T_Folder"), {"C_ID:i", "C_CreationTime:d", "C_LastModificationTime:d", "C_ParentID:i",
                                           "C_InfoTypeID:i", "C_Order:i", "C_Name:s", "C_IsDefault:b"});
        // The default folder has a name here that must not be carried over; the new file is
        // expected to hold null for it.
        Row(QStringLiteral("T_Folder"),
            {{"C_ID", 1}, {"C_InfoTypeID", KOldKindBase}, {"C_Name", QStringLiteral("{X}")}, {"C_IsDefault", true}});
        Row(QStringLiteral("T_Folder"),
            {{"C_ID", 2}, {"C_InfoTypeID", KOldKindBase}, {"C_Name", QStringLiteral("Work")}});
        // The same name as folder 2, and neither is given a parent, so the two collide and the
        // copy has to rename one.
        Row(QStringLiteral("T_Folder"),
            {{"C_ID", 3}, {"C_InfoTypeID", KOldKindBase}, {"C_Name", QStringLiteral("Work")}});
        // From here on the tables are made without rows; each test adds the rows it needs.
        Table(QStringLiteral("T_ViewSetting"), {"C_ID:i", "C_InfoTypeID:i", "C_FolderID:i", "C_ViewSettingType:i"});
        Table(QStringLiteral("T_Category"), {"C_ID:i", "C_InfoTypeID:i", "C_Name:s"});
        Table(QStringLiteral("T_InfoCategory"), {"C_InfoTypeID:i", "C_InfoID:i", "C_CategoryID:i"});
        Table(QStringLiteral("T_InfoFolder"), {"C_InfoTypeID:i", "C_InfoID:i", "C_FolderID:i"});
        Table(QStringLiteral("T_InfoContact"), {"C_InfoTypeID:i", "C_InfoID:i", "C_ContactID:i"});
        // C_PAS has no column of the same name in the checks of the new file: its value is looked
        // for in C_Custom7.
        Table(QStringLiteral("T_Contact"),
              KRecordHead + QStringList{"C_PhotoFlag:b", "C_FirstName:s", "C_FullName:s", "C_FullNameOrder:i",
                                        "C_TitleOrder:i", "C_Gender:i", "C_BirthdayCalendarID:i", "C_RemindBirthday:b",
                                        "C_AnniversaryCalendarID:i", "C_RemindAnniversary:b", "C_MailingAddressType:i",
                                        "C_PAS:s", "C_Pager:s", "C_Photos:m"});
        Table(QStringLiteral("T_EventLabel"), {"C_ID:i", "C_Name:s", "C_LabelType:i", "C_Color:i"});
        Table(QStringLiteral("T_TaskLabel"), {"C_ID:i", "C_Name:s", "C_LabelType:i", "C_Color:i"});
        Table(QStringLiteral("T_Event"), KRecordHead + KEventColumns);
        Table(QStringLiteral("T_EventItem"),
              {"C_ID:i", "C_CreationTime:d", "C_LastModificationTime:d", "C_EventID:i", "C_ScheduledTime:d",
               "C_StartTime:d", "C_EndTime:d", "C_WholeDayFlag:b", "C_Priority:i", "C_RemindType:i"});
        Table(QStringLiteral("T_Task"), KRecordHead + KTaskColumns);
        Table(QStringLiteral("T_Diary"),
              KRecordHead + QStringList{"C_IconKind:i", "C_Date:d", "C_Year:i", "C_Month:i", "C_Title:s"});
        Table(QStringLiteral("T_StickyNote"),
              KRecordHead + QStringList{"C_ShowOnDesktop:b", "C_Content:m", "C_FontCharset:i", "C_FontColor:i",
                                        "C_FontHeight:i", "C_FontName:s", "C_FontPitch:i", "C_FontSize:i",
                                        "C_FontStyle:i", "C_BackColor:i", "C_FormLeft:i", "C_FormTop:i",
                                        "C_FormWidth:i", "C_FormHeight:i", "C_Settings:m"});
        Table(QStringLiteral("T_Note"), KRecordHead + QStringList{"C_Title:s"});
        Table(QStringLiteral("T_Password"), KRecordHead + QStringList{"C_Title:s", "C_Password:s"});
        Table(QStringLiteral("T_SoftRegCode"), KRecordHead + QStringList{"C_RegCode:s"});
        Table(QStringLiteral("T_EmailAccount"),
              KRecordHead + QStringList{"C_IncomingPassword:s", "C_OutgoingPassword:s",
                                        "C_IncomingUseSecurePasswordAuth:b", "C_IncomingRequireSSL:b",
                                        "C_OutgoingAuthenticationType:i", "C_OutgoingSameAsIncoming:b",
                                        "C_OutgoingUseSecurePasswordAuth:b", "C_OutgoingRequireSSL:b"});
        Table(QStringLiteral("T_FTPAccount"), KRecordHead + QStringList{"C_Password:s"});
        Table(QStringLiteral("T_FavoriteURL"), KRecordHead + QStringList{"C_Password:s"});
    }

    // Runs the copy; answers the lines of what was not carried over.
    QStringList Upgrade()
    {
        // An exception from the copy is not caught here, so it fails the test that called. The
        // lost data is asked for after the run, since the run is what collects it.
        TAccessDBFileUpgrader upgrader(FOld, false, FPassword, FOldPath, FNewPath);
        upgrader.StartUpgrade();
        return upgrader.GetLostData();
    }
    // Attaches to the database the copy has made, so it must be called after Upgrade.
    std::unique_ptr<TFbTestDb> NewFile() { return TFbTestDb::Attach(FNewPath, QStringLiteral("SYSDBA"), false); }

    // The folder stands beside the old file and has its full name with an ending added: Old.cvq
    // gives Old.cvq.attach.
    QString AttachFolder() const { return FOldPath + QStringLiteral(".attach/"); }
    void WriteFile(const QString& AName, qint64 ASize)
    {
        QDir().mkpath(AttachFolder());
        QFile file(AttachFolder() + AName);
        // A failing ASSERT leaves this helper and not the test, which goes on without the file;
        // the failure is still recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without any content being written, which is quick
        // even for the largest size needed.
        ASSERT_TRUE(file.resize(ASize));
    }

    QString FPassword = QStringLiteral("pw");
    QString FOldPath = FilePath(QStringLiteral("Old.cvq"));
    QString FNewPath = FilePath(QStringLiteral("Old1.cvqx"));
    // Made from FOldPath, so it has to stay declared below it: members are initialized in the
    // order of their declaration.
    std::shared_ptr<TMemAccessSource> FOld = std::make_shared<TMemAccessSource>(FOldPath);
    TFakeAttachmentUI FUI;
    IqvAttachmentListUI* FPreviousUI = nullptr;
};

TEST_F(AccessDBFileUpgraderTest, RecordsKeepTheirKeysAndGainTheirLinksAsText)
{
    // The names are 200 characters long to reach the column's limit with three of them. Two and
    // the separator take 200 + 2 + 200 = 402 characters; the third would make it 402 + 2 + 200 =
    // 604, beyond 512.
    Row(QStringLiteral("T_Contact"), {{"C_ID", 10}, {"C_FullName", QString(200, QLatin1Char('a'))}});
    Row(QStringLiteral("T_Contact"), {{"C_ID", 11}, {"C_FullName", QString(200, QLatin1Char('b'))}});
    Row(QStringLiteral("T_Contact"), {{"C_ID", 12},
                                      {"C_FullName", QString(200, QLatin1Char('c'))},
                                      {"C_PAS", QStringLiteral("pas")},
                                      {"C_BirthdayCalendarID", KOldLunar}});
    Row(QStringLiteral("T_Note"), {{"C_ID", 4}, {"C_Title", QStringLiteral("n")}});
    // Index 4 among the kinds, so 104 in the old file. The link rows below carry this key, and the
    // copy must write 5 in its place.
    const int noteKind = KOldKindBase + 4;
    for (int contact : {10, 11, 12})
        Row(QStringLiteral("T_InfoContact"), {{"C_InfoTypeID", noteKind}, {"C_InfoID", 4}, {"C_ContactID", contact}});
    Row(QStringLiteral("T_InfoFolder"), {{"C_InfoTypeID", noteKind}, {"C_InfoID", 4}, {"C_FolderID", 3}});
    Row(QStringLiteral("T_Category"), {{"C_ID", 1}, {"C_InfoTypeID", noteKind}, {"C_Name", QStringLiteral("Home")}});
    Row(QStringLiteral("T_InfoCategory"), {{"C_InfoTypeID", noteKind}, {"C_InfoID", 4}, {"C_CategoryID", 1}});

    // Leaving the third name out of the text is not reported as a loss; its link row is still
    // there, as the count of T_InfoContact shows below.
    EXPECT_TRUE(Upgrade().isEmpty());
    std::unique_ptr<TFbTestDb> db = NewFile();
    // The third name would pass the column's 512 characters: it and those after it are left out.
    const QString contacts = db->Scalar(QStringLiteral("SELECT C_Contacts FROM T_Note WHERE C_ID = 4")).toString();
    EXPECT_EQ(contacts, QString(200, QLatin1Char('a')) + QStringLiteral(", ") + QString(200, QLatin1Char('b')));
    // Folders are listed by key while contacts and categories are listed by name, so renaming
    // folder 3 does not change this text.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT C_Folders FROM T_Note WHERE C_ID = 4")).toString(),
              QStringLiteral("3"));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT C_Categories FROM T_Note WHERE C_ID = 4")).toString(),
              QStringLiteral("Home"));
    // Kinds and calendars are the new file's keys.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT C_InfoTypeID FROM T_InfoFolder WHERE C_InfoID = 4")).toInt(), 5);
    // All three contacts stay linked here although the text names just two.
    EXPECT_EQ(db->Count(QStringLiteral("T_InfoContact WHERE C_InfoTypeID = 5 AND C_InfoID = 4")), 3);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT C_Custom7 FROM T_Contact WHERE C_ID = 12")).toString(),
              QStringLiteral("pas"));
    // The join compares GUIDs, so the test does not depend on which key the new file gives the
    // calendar.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT c.C_CalendarGUID FROM T_Contact t JOIN T_Calendar c ON c.C_ID = "
                                        "t.C_BirthdayCalendarID WHERE t.C_ID = 12"))
                  .toString(),
              FRecordModel->Calendars.at(1).CalendarGUID);
    // Two folders named Work under the same parent: the second becomes Work1;
    // the default folder has no name.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT C_Name FROM T_Folder WHERE C_ID = 2")).toString(),
              QStringLiteral("Work"));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT C_Name FROM T_Folder WHERE C_ID = 3")).toString(),
              QStringLiteral("Work1"));
    EXPECT_TRUE(db->Scalar(QStringLiteral("SELECT C_Name FROM T_Folder WHERE C_ID = 1")).isNull());
    // The first kind: 100 in the old file, 1 in the new one.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT C_InfoTypeID FROM T_Folder WHERE C_ID = 1")).toInt(), 1);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT C_CalendarTaskPaneGVSetting FROM T_FileOptions")).toString(),
              QStringLiteral("<pane/>"));
}

TEST_F(AccessDBFileUpgraderTest, AttachmentsAreStoredWithinTheirSizeAndOnlyFromRegularFiles)
{
    // The two sizes lie on either side of the limit. A file of exactly the limit is stored without
    // a question, and one byte more leads to the prompt.
    WriteFile(QStringLiteral("exact.bin"), TAccessDBFileUpgrader::MaxAttachFileSize);
    WriteFile(QStringLiteral("large.bin"), TAccessDBFileUpgrader::MaxAttachFileSize + 1);
    // Opening a FIFO for reading waits until somebody writes to it. Nobody does here, so a copy
    // that treated it as a file would hang and not merely fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(AttachFolder() + QStringLiteral("pipe")).constData(), 0600), 0);
    Row(QStringLiteral("T_Note"),
        {{"C_ID", 1},
         {"C_Attachments", QStringLiteral("exact.bin\r\nC:\\Documents\\gone.doc\r\npipe\r\nlarge.bin\r\n")}});

    const QStringList lost = Upgrade();
    // Absolute Windows paths are missing here: dropped, and said so.
    ASSERT_EQ(lost.size(), 1);
    // The dropped path is the only loss listed. The FIFO does not count as one, because it is kept
    // as a link.
    EXPECT_TRUE(lost.at(0).contains(QStringLiteral("C:\\Documents\\gone.doc")));
    // A single prompt shows that exact.bin was not asked about.
    EXPECT_EQ(FUI.Prompts, QStringList{QStringLiteral("large.bin 10")});

    std::unique_ptr<TFbTestDb> db = NewFile();
    TqvAttachmentListEx list;
    list.SetAsString(db->Scalar(QStringLiteral("SELECT C_Attachments FROM T_Note WHERE C_ID = 1")).toString());
    // Of the four entries gone.doc is dropped. The others keep their order: exact.bin, the pipe,
    // large.bin.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.GetIsLink(0));
    EXPECT_TRUE(list.GetIsLink(1)) << "the FIFO is linked, never read";
    EXPECT_FALSE(list.GetIsLink(2));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT C_AttachmentFlag FROM T_Note WHERE C_ID = 1")).toInt(), 1);
    const auto sizes = db->Query(QStringLiteral("SELECT C_ID, OCTET_LENGTH(C_Data), C_InfoTypeID, C_InfoID FROM "
                                                "T_Attachment ORDER BY C_ID"));
    // Two rows for three entries, since a link stores no content.
    ASSERT_EQ(sizes.size(), 2u);
    // An entry finds its content by key, so the key in the note's list must be the C_ID of the
    // row. Reading the rows by C_ID puts exact.bin first.
    EXPECT_EQ(sizes[0][0].toInt(), list.GetKey(0));
    EXPECT_EQ(sizes[0][1].toLongLong(), TAccessDBFileUpgrader::MaxAttachFileSize);
    EXPECT_EQ(sizes[1][1].toLongLong(), TAccessDBFileUpgrader::MaxAttachFileSize + 1);
    // The row also names its owner: kind 5 is the note kind in the new file, and record 1 is the
    // note.
    EXPECT_EQ(sizes[0][2].toInt(), 5);
    EXPECT_EQ(sizes[0][3].toInt(), 1);
}

TEST_F(AccessDBFileUpgraderTest, RemindersFollowTheRecordsRules)
{
    const double day = EncodeDate(2025, 6, 20);
    // A whole-day event reminding an hour before its end: due a day before its end.
    Row(QStringLiteral("T_Event"), {{"C_ID", 1},
                                    {"C_Content", QStringLiteral("holiday")},
                                    {"C_StartTime", day},
                                    {"C_EndTime", day + 1},
                                    {"C_WholeDayFlag", true},
                                    {"C_RemindType", 2},
                                    {"C_RemindBeforeMinutes", 60}});
    // A daily event whose last dismissed occurrence lies before its range:
    // the first occurrence on or after today.
    const double first = EncodeDate(2025, 6, 1) + 9.0 / 24;
    // Runs daily from 1 June at 9:00 without an end given. The dismissed time of 20 May lies
    // before the range and cannot be used to count on from, so today decides: 10 June.
    Row(QStringLiteral("T_Event"), {{"C_ID", 2},
                                    {"C_StartTime", first},
                                    {"C_EndTime", first + 1.0 / 24},
                                    {"C_RemindType", 1},
                                    {"C_RemindBeforeMinutes", 15},
                                    {"C_RecurrencePattern", 1},
                                    {"C_RecurrenceFrequency", 1},
                                    {"C_RecurrenceRangeType", 0},
                                    {"C_RecurrenceStartDate", EncodeDate(2025, 6, 1)},
                                    {"C_LastDismissedScheduledTime", EncodeDate(2025, 5, 20) + 9.0 / 24}});
    // The same with a dismissed occurrence inside the range: the next one after it.
    Row(QStringLiteral("T_Event"), {{"C_ID", 3},
                                    {"C_StartTime", first},
                                    {"C_EndTime", first + 1.0 / 24},
                                    {"C_RemindType", 1},
                                    {"C_RemindBeforeMinutes", 15},
                                    {"C_RecurrencePattern", 1},
                                    {"C_RecurrenceFrequency", 1},
                                    {"C_RecurrenceRangeType", 0},
                                    {"C_RecurrenceStartDate", EncodeDate(2025, 6, 1)},
                                    {"C_LastDismissedScheduledTime", EncodeDate(2025, 6, 5) + 9.0 / 24}});
    // A deleted event reminds of nothing.
    Row(QStringLiteral("T_Event"),
        {{"C_ID", 4}, {"C_DeletedFlag", true}, {"C_StartTime", day}, {"C_EndTime", day + 0.1}, {"C_RemindType", 1}});
    // A completed task reminds of nothing; an open one does.
    Row(QStringLiteral("T_Task"),
        {{"C_ID", 1}, {"C_StartTime", day}, {"C_EndTime", day + 0.5}, {"C_RemindType", 1}, {"C_State", 2}});
    // State 1 is expected to remind, whereas the same task with state 2 above is not. Its end at
    // day + 0.5 is noon on 20 June.
    Row(QStringLiteral("T_Task"),
        {{"C_ID", 2}, {"C_StartTime", day}, {"C_EndTime", day + 0.5}, {"C_RemindType", 2}, {"C_State", 1}});
    Row(QStringLiteral("T_Contact"), {{"C_ID", 9}, {"C_FullName", QStringLiteral("Ann")}});
    // An anniversary of contact 9. C_RemindType is left to Row, which sets 0, so this event adds a
    // row to T_ContactEvent but none to T_Reminder.
    Row(QStringLiteral("T_Event"), {{"C_ID", 5},
                                    {"C_AnniversaryContactID", 9},
                                    {"C_AnniversaryType", 1},
                                    {"C_StartTime", day},
                                    {"C_EndTime", day + 1}});

    Upgrade();
    std::unique_ptr<TFbTestDb> db = NewFile();
    // Sorted by kind and then record, so the rows can be checked by position: events 1, 2 and 3,
    // then task 2.
    const auto rows =
        db->Query(QStringLiteral("SELECT C_InfoTypeID, C_InfoID, C_ScheduledTime, C_DueTime, "
                                 "C_RemindTime, C_Content FROM T_Reminder ORDER BY C_InfoTypeID, C_InfoID"));
    // Builds the expected times as local date-times, with midnight when no hour is given.
    auto at = [](int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0) {
        return QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute));
    };
    // Five events and two tasks went in. The deleted event 4, the anniversary event 5 and the
    // completed task 1 leave no reminder, so four remain.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][1].toInt(), 1);
    EXPECT_TRUE(rows[0][2].isNull());
    // A whole-day event on 20 June ends at midnight of 21 June. The due time is shown one day
    // earlier, on 20 June.
    EXPECT_EQ(rows[0][3].toDateTime(), at(2025, 6, 20)) << "a day before its end";
    // The reminder is still counted from the real end: 21 June 0:00 less 60 minutes is 20 June
    // 23:00. Counting from the due time would give 19 June.
    EXPECT_EQ(rows[0][4].toDateTime(), at(2025, 6, 20, 23, 0));
    EXPECT_EQ(rows[0][5].toString(), QStringLiteral("holiday"));
    EXPECT_EQ(rows[1][1].toInt(), 2);
    // The occurrence at 9:00 is chosen although the clock stands at noon, so it is the day that
    // counts and not the hour. Fifteen minutes before it gives 8:45.
    EXPECT_EQ(rows[1][2].toDateTime(), at(2025, 6, 10, 9, 0));
    EXPECT_EQ(rows[1][4].toDateTime(), at(2025, 6, 10, 8, 45));
    EXPECT_EQ(rows[2][1].toInt(), 3);
    // The day after the dismissed 5 June, even though it is already past at the fixed time. An
    // occurrence that was never dismissed must not be skipped.
    EXPECT_EQ(rows[2][2].toDateTime(), at(2025, 6, 6, 9, 0));
    EXPECT_EQ(rows[3][0].toInt(), 3) << "the task";
    EXPECT_EQ(rows[3][1].toInt(), 2);
    EXPECT_EQ(rows[3][3].toDateTime(), at(2025, 6, 20, 12, 0));
    EXPECT_EQ(db->Count(QStringLiteral("T_ContactEvent WHERE C_ContactID = 9 AND C_EventID = 5 AND "
                                       "C_AnniversaryType = 1")),
              1);
}

TEST_F(AccessDBFileUpgraderTest, SecretsAreEncryptedUnderTheNewPasswordAndLegacyOnesLeftEmpty)
{
    // The record has no password of its own; its secret comes from the map in the file options,
    // where MakeOldFile stored "s3cret" under key 1.
    Row(QStringLiteral("T_Password"), {{"C_ID", 1}, {"C_Title", QStringLiteral("bank")}});
    // A value in the record's own column is the scrambled form of the oldest versions.
    Row(QStringLiteral("T_Password"), {{"C_ID", 2}, {"C_Password", QStringLiteral("Xq#9zK")}});
    const QStringList lost = Upgrade();
    // The one line belongs to record 2. Its text must name table and column, so that the user can
    // tell which value to enter again.
    ASSERT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost.at(0).contains(QStringLiteral("T_Password")));
    EXPECT_TRUE(lost.at(0).contains(QStringLiteral("C_Password")));

    std::unique_ptr<TFbTestDb> db = NewFile();
    const QString stored = db->Scalar(QStringLiteral("SELECT C_Password FROM T_Password WHERE C_ID = 1")).toString();
    // Checked apart from the decryption below, so a text stored as it was would be told at once.
    EXPECT_NE(stored, QStringLiteral("s3cret"));
    // The stored text must open with the password given to the upgrader, which is the one the new
    // file is made with.
    EXPECT_EQ(TryDecryptString(stored, FPassword, TAESKeySize::ks128, false, true), QStringLiteral("s3cret"));
    // Left null and not filled with the scrambled text, which would look like a password and be
    // wrong.
    EXPECT_TRUE(db->Scalar(QStringLiteral("SELECT C_Password FROM T_Password WHERE C_ID = 2")).isNull());
}

TEST_F(AccessDBFileUpgraderTest, DesktopNotesKeepTheirLookAndPlaceAndDamagedValuesTakeANewNotesOnes)
{
    // What a new note gets.
    TOptions::Sole()->SetDefaultStickyNoteBackColor(clAqua);
    // One string gives the font's name, size, style and colour. They are chosen to differ from the
    // values of the old notes below, so a value that was replaced can be told from one that was
    // kept.
    TOptions::Sole()->SetDefaultStickyNoteFontString(QStringLiteral("\"DejaVu Sans\", 11, [Bold], [clRed]"));
    // A complete set of readable values. Style 5 is a set of bits, 1 + 4, and is expected as bold
    // and underlined. A left edge of -40 is a valid position, as a window may stand partly off the
    // screen or on another one.
    const QVariantHash look = {{"C_FontCharset", 134}, {"C_FontColor", 0x112233},
                               {"C_FontHeight", -16},  {"C_FontName", QStringLiteral("Liberation Serif")},
                               {"C_FontPitch", 2},     {"C_FontSize", 12},
                               {"C_FontStyle", 5},     {"C_BackColor", 0x99FFFF},
                               {"C_FormLeft", -40},    {"C_FormTop", 30},
                               {"C_FormWidth", 250},   {"C_FormHeight", 120}};
    // Starts from the common look and lays the changes over it, where insert replaces a value
    // already there. Key, content and the desktop flag come last, so that AChanges cannot alter
    // them. Row then fills in the remaining columns.
    auto note = [&](int AKey, const QString& AContent, const QVariantHash& AChanges) {
        QVariantHash values = look;
        for (auto it = AChanges.constBegin(); it != AChanges.constEnd(); ++it)
            values.insert(it.key(), it.value());
        values.insert(QStringLiteral("C_ID"), AKey);
        values.insert(QStringLiteral("C_Content"), AContent);
        values.insert(QStringLiteral("C_ShowOnDesktop"), true);
        Row(QStringLiteral("T_StickyNote"), values);
    };
    // The settings text of the old file holds what the columns do not.
    note(1, QStringLiteral("Buy milk"),
         {{"C_Settings", QStringLiteral("<TStickyNoteSettings FormUseGradientBackground=\"1\" "
                                        "FormTransparency=\"40\" AlwaysOnTop=\"1\"/>")}});
    // Without a settings text the window is plain, as the old program showed it.
    note(2, QStringLiteral("Plain"), {});
    // Ten damaged columns at once: missing colours and position, a blank font name, numbers out of
    // range such as charset 300 or size 0, a negative width and a settings text that is not XML.
    // C_FontHeight, C_FormTop and C_FormHeight keep their readable values from the common look.
    note(3, QStringLiteral("Line one\r\nthe second line"),
         {{"C_FontCharset", 300},
          {"C_FontColor", QVariant()},
          {"C_FontName", QStringLiteral("  ")},
          {"C_FontPitch", 7},
          {"C_FontSize", 0},
          {"C_FontStyle", 200},
          {"C_BackColor", QVariant()},
          {"C_FormLeft", QVariant()},
          {"C_FormWidth", -5},
          {"C_Settings", QStringLiteral("not <xml")}});

    const QStringList lost = Upgrade();
    // One line for the whole record, however many of its columns are damaged. Notes 1 and 2 must
    // add none: having no settings text is not damage.
    ASSERT_EQ(lost.size(), 1) << lost.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lost.at(0).startsWith(QStringLiteral("T_StickyNote, record 3:"))) << lost.at(0).toStdString();
    for (const char* column : {"C_FontCharset", "C_FontColor", "C_FontName", "C_FontPitch", "C_FontSize", "C_FontStyle",
                               "C_BackColor", "C_FormLeft", "C_FormWidth", "C_Settings"})
        EXPECT_TRUE(lost.at(0).contains(QLatin1String(column))) << column;
    // The readable columns must not be named, although the top edge and the height are not used in
    // the end.
    for (const char* column : {"C_FontHeight", "C_FormTop", "C_FormHeight"})
        EXPECT_FALSE(lost.at(0).contains(QLatin1String(column))) << column;

    std::unique_ptr<TFbTestDb> db = NewFile();
    // Reads one column of one note as text; the column name becomes part of the query. A null
    // value comes back as an empty string.
    auto column = [&](int AKey, const char* AColumn) {
        return db
            ->Scalar(
                QStringLiteral("SELECT %1 FROM T_StickyNote WHERE C_ID = %2").arg(QLatin1String(AColumn)).arg(AKey))
            .toString();
    };
    const TStickyNoteSettings kept(column(1, "C_Settings"));
    EXPECT_EQ(kept.FontCharset(), 134);
    EXPECT_EQ(kept.FontColor(), 0x112233);
    EXPECT_EQ(kept.FontHeight(), -16);
    EXPECT_EQ(kept.FontName(), QStringLiteral("Liberation Serif"));
    // Pitch 2 in the old column is the fixed pitch of the new settings.
    EXPECT_EQ(kept.FontPitch(), TFontPitch::fpFixed);
    EXPECT_EQ(kept.FontSize(), 12);
    EXPECT_EQ(kept.FontStyle(), TFontStyles({TFontStyle::fsBold, TFontStyle::fsUnderline}));
    EXPECT_EQ(kept.BackColor(), 0x99FFFF);
    EXPECT_TRUE(kept.FormUseGradientBackground());
    EXPECT_EQ(kept.FormTransparency(), 40);
    EXPECT_TRUE(kept.AlwaysOnTop());
    // The stored text is the object's own form, which the note reads back unchanged.
    EXPECT_EQ(kept.AsString(), column(1, "C_Settings"));
    const TStickyNoteFormBounds place(nullptr, column(1, "C_FormBounds"));
    // Left, top, width and height, just as they stood in the four old columns.
    EXPECT_EQ(place.GetRect(), QRect(-40, 30, 250, 120));
    EXPECT_EQ(place.AsString(), column(1, "C_FormBounds"));

    const TStickyNoteSettings plain(column(2, "C_Settings"));
    EXPECT_EQ(plain.FontName(), QStringLiteral("Liberation Serif"));
    EXPECT_FALSE(plain.FormUseGradientBackground());
    // Zero transparency and the two false flags follow from the missing settings text, while the
    // font above still comes from the columns.
    EXPECT_EQ(plain.FormTransparency(), 0);
    EXPECT_FALSE(plain.AlwaysOnTop());

    // Each damaged value is a new note's; what could be read is kept.
    const TStickyNoteSettings repaired(column(3, "C_Settings"));
    EXPECT_EQ(repaired.FontCharset(), DEFAULT_CHARSET);
    EXPECT_EQ(repaired.FontColor(), clRed);
    EXPECT_EQ(repaired.FontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(repaired.FontPitch(), TFontPitch::fpDefault);
    EXPECT_EQ(repaired.FontSize(), 11);
    // Height and size are judged one by one: the readable height -16 stays, although the damaged
    // size beside it was replaced by 11.
    EXPECT_EQ(repaired.FontHeight(), -16);
    EXPECT_EQ(repaired.FontStyle(), TFontStyles({TFontStyle::fsBold}));
    EXPECT_EQ(repaired.BackColor(), clAqua);
    EXPECT_FALSE(repaired.FormUseGradientBackground());
    EXPECT_EQ(repaired.FormTransparency(), 0);
    // No position, and the size of the note's text.
    const TStickyNoteFormBounds placed(nullptr, column(3, "C_FormBounds"));
    EXPECT_EQ(placed.Left(), TStickyNoteFormBounds::NoPosition);
    // The top edge of 30 was readable, but a position needs both coordinates. With the left edge
    // missing, neither is kept.
    EXPECT_EQ(placed.Top(), TStickyNoteFormBounds::NoPosition);
    // The same holds for the size: the width of -5 makes the readable height of 120 useless too.
    // The text is measured with the repaired settings, so the font has to be put right before the
    // size is worked out.
    EXPECT_EQ(QSize(placed.Width(), placed.Height()),
              TStickyNoteFormBounds::CalcAutoSize(repaired, QStringLiteral("Line one\r\nthe second line")));
    // A width above the minimum shows that the text was really measured; filling in the minimum
    // would pass for a size otherwise.
    EXPECT_GT(placed.Width(), TStickyNoteFormBounds::MinAutoSize);
    // The rest of the record is carried over.
    EXPECT_EQ(column(3, "C_Content"), QStringLiteral("Line one\r\nthe second line"));
    EXPECT_EQ(db->Count(QStringLiteral("T_StickyNote WHERE C_ShowOnDesktop = 1")), 3);
}

TEST_F(AccessDBFileUpgraderTest, AFileNotClosedCleanlyIsReadAsItIsAndSaidSo)
{
    // The table made by MakeOldFile already holds a row that says the file was closed cleanly. It
    // is dropped and made anew, so that the row below is the only one.
    FOld->DropTable(QStringLiteral("T_Common"));
    Table(QStringLiteral("T_Common"),
          {"C_ID:i", "C_FileFlag:s", "C_MajorVer:i", "C_MinorVer:i", "C_RevisionVer:i", "C_CreateOK:b", "C_CloseOK:b"});
    Row(QStringLiteral("T_Common"), {{"C_ID", 1}, {"C_CreateOK", true}, {"C_CloseOK", false}});
    Row(QStringLiteral("T_Note"), {{"C_ID", 4}});
    const QStringList lost = Upgrade();
    ASSERT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost.at(0).contains(QStringLiteral("Old.cvq")));
    // The unclean close is a remark and not a reason to stop: the note is copied all the same.
    EXPECT_EQ(NewFile()->Count(QStringLiteral("T_Note")), 1);
}

} // namespace

namespace {

TEST_F(AccessDBFileUpgraderTest, ACancelledCopyEndsWithTheSilentAbortAndTellsTheReporter)
{
    // Writes down what the copy tells it, so the test can see both that the abort arrived and that
    // nothing else did.
    struct TReporter : IDBFileUpgradeProgressReporter {
        void SetItemState(int32_t AItem, const QString&) override { Items << AItem; }
        void SetProgress(const QString&, int32_t) override {}
        void UpgradeFinished() override { Finished = true; }
        void UpgradeAborted() override { Aborted = true; }
        bool GetIsPureFirebirdFile() override { return false; }
        QList<int32_t> Items;
        bool Finished = false;
        bool Aborted = false;
    } reporter;
    Row(QStringLiteral("T_Note"), {{"C_ID", 4}});
    TAccessDBFileUpgrader upgrader(FOld, false, FPassword, FOldPath, FNewPath);
    upgrader.SetProgressReporter(&reporter);
    // One type for each item, so a progress list built from the types has a line for each item
    // number.
    EXPECT_EQ(upgrader.GetUpgradeItemTypes().size(), TAccessDBFileUpgrader::UpgradeItemCount);
    // The abort is asked for before the start, so the request must outlast the beginning of
    // StartUpgrade and be noticed before the first item. Resetting it at the start would let the
    // copy run through.
    upgrader.Abort();
    EXPECT_THROW(upgrader.StartUpgrade(), EAbort);
    // The reporter hears of the abort as well as the caller getting EAbort; a form that shows the
    // progress needs the first, the code that started the copy the second.
    EXPECT_TRUE(reporter.Aborted);
    EXPECT_FALSE(reporter.Finished);
    // No item had begun, so none may have been announced.
    EXPECT_TRUE(reporter.Items.isEmpty());
}

} // namespace

// ---- The whole chain through the upgrade driver ---------------------------------------------------------

namespace {

// The user: gives the file's password and runs the upgraders.
class TChainUpgradeUI : public IXoDBFileUpgradeUI {
public:
    explicit TChainUpgradeUI(QString APassword) : FPassword(std::move(APassword)) {}
    // Texts are kept and not shown. The test expects none at the end and prints them if there are
    // some.
    void ShowInformation(const QString& AText) override { Infos << AText; }
    QString AskNewFileName(const QString&, const QString&) override { return QString(); }
    bool AskPassword(const QString&, TXoDBFileBase*, QString& APassword) override
    {
        APassword = FPassword;
        return true;
    }
    // Plays the part of the upgrade form: runs the upgraders one after the other on the calling
    // thread and stops at the first that reports an abort.
    bool ExecuteUpgradeForm(const std::vector<IDBFileUpgrader*>& AUpgraders, bool) override
    {
        struct TReporter : IDBFileUpgradeProgressReporter {
            void SetItemState(int32_t, const QString&) override {}
            void SetProgress(const QString&, int32_t) override {}
            void UpgradeFinished() override { ++Finished; }
            void UpgradeAborted() override { Aborted = true; }
            bool GetIsPureFirebirdFile() override { return false; }
            int Finished = 0;
            bool Aborted = false;
        } reporter;
        for (IDBFileUpgrader* upgrader : AUpgraders) {
            upgrader->SetProgressReporter(&reporter);
            upgrader->StartUpgrade();
            if (reporter.Aborted)
                return false;
        }
        // True only when UpgradeFinished came once for each upgrader. One that returned without
        // reporting anything makes the count too small and the upgrade a failure.
        return reporter.Finished == static_cast<int>(AUpgraders.size());
    }
    void SetBusy(bool) override {}
    // The work is done at once on the calling thread, with an empty progress argument.
    void RunBusy(const QString&, const std::function<void(const TXoProgressProc&)>& AWork) override { AWork({}); }
    QStringList Infos;

private:
    QString FPassword;
};

// The old file as a file of a format: the fixture's tables, one folder
// without parent per kind, the kind and version, and the format's database
// password.
std::shared_ptr<TMemAccessSource> OldFileOfFormat(TMemAccessSource& ATables, const QString& APath, int AMajor,
                                                  const QString& APassword)
{
    // Works on a copy, because the test calls this once for each format and ATables must stay as
    // the fixture made it.
    auto old = std::make_shared<TMemAccessSource>(APath);
    for (const QString& table : ATables.TableNames()) {
        old->AddTable(table, ATables.Columns(table));
        std::unique_ptr<TAccessRowSet> rows = ATables.ReadTable(table);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // AddRow takes its values by position and not by name, so they are gathered in the
            // order of the fields.
            QVariantList values;
            for (TField* field : rows->Fields())
                values << field->Value();
            old->AddRow(table, values);
        }
    }
    // The fixture has three folders without a parent in one kind. They are replaced by a tree:
    // folder 1 at the top, and "Work 2" and "Work 3" below it.
    old->DropTable(QStringLiteral("T_Folder"));
    old->AddTable(QStringLiteral("T_Folder"), ATables.Columns(QStringLiteral("T_Folder")));
    for (int id : {1, 2, 3})
        old->AddRecord(QStringLiteral("T_Folder"),
                       {{"C_ID", id},
                        {"C_CreationTime", EncodeDate(2020, 1, 1)},
                        {"C_LastModificationTime", EncodeDate(2020, 1, 1)},
                        {"C_ParentID", id == 1 ? QVariant() : QVariant(1)},
                        {"C_InfoTypeID", KOldKindBase},
                        {"C_Order", id},
                        {"C_IsDefault", id == 1},
                        {"C_Name", id == 1 ? QStringLiteral("Contacts") : QStringLiteral("Work %1").arg(id)}});
    // Replaced so that the row carries the file flag, which the fixture leaves out, and the wanted
    // version: 1.0.0 for format 1 and 2.0.8 for format 2.
    old->DropTable(QStringLiteral("T_Common"));
    old->AddTable(QStringLiteral("T_Common"), Columns({"C_ID:i", "C_FileFlag:s", "C_MajorVer:i", "C_MinorVer:i",
                                                       "C_RevisionVer:i", "C_CreateOK:b", "C_CloseOK:b"}));
    old->AddRow(QStringLiteral("T_Common"),
                {1, QString::fromLatin1(TXoAccessDBFile::FileFlagGUID), AMajor, 0, AMajor == 1 ? 0 : 8, true, true});
    // This note is what the test looks for in the upgraded file. The defaults of Row belong to the
    // fixture and do not apply here, so dates, flags and priority are given.
    old->AddRecord(QStringLiteral("T_Note"), {{"C_ID", 3},
                                              {"C_Title", QStringLiteral("kept")},
                                              {"C_CreationTime", EncodeDate(2020, 1, 1)},
                                              {"C_LastModificationTime", EncodeDate(2020, 1, 1)},
                                              {"C_DeletedFlag", false},
                                              {"C_AttachmentFlag", false},
                                              {"C_Priority", 1}});
    if (AMajor == 1) {
        // The database is not locked with the user's password itself but with one derived from it.
        // Each format derives it in its own class, so the class must match the version written
        // above.
        old->SetDatabasePassword(TXoAccessDBFile().GetRealPassword(APassword));
    } else {
        old->SetDatabasePassword(TXo2AccessDBFile().GetRealPassword(APassword));
        // Format 2 also keeps a record by which a password is checked. The options row of the
        // fixture has none, so the table is made anew with one; the secrets in C_P1 go with the
        // old row.
        old->DropTable(QStringLiteral("T_FileOptions"));
        old->AddTable(QStringLiteral("T_FileOptions"), ATables.Columns(QStringLiteral("T_FileOptions")));
        old->AddRecord(QStringLiteral("T_FileOptions"),
                       {{"C_ID", 1}, {"C_OtherOptions", TXo2AccessDBFile::MakePasswordCheckRecord(APassword)}});
    }
    return old;
}

TEST_F(AccessDBFileUpgraderTest, OldFilesUpgradeThroughTheDriverLeavingNoIntermediateFile)
{
    TRecordsCustomFields::Install();
    TRecordsCalendarArithmetic::Install();
    // The driver is given a path and no upgrader, so the one for Access files has to be registered
    // before the first upgrade.
    TAccessDBFileUpgrader::Register();
    auto ui = std::make_shared<TChainUpgradeUI>(FPassword);
    TXoDBFileServices::SetUpgradeUI(ui);
    TMemAccessFiles files;
    // Declared after files, so it is destroyed first and the opener is gone before the files it
    // looks in.
    TAccessSourceOpenerScope opener(files.Opener());
    for (int major : {1, 2}) {
        SCOPED_TRACE(major);
        // The %1 is filled with the format number, giving Notes1.xof and Notes2.cvq. Different
        // base names keep the two results apart in the same folder.
        const QString name = major == 1 ? QStringLiteral("Notes%1.xof") : QStringLiteral("Notes%1.cvq");
        const QString oldPath = FilePath(name.arg(major));
        files.Add(OldFileOfFormat(*FOld, oldPath, major, FPassword));
        {
            // An empty file on the disk under the same path: the content comes from memory through
            // the opener, but the path must exist. The block closes the file before the upgrade
            // starts.
            QFile file(oldPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString result = TXoDBFileUpgrader::Upgrade(oldPath, nullptr, QString(), false);
        // The result keeps the old file's folder and base name and takes the ending of the newest
        // format, whichever format it started from.
        EXPECT_EQ(result, FilePath(QStringLiteral("Notes%1.cvqw").arg(major)));
        EXPECT_TRUE(QFileInfo::exists(result));
        std::unique_ptr<TXoDBFileBase> upgraded = TXo5FirebirdDBFile::ClassType()->Create();
        // Opening with the user's password shows that it was carried through the whole chain.
        upgraded->Open(result, FPassword);
        IDataSetSourcePtr rows = upgraded->Conn()->ExecuteQuery(
            QStringLiteral("SELECT C_Title FROM T_Note WHERE C_ID = 3"), TqvDataSetType::dstReader);
        rows->First();
        // An ASSERT, because reading a field without a row would make no sense.
        ASSERT_FALSE(rows->Eof());
        EXPECT_EQ(rows->Fields()[0]->AsString(), QStringLiteral("kept"));
        upgraded->Close({}, false, false);
    }
    // The services hold the UI beyond this test unless it is taken out. The local pointer keeps it
    // alive, so its texts can still be read below.
    TXoDBFileServices::SetUpgradeUI(nullptr);
    // Only the old files and the upgraded ones: no intermediate file is left.
    EXPECT_EQ(FolderFiles(), (QStringList{QStringLiteral("Notes1.cvqw"), QStringLiteral("Notes1.xof"),
                                          QStringLiteral("Notes2.cvq"), QStringLiteral("Notes2.cvqw")}));
    EXPECT_TRUE(ui->Infos.isEmpty()) << ui->Infos.join(QLatin1Char('\n')).toStdString();
}

} // namespace
