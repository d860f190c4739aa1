/*
 * Builds the Archives tab: a list pane with search, sort choices and three buttons on the left,
 * and on the right a stack that shows either the sheet panel or a grid of the archive table with a
 * record navigator. Each action that could leave the current sheet first calls m_panel->store()
 * and stops when it returns false. Errors from the archive table and the selection are passed to
 * the workspace dialogs through runReportingErrors. The panel reloads when the tab is shown, when
 * the grid closes, and whenever SheetSelection announces sheetsChanged.
 */
#include "ArchivesTab.h"

#include "SheetListPane.h"
#include "SheetListView.h"
#include "SheetPanel.h"
#include "sheets/SheetSelection.h"
#include "store/ReportErrors.h"
#include "store/ui/TableGrid.h"
#include "workspace/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kerbo {

ArchivesTab::ArchivesTab(Workspace &ws, SheetSelection &selection, QWidget *parent)
    : QWidget(parent), m_ws(ws), m_selection(selection)
{
    setObjectName(QStringLiteral("ArchivesTab"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Made without a parent; m_views takes it as its page 0 further down.
    m_panel = new SheetPanel(ws, ws.archives(), false);
    m_pane = new SheetListPane(selection, selection.archives(),
                               {QStringLiteral("PanelArchives"), QStringLiteral("Edit20"), QStringLiteral("RbButton41"),
                                QStringLiteral("Recherche d'une fiche archivée"), QStringLiteral("DBLookupListBox9"),
                                QStringLiteral("Liste des fiches archivées"),
                                {QStringLiteral("RbArchNouveautes"), QStringLiteral("RbArchAlphabetique"),
                                 QStringLiteral("RbArchUrgentes"), QStringLiteral("RbArchNoteProduit")}},
                               productsCaption, this);
    m_pane->setFixedWidth(200);
    // Before the list moves to another row, the panel's typed values are stored, and the hook
    // hands back store()'s result.
    m_pane->list()->beforeMove = [this] { return m_panel->store(); };
    connect(m_pane, &SheetListPane::searchRequested, this, [this](const QString &text) {
        if (!m_panel->store()) return;
        // The search runs on the archives model itself, not through SheetSelection::search.
        runReportingErrors(m_ws.services().dialogs, [&] { m_selection.archives().search(text); });
    });
    connect(m_pane, &SheetListPane::sortRequested, this, [this](SheetSort sort) {
        // When storing fails, the radio buttons go back to the model's current order, so the pane
        // never shows an order that was not applied.
        if (!m_panel->store()) {
            m_pane->showSort(m_selection.archives().sort());
            return;
        }
        runReportingErrors(m_ws.services().dialogs, [&] { m_selection.archives().sortBy(sort); });
        // The pane shows the chosen order once sortBy has run.
        m_pane->showSort(sort);
    });
    // A sheet deleted on another tab lands in the archives, and one brought back leaves them.
    connect(&selection, &SheetSelection::sheetsChanged, m_panel, &SheetPanel::load);
    QWidget *left = m_pane;
    QVBoxLayout *v = m_pane->column();

    // toggleGrid switches this caption between "Ouvrir table" and "Fermer table".
    m_toggle = new QPushButton(QStringLiteral("Ouvrir table"), left);
    m_toggle->setObjectName(QStringLiteral("RbButton39"));
    auto *remove = new QPushButton(QStringLiteral("Supprime fiche"), left);
    remove->setObjectName(QStringLiteral("RbButton37"));
    auto *restore = new QPushButton(QStringLiteral("Restaurer la fiche"), left);
    restore->setObjectName(QStringLiteral("RbButton40"));
    restore->setToolTip(QStringLiteral("Récupère la fiche supprimée"));
    for (QPushButton *b : {m_toggle, remove, restore}) v->addWidget(b);
    connect(m_toggle, &QPushButton::clicked, this, &ArchivesTab::toggleGrid);
    connect(remove, &QPushButton::clicked, this, [this] {
        if (!m_panel->store()) return;
        runReportingErrors(m_ws.services().dialogs, [this] { m_selection.deleteArchivedSheet(); });
    });
    connect(restore, &QPushButton::clicked, this, [this] {
        if (!m_panel->store()) return;
        runReportingErrors(m_ws.services().dialogs, [this] { m_selection.restoreArchivedSheet(); });
    });

    // Page 0 is the sheet panel and page 1 the grid page; toggleGrid reads the current index to
    // decide which way to switch.
    m_views = new QStackedWidget(this);
    m_views->addWidget(m_panel);
    auto *gridPage = new QWidget;
    auto *g = new QVBoxLayout(gridPage);
    m_navigator = new RecordNavigator(ws.services().dialogs, gridPage);
    m_navigator->setObjectName(QStringLiteral("DBNavigatorArchives"));
    m_grid = new TableGrid(ws.services().dialogs, gridPage);
    m_grid->setObjectName(QStringLiteral("DBGridArchives"));
    m_grid->setAccessibleName(QStringLiteral("Table des archives"));
    g->addWidget(m_navigator);
    g->addWidget(m_grid, 1);
    m_views->addWidget(gridPage);
    layout->addWidget(left);
    layout->addWidget(m_views, 1);
}

void ArchivesTab::toggleGrid()
{
    // Index 0 means the panel is showing, so this click opens the grid.
    const bool toGrid = m_views->currentIndex() == 0;
    // Only leaving the panel needs the typed values stored; closing the grid does not.
    if (toGrid && !m_panel->store()) return;
    runReportingErrors(m_ws.services().dialogs, [this, toGrid] {
        m_ws.archives().ensureOpen();
        // Opening hands the archive table to the grid and the navigator, and closing hands them
        // nullptr.
        m_grid->setTable(toGrid ? &m_ws.archives() : nullptr);
        m_navigator->setTable(toGrid ? &m_ws.archives() : nullptr);
    });
    m_views->setCurrentIndex(toGrid ? 1 : 0);
    m_toggle->setText(toGrid ? QStringLiteral("Fermer table") : QStringLiteral("Ouvrir table"));
    // Back on the panel, it reloads so that it shows the archive record again.
    if (!toGrid) m_panel->load();
}

void ArchivesTab::showEvent(QShowEvent *event)
{
    // The table is opened before load() reads it; a failure is reported, and load() still runs.
    runReportingErrors(m_ws.services().dialogs, [this] {
        m_ws.archives().ensureOpen();
    });
    m_panel->load();
    QWidget::showEvent(event);
}

} // namespace kerbo
