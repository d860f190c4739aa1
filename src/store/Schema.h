#pragma once
// Field and index definitions of a table, as the table engine creates and describes them.
#include <QList>
#include <QString>

namespace kerbo {

enum class FieldType { Text, Int, AutoNumber, Money, Date, Memo, Picture };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // characters, for Text only
};

struct IndexDef {
    QString name;
    QString field;
    bool descending = false;
    bool caseInsensitive = false;
};

enum class TableKind {
    Native,  // SQLite file: key, named secondary indexes, autonumber
    Keyless, // dBASE file: plain rows in insertion order
};

struct TableSchema {
    QString name;      // the table's name, e.g. "Produits"
    QString file;      // path relative to the working folder, e.g. "tables/produits.db"
    TableKind kind = TableKind::Native;
    QList<FieldDef> fields;
    QString keyField;  // empty: no key
    QList<IndexDef> indexes;

    int fieldIndex(const QString &field) const; // ignoring case; -1 when absent
};

} // namespace kerbo
