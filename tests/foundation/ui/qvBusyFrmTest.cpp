/*
 * Runs procedures inside the busy box and checks its progress bar, its text, its closing and what
 * is left behind afterwards. Show puts up the box, runs the procedure and returns when the work is
 * done, so a test records values inside the procedure and compares them after Show. Progress calls
 * are static and act on the box that Current returns, which is null once Show has returned or when
 * a predicate declines the box. Tests that open the box install an answerer first, so that its
 * work starts without delay.
 */
#include "Exception.h"
#include "UiTestSupport.h"
#include "qvBusyFrm.h"
#include "qvDialogAnswers.h"
#include "qvUIUtils.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Lets the box run through its real modal loop, with its start timer at 0 ms.
struct TRunAtOnce : TqvFunctionDialogAnswerer {
    TRunAtOnce()
    {
        OnModalForm = [](QDialog& AForm, TModalResult&) {
            if (auto* busy = qobject_cast<TqvBusyForm*>(&AForm))
                busy->tmr()->setInterval(0);
            // False means the form was not answered here, so AResult stays untouched; a dialog
            // that fails the cast above also keeps its own timing.
            return false;
        };
    }
};

// Gives -1 when there is no box, so that a missing box cannot pass for a bar at 0.
int BarPosition()
{
    return TqvBusyForm::Current() ? TqvBusyForm::Current()->pb()->value() : -1;
}

} // namespace

TEST(qvBusyForm, WithoutAPredicateOrOneThatAgreesTheProcedureRunsInTheBox)
{
    TRunAtOnce answerer;
    TqvScopedDialogAnswerer scope(&answerer);
    QList<int> positions;
    bool visible = false;
    TqvBusyForm::Show(nullptr, QStringLiteral("Deleting..."), [&] {
        visible = TqvBusyForm::Current() && TqvBusyForm::Current()->isVisible();
        EXPECT_EQ(TqvBusyForm::Current()->pb()->maximum(), 317);
        // The fraction of 317 is cut down, not rounded: 0.5 gives 158.5, shown as 158, and 0.999
        // gives 316.68, shown as 316.
        TqvBusyForm::UpdateProgress(0.5f);
        positions << BarPosition();
        TqvBusyForm::UpdateProgress(0.999f);
        positions << BarPosition();
        TqvBusyForm::UpdateProgress(0.0f);
        // The subtask takes the next half of the bar, starting from the 0 just set, so 0.5 within
        // it is 0.25 of the whole: 79.25, shown as 79.
        TqvBusyForm::StartSubTask(0.5f);
        TqvBusyForm::UpdateProgress(0.5f);
        positions << BarPosition();
        TqvBusyForm::EndSubTask();
        // Ending the subtask moves the base to the end of its share, so 0 now means the middle of
        // the bar, 158, and not its start.
        TqvBusyForm::UpdateProgress(0.0f);
        positions << BarPosition();
        TqvBusyForm::UpdateProgress(7.0f); // beyond the end stays on the bar
        positions << BarPosition();
    });
    EXPECT_TRUE(visible);
    EXPECT_EQ(positions, QList<int>({158, 316, 79, 158, 317}));
    EXPECT_EQ(TqvBusyForm::Current(), nullptr);
    EXPECT_EQ(TUIUtils::BusyDepth(), 0);
}

TEST(qvBusyForm, APredicateThatDeclinesRunsTheProcedureInlineAndProgressDoesNothing)
{
    bool ran = false;
    TqvBusyForm::Show(
        nullptr, QString(),
        [&] {
            ran = true;
            EXPECT_EQ(TqvBusyForm::Current(), nullptr);
            // Without a box these calls must do nothing, so a procedure can report progress
            // without knowing whether it runs in one.
            TqvBusyForm::StartSubTask(0.5f);
            TqvBusyForm::UpdateProgress(0.5f);
            TqvBusyForm::EndSubTask();
        },
        [] { return false; });
    EXPECT_TRUE(ran);
}

