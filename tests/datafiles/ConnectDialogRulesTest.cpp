// The rules of the start form, the connect dialogs, the read-only question,
// the product's file dialogs and the command line, without a screen.

#include "AppParamInfo.h"
#include "CloudServer.h"
#include "ConnectDialogRules.h"
#include "MRUItemsManager.h"
#include "Options.h"
#include "XoDBFileTestSupport.h"
#include "XoRememberedPasswordManager.h"
#include "qvFileFilter.h"
#include "qvFileUtils.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class ConnectDialogRulesTest : public TXoDBFileTest {
protected:
    // The server-info address is shared by the whole process. An empty value restores the default,
    // and doing it here covers a test that ended early on a failed ASSERT.
    void TearDown() override
    {
        TCloudServerSettings::SetServerInfoUrl(QString());
        TXoDBFileTest::TearDown();
    }
};

} // namespace

TEST(ConnectToServerRules, OkAndServerInfoWaitForTheirFields)
{
    EXPECT_FALSE(TConnectToServerRules::CanGetServerInfo(QString()));
    EXPECT_TRUE(TConnectToServerRules::CanGetServerInfo(QStringLiteral("x")));
    // A set of values that passes, to be spoiled one field at a time. Its first member is empty on
    // purpose: it is not needed for OK.
    const TServerConnectValues full{
        QString(), QStringLiteral("srv"), QStringLiteral("/d.cvqw"), QStringLiteral("JO"), QStringLiteral("pw"), false};
    EXPECT_TRUE(TConnectToServerRules::CanAccept(full));
    struct TCase {
        const char* What;
        // A pointer to member lets one loop blank a different field in each round. The copy of
        // "full" keeps the others valid, so a refusal can come from that field alone.
        QString TServerConnectValues::*Field;
        const char* Value;
    };
    // Server, file and user hold blanks and must still count as empty, so these are trimmed. The
    // password needs a truly empty text to be refused.
    const TCase cases[] = {{"server", &TServerConnectValues::Server, "  "},
                           {"file", &TServerConnectValues::DatabaseFile, " "},
                           {"user", &TServerConnectValues::Username, " "},
                           {"password", &TServerConnectValues::Password, ""}};
    for (const TCase& c : cases) {
        TServerConnectValues values = full;
        values.*c.Field = QString::fromLatin1(c.Value);
        EXPECT_FALSE(TConnectToServerRules::CanAccept(values)) << c.What;
    }
    TServerConnectValues blankPassword = full;
    blankPassword.Password = QStringLiteral(" ");
    EXPECT_TRUE(TConnectToServerRules::CanAccept(blankPassword)) << "a password is not trimmed";
}

TEST(ConnectToCloudRules, TheAccountIDIsANumberADashAndASecondPart)
{
    // The number must be plain digits: a sign, a letter or a leading blank is refused, and so is a
    // second dash. 99999999999 has digits only but does not fit in 32 bits. This is stricter than
    // TCloudServer, which accepts blanks around the number.
    const struct {
        const char* ID;
        bool Valid;
    } cases[] = {{"12-ABCD", true},        {"0-x", true},    {"12", false},    {"12-", false},   {"-AB", false},
                 {"x2-AB", false},         {"-1-AB", false}, {"1-2-3", false}, {"+1-AB", false}, {" 1-AB", false},
                 {"99999999999-AB", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TConnectToCloudRules::IsValidCloudAccountID(QString::fromLatin1(c.ID)), c.Valid) << c.ID;
        // User and password are filled in, so CanAccept depends on the ID alone and must agree
        // with IsValidCloudAccountID.
        const TCloudConnectValues values{QString::fromLatin1(c.ID), QStringLiteral("JO"), QStringLiteral("pw"), true};
        EXPECT_EQ(TConnectToCloudRules::CanAccept(values), c.Valid) << c.ID;
    }
    EXPECT_FALSE(TConnectToCloudRules::CanAccept({QStringLiteral("1-A"), QString(), QStringLiteral("pw"), false}));
    EXPECT_FALSE(TConnectToCloudRules::CanAccept({QStringLiteral("1-A"), QStringLiteral("JO"), QString(), false}));
}

