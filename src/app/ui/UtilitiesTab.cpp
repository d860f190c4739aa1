/*
 * Builds the Utilitaires page: a scrolling grid of panels in three columns, plus one table view
 * that covers the panels when a table is opened. The constructor builds the backup, startup-alert,
 * table-maintenance, sentence and GMI panels, and the main window appends more through addPanel
 * into the same grid. Most buttons pass their work to m_maintenance or the workspace inside
 * runReportingErrors with the dialogs service. showGrid and closeGrid share one grid, navigator
 * and close button, so only one table is shown at a time. The show, hide and resize handlers keep
 * the page up to date.
 */
#include "UtilitiesTab.h"

#include "app/Autostart.h"
#include "app/Startup.h"
#include "store/ReportErrors.h"
#include "store/ui/TableGrid.h"

#include <QCheckBox>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeView>
#include <QVBoxLayout>

namespace kerbo {

UtilitiesTab::UtilitiesTab(Workspace &ws, QWidget *parent) : QWidget(parent), m_ws(ws), m_maintenance(ws)
{
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // Tab goes straight to the first panel's box; the area still scrolls to whatever gets focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget(scroll);
    // The grid is filled only through addPanel, which tracks cells in m_panelCount.
    m_panels = new QGridLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    buildBackupPanels();
    buildCompanionPanel();
    buildMaintenancePanels();
    buildSentencePanels();

    // The grid view lies over the panels, 30 pixels below the top of the tab.
    m_gridView = new QWidget(this);
    m_gridView->setObjectName(QStringLiteral("VueTable"));
    m_gridView->setAutoFillBackground(true);
    auto *gl = new QVBoxLayout(m_gridView);
    // The navigator and the grid are bound to the same table by showGrid and unbound together by
    // closeGrid.
    m_navigator = new RecordNavigator(ws.services().dialogs, m_gridView);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_grid = new TableGrid(ws.services().dialogs, m_gridView);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_closeGrid = new QPushButton(m_gridView);
    m_closeGrid->setObjectName(QStringLiteral("BoutonFermerTable"));
    connect(m_closeGrid, &QPushButton::clicked, this, &UtilitiesTab::closeGrid);
    gl->addWidget(m_navigator);
    gl->addWidget(m_grid, 1);
    gl->addWidget(m_closeGrid, 0, Qt::AlignLeft);
    // The view stays hidden until showGrid.
    m_gridView->hide();
}

QGroupBox *UtilitiesTab::panel(const QString &title, const QString &objectName)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(objectName);
    // Each panel gets a vertical layout, which button() depends on when it adds to
    // parent->layout().
    new QVBoxLayout(box);
    addPanel(box);
    return box;
}

// The grid has three columns, and m_panelCount counts cells from 0. A wide panel first rounds the
// count up to the next multiple of 3. With 13 panels built here, the main window's bank panel
// takes cell 13 (row 4, column 1). StatementPanels then rounds 14 up to 15 and spans all of row 5,
// leaving cell 14 empty and the count at 18.
void UtilitiesTab::addPanel(QWidget *panel, bool wide)
{
    if (wide) {
        m_panelCount = (m_panelCount + 2) / 3 * 3;
        m_panels->addWidget(panel, m_panelCount / 3, 0, 1, 3);
        m_panelCount += 3;
        return;
    }
    // A narrow panel takes row count/3 and column count%3, aligned to the top so the panels in a
    // row do not stretch.
    m_panels->addWidget(panel, m_panelCount / 3, m_panelCount % 3, Qt::AlignTop);
    ++m_panelCount;
}

QPushButton *UtilitiesTab::button(QWidget *parent, const QString &caption, const QString &objectName)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    // The parent must already have a layout: group boxes get one from panel(), and the folder
    // chooser gets its own.
    parent->layout()->addWidget(b);
    return b;
}

