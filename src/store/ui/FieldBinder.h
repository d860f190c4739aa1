#pragma once
// Text boxes bound to the fields of a table's current row, as a database form binds them: they
// show the row, and what the user typed is stored when the form says so (before the row moves
// or is used). Only the fields that changed are written, in one post.
#include <QList>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kerbo {

class Table;

class FieldBinder {
public:
    explicit FieldBinder(Table &table) : m_table(table) {}
    void bind(QLineEdit *edit, const QString &field);
    void bind(QPlainTextEdit *edit, const QString &field);
    QWidget *widget(const QString &field) const;

    // The boxes show the current row; empty when the table has none.
    void load();
    // Stores what differs from the row. On a row being inserted the values are only set (its
    // own validation posts it). False when the engine refuses a value: the row is left as it
    // was, the boxes keep what was typed, and `error` says why.
    bool store(QString *error = nullptr);
    bool modified() const;
    void setReadOnly(bool readOnly);

private:
    struct Binding {
        QWidget *widget;
        QString field;
    };
    static QString textOf(QWidget *w);
    static void setTextOf(QWidget *w, const QString &text);
    QString rowText(const QString &field) const;
    Table &m_table;
    QList<Binding> m_bindings;
};

} // namespace kerbo
