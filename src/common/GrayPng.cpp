#include "GrayPng.h"

#include <QImage>
#include <QtEndian>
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

} // namespace

QByteArray grayPng(const QImage &image)
{
    if (image.format() != QImage::Format_Grayscale8 || image.isNull()) return {};
    const int width = image.width(), height = image.height();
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
            for (int x = 0; x < width; ++x) p[x] = char(quint8(row[x] - above[x]));
        }
        p += width;
    }
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    header.append("\x08\x00\x00\x00\x00", 5); // 8 bits, grey, deflate, adaptive filters, no interlace

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    // qCompress writes a zlib stream after four bytes of length of its own.
    // The fastest level: the filtered rows are mostly runs of zeros, which it packs as well.
    appendChunk(png, "IDAT", qCompress(raw, 1).mid(4));
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace kerbo
