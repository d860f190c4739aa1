/*
 * Builds a reminder letter for a claim that has not been refunded, and records when it went out.
 * remindClaim checks the current row of the claims table and reads it into a ClaimRecord.
 * reminderParties gathers the sender, the date line and the handler address, and reminderLines
 * turns them into letter lines. These go to the letter editor along with a file path under
 * courriers/. Only when the editor reports the letter done does recordReminder write today's date
 * into the claim's row. The account and sheet lookups open Table objects of their own, so the
 * claims table's row is the only shared position the flow uses.
 */
#include "Reminder.h"

#include "common/Locale.h"
#include "common/Titles.h"
#include "letters/LetterComposition.h"
#include "letters/LettersFlow.h"
#include "store/Fields.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QDir>

namespace kerbo {

namespace {

// The one-space spacer line that reminderLines puts between the parts of the letter wherever a
// blank line is wanted.
const QString kBlank = QStringLiteral(" ");
const QChar kNoBreak(0x00A0);

// Wraps text in guillemets with a no-break space inside each mark, so a line break cannot separate
// a mark from the name: "Yaourt" becomes « Yaourt » with U+00A0 on both inner sides.
QString quoted(const QString &text) { return QString(QChar(0x00AB)) + kNoBreak + text + kNoBreak + QChar(0x00BB); }

// A row found on a cursor of its own: the rows the tabs show do not move.
bool findAccount(Table &accounts, const ClaimRecord &claim)
{
    // Record number of the first row whose name matches regardless of case, kept as a fallback
    // when no row also matches the initials. Rows Dupont/AB and DUPONT/MA with claim Dupont/MA
    // return at the second row; with claim Dupont/XY the loop reaches eof and moveTo goes back to
    // Dupont/AB.
    int byName = -1;
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        if (accounts.text(field::Name).compare(claim.accountName, Qt::CaseInsensitive) != 0) continue;
        // Initials compare case-sensitively, unlike the name; an exact match returns at once with
        // the cursor on that row.
        if (accounts.text(field::Initials) == claim.initials) return true;
        if (byName < 0) byName = accounts.recNo();
    }
    // No name matched: the cursor stays at eof, and callers read nothing from it.
    if (byName < 0) return false;
    accounts.moveTo(byName);
    return true;
}

// Keeps lines that have text after trimming, untouched and in order, so empty fields of an address
// block leave no gaps.
QStringList nonEmpty(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty()) out << l;
    return out;
}

// The handler's address of the sheet of `productName`, while a sheet of that name is kept.
QStringList handlerAddress(Workspace &ws, const QString &productName)
{
    // Current product sheets are searched before archived ones. The first table that exists and
    // holds the product (name compared ignoring case) gives the address, and a missing table file
    // is skipped rather than opened.
    for (const TableSchema &schema : {schemas::produits(), schemas::archives()}) {
        Table sheets(schema, ws.workDir());
        if (!sheets.exists()) continue;
        sheets.open();
        if (sheets.locate(field::ProductName, productName, Table::IgnoreCase))
            return nonEmpty(blockLines(offerAddressBlock(sheets)));
    }
    // Empty when neither table holds the product; reminderLines then leaves out the whole handler
    // block.
    return {};
}

} // namespace

// Reads only the current row; the caller places the cursor on the claim first.
ClaimRecord readClaimRecord(const Table &claims)
{
    ClaimRecord c;
    c.key = claims.text(field::ClaimKey);
    c.productName = claims.text(field::ProductName);
    c.accountName = claims.text(field::Name);
    c.initials = claims.text(field::Initials);
    c.letterFile = claims.text(field::LetterFile);
    c.sent = claims.date(field::SentDate);
    c.refunded = claims.date(field::RefundDate);
    if (claims.hasField(field::ReminderDate)) c.reminded = claims.date(field::ReminderDate);
    // A null amount leaves expected unset, so the letter drops the amount clause rather than
    // printing zero.
    if (!claims.isNull(field::ExpectedAmount)) c.expected = claims.money(field::ExpectedAmount);
    return c;
}

QString reminderFileName(const QString &claimKey, const QDate &day)
{
    QString name = claimKey;
    // Both separators are removed: a key "A/B MA" gives "AB MA relance 13-12-2026.rtf".
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    return name + QStringLiteral(" relance ") + day.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".rtf");
}

QString reminderFilePath(const QString &workDir, const QString &claimKey, const QDate &day)
{
    // Joins the working folder, courriers and the file name; creating the folder is left to
    // remindClaim.
    return QDir(QDir(workDir).absoluteFilePath(QStringLiteral("courriers"))).absoluteFilePath(reminderFileName(claimKey, day));
}

ReminderParties reminderParties(Workspace &ws, const ClaimRecord &claim, const QDate &today)
{
    ReminderParties p;
    Table accounts(schemas::comptes(), ws.workDir());
    if (accounts.exists()) {
        accounts.open();
        if (findAccount(accounts, claim)) {
            p.sender = nonEmpty(blockLines(senderBlock(accounts)));
            // The account's own date line is used only when it has a town; otherwise the fallback
            // below gives "Le " and the formatted date.
            if (!accounts.text(field::Town).trimmed().isEmpty()) p.dateLine = accountDateLine(accounts, today);
        }
    }
    // Account not found or its block blank: the claim's account name becomes the only sender line;
    // with no name either, sender stays empty.
    if (p.sender.isEmpty() && !claim.accountName.isEmpty()) p.sender << claim.accountName;
    if (p.dateLine.isEmpty()) p.dateLine = QStringLiteral("Le ") + formatDate(today);
    p.handler = handlerAddress(ws, claim.productName);
    return p;
}

