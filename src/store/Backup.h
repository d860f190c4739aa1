#pragma once
// Copies of the tables folder: the exit backup into <BackupDir>/sauvetables, the roll-back
// from tables2, and the recursive delete they use.
#include <QList>
#include <QString>
#include <functional>

namespace kerbo {

// Recursive delete of a folder; symbolic links are removed, never followed. Failures are silent.
void deleteTree(const QString &folder);

// (files copied so far, files in all)
using Progress = std::function<void(int, int)>;

// A file saved beside the tables: its path, and its name in the backup folder.
struct BackupExtra {
    QString path;
    QString name;
};

// Copies every file of `tablesDir` into `<backupDir>/sauvetables`, and each of `extras` that
// exists under its backup name. The new copy is built beside the previous one and swapped in
// only when complete, so a failure part-way keeps the previous backup whole. Returns an empty
// text on success, else a French message.
QString backUpTables(const QString &tablesDir, const QString &backupDir, const Progress &progress = {},
                         const QList<BackupExtra> &extras = {});

// A backup swap cut short (the program killed between moving the previous backup aside and
// moving the new one in) leaves no `sauvetables`: the previous backup, whole, is put back.
// Run at start, before anything may back up or restore.
void recoverInterruptedBackup(const QString &backupDir);

// Discards the run's changes when a snapshot folder tables2 exists beside tables: tables
// becomes tables3, tables2 becomes tables, tables3 is deleted. Nothing happens without
// tables2; if the second rename fails, tables3 is renamed back so no table is lost.
void rollBackTables(const QString &workDir);

// Copies one file over another through a temporary file and a rename, so the target is never
// left half written. Returns false when the copy failed (the target is then untouched).
bool replaceFile(const QString &from, const QString &to);

} // namespace kerbo
