/*
 * Turns each user operation into an HTTP request and its answer into a value or an exception. The
 * public methods prepare a path and, where needed, a JSON body; Request checks the address, adds
 * the credentials, waits and returns status and body. CheckOK then rejects an unwanted status, and
 * ParseUser or ParseUsers reads the JSON. The timeout is shared by all clients of the process,
 * while server, account and password belong to one client.
 */
#include "CloudServerClient.h"

#include "Format.h"
#include "XoMultiLang.h"
#include "qvJsonWriter.h"
#include "qvMultiLang.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// Decides from the text alone, without a name lookup: a name other than localhost counts as remote
// even if it resolves to 127.0.0.1.
bool IsLoopbackHost(const QString& AHost)
{
    if (AHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(AHost);
    return !address.isNull() && address.isLoopback();
}

} // namespace

TCloudServerClient::TCloudServerClient(const QString& AServer, const QString& ACloudAccountID,
                                       const QString& ACloudAccountPassword)
    : FServer(AServer), FCloudAccountID(ACloudAccountID), FCloudAccountPassword(ACloudAccountPassword),
      FHttpClient(std::make_unique<QNetworkAccessManager>())
{
    if (!FServer.endsWith(QLatin1Char('/')))
        FServer += QLatin1Char('/');
}

// Defined here because unique_ptr needs the complete QNetworkAccessManager to delete it, and the
// header only declares that class.
TCloudServerClient::~TCloudServerClient() = default;

// Takes effect for each client in the process, from its next request on; the returned value lets a
// caller put the earlier one back.
int TCloudServerClient::SetTimeoutMs(int AValue)
{
    const int old = FTimeoutMs;
    FTimeoutMs = AValue;
    return old;
}

void TCloudServerClient::RaiseOperationFailed()
{
    throw TCloudServerClientException(TqvRSStore::Sole()->OperationFailed());
}

void TCloudServerClient::CheckOK(const TReply& AReply)
{
    // Only 200 passes; other success codes such as 201 and 204 count as failures too.
    if (AReply.Status != 200)
        RaiseOperationFailed();
}

QString TCloudServerClient::UserPath(const QString& AUsername)
{
    // A name "." or ".." would be a step in the path, whatever its encoding.
    if (AUsername == QLatin1String(".") || AUsername == QLatin1String(".."))
        throw EArgumentException(Format(QStringLiteral("'%s' is not a user name."), AUsername));
    // A slash in a name is encoded as well, so "a/b" becomes "a%2Fb" and stays one path segment.
    return QStringLiteral("customer/api/User/") + QString::fromLatin1(QUrl::toPercentEncoding(AUsername));
}

