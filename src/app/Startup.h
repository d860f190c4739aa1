#pragma once
// Start-up of one run, in the order the program has always followed: folders, tables (created
// with their first rows when missing, then opened), settings read with their defaults, schema
// upgrade, companion launch. The window binds the results; nothing here shows a widget.
#include "capture/NavigationButtons.h"
#include "workspace/Workspace.h"

#include <functional>

namespace kerbo {

// Creates tables, courriers, scans, sauvetables under the working folder when missing; raises
// StoreError whose message is the folder's full path when one cannot be created.
void createWorkFolders(const QString &workDir);

// Exists test and creation step of one table: creates it with its first rows when its file is
// missing, and leaves it open or closed as the program expects.
void createTableIfMissing(Table &table);
// The two rows of a new links table (principal then secondary partner site).
void seedLinksTable(Table &liens);

// Adds Identif to Produits, Archives and Memoire when missing (idempotent). `fillIdentifier` is
// run on Produits right after the field was added to it.
void addIdentifierFields(Workspace &ws, const std::function<void(Table &)> &fillIdentifier = {});

// Adds DateRelance to Rembours3 when missing (idempotent): the claims keep every row and value.
void addReminderDateField(Workspace &ws);

// Folders, every table opened in order, Identif and DateRelance upgrades and the settings that later steps
// need (backup folder and mode, default bank document). Used by the program and by the
// command-line import.
void prepareWorkspace(Workspace &ws, const std::function<void(Table &)> &fillIdentifier = {});

// Values read at start for the window to show (the Web tab's part first).
struct StartupState : WebStartState {
    bool askBackupAtExit = true;          // "demander la sauvergarde en quittant"
    bool companionActive = false;         // "Actif à l'ouverture de Kerbo"
    bool companionLaunched = false;
};

// Backup folder and mode, default bank document (steps 4, 5, 8 of the start).
void loadBackupFolder(Workspace &ws);
void loadBackupMode(Workspace &ws);
void loadDefaultBankDocument(Workspace &ws);
NavigationButton loadNavigationButton(Workspace &ws, const QString &file, const NavigationButton &defaults);
QString loadStartAddress(Workspace &ws);
// Pseudonym, department, mail settings and the community server: read or leave (never written
// at start).
void loadCommunityIdentity(Workspace &ws);

// The companion: reads tagalerte.txt and launches `rividavi` in the working folder, the folder's
// own first, else the one installed in `programDir` (the folder of this program).
void launchCompanion(Workspace &ws, StartupState &state, const QString &programDir = {});
// Records whether the companion is launched at start.
void recordCompanionAtStart(Workspace &ws, bool ticked);

// The whole sequence after the window exists (steps 3 to 16). Raises StoreError when a
// folder or a table cannot be made, which ends the start.
StartupState startUp(Workspace &ws, const std::function<void(Table &)> &fillIdentifier = {});

} // namespace kerbo
