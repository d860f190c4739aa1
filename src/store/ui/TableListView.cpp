/*
 * Shows one column of a TableModel it creates and owns, kept in step with the table's current row
 * both ways. follow moves the list's current index to the model's current row, with m_following
 * set so that the move is not sent back to the table. Moves made from the keyboard call
 * setCurrentRow; a click does the same and also emits picked.
 */
#include "TableListView.h"

#include "store/TableModel.h"

namespace kerbo {

TableListView::TableListView(Table &table, const QString &field, QWidget *parent)
    : QListView(parent), m_model(new TableModel(table, this))
{
    setModel(m_model);
    // An unknown field gives -1, which falls back to column 0.
    setModelColumn(qMax(0, m_model->column(field)));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_model, &TableModel::currentRowChanged, this, &TableListView::follow);
    // A reset clears the list's current index, so it is put back on the table's current row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { follow(m_model->currentRow()); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_following || !current.isValid()) return;
        m_model->setCurrentRow(current.row());
    });
    // A click picks, even the row already current; the keyboard only moves.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (!index.isValid()) return;
        m_model->setCurrentRow(index.row());
        emit picked();
    });
    follow(m_model->currentRow());
}

void TableListView::follow(int row)
{
    m_following = true;
    // No current row clears the selection.
    if (row < 0) {
        selectionModel()->clear();
    } else if (currentIndex().row() != row || currentIndex().column() != modelColumn()) {
        setCurrentIndex(m_model->index(row, modelColumn()));
        scrollTo(currentIndex());
    }
    m_following = false;
}

} // namespace kerbo