TEST_F(ConnectDialogRulesTest, RememberedValuesFillTheServerDialogInOrder)
{
    // Three kinds of entry are stored: the last file of a server, the last user with password of a
    // server and file, and a password for each user. The checks below draw on them in that order.
    TXoRememberedPasswordManager::SaveDatabaseFileForConnectServer(QStringLiteral("srv"), QStringLiteral("/d.cvqw"));
    TXoRememberedPasswordManager::SaveUsernameAndPasswordForConnectServer(
        QStringLiteral("srv"), QStringLiteral("/d.cvqw"), QStringLiteral("JO"), QStringLiteral("pw-jo"));
    TXoRememberedPasswordManager::SavePasswordForUser(QStringLiteral("srv"), QStringLiteral("/d.cvqw"),
                                                      QStringLiteral("JO"), QStringLiteral("pw-jo"));
    TXoRememberedPasswordManager::SavePasswordForUser(QStringLiteral("srv"), QStringLiteral("/d.cvqw"),
                                                      QStringLiteral("AL"), QStringLiteral("pw-al"));

    TServerConnectValues values;
    values.Server = QStringLiteral("srv");
    values.RememberPassword = true;
    // The steps follow each other: the server gives the file, and the file is needed to find the
    // user and password. Calling DatabaseFileChanged first would find no file to look up.
    TConnectToServerRules::ServerChanged(values);
    EXPECT_EQ(values.DatabaseFile, QStringLiteral("/d.cvqw"));
    TConnectToServerRules::DatabaseFileChanged(values);
    EXPECT_EQ(values.Username, QStringLiteral("JO"));
    EXPECT_EQ(values.Password, QStringLiteral("pw-jo"));
    values.Username = QStringLiteral("AL");
    // Changing the user looks up that user's own password, so "pw-jo" is replaced by "pw-al"
    // although the field was not empty.
    TConnectToServerRules::UsernameChanged(values);
    EXPECT_EQ(values.Password, QStringLiteral("pw-al"));
    values.Username = QStringLiteral("NOBODY");
    TConnectToServerRules::UsernameChanged(values);
    EXPECT_EQ(values.Password, QStringLiteral("pw-al")) << "no remembered password changes nothing";

    // Typed values stay; without "Remember password" no password is filled.
    TServerConnectValues typed;
    typed.Server = QStringLiteral("srv");
    typed.DatabaseFile = QStringLiteral("/other.cvqw");
    typed.Username = QStringLiteral("ME");
    // The server has a remembered file, but one is typed already. A remembered value fills an
    // empty field and does not replace what the user entered.
    TConnectToServerRules::ServerChanged(typed);
    TConnectToServerRules::DatabaseFileChanged(typed);
    EXPECT_EQ(typed.DatabaseFile, QStringLiteral("/other.cvqw"));
    EXPECT_EQ(typed.Username, QStringLiteral("ME"));
    TServerConnectValues forgetful;
    forgetful.Server = QStringLiteral("srv");
    TConnectToServerRules::ServerChanged(forgetful);
    TConnectToServerRules::DatabaseFileChanged(forgetful);
    // RememberPassword was not set, yet the user name is still offered. The switch holds back the
    // password alone, although one is stored for JO.
    EXPECT_EQ(forgetful.Username, QStringLiteral("JO"));
    EXPECT_TRUE(forgetful.Password.isEmpty());
}

