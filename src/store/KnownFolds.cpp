/*
 * Answers and updates KnownFolds' per-column sets: mayHold says yes for any column not yet filled,
 * and noteRow adds a new row's text to every filled column.
 */
#include "KnownFolds.h"

#include "CaseFold.h"

namespace kerbo {

namespace {

QByteArray foldOf(const QVariant &value)
{
    // Null and empty text share one key.
    const QByteArray u = value.isNull() ? QByteArray() : value.toString().toUtf8();
    return foldedUtf8(u.constData(), int(u.size()));
}

} // namespace

bool KnownFolds::mayHold(int column, const QString &value) const
{
    const auto it = m_columns.constFind(column);
    return it == m_columns.cend() || it->contains(foldOf(value));
}

void KnownFolds::noteRow(const QVariantList &values)
{
    for (auto it = m_columns.begin(); it != m_columns.end(); ++it)
        it->insert(it.key() < values.size() ? foldOf(values[it.key()]) : foldOf(QVariant()));
}

} // namespace kerbo
