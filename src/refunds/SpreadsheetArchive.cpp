/*
 * Writes refund claims into spreadsheet workbooks and, for archiving runs, removes them from the
 * claims table. archiveToWorkbook and archiveOneClaim both go through addToWorkbook. It reads the
 * workbook, or its template when absent, inserts the claims as new rows from row 4 and writes the
 * file once, keeping the earlier bytes in a Previous. The archiving paths remove rows only after
 * that write. If removal fails, undone puts the workbook back from Previous, and when that also
 * fails it tells the user the claims are in both places. The other functions show, reset or
 * restore a workbook file, refusing while a spreadsheet lock file sits beside it.
 */
#include "SpreadsheetArchive.h"

#include "common/Titles.h"
#include "store/Backup.h"
#include "store/Fields.h"
#include "store/TableBatch.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kerbo {

namespace {

// Columns A to G, the ledger's grid in its order.
const QStringList kTitles{QStringLiteral("Type"),          QStringLiteral("Produit"), QStringLiteral("Date d'envoi"),
                          QStringLiteral("Compte"),        QStringLiteral("Mt Prevu"), QStringLiteral("Date Rembours"),
                          QStringLiteral("Mt Réel")};
// Must match the counts of kTitles and kWidths, which are indexed up to kColumns - 1.
constexpr int kColumns = 7;
// Zero-based: blankWorkbook puts the title at index 0 and the column titles at index 2, so claims
// start at index 3.
constexpr int kFirstClaimRow = 3; // row 4
// Widths in characters of the blank workbooks; a run keeps whatever widths the file has.
constexpr int kWidths[kColumns] = {6, 40, 12, 22, 12, 14, 12};

// The name the maintenance panel's questions and messages use.
QString shownName(WorkbookFile which) { return workbookBackupName(which); }

void setWidths(WorkbookSheet &sheet)
{
    // Widths are given in characters and set in 1/256ths of a character: the product column's 40
    // becomes 10240.
    for (int c = 0; c < kColumns; ++c) sheet.setColumnWidth(c, kWidths[c] * 256);
}

// LibreOffice leaves `.~lock.<name>#` beside a file it has open, Excel `~$<name>`.
QString lockOf(const QString &path)
{
    // For archives.xls the candidates are ".~lock.archives.xls#" and "~$archives.xls" in the same
    // folder. Only the lock's file name is returned, for the message, or an empty string when
    // neither exists.
    const QFileInfo info(path);
    for (const QString &lock : {QStringLiteral(".~lock.%1#"), QStringLiteral("~$%1")}) {
        const QString candidate = info.dir().filePath(lock.arg(info.fileName()));
        if (QFileInfo::exists(candidate)) return QFileInfo(candidate).fileName();
    }
    return QString();
}

QString lockedMessage(const QString &path, const QString &lock)
{
    return QStringLiteral("Le classeur %1 est ouvert dans le tableur : fermez-le, puis recommencez.\n"
                          "(S'il est déjà fermé, supprimez le fichier « %2 » du dossier de travail.)")
        .arg(QFileInfo(path).fileName(), lock);
}

// A claim picked for a run: its key and record number, used to find the row again at removal, and
// the values written to the workbook.
struct Visit {
    QString key;
    // Record number when collected; removeClaims checks the key at that position before removing.
    int position;
    ArchivedClaim claim;
};


// The claims in view, in order: every one, or those with a received amount.
QList<Visit> claimsInView(Table &t, bool refundedOnly)
{
    t.ensureOpen();
    QList<Visit> out;
    for (t.first(); !t.eof(); t.next()) {
        // With refundedOnly, rows with a null received amount are skipped; the walk follows the
        // table's current filter and order and moves its cursor.
        if (refundedOnly && t.isNull(field::RefundedAmount)) continue;
        out.append({t.text(field::ClaimKey), t.recNo(), claimOfRow(t)});
    }
    return out;
}

void writeClaim(WorkbookSheet &sheet, int row, const ArchivedClaim &c)
{
    sheet.setText(row, 0, c.offerType);
    sheet.setText(row, 1, c.productName);
    sheet.setDate(row, 2, c.sentDate);
    sheet.setText(row, 3, c.accountName);
    // Unset amounts leave their cells unwritten instead of writing zero; set ones use the euro
    // format.
    if (c.expectedAmount) sheet.setNumber(row, 4, *c.expectedAmount, workbook::kEuroFormat);
    sheet.setDate(row, 5, c.refundDate);
    if (c.receivedAmount) sheet.setNumber(row, 6, *c.receivedAmount, workbook::kEuroFormat);
}

// The workbook as it was before a run, to put back when the run cannot finish.
struct Previous {
    QString path;
    bool existed = false;
    // Filled only when the workbook existed before the run; otherwise putBack deletes the file
    // instead.
    QByteArray bytes;

