/*
 * Converts between Windows-1252 bytes and QString using one 32-entry table for bytes 0x80..0x9F;
 * every other byte maps to the code point of the same value. decode and encode read that table in
 * opposite directions, holdsBeyondAscii applies the same rule encode uses, and decodeGuess tries
 * UTF-8 before falling back to decode.
 */
#include "Cp1252.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace kerbo::cp1252 {
namespace {
// 0x80..0x9F; zero marks the five bytes the code page leaves undefined (kept as C1 controls).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QString decode(const QByteArray &bytes)
{
    // One byte always gives one UTF-16 unit, so the output has exactly as many characters as the
    // input has bytes.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (unsigned char c : bytes) {
        if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0) *d++ = QChar(kHigh[c - 0x80]);
        else *d++ = QChar(char16_t(c));
    }
    return out;
}

bool holdsBeyondAscii(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return true;
    if (u <= 0x9F) return kHigh[u - 0x80] == 0; // the five undefined bytes, kept as controls
    // Above 0xFF a character is held only when some byte 0x80..0x9F maps to it in the table.
    return std::find(kHigh.begin(), kHigh.end(), u) != kHigh.end();
}

QByteArray encode(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *o = out.data();
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // These are written as the byte of the same value: ASCII, 0xA0..0xFF and the five
        // undefined positions that decode passes through, so decode then encode gives those bytes
        // back.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0)) {
            *o++ = char(u);
            continue;
        }
        // Otherwise the byte is 0x80 plus the table position, and a character absent from the
        // table becomes '?'.
        const auto at = std::find(kHigh.begin(), kHigh.end(), u);
        *o++ = at == kHigh.end() ? '?' : char(0x80 + (at - kHigh.begin()));
    }
    return out;
}

QString decodeGuess(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError()) return s;
    return decode(bytes);
}
} // namespace kerbo::cp1252
