/*
 * Blank trimming and barcode spotting for offer text, where a blank is any character up to U+0020;
 * each trimmer hands back the text itself when nothing is cut.
 */
#include "OfferText.h"

namespace kerbo {

QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlankChar(s.at(b))) ++b;
    while (e > b && isBlankChar(s.at(e - 1))) --e;
    return b == 0 && e == s.size() ? s : s.mid(b, e - b);
}

QString trimLeftBlanks(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && isBlankChar(s.at(b))) ++b;
    return b == 0 ? s : s.mid(b);
}

QString trimRightBlanks(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && isBlankChar(s.at(e - 1))) --e;
    return e == s.size() ? s : s.left(e);
}

bool isBlankLine(const QString &s)
{
    for (QChar c : s)
        if (!isBlankChar(c)) return false;
    return true;
}

QString findBarcode(const QString &text)
{
    if (text.size() < 12) return kNoBarcodeText;
    QString digits;
    digits.reserve(13);
    // gap counts the non-digits since the last digit: up to two may separate digits, so "3
    // 017-620" keeps its digits, but a third one starts the code over.
    int gap = 0;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            digits += c;
            gap = 0;
            if (digits.size() == 13) break;
        } else if (++gap > 2) {
            digits.clear();
            gap = 0;
        }
    }
    if (digits.size() != 13) return kNoBarcodeText;
    // Grouped 1-3-3-3-3: 3017620422003 becomes "3 017 620 422 003".
    return digits.left(1) + QLatin1Char(' ') + digits.mid(1, 3) + QLatin1Char(' ') + digits.mid(4, 3) +
           QLatin1Char(' ') + digits.mid(7, 3) + QLatin1Char(' ') + digits.mid(10, 3);
}

} // namespace kerbo
