// The Events page's details pane: the start's date and time texts of timed,
// all-day and multi-day events, the days left from the page's clock, the end
// rows that never show, the categories and the creation and modification
// times after them, and its place in the details registry.

#include "DateTimeCore.h"
#include "Event.h"
#include "EventAllFieldsFram.h"
#include "EventViewFrm.h"
#include "FormatDateTime.h"
#include "InfoTypes.h"
#include "ViewsTestSupport.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A moment in April 2026. A date is a whole number of days and a time a fraction of one, so the
// two are simply added: At(12, 10) is 12 April at 10:00, and At(11) is midnight at the start of
// the 11th.
TDateTime At(int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDate(2026, 4, ADay) + EncodeTime(AHour, AMinute, 0, 0);
}

// NewEvent saves an event and returns it loaded by its key, and Text gives what the pane displays
// in a named row. Together they let a test check the way from a stored event to the text on
// screen.
class EventAllFieldsFramTest : public TViewsFileTest {
protected:
    static TDomainObjectPtr<> NewEvent(TDateTime AStart, TDateTime AEnd)
    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
        auto* event = static_cast<TEvent*>(object.get());
        // The object has to be in edit mode before its fields are set.
        event->EnsureEditMode();
        event->SetName(QStringLiteral("Pane"));
        event->SetStartTime(AStart);
        event->SetEndTime(AEnd);
        // The groups are cleared before the default one is added, so the event belongs to exactly
        // that group whatever a new event starts with.
        event->Folders()->Clear();
        event->Folders()->Add(
            TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TEvent::InfoClass()->InfoTypeID())});
        event->Save();
        // Returns a second object made from the saved key, not the one that was edited.
        return TEvent::ClassType()->Create(event->Key(), false);
    }
    static QString Text(TEventAllFieldsFrame& AFrame, const char* ARow)
    {
        const TInfoFieldRow* row = AFrame.Rows().FindRow(QString::fromLatin1(ARow));
        // An ASSERT cannot be used in a function that returns a value. A missing row is therefore
        // reported here and an empty text returned, so the test goes on.
        EXPECT_NE(row, nullptr) << ARow;
        return row ? AFrame.RowModel()->DisplayText(*row) : QString();
    }
};

// An end at midnight is exclusive: the 11th to the 12th is one whole day, and the 10th to the 13th
// are three. With the clock at 10 April, a start on the 12th gives "2", on the 11th "Tomorrow" and
// on the 10th "Today".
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
    // The pane takes the time from this callback, so the days left do not depend on the day the
    // test is run.
    frame->SetOnGetCurrentTime([] { return At(10); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDomainObjectPtr<> event = NewEvent(c.Start, c.End);
        frame->SetInfoObject(static_cast<TInfoObject*>(event.get()));
        EXPECT_EQ(Text(*frame, "grdAllFieldsStartTime"), c.Time);
        EXPECT_EQ(Text(*frame, "grdAllFieldsDaysLeft"), c.DaysLeft);
        EXPECT_EQ(Text(*frame, "grdAllFieldsSubject"), QStringLiteral("Pane"));
        // The pane was given a plain pointer, and the event is released at the end of this round,
        // so it is detached first.
        frame->SetInfoObject(nullptr);
    }
    // the end rows exist for stored layouts and never show
    frame->RefreshFieldsVisibleProp();
    EXPECT_FALSE(frame->Rows().FindRow(QStringLiteral("grdAllFieldsEndDate"))->Visible);
    EXPECT_FALSE(frame->Rows().FindRow(QStringLiteral("grdAllFieldsEndTime"))->Visible);
    EXPECT_TRUE(frame->Rows().FindRow(QStringLiteral("grdAllFieldsSubject"))->Visible);
}

