#include "BarcodeDigits.h"

#include "Ean13.h"
#include "common/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <array>
#include <vector>

namespace kerbo::barcode {

namespace {

constexpr int kTop = 90;           // the digits' top
constexpr int kStripTop = kTop - 8; // room above the digits for the edges of their glyphs
constexpr int kDigits = 13;
// The three groups: where each starts and its first digit.
struct Group {
    int x, first, count;
};
constexpr Group kGroups[3] = {{1, 0, 1}, {40, 1, 6}, {130, 7, 6}};

QFont digitFont() { return layoutFont(QStringLiteral("Arial"), 16); }

// Qt blends text into a grey picture far more slowly than into a colour one: the rows the
// digits take are drawn in colour and put back grey (black on white: the channels stay equal).
// The strip is the picture's rows from kStripTop down.
// The baseline of the digits in the strip: their top at kTop. Asked of a painter on a strip,
// whose resolution is the picture's.
int stripBaseline(const QFont &font)
{
    QImage strip(1, 1, QImage::Format_RGB32);
    QPainter p(&strip);
    p.setFont(font);
    return kTop + p.fontMetrics().ascent() - kStripTop;
}

template <typename Paint>
void paintOn(QImage &strip, const QFont &font, int baseline, Paint paint)
{
    QPainter p(&strip);
    p.setFont(font);
    p.setPen(Qt::black);
    paint(p, baseline);
}

QImage colourStrip(const QImage &image)
{
    const int width = image.width(), height = image.height() - kStripTop;
    QImage strip(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar *grey = image.constScanLine(kStripTop + y);
        auto *colour = reinterpret_cast<QRgb *>(strip.scanLine(y));
        for (int x = 0; x < width; ++x) colour[x] = qRgb(grey[x], grey[x], grey[x]);
    }
    return strip;
}

// The strip of a white picture, made without converting grey rows.
QImage whiteStrip()
{
    QImage strip(kBarcodeWidth, kBarcodeHeight - kStripTop, QImage::Format_RGB32);
    strip.fill(qRgb(255, 255, 255));
    return strip;
}

void putBackGrey(const QImage &strip, QImage &image)
{
    const int width = strip.width(), height = strip.height();
    for (int y = 0; y < height; ++y) {
        const auto *colour = reinterpret_cast<const QRgb *>(strip.constScanLine(y));
        uchar *grey = image.scanLine(kStripTop + y);
        for (int x = 0; x < width; ++x) grey[x] = uchar(qGreen(colour[x]));
    }
}

void paintCode(QPainter &p, int baseline, const QString &digits)
{
    for (const Group &g : kGroups) p.drawText(QPoint(g.x, baseline), digits.mid(g.first, g.count));
}

// One digit at one place: the grey it leaves on white, in its bounding box.
struct Stamp {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uchar> grey;
};

void drawText(QImage &image, const QFont &font, const QString &digits)
{
    QImage strip = colourStrip(image);
    paintOn(strip, font, stripBaseline(font), [&](QPainter &p, int baseline) { paintCode(p, baseline, digits); });
    putBackGrey(strip, image);
}

// Black blended over grey d with cover a (0..255), as the raster engine rounds it.
inline uchar darkened(uint d, uint a)
{
    const uint t = d * (255 - a);
    return uchar((t + (t >> 8) + 0x80) >> 8);
}

class Stamps {
public:
    Stamps() { m_ok = make() && proved(); }
    bool ok() const { return m_ok; }
    // Each place in the text engine's order, its glyph's cover blended with black over what is
    // there: where two neighbours' edges share a pixel, the second darkens the first's grey.
    void apply(QImage &image, const QString &digits) const
    {
        uchar *bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (int k = 0; k < kDigits; ++k) {
            const Stamp &s = m_stamps[k][digits.at(k).unicode() - '0'];
            for (int y = 0; y < s.height; ++y) {
                uchar *row = bits + (s.y + y) * stride + s.x;
                const uchar *from = s.grey.data() + size_t(y) * size_t(s.width);
                for (int x = 0; x < s.width; ++x)
                    if (from[x] != 255) row[x] = darkened(row[x], m_cover[from[x]]);
            }
        }
    }

private:
    // Each digit is drawn alone where the text engine puts it inside its group: digits all
    // have the same advance, so that place does not depend on the digits before it.
    bool make()
    {
        m_font = digitFont();
        m_baseline = stripBaseline(m_font);
        // The cover that leaves each grey on white.
        for (uint a = 0; a < 256; ++a) m_cover[darkened(255, a)] = uchar(a);
        for (int k = 0; k < kDigits; ++k) {
            const Group &g = groupOf(k);
            for (int d = 0; d < 10; ++d) {
                QImage strip = whiteStrip();
                const QString digit(QChar(u'0' + d));
                paintOn(strip, m_font, m_baseline, [&](QPainter &p, int baseline) {
                    const QString before(k - g.first, QChar(u'0' + d));
                    p.drawText(QPointF(g.x + QFontMetricsF(p.font()).horizontalAdvance(before), baseline), digit);
                });
                if (!cut(strip, m_stamps[k][d])) return false;
            }
        }
        // A pixel may take the edges of two neighbouring places, never more: the proof below
        // covers every pair of neighbours, not three places.
        std::vector<int> first(size_t(kBarcodeWidth) * kBarcodeHeight, -1), last(first.size(), -1);
        for (int k = 0; k < kDigits; ++k)
            for (const Stamp &s : m_stamps[k])
                for (int y = 0; y < s.height; ++y)
                    for (int x = 0; x < s.width; ++x) {
                        if (s.grey[size_t(y) * size_t(s.width) + size_t(x)] == 255) continue;
                        const size_t at = size_t(s.y + y) * kBarcodeWidth + size_t(s.x + x);
                        if (first[at] < 0) first[at] = k;
                        last[at] = k;
                        if (last[at] - first[at] > 1) return false;
                    }
        return true;
    }
    static const Group &groupOf(int k)
    {
        return k == 0 ? kGroups[0] : (k < 7 ? kGroups[1] : kGroups[2]);
    }
    // The box of what a digit drew on the white strip, as grey rows of the picture.
    static bool cut(const QImage &strip, Stamp &s)
    {
        const int width = strip.width(), height = strip.height();
        int left = width, right = -1, top = height, bottom = -1;
        for (int y = 0; y < height; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(strip.constScanLine(y));
            for (int x = 0; x < width; ++x)
                if (qGreen(row[x]) != 255) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        if (right < 0) return false; // a digit that draws nothing: something is wrong with the font
        s.x = left;
        s.y = kStripTop + top;
        s.width = right - left + 1;
        s.height = bottom - top + 1;
        s.grey.resize(size_t(s.width) * size_t(s.height));
        for (int y = 0; y < s.height; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(strip.constScanLine(top + y)) + left;
            for (int x = 0; x < s.width; ++x) s.grey[size_t(y) * size_t(s.width) + size_t(x)] = uchar(qGreen(row[x]));
        }
        return true;
    }
    // Stamped against the text engine's drawing of codes whose neighbouring places hold every
    // pair of digits, on white and over black columns: a pixel takes at most two neighbours'
    // glyphs and each pixel blends on its own, so these cover every code.
    bool proved() const
    {
        for (int d = 0; d < 10; ++d)
            for (int e = 0; e < 10; ++e) {
                QString digits;
                for (int k = 0; k < kDigits; ++k) digits += QChar(u'0' + (k % 2 ? e : d));
                // Black under black text stays black: shown once per digit.
                for (int pass = 0; pass < (d == e ? 2 : 1); ++pass) {
                    const bool striped = pass == 1;
                    const int firstBlack = (d + e) % 3;
                    // The text engine draws on the colour strip the grey rows would give (white,
                    // or white with black columns); the stamps go on the grey picture.
                    QImage drawn = whiteStrip();
                    QImage stamped(kBarcodeWidth, kBarcodeHeight, QImage::Format_Grayscale8);
                    stamped.fill(255);
                    const int width = drawn.width(), height = drawn.height();
                    if (striped) {
                        for (int y = 0; y < height; ++y) {
                            auto *colour = reinterpret_cast<QRgb *>(drawn.scanLine(y));
                            uchar *grey = stamped.scanLine(kStripTop + y);
                            for (int x = firstBlack; x < width; x += 3) colour[x] = qRgb(0, 0, 0), grey[x] = 0;
                        }
                    }
                    paintOn(drawn, m_font, m_baseline, [&](QPainter &p, int baseline) { paintCode(p, baseline, digits); });
                    apply(stamped, digits);
                    for (int y = 0; y < height; ++y) {
                        const auto *colour = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
                        const uchar *grey = stamped.constScanLine(kStripTop + y);
                        for (int x = 0; x < width; ++x)
                            if (qGreen(colour[x]) != grey[x]) return false;
                    }
                }
            }
        return true;
    }

    std::array<std::array<Stamp, 10>, kDigits> m_stamps;
    std::array<uchar, 256> m_cover{};
    QFont m_font;
    int m_baseline = 0;
    bool m_ok = false;
};

const Stamps &stamps()
{
    static const Stamps made;
    return made;
}

} // namespace

void drawDigitsWithText(QImage &image, const QString &digits) { drawText(image, digitFont(), digits); }

bool stampsInUse() { return stamps().ok(); }

void drawDigits(QImage &image, const QString &digits)
{
    const bool stampable = image.format() == QImage::Format_Grayscale8 && image.width() == kBarcodeWidth &&
                           image.height() == kBarcodeHeight && digits.size() == kDigits &&
                           std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (stampable && stamps().ok()) stamps().apply(image, digits);
    else drawDigitsWithText(image, digits);
}

} // namespace kerbo::barcode
