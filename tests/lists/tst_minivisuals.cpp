#include "MiniVisualsFixture.h"
#include "TestMain.h"
#include "common/Titles.h"
#include "lists/MiniVisualsPrint.h"

#include <QTest>

using namespace kerbo;
using test::MiniVisualsFolder;

// The pool, the page and their counters: what the user reads and which table each picture is in.
class TestMiniVisuals : public QObject {
    Q_OBJECT

    static QColor centre(const QImage &img) { return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2); }

private slots:
    void counters_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("pool");
        QTest::addColumn<QString>("pages");
        QTest::newRow("empty") << 0 << "0 mini-visuels" << "0 page";
        QTest::newRow("one") << 1 << "1 mini-visuels" << "1 page";
        QTest::newRow("sixteen") << 16 << "16 mini-visuels" << "1 page";
        QTest::newRow("seventeen") << 17 << "17 mini-visuels" << "2 pages";
        QTest::newRow("thirty-three") << 33 << "33 mini-visuels" << "3 pages";
    }
    void counters()
    {
        QFETCH(int, size);
        QFETCH(QString, pool);
        QFETCH(QString, pages);
        QCOMPARE(minivisuals::poolCountText(size), pool);
        QCOMPARE(minivisuals::poolPagesText(size), pages);
    }

    void pageCounter_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << "0 visuel";
        QTest::newRow("one") << 1 << "1 visuel";
        QTest::newRow("two") << 2 << "2 visuels";
        QTest::newRow("fifteen") << 15 << "15 visuels";
        QTest::newRow("full") << 16 << "Page entièrement remplie.";
    }
    void pageCounter()
    {
        QFETCH(int, size);
        QFETCH(QString, text);
        QCOMPARE(minivisuals::pageCountText(size), text);
    }

    // The reload copies the whole store into a pool emptied first, and shows its first picture.
    void reloadCopiesTheStore()
    {
        MiniVisualsFolder f;
        f.fillStore(17);
        f.visuals->reloadPool();
        QCOMPARE(f.visuals->poolSize(), 17);
        QCOMPARE(centre(f.visuals->preview()), MiniVisualsFolder::colour(1));
        f.visuals->reloadPool();
        QCOMPARE(f.visuals->poolSize(), 17);
        QCOMPARE(f.names(f.visuals->pool()), f.names(f.ws.visuels()));
        QCOMPARE(f.ws.visuels().recordCount(), 17);
        // Moving in the pool shows the row's picture.
        f.visuals->pool().last();
        QCOMPARE(centre(f.visuals->preview()), MiniVisualsFolder::colour(17));
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    // Composing from a pool of 20 puts the first 16 on the page and leaves 4 in the pool.
    void composeTakesTheFirstSixteen()
    {
        MiniVisualsFolder f;
        f.fillStore(20);
        f.visuals->reloadPool();
        f.visuals->pool().moveTo(7); // wherever the pool stood
        QCOMPARE(f.visuals->composePage(), 16);
        QCOMPARE(f.visuals->pageSize(), 16);
        QCOMPARE(f.visuals->poolSize(), 4);
        QCOMPARE(minivisuals::pageCountText(f.visuals->pageSize()), QStringLiteral("Page entièrement remplie."));
        QCOMPARE(minivisuals::poolCountText(f.visuals->poolSize()), QStringLiteral("4 mini-visuels"));
        QStringList first16;
        for (int k = 1; k <= 16; ++k) first16 << MiniVisualsFolder::name(k);
        QCOMPARE(f.names(f.visuals->page()), first16);
        QCOMPARE(f.names(f.visuals->pool()),
                 (QStringList{MiniVisualsFolder::name(17), MiniVisualsFolder::name(18), MiniVisualsFolder::name(19),
                              MiniVisualsFolder::name(20)}));
        const QList<QImage> thumbs = f.visuals->thumbnails();
        QCOMPARE(thumbs.size(), 16);
        for (int k = 0; k < 16; ++k) QCOMPARE(centre(thumbs[k]), MiniVisualsFolder::colour(k + 1));
        // A seventeenth does not fit.
        QCOMPARE(f.visuals->addToPage(), MiniVisuals::AddResult::PageFull);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("16 produits maximum par page !"));
        QCOMPARE(f.fakes.dialogs.last().title, title::Warning);
        QCOMPARE(f.visuals->poolSize(), 4);
        // Composing again starts from a blank page: the sixteen are gone from both until a reload.
        QCOMPARE(f.visuals->composePage(), 4);
        QCOMPARE(f.visuals->poolSize(), 0);
        QCOMPARE(f.visuals->pageSize(), 4);
        QVERIFY(f.visuals->preview().isNull());
    }

    // The refusals: an empty pool, and a product already on the page (whose pool row goes).
    void addRefusals()
    {
        MiniVisualsFolder f;
        QCOMPARE(f.visuals->addToPage(), MiniVisuals::AddResult::EmptyPool);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("La liste est vide !"));
        QCOMPARE(f.fakes.dialogs.last().title, title::Warning);

        f.fillStore(3);
        f.visuals->reloadPool();
        QCOMPARE(f.visuals->addToPage(), MiniVisuals::AddResult::Added);
        QCOMPARE(f.visuals->poolSize(), 2);
        f.visuals->reloadPool(); // Produit 01 is in the pool again while on the page
        QCOMPARE(f.visuals->poolSize(), 3);
        f.fakes.dialogs.clear();
        QCOMPARE(f.visuals->addToPage(), MiniVisuals::AddResult::AlreadyOnPage);
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{QStringLiteral("Visuel déjà sélectionné!")});
        QCOMPARE(f.visuals->pageSize(), 1);
        QCOMPARE(f.visuals->poolSize(), 2);
        QCOMPARE(f.visuals->thumbnails().size(), 1);
        QCOMPARE(f.names(f.visuals->pool()), (QStringList{MiniVisualsFolder::name(2), MiniVisualsFolder::name(3)}));
        // The next pool row became current.
        QCOMPARE(f.visuals->pool().text(QStringLiteral("NomProduit")), MiniVisualsFolder::name(2));
    }

    // Taking off row 3 of 5: rows 4 and 5 move to places 3 and 4, place 5 is cleared.
    void takeOffMovesTheLaterThumbnails()
    {
        MiniVisualsFolder f;
        f.fillStore(5);
        f.visuals->reloadPool();
        for (int i = 0; i < 5; ++i) QCOMPARE(f.visuals->addToPage(), MiniVisuals::AddResult::Added);
        QCOMPARE(f.visuals->poolSize(), 0);
        QVERIFY(f.visuals->preview().isNull());
        f.visuals->page().moveTo(2);
        f.visuals->takeOffPage();
        QCOMPARE(f.visuals->pageSize(), 4);
        QCOMPARE(f.names(f.visuals->pool()), QStringList{MiniVisualsFolder::name(3)});
        const QList<QImage> thumbs = f.visuals->thumbnails();
        QCOMPARE(thumbs.size(), 4);
        const int expected[] = {1, 2, 4, 5};
        for (int i = 0; i < 4; ++i) QCOMPARE(centre(thumbs[i]), MiniVisualsFolder::colour(expected[i]));
        // The picture came back whole.
        f.visuals->pool().first();
        QCOMPARE(centre(f.visuals->pool().picture(QStringLiteral("VisuelProduit"))), MiniVisualsFolder::colour(3));
        QCOMPARE(f.visuals->pool().text(QStringLiteral("NumProduit")), QStringLiteral("3"));
    }

    // The page keeps its table's order (by product name): its list, its thumbnails and its printed
    // slots agree whatever order the pictures were added in.
    void pageOrderIsTheListsOrder()
    {
        MiniVisualsFolder f;
        f.fillStore(3);
        f.visuals->reloadPool();
        f.visuals->pool().last();
        f.visuals->addToPage(); // Produit 03
        f.visuals->pool().first();
        f.visuals->addToPage(); // Produit 01
        const QStringList order{MiniVisualsFolder::name(1), MiniVisualsFolder::name(3)};
        QCOMPARE(f.names(f.visuals->page()), order);
        const QList<QImage> thumbs = f.visuals->thumbnails();
        QCOMPARE(thumbs.size(), 2);
        QCOMPARE(centre(thumbs[0]), MiniVisualsFolder::colour(1));
        QCOMPARE(centre(thumbs[1]), MiniVisualsFolder::colour(3));
        const QList<minivisuals::PrintedVisual> printed = minivisuals::readPrintedVisuals(f.visuals->page());
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed[0].name, order[0]);
        QCOMPARE(printed[1].name, order[1]);
        QCOMPARE(printed[1].picture.size(), QSize(170, 128));
        QCOMPARE(centre(printed[1].picture), MiniVisualsFolder::colour(3));
    }

    // A pool reloaded while a picture is on the page holds that product: taking it off drops the
    // page's row and keeps the pool's.
    void takeOffKeepsThePoolsRow()
    {
        MiniVisualsFolder f;
        f.fillStore(2);
        f.visuals->reloadPool();
        f.visuals->addToPage();
        // The store's picture is replaced meanwhile, then the pool reloaded.
        f.ws.visuels().removeAll(QStringLiteral("NomProduit"), MiniVisualsFolder::name(1));
        f.addToStore(MiniVisualsFolder::name(1), Qt::black);
        f.visuals->reloadPool();
        QCOMPARE(f.visuals->poolSize(), 2);
        f.visuals->takeOffPage();
        QVERIFY(f.fakes.dialogs.log().isEmpty());
        QCOMPARE(f.visuals->pageSize(), 0);
        QCOMPARE(f.visuals->poolSize(), 2);
        QVERIFY(f.visuals->pool().locate(QStringLiteral("NomProduit"), MiniVisualsFolder::name(1)));
        QCOMPARE(centre(f.visuals->pool().picture(QStringLiteral("VisuelProduit"))), QColor(Qt::black));
        QVERIFY(f.visuals->thumbnails().isEmpty());
    }

    void deleteFromPool_data()
    {
        QTest::addColumn<bool>("deletePool");
        QTest::addColumn<bool>("deleteStore");
        QTest::newRow("no") << false << false;
        QTest::newRow("pool only") << true << false;
        QTest::newRow("pool and store") << true << true;
    }
    void deleteFromPool()
    {
        QFETCH(bool, deletePool);
        QFETCH(bool, deleteStore);
        MiniVisualsFolder f;
        f.fillStore(3);
        f.visuals->reloadPool();
        f.visuals->pool().moveTo(1);
        f.fakes.dialogs.answer(deletePool);
        f.fakes.dialogs.answer(deleteStore);
        QCOMPARE(f.visuals->deleteFromPool(), deletePool);
        QStringList asked{QStringLiteral("Supprimer le visuel Produit 02 de la liste ?")};
        if (deletePool) asked << QStringLiteral("Supprimer aussi ce visuel de la table visuels ?");
        QCOMPARE(f.fakes.dialogs.texts(), asked);
        QCOMPARE(f.fakes.dialogs.log().first().title, title::Warning);
        QCOMPARE(f.visuals->poolSize(), deletePool ? 2 : 3);
        QCOMPARE(f.ws.visuels().recordCount(), deleteStore ? 2 : 3);
        if (deletePool) QVERIFY(f.visuals->preview().isNull());
    }

    // The store no longer holds the product: only the first question is asked.
    void deleteFromPoolWithoutStoreRow()
    {
        MiniVisualsFolder f;
        f.fillStore(1);
        f.visuals->reloadPool();
        f.ws.visuels().empty();
        f.fakes.dialogs.answer(true);
        QVERIFY(f.visuals->deleteFromPool());
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{QStringLiteral("Supprimer le visuel Produit 01 de la liste ?")});
        QCOMPARE(f.visuals->poolSize(), 0);
    }

    // Showing the tab again after composing: the page is blank, and its pictures are in neither
    // table until the pool is reloaded.
    void enteringTheTabBlanksThePage()
    {
        MiniVisualsFolder f;
        f.fillStore(6);
        f.visuals->reloadPool();
        f.visuals->composePage();
        QCOMPARE(f.visuals->pageSize(), 6);
        f.visuals->enterTab();
        QCOMPARE(f.visuals->pageSize(), 0);
        QCOMPARE(f.visuals->poolSize(), 0);
        QVERIFY(f.visuals->thumbnails().isEmpty());
        f.visuals->reloadPool();
        QCOMPARE(f.visuals->poolSize(), 6);
    }

    void fittedSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("wide") << QSize(400, 200) << QSize(170, 85);
        QTest::newRow("tall") << QSize(200, 400) << QSize(85, 170);
        QTest::newRow("square, small") << QSize(20, 20) << QSize(170, 170);
        QTest::newRow("tall, half to even down") << QSize(201, 340) << QSize(100, 169);
        QTest::newRow("wide, half to even down") << QSize(340, 201) << QSize(170, 100);
        QTest::newRow("wide, half to even up") << QSize(340, 203) << QSize(170, 102);
        QTest::newRow("empty") << QSize(0, 0) << QSize();
    }
    void fittedSize()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, fitted);
        QCOMPARE(minivisuals::fittedSize(picture), fitted);
        if (!picture.isEmpty()) {
            QImage img(picture, QImage::Format_RGB32);
            img.fill(Qt::red);
            QCOMPARE(minivisuals::fitPicture(img).size(), fitted);
        }
        QVERIFY(minivisuals::fitPicture(QImage()).isNull());
    }
};

KERBO_TEST(TestMiniVisuals)
#include "tst_minivisuals.moc"
