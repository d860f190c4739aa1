#include "tst_chat_support.h"
#include "CannedServer.h"
#include "TempWorkDir.h"
#include "TestMain.h"

#include <QProcess>
#include <QTest>

#include <csignal>

using namespace kerbo;

// The real program, ended by SIGTERM while it waits for the server: the exit runs once the
// answer is in, and only then tells the server it leaves.
class TestExitDuringWait : public QObject {
    Q_OBJECT

private slots:
    void sigtermWaitsForTheAnswer()
    {
        test::CannedServer server;
        server.answerBody("\xB7\xA4\xB7\x95 1<br>Lucie<br>07<br>no mail<br>127.0.0.1\xB7\xA4\xB7", 1500);
        test::TempWorkDir dir;
        dir.mkdir(QStringLiteral("params"));
        dir.mkdir(QStringLiteral("tmp"));
        dir.seedGmiTables(); // the program does not start without them
        dir.write(QStringLiteral("params/save.txt"), "1\r\n"); // back up without asking
        dir.write(QStringLiteral("params/Pseudo.txt"), "Lucie\r\n");
        dir.write(QStringLiteral("params/Dept.txt"), "07\r\n");
        // Once on the list the chat listens: on a free port, never on 25.
        dir.write(QStringLiteral("params/Serveur.txt"),
                  server.host().toLatin1() + "\r\n\r\n" + QByteArray::number(test::freePort()) + "\r\n");
        QProcess kerbo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), dir.file(QStringLiteral("tmp")));
        env.insert(QStringLiteral("KERBO_TEST_STEPS"), QStringLiteral("TabSheet3;RbButton49"));
        kerbo.setProcessEnvironment(env);
        kerbo.setWorkingDirectory(dir.path());
        kerbo.setStandardOutputFile(QProcess::nullDevice());
        kerbo.setStandardErrorFile(QProcess::nullDevice());
        kerbo.start(QStringLiteral(KERBO_PROGRAM), {});
        QVERIFY(kerbo.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 60000);
        QCOMPARE(server.requests[0].path, QByteArray("/compteur/connects.php3"));
        ::kill(pid_t(kerbo.processId()), SIGTERM);
        QTest::qWait(500);
        QCOMPARE(kerbo.state(), QProcess::Running); // held until the answer
        QVERIFY(server.requests.size() == 1);
        QTRY_COMPARE_WITH_TIMEOUT(kerbo.state(), QProcess::NotRunning, 30000);
        QCOMPARE(kerbo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kerbo.exitCode(), 0);
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests[1].path, QByteArray("/compteur/deconnect.php3"));
        QVERIFY(!QDir(dir.file(QStringLiteral("sauvetables"))).entryList(QDir::Files).isEmpty());
    }
};

KERBO_TEST(TestExitDuringWait)
#include "tst_exitduringwait.moc"
