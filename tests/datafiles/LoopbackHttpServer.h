#pragma once

// A small HTTP/1.1 server on the loopback address for tests: it records every
// request (method, target, headers, body) and answers each with the next
// queued answer (200 with an empty body when none is queued). It is served by
// the thread's event loop, which the synchronous clients run while they wait.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>

struct TRecordedRequest {
    QByteArray Method;
    QByteArray Target;
    QMap<QByteArray, QByteArray> Headers; // names in lower case
    QList<QByteArray> HeaderLines;        // as received
    QByteArray Body;
};

class TLoopbackHttpServer : public QObject {
public:
    TLoopbackHttpServer();
    ~TLoopbackHttpServer() override;
    quint16 Port() const { return FServer.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString BaseUrl() const;
    void QueueAnswer(int AStatus, const QByteArray& ABody = QByteArray());
    const QList<TRecordedRequest>& Requests() const { return FRequests; }
    void ClearRequests() { FRequests.clear(); }

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* ASocket);

    QTcpServer FServer;
    QList<TRecordedRequest> FRequests;
    QList<QPair<int, QByteArray>> FAnswers;
    QMap<QTcpSocket*, QByteArray> FBuffers;
};
