// Row editing, field access and bulk copy of Table.
#include "Table.h"
#include "common/GrayPng.h"
#include "TableBackend.h"
#include "common/Locale.h"

#include <QBuffer>

namespace kerbo {

// One null per field of fields(), so an open table follows the file's fields and not the schema's.
QVariantList Table::blankRow() const
{
    QVariantList row;
    const int n = int(fields().size());
    for (int i = 0; i < n; ++i) row << QVariant();
    return row;
}

void Table::edit()
{
    requireOpen();
    // An edit already in progress is left alone, which keeps its values that are not yet posted.
    if (m_state == State::Edit || m_state == State::Insert) return;
    // Without a filter the current row is in the view, which is then not empty: the list of
    // ids is not read again for that (after a post it would be, for every sheet of an import).
    const bool viewMayLackCurrent = m_filtered && !m_filter.trimmed().isEmpty();
    // With no current row, or an active filter that leaves the view empty, editing becomes
    // inserting.
    if (m_currentId < 0 || (viewMayLackCurrent && ids().isEmpty())) {
        insert();
        return;
    }
    // A row read in this transaction is still the row on disk: no other program can change it.
    const bool fresh = m_schema.kind != TableKind::Keyless && m_transactionDepth > 0 &&
                       m_bufferSerial == m_transactionSerial && m_buffer.size() == fields().size();
    // Otherwise the row is read from disk again, replacing the buffer. The size check rejects a
    // buffer read before the fields changed.
    if (!fresh) m_buffer = m_backend->readRow(m_currentId);
    m_state = State::Edit;
    m_changed.clear();
    const QString key = m_backend->keyField();
    // The key is noted as it was read, so post() can tell whether it changed. A backend without a
    // key field leaves m_editKey unset.
    if (!key.isEmpty()) m_editKey = value(key);
}

void Table::insert()
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert) post();
    m_buffer = blankRow();
    m_state = State::Insert;
    emit currentChanged();
}

void Table::append() { insert(); }

void Table::post()
{
    if (m_state != State::Edit && m_state != State::Insert) return;
    if (m_state == State::Insert) {
        const qint64 id = m_backend->insertRow(m_buffer); // on error the row stays in insertion
        // The buffer still holds the inserted values at this point, and placeNewRow reads the key
        // from it before takeWritten replaces it.
        m_state = State::Browse;
        placeNewRow(id);
        // The new id's position is not in the cache, so recNo looks it up.
        m_pos = -2;
        m_eof = m_bof = false;
        takeWritten(id);
    } else {
        // Only the columns set since edit() are written, and the others stay as on disk.
        m_backend->updateColumns(m_currentId, m_buffer, m_changed);
        m_state = State::Browse;
        // A row whose key is unchanged keeps its place in a view in key order without filter.
        const QString key = m_backend->keyField();
        const bool keptInPlace = m_indexName.isEmpty() && !(m_filtered && !m_filter.trimmed().isEmpty()) &&
                                 !key.isEmpty() && m_editKey && *m_editKey == value(key);
        // The view stays only in natural order, without an active filter, with a key field whose
        // value is unchanged. Changing a key from 12 to 15 in key order moves the row, so the view
        // is read again.
        if (!keptInPlace) invalidateView();
        takeWritten(m_currentId);
    }
    // Cleared so the next edit() records its own key.
    m_editKey.reset();
    emit contentChanged();
}

void Table::placeNewRow(qint64 id)
{
    // Reading the whole view again after each insertion makes an import of n sheets cost the
    // square of n: when the engine can tell where the row goes, it is put there.
    if (m_idsValid && m_schema.kind != TableKind::Keyless) {
        const QString key = m_backend->keyField();
        const QVariant keyValue = key.isEmpty() ? QVariant() : value(key);
        const std::optional<int> pos = m_backend->positionOf(viewSpec(), m_ids, id, keyValue);
        // A position equal to the size appends: with 10 ids, 10 puts the row last. Anything out of
        // range falls back to reading the view again.
        if (pos && *pos >= 0 && *pos <= m_ids.size()) {
            m_ids.insert(*pos, id);
            m_pos = -2;
            return;
        }
    }
    invalidateView();
}

