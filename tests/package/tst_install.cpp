/*
 * Installs the build once with cmake --install into a temporary prefix in initTestCase, then
 * checks the tree under that prefix. The checks cover the programs in bin, every delivered data
 * file under share/kerbo, the desktop entry, icons, metainfo, documents and manual pages, plus
 * what external validators and the installed programs' --help print. Every later test reads the
 * tree built by initTestCase, and the prefix lives as long as the test object. run is the single
 * helper for child processes.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Installation.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QtEndian>

using namespace kerbo;

// `cmake --install` into a temporary prefix: every file an installed Kerbo needs is there, in
// its freedesktop place, and the desktop judges accept the menu entry and the metainfo.
class TestInstallTree : public QObject {
    Q_OBJECT

    test::TempWorkDir m_prefix;

    QString installed(const QString &relative) const { return m_prefix.file(relative); }

    // Standard output and error are merged, so a failing check can print everything. On a timeout
    // after 120 s, or a failed start, exitCode is -1 and the error string is returned instead of
    // output; a crash also gives -1.
    static QString run(const QString &program, const QStringList &arguments, int *exitCode)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        if (!p.waitForFinished(120000)) {
            *exitCode = -1;
            return p.errorString();
        }
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromLocal8Bit(p.readAll());
    }

    // Width and height of a PNG, from its header chunk.
    static QSize pngSize(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray head = f.read(24);
        // A file shorter than 24 bytes or without the PNG signature gives an invalid QSize of -1
        // by -1, which never equals a real icon size.
        if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n")) return {};
        // The PNG signature is 8 bytes, followed by the IHDR chunk's 4-byte length and 4-byte
        // type, so width and height are the big-endian 32-bit words at offsets 16 and 20.
        return {int(qFromBigEndian<quint32>(head.constData() + 16)), int(qFromBigEndian<quint32>(head.constData() + 20))};
    }

private slots:
    void initTestCase()
    {
        int code = 0;
        const QString out = run(QStringLiteral(KERBO_CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(KERBO_BUILD_DIR), QStringLiteral("--prefix"), m_prefix.path()},
                                &code);
        // On failure, the output of the install is shown.
        QVERIFY2(code == 0, qPrintable(out));
    }

    void programsAreInBin()
    {
        for (const char *p : {"kerbo", "kerbo-import", "rividavi", "kerbo-server"}) {
            const QFileInfo info(installed(QStringLiteral("bin/") + QString::fromLatin1(p)));
            QVERIFY2(info.isFile() && info.isExecutable(), p);
        }
        // each finds what it needs from its own folder, never from the build
        QCOMPARE(deliveredDataDir(installed(QStringLiteral("bin"))), installed(QStringLiteral("share/kerbo")));
        test::TempWorkDir work;
        // For any working folder, the companion must be the rividavi found in the given bin.
        QCOMPARE(companionProgram(work.path(), installed(QStringLiteral("bin"))), installed(QStringLiteral("bin/rividavi")));
    }

    void everyDeliveredFileIsInstalled()
    {
        const QString built = QStringLiteral(KERBO_BUILD_DIR "/data");
        QStringList expected;
        QDirIterator it(built, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = QDir(built).relativeFilePath(it.next());
            // The expected list is every file under the built data folder by relative path, except
            // names starting with a dot.
            if (!QFileInfo(rel).fileName().startsWith(QLatin1Char('.'))) expected << rel;
        }
        // These known files must be in the list, so the comparison below cannot pass on an empty
        // or partial build.
        for (const char *must : {"params/Appareil photo 16.wav", "sor/sor1.dbf", "sor/sor4.dbf", "courriers/comptes.db",
                                 "courriers/comptesocas.db", "project1.rav"})
            QVERIFY2(expected.contains(QString::fromUtf8(must)), must);
        for (const QString &rel : std::as_const(expected))
            QVERIFY2(QFileInfo(installed(QStringLiteral("share/kerbo/") + rel)).isFile(), qPrintable(rel));
        // The hidden stamp file is left out of the list above and must not be installed either.
        QVERIFY(!QFileInfo::exists(installed(QStringLiteral("share/kerbo/.stamp"))));
    }

    void aPersonalFolderIsSeededFromTheInstalledData()
    {
        test::TempWorkDir home;
        // Seeds a new Kerbo folder from the installed data; sor2.dbf, which is not in the list of
        // known files, shows that the copy goes beyond that list.
        const SeedResult r = seedWorkFolder(home.file(QStringLiteral("Kerbo")), deliveredDataDir(installed(QStringLiteral("bin"))));
        QVERIFY(r.ok);
        QVERIFY(QFileInfo(home.file(QStringLiteral("Kerbo/params/Appareil photo 16.wav"))).isFile());
        QVERIFY(QFileInfo(home.file(QStringLiteral("Kerbo/sor/sor2.dbf"))).isFile());
    }

    void menuEntryIconsAndMetainfo()
    {
        const QString desktop = installed(QStringLiteral("share/applications/kerbo.desktop"));
        QVERIFY(QFileInfo(desktop).isFile());
        QFile f(desktop);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray entry = f.readAll();
        // Keys are matched together with the newlines around them, so the whole line must match:
        // Name=Kerbo2 would not.
        QVERIFY(entry.contains("\nName=Kerbo\n"));
        QVERIFY(entry.contains("\nExec=kerbo --dossier\n"));
        QVERIFY(entry.contains("\nCategories=Office;Finance;\n"));
        QVERIFY(entry.contains("\nComment[fr]="));
        QVERIFY(QFileInfo(installed(QStringLiteral("share/icons/hicolor/scalable/apps/kerbo.svg"))).isFile());
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QString png = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/kerbo.png").arg(size));
            // Each hicolor size is checked by reading its PNG header, not by the file's existence
            // alone.
            QCOMPARE(pngSize(png), QSize(size, size));
        }
        QVERIFY(QFileInfo(installed(QStringLiteral("share/metainfo/fr.kerbo_odr.Kerbo.metainfo.xml"))).isFile());
        QVERIFY(QFileInfo(installed(QStringLiteral("share/doc/kerbo/copyright"))).isFile());
        QVERIFY(QFileInfo(installed(QStringLiteral("share/doc/kerbo/changelog.gz"))).isFile());
        for (const char *page : {"kerbo", "rividavi", "kerbo-import", "kerbo-server"})
            QVERIFY2(QFileInfo(installed(QStringLiteral("share/man/man1/%1.1.gz").arg(QLatin1String(page)))).isFile(), page);
    }

    void theDesktopJudgesAgree()
    {
        int code = 0;
        QString out = run(QStringLiteral("desktop-file-validate"), {installed(QStringLiteral("share/applications/kerbo.desktop"))}, &code);
        // An empty output is required too, so any message from the validator fails the test even
        // with exit code 0.
        QVERIFY2(code == 0 && out.trimmed().isEmpty(), qPrintable(out));
        out = run(QStringLiteral("appstreamcli"),
                  {QStringLiteral("validate"), QStringLiteral("--no-net"),
                   installed(QStringLiteral("share/metainfo/fr.kerbo_odr.Kerbo.metainfo.xml"))},
                  &code);
        QVERIFY2(code == 0, qPrintable(out));
        // the metainfo, its desktop entry and its icon, as a software centre sees them together
        out = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), m_prefix.path()}, &code);
        QVERIFY2(code == 0, qPrintable(out));
    }

    void installedProgramsAnswerHelp_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("usage");
        // The usage text that each program's --help output must contain.
        QTest::newRow("kerbo") << "kerbo" << "--dossier [DOSSIER]";
        QTest::newRow("rividavi") << "rividavi" << "Usage : rividavi [DOSSIER]";
    }
    void installedProgramsAnswerHelp()
    {
        QFETCH(QString, program);
        QFETCH(QString, usage);
        int code = 0;
        // The program is run from the installed bin, never from the build.
        const QString out = run(installed(QStringLiteral("bin/") + program), {QStringLiteral("--help")}, &code);
        QCOMPARE(code, 0);
        QVERIFY2(out.contains(usage), qPrintable(out));
    }
};

KERBO_TEST(TestInstallTree)
#include "tst_install.moc"
