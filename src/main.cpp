#include "app/ExitSignals.h"
#include "app/Installation.h"
#include "app/SingleInstance.h"
#include "workspace/Workspace.h"
#include "app/ui/MainWindow.h"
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
            dialogs.message(QStringLiteral("Attention !"),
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
    QObject::connect(&instance, &SingleInstance::otherTryToRun, &window, &MainWindow::UnPas21OtherTryToRun);
    ExitSignals signals_;
    QObject::connect(&signals_, &ExitSignals::requested, &window, &QWidget::close);

    // A box left open by another window must not keep the process alive once the exit ran.
    QObject::connect(&window, &MainWindow::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    window.show();
    if (!window.FormShow()) return 1;
    return app.exec();
}
