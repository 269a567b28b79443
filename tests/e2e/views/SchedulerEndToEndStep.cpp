/*
 * Builds a window with a date navigator and four scheduler views and captures it. The sample
 * entries are computed once from today's day number and given to each view, so the views differ
 * only in kind, in the days they are set to and in the day view's selection. Since positions hang
 * on the current date, the picture changes from day to day, and entries of the current week may
 * overlap those of today.
 */
#include "SchedulerEndToEndStep.h"

#include "DateNavigator.h"
#include "EndToEndRun.h"
#include "SchedulerView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// Entries of the week of today and the month around it.
std::vector<TSchedulerEntry> SampleEntries(int32_t AToday)
{
    const int32_t monday = TSchedulerLayout::WeekStart(AToday, 1);
    std::vector<TSchedulerEntry> entries;
    // Times are day numbers with the hour as a fraction, so hour 9.5 adds 9.5/24 and means half
    // past nine. Hours above 24 run into later days.
    auto add = [&](int32_t ADay, double AFromHour, double AToHour, bool AAllDay, int32_t ALabel, const QString& ACaption,
                   const QString& ALocation = QString()) {
        TSchedulerEntry entry;
        // Keys count from 1 in the order of the calls. The day view selects entry 1 by number, so
        // "Team meeting" must stay the first one added.
        entry.Key.RecordID = static_cast<int32_t>(entries.size()) + 1;
        entry.Caption = ACaption;
        entry.Location = ALocation;
        entry.Start = ADay + AFromHour / 24;
        entry.Finish = ADay + AToHour / 24;
        entry.AllDay = AAllDay;
        entry.LabelID = ALabel;
        entries.push_back(entry);
    };
    add(AToday, 9, 10, false, 1, QStringLiteral("Team meeting"), QStringLiteral("Room 2"));
    add(AToday, 9.5, 11, false, 2, QStringLiteral("Design review"));
    add(AToday, 10, 10.5, false, 0, QStringLiteral("Call the printer"));
    add(AToday, 13, 14, false, 3, QStringLiteral("Lunch with Anna"));
    // 72 hours make three whole days, from the second day of the week up to the start of the
    // fifth.
    add(monday + 1, 0, 72, true, 4, QStringLiteral("Conference"));
    add(monday + 4, 15, 16, false, 1, QStringLiteral("Dentist"));
    add(monday + 6, 0, 24, true, 5, QStringLiteral("Tom's Birthday (30)"));
    add(AToday - 9, 0, 24 * 5, true, 2, QStringLiteral("Holiday"));
    // Eight half-hour entries on one day, starting on each hour from 8:00 to 15:00, give the month
    // view more than a sparse day to lay out.
    for (int i = 0; i < 8; ++i)
        add(monday + 9, 8 + i, 8.5 + i, false, i % 4, QStringLiteral("Interview %1").arg(i + 1));
    add(AToday + 40, 0, 24, true, 4, QStringLiteral("Trade fair"));
    return entries;
}

TColor LabelColor(const TSchedulerEntry& AEntry)
{
    static const TColor colors[] = {clNone, 0x8CB4F0, 0xD2A06E, 0x78C88C, 0xE6C8AA, 0x96E6FA};
    // The range check comes before the lookup, so a label outside 0 to 5 gets no colour instead of
    // reading past the table; label 0 has none either.
    return AEntry.LabelID >= 0 && AEntry.LabelID < 6 ? colors[AEntry.LabelID] : clNone;
}

class TSchedulerHost : public QWidget {
public:
    TSchedulerHost() : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QStringLiteral("SchedulerHost"));
        setWindowTitle(QStringLiteral("Scheduler"));
        const int32_t today = TSchedulerLayout::DayOf(Date());
        auto* layout = new QHBoxLayout(this);
        auto* side = new QVBoxLayout();
        FNavigator = new TDateNavigator(this);
        FNavigator->setObjectName(QStringLiteral("DateNavigator"));
        FNavigator->SetRowCount(2);
        FNavigator->SetFirstWeekOfYear(TFirstWeekOfYear::fwoyFirstFourDays);
        FNavigator->SelectDays({today}, true);
        side->addWidget(FNavigator);
        side->addStretch(1);
        layout->addLayout(side);
        auto* grid = new QGridLayout();
        const std::vector<TSchedulerEntry> entries = SampleEntries(today);
        int year = 0, month = 0, day = 0;
        DecodeDate(Date(), year, month, day);
        const int32_t monthFirst = TSchedulerLayout::DayOf(EncodeDate(year, month, 1));
        struct TKind {
            const char* Name;
            TSchedulerViewKind Kind;
            // The month view gets just its first and last day. With 30 days, the last is the first
            // plus 29, hence the minus one.
            std::vector<int32_t> Days;
        } kinds[] = {{"schdlrDay", TSchedulerViewKind::svkDay, {today}},
                     {"schdlrWeek", TSchedulerViewKind::svkWeek, {today}},
                     {"schdlrMonth", TSchedulerViewKind::svkMonth, {monthFirst, monthFirst + DaysInAMonth(year, month) - 1}},
                     {"schdlrYear", TSchedulerViewKind::svkYear, {today}}};
        int index = 0;
        for (const TKind& kind : kinds) {
            auto* view = new TSchedulerView(this);
            view->setObjectName(QLatin1String(kind.Name));
            view->SetViewKind(kind.Kind);
            view->SetEntries(entries);
            view->SetDays(kind.Days);
            TSchedulerOptions options;
            options.YearAllDayOnly = true;
            view->SetOptions(options);
            view->SetLabelColorFunc(LabelColor);
            if (kind.Kind == TSchedulerViewKind::svkDay) {
                // Selects the half hour from 14:30 to 15:00, which is 14.5/24 to 15/24 of the day.
                view->SetSelection(today + 14.5 / 24, today + 15.0 / 24);
                view->SetSelectedEntries({1});
            }
            // Fills a grid of two columns row by row: index 2, the month, goes to row 1, column 0.
            grid->addWidget(view, index / 2, index % 2);
            ++index;
        }
        // The stretch factor gives extra width to the views, while the navigator's column keeps to
        // its own size.
        layout->addLayout(grid, 1);
        resize(1260, 780);
    }

private:
    TDateNavigator* FNavigator;
};

} // namespace

QWidget* CreateSchedulerHost() { return new TSchedulerHost(); }

void RegisterSchedulerEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("Scheduler"), [](TEndToEndRun& ARun) {
        // Takes over the window that the function hands out, so it and its child views are deleted
        // when the step ends.
        std::unique_ptr<QWidget> host(CreateSchedulerHost());
        host->show();
        QCoreApplication::processEvents();
        ARun.Capture(host.get(), QStringLiteral("Scheduler"));
    });
}
