#include "GrayPng.h"

#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kerbo {

namespace {

// CRC-32 of PNG chunks (ISO 3309), eight bytes a step ("slicing by 8"): table k gives the CRC
// of a byte followed by k zero bytes. Tables made once.
quint32 crc32(const char *data, qsizetype size, quint32 crc = 0)
{
    using Tables = std::array<std::array<quint32, 256>, 8>;
    static const Tables tables = [] {
        Tables t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (quint32 n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
        return t;
    }();
    const auto *p = reinterpret_cast<const quint8 *>(data);
    crc = ~crc;
    for (; size >= 8; size -= 8, p += 8) {
        const quint32 low = crc ^ qFromLittleEndian<quint32>(p);
        const quint32 high = qFromLittleEndian<quint32>(p + 4);
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^
              tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
    }
    for (; size > 0; --size, ++p) crc = tables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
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

// Bits of a deflate stream, first bit lowest, into a buffer sized beforehand; written four
// bytes at a time.
class BitWriter {
public:
    explicit BitWriter(char *out) : m_out(out) {}
    void bits(quint32 value, int count) // count <= 16
    {
        m_acc |= quint64(value) << m_count;
        m_count += count;
        if (m_count >= 32) {
            qToLittleEndian(quint32(m_acc), m_out);
            m_out += 4;
            m_acc >>= 32;
            m_count -= 32;
        }
    }
    char *flush()
    {
        for (; m_count > 0; m_count -= 8, m_acc >>= 8) *m_out++ = char(m_acc & 0xFF);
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
constexpr std::array<FixedCode, 288> makeFixedCodes()
{
    std::array<FixedCode, 288> t{};
    for (int s = 0; s < 288; ++s) {
        quint32 code = 0;
        int length = 0;
        if (s < 144) code = 0x30 + s, length = 8;
        else if (s < 256) code = 0x190 + (s - 144), length = 9;
        else if (s < 280) code = s - 256, length = 7;
        else code = 0xC0 + (s - 280), length = 8;
        quint32 reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        t[s] = {quint16(reversed), quint8(length)};
    }
    return t;
}
// Made by the compiler: looked up for every byte of the digits' rows.
constexpr std::array<FixedCode, 288> kFixedCodes = makeFixedCodes();

// Deflate's copy lengths: the first length of each of the 29 length codes, and its extra bits.
constexpr int kLengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                  3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// The length code (0..28) of each copy length 3..258.
const std::array<quint8, 259> &lengthCodes()
{
    static const std::array<quint8, 259> table = [] {
        std::array<quint8, 259> t{};
        for (int length = 3, i = 0; length <= 258; ++length) {
            while (i < 28 && kLengthBase[i + 1] <= length) ++i;
            t[length] = quint8(i);
        }
        return t;
    }();
    return table;
}

// The zlib stream of the filtered rows, as runs of one byte and literals in one block of
// deflate's fixed codes. The filtered rows of a barcode are mostly runs of zeros: this packs
// them as tightly as zlib does, in one pass, with none of its tables to set up per picture.
class Deflater {
public:
    explicit Deflater(qsizetype bytes) : m_out(bytes + bytes / 8 + 16, Qt::Uninitialized), m_w(m_out.data() + 2)
    {
        m_out[0] = '\x78'; // deflate, 32 KB window
        m_out[1] = '\x01'; // fastest
        m_w.bits(1, 1);    // last block
        m_w.bits(1, 2);    // fixed codes
    }
    // r >= 1 bytes `value`: the first as a literal, the others copied from one byte back.
    void run(quint8 value, qsizetype r)
    {
        if (r == 1) {
            lone(value);
            return;
        }
        symbol(value);
        // Adler-32 of the uncompressed bytes, taken run by run: a run of r bytes v after sums
        // a and b gives a + r v and b + r a + v r (r + 1) / 2. Below 2^24 bytes (grayPng's
        // limit) the sums stay under 2^63 and are reduced modulo 65521 once, at the end.
        m_b += quint64(r) * m_a + value * (quint64(r) * quint64(r + 1) / 2);
        m_a += quint64(r) * value;
        for (qsizetype rest = r - 1; rest > 0;) {
            if (rest < 3) { // a copy never leaves fewer than 3 bytes behind it: those would have no code
                symbol(value);
                --rest;
                continue;
            }
            const int length = int(rest > 258 ? (rest - 258 >= 3 ? 258 : rest - 3) : rest);
            copy(length);
            rest -= length;
        }
    }
    void bytes(const quint8 *p, qsizetype n)
    {
        for (qsizetype i = 0; i < n;) {
            const quint8 value = p[i];
            qsizetype j = i + 1; // past the bytes equal to p[i]
            if (j == n || p[j] != value) { // most bytes of the digits' rows stand alone
                lone(value);
                i = j;
                continue;
            }
            while (j + 8 <= n && std::memcmp(p + j, p + j - 1, 8) == 0) j += 8;
            while (j < n && p[j] == value) ++j;
            run(value, j - i);
            i = j;
        }
    }
    QByteArray finish()
    {
        symbol(256); // end of block
        m_out.truncate(m_w.flush() - m_out.constData());
        appendBigEndian(m_out, quint32(((m_b % 65521) << 16) | (m_a % 65521)));
        return std::move(m_out);
    }

private:
    void lone(quint8 value)
    {
        symbol(value);
        m_a += value;
        m_b += m_a;
    }
    void symbol(int s)
    {
        const FixedCode &c = kFixedCodes[s];
        m_w.bits(c.bits, c.length);
    }
    // A copy of `length` (3..258) bytes from one byte back.
    void copy(int length)
    {
        const int i = lengthCodes()[length];
        symbol(257 + i);
        if (kLengthExtra[i]) m_w.bits(quint32(length - kLengthBase[i]), kLengthExtra[i]);
        m_w.bits(0, 5); // distance 1: code 0
    }

    QByteArray m_out;
    BitWriter m_w;
    quint64 m_a = 1, m_b = 0;
};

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
    // Filtered rows: a filter byte, then the row (row 0 as it is, the others minus the row
    // above). A row equal to the one above, most rows of a barcode, is a run of zeros.
    Deflater deflater(qsizetype(height) * (width + 1));
    std::vector<quint8> filtered(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        const uchar *row = image.constScanLine(y);
        if (y == 0) {
            deflater.run(0, 1); // None
            deflater.bytes(row, width);
            continue;
        }
        const uchar *above = image.constScanLine(y - 1);
        deflater.run(2, 1); // Up
        if (std::memcmp(row, above, size_t(width)) == 0) {
            deflater.run(0, width);
        } else {
            upFilter(filtered.data(), row, above, width);
            deflater.bytes(filtered.data(), width);
        }
    }
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    header.append("\x08\x00\x00\x00\x00", 5); // 8 bits, grey, deflate, adaptive filters, no interlace

    const QByteArray data = deflater.finish();
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace kerbo
