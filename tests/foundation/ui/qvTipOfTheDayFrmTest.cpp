// The Tip of the Day window over given tips and options: where it opens, how
// it steps and wraps, what it stores, and that only one exists.

#include "qvTipOfTheDayFrm.h"

#include "KeyboardWalk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Keeps the options in memory and lists each index written through the interface in Stored. A test
// that sets Index directly leaves no entry, so it can tell what the form wrote from what was there
// before.
class TFakeTipsOptions : public ITipsOptions {
public:
    int32_t GetCurrTipIndex() override { return Index; }
    void SetCurrTipIndex(int32_t AValue) override
    {
        Index = AValue;
        Stored << AValue;
    }
    bool GetShowTipsAtStartup() override { return ShowAtStartup; }
    void SetShowTipsAtStartup(bool AValue) override { ShowAtStartup = AValue; }

    int32_t Index = 0;
    QList<int32_t> Stored;
    bool ShowAtStartup = true;
};

// The texts count from 1 and the stored index from 0, so index 2 belongs to "Tip 3".
TStringDynArray Tips(int ACount)
{
    TStringDynArray tips;
    for (int i = 1; i <= ACount; ++i)
        tips << QStringLiteral("Tip %1").arg(i);
    return tips;
}

// The form is reached through static calls and holds on to the options it was given, so it must be
// gone before FOptions is. TearDown frees it after each test, also when an assertion ended the
// test early, and the next test starts without a form.
class qvTipOfTheDayFrmTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TTipOfTheDayForm::FreeForm();
        EXPECT_EQ(TTipOfTheDayForm::GetForm(), nullptr);
    }
    // The callback takes the count by value, because the form may ask for its tips again after
    // Open has returned.
    TTipOfTheDayForm* Open(int ATipCount)
    {
        TTipOfTheDayForm::Execute(&FOptions, nullptr, [ATipCount] { return Tips(ATipCount); });
        return TTipOfTheDayForm::GetForm();
    }
    TFakeTipsOptions FOptions;
};

} // namespace

TEST_F(qvTipOfTheDayFrmTest, OpensOnTheStoredTipKeptWithinTheTips)
{
    // Index 7 is past three tips, so the form opens on the last one, index 2, and writes that back
    // once.
    FOptions.Index = 7;
    TTipOfTheDayForm* form = Open(3);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tip of the Day"));
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Tip 3"));
    EXPECT_EQ(FOptions.Index, 2);
    EXPECT_EQ(FOptions.Stored, QList<int32_t>{2});
    EXPECT_TRUE(form->actNextTip()->isEnabled());
    EXPECT_TRUE(form->btnPreviousTip()->isEnabled());
    EXPECT_TRUE(form->cbShowTipsAtStartup()->isChecked());
    EXPECT_EQ(form->btnNextTip()->text(), QStringLiteral("&Next Tip"));

    // an index within the tips is not stored again
    TTipOfTheDayForm::FreeForm();
    FOptions.Stored.clear();
    FOptions.Index = 1;
    form = Open(3);
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Tip 2"));
    EXPECT_TRUE(FOptions.Stored.isEmpty());
}

TEST_F(qvTipOfTheDayFrmTest, NoLetterIsTakenTwice)
{
    TTipOfTheDayForm* form = Open(3);
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    // An empty list is the pass. The form is shown and made active first, as the walk works on a
    // live window.
    EXPECT_EQ(KeyboardWalk::WindowFaults(form), QStringList());
}

TEST_F(qvTipOfTheDayFrmTest, StepsForwardAndBackAndWrapsAtBothEnds)
{
    TTipOfTheDayForm* form = Open(3);
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Tip 1"));
    form->btnPreviousTip()->click();
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Tip 3"));
    EXPECT_EQ(FOptions.Index, 2);
    form->btnNextTip()->click();
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Tip 1"));
    EXPECT_EQ(FOptions.Index, 0);
    form->actNextTip()->trigger();
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Tip 2"));
    // The index goes 0, back to 2, on to 0 and on to 1. Each step is written as it happens, by the
    // buttons and the action alike, while opening at 0 wrote nothing.
    EXPECT_EQ(FOptions.Stored, (QList<int32_t>{2, 0, 1}));
}

