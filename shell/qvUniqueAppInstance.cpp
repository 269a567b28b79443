/*
 * Lets the first process of a user hold a lock and take one-word messages from later ones. The
 * constructor tries the lock: success leads to Listen, while a lock held elsewhere leads to
 * BroadcastFocusMessage unless only a check was wanted. The receiving side works through signals
 * and needs a running event loop; the sending side blocks with time limits instead. The message
 * handler and the read timeout are statics apart from the instance object, so they can be set
 * before it exists and survive its replacement.
 */
#include "qvUniqueAppInstance.h"

#include "StateKeepers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace {

// Connections read at the same time; further ones are dropped at once.
constexpr int MaxOpenConnections = 8;

TUniqueAppInstance::TMessageHandler& Handler()
{
    static TUniqueAppInstance::TMessageHandler handler;
    [[maybe_unused]] static const bool kept = KeepState(handler);
    return handler;
}

int& ReadTimeout()
{
    static int timeout = TUniqueAppInstance::DefaultReadTimeoutMs;
    [[maybe_unused]] static const bool kept = KeepState(timeout);
    return timeout;
}

std::unique_ptr<TUniqueAppInstance>& TheInstance()
{
    static std::unique_ptr<TUniqueAppInstance> instance;
    return instance;
}

void Dispatch(bool AQuitApp)
{
    // The handler is looked up when the queued call runs, not when the word arrives, so one
    // installed in between is already used.
    if (const TUniqueAppInstance::TMessageHandler& handler = Handler())
        handler(AQuitApp);
    else if (AQuitApp)
        QCoreApplication::quit();
}

} // namespace

bool TUniqueAppInstance::Existed(const QString& AUniqueAppStr, bool ACheckOnly, bool AQuitApp)
{
    bool existed = false;
    // The old object must go first. Otherwise the new one would find the lock still held by this
    // very process and report another instance.
    TheInstance().reset();
    TheInstance() = std::make_unique<TUniqueAppInstance>(AUniqueAppStr, existed, ACheckOnly, AQuitApp);
    return existed;
}

TUniqueAppInstance* TUniqueAppInstance::Instance()
{
    return TheInstance().get();
}

void TUniqueAppInstance::FreeInstance()
{
    TheInstance().reset();
}

void TUniqueAppInstance::SetMessageHandler(TMessageHandler AHandler)
{
    Handler() = std::move(AHandler);
}

int TUniqueAppInstance::ReadTimeoutMs()
{
    return ReadTimeout();
}

void TUniqueAppInstance::SetReadTimeoutMs(int AValue)
{
    ReadTimeout() = AValue;
}

QString TUniqueAppInstance::RuntimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString TUniqueAppInstance::LockFileName(const QString& AUniqueAppStr)
{
    return QDir(RuntimeFolder()).filePath(AUniqueAppStr + QStringLiteral(".lock"));
}

QString TUniqueAppInstance::ServerName(const QString& AUniqueAppStr)
{
    return QDir(RuntimeFolder())
        .filePath(AUniqueAppStr + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".socket"));
}

TUniqueAppInstance::TUniqueAppInstance(const QString& AUniqueAppStr, bool& AExisted, bool ACheckOnly, bool AQuitApp)
    : FUniqueAppStr(AUniqueAppStr)
{
    AExisted = false;
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return; // no private folder: this instance runs on its own
    // Stays local until the lock is won, so a set FMutex means that this object owns the lock.
    auto mutex = std::make_unique<QLockFile>(LockFileName(AUniqueAppStr));
    // The lock lasts as long as its owner runs; only a dead owner's lock is stale.
    mutex->setStaleLockTime(0);
    if (!mutex->tryLock(0)) {
        if (mutex->error() == QLockFile::LockFailedError) {
            AExisted = true;
            if (!ACheckOnly)
                BroadcastFocusMessage(AQuitApp);
        }
        // any other error: the lock cannot be made; this instance runs unseen
        return;
    }
    // Listen runs only with the lock held, so an instance that lost the race never gets to remove
    // the running one's socket file.
    FMutex = std::move(mutex);
    Listen();
}

TUniqueAppInstance::~TUniqueAppInstance()
{
    // The server closes before the lock is released. In the reverse order a successor could take
    // the lock, find this socket still answering and give up listening.
    if (FServer) {
        FServer->close();
        delete FServer;
        FServer = nullptr;
    }
    if (FMutex)
        FMutex->unlock();
}

