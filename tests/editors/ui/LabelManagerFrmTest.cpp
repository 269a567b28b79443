// The label manager over a fresh fixture file: adding, deleting, renaming,
// recolouring and moving labels, the action states, and the database event
// that tells the other clients of the file to reload their labels.

#include "EventLabel.h"
#include "FixtureDataFile.h"
#include "LabelManagerFrm.h"
#include "RecordsRegistration.h"
#include "SelectLabelsFrm.h"
#include "ServedFixtureFileTest.h"
#include "TaskLabel.h"
#include "ViewsRegistration.h"
#include "ViewsTestSupport.h"
#include "XoDBFileTestSupport.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvFIBConnection.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both ends are included: Range(2, 12) gives eleven ids. The result is empty when the last is
// below the first.
TIntegerDynArray Range(int32_t AFirst, int32_t ALast)
{
    TIntegerDynArray result;
    for (int32_t i = AFirst; i <= ALast; ++i)
        result.append(i);
    return result;
}

// Answers message boxes (recording their texts) and the colour dialog.
class TAnswers : public TqvFunctionDialogAnswerer {
public:
    TAnswers()
    {
        OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = Yes ? mrYes : mrNo;
            // A box with a single button is a notice, not a question, so it is answered with OK
            // whatever Yes says.
            if (ARequest.Buttons.size() == 1)
                AResult = mrOk;
            return true;
        };
        OnCommonDialog = [this](TqvCommonDialog& ADialog, bool& AAccepted) {
            auto* colors = qobject_cast<TqvColorDialog*>(&ADialog);
            // Other common dialogs are left unanswered, so one that is opened by mistake isn't
            // taken for a colour choice.
            if (!colors)
                return false;
            colors->SetColor(Color);
            AAccepted = true;
            return true;
        };
    }
    QStringList Messages;
    bool Yes = true;
    TColor Color = clRed;
};

class LabelManagerFrmTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswers);
    }
    void TearDown() override
    {
        FScoped.reset();
        TViewsFileTest::TearDown();
    }
    // The label class decides between event and task labels, and with it which table the form
    // works on. The caller owns the form and has to destroy it within the test.
    std::unique_ptr<TLabelManagerForm> Open(TEventTaskLabelBaseClass AClass = TEventLabel::LabelClass())
    {
        return std::unique_ptr<TLabelManagerForm>(TqvBaseForm::Create<TLabelManagerForm>(nullptr, AClass));
    }
    // "deleted order name type colour" of a stored label.
    QString Row(int32_t AKey, const QString& ATable = QStringLiteral("T_EventLabel"))
    {
        // The fields are joined with blanks, and the tests pick them out by position: 0 deleted
        // flag, 1 order, 2 name, 3 type, 4 colour. This holds only for names without blanks.
        // COALESCE is needed because joining with a null name would make the whole row null.
        return Scalar(QStringLiteral("SELECT C_DeletedFlag || ' ' || C_Order || ' ' || COALESCE(C_Name, 'NULL') || "
                                     "' ' || C_LabelType || ' ' || C_Color FROM %1 WHERE C_ID = %2")
                          .arg(ATable)
                          .arg(AKey))
            .toString();
    }
    // Declared before FScoped, which points to it, so that it is destroyed after it.
    TAnswers FAnswers;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
};

