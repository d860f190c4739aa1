#pragma once
// The start-up shortcut of the product-alert companion, mapped to the desktop's autostart
// folder ($XDG_CONFIG_HOME/autostart): an XDG .desktop entry named voruvivo.
#include <QString>

namespace kerbo {

// The autostart folder (the all-users Startup folder of other desktops).
QString autostartFolder();
// Writes a launcher for `target` started in `workingFolder` at `linkPath`; ".desktop" is
// appended when the name lacks it. False when it cannot be written.
bool writeLauncher(const QString &target, const QString &workingFolder, const QString &linkPath);
// Writes voruvivo.desktop in the working folder, then moves it into the autostart folder. It
// starts the companion that Kerbo itself would launch (companionProgram) in that folder.
bool addStartupShortcut(const QString &workDir);
bool removeStartupShortcut();
// True when the shortcut is in the autostart folder.
bool hasStartupShortcut();

} // namespace kerbo
