/*
 * Tests MiniSheetLists, the model behind the mini-sheet list tab, on a real workspace: which
 * product sheets become candidates, how the working list is built from the checked ones, and how
 * sorting, the product filter and the shop selection change it. Most tests build a ListsFolder,
 * add the five sheets of addFive, and call loadCandidates then createList before anything else,
 * since sorting and filtering act on the working list. Some tests write to the table files with
 * SQL through execSql, to store values capture would not store or to add triggers that make a
 * write fail. The free functions countLine and productFilterExpression are checked on their own
 * with data rows.
 */
#include "MiniSheetsFixture.h"
#include "RawSql.h"
#include "TestMain.h"
#include "lists/MiniSheets.h"
#include "store/Fields.h"
#include "store/Schemas.h"

#include <QSignalSpy>
#include <QTest>

using namespace kerbo;
using test::ListsFolder;
using test::SheetSpec;

namespace {

// Five sheets in name order, one of them a tip ("Offre bon plan"), which is never a candidate.
void addFive(ListsFolder &f)
{
    SheetSpec a{QStringLiteral("Biscuits Lu")};
    a.department = QStringLiteral("Rayon céréales");
    a.closing = QDate(2027, 3, 1);
    a.rating = 7;
    a.shops = QStringLiteral("Auchan");
    SheetSpec b{QStringLiteral("Café Noir")};
    // The tip offer text that keeps this sheet out of the candidates, so after loading, the
    // candidate indices are Biscuits Lu 0, Eau Vive 1, Lessive Soleil 2 and Yaourt Doux 3.
    b.offer1 = QStringLiteral("Offre bon plan");
    SheetSpec c{QStringLiteral("Eau Vive")};
    c.department = QStringLiteral("Rayon boissons");
    c.closing = QDate(2026, 12, 20);
    c.rating = 3;
    c.shops = QStringLiteral("Leclerc, Carrefour");
    SheetSpec d{QStringLiteral("Lessive Soleil")};
    // Starts with "Rayon frais", so a department filter on "frais" matches it as a prefix.
    d.department = QStringLiteral("Rayon frais et produits d'entretien");
    d.closing = QDate(2027, 6, 30);
    d.rating = 9;
    d.shops = QStringLiteral("carrefour market");
    SheetSpec e{QStringLiteral("Yaourt Doux")};
    // Upper case, so department filtering and sorting must ignore case to treat it like "Rayon
    // frais".
    e.department = QStringLiteral("RAYON FRAIS");
    e.closing = QDate(2027, 2, 14);
    e.rating = 5;
    // Empty shops, which no shop selection matches and which sort first by shop.
    e.shops = QString();
    for (const SheetSpec &s : {a, b, c, d, e}) f.add(s);
}

} // namespace

