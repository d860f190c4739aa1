/*
 * Builds the "Imprimer la fiche" button. Its right-click menu holds two exclusive checkable
 * actions that choose the half of the page, stored in the SheetPrinting member. A click runs the
 * optional beforePrint hook, then prints the current Produits sheet through the workspace's
 * printer and dialog services. The check marks are redrawn from SheetPrinting after each choice
 * and each print, so they always show the half it holds.
 */
#include "SheetPrintButton.h"

#include "common/ui/DirectVariant.h"
#include "store/StoreError.h"
#include "workspace/Workspace.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>

namespace kerbo {

SheetPrintButton::SheetPrintButton(Workspace &ws, QWidget *parent)
    : QPushButton(QStringLiteral("Imprimer la fiche"), parent), m_ws(ws)
{
    setObjectName(QStringLiteral("BitBtn10"));
    setToolTip(QStringLiteral("Imprime avec preview, par défaut la fiche du haut, clic droit pour imprimer la fiche du bas."));
    setFocusPolicy(Qt::StrongFocus);

    m_menu = new QMenu(this);
    auto *group = new QActionGroup(m_menu);
    group->setExclusive(true);
    m_top = m_menu->addAction(QStringLiteral("Fiche du haut"));
    m_top->setObjectName(QStringLiteral("Ficheduhaut1"));
    m_bottom = m_menu->addAction(QStringLiteral("Fiche du bas"));
    m_bottom->setObjectName(QStringLiteral("Fichedubas1"));
    for (QAction *a : {m_top, m_bottom}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    // Sets the first check marks from the half SheetPrinting starts with.
    showHalf();

    connect(m_top, &QAction::triggered, this, [this] { m_printing.setHalf(SheetHalf::Top); showHalf(); });
    connect(m_bottom, &QAction::triggered, this, [this] { m_printing.setHalf(SheetHalf::Bottom); showHalf(); });
    // Made before the print handler is connected: the click's variant is known when it runs.
    new DirectVariant(this, [this](bool direct) { m_printing.setDirect(direct); });
    connect(this, &QPushButton::clicked, this, &SheetPrintButton::printSheet);
}

void SheetPrintButton::contextMenuEvent(QContextMenuEvent *event)
{
    // exec blocks until the menu closes, and accepting keeps the event from reaching the parent
    // widget.
    m_menu->exec(event->globalPos());
    event->accept();
}

void SheetPrintButton::printSheet()
{
    try {
        if (beforePrint) beforePrint();
        m_printing.printCurrentSheet(m_ws.produits(), m_ws.services().printer, m_ws.services().dialogs);
    } catch (const StoreError &e) {
        m_ws.services().dialogs.error(e.message());
    }
    // Runs after a success and after a caught error alike.
    showHalf();
}

void SheetPrintButton::showHalf()
{
    const bool top = m_printing.half() == SheetHalf::Top;
    m_top->setChecked(top);
    m_bottom->setChecked(!top);
}

} // namespace kerbo
