// The details and comment panes under a record list, on the fixture data file:
// which rows each field range shows, the rows every kind gets (the creator in
// a shared file, the user's own fields), the row-header width kept per kind,
// the bound comment editor, and values the grid refuses.

#include "Contact.h"
#include "CustomFields.h"
#include "DataSet.h"
#include "DataSetSource.h"
#include "DateTimeCore.h"
#include "FileOptions.h"
#include "FixtureDataFile.h"
#include "FormatDateTime.h"
#include "GeneralFileOptions.h"
#include "InfoAllFieldsFram.h"
#include "InfoCommentFram.h"
#include "MultiUserTestSupport.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "PriorityUtils.h"
#include "RecordsRegistration.h"
#include "StringList.h"
#include "Task.h"
#include "TaskAllFieldsFram.h"
#include "XoDBFileTestSupport.h"
#include "qvDBRichViewEdit.h"
#include "qvCompressedField.h"
#include "qvDialogAnswers.h"
#include "qvRichViewUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Builds small detail panes for tasks, notes and e-mail accounts, and checks what their grids show
// and accept against an open data file. A pane lists its own rows in its constructor, and binding
// it to null completes it with the rows that depend on the file. A test then binds a record and
// reads or writes cells by row name through the row model, so it sees what the grid would. Row
// widths and custom fields are held by shared singletons and must be set up before the pane that
// should use them is made. Records are declared before the panes bound to them, so the panes are
// destroyed first.
const QString General = QStringLiteral("grdAllFieldsGeneralCategory");
const QString Dates = QStringLiteral("grdAllFieldsDatesCategory");

// A task's details: its subject and priority, and a category of dates.
class TTaskPane : public TInfoAllFieldsFrame {
public:
    // Adds seven rows, two categories and five editors. Tests that look for added rows skip
    // exactly these with mid(7), so a row more or less here shifts them. An editor row is named
    // after its column with "grdAllFields" in front, as in grdAllFieldsC_Subject, while a category
    // carries the name it is given.
    explicit TTaskPane(QWidget* AOwner = nullptr) : TInfoAllFieldsFrame(AOwner)
    {
        AddCategoryRow(General, QStringLiteral("General"));
        AddEditorRow(QStringLiteral("C_Subject"), QStringLiteral("Subject"));
        AddEditorRow(QStringLiteral("C_Priority"), QStringLiteral("Priority"), TInfoFieldEditorKind::fekImageCombo);
        AddEditorRow(QStringLiteral("C_Location"), QStringLiteral("Place"));
        AddCategoryRow(Dates, QStringLiteral("Dates"));
        AddEditorRow(QStringLiteral("C_StartTime"), QStringLiteral("Start"), TInfoFieldEditorKind::fekDateTime);
        AddEditorRow(QStringLiteral("C_EndTime"), QStringLiteral("End"), TInfoFieldEditorKind::fekDateTime);
    }
    // Answers without an instance; the virtual method below forwards to it, so the two cannot
    // disagree.
    static TDomainClass ClassGetInfoClass() { return TTask::ClassType(); }
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};

class TNotePane : public TInfoAllFieldsFrame {
public:
    explicit TNotePane(QWidget* AOwner = nullptr) : TInfoAllFieldsFrame(AOwner)
    {
        AddEditorRow(QStringLiteral("C_Title"), QStringLiteral("Title"));
    }
    static TDomainClass ClassGetInfoClass() { return TNote::ClassType(); }
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};

// An e-mail account's details end with the incoming server's section.
class TEmailAccountPane : public TInfoAllFieldsFrame {
public:
    // The incoming server category is the landmark of this pane: custom fields are expected just
    // before it, not at the end as for tasks.
    explicit TEmailAccountPane(QWidget* AOwner = nullptr) : TInfoAllFieldsFrame(AOwner)
    {
        AddCategoryRow(General, QStringLiteral("General"));
        AddEditorRow(QStringLiteral("C_EmailAddress"), QStringLiteral("Address"));
        AddCategoryRow(QStringLiteral("grdAllFieldsIncomingServerCategory"), QStringLiteral("Incoming"));
        AddEditorRow(QStringLiteral("C_IncomingServer"), QStringLiteral("Server"));
    }
    static TDomainClass ClassGetInfoClass() { return TEmailAccount::ClassType(); }
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};