class TestMiniSheets : public QObject {
    Q_OBJECT

private slots:
    void countLine_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("line");
        // Seven sheets to a page; no rows counts as "0 page", in the singular like one page.
        QTest::newRow("none") << 0 << QStringLiteral("Nb produits :   0          0 page");
        QTest::newRow("one") << 1 << QStringLiteral("Nb produits :   1          1 page");
        QTest::newRow("seven") << 7 << QStringLiteral("Nb produits :   7          1 page");
        // The plural form carries a trailing space and the singular form does not.
        QTest::newRow("eight") << 8 << QStringLiteral("Nb produits :   8          2 pages ");
        QTest::newRow("fourteen") << 14 << QStringLiteral("Nb produits :   14          2 pages ");
        // Fifteen is the first count that needs a third page.
        QTest::newRow("fifteen") << 15 << QStringLiteral("Nb produits :   15          3 pages ");
    }
    void countLine()
    {
        QFETCH(int, rows);
        QFETCH(QString, line);
        QCOMPARE(kerbo::countLine(rows), line);
        // The personal form gives only the count, with a single space.
        QCOMPARE(personalCountLine(rows), QStringLiteral("Nb produits : %1").arg(rows));
    }

    void filterExpression_data()
    {
        QTest::addColumn<bool>("byDepartment");
        QTest::addColumn<QString>("department");
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<bool>("byRating");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("expression");
        // With no box ticked there is no expression at all, a null string, even though the texts
        // are filled in.
        QTest::newRow("nothing ticked") << false << "Frais" << false << false << "5" << QString();
        // The typed department is lower-cased, prefixed with "Rayon " and given a trailing
        // wildcard.
        QTest::newRow("department") << true << "Frais" << false << false << "" << "Rayon ='Rayon frais*'";
        // A leading "Rayon" that was typed is not doubled.
        QTest::newRow("department with its word") << true << "Rayon Frais" << false << false << "" << "Rayon ='Rayon frais*'";
        // The word alone leaves only the prefix and the wildcard.
        QTest::newRow("the word alone") << true << "rayon" << false << false << "" << "Rayon ='Rayon *'";
        QTest::newRow("the word further in") << true << "Fruits (rayon frais)" << false << false << ""
                                             << "Rayon ='Rayon fruits (rayon frais)*'";
        QTest::newRow("a quote typed") << true << "produits d'entretien" << false << false << ""
                                       << "Rayon ='Rayon produits d''entretien*'";
        // The filter's date is written day/month/year with a strict less-than.
        QTest::newRow("date") << false << "" << true << false << "" << "DateLimite <'13/12/2026'";
        QTest::newRow("note") << false << "" << false << true << "5" << "Interet >'5'";
        // A ticked rating box with no text adds nothing.
        QTest::newRow("note box without text") << false << "" << false << true << "" << QString();
        QTest::newRow("all three in order") << true << "frais" << true << true << "4"
                                            << "DateLimite <'13/12/2026' and Interet >'4' and Rayon ='Rayon frais*'";
    }
    void filterExpression()
    {
        QFETCH(bool, byDepartment);
        QFETCH(QString, department);
        QFETCH(bool, byDate);
        QFETCH(bool, byRating);
        QFETCH(QString, rating);
        QFETCH(QString, expression);
        // Every row uses the same date, which the expected expressions show formatted.
        ProductFilter f{byDepartment, department, byDate, QDate(2026, 12, 13), byRating, rating};
        QCOMPARE(productFilterExpression(f), expression);
    }

    // Every sheet but the tips is a candidate, a sheet without offer heading too, in name order;
    // values that cannot be read show empty, the note "10".
    void candidates()
    {
        ListsFolder f;
        addFive(f);
        // A sheet whose department, closing date, rating and shops are stored as nulls.
        SheetSpec blank{QStringLiteral("Riz Blanc")};
        blank.department = QVariant();
        blank.closing = QVariant();
        blank.rating = QVariant();
        blank.shops = QVariant();
        f.add(blank);
        f.add(SheetSpec{QStringLiteral("Pâtes Fraîches")});
        // Writes values capture never stores: a null offer heading, an empty one, a closing date
        // that is no date and a text rating.
        QVERIFY(test::execSql(f.dir.file(QStringLiteral("tables/produits.db")),
                              "UPDATE Produits SET Offre1 = NULL WHERE NomProduit = 'Riz Blanc';"
                              "UPDATE Produits SET Offre1 = '', DateLimite = 'pas une date', Interet = 'dix' "
                              "WHERE NomProduit = 'Pâtes Fraîches';"));
        MiniSheetLists lists(f.ws);
        QSignalSpy filled(&lists, &MiniSheetLists::candidatesChanged);
        lists.loadCandidates();
        // One load emits the change signal exactly once.
        QCOMPARE(filled.count(), 1);
        QStringList names;
        for (const MiniSheetCandidate &c : lists.candidates()) {
            names << c.name;
            QVERIFY(c.checked);
        }
        // The tip is left out, both rewritten sheets are in, and the order is by name.
        QCOMPARE(names, QStringList({"Biscuits Lu", "Eau Vive", "Lessive Soleil", "Pâtes Fraîches", "Riz Blanc", "Yaourt Doux"}));
        const MiniSheetCandidate &lu = lists.candidates().at(0);
        QCOMPARE(lu.department, QStringLiteral("Rayon céréales"));
        QCOMPARE(lu.closingDate, QStringLiteral("01/03/2027"));
        QCOMPARE(lu.rating, QStringLiteral("7"));
        QCOMPARE(lu.shops, QStringLiteral("Auchan"));
        const MiniSheetCandidate &pates = lists.candidates().at(3);
        QCOMPARE(pates.closingDate, QString());
        // A rating that cannot be read shows "10", like the null rating below.
        QCOMPARE(pates.rating, QStringLiteral("10"));
        const MiniSheetCandidate &riz = lists.candidates().at(4);
        QCOMPARE(riz.department, QString());
        QCOMPARE(riz.rating, QStringLiteral("10"));
        // After loading, the tab is in choosing mode: no list yet, sorting and filtering off, and
        // the list table emptied and closed but still present.
        QVERIFY(lists.choosing());
        QVERIFY(!lists.listMade());
        QVERIFY(!lists.sortFilterEnabled());
        QCOMPARE(lists.countLine(), kNoListCountLine);
        QVERIFY(!lists.workingList().isOpen()); // emptied and closed while the user chooses
        QVERIFY(lists.workingList().exists());
    }

    // The working list holds the checked sheets, every field copied, in key order.
    void createList()
    {
        ListsFolder f;
        addFive(f);
        // 95 characters plus " long" make a 100-character name, the key's full width.
        SheetSpec longName{QString(95, QLatin1Char('N')) + QStringLiteral(" long")};
        longName.code = test::ean13(QStringLiteral("301762042200"));
        // Text that is no amount, to check that an unreadable price in francs does not drop the
        // sheet.
        longName.francs = QStringLiteral("15 F");
        longName.remarks = QStringLiteral("Une fois par foyer");
        f.add(longName);
        MiniSheetLists lists(f.ws);
        lists.loadCandidates();
        // Index 1 is Eau Vive, because the tip was never a candidate.
        lists.setChecked(1, false); // Eau Vive
        lists.createList();
        Table &list = lists.workingList();
        // In key order, the long name of N's sorts after "Lessive" and before "Yaourt".
        QCOMPARE(f.names(list), QStringList({"Biscuits Lu", "Lessive Soleil", longName.name, "Yaourt Doux"}));
        QCOMPARE(lists.countLine(), QStringLiteral("Nb produits :   4          1 page"));
        QCOMPARE(lists.personalCountLine(), QStringLiteral("Nb produits : 4"));
        // Making the list leaves choosing mode, turns sorting and filtering on, shows the captions
        // and resets the sort to Name.
        QVERIFY(!lists.choosing() && lists.listMade() && lists.sortFilterEnabled() && lists.captionsShown());
        QCOMPARE(lists.sort(), ListSort::Name);
        QVERIFY(list.locate(field::ProductName, longName.name));
        // All 100 characters are kept in the list.
        QCOMPARE(list.text(field::ProductName).size(), 100); // never cut on the key
        // The 17-character spaced default code is copied whole.
        QCOMPARE(list.text(field::DefaultBarcode), QStringLiteral("3 017 620 422 003"));
        QCOMPARE(list.text(field::Remarks), QStringLiteral("Une fois par foyer"));
        QCOMPARE(list.money(field::PriceEuro), 2.35);
        QVERIFY(list.isNull(field::PriceFranc)); // "15 F" is no amount: left empty, the sheet listed
        QCOMPARE(list.date(field::ClosingDate), QDate(2027, 1, 31));
        QCOMPARE(list.integer(field::Remaining), 2);
        QVERIFY(!list.picture(field::BarcodePicture).isNull());
        QVERIFY(list.locate(field::ProductName, QStringLiteral("Biscuits Lu")));
        // The default "15,42" is read as 15.42.
        QCOMPARE(list.money(field::PriceFranc), 15.42);
        // Biscuits Lu was added first, so its sheet number is 1 and its product id "1".
        QCOMPARE(list.integer(field::SheetNumber), 1);
        QCOMPARE(list.text(field::ProductId), QStringLiteral("1"));
    }

    void nothingChecked()
    {
        ListsFolder f;
        addFive(f);
        MiniSheetLists lists(f.ws);
        lists.loadCandidates();
        // Unchecks every candidate, so the next createList copies nothing.
        lists.uncheckAll();
        for (const MiniSheetCandidate &c : lists.candidates()) QVERIFY(!c.checked);
        lists.createList();
        QCOMPARE(lists.workingList().recordCount(), 0);
        QCOMPARE(lists.countLine(), QStringLiteral("Nb produits :   0          0 page"));
        // With no rows, the captions are hidden.
        QVERIFY(!lists.captionsShown());
    }

    // A list left by an earlier version (a name of 80 characters, a code of 13) is made again.
    void oldLayoutIsMadeAgain()
    {
        ListsFolder f;
        f.add(SheetSpec{QStringLiteral("Biscuits Lu")});
        // A copy of the current list schema, narrowed to the old widths of 80 and 13.
        TableSchema old = schemas::tableListe();
        for (FieldDef &d : old.fields) {
            if (d.name == field::ProductName) d.width = 80;
            if (d.name == field::DefaultBarcode) d.width = 13;
        }
        {
            Table t(old, f.dir.path());
            t.create();
        }
        MiniSheetLists lists(f.ws);
        lists.loadCandidates();
        lists.createList();
        Table &list = lists.workingList();
        for (const FieldDef &d : list.fields()) {
            // After createList the fields have the widths that take a 100-character name and a
            // 17-character spaced code.
            if (d.name == field::ProductName) QCOMPARE(d.width, 100);
            if (d.name == field::DefaultBarcode) QCOMPARE(d.width, 17);
        }
        QCOMPARE(list.recordCount(), 1);
    }

    void sortOrders_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Nom produit") << int(ListSort::Name)
                                     << QStringList{"Biscuits Lu", "Eau Vive", "Lessive Soleil", "Yaourt Doux"};
        // Departments compare without case: "boissons", "céréales", then "RAYON FRAIS" before the
        // longer "Rayon frais et …" that starts with it.
        QTest::newRow("Rayon") << int(ListSort::Department)
                               << QStringList{"Eau Vive", "Biscuits Lu", "Yaourt Doux", "Lessive Soleil"};
        // The earliest closing date comes first.
        QTest::newRow("Date limite") << int(ListSort::ClosingDate)
                                     << QStringList{"Eau Vive", "Yaourt Doux", "Biscuits Lu", "Lessive Soleil"};
        // The newest sheet first: the highest sheet number.
        QTest::newRow("Nouveauté") << int(ListSort::Newest)
                                   << QStringList{"Yaourt Doux", "Lessive Soleil", "Eau Vive", "Biscuits Lu"};
        // Highest rating first: 9, 7, 5, 3.
        QTest::newRow("Note produit") << int(ListSort::Rating)
                                      << QStringList{"Lessive Soleil", "Biscuits Lu", "Yaourt Doux", "Eau Vive"};
        // The empty shops come first, then the shop texts in order without regard to case; a
        // comparison that minded case would put the lower-case shop last.
        QTest::newRow("Enseigne") << int(ListSort::Shops)
                                  << QStringList{"Yaourt Doux", "Biscuits Lu", "Lessive Soleil", "Eau Vive"};
    }
    void sortOrders()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, names);
        ListsFolder f;
        addFive(f);
        MiniSheetLists lists(f.ws);
        lists.loadCandidates();
        lists.createList();
        lists.sortBy(ListSort(sort));
        QCOMPARE(f.names(lists.workingList()), names);
        // "Créer liste" goes back to the key order and says so.
        lists.createList();
        QCOMPARE(lists.sort(), ListSort::Name);
        QCOMPARE(f.names(lists.workingList()).first(), QStringLiteral("Biscuits Lu"));
    }

    void productFilter_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("count");
        // Case-insensitive prefix "Rayon frais": "RAYON FRAIS" and "Rayon frais et …" match, the
        // other departments do not.
        QTest::newRow("Frais") << "Frais" << false << "" << QStringList{"Lessive Soleil", "Yaourt Doux"}
                               << "Nb produits :   2          1 page";
        QTest::newRow("Rayon Frais, the same") << "Rayon Frais" << false << "" << QStringList{"Lessive Soleil", "Yaourt Doux"}
                                               << "Nb produits :   2          1 page";
        // "Rayon *" matches every department that starts with "Rayon".
        QTest::newRow("rayon alone") << "rayon" << false << ""
                                     << QStringList{"Biscuits Lu", "Eau Vive", "Lessive Soleil", "Yaourt Doux"}
                                     << "Nb produits :   4          1 page";
        QTest::newRow("a quote") << "frais et produits d'entretien" << false << "" << QStringList{"Lessive Soleil"}
                                 << "Nb produits :   1          1 page";
        // Closing strictly before the filter date with a rating above 4 keeps only Yaourt Doux:
        // Eau Vive closes earlier but has rating 3, and Biscuits Lu closes on the filter date
        // itself.
        QTest::newRow("closing before 1 March, note above 4") << QString() << true << "4" << QStringList{"Yaourt Doux"}
                                                              << "Nb produits :   1          1 page";
    }
    void productFilter()
    {
        QFETCH(QString, department);
        QFETCH(bool, byDate);
        QFETCH(QString, rating);
        QFETCH(QStringList, names);
        QFETCH(QString, count);
        ListsFolder f;
        addFive(f);
        MiniSheetLists lists(f.ws);
        lists.loadCandidates();
        lists.createList();
        // The department is ticked only for a non-null text and the rating only for a non-empty
        // one, so the rows with QString() leave the department out.
        ProductFilter filter{!department.isNull(), department, byDate, QDate(2027, 3, 1), !rating.isEmpty(), rating};
        QVERIFY(lists.applyFilter(filter));
        QVERIFY(lists.filtered());
        QCOMPARE(f.names(lists.workingList()), names);
        QCOMPARE(lists.countLine(), count);
        // "Annuler" gives every checked sheet back.
        lists.cancelFilter();
        QVERIFY(!lists.filtered());
        QCOMPARE(lists.workingList().recordCount(), 4);
        QCOMPARE(lists.countLine(), QStringLiteral("Nb produits :   4          1 page"));
    }

    void ratingThatIsNoNumber()
    {
        ListsFolder f;
        addFive(f);
        MiniSheetLists lists(f.ws);
        lists.loadCandidates();
        lists.createList();
        // Rating above 5 keeps Lessive Soleil (9) and Biscuits Lu (7).
        QVERIFY(lists.applyFilter({false, {}, false, {}, true, QStringLiteral("5")}));
        QCOMPARE(lists.workingList().recordCount(), 2);
        // A rating that is no number is refused with a warning dialog that quotes the text between
        // guillemets.
        QVERIFY(!lists.applyFilter({false, {}, false, {}, true, QStringLiteral("cinq")}));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.fakes.dialogs.last().text, ratingTextMessage(QStringLiteral("cinq")));
        QVERIFY(f.fakes.dialogs.last().text.contains(QStringLiteral("« cinq »")));
        QCOMPARE(lists.workingList().recordCount(), 2); // the list as it was
        // The refused filter leaves the earlier filter in place.
        QCOMPARE(lists.workingList().filter(), QStringLiteral("Interet >'5'"));
    }

    void shopSelection_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QStringList>("names");
        // Matching ignores case and looks for the text anywhere in the shops, so both sheets whose
        // shops contain it are kept.
        QTest::newRow("any case") << "CARREFOUR" << QStringList{"Eau Vive", "Lessive Soleil"};
        QTest::newRow("part of a name") << "uch" << QStringList{"Biscuits Lu"};
        // An empty text matches no row and empties the list.
        QTest::newRow("empty text keeps nothing") << "" << QStringList{};
        QTest::newRow("no shop of that name") << "Lidl" << QStringList{};
    }
    void shopSelection()
    {
        QFETCH(QString, shop);
        QFETCH(QStringList, names);
        ListsFolder f;
        addFive(f);
        MiniSheetLists lists(f.ws);
        lists.loadCandidates();
        // Index 3 is Yaourt Doux.
        lists.setChecked(3, false); // Yaourt Doux, whose shops are empty, stays out
        lists.createList();
        lists.selectShop(shop);
        QVERIFY(lists.shopSelected());
        QCOMPARE(f.names(lists.workingList()), names);
        // The count line follows the selection's row count.
        QCOMPARE(lists.countLine(), kerbo::countLine(names.size()));
        lists.cancelShopSelection();
        QVERIFY(!lists.shopSelected());
        // Cancelling the selection gives back the three sheets of the list.
        QCOMPARE(f.names(lists.workingList()), QStringList({"Biscuits Lu", "Eau Vive", "Lessive Soleil"}));
    }

    // "Créer liste" and the shop selection are one transaction each: a refused row leaves the
    // list as it was.
    void writesAreAllOrNothing()
    {
        {
            ListsFolder f;
            addFive(f);
            MiniSheetLists lists(f.ws);
            lists.loadCandidates();
            lists.setChecked(3, false);
            lists.createList();
            // A trigger that refuses to insert the Yaourt Doux row, so the next createList fails
            // halfway.
            QVERIFY(test::execSql(f.dir.file(QStringLiteral("tables/tableliste.db")),
                                  "CREATE TRIGGER refuse BEFORE INSERT ON tableliste WHEN new.NomProduit = 'Yaourt Doux' "
                                  "BEGIN SELECT RAISE(ABORT, 'refusé'); END;"));
            lists.setChecked(3, true);
            QVERIFY_THROWS_EXCEPTION(StoreError, lists.createList());
            // The failed createList left the earlier three rows, so its clearing of the table was
            // undone too.
            QCOMPARE(f.names(lists.workingList()), QStringList({"Biscuits Lu", "Eau Vive", "Lessive Soleil"}));
        }
        ListsFolder f;
        addFive(f);
        MiniSheetLists lists(f.ws);
        lists.loadCandidates();
        lists.createList();
        // A trigger that refuses to delete the Yaourt Doux row, which a selection on a shop it
        // lacks has to remove.
        QVERIFY(test::execSql(f.dir.file(QStringLiteral("tables/tableliste.db")),
                              "CREATE TRIGGER keep BEFORE DELETE ON tableliste WHEN old.NomProduit = 'Yaourt Doux' "
                              "BEGIN SELECT RAISE(ABORT, 'refusé'); END;"));
        QVERIFY_THROWS_EXCEPTION(StoreError, lists.selectShop(QStringLiteral("Auchan")));
        // All four rows remain, so the deletions of the other non-matching rows were undone as
        // well.
        QCOMPARE(lists.workingList().recordCount(), 4);
    }

    // Showing the tab again waits for the next list before sorting or filtering.
    void enteringTheTab()
    {
        ListsFolder f;
        addFive(f);
        MiniSheetLists lists(f.ws);
        lists.loadCandidates();
        lists.createList();
        // Entering the tab again turns sorting and filtering off but still counts the list as
        // made.
        lists.enterTab();
        QVERIFY(!lists.sortFilterEnabled());
        QVERIFY(lists.listMade());
        lists.createList();
        // The next createList turns sorting and filtering back on.
        QVERIFY(lists.sortFilterEnabled());
    }
};

KERBO_TEST(TestMiniSheets)
#include "tst_minisheets.moc"
