/*
 * Unit-tests the text helpers that turn a copied offer into sheet fields: price and franc text,
 * barcode, sheet number, shop list, proof word, heading name, line splitting, blank-line cleanup,
 * date reading and byte decoding. Each helper is called directly with small strings, mostly
 * through data rows whose names state the rule they pin down, so a change in parsing shows up as
 * one failing row.
 */
#include "CaptureFixtures.h"
#include "TestMain.h"
#include "capture/OfferHelpers.h"
#include "capture/SheetText.h"

using namespace kerbo;

class TestOfferHelpers : public QObject {
    Q_OBJECT

private slots:
    // Points become commas and reading stops at the euro sign, so "2.35€ soit 15.41F" gives
    // "2,35"; a comma in the input is dropped, and with no euro sign the digits run to the end.
    void priceTextKeepsDigitsUpToTheEuroSign_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::newRow("point and euro, text after") << QStringLiteral("Prix indicatif : 2.35€ soit 15.41F") << QStringLiteral("2,35");
        QTest::newRow("comma dropped") << QStringLiteral("Prix : 2,35 €") << QStringLiteral("235");
        QTest::newRow("no euro") << QStringLiteral("Prix indicatif : 3.10") << QStringLiteral("3,10");
        QTest::newRow("nothing") << QStringLiteral("Prix indicatif") << QString();
        QTest::newRow("two points") << QStringLiteral("Prix : 1.5.2€") << QStringLiteral("1,5,2");
    }
    void priceTextKeepsDigitsUpToTheEuroSign()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        QCOMPARE(priceNumberText(text), number);
    }

    // The rate is 6.56 and the franc text is cut, not rounded: 2.35 × 6.56 = 15.416 gives "15,41",
    // 12 gives "78,72", and 1881.96 gives 12345.6576, kept as "12345,65". Text that is not one
    // number, such as "1,5,2", counts as 0.
    void francs_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<double>("euros");
        QTest::addColumn<QString>("francs");
        QTest::newRow("2,35") << QStringLiteral("2,35") << 2.35 << QStringLiteral("15,41");
        QTest::newRow("12") << QStringLiteral("12") << 12.0 << QStringLiteral("78,72");
        QTest::newRow("100") << QStringLiteral("100") << 100.0 << QStringLiteral("656");
        QTest::newRow("empty counts as 0") << QString() << 0.0 << QStringLiteral("0");
        QTest::newRow("no number") << QStringLiteral("1,5,2") << 0.0 << QStringLiteral("0");
        QTest::newRow("long franc text, cut later by the field") << QStringLiteral("1881,96") << 1881.96 << QStringLiteral("12345,65");
        QTest::newRow("leading comma") << QStringLiteral(",5") << 0.5 << QStringLiteral("3,28");
        // A tiny amount is written as a decimal, never as "1,312E-5" cut to "1,31".
        QTest::newRow("tiny amount") << QStringLiteral("0,000002") << 0.000002 << QStringLiteral("0,00");
        QTest::newRow("very tiny amount") << QStringLiteral("0,0000000001") << 1e-10 << QStringLiteral("0,00");
    }
    void francs()
    {
        QFETCH(QString, number);
        QFETCH(double, euros);
        QFETCH(QString, francs);
        // Set to -1 so the comparison below proves the helper wrote the euro value.
        double got = -1;
        QCOMPARE(francsFromNumberText(number, &got), francs);
        QCOMPARE(got, euros);
    }

    void francTextIsCutAfterTwoDecimals()
    {
        // formatFranc keeps at most two digits after the comma and leaves shorter text as is.
        QCOMPARE(formatFranc(QStringLiteral("15,416")), QStringLiteral("15,41"));
        QCOMPARE(formatFranc(QStringLiteral("15,4")), QStringLiteral("15,4"));
        QCOMPARE(formatFranc(QStringLiteral("656")), QStringLiteral("656"));
        // shortNumberText gives the shortest decimal with a comma, so 2.35 × 6.56 reads 15,416;
        // huge values use an exponent and tiny ones are written out in full.
        QCOMPARE(shortNumberText(2.35 * 6.56), QStringLiteral("15,416"));
        QCOMPARE(shortNumberText(1e20), QStringLiteral("1E20"));
        QCOMPARE(shortNumberText(0.00001312), QStringLiteral("0,00001312"));
        QCOMPARE(shortNumberText(-1.5e-7), QStringLiteral("-0,00000015"));
    }

    // The code is 13 ASCII digits grouped 1-3-3-3-3; fewer than 13 gives all zeros, digits past
    // the 13th are ignored, gaps of one or two non-digits are skipped, and the longer gap in the
    // three non-digits row discards the digits before it.
    void barcodeIsFoundInAnyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("dashes") << QStringLiteral("3-123456-789012") << QStringLiteral("3 123 456 789 012");
        QTest::newRow("12 digits") << QStringLiteral("312345678901") << QStringLiteral("0000000000000");
        QTest::newRow("label") << QStringLiteral("EAN : 3123456789012") << QStringLiteral("3 123 456 789 012");
        QTest::newRow("three non-digits drop the start") << QStringLiteral("31 ---23456789012") << QStringLiteral("0000000000000");
        QTest::newRow("worked example") << QStringLiteral("3 123456 789012") << QStringLiteral("3 123 456 789 012");
        QTest::newRow("short") << QStringLiteral("3123456789") << QStringLiteral("0000000000000");
        QTest::newRow("stops at 13") << QStringLiteral("30176204220039999") << QStringLiteral("3 017 620 422 003");
        QTest::newRow("two gaps keep digits") << QStringLiteral("30 1762 0422--003") << QStringLiteral("3 017 620 422 003");
        QTest::newRow("no digits") << QStringLiteral("Gencod illisible ici") << QStringLiteral("0000000000000");
        QTest::newRow("non-ASCII digits are not digits") << QStringLiteral("٣١٢٣٤٥٦٧٨٩٠١٢٣") << QStringLiteral("0000000000000");
    }
    void barcodeIsFoundInAnyText()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(findBarcode(text), code);
    }

    void sheetNumberIsTheDigitsOfTheText()
    {
        // Keeps every digit of the text in order and gives "0" when there is none.
        QCOMPARE(sheetNumberDigits(QStringLiteral("Fiche n° 1234 GestProdRemb")), QStringLiteral("1234"));
        QCOMPARE(sheetNumberDigits(QStringLiteral("aucun chiffre")), QStringLiteral("0"));
        QCOMPARE(sheetNumberDigits(QStringLiteral("a1b2c3")), QStringLiteral("123"));
    }

    void shopsAreFoundOnceEach_data()
    {
        QTest::addColumn<QStringList>("tail"); // lines from line 10 on
        QTest::addColumn<QString>("shops");
        // A shop is written in its stored form followed by a blank; one line may yield several,
        // each shop appears once over all lines, in table order within a line; scanning ends at a
        // line with "commerciale mentionnée" and is case-sensitive.
        QTest::newRow("Leclerc stored as E.Leclerc") << QStringList{"Leclerc Drive"} << QStringLiteral("E.Leclerc ");
        QTest::newRow("Géant Casino ends with two blanks") << QStringList{"Géant Casino"} << QStringLiteral("Casino Géant  ");
        QTest::newRow("Casino not added after Casino Petit") << QStringList{"Casino Petit"} << QStringLiteral("Casino Petit ");
        QTest::newRow("Casino Supermarché added after Casino")
            << QStringList{"Casino Supermarché"} << QStringLiteral("Casino Casino Supermarché ");
        QTest::newRow("each once, table order per line")
            << QStringList{"Offre valable chez Auchan et Carrefour", "Carrefour et Lidl"} << QStringLiteral("Auchan Carrefour Lidl ");
        QTest::newRow("stops before commerciale mentionnée")
            << QStringList{"Auchan", "zone commerciale mentionnée", "Lidl"} << QStringLiteral("Auchan ");
        QTest::newRow("case-sensitive") << QStringList{"AUCHAN et auchan"} << QString();
    }
    void shopsAreFoundOnceEach()
    {
        QFETCH(QStringList, tail);
        QFETCH(QString, shops);
        QStringList lines;
        for (int i = 0; i < 10; ++i) lines << QStringLiteral("Auchan en tête, jamais lu"); // lines 0-9 are not scanned
        QCOMPARE(findShops(lines + tail), shops);
        // With no line past the tenth the result is empty.
        QCOMPARE(findShops(lines), QString());
    }

    void proofWordIsTheFirstFound()
    {
        // The word is given in singular form: points gives point and étiquettes gives étiquette;
        // none found gives empty.
        QCOMPARE(findProofWord(QStringLiteral("Envoyez le tout avec 2 points avant le 30/06/2008")), QStringLiteral("point"));
        QCOMPARE(findProofWord(QStringLiteral("Envoyez le tout avant le 30/06/2008 avec le coupon")), QStringLiteral("coupon"));
        QCOMPARE(findProofWord(QStringLiteral("avec les étiquettes")), QStringLiteral("étiquette"));
        QCOMPARE(findProofWord(QStringLiteral("Envoyez le tout")), QString());
    }

    void productNameComesFromThePortalHeading()
    {
        // The name is the text after smurf_ up to the closing quote, or to the end when there is
        // no quote; no marker gives empty.
        QCOMPARE(headingProductName(QStringLiteral("<IMG src=\"heading.php?texttitre=smurf_Yaourts nature\" border=0>")),
                 QStringLiteral("Yaourts nature"));
        QCOMPARE(headingProductName(QStringLiteral("<IMG src=\"heading.php\">")), QString());
        QCOMPARE(headingProductName(QStringLiteral("smurf_Sans guillemet")), QStringLiteral("Sans guillemet"));
    }

    void splitsLinesLikeATextBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Any of LF, CRLF or CR ends a line; one final break adds no empty line, but a blank line
        // before it is kept.
        QTest::newRow("LF") << QStringLiteral("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CRLF") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("CR") << QStringLiteral("a\rb") << QStringList{"a", "b"};
        QTest::newRow("no final break") << QStringLiteral("a\n\nb") << QStringList{"a", "", "b"};
        QTest::newRow("blank last line kept") << QStringLiteral("a\n\n") << QStringList{"a", ""};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void splitsLinesLikeATextBox()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(splitSheetLines(text), lines);
    }

    void blankLineCleanUp()
    {
        // Twelve alternating empty and whitespace-only lines all go, leaving the two real lines.
        QStringList twelve;
        for (int i = 0; i < 12; ++i) twelve << (i % 2 ? QStringLiteral(" \t ") : QString());
        QStringList lines = QStringList{"Fiche"} + twelve + QStringList{"fin"};
        removeBlankLines(lines);
        QCOMPARE(lines, (QStringList{"Fiche", "fin"}));
        removeBlankLines(lines); // three runs change nothing further
        QCOMPARE(lines, (QStringList{"Fiche", "fin"}));

        // Opening the panel: three empty lines and a line of one blank go; a real line stays.
        QStringList pasted{"", "", "", " ", "Fiche créée le : 01/01/2026", "x"};
        // The four leading stub lines go and the header becomes the first line.
        dropLeadingStubLines(pasted);
        QCOMPARE(pasted.first(), QStringLiteral("Fiche créée le : 01/01/2026"));
        QStringList stubs{"a", "b", "c", "d", "e", "f", "g", "Texte"};
        dropLeadingStubLines(stubs); // at most six
        // Six one-letter lines go and the seventh stays because of the limit.
        QCOMPARE(stubs, (QStringList{"g", "Texte"}));
    }

    void datesReadDayMonthYear_data()
    {
        // Day/month/year with one- or two-digit parts; a two-digit year falls in the hundred years
        // starting 50 before the reference year, so 76 and 75 land a century apart. Surrounding
        // blanks are trimmed; extra words, a missing part or an impossible day give a null date.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("four digits") << QStringLiteral("30/06/2008") << QDate(2008, 6, 30);
        QTest::newRow("two-digit 11") << QStringLiteral("11/11/11") << QDate(2011, 11, 11);
        QTest::newRow("two-digit 99") << QStringLiteral("11/11/99") << QDate(1999, 11, 11);
        QTest::newRow("window starts 50 years back") << QStringLiteral("1/1/76") << QDate(1976, 1, 1);
        QTest::newRow("window ends 49 years ahead") << QStringLiteral("1/1/75") << QDate(2075, 1, 1);
        QTest::newRow("blanks around") << QStringLiteral(" 31/1/27 ") << QDate(2027, 1, 31);
        QTest::newRow("no such day") << QStringLiteral("31/02/2008") << QDate();
        QTest::newRow("words after") << QStringLiteral("30/06/2008 inclus") << QDate();
        QTest::newRow("two parts") << QStringLiteral("30/06") << QDate();
        QTest::newRow("empty") << QString() << QDate();
    }
    void datesReadDayMonthYear()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // A fixed reference date keeps the two-digit window rows stable.
        QCOMPARE(readSheetDate(text, QDate(2026, 12, 13)), date);
    }

    void decodesUtf8OrWindows1252()
    {
        const QString text = QStringLiteral("Prix : 2,35€ – crème brûlée");
        // Valid UTF-8 is read as such; other bytes are read as Windows-1252, giving the same text
        // as the UTF-8 line.
        QCOMPARE(decodeSheetBytes(text.toUtf8()), text);
        QCOMPARE(decodeSheetBytes(QByteArray("Prix : 2,35\x80 \x96 cr\xe8me br\xfbl\xe9" "e")), text);
        QCOMPARE(decodeSheetBytes(QByteArray("\xEF\xBB\xBF") + QByteArray("Fiche")), QStringLiteral("Fiche")); // BOM
        // A character outside the Basic Multilingual Plane becomes two question marks, one per
        // UTF-16 unit.
        QCOMPARE(decodeSheetBytes(QStringLiteral("Smile \U0001F600 ok").toUtf8()), QStringLiteral("Smile ?? ok"));
        // Accents written as a letter and a combining mark (files saved on some systems) are
        // the same letters, so that the markers still match.
        QCOMPARE(decodeSheetBytes(QStringLiteral("Fiche cre\u0301e\u0301e le : rembourse\u0301").toUtf8()),
                 QStringLiteral("Fiche créée le : remboursé"));
    }
};

KERBO_TEST(TestOfferHelpers)
#include "tst_helpers.moc"
