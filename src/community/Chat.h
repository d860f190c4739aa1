#pragma once
// Person-to-person chat: every program listens on the chat port; a message travels over a
// connection the sender opens to the address the presence list gives for the recipient, one
// message per connection. A message names its sender, so it is shown only when its connection
// comes from an address the presence list holds for that pseudo; a sender whose address is not
// listed yet has the list brought up to date first, and anything still unmatched is dropped.
//
// Sockets report on the event loop; nothing here waits or opens a window from a socket handler:
// error boxes and the presence refresh are posted to the event loop.
#include "ChatDirectory.h"
#include "ChatErrors.h"
#include "ChatMessage.h"
#include "common/Seams.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace kerbo {

struct ChatConfig {
    // The chat port of the settings: listened on, and used to reach every peer.
    quint16 port = 25;
    // The port peers are reached on when it differs from ours (two programs on one host); 0: `port`.
    quint16 peerPort = 0;
    QHostAddress listenAddress = QHostAddress::Any;
    // A sender that neither closes nor writes for this long has said all it will.
    int silenceMs = 5000;
    // Senders not in the presence list bring it up to date at most this often.
    int refreshSpacingMs = 10000;
};

namespace chat {
inline const QString ReceivedNotice = QStringLiteral("Vous avez reçu un nouveau message");
QString portUnavailable(quint16 port);
} // namespace chat

class Chat : public QObject {
    Q_OBJECT
public:
    Chat(const Services &services, ChatDirectory &directory, ChatConfig config = {}, QObject *parent = nullptr);
    ~Chat() override;

    // Opens the listener (a successful presence connect does); nothing when it is open already.
    // False, with the notice "Réception des messages impossible : port N indisponible.", when the
    // port cannot be had.
    bool listen();
    void stopListening();
    // The chat port of the settings, read after the chat was made; taken at the next listen.
    void setPort(quint16 port) { m_config.port = port; }
    bool isListening() const { return m_server.isListening(); }
    // The port actually listened on (a configured 0 lets the system choose).
    quint16 listeningPort() const { return m_server.serverPort(); }

    // A connected user was selected while the "Message" page is shown: stops listening and
    // connects, in the background, to the recipient; one message may then be sent.
    void chooseRecipient(const QString &pseudo, const QString &address);
    // "Envoyer" (or Enter in the message input): sends the text to the chosen recipient, unless
    // it is empty; either way sending is over for this recipient and the presence connect is run.
    // Does nothing while sending is not enabled. True when the text went out (or there was none
    // to send); false when it could not be written, the error being reported.
    bool send(const QString &text);
    // Closes the connection to the recipient (the presence connect and disconnect do). A message
    // still being written is finished first.
    void closeClient();

    QString recipient() const { return m_recipient; }
    bool canSend() const { return m_canSend; }

    // The messages received, newest first.
    const QStringList &history() const { return m_history; }
    // "Vider les messages".
    void clearHistory();

signals:
    // Text for the first panel of the status bar ("Connecté avec …").
    void connectionStatus(const QString &text);
    // Text for the second panel ("Vous avez reçu un nouveau message", a listener that cannot open).
    void receptionNotice(const QString &text);
    void historyChanged();
    void canSendChanged(bool enabled);
    void recipientChanged(const QString &pseudo);

private:
    struct Awaiting {
        chat::Received message;
        QHostAddress from;
        bool beep;
    };

    quint16 peerPort() const { return m_config.peerPort ? m_config.peerPort : m_config.port; }
    void setCanSend(bool enabled);
    void acceptConnections();
    void readIncoming(QTcpSocket *socket);
    void receive(const QByteArray &bytes, const QHostAddress &from, bool beep);
    void show(const QString &line, bool beep);
    void scheduleRefresh();
    void refreshForAwaiting();
    void settle(const QList<Awaiting> &batch);
    void dropClient();
    void clientError(QAbstractSocket::SocketError error);
    void postError(chat::Operation operation, int code);

    Services m_services;
    ChatDirectory &m_directory;
    ChatConfig m_config;
    QTcpServer m_server;
    int m_incoming = 0;

    QPointer<QTcpSocket> m_client;
    QString m_recipient;
    QHostAddress m_clientPeer;
    chat::MessageBuffer m_clientBuffer;
    bool m_clientConnected = false;
    bool m_clientClosing = false;
    bool m_canSend = false;

    QStringList m_history;
    QList<Awaiting> m_awaiting;
    bool m_refreshScheduled = false;
    bool m_refreshRunning = false;
    QElapsedTimer m_lastRefresh;
};

} // namespace kerbo