TEST_F(ConnectDialogRulesTest, TheCloudDialogStartsWithTheRememberedAccountUserAndPassword)
{
    // With no account in the options there is nothing to look up, and the dialog starts empty.
    EXPECT_TRUE(TConnectToCloudRules::InitialValues().CloudAccountID.isEmpty());
    TOptions::Sole()->SetCloudAccountID(QStringLiteral("12-AB"));
    TXoRememberedPasswordManager::SaveUsernameAndPasswordForConnectCloud(QStringLiteral("12-AB"), QStringLiteral("JO"),
                                                                         QStringLiteral("pw-jo"));
    TXoRememberedPasswordManager::SavePasswordForCloudUser(QStringLiteral("12-AB"), QStringLiteral("JO"),
                                                           QStringLiteral("pw-jo"));
    TXoRememberedPasswordManager::SavePasswordForCloudUser(QStringLiteral("12-AB"), QStringLiteral("AL"),
                                                           QStringLiteral("pw-al"));
    // The account comes from the options and the user from the password manager, while this switch
    // decides whether a password is offered. InitialValues reads it afresh, so it must be set
    // before the call.
    TOptions::Sole()->SetRememberCloudPassword(true);
    TCloudConnectValues values = TConnectToCloudRules::InitialValues();
    EXPECT_EQ(values.CloudAccountID, QStringLiteral("12-AB"));
    EXPECT_EQ(values.Username, QStringLiteral("JO"));
    EXPECT_EQ(values.Password, QStringLiteral("pw-jo"));
    values.Username = QStringLiteral("AL");
    TConnectToCloudRules::UsernameChanged(values);
    EXPECT_EQ(values.Password, QStringLiteral("pw-al"));

    // The stored passwords are not deleted here. They must stay out of the dialog both at the
    // start and when the user name changes.
    TOptions::Sole()->SetRememberCloudPassword(false);
    values = TConnectToCloudRules::InitialValues();
    EXPECT_FALSE(values.RememberPassword);
    EXPECT_TRUE(values.Password.isEmpty());
    values.Username = QStringLiteral("AL");
    TConnectToCloudRules::UsernameChanged(values);
    EXPECT_TRUE(values.Password.isEmpty());
}

TEST_F(ConnectDialogRulesTest, TheServerInfoAddressIsHttpsOrLoopbackAndEncodesOddIDs)
{
    TCloudServerSettings::SetServerInfoUrl(QStringLiteral("https://info.example/u/info_"));
    EXPECT_EQ(TConnectToServerRules::ServerInfoURL(QStringLiteral("ab-12")),
              QStringLiteral("https://info.example/u/info_ab-12"));
    // One character that does not fit makes the whole ID go out as hexadecimal codes, the letters
    // included: a is 61, the slash 2F, b 62 and the question mark 3F. "ab-12" above needs no
    // encoding.
    EXPECT_EQ(TConnectToServerRules::ServerInfoURL(QStringLiteral("a/b?")),
              QStringLiteral("https://info.example/u/info_612F623F"));
    // The code is that of the character, U+00E9, and not its two UTF-8 bytes, which would give
    // C3A9.
    EXPECT_EQ(TConnectToServerRules::ServerInfoURL(QStringLiteral("é")),
              QStringLiteral("https://info.example/u/info_E9"));
    TCloudServerSettings::SetServerInfoUrl(QStringLiteral("http://127.0.0.1:8080/u/info_"));
    EXPECT_EQ(TConnectToServerRules::ServerInfoURL(QStringLiteral("x")),
              QStringLiteral("http://127.0.0.1:8080/u/info_x"));
    TCloudServerSettings::SetServerInfoUrl(QStringLiteral("http://info.example/u/info_"));
    // An empty address is how the refusal is told, so a caller must test for it before sending a
    // request. The same scheme is accepted above because it stays on this computer.
    EXPECT_TRUE(TConnectToServerRules::ServerInfoURL(QStringLiteral("x")).isEmpty()) << "plain HTTP to another host";
}

