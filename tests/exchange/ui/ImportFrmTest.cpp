/*
 * Drives the import wizard from its first page to the finished import, with CSV files written by
 * the tests and results checked both on the form and by SQL in the data file. A test creates the
 * form for a kind and a group, supplies a path through ChosenFile or by typing, and moves with
 * Next from isGeneral over isFieldMapping to isImporting before it starts the run. The answers
 * mixed into the fixture take the place of the file chooser and message boxes: what they were
 * asked collects in Messages and ChooserAsked, so tests clear these before a new check. Learned
 * rule files outlive a form and change the mapping proposed later, which is why the fixture
 * deletes them around the tests.
 */
#include "ImportFrm.h"

#include "AppInfo.h"
#include "CSVFileReader.h"
#include "Format.h"
#include "ImportFieldMatchRule.h"
#include "Importer.h"
#include "InfoTypes.h"
#include "ReportedErrors.h"
#include "StandInInfoViewFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "WizardTestAnswers.h"
#include "XoMultiLang.h"
#include "qvRSStore.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvTreeListUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The SQL further down writes the contact kind as the literal 1 in its C_InfoTypeID conditions, so
// a change here has to be made there too.
constexpr int32_t ContactKind = 1;
constexpr int32_t TaskKind = 3;

// The wizard on the fixture file, its file chooser and message boxes answered
// by the test; the learned rule files of contacts and tasks removed before and
// after.
class ImportFrmTest : public TViewsFileTest, protected TWizardTestAnswers {
protected:
    // The rule files go before a test can create a form, since a pair learned in an earlier run
    // would map columns that the tests expect to find unmapped.
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        RegisterImportInfoHelpers();
        RemoveRuleFiles();
        InstallAnswers();
    }
    // The form is destroyed first, while the answers, the helpers and the base fixture it was
    // created under are still in place; the rest is then undone, with the base fixture last.
    void TearDown() override
    {
        FForm.reset();
        RemoveAnswers();
        RemoveRuleFiles();
        UnregisterImportInfoHelpers();
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }
    // The two parts are joined as they stand, so the separator between folder and file name has to
    // come from one of them.
    static QString RuleFile(int32_t AKind)
    {
        return TAppInfo::CustomImportRulePath() + TImportFieldMatchRuleManager::RuleFileName(AKind);
    }
    // QFile::remove just returns false for a file that is not there, so this can run whether or
    // not anything was learned.
    static void RemoveRuleFiles()
    {
        for (int32_t kind : {ContactKind, TaskKind})
            QFile::remove(RuleFile(kind));
    }
    // The fixture owns one form at a time. A second call deletes the form of the first, so a
    // reference kept from an earlier call must not be used after it; strings copied out of the old
    // form stay valid.
    TImportForm& Form(int32_t AKind, int32_t AFolderID)
    {
        FForm.reset(TqvBaseForm::Create<TImportForm>(nullptr, AKind, AFolderID));
        return *FForm;
    }
    // The file is opened without text mode, so the bytes, "\r\n" included, land on disk as given.
    // An existing file of that name is truncated, which lets a test swap the content behind a path
    // the wizard already knows. The returned path is what the chooser answer or the file box
    // takes.
    QString WriteFile(const QString& AName, const QByteArray& AText)
    {
        QFile file(FilePath(AName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AText);
        return file.fileName();
    }
    // The caption of a kind's target field.
    static QString CaptionOf(const TImportForm& AForm, const QString& AFieldName)
    {
        // The list belongs to the kind the form has at the moment, so the same field name can give
        // another caption after the kind changes. Names match without regard to case, and an
        // unknown field gives an empty string, which is why callers check for that before they
        // build a header from it.
        for (const TFieldNameDisplayNamePair& target : AForm.ImportableFieldInfos())
            if (target.FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
                return target.DisplayName;
        return QString();
    }
    // The target captions the mapping list shows.
    static QStringList RowTargets(const TImportForm& AForm)
    {
        // Column 1 of the list holds the target. An unmapped row gives an empty string instead of
        // being left out, so the positions in the result match the columns of the file.
        const QAbstractItemModel* model = AForm.lvFieldMapping()->model();
        QStringList targets;
        for (int i = 0; i < model->rowCount(); ++i)
            targets << model->index(i, 1).data().toString();
        return targets;
    }
    static void SelectRow(TImportForm& AForm, int ARow)
    {
        // The current row is the one that the target list and the popup menu edit, so a test
        // selects it before using either.
        AForm.lvFieldMapping()->setCurrentIndex(AForm.lvFieldMapping()->model()->index(ARow, 0));
    }
    int Count(const QString& ASQL) { return Scalar(ASQL).toInt(); }
    // A contacts file of three people under the caption of the name column,
    // and the wizard standing on its importing step, the records going to AGroup.
    TImportForm& ReadyToImport(int32_t AGroup)
    {
        // The name column is headed with the field's own caption and so gets mapped, while "Shoe
        // size" matches no contact field and stays free for the tests. The first Next finds no
        // file and asks the chooser, which answers with ChosenFile; the second passes because one
        // column is mapped. The checks are EXPECT and not ASSERT because ASSERT returns without a
        // value, which a function returning a reference cannot do.
        TImportForm& form = Form(ContactKind, AGroup);
        const QString name = CaptionOf(form, QStringLiteral("C_FullName"));
        EXPECT_FALSE(name.isEmpty());
        ChosenFile = WriteFile(QStringLiteral("people.csv"),
                               (name + QStringLiteral(",Shoe size\r\nAda Lovelace,38\r\nAlan Turing,44\r\n"
                                                      "Grace Hopper,37\r\n"))
                                   .toUtf8());
        form.actNextStepExecute();
        EXPECT_EQ(form.CurrStep(), TImportStep::isFieldMapping);
        form.actNextStepExecute();
        EXPECT_EQ(form.CurrStep(), TImportStep::isImporting);
        return form;
    }

    // The member has the same name as the free function and hides it inside the class, so the call
    // needs the leading :: to reach the one that takes the box and the button.
    static void TypeFileAndGoOn(TImportForm& AForm, const QString& AText)
    {
        ::TypeFileAndGoOn(AForm, AForm.edtImportFile(), AForm.btnNextStep(), AText);
    }

    std::unique_ptr<TImportForm> FForm;
};

// Weekly lies under Chores, so the preselected group is a nested one and has to be found below the
// top level of the tree.
TEST_F(ImportFrmTest, ThePagesKindAndGroupArePreselectedAndAnotherKindMapsAnew)
{
    const int32_t chores = NewFolder(QStringLiteral("Chores"), NullID, TaskKind);
    const int32_t weekly = NewFolder(QStringLiteral("Weekly"), chores, TaskKind);
    TImportForm& form = Form(TaskKind, weekly);
    EXPECT_EQ(form.cbInfoType()->currentData().toInt(), TaskKind);
    EXPECT_EQ(form.cbInfoType()->count(), 11);
    EXPECT_EQ(form.windowTitle(),
              Format(TXoRSStore::Sole()->ImportInfoCaptionFmt(), TInfoTypeMgr::GetInfoClass(TaskKind)->InfoTypePluralName()));
    EXPECT_EQ(form.SelectedFolderID(), weekly);
    EXPECT_TRUE(form.tvFolderList()->rootIsDecorated()) << "a group with sub-groups shows the root lines";
    EXPECT_TRUE(form.cbPrivate()->isHidden()) << "a file on this computer has no private records";
    EXPECT_FALSE(form.btnPrevStep()->isEnabled());
    EXPECT_FALSE(form.btnStartImport()->isEnabled());

    // one column named as a task's field, one as a contact's
    const QString subject = CaptionOf(form, QStringLiteral("C_Subject"));
    ASSERT_FALSE(subject.isEmpty());
    // This form exists just to read the contact caption. It replaces the task form above, so a new
    // task form is created before the file is chosen.
    Form(ContactKind, NullID);
    const QString fullName = CaptionOf(*FForm, QStringLiteral("C_FullName"));
    ASSERT_FALSE(fullName.isEmpty());
    TImportForm& tasks = Form(TaskKind, weekly);
    ChosenFile = WriteFile(QStringLiteral("mixed.csv"), (subject + QLatin1Char(',') + fullName + "\nWash,Ada\n").toUtf8());
    tasks.actBrowseFileExecute();
    EXPECT_EQ(tasks.edtImportFile()->text(), ChosenFile);
    // The header has one caption of each kind. A task form maps the first column and leaves the
    // contact's name column empty.
    EXPECT_EQ(RowTargets(tasks), (QStringList{subject, QString()}));
    EXPECT_EQ(tasks.lblSourceField()->text(), subject) << "the first row is selected";

    // Changing the kind moves the selection to that kind's default group and maps the same file
    // again, now by contact fields, without leaving the first step.
    tasks.cbInfoType()->setCurrentIndex(tasks.cbInfoType()->findData(ContactKind));
    EXPECT_EQ(tasks.InfoTypeID(), ContactKind);
    EXPECT_EQ(tasks.SelectedFolderID(), TInfoTypeMgr::Sole()->GetDefaultFolderID(ContactKind));
    // CaptionOf gives an empty string if the current kind has no such field, the same as an
    // unmapped row shows, so the first entry needs no separate case.
    EXPECT_EQ(RowTargets(tasks), (QStringList{CaptionOf(tasks, QStringLiteral("C_Subject")), fullName}));
    EXPECT_EQ(tasks.CurrStep(), TImportStep::isGeneral);
}

// A good file is read first, so that the box has something to keep. The three refused files are a
// header with no record, a file of no bytes, and a header followed by blank lines, which do not
// count as records.
TEST_F(ImportFrmTest, FilesWithoutRecordsAreRefusedAndTheBoxKeepsItsFile)
{
    TImportForm& form = Form(ContactKind, NullID);
    const QString good = WriteFile(QStringLiteral("good.csv"), "Name\nAda\n");
    ChosenFile = good;
    form.actBrowseFileExecute();
    ASSERT_EQ(form.edtImportFile()->text(), good);
    const struct {
        const char* File;
        QByteArray Text;
    } cases[] = {{"header-only.csv", "Name,Company\r\n"}, {"empty.csv", ""}, {"blank-lines.csv", "Name\r\n\r\n\r\n"}};
    for (const auto& c : cases) {
        Messages.clear();
        ChosenFile = WriteFile(QLatin1String(c.File), c.Text);
        form.actBrowseFileExecute();
        ASSERT_EQ(Messages.size(), 1) << c.File;
        EXPECT_EQ(Messages.first(), Format(TXoRSStore::Sole()->InvalidImportingFileFmt(), ChosenFile,
                                           TXoRSStore::Sole()->CSVFileTypeName()))
            << c.File;
        EXPECT_EQ(form.edtImportFile()->text(), good) << c.File;
    }
}

// A file with a line of more values than can be imported is refused with the
// line named, whether it is chosen or was put in place of the chosen one, and
// the wizard goes no further: nothing is imported.
TEST_F(ImportFrmTest, AFileTooWideToImportIsRefusedNamingItsLineAndNothingIsImported)
{
    // Taken before the form exists, so the comparison at the end holds whatever number of contacts
    // the data file starts with.
    const int contacts = Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact"));
    TImportForm& form = Form(ContactKind, NullID);
    const QString name = CaptionOf(form, QStringLiteral("C_FullName"));
    const QString good = WriteFile(QStringLiteral("good.csv"), (name + QStringLiteral("\nAda Lovelace\n")).toUtf8());
    ChosenFile = good;
    form.actBrowseFileExecute();
    ASSERT_EQ(form.edtImportFile()->text(), good);
    const int max = TCSVFileReader::MaxColumnCount;
    const QByteArray wideRecord =
        (name + QStringLiteral("\r\nAda Lovelace\r\nAlan Turing") + QString(max, u',') + QStringLiteral("\r\n"))
            .toUtf8();
    const struct {
        const char* File;
        QByteArray Text;
        int Line;
    } cases[] = {{"wide-header.csv", (name + QString(max, u',') + QStringLiteral("x\nAda Lovelace\n")).toUtf8(), 1},
                 {"wide-record.csv", wideRecord, 3}};
    TXoRSStore* t = TXoRSStore::Sole();
    for (const auto& c : cases) {
        Messages.clear();
        ChosenFile = WriteFile(QLatin1String(c.File), c.Text);
        form.actBrowseFileExecute();
        ASSERT_EQ(Messages.size(), 1) << c.File;
        // The refusal has two lines: the general message about the file, then the reason with the
        // line number and the limit.
        EXPECT_EQ(Messages.first(), Format(t->InvalidImportingFileFmt(), ChosenFile, t->CSVFileTypeName()) +
                                        QLatin1Char('\n') + Format(t->ImportTooManyColumnsFmt(), c.Line, max))
            << c.File;
        EXPECT_EQ(form.edtImportFile()->text(), good) << c.File;
        EXPECT_EQ(RowTargets(form), QStringList{name}) << c.File << ": the chosen file's mapping stays";
    }

    // The chosen file replaced by a wide one: loading it again refuses it.
    TReportedErrors errors;
    // The same path now holds the wide file, while the form still has the mapping read from the
    // old content. Choosing another kind makes the form read the path again, and this time the
    // failure arrives as a reported error, not as a message box.
    WriteFile(QStringLiteral("good.csv"), wideRecord);
    form.cbInfoType()->setCurrentIndex(form.cbInfoType()->findData(TaskKind));
    ASSERT_EQ(errors.Messages.size(), 1);
    EXPECT_EQ(errors.Messages.first(), Format(t->ImportTooManyColumnsFmt(), 3, max));
    EXPECT_EQ(form.CurrStep(), TImportStep::isGeneral);
    EXPECT_EQ(form.lvFieldMapping()->model()->rowCount(), 0);
    form.actNextStepExecute();
    EXPECT_EQ(form.CurrStep(), TImportStep::isGeneral) << "no file to go on with";
    // Called directly, past the button, to show that a start from the first step with no mapping
    // imports nothing.
    form.actStartImportExecute();
    EXPECT_EQ(form.ImportedCount(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact")), contacts);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_FullName IN ('Ada Lovelace', "
                                   "'Alan Turing')")),
              0);
}

