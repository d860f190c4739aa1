/*
 * Drives the mini-sheets tab through its named child controls as a user would: loading the product
 * choice, creating the list, filtering by department, note and date, selecting shops, printing,
 * and the personal-list page with its saved selection and its text and Excel outputs. The Tab
 * helper builds a ListsFolder with a few product sheets, then a LetterEditor and the tab on top of
 * it, and shows and enters the tab before any test acts. Controls are looked up by object name
 * throughout. A second class starts the whole program to check what entering the tab resets and
 * which help topics a right click offers in help mode.
 */
#include "../app/ProgramFixture.h"
#include "Accessibility.h"
#include "MiniSheetsFixture.h"
#include "TestMain.h"
#include "app/ui/HelpMode.h"
#include "letters/ui/LetterEditor.h"
#include "lists/MiniSheets.h"
#include "lists/MiniSheetReport.h"
#include "lists/PersonalList.h"
#include "lists/ui/MiniSheetsTab.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace kerbo;
using test::ListsFolder;
using test::SheetSpec;

namespace {

// The member order matters: members are built in declaration order, so the folder exists before
// the editor takes its services and before the tab takes its workspace and the editor.
struct Tab {
    ListsFolder f;
    LetterEditor editor{f.fakes.services()};
    MiniSheetsTab tab{f.ws, editor};
    explicit Tab(int sheets = 4)
    {
        // Sheet i takes entry i % 4, so with four sheets A is Auchan in "Rayon frais", B Leclerc
        // in "Rayon épicerie", C Carrefour in "Rayon frais" and D "Auchan, Lidl" in "Rayon
        // boissons"; the filter and shop tests below rely on exactly this spread.
        const char *shops[] = {"Auchan", "Leclerc", "Carrefour", "Auchan, Lidl"};
        const char *departments[] = {"Rayon frais", "Rayon épicerie", "Rayon frais", "Rayon boissons"};
        for (int i = 0; i < sheets; ++i) {
            // Names run Produit A, Produit B and so on from the index, so eight sheets end at
            // Produit H.
            SheetSpec s{QStringLiteral("Produit %1").arg(QChar('A' + i))};
            s.shops = QString::fromUtf8(shops[i % 4]);
            s.department = QString::fromUtf8(departments[i % 4]);
            // The index is appended as the last digit of the string given to test::ean13, so each
            // sheet gets different input while fewer than ten sheets are built.
            s.code = test::ean13(QStringLiteral("30176204220%1").arg(i));
            f.add(s);
        }
        tab.resize(1030, 640);
        tab.show();
        // Called after show, as entering the tab would; personalListPage calls it again to reload
        // the saved selection.
        tab.enterTab();
    }
    template <typename T = QWidget> T *find(const char *name)
    {
        T *w = tab.findChild<T *>(QString::fromLatin1(name));
        // A missing name gives null after a warning that names the control, which points to the
        // renamed control when the test then fails.
        if (!w) qWarning("no control %s", name);
        return w;
    }
    void click(const char *name) { find<QAbstractButton>(name)->click(); }
    QString count() { return find<QLineEdit>("Editnbproduits")->text(); }
    // Reads column 0 of every model row, so the order checked is the model's row order, which the
    // sort radios are expected to change.
    QStringList gridNames()
    {
        auto *grid = find<QTableView>("DBGridFiches");
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, 0).data().toString();
        return out;
    }
};

} // namespace

