// Keyless tables: real dBASE files written with shapelib, text in Windows-1252, so that any
// dBASE reader sees the same rows. Rows are few (links, sentence parts): the view is computed
// in memory.
#include "StoreError.h"
#include "TableBackend.h"
#include "common/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <shapefil.h>

namespace kerbo {
namespace {

// Backend over a single .dbf file. open() sets the shapelib handle, and every row method reads or
// writes through it. m_fields mirrors the file's header as it was read at open.
class DbfBackend : public TableBackend {
public:
    DbfBackend(QString path, QString table) : m_path(std::move(path)), m_table(std::move(table)) {}
    ~DbfBackend() override { close(); }

    bool exists() const override { return QFileInfo(m_path).isFile(); }
    void create(const TableSchema &schema) override
    {
        // Creating a table that already exists keeps the file and its rows.
        if (exists()) return;
        writeEmpty(schema.fields);
    }
    void drop() override
    {
        close();
        if (exists() && !QFile::remove(m_path))
            throw StoreError(QStringLiteral("Impossible de supprimer la table %1 (%2)").arg(m_table, m_path));
    }
    void empty() override
    {
        // The field list comes from the file's header by opening it; the file is then rewritten
        // with no rows and reopened only if it was open before.
        const bool wasOpen = isOpen();
        open();
        const QList<FieldDef> f = m_fields;
        close();
        writeEmpty(f);
        if (wasOpen) open();
    }
    void open() override;
    void close() override
    {
        if (m_h) DBFClose(m_h);
        m_h = nullptr;
    }
    bool isOpen() const override { return m_h != nullptr; }
    QList<FieldDef> fields() const override { return m_fields; }
    QString keyField() const override { return QString(); }
    QList<IndexDef> indexes() const override { return {}; }

    QVector<qint64> rowIds(const ViewSpec &view) override;
    std::optional<qint64> locate(const ViewSpec &view, int column, const QVariant &value, bool ignoreCase,
                                 bool prefix) override;
    QVariantList readRow(qint64 id) override;
    qint64 insertRow(const QVariantList &values) override
    {
        // The record count is the next record number, so writing at that index adds a record after
        // the last.
        const int id = DBFGetRecordCount(m_h);
        writeRow(id, values);
        return id;
    }
    void updateRow(qint64 id, const QVariantList &values) override { writeRow(int(id), values); }
    void deleteRow(qint64 id) override
    {
        // The record is only marked deleted: it stays in the file, keeps its number and is skipped
        // by rowIds.
        if (!DBFMarkRecordDeleted(m_h, int(id), 1)) throw StoreError(QStringLiteral("Table %1 : suppression impossible").arg(m_table));
        DBFUpdateHeader(m_h);
    }
    // There is no key field, so a key look-up never finds a row.
    std::optional<qint64> findKey(const QVariant &) override { return std::nullopt; }
    void addField(const FieldDef &) override
    {
        throw StoreError(QStringLiteral("La table %1 ne peut pas recevoir de nouveau champ").arg(m_table));
    }
    QList<QVariantList> query(const QString &, const QVariantList &) override
    {
        throw StoreError(QStringLiteral("La table %1 ne se lit pas par requête").arg(m_table));
    }

private:
    void writeEmpty(const QList<FieldDef> &fields);
    void writeRow(int id, const QVariantList &values);

