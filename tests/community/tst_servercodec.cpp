/*
 * Checks the server codec functions against bytes written by hand: form bodies are percent-escaped
 * in a single-byte code page and read back, replies are unwrapped from their marks and stripped of
 * tags, presence replies are grouped into users, pseudos are checked and department codes are
 * normalised. Each pair of slots is a Qt data-driven test. The `_data` slot declares the columns
 * and rows, and the slot of the same name fetches one row and compares one call's result with it.
 * No state is shared between slots.
 */
#include "TestMain.h"
#include "community/Identity.h"
#include "community/Presence.h"
#include "community/ServerCodec.h"

#include <QTest>

using namespace kerbo;
using namespace kerbo::server;

// The bytes of requests and replies, against bytes written by hand.
class TestServerCodec : public QObject {
    Q_OBJECT

private slots:
    // Every byte other than a letter or digit is escaped: '-' becomes %2D, '@' %40, '.' %2E and a
    // blank %20. The é becomes the single byte %E9, not a UTF-8 pair.
    void bodies_data()
    {
        QTest::addColumn<FormFields>("fields");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("accented e-mail") << FormFields{{"email", QString::fromUtf8("élise@exemple.fr")}}
                                         << QByteArray("email=%E9lise%40exemple%2Efr");
        QTest::newRow("order kept, blanks and dashes")
            << FormFields{{"pseudo", "Jean-Luc"}, {"dept", "07"}, {"email", "no mail"}, {"ident", "KerboConnect2101"}}
            << QByteArray("pseudo=Jean%2DLuc&dept=07&email=no%20mail&ident=KerboConnect2101");
        // Names and values are trimmed. A field whose name is empty after trimming is dropped
        // whole, while an empty value still gives "dept=".
        QTest::newRow("trimmed, empty name skipped, empty value kept")
            << FormFields{{" pseudo ", "  Lucie  "}, {"", "x"}, {"dept", ""}} << QByteArray("pseudo=Lucie&dept=");
        QTest::newRow("euro and bullet are their Windows-1252 bytes")
            << FormFields{{"nomproduit", QString::fromUtf8("Café 2€ •")}} << QByteArray("nomproduit=Caf%E9%202%80%20%95");
        // A character the code page cannot hold is sent as a question mark, escaped as %3F.
        QTest::newRow("outside the code page") << FormFields{{"n", QString::fromUtf8("日")}} << QByteArray("n=%3F");
        // No fields give an empty body, with no separator at all.
        QTest::newRow("no field") << FormFields{} << QByteArray();
    }
    void bodies()
    {
        QFETCH(FormFields, fields);
        QFETCH(QByteArray, body);
        QCOMPARE(encodeFormBody(fields), body);
    }

