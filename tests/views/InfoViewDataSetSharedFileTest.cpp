// Record lists on a file shared by several users: rows that another user
// removed, put in the recycle bin or made private leave the list, with one
// message, and an aborting check stops the caller.

#include "InfoViewDataSet.h"
#include "Note.h"
#include "ViewsSharedFileTest.h"
#include "XoDBFileBase.h"

#include <gtest/gtest.h>

namespace {

class InfoViewDataSetSharedFileTest : public TViewsSharedFileTest {};

} // namespace

TEST_F(InfoViewDataSetSharedFileTest, RowsAnotherUserTookAwayLeaveTheListWithOneMessage)
{
    constexpr int32_t Notes = 5;
    LoginAs(AliceID);
    ASSERT_TRUE(TXoDBFileBase::Sole()->NetworkMode());
    const int32_t removed = SaveNewRecord(Notes, QStringLiteral("Alice's note removed for good"));
    const int32_t madePrivate = RecordKey(Notes, BobID, false);
    const int32_t binned = RecordKey(Notes, AliceID, false);
    const int32_t kept = RecordKey(Notes, AliceID, true);
    TInfoViewDataSetPtr list = TInfoViewDataSet::Create(nullptr, TNote::InfoClass(), NullID, true, false,
                                                        QStringLiteral("C_Title"), false, {});
    for (int32_t key : {removed, madePrivate, binned, kept})
        ASSERT_TRUE(list->FindKey(key)) << key;

    // Bob makes his public note private; the administrator removes one of
    // Alice's notes for good and puts another in the recycle bin.
    OtherClientExec({QStringLiteral("UPDATE V_Note SET C_Private = 1 WHERE C_ID = %1").arg(madePrivate)}, BobID);
    OtherClientExec({QStringLiteral("DELETE FROM V_Note WHERE C_ID = %1").arg(removed),
                     QStringLiteral("UPDATE V_Note SET C_DeletedFlag = 1 WHERE C_ID = %1").arg(binned)},
                    AdminID);

    // A record still there: nothing said, nothing changed.
    list->CheckIfRecordDeletedByOtherUser(kept, true);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_TRUE(list->FindKey(kept));

    // One record gone, the caller stopped.
    EXPECT_THROW(list->CheckIfRecordDeletedByOtherUser(removed, true), EAbort);
    EXPECT_EQ(Messages(), QStringList({OneGone}));
    EXPECT_FALSE(list->FindKey(removed));

    // Several: one message for all of them, only they leave.
    Messages().clear();
    list->CheckIfRecordsDeletedByOtherUser({madePrivate, binned, kept}, false);
    EXPECT_EQ(Messages(), QStringList({SomeGone}));
    EXPECT_FALSE(list->FindKey(madePrivate));
    EXPECT_FALSE(list->FindKey(binned));
    EXPECT_TRUE(list->FindKey(kept));
}
