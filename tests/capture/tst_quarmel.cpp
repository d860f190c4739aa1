/*
 * Checks the Quarmel sheet reader on a captured offer text. isCompleteQuarmelSheet decides whether
 * a list of lines counts as a whole sheet, quarmelName reads the product name from the first line,
 * and parseQuarmelSheet turns the lines into a SheetRow. Every case starts from the same fixture
 * and replaces single lines by index through fixtureWith, so each data row isolates one rule of
 * the reader. Expected values are pairs of field name and value handed to test::compareFields, and
 * a data row lists only the fields its change affects.
 */
#include "CaptureFixtures.h"
#include "TestMain.h"
#include "capture/QuarmelSheet.h"

#include <QRandomGenerator>

using namespace kerbo;
using Fields = QList<QPair<QString, QVariant>>;
// Registering Fields as a metatype lets it be a QTest data column and be read back with QFETCH in
// fields().
Q_DECLARE_METATYPE(Fields)

namespace {

// The fixture is read again on each call, so every case edits its own copy and no change leaks
// into the next row.
QStringList fixture() { return test::captureFixtureLines(QStringLiteral("quarmel_offer.txt")); }

// Each pair is a zero-based line index and the text that replaces that line.
QStringList fixtureWith(const QList<QPair<int, QString>> &changes)
{
    QStringList lines = fixture();
    // QStringList::operator[] does not grow the list, so every index must already exist in the
    // fixture.
    for (const auto &[k, text] : changes) lines[k] = text;
    return lines;
}

const QString kModalites = QStringLiteral("Modalités de l'offre :   "); // the list starts at the 26th character

// Passed to isCompleteQuarmelSheet as the reference day, so acceptance does not depend on the
// clock of the machine running the tests.
const QDate kToday(2026, 12, 13);

} // namespace

class TestQuarmelSheet : public QObject {
    Q_OBJECT

private slots:
    void offerFieldForField()
    {
        const QStringList lines = fixture();
        QVERIFY(isCompleteQuarmelSheet(lines, kToday));
        QCOMPARE(quarmelName(lines), QStringLiteral("Gel douche Fraîcheur"));
        // The context's piece "RIP" becomes Piece1 as "- RIP", which pushes the fixture's own
        // items to Piece2 and Piece3, and its 2 comes back as Reste.
        SheetContext c = test::sheetContext(quarmelName(lines), QStringLiteral("RIP"), 2);
        // A fixed seed keeps NumProduit reproducible, and rowCount 4 sets the band the number is
        // drawn from.
        QRandomGenerator random(7);
        c.random = &random;
        c.rowCount = 4;
        const SheetRow row = parseQuarmelSheet(lines, c);
        test::compareFields(row, Fields{
            {"NomProduit", QStringLiteral("Gel douche Fraîcheur")}, {"Reste", 2}, {"Interet", 10}, {"Adresse6", QString()},
            {"DateLimite", QDate(2027, 12, 31)}, {"TyOffre", QStringLiteral("SOR")}, {"Offre1", QStringLiteral("Satisfait ou remboursé")},
            {"Cree", QStringLiteral("Fiche créé le : 13/12/2026")},
            {"Preuve", QStringLiteral("Preuve d'achat spécifique indispensable")},
            {"GencodDefaut", QStringLiteral("3 017 620 422 003")}, {"Gencod1", QStringLiteral("3 017 620 422 003")},
            {"Adresse1", QStringLiteral("GEL DOUCHE SATISFAIT OU REMBOURSE")}, {"Adresse2", QStringLiteral("CS 60010 13591 AIX EN PROVENCE")},
            {"Enseigne", QStringLiteral("Carrefour, Auchan")}, {"Timbre", QStringLiteral("Timbre remboursé sur demande")},
            {"PrixEuro", 12.5}, {"PrixFranc", QStringLiteral("82,00")},
            {"Piece1", QStringLiteral("- RIP")}, {"Piece2", QStringLiteral("- ticket de caisse")}, {"Piece3", QStringLiteral("- code-barre")},
            {"Piece4", QVariant()}, {"Piece5", QVariant()}, {"Rayon", QStringLiteral("rayon")},
            // line 5 from position 41 + 32 + 5, then the "Info +" line without its trailing blanks
            {"Remarques", QStringLiteral("ant le 31/12/2027 en magasin participant.\nInfo + : offre limitée à une par foyer")}});
        // NumProduit is kQuarmelPrefix followed by digits; mid(2) drops the two-character prefix
        // before the range check.
        const QString number = row.text(SheetField::NumProduit);
        QVERIFY2(number.startsWith(kQuarmelPrefix), qPrintable(number));
        const int n = number.mid(2).toInt();
        // With rowCount 4 the number falls between 4099 and 4998; tst_sheetwriter shows three
        // existing rows giving 3099 to 3998.
        QVERIFY2(n >= 4099 && n <= 4998, qPrintable(number));
    }

