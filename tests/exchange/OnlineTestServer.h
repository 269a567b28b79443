#pragma once

// A small HTTP server on 127.0.0.1 for the online services' tests. Each path
// gets a canned answer (status and body); a path without one answers 404 with
// a page that echoes the requested path (as some web servers do). The server
// counts the requests it served and keeps their paths.

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class TOnlineTestServer {
public:
    struct TAnswer {
        int Status = 200;
        QByteArray Body;
    };

    TOnlineTestServer()
    {
        FServer.listen(QHostAddress::LocalHost);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Serve(socket); });
            }
        });
    }

    QString Url(const QString& APath) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(APath);
    }
    void SetAnswer(const QByteArray& APath, int AStatus, const QByteArray& ABody)
    {
        FAnswers[APath] = {AStatus, ABody};
    }
    // The path answers 302 to ALocation.
    void SetRedirect(const QByteArray& APath, const QByteArray& ALocation) { FRedirects[APath] = ALocation; }
    // The path is read but never answered (a stalled server).
    void SetStalled(const QByteArray& APath) { FStalled << APath; }
    int RequestCount() const { return FPaths.size(); }
    const QStringList& Paths() const { return FPaths; }

    // An address on this computer where nothing listens.
    static QString RefusedUrl()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        const quint16 port = server.serverPort();
        server.close();
        return QStringLiteral("http://127.0.0.1:%1/latest.txt").arg(port);
    }

private:
    void Serve(QTcpSocket* ASocket)
    {
        QByteArray& request = FPending[ASocket];
        request += ASocket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        FPending.remove(ASocket);
        FPaths << QString::fromLatin1(path);
        if (FStalled.contains(path))
            return;
        if (FRedirects.contains(path)) {
            ASocket->write("HTTP/1.1 302 Found\r\nLocation: " + FRedirects.value(path) +
                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            ASocket->disconnectFromHost();
            return;
        }
        TAnswer answer{404, "<html><body>Not found: " + path + "</body></html>"};
        if (FAnswers.contains(path))
            answer = FAnswers.value(path);
        const QByteArray reason = answer.Status / 100 == 2 ? "OK" : "Error";
        ASocket->write("HTTP/1.1 " + QByteArray::number(answer.Status) + " " + reason +
                       "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(answer.Body.size()) +
                       "\r\nConnection: close\r\n\r\n" + answer.Body);
        ASocket->disconnectFromHost();
    }

    QTcpServer FServer;
    QMap<QByteArray, TAnswer> FAnswers;
    QStringList FPaths;
    QList<QByteArray> FStalled;
    QMap<QByteArray, QByteArray> FRedirects;
    QMap<QTcpSocket*, QByteArray> FPending;
};