    bool putBack() const
    {
        // A workbook the run created is deleted; already gone also counts as success.
        if (!existed) return !QFileInfo::exists(path) || QFile::remove(path);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // put-back leaves no half-written workbook.
        QSaveFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    }
};

// The one read and the one write of a run: the claims, in visit order, go in at row 4 of the
// first sheet, the last visited on top; columns A to G move down, nothing else does, and every
// format of the file stays. Returns
// the message to show when nothing could be written (the workbook is then as it was).
QString addToWorkbook(const Workspace &ws, WorkbookFile which, const QList<ArchivedClaim> &claims, Previous *previous)
{
    const QString path = workbookPath(ws, which);
    const QString name = QFileInfo(path).fileName();
    const QString lock = lockOf(path);
    // A lock stops the run before anything is read or noted in previous.
    if (!lock.isEmpty()) return lockedMessage(path, lock);
    previous->path = path;
    previous->existed = QFileInfo::exists(path);
    // A missing workbook starts from its template; a damaged one is never replaced.
    const QString source = previous->existed ? path : workbookTemplatePath(ws, which);
    // No workbook and no template: there is nothing to start from.
    if (!previous->existed && !QFileInfo(source).isFile())
        return QStringLiteral("Le classeur %1 n'existe pas et son modèle vide courriers/%2 est absent : rien n'a été modifié.")
            .arg(name, workbookBackupName(which));
    QString error;
    const std::optional<QByteArray> bytes = workbook::loadFile(source, &error);
    if (!bytes) return error + QStringLiteral("\nRien n'a été modifié.");
    // Only an existing workbook's bytes are kept for putBack; template bytes are not needed since
    // putBack then deletes.
    if (previous->existed) previous->bytes = *bytes;

    // The file's own records are edited: what the user formatted stays as it is.
    const int n = int(claims.size());
    WorkbookSheet rows;
    // Rows are filled in reverse so the last visited lands on top: with three claims, claims[0]
    // goes to row 2 of the block and claims[2] to row 0.
    for (int k = 0; k < n; ++k) writeClaim(rows, n - 1 - k, claims[k]);
    const workbook::RowInsertion edit =
        workbook::insertRows(*bytes, QFileInfo(source).fileName(), kFirstClaimRow, kColumns - 1, n, rows);
    const QString nothingChanged = QStringLiteral("\nRien n'a été modifié.");
    switch (edit.problem) {
    case workbook::RowInsertion::Problem::None: break;
    case workbook::RowInsertion::Problem::Full:
        return QStringLiteral("Le classeur %1 est plein (%2 lignes au plus) : rien n'a été modifié.")
            .arg(name)
            .arg(WorkbookSheet::kMaxRows);
    case workbook::RowInsertion::Problem::Unreadable:
    case workbook::RowInsertion::Problem::Unsafe: return edit.message + nothingChanged;
    case workbook::RowInsertion::Problem::NoRoom:
        // A disk too full for the check of the edited file is too full to write it.
        workbook::writeFile(std::nullopt, path, &error);
        return error + nothingChanged;
    }
    // An empty return means the workbook was written; anything else is the message for the caller.
    if (!workbook::writeFile(edit.file, path, &error)) return error + nothingChanged;
    return QString();
}

// The archived claims leave the table together, or none does.
QString removeClaims(Table &t, const QList<Visit> &visits)
{
    try {
        // The removals are grouped in a TableBatch committed only after every row is gone; a throw
        // skips the commit.
        TableBatch batch({&t});
        // From the last: removing a row never moves the ones before it.
        for (auto v = visits.crbegin(); v != visits.crend(); ++v) {
            t.moveTo(v->position);
            // A stale record number is caught by comparing keys; the row is then searched by key,
            // and if it is gone the whole batch fails.
            if (t.eof() || t.text(field::ClaimKey) != v->key) {
                if (!t.locate(field::ClaimKey, v->key))
                    throw StoreError(QStringLiteral("Le remboursement %1 n'est plus dans la table.").arg(v->key));
            }
            t.remove();
        }
        batch.commit();
    } catch (const StoreError &e) {
        return e.message();
    }
    return QString();
}

// After the workbook was written, the table refused: the workbook goes back as it was.
QString undone(const Previous &previous, const QString &tableError)
{
    const QString name = QFileInfo(previous.path).fileName();
    // A successful put-back leaves table and workbook as before the run; a failed one leaves the
    // claims in both, and the message asks the user to delete one copy.
    if (previous.putBack())
        return QStringLiteral("Les remboursements n'ont pas pu être retirés de la table : %1\n%2 a été remis comme avant ; "
                              "rien n'a été modifié.")
            .arg(tableError, name);
    return QStringLiteral("Les remboursements n'ont pas pu être retirés de la table : %1\nIls sont aussi dans %2 : "
                          "supprimez-les de l'un des deux.")
        .arg(tableError, name);
}

void report(Dialogs &d, WorkbookRun run, int n)
{
    // n < 2 takes the singular, so 0 and 1 read alike.
    if (run == WorkbookRun::Copy)
        d.message(QStringLiteral("Copie terminé !"),
                  QString::number(n) + (n < 2 ? QStringLiteral(" rembours copié") : QStringLiteral(" rembours ont été copiés.")));
    else
        d.message(QStringLiteral("Archivage terminé !"),
                  QString::number(n) + (n < 2 ? QStringLiteral(" fiche archivée.") : QStringLiteral(" fiches ont été archivées.")));
}

} // namespace