void Table::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert) return;
    m_state = State::Browse;
    // After an insertion is cancelled, m_currentId is still the row that was current before it. If
    // that row is no longer in the view, the cursor goes to the first row.
    if (m_currentId >= 0 && !ids().contains(m_currentId)) m_currentId = -1;
    if (m_currentId < 0) setPosition(0);
    else loadCurrent();
}

void Table::remove()
{
    requireOpen();
    if (m_state == State::Insert) {
        // Removing a row that is being inserted only abandons it; nothing is deleted.
        cancel();
        return;
    }
    // An edit in progress is dropped without being posted, and setPosition below rereads the row.
    m_state = State::Browse;
    if (m_currentId < 0 || ids().isEmpty())
        throw StoreError(QStringLiteral("La table %1 est vide : aucune fiche à supprimer").arg(name()));
    // The position is taken before deleting, so the following row slides into it. With 5 rows,
    // deleting position 4 leaves 4, and the clamp lands on position 3.
    const int pos = recNo();
    m_backend->deleteRow(m_currentId);
    // Deleting a row changes neither the order nor the filter: drop its id rather than read
    // the whole view again, which would make deleting many rows cost the square of their count.
    if (m_idsValid && pos >= 0 && pos < m_ids.size() && m_ids[pos] == m_currentId) m_ids.removeAt(pos);
    else invalidateView();
    setPosition(pos);
    m_eof = ids().isEmpty();
    emit contentChanged();
}

int Table::removeAll(const QString &field, const QVariant &value, int options)
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert) post();
    const int col = fieldPos(field);
    const int pos = recNo();
    // The empty spec searches the whole file, in natural order and without a filter.
    const ViewSpec wholeFile; // neither order nor filter
    bool currentGone = false;
    int removed = 0;
    while (const std::optional<qint64> id =
               m_backend->locate(wholeFile, col, value, options & IgnoreCase, options & Prefix)) {
        m_backend->deleteRow(*id);
        currentGone = currentGone || *id == m_currentId;
        // Removing rows changes neither the order nor the filter of the view read already.
        if (m_idsValid) m_ids.removeOne(*id);
        ++removed;
    }
    // When nothing matched, no signal is sent and the cursor stays where it was.
    if (removed == 0) return 0;
    m_pos = -2;
    if (currentGone) {
        // The removed ids have shifted positions, so the old position is reused and clamped. A
        // position of -1 (no current row) becomes row 0.
        setPosition(pos);
        m_eof = ids().isEmpty();
    }
    emit contentChanged();
    return removed;
}

// ---- fields ----

QVariant Table::value(const QString &field) const
{
    const int col = fieldPos(field);
    // Outside a row the buffer is empty and the value is null; an unknown field still raises in
    // fieldPos.
    return col < m_buffer.size() ? m_buffer[col] : QVariant();
}

QString Table::text(const QString &field) const
{
    const int col = fieldPos(field);
    const QVariant v = col < m_buffer.size() ? m_buffer[col] : QVariant();
    if (v.isNull()) return QString();
    switch (fields().at(col).type) {
    case FieldType::Date: return formatDate(v.toDate());
    // Money uses the decimal comma of frenchLocale and the shortest digits, so 12.5 gives "12,5".
    case FieldType::Money: return frenchLocale().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    case FieldType::Picture: return QString();
    default: return v.toString();
    }
}

// These rely on QVariant's conversions, so a null value gives 0, 0.0, an invalid date or empty
// bytes.
int Table::integer(const QString &field) const { return value(field).toInt(); }
double Table::money(const QString &field) const { return value(field).toDouble(); }
QDate Table::date(const QString &field) const { return value(field).toDate(); }
QByteArray Table::pictureData(const QString &field) const { return value(field).toByteArray(); }
bool Table::isNull(const QString &field) const { return value(field).isNull(); }

QImage Table::picture(const QString &field) const
{
    const QByteArray data = pictureData(field);
    QImage img;
    // No data, or data that cannot be decoded, gives a null QImage.
    if (!data.isEmpty()) img.loadFromData(data);
    return img;
}

