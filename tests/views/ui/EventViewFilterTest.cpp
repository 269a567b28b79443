// The quick filter of the event list and the registry of filter frames: the
// conditions of the seven kinds over a fixed clock (run against the file, so
// each one is valid SQL), stored settings read back or refused as a whole,
// the change reported only for the user's clicks; and the two questions
// about a recurring event.

#include "DateTimeCore.h"
#include "Event.h"
#include "EventViewFilterFram.h"
#include "InfoViewFilterFram.h"
#include "NavigationPaneFit.h"
#include "QueryEventKindFrm.h"
#include "StateKeepers.h"
#include "ViewsTestSupport.h"
#include "XoUtils.h"
#include "qvConnection.h"
#include "qvDialogAnswers.h"
#include "qvEventManager.h"
#include "qvXmlSerializer.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Midnight at the start of Tuesday 10 March 2026. The expected bounds are whole days counted from
// it: seven days on is 17 March, and thirty days on is 9 April, because March has 31 days.
const TDateTime Today = EncodeDate(2026, 3, 10);

// A frame of another kind: no controls, counts the resets of its controls.
class TOtherFilterFrame : public TInfoViewFilterFrame {
public:
    explicit TOtherFilterFrame(QWidget* AOwner = nullptr) : TInfoViewFilterFrame(AOwner) {}
    int GetBestFixHeight() override { return 10; }
    int Updates = 0;

protected:
    // Hands out the event filter, so this frame can read a stored TEventViewFilter element and
    // answer with an event condition although it has no buttons.
    std::unique_ptr<TInfoViewFilter> CreateInfoViewFilter() override { return std::make_unique<TEventViewFilter>(); }
    void UpdateCtrlsFromFilter() override { ++Updates; }
};

class EventViewFilterTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        // 0.75 of a day is 18:00. A condition that took over the time of day would read 18:00:00
        // instead of the expected 00:00:00, so the fixed clock also checks the rounding down to
        // midnight.
        SetClock([] { return Today + 0.75; });
    }
    void TearDown() override
    {
        // The clock is shared state and outlives the fixture, so the fixed one is taken away
        // before the next test runs.
        SetClock({});
        TViewsFileTest::TearDown();
    }
    static std::unique_ptr<TEventViewFilterFrame> NewFrame()
    {
        return std::unique_ptr<TEventViewFilterFrame>(TInfoViewFilterFrame::Create<TEventViewFilterFrame>());
    }
};

} // namespace

// Ranges include their first midnight and exclude the one after their last day, so an event
// starting at 00:00 on 11 March is not part of today. The overdue and not overdue kinds meet at
// the same midnight with < and >=: an event at 09:00 on 10 March is not yet overdue, although the
// clock stands at 18:00.
TEST_F(EventViewFilterTest, EachKindGivesItsConditionOverTheShownStartAndRunsOnTheFile)
{
    struct TCase {
        TEventFilterKind Kind;
        const char* SQL;
    };
    const TCase cases[] = {
        {TEventFilterKind::efkAll, ""},
        {TEventFilterKind::efkToday, "C_StartTime >= '2026-03-10 00:00:00' AND C_StartTime < '2026-03-11 00:00:00'"},
        {TEventFilterKind::efkLater7Days,
         "C_StartTime >= '2026-03-10 00:00:00' AND C_StartTime < '2026-03-17 00:00:00'"},
        {TEventFilterKind::efkLater30Days,
         "C_StartTime >= '2026-03-10 00:00:00' AND C_StartTime < '2026-04-09 00:00:00'"},
        {TEventFilterKind::efkNotOverdue, "C_StartTime >= '2026-03-10 00:00:00'"},
        {TEventFilterKind::efkOverdue, "C_StartTime < '2026-03-10 00:00:00'"},
        {TEventFilterKind::efkHighPriority, "C_Priority >= 3"},
    };
    TEventViewFilter filter;
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        filter.SetFilterKind(c.Kind);
        const QString sql = filter.GetAsSQL();
        EXPECT_EQ(sql, QString::fromLatin1(c.SQL));
        // The kind for all events gives no condition, and a WHERE with nothing behind it would not
        // be valid SQL, so that kind is compared but not run.
        if (!sql.isEmpty()) {
            EXPECT_NO_THROW(GetConn()->ExecuteQuery(QStringLiteral("SELECT COUNT(*) FROM V_Event WHERE ") + sql,
                                                    TqvDataSetType::dstOffline));
        }
    }
    // 42 lies outside the seven kinds. It must fall through to an empty condition, which restricts
    // nothing, rather than to the text of some other kind.
    EXPECT_EQ(TEventViewFilter::GetFilterSQL(static_cast<TEventFilterKind>(42), Today, *GetConn()), QString());
}

