#pragma once
// The housekeeping of the "Utilitaires" tab: backup folder and mode, emptying and restoring a
// table from the last backup, resetting the account tables from their empty templates.
#include "workspace/Workspace.h"

namespace kerbo {

// One "Maintenance table ..." panel: which table its grid shows, what emptying asks and
// removes, what restoring brings back.
struct MaintenancePanel {
    QString key;           // produits, rembours, memoire, comptes, comptesocas, archives
    QString title;         // panel title
    QString gridTable;     // table shown by "Ouvrir table"
    QString closeCaption;  // caption of the grid's close button
    QString confirmation;  // question before emptying
    QStringList emptied;   // tables emptied on Yes, in order
    QStringList restored;  // tables restored from the backup
};

const QList<MaintenancePanel> &maintenancePanels();
const MaintenancePanel &maintenancePanel(const QString &key);

class Maintenance {
public:
    explicit Maintenance(Workspace &ws) : m_ws(ws) {}

    // "Afficher" of the tab: the backup folder field falls back on the working folder.
    QString backupFieldText(const QString &current) const { return current.isEmpty() ? m_ws.workDir() : current; }
    // "  Enregistrer ": saves the folder (creating it when missing); returns the text to put in
    // the field. A folder that cannot be created is reported, the setting stays saved.
    QString saveBackupDir(const QString &typed);
    // The box "demander la sauvergarde en quittant".
    void setAskAtExit(bool ticked);

    // "Vider table": asks, then empties; false when the user answered No.
    bool emptyPanel(const MaintenancePanel &panel);
    // "Restaurer": each table's file comes back from <BackupDir>/sauvetables; a table without a
    // copy there (or with an unreadable copy) is left as it was.
    void restorePanel(const MaintenancePanel &panel);
    // "  RAZ Comptes" / "  RAZ Comptes occas".
    bool resetAccounts(bool occasional);

private:
    bool restoreTable(Table &table);
    Workspace &m_ws;
};

} // namespace kerbo
