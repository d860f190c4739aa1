/*
 * Checks parseMakerSheet, which turns the lines of a pasted maker's sheet and a sheet context into
 * a SheetRow of named fields and flags. It also checks the helpers around it: isMakerSheet, which
 * tests whether lines conform; the prepare functions, which put a creation-date header in front of
 * pasted text; and the name proposals taken from the lines or from a page's markup. Most cases
 * start from the shared worked example and change a few lines with workedWith. compareFields then
 * checks the fields each case lists. The data-driven sheetShapes pairs the changed lines with the
 * fields they should produce.
 */
#include "EdgeCases.h"
#include "TestMain.h"
#include "capture/MakerSheet.h"
#include "capture/OfferHelpers.h"

using namespace kerbo;
using Fields = QList<QPair<QString, QVariant>>;
// Registered so a list of field name and value pairs can be a QTest data column.
Q_DECLARE_METATYPE(Fields)

namespace {

using test::workedWith;
QStringList workedExample() { return test::workedExampleLines(); }

// Lines k to k+14, missing ones empty, as the remarks hold them.
QString fifteenFrom(const QStringList &lines, int k)
{
    QStringList r;
    // value() gives an empty string past the end, so the result always holds fifteen entries and
    // fourteen newlines. For example, a 25-line list read from 23 gives two real lines and
    // thirteen empty ones.
    for (int i = k; i < k + 15; ++i) r << lines.value(i);
    return r.join(QLatin1Char('\n'));
}

} // namespace

class TestMakerSheet : public QObject {
    Q_OBJECT

private slots:
    void workedExampleFieldForField()
    {
        // The context gives the product name and the kind of bank piece.
        const SheetRow row = parseMakerSheet(workedExample(), test::sheetContext(QStringLiteral("Biscuits au beurre"), QStringLiteral("RIP")));
        test::compareFields(row, test::workedExampleFields());
        // A regular sheet takes its product number from the order number and is not a bon plan.
        QVERIFY(row.numProduitFromNumOrdre);
        QVERIFY(!row.bonPlan);
    }

    void sheetShapes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Fields>("expected");

        // Line indices count from zero, so 3 is the fourth line of the worked example. Here each
        // marker alone sets the offer type: "satisfait et remboursé" gives ODR and "partielle"
        // gives PAR.
        QTest::newRow("satisfait et remboursé") << workedWith({{3, "Offre satisfait et remboursé"}})
            << Fields{{"TyOffre", QStringLiteral("ODR")}};
        QTest::newRow("partielle") << workedWith({{3, "Offre partielle"}}) << Fields{{"TyOffre", QStringLiteral("PAR")}};
        QTest::newRow("marker on line 4 only") << workedWith({{3, "Nouveauté"}, {4, "Voir produitOffre partielle Voir modalités"}})
            << Fields{{"Offre1", QStringLiteral("Offre partielle")}, {"TyOffre", QStringLiteral("PAR")},
                      {"Offre2", QStringLiteral("Dans la limite d'un remboursement par foyer")}};
        // With two markers on one line, the type follows the last one, and both offer lines are
        // expected as QVariant() rather than as an empty QString.
        QTest::newRow("two markers on line 3") << workedWith({{3, "Offre 1er achat remboursé, Offre partielle"}})
            << Fields{{"TyOffre", QStringLiteral("PAR")}, {"Offre1", QVariant()}, {"Offre2", QVariant()}};
        // The trailing " Voir modalités" is cut from the second offer line.
        QTest::newRow("second offer line with Voir modalités") << workedWith({{5, "Un par foyer Voir modalités"}})
            << Fields{{"Offre2", QStringLiteral("Un par foyer")}};
        // A dash item is a piece, not a second offer, so Offre2 is left empty.
        QTest::newRow("second offer line is a dash item") << workedWith({{5, "- deux produits"}})
            << Fields{{"Offre2", QString()}};
        // A second offer line that repeats the first is dropped.
        QTest::newRow("second offer line equal to the first") << workedWith({{3, "Offre partielle"}, {5, "Offre partielle"}})
            << Fields{{"Offre1", QStringLiteral("Offre partielle")}, {"Offre2", QString()}};
        // The line "- RIB ou RIP" is stored as Piece1 "- RIB".
        QTest::newRow("RIB piece with RIB kind") << workedWith({{7, "- RIB ou RIP"}})
            << Fields{{"Piece1", QStringLiteral("- RIB")}};

