/*
 * Checks the exchanges with the community server byte for byte, and the connection state and
 * status texts that follow them. Most tests use a Link holding a workspace, a community, a canned
 * server and fakes: they queue a canned reply, call one community operation, then inspect the
 * recorded requests, the presence state and the status texts. Two helpers build replies: marked
 * wraps a payload in the marker the client looks for, and response wraps a body in a raw HTTP
 * reply. Tests built on a ProgramFixture cover what closing the window does while an exchange is
 * pending or when nothing is connected.
 */
#include "CannedServer.h"
#include "CommunityFixture.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "../app/ProgramFixture.h"
#include "common/Doubles.h"
#include "community/Community.h"
#include "community/CommunityStatus.h"
#include "community/Presence.h"
#include "community/ServerLink.h"
#include "community/Updates.h"
#include "workspace/Workspace.h"

#include <QSignalSpy>
#include <QTest>

using namespace kerbo;
using test::CannedServer;

namespace {

// The marker that brackets every reply body the tests present as a real answer; it is kept as raw
// bytes.
const QByteArray kMark("\xB7\xA4\xB7");

// A marked reply is the marker, a fixed lead-in byte and a space, the payload, then the marker
// again; marked("0") is the reply for an empty user list.
QByteArray marked(const QByteArray &payload)
{
    return kMark + "\x95 " + payload + kMark;
}

// Builds a complete HTTP/1.1 reply whose Content-Length is the body size, so the client can stop
// reading at the end of the body; an empty body gives a length of 0.
QByteArray response(const QByteArray &statusLine, const QByteArray &body)
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

using test::Link;

} // namespace

