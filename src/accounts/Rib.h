#pragma once
// French bank identity: the two-digit key that completes bank code, branch code and account
// number (the "clé RIB"), and the default bank document that capture asks to enclose.
#include <QChar>
#include <QString>

namespace kerbo {

class Workspace;

// One capital letter A to Z -> its digit in the bank key's table (A, J -> 1; B, K, S -> 2 ...
// I, R, Z -> 9); any other character is returned unchanged.
QChar letterDigit(QChar c);

// The first 11 characters of an account number with each capital letter replaced by its digit.
QString numericAccountNumber(const QString &accountNumber);

// Key of a bank identity, two digits from "01" to "97"; empty when it cannot be computed (a part
// empty or holding anything but digits once the letters are converted, an account number that
// is not 11 characters long). A branch code shorter than five digits counts as its value.
QString ribKey(const QString &bankCode, const QString &branchCode, const QString &accountNumber);

// The default bank document ("RIB" or "RIP") kept in params/ribsav.txt. The start of the program
// loads it into Workspace::ribParDefaut; these serve the "Banque " panel.
// True when the "RIB" button is the one to show selected.
bool ribIsDefault(const Workspace &ws);
// Applies and stores the choice of the panel: "RIB" when `rib`, otherwise "RIP".
void setDefaultBankDocument(Workspace &ws, bool rib);

} // namespace kerbo