TEST_F(qvTipOfTheDayFrmTest, WithoutTipsTheMemoIsEmptyAndTheStepsAreOff)
{
    // With no tips, the stored 4 fits nothing and falls back to 0.
    FOptions.Index = 4;
    TTipOfTheDayForm* form = Open(0);
    EXPECT_EQ(form->mmTip()->toPlainText(), QString());
    EXPECT_FALSE(form->actNextTip()->isEnabled());
    EXPECT_FALSE(form->actPreviousTip()->isEnabled());
    EXPECT_FALSE(form->btnNextTip()->isEnabled());
    EXPECT_FALSE(form->btnPreviousTip()->isEnabled());
    EXPECT_EQ(FOptions.Index, 0);
    // closing without tips moves nothing on
    FOptions.Stored.clear();
    // Closing normally moves the index on by one. With no tips there is nothing to move to, and
    // nothing may be written.
    TTipOfTheDayForm::FreeForm();
    EXPECT_TRUE(FOptions.Stored.isEmpty());
}

TEST_F(qvTipOfTheDayFrmTest, ClosingMovesOnSoThatTheNextShowingStartsWithANewTip)
{
    FOptions.Index = 2;
    // Closing deletes the form, so it is held by a QPointer, which turns null with it and leaves
    // no dangling address.
    QPointer<TTipOfTheDayForm> form = Open(5);
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Tip 3"));
    form->btnClose()->click();
    // The form is deleted later, through a posted event. Sending the DeferredDelete events here
    // carries that out at once, so that the checks below see the form gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(TTipOfTheDayForm::GetForm(), nullptr);
    // Closing on index 2 stores 3, and the next opening shows "Tip 4".
    EXPECT_EQ(FOptions.Index, 3);
    form = Open(5);
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Tip 4"));

    // closing on the last tip starts again with the first
    form->btnNextTip()->click();
    // One step on from index 3 is 4, the last of five tips, so closing there wraps to 0.
    form->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FOptions.Index, 0);
}

TEST_F(qvTipOfTheDayFrmTest, OneWindowOnlyAndTheCheckBoxIsStoredAtOnce)
{
    int fetches = 0;
    auto getTips = [&fetches] {
        ++fetches;
        return Tips(2);
    };
    TTipOfTheDayForm::Execute(&FOptions, nullptr, getTips);
    TTipOfTheDayForm* form = TTipOfTheDayForm::GetForm();
    ASSERT_NE(form, nullptr);
    // Moves off the first tip, so that a second Execute which started over would show "Tip 1" and
    // be noticed.
    form->btnNextTip()->click();
    TTipOfTheDayForm::Execute(&FOptions, nullptr, getTips);
    EXPECT_EQ(TTipOfTheDayForm::GetForm(), form);
    // The second Execute keeps the form and does not fetch the tips again.
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Tip 2"));
    int windows = 0;
    // Looks through the application's windows as well, since GetForm could not tell of a second
    // form it had lost track of.
    for (QWidget* widget : QApplication::topLevelWidgets())
        windows += qobject_cast<TTipOfTheDayForm*>(widget) ? 1 : 0;
    EXPECT_EQ(windows, 1);

    form->cbShowTipsAtStartup()->click();
    EXPECT_FALSE(FOptions.ShowAtStartup);
    form->cbShowTipsAtStartup()->click();
    EXPECT_TRUE(FOptions.ShowAtStartup);
}

TEST_F(qvTipOfTheDayFrmTest, ALanguageChangeFetchesTheTipsAgain)
{
    TStringDynArray tips = Tips(5);
    FOptions.Index = 4;
    // Captured by reference, unlike in Open: changing the variable below changes what the form
    // gets at its next fetch.
    TTipOfTheDayForm::Execute(&FOptions, nullptr, [&tips] { return tips; });
    TTipOfTheDayForm* form = TTipOfTheDayForm::GetForm();
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Tip 5"));
    tips = {QStringLiteral("Astuce 1"), QStringLiteral("Astuce 2")};
    form->AppLanguageChanged();
    EXPECT_EQ(form->mmTip()->toPlainText(), QStringLiteral("Astuce 2"));
    // Index 4 no longer fits the two new tips and is cut to 1, the last one.
    EXPECT_EQ(FOptions.Index, 1);
    EXPECT_EQ(form->Tips(), tips);
}
