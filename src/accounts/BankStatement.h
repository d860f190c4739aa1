#pragma once
// Printing a bank identity statement for one account: the four statements of the
// "Utilitaires" tab, each with its layout file in the working folder.
#include <QString>
#include <QVariant>

namespace kerbo {

class Table;
class Workspace;

enum class StatementKind { RibSimple, RibInternational, RipSimple, RipInternational };

// Layout file of a statement, in the working folder: project5.rav, project3.rav, project1.rav,
// project2.rav.
QString statementFile(StatementKind kind);

// One statement panel: the account chosen in one of its two lists, and its print button.
class BankStatement {
public:
    BankStatement(Workspace &ws, StatementKind kind);

    StatementKind kind() const { return m_kind; }
    // The account to print is the current row of `accounts` (Comptes or ComptesOcas).
    void choose(Table &accounts);
    Table *chosenTable() const { return m_table; }
    // Position of the chosen account in the view of `accounts`, -1 when it was chosen in the
    // other table or is no longer there. The account is the row holding its number and name;
    // when renumbering gave the number to another row, the row holding its name.
    int chosenPosition(const Table &accounts) const;
    bool canPrint() const { return m_table != nullptr; }

    // Makes the chosen account the current row of its table again, loads the layout and sends
    // the page to the print preview. A missing or damaged layout, or an account that is no
    // longer there, is told in a message; false then.
    bool print();

private:
    Workspace &m_ws;
    StatementKind m_kind;
    Table *m_table = nullptr;
    QVariant m_number; // key of the chosen account
    QString m_name;     // the name that finds it again when renumbering moved its key
};

} // namespace kerbo
