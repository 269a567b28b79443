#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the tests of everything that speaks
// HTTP. It records every request (method, target, headers, body, the raw head)
// and answers by path first: a canned answer (status and body), a redirect,
// raw bytes, or none at all (a stalled server). Other paths take the next
// queued answer; with none queued they get the fallback: 200 with an empty
// body, or, after SetUnknownPathsNotFound, 404 with a page echoing the path
// (as some web servers do). It is served by the thread's event loop, which
// the synchronous clients run while they wait.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

struct TRecordedRequest {
    QByteArray Method;
    QByteArray Target;
    QMap<QByteArray, QByteArray> Headers; // names in lower case
    QList<QByteArray> HeaderLines;        // as received
    QByteArray Body;
    QByteArray Head; // the request line and headers as received
};

class TLoopbackHttpServer : public QObject {
public:
    TLoopbackHttpServer();
    ~TLoopbackHttpServer() override;

    quint16 Port() const { return FServer.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString BaseUrl() const;
    // "http://127.0.0.1:<port><path>"
    QString Url(const QString& APath) const { return BaseUrl() + APath; }
    // An address on this computer where nothing listens.
    static QString RefusedUrl(const QString& APath = QStringLiteral("/latest.txt"));

    // ---- Answers
    void QueueAnswer(int AStatus, const QByteArray& ABody = QByteArray());
    void SetAnswer(const QByteArray& APath, int AStatus, const QByteArray& ABody);
    // The path answers 302 to ALocation.
    void SetRedirect(const QByteArray& APath, const QByteArray& ALocation);
    // The path answers exactly these bytes (a broken answer, say).
    void SetRawAnswer(const QByteArray& APath, const QByteArray& ABytes);
    // The path is read but never answered.
    void SetStalled(const QByteArray& APath);
    // The path answers 200 with ABody, its head at once and then one byte of
    // the body every AIntervalMs (a slow server that never goes quiet).
    void SetTrickle(const QByteArray& APath, const QByteArray& ABody, int AIntervalMs);
    void SetUnknownPathsNotFound() { FUnknownNotFound = true; }

    // ---- What was asked
    const QList<TRecordedRequest>& Requests() const { return FRequests; }
    void ClearRequests() { FRequests.clear(); }
    int RequestCount() const { return FRequests.size(); }
    QStringList Paths() const;
    QByteArray LastRequest() const { return FRequests.isEmpty() ? QByteArray() : FRequests.last().Head; }

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* ASocket);
    void Answer(QTcpSocket* ASocket, const QByteArray& APath);

    QTcpServer FServer;
    QList<TRecordedRequest> FRequests;
    QList<QPair<int, QByteArray>> FQueued;
    QMap<QByteArray, QPair<int, QByteArray>> FAnswers;
    QMap<QByteArray, QByteArray> FRedirects;
    QMap<QByteArray, QByteArray> FRaw;
    QList<QByteArray> FStalled;
    QMap<QByteArray, QPair<QByteArray, int>> FTrickles;
    bool FUnknownNotFound = false;
    QMap<QTcpSocket*, QByteArray> FBuffers;
};
