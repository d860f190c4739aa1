#include "app/ExitSignals.h"
#include "app/Installation.h"
#include "app/SingleInstance.h"
#include "workspace/Workspace.h"
#include "app/ui/MainWindow.h"
#include "app/ui/TestSteps.h"
#include "common/Titles.h"
#include "common/Locale.h"
#include "common/SystemClock.h"
#include "common/ui/QtSeams.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

using namespace kerbo;

int main(int argc, char **argv)
{
    // Read before the application exists, so that --help needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const LaunchOptions options = parseLaunchOptions(arguments, QDir::currentPath());
    if (options.help) {
        std::fputs(launchUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }

    // The embedded browser shares the window's OpenGL contexts; it must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kerbo"));
    // The menu entry kerbo.desktop: the desktop shows its name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("kerbo"));
    useFrenchLocale();
    QTranslator qtFrench;
    if (qtFrench.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtFrench);

    // A second start hands its command line to the running instance and ends, before it
    // touches any folder, table or settings file.
    SingleInstance instance(SingleInstance::defaultKey(QFileInfo(QApplication::applicationFilePath()).fileName()));
    if (!instance.tryRun(QApplication::arguments())) return 0;

    QtDialogs dialogs;
    if (options.ownFolder) {
        // Made and completed from the delivered data before anything reads the folder.
        const SeedResult seeded = seedWorkFolder(options.folder, deliveredDataDir(QApplication::applicationDirPath()));
        if (!seeded.ok || !QDir::setCurrent(options.folder)) {
            dialogs.message(title::Warning,
                            seeded.ok ? QStringLiteral("Impossible d'ouvrir le dossier de travail %1.").arg(QDir::toNativeSeparators(options.folder))
                                      : seeded.error,
                            Dialogs::Icon::Warning);
            return 1;
        }
    }
    SystemClock clock;
    QtClipboard clipboard;
    QtDesktop desktop;
    QtPrinter printer;
    QtSound sound;
    Workspace ws(QDir::currentPath(), Services{dialogs, clock, clipboard, desktop, printer, sound});
    MainWindow window(ws);
    dialogs.setParent(&window);
    QObject::connect(&instance, &SingleInstance::otherTryToRun, &window, &MainWindow::answerSecondStart);
    ExitSignals signals_;
    QObject::connect(&signals_, &ExitSignals::requested, &window, &QWidget::close);

    // Once the exit sequence has run the process ends, whatever window or box is still open:
    // exit() leaves every event loop at once, where quit() would first ask each window to close,
    // and a window that asks a question then (the letter editor's "save?") kept the process
    // alive with its tables closed.
    QObject::connect(&window, &MainWindow::closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    window.show();
    if (!window.startUp()) return 1;
    // Only for the tests that close the program with a window open (see TestSteps.h).
    if (qEnvironmentVariableIsSet("KERBO_TEST_STEPS")) runTestSteps(window, qEnvironmentVariable("KERBO_TEST_STEPS"));
    return app.exec();
}
