// bench-libs: views_ui views dataframework_ui records datafiles dataframework resources foundation platform
// Firebird::fbclient Qt6::Widgets
//
// The Events page over a data file of 10,000 events in the events' default
// group, 2,000 of them daily series begun a year ago (made once, through the
// record model for one event of each kind and copied row by row by the
// database), each beside a bare reference in the same program:
// - BM_EventList_Page runs the Events page's ShowInfos of the group until its
//   table view has painted its first screen (every series' row then shows
//   its occurrence of today);
// - BM_EventList_Bare runs the page's own statement through the connection
//   into a fetched data set and asks each series' recurrence for its next
//   due date from today (an event object on the fetched rows).
// Run a Release build with repetitions and compare the medians: the page is
// meant to stay within twice the bare work and under one second. The program
// runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "AppInfo.h"
#include "BenchInstallation.h"
#include "BenchAnswers.h"
#include "BenchMain.h"
#include "Event.h"
#include "EventViewFrm.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "Options.h"
#include "RecordsRegistration.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "XoDBFileBase.h"
#include "XoDataFilesRegistration.h"
#include "qvConnection.h"
#include "qvCxGrid.h"
#include "qvFIBConnection.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kEvents = 10000;
constexpr int kSeries = 2000;
constexpr int kWidth = 1280;
constexpr int kHeight = 900;

class TEventFile {
public:
    TEventFile()
    {
        QElapsedTimer timer;
        timer.start();
        Make();
        std::fprintf(stderr, "%d events made in %lld ms\n", kEvents, static_cast<long long>(timer.elapsed()));
    }
    TEventFile(const TEventFile&) = delete;
    TEventFile& operator=(const TEventFile&) = delete;

