#include "SheetText.h"

#include "common/Cp1252.h"

#include <algorithm>

namespace kerbo {

QStringList splitSheetLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    const QChar *d = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c != u'\r' && c != u'\n') continue;
        lines << QString(d + start, i - start);
        if (c == u'\r' && i + 1 < n && d[i + 1].unicode() == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines << QString(d + start, n - start);
    return lines;
}

QString decodeSheetBytes(const QByteArray &bytes)
{
    // Composed first, so that a letter followed by a combining accent becomes the accented
    // letter of the code page rather than the letter and a '?'; then the round trip through the
    // code page turns what it cannot hold into '?'.
    QString text = cp1252::decodeGuess(bytes);
    // Nearly every sheet holds only characters the code page has (Latin-1, the euro sign, the
    // curly quotes...): none of them is a combining mark or composes with its neighbour, so
    // they come back from the normalisation and the round trip as they are.
    const bool asIs = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return cp1252::holds(c.unicode()); });
    if (asIs) return text;
    text = text.normalized(QString::NormalizationForm_C);
    return cp1252::decode(cp1252::encode(text));
}

void removeBlankLines(QStringList &lines)
{
    lines.removeIf([](const QString &l) { return isBlankLine(l); });
}

void dropLeadingStubLines(QStringList &lines)
{
    for (int i = 0; i < 6 && !lines.isEmpty() && trimLeftBlanks(lines.first()).size() <= 1; ++i) lines.removeFirst();
}

void enterSheetPanel(QStringList &lines)
{
    for (int i = 0; i < 6 && !lines.isEmpty() && lines.first().size() <= 1; ++i) lines.removeFirst();
}

namespace {

// Digits only, 1 to `maxDigits` of them; -1 otherwise.
int readDigits(QStringView s, int maxDigits)
{
    if (s.isEmpty() || s.size() > maxDigits) return -1;
    int v = 0;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

QDate readSheetDate(const QString &text, const QDate &today)
{
    const QString t = trimBlanks(text);
    const QList<QStringView> parts = QStringView(t).split(QLatin1Char('/'));
    if (parts.size() != 3) return QDate();
    const int day = readDigits(parts[0], 2);
    const int month = readDigits(parts[1], 2);
    int year = readDigits(parts[2], 4);
    if (day < 0 || month < 0 || year < 0) return QDate();
    if (parts[2].size() <= 2) {
        // The hundred years that start fifty years before this year.
        const int first = (today.isValid() ? today.year() : QDate::currentDate().year()) - 50;
        year += (first / 100) * 100;
        if (year < first) year += 100;
    }
    if (year < 1) return QDate();
    const QDate d(year, month, day);
    return d.isValid() ? d : QDate();
}

bool readCommaNumber(const QString &text, double *value)
{
    const QString t = trimBlanks(text);
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) ++i;
    int digits = 0, commas = 0;
    for (qsizetype j = i; j < t.size(); ++j) {
        const QChar c = t.at(j);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++digits;
        else if (c == QLatin1Char(',')) ++commas;
        else return false;
    }
    if (digits == 0 || commas > 1) return false;
    QString ascii = t;
    ascii.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = ascii.toDouble(&ok);
    if (!ok) return false;
    if (value) *value = v;
    return true;
}

QString shortNumberText(double value)
{
    QString s = QString::number(value, 'g', 15);
    qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0 && s.at(e + 1) == QLatin1Char('-')) {
        // A small value stays a plain decimal: cut two places after its comma, an exponent text
        // would read as a large amount ("1,312E-5" gives "1,31").
        const int exponent = s.mid(e + 1).toInt();
        s = QString::number(value, 'f', std::min(14 - exponent, 330));
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        e = -1;
    }
    if (e >= 0) {
        // "1.5e+20" is written "1,5E20".
        QString exponent = s.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(QLatin1Char('+')).remove(QLatin1Char('-'));
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
        s = s.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace kerbo
