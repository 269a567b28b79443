// The kinds of the open data file, their registry and default folders.

#include "Contact.h"
#include "InfoTypes.h"
#include "PasswordKinds.h"
#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvMultiLang.h"
#include "qvUtils.h"
#include "RecordsRegistration.h"

#include <gtest/gtest.h>

namespace {

// Checks how record kinds are found by ID, GUID and class name, and which default folder and names
// belong to them. The tests on InfoTypesTest ask the manager, whose list of kinds lasts as long as
// the data file is open; one of them closes the file to see what is left. The registry and the
// record model are tested without a file. The last fixture writes small language files and
// collects error reports, to show when a translated template is used and when the English text
// takes its place.
class InfoTypesTest : public TRecordModelFileTest {};

TEST_F(InfoTypesTest, ANewFileHasTheElevenKindsWithTheirDefaultFolders)
{
    TInfoTypeMgr* mgr = TInfoTypeMgr::Sole();
    ASSERT_EQ(mgr->Count(), 11);
    // Stops the test before the lines below use the result, as an unknown ID gives a null pointer.
    ASSERT_NE(mgr->ItemByInfoTypeID(5), nullptr);
    EXPECT_EQ(mgr->ItemByInfoTypeID(5)->InfoClass(), TTestNote::InfoClass());
    EXPECT_EQ(mgr->ItemByInfoTypeID(3)->InfoClass(), TTestTask::InfoClass());
    EXPECT_EQ(mgr->ItemByInfoTypeID(1)->InfoClass(), TContact::InfoClass());
    EXPECT_EQ(mgr->ItemByInfoTypeID(7)->InfoClass(), TPassword::InfoClass());
    EXPECT_EQ(mgr->ItemByInfoTypeID(12), nullptr);

    const QString noteGUID = QStringLiteral("{F0E23D57-9C71-416C-ACF2-188CD6A1F961}");
    // The text form is matched without regard to case, and both GUID lookups must reach the same
    // item as the ID does.
    EXPECT_EQ(mgr->ItemByInfoTypeGUIDString(noteGUID.toLower()), mgr->ItemByInfoTypeID(5));
    EXPECT_EQ(mgr->ItemByInfoTypeGUID(TGUID(noteGUID)), mgr->ItemByInfoTypeID(5));
    EXPECT_EQ(mgr->ItemByInfoTypeGUIDString(QStringLiteral("{00000000-0000-0000-0000-000000000000}")), nullptr);

    // The expected key comes straight from the table, so the test does not depend on which number
    // the folder got.
    const int32_t noteDefault =
        Scalar(QStringLiteral("SELECT C_ID FROM T_Folder WHERE C_InfoTypeID = 5 AND C_IsDefault = 1")).toInt();
    const TDefaultFolderInfo folder = mgr->GetDefaultFolder(5);
    EXPECT_EQ(folder.ID, noteDefault);
    EXPECT_EQ(folder.Name, QStringLiteral("Default Group"));
    EXPECT_EQ(mgr->GetDefaultFolderID(3),
              Scalar(QStringLiteral("SELECT C_ID FROM T_Folder WHERE C_InfoTypeID = 3 AND C_IsDefault = 1")).toInt());

    // Class names match in any case, an unknown name is left out instead of leaving a null entry,
    // and the result keeps the order asked for.
    EXPECT_EQ(
        mgr->GetInfoClasses({QStringLiteral("ttestnote"), QStringLiteral("TNoSuchKind"), QStringLiteral("TTestTask")}),
        TInfoClassDynArray({TTestNote::InfoClass(), TTestTask::InfoClass()}));
    EXPECT_EQ(TInfoTypeMgr::GetInfoClass(5), TTestNote::InfoClass());
    EXPECT_EQ(TInfoTypeMgr::GetInfoClass(7), TPassword::InfoClass());
    EXPECT_EQ(TInfoTypeMgr::GetInfoClass(0), nullptr);
}

TEST_F(InfoTypesTest, ClosingTheFileEmptiesTheKindsAndTheNamesStillFormat)
{
    DBFile().Close({}, false, false);
    TInfoTypeMgr* mgr = TInfoTypeMgr::Sole();
    EXPECT_EQ(mgr->Count(), 0);
    // With no kinds loaded the lookup still returns a value, made of NullID and an empty name.
    const TDefaultFolderInfo folder = mgr->GetDefaultFolder(5);
    EXPECT_EQ(folder.ID, NullID);
    EXPECT_EQ(folder.Name, QString());
    // This static call needs no open file, so the name can still be formed after the close.
    EXPECT_EQ(TInfoTypeMgr::GetDefaultFolderName(5), QStringLiteral("Default Group"));
}

TEST(InfoTypeRegistryTest, AGUIDFindsTheLastKindRegisteredForIt)
{
    const TGUID noteGUID(QStringLiteral("{F0E23D57-9C71-416C-ACF2-188CD6A1F961}"));
    // Some other kind may already hold this GUID, so the present answer is kept, null or not, for
    // the check after the block.
    const TInfoClass before = TInfoTypeRegistry::GetInfoClass(noteGUID);
    const int count = TInfoTypeRegistry::GetGUIDInfoClassMap()->Count();
    {
        // The test kinds are registered for the life of this object; they are gone again at the
        // end of the block, which the last two checks rely on.
        TTestKindsRegistration kinds;
        EXPECT_EQ(TInfoTypeRegistry::GetInfoClass(noteGUID), TTestNote::InfoClass());
        EXPECT_EQ(TInfoTypeRegistry::GetInfoClass(TGUID(QStringLiteral("{00000000-0000-0000-0000-0000000000C3}"))),
                  nullptr);
        QStringList keys;
        for (auto it = TInfoTypeRegistry::GetInfoTypes(); !it->IsDone(); it->Next())
            keys << it->CurrentKey();
        // The keys are GUIDs as upper-case text in braces. Other kinds may be registered too, so
        // the test asks for these two and not for a number of keys.
        EXPECT_TRUE(keys.contains(QStringLiteral("{F0E23D57-9C71-416C-ACF2-188CD6A1F961}")));
        EXPECT_TRUE(keys.contains(QStringLiteral("{47666590-780C-470F-B438-15A3C1AA6DCD}")));
    }
    EXPECT_EQ(TInfoTypeRegistry::GetInfoClass(noteGUID), before);
    EXPECT_EQ(TInfoTypeRegistry::GetGUIDInfoClassMap()->Count(), count);
}

TEST(XoRecordModelTest, TheKindsAndCalendarsANewFileStores)
{
    TXoRecordModel model;
    const QStringList guids = model.InfoTypeGUIDs();
    // Index 10 is read below, so a shorter list has to stop the test here.
    ASSERT_EQ(guids.size(), 11);
    EXPECT_EQ(guids.at(0), QStringLiteral("{110E1CE1-5702-4992-8160-FE3E9D078F36}"));
    // Index 4 holds the GUID under which a new file has the kind with ID 5.
    EXPECT_EQ(guids.at(4), QStringLiteral("{F0E23D57-9C71-416C-ACF2-188CD6A1F961}"));
    EXPECT_EQ(guids.at(10), QStringLiteral("{B3DF3288-F6F2-40F3-A0A9-6A03386083AB}"));
    // The same as the template of new files is made with.
    EXPECT_EQ(guids, TFakeRecordModel::DefaultGUIDs());
    const QList<TXoCalendarSystemInfo> calendars = model.CalendarSystems();
    ASSERT_EQ(calendars.size(), 2);
    EXPECT_EQ(calendars.at(0).CalendarGUID, QStringLiteral("{18BDB340-2564-4BF5-8C92-B18201693949}"));
    EXPECT_TRUE(calendars.at(0).IsGregorian);
    EXPECT_FALSE(calendars.at(1).IsGregorian);
    EXPECT_EQ(model.PasswordKinds().size(), 5);
}

// Language files whose templates do not fit their arguments.
class LanguageTemplatesTest : public InfoTypesTest {
protected:
    void SetUp() override
    {
        InfoTypesTest::SetUp();
        // Reports go into a list instead of to the previous shower; the place of the error is
        // enough, since the test counts them.
        FSavedShower = SetHandledErrorShower([this](const QString& AWhere, const QString&) { FReports << AWhere; });
    }
    void TearDown() override
    {
        // The lambda holds a pointer to this fixture, so it has to be replaced before the fixture
        // goes away.
        SetHandledErrorShower(FSavedShower);
        InfoTypesTest::TearDown();
    }
    // Each call a language of its own.
    void SwitchTo(const QByteArray& AStrings)
    {
        const QString name = QStringLiteral("Test%1").arg(++FLanguages);
        // The file starts with the UTF-8 byte order mark, and the caller's lines land under
        // [Strings].
        WriteProgramFile(QStringLiteral("Language/") + name + QStringLiteral(".lng"),
                         "\xEF\xBB\xBF[General]\r\nLanguageName=" + name.toUtf8() + "\r\nLangID=07\r\n[Strings]\r\n" +
                             AStrings);
        TqvMultiLang::Sole()->Localize(name + QStringLiteral(".lng"), false);
    }
    int FLanguages = 0;
    THandledErrorShower FSavedShower;
    QStringList FReports;
};

TEST_F(LanguageTemplatesTest, AWrongPlaceholderFallsBackToTheEnglishText)
{
    // Each row sets both templates. A wrong type, too many placeholders or an index past the
    // single argument gives the English texts and two reports, one for each template. A template
    // without a placeholder is valid and used as it stands.
    const struct {
        const char* Line;
        const char* FolderName;
        const char* CopyName;
        int Reports;
    } cases[] = {
        {"DefaultFolderNameFmt=Standard %s\r\nCopiedNameFmt=Kopie von %s\r\n", "Standard Notes", "Kopie von Plan", 0},
        {"DefaultFolderNameFmt=%d\r\nCopiedNameFmt=%d %d\r\n", "Default Group", "Copy of Plan", 2},
        {"DefaultFolderNameFmt=%s %s\r\nCopiedNameFmt=%1:s\r\n", "Default Group", "Copy of Plan", 2},
        {"DefaultFolderNameFmt=Ordner\r\nCopiedNameFmt=Kopie\r\n", "Ordner", "Kopie", 0},
    };
    for (const auto& c : cases) {
        // Cleared before the switch, so a report made while the language loads would count too.
        FReports.clear();
        SwitchTo(c.Line);
        EXPECT_EQ(TInfoTypeMgr::GetDefaultFolderName(5), QLatin1String(c.FolderName)) << c.Line;
        auto note = TTestNote::Create(NullID, false);
        note->SetName(QStringLiteral("Plan"));
        // Puts the present name into CopiedNameFmt: Plan becomes "Kopie von Plan" with the first
        // row.
        note->SetNameAsCopy();
        EXPECT_EQ(note->Name(), QLatin1String(c.CopyName)) << c.Line;
        EXPECT_EQ(FReports.size(), c.Reports) << c.Line;
    }
}

} // namespace
