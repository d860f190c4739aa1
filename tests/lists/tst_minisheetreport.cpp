/*
 * Checks the printed mini-sheet report by reading back the PDF the fake printer writes: page
 * counts, where words land in millimetres, barcodes decoded by an independent reader, and ink
 * found in rendered page images. Report builds a folder of sheets, then loads candidates and
 * creates the working list in its constructor, and print() runs the preview and returns the newest
 * output path. near() compares a found phrase's top-left corner with expected millimetres, and
 * inkBox measures marks on a page drawn at 10 dots per millimetre. initTestCase stops the run when
 * any of the external tools is absent.
 */
#include "MiniSheetsFixture.h"
#include "TestMain.h"
#include "lists/MiniSheetReport.h"
#include "lists/MiniSheets.h"
#include "store/Fields.h"

#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTest>

using namespace kerbo;
using test::ListsFolder;
using test::SheetSpec;

namespace {

// The largest allowed difference on each axis between an expected and a found position.
constexpr double kTolerance = 1.5; // millimetres

// Sheet i of a list: its name and a code that scans.
QString sheetName(int i) { return QStringLiteral("Produit %1 Soleil").arg(QChar('A' + i)); }
// Eight fixed digits plus 2200 + 7i padded to four digits, then the check digit: i = 0 gives
// "3017620422003", and i = 7 uses 2249. Every sheet gets its own code.
QString sheetCode(int i) { return test::ean13(QStringLiteral("30176204%1").arg(2200 + i * 7, 4, 10, QLatin1Char('0'))); }

struct Report {
    ListsFolder f;
    // Built after f, in member order, because it uses f's workspace.
    MiniSheetLists lists{f.ws};
    // tune can change each spec after the defaults, the code and the remarks are set, so it can
    // override any of them.
    explicit Report(int sheets, const std::function<void(SheetSpec &, int)> &tune = {})
    {
        for (int i = 0; i < sheets; ++i) {
            SheetSpec s{sheetName(i)};
            s.code = sheetCode(i);
            s.remarks = QStringLiteral("Remarque %1").arg(i);
            if (tune) tune(s, i);
            f.add(s);
        }
        // Candidates must be loaded before createList; each loaded candidate starts checked, so
        // the list holds every sheet added.
        lists.loadCandidates();
        lists.createList();
    }
    QString print()
    {
        previewMiniSheets(lists.workingList(), f.fakes.clock.now(), f.fakes.printer);
        // The fake printer records each output path; the last one is the PDF this preview just
        // wrote.
        return f.fakes.printer.outputs.last();
    }
};

void near(const std::optional<test::PdfWord> &w, double x, double y, const char *what)
{
    // When nothing was found, this check fails and returns from near() before w is dereferenced;
    // the calling test is marked failed and goes on.
    QVERIFY2(w, what);
    QVERIFY2(qAbs(w->mm.left() - x) <= kTolerance,
             qPrintable(QStringLiteral("%1: left %2 mm, expected %3").arg(QLatin1String(what)).arg(w->mm.left()).arg(x)));
    QVERIFY2(qAbs(w->mm.top() - y) <= kTolerance,
             qPrintable(QStringLiteral("%1: top %2 mm, expected %3").arg(QLatin1String(what)).arg(w->mm.top()).arg(y)));
}

// The dark pixels' box in a region of a page drawn at 10 dots a millimetre, in millimetres.
QRectF inkBox(const QImage &page, const QRectF &mm)
{
    // Sentinels: right stays -1 when no dark pixel is seen.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    // Millimetres times 10 gives pixels at this scale, and the loops stop at the image edge when
    // the region sticks out of it.
    for (int y = int(mm.top() * 10); y < int(mm.bottom() * 10) && y < page.height(); ++y)
        for (int x = int(mm.left() * 10); x < int(mm.right() * 10) && x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // An empty rectangle when the region has no ink.
    if (right < 0) return {};
    // Indices are inclusive, hence the +1: dark pixels 100 to 109 give a width of 1.0 mm.
    return QRectF(left / 10.0, top / 10.0, (right - left + 1) / 10.0, (bottom - top + 1) / 10.0);
}

// A printer that keeps the preview's drawing, to draw it again later as a preview does.
class KeepingPrinter : public Printer {
public:
    // Refuses to print, so only the preview path is used.
    bool print(const QString &, const Render &, Orientation) override { return false; }
    bool preview(const QString &, const Render &render, Orientation) override
    {
        // Keeps the drawing callable so the test can run it after the list has changed.
        kept = render;
        return true;
    }
    Render kept;
};

} // namespace

class TestMiniSheetReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests shell out to these tools; a missing tool fails the run once, here, instead of
        // producing confusing failures later.
        for (const char *tool : {"pdfinfo", "pdftotext", "pdftoppm", "zbarimg"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is missing: run scripts/install-deps.sh").arg(QLatin1String(tool))));
    }

    // Eight sheets print on two pages: seven, then one; each name where its band puts it, each
    // barcode scanning to its code, a footer on each page.
    void eightSheetsOnTwoPages()
    {
        // Seven mini-sheets fit on a page, so eight sheets need two pages.
        Report r(8);
        QCOMPARE(r.lists.countLine(), QStringLiteral("Nb produits :   8          2 pages "));
        const QString pdf = r.print();
        QCOMPARE(r.f.fakes.printer.jobs.last(), kMiniSheetsPreviewTitle);
        // False in printed means the job went through the preview and was not printed directly.
        QCOMPARE(r.f.fakes.printer.printed.last(), false); // through the preview
        QCOMPARE(r.f.fakes.printer.orientations.last(), QPageLayout::Portrait);
        QCOMPARE(test::pdfPages(pdf), 2);
        const QList<test::PdfWord> words = test::pdfWords(pdf);
        for (int i = 0; i < 8; ++i) {
            // Seven per page: i = 7 gives 7 / 7 + 1 = page 2.
            const int page = i / 7 + 1;
            const double top = minisheet::bandTop(i);
            // Expected x values are written as 5 plus an offset inside the band; the name sits 0.3
            // mm under its band's top.
            near(test::findPhrase(words, sheetName(i), page), 5 + 1.1, top + 0.3, "name");
            near(test::findPhrase(words, QStringLiteral("Remarque %1").arg(i), page), 5 + 1.1, top + 23.3, "remarks");
        }
        // Page 1 starts under the title band, page 2 at its top margin.
        QCOMPARE(minisheet::bandTop(0), 10.8);
        // Index 7 is the first band of page 2, so its top is the page margin and not a position
        // under page 1's title.
        QCOMPARE(minisheet::bandTop(7), 10.0);
        const double top = minisheet::bandTop(0);
        // Every sheet prints the same fixed texts, and findPhrase returns the first match, so
        // limiting the search to page 1 finds sheet 0's copies.
        const auto w = [&](const QString &phrase) { return test::findPhrase(words, phrase, 1); };
        near(w(QStringLiteral("Attention ! Preuve d'achat spécifique nécessaire.")), 6.1, top + 5.3, "proof");
        near(w(QStringLiteral("Fiche créé le : 05/01/2027")), 5 + 74.1, top + 5.3, "created");
        near(w(QStringLiteral("1er achat remboursé")), 6.1, top + 9.5, "offer");
        near(w(QStringLiteral("Prix :")), 5 + 116.4, top + 9.5, "price label");
        near(w(QStringLiteral("2,35 €")), 5 + 127.0, top + 9.3, "price");
        near(w(QStringLiteral("Rayon frais")), 6.1, top + 14.3, "department");
        near(w(QStringLiteral("Timbre remboursé")), 5 + 47.6, top + 14.3, "postage");
        near(w(QStringLiteral("Code-barre original")), 5 + 97.4, top + 14.3, "first document");
        near(w(QStringLiteral("Ticket de caisse")), 6.1, top + 18.5, "second document");
        near(w(QStringLiteral("RIB")), 5 + 49.0, top + 18.5, "third document");
        near(w(QStringLiteral("Coupon")), 5 + 94.2, top + 18.5, "fourth document");
        near(w(QStringLiteral("Reste:")), 5 + 145.0, top + 31.5, "claims left label");
        near(w(QStringLiteral("2")), 5 + 155.6, top + 31.5, "claims left");
        near(w(QStringLiteral("Date limite:")), 5 + 164.0, top + 31.5, "closing label");
        near(w(QStringLiteral("31/01/2027")), 5 + 181.0, top + 31.5, "closing date");
        for (int page = 1; page <= 2; ++page) {
            // Each footer line is expected 2 mm below the footer's top.
            const double footer = minisheet::footerTop() + 2;
            near(test::findPhrase(words, QStringLiteral("Page %1").arg(page), page), 5 + 2.1, footer, "page number");
            near(test::findPhrase(words, QStringLiteral("https://www.kerbo-odr.fr/"), page), 5 + 84.7, footer, "address");
            near(test::findPhrase(words, QStringLiteral("13/12/2026 10:00:00"), page), 5 + 171.5, footer, "printed at");
            // Looked up again because near() returns nothing; checking the right edge needs the
            // box.
            const auto printed = test::findPhrase(words, QStringLiteral("13/12/2026 10:00:00"), page);
            // 210 mm is the width of A4 portrait.
            QVERIFY(printed->mm.right() <= 210.0); // on the paper, whole
        }
        QStringList first, second;
        for (int i = 0; i < 7; ++i) first << QStringLiteral("EAN-13:") + sheetCode(i);
        // pdfBarcodes sorts what it returns, so the expected list is sorted too.
        first.sort();
        second << QStringLiteral("EAN-13:") + sheetCode(7);
        QCOMPARE(test::pdfBarcodes(pdf, 1), first);
        QCOMPARE(test::pdfBarcodes(pdf, 2), second);
    }

    // The barcode keeps the picture's proportions in its box, and a dotted line follows each
    // mini-sheet at 37.2 mm from its band's top.
    void barcodeAndDottedLine()
    {
        Report r(2);
        const QString pdf = r.print();
        // Drawn at 10 dots per millimetre, the scale that inkBox expects.
        const QImage page = test::pdfPage(pdf, 1);
        QVERIFY(!page.isNull());
        const double top = minisheet::bandTop(0);
        // The ink found inside the barcode's box, which is 56.4 mm wide and 31.5 mm tall.
        const QRectF printed = inkBox(page, QRectF(5 + 142.9, top, 56.4, 31.5));
        // The same picture the program builds from the spaced code, measured below in its own
        // pixels.
        const QImage picture = barcodeImage(test::spacedCode(sheetCode(0)));
        int left = INT_MAX, right = -1, up = INT_MAX, down = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 128)
                    left = std::min(left, x), right = std::max(right, x), up = std::min(up, y), down = std::max(down, y);
        // Millimetres per source pixel if the box's width sets the scale; for example, a picture
        // 564 pixels wide gives 0.1 mm a pixel.
        const double scale = 56.4 / picture.width(); // the box's width is the limit
        // When the picture keeps its proportions, width and height both shrink by the same scale,
        // within 0.5 mm.
        QVERIFY2(qAbs(printed.width() - (right - left + 1) * scale) < 0.5, qPrintable(QString::number(printed.width())));
        QVERIFY2(qAbs(printed.height() - (down - up + 1) * scale) < 0.5, qPrintable(QString::number(printed.height())));
        QVERIFY(qAbs(printed.left() - (5 + 142.9 + left * scale)) < 0.5);

        for (int band = 0; band < 2; ++band) {
            // bandTop plus 37.2 mm, turned into a pixel row.
            const int y = int((minisheet::bandTop(band) + 37.2) * 10);
            int dark = 0, runs = 0;
            bool wasDark = false;
            int darkRow = -1;
            // The line may fall on the row above or below once drawn; take the darkest row.
            for (int dy = -3; dy <= 3; ++dy) {
                int d = 0;
                // Pixels 50 to 2039 cover 5.0 mm to 204.0 mm across the page.
                for (int x = 50; x < 2040; ++x) d += qGray(page.pixel(x, y + dy)) < 128;
                if (d > dark) dark = d, darkRow = y + dy;
            }
            for (int x = 50; x < 2040; ++x) {
                const bool isDark = qGray(page.pixel(x, darkRow)) < 128;
                // Each switch from light to dark starts a new dot.
                if (isDark && !wasDark) ++runs;
                wasDark = isDark;
            }
            // From -1.1 to 200.3 mm of the band: dots, not a solid rule, nor nothing.
            // A dot of 0.3 mm every 0.9 mm along 201.4 mm: some 220 dots, a third of the line inked.
            QVERIFY2(runs > 180 && runs < 260, qPrintable(QStringLiteral("%1 dots").arg(runs)));
            // About a third of the roughly 2000 pixels scanned: a solid rule would pass 900 and an
            // empty row would stay under 450.
            QVERIFY2(dark > 450 && dark < 900, qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
        }
    }

    // Long remarks are wrapped; what does not fit their box is left out, never printed over
    // the next mini-sheet.
    void remarksStayInTheirBox()
    {
        QString words;
        // 120 words, "mot0 " to "mot119 ", followed by "FINAL", more than the remarks box can
        // hold.
        for (int i = 0; i < 120; ++i) words += QStringLiteral("mot%1 ").arg(i);
        Report r(2, [&](SheetSpec &s, int i) {
            // Only the first sheet gets the long remarks; the second keeps "Remarque 1".
            if (i == 0) s.remarks = words + QStringLiteral("FINAL");
        });
        const QString pdf = r.print();
        const QList<test::PdfWord> all = test::pdfWords(pdf);
        const double top = minisheet::bandTop(0);
        QVERIFY(test::findPhrase(all, QStringLiteral("mot0 mot1 mot2")));
        // The end of the text must be missing, cut and not drawn elsewhere.
        QVERIFY(!test::findPhrase(all, QStringLiteral("FINAL")));
        QVERIFY(!test::findPhrase(all, QStringLiteral("mot119")));
        int lines = 0;
        double lastTop = -1;
        for (const test::PdfWord &w : all) {
            if (!w.text.startsWith(QLatin1String("mot"))) continue;
            // Remarks start 23.3 mm under the band's top and have 14.6 mm of height, plus 0.3 mm
            // of slack.
            QVERIFY2(w.mm.bottom() <= top + 23.3 + 14.6 + 0.3, qPrintable(w.text));
            // The box is 141 mm wide and starts 1.1 mm into the band.
            QVERIFY(w.mm.right() <= 5 + 1.1 + 141.0 + 0.3);
            // A word more than 1 mm lower than the last line's top starts a new line; this counts
            // on pdftotext giving words in reading order.
            if (w.mm.top() > lastTop + 1) ++lines, lastTop = w.mm.top();
        }
        QCOMPARE(lines, 4); // Arial 8 points: four lines in 14.6 mm
        // The second sheet's name is still at its own band's top, so the overflow did not push or
        // cover it.
        near(test::findPhrase(all, sheetName(1)), 6.1, minisheet::bandTop(1) + 0.3, "next name");
    }

    void emptyListPrintsItsFooter()
    {
        Report r(3);
        // Unchecks every candidate; the second createList then rebuilds the list with no rows.
        r.lists.uncheckAll();
        r.lists.createList();
        const QString pdf = r.print();
        // Even an empty list gives one page, which carries the footer.
        QCOMPARE(test::pdfPages(pdf), 1);
        const QList<test::PdfWord> words = test::pdfWords(pdf);
        QVERIFY(test::findPhrase(words, QStringLiteral("Page 1")));
        QVERIFY(!test::findPhrase(words, sheetName(0)));
    }

    // The preview draws the rows read before it opened, again on every zoom or print, whatever
    // happened to the list since; the current row never moves.
    void previewDrawsTheRowsReadBeforeIt()
    {
        Report r(8);
        Table &list = r.lists.workingList();
        // Moves the cursor to the fourth row to check that the preview leaves it there.
        list.moveTo(3);
        KeepingPrinter printer;
        QVERIFY(previewMiniSheets(list, r.f.fakes.clock.now(), printer));
        // Reading the rows for the preview does not move the current row.
        QCOMPARE(list.recNo(), 3);
        // No shop matches this text, so the selection empties the working list.
        r.lists.selectShop(QStringLiteral("personne")); // the list is emptied meanwhile
        QCOMPARE(list.recordCount(), 0);
        const QString pdf = r.f.dir.file(QStringLiteral("again.pdf"));
        {
            // The painter is declared after the writer, so it is destroyed first and the PDF is
            // finished when the block ends, before pdfPages reads it.
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(300);
            QPainter painter(&writer);
            // Runs the drawing kept by the preview on a new A4 page.
            printer.kept(painter, writer);
        }
        // Still two pages, and the eighth sheet is printed, although the list is now empty: the
        // drawing uses the rows read before.
        QCOMPARE(test::pdfPages(pdf), 2);
        QVERIFY(test::findPhrase(test::pdfWords(pdf), sheetName(7)));
    }

    void price_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("text");
        // Amounts print with a decimal comma, always two decimals and the euro sign.
        QTest::newRow("two decimals") << QVariant(2.35) << QStringLiteral("2,35 €");
        QTest::newRow("one decimal") << QVariant(2.5) << QStringLiteral("2,50 €");
        QTest::newRow("whole") << QVariant(3.0) << QStringLiteral("3,00 €");
        // A null amount prints as an empty string.
        QTest::newRow("none") << QVariant() << QString();
    }
    void price()
    {
        QFETCH(QVariant, amount);
        QFETCH(QString, text);
        QCOMPARE(miniSheetPrice(amount), text);
    }
};

KERBO_TEST(TestMiniSheetReport)
#include "tst_minisheetreport.moc"
