#pragma once
// Recording a claim: one row in Rembours3 (followed by the refund ledger), one in Memoire (read
// by the capture to warn of an earlier claim) and one fewer product left to buy on the offer.
// Also the claim key tying an offer to an account, the history marks of the account list and
// the name a letter file is saved under.
//
// A claim is filed under the offer and the managed account the letters tab shows, passed in
// explicitly: refilling the account list moves the current row of Comptes to the last account,
// so the current row is not a safe witness of the user's choice.
#include <QString>

namespace kerbo {

class Table;
class Workspace;

// The managed account a claim is filed under.
struct ClaimAccount {
    QString name;
    QString initials;
};

// The first 25 characters of a product name less / : * ? " < > (dropped characters still count
// towards the 25): the part of the claim key and of the letter's file name taken from the offer.
QString cleanedProductName(const QString &productName);

// Cleaned name, a blank, the account's initials.
// "Lait 1/2 écrémé : pack de 6 bouteilles" + "MA" gives "Lait 12 écrémé  pack de MA".
QString claimKey(const QString &productName, const QString &initials);

// The text without any "(" or ")".
QString withoutParentheses(const QString &text);

// The account's name as the account list shows it, in parentheses
// when a claim of this offer for this account is in Rembours3 (key compared ignoring case).
QString accountListEntry(Table &rembours3, const QString &productName, const ClaimAccount &account);

// The letter's file name: cleaned name, " ", initials, " ", ".rtf" ("Yaourt nature x8 MA .rtf").
// Path separators ('/' and '\\') are dropped from the initials and from the cleaned name (where
// the claim key keeps a backslash) so that the file stays in its folder on every system.
QString letterFileName(const QString &productName, const QString &initials);

// The absolute path of the letter file, courriers/<name> under `workDir`.
QString letterFilePath(const QString &workDir, const QString &productName, const QString &initials);

enum class ClaimResult {
    Recorded, // a new claim: Rembours3, Memoire, Reste lowered
    Replaced, // the same offer and account again, the user said Yes: the old claim replaced
    Kept,     // the same offer and account again, the user said No: nothing written
};

// Records the claim of the offer named `offer` (made the current row of Produits) for `account`,
// with the amount shown in the letters tab's amount field (`shownAmount`, "2,50 €"; 0 when it is not an
// amount). Asks before replacing an existing claim ("Attention !", Yes/No, after a beep).
// Replacing deletes the old Rembours3 row, whether or not the refund ledger's filter shows it,
// and posts the new one in one transaction (a failure keeps the old claim) and replaces this
// product's Memoire row for this account's name. A new claim's three tables are written the
// same way: all of them or none. The ledger keeps its filter and its current row. Runs neither
// the sheet-deletion offer nor the refill of the account list: the caller does.
// Throws StoreError when the offer is not found or a table cannot be written.
ClaimResult fileClaim(Workspace &ws, const QString &offer, const ClaimAccount &account, const QString &shownAmount);

// The checks of " Enregistrer remboursement" before a claim recorded without a letter, on the offer `offer`
// (current row of Produits): the message shown ("Attention !") and false when it cannot be
// recorded (occasional account, an amount of 0, no first enclosure). An offer without any
// amount passes. Throws StoreError when the offer is not found.
bool mayRecordWithoutLetter(Workspace &ws, const QString &offer, bool occasionalAccount);

// The warning shown on each click in the "Reste" field.
inline const QString kManualRemainingWarning = QStringLiteral("Vous modifiez manuellement le reste !");

} // namespace kerbo