TEST_F(LabelManagerFrmTest, NewLabelsTakeTheFirstFreeRowsAndSortLastOpenForTheirName)
{
    std::unique_ptr<TLabelManagerForm> form = Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Event Labels"));
    EXPECT_EQ(form->ListedLabelIDs(), Range(2, 12)) << "the None label is never listed";
    // The 50 rows exist from the start: eleven are listed, one is the None label, and the other 38
    // are marked deleted. Adding a label brings one of those back instead of inserting a row.
    EXPECT_EQ(form->LabelObjectCount(), 50) << "deleted rows are held too";
    EXPECT_FALSE(form->LabelObjectsModified());

    form->actAdd()->trigger();
    // The new label goes last by trading orders with the row that had the highest one: label 13
    // takes 50, and row 50 gets 13 in return.
    EXPECT_EQ(Row(13), QStringLiteral("0 50 Untitled -1 536870912"));
    EXPECT_EQ(Row(50), QStringLiteral("1 13 NULL -1 536870912"));
    ASSERT_NE(form->SelectedLabel(), nullptr);
    EXPECT_EQ(form->SelectedLabel()->Key(), 13);
    // The name editor of a Qt list is a child of its viewport, so finding a line edit there shows
    // that editing has begun.
    EXPECT_NE(form->lvLabels()->viewport()->findChild<QLineEdit*>(), nullptr) << "the name is typed over Untitled";
    EXPECT_EQ(form->ItemOfLabel(13)->text(), QStringLiteral("Untitled"));

    form->actAdd()->trigger();
    EXPECT_EQ(Row(14), QStringLiteral("0 50 Untitled -1 536870912"));
    // The same trade again: label 14 takes order 50 from label 13, which gets 14. Sorted by order,
    // 13 still comes before 14, as the list below expects.
    EXPECT_EQ(Row(13), QStringLiteral("0 14 Untitled -1 536870912"));
    TIntegerDynArray expected = Range(2, 12);
    expected << 13 << 14;
    EXPECT_EQ(form->ListedLabelIDs(), expected);
    EXPECT_TRUE(form->LabelObjectsModified());
    EXPECT_EQ(form->LabelObjectByID(13)->Order(), 14) << "the list follows the notifications";
}

TEST_F(LabelManagerFrmTest, DeletingAsksAndAddingReusesTheLowestDeletedRow)
{
    std::unique_ptr<TLabelManagerForm> form = Open(TTaskLabel::LabelClass());
    // The three additions bring back rows 13, 14 and 15.
    for (int i = 0; i < 3; ++i)
        form->actAdd()->trigger();
    // rename 14, so the reused row shows that its name is reset
    form->ItemOfLabel(14)->setText(QStringLiteral("Garden"));
    EXPECT_EQ(Row(14, QStringLiteral("T_TaskLabel")).section(QLatin1Char(' '), 2, 2), QStringLiteral("Garden"));

    FAnswers.Yes = false;
    form->SelectLabel(14);
    form->actDelete()->trigger();
    EXPECT_EQ(FAnswers.Messages.last(), QStringLiteral("Are you sure you want to delete 'Garden'?"));
    EXPECT_NE(form->ItemOfLabel(14), nullptr) << "No keeps the label";

    FAnswers.Yes = true;
    // Row 14 is deleted before row 3, so taking the last deleted row and taking the lowest one
    // would give different results for the next addition.
    for (int32_t id : {14, 3}) {
        form->SelectLabel(id);
        form->actDelete()->trigger();
        EXPECT_EQ(form->ItemOfLabel(id), nullptr) << id;
        // Deleting marks the row and keeps it in the table; the flag is the first character of
        // Row.
        EXPECT_TRUE(Row(id, QStringLiteral("T_TaskLabel")).startsWith(QLatin1Char('1'))) << id;
    }
    form->actAdd()->trigger();
    EXPECT_EQ(form->SelectedLabel()->Key(), 3) << "the lowest deleted row, not the last deleted one";
    // Row 3 held a built-in label. On reuse its name, type and colour are all set to those of a
    // new label, so nothing of the old one shows through.
    EXPECT_EQ(Row(3, QStringLiteral("T_TaskLabel")).section(QLatin1Char(' '), 2), QStringLiteral("Untitled -1 536870912"));
    EXPECT_EQ(form->ListedLabelIDs().last(), 3) << "placed last";
}

