/*
 * Tests the chat's message helpers and the live behaviour of Chat over loopback TCP.
 * TestChatMessage checks the pure functions: the wire text, parsing received bytes into a line and
 * a sender, the size-capped buffer, matching peers against the list, and error texts and codes.
 * TestChat builds one or two Program instances, each a Chat wired to FakeServices and a
 * ListDirectory. It checks sending one message per chosen recipient, reception newest first with
 * beeps, refusal of senders whose pseudo and address disagree with the list, the cap on open
 * connections, and the error dialogs. A send needs chooseRecipient (which connects) before send,
 * and a directory refresh follows each sent message.
 */
#include "TestMain.h"
#include "common/Doubles.h"
#include "community/Chat.h"
#include "community/ChatErrors.h"
#include "community/ChatMessage.h"
#include "tst_chat_support.h"

#include <QSignalSpy>
#include <QTest>

using namespace kerbo;
using namespace kerbo::test;

namespace {

// Fixed clock time for every Program. wireText keeps only hours and minutes, so lines read
// "09:05"; adding 60 s gives "09:06".
const QDateTime At0905(QDate(2026, 3, 2), QTime(9, 5, 41));

// peerPort is where chooseRecipient connects, so tests point it at a RawReceiver or at another
// Program's listening port. silenceMs is how long an open connection may say nothing before what
// it sent counts as the whole message; 300 ms keeps the tests quick.
ChatConfig quickConfig(quint16 peerPort = 0)
{
    ChatConfig c;
    c.port = 0; // the system chooses: never the real chat port in a test
    c.peerPort = peerPort;
    c.silenceMs = 300;
    c.refreshSpacingMs = 0;
    return c;
}

// One program: its seams, its presence list and its chat.
struct Program {
    // Members are built in declaration order, so fakes exists before chat takes its services. The
    // clock is set only after construction.
    explicit Program(const QString &pseudo, QList<ChatPeer> peers = {}, ChatConfig config = quickConfig())
        : directory(pseudo, std::move(peers)), chat(fakes.services(), directory, config)
    {
        fakes.clock.set(At0905);
    }
    FakeServices fakes;
    ListDirectory directory;
    Chat chat;
};

// Lucie's program, ready to send to a listener on `port`.
ChatConfig sendingTo(quint16 port) { return quickConfig(port); }

} // namespace

class TestChatMessage : public QObject {
    Q_OBJECT
private slots:
    void wireText()
    {
        // Seconds are dropped, not rounded: 09:05:59 gives "09:05". The second case shows
        // non-ASCII written as single bytes, the same form the windows-1252 row of readMessage
        // reads back.
        QCOMPARE(chat::wireText(QTime(9, 5, 59), QStringLiteral("Lucie"), QStringLiteral("Bonjour")),
                 QByteArray("09:05 Lucie > Bonjour"));
        QCOMPARE(chat::wireText(QTime(21, 0), QStringLiteral("Zoé"), QStringLiteral("5 € ?")),
                 QByteArray("21:00 Zo\xe9 > 5 \x80 ?"));
    }

