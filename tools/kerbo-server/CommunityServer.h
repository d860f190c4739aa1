#pragma once
// What the reference community server answers, apart from HTTP: each request path with its
// form body and the address it came from gives a framed reply. Presence lives in memory and
// expires; shared names live in the NameStore.
//
// Every value is checked before it is kept or repeated: a control character, "<" or ">" would
// let one user forge lines or tags in the replies others read. A wrong application
// identification or pseudo gets an unmarked reply (a failure for the program).
#include "NameStore.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace kerbo::server {

struct Request;

struct ServerOptions {
    QString version = QStringLiteral("210104"); // the latest version of the program
    QString ident;                              // the application identification expected
    qint64 expiryMs = 30 * 60 * 1000;           // a user not seen for this long has left
};

class CommunityServer {
public:
    CommunityServer(ServerOptions options, NameStore &names);

    struct Answer {
        int status = 200;
        QByteArray body;
    };
    // `nowMs` is any steady clock in milliseconds.
    Answer handle(const QString &path, const QByteArray &body, const QHostAddress &from, qint64 nowMs);

    // The address as written in presence replies: an IPv4 address, also one mapped into IPv6,
    // in dotted form.
    static QString addressText(const QHostAddress &address);
    // A value that may be kept and repeated: no control character, no "<" or ">".
    static bool acceptable(const QString &value);
    static bool validPseudo(const QString &pseudo);

    int presentCount() const { return int(m_present.size()); }

private:
    struct Present {
        QString pseudo, dept, email, address;
        qint64 seenMs = 0;
    };
    Answer connects(const Request &request);
    Answer deconnect(const Request &request);
    Answer shareName(const Request &request);
    Answer proposeName(const Request &request);
    Answer presenceList() const;
    void expire(qint64 nowMs);

    ServerOptions m_options;
    NameStore &m_names;
    QList<Present> m_present;
};

} // namespace kerbo::server
