/*
 * Keeps the community presence list and the state line, talking to the server through
 * ServerLink::exchange. connectToServer checks the pseudo and department, sends this user's
 * identity and reads the count and users back; disconnectFromServer sends the pseudo and empties
 * the list. The state line doubles as the connection flag, since isConnected only compares it with
 * kDisconnected. refresh marks a reconnect as wanted and runs it from the event loop once the
 * server link is not waiting; waitEnded resumes it.
 */
#include "Presence.h"

#include "CommunityStatus.h"
#include "Identity.h"
#include "ServerLink.h"
#include "common/Titles.h"
#include "workspace/Workspace.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace kerbo {

namespace {
const QString kConnecting = QStringLiteral("Connexion en cours ...");
const QString kDisconnecting = QStringLiteral("Déconnexion en cours...");

// Trims first, so " 12 " gives 12, while "12a" or an empty text gives nothing.
std::optional<qlonglong> wholeNumber(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}
} // namespace

QString ConnectedUser::line() const
{
    return pseudo + QLatin1Char(' ') + dept + QLatin1Char(' ') + email;
}

PresenceReply readPresenceReply(const QString &text)
{
    PresenceReply reply;
    QStringList lines = text.trimmed().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // An empty or all-blank reply splits into a single empty line, which is no user.
    if (lines.size() == 1 && lines.first().isEmpty()) lines.clear();
    if (!lines.isEmpty()) {
        if (const auto n = wholeNumber(lines.first())) {
            // The count is rewritten from the number, so "007" is kept as "7".
            reply.count = QString::number(*n);
            lines.removeFirst();
        }
    }
    // With 7 lines after the count, one user is read and the last three lines are dropped.
    for (qsizetype i = 0; i + 4 <= lines.size(); i += 4)
        reply.users.append({lines[i].trimmed(), lines[i + 1].trimmed(), lines[i + 2].trimmed(), lines[i + 3].trimmed()});
    return reply;
}

Presence::Presence(Workspace &ws, ServerLink &server, CommunityStatus &status, QObject *parent)
    : QObject(parent), m_ws(ws), m_server(server), m_status(status)
{
    connect(&m_server, &ServerLink::waitEnded, this, [this] {
        if (m_refreshQueued) refreshWhenIdle();
    });
}

std::optional<ConnectedUser> Presence::userAt(const QString &address) const
{
    for (const ConnectedUser &u : m_users)
        if (u.address == address) return u;
    return std::nullopt;
}

bool Presence::isListed(const QString &pseudo, const QHostAddress &address) const
{
    for (const ConnectedUser &u : m_users)
        if (u.pseudo == pseudo && QHostAddress(u.address).isEqual(address, QHostAddress::TolerantConversion)) return true;
    return false;
}

void Presence::setState(const QString &state)
{
    m_state = state;
    m_status.setFirst(state);
    emit stateChanged(state);
}

void Presence::clearUsers()
{
    m_users.clear();
    emit changed();
}

void Presence::connectToServer()
{
    emit connecting();
    // The state shows "connecting" before the checks; each way out below sets the final state.
    setState(kConnecting);
    const QStringList problems = pseudoProblems(m_ws.community.pseudo);
    // An empty department asks for the prompt but does not stop the connection; only pseudo
    // problems do.
    m_ws.community.dept = normalizeDepartment(m_ws.community.dept);
    if (m_ws.community.dept.isEmpty()) emit departmentWanted();
    if (!problems.isEmpty()) {
        for (const QString &problem : problems) m_ws.services().dialogs.message(title::Warning, problem, Dialogs::Icon::Warning);
        m_ws.services().dialogs.message(title::Warning, QStringLiteral("La connexion a échoué !"), Dialogs::Icon::Warning);
        clearUsers();
        setState(kDisconnected);
        return;
    }
    const QString email = m_ws.community.email.trimmed();
    const server::ReplyText reply = m_server.exchange(
        QStringLiteral("/compteur/connects.php3"),
        {{QStringLiteral("pseudo"), m_ws.community.pseudo},
         {QStringLiteral("dept"), m_ws.community.dept},
         {QStringLiteral("email"), email.isEmpty() ? QStringLiteral("no mail") : email},
         {QStringLiteral("ident"), m_ws.community.ident}});
    if (!reply.succeeded()) {
        // Whatever the server or the network said, this user is not on the list: an old list
        // would offer peers that may be gone, and the chat checks senders against it.
        m_lastError = reply.error;
        m_status.setSecond(reply.error);
        clearUsers();
        setState(kDisconnected);
        return;
    }
    // The second panel is cleared only while it still shows this object's last error, so a message
    // put there since then stays.
    if (!m_lastError.isEmpty() && m_status.second() == m_lastError) m_status.setSecond(QString());
    m_lastError.clear();
    // An empty successful reply keeps the previous list and count.
    if (!reply.text.isEmpty()) {
        const PresenceReply read = readPresenceReply(reply.text);
        if (read.count) m_count = *read.count;
        m_users = read.users;
        emit changed();
    }
    emit connectedToServer();
    // A count that is not a number shows as 0; "1" gives "Il y a 1 connecté.".
    const qlonglong n = wholeNumber(m_count).value_or(0);
    setState(QStringLiteral("Il y a ") + QString::number(n) + (n == 1 ? QStringLiteral(" connecté.") : QStringLiteral(" connectés.")));
}

void Presence::disconnectFromServer()
{
    setState(kDisconnecting);
    emit disconnecting();
    const server::ReplyText reply =
        m_server.exchange(QStringLiteral("/compteur/deconnect.php3"), {{QStringLiteral("pseudo"), m_ws.community.pseudo}});
    // The count is taken from the reply as text, with no check that it is a number.
    if (reply.succeeded() && !reply.text.trimmed().isEmpty()) m_count = reply.text.trimmed();
    setState(kDisconnected);
    clearUsers();
}

void Presence::leave()
{
    if (isConnected()) {
        disconnectFromServer();
        return;
    }
    emit disconnecting();
}

void Presence::refresh()
{
    // Several calls before the posted run lead to one reconnect, since the first run clears the
    // flag.
    m_refreshQueued = true;
    if (!m_server.waiting()) refreshWhenIdle();
}

void Presence::refreshWhenIdle()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_refreshQueued) return;
            // The flag stays set, and the waitEnded connection in the constructor posts the run
            // again.
            if (m_server.waiting()) return; // run again when this wait ends
            m_refreshQueued = false;
            if (isConnected()) connectToServer();
        },
        Qt::QueuedConnection);
}

} // namespace kerbo
