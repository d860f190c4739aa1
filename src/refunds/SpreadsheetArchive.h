#pragma once
// Spreadsheet archives of the refund claims: `archives.xls` (claims that left the ledger) and
// `copie archives.xls` (claims copied, still in the ledger), both in the working folder, both
// started from their blank templates in courriers/. The workbooks are read and written by the
// program itself; the user's spreadsheet program only shows them.
#include "refunds/Workbook.h"

#include <QDate>
#include <QString>
#include <optional>

namespace kerbo {

class Table;
class Workspace;

enum class WorkbookRun {
    ArchiveRefunded, // "Archiver rembours": the claims in view with a received amount, then removed
    ArchiveAll,      // "Tout archiver    ": every claim in view, then removed (asks first)
    Copy,            // "Copier rembours  ": every claim in view, kept
};

enum class WorkbookFile { Archives, Copy };

// One claim as it goes into a workbook row (columns A to G); an empty date or amount is null.
struct ArchivedClaim {
    QString offerType, productName, accountName;
    QDate sentDate, refundDate;
    std::optional<double> expectedAmount, receivedAmount;
};

// The workbook row of the current claim of `claims` (a Rembours3 view, its edit buffer included).
ArchivedClaim claimOfRow(const Table &claims);

// A run over the claims in view of Rembours3 (its current filter and order): one read and one
// write of the workbook, then the archived claims leave the table together. Shows the report
// ("Archivage terminé !", "Copie terminé !") or the failure through Dialogs. Returns the number
// of rows written, or -1 when the run stopped having changed nothing (answered No, workbook
// unreadable, locked or not writable). The caller then rebuilds the ledger's filter and totals.
int archiveToWorkbook(Workspace &ws, WorkbookRun run);

// "Archive rembours" of the refunds window: writes `claim` (what the window shows, typed values
// included) into archives.xls, then deletes the Rembours3 row keyed `claimName`. False, with
// the message shown, when nothing was changed.
bool archiveOneClaim(Workspace &ws, const QString &claimName, const ArchivedClaim &claim);

// Shows a workbook with the user's spreadsheet program ("Arch." / "Cop." of the Tableur panel
// when `fromUtilities` is false, "Voir archives" / "Voir copie rembours" otherwise; they differ
// in their failure message). A missing workbook starts from its template; an existing one is
// never replaced.
bool showWorkbook(Workspace &ws, WorkbookFile which, bool fromUtilities);

// "RAZ" and "Restaurer" of the "Maintenance tableaux archives" panel: ask, then copy the blank
// template or the saved workbook over this workbook only, and beep. False when nothing changed.
bool resetWorkbook(Workspace &ws, WorkbookFile which);
bool restoreWorkbook(Workspace &ws, WorkbookFile which);

// The workbook's file in the working folder ("archives.xls", "copie archives.xls"), its blank
// template under courriers/ and its name in the backup folder sauvetables (both
// "archives.xls" and "copiearchives.xls").
QString workbookPath(const Workspace &ws, WorkbookFile which);
QString workbookTemplatePath(const Workspace &ws, WorkbookFile which);
QString workbookBackupName(WorkbookFile which);

// The blank workbook delivered as the template: a title in row 1, the ledger's column titles in
// row 3, claims to come from row 4.
Workbook blankWorkbook(WorkbookFile which);

} // namespace kerbo
