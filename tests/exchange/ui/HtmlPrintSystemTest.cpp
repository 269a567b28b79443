// The HTML print system with a loader the test answers: commands wait for
// their document, run once, and leave the blank page behind; ready listeners
// hear only of real documents, in their order. The default loader reads a
// report file from the event loop, and its print is checked in the PDF.

#include "qvHtmlPrintSystem.h"

#include "../../foundation/ui/UiTestSupport.h"
#include "PrintTestSupport.h"
#include "qvDialogAnswers.h"
#include "qvPageSetupFrm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDeadlineTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class HtmlPrintSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FDialogs = std::make_unique<TScopedFakePrintDialogs>(FDir.path());
        FSystem = std::make_unique<THtmlPrintSystem>(nullptr);
        FSystem->SetLoader([this](THtmlPrintSystem&, int ASerial, const QString& AURL) {
            Loads << AURL;
            LastSerial = ASerial;
        });
        FSystem->AddOnReadyListener(this, [this](THtmlPrintSystem* ASender) {
            EXPECT_EQ(ASender, FSystem.get());
            Events << QStringLiteral("ready ") + ASender->URL();
        });
    }
    void TearDown() override
    {
        FSystem.reset();
        FDialogs.reset();
    }
    // The loader finishes the last load with AHtml.
    void Complete(const QString& AHtml = QString()) { FSystem->DocumentComplete(LastSerial, AHtml); }

    QTemporaryDir FDir;
    std::unique_ptr<TScopedFakePrintDialogs> FDialogs;
    std::unique_ptr<THtmlPrintSystem> FSystem;
    QStringList Loads;
    QStringList Events;
    int LastSerial = 0;
};

const QString Report = QStringLiteral("/reports/Contacts.htm");
const QString Blank = QStringLiteral("about:blank");

