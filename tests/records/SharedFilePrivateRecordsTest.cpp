// Other users' private records on a shared file: each write of a record
// operation covers the same rows as its reads, whether or not the user may
// see them.

#include "Contact.h"
#include "Event.h"
#include "InfoObjectMapper.h"
#include "Note.h"
#include "SharedFileFixture.h"
#include "Task.h"
#include "TaskGateway.h"
#include "UserRightsRecord.h"
#include "qvFIBConnection.h"

#include <gtest/gtest.h>

namespace {

class SharedFilePrivateRecordsTest : public TSharedFileFixture {
protected:
    // The deleted flags of the task tree, in the tree's order, "-" for a row
    // that is gone.
    std::string TreeFlags()
    {
        const TTaskTree& t = Tasks();
        std::string text;
        for (int32_t key :
             {t.AliceParent, t.AliceChild, t.BobPrivateChild, t.BobGrandchild, t.BobPrivateParent, t.AliceChildOfBob}) {
            const QVariant flag =
                AdminScalar(QStringLiteral("SELECT C_DeletedFlag FROM T_Task WHERE C_ID = %1").arg(key));
            text += flag.isNull() ? '-' : (flag.toInt() ? '1' : '0');
        }
        return text;
    }
    // The contacts a record is linked to, as the administrator sees them.
    QList<int32_t> LinkedContacts(int32_t AInfoTypeID, int32_t AInfoID)
    {
        return AdminKeys(QStringLiteral("SELECT C_ContactID FROM T_InfoContact WHERE C_InfoTypeID = %1 AND C_InfoID "
                                        "= %2 ORDER BY C_ContactID")
                             .arg(AInfoTypeID)
                             .arg(AInfoID));
    }
};

TEST_F(SharedFilePrivateRecordsTest, TheRecycleBinTakesAndGivesBackTheWholeTreeWhoeverOwnsItsTasks)
{
    using TStep = std::function<void(const TTaskTree&)>;
    auto remove = [](int32_t AKey) {
        TDomainObjectPtr<TTask> task = TTask::Create(AKey, false);
        ASSERT_FALSE(task->IsNew());
        task->Delete();
    };
    auto restore = [](int32_t AKey) {
        TDomainObjectPtr<TTask> task = TTask::Create(AKey, false);
        ASSERT_FALSE(task->IsNew());
        TInfoObjectMapper::ExecuteUnDelete(task.get());
    };
    constexpr int32_t CarolID = 4;
    auto withoutOtherUsersRight = [&](int32_t AUserID) {
        TUserRightsRecord rights(TUserRightsRecord::DefaultSuperUserRights());
        rights.SetCanEditOtherUsersData(false);
        AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = %2").arg(rights.Value()).arg(AUserID)});
    };
    const struct {
        const char* Name;
        QList<std::pair<int32_t, TStep>> Steps; // user, step
        const char* Flags; // AliceParent, AliceChild, BobPrivateChild, BobGrandchild, BobPrivateParent, AliceChildOfBob
    } cases[] = {
        {"a parent into the bin takes another user's private subtask along",
         {{AliceID, [&](const TTaskTree& T) { remove(T.AliceParent); }}},
         "111100"},
        {"removed for good, only what was in the bin goes",
         {{AliceID, [&](const TTaskTree& T) { remove(T.AliceParent); }},
          {AliceID, [&](const TTaskTree& T) { remove(T.AliceParent); }}},
         "----00"},
        {"restoring the private subtask's own subtask brings back the whole line",
         {{AliceID, [&](const TTaskTree& T) { remove(T.AliceParent); }},
          {BobID, [&](const TTaskTree& T) { restore(T.BobGrandchild); }}},
         "010000"},
        {"restoring a subtask brings back another user's private parent",
         {{BobID, [&](const TTaskTree& T) { remove(T.BobPrivateParent); }},
          {AliceID, [&](const TTaskTree& T) { restore(T.AliceChildOfBob); }}},
         "000000"}, // CAROL, a super user, sees the private tasks but may not edit them:
        // what already holds the flag is not written again.
        {"a super user puts a parent in the bin over a private subtask already there",
         {{BobID, [&](const TTaskTree& T) { remove(T.BobPrivateChild); }},
          {AdminID, [&](const TTaskTree&) { withoutOtherUsersRight(CarolID); }},
          {CarolID, [&](const TTaskTree& T) { remove(T.AliceParent); }}},
         "111100"},
        {"a super user restores a subtask whose private parent is out of the bin",
         {{BobID, [&](const TTaskTree& T) { remove(T.BobGrandchild); }},
          {AdminID, [&](const TTaskTree&) { withoutOtherUsersRight(CarolID); }},
          {CarolID, [&](const TTaskTree& T) { restore(T.BobGrandchild); }}},
         "000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each step a minute after the one before, so that a row written
        // again would show it.
        int minute = 0;
        for (const auto& [user, step] : c.Steps) {
            SetClock([minute] { return Clock() + minute / (24.0 * 60); });
            ++minute;
            LoginAs(user);
            step(Tasks());
        }
        SetClock(&TSharedFileFixture::Clock);
        EXPECT_EQ(TreeFlags(), c.Flags);
        // Every case starts from the file as built.
        RestoreFile();
    }
}

// The reminders of a tree in the recycle bin: each user's reminder of a task
// that follows its parent there goes, also that of another user's private
// subtask, which the user who bins the parent may not even see; removing the
// tree for good leaves none.
TEST_F(SharedFilePrivateRecordsTest, ATreeInTheRecycleBinRemindsNobody)
{
    const TTaskTree& t = Tasks();
    // BOB's private subtask and his public grandchild remind two days on: the
    // private one him alone, the public one every user.
    LoginAs(BobID);
    for (int32_t key : {t.BobPrivateChild, t.BobGrandchild}) {
        TDomainObjectPtr<TTask> task = TTask::Create(key, false);
        task->SetStartTime(Clock() + 2);
        task->SetEndTime(Clock() + 2 + 1.0 / 24);
        task->SetRemindType(TRemindType::rtBeforeStartTime);
        task->SetRemindBeforeMinutes(15);
        task->Save();
    }
    auto reminders = [this](int32_t AKey) {
        return AdminCount(QStringLiteral("T_Reminder WHERE C_InfoTypeID = 3 AND C_InfoID = %1").arg(AKey));
    };
    ASSERT_EQ(reminders(t.BobPrivateChild), 1);
    ASSERT_GT(reminders(t.BobGrandchild), 1);

    LoginAs(AliceID);
    TDomainObjectPtr<TTask> parent = TTask::Create(t.AliceParent, false);
    parent->Delete();
    EXPECT_EQ(reminders(t.BobPrivateChild), 0) << "another user's private subtask";
    EXPECT_EQ(reminders(t.BobGrandchild), 0);
    parent = TTask::Create(t.AliceParent, false);
    parent->Delete();
    EXPECT_EQ(AdminCount(QStringLiteral("T_Task WHERE C_ID IN (%1, %2, %3)")
                             .arg(t.AliceParent)
                             .arg(t.BobPrivateChild)
                             .arg(t.BobGrandchild)),
              0);
    EXPECT_EQ(AdminCount(QStringLiteral("T_Reminder WHERE C_InfoTypeID = 3")), 0);
}

// The walk up the tree (a task may not go below its own subtask) passes tasks
// the user cannot see, and reads no table the user may not read.
TEST_F(SharedFilePrivateRecordsTest, AncestorsAreFoundAcrossTasksTheUserCannotSee)
{
    const TTaskTree& t = Tasks();
    LoginAs(AliceID);
    EXPECT_TRUE(TTaskGateway::IsAncestorTask(t.AliceParent, t.BobGrandchild));
    EXPECT_TRUE(TTaskGateway::IsAncestorTask(t.BobPrivateParent, t.AliceChildOfBob));
    EXPECT_FALSE(TTaskGateway::IsAncestorTask(t.AliceChildOfBob, t.BobPrivateParent));
}

TEST_F(SharedFilePrivateRecordsTest, AMoveSwapsOrdersWithTasksTheUserCannotSee)
{
    // In the kind's order the tree's last tasks are BOB's public grandchild,
    // his private project and ALICE's subtask of it.
    const TTaskTree& t = Tasks();
    const struct {
        const char* Name;
        int32_t Moved;
        int32_t Target;
        TMoveRecordPosition Position;
        QList<int32_t> Last3;
    } cases[] = {
        {"after the task before an unseen one",
         t.AliceChildOfBob,
         t.BobGrandchild,
         TMoveRecordPosition::mrpAfter,
         {t.BobGrandchild, t.AliceChildOfBob, t.BobPrivateParent}},
        {"before the task after an unseen one",
         t.BobGrandchild,
         t.AliceChildOfBob,
         TMoveRecordPosition::mrpBefore,
         {t.BobPrivateParent, t.BobGrandchild, t.AliceChildOfBob}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoginAs(AliceID);
        TInfoObjectMapper::ExecuteMoveRecord(TTask::InfoClass(), c.Moved, c.Target, c.Position, NullID, false);
        const QList<int32_t> sequence = AdminKeys(QStringLiteral("SELECT C_ID FROM T_Task ORDER BY C_Order, C_ID"));
        EXPECT_EQ(sequence.mid(sequence.size() - 3), c.Last3);
        EXPECT_EQ(AdminCount(QStringLiteral("(SELECT DISTINCT C_Order FROM T_Task)")), sequence.size())
            << "no two tasks share an order";
        RestoreFile();
    }
}

TEST_F(SharedFilePrivateRecordsTest, SavingLinksKeepsThoseToContactsTheUserCannotSee)
{
    // BOB linked ALICE's public note to ALICE's public contact and to his own
    // private one.
    const int32_t note = RecordKey(5, AliceID, false);
    const int32_t alicePublic = RecordKey(1, AliceID, false);
    const int32_t alicePrivate = RecordKey(1, AliceID, true);
    const int32_t bobPrivate = RecordKey(1, BobID, true);
    const struct {
        const char* Name;
        int32_t User;
        std::function<void(TInfoContacts&)> Change;
        QList<int32_t> Expected;
    } cases[] = {
        {"a contact added",
         AliceID,
         [&](TInfoContacts& C) { C.Add(alicePrivate, QStringLiteral("Alice")); },
         {alicePublic, alicePrivate, bobPrivate}},
        {"the only contact the user sees removed",
         AliceID,
         [&](TInfoContacts& C) { C.DeleteByID(alicePublic); },
         {bobPrivate}},
        {"removed by its owner, who sees it",
         BobID,
         [&](TInfoContacts& C) { C.DeleteByID(bobPrivate); },
         {alicePublic}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OtherClientExec({QStringLiteral("INSERT INTO V_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (5, "
                                        "%1, %2)")
                             .arg(note)
                             .arg(alicePublic),
                         QStringLiteral("INSERT INTO V_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (5, "
                                        "%1, %2)")
                             .arg(note)
                             .arg(bobPrivate)});
        LoginAs(c.User);
        TDomainObjectPtr<TNote> record = TNote::Create(note, false);
        c.Change(*record->Contacts());
        record->Save();
        EXPECT_EQ(LinkedContacts(5, note), c.Expected);
        RestoreFile();
    }
}

TEST_F(SharedFilePrivateRecordsTest, ABirthdayEventFollowsItsContactsPrivacy)
{
    const int32_t key = RecordKey(1, AliceID, false);
    LoginAs(AliceID);
    TDomainObjectPtr<TContact> contact = TContact::Create(key, false);
    contact->SetBirthday(EncodeDate(1980, 3, 3));
    contact->SetRemindBirthday(true);
    contact->Save();
    const QString eventOf =
        QStringLiteral("T_Event WHERE C_ID IN (SELECT C_EventID FROM T_ContactEvent WHERE C_ContactID = %1)").arg(key);
    ASSERT_EQ(AdminCount(eventOf), 1);

    const struct {
        const char* Name;
        bool Private;
        std::function<void(TContact&)> AlsoChange;
    } cases[] = {
        {"made private", true, nullptr},
        {"made public again", false, nullptr},
        {"made private with a new name", true, [](TContact& C) { C.SetFirstName(QStringLiteral("Alicia")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        contact->SetIsPrivate(c.Private);
        if (c.AlsoChange)
            c.AlsoChange(*contact);
        contact->Save();
        EXPECT_EQ(AdminCount(eventOf + QStringLiteral(" AND C_Private = %1").arg(int(c.Private))), 1);
        // What the other user's client sees of it.
        std::unique_ptr<TqvFIBConnection> bob = Attach(UserName(BobID));
        IDataSetSourcePtr rows = bob->ExecuteQuery(
            QStringLiteral("SELECT COUNT(*) FROM V_Event WHERE C_ID IN (SELECT C_EventID FROM V_ContactEvent WHERE "
                           "C_ContactID = %1)")
                .arg(key),
            TqvDataSetType::dstReader);
        rows->First();
        EXPECT_EQ(rows->Fields()[0]->AsInteger(), c.Private ? 0 : 1);
    }
}

} // namespace