        // After the first nine lines come three more dash pieces, which fill Piece3 to Piece5. A
        // "Note" line follows, and the date line is still found within three lines of the last
        // piece. "01/07/2008" is read day first as 1 July 2008. The next line becomes Timbre,
        // "RAYON" is lowered to "rayon", and "Prix : 1€" gives 1.0.
        QTest::newRow("date line up to three lines after five pieces")
            << QStringList(workedExample().mid(0, 9)) + QStringList{"- a", "- b", "- c", "Note", "Date limite : 01/07/2008",
                                                                    "Timbre", "RAYON", "Prix : 1€"}
            << Fields{{"Piece3", QStringLiteral("- a")}, {"Piece4", QStringLiteral("- b")}, {"Piece5", QStringLiteral("- c")},
                      {"DateLimite", QDate(2008, 7, 1)}, {"Timbre", QStringLiteral("Timbre")}, {"Rayon", QStringLiteral("rayon")},
                      {"PrixEuro", 1.0}};

        // Only the first letter keeps its capital, and accents survive: "ÉPICERIE Salée" becomes
        // "Épicerie salée".
        QTest::newRow("department lowered, accents kept") << workedWith({{11, "ÉPICERIE Salée"}})
            << Fields{{"Rayon", QStringLiteral("Épicerie salée")}};

