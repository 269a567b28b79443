// A stand-in for the paired mobile app, for the pairing tests. It speaks the
// pairing protocol from its description alone (it links nothing of the
// program): UDP announcements "ID|HEXPORT", TCP units framed by a 32-bit
// big-endian length, the JSON messages {"did","c","m","mid"}, the welcome
// text {"Version","GroupId","Text","Port"} and the four-byte acknowledgement.
// It listens on 127.0.0.1 (or the loopback address --address names) and ::1
// only.
//
// The test drives it with one JSON object per line on standard input and
// reads one JSON object per line of events on standard output:
//   {"cmd":"announce","host":H,"port":P[,"text":T]}  UDP announcement (own
//                                                    id and TCP port, or T)
//   {"cmd":"connect","host":H,"port":P}             outgoing connection to
//                                                    the program's server
//   {"cmd":"send","c":C,"m":M[,"mid":ID][,"retry":MS]}
//                                                    a message on it; "mid"
//                                                    absent: the next own id;
//                                                    "retry": sent again every
//                                                    MS ms until acknowledged,
//                                                    as the protocol's senders
//                                                    do (one such at a time)
//   {"cmd":"stream","n":N,"c":C,"m":M[,"side":"server"]}
//                                                    N messages of the next
//                                                    own ids written at once,
//                                                    on its own connection or
//                                                    (side "server") on the
//                                                    connection its server
//                                                    accepted last; their
//                                                    acknowledgements are
//                                                    counted, not told one by
//                                                    one
//   {"cmd":"raw","hex":X}                           raw bytes on it
//   {"cmd":"withhold","n":N}                        leave the next N
//                                                    acknowledgements out
//   {"cmd":"shutdown"}                              the shutdown command on
//                                                    it, then close it
//   {"cmd":"hangup"}                                close it without a word
//   {"cmd":"sleep"}                                 the servers stop: they
//                                                    close what they accepted
//                                                    and take no connection
//   {"cmd":"wake"}                                  the servers listen again
//                                                    on their ports
//   {"cmd":"keycheck","password":P,"a":G1,"b":G2}  the synchronisation's key
//                                                    check of a data file with
//                                                    password P between the
//                                                    runs of instance GUIDs G1
//                                                    and G2
//   {"cmd":"quit"}
// Events: ready, connected, connect-failed, closed, welcome (a welcome read
// on the outgoing connection), welcome-in (on the server side), msg, acked,
// shutdown-in, accepted, invalid, keycheck, asleep, awake, streamed (every
// message of a stream acknowledged).
//
// Options: --group G (default: the product group), --text T (welcome text),
// --ports FIRST-LAST (TCP server range, default 2260-2399), --no-connect-back
// (do not open a connection back after a welcome on the server side when the
// phone has no connection of its own, up or being made),
// --welcome-port P (the port named in the own welcome, default the real one),
// --welcome-delay MS (the server side's welcome comes MS after the accept),
// --id ID (the device id, default a new one: a second phone with the first
// one's id stands for a peer that claims it), --address A (the IPv4 loopback
// address its IPv4 server listens on and its IPv4 connections and
// announcements come from, default 127.0.0.1).
// A message read on the server side says whether the connection's welcome
// came before it ("welcomed").

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>
#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <unistd.h>

