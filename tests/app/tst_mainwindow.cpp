/*
 * Checks the main window as built by test::ProgramFixture, the real program under a fake desktop.
 * It covers the shell's layout and start values, its behaviour when leaving a tab or closing, the
 * buttons of the Utilities tab and the single-instance hand-over, and it runs the built program as
 * a child process. Fixture wraps ProgramFixture with a save.txt content and checks that start-up
 * completed. The fakes record dialogs, clipboard clears, beeps and desktop starts, so assertions
 * read those logs instead of real UI. initTestCase must run first so that autostart entries
 * written by startupShortcut land in a temporary configuration folder.
 */
#include "ProgramFixture.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/SingleInstance.h"
#include "app/ui/MainWindow.h"
#include "app/Startup.h"
#include "app/ui/UtilitiesTab.h"
#include "letters/ui/LettersTab.h"
#include "common/Doubles.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace kerbo;

class TestMainWindow : public QObject {
    Q_OBJECT

    struct Fixture : test::ProgramFixture {
        // save is the content of params/save.txt. As closingAsksOrBacksUp shows, "0\r\n" leads to
        // a question on close and "1\r\n" to a silent backup. Checking started here reports a
        // failed start where the fixture is built.
        explicit Fixture(const QByteArray &save = "0\r\n") : ProgramFixture(save) { QVERIFY(started); }
        // Defaulting T to QPushButton keeps the many button lookups short.
        template <typename T = QPushButton> T *find(const char *name) { return ProgramFixture::find<T>(name); }
    };

private slots:
    void initTestCase()
    {
        // A static QTemporaryDir outlives every test in this class. Setting XDG_CONFIG_HOME before
        // any window exists keeps autostart entries out of the user's real configuration.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    void productsTabShowsAndKeepsWhatCannotBeStored()
    {
        Fixture f;
        MainWindow &w = *f.window;
        w.show();
        using Tab = MainWindow::Tab;
        // Each tab's enum value is paired with the object name its page must carry; the count
        // check below also rules out extra tabs.
        const QList<std::pair<Tab, QString>> pages{
            {Tab::Web, "TabSheet1"},        {Tab::Connect, "TabSheet3"},     {Tab::Products, "TabSheet2"},
            {Tab::Letters, "TabSheet6"},    {Tab::MiniSheets, "TabSheet4"},  {Tab::MiniVisuals, "TabSheet5"},
            {Tab::Refunds, "TabSheet7"},    {Tab::Accounts, "TabSheet8"},    {Tab::Archives, "TabSheet9"},
            {Tab::Utilities, "TabSheet10"}};
        QCOMPARE(w.tabs()->count(), int(pages.size()));
        for (const auto &[which, name] : pages) QCOMPARE(w.tab(which)->objectName(), name);
        // A new folder: the empty table is told, and leaving the tab stores no row.
        w.showTab(Tab::Products);
        // Opening Products on a new folder, with the table empty, tells the user to load products
        // from the Web tab.
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("La table produits est vide, chargez des produits dans l'onglet Web"));
        w.showTab(Tab::Web);
        // Leaving the empty tab must not append a blank row.
        QCOMPARE(f.ws->produits().recordCount(), 0);

        // Two unnamed manual sheets: the second cannot be stored, so the tab stays.
        w.showTab(Tab::Products);
        auto *manual = f.find("BitBtn45");
        // The first two clicks open and store one unnamed sheet, and the third opens a second one.
        // The caption checked below shows that sheet still awaits validation.
        manual->click();
        manual->click();
        manual->click();
        w.showTab(Tab::Web);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        // QTRY_COMPARE lets the event loop run, giving the window time to return to Products after
        // refusing to leave.
        QTRY_COMPARE(w.tabs()->currentWidget(), w.tab(Tab::Products));
        QCOMPARE(manual->text(), QStringLiteral("Valider fiche manuelle"));
        // Naming the pending sheet lets it be stored, so the next leave succeeds.
        w.tab(Tab::Products)->findChild<QLineEdit *>(QStringLiteral("DBEdit1"))->setText(QStringLiteral("Yaourt"));
        w.showTab(Tab::Web);
        QCOMPARE(w.tabs()->currentWidget(), w.tab(Tab::Web));
        // Two rows: the first unnamed sheet and the one named Yaourt.
        QCOMPARE(f.ws->produits().recordCount(), 2);
    }