    QString m_path, m_table;
    DBFHandle m_h = nullptr;
    QList<FieldDef> m_fields;
};

void DbfBackend::writeEmpty(const QList<FieldDef> &fields)
{
    // The file is built under a temporary name and renamed at the end, so a failure while adding
    // fields never touches m_path.
    const QString tmp = m_path + QStringLiteral(".creating.dbf");
    QFile::remove(tmp);
    // Language driver 0x57: Windows ANSI (code page 1252).
    DBFHandle h = DBFCreateEx(QFile::encodeName(tmp).constData(), "LDID/87");
    if (!h) throw StoreError(QStringLiteral("Impossible de créer la table %1 (%2)").arg(m_table, m_path));
    for (const FieldDef &f : fields) {
        const QByteArray n = f.name.toLatin1();
        int rc = -1;
        switch (f.type) {
        case FieldType::Int:
        // AutoNumber is stored as an 11-digit integer, wide enough for a signed 32-bit value with
        // its sign.
        case FieldType::AutoNumber: rc = DBFAddField(h, n.constData(), FTInteger, 11, 0); break;
        case FieldType::Money: rc = DBFAddField(h, n.constData(), FTDouble, 15, 2); break;
        // Native type D holds eight characters, the yyyyMMdd text that readRow and writeRow use.
        case FieldType::Date: rc = DBFAddNativeFieldType(h, n.constData(), 'D', 8, 0); break;
        // Text width is the field's width, or 254 when it has none, clamped to 1..254: 0 gives
        // 254, 300 gives 254 and 40 stays 40.
        default: rc = DBFAddField(h, n.constData(), FTString, std::clamp(f.width > 0 ? f.width : 254, 1, 254), 0);
        }
        if (rc < 0) {
            DBFClose(h);
            QFile::remove(tmp);
            throw StoreError(QStringLiteral("Impossible de créer la table %1 : champ %2").arg(m_table, f.name));
        }
    }
    DBFClose(h);
    // QFile::rename does not overwrite, so the old file is removed first.
    QFile::remove(m_path);
    if (!QFile::rename(tmp, m_path))
        throw StoreError(QStringLiteral("Impossible de créer la table %1 (%2)").arg(m_table, m_path));
}

void DbfBackend::open()
{
    // Opening an open table keeps the handle it already has.
    if (m_h) return;
    if (!exists()) throw StoreError(QStringLiteral("La table %1 n'existe pas (%2)").arg(m_table, m_path));
    m_h = DBFOpen(QFile::encodeName(m_path).constData(), "rb+");
    if (!m_h) throw StoreError(QStringLiteral("La table %1 est illisible (%2)").arg(m_table, m_path));
    m_fields.clear();
    for (int i = 0; i < DBFGetFieldCount(m_h); ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        const DBFFieldType t = DBFGetFieldInfo(m_h, i, name, &width, &decimals);
        const char native = DBFGetNativeFieldType(m_h, i);
        FieldType ft = FieldType::Text;
        // A native D column is a date; other columns map by shapelib's numeric class to Int or
        // Money, and anything else is Text.
        if (native == 'D') ft = FieldType::Date;
        else if (t == FTInteger) ft = FieldType::Int;
        else if (t == FTDouble) ft = FieldType::Money;
        // Only Text fields keep their width; every other type records 0.
        m_fields << FieldDef{QString::fromLatin1(name), ft, ft == FieldType::Text ? width : 0};
    }
    // A header that counts more records than the file holds (a copy cut short, a damaged file)
    // would send every walk through millions of reads past the end: keep the records that are
    // there; the next write puts the right count in the header.
    if (m_h->nRecordLength > 0) {
        // Example: a 97-byte header, 20-byte records and a 1097-byte file give a body of 1000
        // bytes and 50 records; a header claiming 80 records is cut to 50.
        const qint64 body = QFileInfo(m_path).size() - m_h->nHeaderLength;
        const qint64 present = body > 0 ? body / m_h->nRecordLength : 0;
        if (m_h->nRecords > present) m_h->nRecords = int(present);
    }
}

QVariantList DbfBackend::readRow(qint64 id)
{
    QVariantList row;
    // An id out of range gives an empty list rather than an error.
    if (id < 0 || id >= DBFGetRecordCount(m_h)) return row;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (DBFIsAttributeNULL(m_h, int(id), i)) {
            row << QVariant();
            continue;
        }
        const char *raw = DBFReadStringAttribute(m_h, int(id), i);
        // Each value is read as Windows-1252 text with the padding trimmed, then converted by
        // field type: " 42" as Int gives 42, a malformed number gives 0 and a malformed date an
        // invalid QDate.
        const QString s = cp1252::decode(QByteArray(raw ? raw : "")).trimmed();
        switch (m_fields[i].type) {
        case FieldType::Int: row << s.toInt(); break;
        case FieldType::Money: row << s.toDouble(); break;
        case FieldType::Date: row << QDate::fromString(s, QStringLiteral("yyyyMMdd")); break;
        default: row << s;
        }
    }
    return row;
}

void DbfBackend::writeRow(int id, const QVariantList &values)
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // Fields past the end of the list are written as NULL, and values beyond the field count
        // are ignored.
        const QVariant v = i < values.size() ? values[i] : QVariant();
        int ok;
        if (v.isNull()) {
            ok = DBFWriteNULLAttribute(m_h, id, i);
        } else if (m_fields[i].type == FieldType::Int) {
            ok = DBFWriteIntegerAttribute(m_h, id, i, v.toInt());
        } else if (m_fields[i].type == FieldType::Money) {
            ok = DBFWriteDoubleAttribute(m_h, id, i, v.toDouble());
        } else if (m_fields[i].type == FieldType::Date) {
            ok = DBFWriteStringAttribute(m_h, id, i, v.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1().constData());
        } else {
            // Text is encoded to Windows-1252 before writing, so a character outside that code
            // page cannot be stored as itself.
            ok = DBFWriteStringAttribute(m_h, id, i, cp1252::encode(v.toString()).constData());
        }
        if (!ok) throw StoreError(QStringLiteral("Table %1 : écriture impossible").arg(m_table));
    }
    // The header is rewritten after each row so the record count on disk follows appends.
    DBFUpdateHeader(m_h);
}

