#include "Chat.h"


#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace kerbo {
namespace {
// Connections read at once; more are closed at once, so that a flood cannot exhaust the program.
constexpr int MaxIncoming = 16;
// Messages from unlisted addresses waiting for the presence list; more are dropped.
constexpr qsizetype MaxAwaiting = 32;
} // namespace

QString chat::portUnavailable(quint16 port)
{
    return QStringLiteral("Réception des messages impossible : port %1 indisponible.").arg(port);
}

Chat::Chat(const Services &services, ChatDirectory &directory, ChatConfig config, QObject *parent)
    : QObject(parent), m_services(services), m_directory(directory), m_config(std::move(config))
{
    connect(&m_server, &QTcpServer::newConnection, this, &Chat::acceptConnections);
}

Chat::~Chat()
{
    // A socket being destroyed reports its end: nothing of this object may hear it by then.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>()) disconnect(socket, nullptr, nullptr, nullptr);
    if (m_client) disconnect(m_client, nullptr, this, nullptr);
}

bool Chat::listen()
{
    if (!m_server.isListening() && !m_server.listen(m_config.listenAddress, m_config.port)) {
        emit receptionNotice(chat::portUnavailable(m_config.port));
        return false;
    }
    // The presence connect that opens the listener has just brought the list up to date: the
    // messages of senders that were not in it are judged now.
    if (!m_refreshRunning && !m_awaiting.isEmpty()) settle(std::exchange(m_awaiting, {}));
    return true;
}

void Chat::stopListening() { m_server.close(); }

void Chat::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_incoming >= MaxIncoming) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        readIncoming(socket);
    }
}

// Collects one connection's message until the sender closes, the limit is reached or the sender
// stays silent too long; then judges it.
void Chat::readIncoming(QTcpSocket *socket)
{
    ++m_incoming;
    const QHostAddress from = socket->peerAddress();
    auto buffer = std::make_shared<chat::MessageBuffer>();
    auto finished = std::make_shared<bool>(false);
    auto *silence = new QTimer(socket);
    silence->setSingleShot(true);
    silence->setInterval(m_config.silenceMs);

    auto finish = [this, socket, from, buffer, finished] {
        if (*finished) return;
        *finished = true;
        --m_incoming;
        buffer->append(socket->readAll());
        socket->abort();
        socket->deleteLater();
        receive(buffer->bytes(), from, true);
    };
    connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, silence, finish] {
        if (buffer->append(socket->readAll())) finish();
        else silence->start();
    });
    connect(socket, &QTcpSocket::disconnected, socket, finish);
    connect(silence, &QTimer::timeout, socket, finish);
    silence->start();
}

void Chat::receive(const QByteArray &bytes, const QHostAddress &from, bool beep)
{
    const std::optional<chat::Received> message = chat::readMessage(bytes);
    if (!message) return;
    const QList<ChatPeer> peers = m_directory.peers();
    if (chat::listedWith(peers, message->sender, from)) {
        show(message->line, beep);
        return;
    }
    // A listed address signing with another pseudo is a forger; an unlisted one may be a user
    // who connected after our list was made.
    if (chat::addressListed(peers, from) || m_awaiting.size() >= MaxAwaiting) return;
    m_awaiting.append(Awaiting{*message, from, beep});
    scheduleRefresh();
}

void Chat::show(const QString &line, bool beep)
{
    m_history.prepend(line);
    emit historyChanged();
    if (!beep) return;
    for (int i = 0; i < 3; ++i) m_services.sound.beep();
    emit receptionNotice(chat::ReceivedNotice);
}

// The presence connect waits for the server: it runs from the event loop, never inside the
// socket handler that found an unlisted sender, and no more often than the spacing allows.
void Chat::scheduleRefresh()
{
    if (m_refreshScheduled || m_refreshRunning) return;
    m_refreshScheduled = true;
    qint64 wait = 0;
    if (m_lastRefresh.isValid()) wait = std::max<qint64>(0, m_config.refreshSpacingMs - m_lastRefresh.elapsed());
    QTimer::singleShot(int(wait), this, &Chat::refreshForAwaiting);
}

