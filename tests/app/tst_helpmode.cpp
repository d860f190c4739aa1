/*
 * Tests the online help mode and its topic table. HelpTopics maps control object names to topic
 * captions and page paths, and joins a path to the help base to make a page address. In these
 * tests, clicking the RbButton2 button or calling start turns the mode on. The areas then show the
 * WhatsThis cursor, the button is disabled and tooltips are cleared. A right click or the menu key
 * over an area pops up that area's topic menu. Showing the menu ends the mode, and each control
 * gets back its cursor, tooltip and menu. Triggering a topic hands its address to the fake
 * desktop, which records it in urls. Fixture starts the program window with a HelpMode attached
 * and closes any popup that is left open.
 */
#include "Accessibility.h"
#include "ProgramFixture.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/HelpTopics.h"
#include "app/ui/HelpMode.h"
#include "app/ui/MainWindow.h"
#include "common/Doubles.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

using namespace kerbo;

// Each private slot is one Qt Test case. Most cases build their own Fixture, and so their own
// window and HelpMode.
class TestHelpMode : public QObject {
    Q_OBJECT

    struct Fixture : test::ProgramFixture {
        HelpMode *help = nullptr;
        // Before the program starts, the lambda sets the help base that page() and the expected
        // addresses are built from.
        Fixture()
            : ProgramFixture("0\r\n", [](Workspace &ws) { ws.sites.helpBase = QStringLiteral("http://127.0.0.1:8/aide/"); })
        {
            QVERIFY(started);
            help = new HelpMode(*ws, window.get());
            window->show();
        }
        ~Fixture()
        {
            // activePopupWidget is global to the application. Closing a leftover menu here keeps a
            // later test from finding it as the active popup.
            if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
        }
        // Joins by plain concatenation, so it relies on the help base ending with a slash, as the
        // one set above does.
        QString page(const char *path) const { return ws->sites.helpBase + QString::fromLatin1(path); }
        // A right click as the window delivers it: to the widget under the pointer.
        static void rightClick(QWidget *w, QPoint pos = QPoint(5, 5))
        {
            // The event carries the local point and its global position. sendEvent delivers it at
            // once, so a caller can look for the popup right after this returns.
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
            QApplication::sendEvent(w, &event);
        }
        // Returns the first action whose text matches exactly, or null, which the callers check
        // with QVERIFY.
        static QAction *item(QMenu *menu, const QString &caption)
        {
            for (QAction *a : menu->actions())
                if (a->text() == caption) return a;
            return nullptr;
        }
    };