    // The late claims counted on the refunds tab's caption from the start, a bad reminder delay
    // told once; the calendar's panel on the Utilitaires tab; the letters tab's dossier made.
    void lateClaimsCalendarAndDossier()
    {
        // All dates below are offsets from FakeClock's day.
        const QDate today = FakeClock().today();
        // The setup runs on the workspace before the window starts, so the caption and warnings
        // below reflect these rows and settings. "deux mois" is not a usable delay, and the start
        // reports it.
        test::ProgramFixture f("0\r\n", [today](Workspace &ws) {
            ws.settings().write(QStringLiteral("params/Relance.txt"), {QStringLiteral("deux mois")});
            prepareWorkspace(ws);
            Table &claims = ws.rembours3();
            // The claims were sent 61, 59 and 90 days ago, and the caption reads 2 late. So the
            // 61- and 90-day claims count and the 59-day one does not, which puts the delay
            // applied between 59 and 61 days.
            for (int daysAgo : {61, 59, 90}) {
                claims.append();
                claims.setValue(QStringLiteral("NomRembours"), QStringLiteral("Produit %1 MA").arg(daysAgo));
                claims.setValue(QStringLiteral("NomProduit"), QStringLiteral("Produit %1").arg(daysAgo));
                claims.setValue(QStringLiteral("DateEnvoi"), today.addDays(-daysAgo));
                claims.post();
            }
            // A product sheet with a limit date 20 days ahead; the calendar export must contain
            // it.
            Table &sheets = ws.produits();
            sheets.append();
            sheets.setValue(QStringLiteral("NomProduit"), QStringLiteral("Produit 61"));
            sheets.setValue(QStringLiteral("DateLimite"), today.addDays(20));
            sheets.post();
        });
        QVERIFY(f.started);
        MainWindow &w = *f.window;
        // The caption is already set before the tab is ever shown.
        QCOMPARE(w.tabs()->tabText(int(MainWindow::Tab::Refunds)), QStringLiteral("Rembours. (2 en retard)"));
        int told = 0;
        // Dialog texts give the settings path with a backslash, so that form is searched for.
        for (const auto &e : f.fakes.dialogs.log()) told += e.text.contains(QStringLiteral("params\\Relance.txt"));
        QCOMPARE(told, 1);
        w.show();
        w.showTab(MainWindow::Tab::Refunds);
        w.showTab(MainWindow::Tab::Utilities);
        told = 0;
        for (const auto &e : f.fakes.dialogs.log()) told += e.text.contains(QStringLiteral("params\\Relance.txt"));
        // Showing the tabs again must not repeat the warning: there is still exactly one.
        QCOMPARE(told, 1);

        auto *tick = f.find<QCheckBox>("CheckBoxAgenda");
        // The calendar checkbox must live on the Utilities page, not just anywhere in the window.
        QVERIFY(tick && w.tab(MainWindow::Tab::Utilities)->isAncestorOf(tick));
        f.find<QPushButton>("BoutonExporterAgenda")->click();
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Terminé !"));
        // The export writes kerbo.ics into the working folder, with the product's limit date as an
        // event summarised by its name.
        QVERIFY(f.dir.read(QStringLiteral("kerbo.ics")).contains("SUMMARY:Date limite ODR : Produit 61"));

        // Declines the offer to open the file made next.
        f.fakes.dialogs.answer(false); // not opened
        emit w.lettersTab()->claimDossierRequested(QStringLiteral("Produit 61 MA"));
        // The dossier PDF is named after the claim and placed in courriers.
        QVERIFY(QFile::exists(f.dir.file(QStringLiteral("courriers/Produit 61 MA dossier.pdf"))));
    }

