/*
 * Drives the Connect tab of the running program and checks its sub-tabs, status panels, accessible
 * names, stored identity, user list, help menus and shortcut buttons. Each test builds a Fixture,
 * which hands an optional settings-seeding callback to ProgramFixture, shows the main window and
 * switches it to the Connect tab before any check runs. Widgets are reached by object name through
 * find, stored settings are read back through the fixture's directory, and outgoing effects are
 * observed through fakes such as the desktop URL recorder. A canned server stands in for the
 * community server where a test needs a listed user.
 */
#include "tst_chat_support.h"
#include "Accessibility.h"
#include "CannedServer.h"
#include "TestMain.h"
#include "../app/ProgramFixture.h"
#include "community/Chat.h"
#include "community/Community.h"
#include "community/CommunityStatus.h"
#include "community/Presence.h"
#include "community/ui/ConnectTab.h"
#include "community/ui/IdentityPanel.h"
#include "sheets/ui/ProductsTab.h"
#include "app/ui/UtilitiesTab.h"
#include "app/ui/HelpMode.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace kerbo;

namespace {
// Gives every test the same starting point, the visible window on the Connect tab; prepare is
// passed through unchanged, and the tests below use it to seed settings files or server fields in
// the workspace.
struct Fixture : test::ProgramFixture {
    explicit Fixture(const std::function<void(Workspace &)> &prepare = {}) : ProgramFixture("0\r\n", prepare)
    {
        // The window is shown first because a widget in a hidden window never reports isVisible,
        // so the prompt checks below would always fail without it.
        window->show();
        window->showTab(MainWindow::Tab::Connect);
    }
    ConnectTab *tab() { return window->connectTab(); }
};
} // namespace