TEST_F(EventViewFilterTest, StoredSettingsComeBackAndUnreadableOnesKeepTheFilterWithoutAChange)
{
    auto frame = NewFrame();
    int changes = 0;
    QString lastSQL;
    // Counts the reports and keeps the last condition. The count must stay at zero through every
    // step made in code and rise to one at the click near the end.
    frame->SetOnFilterChanged([&](const QString& ASQL) {
        ++changes;
        lastSQL = ASQL;
    });

    // The kind is set on the filter object, not through a button, and GetFilterInfo then writes
    // that object as an XML element named after its class.
    frame->EventViewFilter()->SetFilterKind(TEventFilterKind::efkOverdue);
    const QString stored = frame->GetFilterInfo();
    EXPECT_TRUE(stored.contains(QStringLiteral("<TEventViewFilter"))) << stored.toStdString();

    // A second frame shares nothing with the first, so the kind, the checked button and the text
    // written again can come only from the stored string.
    auto other = NewFrame();
    other->SetFilterInfo(stored);
    EXPECT_EQ(other->EventViewFilter()->FilterKind(), TEventFilterKind::efkOverdue);
    EXPECT_TRUE(other->rbOverdue()->isChecked());
    EXPECT_EQ(other->GetFilterInfo(), stored);

    // The filter is first moved away from overdue, or reading the stored text back would show no
    // difference. The loop below relies on overdue being the state to keep, hence the ASSERT.
    frame->EventViewFilter()->SetFilterKind(TEventFilterKind::efkToday);
    frame->SetFilterInfo(stored);
    ASSERT_EQ(frame->EventViewFilter()->FilterKind(), TEventFilterKind::efkOverdue);

    // In order: no text, an element that is cut off, one past the last kind (valid numbers run
    // from 0 to 6), a negative number, a number too large for 32 bits, and a digit followed by
    // other text, which must not be read as 1.
    const QString unreadable[] = {
        QString(),
        QStringLiteral("<TEventViewFilter FilterKind=\"2\""),
        QStringLiteral("<TEventViewFilter FilterKind=\"7\"/>"),
        QStringLiteral("<TEventViewFilter FilterKind=\"-1\"/>"),
        QStringLiteral("<TEventViewFilter FilterKind=\"99999999999\"/>"),
        QStringLiteral("<TEventViewFilter FilterKind=\"1; DROP TABLE T_Event\"/>"),
    };
    for (const QString& xml : unreadable) {
        SCOPED_TRACE(xml.toStdString());
        // setChecked emits toggled but not clicked, so the buttons now disagree with the filter
        // without a choice by the user. Refusing the text must also bring the overdue button back.
        frame->rbAll()->setChecked(true);
        frame->SetFilterInfo(xml);
        EXPECT_EQ(frame->EventViewFilter()->FilterKind(), TEventFilterKind::efkOverdue);
        EXPECT_TRUE(frame->rbOverdue()->isChecked());
        EXPECT_EQ(frame->GetFilterAsSQL(), QStringLiteral("C_StartTime < '2026-03-10 00:00:00'"));
    }
    EXPECT_EQ(changes, 0);

    // click() emits clicked just as the mouse does, so this is the one step that has to be
    // reported, with the new condition as its argument.
    frame->rbLater7Days()->click();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(frame->EventViewFilter()->FilterKind(), TEventFilterKind::efkLater7Days);
    EXPECT_EQ(lastSQL, QStringLiteral("C_StartTime >= '2026-03-10 00:00:00' AND C_StartTime < '2026-03-17 00:00:00'"));
    // Each disabling of the change event must have been undone, also on the paths that refused a
    // text; a depth above zero would mean that one was left open.
    EXPECT_EQ(frame->OnChangedEventManager().DisableDepth(), 0);
}