TCloudServerClient::TReply TCloudServerClient::Request(const QByteArray& AVerb, const QString& APath,
                                                       const QByteArray& ABody)
{
    // The path is already encoded, and fromEncoded keeps "%2F" from being encoded a second time.
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl url = QUrl::fromEncoded((FServer + APath).toUtf8(), QUrl::StrictMode);
    // The address is judged before the credentials are attached and anything is sent, so a refused
    // address receives nothing.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && IsLoopbackHost(url.host()))))
        throw TCloudServerClientException(Format(TXoRSStore::Sole()->CloudServerAddressNotSecureFmt(), FServer));
    // The event loop and the network classes need an application object.
    if (!QCoreApplication::instance())
        throw TCloudServerClientException(TqvRSStore::Sole()->OperationFailed());

    QNetworkRequest request(url);
    // Built anew for each request, so SetCloudAccountPassword takes effect with the next call.
    const QByteArray credentials = (FCloudAccountID + QLatin1Char(':') + FCloudAccountPassword).toUtf8();
    request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
    if (!ABody.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Answers are neither taken from a cache nor stored in one, so a listing made after a change
    // comes from the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect is not followed: a 302 comes back as the status and fails in CheckOK, and the
    // credentials do not travel on to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // When the time runs out, Qt aborts the transfer and the reply finishes, which also ends the
    // wait below.
    request.setTransferTimeout(FTimeoutMs);
    // Seen from a proxy, a loopback address would mean the proxy's own computer. The setting stays
    // on FHttpClient, which fits because FServer is fixed after construction.
    if (IsLoopbackHost(url.host()))
        FHttpClient->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    std::unique_ptr<QNetworkReply> reply(
        FHttpClient->sendCustomRequest(request, AVerb, ABody.isEmpty() ? QByteArray() : ABody));
    // A reply that has already finished sends no further signal, so entering the loop for it would
    // wait without end.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // User input is held back, but timers and other events still run, so other code of the
        // program can execute during this call.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    TReply result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived, for example because the connection failed. An
    // HTTP error such as 404 has a status and goes back to the caller.
    if (!status.isValid())
        throw TCloudServerClientException(reply->errorString());
    result.Status = status.toInt();
    result.Body = reply->readAll();
    return result;
}

void TCloudServerClient::AddUser(const QString& AUsername, const QString& APassword, bool ASuper)
{
    TqvJsonObjectWriter body;
    body.Add(QStringLiteral("name"), AUsername).Add(QStringLiteral("password"), APassword);
    body.Add(QStringLiteral("isSuper"), ASuper);
    CheckOK(Request("POST", QStringLiteral("customer/api/User"), body.Text()));
}

void TCloudServerClient::ModifyUser(const QString& AUsername, bool ASuper, bool AChangePassword,
                                    const QString& ANewPassword)
{
    TqvJsonObjectWriter body;
    body.Add(QStringLiteral("name"), AUsername);
    // Without the flag the field is left out altogether, so an empty ANewPassword is not sent as a
    // new password.
    if (AChangePassword)
        body.Add(QStringLiteral("password"), ANewPassword);
    body.Add(QStringLiteral("isSuper"), ASuper);
    CheckOK(Request("PUT", UserPath(AUsername), body.Text()));
}

void TCloudServerClient::ChangeUserPassword(const QString& AUsername, const QString& APassword)
{
    // Uses the same PUT as ModifyUser but sends no isSuper field, since the caller gives no flag.
    TqvJsonObjectWriter body;
    body.Add(QStringLiteral("name"), AUsername).Add(QStringLiteral("password"), APassword);
    CheckOK(Request("PUT", UserPath(AUsername), body.Text()));
}

void TCloudServerClient::DeleteUser(const QString& AUsername)
{
    CheckOK(Request("DELETE", UserPath(AUsername)));
}

TCloudUserInfo TCloudServerClient::ParseUser(const QByteArray& ABody)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ABody, &error);
    // Valid JSON of another kind, such as an array, is refused too. Missing fields are not: they
    // give an empty name and false.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw TCloudServerClientException(TqvRSStore::Sole()->OperationFailed() + QLatin1Char(' ') +
                                          error.errorString());
    const QJsonObject object = document.object();
    return {object.value(QLatin1String("name")).toString(), object.value(QLatin1String("isConnected")).toBool()};
}

TCloudUserInfoDynArray TCloudServerClient::ParseUsers(const QByteArray& ABody)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ABody, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw TCloudServerClientException(TqvRSStore::Sole()->OperationFailed() + QLatin1Char(' ') +
                                          error.errorString());
    TCloudUserInfoDynArray result;
    for (const QJsonValue& item : document.array()) {
        // An item that is not an object becomes an empty one and yields a user with an empty name.
        const QJsonObject object = item.toObject();
        result.append(
            {object.value(QLatin1String("name")).toString(), object.value(QLatin1String("isConnected")).toBool()});
    }
    return result;
}

TCloudUserInfo TCloudServerClient::GetUser(const QString& AUsername)
{
    const TReply reply = Request("GET", UserPath(AUsername));
    // Has to come before CheckOK, which would throw for a 404.
    if (reply.Status == 404)
        return {};
    CheckOK(reply);
    return ParseUser(reply.Body);
}

TCloudUserInfoDynArray TCloudServerClient::GetUsers()
{
    const TReply reply = Request("GET", QStringLiteral("customer/api/User"));
    CheckOK(reply);
    return ParseUsers(reply.Body);
}

QStringList TCloudServerClient::GetConnectedUsers()
{
    // The server does the filtering; IsConnected is not tested again here.
    const TReply reply = Request("GET", QStringLiteral("customer/api/User?connected=true"));
    CheckOK(reply);
    QStringList names;
    for (const TCloudUserInfo& user : ParseUsers(reply.Body))
        names << user.Username;
    return names;
}

bool TCloudServerClient::UserExists(const QString& AUsername)
{
    // False means a 404 or an answer without a name; other failures throw instead of looking like
    // a missing user.
    return !GetUser(AUsername).Username.isEmpty();
}
