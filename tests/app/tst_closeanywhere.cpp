// The desktop may end Kerbo (SIGTERM) or its main window may close while any of its modal windows
// or messages is open: the real program, started in a working folder of its own, must still run
// its exit sequence, end with status 0 and leave every table whole.
//
// The program opens the window itself from KERBO_TEST_STEPS (src/app/ui/TestSteps.h) and says on
// its standard output which modal window is shown; the test then sends SIGTERM, or lets the
// steps end with the main window's close. Backups at exit are made without asking
// (params/save.txt holds 1), so that the exit sequence itself waits for nobody. KERBO_CHILD_ERR
// names a file that collects the children's standard error, for a case that fails.
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "workspace/Workspace.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace kerbo;
using kerbo::test::TempWorkDir;

namespace {

constexpr int kWaitMs = 30000;

// A copy of the seeded folder with its own temporary folder: the single-instance lock and socket
// live there, so a child never meets a Kerbo run elsewhere on the machine.
struct Folder {
    TempWorkDir dir;
    QString work() const { return dir.file(QStringLiteral("w")); }
    explicit Folder(const QString &from)
    {
        dir.mkdir(QStringLiteral("tmp"));
        QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = QDir(work()).filePath(QDir(from).relativeFilePath(source));
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(source, target);
        }
    }
};

// The real program in that folder; its report lines ("kerbo-test: ...") are read as they come.
struct Child {
    QProcess process;
    QStringList lines;

    Child(const Folder &folder, const QString &steps)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), folder.dir.file(QStringLiteral("tmp")));
        env.insert(QStringLiteral("KERBO_TEST_STEPS"), steps);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.work());
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(qEnvironmentVariable("KERBO_CHILD_ERR", QProcess::nullDevice()), QIODevice::Append); // the browser's chatter
        process.start(QStringLiteral(KERBO_PROGRAM), {});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kWaitMs);
        }
    }
    // The report line of the window `name`, once it is shown; empty when it never came.
    QString waitFor(const QString &name)
    {
        const QString prefix = QStringLiteral("kerbo-test: ") + name + QLatin1Char('\t');
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kWaitMs) {
            while (process.canReadLine()) lines << QString::fromUtf8(process.readLine()).chopped(1);
            for (const QString &l : std::as_const(lines))
                if (l.startsWith(prefix)) return l;
            if (process.state() == QProcess::NotRunning || report().contains(QLatin1String("kerbo-test: introuvable"))) return {};
            process.waitForReadyRead(200);
        }
        return {};
    }
    void terminate() { ::kill(pid_t(process.processId()), SIGTERM); }
    bool finish()
    {
        const bool ended = process.waitForFinished(kWaitMs);
        while (process.canReadLine()) lines << QString::fromUtf8(process.readLine()).chopped(1);
        return ended;
    }
    QString report() const { return lines.join(QLatin1Char('\n')); }
};

QStringList sqlite(const QString &folder, const QStringList &commands)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("sqlite3"), QStringList{QStringLiteral(":memory:")} + commands);
    p.waitForFinished(kWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestCloseAnywhere : public QObject {
    Q_OBJECT

    TempWorkDir m_seeded; // one sheet, one account, one claim: every window has something to show

    static void put(Table &t, const QList<QPair<const char *, QVariant>> &values)
    {
        t.append();
        for (const auto &[field, value] : values) t.setValue(QLatin1String(field), value);
        t.post();
    }

    // Ended through the exit sequence: status 0, the backup of every table made at exit, every
    // table whole with the seeded rows, no journal left.
    void endedCleanly(Child &child, const Folder &folder)
    {
        QVERIFY2(child.finish(), qPrintable(child.report()));
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 0);
        const QDir tables(folder.work() + QStringLiteral("/tables"));
        const QStringList files = tables.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
        QVERIFY(files.size() > 10);
        QCOMPARE(QDir(folder.work() + QStringLiteral("/sauvetables")).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name),
                 files);
        QCOMPARE(tables.entryList({QStringLiteral("*-journal"), QStringLiteral("*-wal")}, QDir::Files), QStringList());
        QStringList commands;
        for (const QString &f : files)
            commands << QStringLiteral(".open --readonly tables/") + f << QStringLiteral("PRAGMA integrity_check;");
        QCOMPARE(sqlite(folder.work(), commands), QStringList(files.size(), QStringLiteral("ok")));
        QCOMPARE(sqlite(folder.work(), {QStringLiteral(".open --readonly tables/produits.db"), QStringLiteral("SELECT count(*) FROM Produits;"),
                                        QStringLiteral(".open --readonly tables/comptes.db"), QStringLiteral("SELECT count(*) FROM Comptes;"),
                                        QStringLiteral(".open --readonly tables/rembours3.db"), QStringLiteral("SELECT count(*) FROM Rembours3;")}),
                 QStringList({"1", "1", "1"}));
    }

