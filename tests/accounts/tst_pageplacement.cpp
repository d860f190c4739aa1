/*
 * Checks PagePlacement, which places text and frames on a paged device in millimetres. Each test
 * draws a page, writes it as a PDF, then reads it back with pdftotext -bbox for word positions, or
 * with pdftoppm for a greyscale raster scanned for dark pixels. Positions are compared with about
 * 1 mm of tolerance, so exact font metrics do not matter.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "common/Doubles.h"
#include "common/PagePlacement.h"

#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace kerbo;

namespace {

// Points per millimetre: 72 points to the inch divided by 25.4 mm, about 2.835. pdftotext -bbox
// reports its boxes in points.
constexpr double kMmPt = 72.0 / 25.4;

// The box of a word of the PDF, in millimetres from the page's corner.
QRectF wordMm(const QString &pdf, const QString &word)
{
    // Runs pdftotext -bbox, takes the first word whose text matches, and converts its box from
    // points to millimetres. It returns an empty rectangle if the tool fails or the word is
    // absent, and the caller tests for that with isNull.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    const QRegularExpression re(
        QStringLiteral(R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">%1<)re").arg(word));
    const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch()) return {};
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) / kMmPt,
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) / kMmPt);
}

// The PDF's first page drawn in grey at 10 dots a millimetre.
QImage rasterized(const QString &pdf)
{
    QProcess p;
    const QString out = pdf + QStringLiteral(".raster");
    // Renders at 254 dots per inch, which is 254 / 25.4 = 10 dots per millimetre, so a position in
    // mm times 10 gives a pixel. -singlefile makes pdftoppm write the output name plus ".png".
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-gray"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, out});
    if (!p.waitForFinished(60000)) return {};
    return QImage(out + QStringLiteral(".png"));
}

bool inkIn(const QImage &page, const QRectF &mm)
{
    // Scales the rectangle by 10 and truncates it to whole pixels. Any pixel with a grey value
    // below 128, darker than mid-grey, counts as ink.
    for (int y = int(mm.top() * 10); y < int(mm.bottom() * 10); ++y)
        for (int x = int(mm.left() * 10); x < int(mm.right() * 10); ++x)
            if (qGray(page.pixel(x, y)) < 128) return true;
    return false;
}

} // namespace

class TestPagePlacement : public QObject {
    Q_OBJECT
private slots:
    // Whatever way the page is turned and whatever margins the device keeps, millimetres count
    // from the paper's corner.
    void placesFromThePaperCorner_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("margin");
        QTest::newRow("portrait") << false << 0.0;
        QTest::newRow("landscape") << true << 0.0;
        QTest::newRow("landscape, 15 mm margins") << true << 15.0;
    }
    void placesFromThePaperCorner()
    {
        QFETCH(bool, landscape);
        QFETCH(double, margin);
        test::TempWorkDir dir;
        const QString pdf = dir.file(QStringLiteral("page.pdf"));
        QSizeF paper;
        {
            // The writer and the painter live only in this block, so both are destroyed, painter
            // first, and the PDF is complete before pdftotext reads it.
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                             QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter));
            QPainter painter(&writer);
            PagePlacement page(painter, writer);
            // pageMm gives the full paper size, so even with margins the placement must count from
            // the paper's corner.
            paper = page.pageMm();
            const QFont font = PagePlacement::font(QStringLiteral("Arial"), 12);
            // The box ends 20 mm from the right edge and starts 30 mm above the bottom. Right
            // alignment puts the word's right side at width - 20, for example 277 mm on landscape
            // A4.
            page.text(QRectF(paper.width() - 60, paper.height() - 30, 40, 10), QStringLiteral("COIN"), font, Qt::AlignRight);
            page.text(QRectF(20, 20, 40, 10), QStringLiteral("HAUT"), font, Qt::AlignLeft);
        }
        QCOMPARE(paper, landscape ? QSizeF(297, 210) : QSizeF(210, 297));
        const QRectF corner = wordMm(pdf, QStringLiteral("COIN")), top = wordMm(pdf, QStringLiteral("HAUT"));
        QVERIFY(!corner.isNull() && !top.isNull());
        // Each edge must land within 1 mm of where its box put it, whatever the margins.
        QVERIFY2(qAbs(corner.right() - (paper.width() - 20)) < 1, qPrintable(QString::number(corner.right())));
        QVERIFY2(qAbs(corner.top() - (paper.height() - 30)) < 1, qPrintable(QString::number(corner.top())));
        QVERIFY2(qAbs(top.left() - 20) < 1 && qAbs(top.top() - 20) < 1, qPrintable(QString::number(top.left())));
    }

    // A text longer than its box stops at the box's edge; drawn smaller when asked, it fits whole.
    void textsStayInTheirBox()
    {
        test::TempWorkDir dir;
        PdfPrinter printer(dir.path());
        const QString longText = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        // print runs the callback to draw the page and adds the resulting file to outputs.
        QVERIFY(printer.print(QStringLiteral("essai"), [&](QPainter &painter, QPagedPaintDevice &device) {
            PagePlacement page(painter, device);
            const QFont font = PagePlacement::font(QStringLiteral("Arial"), 14, true);
            page.text(QRectF(30, 40, 40, 20), longText, font, Qt::AlignLeft);
            // Draws the same text in the same kind of box, with the extra argument that asks for a
            // smaller size.
            page.text(QRectF(30, 100, 40, 20), longText, font, Qt::AlignLeft, 4);
            page.frame(QRectF(30, 150, 40, 20), 0.5);
        }));
        const QImage image = rasterized(printer.outputs.value(0));
        QVERIFY(!image.isNull());
        // The box spans 30 to 70 mm. Ink starts inside it and nothing lies past 70.5 mm, so the
        // line is cut at the edge.
        QVERIFY(inkIn(image, QRectF(31, 40, 38, 6)));
        QVERIFY(!inkIn(image, QRectF(70.5, 38, 60, 10))); // cut at the box's right edge
        QVERIFY(inkIn(image, QRectF(31, 100, 38, 6)));
        QVERIFY(!inkIn(image, QRectF(70.5, 98, 60, 10)));
        // The shrunk text is whole: its last letter is inside the box.
        QVERIFY(inkIn(image, QRectF(62, 100, 8, 6)));
        // The frame's edges, and nothing inside it.
        QVERIFY(inkIn(image, QRectF(29.5, 155, 1, 5)) && inkIn(image, QRectF(69.5, 155, 1, 5)));
        QVERIFY(!inkIn(image, QRectF(32, 152, 36, 16)));
    }
};

KERBO_TEST(TestPagePlacement)
#include "tst_pageplacement.moc"
