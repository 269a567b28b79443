// What the logged-in user may do: the rights of each kind of user, the checks
// of single records, and the view mode that follows from the rights.

#include "FileOptions.h"
#include "MemDataSet.h"
#include "MultiUserTestSupport.h"
#include "UserRights.h"

#include <array>

namespace {

// Record classes: a note (read through the per-user view) and tasks.
class TNote : public TDomainObject {
    QV_DOMAIN_CLASS(TNote, TDomainObject)
public:
    // Loading by key reads the view, while a test that needs a stored note inserts it into T_Note.
    // The task classes name no table because their records are built only from rows in memory.
    static QString ClassGetTableName(TDomainClass) { return QStringLiteral("V_Note"); }
    static QString ClassGetNameFieldName(TDomainClass) { return QStringLiteral("C_Title"); }
};
class TTask : public TDomainObject {
    QV_DOMAIN_CLASS(TTask, TDomainObject)
public:
    static QString ClassGetNameFieldName(TDomainClass) { return QStringLiteral("C_Title"); }
};
// A class derived from TTask, to show that the rules for tasks hold for derived classes too.
class TSubTask : public TTask {
    QV_DOMAIN_CLASS(TSubTask, TTask)
};

// The case tables fill this by position. Creator and Modifier have the same type, so swapping them
// would compile and quietly change what a case means.
struct TRecordRow {
    int32_t Key; // NullID for a new record
    bool Private;
    bool Deleted;
    int32_t Creator;
    int32_t Modifier;
};

// A record of the class on a row held in memory.
TDomainObjectPtr<> Record(TDomainClass AClass, const TRecordRow& ARow)
{
    auto rows = std::make_unique<TMemDataSet>();
    rows->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    rows->FieldDefs().Add(QStringLiteral("C_Title"), TFieldType::ftString, 256);
    // AppendRecord() below passes its values by position, so these fields must stay in the same
    // order as that list.
    for (const char* name : {"C_Private", "C_DeletedFlag", "C_Creator", "C_Modifier"})
        rows->FieldDefs().Add(QString::fromLatin1(name), TFieldType::ftInteger);
    rows->CreateDataSet();
    // A NullID key becomes a null C_ID, which makes the record a new one. The fixed title "Plan"
    // is the name that the refusal messages are expected to quote.
    rows->AppendRecord({ARow.Key == NullID ? QVariant() : QVariant(ARow.Key), QStringLiteral("Plan"), int(ARow.Private),
                        int(ARow.Deleted), ARow.Creator, ARow.Modifier});
    // The data set is moved into the source, so the record does not depend on a local variable of
    // this function.
    return AClass->Create(TDataSetSource::Create(std::move(rows)), false, false, false, true);
}

// The fourteen answers in the order of the class's declaration.
using TAnswers = std::array<bool, 14>;
// The order is part of the contract: the strings of expected digits below are read by position, so
// a call added or moved here changes the meaning of each of them.
TAnswers Answers()
{
    return {TUserRights::CanAccessOtherUsersData(),
            TUserRights::CanEditData(),
            TUserRights::CanEditPublicData(),
            TUserRights::CanEditOtherUsersData(),
            TUserRights::CanAssignTaskToOtherUsers(),
            TUserRights::CanEditGroup(),
            TUserRights::CanEditCategory(),
            TUserRights::CanImportData(),
            TUserRights::CanDeleteRecycleBinData(),
            TUserRights::CanEditTaskAssignedByOtherUser(),
            TUserRights::CanEditEventLabel(),
            TUserRights::CanEditTaskLabel(),
            TUserRights::CanExportData(),
            TUserRights::CanPrintData()};
}

// As one string of digits, a failed comparison shows all the answers at once, and the position of
// the differing digit tells which right is wrong.
std::string Text(const TAnswers& AAnswers)
{
    std::string text;
    for (bool answer : AAnswers)
        text += answer ? '1' : '0';
    return text;
}

class UserRightsTest : public TMultiUserFileTest {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        // The lambda holds this, so it must not outlive the fixture. SetInfoShower() hands back
        // the previous shower, which TearDown() puts in place again.
        FPreviousShower = TUserRights::SetInfoShower([this](const QString& AMessage) { FMessages << AMessage; });
    }
    void TearDown() override
    {
        TUserRights::SetInfoShower(FPreviousShower);
        TMultiUserFileTest::TearDown();
    }
    // Logs Alice in with the rights number and kind given.
    void LoginAlice(uint32_t ARights, bool ASuper = false)
    {
        // The rights go through a signed number: 0xFFFFFFFD is written as -3 with the same bits.
        // The row is changed before the login, so the new session starts with these rights.
        AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1, C_Super = %2 WHERE C_ID = 2")
                       .arg(static_cast<int32_t>(ARights))
                       .arg(int(ASuper))});
        LoginAs(QStringLiteral("alice"));
    }

    // Messages gather in call order over a whole test and are not cleared by a new login, so a
    // comparison with the full list also proves that nothing else was shown.
    QStringList FMessages;
    TUserRightsInfoShower FPreviousShower;
};

} // namespace

