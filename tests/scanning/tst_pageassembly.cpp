/*
 * Feeds `PageAssembler` frames built by hand and checks either the picture it makes or the reason
 * it refuses them. Each data row is a list of `Frame`s whose `FrameParameters` come from `params`,
 * with a payload from `bytes` (one value per byte) or `samples16` (two bytes per value). The
 * expected page comes from `picture`, in RGB32. The test slots push the frames in order, then
 * compare `complete()`, `image()` and `error()`. One slot also checks that grey input gives a grey
 * picture.
 */
#include "TestMain.h"
#include "scanning/PageAssembly.h"

#include <QTest>
#include <cstring>

using namespace kerbo;
using namespace kerbo::scan;

namespace {

// One frame as the assembler receives it: its announced parameters and the bytes that actually
// arrived, which may be fewer or more than the parameters promise.
struct Frame {
    FrameParameters p;
    QByteArray data;
};
using Frames = QList<Frame>;

// `last` defaults to true, so a single-frame row needs no flag; the three-pass rows pass false for
// every band but the final one.
FrameParameters params(Band band, int depth, int pixels, int bytesPerLine, int lines, bool last = true)
{
    FrameParameters p;
    p.band = band;
    p.depth = depth;
    p.pixelsPerLine = pixels;
    p.bytesPerLine = bytesPerLine;
    p.lines = lines;
    p.lastFrame = last;
    return p;
}

// Each value is cut to one byte by the `char` conversion, so bit patterns like `0b10100000` and
// 0xAA go in as written.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

// 16-bit samples as the scanner sends them: in this machine's byte order.
QByteArray samples16(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        const quint16 s = quint16(v);
        // The bytes of the `quint16` are copied as they lie in memory, so the payload is in native
        // order, matching what the comment above says the scanner sends.
        out.append(reinterpret_cast<const char *>(&s), 2);
    }
    return out;
}

// Pixels are taken row by row, left to right; the list must hold at least width × height entries,
// as the iterator is not checked.
QImage picture(int width, int height, std::initializer_list<QRgb> pixels)
{
    QImage image(width, height, QImage::Format_RGB32);
    auto it = pixels.begin();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, *it++);
    return image;
}

QRgb grey(int v) { return qRgb(v, v, v); }
const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);

} // namespace

// Lets `Frames` be a column type for `QTest::addColumn` and `QFETCH`.
Q_DECLARE_METATYPE(Frames)

