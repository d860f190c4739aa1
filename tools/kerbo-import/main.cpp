// kerbo-import: captures offer texts kept in files into the working folder (the current folder),
// with the checks of the capture: the acceptance rules of the offer's site, the product name,
// earlier claims, a sheet of the same name. One line per file on standard output; the status is
// not 0 when a file was refused. No network: no picture is fetched, nothing is shared.
// The sheets are written in groups (see capture/BulkImport.h): a file's line comes once its
// group is on disk.
#include "app/Startup.h"
#include "workspace/Workspace.h"
#include "capture/BulkImport.h"
#include "common/Locale.h"
#include "common/SystemClock.h"
#include "community/Identif.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

using namespace kerbo;

namespace {

const char *const kHelp =
    "Usage : kerbo-import [--site fabricant|vintolia|quarmel] [--name NOM] [--replace] FICHIER...\n"
    "\n"
    "Enregistre les offres contenues dans des fichiers texte comme fiches produits de Kerbo,\n"
    "dans le dossier de travail courant (les dossiers et les tables manquants sont créés).\n"
    "Chaque fichier subit les contrôles de la saisie de fiche : règles d'acceptation du site,\n"
    "nom du produit, remboursements déjà demandés, fiche existante du même nom.\n"
    "\n"
    "Options :\n"
    "  --site SITE   site d'origine des textes :\n"
    "                  fabricant  fiches du site du fabricant ou texte collé (par défaut)\n"
    "                  vintolia   offres du site partenaire Vintolia\n"
    "                  quarmel    offres du site partenaire Quarmel\n"
    "  --name NOM    nom du produit à donner à la fiche (sinon le nom proposé par le site)\n"
    "  --replace     remplace une fiche existante du même nom (l'ancienne est archivée et\n"
    "                peut être restaurée) ; sans cette option, le fichier est refusé\n"
    "  -h, --help    affiche cette aide\n"
    "\n"
    "Les fichiers sont lus en UTF-8, ou en Windows-1252 s'ils ne sont pas de l'UTF-8 valide.\n"
    "Aucun accès réseau : pas de téléchargement de visuel, pas d'envoi au serveur.\n"
    "\n"
    "Sortie : une ligne par fichier, « FICHIER : enregistrée : NOM », « FICHIER : remplacée :\n"
    "NOM » ou « FICHIER : refusée : MESSAGE ». Les avertissements (remboursement déjà demandé)\n"
    "vont sur la sortie d'erreur.\n"
    "Code de retour : 0 si tous les fichiers ont été enregistrés, 1 si un fichier a été refusé,\n"
    "2 pour une erreur d'utilisation, 3 si le dossier de travail n'a pas pu être préparé.\n";

void out(FILE *stream, const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The seams of a command without windows: messages go to the error output, questions are
// answered No, nothing is printed, played or opened.
class ConsoleDialogs : public Dialogs {
public:
    void message(const QString &title, const QString &text, Icon) override { out(stderr, title + QStringLiteral(" : ") + text); }
    bool question(const QString &, const QString &) override { return false; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    int chooseItem(const QString &, const QString &, const QStringList &, int) override { return -1; }
};
class NoClipboard : public Clipboard {
public:
    QString text() const override { return {}; }
    void setText(const QString &) override {}
    QImage image() const override { return {}; }
    void setImage(const QImage &) override {}
    void clear() override {}
};
class NoDesktop : public Desktop {
public:
    bool openUrl(const QString &) override { return false; }
    bool openFile(const QString &) override { return false; }
    bool startProgram(const QString &, const QStringList &, const QString &) override { return false; }
};
class NoPrinter : public Printer {
public:
    bool print(const QString &, const Render &, Orientation = QPageLayout::Portrait) override { return false; }
    bool preview(const QString &, const Render &, Orientation = QPageLayout::Portrait) override { return false; }
};
class NoSound : public Sound {
public:
    void play(const QString &) override {}
    void beep() override {}
};

struct Arguments {
    ImportRequest request;
    QStringList files;
    bool help = false;
    QString error;
};

Arguments parseArguments(const QStringList &args)
{
    Arguments a;
    bool optionsDone = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString arg = args[i];
        if (optionsDone || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            a.files << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsDone = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            a.help = true;
        } else if (arg == QLatin1String("--replace")) {
            a.request.replace = true;
        } else if (arg == QLatin1String("--site") || arg.startsWith(QLatin1String("--site=")) ||
                   arg == QLatin1String("--name") || arg.startsWith(QLatin1String("--name="))) {
            const bool isSite = arg.startsWith(QLatin1String("--site"));
            QString value;
            if (arg.contains(QLatin1Char('='))) {
                value = arg.section(QLatin1Char('='), 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                a.error = QStringLiteral("L'option %1 attend une valeur.").arg(arg);
                return a;
            }
            if (isSite) {
                const auto site = offerSiteFromWord(value);
                if (!site) {
                    a.error = QStringLiteral("Site inconnu : %1 (fabricant, vintolia ou quarmel).").arg(value);
                    return a;
                }
                a.request.site = *site;
            } else {
                a.request.name = value;
            }
        } else {
            a.error = QStringLiteral("Option inconnue : %1").arg(arg);
            return a;
        }
    }
    return a;
}

} // namespace

int main(int argc, char **argv)
{
    // Barcode pictures are drawn with fonts, which needs a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    useFrenchLocale();

    const Arguments args = parseArguments(QCoreApplication::arguments());
    if (args.help) {
        out(stdout, QString::fromUtf8(kHelp).chopped(1));
        return 0;
    }
    if (!args.error.isEmpty() || args.files.isEmpty()) {
        out(stderr, args.error.isEmpty() ? QStringLiteral("Aucun fichier à importer.") : args.error);
        out(stderr, QStringLiteral("Usage : kerbo-import [--site fabricant|vintolia|quarmel] [--name NOM] [--replace] FICHIER..."));
        out(stderr, QStringLiteral("Voir kerbo-import --help."));
        return 2;
    }

    ConsoleDialogs dialogs;
    SystemClock clock;
    NoClipboard clipboard;
    NoDesktop desktop;
    NoPrinter printer;
    NoSound sound;
    Workspace ws(QDir::currentPath(), Services{dialogs, clock, clipboard, desktop, printer, sound});
    try {
        prepareWorkspace(ws, storeEverySheetIdentif);
    } catch (const StoreError &e) {
        out(stderr, QStringLiteral("Le dossier de travail n'a pas pu être préparé : %1").arg(e.message()));
        return 3;
    }

    // The sheets are written in groups; a file's line is printed once its group is on disk, so
    // that a line saying a sheet is saved can be trusted even if the run is killed after it.
    bool anyRefused = false;
    BulkImport import(ws, args.request, [&](const QString &file, const ImportOutcome &outcome) {
        for (const QString &w : outcome.warnings) out(stderr, file + QStringLiteral(" : Attention ! ") + w);
        if (outcome.saved) {
            out(stdout, file + (outcome.replaced ? QStringLiteral(" : remplacée : ") : QStringLiteral(" : enregistrée : ")) + outcome.name);
        } else {
            anyRefused = true;
            out(stdout, file + QStringLiteral(" : refusée : ") + outcome.refusal);
        }
    });
    for (const QString &file : args.files) import.add(file);
    import.finish();
    return anyRefused ? 1 : 0;
}
