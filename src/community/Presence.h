#pragma once
// The presence list: who is connected to the community server at the moment, with the address
// each one was seen from (the chat checks a sender's address against it), and this user's
// connection state.
//
// Connect tells the server who we are and reads the list back; disconnect tells it we leave.
// The chat and the mail only read the list (users(), changed()) and ask for a fresh one with
// refresh(); they hear about the connection through connecting(), connectedToServer() and
// disconnecting().
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QHostAddress;

namespace kerbo {

class CommunityStatus;
class ServerLink;
class Workspace;

struct ConnectedUser {
    QString pseudo, dept, email;
    QString address; // as the server saw it, trimmed
    // The line shown in the list: pseudo, department and e-mail joined by blanks.
    QString line() const;
    bool operator==(const ConnectedUser &) const = default;
};

// A connect reply read: the count when its first line is a whole number, then the users, four
// lines each (a last group of fewer lines is dropped).
struct PresenceReply {
    std::optional<QString> count;
    QList<ConnectedUser> users;
};
PresenceReply readPresenceReply(const QString &text);

class Presence : public QObject {
    Q_OBJECT
public:
    Presence(Workspace &ws, ServerLink &server, CommunityStatus &status, QObject *parent = nullptr);

    static inline const QString kDisconnected = QStringLiteral("Vous êtes déconnecté.");

    // The state line: "Vous êtes déconnecté.", "Connexion en cours ...", "Il y a 2 connectés."...
    QString state() const { return m_state; }
    bool isConnected() const { return m_state != kDisconnected; }
    // The connected-users count as the server last gave it ("0" at first).
    QString count() const { return m_count; }
    QList<ConnectedUser> users() const { return m_users; }
    // The user listed with this address, the first one when several are.
    std::optional<ConnectedUser> userAt(const QString &address) const;
    // Whether `pseudo` is listed with this address (an IPv4 address mapped into IPv6, as a
    // socket may give it, counts as the same): a chat sender is believed only then.
    bool isListed(const QString &pseudo, const QHostAddress &address) const;

    // "Connexion" / "Re-connexion": checks the pseudo, tells the server, reads the list.
    void connectToServer();
    // "Déconnexion": tells the server and empties the list.
    void disconnectFromServer();
    // At exit: the disconnection, the server being told only when a connection was made.
    void leave();
    // A fresh list, asked from a socket or a timer: run later from the event loop (after the
    // exchange under way, if any), and only while connected. changed() tells when it came.
    void refresh();

signals:
    void changed();                           // users or count
    void stateChanged(const QString &state);
    void connecting();                        // the chat closes its outgoing connection
    void connectedToServer();                 // the chat opens its listener
    void disconnecting();                     // the chat closes its outgoing connection
    void departmentWanted();                  // the department is empty: the prompt is shown

private:
    void setState(const QString &state);
    void clearUsers();
    void refreshWhenIdle();

    Workspace &m_ws;
    ServerLink &m_server;
    CommunityStatus &m_status;
    QString m_state = kDisconnected;
    QString m_count = QStringLiteral("0");
    QString m_lastError; // shown in the second panel by the last failed connect
    QList<ConnectedUser> m_users;
    bool m_refreshQueued = false;
};

} // namespace kerbo
