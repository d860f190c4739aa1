/*
 * Tests letter composition. The fixture builds a workspace in a temporary directory with a fixed
 * clock, writes offer and account rows, and gathers the boxes the letters tab would fill.
 * fillLetter then turns those boxes and the five tick-box options into a QTextDocument, whose
 * plain text is compared line by line. Other slots test each box helper on its own: sender and
 * bank blocks, date line, enclosures and offer address, amount display, parsing and rounding, the
 * stamp toggle, word and line counters, and the tick-box file. initTestCase fills m_worked once,
 * and the letter slots start from copies of it.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "letters/LetterComposition.h"
#include "letters/Rtf.h"
#include "workspace/Workspace.h"

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>
#include <memory>

// Registers LetterOptions with Qt's meta-type system so it can be a QTest data column in
// tickBoxesFile_data and be compared by QCOMPARE.
Q_DECLARE_METATYPE(kerbo::LetterOptions)

using namespace kerbo;
using kerbo::test::TempWorkDir;

namespace {
// Expected text of the first and second sentences in the worked letter, as currentSentence returns
// them for the seeded workspace.
const QString kPhrase1 = QStringLiteral("Veuillez me rembourser le produit de votre opération promotionnelle :");
const QString kPhrase2 = QStringLiteral("Ainsi que les frais d'envoi à l'adresse suivante :");
// Header and value rows of the managed account's bank block; the header is 74 characters wide, as
// accountBlocks checks, and the values are padded with spaces to sit under their column names.
const QString kHeaderManaged =
    QStringLiteral("Etablissement              Guichet             Numero compte           Cle");
const QString kValuesManaged = QStringLiteral("    10207                     00001              12345678901             42");

// Field values addOffer writes into one product row: five enclosure lines, six address lines, the
// barcode and an optional price.
struct Offer {
    QString nom = QStringLiteral("Yaourt nature x8");
    QStringList pieces{QStringLiteral("Ticket de caisse original"), QStringLiteral("Code barre découpé"),
                       QStringLiteral("Bulletin de participation"), QStringLiteral("RIB"),
                       QStringLiteral("Enveloppe timbrée")};
    // The last two address lines are empty, so the offer address block stops after the fourth
    // line.
    QStringList adresses{QStringLiteral("Opération Yaourt"), QStringLiteral("Service consommateurs"),
                         QStringLiteral("BP 123"), QStringLiteral("13100 AIX EN PROVENCE"), QString(), QString()};
    QString gencod = QStringLiteral("3017620422003");
    // An empty optional skips the PrixEuro write; amountField uses that to test an offer with no
    // price.
    std::optional<double> prix = 2.5;
};

// Values written to one account row; accountBlocks uses the same struct for the managed and the
// occasional accounts tables.
struct Account {
    QString mr = QStringLiteral("MME"), nom = QStringLiteral("MARTIN Anne"), initiales = QStringLiteral("MA");
    QString adresse1 = QStringLiteral("12 rue des Lilas"), adresse2 = QStringLiteral("Bâtiment B, 3e étage");
    QString ville = QStringLiteral("75011 PARIS");
    QString banque = QStringLiteral("BANQUE POPULAIRE"), banque2 = QStringLiteral("PARIS BASTILLE");
    QString etablissement = QStringLiteral("10207"), guichet = QStringLiteral("00001"),
            numero = QStringLiteral("12345678901"), cle = QStringLiteral("42");
};

struct Fixture {
    // The order of these steps matters: the directory is seeded before the Workspace opens it, and
    // the clock is set before anything reads today's date, so every date line comes out the same.
    Fixture()
    {
        dir.seedDelivered();
        fakes.clock.set(QDateTime(QDate(2008, 3, 5), QTime(9, 0)));
        ws = std::make_unique<Workspace>(dir.path(), fakes.services());
        prepareWorkspace(*ws);
    }
    // Appends and posts one ODR product row, then locates it by name so the table's current record
    // is the new offer, which the block helpers read. QVERIFY returns from this helper only: a
    // failed locate is recorded as a failure, but the caller goes on.
    void addOffer(const Offer &o)
    {
        Table &p = ws->produits();
        p.append();
        p.setValue(QStringLiteral("NomProduit"), o.nom);
        p.setValue(QStringLiteral("TyOffre"), QStringLiteral("ODR"));
        // QStringList::value gives an empty string past the end, so a shorter list leaves the
        // remaining Piece fields empty; the same holds for the six Adresse fields below.
        for (int i = 0; i < 5; ++i) p.setValue(QStringLiteral("Piece%1").arg(i + 1), o.pieces.value(i));
        for (int i = 0; i < 6; ++i) p.setValue(QStringLiteral("Adresse%1").arg(i + 1), o.adresses.value(i));
        p.setValue(QStringLiteral("GencodDefaut"), o.gencod);
        if (o.prix) p.setValue(QStringLiteral("PrixEuro"), *o.prix);
        p.post();
        QVERIFY(p.locate(QStringLiteral("NomProduit"), o.nom));
    }
    void addAccount(Table &t, const Account &a)
    {
        t.append();
        // Numero comes from recordCount() + 1 as read right after append.
        t.setValue(QStringLiteral("Numero"), t.recordCount() + 1);
        // Field names are paired with their values so one loop writes all twelve; the names are
        // Latin-1 literals, converted as each one is written.
        const std::pair<const char *, QString> values[] = {
            {"Mr", a.mr},           {"Nom", a.nom},         {"Initiales", a.initiales},
            {"Adresse1", a.adresse1}, {"Adresse2", a.adresse2}, {"Ville", a.ville},
            {"Banque", a.banque},   {"Banque2", a.banque2}, {"Etablissement", a.etablissement},
            {"Guichet", a.guichet}, {"NumeroCompte", a.numero}, {"Cle", a.cle}};
        for (const auto &[f, v] : values) t.setValue(QString::fromLatin1(f), v);
        t.post();
    }
    // The boxes as the letters tab fills them for the current offer and managed account.
    LetterBlocks blocks()
    {
        // Reads the current offer and account rows. false selects the managed bank block rather
        // than the occasional one, as blocksOfOneChoice checks, and the date line uses the fake
        // clock's day.
        const OfferBlocks offer = offerBlocksOf(ws->produits());
        const AccountBlocks account = accountBlocksOf(ws->comptes(), false, fakes.clock.today());
        // freeText is left empty here; each letter test sets its own.
        LetterBlocks b;
        b.dateLine = account.dateLine;
        b.phrase1 = currentSentence(ws->phrase1());
        b.productName = offer.productName;
        b.phrase2 = currentSentence(ws->phrase2());
        b.address = account.address;
        b.bankDetails = account.bankDetails;
        b.barcode = offer.barcode;
        b.amountLine = offer.amountLine;
        b.enclosures = offer.enclosures;
        return b;
    }
    // Declaration order matters: dir is constructed before fakes, whose pdf path comes from it,
    // and ws, declared last, is destroyed first, before the directory goes away.
    TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    std::unique_ptr<Workspace> ws;
};

// Fills a fresh document and splits its plain text on line feeds, so each paragraph becomes one
// list entry and an empty paragraph an empty string.
QStringList letterLines(const LetterBlocks &b, const LetterOptions &o)
{
    QTextDocument doc;
    fillLetter(doc, b, o);
    return doc.toPlainText().split(QLatin1Char('\n'));
}

// Every option on. The five flags are, in order: envelope box, enclosures, bank details, barcode
// and amount, as optionalBlocks passes them; the tick-box file keeps the same order.
const LetterOptions kAll{true, true, true, true, true};
} // namespace

// Slots run in declaration order after initTestCase; each _data slot feeds the slot of the same
// name without the suffix, one run per row.
class TestComposition : public QObject {
    Q_OBJECT

    LetterBlocks m_worked; // the worked example's boxes

private slots:
    // Builds the worked example once. The Fixture and its temporary directory are gone when this
    // slot ends, and m_worked keeps the boxes, so later letter slots need no workspace.
    void initTestCase()
    {
        Fixture f;
        f.addAccount(f.ws->comptes(), Account{});
        f.addOffer(Offer{});
        m_worked = f.blocks();
    }

    // Compares the whole letter with every option on. Each box adds its lines in order, blank
    // separators are a single space, and the free text's empty line stays an empty string, not a
    // space.
    void workedLetter()
    {
        LetterBlocks b = m_worked;
        b.freeText = QStringLiteral("Merci d'avance.\nCordialement,\n\nAnne Martin");
        const QString s = QStringLiteral(" ");
        const QStringList expected{
            QStringLiteral("         "), s, s, s, QStringLiteral("Paris le 05/03/2008"), s, s, kPhrase1,
            QStringLiteral("Yaourt nature x8"), kPhrase2, s, QStringLiteral("MME MARTIN Anne"),
            QStringLiteral("12 rue des Lilas"), QStringLiteral("Bâtiment B, 3e étage"), QStringLiteral("75011 PARIS"), s,
            QStringLiteral("BANQUE POPULAIRE"), QStringLiteral("PARIS BASTILLE"), QStringLiteral("   "), kHeaderManaged,
            kValuesManaged, s, QStringLiteral("Code barre : 3017620422003"), s,
            // toPlainText gives the currency format's no-break space as a plain one
            QStringLiteral("Montant du remboursement : 2,50 €"), s, QStringLiteral("Pièces jointes:"),
            QStringLiteral("Ticket de caisse original"), QStringLiteral("Code barre découpé"),
            QStringLiteral("Bulletin de participation"), QStringLiteral("RIB"), QStringLiteral("Enveloppe timbrée"), s,
            QStringLiteral("Merci d'avance."), QStringLiteral("Cordialement,"), QString(), QStringLiteral("Anne Martin")};
        QTextDocument doc;
        // Earlier content shows that fillLetter replaces the whole document rather than appending
        // to it.
        doc.setPlainText(QStringLiteral("an earlier letter\nreplaced whole"));
        fillLetter(doc, b, kAll);
        QCOMPARE(doc.toPlainText().split(QLatin1Char('\n')), expected);
        // A block count equal to the list size shows that each line is a separate paragraph, not a
        // soft break inside one.
        QCOMPARE(doc.blockCount(), expected.size());
        // Every line is its own paragraph, 48 points in from each side, plain Times new roman 12.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            QCOMPARE(block.blockFormat().leftMargin(), 48.0);
            QCOMPARE(block.blockFormat().rightMargin(), 48.0);
            QCOMPARE(block.blockFormat().textIndent(), 0.0);
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat cf = it.fragment().charFormat();
                QCOMPARE(cf.fontFamilies().toStringList(), QStringList{QStringLiteral("Times new roman")});
                QCOMPARE(cf.fontPointSize(), 12.0);
                QVERIFY(!cf.fontItalic() && !cf.fontUnderline() && cf.fontWeight() == QFont::Normal);
            }
        }
        // The amount line is the amount field's text, no-break space included.
        QVERIFY(doc.findBlockByNumber(24).text().endsWith(QStringLiteral("2,50") + QChar(0xA0) + QChar(0x20AC)));
    }

    // Round-trips the letter through rtf::write and rtf::read with a product name full of markup,
    // RTF braces and control words, non-Latin-1 symbols and a tab. The same text, block count and
    // margins must come back, so the writer must escape all of these.
    void workedLetterThroughRtf()
    {
        LetterBlocks b = m_worked;
        b.productName = QStringLiteral("Yaourt <b>x</b> {nature} \\par & € œ →\tx8");
        // A tab at the start of a free-text line must survive the round trip too.
        b.freeText = QStringLiteral("Merci.\n\tAnne");
        QTextDocument doc;
        fillLetter(doc, b, kAll);
        QTextDocument back;
        QVERIFY(rtf::read(rtf::write(doc), back));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
        QCOMPARE(back.blockCount(), doc.blockCount());
        for (QTextBlock block = back.begin(); block.isValid(); block = block.next()) {
            QCOMPARE(block.blockFormat().leftMargin(), 48.0);
            QCOMPARE(block.blockFormat().rightMargin(), 48.0);
        }
    }

    // Sixteen rows cover every mix of the four optional blocks. Bit 0 of m is the bank details,
    // bit 1 the barcode, bit 2 the amount and bit 3 the enclosures; for example m = 5 gives rib1
    // code0 prix1 pieces0.
    void optionalBlocks_data()
    {
        QTest::addColumn<bool>("rib");
        QTest::addColumn<bool>("codeBarre");
        QTest::addColumn<bool>("prix");
        QTest::addColumn<bool>("pieces");
        for (int m = 0; m < 16; ++m)
            QTest::addRow("rib%d code%d prix%d pieces%d", m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1)
                << bool(m & 1) << bool(m & 2) << bool(m & 4) << bool(m & 8);
    }
    void optionalBlocks()
    {
        QFETCH(bool, rib);
        QFETCH(bool, codeBarre);
        QFETCH(bool, prix);
        QFETCH(bool, pieces);
        LetterBlocks b = m_worked;
        b.freeText = QStringLiteral("Fin");
        // The envelope's box plays no part in the letter.
        const QStringList all = letterLines(b, {true, pieces, rib, codeBarre, prix});
        QCOMPARE(letterLines(b, {false, pieces, rib, codeBarre, prix}), all);
        // Each absent block takes its blank separator with it.
        QCOMPARE(all.size(), 17 + (rib ? 6 : 0) + (codeBarre ? 2 : 0) + (prix ? 2 : 0) + (pieces ? 7 : 0));
        QCOMPARE(all.contains(kHeaderManaged), rib);
        QCOMPARE(all.contains(QStringLiteral("Code barre : 3017620422003")), codeBarre);
        QCOMPARE(all.contains(QStringLiteral("Montant du remboursement : 2,50 €")), prix);
        QCOMPARE(all.contains(QStringLiteral("Pièces jointes:")), pieces);
        QCOMPARE(all.mid(all.size() - 2), (QStringList{QStringLiteral(" "), QStringLiteral("Fin")}));
        // With all four blocks off the letter is 17 lines: the town at index 14, the blank and Fin
        // at the end. With all four on it is 17 + 6 + 2 + 2 + 7 = 34, the worked letter's 37 lines
        // with its four free-text lines replaced by Fin.
        QCOMPARE(all.at(14), QStringLiteral("75011 PARIS"));
    }

    // The rows hold text that would mean something as HTML or RTF, or is very long, to show that
    // fillLetter inserts box text literally.
    void productNameStaysText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << QStringLiteral("<b>x</b> & <i>Lait</i> &amp; &lt;");
        QTest::newRow("braces and backslashes") << QStringLiteral("{\\rtf1 \\par} \\\\ {}");
        QTest::newRow("symbols and tab") << QStringLiteral("€ œ → \t«Yaourt»");
        // A 400-character name with no spaces must come out as one unchanged line, neither cut nor
        // split.
        QTest::newRow("long line") << QString(400, QLatin1Char('w'));
    }
    void productNameStaysText()
    {
        QFETCH(QString, text);
        LetterBlocks b;
        b.productName = text;
        b.freeText = text + QLatin1Char('\n') + text;
        // The other boxes are empty, yet the product still lands at index 8, so the lines above it
        // are written whether or not their boxes have text.
        const QStringList lines = letterLines(b, {});
        QCOMPARE(lines.at(8), text);
        QCOMPARE(lines.mid(lines.size() - 2), (QStringList{text, text}));
        QTextDocument doc;
        fillLetter(doc, b, {});
        // Markup such as <b> must not turn any part of the product line bold.
        for (auto it = doc.findBlockByNumber(8).begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().fontWeight(), int(QFont::Normal));
    }

    // blockLines splits a box on LF or CRLF and drops only the single empty entry a final break
    // leaves: a followed by three breaks gives a and two empty lines, not three.
    void blockLinesOfBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty box") << QString() << QStringList{};
        QTest::newRow("one line") << QStringLiteral("abc") << QStringList{QStringLiteral("abc")};
        QTest::newRow("final break adds none") << QStringLiteral("abc\n") << QStringList{QStringLiteral("abc")};
        QTest::newRow("trailing empty lines kept") << QStringLiteral("a\n\n\n") << QStringList{QStringLiteral("a"), QString(), QString()};
        QTest::newRow("windows breaks") << QStringLiteral("a\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // A lone space is one line, not an empty box; the letter uses such lines as its blank
        // separators.
        QTest::newRow("blank line") << QStringLiteral(" ") << QStringList{QStringLiteral(" ")};
    }
    void blockLinesOfBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, lines);
        QCOMPARE(blockLines(box), lines);
    }

    void emptyBoxesKeepTheirLines()
    {
        // A sender box the user emptied still gives its four lines; an empty free text none.
        LetterBlocks b;
        b.address = QStringLiteral("M. DUPONT\n");
        const QStringList lines = letterLines(b, {});
        // 16 lines: the address starts at index 11, its one filled line is padded with three empty
        // ones to make four, then comes the blank before the absent free text.
        QCOMPARE(lines.size(), 16);
        QCOMPARE(lines.mid(11), (QStringList{QStringLiteral("M. DUPONT"), QString(), QString(), QString(), QStringLiteral(" ")}));
        // An empty date line gives an empty string at index 4, not a space.
        QCOMPARE(lines.at(4), QString());
    }

    // dateLineFor drops the postcode, the first word, and writes the rest with the first letter
    // capital and the others lower case, then " le " and the day. A lower-case accented first
    // letter is left as it is, and a value of one word or none gives an empty town before " le ".
    void dateLineFromTheTown_data()
    {
        QTest::addColumn<QString>("ville");
        QTest::addColumn<QString>("line");
        QTest::newRow("Paris") << QStringLiteral("75011 PARIS") << QStringLiteral("Paris le 05/03/2008");
        QTest::newRow("lower case stored") << QStringLiteral("75011 paris") << QStringLiteral("Paris le 05/03/2008");
        QTest::newRow("several words") << QStringLiteral("13100 AIX EN PROVENCE") << QStringLiteral("Aix en provence le 05/03/2008");
        QTest::newRow("accent keeps its case") << QStringLiteral("91000 évry") << QStringLiteral("évry le 05/03/2008");
        QTest::newRow("capital accent") << QStringLiteral("91000 ÉVRY COURCOURONNES") << QStringLiteral("Évry courcouronnes le 05/03/2008");
        QTest::newRow("no postcode") << QStringLiteral("PARIS") << QStringLiteral(" le 05/03/2008");
        QTest::newRow("empty") << QString() << QStringLiteral(" le 05/03/2008");
        // The town is cut to 30 characters before the case change: 40 B give one B and 29 b.
        QTest::newRow("town cut at 30") << QStringLiteral("12345 ") + QString(40, QLatin1Char('B'))
                                        << QStringLiteral("B") + QString(29, QLatin1Char('b')) + QStringLiteral(" le 05/03/2008");
    }
    void dateLineFromTheTown()
    {
        QFETCH(QString, ville);
        QFETCH(QString, line);
        QCOMPARE(dateLineFor(ville, QDate(2008, 3, 5)), line);
    }

    // Writes one managed account and one occasional account. The occasional one has no name, other
    // bank codes and another town; each block helper is checked against its own table.
    void accountBlocks()
    {
        Fixture f;
        Account a;
        f.addAccount(f.ws->comptes(), a);
        a.nom.clear();
        a.etablissement = QStringLiteral("20041");
        a.guichet = QStringLiteral("01005");
        a.numero = QStringLiteral("0123456R020");
        a.cle = QStringLiteral("43");
        a.ville = QStringLiteral("13100 AIX EN PROVENCE");
        f.addAccount(f.ws->comptesOcas(), a);
        Table &c = f.ws->comptes();
        Table &o = f.ws->comptesOcas();
        // The sender block ends with a line break after the town; the envelope version differs
        // only by the Exp: prefix on its first line.
        QCOMPARE(senderBlock(c), QStringLiteral("MME MARTIN Anne\n12 rue des Lilas\nBâtiment B, 3e étage\n75011 PARIS\n"));
        QCOMPARE(envelopeSenderBlock(c), QStringLiteral("Exp: MME MARTIN Anne\n12 rue des Lilas\nBâtiment B, 3e étage\n75011 PARIS\n"));
        // Without a name the first line is empty, civility included.
        QCOMPARE(blockLines(senderBlock(o)).value(0), QString());
        QCOMPARE(blockLines(envelopeSenderBlock(o)).value(0), QStringLiteral("Exp: "));
        QCOMPARE(accountDateLine(o, QDate(2008, 3, 5)), QStringLiteral("Aix en provence le 05/03/2008"));

        const QStringList managed = blockLines(managedBankBlock(c));
        QCOMPARE(managed, (QStringList{QStringLiteral("BANQUE POPULAIRE"), QStringLiteral("PARIS BASTILLE"),
                                       QStringLiteral("   "), kHeaderManaged, kValuesManaged}));
        // The managed header is 74 characters wide; the occasional one below is 64, with narrower
        // gaps, and its values row is laid out in its own way.
        QCOMPARE(managed.at(3).size(), 74);
        const QStringList occasional = blockLines(occasionalBankBlock(o));
        QCOMPARE(occasional.at(3), QStringLiteral("Etablissement         Guichet          Numero compte         Cle"));
        QCOMPARE(occasional.at(3).size(), 64);
        QCOMPARE(occasional.at(4), QStringLiteral("    20041                    01005              0123456R020             43"));
    }

    // The enclosures block always keeps a line for each of the five pieces, empty or not, and adds
    // the Pièces jointes: heading only when the first piece is filled. The address block starts
    // with a single-space line.
    void offerBlocks_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("adresses");
        QTest::addColumn<QString>("memoPieces");
        QTest::addColumn<QString>("memoAdresseOffre");
        const QStringList five{"P1", "P2", "P3", "P4", "P5"};
        // Six filled address lines give only five: the address block holds at most five lines
        // after its leading space.
        QTest::newRow("all filled") << five << QStringList{"A1", "A2", "A3", "A4", "A5", "A6"}
                                    << "Pièces jointes:\nP1\nP2\nP3\nP4\nP5\n" << " \nA1\nA2\nA3\nA4\nA5\n";
        // A line reading Gestionnaire Xyz ends the address block, though a filled third line is
        // kept in the other rows.
        QTest::newRow("handler's agent") << QStringList{"P1", "", "", "", ""}
                                         << QStringList{"A1", "A2", "Gestionnaire Xyz", "A4", "A5", ""}
                                         << "Pièces jointes:\nP1\n\n\n\n\n" << " \nA1\nA2\n";
        QTest::newRow("no first piece, one address line") << QStringList{"", "P2", "", "", ""}
                                                          << QStringList{"A1", "", "A3", "A4", "", ""}
                                                          << "\nP2\n\n\n\n" << " \nA1\n";
        // An empty first address line is kept; from the second line on, the first empty one ends
        // the block.
        QTest::newRow("gap ends the address") << QStringList{"", "", "", "", ""}
                                              << QStringList{"", "A2", "", "A4", "A5", "A6"} << "\n\n\n\n\n"
                                              << " \n\nA2\n";
        QTest::newRow("four lines") << five << QStringList{"A1", "A2", "A3", "A4", "", "A6"}
                                    << "Pièces jointes:\nP1\nP2\nP3\nP4\nP5\n" << " \nA1\nA2\nA3\nA4\n";
    }
    void offerBlocks()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, adresses);
        QFETCH(QString, memoPieces);
        QFETCH(QString, memoAdresseOffre);
        Fixture f;
        Offer o;
        o.pieces = pieces;
        o.adresses = adresses;
        f.addOffer(o);
        QCOMPARE(enclosuresBlock(f.ws->produits()), memoPieces);
        QCOMPARE(offerAddressBlock(f.ws->produits()), memoAdresseOffre);
        QCOMPARE(barcodeLine(f.ws->produits()), QStringLiteral("Code barre : 3017620422003"));
        // Five piece lines, plus the heading when the first piece is filled.
        QCOMPARE(blockLines(memoPieces).size(), pieces.value(0).isEmpty() ? 5 : 6);
    }

    // An offer with no PrixEuro shows an empty amount. A set amount shows in French currency form
    // with a no-break space before the euro sign, and parseAmount must read each shown value back
    // exactly, from zero to over a million.
    void amountField()
    {
        Fixture f;
        Offer o;
        o.prix.reset();
        f.addOffer(o);
        QCOMPARE(shownAmount(f.ws->produits()), QString());
        const QString shown = shownAmount(2.5);
        QCOMPARE(shown, QStringLiteral("2,50") + QChar(0xA0) + QChar(0x20AC));
        QCOMPARE(amountLineFor(shown), QStringLiteral("Montant du remboursement : 2,50") + QChar(0xA0) + QChar(0x20AC));
        // What the field shows reads back as the amount, for every size of amount.
        for (double v : {0.0, 0.01, 2.5, 2.98, 12.0, 999.99, 1234.56, 1234567.89}) {
            const std::optional<double> back = parseAmount(shownAmount(v));
            QVERIFY2(back.has_value(), qPrintable(shownAmount(v)));
            QCOMPARE(*back, v);
        }
    }

    // Accepted input is stored and returned as the full amount line with two decimals: 3,2 becomes
    // 3,20 and 0 becomes 0,00.
    void typedAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("stored");
        const QString euro = QString(QChar(0xA0)) + QChar(0x20AC);
        QTest::newRow("comma") << QStringLiteral("3,2") << QStringLiteral("Montant du remboursement : 3,20") + euro << 3.2;
        QTest::newRow("as shown") << QStringLiteral("4,10") + euro << QStringLiteral("Montant du remboursement : 4,10") + euro << 4.1;
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("Montant du remboursement : 0,00") + euro << 0.0;
        // Not an amount: nothing stored, no line, the offer keeps its 2,50.
        QTest::newRow("word") << QStringLiteral("trois") << QString() << 2.5;
        QTest::newRow("empty") << QString() << QString() << 2.5;
        // A dot together with a comma is refused, though readAmount accepts a dot used alone.
        QTest::newRow("dot and comma") << QStringLiteral("1.234,5") << QString() << 2.5;
    }
    void typedAmount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(double, stored);
        Fixture f;
        f.addOffer(Offer{});
        Table &p = f.ws->produits();
        const std::optional<QString> result = storeOfferAmount(p, typed);
        QCOMPARE(result.has_value(), !line.isEmpty());
        if (result) QCOMPARE(*result, line);
        // Either way the table is back in Browse, so a rejected amount leaves no pending edit;
        // refresh then rereads the stored value.
        QCOMPARE(p.state(), Table::State::Browse);
        p.refresh();
        QCOMPARE(p.money(QStringLiteral("PrixEuro")), stored);
        // The refusal message quotes the typed text, trimmed.
        if (!result) QVERIFY(invalidAmountMessage(typed).contains(typed.trimmed()));
    }

    // The bool passed to accountBlocksOf selects the managed or the occasional bank block from the
    // same row; the managed result's sender is the envelope sender block. offerBlocksOf bundles
    // the product name, the shown amount, its line and the offer address.
    void blocksOfOneChoice()
    {
        Fixture f;
        f.addAccount(f.ws->comptes(), Account{});
        f.addOffer(Offer{});
        const AccountBlocks managed = accountBlocksOf(f.ws->comptes(), false, QDate(2008, 3, 5));
        const AccountBlocks occasional = accountBlocksOf(f.ws->comptes(), true, QDate(2008, 3, 5));
        QCOMPARE(managed.bankDetails, managedBankBlock(f.ws->comptes()));
        QCOMPARE(occasional.bankDetails, occasionalBankBlock(f.ws->comptes()));
        QVERIFY(managed.bankDetails != occasional.bankDetails);
        QCOMPARE(managed.sender, envelopeSenderBlock(f.ws->comptes()));
        QCOMPARE(managed.dateLine, QStringLiteral("Paris le 05/03/2008"));
        const OfferBlocks offer = offerBlocksOf(f.ws->produits());
        QCOMPARE(offer.productName, QStringLiteral("Yaourt nature x8"));
        QCOMPARE(offer.amount, shownAmount(2.5));
        QCOMPARE(offer.amountLine, amountLineFor(offer.amount));
        QCOMPARE(offer.offerAddress,
                 QStringLiteral(" \nOpération Yaourt\nService consommateurs\nBP 123\n13100 AIX EN PROVENCE\n"));
    }

    // parseAmount accepts a comma or a dot as decimal mark, plain, no-break or narrow no-break
    // spaces, a trailing euro sign and surrounding blanks. It refuses empty text, a bare sign, a
    // second comma, trailing letters, and forms a general number parser would take, such as inf,
    // nan, exponents and hexadecimal.
    void readAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("shown") << QStringLiteral("2,50") + QChar(0xA0) + QChar(0x20AC) << true << 2.5;
        QTest::newRow("plain blank") << QStringLiteral("2,50 €") << true << 2.5;
        QTest::newRow("grouped") << QStringLiteral("1") + QChar(0x202F) + QStringLiteral("234,5 €") << true << 1234.5;
        QTest::newRow("typed comma") << QStringLiteral(" 3,2 ") << true << 3.2;
        QTest::newRow("typed dot") << QStringLiteral("3.20") << true << 3.2;
        QTest::newRow("whole") << QStringLiteral("7") << true << 7.0;
        QTest::newRow("zero") << QStringLiteral("0,00 €") << true << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("sign only") << QStringLiteral("€") << false << 0.0;
        QTest::newRow("word") << QStringLiteral("deux euros") << false << 0.0;
        QTest::newRow("two commas") << QStringLiteral("2,5,0") << false << 0.0;
        QTest::newRow("trailing letter") << QStringLiteral("2,50 €x") << false << 0.0;
        QTest::newRow("infinity") << QStringLiteral("inf") << false << 0.0;
        QTest::newRow("not a number") << QStringLiteral("nan") << false << 0.0;
        QTest::newRow("exponent") << QStringLiteral("1e3") << false << 0.0;
        QTest::newRow("hexadecimal") << QStringLiteral("0x10") << false << 0.0;
    }
    void readAmount()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const std::optional<double> v = parseAmount(text);
        QCOMPARE(v.has_value(), ok);
        if (ok) QCOMPARE(*v, value);
    }

    // roundToCents works on the text. It rounds half away from zero to two decimals, then drops
    // trailing zeros: 11,995 gives 12 and 0,095 gives 0,1. A plain integer such as 3 gets ,00, but
    // 4,001 rounds to 4, and a negative that rounds to zero loses its sign.
    void roundingToCents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("float residue up") << "2,51999998092651" << "2,52";
        QTest::newRow("float residue down") << "2,98000001907349" << "2,98";
        QTest::newRow("carry to units") << "11,995" << "12";
        QTest::newRow("one decimal kept short") << "3,5" << "3,5";
        QTest::newRow("below half") << "3,504" << "3,5";
        QTest::newRow("no comma, one digit") << "3" << "3,00";
        QTest::newRow("no comma, two digits") << "12" << "12,00";
        QTest::newRow("zero cents") << "4,001" << "4";
        QTest::newRow("carry to tens of cents") << "0,095" << "0,1";
        QTest::newRow("negative rounds its size") << "-0,275" << "-0,28";
        QTest::newRow("negative zero") << "-0,001" << "0";
    }
    void roundingToCents()
    {
        QFETCH(QString, text);
        QFETCH(QString, rounded);
        QCOMPARE(roundToCents(text), rounded);
    }

    // floatText prints a float with a comma, up to 15 significant digits, no trailing zeros and no
    // exponent. So 2.52f shows its binary error as 2,51999998092651, which roundToCents then
    // brings back to 2,52.
    void singlePrecisionText()
    {
        QCOMPARE(floatText(2.52f), QStringLiteral("2,51999998092651"));
        QCOMPARE(floatText(2.5f + 0.48f), QStringLiteral("2,98000001907349"));
        QCOMPARE(floatText(2.5f), QStringLiteral("2,5"));
        QCOMPARE(floatText(12.0f), QStringLiteral("12"));
        QVERIFY(!floatText(1e-7f).contains(QLatin1Char('E'), Qt::CaseInsensitive));
    }

    // With no Timbre.txt, the first toggle creates the file with 0,48 and a CRLF, adds that stamp
    // to 2,50 and changes the caption. The second toggle, given the returned caption, takes the
    // stamp off again, so the caption passed in decides between adding and removing.
    void stampAddedThenTakenBack()
    {
        Fixture f;
        f.addOffer(Offer{});
        Table &p = f.ws->produits();
        const SettingsFiles &s = f.ws->settings();
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("params/Timbre.txt"))));

        StampToggle t = applyStampToggle(p, s, kAddStampCaption);
        QVERIFY(t.ok);
        QCOMPARE(f.dir.read(QStringLiteral("params/Timbre.txt")), QByteArray("0,48\r\n"));
        QCOMPARE(t.caption, QStringLiteral("Timbre ajouté"));
        QCOMPARE(t.amount, QStringLiteral("2,98"));
        QCOMPARE(t.amountLine, QStringLiteral("Montant du remboursement : 2,98 €"));
        QCOMPARE(p.state(), Table::State::Edit); // stored by the next post
        p.post();
        QCOMPARE(p.money(QStringLiteral("PrixEuro")), 2.98);

        t = applyStampToggle(p, s, t.caption);
        QVERIFY(t.ok);
        QCOMPARE(t.caption, QStringLiteral("Ajoute timbre"));
        // After removal the amount reads 2,5, not 2,50: it has the short form roundToCents gives,
        // while shownAmount below formats the stored value with two decimals.
        QCOMPARE(t.amount, QStringLiteral("2,5"));
        QCOMPARE(t.amountLine, QStringLiteral("Montant du remboursement : 2,5 €"));
        p.post();
        QCOMPARE(p.money(QStringLiteral("PrixEuro")), 2.5);
        QCOMPARE(shownAmount(p), shownAmount(2.5));
    }

    // Each stamp price is added to, then taken off, every cent amount from 0 to 200 euros: 5
    // prices times 20001 amounts. The sum must equal the amount plus the stamp in whole cents, and
    // the reverse must land on the starting cent despite the float stamp's binary error.
    void stampTwiceComesBackToTheCent()
    {
        // Every amount up to 200 euros, with stamps of several prices, comes back to the cent.
        for (float stamp : {0.48f, 0.53f, 1.16f, 0.01f, 2.5f}) {
            for (int cents = 0; cents <= 20000; ++cents) {
                const QString added = amountWithStamp(cents / 100.0, stamp, true);
                const std::optional<double> sum = parseAmount(added);
                QVERIFY(sum);
                QCOMPARE(qRound64(*sum * 100), qint64(cents) + qRound64(double(stamp) * 100));
                const std::optional<double> back = parseAmount(amountWithStamp(*sum, stamp, false));
                QVERIFY(back);
                // QFAIL names the first cent amount that fails to come back.
                if (qRound64(*back * 100) != cents) QFAIL(qPrintable(QString::number(cents)));
            }
        }
        QCOMPARE(amountWithStamp(2.5, 0.48f, true), QStringLiteral("2,98"));
        QCOMPARE(amountWithStamp(2.98, 0.48f, false), QStringLiteral("2,5"));
    }

    // A stamp file with a dot decimal, found under another letter case of its name, is refused:
    // the error quotes its text, nothing is stored, the table stays in Browse and the file is left
    // as it was.
    void stampThatIsNotANumber()
    {
        Fixture f;
        f.addOffer(Offer{});
        Table &p = f.ws->produits();
        f.dir.write(QStringLiteral("params/timbre.TXT"), "0.48\r\n");
        const StampToggle t = applyStampToggle(p, f.ws->settings(), kAddStampCaption);
        QVERIFY(!t.ok);
        QVERIFY(t.error.contains(QStringLiteral("0.48")));
        QCOMPARE(p.state(), Table::State::Browse);
        QCOMPARE(p.money(QStringLiteral("PrixEuro")), 2.5);
        QCOMPARE(f.dir.read(QStringLiteral("params/timbre.TXT")), QByteArray("0.48\r\n"));
    }

    // countWords counts a word only when a space follows it, so a last word with nothing after it
    // is not counted. Line breaks and tabs do not separate words, and a run of spaces counts once.
    void wordCounter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("words");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("one word, no blank after") << QStringLiteral("Bonjour") << 0;
        QTest::newRow("final blank") << QStringLiteral("Bonjour madame ") << 2;
        QTest::newRow("last word not followed") << QStringLiteral("un deux") << 1;
        QTest::newRow("line break joins") << QStringLiteral("un\ndeux ") << 1;
        QTest::newRow("runs of blanks") << QStringLiteral("  un   deux  ") << 2;
        QTest::newRow("tab is not a blank") << QStringLiteral("un\tdeux ") << 1;
    }
    void wordCounter()
    {
        QFETCH(QString, text);
        QFETCH(int, words);
        QCOMPARE(countWords(text), words);
    }

    // countLines counts laid-out lines: a final line break adds none, empty lines inside do count,
    // and a long paragraph counts each wrapped line. The -1 row is checked only as more than five
    // lines.
    void lineCounter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("one line") << QStringLiteral("Bonjour") << 1;
        QTest::newRow("final empty line not counted") << QStringLiteral("un\ndeux\n") << 2;
        QTest::newRow("empty lines inside count") << QStringLiteral("un\n\n\ndeux") << 4;
        QTest::newRow("wrapped line") << QStringLiteral("mot ").repeated(200) << -1;
    }
    void lineCounter()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QTextDocument doc;
        doc.setPlainText(text);
        // A fixed width of 300 makes the 800-character row wrap onto several lines.
        doc.setTextWidth(300);
        doc.size(); // lays it out
        if (lines >= 0)
            QCOMPARE(countLines(doc), lines);
        else
            QVERIFY(countLines(doc) > 5);
    }

    // With no Cases.txt, the first load returns LetterOptions{} and writes a file that ticks the
    // first two boxes, so the second load reads those. Saves write oui or non for each box in
    // option order, one CRLF-ended line each.
    void tickBoxesFirstAndSecondShowing()
    {
        Fixture f;
        const SettingsFiles &s = f.ws->settings();
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("params/Cases.txt"))));
        QCOMPARE(loadLetterOptions(s), LetterOptions{});
        QCOMPARE(f.dir.read(QStringLiteral("params/Cases.txt")), QByteArray("oui\r\noui\r\nnon\r\nnon\r\nnon\r\n"));
        QCOMPARE(loadLetterOptions(s), (LetterOptions{true, true, false, false, false}));

        saveLetterOptions(s, {false, true, true, false, true});
        QCOMPARE(f.dir.read(QStringLiteral("params/Cases.txt")), QByteArray("non\r\noui\r\noui\r\nnon\r\noui\r\n"));
        QCOMPARE(loadLetterOptions(s), (LetterOptions{false, true, true, false, true}));
    }

    void tickBoxesFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<LetterOptions>("options");
        // A file with fewer than five lines leaves the missing boxes unticked.
        QTest::newRow("missing lines unticked") << QByteArray("oui\r\n") << LetterOptions{true, false, false, false, false};
        // Only the exact lower-case word oui ticks a box; Oui, oui with a trailing space, yes and
        // 1 do not.
        QTest::newRow("only oui ticks") << QByteArray("Oui\r\noui \r\nyes\r\n1\r\noui\r\n") << LetterOptions{false, false, false, false, true};
        QTest::newRow("empty file") << QByteArray() << LetterOptions{};
        // LF-only line ends are read too, while saves here write CRLF.
        QTest::newRow("unix line ends") << QByteArray("oui\noui\noui\noui\noui\n") << LetterOptions{true, true, true, true, true};
    }
    void tickBoxesFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(LetterOptions, options);
        Fixture f;
        // Another spelling of the name is the same file, read and rewritten in place.
        f.dir.write(QStringLiteral("params/cases.txt"), content);
        QCOMPARE(loadLetterOptions(f.ws->settings()), options);
        // Loading leaves an existing file unchanged.
        QCOMPARE(f.dir.read(QStringLiteral("params/cases.txt")), content);
        saveLetterOptions(f.ws->settings(), kAll);
        QCOMPARE(f.dir.read(QStringLiteral("params/cases.txt")), QByteArray("oui\r\noui\r\noui\r\noui\r\noui\r\n"));
        // Saving rewrites the lower-case file and creates no second file under the default
        // spelling.
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("params/Cases.txt"))));
    }
};

KERBO_TEST(TestComposition)
#include "tst_composition.moc"
