// The community server's replies: any bytes as a reply body under any status, read as the
// program reads them, then as a presence list; a success is never also an error, and what a
// marked reply says survives being framed again.
#include "FuzzSupport.h"
#include "community/Presence.h"
#include "community/ServerCodec.h"

using namespace kerbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    if (size == 0) return 0;
    // The first byte picks the status: mostly 200, sometimes an error one.
    static const int statuses[] = {200, 200, 200, 200, 204, 301, 404, 500};
    const int status = statuses[data[0] % 8];
    const QByteArray body = fuzz::bytes(data + 1, size - 1);
    const server::ReplyText reply = server::readReply(status, body, QStringLiteral("http://h/p"));
    fuzz::require(reply.succeeded() || !reply.error.isEmpty(), "a failure says why");
    if (status >= 400) fuzz::require(reply.text.isEmpty(), "an error status gives no text");
    const PresenceReply presence = readPresenceReply(reply.text);
    for (const ConnectedUser &u : presence.users) fuzz::require(u.address == u.address.trimmed(), "addresses are trimmed");
    if (reply.succeeded() && !reply.text.contains(QLatin1Char('<')) && !reply.text.contains(QLatin1Char('>'))) {
        const QStringList lines = reply.text.split(QStringLiteral("\r\n"));
        const server::ReplyText again = server::readReplyBody(server::frameReply(lines, true));
        if (!reply.text.contains(QChar(0xB7))) fuzz::require(again.succeeded(), "a framed text reads as a success");
    }
    return 0;
}