namespace {

const QString KProductGroup = QStringLiteral("EA821F53BA254D1AA8BDDD1F0FB5A9EA");
const QString KWelcome = QStringLiteral("Welcome_F476458D18854316BB51908A11FB3B14");
const QString KShutdown = QStringLiteral("Shutdown_C6B4889E254845EAA18E21DE306761CF");

void Emit(const QJsonObject& AEvent)
{
    const QByteArray line = QJsonDocument(AEvent).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

QByteArray Frame(const QByteArray& AUnit)
{
    QByteArray frame(4, '\0');
    qToBigEndian(static_cast<quint32>(AUnit.size()), frame.data());
    return frame + AUnit;
}

QString Escape(const QString& AText)
{
    QString result;
    for (const QChar c : AText) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            result += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// The message text with its members in the fixed order.
QByteArray MessageText(const QString& ADid, const QString& ACommand, const QString& AMessage, const QString& AMid)
{
    return (QStringLiteral("{\"did\":") + Escape(ADid) + QStringLiteral(",\"c\":") + Escape(ACommand) +
            QStringLiteral(",\"m\":") + Escape(AMessage) + QStringLiteral(",\"mid\":") + Escape(AMid) +
            QLatin1Char('}'))
        .toUtf8();
}

QString Hex(uint AValue)
{
    return QString::number(AValue, 16).toUpper();
}

// The key check: the column key (the password's UTF-8 bytes cut or
// zero-filled to 16) stretched with PBKDF2-HMAC-SHA256, 200,000 rounds, salt
// "KeyCheck|" and the two instance GUIDs (trimmed, upper case, sorted,
// joined by "|"), 32 bytes; then HMAC-SHA256 under that key over the joined
// GUIDs, in lower-case hexadecimal.
QString KeyCheck(const QString& APassword, const QString& AGUID1, const QString& AGUID2)
{
    QByteArray key = APassword.toUtf8().left(16);
    key.append(QByteArray(16 - key.size(), '\0'));
    QStringList guids{AGUID1.trimmed().toUpper(), AGUID2.trimmed().toUpper()};
    guids.sort();
    const QByteArray joined = guids.join(QLatin1Char('|')).toUtf8();
    const QByteArray salt = "KeyCheck|" + joined;
    unsigned char derived[32];
    PKCS5_PBKDF2_HMAC(key.constData(), static_cast<int>(key.size()),
                      reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()), 200000,
                      EVP_sha256(), sizeof derived, derived);
    unsigned char mac[32];
    unsigned int macLength = 0;
    HMAC(EVP_sha256(), derived, sizeof derived, reinterpret_cast<const unsigned char*>(joined.constData()),
         static_cast<size_t>(joined.size()), mac, &macLength);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mac), macLength).toHex());
}

// One connection's incoming units.
struct TUnitReader {
    QByteArray Buffer;
    // A welcome was read on this connection (server side).
    bool Welcomed = false;
    bool Next(QByteArray& AUnit)
    {
        if (Buffer.size() < 4)
            return false;
        const quint32 length = qFromBigEndian<quint32>(Buffer.constData());
        if (Buffer.size() - 4 < static_cast<qsizetype>(length))
            return false;
        AUnit = Buffer.mid(4, length);
        Buffer.remove(0, 4 + length);
        return true;
    }
};

class TPhone : public QObject {
public:
    TPhone(const QString& AId, const QHostAddress& AAddress, const QString& AGroup, const QString& AText,
           int AFirstPort, int ALastPort, bool AConnectBack, int AWelcomePort, int AWelcomeDelay)
        : FId(AId.isEmpty() ? QUuid::createUuid().toString(QUuid::Id128).toUpper() : AId), FAddress(AAddress),
          FGroup(AGroup), FText(AText), FConnectBack(AConnectBack), FWelcomePort(AWelcomePort),
          FWelcomeDelay(AWelcomeDelay)
    {
        for (int port = AFirstPort; port <= ALastPort && FPort4 == 0; ++port)
            if (FServer4.listen(FAddress, static_cast<quint16>(port)))
                FPort4 = static_cast<quint16>(port);
        for (int port = AFirstPort; port <= ALastPort && FPort6 == 0; ++port)
            if (FServer6.listen(QHostAddress::LocalHostIPv6, static_cast<quint16>(port)))
                FPort6 = static_cast<quint16>(port);
        connect(&FServer4, &QTcpServer::newConnection, this, [this] { Accept(FServer4, 0); });
        connect(&FServer6, &QTcpServer::newConnection, this, [this] { Accept(FServer6, 1); });
        connect(&FRetry, &QTimer::timeout, this, [this] { Write(FClient, FRetryText); });
        FStdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(FStdin, &QSocketNotifier::activated, this, [this] { ReadCommands(); });
        Emit({{"ev", "ready"}, {"id", FId}, {"port4", FPort4}, {"port6", FPort6}});
    }

private:
    quint16 OwnPort(int AIPVersion) const
    {
        if (FWelcomePort > 0)
            return static_cast<quint16>(FWelcomePort);
        return AIPVersion == 1 ? FPort6 : FPort4;
    }

    QString WelcomeText(int AIPVersion) const
    {
        return QStringLiteral("{\"Version\":\"1\",\"GroupId\":") + Escape(FGroup) + QStringLiteral(",\"Text\":") +
               Escape(FText) + QStringLiteral(",\"Port\":\"") + Hex(OwnPort(AIPVersion)) + QStringLiteral("\"}");
    }

