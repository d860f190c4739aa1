#pragma once
// What the chat needs from the presence list: who is connected and where, the user's own pseudo,
// and a way to bring the list up to date. The presence list of the "Connect" tab implements it;
// tests give a list of their own.
#include <QList>
#include <QString>
#include <functional>

namespace kerbo {

struct ChatPeer {
    QString pseudo;
    // The address the presence list gives for the peer, as text (dotted IPv4 or IPv6).
    QString address;
};

class ChatDirectory {
public:
    virtual ~ChatDirectory() = default;
    // The connected users, as last received from the server.
    virtual QList<ChatPeer> peers() const = 0;
    // The pseudo this program's messages are signed with.
    virtual QString ownPseudo() const = 0;
    // Runs the presence connect (which refreshes the list and reopens the chat listener) and
    // calls `done` exactly once when it has ended, whether the exchange succeeded or not. The chat
    // calls it from the event loop, never from inside a socket handler, so it may wait for the
    // server; `done` may be called before refresh() returns or later.
    virtual void refresh(std::function<void()> done) = 0;
};

} // namespace kerbo
