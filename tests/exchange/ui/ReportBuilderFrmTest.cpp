// The report builder over notes of the fixture file, with a print system
// whose loader the test answers: the report file of the kind is written by
// the HTML writer and handed to the print system, the bar's halves follow
// the writing and the loading, and the dialog closes from the event loop
// once the document is loaded. Errors leave a usable dialog.

#include "ReportBuilderFrm.h"

#include "AppInfo.h"
#include "Contact.h"
#include "ExchangeUIRegistration.h"
#include "InfoViewBaseFrm.h"
#include "KeyboardWalk.h"
#include "MainCommandServices.h"
#include "ReportedErrors.h"
#include "Note.h"
#include "StandInInfoViewFrm.h"
#include "TestSupport.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "XoMultiLang.h"
#include "qvDialogAnswers.h"
#include "qvFileUtils.h"
#include "qvGridViewSetting.h"
#include "qvHtmlPrintSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t ContactKind = 1;
constexpr int32_t NoteKind = 5;

class ReportBuilderFrmTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        // a program folder of the test's own, with the shipped template
        const QString program = FilePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Report")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PIM_REPORT_TEMPLATE), program + QStringLiteral("/Report/ReportTemplate.htm")));
        TAppInfo::SetProgramFile(program + QStringLiteral("/organizer"));
        FGroup = NewFolder(QStringLiteral("Trips"));
        for (const char* name : {"Rome <b>", "Oslo", "Lima"})
            FNotes << NewNote(QString::fromUtf8(name), {FGroup});
        FView = TInfoViewDataSet::GetInfoViewDataSetClass(TNote::InfoClass())
                    ->Create(nullptr, TNote::InfoClass(), FGroup, false, false, QString(), false, {});
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrYes;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        FSystem = std::make_unique<THtmlPrintSystem>(nullptr);
        FSystem->SetLoader([this](THtmlPrintSystem&, int ASerial, const QString& AURL) {
            Loads << AURL;
            LastSerial = ASerial;
        });
    }
    void TearDown() override
    {
        FForm.reset();
        FSystem.reset();
        FView.reset();
        FScope.reset();
        TAppInfo::SetProgramFile(QString());
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }
    TReportBuilderForm& Form(const QString& ATitle = QString(), const TIntegerDynArray& ASelected = {},
                             int32_t AKind = NoteKind)
    {
        FGrid.SetAsString(TInfoViewBaseForm::GetInfoViewForm(TNote::InfoClass())->GetDefaultGridViewSetting());
        FForm.reset(TqvBaseForm::Create<TReportBuilderForm>(nullptr, FSystem.get(), AKind, ASelected,
                                                            AKind == NoteKind ? &FGrid : nullptr,
                                                            AKind == NoteKind ? FView.get() : nullptr, FGroup, ATitle));
        return *FForm;
    }
    static void ProcessEvents()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    int32_t FGroup = NullID;
    TIntegerDynArray FNotes;
    TInfoViewDataSetPtr FView;
    TGridViewSetting FGrid;
    std::unique_ptr<THtmlPrintSystem> FSystem;
    std::unique_ptr<TReportBuilderForm> FForm;
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    QStringList Messages;
    QStringList Loads;
    int LastSerial = 0;
};

TEST_F(ReportBuilderFrmTest, CaptionsUseTheSingularAndPluralNames)
{
    TReportBuilderForm& form = Form();
    EXPECT_EQ(form.windowTitle(), TNote::InfoClass()->InfoTypeName() + QStringLiteral(" Report"));
    EXPECT_EQ(form.pcReport()->tabText(0), TNote::InfoClass()->InfoTypePluralName());
    EXPECT_EQ(form.HtmlFile(), TAppInfo::ReportFilesPath() + TNote::InfoClass()->InfoTypePluralName() + ".htm");
    EXPECT_TRUE(form.pbReport()->isHidden());
    EXPECT_TRUE(form.rbCurrentView()->isChecked());
    EXPECT_EQ(form.ReportTitle(1), TNote::InfoClass()->InfoTypeName());
    EXPECT_EQ(form.ReportTitle(0), TNote::InfoClass()->InfoTypeName());
    EXPECT_EQ(form.ReportTitle(2), TNote::InfoClass()->InfoTypePluralName());
    EXPECT_EQ(Form(QStringLiteral("My trips")).ReportTitle(1), QStringLiteral("My trips"));
}

