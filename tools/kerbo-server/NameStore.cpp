/*
 * Keeps shared product names in one SQLite table. The constructor opens or creates the file and
 * its schema, add stores one row per shared name, and mostGiven picks the name given most often
 * for a product. When opening or the schema fails, the handle is null, every later call returns
 * false or empty, and error() gives the reason.
 */
#include "NameStore.h"

#include <QByteArray>
#include <sqlite3.h>

namespace kerbo::server {

namespace {
void bind(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 is destroyed when
    // bind returns. The byte count is passed, so no terminator is needed.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}
} // namespace

NameStore::NameStore(const QString &path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so the message is read from
        // it before the handle is closed.
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // While another connection holds a lock, calls wait up to two seconds before failing as busy
    // instead of failing at once.
    sqlite3_busy_timeout(m_db, 2000);
    // IF NOT EXISTS keeps the rows of an existing file, and the identif index serves the lookup in
    // mostGiven.
    const char *schema = "CREATE TABLE IF NOT EXISTS noms ("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " identif TEXT NOT NULL, nomproduit TEXT NOT NULL, dateenvoi TEXT, datelimite TEXT,"
                         " dept TEXT, tyoffre TEXT);"
                         "CREATE INDEX IF NOT EXISTS noms_identif ON noms(identif);";
    char *message = nullptr;
    if (sqlite3_exec(m_db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        m_error = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

NameStore::~NameStore()
{
    if (m_db) sqlite3_close(m_db);
}

bool NameStore::add(const SharedName &entry)
{
    if (!m_db) return false;
    sqlite3_stmt *statement = nullptr;
    const char *sql = "INSERT INTO noms (identif, nomproduit, dateenvoi, datelimite, dept, tyoffre) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    bind(statement, 1, entry.identif);
    bind(statement, 2, entry.name);
    bind(statement, 3, entry.sentOn);
    bind(statement, 4, entry.closingOn);
    bind(statement, 5, entry.dept);
    bind(statement, 6, entry.offerKind);
    // Only SQLITE_DONE means the row was inserted; any other step result returns false after the
    // statement is finalized.
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return done;
}

QString NameStore::mostGiven(const QString &identif) const
{
    if (!m_db) return {};
    sqlite3_stmt *statement = nullptr;
    // Rows are grouped by name, most frequent first, and a tie goes to the name with the highest
    // id. For example, rows A, B, A, B with ids 1 to 4 give A and B two rows each, and B wins with
    // id 4.
    const char *sql = "SELECT nomproduit FROM noms WHERE identif = ?1 GROUP BY nomproduit"
                      " ORDER BY COUNT(*) DESC, MAX(id) DESC LIMIT 1";
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) return {};
    bind(statement, 1, identif);
    QString name;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        // The length comes from sqlite3_column_bytes, read after the text as SQLite expects, so
        // the copy does not rely on a terminator.
        name = QString::fromUtf8(text, sqlite3_column_bytes(statement, 0));
    }
    sqlite3_finalize(statement);
    return name;
}

} // namespace kerbo::server
