// Mails sent to a real SMTP server on loopback and read back with Python's `email` package:
// everything typed arrives intact, the login travels only after STARTTLS when the server offers
// it, the certificate is checked, and failures are told without losing the form.
#include "MailFixture.h"
#include "TestMain.h"
#include "common/Doubles.h"
#include "common/Titles.h"
#include "community/MailFlow.h"
#include "community/MailPassword.h"
#include "workspace/Workspace.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace kerbo;

namespace {
// Both test servers accept only this login and password, and setup() writes them into every
// working folder. The password mixes accents and a euro sign, so AUTH only succeeds if that text
// reaches the server unchanged.
const QString kLogin = QStringLiteral("lucie");
const QString kPassword = QStringLiteral("mot de passe été €");
} // namespace

// One plain server and one STARTTLS server are started once in initTestCase and shared by every
// test. Each test therefore counts the messages before it sends and reads only what it added.
class MailSendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_certificates;
    // The TLS server is built from the cert.pem and key.pem that initTestCase writes into
    // m_certificates, so the certificate must exist before it starts.
    std::unique_ptr<test::SmtpTestServer> m_plain, m_tls;

    // Members are constructed in declaration order: the folder first, so ws can be built on its
    // path, and flow last, on the finished workspace. Destruction runs in reverse, so the flow
    // goes before the workspace it was built on, and the folder is removed last.
    struct Setup {
        std::unique_ptr<test::TempWorkDir> dir = test::mailWorkDir();
        FakeServices fakes;
        std::unique_ptr<Workspace> ws;
        std::unique_ptr<MailFlow> flow;
    };
    // A working folder whose settings point at `server` with the test's login and password.
    std::unique_ptr<Setup> setup(const QString &server, const QString &password = kPassword)
    {
        auto s = std::make_unique<Setup>();
        s->ws = std::make_unique<Workspace>(s->dir->path(), s->fakes.services());
        s->ws->community.smtp = server;
        s->ws->community.login = kLogin;
        // The password goes to the folder's password file, not into the community settings held by
        // ws.
        MailPasswordFile(s->dir->path()).write(password);
        s->flow = std::make_unique<MailFlow>(*s->ws);
        return s;
    }
    static MailResult::Outcome sendAndWait(MailFlow &flow, const MailDraft &draft)
    {
        // The spy is attached before send() so that an end signal emitted during send() itself is
        // not missed.
        QSignalSpy ended(&flow, &MailFlow::sendingEnded);
        // A send that refuses to start is reported as Cancelled, the same outcome as a wait that
        // never ends.
        if (!flow.send(draft)) return MailResult::Outcome::Cancelled;
        // QTRY_COMPARE_WITH_TIMEOUT returns from the enclosing function when it fails. Wrapping it
        // in a void lambda keeps that return out of this function, which must return an Outcome.
        // After a 60 s timeout the spy may still be empty.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000); }();
        // With no emission the result is Cancelled; otherwise it is the first argument of the
        // first sendingEnded.
        return ended.isEmpty() ? MailResult::Outcome::Cancelled : ended.first().first().value<MailResult::Outcome>();
    }
    // A minimal draft whose last member is empty, so it has no attachment. Tests use it where the
    // content does not matter.
    static MailDraft draft()
    {
        return MailDraft{QStringLiteral("lucie@exemple.fr"), QStringLiteral("elise@exemple.fr"), QStringLiteral("Bonjour"),
                         QStringLiteral("Un mot."), {}};
    }