    void shellAndStartValues()
    {
        Fixture f;
        MainWindow &w = *f.window;
        QCOMPARE(w.objectName(), QStringLiteral("TForm1"));
        // The title is the name, 118 spaces, then the version text, so any change to the padding
        // fails here.
        QCOMPARE(w.windowTitle(), QStringLiteral("Kerbo") + QString(118, QLatin1Char(' ')) + QStringLiteral("Kerbo Connect v beta  1.01"));
        QCOMPARE(w.size(), QSize(1034, 723));
        QStringList titles;
        for (int i = 0; i < w.tabs()->count(); ++i) titles << w.tabs()->tabText(i);
        QCOMPARE(titles, (QStringList{"Web", "Connect", "Produits", "Courriers", "Mini-fiches", "Min-visuels", "Rembours.",
                                      "Comptes", "Archives", "Utilitaires"}));
        // Each entry gives a timer's name, its interval in milliseconds and whether it runs at
        // start; of the five, only Timer5 starts active.
        const QList<std::tuple<const char *, int, bool>> timers{
            {"Timer1", 1000, false}, {"Timer3", 5000, false}, {"Timer4", 1000, false}, {"Timer5", 1000, true}, {"Timer6", 3000, false}};
        for (const auto &[name, ms, active] : timers) {
            QTimer *t = f.find<QTimer>(name);
            QVERIFY(t);
            QCOMPARE(t->interval(), ms);
            QCOMPARE(t->isActive(), active);
        }
        QCOMPARE(f.find<QLineEdit>("Edit1")->text(), QStringLiteral("https://www.vintolia.fr/")); // the start address
        // Edit14 holds the backup folder, which starts as the working folder.
        QCOMPARE(f.find<QLineEdit>("Edit14")->text(), f.dir.path());
        // The box is checked because save.txt holds "0", asking at exit; clicking it in
        // maintenanceButtons clears it and writes "1".
        QVERIFY(f.find<QCheckBox>("CheckBoxSave")->isChecked());
        QVERIFY(f.find<QCheckBox>("CheckBox2")->isChecked());
        // The clipboard is cleared exactly once during start.
        QCOMPARE(f.fakes.clipboard.clears, 1);
        // the tabs and panels of the other subsystems are in place
        QVERIFY(w.tab(MainWindow::Tab::Accounts)->findChild<QWidget *>(QStringLiteral("GridComptes")));
        QVERIFY(w.utilitiesTab()->findChild<QWidget *>(QStringLiteral("PanelBanque")));
        QVERIFY(f.find<QRadioButton>("RadioButtonRib")->isChecked()); // first run without ribsav.txt
    }

