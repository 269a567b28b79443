/*
 * Checks how an error that was caught and not passed on is reported: a warning in the log and a
 * call to an installed shower. TLogCapture takes in the log lines of the category by replacing
 * Qt's message handler, and TRecordingShower takes in what would be shown. Both put back what they
 * replaced when they are destroyed, so they have to be nested like scopes. ReportWhileHandling
 * supplies the situation the report is made for, a call from inside a catch block.
 */
#include "qvErrorReport.h"

#include "Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The log lines of the handled-errors category while it lives; other lines go
// on to the handler that was installed before.
class TLogCapture {
public:
    TLogCapture()
    {
        // Set before the handler goes in and cleared after it is out again, so a message arriving
        // in between finds its capture.
        Current() = this;
        FPrevious = qInstallMessageHandler(&TLogCapture::Handle);
    }
    ~TLogCapture()
    {
        qInstallMessageHandler(FPrevious);
        Current() = nullptr;
    }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    QStringList Lines;
    QList<QtMsgType> Types;

private:
    // Qt's message handler is a plain function pointer and carries no object, so the capture is
    // reached through this static. It holds one capture at a time.
    static TLogCapture*& Current()
    {
        static TLogCapture* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType AType, const QMessageLogContext& AContext, const QString& AText)
    {
        TLogCapture* capture = Current();
        // The category may be null, hence the test before it. QByteArray compares the characters,
        // not the pointers.
        if (capture && AContext.category && QByteArray(AContext.category) == "pim.errors") {
            capture->Lines << AText;
            capture->Types << AType;
            return;
        }
        if (capture && capture->FPrevious)
            capture->FPrevious(AType, AContext, AText);
    }

    QtMessageHandler FPrevious = nullptr;
};

// Installs a shower that records what it is given, and puts the one before back.
class TRecordingShower {
public:
    TRecordingShower()
    {
        FPrevious = SetHandledErrorShower([this](const QString& AWhere, const QString& AMessage) {
            Shown << AWhere + QStringLiteral(" | ") + AMessage;
        });
    }
    ~TRecordingShower() { SetHandledErrorShower(FPrevious); }
    TRecordingShower(const TRecordingShower&) = delete;
    TRecordingShower& operator=(const TRecordingShower&) = delete;

    QStringList Shown;

private:
    THandledErrorShower FPrevious;
};

void ReportWhileHandling(const QString& AWhere, const std::function<void()>& AThrow)
{
    try {
        AThrow();
    } catch (...) {
        // No exception is passed along, so the report has to find the one being handled; this
        // works only inside the catch block.
        ReportHandledError(AWhere);
    }
}

} // namespace

TEST(HandledErrors, AreLoggedAndShownWithTheActionAndTheMessage)
{
    struct TCase {
        const char* Name;
        std::function<void()> Throw;
        QString Message;
    };
    // The last case throws an int, which carries no message, so "unknown error" stands in.
    const QList<TCase> cases = {
        {"exception of the system", [] { throw EInOutError(QStringLiteral("The disk is full")); },
         QStringLiteral("The disk is full")},
        {"standard exception", [] { throw std::runtime_error("bad state"); }, QStringLiteral("bad state")},
        {"anything else", [] { throw 42; }, QStringLiteral("unknown error")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogCapture log;
        TRecordingShower shower;
        ReportWhileHandling(QStringLiteral("closing the data file"), c.Throw);
        EXPECT_EQ(shower.Shown, QStringList{QStringLiteral("closing the data file | ") + c.Message});
        ASSERT_EQ(log.Lines.size(), 1);
        EXPECT_EQ(log.Types.value(0), QtWarningMsg);
        EXPECT_TRUE(log.Lines.value(0).contains(QStringLiteral("closing the data file")));
        EXPECT_TRUE(log.Lines.value(0).contains(c.Message));
    }
}

TEST(HandledErrors, AReportedErrorIsNeverRaisedAgain)
{
    TLogCapture log;
    // Without a shower the log line is the report.
    const THandledErrorShower before = SetHandledErrorShower(nullptr);
    EXPECT_NO_THROW(ReportWhileHandling(QStringLiteral("saving"), [] { throw Exception(QStringLiteral("lost")); }));
    EXPECT_EQ(log.Lines.size(), 1);

    // A shower that fails itself is logged too; nothing reaches the caller.
    SetHandledErrorShower([](const QString&, const QString&) { throw std::runtime_error("no window"); });
    EXPECT_NO_THROW(ReportWhileHandling(QStringLiteral("saving"), [] { throw Exception(QStringLiteral("lost")); }));
    // One line comes from the first report and two from the second: the error itself and the
    // failure of the shower.
    EXPECT_EQ(log.Lines.size(), 3);
    EXPECT_TRUE(log.Lines.value(2).contains(QStringLiteral("no window")));
    // The EXPECT checks above do not leave the test when they fail, so this line is reached and
    // later tests get their shower back.
    SetHandledErrorShower(before);
}

TEST(HandledErrors, TheShowerInstalledBeforeIsAnsweredAndCanBePutBack)
{
    TRecordingShower outer;
    {
        TRecordingShower inner;
        // An exception given as a pointer can be reported outside a catch block.
        ReportHandledError(QStringLiteral("inner"), std::make_exception_ptr(Exception(QStringLiteral("one"))));
        EXPECT_EQ(inner.Shown, QStringList{QStringLiteral("inner | one")});
    }
    ReportHandledError(QStringLiteral("outer"), std::make_exception_ptr(Exception(QStringLiteral("two"))));
    EXPECT_EQ(outer.Shown, QStringList{QStringLiteral("outer | two")});
    EXPECT_EQ(ErrorMessageOf(nullptr), QString());
}
