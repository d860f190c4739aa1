// Chat messages received from the network: any bytes, in any pieces, read as one message. What
// is shown holds no control character and never exceeds the limit, and a message read back from
// what is shown names the same sender.
#include "FuzzSupport.h"
#include "community/ChatDirectory.h"
#include "community/ChatMessage.h"
#include "common/Cp1252.h"

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QByteArray input = fuzz::bytes(data, size);
    // The first byte sets the size of the pieces the connection delivers.
    const qsizetype piece = input.isEmpty() ? 1 : qsizetype(uchar(input[0])) + 1;
    chat::MessageBuffer buffer;
    for (qsizetype at = 1; at < input.size(); at += piece)
        if (buffer.append(input.mid(at, piece))) break;
    fuzz::require(buffer.bytes().size() <= chat::MaxMessageBytes, "the limit is kept");

    const std::optional<chat::Received> message = chat::readMessage(buffer.bytes());
    if (!message) return 0;
    fuzz::require(!message->sender.isEmpty() && !message->sender.contains(QLatin1Char(' ')), "a sender is one word");
    fuzz::require(message->line.size() <= chat::MaxMessageBytes, "the line is within the limit");
    for (QChar c : message->line) fuzz::require(c.category() != QChar::Other_Control, "no control character is shown");
    const std::optional<chat::Received> again = chat::readMessage(cp1252::encode(message->line));
    fuzz::require(again && again->line == message->line && again->sender == message->sender, "what is shown reads the same");

    const QList<ChatPeer> peers{{QStringLiteral("Lucie"), QStringLiteral("127.0.0.1")},
                                {message->sender, QStringLiteral("::1")}};
    chat::listedWith(peers, message->sender, QHostAddress(QStringLiteral("::ffff:127.0.0.1")));
    chat::addressListed(peers, QHostAddress::LocalHostIPv6);
    return 0;
}
