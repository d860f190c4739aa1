/*
 * Finds a process by executable name by walking the numeric entries of /proc, keeping only those
 * owned by the caller's uid and skipping the caller's own pid, then sends SIGKILL to the first
 * entry whose name matches.
 */
#include "Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace kerbo {

namespace {
QString bare(QString name)
{
    name = name.trimmed();
    // For example, " tool.EXE " is trimmed to "tool.EXE", and chopping the four characters of the
    // suffix leaves "tool".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}
} // namespace

bool killProcess(const QString &executableName)
{
    const QString wanted = bare(executableName);
    if (wanted.isEmpty()) return false;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const uid_t me = ::getuid();
    const pid_t self = ::getpid();
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric || pid == self) continue;
        struct stat st {};
        // The owner of the /proc/<pid> directory is taken as the process's owner. Any entry that
        // cannot be stat'ed, or that belongs to another uid, is skipped.
        if (::stat(QFile::encodeName(proc.filePath(entry)).constData(), &st) != 0 || st.st_uid != me) continue;
        // The name comes from the target of the exe link. When that link cannot be read, the name
        // is empty and the kernel's command name in comm is read instead.
        QString name = QFileInfo(QFile::symLinkTarget(proc.filePath(entry + QStringLiteral("/exe")))).fileName();
        if (name.isEmpty()) {
            QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly)) name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        if (bare(name).compare(wanted, Qt::CaseInsensitive) != 0) continue;
        // The scan stops at the first match. The result only reports whether kill succeeded, so a
        // later process with the same name is never tried.
        return ::kill(pid, SIGKILL) == 0;
    }
    return false;
}

} // namespace kerbo