QStringList reminderLines(const ClaimRecord &claim, const ReminderParties &parties)
{
    QStringList lines = parties.sender;
    lines << kBlank;
    // The handler block and its spacer appear only when an address was found.
    if (!parties.handler.isEmpty()) lines << parties.handler << kBlank;
    lines << parties.dateLine << kBlank << kBlank;
    lines << QStringLiteral("Objet : relance de ma demande de remboursement");
    lines << QStringLiteral("Référence : ") + claim.key;
    lines << kBlank << QStringLiteral("Madame, Monsieur,") << kBlank;

    // An invalid sent date drops the date clause, so the sentence opens with "Je vous ai adressé"
    // alone.
    QString request = claim.sent.isValid() ? QStringLiteral("Le %1, je vous ai adressé").arg(formatDate(claim.sent))
                                           : QStringLiteral("Je vous ai adressé");
    request += QStringLiteral(" une demande de remboursement pour le produit ") + quoted(claim.productName);
    // Only an unset amount drops the clause; an amount of zero is still shown.
    if (claim.expected) request += QStringLiteral(", d'un montant de ") + shownAmount(*claim.expected);
    lines << request + QLatin1Char('.');
    // An earlier reminder is mentioned only when the claim already carries a valid ReminderDate.
    if (claim.reminded.isValid())
        lines << QStringLiteral("Je vous ai déjà relancé à ce sujet le %1.").arg(formatDate(claim.reminded));
    lines << QStringLiteral("À ce jour, je n'ai pas reçu ce remboursement.") << kBlank;
    lines << QStringLiteral("Je vous remercie de bien vouloir y procéder dans les meilleurs délais, ou de "
                            "m'indiquer ce qui s'y oppose.")
          << kBlank;
    lines << QStringLiteral("Veuillez agréer, Madame, Monsieur, l'expression de mes salutations distinguées.")
          << kBlank;
    // The signature line is omitted when the claim has no account name.
    if (!claim.accountName.isEmpty()) lines << claim.accountName;
    return lines;
}

void fillReminder(QTextDocument &document, const ClaimRecord &claim, const ReminderParties &parties)
{
    writeLetterLines(document, reminderLines(claim, parties));
}

void recordReminder(Table &claims, const QString &claimKey, const QDate &day)
{
    claims.ensureOpen();
    // The row is found by key instead of trusting the current position; an unknown key throws
    // before any edit starts.
    if (!claims.locate(field::ClaimKey, claimKey))
        throw StoreError(QStringLiteral("Le remboursement « %1 » est introuvable.").arg(claimKey));
    claims.edit();
    // A failing setValue or post cancels the edit, so the table does not stay in edit state, and
    // the error goes on to the caller.
    try {
        claims.setValue(field::ReminderDate, day);
        claims.post();
    } catch (const StoreError &) {
        claims.cancel();
        throw;
    }
}

QString noClaimToRemindMessage() { return QStringLiteral("Sélectionnez d'abord le remboursement à relancer !"); }
QString refundedClaimMessage() { return QStringLiteral("Ce remboursement a déjà été reçu : pas de relance !"); }

bool remindClaim(Workspace &ws, LetterEditorPort &editor)
{
    Table &claims = ws.rembours3();
    claims.ensureOpen();
    Dialogs &dialogs = ws.services().dialogs;
    // No rows, no current record, or a row without a key: there is no claim to remind.
    if (claims.isEmpty() || claims.recNo() < 0 || claims.text(field::ClaimKey).isEmpty()) {
        dialogs.message(title::Warning, noClaimToRemindMessage(), Dialogs::Icon::Warning);
        return false;
    }
    const ClaimRecord claim = readClaimRecord(claims);
    // A claim with a refund date has been paid and gets no letter.
    if (claim.refunded.isValid()) {
        dialogs.message(title::Warning, refundedClaimMessage(), Dialogs::Icon::Warning);
        return false;
    }
    const QDate today = ws.services().clock.today();
    editor.setCaption(LettersFlow::editorCaption());
    fillReminder(editor.letterDocument(), claim, reminderParties(ws, claim, today));
    editor.setSelectorFont(kLetterFont, int(kLetterFontPt));
    const QString folder = QDir(ws.workDir()).filePath(QStringLiteral("courriers"));
    // The folder is created if missing before the editor is given a save path inside it.
    QDir().mkpath(folder);
    editor.prepareLetter(folder, reminderFilePath(ws.workDir(), claim.key, today));
    // A letter not sent leaves the claim's previous reminder date in place.
    if (!editor.showModal().letterDone) return false;
    // The stored day is the same today used in the file name, so the record and the letter's name
    // agree.
    recordReminder(claims, claim.key, today);
    return true;
}

} // namespace kerbo
