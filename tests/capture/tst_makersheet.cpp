#include "CaptureFixtures.h"
#include "TestMain.h"
#include "capture/MakerSheet.h"
#include "capture/OfferHelpers.h"

using namespace kerbo;
using Fields = QList<QPair<QString, QVariant>>;
Q_DECLARE_METATYPE(Fields)

namespace {

QStringList workedExample() { return test::captureFixtureLines(QStringLiteral("maker_worked_example.txt")); }

// The worked example with some lines replaced ({line, text}) or removed (text null).
QStringList workedWith(const QList<QPair<int, QString>> &changes)
{
    QStringList lines = workedExample();
    QList<int> removed;
    for (const auto &[k, text] : changes) {
        if (text.isNull()) removed << k;
        else lines[k] = text;
    }
    std::sort(removed.rbegin(), removed.rend());
    for (int k : removed) lines.removeAt(k);
    return lines;
}

// Lines k to k+14, missing ones empty, as the remarks hold them.
QString fifteenFrom(const QStringList &lines, int k)
{
    QStringList r;
    for (int i = k; i < k + 15; ++i) r << lines.value(i);
    return r.join(QLatin1Char('\n'));
}

} // namespace

class TestMakerSheet : public QObject {
    Q_OBJECT

private slots:
    void workedExampleFieldForField()
    {
        const SheetRow row = parseMakerSheet(workedExample(), test::sheetContext(QStringLiteral("Biscuits au beurre"), QStringLiteral("RIP")));
        test::compareFields(row, test::workedExampleFields());
        QVERIFY(row.numProduitFromNumOrdre);
        QVERIFY(!row.bonPlan);
    }

    void sheetShapes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Fields>("expected");

        QTest::newRow("three lines") << QStringList{"Fiche créée le : 01/12/2026", "Ligne un", "Ligne deux"}
            << Fields{{"Cree", QStringLiteral("Fiche créée le : 01/12/2026")}, {"Preuve", QStringLiteral("Ligne deux")},
                      {"NomProduit", QStringLiteral("Produit")}, {"Reste", 2}, {"Interet", 10},
                      {"Piece1", QStringLiteral("Ligne un")}, {"Piece2", QStringLiteral("Ligne deux")},
                      {"Piece3", QString()}, {"Piece5", QString()}, {"Offre1", QString()}, {"TyOffre", QVariant()},
                      {"Offre2", QVariant()}, {"DateLimite", QDate(2011, 11, 11)}, {"PrixIndi", QStringLiteral("Prix indicatif")},
                      {"PrixEuro", 0.0}, {"PrixFranc", QStringLiteral("0")}, {"Gencod1", QString()},
                      {"GencodDefaut", QStringLiteral("0000000000000")}, {"Enseigne", QString()}};

        QTest::newRow("satisfait ou remboursé") << workedWith({{3, "Offre satisfait ou remboursé"}})
            << Fields{{"TyOffre", QStringLiteral("SOR")}, {"Offre1", QStringLiteral("Offre satisfait ou remboursé")}};
        QTest::newRow("satisfait ET remboursé") << workedWith({{3, "Offre satisfait ET remboursé"}})
            << Fields{{"TyOffre", QStringLiteral("ODR")}, {"Offre1", QStringLiteral("Offre satisfait ET remboursé")}};
        QTest::newRow("satisfait et remboursé") << workedWith({{3, "Offre satisfait et remboursé"}})
            << Fields{{"TyOffre", QStringLiteral("ODR")}};
        QTest::newRow("partielle") << workedWith({{3, "Offre partielle"}}) << Fields{{"TyOffre", QStringLiteral("PAR")}};
        QTest::newRow("no marker on lines 3 and 4") << workedWith({{3, "Voir produitSans offre"}})
            << Fields{{"Offre1", QStringLiteral("Valable du 01/03/2008")}, {"TyOffre", QVariant()}, {"Offre2", QVariant()}};
        QTest::newRow("marker on line 4 only") << workedWith({{3, "Nouveauté"}, {4, "Voir produitOffre partielle Voir modalités"}})
            << Fields{{"Offre1", QStringLiteral("Offre partielle")}, {"TyOffre", QStringLiteral("PAR")},
                      {"Offre2", QStringLiteral("Dans la limite d'un remboursement par foyer")}};
        QTest::newRow("two markers on line 3") << workedWith({{3, "Offre 1er achat remboursé, Offre partielle"}})
            << Fields{{"TyOffre", QStringLiteral("PAR")}, {"Offre1", QVariant()}, {"Offre2", QVariant()}};
        QTest::newRow("second offer line with Voir modalités") << workedWith({{5, "Un par foyer Voir modalités"}})
            << Fields{{"Offre2", QStringLiteral("Un par foyer")}};
        QTest::newRow("second offer line is a dash item") << workedWith({{5, "- deux produits"}})
            << Fields{{"Offre2", QString()}};
        QTest::newRow("second offer line equal to the first") << workedWith({{3, "Offre partielle"}, {5, "Offre partielle"}})
            << Fields{{"Offre1", QStringLiteral("Offre partielle")}, {"Offre2", QString()}};
        QTest::newRow("RIB piece with RIB kind") << workedWith({{7, "- RIB ou RIP"}})
            << Fields{{"Piece1", QStringLiteral("- RIB")}};