TEST(ConnectToServerRules, AServerInfoAnswerFillsOnlyValidAddressesAndPorts)
{
    struct TCase {
        const char* Answer;
        bool Remote;
        const char* Server;
        const char* File;
    };
    // Remote chooses IP, otherwise LocalIP counts. A port is added after a slash, as in
    // "office-pc.lan/3051", but 3050, Firebird's default, is left out. Blanks, slashes, an at sign
    // or 999 in a dotted address make the host invalid. A port of 0 or above 65535 rejects the
    // address along with it. An empty LocalIP keeps the old server while DBFile is still taken
    // over.
    const TCase cases[] = {
        {"[General]\nIP=203.0.113.7\nLocalIP=192.168.1.5\nDBFile=/srv/team.cvqw\n", false, "192.168.1.5",
         "/srv/team.cvqw"},
        {"[General]\nIP=203.0.113.7\nLocalIP=192.168.1.5\n", true, "203.0.113.7", "old.cvqw"},
        {"[General]\nLocalIP=office-pc.lan\nDBPort=3051\n", false, "office-pc.lan/3051", "old.cvqw"},
        {"[General]\nLocalIP=192.168.1.5\nDBPort=3050\n", false, "192.168.1.5", "old.cvqw"},
        {"[General]\nLocalIP=\nDBFile=/new.cvqw\n", false, "old", "/new.cvqw"},
        {"[General]\nLocalIP=evil host/x\n", false, "old", "old.cvqw"},
        {"[General]\nLocalIP=a@b\n", false, "old", "old.cvqw"},
        {"[General]\nLocalIP=999.1.1.1\n", false, "old", "old.cvqw"},
        {"[General]\nLocalIP=192.168.1.5\nDBPort=70000\n", false, "old", "old.cvqw"},
        {"[General]\nLocalIP=192.168.1.5\nDBPort=0\n", false, "old", "old.cvqw"},
        {"", false, "old", "old.cvqw"},
    };
    for (const TCase& c : cases) {
        // Both variables are read and written by ApplyServerInfo. Starting them with "old" values
        // makes it visible when a field was left alone, which an empty start would not.
        QString server = QStringLiteral("old");
        QString file = QStringLiteral("old.cvqw");
        TConnectToServerRules::ApplyServerInfo(QString::fromUtf8(c.Answer), c.Remote, server, file);
        EXPECT_EQ(server, QString::fromLatin1(c.Server)) << c.Answer;
        EXPECT_EQ(file, QString::fromLatin1(c.File)) << c.Answer;
    }
}

TEST_F(ConnectDialogRulesTest, TheStartFormOffersServersCloudsAndExistingFilesOnly)
{
    const QString local = FDir.WriteFile(QStringLiteral("here.cvqw"), "x");
    WriteProgramFile(QStringLiteral("beside.cvqw"), "x");
    // One entry of each kind: an existing file, a missing one, a file on a server, a cloud
    // account, a bare name beside the program, and an empty text.
    const QStringList entries = {local,
                                 FilePath(QStringLiteral("gone.cvqw")),
                                 QStringLiteral("office-pc/3051:/srv/team.cvqw"),
                                 QStringLiteral("Cloud|12-AB|:"),
                                 QStringLiteral("beside.cvqw"),
                                 QString()};
    // Server and cloud entries cannot be looked up on this disk, so they are kept unchecked. The
    // bare name comes back with the program's path, the missing file and the empty text drop out,
    // and the order stays.
    EXPECT_EQ(TStartupFormRules::RecentFileEntries(entries, ProgramPath()),
              (QStringList{local, QStringLiteral("office-pc/3051:/srv/team.cvqw"), QStringLiteral("Cloud|12-AB|:"),
                           ProgramPath() + QStringLiteral("beside.cvqw")}));
    EXPECT_TRUE(TStartupFormRules::RecentFileEntries({FilePath(QStringLiteral("gone.cvqw"))}, ProgramPath()).isEmpty());
}