ArchivedClaim claimOfRow(const Table &t)
{
    ArchivedClaim c;
    c.offerType = t.text(field::OfferType);
    c.productName = t.text(field::ProductName);
    c.accountName = t.text(field::Name);
    c.sentDate = t.date(field::SentDate);
    c.refundDate = t.date(field::RefundDate);
    // Null amounts become unset optionals, so the matching workbook cells stay empty.
    if (!t.isNull(field::ExpectedAmount)) c.expectedAmount = t.money(field::ExpectedAmount);
    if (!t.isNull(field::RefundedAmount)) c.receivedAmount = t.money(field::RefundedAmount);
    return c;
}

QString workbookPath(const Workspace &ws, WorkbookFile which)
{
    return ws.path(which == WorkbookFile::Archives ? QStringLiteral("archives.xls") : QStringLiteral("copie archives.xls"));
}

QString workbookTemplatePath(const Workspace &ws, WorkbookFile which)
{
    return ws.path(QStringLiteral("courriers/") + workbookBackupName(which));
}

QString workbookBackupName(WorkbookFile which)
{
    return which == WorkbookFile::Archives ? QStringLiteral("archives.xls") : QStringLiteral("copiearchives.xls");
}

Workbook blankWorkbook(WorkbookFile which)
{
    WorkbookSheet sheet(QStringLiteral("Feuil1"));
    sheet.setText(0, 0, which == WorkbookFile::Archives ? QStringLiteral("Archives des remboursements")
                                                        : QStringLiteral("Copie des remboursements"));
    // Column titles go on index 2, leaving index 1 empty between the title and the headings.
    for (int c = 0; c < kColumns; ++c) sheet.setText(2, c, kTitles[c]);
    setWidths(sheet);
    Workbook book;
    book.sheets.append(sheet);
    return book;
}

