#pragma once
// The change window's binding to one account row: every box reads a field of the current row
// of Comptes or ComptesOcas and typing changes that field at once (the row stays in edit
// state until it is stored by a move, by "Valider" or by another action on the table).
#include "store/Table.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace kerbo {

class Workspace;

class AccountChange : public QObject {
    Q_OBJECT
public:
    explicit AccountChange(Workspace &ws, QObject *parent = nullptr);

    // The fields the window shows, in the order of its boxes.
    static const QStringList &fields();
    // Most characters a field's box accepts (its width in the table; 11 for the number).
    static int maxLength(const QString &field);

    // Binds to `accounts` (Comptes or ComptesOcas) on its current row.
    void open(Table &accounts);
    Table *table() const { return m_table; }

    QString text(const QString &field) const;
    // A value the field refuses is told and leaves the field as it was; false then.
    bool setText(const QString &field, const QString &text);
    void prior();
    void next();
    // "Valider": stores the row and renumbers the managed accounts; false when the engine
    // refused (told to the user).
    bool save();

signals:
    void rowChanged(); // the row moved or its values changed: the boxes read it again

private:
    // Runs an action on the bound row; an engine error is told and the boxes read the row again.
    bool runOnRow(const std::function<void()> &action);
    Workspace &m_ws;
    QPointer<Table> m_table;
    QMetaObject::Connection m_watch;
};

} // namespace kerbo
