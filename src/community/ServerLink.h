#pragma once
// One exchange with the community server: a form post whose answer the caller waits for.
//
// The wait runs a local event loop that takes no user input: the window repaints, sockets and
// timers go on, but no click or key starts another action meanwhile. A close of the window or
// a SIGTERM that arrives during the wait is held by the main window until waitEnded(), so that
// no exit sequence ever runs inside a wait.
#include "community/ServerCodec.h"

#include <QObject>

class QNetworkAccessManager;

namespace kerbo {

class Workspace;

// params/Serveur.txt, read when present and never written: line 1 the server's address, line 2
// the identification text, line 3 the chat port. An empty or missing line keeps the default.
void loadServerSettings(Workspace &ws);

// The server's address for a path: "http://" is put before a bare host or "host:port".
QString serverAddress(const QString &server, const QString &path);
// The community forum, on the same server.
QString forumAddress(const Workspace &ws);

class ServerLink : public QObject {
    Q_OBJECT
public:
    explicit ServerLink(Workspace &ws, QObject *parent = nullptr);
    ~ServerLink() override;

    // Posts `fields` to `path` on the server and waits for the answer. A transport failure gives
    // an empty text and its error: "Serveur introuvable :" CR address when the host is unknown or
    // refuses, "TimeOut." when nothing came for the time-out, "Requête abandonnée." otherwise.
    server::ReplyText exchange(const QString &path, const server::FormFields &fields);

    QString address(const QString &path) const;
    bool waiting() const { return m_waits > 0; }
    // Milliseconds without any data before an exchange gives up (10 s; tests shorten it).
    void setTimeout(int ms) { m_timeout = ms; }
    int timeout() const { return m_timeout; }

signals:
    // The last waiting exchange has its answer.
    void waitEnded();

private:
    Workspace &m_ws;
    QNetworkAccessManager *m_network = nullptr;
    int m_timeout = 10000;
    int m_waits = 0;
};

} // namespace kerbo