// The file box takes a typed path as the chooser's answer: the file is read
// and its columns mapped, as a chosen one's are.
TEST_F(ImportFrmTest, ATypedFileNameIsReadAsTheChoosersAnswer)
{
    TImportForm& form = Form(ContactKind, NullID);
    const QString name = CaptionOf(form, QStringLiteral("C_FullName"));
    const QString typed =
        WriteFile(QStringLiteral("typed people.csv"), (name + QStringLiteral("\nAda Lovelace\n")).toUtf8());
    // The path has a blank in it and has to be taken whole. ChooserAsked staying at 0 shows that
    // the text itself was used and no chooser opened.
    TypeFileAndGoOn(form, typed);
    EXPECT_EQ(ChooserAsked, 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(form.CurrStep(), TImportStep::isFieldMapping);
    EXPECT_EQ(form.edtImportFile()->text(), typed);
    EXPECT_EQ(RowTargets(form), QStringList{name});
    form.actNextStepExecute();
    ASSERT_EQ(form.CurrStep(), TImportStep::isImporting);
    EXPECT_EQ(form.lblImportFrom()->text(), QStringLiteral("typed people.csv"));
    EXPECT_EQ(form.lblRecordCount()->text(), QStringLiteral("1"));

    // "~" is the home folder
    QFile home(QDir::homePath() + QStringLiteral("/home people.csv"));
    ASSERT_TRUE(home.open(QIODevice::WriteOnly));
    home.write((name + QStringLiteral("\nAlan Turing\n")).toUtf8());
    home.close();
    TImportForm& again = Form(ContactKind, NullID);
    TypeFileAndGoOn(again, QStringLiteral("~/home people.csv"));
    EXPECT_EQ(again.CurrStep(), TImportStep::isFieldMapping);
    // The box ends up with the full path in place of the "~" that was typed.
    EXPECT_EQ(again.edtImportFile()->text(), home.fileName());
    home.remove();
}

// A typed name the chooser would not answer is refused with what is wrong;
// the wizard stays on its step with the text as typed and the file it had
// read before, mapping and all.
TEST_F(ImportFrmTest, ATypedFileNameTheChooserWouldRefuseIsRefusedAndKeptAsTyped)
{
    TImportForm& form = Form(ContactKind, NullID);
    const QString name = CaptionOf(form, QStringLiteral("C_FullName"));
    const QString good = WriteFile(QStringLiteral("good.csv"), (name + QStringLiteral("\nAda Lovelace\n")).toUtf8());
    ChosenFile = good;
    form.actBrowseFileExecute();
    ASSERT_EQ(RowTargets(form), QStringList{name});
    // An empty ChosenFile makes the chooser answer as cancelled, and the counter is reset because
    // the browse above already used it. From here on a count above 0 would mean that a typed name
    // had opened the chooser.
    ChosenFile.clear();
    ChooserAsked = 0;
    const QString headerOnly = WriteFile(QStringLiteral("header-only.csv"), "Name,Company\r\n");
    const QString missing = FilePath(QStringLiteral("missing.csv"));
    const QString missingFolder = FilePath(QStringLiteral("no/such"));
    TXoRSStore* t = TXoRSStore::Sole();
    // The cases differ in what is wrong: a missing file in an existing folder, a missing folder,
    // which is named instead of the file, a path that is a folder, a bare name, refused although a
    // good.csv was written in the test folder, and a readable file without records.
    const struct {
        QString Typed;
        QString Message;
    } cases[] = {
        {missing, Format(TqvRSStore::Sole()->FileNotExistsErrorFmt(), missing)},
        {missingFolder + QStringLiteral("/x.csv"), Format(t->FolderNotExistsFmt(), missingFolder)},
        {FDir.Path(), Format(t->TypedFileNameIsFolderFmt(), FDir.Path())},
        {QStringLiteral("good.csv"), Format(t->TypedFileNameNotWholePathFmt(), QStringLiteral("good.csv"))},
        {headerOnly, Format(t->InvalidImportingFileFmt(), headerOnly, t->CSVFileTypeName())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        Messages.clear();
        TypeFileAndGoOn(form, c.Typed);
        EXPECT_EQ(Messages, QStringList{c.Message});
        EXPECT_EQ(ChooserAsked, 0);
        EXPECT_EQ(form.CurrStep(), TImportStep::isGeneral);
        EXPECT_EQ(form.edtImportFile()->text(), c.Typed);
        EXPECT_EQ(RowTargets(form), QStringList{name}) << "the file read before stays";
    }

    // another kind chosen meanwhile does not read the typed text before Next
    // has checked it, and keeps it
    Messages.clear();
    TReportedErrors errors;
    // The box still holds the header-only path from the last case. Changing the kind must neither
    // read nor report it; the click on Next below brings the refusal.
    form.cbInfoType()->setCurrentIndex(form.cbInfoType()->findData(TaskKind));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors.Messages.isEmpty());
    EXPECT_EQ(form.edtImportFile()->text(), headerOnly);
    form.btnNextStep()->click();
    EXPECT_EQ(Messages, QStringList{Format(t->InvalidImportingFileFmt(), headerOnly, t->CSVFileTypeName())});
    EXPECT_EQ(form.CurrStep(), TImportStep::isGeneral);

    // an empty box opens the chooser, as before
    TypeFileAndGoOn(form, QString());
    // ChosenFile is still empty, so the chooser opens once, is cancelled, and the wizard stays
    // where it was.
    EXPECT_EQ(ChooserAsked, 1);
    EXPECT_EQ(form.CurrStep(), TImportStep::isGeneral);
}

TEST_F(ImportFrmTest, NextNeedsAFileAndAMappedColumn)
{
    TImportForm& form = Form(ContactKind, NullID);
    form.actNextStepExecute(); // no file: the chooser opens and is cancelled
    EXPECT_EQ(ChooserAsked, 1);
    EXPECT_EQ(form.CurrStep(), TImportStep::isGeneral);

    // Neither heading is a contact caption, so the file is accepted with two unmapped rows, and
    // the next press of Next is refused until a row has a target.
    ChosenFile = WriteFile(QStringLiteral("odd.csv"), "Shoe size,Hat\n38,big\n");
    form.actNextStepExecute();
    ASSERT_EQ(form.CurrStep(), TImportStep::isFieldMapping);
    EXPECT_EQ(RowTargets(form), (QStringList{QString(), QString()}));
    form.actNextStepExecute();
    EXPECT_EQ(form.CurrStep(), TImportStep::isFieldMapping);
    EXPECT_EQ(Messages, QStringList{TXoRSStore::Sole()->HasNoFieldMapping()});

    // the target list, then the popup menu, edit the selected row
    const QString fullName = CaptionOf(form, QStringLiteral("C_FullName"));
    SelectRow(form, 1);
    EXPECT_EQ(form.lblSourceField()->text(), QStringLiteral("Hat"));
    const int index = form.cbTargetFieldList()->findText(fullName);
    // Entry 0 stands for no target, so a real field has to be found above it; -1 would mean that
    // the caption is missing.
    ASSERT_GT(index, 0);
    form.cbTargetFieldList()->setCurrentIndex(index);
    // QComboBox emits activated for a choice by the user but not for setCurrentIndex, so the test
    // emits it to have the edit applied to the selected row.
    emit form.cbTargetFieldList()->activated(index);
    EXPECT_EQ(RowTargets(form), (QStringList{QString(), fullName}));
    // The menu is not popped up here, so its signal is emitted by hand before the items are read;
    // the check mark then has to be on the target of the selected row, "Hat".
    emit form.pmFieldMapping()->aboutToShow();
    const QList<QAction*> items = form.pmFieldMapping()->actions();
    ASSERT_GT(items.size(), 1);
    EXPECT_EQ(items.first()->text(), QStringLiteral("[None]"));
    for (QAction* item : items)
        EXPECT_EQ(item->isChecked(), item->text() == fullName) << item->text().toStdString();
    items.first()->trigger();
    EXPECT_EQ(RowTargets(form), (QStringList{QString(), QString()}));
    EXPECT_EQ(form.cbTargetFieldList()->currentIndex(), 0);
    items.at(index)->trigger(); // the menu's items follow the list's
    EXPECT_EQ(RowTargets(form), (QStringList{QString(), fullName}));

    // Reset to Default drops the edits
    form.actRestoreFieldMappingAsDefaultExecute();
    EXPECT_EQ(RowTargets(form), (QStringList{QString(), QString()}));
    // SetRowTarget takes the field name, not the caption. One mapped column is enough for Next,
    // even though "Hat" has no target again.
    form.SetRowTarget(0, QStringLiteral("C_FullName"));
    form.actNextStepExecute();
    ASSERT_EQ(form.CurrStep(), TImportStep::isImporting);
    EXPECT_EQ(form.lblImportFrom()->text(), QStringLiteral("odd.csv"));
    EXPECT_EQ(form.lblRecordCount()->text(), QStringLiteral("1"));
    EXPECT_FALSE(form.lblImportTo()->text().isEmpty());
    EXPECT_TRUE(form.btnStartImport()->isEnabled());
    EXPECT_FALSE(form.btnNextStep()->isEnabled());
    form.actPrevStepExecute();
    EXPECT_EQ(form.CurrStep(), TImportStep::isFieldMapping);
}

TEST_F(ImportFrmTest, TheImportCountsWhatCameInAndWhatWasSkippedAndLearnsTheMapping)
{
    // The trigger makes the data file refuse one of the three records, so the run has to skip it
    // and carry on. The exception is created first because the trigger names it.
    Exec({QStringLiteral("CREATE EXCEPTION E_ImportFormTest 'refused'")});
    Exec({QStringLiteral("CREATE TRIGGER TR_ImportFormTest FOR T_Contact BEFORE INSERT AS BEGIN "
                         "IF (NEW.C_FullName = 'Alan Turing') THEN EXCEPTION E_ImportFormTest; END")});
    const int32_t group = NewFolder(QStringLiteral("Pioneers"), NullID, ContactKind);
    TImportForm& form = ReadyToImport(group);
    EXPECT_EQ(form.lblImportTo()->text(), QStringLiteral("Pioneers"));
    EXPECT_EQ(form.lblRecordCount()->text(), QStringLiteral("3"));
    // the second column is taught by the user
    const QString company = CaptionOf(form, QStringLiteral("C_Company"));
    ASSERT_FALSE(company.isEmpty());
    form.SetRowTarget(1, QStringLiteral("C_Company"));
    form.actStartImportExecute();

    EXPECT_EQ(form.ImportedCount(), 2);
    EXPECT_EQ(form.SkippedCount(), 1);
    TXoRSStore* t = TXoRSStore::Sole();
    EXPECT_EQ(form.lblPrompt()->text(),
              Format(t->ImportSuccessPromptFmt(), 2) + QLatin1Char(' ') + Format(t->ImportSkippedRecordsFmt(), 1));
    EXPECT_EQ(form.btnCancel()->text(), QStringLiteral("&Close"));
    EXPECT_FALSE(form.btnPrevStep()->isEnabled());
    EXPECT_FALSE(form.btnStartImport()->isEnabled());
    // The shoe sizes went into the company field, so '38' and '37' are Ada and Grace; Alan's 44
    // was skipped. The join over T_InfoFolder also proves that both records were filed in the
    // chosen group.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact c JOIN T_InfoFolder f ON f.C_InfoID = c.C_ID AND "
                                   "f.C_InfoTypeID = 1 WHERE f.C_FolderID = %1 AND c.C_Company IN ('38', '37')")
                    .arg(group)),
              2);
    form.actCancelExecute();
    EXPECT_EQ(form.result(), int(mrOk)) << "Close ends the dialog with success";

    // the pair the user made is learned, and applies to the next file
    ASSERT_TRUE(QFileInfo::exists(RuleFile(ContactKind)));
    // The new form gets a file with the same headings. "Shoe size" now comes up mapped to the
    // company without an edit, which can only come from the rule file.
    TImportForm& again = ReadyToImport(group);
    EXPECT_EQ(RowTargets(again).value(1), company);
}

