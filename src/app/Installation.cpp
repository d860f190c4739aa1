/*
 * Finds the data delivered with the program, reads the command line and fills a working folder
 * from the delivered data. seedWorkFolder creates the folder and collects every delivered file
 * path relative to the data folder. It copies only the files the target lacks, resolving each
 * target name through SettingsFiles. parseLaunchOptions turns the arguments into an absolute
 * folder that callers can pass on, and companionProgram picks the alert program to start, from the
 * working folder or else the program's own folder.
 */
#include "Installation.h"

#include "store/SettingsFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kerbo {

namespace {
bool holdsParams(const QString &dir)
{
    // A folder counts as delivered data only when it holds a params sub-folder; an empty path
    // never does.
    return !dir.isEmpty() && QFileInfo(QDir(dir).filePath(QStringLiteral("params"))).isDir();
}
} // namespace

QString deliveredDataDir(const QString &programDir)
{
    const QDir bin(programDir);
    // The installed layout is tried before the build layout; the first one that holds params wins
    // and is returned absolute and cleaned.
    for (const QString &candidate : {bin.filePath(QStringLiteral("../share/kerbo")), bin.filePath(QStringLiteral("data"))})
        if (holdsParams(candidate)) return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    return {};
}

QString defaultWorkFolder()
{
    return QDir::home().filePath(QStringLiteral("Kerbo"));
}

SeedResult seedWorkFolder(const QString &folder, const QString &dataDir)
{
    SeedResult result;
    // Marks the shared result as failed and returns a copy of it, so files already copied stay
    // listed in added.
    auto fail = [&result](const QString &text) {
        result.ok = false;
        result.error = text;
        return result;
    };
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(QStringLiteral("Impossible de créer le dossier de travail %1.").arg(QDir::toNativeSeparators(folder)));
    if (!holdsParams(dataDir)) {
        // An earlier seeding is enough to work; without one the folder would lack params/.
        if (QFileInfo(SettingsFiles(folder).resolve(QStringLiteral("params"))).isDir()) return result;
        return fail(QStringLiteral("Les données livrées avec Kerbo sont introuvables : le dossier %1 ne peut pas être préparé.")
                        .arg(QDir::toNativeSeparators(folder)));
    }
    const QDir source(dataDir);
    const SettingsFiles target(folder);
    // Sorted so that a folder is made before its files and the list reads well.
    QStringList files;
    // Walks files only, through all sub-folders; directories are created later from each file's
    // parent.
    QDirIterator it(dataDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = source.relativeFilePath(path);
        const QFileInfo info(path);
        // Stamps of the build and links are not data.
        if (info.isSymLink() || relative.split(QLatin1Char('/')).constLast().startsWith(QLatin1Char('.'))) continue;
        files << relative;
    }
    files.sort();
    for (const QString &relative : files) {
        const QString destination = target.resolve(relative);
        // A file already present, or a link even when its target is gone, is left alone and not
        // listed in added.
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) continue;
        const QString parent = QFileInfo(destination).path();
        if (!QDir().mkpath(parent))
            return fail(QStringLiteral("Impossible de créer le dossier %1.").arg(QDir::toNativeSeparators(parent)));
        // QFile::copy writes aside and renames: a copy cut short leaves no half file behind.
        if (!QFile::copy(source.filePath(relative), destination))
            return fail(QStringLiteral("Impossible de copier %1 dans %2.")
                            .arg(relative, QDir::toNativeSeparators(folder)));
        // Installed data is read-only; the user's copy is theirs to change.
        QFile::setPermissions(destination, QFile::permissions(destination) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        result.added << relative;
    }
    return result;
}

LaunchOptions parseLaunchOptions(const QStringList &arguments, const QString &currentDir)
{
    LaunchOptions options;
    const QString flag = QStringLiteral("--dossier");
    // Index 0 is the program name; any option other than these is ignored.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            options.help = true;
        } else if (a == flag) {
            options.ownFolder = true;
            // A following word that does not start with a dash is taken as the folder, so in
            // --dossier -h the -h sets help and the folder falls back to the default.
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-'))) options.folder = arguments[++i];
        } else if (a.startsWith(flag + QLatin1Char('='))) {
            options.ownFolder = true;
            // --dossier= with nothing after it leaves the folder empty, and the default then fills
            // it.
            options.folder = a.mid(flag.size() + 1);
        }
    }
    if (options.ownFolder) {
        if (options.folder.isEmpty()) options.folder = defaultWorkFolder();
        // Only ~ alone or a leading ~/ is expanded, and ~name stays relative; e.g. with home
        // /home/u, ~/k gives /home/u/k, while a plain k with currentDir /tmp gives /tmp/k.
        if (options.folder == QLatin1String("~") || options.folder.startsWith(QLatin1String("~/")))
            options.folder = QDir::homePath() + options.folder.mid(1);
        options.folder = QDir::cleanPath(QDir(currentDir).absoluteFilePath(options.folder));
    }
    return options;
}

QString launchUsage()
{
    return QStringLiteral(
        "Usage : kerbo [--dossier [DOSSIER]]\n"
        "\n"
        "Sans option, Kerbo travaille dans le dossier d'où il est lancé.\n"
        "  --dossier [DOSSIER]  travaille dans DOSSIER (par défaut ~/Kerbo), créé au premier\n"
        "                       lancement avec les données livrées ; les fichiers livrés qui\n"
        "                       lui manquent y sont ajoutés, aucun fichier n'est remplacé.\n"
        "  -h, --help           affiche cette aide.\n");
}

QString companionProgram(const QString &workDir, const QString &programDir)
{
    const QString own = QDir(workDir).filePath(QStringLiteral("rividavi"));
    // The working folder's program must be an executable regular file; an executable directory
    // does not count.
    if (QFileInfo(own).isExecutable() && QFileInfo(own).isFile()) return own;
    if (!programDir.isEmpty()) {
        const QString installed = QDir(programDir).filePath(QStringLiteral("rividavi"));
        if (QFileInfo(installed).isExecutable() && QFileInfo(installed).isFile()) return installed;
    }
    // When neither program is usable, the path in the working folder is returned anyway.
    return own;
}

} // namespace kerbo
