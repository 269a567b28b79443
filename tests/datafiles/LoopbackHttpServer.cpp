/*
 * Answers HTTP requests on the loopback address with replies queued beforehand and keeps each
 * complete request for inspection. Each accepted socket has its own buffer, from which OnReadyRead
 * cuts the requests; a request is recorded before its reply is written. Replies leave in queue
 * order whichever connection asks, so QueueAnswer must run before the request arrives.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>

TLoopbackHttpServer::TLoopbackHttpServer()
{
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, &TLoopbackHttpServer::OnNewConnection);
}

TLoopbackHttpServer::~TLoopbackHttpServer()
{
    // The sockets go before the members their handlers use.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        // Deleting a connected socket can emit disconnected, whose handler would use FBuffers and
        // schedule a second deletion.
        socket->disconnect(this);
        socket->disconnect(socket);
        delete socket;
    }
}

QString TLoopbackHttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(Port());
}

void TLoopbackHttpServer::QueueAnswer(int AStatus, const QByteArray& ABody)
{
    FAnswers.append({AStatus, ABody});
}

void TLoopbackHttpServer::OnNewConnection()
{
    // One signal may stand for several connections, so they are taken until none is left.
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { OnReadyRead(socket); });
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
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        TRecordedRequest request;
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
        const qsizetype length = request.Headers.value("content-length", "0").toLongLong();
        // With headerEnd 50 and a length of 10 the request ends after 64 bytes. Until they are
        // there, the buffer stays untouched for the next readyRead.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.Body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        FRequests << request;

        // An empty queue gives status 200 with an empty body.
        const QPair<int, QByteArray> answer = FAnswers.isEmpty() ? qMakePair(200, QByteArray()) : FAnswers.takeFirst();
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.first) + " Answer\r\n";
        response += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(answer.second.size()) +
                    "\r\n\r\n" + answer.second;
        ASocket->write(response);
    }
}
