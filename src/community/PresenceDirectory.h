#pragma once
// The presence list as the chat sees it: who is connected and from where, our own pseudo, and a
// fresh list on demand. A fresh list is a presence connect, an exchange that waits for the
// server; it is always posted to the event loop and never started while another exchange waits,
// so a chat socket or timer never nests a wait.
#include "community/ChatDirectory.h"

#include <QList>
#include <QObject>
#include <functional>

namespace kerbo {

class Presence;
class ServerLink;
class Workspace;

class PresenceDirectory : public QObject, public ChatDirectory {
    Q_OBJECT
public:
    PresenceDirectory(Workspace &ws, Presence &presence, ServerLink &server, QObject *parent = nullptr);

    QList<ChatPeer> peers() const override;
    QString ownPseudo() const override;
    // Reconnects to the presence list when connected (a disconnected user is never announced to
    // the server behind their back), then calls every `done` asked for meanwhile, once each.
    void refresh(std::function<void()> done) override;

private:
    void runWhenIdle();

    Workspace &m_ws;
    Presence &m_presence;
    ServerLink &m_server;
    QList<std::function<void()>> m_pending;
    bool m_posted = false;
};

} // namespace kerbo