    // The rows give the parsing rule. The sender is the single word between the time and the first
    // " > ", and a later " > " stays in the text. CR and LF each become a blank. Empty input, a
    // missing arrow, an empty sender, or a blank or tab inside the sender yield no message.
    void readMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sender");
        QTest::newRow("plain") << QByteArray("09:05 Lucie > Bonjour") << "09:05 Lucie > Bonjour" << "Lucie";
        QTest::newRow("windows-1252") << QByteArray("09:05 Zo\xe9 > d\xe9j\xe0 \x80") << "09:05 Zoé > déjà €" << "Zoé";
        QTest::newRow("arrow in the text") << QByteArray("09:05 Lucie > a > b") << "09:05 Lucie > a > b" << "Lucie";
        QTest::newRow("line ends shown as blanks")
            << QByteArray("09:05 Lucie > a\r\n09:06 Paul > b") << "09:05 Lucie > a  09:06 Paul > b" << "Lucie";
        QTest::newRow("empty") << QByteArray() << QString() << QString();
        QTest::newRow("no sender") << QByteArray("Bonjour") << QString() << QString();
        QTest::newRow("no arrow") << QByteArray("09:05 Lucie Bonjour") << QString() << QString();
        QTest::newRow("empty sender") << QByteArray("09:05  > Bonjour") << QString() << QString();
        QTest::newRow("blank in the sender") << QByteArray("09:05 Lucie Paul > x") << QString() << QString();
        QTest::newRow("tab makes a blank") << QByteArray("09:05 Lu\tcie > x") << QString() << QString();
    }
    void readMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        QFETCH(QString, sender);
        const auto m = chat::readMessage(bytes);
        // A row with an empty sender is one that must be refused, so the optional is set exactly
        // when the row names a sender.
        QCOMPARE(m.has_value(), !sender.isEmpty());
        if (!m) return;
        QCOMPARE(m->line, line);
        QCOMPARE(m->sender, sender);
    }

    void bufferKeepsTheLimit()
    {
        chat::MessageBuffer b;
        // append returns false while the buffer is under the limit. 4000 bytes stay under it;
        // adding 200 more reaches it, so the limit lies between 4001 and 4200. Further bytes are
        // dropped, including "c", which is why the last kept byte is 'b'.
        QVERIFY(!b.append(QByteArray(4000, 'a')));
        QVERIFY(b.append(QByteArray(200, 'b')));
        QVERIFY(b.append("c"));
        QCOMPARE(b.bytes().size(), chat::MaxMessageBytes);
        QCOMPARE(b.bytes().right(1), QByteArray("b"));
    }

    void listedPeers()
    {
        // The listed address is trimmed and may be IPv6. "inconnu" does not parse as an address
        // and never matches, not even a null address.
        const QList<ChatPeer> peers{peer("Lucie", " 192.168.1.5 "), peer("Paul", "2001:db8::1"), peer("Nul", "inconnu")};
        QVERIFY(chat::listedWith(peers, "Lucie", QHostAddress("192.168.1.5")));
        // An IPv4-mapped IPv6 address matches the plain IPv4 entry. Pseudo comparison is
        // case-sensitive (the "lucie" line).
        QVERIFY(chat::listedWith(peers, "Lucie", QHostAddress("::ffff:192.168.1.5")));
        QVERIFY(chat::listedWith(peers, "Paul", QHostAddress("2001:db8::1")));
        QVERIFY(!chat::listedWith(peers, "Paul", QHostAddress("192.168.1.5")));
        QVERIFY(!chat::listedWith(peers, "lucie", QHostAddress("192.168.1.5")));
        QVERIFY(!chat::listedWith(peers, "Nul", QHostAddress()));
        // addressListed ignores the pseudo and only asks whether some entry has that address.
        QVERIFY(chat::addressListed(peers, QHostAddress("192.168.1.5")));
        QVERIFY(!chat::addressListed(peers, QHostAddress("192.168.1.6")));
    }

    // The prefix comes from the operation and the sentence from the code. Connect always gives the
    // failure sentence naming the peer, whatever the code. Code 10061 while sending gives the same
    // sentence behind the "Writing" prefix.
    void errorTexts_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        using O = chat::Operation;
        QTest::newRow("send before connected") << int(O::Send) << 10057 << "Writing Socket Error n°10057 : Socket is not connected.";
        QTest::newRow("connect, whatever the code") << int(O::Connect) << 10060 << "La connexion avec Bob a échoué.";
        QTest::newRow("refused while sending") << int(O::Send) << 10061
                                               << "Writing Socket Error n°10061 : La connexion avec Bob a échoué.";
        QTest::newRow("reading") << int(O::Receive) << 10054 << "Reading Socket Error n°10054 : Connection reset by peer.";
        QTest::newRow("disconnecting") << int(O::Disconnect) << 10053
                                       << "Disconnecting Socket Error n°10053 : Software caused connection abort.";
        QTest::newRow("accepting") << int(O::Accept) << 10013 << "Accepting Socket Error n°10013 : Permission Refusée.";
        QTest::newRow("unknown code") << int(O::Other) << 0 << "Unknown Socket Error n°0 : Unknown socket error.";
        QTest::newRow("last of the table") << int(O::Receive) << 11004
                                           << "Reading Socket Error n°11004 : Valid name, no data record of requested type.";
    }
    void errorTexts()
    {
        QFETCH(int, operation);
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(chat::errorText(chat::Operation(operation), code, QStringLiteral("Bob")), text);
    }

    // errorCode maps Qt socket errors onto the numeric codes that errorText takes; an unknown
    // error gives 0.
    void errorCodes()
    {
        QCOMPARE(chat::errorCode(QAbstractSocket::ConnectionRefusedError), 10061);
        QCOMPARE(chat::errorCode(QAbstractSocket::HostNotFoundError), 11001);
        QCOMPARE(chat::errorCode(QAbstractSocket::SocketTimeoutError), 10060);
        QCOMPARE(chat::errorCode(QAbstractSocket::UnknownSocketError), 0);
    }
};

