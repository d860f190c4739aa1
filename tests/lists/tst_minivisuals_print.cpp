/*
 * Prints a mini-visuals page through the fake printer and reads the PDF back with the pdfinfo,
 * pdftoppm and pdftotext tools. pdfinfo gives the page count and size. pdftoppm renders the page
 * at 10 dots per millimetre, so a pixel index divided by ten is a position in millimetres.
 * pdftotext -bbox gives each word's box, which the helpers convert from points to millimetres. The
 * tests compare these measured boxes with minivisuals::pictureSlotMm and minivisuals::nameBoxMm,
 * and initTestCase fails early if any of the three tools cannot be run.
 */
#include "MiniVisualsFixture.h"
#include "TestMain.h"
#include "lists/MiniVisualsPrint.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace kerbo;
using test::MiniVisualsFolder;

namespace {

// 72 points to the inch over 25.4 mm to the inch, about 2.835 points per millimetre; pdftotext
// coordinates are divided by this.
constexpr double kPtPerMm = 72.0 / 25.4;
// Ten dots per millimetre means a rendered A4 page is 2100 pixels wide, and a pixel box divides by
// ten straight into millimetres.
constexpr int kDotsPerMm = 10; // pages are drawn at 254 dots per inch

// Runs a program and returns only its standard output as UTF-8; standard error is dropped.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Gives up after 60 seconds; the same text comes back when the program cannot start, and
    // initTestCase relies on its leading '(' to spot a missing tool.
    if (!p.waitForFinished(60000)) return QStringLiteral("(%1 did not finish)").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Renders the PDF's first page with pdftoppm and loads the PNG that it writes.
QImage pageImage(const QString &pdf)
{
    // With -singlefile, pdftoppm writes only the first page and adds just ".png" to this prefix,
    // with no page number.
    const QString out = pdf + QStringLiteral(".page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(int(kDotsPerMm * 25.4)), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, out});
    // Converting to RGB32 lets pixelColor and qGray read every rendered page the same way.
    return QImage(out + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Each channel may differ by up to 23, which absorbs the small colour shifts that rendering
// introduces.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

// The box, in millimetres, of the pixels of one colour around a point known to hold it.
QRectF colourBoxMm(const QImage &page, QPoint inside, QColor colour)
{
    // Walks outward from the point along its own row and column only, so the shape must be a solid
    // rectangle containing the point.
    int left = inside.x(), right = inside.x(), top = inside.y(), bottom = inside.y();
    while (left > 0 && near(page.pixelColor(left - 1, inside.y()), colour)) --left;
    while (right + 1 < page.width() && near(page.pixelColor(right + 1, inside.y()), colour)) ++right;
    while (top > 0 && near(page.pixelColor(inside.x(), top - 1), colour)) --top;
    while (bottom + 1 < page.height() && near(page.pixelColor(inside.x(), bottom + 1), colour)) ++bottom;
    // The right and bottom edges are taken one past the last matching pixel, so pixels 100 to 549
    // give a width of 450 dots, which is 45.0 mm.
    return QRectF(QPointF(left, top) / kDotsPerMm, QPointF(right + 1, bottom + 1) / kDotsPerMm);
}

// Reports whether any pixel in the box, after converting millimetres to dots and truncating, has a
// grey level below 160; an empty box gives false.
bool inkIn(const QImage &page, const QRectF &mm)
{
    for (int y = int(mm.top() * kDotsPerMm); y < int(mm.bottom() * kDotsPerMm); ++y)
        for (int x = int(mm.left() * kDotsPerMm); x < int(mm.right() * kDotsPerMm); ++x)
            if (qGray(page.pixel(x, y)) < 160) return true;
    return false;
}

// Each word of the page with its box in millimetres.
QList<QPair<QString, QRectF>> words(const QString &pdf)
{
    QList<QPair<QString, QRectF>> out;
    // Matches each word element of pdftotext's -bbox output: groups 1 to 4 are the box corners in
    // points, group 5 is the word text up to the next '<'.
    const QRegularExpression re(
        QStringLiteral(R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re"));
    for (auto it = re.globalMatch(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
         it.hasNext();) {
        const auto m = it.next();
        // For example, an xMin of 28.35 pt divided by kPtPerMm gives 10.0 mm.
        out.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) / kPtPerMm,
                                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) / kPtPerMm)});
    }
    return out;
}

// Returns the box of the nth match, counting from 0; nth is only decremented for words that match.
// A null QRectF means the word was not found, which callers test with isNull.
QRectF wordBox(const QList<QPair<QString, QRectF>> &all, const QString &word, int nth = 0)
{
    for (const auto &w : all)
        if (w.first == word && nth-- == 0) return w.second;
    return {};
}

} // namespace

// The printed page read back: pictures at their slots' corners at 96 pixels an inch, names in
// their boxes, one A4 portrait page.
class TestMiniVisualsPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs each tool with -v; a reply starting with '(' is run's "did not finish" text,
        // meaning the tool cannot be used.
        for (const char *tool : {"pdftotext", "pdftoppm", "pdfinfo"})
            if (run(QString::fromLatin1(tool), {QStringLiteral("-v")}).startsWith(QLatin1Char('(')))
                QFAIL(qPrintable(QStringLiteral("%1 is needed").arg(QString::fromLatin1(tool))));
    }

    void sixteenPicturesAtTheirSlots()
    {
        MiniVisualsFolder f;
        // Wide and tall pictures in turn: the larger side is always 45.0 mm.
        for (int k = 1; k <= 16; ++k)
            f.addToStore(MiniVisualsFolder::name(k), MiniVisualsFolder::colour(k), k % 2 ? QSize(400, 200) : QSize(150, 300));
        f.visuals->reloadPool();
        // The pool holds all sixteen pictures, so composing places every one of them.
        QCOMPARE(f.visuals->composePage(), 16);
        // Moves the current row to a known value before printing, so the check after printing can
        // show that it did not change.
        f.visuals->page().moveTo(5);
        QVERIFY(f.visuals->printPage());
        // The rows were read without moving the page's current row.
        QCOMPARE(f.visuals->page().recNo(), 5);
        QCOMPARE(f.fakes.printer.jobs, QStringList{QStringLiteral("Impression mini visuels")});
        QCOMPARE(f.fakes.printer.printed, QList<bool>{false});
        // The fake printer keeps the path of each PDF it writes.
        const QString pdf = f.fakes.printer.outputs.first();

        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        // A4 is about 595 × 842 points; rounding is why 841 is also accepted and decimals are
        // optional.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts"))), qPrintable(info));

        const QImage page = pageImage(pdf);
        // 210 mm at 10 dots per millimetre.
        QCOMPARE(page.width(), 2100);
        for (int slot = 0; slot < 16; ++slot) {
            const QRectF slotMm = minivisuals::pictureSlotMm(slot);
            // 5 mm in from the slot's corner is inside the picture, because the picture starts at
            // that corner and neither of its sides is shorter than 22.5 mm.
            const QPointF inside = slotMm.topLeft() + QPointF(5, 5);
            // Slot s holds picture s + 1, since pictures are numbered from 1.
            const QRectF box = colourBoxMm(page, (inside * kDotsPerMm).toPoint(), MiniVisualsFolder::colour(slot + 1));
            const QString where = QStringLiteral("slot %1: %2,%3 %4 x %5").arg(slot + 1).arg(box.left()).arg(box.top())
                                      .arg(box.width()).arg(box.height());
            // 0.2 mm is two pixels of tolerance at this resolution.
            QVERIFY2(std::abs(box.left() - slotMm.left()) <= 0.2, qPrintable(where));
            QVERIFY2(std::abs(box.top() - slotMm.top()) <= 0.2, qPrintable(where));
            // 170 pixels at 96 an inch: 45.0 mm; the other side keeps the proportions.
            const double larger = std::max(box.width(), box.height()), smaller = std::min(box.width(), box.height());
            QVERIFY2(std::abs(larger - 45.0) <= 0.2, qPrintable(where));
            QVERIFY2(std::abs(smaller - 22.5) <= 0.2, qPrintable(where));
            // Even slots hold the odd-numbered, wide pictures.
            QCOMPARE(box.width() > box.height(), slot % 2 == 0);
        }

        const auto all = words(pdf);
        QVERIFY(!wordBox(all, QStringLiteral("Mini")).isNull());
        const QRectF title = wordBox(all, QStringLiteral("Mini"));
        // The title's first word must start about 10 mm from the left and lie within the band from
        // 10 to 17.1 mm, with 1.5 mm of slack.
        QVERIFY2(std::abs(title.left() - 10.0) <= 1.5 && title.top() >= 10.0 - 1.5 && title.bottom() <= 17.1 + 1.5,
                 qPrintable(QStringLiteral("%1,%2").arg(title.left()).arg(title.top())));
        const QRectF date = wordBox(all, QStringLiteral("13/12/2026"));
        QVERIFY2(std::abs(date.left() - 168.8) <= 1.5, qPrintable(QString::number(date.left())));
        QVERIFY(!wordBox(all, QStringLiteral("10:00:00")).isNull());
        for (int slot = 0; slot < 16; ++slot) {
            const QRectF name = minivisuals::nameBoxMm(slot);
            // The number as it appears in the product name, zero-padded to two digits: slot 0
            // gives "01".
            const QRectF number = wordBox(all, QStringLiteral("%1").arg(slot + 1, 2, 10, QLatin1Char('0')));
            bool placed = false;
            // A name counts as placed when a "Produit" word starts at the name box's top-left
            // corner, and its number sits to the right on the same line without passing the box's
            // right edge.
            for (const auto &w : all)
                if (w.first == QLatin1String("Produit") && std::abs(w.second.left() - name.left()) <= 1.5 &&
                    std::abs(w.second.top() - name.top()) <= 1.5 && number.left() > w.second.right() &&
                    std::abs(number.top() - w.second.top()) <= 0.5 && number.right() <= name.right() + 0.5)
                    placed = true;
            QVERIFY2(placed, qPrintable(QStringLiteral("slot %1").arg(slot + 1)));
        }
    }

    // A name longer than its box wraps within its width and is cut at its height; an empty page
    // still prints its one page with the title band.
    void longNamesStayInTheirBox()
    {
        MiniVisualsFolder f;
        const QString longName = QStringLiteral("Yaourt brassé nature au lait entier de vache élevée en plein air "
                                                "et nourrie sans OGM pot de cinq cents grammes");
        f.addToStore(longName, Qt::blue);
        f.visuals->reloadPool();
        // Moves the pool's single picture onto the page, into slot 0.
        f.visuals->addToPage();
        QVERIFY(f.visuals->printPage());
        const QImage page = pageImage(f.fakes.printer.outputs.last());
        const QRectF box = minivisuals::nameBoxMm(0);
        QVERIFY(inkIn(page, box));
        // Nothing between the box's bottom and the next row's pictures, nor right of the box.
        QVERIFY(!inkIn(page, QRectF(box.left(), box.bottom() + 0.3, box.width(), 86.8 - box.bottom() - 0.6)));
        QVERIFY(!inkIn(page, QRectF(box.right() + 0.3, box.top(), 58.5 - box.right() - 0.6, box.height())));
        // Wrapped: more than one line of it is shown.
        const auto all = words(f.fakes.printer.outputs.last());
        // A word of the name lying lower than its first word proves wrapping; either word counts
        // because the cut at the box's height may remove one of them.
        QVERIFY(wordBox(all, QStringLiteral("Yaourt")).top() < wordBox(all, QStringLiteral("entier")).top() ||
                wordBox(all, QStringLiteral("Yaourt")).top() < wordBox(all, QStringLiteral("lait")).top());

        MiniVisualsFolder empty;
        // This folder has no pool and nothing on the page, yet printing still succeeds.
        QVERIFY(empty.visuals->printPage());
        const QString pdf = empty.fakes.printer.outputs.first();
        QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        // The title band is drawn even though the page is empty.
        QVERIFY(!wordBox(words(pdf), QStringLiteral("visuels")).isNull());
    }

    // A preview closed without printing says so.
    void closedPreview()
    {
        MiniVisualsFolder f;
        // The fake printer will close its next preview without printing.
        f.fakes.printer.closeNextPreview = true;
        QVERIFY(!f.visuals->printPage());
        // The PDF is still written for the preview, even though printPage reports false.
        QCOMPARE(f.fakes.printer.outputs.size(), 1);
    }
};

KERBO_TEST(TestMiniVisualsPrint)
#include "tst_minivisuals_print.moc"
