// The screen-free rules of the add and edit user dialog.

#include "EditUserRules.h"
#include "UserManager.h"
#include "UserRightsRecord.h"

#include <gtest/gtest.h>

// Checks plain functions that take text, flags and numbers and return a value, so no dialog or
// database is opened. The cases follow a user entry from typed name through the accept decision to
// the stored rights number, then the connection text handed to the user. Expected values are
// spelled out as literals, so a changed wording, item order or bit fails here. The tests share no
// state and can run in any order.
TEST(EditUserRules, TheNameFieldTakesNoBlankNoWideCharacterAndCapitals)
{
    struct TCase {
        const char* Typed;
        const char* Kept;
        const char* Used;
    };
    // Characters outside the accepted set are dropped, not replaced: "grüße" loses ü and ß and
    // leaves GRE. Raising to capitals before filtering could turn ß into SS and let two letters
    // slip in.
    const TCase cases[] = {{"jane ", "JANE", "JANE"},         {" mary ann", "MARYANN", "MARYANN"},
                           {"o'brien", "O'BRIEN", "O'BRIEN"}, {"grüße", "GRE", "GRE"},
                           {"Abc_9", "ABC_9", "ABC_9"},       {"", "", ""}};
    for (const TCase& c : cases) {
        const QString typed = QString::fromUtf8(c.Typed);
        EXPECT_EQ(TEditUserRules::FilterUserNameInput(typed), QString::fromUtf8(c.Kept)) << c.Typed;
        EXPECT_EQ(TEditUserRules::UserNameOf(TEditUserRules::FilterUserNameInput(typed)), QString::fromUtf8(c.Used));
    }
    // A pasted name keeps what the field was given; the name used is trimmed and in capitals.
    EXPECT_EQ(TEditUserRules::UserNameOf(QStringLiteral(" jane\t")), QStringLiteral("JANE"));
}

TEST(EditUserRules, OkNeedsANameAndWhenAddingMatchingPasswords)
{
    struct TCase {
        const char* Name;
        bool Adding;
        const char* Password;
        const char* Confirm;
        bool Ok;
    };
    // Passwords are compared exactly, so "PW" and "pw " both fail against "pw", and a new user
    // needs a non-empty one. When editing, two empty passwords are accepted, but a name of blanks
    // still is not.
    const TCase cases[] = {{"JANE", true, "pw", "pw", true},  {"JANE", true, "pw", "PW", false},
                           {"JANE", true, "", "", false},     {"", true, "pw", "pw", false},
                           {" ", false, "", "", false},       {"JANE", false, "", "", true},
                           {"JANE", true, "pw ", "pw", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(TEditUserRules::CanAccept(QString::fromLatin1(c.Name), c.Adding, QString::fromLatin1(c.Password),
                                            QString::fromLatin1(c.Confirm)),
                  c.Ok)
            << c.Name << '|' << c.Password << '|' << c.Confirm;
}

TEST(EditUserRules, TheRightsListAndTheSavedNumber)
{
    const QList<TUserRightItem> super = TEditUserRules::RightItems(true);
    QList<uint32_t> bits;
    for (const TUserRightItem& item : super)
        bits << item.Bit;
    // The comparison includes the order, which is not numeric: 8192 stands between 16 and 32. Bits
    // 1 and 2 have no item in the list.
    EXPECT_EQ(bits, (QList<uint32_t>{4, 8, 16, 8192, 32, 4096, 64, 128, 256, 512, 1024, 2048}));
    EXPECT_EQ(super.first().Caption, QStringLiteral("Edit public data"));
    EXPECT_EQ(TEditUserRules::RightItems(false).size(), 11) << "editing other users' data needs super access";

    // Bit 1 is set even with nothing ticked, and passing false adds bit 2, hence 1 and 1 + 2 = 3.
    EXPECT_EQ(TEditUserRules::RightsNumber({}, true), 1u);
    EXPECT_EQ(TEditUserRules::RightsNumber({}, false), 3u);
    EXPECT_EQ(TEditUserRules::RightsNumber({4, 2048}, false), 1u + 2u + 4u + 2048u);
    // Every item ticked as the defaults of a super user give them.
    QList<uint32_t> ticked;
    // Reads the default number into ticks and builds it again. A default bit without an item,
    // other than 1 and 2, would be lost on saving and fail the comparison below.
    for (const TUserRightItem& item : super) {
        if (TEditUserRules::IsTicked(TUserRightsRecord::DefaultSuperUserRights(), item.Bit))
            ticked << item.Bit;
    }
    EXPECT_EQ(TEditUserRules::RightsNumber(ticked, false), TUserRightsRecord::DefaultSuperUserRights());
}

TEST(UserConnectInfo, ThePortFollowsHostAndAddressOnlyWhenItIsNotTheDefault)
{
    EXPECT_EQ(TUserConnectInfo::OwnServerText(QStringLiteral("abc123"), QStringLiteral("office-pc"),
                                              QStringLiteral("192.168.1.5"), 3050, QStringLiteral("/srv/shared.cvqw"),
                                              QStringLiteral("JANE")),
              QStringLiteral("Connect to Server:\n\nServer ID: abc123\nServer: office-pc or 192.168.1.5\n"
                             "Database file: /srv/shared.cvqw\nUsername: JANE\nPassword: ******"));
    // Port 3051 must appear after both the host and the address, while 3050 above is left out of
    // both.
    const QString other = TUserConnectInfo::OwnServerText(QStringLiteral("abc123"), QStringLiteral("office-pc"),
                                                          QStringLiteral("192.168.1.5"), 3051, QStringLiteral("/f"),
                                                          QStringLiteral("JANE"));
    EXPECT_TRUE(other.contains(QLatin1String("Server: office-pc/3051 or 192.168.1.5/3051\n"))) << other.toStdString();
    EXPECT_EQ(
        TUserConnectInfo::CloudText(QStringLiteral("12-ABCD"), QStringLiteral("JANE")),
        QStringLiteral("Connect to Cloud Server:\n\nCloud Account ID: 12-ABCD\nUsername: JANE\nPassword: ******"));
}
