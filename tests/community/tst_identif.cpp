/*
 * Tests how an address becomes a 12-character identifier and where that identifier is stored.
 * addressIdentif turns one address text into the identifier. sheetAddressText joins a sheet's
 * address lines, and sheetIdentif applies addressIdentif to that text. findOfferAddress picks the
 * address out of lines captured from a page. The last test runs in a temporary workspace prepared
 * with storeEverySheetIdentif, then checks which product rows get an identifier, that the table is
 * left browsing, and that a table without the Identifier field is not touched.
 */
#include "store/Fields.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "community/Identif.h"

#include <QTest>

using namespace kerbo;

class TestIdentif : public QObject {
    Q_OBJECT

    static void addSheet(Table &t, const QString &name, const QStringList &address)
    {
        t.append();
        t.setValue(field::ProductName, name);
        // Entry i goes to field address(i + 1). For example, {"", "abc"} leaves address 1 empty
        // and puts abc in address 2, which is the Deux row below.
        for (int i = 0; i < address.size(); ++i) t.setValue(field::address(i + 1), address[i]);
        t.post();
    }

private slots:
    void identifierOfAnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("identifier");
        // The empty row and the upper-case accents row both give 909090909090, so those accents
        // add nothing. The punctuation row gives the same identifier as plain abc, so punctuation
        // and blanks add nothing either.
        QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("909190929090");
        QTest::newRow("upper-case accents count nowhere") << QStringLiteral("ÉÈÀÇÔ") << QStringLiteral("909090909090");
        QTest::newRow("digits are summed") << QStringLiteral("75001") << QStringLiteral("139090909090");
        QTest::newRow("lower-case accents folded") << QStringLiteral("éèëêàâùûçîïô") << QStringLiteral("909794919090");
        QTest::newRow("ten and more stay") << QStringLiteral("eeeeeeeeee 99999999999") << QStringLiteral("999010909090");
        QTest::newRow("punctuation ignored") << QStringLiteral("a-b 'c' «%&°/\\\"”»") << QStringLiteral("909190929090");
        QTest::newRow("every class") << QStringLiteral("AEBFPaebfp") << QStringLiteral("909292929292");
        // A real address that mixes cases, accents, digits and blanks, which pins the whole
        // computation to one expected string.
        QTest::newRow("worked example") << QStringLiteral("Opération Biscuits au beurreCS 7001213102 ROUSSET CEDEX")
                                        << QStringLiteral("171296991092");
        QTest::newRow("empty") << QString() << QStringLiteral("909090909090");
    }
    void identifierOfAnAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, identifier);
        QCOMPARE(addressIdentif(address), identifier);
    }

    void addressOfASheet()
    {
        // An empty first line gives an empty identifier, even when the later lines are filled.
        QCOMPARE(sheetIdentif({QString(), QStringLiteral("abc"), QStringLiteral("def")}), QString());
        // Lines are joined with no separator and the result loses its outer blanks, but the blank
        // after A stays. A line starting with Gestionnaire is dropped here, where it is not the
        // first line.
        QCOMPARE(sheetAddressText({QStringLiteral(" A "), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Gestionnaire D"),
                               QStringLiteral("E ")}),
                 QStringLiteral("A BCE"));
        // As the first line, a Gestionnaire line is kept.
        QCOMPARE(sheetAddressText({QStringLiteral("Gestionnaire A"), QStringLiteral("B")}), QStringLiteral("Gestionnaire AB"));
        QCOMPARE(sheetIdentif({QStringLiteral("abc")}), QStringLiteral("909190929090"));
    }

    void addressOfACapturedText_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("address");
        const QStringList head{"Fiche", "Envoi de votre demande"};
        QTest::newRow("five lines") << head + QStringList{"A", "B", "C", "D", "E", "F"} << QStringLiteral("ABCDE");
        QTest::newRow("Gencod on line 3") << head + QStringList{"A", "B", "Gencod", "D", "E"} << QStringLiteral("AB");
        QTest::newRow("Gestionnaire on line 4") << head + QStringList{"A", "B", "C", "Gestionnaire", "E"} << QStringLiteral("ABC");
        QTest::newRow("Gencod on line 5") << head + QStringList{"A", "B", "C", "D", "Gencod"} << QStringLiteral("ABCD");
        QTest::newRow("fewer lines") << head + QStringList{"A"} << QStringLiteral("A");
        // With no line carrying the request marker, the result is empty.
        QTest::newRow("none") << QStringList{"Fiche", "Adresse", "A"} << QString();
        QTest::newRow("line 0 is not read") << QStringList{"votre demande", "A", "B"} << QString();
    }
    void addressOfACapturedText()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, address);
        QCOMPARE(findOfferAddress(lines), address);
    }

    void storedInTheSheetsAndUpgraded()
    {
        test::TempWorkDir dir;
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        prepareWorkspace(ws, storeEverySheetIdentif);
        Table &p = ws.produits();
        addSheet(p, QStringLiteral("Un"), {QStringLiteral("abc")});
        addSheet(p, QStringLiteral("Deux"), {QString(), QStringLiteral("abc")});
        storeSheetIdentif(p); // current: Deux, without Adresse1
        // Only the current row is written, and its empty first address line gives an empty
        // identifier.
        QCOMPARE(p.text(field::Identifier), QString());
        storeEverySheetIdentif(p);
        QStringList ids;
        for (p.first(); !p.eof(); p.next()) ids << p.text(field::ProductName) + QLatin1Char('=') + p.text(field::Identifier);
        // Deux comes back first even though Un was added first, and only Un gets the abc
        // identifier.
        QCOMPARE(ids, (QStringList{"Deux=", "Un=909190929090"}));
        // Walking and writing every row must not leave an edit open.
        QCOMPARE(p.state(), Table::State::Browse);

        // A table without the field is left alone.
        Table &p2 = ws.produits2();
        addSheet(p2, QStringLiteral("Trois"), {QStringLiteral("abc")});
        storeSheetIdentif(p2);
        QCOMPARE(p2.state(), Table::State::Browse);
        // The row keeps its address and no edit is left open.
        QCOMPARE(p2.text(field::address(1)), QStringLiteral("abc"));
    }
};

KERBO_TEST(TestIdentif)
#include "tst_identif.moc"