void UtilitiesTab::buildBackupPanels()
{
    QGroupBox *where = panel(QStringLiteral("Emplacement des sauvegardes"), QStringLiteral("GroupBoxSauvegardes"));
    m_backupField = new QLineEdit(where);
    m_backupField->setObjectName(QStringLiteral("Edit14"));
    m_backupField->setToolTip(QStringLiteral("Emplacement du répertoire sauvetables"));
    where->layout()->addWidget(m_backupField);
    QPushButton *browse = button(where, QStringLiteral("Parcourir"), QStringLiteral("BoutonParcourir"));
    QPushButton *save = button(where, QStringLiteral("  Enregistrer "), QStringLiteral("BoutonEnregistrerSauvegarde"));

    // An inline folder chooser inside the backups panel, hidden until Parcourir is clicked. The
    // filter lists only folders and drives.
    m_folderChooser = new QWidget(where);
    m_folderChooser->setObjectName(QStringLiteral("ChoixRepertoire"));
    auto *fl = new QVBoxLayout(m_folderChooser);
    m_folders = new QFileSystemModel(m_folderChooser);
    m_folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QDir::rootPath());
    m_folderTree = new QTreeView(m_folderChooser);
    m_folderTree->setObjectName(QStringLiteral("ArbreRepertoires"));
    m_folderTree->setModel(m_folders);
    // Only the name column stays visible; size, type and date are hidden.
    for (int c = 1; c < m_folders->columnCount(); ++c) m_folderTree->hideColumn(c);
    m_folderTree->setToolTip(QStringLiteral("Double cliquez pour sélectionner un répertoire"));
    m_folderTree->setAccessibleName(QStringLiteral("Répertoires"));
    fl->addWidget(m_folderTree);
    QPushButton *ok = button(m_folderChooser, QStringLiteral("  Valider"), QStringLiteral("BoutonValiderRepertoire"));
    QPushButton *cancel = button(m_folderChooser, QStringLiteral("  Annuler"), QStringLiteral("BoutonAnnulerRepertoire"));
    where->layout()->addWidget(m_folderChooser);
    m_folderChooser->hide();

    connect(browse, &QPushButton::clicked, this, [this] {
        // Preselects the folder typed in the field. A path the model does not hold yields an
        // invalid index, so nothing is selected.
        m_folderTree->setCurrentIndex(m_folders->index(m_backupField->text()));
        m_folderChooser->show();
    });
    auto choose = [this] {
        // With no current row, the path is empty and the field keeps its text; the chooser closes
        // either way.
        const QString chosen = m_folders->filePath(m_folderTree->currentIndex());
        if (!chosen.isEmpty()) m_backupField->setText(QDir::toNativeSeparators(chosen));
        m_folderChooser->hide();
    };
    connect(ok, &QPushButton::clicked, this, choose);
    connect(m_folderTree, &QTreeView::doubleClicked, this, choose);
    connect(cancel, &QPushButton::clicked, m_folderChooser, &QWidget::hide);
    // The field shows whatever saveBackupDir returns for the typed text, not necessarily what was
    // typed.
    connect(save, &QPushButton::clicked, this, [this] { m_backupField->setText(m_maintenance.saveBackupDir(m_backupField->text())); });

    QGroupBox *mode = panel(QStringLiteral("Gestion des sauvegardes"), QStringLiteral("GroupBoxGestionSauvegardes"));
    m_askAtExit = new QCheckBox(QStringLiteral("demander la sauvergarde en quittant"), mode);
    m_askAtExit->setObjectName(QStringLiteral("CheckBoxSave"));
    mode->layout()->addWidget(m_askAtExit);
    // Connected to clicked, not toggled: setAskAtExit uses setChecked, which does not emit
    // clicked, so loading the stored value never writes it back. The companion box works the same
    // way.
    connect(m_askAtExit, &QCheckBox::clicked, this, [this](bool ticked) { m_maintenance.setAskAtExit(ticked); });
    // The dated product alerts are plain text files of the working folder: the chooser lists
    // them, nothing is done with the one chosen.
    connect(button(mode, QStringLiteral("Voir alertes"), QStringLiteral("BoutonVoirAlertes")), &QPushButton::clicked, this,
            [this] { m_ws.services().dialogs.openFile(QStringLiteral("Voir alertes"), m_ws.workDir(), QStringLiteral("fichiers txt (*.txt)")); });
}

