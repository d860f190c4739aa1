// rividavi: the product-alert companion. Started in a Kerbo working folder (by Kerbo at its
// start, or at login by the start-up entry that "Ajouter alerte au démarrage" writes), it shows
// the alerts of today and of the days missed since it last ran as desktop notifications, once
// each, then ends.
#include "AlertInbox.h"
#include "Notifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace kerbo;
using namespace kerbo::companion;

namespace {

// How long a notification with its "Ouvrir Kerbo" action is waited for; the desktop keeps it.
constexpr int kMaxWaitMs = 10 * 60 * 1000;

void say(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

// Without a notification service the alerts go to standard error. They count as shown only when
// someone reads it: a terminal, not the log of a session started at login.
bool writeToTerminal(const alert::Alert &a)
{
    const QByteArray text = QStringLiteral("Alerte produit\n  %1\n  %2\n").arg(a.message, a.product).toLocal8Bit();
    const bool written = std::fwrite(text.constData(), 1, text.size(), stderr) == size_t(text.size()) && std::fflush(stderr) == 0;
    return written && ::isatty(STDERR_FILENO);
}

QString usage()
{
    return QStringLiteral("Usage : rividavi [DOSSIER]\n"
                          "Montre les alertes produit du dossier de travail de Kerbo (par défaut le dossier courant) :\n"
                          "celles du jour et des jours manqués depuis le dernier passage, une seule fois chacune.");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rividavi"));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs((usage() + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(QLatin1Char('-')))) {
        say(usage());
        return 2;
    }
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(args.value(0, QStringLiteral("."))));
    // Never leave a state file in a folder that Kerbo does not work in.
    if (!QFileInfo(QDir(folder).filePath(QStringLiteral("tables"))).isDir()) {
        say(QStringLiteral("rividavi : %1 n'est pas un dossier de travail de Kerbo.").arg(folder));
        return 1;
    }

    // Kerbo's start and the login may start two companions at once: one shows, the other ends.
    QLockFile lock(QDir(folder).filePath(QStringLiteral("rividavi.lock")));
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
        say(QStringLiteral("rividavi : un autre rividavi montre déjà les alertes de ce dossier."));
        return 0;
    }

    AlertInbox inbox(folder, QDate::currentDate());
    QStringList warnings;
    const QList<PendingAlert> alerts = inbox.pending(&warnings);
    for (const QString &w : std::as_const(warnings)) say(w);

    Notifier notifier(folder);
    const bool service = !alerts.isEmpty() && notifier.connectToService();
    if (!alerts.isEmpty() && !service)
        say(QStringLiteral("rividavi : pas de service de notifications ; les alertes sont écrites ici."));
    for (const PendingAlert &a : alerts) {
        if ((service && notifier.show(a.alert)) || writeToTerminal(a.alert)) inbox.markShown(a);
    }
    QString error;
    if (!inbox.save(&error))
        say(QStringLiteral("rividavi : %1 n'a pas pu être écrit (%2).").arg(AlertInbox::stateFileName(), error));
    lock.unlock();

    if (!notifier.waiting()) return 0;
    QObject::connect(&notifier, &Notifier::finished, &app, &QCoreApplication::quit);
    QTimer::singleShot(kMaxWaitMs, &app, &QCoreApplication::quit);
    return app.exec();
}