TEST_F(EventAllFieldsFramTest, CategoriesAndTheRecordsTimesFollowTheEndRows)
{
    auto frame = std::make_unique<TEventAllFieldsFrame>();
    QStringList names;
    for (int i = 0; i < frame->Rows().Count(); ++i)
        names << frame->Rows().Row(i).Name;
    // Compares the complete list, so a row that is added, dropped or moved makes the test fail.
    // The three record rows have to stay last.
    EXPECT_EQ(names, QStringList({QStringLiteral("grdAllFieldsPriority"), QStringLiteral("grdAllFieldsStartDate"),
                                  QStringLiteral("grdAllFieldsStartTime"), QStringLiteral("grdAllFieldsDaysLeft"),
                                  QStringLiteral("grdAllFieldsSubject"), QStringLiteral("grdAllFieldsLocation"),
                                  QStringLiteral("grdAllFieldsEndDate"), QStringLiteral("grdAllFieldsEndTime"),
                                  QStringLiteral("grdAllFieldsCategories"), QStringLiteral("grdAllFieldsCreationTime"),
                                  QStringLiteral("grdAllFieldsLastModificationTime")}));
    const struct {
        const char* Row;
        const char* Field;
        const char* Caption;
    } rows[] = {{"grdAllFieldsCategories", "C_Categories", "Categories"},
                {"grdAllFieldsCreationTime", "C_CreationTime", "Creation Time"},
                {"grdAllFieldsLastModificationTime", "C_LastModificationTime", "Last Modification Time"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Row);
        const TInfoFieldRow* row = frame->Rows().FindRow(QString::fromLatin1(r.Row));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->FieldName, QLatin1String(r.Field));
        EXPECT_EQ(row->Caption, QLatin1String(r.Caption));
    }

    // the stamps of the save and the categories chosen show in their rows
    const TDateTime saved = At(9, 14, 30);
    // The clock stands still at 14:30 on 9 April during both saves below, so the creation and the
    // modification time must show the same known moment.
    SetClock([saved] { return saved; });
    TDomainObjectPtr<> event;
    // The clock is reset on both ways out. If a save throws, it is put back before the exception
    // goes on, so later tests do not run with a fixed time.
    try {
        // The event is saved twice: once as new by NewEvent and once more with its categories, so
        // it is both created and modified under the fixed clock.
        TDomainObjectPtr<> stored = NewEvent(At(12, 10), At(12, 11));
        auto* record = static_cast<TEvent*>(stored.get());
        record->EnsureEditMode();
        record->SetCategories(QStringLiteral("Business, Travel"));
        record->Save();
        event = TEvent::ClassType()->Create(record->Key(), false);
    } catch (...) {
        SetClock({});
        throw;
    }
    SetClock({});
    frame->SetInfoObject(static_cast<TInfoObject*>(event.get()));
    EXPECT_EQ(Text(*frame, "grdAllFieldsCategories"), QStringLiteral("Business, Travel"));
    EXPECT_EQ(Text(*frame, "grdAllFieldsCreationTime"), FormatDateTime(QStringLiteral("ddddd t"), saved));
    EXPECT_EQ(Text(*frame, "grdAllFieldsLastModificationTime"), FormatDateTime(QStringLiteral("ddddd t"), saved));
    // filled rows show under "Filled Fields", and none of them under "Empty Fields"
    for (const int range : {ShowFilledFields, ShowEmptyFields}) {
        frame->SetShowFieldRange(range);
        for (const auto& r : rows)
            EXPECT_EQ(frame->Rows().FindRow(QString::fromLatin1(r.Row))->Visible, range == ShowFilledFields) << r.Row;
    }
    // The event is declared after the pane and is destroyed before it, so the pane must let go of
    // it here.
    frame->SetInfoObject(nullptr);
}

TEST_F(EventAllFieldsFramTest, TheEventsPageRegistersThePaneAndTakesItBack)
{
    // The registry is shared by all tests in the program, so whatever is registered for events now
    // is kept and put back at the end.
    TInfoDetailsFrameClass before = TInfoDetailsFrame::GetInfoDetailsFrameClass(TEvent::ClassType());
    TEventViewForm::Register();
    TInfoDetailsFrameClass registered = TInfoDetailsFrame::GetInfoDetailsFrameClass(TEvent::ClassType());
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->ClassName(), QStringLiteral("TEventAllFieldsFrame"));
    TEventViewForm::Unregister();
    // Unregistering leaves no class at all for events; it does not bring back an earlier one. That
    // is why the test itself has to restore it.
    EXPECT_EQ(TInfoDetailsFrame::GetInfoDetailsFrameClass(TEvent::ClassType()), nullptr);
    // Registers the earlier class again only if there was one, leaving the registry as it was
    // found.
    if (before)
        TInfoDetailsFrame::RegisterInfoDetailsFrame(TEvent::ClassType(), before);
}

} // namespace
