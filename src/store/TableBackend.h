#pragma once
// What a table file must do for the cursor of Table: one SQLite implementation for the native
// tables, one dBASE implementation for the keyless ones.
#include "Filter.h"
#include "Schema.h"

#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

namespace kerbo {

struct ViewSpec {
    std::optional<IndexDef> order; // none: key order, or insertion order without a key
    QVector<FilterTerm> terms;     // empty: no filter
    bool ignoreCase = false;
};

class TableBackend {
public:
    virtual ~TableBackend() = default;
    virtual bool exists() const = 0;
    virtual void create(const TableSchema &schema) = 0;
    virtual void drop() = 0;
    virtual void empty() = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Valid while open. Row values follow fields(): QString, int, double, QDate, QByteArray or null.
    virtual QList<FieldDef> fields() const = 0;
    virtual QString keyField() const = 0;
    virtual QList<IndexDef> indexes() const = 0;

    virtual QVector<qint64> rowIds(const ViewSpec &view) = 0;
    virtual std::optional<qint64> locate(const ViewSpec &view, int column, const QVariant &value, bool ignoreCase,
                                         bool prefix) = 0;
    virtual QVariantList readRow(qint64 id) = 0;
    virtual QVariant readField(qint64 id, int column) { return readRow(id).value(column); }
    // The row `id` as it reads just after this connection wrote `values` to it.
    virtual QVariantList writtenRow(qint64 id, const QVariantList &) { return readRow(id); }
    virtual qint64 insertRow(const QVariantList &values) = 0; // returns the new row's id
    virtual void updateRow(qint64 id, const QVariantList &values) = 0;
    // Writes the `columns` of `values` only, the others being as on disk.
    virtual void updateColumns(qint64 id, const QVariantList &values, const QList<int> &) { updateRow(id, values); }
    virtual void deleteRow(qint64 id) = 0;
    virtual std::optional<qint64> findKey(const QVariant &key) = 0;
    // Where a new row `id`, whose key is `key`, goes in the view `ids` (read before the row was
    // added), found without reading the view again; nothing when this engine cannot tell for
    // this view (the view is then read again).
    virtual std::optional<int> positionOf(const ViewSpec &, const QVector<qint64> &, qint64, const QVariant &)
    {
        return std::nullopt;
    }

    virtual void begin() {}
    virtual void commit() {}
    virtual void rollback() {}

    virtual void addField(const FieldDef &field) = 0; // at the end of the row
    virtual QList<QVariantList> query(const QString &sql, const QVariantList &params) = 0;
    // Sum of each column over the rows of the view, null when none of them has a value. This
    // default reads the rows; an engine with SQL sums them itself.
    virtual QVariantList sums(const ViewSpec &view, const QList<int> &columns);
};

std::unique_ptr<TableBackend> makeSqliteBackend(const QString &path, const QString &tableName);
std::unique_ptr<TableBackend> makeDbfBackend(const QString &path, const QString &tableName);

} // namespace kerbo
