// The calendar page on a shared file served by a real Firebird server that the
// test starts, ALICE's program logged in under her own name: what BOB's program
// changed shows once the page reloads, also in a shown month outside the start
// window, and opening an entry whose event BOB took away tells ALICE, drops
// the entry and stops the command.

#include "CalendarFrm.h"

#include "CalendarPageTestSupport.h"
#include "DateTimeCore.h"
#include "Exception.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "SchedulerView.h"
#include "StandInInfoViewFrm.h"
#include "ViewsServerFileTest.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormRegistry.h"
#include "XoCxSchedulerStorage.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class CalendarFormServerTest : public TViewsServerFileTest {
protected:
    void SetUp() override
    {
        TViewsServerFileTest::SetUp();
        if (HasFatalFailure())
            return;
        SignIn(AliceID);
        RegisterViewUIUnits();
    }
    void TearDown() override
    {
        FPage.reset();
        UnregisterStandInInfoViewForms();
        TViewsServerFileTest::TearDown();
    }

    // The page as the main window makes it, shown in the month kind.
    TCalendarForm& Page()
    {
        return ShowCalendarPage(FPage, TCalendarViewKind::cvkMonth);
    }
    // The indexes of the view's entries of the event.
    static std::vector<int> Shown(const TCalendarForm& APage, int32_t AEventKey)
    {
        std::vector<int> result;
        const std::vector<TSchedulerEntry>& entries = APage.schdlrMain()->Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].Key.Kind == TSchedulerEntryKind::sekEvent && entries[i].Key.RecordID == AEventKey)
                result.push_back(static_cast<int>(i));
        return result;
    }

    std::unique_ptr<QWidget> FPage;
};

TEST_F(CalendarFormServerTest, WhatTheOtherUserChangedShowsAfterReload)
{
    TCalendarForm& page = Page();
    const int32_t bobs = EventKey(BobID, false);
    page.GotoDate(EncodeDate(2030, 1, 15));
    ASSERT_EQ(Shown(page, bobs).size(), 1U);
    const TSchedulerEntry before = page.schdlrMain()->Entries()[static_cast<size_t>(Shown(page, bobs).front())];
    const auto only = [&page, bobs] {
        const std::vector<int> shown = Shown(page, bobs);
        EXPECT_EQ(shown.size(), 1U) << "one entry of the event";
        return shown.empty() ? TSchedulerEntry{} : page.schdlrMain()->Entries()[static_cast<size_t>(shown.front())];
    };

    // BOB renames his public event and moves it within the loaded months.
    ASSERT_EQ(OtherUserExec(QStringLiteral("UPDATE V_Event SET C_Subject = 'Moved by Bob', C_StartTime = "
                                           "'2030-03-12 14:00', C_EndTime = '2030-03-12 15:00' WHERE C_ID = %1")
                                .arg(bobs)),
              1);
    EXPECT_EQ(only().Caption, before.Caption) << "ALICE's program has not heard of the change yet";
    page.Reload();
    TSchedulerEntry after = only();
    EXPECT_EQ(after.Caption, QStringLiteral("Moved by Bob"));
    EXPECT_NEAR(after.Start, EncodeDate(2030, 3, 12) + 14.0 / 24, 1e-6);

    // Moved on to a month outside the start window, shown on the page: the reloaded page loads that month.
    ASSERT_EQ(OtherUserExec(QStringLiteral("UPDATE V_Event SET C_StartTime = '2030-11-20 08:00', C_EndTime = "
                                           "'2030-11-20 09:00' WHERE C_ID = %1")
                                .arg(bobs)),
              1);
    page.GotoDate(EncodeDate(2030, 11, 20));
    page.Reload();
    EXPECT_TRUE(page.SchedulerStorage()->MonthLoaded(EncodeDate(2030, 11, 1)));
    after = only();
    EXPECT_NEAR(after.Start, EncodeDate(2030, 11, 20) + 8.0 / 24, 1e-6);
}

TEST_F(CalendarFormServerTest, OpeningAnEntryTheOtherUserDeletedTellsAndStops)
{
    TCalendarForm& page = Page();
    const int32_t bobs = EventKey(BobID, false);
    page.GotoDate(EncodeDate(2030, 1, 15));
    std::vector<int> shown = Shown(page, bobs);
    ASSERT_EQ(shown.size(), 1U);
    page.schdlrMain()->SetSelectedEntries(shown);

    ASSERT_EQ(OtherUserExec(QStringLiteral("DELETE FROM V_Event WHERE C_ID = %1").arg(bobs)), 1);
    EXPECT_THROW(page.OpenEntries(), EAbort);
    EXPECT_EQ(Messages(), QStringList{OneGone});
    QApplication::processEvents();
    EXPECT_TRUE(Shown(page, bobs).empty());
    EXPECT_TRUE(page.SelectedEntries().empty());
}

} // namespace
