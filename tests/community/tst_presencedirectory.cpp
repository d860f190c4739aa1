#include "CannedServer.h"
#include "CommunityFixture.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "tst_chat_support.h"
#include "common/Doubles.h"
#include "community/Chat.h"
#include "community/Community.h"
#include "community/Presence.h"
#include "community/PresenceDirectory.h"
#include "community/ServerLink.h"
#include "workspace/Workspace.h"

#include <QTest>

using namespace kerbo;
using test::CannedServer;

namespace {

const QByteArray kTwoUsers("\xB7\xA4\xB7\x95 2<br>Lucie<br>07<br>no mail<br>127.0.0.1<br>Marc<br>13<br>marc@exemple.fr<br>10.0.0.3\xB7\xA4\xB7");

struct Link : test::Link {
    PresenceDirectory directory{ws, community.presence(), community.server()};
};

} // namespace

// What the chat sees of the presence list, and how it asks for a fresh one.
class TestPresenceDirectory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    void peersAreTheListedUsers()
    {
        Link l;
        l.server.answerBody(kTwoUsers);
        l.community.presence().connectToServer();
        const QList<ChatPeer> peers = l.directory.peers();
        QCOMPARE(peers.size(), 2);
        QCOMPARE(peers.at(1).pseudo, QStringLiteral("Marc"));
        QCOMPARE(peers.at(1).address, QStringLiteral("10.0.0.3"));
        QCOMPARE(l.directory.ownPseudo(), QStringLiteral("Lucie"));
        // On the list, the chat listens on the port of the settings.
        QVERIFY(l.community.chat().isListening());
    }

    // Disconnected, a refresh tells the server nothing: the user did not ask to be listed.
    void aDisconnectedUserIsNeverAnnounced()
    {
        Link l;
        int calls = 0;
        l.directory.refresh([&] { ++calls; });
        QCOMPARE(calls, 0); // posted, never run inside the caller
        QTRY_COMPARE(calls, 1);
        QVERIFY(l.server.requests.isEmpty());
    }

    // Connected, a refresh is a presence connect; refreshes asked together make one exchange,
    // and each caller hears once.
    void refreshesAskedTogetherMakeOneConnect()
    {
        Link l;
        l.server.answerBody(kTwoUsers);
        l.community.presence().connectToServer();
        QCOMPARE(l.server.requests.size(), 1);
        int first = 0, second = 0;
        l.directory.refresh([&] { ++first; });
        l.directory.refresh([&] { ++second; });
        QTRY_COMPARE(first, 1);
        QCOMPARE(second, 1);
        QCOMPARE(l.server.requests.size(), 2);
        QVERIFY(l.server.requests.last().path.endsWith("connects.php3"));
        QTest::qWait(50);
        QCOMPARE(first, 1);
    }

    // A refresh asked while another exchange waits runs once that wait is over, never inside it.
    void aRefreshWaitsForTheExchangeUnderWay()
    {
        Link l;
        l.server.answerBody(kTwoUsers);
        l.community.presence().connectToServer();
        l.server.answerBody(kTwoUsers, 300);
        int calls = 0;
        bool nested = false;
        QTimer::singleShot(50, &l.directory, [&] {
            l.directory.refresh([&] {
                nested = l.community.server().waiting();
                ++calls;
            });
        });
        l.community.proposeName(QStringLiteral("3017620422003")); // waits 300 ms for its answer
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        QVERIFY(!nested);
        QCOMPARE(l.server.requests.size(), 3);
        QVERIFY(l.server.requests.at(1).path.endsWith("proposenom.php3"));
        QVERIFY(l.server.requests.at(2).path.endsWith("connects.php3"));
    }
};

KERBO_TEST(TestPresenceDirectory)
#include "tst_presencedirectory.moc"
