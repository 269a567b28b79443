// The shared component printer: the scheduler prints through its own paint
// path without a print dialog, previews modally, and keeps the page settings
// of each component for its later prints.

#include "XoDxPS.h"

#include "DateTimeCore.h"
#include "FormatSettings.h"
#include "PrintTestSupport.h"
#include "SchedulerLayout.h"
#include "SchedulerView.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

int32_t Day(int AYear, int AMonth, int ADay)
{
    return TSchedulerLayout::DayOf(EncodeDate(AYear, AMonth, ADay));
}

class XoDxPSTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FDialogs = std::make_unique<TScopedFakePrintDialogs>(FDir.path());
        const int32_t monday = Day(2020, 3, 2);
        std::vector<TSchedulerEntry> entries;
        auto add = [&](int32_t ADay, double AFrom, double ATo, const char* ACaption) {
            TSchedulerEntry entry;
            entry.Key.RecordID = static_cast<int32_t>(entries.size()) + 1;
            entry.Caption = QString::fromLatin1(ACaption);
            entry.Start = ADay + AFrom;
            entry.Finish = ADay + ATo;
            entries.push_back(entry);
        };
        add(monday, 9.0 / 24, 10.0 / 24, "Standup");
        add(monday + 2, 14.0 / 24, 15.0 / 24, "Dentist");
        add(monday + 4, 11.0 / 24, 12.0 / 24, "Lunch");
        add(monday + 9, 11.0 / 24, 12.0 / 24, "NextWeek");
        FView.SetEntries(entries);
        FView.SetViewKind(TSchedulerViewKind::svkWeek);
        FView.SetDays({monday, monday + 6});
        FView.resize(800, 600);
    }
    void TearDown() override
    {
        TXoDxPS::FreeComponentPrinter();
        FDialogs.reset();
    }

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
    EXPECT_TRUE(TXoDxPS::HasReportLink(&FView));
}

// The printed scheduler has a heading above it that tells what it shows: the
// day, the days of the week, the month or the year.
TEST_F(XoDxPSTest, ThePrintedSchedulerIsHeadedByTheDaysItShows)
{
    const int32_t monday = Day(2020, 3, 2);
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
        const QString text = PdfText((*FDialogs)->Files.last());
        for (const QString& part : c.Heading) {
            EXPECT_TRUE(heading.contains(part)) << heading.toStdString();
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        }
    }
    SetFormatSettings(settings);
}

TEST_F(XoDxPSTest, PreviewIsModalAndPaintsTheSamePages)
{
    TXoDxPS::PrintPreview(&FView);
    EXPECT_EQ((*FDialogs)->Calls, QStringList{QStringLiteral("preview")});
    ASSERT_EQ((*FDialogs)->Files.size(), 1);
    EXPECT_TRUE(PdfText((*FDialogs)->Files.first()).contains(QStringLiteral("Dentist")));
}

// Page setup of one component applies to its later prints, not to another's;
// a cancelled setup keeps the settings.
TEST_F(XoDxPSTest, PageSettingsAreKeptPerComponent)
{
    TSchedulerView other;
    other.resize(400, 300);
    (*FDialogs)->SetupLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5));
    TXoDxPS::PageSetup(&FView);
    EXPECT_EQ(TXoDxPS::PageLayoutOf(&FView).orientation(), QPageLayout::Landscape);
    EXPECT_EQ(TXoDxPS::PageLayoutOf(&other).orientation(), QPageLayout::Portrait);
    TXoDxPS::Print(&FView);
    TXoDxPS::Print(&other);
    EXPECT_EQ((*FDialogs)->Orientations, (QList<QPageLayout::Orientation>{QPageLayout::Landscape, QPageLayout::Portrait}));

    (*FDialogs)->AcceptPageSetup = false;
    (*FDialogs)->SetupLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    TXoDxPS::PageSetup(&FView);
    EXPECT_EQ(TXoDxPS::PageLayoutOf(&FView).orientation(), QPageLayout::Landscape);
}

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
    QObject* gone = label.get();
    label.reset();
    EXPECT_FALSE(TXoDxPS::HasReportLink(gone));
}

} // namespace
