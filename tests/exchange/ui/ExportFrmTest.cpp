/*
 * Drives the export wizard by calling its button handlers directly and checks its steps, labels,
 * messages and written files. The way through is btnNextClick from the general to the exporting
 * step, then actStartExportExecute to write the file. The test sets ChosenFile and Answer before
 * the call that will ask for them, and reads ChooserAsked and Messages afterwards to see what was
 * asked. Form builds the wizard over the notes made in SetUp and replaces the one built before.
 */
#include "ExportFrm.h"

#include "Format.h"

#include "InfoViewBaseFrm.h"
#include "Note.h"
#include "RecordsRegistration.h"
#include "StandInInfoViewFrm.h"
#include "TestSupport.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "WizardTestAnswers.h"
#include "XoMultiLang.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvGridViewSetting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t ContactKind = 1;
// The kind Form uses by default; it has to stay the kind of TNote, because the view made in SetUp
// lists notes.
constexpr int32_t NoteKind = 5;

// The wizard over a group of three notes of the fixture file, its file
// chooser and message boxes answered by the test.
class ExportFrmTest : public TViewsFileTest, protected TWizardTestAnswers {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        FGroup = NewFolder(QStringLiteral("Trips"));
        // The first name holds a comma and quotes, so its CSV field needs both quoting and doubled
        // quotes.
        for (const char* name : {"Rome, \"the city\"", "Oslo", "Lima"})
            FNotes << NewNote(QString::fromUtf8(name), {FGroup});
        // Made after the notes are in the group, so that the view finds all three.
        FView = TInfoViewDataSet::GetInfoViewDataSetClass(TNote::InfoClass())
                    ->Create(nullptr, TNote::InfoClass(), FGroup, false, false, QString(), false, {});
        InstallAnswers();
    }
    // The wizard was given plain pointers to the view and the grid settings, so it goes first,
    // then the view, and only then the base fixture.
    void TearDown() override
    {
        FForm.reset();
        FView.reset();
        RemoveAnswers();
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }
    // Each call destroys the wizard of the call before, so a reference from an earlier call must
    // not be used after it. ChosenFile, Answer and the recorded messages carry over to the new
    // wizard.
    TExportForm& Form(const QString& ATitle = QString(), const TIntegerDynArray& ASelected = {},
                      int32_t AKind = NoteKind)
    {
        // the grid settings of the note page's default view
        FGrid.SetAsString(TInfoViewBaseForm::GetInfoViewForm(TNote::InfoClass())->GetDefaultGridViewSetting());
        // The view holds notes, so a wizard for another kind gets none.
        FForm.reset(TqvBaseForm::Create<TExportForm>(nullptr, AKind, ATitle, ASelected, &FGrid,
                                                     AKind == NoteKind ? FView.get() : nullptr, FGroup));
        return *FForm;
    }

    // Supplies the wizard's own file box and Next button. The leading :: is needed because this
    // member hides the free function of the same name, and without it the name would find only
    // this one.
    static void TypeFileAndGoOn(TExportForm& AForm, const QString& AText)
    {
        ::TypeFileAndGoOn(AForm, AForm.edtExportToFile(), AForm.btnNext(), AText);
    }

    int32_t FGroup = NullID;
    TIntegerDynArray FNotes;
    TInfoViewDataSetPtr FView;
    TGridViewSetting FGrid;
    // Declared after the view and the grid settings, so it is also destroyed before them if
    // TearDown has not done so.
    std::unique_ptr<TExportForm> FForm;
};

