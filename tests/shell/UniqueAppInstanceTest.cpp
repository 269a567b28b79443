// The single-instance channel within one process: the first instance holds the
// lock and listens, a later one finds the lock and sends its word, and the
// listening side acts on the two exact words only.

#include "TestSupport.h"
#include "qvUniqueAppInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Key = QStringLiteral("{0F4E8D2A-5B3C-4A61-9E7D-2C1B0A9F8E7D}");

class UniqueAppInstanceTest : public ::testing::Test {
protected:
    // A bound on every wait for a condition: generous, as a busy machine may
    // leave the process waiting; a wait ends as soon as its condition holds.
    static constexpr int WaitMs = 30000;

    void SetUp() override
    {
        TUniqueAppInstance::SetMessageHandler(
            [this](bool AQuitApp) { FWords << (AQuitApp ? QStringLiteral("quit") : QStringLiteral("activate")); });
        TUniqueAppInstance::SetReadTimeoutMs(200);
    }
    void TearDown() override { TUniqueAppInstance::FreeInstance(); }

    // Runs the event loop until ACondition holds; false when the time is up.
    static bool ProcessUntil(const std::function<bool()>& ACondition)
    {
        QDeadlineTimer deadline(WaitMs);
        while (!ACondition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // Runs the event loop until one more word arrived.
    bool ProcessUntilWord()
    {
        const qsizetype before = FWords.size();
        return ProcessUntil([&] { return FWords.size() > before; });
    }
    // Runs the calls queued so far on the main thread (the words the
    // listening side dispatches among them): a call queued now runs after them.
    static bool ProcessQueuedCalls()
    {
        QObject marker;
        bool ran = false;
        QMetaObject::invokeMethod(
            &marker, [&ran] { ran = true; }, Qt::QueuedConnection);
        return ProcessUntil([&] { return ran; });
    }
    // Sends raw bytes to the listening instance and keeps the connection open
    // until the listening side lets go of it: at a line end, past the longest
    // word, or at the read time limit (input with neither). Every word it
    // acted on is then dispatched once the queued calls ran.
    static void SendRaw(const QByteArray& ABytes)
    {
        QLocalSocket socket;
        socket.connectToServer(TUniqueAppInstance::ServerName(Key));
        ASSERT_TRUE(socket.waitForConnected(WaitMs));
        socket.write(ABytes);
        ASSERT_TRUE(ProcessUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }))
            << "the listening side kept the connection";
        ASSERT_TRUE(ProcessQueuedCalls());
    }

    QStringList FWords;
};

} // namespace

TEST_F(UniqueAppInstanceTest, ALaterInstanceFindsTheFirstAndSendsItsWord)
{
    EXPECT_FALSE(TUniqueAppInstance::Existed(Key, false, false));
    ASSERT_TRUE(TUniqueAppInstance::Instance()->Listening());
    QFile lock(TUniqueAppInstance::LockFileName(Key));
    EXPECT_TRUE(lock.exists());
    // the socket lives in the private runtime folder, named with the user id
    EXPECT_TRUE(TUniqueAppInstance::ServerName(Key).startsWith(TUniqueAppInstance::RuntimeFolder()));
    EXPECT_EQ(QFile::permissions(TUniqueAppInstance::RuntimeFolder()) & 0x0077, 0);

    bool existed = false;
    {
        TUniqueAppInstance later(Key, existed, false, false);
        EXPECT_TRUE(existed);
        EXPECT_FALSE(later.Listening());
    }
    EXPECT_TRUE(ProcessUntilWord());
    EXPECT_EQ(FWords, QStringList{QStringLiteral("activate")});
    {
        TUniqueAppInstance later(Key, existed, false, true);
        EXPECT_TRUE(existed);
    }
    EXPECT_TRUE(ProcessUntilWord());
    EXPECT_EQ(FWords, (QStringList{QStringLiteral("activate"), QStringLiteral("quit")}));
    {
        // a check alone sends nothing: the word sent after it is the next one
        TUniqueAppInstance check(Key, existed, true, false);
        EXPECT_TRUE(existed);
    }
    SendRaw("activate\n");
    EXPECT_EQ(FWords, (QStringList{QStringLiteral("activate"), QStringLiteral("quit"), QStringLiteral("activate")}));

    // the lock goes with the first instance
    TUniqueAppInstance::FreeInstance();
    EXPECT_FALSE(TUniqueAppInstance::Existed(Key, true, false));
}

TEST_F(UniqueAppInstanceTest, StrayInputOnTheSocketChangesNothing)
{
    ASSERT_FALSE(TUniqueAppInstance::Existed(Key, false, false));
    const QByteArray strays[] = {
        "ACTIVATE\n",
        "activatex\n",
        " quit\n",
        "quit now\n",
        QByteArray("activ\0ate\n", 10),
        QByteArray(1 << 20, 'q'), // endless input
        "quit",                   // no line end, connection kept open past the limit
    };
    for (const QByteArray& stray : strays) {
        SCOPED_TRACE(stray.left(20).toStdString());
        SendRaw(stray);
        EXPECT_TRUE(FWords.isEmpty());
    }
    // many connections at once do not stop the channel: those past the limit
    // are dropped at once, the others at the read time limit
    QList<QLocalSocket*> idle;
    for (int i = 0; i < 20; ++i) {
        auto* socket = new QLocalSocket;
        socket->connectToServer(TUniqueAppInstance::ServerName(Key));
        idle << socket;
    }
    EXPECT_TRUE(ProcessUntil([&] {
        return std::all_of(idle.begin(), idle.end(),
                           [](QLocalSocket* ASocket) { return ASocket->state() == QLocalSocket::UnconnectedState; });
    }));
    qDeleteAll(idle);
    // the channel still works for the real word
    SendRaw("activate\n");
    EXPECT_EQ(FWords, QStringList{QStringLiteral("activate")});
}

TEST_F(UniqueAppInstanceTest, ALeftoverSocketIsRemovedOnlyWhenNobodyAnswersOnIt)
{
    // a socket file left by an instance that died: bound, never removed
    const QString name = TUniqueAppInstance::ServerName(Key);
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        ASSERT_LT(path.size(), qsizetype(sizeof(address.sun_path)));
        std::memcpy(address.sun_path, path.constData(), path.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(name));
    EXPECT_FALSE(TUniqueAppInstance::Existed(Key, false, false));
    EXPECT_TRUE(TUniqueAppInstance::Instance()->Listening());
    TUniqueAppInstance::FreeInstance();

    // someone else answers on the name: it is left alone
    QLocalServer other;
    QLocalServer::removeServer(name);
    ASSERT_TRUE(other.listen(name));
    EXPECT_FALSE(TUniqueAppInstance::Existed(Key, false, false));
    EXPECT_FALSE(TUniqueAppInstance::Instance()->Listening());
    EXPECT_TRUE(other.isListening());
    QLocalSocket probe;
    probe.connectToServer(name);
    EXPECT_TRUE(probe.waitForConnected(WaitMs));
}
