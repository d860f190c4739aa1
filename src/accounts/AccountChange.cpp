/*
 * Binds the account change window to the current row of an accounts table. open() follows the
 * table's currentChanged signal, and text() reads a field of that row. setText() puts the row into
 * edit and sets the field at once. Every change, move and save runs through runOnRow, which
 * reports engine errors through the workspace's dialogs and then emits rowChanged. Because the
 * table is held in a QPointer, text() gives empty text once the table is gone.
 */
#include "AccountChange.h"

#include "Accounts.h"
#include "store/Fields.h"
#include "store/ReportErrors.h"
#include "store/Schemas.h"
#include "workspace/Workspace.h"

namespace kerbo {

AccountChange::AccountChange(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws) {}

const QStringList &AccountChange::fields()
{
    static const QStringList list{
        field::Title,         field::Name,           field::Initials,       field::address(1),
        field::address(2),    field::Town,           field::AccountNumber,  field::Bank,
        field::Bank2,         field::BankCode,       field::BranchCode,     field::BankAccount,
        field::RibKey,        field::BankAddress1,   field::BankAddress2,   field::Branch,
        field::iban(1),       field::iban(2),        field::iban(3),        field::iban(4),
        field::iban(5),       field::iban(6),        field::iban(7),        field::Bic};
    return list;
}

int AccountChange::maxLength(const QString &field)
{
    const TableSchema schema = schemas::comptes();
    const int i = schema.fieldIndex(field);
    if (i < 0) return 0;
    // Non-text fields such as the account number get 11 whatever their stored width, and a field
    // missing from the Comptes schema gets 0.
    return schema.fields[i].type == FieldType::Text ? schema.fields[i].width : 11;
}

void AccountChange::open(Table &accounts)
{
    // Drops the watch on any table bound before, so rebinding never leaves two tables feeding
    // rowChanged.
    disconnect(m_watch);
    m_table = &accounts;
    m_watch = connect(&accounts, &Table::currentChanged, this, &AccountChange::rowChanged);
    emit rowChanged();
}

QString AccountChange::text(const QString &field) const
{
    if (!m_table || !m_table->isOpen() || !m_table->hasField(field)) return QString();
    return m_table->text(field);
}

bool AccountChange::runOnRow(const std::function<void()> &action)
{
    if (!m_table) return false;
    if (runReportingErrors(m_ws.services().dialogs, action)) return true;
    emit rowChanged(); // the boxes show what the row really holds
    return false;
}

bool AccountChange::setText(const QString &field, const QString &text)
{
    return runOnRow([&] {
        // Retyping the value a browsed row already holds does nothing, so the row is not put into
        // edit for no change.
        if (m_table->text(field) == text && m_table->state() == Table::State::Browse) return;
        m_table->edit();
        m_table->setValue(field, text);
    });
}

void AccountChange::prior()
{
    runOnRow([&] { m_table->prior(); });
    emit rowChanged();
}

void AccountChange::next()
{
    runOnRow([&] { m_table->next(); });
    emit rowChanged();
}

bool AccountChange::save()
{
    return runOnRow([&] { storeAccountChange(*m_table, m_ws.comptes()); });
}

} // namespace kerbo
