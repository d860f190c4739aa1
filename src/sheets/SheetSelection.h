#pragma once
// The current sheet, as every list of sheets selects it: the routine that runs when a sheet is
// picked in a list, what showing and leaving the "Produits" tab do, and the sort and search
// state that the "Web" and "Produits" lists share.
#include "SheetList.h"

#include <QObject>
#include <functional>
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

    // The letters tab's part of the selection (its blocks, options and buttons); set by the
    // letters tab, run for every selected sheet.
    std::function<void()> refreshLettersTab;

    // The current sheet of Produits becomes the selected one. With no
    // sheet at all, tells the user to capture some and returns false.
    bool selectSheet();
    // The current sheet of Produits becomes the one a list comes back to.
    void rememberCurrentSheet();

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

signals:
    void sheetSelected();                // panels show the new current sheet
    void manualEntryChanged(bool open);  // caption of the manual-sheet button, pickers
    void searchingChanged(bool searching);

private:
    void endManualEntry();
    Workspace &m_ws;
    std::unique_ptr<SheetListModel> m_products;
    std::unique_ptr<SheetListModel> m_archives;
};

} // namespace kerbo
