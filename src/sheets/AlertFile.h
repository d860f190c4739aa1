#pragma once
// The alert files that the alert window writes and the alert companion reads: one file per day
// in the working folder, named ddMMyyyy.txt, holding pairs of lines (the alert message, then
// the product name), Windows-1252 with CRLF. Qt Core only: the companion is built from it too.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kerbo::alert {

struct Alert {
    QString message; // "Dans 3 jour(s) à Leclerc", "Aujourd'hui 05/03/2007 à Leclerc"
    QString product;
};

// A day's file is a few hundred bytes; anything this large is not one.
constexpr qint64 kMaxFileSize = 256 * 1024;

// 05032007.txt for 5 March 2007, whatever the locale.
QString fileName(const QDate &alertDate);
// A line break inside a text would split a pair in the file: it becomes a blank.
QString oneLine(QString text);
// Appends each line with CRLF, creating the file when needed. The file is replaced whole and
// atomically, so a failed write leaves it as it was; a last line without its line end gets one
// first. False on failure, with the system's reason in `error`.
bool appendLines(const QString &path, const QStringList &lines, QString *error = nullptr);
// The alerts of a file's bytes, in the order written. False, with the reason in French, when
// the bytes are not an alert file: binary or control bytes, a pair cut in half, a pair
// without its message, more than kMaxFileSize bytes.
bool parse(const QByteArray &bytes, QList<Alert> *alerts, QString *reason = nullptr);

} // namespace kerbo::alert
