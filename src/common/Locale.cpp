/*
 * Fixed French conventions: one shared French locale without digit grouping, dates written
 * dd/MM/yyyy and read in three forms, and amounts written with a comma but read with a comma or a
 * dot.
 */
#include "Locale.h"

namespace kerbo {

const QLocale &frenchLocale()
{
    static const QLocale fr = [] {
        QLocale l(QLocale::French, QLocale::France);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return fr;
}

void useFrenchLocale()
{
    QLocale::setDefault(frenchLocale());
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            // Two-digit years come back in the 1900s, and those below 1950 move a century on:
            // 12/03/05 gives 1905, then 2005, while 12/03/75 stays 1975.
            if (QLatin1String(f) == QLatin1String("dd/MM/yy") && d.year() < 1950) d = d.addYears(100);
            return d;
        }
    }
    return QDate();
}

QString formatMoney(double euros)
{
    return frenchLocale().toString(euros, 'f', 2);
}

double parseMoney(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.remove(QChar(0x20AC)).remove(QChar(' ')).remove(QChar(0xA0));
    t.replace(QChar(','), QChar('.'));
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok) *ok = good;
    return good ? v : 0.0;
}

} // namespace kerbo
