/*
 * Serves the chat with the peers, taken from Presence's user list, and with this user's pseudo.
 * refresh collects callbacks; a single queued run makes one presence reconnect for all of them
 * once the server link is idle, then calls each callback, even when not connected.
 */
#include "PresenceDirectory.h"

#include "Presence.h"
#include "ServerLink.h"
#include "workspace/Workspace.h"

namespace kerbo {

PresenceDirectory::PresenceDirectory(Workspace &ws, Presence &presence, ServerLink &server, QObject *parent)
    : QObject(parent), m_ws(ws), m_presence(presence), m_server(server)
{
    // A refresh asked during an exchange runs once that wait is over, from the event loop.
    connect(&m_server, &ServerLink::waitEnded, this, [this] {
        if (!m_pending.isEmpty()) runWhenIdle();
    });
}

QList<ChatPeer> PresenceDirectory::peers() const
{
    QList<ChatPeer> peers;
    for (const ConnectedUser &user : m_presence.users()) peers.append({user.pseudo, user.address});
    return peers;
}

QString PresenceDirectory::ownPseudo() const
{
    return m_ws.community.pseudo;
}

void PresenceDirectory::refresh(std::function<void()> done)
{
    m_pending.append(std::move(done));
    runWhenIdle();
}

void PresenceDirectory::runWhenIdle()
{
    // At most one run is queued at a time; later requests only add callbacks.
    if (m_posted) return;
    m_posted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_posted = false;
            if (m_server.waiting()) return; // waitEnded() posts us again
            // The list is emptied before any callback runs, so a refresh asked from inside a
            // callback goes to a new run.
            const QList<std::function<void()>> callbacks = std::exchange(m_pending, {});
            if (callbacks.isEmpty()) return;
            if (m_presence.isConnected()) m_presence.connectToServer();
            for (const auto &done : callbacks) done();
        },
        Qt::QueuedConnection);
}

} // namespace kerbo