class TestChat : public QObject {
    Q_OBJECT
private slots:
    void messageOnTheWire()
    {
        RawReceiver bob;
        Program lucie(QStringLiteral("Lucie"), {}, sendingTo(bob.port()));
        QSignalSpy status(&lucie.chat, &Chat::connectionStatus);
        // Nothing can be sent before a recipient is chosen.
        QVERIFY(!lucie.chat.canSend());
        QVERIFY(lucie.chat.listen());
        lucie.chat.chooseRecipient(QStringLiteral("Bob"), QStringLiteral(" 127.0.0.1 "));
        QVERIFY(!lucie.chat.isListening()); // no messages received until this one is sent
        QVERIFY(lucie.chat.canSend());
        QCOMPARE(lucie.chat.recipient(), QStringLiteral("Bob"));
        // connectionStatus fires once, when the connection to the recipient is established.
        QTRY_COMPARE(status.size(), 1);
        QCOMPARE(status.first().first().toString(), QStringLiteral("Connecté avec Bob"));
        QVERIFY(lucie.chat.send(QStringLiteral("Bonjour")));
        // A successful send uses up the recipient choice, so canSend falls back to false.
        QVERIFY(!lucie.chat.canSend());
        QTRY_COMPARE(bob.messages, QList<QByteArray>{QByteArray("09:05 Lucie > Bonjour")});
        QTRY_COMPARE(lucie.directory.refreshes, 1); // the presence connect follows the message
        QCOMPARE(bob.connections, 1);
        QVERIFY(lucie.fakes.dialogs.log().isEmpty());
        QVERIFY(!lucie.chat.send(QStringLiteral("encore"))); // one message per chosen recipient
        // The pause lets any late refresh show up; the count staying at 1 proves the refused send
        // triggered none.
        QTest::qWait(50);
        QCOMPARE(lucie.directory.refreshes, 1);
    }

    void emptyMessageSendsNothing()
    {
        RawReceiver bob;
        Program lucie(QStringLiteral("Lucie"), {}, sendingTo(bob.port()));
        lucie.chat.chooseRecipient(QStringLiteral("Bob"), QStringLiteral("127.0.0.1"));
        // Waiting for the connection first matters: a send before it is made fails, as
        // sendingBeforeConnected shows.
        QTRY_COMPARE(bob.connections, 1);
        // An empty text still counts as sent and ends the recipient choice. The connection stays
        // open until closeClient, and only then does Bob record an empty message.
        QVERIFY(lucie.chat.send(QString()));
        QVERIFY(!lucie.chat.canSend());
        QTRY_COMPARE(lucie.directory.refreshes, 1);
        lucie.chat.closeClient(); // the presence connect would
        QTRY_COMPARE(bob.messages, QList<QByteArray>{QByteArray()});
    }

