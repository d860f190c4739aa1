/*
 * Implements the cursor of Table over one backend chosen at construction: makeDbfBackend for
 * keyless schemas, makeSqliteBackend for the others. The view is the cached vector m_ids, read
 * from the backend with the ViewSpec built from the index name and filter. invalidateView only
 * marks it stale, and ids() reads it again lazily on its next use. Navigation moves m_currentId
 * along that vector through setPosition, which reads only the current row into m_buffer. Changes
 * to the view end with contentChanged, and moves of the current row end with currentChanged from
 * loadCurrent.
 */
#include "Table.h"

#include "TableBackend.h"
#include "common/Locale.h"

#include <QBuffer>
#include <QDir>

namespace kerbo {

// The search is case-insensitive and only over the declared fields; when two names differ only in
// case, the first one wins.
int TableSchema::fieldIndex(const QString &field) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Table::Table(const TableSchema &schema, const QString &workDir, QObject *parent)
    : QObject(parent), m_schema(schema),
      m_path(QDir::isAbsolutePath(schema.file) ? schema.file : QDir(workDir).filePath(schema.file))
{
    m_backend = schema.kind == TableKind::Keyless ? makeDbfBackend(m_path, schema.name)
                                                  : makeSqliteBackend(m_path, schema.name);
}

Table::~Table() = default;

bool Table::exists() const { return m_backend->exists(); }

void Table::create()
{
    // The parent folder is made first, so that create works where the folder does not exist yet.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_backend->create(m_schema);
}

void Table::drop()
{
    // close() resets the cursor state and shuts the backend before its file is deleted.
    close();
    m_backend->drop();
}

void Table::empty()
{
    // first() below posts a row being edited or inserted, so the pending row is cancelled to keep
    // it from being written into the emptied table.
    if (m_state == State::Edit || m_state == State::Insert) cancel();
    m_backend->empty();
    if (isOpen()) {
        invalidateView();
        first();
        emit contentChanged();
    }
}

void Table::open()
{
    if (isOpen()) return;
    m_backend->open();
    m_fieldPositions.clear(); // the file's fields now, not the schema's
    m_state = State::Browse;
    // An index name that the file does not have falls back to the natural order.
    invalidateView();
    // The state is Browse at this point, so first() posts nothing.
    first();
    emit contentChanged();
}

void Table::close()
{
    if (!isOpen()) return;
    m_backend->close();
    m_fieldPositions.clear();
    m_transactionDepth = 0; // closing the file ends its transaction
    m_state = State::Inactive;
    m_ids.clear();
    m_idsValid = false;
    // With no current row and an empty buffer, value() gives null for every field.
    m_currentId = -1;
    m_buffer.clear();
    m_eof = m_bof = true;
    emit contentChanged();
    emit currentChanged();
}

bool Table::viewReadInThisTransaction() const
{
    // The keyless kind is excluded. A view read in an earlier transaction, or outside any
    // transaction (serial 0), is read again.
    return m_schema.kind != TableKind::Keyless && m_transactionDepth > 0 && m_idsValid &&
           m_idsSerial == m_transactionSerial;
}

void Table::refresh()
{
    requireOpen();
    // The id is kept rather than the position, because the new order may put the same row
    // elsewhere.
    const qint64 keep = m_currentId;
    if (!viewReadInThisTransaction()) invalidateView();
    const QVector<qint64> &v = ids();
    const int pos = int(v.indexOf(keep));
    // A row that has left the view, because it was deleted or filtered out, sends the cursor to
    // the first row.
    if (pos >= 0) setPosition(pos);
    else first();
    emit contentChanged();
}

void Table::refreshView()
{
    requireOpen();
    if (!viewReadInThisTransaction()) invalidateView();
    emit contentChanged();
}

QList<FieldDef> Table::fields() const
{
    return m_backend->isOpen() ? m_backend->fields() : m_schema.fields;
}

bool Table::hasField(const QString &field) const
{
    return findField(field) >= 0;
}

int Table::findField(const QString &field) const
{
    // Names come spelt the same way again and again (every field of every sheet stored):
    // each spelling is looked up among the fields once.
    if (const auto it = m_fieldPositions.constFind(field); it != m_fieldPositions.constEnd()) return *it;
    const QList<FieldDef> f = fields();
    for (int i = 0; i < f.size(); ++i)
        if (f[i].name.compare(field, Qt::CaseInsensitive) == 0) {
            m_fieldPositions.insert(field, i);
            return i;
        }
    return -1;
}

int Table::fieldPos(const QString &field) const
{
    const int position = findField(field);
    if (position < 0) throw StoreError(QStringLiteral("Champ '%1' introuvable dans la table %2").arg(field, name()));
    return position;
}

void Table::requireOpen() const
{
    if (!isOpen()) throw StoreError(QStringLiteral("La table %1 n'est pas ouverte").arg(name()));
}

void Table::requireEditing() const
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw StoreError(QStringLiteral("La table %1 n'est pas en mode édition ou insertion").arg(name()));
}