// A details frame that is not an all-fields pane.
class TPlainDetailsFrame : public TInfoDetailsFrame {
public:
    using TInfoDetailsFrame::TInfoDetailsFrame;
    // Names the same kind as TNotePane, so the frame differs from a note's pane in its base class
    // and not in what it is for.
    static TDomainClass ClassGetInfoClass() { return TNote::ClassType(); }
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
    void SetInfoObject(TInfoObject*) override {}
};

// The caller owns the pane, which has no parent widget. Custom fields and the creator row can be
// read from the rows as soon as this returns, with no record bound, so tests add their custom
// fields first.
template <class T> std::unique_ptr<T> MakePane()
{
    std::unique_ptr<T> pane(TqvBaseFrame::Create<T>(nullptr));
    pane->SetInfoObject(nullptr); // completes the pane
    return pane;
}

// Takes the rows from the pane's own list, hidden ones included, unlike ShownRows, which asks the
// grid.
QStringList RowNames(TInfoAllFieldsFrame& APane)
{
    QStringList names;
    for (int i = 0; i < APane.Rows().Count(); ++i)
        names << APane.Rows().Row(i).Name;
    return names;
}

// The names of the rows the grid shows, in order.
QStringList ShownRows(TInfoAllFieldsFrame& APane)
{
    QStringList names;
    TInfoFieldRowModel* model = APane.RowModel();
    for (int i = 0; i < APane.Rows().Count(); ++i) {
        // The rows are numbered straight through, but the view hides a row by its position under
        // its parent. The index turns the one into the other; passing i itself would ask about the
        // wrong row as soon as categories have children.
        const QModelIndex index = model->IndexOfRow(i);
        if (!APane.grdAllFields()->isRowHidden(index.row(), index.parent()))
            names << APane.Rows().Row(i).Name;
    }
    return names;
}

// Column 1 holds the value and column 0 the caption. The text comes from the model, so a hidden
// row can be read too. The name must exist, since IndexOfName gives -1 for an unknown one.
QString Value(TInfoAllFieldsFrame& APane, const QString& ARowName, int ARole = Qt::DisplayRole)
{
    return APane.RowModel()->IndexOfRow(APane.Rows().IndexOfName(ARowName), 1).data(ARole).toString();
}

// Writes through the model's setData, the way an editor in the grid hands over its value, so the
// pane's conversions and refusals apply. False means that the value was not taken.
bool SetValue(TInfoAllFieldsFrame& APane, const QString& ARowName, const QVariant& AValue)
{
    return APane.RowModel()->setData(APane.RowModel()->IndexOfRow(APane.Rows().IndexOfName(ARowName), 1), AValue);
}

// The fixture data file open, with the record model of the program.
class InfoPanesTest : public TXoDBFileTest {
protected:
    // The record classes are registered before the file is opened, and the fixture must be written
    // before that. The task is found by the lowest ID instead of a fixed number; it is the one
    // with the subject "Sample Task 1".
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
        MakeFixtureDataFile(path);
        DBFile().Open(path, QString());
        FTaskID = Scalar(QStringLiteral("SELECT MIN(C_ID) FROM T_Task")).toInt();
    }
    // The file may not be open if the set-up stopped early, so it is closed only when active, and
    // before the base class cleans up.
    void TearDown() override
    {
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        TXoDBFileTest::TearDown();
    }
    // Create returns a pointer to the general base type. Ownership is released and wrapped again
    // at once under the narrower type, so there is one owner throughout. The cast is unchecked and
    // holds because a TTask is a TInfoObject.
    TDomainObjectPtr<TInfoObject> LoadTask()
    {
        TDomainObjectPtr<> object = TTask::ClassType()->Create(FTaskID, false);
        return TDomainObjectPtr<TInfoObject>(static_cast<TInfoObject*>(object.release()));
    }
    int32_t FTaskID = 0;
};

