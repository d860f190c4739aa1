/*
 * Drives the mini-visuals tab the way a user would, by finding its child widgets by object name,
 * clicking buttons with QTest and reading label texts. Most tests build the tab on a
 * MiniVisualsFolder workspace. They check which buttons are enabled, the counters, thumbnail
 * placement, preview sizes, accessible names and tab order. The last test runs the whole program
 * through ProgramFixture to check that switching tabs resets the page, and that help mode opens
 * the tab's help page from its areas. initTestCase must run first: it points the configuration
 * directory at a temporary folder.
 */
#include "../app/ProgramFixture.h"
#include "Accessibility.h"
#include "MiniVisualsFixture.h"
#include "TestMain.h"
#include "app/ui/HelpMode.h"
#include "lists/ui/MiniVisualsPageView.h"
#include "lists/ui/MiniVisualsTab.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace kerbo;
using test::MiniVisualsFolder;

namespace {

// Searches recursively by object name; a missing control is named in a warning and null is
// returned, and callers use the result without checking it.
template <typename T = QWidget> T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QString::fromLatin1(name));
    if (!found) qWarning("no control %s", name);
    return found;
}

QString text(QWidget *w, const char *name) { return child<QLabel>(w, name)->text(); }
void click(QWidget *w, const char *name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

// Pictures are filled with a single colour, so the centre pixel shows which row's picture is on
// display.
QColor centre(const QImage &img) { return img.pixelColor(img.width() / 2, img.height() / 2); }

} // namespace

