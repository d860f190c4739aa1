#pragma once
// The names of a sheet table as its lists show them: the rows in the order of the table's
// active index, or the result of a name search. Every list of one table shares one model, so a
// search or a sort made on one tab shows on the other, and the current row of the table is the
// selected name everywhere. Picking a name makes its row the current row of the table.
#include "SheetDisplay.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

namespace kerbo {

class Table;

class SheetListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SheetListModel(Table &table, QObject *parent = nullptr);

    Table &table() { return m_table; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A sort order: ends a search, selects the index and goes to the first row.
    void sortBy(SheetSort sort);
    SheetSort sort() const { return m_sort; }

    // Names holding `text` anywhere, ignoring case and accents, in key order. The text is only
    // ever a bound value: quotes, % and _ are matched as they stand.
    void search(const QString &text);
    bool searching() const { return m_searching; }
    void endSearch(); // the table's rows again, in their order

    int currentRow() const;  // of the current row of the table, -1 when not listed
    bool select(int row);    // makes that row current; false when it is gone
    QString nameAt(int row) const;

signals:
    void currentRowChanged(int row);
    void searchingChanged(bool searching);
    void sortChanged(SheetSort sort);

private:
    void reload();
    Table &m_table;
    SheetSort m_sort = SheetSort::Alphabetical;
    bool m_searching = false;
    QStringList m_results;
    mutable QHash<int, QString> m_names; // names read from the table's view, by row
};

} // namespace kerbo
