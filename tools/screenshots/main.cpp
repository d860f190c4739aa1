// kerbo-screenshots: the pictures of the AppStream metainfo, taken from Kerbo's own main window
// under a virtual display (scripts/screenshots.sh). Run in a working folder made by that script;
// writes one PNG per tab named on the command line into OUTPUT.
//   kerbo-screenshots OUTPUT Produits=produits.png Courriers=courriers.png ...
#include "app/Startup.h"
#include "app/ui/MainWindow.h"
#include "common/Locale.h"
#include "common/SystemClock.h"
#include "common/ui/QtSeams.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

using namespace kerbo;

namespace {

// Runs a local event loop for the given time so that pending layout and painting happen before the
// next step.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A household of two and a few claims, so that the tabs show what they are for.
void addDemoRows(Workspace &ws)
{
    // Rows are added only to empty tables, so running again in the same folder adds no duplicates.
    Table &comptes = ws.comptes();
    if (comptes.isEmpty()) {
        const QStringList names{QStringLiteral("Martin Claire"), QStringLiteral("Martin Paul")};
        for (int i = 0; i < names.size(); ++i) {
            comptes.append();
            comptes.setValue(QStringLiteral("Numero"), i + 1);
            comptes.setValue(QStringLiteral("Nom"), names[i]);
            comptes.setValue(QStringLiteral("Mr"), i == 0 ? QStringLiteral("Mme") : QStringLiteral("M."));
            comptes.setValue(QStringLiteral("Initiales"), i == 0 ? QStringLiteral("CM") : QStringLiteral("PM"));
            comptes.setValue(QStringLiteral("Adresse1"), QStringLiteral("12 rue des Lilas"));
            comptes.setValue(QStringLiteral("Ville"), QStringLiteral("35000 RENNES"));
            // Each account row records the household size, 2 here.
            comptes.setValue(QStringLiteral("NbComptes"), names.size());
            comptes.setValue(QStringLiteral("Banque"), QStringLiteral("Banque de Bretagne"));
            comptes.post();
        }
    }
    Table &rembours = ws.rembours3();
    if (rembours.isEmpty()) {
        struct Claim {
            const char *product, *initials, *owner;
            int sentDaysAgo, refundedDaysAgo;
            double expected, received;
        };
        // A refundedDaysAgo of -1 marks a claim not yet refunded, which leaves its refund date and
        // amount unset.
        const Claim claims[] = {{"Biscuits au beurre", "CM", "Martin Claire", 40, 5, 2.35, 2.35},
                                {"Yaourts aux fruits", "PM", "Martin Paul", 25, -1, 3.10, 0},
                                {"Lessive concentrée", "CM", "Martin Claire", 12, -1, 8.90, 0}};
        // Dates are counted back from the day of the run, so the claims always look recent. The
        // first claim was sent 40 days ago and refunded 5 days ago.
        const QDate today = QDate::currentDate();
        for (const Claim &c : claims) {
            rembours.append();
            const QString product = QString::fromUtf8(c.product);
            // The claim's own name is the product followed by the initials, for example "Biscuits
            // au beurre CM".
            rembours.setValue(QStringLiteral("NomRembours"), product + QLatin1Char(' ') + QString::fromLatin1(c.initials));
            rembours.setValue(QStringLiteral("NomProduit"), product);
            rembours.setValue(QStringLiteral("TyOffre"), QStringLiteral("ODR"));
            rembours.setValue(QStringLiteral("Initiales"), QString::fromLatin1(c.initials));
            rembours.setValue(QStringLiteral("Nom"), QString::fromLatin1(c.owner));
            rembours.setValue(QStringLiteral("DateEnvoi"), today.addDays(-c.sentDaysAgo));
            if (c.refundedDaysAgo >= 0) {
                rembours.setValue(QStringLiteral("DateRembours"), today.addDays(-c.refundedDaysAgo));
                rembours.setValue(QStringLiteral("MontantReel"), c.received);
            }
            rembours.setValue(QStringLiteral("MontantPrevu"), c.expected);
            rembours.post();
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt requires this attribute to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kerbo"));
    useFrenchLocale();
    // The French qtbase translation is loaded from Qt's translation folder when it is present, so
    // that Qt's own texts match the French interface. Without it, those texts stay in English.
    QTranslator qtFrench;
    if (qtFrench.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtFrench);
    const QStringList args = QApplication::arguments();
    // The arguments are the program, OUTPUT and at least one TAB=FILE pair, so fewer than three is
    // a usage error.
    if (args.size() < 3) {
        std::fputs("usage: kerbo-screenshots OUTPUT TAB=FILE.png...\n", stderr);
        return 2;
    }
    QtDialogs dialogs;
    SystemClock clock;
    QtClipboard clipboard;
    QtDesktop desktop;
    QtPrinter printer;
    QtSound sound;
    const Services services{dialogs, clock, clipboard, desktop, printer, sound};
    {
        // The scope ends this Workspace before a second one opens the same folder for the window.
        // The pseudo and department are written only when they are not already set.
        Workspace demo(QDir::currentPath(), services);
        prepareWorkspace(demo);
        addDemoRows(demo);
        // A known community identity: the start asks for none over the pictures.
        if (!demo.settings().read(QStringLiteral("params/Pseudo.txt")))
            demo.settings().write(QStringLiteral("params/Pseudo.txt"), {QStringLiteral("Claire")});
        if (!demo.settings().read(QStringLiteral("params/Dept.txt")))
            demo.settings().write(QStringLiteral("params/Dept.txt"), {QStringLiteral("35")});
    }
    Workspace ws(QDir::currentPath(), services);
    MainWindow window(ws);
    window.show();
    // A start-up that fails ends with status 1 before any picture is taken.
    if (!window.startUp()) return 1;
    // The first wait lets the window finish its start before the first tab is taken.
    settle(1500);
    int status = 0;
    for (const QString &shot : args.mid(2)) {
        const QString tab = shot.section(QLatin1Char('='), 0, 0);
        const QString file = QDir(args[1]).filePath(shot.section(QLatin1Char('='), 1));
        // Mnemonic ampersands are removed before comparing, so "&Produits" matches Produits. When
        // two tabs match, the last one wins.
        int index = -1;
        for (int i = 0; i < window.tabs()->count(); ++i)
            if (window.tabs()->tabText(i).remove(QLatin1Char('&')) == tab) index = i;
        if (index < 0) {
            std::fprintf(stderr, "kerbo-screenshots: no tab %s\n", qPrintable(tab));
            // An unknown tab sets the exit status to 1, and the remaining tabs are still taken.
            status = 1;
            continue;
        }
        window.tabs()->setCurrentIndex(index);
        // Each tab switch gets its own wait so that the new tab is painted before the grab.
        settle(800);
        // The window as the display draws it, without the frame a window manager would add.
        const QPixmap picture = window.grab();
        // A picture that cannot be written also sets the status to 1, without stopping the other
        // shots.
        if (!picture.save(file)) status = 1;
    }
    // Exits without the closing question: the demo folder is thrown away.
    std::fflush(nullptr);
    std::_Exit(status);
}
