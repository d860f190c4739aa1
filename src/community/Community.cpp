#include "Community.h"

#include "CommunityStatus.h"
#include "Presence.h"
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
