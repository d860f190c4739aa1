/*
 * Drives the product-sheet tabs as real widgets over a throwaway SheetsFolder, and checks both
 * what is on screen and what ends up in the product table. Each test builds its own screen:
 * ProductsScreen sorts a SheetSelection alphabetically, then builds, shows and enters a
 * ProductsTab over it. The other lists (WebSheetList, LettersSheetButtons, ArchivesTab) are built
 * on that same selection, so a sort or search made in one is checked in another. Controls are
 * found by object name through child(). Dialogs shown are recorded in f.fakes, and the answer to a
 * confirmation is set there before the click that asks it.
 */
#include "Accessibility.h"
#include "SheetsFixture.h"
#include "TestMain.h"
#include "sheets/SheetSelection.h"
#include "sheets/ui/ArchivesTab.h"
#include "sheets/ui/ProductsTab.h"
#include "sheets/ui/SheetLists.h"
#include "sheets/ui/SheetPanel.h"
#include "sheets/ui/SheetViewDialog.h"
#include "store/ui/TableGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace kerbo;
using test::SheetsFolder;

namespace {

// Searches every level below `in`, not only direct children. A missing name is logged and null is
// returned, so a renamed control shows in the log before the null is used.
template <typename T> T *child(QWidget *in, const QString &name)
{
    T *found = in->findChild<T *>(name);
    if (!found) qWarning("no child %s", qPrintable(name));
    return found;
}

// Reads the display text of column 0 of each row, in model order, so a sort or a filter can be
// compared as a plain list of names.
QStringList shown(QListView *list)
{
    QStringList out;
    for (int i = 0; i < list->model()->rowCount(); ++i) out << list->model()->index(i, 0).data().toString();
    return out;
}

// The digits zbarimg reads from a picture, or why it could not.
QString decode(const QImage &img, const QString &folder)
{
    // The picture is saved into the folder and read back by the external zbarimg tool. With -q and
    // --raw it prints only the decoded data, so the trimmed output is the digits alone. Each
    // failure returns a text in parentheses that no code can equal, so a failing compare shows the
    // reason.
    const QString file = folder + QStringLiteral("/code.png");
    if (!img.save(file)) return QStringLiteral("(not saved)");
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), file});
    // Waits up to 60 seconds; a tool that hangs or is missing gives a readable result instead of
    // blocking the test.
    if (!p.waitForFinished(60000)) return QStringLiteral("(zbarimg did not finish)");
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The "Produits" tab of a folder, shown as the program shows it.
struct ProductsScreen {
    // Declared before selection and tab: the selection is built from f.ws, and members are
    // destroyed in reverse order, so the tab goes first and the folder last.
    SheetsFolder f;
    SheetSelection selection{f.ws};
    std::unique_ptr<ProductsTab> tab;
    // The selection is sorted before the tab is built, so the tab starts on an alphabetical list.
    // The tab is shown before it is entered.
    void open()
    {
        selection.sort(SheetSort::Alphabetical);
        tab = std::make_unique<ProductsTab>(f.ws, selection);
        tab->show();
        tab->enterProductsTab();
    }
    QListView *list() { return child<QListView>(tab.get(), QStringLiteral("DBLookupListBox2")); }
    QPushButton *button(const char *name) { return child<QPushButton>(tab.get(), QString::fromLatin1(name)); }
    QLineEdit *field(const char *name) { return child<QLineEdit>(tab.get(), QString::fromLatin1(name)); }
    // Changing the list's current index is how a test moves to another sheet. Several tests rely
    // on this move storing what was typed on the row being left.
    void pick(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }
};

} // namespace

