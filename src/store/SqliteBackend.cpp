// Native tables: one SQLite database file per table, holding one table named as the program's
// table, its columns named and ordered as its fields. See docs/storage.md.
#include "CaseFold.h"
#include "KnownFolds.h"
#include "StoreError.h"
#include "TableBackend.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <sqlite3.h>
#include <algorithm>
#include <cstring>

namespace kerbo {
namespace {

// Name of the unique index that create() puts on the key field. describe() takes a field as the
// table's key only when a unique index has exactly this name; every other index, unique or not, is
// read back as an ordinary IndexDef.
const char *kKeyIndex = "PRIMARY_KEY";

// Puts any table, field or index name between double quotes, doubling each quote inside it, so a
// name is never read as SQL. For example, a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The inverse of fieldFromDeclared: each type written here must read back as the same FieldType. A
// Text field of width 40 becomes TEXT(40) and reads back as Text of width 40. Memo's bare TEXT has
// no width, so it reads back as Memo. The AutoNumber declaration makes the column the table's
// rowid.
QString declaredType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Text: return QStringLiteral("TEXT(%1)").arg(f.width);
    case FieldType::Memo: return QStringLiteral("TEXT");
    case FieldType::Int: return QStringLiteral("INTEGER");
    case FieldType::AutoNumber: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Money: return QStringLiteral("REAL");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Picture: return QStringLiteral("BLOB");
    }
    // Reached only for a value outside the enumerators handled above.
    return QStringLiteral("TEXT");
}

// Tests run in a fixed order: the rowid flag first, then the prefixes INT, REAL or MONEY, DATE and
// BLOB, then a width in parentheses, and Memo for anything else. For example, "text(30)" is
// uppercased to TEXT(30) and its width 30 is captured, giving Text of width 30. "INTEGER" without
// the flag gives Int, and "VARCHAR" gives Memo.
FieldDef fieldFromDeclared(const QString &name, const QString &declared, bool rowidKey)
{
    const QString t = declared.trimmed().toUpper();
    static const QRegularExpression width(QStringLiteral(R"(\(\s*(\d+)\s*\))"));
    // describe() passes true only for a column declared INTEGER that is part of the primary key,
    // which is the rowid column.
    if (rowidKey) return {name, FieldType::AutoNumber, 0};
    if (t.startsWith(QLatin1String("INT"))) return {name, FieldType::Int, 0};
    if (t.startsWith(QLatin1String("REAL")) || t.startsWith(QLatin1String("MONEY"))) return {name, FieldType::Money, 0};
    if (t.startsWith(QLatin1String("DATE"))) return {name, FieldType::Date, 0};
    if (t.startsWith(QLatin1String("BLOB"))) return {name, FieldType::Picture, 0};
    const auto m = width.match(t);
    if (m.hasMatch()) return {name, FieldType::Text, m.captured(1).toInt()};
    return {name, FieldType::Memo, 0};
}

// The engine's own message, told in French for the failures a user can meet; the SQLite text
// stays for the others (programming errors), where it helps most.
QString engineMessage(sqlite3 *db)
{
    // sqlite3_open_v2 leaves the handle null only when it could not allocate the connection
    // itself.
    if (!db) return QStringLiteral("mémoire insuffisante");
    // The mask keeps the primary result code, so that an extended code, such as a particular kind
    // of I/O error, falls under its primary case.
    switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_NOTADB: return QStringLiteral("ce fichier n'est pas une table");
    case SQLITE_CORRUPT: return QStringLiteral("le fichier de la table est endommagé");
    case SQLITE_CANTOPEN: return QStringLiteral("le fichier ne peut pas être ouvert");
    case SQLITE_READONLY: return QStringLiteral("le fichier est en lecture seule");
    case SQLITE_PERM: return QStringLiteral("accès au fichier refusé");
    case SQLITE_FULL: return QStringLiteral("le disque est plein");
    case SQLITE_IOERR: return QStringLiteral("erreur de lecture ou d'écriture sur le disque");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("la table est verrouillée par un autre programme");
    default: return QString::fromUtf8(sqlite3_errmsg(db));
    }
}

// Picks the binding type from the value itself, for values whose column is not known here: filter
// and query parameters. A Bool binds as the integer 0 or 1. A QString, like any other type not
// listed, binds as text.
FieldType typeOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: return FieldType::Money;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool: return FieldType::Int;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QByteArray: return FieldType::Picture;
    default: return FieldType::Text;
    }
}

class Statement {
public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// One connection to one table file, null while closed. open() connects, then describe() fills the
// fields, key and indexes from the file. Every row statement is built from that description and
// kept in m_cache by its text until close() or addField().
class SqliteBackend : public TableBackend {
public:
    // Touches no file. create() or open() must come before any row call.
    SqliteBackend(QString path, QString table) : m_path(std::move(path)), m_table(std::move(table)) {}
    ~SqliteBackend() override { close(); }

    // Checks only that a regular file is at the path. create() does nothing when it is true, and
    // open() refuses when it is false.
    bool exists() const override { return QFileInfo(m_path).isFile(); }
    void create(const TableSchema &schema) override;
    void drop() override;
    void empty() override;
    void open() override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }

    QList<FieldDef> fields() const override { return m_fields; }
    QString keyField() const override { return m_keyField; }
    QList<IndexDef> indexes() const override { return m_indexes; }

    QVector<qint64> rowIds(const ViewSpec &view) override;
    std::optional<qint64> locate(const ViewSpec &view, int column, const QVariant &value, bool ignoreCase,
                                 bool prefix) override;
    QVariantList readRow(qint64 id) override;
    QVariant readField(qint64 id, int col) override
    {
        // The text comes from rowSql(), so col must be a valid field index. A missing row gives a
        // null QVariant. The reset ends the read so the cached statement is ready for the next
        // call.
        sqlite3_stmt *s = cached(rowSql().readField.at(col));
        sqlite3_bind_int64(s, 1, id);
        const QVariant v = sqlite3_step(s) == SQLITE_ROW ? column(s, 0, m_fields[col].type) : QVariant();
        sqlite3_reset(s);
        return v;
    }
    // Each value is stored as it is bound, already typed by the cursor; the auto number is the
    // row id. An import is spared reading back every sheet it writes.
    QVariantList writtenRow(qint64 id, const QVariantList &values) override
    {
        // A row of another size cannot be trusted, so it is read back from the file instead.
        if (values.size() != m_fields.size()) return readRow(id);
        QVariantList row = values;
        // Stored as int, the same type column() gives an auto number read from the file.
        if (m_autoColumn >= 0) row[m_autoColumn] = int(id);
        return row;
    }
    qint64 insertRow(const QVariantList &values) override;
    void updateRow(qint64 id, const QVariantList &values) override;
    void updateColumns(qint64 id, const QVariantList &values, const QList<int> &columns) override;
    void deleteRow(qint64 id) override;
    std::optional<qint64> findKey(const QVariant &key) override;
    std::optional<int> positionOf(const ViewSpec &view, const QVector<qint64> &ids, qint64 id,
                                  const QVariant &key) override;
    // Savepoints nest: a bulk copy inside a caller's transaction stays one unit with it.
    // Prepared once: an import opens and releases a savepoint on five tables for every sheet.
    void begin() override { run(QStringLiteral("SAVEPOINT kerbo")); }
    // Releasing the outermost savepoint commits. Releasing a nested one merges its changes into
    // the enclosing transaction.
    void commit() override { run(QStringLiteral("RELEASE kerbo")); }
    void rollback() override
    {
        m_folds.forget(); // rows deleted in the savepoint come back
        // Run uncached, with its result ignored, so a rollback never throws. ROLLBACK TO keeps the
        // savepoint open, which is why RELEASE must follow it to end the transaction.
        sqlite3_exec(m_db, "ROLLBACK TO kerbo; RELEASE kerbo", nullptr, nullptr, nullptr);
    }
    void addField(const FieldDef &field) override;
    QList<QVariantList> query(const QString &sql, const QVariantList &params) override;
    QVariantList sums(const ViewSpec &view, const QList<int> &columns) override;

private:
    // Always throws, so callers need no return after it.
    [[noreturn]] void fail(const QString &what) const;
    sqlite3 *connect(int flags) const;
    void exec(const QString &sql);
    void run(const QString &sql); // a cached statement without parameters nor rows
    void describe();
    void dropStaleJournal();
    // Returns a statement prepared once per distinct text, reset and cleared of its bindings. The
    // statement stays owned by m_cache.
    sqlite3_stmt *cached(const QString &sql);
    void bind(sqlite3_stmt *s, int pos, const QVariant &v, FieldType type);
    void bindAny(sqlite3_stmt *s, int pos, const QVariant &v) { bind(s, pos, v, typeOf(v)); }
    QVariant column(sqlite3_stmt *s, int col, FieldType type) const;
    QString whereClause(const ViewSpec &view, QVariantList &params) const;
    QString orderClause(const ViewSpec &view) const;
    void step(sqlite3_stmt *s);
    // False only when the column's folded values are known not to contain the value; a true answer
    // still needs the query.
    bool mayHoldFolded(int column, const QString &value);

    QString m_path, m_table;
    sqlite3 *m_db = nullptr;
    QList<FieldDef> m_fields;
    QString m_keyField;
    QList<IndexDef> m_indexes;
    // Index of the rowid column in m_fields, or -1 when the table has none.
    int m_autoColumn = -1;
    QHash<QString, sqlite3_stmt *> m_cache;
    // Mutable so that the const fail() can clear it.
    mutable KnownFolds m_folds;
    // The texts of the statements of one row, made once per description of the file rather
    // than at each of the thousands of rows an import writes.
    struct RowStatements {
        QString read, insert, insertWithAuto, update, remove;
        QString keyAt, findKey;   // the key of a row, the row of a key
        QStringList names;        // the fields' names, quoted
        QStringList readField;    // one field of a row, by field
    };
    // Cleared by describe(), so the texts always follow the current fields.
    mutable std::optional<RowStatements> m_rowSql;
    const RowStatements &rowSql() const;
};

Statement::Statement(sqlite3 *db, const QString &sql)
{
    // On failure SQLite leaves m_stmt null. The destructor does not run after a throw from the
    // constructor, so nothing is left to finalize.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
        throw StoreError(engineMessage(db));
}