// OK writes the report, hands it to the print system with the bar at its
// half, follows the loading in the second half and closes with success from
// the event loop, after the print system's other listeners.
TEST_F(ReportBuilderFrmTest, OkWritesTheReportAndClosesOnceItIsLoaded)
{
    TReportBuilderForm& form = Form();
    QStringList order;
    FSystem->AddOnReadyListener(&order, [&](THtmlPrintSystem*) {
        order << QStringLiteral("other listener, dialog result %1").arg(form.result());
    });
    form.btnOKClick();
    ASSERT_EQ(Loads, QStringList{form.HtmlFile()});
    EXPECT_TRUE(form.BuildingReport());
    EXPECT_FALSE(form.btnOK()->isEnabled());
    EXPECT_FALSE(form.rbAll()->isEnabled());
    EXPECT_EQ(form.pbReport()->value(), 50);
    const QString html = TFileUtils::ReadTextFile(form.HtmlFile());
    for (const char* name : {"Rome &lt;b&gt;", "Oslo", "Lima"})
        EXPECT_TRUE(html.contains(QLatin1String(name))) << name;
    EXPECT_TRUE(html.contains(QStringLiteral("<title>") + TNote::InfoClass()->InfoTypePluralName()));

    FSystem->ProgressChange(LastSerial, 40, 80);
    EXPECT_EQ(form.pbReport()->value(), 75);
    FSystem->ProgressChange(LastSerial, 10, 0);
    EXPECT_EQ(form.pbReport()->value(), 100);
    FSystem->DocumentComplete(LastSerial, html);
    EXPECT_EQ(form.pbReport()->value(), 100);
    EXPECT_EQ(order, QStringList{QStringLiteral("other listener, dialog result 0")});
    ProcessEvents();
    EXPECT_EQ(form.result(), mrOk);
    FSystem->RemoveOnReadyListener(&order);
}

// Two reports of a kind write the same file; the second replaces the first.
TEST_F(ReportBuilderFrmTest, PrintingContactsTwiceOverwritesContactsHtm)
{
    const int32_t ann = NewRecord(TContact::InfoClass(), QStringLiteral("Ann Adams"));
    Q_UNUSED(ann);
    QString file;
    for (const char* title : {"First report", "Second report"}) {
        TReportBuilderForm& form = Form(QString::fromLatin1(title), {}, ContactKind);
        form.rbAll()->setChecked(true);
        form.btnOKClick();
        file = form.HtmlFile();
        EXPECT_TRUE(file.endsWith(QStringLiteral("/Contacts.htm"))) << file.toStdString();
        EXPECT_TRUE(TFileUtils::ReadTextFile(file).contains(QLatin1String(title)));
        EXPECT_TRUE(TFileUtils::ReadTextFile(file).contains(QStringLiteral("Ann Adams")));
    }
    EXPECT_FALSE(TFileUtils::ReadTextFile(file).contains(QStringLiteral("First report")));
    EXPECT_EQ(QDir(TAppInfo::ReportFilesPath()).entryList(QDir::Files), QStringList{QStringLiteral("Contacts.htm")});
}

// Cancel while the report is written asks; Yes lets the run end, but the
// report is not loaded and the dialog ends as cancelled.
TEST_F(ReportBuilderFrmTest, CancelDuringTheBuildWritesTheFileButLoadsNothing)
{
    TReportBuilderForm& form = Form();
    QTimer::singleShot(0, &form, [&form] { form.btnCancelClick(); });
    form.btnOKClick();
    EXPECT_EQ(Messages, QStringList{TXoRSStore::Sole()->QueryAbortBuildReport()});
    EXPECT_TRUE(QFile::exists(form.HtmlFile()));
    EXPECT_TRUE(Loads.isEmpty());
    EXPECT_EQ(form.result(), mrCancel);
}