void UtilitiesTab::buildCompanionPanel()
{
    QGroupBox *alert = panel(QStringLiteral("Alerte produit"), QStringLiteral("GroupBoxAlerte"));
    m_companion = new QCheckBox(QStringLiteral("Actif à l'ouverture de Kerbo"), alert);
    m_companion->setObjectName(QStringLiteral("CheckBox2"));
    alert->layout()->addWidget(m_companion);
    connect(m_companion, &QCheckBox::clicked, this, [this](bool ticked) { recordCompanionAtStart(m_ws, ticked); });
    m_addShortcut = button(alert, QStringLiteral("Ajouter alerte au démarrage"), QStringLiteral("BitBtn9"));
    m_removeShortcut = button(alert, QStringLiteral("Supprimer alerte au démarrage"), QStringLiteral("BitBtn19"));
    connect(m_addShortcut, &QPushButton::clicked, this, [this] {
        addStartupShortcut(m_ws.workDir());
        showShortcutButtons();
    });
    connect(m_removeShortcut, &QPushButton::clicked, this, [this] {
        removeStartupShortcut();
        showShortcutButtons();
    });
    showShortcutButtons();
}

void UtilitiesTab::showShortcutButtons()
{
    // Exactly one of the two buttons is shown and enabled, based on whether the startup shortcut
    // exists. This is checked again after each click and on every show.
    const bool present = hasStartupShortcut();
    m_addShortcut->setEnabled(!present);
    m_addShortcut->setVisible(!present);
    m_removeShortcut->setEnabled(present);
    m_removeShortcut->setVisible(present);
}

void UtilitiesTab::buildMaintenancePanels()
{
    // objectName stem of each panel's buttons: OuvrirTableProduits, ViderTableProduits, RestaurerProduits...
    const QList<QPair<QString, QString>> stems{{QStringLiteral("produits"), QStringLiteral("Produits")},
                                               {QStringLiteral("rembours"), QStringLiteral("Rembours")},
                                               {QStringLiteral("memoire"), QStringLiteral("Memoire")},
                                               {QStringLiteral("comptes"), QStringLiteral("Comptes")},
                                               {QStringLiteral("comptesocas"), QStringLiteral("ComptesOcas")},
                                               {QStringLiteral("archives"), QStringLiteral("Archives")}};
    // The slots capture the panel description by reference, so the object maintenancePanel returns
    // must last as long as the buttons.
    auto addPanelFor = [this](const MaintenancePanel &p, const QString &title, const QString &stem) {
        // The names are built from the stem, for example GroupBoxMaintenanceProduits,
        // OuvrirTableProduits, ViderTableProduits and RestaurerProduits.
        QGroupBox *box = panel(title, QStringLiteral("GroupBoxMaintenance") + stem);
        connect(button(box, QStringLiteral("Ouvrir table"), QStringLiteral("OuvrirTable") + stem), &QPushButton::clicked, this,
                [this, &p] {
                    runReportingErrors(m_ws.services().dialogs,
                                       [&] { showGrid(m_ws.table(p.gridTable), p.closeCaption); });
                });
        connect(button(box, QStringLiteral("Vider table"), QStringLiteral("ViderTable") + stem), &QPushButton::clicked, this,
                [this, &p] { runReportingErrors(m_ws.services().dialogs, [&] { m_maintenance.emptyPanel(p); }); });
        connect(button(box, QStringLiteral("Restaurer"), QStringLiteral("Restaurer") + stem), &QPushButton::clicked, this,
                [this, &p] { runReportingErrors(m_ws.services().dialogs, [&] { m_maintenance.restorePanel(p); }); });
    };
    for (const auto &[key, stem] : stems) {
        const MaintenancePanel &p = maintenancePanel(key);
        addPanelFor(p, p.title, stem);
    }
    // The pictures go with the sheets; this panel has always acted on the archives.
    addPanelFor(maintenancePanel(QStringLiteral("archives")), QStringLiteral("Maintenance table visuels "), QStringLiteral("Visuels"));

    QGroupBox *reset = panel(QStringLiteral("Restructurer tables comptes"), QStringLiteral("GroupBoxRestructurer"));
    QPushButton *resetButton = button(reset, QStringLiteral("  RAZ Comptes"), QStringLiteral("BoutonRazComptes"));
    resetButton->setToolTip(QStringLiteral("Remise à zéro table comptes"));
    QPushButton *resetOccasionalButton = button(reset, QStringLiteral("  RAZ Comptes occas"), QStringLiteral("BoutonRazComptesOcas"));
    resetOccasionalButton->setToolTip(QStringLiteral("Remise à zéro table comptes occasionnels"));
    // resetAccounts(false) is for the accounts button and true for the occasional accounts button,
    // as their tooltips say.
    connect(resetButton, &QPushButton::clicked, this, [this] {
        runReportingErrors(m_ws.services().dialogs, [&] { m_maintenance.resetAccounts(false); });
    });
    connect(resetOccasionalButton, &QPushButton::clicked, this, [this] {
        runReportingErrors(m_ws.services().dialogs, [&] { m_maintenance.resetAccounts(true); });
    });
}

