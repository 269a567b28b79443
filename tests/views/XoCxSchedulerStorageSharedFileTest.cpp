// The scheduler storage on a file shared by several users: selected entries
// whose record another user took away go, with one message, and stop the
// command; a super user's storage lists the users as resources, their own first.

#include "XoCxSchedulerStorage.h"

#include "DateTimeCore.h"
#include "Event.h"
#include "Exception.h"
#include "ViewsSharedFileTest.h"
#include "XoDBFileBase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// No clock is fixed here, so the events are placed relative to the real current day.
class XoCxSchedulerStorageSharedFileTest : public TViewsSharedFileTest {
protected:
    // ADays counts from today at midnight: 1 gives tomorrow from 09:00 to 10:00, as 9.0 / 24 is
    // 0.375 of a day. Such near days lie in the months a new storage loads by itself.
    static int32_t SavedEvent(const QString& ASubject, double ADays)
    {
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->SetContent(ASubject);
        event->SetStartTime(std::floor(Date()) + ADays + 9.0 / 24);
        event->SetEndTime(std::floor(Date()) + ADays + 10.0 / 24);
        event->Save();
        return event->Key();
    }
    // Matches by record number alone, whatever the entry's kind, and counts hidden entries too.
    static int EntriesOf(const TXoCxSchedulerStorage& AStorage, int32_t AKey)
    {
        int count = 0;
        for (const TSchedulerEntry& entry : AStorage.SchedulerStorage().Entries())
            count += entry.Key.RecordID == AKey ? 1 : 0;
        return count;
    }
};

TEST_F(XoCxSchedulerStorageSharedFileTest, EntriesOfRecordsAnotherUserTookAwayGoAndTheCommandStops)
{
    LoginAs(AliceID);
    ASSERT_TRUE(TXoDBFileBase::Sole()->NetworkMode());
    const int32_t kept = SavedEvent(QStringLiteral("Kept"), 1);
    const int32_t binned = SavedEvent(QStringLiteral("Binned by the administrator"), 2);
    std::vector<TSchedulerEntryKey> selected;
    // The lambda reads the vector by reference each time the storage asks, so changing it later
    // changes the selection. The vector is declared first and therefore outlives the storage.
    TXoCxSchedulerStorage storage([&selected] { return selected; });
    ASSERT_EQ(EntriesOf(storage, kept), 1);
    ASSERT_EQ(EntriesOf(storage, binned), 1);
    for (const TSchedulerEntry& entry : storage.SchedulerStorage().Entries())
        if (entry.Key.RecordID == kept || entry.Key.RecordID == binned)
            selected.push_back(entry.Key);

    // Nothing gone: the command goes on, nobody is told.
    EXPECT_NO_THROW(storage.CheckIfRecordsDeletedByOtherUser());
    EXPECT_TRUE(Messages().isEmpty());

    // The flag is written by SQL, not through a TEvent, so the check has to find out from the
    // database that the record is gone.
    AdminExec({QStringLiteral("UPDATE T_Event SET C_DeletedFlag = 1 WHERE C_ID = %1").arg(binned)});
    EXPECT_THROW(storage.CheckIfRecordsDeletedByOtherUser(), EAbort);
    EXPECT_EQ(Messages(), QStringList{SomeGone});
    EXPECT_EQ(EntriesOf(storage, binned), 0);
    EXPECT_EQ(EntriesOf(storage, kept), 1);

    // One selected entry: the singular message.
    Messages().clear();
    AdminExec({QStringLiteral("UPDATE T_Event SET C_DeletedFlag = 1 WHERE C_ID = %1").arg(kept)});
    // The selection follows the order of the storage's entries, which need not be the order of
    // saving, so the remaining key is picked by its record number.
    selected = {selected.front().RecordID == kept ? selected.front() : selected.back()};
    EXPECT_THROW(storage.CheckIfRecordsDeletedByOtherUser(), EAbort);
    EXPECT_EQ(Messages(), QStringList{OneGone});
    EXPECT_EQ(EntriesOf(storage, kept), 0);
}

TEST_F(XoCxSchedulerStorageSharedFileTest, ASuperUsersResourcesListTheirOwnFirst)
{
    LoginAs(AliceID);
    {
        TXoCxSchedulerStorage storage;
        EXPECT_TRUE(storage.SchedulerStorage().Resources().isEmpty()) << "an ordinary user has no resources";
    }
    constexpr int32_t CarolID = 4;
    LoginAs(CarolID);
    ASSERT_TRUE(TXoDBFileBase::Sole()->NetworkMode());
    TXoCxSchedulerStorage storage;
    const QList<TSchedulerStorageResource> resources = storage.SchedulerStorage().Resources();
    // Guards front() below. Three are Carol, Alice and Bob; only the first place is fixed, the
    // others may follow in whatever order.
    ASSERT_GE(resources.size(), 3);
    EXPECT_EQ(resources.front().ID, CarolID);
    QList<int32_t> ids;
    for (const TSchedulerStorageResource& resource : resources) {
        ids << resource.ID;
        EXPECT_FALSE(resource.Name.isEmpty());
    }
    EXPECT_TRUE(ids.contains(AliceID));
    EXPECT_TRUE(ids.contains(BobID));
}

} // namespace
