/*
 * Runs the built companion program as a child process in temporary folders and checks which alert
 * bodies reach the test's notification service on the session bus, and in what order. Each test
 * writes dated alert files, each alert being a message line then a product line, and sometimes a
 * rividavi.etat state file. It then reads the recorded Notify calls and the child's standard
 * error. init resets and re-registers the service before every test and cleanup unregisters it, so
 * every test starts from the same service. The companion only gets answers while this process's
 * event loop turns.
 */
#include "FakeNotifications.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "sheets/ProductAlert.h"
#include "workspace/Workspace.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace kerbo;

// The alert companion, run for real against the test's own notification service on the
// private session bus that dbus-run-session gives this test program.
class TestCompanion : public QObject {
    Q_OBJECT

    test::FakeNotifications m_service;
    bool m_registered = false;

    // exitCode stays -1 when the child fails to start or does not exit normally; errors holds its
    // standard error.
    struct Run {
        int exitCode = -1;
        QString errors;
    };

    static QDate today() { return QDate::currentDate(); }

    // QVERIFY inside a helper returns only from the helper: a failed write is recorded as a
    // failure, but the calling test goes on.
    static void alerts(const test::TempWorkDir &dir, const QDate &day, const QStringList &lines)
    {
        QVERIFY(alert::appendLines(dir.file(alert::fileName(day)), lines));
    }

    // The tables subfolder is what makes the companion accept the folder as a working folder (see
    // aFolderWithoutTablesIsNoWorkingFolder); the caller owns the returned folder.
    static test::TempWorkDir *workFolder()
    {
        auto *dir = new test::TempWorkDir;
        dir->mkdir(QStringLiteral("tables"));
        return dir;
    }

    // Runs the companion in `folder` and keeps answering on the bus while it runs.
    Run runCompanion(const QString &folder, const QString &program = QStringLiteral(RIVIDAVI_PATH))
    {
        QProcess p;
        p.setProgram(program);
        p.setWorkingDirectory(folder);
        p.start();
        Run run;
        // When the child does not start, the result keeps exitCode -1 and empty errors.
        if (!p.waitForStarted(5000)) return run;
        // The service answers from this event loop: keep it turning while the companion runs.
        QElapsedTimer clock;
        clock.start();
        // Each turn handles events for up to 20 ms, so Notify is answered and the closes queued by
        // closeAtOnce go out, then waits up to 10 ms for the child; the loop stops when the child
        // exits or after 15 s.
        while (p.state() != QProcess::NotRunning && clock.elapsed() < 15000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(10);
        }
        // A crash yields -1 instead of an exit code that would mean nothing.
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.errors = QString::fromLocal8Bit(p.readAllStandardError());
        return run;
    }

    // Bodies of all recorded calls in call order; calls is cleared only in init, so several runs
    // in one test accumulate here.
    QStringList bodies() const
    {
        QStringList out;
        for (const auto &c : m_service.calls) out << c.body;
        return out;
    }

private slots:
    void initTestCase()
    {
        // QSKIP in initTestCase skips every test of the class.
        if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus: run under dbus-run-session");
    }
    void init()
    {
        m_service.calls.clear();
        // Restored on every test because tests change them: todaysAlertsAreNotified adds
        // body-markup and ouvrirKerboStartsKerboInTheFolder clears closeAtOnce.
        m_service.capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
        m_service.closeAtOnce = true;
        m_registered = m_service.registerOn(QDBusConnection::sessionBus());
        QVERIFY(m_registered);
    }
    void cleanup() { m_service.unregister(); }