TEST_F(ExportFrmTest, FormatSwitchClearsTheFileAndTheCommentBoxIsForHtmlOnly)
{
    TExportForm& form = Form();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Export ") + TNote::InfoClass()->InfoTypePluralName());
    EXPECT_TRUE(form.rbExportToCSV()->isChecked());
    // isHidden tells whether the box itself was hidden; isVisible would also be false just because
    // the window is not shown.
    EXPECT_TRUE(form.chkIncludeComment()->isHidden());
    EXPECT_TRUE(form.rbCurrentView()->isChecked());
    EXPECT_FALSE(form.rbSelected()->isEnabled()); // nothing selected on the page

    ChosenFile = FilePath(QStringLiteral("notes.csv"));
    form.btnBrowseClick();
    EXPECT_EQ(form.edtExportToFile()->text(), ChosenFile);
    form.rbExportToHtml()->click();
    EXPECT_TRUE(form.edtExportToFile()->text().isEmpty());
    // a note's text is the note itself: no comment to include
    EXPECT_TRUE(form.chkIncludeComment()->isHidden());

    // Contacts show the other side of the rule: their comment box appears for HTML and goes again
    // for CSV.
    TExportForm& contacts = Form(QString(), {}, ContactKind);
    EXPECT_TRUE(contacts.chkIncludeComment()->isHidden());
    contacts.rbExportToHtml()->click();
    EXPECT_FALSE(contacts.chkIncludeComment()->isHidden());
    contacts.rbExportToCSV()->click();
    EXPECT_TRUE(contacts.chkIncludeComment()->isHidden());
}

TEST_F(ExportFrmTest, NextAsksForTheFileThenShowsWhatWillBeExported)
{
    TExportForm& form = Form();
    form.btnNextClick(); // no file: the chooser opens, and is cancelled
    EXPECT_EQ(ChooserAsked, 1);
    EXPECT_EQ(form.CurrStep(), TExportStep::esGeneral);

    ChosenFile = FilePath(QStringLiteral("trips.csv"));
    form.btnNextClick();
    ASSERT_EQ(form.CurrStep(), TExportStep::esExporting);
    // The label shows the name without its folder.
    EXPECT_EQ(form.lblExportToFile()->text(), QStringLiteral("trips.csv"));
    EXPECT_EQ(form.lblExportRange()->text(), QStringLiteral("All records in current view"));
    EXPECT_EQ(form.lblRecordCount()->text(), QStringLiteral("3"));
    EXPECT_TRUE(form.btnBack()->isEnabled());
    EXPECT_FALSE(form.btnNext()->isEnabled());
    EXPECT_TRUE(form.btnExport()->isEnabled());
    form.btnBackClick();
    EXPECT_EQ(form.CurrStep(), TExportStep::esGeneral);
}

