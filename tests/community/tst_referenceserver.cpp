/*
 * Runs the community features against a real reference server started on loopback by each test, so
 * no state carries between tests. The tests cover first-start prompts, presence connect and leave
 * seen from two independent programs, hand-forged requests being refused, silent users expiring,
 * product names shared between folders, and the version check. Peer is a bare Community on a
 * folder of its own, and Program is the whole main window. rawPost writes HTTP by hand from a
 * chosen local address, and column reads the server's SQLite database.
 */
#include "tst_chat_support.h"
#include "KerboServer.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "../app/ProgramFixture.h"
#include "../capture/CaptureFixtures.h"
#include "capture/CaptureFlow.h"
#include "capture/ScriptedBrowser.h"
#include "common/Doubles.h"
#include "community/Community.h"
#include "community/CommunityStatus.h"
#include "community/Presence.h"
#include "community/ServerCodec.h"
#include "community/ServerLink.h"
#include "community/Updates.h"
#include "community/ui/ConnectTab.h"
#include "sheets/SheetSelection.h"
#include "store/Fields.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTest>
#include <sqlite3.h>

using namespace kerbo;
using test::KerboServer;

namespace {

// Another program's community link, on a folder of its own.
struct Peer {
    // Members are built in declaration order: folder and fakes, then the workspace on them, and
    // the community last, on the finished workspace.
    test::TempWorkDir dir;
    FakeServices fakes;
    Workspace ws{dir.path(), fakes.services()};
    Community community{ws};
    Peer(const KerboServer &server, const QString &pseudo, const QString &dept = QStringLiteral("13"))
    {
        dir.mkdir(QStringLiteral("params"));
        ws.community.server = server.host();
        ws.community.chatPort = test::freePort(); // once on the list, the chat listens: never on 25 here
        ws.community.pseudo = pseudo;
        ws.community.dept = dept;
    }
    // Runs a full presence connect, then returns the state sentence. Tests compare it right away
    // with the "connected" or "disconnected" wording.
    QString reconnect()
    {
        community.connectChat();
        return community.presence().state();
    }
};

// A request written by hand from a chosen local address (a forger on the same network).
server::ReplyText rawPost(quint16 port, const QByteArray &path, const server::FormFields &fields,
                          const QString &from = QStringLiteral("127.0.0.2"))
{
    QTcpSocket s;
    if (!s.bind(QHostAddress(from))) return {QString(), QStringLiteral("bind")};
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(3000)) return {QString(), QStringLiteral("connect")};
    const QByteArray body = server::encodeFormBody(fields);
    // Connection: close and an exact Content-Length let the server read the whole form and then
    // end the exchange.
    s.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QByteArray answer;
    // Reads until the headers are complete and the body has reached Content-Length. It also stops
    // after 3 s without data, for example when the server closed.
    while (s.waitForReadyRead(3000)) {
        answer += s.readAll();
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end < 0) continue;
        // Without a Content-Length header, length stays -1 and the loop reads until the 3 s
        // timeout.
        qsizetype length = -1;
        for (const QByteArray &line : answer.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        // The body starts at end + 4. With headers ending at 100 and a 12-byte body, reading stops
        // once 116 bytes have arrived.
        if (length >= 0 && answer.size() >= end + 4 + length) break;
    }
    // In "HTTP/1.1 200 OK" the code is at bytes 9 to 11. If nothing arrived, mid() is empty and
    // the status is 0.
    const int status = answer.mid(9, 3).toInt();
    return server::readReply(status, answer.mid(answer.indexOf("\r\n\r\n") + 4), QString::fromLatin1(path));
}

