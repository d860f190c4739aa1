#pragma once
// The community link of one run: the exchanges with the server, the presence list, the version
// check and the two status panels. The capture and the Web tab reach it as a CommunityLink; the
// Connect tab, the chat and the mail reach its parts.
#include "community/CommunityLink.h"

#include <QObject>

namespace kerbo {

class Chat;
class CommunityStatus;
class Presence;
class PresenceDirectory;
class ServerLink;
class Updates;
class Workspace;

class Community : public QObject, public CommunityLink {
    Q_OBJECT
public:
    explicit Community(Workspace &ws, QObject *parent = nullptr);
    ~Community() override;

    ServerLink &server() { return *m_server; }
    Presence &presence() { return *m_presence; }
    Updates &updates() { return *m_updates; }
    CommunityStatus &status() { return *m_status; }
    // The chat between connected users: it listens once we are on the list.
    Chat &chat() { return *m_chat; }

    // The name most given by other users to the product of this identifier; empty when the
    // server knows none or the exchange failed.
    QString proposeName(const QString &identif) override;
    // Shares a saved sheet's name; a failure loses only that sharing.
    void shareName(const QString &identif, const QString &name, const QDate &closingDate,
                   const QString &offerKind) override;
    // An offer site was opened: the version check, then the connection to the presence list.
    void checkVersion() override;
    void connectChat() override;

private:
    Workspace &m_ws;
    ServerLink *m_server = nullptr;
    CommunityStatus *m_status = nullptr;
    Presence *m_presence = nullptr;
    Updates *m_updates = nullptr;
    PresenceDirectory *m_directory = nullptr;
    Chat *m_chat = nullptr;
};

} // namespace kerbo
