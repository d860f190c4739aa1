#pragma once
// The text of an offer sheet as the capture holds it, and the small text rules every parser
// shares: lines numbered from 0, a line read beyond the end is empty, a line is read as at
// most 4096 characters, blanks are the characters up to the space (as the old single-byte
// program trimmed them), dates are day/month/year with a sliding century for two-digit years.
#include <QDate>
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

// Splits a text into lines the way a text box does: CR LF, LF or a lone CR ends a line, and a
// final line break does not open an empty last line.
QStringList splitSheetLines(const QString &text);

// Bytes of a sheet file: UTF-8 when they are valid UTF-8, else Windows-1252. Characters that
// the Windows-1252 code page cannot hold become '?', as the program always stored them.
QString decodeSheetBytes(const QByteArray &bytes);

// Blanks are the space and the control characters (everything up to U+0020).
inline bool isBlankChar(QChar c) { return c.unicode() <= 0x20; }
QString trimBlanks(const QString &s);
QString trimLeftBlanks(const QString &s);
QString trimRightBlanks(const QString &s);
// Empty, or made only of blanks and control characters.
bool isBlankLine(const QString &s);

// Blank-line clean-up of the sheet editor: removes every blank line.
void removeBlankLines(QStringList &lines);
// Opening the sheet panel: at most 6 times, drops line 0 while, stripped of its leading
// blanks, it has at most one character.
void dropLeadingStubLines(QStringList &lines);
// The sheet panel gets the focus: at most 6 times, drops line 0 while it has at most one character.
void enterSheetPanel(QStringList &lines);

// Reads a day/month/year date text (blanks around it ignored). A year of one or two digits
// falls in the hundred years that start 50 years before `today`'s year. Null when no date.
QDate readSheetDate(const QString &text, const QDate &today);

// Reads a decimal number written with a comma (blanks around it ignored, an optional sign,
// digits with at most one comma and at least one digit). False when it is no number.
bool readCommaNumber(const QString &text, double *value);

// The decimal text of a number as the program always wrote it: up to 15 significant digits,
// a comma as decimal separator, no trailing zeros, an exponent "E" for huge values only.
QString shortNumberText(double value);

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

} // namespace kerbo