// The Min-visuels tab driven by its controls, alone and inside the main window.
class TestMiniVisualsTab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Static, so the directory outlives initTestCase and stays in place for every test;
        // configuration written by the widgets lands there instead of in the user's folder.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    void buttonsCountersAndThumbnails()
    {
        MiniVisualsFolder f;
        f.fillStore(18);
        MiniVisualsTab tab(f.ws);
        tab.show();
        // Entering the tab sets up its start state: the pool is not loaded, the page is empty, and
        // Add and Take-off are disabled.
        tab.enterTab();
        QVERIFY(!child(&tab, "MiniVisualsAdd")->isEnabled());
        QVERIFY(!child(&tab, "MiniVisualsTakeOff")->isEnabled());
        // Zero reads "0 page" and "0 visuel" in the singular, but the pool counter keeps
        // "mini-visuels".
        QCOMPARE(text(&tab, "MiniVisualsPoolCount"), QStringLiteral("0 mini-visuels"));
        QCOMPARE(text(&tab, "MiniVisualsPoolPages"), QStringLiteral("0 page"));
        QCOMPARE(text(&tab, "MiniVisualsPageCount"), QStringLiteral("0 visuel"));

        click(&tab, "MiniVisualsLoad");
        // Loading completes inside the click, so the loading indicator is already hidden when the
        // click returns.
        QVERIFY(!child(&tab, "MiniVisualsLoading")->isVisible());
        QVERIFY(child(&tab, "MiniVisualsPool")->isEnabled());
        QCOMPARE(text(&tab, "MiniVisualsPoolCount"), QStringLiteral("18 mini-visuels"));
        // Eighteen pictures at sixteen a page make two pages.
        QCOMPARE(text(&tab, "MiniVisualsPoolPages"), QStringLiteral("2 pages"));
        QVERIFY(child(&tab, "MiniVisualsAdd")->isEnabled());
        QVERIFY(!child<QLabel>(&tab, "MiniVisualsPreview")->pixmap().isNull());

        // The navigation buttons move in the pool and show the row's picture.
        QTest::mouseClick(child<QAbstractButton>(&tab, "MiniVisualsLast"), Qt::LeftButton);
        QCOMPARE(centre(tab.miniVisuals().preview()), MiniVisualsFolder::colour(18));
        QTest::mouseClick(child<QAbstractButton>(&tab, "MiniVisualsFirst"), Qt::LeftButton);
        QCOMPARE(centre(tab.miniVisuals().preview()), MiniVisualsFolder::colour(1));

        // Adds the current pool row, the first one after the click on First, to the page.
        click(&tab, "MiniVisualsAdd");
        QCOMPARE(text(&tab, "MiniVisualsPageCount"), QStringLiteral("1 visuel"));
        QCOMPARE(child<QProgressBar>(&tab, "MiniVisualsProgress")->value(), 1);
        QCOMPARE(tab.pageView()->thumbnails().size(), 1);
        QVERIFY(child(&tab, "MiniVisualsTakeOff")->isEnabled());

        // Compose fills the page up to sixteen; once the page is full, the page counter shows a
        // sentence instead of a count.
        click(&tab, "MiniVisualsCompose");
        auto *progress = child<QProgressBar>(&tab, "MiniVisualsProgress");
        QCOMPARE(progress->value(), 16);
        QCOMPARE(progress->text(), QStringLiteral("16"));
        QCOMPARE(text(&tab, "MiniVisualsPageCount"), QStringLiteral("Page entièrement remplie."));
        QCOMPARE(text(&tab, "MiniVisualsPoolCount"), QStringLiteral("1 mini-visuels"));
        QCOMPARE(text(&tab, "MiniVisualsPoolPages"), QStringLiteral("1 page"));
        QCOMPARE(tab.pageView()->thumbnails().size(), 16);

        // The thumbnails are drawn at their places, stretched to 40 × 49.
        const QImage shown = tab.pageView()->grab().toImage();
        for (int place : {0, 5, 15}) {
            const QRect r = MiniVisualsPageView::thumbnailPlace(place);
            QCOMPARE(r.size(), QSize(40, 49));
            // The thumbnails are single-coloured, so their first pixel must match the centre of
            // the place where they are drawn.
            QCOMPARE(shown.pixelColor(r.center()), tab.pageView()->thumbnails()[place].pixelColor(0, 0));
        }
        QCOMPARE(MiniVisualsPageView::thumbnailPlace(0).topLeft(), QPoint(66, 142));
        QCOMPARE(MiniVisualsPageView::thumbnailPlace(15).topLeft(), QPoint(216, 344));
        // The sheet is 210 × 297, the A4 size in millimetres used as pixels.
        QCOMPARE(MiniVisualsPageView::sheetRect().size(), QSize(210, 297));

        // Taking one picture off returns it to the pool: 16 becomes 15 on the page and 1 becomes 2
        // in the pool.
        click(&tab, "MiniVisualsTakeOff");
        QCOMPARE(text(&tab, "MiniVisualsPageCount"), QStringLiteral("15 visuels"));
        QCOMPARE(text(&tab, "MiniVisualsPoolCount"), QStringLiteral("2 mini-visuels"));

        click(&tab, "MiniVisualsPrint");
        QCOMPARE(f.fakes.printer.jobs, QStringList{QStringLiteral("Impression mini visuels")});

        // New page empties the page: the progress bar, the counter and the thumbnails all reset,
        // and Take-off is disabled again.
        click(&tab, "MiniVisualsNewPage");
        QCOMPARE(child<QProgressBar>(&tab, "MiniVisualsProgress")->value(), 0);
        QCOMPARE(text(&tab, "MiniVisualsPageCount"), QStringLiteral("0 visuel"));
        QVERIFY(!child(&tab, "MiniVisualsTakeOff")->isEnabled());
        QVERIFY(tab.pageView()->thumbnails().isEmpty());
        // No dialog was raised at any point in the sequence.
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    void deleteAndStoreList()
    {
        MiniVisualsFolder f;
        f.fillStore(3);
        MiniVisualsTab tab(f.ws);
        tab.show();
        click(&tab, "MiniVisualsLoad");
        // A click in the store list shows that product's picture.
        auto *store = child<QListView>(&tab, "MiniVisualsStore");
        // Clicks the centre of the third row of the store list, as shown in its model column.
        QTest::mouseClick(store->viewport(), Qt::LeftButton, {}, store->visualRect(store->model()->index(2, store->modelColumn())).center());
        QCOMPARE(centre(tab.miniVisuals().preview()), MiniVisualsFolder::colour(3));

        // Queued answers for the two questions, in order: yes to removing the row from the list,
        // no to deleting it from the visuels table.
        f.fakes.dialogs.answer(true);
        f.fakes.dialogs.answer(false);
        click(&tab, "MiniVisualsDelete");
        // The question names "Produit 01", the current pool row, not the store row that was just
        // clicked.
        QCOMPARE(f.fakes.dialogs.texts(), (QStringList{QStringLiteral("Supprimer le visuel Produit 01 de la liste ?"),
                                                       QStringLiteral("Supprimer aussi ce visuel de la table visuels ?")}));
        QCOMPARE(text(&tab, "MiniVisualsPoolCount"), QStringLiteral("2 mini-visuels"));
        // Because the second answer was no, the visuels table still has all three records.
        QCOMPARE(f.ws.visuels().recordCount(), 3);
        // After the deletion no picture is shown.
        QVERIFY(child<QLabel>(&tab, "MiniVisualsPreview")->pixmap().isNull());
    }

    void previewPictureSizes()
    {
        MiniVisualsFolder f;
        MiniVisualsTab tab(f.ws);
        // Makes the tab large enough for the enlarged preview.
        tab.resize(1020, 700);
        tab.show();
        auto *picture = child<QLabel>(&tab, "MiniVisualsPreview");
        QCOMPARE(picture->size(), QSize(180, 200));
        // The frame is one pixel larger than the picture on each side.
        QCOMPARE(child(&tab, "MiniVisualsPreviewFrame")->size(), QSize(182, 202));
        QCOMPARE(picture->toolTip(), QStringLiteral("double-clic sur l'image pour changer la taille"));
        // A double-click triples the picture, from 180 × 200 to 540 × 600, and a second
        // double-click returns it to the small size.
        QTest::mouseDClick(picture, Qt::LeftButton);
        QCOMPARE(picture->size(), QSize(540, 600));
        QCOMPARE(child(&tab, "MiniVisualsPreviewFrame")->size(), QSize(542, 602));
        QTest::mouseDClick(picture, Qt::LeftButton);
        QCOMPARE(picture->size(), QSize(180, 200));
        // Showing the tab brings it back to its small size.
        tab.togglePreviewSize();
        tab.enterTab();
        QVERIFY(!tab.previewEnlarged());
    }

    void accessibility()
    {
        MiniVisualsFolder f;
        f.fillStore(2);
        MiniVisualsTab tab(f.ws);
        tab.show();
        // Loads the pool and adds one picture, so the pool, the page and the buttons that depend
        // on them are all enabled during the checks.
        click(&tab, "MiniVisualsLoad");
        click(&tab, "MiniVisualsAdd");
        // Both helpers return the names of controls that fail; empty lists mean every control
        // passed.
        QCOMPARE(test::unnamedControls(&tab), QStringList());
        QCOMPARE(test::mislabelled(&tab), QStringList());
        QCOMPARE(test::accessibleNameOf(&tab, "MiniVisualsPool"), QStringLiteral("Visuels à choisir"));
        QCOMPARE(test::accessibleNameOf(&tab, "MiniVisualsStore"), QStringLiteral("Table visuels"));
        QCOMPARE(test::accessibleNameOf(&tab, "MiniVisualsPage"), QStringLiteral("Visuels de la page"));
        // Keyboard focus order, from loading the pool through to printing.
        QCOMPARE(test::tabOrder(&tab),
                 (QStringList{"MiniVisualsLoad", "MiniVisualsPool", "MiniVisualsFirst", "MiniVisualsPrior", "MiniVisualsNext",
                              "MiniVisualsLast", "MiniVisualsDelete", "MiniVisualsStore", "MiniVisualsAdd",
                              "MiniVisualsTakeOff", "MiniVisualsPage", "MiniVisualsNewPage", "MiniVisualsCompose",
                              "MiniVisualsPrint"}));
    }

    // In the main window: showing the tab again blanks the page; the help menu of the tab is
    // reached from its areas in help mode.
    void inTheMainWindow()
    {
        // Help links are built on this base, so the help URL checked at the end can be predicted.
        test::ProgramFixture f("0\r\n", [](Workspace &ws) { ws.sites.helpBase = QStringLiteral("http://127.0.0.1:8/aide/"); });
        QVERIFY(f.started);
        // The main window's page that contains the mini-visuals tab.
        QWidget *page = f.find("TabSheet5");
        QVERIFY(page && page->findChild<MiniVisualsTab *>());
        // Five records with plain 30 × 30 pictures are posted straight into the visuels table that
        // the tab reads from.
        for (int k = 1; k <= 5; ++k) {
            QImage img(30, 30, QImage::Format_RGB32);
            img.fill(MiniVisualsFolder::colour(k));
            Table &v = f.ws->visuels();
            v.append();
            v.setValue(QStringLiteral("NomProduit"), MiniVisualsFolder::name(k));
            v.setPicture(QStringLiteral("VisuelProduit"), img);
            v.post();
        }
        f.window->show();
        f.window->showTab(MainWindow::Tab::MiniVisuals);
        click(page, "MiniVisualsLoad");
        click(page, "MiniVisualsCompose");
        QCOMPARE(text(page, "MiniVisualsPageCount"), QStringLiteral("5 visuels"));
        // Leaving the tab and coming back blanks both the page and the pool.
        f.window->showTab(MainWindow::Tab::Refunds);
        f.window->showTab(MainWindow::Tab::MiniVisuals);
        QCOMPARE(text(page, "MiniVisualsPageCount"), QStringLiteral("0 visuel"));
        QCOMPARE(text(page, "MiniVisualsPoolCount"), QStringLiteral("0 mini-visuels"));
        QCOMPARE(child<QProgressBar>(page, "MiniVisualsProgress")->value(), 0);

        HelpMode *help = f.window->helpMode();
        for (const char *area : {"MiniVisualsPool", "MiniVisualsPreviewPanel", "MiniVisualsCompose"}) {
            // Help mode is started again for each area, because showing the menu ends it.
            help->start();
            QWidget *w = child(page, area);
            // Item views take their mouse events on the viewport, so the event is sent there.
            if (auto *view = qobject_cast<QAbstractItemView *>(w)) w = view->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(w, &event);
            auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY2(shown, area);
            // Every area of the tab leads to the same menu, the one registered for its page.
            QCOMPARE(shown, help->menuFor(QStringLiteral("TabSheet5")));
            QVERIFY(!help->active());
            QCOMPARE(shown->actions().size(), 1);
            QCOMPARE(shown->actions().first()->text(), QStringLiteral("mini-visuels"));
            // Triggering the item opens the help page through the fake desktop, once per area,
            // which is why three URLs are recorded.
            shown->actions().first()->trigger();
            shown->close();
        }
        // The space in the help folder name is percent-encoded in the URL.
        QCOMPARE(f.fakes.desktop.urls.last(), QStringLiteral("http://127.0.0.1:8/aide/images%20kerbo/minivisuels.htm"));
        QCOMPARE(f.fakes.desktop.urls.size(), 3);
    }
};

KERBO_TEST(TestMiniVisualsTab)
#include "tst_minivisuals_ui.moc"
