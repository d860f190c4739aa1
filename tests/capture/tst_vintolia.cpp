/*
 * Checks the Vintolia reader on captured offer and daily-deal pages and on small built pages.
 * dropLeadingBanners trims leading lines, isCompleteVintoliaSheet and vintoliaOfferNumber judge
 * the page from its last lines, and proposeVintoliaName and resolveVintoliaName pick the product
 * name, which can remove a line. parseVintoliaSheet then walks the lines in order: barcodes, the
 * sending line, the address, the proof lines and the remarks. The helpers page and offer build
 * minimal pages around one or a few lines, so each test feeds a single rule of that walk.
 */
#include "store/Fields.h"
#include "CaptureFixtures.h"
#include "TestMain.h"
#include "capture/VintoliaSheet.h"

using namespace kerbo;
using Fields = QList<QPair<QString, QVariant>>;
// Lets Fields be fetched from QTest data rows.
Q_DECLARE_METATYPE(Fields)

namespace {

// A short offer page: name, the given lines, then shops, a share line and the offer number.
QStringList page(const QStringList &middle, const QString &number = QStringLiteral("Offre n° 12045"))
{
    // The three closing lines give the shops, the share line and an offer number that the
    // completeness check reads.
    return QStringList{QStringLiteral("Produit X")} + middle +
           QStringList{QStringLiteral("Enseigne(s) porteuse(s) de l'offre: Lidl"), QStringLiteral("Partager"), number};
}

// A page whose barcode and sending lines come first, as on the site.
QStringList offer(const QStringList &rest, const QString &number = QStringLiteral("Offre n° 12045"))
{
    // The barcode and sending lines come ahead of the caller's lines, so the first caller line
    // falls where the address is read.
    return page(QStringList{QStringLiteral("code-barre 3017620422003"), QStringLiteral("Envoyez le tout")} + rest, number);
}

SheetRow parse(const QStringList &lines, bool daily = false)
{
    // The context name is empty; shortTextsStopEarly shows that NomProduit then comes from the
    // text.
    return parseVintoliaSheet(lines, test::sheetContext(QString()), daily);
}

} // namespace

class TestVintoliaSheet : public QObject {
    Q_OBJECT

private slots:
    void offerPageFieldForField()
    {
        QStringList lines = test::captureFixtureLines(QStringLiteral("vintolia_offer.txt"));
        dropLeadingBanners(lines);
        QVERIFY(isCompleteVintoliaSheet(lines));
        QVERIFY(!isDailyDeal(lines));
        // The offer number is the last five characters of the last line, and the photo number is
        // its last three.
        QCOMPARE(vintoliaOfferNumber(lines), QStringLiteral("12045"));
        QCOMPARE(vintoliaPhotoNumber(vintoliaOfferNumber(lines)), QStringLiteral("045"));
        const QString name = resolveVintoliaName(lines, proposeVintoliaName(lines));
        QCOMPARE(name, QStringLiteral("Lessive liquide Fraîcheur 2L"));
        // The context adds "RIP" as Piece1 and 1 as Reste.
        const SheetRow row = parseVintoliaSheet(lines, test::sheetContext(name, QStringLiteral("RIP"), 1), false);
        // The first barcode is grouped as 1-3-3-3-3 in GencodDefaut and kept raw in Gencod1, while
        // Gencod2 is grouped as 1-6-6. The address is split at " - " with its blanks kept, TyOffre
        // follows the first digit of the number, and the price reads 0 with PrixFranc unset.
        test::compareFields(row, Fields{
            {"NomProduit", QStringLiteral("Lessive liquide Fraîcheur 2L")}, {"Reste", 1}, {"Interet", 10}, {"Adresse6", QString()},
            {"Gencod1", QStringLiteral("5449000000996")}, {"GencodDefaut", QStringLiteral("5 449 000 000 996")},
            {"Gencod2", QStringLiteral("3 017620 422003")}, {"Gencod3", QVariant()}, {"Gencod4", QVariant()},
            {"PrixEuro", 0.0}, {"PrixFranc", QVariant()}, {"DateLimite", QDate(2027, 6, 30)}, {"Piece4", QStringLiteral("- point")},
            {"Piece1", QStringLiteral("- RIP")}, {"Piece2", QStringLiteral("- ticket de caisse")}, {"Piece3", QStringLiteral("- code-barre")},
            {"Rayon", QStringLiteral("rayon")}, {"Cree", QStringLiteral("Fiche créé le : 13/12/2026")},
            {"NumProduit", QStringLiteral("12045")}, {"TyOffre", QStringLiteral("ODR")}, {"Offre1", QStringLiteral("1er achat remboursé")},
            {"Enseigne", QStringLiteral("Carrefour, Leclerc")}, {"Timbre", QStringLiteral("Timbre non remboursé")},
            {"Adresse1", QStringLiteral("OFFRE LESSIVE ")}, {"Adresse2", QStringLiteral(" X ")}, {"Adresse3", QStringLiteral(" TSA 12345 ")},
            {"Adresse4", QStringLiteral(" 13102 ROUSSET CEDEX")}, {"Adresse5", QVariant()},
            {"Preuve", QStringLiteral("Votre achat doit obligatoirement mentionner le nom du produit")},
            {"Remarques", QStringLiteral("Attention : offre modifiée le 10/10/2026\nLessive liquide concentrée, 40 lavages.\n"
                                         "Parfum fraîcheur des Alpes.\nRecevez le remboursement intégral de votre achat.\n"
                                         "Envoyez le tout avec 2 points avant le 30/06/2027\nTimbre non remboursé\nOffre n° x12045")}});
        // The number here comes from the page, so the flag stays false.
        QVERIFY(!row.numProduitFromNumOrdre);
    }