private slots:
    void initTestCase()
    {
        test::leaveEveryKeyringAlone();
        m_certificates = std::make_unique<QTemporaryDir>();
        // The certificate must be written before the TLS server is built, because that server is
        // given its files.
        QVERIFY(test::makeCertificate(m_certificates->path()));
        m_plain = std::make_unique<test::SmtpTestServer>(kLogin, kPassword);
        m_tls = std::make_unique<test::SmtpTestServer>(kLogin, kPassword, m_certificates->filePath(QStringLiteral("cert.pem")),
                                                       m_certificates->filePath(QStringLiteral("key.pem")));
        // A port of 0 would mean a server failed to start listening. Every later test depends on
        // both servers running.
        QVERIFY(m_plain->port() != 0);
        QVERIFY(m_tls->port() != 0);
    }
    void cleanupTestCase()
    {
        // The servers are stopped here, while m_certificates and its files live until the test
        // object itself is destroyed.
        m_plain.reset();
        m_tls.reset();
    }

    void everythingArrivesIntact_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("fileName"); // empty: no attachment
        QTest::addColumn<QByteArray>("content");
        QByteArray binary;
        // Each byte is i*7 mod 256. For example, i=37 gives 259 % 256 = 3. Because 7 and 256 share
        // no factor, the first 256 bytes hold every byte value once, including those of 0x80 and
        // above.
        for (int i = 0; i < 3000; ++i) binary += char(i * 7 % 256);
        const QString lucie = QStringLiteral("lucie@exemple.fr");
        const QString elise = QStringLiteral("elise@exemple.fr");
        QTest::newRow("plain") << lucie << elise << QStringLiteral("Bonjour") << QStringLiteral("Un mot.") << QString() << QByteArray();
        // The body has a line made of a single ".", which SMTP reads as the end of the data unless
        // it is escaped. It also has a line starting "From " and an indented line, which must all
        // come back unchanged. The attachment name is non-ASCII, and its content ends in CR LF.
        QTest::newRow("accents everywhere")
            << lucie << elise << QStringLiteral("Remboursement « ODR » d'été : 5 € reçus")
            << QStringLiteral("Bonjour Élise,\n\nLa lettre est jointe.\n.\nFrom here on\n  indentée\nÀ bientôt — Lucie")
            << QStringLiteral("Lettre été n°1.rtf") << QByteArray("{\\rtf1\\ansi Lettre d'\\'e9t\\'e9}\r\n");
        // 32 characters repeated 6 times gives 192, well past the 78-character line length RFC
        // 5322 recommends. The subject must be folded and unfolded back to exactly this text.
        QTest::newRow("long subject folds") << lucie << elise
                                            << QStringLiteral("Une très longue ligne de sujet, ") .repeated(6)
                                            << QStringLiteral("x") << QString() << QByteArray();
        // 23 characters repeated 8 times gives 184 characters of plain ASCII, ending in a space
        // that must survive folding.
        QTest::newRow("long ASCII subject") << lucie << elise << QStringLiteral("An ASCII subject line. ").repeated(8)
                                            << QStringLiteral("x") << QString() << QByteArray();
        // The subject is literally text in encoded-word form. It must be sent so that the reader
        // gets back these characters, not their decoding.
        QTest::newRow("subject that looks encoded") << lucie << elise << QStringLiteral("=?UTF-8?B?SGk=?= ok")
                                                    << QStringLiteral("x") << QString() << QByteArray();
        QTest::newRow("empty subject and body") << lucie << elise << QString() << QString() << QString() << QByteArray();
        // Characters outside any single-byte code page, and an emoji beyond the 16-bit range (a
        // surrogate pair in a QString), in the subject, body and file name, with a binary
        // attachment.
        QTest::newRow("beyond the code page") << lucie << elise << QStringLiteral("Zażółć 😀") << QStringLiteral("Gęślą 😀")
                                              << QStringLiteral("żółw.bin") << binary;
        // Display names with the addresses, one of them accented. The attachment name holds a
        // quote and a semicolon, both special inside a MIME parameter.
        QTest::newRow("names with the addresses")
            << QStringLiteral("Lucie Martin <lucie@exemple.fr>") << QStringLiteral("Élise Durand <elise@exemple.fr>")
            << QStringLiteral("Bonjour") << QStringLiteral("x") << QStringLiteral("a \"b\"; c.rtf") << QByteArray("rtf");
    }
    void everythingArrivesIntact()
    {
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        auto s = setup(m_plain->address());
        // A fixed clock time with non-zero hours, minutes and seconds, so a Date header that keeps
        // only the day fails the date_iso check below.
        s->fakes.clock.set(QDateTime(QDate(2026, 12, 13), QTime(10, 42, 7)));
        QString attachment;
        if (!fileName.isEmpty()) {
            s->dir->write(QStringLiteral("courriers/") + fileName, content);
            attachment = QStringLiteral("courriers/") + fileName; // relative: within the working folder
        }
        // The plain server serves every row, so this row's message is the one numbered count + 1.
        const int before = m_plain->count();
        QCOMPARE(sendAndWait(*s->flow, MailDraft{sender, recipient, subject, body, attachment}), MailResult::Outcome::Sent);
        QCOMPARE(s->fakes.dialogs.texts(), QStringList{mailtext::Sent});

        const QJsonObject m = m_plain->message(before + 1);
        QVERIFY2(!m.isEmpty(), "the server took the message");
        // The envelope is compared with envelopeAddress() of the header text, so in the
        // display-name row the envelope must carry that form and not the whole "Name <address>"
        // string.
        QCOMPARE(m[QStringLiteral("mail_from")].toString(), envelopeAddress(sender));
        QCOMPARE(m[QStringLiteral("rcpt_tos")].toArray().size(), 1);
        QCOMPARE(m[QStringLiteral("rcpt_tos")].toArray().first().toString(), envelopeAddress(recipient));
        // The plain server offers no STARTTLS, yet the login still has to be sent.
        QVERIFY(m[QStringLiteral("authenticated")].toBool());
        QCOMPARE(m[QStringLiteral("subject")].toString(), subject);
        QCOMPARE(m[QStringLiteral("from")].toString(), sender);
        QCOMPARE(m[QStringLiteral("reply_to")].toString(), sender);
        QCOMPARE(m[QStringLiteral("to")].toString(), recipient);
        QCOMPARE(m[QStringLiteral("x_priority")].toString(), QStringLiteral("3"));
        QVERIFY(m[QStringLiteral("message_id")].toString().endsWith(QStringLiteral("@exemple.fr>")));
        // Date and time, not midnight.
        QVERIFY2(m[QStringLiteral("date_iso")].toString().startsWith(QStringLiteral("2026-12-13T10:42:07")),
                 qPrintable(m[QStringLiteral("date_iso")].toString()));
        QString received = m[QStringLiteral("body")].toString();
        QCOMPARE(m[QStringLiteral("body_charset")].toString().toLower(), QStringLiteral("utf-8"));
        // Python keeps the message's CR LF line ends in the text it decodes.
        received.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // The decoded body ends with one line end of its own. Removing it leaves, for example, an
        // empty string for the empty-body row.
        if (received.endsWith(QLatin1Char('\n'))) received.chop(1);
        QCOMPARE(received, body);
        const QJsonArray attachments = m[QStringLiteral("attachments")].toArray();
        // One attachment exactly when the row names a file, none otherwise.
        QCOMPARE(attachments.size(), fileName.isEmpty() ? 0 : 1);
        if (!fileName.isEmpty()) {
            const QJsonObject a = attachments.first().toObject();
            QCOMPARE(a[QStringLiteral("filename")].toString(), fileName);
            // The server reports attachment bytes in base64, so the comparison is on the decoded
            // bytes.
            QCOMPARE(QByteArray::fromBase64(a[QStringLiteral("data")].toString().toLatin1()), content);
        }
        // The raw message is 7-bit: every accent travelled encoded.
        const QByteArray raw = m_plain->raw(before + 1);
        // Any byte of 0x80 or more in the raw message means some text was sent unencoded.
        for (char c : raw) QVERIFY(uchar(c) < 0x80);
        // Line ends are line ends, never data.
        QVERIFY(!raw.contains("=0D"));
    }

    // STARTTLS offered: taken, the login after it, the message inside it; the certificate is
    // trusted only through the settings file naming it.
    void loginOnlyAfterStartTls()
    {
        auto s = setup(m_tls->address());
        // This settings file holds the certificate path, with a CR LF line end. Without it, the
        // self-signed certificate is refused; the "certificate not trusted" row relies on that.
        s->dir->write(QStringLiteral("params/SmtpCA.txt"),
                      m_certificates->filePath(QStringLiteral("cert.pem")).toUtf8() + "\r\n");
        const int before = m_tls->count();
        // Authentications are also counted from before this send, so only this send's attempts are
        // examined.
        const int authBefore = int(m_tls->authentications().size());
        QCOMPARE(sendAndWait(*s->flow, draft()), MailResult::Outcome::Sent);
        const QJsonObject m = m_tls->message(before + 1);
        QVERIFY(m[QStringLiteral("tls")].toBool());
        QVERIFY(m[QStringLiteral("authenticated")].toBool());
        QCOMPARE(m[QStringLiteral("subject")].toString(), QStringLiteral("Bonjour"));
        const QList<QJsonObject> auths = m_tls->authentications().mid(authBefore);
        // A non-empty list is required so the loop below cannot pass without checking anything.
        QVERIFY(!auths.isEmpty());
        for (const QJsonObject &a : auths) QVERIFY(a[QStringLiteral("tls")].toBool());
    }

    // The server column holds a keyword that failuresKeepEverything turns into an address.
    // trustCertificate only matters for the TLS server.
    void failuresKeepEverything_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("trustCertificate");
        QTest::newRow("wrong password") << QStringLiteral("plain") << QStringLiteral("faux") << false;
        QTest::newRow("closed port") << QStringLiteral("closed") << kPassword << false;
        // The .invalid top-level name is reserved and never resolves, so name lookup fails.
        QTest::newRow("unknown host") << QStringLiteral("nowhere") << kPassword << false;
        QTest::newRow("server not valid") << QStringLiteral("bad") << kPassword << false;
        QTest::newRow("certificate not trusted") << QStringLiteral("tls") << kPassword << false;
        // The certificate is trusted, so the handshake succeeds and the failure comes from the
        // refused AUTH inside TLS.
        QTest::newRow("wrong password after STARTTLS") << QStringLiteral("tls") << QStringLiteral("faux") << true;
    }
    void failuresKeepEverything()
    {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(bool, trustCertificate);
        // Any keyword other than the four named ones, here "bad", falls through to the last
        // address, which has a path after the port.
        const QString address = server == QLatin1String("plain") ? m_plain->address()
            : server == QLatin1String("tls")                     ? m_tls->address()
            : server == QLatin1String("closed")                  ? QStringLiteral("127.0.0.1:%1").arg(test::closedPort())
            : server == QLatin1String("nowhere")                 ? QStringLiteral("smtp.kerbo.invalid:2525")
                                                                 : QStringLiteral("smtp.exemple.fr:25/x");
        auto s = setup(address, password);
        if (trustCertificate)
            s->dir->write(QStringLiteral("params/SmtpCA.txt"),
                          m_certificates->filePath(QStringLiteral("cert.pem")).toUtf8() + "\r\n");
        const int plainBefore = m_plain->count(), tlsBefore = m_tls->count();
        QSignalSpy status(s->flow.get(), &MailFlow::statusChanged);
        // Every row, including a wrong password, must end as ConnectionFailed, with one warning
        // dialog.
        QCOMPARE(sendAndWait(*s->flow, draft()), MailResult::Outcome::ConnectionFailed);
        QCOMPARE(s->fakes.dialogs.texts(), QStringList{mailtext::ConnectionFailed});
        QCOMPARE(s->fakes.dialogs.last().title, title::Warning);
        QCOMPARE(status.first().first().toString(), mailtext::Connecting);
        QVERIFY(status.last().first().toString().startsWith(mailtext::ConnectionFailed));
        // The status line reports the failure, but it must never show the password that was used.
        QVERIFY(!status.last().first().toString().contains(password));
        QVERIFY(!s->flow->busy());
        // Neither server received a message, whichever one the row used.
        QCOMPARE(m_plain->count(), plainBefore);
        QCOMPARE(m_tls->count(), tlsBefore);
        // The settings stay, and the next try may go.
        QCOMPARE(s->ws->community.smtp, address);
        // A failure must not clear the saved server or the password, so the user can simply try
        // again.
        QCOMPARE(MailPasswordFile(s->dir->path()).read(), password);
    }

    // Connected and logged in, but the server refuses the recipient: told with its own words.
    void refusedAfterConnecting()
    {
        auto s = setup(m_plain->address());
        MailDraft mail = draft();
        mail.recipient = QStringLiteral("inconnu@exemple.fr");
        const int before = m_plain->count();
        QCOMPARE(sendAndWait(*s->flow, mail), MailResult::Outcome::SendFailed);
        // Exactly one dialog appears. It starts with the SendFailed text and carries the server's
        // 550 reply code.
        QCOMPARE(s->fakes.dialogs.log().size(), 1);
        QVERIFY(s->fakes.dialogs.last().text.startsWith(mailtext::SendFailed));
        QVERIFY2(s->fakes.dialogs.last().text.contains(QLatin1String("550")), qPrintable(s->fakes.dialogs.last().text));
        QCOMPARE(m_plain->count(), before);
        QVERIFY(!s->flow->busy());
    }

    // "Annuler" while the server says nothing: the sending stops at once.
    void cancelStopsAWaitingSending()
    {
        // A listening server that never accepts or answers. The client's TCP connection completes,
        // and it then waits for a greeting that never comes.
        QTcpServer silent; // takes the connection and never greets
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto s = setup(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        QSignalSpy ended(s->flow.get(), &MailFlow::sendingEnded);
        QSignalSpy status(s->flow.get(), &MailFlow::statusChanged);
        QVERIFY(s->flow->send(draft()));
        QVERIFY(s->flow->busy());
        // While one send is under way, a second send() returns false and starts nothing.
        QVERIFY(!s->flow->send(draft())); // one at a time
        // The pause lets the flow reach its wait for the greeting before cancel() is called.
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        s->flow->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        // The spy allows up to 10 s, but the end must come within 5 s of cancel(). The cancel must
        // not wait out a network timeout.
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(ended.first().first().value<MailResult::Outcome>(), MailResult::Outcome::Cancelled);
        QCOMPARE(status.last().first().toString(), mailtext::Cancelled);
        // A cancel ends the sending silently, with no dialog, only the Cancelled status.
        QVERIFY(s->fakes.dialogs.log().isEmpty());
        QVERIFY(!s->flow->busy());
    }

    // The page closing while a mail is on its way stops it; nothing is left running.
    void closingWhileSending()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto s = setup(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        QVERIFY(s->flow->send(draft()));
        // waitForNewConnection(0) polls without blocking. The loop ends once the flow's connection
        // has reached the silent server.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections() || silent.waitForNewConnection(0), 10000);
        QElapsedTimer clock;
        clock.start();
        // Destroying the flow mid-send must return within 5 s and leave nothing running.
        s->flow.reset();
        QVERIFY(clock.elapsed() < 5000);
    }
};

KERBO_TEST(MailSendTest)
#include "tst_mailsend.moc"
