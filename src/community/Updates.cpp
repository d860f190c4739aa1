/*
 * Asks the server for its latest version and compares it, as a whole number, with this program's.
 * If the user says Yes, it reports this host's address, opens the download page and asks for a
 * quiet close.
 */
#include "Updates.h"

#include "ServerLink.h"
#include "workspace/Workspace.h"

#include <QHostAddress>
#include <QHostInfo>

namespace kerbo {

Updates::Updates(Workspace &ws, ServerLink &server, QObject *parent) : QObject(parent), m_ws(ws), m_server(server) {}

bool Updates::newerVersionOffered() const
{
    bool mineOk = false, theirsOk = false;
    const qlonglong mine = kProgramVersion.trimmed().toLongLong(&mineOk);
    const qlonglong theirs = m_serverVersion.trimmed().toLongLong(&theirsOk);
    // An error text such as "TimeOut." does not parse, so a failed check never offers an update.
    // "210104" against "210201" does.
    return mineOk && theirsOk && mine < theirs;
}

void Updates::checkVersion()
{
    const server::ReplyText reply = m_server.exchange(QStringLiteral("/dozovuda/version.php"), {});
    m_serverVersion = reply.succeeded() ? reply.text : reply.error;
    emit serverVersionChanged(m_serverVersion);
    if (newerVersionOffered()) offerUpdate();
}

void Updates::offerUpdate()
{
    if (m_ws.services().dialogs.question(kQuestionTitle, kQuestion)) install();
}

QString Updates::localAddress()
{
    const QHostInfo me = QHostInfo::fromName(QHostInfo::localHostName());
    QString last;
    for (const QHostAddress &a : me.addresses()) {
        bool v4 = false;
        const quint32 ip = a.toIPv4Address(&v4);
        // Only IPv4 addresses count, and the last one wins. With none, the text is empty.
        if (v4) last = QHostAddress(ip).toString();
    }
    return last;
}

void Updates::install()
{
    m_server.exchange(QStringLiteral("/dozovuda/branche.php"), {{QStringLiteral("pseudo"), localAddress()}});
    m_ws.services().desktop.openUrl(m_ws.sites.downloadPage);
    // Set before the signal, so its handlers already see closing() as true.
    m_closing = true;
    emit quietCloseRequested();
}

} // namespace kerbo
