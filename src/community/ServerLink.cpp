/*
 * Reads the server settings, builds server addresses and runs one blocking form post. exchange
 * checks the body size and the address before posting, waits in a local event loop, then maps the
 * network error and HTTP status to a ReplyText through readReply. A counter of waits in progress
 * matters when exchanges nest, started by timers or sockets during a wait: waitEnded is emitted
 * only when the outermost one is done.
 */
#include "ServerLink.h"

#include "workspace/Workspace.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace kerbo {

void loadServerSettings(Workspace &ws)
{
    const QStringList lines = ws.settings().readOrLeave(QStringLiteral("params/Serveur.txt"), 3);
    const QString server = SettingsFiles::line(lines, 0).trimmed();
    const QString ident = SettingsFiles::line(lines, 1).trimmed();
    bool ok = false;
    const int port = SettingsFiles::line(lines, 2).trimmed().toInt(&ok);
    if (!server.isEmpty()) ws.community.server = server;
    if (!ident.isEmpty()) ws.community.ident = ident;
    // A port that does not parse or lies outside 1..65535, such as "0" or "70000", keeps the
    // default.
    if (ok && port > 0 && port < 65536) ws.community.chatPort = port;
}

QString serverAddress(const QString &server, const QString &path)
{
    QString base = server.trimmed();
    if (!base.contains(QLatin1String("://"))) base.prepend(QLatin1String("http://"));
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + path;
}

QString forumAddress(const Workspace &ws)
{
    return serverAddress(ws.community.server, QStringLiteral("/phorum/index.php"));
}

ServerLink::ServerLink(Workspace &ws, QObject *parent)
    : QObject(parent), m_ws(ws), m_network(new QNetworkAccessManager(this))
{
}

ServerLink::~ServerLink() = default;

QString ServerLink::address(const QString &path) const
{
    return serverAddress(m_ws.community.server, path);
}

server::ReplyText ServerLink::exchange(const QString &path, const server::FormFields &fields)
{
    const QString url = address(path);
    const QByteArray body = server::encodeFormBody(fields);
    if (body.size() > server::kMaxBodyBytes) return {QString(), server::kTooLong};
    const QUrl target(url);
    if (!target.isValid() || target.host().isEmpty()) return {QString(), server::notFoundError(url)};

    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Restarted by every piece of data, as the exchange's time-out is.
    request.setTransferTimeout(m_timeout);
    // A form post is answered where it was sent; a redirection is not followed as another request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network->post(request, body);

    ++m_waits;
    // A reply that has already finished will not signal again, so entering the loop then would
    // never end.
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    --m_waits;

    server::ReplyText result;
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // When there is a status and an error code from ContentAccessDenied up, the body is still
    // read. A 404 therefore gives the not-found text with its address.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        result = {QString(), server::kTimeOut};
    else if (status.isValid() && (error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied))
        result = server::readReply(status.toInt(), reply->readAll(), url);
    else if (error == QNetworkReply::HostNotFoundError || error == QNetworkReply::ConnectionRefusedError)
        result = {QString(), server::notFoundError(url)};
    else
        result = {QString(), server::kAbandoned};
    // The reply is deleted later, only after its error, status and body have been read.
    reply->deleteLater();
    if (m_waits == 0) emit waitEnded();
    return result;
}

} // namespace kerbo