    void bodiesReadBack()
    {
        const FormFields fields{{"pseudo", "Lucie"}, {"email", QString::fromUtf8("élise@exemple.fr")}, {"dept", ""},
                                {"nomproduit", QString::fromUtf8("Yaourts 4×125 g <b>")}};
        // Decoding an encoded body gives back the same fields in the same order, including the
        // empty value and the characters that look like markup.
        QCOMPARE(decodeFormBody(encodeFormBody(fields)), fields);
        // What a browser sends, and what nobody should: kept as it stands.
        QCOMPARE(decodeFormBody("a=b+c&d&e=%zz%4"),
                 (FormFields{{"a", "b c"}, {"d", ""}, {"e", "%zz%4"}}));
        // With a name repeated, formValue returns the first occurrence's value.
        QCOMPARE(formValue(decodeFormBody("x=1&y=2&x=3"), "x"), QStringLiteral("1"));
    }

    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString url = QStringLiteral("http://h/x.php");
        // The text kept runs from the opening three-byte mark, bullet byte and blank to the next
        // three-byte mark. Each br tag, whatever its case or closing form, becomes CRLF.
        QTest::newRow("marked success, lines")
            << 200 << QByteArray("<html>\xB7\xA4\xB7\x95 2<br>Lucie<BR/>07<Br />no mail\xB7\xA4\xB7</html>")
            << QStringLiteral("2\r\nLucie\r\n07\r\nno mail") << QString();
        QTest::newRow("empty success") << 200 << QByteArray("\xB7\xA4\xB7\x95 \xB7\xA4\xB7") << QString() << QString();
        // Without a closing mark, the text runs to the end of the body.
        QTest::newRow("no second mark: to the end") << 200 << QByteArray("x\xB7\xA4\xB7\x95 210105") << QStringLiteral("210105")
                                                   << QString();
        // With no opening mark the whole body is read, and a leading bullet byte and blank still
        // count as success.
        QTest::newRow("no mark: the whole body") << 200 << QByteArray("\x95 210105") << QStringLiteral("210105") << QString();
        // Text that lacks the bullet is a failure, so the same text is also reported as the error.
        QTest::newRow("unmarked failure") << 200 << QByteArray("\xB7\xA4\xB7" "Application non reconnue.\xB7\xA4\xB7")
                                          << QStringLiteral("Application non reconnue.")
                                          << QStringLiteral("Application non reconnue.");
        // Tags are removed with their attributes, but entities such as &amp; are left undecoded.
        // Bytes are read in the same single-byte code page as the bodies, which is why é appears
        // in the expected text.
        QTest::newRow("other tags vanish, entities stay")
            << 200 << QByteArray("<p class=\"a\">\x95 <b>caf\xE9</b> &amp; th\xE9</p>") << QString::fromUtf8("café &amp; thé")
            << QString();
        // A '<' that is never closed is kept as text rather than taken as the start of a tag.
        QTest::newRow("an open tag is text") << 200 << QByteArray("\x95 a<b") << QStringLiteral("a<b") << QString();
        // The bullet only marks success when a blank follows it. Here it stays in the text and the
        // reply is a failure.
        QTest::newRow("bullet without blank fails") << 200 << QByteArray("\x95x") << QString::fromUtf8("•x")
                                                    << QString::fromUtf8("•x");
        // A body that is empty once its tags are stripped gives the "no data" error and no text.
        QTest::newRow("only tags: nothing came") << 200 << QByteArray("<html></html>") << QString()
                                                 << QStringLiteral("Aucune donnée réceptionnée.");
        // A 404 gives the not-found message with the URL after a CR. The body is ignored and the
        // text stays empty.
        QTest::newRow("404") << 404 << QByteArray("\x95 1") << QString() << QStringLiteral("Serveur introuvable :\rhttp://h/x.php");
        // Any other non-200 status, with or without a body, gives the abandoned message.
        QTest::newRow("500") << 500 << QByteArray("\x95 1") << QString() << QStringLiteral("Requête abandonnée.");
        QTest::newRow("401") << 401 << QByteArray() << QString() << QStringLiteral("Requête abandonnée.");
        QTest::newRow("empty body") << 200 << QByteArray() << QString() << QStringLiteral("Aucune donnée réceptionnée.");
    }
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, error);
        // The URL passed here is the one the 404 row expects to see inside its message.
        const ReplyText r = readReply(status, body, QStringLiteral("http://h/x.php"));
        QCOMPARE(r.text, text);
        QCOMPARE(r.error, error);
    }

    void framedRepliesReadBack()
    {
        // frameReply joins the lines with br and wraps them in the marks. The bullet and blank are
        // put first only when the success flag is true.
        QCOMPARE(frameReply({"1", "Lucie"}, true), QByteArray("\xB7\xA4\xB7\x95 1<br>Lucie\xB7\xA4\xB7"));
        // Accented text comes back unchanged through frameReply and readReplyBody.
        const ReplyText ok = readReplyBody(frameReply({QString::fromUtf8("Crème brûlée")}, true));
        QCOMPARE(ok.text, QString::fromUtf8("Crème brûlée"));
        QVERIFY(ok.succeeded());
        // With the flag false the bullet is left out, so reading the body back reports failure.
        QVERIFY(!readReplyBody(frameReply({"Non."}, false)).succeeded());
    }

    // The first line is the count when it reads as a number. Each following group of four lines is
    // one user: the first three are joined by blanks into line(), and the fourth is the address.
    void presenceReplies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("count and one user") << "1\r\nLucie\r\n07\r\nno mail\r\n127.0.0.1" << "1"
                                            << QStringList{"Lucie 07 no mail"} << QStringList{"127.0.0.1"};
        // Every field is trimmed, and the count " 002 " is given back as the plain number "2".
        QTest::newRow("fields trimmed, count written plainly")
            << " 002 \r\n Lucie \r\n07\r\nl@x.fr \r\n 10.0.0.2 \r\nMarc\r\n13\r\nno mail\r\n10.0.0.3" << "2"
            << QStringList{"Lucie 07 l@x.fr", "Marc 13 no mail"} << QStringList{"10.0.0.2", "10.0.0.3"};
        // Five lines after the count make one full group of four, and the leftover fifth line is
        // dropped.
        QTest::newRow("five lines after the count: one user") << "3\nA1\nB\nC\nD\nE" << "3" << QStringList{"A1 B C"}
                                                             << QStringList{"D"};
        // When the first line is not a number, the count is absent and grouping starts on that
        // line.
        QTest::newRow("first line not a number: groups from it") << "Lucie\n07\nno mail\n127.0.0.1" << QString()
                                                                << QStringList{"Lucie 07 no mail"}
                                                                << QStringList{"127.0.0.1"};
        QTest::newRow("empty") << "" << QString() << QStringList{} << QStringList{};
    }
    void presenceReplies()
    {
        QFETCH(QString, text);
        QFETCH(QString, count);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, addresses);
        const PresenceReply r = readPresenceReply(text);
        // An absent count is compared as an empty string.
        QCOMPARE(r.count.value_or(QString()), count);
        QStringList gotLines, gotAddresses;
        for (const ConnectedUser &u : r.users) {
            gotLines << u.line();
            gotAddresses << u.address;
        }
        QCOMPARE(gotLines, lines);
        QCOMPARE(gotAddresses, addresses);
    }

    // Each kind of problem gives one message, with the length message before the character
    // message. The lengths 3 and 20 are both accepted, while 2 and 21 are refused.
    void pseudoTest_data()
    {
        QTest::addColumn<QString>("pseudo");
        QTest::addColumn<QStringList>("problems");
        const QString few = QStringLiteral("Votre pseudo doit contenir au moins 3 lettres !");
        const QString many = QStringLiteral("Votre pseudo doit être de 20 caractères maximum !");
        const QString invalid = QStringLiteral("Votre pseudo contient des caractères invalides !");
        // Letters, digits, dashes and apostrophes are all accepted.
        QTest::newRow("fine") << "Jean-Luc'7" << QStringList{};
        QTest::newRow("two valid") << "Lu" << QStringList{few};
        QTest::newRow("twenty") << QString(20, QLatin1Char('a')) << QStringList{};
        QTest::newRow("twenty-one") << QString(21, QLatin1Char('a')) << QStringList{many};
        // Several bad characters, accented letters among them, still give the invalid message only
        // once.
        QTest::newRow("one message for many bad characters") << "Lé é<b>" << QStringList{invalid};
        QTest::newRow("blank") << "Lu ce" << QStringList{invalid};
        // A name both too short and with a bad character gets both messages, in that order.
        QTest::newRow("short and bad") << "L<" << QStringList{few, invalid};
    }
    void pseudoTest()
    {
        QFETCH(QString, pseudo);
        QFETCH(QStringList, problems);
        QCOMPARE(pseudoProblems(pseudo), problems);
    }

    // Input is trimmed, and a single digit other than 0 gets a leading zero. "0", letters and
    // two-character codes are kept as typed, and a blank entry becomes empty.
    void departments_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("7") << " 7 " << "07";
        QTest::newRow("0 stays") << "0" << "0";
        QTest::newRow("letter stays") << "A" << "A";
        QTest::newRow("two digits") << "75" << "75";
        QTest::newRow("2A") << "2A" << "2A";
        QTest::newRow("empty") << "  " << "";
    }
    void departments()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(normalizeDepartment(typed), stored);
    }
};

KERBO_TEST(TestServerCodec)
#include "tst_servercodec.moc"
