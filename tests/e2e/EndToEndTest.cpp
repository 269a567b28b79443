// The end-to-end run of the real program: under Xvfb (a 1280 x 800 screen),
// with a private home and XDG folders, on a fixture data file with records of
// every kind. The program runs its named steps (PIM_E2E_STEPS), saving a grab
// and a widget-tree dump of each window to build/test-output/e2e, and closes
// normally; the tests below read those files. The pictures are for people.
//
// A window joins the run with a step in the program (TEndToEndRun::RegisterStep),
// its name in Steps below and a test that reads "<name>.txt".

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The steps the run takes, in order.
const QStringList Steps = {QStringLiteral("MainWindow"), QStringLiteral("ContactGroupTree"),
                           QStringLiteral("ContactFind"), QStringLiteral("ImportHolidaysForm")};

// The sample holiday files the run puts into the program's English holiday
// folder (and takes away afterwards).
const QStringList HolidayFiles = {QStringLiteral("Austria.zqk"), QStringLiteral("China.zqk"),
                                  QStringLiteral("UnitedStates.zqk")};

QString HolidayFolder()
{
    return QFileInfo(QStringLiteral(PIM_PROGRAM_FILE)).absolutePath() + QStringLiteral("/Language/English/Holiday/");
}

// The "node" lines that follow a tree widget's line, without the widget's
// own indentation.
QStringList TreeNodes(const QString& ADump, const QString& ATreeName)
{
    const QStringList lines = ADump.split(QLatin1Char('\n'));
    QStringList nodes;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        const qsizetype indent = line.size() - line.trimmed().size();
        if (!line.trimmed().startsWith(ATreeName + QStringLiteral(" [")))
            continue;
        for (int j = i + 1; j < lines.size() && lines[j].trimmed().startsWith(QStringLiteral("node ")); ++j)
            nodes << lines[j].mid(indent + 2);
        break;
    }
    return nodes;
}

// The "row" lines that follow an item view's line (its model's rows), without
// the widget's own indentation.
QStringList ModelRows(const QString& ADump, const QString& AViewName)
{
    const QStringList lines = ADump.split(QLatin1Char('\n'));
    QStringList rows;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        const qsizetype indent = line.size() - line.trimmed().size();
        if (!line.trimmed().startsWith(AViewName + QStringLiteral(" [")))
            continue;
        for (int j = i + 1; j < lines.size() && lines[j].trimmed().startsWith(QStringLiteral("row ")); ++j)
            rows << lines[j].mid(indent + 2);
        break;
    }
    return rows;
}

// One widget's line of a dump.
struct TDumpLine {
    QString Name;
    QString Class;
    bool Visible = false;
    bool Enabled = false;
    QRect Geometry;
    std::optional<QString> Text;
    std::optional<QString> Title;
};

std::optional<QString> QuotedValue(const QString& ALine, const QString& AKey)
{
    const QRegularExpression pattern(QStringLiteral(" %1=\"((?:[^\"\\\\]|\\\\.)*)\"").arg(AKey));
    const QRegularExpressionMatch match = pattern.match(ALine);
    if (!match.hasMatch())
        return std::nullopt;
    QString value = match.captured(1);
    value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return value;
}