class TestConnectTab : public QObject {
    Q_OBJECT

private slots:
    // A static temporary directory lives until the test program ends, so every settings file
    // written under XDG_CONFIG_HOME lands in a throwaway place rather than in the user's real
    // configuration.
    void initTestCase()
    {
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    void subTabsAndTheirPages()
    {
        // The titles are collected in tab order, so a reordered or renamed sub-tab fails the
        // comparison; both hosted pages must also have a layout to receive their embedded panels.
        Fixture f;
        QTabWidget *pages = f.tab()->pages();
        QStringList titles;
        for (int i = 0; i < pages->count(); ++i) titles << pages->tabText(i);
        QCOMPARE(titles, (QStringList{"Connexion", "Message", "Email", "Raccourcis"}));
        QCOMPARE(f.tab()->messagePage()->objectName(), QStringLiteral("TabSheetMessage"));
        QCOMPARE(f.tab()->emailPage()->objectName(), QStringLiteral("TabSheetEmail"));
        QVERIFY(f.tab()->messagePage()->layout() && f.tab()->emailPage()->layout());
        QCOMPARE(f.tab()->parentWidget(), f.window->tab(MainWindow::Tab::Connect));
        // Two panels in the status bar, the first telling the state from the start.
        QCOMPARE(f.window->statusBar()->objectName(), QStringLiteral("StatusBar1"));
        QCOMPARE(f.find<QLabel>("StatusPanelEtat")->text(), QStringLiteral("Vous êtes déconnecté."));
        QVERIFY(f.find<QLabel>("StatusPanelMessage"));
        // The second status text carries markup and a carriage return; the panel shows it as plain
        // text, tags kept literally and the carriage return turned into a space, as the comparison
        // below expects.
        f.window->community().status().setSecond(QStringLiteral("<b>Serveur introuvable :\rhttp://h/x</b>"));
        QCOMPARE(f.find<QLabel>("StatusPanelMessage")->textFormat(), Qt::PlainText);
        QCOMPARE(f.find<QLabel>("StatusPanelMessage")->text(), QStringLiteral("<b>Serveur introuvable : http://h/x</b>"));
        // isHidden tests the widget's own hidden flag, independent of which sub-tab is current; at
        // start, connect and reconnect are offered and disconnect is not.
        QVERIFY(!f.tab()->connectButton()->isHidden() && f.tab()->disconnectButton()->isHidden());
        QVERIFY(!f.tab()->reconnectButton()->isHidden());
    }

    void boxesAreNamedForScreenReaders()
    {
        Fixture f;
        // Each page is made current in turn so its controls are checked while shown; the name
        // lists are joined into one string so a failure prints the offending object names.
        for (int i = 0; i < f.tab()->pages()->count(); ++i) {
            f.tab()->pages()->setCurrentIndex(i);
            QCOMPARE(test::unnamedControls(f.tab()).join(QLatin1Char(',')), QString());
            QCOMPARE(test::unnamedControls(f.window->statusBar()), QStringList());
            QCOMPARE(test::mislabelled(f.tab()).join(QLatin1Char(',')), QString());
        }
        QCOMPARE(test::accessibleNameOf(f.tab(), "EditPseudo"), QStringLiteral("Pseudo :"));
        QCOMPARE(test::accessibleNameOf(f.tab(), "ListBoxConnectes"), QStringLiteral("Connectés"));
        // The prompts of the start too.
        QCOMPARE(test::accessibleNameOf(f.window.get(), "EditSaisiePseudo"), QStringLiteral("Saisissez votre pseudo :"));
        // The Utilities tab is switched to before its version box is looked up, since the box
        // lives on that tab rather than on the Connect tab.
        f.window->showTab(MainWindow::Tab::Utilities);
        QCOMPARE(test::accessibleNameOf(f.window->utilitiesTab(), "EditVersionServeur"), QStringLiteral("Dernière version :"));
    }

    void theIdentityIsStored()
    {
        // A pseudo and a one-digit department are seeded, so start-up finds a known identity and
        // shows neither prompt.
        Fixture f([](Workspace &ws) {
            ws.settings().write(QStringLiteral("params/Pseudo.txt"), {QStringLiteral("Lucie")});
            ws.settings().write(QStringLiteral("params/Dept.txt"), {QStringLiteral("7")});
        });
        // Known identity: no prompt, the pseudo written back, the department widened.
        QVERIFY(!f.find<QWidget>("PanelPseudo")->isVisible());
        QVERIFY(!f.find<QWidget>("PanelDept")->isVisible());
        // The stored department 7 is shown padded to two digits, and maxLength 2 below keeps typed
        // values within that width.
        QCOMPARE(f.find<QLineEdit>("EditDept")->text(), QStringLiteral("07"));
        auto *pseudo = f.find<QLineEdit>("EditPseudo");
        auto *dept = f.find<QLineEdit>("EditDept");
        auto *email = f.find<QLineEdit>("EditEmail");
        QCOMPARE(dept->maxLength(), 2);
        QCOMPARE(pseudo->toolTip(), QStringLiteral("Caractères valides : lettres et chiffres."));
        pseudo->setText(QStringLiteral("Lucette"));
        dept->setText(QStringLiteral("9"));
        email->setText(QStringLiteral("lucie@exemple.fr"));
        // Saving writes each field to its own settings file as one CRLF-terminated line and pads
        // the department in both the file and the box: typed 9 becomes 09.
        f.find<QPushButton>("BoutonEnregistreCoordonnees")->click();
        QCOMPARE(f.dir.read(QStringLiteral("params/Pseudo.txt")), QByteArray("Lucette\r\n"));
        QCOMPARE(f.dir.read(QStringLiteral("params/Dept.txt")), QByteArray("09\r\n"));
        QCOMPARE(f.dir.read(QStringLiteral("params/Email.txt")), QByteArray("lucie@exemple.fr\r\n"));
        QCOMPARE(dept->text(), QStringLiteral("09"));
        // Leaving a box stores it.
        auto leave = [](QWidget *box) {
            // A synthetic focus-out event stands in for tabbing away, so the test needs no real
            // keyboard focus or active window.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &out);
        };
        pseudo->setText(QStringLiteral("Lulu"));
        leave(pseudo);
        QCOMPARE(f.dir.read(QStringLiteral("params/Pseudo.txt")), QByteArray("Lulu\r\n"));
        dept->setText(QStringLiteral("5"));
        leave(dept);
        // The same padding applies on focus-out: 5 is stored and shown as 05.
        QCOMPARE(f.dir.read(QStringLiteral("params/Dept.txt")), QByteArray("05\r\n"));
        QCOMPARE(dept->text(), QStringLiteral("05"));
    }

    void anEmptyDepartmentAsksForIt()
    {
        // Only the pseudo is seeded, so start-up finds no department and shows the department
        // prompt.
        Fixture f([](Workspace &ws) { ws.settings().write(QStringLiteral("params/Pseudo.txt"), {QStringLiteral("Lucie")}); });
        QWidget *prompt = f.find<QWidget>("PanelDept");
        QVERIFY(prompt->isVisible());
        // Validating the prompt while it is empty only hides it; no value is demanded at this
        // point.
        f.find<QToolButton>("PanelDeptValider")->click();
        QVERIFY(!prompt->isVisible());
        // Connecting without a department asks again; Connexion is not refused for it.
        f.ws->community.server = QStringLiteral("127.0.0.1:1");
        // The server is pointed at a local address so the click reaches no real host; only the
        // reappearing prompt is checked.
        f.tab()->connectButton()->click();
        QVERIFY(prompt->isVisible());
    }

    // A chosen user goes to the chat on the "Message" page and to the mail on the "Email" page;
    // the chosen user is the one the server listed, e-mail "no mail" included.
    void choosingAConnectedUser()
    {
        // The canned server answers the connect request with the marked user list queued below.
        test::CannedServer server;
        Fixture f([&](Workspace &ws) {
            ws.community.server = server.host();
            // A free port is taken for the chat listener, whose listening state is checked once
            // the list has arrived.
            ws.community.chatPort = test::freePort();
            ws.settings().write(QStringLiteral("params/Pseudo.txt"), {QStringLiteral("Lucie")});
            ws.settings().write(QStringLiteral("params/Dept.txt"), {QStringLiteral("07")});
        });
        // The body gives a count of 2, then four fields per user: pseudo, department, e-mail,
        // address; the spaces around the second address are expected trimmed, as the address check
        // below shows.
        server.answerBody("\xB7\xA4\xB7\x95 2<br>Lucie<br>07<br>no mail<br>127.0.0.1<br>Marc<br>13<br>marc@exemple.fr<br> 10.0.0.3 \xB7\xA4\xB7");
        f.tab()->connectButton()->click();
        QListWidget *list = f.tab()->usersList();
        QCOMPARE(list->count(), 2);
        // Once on the list the chat listens, on the port of the settings.
        QVERIFY(f.window->community().chat().isListening());
        // Three spies separate the generic selection signal from the page-specific chat and mail
        // choices.
        QSignalSpy any(f.tab(), &ConnectTab::userSelected);
        QSignalSpy chat(f.tab(), &ConnectTab::chatRecipientChosen);
        QSignalSpy mail(f.tab(), &ConnectTab::mailRecipientChosen);
        f.tab()->pages()->setCurrentWidget(f.tab()->messagePage());
        // Row 1 is the second listed user; with the Message page current, the choice goes to the
        // chat.
        list->setCurrentRow(1);
        QCOMPARE(chat.count(), 1);
        // The signal carries a ConnectedUser inside a QVariant; its fields are the server's,
        // address trimmed.
        const auto marc = chat.last().at(0).value<ConnectedUser>();
        QCOMPARE(marc.address, QStringLiteral("10.0.0.3"));
        QCOMPARE(marc.email, QStringLiteral("marc@exemple.fr"));
        // The Message page hosts the chat, which takes the chosen user as its recipient.
        QCOMPARE(f.find<QLabel>("LabelDestinataire")->text(), QStringLiteral("Marc"));
        QVERIFY(f.find<QLabel>("LabelDestinataire")->window() == f.window.get());
        QVERIFY(f.tab()->messagePage()->isAncestorOf(f.find<QLabel>("LabelDestinataire")));
        // Choosing the same user again with a click chooses again: one message per choice.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(chat.count(), 2);
        f.tab()->pages()->setCurrentWidget(f.tab()->emailPage());
        // With the Email page current, choosing row 0 emits mailRecipientChosen and leaves the
        // chat count where it was.
        list->setCurrentRow(0);
        QCOMPARE(mail.count(), 1);
        const auto lucie = mail.last().at(0).value<ConnectedUser>();
        QCOMPARE(lucie.dept, QStringLiteral("07"));
        QCOMPARE(lucie.email, QStringLiteral("no mail"));
        // The Email page hosts the mail, addressed to the chosen user.
        QVERIFY(f.tab()->emailPage()->isAncestorOf(f.find<QLineEdit>("EditDestinataire")));
        // The mail recipient box takes the e-mail field verbatim, the no mail placeholder
        // included.
        QCOMPARE(f.find<QLineEdit>("EditDestinataire")->text(), QStringLiteral("no mail"));
        QCOMPARE(chat.count(), 2);
        // userSelected fired for all three choices, whichever page was current.
        QCOMPARE(any.count(), 3);
    }

    // The mail's help buttons offer "Fonctionnement de l'aide", which explains help mode beside them.
    void helpButtonsExplainHelpMode()
    {
        Fixture f;
        f.tab()->pages()->setCurrentWidget(f.tab()->emailPage());
        // A plain button is added to the Email page to show that offerExplanation works on any
        // button, not only the built-in help buttons.
        auto *button = new QPushButton(QStringLiteral("?"), f.tab()->emailPage());
        f.tab()->emailPage()->layout()->addWidget(button);
        // offerExplanation attaches a popup menu with one entry, found afterwards by object name
        // as a child of the button.
        f.window->helpMode()->offerExplanation(button);
        auto *menu = button->findChild<QMenu *>(QStringLiteral("PopupFonctionnementAide"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Fonctionnement de l'aide"));
        menu->actions().first()->trigger();
        QFrame *panel = f.window->helpMode()->explanationPanel();
        QVERIFY(panel->isVisible());
        // The panel is placed in window coordinates at the button's bottom-left corner, mapped
        // through the button's height.
        QCOMPARE(panel->pos(), button->mapTo(f.window.get(), QPoint(0, button->height())));
        panel->hide();
        // The mail's own help buttons reach the same explanation, placed under the button.
        auto *login = f.find<QToolButton>("BoutonAideLogin");
        // The built-in login help button carries its own menu, named after the button with Menu
        // appended.
        auto *loginMenu = login->findChild<QMenu *>(QStringLiteral("BoutonAideLoginMenu"));
        QVERIFY(loginMenu);
        QCOMPARE(loginMenu->actions().first()->text(), QStringLiteral("Fonctionnement de l'aide"));
        loginMenu->actions().first()->trigger();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->pos(), login->mapTo(f.window.get(), QPoint(0, login->height())));
        // The Connect tab has no help topics of its own: its tab offers no menu in help mode.
        QVERIFY(f.window->helpMode()->topics().topics(QStringLiteral("TabSheet3")).isEmpty());
    }

    // The same shortcut panel on the "Raccourcis" page and on the Produits tab.
    void shortcutsOpenTheirPages_data()
    {
        // Each row names a button, the address its click must open and its tooltip; the rows whose
        // button names end in 2 are the copies on the Produits tab.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("hint");
        QTest::newRow("forum") << "BoutonForumKerbo" << "http://kerbo.lan:8080/phorum/index.php" << "Ouvre le forum Kerbo";
        QTest::newRow("forum, Produits") << "BoutonForumKerbo2" << "http://kerbo.lan:8080/phorum/index.php"
                                         << "Ouvre le forum Kerbo";
        QTest::newRow("Vintolia") << "BoutonFormulaireVintolia" << "https://www.vintolia.fr/formulaire.html"
                                  << "Ouvre formulaire Vintolia";
        QTest::newRow("Quarmel, Produits") << "BoutonFormulaireQuarmel2" << "https://www.quarmel.fr/ajoutodr.shtml"
                                           << "Ouvre formulaire Quarmel";
    }
    void shortcutsOpenTheirPages()
    {
        QFETCH(QString, button);
        QFETCH(QString, address);
        QFETCH(QString, hint);
        // The forum rows expect an address built on this server setting, so it is set before
        // start-up.
        Fixture f([](Workspace &ws) { ws.community.server = QStringLiteral("kerbo.lan:8080"); });
        auto *b = f.window->findChild<QPushButton *>(button);
        QVERIFY(b);
        QCOMPARE(b->toolTip(), hint);
        b->click();
        // The fake desktop records each opened URL; exactly one entry means the click opened its
        // page once.
        QCOMPARE(f.fakes.desktop.urls, QStringList{address});
        // On the Produits tab, the panel is its "Connect" sub-tab.
        QTabWidget *sub = f.window->productsTab()->subTabs();
        // The shared panel sits on the last sub-tab of the Produits tab.
        QCOMPARE(sub->tabText(sub->count() - 1), QStringLiteral("Connect"));
        QVERIFY(sub->widget(sub->count() - 1)->findChild<QPushButton *>(QStringLiteral("BoutonForumKerbo2")));
        // The button text is compared exactly, its double space included.
        QCOMPARE(f.window->findChild<QPushButton *>(QStringLiteral("BoutonFormulaireVintolia"))->text(),
                 QStringLiteral("Envoyer offre  à Vintolia"));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file rather than
// in a header.
KERBO_TEST(TestConnectTab)
#include "tst_connecttab.moc"
