/*
 * Checks what the program does when it starts in a working folder. That covers first and repeat
 * starts, the tagalerte.txt companion switch, upgrades of older tables with their rows kept, and
 * damaged settings and tables. It also covers where the backup folder goes, the rebuilt links
 * table, navigation defaults, folder-creation failures, killProcess, and the GMI table check that
 * stops the start before anything is written. Most tests build a Workspace over a TempWorkDir with
 * FakeServices and call either startUp or one of its steps directly, then inspect the files on
 * disk. dbfRows and the sqlite3 command-line tool read what was written without going through the
 * program's own table code.
 */
#include "ProgramFixture.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Processes.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "store/Schemas.h"

#include <QDirIterator>
#include <QFile>
#include <QtEndian>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kerbo;

class TestStartup : public QObject {
    Q_OBJECT

    static QStringList dbfRows(const QString &path)
    {
        // An independent dBASE reader: the header, then fixed-width records.
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray d = f.readAll();
        // A dBASE header keeps the record count as 32 bits at byte 4, the header length as 16 bits
        // at byte 8 and the record length as 16 bits at byte 10, all little-endian.
        const int count = qFromLittleEndian<quint32>(d.constData() + 4);
        const int header = qFromLittleEndian<quint16>(d.constData() + 8);
        const int record = qFromLittleEndian<quint16>(d.constData() + 10);
        QStringList rows;
        for (int i = 0; i < count; ++i) {
            // Records follow the header back to back: with a 65-byte header and 31-byte records,
            // the second record starts at 65 + 31 = 96.
            const QByteArray r = d.mid(header + i * record, record);
            // Each record's first byte is its deletion flag; '*' marks a deleted row, which is
            // skipped.
            if (r.startsWith('*')) continue;
            // The 30 bytes after the flag are taken as the first field, read as Latin-1 with
            // padding spaces trimmed.
            rows << QString::fromLatin1(r.mid(1, 30)).trimmed();
        }
        return rows;
    }

private slots:
    void firstStartInAFolderWithOnlyParams()
    {
        test::TempWorkDir dir;
        // Only params exists, as in a freshly seeded folder.
        dir.mkdir(QStringLiteral("params"));
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        const StartupState st = startUp(ws);
        // Start makes the four subfolders it needs.
        for (const char *sub : {"tables", "courriers", "scans", "sauvetables"})
            QVERIFY(QFileInfo(dir.file(QString::fromLatin1(sub))).isDir());
        // The products table has 36 fields, the last being Identif. Archives and memoire carry
        // that field too, while produits2 does not.
        QCOMPARE(ws.produits().fields().size(), 36);
        QCOMPARE(ws.produits().fields().last().name, QStringLiteral("Identif"));
        QVERIFY(ws.archives().hasField(QStringLiteral("Identif")));
        QVERIFY(ws.memoire().hasField(QStringLiteral("Identif")));
        QVERIFY(!ws.produits2().hasField(QStringLiteral("Identif")));
        // Each phrase table is seeded with one row of default text.
        QCOMPARE(ws.phrase1().recordCount(), 1);
        QCOMPARE(ws.phrase1().text(QStringLiteral("Phrase1")),
                 QStringLiteral("Veuillez me rembourser le produit de votre opération promotionnelle :"));
        QCOMPARE(ws.phrase2().text(QStringLiteral("Phrase2")), QStringLiteral("Ainsi que les frais d'envoi à l'adresse suivante :"));
        // The links table is written as dBASE with two sites in this order. The first site gives
        // siteLabel, and the row count gives siteCount.
        QCOMPARE(dbfRows(dir.file(QStringLiteral("tables/liens.dbf"))), (QStringList{"Vintolia", "Quarmels"}));
        QCOMPARE(st.siteLabel, QStringLiteral("Vintolia"));
        QCOMPARE(st.siteCount, 2);
        // Each table listed gets its .db file, while tableliste.db is not made.
        for (const char *t : {"produits", "archives", "produits2", "memoire", "comptes", "comptesocas", "phrase1", "phrase2",
                              "rembours3", "visuels", "visuels2", "visuels3", "visuelstemp"})
            QVERIFY2(QFileInfo::exists(dir.file(QStringLiteral("tables/%1.db").arg(QString::fromLatin1(t)))), t);
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("tables/tableliste.db"))));
        // settings read at start, with their defaults written
        QCOMPARE(dir.read(QStringLiteral("params/chemsav.txt")), dir.path().toUtf8() + "\r\n");
        QCOMPARE(dir.read(QStringLiteral("params/save.txt")), QByteArray("0\r\n"));
        QCOMPARE(dir.read(QStringLiteral("params/ribsav.txt")), QByteArray("RIB\r\n"));
        QCOMPARE(dir.read(QStringLiteral("params/Vintol.txt")), QByteArray("https://www.vintolia.fr/\r\n"));
        QCOMPARE(dir.read(QStringLiteral("params/forum.txt")), QByteArray("Ouvrir Kerbo\r\nhttps://www.kerbo-odr.fr/\r\n"));
        QCOMPARE(dir.read(QStringLiteral("params/forum2.txt")), QByteArray("Kerbo\r\nhttps://www.kerbo-odr.fr/\r\n"));
        QCOMPARE(dir.read(QStringLiteral("tagalerte.txt")), QByteArray("oui\r\n"));
        // Personal settings get no default file at all.
        for (const char *f : {"Pseudo.txt", "Dept.txt", "Email.txt", "Login.txt", "Mdp.txt", "Smtp.txt"})
            QVERIFY2(!QFileInfo::exists(dir.file(QStringLiteral("params/") + QString::fromLatin1(f))), f);
        // save.txt "0" means asking at exit, and tagalerte.txt "oui" makes the companion active,
        // though it is not launched yet.
        QVERIFY(st.askBackupAtExit);
        QVERIFY(st.companionActive);
        QVERIFY(fakes.desktop.starts.isEmpty()); // not on the very first start
    }

    void secondStartAddsNothingTwiceAndLaunchesTheCompanion()
    {
        test::TempWorkDir dir;
        dir.mkdir(QStringLiteral("params"));
        {
            FakeServices fakes;
            Workspace ws(dir.path(), fakes.services());
            startUp(ws);
        }
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        startUp(ws);
        // A second start neither repeats the seeded rows nor adds the field twice.
        QCOMPARE(ws.phrase1().recordCount(), 1);
        QCOMPARE(ws.liens().recordCount(), 2);
        QCOMPARE(ws.produits().fields().size(), 36);
        // On this start, the companion in the working folder is launched once and run from that
        // folder.
        QCOMPARE(fakes.desktop.starts.size(), 1);
        QCOMPARE(fakes.desktop.starts.first().program, dir.file(QStringLiteral("rividavi")));
        QCOMPARE(fakes.desktop.starts.first().folder, dir.path());
    }

    void companionFileContents_data()
    {
        // content is what tagalerte.txt holds before the call; after is what it holds once
        // launchCompanion has read it.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("oui") << QByteArray("oui\r\n") << true << QByteArray("oui\r\n");
        QTest::newRow("non") << QByteArray("non\r\n") << false << QByteArray("non\r\n");
        // Only the "oui" row turns the companion on. An empty or unreadable file counts as off and
        // is rewritten as "non".
        QTest::newRow("empty") << QByteArray() << false << QByteArray("non\r\n");
        QTest::newRow("garbage") << QByteArray("\x01\xff\xfe zz") << false << QByteArray("non\r\n");
    }
    void companionFileContents()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, active);
        QFETCH(QByteArray, after);
        test::TempWorkDir dir;
        dir.write(QStringLiteral("tagalerte.txt"), content);
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        StartupState st;
        launchCompanion(ws, st);
        QCOMPARE(st.companionActive, active);
        QCOMPARE(fakes.desktop.starts.size(), active ? 1 : 0);
        QCOMPARE(dir.read(QStringLiteral("tagalerte.txt")), after);
        // Recording true rewrites the file as "oui" whatever it held before.
        recordCompanionAtStart(ws, true);
        QCOMPARE(dir.read(QStringLiteral("tagalerte.txt")), QByteArray("oui\r\n"));
    }

    void olderProduitsGetsIdentifAndKeepsItsRows()
    {
        test::TempWorkDir dir;
        {
            // The table an older folder would hold, with two rows; the scope closes it before the
            // workspace opens it.
            Table old(schemas::produits(), dir.path());
            old.create();
            old.open();
            for (const char *n : {"Lessive", "Café"}) {
                old.append();
                old.setValue(QStringLiteral("NomProduit"), QString::fromUtf8(n));
                old.post();
            }
        }
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        int filled = 0;
        // The callback receives a table that already holds both old rows.
        prepareWorkspace(ws, [&](Table &t) { filled = t.recordCount(); });
        QCOMPARE(filled, 2);
        QCOMPARE(ws.produits().recordCount(), 2);
        QCOMPARE(ws.produits().fields().size(), 36);
        // Preparing again must not add Identif a second time.
        prepareWorkspace(ws); // idempotent
        QCOMPARE(ws.produits().fields().size(), 36);
        QProcess p;
        // The sqlite3 tool, reading apart from Table, confirms that both rows are in the file on
        // disk.
        p.start(QStringLiteral("sqlite3"), {dir.file(QStringLiteral("tables/produits.db")), QStringLiteral("select count(*) from Produits;")});
        p.waitForFinished();
        QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("2"));
    }

    // The claims table gets the reminder's date at the end, every claim and value kept.
    void olderClaimsGetTheReminderDateAndKeepTheirRows()
    {
        test::TempWorkDir dir;
        {
            // The claims table as an older folder holds it: 12 fields, and two rows carrying a
            // sending date and an amount.
            Table old(schemas::rembours3(), dir.path());
            old.create();
            old.open();
            for (const char *n : {"Lessive MA", "Café DU"}) {
                old.append();
                old.setValue(QStringLiteral("NomRembours"), QString::fromUtf8(n));
                old.setValue(QStringLiteral("DateEnvoi"), QDate(2008, 3, 5));
                old.setValue(QStringLiteral("MontantPrevu"), 2.5);
                old.post();
            }
            QCOMPARE(old.fields().size(), 12);
        }
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        prepareWorkspace(ws);
        // The upgrade appends DateRelance as a date field, making 13.
        QCOMPARE(ws.rembours3().fields().size(), 13);
        QCOMPARE(ws.rembours3().fields().last().name, QStringLiteral("DateRelance"));
        QCOMPARE(ws.rembours3().fields().last().type, FieldType::Date);
        prepareWorkspace(ws); // idempotent
        QCOMPARE(ws.rembours3().fields().size(), 13);
        QProcess p;
        // ifnull shows the new column of old rows as '-'. Ordering by the first column puts "Café
        // DU" before "Lessive MA".
        p.start(QStringLiteral("sqlite3"), {dir.file(QStringLiteral("tables/rembours3.db")),
                                            QStringLiteral("select NomRembours, DateEnvoi, MontantPrevu, "
                                                           "ifnull(DateRelance, '-') from Rembours3 order by 1;")});
        p.waitForFinished();
        // Dates come back as year-month-day text and the amount as 2.5, so values survive the
        // upgrade unchanged.
        QCOMPARE(p.readAllStandardOutput(), QByteArray("Café DU|2008-03-05|2.5|-\nLessive MA|2008-03-05|2.5|-\n"));
    }

    void damagedFilesGiveDefaultsOrAFrenchError()
    {
        test::TempWorkDir dir;
        // A save.txt that cannot be read falls back to exit mode 0.
        dir.write(QStringLiteral("params/save.txt"), QByteArray("\xff\xfe\x00garbage"));
        dir.write(QStringLiteral("params/RIBSAV.TXT"), QByteArray("RIP\r\n")); // names ignore case
        FakeServices fakes;
        {
            Workspace ws(dir.path(), fakes.services());
            prepareWorkspace(ws);
            QCOMPARE(ws.backup.exitMode, 0);
            // The settings file is found despite its upper-case name, and its value is taken as
            // written rather than replaced by the default.
            QCOMPARE(ws.accounts.ribParDefaut, QStringLiteral("RIP"));
        }
        // A rembours3.db that is not a table at all must stop preparation with a StoreError naming
        // the table.
        dir.write(QStringLiteral("tables/rembours3.db"), QByteArray("not a table at all"));
        Workspace ws(dir.path(), fakes.services());
        try {
            prepareWorkspace(ws);
            QFAIL("a damaged table was opened");
        } catch (const StoreError &e) {
            QVERIFY(e.message().contains(QStringLiteral("Rembours3")));
        }
        // The damaged file is left byte for byte as it was, not replaced with an empty table.
        QCOMPARE(dir.read(QStringLiteral("tables/rembours3.db")), QByteArray("not a table at all"));
    }

    // The backup folder saved in chemsav.txt, relative to a sibling folder "other" of the working
    // folder: which folder the exit backup uses, and whether the file is rewritten.
    void backupFolderFollowsAMovedWorkingFolder_data()
    {
        QTest::addColumn<QString>("saved");         // "" for an empty line; "<work>" for the folder itself
        QTest::addColumn<QStringList>("otherHolds"); // sub-folders made in "other"
        QTest::addColumn<bool>("keptOther");
        // Here the saved line is the working folder, an empty line or a folder that no longer
        // exists; each resolves to the working folder.
        QTest::newRow("the folder itself") << "<work>" << QStringList{} << false;
        QTest::newRow("an empty line") << "" << QStringList{} << false;
        QTest::newRow("a folder that is gone") << "other/gone" << QStringList{} << false;
        // A folder holding tables, params and sauvetables is taken as the working folder this one
        // was copied from, so the backup follows to the new working folder.
        QTest::newRow("the working folder it was copied from") << "other" << QStringList{"tables", "params", "sauvetables"} << false;
        // With only sauvetables, or only tables, "other" counts as a backup folder chosen by the
        // user and is kept.
        QTest::newRow("a folder chosen elsewhere") << "other" << QStringList{"sauvetables"} << true;
        QTest::newRow("a chosen folder holding tables only") << "other" << QStringList{"tables"} << true;
    }

    void backupFolderFollowsAMovedWorkingFolder()
    {
        QFETCH(QString, saved);
        QFETCH(QStringList, otherHolds);
        QFETCH(bool, keptOther);
        QTemporaryDir root;
        const QString work = root.filePath(QStringLiteral("work"));
        const QString other = root.filePath(QStringLiteral("other"));
        QDir(root.path()).mkpath(QStringLiteral("work/params"));
        QDir(root.path()).mkpath(QStringLiteral("other"));
        for (const QString &sub : otherHolds) QDir(other).mkpath(sub);
        // Turns the row's placeholder into the line written to chemsav.txt.
        const QString line = saved == QLatin1String("<work>") ? work : saved.isEmpty() ? QString() : root.filePath(saved);
        QFile f(work + QStringLiteral("/params/chemsav.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written with Windows line ends, as the program itself writes the file.
        f.write(line.toUtf8() + "\r\n");
        f.close();

        FakeServices fakes;
        Workspace ws(work, fakes.services());
        loadBackupFolder(ws);
        const QString expected = keptOther ? other : work;
        // The resolved folder becomes the workspace's backup folder.
        QCOMPARE(ws.backup.dir, expected);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is rewritten to hold the resolved folder, and no dialog is shown in any row.
        QCOMPARE(f.readAll(), expected.toUtf8() + "\r\n");
        QVERIFY(fakes.dialogs.log().isEmpty());
    }

    void aDamagedLinksTableIsMadeAgain()
    {
        test::TempWorkDir dir;
        dir.mkdir(QStringLiteral("params"));
        // A liens.dbf that is not a dBASE file is rebuilt with the default sites instead of
        // stopping the start.
        dir.write(QStringLiteral("tables/liens.dbf"), QByteArray("this is no dBASE file"));
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        const StartupState st = startUp(ws);
        QCOMPARE(st.siteLabel, QStringLiteral("Vintolia"));
        QCOMPARE(dbfRows(dir.file(QStringLiteral("tables/liens.dbf"))), (QStringList{"Vintolia", "Quarmels"}));
    }

    void navigationButtonWithAnEmptyAddressTakesItsDefault()
    {
        test::TempWorkDir dir;
        // The address line after the caption is empty.
        dir.write(QStringLiteral("params/forum.txt"), "Mon forum\r\n\r\n");
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        const StartupState st = startUp(ws);
        // The caption is kept and the empty address takes its default, while the file itself is
        // left unchanged.
        QCOMPARE(st.forum.caption, QStringLiteral("Mon forum"));
        QCOMPARE(st.forum.address, QStringLiteral("https://www.kerbo-odr.fr/"));
        QCOMPARE(dir.read(QStringLiteral("params/forum.txt")), QByteArray("Mon forum\r\n\r\n"));
    }

    void aFolderThatCannotBeMadeStopsWithItsPath()
    {
        test::TempWorkDir dir;
        // A file named courriers stands where that subfolder must be made.
        dir.write(QStringLiteral("courriers"), "a file in the way");
        try {
            createWorkFolders(dir.path());
            QFAIL("no error");
        } catch (const StoreError &e) {
            // The error message is exactly the path of the folder that could not be made.
            QCOMPARE(e.message(), dir.file(QStringLiteral("courriers")));
        }
    }

    void killProcessEndsTheFirstMatchOnly()
    {
        QTemporaryDir bin;
        // A per-process name keeps the lookup from matching any other process on the machine.
        const QString name = QStringLiteral("kerbotest%1").arg(QCoreApplication::applicationPid());
        // Copying /bin/sleep under that name gives two processes that run for 30 s unless killed.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), bin.filePath(name)));
        QProcess a, b;
        a.start(bin.filePath(name), {QStringLiteral("30")});
        b.start(bin.filePath(name), {QStringLiteral("30")});
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        // The upper-case name with .exe still matches, so names are compared without regard to
        // case or the .exe suffix. Only one of the two is ended.
        QVERIFY(killProcess(name.toUpper() + QStringLiteral(".exe")));
        QTRY_VERIFY(a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning);
        QVERIFY(a.state() == QProcess::Running || b.state() == QProcess::Running);
        QVERIFY(killProcess(name));
        // The second call ends the other process.
        QTRY_VERIFY(a.state() == QProcess::NotRunning && b.state() == QProcess::NotRunning);
        // With no process of that name left, the call reports false.
        QVERIFY(!killProcess(name));
    }

    // The GMI tables open before the start-up sequence: one missing or unreadable is named in a
    // French message and the program ends having made no folder and written nothing.
    void aGmiTableMissingEndsTheStartTouchingNothing_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QByteArray>("content"); // empty: the file is missing
        // table is the sor file number: sor/sor3.dbf is removed, and sor/sor1.dbf is replaced by
        // text that is not a table.
        QTest::newRow("sor3 missing") << 3 << QByteArray();
        QTest::newRow("sor1 unreadable") << 1 << QByteArray("pas une table");
    }
    void aGmiTableMissingEndsTheStartTouchingNothing()
    {
        QFETCH(int, table);
        QFETCH(QByteArray, content);
        QMap<QString, QByteArray> before;
        auto files = [](const QString &root) {
            // Maps each relative path, hidden entries and subfolders included, to its contents.
            // Folders cannot be opened as files and are stored as "<dir>".
            QMap<QString, QByteArray> all;
            for (QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
                 it.hasNext();) {
                const QString path = it.next();
                QFile f(path);
                all.insert(QDir(root).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<dir>"));
            }
            return all;
        };
        // The setup runs before the program's start. It breaks one sor file and then snapshots the
        // tree, so any later write shows up as a difference.
        test::ProgramFixture f("0\r\n", [&](Workspace &ws) {
            const QString sor = ws.workDir() + QStringLiteral("/sor/sor%1.dbf").arg(table);
            QFile::remove(sor);
            if (!content.isEmpty()) {
                QFile file(sor);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(content);
            }
            before = files(ws.workDir());
        });
        // The start stops, and exactly one dialog names the table and announces the end.
        QVERIFY(!f.started);
        const QString name = QStringLiteral("sor/sor%1.dbf").arg(table);
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
        QVERIFY2(f.fakes.dialogs.last().text.startsWith(QStringLiteral("La table %1 du GMI est absente ou illisible : ").arg(name)),
                 qPrintable(f.fakes.dialogs.last().text));
        QVERIFY(f.fakes.dialogs.last().text.endsWith(QStringLiteral("Le programme va s'arrêter.")));
        // No tables folder was made and the clipboard was never cleared.
        QVERIFY(!QFileInfo::exists(f.dir.file(QStringLiteral("tables"))));
        QCOMPARE(f.fakes.clipboard.clears, 0);
        // Every file and folder is as the snapshot left it.
        QCOMPARE(files(f.dir.path()), before);
        // The window going away, as the program ends, writes nothing either.
        f.window.reset();
        QCOMPARE(files(f.dir.path()), before);
    }
};
KERBO_TEST(TestStartup)
#include "tst_startup.moc"
