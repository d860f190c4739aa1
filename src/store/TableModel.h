#pragma once
// A Table seen by Qt's model/view classes: one row per row of the table's view, one column per
// field. Grids and field editors (QDataWidgetMapper) show the table's current row and move it.
#include "Table.h"

#include <QAbstractTableModel>
#include <QHash>

namespace kerbo {

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(Table &table, QObject *parent = nullptr);

    Table &table() { return m_table; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Stores one field of one row (edit, set, post); a refused value emits errorOccurred.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    int column(const QString &field) const; // -1 when absent
    // The title shown above a field's column instead of the field's name.
    void setTitle(const QString &field, const QString &title);
    int currentRow() const; // the row being inserted is the last one
    void setCurrentRow(int row);            // moves the table's current row

signals:
    void currentRowChanged(int row);
    void errorOccurred(const QString &message);

private:
    void reset();
    bool inserting() const;
    const QVariantList &row(int r) const;

    Table &m_table;
    QList<FieldDef> m_fields;
    QHash<QString, QString> m_titles; // by field name in lower case
    mutable QHash<int, QVariantList> m_cache;
    mutable QVariantList m_editing;
    bool m_inserting = false;
};

} // namespace kerbo
