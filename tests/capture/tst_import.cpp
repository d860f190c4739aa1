/*
 * Exercises importSheetText directly on an in-memory workspace and checks both the ImportOutcome
 * it returns (saved, name, warnings, replaced, refusal title and text) and what it leaves in the
 * tables. Each test builds a fresh test::CaptureWorkspace, so the product, archive, picture and
 * claim-history tables start empty apart from what the helpers below add. Fixture bytes go through
 * decodeSheetBytes first, so the import sees the same text it would get from a file. The last test
 * covers readSheetFile on its own: encoding, binary, missing, oversized and empty files.
 */
#include "common/Titles.h"
#include "store/Fields.h"
#include "CaptureFixtures.h"
#include "TestMain.h"
#include "capture/MakerSheet.h"
#include "capture/QuarmelSheet.h"
#include "capture/SheetImport.h"
#include "capture/VintoliaSheet.h"

using namespace kerbo;

namespace {

// Decodes fixture bytes with the same routine the import uses for files, so the Windows-1252
// fixtures reach importSheetText as proper Unicode.
QString fixtureText(const QString &name) { return decodeSheetBytes(test::captureFixtureBytes(name)); }

// Adds one earlier refund to the claim-history table, the table the import searches to build its
// "déjà fait l'objet d'au moins un remboursement" warnings. Values are set between append and
// post, and post commits the record.
void addClaim(Table &memoire, const QString &name, const QString &number, const QDate &sent, const QString &account)
{
    memoire.append();
    memoire.setValue(field::ProductName, name);
    memoire.setValue(field::ProductId, number);
    memoire.setValue(field::SentDate, sent);
    memoire.setValue(field::Name, account);
    memoire.post();
}

// Stores a small red image under a product name in the pictures table, so the replace test can see
// the picture move to the second pictures table.
void addPicture(Table &visuels, const QString &name)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    visuels.append();
    visuels.setValue(field::ProductName, name);
    visuels.setPicture(field::ProductPicture, img);
    visuels.post();
}

} // namespace

class TestSheetImport : public QObject {
    Q_OBJECT

private slots:
    // With empty options the site is the maker's and the name comes from the sheet itself, which
    // for the worked example is "Biscuits au beurre". The first sheet saved in an empty workspace
    // gets ProductId "1".
    void makersSheetWithItsProposedName()
    {
        test::CaptureWorkspace cw;
        cw.ws.accounts.ribParDefaut = QStringLiteral("RIP");
        const ImportOutcome o = importSheetText(cw.ws, fixtureText(QStringLiteral("maker_worked_example.txt")), {});
        QVERIFY2(o.saved, qPrintable(o.refusal));
        QCOMPARE(o.name, QStringLiteral("Biscuits au beurre"));
        QVERIFY(o.warnings.isEmpty());
        QVERIFY(!o.replaced);
        test::FieldList expected = test::workedExampleFields();
        // "Reste" is dropped from the field-by-field comparison because it is checked separately
        // below to be null.
        expected.removeIf([](const auto &f) { return f.first == QLatin1String("Reste"); });
        test::compareFields(cw.ws.produits(), expected);
        QVERIFY(cw.ws.produits().isNull(field::Remaining)); // no managed account yet
        QCOMPARE(cw.ws.produits().text(field::ProductId), QStringLiteral("1"));
    }