class TestMiniSheetsTab : public QObject {
    Q_OBJECT

private slots:
    // Before any load, only the load button can be used and every list, filter and export control
    // waits for a list.
    void startsWithNoList()
    {
        Tab t;
        QVERIFY(t.find("BoutonChargerProduits")->isEnabled());
        for (const char *name : {"BoutonToutDecocher", "BoutonCreerListe", "BoutonImprimerMiniFiches", "BoutonToutDecocher2",
                                 "BoutonCreerListe2", "BoutonListeTexte", "BoutonListeExcel", "RadioRayon", "EditRayon",
                                 "CheckNote", "DateFiltre", "BoutonFiltrer", "EditEnseigne"})
            QVERIFY2(!t.find(name)->isEnabled(), name);
        // With no list the counter holds only its label; once a list exists it gains the count and
        // the page count.
        QCOMPARE(t.count(), QStringLiteral("Nb produits :"));
        QVERIFY(!t.find("BoutonAnnulerEnseigne")->isVisible());
        QVERIFY(!t.find("BoutonAnnulerFiltre")->isVisible());
        QCOMPARE(t.find<QDateEdit>("DateFiltre")->date(), QDate(2026, 12, 13));
        QVERIFY(!t.find<QCheckBox>("CheckDateLimite")->isChecked()); // today's date is no criterion
    }