TEST(UserRightsRecord, BitsAndDefaults)
{
    TUserRightsRecord rights(TUserRightsRecord::BasicRightsValue());
    rights.SetCanEditTaskAssignedByOtherUser(true);
    rights.SetCanEditData(true);
    // The basic value supplies the 1, the bit that marks a number as valid; 2 is editing data and
    // 8192 is editing tasks assigned by others. Clearing one right must leave the other bits
    // alone.
    EXPECT_EQ(rights.Value(), 1u + 2 + 8192);
    rights.SetCanEditData(false);
    EXPECT_EQ(rights.Value(), 1u + 8192);
    // 12583 is 8192 + 4096 + 256 + 32 + 4 + 2 + 1. 14335 is the lowest fourteen bits, 16383, less
    // 2048, the right to empty the recycle bin.
    EXPECT_EQ(TUserRightsRecord::DefaultCommonUserRights(), 12583u);
    EXPECT_EQ(TUserRightsRecord::DefaultSuperUserRights(), 14335u);
    EXPECT_FALSE(TUserRightsRecord(TUserRightsRecord::DefaultSuperUserRights()).CanDeleteRecycleBinData());
    // 0x3126 is 12582, the default of a common user without its lowest bit. That one bit decides
    // whether a stored number is used.
    EXPECT_FALSE(TUserRightsRecord::IsValidUserRightsValue(0x3126));

    // Stored numbers without the valid bit give the default of the user's kind;
    // the administrator always has every right.
    EXPECT_EQ(TUserRightsRecord::RightsOfUser(0, false, false), 12583u);
    EXPECT_EQ(TUserRightsRecord::RightsOfUser(0, true, false), 14335u);
    // 2 lacks the valid bit, so the super user's default replaces it, whereas 3 in the next line
    // has the bit and is returned as stored. The last case ignores a valid 1 because the user is
    // the administrator.
    EXPECT_EQ(TUserRightsRecord::RightsOfUser(2, true, false), 14335u);
    EXPECT_EQ(TUserRightsRecord::RightsOfUser(3, false, false), 3u);
    EXPECT_EQ(TUserRightsRecord::RightsOfUser(1, false, true), 0xFFFFFFFFu);
}

