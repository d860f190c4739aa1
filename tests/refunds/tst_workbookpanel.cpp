// "Maintenance tableaux archives" of the "Utilitaires" tab driven by its objectNames, and the
// production desktop's answer when nothing opens a workbook.
#include "Accessibility.h"
#include "ArchiveFixture.h"
#include "TestMain.h"
#include "common/ui/QtSeams.h"
#include "refunds/ui/WorkbookMaintenancePanel.h"

#include <QAccessible>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace kerbo;
using kerbo::test::ArchiveFixture;

namespace {
// Looks a button up by objectName anywhere under w; the result is null when no button has that
// name.
QPushButton *buttonOf(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QString::fromLatin1(name)); }
} // namespace

class TestWorkbookPanel : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a button's objectName with the caption and tooltip it must show, and
    // buttonsHintsAndNames runs once per row.
    void buttonsHintsAndNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Voir archives") << "BoutonVoirArchives" << "Voir archives" << "Ouvrir le tableau archives.xls";
        QTest::newRow("Restaurer archives") << "BoutonRestaurerArchives" << "Restaurer" << "Restaurer la sauvegarde de archives.xls";
        QTest::newRow("RAZ archives") << "BoutonRazArchives" << "RAZ" << "Remise à zéro tableau archives.xls";
        QTest::newRow("Voir copie rembours") << "BoutonVoirCopie" << "Voir copie rembours" << "Ouvrir le tableau copiearchives.xls";
        QTest::newRow("Restaurer copie") << "BoutonRestaurerCopie" << "Restaurer" << "Restaurer la sauvegarde de copiearchives.xls";
        QTest::newRow("RAZ copie") << "BoutonRazCopie" << "RAZ" << "Remise à zéro tableau copiearchives.xls";
    }
    // Every row also checks the panel's own objectName and title, then reads caption and tooltip
    // twice: from the widget, and through its accessibility interface, where the caption must be
    // the Name and the tooltip the Description.
    void buttonsHintsAndNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        ArchiveFixture f;
        WorkbookMaintenancePanel panel(*f.ws);
        panel.show();
        QCOMPARE(panel.objectName(), QStringLiteral("PanelTableauxArchives"));
        QCOMPARE(panel.title(), QStringLiteral("Maintenance tableaux archives"));
        auto *b = panel.findChild<QPushButton *>(name);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->toolTip(), hint);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
        QCOMPARE(a->text(QAccessible::Name), caption);
        QCOMPARE(a->text(QAccessible::Description), hint);
    }

    void tabGoesRowByRow()
    {
        ArchiveFixture f;
        WorkbookMaintenancePanel panel(*f.ws);
        panel.show();
        // Tab must visit the three archives.xls buttons, then the three copiearchives.xls buttons,
        // in the order each row shows them.
        QCOMPARE(test::tabOrder(&panel), (QStringList{"BoutonVoirArchives", "BoutonRestaurerArchives", "BoutonRazArchives",
                                                      "BoutonVoirCopie", "BoutonRestaurerCopie", "BoutonRazCopie"}));
        QVERIFY(test::unnamedControls(&panel).isEmpty());
    }

    // All clicks share one fixture, so each step sees the files the earlier steps left, and the
    // snapshot taken below proves which file each button touched.
    void eachButtonActsOnItsOwnWorkbook()
    {
        ArchiveFixture f;
        WorkbookMaintenancePanel panel(*f.ws);
        f.dir.write(QStringLiteral("archives.xls"), f.dir.read(QStringLiteral("courriers/archives.xls")) + "");
        f.dir.write(QStringLiteral("copie archives.xls"), "à remettre à zéro");
        // Snapshot of archives.xls, so a RAZ or restore that hit the wrong workbook would show as
        // a changed byte array.
        const QByteArray archives = f.dir.read(QStringLiteral("archives.xls"));

        // The fake dialog is set to confirm before the click, so the RAZ goes through: copie
        // archives.xls takes the bytes of courriers/copiearchives.xls, and one beep is counted.
        f.fakes.dialogs.answer(true);
        QTest::mouseClick(buttonOf(&panel, "BoutonRazCopie"), Qt::LeftButton);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Cette opération remplace le fichier copiearchives.xls par un fichier vide"));
        QCOMPARE(f.dir.read(QStringLiteral("copie archives.xls")), f.dir.read(QStringLiteral("courriers/copiearchives.xls")));
        QCOMPARE(f.dir.read(QStringLiteral("archives.xls")), archives);
        QCOMPARE(f.fakes.sound.beeps, 1);

        // Confirmed again, but no backup of archives.xls is expected here, so the restore only
        // reports that nothing was restored and leaves the file as it was.
        f.fakes.dialogs.answer(true);
        QTest::mouseClick(buttonOf(&panel, "BoutonRestaurerArchives"), Qt::LeftButton);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Il n'y a pas de sauvegarde de archives.xls : rien n'a été restauré."));
        QCOMPARE(f.dir.read(QStringLiteral("archives.xls")), archives);

        // The two Voir clicks hand their paths to the fake desktop, which records them in click
        // order: copie first, then archives.
        QTest::mouseClick(buttonOf(&panel, "BoutonVoirCopie"), Qt::LeftButton);
        QTest::mouseClick(buttonOf(&panel, "BoutonVoirArchives"), Qt::LeftButton);
        QCOMPARE(f.desktop.files, (QStringList{f.copie(), f.archives()}));
    }

    // With no program set for .xls files, the production desktop says so instead of starting
    // xdg-open in vain. Skipped where a program is set: it would open a window.
    void desktopWithoutSpreadsheetProgramRefuses()
    {
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (xdgMime.isEmpty()) QSKIP("xdg-mime is missing: run scripts/install-deps.sh");
        QProcess query;
        // Asks which program is the default for the .xls MIME type, waiting at most ten seconds
        // for the answer.
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/vnd.ms-excel")});
        QVERIFY(query.waitForFinished(10000));
        // Any non-empty answer means a program is set, and opening the file would start it, so the
        // test stops here.
        if (!query.readAllStandardOutput().trimmed().isEmpty()) QSKIP("a program opens .xls files here");
        ArchiveFixture f;
        QtDesktop desktop;
        // With no program for .xls, openFile must return false.
        QVERIFY(!desktop.openFile(f.dir.file(QStringLiteral("courriers/archives.xls"))));
    }
};

KERBO_TEST(TestWorkbookPanel)
#include "tst_workbookpanel.moc"
