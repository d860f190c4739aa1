/*
 * Backs the shared name list of a sheet table. Outside a search, names are read lazily from the
 * table by row position and cached until its content changes; during a search they come from one
 * SQL query and are held as a plain name list. currentRow and select translate between list rows
 * and the table's current record, by position normally and by name while searching. Sorting ends
 * any search, selects the index and resets the list.
 */
#include "SheetList.h"

#include "store/Fields.h"
#include "store/Table.h"

namespace kerbo {

namespace {

QString likePattern(const QString &text)
{
    // Each backslash, % and _ gets a backslash in front, to match the ESCAPE '\\' of the search
    // query, and the whole text is wrapped in %: "5%_x" becomes "%5\%\_x%", which matches it
    // anywhere in a name.
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') escaped += u'\\';
        escaped += c;
    }
    return QStringLiteral("%") + escaped + QStringLiteral("%");
}
} // namespace

SheetListModel::SheetListModel(Table &table, QObject *parent) : QAbstractListModel(parent), m_table(table)
{
    connect(&table, &Table::contentChanged, this, [this] {
        if (m_searching) {
            // A row added, stored or deleted changes what the search holds.
            m_names.clear();
            emit currentRowChanged(currentRow());
            return;
        }
        reload();
    });
    connect(&table, &Table::currentChanged, this, [this] { emit currentRowChanged(currentRow()); });
}

void SheetListModel::reload()
{
    beginResetModel();
    // The cache is emptied inside the reset, so views asking again read the table's new rows.
    m_names.clear();
    endResetModel();
    emit currentRowChanged(currentRow());
}

int SheetListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    return m_searching ? int(m_results.size()) : m_table.recordCount();
}

QString SheetListModel::nameAt(int row) const
{
    if (m_searching) return m_results.value(row);
    auto it = m_names.find(row);
    if (it == m_names.end()) {
        const QVariantList values = m_table.rowAt(row);
        const int col = m_table.schema().fieldIndex(field::ProductName);
        // A schema without the name column lists empty names rather than failing.
        it = m_names.insert(row, col >= 0 ? values.value(col).toString() : QString());
    }
    return *it;
}

QVariant SheetListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) return nameAt(index.row());
    return {};
}

void SheetListModel::sortBy(SheetSort sort)
{
    m_sort = sort;
    const bool wasSearching = m_searching;
    m_searching = false;
    m_results.clear();
    m_table.ensureOpen();
    m_table.setIndexName(sortIndex(sort));
    m_table.first();
    reload();
    if (wasSearching) emit searchingChanged(false);
    emit sortChanged(sort);
}

void SheetListModel::search(const QString &text)
{
    m_table.ensureOpen();
    const QList<QVariantList> rows = m_table.query(
        QStringLiteral("SELECT NomProduit FROM %1 WHERE kfold(NomProduit) LIKE kfold(?) ESCAPE '\\' ORDER BY NomProduit")
            .arg(m_table.name()),
        {likePattern(text)});
    beginResetModel();
    m_searching = true;
    m_results.clear();
    for (const QVariantList &r : rows) m_results << r.value(0).toString();
    m_names.clear();
    endResetModel();
    emit searchingChanged(true);
    emit currentRowChanged(currentRow());
}

void SheetListModel::endSearch()
{
    if (!m_searching) return;
    m_searching = false;
    m_results.clear();
    reload();
    emit searchingChanged(false);
}

int SheetListModel::currentRow() const
{
    if (!m_table.isOpen() || m_table.isEmpty()) return -1;
    // While searching, the row is the current record's name in the results, -1 when that name is
    // not among them.
    if (m_searching) return int(m_results.indexOf(m_table.text(field::ProductName)));
    // A row being inserted is not listed yet, so no row is selected.
    return m_table.state() == Table::State::Insert ? -1 : m_table.recNo();
}

bool SheetListModel::select(int row)
{
    if (row < 0 || row >= rowCount()) return false;
    m_table.ensureOpen();
    // A search row reaches the table by name, so it fails when that name has gone since the
    // search.
    if (m_searching) return m_table.locate(field::ProductName, m_results[row]);
    m_table.moveTo(row);
    return true;
}

} // namespace kerbo
