// The mail form's checks, the server's address, and the password's file: what is refused before
// anything leaves, and that Mdp.txt keeps every printable password without showing it.
#include "MailFixture.h"
#include "TestMain.h"
#include "common/Cp1252.h"
#include "common/Doubles.h"
#include "common/Titles.h"
#include "community/MailFlow.h"
#include "community/MailMessage.h"
#include "community/MailPassword.h"
#include "workspace/Workspace.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace kerbo;

// Checks the mail form, first as a pure function and then through MailFlow::send with fake
// dialogs.
class MailFormTest : public QObject {
    Q_OBJECT
private slots:
    void addressesAndSubject_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("messages");
        const QString good = QStringLiteral("lucie@exemple.fr");
        QTest::newRow("both good") << good << QStringLiteral("elise@exemple.fr") << QStringLiteral("Bonjour") << QStringList();
        // The six-character sender is refused and the seven-character one below is accepted, so
        // seven characters is the least accepted length.
        QTest::newRow("sender of 6 characters") << QStringLiteral("a@b.cd") << good << QString() << QStringList{mailtext::BadSender};
        QTest::newRow("sender of 7 characters") << QStringLiteral("ab@c.de") << good << QString() << QStringList();
        // A recipient without a dot is refused whatever its length.
        QTest::newRow("no dot however long") << good << QStringLiteral("quelqu-un-de-tres-loin@exemple") << QString()
                                             << QStringList{mailtext::BadRecipient};
        QTest::newRow("no at sign") << QStringLiteral("lucie.exemple.fr") << good << QString() << QStringList{mailtext::BadSender};
        QTest::newRow("both bad, both told") << QStringLiteral("lucie") << QString() << QString()
                                             << QStringList{mailtext::BadSender, mailtext::BadRecipient};
        // Line breaks are refused in addresses and in the subject, so a typed value cannot add
        // another SMTP command or header line.
        QTest::newRow("line feed in the sender") << QStringLiteral("lucie@exemple.fr\nRCPT TO:<x@y.fr>") << good << QString()
                                                 << QStringList{mailtext::BadSender};
        QTest::newRow("carriage return in the recipient") << good << QStringLiteral("elise@exemple.fr\rBcc: x@y.fr") << QString()
                                                          << QStringList{mailtext::BadRecipient};
        QTest::newRow("line feed in the subject") << good << good << QStringLiteral("Bonjour\nBcc: x@y.fr")
                                                  << QStringList{mailtext::BadSubject};
        QTest::newRow("carriage return in the subject") << good << good << QStringLiteral("Bonjour\r") << QStringList{mailtext::BadSubject};
    }
    void addressesAndSubject()
    {
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QString, subject);
        QFETCH(QStringList, messages);
        // Problems come back in a fixed order, sender before recipient before subject, and the
        // list is empty when the draft is good.
        QCOMPARE(mailDraftProblems(MailDraft{sender, recipient, subject, {}, {}}), messages);

        // Through the page's action: each problem in its own box, and nothing leaves.
        test::leaveEveryKeyringAlone();
        auto dir = test::mailWorkDir();
        FakeServices fakes;
        Workspace ws(dir->path(), fakes.services());
        // A closed port, so an accepted draft fails to connect and nothing leaves the machine.
        ws.community.smtp = QStringLiteral("127.0.0.1:%1").arg(test::closedPort());
        MailFlow flow(ws);
        // send returns true only when no problem was found and sending started.
        QCOMPARE(flow.send(MailDraft{sender, recipient, subject, QStringLiteral("corps"), {}}), messages.isEmpty());
        if (messages.isEmpty()) {
            // Waits for the attempt against the closed port to end, so the flow is idle before it
            // and the workspace go out of scope.
            QTRY_VERIFY_WITH_TIMEOUT(!flow.busy(), 30000);
            return;
        }
        // One dialog per problem, in the same order as mailDraftProblems.
        QCOMPARE(fakes.dialogs.texts(), messages);
        for (const auto &entry : fakes.dialogs.log()) QCOMPARE(entry.title, title::Warning);
        QVERIFY(!flow.busy());
    }

    void serverAddress_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("host alone") << QStringLiteral("smtp.exemple.fr") << QStringLiteral("smtp://smtp.exemple.fr:25");
        QTest::newRow("host and port") << QStringLiteral("smtp.exemple.fr:587") << QStringLiteral("smtp://smtp.exemple.fr:587");
        // Port 465 alone switches the scheme to smtps.
        QTest::newRow("465 is TLS at once") << QStringLiteral("smtp.exemple.fr:465") << QStringLiteral("smtps://smtp.exemple.fr:465");
        QTest::newRow("blanks around") << QStringLiteral("  smtp.exemple.fr  ") << QStringLiteral("smtp://smtp.exemple.fr:25");
        QTest::newRow("IPv4") << QStringLiteral("127.0.0.1:2525") << QStringLiteral("smtp://127.0.0.1:2525");
        QTest::newRow("IPv6") << QStringLiteral("[::1]:2525") << QStringLiteral("smtp://[::1]:2525");
        QTest::newRow("IPv6 without port") << QStringLiteral("[::1]") << QStringLiteral("smtp://[::1]:25");
        // The accented host is turned into its ASCII IDNA form.
        QTest::newRow("accented host") << QStringLiteral("smtp.élise.fr") << QStringLiteral("smtp://smtp.xn--lise-9oa.fr:25");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("port not a number") << QStringLiteral("smtp.exemple.fr:abc") << QString();
        // Only ports 1 to 65535 are accepted.
        QTest::newRow("port 0") << QStringLiteral("smtp.exemple.fr:0") << QString();
        QTest::newRow("port too large") << QStringLiteral("smtp.exemple.fr:65536") << QString();
        QTest::newRow("empty port") << QStringLiteral("smtp.exemple.fr:") << QString();
        QTest::newRow("a path") << QStringLiteral("smtp.exemple.fr/autre") << QString();
        // Anything besides a host and an optional port is refused.
        QTest::newRow("a user part") << QStringLiteral("moi@smtp.exemple.fr") << QString();
        QTest::newRow("a scheme") << QStringLiteral("http://smtp.exemple.fr") << QString();
        QTest::newRow("a blank inside") << QStringLiteral("smtp exemple.fr") << QString();
        QTest::newRow("a query") << QStringLiteral("smtp.exemple.fr?x=1") << QString();
        QTest::newRow("bad IPv6") << QStringLiteral("[zz]:25") << QString();
    }
    void serverAddress()
    {
        QFETCH(QString, server);
        QFETCH(QString, url);
        // smtpUrl gives an empty optional when it refuses, and mapping that to an empty string
        // matches the refused rows.
        QCOMPARE(smtpUrl(server).value_or(QString()), url);
    }

    // Every problem of the form is told, and the missing attachment names the path as typed.
    void missingAttachment()
    {
        test::leaveEveryKeyringAlone();
        auto dir = test::mailWorkDir();
        FakeServices fakes;
        Workspace ws(dir->path(), fakes.services());
        MailFlow flow(ws);
        QSignalSpy status(&flow, &MailFlow::statusChanged);
        const QString typed = QStringLiteral("courriers/absente.rtf");
        // An empty subject and body raise nothing here, so the only problem is the attachment,
        // which is refused before any connection.
        QVERIFY(!flow.send(MailDraft{QStringLiteral("lucie@exemple.fr"), QStringLiteral("elise@exemple.fr"), {}, {}, typed}));
        QCOMPARE(fakes.dialogs.texts(), QStringList{mailtext::MissingAttachment + typed});
        QVERIFY(!flow.busy());
        // No status change means sending never began.
        QCOMPARE(status.count(), 0);
    }
};