TEST_F(LabelManagerFrmTest, TheActionStatesFollowTheSelection)
{
    // Color stands for both recolouring and renaming, which are enabled together. Up is off for
    // the first listed label, 2, and Down for the last one, 12. Labels 9, 10 and 12 can't be
    // deleted among the event labels, while 9 and 12 can among the task labels, so the rule
    // depends on the kind and not on the id alone.
    struct TCase {
        TEventTaskLabelBaseClass Kind;
        int32_t Selected; // NullID: none
        bool Delete, Color, Up, Down;
    } cases[] = {
        {TEventLabel::LabelClass(), NullID, false, false, false, false},
        {TEventLabel::LabelClass(), 2, true, true, false, true},
        {TEventLabel::LabelClass(), 9, false, true, true, true},   // Birthday
        {TEventLabel::LabelClass(), 10, false, true, true, true},  // Anniversary
        {TEventLabel::LabelClass(), 12, false, true, true, false}, // Holiday, last
        {TEventLabel::LabelClass(), 11, true, true, true, true},
        {TTaskLabel::LabelClass(), 9, true, true, true, true},
        {TTaskLabel::LabelClass(), 12, true, true, true, false},
    };
    for (const TCase& each : cases) {
        std::unique_ptr<TLabelManagerForm> form = Open(each.Kind);
        form->SelectLabel(each.Selected);
        const QString name = QStringLiteral("%1 %2").arg(each.Kind->GetTableName()).arg(each.Selected);
        EXPECT_TRUE(form->actAdd()->isEnabled()) << name.toStdString();
        EXPECT_EQ(form->actDelete()->isEnabled(), each.Delete) << name.toStdString();
        EXPECT_EQ(form->actChangeColor()->isEnabled(), each.Color) << name.toStdString();
        EXPECT_EQ(form->actChangeName()->isEnabled(), each.Color) << name.toStdString();
        EXPECT_EQ(form->actMoveUp()->isEnabled(), each.Up) << name.toStdString();
        EXPECT_EQ(form->actMoveDown()->isEnabled(), each.Down) << name.toStdString();
    }
}

TEST_F(LabelManagerFrmTest, EndingACaptionEditStoresOnlyARealChange)
{
    std::unique_ptr<TLabelManagerForm> form = Open();
    form->actAdd()->trigger(); // 13, a user label
    // Written directly to the table, past the form that is already open. A second form is opened
    // afterwards so that it reads 'Own' for label 7.
    Exec({QStringLiteral("UPDATE T_EventLabel SET C_Name = 'Own' WHERE C_ID = 7")});
    std::unique_ptr<TLabelManagerForm> fresh = Open();
    struct TCase {
        int32_t ID;
        QString Typed;
        QString Stored;  // C_Name afterwards
        QString Caption; // the item afterwards
        bool Refused;
    } cases[] = {
        {3, QStringLiteral("  Work "), QStringLiteral("Work"), QStringLiteral("Work"), false},
        {4, QStringLiteral("Personal"), QStringLiteral("NULL"), QStringLiteral("Personal"), false},
        {5, QStringLiteral("vacation"), QStringLiteral("vacation"), QStringLiteral("vacation"), false},
        {13, QStringLiteral("   "), QStringLiteral("Untitled"), QStringLiteral("Untitled"), true},
        {13, QStringLiteral(""), QStringLiteral("Untitled"), QStringLiteral("Untitled"), true},
        // an emptied built-in label follows the language again
        {7, QStringLiteral(" "), QString(), QStringLiteral("Travel Required"), false},
    };
    for (const TCase& each : cases) {
        FAnswers.Messages.clear();
        // Setting the text makes the list report a changed item, just as the end of typing does,
        // so no editor has to be opened.
        fresh->ItemOfLabel(each.ID)->setText(each.Typed);
        // COALESCE keeps two cases apart: a name that was never stored reads as "NULL", an emptied
        // one as an empty string.
        const QString stored = Scalar(QStringLiteral("SELECT COALESCE(C_Name, 'NULL') FROM T_EventLabel WHERE C_ID = %1")
                                          .arg(each.ID))
                                   .toString();
        EXPECT_EQ(stored, each.Stored) << each.ID << " " << each.Typed.toStdString();
        EXPECT_EQ(fresh->ItemOfLabel(each.ID)->text(), each.Caption) << each.ID;
        EXPECT_EQ(FAnswers.Messages.size(), each.Refused ? 1 : 0) << each.ID;
    }
    EXPECT_EQ(FAnswers.Messages.size(), 0);
}

