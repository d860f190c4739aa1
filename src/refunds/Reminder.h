#pragma once
// The reminder letter of a claim whose refund has not come ("Relance" on the refunds tab and in
// its grid's menu): written in the letter editor from the claim, the account's sender block and
// the handler's address of the sheet, saved in courriers/ beside the claim letter. It records no
// claim: only the day of the reminder is stored in the claim (DateRelance), and the wait for the
// refund counts from that day.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class QTextDocument;

namespace kerbo {

class LetterEditorPort;
class Table;
class Workspace;

// One claim of Rembours3, as read from its row.
struct ClaimRecord {
    QString key;         // NomRembours
    QString productName; // NomProduit
    QString accountName; // Nom
    QString initials;    // Initiales
    QString letterFile;  // NomFichierRTF
    QDate sent, refunded, reminded;
    std::optional<double> expected; // MontantPrevu
};
// The current row of `claims` (Rembours3); reminded stays empty on a table not yet upgraded.
ClaimRecord readClaimRecord(const Table &claims);

// "<claim key> relance <dd-mm-yyyy>.rtf", without path separators, so that the file stays in
// courriers/: "Yaourt nature x8 MA relance 13-12-2026.rtf".
QString reminderFileName(const QString &claimKey, const QDate &day);
QString reminderFilePath(const QString &workDir, const QString &claimKey, const QDate &day);

// Who writes and who receives: read from the account (Comptes, by name and initials) and from
// the sheet (Produits, else Archives, by product name) without moving the rows the tabs show.
struct ReminderParties {
    QStringList sender;  // four lines; the account's name alone when it is no longer there
    QStringList handler; // the offer's address lines; empty when the sheet is gone
    QString dateLine;    // "Paris le 13/12/2026"
};
ReminderParties reminderParties(Workspace &ws, const ClaimRecord &claim, const QDate &today);

// The lines of the reminder letter: sender, handler, date line, subject with the claim key, and
// a body naming the product, the sending date, the expected amount (and an earlier reminder).
QStringList reminderLines(const ClaimRecord &claim, const ReminderParties &parties);
// The letter in the editor's document, in the claim letter's font and indents.
void fillReminder(QTextDocument &document, const ClaimRecord &claim, const ReminderParties &parties);

// Stores `day` as the last reminder of the claim `claimKey` (the claims table's current row then
// is that claim); nothing else of the claim changes. Raises StoreError.
void recordReminder(Table &claims, const QString &claimKey, const QDate &day);

// The messages of "Relance" ("Attention !").
QString noClaimToRemindMessage();
QString refundedClaimMessage();

// "Relance" on the current claim of the ledger: the letter composed in the editor, saved under
// its reminder name (never over an existing file unasked); once it went out (saved or printed)
// today is recorded as the claim's reminder day. True when it was recorded. Raises StoreError.
bool remindClaim(Workspace &ws, LetterEditorPort &editor);

} // namespace kerbo
