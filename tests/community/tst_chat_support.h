#pragma once
// What the chat tests share: a presence list of the test's own, a raw receiver standing for a
// peer's listener, and a raw sender that can sign with any pseudo from any loopback address.
#include "common/Doubles.h"
#include "community/Chat.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <optional>

namespace kerbo::test {

class ListDirectory : public ChatDirectory {
public:
    explicit ListDirectory(QString own = QStringLiteral("Lucie"), QList<ChatPeer> peers = {})
        : own(std::move(own)), list(std::move(peers))
    {
    }
    QList<ChatPeer> peers() const override { return list; }
    QString ownPseudo() const override { return own; }
    void refresh(std::function<void()> done) override
    {
        ++refreshes;
        if (afterRefresh) list = *afterRefresh;
        done();
    }
    QString own;
    QList<ChatPeer> list;
    std::optional<QList<ChatPeer>> afterRefresh; // what the server would answer now
    int refreshes = 0;
};

inline ChatPeer peer(const char *pseudo, const char *address)
{
    return ChatPeer{QString::fromUtf8(pseudo), QString::fromLatin1(address)};
}

// A port nobody listens on (the system gave it, then it was let go).
inline quint16 freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
    return s.serverPort();
}

// Stands for a peer's listener: keeps, per connection, the bytes received until it closed.
class RawReceiver : public QObject {
public:
    RawReceiver()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++connections;
                auto bytes = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, bytes] { bytes->append(s->readAll()); });
                QObject::connect(s, &QTcpSocket::disconnected, this, [this, s, bytes] {
                    bytes->append(s->readAll());
                    messages << *bytes;
                    s->deleteLater();
                });
                if (!answer.isEmpty()) {
                    s->write(answer);
                    s->disconnectFromHost();
                }
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray answer; // written back, then the connection closed, when set
    QList<QByteArray> messages;
    int connections = 0;

private:
    QTcpServer m_server;
};

// Opens a connection from `from` to the chat on `port`, writes the pieces and closes, unless
// told to stay open. Null when the connection could not be made.
inline std::unique_ptr<QTcpSocket> rawSend(const QHostAddress &from, quint16 port, const QList<QByteArray> &pieces,
                                           bool close = true)
{
    auto s = std::make_unique<QTcpSocket>();
    if (!s->bind(from, 0)) return nullptr;
    s->connectToHost(QHostAddress::LocalHost, port);
    if (!s->waitForConnected(5000)) return nullptr;
    for (const QByteArray &piece : pieces) {
        s->write(piece);
        s->waitForBytesWritten(5000);
        if (pieces.size() > 1) QTest::qWait(30); // separate reads at the receiver
    }
    if (close) {
        s->disconnectFromHost();
        if (s->state() != QAbstractSocket::UnconnectedState) s->waitForDisconnected(5000);
    }
    return s;
}

inline const QHostAddress Forger{QStringLiteral("127.0.0.2")};

} // namespace kerbo::test

Q_DECLARE_METATYPE(kerbo::ChatPeer)