    // Two programs: Bob lists Lucie at the loopback address and hears her messages.
    void receivedNewestFirstWithBeeps()
    {
        Program bob(QStringLiteral("Bob"), {peer("Lucie", "127.0.0.1")});
        QVERIFY(bob.chat.listen());
        QSignalSpy notices(&bob.chat, &Chat::receptionNotice);
        // Lucie sends to the port Bob's chat actually listens on; Bob lists her at loopback, so
        // her messages are accepted.
        Program lucie(QStringLiteral("Lucie"), {peer("Bob", "127.0.0.1")}, sendingTo(bob.chat.listeningPort()));
        const QStringList texts{"Bonjour", "Ça va ?"};
        for (int i = 0; i < texts.size(); ++i) {
            QSignalSpy connected(&lucie.chat, &Chat::connectionStatus);
            // Each message needs a fresh chooseRecipient, because one send uses up the choice.
            lucie.chat.chooseRecipient(QStringLiteral("Bob"), QStringLiteral("127.0.0.1"));
            QTRY_COMPARE(connected.size(), 1);
            QVERIFY(lucie.chat.send(texts[i]));
            // Moving the clock one minute stamps the second message "09:06".
            lucie.fakes.clock.set(At0905.addSecs(60));
            QTRY_COMPARE(bob.chat.history().size(), i + 1);
            QCOMPARE(notices.size(), i + 1);
        }
        QTRY_COMPARE(bob.chat.history(), (QStringList{"09:06 Lucie > Ça va ?", "09:05 Lucie > Bonjour"}));
        // Each received message beeps three times: 2 messages × 3 = 6.
        QCOMPARE(bob.fakes.sound.beeps, 6);
        QCOMPARE(notices.last().first().toString(), QStringLiteral("Vous avez reçu un nouveau message"));
        // Lucie's pseudo and address match Bob's list, so no refresh is needed to judge her.
        QCOMPARE(bob.directory.refreshes, 0);
        // Sending adds nothing to the sender's own history.
        QVERIFY(lucie.chat.history().isEmpty());
        QVERIFY(bob.fakes.dialogs.log().isEmpty() && lucie.fakes.dialogs.log().isEmpty());
        bob.chat.clearHistory();
        QVERIFY(bob.chat.history().isEmpty());
    }

