#pragma once
// Deleting a product sheet never loses it: its picture goes to the one-row picture buffer, the
// sheet to the one-row undo buffer and to the archives, and only then is it deleted. The pair
// is always run in this order (picture first) on the current sheet of the product table.
#include <QString>

namespace kerbo {

class Table;
class Workspace;

// The picture row of the current sheet's name (found ignoring case) is copied
// into `visuels2`, emptied first, then deleted from `visuels`. False when the sheet had no
// picture row. A failed copy into the buffer does not stop the deletion.
bool bufferAndDeletePicture(Table &produits, Table &visuels, Table &visuels2);

// The current sheet is copied into `produits2`, emptied first (a failed
// copy is ignored), then into `Archives` replacing an archived sheet of the same name, and then
// deleted from `produits`. When the archive copy fails the sheet stays where it was.
void bufferArchiveAndDeleteSheet(Table &produits, Table &produits2, Table &archives);

// Both halves for the sheet named `name` (ignoring case), as a captured sheet that replaces it
// does: the picture half's failure is ignored, the sheet half's is raised. False when no sheet
// has that name.
bool deleteSheetNamed(const QString &name, Table &produits, Table &visuels, Table &visuels2, Table &produits2,
                         Table &archives);

// ---- the user's actions on sheets (the current sheet of Produits unless said otherwise) ----
// The tabs reach them through SheetSelection, which keeps the undo buttons' state they change.

// "Supprimer la fiche" / "Supprimer fiche": asks "Supprimer la fiche <name> ?" and on Yes runs
// the deletion pair. True when the sheet went; a sheet the engine refuses to delete stays and the
// engine's message is shown.
bool deleteCurrentSheet(Workspace &ws);

// "Restaurer la fiche": the sheet and picture of the undo buffers come back (each copy's
// failure ignored); the buffers are kept. "Récupérer fiche" does the same, then empties them.
// The restored sheet becomes the current one, with its product identifier.
void restoreSheet(Workspace &ws);
void recoverSheet(Workspace &ws);

// "Suppimer fiches périmées": every sheet whose closing date is before today goes, picture and
// sheet, to the buffers and the archives. A sheet whose deletion fails stays and is not counted.
// Shows the count ("Terminé !") and returns it.
int purgeExpiredSheets(Workspace &ws);

// "Supprimer le visuel": the picture shown for the current sheet (found by its NumProduit) is
// deleted; the sheet stays. False when it had none.
bool deleteCurrentPicture(Workspace &ws);

// After a claim: when the shown count of claims left is 0 or cannot be read, offers to delete the sheet
// (its picture stays). True when it was deleted.
bool offerSheetDeletionAfterClaim(Workspace &ws, const QString &remainingShown);

// A sheet typed by hand (SheetSelection knows whether one is open). Starting inserts a new row
// filled with the usual values and the pickers' choices; validating stores it ("XXXX" when
// unnamed, a typed rating brought within 1 to 20) and, when the engine refuses it (a name already
// used), shows why and returns false: the entry stays open. Abandoning drops the row.
void startManualSheet(Workspace &ws, const QString &proof, const QString &offerKind);
bool validateManualSheet(Workspace &ws);
void abandonManualSheet(Workspace &ws);

// Archives tab: "Supprime fiche" deletes the current archived sheet for good, after a question;
// "Restaurer la fiche" brings it back into Produits. When a current sheet has that name, the
// user is asked first and, on Yes, the two change places. True when something changed.
bool deleteArchivedSheet(Workspace &ws);
bool restoreArchivedSheet(Workspace &ws);

} // namespace kerbo
