#include "TableBatch.h"

#include "Table.h"

namespace kerbo {

TableBatch::TableBatch(QList<Table *> tables)
{
    for (Table *t : tables) {
        try {
            t->beginTransaction();
        } catch (...) {
            rollback();
            throw;
        }
        m_pending << t;
    }
}

TableBatch::~TableBatch() { rollback(); }

void TableBatch::commit()
{
    while (!m_pending.isEmpty()) {
        try {
            m_pending.first()->commitTransaction();
        } catch (...) {
            rollback();
            throw;
        }
        m_pending.removeFirst();
    }
}

void TableBatch::rollback()
{
    // Abandoning a table can fail only when its file is gone from under it; the others are
    // still abandoned.
    for (Table *t : std::as_const(m_pending)) try {
            t->rollbackTransaction();
        } catch (const StoreError &) {
        }
    m_pending.clear();
}

} // namespace kerbo