TEST_F(LabelManagerFrmTest, ColourAndMovesChangeTheStoredLabelsAndTheList)
{
    std::unique_ptr<TLabelManagerForm> form = Open();
    form->SelectLabel(4);
    FAnswers.Color = clRed;
    form->actChangeColor()->trigger();
    EXPECT_EQ(Row(4).section(QLatin1Char(' '), 4), QString::number(clRed));

    form->actMoveUp()->trigger();
    // Moving up trades places with the neighbour above: 2, 3, 4 becomes 2, 4, 3, and the stored
    // order of label 4 goes from 4 to 3.
    EXPECT_EQ(form->ListedLabelIDs().mid(0, 3), (TIntegerDynArray{2, 4, 3}));
    EXPECT_EQ(form->SelectedLabel()->Key(), 4) << "the selection stays on the moved label";
    EXPECT_EQ(Row(4).section(QLatin1Char(' '), 1, 1), QStringLiteral("3"));
    form->actMoveUp()->trigger();
    EXPECT_EQ(form->ListedLabelIDs().mid(0, 3), (TIntegerDynArray{4, 2, 3}));
    // Label 4 is now the first in the list, so the action has been updated after the move without
    // a new selection.
    EXPECT_FALSE(form->actMoveUp()->isEnabled());
    form->SelectLabel(12);
    form->actMoveDown()->trigger(); // disabled on the last item: nothing moves
    EXPECT_EQ(form->ListedLabelIDs().last(), 12);
}

TEST_F(LabelManagerFrmTest, SelectLabelsPreselectsTheGivenIdsAndAnswersTheChosenOnes)
{
    TIntegerDynArray ids{1, 3, 5};
    // The fixture's answerer has no function for modal forms, so it is withdrawn and replaced by
    // the local one.
    FScoped.reset();
    TqvFunctionDialogAnswerer answerer;
    TIntegerDynArray preselected;
    answerer.OnModalForm = [&preselected](QDialog& AForm, TModalResult& AResult) {
        auto* form = qobject_cast<TSelectLabelsForm*>(&AForm);
        preselected = form->SelectedLabelIDs();
        // This dialog does list None, in the first row, unlike the manager. The row is therefore
        // the id less one here: row 0 is id 1 and row 11 is id 12.
        form->lvLabels()->item(0)->setSelected(false); // None
        form->lvLabels()->item(11)->setSelected(true); // Holiday
        AResult = mrOk;
        return true;
    };
    {
        TqvScopedDialogAnswerer scoped(&answerer);
        ASSERT_TRUE(TSelectLabelsForm::Execute(TEventLabel::LabelClass(), ids));
    }
    EXPECT_EQ(preselected, (TIntegerDynArray{1, 3, 5}));
    // The array is both input and result: 1 was deselected and 12 added, while 3 and 5 stay from
    // the preselection.
    EXPECT_EQ(ids, (TIntegerDynArray{3, 5, 12}));

    answerer.OnModalForm = [](QDialog&, TModalResult& AResult) {
        AResult = mrCancel;
        return true;
    };
    TqvScopedDialogAnswerer scoped(&answerer);
    EXPECT_FALSE(TSelectLabelsForm::Execute(TEventLabel::LabelClass(), ids));
    EXPECT_EQ(ids, (TIntegerDynArray{3, 5, 12})) << "Cancel leaves the ids";
}

