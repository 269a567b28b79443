// The help topics of the work pages and of the connect-to-server dialog, read
// from the help-information file of the current language.

#include "Exception.h"
#include "HelpManager.h"
#include "OptionsTestSupport.h"
#include "qvMultiLang.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QByteArray EnglishHelpInfo = "[General]\r\n"
                                   "TodayView=today.html\r\n"
                                   "CalendarView=calendar.html\r\n"
                                   "AdvancedFind=find.html\r\n"
                                   "RecycleBin=bin.html\r\n"
                                   "ContactView=contacts.html\r\n"
                                   "EventView=events.html\r\n"
                                   "TaskView=tasks.html\r\n"
                                   "DiaryView=diary.html\r\n"
                                   "StickyNoteView=sticky.html\r\n"
                                   "NoteView=notes.html\r\n"
                                   "PasswordView=passwords.html\r\n"
                                   "SoftRegCodeView=codes.html\r\n"
                                   "EmailAccountView=mail.html\r\n"
                                   "FTPAccountView=ftp.html\r\n"
                                   "FavoriteURLView=urls.html\r\n"
                                   "Default=index.html\r\n"
                                   "ConnectToServer=server.html\r\n"
                                   "ContactEditor=contact-editor.html\r\n"
                                   "TaskEditor=\r\n"
                                   "[Other]\r\n"
                                   "Default=other.html\r\n";

class HelpManagerTest : public TInstallationTest {
protected:
    void SetUp() override
    {
        TInstallationTest::SetUp();
        WriteProgramFile(QStringLiteral("Language/English/HelpInfo.ini"), EnglishHelpInfo);
    }

    // Switches the interface to German, whose folder holds its own help page.
    void UseGerman()
    {
        WriteLocalIni(QStringLiteral("German"), QByteArray());
        WriteLanguageFile(QStringLiteral("German"), "07");
        WriteProgramFile(QStringLiteral("Language/German/CorvellanOrganizer-German.qch"), "hilfe");
        TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), false);
    }
};

} // namespace

TEST_F(HelpManagerTest, EveryPageAndRecordKindHasItsKey)
{
    using K = TWorkPageKind;
    const struct {
        K Kind;
        int32_t InfoTypeID;
        const char* Topic;
    } cases[] = {
        {K::wpkToday, 0, "today.html"},
        {K::wpkCalendar, 1, "calendar.html"},
        {K::wpkAdvancedFind, 0, "find.html"},
        {K::wpkRecycleBin, 3, "bin.html"},
        {K::wpkInfo, 1, "contacts.html"},
        {K::wpkInfo, 2, "events.html"},
        {K::wpkInfo, 3, "tasks.html"},
        {K::wpkInfo, 4, "diary.html"},
        {K::wpkInfo, 5, "notes.html"},
        {K::wpkInfo, 6, "sticky.html"},
        {K::wpkInfo, 7, "passwords.html"},
        {K::wpkInfo, 8, "codes.html"},
        {K::wpkInfo, 9, "mail.html"},
        {K::wpkInfo, 10, "ftp.html"},
        {K::wpkInfo, 11, "urls.html"},
        // record kinds the table does not name
        {K::wpkInfo, 0, ""},
        {K::wpkInfo, 12, ""},
        {K::wpkInfo, -1, ""},
        {static_cast<K>(99), 1, ""},
    };
    THelpManager manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Kind) << "/" << c.InfoTypeID);
        EXPECT_EQ(manager.GetHelpTopicOfWorkPage(c.Kind, c.InfoTypeID), QString::fromLatin1(c.Topic));
        EXPECT_EQ(THelpManager::GetHelpTopic(c.Kind, c.InfoTypeID), QString::fromLatin1(c.Topic));
    }
    EXPECT_EQ(THelpManager::GetDefaultHelpTopic(), QStringLiteral("index.html"));
    EXPECT_EQ(THelpManager::GetConnectToServerHelpTopic(), QStringLiteral("server.html"));
}