    // Each row gives the site, the text, an optional name, and the refusal title and message
    // expected. Maker-site refusals use the common Warning title; incomplete partner-site
    // selections use kSelectionIncompleteTitle.
    void refusals_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString attention = title::Warning;
        QTest::newRow("not a maker's sheet") << int(OfferSite::Maker) << QStringLiteral("Bonjour\nUne offre\n") << QString()
                                             << attention << kSheetNotConform;
        // This fixture is a maker's sheet with no product name the import can find, and no name is
        // given, so the import asks for --name instead of saving.
        QTest::newRow("maker's sheet without a name") << int(OfferSite::Maker) << fixtureText(QStringLiteral("maker_bon_plan.txt"))
                                                      << QString() << attention
                                                      << QStringLiteral("Aucun nom de produit trouvé : indiquez-le avec --name.");
        // Vintolia text that lacks the offer number is refused as an incomplete selection, not as
        // a non-conform sheet.
        QTest::newRow("Vintolia without the offer number") << int(OfferSite::Principal) << QStringLiteral("Produit\nOffre ab000")
                                                           << QString() << kSelectionIncompleteTitle << kVintoliaIncomplete;
        // Three extra lines on a valid Quarmel offer make it 16 lines, which the import refuses as
        // incomplete, so the Quarmel check depends on the number of lines.
        QTest::newRow("Quarmel of 16 lines") << int(OfferSite::Secondary)
                                             << fixtureText(QStringLiteral("quarmel_offer.txt")) + QStringLiteral("a\nb\nc\n")
                                             << QString() << kSelectionIncompleteTitle << kQuarmelIncomplete;
        // Supplying a name does not get a Vintolia page past the maker-site structure check: it is
        // still refused as not conform.
        QTest::newRow("a Vintolia page read as a maker's sheet") << int(OfferSite::Maker)
                                                                 << fixtureText(QStringLiteral("vintolia_offer.txt")) << QStringLiteral("X")
                                                                 << attention << kSheetNotConform;
    }
    // The options brace holds the site, the name and the replace flag, in that order. The check
    // that no product record exists holds for every refusal row.
    void refusals()
    {
        QFETCH(int, site);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, message);
        test::CaptureWorkspace cw;
        const ImportOutcome o = importSheetText(cw.ws, text, {OfferSite(site), name, false});
        QVERIFY(!o.saved);
        QCOMPARE(o.refusalTitle, title);
        QCOMPARE(o.refusal, message);
        QCOMPARE(cw.ws.produits().recordCount(), 0);
    }

    // The text opens with blank CRLF lines and has no creation line, yet it is saved: the import
    // fills the Created field itself and keeps the link line as the first piece.
    void pastedListHeaderBecomesAConformSheet()
    {
        test::CaptureWorkspace cw;
        const QString text = QStringLiteral("\r\n\r\nLa liste des fiches\r\nwww.kerbo-odr.fr/gestprodremb.php?id=9\r\nPreuve\r\n");
        const ImportOutcome o = importSheetText(cw.ws, text, {OfferSite::Maker, QStringLiteral("Liste"), false});
        QVERIFY2(o.saved, qPrintable(o.refusal));
        QCOMPARE(cw.ws.produits().text(field::Created), QStringLiteral("Fiche créée le : 13/12/2026"));
        QCOMPARE(cw.ws.produits().text(field::piece(1)), QStringLiteral("www.kerbo-odr.fr/gestprodremb.php?id=9"));
    }

    // The sheet is first saved under the name taken from the sheet. Its picture is then stored
    // under the upper-case name, to check that the lookup ignores letter case in the pictures
    // table as well.
    void anExistingSheetIsRefusedUnlessReplaced()
    {
        test::CaptureWorkspace cw;
        Table &p = cw.ws.produits();
        const QString text = fixtureText(QStringLiteral("maker_worked_example.txt"));
        QVERIFY(importSheetText(cw.ws, text, {}).saved);
        addPicture(cw.ws.visuels(), QStringLiteral("BISCUITS AU BEURRE"));

        // Another letter case is the same sheet: refused, nothing touched.
        ImportOutcome o = importSheetText(cw.ws, text, {OfferSite::Maker, QStringLiteral("biscuits AU beurre"), false});
        QVERIFY(!o.saved);
        QCOMPARE(o.refusal, QStringLiteral("Cet enregistrement existe déjà ! Utilisez --replace pour le remplacer."));
        QCOMPARE(p.recordCount(), 1);
        QCOMPARE(cw.ws.archives().recordCount(), 0);
        QCOMPARE(cw.ws.visuels().recordCount(), 1);

        // With the replace flag on, the sheet is saved under the name as typed and gets ProductId
        // "2", not the old "1". The old record goes both to the archives and to produits2, and its
        // picture moves from visuels to visuels2.
        o = importSheetText(cw.ws, text, {OfferSite::Maker, QStringLiteral("biscuits AU beurre"), true});
        QVERIFY(o.saved);
        QVERIFY(o.replaced);
        QCOMPARE(p.recordCount(), 1);
        QCOMPARE(p.text(field::ProductName), QStringLiteral("biscuits AU beurre"));
        QCOMPARE(p.text(field::ProductId), QStringLiteral("2"));
        Table &archives = cw.ws.archives();
        QCOMPARE(archives.recordCount(), 1);
        // Table::text reads the current record, so the cursor is moved onto the single archived
        // record before its fields are compared.
        archives.first();
        QCOMPARE(archives.text(field::ProductName), QStringLiteral("Biscuits au beurre"));
        QCOMPARE(archives.text(field::ProductId), QStringLiteral("1"));
        QCOMPARE(cw.ws.produits2().recordCount(), 1);
        QCOMPARE(cw.ws.produits2().text(field::ProductName), QStringLiteral("Biscuits au beurre"));
        QCOMPARE(cw.ws.visuels().recordCount(), 0);
        QCOMPARE(cw.ws.visuels2().recordCount(), 1);
        QCOMPARE(cw.ws.visuels2().text(field::ProductName), QStringLiteral("BISCUITS AU BEURRE"));
    }

    void aNameLongerThanItsFieldMatchesItsCut()
    {
        // The sheet is stored under the first 100 characters of the name: a second capture of
        // the same long name finds that sheet instead of failing on the table's key. The claim
        // history holds 80 characters of the name, and a claim found there still warns.
        test::CaptureWorkspace cw;
        // The claim name is 80 'B's, which is exactly the first 80 characters of longName, so it
        // matches on the history's cut.
        addClaim(cw.ws.memoire(), QString(80, QLatin1Char('B')), QStringLiteral("9"), QDate(2026, 3, 1), QStringLiteral("Dupont Jean"));
        const QString text = fixtureText(QStringLiteral("maker_worked_example.txt"));
        // longName is 106 characters, 100 'B's plus " suite". The saved name is cut to the 100
        // 'B's, as the comparison below shows.
        const QString longName = QString(100, QLatin1Char('B')) + QStringLiteral(" suite");
        ImportOutcome o = importSheetText(cw.ws, text, {OfferSite::Maker, longName, false});
        QVERIFY2(o.saved, qPrintable(o.refusal));
        QCOMPARE(o.name, QString(100, QLatin1Char('B')));
        QCOMPARE(o.warnings, QStringList{QStringLiteral("Ce produit a déjà fait l'objet d'au moins un remboursement le :01/03/2026 "
                                                        "sur le compte : Dupont Jean")});
        // Adding " bis" changes only characters beyond the 100th, so the cut name is the same 100
        // 'B's and the existing sheet is found and refused.
        o = importSheetText(cw.ws, text, {OfferSite::Maker, longName + QStringLiteral(" bis"), false});
        QVERIFY(!o.saved);
        QCOMPARE(o.refusal, QStringLiteral("Cet enregistrement existe déjà ! Utilisez --replace pour le remplacer."));
        // Replacing with the long name finds the stored sheet through its cut name and leaves one
        // product record.
        o = importSheetText(cw.ws, text, {OfferSite::Maker, longName, true});
        QVERIFY2(o.saved, qPrintable(o.refusal));
        QVERIFY(o.replaced);
        QCOMPARE(cw.ws.produits().recordCount(), 1);
    }

    void earlierClaimsWarnButImport()
    {
        test::CaptureWorkspace cw;
        // The claim is stored in a different letter case from the sheet's "Biscuits au beurre" and
        // is still found. The warning shows its date as dd/MM/yyyy: 2008-03-12 becomes 12/03/2008.
        addClaim(cw.ws.memoire(), QStringLiteral("BISCUITS au beurre"), QStringLiteral("77"), QDate(2008, 3, 12), QStringLiteral("Dupont Jean"));
        addClaim(cw.ws.memoire(), QStringLiteral("Yaourts"), QStringLiteral("12045"), QDate(2026, 1, 5), QStringLiteral("Martin Léa"));

        ImportOutcome o = importSheetText(cw.ws, fixtureText(QStringLiteral("maker_worked_example.txt")), {});
        QVERIFY(o.saved);
        QCOMPARE(o.warnings, QStringList{QStringLiteral("Ce produit a déjà fait l'objet d'au moins un remboursement le :12/03/2008 "
                                                        "sur le compte : Dupont Jean")});
        // claimHistoryQuestion builds the same sentence followed by "voulez-vous l'enregistrer ?".
        // The import outcome carries the sentence without that question.
        QCOMPARE(claimHistoryQuestion({QDate(2008, 3, 12), QStringLiteral("Dupont Jean")}),
                 QStringLiteral("Ce produit a déjà fait l'objet d'au moins un remboursement le :12/03/2008 sur le compte : "
                                "Dupont Jean voulez-vous l'enregistrer ?"));

        // A name typed with trailing blanks finds the claim of the name without them.
        o = importSheetText(cw.ws, fixtureText(QStringLiteral("maker_yaourts_cp1252_crlf.txt")),
                            {OfferSite::Maker, QStringLiteral("Yaourts   "), false});
        QVERIFY(o.saved);
        // Only the "Yaourts" claim matches here, so there is exactly one warning; the Biscuits
        // claim does not apply to this sheet.
        QCOMPARE(o.warnings.size(), 1);

        // The principal partner site looks claims up by offer number.
        o = importSheetText(cw.ws, fixtureText(QStringLiteral("vintolia_offer.txt")), {OfferSite::Principal, QString(), false});
        // The Vintolia offer is matched to the claim saved under the name "Yaourts" through its
        // number 12045, not through its name.
        QVERIFY(o.saved);
        QCOMPARE(o.warnings, QStringList{QStringLiteral("Ce produit a déjà fait l'objet d'au moins un remboursement le :05/01/2026 "
                                                        "sur le compte : Martin Léa")});

        // The secondary site asks nothing.
        addClaim(cw.ws.memoire(), QStringLiteral("Gel douche Fraîcheur"), QStringLiteral("1"), QDate(2026, 2, 2), QStringLiteral("X"));
        // A claim stored under exactly the sheet's name still gives no warning for the secondary
        // site.
        o = importSheetText(cw.ws, fixtureText(QStringLiteral("quarmel_offer.txt")), {OfferSite::Secondary, QString(), false});
        QVERIFY(o.saved);
        QVERIFY(o.warnings.isEmpty());
        QCOMPARE(o.name, QStringLiteral("Gel douche Fraîcheur"));
    }

    void partnerSitesWithTheirNames()
    {
        test::CaptureWorkspace cw;
        // The daily Vintolia page is saved under the name read from it, with ProductId "0".
        ImportOutcome o = importSheetText(cw.ws, fixtureText(QStringLiteral("vintolia_daily.txt")), {OfferSite::Principal, QString(), false});
        QVERIFY2(o.saved, qPrintable(o.refusal));
        QCOMPARE(o.name, QStringLiteral("Chocolat noir 70%"));
        QCOMPARE(cw.ws.produits().text(field::ProductId), QStringLiteral("0"));
        o = importSheetText(cw.ws, fixtureText(QStringLiteral("vintolia_offer.txt")), {OfferSite::Principal, QString(), false});
        QCOMPARE(o.name, QStringLiteral("Lessive liquide Fraîcheur 2L"));
        QCOMPARE(cw.ws.produits().text(field::Identifier), QStringLiteral("229596951092"));
        // A given name overrides the Quarmel sheet's own name. Its ProductId starts with "QM2";
        // only that prefix is checked.
        o = importSheetText(cw.ws, fixtureText(QStringLiteral("quarmel_offer.txt")), {OfferSite::Secondary, QStringLiteral("Gel 2"), false});
        QCOMPARE(o.name, QStringLiteral("Gel 2"));
        QVERIFY(cw.ws.produits().text(field::ProductId).startsWith(QStringLiteral("QM2")));
    }

    // readSheetFile returns an empty optional on failure and puts the reason into error.
    void sheetFilesAreReadOrRefused()
    {
        test::TempWorkDir dir;
        QString error;
        // These bytes are not valid UTF-8, so they are read as Windows-1252: 0xE9 becomes é and
        // 0x80 becomes €. The CRLF line ends are kept as they are.
        dir.write(QStringLiteral("cp.txt"), QByteArray("Fiche cr\xe9\xe9" "e le\r\nPrix : 2\x80\r\n"));
        QCOMPARE(readSheetFile(dir.file(QStringLiteral("cp.txt")), &error).value(), QStringLiteral("Fiche créée le\r\nPrix : 2€\r\n"));
        // The NUL bytes mark this file as binary, and the message names the file's path.
        dir.write(QStringLiteral("bin.dat"), QByteArray("\x7f" "ELF\0\0\x01", 7));
        QVERIFY(!readSheetFile(dir.file(QStringLiteral("bin.dat")), &error));
        QCOMPARE(error, QStringLiteral("Le fichier %1 n'est pas un fichier texte.").arg(dir.file(QStringLiteral("bin.dat"))));
        // A missing file is refused with a message that starts with "Fichier introuvable".
        QVERIFY(!readSheetFile(dir.file(QStringLiteral("absent.txt")), &error));
        QVERIFY(error.startsWith(QStringLiteral("Fichier introuvable")));
        // A 9 MiB file is refused as too large. The test only shows that 9 MiB is over the limit.
        dir.write(QStringLiteral("big.txt"), QByteArray(9 * 1024 * 1024, 'a'));
        QVERIFY(!readSheetFile(dir.file(QStringLiteral("big.txt")), &error));
        QVERIFY(error.contains(QStringLiteral("trop volumineux")));
        dir.write(QStringLiteral("empty.txt"), QByteArray());
        // An empty file reads as an empty string with no error, so any refusal of empty text comes
        // later, from the import.
        QCOMPARE(readSheetFile(dir.file(QStringLiteral("empty.txt")), &error).value(), QString());
    }
};

KERBO_TEST(TestSheetImport)
#include "tst_import.moc"
