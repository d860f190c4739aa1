/*
 * Adapts a Table to Qt's model/view classes: rows come from the table's records, and columns come
 * from its field list, which is copied here and on each reset. Rows read for display are cached by
 * row number, except the row being edited or inserted, which is read from the table on every call.
 * The table's contentChanged resets the whole model. Its currentChanged refreshes only the current
 * row, unless the table entered or left insert state, which changes the row count and so needs a
 * reset. Edits go through setData, which moves, edits and posts the table and turns a StoreError
 * into errorOccurred.
 */
#include "TableModel.h"

#include "common/Locale.h"

namespace kerbo {

TableModel::TableModel(Table &table, QObject *parent) : QAbstractTableModel(parent), m_table(table)
{
    m_fields = table.fields();
    // The insert state the row count was built for; the currentChanged handler compares against it
    // to tell when the extra row appeared or went.
    m_inserting = inserting();
    connect(&table, &Table::contentChanged, this, &TableModel::reset);
    connect(&table, &Table::currentChanged, this, [this] {
        // A row being inserted is shown as one more row at the end, until it is stored.
        if (inserting() != m_inserting) {
            // Adding or removing the extra row changes rowCount, which dataChanged cannot express,
            // so the whole model is reset.
            reset();
            return;
        }
        const int r = currentRow();
        // Drops the cached copy of the new current row so the next data() call reads it again from
        // the table.
        m_cache.remove(r);
        // The bounds check keeps dataChanged from being emitted for an index outside the model.
        if (r >= 0 && r < rowCount()) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
        emit currentRowChanged(r);
    });
}

bool TableModel::inserting() const
{
    return m_table.state() == Table::State::Insert;
}

int TableModel::currentRow() const
{
    // While inserting, the new row sits after the stored records: with 5 records it is row 5, and
    // rowCount gives 6.
    return inserting() ? m_table.recordCount() : m_table.recNo();
}

void TableModel::reset()
{
    beginResetModel();
    m_fields = m_table.fields();
    m_cache.clear();
    m_inserting = inserting();
    endResetModel();
    emit currentRowChanged(currentRow());
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.recordCount() + (inserting() ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

const QVariantList &TableModel::row(int r) const
{
    // The row being edited or inserted shows its values as typed, before they are stored.
    if (m_table.state() != Table::State::Browse && r == currentRow()) {
        // Copied into a member so that a reference can be returned; each call replaces the copy
        // with the table's current values.
        m_editing = m_table.currentRow();
        return m_editing;
    }
    auto it = m_cache.find(r);
    if (it == m_cache.end()) {
        // The cache is not trimmed: once it holds more than 2000 rows it is emptied whole, then
        // refilled as rows are read.
        if (m_cache.size() > 2000) m_cache.clear();
        it = m_cache.insert(r, m_table.rowAt(r));
    }
    return *it;
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // QList::value gives a null QVariant for a column past the row's end, so a short row takes the
    // null branch below.
    const QVariant v = row(index.row()).value(index.column());
    // Editors get an empty string rather than an invalid variant, so they start blank.
    if (v.isNull()) return role == Qt::EditRole ? QVariant(QString()) : QVariant();
    switch (m_fields[index.column()].type) {
    case FieldType::Date: return formatDate(v.toDate());
    // For editing, money is written through frenchLocale() with the fewest digits that keep the
    // value; for display it goes through formatMoney.
    case FieldType::Money: return role == Qt::EditRole ? frenchLocale().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest) : formatMoney(v.toDouble());
    // Pictures show a placeholder text and give editors no value.
    case FieldType::Picture: return role == Qt::DisplayRole ? QStringLiteral("(image)") : QVariant();
    default: return v;
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section >= m_fields.size()) return QVariant();
        // Titles are stored under the lower-cased name by setTitle, so the lookup lower-cases too;
        // the field's own name is the fallback.
        return m_titles.value(m_fields[section].name.toLower(), m_fields[section].name);
    }
    // The vertical header numbers rows from 1.
    return section + 1;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // AutoNumber and Picture columns are never editable.
    if (index.isValid() && m_fields[index.column()].type != FieldType::AutoNumber &&
        m_fields[index.column()].type != FieldType::Picture)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) return false;
    try {
        if (inserting() && index.row() == currentRow()) {
            // stored with the navigator's post, or when the user moves to another row
            m_table.setValue(m_fields[index.column()].name, value);
            return true;
        }
        // edit, setValue and post act on the table's current record, so any other row is first
        // made current.
        if (m_table.recNo() != index.row()) m_table.moveTo(index.row());
        m_table.edit();
        m_table.setValue(m_fields[index.column()].name, value);
        m_table.post();
        return true;
    } catch (const StoreError &e) {
        // On failure the edit is cancelled so the row goes back to its stored values; an inserting
        // row is left alone so its other typed values stay.
        if (!inserting()) m_table.cancel();
        emit errorOccurred(e.message());
        return false;
    }
}

void TableModel::setTitle(const QString &field, const QString &title)
{
    // The title is kept even when no such column exists yet; the header is refreshed only when it
    // does.
    m_titles.insert(field.toLower(), title);
    const int c = column(field);
    if (c >= 0) emit headerDataChanged(Qt::Horizontal, c, c);
}

int TableModel::column(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TableModel::setCurrentRow(int row)
{
    // A negative row (a cleared selection) and the row already current are ignored, so a view that
    // follows the table does not move it again.
    if (row == currentRow() || row < 0) return;
    try {
        m_table.moveTo(row);
    } catch (const StoreError &e) {
        // A refused move is reported through errorOccurred instead of being thrown into the view.
        emit errorOccurred(e.message());
    }
}

} // namespace kerbo
