// The shared component printer: the scheduler prints through its own paint
// path without a print dialog, previews modally, and keeps the page settings
// of each component for its later prints.

#include "XoDxPS.h"

#include "DateTimeCore.h"
#include "FormatSettings.h"
#include "PrintTestSupport.h"
#include "SchedulerLayout.h"
#include "SchedulerView.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The text of each printed page.
QStringList Pages(const QString& APdfText)
{
    // Pages are parted by form feeds, and a feed after the last page leaves an empty piece:
    // "a\fb\f" splits into "a", "b" and "". Only blank pieces at the end are dropped; a blank page
    // in the middle still counts.
    QStringList pages = APdfText.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The line of a page's text that holds AText; empty when none does.
QString LineWith(const QString& APdfText, const QString& AText)
{
    // The first match wins, so callers pass text that is unique or look for the first heading. In
    // the empty result indexOf gives -1.
    for (const QString& line : APdfText.split(QLatin1Char('\n')))
        if (line.contains(AText))
            return line;
    return QString();
}

// The scheduler's whole day number for a date, so days can be reached by adding: Monday plus 2 is
// Wednesday.
int32_t Day(int AYear, int AMonth, int ADay)
{
    return TSchedulerLayout::DayOf(EncodeDate(AYear, AMonth, ADay));
}

// Prints a week view with three events in its week and one after it. The fake dialogs record which
// dialogs were called and which files were written, and the tests read the text back from those
// PDFs.
class XoDxPSTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test prints without
        // a directory to write to.
        ASSERT_TRUE(FDir.isValid());
        FDialogs = std::make_unique<TScopedFakePrintDialogs>(FDir.path());
        const int32_t monday = Day(2020, 3, 2);
        std::vector<TSchedulerEntry> entries;
        auto add = [&](int32_t ADay, double AFrom, double ATo, const char* ACaption) {
            TSchedulerEntry entry;
            // Taken before the entry is added, so the four entries get the keys 1 to 4.
            entry.Key.RecordID = static_cast<int32_t>(entries.size()) + 1;
            entry.Caption = QString::fromLatin1(ACaption);
            // Day number plus fraction of the day: 9.0 / 24 on Monday is Monday 9:00.
            entry.Start = ADay + AFrom;
            entry.Finish = ADay + ATo;
            entries.push_back(entry);
        };
        add(monday, 9.0 / 24, 10.0 / 24, "Standup");
        add(monday + 2, 14.0 / 24, 15.0 / 24, "Dentist");
        add(monday + 4, 11.0 / 24, 12.0 / 24, "Lunch");
        // Nine days after Monday 2 March is Wednesday 11 March, outside the week shown; its
        // absence proves that only the shown days are printed.
        add(monday + 9, 11.0 / 24, 12.0 / 24, "NextWeek");
        FView.SetEntries(entries);
        FView.SetViewKind(TSchedulerViewKind::svkWeek);
        // Gives the first and the last day, here Monday 2 March and Sunday 8 March.
        FView.SetDays({monday, monday + 6});
        FView.resize(800, 600);
    }
    void TearDown() override
    {
        // The component printer is shared by all tests, so it is freed after each one, while the
        // fake dialogs still exist.
        TXoDxPS::FreeComponentPrinter();
        FDialogs.reset();
    }

    // Declared first and so destroyed last: the directory outlives the dialogs that were given its
    // path.
    QTemporaryDir FDir;
    std::unique_ptr<TScopedFakePrintDialogs> FDialogs;
    TSchedulerView FView;
};

TEST_F(XoDxPSTest, PrintingTheSchedulerNeedsNoDialogAndThePdfHoldsTheWeeksEvents)
{
    TXoDxPS::Print(&FView);
    EXPECT_TRUE((*FDialogs)->Calls.isEmpty());
    ASSERT_EQ((*FDialogs)->Files.size(), 1);
    const QString text = PdfText((*FDialogs)->Files.first());
    for (const char* caption : {"Standup", "Dentist", "Lunch"})
        EXPECT_TRUE(text.contains(QLatin1String(caption))) << caption << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("NextWeek")));
    // Printing is what creates the link between the component and the printer.
    EXPECT_TRUE(TXoDxPS::HasReportLink(&FView));
}

