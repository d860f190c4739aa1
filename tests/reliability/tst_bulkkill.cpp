// kerbo-import killed at any moment has stored every sheet it printed as saved. It runs with
// --replace on a few hundred offer files in a working folder of its own (two runs left to end
// save them, then tell how long a run takes), and is killed with SIGKILL at random (seeded)
// moments of each later run, every sheet of which replaces one already there: the old sheet to
// the archives and the undo buffer, its picture set aside, the new sheet written. After each kill
// the next start must find every table whole, no journal left, every sheet printed "enregistrée"
// or "remplacée" in Produits and every replaced one's old sheet in Archives.
// KERBO_CRASH_KILLS (default 10) and KERBO_CRASH_SEED (default 1) set the run.
#include "KillChecks.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace kerbo;
using kerbo::test::TempWorkDir;

namespace {

constexpr int kFiles = 400;

// The worked example under a name of its own per file.
QStringList writeOfferFiles(const TempWorkDir &dir)
{
    QFile f(QStringLiteral(KERBO_TEST_SOURCE_DIR "/capture/data/maker_worked_example.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = f.readAll();
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        QByteArray sheet = text;
        sheet.replace("Opération Biscuits au beurre", "Opération Produit " + QByteArray::number(i));
        files << QStringLiteral("fiches/f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
        dir.write(files.last(), sheet);
    }
    return files;
}

void start(QProcess &child, const QString &workDir, const QStringList &args)
{
    child.setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(KERBO_IMPORT), args);
}

} // namespace

class TestBulkImportKill : public QObject {
    Q_OBJECT
private slots:
    void killedDuringBulkImport()
    {
        const int kills = test::crashSetting("KERBO_CRASH_KILLS", 10);
        QRandomGenerator random(quint32(test::crashSetting("KERBO_CRASH_SEED", 1)));
        TempWorkDir dir;
        const QStringList files = writeOfferFiles(dir);
        QCOMPARE(files.size(), kFiles);
        QSet<QString> saved, replaced;
        const auto collect = [&](const QByteArray &out) {
            for (const QByteArray &raw : out.split('\n')) {
                const QString line = QString::fromUtf8(raw);
                for (const bool replacement : {false, true}) {
                    const QString verb = replacement ? QStringLiteral(" : remplacée : ") : QStringLiteral(" : enregistrée : ");
                    const qsizetype at = line.indexOf(verb);
                    if (at < 0) continue;
                    saved << line.mid(at + verb.size());
                    if (replacement) replaced << line.mid(at + verb.size());
                }
            }
        };
        const QStringList args = QStringList{QStringLiteral("--replace")} + files;
        // Two runs left to end: the first makes the folder and saves the sheets, the second
        // replaces them all and tells how long such a run takes.
        qint64 runMs = 0;
        for (int run = 0; run < 2; ++run) {
            QElapsedTimer timer;
            timer.start();
            QProcess child;
            start(child, dir.path(), args);
            QVERIFY(child.waitForFinished(120000));
            QCOMPARE(child.exitCode(), 0);
            collect(child.readAllStandardOutput());
            runMs = timer.elapsed();
        }
        QCOMPARE(saved.size(), kFiles);
        QCOMPARE(replaced.size(), kFiles);
        replaced.clear(); // from now on, what the killed runs print
        int killedRunning = 0;
        for (int k = 0; k < kills; ++k) {
            QProcess child;
            start(child, dir.path(), args);
            QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
            // Within nine tenths of a run: the kills land in its middle, before and after lines.
            const int delay = 10 + int(random.bounded(std::max<qint64>(40, runMs * 9 / 10)));
            if (!child.waitForFinished(delay)) {
                ++killedRunning;
                child.kill();
                QVERIFY(child.waitForFinished(10000));
            }
            collect(child.readAllStandardOutput());

            {
                // The next start: the tables open and hold every sheet printed as saved.
                FakeServices fakes;
                Workspace ws(dir.path(), fakes.services());
                prepareWorkspace(ws);
                for (const QString &name : std::as_const(saved))
                    QVERIFY2(ws.produits().locate(QStringLiteral("NomProduit"), name),
                             qPrintable(QStringLiteral("kill %1: lost sheet ").arg(k) + name));
                if (!ws.archives().isOpen()) ws.archives().open();
                for (const QString &name : std::as_const(replaced))
                    QVERIFY2(ws.archives().locate(QStringLiteral("NomProduit"), name),
                             qPrintable(QStringLiteral("kill %1: replaced sheet not archived ").arg(k) + name));
            }
            const QString tables = dir.file(QStringLiteral("tables"));
            QCOMPARE(QDir(tables).entryList({QStringLiteral("*-journal"), QStringLiteral("*-wal")}, QDir::Files).join(QLatin1Char(' ')), QString());
            for (const QString &f : test::tableFiles(tables))
                if (f.endsWith(QLatin1String(".db"))) QCOMPARE(f + QLatin1Char(' ') + test::integrity(tables + QLatin1Char('/') + f), f + QStringLiteral(" ok"));
        }
        // The runs must have been killed in the middle of their work, after printing some lines.
        QVERIFY2(!replaced.isEmpty(), "no sheet printed as replaced");
        QVERIFY2(killedRunning * 2 > kills, qPrintable(QStringLiteral("%1 of %2 runs killed").arg(killedRunning).arg(kills)));
    }
};

KERBO_TEST(TestBulkImportKill)
#include "tst_bulkkill.moc"