QVector<qint64> DbfBackend::rowIds(const ViewSpec &view)
{
    QVector<qint64> ids;
    QList<QVariantList> rows;
    for (int i = 0; i < DBFGetRecordCount(m_h); ++i) {
        if (DBFIsRecordDeleted(m_h, i)) continue;
        // With no filter and no order, ids are collected without reading any row.
        if (view.terms.isEmpty() && !view.order) {
            ids << i;
            continue;
        }
        QVariantList row = readRow(i);
        // Ids and rows are appended together, so one position indexes both lists.
        if (!view.terms.isEmpty() && !filterMatches(view.terms, m_fields, row, view.ignoreCase)) continue;
        ids << i;
        rows << row;
    }
    if (view.order) {
        int col = -1;
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].name.compare(view.order->field, Qt::CaseInsensitive) == 0) col = i;
        if (col >= 0) {
            // A permutation of positions is sorted because rows is indexed by position;
            // stable_sort keeps record order among equal values.
            QVector<int> perm(ids.size());
            for (int i = 0; i < perm.size(); ++i) perm[i] = i;
            const IndexDef o = *view.order;
            std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
                const int c = compareValues(rows[a][col], rows[b][col], m_fields[col].type, o.caseInsensitive);
                return o.descending ? c > 0 : c < 0;
            });
            QVector<qint64> sorted;
            for (int p : perm) sorted << ids[p];
            ids = sorted;
        }
    }
    return ids;
}

std::optional<qint64> DbfBackend::locate(const ViewSpec &view, int column, const QVariant &value, bool ignoreCase,
                                         bool prefix)
{
    // Walks the view in its own order, reading each row again, and returns the first one that
    // matches.
    for (qint64 id : rowIds(view)) {
        const QVariantList row = readRow(id);
        QVariant v = row.value(column);
        // For a prefix match the row's value is cut to the sought text's length: looking for "Dup"
        // compares "Dupont" as "Dup".
        if (prefix) v = v.toString().left(value.toString().size());
        if (compareValues(v, value, m_fields[column].type, ignoreCase) == 0) return id;
    }
    return std::nullopt;
}

} // namespace

// Only makes the object; no file is read or written until create() or open() is called.
std::unique_ptr<TableBackend> makeDbfBackend(const QString &path, const QString &tableName)
{
    return std::make_unique<DbfBackend>(path, tableName);
}

} // namespace kerbo
