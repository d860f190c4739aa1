#include "SheetSelection.h"

#include "SheetLifecycle.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

namespace kerbo {

namespace {
const QString kNom = QStringLiteral("NomProduit");
}

SheetSelection::SheetSelection(Workspace &ws, QObject *parent)
    : QObject(parent), m_ws(ws), m_products(std::make_unique<SheetListModel>(ws.produits())),
      m_archives(std::make_unique<SheetListModel>(ws.archives()))
{
    connect(m_products.get(), &SheetListModel::searchingChanged, this, &SheetSelection::searchingChanged);
}

SheetSelection::~SheetSelection() = default;

bool SheetSelection::DBLookupListBox2Click()
{
    Table &produits = m_ws.produits();
    if (!produits.isOpen()) produits.open();
    m_ws.letters.offreChoisie = true;
    m_ws.sheets.currentSheetName = produits.text(kNom);
    const bool any = !produits.isEmpty();
    if (!any) {
        m_ws.services().dialogs.message(QStringLiteral("Attention !"),
                                        QStringLiteral("La table produits est vide, chargez des produits dans l'onglet Web"),
                                        Dialogs::Icon::Warning);
    } else {
        endManualEntry();
        if (MajOngletCourriers) MajOngletCourriers();
    }
    m_ws.sheets.currentSheetName = produits.text(kNom);
    emit sheetSelected();
    return any;
}

void SheetSelection::endManualEntry()
{
    if (!m_ws.sheets.manualSheetOpen) return;
    AbandonneFicheManuelle(m_ws);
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
    return DBLookupListBox2Click();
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

void SheetSelection::TabSheet2Show()
{
    Table &produits = m_ws.produits();
    try {
        if (!produits.isOpen()) produits.open();
    } catch (const StoreError &) {
    }
    try {
        if (!produits.locate(kNom, m_ws.sheets.currentSheetName, Table::IgnoreCase)) produits.first();
    } catch (const StoreError &) {
    }
    try {
        DBLookupListBox2Click();
    } catch (const StoreError &) {
    }
    try {
        // A row without a name cannot be listed nor chosen: it is a leftover.
        if (!produits.isEmpty() && produits.state() == Table::State::Browse && produits.text(kNom).isEmpty()) {
            produits.remove();
            m_ws.sheets.currentSheetName = produits.text(kNom);
            emit sheetSelected();
        }
    } catch (const StoreError &) {
    }
    endManualEntry();
}

bool SheetSelection::TabSheet2Exit()
{
    if (m_ws.sheets.manualSheetOpen) {
        if (!ValideFicheManuelle(m_ws)) return false;
        emit manualEntryChanged(false);
    }
    return true;
}

void SheetSelection::BitBtn45Click(const QString &proof, const QString &offerKind)
{
    if (!m_ws.sheets.manualSheetOpen) {
        DebuteFicheManuelle(m_ws, proof, offerKind);
        emit manualEntryChanged(true);
        return;
    }
    if (ValideFicheManuelle(m_ws)) {
        emit manualEntryChanged(false);
        DBLookupListBox2Click();
    }
}

} // namespace kerbo
