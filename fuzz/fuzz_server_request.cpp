// The reference server's requests: any bytes as a form body, posted to each path from a fixed
// address; every answer is a framed reply the program can read, and a presence reply never
// carries a forged line.
#include "CommunityServer.h"
#include "FuzzSupport.h"
#include "community/Presence.h"
#include "community/ServerCodec.h"

using namespace kerbo;
using namespace kerbo::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    static NameStore names(QStringLiteral(":memory:"));
    static CommunityServer community({QStringLiteral("210104"), QStringLiteral("KerboConnect2101"), 60000}, names);
    static qint64 now = 0;
    if (size == 0) return 0;
    static const char *paths[] = {"/compteur/connects.php3", "/compteur/deconnect.php3", "/produits/nomproduit.php3",
                                  "/produits/proposenom.php3", "/dozovuda/version.php", "/dozovuda/branche.php", "/x"};
    const QString path = QString::fromLatin1(paths[data[0] % 7]);
    const QHostAddress from(data[0] & 0x80 ? QStringLiteral("::ffff:10.0.0.2") : QStringLiteral("127.0.0.1"));
    now += 1000;
    const CommunityServer::Answer answer = community.handle(path, fuzz::bytes(data + 1, size - 1), from, now);
    if (answer.status != 200) return 0;
    const ReplyText reply = readReply(answer.status, answer.body, path);
    fuzz::require(!reply.text.isEmpty() || reply.succeeded() || !reply.error.isEmpty(), "a reply reads");
    if (path.startsWith(QLatin1String("/compteur/connects")) && reply.succeeded()) {
        const PresenceReply list = readPresenceReply(reply.text);
        fuzz::require(list.count.has_value(), "the count comes first");
        fuzz::require(list.count->toInt() == list.users.size(), "four lines for each user, none forged");
    }
    return 0;
}