// When a connection is open, its own message is appended, for example "Table Cases : le disque est
// plein". Without one, only the given text is thrown.
void SqliteBackend::fail(const QString &what) const
{
    m_folds.forget(); // an error may have rolled back the whole transaction
    const QString engine = m_db ? engineMessage(m_db) : QString();
    throw StoreError(engine.isEmpty() ? what : QStringLiteral("%1 : %2").arg(what, engine));
}

sqlite3 *SqliteBackend::connect(int flags) const
{
    // SQLite counts the memory it takes under a lock of the whole process, at every
    // allocation: nothing here reads those counts. Said before SQLite starts (refused after,
    // harmlessly).
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(uncounted);
    sqlite3 *db = nullptr;
    // A connection belongs to its table, and a table to one thread: SQLite's own locking of the
    // connection around every call (some 500 per imported sheet) buys nothing here.
    flags |= SQLITE_OPEN_NOMUTEX;
    // SQLite usually returns a handle even when opening fails. Its message is read first, then the
    // handle is closed.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString msg = engineMessage(db);
        sqlite3_close(db);
        throw StoreError(QStringLiteral("Impossible d'ouvrir la table %1 (%2) : %3").arg(m_table, m_path, msg));
    }
    // A lock held by another program is waited on for up to 3000 ms before the call gives
    // SQLITE_BUSY, which engineMessage reports as a locked table.
    sqlite3_busy_timeout(db, 3000);
    // Done on every connection before it is handed out, including the one create() builds aside.
    registerCaseFolding(db);
    return db;
}

void SqliteBackend::exec(const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        sqlite3_free(err);
        const QString msg = engineMessage(m_db);
        throw StoreError(QStringLiteral("Table %1 : %2").arg(m_table, msg));
    }
}

void SqliteBackend::run(const QString &sql)
{
    // Any rows the statement returns are ignored. Only a step error throws.
    sqlite3_stmt *s = cached(sql);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const QString msg = engineMessage(m_db);
        sqlite3_reset(s);
        throw StoreError(QStringLiteral("Table %1 : %2").arg(m_table, msg));
    }
    sqlite3_reset(s);
}

void SqliteBackend::create(const TableSchema &schema)
{
    // A table file that already exists is kept as it is, even if its schema differs from the one
    // given.
    if (exists()) return;
    const QString tmp = m_path + QStringLiteral(".creating");
    // A file left here by an earlier failed creation would otherwise be opened as an existing
    // database.
    QFile::remove(tmp);
    QStringList cols;
    // Columns are written in the schema's order, which describe() later reads back as the field
    // order.
    for (const FieldDef &f : schema.fields) cols << quoted(f.name) + QLatin1Char(' ') + declaredType(f);
    QStringList sql{QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(schema.name), cols.join(QStringLiteral(", ")))};
    if (!schema.keyField.isEmpty())
        sql << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                   .arg(quoted(QLatin1String(kKeyIndex)), quoted(schema.name), quoted(schema.keyField));
    // For example, a case-insensitive, descending index ixNom on Nom gives CREATE INDEX "ixNom" ON
    // "Cases" ("Nom" COLLATE NOCASE DESC). describe() reads the collation and direction back from
    // index_xinfo.
    for (const IndexDef &i : schema.indexes)
        sql << QStringLiteral("CREATE INDEX %1 ON %2 (%3%4%5)")
                   .arg(quoted(i.name), quoted(schema.name), quoted(i.field),
                        i.caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString(),
                        i.descending ? QStringLiteral(" DESC") : QString());
    // Built aside and renamed, so that a failure never leaves half a table under the real name.
    sqlite3 *db = nullptr;
    {
        // A second backend on the temporary path, used only for connect() and exec(). Its
        // destructor closes the connection at the end of the block, before the rename. If a
        // statement throws, the temporary file stays and is removed at the next create().
        SqliteBackend aside(tmp, schema.name);
        db = aside.connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // connect() only returns the handle, while exec() runs on m_db.
        aside.m_db = db;
        aside.exec(QStringLiteral("BEGIN"));
        for (const QString &s : sql) aside.exec(s);
        aside.exec(QStringLiteral("COMMIT"));
    }
    // QFile::rename fails when the destination exists, so a table that appeared meanwhile is not
    // overwritten.
    if (!QFile::rename(tmp, m_path)) {
        QFile::remove(tmp);
        throw StoreError(QStringLiteral("Impossible de créer la table %1 (%2)").arg(schema.name, m_path));
    }
}

void SqliteBackend::drop()
{
    // Closed first so the connection no longer holds the file being removed. A missing file is not
    // an error.
    close();
    if (exists() && !QFile::remove(m_path))
        throw StoreError(QStringLiteral("Impossible de supprimer la table %1 (%2)").arg(m_table, m_path));
    // The journal is removed as a best effort; its result is ignored.
    QFile::remove(m_path + QStringLiteral("-journal"));
}

