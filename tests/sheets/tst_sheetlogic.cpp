/*
 * Tests the sheet logic behind the products tab: the proof banner, rating bounds, the offer kind
 * picker, sorting and searching in SheetListModel, and SheetSelection, which links selection,
 * deletion with undo, restoring from the archives, purging of expired sheets and manual sheet
 * entry to dialogs and signals. Each test starts from a new SheetsFolder, whose fake dialogs log
 * every message and give the answer set beforehand with dialogs.answer, and whose fake clock
 * provides today's date. Signal spies count how often SheetSelection tells the panels that
 * something changed.
 */
#include "SheetsFixture.h"
#include "TestMain.h"
#include "sheets/SheetDisplay.h"
#include "sheets/SheetLifecycle.h"
#include "sheets/SheetList.h"
#include "sheets/SheetSelection.h"

#include <QSignalSpy>
#include <QTest>

using namespace kerbo;
using test::SheetsFolder;

namespace {
// Names are read in the model's row order, so a comparison checks the order as well as the
// content.
QStringList listed(SheetListModel &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i) out << m.nameAt(i);
    return out;
}
// Each banner colour is compared exactly with ProofBanner::colour; a proof that matches no rule
// comes back in black.
const QColor kRed(255, 0, 0), kOrange(255, 119, 0), kGreen(0, 128, 0);
} // namespace

class TestSheetLogic : public QObject {
    Q_OBJECT

private slots:
    // The rows show that a rule matches a phrase anywhere in the proof (row 1 begins with an
    // ellipsis, row 7 with "x"), that the banner may be fixed text rather than the proof itself
    // (rows 1, 4 and 5), and that the match is case-sensitive (the upper-case row matches
    // nothing).
    void proofBanner_data()
    {
        QTest::addColumn<QString>("proof");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QColor>("colour");
        // This text is the whole banner of row 4 and the start of row 1's banner, which adds its
        // own sentence after it.
        const QString unverified = QStringLiteral(
            "Attention ! Modalités non vérifiées par nos soins. Contrôlez les modalités dans votre magasin !");
        QTest::newRow("1 shop check") << QStringLiteral("… dans votre magasin ! Il semble …")
                                      << unverified + QStringLiteral(" Il semble qu'une preuve d'achat spécifique soit nécessaire. ")
                                      << kRed;
        QTest::newRow("2 must mention") << QStringLiteral("Votre achat doit obligatoirement mentionner le produit")
                                        << QStringLiteral("Votre achat doit obligatoirement mentionner le produit") << kRed;
        QTest::newRow("3 not carrying") << QStringLiteral("Attention : Produit non porteur de l'offre")
                                        << QStringLiteral("Attention : Produit non porteur de l'offre") << kRed;
        QTest::newRow("4 unverified") << QStringLiteral("Modalités non vérifiées") << unverified << kOrange;
        QTest::newRow("5 specific") << QStringLiteral("Preuve spécifique nécessaire")
                                    << QStringLiteral("Attention ! Preuve d'achat spécifique nécessaire. ") << kRed;
        QTest::newRow("6 not needed") << QStringLiteral("Preuve d'achat spécifique non nécessaire")
                                      << QStringLiteral("Preuve d'achat spécifique non nécessaire") << kGreen;
        QTest::newRow("7 indispensable") << QStringLiteral("x Preuve d'achat spécifique indispensable")
                                         << QStringLiteral("Preuve d'achat spécifique indispensable") << kRed;
        // No rule: this sheet's own proof, never the banner of the sheet seen before.
        QTest::newRow("none") << QStringLiteral("Aucune preuve d'achat spécifique n'est réclamée.")
                              << QStringLiteral("Aucune preuve d'achat spécifique n'est réclamée.") << QColor(Qt::black);
        QTest::newRow("case matters") << QStringLiteral("PREUVE D'ACHAT SPÉCIFIQUE INDISPENSABLE")
                                      << QStringLiteral("PREUVE D'ACHAT SPÉCIFIQUE INDISPENSABLE") << QColor(Qt::black);
    }
    void proofBanner()
    {
        QFETCH(QString, proof);
        QFETCH(QString, banner);
        QFETCH(QColor, colour);
        const ProofBanner b = bannerForProof(proof);
        QCOMPARE(b.text, banner);
        QCOMPARE(b.colour, colour);
    }

