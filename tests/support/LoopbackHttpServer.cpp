/*
 * An HTTP/1.1 test server on the loopback interface that answers each request from a path table.
 * onNewConnection gives every socket a byte buffer in m_pending. onReadyRead appends incoming
 * bytes, cuts out each complete head and any Content-Length body, logs the target in m_requests
 * and emits requested. answer then replies from m_pages, or writes nothing when the path is in
 * m_hanging. serve and hang keep m_pages and m_hanging disjoint, so a path is served, hanging or
 * answered 404. Connections stay open; a socket is freed on disconnect, on an oversized
 * unterminated head, or in the destructor.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace kerbo::test {

namespace {
// A request with a body larger than this is refused: tests only send GETs.
constexpr qsizetype maxHeaderBytes = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Bad Request";
    }
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, which base() and port() then read back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_server.close();
    const auto sockets = m_pending.keys();
    for (QTcpSocket *s : sockets) {
        // Cutting the socket's connections first keeps its disconnected handler from touching
        // m_pending or calling deleteLater on a socket about to be deleted here.
        s->disconnect(this);
        s->abort();
        delete s;
    }
}

QString LoopbackHttpServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LoopbackHttpServer::serve(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    m_hanging.remove(path);
    m_pages.insert(path, {body, contentType});
}

void LoopbackHttpServer::hang(const QString &path)
{
    m_pages.remove(path);
    m_hanging.insert(path);
}

void LoopbackHttpServer::remove(const QString &path)
{
    m_pages.remove(path);
    m_hanging.remove(path);
}

int LoopbackHttpServer::requestCount(const QString &path) const
{
    int n = 0;
    // A prefix only counts when a '?' follows it: for "/a", the targets "/a" and "/a?x=1" count,
    // but "/ab" does not.
    for (const QString &r : m_requests)
        if (r == path || r.startsWith(path + QLatin1Char('?'))) ++n;
    return n;
}

void LoopbackHttpServer::onNewConnection()
{
    // One newConnection signal may stand for several queued sockets, so the loop drains them all.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_pending.find(socket);
    if (it == m_pending.end()) return;
    it->append(socket->readAll());
    // Several requests may arrive in one read on a kept-alive connection.
    for (;;) {
        // The buffer is looked up again on each pass, after answer() and the requested handlers
        // have run.
        QByteArray &buffer = m_pending[socket];
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // Only a head with no blank line yet is measured: past 64 KiB the connection is
            // dropped.
            if (buffer.size() > maxHeaderBytes) {
                m_pending.remove(socket);
                socket->abort();
                socket->deleteLater();
            }
            return;
        }
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> parts = lines.value(0).trimmed().split(' ');
        // Skip any body a client might send (Content-Length only; tests never chunk uploads).
        qsizetype bodyLength = 0;
        // Header names are compared in lower case; the last Content-Length line wins.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.toLower().startsWith("content-length:"))
                bodyLength = line.mid(15).trimmed().toLongLong();
        }
        if (bodyLength > 0) {
            if (buffer.size() < bodyLength) {
                // Wait for the rest of the body; put the head back.
                buffer.prepend(head + "\r\n\r\n");
                return;
            }
            buffer.remove(0, bodyLength);
        }
        const QByteArray method = parts.value(0);
        const QString target = QString::fromLatin1(parts.value(1));
        m_requests.append(target);
        emit requested(target);
        answer(socket, method, target);
        // If the socket left m_pending during the answer, for example through its disconnected
        // handler, the loop stops. Otherwise operator[] would create a new entry for it.
        if (!m_pending.contains(socket)) return;
    }
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const QByteArray &method, const QString &target)
{
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    // A hanging path has already been logged and signalled; no bytes are written, so the client
    // waits until it gives up.
    if (m_hanging.contains(path)) return;
    int status = 200;
    Page page;
    // Other methods get 405 with an empty default Page. That means no Content-Type line and
    // "Content-Length: 0".
    if (method != "GET" && method != "HEAD") {
        status = 405;
    } else if (auto it = m_pages.constFind(path); it != m_pages.constEnd()) {
        page = *it;
    } else {
        status = 404;
        page = {"<html><body>Not Found</body></html>", "text/html; charset=utf-8"};
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!page.contentType.isEmpty()) response += "Content-Type: " + page.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
    response += "Cache-Control: no-store\r\n";
    response += "Connection: keep-alive\r\n\r\n";
    // HEAD gets the same Content-Length as GET but no body.
    if (method != "HEAD") response += page.body;
    socket->write(response);
}

} // namespace kerbo::test
