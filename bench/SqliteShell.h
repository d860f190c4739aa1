#pragma once
// The sqlite3 shell run on a database with a script on its input: the floors the benchmarks
// measure the program against. `ms` is the time from the script's first byte to the shell's end.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <cstdio>

namespace kerbo::bench {

inline QByteArray sqlite3(const QString &db, const QStringList &args, const QByteArray &input = {}, qint64 *ms = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(QFileInfo(db).absolutePath());
    p.start(QStringLiteral("sqlite3"), QStringList{db} + args);
    p.waitForStarted();
    QElapsedTimer t;
    t.start();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (ms) *ms = t.elapsed();
    if (p.exitCode() != 0) std::fprintf(stderr, "sqlite3: %s\n", p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

} // namespace kerbo::bench
