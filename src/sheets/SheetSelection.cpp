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
    if (!produits.isOpen()) produits.open();
    m_ws.letters.offreChoisie = true;
    rememberCurrentSheet();
    const bool any = !produits.isEmpty();
    if (!any) {
        m_ws.services().dialogs.message(title::Warning,
                                        QStringLiteral("La table produits est vide, chargez des produits dans l'onglet Web"),
                                        Dialogs::Icon::Warning);
    } else {
        endManualEntry();
        if (refreshLettersTab) refreshLettersTab();
    }
    rememberCurrentSheet();
    emit sheetSelected();
    return any;
}

void SheetSelection::rememberCurrentSheet()
{
    m_ws.sheets.currentSheetName = m_ws.produits().text(field::ProductName);
}

void SheetSelection::endManualEntry()
{
    if (!m_ws.sheets.manualSheetOpen) return;
    abandonManualSheet(m_ws);
    emit manualEntryChanged(false);
}

bool SheetSelection::choose(SheetListModel &list, int row)
{
    // Moving would store the sheet being typed; the click means to leave it.
    endManualEntry();
    if (!list.select(row)) return false;
    if (&list == m_archives.get()) {
        // The archived sheet is shown by its own panel; the selection stays on Produits.
        Table &produits = m_ws.produits();
        if (!produits.isOpen()) produits.open();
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
        if (!produits.isOpen()) produits.open();
    } catch (const StoreError &) {
        // each step stands alone: showing the tab never stops on a table that cannot be read
    }
    try {
        if (!produits.locate(field::ProductName, m_ws.sheets.currentSheetName, Table::IgnoreCase)) produits.first();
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
    if (m_ws.sheets.manualSheetOpen) {
        if (!validateManualSheet(m_ws)) return false;
        emit manualEntryChanged(false);
    }
    return true;
}

void SheetSelection::toggleManualSheet(const QString &proof, const QString &offerKind)
{
    if (!m_ws.sheets.manualSheetOpen) {
        startManualSheet(m_ws, proof, offerKind);
        emit manualEntryChanged(true);
        return;
    }
    if (validateManualSheet(m_ws)) {
        emit manualEntryChanged(false);
        selectSheet();
    }
}

} // namespace kerbo
