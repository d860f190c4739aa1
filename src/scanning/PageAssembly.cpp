/*
 * Decides what a scanner's frame bytes mean and builds one page from them. checkParameters()
 * refuses formats, depths and sizes this code cannot read, and usableLines() counts the whole
 * lines in what arrived; the device code calls both as well. PageAssembler holds one page: a grey
 * or RGB frame fills it at once, while Red, Green and Blue frames are each written into their own
 * byte of an RGB32 picture. The first failure clears the picture and keeps the reason.
 */
#include "PageAssembly.h"

#include <cstring>

namespace kerbo::scan {

namespace {

// Wider lines than this are not a letter's: QImage could not hold them either.
constexpr int kMaxWidth = 1 << 16;

int channels(Band band) { return band == Band::Rgb ? 3 : 1; }

bool singleColour(Band band) { return band == Band::Red || band == Band::Green || band == Band::Blue; }

// Sample `index` of a line (pixel × channels + channel) as 0…255. At depth 1 a set bit is full
// intensity of a colour band, and black in a grey frame, as scanners send line art.
inline int sample(const uchar *line, qint64 index, int depth, bool grey)
{
    switch (depth) {
    case 1: {
        // Bits are read most significant first: index 10 is bit 5 of byte 1.
        const bool set = (line[index >> 3] >> (7 - (index & 7))) & 1;
        return set != grey ? 255 : 0;
    }
    case 8:
        return line[index];
    default: {
        quint16 v;
        // Copied rather than read through a cast, so no 16-bit read is made at an odd address; the
        // high byte is kept, so 0x1234 gives 0x12.
        std::memcpy(&v, line + 2 * index, sizeof v); // the machine's own byte order
        return v >> 8;
    }
    }
}

} // namespace

QString checkParameters(const FrameParameters &p)
{
    if (p.band != Band::Gray && p.band != Band::Rgb && !singleColour(p.band)) return reason::Unsupported;
    if (p.depth != 1 && p.depth != 8 && p.depth != 16) return reason::Unsupported;
    if (p.pixelsPerLine <= 0 || p.bytesPerLine <= 0) return reason::Inconsistent;
    if (p.pixelsPerLine > kMaxWidth) return reason::TooBig;
    const qint64 bits = qint64(p.pixelsPerLine) * channels(p.band) * p.depth;
    // Padding may make a line longer but never shorter: 10 grey pixels at depth 1 need (10 + 7) /
    // 8 = 2 bytes.
    if (qint64(p.bytesPerLine) < (bits + 7) / 8) return reason::Inconsistent;
    if (p.lines >= 0 && qint64(p.lines) * p.pixelsPerLine > kMaxPixels) return reason::TooBig;
    return {};
}

// A partial last line is dropped: 1000 bytes at 300 bytes per line give 3 lines.
qint64 usableLines(const FrameParameters &p, qint64 receivedBytes)
{
    if (p.bytesPerLine <= 0 || p.pixelsPerLine <= 0) return 0;
    qint64 n = receivedBytes / p.bytesPerLine;
    if (p.lines >= 0) n = qMin<qint64>(n, p.lines);
    return qMin<qint64>(n, kMaxPixels / p.pixelsPerLine);
}

bool PageAssembler::fail(const QString &why)
{
    m_error = why;
    m_image = QImage();
    m_complete = false;
    return false;
}

bool PageAssembler::addFrame(const FrameParameters &p, const QByteArray &data)
{
    // A finished or failed page refuses every later frame, so each page needs a new assembler.
    if (!m_error.isEmpty() || m_complete) return fail(reason::Inconsistent);
    if (const QString why = checkParameters(p); !why.isEmpty()) return fail(why);
    const int width = p.pixelsPerLine;
    // This fits in an int, because usableLines caps it at kMaxPixels divided by the width.
    const int height = int(usableLines(p, data.size()));
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());

    if (!singleColour(p.band)) {
        // A grey or RGB frame that arrives after colour bands cannot belong to the same page.
        if (m_bandsSeen) return fail(reason::Inconsistent);
        if (height == 0) return fail(reason::Empty);
        const bool grey = p.band == Band::Gray;
        m_image = QImage(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        if (m_image.isNull()) return fail(reason::TooBig);
        for (int y = 0; y < height; ++y) {
            const uchar *line = bytes + qint64(y) * p.bytesPerLine;
            if (grey) {
                uchar *out = m_image.scanLine(y);
                for (int x = 0; x < width; ++x) out[x] = uchar(sample(line, x, p.depth, true));
            } else {
                auto *out = reinterpret_cast<QRgb *>(m_image.scanLine(y));
                for (int x = 0; x < width; ++x)
                    out[x] = qRgb(sample(line, 3 * qint64(x), p.depth, false), sample(line, 3 * qint64(x) + 1, p.depth, false),
                                  sample(line, 3 * qint64(x) + 2, p.depth, false));
            }
        }
        m_complete = true;
        return true;
    }

    const int channel = p.band == Band::Red ? 0 : p.band == Band::Green ? 1 : 2;
    if (m_bandsSeen & (1 << channel)) return fail(reason::Inconsistent);
    if (!m_bandsSeen) {
        if (height == 0) return fail(reason::Empty);
        m_image = QImage(width, height, QImage::Format_RGB32);
        if (m_image.isNull()) return fail(reason::TooBig);
        // Bands not yet received stay black.
        m_image.fill(qRgb(0, 0, 0));
    } else if (width != m_image.width()) {
        return fail(reason::Inconsistent);
    }
    // A band shorter than the first leaves the rest of its colour dark; a longer one is cut.
    const int lines = qMin(height, m_image.height());
    // Red goes to bits 16–23 of the QRgb, green to bits 8–15 and blue to bits 0–7.
    const int shift = 16 - 8 * channel;
    for (int y = 0; y < lines; ++y) {
        const uchar *line = bytes + qint64(y) * p.bytesPerLine;
        auto *out = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = (out[x] & ~(0xffu << shift)) | (uint(sample(line, x, p.depth, false)) << shift);
    }
    m_bandsSeen |= 1 << channel;
    // A band marked last ends the page even with fewer than three bands, and the missing colours
    // stay black.
    m_complete = m_bandsSeen == 0b111 || p.lastFrame;
    return true;
}

} // namespace kerbo::scan