TEST_F(InfoPanesTest, EachRangeShowsItsRowsAndACategoryOnlyWithAShownRow)
{
    TDomainObjectPtr<TInfoObject> task = LoadTask();
    // The fields can be set only once the record is in edit mode.
    task->EnsureEditMode();
    task->FieldByName(QStringLiteral("C_Priority")).SetAsInteger(static_cast<int>(TXoPriority::xopNormal));
    task->FieldByName(QStringLiteral("C_Location")).SetAsString(QString()); // only an empty text
    std::unique_ptr<TTaskPane> pane = MakePane<TTaskPane>();
    pane->SetInfoObject(task.get());

    const QString subject = QStringLiteral("grdAllFieldsC_Subject"),
                  priority = QStringLiteral("grdAllFieldsC_Priority"), place = QStringLiteral("grdAllFieldsC_Location"),
                  start = QStringLiteral("grdAllFieldsC_StartTime"), end = QStringLiteral("grdAllFieldsC_EndTime");
    EXPECT_EQ(ShownRows(*pane), QStringList({General, subject, priority, place, Dates, start, end}));
    EXPECT_EQ(Value(*pane, subject), QStringLiteral("Sample Task 1"));
    EXPECT_EQ(Value(*pane, priority), TPriorityUtils::GetPriorityName(2));

    pane->SetShowFieldRange(ShowFilledFields);
    // The Dates category goes as well, because neither of its rows is shown.
    EXPECT_EQ(ShownRows(*pane), QStringList({General, subject})); // normal priority, empty place, no dates
    pane->SetShowFieldRange(ShowEmptyFields);
    // General stays here on account of the empty place alone.
    EXPECT_EQ(ShownRows(*pane), QStringList({General, place, Dates, start, end})); // never the priority

    // a date shows its category again; a high priority is a filled field
    task->FieldByName(QStringLiteral("C_StartTime")).SetAsDateTime(EncodeDate(2026, 3, 5) + 0.5);
    // The record is changed while it is bound and the pane still shows empty fields only. The
    // priority row is hidden at this point, yet its new name can be read from the model without
    // binding again.
    task->FieldByName(QStringLiteral("C_Priority")).SetAsInteger(static_cast<int>(TXoPriority::xopHigh));
    EXPECT_EQ(Value(*pane, priority), TPriorityUtils::GetPriorityName(3));
    pane->SetShowFieldRange(ShowFilledFields);
    EXPECT_EQ(ShownRows(*pane), QStringList({General, subject, priority, Dates, start}));

    // the list of ranges, each with its number
    TStringList ranges;
    // This entry must be gone after the call: a list that was only appended to would count four,
    // not three.
    ranges.Add(QStringLiteral("left over"));
    pane->GetShowInfoFieldRangeTypes(ranges);
    ASSERT_EQ(ranges.Count(), 3);
    EXPECT_EQ(ranges[0], QStringLiteral("All Fields"));
    EXPECT_EQ(ranges[1], QStringLiteral("Filled Fields"));
    EXPECT_EQ(ranges[2], QStringLiteral("Empty Fields"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ranges.Objects(i), i);

    // unbound, the pane keeps its rows as they were
    pane->SetInfoObject(nullptr);
    // Binding null lets go of the data set but does not delete the task, which the test still
    // owns. The subject row is still found by name and its value reads as empty.
    EXPECT_EQ(pane->dsInfo()->DataSet(), nullptr);
    EXPECT_EQ(Value(*pane, subject), QString());
}

// The pane under a record list takes its record while the main window's
// painting is off for the page switch: it paints again with the window.
TEST_F(InfoPanesTest, APaneFilledInsideALockedWindowPaintsAgainWithTheWindow)
{
    TDomainObjectPtr<TInfoObject> task = LoadTask();
    QWidget window;
    // The window is the parent and deletes the pane, hence the plain pointer.
    auto* pane = TqvBaseFrame::Create<TTaskPane>(&window);
    pane->SetInfoObject(nullptr);
    // Qt passes this lock on to the children and lifts it with the window's, except for a child
    // that was switched off explicitly. A pane that read the state as off while filling and then
    // restored it would become such a child and stay blank after the window is unlocked.
    window.setUpdatesEnabled(false);
    pane->SetInfoObject(task.get());
    pane->SetShowFieldRange(ShowFilledFields);
    window.setUpdatesEnabled(true);
    EXPECT_TRUE(pane->grdAllFields()->updatesEnabled());
    // The viewport is a widget of its own with its own state, and the rows are painted there, so
    // the grid's state alone would not be enough.
    EXPECT_TRUE(pane->grdAllFields()->viewport()->updatesEnabled());
    pane->SetInfoObject(nullptr);
}

TEST_F(InfoPanesTest, TheRowHeaderWidthComesBackForTheNextPaneOfTheKind)
{
    // with none stored a pane fits its kind's captions
    const int defaultWidth = MakePane<TNotePane>()->RowHeaderWidth();
    // Measured before a width is stored for tasks, because the last check below needs the width
    // that fits the captions.
    const int taskDefaultWidth = MakePane<TTaskPane>()->RowHeaderWidth();
    {
        // The scope ends this pane before the next is made, so the width can only come back from
        // the stored options. It also differs from the notes' default, which would show if the
        // kinds shared one value.
        std::unique_ptr<TTaskPane> pane = MakePane<TTaskPane>();
        pane->SetRowHeaderWidth(defaultWidth + 57);
    }
    EXPECT_EQ(MakePane<TTaskPane>()->RowHeaderWidth(), defaultWidth + 57);
    EXPECT_EQ(MakePane<TNotePane>()->RowHeaderWidth(), defaultWidth); // another kind keeps its own

    // the grid keeps its minimum, and a stored width below it is not applied
    MakePane<TTaskPane>()->SetRowHeaderWidth(MinRowHeaderWidth - 4);
    // A width set through the pane is raised to the minimum before it is stored: four below it is
    // stored as the minimum itself.
    TGeneralFileOptions* options = TFileOptions::Sole()->GeneralFileOptionsObj();
    EXPECT_EQ(options->GetInfoViewVerticalGridRowHeaderWidth(TTask::ClassType()), MinRowHeaderWidth);
    EXPECT_EQ(MakePane<TTaskPane>()->RowHeaderWidth(), MinRowHeaderWidth);
    // Writing to the options directly passes by the pane's limit. A new pane then falls back to
    // the width that fits its captions, not to the minimum.
    options->SetInfoViewVerticalGridRowHeaderWidth(TTask::ClassType(), MinRowHeaderWidth - 1);
    EXPECT_EQ(MakePane<TTaskPane>()->RowHeaderWidth(), taskDefaultWidth);
}

// With no width stored for its kind, the pane's caption column shows every
// caption whole ("Last Modification Time" showed as "Last M...").
TEST_F(InfoPanesTest, WithNoStoredWidthEveryCaptionShowsWhole)
{
    // Zero stands for no stored width, so the pane has to measure its captions.
    TFileOptions::Sole()->GeneralFileOptionsObj()->SetInfoViewVerticalGridRowHeaderWidth(TTask::ClassType(), 0);
    TDomainObjectPtr<TInfoObject> task = LoadTask();
    std::unique_ptr<TTaskAllFieldsFrame> pane = MakePane<TTaskAllFieldsFrame>();
    pane->SetInfoObject(task.get());
    pane->resize(520, 400);
    // The item rectangles below come from the view's layout, so the pane is shown and its events
    // are handled first.
    pane->show();
    QApplication::processEvents();
    QTreeView* grid = pane->grdAllFields();
    // Qt's item views leave this margin on both sides of a text. With a metric of 2 it is 3, so a
    // caption 100 pixels wide needs a cell of at least 106.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    QStringList captions;
    // A std::function, since the lambda has to call itself for the children of each row.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& AParent) {
        for (int row = 0; row < grid->model()->rowCount(AParent); ++row) {
            const QModelIndex index = grid->model()->index(row, 0, AParent);
            // Skipping a hidden row skips its children with it, as the walk does not go down from
            // here.
            if (grid->isRowHidden(row, AParent))
                continue;
            const QString caption = index.data().toString();
            captions << caption;
            QFont font = grid->font();
            // A row may bring its own font, and a bolder one needs more room than the grid's font
            // would suggest.
            if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>())
                font = own.value<QFont>();
            // The rectangle of a nested row is narrower by its indentation, so a column as wide as
            // the longest caption can still cut it off. Each row is therefore measured where it
            // stands.
            EXPECT_GE(grid->visualRect(index).width(), QFontMetrics(font).horizontalAdvance(caption) + 2 * margin)
                << caption.toStdString();
            walk(index);
        }
    };
    walk(QModelIndex());
    // Without this the test would also pass on a walk that met no rows.
    EXPECT_TRUE(captions.contains(QStringLiteral("Last Modification Time"))) << captions.join('|').toStdString();
    pane->SetInfoObject(nullptr);
}