class TestSheetTabs : public QObject {
    Q_OBJECT

private slots:
    // With no sheet, opening shows one warning, the name field stays read-only, and leaving the
    // tab is allowed without any row having been created.
    void newFolderSaysTheTableIsEmptyAndStoresNothing()
    {
        ProductsScreen s;
        s.open();
        QCOMPARE(s.f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(s.f.fakes.dialogs.last().text, QStringLiteral("La table produits est vide, chargez des produits dans l'onglet Web"));
        QVERIFY(s.field("DBEdit1")->isReadOnly()); // nothing to type into
        QVERIFY(s.tab->tryLeaveProductsTab());
        QCOMPARE(s.f.p().recordCount(), 0);
    }

    // The web list and the products tab share one SheetSelection, so a sort button on either side
    // reorders both lists and relabels both headers.
    void sortButtonsAndSearchAreSharedWithTheWebList()
    {
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Beurre"), QDate(2027, 3, 1), 3);
        s.f.addSheet(QStringLiteral("Lait entier"), QDate(2027, 1, 1), 12);
        s.f.addSheet(QStringLiteral("petit LAIT"), QDate(2027, 2, 1), 7);
        s.open();
        WebSheetList web(s.f.ws, s.selection);
        web.show();
        auto *webList = child<QListView>(&web, QStringLiteral("DBLookupListBox1"));
        // The header and the web list's RadioButton2 both reflect the alphabetical sort that
        // open() set.
        QCOMPARE(child<QLabel>(s.tab.get(), QStringLiteral("Panel5"))->text(), QStringLiteral("   Liste des offres (alphabétique)"));
        QVERIFY(child<QRadioButton>(&web, QStringLiteral("RadioButton2"))->isChecked());

        child<QRadioButton>(s.tab.get(), QStringLiteral("RbNoteProduit"))->click();
        QCOMPARE(child<QLabel>(s.tab.get(), QStringLiteral("Panel5"))->text(), QStringLiteral("   Liste des offres (par côte)"));
        // The expected order follows the third argument of addSheet from highest to lowest: 12, 7,
        // 3.
        QCOMPARE(shown(s.list()), (QStringList{"Lait entier", "petit LAIT", "Beurre"}));
        QCOMPARE(shown(webList), shown(s.list()));
        child<QRadioButton>(&web, QStringLiteral("RadioButton1"))->click();
        QCOMPARE(child<QLabel>(&web, QStringLiteral("Panel1"))->text(), QStringLiteral("   Offres (nouveautés)"));
        QCOMPARE(child<QLabel>(s.tab.get(), QStringLiteral("Panel5"))->text(), QStringLiteral("   Liste des offres (nouveautés)"));
        // The newest-first order is the reverse of the order in which the sheets were added.
        QCOMPARE(shown(s.list()), (QStringList{"petit LAIT", "Lait entier", "Beurre"}));

        // A search: Enter runs it; the sheet is only looked at until a sort button.
        QLineEdit *search = child<QLineEdit>(s.tab.get(), QStringLiteral("Edit4"));
        search->setText(QStringLiteral("lait"));
        QTest::keyClick(search, Qt::Key_Return);
        // Both names that contain "lait", in any case, match; Beurre drops out.
        QCOMPARE(shown(s.list()), (QStringList{"Lait entier", "petit LAIT"}));
        QCOMPARE(shown(webList), shown(s.list()));
        // While a search is shown, the delete, edit and captured-text buttons are disabled, and
        // the panel's tooltip says so.
        for (const char *b : {"BitBtn80", "BitBtn10", "RbButton32"}) QVERIFY2(!s.button(b)->isEnabled(), b);
        QVERIFY(s.field("DBEdit1")->isReadOnly());
        QCOMPARE(s.tab->panel()->toolTip(), QStringLiteral("Actuellement, les données de la fiche produit ne sont pas modifiables"));
        // Moving in the search results still changes the table's current row, even though nothing
        // can be edited.
        s.pick(1);
        QCOMPARE(s.f.p().text(QStringLiteral("NomProduit")), QStringLiteral("petit LAIT"));
        QCOMPARE(s.field("DBEdit1")->text(), QStringLiteral("petit LAIT"));
        // Clicking a sort button ends the search: all three rows come back and the editing
        // buttons, along with BitBtn5 and BoutonAlerte, are enabled again.
        child<QRadioButton>(s.tab.get(), QStringLiteral("RbAlphabetique"))->click();
        QCOMPARE(s.list()->model()->rowCount(), 3);
        for (const char *b : {"BitBtn80", "BitBtn10", "RbButton32", "BitBtn5", "BoutonAlerte"}) QVERIFY2(s.button(b)->isEnabled(), b);
        QCOMPARE(s.tab->panel()->toolTip(), QStringLiteral("Les données de la fiche produit sont modifiables"));
    }

    // Typing is not stored at once; it is posted when the row moves. That is why, after pick(1),
    // the table has to be located back on Beurre before its stored shelf can be read.
    void whatWasTypedIsStoredBeforeTheRowMoves()
    {
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Beurre"));
        s.f.addSheet(QStringLiteral("Lait"));
        s.open();
        QCOMPARE(s.field("DBEdit1")->text(), QStringLiteral("Beurre"));
        s.field("DBEditRayon")->setText(QStringLiteral("Crèmerie"));
        s.pick(1);
        QCOMPARE(s.field("DBEdit1")->text(), QStringLiteral("Lait"));
        QVERIFY(s.f.p().locate(QStringLiteral("NomProduit"), QStringLiteral("Beurre")));
        QCOMPARE(s.f.p().text(QStringLiteral("Rayon")), QStringLiteral("Crèmerie"));

        // A value the engine refuses keeps the row and what was typed.
        s.pick(1);
        // "demain" is not a date. The post made on leaving the row fails, so the test expects the
        // row to stay on Lait, the typed text to be kept, a message to be shown, and the tab to
        // refuse to be left while the value is pending.
        s.field("DBEditDateLimite")->setText(QStringLiteral("demain"));
        s.pick(0);
        QCOMPARE(s.f.p().text(QStringLiteral("NomProduit")), QStringLiteral("Lait"));
        QCOMPARE(s.field("DBEditDateLimite")->text(), QStringLiteral("demain"));
        QCOMPARE(s.f.fakes.dialogs.last().kind, QStringLiteral("message"));
        QVERIFY(!s.tab->tryLeaveProductsTab());
    }

    // The rating is clamped to 1..20 when editing finishes: 25 becomes 20 both in the field and in
    // Interet, and -3 becomes 1.
    void ratingIsBoundedWhenTheBoxIsLeft()
    {
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Lait"));
        s.open();
        QLineEdit *rating = s.field("DBEdit48");
        rating->setFocus();
        rating->setText(QStringLiteral("25"));
        emit rating->editingFinished();
        QCOMPARE(s.f.p().integer(QStringLiteral("Interet")), 20);
        QCOMPARE(rating->text(), QStringLiteral("20"));
        rating->setText(QStringLiteral("-3"));
        emit rating->editingFinished();
        QCOMPARE(rating->text(), QStringLiteral("1"));
    }

    // The edit goes to Lait, the row left current by the last addSheet. After open(), the first
    // sheet (Beurre, with no proof set) gives the banner text checked here. Picking row 1 moves to
    // Lait, whose proof text changes the text colour.
    void bannerFollowsTheSheet()
    {
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Beurre"));
        s.f.addSheet(QStringLiteral("Lait"));
        s.f.p().edit();
        s.f.p().setValue(QStringLiteral("Preuve"), QStringLiteral("Modalités non vérifiées"));
        s.f.p().post();
        s.open();
        auto *banner = child<QPlainTextEdit>(s.tab.get(), QStringLiteral("MemoPreuve"));
        QCOMPARE(banner->toPlainText(), QStringLiteral("Preuve d'achat spécifique non nécessaire"));
        QCOMPARE(banner->palette().color(QPalette::Text), QColor(0, 128, 0));
        s.pick(1);
        QCOMPARE(banner->palette().color(QPalette::Text), QColor(255, 119, 0));
    }

    // A double click on a code line takes the 13 digits from its text and stores them in
    // GencodDefaut grouped 1-3-3-3-3. It also draws a barcode into ImageGencod, which zbarimg must
    // read back as the same digits.
    void doubleClickedCodeLineBecomesTheDrawnCode()
    {
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Lait"));
        s.f.p().edit();
        s.f.p().setValue(QStringLiteral("Gencod1"), QStringLiteral("Gencod : 3104567890122"));
        s.f.p().setValue(QStringLiteral("Gencod2"), QStringLiteral("voir au dos"));
        s.f.p().post();
        s.open();
        QTest::mouseDClick(s.field("DBEdit13"), Qt::LeftButton);
        QCOMPARE(s.f.p().text(QStringLiteral("GencodDefaut")), QStringLiteral("3 104 567 890 122"));
        QCOMPARE(decode(s.f.p().picture(QStringLiteral("ImageGencod")), s.f.dir.path()), QStringLiteral("3104567890122"));
        QVERIFY(!child<QLabel>(s.tab.get(), QStringLiteral("ImageCodeBarre"))->pixmap().isNull());
        // A line without a code leaves no picture at all, never the previous one.
        QTest::mouseDClick(s.field("DBEdit14"), Qt::LeftButton);
        // "voir au dos" holds no digits, so the default becomes thirteen zeros and the stored
        // picture is cleared.
        QCOMPARE(s.f.p().text(QStringLiteral("GencodDefaut")), QStringLiteral("0000000000000"));
        QVERIFY(s.f.p().picture(QStringLiteral("ImageGencod")).isNull());
        QVERIFY(child<QLabel>(s.tab.get(), QStringLiteral("ImageCodeBarre"))->pixmap().isNull());
        // Read-only during a search: nothing happens.
        s.selection.search(QStringLiteral("lait"));
        s.f.p().edit();
        s.f.p().setValue(QStringLiteral("GencodDefaut"), QStringLiteral("1 111 111 111 116"));
        s.f.p().post();
        QTest::mouseDClick(s.field("DBEdit13"), Qt::LeftButton);
        QCOMPARE(s.f.p().text(QStringLiteral("GencodDefaut")), QStringLiteral("1 111 111 111 116"));
    }

    // BitBtn45 switches between starting and validating a manual sheet. While one is open, both
    // pickers are shown and the piece field is prefilled.
    void manualSheetThroughTheButton()
    {
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Lait"));
        s.open();
        QPushButton *manual = s.button("BitBtn45");
        QCOMPARE(manual->text(), QStringLiteral("Ajouter fiche manuelle"));
        manual->click();
        QCOMPARE(manual->text(), QStringLiteral("Valider fiche manuelle"));
        QCOMPARE(manual->toolTip(), QStringLiteral("Valider fiche manuelle"));
        auto *kinds = child<QComboBox>(s.tab.get(), QStringLiteral("ComboBox3"));
        QVERIFY(kinds->isVisible());
        QVERIFY(child<QComboBox>(s.tab.get(), QStringLiteral("ComboBox2"))->isVisible());
        QCOMPARE(s.field("DBEditPiece1")->text(), QStringLiteral("- RIB"));
        // setCurrentIndex does not emit QComboBox::activated, so the signal is emitted by hand.
        // Choice 2 puts PAR in the offer-kind field.
        kinds->setCurrentIndex(2);
        emit kinds->activated(2);
        QCOMPARE(s.field("DBEditTyOffre")->text(), QStringLiteral("PAR"));
        s.field("DBEdit1")->setText(QStringLiteral("Yaourt"));
        manual->click();
        QCOMPARE(manual->text(), QStringLiteral("Ajouter fiche manuelle"));
        QVERIFY(!kinds->isVisible());
        // Validating posts the new row and hides the pickers again.
        QCOMPARE(s.f.names(s.f.p()), (QStringList{"Lait", "Yaourt"}));
        QVERIFY(s.f.p().locate(QStringLiteral("NomProduit"), QStringLiteral("Yaourt")));
        QCOMPARE(s.f.p().text(QStringLiteral("TyOffre")), QStringLiteral("PAR"));

        // The same name twice: told, and the entry stays open with what was typed.
        manual->click();
        s.field("DBEdit1")->setText(QStringLiteral("Yaourt"));
        // The recorded dialogs are cleared, so the count of 1 below is only the duplicate-name
        // warning.
        s.f.fakes.dialogs.clear();
        manual->click();
        QCOMPARE(s.f.fakes.dialogs.log().size(), 1);
        QCOMPARE(manual->text(), QStringLiteral("Valider fiche manuelle"));
        QCOMPARE(s.field("DBEdit1")->text(), QStringLiteral("Yaourt"));
        QVERIFY(!s.tab->tryLeaveProductsTab()); // leaving would lose it: refused
        s.field("DBEdit1")->setText(QStringLiteral("Yaourt nature"));
        manual->click();
        QCOMPARE(s.f.names(s.f.p()), (QStringList{"Lait", "Yaourt", "Yaourt nature"}));
    }

    // Each row gives a picker, the index to choose, and the table field and value that this choice
    // must leave on the row being inserted.
    void manualSheetKeepsWhatWasTypedWhenAPickerIsChosen_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("offer kind") << QStringLiteral("ComboBox3") << 1 << QStringLiteral("TyOffre") << QStringLiteral("SOR");
        QTest::newRow("proof") << QStringLiteral("ComboBox2") << 1 << QStringLiteral("Preuve")
                               << QStringLiteral("Aucune preuve d'achat spécifique n'est réclamée.");
    }