void SqliteBackend::empty()
{
    // When open, the delete joins any savepoint in progress and the connection stays open.
    if (isOpen()) {
        exec(QStringLiteral("DELETE FROM %1").arg(quoted(m_table)));
        return;
    }
    // Otherwise it is opened only for this delete and closed again, also when the delete throws,
    // so the call leaves the table as closed as it found it.
    open();
    try {
        exec(QStringLiteral("DELETE FROM %1").arg(quoted(m_table)));
    } catch (...) {
        close();
        throw;
    }
    close();
}

void SqliteBackend::open()
{
    // A second call does nothing.
    if (m_db) return;
    if (!exists()) throw StoreError(QStringLiteral("La table %1 n'existe pas (%2)").arg(m_table, m_path));
    m_db = connect(SQLITE_OPEN_READWRITE);
    try {
        // The first read of the file. Any failure, including a missing table, closes the
        // connection so isOpen() stays false, and the error is rethrown with the table's name and
        // path.
        describe();
    } catch (const StoreError &e) {
        close();
        throw StoreError(QStringLiteral("La table %1 est illisible (%2) : %3").arg(m_table, m_path, e.message()));
    }
    dropStaleJournal();
}

void SqliteBackend::dropStaleJournal()
{
    // A program killed before a commit synced its journal leaves one that SQLite does not roll
    // back (nothing of it reached the table) and never removes. The read above has rolled back
    // any hot journal; with the write lock held no other writer can own what is left.
    const QString journal = m_path + QStringLiteral("-journal");
    if (!QFileInfo::exists(journal)) return;
    // If another connection holds a lock, this fails once the busy timeout ends, and the journal
    // is left for a later open.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    QFile::remove(journal);
    // Commits the empty transaction only to release the lock.
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
}

void SqliteBackend::close()
{
    // Statements are finalized before the connection: sqlite3_close refuses, and leaves the
    // connection open, while any of them remains. A second call only clears what is already empty.
    m_folds.forget();
    for (sqlite3_stmt *s : std::as_const(m_cache)) sqlite3_finalize(s);
    m_cache.clear();
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
}

void SqliteBackend::describe()
{
    // Everything is cleared first, so a failure leaves no description of a previous state.
    m_rowSql.reset();
    m_fields.clear();
    m_indexes.clear();
    m_keyField.clear();
    m_autoColumn = -1;
    {
        Statement s(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(m_table)));
        // table_info gives the name in column 1, the declared type in column 2 and the primary key
        // position in column 5.
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 2)));
            // Only a key column declared exactly INTEGER, in any case, is the rowid. For example,
            // "INTEGER PRIMARY KEY AUTOINCREMENT" shows here as INTEGER with pk 1, so it becomes
            // the AutoNumber column.
            const bool pk = sqlite3_column_int(s.get(), 5) != 0 && type.toUpper() == QLatin1String("INTEGER");
            if (pk) m_autoColumn = int(m_fields.size());
            m_fields << fieldFromDeclared(name, type, pk);
        }
    }
    // table_info returns no rows for a table that does not exist, so an empty list means no such
    // table in the file.
    if (m_fields.isEmpty()) throw StoreError(QStringLiteral("aucune table %1 dans ce fichier").arg(m_table));
    // The names and unique flags are gathered first. Each index is then read with its own
    // statement, finalized before the next one is prepared.
    QList<QPair<QString, bool>> list;
    {
        Statement s(m_db, QStringLiteral("PRAGMA index_list(%1)").arg(quoted(m_table)));
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            list << qMakePair(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 1))),
                              sqlite3_column_int(s.get(), 2) != 0);
    }
    for (const auto &[name, unique] : list) {
        Statement s(m_db, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted(name)));
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            // index_xinfo gives the column name in column 2 (NULL for the rowid or an expression),
            // DESC in 3, the collation in 4 and the key flag in 5. Auxiliary columns and unnamed
            // entries are skipped.
            if (sqlite3_column_int(s.get(), 5) == 0 || sqlite3_column_type(s.get(), 2) == SQLITE_NULL) continue;
            const QString field = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 2)));
            const QString coll = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 4)));
            if (unique && name == QLatin1String(kKeyIndex)) {
                m_keyField = field;
            } else {
                m_indexes << IndexDef{name, field, sqlite3_column_int(s.get(), 3) != 0,
                                      coll.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0};
            }
            // Only the first key column is kept, so an index on several fields is described by its
            // first field.
            break;
        }
    }
}

sqlite3_stmt *SqliteBackend::cached(const QString &sql)
{
    // The key is the exact SQL text. A filter's prefix length is written into that text, so each
    // length gets its own entry, and the cache grows until close() or addField().
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        // The reset ends any unfinished step of the last use, and clearing the bindings makes any
        // parameter left unbound read as NULL.
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    sqlite3_stmt *s = nullptr;
    // When preparing fails, fail() throws and nothing is cached.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Table %1").arg(m_table));
    m_cache.insert(sql, s);
    return s;
}