    // The typed rating is stored in Interet by addSheet and then clamped: 25 becomes 20, 0 and -3
    // become 1, and 7 and 20 stay as they are.
    void ratingIsKeptWithinOneToTwenty_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("25") << 25 << 20;
        QTest::newRow("20") << 20 << 20;
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("-3") << -3 << 1;
        QTest::newRow("7") << 7 << 7;
    }
    void ratingIsKeptWithinOneToTwenty()
    {
        QFETCH(int, typed);
        SheetsFolder f;
        f.addSheet(QStringLiteral("Lait"), {}, typed);
        keepRatingInBounds(f.p());
        QTEST(f.p().integer(QStringLiteral("Interet")), "stored");
    }

    // Clamping has no current row to act on here and must not append one.
    void ratingOfAnEmptyTableStoresNoRow()
    {
        SheetsFolder f;
        keepRatingInBounds(f.p());
        QCOMPARE(f.p().recordCount(), 0);
    }

    // insert opens an unposted row; each pick sets TyOffre and Offre2 from the label, and a later
    // pick overwrites the earlier one, as when "1er achat remboursé" gives ODR and empties the
    // Offre2 set by the pick before it.
    void offerKindPickerSetsKindAndConditions()
    {
        SheetsFolder f;
        f.p().insert();
        applyOfferKind(f.p(), QStringLiteral("Satisfait ou remboursé"));
        QCOMPARE(f.p().text(QStringLiteral("TyOffre")), QStringLiteral("SOR"));
        QCOMPARE(f.p().text(QStringLiteral("Offre2")), QStringLiteral("Donnez vos motifs en :"));
        applyOfferKind(f.p(), QStringLiteral("1er achat remboursé"));
        QCOMPARE(f.p().text(QStringLiteral("TyOffre")), QStringLiteral("ODR"));
        QCOMPARE(f.p().text(QStringLiteral("Offre2")), QString());
        applyOfferKind(f.p(), QStringLiteral("Offre partiellement remboursée"));
        QCOMPARE(f.p().text(QStringLiteral("TyOffre")), QStringLiteral("PAR"));
        // A bon plan keeps no kind from an earlier pick.
        applyOfferKind(f.p(), QStringLiteral("Bon plan"));
        QCOMPARE(f.p().text(QStringLiteral("TyOffre")), QString());
        QCOMPARE(f.p().text(QStringLiteral("Offre1")), QStringLiteral("Bon plan"));
        // The row is cancelled so nothing from the picker is stored.
        f.p().cancel();
    }

    // Worked orders for the three sheets: Alphabetical ignores case, so "Café" comes after
    // "beurre"; Newest puts the last added first; Urgent puts the earliest DateLimite first;
    // Rating puts the highest Interet first, 15, 9, then 5.
    void sortOrders()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("beurre"), QDate(2027, 3, 1), 5);
        f.addSheet(QStringLiteral("Café"), QDate(2027, 1, 1), 15);
        f.addSheet(QStringLiteral("abricots"), QDate(2027, 2, 1), 9);
        SheetListModel m(f.p());
        m.sortBy(SheetSort::Alphabetical);
        QCOMPARE(listed(m), (QStringList{"abricots", "beurre", "Café"}));
        // A new sort moves the current row back to the top.
        QCOMPARE(m.currentRow(), 0);
        m.sortBy(SheetSort::Newest);
        QCOMPARE(listed(m), (QStringList{"abricots", "Café", "beurre"}));
        m.sortBy(SheetSort::Urgent);
        QCOMPARE(listed(m), (QStringList{"Café", "abricots", "beurre"}));
        m.sortBy(SheetSort::Rating);
        QCOMPARE(listed(m), (QStringList{"Café", "abricots", "beurre"}));
        // Both captions begin with three blanks, which the comparison checks.
        QCOMPARE(productsCaption(SheetSort::Rating), QStringLiteral("   Liste des offres (par côte)"));
        QCOMPARE(webCaption(SheetSort::Urgent), QStringLiteral("   Offres (urgentes)"));
    }

    // "lait" finds three spellings of the word; "_" and "%" are matched as themselves, not as
    // wildcards; and the quote and SQL-like text are taken as plain text, the last one matching no
    // name.
    void searchMatchesAnywhereIgnoringCaseAndAccents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("lait") << QStringLiteral("lait") << QStringList{"Lait demi-écrémé", "PETIT LAIT", "lait_de_coco"};
        QTest::newRow("café finds CAFÉ") << QStringLiteral("café") << QStringList{"CAFÉ MOULU"};
        QTest::newRow("underscore is literal") << QStringLiteral("t_d") << QStringList{"lait_de_coco"};
        QTest::newRow("percent is literal") << QStringLiteral("50%") << QStringList{"Remise 50% l'été"};
        QTest::newRow("quote is literal") << QStringLiteral("l'été") << QStringList{"Remise 50% l'été"};
        QTest::newRow("sql text is data") << QStringLiteral("') OR 1=1 --") << QStringList{};
    }
    void searchMatchesAnywhereIgnoringCaseAndAccents()
    {
        QFETCH(QString, text);
        SheetsFolder f;
        for (const char *n : {"Lait demi-écrémé", "PETIT LAIT", "lait_de_coco", "CAFÉ MOULU", "Remise 50% l'été", "Beurre"})
            f.addSheet(QString::fromUtf8(n));
        SheetListModel m(f.p());
        m.sortBy(SheetSort::Alphabetical);
        m.search(text);
        // The model reports a search in progress as long as a search text is applied.
        QVERIFY(m.searching());
        QFETCH(QStringList, found);
        QStringList expected = found;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(listed(m), expected);
    }

    // The search for "LAIT" keeps two of the three sheets, and in alphabetical order row 1 is
    // "Petit lait"; choosing it moves the table's current row, the remembered name and the list's
    // current row together, and emits sheetSelected once.
    void pickingASearchResultMakesItCurrent()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Beurre"));
        f.addSheet(QStringLiteral("Lait"));
        f.addSheet(QStringLiteral("Petit lait"));
        SheetSelection sel(f.ws);
        sel.sort(SheetSort::Alphabetical);
        sel.search(QStringLiteral("LAIT"));
        QCOMPARE(sel.products().rowCount(), 2);
        QSignalSpy selected(&sel, &SheetSelection::sheetSelected);
        QVERIFY(sel.choose(sel.products(), 1));
        QCOMPARE(f.p().text(QStringLiteral("NomProduit")), QStringLiteral("Petit lait"));
        QCOMPARE(sel.currentSheetName(), QStringLiteral("Petit lait"));
        QCOMPARE(selected.count(), 1); // the panels and the letters tab follow
        QCOMPARE(sel.products().currentRow(), 1);
        // A sort ends the search.
        sel.sort(SheetSort::Newest);
        QVERIFY(!sel.searching());
        QCOMPARE(sel.products().rowCount(), 3);
    }

    // Selecting with no sheet warns and returns false; entering and leaving the tab afterwards
    // must not append an empty row.
    void selectingOnAnEmptyTableSaysSo()
    {
        SheetsFolder f;
        SheetSelection sel(f.ws);
        QVERIFY(!sel.selectSheet());
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("La table produits est vide, chargez des produits dans l'onglet Web"));
        // Showing and leaving the tab of an empty table stores no row.
        sel.enterProductsTab();
        QVERIFY(sel.tryLeaveProductsTab());
        QCOMPARE(f.p().recordCount(), 0);
    }

    // The remembered name is found ignoring case ("LAIT" finds "Lait"); a name that is no longer
    // there falls back to the first sheet in the current sort, here "Beurre".
    void showingTheTabFallsBackToTheFirstSheet()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Beurre"));
        f.addSheet(QStringLiteral("Lait"));
        SheetSelection sel(f.ws);
        sel.sort(SheetSort::Alphabetical);
        sel.rememberSheet(QStringLiteral("LAIT"));
        sel.enterProductsTab();
        QCOMPARE(f.p().text(QStringLiteral("NomProduit")), QStringLiteral("Lait"));
        sel.rememberSheet(QStringLiteral("Gone"));
        sel.enterProductsTab();
        QCOMPARE(f.p().text(QStringLiteral("NomProduit")), QStringLiteral("Beurre"));
        QCOMPARE(sel.currentSheetName(), QStringLiteral("Beurre"));
    }

    // Tracing the counts: the refused deletion emits nothing; the first confirmed deletion turns
    // undo on (undo 1, changed 1); the second changes the sheets but not the availability (undo 1,
    // changed 2); the restore turns undo off (undo 2, changed 3).
    void deleteThenRestoreBringsBackSheetAndPicture()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Beurre"));
        f.addSheet(QStringLiteral("Lait"));
        f.addPicture(QStringLiteral("Lait"), Qt::red);
        f.addPicture(QStringLiteral("Beurre"), Qt::blue);
        QVERIFY(f.p().locate(QStringLiteral("NomProduit"), QStringLiteral("Lait")));
        SheetSelection sel(f.ws);
        QSignalSpy undo(&sel, &SheetSelection::undoAvailabilityChanged);
        QSignalSpy changed(&sel, &SheetSelection::sheetsChanged);

        // Each answer serves one question, so it is set again before each deletion.
        f.fakes.dialogs.answer(false);
        QVERIFY(!sel.deleteSheet());
        QCOMPARE(f.p().recordCount(), 2);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Supprimer la fiche Lait ?"));
        QVERIFY(!sel.restoreAvailable() && !sel.recoverAvailable());
        QCOMPARE(undo.count() + changed.count(), 0);

        f.fakes.dialogs.answer(true);
        QVERIFY(sel.deleteSheet());
        QCOMPARE(f.names(f.p()), QStringList{"Beurre"});
        QVERIFY(sel.restoreAvailable() && sel.recoverAvailable());
        QCOMPARE(undo.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(sel.currentSheetName(), QStringLiteral("Beurre")); // the one that took its place
        // A second deletion: only this one can come back.
        QVERIFY(f.p().locate(QStringLiteral("NomProduit"), QStringLiteral("Beurre")));
        f.fakes.dialogs.answer(true);
        QVERIFY(sel.deleteSheet());
        QCOMPARE(f.p().recordCount(), 0);

        // Only the latest deletion comes back, with its blue picture and a non-empty Identif,
        // while the archives still hold both deleted sheets.
        sel.restoreDeletedSheet();
        QCOMPARE(f.names(f.p()), QStringList{"Beurre"});
        QCOMPARE(f.p().text(QStringLiteral("NomProduit")), QStringLiteral("Beurre"));
        QVERIFY(!f.p().text(QStringLiteral("Identif")).isEmpty());
        QCOMPARE(f.names(f.ws.visuels()), QStringList{"Beurre"});
        QCOMPARE(sheetPicture(f.p(), f.ws.visuels()).pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(f.names(f.ws.archives()), (QStringList{"Beurre", "Lait"}));
        QVERIFY(!sel.restoreAvailable() && !sel.recoverAvailable());
        QCOMPARE(undo.count(), 2);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(sel.currentSheetName(), QStringLiteral("Beurre"));
    }

    // Recovery puts the buffered sheet back and empties both buffers, so a second call finds
    // nothing and adds no second copy.
    void recoverEmptiesTheBuffers()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Lait"));
        f.addPicture(QStringLiteral("Lait"), Qt::red);
        f.fakes.dialogs.answer(true);
        QVERIFY(deleteCurrentSheet(f.ws));
        recoverSheet(f.ws);
        QCOMPARE(f.names(f.p()), QStringList{"Lait"});
        QCOMPARE(f.ws.produits2().recordCount(), 0);
        QCOMPARE(f.ws.visuels2().recordCount(), 0);
        // Nothing more to bring back, and nothing doubled.
        recoverSheet(f.ws);
        QCOMPARE(f.names(f.p()), QStringList{"Lait"});
    }

    // Only a DateLimite strictly before today counts as expired: the sheet ending today, the one
    // ending tomorrow and the undated one all stay.
    void purgeRemovesOnlySheetsClosedBeforeToday()
    {
        SheetsFolder f;
        const QDate today = f.fakes.clock.today();
        f.addSheet(QStringLiteral("Hier"), today.addDays(-1));
        f.addSheet(QStringLiteral("Aujourd'hui"), today);
        f.addSheet(QStringLiteral("Demain"), today.addDays(1));
        f.addSheet(QStringLiteral("Sans date"), QDate());
        f.addPicture(QStringLiteral("Hier"), Qt::green);
        SheetSelection sel(f.ws);
        QCOMPARE(sel.purgeExpired(), 1);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Terminé !"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("1 fiche(s) ont été supprimées."));
        QCOMPARE(f.names(f.p()), (QStringList{"Aujourd'hui", "Demain", "Sans date"}));
        QCOMPARE(f.names(f.ws.archives()), QStringList{"Hier"});
        QCOMPARE(f.names(f.ws.produits2()), QStringList{"Hier"});
        QCOMPARE(f.names(f.ws.visuels2()), QStringList{"Hier"});
        QCOMPARE(f.ws.visuels().recordCount(), 0);
        // After a purge, restore is off but recover stays on, because the buffers still hold the
        // last purged sheet.
        QVERIFY(!sel.restoreAvailable());
        QVERIFY(sel.recoverAvailable());
        // Nothing more to purge: the buffers still hold the sheet for "Récupérer fiche".
        QCOMPARE(sel.purgeExpired(), 0);
        QVERIFY(!sel.restoreAvailable());
        QVERIFY(sel.recoverAvailable());
    }

    // Four expired sheets are purged in idxNomProduit order; each deletion replaces the buffers,
    // so produits2 ends with D, the last one deleted, and visuels2 with C, because D has no
    // picture and a deletion without a picture leaves the picture buffer alone.
    void purgeKeepsTheLastSheetInTheBuffers()
    {
        SheetsFolder f;
        const QDate old = f.fakes.clock.today().addDays(-30);
        for (const char *n : {"A", "B", "C", "D"}) f.addSheet(QString::fromLatin1(n), old);
        f.addPicture(QStringLiteral("B"), Qt::red);
        f.addPicture(QStringLiteral("C"), Qt::blue);
        f.ws.produits().setIndexName(QStringLiteral("idxNomProduit"));
        QCOMPARE(purgeExpiredSheets(f.ws), 4);
        QCOMPARE(f.p().recordCount(), 0);
        QCOMPARE(f.names(f.ws.archives()), (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(f.names(f.ws.produits2()), QStringList{"D"});
        QCOMPARE(f.names(f.ws.visuels2()), QStringList{"C"});
        QCOMPARE(f.ws.visuels().recordCount(), 0);
        recoverSheet(f.ws);
        QCOMPARE(f.names(f.p()), QStringList{"D"});
    }

    // Opening a manual sheet fills a new row with start values: ribParDefaut gives Piece1 "- RIP",
    // and the single comptes row with NbComptes 3 gives Reste 3.
    void manualSheetHoldsItsFirstValues()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Beurre"));
        f.addSheet(QStringLiteral("Lait"));
        f.ws.accounts.ribParDefaut = QStringLiteral("RIP");
        Table &c = f.ws.comptes();
        // The comptes table is opened here before a row is appended to it.
        c.open();
        c.append();
        c.setValue(QStringLiteral("Numero"), 1);
        c.setValue(QStringLiteral("Nom"), QStringLiteral("DURAND Paul"));
        c.setValue(QStringLiteral("NbComptes"), 3);
        c.post();
        f.p().setIndexName(QStringLiteral("idxNomProduit")); // the last row is not the newest
        SheetSelection sel(f.ws);
        QSignalSpy entry(&sel, &SheetSelection::manualEntryChanged);
        sel.toggleManualSheet(QStringLiteral("Aucune preuve d'achat spécifique n'est réclamée."),
                              QStringLiteral("Satisfait ou remboursé"));
        QVERIFY(sel.manualSheetOpen());
        // manualEntryChanged is emitted when the sheet opens and when it closes; the refused close
        // below leaves the count at 3.
        QCOMPARE(entry.count(), 1);
        const auto t = [&](const char *field) { return f.p().text(QString::fromLatin1(field)); };
        QCOMPARE(t("Cree"), QStringLiteral("Fiche créé le : 13/12/2026"));
        QCOMPARE(f.p().money(QStringLiteral("PrixEuro")), 0.0);
        QCOMPARE(t("Timbre"), QStringLiteral("Timbre remboursé : sur demande"));
        QCOMPARE(f.p().date(QStringLiteral("DateLimite")), QDate(1999, 11, 11));
        QCOMPARE(t("Piece1"), QStringLiteral("- RIP"));
        QCOMPARE(t("Piece2"), QStringLiteral("- le ticket, prix entouré"));
        QCOMPARE(t("Piece3"), QStringLiteral("- code-barres découpé"));
        QCOMPARE(t("Rayon"), QStringLiteral("Rayon "));
        QCOMPARE(t("Preuve"), QStringLiteral("Aucune preuve d'achat spécifique n'est réclamée."));
        QCOMPARE(f.p().integer(QStringLiteral("Reste")), 3);
        QCOMPARE(t("NumProduit"), QStringLiteral("FM3"));
        QCOMPARE(t("Offre1"), QStringLiteral("Satisfait ou remboursé"));
        QCOMPARE(t("TyOffre"), QStringLiteral("SOR"));
        QCOMPARE(t("Offre2"), QStringLiteral("Donnez vos motifs en :"));

        // Unnamed: stored as XXXX. A second unnamed one is refused, says why and stays open.
        sel.toggleManualSheet(QString(), QString());
        QVERIFY(!sel.manualSheetOpen());
        QCOMPARE(entry.count(), 2);
        QVERIFY(f.names(f.p()).contains(QStringLiteral("XXXX")));
        sel.toggleManualSheet(proofChoices().first(), offerKindChoices().first());
        // Clearing the log first makes the single entry after the refusal its own warning.
        f.fakes.dialogs.clear();
        sel.toggleManualSheet(QString(), QString());
        QVERIFY(sel.manualSheetOpen());
        QCOMPARE(entry.count(), 3);
        // The refused sheet stays in Insert, so a name can still be typed and the same toggle then
        // stores it.
        QCOMPARE(f.p().state(), Table::State::Insert);
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        f.p().setValue(QStringLiteral("NomProduit"), QStringLiteral("Yaourt"));
        sel.toggleManualSheet(QString(), QString());
        QVERIFY(!sel.manualSheetOpen());
        QCOMPARE(sel.currentSheetName(), QStringLiteral("Yaourt")); // selected once stored
        QCOMPARE(f.names(f.p()), (QStringList{"Beurre", "Lait", "XXXX", "Yaourt"}));
    }

    // Choosing from the list while a manual sheet is open drops the unposted row, so "Typed" is
    // never stored and the chosen "Lait" becomes current.
    void aListClickAbandonsTheManualSheet()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Beurre"));
        f.addSheet(QStringLiteral("Lait"));
        SheetSelection sel(f.ws);
        sel.sort(SheetSort::Alphabetical);
        sel.toggleManualSheet(proofChoices().first(), offerKindChoices().first());
        f.p().setValue(QStringLiteral("NomProduit"), QStringLiteral("Typed"));
        QVERIFY(sel.choose(sel.products(), 1));
        QVERIFY(!sel.manualSheetOpen());
        QCOMPARE(f.names(f.p()), (QStringList{"Beurre", "Lait"}));
        QCOMPARE(f.p().text(QStringLiteral("NomProduit")), QStringLiteral("Lait"));
    }

    // A remaining count of "2" asks nothing; "0" asks, and with no answer set the question gets
    // No. An empty count passed through SheetSelection counts as exhausted and deletes the sheet
    // into the archives, but its picture stays in visuels.
    void offerAfterTheLastClaim()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Lait"));
        f.addPicture(QStringLiteral("Lait"), Qt::red);
        QVERIFY(!offerSheetDeletionAfterClaim(f.ws, QStringLiteral("2")));
        QVERIFY(f.fakes.dialogs.log().isEmpty());
        QVERIFY(!offerSheetDeletionAfterClaim(f.ws, QStringLiteral("0"))); // answered No
        QCOMPARE(f.fakes.dialogs.last().text,
                 QStringLiteral("Reste vide, supprimer la fiche produit après l'impression de l'enveloppe ?"));
        f.fakes.dialogs.answer(true);
        SheetSelection sel(f.ws);
        QVERIFY(sel.offerDeletionAfterClaim(QString()));
        QVERIFY(sel.restoreAvailable() && sel.recoverAvailable());
        QCOMPARE(f.p().recordCount(), 0);
        QCOMPARE(f.names(f.ws.archives()), QStringList{"Lait"});
        QCOMPARE(f.ws.visuels().recordCount(), 1); // the picture stays
    }

    // The count is trimmed before it is read, so " 0 " counts as 0; an empty, blank or unreadable
    // count is treated as exhausted, while 1 and -1 are not.
    void anExhaustedOrUnreadableCountOffersTheDeletion_data()
    {
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<bool>("asked");
        QTest::newRow("0") << QStringLiteral("0") << true;
        QTest::newRow("0 with blanks") << QStringLiteral(" 0 ") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("blank") << QStringLiteral(" ") << true;
        QTest::newRow("not a number") << QStringLiteral("abc") << true;
        QTest::newRow("1") << QStringLiteral("1") << false;
        QTest::newRow("-1") << QStringLiteral("-1") << false;
    }

    void anExhaustedOrUnreadableCountOffersTheDeletion()
    {
        QFETCH(QString, remaining);
        QFETCH(bool, asked);
        SheetsFolder f;
        f.addSheet(QStringLiteral("Lait"));
        f.fakes.dialogs.answer(true);
        // The answer is Yes, so the return value equals whether the question was asked, and the
        // sheet is gone only in those rows.
        QCOMPARE(offerSheetDeletionAfterClaim(f.ws, remaining), asked);
        QCOMPARE(f.fakes.dialogs.log().size(), asked ? 1 : 0);
        QCOMPARE(f.p().recordCount(), asked ? 0 : 1);
    }

    // The rating is clamped on storing whether it was typed as text or as a number: "25" and 21
    // become 20, 0 and "-3" become 1; an invalid QVariant stays null.
    void manualSheetRatingIsBoundedWhenStored_data()
    {
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("25") << QVariant(QStringLiteral("25")) << QVariant(20);
        QTest::newRow("21") << QVariant(21) << QVariant(20);
        QTest::newRow("20") << QVariant(20) << QVariant(20);
        QTest::newRow("7") << QVariant(QStringLiteral("7")) << QVariant(7);
        QTest::newRow("1") << QVariant(1) << QVariant(1);
        QTest::newRow("0") << QVariant(0) << QVariant(1);
        QTest::newRow("-3") << QVariant(QStringLiteral("-3")) << QVariant(1);
        QTest::newRow("none") << QVariant() << QVariant();
    }

    void manualSheetRatingIsBoundedWhenStored()
    {
        QFETCH(QVariant, typed);
        QFETCH(QVariant, stored);
        SheetsFolder f;
        startManualSheet(f.ws, proofChoices().first(), offerKindChoices().first());
        f.p().setValue(QStringLiteral("NomProduit"), QStringLiteral("Yaourt"));
        f.p().setValue(QStringLiteral("Interet"), typed);
        QVERIFY(validateManualSheet(f.ws));
        QVERIFY(f.p().locate(QStringLiteral("NomProduit"), QStringLiteral("Yaourt")));
        if (stored.isValid()) QCOMPARE(f.p().integer(QStringLiteral("Interet")), stored.toInt());
        else QVERIFY(f.p().isNull(QStringLiteral("Interet"))); // not rated: nothing to bound
    }

    // The current archive row goes back into produits, leaves the archives, becomes the selected
    // sheet and emits sheetsChanged once.
    void archivedSheetComesBack()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Lait"));
        f.fakes.dialogs.answer(true);
        QVERIFY(deleteCurrentSheet(f.ws));
        f.ws.archives().first();
        SheetSelection sel(f.ws);
        QSignalSpy changed(&sel, &SheetSelection::sheetsChanged);
        QVERIFY(sel.restoreArchivedSheet());
        QCOMPARE(f.names(f.p()), QStringList{"Lait"});
        QCOMPARE(f.ws.archives().recordCount(), 0);
        QCOMPARE(sel.currentSheetName(), QStringLiteral("Lait"));
        QCOMPARE(changed.count(), 1);
    }

    // The archived "Lait" clashes with the current "LAIT" because names are compared ignoring
    // case. No leaves both tables as they were; Yes swaps them, so each sheet keeps its own
    // DateLimite in its new table.
    void restoringOverACurrentSheetAsksAndSwaps()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Lait"), QDate(2026, 1, 1));
        f.fakes.dialogs.answer(true);
        QVERIFY(deleteCurrentSheet(f.ws));
        f.addSheet(QStringLiteral("LAIT"), QDate(2027, 6, 1)); // captured again meanwhile
        f.ws.archives().first();

        QVERIFY(!restoreArchivedSheet(f.ws)); // No: nothing changes
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Cet enregistrement existe déjà ! Voulez-vous le remplacer ?"));
        QCOMPARE(f.names(f.p()), QStringList{"LAIT"});
        QCOMPARE(f.names(f.ws.archives()), QStringList{"Lait"});

        f.fakes.dialogs.answer(true);
        QVERIFY(restoreArchivedSheet(f.ws));
        QCOMPARE(f.names(f.p()), QStringList{"Lait"});
        QCOMPARE(f.p().date(QStringLiteral("DateLimite")), QDate(2026, 1, 1));
        QCOMPARE(f.names(f.ws.archives()), QStringList{"LAIT"});
        QVERIFY(f.ws.archives().locate(QStringLiteral("NomProduit"), QStringLiteral("LAIT")));
        QCOMPARE(f.ws.archives().date(QStringLiteral("DateLimite")), QDate(2027, 6, 1));
    }

    void archivedSheetIsDeletedOnlyWhenConfirmed()
    {
        SheetsFolder f;
        f.addSheet(QStringLiteral("Lait"));
        f.fakes.dialogs.answer(true);
        QVERIFY(deleteCurrentSheet(f.ws));
        // The Yes set before the deletion was used up by it, so this question gets No and the
        // archive row stays.
        QVERIFY(!deleteArchivedSheet(f.ws));
        QCOMPARE(f.ws.archives().recordCount(), 1);
        f.fakes.dialogs.answer(true);
        QVERIFY(deleteArchivedSheet(f.ws));
        QCOMPARE(f.ws.archives().recordCount(), 0);
    }
};

KERBO_TEST(TestSheetLogic)
#include "tst_sheetlogic.moc"
