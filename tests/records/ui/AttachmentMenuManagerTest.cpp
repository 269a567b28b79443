// The submenus that list the attachments of the selected record.

#include "AttachmentMenuManager.h"
#include "DateTimeCore.h"
#include "Event.h"
#include "EventItem.h"
#include "EventTaskTestSupport.h"
#include "qvAttachmentUtils.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using TEventPtr = TDomainObjectPtr<TEvent>;

TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, 0, 0, 0);
}

QString ListText(const QList<QPair<QString, int32_t>>& AEntries)
{
    QStringList keys;
    QString text;
    for (const auto& entry : AEntries) {
        text += entry.first + QStringLiteral("\r\n");
        keys << QString::number(entry.second);
    }
    return text + QStringLiteral("?Keys=") + keys.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QStringList Captions(const QMenu& AMenu)
{
    QStringList captions;
    for (const QAction* action : AMenu.actions())
        captions << action->text() + QLatin1Char('#') + action->data().toString();
    return captions;
}

// Answers the attachment list's questions: no program is opened.
class TRefusingAttachmentUI : public IqvAttachmentListUI {
public:
    TRefusingAttachmentUI() : FBefore(TqvAttachmentUtils::SetAttachmentListUI(this)) {}
    ~TRefusingAttachmentUI() override { TqvAttachmentUtils::SetAttachmentListUI(FBefore); }
    bool ChooseFiles(QStringList&) override { return false; }
    bool PromptLargeFile(const QString&, int32_t, bool&) override { return false; }
    void ShowWarning(const QString&) override {}
    bool Confirm(const QString& AMessage) override
    {
        Asked << AMessage;
        return false;
    }
    QStringList Asked;

private:
    IqvAttachmentListUI* FBefore;
};

class AttachmentMenuManagerTest : public TEventTaskFileTest {
protected:
    void SetUp() override
    {
        TEventTaskFileTest::SetUp();
        SetClock([] { return At(2030, 4, 30, 12); });
    }
    void TearDown() override
    {
        SetClock(nullptr);
        TEventTaskFileTest::TearDown();
    }

    // A daily event of May 2030 with two attachments, saved; its occurrence
    // of 2 May was changed (an occurrence shares its event's attachments).
    TEventPtr SavedEvent()
    {
        TEventPtr event = TEvent::Create(NullID, false);
        event->SetContent(QStringLiteral("Stand-up"));
        event->SetStartTime(At(2030, 5, 1, 9));
        event->SetEndTime(At(2030, 5, 1, 10));
        event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        event->SetRecurrenceFrequency(1);
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        event->SetRecurrenceStartDate(At(2030, 5, 1));
        event->SetAttachments(ListText({{QStringLiteral("agenda.pdf"), 41}, {QStringLiteral("/d/minutes.txt"), 0}}));
        event->Save();
        event->EditSpecialItem(At(2030, 5, 2, 9))->SetContent(QStringLiteral("Retro"));
        event->Save();
        return TEvent::Create(event->Key(), false);
    }
};

TEST_F(AttachmentMenuManagerTest, EachOpeningListsTheAttachmentsOfTheRecordOrOfItsChangedOccurrence)
{
    TEventPtr event = SavedEvent();
    ASSERT_TRUE(event->ContainsSpecialItem(At(2030, 5, 2, 9)));
    TEventPtr bare = TEvent::Create(NullID, false);
    TInfoObject* current = nullptr;
    std::optional<TDateTime> scheduled;

    QWidget owner;
    auto* listMenu = new QMenu(&owner);
    auto* calendarMenu = new QMenu(&owner);
    auto* manager = new TAttachmentMenuManager(
        {listMenu, calendarMenu}, [&] { return *scheduled; }, [&] { return current; });
    EXPECT_EQ(manager->parent(), &owner);
    auto* seriesOnly = new TAttachmentMenuManager({new QMenu(&owner)}, nullptr, [&] { return current; });

    struct TCase {
        const char* Name;
        TInfoObject* Record;
        std::optional<TDateTime> Time;
        QStringList Expected;
    } cases[] = {
        {"no record", nullptr, At(2030, 5, 2, 9), {}},
        {"a record without attachments", bare.get(), At(2030, 5, 2, 9), {}},
        {"an unchanged occurrence", event.get(), At(2030, 5, 3, 9), {"agenda.pdf#0", "minutes.txt#1"}},
        {"the changed occurrence", event.get(), At(2030, 5, 2, 9), {"agenda.pdf#0", "minutes.txt#1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        current = c.Record;
        scheduled = c.Time;
        for (QMenu* menu : {listMenu, calendarMenu}) {
            emit menu->aboutToShow();
            emit menu->aboutToShow(); // earlier items do not stay
            EXPECT_EQ(Captions(*menu), c.Expected);
            for (const QAction* action : menu->actions())
                EXPECT_TRUE(action->icon().isNull());
        }
    }
    // without a time the series' attachments are listed
    current = event.get();
    seriesOnly->FillMenu(listMenu);
    EXPECT_EQ(Captions(*listMenu), QStringList({"agenda.pdf#0", "minutes.txt#1"}));

    // choosing an item opens the file where it lies (a program asks first)
    event->SetAttachments(ListText({{QStringLiteral("/elsewhere/tools/run.sh"), 0}}));
    scheduled = At(2030, 5, 3, 9);
    emit listMenu->aboutToShow();
    ASSERT_EQ(Captions(*listMenu), QStringList({"run.sh#0"}));
    TRefusingAttachmentUI ui;
    listMenu->actions().first()->trigger();
    ASSERT_EQ(ui.Asked.size(), 1);
    EXPECT_TRUE(ui.Asked[0].startsWith(QStringLiteral("'run.sh' is a program"))) << ui.Asked[0].toStdString();

    // a manager that went no longer fills its menus
    delete manager;
    current = bare.get();
    emit calendarMenu->aboutToShow();
    EXPECT_EQ(Captions(*calendarMenu), QStringList({"agenda.pdf#0", "minutes.txt#1"}));
    delete seriesOnly;
}

} // namespace
