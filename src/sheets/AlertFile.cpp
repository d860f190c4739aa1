/*
 * Reads and writes the daily alert files. fileName and oneLine shape what goes in, and appendLines
 * reads the existing bytes, adds the new lines as Windows-1252 with CRLF, and replaces the file
 * whole. parse does the reverse: it checks the size and bytes, then splits the lines into
 * message/product pairs.
 */
#include "AlertFile.h"

#include "common/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kerbo::alert {

QString fileName(const QDate &alertDate)
{
    return alertDate.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
}

QString oneLine(QString text)
{
    // CRLF is replaced first, so a Windows break gives one blank: "a\r\nb" becomes "a b", not "a
    // b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

bool appendLines(const QString &path, const QStringList &lines, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error) *error = reason;
        return false;
    };
    QByteArray bytes;
    QFile existing(path);
    // A missing file leaves bytes empty, and the save below creates it.
    if (QFileInfo::exists(path)) {
        if (QFileInfo(path).isDir()) return fail(QStringLiteral("Is a directory"));
        if (!existing.open(QIODevice::ReadOnly)) return fail(existing.errorString());
        bytes = existing.readAll();
        if (existing.error() != QFileDevice::NoError) return fail(existing.errorString());
        existing.close();
        // "abc" becomes "abc\r\n" before the new lines, so the first of them does not join it; an
        // empty file gets nothing.
        if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += "\r\n";
    }
    for (const QString &line : lines) bytes += cp1252::encode(oneLine(line)) + "\r\n";
    // The whole file is written aside and put in place at once: the companion never reads half
    // an alert, and a full disk leaves the earlier alerts as they were.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
    if (out.write(bytes) != bytes.size()) {
        // The reason is taken before cancelWriting, which discards the temporary copy and leaves
        // the file untouched.
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(reason);
    }
    if (!out.commit()) return fail(out.errorString());
    return true;
}

bool parse(const QByteArray &bytes, QList<Alert> *alerts, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason) *reason = why;
        return false;
    };
    // The size is checked before anything is copied or scanned.
    if (bytes.size() > kMaxFileSize) return fail(QStringLiteral("fichier trop gros pour un fichier d'alertes"));
    QByteArray text = bytes;
    // After this step, a file with bare LF line ends parses too. Any CR left is stray and fails
    // the check below.
    text.replace("\r\n", "\n");
    for (const char c : std::as_const(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\n' && c != '\t') return fail(QStringLiteral("contenu binaire, pas un fichier d'alertes"));
    }
    QList<QByteArray> lines = text.split('\n');
    // The last line ends with its line break; a file written by hand may lack it.
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    if (lines.size() % 2 != 0) return fail(QStringLiteral("alerte incomplète (nombre de lignes impair)"));
    QList<Alert> out;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        Alert a{cp1252::decode(lines[i]), cp1252::decode(lines[i + 1])};
        // The number given is the one-based line of the message. An empty product is accepted.
        if (a.message.trimmed().isEmpty()) return fail(QStringLiteral("alerte sans message à la ligne %1").arg(i + 1));
        out << a;
    }
    // On failure, the caller's list is left as it was.
    if (alerts) *alerts = out;
    return true;
}

} // namespace kerbo::alert