void SqliteBackend::bind(sqlite3_stmt *s, int pos, const QVariant &v, FieldType type)
{
    // A null value binds as NULL whatever the field's type.
    if (v.isNull()) {
        sqlite3_bind_null(s, pos);
        return;
    }
    switch (type) {
    case FieldType::Int:
    case FieldType::AutoNumber: sqlite3_bind_int64(s, pos, v.toLongLong()); break;
    case FieldType::Money: sqlite3_bind_double(s, pos, v.toDouble()); break;
    case FieldType::Date: {
        // Dates are stored as ISO text, yyyy-MM-dd, which sorts in date order. An invalid QDate
        // gives an empty string.
        const QByteArray iso = v.toDate().toString(Qt::ISODate).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array is freed when this
        // block ends.
        sqlite3_bind_text(s, pos, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
        break;
    }
    case FieldType::Picture: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(s, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray u = v.toString().toUtf8();
        sqlite3_bind_text(s, pos, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    }
}

// The reverse of bind(): the field type, not SQLite's storage class, decides the QVariant's type.
// NULL gives an invalid QVariant. Integers are narrowed to int, and text that is not an ISO date
// reads as an invalid QDate.
QVariant SqliteBackend::column(sqlite3_stmt *s, int col, FieldType type) const
{
    const int t = sqlite3_column_type(s, col);
    if (t == SQLITE_NULL) return QVariant();
    switch (type) {
    case FieldType::Int:
    case FieldType::AutoNumber: return int(sqlite3_column_int64(s, col));
    case FieldType::Money: return sqlite3_column_double(s, col);
    case FieldType::Date:
        return QDate::fromString(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, col))),
                                 Qt::ISODate);
    case FieldType::Picture:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(s, col)), sqlite3_column_bytes(s, col));
    default:
        // The byte count is passed, so the text is not cut at an embedded zero.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, col)),
                                 sqlite3_column_bytes(s, col));
    }
}

// Each term becomes one condition, and all are joined with AND. Parameters are appended in the
// order of their ? marks. Field names are matched without regard to case, and an unknown name
// throws.
QString SqliteBackend::whereClause(const ViewSpec &view, QVariantList &params) const
{
    QStringList parts;
    auto columnOf = [this](const QString &name) {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
        throw StoreError(QStringLiteral("Champ '%1' introuvable dans la table %2").arg(name, m_table));
    };
    for (const FilterTerm &t : view.terms) {
        const FieldDef &f = m_fields[columnOf(t.field)];
        QString q = quoted(f.name);
        if (!t.fallbackField.isEmpty())
            q = QStringLiteral("ifnull(%1,%2)").arg(q, quoted(m_fields[columnOf(t.fallbackField)].name));
        const bool text = f.type == FieldType::Text || f.type == FieldType::Memo;
        // In text terms, NULL compares as an empty string. A prefix term compares only the first n
        // characters, where n is the constant's length. For example, the prefix "Dup" on Nom,
        // ignoring case, gives kfold(substr(ifnull("Nom",''),1,3)) = kfold(?).
        if (text) {
            QString lhs = QStringLiteral("ifnull(%1,'')").arg(q);
            QString rhs = QStringLiteral("?");
            if (t.prefix) {
                lhs = QStringLiteral("substr(%1,1,%2)").arg(lhs).arg(t.constant.size());
            }
            if (view.ignoreCase) {
                lhs = QStringLiteral("kfold(%1)").arg(lhs);
                rhs = QStringLiteral("kfold(?)");
            }
            parts << QStringLiteral("%1 %2 %3").arg(lhs, t.op, rhs);
            params << t.constant;
        } else {
            const QVariant c = filterConstant(f, t.constant);
            // A null constant is tested with IS NOT NULL for <>, and with IS NULL for every other
            // operator.
            if (c.isNull()) {
                parts << QStringLiteral("%1 %2").arg(q, t.op == QLatin1String("<>") ? QStringLiteral("IS NOT NULL")
                                                                                      : QStringLiteral("IS NULL"));
                continue;
            }
            parts << QStringLiteral("%1 %2 ?").arg(q, t.op);
            // Dates are bound as ISO text, the form bind() stores, so the comparison runs on that
            // text.
            params << (f.type == FieldType::Date ? QVariant(c.toDate().toString(Qt::ISODate)) : c);
        }
    }
    // An empty string lets callers append the clause unconditionally.
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString SqliteBackend::orderClause(const ViewSpec &view) const
{
    // rowid is always the last sort term, so rows with equal values keep one fixed order.
    // positionOf() relies on this order. An index's case-insensitive order uses the KFOLD
    // collation, not the NOCASE named in the index.
    if (view.order) {
        const IndexDef &i = *view.order;
        return QStringLiteral(" ORDER BY %1%2%3, rowid")
            .arg(quoted(i.field), i.caseInsensitive ? QStringLiteral(" COLLATE KFOLD") : QString(),
                 i.descending ? QStringLiteral(" DESC") : QString());
    }
    // Without an index, the view follows the key field, then rowid, or rowid alone when there is
    // no key.
    if (!m_keyField.isEmpty()) return QStringLiteral(" ORDER BY %1, rowid").arg(quoted(m_keyField));
    return QStringLiteral(" ORDER BY rowid");
}

void SqliteBackend::step(sqlite3_stmt *s)
{
    const int rc = sqlite3_step(s);
    // The reset comes before the result is examined, so the cached statement is ready again even
    // when this throws.
    sqlite3_reset(s);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    // Any constraint result gets the key-violation message, which names m_keyField.
    if (rc == SQLITE_CONSTRAINT)
        throw StoreError(QStringLiteral("Violation de clé : cette valeur de %1 existe déjà dans la table %2.")
                             .arg(m_keyField, m_table));
    fail(QStringLiteral("Table %1").arg(m_table));
}

QVector<qint64> SqliteBackend::rowIds(const ViewSpec &view)
{
    QVariantList params;
    const QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoted(m_table)) + whereClause(view, params) +
                        orderClause(view);
    sqlite3_stmt *s = cached(sql);
    // The parameters were already converted by whereClause, so each one is bound by its own type.
    for (int i = 0; i < params.size(); ++i) bindAny(s, i + 1, params[i]);
    QVector<qint64> ids;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) ids.append(sqlite3_column_int64(s, 0));
    sqlite3_reset(s);
    // A step error ends the loop early. The statement is reset before fail() throws.
    if (rc != SQLITE_DONE) fail(QStringLiteral("Table %1").arg(m_table));
    return ids;
}

