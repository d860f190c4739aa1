#pragma once
// A grid over a table and its record navigator: the desktop database's grid and navigator
// pair. The grid follows the table's current row and moves it when a row is clicked.
#include "store/TableModel.h"

#include <QTableView>
#include <QWidget>

class QToolButton;

namespace kerbo {

class Dialogs;

class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    RecordNavigator(Dialogs &dialogs, QWidget *parent = nullptr);
    void setTable(Table *table); // nullptr unbinds
    Table *table() const { return m_table; }

private:
    void run(void (Table::*action)());
    void refreshButtons();
    Dialogs &m_dialogs;
    Table *m_table = nullptr;
    QMetaObject::Connection m_watch;
    QList<QToolButton *> m_buttons;
};

class TableGrid : public QTableView {
    Q_OBJECT
public:
    TableGrid(Dialogs &dialogs, QWidget *parent = nullptr);
    void setTable(Table *table); // nullptr unbinds
    TableModel *tableModel() const { return m_model; }

private:
    Dialogs &m_dialogs;
    TableModel *m_model = nullptr;
};

} // namespace kerbo
