/*
 * Drives the whole main window against a loopback HTTP server: fixture pages and JPEG scans are
 * served under the path words the workspace's sites are pointed at. The real web engine loads
 * them, and each test clicks the capture controls, then checks the product table, the picture
 * table, and the dialogs and sounds recorded by the fakes. Program builds everything in a fixed
 * order: a seeded folder, a workspace with fake services but the real clipboard, the site
 * addresses, the window and its start-up, then the accounts. Each test owns its own Program, so
 * tests share nothing. Long waits cover page loads and script replies, which arrive
 * asynchronously.
 */
#include "store/Fields.h"
#include "CaptureFixtures.h"
#include "LoopbackHttpServer.h"
#include "TestMain.h"
#include "app/ui/MainWindow.h"
#include "app/ui/WebPage.h"
#include "capture/Browser.h"
#include "capture/CaptureFlow.h"
#include "capture/ui/WebEngineBrowser.h"
#include "capture/ui/WebTab.h"
#include "common/ui/QtSeams.h"

#include <QAction>
#include <QBuffer>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>

using namespace kerbo;

namespace {

// Builds a UTF-8 HTML document whose body holds the given lines, each HTML-escaped and joined with
// <br>, so a fixture's text comes back as visible lines; {"a<b", "c"} gives the body a&lt;b<br>c,
// and an empty list gives an empty body.
QByteArray page(const QStringList &lines)
{
    QStringList escaped;
    for (const QString &l : lines) escaped << l.toHtmlEscaped();
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + escaped.join(QStringLiteral("<br>")).toUtf8() +
           "</body></html>";
}

// Encodes a 40×30 image filled with one colour as JPEG bytes, for the server to hand out as a
// product scan.
QByteArray jpeg(Qt::GlobalColor colour)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

// The program's main window on a working folder whose sites are pages of a loopback server.
struct Program {
    test::TempWorkDir dir;
    FakeServices fakes;
    QtClipboard clipboard; // the browser's copy lands on the real clipboard
    // Declared before ws and window, so it is destroyed after them and keeps serving while the
    // window shuts down.
    test::LoopbackHttpServer server;
    // Held by pointer so that both are built in the constructor body, after the folder has been
    // seeded.
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<MainWindow> window;
    Program()
    {
        dir.seedDelivered();
        // Written before the workspace exists, so the file is already in the folder when the
        // workspace and the window start.
        dir.write(QStringLiteral("params/save.txt"), "1\r\n");
        ws = std::make_unique<Workspace>(
            dir.path(), Services{fakes.dialogs, fakes.clock, clipboard, fakes.desktop, fakes.printer, fakes.sound});
        // Every site word is a path prefix on the one server, and every host is the server's base
        // plus that prefix, so the window takes the test pages for the real sites.
        auto &s = ws->sites;
        s.makerWord = QStringLiteral("/maker/");
        s.makerHost = server.base() + QStringLiteral("/maker");
        s.principalWord = QStringLiteral("/vintolia/");
        s.principalHost = server.base() + QStringLiteral("/vintolia");
        window = std::make_unique<MainWindow>(*ws);
        window->show();
        // A failed start-up is only logged; the test's own checks then report what went wrong.
        if (!window->startUp()) qWarning("start-up failed");
        // Accounts are added after start-up, on the running workspace.
        test::addManagedAccounts(*ws, 2);
        ws->accounts.ribParDefaut = QStringLiteral("RIP");
    }
    // The window goes first because it holds a reference to the workspace.
    ~Program() { window.reset(); }
    WebTab &tab() { return window->webPage()->tab(); }
    // Searches only the Web tab's children. A missing control is named in the log before the test
    // dereferences the null pointer it gets back.
    template <typename T = QPushButton> T *find(const char *name)
    {
        T *w = window->tab(MainWindow::Tab::Web)->findChild<T *>(QString::fromLatin1(name));
        if (!w) qWarning("no control %s", name);
        return w;
    }
    bool load(const QString &path)
    {
        // The spy exists before the address is opened, so a fast finish is not missed; the wait
        // gives up after 20 seconds and returns false.
        QSignalSpy done(&tab().browser(), &Browser::loadFinished);
        tab().addressBar()->setText(server.url(path));
        tab().openTypedAddress();
        return done.wait(20000);
    }
    // Gives the view focus, then selects the whole body by script. The script ends in 1 so that
    // the callback gets a value. The wait holds until the callback has run and the page itself
    // reports a selection.
    void selectAll()
    {
        QWebEngineView *view = tab().webBrowser().view();
        view->setFocus();
        bool ran = false;
        view->page()->runJavaScript(QStringLiteral("window.focus(); var r = document.createRange(); r.selectNodeContents(document.body);"
                                                   "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 1"),
                                    [&](const QVariant &) { ran = true; });
        if (!QTest::qWaitFor([&] { return ran && view->page()->hasSelection(); }, 20000))
            qWarning("the page's selection did not come");
    }
    // Counts the picture rows for a product name; the count query always returns one row, so
    // first() has a value.
    int pictureRows(const QString &name)
    {
        return ws->visuels().query(QStringLiteral("SELECT count(*) FROM visuels WHERE NomProduit = ?"), {name}).first().value(0).toInt();
    }
};

} // namespace