        QTest::newRow("date 31/02") << workedWith({{9, "Date limite : 31/02/2008"}})
            << Fields{{"DateLimite", QDate(1999, 11, 11)}, {"Timbre", QStringLiteral("Timbre remboursé")}};
        {
            const QStringList noDate = workedWith({{9, QString()}});
            QTest::newRow("no Date limite line") << noDate
                << Fields{{"Piece1", QStringLiteral("- RIB")}, {"Piece2", QStringLiteral("- Ticket de caisse")},
                          {"Piece3", QStringLiteral("Timbre remboursé")}, {"Piece4", QStringLiteral("Epicerie")},
                          {"Piece5", QStringLiteral("Prix : 2.35€")}, {"DateLimite", QDate(2011, 11, 11)},
                          {"Timbre", noDate[17]}}; // the fifth line after the one that follows Piece5
        }
        QTest::newRow("date line up to three lines after five pieces")
            << QStringList(workedExample().mid(0, 9)) + QStringList{"- a", "- b", "- c", "Note", "Date limite : 01/07/2008",
                                                                    "Timbre", "RAYON", "Prix : 1€"}
            << Fields{{"Piece3", QStringLiteral("- a")}, {"Piece4", QStringLiteral("- b")}, {"Piece5", QStringLiteral("- c")},
                      {"DateLimite", QDate(2008, 7, 1)}, {"Timbre", QStringLiteral("Timbre")}, {"Rayon", QStringLiteral("rayon")},
                      {"PrixEuro", 1.0}};

        QTest::newRow("price 12€") << workedWith({{12, "Prix : 12€"}})
            << Fields{{"PrixEuro", 12.0}, {"PrixFranc", QStringLiteral("78,72")}, {"PrixIndi", QStringLiteral("Prix indicatif : 12€")}};
        QTest::newRow("price 100€") << workedWith({{12, "Prix : 100€"}}) << Fields{{"PrixFranc", QStringLiteral("656")}};
        QTest::newRow("price 1.5.2€") << workedWith({{12, "Prix : 1.5.2€"}})
            << Fields{{"PrixEuro", 0.0}, {"PrixFranc", QStringLiteral("0")}};
        QTest::newRow("franc text cut to 7") << workedWith({{12, "Prix : 1881.96€"}})
            << Fields{{"PrixEuro", 1881.96}, {"PrixFranc", QStringLiteral("12345,6")}};
        QTest::newRow("department lowered, accents kept") << workedWith({{11, "ÉPICERIE Salée"}})
            << Fields{{"Rayon", QStringLiteral("Épicerie salée")}};

