/*
 * Starts the program's main window through ProgramFixture, shows it, and checks the Utilitaires
 * tab with the Accessibility.h helpers. Every control must have an accessible name and none may be
 * mislabelled, including the folder chooser and table grid that appear on button clicks. The
 * address box and chosen controls must carry the expected names, and keyboard focus must visit the
 * tab's panels in layout order.
 */
#include "Accessibility.h"
#include "ProgramFixture.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/ui/MainWindow.h"
#include "app/ui/UtilitiesTab.h"
#include "common/Doubles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace kerbo;

// The Utilitaires tab and the address box are usable from the keyboard and with a screen reader.
class TestAppAccessibility : public QObject {
    Q_OBJECT

    struct Fixture : test::ProgramFixture {
        Fixture() { window->show(); }
    };

    static void checkNames(QWidget *window)
    {
        QCOMPARE(test::unnamedControls(window), QStringList());
        QCOMPARE(test::mislabelled(window), QStringList());
    }
    static QString nameOf(QWidget *window, const char *objectName) { return test::accessibleNameOf(window, objectName); }

private slots:
    void initTestCase()
    {
        // The static temporary folder lasts for the whole run, so any configuration read or
        // written by the tests stays out of the user's own.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    void addressBoxIsNamed()
    {
        Fixture f;
        QCOMPARE(nameOf(f.window->tab(MainWindow::Tab::Web), "Edit1"), QStringLiteral("Adresse"));
    }

    void utilitiesTab()
    {
        Fixture f;
        f.window->showTab(MainWindow::Tab::Utilities);
        UtilitiesTab *tab = f.window->utilitiesTab();
        checkNames(tab);
        QCOMPARE(nameOf(tab, "Edit14"), QStringLiteral("Emplacement des sauvegardes"));

        // The folder chooser and the grid view are named too when they show.
        tab->findChild<QPushButton *>(QStringLiteral("BoutonParcourir"))->click();
        checkNames(tab);
        QCOMPARE(nameOf(tab, "ArbreRepertoires"), QStringLiteral("Répertoires"));
        tab->findChild<QPushButton *>(QStringLiteral("BoutonAnnulerRepertoire"))->click();
        tab->findChild<QPushButton *>(QStringLiteral("OuvrirTableComptes"))->click();
        checkNames(tab);
        QCOMPARE(nameOf(tab, "DBGrid1"), QStringLiteral("Table Comptes"));
        tab->findChild<QPushButton *>(QStringLiteral("BoutonFermerTable"))->click();
    }

    void utilitiesTabOrder()
    {
        Fixture f;
        f.window->showTab(MainWindow::Tab::Utilities);
        const QStringList order = test::tabOrder(f.window->utilitiesTab());
        // Panels are visited row by row, as they are laid out, each panel's boxes and buttons
        // from top to bottom.
        const QStringList start{"Edit14", "BoutonParcourir", "BoutonEnregistrerSauvegarde", "CheckBoxSave",
                                "BoutonVoirAlertes", "CheckBox2"};
        QCOMPARE(order.mid(0, start.size()), start);
        // Answers false when either name is missing from the focus order, so a dropped control
        // fails just as one out of place does.
        auto before = [&order](const char *a, const char *b) {
            const qsizetype i = order.indexOf(QLatin1String(a)), j = order.indexOf(QLatin1String(b));
            return i >= 0 && j >= 0 && i < j;
        };
        QVERIFY(before("OuvrirTableProduits", "ViderTableProduits"));
        QVERIFY(before("RestaurerProduits", "OuvrirTableRembours"));
        QVERIFY(before("RestaurerArchives", "OuvrirTableVisuels"));
        QVERIFY(before("BoutonRazComptesOcas", "OuvrirPhrase1"));
        QVERIFY(before("OuvrirTableGMI4", "RadioButtonRib"));
        QVERIFY(before("RbButton18", "DBLookupComboBox5"));
        // No focus-order entry may name a QScrollArea.
        QCOMPARE(order.filter(QStringLiteral("QScrollArea")), QStringList());
    }
};

KERBO_TEST(TestAppAccessibility)
#include "tst_accessibility.moc"
