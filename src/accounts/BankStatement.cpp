/*
 * Prints one account's bank identity statement. choose records a table and the key and name of its
 * current row. print finds that row again by key and name, makes it current, loads the layout file
 * of the statement's kind from the working folder and hands the drawing of the page to the print
 * preview. Table and layout errors become messages and a false result.
 */
#include "BankStatement.h"

#include "StatementLayout.h"
#include "common/Titles.h"
#include "store/Fields.h"
#include "store/Schemas.h"
#include "workspace/Workspace.h"

#include <QPainter>

namespace kerbo {

namespace {
}

// Each kind has a fixed layout file name; the empty result after the switch is reached only for a
// value outside the enumeration.
QString statementFile(StatementKind kind)
{
    switch (kind) {
    case StatementKind::RibSimple: return QStringLiteral("project5.rav");
    case StatementKind::RibInternational: return QStringLiteral("project3.rav");
    case StatementKind::RipSimple: return QStringLiteral("project1.rav");
    case StatementKind::RipInternational: return QStringLiteral("project2.rav");
    }
    return QString();
}

BankStatement::BankStatement(Workspace &ws, StatementKind kind) : m_ws(ws), m_kind(kind) {}

void BankStatement::choose(Table &accounts)
{
    // With the table closed or no current row, the previous choice is kept unchanged.
    if (!accounts.isOpen() || accounts.recNo() < 0) return; // no account there to print
    m_table = &accounts;
    m_number = accounts.value(field::AccountNumber);
    m_name = accounts.text(field::Name);
}

int BankStatement::chosenPosition(const Table &accounts) const
{
    if (&accounts != m_table || !accounts.isOpen()) return -1;
    const int numberColumn = accounts.findField(field::AccountNumber), nameColumn = accounts.findField(field::Name);
    if (numberColumn < 0 || nameColumn < 0) return -1;
    int byName = -1;
    // A row with both the name and the number returns at once; otherwise the first row with the
    // name wins. Example: "X" was chosen with number 3 and renumbering gave it 2, so the row named
    // "X" is returned, not the new holder of 3.
    for (int pos = 0, n = accounts.recordCount(); pos < n; ++pos) {
        const QVariantList row = accounts.rowAt(pos);
        if (row.value(nameColumn).toString() != m_name) continue;
        if (row.value(numberColumn) == m_number) return pos;
        if (byName < 0) byName = pos;
    }
    return byName;
}

bool BankStatement::print()
{
    Dialogs &dialogs = m_ws.services().dialogs;
    if (!m_table) return false;
    // Each panel prints the account shown in its own list, even when another panel or a grid
    // has moved the table since.
    try {
        const int position = chosenPosition(*m_table);
        if (position < 0) {
            dialogs.message(title::Warning, QStringLiteral("Le compte choisi n'existe plus : choisissez-en un autre."),
                            Dialogs::Icon::Warning);
            return false;
        }
        // The number is read again after the move, so the next print matches this row by its
        // current key.
        if (m_table->recNo() != position) m_table->moveTo(position);
        m_number = m_table->value(field::AccountNumber);
    } catch (const StoreError &e) {
        dialogs.error(e.message());
        return false;
    }

    QStringList known;
    // Placeholders are checked against the Comptes field names, also when printing from
    // ComptesOcas.
    for (const FieldDef &f : schemas::comptes().fields) known << f.name;
    StatementLayout layout;
    try {
        layout = loadStatementLayout(m_ws.path(statementFile(m_kind)), known);
    } catch (const LayoutError &e) {
        dialogs.message(title::Warning, e.message(), Dialogs::Icon::Warning);
        return false;
    }

    // The values are read now: the preview may draw the page again later.
    QHash<QString, QString> values;
    for (const QString &field : layout.fields())
        values.insert(field, m_table->hasField(field) ? m_table->text(field) : QString());
    const QString title = layout.title.isEmpty() ? statementFile(m_kind) : layout.title;
    // The lambda copies layout and values, so a later repaint does not depend on this object or on
    // the table's current row.
    m_ws.services().printer.preview(title, [layout, values](QPainter &painter, QPagedPaintDevice &device) {
        renderStatement(layout, [&values](const QString &f) { return values.value(f); }, painter, device);
    });
    return true;
}

} // namespace kerbo
