// The Events page's details pane: the start's date and time texts of timed,
// all-day and multi-day events, the days left from the page's clock, the end
// rows that never show, and its place in the details registry.

#include "DateTimeCore.h"
#include "Event.h"
#include "EventAllFieldsFram.h"
#include "EventViewFrm.h"
#include "InfoTypes.h"
#include "ViewsTestSupport.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TDateTime At(int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDate(2026, 4, ADay) + EncodeTime(AHour, AMinute, 0, 0);
}

class EventAllFieldsFramTest : public TViewsFileTest {
protected:
    static TDomainObjectPtr<> NewEvent(TDateTime AStart, TDateTime AEnd)
    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        event->SetName(QStringLiteral("Pane"));
        event->SetStartTime(AStart);
        event->SetEndTime(AEnd);
        event->Folders()->Clear();
        event->Folders()->Add(
            TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TEvent::InfoClass()->InfoTypeID())});
        event->Save();
        return TEvent::ClassType()->Create(event->Key(), false);
    }
    static QString Text(TEventAllFieldsFrame& AFrame, const char* ARow)
    {
        const TInfoFieldRow* row = AFrame.Rows().FindRow(QString::fromLatin1(ARow));
        EXPECT_NE(row, nullptr) << ARow;
        return row ? AFrame.RowModel()->DisplayText(*row) : QString();
    }
};

TEST_F(EventAllFieldsFramTest, TheRowsShowTimesWholeDaysAndTheDaysLeftFromThePagesClock)
{
    const struct {
        const char* Name;
        TDateTime Start;
        TDateTime End;
        QString Time;
        QString EndDate;
        QString DaysLeft;
    } cases[] = {
        {"timed", At(12, 10), At(12, 11, 30),
         TDateUtils::FormatShortTime(At(12, 10)) + QStringLiteral(" - ") + TDateUtils::FormatShortTime(At(12, 11, 30)),
         QString(), QStringLiteral("2")},
        {"one whole day", At(11), At(12), QStringLiteral("All day"), QString(), QStringLiteral("Tomorrow")},
        {"three whole days", At(10), At(13), QStringLiteral("Multi-day"), QString(), QStringLiteral("Today")},
    };
    auto frame = std::make_unique<TEventAllFieldsFrame>();
    frame->SetOnGetCurrentTime([] { return At(10); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDomainObjectPtr<> event = NewEvent(c.Start, c.End);
        frame->SetInfoObject(static_cast<TInfoObject*>(event.get()));
        EXPECT_EQ(Text(*frame, "grdAllFieldsStartTime"), c.Time);
        EXPECT_EQ(Text(*frame, "grdAllFieldsDaysLeft"), c.DaysLeft);
        EXPECT_EQ(Text(*frame, "grdAllFieldsSubject"), QStringLiteral("Pane"));
        frame->SetInfoObject(nullptr);
    }
    // the end rows exist for stored layouts and never show
    frame->RefreshFieldsVisibleProp();
    EXPECT_FALSE(frame->Rows().FindRow(QStringLiteral("grdAllFieldsEndDate"))->Visible);
    EXPECT_FALSE(frame->Rows().FindRow(QStringLiteral("grdAllFieldsEndTime"))->Visible);
    EXPECT_TRUE(frame->Rows().FindRow(QStringLiteral("grdAllFieldsSubject"))->Visible);
}

TEST_F(EventAllFieldsFramTest, TheEventsPageRegistersThePaneAndTakesItBack)
{
    TInfoDetailsFrameClass before = TInfoDetailsFrame::GetInfoDetailsFrameClass(TEvent::ClassType());
    TEventViewForm::Register();
    TInfoDetailsFrameClass registered = TInfoDetailsFrame::GetInfoDetailsFrameClass(TEvent::ClassType());
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->ClassName(), QStringLiteral("TEventAllFieldsFrame"));
    TEventViewForm::Unregister();
    EXPECT_EQ(TInfoDetailsFrame::GetInfoDetailsFrameClass(TEvent::ClassType()), nullptr);
    if (before)
        TInfoDetailsFrame::RegisterInfoDetailsFrame(TEvent::ClassType(), before);
}

} // namespace