class TestExchanges : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A static temporary directory lives until the program ends and keeps settings written
        // under XDG_CONFIG_HOME away from the user's real configuration.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    // Every exchange posts its fields in order, written byte for byte.
    void bytesOnTheWire()
    {
        Link l;
        // A one-digit department and an accented e-mail are set, to show the padding and
        // percent-encoding of the connect fields.
        l.ws.community.dept = QStringLiteral("7");
        l.ws.community.email = QString::fromUtf8("élise@exemple.fr");
        // The server lists the user with department 07; the last check of this test reads the
        // department back from the workspace.
        l.server.answerBody(marked("1<br>Lucie<br>07<br>" "\xE9" "lise@exemple.fr<br>127.0.0.1"));
        l.community.connectChat();
        l.community.proposeName(QStringLiteral("909190929090"));
        // The fake clock fixes the send date, which the share request carries as dateenvoi.
        l.fakes.clock.set(QDateTime(QDate(2026, 12, 13), QTime(9, 5)));
        l.community.shareName(QStringLiteral("171296991092"), QString::fromUtf8("Biscuits au beurre"), QDate(2027, 6, 30),
                              QStringLiteral("DIV"));
        // The disconnect gets a plain marked 0 reply.
        l.server.answerBody(marked("0"));
        l.presence().disconnectFromServer();
        l.community.checkVersion();
        const QList<CannedServer::Request> &r = l.server.requests;
        // Five calls give five POSTs, in call order: connect, propose, share, disconnect, version.
        QCOMPARE(r.size(), 5);
        for (const CannedServer::Request &one : r) {
            QCOMPARE(one.method, QByteArray("POST"));
            QVERIFY2(one.headers.toLower().contains("content-type: application/x-www-form-urlencoded"), one.headers.constData());
        }
        QCOMPARE(r[0].path, QByteArray("/compteur/connects.php3"));
        // Fields go in a fixed order with ident last; the department is padded to 07, the @ and .
        // of the e-mail appear as %40 and %2E, and the accented letter as the single byte %E9.
        QCOMPARE(r[0].body, QByteArray("pseudo=Lucie&dept=07&email=%E9lise%40exemple%2Efr&ident=KerboConnect2101"));
        QCOMPARE(r[1].path, QByteArray("/produits/proposenom.php3"));
        QCOMPARE(r[1].body, QByteArray("identif=909190929090&ident=KerboConnect2101"));
        QCOMPARE(r[2].path, QByteArray("/produits/nomproduit.php3"));
        // Spaces are sent as %20 rather than +, and dates as day/month/year with their slashes
        // encoded as %2F.
        QCOMPARE(r[2].body, QByteArray("ident=KerboConnect2101&identif=171296991092&nomproduit=Biscuits%20au%20beurre"
                                       "&dateenvoi=13%2F12%2F2026&datelimite=30%2F06%2F2027&dept=07&tyoffre=DIV"));
        QCOMPARE(r[3].path, QByteArray("/compteur/deconnect.php3"));
        // The disconnect sends the pseudo alone, without ident.
        QCOMPARE(r[3].body, QByteArray("pseudo=Lucie"));
        QCOMPARE(r[4].path, QByteArray("/dozovuda/version.php"));
        // The version check posts an empty body.
        QCOMPARE(r[4].body, QByteArray());
        // The user's own e-mail came back as the server listed it.
        QCOMPARE(l.ws.community.dept, QStringLiteral("07"));
    }

    void noEmailIsSaid()
    {
        Link l;
        l.server.answerBody(marked("0"));
        l.community.connectChat();
        // The default Link sets no e-mail, so the connect request carries the no mail placeholder,
        // encoded with %20.
        QCOMPARE(l.server.requests.value(0).body, QByteArray("pseudo=Lucie&dept=07&email=no%20mail&ident=KerboConnect2101"));
        // A marked 0 means an empty list, and the state text counts zero connected users.
        QCOMPARE(l.presence().state(), QStringLiteral("Il y a 0 connectés."));
    }

    void repliesTheServerNeverGives_data()
    {
        // The mode is stored as an int and cast back in the test, since QTest columns need a type
        // the meta-type system knows.
        QTest::addColumn<int>("mode"); // CannedServer::Mode
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        // A 404 gives the not-found error followed by the request URL; %URL% is replaced in the
        // test because the canned server's address is only known at run time.
        QTest::newRow("404") << int(CannedServer::Mode::Answer) << response("404 Not Found", "Not found")
                             << QStringLiteral("Serveur introuvable :\r%URL%") << QString();
        // A 500 is reported as abandoned even when its body is correctly marked.
        QTest::newRow("500") << int(CannedServer::Mode::Answer) << response("500 Internal Server Error", marked("1"))
                             << QStringLiteral("Requête abandonnée.") << QString();
        QTest::newRow("empty") << int(CannedServer::Mode::Answer) << response("200 OK", "")
                               << QStringLiteral("Aucune donnée réceptionnée.") << QString();
        // An unmarked 200 body has its tags stripped, and the remaining text is returned both as
        // the error and as the text.
        QTest::newRow("unmarked") << int(CannedServer::Mode::Answer) << response("200 OK", "<p>Maintenance en cours</p>")
                                  << QStringLiteral("Maintenance en cours") << QStringLiteral("Maintenance en cours");
        // HTTP/1.0 without Content-Length runs to the close; the lead-in is dropped and the rest
        // comes back as text with no error, even without the marker.
        QTest::newRow("HTTP/1.0 without length") << int(CannedServer::Mode::Answer)
                                                 << QByteArray("HTTP/1.0 200 OK\r\n\r\n\x95 210105")
                                                 << QString() << QStringLiteral("210105");
        // Silence ends on the timeout set in the test, while a hang-up counts as abandoned.
        QTest::newRow("silence") << int(CannedServer::Mode::Silence) << QByteArray() << QStringLiteral("TimeOut.") << QString();
        QTest::newRow("hang-up") << int(CannedServer::Mode::HangUp) << QByteArray() << QStringLiteral("Requête abandonnée.")
                                 << QString();
    }
    void repliesTheServerNeverGives()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, raw);
        QFETCH(QString, error);
        QFETCH(QString, text);
        Link l;
        // A short timeout keeps the silence row quick.
        l.community.server().setTimeout(300);
        switch (CannedServer::Mode(mode)) {
        case CannedServer::Mode::Answer: l.server.answer(raw); break;
        case CannedServer::Mode::Silence: l.server.silence(); break;
        case CannedServer::Mode::HangUp: l.server.hangUp(); break;
        }
        const server::ReplyText reply = l.community.server().exchange(QStringLiteral("/x.php"), {{QStringLiteral("a"), QStringLiteral("b")}});
        QCOMPARE(reply.error, QString(error).replace(QStringLiteral("%URL%"), l.url("/x.php")));
        QCOMPARE(reply.text, text);
        // In every row, waiting() reports false once exchange has returned.
        QVERIFY(!l.community.server().waiting());
    }

    void hostsThatAreNotThere()
    {
        Link l;
        // Listening and then closing gives a local port with nothing behind it.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        l.ws.community.server = QStringLiteral("127.0.0.1:%1").arg(port);
        // A refused connection reads as not found, with the scheme prefixed and the path appended
        // to the host.
        QCOMPARE(l.community.server().exchange(QStringLiteral("/dozovuda/version.php"), {}).error,
                 QStringLiteral("Serveur introuvable :\rhttp://127.0.0.1:%1/dozovuda/version.php").arg(port));
        // The default server is a reserved name that resolves nowhere.
        Link fresh;
        fresh.ws.community.server = sites::communityServer;
        QCOMPARE(fresh.ws.community.server, QStringLiteral("communaute.kerbo.example"));
        // A connect against the default server ends disconnected, and the failure stays in the
        // second status text.
        fresh.community.connectChat();
        QCOMPARE(fresh.presence().state(), QStringLiteral("Vous êtes déconnecté."));
        QCOMPARE(fresh.community.status().second(),
                 QStringLiteral("Serveur introuvable :\rhttp://communaute.kerbo.example/compteur/connects.php3"));
    }

    void aBodyTooLongIsNotSent()
    {
        Link l;
        const QString huge(3'000'000, QChar(0xE9)); // 9 MB once written
        const server::ReplyText reply = l.community.server().exchange(QStringLiteral("/x.php"), {{QStringLiteral("v"), huge}});
        // The size limit is checked before anything is sent: the error names the 8 MB maximum and
        // the canned server records no request.
        QCOMPARE(reply.error, QStringLiteral("Erreur : Requête trop longue (8Mo max)."));
        QVERIFY(l.server.requests.isEmpty());
    }

    void aFailedConnectLeavesYouDisconnected_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("error");
        // A marked answer that is not a user list is taken as an error text and shown as is.
        QTest::newRow("unmarked") << response("200 OK", kMark + "Application non reconnue." + kMark)
                                  << QStringLiteral("Application non reconnue.");
        QTest::newRow("500") << response("500 Oops", "") << QStringLiteral("Requête abandonnée.");
    }
    void aFailedConnectLeavesYouDisconnected()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, error);
        Link l;
        // The first connect succeeds with one listed user, so the failure below must clear both
        // the list and the state.
        l.server.answerBody(marked("1<br>Marc<br>13<br>no mail<br>10.0.0.3"));
        l.community.connectChat();
        QCOMPARE(l.presence().users().size(), 1);
        QCOMPARE(l.community.status().first(), QStringLiteral("Il y a 1 connecté."));
        // The spy starts after the first connect, so it counts only later successful connections.
        QSignalSpy listening(&l.presence(), &Presence::connectedToServer);
        l.server.answer(raw);
        l.community.connectChat();
        QCOMPARE(l.presence().state(), QStringLiteral("Vous êtes déconnecté."));
        QCOMPARE(l.community.status().first(), QStringLiteral("Vous êtes déconnecté."));
        QCOMPARE(l.community.status().second(), error);
        QVERIFY(l.presence().users().isEmpty());
        QCOMPARE(listening.count(), 0);
        // A failed connect reports through the status bar only and raises no dialog.
        QVERIFY(l.fakes.dialogs.log().isEmpty());
        // The next connect that works clears the error it left.
        l.server.answerBody(marked("1<br>Lucie<br>07<br>no mail<br>127.0.0.1"));
        l.community.connectChat();
        // The next successful connect empties the second status text and emits connectedToServer
        // once.
        QCOMPARE(l.community.status().second(), QString());
        QCOMPARE(listening.count(), 1);
        QCOMPARE(l.presence().userAt(QStringLiteral("127.0.0.1"))->pseudo, QStringLiteral("Lucie"));
        // A socket may give the address mapped into IPv6: still Lucie's.
        QVERIFY(l.presence().isListed(QStringLiteral("Lucie"), QHostAddress(QStringLiteral("::ffff:127.0.0.1"))));
        QVERIFY(l.presence().isListed(QStringLiteral("Lucie"), QHostAddress(QStringLiteral("127.0.0.1"))));
        // isListed needs both pseudo and address to match: the right pseudo at another address
        // fails, and so does another pseudo at the right address.
        QVERIFY(!l.presence().isListed(QStringLiteral("Lucie"), QHostAddress(QStringLiteral("127.0.0.2"))));
        QVERIFY(!l.presence().isListed(QStringLiteral("Marc"), QHostAddress(QStringLiteral("127.0.0.1"))));
    }

    void aBadPseudoAsksNothingOfTheServer_data()
    {
        QTest::addColumn<QString>("pseudo");
        QTest::addColumn<QString>("message");
        QTest::newRow("two letters") << "Lu" << "Votre pseudo doit contenir au moins 3 lettres !";
        // The second row is exactly 20 characters plus X, one over the limit; hyphens count toward
        // the length.
        QTest::newRow("twenty-one") << "Lucie-Lucette-Lucile" "X" << "Votre pseudo doit être de 20 caractères maximum !";
        QTest::newRow("accent") << "Lucé" << "Votre pseudo contient des caractères invalides !";
    }
    void aBadPseudoAsksNothingOfTheServer()
    {
        QFETCH(QString, pseudo);
        QFETCH(QString, message);
        // The Link is built with the pseudo under test, and validation fails before any request is
        // made.
        Link l(pseudo);
        l.community.connectChat();
        QVERIFY(l.server.requests.isEmpty());
        // Two dialogs come in order, the specific reason and then the general failure, the last
        // one titled Attention.
        QCOMPARE(l.fakes.dialogs.texts(), (QStringList{message, "La connexion a échoué !"}));
        QCOMPARE(l.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(l.presence().state(), QStringLiteral("Vous êtes déconnecté."));
    }

    void onlyAMarkedAnswerIsAName()
    {
        Link l;
        l.server.answerBody(kMark + "Application non reconnue." + kMark);
        // Marked text without the lead-in counts as no name.
        QCOMPARE(l.community.proposeName(QStringLiteral("909190929090")), QString());
        l.server.answerBody(marked(" Biscuits pur beurre "));
        // A proper marked reply gives the name with its surrounding spaces trimmed.
        QCOMPARE(l.community.proposeName(QStringLiteral("909190929090")), QStringLiteral("Biscuits pur beurre"));
        l.server.answer(response("404 Not Found", ""));
        // A 404 also gives an empty name rather than an error text.
        QCOMPARE(l.community.proposeName(QStringLiteral("909190929090")), QString());
    }

    void theVersionFieldTellsWhatCame()
    {
        Link l;
        // The spy shows whether a failed check still updates the displayed version, which starts
        // at 0.
        QSignalSpy shown(&l.community.updates(), &Updates::serverVersionChanged);
        QCOMPARE(l.community.updates().serverVersion(), QStringLiteral("0"));
        l.server.answer(response("500 Oops", ""));
        l.community.checkVersion();
        // A failed check puts the error text into the version field itself and emits once, with no
        // dialog.
        QCOMPARE(l.community.updates().serverVersion(), QStringLiteral("Requête abandonnée."));
        QCOMPARE(shown.count(), 1);
        QVERIFY(l.fakes.dialogs.log().isEmpty());
        l.server.answerBody(marked("abc"));
        // A non-numeric marked version raises no dialog either.
        l.community.checkVersion();
        QVERIFY(l.fakes.dialogs.log().isEmpty());
    }

    // A refresh asked while an exchange waits runs after it, never inside it.
    void aRefreshWaitsForTheExchangeUnderWay()
    {
        Link l;
        // A refresh while disconnected sends nothing; the short wait gives any queued work time to
        // run.
        l.presence().refresh();
        QTest::qWait(50);
        QVERIFY(l.server.requests.isEmpty()); // not connected: nothing to refresh
        // The reply is delayed so that the 50 ms refresh timer fires while connectChat is still
        // waiting.
        l.server.answerBody(marked("1<br>Lucie<br>07<br>no mail<br>127.0.0.1"), 300);
        QList<bool> nested;
        // Each connecting emission records whether an exchange is already waiting; two false
        // values show the refresh ran after the connect, not nested inside it.
        connect(&l.presence(), &Presence::connecting, &l.community, [&] { nested << l.community.server().waiting(); });
        QTimer::singleShot(50, &l.presence(), &Presence::refresh);
        l.community.connectChat();
        // connectChat returns after its own request, and the refresh request follows from the
        // event loop.
        QCOMPARE(l.server.requests.size(), 1);
        QTRY_COMPARE(l.server.requests.size(), 2);
        QTRY_COMPARE(l.presence().state(), QStringLiteral("Il y a 1 connecté."));
        QCOMPARE(nested, (QList<bool>{false, false}));
    }

    // A close that arrives during the wait runs the exit once the answer is in: the disconnection
    // then goes out after the connection, never in the middle of it.
    void aCloseWaitsForTheExchange()
    {
        CannedServer server;
        // Settings come from files here, Serveur.txt included, so the program takes the canned
        // server's host from its settings.
        test::ProgramFixture f("0\r\n", [&](Workspace &ws) {
            ws.settings().write(QStringLiteral("params/Serveur.txt"), {server.host()});
            ws.settings().write(QStringLiteral("params/Pseudo.txt"), {QStringLiteral("Lucie")});
            ws.settings().write(QStringLiteral("params/Dept.txt"), {QStringLiteral("07")});
        });
        QVERIFY(f.started);
        QSignalSpy closed(f.window.get(), &MainWindow::closed);
        server.answerBody(marked("1<br>Lucie<br>07<br>no mail<br>127.0.0.1"), 300);
        // The close is requested while the connect reply is held back.
        QTimer::singleShot(50, f.window.get(), &QWidget::close);
        f.window->community().connectChat();
        // When connectChat returns, the connection has completed but the close has not yet gone
        // through.
        QCOMPARE(closed.count(), 0);
        QCOMPARE(f.window->community().presence().state(), QStringLiteral("Il y a 1 connecté."));
        // The close then runs once: the disconnect is the second request, and the save prompt is
        // shown.
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests[1].path, QByteArray("/compteur/deconnect.php3"));
        QVERIFY(f.fakes.dialogs.shown(QStringLiteral("Voulez-vous sauvegarder ?")));
    }

    // Without a connection, closing tells the server nothing.
    void closingUnconnectedSendsNothing()
    {
        CannedServer server;
        // A server is set, but no connection is ever made.
        test::ProgramFixture f("0\r\n", [&](Workspace &ws) { ws.community.server = server.host(); });
        QVERIFY(f.started);
        f.window->close();
        // The short wait lets any queued request reach the canned server before the check.
        QTest::qWait(50);
        QVERIFY(server.requests.isEmpty());
    }

    void serverSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<int>("chatPort");
        // A missing file gives the defaults: the default server, the default ident and chat port
        // 25.
        QTest::newRow("missing") << QByteArray() << "communaute.kerbo.example" << "KerboConnect2101" << 25;
        QTest::newRow("all three") << QByteArray("192.168.1.10:8080\r\nMonIdentifiant16\r\n2525\r\n") << "192.168.1.10:8080"
                                   << "MonIdentifiant16" << 2525;
        // Spaces around the address are trimmed, and missing lines keep their defaults.
        QTest::newRow("address only") << QByteArray(" http://kerbo.lan/ \r\n") << "http://kerbo.lan/" << "KerboConnect2101" << 25;
        // An empty second line keeps the default ident, and a port above 65535 keeps 25.
        QTest::newRow("bad port keeps 25") << QByteArray("h\r\n\r\n99999\r\n") << "h" << "KerboConnect2101" << 25;
    }
    void serverSettingsFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, server);
        QFETCH(QString, ident);
        QFETCH(int, chatPort);
        test::TempWorkDir dir;
        dir.mkdir(QStringLiteral("params"));
        if (!file.isEmpty()) dir.write(QStringLiteral("params/Serveur.txt"), file);
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        // loadServerSettings only reads; whether the file exists afterwards matches whether the
        // test wrote it.
        loadServerSettings(ws);
        QCOMPARE(ws.community.server, server);
        QCOMPARE(ws.community.ident, ident);
        QCOMPARE(ws.community.chatPort, chatPort);
        // Read or leave: never written.
        QCOMPARE(QFileInfo::exists(dir.file(QStringLiteral("params/Serveur.txt"))), !file.isEmpty());
        QCOMPARE(serverAddress(QStringLiteral("http://kerbo.lan/"), QStringLiteral("/a.php")), QStringLiteral("http://kerbo.lan/a.php"));
        QCOMPARE(serverAddress(QStringLiteral("10.0.0.1:81"), QStringLiteral("/a.php")), QStringLiteral("http://10.0.0.1:81/a.php"));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
KERBO_TEST(TestExchanges)
#include "tst_exchanges.moc"
