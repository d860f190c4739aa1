#pragma once
// Managed and occasional accounts: the rules shared by the entry windows, the change window
// and the "Comptes" tab (numbering, the sample account, the display form of the number).
#include <QString>

namespace kerbo {

class Table;
class Workspace;

// Name of the sample account that tables delivered with the program may hold.
inline const QString kSampleAccountName = QStringLiteral("EXEMPLE Compte");

// The account number regrouped for display: character 2, characters 3-5, 6-7 and 8, separated
// by two blanks: "1  234  56  7" for "01234567A20".
QString displayedAccountNumber(const QString &accountNumber);

// Number proposed for a new account: the current managed row's NbComptes plus one; empty when
// that row has none (an empty table included); "1" when the field cannot be read at all.
QString proposedNumber(const Table &comptes);

// Removes the sample account from the managed accounts (name compared without regard to
// case); true when it was there. Engine errors reach the caller.
bool removeSampleAccount(Table &comptes);

// Renumbers the managed accounts in key order: Numero 1..n and NbComptes n on every row. A
// pending change of the current row is stored first. Ends on the last row. Numbers never
// collide on the way, whatever the table held (zero, negative or missing numbers included).
void renumberAccounts(Table &comptes);

// "Valider" of the change window: stores the pending change of the account being changed (in
// Comptes or ComptesOcas), then renumbers the managed accounts. A change that empties the
// number is refused (StoreError) and left pending.
void storeAccountChange(Table &edited, Table &comptes);

} // namespace kerbo