    void aSecondStartIsToldAndBroughtToFront()
    {
        Fixture f;
        // These are the arguments a second process would hand over; the running window answers
        // them with a warning.
        f.window->answerSecondStart({QStringLiteral("kerbo")});
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        // The message ends with a space, which the comparison keeps.
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("L'application Kerbo est déjà lancée. "));
    }

    void closingAsksOrBacksUp()
    {
        {
            // Exit mode 1: closing backs up without a question.
            Fixture f("1\r\n");
            f.window->close();
            QVERIFY(f.fakes.dialogs.log().isEmpty());
            // The produits backup lands under sauvetables in the working folder, which is the
            // backup folder here.
            QVERIFY(QFileInfo::exists(f.dir.file(QStringLiteral("sauvetables/produits.db"))));
        }
        Fixture f;
        f.window->close();
        // Exit mode 0: closing asks instead. No answer was set, and no backup file is made.
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Voulez-vous sauvegarder ?"));
        QVERIFY(!QFileInfo::exists(f.dir.file(QStringLiteral("sauvetables/produits.db"))));
    }

    void quietCloseTimerEmptiesTheUndoBuffer()
    {
        Fixture f;
        // produits2 serves as the undo buffer, filled here with one row.
        Table &undo = f.ws->produits2();
        undo.append();
        undo.setValue(QStringLiteral("NomProduit"), QStringLiteral("x"));
        undo.post();
        // The quiet close backs up to memoire.db without any dialog and empties the buffer.
        f.window->closeQuietly();
        QVERIFY(f.fakes.dialogs.log().isEmpty());
        QVERIFY(QFileInfo::exists(f.dir.file(QStringLiteral("sauvetables/memoire.db"))));
        // The table is reopened before counting, so the count is read back after the close.
        undo.open();
        QCOMPARE(undo.recordCount(), 0);
    }

    void maintenanceButtons()
    {
        Fixture f;
        f.window->show();
        f.window->showTab(MainWindow::Tab::Utilities);
        Table &claims = f.ws->rembours3();
        claims.append();
        claims.setValue(QStringLiteral("NomRembours"), QStringLiteral("A"));
        claims.post();

        // Opening shows the table view, with a button captioned for closing it and one row per
        // claim.
        f.find("OuvrirTableRembours")->click();
        QVERIFY(f.find<QWidget>("VueTable")->isVisible());
        QCOMPARE(f.find("BoutonFermerTable")->text(), QStringLiteral("Fermer table rembours"));
        QCOMPARE(f.find<QTableView>("DBGrid1")->model()->rowCount(), 1);
        f.find("BoutonFermerTable")->click();
        QVERIFY(!f.find<QWidget>("VueTable")->isVisible());

        // Answers yes to the coming confirmation, so the table is emptied and one beep sounds.
        f.fakes.dialogs.answer(true);
        f.find("ViderTableRembours")->click();
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Cette opération videra toutes les données de la table rembours !"));
        QCOMPARE(claims.recordCount(), 0);
        QCOMPARE(f.fakes.sound.beeps, 1);

        f.fakes.dialogs.answer(true);
        // Even with yes given, this reset reports its table as unavailable.
        f.find("BoutonRazComptesOcas")->click();
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Table non disponible !"));

        f.find<QCheckBox>("CheckBoxSave")->click(); // cleared: back up without asking
        // Clearing the box writes "1" to save.txt at once.
        QCOMPARE(f.dir.read(QStringLiteral("params/save.txt")), QByteArray("1\r\n"));

        // No folder can be created under save.txt, which is a file, so saving this path fails and
        // the message names it.
        f.find<QLineEdit>("Edit14")->setText(f.dir.file(QStringLiteral("params/save.txt/sous")));
        f.find("BoutonEnregistrerSauvegarde")->click();
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Impossible de créer ") + f.dir.file(QStringLiteral("params/save.txt/sous")));

        f.find<QCheckBox>("CheckBox2")->click();
        // Clearing CheckBox2 writes "non" to tagalerte.txt, which turns the companion off for
        // later starts.
        QCOMPARE(f.dir.read(QStringLiteral("tagalerte.txt")), QByteArray("non\r\n"));
    }

    void startupShortcut()
    {
        Fixture f;
        f.window->show();
        f.window->showTab(MainWindow::Tab::Utilities);
        QPushButton *add = f.find("BitBtn9");
        QPushButton *remove = f.find("BitBtn19");
        // Only one of the two buttons shows at a time, matching whether the entry exists.
        QVERIFY(add->isVisible() && !remove->isVisible());
        add->click();
        // The entry goes under XDG_CONFIG_HOME, which initTestCase pointed at a temporary folder.
        const QString entry = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/voruvivo.desktop");
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Exec quotes the companion's path in the working folder, and Path sets the folder it
        // starts in.
        QVERIFY(text.contains(QStringLiteral("Exec=\"") + f.dir.file(QStringLiteral("rividavi")) + QLatin1Char('"')));
        QVERIFY(text.contains(QStringLiteral("Path=") + f.dir.path()));
        // Nothing is left in the working folder itself.
        QVERIFY(!QFileInfo::exists(f.dir.file(QStringLiteral("voruvivo.desktop"))));
        QVERIFY(!add->isVisible() && remove->isVisible());
        remove->click();
        // Removing deletes the entry and swaps the buttons back.
        QVERIFY(!QFileInfo::exists(entry));
        QVERIFY(add->isVisible() && !remove->isVisible());
    }

    void singleInstanceHandsTheCommandLineOver()
    {
        // The process id in the key keeps parallel test runs from meeting each other's instance.
        const QString key = QStringLiteral("kerbo-test-%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(key);
        // The first holder of the key runs; the second is refused and hands its arguments over.
        QVERIFY(first.tryRun({}));
        QSignalSpy spy(&first, &SingleInstance::otherTryToRun);
        SingleInstance second(key);
        QVERIFY(!second.tryRun({QStringLiteral("kerbo"), QStringLiteral("x")}));
        // The arguments reach the first instance through the event loop, so QTRY_COMPARE waits for
        // the signal.
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toStringList(), (QStringList{"kerbo", "x"}));
    }

    // The real program: a second start ends at once and touches nothing; SIGTERM runs the exit.
    void theProgramRunsOnceAndClosesOnSigterm()
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../kerbo");
        // Skips when the program binary is not next to the tests' folder.
        if (!QFileInfo::exists(program)) QSKIP("program not built");
        test::TempWorkDir dir;
        dir.write(QStringLiteral("params/save.txt"), "1\r\n");
        dir.seedGmiTables();
        test::TempWorkDir other;
        other.mkdir(QStringLiteral("params"));
        QTemporaryDir copyDir;
        const QString copy = copyDir.filePath(QStringLiteral("kerbo-under-test"));
        QVERIFY(QFile::copy(program, copy)); // its own instance key, whatever else runs here
        QProcess first;
        first.setWorkingDirectory(dir.path());
        first.start(copy, {});
        QVERIFY(first.waitForStarted());
        // tagalerte.txt is written during start, so its appearance shows that the first instance
        // is up; the wait allows up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.file(QStringLiteral("tagalerte.txt"))), 20000);
        QProcess second;
        second.setWorkingDirectory(other.path());
        second.start(copy, {});
        // The second start, in another folder, ends by itself with code 0.
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        // It leaves the other folder as it was: only the empty params folder.
        QCOMPARE(QDir(other.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("params")});
        QVERIFY(QDir(other.file(QStringLiteral("params"))).isEmpty());
        first.terminate(); // SIGTERM
        QVERIFY(first.waitForFinished(20000));
        // With exit mode 1, the produits backup shows that the exit sequence ran.
        QVERIFY(QFileInfo::exists(dir.file(QStringLiteral("sauvetables/produits.db"))));
    }
};
KERBO_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