    void todaysAlertsAreNotified()
    {
        std::unique_ptr<test::TempWorkDir> dir(workFolder());
        alerts(*dir, today(), {QStringLiteral("Aujourd'hui à Leclerc & Auchan"), QStringLiteral("Lessive <Éco>")});
        // Both calls append to today's file, giving two message and product pairs and so two
        // notifications; each body is the message line, a newline, then the product line.
        alerts(*dir, today(), {QStringLiteral("Dans 3 jour(s) à Carrefour"), QStringLiteral("Café")});
        m_service.capabilities << QStringLiteral("body-markup");
        const Run run = runCompanion(dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(m_service.calls.size(), 2);
        const auto &first = m_service.calls.first();
        QCOMPARE(first.summary, QStringLiteral("Alerte produit"));
        QCOMPARE(first.appName, QStringLiteral("Kerbo"));
        // markup services get the product name as text, never as markup
        QCOMPARE(first.body, QStringLiteral("Aujourd'hui à Leclerc &amp; Auchan\nLessive &lt;Éco&gt;"));
        QVERIFY(first.actions.contains(QStringLiteral("Ouvrir Kerbo")));
        QCOMPARE(m_service.calls[1].body, QStringLiteral("Dans 3 jour(s) à Carrefour\nCafé"));
        // A successful run leaves its state file in the working folder.
        QVERIFY(QFileInfo::exists(dir->file(QStringLiteral("rividavi.etat"))));
    }

    void anAlertSetInTheAlertWindowReachesTheService()
    {
        test::TempWorkDir dir;
        {
            FakeServices fakes;
            fakes.clock.set(QDateTime::currentDateTime());
            Workspace ws(dir.path(), fakes.services());
            prepareWorkspace(ws);
            ws.produits().append();
            ws.produits().setValue(QStringLiteral("NomProduit"), QStringLiteral("Gel douche"));
            ws.produits().setValue(QStringLiteral("Enseigne"), QStringLiteral("Leclerc"));
            ws.produits().post();
            ProductAlert window(ws);
            window.reset();
            QVERIFY(window.validate());
        }
        QCOMPARE(runCompanion(dir.path()).exitCode, 0);
        // The expected body shows what validate wrote: a message holding today's date as
        // dd/MM/yyyy and the Enseigne value, then the NomProduit value.
        QCOMPARE(bodies(), QStringList{QStringLiteral("Aujourd'hui %1 à Leclerc\nGel douche").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))});
    }

    void missedDaysAreShownInOrder_data()
    {
        QTest::addColumn<int>("lastRunDaysAgo"); // -1: first run
        QTest::addColumn<QStringList>("expected");
        // A first run with no state file shows J-7 but not J-8, so it looks back seven days; with
        // a state three days old, it shows the alerts dated that day and after.
        QTest::newRow("first run: a week back") << -1 << QStringList{"J-7", "J-3", "J-1", "J"};
        QTest::newRow("last run three days ago") << 3 << QStringList{"J-3", "J-1", "J"};
        QTest::newRow("last run today") << 0 << QStringList{"J"};
    }
    void missedDaysAreShownInOrder()
    {
        QFETCH(int, lastRunDaysAgo);
        QFETCH(QStringList, expected);
        std::unique_ptr<test::TempWorkDir> dir(workFolder());
        for (int ago : {8, 7, 3, 1, 0}) {
            // The product line carries the tag, so the order of days can be read back from the
            // bodies.
            const QString tag = ago ? QStringLiteral("J-%1").arg(ago) : QStringLiteral("J");
            alerts(*dir, today().addDays(-ago), {QStringLiteral("Aujourd'hui à Lidl"), tag});
        }
        if (lastRunDaysAgo >= 0) {
            // what an earlier run left: its day, all its alerts shown
            const QDate last = today().addDays(-lastRunDaysAgo);
            // The state file has the form "reprise <ISO date>" then "vues <ISO date> 0".
            dir->write(QStringLiteral("rividavi.etat"), "reprise " + last.toString(Qt::ISODate).toLatin1() + "\nvues " +
                                                             last.toString(Qt::ISODate).toLatin1() + " 0\n");
        }
        QCOMPARE(runCompanion(dir->path()).exitCode, 0);
        QStringList products;
        // section from field 1 to the end drops the message line and keeps the tag.
        for (const QString &b : bodies()) products << b.section(QLatin1Char('\n'), 1);
        QCOMPARE(products, expected);
    }

    void anAlertIsShownOnce()
    {
        std::unique_ptr<test::TempWorkDir> dir(workFolder());
        alerts(*dir, today(), {QStringLiteral("Aujourd'hui à Lidl"), QStringLiteral("Lessive")});
        QCOMPARE(runCompanion(dir->path()).exitCode, 0);
        QCOMPARE(m_service.calls.size(), 1);
        // A second run with nothing new adds no call.
        QCOMPARE(runCompanion(dir->path()).exitCode, 0);
        QCOMPARE(m_service.calls.size(), 1);
        // an alert set later the same day comes at the next run, alone
        alerts(*dir, today(), {QStringLiteral("Aujourd'hui à Lidl"), QStringLiteral("Café")});
        QCOMPARE(runCompanion(dir->path()).exitCode, 0);
        QCOMPARE(bodies(), (QStringList{"Aujourd'hui à Lidl\nLessive", "Aujourd'hui à Lidl\nCafé"}));
    }

    void aDamagedOrForeignFileIsSkipped_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The explicit length 16 keeps the bytes after the embedded zeros in the array.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "contenu binaire";
        QTest::newRow("half a pair") << QByteArray("Dans 2 jour(s) à Lidl\r\nLessive\r\nDans 1 jour(s)\r\n")
                                     << "nombre de lignes impair";
        QTest::newRow("no message") << QByteArray("\r\nLessive\r\n") << "sans message";
        // 300 KiB of one letter, holding no line break.
        QTest::newRow("huge") << QByteArray(300 * 1024, 'a') << "trop gros";
    }
    void aDamagedOrForeignFileIsSkipped()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        std::unique_ptr<test::TempWorkDir> dir(workFolder());
        alerts(*dir, today().addDays(-2), {QStringLiteral("Dans 2 jour(s) à Lidl"), QStringLiteral("Café")});
        // The bad file lies between two good days, so the test shows that one bad day neither
        // stops the run nor changes the order of the others.
        dir->write(alert::fileName(today().addDays(-1)), content);
        alerts(*dir, today(), {QStringLiteral("Aujourd'hui à Lidl"), QStringLiteral("Thé")});
        const Run run = runCompanion(dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(bodies(), (QStringList{"Dans 2 jour(s) à Lidl\nCafé", "Aujourd'hui à Lidl\nThé"}));
        QVERIFY2(run.errors.contains(alert::fileName(today().addDays(-1)) + QStringLiteral(" ignoré")), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(reason), qPrintable(run.errors));
    }

    void aDamagedStateCountsAsAFirstRun()
    {
        std::unique_ptr<test::TempWorkDir> dir(workFolder());
        alerts(*dir, today().addDays(-2), {QStringLiteral("Dans 2 jour(s) à Lidl"), QStringLiteral("Café")});
        dir->write(QStringLiteral("rividavi.etat"), QByteArray("\xff\xfe garbage\n"));
        // The damaged state is reported, and the alert from two days back still comes through, as
        // it would on a first run.
        const Run run = runCompanion(dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(m_service.calls.size(), 1);
        QVERIFY(run.errors.contains(QStringLiteral("rividavi.etat ignoré")));
        // A second run shows nothing again, so the first run wrote a readable state.
        QCOMPARE(runCompanion(dir->path()).exitCode, 0);
        QCOMPARE(m_service.calls.size(), 1); // and the state is sound again
    }

    void withoutServiceTheAlertsWaitForOne()
    {
        std::unique_ptr<test::TempWorkDir> dir(workFolder());
        alerts(*dir, today().addDays(-1), {QStringLiteral("Dans 1 jour(s) à Lidl"), QStringLiteral("Café")});
        alerts(*dir, today(), {QStringLiteral("Aujourd'hui à Lidl"), QStringLiteral("Thé")});
        // With the name released, the companion has no service to reach during this run.
        m_service.unregister();
        const Run run = runCompanion(dir->path());
        QCOMPARE(run.exitCode, 0);
        // Without a service, each alert goes to standard error as the summary, then each of its
        // lines indented by two spaces.
        QVERIFY2(run.errors.contains(QStringLiteral("Alerte produit\n  Dans 1 jour(s) à Lidl\n  Café\n")), qPrintable(run.errors));
        QVERIFY(run.errors.contains(QStringLiteral("  Thé\n")));
        // standard error was no terminal: nobody saw them, so the next run with a service shows them
        QVERIFY(m_service.registerOn(QDBusConnection::sessionBus()));
        QCOMPARE(runCompanion(dir->path()).exitCode, 0);
        QCOMPARE(bodies(), (QStringList{"Dans 1 jour(s) à Lidl\nCafé", "Aujourd'hui à Lidl\nThé"}));
    }

    void ouvrirKerboStartsKerboInTheFolder()
    {
        std::unique_ptr<test::TempWorkDir> dir(workFolder());
        alerts(*dir, today(), {QStringLiteral("Aujourd'hui à Lidl"), QStringLiteral("Café")});
        // the companion starts the Kerbo installed beside it: here a stand-in that says where
        test::TempWorkDir bin;
        // The companion is copied next to a shell script named kerbo, which writes its working
        // directory into started.txt.
        QVERIFY(QFile::copy(QStringLiteral(RIVIDAVI_PATH), bin.file(QStringLiteral("rividavi"))));
        bin.write(QStringLiteral("kerbo"), "#!/bin/sh\npwd > started.txt\n");
        for (const char *f : {"rividavi", "kerbo"})
            QFile::setPermissions(bin.file(QString::fromLatin1(f)), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Without the automatic close the notification stays open, so the companion keeps running
        // until an action or a close arrives.
        m_service.closeAtOnce = false;
        // A QProcess of its own instead of runCompanion, because the test must act while the child
        // runs; the QTRY macros turn the event loop while they wait, so the service still answers.
        QProcess p;
        p.setProgram(bin.file(QStringLiteral("rividavi")));
        p.setWorkingDirectory(dir->path());
        p.start();
        QTRY_COMPARE_WITH_TIMEOUT(m_service.calls.size(), 1, 10000);
        QTest::qWait(200);
        QCOMPARE(p.state(), QProcess::Running); // waiting for the user
        // Emitting the exported signal sends ActionInvoked on the bus with the key the companion
        // listens for.
        emit m_service.ActionInvoked(m_service.calls.first().id, QStringLiteral("ouvrir-kerbo"));
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 10000);
        QCOMPARE(p.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir->file(QStringLiteral("started.txt"))), 5000);
        // The script's output is compared with the canonical path of the working folder.
        QCOMPARE(dir->read(QStringLiteral("started.txt")).trimmed(), QFileInfo(dir->path()).canonicalFilePath().toLocal8Bit());
    }

    void aFolderWithoutTablesIsNoWorkingFolder()
    {
        test::TempWorkDir dir;
        alerts(dir, today(), {QStringLiteral("Aujourd'hui à Lidl"), QStringLiteral("Café")});
        const Run run = runCompanion(dir.path());
        // Exit code 1 with a message, no notification and no state file written.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.errors.contains(QStringLiteral("n'est pas un dossier de travail de Kerbo")));
        QVERIFY(m_service.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("rividavi.etat"))));
    }
};

KERBO_TEST(TestCompanion)
#include "tst_companion.moc"
