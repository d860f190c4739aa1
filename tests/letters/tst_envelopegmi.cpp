// The letters tab's envelope panel, envelope editor, GMI window and GMI help, driven as the user
// drives them; envelopes are printed to PDF and read back with poppler.
#include "Accessibility.h"
#include "LettersTabFixture.h"
#include "PdfWords.h"
#include "TestMain.h"
#include "letters/Gmi.h"
#include "letters/ui/GmiWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>

using namespace kerbo;
using Fixture = kerbo::test::LettersTabFixture;
using kerbo::test::Word;
using kerbo::test::findWord;
using kerbo::test::pdfWords;

namespace {

constexpr double kMmPt = 72.0 / 25.4;
const QString kSorOffer = QStringLiteral("Lait bio");

// Passes when the absolute difference is at most the tolerance. On failure the message shows the
// expression's source text through #actual, with both values. Each argument is evaluated more than
// once, so arguments must have no side effects.
#define QNEAR(actual, expected, tolerance)                                                                    \
    QVERIFY2(qAbs((actual) - (expected)) <= (tolerance),                                                       \
             qPrintable(QStringLiteral("%1 is %2, expected %3").arg(QLatin1String(#actual)).arg(actual).arg(expected)))

// The worked offer and accounts, and a "satisfait ou remboursé" offer with its shelf and length.
void addSorOffer(Fixture &f)
{
    // The offer is added through the fixture, then its row in the products table is edited to give
    // it the shelf and the length text that the GMI reads.
    f.addOffer(kSorOffer, 2.5, QStringLiteral("Ticket de caisse"), 2, QStringLiteral("SOR"));
    Table &p = f.ws->produits();
    // The locate must succeed before edit(), or the fields below would be set on whatever row is
    // current.
    QVERIFY(p.locate(QStringLiteral("NomProduit"), kSorOffer));
    p.edit();
    // "Rayon Frais" is the shelf that gmi::productType turns into "produit frais".
    p.setValue(QStringLiteral("Rayon"), QStringLiteral("Rayon Frais"));
    // gmi::lengthCondition reads this text as the boxes "10", "lignes", "minimum".
    p.setValue(QStringLiteral("Offre2"), QStringLiteral("Rédigez un texte de 10 lignes minimum"));
    p.post();
}

// The boxes the GMI window should show for the SOR offer: name, product type from its shelf, then
// the length boxes. The fourth box is left empty because a number is stated.
gmi::Parameters offerParameters(const QString &name = kSorOffer)
{
    return {name, QStringLiteral("produit frais"), {QStringLiteral("10"), QStringLiteral("lignes"), QStringLiteral("minimum"), QString()}};
}

// The text the flow's generator gives for `seed`, drawn again from the same tables.
QString expectedText(Fixture &f, quint32 seed, const gmi::Parameters &parameters)
{
    // If any part table fails to open, a marker is returned that no generated text can equal, so
    // the comparison fails instead of drawing from unopened tables.
    if (!gmi::openPartTables(*f.ws).isEmpty()) return QStringLiteral("<tables>");
    // A generator seeded like the flow's (seedGmi), so that gmi::generate draws the same rows in
    // the same order as the flow did.
    QRandomGenerator random(seed);
    return gmi::generate(gmi::readPartTables(*f.ws), parameters, random);
}

bool sameTurn(const QList<QSizeF> &pages, bool landscape)
{
    // True only for exactly one page whose turn matches. A page wider than it is tall counts as
    // landscape, and a square page counts as portrait.
    return pages.size() == 1 && (pages.first().width() > pages.first().height()) == landscape;
}

} // namespace

// Each slot builds its own Fixture, so no state carries from one test to the next.
class TestEnvelopeAndGmi : public QObject {
    Q_OBJECT

    // The tab shown on the SOR offer (and the worked accounts), the free text filled in.
    static void showSorOffer(Fixture &f)
    {
        // The worked accounts come first, then the SOR offer is added before the tab is shown and
        // the offer is chosen.
        f.worked();
        addSorOffer(f);
        f.show();
        f.chooseOffer(kSorOffer);
        // A known old free text, so that replacing it by the GMI text, or leaving it alone on
        // cancel, can be seen.
        f.widget<QPlainTextEdit>("MemoTexteLibre")->setPlainText(QStringLiteral("ancien texte"));
    }

private slots:
    // "Lancer GMI" opens the window over the chosen offer, "Générer" focused; the boxes as the
    // user changed them make the text, which replaces the free text. Cancelled, nothing changes.
    void gmiWindowOverTheChosenOffer()
    {
        Fixture f;
        showSorOffer(f);
        GmiWindow *window = f.tab->gmiWindow();
        QCOMPARE(window->objectName(), QStringLiteral("TFormGMI"));
        QCOMPARE(window->windowTitle(), QStringLiteral("GMI : Générateur de Motifs d'Insatisfaction"));
        auto box = [window](const char *name) { return window->findChild<QLineEdit *>(QLatin1String(name)); };
        QPushButton *gmiButton = f.button("BoutonGMi");
        QVERIFY(gmiButton->isEnabled());

        bool shown = false;
        QString focused;
        QStringList boxes;
        // Queued before the click, this runs once events are processed while the window is up. It
        // records what the window shows, then edits a box and clicks "Générer", which lets the
        // click return.
        QTimer::singleShot(0, window, [&] {
            shown = window->isVisible();
            focused = window->focusWidget() ? window->focusWidget()->objectName() : QString();
            // The boxes are read in the window's own order, before any is changed, to check that
            // they were filled from the offer.
            for (const char *name : {"Editnomproduit", "Edittypeproduit", "EditConditions3", "EditConditions4",
                                     "EditConditions5", "EditConditions6"})
                boxes << box(name)->text();
            // Only the name is changed, so the expected text below differs from the offer's boxes
            // in that box alone.
            box("Editnomproduit")->setText(QStringLiteral("Lait demi-écrémé"));
            window->findChild<QPushButton *>(QStringLiteral("BoutonGenerer"))->click();
        });
        // Seeded before the click so the text can be drawn again by expectedText with the same
        // seed, 7.
        f.tab->flow().seedGmi(7);
        QTest::mouseClick(gmiButton, Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(focused, QStringLiteral("BoutonGenerer"));
        QCOMPARE(boxes, (QStringList{kSorOffer, QStringLiteral("produit frais"), QStringLiteral("10"), QStringLiteral("lignes"),
                                     QStringLiteral("minimum"), QString()}));
        const QString text = f.box("MemoTexteLibre");
        QCOMPARE(text, expectedText(f, 7, offerParameters(QStringLiteral("Lait demi-écrémé"))));
        QVERIFY(text.contains(QStringLiteral(" Lait demi-écrémé ")));
        QVERIFY(text.contains(QStringLiteral("votre produit frais ")));
        QVERIFY(text.contains(QStringLiteral(" 10 lignes minimum ")));
        // "Générer" both writes the text and closes the window.
        QVERIFY(!window->isVisible());

        // A second opening, this time cancelled. The free text keeps the generated text, and
        // across both openings no message dialog was raised.
        QTimer::singleShot(0, window, [&] { window->findChild<QPushButton *>(QStringLiteral("BoutonAnnuler"))->click(); });
        QTest::mouseClick(gmiButton, Qt::LeftButton);
        QCOMPARE(f.box("MemoTexteLibre"), text);
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    // Control held at the click, or pressed while the button has the focus: the text at once,
    // without the window; the next plain click opens the window again.
    void gmiDirect_data()
    {
        // False: Control is held as a modifier of the click itself. True: Control is pressed and
        // released on the focused button before a plain click, so the key press alone must switch
        // to direct generation.
        QTest::addColumn<bool>("pressedBefore");
        QTest::newRow("Control held at the click") << false;
        QTest::newRow("Control pressed on the focused button") << true;
    }
    void gmiDirect()
    {
        QFETCH(bool, pressedBefore);
        Fixture f;
        showSorOffer(f);
        GmiWindow *window = f.tab->gmiWindow();
        QPushButton *gmiButton = f.button("BoutonGMi");
        bool shown = false;
        // Clears the flag and queues a check. If the window did appear, it is rejected so the
        // click can return and the test goes on.
        auto watch = [&] {
            shown = false;
            QTimer::singleShot(0, window, [&] {
                shown = window->isVisible();
                if (shown) window->reject();
            });
        };
        watch();
        f.tab->flow().seedGmi(11);
        if (pressedBefore) {
            gmiButton->setFocus();
            QTest::keyPress(gmiButton, Qt::Key_Control);
            QTest::keyRelease(gmiButton, Qt::Key_Control);
            QTest::mouseClick(gmiButton, Qt::LeftButton);
        } else {
            // The focus is moved away from the button so that only the modifier on the click can
            // trigger the direct path.
            f.widget<QPlainTextEdit>("MemoTexteLibre")->setFocus();
            QTest::mouseClick(gmiButton, Qt::LeftButton, Qt::ControlModifier);
        }
        // No window event loop ran, so the queued check must be run here; otherwise `shown` would
        // stay false whatever happened.
        QCoreApplication::processEvents();
        QVERIFY(!shown);
        QCOMPARE(f.box("MemoTexteLibre"), expectedText(f, 11, offerParameters()));

        // A plain click now shows the window again. Rejecting it leaves the text from seed 11 in
        // place, which the comparison below checks.
        watch();
        QTest::mouseClick(gmiButton, Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(f.box("MemoTexteLibre"), expectedText(f, 11, offerParameters()));
    }

    // "Lancer GMI" is for "SOR" offers only.
    void gmiOnlyForSor()
    {
        Fixture f;
        f.worked();
        addSorOffer(f);
        f.show();
        // Without a name the fixture chooses its default offer, which is not the "SOR" one, so the
        // button must be disabled.
        f.chooseOffer();
        QVERIFY(!f.button("BoutonGMi")->isEnabled());
        f.chooseOffer(kSorOffer);
        QVERIFY(f.button("BoutonGMi")->isEnabled());
    }

    void gmiWindowIsNamedAndOrdered()
    {
        Fixture f;
        GmiWindow *window = f.tab->gmiWindow();
        // Shown so the accessibility checks see a live window. It is hidden again at the end.
        window->show();
        QCOMPARE(test::unnamedControls(window), QStringList());
        QCOMPARE(test::mislabelled(window), QStringList());
        QCOMPARE(test::accessibleNameOf(window, "Editnomproduit"), QStringLiteral("Nom du produit"));
        QCOMPARE(test::accessibleNameOf(window, "Edittypeproduit"), QStringLiteral("Type de produit"));
        QVERIFY(test::accessibleNameOf(window, "EditConditions3").startsWith(QStringLiteral("Longueur des conditions")));
        QCOMPARE(test::tabOrder(window),
                 (QStringList{"Editnomproduit", "Edittypeproduit", "EditConditions3", "EditConditions4", "EditConditions5",
                              "EditConditions6", "BoutonGenerer", "BoutonAnnuler"}));
        window->hide();
    }

    // The help button shows the 25 lines at left 240, top 128 of the tab, above the rest; the
    // "[X]" and a click on the text hide them.
    void gmiHelpPanel()
    {
        Fixture f;
        f.show();
        auto *help = f.tab->findChild<QAbstractButton *>(QStringLiteral("Image11"));
        QVERIFY(help);
        QCOMPARE(help->toolTip(), QStringLiteral("Aide sur le GMI"));
        QWidget *panel = f.tab->findChild<QWidget *>(QStringLiteral("PanelAideGMI"));
        QVERIFY(panel && !panel->isVisible());
        auto *text = panel->findChild<QPlainTextEdit *>(QStringLiteral("Memo2"));
        auto *close = panel->findChild<QLabel *>(QStringLiteral("Label49"));
        QCOMPARE(close->text(), QStringLiteral("[X]"));
        // The panel text, split on newlines, is exactly the GMI help lines.
        QCOMPARE(text->toPlainText().split(QLatin1Char('\n')), gmi::helpLines());

        help->click();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->parentWidget(), f.tab.get());
        // The position is relative to the tab, as the tab is the panel's parent.
        QCOMPARE(panel->pos(), QPoint(240, 128));
        // A point inside the panel's area resolves to one of the panel's widgets, so the panel is
        // on top of the tab's other controls.
        QVERIFY(panel->isAncestorOf(f.tab->childAt(QPoint(250, 140))));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        help->click();
        QVERIFY(panel->isVisible());
        // A click anywhere on the text's viewport, not only on "[X]", hides the panel.
        QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QVERIFY(!panel->isVisible());
    }

    // Showing the tab loads Envel.txt into the panel; without one, what the panel shows is stored.
    void panelLoadedOnShowing_data()
    {
        // An empty "file" means no Envel.txt exists. "after" is the file's content once the tab
        // has been shown: the feed, then width and height in mm, each ending in CRLF.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QByteArray>("after");
        // On first use the defaults, vertical 210 by 110, are what the panel shows, and they are
        // written out.
        QTest::newRow("first use") << QByteArray() << true << "210" << "110" << QByteArray("verti\r\n210\r\n110\r\n");
        QTest::newRow("stored") << QByteArray("hori\r\n150\r\n95\r\n") << false << "150" << "95"
                                << QByteArray("hori\r\n150\r\n95\r\n");
    }
    void panelLoadedOnShowing()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, vertical);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QByteArray, after);
        Fixture f;
        if (!file.isEmpty()) f.dir.write(QStringLiteral("params/Envel.txt"), file);
        auto *verticalFeed = f.widget<QRadioButton>("RadioEnveloppeVerticale");
        auto *horizontalFeed = f.widget<QRadioButton>("RadioEnveloppeHorizontale");
        // Before showing, no feed is checked and the boxes hold 210 and 110, so the file is only
        // read when the tab is shown.
        QVERIFY(!verticalFeed->isChecked() && !horizontalFeed->isChecked());
        QCOMPARE(f.box("EditLargeur"), QStringLiteral("210"));
        QCOMPARE(f.box("EditHauteur"), QStringLiteral("110"));
        f.show();
        QCOMPARE(verticalFeed->isChecked(), vertical);
        QCOMPARE(horizontalFeed->isChecked(), !vertical);
        QCOMPARE(f.box("EditLargeur"), width);
        QCOMPARE(f.box("EditHauteur"), height);
        QCOMPARE(f.dir.read(QStringLiteral("params/Envel.txt")), after);
        // The flow's envelope settings follow what was loaded, not only the boxes.
        QCOMPARE(f.tab->flow().envelope().width, width.toInt());
    }

    // The save button: the warnings in order, the values brought into range, stored, a beep.
    void panelSaved()
    {
        Fixture f;
        f.show();
        f.widget<QRadioButton>("RadioEnveloppeHorizontale")->click();
        f.widget<QLineEdit>("EditLargeur")->setText(QStringLiteral("300"));
        // 300 mm is above the 210 mm maximum and 50 mm is below the 90 mm minimum, so each value
        // must be clamped with its own warning.
        f.widget<QLineEdit>("EditHauteur")->setText(QStringLiteral("50"));
        // The beep count is taken now so that only the save's beep is counted.
        const int beeps = f.fakes.sound.beeps;
        f.button("RbButton6")->click();
        QCOMPARE(f.fakes.dialogs.texts(), (QStringList{QStringLiteral("La largeur de l'enveloppe ne peut pas être supérieure à 210 mm."),
                                                       QStringLiteral("La hauteur de l'enveloppe ne peut pas être inférieure à 90 mm.")}));
        for (const auto &e : f.fakes.dialogs.log()) QCOMPARE(e.title, QStringLiteral("Attention !"));
        // The clamped values, 210 and 90, are both stored and put back in the boxes.
        QCOMPARE(f.dir.read(QStringLiteral("params/Envel.txt")), QByteArray("hori\r\n210\r\n90\r\n"));
        QCOMPARE(f.box("EditLargeur"), QStringLiteral("210"));
        QCOMPARE(f.box("EditHauteur"), QStringLiteral("90"));
        QCOMPARE(f.fakes.sound.beeps, beeps + 1);
    }

    void panelIsNamedAndOrdered()
    {
        Fixture f;
        f.worked();
        f.show();
        // An offer and an account are chosen, so the tab is checked in the state in which the
        // envelope is printed.
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        QWidget *panel = f.tab->findChild<QWidget *>(QStringLiteral("PanelEnveloppe"));
        QCOMPARE(test::unnamedControls(panel), QStringList());
        QCOMPARE(test::mislabelled(panel), QStringList());
        QCOMPARE(test::accessibleNameOf(panel, "RadioEnveloppeVerticale"), QStringLiteral("Enveloppe verticale"));
        QCOMPARE(test::accessibleNameOf(panel, "RadioEnveloppeHorizontale"), QStringLiteral("Enveloppe horizontale"));
        QCOMPARE(test::accessibleNameOf(panel, "EditLargeur"), QStringLiteral("Largeur enveloppe"));
        QCOMPARE(test::accessibleNameOf(panel, "EditHauteur"), QStringLiteral("Hauteur enveloppe"));
        for (const char *name : {"EditLargeur", "EditHauteur"}) {
            auto *box = f.widget<QLineEdit>(name);
            QCOMPARE(box->maxLength(), 3);
            QCOMPARE(box->toolTip(), QStringLiteral("Valeur ente 90 et 210 mm"));
        }
        QCOMPARE(f.button("RbButton6")->toolTip(), QStringLiteral("Enregistre paramètres enveloppe"));
        QCOMPARE(f.widget<QLabel>("ImageEnveloppeVerticale")->toolTip(), QStringLiteral("Enveloppe verticale"));
        QCOMPARE(f.widget<QLabel>("ImageEnveloppeHorizontale")->toolTip(), QStringLiteral("Enveloppe horizontale"));
        // The panel ends with its three buttons: save (RbButton6), print (BitBtn23) and edit
        // (RbButton4).
        QCOMPARE(test::tabOrder(panel), (QStringList{"RadioEnveloppeVerticale", "RadioEnveloppeHorizontale", "EditLargeur",
                                                     "EditHauteur", "RbButton6", "BitBtn23", "RbButton4"}));
        // In the tab, the panel comes with the envelope's blocks, after the letter and its buttons.
        const QStringList order = test::tabOrder(f.tab.get());
        // True only if both names are in the tab order and the first comes earlier. A missing name
        // fails the check.
        auto before = [&order](const char *first, const char *second) {
            const qsizetype a = order.indexOf(QLatin1String(first)), b = order.indexOf(QLatin1String(second));
            return a >= 0 && b >= 0 && a < b;
        };
        QVERIFY(before("MemoTexteLibre", "BitBtn20"));
        QVERIFY(before("BitBtn31", "Image11"));
        QVERIFY(before("Image11", "MemoExpediteur"));
        QVERIFY(before("MemoAdresseOffre", "RadioEnveloppeVerticale"));
        QVERIFY(before("RbButton4", "DBEdit37"));
    }

    // " Imprimer enveloppe": the stored settings (not what was typed unsaved), the tab's blocks,
    // one page straight to the printer, turned as the feed wants; no letter, no claim.
    void printedAtOnce_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("landscape");
        // The "hori" feed prints a portrait page, and "verti" prints a landscape page.
        QTest::newRow("hori") << QStringLiteral("hori") << false;
        QTest::newRow("verti") << QStringLiteral("verti") << true;
    }
    void printedAtOnce()
    {
        QFETCH(QString, feed);
        QFETCH(bool, landscape);
        Fixture f;
        f.worked();
        // Stored settings: the given feed, 150 mm wide, 110 mm high.
        f.dir.write(QStringLiteral("params/Envel.txt"), feed.toLatin1() + "\r\n150\r\n110\r\n");
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        // A width typed but not saved. Printing reloads the stored file, so the box shows 150
        // again.
        f.widget<QLineEdit>("EditLargeur")->setText(QStringLiteral("95"));
        f.button("BitBtn23")->click();
        QCOMPARE(f.box("EditLargeur"), QStringLiteral("150"));
        // Exactly one job named "Enveloppe", actually printed, with no print dialog shown.
        QCOMPARE(f.fakes.printer.jobs, QStringList{QStringLiteral("Enveloppe")});
        QCOMPARE(f.fakes.printer.printed, QList<bool>{true});
        QCOMPARE(f.fakes.printer.printDialogs, 0);
        QList<QSizeF> pages;
        // The first output is read back as PDF. `pages` receives each page's size in points.
        const QList<Word> words = pdfWords(f.fakes.printer.outputs.value(0), &pages);
        QVERIFY(sameTurn(pages, landscape));
        // The geometry of the stored settings gives the top of the text area.
        const EnvelopeGeometry g = envelopeGeometry({feed, 150, 110});
        const Word exp = findWord(words, QStringLiteral("Exp:"));
        // The sender's block sits 5 mm from the left, which is about 14.2 pt. Its top is 5 mm plus
        // g.textTopMm down. A 9 pt line gives a box about 9 × 1.15 = 10.35 pt high.
        QNEAR(exp.xMin, 5 * kMmPt, 1.5);
        QNEAR(exp.yMin, (5 + g.textTopMm) * kMmPt, 2.5);
        QNEAR(exp.yMax - exp.yMin, 9 * 1.15, 1.5);
        QVERIFY(!findWord(words, QStringLiteral("MARTIN")).text.isEmpty());
        // The recipient's lines in 14 pt end 20 pt (7 mm) inside the area's right edge.
        const Word town = findWord(words, QStringLiteral("PROVENCE"));
        QNEAR(town.yMax - town.yMin, 14 * 1.15, 2.0);
        // The area's right edge is (5 + 150) mm, about 439.4 pt, and the recipient's lines end 20
        // pt inside it, at about 419.4 pt.
        QNEAR(town.xMax, (5 + 150) * kMmPt - 20, 2.0);
        // The "Yaourt" line ends where the town line ends, so the recipient's lines share one
        // right edge.
        QNEAR(findWord(words, QStringLiteral("Yaourt")).xMax, town.xMax, 2.0);
        QVERIFY(f.fakes.dialogs.log().isEmpty());
        // An empty Rembours3 table and no .rtf file under "courriers" mean that no claim was
        // recorded and no letter was saved.
        QCOMPARE(f.sql(QStringLiteral("rembours3"), QStringLiteral("SELECT COUNT(*) FROM Rembours3")).value(0).value(0),
                 QStringLiteral("0"));
        QCOMPARE(QDir(f.dir.file(QStringLiteral("courriers"))).entryList({QStringLiteral("*.rtf")}), QStringList());
    }

    void printedWithoutPrinter()
    {
        Fixture f;
        f.worked();
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        // The fake printer fails the next job, as when no printer is available.
        f.fakes.printer.failNextPrint = true;
        f.button("BitBtn23")->click();
        QVERIFY(f.fakes.printer.outputs.isEmpty());
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{QStringLiteral("Aucune imprimante n'est disponible : rien n'a été imprimé.")});
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
    }

    // "Editer enveloppe": the envelope editor, sized for the envelope, holding the envelope; its
    // print button and "&Imprimer" print the page as edited, "&Quitter" closes without a
    // question; no letter is saved and no claim recorded.
    void envelopeEditor()
    {
        Fixture f;
        f.worked();
        // A vertical 210 by 110 mm envelope, whose editor sizes come from envelopeGeometry below.
        f.dir.write(QStringLiteral("params/Envel.txt"), "verti\r\n210\r\n110\r\n");
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        const EnvelopeGeometry g = envelopeGeometry({QStringLiteral("verti"), 210, 110});
        LetterEditor *shownEditor = nullptr;
        QSize windowSize, documentSize;
        QString firstLine, font;
        int size = 0;
        bool closedByQuit = false;
        // Runs once the envelope editor is shown. It records the editor's state first, then edits
        // and drives its actions.
        f.closeEnvelopeEditorWhenShown([&](LetterEditor &e) {
            shownEditor = &e;
            windowSize = e.size();
            documentSize = e.textEdit()->size();
            // Read before the edit below, so it is the first line as the envelope was built.
            firstLine = e.document()->firstBlock().text();
            font = e.findChild<QComboBox *>(QStringLiteral("ComboBoxPolice"))->currentText();
            size = e.findChild<QSpinBox *>(QStringLiteral("SpinEditTaille"))->value();
            // What the user types there is printed.
            QTextCursor c(e.document());
            c.insertText(QStringLiteral("Retouche "));
            // The toolbar button and the menu item each print once, which gives the two jobs
            // checked below.
            e.findChild<QAction *>(QStringLiteral("ToolImprimer"))->trigger();
            e.findChild<QAction *>(QStringLiteral("Imprimer1"))->trigger();
            // Printing leaves the editor open. Only "&Quitter" closes it.
            QVERIFY(e.isVisible());
            e.findChild<QAction *>(QStringLiteral("Quitter1"))->trigger();
            closedByQuit = !e.isVisible();
        });
        f.button("RbButton4")->click();
        QVERIFY(f.envelopeShown);
        QVERIFY(closedByQuit);
        QCOMPARE(shownEditor->objectName(), QStringLiteral("TForm17"));
        QCOMPARE(shownEditor->windowTitle(), QStringLiteral("Editeur d'enveloppe"));
        // The envelope has its own editor, not the letter editor.
        QVERIFY(shownEditor != f.editor.get());
        QCOMPARE(windowSize, g.editorWindow);
        QCOMPARE(documentSize, g.editorDocument);
        QVERIFY2(firstLine.startsWith(QStringLiteral("Exp: ")), qPrintable(firstLine));
        QCOMPARE(font, QStringLiteral("Arial"));
        QCOMPARE(size, 9);
        QCOMPARE(f.fakes.printer.jobs, (QStringList{QStringLiteral("Enveloppe"), QStringLiteral("Enveloppe")}));
        QCOMPARE(f.fakes.printer.printed, (QList<bool>{true, true}));
        QCOMPARE(f.fakes.printer.printDialogs, 0);
        for (const QString &pdf : f.fakes.printer.outputs) {
            QList<QSizeF> pages;
            const QList<Word> words = pdfWords(pdf, &pages);
            // Both prints of the vertical envelope come out landscape and hold the typed
            // "Retouche".
            QVERIFY(sameTurn(pages, true));
            QVERIFY(!findWord(words, QStringLiteral("Retouche")).text.isEmpty());
        }
        QVERIFY(f.fakes.dialogs.log().isEmpty()); // never "Voulez-vous enregistrer ?"
        QCOMPARE(f.sql(QStringLiteral("rembours3"), QStringLiteral("SELECT COUNT(*) FROM Rembours3")).value(0).value(0),
                 QStringLiteral("0"));
        QCOMPARE(QDir(f.dir.file(QStringLiteral("courriers"))).entryList({QStringLiteral("*.rtf")}), QStringList());

        // Closed by its close box, it does not ask either; the next edit builds the envelope again.
        f.closeEnvelopeEditorWhenShown([&](LetterEditor &e) { firstLine = e.document()->firstBlock().text(); });
        f.button("RbButton4")->click();
        QVERIFY(f.envelopeShown);
        QVERIFY2(firstLine.startsWith(QStringLiteral("Exp: ")), qPrintable(firstLine));
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }
};

KERBO_TEST(TestEnvelopeAndGmi)
#include "tst_envelopegmi.moc"