private slots:
    void initTestCase()
    {
        m_seeded.seedDelivered();
        m_seeded.write(QStringLiteral("params/save.txt"), "1\r\n");
        m_seeded.write(QStringLiteral("tagalerte.txt"), "non\r\n"); // no companion started by the children
        FakeServices fakes;
        Workspace ws(m_seeded.path(), fakes.services());
        startUp(ws);
        put(ws.produits(), {{"NomProduit", QStringLiteral("Yaourt nature x8")}, {"TyOffre", QStringLiteral("ODR")},
                            {"NumProduit", QStringLiteral("QM1234")}, {"Piece1", QStringLiteral("Ticket de caisse")},
                            {"Adresse1", QStringLiteral("Opération Yaourt")}, {"Adresse3", QStringLiteral("13100 AIX EN PROVENCE")},
                            {"GencodDefaut", QStringLiteral("3 017620 422003")}, {"PrixEuro", 2.5}, {"Reste", 1}});
        put(ws.comptes(), {{"Numero", 1}, {"Mr", QStringLiteral("MME")}, {"Nom", QStringLiteral("MARTIN Anne")},
                           {"Initiales", QStringLiteral("AM")}, {"Adresse1", QStringLiteral("12 rue des Lilas")},
                           {"Ville", QStringLiteral("75011 PARIS")}, {"Banque", QStringLiteral("BANQUE POPULAIRE")},
                           {"Etablissement", QStringLiteral("10207")}, {"Guichet", QStringLiteral("00001")},
                           {"NumeroCompte", QStringLiteral("12345678901")}, {"Cle", QStringLiteral("42")}});
        // The backup folder is each copy's own working folder, not this one.
        m_seeded.write(QStringLiteral("params/chemsav.txt"), "\r\n");
        put(ws.rembours3(), {{"NomRembours", QStringLiteral("Yaourt nature x8 AM")}, {"NomProduit", QStringLiteral("Yaourt nature x8")},
                             {"TyOffre", QStringLiteral("ODR")}, {"Initiales", QStringLiteral("AM")},
                             {"Nom", QStringLiteral("MARTIN Anne")}, {"MontantPrevu", 2.5}});
    }

    // Each window, opened as the user opens it, and the name it is found by.
    void closedWithAWindowOpen_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("bySignal");
        const struct {
            const char *window, *steps;
        } windows[] = {
            {"TForm2", "TabSheet2;TabSheet2/BoutonAlerte"},
            {"TFicheProduit", "TabSheet6;TabSheet6/DBLookupListBox3;TabSheet6/BitBtn39"},
            {"TForm5", "TabSheet6;TabSheet6/DBLookupListBox3;TabSheet6/ListBoxcomptes;TabSheet6/BitBtn20"},
            {"QPageSetupDialog", "TabSheet6;TabSheet6/DBLookupListBox3;TabSheet6/ListBoxcomptes;TabSheet6/BitBtn20;"
                                 "TForm5/Configurationdelimpression1"},
            {"QPrintDialog", "TabSheet6;TabSheet6/DBLookupListBox3;TabSheet6/ListBoxcomptes;TabSheet6/BitBtn20;TForm5/Imprimer1"},
            {"QFontDialog", "TabSheet6;TabSheet6/DBLookupListBox3;TabSheet6/ListBoxcomptes;TabSheet6/BitBtn20;TForm5/Font1"},
            {"TForm17", "TabSheet6;TabSheet6/DBLookupListBox3;TabSheet6/ListBoxcomptes;TabSheet6/RbButton4"},
            {"TFormRembours", "TabSheet7;TabSheet7/GridRembours"},
            {"TForm3", "TabSheet8;TabSheet8/GroupBoxSaisie/BitBtn81"},
            {"TForm14", "TabSheet8;TabSheet8/GroupBoxSaisie/BitBtn2"},
            {"TForm15", "TabSheet8;TabSheet8/GridComptes"},
            {"TForm19", "TabSheet1;TabSheet1/RbButton29"},
            {"TForm20", "TabSheet10;TabSheet10/BitBtn13"},
            {"MessageBox", "TabSheet6;TabSheet6/ListBoxcomptes"},
            {"QuestionBox", "TabSheet10;TabSheet10/ViderTableRembours"},
            {"QFileDialog", "TabSheet10;TabSheet10/BoutonVoirAlertes"},
            {"QPrintPreviewDialog", "TabSheet2;TabSheet2/BitBtn10"},
        };
        for (const auto &w : windows) {
            QTest::addRow("%s, SIGTERM", w.window) << QString::fromLatin1(w.steps) << QString::fromLatin1(w.window) << true;
            QTest::addRow("%s, window closed", w.window)
                << QString::fromLatin1(w.steps) + QStringLiteral(";close") << QString::fromLatin1(w.window) << false;
        }
    }

    void closedWithAWindowOpen()
    {
        QFETCH(QString, steps);
        QFETCH(QString, window);
        QFETCH(bool, bySignal);
        Folder folder(m_seeded.path());
        Child child(folder, steps);
        QVERIFY2(!child.waitFor(window).isEmpty(), qPrintable(child.report()));
        if (bySignal) child.terminate();
        endedCleanly(child, folder);
        QVERIFY2(!child.report().contains(QStringLiteral("introuvable")), qPrintable(child.report()));
    }

    // A second start in the same folder: the first says it runs already, and a SIGTERM while that
    // message is open ends it through its exit sequence.
    void secondStartThenSigterm()
    {
        Folder folder(m_seeded.path());
        Child first(folder, QString());
        QVERIFY2(!first.waitFor(QStringLiteral("TForm1")).isEmpty(), qPrintable(first.report()));
        Child second(folder, QString());
        QVERIFY(second.process.waitForFinished(kWaitMs));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QCOMPARE(second.process.readAllStandardOutput(), QByteArray()); // the second shows nothing of its own
        const QString shown = first.waitFor(QStringLiteral("MessageBox"));
        QCOMPARE(shown, QStringLiteral("kerbo-test: MessageBox\tAttention !\tL'application Kerbo est déjà lancée. "));
        first.terminate();
        endedCleanly(first, folder);
    }
};
KERBO_TEST(TestCloseAnywhere)
#include "tst_closeanywhere.moc"