TEST_F(ConnectDialogRulesTest, AReadOnlyFileIsClearedOnlyWhereItCanBeAndItsCopyIsProposedBesideIt)
{
    const QString file = FDir.WriteFile(QStringLiteral("team.cvqw"), "x");
    ASSERT_TRUE(TFileUtils::SetFileReadOnly(file, true));
    // The question is answered by trying: the attribute is cleared and then set back. The next
    // check guards the second half, since asking alone must not make the file writable.
    EXPECT_TRUE(TQueryOpenReadOnlyFileRules::CanClearReadOnly(file));
    EXPECT_TRUE(TFileUtils::IsReadOnlyFile(file)) << "the attribute is set back";
    // The file is made writable again, so that it is not left read-only when the test's folder is
    // cleaned up.
    TFileUtils::SetFileReadOnly(file, false);
    EXPECT_EQ(TQueryOpenReadOnlyFileRules::ProposedCopyName(file), FilePath(QStringLiteral("Copy of team.cvqw")));
}

TEST_F(ConnectDialogRulesTest, TheFileDialogFiltersAreTheProductsAndConvertForQt)
{
    // These filters use the form "description|patterns" with semicolons between the patterns. The
    // patterns appear twice, in the text shown and after the bar, and both have to stay in step.
    EXPECT_EQ(TXoDialogFilters::OpenXoBackupFileFilter(),
              QStringLiteral("Corvellan Organizer Backup Files (*.cvqwbak;*.cvqw;*.cvqwbak;*.cvq)|"
                             "*.cvqwbak;*.cvqw;*.cvqwbak;*.cvq"));
    EXPECT_EQ(TXoDialogFilters::SaveXoBackupFileFilter(),
              QStringLiteral("Corvellan Organizer Backup Files (*.cvqwbak)|*.cvqwbak"));
    // The default extension is given without a dot, unlike the pattern in the filter.
    EXPECT_EQ(TXoDialogFilters::XoBackupFileDefaultExt(), QStringLiteral("cvqwbak"));
    EXPECT_EQ(TXoDialogFilters::SaveXoFileFilter(), QStringLiteral("Corvellan Organizer Files (*.cvqw)|*.cvqw"));
    EXPECT_EQ(TXoDialogFilters::SaveXoFileDefaultExt(), QStringLiteral("cvqw"));
    EXPECT_EQ(TXoDialogFilters::OpenHolidayFileFilter(),
              QStringLiteral("Corvellan Organizer Holiday Files (*.zqk)|*.zqk"));
    // Qt expects one text with the patterns in parentheses, separated by blanks. The part after
    // the bar is therefore folded into the parentheses, and one filter gives one entry.
    EXPECT_EQ(TqvFileFilter::ToNameFilters(TXoDialogFilters::OpenXoBackupFileFilter()),
              QStringList{QStringLiteral("Corvellan Organizer Backup Files (*.cvqwbak *.cvqw *.cvqwbak *.cvq)")});
}

TEST_F(ConnectDialogRulesTest, RecentlyUsedEntriesAreMergedOrReplaced)
{
    QStringList items;
    TMRUItemsManager::LoadMRUServers(items);
    EXPECT_TRUE(items.isEmpty());
    TMRUItemsManager::SaveMRUServers({QStringLiteral("b"), QStringLiteral("a")}, false);
    // With false the new entries are merged into the stored list. "b" and "a" keep their places,
    // "c" is added at the end, and "A" counts as the "a" already there.
    TMRUItemsManager::SaveMRUServers({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("A")}, false);
    TMRUItemsManager::LoadMRUServers(items);
    EXPECT_EQ(items, (QStringList{"b", "a", "c"})) << "a stored entry in other letter case is not added again";
    // With true the stored list is replaced, so nothing of b, a and c is left.
    TMRUItemsManager::SaveMRUServers({QStringLiteral("z")}, true);
    TMRUItemsManager::LoadMRUServers(items);
    EXPECT_EQ(items, QStringList{"z"});
    // The list still holds "z" from the load before. It must come back empty, so loading replaces
    // the contents of the list and does not add to them.
    TMRUItemsManager::LoadMRUUsernames(items);
    EXPECT_TRUE(items.isEmpty()) << "one file per kind";
}