// Returns the first column of every row as text. The list is empty if the database cannot be
// opened or the statement does not prepare.
QStringList column(const QString &database, const char *sql)
{
    QStringList out;
    sqlite3 *db = nullptr;
    // Opened read-only, so reading cannot change the server's database.
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // sqlite3_finalize and sqlite3_close accept a null handle. Close also runs when opening
        // failed, because open may still have allocated a handle.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The program as it starts on a new folder whose params/Serveur.txt names the server.
struct Program : test::ProgramFixture {
    explicit Program(const KerboServer &server, const std::function<void(test::TempWorkDir &)> &seed = {})
        : ProgramFixture("0\r\n", [&](Workspace &ws) {
              ws.settings().write(QStringLiteral("params/Serveur.txt"),
                                  {server.host(), QString(), QString::number(test::freePort())});
              if (seed) seed(dir);
          })
    {
        // Showing the window is required: a widget counts as visible only while its window is
        // shown, and the tests check isVisible().
        window->show();
    }
    ConnectTab *tab() { return window->connectTab(); }
    QString firstPanel() { return find<QLabel>("StatusPanelEtat")->text(); }
    // The texts of the connection tab's user list, one line per connected user.
    QStringList listed()
    {
        QStringList lines;
        for (int i = 0; i < tab()->usersList()->count(); ++i) lines << tab()->usersList()->item(i)->text();
        return lines;
    }
};

} // namespace

class TestReferenceServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Static, so the folder outlives every test. Configuration written under XDG_CONFIG_HOME
        // lands there, not in the real user folder.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    // Lucie starts for the first time, gives her pseudo and department, and connects; Marc
    // connects from another program; both see each other; leaving removes her.
    void lucieAndMarc()
    {
        KerboServer server;
        QVERIFY(server.running());
        Program lucie(server);
        QVERIFY(lucie.started);
        auto *pseudoPrompt = lucie.find<QFrame>("PanelPseudo");
        auto *deptPrompt = lucie.find<QFrame>("PanelDept");
        QVERIFY(pseudoPrompt->isVisible() && deptPrompt->isVisible());
        QCOMPARE(pseudoPrompt->y(), 306);
        // A two-character pseudo is refused: the invalid label shows and the prompt stays. The
        // next keys are added to the same field to make a five-letter pseudo that is accepted.
        QTest::keyClicks(lucie.find<QLineEdit>("EditSaisiePseudo"), QStringLiteral("Lu"));
        QTest::keyClick(lucie.find<QLineEdit>("EditSaisiePseudo"), Qt::Key_Return);
        QVERIFY(lucie.find<QLabel>("LabelPseudoNonValide")->isVisible());
        QVERIFY(pseudoPrompt->isVisible());
        QTest::keyClicks(lucie.find<QLineEdit>("EditSaisiePseudo"), QStringLiteral("cie"));
        QTest::keyClick(lucie.find<QLineEdit>("EditSaisiePseudo"), Qt::Key_Return);
        QVERIFY(!pseudoPrompt->isVisible());
        // The pseudo is saved in its own file with a CR LF line end.
        QCOMPARE(lucie.dir.read(QStringLiteral("params/Pseudo.txt")), QByteArray("Lucie\r\n"));
        // The department typed as one digit is kept with two digits, both in the file and in the
        // settings field.
        QTest::keyClicks(lucie.find<QLineEdit>("EditSaisieDept"), QStringLiteral("7"));
        QTest::keyClick(lucie.find<QLineEdit>("EditSaisieDept"), Qt::Key_Return);
        QVERIFY(!deptPrompt->isVisible());
        QCOMPARE(lucie.dir.read(QStringLiteral("params/Dept.txt")), QByteArray("07\r\n"));
        QCOMPARE(lucie.find<QLineEdit>("EditPseudo")->text(), QStringLiteral("Lucie"));
        QCOMPARE(lucie.find<QLineEdit>("EditDept")->text(), QStringLiteral("07"));

        QCOMPARE(lucie.firstPanel(), QStringLiteral("Vous êtes déconnecté."));
        // This button connects. The state line, the first status panel and the user list then show
        // only the program's own user.
        lucie.find<QPushButton>("RbButton49")->click();
        QCOMPARE(lucie.tab()->stateLine()->text(), QStringLiteral("Il y a 1 connecté."));
        QCOMPARE(lucie.firstPanel(), QStringLiteral("Il y a 1 connecté."));
        // Each list line is the pseudo, the department and the mail text, separated by spaces.
        QCOMPARE(lucie.listed(), QStringList{"Lucie 07 no mail"});
        QCOMPARE(lucie.window->community().presence().users().value(0).address, QStringLiteral("127.0.0.1"));
        QVERIFY(!lucie.tab()->disconnectButton()->isHidden() && lucie.tab()->connectButton()->isHidden());

        Peer marc(server, QStringLiteral("Marc"));
        QCOMPARE(marc.reconnect(), QStringLiteral("Il y a 2 connectés."));
        // The second user shows in the first program only after this button runs a new presence
        // exchange.
        lucie.find<QPushButton>("BoutonReconnexion")->click();
        QCOMPARE(lucie.firstPanel(), QStringLiteral("Il y a 2 connectés."));
        QCOMPARE(lucie.listed(), (QStringList{"Lucie 07 no mail", "Marc 13 no mail"}));

        // Leaving clears the list and swaps the buttons back. The other program's next connect
        // counts one user again.
        lucie.find<QPushButton>("BoutonDeconnexion")->click();
        QCOMPARE(lucie.firstPanel(), QStringLiteral("Vous êtes déconnecté."));
        QVERIFY(lucie.listed().isEmpty());
        QVERIFY(!lucie.tab()->connectButton()->isHidden() && lucie.tab()->disconnectButton()->isHidden());
        QCOMPARE(marc.reconnect(), QStringLiteral("Il y a 1 connecté."));

        lucie.find<QPushButton>("RbButton49")->click();
        QCOMPARE(marc.reconnect(), QStringLiteral("Il y a 2 connectés."));
        // Closing the window also leaves the list.
        lucie.window->close();
        QCOMPARE(marc.reconnect(), QStringLiteral("Il y a 1 connecté."));
        QCOMPARE(marc.community.presence().users().value(0).pseudo, QStringLiteral("Marc"));
    }

    // What another machine may not do: make someone leave, take a pseudo in use, forge lines,
    // or talk without the application's identification.
    void forgersAreRefused()
    {
        KerboServer server;
        QVERIFY(server.running());
        Peer lucie(server, QStringLiteral("Lucie"), QStringLiteral("07"));
        QCOMPARE(lucie.reconnect(), QStringLiteral("Il y a 1 connecté."));
        const quint16 port = server.port();
        // A request the server accepts. Each forged request below differs from it in one field
        // only.
        const server::FormFields genuine{{"pseudo", "Marc"}, {"dept", "13"}, {"email", "no mail"}, {"ident", "KerboConnect2101"}};

        // A leave for another user's pseudo, sent from another address, still answers with a count
        // of 1. The next request shows that user is still listed.
        server::ReplyText r = rawPost(port, "/compteur/deconnect.php3", {{"pseudo", "Lucie"}});
        QVERIFY(r.succeeded());
        QCOMPARE(r.text, QStringLiteral("1"));
        // The same pseudo from a different address is refused with the server's own message.
        r = rawPost(port, "/compteur/connects.php3", {{"pseudo", "Lucie"}, {"dept", "07"}, {"email", "no mail"}, {"ident", "KerboConnect2101"}});
        QCOMPARE(r.error, QStringLiteral("Ce pseudo est déjà connecté depuis une autre adresse."));
        // The forged values: a list separator with a whole fake user in the mail field, CR LF in
        // the department, markup in the mail, a separator in the pseudo, and a wrong
        // identification. Each one must fail with an error text.
        for (const auto &[field, value] : QList<QPair<QString, QString>>{{"email", "a@b.fr<br>Eve<br>07<br>x<br>10.0.0.9"},
                                                                         {"dept", "07\r\nEve"},
                                                                         {"email", "<b>"},
                                                                         {"pseudo", "Eve<br>"},
                                                                         {"ident", "KerboConnect2102"}}) {
            server::FormFields forged = genuine;
            for (auto &f : forged)
                if (f.first == field) f.second = value;
            r = rawPost(port, "/compteur/connects.php3", forged);
            QVERIFY2(!r.succeeded() && !r.error.isEmpty(), qPrintable(field + QLatin1Char(' ') + value));
        }
        QCOMPARE(rawPost(port, "/compteur/connects.php3", genuine, QStringLiteral("127.0.0.2")).text.section(QLatin1Char('\n'), 0, 0).trimmed(),
                 QStringLiteral("2"));
        QCOMPARE(lucie.reconnect(), QStringLiteral("Il y a 2 connectés."));
        QCOMPARE(lucie.community.presence().userAt(QStringLiteral("127.0.0.2"))->pseudo, QStringLiteral("Marc"));
        // A wrong identification: the program sees an unmarked failure and stays disconnected.
        lucie.ws.community.ident = QStringLiteral("Autre");
        QCOMPARE(lucie.reconnect(), QStringLiteral("Vous êtes déconnecté."));
        QCOMPARE(lucie.community.status().second(), QStringLiteral("Application non reconnue."));
        QCOMPARE(rawPost(port, "/produits/proposenom.php3", {{"identif", "1"}, {"ident", "x"}}).error,
                 QStringLiteral("Application non reconnue."));
        // An unknown path is refused with an error that puts the path after a carriage return.
        QCOMPARE(rawPost(port, "/inconnu.php", {}).error, QStringLiteral("Serveur introuvable :\r/inconnu.php"));
    }

    void silentUsersExpire()
    {
        // The server expires users quickly. After a 1.3 s wait with no refresh from the first
        // peer, the second peer's connect counts only itself.
        KerboServer server({QStringLiteral("--expiry"), QStringLiteral("1")});
        QVERIFY(server.running());
        Peer marc(server, QStringLiteral("Marc"));
        Peer lucie(server, QStringLiteral("Lucie"));
        QCOMPARE(marc.reconnect(), QStringLiteral("Il y a 1 connecté."));
        QTest::qWait(1300);
        QCOMPARE(lucie.reconnect(), QStringLiteral("Il y a 1 connecté."));
    }

    // A sheet saved in one folder is named for whoever captures the same offer elsewhere.
    void savedNamesAreProposedElsewhere()
    {
        KerboServer server;
        QVERIFY(server.running());
        // The offer without its kind: it is shared, and kept, as "DIV".
        const QString text = test::captureFixtureLines(QStringLiteral("maker_worked_example.txt"))
                                 .join(QLatin1Char('\n'))
                                 .replace(QStringLiteral("Voir produitOffre 1er achat remboursé Voir modalités"),
                                          QStringLiteral("Voir produit Voir modalités"));
        // The browser reads the workspace's fake clipboard, and the capture flow is built last, on
        // the workspace, selection, browser and community.
        struct Capture {
            test::CaptureWorkspace cw;
            ScriptedBrowser browser{cw.fakes.clipboard};
            Community community{cw.ws};
            SheetSelection selection{cw.ws};
            CaptureFlow flow{cw.ws, selection, browser, community};
            Capture(const KerboServer &server)
            {
                cw.dir.mkdir(QStringLiteral("params"));
                test::addManagedAccounts(cw.ws, 1);
                cw.ws.community.server = server.host();
                cw.ws.community.chatPort = test::freePort();
                cw.ws.community.dept = QStringLiteral("07");
            }
        };
        Capture first(server);
        // The offer text is handed to the scripted browser as the selected text to capture.
        first.browser.selection = text;
        first.flow.captureOffer();
        first.flow.openNamePanelWithProposal();
        QCOMPARE(first.flow.view().name, QStringLiteral("Biscuits au beurre")); // the server knew none
        first.flow.setName(QStringLiteral("Biscuits de Lucie"));
        first.flow.saveSheet();
        // Saving stores the sheet under the typed name and the kind "DIV". It also shares that
        // name with the server, whose database gains one row with the identifier, name, kind,
        // department and limit date.
        QVERIFY(first.cw.ws.produits().locate(field::ProductName, QStringLiteral("Biscuits de Lucie")));
        QCOMPARE(first.cw.ws.produits().text(field::OfferType), QStringLiteral("DIV"));
        const QString identif = first.cw.ws.produits().text(field::Identifier);
        QVERIFY(!identif.isEmpty());
        QCOMPARE(column(server.database(), "SELECT identif || '|' || nomproduit || '|' || tyoffre || '|' || dept || '|' || datelimite FROM noms"),
                 QStringList{identif + QStringLiteral("|Biscuits de Lucie|DIV|07|30/06/2008")});

        Capture second(server);
        second.browser.selection = text;
        second.flow.captureOffer();
        second.flow.openNamePanelWithProposal();
        // A second folder capturing the same offer is proposed the name the first folder saved.
        QCOMPARE(second.flow.view().name, QStringLiteral("Biscuits de Lucie"));

        // Without a "votre demande" line there is no address to ask about: nothing is sent.
        const qsizetype asked = server.log().filter(QStringLiteral("proposenom")).size();
        // So far, each of the two captures asked the server once.
        QCOMPARE(asked, 2);
        Capture third(server);
        // With the "votre demande" line cut short, the capture has no address to ask about. The
        // server log gains no proposal request.
        third.browser.selection = QString(text).replace(QStringLiteral("Envoi de votre demande"), QStringLiteral("Envoi"));
        third.flow.captureOffer();
        third.flow.openNamePanelWithProposal();
        QCOMPARE(server.log().filter(QStringLiteral("proposenom")).size(), asked);
    }

    void theNameMostGivenWins()
    {
        KerboServer server;
        QVERIFY(server.running());
        Peer p(server, QStringLiteral("Lucie"));
        const QString id = QStringLiteral("171296991092");
        QCOMPARE(p.community.proposeName(id), QString()); // none yet: an empty success
        // Two names are each shared twice for the same identifier.
        for (const char *name : {"A", "A", "B", "B"}) p.community.shareName(id, QString::fromLatin1(name), QDate(), QStringLiteral("ODR"));
        // A tie between counts goes to the name shared most recently.
        QCOMPARE(p.community.proposeName(id), QStringLiteral("B")); // a tie: the latest
        p.community.shareName(id, QStringLiteral("A"), QDate(), QStringLiteral("ODR"));
        // One more share gives the first name three against two, so it wins.
        QCOMPARE(p.community.proposeName(id), QStringLiteral("A"));
        QCOMPARE(p.community.proposeName(QStringLiteral("909090909090")), QString());
        // A name that would forge a tag is not kept.
        p.community.shareName(QStringLiteral("1"), QStringLiteral("<b>X</b>"), QDate(), QStringLiteral("ODR"));
        QCOMPARE(p.community.proposeName(QStringLiteral("1")), QString());
    }

    void theLatestVersionOffersNothing()
    {
        KerboServer server;
        QVERIFY(server.running());
        Program p(server);
        // The server reports the same version the program has: both fields show it, and there is
        // no dialog or opened page.
        p.window->community().checkVersion();
        QCOMPARE(p.window->community().updates().serverVersion(), QStringLiteral("210104"));
        QCOMPARE(p.find<QLineEdit>("EditVersionServeur")->text(), QStringLiteral("210104"));
        QCOMPARE(p.find<QLineEdit>("EditVersionKerbo")->text(), QStringLiteral("210104"));
        QVERIFY(p.fakes.dialogs.log().isEmpty());
        QVERIFY(p.fakes.desktop.urls.isEmpty());
    }

    // A newer version: Yes tells the server, opens the download page and closes quietly; no
    // program is started, even one called like the old updater.
    void aNewerVersionOpensItsPage_data()
    {
        // True runs the update from the button on the Utilities tab. False answers Yes to the
        // question that the version check raises.
        QTest::addColumn<bool>("button");
        QTest::newRow("question") << false;
        QTest::newRow("Installer mise à jour") << true;
    }
    void aNewerVersionOpensItsPage()
    {
        QFETCH(bool, button);
        KerboServer server({QStringLiteral("--latest-version"), QStringLiteral("210105")});
        QVERIFY(server.running());
        // An executable script, carrying the old updater's name, that would create a file named
        // "started" if it were ever run. The last checks prove it was not.
        Program p(server, [](test::TempWorkDir &dir) {
            dir.write(QStringLiteral("Dozovuda.exe"), "#!/bin/sh\ntouch started\n");
            QFile::setPermissions(dir.file(QStringLiteral("Dozovuda.exe")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        QVERIFY(p.started);
        QSignalSpy closed(p.window.get(), &MainWindow::closed);
        if (button) {
            p.window->showTab(MainWindow::Tab::Utilities);
            p.find<QPushButton>("BoutonMiseAJour")->click();
        } else {
            // The Yes answer is queued before the check that shows the question.
            p.fakes.dialogs.answer(true);
            // As when an offer site is opened.
            p.window->community().checkVersion();
            p.window->community().connectChat();
            QCOMPARE(p.fakes.dialogs.log().value(0).title, QStringLiteral("Message Kerbo"));
            QCOMPARE(p.fakes.dialogs.log().value(0).text,
                     QStringLiteral("Une nouvelle version de Kerbo est disponible, voulez-vous l'installer ?"));
        }
        // Exactly one page is opened, the download page.
        QCOMPARE(p.fakes.desktop.urls, QStringList{QStringLiteral("https://www.kerbo-odr.fr/telechargement.html")});
        QTRY_COMPARE(closed.count(), 1);
        // The window closes without asking about saving, and the memory database is still in the
        // folder.
        QVERIFY(!p.fakes.dialogs.shown(QStringLiteral("Voulez-vous sauvegarder ?")));
        QVERIFY(QFileInfo::exists(p.dir.file(QStringLiteral("sauvetables/memoire.db"))));
        QVERIFY(p.fakes.desktop.starts.isEmpty());
        QVERIFY(!QFileInfo::exists(p.dir.file(QStringLiteral("started"))));
        const QStringList log = server.log();
        // The server was told exactly once of the update, with a 200 reply. No presence request
        // was made, even though connectChat was called in the question row.
        QVERIFY(log.filter(QStringLiteral("/dozovuda/branche.php 200")).size() == 1);
        QVERIFY(log.filter(QStringLiteral("/compteur/")).isEmpty()); // nobody was told we arrive or leave
    }

    void noLeavesEverythingAsItWas()
    {
        KerboServer server({QStringLiteral("--latest-version"), QStringLiteral("210105")});
        QVERIFY(server.running());
        Program p(server);
        QSignalSpy closed(p.window.get(), &MainWindow::closed);
        // No answer is queued for the fake dialogs, and the test expects the question to leave the
        // program as it was.
        p.window->community().checkVersion();
        QVERIFY(p.fakes.dialogs.shown(Updates::kQuestion));
        // The pause gives a queued close time to run. The window stays open, no page is opened,
        // and the server is not told.
        QTest::qWait(50);
        QCOMPARE(closed.count(), 0);
        QVERIFY(p.fakes.desktop.urls.isEmpty());
        QVERIFY(server.log().filter(QStringLiteral("branche")).isEmpty());
    }
};

KERBO_TEST(TestReferenceServer)
#include "tst_referenceserver.moc"
