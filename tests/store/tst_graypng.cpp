// Grey pictures are stored as PNG by a writer of our own: libpng (through Qt's reader) must read
// back every pixel as it was.
#include "TempWorkDir.h"
#include "TestMain.h"
#include "common/GrayPng.h"
#include "store/Schemas.h"
#include "store/Table.h"

#include <QRandomGenerator>
#include <QTest>
#include <cstring>

using namespace kerbo;

class TestGrayPng : public QObject {
    Q_OBJECT
private slots:
    void everyPixelReadsBack_data()
    {
        QTest::addColumn<QImage>("image");
        QImage noise(37, 23, QImage::Format_Grayscale8); // odd width: rows padded in memory
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) noise.scanLine(y)[x] = uchar(random.bounded(256));
        QImage bars(215, 106, QImage::Format_Grayscale8);
        bars.fill(Qt::white);
        for (int x = 10; x < 200; x += 3)
            for (int y = 2; y < 90; ++y) bars.scanLine(y)[x] = 0;
        QImage dot(1, 1, QImage::Format_Grayscale8);
        dot.fill(Qt::black);
        // Runs of every length from 1 to 46, and rows of one value (runs cut in 258s).
        QImage runs(1081, 2, QImage::Format_Grayscale8);
        for (int x = 0, length = 1, value = 0; x < runs.width(); ++length, value = 255 - value)
            for (int k = 0; k < length && x < runs.width(); ++k, ++x) runs.scanLine(0)[x] = uchar(value);
        std::memset(runs.scanLine(1), 7, size_t(runs.width()));
        QImage flat(1000, 3, QImage::Format_Grayscale8);
        flat.fill(200);
        QTest::newRow("noise") << noise;
        QTest::newRow("runs") << runs;
        QTest::newRow("flat") << flat;
        QTest::newRow("bars") << bars;
        QTest::newRow("one pixel") << dot;
    }
    void everyPixelReadsBack()
    {
        QFETCH(QImage, image);
        const QByteArray png = grayPng(image);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QImage back;
        QVERIFY(back.loadFromData(png, "PNG"));
        QCOMPARE(back.convertToFormat(QImage::Format_Grayscale8), image);

        // And through a table, as the barcodes of the sheets are stored.
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        t.create();
        t.open();
        t.append();
        t.setValue(QStringLiteral("NomProduit"), QStringLiteral("X"));
        t.setPicture(QStringLiteral("ImageGencod"), image);
        t.post();
        QCOMPARE(t.pictureData(QStringLiteral("ImageGencod")), png);
        QCOMPARE(t.picture(QStringLiteral("ImageGencod")).convertToFormat(QImage::Format_Grayscale8), image);
    }

    void otherFormatsAreLeftToQt()
    {
        QImage colour(4, 4, QImage::Format_RGB32);
        colour.fill(Qt::red);
        QVERIFY(grayPng(colour).isEmpty());
        QVERIFY(grayPng(QImage()).isEmpty());
        QVERIFY(grayPng(QImage(4096, 4096, QImage::Format_Grayscale8)).isEmpty()); // too large
    }
};

KERBO_TEST(TestGrayPng)
#include "tst_graypng.moc"