    void forgersShowNothing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<ChatPeer>>("listAfterRefresh");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<QStringList>("shown");
        const QList<ChatPeer> same{peer("Lucie", "127.0.0.1")};
        QTest::newRow("Lucie's name from another address")
            << "127.0.0.2" << QByteArray("09:05 Lucie > Bonjour") << same << 1 << QStringList();
        // The address is listed but under another pseudo: refused at once, without a refresh.
        QTest::newRow("Lucie's address signing another name")
            << "127.0.0.1" << QByteArray("09:05 Paul > Bonjour") << same << 0 << QStringList();
        QTest::newRow("no sender named") << "127.0.0.2" << QByteArray("Bonjour") << same << 0 << QStringList();
        QTest::newRow("a user who connected since the list was made")
            << "127.0.0.2" << QByteArray("09:05 Paul > Bonjour")
            << QList<ChatPeer>{peer("Lucie", "127.0.0.1"), peer("Paul", "127.0.0.2")} << 1
            << QStringList{"09:05 Paul > Bonjour"};
    }
    void forgersShowNothing()
    {
        QFETCH(QString, from);
        QFETCH(QByteArray, bytes);
        QFETCH(QList<ChatPeer>, listAfterRefresh);
        QFETCH(int, refreshes);
        QFETCH(QStringList, shown);
        Program bob(QStringLiteral("Bob"), {peer("Lucie", "127.0.0.1")});
        bob.directory.afterRefresh = listAfterRefresh;
        QVERIFY(bob.chat.listen());
        QSignalSpy notices(&bob.chat, &Chat::receptionNotice);
        // rawSend binds the socket to `from`, so the chat sees that address as the sender.
        QVERIFY(rawSend(QHostAddress(from), bob.chat.listeningPort(), {bytes}));
        QTRY_COMPARE(bob.directory.refreshes, refreshes);
        // The extra wait proves that no second refresh follows late.
        QTest::qWait(100);
        QCOMPARE(bob.directory.refreshes, refreshes);
        QCOMPARE(bob.chat.history(), shown);
        // Three beeps and one notice per shown message.
        QCOMPARE(bob.fakes.sound.beeps, shown.isEmpty() ? 0 : 3);
        QCOMPARE(notices.size(), shown.isEmpty() ? 0 : 1);
    }

    // A message is what the connection carried until it closed, whatever the pieces; a sender
    // that stays silent has said all; more than the limit is not kept.
    void oneMessagePerConnection()
    {
        Program bob(QStringLiteral("Bob"), {peer("Lucie", "127.0.0.1")});
        QVERIFY(bob.chat.listen());
        const quint16 port = bob.chat.listeningPort();
        // The three pieces reach the chat in separate reads, 30 ms apart, yet form one message
        // because only the close ends it.
        QVERIFY(rawSend(QHostAddress::LocalHost, port, {"09:05 Lu", "cie > Bon", "jour"}));
        QTRY_COMPARE(bob.chat.history(), QStringList{"09:05 Lucie > Bonjour"});

        // The connection is left open: after silenceMs (300 ms) of silence the chat takes what
        // came as the message and closes the socket itself.
        auto open = rawSend(QHostAddress::LocalHost, port, {"09:06 Lucie > toujours l\xe0"}, false);
        QVERIFY(open);
        QTRY_COMPARE(bob.chat.history().size(), 2);
        QCOMPARE(bob.chat.history().first(), QStringLiteral("09:06 Lucie > toujours là"));
        QTRY_COMPARE(open->state(), QAbstractSocket::UnconnectedState);

        // 14 bytes of header plus 5000 'x' exceed the limit. The message is cut to MaxMessageBytes
        // and still shown.
        QVERIFY(rawSend(QHostAddress::LocalHost, port, {"09:07 Lucie > " + QByteArray(5000, 'x')}));
        QTRY_COMPARE(bob.chat.history().size(), 3);
        QCOMPARE(bob.chat.history().first().size(), chat::MaxMessageBytes);
        // Three messages × 3 beeps = 9.
        QCOMPARE(bob.fakes.sound.beeps, 9);
    }

    // Idle connections are not allowed to pile up: past a few, new ones are closed at once,
    // and a message gets through again once they are gone.
    void connectionsAreBounded()
    {
        ChatConfig config = quickConfig();
        // A long silence keeps the idle connections from being timed out during the test.
        config.silenceMs = 60000;
        Program bob(QStringLiteral("Bob"), {peer("Lucie", "127.0.0.1")}, config);
        QVERIFY(bob.chat.listen());
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        // 17 connections that send nothing: the chat accepts the first ones and closes the 17th at
        // once.
        for (int i = 0; i < 17; ++i) {
            idle.push_back(rawSend(QHostAddress::LocalHost, bob.chat.listeningPort(), {}, false));
            QVERIFY(idle.back());
        }
        QTRY_COMPARE(idle.back()->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(idle.front()->state(), QAbstractSocket::ConnectedState);
        // Freeing one slot; the short wait lets the chat see the close before the next connection
        // arrives.
        idle.front()->disconnectFromHost();
        QTRY_VERIFY(idle.front()->state() == QAbstractSocket::UnconnectedState);
        QTest::qWait(50);
        QVERIFY(rawSend(QHostAddress::LocalHost, bob.chat.listeningPort(), {"09:05 Lucie > enfin"}));
        QTRY_COMPARE(bob.chat.history(), QStringList{"09:05 Lucie > enfin"});
    }

    void refusedConnection()
    {
        // Nobody listens on freePort(), so the connection is refused. One dialog reports it, with
        // the same text as the Connect row of errorTexts.
        Program lucie(QStringLiteral("Lucie"), {}, sendingTo(freePort()));
        lucie.chat.chooseRecipient(QStringLiteral("Bob"), QStringLiteral("127.0.0.1"));
        QTRY_COMPARE(lucie.fakes.dialogs.log().size(), 1);
        QCOMPARE(lucie.fakes.dialogs.last().title, QStringLiteral("Erreur de connexion"));
        QCOMPARE(lucie.fakes.dialogs.last().text, QStringLiteral("La connexion avec Bob a échoué."));
    }

    // The connection is still being made (the name is being looked up): the message is reported
    // not sent, and it never leaves later.
    void sendingBeforeConnected()
    {
        RawReceiver bob;
        Program lucie(QStringLiteral("Lucie"), {}, sendingTo(bob.port()));
        // "localhost" must be looked up, so the connection is not ready when send runs straight
        // after.
        lucie.chat.chooseRecipient(QStringLiteral("Bob"), QStringLiteral("localhost"));
        QVERIFY(!lucie.chat.send(QStringLiteral("Bonjour")));
        QVERIFY(lucie.fakes.dialogs.log().isEmpty()); // shown from the event loop, not from here
        QTRY_COMPARE(lucie.fakes.dialogs.log().size(), 1);
        QCOMPARE(lucie.fakes.dialogs.last().title, QStringLiteral("Erreur de connexion"));
        // The text is the Send row for code 10057 in errorTexts.
        QCOMPARE(lucie.fakes.dialogs.last().text, QStringLiteral("Writing Socket Error n°10057 : Socket is not connected."));
        // A refresh still follows the failed send.
        QTRY_COMPARE(lucie.directory.refreshes, 1);
        QTest::qWait(200);
        // After 200 ms Bob has seen no connection: the pending connection was given up.
        QCOMPARE(bob.connections, 0);
        QVERIFY(!lucie.chat.canSend());
    }

    // What the recipient writes back is judged like any message, and shown without beeps.
    void answerOnTheClientConnection()
    {
        RawReceiver bob;
        // RawReceiver writes this answer and closes as soon as Lucie connects.
        bob.answer = "09:05 Bob > Salut";
        Program lucie(QStringLiteral("Lucie"), {peer("Bob", "127.0.0.1")}, sendingTo(bob.port()));
        lucie.chat.chooseRecipient(QStringLiteral("Bob"), QStringLiteral("127.0.0.1"));
        QTRY_COMPARE(lucie.chat.history(), QStringList{"09:05 Bob > Salut"});
        // Unlike messages taken by the listener (three beeps each), an answer on the client
        // connection gives no beeps.
        QCOMPARE(lucie.fakes.sound.beeps, 0);
        QVERIFY(lucie.fakes.dialogs.log().isEmpty());
    }

    void listenerThatCannotOpen()
    {
        QTcpServer taken;
        // Holding a port on every address so that the chat's own listen on it fails.
        QVERIFY(taken.listen(QHostAddress::Any, 0));
        ChatConfig config = quickConfig();
        config.port = taken.serverPort();
        Program bob(QStringLiteral("Bob"), {}, config);
        QSignalSpy notices(&bob.chat, &Chat::receptionNotice);
        QVERIFY(!bob.chat.listen());
        QVERIFY(!bob.chat.isListening());
        // One receptionNotice names the unavailable port.
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(),
                 QStringLiteral("Réception des messages impossible : port %1 indisponible.").arg(taken.serverPort()));
        taken.close();
        // Once the port is freed, listen succeeds on the configured port.
        QVERIFY(bob.chat.listen());
        QVERIFY(bob.chat.listen()); // already open: nothing more
        QCOMPARE(bob.chat.listeningPort(), config.port);
        QCOMPARE(notices.size(), 1);
    }

    // An unlisted sender arriving while the user has chosen a recipient: the presence connect
    // that follows the message judges it, without cutting the user's connection before.
    void unlistedSenderWhileARecipientIsChosen()
    {
        RawReceiver paul;
        ChatConfig config = quickConfig(paul.port());
        Program bob(QStringLiteral("Bob"), {peer("Paul", "127.0.0.1")}, config);
        QVERIFY(bob.chat.listen());
        const quint16 port = bob.chat.listeningPort();
        auto lucie = rawSend(Forger, port, {"09:05 Lucie > coucou"}, false);
        QVERIFY(lucie);
        QTest::qWait(50);
        // Bob chooses Paul while Lucie's connection is still open.
        bob.chat.chooseRecipient(QStringLiteral("Paul"), QStringLiteral("127.0.0.1"));
        // Closing ends Lucie's message, but it is not judged yet: no refresh runs during the 150
        // ms that follow.
        lucie->disconnectFromHost();
        QTest::qWait(150);
        QCOMPARE(bob.directory.refreshes, 0);
        // Bob's own connection to Paul is still made.
        QTRY_COMPARE(paul.connections, 1);
        bob.directory.afterRefresh = QList<ChatPeer>{peer("Paul", "127.0.0.1"), peer("Lucie", "127.0.0.2")};
        QVERIFY(bob.chat.send(QStringLiteral("Salut")));
        QTRY_COMPARE(bob.directory.refreshes, 1);
        QCOMPARE(bob.chat.history(), QStringList{"09:05 Lucie > coucou"});
        // Bob's message reached Paul intact: judging Lucie did not cut his connection.
        QCOMPARE(paul.messages, QList<QByteArray>{"09:05 Bob > Salut"});
    }
};

KERBO_TEST(TestChatMessage)
KERBO_TEST(TestChat)
#include "tst_chat.moc"