// The first line of the dump for the widget of that name.
std::optional<TDumpLine> FindWidget(const QString& ADump, const QString& AName)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\S+) \\[(\\w+)\\] visible=(\\d) enabled=(\\d) geometry=(-?\\d+),(-?\\d+),(\\d+),(\\d+)"));
    for (const QString& line : ADump.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch() || match.captured(1) != AName)
            continue;
        TDumpLine result;
        result.Name = match.captured(1);
        result.Class = match.captured(2);
        result.Visible = match.captured(3) == QLatin1String("1");
        result.Enabled = match.captured(4) == QLatin1String("1");
        result.Geometry = QRect(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(7).toInt(),
                                match.captured(8).toInt());
        result.Text = QuotedValue(line, QStringLiteral("text"));
        result.Title = QuotedValue(line, QStringLiteral("title"));
        return result;
    }
    return std::nullopt;
}

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Root = new TTestDir();
        Output = TestOutputPath(QStringLiteral("e2e"));
        QDir(Output).removeRecursively();
        QDir().mkpath(Output);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* sub : {"home", "data", "config", "cache", "runtime"})
            QDir().mkpath(Root->FilePath(QLatin1String(sub)));
        QFile::setPermissions(Root->FilePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("HOME"), Root->FilePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Root->FilePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Root->FilePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), Root->FilePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Root->FilePath(QStringLiteral("runtime")));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));

        // the shared fixture data file
        DataFile = Root->FilePath(QStringLiteral("Fixture.cvqw"));
        QProcess builder;
        QProcessEnvironment builderEnvironment = environment;
        builderEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        builder.setProcessEnvironment(builderEnvironment);
        builder.start(QStringLiteral(PIM_FIXTURE_BUILDER), {DataFile});
        builder.waitForFinished(120000);
        BuilderOutput = QString::fromUtf8(builder.readAllStandardOutput() + builder.readAllStandardError());
        if (builder.exitCode() != 0)
            return;

        // the holiday files of the test locale's language
        QDir().mkpath(HolidayFolder());
        for (const QString& name : HolidayFiles) {
            QFile::remove(HolidayFolder() + name);
            QFile::copy(TestDataPath(QStringLiteral("holidays/") + name), HolidayFolder() + name);
        }

        // the program on it, on a virtual screen
        environment.insert(QStringLiteral("PIM_E2E_OUTPUT"), Output);
        environment.insert(QStringLiteral("PIM_E2E_STEPS"), Steps.join(QLatin1Char(',')));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                                   QStringLiteral("-screen 0 1280x800x24 -nolisten tcp"),
                                                   QStringLiteral(PIM_PROGRAM_FILE), DataFile});
        Started = program.waitForStarted(10000);
        Finished = program.waitForFinished(180000);
        ExitCode = program.exitCode();
        ProgramOutput = QString::fromUtf8(program.readAll());
    }
    static void TearDownTestSuite()
    {
        for (const QString& name : HolidayFiles)
            QFile::remove(HolidayFolder() + name);
        delete Root;
        Root = nullptr;
    }

    static QString Dump(const QString& AStep)
    {
        return QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(AStep + QStringLiteral(".txt"))));
    }
    static QStringList Events()
    {
        return QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(QStringLiteral("events.log"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static inline TTestDir* Root = nullptr;
    static inline QString Output;
    static inline QString DataFile;
    static inline QString BuilderOutput;
    static inline QString ProgramOutput;
    static inline bool Started = false;
    static inline bool Finished = false;
    static inline int ExitCode = -1;
};

} // namespace

TEST_F(EndToEndTest, TheProgramRunsEveryStepAndEndsNormally)
{
    ASSERT_TRUE(BuilderOutput.contains(QStringLiteral("TFavoriteURL"))) << BuilderOutput.toStdString();
    ASSERT_TRUE(Started) << "xvfb-run could not be started";
    ASSERT_TRUE(Finished) << ProgramOutput.toStdString();
    EXPECT_EQ(ExitCode, 0) << ProgramOutput.toStdString();
    const QStringList events = Events();
    QStringList expected = {QStringLiteral("FirstPageShown")};
    for (const QString& step : Steps)
        expected << QStringLiteral("Step ") + step << QStringLiteral("Capture ") + step;
    expected << QStringLiteral("ShutDown");
    EXPECT_EQ(events, expected) << ProgramOutput.toStdString();
    for (const QString& step : Steps) {
        const QImage picture(QDir(Output).filePath(step + QStringLiteral(".png")));
        EXPECT_FALSE(picture.isNull()) << step.toStdString();
    }
}

TEST_F(EndToEndTest, TheMainWindowShowsTheFileTheFrameAndTheHelpText)
{
    const QString dump = Dump(QStringLiteral("MainWindow"));
    ASSERT_FALSE(dump.isEmpty());
    const auto main = FindWidget(dump, QStringLiteral("MainForm"));
    ASSERT_TRUE(main);
    EXPECT_EQ(main->Title, QStringLiteral("Fixture.cvqw - Corvellan Organizer"));
    EXPECT_TRUE(main->Visible);
    const auto status = FindWidget(dump, QStringLiteral("sbMainPanel0"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Text, QStringLiteral("For help, press F1"));
    EXPECT_TRUE(status->Visible);
    for (const char* name : {"tbMainMenu", "tbToolbar", "sbMain", "pnlClient", "nbMain"}) {
        const auto part = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(part) << name;
        EXPECT_TRUE(part->Visible) << name;
    }
    const auto pane = FindWidget(dump, QStringLiteral("nbMain"));
    EXPECT_EQ(pane->Geometry.width(), 196);
    const auto client = FindWidget(dump, QStringLiteral("pnlClient"));
    EXPECT_GE(client->Geometry.width(), 50);
    EXPECT_GT(client->Geometry.x(), pane->Geometry.right());
    EXPECT_TRUE(dump.contains(QStringLiteral("action actFileExit text=\"E&xit\" visible=1 enabled=1")));
    // the data file is the most recent one now
    EXPECT_TRUE(dump.contains(QStringLiteral("action mruliRecentFiles1 text=\"&1 ") + DataFile));
}

TEST_F(EndToEndTest, TheContactGroupTreeIsRepairedSortedAndCarriesTheDeleteQuestion)
{
    const QString dump = Dump(QStringLiteral("ContactGroupTree"));
    ASSERT_FALSE(dump.isEmpty());
    const auto host = FindWidget(dump, QStringLiteral("ContactGroupTreeHost"));
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->Visible);
    EXPECT_EQ(TreeNodes(dump, QStringLiteral("tvFolders")),
              (QStringList{"node text=\"All Contacts\"", "node text=\"Groups\"", "  node text=\"family\"",
                           "  node text=\"Lost\"", "  node text=\"Work\"", "    node text=\"colleagues\"",
                           "  node text=\"Default Group\""}));
    // the delete question over the tree, its check box not ticked
    const auto box = FindWidget(dump, QStringLiteral("ConfirmDeleteRecord"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->Visible);
    const auto message = FindWidget(dump, QStringLiteral("Message"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Text, QStringLiteral("Are you sure you want to delete 'family'?"));
    const auto check = FindWidget(dump, QStringLiteral("DontShowAgain"));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Text, QStringLiteral("&Don't show this dialog again"));
    EXPECT_TRUE(check->Visible);
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("DontShowAgain \\[QCheckBox\\] .* checked=0\n"))));
    for (const char* button : {"Yes", "No"})
        EXPECT_TRUE(FindWidget(dump, QLatin1String(button))) << button;
}

