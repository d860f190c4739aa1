#pragma once
// Several tables written as one unit: a transaction begun on each, committed on each in the
// order given, or abandoned on each. Batches nest like the transactions they are made of: a
// batch begun inside another (a savepoint per table) is kept or abandoned without touching
// what the outer one holds.
#include <QList>

namespace kerbo {

class Table;

class TableBatch {
public:
    // Begins a transaction on every table (each must be open). When one cannot begin, those
    // begun are abandoned and the StoreError goes on.
    explicit TableBatch(QList<Table *> tables);
    ~TableBatch(); // abandons what is neither committed nor abandoned
    TableBatch(const TableBatch &) = delete;
    TableBatch &operator=(const TableBatch &) = delete;

    // Commits the tables in the order given. A failure raises StoreError after abandoning the
    // tables not yet committed; those committed before it stay committed: order the tables so
    // that what must never be lost (copies, archives) is made safe first.
    void commit();
    void rollback();

private:
    QList<Table *> m_pending; // begun and neither committed nor abandoned
};

} // namespace kerbo