// Columns: access other users' data, edit data, public data, other users' data,
// assign tasks, folders, categories, import, empty the recycle bin, tasks of
// other users, event labels, task labels, export, print.
TEST_F(UserRightsTest, TheAnswersFollowTheRightsOfTheLoggedInUser)
{
    EXPECT_EQ(Text(Answers()), "00000000000000") << "no open file";
    // Each string follows from the number. 1 + 2 + 2048 sets only columns 2 and 9, editing data
    // and emptying the recycle bin. The super default lacks 2048 and so has its only 0 in column
    // 9. 2 + 2048 lacks the valid bit and therefore gives the same string as the standard default.
    const struct {
        const char* Name;
        uint32_t Rights;
        bool Super;
        const char* Answers;
    } cases[] = {
        // Read-only: every bit but edit data; labels, export and print remain.
        {"read-only user", 0xFFFFFFFD, false, "00000000001111"},
        {"standard user by default", 0, false, "01100111010000"},
        {"super user by default", 0, true, "11111111011111"},
        {"stored rights", 1 + 2 + 2048, false, "01000000100000"},
        {"invalid stored rights", 2 + 2048, false, "01100111010000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoginAlice(c.Rights, c.Super);
        EXPECT_EQ(Text(Answers()), c.Answers);
    }

    // A stored 1 is valid but grants nothing by itself, so the fourteen ones can come only from
    // the user being the administrator.
    AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = 1 WHERE C_ID = 1")});
    LoginAs(QStringLiteral("sysdba"));
    EXPECT_EQ(Text(Answers()), "11111111111111");
    DBFile().Close({}, true, false);
    EXPECT_EQ(Text(Answers()), "00000000000000");
}

TEST_F(UserRightsTest, RecordsAreCheckedAgainstTheirOwnerAndState)
{
    // A stored 0 gives the default 12583: editing data, public data and tasks assigned by others,
    // but not other users' private data, assigning tasks or emptying the recycle bin. The refusals
    // in the table follow from these gaps.
    LoginAlice(0); // the standard user, key 2
    const int32_t me = 2;
    const int32_t other = 3;
    // A private record counts as one's own only if creator and last modifier are both the user:
    // with creator 2 and modifier 3 all four answers are false. A record in the recycle bin can be
    // edited and restored but not deleted again, and a task of another user cannot be restored.
    const struct {
        const char* Name;
        TDomainClass Class;
        TRecordRow Row;
        bool Edit, Delete, UnDelete, EditTask;
    } cases[] = {
        {"new record", TNote::ClassType(), {NullID, true, false, NullID, NullID}, true, true, true, true},
        {"public record of another user", TNote::ClassType(), {5, false, false, other, other}, true, true, true, true},
        {"own private record", TNote::ClassType(), {5, true, false, me, me}, true, true, true, true},
        {"private record of another user",
         TNote::ClassType(),
         {5, true, false, other, other},
         false,
         false,
         false,
         false},
        {"private record another user changed last",
         TNote::ClassType(),
         {5, true, false, me, other},
         false,
         false,
         false,
         false},
        {"public record in the recycle bin", TNote::ClassType(), {5, false, true, me, me}, true, false, true, true},
        {"task of another user", TTask::ClassType(), {5, false, true, other, other}, true, false, false, true},
        {"own task", TTask::ClassType(), {5, false, true, me, me}, true, false, true, true},
        {"subtask of another user", TSubTask::ClassType(), {5, false, false, other, other}, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDomainObjectPtr<> record = Record(c.Class, c.Row);
        // The last argument asks for a message on refusal. It is false throughout the loop, so the
        // list of messages must still be empty afterwards.
        EXPECT_EQ(TUserRights::CanEditInfoObject(record.get(), false), c.Edit);
        EXPECT_EQ(TUserRights::CanDeleteInfoObject(record.get(), false), c.Delete);
        EXPECT_EQ(TUserRights::CanUnDeleteInfoObject(record.get(), false), c.UnDelete);
        EXPECT_EQ(TUserRights::CanEditTask(record.get(), false), c.EditTask);
    }
    EXPECT_TRUE(FMessages.isEmpty());

    // Refusals are told with the record's name.
    TDomainObjectPtr<> theirs = Record(TNote::ClassType(), {5, true, true, other, other});
    // The record is private, deleted and another user's, so all four checks refuse it. Their
    // results are ignored here because the messages, in the order of the calls, are what is
    // compared.
    TUserRights::CanEditInfoObject(theirs.get(), true);
    TUserRights::CanDeleteInfoObject(theirs.get(), true);
    TUserRights::CanUnDeleteInfoObject(theirs.get(), true);
    TUserRights::CanEditTask(theirs.get(), true);
    EXPECT_EQ(FMessages, (QStringList{QStringLiteral("You don't have rights to edit 'Plan'."),
                                      QStringLiteral("You don't have rights to delete 'Plan'."),
                                      QStringLiteral("You don't have rights to undelete 'Plan'."),
                                      QStringLiteral("You don't have rights to edit 'Plan'.")}));
    // A null record is refused, not dereferenced.
    EXPECT_FALSE(TUserRights::CanEditInfoObject(nullptr, false));

    // Without the right to edit tasks of other users, or to assign tasks, or to
    // edit data at all.
    LoginAlice(1 + 2 + 4 + 16);
    TDomainObjectPtr<> task = Record(TTask::ClassType(), {5, false, true, other, other});
    // The rights lack 8192, so another user's task may not be edited. They include 16, which the
    // standard default lacks, and restoring such a task is now allowed where the table expected
    // false.
    EXPECT_FALSE(TUserRights::CanEditTask(task.get(), false));
    EXPECT_TRUE(TUserRights::CanUnDeleteInfoObject(task.get(), false));
    // 1 + 4 keeps public data but lacks 2, the right to edit data at all, so even a new record of
    // the user's own is refused.
    LoginAlice(1 + 4);
    EXPECT_FALSE(
        TUserRights::CanEditInfoObject(Record(TNote::ClassType(), {NullID, false, false, me, me}).get(), false));

    // A super user with the right to edit other users' data edits their private records.
    LoginAlice(0, true);
    EXPECT_TRUE(
        TUserRights::CanEditInfoObject(Record(TNote::ClassType(), {5, true, false, other, other}).get(), false));

    // Without an open file nothing is allowed.
    DBFile().Close({}, true, false);
    EXPECT_FALSE(
        TUserRights::CanEditInfoObject(Record(TNote::ClassType(), {NullID, false, false, me, me}).get(), false));
    // The form that takes a class and a key has to answer false as well when there is no file to
    // load the record from.
    EXPECT_FALSE(TUserRights::CanEditInfoObject(TNote::ClassType(), 1, false));
}

TEST_F(UserRightsTest, TheRecordOfAKeyIsLoadedForTheCheck)
{
    // The note is public (C_Private 0), belongs to user 3 and lies in the recycle bin
    // (C_DeletedFlag 1). Editing it therefore hangs on the public data bit, 4, and deleting it on
    // the recycle bin bit, 2048.
    AdminExec({QStringLiteral("INSERT INTO T_Note (C_ID, C_Creator, C_Modifier, C_Private, C_CreationTime, "
                              "C_LastModificationTime, C_GUID, C_DeletedFlag, C_AttachmentFlag, C_Priority, C_Title) "
                              "VALUES (7, 3, 3, 0, '2024-01-01', '2024-01-01', "
                              "'{00000000-0000-0000-0000-000000000007}', 1, 0, 0, 'Minutes')")});
    LoginAlice(1 + 2); // may edit data, but not public records
    EXPECT_FALSE(TUserRights::CanEditInfoObject(TNote::ClassType(), 7, true));
    // The title "Minutes" exists only in the stored row, so its place in the message proves that
    // the record was loaded by its key.
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("You don't have rights to edit 'Minutes'.")});
    LoginAlice(1 + 2 + 4);
    EXPECT_TRUE(TUserRights::CanEditInfoObject(TNote::ClassType(), 7, false));
    EXPECT_FALSE(TUserRights::CanDeleteInfoObject(TNote::ClassType(), 7, false)) << "it lies in the recycle bin";
    // Adding 2048 to the rights is the only change from the login before, and it turns the refused
    // delete into an allowed one.
    LoginAlice(1 + 2 + 4 + 2048);
    EXPECT_TRUE(TUserRights::CanDeleteInfoObject(TNote::ClassType(), 7, false));
}

