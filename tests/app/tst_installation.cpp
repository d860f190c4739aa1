/*
 * Checks the install-side helpers: finding the delivered data folder from the program's folder,
 * seeding a working folder from it, reading the launch options, and picking the companion program.
 * Each test lays out a scratch tree in a test::TempWorkDir, then calls the helper and compares
 * paths, SeedResult fields or file contents. In that tree, delivered() builds a small data folder
 * and executable() adds a runnable stub. The companion test goes on to call launchCompanion with
 * FakeServices, whose recorded desktop starts show which program ran and in which folder.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Installation.h"
#include "app/Startup.h"
#include "common/Doubles.h"

#include <QFile>
#include <QTest>

using namespace kerbo;

// Where an installed Kerbo finds its data and companion, and the seeding of a personal folder.
class TestInstallation : public QObject {
    Q_OBJECT

    static void executable(const test::TempWorkDir &dir, const QString &relative)
    {
        // The shebang body is never run. Adding ExeOwner to whatever permissions the new file got
        // makes the stub present and executable, as an installed companion would be.
        dir.write(relative, "#!/bin/sh\n");
        QFile::setPermissions(dir.file(relative), QFile::permissions(dir.file(relative)) | QFileDevice::ExeOwner);
    }

    // A small delivered data folder: a file at the top, nested ones, a build stamp.
    static void delivered(const test::TempWorkDir &dir, const QString &at)
    {
        // A name with spaces and files two levels down check that seeding walks subfolders and
        // keeps names as they are.
        dir.write(at + QStringLiteral("/params/Appareil photo 16.wav"), "RIFF");
        dir.write(at + QStringLiteral("/sor/sor1.dbf"), "dbf1");
        dir.write(at + QStringLiteral("/courriers/comptes.db"), "template");
        dir.write(at + QStringLiteral("/project1.rav"), "layout");
        // A seeded folder must not receive the hidden stamp file; aNewFolderIsMadeAndSeeded checks
        // that it stays behind.
        dir.write(at + QStringLiteral("/.stamp"), "");
    }

private slots:
    // Paths are relative to the scratch folder. In "installed" the data is found at
    // usr/share/kerbo from usr/bin, and in "build folder" at build/data from build. In "none" the
    // data sits under elsewhere, beside neither, so no folder is found.
    void deliveredDataIsFoundBesideTheProgram_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("found");
        QTest::newRow("installed") << "usr/share/kerbo" << "usr/bin" << true;
        QTest::newRow("build folder") << "build/data" << "build" << true;
        QTest::newRow("none") << "elsewhere/data" << "build" << false;
    }
    void deliveredDataIsFoundBesideTheProgram()
    {
        QFETCH(QString, data);
        QFETCH(QString, program);
        QFETCH(bool, found);
        test::TempWorkDir dir;
        delivered(dir, data);
        dir.mkdir(program);
        // An absent data folder comes back as an empty QString, not as an error.
        QCOMPARE(deliveredDataDir(dir.file(program)), found ? dir.file(data) : QString());
    }

    void aNewFolderIsMadeAndSeeded()
    {
        test::TempWorkDir dir;
        delivered(dir, QStringLiteral("data"));
        const QString home = dir.file(QStringLiteral("home/Kerbo"));
        // Neither home nor home/Kerbo exists yet, so the call has to make the whole path before
        // copying.
        const SeedResult r = seedWorkFolder(home, dir.file(QStringLiteral("data")));
        QVERIFY(r.ok);
        // added holds paths relative to the data folder, with forward slashes, in sorted order;
        // the hidden stamp is not among them.
        QCOMPARE(r.added, (QStringList{"courriers/comptes.db", "params/Appareil photo 16.wav", "project1.rav", "sor/sor1.dbf"}));
        QCOMPARE(dir.read(QStringLiteral("home/Kerbo/sor/sor1.dbf")), QByteArray("dbf1"));
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("home/Kerbo/.stamp"))));
        // Installed data is read-only; the copy is the user's to change.
        QFile::setPermissions(dir.file(QStringLiteral("data/project1.rav")), QFileDevice::ReadOwner);
        // Seeding again after deleting one copy must bring back only that file from the now
        // read-only source. The new copy must still be writable, so the source's permissions do
        // not travel with it.
        QFile::remove(dir.file(QStringLiteral("home/Kerbo/project1.rav")));
        QVERIFY(seedWorkFolder(home, dir.file(QStringLiteral("data"))).ok);
        QVERIFY(QFileInfo(dir.file(QStringLiteral("home/Kerbo/project1.rav"))).isWritable());
    }

    void anExistingFolderKeepsItsFilesAndGetsWhatItLacks()
    {
        test::TempWorkDir dir;
        delivered(dir, QStringLiteral("data"));
        // a folder brought from Windows, with its own sound and its settings
        dir.write(QStringLiteral("w/Params/Appareil photo 16.wav"), "mine");
        // These sit under "Params" with a capital P and Windows line ends, as a folder carried
        // over from Windows would have them.
        dir.write(QStringLiteral("w/Params/save.txt"), "1\r\n");
        dir.write(QStringLiteral("w/courriers/comptes.db"), "filled");
        const SeedResult r = seedWorkFolder(dir.file(QStringLiteral("w")), dir.file(QStringLiteral("data")));
        QVERIFY(r.ok);
        // Only the two files with no counterpart are copied. The sound under Params counts as
        // already present for params/, so names are matched without regard to case. The filled
        // comptes.db is not overwritten.
        QCOMPARE(r.added, (QStringList{"project1.rav", "sor/sor1.dbf"}));
        QCOMPARE(dir.read(QStringLiteral("w/Params/Appareil photo 16.wav")), QByteArray("mine"));
        QCOMPARE(dir.read(QStringLiteral("w/courriers/comptes.db")), QByteArray("filled"));
        // No lowercase params folder appears beside Params, so the existing folder is reused
        // rather than a second one made.
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("w/params"))));
        // a second start adds nothing
        QVERIFY(seedWorkFolder(dir.file(QStringLiteral("w")), dir.file(QStringLiteral("data"))).added.isEmpty());
    }

    void aFolderThatCannotBeMadeIsReported()
    {
        test::TempWorkDir dir;
        delivered(dir, QStringLiteral("data"));
        // A plain file named blocked stands where a parent folder must go, so blocked/Kerbo cannot
        // be created.
        dir.write(QStringLiteral("blocked"), "a file in the way");
        const SeedResult r = seedWorkFolder(dir.file(QStringLiteral("blocked/Kerbo")), dir.file(QStringLiteral("data")));
        QVERIFY(!r.ok);
        QVERIFY(r.error.startsWith(QStringLiteral("Impossible de créer le dossier de travail ")));
        // The message names the full path of the folder that could not be made.
        QVERIFY(r.error.contains(dir.file(QStringLiteral("blocked/Kerbo"))));
    }

    void withoutDeliveredDataOnlyASeededFolderWillDo()
    {
        test::TempWorkDir dir;
        // A new folder with no delivered data to copy from fails with its own French message.
        const SeedResult fresh = seedWorkFolder(dir.file(QStringLiteral("new")), dir.file(QStringLiteral("nothing")));
        QVERIFY(!fresh.ok);
        QVERIFY(fresh.error.startsWith(QStringLiteral("Les données livrées avec Kerbo sont introuvables")));
        dir.mkdir(QStringLiteral("old/params"));
        // An empty data path is accepted when the folder already has params, which marks it as set
        // up before.
        QVERIFY(seedWorkFolder(dir.file(QStringLiteral("old")), QString()).ok);
    }

    void commandLine_data()
    {
        // Each row gives the full argument list, program name first, and the expected ownFolder,
        // absolute folder and help flag.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ownFolder");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("help");
        const QString home = QDir::homePath();
        QTest::newRow("none") << QStringList{"kerbo"} << false << QString() << false;
        QTest::newRow("default folder") << QStringList{"kerbo", "--dossier"} << true << home + "/Kerbo" << false;
        // The given path comes back cleaned: /tmp/a/../b becomes /tmp/b.
        QTest::newRow("given folder") << QStringList{"kerbo", "--dossier", "/tmp/a/../b"} << true << "/tmp/b" << false;
        QTest::newRow("equals") << QStringList{"kerbo", "--dossier=/srv/odr"} << true << "/srv/odr" << false;
        // A relative folder is resolved against the working directory passed to the parser, here
        // /cwd.
        QTest::newRow("relative") << QStringList{"kerbo", "--dossier", "odr"} << true << "/cwd/odr" << false;
        QTest::newRow("tilde") << QStringList{"kerbo", "--dossier", "~/Mes ODR"} << true << home + "/Mes ODR" << false;
        // An argument starting with -- after --dossier is read as the next option, not as the
        // folder. So the default folder is used and help is set too.
        QTest::newRow("option after") << QStringList{"kerbo", "--dossier", "--help"} << true << home + "/Kerbo" << true;
        // Arguments the parser does not know are ignored, not taken as a folder.
        QTest::newRow("unknown left alone") << QStringList{"kerbo", "lettre.rtf"} << false << QString() << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ownFolder);
        QFETCH(QString, folder);
        QFETCH(bool, help);
        // Passing "/cwd" keeps the relative case independent of the test's real current directory.
        const LaunchOptions o = parseLaunchOptions(arguments, QStringLiteral("/cwd"));
        QCOMPARE(o.ownFolder, ownFolder);
        QCOMPARE(o.folder, folder);
        QCOMPARE(o.help, help);
    }

    void theFoldersOwnCompanionComesFirst_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("expected");
        // The working folder's own program wins over the installed one, and the installed one is
        // used only when the folder has none. With neither, the folder's path is still returned.
        QTest::newRow("both") << true << true << "w/rividavi";
        QTest::newRow("installed only") << false << true << "bin/rividavi";
        QTest::newRow("none") << false << false << "w/rividavi";
    }
    void theFoldersOwnCompanionComesFirst()
    {
        QFETCH(bool, own);
        QFETCH(bool, installed);
        QFETCH(QString, expected);
        test::TempWorkDir dir;
        dir.mkdir(QStringLiteral("w"));
        dir.mkdir(QStringLiteral("bin"));
        if (own) executable(dir, QStringLiteral("w/rividavi"));
        if (installed) executable(dir, QStringLiteral("bin/rividavi"));
        QCOMPARE(companionProgram(dir.file(QStringLiteral("w")), dir.file(QStringLiteral("bin"))), dir.file(expected));

        // the launch rule at start uses it, in the working folder
        dir.write(QStringLiteral("w/tagalerte.txt"), "oui\r\n");
        // tagalerte.txt holding "oui" turns the companion on, so launchCompanion starts it here.
        FakeServices fakes;
        Workspace ws(dir.file(QStringLiteral("w")), fakes.services());
        StartupState st;
        launchCompanion(ws, st, dir.file(QStringLiteral("bin")));
        // Exactly one start is recorded in every row, even in "none" where neither file exists.
        QCOMPARE(fakes.desktop.starts.size(), 1);
        QCOMPARE(fakes.desktop.starts.first().program, dir.file(expected));
        // The companion runs with the working folder as its folder, not the install folder.
        QCOMPARE(fakes.desktop.starts.first().folder, dir.file(QStringLiteral("w")));
    }
};

KERBO_TEST(TestInstallation)
#include "tst_installation.moc"