void Table::setValue(const QString &field, const QVariant &value)
{
    requireEditing();
    const int col = fieldPos(field);
    const FieldDef f = fields().at(col);
    QVariant stored;
    const bool blank = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
    // Blank input, meaning null or an empty string, stores null in every field that is not text or
    // memo. This holds even for AutoNumber, which refuses every other value.
    if (blank && f.type != FieldType::Text && f.type != FieldType::Memo) {
        stored = QVariant();
    } else {
        switch (f.type) {
        case FieldType::AutoNumber:
            throw StoreError(QStringLiteral("Le champ '%1' de la table %2 est en lecture seule").arg(f.name, name()));
        case FieldType::Int: {
            bool ok = value.typeId() != QMetaType::QString;
            // Strings are trimmed first, so " 42 " gives 42 while "4,5" fails. Other types go
            // through QVariant::toInt.
            int v = ok ? value.toInt(&ok) : value.toString().trimmed().toInt(&ok);
            if (!ok) throw StoreError(QStringLiteral("'%1' n'est pas une valeur entière valide").arg(value.toString()));
            stored = v;
            break;
        }
        case FieldType::Money: {
            bool ok = false;
            const double v = value.typeId() == QMetaType::QString ? parseMoney(value.toString(), &ok) : value.toDouble(&ok);
            if (!ok) throw StoreError(QStringLiteral("'%1' n'est pas une valeur numérique valide").arg(value.toString()));
            stored = v;
            break;
        }
        case FieldType::Date: {
            QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : parseDate(value.toString());
            // A QDateTime keeps only its date; every other type is parsed as text by parseDate.
            if (value.typeId() == QMetaType::QDateTime) d = value.toDateTime().date();
            // Each rejection raises before the buffer is touched, which leaves the field as it
            // was.
            if (!d.isValid()) throw StoreError(QStringLiteral("'%1' n'est pas une date correcte").arg(value.toString()));
            stored = d;
            break;
        }
        case FieldType::Picture: stored = value.toByteArray(); break;
        // Text is cut to the width, so width 5 turns "Dupontel" into "Dupon". A width of 0 keeps
        // the whole text.
        case FieldType::Text: stored = value.toString().left(f.width > 0 ? f.width : value.toString().size()); break;
        case FieldType::Memo: stored = value.toString(); break;
        }
    }
    while (m_buffer.size() <= col) m_buffer << QVariant();
    m_buffer[col] = stored;
    // Each column is recorded once, for the partial write done by post().
    if (!m_changed.contains(col)) m_changed << col;
    emit currentChanged();
}

void Table::setPicture(const QString &field, const QImage &image)
{
    // A null image clears the field.
    if (image.isNull()) {
        setValue(field, QVariant());
        return;
    }
    // Grey pictures (the barcodes of every captured sheet) take the quick path.
    QByteArray png = grayPng(image);
    // An empty result from grayPng falls back to Qt's PNG encoder.
    if (png.isEmpty()) {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        image.save(&buf, "PNG");
    }
    setValue(field, png);
}

void Table::clearField(const QString &field) { setValue(field, QVariant()); }

// ---- transactions and bulk copy ----

void Table::beginTransaction()
{
    requireOpen();
    m_backend->begin();
    // Only the outermost begin advances the serial, so nested transactions share the serial of
    // their outer one.
    if (m_transactionDepth++ == 0) ++m_transactionSerial;
}

void Table::commitTransaction()
{
    requireOpen();
    m_backend->commit();
    // The depth never drops below 0.
    if (m_transactionDepth > 0) --m_transactionDepth;
}

void Table::rollbackTransaction()
{
    requireOpen();
    // Editing is cancelled first, so the pending row is neither posted nor kept.
    if (m_state == State::Edit || m_state == State::Insert) cancel();
    m_backend->rollback();
    if (m_transactionDepth > 0) --m_transactionDepth;
    invalidateView();
    // The rollback may have reverted rows: the view is read again, and a current row that is gone
    // is dropped for the first row.
    if (m_currentId >= 0 && !ids().contains(m_currentId)) m_currentId = -1;
    if (m_currentId < 0) setPosition(0);
    else loadCurrent();
    emit contentChanged();
}