void Chat::refreshForAwaiting()
{
    m_refreshScheduled = false;
    if (m_awaiting.isEmpty()) return;
    // While a recipient is chosen the presence connect would cut the user's connection; the one
    // that follows the message (it reopens the listener) settles the waiting ones.
    if (m_canSend) return;
    m_refreshRunning = true;
    m_lastRefresh.start();
    const QList<Awaiting> batch = std::exchange(m_awaiting, {});
    QPointer<Chat> self(this);
    m_directory.refresh([self, batch] {
        if (!self) return;
        self->m_refreshRunning = false;
        self->settle(batch);
        if (!self->m_awaiting.isEmpty()) self->scheduleRefresh();
    });
}

void Chat::settle(const QList<Awaiting> &batch)
{
    const QList<ChatPeer> peers = m_directory.peers();
    for (const Awaiting &a : batch)
        if (chat::listedWith(peers, a.message.sender, a.from)) show(a.message.line, a.beep);
}

void Chat::clearHistory()
{
    m_history.clear();
    emit historyChanged();
}

void Chat::setCanSend(bool enabled)
{
    if (m_canSend == enabled) return;
    m_canSend = enabled;
    emit canSendChanged(enabled);
}

void Chat::chooseRecipient(const QString &pseudo, const QString &address)
{
    stopListening();
    dropClient();
    m_recipient = pseudo;
    emit recipientChanged(pseudo);
    auto *socket = new QTcpSocket(this);
    m_client = socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        m_clientConnected = true;
        m_clientPeer = socket->peerAddress();
        emit connectionStatus(QStringLiteral("Connecté avec ") + m_recipient);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, &Chat::clientError);
    // Nothing is ever meant to come back; what does is judged like any message, without beeps.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_clientBuffer.append(socket->readAll()); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        const QByteArray bytes = m_clientBuffer.bytes();
        m_clientBuffer.clear();
        m_clientConnected = false;
        socket->deleteLater();
        if (!bytes.isEmpty()) receive(bytes, m_clientPeer, false);
    });
    socket->connectToHost(address.trimmed(), peerPort());
    setCanSend(true);
}

bool Chat::send(const QString &text)
{
    if (!m_canSend) return false;
    setCanSend(false);
    bool sent = true;
    if (!text.isEmpty()) {
        // Qt would keep the bytes while the connection is being made and send them later: a
        // message is written on an established connection or reported as not sent.
        if (!m_client || m_client->state() != QAbstractSocket::ConnectedState) {
            postError(chat::Operation::Send, 10057);
            dropClient();
            sent = false;
        } else {
            m_client->write(chat::wireText(m_services.clock.now().time(), m_directory.ownPseudo(), text));
            m_client->flush();
            // One message per connection: closing tells the recipient it is whole.
            closeClient();
        }
    }
    // The presence connect; it also settles the senders that were waiting for a fresh list.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QPointer<Chat> self(this);
            m_directory.refresh([self] {
                if (self && !self->m_refreshRunning && !self->m_awaiting.isEmpty())
                    self->settle(std::exchange(self->m_awaiting, {}));
            });
        },
        Qt::QueuedConnection);
    return sent;
}

void Chat::closeClient()
{
    if (!m_client) return;
    if (m_client->state() == QAbstractSocket::ConnectedState) {
        m_clientClosing = true;
        m_client->disconnectFromHost();
    } else if (m_client->state() != QAbstractSocket::ClosingState) {
        dropClient();
    }
}

// Forgets the connection to the previous recipient. One still writing its message is left to
// finish on its own; any other is cut.
void Chat::dropClient()
{
    m_clientConnected = false;
    m_clientClosing = false;
    m_clientBuffer.clear();
    QTcpSocket *socket = m_client;
    m_client = nullptr;
    if (!socket) return;
    disconnect(socket, nullptr, this, nullptr);
    if (socket->state() == QAbstractSocket::ClosingState) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

void Chat::clientError(QAbstractSocket::SocketError error)
{
    // The recipient closing its end is how a connection normally ends.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    chat::Operation operation = chat::Operation::Receive;
    if (!m_clientConnected) operation = chat::Operation::Connect;
    else if (m_client && m_client->bytesToWrite() > 0) operation = chat::Operation::Send;
    else if (m_clientClosing) operation = chat::Operation::Disconnect;
    postError(operation, chat::errorCode(error));
}

void Chat::postError(chat::Operation operation, int code)
{
    const QString text = chat::errorText(operation, code, m_recipient);
    QMetaObject::invokeMethod(
        this, [this, text] { m_services.dialogs.message(chat::ErrorTitle, text, Dialogs::Icon::Error); },
        Qt::QueuedConnection);
}

} // namespace kerbo
