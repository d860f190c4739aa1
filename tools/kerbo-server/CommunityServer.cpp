/*
 * Answers the community service's form posts. handle routes a path to a version reply, a value
 * check, presence connect and disconnect, or the sharing and lookup of product names. Every answer
 * except 404 and 500 is HTTP 200, and its framed body marks success or refusal. Presence lives in
 * m_present, which loses entries not seen within expiryMs at the start of each request. Product
 * names go to the shared NameStore.
 */
#include "CommunityServer.h"

#include "community/ServerCodec.h"

#include <algorithm>

namespace kerbo::server {

// One request's form fields, the caller's address in addressText form, and its time; value() trims
// what it returns.
struct Request {
    FormFields fields;
    QString from;
    qint64 nowMs = 0;
    QString value(const char *name) const { return formValue(fields, QString::fromLatin1(name)).trimmed(); }
};

namespace {
CommunityServer::Answer success(const QStringList &lines = {})
{
    return {200, frameReply(lines, true)};
}

// Unmarked: the program reads it as a failure whose text is this one.
CommunityServer::Answer refusal(const QString &why)
{
    return {200, frameReply({why}, false)};
}

const QString kUnknownApplication = QStringLiteral("Application non reconnue.");
const QString kBadPseudo = QStringLiteral("Pseudo refusé.");
const QString kBadValue = QStringLiteral("Valeur refusée.");
const QString kPseudoTaken = QStringLiteral("Ce pseudo est déjà connecté depuis une autre adresse.");
const QString kBadIdentifier = QStringLiteral("Identifiant de produit refusé.");

bool allDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}
} // namespace

CommunityServer::CommunityServer(ServerOptions options, NameStore &names) : m_options(std::move(options)), m_names(names) {}

QString CommunityServer::addressText(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    if (v4) return QHostAddress(ip).toString();
    QHostAddress bare = address;
    bare.setScopeId(QString());
    return bare.toString();
}

// Refuses C0 controls, DEL, the C1 range, '<' and '>'; an empty value passes.
bool CommunityServer::acceptable(const QString &value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == '<' || u == '>') return false;
    }
    return true;
}

bool CommunityServer::validPseudo(const QString &pseudo)
{
    // Allows 3 to 20 ASCII letters, digits, '-' or apostrophes: "ab" fails and "Jean-Luc" passes.
    if (pseudo.size() < 3 || pseudo.size() > 20) return false;
    return std::all_of(pseudo.cbegin(), pseudo.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-' || u == '\'';
    });
}

CommunityServer::Answer CommunityServer::handle(const QString &path, const QByteArray &body, const QHostAddress &from,
                                                qint64 nowMs)
{
    // Expiring first means a stale entry is neither listed nor able to block its pseudo from
    // another address.
    expire(nowMs);
    const Request request{decodeFormBody(body), addressText(from), nowMs};
    if (path == QLatin1String("/dozovuda/version.php")) return success({m_options.version});
    if (path == QLatin1String("/dozovuda/branche.php"))
        return acceptable(request.value("pseudo")) ? success() : refusal(kBadValue);
    if (path == QLatin1String("/compteur/connects.php3")) return connects(request);
    if (path == QLatin1String("/compteur/deconnect.php3")) return deconnect(request);
    if (path == QLatin1String("/produits/nomproduit.php3")) return shareName(request);
    if (path == QLatin1String("/produits/proposenom.php3")) return proposeName(request);
    return {404, QByteArray()};
}

void CommunityServer::expire(qint64 nowMs)
{
    // The comparison is strict, so an entry seen exactly expiryMs ago stays.
    m_present.removeIf([&](const Present &p) { return nowMs - p.seenMs > m_options.expiryMs; });
}

CommunityServer::Answer CommunityServer::presenceList() const
{
    // The reply is a count followed by four lines per entry. Two people present therefore give
    // nine lines.
    QStringList lines{QString::number(m_present.size())};
    for (const Present &p : m_present) lines << p.pseudo << p.dept << p.email << p.address;
    return success(lines);
}

CommunityServer::Answer CommunityServer::connects(const Request &request)
{
    if (request.value("ident") != m_options.ident) return refusal(kUnknownApplication);
    const QString pseudo = request.value("pseudo");
    if (!validPseudo(pseudo)) return refusal(kBadPseudo);
    const QString dept = request.value("dept");
    const QString email = request.value("email");
    if (!acceptable(dept) || !acceptable(email) || dept.size() > 10 || email.size() > 100) return refusal(kBadValue);
    // One pseudo, one address: the chat trusts a sender whose address is listed with his pseudo.
    auto same = std::find_if(m_present.begin(), m_present.end(), [&](const Present &p) { return p.pseudo == pseudo; });
    if (same != m_present.end() && same->address != request.from) return refusal(kPseudoTaken);
    // A new entry's seenMs of 0 is overwritten just below. A reconnect from the same address
    // refreshes dept, email and time.
    if (same == m_present.end()) same = m_present.insert(m_present.end(), Present{pseudo, {}, {}, request.from, 0});
    same->dept = dept;
    same->email = email;
    same->seenMs = request.nowMs;
    return presenceList();
}

CommunityServer::Answer CommunityServer::deconnect(const Request &request)
{
    const QString pseudo = request.value("pseudo");
    if (!validPseudo(pseudo)) return refusal(kBadPseudo);
    // Only the user himself leaves: same pseudo, same address.
    m_present.removeIf([&](const Present &p) { return p.pseudo == pseudo && p.address == request.from; });
    return success({QString::number(m_present.size())});
}

CommunityServer::Answer CommunityServer::shareName(const Request &request)
{
    if (request.value("ident") != m_options.ident) return refusal(kUnknownApplication);
    const SharedName entry{request.value("identif"), request.value("nomproduit"), request.value("dateenvoi"),
                           request.value("datelimite"), request.value("dept"), request.value("tyoffre")};
    // The identifier must be 1 to 50 ASCII digits.
    if (entry.identif.isEmpty() || entry.identif.size() > 50 || !allDigits(entry.identif)) return refusal(kBadIdentifier);
    for (const QString &v : {entry.name, entry.sentOn, entry.closingOn, entry.dept, entry.offerKind})
        if (!acceptable(v) || v.size() > 255) return refusal(kBadValue);
    // Only the name must be non-empty; the other fields may be empty.
    if (entry.name.isEmpty()) return refusal(kBadValue);
    // A failing store gives a 500 with an empty body, not a framed refusal.
    if (!m_names.add(entry)) return {500, QByteArray()};
    return success();
}

CommunityServer::Answer CommunityServer::proposeName(const Request &request)
{
    if (request.value("ident") != m_options.ident) return refusal(kUnknownApplication);
    const QString identif = request.value("identif");
    if (identif.isEmpty() || identif.size() > 50 || !allDigits(identif)) return refusal(kBadIdentifier);
    const QString name = m_names.mostGiven(identif);
    // An identifier with no known name succeeds with no lines.
    return name.isEmpty() ? success() : success({name});
}

} // namespace kerbo::server
