#pragma once
// A list showing one field of a table, row by row in the table's order, bound to its current
// row: it follows the table, and a row the user picks becomes the current row before `picked`
// is emitted (the lookup lists of sentences and accounts).
#include <QListView>

namespace kerbo {

class Table;
class TableModel;

class TableListView : public QListView {
    Q_OBJECT
public:
    TableListView(Table &table, const QString &field, QWidget *parent = nullptr);
    TableModel &tableModel() { return *m_model; }

signals:
    void picked();

private:
    void follow(int row);
    TableModel *m_model;
    bool m_following = false;
};

} // namespace kerbo