// ---- view ----

void Table::invalidateView()
{
    m_idsValid = false;
    // -2 makes recNo look the current id up again in the next vector.
    m_pos = -2;
}

ViewSpec Table::viewSpec() const
{
    ViewSpec view;
    if (!m_indexName.isEmpty()) {
        for (const IndexDef &i : m_backend->indexes())
            if (i.name.compare(m_indexName, Qt::CaseInsensitive) == 0) view.order = i;
        // An unknown index raises here, from any read of the view; setIndexName relies on this to
        // undo the change.
        if (!view.order) throw StoreError(QStringLiteral("Index '%1' introuvable dans la table %2").arg(m_indexName, name()));
    }
    // The filter applies only while it is enabled and not blank. parseFilter may raise on a bad
    // expression.
    if (m_filtered && !m_filter.trimmed().isEmpty()) view.terms = parseFilter(m_filter);
    view.ignoreCase = m_filterIgnoreCase;
    return view;
}

const QVector<qint64> &Table::ids() const
{
    if (!m_idsValid) {
        m_ids = m_backend->rowIds(viewSpec());
        m_idsValid = true;
        // Transaction serials start at 1 once beginTransaction has run, so the value 0 recorded
        // outside a transaction never matches one.
        m_idsSerial = m_transactionDepth > 0 ? m_transactionSerial : 0;
        m_pos = -2;
    }
    return m_ids;
}

void Table::setIndexName(const QString &index)
{
    // Only an identical spelling returns early; a change of case alone still goes through the
    // refresh.
    if (m_indexName.compare(index, Qt::CaseInsensitive) == 0 && m_indexName == index) return;
    const QString previous = m_indexName;
    m_indexName = index;
    if (isOpen()) {
        try {
            refresh();
        } catch (...) {
            // The old name comes back and the view is marked stale, so the next read uses the
            // previous order; the error then goes on to the caller.
            m_indexName = previous;
            invalidateView();
            throw;
        }
    }
}

void Table::setFilter(const QString &expression)
{
    // The parsed terms are thrown away. A bad expression raises before m_filter changes.
    if (!expression.trimmed().isEmpty()) parseFilter(expression); // refuses a bad expression at once
    m_filter = expression;
    // While filtering is off, a new expression is only stored; it takes effect when
    // setFiltered(true) is called.
    if (isOpen() && m_filtered) {
        invalidateView();
        first();
        emit contentChanged();
    }
}

void Table::setFiltered(bool on)
{
    if (m_filtered == on) return;
    m_filtered = on;
    if (isOpen()) {
        invalidateView();
        first();
        emit contentChanged();
    }
}

void Table::setFilterIgnoreCase(bool on)
{
    if (m_filterIgnoreCase == on) return;
    m_filterIgnoreCase = on;
    if (isOpen() && m_filtered) {
        invalidateView();
        first();
        emit contentChanged();
    }
}

// ---- navigation ----

int Table::recordCount() const
{
    if (!isOpen()) return 0;
    return int(ids().size());
}

