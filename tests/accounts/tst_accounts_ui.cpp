/*
 * Exercises the accounts screens end to end. Each test builds its own AccountsFixture workspace,
 * fills its Comptes or ComptesOcas tables with addAccount, then drives AccountsTab, the entry and
 * change dialogs, BankDefaultPanel or StatementPanels through real clicks and key events. Widgets
 * are reached only by object name through child(), so renaming a widget breaks these tests.
 * Results are checked both on the widgets and on the stored rows, which are read back with names()
 * or SQL queries. The fake dialog log and the fake printer outputs record what the user would have
 * been told or sent to print.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "accounts/ui/AccountChangeDialog.h"
#include "accounts/ui/AccountEntryDialog.h"
#include "accounts/ui/AccountsTab.h"
#include "accounts/ui/BankDefaultPanel.h"
#include "accounts/ui/StatementPanels.h"
#include "app/Startup.h"
#include "workspace/Workspace.h"
#include "common/Doubles.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "AccountsFixture.h"

using namespace kerbo;

namespace {

using Fixture = test::AccountsFixture;

// Adds one committed row. The bank, branch, account number and key are the same for every account,
// and 07 is the key the RIB tests expect for these codes, so only the number, the name and
// NbComptes vary between calls.
void addAccount(Table &t, int numero, const QString &nom, int nbComptes)
{
    // append opens a pending row and post writes it; the setValue calls in between only fill the
    // pending row.
    t.append();
    t.setValue(QStringLiteral("Numero"), numero);
    t.setValue(QStringLiteral("Nom"), nom);
    t.setValue(QStringLiteral("NbComptes"), nbComptes);
    t.setValue(QStringLiteral("Etablissement"), QStringLiteral("30002"));
    t.setValue(QStringLiteral("Guichet"), QStringLiteral("00550"));
    t.setValue(QStringLiteral("NumeroCompte"), QStringLiteral("12345678921"));
    t.setValue(QStringLiteral("Cle"), QStringLiteral("07"));
    t.post();
}

// Looks a child up by object name anywhere below the given widget. When nothing matches, it logs
// the name and returns nullptr, so the test output shows which name was missing.
template <typename T> T *child(QWidget *in, const QString &name)
{
    T *found = in->findChild<T *>(name);
    if (!found) qWarning("no child %s", qPrintable(name));
    return found;
}

// The entry buttons are searched only inside the GroupBoxSaisie group box, so a button with the
// same name elsewhere under the tab is not picked.
QPushButton *entryButton(AccountsTab &tab, const QString &name)
{
    return child<QPushButton>(child<QGroupBox>(&tab, QStringLiteral("GroupBoxSaisie")), name);
}

// Clears the box first so it ends up holding only the new text. It then sends real key clicks
// instead of calling setText, so the dialog's per-key handling runs, such as the upper-casing and
// the four-character limit the tests check.
void type(QWidget *window, const QString &edit, const QString &text)
{
    QLineEdit *e = child<QLineEdit>(window, edit);
    e->clear();
    QTest::keyClicks(e, text);
}

// Fills a complete simple entry in lower case to show that the boxes upper-case what is typed. The
// account number 0123456R020, with bank 20041 and branch 01005, has key 43 in the RIB tests, and
// the dialog must compute that key on its own.
void fillSimple(QWidget *w)
{
    type(w, QStringLiteral("EditNom"), QStringLiteral("martin"));
    type(w, QStringLiteral("EditPrenom"), QStringLiteral("anne"));
    type(w, QStringLiteral("EditAdresse"), QStringLiteral("12 rue des Lilas"));
    type(w, QStringLiteral("EditCodePostal"), QStringLiteral("75011"));
    type(w, QStringLiteral("EditVille"), QStringLiteral("paris"));
    type(w, QStringLiteral("EditBanque2"), QStringLiteral("PARIS"));
    type(w, QStringLiteral("EditEtablissement"), QStringLiteral("20041"));
    type(w, QStringLiteral("EditGuichet"), QStringLiteral("01005"));
    type(w, QStringLiteral("EditNumeroCompte"), QStringLiteral("0123456r020"));
}

// Returns the Nom column of every row of t ordered by Numero, so comparisons also check the
// numbering order. t.name() supplies the table name, so the helper works for both Comptes and
// ComptesOcas.
QStringList names(Table &t)
{
    QStringList out;
    for (const QVariantList &r : t.query(QStringLiteral("SELECT Nom FROM %1 ORDER BY Numero").arg(t.name()))) out << r[0].toString();
    return out;
}

} // namespace

// Qt Test runs each private slot as one test, and a _data slot feeds its rows to the slot of the
// same name. Every test builds a fresh Fixture, so no state passes from one test to the next.
class TestAccountsUi : public QObject {
    Q_OBJECT

private slots:
    void simpleWindowStoresAManagedAccount()
    {
        Fixture f;
        addAccount(f.ws->comptes(), 1, QStringLiteral("EXEMPLE Compte"), 1);
        addAccount(f.ws->comptes(), 2, QStringLiteral("DURAND Paul"), 2);
        AccountsTab tab(*f.ws);
        tab.show();
        QCOMPARE(entryButton(tab, QStringLiteral("BitBtn81"))->text(), QStringLiteral("Nouveau RIP simple"));
        QCOMPARE(entryButton(tab, QStringLiteral("BitBtn81"))->toolTip(), QStringLiteral("Crée un nouveau RIP simple"));
        entryButton(tab, QStringLiteral("BitBtn81"))->click();
        AccountEntryDialog *w = tab.simpleEntry();
        QVERIFY(w->isVisible());
        QCOMPARE(w->objectName(), QStringLiteral("TForm3"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Formulaire saisie RIP simple"));
        QCOMPARE(child<QLabel>(w, QStringLiteral("LabelBanque2"))->text(), QStringLiteral("Centre CCP ou ville"));
        QCOMPARE(names(f.ws->comptes()), QStringList{QStringLiteral("DURAND Paul")}); // the sample is gone
        // The window proposes 3 although only DURAND Paul, numbered 2, is left; the save below
        // shows the numbers are rewritten anyway.
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditNumero"))->text(), QStringLiteral("3"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditBanque"))->text(), QStringLiteral("LA POSTE"));
        QPushButton *save = child<QPushButton>(w, QStringLiteral("BitBtn2"));
        // Save stays disabled while required boxes are empty, and it is enabled once fillSimple
        // has filled them.
        QVERIFY(!save->isEnabled());

        fillSimple(w);
        // The name, the city and the R of the account number, all typed in lower case, come back
        // upper-cased. EditInitiales and EditCle were never typed into, so the window fills them
        // itself.
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditNom"))->text(), QStringLiteral("MARTIN"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditInitiales"))->text(), QStringLiteral("MA"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditVille"))->text(), QStringLiteral("PARIS"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditNumeroCompte"))->text(), QStringLiteral("0123456R020"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditCle"))->text(), QStringLiteral("43"));
        QVERIFY(save->isEnabled());
        child<QComboBox>(w, QStringLiteral("ComboCivilite"))->setCurrentText(QStringLiteral("Mlle"));
        // Saving closes the window and, as the empty dialog log shows, raises no message.
        save->click();
        QVERIFY(!w->isVisible());
        QVERIFY(f.fakes.dialogs.log().isEmpty());

        Table &comptes = f.ws->comptes();
        // The stored name is Nom plus Prenom with the first name left as typed ("MARTIN anne"),
        // and DURAND Paul now sorts before it.
        QCOMPARE(names(comptes), (QStringList{QStringLiteral("DURAND Paul"), QStringLiteral("MARTIN anne")}));
        // locate makes MARTIN anne the table's current row, so the field reads below apply to that
        // row.
        QVERIFY(comptes.locate(QStringLiteral("Nom"), QStringLiteral("MARTIN anne")));
        // The civilité is stored upper-cased as "MLLE". Ville joins the postal code and the city,
        // so 75011 and PARIS give "75011 PARIS".
        QCOMPARE(comptes.text(QStringLiteral("Mr")), QStringLiteral("MLLE"));
        QCOMPARE(comptes.text(QStringLiteral("Ville")), QStringLiteral("75011 PARIS"));
        QCOMPARE(comptes.text(QStringLiteral("NumSpe")), QStringLiteral("1  234  56  R"));
        QCOMPARE(comptes.text(QStringLiteral("Cle")), QStringLiteral("43"));
        // MARTIN anne is stored as number 2, not the proposed 3, so saving renumbers the accounts.
        // NbComptes on this row is 2, the number of accounts now in Comptes.
        QCOMPARE(comptes.integer(QStringLiteral("Numero")), 2);
        QCOMPARE(comptes.integer(QStringLiteral("NbComptes")), 2);
        auto *grid = child<QTableView>(&tab, QStringLiteral("GridComptes"));
        // The grid shows both managed accounts and nothing else.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->toolTip(), QStringLiteral("Cliquez sur un compte pour le modifier"));
        // The boxes are ready for the next account.
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditNom"))->text(), QString());
        // After the save, the bank box returns to its LA POSTE default and the civilité to M., not
        // the Mlle used for the saved account.
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditBanque"))->text(), QStringLiteral("LA POSTE"));
        QCOMPARE(child<QComboBox>(w, QStringLiteral("ComboCivilite"))->currentText(), QStringLiteral("M."));
    }

    void internationalWindowStoresAnOccasionalAccount()
    {
        Fixture f;
        addAccount(f.ws->comptes(), 1, QStringLiteral("DURAND Paul"), 1);
        AccountsTab tab(*f.ws);
        tab.show();
        entryButton(tab, QStringLiteral("BitBtn2"))->click(); // Nouveau RIP international
        AccountEntryDialog *w = tab.internationalEntry();
        QVERIFY(w->isVisible());
        QCOMPARE(w->objectName(), QStringLiteral("TForm14"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Formulaire saisie RIP international"));
        // The agency box starts disabled in RIP international mode; the RIB mode below enables it.
        QVERIFY(!child<QLineEdit>(w, QStringLiteral("EditAgence"))->isEnabled());
        fillSimple(w);
        type(w, QStringLiteral("EditAdrBank1"), QStringLiteral("3 place du Port"));
        type(w, QStringLiteral("EditAdrBank2"), QStringLiteral("74000 ANNECY"));
        // These are the seven IBAN parts. The first one is typed with three extra letters to show
        // that the box stops at four characters.
        const QStringList iban{"FR76", "2004", "1010", "0501", "2345", "6R02", "043"};
        QVERIFY(!child<QPushButton>(w, QStringLiteral("BitBtn2"))->isEnabled());
        for (int i = 0; i < 7; ++i) type(w, QStringLiteral("EditIban%1").arg(i + 1), iban[i] + (i ? "" : "XYZ"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditIban1"))->text(), QStringLiteral("FR76")); // 4 at most
        // Save is still disabled here, with every IBAN box filled but no BIC typed yet.
        QVERIFY(!child<QPushButton>(w, QStringLiteral("BitBtn2"))->isEnabled());
        type(w, QStringLiteral("EditBic"), QStringLiteral("PSSTFRPPMON"));
        // Setting Occasionnel to Oui sends the account to ComptesOcas instead of Comptes.
        child<QComboBox>(w, QStringLiteral("ComboOccasionnel"))->setCurrentText(QStringLiteral("Oui"));
        QVERIFY(child<QPushButton>(w, QStringLiteral("BitBtn2"))->isEnabled());
        child<QPushButton>(w, QStringLiteral("BitBtn2"))->click();
        QVERIFY(!w->isVisible());

        Table &ocas = f.ws->comptesOcas();
        QCOMPARE(names(ocas), QStringList{QStringLiteral("MARTIN anne")});
        QCOMPARE(names(f.ws->comptes()), QStringList{QStringLiteral("DURAND Paul")});
        ocas.first();
        // first moves to the only row so that its fields can be read.
        QCOMPARE(ocas.integer(QStringLiteral("Numero")), 2);
        QStringList stored;
        // Each IBAN part lands unchanged in its own column, Iban1 to Iban7.
        for (int i = 1; i <= 7; ++i) stored << ocas.text(QStringLiteral("Iban%1").arg(i));
        QCOMPARE(stored, iban);
        QCOMPARE(ocas.text(QStringLiteral("Bic")), QStringLiteral("PSSTFRPPMON"));
        // The agency is stored empty, since its box was disabled in this mode.
        QCOMPARE(ocas.text(QStringLiteral("Agence")), QString());
        // RIB international: the agency box can be used.
        entryButton(tab, QStringLiteral("BitBtn3"))->click();
        // The same window object is reused; it switches its title and bank label to RIB
        // international mode.
        QCOMPARE(w->windowTitle(), QStringLiteral("Formulaire saisie RIB international"));
        QCOMPARE(child<QLabel>(w, QStringLiteral("LabelBanque2"))->text(), QStringLiteral("Domiciliation"));
        QVERIFY(child<QLineEdit>(w, QStringLiteral("EditAgence"))->isEnabled());
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditBic"))->text(), QStringLiteral("PSSTFRPPMON")); // kept
        // BitBtn1 closes the window; no stored row is checked after it.
        child<QPushButton>(w, QStringLiteral("BitBtn1"))->click();
        QVERIFY(!w->isVisible());
    }

    // Return in a box must not run "Annuler", which would empty every box just typed.
    void returnInABoxLosesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("simple") << "BitBtn81";
        QTest::newRow("international") << "BitBtn3";
    }
    // Both data rows fill the form, then send Return and keypad Enter from three different boxes.
    // The window must stay open and keep what was typed. Comptes must also stay empty, which shows
    // that no save ran either.
    void returnInABoxLosesNothing()
    {
        QFETCH(QString, button);
        Fixture f;
        AccountsTab tab(*f.ws);
        tab.show();
        entryButton(tab, button)->click();
        // The data row decides which of the tab's two entry windows the button opened.
        QWidget *w = button == QLatin1String("BitBtn81") ? static_cast<QWidget *>(tab.simpleEntry())
                                                        : static_cast<QWidget *>(tab.internationalEntry());
        // Waits until the window is on screen, so that setFocus and the key events reach it.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        fillSimple(w);
        for (const char *box : {"EditNom", "EditVille", "EditNumeroCompte"}) {
            QLineEdit *edit = child<QLineEdit>(w, QString::fromLatin1(box));
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClick(edit, Qt::Key_Enter);
        }
        QVERIFY(w->isVisible());
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditNom"))->text(), QStringLiteral("MARTIN"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("EditNumeroCompte"))->text(), QStringLiteral("0123456R020"));
        QCOMPARE(f.ws->comptes().recordCount(), 0);
    }

    // Tab walks the boxes in the order of the window: holder, bank, international, buttons.
    void tabOrderFollowsTheBoxes_data()
    {
        QTest::addColumn<bool>("international");
        QTest::newRow("simple") << false;
        QTest::newRow("international") << true;
    }
    void tabOrderFollowsTheBoxes()
    {
        QFETCH(bool, international);
        Fixture f;
        // The dialog is built directly on the workspace with the international flag, without going
        // through AccountsTab.
        AccountEntryDialog w(*f.ws, international);
        // The expected order is: holder boxes, the occasional choice, and the bank boxes.
        // International mode then adds the bank address, agency, IBAN parts and BIC. The two
        // buttons come last.
        QStringList expected{"ComboCivilite", "EditNom", "EditPrenom", "EditInitiales", "EditAdresse", "EditAdresse2",
                             "EditCodePostal", "EditVille", "ComboOccasionnel", "EditNumero", "EditBanque", "EditBanque2",
                             "EditEtablissement", "EditGuichet", "EditNumeroCompte", "EditCle"};
        if (international)
            expected << QStringList{"EditAdrBank1", "EditAdrBank2", "EditAgence", "EditIban1", "EditIban2", "EditIban3",
                                    "EditIban4", "EditIban5", "EditIban6", "EditIban7", "EditBic"};
        expected << QStringList{"BitBtn1", "BitBtn2"};
        QStringList got;
        // Walks the focus chain from the first expected widget, keeping only widgets that accept
        // Tab focus, so labels and group boxes are skipped.
        QWidget *start = child<QWidget>(&w, expected.first());
        QWidget *x = start;
        do {
            if (x->focusPolicy() & Qt::TabFocus) got << x->objectName();
            x = x->nextInFocusChain();
        } while (x != start && got.size() < 100);
        QCOMPARE(got, expected);
    }

    // Accounts are added through the entry windows only: the navigators offer no insertion.
    void navigatorsOfferTheNineButtons()
    {
        Fixture f;
        AccountsTab tab(*f.ws);
        // The tab must be shown, since isVisible is false for every widget of a hidden window.
        tab.show();
        // For both navigators only the visible tool buttons are collected, and the comparison is
        // order-sensitive. The expected list has no Insert button.
        for (const char *name : {"NavigatorComptes", "NavigatorComptesOcas"}) {
            QStringList shown;
            for (QToolButton *b : child<QWidget>(&tab, QString::fromLatin1(name))->findChildren<QToolButton *>())
                if (b->isVisible()) shown << b->objectName();
            QCOMPARE(shown, (QStringList{"First", "Prior", "Next", "Last", "Delete", "Edit", "Post", "Cancel", "Refresh"}));
        }
    }

    // The entry and change windows open modal, centred on the screen wherever the main window is.
    void windowsOpenModalInTheScreenCentre()
    {
        Fixture f;
        addAccount(f.ws->comptes(), 1, QStringLiteral("DURAND Paul"), 1);
        AccountsTab tab(*f.ws);
        // Puts a small tab at the screen's top-left corner, so a window centred on the tab would
        // miss the screen's centre.
        tab.setGeometry(0, 0, 700, 500);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        // The target is the centre of the available area of the screen showing the tab, not the
        // centre of the tab itself.
        const QPoint centre = tab.screen()->availableGeometry().center();
        // Checks that a window is open, modal and within 8 pixels (Manhattan distance) of that
        // centre. When it is not, the message prints both centres and the window's size.
        auto check = [&](QWidget *w) {
            QVERIFY(w->isVisible());
            QVERIFY(w->isModal());
            QVERIFY2((w->frameGeometry().center() - centre).manhattanLength() <= 8, // the frame may shift it a little
                     qPrintable(QStringLiteral("%1,%2 screen %3,%4 size %5x%6").arg(w->frameGeometry().center().x()).arg(w->frameGeometry().center().y()).arg(centre.x()).arg(centre.y()).arg(w->width()).arg(w->height())));
        };
        // click() must return with the window still open, so these windows are not run through a
        // blocking exec. reject closes each window before the next one opens.
        entryButton(tab, QStringLiteral("BitBtn1"))->click();
        check(tab.simpleEntry());
        tab.simpleEntry()->reject();
        entryButton(tab, QStringLiteral("BitBtn3"))->click();
        check(tab.internationalEntry());
        tab.internationalEntry()->reject();
        auto *grid = child<QTableView>(&tab, QStringLiteral("GridComptes"));
        // Clicking a cell of the first grid row opens the change window, the third window checked.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        check(tab.changeWindow());
        tab.changeWindow()->reject();
    }

    // Without a mouse: Return on a row of a grid opens the change window on it.
    void returnOnAGridRowOpensTheChangeWindow()
    {
        Fixture f;
        addAccount(f.ws->comptes(), 1, QStringLiteral("A"), 2);
        addAccount(f.ws->comptes(), 2, QStringLiteral("B"), 2);
        AccountsTab tab(*f.ws);
        tab.resize(900, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        auto *grid = child<QTableView>(&tab, QStringLiteral("GridComptes"));
        grid->setFocus();
        // Only the current index is set, with no click, so the Return key alone must open the
        // change window. Row 1 holds B.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(tab.changeWindow()->isVisible());
        QCOMPARE(child<QLineEdit>(tab.changeWindow(), QStringLiteral("DBEditNom"))->text(), QStringLiteral("B"));
    }

    void aRefusedAccountIsToldAndNothingChanges()
    {
        Fixture f;
        addAccount(f.ws->comptes(), 1, QStringLiteral("DURAND Paul"), 1);
        AccountsTab tab(*f.ws);
        tab.show();
        entryButton(tab, QStringLiteral("BitBtn1"))->click();
        AccountEntryDialog *w = tab.simpleEntry();
        fillSimple(w);
        // Number 1 already belongs to DURAND Paul, so the save is refused.
        type(w, QStringLiteral("EditNumero"), QStringLiteral("1")); // taken
        child<QPushButton>(w, QStringLiteral("BitBtn2"))->click();
        // The refused save still closes the window, and exactly one message is shown.
        QVERIFY(!w->isVisible());
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Les donnés ne sont pas remplies correctement."));
        QCOMPARE(names(f.ws->comptes()), QStringList{QStringLiteral("DURAND Paul")});
        // The table is left in Browse state, so no half-inserted row is pending after the refusal.
        QCOMPARE(f.ws->comptes().state(), Table::State::Browse);
    }

    void renumberButtonAndChangeWindow()
    {
        Fixture f;
        Table &comptes = f.ws->comptes();
        // Three accounts numbered 2, 5 and 9, each with a stale NbComptes of 9.
        addAccount(comptes, 2, QStringLiteral("A"), 9);
        addAccount(comptes, 5, QStringLiteral("B"), 9);
        addAccount(comptes, 9, QStringLiteral("C"), 9);
        AccountsTab tab(*f.ws);
        tab.resize(900, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        auto *renumber = child<QPushButton>(&tab, QStringLiteral("BoutonRenumeroter"));
        QCOMPARE(renumber->text(), QStringLiteral("  Renuméroter"));
        // Renumbering gives A, B and C the numbers 1, 2 and 3 in the order they had, and sets
        // NbComptes to the count, 3, on each row.
        renumber->click();
        QCOMPARE(comptes.query(QStringLiteral("SELECT Numero, NbComptes FROM Comptes ORDER BY Nom")),
                 (QList<QVariantList>{{1, 3}, {2, 3}, {3, 3}}));

        // A click on the second row opens the change window on it.
        auto *grid = child<QTableView>(&tab, QStringLiteral("GridComptes"));
        // The grid hides its last column, Agence, while the first column stays shown.
        QVERIFY(grid->horizontalHeader()->isSectionHidden(grid->model()->columnCount() - 1)); // Agence
        QVERIFY(!grid->isColumnHidden(0));
        const QRect cell = grid->visualRect(grid->model()->index(1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        AccountChangeDialog *change = tab.changeWindow();
        QVERIFY(change->isVisible());
        QCOMPARE(change->windowTitle(), QStringLiteral("Formulaire modification de compte"));
        auto *nom = child<QLineEdit>(change, QStringLiteral("DBEditNom"));
        QCOMPARE(nom->text(), QStringLiteral("B"));
        QCOMPARE(child<QLineEdit>(change, QStringLiteral("DBEditCle"))->text(), QStringLiteral("07"));
        // The Next navigator button of the change window moves it to the following record, C.
        child<QToolButton>(change, QStringLiteral("Next"))->click();
        QCOMPARE(nom->text(), QStringLiteral("C"));
        nom->clear();
        QTest::keyClicks(nom, QStringLiteral("C change"));
        // Number 0 is typed for C. Saving still renumbers, so C sorts first and becomes 1, while A
        // and B move to 2 and 3.
        type(change, QStringLiteral("DBEditNumero"), QStringLiteral("0")); // renumbered anyway
        child<QPushButton>(change, QStringLiteral("BitBtn1"))->click();
        QVERIFY(!change->isVisible());
        QCOMPARE(comptes.query(QStringLiteral("SELECT Nom, Numero, NbComptes FROM Comptes ORDER BY Numero")),
                 (QList<QVariantList>{{"C change", 1, 3}, {"A", 2, 3}, {"B", 3, 3}}));
        // No message is shown for this save.
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    void changeWindowOnAnOccasionalAccount()
    {
        Fixture f;
        addAccount(f.ws->comptes(), 4, QStringLiteral("A"), 1);
        // An occasional account numbered 7 sits next to a managed account numbered 4.
        addAccount(f.ws->comptesOcas(), 7, QStringLiteral("VOISIN Marc"), 7);
        AccountsTab tab(*f.ws);
        tab.resize(900, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        auto *grid = child<QTableView>(&tab, QStringLiteral("GridComptesOcas"));
        QCOMPARE(grid->toolTip(), QStringLiteral("Cliquez sur un compte pour le modifie"));
        // Clicking the occasional grid opens the same change window, this time on VOISIN Marc.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        AccountChangeDialog *change = tab.changeWindow();
        QVERIFY(change->isVisible());
        type(change, QStringLiteral("DBEditBic"), QStringLiteral("CMCIFRPP"));
        child<QPushButton>(change, QStringLiteral("BitBtn1"))->click();
        // The occasional row keeps its number 7 and gets the new BIC.
        QCOMPARE(f.ws->comptesOcas().query(QStringLiteral("SELECT Numero, Bic FROM ComptesOcas")),
                 (QList<QVariantList>{{7, "CMCIFRPP"}}));
        // The managed account goes from 4 to 1, so this save renumbers Comptes even though an
        // occasional account was edited.
        QCOMPARE(f.ws->comptes().query(QStringLiteral("SELECT Numero FROM Comptes")), (QList<QVariantList>{{1}}));
    }

    void bankPanelStoresOnlyOnSave()
    {
        Fixture f;
        // Removing the file makes loadDefaultBankDocument take the first-run path, which picks RIB
        // and writes the file.
        QFile::remove(f.dir.file(QStringLiteral("params/ribsav.txt")));
        loadDefaultBankDocument(*f.ws);
        BankDefaultPanel panel(*f.ws);
        QCOMPARE(panel.title(), QStringLiteral("Banque "));
        auto *rib = child<QRadioButton>(&panel, QStringLiteral("RadioButtonRib"));
        auto *rip = child<QRadioButton>(&panel, QStringLiteral("RadioButtonRip"));
        QVERIFY(rib->isChecked()); // first run without the file
        // Choosing RIP alone changes neither the workspace value nor the file.
        rip->click();
        QCOMPARE(f.ws->accounts.ribParDefaut, QStringLiteral("RIB"));
        QCOMPARE(f.dir.read(QStringLiteral("params/ribsav.txt")), QByteArray("RIB\r\n"));
        auto *save = child<QPushButton>(&panel, QStringLiteral("RbButton18"));
        QCOMPARE(save->toolTip(), QStringLiteral("Enregistre le RIB par défaut"));
        // Only the save button stores the choice, both in the workspace and in the file, with a
        // CRLF ending.
        save->click();
        QCOMPARE(f.ws->accounts.ribParDefaut, QStringLiteral("RIP"));
        QCOMPARE(f.dir.read(QStringLiteral("params/ribsav.txt")), QByteArray("RIP\r\n"));
        // A new panel built on the same workspace starts from the stored choice.
        BankDefaultPanel again(*f.ws);
        QVERIFY(child<QRadioButton>(&again, QStringLiteral("RadioButtonRip"))->isChecked());
    }

    void statementPanelsPrintTheChosenAccount()
    {
        Fixture f;
        addAccount(f.ws->comptes(), 1, QStringLiteral("DURAND Paul"), 1);
        addAccount(f.ws->comptesOcas(), 3, QStringLiteral("VOISIN Marc"), 3);
        addAccount(f.ws->comptesOcas(), 4, QStringLiteral("VOISIN Anne"), 3);
        StatementPanels panels(*f.ws);
        QCOMPARE(panels.tabText(0), QStringLiteral("RIB"));
        QCOMPARE(panels.tabText(1), QStringLiteral("RIP"));
        // panel() returns the panel for one statement kind. The RIP simple panel has one list of
        // managed accounts and one of occasional accounts.
        StatementPanel *rip = panels.panel(StatementKind::RipSimple);
        QCOMPARE(rip->title(), QStringLiteral("Impression des RIP simples"));
        auto *print = child<QPushButton>(rip, QStringLiteral("BitBtn6"));
        auto *managed = child<QComboBox>(rip, QStringLiteral("DBLookupComboBox1"));
        auto *occasional = child<QComboBox>(rip, QStringLiteral("DBLookupComboBox2"));
        // Print stays disabled while neither list has a choice.
        QVERIFY(!print->isEnabled());
        QCOMPARE(managed->currentIndex(), -1);

        // Emitting activated stands for the user picking the first entry, without opening the
        // popup.
        emit managed->activated(0);
        QCOMPARE(managed->currentText(), QStringLiteral("DURAND Paul"));
        QVERIFY(print->isEnabled());
        const int anne = occasional->findText(QStringLiteral("VOISIN Anne"));
        // Picking in the occasional list clears the managed one, so only one account is printed.
        emit occasional->activated(anne);
        QCOMPARE(managed->currentIndex(), -1); // the other list is emptied
        QCOMPARE(occasional->currentText(), QStringLiteral("VOISIN Anne"));
        print->click();
        // The fake printer records each file produced. The pdftotext tool must be installed, since
        // it reads the PDF back as text.
        QCOMPARE(f.fakes.printer.outputs.size(), 1);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {f.fakes.printer.outputs.first(), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // The PDF must hold the chosen name and the account number that every fixture account
        // shares.
        QVERIFY2(text.contains(QStringLiteral("VOISIN Anne")) && text.contains(QStringLiteral("12345678921")), qPrintable(text));

        // Rows of the table are read again (a new account): the list still shows the choice.
        addAccount(f.ws->comptesOcas(), 1, QStringLiteral("ALBERT Léa"), 3);
        // The test checks the chosen text rather than the index, since the new row may shift
        // positions in the list.
        QCOMPARE(occasional->currentText(), QStringLiteral("VOISIN Anne"));

        // A panel whose layout is missing tells it.
        QFile::remove(f.dir.file(QStringLiteral("project2.rav")));
        // The RIP international panel needs project2.rav. With that file gone, printing adds no
        // output and a message names the missing file.
        StatementPanel *ripInt = panels.panel(StatementKind::RipInternational);
        emit child<QComboBox>(ripInt, QStringLiteral("DBLookupComboBox7"))->activated(0);
        child<QPushButton>(ripInt, QStringLiteral("BitBtn82"))->click();
        // outputs still holds only the one earlier file.
        QCOMPARE(f.fakes.printer.outputs.size(), 1);
        QVERIFY(f.fakes.dialogs.last().text.startsWith(QStringLiteral("Le fichier de présentation du relevé « project2.rav » est introuvable")));
    }
};

KERBO_TEST(TestAccountsUi)
#include "tst_accounts_ui.moc"