        QTest::newRow("address to Adresse5, Gestionnaire emptied")
            << workedWith({{17, "13100 AIX"}, {18, "Gestionnaire : Sogec"}, {19, "Gencod"}, {20, "3017620422003"}, {21, "Remarques"}})
            << Fields{{"Adresse3", QStringLiteral("13102 ROUSSET CEDEX")}, {"Adresse4", QStringLiteral("13100 AIX")},
                      {"Adresse5", QString()}, {"Gencod1", QStringLiteral("3017620422003")},
                      {"GencodDefaut", QStringLiteral("3 017 620 422 003")}};
        QTest::newRow("Gestionnaire on Adresse4")
            << workedWith({{17, "Gestionnaire : Sogec"}, {18, "Gencod"}, {19, "3017620422003"}, {20, "Remarques"}})
            << Fields{{"Adresse4", QString()}, {"Adresse5", QVariant()}, {"Gencod1", QStringLiteral("3017620422003")}};
        QTest::newRow("four codes") << workedWith({{19, "3017620422003"}, {20, "5449000000996"}, {21, "40084107"}, {22, "Remarques"}})
            << Fields{{"Gencod2", QStringLiteral("3017620422003")}, {"Gencod3", QStringLiteral("5449000000996")},
                      {"Gencod4", QStringLiteral("40084107")}, {"Remarques", fifteenFrom(workedExample(), 23)}};
        QTest::newRow("unreadable code") << workedWith({{18, "voir sur l'emballage"}})
            << Fields{{"Gencod1", QStringLiteral("voir sur l'emballage")}, {"GencodDefaut", QStringLiteral("0000000000000")}};
    }
    void sheetShapes()
    {
        QFETCH(QStringList, lines);
        QFETCH(Fields, expected);
        test::compareFields(parseMakerSheet(lines, test::sheetContext(QStringLiteral("Produit"))), expected);
    }

    void bonPlanWithoutDocuments()
    {
        const QStringList lines = test::captureFixtureLines(QStringLiteral("maker_bon_plan.txt"));
        const SheetRow row = parseMakerSheet(lines, test::sheetContext(QStringLiteral("Bon plan")));
        QStringList remarks;
        for (int i = 14; i <= 44; ++i) remarks << QStringLiteral("Ligne %1 du bon plan").arg(i);
        test::compareFields(row, Fields{{"Offre1", QStringLiteral("Offre bon plan")}, {"Remarques", remarks.join('\n')},
                                        {"Cree", QStringLiteral("Fiche créée le : 05/05/2026")},
                                        {"Preuve", QStringLiteral("Bon plan de la semaine")}, {"Reste", 2}, {"Interet", 10},
                                        {"Enseigne", QVariant()}, {"TyOffre", QVariant()}, {"NumProduit", QVariant()},
                                        {"GencodDefaut", QVariant()}, {"DateLimite", QVariant()}});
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
        dropLeadingStubLines(lines);
        SupprimeEspacesMemo1(lines);
        QVERIFY(TesteSiFiche(lines));
        const SheetRow row = parseMakerSheet(lines, test::sheetContext(QStringLiteral("Yaourts"), QStringLiteral("RIB"), 3));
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
        QVERIFY(TesteSiFiche(workedExample()));
        QVERIFY(!TesteSiFiche({QStringLiteral("Fiche creee le : 01/01/2026")}));
        QVERIFY(!TesteSiFiche({}));

        QStringList pasted{QStringLiteral("La liste des fiches"), QStringLiteral("www.kerbo-odr.fr/gestprodremb.php?n=12"),
                           QStringLiteral("Preuve")};
        prepareBlankAddressText(pasted, QDate(2026, 12, 13));
        QCOMPARE(pasted.first(), QStringLiteral("Fiche créée le : 13/12/2026"));
        QCOMPARE(pasted.size(), 3);
        QVERIFY(TesteSiFiche(pasted));

        QStringList already = workedExample();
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
        QTest::newRow("quotes and slashes") << QStringLiteral("ODR «Café/Thé» \"Moulu\"") << QStringLiteral("CaféThé Moulu");
        QTest::newRow("satisfait ou remboursé") << QStringLiteral("Sogec Gestion Satisfait ou remboursé Shampooing")
                                                << QStringLiteral("Shampooing");
    }
    void nameProposal()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QCOMPARE(proposeMakerName({QStringLiteral("Fiche"), QStringLiteral("Envoi de votre demande"), line}), name);
        QCOMPARE(proposeMakerName({QStringLiteral("Fiche")}), QString());
        QCOMPARE(proposeMakerName(workedExample()), QStringLiteral("Biscuits au beurre"));
    }

    void nameFromTheMakersPageMarkup()
    {
        QString number;
        const QStringList markup{QStringLiteral("<td>autre</td>"), QStringLiteral("<a href=\"fiche.php?id=1234\">Gâteau moelleux</a>")};
        QCOMPARE(ChercheLigneMemo11(workedExample(), markup, number), QStringLiteral("Gâteau moelleux"));
        QCOMPARE(number, QStringLiteral("1234"));
        // no number in line 1: the number of an earlier capture is used
        QCOMPARE(ChercheLigneMemo11({QStringLiteral("a"), QStringLiteral("b")}, markup, number), QStringLiteral("Gâteau moelleux"));
        QString none;
        QCOMPARE(ChercheLigneMemo11({QStringLiteral("a"), QStringLiteral("b")}, markup, none), QString());
        QString late = QStringLiteral("1234");
        QCOMPARE(ChercheLigneMemo11({}, {QStringLiteral("id=1234 sans chevron")}, late), QString());
    }
};

KERBO_TEST(TestMakerSheet)
#include "tst_makersheet.moc"