    void ReadCommands()
    {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        FInput.append(buffer, count);
        qsizetype end;
        while ((end = FInput.indexOf('\n')) >= 0) {
            const QByteArray line = FInput.left(end);
            FInput.remove(0, end + 1);
            Command(QJsonDocument::fromJson(line).object());
        }
    }

    void Command(const QJsonObject& ACommand)
    {
        const QString name = ACommand.value("cmd").toString();
        if (name == "announce") {
            const QHostAddress host(ACommand.value("host").toString());
            const int version = host.protocol() == QAbstractSocket::IPv6Protocol ? 1 : 0;
            const QByteArray text = ACommand.contains("text") ? ACommand.value("text").toString().toUtf8()
                                                              : (FId + "|" + Hex(OwnPort(version))).toUtf8();
            QUdpSocket socket;
            if (version == 0)
                socket.bind(FAddress, 0);
            socket.writeDatagram(text, host, static_cast<quint16>(ACommand.value("port").toInt()));
            socket.waitForBytesWritten(1000);
        } else if (name == "connect") {
            ConnectTo(QHostAddress(ACommand.value("host").toString()), ACommand.value("port").toInt());
        } else if (name == "send") {
            const QString mid = ACommand.contains("mid") ? ACommand.value("mid").toString() : Hex(++FNextMessageId);
            const QByteArray text =
                MessageText(FId, ACommand.value("c").toString(), ACommand.value("m").toString(), mid);
            Write(FClient, text);
            if (ACommand.contains("retry")) {
                FRetryText = text;
                FRetry.start(ACommand.value("retry").toInt());
            }
        } else if (name == "stream") {
            QTcpSocket* socket = ACommand.value("side").toString() == "server" ? FLastAccepted.data() : FClient;
            const int count = ACommand.value("n").toInt();
            // (the message's text but for its id made once)
            const QByteArray head = (QStringLiteral("{\"did\":") + Escape(FId) + QStringLiteral(",\"c\":") +
                                     Escape(ACommand.value("c").toString()) + QStringLiteral(",\"m\":") +
                                     Escape(ACommand.value("m").toString()) + QStringLiteral(",\"mid\":\""))
                                        .toUtf8();
            QByteArray frames;
            for (int i = 0; i < count; ++i)
                frames += Frame(head + Hex(++FNextMessageId).toLatin1() + "\"}");
            FStreamSocket = socket;
            FStreamLeft = count;
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->write(frames);
        } else if (name == "hangup") {
            if (FClient)
                FClient->abort();
        } else if (name == "sleep") {
            FServer4.close();
            FServer6.close();
            for (QTcpSocket* socket : findChildren<QTcpSocket*>())
                if (socket != FClient)
                    socket->abort();
            Emit({{"ev", "asleep"}});
        } else if (name == "wake") {
            const bool ok = (FPort4 == 0 || FServer4.listen(FAddress, FPort4)) &&
                            (FPort6 == 0 || FServer6.listen(QHostAddress::LocalHostIPv6, FPort6));
            Emit({{"ev", "awake"}, {"ok", ok}});
        } else if (name == "raw") {
            if (FClient)
                FClient->write(QByteArray::fromHex(ACommand.value("hex").toString().toLatin1()));
        } else if (name == "withhold") {
            FWithhold = ACommand.value("n").toInt();
        } else if (name == "shutdown") {
            if (FClient) {
                Write(FClient, MessageText(FId, KShutdown, QString(), QString()));
                FClient->flush();
                FClient->disconnectFromHost();
            }
        } else if (name == "keycheck") {
            Emit({{"ev", "keycheck"},
                  {"value", KeyCheck(ACommand.value("password").toString(), ACommand.value("a").toString(),
                                     ACommand.value("b").toString())}});
        } else if (name == "quit") {
            QCoreApplication::quit();
        }
    }

    void Write(QTcpSocket* ASocket, const QByteArray& AUnit)
    {
        // A connection still being made sends once it is up.
        if (ASocket && ASocket->state() != QAbstractSocket::UnconnectedState)
            ASocket->write(Frame(AUnit));
    }