// Returns the first row, in the view's order, that meets both the view's filter and the condition
// on the column, or nothing.
std::optional<qint64> SqliteBackend::locate(const ViewSpec &view, int column, const QVariant &value, bool ignoreCase,
                                            bool prefix)
{
    QVariantList params;
    QString where = whereClause(view, params);
    const FieldDef &f = m_fields[column];
    const bool text = f.type == FieldType::Text || f.type == FieldType::Memo;
    QString cond;
    if (text) {
        const QString v = value.toString();
        QString lhs = QStringLiteral("ifnull(%1,'')").arg(quoted(f.name));
        if (prefix) lhs = QStringLiteral("substr(%1,1,%2)").arg(lhs).arg(v.size());
        // An exact match ignoring case asks mayHoldFolded first. When it answers false, nothing is
        // returned without running the query.
        if (ignoreCase && !prefix) {
            if (!mayHoldFolded(column, v)) return std::nullopt;
            cond = QStringLiteral("kmatch(%1, ?)").arg(quoted(f.name)); // a NULL name is '' to it
        }
        else if (ignoreCase) cond = QStringLiteral("kfold(%1) = kfold(?)").arg(lhs);
        // A value that is not empty never matches NULL: compared bare, the field's index is used.
        else if (!prefix && !v.isEmpty()) cond = quoted(f.name) + QStringLiteral(" = ?");
        else cond = lhs + QStringLiteral(" = ?");
        // The value is bound as text for every text condition.
        params << v;
    } else if (value.isNull()) {
        cond = quoted(f.name) + QStringLiteral(" IS NULL");
    } else {
        cond = quoted(f.name) + QStringLiteral(" = ?");
        // Dates are bound as ISO text, the form bind() stores.
        params << (f.type == FieldType::Date ? QVariant(value.toDate().toString(Qt::ISODate)) : value);
    }
    where = where.isEmpty() ? QStringLiteral(" WHERE ") + cond : where + QStringLiteral(" AND ") + cond;
    sqlite3_stmt *s = cached(QStringLiteral("SELECT rowid FROM %1").arg(quoted(m_table)) + where + orderClause(view) +
                             QStringLiteral(" LIMIT 1"));
    for (int i = 0; i < params.size(); ++i) bindAny(s, i + 1, params[i]);
    std::optional<qint64> found;
    // The cached text is the same for every value of one condition shape, so only the bindings
    // change between calls.
    if (sqlite3_step(s) == SQLITE_ROW) found = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    return found;
}

bool SqliteBackend::mayHoldFolded(int column, const QString &value)
{
    // SQLite changes data_version when another connection modifies the file, not for this
    // connection's own writes. The insert and update calls tell m_folds of those writes through
    // noteRow.
    sqlite3_stmt *version = cached(QStringLiteral("PRAGMA data_version"));
    const int rc = sqlite3_step(version);
    const qint64 v = rc == SQLITE_ROW ? sqlite3_column_int64(version, 0) : -1;
    sqlite3_reset(version);
    // When the version cannot be read, true is returned so the query itself decides.
    if (rc != SQLITE_ROW) return true;
    m_folds.check(v);
    if (!m_folds.has(column)) {
        // A column whose values are not yet held is read in full, and each value is folded before
        // being handed to m_folds.
        sqlite3_stmt *s = cached(QStringLiteral("SELECT %1 FROM %2").arg(quoted(m_fields[column].name), quoted(m_table)));
        QSet<QByteArray> folds;
        int step;
        while ((step = sqlite3_step(s)) == SQLITE_ROW)
            folds.insert(foldedUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0)));
        sqlite3_reset(s);
        if (step != SQLITE_DONE) return true; // unread: the table answers
        m_folds.fill(column, std::move(folds));
    }
    return m_folds.mayHold(column, value);
}