int archiveToWorkbook(Workspace &ws, WorkbookRun run)
{
    Dialogs &d = ws.services().dialogs;
    // Only ArchiveAll asks; a No returns -1 before the table is read.
    if (run == WorkbookRun::ArchiveAll &&
        !d.question(title::Warning, QStringLiteral("Cette opération videra toutes les données de la table remboursements !")))
        return -1;
    Table &t = ws.rembours3();
    QList<Visit> visits;
    try {
        // A read error stops the run with -1 before the workbook is touched.
        visits = claimsInView(t, run == WorkbookRun::ArchiveRefunded);
    } catch (const StoreError &e) {
        d.message(title::WarningUnspaced, e.message(), Dialogs::Icon::Warning);
        return -1;
    }
    // An empty view writes nothing but still reports 0 and returns 0.
    if (!visits.isEmpty()) {
        QList<ArchivedClaim> claims;
        for (const Visit &v : visits) claims.append(v.claim);
        Previous previous;
        // Copy runs go to the copy workbook; both archive runs go to archives.xls.
        const WorkbookFile which = run == WorkbookRun::Copy ? WorkbookFile::Copy : WorkbookFile::Archives;
        const QString problem = addToWorkbook(ws, which, claims, &previous);
        if (!problem.isEmpty()) {
            d.message(title::WarningUnspaced, problem, Dialogs::Icon::Warning);
            return -1;
        }
        // Rows are removed only for archive runs and only once the workbook is written.
        if (run != WorkbookRun::Copy) {
            const QString tableError = removeClaims(t, visits);
            if (!tableError.isEmpty()) {
                d.message(title::WarningUnspaced, undone(previous, tableError), Dialogs::Icon::Warning);
                return -1;
            }
        }
    }
    report(d, run, int(visits.size()));
    return int(visits.size());
}