    void ConnectTo(const QHostAddress& AHost, int APort)
    {
        if (FClient) {
            FClient->abort();
            FClient->deleteLater();
        }
        FClient = new QTcpSocket(this);
        FClientVersion = AHost.protocol() == QAbstractSocket::IPv6Protocol ? 1 : 0;
        FClientWelcomed = false;
        if (FClientVersion == 0)
            FClient->bind(FAddress);
        auto* reader = new TUnitReader;
        QTcpSocket* client = FClient;
        connect(client, &QTcpSocket::connected, this, [AHost, APort] {
            Emit({{"ev", "connected"}, {"host", AHost.toString()}, {"port", APort}});
        });
        connect(client, &QTcpSocket::errorOccurred, this, [client](QAbstractSocket::SocketError AError) {
            if (AError == QAbstractSocket::ConnectionRefusedError || AError == QAbstractSocket::HostNotFoundError)
                Emit({{"ev", "connect-failed"}});
            else if (AError == QAbstractSocket::RemoteHostClosedError)
                Emit({{"ev", "closed"}, {"side", "client"}});
            Q_UNUSED(client);
        });
        connect(client, &QTcpSocket::destroyed, this, [reader] { delete reader; });
        connect(client, &QTcpSocket::readyRead, this, [this, client, reader] {
            reader->Buffer += client->readAll();
            QByteArray unit;
            while (reader->Next(unit))
                ClientUnit(client, unit);
        });
        client->connectToHost(AHost, static_cast<quint16>(APort));
    }

    // An acknowledgement of a stream's message on ASocket: counted.
    bool StreamAcknowledged(QTcpSocket* ASocket)
    {
        if (FStreamLeft <= 0 || ASocket != FStreamSocket)
            return false;
        if (--FStreamLeft == 0)
            Emit({{"ev", "streamed"}});
        return true;
    }

    static bool IsAcknowledgement(const QByteArray& AUnit)
    {
        return AUnit.size() == 4 && AUnit.at(0) == 0 && AUnit.at(1) == 0;
    }

    void ClientUnit(QTcpSocket* AClient, const QByteArray& AUnit)
    {
        if (IsAcknowledgement(AUnit) && StreamAcknowledged(AClient))
            return;
        if (IsAcknowledgement(AUnit)) {
            FRetry.stop();
            Emit({{"ev", "acked"}, {"code", (static_cast<uchar>(AUnit.at(2)) << 8) | static_cast<uchar>(AUnit.at(3))}});
            return;
        }
        const QJsonObject message = QJsonDocument::fromJson(AUnit).object();
        if (message.isEmpty()) {
            Emit({{"ev", "invalid"}, {"side", "client"}});
            return;
        }
        Acknowledge(AClient, message);
        if (message.value("c").toString() == KWelcome) {
            const QJsonObject welcome = QJsonDocument::fromJson(message.value("m").toString().toUtf8()).object();
            Emit({{"ev", "welcome"},
                  {"did", message.value("did")},
                  {"group", welcome.value("GroupId")},
                  {"text", welcome.value("Text")},
                  {"port", welcome.value("Port")}});
            if (welcome.value("GroupId").toString() == FGroup && !FClientWelcomed) {
                FClientWelcomed = true;
                Write(AClient, MessageText(FId, KWelcome, WelcomeText(FClientVersion), QString()));
            }
            return;
        }
        EmitMessage(message, "client");
    }

    void Acknowledge(QTcpSocket* ASocket, const QJsonObject& AMessage)
    {
        if (AMessage.value("mid").toString().isEmpty())
            return;
        if (FWithhold > 0) {
            --FWithhold;
            return;
        }
        ASocket->write(Frame(QByteArray::fromHex("000000C8")));
    }

    void EmitMessage(const QJsonObject& AMessage, const QString& ASide, bool AWelcomed = true)
    {
        Emit({{"ev", "msg"},
              {"did", AMessage.value("did")},
              {"c", AMessage.value("c")},
              {"m", AMessage.value("m")},
              {"mid", AMessage.value("mid")},
              {"side", ASide},
              {"welcomed", AWelcomed}});
    }