    // The rows bound the sheet length and probe the first line and the line at index 11: 15 lines
    // pass and 16 fail, 5 lines pass and 4 fail.
    void selection_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("accepted");
        QStringList sixteen = fixture();
        while (sixteen.size() < 16) sixteen.insert(3, QStringLiteral("ligne"));
        QTest::newRow("16 lines") << sixteen << false;
        QStringList fifteen = sixteen;
        fifteen.removeAt(3);
        QTest::newRow("15 lines") << fifteen << true;
        QTest::newRow("4 lines") << QStringList{fixture()[0], "a", "Fin (P).", "x"} << false;
        QTest::newRow("5 lines") << QStringList{fixture()[0], "a", "b", "Fin (P).", "x"} << true;
        // An empty first line is refused even though every other line of the fixture is intact.
        QTest::newRow("empty line 0") << fixtureWith({{0, QString()}}) << false;
        // The date here lies before kToday and is still accepted, so a past date is no reason to
        // refuse.
        QTest::newRow("two characters ignored") << fixtureWith({{0, "Gel douche (jusqu'au 31/12/2008)."}}) << true;
        // Compare with "day zero": an explicit 30/12/1899 is refused, while "date non specifiee"
        // passes and namesAndDates shows it stored as that same date.
        QTest::newRow("date not specified") << fixtureWith({{0, "Gel douche (date non specifiee)."}}) << true;
        QTest::newRow("day zero") << fixtureWith({{0, "Gel douche (jusqu'au 30/12/1899)."}}) << false;
        // 31 February is no calendar date, so the line is refused.
        QTest::newRow("no date") << fixtureWith({{0, "Gel douche (jusqu'au 31/02/2008)."}}) << false;
        // The line at index 11 passes when it holds a price, a "P" or a closing full stop; plain
        // text and a lone ")" fail.
        QTest::newRow("price before the last line") << fixtureWith({{11, "Prix : 3,20€."}}) << true;
        QTest::newRow("P before the last line") << fixtureWith({{11, "(voir P)"}}) << true;
        QTest::newRow("dot before the last line") << fixtureWith({{11, "Fin.."}}) << true;
        QTest::newRow("other character before the last") << fixtureWith({{11, "Fin de l'offre"}}) << false;
        QTest::newRow("one-character line before the last") << fixtureWith({{11, ")"}}) << false;
    }
    void selection()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, accepted);
        // Each data row must reproduce exactly the accepted flag it was given.
        QCOMPARE(isCompleteQuarmelSheet(lines, kToday), accepted);
    }

    void namesAndDates()
    {
        // With a "(" the name is the text before it, without the trailing blank; in the next case
        // the 25-character line loses its last 10 characters, leaving "  Shampooing 31", whose
        // leading blanks are then trimmed.
        QCOMPARE(quarmelName({QStringLiteral("Gel douche (jusqu'au 31/12/2008).")}), QStringLiteral("Gel douche"));
        // without "(" the last 10 characters go
        QCOMPARE(quarmelName({QStringLiteral("  Shampooing 31/12/2008).")}), QStringLiteral("Shampooing 31"));
        const SheetRow unspecified = parseQuarmelSheet(fixtureWith({{0, "Gel douche (date non specifiee)."}}), test::sheetContext("G"));
        // "date non specifiee" on the first line is stored as 30/12/1899 in DateLimite.
        QCOMPARE(unspecified.value(SheetField::DateLimite).toDate(), QDate(1899, 12, 30));
    }

    void fields_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Fields>("expected");
        // Items on the Modalités line are split at ", " and each is stored with a "- " prefix, in
        // order from Piece1 to Piece4.
        QTest::newRow("four items") << fixtureWith({{7, kModalites + "ticket de caisse, RIB, code-barre, facture"}})
            << Fields{{"Piece1", QStringLiteral("- ticket de caisse")}, {"Piece2", QStringLiteral("- RIB")},
                      {"Piece3", QStringLiteral("- code-barre")}, {"Piece4", QStringLiteral("- facture")}};
        // A trailing full stop on the last item is dropped, and with only three items Piece4 stays
        // unset.
        QTest::newRow("RIB ended by a full stop is not replaced") << fixtureWith({{7, kModalites + "ticket, code, RIB postal."}})
            << Fields{{"Piece3", QStringLiteral("- RIB postal")}, {"Piece4", QVariant()}};
        QTest::newRow("fourth item ended by a full stop") << fixtureWith({{7, kModalites + "a, b, c, RIB postal."}})
            << Fields{{"Piece4", QStringLiteral("- RIB postal")}};
        // A single item keeps its full stop, and the empty slots Piece2 to Piece4 are set to a
        // bare "- " rather than left unset.
        QTest::newRow("one item") << fixtureWith({{7, kModalites + "ticket."}})
            << Fields{{"Piece1", QStringLiteral("- ticket.")}, {"Piece2", QStringLiteral("- ")}, {"Piece3", QStringLiteral("- ")},
                      {"Piece4", QStringLiteral("- ")}};
        QTest::newRow("no Modalités line") << fixtureWith({{7, "Conditions"}})
            << Fields{{"Piece1", QStringLiteral("- ")}, {"Piece4", QStringLiteral("- ")}};
        // A decimal point instead of a comma is not read as a price: PrixEuro stays unset and
        // PrixFranc falls back to "0,00".
        QTest::newRow("price with a point") << fixtureWith({{6, "Prix : 2.50€"}})
            << Fields{{"PrixEuro", QVariant()}, {"PrixFranc", QStringLiteral("0,00")}};
        QTest::newRow("price with blanks") << fixtureWith({{6, "Prix :  2,5€   "}})
            << Fields{{"PrixEuro", 2.5}, {"PrixFranc", QStringLiteral("16,40")}};
        // Only the blanks differ from the row before, yet the price is refused, so the reading
        // depends on where the characters sit in the line.
        QTest::newRow("five characters that are no number") << fixtureWith({{6, "Prix : 2,5€"}})
            << Fields{{"PrixEuro", QVariant()}, {"PrixFranc", QStringLiteral("0,00")}};
        QTest::newRow("price of 100 euros or more is read whole") << fixtureWith({{6, "Prix : 149,99€"}})
            << Fields{{"PrixEuro", 149.99}, {"PrixFranc", QStringLiteral("983,93")}};
        // The franc text is cut to seven characters, so a value with five whole digits keeps a
        // single decimal.
        QTest::newRow("franc text cut to 7") << fixtureWith({{6, "Prix : 1881,96€"}})
            << Fields{{"PrixEuro", 1881.96}, {"PrixFranc", QStringLiteral("12345,6")}};
        QTest::newRow("stamp not specified wins") << fixtureWith({{10, "Timbre non remboursé, montant non précisé"}})
            << Fields{{"Timbre", QStringLiteral("Timbre non précisé")}, {"Remarques", QStringLiteral("ant le 31/12/2027 en magasin participant.")}};
        QTest::newRow("collector") << fixtureWith({{1, "Offre collector"}, {5, "Preuve d'achat spécifique non nécessaire"}})
            << Fields{{"TyOffre", QStringLiteral("COL")}, {"Offre1", QStringLiteral("collector")},
                      {"Preuve", QStringLiteral("Preuve d'achat spécifique non nécessaire")}, {"Remarques", QStringLiteral("Info + : offre limitée à une par foyer")}};
        // With two offer markers on one line, the later one sets both TyOffre and Offre1.
        QTest::newRow("achat reduit, last marker wins") << fixtureWith({{5, "1er achat remboursé puis achat reduit"}})
            << Fields{{"TyOffre", QStringLiteral("PAR")}, {"Offre1", QStringLiteral("achat reduit")}};
        QTest::newRow("without accent") << fixtureWith({{1, "Satisfait ou rembourse"}, {5, "rien"}})
            << Fields{{"TyOffre", QStringLiteral("SOR")}, {"Offre1", QStringLiteral("Satisfait ou remboursé")}, {"Preuve", QVariant()}};
        // Without a barcode line Gencod stays unset, the address fields become empty text, and a
        // line without the shops phrase leaves Enseigne unset.
        QTest::newRow("no barcode, no address, no shops")
            << fixtureWith({{2, "Référence"}, {3, "Service"}, {8, "Chez nous"}})
            << Fields{{"GencodDefaut", QVariant()}, {"Adresse1", QString()}, {"Adresse2", QString()}, {"Enseigne", QVariant()}};
        // The shops phrase with nothing after its colon gives empty text, not an unset field.
        QTest::newRow("short shops line") << fixtureWith({{8, "Vous trouverez peut-être ce produit chez : "}})
            << Fields{{"Enseigne", QString()}};
    }
    void fields()
    {
        QFETCH(QStringList, lines);
        QFETCH(Fields, expected);
        // The context carries only a name, so Piece1 holds the fixture's first item and no context
        // piece.
        test::compareFields(parseQuarmelSheet(lines, test::sheetContext(QStringLiteral("G"))), expected);
    }
};

KERBO_TEST(TestQuarmelSheet)
#include "tst_quarmel.moc"
