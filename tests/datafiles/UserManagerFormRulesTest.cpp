// The rules of the user management window without a screen: the actions a
// selection allows, the line of a user, the delete refusal, the prompt for a
// new administrator password and the connection text.

#include "UserManagerFormRules.h"
#include "qvCorvellanSoftwareOptions.h"

#include <gtest/gtest.h>

namespace {

// Key and full name are the same for each user made here, so cases differ only in the name and the
// connection flag.
TXoUserInfo User(const char* AName, bool AConnected = false)
{
    TXoUserInfo user;
    user.Key = 7;
    user.Username = QString::fromLatin1(AName);
    user.FullName = QStringLiteral("Full Name");
    user.Active = true;
    user.Connected = AConnected;
    return user;
}

} // namespace

TEST(UserManagerFormRules, TheActionsFollowTheSelection)
{
    // An empty optional stands for no selection. The flags are joined with ||, so a single action
    // left on fails the check.
    const TUserManagerActionStates none = TUserManagerFormRules::ActionStates(std::nullopt);
    EXPECT_FALSE(none.Edit || none.ChangePassword || none.Delete || none.CopyToClipboard);

    struct TCase {
        const char* Name;
        bool Delete;
    };
    // Only Delete depends on the name. The whole name is compared without regard to case: "sysdba"
    // is refused like "SYSDBA", while "SYSDBA2", which merely begins with it, may be deleted.
    for (const TCase& c :
         {TCase{"JANE", true}, TCase{"SYSDBA", false}, TCase{"sysdba", false}, TCase{"SYSDBA2", true}}) {
        const TUserManagerActionStates states = TUserManagerFormRules::ActionStates(User(c.Name));
        EXPECT_TRUE(states.Edit && states.ChangePassword && states.CopyToClipboard) << c.Name;
        EXPECT_EQ(states.Delete, c.Delete) << c.Name;
    }
}

TEST(UserManagerFormRules, LinesAndTheDeleteOfAConnectedUser)
{
    // Active is false and Connected is true, so the last two columns must read "No" and "Yes"; a
    // swap of the two would show.
    TXoUserInfo user = User("JANE", true);
    user.Active = false;
    EXPECT_EQ(TUserManagerFormRules::LineTexts(user), (QStringList{QStringLiteral("JANE"), QStringLiteral("Full Name"),
                                                                   QStringLiteral("No"), QStringLiteral("Yes")}));
    // The refusal is an optional text: it holds the message for a connected user and is empty when
    // the delete may go on.
    EXPECT_EQ(TUserManagerFormRules::DeleteRefusal(user),
              QStringLiteral("The user has connected to the server. It cannot be modified or deleted."));
    EXPECT_FALSE(TUserManagerFormRules::DeleteRefusal(User("JANE", false)).has_value());
    EXPECT_EQ(TUserManagerFormRules::DeleteQuestion(user), QStringLiteral("Are you sure you want to delete 'JANE'?"));
}

TEST(UserManagerFormRules, TheAdministratorPasswordPromptNeedsTheLocalServerTheFactoryPasswordAndTheOption)
{
    const QString factory = TCSOptions::FactorySYSDBAPassword();
    struct TCase {
        bool Local;
        QString Stored;
        bool Option;
        bool Prompt;
    };
    // The first row meets all three conditions and each later row breaks exactly one. The
    // toUpper() row shows that the password is compared with case; it needs a factory password
    // with at least one lower-case letter, or it would equal the first row and contradict it.
    const TCase cases[] = {
        {true, factory, true, true},
        {false, factory, true, false},
        {true, factory, false, false},
        {true, factory.toUpper(), true, false},
        {true, QStringLiteral("x"), true, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TUserManagerFormRules::ShouldPromptChangeSYSDBAPassword(c.Local, c.Stored, c.Option), c.Prompt)
            << c.Local << ' ' << c.Stored.toStdString() << ' ' << c.Option;
}

TEST(UserManagerFormRules, TheConnectionTextIsTheSelectedUsersOnItsKindOfServer)
{
    TOwnServerConnectInfo own;
    own.ServerID = QStringLiteral("abc123");
    own.HostName = QStringLiteral("office-pc");
    own.IPAddress = QStringLiteral("192.168.1.5");
    own.DBPort = 3051;
    own.FilePathName = QStringLiteral("/srv/team.cvqw");
    // Without a selected user the text is empty, even though the server details are filled in.
    EXPECT_TRUE(TUserManagerFormRules::ConnectText(std::nullopt, QString(), own).isEmpty());
    // An empty second argument selects the own-server text, a filled one the cloud text, although
    // the own-server details are passed both times. The expected value comes from the same
    // formatter, so this checks the choice and the order of the arguments, not the wording.
    EXPECT_EQ(TUserManagerFormRules::ConnectText(User("JANE"), QString(), own),
              TUserConnectInfo::OwnServerText(own.ServerID, own.HostName, own.IPAddress, own.DBPort, own.FilePathName,
                                              QStringLiteral("JANE")));
    EXPECT_EQ(TUserManagerFormRules::ConnectText(User("JANE"), QStringLiteral("12-AB"), own),
              TUserConnectInfo::CloudText(QStringLiteral("12-AB"), QStringLiteral("JANE")));
}
