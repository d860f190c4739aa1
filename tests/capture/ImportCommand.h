#pragma once
// Running the kerbo-import command in a working folder, as a user runs it.
#include "CaptureFixtures.h"
#include "store/Fields.h"

#include <QCoreApplication>

namespace kerbo::test {

inline QString importProgram()
{
    const QString fromEnv = qEnvironmentVariable("KERBO_IMPORT");
    if (!fromEnv.isEmpty()) return fromEnv;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/kerbo-import/kerbo-import");
}

struct ImportRun {
    int status = -1;
    QStringList out;
    QString err;
    bool crashed = false;
};

inline ImportRun runImport(const QString &workDir, const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(importProgram(), args);
    ImportRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.crashed = true;
        r.err = QStringLiteral("no end after %1 ms").arg(timeoutMs);
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Qt's own notes about the environment (a missing runtime folder) are not ours.
    QStringList err = QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    err.removeIf([](const QString &l) { return l.startsWith(QLatin1String("QStandardPaths:")); });
    r.err = err.join(QLatin1Char('\n'));
    return r;
}

// A working folder whose default bank document is RIP and which manages two accounts.
inline void prepareImportFolder(TempWorkDir &dir, bool withAccounts = true)
{
    dir.write(QStringLiteral("params/ribsav.txt"), "RIP\r\n");
    FakeServices fakes;
    Workspace ws(dir.path(), fakes.services());
    prepareWorkspace(ws, storeEverySheetIdentif);
    if (withAccounts) addManagedAccounts(ws, 2);
}

// The folder's tables, opened after a run.
struct Opened {
    FakeServices fakes;
    Workspace ws;
    explicit Opened(const QString &dir) : ws(dir, fakes.services()) { prepareWorkspace(ws, storeEverySheetIdentif); }
    Table &sheet(const QString &name)
    {
        if (!ws.produits().locate(field::ProductName, name)) qWarning("no sheet %s", qPrintable(name));
        return ws.produits();
    }
};

} // namespace kerbo::test
