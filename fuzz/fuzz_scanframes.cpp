// Frames as a scanner sends them: announced parameters and bytes, any of them wrong, made into a
// page. The input is up to three frames, each an 11-byte header (kind, depth, pixels per line,
// bytes per line, lines, last-frame flag, data length; numbers little-endian) and its data.
#include "FuzzSupport.h"
#include "scanning/PageAssembly.h"

#include <QtEndian>

using namespace kerbo;
using namespace kerbo::scan;

namespace {
struct Reader {
    const uint8_t *data;
    size_t size, at = 0;
    bool has(size_t n) const { return size - at >= n; }
    uint8_t byte() { return data[at++]; }
    quint16 word()
    {
        const quint16 v = qFromLittleEndian<quint16>(data + at);
        at += 2;
        return v;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    Reader in{data, size};
    if (!in.has(1)) return 0;
    const int frames = in.byte() % 3 + 1;
    PageAssembler page;
    int firstWidth = -1;
    qint64 firstLines = -1;
    bool accepted = true;
    for (int i = 0; i < frames && in.has(11) && accepted; ++i) {
        FrameParameters p;
        p.band = Band(in.byte() % 6); // 5: a kind the reader does not know
        const uint8_t depth = in.byte();
        p.depth = depth < 192 ? (depth % 3 == 0 ? 1 : depth % 3 == 1 ? 8 : 16) : depth - 192;
        p.pixelsPerLine = in.word();
        p.bytesPerLine = in.word();
        p.lines = qint16(in.word());
        p.lastFrame = in.byte() & 1;
        const size_t announced = in.word();
        const size_t length = qMin<size_t>(announced, size - in.at);
        const QByteArray bytes = fuzz::bytes(data + in.at, length);
        in.at += length;
        const bool wasComplete = page.complete();
        const qint64 lines = usableLines(p, bytes.size());
        fuzz::require(lines >= 0 && (p.bytesPerLine <= 0 || lines * p.bytesPerLine <= bytes.size()), "lines come from the bytes");
        accepted = page.addFrame(p, bytes);
        fuzz::require(!(wasComplete && accepted), "nothing is added to a complete page");
        if (accepted && firstWidth < 0) {
            firstWidth = p.pixelsPerLine;
            firstLines = lines;
        }
    }
    const QImage image = page.image();
    if (!accepted) {
        fuzz::require(image.isNull() && !page.error().isEmpty(), "a refused frame leaves no picture, and says why");
        return 0;
    }
    if (page.complete()) {
        fuzz::require(!image.isNull(), "a complete page has its picture");
        fuzz::require(image.width() == firstWidth && image.height() == firstLines, "the first frame sizes the page");
        fuzz::require(qint64(image.width()) * image.height() <= kMaxPixels, "never bigger than allowed");
    } else {
        fuzz::require(image.isNull(), "no picture before the page is complete");
    }
    return 0;
}