    // Charger, a line unchecked, Créer liste: the grid shows the checked sheets.
    void chooseAndCreate()
    {
        Tab t;
        t.click("BoutonChargerProduits2"); // the "Liste perso" copy of the button does the same
        auto *choice = t.find<QTreeWidget>("MaListe");
        QVERIFY(choice->isVisible());
        // Four sheets give four lines, each checked by default, as row 1 shows below.
        QCOMPARE(choice->topLevelItemCount(), 4);
        QCOMPARE(choice->headerItem()->text(3), QStringLiteral(" Note"));
        QCOMPARE(choice->topLevelItem(1)->text(1), QStringLiteral("Rayon épicerie"));
        QCOMPARE(choice->topLevelItem(1)->checkState(0), Qt::Checked);
        QVERIFY(t.find("BoutonCreerListe")->isEnabled());
        // Unchecking Produit B is what keeps it out of the grid checked next.
        choice->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        t.click("BoutonCreerListe");
        auto *grid = t.find<QTableView>("DBGridFiches");
        QVERIFY(grid->isVisible() && !choice->isVisible());
        QCOMPARE(t.gridNames(), QStringList({"Produit A", "Produit C", "Produit D"}));
        // Three rows fit on one page; an empty list reads "0 page", as shopSelection shows.
        QCOMPARE(t.count(), QStringLiteral("Nb produits :   3          1 page"));
        QCOMPARE(t.find<QLabel>("LabelNbProduits")->text(), QStringLiteral("Nb produits : 3"));
        QVERIFY(t.find<QRadioButton>("RadioNomProduit")->isChecked());
        for (const char *name : {"BoutonImprimerMiniFiches", "BoutonListeTexte", "BoutonListeExcel", "RadioRayon", "EditRayon"})
            QVERIFY2(t.find(name)->isEnabled(), name);
        // After creation the preview shows the first row, its barcode picture drawn.
        QVERIFY(t.find<QLabel>("ApercuImageGencod")->isVisible());
        QVERIFY(!t.find<QLabel>("ApercuImageGencod")->pixmap().isNull());
        QCOMPARE(t.find<QLineEdit>("ApercuNomProduit")->text(), QStringLiteral("Produit A"));
        // Five columns under their titles, in order, at their widths.
        QStringList titles;
        QHeaderView *header = grid->horizontalHeader();
        for (int v = 0; v < header->count(); ++v) {
            // Visual positions are mapped to logical columns and hidden sections skipped, so only
            // the five shown titles are compared, in the order the user sees them.
            const int logical = header->logicalIndex(v);
            if (!header->isSectionHidden(logical)) titles << grid->model()->headerData(logical, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, QStringList({"Produits", "Rayon", "Date limite", " Note", "Enseigne"}));
        QCOMPARE(header->sectionSize(header->logicalIndex(0)), 508);
        // Clicking a row shows it in the preview.
        grid->selectRow(2);
        QCOMPARE(t.find<QLineEdit>("ApercuNomProduit")->text(), QStringLiteral("Produit D"));

        // Resorts the same three rows; with these sheets it gives the reverse of the name order.
        t.click("RadioNouveaute");
        QCOMPARE(t.gridNames(), QStringList({"Produit D", "Produit C", "Produit A"}));
        // "Tout décocher" brings the choice back, every line unchecked.
        t.click("BoutonToutDecocher");
        QVERIFY(choice->isVisible());
        QCOMPARE(choice->topLevelItem(0)->checkState(0), Qt::Unchecked);
        QVERIFY(!t.find<QLabel>("LabelApercuPrix")->isVisible());
        // Loading again after the choice is back hides the barcode preview as well.
        t.click("BoutonChargerProduits");
        QVERIFY(!t.find<QLabel>("ApercuImageGencod")->isVisible());
    }

    void filterAndCancel()
    {
        Tab t;
        t.click("BoutonChargerProduits");
        t.click("BoutonCreerListe");
        // Typing alone ticks the department box; "Frais" then keeps A and C, whose departments
        // read "Rayon frais", so the match ignores case and is found inside the text.
        QTest::keyClicks(t.find("EditRayon"), QStringLiteral("Frais"));
        QVERIFY(t.find<QCheckBox>("CheckRayon")->isChecked());
        t.click("BoutonFiltrer");
        QCOMPARE(t.gridNames(), QStringList({"Produit A", "Produit C"}));
        QCOMPARE(t.count(), QStringLiteral("Nb produits :   2          1 page"));
        QVERIFY(!t.find("BoutonFiltrer")->isVisible());
        QVERIFY(t.find("BoutonAnnulerFiltre")->isVisible());
        QCOMPARE(t.find("BoutonAnnulerFiltre")->toolTip(), QStringLiteral("Annuler filtre produits"));

        // A note that is no number: a message, the list as it was.
        QTest::keyClicks(t.find("EditNote"), QStringLiteral("cinq"));
        // Cancelling the filter restores all four rows and clears every criterion, the note text
        // typed just before included.
        t.click("BoutonAnnulerFiltre");
        QCOMPARE(t.gridNames().size(), 4);
        QVERIFY(!t.find<QCheckBox>("CheckRayon")->isChecked());
        QVERIFY(t.find<QLineEdit>("EditRayon")->text().isEmpty());
        QVERIFY(t.find<QLineEdit>("EditNote")->text().isEmpty());
        QVERIFY(t.find("BoutonFiltrer")->isVisible());
        // A note that is not a number still ticks its box; filtering then shows ratingTextMessage,
        // keeps the four rows and leaves Filtrer shown instead of the cancel button.
        QTest::keyClicks(t.find("EditNote"), QStringLiteral("cinq"));
        QVERIFY(t.find<QCheckBox>("CheckNote")->isChecked());
        t.click("BoutonFiltrer");
        QCOMPARE(t.f.fakes.dialogs.last().text, ratingTextMessage(QStringLiteral("cinq")));
        QCOMPARE(t.gridNames().size(), 4);
        QVERIFY(t.find("BoutonFiltrer")->isVisible());

        // A click on the note box unticks it and empties its text: no note criterion.
        t.click("CheckNote");
        QVERIFY(!t.find<QCheckBox>("CheckNote")->isChecked());
        QVERIFY(t.find<QLineEdit>("EditNote")->text().isEmpty());
        // The date picked ticks its box.
        t.find<QDateEdit>("DateFiltre")->setDate(QDate(2027, 2, 1));
        // Setting the date is enough to tick its criterion box.
        QVERIFY(t.find<QCheckBox>("CheckDateLimite")->isChecked());
        t.click("BoutonFiltrer");
        QCOMPARE(t.gridNames().size(), 4); // all close on 31/01/2027
        // No shop selection is active, so its cancel button stays disabled.
        QVERIFY(!t.find("BoutonAnnulerEnseigne")->isEnabled());
    }

    // Shop selection keeps the rows whose shop text contains the typed name, and its cancel brings
    // back the list.
    void shopSelection()
    {
        Tab t;
        t.click("BoutonChargerProduits");
        t.click("BoutonCreerListe");
        QCOMPARE(t.find("BoutonValiderEnseigne")->toolTip(), QStringLiteral("Valider"));
        // "auchan" keeps A and D: D's shop text lists two shops and still matches.
        QTest::keyClicks(t.find("EditEnseigne"), QStringLiteral("auchan"));
        t.click("BoutonValiderEnseigne");
        QCOMPARE(t.gridNames(), QStringList({"Produit A", "Produit D"}));
        QCOMPARE(t.count(), QStringLiteral("Nb produits :   2          1 page"));
        QVERIFY(!t.find("BoutonValiderEnseigne")->isVisible());
        auto *cancel = t.find<QToolButton>("BoutonAnnulerEnseigne");
        QVERIFY(cancel->isVisible() && cancel->isEnabled());
        QCOMPARE(cancel->toolTip(), QStringLiteral("Annuler selection enseigne"));
        cancel->click();
        QCOMPARE(t.gridNames().size(), 4);
        QVERIFY(t.find<QLineEdit>("EditEnseigne")->text().isEmpty());
        QVERIFY(t.find("BoutonValiderEnseigne")->isVisible());
        // An empty text keeps nothing; the cancel rebuilds from the checks.
        t.click("BoutonValiderEnseigne");
        // Validating an empty shop text keeps no row, and the counter then reads zero pages.
        QCOMPARE(t.gridNames().size(), 0);
        QCOMPARE(t.count(), QStringLiteral("Nb produits :   0          0 page"));
        // The cancel rebuilds the list from the choice's checks, so all four come back.
        t.click("BoutonAnnulerEnseigne");
        QCOMPARE(t.gridNames().size(), 4);
    }

    void printThroughThePreview()
    {
        // Eight sheets, names A to H, with shops and departments repeating every four.
        Tab t(8);
        t.click("BoutonChargerProduits");
        t.click("BoutonCreerListe");
        t.find<QTableView>("DBGridFiches")->selectRow(5);
        t.click("BoutonImprimerMiniFiches");
        QCOMPARE(t.f.fakes.printer.jobs, QStringList{kMiniSheetsPreviewTitle});
        // Eight rows fill two pages of the PDF the fake printer received.
        QCOMPARE(test::pdfPages(t.f.fakes.printer.outputs.last()), 2);
        // After printing, the list table's record position matches the row selected before the
        // print.
        QCOMPARE(t.f.ws.tableListe().recNo(), 5);
    }

    void personalListPage()
    {
        Tab t;
        QStringList captions;
        // The name is built as a QString and turned into a temporary byte array that lives to the
        // end of the statement, long enough for find to read it.
        for (int i = 1; i <= 15; ++i)
            captions << t.find<QCheckBox>(QStringLiteral("CheckSelection%1").arg(i).toLatin1().constData())->text();
        QCOMPARE(captions.first(), QStringLiteral("Nom du produit"));
        QCOMPARE(captions.last(), QStringLiteral("Gencod 4"));
        QCOMPARE(t.find("BoutonEnregistrerSelection")->toolTip(), QStringLiteral("Enregistre la sélection des données"));
        QCOMPARE(t.find("BoutonListeTexte")->toolTip(), QStringLiteral("Génère une liste mode texte"));
        QCOMPARE(t.find("BoutonListeExcel")->toolTip(), QStringLiteral("Génère la liste sur Excel"));
        QCOMPARE(t.find("BoutonVoirMaListe")->toolTip(), QStringLiteral("Visualise la liste sur Excel"));

        // The choice saved, then loaded again each time the tab is shown.
        t.f.dir.mkdir(QStringLiteral("params"));
        t.find<QCheckBox>("CheckSelection1")->setChecked(true);
        t.find<QCheckBox>("CheckSelection7")->setChecked(true);
        t.click("BoutonEnregistrerSelection");
        t.find<QCheckBox>("CheckSelection1")->setChecked(false);
        // Re-entering the tab overwrites the box unchecked just before with the saved choice,
        // boxes 1 and 7.
        t.tab.enterTab();
        QVERIFY(t.find<QCheckBox>("CheckSelection1")->isChecked());
        QVERIFY(t.find<QCheckBox>("CheckSelection7")->isChecked());
        QVERIFY(!t.find<QCheckBox>("CheckSelection2")->isChecked());

        // Before any Excel list is written, viewing it only shows noWorkbookMessage.
        t.click("BoutonVoirMaListe");
        QCOMPARE(t.f.fakes.dialogs.last().text, noWorkbookMessage());

        t.click("BoutonChargerProduits2");
        t.click("BoutonCreerListe2");
        // The Excel list is written as maliste.xls in the folder, and the loading label is hidden
        // again once it is done.
        t.click("BoutonListeExcel");
        QVERIFY(QFile::exists(t.f.dir.file(QStringLiteral("maliste.xls"))));
        QVERIFY(!t.find("LabelChargement")->isVisible());
        // Viewing now opens that same file through the desktop fake.
        t.click("BoutonVoirMaListe");
        QCOMPARE(t.f.fakes.desktop.files.last(), t.f.dir.file(QStringLiteral("maliste.xls")));

        // The text list in TForm5, titled "Editeur de liste", the caret at its start.
        QString title, text;
        int caret = -1;
        // The checks after the click read values set here, so the editor must run its own event
        // loop inside the click for this zero-delay timer to fire before the click returns.
        QTimer::singleShot(0, &t.editor, [&] {
            title = t.editor.windowTitle();
            text = t.editor.document()->toPlainText();
            caret = t.editor.textEdit()->textCursor().position();
            t.editor.close(); // "Voulez-vous enregistrer ?" answered No
        });
        t.click("BoutonListeTexte");
        QCOMPARE(title, QStringLiteral("Editeur de liste"));
        QCOMPARE(caret, 0);
        QVERIFY2(text.startsWith(QStringLiteral("Ma liste du  13/12/2026\n  \n  Produit A  2,35€")), qPrintable(text));
        QCOMPARE(t.f.fakes.dialogs.last().text, QStringLiteral("Voulez-vous enregistrer ?"));
        // Answering No to the save question leaves no text file behind.
        QVERIFY(!QFile::exists(t.f.dir.file(QStringLiteral("Ma liste.rtf"))));
    }

    // Every box is announced by its label, and Tab goes through the controls in their order.
    void accessibility()
    {
        Tab t;
        t.click("BoutonChargerProduits");
        t.click("BoutonCreerListe");
        auto *pages = t.find<QTabWidget>("PageControlMiniFiches");
        // Both sub-pages are shown in turn so the label checks cover the controls of each.
        for (int page = 0; page < 2; ++page) {
            pages->setCurrentIndex(page);
            QCOMPARE(test::unnamedControls(&t.tab), QStringList());
            QCOMPARE(test::mislabelled(&t.tab), QStringList());
        }
        pages->setCurrentIndex(0);
        QCOMPARE(test::accessibleNameOf(&t.tab, "EditRayon"), QStringLiteral("Rayon:"));
        QCOMPARE(test::accessibleNameOf(&t.tab, "DateFiltre"), QStringLiteral("Date limite inf à:"));
        QCOMPARE(test::accessibleNameOf(&t.tab, "EditEnseigne"), QStringLiteral("Enseigne:"));
        QCOMPARE(test::accessibleNameOf(&t.tab, "ApercuPrix"), QStringLiteral("Prix"));
        // Only the relative order of the wanted controls is checked; others may sit between them
        // in the tab chain.
        const QStringList order = test::tabOrder(&t.tab);
        const QStringList wanted{"DBGridFiches",   "BoutonChargerProduits", "BoutonToutDecocher", "BoutonCreerListe",
                                 "BoutonImprimerMiniFiches", "RadioNomProduit", "CheckRayon", "EditRayon",
                                 "CheckDateLimite", "DateFiltre", "CheckNote", "EditNote", "BoutonFiltrer",
                                 "EditEnseigne", "BoutonValiderEnseigne"};
        // Starting at -1 makes a name missing from the order fail too, since indexOf then returns
        // -1, which is not greater.
        int at = -1;
        for (const QString &name : wanted) {
            const int next = int(order.indexOf(name));
            QVERIFY2(next > at, qPrintable(name + QStringLiteral(" in ") + order.join(QLatin1Char(' '))));
            at = next;
        }
    }
};

// The tab in the program's window: refreshed on entry, and its help in help mode.
class TestMiniSheetsInWindow : public QObject {
    Q_OBJECT