// Each way of asking for a command: it waits for the document, runs once
// after the ready listeners, and the blank page is loaded after it.
TEST_F(HtmlPrintSystemTest, ACommandWaitsForItsDocumentThenTheBlankPageFollows)
{
    struct TCase {
        const char* Name;
        std::function<void(THtmlPrintSystem&)> Ask;
        QString Call;
    };
    const std::vector<TCase> cases = {
        {"Print(address)", [](THtmlPrintSystem& S) { S.Print(Report); }, QStringLiteral("print")},
        {"PrintPreview(address)", [](THtmlPrintSystem& S) { S.PrintPreview(Report); }, QStringLiteral("preview")},
        {"Navigate, then Print()", [](THtmlPrintSystem& S) { S.Navigate(Report); S.Print(); },
         QStringLiteral("print")},
        {"Navigate, then PrintPreview()", [](THtmlPrintSystem& S) { S.Navigate(Report); S.PrintPreview(); },
         QStringLiteral("preview")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        (*FDialogs)->Calls.clear();
        Loads.clear();
        Events.clear();
        c.Ask(*FSystem);
        EXPECT_EQ(Loads, QStringList{Report});
        EXPECT_FALSE(FSystem->Ready());
        EXPECT_TRUE((*FDialogs)->Calls.isEmpty());
        FSystem->AddOnReadyListener(&cases, [this](THtmlPrintSystem*) {
            // the command runs after every listener
            Events << QStringLiteral("second, calls: %1").arg((*FDialogs)->Calls.size());
        });
        Complete(QStringLiteral("<p>Ann</p>"));
        FSystem->RemoveOnReadyListener(&cases);
        EXPECT_EQ(Events, (QStringList{QStringLiteral("ready ") + Report, QStringLiteral("second, calls: 0")}));
        EXPECT_EQ((*FDialogs)->Calls, QStringList{c.Call});
        EXPECT_EQ(Loads, (QStringList{Report, Blank}));
        EXPECT_EQ(FSystem->URL(), Blank);
        EXPECT_EQ(FSystem->TodoCmd(), THtmlPrintSystem::cmdNone);
        // the blank page is no news for the listeners, and runs nothing
        Complete();
        EXPECT_EQ(Events.size(), 2);
        EXPECT_EQ((*FDialogs)->Calls.size(), 1);
        EXPECT_TRUE(FSystem->Document()->isEmpty());
    }
}

TEST_F(HtmlPrintSystemTest, ACommandOnAReadyDocumentRunsAtOnce)
{
    FSystem->Navigate(Report);
    Complete(QStringLiteral("<p>Ann</p>"));
    ASSERT_TRUE(FSystem->Ready());
    FSystem->Print();
    EXPECT_EQ((*FDialogs)->Calls, QStringList{QStringLiteral("print")});
    EXPECT_EQ(Loads, (QStringList{Report, Blank}));
    // a command given before anything else was loaded prints the blank page
    Complete();
    FSystem->Print();
    EXPECT_EQ((*FDialogs)->Calls.size(), 2);
}

TEST_F(HtmlPrintSystemTest, ANewNavigateCancelsAWaitingCommandAndLateAnswersAreIgnored)
{
    FSystem->PrintPreview(Report);
    const int first = LastSerial;
    FSystem->Navigate(QStringLiteral("/reports/Notes.htm"));
    EXPECT_EQ(FSystem->TodoCmd(), THtmlPrintSystem::cmdNone);
    // the first document's late answer changes nothing
    FSystem->DocumentComplete(first, QStringLiteral("<p>old</p>"));
    FSystem->ProgressChange(first, 10, 100);
    EXPECT_FALSE(FSystem->Ready());
    EXPECT_TRUE(Events.isEmpty());
    Complete(QStringLiteral("<p>Notes</p>"));
    EXPECT_TRUE(FSystem->Ready());
    EXPECT_EQ(Events, QStringList{QStringLiteral("ready /reports/Notes.htm")});
    EXPECT_TRUE((*FDialogs)->Calls.isEmpty());
    EXPECT_EQ(FSystem->Document()->toPlainText(), QStringLiteral("Notes"));
}

// Page setup right after start: it waits for the blank page, which the
// listeners do not hear of; the settings stay for the next print.
TEST_F(HtmlPrintSystemTest, PageSetupWaitsForTheBlankPageAndItsSettingsStay)
{
    (*FDialogs)->SetupLayout = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    FSystem->PageSetup();
    EXPECT_EQ(Loads, QStringList{Blank});
    EXPECT_TRUE((*FDialogs)->Calls.isEmpty());
    Complete();
    EXPECT_EQ((*FDialogs)->Calls, QStringList{QStringLiteral("pagesetup")});
    EXPECT_TRUE(Events.isEmpty());
    Complete();
    FSystem->Print(Report);
    Complete(QStringLiteral("<p>Ann</p>"));
    ASSERT_EQ((*FDialogs)->Orientations.size(), 1);
    EXPECT_EQ((*FDialogs)->Orientations.first(), QPageLayout::Landscape);
    EXPECT_EQ(FSystem->Printer().pageLayout().pageSize().id(), QPageSize::A5);
}

// File > Page Setup with the real dialogs: the printer writes files (there is
// no print server here), so the program's own page setup shows, and Qt has
// nothing to warn about.
TEST_F(HtmlPrintSystemTest, ThePageSetupOfAPrinterThatWritesFilesIsTheProgramsOwn)
{
    FDialogs.reset();
    ASSERT_NE(FSystem->Printer().outputFormat(), QPrinter::NativeFormat);
    QStringList shown;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnModalForm = [&shown](QDialog& AForm, TModalResult& AResult) {
        shown << AForm.objectName();
        AResult = mrCancel;
        if (auto* form = qobject_cast<TqvPageSetupForm*>(&AForm)) {
            form->cbPaperSize()->setCurrentIndex(form->cbPaperSize()->findText(QPageSize(QPageSize::A5).name()));
            AResult = mrOk;
        }
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    TQtWarnings warnings;
    TStrayModalCloser stray;
    FSystem->PageSetup();
    Complete();
    EXPECT_EQ(shown, QStringList{QStringLiteral("PageSetupForm")});
    EXPECT_TRUE(stray.Closed.isEmpty()) << stray.Closed.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(warnings.Lines.isEmpty()) << warnings.Lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FSystem->Printer().pageLayout().pageSize().id(), QPageSize::A5);
}

// Listeners in the order they were added; one removed by another during the
// call is not called any more; progress goes to every progress listener.
TEST_F(HtmlPrintSystemTest, ListenersAreCalledInOrderAndMayRemoveOthers)
{
    QStringList calls;
    int first = 0, second = 0, third = 0;
    FSystem->RemoveOnReadyListener(this);
    FSystem->AddOnReadyListener(&first, [&](THtmlPrintSystem* S) {
        calls << QStringLiteral("first");
        S->RemoveOnReadyListener(&second);
    });
    FSystem->AddOnReadyListener(&second, [&](THtmlPrintSystem*) { calls << QStringLiteral("second"); });
    FSystem->AddOnReadyListener(&third, [&](THtmlPrintSystem*) { calls << QStringLiteral("third"); });
    FSystem->AddOnProgressChangeListener(&first, [&](THtmlPrintSystem*, int AProgress, int AMax) {
        calls << QStringLiteral("progress %1/%2").arg(AProgress).arg(AMax);
    });
    FSystem->Navigate(Report);
    FSystem->ProgressChange(LastSerial, 30, 100);
    Complete(QStringLiteral("<p>x</p>"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("progress 30/100"), QStringLiteral("first"), QStringLiteral("third")}));
    FSystem->RemoveOnProgressChangeListener(&first);
    FSystem->ProgressChange(LastSerial, 60, 100);
    EXPECT_EQ(calls.size(), 3);
}