// The two columns end up with swapped roles, one edited through the menu and one through the
// target list, to show that the import follows the edited rows and not the mapping first proposed.
TEST_F(ImportFrmTest, TheImportWritesTheMappingAsTheListShowsItAfterTheUsersEdits)
{
    const int32_t group = NewFolder(QStringLiteral("Moved"), NullID, ContactKind);
    TImportForm& form = ReadyToImport(group);
    form.actPrevStepExecute();
    ASSERT_EQ(form.CurrStep(), TImportStep::isFieldMapping);
    const QString fullName = CaptionOf(form, QStringLiteral("C_FullName"));
    const QString jobTitle = CaptionOf(form, QStringLiteral("C_JobTitle"));
    ASSERT_FALSE(jobTitle.isEmpty());
    ASSERT_EQ(RowTargets(form), (QStringList{fullName, QString()}));
    // the proposed name column goes to the job title through the menu, the
    // second column becomes the name through the target list
    SelectRow(form, 0);
    emit form.pmFieldMapping()->aboutToShow();
    for (QAction* item : form.pmFieldMapping()->actions())
        if (item->text() == jobTitle)
            item->trigger();
    // Row 0 has given up the full name by now, so row 1 can take it without two columns sharing a
    // target.
    SelectRow(form, 1);
    const int index = form.cbTargetFieldList()->findText(fullName);
    ASSERT_GT(index, 0);
    form.cbTargetFieldList()->setCurrentIndex(index);
    emit form.cbTargetFieldList()->activated(index);
    EXPECT_EQ(RowTargets(form), (QStringList{jobTitle, fullName}));
    form.actNextStepExecute();
    form.actStartImportExecute();
    EXPECT_EQ(form.ImportedCount(), 3);
    // The record "Ada Lovelace,38" must be stored with the job title "Ada Lovelace" and the full
    // name "38", so the query looks a contact up by the number and expects the person's name back.
    const QString inGroup =
        QStringLiteral("SELECT c.C_JobTitle FROM T_Contact c JOIN T_InfoFolder f ON f.C_InfoID = "
                       "c.C_ID AND f.C_InfoTypeID = 1 WHERE f.C_FolderID = %1 AND c.C_FullName = '%2'");
    EXPECT_EQ(Scalar(inGroup.arg(group).arg(QStringLiteral("38"))).toString(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(Scalar(inGroup.arg(group).arg(QStringLiteral("44"))).toString(), QStringLiteral("Alan Turing"));
    EXPECT_EQ(Scalar(inGroup.arg(group).arg(QStringLiteral("37"))).toString(), QStringLiteral("Grace Hopper"));
}

TEST_F(ImportFrmTest, CancelAsksAndYesLeavesNoDataAndNoLearnedRules)
{
    const QList<int> answers{int(mrNo), int(mrYes)};
    for (int answer : answers) {
        SCOPED_TRACE(answer == int(mrYes) ? "Yes" : "No");
        // Both answers run in one test. Clearing the rules per turn makes sure that a file found
        // after Yes could not come from the run before it.
        RemoveRuleFiles();
        const int before = Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact"));
        TImportForm& form = ReadyToImport(NullID);
        Answer = static_cast<TModalResult>(answer);
        Messages.clear();
        // the cancel button is pressed while the run processes its events
        QTimer::singleShot(0, &form, [&form] {
            // The timer is set before the blocking start call and fires once the run processes
            // events. After No nothing is pending, so the second press asks again and two messages
            // are counted; after Yes the cancel is pending and the count stays at 1.
            form.actCancelExecute();
            form.actCancelExecute(); // a second press while a cancel is pending asks nothing
        });
        form.actStartImportExecute();
        EXPECT_EQ(Messages.value(0), TXoRSStore::Sole()->QueryAbortImport());
        const int added = Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact")) - before;
        if (answer == int(mrYes)) {
            EXPECT_EQ(Messages.size(), 1);
            EXPECT_EQ(form.result(), int(mrCancel));
            // The records inserted before the cancel took effect must be gone again, so the count
            // is back at its value before the run.
            EXPECT_EQ(added, 0);
            EXPECT_FALSE(QFileInfo::exists(RuleFile(ContactKind)));
        } else {
            EXPECT_EQ(Messages.size(), 2) << "No leaves no cancel pending: the second press asks again";
            EXPECT_EQ(form.ImportedCount(), 3);
            EXPECT_EQ(added, 3);
            EXPECT_EQ(form.btnCancel()->text(), QStringLiteral("&Close"));
        }
    }
}

} // namespace

TEST_F(ImportFrmTest, ValuesTheImportCouldNotReadAreToldWithTheirRecordAndColumn)
{
    TImportForm& form = Form(ContactKind, NullID);
    const QString name = CaptionOf(form, QStringLiteral("C_FullName"));
    const QString birthday = CaptionOf(form, QStringLiteral("C_Birthday"));
    ChosenFile = WriteFile(QStringLiteral("born.csv"), (name + u',' + birthday +
                                                        QStringLiteral("\r\nAda Lovelace,1990-03-15\r\n"
                                                                       "Alan Turing,someday\r\n"))
                                                           .toUtf8());
    form.actNextStepExecute();
    form.actNextStepExecute();
    ASSERT_EQ(form.CurrStep(), TImportStep::isImporting);
    form.actStartImportExecute();
    EXPECT_EQ(form.ImportedCount(), 2);
    TXoRSStore* t = TXoRSStore::Sole();
    EXPECT_EQ(form.lblPrompt()->text(), Format(t->ImportSuccessPromptFmt(), 2) + QLatin1Char('\n') +
                                            Format(t->ImportUnreadValuesFmt(), 1) + QLatin1Char('\n') +
                                            Format(t->ImportUnreadValueFmt(), 2, birthday, QStringLiteral("someday")));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_FullName = 'Ada Lovelace' AND "
                                   "CAST(C_Birthday AS DATE) = '1990-03-15'")),
              1);
}