    void Accept(QTcpServer& AServer, int AIPVersion)
    {
        while (QTcpSocket* socket = AServer.nextPendingConnection()) {
            socket->setParent(this);
            FLastAccepted = socket;
            Emit({{"ev", "accepted"}, {"version", AIPVersion}});
            auto* reader = new TUnitReader;
            connect(socket, &QTcpSocket::destroyed, this, [reader] { delete reader; });
            connect(socket, &QTcpSocket::disconnected, this, [socket] {
                Emit({{"ev", "closed"}, {"side", "server"}});
                socket->deleteLater();
            });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, reader, AIPVersion] {
                reader->Buffer += socket->readAll();
                QByteArray unit;
                while (reader->Next(unit))
                    ServerUnit(socket, *reader, unit, AIPVersion);
            });
            const QByteArray welcome = MessageText(FId, KWelcome, WelcomeText(AIPVersion), QString());
            if (FWelcomeDelay > 0)
                QTimer::singleShot(FWelcomeDelay, socket, [this, socket, welcome] { Write(socket, welcome); });
            else
                Write(socket, welcome);
        }
    }

    void ServerUnit(QTcpSocket* ASocket, TUnitReader& AReader, const QByteArray& AUnit, int AIPVersion)
    {
        if (IsAcknowledgement(AUnit) && StreamAcknowledged(ASocket))
            return;
        const QJsonObject message = QJsonDocument::fromJson(AUnit).object();
        if (message.isEmpty()) {
            Emit({{"ev", "invalid"}, {"side", "server"}});
            return;
        }
        Acknowledge(ASocket, message);
        const QString command = message.value("c").toString();
        if (command == KWelcome) {
            AReader.Welcomed = true;
            const QJsonObject welcome = QJsonDocument::fromJson(message.value("m").toString().toUtf8()).object();
            Emit({{"ev", "welcome-in"},
                  {"did", message.value("did")},
                  {"group", welcome.value("GroupId")},
                  {"text", welcome.value("Text")},
                  {"port", welcome.value("Port")}});
            // A connection of its own that is up or still being made is
            // kept: the phone opens one only when it has none.
            if (FConnectBack && welcome.value("GroupId").toString() == FGroup &&
                (!FClient || FClient->state() == QAbstractSocket::UnconnectedState)) {
                bool ok = false;
                const int port = welcome.value("Port").toString().toInt(&ok, 16);
                QHostAddress peer = ASocket->peerAddress();
                peer.setScopeId(QString());
                if (ok)
                    ConnectTo(AIPVersion == 1 ? QHostAddress(QHostAddress::LocalHostIPv6) : peer, port);
            }
        } else if (command == KShutdown) {
            Emit({{"ev", "shutdown-in"}, {"did", message.value("did")}});
        } else {
            EmitMessage(message, "server", AReader.Welcomed);
        }
    }

    const QString FId;
    const QHostAddress FAddress;
    const QString FGroup;
    const QString FText;
    const bool FConnectBack;
    const int FWelcomePort;
    const int FWelcomeDelay;
    QTcpServer FServer4;
    QTcpServer FServer6;
    quint16 FPort4 = 0;
    quint16 FPort6 = 0;
    QSocketNotifier* FStdin = nullptr;
    QByteArray FInput;
    QTcpSocket* FClient = nullptr;
    int FClientVersion = 0;
    bool FClientWelcomed = false;
    uint FNextMessageId = 0;
    int FWithhold = 0;
    // The message sent again until it is acknowledged.
    QTimer FRetry;
    QByteArray FRetryText;
    // The connection the server accepted last; the connection of a stream
    // and how many of its messages wait for their acknowledgement.
    QPointer<QTcpSocket> FLastAccepted;
    QTcpSocket* FStreamSocket = nullptr;
    int FStreamLeft = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QString group = KProductGroup;
    QString text = QStringLiteral("Phone");
    int first = 2260;
    int last = 2399;
    bool connectBack = true;
    int welcomePort = 0;
    int welcomeDelay = 0;
    QString id;
    QHostAddress address(QHostAddress::LocalHost);
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const QString value = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (argument == "--group") {
            group = value;
            ++i;
        } else if (argument == "--text") {
            text = value;
            ++i;
        } else if (argument == "--ports") {
            first = value.section('-', 0, 0).toInt();
            last = value.section('-', 1, 1).toInt();
            ++i;
        } else if (argument == "--welcome-port") {
            welcomePort = value.toInt();
            ++i;
        } else if (argument == "--welcome-delay") {
            welcomeDelay = value.toInt();
            ++i;
        } else if (argument == "--id") {
            id = value;
            ++i;
        } else if (argument == "--address") {
            address = QHostAddress(value);
            ++i;
        } else if (argument == "--no-connect-back") {
            connectBack = false;
        }
    }
    TPhone phone(id, address, group, text, first, last, connectBack, welcomePort, welcomeDelay);
    return application.exec();
}