    static void rightClick(QWidget *w, QPoint pos = QPoint(5, 5))
    {
        // The event is sent at once and the tests then read the active popup, so any menu it opens
        // must be shown without blocking.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
        QApplication::sendEvent(w, &event);
    }
    static QStringList captions(QWidget *popup)
    {
        QStringList out;
        // A missing or non-menu popup gives an empty list, which fails the comparison with the
        // topics.
        if (auto *menu = qobject_cast<QMenu *>(popup))
            for (QAction *a : menu->actions()) out << a->text();
        return out;
    }

private slots:
    void initTestCase()
    {
        // The static directory lasts for the whole run, and pointing XDG_CONFIG_HOME at it keeps
        // the program's settings out of the real user configuration on platforms that follow that
        // variable.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    void enteringTheTab()
    {
        test::ProgramFixture f;
        QVERIFY(f.started);
        f.window->show();
        // One line per box in order: "non" then "oui" leaves box 1 unchecked and ticks box 2, as
        // checked below.
        f.dir.write(QStringLiteral("params/Select.txt"), "non\r\noui\r\n");
        auto *date = f.find<QDateEdit>("DateFiltre");
        // A different date is set so the reset on entry can be seen.
        date->setDate(QDate(2020, 1, 1));
        f.window->showTab(MainWindow::Tab::MiniSheets);
        QCOMPARE(date->date(), QDate(2026, 12, 13));
        QVERIFY(f.find<QCheckBox>("CheckSelection2")->isChecked());
        QVERIFY(!f.find<QCheckBox>("CheckSelection1")->isChecked());
        // Entering the tab shows the product choice list.
        QVERIFY(f.find("MaListe")->isVisible());
    }

    // In help mode a right click anywhere on the tab, its sub-tabs included, offers the two
    // topics of "Mini-fiches"; choosing one opens its page.
    void helpTopics()
    {
        test::ProgramFixture f;
        QVERIFY(f.started);
        f.window->show();
        f.window->showTab(MainWindow::Tab::MiniSheets);
        HelpMode *help = f.window->helpMode();
        // The captions expected, in menu order; the second one opens the personal-list page
        // checked below.
        const QStringList topics{QStringLiteral("miini-fiches"), QStringLiteral("liste perso")};
        auto *choice = f.find<QAbstractScrollArea>("MaListe");
        auto *subTabs = f.find<QTabWidget>("PageControlMiniFiches")->tabBar();
        // The list's viewport, the sub-tab bar and the group box stand for the three kinds of
        // place a right click can land.
        for (QWidget *target : {choice->viewport(), static_cast<QWidget *>(subTabs), f.find("GroupBoxSelection")}) {
            help->start();
            QPoint at(5, 5);
            // On the tab bar the click lands inside the second tab, not on the bar's empty corner.
            if (target == subTabs) at = subTabs->tabRect(1).center();
            rightClick(target, at);
            QWidget *popup = QApplication::activePopupWidget();
            QCOMPARE(captions(popup), topics);
            // Help mode ends once the menu is shown, which is why each target starts it again.
            QVERIFY(!help->active());
            popup->close();
        }
        help->start();
        rightClick(choice->viewport());
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The second topic is triggered; its page is the help base with the personal-list anchor.
        menu->actions().at(1)->trigger();
        menu->close();
        QCOMPARE(f.fakes.desktop.urls.last(), f.ws->sites.helpBase + QStringLiteral("images%20kerbo/minifiches.htm#listeperso"));
        // Outside help mode the list keeps its own right click.
        rightClick(choice->viewport());
        QVERIFY(!QApplication::activePopupWidget());
    }
};

// Both test classes in this file are registered; the moc include after them is needed because they
// declare Q_OBJECT in this source file.
KERBO_TEST(TestMiniSheetsTab)
KERBO_TEST(TestMiniSheetsInWindow)
#include "tst_minisheetstab.moc"