TEST_F(InfoPanesTest, OutsideASharedFileThereIsNoCreatorRow)
{
    std::unique_ptr<TTaskPane> pane = MakePane<TTaskPane>();
    EXPECT_EQ(pane->Rows().IndexOfName(QStringLiteral("grdAllFieldsC_Creator")), -1);
    EXPECT_EQ(pane->Rows().IndexOfName(QStringLiteral("grdAllFieldsC_Modifier")), -1);
    // Two categories and five editor rows, with nothing added.
    EXPECT_EQ(pane->Rows().Count(), 7);
}

TEST_F(InfoPanesTest, TheUsersFieldsFollowTheKindsRowsWithTheEditorOfTheirType)
{
    TCustomFieldManager* fields = TCustomFieldManager::Sole();
    // The first argument is the kind: 3 puts a field on tasks and 5 on notes. The note field added
    // last must not turn up in the task pane.
    ASSERT_TRUE(fields->Add(3, QStringLiteral("Due"), TCustomFieldType::ctfDate));
    // The column name is given by the manager, so it has to be asked for straight after each Add,
    // before the next field becomes the last one.
    const QString due = QStringLiteral("grdAllFields") + fields->GetLastAddedField()->DBFieldName();
    ASSERT_TRUE(fields->Add(3, QStringLiteral("Call at"), TCustomFieldType::ctfDateTime));
    const QString callAt = QStringLiteral("grdAllFields") + fields->GetLastAddedField()->DBFieldName();
    ASSERT_TRUE(fields->Add(3, QStringLiteral("Cost"), TCustomFieldType::cftNumber));
    const QString cost = QStringLiteral("grdAllFields") + fields->GetLastAddedField()->DBFieldName();
    ASSERT_TRUE(fields->Add(5, QStringLiteral("Of notes"), TCustomFieldType::cftText));

    TDomainObjectPtr<TInfoObject> task = LoadTask();
    std::unique_ptr<TTaskPane> pane = MakePane<TTaskPane>();
    pane->SetInfoObject(task.get());
    const QStringList names = RowNames(*pane);
    // Comparing everything after the seventh row also proves that the note field is absent and
    // that the fields keep the order in which they were added.
    EXPECT_EQ(names.mid(7), QStringList({due, callAt, cost}));
    EXPECT_EQ(pane->Rows().FindRow(due)->Caption, QStringLiteral("Due"));
    EXPECT_EQ(pane->Rows().FindRow(due)->EditorKind, TInfoFieldEditorKind::fekDate);
    EXPECT_EQ(pane->Rows().FindRow(callAt)->EditorKind, TInfoFieldEditorKind::fekDateTime);
    EXPECT_EQ(pane->Rows().FindRow(cost)->EditorKind, TInfoFieldEditorKind::fekNumber);
    EXPECT_TRUE(pane->Rows().FindRow(cost)->AlignLeft);

    // a date field neither saves nor shows a time; a date-time field does both
    const QDateTime typed(QDate(2026, 3, 5), QTime(14, 30));
    // Both fields get 14:30. As a fraction of a day that is about 0.604, which the date field must
    // drop and the date-time field must keep.
    ASSERT_TRUE(SetValue(*pane, due, typed));
    ASSERT_TRUE(SetValue(*pane, callAt, typed));
    TDataSet* row = pane->dsInfo()->DataSet();
    const QString dueColumn = pane->Rows().FindRow(due)->FieldName;
    EXPECT_EQ(row->FieldByName(dueColumn).AsDateTime(), EncodeDate(2026, 3, 5));
    EXPECT_EQ(Value(*pane, due), DateToStr(EncodeDate(2026, 3, 5)));
    EXPECT_EQ(row->FieldByName(pane->Rows().FindRow(callAt)->FieldName).AsDateTime(), QDateTimeToDateTime(typed));
    EXPECT_EQ(Value(*pane, callAt), FormatDateTime(QStringLiteral("ddddd t"), QDateTimeToDateTime(typed)));
    // a time stored by another way is not shown either
    row->FieldByName(dueColumn).SetAsDateTime(EncodeDate(2026, 3, 6) + 0.75);
    // Three quarters of a day is 18:00, set on the column past the pane, so here the display has
    // to leave out the time by itself.
    EXPECT_EQ(Value(*pane, due), DateToStr(EncodeDate(2026, 3, 6)));

    // a number that is not one is refused with a message, and the value stays
    ASSERT_TRUE(SetValue(*pane, cost, QStringLiteral("12.5")));
    QStringList messages;
    TqvFunctionDialogAnswerer answerer;
    // Answers the message box in place of a user, so the test does not wait on a dialog, and keeps
    // the text for the checks.
    answerer.OnMessageBox = [&](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        messages << ARequest.Text;
        AResult = mrOk;
        return true;
    };
    {
        // The answerer is in force for this block only. It and the message list are declared
        // outside, so they outlive the scope that uses them.
        TqvScopedDialogAnswerer scope(&answerer);
        EXPECT_FALSE(SetValue(*pane, cost, QStringLiteral("twelve")));
    }
    // Stops the test here if there was no message, since the next check reads the first one.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("'twelve' is not a valid value for Cost.")))
        << messages[0].toStdString();
    // The text "12.5" accepted earlier is held as a number, and the refused text has not touched
    // it.
    EXPECT_EQ(row->FieldByName(pane->Rows().FindRow(cost)->FieldName).AsFloat(), 12.5);
    EXPECT_EQ(Value(*pane, cost), QStringLiteral("12.5"));

    // read-only, the grid takes nothing
    pane->SetReadOnly(true);
    // A value that would be accepted otherwise, so the refusal is due to the read-only state
    // alone.
    EXPECT_FALSE(SetValue(*pane, cost, QStringLiteral("3")));
    EXPECT_FALSE(pane->RowModel()->flags(pane->RowModel()->IndexOfRow(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(InfoPanesTest, AnEmailAccountsExtraRowsComeBeforeItsIncomingServerSection)
{
    const int32_t kind = TInfoClassInfo::InfoTypeIDOfClassName(QStringLiteral("TEmailAccount"));
    ASSERT_TRUE(TCustomFieldManager::Sole()->Add(kind, QStringLiteral("Plan"), TCustomFieldType::cftText));
    const QString plan =
        QStringLiteral("grdAllFields") + TCustomFieldManager::Sole()->GetLastAddedField()->DBFieldName();
    ASSERT_TRUE(TCustomFieldManager::Sole()->Add(kind, QStringLiteral("Quota"), TCustomFieldType::cftNumber));
    const QString quota =
        QStringLiteral("grdAllFields") + TCustomFieldManager::Sole()->GetLastAddedField()->DBFieldName();
    std::unique_ptr<TEmailAccountPane> pane = MakePane<TEmailAccountPane>();
    // The two fields keep their order and stand between the address and the server's section.
    EXPECT_EQ(RowNames(*pane), QStringList({General, QStringLiteral("grdAllFieldsC_EmailAddress"), plan, quota,
                                            QStringLiteral("grdAllFieldsIncomingServerCategory"),
                                            QStringLiteral("grdAllFieldsC_IncomingServer")}));
}

TEST_F(InfoPanesTest, OnlyAllFieldsPanesAreAnsweredAsAllFieldsFrameClasses)
{
    // The registry outlives the test, so the classes found in it are kept and put back at the end.
    const TInfoDetailsFrameClass taskBefore = TInfoDetailsFrame::GetInfoDetailsFrameClass(TTask::ClassType());
    const TInfoDetailsFrameClass noteBefore = TInfoDetailsFrame::GetInfoDetailsFrameClass(TNote::ClassType());
    TInfoDetailsFrame::RegisterInfoDetailsFrame(TTask::ClassType(), TInfoDetailsFrameClassOf<TTaskPane>::Class());
    TInfoDetailsFrame::RegisterInfoDetailsFrame(TNote::ClassType(),
                                                TInfoDetailsFrameClassOf<TPlainDetailsFrame>::Class());
    // A registered class is answered only if it is an all-fields pane. The plain frame for notes
    // is registered too, but gives null.
    EXPECT_EQ(TInfoAllFieldsFrame::GetInfoAllFieldsFrameClass(TTask::ClassType()),
              TInfoDetailsFrameClassOf<TTaskPane>::Class());
    EXPECT_EQ(TInfoAllFieldsFrame::GetInfoAllFieldsFrameClass(TNote::ClassType()), nullptr);
    EXPECT_EQ(TInfoAllFieldsFrame::GetInfoAllFieldsFrameClass(TContact::ClassType()), nullptr);
    // Null means that the kind had no frame before, so it is unregistered rather than registered
    // with null.
    for (auto [infoClass, before] : {std::pair{TTask::ClassType(), taskBefore}, {TNote::ClassType(), noteBefore}}) {
        if (before)
            TInfoDetailsFrame::RegisterInfoDetailsFrame(infoClass, before);
        else
            TInfoDetailsFrame::UnRegisterInfoDetailsFrame(infoClass);
    }
}

TEST_F(InfoPanesTest, TheCommentPaneShowsTheRowsDocumentAndWritesItWhenTheRowIsPosted)
{
    TDomainObjectPtr<TInfoObject> task = LoadTask();
    TDataSet* row = task->DataHolder()->DataSet();
    // Declared before the pane, so that it outlives the editor bound to it.
    TDataSource source(row);
    std::unique_ptr<TInfoRichViewEditCommentFrame> pane(TqvBaseFrame::Create<TInfoRichViewEditCommentFrame>(nullptr));
    TqvDBRichViewEdit* editor = pane->edtComment();
    EXPECT_EQ(editor->objectName(), QStringLiteral("edtComment"));
    EXPECT_FALSE(editor->AdvancedEdit());
    pane->SetDataSource(&source);
    EXPECT_TRUE(editor->isReadOnly()); // no column yet
    pane->SetDataField(QStringLiteral("C_Comment"));
    // The editor takes text only once it has both a source and a column.
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_EQ(editor->toPlainText(), QString());

    editor->insertPlainText(QStringLiteral("Bring the slides"));
    // Typing alone puts the row into edit state; the document reaches the columns when the row is
    // posted.
    EXPECT_EQ(row->State(), TDataSetState::dsEdit);
    row->Post();
    EXPECT_EQ(TRichViewUtils::GetPlainText(*row, QStringLiteral("C_Comment"), true),
              QStringLiteral("Bring the slides"));
    // The post fills the plain-text column along with the document.
    EXPECT_EQ(row->FieldByName(QStringLiteral("C_CommentPlainText")).AsString(), QStringLiteral("Bring the slides"));

    // a document of a format the editor cannot read shows its plain text and
    // is not replaced
    const QByteArray old = QByteArrayLiteral("{\\rtf1 Old comment}");
    row->Edit();
    // The document and its plain text are both written to the row directly, past the editor. The
    // post then makes the bound editor show the row again.
    TCompressedField::LoadFromBytes(row->FieldByName(QStringLiteral("C_Comment")), old);
    row->FieldByName(QStringLiteral("C_CommentPlainText")).SetAsString(QStringLiteral("Old comment"));
    row->Post();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Old comment"));
    EXPECT_FALSE(editor->DocumentReadable());
    EXPECT_TRUE(editor->isReadOnly());
    // In a plain Qt text editor, read-only stops the user's keys but not a call like this one. The
    // editor has to refuse the text itself, or the next post could replace a document it never
    // read.
    editor->insertPlainText(QStringLiteral("typed over"));
    // Still browsing: the refused text has not even started an edit.
    EXPECT_EQ(row->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Old comment"));
    EXPECT_EQ(TCompressedField::SaveToBytes(row->FieldByName(QStringLiteral("C_Comment"))), old);

    // read-only by the page, even for a readable document
    row->Edit();
    // With the unreadable document gone the editor can be written to again. That has to be seen
    // first, so that the next read-only state comes from the page and not from the document.
    row->FieldByName(QStringLiteral("C_Comment")).Clear();
    row->Post();
    EXPECT_FALSE(editor->isReadOnly());
    pane->SetReadOnly(true);
    EXPECT_TRUE(editor->isReadOnly());

    std::unique_ptr<TInfoAdvancedRichViewEditCommentFrame> advanced(
        TqvBaseFrame::Create<TInfoAdvancedRichViewEditCommentFrame>(nullptr));
    EXPECT_TRUE(advanced->edtComment()->AdvancedEdit());
    EXPECT_FALSE(advanced->AllowSkin());
}

// A shared file, logged in as an ordinary user.
class InfoPanesNetworkTest : public TMultiUserFileTest {
protected:
    // The login comes last, after the base class has prepared the file and the record classes are
    // registered.
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        LoginAs(QStringLiteral("ALICE"));
    }
    void TearDown() override
    {
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        TMultiUserFileTest::TearDown();
    }
};

TEST_F(InfoPanesNetworkTest, ASharedFileShowsTheCreatorAndForTasksWhomTheyAreAssignedTo)
{
    ASSERT_TRUE(DBFile().NetworkMode());
    std::unique_ptr<TTaskPane> task = MakePane<TTaskPane>();
    // The file adds these after the pane's own seven rows, although the constructor names neither.
    EXPECT_EQ(RowNames(*task).mid(7),
              QStringList({QStringLiteral("grdAllFieldsC_Creator"), QStringLiteral("grdAllFieldsC_Modifier")}));
    const TInfoFieldRow* creator = task->Rows().FindRow(QStringLiteral("grdAllFieldsC_Creator"));
    EXPECT_EQ(creator->Caption, QStringLiteral("Creator"));
    EXPECT_EQ(creator->FieldName, QStringLiteral("C_Creator"));
    EXPECT_EQ(creator->EditorKind, TInfoFieldEditorKind::fekImageCombo);
    // Who created a record is shown but cannot be changed in the grid.
    EXPECT_FALSE(creator->Editable);
    EXPECT_TRUE(creator->AlignLeft);
    QList<int64_t> users;
    for (const TXoImageComboItem& item : creator->ComboItems.Items)
        users << item.Value;
    // 2 is the ID of the user logged in, so the list offers at least that user.
    EXPECT_TRUE(users.contains(2)) << "ALICE";
    const TInfoFieldRow* modifier = task->Rows().FindRow(QStringLiteral("grdAllFieldsC_Modifier"));
    EXPECT_EQ(modifier->Caption, QStringLiteral("Assigned To"));
    // Both rows choose from the same users.
    EXPECT_TRUE(modifier->ComboItems.Items == creator->ComboItems.Items);

    std::unique_ptr<TNotePane> note = MakePane<TNotePane>();
    // A note gets the creator but not the row for whom it is assigned to, which belongs to tasks.
    EXPECT_EQ(RowNames(*note),
              QStringList({QStringLiteral("grdAllFieldsC_Title"), QStringLiteral("grdAllFieldsC_Creator")}));
}

} // namespace
