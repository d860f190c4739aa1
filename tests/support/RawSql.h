#pragma once
// A statement run on a table's file behind the program's back, the way another program (or a
// damaged disk) would change it: triggers that refuse a write, rows the program did not make.
#include <QFile>
#include <QString>
#include <sqlite3.h>

namespace kerbo::test {

// True when the file opened and the statement ran.
inline bool execSql(const QString &file, const char *statement)
{
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace kerbo::test
