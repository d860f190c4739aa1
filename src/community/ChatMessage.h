#pragma once
// The text of one chat message, as it travels between two programs: the local time as "hh:mm",
// a blank, the sender's pseudo, " > " and what was typed, in Windows-1252, with no length prefix
// and no line end. A connection carries one message, so the receiver collects its bytes until the
// sender closes (or the limit, or a silence, ends the wait).
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace kerbo {

struct ChatPeer;

namespace chat {

// A connection carries one message of at most this many bytes; the rest is not read.
inline constexpr qsizetype MaxMessageBytes = 4096;

// The bytes written for a message typed by `pseudo` at `time`.
QByteArray wireText(const QTime &time, const QString &pseudo, const QString &text);

// One received message: the line shown in the history and the pseudo it names as its sender.
struct Received {
    QString line;   // decoded, every control character (line ends included) made a blank
    QString sender; // the word between the first blank and the first " > " after it
};
// Empty when the bytes name no sender: nothing to show.
std::optional<Received> readMessage(const QByteArray &bytes);

// Collects the bytes of one connection; full once the limit is reached, extra bytes are dropped.
class MessageBuffer {
public:
    // Returns true once the buffer is full: nothing more will be kept.
    bool append(const QByteArray &bytes);
    bool full() const { return m_bytes.size() >= MaxMessageBytes; }
    const QByteArray &bytes() const { return m_bytes; }
    void clear() { m_bytes.clear(); }

private:
    QByteArray m_bytes;
};

// Whether two addresses are one host; an IPv4 address and its IPv6-mapped form are the same.
bool sameHost(const QHostAddress &a, const QHostAddress &b);
// The peer listed with this pseudo at this address; an address text that is no address matches nothing.
bool listedWith(const QList<ChatPeer> &peers, const QString &pseudo, const QHostAddress &from);
// Whether any listed peer has this address, whatever its pseudo.
bool addressListed(const QList<ChatPeer> &peers, const QHostAddress &from);

} // namespace chat
} // namespace kerbo
