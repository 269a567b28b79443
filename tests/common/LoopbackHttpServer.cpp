/*
 * Listens on a loopback port, records each complete HTTP request and answers it with a reply set
 * beforehand. OnNewConnection takes over the sockets, OnReadyRead gathers their bytes in FBuffers
 * and cuts out whole requests, and Answer looks the request's target up in the tables that the
 * setters fill. A target must match its table key exactly, query included. The work runs in signal
 * handlers, so the event loop has to turn, and a reply must be set before its request arrives.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTimer>

#include <memory>

TLoopbackHttpServer::TLoopbackHttpServer()
{
    // Port 0 lets the system choose a free port, so servers can run side by side.
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, &TLoopbackHttpServer::OnNewConnection);
}

TLoopbackHttpServer::~TLoopbackHttpServer()
{
    // The sockets go before the members their handlers use.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        // Deleting a connected socket emits disconnected. Two calls are needed because the
        // readyRead handler has this object as its context and the disconnected handler the socket
        // itself.
        socket->disconnect(this);
        socket->disconnect(socket);
        delete socket;
    }
}

QString TLoopbackHttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(Port());
}

// Listening briefly finds a free port; once it is closed, connections there are refused as long as
// no other program takes it.
QString TLoopbackHttpServer::RefusedUrl(const QString& APath)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(APath);
}

// Each queued answer serves one request, in order, and only for a target that no table names.
void TLoopbackHttpServer::QueueAnswer(int AStatus, const QByteArray& ABody)
{
    FQueued.append({AStatus, ABody});
}

void TLoopbackHttpServer::SetAnswer(const QByteArray& APath, int AStatus, const QByteArray& ABody)
{
    FAnswers[APath] = {AStatus, ABody};
}

void TLoopbackHttpServer::SetRedirect(const QByteArray& APath, const QByteArray& ALocation)
{
    FRedirects[APath] = ALocation;
}

void TLoopbackHttpServer::SetRawAnswer(const QByteArray& APath, const QByteArray& ABytes)
{
    FRaw[APath] = ABytes;
}

void TLoopbackHttpServer::SetStalled(const QByteArray& APath)
{
    FStalled << APath;
}

void TLoopbackHttpServer::SetTrickle(const QByteArray& APath, const QByteArray& ABody, int AIntervalMs)
{
    FTrickles[APath] = {ABody, AIntervalMs};
}

QStringList TLoopbackHttpServer::Paths() const
{
    QStringList paths;
    for (const TRecordedRequest& request : FRequests)
        paths << QString::fromLatin1(request.Target);
    return paths;
}

void TLoopbackHttpServer::OnNewConnection()
{
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { OnReadyRead(socket); });
        // The buffer goes with its socket, since a later socket may get the same address. Deletion
        // is deferred because the socket is still emitting this signal.
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket]() {
            FBuffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void TLoopbackHttpServer::OnReadyRead(QTcpSocket* ASocket)
{
    QByteArray& buffer = FBuffers[ASocket];
    buffer += ASocket->readAll();
    // One read may bring part of a request or several at once; an unfinished rest stays in the
    // buffer for the next read.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        TRecordedRequest request;
        request.Head = buffer.left(headerEnd + 4);
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.Method = first.value(0);
        request.Target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).chopped(lines.at(i).endsWith('\r') ? 1 : 0);
            request.HeaderLines << line;
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.Headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // With headerEnd 50 and a length of 10, the request is whole at 64 bytes and its body
        // starts at 54. Until then nothing is recorded, and the head is parsed again on the next
        // read.
        const qsizetype length = request.Headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.Body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        FRequests << request;
        Answer(ASocket, request.Target);
        // Closing may already have removed this socket's entry from FBuffers, so buffer must not
        // be touched after it.
        if (ASocket->state() != QAbstractSocket::ConnectedState)
            return; // the answer closed the connection
    }
}

// The first match wins: stalled, trickle, raw, redirect, set answer, queued answer, then 404 if
// FUnknownNotFound, else an empty 200. A stalled request is recorded but gets no reply.
void TLoopbackHttpServer::Answer(QTcpSocket* ASocket, const QByteArray& APath)
{
    if (FStalled.contains(APath))
        return;
    if (FTrickles.contains(APath)) {
        const auto [body, interval] = FTrickles.value(APath);
        ASocket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        // The timer belongs to the socket: it ends with the connection.
        auto* timer = new QTimer(ASocket);
        // The count is shared because the lambda's own captures are const. A body "abc" at 100 ms
        // sends its bytes at about 100, 200 and 300 ms, and the timer stops at 400.
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, ASocket, [ASocket, timer, body, sent] {
            if (*sent >= body.size()) {
                timer->stop();
                return;
            }
            ASocket->write(body.mid((*sent)++, 1));
        });
        timer->start(interval);
        return;
    }
    if (FRaw.contains(APath)) {
        ASocket->write(FRaw.value(APath));
        // Bytes still waiting are written before the connection closes, and the close marks the
        // end of a reply that states no length.
        ASocket->disconnectFromHost();
        return;
    }
    if (FRedirects.contains(APath)) {
        ASocket->write("HTTP/1.1 302 Found\r\nLocation: " + FRedirects.value(APath) +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        ASocket->disconnectFromHost();
        return;
    }
    QPair<int, QByteArray> answer{200, QByteArray()};
    if (FAnswers.contains(APath))
        answer = FAnswers.value(APath);
    else if (!FQueued.isEmpty())
        answer = FQueued.takeFirst();
    else if (FUnknownNotFound)
        answer = {404, "<html><body>Not found: " + APath + "</body></html>"};
    const QByteArray reason = answer.first / 100 == 2 ? "OK" : "Answer";
    ASocket->write("HTTP/1.1 " + QByteArray::number(answer.first) + " " + reason +
                   "\r\nContent-Length: " + QByteArray::number(answer.second.size()) + "\r\n\r\n" + answer.second);
}
