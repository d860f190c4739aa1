#pragma once
// What every kill test checks after a kill: each table file whole, and the run's settings.
#include <QDir>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace kerbo::test {

// PRAGMA integrity_check of a table file: "ok" when whole.
inline QString integrity(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        result = QStringLiteral("cannot open");
    } else {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

inline QStringList tableFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.db"), QStringLiteral("*.dbf")}, QDir::Files, QDir::Name);
}

// KERBO_CRASH_KILLS, KERBO_CRASH_SEED: a positive number, or the test's default.
inline int crashSetting(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace kerbo::test