TEST_F(EndToEndTest, TheFindPanelFindsAContactByNameAndShowsItsDetailsAndComment)
{
    const QString dump = Dump(QStringLiteral("ContactFind"));
    ASSERT_FALSE(dump.isEmpty());
    const auto host = FindWidget(dump, QStringLiteral("ContactFindHost"));
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->Visible);
    // what was asked and what the panel says about it
    const auto text = FindWidget(dump, QStringLiteral("edtTextCondition"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, QStringLiteral("Sample Contact 2"));
    const auto field = FindWidget(dump, QStringLiteral("cbTextField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->Text, QStringLiteral("Name Fields"));
    const auto prompt = FindWidget(dump, QStringLiteral("pnlPrompt"));
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->Visible);
    EXPECT_EQ(prompt->Text, QStringLiteral(" Search is complete. 1 records were found."));
    // one row in the results, the other sample contact left out
    EXPECT_EQ(ModelRows(dump, QStringLiteral("tvListWidget")), QStringList{"row text=\"Sample Contact 2 | \""});
    // the found contact's details and its comment
    EXPECT_EQ(ModelRows(dump, QStringLiteral("grdAllFields")),
              (QStringList{"row text=\"Name Fields | \"", "  row text=\"Full Name | Sample Contact 2\"",
                           "  row text=\"Company Name | \""}));
    const auto comment = FindWidget(dump, QStringLiteral("edtComment"));
    ASSERT_TRUE(comment);
    EXPECT_TRUE(comment->Visible);
    EXPECT_EQ(comment->Text, QStringLiteral("Prefers calls after six; ask about the harbour project."));
}

TEST_F(EndToEndTest, TheImportHolidaysDialogListsTheHolidaysOfTheLanguagesFiles)
{
    const QString dump = Dump(QStringLiteral("ImportHolidaysForm"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("ImportHolidaysForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Import Holidays"));
    // one group per file, the one of the user's language (English, United
    // States: the C locale) chosen
    const auto groups = FindWidget(dump, QStringLiteral("cbPredefinedHolidayGroups"));
    ASSERT_TRUE(groups);
    EXPECT_TRUE(groups->Enabled);
    EXPECT_EQ(groups->Text, QStringLiteral("United States"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("cbPredefinedHolidayGroups \\[QComboBox\\][^\\n]* rows=3"))
                    .match(dump)
                    .hasMatch());
    const auto title = FindWidget(dump, QStringLiteral("lblHolidayGroupTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Text, QStringLiteral("United States:"));
    // the file's holidays, every line checked
    EXPECT_EQ(ModelRows(dump, QStringLiteral("clbHolidays")),
              (QStringList{"row text=\"New Year's Day\" checked=1", "row text=\"Independence Day\" checked=1",
                           "row text=\"Memorial Day\" checked=1", "row text=\"Thanksgiving Day\" checked=1",
                           "row text=\"Good Friday\" checked=1"}));
    const auto import = FindWidget(dump, QStringLiteral("btnImport"));
    ASSERT_TRUE(import);
    EXPECT_TRUE(import->Enabled);
    // the days box waits for Remind; no progress before an import
    const auto days = FindWidget(dump, QStringLiteral("cbRemindBeforeDays"));
    ASSERT_TRUE(days);
    EXPECT_FALSE(days->Enabled);
    EXPECT_EQ(days->Text, QStringLiteral("5"));
    const auto progress = FindWidget(dump, QStringLiteral("pbProgress"));
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->Visible);
}