// At the navigation pane's default width (196 pixels, less a scroll bar) the
// frame needs no side scrolling and every button shows its whole caption; the
// frame is docked at the bottom of its lowest button, "High Importance".
TEST_F(EventViewFilterTest, EveryCaptionFitsThePanesWidthAndTheFrameDocksBelowTheLowestButton)
{
    auto frame = NewFrame();
    ExpectWholeCaptionsWithin(frame.get(), ShowInNavigationPaneRoom(frame.get()));
    // The lowest edge is searched over all radio buttons, so a button placed below High Importance
    // makes the next check fail.
    int lowest = 0;
    for (const QRadioButton* button : frame->findChildren<QRadioButton*>())
        lowest = std::max(lowest, button->geometry().bottom());
    EXPECT_EQ(frame->rbHighPriority()->geometry().bottom(), lowest);
    const int height = frame->GetBestFixHeight();
    // QRect::bottom() is the last row of pixels inside the rectangle, so one is added to get the
    // height and two more for the margin: with a bottom of 149 the frame is 152 high.
    EXPECT_EQ(height, lowest + 1 + 2);
    EXPECT_GT(height, 7 * frame->rbAll()->sizeHint().height());
}

TEST_F(EventViewFilterTest, AKindWithoutAFrameHasNoneAndALaterRegistrationReplaces)
{
    const QString name = QStringLiteral("TNoSuchKind");
    EXPECT_FALSE(TInfoViewFilterFrame::GetInfoViewFilterFrameClass(name));
    // The cast selects the overload that takes a kind; a null kind must find nothing, just as an
    // unknown name does.
    EXPECT_FALSE(TInfoViewFilterFrame::GetInfoViewFilterFrameClass(static_cast<TInfoClass>(nullptr)));

    // The registry holds a callable that makes a frame for a given owner. Called with a null
    // owner, it leaves the new frame to the unique_ptr.
    TInfoViewFilterFrame::RegisterInfoViewFilterFrame(name, TInfoViewFilterFrame::FrameClass<TEventViewFilterFrame>());
    std::unique_ptr<TInfoViewFilterFrame> first(TInfoViewFilterFrame::GetInfoViewFilterFrameClass(name)(nullptr));
    EXPECT_NE(dynamic_cast<TEventViewFilterFrame*>(first.get()), nullptr);

    TInfoViewFilterFrame::RegisterInfoViewFilterFrame(name, TInfoViewFilterFrame::FrameClass<TOtherFilterFrame>());
    std::unique_ptr<TInfoViewFilterFrame> second(TInfoViewFilterFrame::GetInfoViewFilterFrameClass(name)(nullptr));
    auto* otherFrame = dynamic_cast<TOtherFilterFrame*>(second.get());
    ASSERT_NE(otherFrame, nullptr);
    EXPECT_EQ(otherFrame->GetFilterAsSQL(), QString());
    // Number 6 is the last kind, high priority. The text reaches the filter through the base class
    // alone, since this frame adds nothing but the filter it creates.
    otherFrame->SetFilterInfo(QStringLiteral("<TEventViewFilter FilterKind=\"6\"/>"));
    EXPECT_EQ(otherFrame->GetFilterAsSQL(), QStringLiteral("C_Priority >= 3"));
    EXPECT_EQ(otherFrame->Updates, 2);
    // The registry outlives the test, so the made-up name is removed again, and the lookup is
    // empty as it was at the start.
    TInfoViewFilterFrame::UnRegisterInfoViewFilterFrame(name);
    EXPECT_FALSE(TInfoViewFilterFrame::GetInfoViewFilterFrameClass(name));
}

TEST(InfoViewFilterRegistry, TheEventKindRegistersItsFrame)
{
    // Registers explicitly, so the test does not depend on another test having done it earlier in
    // the same process.
    TEventViewFilterFrame::Register();
    const TInfoViewFilterFrameClass frameClass = TInfoViewFilterFrame::GetInfoViewFilterFrameClass(TEvent::InfoClass());
    ASSERT_TRUE(frameClass);
    std::unique_ptr<TInfoViewFilterFrame> frame(frameClass(nullptr));
    EXPECT_NE(dynamic_cast<TEventViewFilterFrame*>(frame.get()), nullptr);
    EXPECT_TRUE(static_cast<TEventViewFilterFrame*>(frame.get())->rbAll()->isChecked());
}

