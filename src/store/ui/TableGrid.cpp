/*
 * Two widgets over a Table. RecordNavigator builds a row of tool buttons, each tied to a Table
 * member function called on click, and enables them all only while the bound table is open,
 * checking again on each currentChanged. TableGrid creates a TableModel for each table it is given
 * and deletes the previous one. A new current row in the grid is passed to the model's
 * setCurrentRow, and the grid moves its current index when the model reports a new current row, so
 * grid and table follow each other. StoreErrors from either widget are shown through
 * Dialogs::error.
 */
#include "TableGrid.h"

#include "common/Seams.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>

namespace kerbo {

RecordNavigator::RecordNavigator(Dialogs &dialogs, QWidget *parent) : QWidget(parent), m_dialogs(dialogs)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    struct Action {
        const char *name, *label, *hint;
        // A pointer to an argument-free Table member function, called on the bound table when its
        // button is clicked.
        void (Table::*slot)();
    };
    const Action actions[] = {
        {"First", "|◀", "Premier enregistrement", &Table::first},
        {"Prior", "◀", "Enregistrement précédent", &Table::prior},
        {"Next", "▶", "Enregistrement suivant", &Table::next},
        {"Last", "▶|", "Dernier enregistrement", &Table::last},
        {"Insert", "+", "Insérer un enregistrement", &Table::insert},
        {"Delete", "−", "Supprimer l'enregistrement", &Table::remove},
        {"Edit", "✎", "Modifier l'enregistrement", &Table::edit},
        {"Post", "✓", "Valider les modifications", &Table::post},
        {"Cancel", "✗", "Annuler les modifications", &Table::cancel},
        {"Refresh", "↻", "Rafraîchir les données", &Table::refresh},
    };
    for (const Action &a : actions) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(a.name));
        b->setText(QString::fromUtf8(a.label));
        b->setToolTip(QString::fromUtf8(a.hint));
        // The pointer is copied so that the lambda captures it by value; the actions array ends
        // with the constructor.
        auto slot = a.slot;
        connect(b, &QToolButton::clicked, this, [this, slot] { run(slot); });
        layout->addWidget(b);
        m_buttons << b;
    }
    layout->addStretch();
    refreshButtons();
}

void RecordNavigator::setTable(Table *table)
{
    // Drops the watch on the previous table so its currentChanged no longer refreshes this
    // navigator.
    disconnect(m_watch);
    m_table = table;
    if (m_table) m_watch = connect(m_table, &Table::currentChanged, this, &RecordNavigator::refreshButtons);
    refreshButtons();
}

void RecordNavigator::run(void (Table::*action)())
{
    if (!m_table) return;
    // One click must not lose a row: deleting asks first, as database navigators always have.
    if (action == &Table::remove && m_table->state() != Table::State::Insert && !m_table->isEmpty() &&
        !m_dialogs.question(QStringLiteral("Confirmation"), QStringLiteral("Supprimer l'enregistrement ?")))
        return;
    try {
        (m_table->*action)();
    } catch (const StoreError &e) {
        m_dialogs.error(e.message());
    }
    // Buttons are refreshed after a failed action too.
    refreshButtons();
}

void RecordNavigator::refreshButtons()
{
    const bool open = m_table && m_table->isOpen();
    // All buttons share one enabled state: open table or not.
    for (QToolButton *b : std::as_const(m_buttons)) b->setEnabled(open);
}

TableGrid::TableGrid(Dialogs &dialogs, QWidget *parent) : QTableView(parent), m_dialogs(dialogs)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(20);
}

void TableGrid::setTable(Table *table)
{
    QAbstractItemModel *old = model();
    // The view lets go of the old model before it is deleted, so it never holds a deleted model.
    setModel(nullptr);
    delete old;
    m_model = nullptr;
    if (!table) return;
    m_model = new TableModel(*table, this);
    setModel(m_model);
    connect(m_model, &TableModel::errorOccurred, this, [this](const QString &m) { m_dialogs.error(m); });
    // selectionModel() is replaced on every setModel, so this connection is made only after the
    // new model is set.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { m_model->setCurrentRow(current.row()); });
    auto follow = [this](int row) {
        // Moves only when the row differs: with a grid on row 3 and the table moved to 5, the grid
        // goes to row 5, in the column it was in, or column 0 when it had no current index.
        if (row >= 0 && currentIndex().row() != row) setCurrentIndex(m_model->index(row, qMax(0, currentIndex().column())));
    };
    connect(m_model, &TableModel::currentRowChanged, this, follow);
    // Puts the grid on the table's current row at once, without waiting for a change.
    follow(m_model->currentRow());
}

} // namespace kerbo