    // Choosing in a picker must not wipe the fields already typed. The rating 25 is typed but
    // editing is never finished, yet Interet ends at 20, so the clamp is also applied when the
    // sheet is validated.
    void manualSheetKeepsWhatWasTypedWhenAPickerIsChosen()
    {
        QFETCH(QString, picker);
        QFETCH(int, choice);
        QFETCH(QString, field);
        QFETCH(QString, value);
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Lait"));
        s.open();
        s.button("BitBtn45")->click();
        // The tab order: the name, then the pickers.
        QTest::keyClicks(s.field("DBEdit1"), QStringLiteral("Yaourt"));
        s.field("DBEditRayon")->setText(QStringLiteral("Crèmerie"));
        s.field("DBEdit48")->setText(QStringLiteral("25"));
        auto *box = child<QComboBox>(s.tab.get(), picker);
        box->setCurrentIndex(choice);
        emit box->activated(choice);
        QCOMPARE(s.field("DBEdit1")->text(), QStringLiteral("Yaourt"));
        QCOMPARE(s.field("DBEditRayon")->text(), QStringLiteral("Crèmerie"));
        QCOMPARE(s.f.p().text(field), value);
        s.button("BitBtn45")->click();
        QCOMPARE(s.f.names(s.f.p()), (QStringList{"Lait", "Yaourt"}));
        QVERIFY(s.f.p().locate(QStringLiteral("NomProduit"), QStringLiteral("Yaourt")));
        QCOMPARE(s.f.p().text(QStringLiteral("Rayon")), QStringLiteral("Crèmerie"));
        QCOMPARE(s.f.p().text(field), value);
        QCOMPARE(s.f.p().integer(QStringLiteral("Interet")), 20);
    }