// Before OK, Cancel closes at once without a question.
TEST_F(ReportBuilderFrmTest, EveryLetterLeadsToItsChoiceAndNoLetterIsTakenTwice)
{
    for (const int32_t kind : {NoteKind, ContactKind}) {
        SCOPED_TRACE(kind);
        TReportBuilderForm& form = Form(QString(), kind == NoteKind ? FNotes.mid(0, 1) : TIntegerDynArray{}, kind);
        ShowActive(&form);
        EXPECT_EQ(KeyboardWalk::WindowFaults(&form), QStringList());
        form.hide();
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReportBuilderFrmTest, CancelBeforeOkClosesWithoutAsking)
{
    TReportBuilderForm& form = Form();
    form.btnCancelClick();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_TRUE(Loads.isEmpty());
}

// A missing template is reported, and the dialog can be used again.
TEST_F(ReportBuilderFrmTest, AnErrorIsReportedAndTheDialogIsUsableAgain)
{
    ASSERT_TRUE(QFile::remove(FilePath(QStringLiteral("program/Report/ReportTemplate.htm"))));
    auto errors = std::make_unique<TReportedErrors>();
    TReportBuilderForm& form = Form(QString(), {});
    const bool selectedEnabled = form.rbSelected()->isEnabled();
    form.btnOKClick();
    EXPECT_EQ(errors->Messages.size(), 1);
    errors.reset();
    EXPECT_TRUE(Loads.isEmpty());
    EXPECT_FALSE(form.BuildingReport());
    EXPECT_TRUE(form.btnOK()->isEnabled());
    EXPECT_TRUE(form.rbCurrentView()->isEnabled());
    EXPECT_EQ(form.rbSelected()->isEnabled(), selectedEnabled);
    EXPECT_TRUE(form.pbReport()->isHidden());
    EXPECT_EQ(form.result(), 0);

    // with the template back, the same dialog builds the report
    ASSERT_TRUE(QFile::copy(QStringLiteral(PIM_REPORT_TEMPLATE),
                            FilePath(QStringLiteral("program/Report/ReportTemplate.htm"))));
    form.btnOKClick();
    EXPECT_EQ(Loads, QStringList{form.HtmlFile()});
}

// The exchange layer's registration gives the main window its report builder
// and its printers, and takes them back.
TEST_F(ReportBuilderFrmTest, RegistrationFillsThePrintServices)
{
    const auto builder = TMainCommandServices::SetReportBuilder({});
    const auto html = TMainCommandServices::SetHtmlPrinter({});
    const auto scheduler = TMainCommandServices::SetSchedulerPrinter({});
    RegisterExchangeUIUnits();
    EXPECT_TRUE(TMainCommandServices::ReportBuilder());
    EXPECT_TRUE(TMainCommandServices::HtmlPrinter());
    EXPECT_TRUE(TMainCommandServices::SchedulerPrinter());
    // a component that is not a scheduler is left to the report
    QObject notAScheduler;
    EXPECT_FALSE(TMainCommandServices::SchedulerPrinter()(&notAScheduler, TPrintCommand::pcPrint, nullptr));
    UnregisterExchangeUIUnits();
    EXPECT_FALSE(TMainCommandServices::ReportBuilder());
    EXPECT_FALSE(TMainCommandServices::HtmlPrinter());
    EXPECT_FALSE(TMainCommandServices::SchedulerPrinter());
    TMainCommandServices::SetReportBuilder(builder);
    TMainCommandServices::SetHtmlPrinter(html);
    TMainCommandServices::SetSchedulerPrinter(scheduler);
}

} // namespace