    // A null menu gives an empty list, so a comparison reports a mismatch instead of crashing.
    static QStringList captions(QMenu *menu)
    {
        QStringList texts;
        if (menu)
            for (QAction *a : menu->actions()) texts << a->text();
        return texts;
    }
    // Qt sets WA_SetCursor only while a widget has a cursor of its own. False therefore means the
    // cursor was unset and is inherited, which is how these tests check that help mode gave a
    // cursor back.
    static bool ownCursor(QWidget *w) { return w->testAttribute(Qt::WA_SetCursor); }

private slots:
    void initTestCase()
    {
        // The static folder lives for the whole run. Pointing XDG_CONFIG_HOME at it sends anything
        // stored in the XDG config location into that temporary folder.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    void addressKeepsEncodedPath_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("address");
        const QString page = QStringLiteral("images%20kerbo/comptes.htm");
        // The rows cover a base with and without a trailing slash, a path that brings its own
        // leading slash, and an anchor. Each row expects exactly one slash at the join and %20
        // left as it is.
        QTest::newRow("base with slash") << "https://www.kerbo-odr.fr/aide/" << page << "https://www.kerbo-odr.fr/aide/images%20kerbo/comptes.htm";
        QTest::newRow("base without slash") << "https://www.kerbo-odr.fr/aide" << page << "https://www.kerbo-odr.fr/aide/images%20kerbo/comptes.htm";
        QTest::newRow("both bring one") << "http://h/" << "/images%20kerbo/a.htm#x" << "http://h/images%20kerbo/a.htm#x";
        QTest::newRow("anchor kept") << "http://h/" << "images%20kerbo/courrier.htm#gmi" << "http://h/images%20kerbo/courrier.htm#gmi";
    }
    void addressKeepsEncodedPath()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, address);
        QCOMPARE(HelpTopics::address(base, path), address);
        // What the desktop seam hands to the system: the blank stays encoded once.
        const QByteArray sent = QUrl::fromUserInput(address).toEncoded();
        QVERIFY2(sent.contains("images%20kerbo") && !sent.contains("%2520"), sent.constData());
        // The anchor comes through the same conversion unchanged.
        QCOMPARE(QUrl::fromUserInput(address).fragment(), QUrl(address).fragment());
    }

    void tableOfAreas()
    {
        HelpTopics topics;
        // The order of this list is checked as well as its contents.
        QCOMPARE(topics.controls(),
                 (QStringList{"Edit1", "WebBrowser1", "LabelPopup", "Image4", "DBLookupListBox1", "BoutonFiche", "PanelTransparent",
                              "TabSheet6", "Image11", "EditLargeur", "EditHauteur", "Panel4", "TabSheet2", "TabSheet4", "TabSheet5", "TabSheet7", "TabSheet8", "TabSheet10",
                              "RbButton27"}));
        QCOMPARE(topics.topics("TabSheet10").size(), 13);
        // The product list offers its topics even outside help mode, which
        // productListOffersItsTopicOutsideHelpMode relies on; TabSheet8 does not.
        QVERIFY(topics.offeredAlways("DBLookupListBox1"));
        QVERIFY(!topics.offeredAlways("TabSheet8"));
        QVERIFY(topics.topics("Inconnu").isEmpty());
        // A tab attaches its topics; an existing area gains them after its own.
        topics.add("TabSheet8", {{"comptes occasionnels", "images%20kerbo/comptes.htm#ocas"}});
        // TabSheet8 had one topic, "comptes". Adding one more gives two, and the original stays
        // first.
        QCOMPARE(topics.topics("TabSheet8").size(), 2);
        QCOMPARE(topics.topics("TabSheet8").first().caption, QStringLiteral("comptes"));
    }

    // Help mode on, right-click on the Comptes tab, "comptes": the mode ends and the page opens.
    void accountsTopicEndsTheModeAndOpensItsPage()
    {
        Fixture f;
        auto *button = f.find<QPushButton>("RbButton2");
        QVERIFY(button);
        // The help mode's own button is the window's RbButton2.
        QCOMPARE(button, f.help->button());
        QCOMPARE(button->text(), QStringLiteral("Aide en ligne"));
        QWidget *comptes = f.find("TabSheet8");
        QVERIFY(button->isEnabled());
        QVERIFY(!ownCursor(comptes));

        // Starting the mode disables the button, so it cannot be started twice, and gives every
        // area the WhatsThis cursor.
        button->click();
        QVERIFY(f.help->active());
        QVERIFY(!button->isEnabled());
        QCOMPARE(comptes->cursor().shape(), Qt::WhatsThisCursor);
        QCOMPARE(f.find("TabSheet2")->cursor().shape(), Qt::WhatsThisCursor);
        QCOMPARE(f.find("DBLookupListBox1")->cursor().shape(), Qt::WhatsThisCursor);

        QMenu *menu = f.help->menuFor("TabSheet8");
        QCOMPARE(captions(menu), QStringList{"comptes"});
        // Emitting aboutToShow imitates the menu opening without running it. That alone must end
        // the mode, re-enable the button and unset the cursors.
        emit menu->aboutToShow();
        QVERIFY(!f.help->active());
        QVERIFY(button->isEnabled());
        QVERIFY(!ownCursor(comptes));
        QVERIFY(!ownCursor(f.find("DBLookupListBox1")));
        // The trigger sends the page address to the fake desktop, and no dialog appears.
        menu->actions().first()->trigger();
        QCOMPARE(f.fakes.desktop.urls, QStringList{f.page("images%20kerbo/comptes.htm")});
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    // Right clicks as they come: on a page, on its tab, and outside help mode.
    void rightClickShowsTheAreaMenuOnlyInHelpMode()
    {
        Fixture f;
        QWidget *comptes = f.find("TabSheet8");
        auto *bar = f.window->tabs()->tabBar();
        // Outside help mode, a right click on a tab opens no popup.
        Fixture::rightClick(bar, bar->tabRect(7).center());
        QVERIFY(!QApplication::activePopupWidget());

        f.help->start();
        // Over a grid of the page that has no menu of its own, the click reaches the page.
        f.window->showTab(MainWindow::Tab::Accounts);
        auto *grid = comptes->findChild<QAbstractScrollArea *>("GridComptes");
        QVERIFY(grid);
        // A scroll area receives mouse events on its viewport. A click there has no menu of its
        // own, so it goes up to the page, which shows TabSheet8's menu and ends the mode.
        Fixture::rightClick(grid->viewport());
        QMenu *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(shown);
        QCOMPARE(shown, f.help->menuFor("TabSheet8"));
        QVERIFY(!f.help->active());
        shown->close();

        // The menu key over a control of the page, for those who do not use a mouse.
        f.help->start();
        // The keyboard kind of context menu event, which the menu key sends, must give the same
        // menu.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2), grid->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(grid, &key);
        shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(shown, f.help->menuFor("TabSheet8"));
        shown->close();

        // The tab itself offers the help of its page.
        f.help->start();
        // In the mode, the tab bar shows the WhatsThis cursor too. A right click on tab 9 brings
        // up TabSheet10's menu.
        QCOMPARE(bar->cursor().shape(), Qt::WhatsThisCursor);
        Fixture::rightClick(bar, bar->tabRect(9).center());
        shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(shown, f.help->menuFor("TabSheet10"));
        QVERIFY(!f.help->active());
        shown->close();
        // Once the menu is shown, the tab bar's own cursor is unset again.
        QVERIFY(!ownCursor(bar));
    }

    void topicOpensItsPage_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("path");
        // Each row gives a control, one of its topic captions and the page path expected for it.
        // TabSheet10 appears twice, with two different topics of the same page.
        QTest::newRow("address bar anchor") << "Edit1" << "adresse par défaut" << "images%20kerbo/barreadresse.htm#adressedefaut";
        QTest::newRow("browser") << "WebBrowser1" << "le navigateur" << "images%20kerbo/navigateur.htm";
        QTest::newRow("pop-up label") << "LabelPopup" << "annonces pop-up" << "images%20kerbo/navigateur.htm#popup";
        QTest::newRow("overlay") << "PanelTransparent" << "saisie de la fiche" << "images%20kerbo/saisiefiche.htm";
        QTest::newRow("letters") << "TabSheet6" << "G.M.I." << "images%20kerbo/courrier.htm#gmi";
        QTest::newRow("sheet panel") << "Panel4" << "fiche produit" << "images%20kerbo/ficheproduit.htm";
        QTest::newRow("products") << "TabSheet2" << "impression fiche produit" << "images%20kerbo/ficheproduit.htm#impressionfiche";
        QTest::newRow("mini-sheets") << "TabSheet4" << "liste perso" << "images%20kerbo/minifiches.htm#listeperso";
        QTest::newRow("mini visuals") << "TabSheet5" << "mini-visuels" << "images%20kerbo/minivisuels.htm";
        QTest::newRow("refunds") << "TabSheet7" << "remboursements" << "images%20kerbo/remboursements.htm";
        QTest::newRow("utilities 5") << "TabSheet10" << "maintenance tables GMI" << "images%20kerbo/utilitaires.htm#utilitaires5";
        QTest::newRow("utilities 1") << "TabSheet10" << "Impression des RIB" << "images%20kerbo/utilitaires.htm";
        QTest::newRow("picture copy") << "RbButton27" << "exemple de remplacement d'un visuel" << "images%20kerbo/exemplevisuel.htm";
    }
    void topicOpensItsPage()
    {
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QString, path);
        Fixture f;
        f.help->start();
        QMenu *menu = f.help->menuFor(control);
        QVERIFY(menu);
        QAction *action = Fixture::item(menu, caption);
        QVERIFY2(action, qPrintable(captions(menu).join(" | ")));
        // Opens the menu the way a real popup would, which ends the mode, then picks the topic.
        emit menu->aboutToShow();
        action->trigger();
        // The expected address is the help base followed directly by the path.
        QCOMPARE(f.fakes.desktop.urls, QStringList{f.ws->sites.helpBase + path});
    }

    // The envelope's size boxes keep their editing menu for themselves outside help mode; in it
    // they offer the letters tab's topics, as the GMI's help button does.
    void lettersControlsOfferTheLettersTopics()
    {
        Fixture f;
        f.window->showTab(MainWindow::Tab::Letters);
        // The mode is started again for each control, because showing a menu ends it.
        for (const char *name : {"EditLargeur", "EditHauteur", "Image11"}) {
            QWidget *w = f.find(name);
            QVERIFY(w);
            f.help->start();
            QCOMPARE(w->cursor().shape(), Qt::WhatsThisCursor);
            Fixture::rightClick(w);
            auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY2(shown, name);
            // All three controls offer the same three topics of the letters tab.
            QCOMPARE(captions(shown), (QStringList{"courrier", "G.M.I.", "éditeur de texte"}));
            QVERIFY(!f.help->active());
            shown->close();
        }
    }

    void productListOffersItsTopicOutsideHelpMode()
    {
        Fixture f;
        auto *list = f.find<QListView>("DBLookupListBox1");
        QVERIFY(list);
        QVERIFY(!f.help->active());
        Fixture::rightClick(list->viewport());
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(shown);
        QCOMPARE(captions(shown), QStringList{"liste des produits"});
        // Here the menu is shown outside help mode, and triggering its topic opens the list page.
        shown->actions().first()->trigger();
        shown->close();
        QCOMPARE(f.fakes.desktop.urls, QStringList{f.page("images%20kerbo/liste.htm")});
        // The enabled button shows that help mode was never started.
        QVERIFY(f.help->button()->isEnabled());
    }

    // A control's own menu, cursor and hint are what it had before help mode.
    void controlsGetBackWhatTheyHad()
    {
        Fixture f;
        auto *address = f.find<QLineEdit>("Edit1");
        // A custom menu policy with a counting slot shows whether the control's own menu request
        // fires.
        address->setContextMenuPolicy(Qt::CustomContextMenu);
        int ownMenus = 0;
        connect(address, &QWidget::customContextMenuRequested, [&] { ++ownMenus; });
        // Help mode clears tooltips while it is on, so the hint is kept here to compare after the
        // mode ends.
        const QString hint = address->toolTip();
        QVERIFY(!hint.isEmpty());
        QWidget *refunds = f.find("TabSheet7");
        // The page gets a cursor of its own, so the test can check that this cursor comes back
        // rather than being unset.
        refunds->setCursor(Qt::PointingHandCursor);

        f.help->start();
        QVERIFY(address->toolTip().isEmpty());
        QCOMPARE(refunds->cursor().shape(), Qt::WhatsThisCursor);
        Fixture::rightClick(address);
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(shown, f.help->menuFor("Edit1"));
        // While the mode is on, the help menu takes the click and the control's own menu request
        // never fires.
        QCOMPARE(ownMenus, 0);
        shown->close();

        QVERIFY(!f.help->active());
        // After the menu, the tooltip, the menu policy and the page's own cursor are all as they
        // were.
        QCOMPARE(address->toolTip(), hint);
        QCOMPARE(address->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(ownCursor(refunds));
        QCOMPARE(refunds->cursor().shape(), Qt::PointingHandCursor);
        Fixture::rightClick(address);
        QCOMPARE(ownMenus, 1);
        // The address bar's own menu, never the help menu.
        QVERIFY(QApplication::activePopupWidget() != f.help->menuFor("Edit1"));
        // Closes whatever popup the address bar's handler may have opened.
        if (QWidget *own = QApplication::activePopupWidget()) own->close();
    }

    // The overlay lies over the browser, follows it, and takes the right click.
    void overlayCoversTheBrowserInHelpMode()
    {
        Fixture f;
        auto *browser = f.window->findChild<QWidget *>(QStringLiteral("WebBrowser1"));
        QVERIFY(browser);
        f.window->showTab(MainWindow::Tab::Web);
        QWidget *overlay = f.help->overlay();
        QVERIFY(overlay);
        QCOMPARE(overlay->objectName(), HelpTopics::overlayName);
        // Outside the mode the overlay is hidden and disabled, so the browser gets its clicks.
        QVERIFY(overlay->isHidden());
        QVERIFY(!overlay->isEnabled());

        f.help->start();
        QVERIFY(overlay->isVisible());
        QVERIFY(overlay->isEnabled());
        // Once started, the overlay takes the browser's geometry and keeps following it when the
        // browser is resized.
        QCOMPARE(overlay->geometry(), browser->geometry());
        QCOMPARE(overlay->cursor().shape(), Qt::WhatsThisCursor);
        browser->setGeometry(417, 40, 600, 500); // the size slider at 600
        QCOMPARE(overlay->geometry(), QRect(417, 40, 600, 500));
        const QPoint middle = browser->geometry().center();
        QWidget *area = browser->parentWidget();
        // The overlay is the child at the browser's centre, so clicks there reach it.
        QCOMPARE(area->childAt(middle), overlay);
        browser->raise(); // the browser brought forward stays under the overlay
        QCOMPARE(area->childAt(middle), overlay);

        Fixture::rightClick(overlay);
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(captions(shown), QStringList{"saisie de la fiche"});
        shown->close();
        // Showing the menu hides and disables the overlay again. The browser, or a child of it, is
        // once more what lies at the centre.
        QVERIFY(overlay->isHidden());
        QVERIFY(!overlay->isEnabled());
        QVERIFY(area->childAt(middle) == browser || browser->isAncestorOf(area->childAt(middle)));
    }

    void attachedLaterAreasJoinTheMode()
    {
        Fixture f;
        // The button and the TabSheet9 topic are added after HelpMode was built. attach picks them
        // up, so start then covers them too.
        auto *copy = new QPushButton("Copie visuel", f.window->tab(MainWindow::Tab::Web));
        copy->setObjectName("RbButton27");
        f.help->add("TabSheet9", {{"archives", "images%20kerbo/archives.htm"}});
        f.help->attach();
        f.help->start();
        QCOMPARE(copy->cursor().shape(), Qt::WhatsThisCursor);
        QCOMPARE(f.find("TabSheet9")->cursor().shape(), Qt::WhatsThisCursor);
        Fixture::rightClick(copy);
        QCOMPARE(qobject_cast<QMenu *>(QApplication::activePopupWidget()), f.help->menuFor("RbButton27"));
        QApplication::activePopupWidget()->close();
        // Triggering without aboutToShow is enough to open the page; the new address is the last
        // one recorded.
        f.help->menuFor("TabSheet9")->actions().first()->trigger();
        QCOMPARE(f.fakes.desktop.urls.last(), f.page("images%20kerbo/archives.htm"));
    }

    void explanationPanelShowsAndHides()
    {
        Fixture f;
        QFrame *panel = f.help->explanationPanel();
        QVERIFY(panel->isHidden());
        QCOMPARE(f.help->explanationAction()->text(), QStringLiteral("Fonctionnement de l'aide"));
        f.help->explanationAction()->trigger();
        QVERIFY(panel->isVisible());
        // The explanation action shows the panel at a fixed default position.
        QCOMPARE(panel->pos(), QPoint(360, 256));
        auto *text = panel->findChild<QLabel *>("LabelFonctionnementAide");
        QVERIFY(text->text().startsWith("Fonctionnement de l'aide :"));
        // Plain text, so the explanation is never read as rich text.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        // A click on the text hides the panel.
        QTest::mouseClick(text, Qt::LeftButton);
        QVERIFY(panel->isHidden());

        // showExplanation can place the panel at a given point instead.
        f.help->showExplanation(QPoint(20, 30)); // as the mail help buttons show it
        QCOMPARE(panel->pos(), QPoint(20, 30));
        auto *close = panel->findChild<QPushButton *>("BoutonFermeAide");
        QCOMPARE(close->text(), QStringLiteral("[X]"));
        close->click();
        QVERIFY(panel->isHidden());
        QVERIFY(!f.help->active()); // explaining does not start the mode
    }

    void namedForScreenReaders()
    {
        Fixture f;
        // The panel is shown first, so its close button is among the controls checked.
        f.help->showExplanation();
        QCOMPARE(test::accessibleNameOf(f.window.get(), "RbButton2"), QStringLiteral("Aide en ligne"));
        QCOMPARE(test::accessibleNameOf(f.window.get(), "BoutonFermeAide"), QStringLiteral("Fermer l'explication de l'aide"));
        // Every control in the window has an accessible name.
        QCOMPARE(test::unnamedControls(f.window.get()), QStringList());
    }
};

KERBO_TEST(TestHelpMode)
#include "tst_helpmode.moc"