TEST_F(UserRightsTest, TheViewModeFollowsTheRightsButIsStoredAsChosen)
{
    // An ordinary user gets the edit mode with the rights to edit data and public data. A super
    // user also needs other users' data: 0x37FF is the super default, and taking 8 from it gives
    // the browse mode, although an ordinary user without that bit may edit.
    const struct {
        const char* Name;
        uint32_t Rights;
        bool Super;
        TInfoViewMode Mode;
    } cases[] = {
        {"standard user", 0, false, TInfoViewMode::ivmEdit},
        {"read-only user", 1 + 4, false, TInfoViewMode::ivmBrowse},
        {"without public data", 1 + 2, false, TInfoViewMode::ivmBrowse},
        {"super user", 0, true, TInfoViewMode::ivmEdit},
        {"super user without other users' data", 0x37FF & ~8u, true, TInfoViewMode::ivmBrowse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoginAlice(c.Rights, c.Super);
        // Fetched after each login, so that no pointer to the options is carried over from one
        // session to the next.
        TGeneralFileOptions* options = TFileOptions::Sole()->GeneralFileOptionsObj();
        options->SetInfoViewMode(TInfoViewMode::ivmEdit);
        EXPECT_EQ(options->InfoViewMode(), c.Mode);
        // The user's own choice is what is stored.
        EXPECT_TRUE(options->AsString().contains(QStringLiteral("InfoViewMode=\"0\"")));
    }
    DBFile().Close({}, true, false);
    // Without an open file there are no rights, and the mode falls back to browsing.
    EXPECT_EQ(TFileOptions::Sole()->GeneralFileOptionsObj()->InfoViewMode(), TInfoViewMode::ivmBrowse);
}
