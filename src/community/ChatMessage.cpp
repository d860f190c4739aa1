/*
 * Builds the bytes of an outgoing chat line and parses received ones into a line and a sender. It
 * caps one connection's bytes at the message limit and checks a sender's pseudo and address
 * against the presence list.
 */
#include "ChatMessage.h"

#include "ChatDirectory.h"
#include "common/Cp1252.h"

namespace kerbo::chat {

QByteArray wireText(const QTime &time, const QString &pseudo, const QString &text)
{
    // Example: 14:05, "moi" and "salut" become the CP1252 bytes of "14:05 moi > salut".
    return cp1252::encode(time.toString(QStringLiteral("hh:mm")) + QLatin1Char(' ') + pseudo + QStringLiteral(" > ") + text);
}

std::optional<Received> readMessage(const QByteArray &bytes)
{
    // A line end inside a message would let its author add a line that seems to come from
    // someone else: every control character is shown as a blank.
    QString line = cp1252::decode(bytes.left(MaxMessageBytes));
    for (QChar &c : line)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0) return std::nullopt;
    // Searching after the first blank isolates the sender. In "14:05 moi > salut" the blank is at
    // 5 and the arrow at 9, so mid(6, 3) gives "moi".
    const qsizetype arrow = line.indexOf(QStringLiteral(" > "), blank + 1);
    if (arrow < 0) return std::nullopt;
    const QString sender = line.mid(blank + 1, arrow - blank - 1);
    if (sender.isEmpty() || sender.contains(QLatin1Char(' '))) return std::nullopt;
    return Received{line, sender};
}

bool MessageBuffer::append(const QByteArray &bytes)
{
    // Once the buffer holds the limit, room is 0 and later bytes are dropped.
    const qsizetype room = MaxMessageBytes - m_bytes.size();
    if (room > 0) m_bytes.append(bytes.left(room));
    return full();
}

bool sameHost(const QHostAddress &a, const QHostAddress &b)
{
    // A listed text that is not an address becomes a null QHostAddress, and a null first argument
    // never matches.
    return !a.isNull() && a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

bool listedWith(const QList<ChatPeer> &peers, const QString &pseudo, const QHostAddress &from)
{
    for (const ChatPeer &p : peers)
        if (p.pseudo.trimmed() == pseudo && sameHost(QHostAddress(p.address.trimmed()), from)) return true;
    return false;
}

bool addressListed(const QList<ChatPeer> &peers, const QHostAddress &from)
{
    for (const ChatPeer &p : peers)
        if (sameHost(QHostAddress(p.address.trimmed()), from)) return true;
    return false;
}

} // namespace kerbo::chat