void Table::copyFrom(Table &source, CopyScope scope, CopyMode mode)
{
    requireOpen();
    source.requireOpen();
    if (m_state == State::Edit || m_state == State::Insert) post();
    const QList<FieldDef> target = fields();
    const QList<FieldDef> from = source.fields();
    // Fields pair up by position; a trailing field that one side lacks (Identif) is left out.
    const int common = int(std::min(target.size(), from.size()));
    // Names are compared position by position, ignoring case, and a mismatch raises before
    // anything is read or written.
    for (int i = 0; i < common; ++i)
        if (target[i].name.compare(from[i].name, Qt::CaseInsensitive) != 0)
            throw StoreError(QStringLiteral("Les tables %1 et %2 n'ont pas la même structure").arg(source.name(), name()));
    QList<QVariantList> rows;
    if (scope == CopyScope::CurrentRow) {
        // The row is read from disk, so values the source has not posted yet are not copied.
        if (source.m_currentId >= 0) rows << source.m_backend->readRow(source.m_currentId);
    } else {
        // Copying every row follows the source's view, with its order and its filter.
        for (qint64 id : source.ids()) rows << source.m_backend->readRow(id);
    }
    int keyCol = -1;
    const QString key = m_backend->keyField();
    for (int i = 0; i < target.size(); ++i)
        if (!key.isEmpty() && target[i].name == key) keyCol = i;
    // The whole copy runs under one backend begin. Any exception rolls it back and goes on;
    // m_transactionDepth is not touched.
    m_backend->begin();
    try {
        for (const QVariantList &src : rows) {
            QVariantList row;
            for (int i = 0; i < target.size(); ++i) {
                // Target fields beyond the common ones are left null.
                QVariant v = i < common ? src.value(i) : QVariant();
                if (target[i].type == FieldType::AutoNumber) v = QVariant(); // assigned by the target
                row << v;
            }
            std::optional<qint64> existing;
            // In AppendUpdate mode, a row whose key already exists is overwritten; every other row
            // is inserted. Append always inserts.
            if (mode == CopyMode::AppendUpdate && keyCol >= 0) existing = m_backend->findKey(row[keyCol]);
            if (existing) m_backend->updateRow(*existing, row);
            else m_backend->insertRow(row);
        }
        m_backend->commit();
    } catch (...) {
        m_backend->rollback();
        throw;
    }
    invalidateView();
    if (m_currentId < 0) setPosition(0);
    else loadCurrent();
    emit contentChanged();
}

void Table::addField(const FieldDef &field)
{
    const bool wasOpen = isOpen();
    // A closed table is opened at the backend only, for the change, and closed again on both
    // paths; m_state stays Inactive.
    if (!wasOpen) m_backend->open();
    try {
        m_backend->addField(field);
        // The cached positions are cleared because the file's fields have changed.
        m_fieldPositions.clear();
    } catch (...) {
        if (!wasOpen) m_backend->close();
        throw;
    }
    if (!wasOpen) m_backend->close();
    else refresh();
}

QList<QVariantList> Table::query(const QString &sql, const QVariantList &params) const
{
    requireOpen();
    return m_backend->query(sql, params);
}

QVariantList Table::sums(const QStringList &fields) const
{
    requireOpen();
    QList<int> columns;
    // An unknown field raises before the backend is asked for anything.
    for (const QString &f : fields) columns << fieldPos(f);
    return m_backend->sums(viewSpec(), columns);
}

QVariantList TableBackend::sums(const ViewSpec &view, const QList<int> &columns)
{
    QVariantList out;
    // The sums are doubles over the view's rows, and nulls are skipped: 2, null and 3.5 give 5.5.
    // A column with no value at all gives null, not 0.
    QList<double> totals(columns.size(), 0.0);
    QList<bool> seen(columns.size(), false);
    for (qint64 id : rowIds(view)) {
        const QVariantList row = readRow(id);
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = row.value(columns[i]);
            if (v.isNull()) continue;
            totals[i] += v.toDouble();
            seen[i] = true;
        }
    }
    for (int i = 0; i < columns.size(); ++i) out << (seen[i] ? QVariant(totals[i]) : QVariant());
    return out;
}

} // namespace kerbo
