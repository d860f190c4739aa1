/*
 * Checks that the capture panels, built on a shown page around a real CaptureFlow, turn clicks and
 * keys into flow steps and show the flow's state back. Controls are found by object name under the
 * page, so a renamed control makes find() warn and return null. The name label blinks through two
 * timers, only one active at a time, which hand over to each other; the tests fire them by
 * emitting timeout directly.
 */
#include "store/Fields.h"
#include "Accessibility.h"
#include "CaptureFixtures.h"
#include "TestMain.h"
#include "capture/CaptureFlow.h"
#include "capture/ScriptedBrowser.h"
#include "capture/ui/CapturePanels.h"
#include "community/CommunityLink.h"
#include "sheets/SheetSelection.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kerbo;

class TestCapturePanels : public QObject {
    Q_OBJECT

    struct Screen {
        test::CaptureWorkspace cw;
        ScriptedBrowser browser{cw.fakes.clipboard};
        NoCommunityLink community;
        SheetSelection selection{cw.ws};
        CaptureFlow flow{cw.ws, selection, browser, community};
        QWidget page;
        CapturePanels panels{flow, &page};
        // The label's blinking: hidden by one, shown again by the other.
        QTimer &hideTimer = *page.findChild<QTimer *>(QStringLiteral("Timer4"));
        QTimer &showTimer = *page.findChild<QTimer *>(QStringLiteral("Timer5"));
        Screen()
        {
            cw.dir.mkdir(QStringLiteral("params"));
            // A blank page address makes the clicks below read the browser's selection.
            flow.setAddressText(QStringLiteral("about:blank"));
            page.resize(1017, 660);
            // Shown so that isVisible() reflects the panels' own visibility.
            page.show();
        }
        template <typename T> T *find(const char *name)
        {
            T *w = page.findChild<T *>(QString::fromLatin1(name));
            if (!w) qWarning("no control %s", name);
            return w;
        }
    };

private slots:
    void pastedSheetThroughThePanels()
    {
        Screen s;
        auto *capture = s.find<QPushButton>("BoutonFiche");
        // The caption's three leading spaces are part of the expected text.
        QCOMPARE(capture->text(), QStringLiteral("   Saisie fiche"));
        QCOMPARE(capture->toolTip(), QStringLiteral("Enregistre la fiche sur l'ordinateur"));
        auto *soundOn = s.find<QAction>("Bruitageappareilphoto1");
        // Neither sound choice is ticked until the setting is first read; after the save below the
        // on choice is.
        QVERIFY(!soundOn->isChecked() && !s.find<QAction>("sansbruitage1")->isChecked());
        QVERIFY(!s.find<QFrame>("Panel66")->isVisible());

        s.browser.selection = test::captureFixtureLines(QStringLiteral("maker_worked_example.txt")).join(QLatin1Char('\n'));
        capture->click();
        // The capture button opens the sheet panel with the pasted text and sets the panel
        // button's caption to close it.
        QVERIFY(s.find<QFrame>("Panel66")->isVisible());
        QCOMPARE(s.find<QPushButton>("RbButton31")->text(), QStringLiteral("Fermer fiche"));
        auto *memo = s.find<QPlainTextEdit>("Memo1");
        QVERIFY(memo->toPlainText().startsWith(QStringLiteral("Fiche créée le : 12/03/2008")));
        // What the user types in the panel is what is captured.
        memo->setPlainText(memo->toPlainText().replace(QStringLiteral("Epicerie"), QStringLiteral("Biscuiterie")));
        auto *next = s.find<QToolButton>("RbButton42");
        QVERIFY(next->isVisible());
        next->click();
        QVERIFY(s.find<QFrame>("PanelNomProduit")->isVisible());
        QVERIFY(!s.find<QFrame>("Panel66")->isVisible());
        QVERIFY(s.find<QToolButton>("RbButton43")->isVisible());
        QVERIFY(s.hideTimer.isActive()); // the label blinks
        auto *name = s.find<QLineEdit>("Edit15");
        // mid(10) drops "Opération ", ten characters, which is what the proposal strips.
        QCOMPARE(name->text(), QStringLiteral("Opération Biscuits au beurre").mid(10));
        name->clear();
        QTest::keyClicks(name, QStringLiteral("Biscuits"));
        // Return saves the sheet, closes the panel and stops the blinking.
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(!s.find<QFrame>("PanelNomProduit")->isVisible());
        QVERIFY(!s.hideTimer.isActive());
        QVERIFY(s.cw.ws.produits().locate(field::ProductName, QStringLiteral("Biscuits")));
        QCOMPARE(s.cw.ws.produits().text(field::Department), QStringLiteral("biscuiterie"));
        QVERIFY(soundOn->isChecked());
        // Choosing no sound unticks the other action and writes "non" to the setting file.
        s.find<QAction>("sansbruitage1")->trigger();
        QVERIFY(!soundOn->isChecked());
        QCOMPARE(s.cw.dir.read(QStringLiteral("params/ParamSon.txt")), QByteArray("non\r\n"));
    }