TEST_F(ImportFrmTest, AnErrorOfTheImportStepIsReportedAndTheWizardCanRunAgain)
{
    // The data file refuses to commit the run while it holds a certain name.
    Exec({QStringLiteral("CREATE EXCEPTION E_ImportFormCommit 'commit refused'")});
    // The trigger acts at commit, so both inserts succeed and the failure comes at the end of the
    // run. Ada, a record with nothing wrong, has to be rolled back along with the other.
    Exec({QStringLiteral("CREATE TRIGGER TR_ImportFormCommit ON TRANSACTION COMMIT AS BEGIN "
                         "IF (EXISTS(SELECT 1 FROM T_Contact WHERE C_FullName = 'Refused Commit')) THEN "
                         "EXCEPTION E_ImportFormCommit; END")});
    TReportedErrors errors;
    // A reference to the live list, not a copy, so the check after the second run would also see
    // an error reported later.
    const QStringList& reported = errors.Messages;
    TImportForm& form = Form(ContactKind, NullID);
    const QString name = CaptionOf(form, QStringLiteral("C_FullName"));
    ChosenFile = WriteFile(QStringLiteral("refused.csv"),
                           (name + QStringLiteral("\r\nAda Lovelace\r\nRefused Commit\r\n")).toUtf8());
    form.actNextStepExecute();
    form.actNextStepExecute();
    ASSERT_EQ(form.CurrStep(), TImportStep::isImporting);

    // The error has to be caught and reported within the form; letting it out of the action would
    // fail here.
    EXPECT_NO_THROW(form.actStartImportExecute());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().contains(QStringLiteral("commit refused"))) << qPrintable(reported.first());
    // Nothing came in, nothing was learned, and the step stands as before.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_FullName IN ('Ada Lovelace', "
                                   "'Refused Commit')")),
              0);
    EXPECT_FALSE(QFileInfo::exists(RuleFile(ContactKind)));
    EXPECT_EQ(form.CurrStep(), TImportStep::isImporting);
    // A result of 0 means that the dialog was not ended by the error, so the window is still open
    // for another try.
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.btnStartImport()->isEnabled());
    EXPECT_TRUE(form.btnPrevStep()->isEnabled());
    EXPECT_EQ(form.btnCancel()->objectName(), QStringLiteral("btnCancel"));

    // Once the file takes the records, the same window imports them.
    Exec({QStringLiteral("DROP TRIGGER TR_ImportFormCommit")});
    // The same form starts again without going back a step, so file, mapping and group must have
    // survived the failed run. The count of reported errors staying at 1 shows that this run added
    // none.
    form.actStartImportExecute();
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(form.ImportedCount(), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_FullName IN ('Ada Lovelace', "
                                   "'Refused Commit')")),
              2);
}
