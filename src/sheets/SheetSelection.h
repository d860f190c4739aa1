#pragma once
// The current sheet, as every list of sheets selects it: the routine that runs when a sheet is
// picked in a list, what showing and leaving the "Produits" tab do, the sort and search state
// that the "Web" and "Produits" lists share, and the user's actions that delete or bring back
// sheets. It owns the sheets' working values (the sheet a list comes back to, the sheet typed by
// hand, the undo buttons' state) and announces their changes; the tabs connect to it.
#include "SheetList.h"

#include <QObject>
#include <memory>

namespace kerbo {

class Workspace;

class SheetSelection : public QObject {
    Q_OBJECT
public:
    explicit SheetSelection(Workspace &ws, QObject *parent = nullptr);
    ~SheetSelection() override;

    Workspace &workspace() { return m_ws; }
    SheetListModel &products() { return *m_products; } // the "Web" and "Produits" lists
    SheetListModel &archives() { return *m_archives; } // the "Archives" list

    // The current sheet of Produits becomes the selected one. With no
    // sheet at all, tells the user to capture some and returns false.
    bool selectSheet();
    // The sheet a list comes back to when it is shown again (empty before any was picked).
    QString currentSheetName() const { return m_currentSheetName; }
    // The current sheet of Produits, or the sheet named `name` (a capture just stored it),
    // becomes the one a list comes back to.
    void rememberCurrentSheet();
    void rememberSheet(const QString &name) { m_currentSheetName = name; }
    // " Voir fiche": the remembered sheet (name compared ignoring case) becomes the current row
    // of Produits; before any sheet was named, the current row is the one shown. False when
    // Produits is empty or no sheet has that name.
    bool goToCurrentSheet();

    // A click on row `row` of a list: a sheet being typed by hand is abandoned first (moving
    // would store it), then the row becomes current and the selection routine runs. The
    // Archives list moves the archives and then selects on Produits, as the letters expect.
    bool choose(SheetListModel &list, int row);

    // A sort button: ends the search, selects the order, first row.
    void sort(SheetSort order);
    // A search from either tab; the sheet buttons are neutralised until a sort button.
    void search(const QString &text);
    bool searching() const { return m_products->searching(); }

    // Back to the sheet of `CurrentSheetName` (or the first), selected; a row
    // left without name is deleted.
    void enterProductsTab();
    // A sheet being typed by hand is stored as its validation would; false when
    // it cannot be (the engine's message shown), and the tab should stay.
    bool tryLeaveProductsTab();

    // "Ajouter fiche manuelle" / "Valider fiche manuelle".
    void toggleManualSheet(const QString &proof, const QString &offerKind);
    bool manualSheetOpen() const { return m_manualSheetOpen; }

    // ---- deleting and bringing back (the functions of SheetLifecycle, with their effect on
    // the undo buttons announced) ----

    // "Supprimer la fiche" (Produits) / "Supprimer fiche" (Courriers): the current sheet is
    // selected, then deleted after the question; the sheet that takes its place is remembered.
    bool deleteSheet();
    // "Restaurer la fiche" (Produits) and "Récupérer fiche" (Courriers): the last deleted sheet
    // comes back and is selected.
    void restoreDeletedSheet();
    void recoverDeletedSheet();
    // "Suppimer fiches périmées"; the search ends. Returns the count.
    int purgeExpired();
    // After a claim, when nothing is left to claim: see offerSheetDeletionAfterClaim.
    bool offerDeletionAfterClaim(const QString &remainingShown);
    // The Archives tab's "Restaurer la fiche" (the sheet brought back is remembered, the search
    // ends) and "Supprime fiche".
    bool restoreArchivedSheet();
    bool deleteArchivedSheet();

    // Whether the undo buffers hold a sheet for "Restaurer la fiche" (Produits) and for
    // "Récupérer fiche" (Courriers).
    bool restoreAvailable() const { return m_restoreAvailable; }
    bool recoverAvailable() const { return m_recoverAvailable; }

signals:
    void sheetSelected();                // panels show the new current sheet
    void manualEntryChanged(bool open);  // caption of the manual-sheet button, pickers
    void searchingChanged(bool searching);
    void undoAvailabilityChanged();      // restoreAvailable() or recoverAvailable() changed
    void sheetsChanged();                // sheets deleted or brought back, in Produits or Archives

private:
    void endManualEntry();
    void setManualSheetOpen(bool open);
    void setUndoAvailable(bool restore, bool recover);
    Workspace &m_ws;
    std::unique_ptr<SheetListModel> m_products;
    std::unique_ptr<SheetListModel> m_archives;
    QString m_currentSheetName;
    bool m_manualSheetOpen = false;
    bool m_restoreAvailable = false;
    bool m_recoverAvailable = false;
};

} // namespace kerbo
