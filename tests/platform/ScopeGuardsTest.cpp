/*
 * Checks scope guards that make a closing or undo call when a block is left, both on a normal exit
 * and when an exception passes through. TPaired records its calls and can throw on closing, and
 * TPairedGuard ties the guard template to it. MessageOf turns the exception that leaves a block
 * into its text, while TReported collects the errors handed to the handled-error shower instead.
 * Read together, they tell which of two competing errors reaches the caller and which is only
 * reported.
 */
#include "ScopeGuards.h"

#include "Exception.h"
#include "qvErrorReport.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A pair whose closing call can be made to fail.
class TPaired {
public:
    void Open() { Calls << QStringLiteral("open"); }
    void Close()
    {
        // Recorded before the throw, so a close that fails still counts as a call.
        Calls << QStringLiteral("close");
        if (FailClose)
            throw EInvalidOperation(QStringLiteral("close failed"));
    }
    QStringList Calls;
    bool FailClose = false;
};

class TPairedGuard : public TScopedPair<TPaired, &TPaired::Open, &TPaired::Close> {
public:
    explicit TPairedGuard(TPaired* APaired) : TScopedPair(APaired, "closing the test pair") {}
};

// The errors ReportHandledError is given while it lives.
class TReported {
public:
    TReported()
    {
        // The lambda captures this, so the object must outlive its installation. The shower it
        // replaces is kept for the destructor to put back.
        FPrevious = SetHandledErrorShower([this](const QString& AWhere, const QString& AMessage) {
            Errors << AWhere + QStringLiteral(": ") + AMessage;
        });
    }
    ~TReported() { SetHandledErrorShower(FPrevious); }
    QStringList Errors;

private:
    THandledErrorShower FPrevious;
};

// Answers a null string when AProc throws nothing. An exception not derived from Exception passes
// through and fails the test.
QString MessageOf(const std::function<void()>& AProc)
{
    try {
        AProc();
    } catch (const Exception& E) {
        return E.Message();
    }
    return QString();
}

TEST(ScopeGuardsTest, ThePairIsClosedOnceOnEveryWayOut)
{
    TPaired paired;
    {
        TPairedGuard guard(&paired);
    }
    EXPECT_EQ(paired.Calls, (QStringList{"open", "close"}));

    paired.Calls.clear();
    {
        TPairedGuard guard(&paired);
        guard.End();
        EXPECT_EQ(paired.Calls, (QStringList{"open", "close"})) << "End closes at once";
    }
    EXPECT_EQ(paired.Calls, (QStringList{"open", "close"})) << "and the scope's end does nothing more";

    paired.Calls.clear();
    EXPECT_EQ(MessageOf([&] {
                  // The guard is destroyed while the stack unwinds, before MessageOf catches, so
                  // the close is already recorded when the calls are compared.
                  TPairedGuard guard(&paired);
                  throw EInvalidOperation(QStringLiteral("body failed"));
              }),
              QStringLiteral("body failed"));
    EXPECT_EQ(paired.Calls, (QStringList{"open", "close"}));

    // no object: nothing is called
    {
        TPairedGuard guard(nullptr);
    }
}

TEST(ScopeGuardsTest, AFailingCloseRaisesOnANormalExitAndIsReportedBehindTheFirstError)
{
    TReported reported;
    TPaired paired;
    paired.FailClose = true;
    // With no other error under way the guard's destructor itself lets the close error out. That
    // needs a destructor that is not noexcept, as an exception leaving a noexcept one ends the
    // program.
    EXPECT_EQ(MessageOf([&] { TPairedGuard guard(&paired); }), QStringLiteral("close failed"));
    EXPECT_TRUE(reported.Errors.isEmpty());

    EXPECT_EQ(MessageOf([&] {
                  // A second exception leaving a destructor during unwinding would call
                  // std::terminate. The close error therefore goes to the shower, and "body
                  // failed" travels on.
                  TPairedGuard guard(&paired);
                  throw EInvalidOperation(QStringLiteral("body failed"));
              }),
              QStringLiteral("body failed"));
    EXPECT_EQ(reported.Errors, QStringList{QStringLiteral("closing the test pair: close failed")});

    // a guard made while an error is already on its way closes as on a normal exit
    reported.Errors.clear();
    try {
        throw EAbort();
    } catch (...) {
        // Inside the handler EAbort counts as caught, yet std::current_exception() still answers
        // it. A guard that judged by that would report the close error here instead of raising it.
        EXPECT_EQ(MessageOf([&] { TPairedGuard guard(&paired); }), QStringLiteral("close failed"));
    }
    EXPECT_TRUE(reported.Errors.isEmpty());
}

TEST(ScopeGuardsTest, TheClosingCallOfAPairWithoutAGuardRunsOnce)
{
    TReported reported;
    int closed = 0;
    {
        TClosingCall done([&] { ++closed; }, "closing");
        done.End();
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(MessageOf([&] {
                  // The count rises before the throw, so it goes from 1 to 2 although this closing
                  // call fails.
                  const TClosingCall done(
                      [&] {
                          ++closed;
                          throw EInvalidOperation(QStringLiteral("close failed"));
                      },
                      "closing");
                  throw EInvalidOperation(QStringLiteral("body failed"));
              }),
              QStringLiteral("body failed"));
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(reported.Errors, QStringList{QStringLiteral("closing: close failed")});
}

TEST(ScopeGuardsTest, TheUndoRunsOnlyWhenTheScopeIsLeftByAnError)
{
    TReported reported;
    int undone = 0;
    {
        const TUndoOnError undo([&] { ++undone; }, "undoing");
    }
    EXPECT_EQ(undone, 0) << "a normal exit keeps what the block did";

    EXPECT_EQ(MessageOf([&] {
                  const TUndoOnError undo([&] { ++undone; }, "undoing");
                  throw EInvalidOperation(QStringLiteral("body failed"));
              }),
              QStringLiteral("body failed"));
    EXPECT_EQ(undone, 1);
    EXPECT_TRUE(reported.Errors.isEmpty());

    // an undo that fails is reported; the block's error reaches the caller
    EXPECT_EQ(MessageOf([&] {
                  const TUndoOnError undo(
                      [&] {
                          ++undone;
                          throw EInvalidOperation(QStringLiteral("undo failed"));
                      },
                      "undoing");
                  throw EInvalidOperation(QStringLiteral("body failed"));
              }),
              QStringLiteral("body failed"));
    EXPECT_EQ(undone, 2);
    EXPECT_EQ(reported.Errors, QStringList{QStringLiteral("undoing: undo failed")});

    // made while another error is handled, it still undoes only on its own scope's error
    reported.Errors.clear();
    try {
        throw EAbort();
    } catch (...) {
        {
            const TUndoOnError undo([&] { ++undone; }, "undoing");
        }
        EXPECT_EQ(undone, 2);
    }
    // made in a destructor that runs while an error leaves, it undoes only on an error of its own scope
    struct TUnwinding {
        int& Undone;
        ~TUnwinding()
        {
            // This guard is made and destroyed while "body failed" is still uncaught, so the
            // number of uncaught exceptions is the same at both ends. Testing merely whether one
            // is under way would undo here by mistake; undone has to stay 2.
            const TUndoOnError undo([this] { ++Undone; }, "undoing");
        }
    };
    EXPECT_EQ(MessageOf([&] {
                  TUnwinding unwinding{undone};
                  throw EInvalidOperation(QStringLiteral("body failed"));
              }),
              QStringLiteral("body failed"));
    EXPECT_EQ(undone, 2);
}

} // namespace
