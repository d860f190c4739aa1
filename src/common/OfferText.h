#pragma once
// The small rules for reading the text of an offer, shared by the capture, the product
// identifier and the barcode drawing: lines numbered from 0 and read as at most 4096
// characters, blanks as the old single-byte program trimmed them (everything up to the space),
// markers found in a line, and the 13-digit barcode written in a line.
#include <QString>
#include <QStringList>

namespace kerbo {

constexpr qsizetype kSheetLineWidth = 4096;

// Line k of the sheet text; empty beyond the end (or before the start), cut to 4096 characters.
inline QString sheetLine(const QStringList &lines, qsizetype k)
{
    if (k < 0 || k >= lines.size()) return QString();
    const QString &l = lines.at(k);
    return l.size() > kSheetLineWidth ? l.left(kSheetLineWidth) : l;
}

// Blanks are the space and the control characters (everything up to U+0020).
inline bool isBlankChar(QChar c) { return c.unicode() <= 0x20; }
QString trimBlanks(const QString &s);
QString trimLeftBlanks(const QString &s);
QString trimRightBlanks(const QString &s);
// Empty, or made only of blanks and control characters.
bool isBlankLine(const QString &s);

// Whether `line` contains `marker` (case-sensitive). The same answer as QString::contains, found
// faster on the short lines of a sheet: the first character is searched with the vectorised
// character scan, the rest compared in place.
inline bool has(QStringView line, QStringView marker)
{
    const qsizetype m = marker.size();
    if (m == 0) return true;
    const qsizetype last = line.size() - m;
    const QChar first = marker.front();
    for (qsizetype from = 0; from <= last;) {
        const qsizetype i = line.indexOf(first, from);
        if (i < 0 || i > last) return false;
        if (line.sliced(i + 1, m - 1) == marker.sliced(1)) return true;
        from = i + 1;
    }
    return false;
}

// Removes the last n characters (all of them when the text is shorter).
inline QString chopped(const QString &s, qsizetype n) { return n >= s.size() ? QString() : s.left(s.size() - n); }
// From character `from` (counted from 0) to the end; empty when the text is shorter.
inline QString fromChar(const QString &s, qsizetype from) { return from >= s.size() ? QString() : s.mid(from); }

inline bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Barcode text that means "no barcode".
inline const QString kNoBarcodeText = QStringLiteral("0000000000000");
// The 13-digit code found in a text, as "d ddd ddd ddd ddd", or "0000000000000".
QString findBarcode(const QString &text);

} // namespace kerbo