namespace {

// Sends a single double-click event without a press before it. sendEvent delivers at once, so the
// dialog has already handled it when this returns and its result can be read.
void DoubleClick(QWidget* AWidget)
{
    const QPointF at(AWidget->rect().center());
    QMouseEvent press(QEvent::MouseButtonDblClick, at, AWidget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(AWidget, &press);
}

} // namespace

TEST(QueryEventKindForms, TheAnswersOfBothQuestions)
{
    // Which button the user takes and how: "ok" clicks OK, "dbl" double-clicks
    // the button, "cancel" cancels.
    struct TCase {
        bool Item;
        const char* How;
        bool Result;
        // Whether the kind ends up as the single occurrence. After a cancel it is false even
        // though the occurrence button was checked, because the caller's value must stay
        // untouched.
        bool AnswerItem;
    };
    const TCase cases[] = {
        {false, "ok", true, false},  {true, "ok", true, true},       {true, "dbl", true, true},
        {false, "dbl", true, false}, {true, "cancel", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.How) + (c.Item ? " item" : " series"));
        QStringList shown;
        TqvFunctionDialogAnswerer answerer;
        answerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
            auto& form = static_cast<TQueryEventKindFormBase&>(AForm);
            shown << form.windowTitle() << form.lblEventName()->text();
            // The edit and the delete form name their buttons differently, so each button is
            // looked up under the edit name first and then under the delete name.
            QRadioButton* item = AForm.findChild<QRadioButton*>(QStringLiteral("rbEditEventItem"));
            if (!item)
                item = AForm.findChild<QRadioButton*>(QStringLiteral("rbDeleteEventItem"));
            QRadioButton* series = AForm.findChild<QRadioButton*>(QStringLiteral("rbEditEvent"));
            if (!series)
                series = AForm.findChild<QRadioButton*>(QStringLiteral("rbDeleteEvent"));
            // The series has to be preselected whenever a question opens, before anything is
            // chosen here.
            EXPECT_TRUE(series->isChecked());
            QRadioButton* chosen = c.Item ? item : series;
            const QString how = QString::fromLatin1(c.How);
            if (how == QLatin1String("dbl")) {
                DoubleClick(chosen);
                // A double-click closes the form by itself, so its own result is passed on. For
                // the other two ways the button is only checked and the result is supplied here.
                AResult = form.result();
            } else {
                chosen->setChecked(true);
                AResult = how == QLatin1String("ok") ? mrOk : mrCancel;
            }
            return true;
        };
        TqvScopedDialogAnswerer scope(&answerer);

        // Starts as the series, so the occurrence can come only from the dialog.
        TEditEventKind editKind = TEditEventKind::eekEvent;
        EXPECT_EQ(TQueryEditEventKindForm::Execute(QStringLiteral("Weekly review"), editKind), c.Result);
        EXPECT_EQ(editKind == TEditEventKind::eekEventItem, c.AnswerItem);

        TDeleteEventKind deleteKind = TDeleteEventKind::dekEvent;
        EXPECT_EQ(TQueryDeleteEventKindDialog::Execute(QStringLiteral("Weekly review"), deleteKind), c.Result);
        EXPECT_EQ(deleteKind == TDeleteEventKind::dekEventItem, c.AnswerItem);

        // the shell's question, as the reminder window asks it
        TQueryDeleteEventKindDialog::InstallAsker();
        const TDeleteEventKind asked = TQueryDeleteEventKindForm::Execute(QStringLiteral("Weekly review"));
        // This form of the question returns a single value, so a cancel has a value of its own and
        // cannot be mistaken for the series.
        EXPECT_EQ(asked, !c.Result      ? TDeleteEventKind::dekCancel
                         : c.AnswerItem ? TDeleteEventKind::dekEventItem
                                        : TDeleteEventKind::dekEvent);

        // Each case opens three dialogs, and each adds its title and the event's name. The delete
        // question therefore appears twice, once asked directly and once through the installed
        // asker.
        EXPECT_EQ(shown, QStringList({QStringLiteral("Open Recurring Item"), QStringLiteral("Weekly review"),
                                      QStringLiteral("Confirm Delete"), QStringLiteral("Weekly review"),
                                      QStringLiteral("Confirm Delete"), QStringLiteral("Weekly review")}));
    }
}