// The printed scheduler has a heading above it that tells what it shows: the
// day, the days of the week, the month or the year.
TEST_F(XoDxPSTest, ThePrintedSchedulerIsHeadedByTheDaysItShows)
{
    const int32_t monday = Day(2020, 3, 2);
    // The month case shows 24 February to 5 April, 42 days or six full weeks. Its heading must
    // name March, not the month of the first day shown.
    struct TCase {
        TSchedulerViewKind Kind;
        std::vector<int32_t> Days;
        QStringList Heading;
    } cases[] = {
        {TSchedulerViewKind::svkDay, {monday}, {QStringLiteral("2 March 2020")}},
        {TSchedulerViewKind::svkWeek, {monday, monday + 6}, {QStringLiteral("2 March 2020"), QStringLiteral("8 March 2020")}},
        {TSchedulerViewKind::svkMonth, {Day(2020, 2, 24), Day(2020, 4, 5)}, {QStringLiteral("March 2020")}},
        {TSchedulerViewKind::svkYear, {monday}, {QStringLiteral("2020")}},
    };
    // The format settings are global. They are replaced by a format with the day first, so that "2
    // March 2020" can be expected literally, and put back after the loop.
    const TFormatSettings settings = FormatSettings();
    TFormatSettings dayFirst = settings;
    dayFirst.LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    SetFormatSettings(dayFirst);
    for (const TCase& c : cases) {
        FView.SetViewKind(c.Kind);
        FView.SetDays(c.Days);
        const QString heading = TXoDxPS::SchedulerHeading(FView);
        TXoDxPS::Print(&FView);
        ASSERT_FALSE((*FDialogs)->Files.isEmpty());
        // Every pass adds a file, so the newest one belongs to this case.
        const QString text = PdfText((*FDialogs)->Files.last());
        // The parts are looked for one by one, which leaves the weekday and the text between two
        // dates open. Each must be in the heading itself and in the printed page.
        for (const QString& part : c.Heading) {
            EXPECT_TRUE(heading.contains(part)) << heading.toStdString();
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        }
    }
    SetFormatSettings(settings);
}

TEST_F(XoDxPSTest, PreviewIsModalAndPaintsTheSamePages)
{
    // The fake preview also leaves a file, so the painted pages can be read just like printed
    // ones.
    TXoDxPS::PrintPreview(&FView);
    EXPECT_EQ((*FDialogs)->Calls, QStringList{QStringLiteral("preview")});
    ASSERT_EQ((*FDialogs)->Files.size(), 1);
    EXPECT_TRUE(PdfText((*FDialogs)->Files.first()).contains(QStringLiteral("Dentist")));
}

// Page setup of one component applies to its later prints, not to another's;
// a cancelled setup keeps the settings.
TEST_F(XoDxPSTest, PageSettingsAreKeptPerComponent)
{
    // A second component that is never set up; it must stay on portrait while the first one turns
    // to landscape.
    TSchedulerView other;
    other.resize(400, 300);
    (*FDialogs)->SetupLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5));
    TXoDxPS::PageSetup(&FView);
    EXPECT_EQ(TXoDxPS::PageLayoutOf(&FView).orientation(), QPageLayout::Landscape);
    EXPECT_EQ(TXoDxPS::PageLayoutOf(&other).orientation(), QPageLayout::Portrait);
    TXoDxPS::Print(&FView);
    TXoDxPS::Print(&other);
    // One orientation per print in printing order, which shows that the kept settings reach the
    // printed page and not just PageLayoutOf.
    EXPECT_EQ((*FDialogs)->Orientations, (QList<QPageLayout::Orientation>{QPageLayout::Landscape, QPageLayout::Portrait}));

    (*FDialogs)->AcceptPageSetup = false;
    (*FDialogs)->SetupLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    // This setup offers portrait but is cancelled, so the landscape accepted before must remain.
    TXoDxPS::PageSetup(&FView);
    EXPECT_EQ(TXoDxPS::PageLayoutOf(&FView).orientation(), QPageLayout::Landscape);
}

// A list prints as a table: its shown columns in their order under their
// captions, which head every page, and all its rows, also those scrolled out
// of sight, over as many pages as they need.
TEST_F(XoDxPSTest, AListPrintsAllItsRowsUnderTheCaptionsOfItsShownColumnsOnEveryPage)
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Subject"), QStringLiteral("Due"), QStringLiteral("Secret")});
    for (int i = 1; i <= 150; ++i) {
        // Padded to three digits, 7 becomes "007". Without this "Task1" would also be found in
        // "Task10" and "Task150".
        const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        model.appendRow({new QStandardItem(QStringLiteral("Task") + number),
                         new QStandardItem(QStringLiteral("D") + number),
                         new QStandardItem(QStringLiteral("Hidden") + number)});
    }
    QTableView list;
    list.setModel(&model);
    // Section 2 is the Secret column. Neither its caption nor its cells may be printed, though the
    // model still holds them.
    list.horizontalHeader()->hideSection(2);
    // Moves by position on screen, from second to first. The model keeps Subject as column 0, so a
    // printer following the model's order would fail the checks below.
    list.horizontalHeader()->moveSection(1, 0); // Due shown first
    list.resize(300, 120);                      // a few rows in sight

    TXoDxPS::Print(&list);
    EXPECT_TRUE((*FDialogs)->Calls.isEmpty());
    ASSERT_EQ((*FDialogs)->Files.size(), 1);
    const QString text = PdfText((*FDialogs)->Files.first());
    const QStringList pages = Pages(text);
    // With a single page the check for repeated captions would prove nothing.
    ASSERT_GE(pages.size(), 2) << text.toStdString();
    for (const QString& page : pages) {
        // The row texts, such as "Task001" and "D001", contain neither caption, so exactly one hit
        // is the heading of that page.
        EXPECT_EQ(page.count(QStringLiteral("Subject")), 1) << page.toStdString();
        EXPECT_EQ(page.count(QStringLiteral("Due")), 1);
    }
    // The captions do not contain "Task", so the count is one hit per row: none is lost or printed
    // twice at a page break.
    EXPECT_EQ(text.count(QStringLiteral("Task")), 150);
    for (const char* row : {"Task001", "Task075", "Task150"})
        EXPECT_TRUE(text.contains(QLatin1String(row))) << row;
    EXPECT_FALSE(text.contains(QStringLiteral("Secret")));
    EXPECT_FALSE(text.contains(QStringLiteral("Hidden")));
    // Both cells of a row stand on one line of the text, so the smaller index is the cell further
    // left: D075 before Task075.
    const QString line = LineWith(text, QStringLiteral("Task075"));
    EXPECT_LT(line.indexOf(QStringLiteral("D075")), line.indexOf(QStringLiteral("Task075"))) << line.toStdString();
    EXPECT_LT(LineWith(text, QStringLiteral("Due")).indexOf(QStringLiteral("Due")),
              LineWith(text, QStringLiteral("Due")).indexOf(QStringLiteral("Subject")));
}

