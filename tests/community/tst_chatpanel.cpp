/*
 * Tests ChatPanel, the widget over a Chat. It finds the panel's controls by object name, checks
 * texts, accessibility names and tab order, and drives typing, Enter and mouse clicks.
 * PanelFixture builds a Chat on a ListDirectory that lists Bob at loopback, then a panel on that
 * chat. The clock is fixed at 09:05, so sent lines read "09:05 Lucie > …". Results are checked
 * against what a RawReceiver got, the directory's refresh count and the fake dialogs.
 */
#include "Accessibility.h"
#include "TestMain.h"
#include "common/Doubles.h"
#include "community/Chat.h"
#include "community/ui/ChatPanel.h"
#include "tst_chat_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kerbo;
using namespace kerbo::test;

namespace {

struct PanelFixture {
    // Members are built in declaration order, so fakes and directory exist before chat, and chat
    // before the panel that takes it.
    explicit PanelFixture(quint16 peerPort = 0)
        : directory(QStringLiteral("Lucie"), {peer("Bob", "127.0.0.1")}), chat(fakes.services(), directory, config(peerPort)),
          panel(chat)
    {
        fakes.clock.set(QDateTime(QDate(2026, 3, 2), QTime(9, 5)));
    }
    static ChatConfig config(quint16 peerPort)
    {
        ChatConfig c;
        c.port = 0;
        c.peerPort = peerPort;
        c.silenceMs = 300;
        return c;
    }
    // Returns null when no child has that name or type, so each test checks the pointer before
    // using it.
    template <typename T> T *child(const char *name) { return panel.findChild<T *>(QLatin1String(name)); }
    QLineEdit *input() { return child<QLineEdit>("EditMessage"); }
    QPushButton *send() { return child<QPushButton>("BoutonEnvoyer"); }
    QPlainTextEdit *history() { return child<QPlainTextEdit>("MemoMessages"); }

    FakeServices fakes;
    ListDirectory directory;
    Chat chat;
    ChatPanel panel;
};

} // namespace

class TestChatPanel : public QObject {
    Q_OBJECT
private slots:
    void controls()
    {
        PanelFixture f;
        f.panel.show();
        QVERIFY(f.input() && f.send() && f.history() && f.child<QLabel>("LabelDestinataire"));
        auto *clear = f.child<QPushButton>("BoutonViderMessages");
        QVERIFY(clear);
        QCOMPARE(f.send()->text(), QStringLiteral("Envoyer"));
        QCOMPARE(clear->text(), QStringLiteral("Vider les messages"));
        QVERIFY(!f.send()->isEnabled());
        QVERIFY(f.history()->isReadOnly());
        QCOMPARE(f.history()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(accessibleNameOf(&f.panel, "EditMessage"), QStringLiteral("Message à envoyer au destinataire"));
        QCOMPARE(unnamedControls(&f.panel), QStringList());
        QCOMPARE(mislabelled(&f.panel), QStringList());
        // Tab order is checked once a recipient is chosen, since the send button is disabled
        // before.
        f.chat.chooseRecipient(QStringLiteral("Bob"), QStringLiteral("127.0.0.1"));
        QCOMPARE(tabOrder(&f.panel), (QStringList{"EditMessage", "BoutonEnvoyer", "MemoMessages", "BoutonViderMessages"}));
    }

    void chooseTypeAndSend()
    {
        RawReceiver bob;
        PanelFixture f(bob.port());
        f.panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.panel));
        // Before a recipient is chosen, Return neither sends nor clears the input.
        QTest::keyClicks(f.input(), QStringLiteral("ignore")); // Enter does nothing before a recipient
        QTest::keyClick(f.input(), Qt::Key_Return);
        QCOMPARE(f.input()->text(), QStringLiteral("ignore"));
        f.input()->clear();
        QSignalSpy connected(&f.chat, &Chat::connectionStatus);
        // The panel's chooseRecipient also sets the label, enables the send button and moves focus
        // to the input.
        f.panel.chooseRecipient(QStringLiteral("Bob"), QStringLiteral("127.0.0.1"));
        QCOMPARE(f.child<QLabel>("LabelDestinataire")->text(), QStringLiteral("Bob"));
        QVERIFY(f.send()->isEnabled());
        QVERIFY(f.input()->hasFocus());
        QTRY_COMPARE(connected.size(), 1);
        QTest::keyClicks(f.input(), QStringLiteral("Bonjour"));
        // Return sends, clears the input and disables the button, since one send uses up the
        // recipient choice.
        QTest::keyClick(f.input(), Qt::Key_Return);
        QVERIFY(f.input()->text().isEmpty());
        QVERIFY(!f.send()->isEnabled());
        QTRY_COMPARE(bob.messages, QList<QByteArray>{"09:05 Lucie > Bonjour"});
        QTRY_COMPARE(f.directory.refreshes, 1);
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    void emptyInputDisablesAndRefreshes()
    {
        RawReceiver bob;
        PanelFixture f(bob.port());
        f.panel.chooseRecipient(QStringLiteral("Bob"), QStringLiteral("127.0.0.1"));
        // Enter on an empty input still counts as a send: the button is disabled and a refresh
        // follows. The connection stays open until closeClient, and then the receiver records an
        // empty message.
        QTest::keyClick(f.input(), Qt::Key_Enter);
        QVERIFY(!f.send()->isEnabled());
        QTRY_COMPARE(f.directory.refreshes, 1);
        f.chat.closeClient();
        QTRY_COMPARE(bob.messages, QList<QByteArray>{QByteArray()});
    }

    // Not sent: the box tells why and the text stays in the input.
    void failedSendKeepsTheText()
    {
        // Nobody listens on freePort(), and "localhost" needs a lookup, so the click comes before
        // any connection exists.
        PanelFixture f(freePort());
        f.panel.chooseRecipient(QStringLiteral("Bob"), QStringLiteral("localhost"));
        f.input()->setText(QStringLiteral("Bonjour"));
        QTest::mouseClick(f.send(), Qt::LeftButton);
        QCOMPARE(f.input()->text(), QStringLiteral("Bonjour"));
        QVERIFY(!f.send()->isEnabled());
        QTRY_VERIFY(f.fakes.dialogs.shown(QStringLiteral("Writing Socket Error n°10057 : Socket is not connected.")));
    }

    void historyNewestOnTopAndCleared()
    {
        PanelFixture f;
        QVERIFY(f.chat.listen());
        for (const char *m : {"09:05 Bob > un", "09:06 Bob > deux"}) {
            const int before = f.chat.history().size();
            QVERIFY(rawSend(QHostAddress::LocalHost, f.chat.listeningPort(), {m}));
            QTRY_COMPARE(f.chat.history().size(), before + 1);
        }
        // The widget shows the history newest first, one message per line.
        QCOMPARE(f.history()->toPlainText(), QStringLiteral("09:06 Bob > deux\n09:05 Bob > un"));
        // The clear button empties both the widget and the chat's history.
        QTest::mouseClick(f.child<QPushButton>("BoutonViderMessages"), Qt::LeftButton);
        QVERIFY(f.history()->toPlainText().isEmpty());
        QVERIFY(f.chat.history().isEmpty());
    }
};

KERBO_TEST(TestChatPanel)
#include "tst_chatpanel.moc"
