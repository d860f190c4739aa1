#pragma once
// "Imprimer la fiche": prints the current sheet of Produits on the half of the page chosen in
// its right-click menu. Control held at the click (or pressed while the button has the focus,
// until the click or until the focus leaves it) prints without preview.
#include "sheets/SheetPrint.h"

#include <QPushButton>
#include <functional>

class QAction;
class QMenu;

namespace kerbo {

class Workspace;

class SheetPrintButton : public QPushButton {
    Q_OBJECT
public:
    explicit SheetPrintButton(Workspace &ws, QWidget *parent = nullptr);

    // Run before each print, e.g. to store what the user typed in the sheet panel.
    std::function<void()> beforePrint;

    QMenu *halfMenu() const { return m_menu; }
    const SheetPrinting &printing() const { return m_printing; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void printSheet();
    void showHalf();

    Workspace &m_ws;
    SheetPrinting m_printing;
    QMenu *m_menu = nullptr;
    QAction *m_top = nullptr;
    QAction *m_bottom = nullptr;
};

} // namespace kerbo