// A tree prints the nodes it shows: children of expanded nodes, indented
// under them; those of collapsed nodes not.
TEST_F(XoDxPSTest, ATreePrintsItsShownNodesIndentedUnderTheirParents)
{
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Subject"), QStringLiteral("Owner")});
    // The model takes ownership of the items with appendRow; the pointer stays valid and is used
    // later to find the node to expand.
    auto* open = new QStandardItem(QStringLiteral("Project"));
    open->appendRow({new QStandardItem(QStringLiteral("StepOne")), new QStandardItem(QStringLiteral("Ann"))});
    open->appendRow({new QStandardItem(QStringLiteral("StepTwo")), new QStandardItem(QStringLiteral("Bob"))});
    auto* closed = new QStandardItem(QStringLiteral("Archive"));
    closed->appendRow(new QStandardItem(QStringLiteral("OldStep")));
    model.appendRow({open, new QStandardItem(QStringLiteral("Cy"))});
    model.appendRow(closed);
    QTreeView tree;
    tree.setModel(&model);
    tree.setColumnWidth(0, 250);
    // A tree view starts with its nodes collapsed, so only Project opens and Archive keeps OldStep
    // hidden.
    tree.expand(model.indexFromItem(open));
    tree.resize(400, 300);

    TXoDxPS::Print(&tree);
    ASSERT_EQ((*FDialogs)->Files.size(), 1);
    const QString text = PdfText((*FDialogs)->Files.first());
    for (const char* shown : {"Subject", "Owner", "Project", "StepOne", "StepTwo", "Ann", "Bob", "Archive"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("OldStep")));
    // The text runs from top to bottom, so a smaller index means printed earlier: the steps must
    // come after their parent and before the next top node.
    EXPECT_LT(text.indexOf(QStringLiteral("Project")), text.indexOf(QStringLiteral("StepOne")));
    EXPECT_LT(text.indexOf(QStringLiteral("StepTwo")), text.indexOf(QStringLiteral("Archive")));
    // Each index is counted from the start of its own line, so the larger one is further right,
    // which is the indent.
    EXPECT_GT(LineWith(text, QStringLiteral("StepOne")).indexOf(QStringLiteral("StepOne")),
              LineWith(text, QStringLiteral("Project")).indexOf(QStringLiteral("Project")));
}

// A null component must cause neither a dialog nor a file in any of the three calls. The second
// half uses a plain label, neither scheduler, list nor tree, which still prints and gets a link.
TEST_F(XoDxPSTest, NoComponentDoesNothingAndAGoneComponentLosesItsLink)
{
    TXoDxPS::Print(nullptr);
    TXoDxPS::PrintPreview(nullptr);
    TXoDxPS::PageSetup(nullptr);
    EXPECT_TRUE((*FDialogs)->Calls.isEmpty());
    EXPECT_TRUE((*FDialogs)->Files.isEmpty());

    auto label = std::make_unique<QLabel>(QStringLiteral("Plain widget text"));
    label->resize(300, 40);
    TXoDxPS::Print(label.get());
    ASSERT_EQ((*FDialogs)->Files.size(), 1);
    EXPECT_TRUE(TXoDxPS::HasReportLink(label.get()));
    // Taken while the label lives. After the reset it serves only as a key for the lookup and must
    // not be dereferenced.
    QObject* gone = label.get();
    label.reset();
    EXPECT_FALSE(TXoDxPS::HasReportLink(gone));
}

} // namespace
