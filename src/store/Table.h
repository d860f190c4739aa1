#pragma once
// A table of the program with a current row, in the manner of a desktop database cursor:
// an active index chosen by name, a filter, navigation, locate, row editing and bulk copy.
// The ordered list of row ids of the view is read once per change of index, filter or rows;
// navigation moves along it and reads the current row only.
#include "Schema.h"
#include "StoreError.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

namespace kerbo {

class TableBackend;
struct ViewSpec;

class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { NoOption = 0, IgnoreCase = 1, Prefix = 2 };
    enum class CopyScope { CurrentRow, AllRows };
    enum class CopyMode { Append, AppendUpdate };

    // `schema` is what create() builds; once open, fields() describe the file as it is.
    Table(const TableSchema &schema, const QString &workDir, QObject *parent = nullptr);
    ~Table() override;

    QString name() const { return m_schema.name; }
    const TableSchema &schema() const { return m_schema; }
    QString path() const { return m_path; }

    // Files and life of the table
    bool exists() const;
    void create();  // builds the file from the schema; nothing when it exists
    void drop();    // closes the table and deletes its file
    void empty();   // removes every row, keeps the schema; open or closed
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Opens the table unless it already is (a table another action closed is opened again).
    void ensureOpen()
    {
        if (!isOpen()) open();
    }
    void refresh(); // re-reads the view, keeping the current row when it is still there
    void refreshView(); // re-reads the view's rows, neither moving nor re-reading the current one
    State state() const { return m_state; }

    // Fields as they are in the file (open table) or in the schema (closed table)
    QList<FieldDef> fields() const;
    bool hasField(const QString &field) const;
    // Position of a field among fields(), whatever the case of its name; -1 when absent.
    int findField(const QString &field) const;

    // View: index (empty = key or insertion order), filter
    void setIndexName(const QString &index);
    QString indexName() const { return m_indexName; }
    void setFilter(const QString &expression);
    QString filter() const { return m_filter; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilterIgnoreCase(bool on);

    // Navigation over the view
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const; // position of the current row in the view, -1 when none
    void moveTo(int position);
    bool locate(const QString &field, const QVariant &value, int options = NoOption);

    // Editing
    void edit();   // on an empty table: insert()
    void insert();
    void append();
    void post();
    void cancel();
    void remove(); // while inserting: abandons the new row
    // Removes every row of the file whose `field` matches `value` (LocateOption), whether the
    // view shows it or not: a view narrowed by a filter never hides a row from this. The current
    // row stays unless it is one of them (the next row of the view then is). Returns how many.
    int removeAll(const QString &field, const QVariant &value, int options = NoOption);

    // Field access by name (ignoring case). Reading outside a row gives null values.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;     // dates dd/MM/yyyy, money with a comma
    int integer(const QString &field) const;
    double money(const QString &field) const;
    QDate date(const QString &field) const;
    QImage picture(const QString &field) const;
    QByteArray pictureData(const QString &field) const;
    bool isNull(const QString &field) const;
    // Needs Edit or Insert state. Text is cut to the field's width; a value the field cannot
    // hold (a word in a date or number field) raises StoreError and leaves the field as it was.
    void setValue(const QString &field, const QVariant &value);
    void setPicture(const QString &field, const QImage &image);
    void clearField(const QString &field);

    // Values of the row at a view position (for models), without moving the current row.
    QVariantList rowAt(int position) const;
    QVariant valueAt(int position, const QString &field) const; // null outside the view
    QVariantList currentRow() const { return m_buffer; }

    // Groups several posts into one write to disk; they nest. Every begin needs its commit
    // or its rollback (which abandons the posts made since).
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();

    // Bulk copy from `source` into this table, fields matched in schema order.
    void copyFrom(Table &source, CopyScope scope, CopyMode mode);

    // Schema upgrade: adds a field at the end of the row (every row holds it empty).
    void addField(const FieldDef &field);
    void addTextField(const QString &field, int width) { addField({field, FieldType::Text, width}); }

    // Read-only SQL over this table's file; the table is named by its name in the statement,
    // every outside value is a bound parameter.
    QList<QVariantList> query(const QString &sql, const QVariantList &params = {}) const;
    // Sums of number or money fields over exactly the rows of the view (the filter in force),
    // one per field, null when no row of the view has a value in that field.
    QVariantList sums(const QStringList &fields) const;

signals:
    void currentChanged();  // the current row moved, or its values changed
    void contentChanged();  // rows were added, removed, reordered or re-read

private:
    int fieldPos(const QString &field) const; // raises when absent
    void requireOpen() const;
    void requireEditing() const;
    ViewSpec viewSpec() const; // the active index and filter, as the backend reads them
    void invalidateView();
    const QVector<qint64> &ids() const;
    void loadCurrent();
    void takeWritten(qint64 id); // the row this table has just written is the current one
    void setCurrentId(qint64 id);
    void setPosition(int pos);
    QVariantList blankRow() const;

    TableSchema m_schema;
    QString m_path;
    std::unique_ptr<TableBackend> m_backend;
    State m_state = State::Inactive;
    QString m_indexName;
    QString m_filter;
    bool m_filtered = false;
    bool m_filterIgnoreCase = false;

    // Inside a transaction of a native table no other program can change the file: a view read
    // in it stays right until this table changes it (refresh then keeps it; an insertion puts
    // its row in place). m_idsSerial is the transaction the view was read in, 0 for none.
    bool viewReadInThisTransaction() const;
    void placeNewRow(qint64 id);
    int m_transactionDepth = 0;
    std::optional<QVariant> m_editKey; // the key of the row being edited, as it was read
    QList<int> m_changed;              // the columns set since the edit began
    quint64 m_bufferSerial = 0;        // the transaction the current row was read in, 0 for none
    mutable QHash<QString, int> m_fieldPositions;
    quint64 m_transactionSerial = 0;
    mutable quint64 m_idsSerial = 0;

    mutable QVector<qint64> m_ids;
    mutable bool m_idsValid = false;
    mutable int m_pos = -1; // cached position of m_currentId, -2 when unknown
    qint64 m_currentId = -1;
    QVariantList m_buffer;
    bool m_eof = true;
    bool m_bof = true;
};

} // namespace kerbo
