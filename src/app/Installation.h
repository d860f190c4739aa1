#pragma once
// Where an installed Kerbo finds what it delivers, and the personal working folder that a
// start from the desktop menu works in. The program, scripts/run.sh and a user at a terminal
// all reach a seeded folder through seedWorkFolder(), so a folder is made one way only.
#include <QString>
#include <QStringList>

namespace kerbo {

// The delivered data (params/, sor/, courriers/, statement layouts): <prefix>/share/kerbo for a
// program installed in <prefix>/bin, or data/ beside a program still in its build folder.
// Empty when neither holds params/.
QString deliveredDataDir(const QString &programDir);

// ~/Kerbo: the working folder of `kerbo --dossier` without a folder.
QString defaultWorkFolder();

struct SeedResult {
    bool ok = true;
    QStringList added; // paths relative to the working folder, in the order copied
    QString error;     // French, for the user, when !ok
};

// Creates `folder` when missing and copies into it every delivered file it lacks, keeping the
// sub-folders. A file the folder already holds is never replaced, whatever it contains, so a
// newer version only brings what is new. Names are matched without regard to case (a folder
// brought from Windows may spell it Params). Hidden files of the data folder are not delivered.
SeedResult seedWorkFolder(const QString &folder, const QString &dataDir);

// The command line: `--dossier [DOSSIER]` (or --dossier=DOSSIER) starts on a personal
// working folder, ~/Kerbo when none is given; anything else is left alone, as before.
struct LaunchOptions {
    bool ownFolder = false;
    QString folder; // absolute when ownFolder
    bool help = false;
};
LaunchOptions parseLaunchOptions(const QStringList &arguments, const QString &currentDir);
// The text of `kerbo --help`, in French.
QString launchUsage();

// The alert companion that Kerbo starts and the start-up entry names: the working folder's own
// `rividavi` first, else the one installed beside this program; when neither exists the
// folder's name is given, and starting it fails quietly.
QString companionProgram(const QString &workDir, const QString &programDir);

} // namespace kerbo
