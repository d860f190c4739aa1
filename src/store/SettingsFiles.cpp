/*
 * Reads and writes small line-based settings files under the working folder, in Windows-1252 with
 * CRLF endings. Every path goes through resolve, which matches each name ignoring case when the
 * exact one is absent. read yields nothing for a missing file; readWithDefault then writes the
 * defaults, while readOrLeave only returns blank lines.
 */
#include "SettingsFiles.h"

#include "common/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kerbo {

QString SettingsFiles::resolve(const QString &relative) const
{
    const QStringList parts = QDir::fromNativeSeparators(relative).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = m_workDir;
    for (const QString &part : parts) {
        QString chosen = part;
        const QDir dir(path);
        // When no entry matches, the name is kept as given, so a file about to be written gets it.
        // For example, Params/Opt.txt resolves to params/opt.txt when the disk holds those names.
        if (!QFileInfo::exists(dir.filePath(part))) {
            // Folder listings are small (params holds a few dozen files).
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString &e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    chosen = e;
                    break;
                }
        }
        path = dir.filePath(chosen);
    }
    return path;
}

std::optional<QStringList> SettingsFiles::read(const QString &relative) const
{
    QFile f(resolve(relative));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // Settings are one-liners; a huge file is damaged, read its start only.
    const QByteArray bytes = f.read(1 << 20);
    QString text = cp1252::decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops the empty piece after a final line break, so "a\r\nb\r\n" gives two lines and an empty
    // file gives none.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QStringList SettingsFiles::readWithDefault(const QString &relative, const QStringList &defaults) const
{
    if (auto lines = read(relative)) return *lines;
    // The write's result is ignored; the defaults are returned either way.
    write(relative, defaults);
    return defaults;
}

QStringList SettingsFiles::readOrLeave(const QString &relative, int lines) const
{
    if (auto read_ = read(relative)) return *read_;
    QStringList empty;
    for (int i = 0; i < lines; ++i) empty << QString();
    return empty;
}

int SettingsFiles::number(const QStringList &lines, int n, bool *ok)
{
    bool good = false;
    const int v = line(lines, n).trimmed().toInt(&good);
    if (ok) *ok = good;
    return good ? v : 0;
}

bool SettingsFiles::write(const QString &relative, const QStringList &lines) const
{
    const QString path = resolve(relative);
    // No folder is created. QSaveFile writes beside the target and replaces it only on commit, so
    // a failed write leaves the old file in place.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray bytes;
    for (const QString &l : lines) bytes += cp1252::encode(l) + "\r\n";
    f.write(bytes);
    return f.commit();
}

} // namespace kerbo
