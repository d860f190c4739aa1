#pragma once
// The program speaks French whatever the system says: dates dd/mm/yyyy, decimal comma.
#include <QDate>
#include <QLocale>
#include <QString>

namespace kerbo {
const QLocale &frenchLocale();
// Makes the French locale the default one of the process.
void useFrenchLocale();
QString formatDate(const QDate &date);       // dd/MM/yyyy, empty for a null date
QDate parseDate(const QString &text);        // dd/MM/yyyy (or d/M/yyyy), null when not a date
QString formatMoney(double euros);           // two decimals, decimal comma, no grouping: "12,50"
// Reads an amount typed with a comma or a dot; ok=false when it is not a number.
double parseMoney(const QString &text, bool *ok = nullptr);
} // namespace kerbo