    void panelsAreNamedAndTheSheetPanelMoves()
    {
        Screen s;
        s.browser.selection = QStringLiteral("Fiche créée le : 01/01/2026\nx");
        s.find<QPushButton>("RbButton31")->click();
        s.find<QPushButton>("BoutonNomProduit")->click();
        // Both panels are open here, so their controls are included in the accessibility checks.
        QCOMPARE(test::unnamedControls(&s.page), QStringList());
        QCOMPARE(test::mislabelled(&s.page), QStringList());
        auto *panel = s.find<QFrame>("Panel66");
        const QPoint before = panel->pos();
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
        // Built by hand so the move carries LeftButton as a held button, which is what makes the
        // panel follow.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), panel->mapToGlobal(QPointF(30, 25)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(30, 25));
        // Pressed at (10,10) and released at (30,25), the panel moves by (20,15).
        QCOMPARE(panel->pos(), before + QPoint(20, 15));
        // Image28 closes the sheet panel and the caption turns back to Edition fiche.
        s.find<QToolButton>("Image28")->click();
        QVERIFY(!panel->isVisible());
        QCOMPARE(s.find<QPushButton>("RbButton31")->text(), QStringLiteral("Edition fiche"));
        // Opened again, it is back at the corner of the tab.
        s.find<QPushButton>("RbButton31")->click();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->pos(), QPoint(1, 1));
    }

    void nameLabelBlinksEverySecondWhileThePanelIsOpen()
    {
        Screen s;
        s.browser.selection = QStringLiteral("Fiche créée le : 01/01/2026\nx");
        s.find<QPushButton>("BoutonNomProduit")->click();
        auto *label = s.find<QLabel>("Label70");
        QCOMPARE(label->text(), QStringLiteral("Modification nom du produit"));
        QVERIFY(label->isVisible());
        // Fires the timer's timeout at once instead of waiting its second.
        const auto tick = [](QTimer &timer) {
            QVERIFY(timer.isActive());
            QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
        };
        for (int second = 0; second < 4; ++second) {
            tick(s.hideTimer);
            QVERIFY(!label->isVisible());
            // One timer at a time: the next second is the other's.
            QVERIFY(!s.hideTimer.isActive());
            tick(s.showTimer);
            QVERIFY(label->isVisible());
            QVERIFY(!s.showTimer.isActive());
        }
        // Closed while hidden: both timers stop and it blinks no more.
        tick(s.hideTimer);
        // Clicking the name button again closes the panel.
        s.find<QPushButton>("BoutonNomProduit")->click();
        QVERIFY(!s.find<QFrame>("PanelNomProduit")->isVisible());
        QVERIFY(!s.hideTimer.isActive());
        QVERIFY(!s.showTimer.isActive());
    }
};

KERBO_TEST(TestCapturePanels)
#include "tst_capturepanels.moc"