// The default loader reads the report file from the event loop; printed to
// PDF, the names come out in the file's order.
TEST_F(HtmlPrintSystemTest, TheDefaultLoaderReadsTheFileAndThePdfHoldsItsText)
{
    FSystem->SetLoader(nullptr);
    const QString file = FDir.filePath(QStringLiteral("Contacts.htm"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\xEF\xBB\xBF<html><body><table><tr><td>Zo\xC3\xAB Adams</td></tr><tr><td>Bob Brown</td></tr>"
              "<tr><td>Ann Clark</td></tr></table></body></html>");
    out.close();
    QList<int> progress;
    FSystem->AddOnProgressChangeListener(this, [&](THtmlPrintSystem*, int AProgress, int) { progress << AProgress; });
    FSystem->Print(file);
    EXPECT_TRUE((*FDialogs)->Calls.isEmpty()); // nothing before the event loop
    QDeadlineTimer deadline(10000);
    while (!(FSystem->Ready() && FSystem->URL() == Blank) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ((*FDialogs)->Calls, QStringList{QStringLiteral("print")});
    EXPECT_EQ(progress, (QList<int>{0, 100}));
    EXPECT_EQ(Events, QStringList{QStringLiteral("ready ") + file});
    const QString text = PdfText((*FDialogs)->Files.first());
    const qsizetype zoe = text.indexOf(QString::fromUtf8("Zo\xC3\xAB Adams"));
    const qsizetype bob = text.indexOf(QStringLiteral("Bob Brown"));
    const qsizetype ann = text.indexOf(QStringLiteral("Ann Clark"));
    EXPECT_GE(zoe, 0) << text.toStdString();
    EXPECT_GT(bob, zoe);
    EXPECT_GT(ann, bob);
}

TEST_F(HtmlPrintSystemTest, ForWindowMakesOnePrintSystemPerWindow)
{
    QWidget window;
    THtmlPrintSystem* system = THtmlPrintSystem::ForWindow(&window);
    EXPECT_EQ(system->parent(), &window);
    EXPECT_EQ(THtmlPrintSystem::ForWindow(&window), system);
    QWidget other;
    EXPECT_NE(THtmlPrintSystem::ForWindow(&other), system);
}

} // namespace
