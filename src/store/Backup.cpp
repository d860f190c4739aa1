/*
 * File-system helpers for the table backups. deleteTree removes a folder without following links.
 * replaceFile swaps a copy of one file in for another. backUpTables builds the new backup in a
 * sibling folder and swaps it in by renames, and recoverInterruptedBackup repairs a swap cut
 * short. rollBackTables puts tables2 in place of tables. Every swap relies on fixed sibling names:
 * sauvetables, sauvetables.nouveau and sauvetables.ancien for backups, and tables, tables2 and
 * tables3 for the roll-back.
 */
#include "Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kerbo {

void deleteTree(const QString &folder)
{
    QFileInfo info(folder);
    // The link test comes before isDir, which follows links; otherwise removeRecursively would
    // empty the folder the link points to.
    if (info.isSymLink()) {
        QFile::remove(folder);
        return;
    }
    if (info.isDir()) QDir(folder).removeRecursively();
}

bool replaceFile(const QString &from, const QString &to)
{
    const QString tmp = to + QStringLiteral(".copie");
    // QFile::copy refuses to overwrite, so a temporary left by an earlier attempt is removed
    // first.
    QFile::remove(tmp);
    if (!QFile::copy(from, tmp)) {
        QFile::remove(tmp);
        return false;
    }
    // The copy keeps the source's permissions, so owner write permission is added; a read-only
    // source still gives a target that can be replaced later.
    QFile::setPermissions(tmp, QFile::permissions(tmp) | QFileDevice::WriteOwner);
    // rename() refuses to overwrite on some platforms: remove the target only once the copy is whole.
    if (QFileInfo::exists(to) && !QFile::remove(to)) {
        QFile::remove(tmp);
        return false;
    }
    return QFile::rename(tmp, to);
}

QString backUpTables(const QString &tablesDir, const QString &backupDir, const Progress &progress,
                         const QList<BackupExtra> &extras)
{
    const QDir base(backupDir);
    const QString target = base.filePath(QStringLiteral("sauvetables"));
    const QString fresh = base.filePath(QStringLiteral("sauvetables.nouveau"));
    const QString old = base.filePath(QStringLiteral("sauvetables.ancien"));
    // A .nouveau folder left by an earlier failed run is removed so the copy starts from an empty
    // folder.
    deleteTree(fresh);
    if (!QDir().mkpath(fresh)) return QStringLiteral("Impossible de créer ") + QDir::toNativeSeparators(fresh);
    QList<BackupExtra> copies;
    // Hidden files are included, and names are sorted so files are copied and counted in a stable
    // order.
    for (const QString &f : QDir(tablesDir).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        copies.append({QDir(tablesDir).filePath(f), f});
    for (const BackupExtra &e : extras)
        if (QFileInfo(e.path).isFile()) copies.append(e);
    int done = 0;
    if (progress) progress(0, int(copies.size()));
    for (const BackupExtra &c : copies) {
        if (!QFile::copy(c.path, QDir(fresh).filePath(c.name))) {
            deleteTree(fresh);
            return QStringLiteral("La sauvegarde a échoué sur le fichier %1 ; la sauvegarde précédente est conservée.").arg(c.name);
        }
        if (progress) progress(++done, int(copies.size()));
    }
    // Any .ancien folder left from before is cleared so that the current backup can be renamed
    // into it.
    deleteTree(old);
    if (QFileInfo::exists(target) && !QDir().rename(target, old)) {
        deleteTree(fresh);
        return QStringLiteral("La sauvegarde a échoué : %1 ne peut pas être remplacé.").arg(QDir::toNativeSeparators(target));
    }
    if (!QDir().rename(fresh, target)) {
        // The previous backup is put back under its own name before giving up.
        QDir().rename(old, target);
        deleteTree(fresh);
        return QStringLiteral("La sauvegarde a échoué : %1 ne peut pas être remplacé.").arg(QDir::toNativeSeparators(target));
    }
    // The old backup is deleted only once the new one is in place.
    deleteTree(old);
    return QString();
}

void recoverInterruptedBackup(const QString &backupDir)
{
    const QDir base(backupDir);
    const QString target = base.filePath(QStringLiteral("sauvetables"));
    const QString old = base.filePath(QStringLiteral("sauvetables.ancien"));
    // Acts only when sauvetables is missing; if both folders exist, .ancien is left for the next
    // backup to delete.
    if (!QFileInfo::exists(target) && QFileInfo(old).isDir()) QDir().rename(old, target);
}

void rollBackTables(const QString &workDir)
{
    const QDir w(workDir);
    const QString tables = w.filePath(QStringLiteral("tables"));
    const QString tables2 = w.filePath(QStringLiteral("tables2"));
    const QString tables3 = w.filePath(QStringLiteral("tables3"));
    if (!QFileInfo(tables2).isDir()) return;
    if (QFileInfo::exists(tables3)) return; // a leftover we must not overwrite: do nothing rather than lose it
    // If tables cannot be moved aside, nothing has changed yet, so stopping here loses nothing.
    if (!QDir().rename(tables, tables3)) return;
    if (!QDir().rename(tables2, tables)) {
        QDir().rename(tables3, tables);
        return;
    }
    deleteTree(tables3);
}

} // namespace kerbo
