#pragma once
// A bare HTTP server on loopback for the replies the reference server never gives: it keeps
// every request as it came (path, headers, body) and answers each with the bytes it was given,
// after an optional delay, or never, or by hanging up.
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kerbo::test {

class CannedServer : public QObject {
public:
    struct Request {
        QByteArray method, path, headers, body;
    };
    enum class Mode { Answer, Silence, HangUp };

    CannedServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    // A whole response, status line included.
    void answer(const QByteArray &raw, int delayMs = 0)
    {
        m_mode = Mode::Answer;
        m_raw = raw;
        m_delay = delayMs;
    }
    // 200 with this body.
    void answerBody(const QByteArray &body, int delayMs = 0)
    {
        answer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body,
               delayMs);
    }
    void silence() { m_mode = Mode::Silence; }
    void hangUp() { m_mode = Mode::HangUp; }

    QList<Request> requests;

private:
    void read(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length) return;
        const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
        requests.append({first.value(0), first.value(1), head, buffer.mid(end + 4, length)});
        m_buffers.remove(s);
        switch (m_mode) {
        case Mode::Silence:
            return;
        case Mode::HangUp:
            s->abort();
            return;
        case Mode::Answer:
            break;
        }
        const QByteArray raw = m_raw;
        QTimer::singleShot(m_delay, s, [s, raw] {
            s->write(raw);
            s->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    Mode m_mode = Mode::Answer;
    QByteArray m_raw;
    int m_delay = 0;
};

} // namespace kerbo::test
