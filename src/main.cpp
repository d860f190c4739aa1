#include "app/ExitSignals.h"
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

using namespace kerbo;

int main(int argc, char **argv)
{
    // The embedded browser shares the window's OpenGL contexts; it must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kerbo"));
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