    void dailyDeal()
    {
        QStringList lines = test::captureFixtureLines(QStringLiteral("vintolia_daily.txt"));
        dropLeadingBanners(lines);
        QVERIFY(isCompleteVintoliaSheet(lines));
        QVERIFY(isDailyDeal(lines));
        const QString name = resolveVintoliaName(lines, proposeVintoliaName(lines));
        QCOMPARE(name, QStringLiteral("Chocolat noir 70%"));
        SheetContext c = test::sheetContext(name);
        // The daily deal has no offer number, so NumProduit takes rowCount, which gives "7".
        c.rowCount = 7;
        const SheetRow row = parseVintoliaSheet(lines, c, true);
        QStringList remarks;
        for (int i = 1; i <= 13; ++i) remarks << QStringLiteral("Description %1 de la tablette.").arg(i);
        remarks << QStringLiteral("Envoyez le tout avec le coupon avant le 15/12/2026") << QStringLiteral("Photo Plan Vintolia");
        // With no dash, the address is cut into 44-character pieces without regard to words, as in
        // "P" and "ARIS". The 100 characters that remain give 44, 44 and 12. The daily page also
        // yields no barcode and no offer type.
        test::compareFields(row, Fields{
            {"NomProduit", QStringLiteral("Chocolat noir 70%")}, {"NumProduit", QStringLiteral("7")},
            {"GencodDefaut", QVariant()}, {"Gencod1", QVariant()}, {"TyOffre", QVariant()}, {"Offre1", QVariant()},
            {"DateLimite", QDate(2026, 12, 15)}, {"Piece4", QStringLiteral("- coupon")}, {"Enseigne", QStringLiteral("Monoprix")},
            {"Adresse1", QStringLiteral("SERVICE CONSOMMATEURS CHOCOLAT BP 45 75001 P")},
            {"Adresse2", QStringLiteral("ARIS CEDEX 01 OPERATION TABLETTE OFFERTE JUS")}, {"Adresse3", QStringLiteral("QU AU 15 DEC")},
            {"Adresse4", QVariant()}, {"Preuve", QStringLiteral("Produit non porteur de l'offre accepté")},
            {"Timbre", QStringLiteral("Timbre remboursé sur demande")}, {"Remarques", remarks.join('\n')}});
        QVERIFY(row.dailyDeal);
    }