// The program on a data file shared through a Firebird server the test
// starts; another client of the file, attached through the same server,
// listens for the label events.
class LabelManagerEventTest : public TServedFixtureFileTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside a called function returns from that function alone. The macro
        // passes it on, so the file is not opened on a server that failed to start.
        ASSERT_NO_FATAL_FAILURE(TServedFixtureFileTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(FServed->OpenAsAdmin());
    }
    // A connection of its own, so that the events travel through the server as they do to another
    // program. The caller closes it.
    std::unique_ptr<TqvFIBConnection> Attach()
    {
        auto result = std::make_unique<TqvFIBConnection>(true);
        result->Open(FServed->DataSource(), QStringLiteral("SYSDBA"), TServedFileScope::AdminPassword, false);
        return result;
    }
    // Keeps the event loop running while it waits, since the handlers may need it to be called; a
    // plain sleep would hold them back. It gives up with false after 20 seconds, and the condition
    // is checked once more before that.
    template <class F> static bool WaitFor(F&& ACondition)
    {
        QDeadlineTimer deadline(20000);
        while (!ACondition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

TEST_F(LabelManagerEventTest, ClosingPostsTheKindsEventOnlyAfterAChange)
{
    std::unique_ptr<TqvFIBConnection> other = Attach();
    std::shared_ptr<IDBEventAlerter> alerter = other->EventAlerter();
    int eventLabel = 0, taskLabel = 0, probes = 0;
    // The handlers are kept in variables because unregistering at the end needs the same ones.
    // They capture the counters by reference.
    const TMethod onEvent = TMethod::Make<void()>(this, &eventLabel, [&eventLabel] { ++eventLabel; });
    const TMethod onTask = TMethod::Make<void()>(this, &taskLabel, [&taskLabel] { ++taskLabel; });
    const TMethod onProbe = TMethod::Make<void()>(this, &probes, [&probes] { ++probes; });
    alerter->RegisterEvents({QStringLiteral("EventLabel")}, onEvent);
    alerter->RegisterEvents({QStringLiteral("TaskLabel")}, onTask);
    alerter->RegisterEvents({QStringLiteral("Probe")}, onProbe);
    // a probe comes back once the registrations are answered
    auto probe = [&] {
        // The count is taken before posting, so an earlier probe can't be mistaken for this one.
        // Firebird delivers a posted event when its transaction commits, which is why the block
        // runs in a transaction of its own.
        const int before = probes;
        DBFile().Conn()->ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Probe'; END"));
        return WaitFor([&] { return probes > before; });
    };
    ASSERT_TRUE(WaitFor([&] { return probe(); }));

    TqvFunctionDialogAnswerer answers;
    TqvScopedDialogAnswerer scoped(&answers);
    {
        std::unique_ptr<TLabelManagerForm> form(
            TqvBaseForm::Create<TLabelManagerForm>(nullptr, TEventLabel::LabelClass()));
        // Selecting a label is no change. The form is destroyed at the end of the block, and that
        // is the close this test is about.
        form->SelectLabel(3);
    }
    // The probe is posted after the close, so once it is back a label event from the close should
    // have arrived too. Without it a count of 0 could just mean that the event was still on its
    // way.
    ASSERT_TRUE(probe());
    EXPECT_EQ(eventLabel, 0) << "an unchanged run posts nothing";

    {
        std::unique_ptr<TLabelManagerForm> form(
            TqvBaseForm::Create<TLabelManagerForm>(nullptr, TEventLabel::LabelClass()));
        form->ItemOfLabel(3)->setText(QStringLiteral("Work"));
    }
    // First wait for the event, then send a probe, so that a second, unwanted event would have
    // time to show up before the count is compared with 1.
    ASSERT_TRUE(WaitFor([&] { return eventLabel > 0; }));
    ASSERT_TRUE(probe());
    EXPECT_EQ(eventLabel, 1);
    EXPECT_EQ(taskLabel, 0);
    // The handlers refer to the counters of this function, so they are taken off before those go
    // out of scope and before the connection is closed.
    alerter->UnregisterEvents({QStringLiteral("EventLabel")}, onEvent);
    alerter->UnregisterEvents({QStringLiteral("TaskLabel")}, onTask);
    alerter->UnregisterEvents({QStringLiteral("Probe")}, onProbe);
    other->Close();
}

} // namespace
