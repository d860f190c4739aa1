// Killed at any moment, the program loses nothing it reported stored: a child captures sheets,
// records claims and runs the exit backup in a loop, and is killed with SIGKILL at random
// (seeded) moments. After each kill the next start must find every table whole, no journal left
// once it has run, every reported row there, and a backup that is either the previous one or
// the new one, whole. KERBO_CRASH_KILLS (default 20) and KERBO_CRASH_SEED (default 1) set the run.
#include "KillChecks.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <algorithm>

using namespace kerbo;
using kerbo::test::TempWorkDir;

using kerbo::test::integrity;
using kerbo::test::tableFiles;

namespace {
struct Pace {
    int startMs = 0; // until the first sheet is reported
    int roundMs = 0; // from one sheet to the next
};

// One child left to run, in a folder of its own, until it reported two sheets.
Pace measurePace(const QString &sheet)
{
    TempWorkDir dir;
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(QStringLiteral(KERBO_CRASH_CHILD), {dir.path(), QStringLiteral("0"), sheet});
    QList<qint64> reported;
    QByteArray pending;
    while (reported.size() < 2 && clock.elapsed() < 120000 && child.waitForReadyRead(int(120000 - clock.elapsed()))) {
        pending += child.readAllStandardOutput();
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1))
            if (pending.startsWith("sheet ")) reported << clock.elapsed();
    }
    child.kill();
    child.waitForFinished(10000);
    if (reported.size() < 2) return {};
    return {int(reported[0]), int(std::max<qint64>(1, reported[1] - reported[0]))};
}
} // namespace

class TestKillSafe : public QObject {
    Q_OBJECT
private slots:
    void killedAtRandom()
    {
        const int kills = test::crashSetting("KERBO_CRASH_KILLS", 20);
        QRandomGenerator random(quint32(test::crashSetting("KERBO_CRASH_SEED", 1)));
        TempWorkDir dir;
        const QString sheet = QStringLiteral(KERBO_TEST_SOURCE_DIR "/capture/data/maker_worked_example.txt");
        QSet<QString> sheets, claims;
        QStringList backupFiles; // what a whole backup holds, once one was reported
        int rounds = 0;
        // The kills are spread over the child's start and some forty rounds of its loop, measured
        // first: on a slow or busy machine (the sanitizers' build) they still reach the loop.
        const Pace pace = measurePace(sheet);
        QVERIFY2(pace.startMs > 0, "the child never stored a sheet");
        qInfo("child: first sheet after %d ms, then one every %d ms", pace.startMs, pace.roundMs);
        const int startSpan = std::max(200, pace.startMs);
        const int loopSpan = std::max(1500, pace.startMs + 40 * pace.roundMs);
        for (int k = 0; k < kills; ++k) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QStringLiteral(KERBO_CRASH_CHILD), {dir.path(), QString::number(k * 100000), sheet});
            QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
            // The first kills land in the start-up itself, later ones mostly in the loop.
            const int delay = 20 + int(random.bounded(k < 3 ? startSpan : loopSpan));
            QVERIFY2(!child.waitForFinished(delay), qPrintable(QString::fromUtf8(child.readAllStandardError())));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            for (const QByteArray &raw : child.readAllStandardOutput().split('\n')) {
                const QString line = QString::fromUtf8(raw);
                QVERIFY2(!line.startsWith(QLatin1String("refused")), qPrintable(line));
                if (line.startsWith(QLatin1String("sheet "))) sheets << line.mid(6);
                if (line.startsWith(QLatin1String("claim "))) claims << line.mid(6);
                if (line == QLatin1String("backup") && backupFiles.isEmpty()) backupFiles = tableFiles(dir.file(QStringLiteral("tables")));
                rounds += line.startsWith(QLatin1String("sheet "));
            }

            {
                // The next start: the tables open and hold what was reported.
                FakeServices fakes(dir.file(QStringLiteral("pdf")));
                Workspace ws(dir.path(), fakes.services());
                prepareWorkspace(ws);
                for (const QString &name : std::as_const(sheets))
                    QVERIFY2(ws.produits().locate(QStringLiteral("NomProduit"), name), qPrintable(QStringLiteral("kill %1: lost sheet ").arg(k) + name));
                for (const QString &key : std::as_const(claims))
                    QVERIFY2(ws.rembours3().locate(QStringLiteral("NomRembours"), key), qPrintable(QStringLiteral("kill %1: lost claim ").arg(k) + key));
            }
            const QString tables = dir.file(QStringLiteral("tables"));
            QCOMPARE(QDir(tables).entryList({QStringLiteral("*-journal"), QStringLiteral("*-wal")}, QDir::Files).join(QLatin1Char(' ')), QString());
            for (const QString &f : tableFiles(tables))
                if (f.endsWith(QLatin1String(".db"))) QCOMPARE(integrity(tables + QLatin1Char('/') + f), QStringLiteral("ok"));
            if (!backupFiles.isEmpty()) {
                const QString saved = dir.file(QStringLiteral("sauvetables"));
                QVERIFY2(QFileInfo(saved).isDir(), qPrintable(QStringLiteral("kill %1: no backup left").arg(k)));
                QCOMPARE(tableFiles(saved), backupFiles);
                for (const QString &f : tableFiles(saved))
                    if (f.endsWith(QLatin1String(".db"))) QCOMPARE(integrity(saved + QLatin1Char('/') + f), QStringLiteral("ok"));
            }
        }
        // The run must have reached the loop, not only the start-up.
        QVERIFY2(rounds > kills, qPrintable(QStringLiteral("%1 rounds").arg(rounds)));
        QVERIFY(!backupFiles.isEmpty());
    }
};

KERBO_TEST(TestKillSafe)
#include "tst_killsafe.moc"
