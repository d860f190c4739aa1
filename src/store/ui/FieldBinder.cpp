/*
 * Pairs text boxes with field names and copies text between them and the table's current row. load
 * writes each field's text into its box. modified and store compare every box with the row's
 * current text, and store writes only the differing fields inside one edit, posting unless the row
 * is being inserted. Only QLineEdit and QPlainTextEdit widgets are read or written; field names
 * are matched without regard to case.
 */
#include "FieldBinder.h"

#include "store/Table.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace kerbo {

void FieldBinder::bind(QLineEdit *edit, const QString &field)
{
    m_bindings.append({edit, field});
}

void FieldBinder::bind(QPlainTextEdit *edit, const QString &field)
{
    m_bindings.append({edit, field});
}

QWidget *FieldBinder::widget(const QString &field) const
{
    for (const Binding &b : m_bindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0) return b.widget;
    return nullptr;
}

QString FieldBinder::textOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->text();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w)) return m->toPlainText();
    // Any other kind of widget reads as empty text.
    return {};
}

void FieldBinder::setTextOf(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
        // The cursor goes back to the start so that a long value shows its beginning.
        e->setCursorPosition(0);
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
        // Setting the text only when it differs keeps the box's cursor and scroll position.
        if (m->toPlainText() != text) m->setPlainText(text);
    }
}

QString FieldBinder::rowText(const QString &field) const
{
    // A closed table, or an empty one with no row being inserted, gives empty text so the boxes
    // are cleared.
    if (!m_table.isOpen() || (m_table.isEmpty() && m_table.state() != Table::State::Insert)) return {};
    try {
        return m_table.text(field);
    } catch (const StoreError &) {
        return {};
    }
}

void FieldBinder::load()
{
    for (const Binding &b : std::as_const(m_bindings)) setTextOf(b.widget, rowText(b.field));
}

bool FieldBinder::modified() const
{
    for (const Binding &b : m_bindings)
        if (textOf(b.widget) != rowText(b.field)) return true;
    return false;
}

bool FieldBinder::store(QString *error)
{
    if (!m_table.isOpen()) return true;
    const bool inserting = m_table.state() == Table::State::Insert;
    if (!inserting && m_table.isEmpty()) return true; // nothing to store into: never a blank row
    QList<const Binding *> changed;
    for (const Binding &b : std::as_const(m_bindings))
        if (textOf(b.widget) != rowText(b.field)) changed << &b;
    if (changed.isEmpty()) return true;
    try {
        m_table.edit();
        for (const Binding *b : changed) m_table.setValue(b->field, textOf(b->widget));
        // A row being inserted only receives the values; posting is left to the insert's own flow.
        if (!inserting) m_table.post();
        return true;
    } catch (const StoreError &e) {
        // cancel drops the partly set values of a stored row; an inserting row keeps them.
        if (!inserting) m_table.cancel();
        if (error) *error = e.message();
        return false;
    }
}

void FieldBinder::setReadOnly(bool readOnly)
{
    for (const Binding &b : std::as_const(m_bindings)) {
        if (auto *e = qobject_cast<QLineEdit *>(b.widget)) e->setReadOnly(readOnly);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(b.widget)) m->setReadOnly(readOnly);
    }
}

} // namespace kerbo