bool TUniqueAppInstance::Listening() const
{
    return FServer && FServer->isListening();
}

void TUniqueAppInstance::Listen()
{
    const QString name = ServerName(FUniqueAppStr);
    // A socket file left by an instance that died is removed only when nobody
    // answers on it.
    if (QFileInfo::exists(name)) {
        QLocalSocket probe;
        probe.connectToServer(name);
        // When somebody answers, FServer stays null and Listening is false, although this instance
        // keeps the lock.
        if (probe.waitForConnected(SendTimeoutMs)) {
            probe.abort();
            return; // someone listens there: leave it alone
        }
        QLocalServer::removeServer(name);
    }
    auto* server = new QLocalServer(this);
    // Must be set before listen, which creates the socket with these access rights.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(MaxOpenConnections);
    if (!server->listen(name)) {
        delete server;
        return;
    }
    // Set only after listen succeeded; the other methods read a null FServer as not listening.
    FServer = server;
    connect(FServer, &QLocalServer::newConnection, this, &TUniqueAppInstance::NewConnection);
}

void TUniqueAppInstance::NewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        if (FOpenConnections >= MaxOpenConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++FOpenConnections;
        // The count drops when the socket is destroyed, not when its word is handled, so a slot
        // stays taken until deleteLater has done its work. The pointer guards against an instance
        // that is already gone.
        QPointer<TUniqueAppInstance> self(this);
        connect(socket, &QObject::destroyed, this, [self] {
            if (self)
                --self->FOpenConnections;
        });
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        // The buffer and the flag are shared because finish is copied into several connections,
        // which must all see the same state.
        auto buffer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        // Acts on the exact word, then lets go of the connection.
        auto finish = [socket, buffer, done](bool AComplete) {
            // The abort below can emit disconnected, which calls finish again; the flag turns that
            // second call into nothing.
            if (*done)
                return;
            *done = true;
            if (AComplete) {
                QByteArray word = *buffer;
                // Only the text before the first line end counts: "quit\nabc" gives "quit".
                // Without a line end the whole buffer is compared, as when the sender closed the
                // connection right after the word.
                const qsizetype end = word.indexOf('\n');
                if (end >= 0)
                    word.truncate(end);
                if (word == ActivateWord || word == QuitWord) {
                    const bool quit = word == QuitWord;
                    // Queued, so the handler runs after this socket's signal has returned and may
                    // close windows or free the instance without pulling the socket away beneath
                    // its own slot.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(), [quit] { Dispatch(quit); }, Qt::QueuedConnection);
                }
            }
            socket->abort();
            socket->deleteLater();
        };
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, finish] {
            // Caps the buffer at MaxWordBytes: with 10 bytes held, at most 6 more are read.
            // "activate" and its line end need 9, so both words fit.
            const qint64 room = MaxWordBytes - buffer->size();
            if (room > 0)
                buffer->append(socket->read(room));
            if (buffer->contains('\n'))
                finish(true);
            else if (buffer->size() >= MaxWordBytes)
                finish(false); // too long for a word: endless or foreign input
        });
        // A sender that disconnects has finished its word, even without a line end; a timeout
        // instead discards what has arrived.
        connect(socket, &QLocalSocket::disconnected, socket, [finish] { finish(true); });
        connect(timer, &QTimer::timeout, socket, [finish] { finish(false); });
        timer->start(ReadTimeout());
        // Bytes that came before readyRead was connected may have no further signal to announce
        // them, so the slot is started by hand.
        if (socket->bytesAvailable() > 0)
            emit socket->readyRead();
    }
}

bool TUniqueAppInstance::BroadcastFocusMessage(bool AQuitApp)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName(FUniqueAppStr));
    if (!socket.waitForConnected(SendTimeoutMs))
        return false;
    QByteArray word(AQuitApp ? QuitWord : ActivateWord);
    // The line end lets the receiver act at once instead of waiting for the disconnect.
    word += '\n';
    socket.write(word);
    // waitForBytesWritten also returns false when nothing is left to write, so an empty write
    // buffer counts as success.
    const bool written = socket.waitForBytesWritten(SendTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    // The disconnect may already be complete, and waiting is meant only for a socket that is still
    // closing.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(SendTimeoutMs);
    return written;
}

#include "moc_qvUniqueAppInstance.cpp"