int Table::recNo() const
{
    if (!isOpen() || m_currentId < 0) return -1;
    const QVector<qint64> &v = ids();
    // The cached position is trusted only while it still holds the current id; otherwise indexOf
    // runs a linear search, giving -1 when the row is outside the view.
    if (m_pos == -2 || m_pos < 0 || m_pos >= v.size() || v[m_pos] != m_currentId) m_pos = int(v.indexOf(m_currentId));
    return m_pos;
}

void Table::loadCurrent()
{
    m_buffer = m_currentId >= 0 ? m_backend->readRow(m_currentId) : QVariantList();
    m_bufferSerial = m_transactionDepth > 0 ? m_transactionSerial : 0;
    emit currentChanged();
}

void Table::takeWritten(qint64 id)
{
    m_currentId = id;
    // The values just written are passed on, so a backend can return the row without reading it;
    // the default implementation reads it.
    m_buffer = m_backend->writtenRow(id, m_buffer);
    m_bufferSerial = m_transactionDepth > 0 ? m_transactionSerial : 0;
    emit currentChanged();
}

void Table::setPosition(int pos)
{
    const QVector<qint64> &v = ids();
    if (v.isEmpty()) {
        m_currentId = -1;
        m_pos = -1;
        m_eof = m_bof = true;
        loadCurrent();
        return;
    }
    // The position is clamped: 7 over 5 ids gives 4, and -3 gives 0. remove() relies on this when
    // the last row is deleted.
    pos = std::clamp(pos, 0, int(v.size()) - 1);
    m_pos = pos;
    m_currentId = v[pos];
    loadCurrent();
}

void Table::setCurrentId(qint64 id)
{
    m_currentId = id;
    m_pos = -2;
    // locate can find a row without knowing its position, so m_pos is left unknown.
    m_eof = m_bof = false;
    loadCurrent();
}

void Table::first()
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert) post();
    setPosition(0);
    // setPosition leaves the flags as they were, so each move sets them itself.
    m_bof = true;
    m_eof = ids().isEmpty();
}

void Table::last()
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert) post();
    setPosition(int(ids().size()) - 1);
    m_eof = true;
    m_bof = ids().isEmpty();
}

void Table::next()
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert) post();
    const int pos = recNo();
    // When the current row is not in the view (pos -1), next only sets eof and stays put.
    if (pos < 0 || pos + 1 >= ids().size()) {
        m_eof = true;
        return;
    }
    setPosition(pos + 1);
    m_eof = m_bof = false;
}

void Table::prior()
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert) post();
    const int pos = recNo();
    if (pos <= 0) {
        m_bof = true;
        return;
    }
    setPosition(pos - 1);
    m_eof = m_bof = false;
}

void Table::moveTo(int position)
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert) post();
    setPosition(position);
    m_eof = ids().isEmpty();
    // bof comes from the position asked for, so moveTo(-3) lands on row 0 with bof set.
    m_bof = position <= 0;
}

bool Table::locate(const QString &field, const QVariant &value, int options)
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert) post();
    const int col = fieldPos(field);
    // The search follows the order and filter of the view; the option bits become two flags.
    const auto found = m_backend->locate(viewSpec(), col, value, options & IgnoreCase, options & Prefix);
    if (!found) return false;
    setCurrentId(*found);
    return true;
}

QVariantList Table::rowAt(int position) const
{
    if (!isOpen()) return {};
    const QVector<qint64> &v = ids();
    if (position < 0 || position >= v.size()) return {};
    // Only a browsed current row comes from the buffer. While editing, the buffer holds values not
    // yet posted, so the stored row is read instead.
    if (v[position] == m_currentId && m_state == State::Browse) return m_buffer;
    return m_backend->readRow(v[position]);
}

QVariant Table::valueAt(int position, const QString &field) const
{
    if (!isOpen()) return {};
    const int col = fieldPos(field);
    const QVector<qint64> &v = ids();
    if (position < 0 || position >= v.size()) return {};
    // An empty buffer (no current row) gives null rather than going out of range.
    if (v[position] == m_currentId && m_state == State::Browse) return col < m_buffer.size() ? m_buffer[col] : QVariant();
    return m_backend->readField(v[position], col);
}

} // namespace kerbo