    QString File(const QString& AName) const { return FInstallation.File(AName); }
    int32_t GroupID() const { return FGroupID; }

private:
    TBenchInstallation FInstallation{QStringLiteral("EventListBench")};
    int32_t Save(const QString& AName, bool ASeries)
    {
        const TDateTime today = std::floor(Now());
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        event->SetName(AName);
        event->SetStartTime(today - 365 + 9.0 / 24);
        event->SetEndTime(today - 365 + 10.0 / 24);
        event->Folders()->Clear();
        event->Folders()->Add(TIntegerDynArray{FGroupID});
        if (ASeries) {
            event->SetRecurrenceStartDate(today - 365);
            event->SetRecurrenceFrequency(1);
            event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
            event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
            event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        }
        event->Save();
        return event->Key();
    }
    // ACount copies of the model row, each with its own key, GUID, subject,
    // start a day further on (one-time events) and link to the group.
    QString CopyBlock(TqvConnectionBase& AConn, int32_t AModelKey, int ACount, bool AMoveStart) const
    {
        IDataSetSourcePtr model = AConn.ExecuteQuery(
            QStringLiteral("SELECT * FROM T_Event WHERE C_ID = %1").arg(AModelKey), TqvDataSetType::dstReader);
        TDataSet* row = model->DataSet();
        row->First();
        QStringList columns;
        QStringList values;
        for (int i = 0; i < row->FieldCount(); ++i) {
            const QString name = row->Fields()[i]->FieldName();
            QString value = name;
            if (name.compare(QLatin1String("C_ID"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral(":id");
            else if (name.compare(QLatin1String("C_GUID"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral("'{' || UUID_TO_CHAR(GEN_UUID()) || '}'");
            else if (name.compare(QLatin1String("C_Subject"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral("C_Subject || ' ' || :i");
            else if (AMoveStart && (name.compare(QLatin1String("C_StartTime"), Qt::CaseInsensitive) == 0 ||
                                    name.compare(QLatin1String("C_EndTime"), Qt::CaseInsensitive) == 0))
                value = name + QStringLiteral(" + MOD(:i, 730)");
            columns << name;
            values << value;
        }
        return QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE id INTEGER; "
                              "BEGIN WHILE (i < %1) DO BEGIN id = GEN_ID(G_Event_ID, 1); "
                              "INSERT INTO T_Event (%2) SELECT %3 FROM T_Event WHERE C_ID = %4; "
                              "INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES (%5, :id, %6); "
                              "i = i + 1; END END")
            .arg(ACount)
            .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
            .arg(AModelKey)
            .arg(TEvent::InfoClass()->InfoTypeID())
            .arg(FGroupID);
    }
    void Make()
    {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
        dbFile->New(File(QStringLiteral("Events.cvqw")), QString());
        FGroupID = TInfoTypeMgr::Sole()->GetDefaultFolderID(TEvent::InfoClass()->InfoTypeID());
        const int32_t once = Save(QStringLiteral("Appointment"), false);
        const int32_t series = Save(QStringLiteral("Daily review"), true);
        TqvConnectionBase* conn = dbFile->Conn();
        TqvTransactionScope transaction(*conn);
        conn->ExecuteNonQuery(CopyBlock(*conn, once, kEvents - kSeries, true));
        conn->ExecuteNonQuery(CopyBlock(*conn, series, kSeries, false));
        transaction.Commit();
    }

    int32_t FGroupID = NullID;
};

TEventFile* GFile = nullptr;

class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* AWidget) { AWidget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::unique_ptr<TInfoViewBaseForm> NewPage()
{
    TInfoViewFormClass pageClass = TInfoViewBaseForm::GetInfoViewForm(TEvent::InfoClass());
    if (!pageClass)
        throw std::runtime_error("no record-list page for events");
    std::unique_ptr<TInfoViewBaseForm> page(pageClass->Create(nullptr));
    page->SetInfoTypeID(TEvent::InfoClass()->InfoTypeID());
    page->resize(kWidth, kHeight);
    page->show();
    Settle();
    return page;
}

QTableView* TableOf(TInfoViewBaseForm& APage)
{
    return qobject_cast<QTableView*>(APage.grdList()->ViewWidget(APage.grdListMainView()));
}

void BM_EventList_Page(benchmark::State& AState)
{
    for (auto _ : AState) {
        AState.PauseTiming();
        std::unique_ptr<TInfoViewBaseForm> page = NewPage();
        QTableView* table = TableOf(*page);
        TPaintCounter paints(table->viewport());
        AState.ResumeTiming();
        page->ShowInfos(GFile->GroupID());
        const int before = paints.Count;
        table->viewport()->update();
        const QDeadlineTimer deadline(20000);
        while (paints.Count == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        AState.PauseTiming();
        if (paints.Count == before)
            AState.SkipWithError("the table view did not paint");
        if (page->InfoViewDataSet()->DataSet()->RecordCount() != kEvents)
            AState.SkipWithError("the list does not show every event");
        page.reset();
        Settle();
        AState.ResumeTiming();
    }
}

// The page's statement of the group, as its data set ran it.
QString PageStatement()
{
    std::unique_ptr<TInfoViewBaseForm> page = NewPage();
    page->ShowInfos(GFile->GroupID());
    auto* rows = dynamic_cast<TqvFIBDataSet*>(page->InfoViewDataSet()->DataSet());
    return rows ? rows->SelectSQL() : QString();
}

void BM_EventList_Bare(benchmark::State& AState)
{
    const QString sql = PageStatement();
    if (sql.isEmpty()) {
        AState.SkipWithError("the page's statement is unknown");
        return;
    }
    const TDateTime today = std::floor(Now());
    int series = 0;
    for (auto _ : AState) {
        IDataSetSourcePtr rows = TXoDBFileBase::Sole()->Conn()->ExecuteQuery(sql, TqvDataSetType::dstOffline);
        TDomainObjectPtr<> view = TEvent::ClassType()->Create(rows, false, false, false, true);
        auto* event = static_cast<TEvent*>(view.get());
        series = 0;
        for (rows->First(); !rows->Eof(); rows->Next())
            if (event->RecurrencePattern() != TRecurrencePattern::rpOnce) {
                benchmark::DoNotOptimize(event->GetThisOrNextDueDateTime(today));
                ++series;
            }
    }
    AState.counters["series"] = series;
}

BENCHMARK(BM_EventList_Page)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EventList_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TBenchMessageAnswers answers(mrOk);
        TEventFile file;
        GFile = &file;
        RegisterViewUIUnits();
        RunBenchmarks();
        GFile = nullptr;
    });
}