class TestPageAssembly : public QObject {
    Q_OBJECT
private slots:
    void framesMakePictures_data()
    {
        QTest::addColumn<Frames>("frames");
        QTest::addColumn<QImage>("expected");

        QTest::newRow("grey, 8 bits") << Frames{{params(Band::Gray, 8, 2, 2, 2), bytes({0, 128, 255, 7})}}
                                      << picture(2, 2, {grey(0), grey(128), grey(255), grey(7)});
        // 2 pixels in 4-byte lines: the bytes 0xAA/0xBB and 0xCC/0xDD are padding and must not
        // appear in the picture.
        QTest::newRow("grey, padded lines")
            << Frames{{params(Band::Gray, 8, 2, 4, 2), bytes({10, 20, 0xAA, 0xBB, 30, 40, 0xCC, 0xDD})}}
            << picture(2, 2, {grey(10), grey(20), grey(30), grey(40)});
        // 0x1234 keeps 0x12 and 0xFF00 keeps 0xFF; the low byte is dropped, not rounded.
        QTest::newRow("grey, 16 bits keep their high byte")
            << Frames{{params(Band::Gray, 16, 2, 4, 1), samples16({0x1234, 0xFF00})}} << picture(2, 1, {grey(0x12), grey(0xFF)});
        // 10 pixels in 2 bytes, most significant bit first: bits 1010000000 give black, white,
        // black, six whites, then black at the tenth pixel; the last six bits of the second byte
        // are padding.
        QTest::newRow("grey, 1 bit: a set bit is black")
            << Frames{{params(Band::Gray, 1, 10, 2, 1), bytes({0b10100000, 0b01000000})}}
            << picture(10, 1, {black, white, black, white, white, white, white, white, white, black});
        QTest::newRow("colour, 8 bits") << Frames{{params(Band::Rgb, 8, 2, 6, 1), bytes({255, 0, 0, 0, 255, 7})}}
                                        << picture(2, 1, {qRgb(255, 0, 0), qRgb(0, 255, 7)});
        QTest::newRow("colour, 16 bits") << Frames{{params(Band::Rgb, 16, 1, 6, 1), samples16({0xABCD, 0x0100, 0xFFFF})}}
                                         << picture(1, 1, {qRgb(0xAB, 0x01, 0xFF)});
        // Red, cyan, white: bits 100 011 111, a set bit is a full colour.
        QTest::newRow("colour, 1 bit") << Frames{{params(Band::Rgb, 1, 3, 2, 1), bytes({0b10001111, 0b10000000})}}
                                       << picture(3, 1, {qRgb(255, 0, 0), qRgb(0, 255, 255), white});
        // The bands arrive green, blue, red, yet each lands in its own channel: the first pixel
        // takes red 5, green 1, blue 3.
        QTest::newRow("three passes, any order")
            << Frames{{params(Band::Green, 8, 2, 2, 1, false), bytes({1, 2})},
                      {params(Band::Blue, 8, 2, 2, 1, false), bytes({3, 4})},
                      {params(Band::Red, 8, 2, 2, 1, true), bytes({5, 6})}}
            << picture(2, 1, {qRgb(5, 1, 3), qRgb(6, 2, 4)});
        // 1 pixel in 4-byte lines leaves one 16-bit padding sample per line; line one reads
        // 0x1000, 0x3000, 0x5000 and keeps 0x10, 0x30, 0x50.
        QTest::newRow("three passes, 16 bits, padded")
            << Frames{{params(Band::Red, 16, 1, 4, 2, false), samples16({0x1000, 0, 0x2000, 0})},
                      {params(Band::Green, 16, 1, 4, 2, false), samples16({0x3000, 0, 0x4000, 0})},
                      {params(Band::Blue, 16, 1, 4, 2, true), samples16({0x5000, 0, 0x6000, 0})}}
            << picture(1, 2, {qRgb(0x10, 0x30, 0x50), qRgb(0x20, 0x40, 0x60)});
        QTest::newRow("three passes, 1 bit")
            << Frames{{params(Band::Red, 1, 2, 1, 1, false), bytes({0b10000000})},
                      {params(Band::Green, 1, 2, 1, 1, false), bytes({0b11000000})},
                      {params(Band::Blue, 1, 2, 1, 1, true), bytes({0b01000000})}}
            << picture(2, 1, {qRgb(255, 255, 0), qRgb(0, 255, 255)});
        // Green announces and sends only one of the two lines, so the second pixel's green is 0;
        // blue's third line lies beyond the page's two rows.
        QTest::newRow("a shorter band leaves its colour dark")
            << Frames{{params(Band::Red, 8, 1, 1, 2, false), bytes({9, 9})},
                      {params(Band::Green, 8, 1, 1, 1, false), bytes({8})},
                      {params(Band::Blue, 8, 1, 1, 3, true), bytes({7, 7, 7})}}
            << picture(1, 2, {qRgb(9, 8, 7), qRgb(9, 0, 7)});
        QTest::newRow("a band marked last ends the page")
            << Frames{{params(Band::Blue, 8, 1, 1, 1, true), bytes({200})}} << picture(1, 1, {qRgb(0, 0, 200)});
        // With no announced height (-1), 8 bytes of 3-byte lines make two whole lines; the last 2
        // bytes, an incomplete line, are dropped.
        QTest::newRow("unknown height: the whole lines that came")
            << Frames{{params(Band::Gray, 8, 2, 3, -1), bytes({1, 2, 0, 3, 4, 0, 5, 6})}}
            << picture(2, 2, {grey(1), grey(2), grey(3), grey(4)});
        // Three lines are announced but two arrive: the page is two lines high, not three with a
        // blank one.
        QTest::newRow("a short frame keeps what arrived")
            << Frames{{params(Band::Gray, 8, 1, 1, 3), bytes({1, 2})}} << picture(1, 2, {grey(1), grey(2)});
        QTest::newRow("bytes beyond the announced lines are left")
            << Frames{{params(Band::Gray, 8, 1, 1, 1), bytes({1, 2})}} << picture(1, 1, {grey(1)});
    }
    void framesMakePictures()
    {
        QFETCH(Frames, frames);
        QFETCH(QImage, expected);
        PageAssembler page;
        for (const Frame &f : frames) {
            // `complete()` must stay false until the last frame has been added.
            QVERIFY2(!page.complete(), "no frame after the page is complete");
            QVERIFY2(page.addFrame(f.p, f.data), qPrintable(page.error()));
        }
        QVERIFY(page.complete());
        // Converted first so that grey results compare with the RGB32 expectations.
        QCOMPARE(page.image().convertToFormat(QImage::Format_RGB32), expected);
    }