// Built at most once per description. For example, with fields Id (auto), Nom and Prix: insert is
// ("Nom","Prix") VALUES (?,?), insertWithAuto is ("Id","Nom","Prix") VALUES (?,?,?), and update is
// SET "Nom" = ?,"Prix" = ? WHERE rowid = ?.
const SqliteBackend::RowStatements &SqliteBackend::rowSql() const
{
    if (m_rowSql) return *m_rowSql;
    RowStatements r;
    const QString table = quoted(m_table);
    for (const FieldDef &f : m_fields) {
        r.names << quoted(f.name);
        r.readField << QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(r.names.last(), table);
    }
    QStringList cols, marks, sets;
    for (int i = 0; i < m_fields.size(); ++i) {
        // The auto column is left out of insert and update, so SQLite assigns it and an update
        // cannot change it.
        if (i == m_autoColumn) continue;
        cols << r.names.at(i);
        marks << QStringLiteral("?");
        sets << r.names.at(i) + QStringLiteral(" = ?");
    }
    r.read = QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table);
    // Without a key field, keyAt and findKey stay empty strings.
    if (!m_keyField.isEmpty()) {
        r.keyAt = QStringLiteral("SELECT %2 FROM %1 WHERE rowid = ?").arg(table, quoted(m_keyField));
        r.findKey = QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ? LIMIT 1").arg(table, quoted(m_keyField));
    }
    r.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (m_autoColumn >= 0) {
        // The name goes back in at its own place. Its mark can go at the end because all marks are
        // identical.
        cols.insert(m_autoColumn, r.names.at(m_autoColumn));
        marks << QStringLiteral("?");
    }
    r.insertWithAuto = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    r.update = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QLatin1Char(',')));
    r.remove = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table);
    m_rowSql = std::move(r);
    return *m_rowSql;
}

QVariantList SqliteBackend::readRow(qint64 id)
{
    // SELECT * returns the columns in table order, which is m_fields' order since both come from
    // the same table. A missing row gives an empty list.
    sqlite3_stmt *s = cached(rowSql().read);
    sqlite3_bind_int64(s, 1, id);
    QVariantList row;
    if (sqlite3_step(s) == SQLITE_ROW) {
        row.reserve(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i) row << column(s, i, m_fields[i].type);
    }
    sqlite3_reset(s);
    return row;
}

qint64 SqliteBackend::insertRow(const QVariantList &values)
{
    // Only a non-null value for the auto column selects the statement that writes it. It is then
    // bound at its place among the fields, matching the column order of insertWithAuto.
    const bool withAuto = m_autoColumn >= 0 && m_autoColumn < values.size() && !values[m_autoColumn].isNull();
    sqlite3_stmt *s = cached(withAuto ? rowSql().insertWithAuto : rowSql().insert);
    int pos = 1;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (i == m_autoColumn && (i >= values.size() || values[i].isNull())) continue;
        // Fields past the end of values bind as NULL.
        bind(s, pos++, i < values.size() ? values[i] : QVariant(), m_fields[i].type);
    }
    step(s);
    m_folds.noteRow(values);
    // The new rowid, which is also the auto column's value when the table has one.
    return sqlite3_last_insert_rowid(m_db);
}

void SqliteBackend::updateRow(qint64 id, const QVariantList &values)
{
    sqlite3_stmt *s = cached(rowSql().update);
    int pos = 1;
    for (int i = 0; i < m_fields.size(); ++i)
        if (i != m_autoColumn) bind(s, pos++, i < values.size() ? values[i] : QVariant(), m_fields[i].type);
    sqlite3_bind_int64(s, pos, id);
    step(s);
    m_folds.noteRow(values);
}

void SqliteBackend::updateColumns(qint64 id, const QVariantList &values, const QList<int> &columns)
{
    // A sheet's number set after its insertion rewrites one field, not the whole row and its
    // pictures.
    const RowStatements &sql = rowSql();
    QString sets;
    for (int c : columns) {
        // The auto column and indexes past the last field are skipped, both here and when binding
        // below, so the marks and the bindings stay in step.
        if (c == m_autoColumn || c >= m_fields.size()) continue;
        if (!sets.isEmpty()) sets += QLatin1Char(',');
        sets += sql.names.at(c) + QStringLiteral(" = ?");
    }
    if (sets.isEmpty()) return;
    // One statement is cached per set of columns.
    sqlite3_stmt *s = cached(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(m_table), sets));
    int pos = 1;
    for (int c : columns)
        if (c != m_autoColumn && c < m_fields.size()) bind(s, pos++, c < values.size() ? values[c] : QVariant(), m_fields[c].type);
    sqlite3_bind_int64(s, pos, id);
    step(s);
    m_folds.noteRow(values);
}

void SqliteBackend::deleteRow(qint64 id)
{
    sqlite3_stmt *s = cached(rowSql().remove);
    sqlite3_bind_int64(s, 1, id);
    step(s);
}

std::optional<qint64> SqliteBackend::findKey(const QVariant &key)
{
    if (m_keyField.isEmpty()) return std::nullopt;
    int col = 0;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name == m_keyField) col = i;
    sqlite3_stmt *s = cached(rowSql().findKey);
    // The key is bound with the key field's type so it compares as the stored values do. For
    // example, "12" given for an Int key binds as the integer 12.
    bind(s, 1, key, m_fields[col].type);
    std::optional<qint64> found;
    if (sqlite3_step(s) == SQLITE_ROW) found = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    return found;
}