TEST_F(HelpManagerTest, ALanguageWithoutItsOwnFileFallsBackToEnglish)
{
    UseGerman();
    EXPECT_EQ(THelpManager().FileName(), ProgramPath() + QStringLiteral("Language/English/HelpInfo.ini"));
    EXPECT_EQ(THelpManager::GetConnectToServerHelpTopic(), QStringLiteral("server.html"));

    // Its own file, even with fewer keys, wins: a key it lacks is empty.
    WriteProgramFile(QStringLiteral("Language/German/HelpInfo.ini"), "[General]\r\nDefault=start.html\r\n");
    EXPECT_EQ(THelpManager().FileName(), ProgramPath() + QStringLiteral("Language/German/HelpInfo.ini"));
    EXPECT_EQ(THelpManager::GetDefaultHelpTopic(), QStringLiteral("start.html"));
    EXPECT_EQ(THelpManager::GetConnectToServerHelpTopic(), QString());
    EXPECT_EQ(THelpManager::GetHelpTopic(TWorkPageKind::wpkInfo, 1), QString());
}

TEST_F(HelpManagerTest, WithoutAnyFileEveryTopicIsEmptyAndAnUnreadableFileIsAnError)
{
    QFile::remove(ProgramPath() + QStringLiteral("Language/English/HelpInfo.ini"));
    EXPECT_EQ(THelpManager::GetDefaultHelpTopic(), QString());
    EXPECT_EQ(THelpManager::GetHelpTopic(TWorkPageKind::wpkToday, 0), QString());
    // A folder in the file's place cannot be read by anyone.
    ASSERT_TRUE(QDir().mkpath(ProgramPath() + QStringLiteral("Language/English/HelpInfo.ini")));
    EXPECT_THROW(THelpManager::GetDefaultHelpTopic(), EFOpenError);
}

TEST_F(HelpManagerTest, AnEditorShowsItsOwnTopicElseItsKindsListTopic)
{
    THelpManager manager;
    // its own key
    EXPECT_EQ(manager.GetHelpTopicOfEditor(1), QStringLiteral("contact-editor.html"));
    EXPECT_EQ(THelpManager::GetEditorHelpTopic(1), QStringLiteral("contact-editor.html"));
    // an empty or missing key: the record list's topic
    EXPECT_EQ(THelpManager::GetEditorHelpTopic(3), QStringLiteral("tasks.html"));
    EXPECT_EQ(THelpManager::GetEditorHelpTopic(11), QStringLiteral("urls.html"));
    // a kind the table does not name
    EXPECT_EQ(THelpManager::GetEditorHelpTopic(12), QString());
    EXPECT_EQ(THelpManager::GetEditorHelpTopic(-1), QString());
}

// The help-information file the program ships names a topic for every page,
// every record kind's list and editor, the program and the connect dialog.
TEST_F(HelpManagerTest, TheShippedFileNamesEveryTopicTheProgramAsksFor)
{
    QFile shipped(QStringLiteral(PIM_HELP_INFO_FILE));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    WriteProgramFile(QStringLiteral("Language/English/HelpInfo.ini"), shipped.readAll());
    THelpManager manager;
    for (const TWorkPageKind kind : {TWorkPageKind::wpkToday, TWorkPageKind::wpkCalendar,
                                     TWorkPageKind::wpkAdvancedFind, TWorkPageKind::wpkRecycleBin})
        EXPECT_FALSE(manager.GetHelpTopicOfWorkPage(kind, 0).isEmpty()) << static_cast<int>(kind);
    QStringList editorTopics;
    for (int32_t kind = 1; kind <= 11; ++kind) {
        const QString listTopic = manager.GetHelpTopicOfWorkPage(TWorkPageKind::wpkInfo, kind);
        const QString editorTopic = manager.GetHelpTopicOfEditor(kind);
        EXPECT_FALSE(listTopic.isEmpty()) << kind;
        EXPECT_FALSE(editorTopic.isEmpty()) << kind;
        // each editor has a topic of its own
        EXPECT_NE(editorTopic, listTopic) << kind;
        EXPECT_FALSE(editorTopics.contains(editorTopic)) << kind;
        editorTopics << editorTopic;
    }
    EXPECT_FALSE(manager.GetDefaultTopic().isEmpty());
    EXPECT_FALSE(manager.GetConnectToServerTopic().isEmpty());
}