    // Each row expects `addFrame` to fail with the given `reason` constant.
    void unusableFramesAreRefused_data()
    {
        QTest::addColumn<Frames>("frames");
        QTest::addColumn<QString>("error");
        QTest::newRow("depth 4") << Frames{{params(Band::Gray, 4, 2, 1, 1), bytes({0})}} << reason::Unsupported;
        // 11 is used as a value outside the named `Band` values.
        QTest::newRow("unknown frame kind") << Frames{{params(Band(11), 8, 1, 1, 1), bytes({0})}} << reason::Unsupported;
        // Colour at 8 bits needs 6 bytes for 2 pixels; 5 cannot hold them.
        QTest::newRow("lines shorter than their pixels") << Frames{{params(Band::Rgb, 8, 2, 5, 1), bytes({0, 0, 0, 0, 0})}}
                                                         << reason::Inconsistent;
        QTest::newRow("no pixels") << Frames{{params(Band::Gray, 8, 0, 1, 1), bytes({0})}} << reason::Inconsistent;
        // An empty payload gives `Empty`, not `Inconsistent`, even though three lines were
        // announced.
        QTest::newRow("nothing received") << Frames{{params(Band::Gray, 8, 2, 2, 3), QByteArray()}} << reason::Empty;
        // Unknown height with 3 bytes of 4-byte lines leaves no whole line.
        QTest::newRow("less than one line") << Frames{{params(Band::Gray, 8, 4, 4, -1), bytes({1, 2, 3})}} << reason::Empty;
        QTest::newRow("a band twice") << Frames{{params(Band::Red, 8, 1, 1, 1, false), bytes({1})},
                                                {params(Band::Red, 8, 1, 1, 1, false), bytes({1})}}
                                      << reason::Inconsistent;
        QTest::newRow("bands of different widths") << Frames{{params(Band::Red, 8, 1, 1, 1, false), bytes({1})},
                                                             {params(Band::Green, 8, 2, 2, 1, false), bytes({1, 2})}}
                                                   << reason::Inconsistent;
        QTest::newRow("grey after a band") << Frames{{params(Band::Red, 8, 1, 1, 1, false), bytes({1})},
                                                    {params(Band::Gray, 8, 1, 1, 1), bytes({1})}}
                                          << reason::Inconsistent;
        // 60000 × 60000 pixels are announced while one byte arrives: the size is refused from the
        // parameters alone.
        QTest::newRow("too many lines announced")
            << Frames{{params(Band::Gray, 8, 60000, 60000, 60000), bytes({1})}} << reason::TooBig;
        // 70000 one-bit pixels fill exactly 8750 bytes, so the line is consistent and is refused
        // only for its width.
        QTest::newRow("too wide") << Frames{{params(Band::Gray, 1, 70000, 8750, 1), QByteArray(8750, '\0')}} << reason::TooBig;
    }
    void unusableFramesAreRefused()
    {
        QFETCH(Frames, frames);
        QFETCH(QString, error);
        PageAssembler page;
        bool added = true;
        // The `&&` short-circuits: once a frame is refused, later frames are not offered.
        for (const Frame &f : frames) added = added && page.addFrame(f.p, f.data);
        QVERIFY(!added);
        QCOMPARE(page.error(), error);
        QVERIFY(page.image().isNull());
        // An abandoned page takes nothing more.
        QVERIFY(!page.addFrame(params(Band::Gray, 8, 1, 1, 1), bytes({1})));
    }

    // 16-bit grey must become `Format_Grayscale8`, not be widened to colour; 8-bit RGB gives
    // RGB32.
    void greyStaysGrey()
    {
        PageAssembler page;
        QVERIFY(page.addFrame(params(Band::Gray, 16, 1, 2, 1), samples16({0x8000})));
        QCOMPARE(page.image().format(), QImage::Format_Grayscale8);
        PageAssembler colour;
        QVERIFY(colour.addFrame(params(Band::Rgb, 8, 1, 3, 1), bytes({1, 2, 3})));
        QCOMPARE(colour.image().format(), QImage::Format_RGB32);
    }
};

KERBO_TEST(TestPageAssembly)
#include "tst_pageassembly.moc"
