/*
 * Tests the exit path and the table maintenance actions. Covered are the backup of the tables
 * folder into sauvetables when the program shuts down, the calendar written after that backup, the
 * save question and what each answer does, a failed or cut-short backup, the quiet close, and the
 * Maintenance restore, empty and reset commands. Each test builds a Run, which holds a temporary
 * work folder, fake services and a Workspace. Calling restart rebuilds the Workspace over the same
 * folder, so settings written into params are read and a later start is imitated. The fake dialogs
 * record every question and return queued answers, and an empty log proves that nothing was asked.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Maintenance.h"
#include "app/Shutdown.h"
#include "app/Startup.h"
#include "common/Doubles.h"

#include <QFile>
#include <QTest>

using namespace kerbo;

// Each private slot is one Qt Test case, and every case starts from a fresh Run, so no state
// carries over between cases.
class TestExit : public QObject {
    Q_OBJECT

    static void addClaim(Workspace &ws, const QString &name)
    {
        // Appends one row to rembours3 with only NomRembours set. The claims helper reads that
        // column back, so tests can compare the stored claims as a list of names.
        Table &t = ws.rembours3();
        t.open();
        t.append();
        t.setValue(QStringLiteral("NomRembours"), name);
        t.post();
    }
    static QStringList claims(Workspace &ws)
    {
        QStringList out;
        Table &t = ws.rembours3();
        // Walks from first to eof, so the names come back in the table's own order, and an empty
        // table gives an empty list.
        for (t.first(); !t.eof(); t.next()) out << t.text(QStringLiteral("NomRembours"));
        return out;
    }
    // A temporary work folder, fake services and the Workspace built over them; the Workspace is
    // rebuilt by restart.
    struct Run {
        test::TempWorkDir dir;
        FakeServices fakes;
        std::unique_ptr<Workspace> ws;
        // params is created before the first start, so settings files written there later, such as
        // save.txt, have their folder.
        Run() { dir.mkdir(QStringLiteral("params")); restart(); }
        void restart()
        {
            // The old Workspace is destroyed before the new one is built. Without this line the
            // new one would be constructed while the old one still held the same folder's tables.
            ws.reset();
            ws = std::make_unique<Workspace>(dir.path(), fakes.services());
            startUp(*ws);
        }
    };

private slots:
    // The tick "Mettre à jour l'agenda à la fermeture": kerbo.ics written once the backup is made.
    void calendarAfterTheBackup_data()
    {
        // One row with the calendar setting file written and one without it; everything else is
        // the same.
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("not ticked") << false;
    }
    void calendarAfterTheBackup()
    {
        QFETCH(bool, ticked);
        Run r;
        // A save mode of 1 makes the shutdown back up without asking, which the empty dialog log
        // at the end depends on.
        r.dir.write(QStringLiteral("params/save.txt"), "1\r\n");
        if (ticked) r.dir.write(QStringLiteral("params/Agenda.txt"), "oui\r\n");
        // Restarts so that startUp reads the settings just written.
        r.restart();
        Table &p = r.ws->produits();
        p.append();
        p.setValue(QStringLiteral("NomProduit"), QStringLiteral("Yaourt"));
        // A product with a DateLimite gives the calendar an event, whose SUMMARY is checked below
        // when the option is ticked.
        p.setValue(QStringLiteral("DateLimite"), QDate(2027, 1, 31));
        p.post();
        const QString ics = r.dir.file(QStringLiteral("kerbo.ics"));
        bool calendarDuringBackup = false;
        // The second callback runs at each backup step. The OR keeps the flag true once kerbo.ics
        // has been seen, so a calendar written before or during the copy makes the test fail.
        shutDown(*r.ws, {{}, [&](int, int) { calendarDuringBackup = calendarDuringBackup || QFile::exists(ics); }, {}});
        QVERIFY(!calendarDuringBackup);
        QVERIFY(QFile::exists(r.dir.file(QStringLiteral("sauvetables/produits.db"))));
        QCOMPARE(QFile::exists(ics), ticked);
        if (ticked) QVERIFY(r.dir.read(QStringLiteral("kerbo.ics")).contains("SUMMARY:Date limite ODR : Yaourt"));
        QVERIFY(r.fakes.dialogs.log().isEmpty());
    }

    void backupWithoutQuestionWhenTheModeIsOne()
    {
        Run r;
        r.dir.write(QStringLiteral("params/save.txt"), "1\r\n");
        r.restart();
        addClaim(*r.ws, QStringLiteral("A"));
        QList<int> steps;
        // Records the first number of each progress report; the second one is ignored.
        shutDown(*r.ws, {{}, [&](int done, int) { steps << done; }, {}});
        QVERIFY(r.fakes.dialogs.log().isEmpty());
        const QStringList copied = QDir(r.dir.file(QStringLiteral("sauvetables"))).entryList(QDir::Files);
        QCOMPARE(copied, QDir(r.dir.file(QStringLiteral("tables"))).entryList(QDir::Files));
        // The last report equals the number of files copied, so progress ends on the full count.
        // For example, with six table files the last value is 6.
        QCOMPARE(steps.last(), copied.size());
    }

    void theQuestionAndItsTwoAnswers()
    {
        Run r;
        // Without save.txt the shutdown asks the question; the first queued answer is No.
        addClaim(*r.ws, QStringLiteral("A"));
        r.fakes.dialogs.answer(false);
        shutDown(*r.ws, {});
        QCOMPARE(r.fakes.dialogs.last().title, QStringLiteral("Fermeture de Kerbo"));
        QCOMPARE(r.fakes.dialogs.last().text, QStringLiteral("Voulez-vous sauvegarder ?"));
        QVERIFY(QDir(r.dir.file(QStringLiteral("sauvetables"))).entryList(QDir::Files).isEmpty());
        r.restart();
        QCOMPARE(claims(*r.ws), QStringList{QStringLiteral("A")}); // No without tables2 changes nothing
        r.fakes.dialogs.answer(true);
        shutDown(*r.ws, {});
        // After a Yes, the claim table has been copied into sauvetables.
        QVERIFY(QFileInfo::exists(r.dir.file(QStringLiteral("sauvetables/rembours3.db"))));
    }

    void answerNoRollsBackToTables2()
    {
        Run r;
        addClaim(*r.ws, QStringLiteral("kept"));
        // Renaming tables to tables2 imitates a kept earlier state. The following No then brings
        // tables back from tables2 and removes tables2 and tables3, so only "kept" survives the
        // restart.
        shutDown(*r.ws, {}); // No
        QDir().rename(r.dir.file(QStringLiteral("tables")), r.dir.file(QStringLiteral("tables2")));
        r.restart();
        addClaim(*r.ws, QStringLiteral("discarded"));
        shutDown(*r.ws, {});
        QVERIFY(!QFileInfo::exists(r.dir.file(QStringLiteral("tables2"))));
        QVERIFY(!QFileInfo::exists(r.dir.file(QStringLiteral("tables3"))));
        r.restart();
        QCOMPARE(claims(*r.ws), QStringList{QStringLiteral("kept")});
    }

    void aFailedBackupKeepsThePreviousOne()
    {
        Run r;
        r.dir.write(QStringLiteral("params/save.txt"), "1\r\n");
        r.restart();
        addClaim(*r.ws, QStringLiteral("first"));
        shutDown(*r.ws, {});
        const QByteArray before = r.dir.read(QStringLiteral("sauvetables/rembours3.db"));
        r.restart();
        addClaim(*r.ws, QStringLiteral("second"));
        // a table file that vanishes while the copy runs makes it fail part-way
        const QString tables = r.dir.file(QStringLiteral("tables"));
        // Removing produits.db when the third step (done == 2) is reported makes the copy fail
        // part-way.
        shutDown(*r.ws, {{}, [&](int done, int) {
                              if (done == 2) QFile::remove(tables + QStringLiteral("/produits.db"));
                          }, {}});
        // The message, the unchanged rembours3.db and the absent sauvetables.nouveau together show
        // that the copy went to a separate folder that was dropped on failure.
        QVERIFY(r.fakes.dialogs.last().text.contains(QStringLiteral("sauvegarde précédente est conservée")));
        QCOMPARE(r.dir.read(QStringLiteral("sauvetables/rembours3.db")), before);
        QVERIFY(!QFileInfo::exists(r.dir.file(QStringLiteral("sauvetables.nouveau"))));
    }

    // Killed between the two renames of the swap: the next start puts the previous backup back.
    void aSwapCutShortIsRecoveredAtStart()
    {
        Run r;
        r.dir.write(QStringLiteral("params/save.txt"), "1\r\n");
        r.restart();
        addClaim(*r.ws, QStringLiteral("first"));
        shutDown(*r.ws, {});
        const QByteArray before = r.dir.read(QStringLiteral("sauvetables/rembours3.db"));
        // Leaves the folders as an interrupted swap would: the old backup renamed to
        // sauvetables.ancien, and sauvetables.nouveau present but empty.
        QVERIFY(QDir().rename(r.dir.file(QStringLiteral("sauvetables")), r.dir.file(QStringLiteral("sauvetables.ancien"))));
        r.dir.mkdir(QStringLiteral("sauvetables.nouveau"));
        r.restart();
        // The start alone restores the old backup byte for byte and removes the .ancien name.
        QCOMPARE(r.dir.read(QStringLiteral("sauvetables/rembours3.db")), before);
        QVERIFY(!QFileInfo::exists(r.dir.file(QStringLiteral("sauvetables.ancien"))));
        shutDown(*r.ws, {});
        // The leftover .nouveau folder is gone after the next shutdown.
        QVERIFY(!QFileInfo::exists(r.dir.file(QStringLiteral("sauvetables.nouveau"))));
    }

    void quietCloseCleansUp()
    {
        Run r;
        Workspace &ws = *r.ws;
        // Creates the tableliste table and a tableliste.xg5 file, so the test can check that the
        // quiet close removes both.
        ws.tableListe().create();
        r.dir.write(QStringLiteral("tableliste.xg5"), "x");
        // A row in produits2 and a row in memoire are added before the quiet close so its effects
        // on them can be checked.
        ws.produits2().append();
        ws.produits2().setValue(QStringLiteral("NomProduit"), QStringLiteral("undo"));
        ws.produits2().post();
        ws.memoire().append();
        ws.memoire().setValue(QStringLiteral("NomProduit"), QStringLiteral("claimed"));
        ws.memoire().post();
        bool disconnected = false;
        // The first callback is the disconnection hook. A quiet close must call it and must show
        // no dialog.
        shutDown(ws, {[&] { disconnected = true; }, {}, {}}, ExitKind::Quiet);
        QVERIFY(disconnected);
        QVERIFY(r.fakes.dialogs.log().isEmpty());
        QVERIFY(!QFileInfo::exists(r.dir.file(QStringLiteral("tables/tableliste.db"))));
        QVERIFY(!QFileInfo::exists(r.dir.file(QStringLiteral("tableliste.xg5"))));
        // Even the quiet close backs up memoire, leaving the copy identical to the live table.
        QCOMPARE(r.dir.read(QStringLiteral("sauvetables/memoire.db")), r.dir.read(QStringLiteral("tables/memoire.db")));
        ws.produits2().open();
        // The quiet close leaves produits2 with no rows.
        QCOMPARE(ws.produits2().recordCount(), 0);
        ws.produits().open();
        QCOMPARE(ws.produits().recordCount(), 0); // no blank sheet stored by the final save
    }

    void restoreBringsBackTheBackedUpRows()
    {
        Run r;
        const QString elsewhere = r.dir.file(QStringLiteral("autre disque/sauvegardes"));
        Maintenance m(*r.ws);
        // saveBackupDir returns the folder it keeps, creates it, and writes it to chemsav.txt
        // followed by CRLF.
        QCOMPARE(m.saveBackupDir(elsewhere), elsewhere);
        QVERIFY(QFileInfo(elsewhere).isDir());
        QCOMPARE(r.dir.read(QStringLiteral("params/chemsav.txt")), elsewhere.toUtf8() + "\r\n");
        addClaim(*r.ws, QStringLiteral("A"));
        addClaim(*r.ws, QStringLiteral("B"));
        // A and B are backed up and C is added afterwards, so the restore must drop C and keep the
        // order A, B.
        backUpTables(*r.ws, {});
        addClaim(*r.ws, QStringLiteral("C"));
        m.restorePanel(maintenancePanel(QStringLiteral("rembours")));
        QCOMPARE(claims(*r.ws), (QStringList{"A", "B"}));
        // One beep marks the successful restore.
        QCOMPARE(r.fakes.sound.beeps, 1);
        // no copy of memoire in the backup folder: left as it was
        QFile::remove(elsewhere + QStringLiteral("/sauvetables/memoire.db"));
        r.ws->memoire().append();
        r.ws->memoire().setValue(QStringLiteral("NomProduit"), QStringLiteral("x"));
        r.ws->memoire().post();
        m.restorePanel(maintenancePanel(QStringLiteral("memoire")));
        // The row added before the restore is still there.
        QCOMPARE(r.ws->memoire().recordCount(), 1);
        // an unreadable copy is refused with a message, the table stays
        r.dir.write(QStringLiteral("autre disque/sauvegardes/sauvetables/memoire.db"), "garbage");
        m.restorePanel(maintenancePanel(QStringLiteral("memoire")));
        QCOMPARE(r.ws->memoire().recordCount(), 1);
        QVERIFY(r.fakes.dialogs.last().text.contains(QStringLiteral("illisible")));
    }

    // Asking first: a No leaves the data, and a Yes empties it.
    void emptyingAsksFirst()
    {
        Run r;
        Workspace &ws = *r.ws;
        // The products panel is expected to empty visuels as well as produits, so both get a row.
        for (Table *t : {&ws.produits(), &ws.visuels()}) {
            t->append();
            t->setValue(QStringLiteral("NomProduit"), QStringLiteral("A"));
            t->post();
        }
        Maintenance m(ws);
        const MaintenancePanel &p = maintenancePanel(QStringLiteral("produits"));
        // The fake's default answer is No, so emptyPanel returns false and nothing is deleted.
        QVERIFY(!m.emptyPanel(p)); // No
        QCOMPARE(ws.produits().recordCount(), 1);
        QCOMPARE(r.fakes.dialogs.last().text, QStringLiteral("Cette opération videra toutes les données de la table produits !"));
        QCOMPARE(r.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        r.fakes.dialogs.answer(true);
        QVERIFY(m.emptyPanel(p));
        QCOMPARE(ws.produits().recordCount(), 0);
        QCOMPARE(ws.visuels().recordCount(), 0);
        // After emptying, produits is left open, and one beep marks the success.
        QVERIFY(ws.produits().isOpen());
        QCOMPARE(r.fakes.sound.beeps, 1);
    }

    void accountReset()
    {
        Run r;
        Workspace &ws = *r.ws;
        ws.comptes().append();
        ws.comptes().setValue(QStringLiteral("Numero"), 1);
        ws.comptes().post();
        Maintenance m(ws);
        // A Yes is queued, so the refusal below comes from the missing delivered table and not
        // from the answer.
        r.fakes.dialogs.answer(true);
        QVERIFY(!m.resetAccounts(false));
        QCOMPARE(r.fakes.dialogs.last().text, QStringLiteral("Table non disponible !"));
        QCOMPARE(ws.comptes().recordCount(), 1);
        // Adds the delivered files, after which the reset can replace the table.
        r.dir.seedDelivered();
        r.fakes.dialogs.answer(true);
        QVERIFY(m.resetAccounts(false));
        QCOMPARE(ws.comptes().recordCount(), 0);
        // Besides being empty, the replaced table is checked to have 26 fields.
        QCOMPARE(ws.comptes().fields().size(), 26);
        QVERIFY(r.fakes.dialogs.log()[r.fakes.dialogs.log().size() - 1].text
                == QStringLiteral("Cette opération remplace la table comptes par une table vide"));
    }
};
KERBO_TEST(TestExit)
#include "tst_exit.moc"