std::optional<int> SqliteBackend::positionOf(const ViewSpec &view, const QVector<qint64> &ids, qint64 id,
                                             const QVariant &key)
{
    // The view's order is the rowid's, or the key's: NULL keys first, then the texts as the
    // column compares them (bytes of UTF-8, the shorter first), equal keys by rowid. The place
    // is found by halving, reading the key of one row at each step.
    if (view.order || !view.terms.isEmpty()) return std::nullopt;
    // Without a key, the view's rows are in rowid order, so the place of id in ids is found
    // directly.
    if (m_keyField.isEmpty()) return int(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
    if (key.typeId() != QMetaType::QString) return std::nullopt;
    // Compared as UTF-8 bytes, like the column's default collation.
    const QByteArray wanted = key.toString().toUtf8();
    sqlite3_stmt *s = cached(rowSql().keyAt);
    qsizetype low = 0, high = ids.size();
    // For example, with keys NULL, "AB" and "B" in rows 3, 1 and 2, and "AC" wanted for row 9: mid
    // 1 reads "AB", which is before, so low becomes 2. Mid 2 reads "B", which is after, so high
    // becomes 2, and the answer is 2.
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        sqlite3_bind_int64(s, 1, ids[mid]);
        const int rc = sqlite3_step(s);
        const int type = rc == SQLITE_ROW ? sqlite3_column_type(s, 0) : SQLITE_NULL;
        bool before; // the row at mid comes before the new one
        if (rc != SQLITE_ROW || (type != SQLITE_NULL && type != SQLITE_TEXT)) {
            sqlite3_reset(s);
            return std::nullopt; // a row gone, or a key that is no text: the view is read again
        }
        if (type == SQLITE_NULL) {
            before = true;
        } else {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
            const int size = sqlite3_column_bytes(s, 0);
            const int common = int(std::min<qsizetype>(size, wanted.size()));
            const int c = std::memcmp(text, wanted.constData(), size_t(common));
            // Ties on bytes are broken first by length, shorter first, then by rowid, the same
            // order orderClause() gives.
            before = c < 0 || (c == 0 && (size < wanted.size() || (size == wanted.size() && ids[mid] < id)));
        }
        sqlite3_reset(s);
        if (before) low = mid + 1;
        else high = mid;
    }
    return int(low);
}

void SqliteBackend::addField(const FieldDef &field)
{
    // Every cached text was built for the old fields, SELECT * and the inserts among them, so they
    // are all dropped before the table changes.
    for (sqlite3_stmt *s : std::as_const(m_cache)) sqlite3_finalize(s);
    m_cache.clear();
    m_folds.forget();
    exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(quoted(m_table), quoted(field.name), declaredType(field)));
    // Reads the new field list and clears the row texts, so they are rebuilt with the new field.
    describe();
}

QList<QVariantList> SqliteBackend::query(const QString &sql, const QVariantList &params)
{
    Statement s(m_db, sql);
    // Only read-only statements are accepted. The check comes before any binding or step.
    if (!sqlite3_stmt_readonly(s.get())) throw StoreError(QStringLiteral("Requête refusée : lecture seule"));
    for (int i = 0; i < params.size(); ++i) bindAny(s.get(), i + 1, params[i]);
    QList<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(s.get()); ++c) {
            // Values are typed by SQLite's storage class, not by field types. Integers come back
            // as qint64, where column() gives int, and dates come back as text.
            switch (sqlite3_column_type(s.get(), c)) {
            case SQLITE_NULL: row << QVariant(); break;
            case SQLITE_INTEGER: row << qint64(sqlite3_column_int64(s.get(), c)); break;
            case SQLITE_FLOAT: row << sqlite3_column_double(s.get(), c); break;
            case SQLITE_BLOB: row << column(s.get(), c, FieldType::Picture); break;
            default: row << column(s.get(), c, FieldType::Text);
            }
        }
        rows << row;
    }
    // Rows read before an error are discarded when fail() throws.
    if (rc != SQLITE_DONE) fail(QStringLiteral("Table %1").arg(m_table));
    return rows;
}

QVariantList SqliteBackend::sums(const ViewSpec &view, const QList<int> &columns)
{
    if (columns.isEmpty()) return {};
    QStringList terms;
    // Column indexes must be valid fields.
    for (int c : columns) terms << QStringLiteral("sum(%1)").arg(quoted(m_fields[c].name));
    QVariantList params;
    // The same WHERE clause as the view's row list: the sums cover exactly the rows shown.
    const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(terms.join(QStringLiteral(", ")), quoted(m_table)) +
                        whereClause(view, params);
    sqlite3_stmt *s = cached(sql);
    for (int i = 0; i < params.size(); ++i) bindAny(s, i + 1, params[i]);
    QVariantList out;
    // An aggregate without GROUP BY always gives one row. Its absence means an error.
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        for (int i = 0; i < columns.size(); ++i)
            out << (sqlite3_column_type(s, i) == SQLITE_NULL ? QVariant() : QVariant(sqlite3_column_double(s, i)));
    sqlite3_reset(s);
    if (rc != SQLITE_ROW) fail(QStringLiteral("Table %1").arg(m_table));
    return out;
}

} // namespace

std::unique_ptr<TableBackend> makeSqliteBackend(const QString &path, const QString &tableName)
{
    // Nothing is opened or created here. The caller calls create() or open() before any row call.
    return std::make_unique<SqliteBackend>(path, tableName);
}

} // namespace kerbo