void UtilitiesTab::buildSentencePanels()
{
    QGroupBox *phrases = panel(QStringLiteral("Ajout/modif phrases courrier"), QStringLiteral("GroupBoxPhrases"));
    connect(button(phrases, QStringLiteral("Ouvrir phrase 1"), QStringLiteral("OuvrirPhrase1")), &QPushButton::clicked, this,
            [this] {
                runReportingErrors(m_ws.services().dialogs,
                                   [&] { showGrid(m_ws.phrase1(), QStringLiteral("Fermer phrase1")); });
            });
    connect(button(phrases, QStringLiteral("Ouvrir phrase 2"), QStringLiteral("OuvrirPhrase2")), &QPushButton::clicked, this,
            [this] {
                runReportingErrors(m_ws.services().dialogs,
                                   [&] { showGrid(m_ws.phrase2(), QStringLiteral("Fermer phrase2")); });
            });
    QGroupBox *gmi = panel(QStringLiteral("Maintenance tables GMI"), QStringLiteral("GroupBoxGMI"));
    // n runs from 1 to 4 and is captured by value, so each button opens its own table. The table
    // is opened explicitly before showGrid.
    for (int n = 1; n <= 4; ++n)
        connect(button(gmi, QStringLiteral("Ouvrir table %1").arg(n), QStringLiteral("OuvrirTableGMI%1").arg(n)),
                &QPushButton::clicked, this, [this, n] {
                    runReportingErrors(m_ws.services().dialogs, [&] {
                        Table &t = m_ws.sor(n);
                        t.open();
                        showGrid(t, QStringLiteral("Fermer table GMI %1").arg(n));
                    });
                });
}

void UtilitiesTab::showGrid(Table &table, const QString &closeCaption)
{
    // The table is opened before it is bound to the grid and the navigator. Showing another table
    // simply replaces the current one.
    table.ensureOpen();
    m_grid->setTable(&table);
    m_grid->setAccessibleName(QStringLiteral("Table ") + table.name());
    m_navigator->setTable(&table);
    m_closeGrid->setText(closeCaption);
    // The view covers the page below its top 30 pixels. On a 600-pixel-high page it sits at y 30
    // and is 570 high. raise() puts it above the scroll area added earlier.
    m_gridView->setGeometry(0, 30, width(), height() - 30);
    m_gridView->show();
    m_gridView->raise();
}

void UtilitiesTab::closeGrid()
{
    // Both views are unbound before hiding, so neither keeps a table that is no longer shown.
    m_grid->setTable(nullptr);
    m_navigator->setTable(nullptr);
    m_gridView->hide();
}

// These setters are called from startUp with the loaded values.
void UtilitiesTab::setBackupField(const QString &dir) { m_backupField->setText(dir); }
void UtilitiesTab::setAskAtExit(bool ask) { m_askAtExit->setChecked(ask); }
void UtilitiesTab::setCompanionActive(bool active) { m_companion->setChecked(active); }

void UtilitiesTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The shortcut may change outside the program, so the buttons are rechecked each time the page
    // appears. The field is then refreshed from backupFieldText applied to its current text.
    showShortcutButtons();
    m_backupField->setText(m_maintenance.backupFieldText(m_backupField->text()));
}

void UtilitiesTab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Leaving the page reopens the produits table, with errors reported, and closes any open
    // folder chooser.
    runReportingErrors(m_ws.services().dialogs, [&] { m_ws.produits().open(); });
    m_folderChooser->hide();
}

void UtilitiesTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // While a table is shown, its view keeps covering the page below 30 pixels. When hidden,
    // showGrid sets the geometry again on the next open.
    if (m_gridView->isVisible()) m_gridView->setGeometry(0, 30, width(), height() - 30);
}

} // namespace kerbo