        // An extra address line moves the postcode line to Adresse4. The Gestionnaire line that
        // lands on Adresse5 is emptied. GencodDefaut groups the thirteen digits as 1, 3, 3, 3 and
        // 3.
        QTest::newRow("address to Adresse5, Gestionnaire emptied")
            << workedWith({{17, "13100 AIX"}, {18, "Gestionnaire : Sogec"}, {19, "Gencod"}, {20, "3017620422003"}, {21, "Remarques"}})
            << Fields{{"Adresse3", QStringLiteral("13102 ROUSSET CEDEX")}, {"Adresse4", QStringLiteral("13100 AIX")},
                      {"Adresse5", QString()}, {"Gencod1", QStringLiteral("3017620422003")},
                      {"GencodDefaut", QStringLiteral("3 017 620 422 003")}};
        // When the Gestionnaire line arrives one slot earlier, Adresse4 is emptied instead and
        // Adresse5 is never set.
        QTest::newRow("Gestionnaire on Adresse4")
            << workedWith({{17, "Gestionnaire : Sogec"}, {18, "Gencod"}, {19, "3017620422003"}, {20, "Remarques"}})
            << Fields{{"Adresse4", QString()}, {"Adresse5", QVariant()}, {"Gencod1", QStringLiteral("3017620422003")}};
        QTest::newRow("four codes") << workedWith({{19, "3017620422003"}, {20, "5449000000996"}, {21, "40084107"}, {22, "Remarques"}})
            << Fields{{"Gencod2", QStringLiteral("3017620422003")}, {"Gencod3", QStringLiteral("5449000000996")},
                      {"Gencod4", QStringLiteral("40084107")}, {"Remarques", fifteenFrom(workedExample(), 23)}};
        // Text that is not a code is kept as Gencod1, and the default code falls back to thirteen
        // zeros.
        QTest::newRow("unreadable code") << workedWith({{18, "voir sur l'emballage"}})
            << Fields{{"Gencod1", QStringLiteral("voir sur l'emballage")}, {"GencodDefaut", QStringLiteral("0000000000000")}};
    }
    void sheetShapes()
    {
        QFETCH(QStringList, lines);
        QFETCH(Fields, expected);
        // The context names the product "Produit" and sets nothing else.
        test::compareFields(parseMakerSheet(lines, test::sheetContext(QStringLiteral("Produit"))), expected);
    }

    void bonPlanFlags()
    {
        // The fields are checked with the other edge cases; here the steps the row asks for.
        const SheetRow row = parseMakerSheet(test::captureFixtureLines(QStringLiteral("maker_bon_plan.txt")),
                                             test::sheetContext(QStringLiteral("Bon plan")));
        // A bon plan sheet does not take its product number from the order number.
        QVERIFY(row.bonPlan);
        QVERIFY(!row.numProduitFromNumOrdre);
    }

    void bonPlanWithDocumentsGoesOn()
    {
        const SheetRow row = parseMakerSheet(workedWith({{4, "Offre bon plan"}}), test::sheetContext(QStringLiteral("P")));
        QVERIFY(row.bonPlan);
        QVERIFY(row.numProduitFromNumOrdre);
        test::compareFields(row, Fields{{"Offre1", QStringLiteral("Offre 1er achat remboursé")}, {"DateLimite", QDate(2008, 6, 30)},
                                        {"GencodDefaut", QStringLiteral("3 123 456 789 012")}});
        // line 3 without marker: line 4 replaces the "bon plan" heading
        const SheetRow second = parseMakerSheet(workedWith({{3, "Rien"}, {4, "Offre bon plan"}}), test::sheetContext(QStringLiteral("P")));
        QCOMPARE(second.text(SheetField::Offre1), QStringLiteral("Offre bon plan"));
    }

    void fieldsAreCutToTheirWidth()
    {
        const QString longLine = QString(300, QLatin1Char('x'));
        // The 300-character lines and the 150-character context name overflow every width checked
        // below.
        const SheetRow row = parseMakerSheet(workedWith({{0, longLine}, {14, longLine}, {11, longLine}}),
                                             test::sheetContext(QString(150, QLatin1Char('N'))));
        QCOMPARE(row.text(SheetField::Cree).size(), 50);
        QCOMPARE(row.text(SheetField::Adresse1).size(), 60);
        QCOMPARE(row.text(SheetField::Rayon).size(), 40);
        QCOMPARE(row.text(SheetField::NomProduit).size(), 100);
    }

    void windows1252CrlfSheetWithBlankLines()
    {
        // Cleaned as the sheet panel cleans pasted text.
        QStringList lines = test::captureFixtureLines(QStringLiteral("maker_yaourts_cp1252_crlf.txt"));
        // Leading stub lines are dropped before the blank lines are removed, and both steps must
        // run before isMakerSheet.
        dropLeadingStubLines(lines);
        removeBlankLines(lines);
        QVERIFY(isMakerSheet(lines));
        // The third context argument becomes the Reste field, which is 3 here.
        const SheetRow row = parseMakerSheet(lines, test::sheetContext(QStringLiteral("Yaourts"), QStringLiteral("RIB"), 3));
        // Remarques holds three text lines and then twelve newlines, fifteen entries in all.
        // PrixFranc uses a decimal comma taken from "13.05F". The trailing spaces of Enseigne are
        // kept.
        test::compareFields(row, Fields{
            {"Cree", QStringLiteral("Fiche créée le : 02/11/2026")},
            {"TyOffre", QStringLiteral("SOR")}, {"Offre1", QStringLiteral("Offre satisfait ou remboursé")}, {"Offre2", QString()},
            {"Piece1", QStringLiteral("- Ticket de caisse entouré")}, {"Piece2", QStringLiteral("- Code-barres original")},
            {"Piece3", QStringLiteral("- RIB ou RIP")}, {"Piece4", QVariant()},
            {"DateLimite", QDate(2027, 1, 31)}, {"Timbre", QStringLiteral("Timbre non remboursé")},
            {"Rayon", QStringLiteral("produits laitiers frais")}, {"PrixIndi", QStringLiteral("Prix indicatif : 1.99 € soit 13.05F")},
            {"PrixEuro", 1.99}, {"PrixFranc", QStringLiteral("13,05")},
            {"Adresse1", QStringLiteral("Offre 100% remboursée - Yaourts à la grecque")}, {"Adresse2", QStringLiteral("Sogec Gestion")},
            {"Adresse3", QStringLiteral("CS 30123")}, {"Adresse4", QStringLiteral("13766 AIX EN PROVENCE CEDEX 3")},
            {"Adresse5", QString()}, {"Gencod1", QStringLiteral("EAN : 3017620422003")},
            {"GencodDefaut", QStringLiteral("3 017 620 422 003")}, {"Enseigne", QStringLiteral("Casino E.Leclerc Géant  ")},
            {"Remarques", QStringLiteral("Vendu chez Leclerc Drive et Géant Casino.\nPot de 4 x 125 g.\n"
                                         "commerciale mentionnée ci-dessus, Auchan exclu") + QString(12, QLatin1Char('\n'))},
            {"Reste", 3}});
    }

    void conformityAndPastedHeader()
    {
        QVERIFY(isMakerSheet(workedExample()));
        // The header without its accents does not conform, and an empty list does not either.
        QVERIFY(!isMakerSheet({QStringLiteral("Fiche creee le : 01/01/2026")}));
        QVERIFY(!isMakerSheet({}));

        QStringList pasted{QStringLiteral("La liste des fiches"), QStringLiteral("www.kerbo-odr.fr/gestprodremb.php?n=12"),
                           QStringLiteral("Preuve")};
        // The first pasted line is replaced by the dated header rather than pushed down, so the
        // size stays 3.
        prepareBlankAddressText(pasted, QDate(2026, 12, 13));
        QCOMPARE(pasted.first(), QStringLiteral("Fiche créée le : 13/12/2026"));
        QCOMPARE(pasted.size(), 3);
        QVERIFY(isMakerSheet(pasted));

        QStringList already = workedExample();
        // Text that already conforms is left untouched. Other text gets the dated header inserted
        // in front.
        prepareAboutBlankText(already, QDate(2026, 12, 13));
        QCOMPARE(already, workedExample());
        QStringList other{QStringLiteral("Une offre")};
        prepareAboutBlankText(other, QDate(2026, 12, 13));
        QCOMPARE(other, (QStringList{"Fiche créée le : 13/12/2026", "Une offre"}));
    }

    void nameProposal_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("offer words and dash") << QStringLiteral("Offre 100% remboursée - Biscuits au beurre") << QStringLiteral("Biscuits au beurre");
        QTest::newRow("Opération") << QStringLiteral("Opération Biscuits au beurre") << QStringLiteral("Biscuits au beurre");
        // Both kinds of quote and the slash are removed, so "Café/Thé" becomes "CaféThé".
        QTest::newRow("quotes and slashes") << QStringLiteral("ODR «Café/Thé» \"Moulu\"") << QStringLiteral("CaféThé Moulu");
        QTest::newRow("satisfait ou remboursé") << QStringLiteral("Sogec Gestion Satisfait ou remboursé Shampooing")
                                                << QStringLiteral("Shampooing");
    }
    void nameProposal()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        // The offer line comes third, after the heading and the "Envoi de votre demande" line. A
        // lone heading gives no name.
        QCOMPARE(proposeMakerName({QStringLiteral("Fiche"), QStringLiteral("Envoi de votre demande"), line}), name);
        QCOMPARE(proposeMakerName({QStringLiteral("Fiche")}), QString());
        QCOMPARE(proposeMakerName(workedExample()), QStringLiteral("Biscuits au beurre"));
    }

    void nameFromTheMakersPageMarkup()
    {
        QString number;
        const QStringList markup{QStringLiteral("<td>autre</td>"), QStringLiteral("<a href=\"fiche.php?id=1234\">Gâteau moelleux</a>")};
        // The link whose id matches the sheet's number supplies the name, and the number is
        // written back through the out parameter.
        QCOMPARE(findMakerPageName(workedExample(), markup, number), QStringLiteral("Gâteau moelleux"));
        QCOMPARE(number, QStringLiteral("1234"));
        // no number in line 1: the number of an earlier capture is used
        QCOMPARE(findMakerPageName({QStringLiteral("a"), QStringLiteral("b")}, markup, number), QStringLiteral("Gâteau moelleux"));
        QString none;
        QCOMPARE(findMakerPageName({QStringLiteral("a"), QStringLiteral("b")}, markup, none), QString());
        QString late = QStringLiteral("1234");
        // Without a closing chevron after the id, no name is read.
        QCOMPARE(findMakerPageName({}, {QStringLiteral("id=1234 sans chevron")}, late), QString());
    }
};

KERBO_TEST(TestMakerSheet)
#include "tst_makersheet.moc"
