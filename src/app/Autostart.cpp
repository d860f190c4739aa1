/*
 * Manages an XDG autostart entry for the companion program. It builds the .desktop text, writes it
 * atomically and places it in the user's autostart folder. The entry is first written in the
 * working folder and then moved, with a copy when the rename fails. Removal and the presence check
 * both look only at the copy in the autostart folder.
 */
#include "Autostart.h"

#include "app/Installation.h"
#include "store/Backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kerbo {

namespace {
const QString kLinkName = QStringLiteral("voruvivo.desktop");

// Quoting of the Exec key: the path is one argument whatever characters it holds.
QString execQuoted(const QString &path)
{
    // Shell-style escapes come first, then % becomes %% so the entry's field codes are not
    // expanded; e.g. /x/$y becomes "/x/\$y" once quoted, then "/x/\\$y" after the final replace.
    QString s = path;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('`'), QStringLiteral("\\`"))
        .replace(QLatin1Char('$'), QStringLiteral("\\$"));
    s.replace(QLatin1Char('%'), QStringLiteral("%%"));
    s = QLatin1Char('"') + s + QLatin1Char('"');
    // backslashes are escaped a second time by the desktop-entry string rules
    return s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QString keyValue(QString v)
{
    // Backslashes are doubled first, so the backslash added for each newline is not doubled again.
    return v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}
} // namespace

QString autostartFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("autostart"));
}

bool writeLauncher(const QString &target, const QString &workingFolder, const QString &linkPath)
{
    QString path = linkPath;
    // Case-insensitive check: boot.Desktop is kept as it is, while boot becomes boot.desktop.
    if (!path.toUpper().endsWith(QLatin1String(".DESKTOP"))) path += QStringLiteral(".desktop");
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=voruvivo\nComment=\nExec=%1\nPath=%2\n"
                                         "Terminal=false\nX-GNOME-Autostart-enabled=true\n")
                              .arg(execQuoted(target), keyValue(workingFolder));
    f.write(entry.toUtf8());
    // QSaveFile writes to a temporary file; commit() renames it into place and returns false if
    // writing or renaming failed, leaving any earlier file untouched.
    return f.commit();
}

bool addStartupShortcut(const QString &workDir)
{
    const QString local = QDir(workDir).filePath(kLinkName);
    if (!writeLauncher(companionProgram(workDir, QCoreApplication::applicationDirPath()), workDir, local)) return false;
    const QString folder = autostartFolder();
    QDir().mkpath(folder);
    const QString dest = QDir(folder).filePath(kLinkName);
    // QFile::rename does not overwrite an existing file, so any earlier entry is removed first.
    QFile::remove(dest);
    if (QFile::rename(local, dest)) return true;
    // another file system: copy, then remove the transient one
    const bool ok = replaceFile(local, dest);
    QFile::remove(local);
    return ok;
}

bool removeStartupShortcut()
{
    return QFile::remove(QDir(autostartFolder()).filePath(kLinkName));
}

bool hasStartupShortcut()
{
    return QFileInfo::exists(QDir(autostartFolder()).filePath(kLinkName));
}

} // namespace kerbo