TEST_F(ConnectDialogRulesTest, TheCommandLineJoinsASplitPathAndKnowsTheStartupSwitch)
{
    const QString spaced = FDir.WriteFile(QStringLiteral("my team.cvqw"), "x");
    // Cuts the path at its last blank, as happens when a path is passed without quotes: one
    // argument ends in "my" and the next is "team.cvqw".
    const QString first = spaced.left(spaced.lastIndexOf(QLatin1Char(' ')));
    const QString second = spaced.mid(spaced.lastIndexOf(QLatin1Char(' ')) + 1);
    struct TCase {
        QStringList Params;
        bool Minimize;
        QString File;
    };
    // The pieces are joined with a blank and the result counts if such a file exists, so a missing
    // file gives an empty name. The switch is recognised as the last argument, after the path.
    // Placed before it, as in the last case, neither the switch nor the file is found.
    const TCase cases[] = {
        {{}, false, QString()},
        {{QStringLiteral("/startup")}, true, QString()},
        {{first, second}, false, spaced},
        {{first, second, QStringLiteral("/STARTUP")}, true, spaced},
        {{spaced}, false, spaced},
        {{FilePath(QStringLiteral("missing.cvqw"))}, false, QString()},
        {{QStringLiteral("/startup"), spaced}, false, QString()},
    };
    for (const TCase& c : cases) {
        // The arguments are joined with bars for the message alone, so a failing case can be told
        // from the others.
        EXPECT_EQ(TAppParamInfo::RequireMinimizeOnStartup(c.Params), c.Minimize) << c.Params.join('|').toStdString();
        EXPECT_EQ(TAppParamInfo::ToBeOpenedFilePathName(c.Params), c.File) << c.Params.join('|').toStdString();
    }
}

// A path that holds the switch's letters (a folder "startup-files", a file
// "x/startup") is a path: only an argument that is the switch, in any letter
// case, starts the program hidden.
TEST_F(ConnectDialogRulesTest, OnlyAnArgumentThatIsTheSwitchCountsAsTheSwitch)
{
    ASSERT_TRUE(QDir(FDir.Path()).mkpath(QStringLiteral("startup-files")));
    // The folder name contains the letters of the switch right after a slash, so a search for
    // "/startup" anywhere in the text would wrongly find it.
    const QString notes = FDir.WriteFile(QStringLiteral("startup-files/Notes.cvqw"), "x");
    ASSERT_TRUE(QDir(FDir.Path()).mkpath(QStringLiteral("data")));
    // This full path even ends in "/startup". Comparing just the end of an argument would take the
    // file for the switch.
    const QString named = FDir.WriteFile(QStringLiteral("data/startup"), "x");
    struct TCase {
        QStringList Params;
        bool Minimize;
        QString File;
    };
    // An argument counts when it equals "/startup" as a whole, in any letter case. Another leading
    // sign, as in "-startup", or extra letters, as in "/startupx", make it something else. As no
    // such file exists, those cases give no file name either.
    const TCase cases[] = {
        {{notes}, false, notes},
        {{named}, false, named},
        {{notes, QStringLiteral("/startup")}, true, notes},
        {{notes, QStringLiteral("/StartUp")}, true, notes},
        {{QStringLiteral("/STARTUP")}, true, QString()},
        {{QStringLiteral("-startup")}, false, QString()},
        {{QStringLiteral("/startup-files")}, false, QString()},
        {{QStringLiteral("/startupx")}, false, QString()},
        {{QStringLiteral("x/startup")}, false, QString()},
        {{QStringLiteral("/startup"), notes}, false, QString()},
    };
    for (const TCase& c : cases) {
        // Both functions get the same arguments and must agree: what one takes for the switch must
        // not turn up in the other's file name.
        EXPECT_EQ(TAppParamInfo::RequireMinimizeOnStartup(c.Params), c.Minimize) << c.Params.join('|').toStdString();
        EXPECT_EQ(TAppParamInfo::ToBeOpenedFilePathName(c.Params), c.File) << c.Params.join('|').toStdString();
    }
}