TEST_F(ExportFrmTest, ExportWritesTheRangeAndOffersClose)
{
    TExportForm& form = Form();
    ChosenFile = FilePath(QStringLiteral("trips.csv"));
    form.btnNextClick();
    form.actStartExportExecute();
    const QString text = QString::fromUtf8(ReadWholeFile(ChosenFile));
    // Rome, "the city" has to appear as "Rome, ""the city""": quotes around the field and each
    // inner quote doubled.
    for (const char* name : {"\"Rome, \"\"the city\"\"\"", "Oslo", "Lima"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
    EXPECT_EQ(form.lblPrompt()->text(), QStringLiteral("Export was successful! 3 records have been exported."));
    EXPECT_EQ(form.btnCancel()->text(), QStringLiteral("&Close"));
    form.btnCancelClick();
    // After a successful export the same button closes with mrOk, whereas during the run it leads
    // to mrCancel.
    EXPECT_EQ(form.result(), mrOk);
}

TEST_F(ExportFrmTest, HtmlTitleFollowsThePageOrTheRecordCount)
{
    // The page's title comes back as it is, with its angle brackets unescaped.
    EXPECT_EQ(Form(QStringLiteral("My <trips>")).ReportTitle(), QStringLiteral("My <trips>"));
    TExportForm& several = Form();
    ChosenFile = FilePath(QStringLiteral("x.csv"));
    several.btnNextClick();
    // With no title given the record count decides: three notes give the plural name, the single
    // one below the singular.
    EXPECT_EQ(several.ReportTitle(), TNote::InfoClass()->InfoTypePluralName());

    // Passing a selected note makes a range of one record possible; ChosenFile still holds x.csv,
    // so Next has its file.
    TExportForm& one = Form(QString(), {FNotes.first()});
    one.rbSelected()->setChecked(true);
    one.btnNextClick();
    EXPECT_EQ(one.lblRecordCount()->text(), QStringLiteral("1"));
    EXPECT_EQ(one.ReportTitle(), TNote::InfoClass()->InfoTypeName());
}

// A target that cannot be written is refused before anything is written; a
// missing file in a folder that lets write is fine and is not created by the
// check.
TEST_F(ExportFrmTest, TargetsThatCannotBeWrittenAreRefusedAndNothingIsCreated)
{
    const QString missing = FilePath(QStringLiteral("new.csv"));
    EXPECT_TRUE(TExportForm::CanWriteTarget(missing));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(TExportForm::CanWriteTarget(FilePath(QStringLiteral("no/such/folder/x.csv"))));
    // The path of the existing folder itself, which is no file to write to.
    EXPECT_FALSE(TExportForm::CanWriteTarget(QFileInfo(missing).absolutePath()));
    EXPECT_FALSE(TExportForm::CanWriteTarget(QString()));

    TExportForm& form = Form();
    ChosenFile = FilePath(QStringLiteral("no/such/folder/x.csv"));
    // A path from the chooser is not refused at this point: the wizard reaches its second step,
    // and the message comes when the export starts. A typed path of this kind is refused on Next
    // already.
    form.btnNextClick();
    form.actStartExportExecute();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("is opened by another program")))
        << Messages.first().toStdString();
    EXPECT_EQ(form.CurrStep(), TExportStep::esExporting);
    EXPECT_TRUE(form.btnExport()->isEnabled());
}

// The file box takes a typed path as the chooser's answer: the format's
// extension added to a name without one, and the export writes there.
TEST_F(ExportFrmTest, ATypedFileNameIsTakenAsTheChoosersAnswer)
{
    TExportForm& form = Form();
    const QString typed = FilePath(QStringLiteral("typed"));
    TypeFileAndGoOn(form, typed);
    EXPECT_EQ(ChooserAsked, 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(form.CurrStep(), TExportStep::esExporting);
    EXPECT_EQ(form.edtExportToFile()->text(), typed + QStringLiteral(".csv"));
    EXPECT_EQ(form.lblExportToFile()->text(), QStringLiteral("typed.csv"));
    form.actStartExportExecute();
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(typed + QStringLiteral(".csv"))).contains(QStringLiteral("Oslo")));

    // HTML: its own extension; a name with an extension keeps it; "~" is the home folder
    TExportForm& html = Form();
    // The format is chosen before the name is typed, since switching it empties the box.
    html.rbExportToHtml()->click();
    TypeFileAndGoOn(html, FilePath(QStringLiteral("trips")));
    EXPECT_EQ(html.edtExportToFile()->text(), FilePath(QStringLiteral("trips.htm")));
    TExportForm& named = Form();
    TypeFileAndGoOn(named, FilePath(QStringLiteral("trips.txt")));
    EXPECT_EQ(named.edtExportToFile()->text(), FilePath(QStringLiteral("trips.txt")));
    TExportForm& home = Form();
    // Stops before the export is started, so the test does not write trips.csv into the real home
    // folder.
    TypeFileAndGoOn(home, QStringLiteral("~/trips.csv"));
    EXPECT_EQ(home.edtExportToFile()->text(), QDir::homePath() + QStringLiteral("/trips.csv"));
    EXPECT_EQ(home.CurrStep(), TExportStep::esExporting);
}

