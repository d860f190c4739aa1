/*
 * Tests how a product sheet is printed and viewed. Each test builds a throwaway workspace whose
 * fake printer writes PDFs and whose fake dialogs log messages, adds a filled sheet with addSheet,
 * and prints it through SheetPrinting or SheetPrintButton. The PDF is then read back with
 * pdftotext for word boxes and positions. It is also rendered with pdftoppm and decoded with
 * zbarimg to see whether a barcode is on the page. The button tests follow the chosen half, the
 * Control key, previews closed unprinted and the messages shown on failure. The last test checks
 * the read-only sheet view dialog: its lookup, accessible names and tab order.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "sheets/Ean13.h"
#include "sheets/SheetPrint.h"
#include "sheets/SheetSelection.h"
#include "sheets/ui/SheetPrintButton.h"
#include "sheets/ui/SheetViewDialog.h"
#include "store/StoreError.h"
#include "workspace/Workspace.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace kerbo;

namespace {

// Converts layout pixels to PDF points; for example the 19-pixel band margin becomes 19 × 0.75 =
// 14.25 points on the page.
constexpr double kPtPerPx = 0.75; // 72 points per inch over 96 pixels per inch
// Each position check passes when the measured coordinate is within this many points of the
// expected one, on each axis separately.
constexpr double kTolerance = 0.4; // points: about half a screen pixel

// A word with its bounding box in points, with y measured from the top of the page, as the
// position checks rely on.
struct Word {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Every word of the first page with its box in points, as pdftotext reads it.
QList<Word> pdfWords(const QString &pdf)
{
    // A run that times out gives an empty list, so every phrase lookup then finds nothing and the
    // test fails naming the phrase.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    // Compiled once and reused; groups 1 to 4 are xMin, yMin, xMax and yMax, group 5 is the word
    // text.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        // Only these two entities are turned back into characters, enough for phrases such as
        // "Adresse de l'offre :".
        text.replace(QStringLiteral("&apos;"), QStringLiteral("'")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        out << Word{text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
    }
    return out;
}

// The words of `phrase` as one box, or a null text when the phrase is not on the page.
Word findPhrase(const QList<Word> &words, const QString &phrase)
{
    // A phrase matches only as consecutive words split on single spaces, so "Date limite :" must
    // appear as three words in that order.
    const QStringList parts = phrase.split(QLatin1Char(' '));
    for (int i = 0; i + parts.size() <= words.size(); ++i) {
        bool match = true;
        for (int j = 0; j < parts.size() && match; ++j) match = words[i + j].text == parts[j];
        if (!match) continue;
        // The first match wins; the box runs from the first word's left and top to the last word's
        // right edge, keeping the first word's bottom.
        return {phrase, words[i].xMin, words[i].yMin, words[i + parts.size() - 1].xMax, words[i].yMax};
    }
    // A default Word has empty text, which the callers treat as "not on the page".
    return {};
}

// The barcode an independent reader finds on the printed page ("EAN-13:<digits>"), or "".
QString pdfBarcode(const QString &pdf)
{
    // With -singlefile, pdftoppm writes the first page to this stem plus ".png", the file zbarimg
    // reads below.
    const QString stem = pdf + QStringLiteral("-page");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, stem});
    // A timeout returns a readable sentence rather than "", so a test expecting no barcode cannot
    // pass by accident.
    if (!render.waitForFinished(60000)) return QStringLiteral("(pdftoppm did not finish)");
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), stem + QStringLiteral(".png")});
    if (!zbar.waitForFinished(60000)) return QStringLiteral("(zbarimg did not finish)");
    // zbarimg -q prints one line per symbol, such as "EAN-13:" and the digits, and nothing when
    // none is found; trimming drops the final newline.
    return QString::fromLatin1(zbar.readAllStandardOutput()).trimmed();
}

// The members rely on declaration order: the temporary directory exists before the fake services
// put their PDF folder in it, and those services exist before the workspace uses them.
struct Folder {
    test::TempWorkDir dir;
    // The fake services write every printed PDF under the "pdf" folder of the temporary directory.
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    Workspace ws{dir.path(), fakes.services()};
    // Each test starts from a freshly prepared workspace in its own directory.
    Folder() { prepareWorkspace(ws); }
    Table &p() { return ws.produits(); }
    PdfPrinter &printer() { return fakes.printer; }
};

// A sheet as capture leaves it, its barcode drawn; `withDocuments` fills the documents to enclose.
void addSheet(Table &t, bool withDocuments, const QString &name = QStringLiteral("Lessive Soleil"))
{
    // The new record stays in edit mode through the setValue calls and is stored by post at the
    // end.
    t.append();
    const std::pair<const char *, const char *> values[] = {
        {"TyOffre", "ODR"},
        {"Cree", "Fiche créé le : 05/01/2027"},
        {"Preuve", "Ticket de caisse entouré"},
        {"Offre1", "1er achat remboursé"},
        {"Offre2", "Conditions de l'offre"},
        {"Timbre", "Timbre remboursé sur demande"},
        {"Rayon", "Entretien"},
        {"PrixIndi", "Prix indicatif 4,99"},
        {"PrixFranc", "16,40"},
        {"Adresse1", "Opération Soleil"},
        {"Adresse2", "CS 12345"},
        {"Gencod1", "3017620422003"},
        {"GencodDefaut", "3 017 620 422 003"},
        {"Enseigne", "Carrefour"},
        {"Remarques", "Valable une fois par foyer"},
    };
    // Field names are plain ASCII; the values are decoded as UTF-8 because several carry accented
    // letters.
    for (const auto &[field, value] : values) t.setValue(QLatin1String(field), QString::fromUtf8(value));
    t.setValue(QStringLiteral("NomProduit"), name);
    // Without the two document fields the sheet prints with the remarks layout, as the layout
    // tests show.
    if (withDocuments) {
        t.setValue(QStringLiteral("Piece1"), QStringLiteral("Code-barre original"));
        t.setValue(QStringLiteral("Piece2"), QStringLiteral("Facture"));
    }
    t.setValue(QStringLiteral("DateLimite"), QDate(2027, 3, 31));
    t.setValue(QStringLiteral("PrixEuro"), 2.5);
    // Called while the record is still being edited, so the stored picture is posted with the
    // other fields.
    storeBarcodePicture(t);
    t.post();
}

// Prints the current sheet on one half and returns the PDF written.
QString printSheet(Folder &f, SheetHalf half, bool direct)
{
    // A fresh SheetPrinting each time, so no half or direct choice carries over between calls.
    SheetPrinting printing;
    printing.setHalf(half);
    printing.setDirect(direct);
    // An empty path tells the caller that nothing was printed; otherwise the newest PDF of the
    // fake printer is the one just written.
    if (!printing.printCurrentSheet(f.p(), f.printer(), f.fakes.dialogs)) return {};
    return f.printer().outputs.last();
}

QString accessibleName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    // Widgets without an accessible interface give an empty name, which the dialog test counts as
    // a failure.
    return iface ? iface->text(QAccessible::Name) : QString();
}

// objectNames of the widgets Tab visits, from the window's first one until the chain comes back.
QStringList tabOrder(QWidget *window)
{
    QStringList out;
    // Walks the focus chain from the widget after the window until it returns to the window or
    // ends. Only widgets that Tab can reach are kept: visible within the window, enabled, and with
    // a focus policy that includes TabFocus.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) out << w->objectName();
    return out;
}

QAction *action(SheetPrintButton &button, const char *name)
{
    // Looks the action up by objectName among the button's children, giving null when there is
    // none.
    return button.findChild<QAction *>(QLatin1String(name));
}

} // namespace

class TestSheetPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Checks the three external tools once, so a tool absent from PATH fails the whole case
        // with one clear message.
        for (const char *tool : {"pdftotext", "pdftoppm", "zbarimg"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is missing: run scripts/install-deps.sh").arg(QLatin1String(tool))));
    }

    // Positions in screen pixels from the band's corner; the band starts 19 pixels from the page's
    // left edge and 19 (top half) or 561 (bottom half) from its top.
    void eachLayoutPutsItsElementsWhereItSays_data()
    {
        // Each row gives the half and the layout (full when the documents are filled). It also
        // gives the phrase looked up, its expected position in band pixels, and whether x is the
        // phrase's centre rather than its left edge.
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("centred");
        const struct {
            const char *row;
            bool bottom, full;
            const char *phrase;
            double x, y;
            bool centred;
        } rows[] = {
            {"top: creation line", false, true, "Fiche créé le : 05/01/2027", 0, -4, false},
            {"top: name", false, true, "Lessive Soleil", 344, 16, true},
            {"top: proof", false, true, "Ticket de caisse entouré", 341, 36, true},
            {"top: closing date", false, true, "Date limite :", 616, 0, false},
            {"top: date value", false, true, "31/03/2027", 688, 0, false},
            {"top: department", false, true, "Entretien", 64, 120, false},
            {"top: documents", false, true, "Pièces à joindre :", 16, 168, false},
            {"top: second document", false, true, "Facture", 16, 200, false},
            {"top: address", false, true, "Adresse de l'offre :", 16, 263, false},
            {"top: barcodes", false, true, "Gencod(s) :", 392, 97, false},
            {"top: default code", false, true, "3 017 620 422 003", 480, 196, false},
            {"top: chains", false, true, "Carrefour", 424, 340, false},
            {"top: notes", false, true, "Notes :", 304, 358, false},
            {"top: remarks", false, true, "Valable une fois", 16, 376, false},
            {"bottom: creation line", true, true, "Fiche créé le : 05/01/2027", 0, -4, false},
            {"bottom: name", true, true, "Lessive Soleil", 344, 16, true},
            {"bottom: proof", true, true, "Ticket de caisse entouré", 341, 34, true},
            {"bottom: date value", true, true, "31/03/2027", 688, 0, false},
            {"bottom: postage", true, true, "Timbre remboursé", 16, 85, false},
            {"bottom: department", true, true, "Entretien", 64, 104, false},
            {"bottom: documents", true, true, "Pièces à joindre :", 16, 168, false},
            {"bottom: barcodes", true, true, "Gencod(s) :", 384, 97, false},
            {"bottom: default code", true, true, "3 017 620 422 003", 480, 188, false},
            {"bottom: chains", true, true, "Carrefour", 432, 340, false},
            {"bottom: notes", true, true, "Notes :", 304, 366, false},
            {"bottom: remarks", true, true, "Valable une fois", 16, 384, false},
            {"top remarks: name", false, false, "Lessive Soleil", 344, 16, true},
            {"top remarks: conditions", false, false, "Conditions de l'offre", 342, 72, true},
            {"top remarks: remarks", false, false, "Valable une fois", 16, 104, false},
            {"bottom remarks: name", true, false, "Lessive Soleil", 344, 8, true},
            {"bottom remarks: proof", true, false, "Ticket de caisse entouré", 341, 26, true},
            {"bottom remarks: offer", true, false, "1er achat remboursé", 342, 48, true},
            {"bottom remarks: remarks", true, false, "Valable une fois", 16, 96, false},
        };
        // Phrases are decoded as UTF-8 so accented phrases match the words pdftotext returns.
        for (const auto &r : rows)
            QTest::newRow(r.row) << r.bottom << r.full << QString::fromUtf8(r.phrase) << r.x << r.y << r.centred;
    }
    void eachLayoutPutsItsElementsWhereItSays()
    {
        QFETCH(bool, bottom);
        QFETCH(bool, full);
        QFETCH(QString, phrase);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, centred);
        Folder f;
        addSheet(f.p(), full);
        // Printed with preview rather than direct, the same path the button takes by default.
        const QString pdf = printSheet(f, bottom ? SheetHalf::Bottom : SheetHalf::Top, false);
        QVERIFY(!pdf.isEmpty());
        const Word w = findPhrase(pdfWords(pdf), phrase);
        QVERIFY2(!w.text.isEmpty(), qPrintable(phrase));
        // Band pixels become page points; for "top: name", (19 + 344) × 0.75 = 272.25 points,
        // compared with the centre of the phrase's box.
        const double pageX = (19 + x) * kPtPerPx;
        // The bottom band starts at 561 pixels, so "bottom: date value" is expected at (561 + 0) ×
        // 0.75 = 420.75 points from the top.
        const double pageY = ((bottom ? 561 : 19) + y) * kPtPerPx;
        const double measuredX = centred ? (w.xMin + w.xMax) / 2 : w.xMin;
        QVERIFY2(qAbs(measuredX - pageX) < kTolerance, qPrintable(QStringLiteral("x %1 instead of %2").arg(measuredX).arg(pageX)));
        // Only the top of the box is checked vertically, so font descent and line height do not
        // enter the comparison.
        QVERIFY2(qAbs(w.yMin - pageY) < kTolerance, qPrintable(QStringLiteral("y %1 instead of %2").arg(w.yMin).arg(pageY)));
    }

    void theBottomHalfIsTheTopHalfMovedDown()
    {
        Folder f;
        addSheet(f.p(), true);
        const QList<Word> top = pdfWords(printSheet(f, SheetHalf::Top, false));
        // The bottom half is printed direct and the top half with preview, so the comparison also
        // shows the two paths lay out the page alike.
        const QList<Word> bottom = pdfWords(printSheet(f, SheetHalf::Bottom, true));
        for (const char *phrase : {"Lessive Soleil", "Date limite :", "Pièces à joindre :", "CS 12345", "Enseigne(s) :"}) {
            const Word a = findPhrase(top, QString::fromUtf8(phrase));
            const Word b = findPhrase(bottom, QString::fromUtf8(phrase));
            QVERIFY2(!a.text.isEmpty() && !b.text.isEmpty(), phrase);
            // The bands are 561 − 19 = 542 pixels apart, that is 406.5 points; comparing tenths of
            // a point after rounding absorbs tiny rounding differences.
            QCOMPARE(qRound((b.yMin - a.yMin) * 10), 4065); // 542 pixels
            // Moving a sheet to the bottom half must not change its horizontal position at all.
            QCOMPARE(qRound(b.xMin * 10), qRound(a.xMin * 10));
        }
    }

    void aSheetWithoutDocumentsPrintsTheRemarksLayout_data()
    {
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("title");
        // The job title tells the layouts apart: the remarks layout's titles end with a space.
        QTest::newRow("top, full") << false << true << QStringLiteral("Impression fiche en haut");
        QTest::newRow("bottom, full") << true << true << QStringLiteral("Impression fiche en bas");
        QTest::newRow("top, remarks") << false << false << QStringLiteral("Impression fiche en haut ");
        QTest::newRow("bottom, remarks") << true << false << QStringLiteral("Impression fiche en bas ");
    }
    void aSheetWithoutDocumentsPrintsTheRemarksLayout()
    {
        QFETCH(bool, bottom);
        QFETCH(bool, full);
        QFETCH(QString, title);
        Folder f;
        addSheet(f.p(), full);
        const QString pdf = printSheet(f, bottom ? SheetHalf::Bottom : SheetHalf::Top, false);
        // Exactly one job per print, and its printed flag is false because this print goes through
        // the preview, not direct.
        QCOMPARE(f.printer().jobs, QStringList{title});
        QCOMPARE(f.printer().printed, QList<bool>{false});
        const QList<Word> words = pdfWords(pdf);
        // The remarks layout holds the heading and the remarks, nothing else.
        for (const char *phrase : {"Date limite :", "Entretien", "Pièces à joindre :", "Opération Soleil", "Gencod(s) :",
                                   "Carrefour", "Notes :", "Timbre remboursé"})
            QVERIFY2(findPhrase(words, QString::fromUtf8(phrase)).text.isEmpty() != full, phrase);
        // These phrases belong to both layouts.
        for (const char *phrase : {"Fiche créé le :", "Lessive Soleil", "Ticket de caisse", "1er achat", "Valable une fois"})
            QVERIFY2(!findPhrase(words, QString::fromUtf8(phrase)).text.isEmpty(), phrase);
        // The barcode is drawn only in the full layout; the remarks page must decode to nothing.
        QCOMPARE(pdfBarcode(pdf), full ? QStringLiteral("EAN-13:3017620422003") : QString());
    }

    void nothingToPrintOnAnEmptyTable()
    {
        Folder f;
        SheetPrinting printing;
        printing.setHalf(SheetHalf::Bottom);
        // With no record to print, printing fails, writes no PDF and leaves the chosen half as it
        // was.
        QVERIFY(!printing.printCurrentSheet(f.p(), f.printer(), f.fakes.dialogs));
        QVERIFY(f.printer().outputs.isEmpty());
        QCOMPARE(printing.half(), SheetHalf::Bottom);
    }

    void thePrintButtonFollowsItsMenuAndTheControlKey()
    {
        Folder f;
        addSheet(f.p(), true);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new SheetPrintButton(f.ws);
        auto *elsewhere = new QLineEdit;
        layout->addWidget(button);
        layout->addWidget(elsewhere);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The button keeps these object names, texts and tooltip, and the top-half action is
        // checked at start.
        QCOMPARE(button->objectName(), QStringLiteral("BitBtn10"));
        QCOMPARE(button->text(), QStringLiteral("Imprimer la fiche"));
        QCOMPARE(button->toolTip(),
                 QStringLiteral("Imprime avec preview, par défaut la fiche du haut, clic droit pour imprimer la fiche du bas."));
        QAction *top = action(*button, "Ficheduhaut1");
        QAction *bottom = action(*button, "Fichedubas1");
        QVERIFY(top && bottom);
        QCOMPARE(top->text(), QStringLiteral("Fiche du haut"));
        QCOMPARE(bottom->text(), QStringLiteral("Fiche du bas"));
        QVERIFY(top->isChecked() && !bottom->isChecked());

        // "Fiche du bas", print, print again: the second sheet goes on top.
        bottom->trigger();
        QVERIFY(!top->isChecked() && bottom->isChecked());
        // Once a sheet has been printed on the bottom half, the choice goes back to the top half
        // for the next sheet.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(top->isChecked() && !bottom->isChecked());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.printer().jobs, (QStringList{QStringLiteral("Impression fiche en bas"), QStringLiteral("Impression fiche en haut")}));

        // Control held at the click prints without preview, whether or not the button had the focus.
        elsewhere->setFocus();
        // Third and fourth jobs: Control held during the click makes a direct print whether the
        // focus was elsewhere or on the button; the fifth, plain click previews again.
        QTest::mouseClick(button, Qt::LeftButton, Qt::ControlModifier);
        button->setFocus();
        QTest::mouseClick(button, Qt::LeftButton, Qt::ControlModifier);
        QTest::mouseClick(button, Qt::LeftButton);
        // Control pressed on the focused button chooses the next click; opening the button's
        // own menu does not leave the button.
        QTest::keyPress(button, Qt::Key_Control);
        QTest::keyRelease(button, Qt::Key_Control);
        // A focus-out with the popup reason is sent by hand, as happens when the button's own menu
        // opens; it must not cancel the Control press.
        QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(button, &toMenu);
        bottom->trigger();
        // Sixth job: a direct print of the bottom half, chosen by the earlier Control press and
        // the menu.
        QTest::mouseClick(button, Qt::LeftButton);
        // Pressed, then the focus left: the preview again.
        button->setFocus();
        QTest::keyPress(button, Qt::Key_Control);
        // The focus leaves while Control is down, so the seventh click previews the top half
        // again.
        elsewhere->setFocus();
        QVERIFY(!button->hasFocus());
        QTest::mouseClick(button, Qt::LeftButton);
        // One flag per job, in click order; true marks the direct prints.
        QCOMPARE(f.printer().printed, (QList<bool>{false, false, true, true, false, true, false}));
        QCOMPARE(f.printer().jobs.mid(5), (QStringList{QStringLiteral("Impression fiche en bas"),
                                                        QStringLiteral("Impression fiche en haut")}));
        // None of these prints shows a message.
        QCOMPARE(f.fakes.dialogs.log().size(), 0);
    }

    void aPreviewClosedUnprintedKeepsTheHalf()
    {
        Folder f;
        addSheet(f.p(), true);
        SheetPrintButton button(f.ws);
        QAction *top = action(button, "Ficheduhaut1");
        QAction *bottom = action(button, "Fichedubas1");
        bottom->trigger();
        // The fake closes the next preview without printing; the bottom half must then stay chosen
        // for the same sheet.
        f.printer().closeNextPreview = true;
        button.click();
        QVERIFY(bottom->isChecked() && !top->isChecked());
        QCOMPARE(button.printing().half(), SheetHalf::Bottom);
        // Printed from the preview this time: the next sheet goes on top.
        button.click();
        QVERIFY(top->isChecked() && !bottom->isChecked());
        QCOMPARE(f.printer().jobs, (QStringList{QStringLiteral("Impression fiche en bas"), QStringLiteral("Impression fiche en bas")}));
        QCOMPARE(f.printer().printed, (QList<bool>{false, false}));
    }

    // A direct print that finds no printer says so and keeps the half for the same sheet; a
    // preview never shows that message.
    void aDirectPrintWithoutPrinterIsTold()
    {
        Folder f;
        addSheet(f.p(), true);
        SheetPrintButton button(f.ws);
        action(button, "Fichedubas1")->trigger();
        // The fake fails the next direct print as if no printer were found, so no PDF is written.
        f.printer().failNextPrint = true;
        QTest::mouseClick(&button, Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(f.printer().outputs.isEmpty());
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{QStringLiteral("Aucune imprimante n'est disponible : rien n'a été imprimé.")});
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.fakes.dialogs.last().icon, Dialogs::Icon::Warning);
        QCOMPARE(button.printing().half(), SheetHalf::Bottom);
        f.fakes.dialogs.clear();
        // A preview closed unprinted afterwards shows no message and still keeps the bottom half.
        f.printer().closeNextPreview = true;
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(f.fakes.dialogs.log().isEmpty());
        QCOMPARE(button.printing().half(), SheetHalf::Bottom);
    }

    void thePanelIsStoredFirstAndAFailureIsTold()
    {
        Folder f;
        addSheet(f.p(), true);
        SheetPrintButton button(f.ws);
        // What the user typed in the sheet panel is on the page.
        button.beforePrint = [&f] {
            f.p().edit();
            f.p().setValue(QStringLiteral("Rayon"), QStringLiteral("Droguerie"));
            f.p().post();
        };
        button.click();
        QVERIFY(!findPhrase(pdfWords(f.printer().outputs.value(0)), QStringLiteral("Droguerie")).text.isEmpty());

        action(button, "Fichedubas1")->trigger();
        // When storing the panel throws, nothing is printed; the error text is shown with the
        // application's title.
        button.beforePrint = [] { throw StoreError(QStringLiteral("Le champ NomProduit ne peut pas être vide.")); };
        button.click();
        QCOMPARE(f.printer().outputs.size(), 1);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Kerbo"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Le champ NomProduit ne peut pas être vide."));
        // Nothing was printed: the bottom half stays chosen.
        QVERIFY(action(button, "Fichedubas1")->isChecked());
    }

    void theSheetViewShowsTheSheetReadOnly()
    {
        Folder f;
        // Two sheets, the one looked up second added first, so a successful lookup must move the
        // table away from its first record.
        addSheet(f.p(), true, QStringLiteral("Café moulu"));
        addSheet(f.p(), true);
        f.p().first();
        SheetSelection selection(f.ws);
        SheetViewDialog view(f.ws, selection);
        QCOMPARE(view.objectName(), QStringLiteral("TFicheProduit"));
        QCOMPARE(view.windowTitle(), QStringLiteral("Fiche produit"));
        QVERIFY(view.isModal());

        // The lookup ignores case: this mixed-case name finds the matching sheet, and the table's
        // current record moves to it.
        selection.rememberSheet(QStringLiteral("LESSIVE soleil"));
        QVERIFY(view.load());
        QCOMPARE(f.p().text(QStringLiteral("NomProduit")), QStringLiteral("Lessive Soleil"));
        // Each field shows in its own read-only line edit; the price 2.5 is shown with a comma and
        // two decimals.
        const std::pair<const char *, const char *> shown[] = {
            {"NomProduit", "Lessive Soleil"}, {"Rayon", "Entretien"},          {"DateLimite", "31/03/2027"},
            {"PrixEuro", "2,50"},             {"PrixFranc", "16,40"},          {"Piece2", "Facture"},
            {"Adresse1", "Opération Soleil"}, {"Gencod1", "3017620422003"},    {"GencodDefaut", "3 017 620 422 003"},
            {"Enseigne", "Carrefour"},        {"Offre2", "Conditions de l'offre"}};
        for (const auto &[field, value] : shown) {
            auto *edit = qobject_cast<QLineEdit *>(view.box(QLatin1String(field)));
            QVERIFY2(edit, field);
            QCOMPARE(edit->text(), QString::fromUtf8(value));
            QVERIFY(edit->isReadOnly());
        }
        auto *notes = qobject_cast<QPlainTextEdit *>(view.box(QStringLiteral("Remarques")));
        QCOMPARE(notes->toPlainText(), QStringLiteral("Valable une fois par foyer"));
        QVERIFY(notes->isReadOnly());
        auto *barcode = qobject_cast<QLabel *>(view.box(QStringLiteral("ImageGencod")));
        // The barcode picture is shown at exactly the barcode's width and height in pixels.
        QCOMPARE(barcode->pixmap().size(), QSize(kBarcodeWidth, kBarcodeHeight));

        view.show();
        // Each caption names its box for a screen reader; boxes without caption carry a name too.
        for (const char *caption : {"Pièces à joindre", "Adresse de l'offre", "Code-barre(s):", "Date limite:", "Prix:",
                                    "Prix en F:", "Gencod défaut:", "Notes :", "Enseigne(s):"}) {
            QWidget *buddy = nullptr;
            for (QLabel *label : view.findChildren<QLabel *>())
                if (label->text() == QString::fromUtf8(caption)) buddy = label->buddy();
            QVERIFY2(buddy, caption);
            QCOMPARE(accessibleName(buddy), QString::fromUtf8(caption));
        }
        // Line edits without a caption still need a non-empty accessible name.
        for (QLineEdit *edit : view.findChildren<QLineEdit *>()) QVERIFY2(!accessibleName(edit).isEmpty(), qPrintable(edit->objectName()));
        // Only relative order is checked, apart from the product name, which must get the focus
        // first.
        const QStringList order = tabOrder(&view);
        QVERIFY(order.indexOf(QStringLiteral("NomProduit")) == 0);
        QVERIFY(order.indexOf(QStringLiteral("Piece1")) < order.indexOf(QStringLiteral("Adresse1")));
        QVERIFY(order.indexOf(QStringLiteral("Adresse6")) < order.indexOf(QStringLiteral("DateLimite")));
        QVERIFY(order.indexOf(QStringLiteral("Gencod4")) < order.indexOf(QStringLiteral("Enseigne")));
        QVERIFY(order.indexOf(QStringLiteral("Enseigne")) < order.indexOf(QStringLiteral("Remarques")));
        view.hide();

        // An unknown name shows nothing rather than another sheet.
        selection.rememberSheet(QStringLiteral("Thé vert"));
        QVERIFY(!view.load());
        QVERIFY(qobject_cast<QLineEdit *>(view.box(QStringLiteral("NomProduit")))->text().isEmpty());
        QVERIFY(!view.showCurrentSheet());

        selection.rememberSheet(QStringLiteral("café MOULU"));
        // The dialog is modal; a zero-delay timer accepts it once its event loop is running, so
        // showCurrentSheet returns with the found sheet loaded.
        QTimer::singleShot(0, &view, [&view] { view.accept(); });
        QVERIFY(view.showCurrentSheet());
        QCOMPARE(qobject_cast<QLineEdit *>(view.box(QStringLiteral("NomProduit")))->text(), QStringLiteral("Café moulu"));
    }
};

KERBO_TEST(TestSheetPrint)
#include "tst_sheetprint.moc"
