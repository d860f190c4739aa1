#include "Community.h"

#include "Chat.h"
#include "CommunityStatus.h"
#include "Presence.h"
#include "PresenceDirectory.h"
#include "ServerLink.h"
#include "Updates.h"
#include "common/Locale.h"
#include "workspace/Workspace.h"

namespace kerbo {

Community::Community(Workspace &ws, QObject *parent)
    : QObject(parent), m_ws(ws), m_server(new ServerLink(ws, this)), m_status(new CommunityStatus(this)),
      m_presence(new Presence(ws, *m_server, *m_status, this)), m_updates(new Updates(ws, *m_server, this))
{
    setObjectName(QStringLiteral("Community"));
    m_status->setFirst(m_presence->state());
    m_directory = new PresenceDirectory(ws, *m_presence, *m_server, this);
    m_chat = new Chat(ws.services(), *m_directory, ChatConfig{}, this);
    // A presence connect closes the chat's outgoing connection first and opens the listener
    // once the server has us on its list; leaving the list closes the outgoing connection.
    connect(m_presence, &Presence::connecting, m_chat, &Chat::closeClient);
    connect(m_presence, &Presence::connectedToServer, m_chat, [this] {
        // The port comes from params/Serveur.txt, read at start after this object was made.
        if (!m_chat->isListening()) m_chat->setPort(quint16(m_ws.community.chatPort));
        m_chat->listen();
    });
    connect(m_presence, &Presence::disconnecting, m_chat, &Chat::closeClient);
    connect(m_chat, &Chat::connectionStatus, m_status, &CommunityStatus::setFirst);
    connect(m_chat, &Chat::receptionNotice, m_status, &CommunityStatus::setSecond);
}

Community::~Community() = default;

QString Community::proposeName(const QString &identif)
{
    const server::ReplyText reply = m_server->exchange(
        QStringLiteral("/produits/proposenom.php3"),
        {{QStringLiteral("identif"), identif}, {QStringLiteral("ident"), m_ws.community.ident}});
    // Only a marked answer is a name: an error page's text is not one.
    return reply.succeeded() ? reply.text.trimmed() : QString();
}

void Community::shareName(const QString &identif, const QString &name, const QDate &closingDate,
                          const QString &offerKind)
{
    m_server->exchange(QStringLiteral("/produits/nomproduit.php3"),
                       {{QStringLiteral("ident"), m_ws.community.ident},
                        {QStringLiteral("identif"), identif},
                        {QStringLiteral("nomproduit"), name},
                        {QStringLiteral("dateenvoi"), formatDate(m_ws.services().clock.today())},
                        {QStringLiteral("datelimite"), formatDate(closingDate)},
                        {QStringLiteral("dept"), m_ws.community.dept},
                        {QStringLiteral("tyoffre"), offerKind}});
}

void Community::checkVersion()
{
    m_updates->checkVersion();
}

void Community::connectChat()
{
    // The program is closing for the update: nobody is told we arrive.
    if (m_updates->closing()) return;
    m_presence->connectToServer();
}

} // namespace kerbo