// A typed name the chooser would not answer is refused with what is wrong;
// the wizard stays on its step with the text as typed, and nothing is written.
TEST_F(ExportFrmTest, ATypedFileNameTheChooserWouldRefuseIsRefusedAndKeptAsTyped)
{
    TXoRSStore* t = TXoRSStore::Sole();
    const QString missingFolder = FilePath(QStringLiteral("no/such"));
    // The expected messages are formatted from the same store texts the wizard uses. For a missing
    // folder the message names the folder, not the file; for a path that is a folder it repeats
    // the text as typed, trailing slash included.
    const struct {
        QString Typed;
        QString Message;
    } cases[] = {
        {missingFolder + QStringLiteral("/x.csv"), Format(t->FolderNotExistsFmt(), missingFolder)},
        {FDir.Path(), Format(t->TypedFileNameIsFolderFmt(), FDir.Path())},
        {FDir.Path() + QLatin1Char('/'), Format(t->TypedFileNameIsFolderFmt(), FDir.Path() + QLatin1Char('/'))},
        {QStringLiteral("trips.csv"), Format(t->TypedFileNameNotWholePathFmt(), QStringLiteral("trips.csv"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        // Messages pile up over the cases and are cleared for each. ChooserAsked is not, so its 0
        // covers the cases so far and the blank box below brings it to exactly 1.
        Messages.clear();
        TExportForm& form = Form();
        TypeFileAndGoOn(form, c.Typed);
        EXPECT_EQ(Messages, QStringList{c.Message});
        EXPECT_EQ(ChooserAsked, 0);
        EXPECT_EQ(form.CurrStep(), TExportStep::esGeneral);
        EXPECT_EQ(form.edtExportToFile()->text(), c.Typed);
        EXPECT_FALSE(QFileInfo::exists(missingFolder));
    }

    // an empty box opens the chooser, as before
    TExportForm& blank = Form();
    // Spaces alone count as empty. ChosenFile was not set in this test, so the chooser ends as
    // cancelled and the wizard stays where it is.
    TypeFileAndGoOn(blank, QStringLiteral("  "));
    EXPECT_EQ(ChooserAsked, 1);
    EXPECT_EQ(blank.CurrStep(), TExportStep::esGeneral);

    // an existing file is replaced only when the user agrees, as the chooser asks
    const QString existing = FDir.WriteFile(QStringLiteral("old.csv"), "old");
    Messages.clear();
    // Set before Next, because the question about overwriting comes up inside that call.
    Answer = mrNo;
    TExportForm& kept = Form();
    TypeFileAndGoOn(kept, existing);
    EXPECT_EQ(Messages, QStringList{Format(t->OverwriteFilePromptFmt(), existing)});
    EXPECT_EQ(kept.CurrStep(), TExportStep::esGeneral);
    EXPECT_EQ(kept.edtExportToFile()->text(), existing);
    EXPECT_EQ(ReadWholeFile(existing), QByteArray("old"));
    // With Yes the wizard goes on, and the export then puts the notes in place of the old content.
    Answer = mrYes;
    TExportForm& replaced = Form();
    TypeFileAndGoOn(replaced, existing);
    ASSERT_EQ(replaced.CurrStep(), TExportStep::esExporting);
    replaced.actStartExportExecute();
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(existing)).contains(QStringLiteral("Lima")));
}

// Cancel during the run asks, and Yes ends the dialog as cancelled with no file.
TEST_F(ExportFrmTest, CancelDuringTheRunAsksAndLeavesNoFile)
{
    TExportForm& form = Form();
    ChosenFile = FilePath(QStringLiteral("cancelled.csv"));
    form.btnNextClick();
    // The queued click runs only once events are processed, which happens inside the export
    // started on the next line; that is how Cancel arrives in the middle of the run.
    QTimer::singleShot(0, &form, [&form] { form.btnCancelClick(); });
    form.actStartExportExecute();
    EXPECT_EQ(Messages, QStringList{TXoRSStore::Sole()->QueryAbortExport()});
    // The dialog ends with mrCancel, and the file begun by the run must be gone.
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_FALSE(QFile::exists(ChosenFile));
}

} // namespace