class TestWebCapture : public QObject {
    Q_OBJECT

private slots:
    // Two empty lines are inserted at index 3 of the fixture before it is served. The text shown
    // afterwards must equal the untouched fixture, so the capture has to drop those extra empty
    // lines.
    void makerSheetFromItsFrameset()
    {
        Program p;
        QStringList lines = test::captureFixtureLines(QStringLiteral("maker_worked_example.txt"));
        lines.insert(3, QString());
        lines.insert(3, QString());
        p.server.serve(QStringLiteral("/maker/fiche.html"),
                       "<html><frameset rows=\"20%,80%\"><frame src=\"/maker/f0.html\"><frame src=\"/maker/f1.html\"></frameset></html>");
        p.server.serve(QStringLiteral("/maker/f0.html"),
                       "<html><body><a href=\"fiche.php?n=1234\">Biscuits au beurre</a></body></html>");
        p.server.serve(QStringLiteral("/maker/f1.html"), page(lines));
        p.server.serve(QStringLiteral("/maker/odr/scans/1234A.jpg"), jpeg(Qt::blue), "image/jpeg");
        QVERIFY(p.load(QStringLiteral("/maker/fiche.html")));
        // The frameset can report loadFinished before its frames arrive, so the test also waits
        // until the text frame has been requested.
        QTRY_COMPARE_WITH_TIMEOUT(p.server.requestCount(QStringLiteral("/maker/f1.html")), 1, 20000);

        // The capture button shows Panel66 with the frame text. RbButton42 then fills Edit15 with
        // the link text of the first frame, and Return saves the record.
        p.find("BoutonFiche")->click();
        QTRY_VERIFY_WITH_TIMEOUT(p.find<QFrame>("Panel66")->isVisible(), 20000);
        const QString shown = p.find<QPlainTextEdit>("Memo1")->toPlainText();
        QCOMPARE(shown, test::captureFixtureLines(QStringLiteral("maker_worked_example.txt")).join(QLatin1Char('\n')));
        QVERIFY(p.find<QToolButton>("RbButton42")->isVisible());
        p.find<QToolButton>("RbButton42")->click();
        auto *name = p.find<QLineEdit>("Edit15");
        QCOMPARE(name->text(), QStringLiteral("Biscuits au beurre"));
        QTest::keyClick(name, Qt::Key_Return);

        QVERIFY(p.ws->produits().locate(field::ProductName, QStringLiteral("Biscuits au beurre")));
        test::compareFields(p.ws->produits(), test::workedExampleFields());
        // The scan path carries the number from the link, and one request for it shows that the
        // picture came from that link.
        QCOMPARE(p.server.requestCount(QStringLiteral("/maker/odr/scans/1234A.jpg")), 1);
        QCOMPARE(p.pictureRows(QStringLiteral("Biscuits au beurre")), 1);
        QCOMPARE(p.fakes.sound.played.size(), 1);

        // Captured again and replaced: still one picture row.
        p.find("BoutonFiche")->click();
        QTRY_VERIFY_WITH_TIMEOUT(p.find<QToolButton>("RbButton42")->isVisible(), 20000);
        p.find<QToolButton>("RbButton42")->click();
        // The answer is queued before Return because saving an existing record asks whether to
        // replace it.
        p.fakes.dialogs.answer(true);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(p.fakes.dialogs.last().text, QStringLiteral("Cet enregistrement existe déjà ! Voulez-vous le remplacer ?"));
        QCOMPARE(p.pictureRows(QStringLiteral("Biscuits au beurre")), 1);
        QCOMPARE(p.fakes.sound.played.size(), 2);
    }