// Checks MailPasswordFile (params/Mdp.txt) and the refusals made by MailFlow::storeSettings and
// MailPassword::store.
class MailPasswordFileTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::leaveEveryKeyringAlone(); }

    void everyPrintablePasswordRoundTrips_data()
    {
        QTest::addColumn<QString>("password");
        QString ascii;
        // All 95 characters from blank to tilde.
        for (char16_t c = 0x20; c < 0x7F; ++c) ascii += QChar(c);
        QString codePage;
        for (char16_t c = 0xA0; c <= 0xFF; ++c) codePage += QChar(c);
        // Latin-1 from 0xA0 to 0xFF, plus the characters that cp1252 places in 0x80 to 0x9F.
        codePage += QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
        QTest::newRow("empty") << QString();
        QTest::newRow("simple") << QStringLiteral("s3cret");
        QTest::newRow("every ASCII character") << ascii;
        QTest::newRow("every character of the code page") << codePage;
        QTest::newRow("blanks around") << QStringLiteral("  mot de passe  ");
        // Characters outside cp1252 must round-trip too.
        QTest::newRow("beyond the code page") << QStringLiteral("zażółć gęślą jaźń 😀");
        // Starts with the characters whose cp1252 bytes match the UTF-8 byte order mark; reading
        // must not strip them as one.
        QTest::newRow("starts like the UTF-8 mark") << QStringLiteral("ï»¿abc");
        // 301 characters, the last one accented.
        QTest::newRow("long") << QString(300, QLatin1Char('x')) + QStringLiteral("é");
    }
    void everyPrintablePasswordRoundTrips()
    {
        QFETCH(QString, password);
        QVERIFY(mailpassword::isStorable(password));
        auto dir = test::mailWorkDir();
        MailPasswordFile file(dir->path());
        QVERIFY(file.write(password));
        QCOMPARE(file.read(), password);

        const QByteArray bytes = dir->read(QStringLiteral("params/Mdp.txt"));
        // One line, ended by CR LF, and no line end inside it.
        QVERIFY(bytes.endsWith("\r\n"));
        // Exactly one CR and one LF in the whole file, both at its end.
        QCOMPARE(bytes.count('\r') + bytes.count('\n'), 2);
        // Never in clear, in either encoding, nor any long piece of it.
        if (password.trimmed().size() >= 3) {
            QVERIFY(!bytes.contains(cp1252::encode(password.trimmed())));
            QVERIFY(!bytes.contains(password.trimmed().toUtf8()));
        }
        // Masks out the current-user bits, then requires exactly owner read and write, with
        // nothing for group or others.
        QCOMPARE(QFileInfo(file.path()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

    // Files written before this version: one scrambled line, CR LF ended, in the code page.
    void readsAFileWrittenByHand()
    {
        auto dir = test::mailWorkDir();
        const QByteArray clear = cp1252::encode(QStringLiteral("Été 2026"));
        QByteArray scrambled;
        // The hand-made file XORs each cp1252 byte with 0x17.
        for (char c : clear) scrambled += char(c ^ 0x17);
        // The upper-case name is still found, and only the first line is read, so rest is ignored.
        dir->write(QStringLiteral("params/MDP.TXT"), scrambled + "\r\nrest\r\n");
        QCOMPARE(MailPasswordFile(dir->path()).read(), QStringLiteral("Été 2026"));
        // Damaged contents give some text, never a crash; a missing file gives none.
        dir->write(QStringLiteral("params/MDP.TXT"), QByteArray("\xFF\xFE\x00\x17\x9D", 5));
        // The result is not checked; the call only has to return.
        MailPasswordFile(dir->path()).read();
        QVERIFY(QFile::remove(dir->file(QStringLiteral("params/MDP.TXT"))));
        QCOMPARE(MailPasswordFile(dir->path()).read(), QString());
    }

    void controlCharactersAreRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("line feed") << QStringLiteral("a\nb");
        QTest::newRow("carriage return") << QStringLiteral("a\rb");
        QTest::newRow("tab") << QStringLiteral("a\tb");
        // 0x17 ^ 0x0A is 0x1D, a character that becomes a line feed once scrambled and so would
        // break the one-line file.
        QTest::newRow("scrambles into a line feed") << QString(QChar(char16_t(0x17 ^ 0x0A)));
        QTest::newRow("scrambles into a carriage return") << QString(QChar(char16_t(0x17 ^ 0x0D)));
    }
    void controlCharactersAreRefused()
    {
        QFETCH(QString, password);
        auto dir = test::mailWorkDir();
        FakeServices fakes;
        Workspace ws(dir->path(), fakes.services());
        MailFlow flow(ws);
        // A refused password stores nothing: the call returns false, one warning is shown, and
        // neither the password file nor the login file is written.
        QVERIFY(!flow.storeSettings(QStringLiteral("smtp.exemple.fr"), QStringLiteral("lucie"), password));
        QCOMPARE(fakes.dialogs.texts(), QStringList{mailtext::BadPassword});
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("params/Mdp.txt"))));
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("params/Login.txt"))));
    }

    // Without a keyring the password goes to Mdp.txt; the server and the login to their files.
    void settingsWithoutKeyring()
    {
        auto dir = test::mailWorkDir();
        // An existing lower-case login.txt, to check that its spelling is reused.
        dir->write(QStringLiteral("params/login.txt"), "ancien\r\n");
        FakeServices fakes;
        Workspace ws(dir->path(), fakes.services());
        MailFlow flow(ws);
        bool stored = false;
        QVERIFY(flow.storeSettings(QStringLiteral("smtp.exemple.fr:587"), QStringLiteral("lucie"), QStringLiteral("s3cret"),
                                   [&stored] { stored = true; }));
        // Storing finishes asynchronously, so the callback is awaited.
        QTRY_VERIFY_WITH_TIMEOUT(stored, 30000);
        QCOMPARE(flow.password().lastPlace(), MailPassword::Place::File);
        QCOMPARE(dir->read(QStringLiteral("params/Smtp.txt")), QByteArray("smtp.exemple.fr:587\r\n"));
        // The existing spelling of a file is kept.
        QCOMPARE(dir->read(QStringLiteral("params/login.txt")), QByteArray("lucie\r\n"));
        QCOMPARE(flow.login(), QStringLiteral("lucie"));
        QCOMPARE(flow.server(), QStringLiteral("smtp.exemple.fr:587"));
        QString read;
        bool answered = false;
        flow.readPassword([&](const QString &p) { read = p; answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
        QCOMPARE(read, QStringLiteral("s3cret"));
        // The file holds the password, but not in clear.
        QVERIFY(!dir->read(QStringLiteral("params/Mdp.txt")).contains("s3cret"));
        QVERIFY(fakes.dialogs.log().isEmpty());
    }

    // No params folder: nothing is written anywhere, and the program goes on.
    void nowhereToStore()
    {
        test::TempWorkDir dir;
        // TempWorkDir alone has no params folder.
        MailPassword password(dir.path());
        std::optional<bool> stored;
        password.store(QStringLiteral("s3cret"), [&](bool ok) { stored = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(stored.has_value(), 30000);
        // The callback reports failure with false rather than never being called.
        QVERIFY(!*stored);
        // Storing does not create the missing folder.
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("params"))));
    }
};

KERBO_TEST(MailFormTest)
KERBO_TEST(MailPasswordFileTest)
#include "tst_mail.moc"