bool archiveOneClaim(Workspace &ws, const QString &claimName, const ArchivedClaim &claim)
{
    Dialogs &d = ws.services().dialogs;
    Previous previous;
    const QString problem = addToWorkbook(ws, WorkbookFile::Archives, {claim}, &previous);
    if (!problem.isEmpty()) {
        d.message(title::WarningUnspaced, problem, Dialogs::Icon::Warning);
        return false;
    }
    Table &t = ws.rembours3();
    QString tableError;
    try {
        // What the window typed is in the workbook; the row itself leaves the table.
        if (t.state() == Table::State::Edit || t.state() == Table::State::Insert) t.cancel();
        TableBatch batch({&t});
        // The row is found by name rather than taken from the current position; if it has gone,
        // the workbook is put back.
        if (!t.locate(field::ClaimKey, claimName))
            throw StoreError(QStringLiteral("Le remboursement %1 n'est plus dans la table.").arg(claimName));
        t.remove();
        batch.commit();
    } catch (const StoreError &e) {
        tableError = e.message();
    }
    if (!tableError.isEmpty()) {
        d.message(title::WarningUnspaced, undone(previous, tableError), Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

bool showWorkbook(Workspace &ws, WorkbookFile which, bool fromUtilities)
{
    const QString path = workbookPath(ws, which);
    // Only a missing workbook starts from its template: an existing one may be the only record.
    if (!QFileInfo::exists(path) && QFileInfo(workbookTemplatePath(ws, which)).isFile())
        replaceFile(workbookTemplatePath(ws, which), path);
    // True only when the file exists and the desktop service opened it; otherwise one of three
    // messages is chosen by fromUtilities and which.
    if (QFileInfo(path).isFile() && ws.services().desktop.openFile(path)) return true;
    QString text;
    if (!fromUtilities)
        text = QStringLiteral("Excel n'est pas présent sur votre ordinateur, vous pouvez utiliser le mode texte");
    else if (which == WorkbookFile::Archives)
        text = QStringLiteral("Excel n'est pas présent sur votre ordinateur ou le fichier \"archives.xls\" n'existe pas, "
                              "vous pouvez le restaurer ou utiliser le mode texte");
    else
        text = QStringLiteral("Excel n'est pas présent sur votre ordinateur ou le fichier \"copie archives.xlx\" n'existe "
                              "pas, vous pouvez le créer ou utiliser le mode texte");
    ws.services().dialogs.message(title::WarningUnspaced, text, Dialogs::Icon::Warning);
    return false;
}

namespace {

// RAZ and Restaurer: `from` replaces the workbook, after the question and the checks.
bool replaceWorkbook(Workspace &ws, WorkbookFile which, const QString &question, const QString &from,
                     const QString &missing, const QString &unreadable)
{
    Dialogs &d = ws.services().dialogs;
    // Question first: a No returns false before any check.
    if (!d.question(title::Warning, question)) return false;
    const QString path = workbookPath(ws, which);
    auto refuse = [&](const QString &text) {
        d.message(title::Warning, text, Dialogs::Icon::Warning);
        return false;
    };
    if (!QFileInfo(from).isFile()) return refuse(missing);
    QString error;
    // The source must read as a workbook before it may replace the current one.
    if (!workbook::read(from, &error)) return refuse(unreadable);
    const QString lock = lockOf(path);
    // A workbook locked by the spreadsheet program is not replaced.
    if (!lock.isEmpty()) return refuse(lockedMessage(path, lock));
    if (!replaceFile(from, path))
        return refuse(QStringLiteral("Le classeur %1 n'a pas pu être remplacé : il est resté comme avant.")
                          .arg(QFileInfo(path).fileName()));
    // The beep marks a successful replacement only.
    ws.services().sound.beep();
    return true;
}

} // namespace

bool resetWorkbook(Workspace &ws, WorkbookFile which)
{
    // shownName is the backup name, so for the copy workbook the messages say "copiearchives.xls";
    // the source is the blank template in courriers/.
    const QString name = shownName(which);
    return replaceWorkbook(ws, which,
                           QStringLiteral("Cette opération remplace le fichier %1 par un fichier vide").arg(name),
                           workbookTemplatePath(ws, which),
                           QStringLiteral("Le classeur vide courriers/%1 est absent : %2 n'a pas été remplacé.")
                               .arg(name, QFileInfo(workbookPath(ws, which)).fileName()),
                           QStringLiteral("Le classeur vide courriers/%1 est illisible : %2 n'a pas été remplacé.")
                               .arg(name, QFileInfo(workbookPath(ws, which)).fileName()));
}

bool restoreWorkbook(Workspace &ws, WorkbookFile which)
{
    const QString name = shownName(which);
    // Backups are looked up in sauvetables/ under the configured backup folder, or under the
    // working folder when none is set.
    const QString backupDir = ws.backup.dir.isEmpty() ? ws.workDir() : ws.backup.dir;
    return replaceWorkbook(ws, which, QStringLiteral("Le tableau %1 sera remplacé par sa dernière sauvegarde ").arg(name),
                           QDir(backupDir).filePath(QStringLiteral("sauvetables/") + workbookBackupName(which)),
                           QStringLiteral("Il n'y a pas de sauvegarde de %1 : rien n'a été restauré.").arg(name),
                           QStringLiteral("La sauvegarde de %1 est illisible : elle n'a pas été restaurée.").arg(name));
}

} // namespace kerbo
