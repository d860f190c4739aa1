#include "SheetSelection.h"

#include "SheetLifecycle.h"
#include "common/Titles.h"
#include "store/Fields.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

namespace kerbo {

SheetSelection::SheetSelection(Workspace &ws, QObject *parent)
    : QObject(parent), m_ws(ws), m_products(std::make_unique<SheetListModel>(ws.produits())),
      m_archives(std::make_unique<SheetListModel>(ws.archives()))
{
    connect(m_products.get(), &SheetListModel::searchingChanged, this, &SheetSelection::searchingChanged);
}

SheetSelection::~SheetSelection() = default;

bool SheetSelection::selectSheet()
{
    Table &produits = m_ws.produits();
    produits.ensureOpen();
    rememberCurrentSheet();
    const bool any = !produits.isEmpty();
    if (!any) {
        m_ws.services().dialogs.message(title::Warning,
                                        QStringLiteral("La table produits est vide, chargez des produits dans l'onglet Web"),
                                        Dialogs::Icon::Warning);
    } else {
        endManualEntry();
    }
    rememberCurrentSheet();
    emit sheetSelected();
    return any;
}

void SheetSelection::rememberCurrentSheet()
{
    m_currentSheetName = m_ws.produits().text(field::ProductName);
}

bool SheetSelection::goToCurrentSheet()
{
    Table &produits = m_ws.produits();
    produits.ensureOpen();
    if (produits.isEmpty()) return false;
    // Before any sheet was picked the lists highlight the current row: that one is shown.
    if (m_currentSheetName.isEmpty()) return true;
    return produits.locate(field::ProductName, m_currentSheetName, Table::IgnoreCase);
}

void SheetSelection::endManualEntry()
{
    if (!m_manualSheetOpen) return;
    abandonManualSheet(m_ws);
    setManualSheetOpen(false);
}

void SheetSelection::setManualSheetOpen(bool open)
{
    if (open == m_manualSheetOpen) return;
    m_manualSheetOpen = open;
    emit manualEntryChanged(open);
}

bool SheetSelection::choose(SheetListModel &list, int row)
{
    // Moving would store the sheet being typed; the click means to leave it.
    endManualEntry();
    if (!list.select(row)) return false;
    if (&list == m_archives.get()) {
        // The archived sheet is shown by its own panel; the selection stays on Produits.
        Table &produits = m_ws.produits();
        produits.ensureOpen();
    }
    return selectSheet();
}

void SheetSelection::sort(SheetSort order)
{
    endManualEntry();
    m_products->sortBy(order);
}

void SheetSelection::search(const QString &text)
{
    endManualEntry();
    m_products->search(text);
}

void SheetSelection::enterProductsTab()
{
    Table &produits = m_ws.produits();
    try {
        produits.ensureOpen();
    } catch (const StoreError &) {
        // each step stands alone: showing the tab never stops on a table that cannot be read
    }
    try {
        if (!produits.locate(field::ProductName, m_currentSheetName, Table::IgnoreCase)) produits.first();
    } catch (const StoreError &) {
        // the first row or the current one stays selected
    }
    try {
        selectSheet();
    } catch (const StoreError &) {
        // the panels keep what they showed
    }
    try {
        // A row without a name cannot be listed nor chosen: it is a leftover.
        if (!produits.isEmpty() && produits.state() == Table::State::Browse && produits.text(field::ProductName).isEmpty()) {
            produits.remove();
            rememberCurrentSheet();
            emit sheetSelected();
        }
    } catch (const StoreError &) {
        // the nameless row stays; it is tried again next time
    }
    endManualEntry();
}

bool SheetSelection::tryLeaveProductsTab()
{
    if (m_manualSheetOpen) {
        if (!validateManualSheet(m_ws)) return false;
        setManualSheetOpen(false);
    }
    return true;
}

void SheetSelection::toggleManualSheet(const QString &proof, const QString &offerKind)
{
    if (!m_manualSheetOpen) {
        startManualSheet(m_ws, proof, offerKind);
        setManualSheetOpen(true);
        return;
    }
    if (validateManualSheet(m_ws)) {
        setManualSheetOpen(false);
        selectSheet();
    }
}

// ---- deleting and bringing back ---------------------------------------------------------------

void SheetSelection::setUndoAvailable(bool restore, bool recover)
{
    if (restore == m_restoreAvailable && recover == m_recoverAvailable) return;
    m_restoreAvailable = restore;
    m_recoverAvailable = recover;
    emit undoAvailabilityChanged();
}

bool SheetSelection::deleteSheet()
{
    selectSheet();
    if (!deleteCurrentSheet(m_ws)) return false;
    setUndoAvailable(true, true);
    // The sheet that takes the deleted one's place in the list is the one named now.
    rememberCurrentSheet();
    emit sheetsChanged();
    return true;
}

void SheetSelection::restoreDeletedSheet()
{
    restoreSheet(m_ws);
    // The buffers hold the sheet just brought back: a second click would only double it.
    setUndoAvailable(false, false);
    emit sheetsChanged();
    selectSheet();
}

void SheetSelection::recoverDeletedSheet()
{
    recoverSheet(m_ws);
    setUndoAvailable(false, false);
    emit sheetsChanged();
    selectSheet();
}

int SheetSelection::purgeExpired()
{
    int count = 0;
    try {
        count = purgeExpiredSheets(m_ws);
    } catch (const StoreError &) {
        // Every table was put back; the lists still leave the search as after a purge.
        m_products->endSearch();
        emit sheetsChanged();
        throw;
    }
    // Only the last sheet purged is in the buffers, and "Restaurer la fiche" would not find it.
    setUndoAvailable(false, m_recoverAvailable || count > 0);
    m_products->endSearch();
    emit sheetsChanged();
    return count;
}

bool SheetSelection::offerDeletionAfterClaim(const QString &remainingShown)
{
    if (!offerSheetDeletionAfterClaim(m_ws, remainingShown)) return false;
    setUndoAvailable(true, true);
    emit sheetsChanged();
    return true;
}

bool SheetSelection::restoreArchivedSheet()
{
    if (!kerbo::restoreArchivedSheet(m_ws)) return false;
    rememberCurrentSheet();
    m_products->endSearch();
    emit sheetsChanged();
    return true;
}

bool SheetSelection::deleteArchivedSheet()
{
    if (!kerbo::deleteArchivedSheet(m_ws)) return false;
    emit sheetsChanged();
    return true;
}

} // namespace kerbo
