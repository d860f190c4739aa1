/*
 * Two widgets that act on a shared SheetSelection. WebSheetList wraps a SheetListPane over
 * selection.products(). It runs the pane's searches and sorts on the selection under
 * runReportingErrors with the workspace's dialogs, and rechecks the pane's sort buttons whenever
 * the products model reports a new sort. LettersSheetButtons runs delete and recover the same way,
 * opens its own SheetViewDialog for viewing, and keeps recover enabled only while the selection
 * says recovery is available.
 */
#include "SheetLists.h"

#include "SheetListPane.h"
#include "SheetListView.h"
#include "SheetViewDialog.h"
#include "sheets/SheetSelection.h"
#include "store/ReportErrors.h"
#include "workspace/Workspace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

WebSheetList::WebSheetList(Workspace &ws, SheetSelection &selection, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_selection(selection)
{
    setObjectName(QStringLiteral("WebSheetList"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // Only three sort names, so the rating order has no button here and showSort leaves none
    // checked while that order is in force.
    m_pane = new SheetListPane(selection, selection.products(),
                               {QStringLiteral("Panel1"), QStringLiteral("Edit2"), QStringLiteral("Image14"),
                                QStringLiteral("Recherche des produits déjà enregistrés"), QStringLiteral("DBLookupListBox1"),
                                QStringLiteral("Liste des offres"),
                                {QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"), QStringLiteral("RadioButton3")}},
                               webCaption, this);
    m_pane->searchBox()->setToolTip(QStringLiteral("Recherche des produits déjà enregistrés"));
    m_pane->list()->setToolTip(QStringLiteral("Liste des produits déjà enregistrés"));
    v->addWidget(m_pane);
    connect(m_pane, &SheetListPane::searchRequested, this,
            [this](const QString &text) {
                runReportingErrors(m_ws.services().dialogs, [&] { m_selection.search(text); });
            });
    connect(m_pane, &SheetListPane::sortRequested, this,
            [this](SheetSort sort) { runReportingErrors(m_ws.services().dialogs, [&] { m_selection.sort(sort); }); });
    // The pane follows the model's signal, not its own clicks, so an order set elsewhere on this
    // model shows here too.
    connect(&selection.products(), &SheetListModel::sortChanged, m_pane, &SheetListPane::showSort);
}

LettersSheetButtons::LettersSheetButtons(Workspace &ws, SheetSelection &selection, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_selection(selection), m_view(new SheetViewDialog(ws, selection, this))
{
    setObjectName(QStringLiteral("CourriersSheetButtons"));
    // Two rows: the three captions whole under a list column of the letters tab.
    auto *h = new QGridLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    m_delete = new QPushButton(QStringLiteral("Supprimer fiche"), this);
    m_delete->setObjectName(QStringLiteral("BitBtn44"));
    m_delete->setToolTip(QStringLiteral("Supprime la fiche sélectionnée"));
    m_recover = new QPushButton(QStringLiteral("Récupérer fiche"), this);
    m_recover->setObjectName(QStringLiteral("BitBtn42"));
    m_recover->setToolTip(QStringLiteral("Récupère la dernière fiche supprimée"));
    m_show = new QPushButton(QStringLiteral(" Voir fiche"), this);
    m_show->setObjectName(QStringLiteral("BitBtn39"));
    m_show->setToolTip(QStringLiteral("Visualisation du contenu de la fiche"));
    h->addWidget(m_delete, 0, 0);
    h->addWidget(m_recover, 0, 1);
    h->addWidget(m_show, 1, 0);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        runReportingErrors(m_ws.services().dialogs, [this] { m_selection.deleteSheet(); });
        m_ws.services().sound.beep();
    });
    connect(m_recover, &QPushButton::clicked, this, [this] {
        runReportingErrors(m_ws.services().dialogs, [this] { m_selection.recoverDeletedSheet(); });
    });
    connect(m_show, &QPushButton::clicked, this, [this] { m_view->showCurrentSheet(); });
    connect(&selection, &SheetSelection::undoAvailabilityChanged, this, &LettersSheetButtons::showUndo);
    // Sets the starting state, since the signal only reports later changes.
    showUndo();
}

void LettersSheetButtons::showUndo()
{
    m_recover->setEnabled(m_selection.recoverAvailable());
}

} // namespace kerbo
