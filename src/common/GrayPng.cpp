#include "GrayPng.h"

#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>

namespace kerbo {

namespace {

// CRC-32 of PNG chunks (ISO 3309), table made once.
quint32 crc32(const char *data, qsizetype size, quint32 crc = 0)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (qsizetype i = 0; i < size; ++i) crc = table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void appendBigEndian(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBigEndian(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    appendBigEndian(out, crc32(out.constData() + start, out.size() - start));
}

// Bits of a deflate stream, first bit lowest, into a buffer sized beforehand.
class BitWriter {
public:
    explicit BitWriter(char *out) : m_out(out) {}
    void bits(quint32 value, int count)
    {
        m_acc |= quint64(value) << m_count;
        m_count += count;
        while (m_count >= 8) {
            *m_out++ = char(m_acc & 0xFF);
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    char *flush()
    {
        if (m_count > 0) *m_out++ = char(m_acc & 0xFF);
        m_acc = 0;
        m_count = 0;
        return m_out;
    }

private:
    char *m_out;
    quint64 m_acc = 0;
    int m_count = 0;
};

// Deflate's fixed Huffman codes of the literal and length symbols (0..287), bits reversed as
// they go out first bit lowest.
struct FixedCode {
    quint16 bits;
    quint8 length;
};
const std::array<FixedCode, 288> &fixedCodes()
{
    static const std::array<FixedCode, 288> table = [] {
        std::array<FixedCode, 288> t{};
        for (int s = 0; s < 288; ++s) {
            quint32 code;
            int length;
            if (s < 144) code = 0x30 + s, length = 8;
            else if (s < 256) code = 0x190 + (s - 144), length = 9;
            else if (s < 280) code = s - 256, length = 7;
            else code = 0xC0 + (s - 280), length = 8;
            quint32 reversed = 0;
            for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
            t[s] = {quint16(reversed), quint8(length)};
        }
        return t;
    }();
    return table;
}

void symbol(BitWriter &w, int s)
{
    const FixedCode &c = fixedCodes()[s];
    w.bits(c.bits, c.length);
}

// A copy of `length` (3..258) bytes from one byte back.
void runOf(BitWriter &w, int length)
{
    static const int base[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                  3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int i = 28;
    while (base[i] > length) --i;
    symbol(w, 257 + i);
    if (extra[i]) w.bits(quint32(length - base[i]), extra[i]);
    w.bits(0, 5); // distance 1: code 0
}

// The zlib stream of the filtered rows, as runs of one byte and literals in one block of
// deflate's fixed codes. The filtered rows of a barcode are mostly runs of zeros: this packs
// them as tightly as zlib does, in one pass, with none of its tables to set up per picture.
QByteArray deflated(const QByteArray &raw)
{
    const auto *p = reinterpret_cast<const quint8 *>(raw.constData());
    const qsizetype n = raw.size();
    // At most 9 bits a byte, plus the header, the end and the checksum.
    QByteArray out(n + n / 8 + 16, Qt::Uninitialized);
    out[0] = '\x78'; // deflate, 32 KB window
    out[1] = '\x01'; // fastest
    BitWriter w(out.data() + 2);
    w.bits(1, 1); // last block
    w.bits(1, 2); // fixed codes
    // Adler-32 of the uncompressed bytes, taken run by run: a run of r bytes v after sums a and
    // b gives a + r v and b + r a + v r (r + 1) / 2. Below 2^24 bytes (grayPng's limit) the
    // sums stay under 2^63 and are reduced modulo 65521 once, at the end.
    quint64 a = 1, b = 0;
    for (qsizetype i = 0; i < n;) {
        const quint8 value = p[i];
        symbol(w, value);
        qsizetype j = i + 1; // past the bytes equal to p[i]
        while (j + 8 <= n && std::memcmp(p + j, p + j - 1, 8) == 0) j += 8;
        while (j < n && p[j] == value) ++j;
        const quint64 r = quint64(j - i);
        b += r * a + value * (r * (r + 1) / 2);
        a += r * value;
        qsizetype run = j - i - 1;
        i = j;
        while (run >= 3) {
            // A copy never leaves fewer than 3 bytes behind it: those would have no code.
            const int length = int(run > 258 ? (run - 258 >= 3 ? 258 : run - 3) : run);
            runOf(w, length);
            run -= length;
        }
        for (; run > 0; --run) symbol(w, value);
    }
    symbol(w, 256); // end of block
    out.truncate(w.flush() - out.constData());
    appendBigEndian(out, quint32(((b % 65521) << 16) | (a % 65521)));
    return out;
}

// out = row - above, byte by byte modulo 256, eight bytes at a time (no borrow crosses a byte:
// each byte's top bit is set aside and put back).
void upFilter(quint8 *__restrict out, const quint8 *__restrict row, const quint8 *__restrict above, int width)
{
    constexpr quint64 high = 0x8080808080808080ull;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        quint64 a, b;
        std::memcpy(&a, row + x, 8);
        std::memcpy(&b, above + x, 8);
        const quint64 d = ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
        std::memcpy(out + x, &d, 8);
    }
    for (; x < width; ++x) out[x] = quint8(row[x] - above[x]);
}

} // namespace

QByteArray grayPng(const QImage &image)
{
    if (image.format() != QImage::Format_Grayscale8 || image.isNull()) return {};
    const int width = image.width(), height = image.height();
    if (qint64(width + 1) * height >= (qint64(1) << 24)) return {}; // no barcode; Qt writes it
    // Filtered rows: a filter byte, then the row (row 0 as it is, the others minus the row above).
    QByteArray raw(qsizetype(height) * (width + 1), Qt::Uninitialized);
    char *p = raw.data();
    for (int y = 0; y < height; ++y) {
        const uchar *row = image.constScanLine(y);
        if (y == 0) {
            *p++ = 0; // None
            std::memcpy(p, row, size_t(width));
        } else {
            const uchar *above = image.constScanLine(y - 1);
            *p++ = 2; // Up
            upFilter(reinterpret_cast<quint8 *>(p), row, above, width);
        }
        p += width;
    }
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    header.append("\x08\x00\x00\x00\x00", 5); // 8 bits, grey, deflate, adaptive filters, no interlace

    const QByteArray data = deflated(raw);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace kerbo
