#pragma once
// One program's community link on a fresh folder, talking to a canned server.
#include "CannedServer.h"
#include "TempWorkDir.h"
#include "tst_chat_support.h"
#include "common/Doubles.h"
#include "community/Community.h"
#include "community/Presence.h"
#include "community/ServerLink.h"
#include "workspace/Workspace.h"

namespace kerbo::test {

struct Link {
    TempWorkDir dir;
    FakeServices fakes;
    Workspace ws{dir.path(), fakes.services()};
    CannedServer server;
    Community community{ws};
    explicit Link(const QString &pseudo = QStringLiteral("Lucie"))
    {
        dir.mkdir(QStringLiteral("params"));
        ws.community.server = server.host();
        ws.community.pseudo = pseudo;
        ws.community.dept = QStringLiteral("07");
        ws.community.chatPort = freePort(); // once on the list the chat listens: never on 25 here
        community.server().setTimeout(2000);
    }
    QString url(const char *path) const { return QStringLiteral("http://%1%2").arg(server.host(), QLatin1String(path)); }
    Presence &presence() { return community.presence(); }
};

} // namespace kerbo::test