    // On an empty folder the clamp also applies during a manual entry, and it does not post the
    // row.
    void manualSheetRatingIsBoundedWhenTheBoxIsLeft()
    {
        ProductsScreen s;
        s.open();
        s.button("BitBtn45")->click();
        QLineEdit *rating = s.field("DBEdit48");
        rating->setText(QStringLiteral("-3"));
        emit rating->editingFinished();
        QCOMPARE(rating->text(), QStringLiteral("1"));
        QCOMPARE(s.f.p().state(), Table::State::Insert); // still being typed, not stored yet
    }

    // RbButton32 toggles a floating panel that holds the captured text. A drag moves the panel by
    // the mouse offset: pressed at (10,10) and moved to (30,25), it goes from (1,1) to (21,16).
    void capturedTextPanelOpensAtTheCornerAndMoves()
    {
        ProductsScreen s;
        const QString captured = QStringLiteral("Fiche créée le : 01/01/2027\nLait");
        s.open();
        s.tab->setCapturedText(captured);
        QPushButton *toggle = s.button("RbButton32");
        auto *panel = child<QWidget>(s.tab.get(), QStringLiteral("Panel2"));
        QCOMPARE(toggle->toolTip(), QStringLiteral("Edite la fiche contenue dans le presse-papier"));
        // Two rounds show that the panel reopens at (1,1) after being dragged, and that the
        // toggle's text and tooltip are restored when Image29 closes it.
        for (int round = 0; round < 2; ++round) {
            toggle->click();
            QVERIFY(panel->isVisible());
            QCOMPARE(panel->pos(), QPoint(1, 1));
            QCOMPARE(child<QPlainTextEdit>(s.tab.get(), QStringLiteral("Memo8"))->toPlainText(), captured);
            QCOMPARE(toggle->text(), QStringLiteral("Fermer fiche"));
            QCOMPARE(toggle->toolTip(), QStringLiteral("Fermer fiche"));
            QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
            // The move event is built by hand so that the left button is reported as held during
            // the move.
            QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), panel->mapToGlobal(QPointF(30, 25)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(panel, &move);
            QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(30, 25));
            QCOMPARE(panel->pos(), QPoint(21, 16));
            child<QToolButton>(s.tab.get(), QStringLiteral("Image29"))->click();
            QVERIFY(!panel->isVisible());
            QCOMPARE(toggle->text(), QStringLiteral("Edition fiche"));
            QCOMPARE(toggle->toolTip(), QStringLiteral("Edite la fiche contenue dans le presse-papier"));
        }
    }

    // Only the products tab's own Nouveautés button emits browserStopRequested; the alphabetical
    // button does not.
    void newestOrderStopsTheBrowser()
    {
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Lait"));
        s.open();
        QSignalSpy stops(s.tab.get(), &ProductsTab::browserStopRequested);
        child<QRadioButton>(s.tab.get(), QStringLiteral("RbAlphabetique"))->click();
        QCOMPARE(stops.count(), 0);
        child<QRadioButton>(s.tab.get(), QStringLiteral("RbNouveautes"))->click();
        QCOMPARE(stops.count(), 1);
        // The Web tab's own "Nouveautés" leaves the browser alone.
        WebSheetList web(s.f.ws, s.selection);
        // The web list first switches away, so the click on RadioButton1 is an actual change of
        // order on the shared selection.
        child<QRadioButton>(&web, QStringLiteral("RadioButton2"))->click();
        child<QRadioButton>(&web, QStringLiteral("RadioButton1"))->click();
        QCOMPARE(stops.count(), 1);
    }

    // BitBtn39 shows the current sheet in the view dialog. With no sheet at all, it warns and
    // leaves the dialog hidden.
    void showSheetShowsTheHighlightedSheet()
    {
        SheetsFolder f;
        SheetSelection selection(f.ws);
        LettersSheetButtons letters(f.ws, selection);
        QCOMPARE(child<QPushButton>(&letters, QStringLiteral("BitBtn44"))->toolTip(),
                 QStringLiteral("Supprime la fiche sélectionnée"));
        QPushButton *show = child<QPushButton>(&letters, QStringLiteral("BitBtn39"));
        SheetViewDialog *view = letters.viewDialog();
        // The zero-delay timer is queued before the click, so the dialog is accepted from the
        // event loop once it has opened. The click then returns and the name box can be read.
        const auto shownName = [&] {
            QTimer::singleShot(0, view, [view] { view->accept(); });
            show->click();
            return qobject_cast<QLineEdit *>(view->box(QStringLiteral("NomProduit")))->text();
        };
        // No sheet at all: told so.
        show->click();
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.fakes.dialogs.last().text, kNoSheetToShow);
        QVERIFY(!view->isVisible());

        f.addSheet(QStringLiteral("Beurre"));
        f.addSheet(QStringLiteral("Lait"));
        f.addSheet(QStringLiteral("Yaourt"));
        selection.sort(SheetSort::Alphabetical);
        // locate moves the table's row to Lait without going through the selection, whose current
        // sheet name stays empty.
        f.p().locate(QStringLiteral("NomProduit"), QStringLiteral("Lait"));
        // At start nothing was picked yet: the highlighted sheet is shown.
        QVERIFY(selection.currentSheetName().isEmpty());
        QCOMPARE(shownName(), QStringLiteral("Lait"));
        // Deleted from this tab: the sheet that takes its place is shown, not nothing.
        f.fakes.dialogs.answer(true);
        child<QPushButton>(&letters, QStringLiteral("BitBtn44"))->click();
        QCOMPARE(f.names(f.p()), (QStringList{"Beurre", "Yaourt"}));
        // The test does not fix which neighbour takes the deleted row's place. It reads whichever
        // sheet is current and expects the dialog to show that one.
        const QString highlighted = f.p().text(QStringLiteral("NomProduit"));
        QVERIFY(!highlighted.isEmpty());
        QCOMPARE(shownName(), highlighted);
    }

    // Deleting from the products tab hides the delete button and shows BitBtn43 instead. That
    // button puts Lait back, makes it current, and swaps the buttons back.
    void deleteAndRestoreButtons()
    {
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Beurre"));
        s.f.addSheet(QStringLiteral("Lait"));
        s.open();
        s.pick(1);
        s.f.fakes.dialogs.answer(true);
        s.button("BitBtn80")->click();
        QCOMPARE(s.f.fakes.dialogs.last().text, QStringLiteral("Supprimer la fiche Lait ?"));
        QCOMPARE(s.f.names(s.f.p()), QStringList{"Beurre"});
        QPushButton *restore = s.button("BitBtn43");
        QVERIFY(restore->isVisible() && restore->isEnabled());
        QVERIFY(!s.button("BitBtn80")->isVisible());
        restore->click();
        QCOMPARE(s.f.names(s.f.p()), (QStringList{"Beurre", "Lait"}));
        QCOMPARE(s.field("DBEdit1")->text(), QStringLiteral("Lait"));
        QVERIFY(!restore->isVisible());
        QVERIFY(s.button("BitBtn80")->isVisible());

        LettersSheetButtons letters(s.f.ws, s.selection);
        letters.show();
        auto *recover = child<QPushButton>(&letters, QStringLiteral("BitBtn42"));
        // BitBtn42 on the letters buttons stays disabled until a sheet has been deleted there.
        QVERIFY(!recover->isEnabled());
        s.f.fakes.dialogs.answer(true);
        child<QPushButton>(&letters, QStringLiteral("BitBtn44"))->click();
        // A delete from the letters buttons beeps once whether it is confirmed or not; the second
        // delete below also beeps, yet both rows remain.
        QCOMPARE(s.f.fakes.sound.beeps, 1);
        QVERIFY(recover->isEnabled());
        recover->click();
        QCOMPARE(s.f.names(s.f.p()), (QStringList{"Beurre", "Lait"}));
        // After the recovery, both names are back in the product table and produits2 holds no row.
        QCOMPARE(s.f.ws.produits2().recordCount(), 0);
        child<QPushButton>(&letters, QStringLiteral("BitBtn44"))->click(); // answered No
        QCOMPARE(s.f.fakes.sound.beeps, 2);
        QCOMPARE(s.f.p().recordCount(), 2);
    }

    // With no pick, the current row after open() is Beurre, so that is what BitBtn80 deletes and
    // the archive list shows. RbButton39 toggles the grid and its own text. RbButton40 brings the
    // archived sheet back, which leaves the archive list empty.
    void archivesTab()
    {
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Beurre"));
        s.f.addSheet(QStringLiteral("Lait"));
        s.open();
        s.f.fakes.dialogs.answer(true);
        s.button("BitBtn80")->click();
        ArchivesTab archives(s.f.ws, s.selection);
        archives.show();
        auto *list = child<QListView>(&archives, QStringLiteral("DBLookupListBox9"));
        QCOMPARE(shown(list), QStringList{"Beurre"});
        QCOMPARE(child<QLineEdit>(&archives, QStringLiteral("DBEdit1"))->text(), QStringLiteral("Beurre"));
        QPushButton *toggle = child<QPushButton>(&archives, QStringLiteral("RbButton39"));
        toggle->click();
        QCOMPARE(toggle->text(), QStringLiteral("Fermer table"));
        QVERIFY(child<TableGrid>(&archives, QStringLiteral("DBGridArchives"))->isVisible());
        toggle->click();
        QCOMPARE(toggle->text(), QStringLiteral("Ouvrir table"));
        child<QPushButton>(&archives, QStringLiteral("RbButton40"))->click();
        QCOMPARE(s.f.names(s.f.p()), (QStringList{"Beurre", "Lait"}));
        QCOMPARE(list->model()->rowCount(), 0);
    }

    // Checks the three tabs for controls without a name or with a wrong label. It also checks the
    // tab order: the search box comes before the list, and the name before the rating.
    void everyControlIsNamedAndReachable()
    {
        ProductsScreen s;
        s.f.addSheet(QStringLiteral("Lait"));
        s.open();
        ArchivesTab archives(s.f.ws, s.selection);
        archives.show();
        WebSheetList web(s.f.ws, s.selection);
        web.show();
        for (QWidget *w : {static_cast<QWidget *>(s.tab.get()), static_cast<QWidget *>(&archives), static_cast<QWidget *>(&web)}) {
            QCOMPARE(test::unnamedControls(w), QStringList());
            QCOMPARE(test::mislabelled(w), QStringList());
        }
        const QStringList order = test::tabOrder(s.tab.get());
        QVERIFY(order.indexOf(QStringLiteral("Edit4")) < order.indexOf(QStringLiteral("DBLookupListBox2")));
        QVERIFY(order.indexOf(QStringLiteral("DBEdit1")) < order.indexOf(QStringLiteral("DBEdit48")));
    }
};

KERBO_TEST(TestSheetTabs)
#include "tst_sheettabs.moc"