TEST(qvBusyForm, RunsAProcedurePerElementAndAdvancesTheBar)
{
    TRunAtOnce answerer;
    TqvScopedDialogAnswerer scope(&answerer);
    QStringList seen;
    QList<int> positions;
    TqvBusyForm::Show<QString>(nullptr, QStringLiteral("Copying"),
                               [&](const QString& AName) {
                                   seen << AName;
                                   positions << BarPosition();
                               },
                               {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(seen, QStringList({"a", "b", "c"}));
    // One and two thirds are 105.67 and 211.33, cut down as well.
    EXPECT_EQ(positions, QList<int>({0, 105, 211})); // before each element: thirds of 317
}

TEST(qvBusyForm, AnErrorClosesTheBoxAndReachesTheCallerOfShow)
{
    TRunAtOnce answerer;
    TqvScopedDialogAnswerer scope(&answerer);
    // A QPointer turns null when its object is deleted, so it can prove after the throw that the
    // box is gone; a plain pointer would dangle.
    QPointer<TqvBusyForm> box;
    try {
        TqvBusyForm::Show(nullptr, QStringLiteral("Working"), [&] {
            box = TqvBusyForm::Current();
            TqvBusyForm::UpdateProgress(0.3f);
            throw Exception(QStringLiteral("disk full"));
        });
        ADD_FAILURE() << "the error did not reach the caller";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("disk full"));
    }
    EXPECT_TRUE(box.isNull()); // freed
    EXPECT_EQ(TqvBusyForm::Current(), nullptr);
    EXPECT_EQ(TUIUtils::BusyDepth(), 0);
    EXPECT_EQ(ShowingModalWindow(), nullptr);
}

TEST(qvBusyForm, TheUserCannotCloseTheBoxWhileItWorks)
{
    TRunAtOnce answerer;
    TqvScopedDialogAnswerer scope(&answerer);
    bool stillOpen = false;
    TqvBusyForm::Show(nullptr, QString(), [&] {
        TqvBusyForm* box = TqvBusyForm::Current();
        box->close(); // the close command, Alt+F4
        SendKey(box, Qt::Key_F4, Qt::AltModifier);
        SendKey(box, Qt::Key_Escape);
        // Taken inside the procedure, because Show closes the box once the work ends.
        stillOpen = box->isVisible();
    });
    EXPECT_TRUE(stillOpen);
}

TEST(qvBusyForm, ShowsPleaseWaitOrTheTextCutToFit)
{
    TqvBusyForm plain(nullptr, QString(), nullptr);
    EXPECT_EQ(plain.lblInfo()->text(), QStringLiteral("Please wait..."));
    TqvBusyForm shortText(nullptr, QStringLiteral("Deleting 3 records..."), nullptr);
    EXPECT_EQ(shortText.lblInfo()->text(), QStringLiteral("Deleting 3 records..."));
    const QString longText = QStringLiteral("A very long explanation of what happens. ").repeated(20);
    TqvBusyForm cut(nullptr, longText, nullptr);
    EXPECT_TRUE(cut.lblInfo()->text().endsWith(QChar(0x2026)));
    EXPECT_LT(cut.lblInfo()->text().size(), longText.size());
    // chopped(1) drops the ellipsis and trimmed any space before it; what remains must be an
    // unchanged beginning of the 820 character text.
    EXPECT_TRUE(longText.startsWith(cut.lblInfo()->text().chopped(1).trimmed()));
}

TEST(qvBusyForm, AnInnerBoxHandsTheProgressBackToTheOuterOne)
{
    TRunAtOnce answerer;
    TqvScopedDialogAnswerer scope(&answerer);
    TqvBusyForm* outer = nullptr;
    TqvBusyForm* afterInner = nullptr;
    int outerPosition = -1;
    TqvBusyForm::Show(nullptr, QStringLiteral("outer"), [&] {
        outer = TqvBusyForm::Current();
        TqvBusyForm::Show(nullptr, QStringLiteral("inner"), [&] { EXPECT_NE(TqvBusyForm::Current(), outer); });
        afterInner = TqvBusyForm::Current();
        TqvBusyForm::UpdateProgress(0.5f);
        // Read while the outer box still exists; after Show its pointer is compared but not
        // dereferenced.
        outerPosition = outer->pb()->value();
    });
    EXPECT_EQ(afterInner, outer);
    EXPECT_EQ(outerPosition, 158);
}
