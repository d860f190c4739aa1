#pragma once
// A dated product alert: two lines appended to the file of the day the alert companion must
// show them (ddMMyyyy.txt in the working folder, Windows-1252, CRLF). The first line tells
// when and where the offer is, the second names the product.
#include "sheets/AlertFile.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kerbo {

class Workspace;

namespace alert {
constexpr int kMaxDaysBefore = 14;
// "0" to "14", the choices of the days-before box.
QStringList dayChoices();
// "Dans 3 jour(s) à Leclerc" or, on the day itself, "Aujourd'hui 05/03/2007 à Leclerc"; then the
// product name, each made one line.
QStringList messageLines(const QDate &alertDate, int daysBefore, const QString &shops, const QString &product);
// The day the alert is shown: `daysBefore` days ahead of `date`.
QDate alertDate(const QDate &date, int daysBefore);
// fileName(), appendLines(): the file itself, in AlertFile.h.
} // namespace alert

// What the alert window edits: the sheet it was opened on, the chosen date and days before.
class ProductAlert {
public:
    explicit ProductAlert(Workspace &ws);

    // Starts again on the current sheet (its name and shops, empty when they cannot be read),
    // today's date and "0" days before.
    void reset();
    void setDate(const QDate &date) { m_date = date; }
    void setDaysBefore(int days) { m_daysBefore = qBound(0, days, alert::kMaxDaysBefore); }
    void setShops(const QString &shops) { m_shops = shops; }

    QDate date() const { return m_date; }
    int daysBefore() const { return m_daysBefore; }
    QString shops() const { return m_shops; }
    QString product() const { return m_product; }

    QDate alertDate() const { return alert::alertDate(m_date, m_daysBefore); }
    QStringList lines() const { return alert::messageLines(alertDate(), m_daysBefore, m_shops, m_product); }
    QString filePath() const;
    // Appends the two lines to the file of the alert date; false when it could not be written
    // (the window tells the user, the file is untouched).
    bool validate(QString *error = nullptr) const;

private:
    Workspace &m_ws;
    QDate m_date;
    int m_daysBefore = 0;
    QString m_shops;
    QString m_product;
};

} // namespace kerbo