    void completeness_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("number");
        // The number comes from the last five characters: "12045" counts as complete, while
        // "ab000" and "offre" do not.
        QTest::newRow("x12045") << page({}, QStringLiteral("Offre x12045")) << true << QStringLiteral("12045");
        QTest::newRow("ab000") << page({}, QStringLiteral("Offre ab000")) << false << QStringLiteral("ab000");
        QTest::newRow("letters") << page({}, QStringLiteral("Fin de l'offre")) << false << QStringLiteral("offre");
        // Up to two trailing empty lines are skipped before reading the number; with three the
        // number is empty and the page is incomplete.
        QTest::newRow("two empty lines at the end") << page({}) + QStringList{"", ""} << true << QStringLiteral("12045");
        QTest::newRow("three empty lines at the end") << page({}) + QStringList{"", "", ""} << false << QString();
        // The daily mark makes a page complete even though its last five characters, "tolia", are
        // no number.
        QTest::newRow("daily mark") << QStringList{"Plan Vintolia du Jour", "Photo Plan Vintolia"} << true << QStringLiteral("tolia");
        QTest::newRow("empty") << QStringList{} << false << QString();
    }
    void completeness()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, complete);
        QFETCH(QString, number);
        QCOMPARE(isCompleteVintoliaSheet(lines), complete);
        QCOMPARE(vintoliaOfferNumber(lines), number);
    }

    void bannersAndNames()
    {
        QStringList lines{"", "Offre partiellement remboursée", "Satisfait ou remboursé", "", "Nom", "Autre"};
        dropLeadingBanners(lines); // four passes, one line each
        QCOMPARE(lines, (QStringList{"Nom", "Autre"}));

        // The warning banner never names the sheet; the parser moves it to the remarks.
        const QStringList warned{"Attention : offre prolongée", "1er achat remboursé", "Café moulu", "code-barre 3017620422003",
                                 "Partager", "Offre n° 22045"};
        // The warning banner and the offer-type line are passed over, so the name is the third
        // line.
        QCOMPARE(proposeVintoliaName(warned), QStringLiteral("Café moulu"));
        QCOMPARE(proposeVintoliaName(page({}, QStringLiteral("Offre ab000"))), QString());

        // Naming from the daily header takes the next line and removes the header from the list
        // itself.
        QStringList daily{"Plan Vintolia du Jour", "Chocolat", "Photo Plan Vintolia"};
        QCOMPARE(resolveVintoliaName(daily, QStringLiteral("Plan Vintolia du Jour")), QStringLiteral("Chocolat"));
        QCOMPARE(daily.first(), QStringLiteral("Chocolat"));
        QStringList plain{"Nom", "Ligne 1"};
        QCOMPARE(resolveVintoliaName(plain, QString()), QStringLiteral("Ligne 1")); // an empty box takes line 1
        QCOMPARE(plain.size(), 2);
    }

    void address_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields"); // Adresse1..Adresse5, "-" for unset
        // With several dashes the line splits at each " - ", blanks kept on both sides of each
        // part.
        QTest::newRow("early dash, the second decides") << QStringLiteral("OFFRE - X - TSA 123 - 13102 ROUSSET CEDEX")
            << QStringList{"OFFRE ", " X ", " TSA 123 ", " 13102 ROUSSET CEDEX", "-"};
        QTest::newRow("100 characters, no dash") << QString(100, QLatin1Char('a'))
            << QStringList{QString(44, 'a'), QString(44, 'a'), QString(12, 'a'), "-", "-"};
        // A single early dash does not split: the whole line goes to Adresse1 and Adresse2 is set
        // to empty text.
        QTest::newRow("only an early dash: pieces") << QStringLiteral("OFFRE - 13102 ROUSSET")
            << QStringList{"OFFRE - 13102 ROUSSET", "", "-", "-", "-"};
        QTest::newRow("one late dash") << QStringLiteral("SERVICE CONSOMMATEUR - BP 12")
            << QStringList{"SERVICE CONSOMMATEUR ", " BP 12", "-", "-", "-"};
        // After four splits, the fifth part keeps its remaining dashes.
        QTest::newRow("fifth part keeps its dashes") << QStringLiteral("SERVICE CONSOMMATEUR-A-B-C-D-E")
            << QStringList{"SERVICE CONSOMMATEUR", "A", "B", "C", "D-E"};
        // At most four 44-character pieces, 176 characters, are kept; the other 24 are lost.
        QTest::newRow("200 characters: the rest after Adresse4 is dropped") << QString(200, QLatin1Char('b'))
            << QStringList{QString(44, 'b'), QString(44, 'b'), QString(44, 'b'), QString(44, 'b'), "-"};
    }
    void address()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        // The address line sits third, after the barcode and sending lines.
        const SheetRow row = parse(page({QStringLiteral("code-barre 3017620422003"), QStringLiteral("Envoyez le tout"), line}));
        for (int i = 0; i < 5; ++i) {
            // field::address maps 1 to 5 onto Adresse1 to Adresse5; "-" in the data means the
            // field must be unset.
            const QVariant v = row.value(field::address(i + 1));
            if (fields[i] == QLatin1String("-")) QVERIFY2(!v.isValid(), qPrintable(v.toString()));
            else QCOMPARE(v.toString(), fields[i]);
        }
    }

    void sendingLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("piece4");
        // A date that comes before the "avec" part is not read, but the proof word after it still
        // sets Piece4.
        QTest::newRow("coupon after the date") << QStringLiteral("Envoyez le tout avant le 30/06/2008 avec le coupon") << QDate()
                                               << QStringLiteral("- coupon");
        // "points" is stored singular as "- point", and the date ahead of it is read.
        QTest::newRow("points before the date") << QStringLiteral("Envoyez le tout avec 2 points avant le 30/06/2008")
                                                << QDate(2008, 6, 30) << QStringLiteral("- point");
        QTest::newRow("no proof word") << QStringLiteral("Envoyez le tout avant le 01/02/2027") << QDate(2027, 2, 1) << QString();
        // Without "Envoyez le tout" the line gives neither date nor piece, yet it still lands in
        // Remarques, as the last check shows.
        QTest::newRow("not a sending line") << QStringLiteral("Envoyez avant le 01/02/2027 avec le coupon") << QDate() << QString();
    }
    void sendingLine()
    {
        QFETCH(QString, line);
        QFETCH(QDate, date);
        QFETCH(QString, piece4);
        const SheetRow row = parse(page({QStringLiteral("code-barre 3017620422003"), line, QStringLiteral("ADRESSE")}));
        QCOMPARE(row.value(SheetField::DateLimite).toDate(), date);
        QCOMPARE(row.text(SheetField::Piece4), piece4);
        QVERIFY(row.text(SheetField::Remarques).contains(line));
    }

    void offerTypeFromTheNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("offer1");
        // The first digit of the offer number picks the type: 1, 2 and 3 map to ODR, SOR and PAR;
        // 9 leaves both texts empty.
        QTest::newRow("1") << QStringLiteral("12045") << QStringLiteral("ODR") << QStringLiteral("1er achat remboursé");
        QTest::newRow("2") << QStringLiteral("23001") << QStringLiteral("SOR") << QStringLiteral("Satisfait ou remboursé");
        QTest::newRow("3") << QStringLiteral("30007") << QStringLiteral("PAR") << QStringLiteral("Offre partiellement remboursée");
        QTest::newRow("9") << QStringLiteral("90007") << QString() << QString();
    }
    void offerTypeFromTheNumber()
    {
        QFETCH(QString, number);
        QFETCH(QString, type);
        QFETCH(QString, offer1);
        const SheetRow row = parse(offer({QStringLiteral("ADRESSE")}, QStringLiteral("Offre n° ") + number));
        QCOMPARE(row.text(SheetField::NumProduit), number);
        QCOMPARE(row.text(SheetField::TyOffre), type);
        QCOMPARE(row.text(SheetField::Offre1), offer1);
    }

    // Of two "Produit non porteur" lines, the first drops out of Remarques and the second stays,
    // while Preuve takes the "Votre achat doit" line.
    void proofWalkSkipsTheLineThatMovesUp()
    {
        const SheetRow row = parse(page({QStringLiteral("code-barre 3017620422003"), QStringLiteral("Envoyez le tout"),
                                         QStringLiteral("ADRESSE"), QStringLiteral("Produit non porteur de l'offre : 1"),
                                         QStringLiteral("Produit non porteur de l'offre : 2"), QStringLiteral("Autre ligne"),
                                         QStringLiteral("Votre achat doit obligatoirement mentionner X")}));
        QCOMPARE(row.text(SheetField::Preuve), QStringLiteral("Votre achat doit obligatoirement mentionner X"));
        QVERIFY(row.text(SheetField::Remarques).contains(QStringLiteral("Produit non porteur de l'offre : 2")));
        QVERIFY(!row.text(SheetField::Remarques).contains(QStringLiteral("Produit non porteur de l'offre : 1")));

        const SheetRow none = parse(offer({QStringLiteral("ADRESSE")}));
        // A page with no proof line gets the default sentence in Preuve.
        QCOMPARE(none.text(SheetField::Preuve), QStringLiteral("Aucune preuve d'achat spécifique n'est réclamée."));
    }

    void barcodesBeyondFourGoToTheRemarks()
    {
        QStringList codes;
        // The six codes end in 0 to 5.
        for (int i = 0; i < 6; ++i) codes << QStringLiteral("code-barre 301762042200%1").arg(i);
        const SheetRow row = parse(page(codes + QStringList{QStringLiteral("Envoyez le tout"), QStringLiteral("ADRESSE")}));
        // Only four barcodes are kept, so Gencod4 holds the code ending in 3, and codes 4 and 5
        // open Remarques.
        QCOMPARE(row.text(SheetField::Gencod4), QStringLiteral("3017620422003"));
        QVERIFY(row.text(SheetField::Remarques).startsWith(QStringLiteral("code-barre 3017620422004\ncode-barre 3017620422005")));
        // the daily deal reads none
        QVERIFY(!parse(page(codes), true).isSet(SheetField::Gencod1));
    }

    void shortTextsStopEarly()
    {
        // A one-line text names the product and stops before the address and proof steps, but
        // Timbre still gets its default.
        const SheetRow one = parse({QStringLiteral("Seul")});
        QCOMPARE(one.text(SheetField::NomProduit), QStringLiteral("Seul"));
        QVERIFY(!one.isSet(SheetField::Preuve));    // nothing left for the address and proof steps
        QVERIFY(!one.isSet(SheetField::Adresse1));
        QCOMPARE(one.text(SheetField::Timbre), QStringLiteral("Timbre remboursé sur demande"));
        // An empty list gives an empty name rather than a failure.
        const SheetRow empty = parse({});
        QVERIFY(empty.text(SheetField::NomProduit).isEmpty());
    }
};

KERBO_TEST(TestVintoliaSheet)
#include "tst_vintolia.moc"