    // RbButton59 on the Produits tab must mirror navigation button 1: the same caption, and a
    // click that opens the same address through the desktop fake.
    void navigationButtonHasItsTwinOnTheProduitsTab()
    {
        Program p;
        auto *twin = p.window->tab(MainWindow::Tab::Products)->findChild<QPushButton *>(QStringLiteral("RbButton59"));
        QVERIFY(twin);
        QCOMPARE(twin->text(), p.tab().navigationButton(1).caption);
        twin->click();
        QCOMPARE(p.fakes.desktop.urls, QStringList{p.tab().navigationButton(1).address});

        // The twin has the Web tab's menu: its panel shows on the Produits tab and sets both.
        p.window->showTab(MainWindow::Tab::Products);
        QCOMPARE(twin->actions().size(), 1);
        QAction *item = twin->actions().first();
        QCOMPARE(item->text(), QStringLiteral("Paramétrer le bouton de navigation"));
        item->trigger();
        auto *panel = p.window->findChild<QFrame *>(QStringLiteral("RbPanel44"));
        QVERIFY(panel->isVisible());
        QVERIFY(p.window->tab(MainWindow::Tab::Products)->isAncestorOf(panel));
        QCOMPARE(panel->pos(), QPoint(200, 300));
        auto *caption = panel->findChild<QLineEdit *>(QStringLiteral("RbPanel44Titre"));
        QCOMPARE(caption->text(), twin->text());
        caption->setText(QStringLiteral("Mon forum"));
        panel->findChild<QPushButton *>(QStringLiteral("RbButton28"))->click();
        QVERIFY(!panel->isVisible());
        QCOMPARE(twin->text(), QStringLiteral("Mon forum"));
        QCOMPARE(p.find("BoutonForum")->text(), QStringLiteral("Mon forum"));
        // Leaving the Produits tab hides it; the Web tab's own button shows it there again.
        item->trigger();
        QVERIFY(panel->isVisible());
        p.window->showTab(MainWindow::Tab::Web);
        QVERIFY(!panel->isVisible());
        p.find("BoutonForum")->actions().first()->trigger();
        QVERIFY(panel->isVisible());
        QVERIFY(p.window->tab(MainWindow::Tab::Web)->isAncestorOf(panel));
        QCOMPARE(panel->pos(), QPoint(200, 300));
    }

    // With the whole page selected, one click on the capture button saves the record, fetches the
    // photo, adds its picture row and plays a sound, all without showing the name panel. The id
    // and the photo path come from the fixture text.
    void principalOfferInOneClick()
    {
        Program p;
        p.server.serve(QStringLiteral("/vintolia/offre.html"),
                       page(test::captureFixtureLines(QStringLiteral("vintolia_offer.txt"))));
        p.server.serve(QStringLiteral("/vintolia/Photo/Photo045.jpg"), jpeg(Qt::red), "image/jpeg");
        QVERIFY(p.load(QStringLiteral("/vintolia/offre.html")));
        p.selectAll();
        p.find("BoutonFiche")->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.ws->produits().recordCount(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(p.fakes.sound.played.size(), 1, 20000);
        p.ws->produits().first();
        QCOMPARE(p.ws->produits().text(field::ProductId), QStringLiteral("12045"));
        QCOMPARE(p.server.requestCount(QStringLiteral("/vintolia/Photo/Photo045.jpg")), 1);
        QCOMPARE(p.pictureRows(p.ws->produits().text(field::ProductName)), 1);
        QVERIFY(!p.find<QFrame>("PanelNomProduit")->isVisible());
    }

    // Only the secondary word is changed, so the offer page is recognised by its path.
    void secondaryOfferSuspendsPopupBlockingUntilTheTimerTicks()
    {
        Program p;
        p.ws->sites.secondaryWord = QStringLiteral("/quarmel/");
        p.server.serve(QStringLiteral("/quarmel/offre.html"), page(test::captureFixtureLines(QStringLiteral("quarmel_offer.txt"))));
        QVERIFY(p.load(QStringLiteral("/quarmel/offre.html")));
        CaptureFlow &flow = p.window->webPage()->flow();
        QVERIFY(flow.popupBlock());
        p.selectAll();
        p.find("BoutonFiche")->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.ws->produits().recordCount(), 1, 20000);
        QVERIFY(!p.find<QFrame>("PanelNomProduit")->isVisible());
        // The capture switches pop-up blocking off and starts Timer3.
        QVERIFY(!flow.popupBlock());
        auto *timer = p.window->findChild<QTimer *>(QStringLiteral("Timer3"));
        QVERIFY(timer->isActive());
        // Invoking timeout directly runs the slot at once, so the very next check sees blocking
        // restored without waiting for the timer's interval.
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        QVERIFY(flow.popupBlock()); // the pop-up box is ticked
        // The Produits tab's panel shows the captured offer.
        QVERIFY(!flow.capturedText().isEmpty());
        // RbButton32 on the Produits tab must put the same captured text into Memo8.
        p.window->tab(MainWindow::Tab::Products)->findChild<QPushButton *>(QStringLiteral("RbButton32"))->click();
        QCOMPARE(p.window->tab(MainWindow::Tab::Products)->findChild<QPlainTextEdit *>(QStringLiteral("Memo8"))->toPlainText(), flow.capturedText());
    }
};

KERBO_TEST(TestWebCapture)
#include "tst_webcapture.moc"
