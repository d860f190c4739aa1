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
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace kerbo;
using kerbo::test::TempWorkDir;

using kerbo::test::integrity;
using kerbo::test::tableFiles;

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
        for (int k = 0; k < kills; ++k) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QStringLiteral(KERBO_CRASH_CHILD), {dir.path(), QString::number(k * 100000), sheet});
            QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
            // The first kills land in the start-up itself, later ones mostly in the loop.
            const int delay = 20 + int(random.bounded(k < 3 ? 200 : 1500));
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
