/*
 * Checks that each accounts window gives every control an accessible name matching the label
 * beside it, and that Tab visits controls in the expected order. Each test builds a fresh
 * AccountsFixture, which creates and opens both account tables, then builds one window over its
 * Workspace and shows it before inspecting it. checkNames requires the unnamed-control and
 * mislabelled-control reports to be empty lists. Single names are then read by objectName through
 * nameOf, and test::tabOrder is compared with the objectNames listed in visiting order.
 */
#include "Accessibility.h"
#include "TestMain.h"
#include "accounts/ui/AccountChangeDialog.h"
#include "accounts/ui/AccountEntryDialog.h"
#include "accounts/ui/AccountsTab.h"
#include "accounts/ui/BankDefaultPanel.h"
#include "accounts/ui/StatementPanels.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "AccountsFixture.h"

using namespace kerbo;

// Every box of the accounts windows is announced by the label the user sees beside it, and Tab
// walks them in the order they are laid out.
class TestAccountsAccessibility : public QObject {
    Q_OBJECT

    static void checkNames(QWidget *window)
    {
        // An empty list means every control carries a name; any name in the result identifies a
        // control that has none.
        QCOMPARE(test::unnamedControls(window), QStringList());
        QCOMPARE(test::mislabelled(window), QStringList());
    }
    static QString nameOf(QWidget *window, const char *objectName) { return test::accessibleNameOf(window, objectName); }

private slots:
    // One row per entry variant: the two RIP variants expect the branch box to be named "Centre
    // CCP ou ville", and the two RIB variants expect "Domiciliation".
    void entryWindows_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("branch");
        QTest::newRow("RIP simple") << int(EntryVariant::RipSimple) << QStringLiteral("Centre CCP ou ville");
        QTest::newRow("RIB simple") << int(EntryVariant::RibSimple) << QStringLiteral("Domiciliation");
        QTest::newRow("RIP international") << int(EntryVariant::RipInternational) << QStringLiteral("Centre CCP ou ville");
        QTest::newRow("RIB international") << int(EntryVariant::RibInternational) << QStringLiteral("Domiciliation");
    }
    void entryWindows()
    {
        QFETCH(int, variant);
        QFETCH(QString, branch);
        test::AccountsFixture f;
        const auto v = EntryVariant(variant);
        // The second argument is true only for the two international variants, the same rule that
        // tst_accounts uses when it builds its entry windows.
        AccountEntryDialog w(*f.ws, v == EntryVariant::RipInternational || v == EntryVariant::RibInternational);
        w.showFor(v);
        checkNames(&w);
        // The branch box was announced under its group's title, "Banque".
        QCOMPARE(nameOf(&w, "EditBanque2"), branch);
        // The bank box's expected name depends on the objectName the dialog has after showFor:
        // "TForm14" expects "Nom de la Banque", and any other objectName expects "Banque".
        QCOMPARE(nameOf(&w, "EditBanque"), w.objectName() == QLatin1String("TForm14") ? QStringLiteral("Nom de la Banque")
                                                                                       : QStringLiteral("Banque"));
        // Only the window named "TForm14" is expected to have the IBAN group boxes, so only its
        // first and last groups are checked.
        if (w.objectName() == QLatin1String("TForm14")) {
            QCOMPARE(nameOf(&w, "EditIban1"), QStringLiteral("IBAN, groupe 1"));
            QCOMPARE(nameOf(&w, "EditIban7"), QStringLiteral("IBAN, groupe 7"));
        }
        w.hide();
    }

    void changeWindow()
    {
        test::AccountsFixture f;
        AccountChangeDialog w(*f.ws);
        w.showOn(f.ws->comptes());
        checkNames(&w);
        QCOMPARE(nameOf(&w, "DBComboBoxMr"), QStringLiteral("Civilité"));
        QCOMPARE(nameOf(&w, "DBEditBanque2"), QStringLiteral("Centre CCP ou ville"));
        QCOMPARE(nameOf(&w, "DBEditIban3"), QStringLiteral("IBAN, groupe 3"));
        // Expected Tab order of the change window: civility and identity boxes, address, number,
        // bank and branch boxes, then bank address and agency.
        QStringList expected{"DBComboBoxMr", "DBEditNom", "DBEditInitiales", "DBEditAdresse1", "DBEditAdresse2",
                             "DBEditVille", "DBEditNumero", "DBEditBanque", "DBEditBanque2", "DBEditEtablissement",
                             "DBEditGuichet", "DBEditNumeroCompte", "DBEditCle", "DBEditAdrBank1", "DBEditAdrBank2",
                             "DBEditAgence"};
        // The seven IBAN group boxes follow in order, "DBEditIban1" to "DBEditIban7".
        for (int i = 1; i <= 7; ++i) expected << QStringLiteral("DBEditIban%1").arg(i);
        // The BIC box comes last among the boxes, followed by the Prior and Next buttons and then
        // BitBtn1.
        expected << QStringList{"DBEditBic", "Prior", "Next", "BitBtn1"};
        QCOMPARE(test::tabOrder(&w), expected);
        w.hide();
    }

    void accountsTab()
    {
        test::AccountsFixture f;
        AccountsTab tab(*f.ws);
        tab.show();
        checkNames(&tab);
        QCOMPARE(nameOf(&tab, "GridComptes"), QStringLiteral("Table des comptes gérés"));
        QCOMPARE(nameOf(&tab, "GridComptesOcas"), QStringLiteral("Table des comptes occasionnels"));
        // Each navigator before its grid, the managed accounts before the occasional ones, the
        // entry buttons last. The navigators offer no insertion.
        const QStringList navigator{"First", "Prior", "Next", "Last", "Delete", "Edit", "Post", "Cancel", "Refresh"};
        // The same nine navigator buttons come before each of the two grids, so the list holds
        // eighteen navigator entries before the renumbering and entry buttons.
        const QStringList expected = navigator + QStringList{"GridComptes"} + navigator
                                     + QStringList{"GridComptesOcas", "BoutonRenumeroter", "BitBtn81", "BitBtn1", "BitBtn2",
                                                   "BitBtn3"};
        QCOMPARE(test::tabOrder(&tab), expected);
    }

    void bankPanel()
    {
        test::AccountsFixture f;
        BankDefaultPanel panel(*f.ws);
        panel.show();
        checkNames(&panel);
        // The braced list is wrapped in parentheses so that its commas are not read as macro
        // argument separators.
        QCOMPARE(test::tabOrder(&panel), (QStringList{"RadioButtonRib", "RadioButtonRip", "RbButton18"}));
    }

    void statementPanels()
    {
        test::AccountsFixture f;
        StatementPanels panels(*f.ws);
        panels.show();
        // Each page is made current in turn, so that checkNames inspects the controls of every
        // page and not just the first.
        for (int page = 0; page < panels.count(); ++page) {
            panels.setCurrentIndex(page);
            checkNames(&panels);
        }
        // The check returns to the first page so that the names and Tab order below are read from
        // it.
        panels.setCurrentIndex(0);
        QCOMPARE(nameOf(&panels, "DBLookupComboBox5"), QStringLiteral("Table comptes :"));
        QCOMPARE(nameOf(&panels, "DBLookupComboBox6"), QStringLiteral("Table comptes occasionnels :"));
        // The print button stays disabled until an account is chosen, so Tab skips it.
        QCOMPARE(test::tabOrder(&panels), (QStringList{"qt_tabwidget_tabbar", "DBLookupComboBox5", "DBLookupComboBox6",
                                                       "DBLookupComboBox9", "DBLookupComboBox10"}));
    }
};

KERBO_TEST(TestAccountsAccessibility)
#include "tst_accessibility.moc"
