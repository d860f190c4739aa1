/*
 * Tests the account logic without driving widgets: AccountEntry is filled box by box through
 * setText, and the tests read back the normalised text, the derived initials and key, whether
 * saving is enabled, and the rows that a save writes. The free functions displayedAccountNumber,
 * proposedNumber, renumberAccounts and storeAccountChange are called directly. Each test makes its
 * own Fixture, so no table contents carry over from one test to the next. Messages that would be
 * shown to the user are recorded in fakes.dialogs, whose log the tests inspect. Table contents are
 * read back in rowid order, so the expected lists do not depend on the table's active index or
 * current row.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "accounts/AccountEntry.h"
#include "accounts/Accounts.h"
#include "workspace/Workspace.h"
#include "common/Doubles.h"
#include "store/Schemas.h"

#include <QSignalSpy>
#include <QTest>
#include <limits>
#include <memory>

using namespace kerbo;
using Box = AccountEntry::Box;

namespace {

// Creates the tables and params folders, builds a Workspace over them with fake services, and then
// creates and opens both account tables, creating each table before opening it. Unlike
// AccountsFixture, it does not seed the delivered data.
struct Fixture {
    Fixture()
    {
        dir.mkdir(QStringLiteral("tables"));
        dir.mkdir(QStringLiteral("params"));
        ws = std::make_unique<Workspace>(dir.path(), fakes.services());
        for (Table *t : {&ws->comptes(), &ws->comptesOcas()}) {
            t->create();
            t->open();
        }
    }
    test::TempWorkDir dir;
    FakeServices fakes;
    std::unique_ptr<Workspace> ws;
};

// Appends and posts one row that fills only Numero, Nom and NbComptes. The default empty QVariant
// stores a null NbComptes, which numberProposedFromTheCurrentRow relies on.
void addAccount(Table &t, const QVariant &numero, const QString &nom, const QVariant &nbComptes = QVariant())
{
    t.append();
    t.setValue(QStringLiteral("Numero"), numero);
    t.setValue(QStringLiteral("Nom"), nom);
    t.setValue(QStringLiteral("NbComptes"), nbComptes);
    t.post();
}

QList<QVariantList> rows(Table &t, const QStringList &fields)
{
    QList<QVariantList> out;
    // With the fields Nom, Numero and NbComptes this gives "SELECT Nom,Numero,NbComptes FROM
    // <table> ORDER BY rowid". The query reads the stored rows directly, without moving the
    // table's cursor or index.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(fields.join(','), t.name());
    for (const QVariantList &r : t.query(sql)) out << r;
    return out;
}

// Name, number and account count are the three fields that every numbering check compares.
QList<QVariantList> numbers(Table &t)
{
    return rows(t, {QStringLiteral("Nom"), QStringLiteral("Numero"), QStringLiteral("NbComptes")});
}

// The boxes a user fills for Anne Martin, in the order of the window.
void typeMartin(AccountEntry &e)
{
    // Surname, first name, town and account number are typed in lower case so the tests can see
    // which boxes convert their text to capitals.
    e.setText(Box::Civility, QStringLiteral("Mme"));
    e.setText(Box::Surname, QStringLiteral("martin"));
    e.setText(Box::FirstName, QStringLiteral("anne"));
    e.setText(Box::Address1, QStringLiteral("12 rue des Lilas"));
    e.setText(Box::Address2, QStringLiteral("Bât. B"));
    e.setText(Box::Postcode, QStringLiteral("75011"));
    e.setText(Box::Town, QStringLiteral("paris"));
    e.setText(Box::Bank, QStringLiteral("Banque du Lac"));
    e.setText(Box::BankPlace, QStringLiteral("Annecy"));
    e.setText(Box::BankCode, QStringLiteral("20041"));
    e.setText(Box::BranchCode, QStringLiteral("01005"));
    e.setText(Box::AccountNumber, QStringLiteral("0123456r020"));
    // A simple window has no international boxes, so filling stops here.
    if (!e.international()) return;
    e.setText(Box::BankAddress1, QStringLiteral("3 place du Port"));
    e.setText(Box::BankAddress2, QStringLiteral("74000 ANNECY"));
    e.setText(Box::Branch, QStringLiteral("Annecy Centre"));
    const QStringList iban{"FR76", "2004", "1010", "0501", "2345", "6R02", "043"};
    // Box(Box::Iban1 + i) steps through the seven IBAN boxes, which relies on Iban1 to Iban7 being
    // consecutive enumerators.
    for (int i = 0; i < 7; ++i) e.setText(Box(Box::Iban1 + i), iban[i]);
    e.setText(Box::Bic, QStringLiteral("PSSTFRPPXXX"));
}

} // namespace

class TestAccounts : public QObject {
    Q_OBJECT

private slots:
    void numSpe_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("numSpe");
        // The rows show the display format. Characters 2 to 8 of the number are split into groups
        // of 1, 3, 2 and 1, joined by two spaces. For example, "0123456R020" gives "1", "234",
        // "56", "R". A short number leaves its missing groups empty but keeps the separators, and
        // an empty number gives six spaces.
        QTest::newRow("example") << "01234567A20" << "1  234  56  7";
        QTest::newRow("postal") << "0123456R020" << "1  234  56  R";
        QTest::newRow("short") << "0123" << "1  23    ";
        QTest::newRow("empty") << "" << "      ";
    }
    void numSpe()
    {
        QFETCH(QString, numero);
        QFETCH(QString, numSpe);
        QCOMPARE(displayedAccountNumber(numero), numSpe);
    }

    void typingFormsCapitalsInitialsAndKey()
    {
        Fixture f;
        AccountEntry e(*f.ws, false);
        QSignalSpy changed(&e, &AccountEntry::boxChanged);
        // The surname is stored in capitals while the first name keeps its case, and initials stay
        // empty until both are filled.
        e.setText(Box::Surname, QStringLiteral("martin"));
        QCOMPARE(e.text(Box::Surname), QStringLiteral("MARTIN"));
        QCOMPARE(e.text(Box::Initials), QString()); // no first name yet
        e.setText(Box::FirstName, QStringLiteral("anne"));
        QCOMPARE(e.text(Box::FirstName), QStringLiteral("anne"));
        // The initials are the first letter of the surname followed by the first letter of the
        // first name, "MARTIN" and "anne" giving "MA". The derived value is also announced through
        // boxChanged as a (box, text) pair.
        QCOMPARE(e.text(Box::Initials), QStringLiteral("MA"));
        QVERIFY(changed.contains(QVariantList{QVariant::fromValue(Box::Initials), QStringLiteral("MA")}));
        // A user may overwrite the initials; the typed value is converted to capitals, and
        // clearing the first name empties them again.
        e.setText(Box::Initials, QStringLiteral("mab"));
        QCOMPARE(e.text(Box::Initials), QStringLiteral("MAB"));
        e.setText(Box::FirstName, QString());
        QCOMPARE(e.text(Box::Initials), QString());

        // The postcode box keeps only its first five characters, so "750110" becomes "75011".
        e.setText(Box::Postcode, QStringLiteral("750110"));
        QCOMPARE(e.text(Box::Postcode), QStringLiteral("75011"));
        e.setText(Box::Bank, QStringLiteral("Crédit du Nord"));
        QCOMPARE(e.text(Box::Bank), QStringLiteral("Crédit du Nord")); // names keep their case

        // The key follows every change of its three boxes; letters reach it as capitals.
        e.setText(Box::BankCode, QStringLiteral("20041"));
        e.setText(Box::BranchCode, QStringLiteral("01005"));
        // The key stays empty until the bank code, branch code and account number are all filled.
        QCOMPARE(e.text(Box::Key), QString());
        e.setText(Box::AccountNumber, QStringLiteral("0123456r020"));
        QCOMPARE(e.text(Box::AccountNumber), QStringLiteral("0123456R020"));
        // With bank code 20041, branch code 01005 and account number 0123456R020 the expected key
        // is "43". A ten-character number gives no key, and a twelve-character number is cut to
        // eleven and gives the same key again.
        QCOMPARE(e.text(Box::Key), QStringLiteral("43"));
        e.setText(Box::AccountNumber, QStringLiteral("0123456R02"));
        QCOMPARE(e.text(Box::Key), QString());
        e.setText(Box::AccountNumber, QStringLiteral("0123456R0201")); // cut to 11
        QCOMPARE(e.text(Box::Key), QStringLiteral("43"));
        // A letter in the branch code also leaves the key empty.
        e.setText(Box::BranchCode, QStringLiteral("01x05"));
        QCOMPARE(e.text(Box::Key), QString());
    }

    void validerIsEnabledOnceEveryRequiredBoxIsFilled_data()
    {
        QTest::addColumn<bool>("international");
        QTest::newRow("simple") << false;
        QTest::newRow("international") << true;
    }
    void validerIsEnabledOnceEveryRequiredBoxIsFilled()
    {
        QFETCH(bool, international);
        Fixture f;
        AccountEntry e(*f.ws, international);
        e.show();
        // A freshly shown window with nothing typed cannot be saved.
        QVERIFY(!e.saveEnabled());
        typeMartin(e);
        QVERIFY(e.saveEnabled());
        // Emptying a required box afterwards leaves it enabled...
        e.setText(Box::Surname, QString());
        QVERIFY(e.saveEnabled());
        // ...until the window is shown again.
        e.show();
        QVERIFY(!e.saveEnabled());
        e.setText(Box::Surname, QStringLiteral("MARTIN"));
        QVERIFY(e.saveEnabled());

        // The last required box decides, whichever it is; optional boxes never count.
        const QList<Box> required = international
            ? QList<Box>{Box::Surname, Box::FirstName, Box::Address1, Box::Postcode, Box::Town, Box::Bank,
                         Box::BankCode, Box::BranchCode, Box::AccountNumber, Box::BankAddress1, Box::BankAddress2,
                         Box::Iban1, Box::Iban4, Box::Iban7, Box::Bic}
            : QList<Box>{Box::Surname, Box::FirstName, Box::Address1, Box::Postcode, Box::Town, Box::Bank,
                         Box::BankCode, Box::BranchCode, Box::AccountNumber};
        // For each required box in turn, a fresh window is filled and shown again, which resets
        // the enabled state. The required box and every optional box are then emptied, so only the
        // required box can decide. Saving must stay disabled until that box receives any text,
        // here "1".
        for (Box missing : required) {
            AccountEntry other(*f.ws, international);
            other.show();
            typeMartin(other);
            other.show();
            other.setText(missing, QString());
            for (Box optional : {Box::Address2, Box::BankPlace, Box::Initials, Box::Key, Box::Branch, Box::Number})
                other.setText(optional, QString());
            // The failure message is the numeric value of the Box, which identifies the failing
            // box.
            QVERIFY2(!other.saveEnabled(), qPrintable(QString::number(missing)));
            other.setText(missing, QStringLiteral("1"));
            QVERIFY(other.saveEnabled());
        }
    }

    // The columns give the window caption, the branch box caption, whether the agency box is
    // enabled, and what the bank name box holds after the window is cleared following a save.
    void eachWindowStoresItsAccount_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("branchCaption");
        QTest::addColumn<bool>("agency");
        QTest::addColumn<QString>("bankAfter"); // bank name box once the window is cleared
        QTest::newRow("RIP simple") << int(EntryVariant::RipSimple) << "Formulaire saisie RIP simple"
                                    << "Centre CCP ou ville" << false << "LA POSTE";
        QTest::newRow("RIB simple") << int(EntryVariant::RibSimple) << "Formulaire saisie RIB simple"
                                    << "Domiciliation" << true << "";
        QTest::newRow("RIP international") << int(EntryVariant::RipInternational) << "Formulaire saisie RIP international"
                                           << "Centre CCP ou ville" << false << "LA POSTE";
        QTest::newRow("RIB international") << int(EntryVariant::RibInternational) << "Formulaire saisie RIB international"
                                           << "Domiciliation" << true << "";
    }
    void eachWindowStoresItsAccount()
    {
        QFETCH(int, variant);
        QFETCH(QString, caption);
        QFETCH(QString, branchCaption);
        QFETCH(bool, agency);
        QFETCH(QString, bankAfter);
        const auto v = EntryVariant(variant);
        const bool international = v == EntryVariant::RipInternational || v == EntryVariant::RibInternational;
        Fixture f;
        Table &comptes = f.ws->comptes();
        // One existing account with NbComptes 1 makes the proposed number "2", which is NbComptes
        // plus one.
        addAccount(comptes, 1, QStringLiteral("DURAND Paul"), 1);
        AccountEntry e(*f.ws, international);
        // prepare sets the caption, the branch caption and the agency state; show then proposes
        // the number.
        e.prepare(v);
        QCOMPARE(e.caption(), caption);
        QCOMPARE(e.branchCaption(), branchCaption);
        QCOMPARE(e.agencyEnabled(), agency);
        e.show();
        QCOMPARE(e.text(Box::Number), QStringLiteral("2"));
        typeMartin(e);
        QVERIFY(e.save());
        // A successful save records no dialog.
        QVERIFY(f.fakes.dialogs.log().isEmpty());

        QCOMPARE(comptes.recordCount(), 2);
        // The stored name is the surname in capitals, a space, and the first name as typed; the
        // row can be found by that value.
        QVERIFY(comptes.locate(QStringLiteral("Nom"), QStringLiteral("MARTIN anne")));
        QCOMPARE(comptes.integer(QStringLiteral("Numero")), 2);
        // The new row's NbComptes is 2, which matches the two rows now in the table.
        QCOMPARE(comptes.integer(QStringLiteral("NbComptes")), 2);
        // Civility is stored in capitals even though the box held "Mme".
        QCOMPARE(comptes.text(QStringLiteral("Mr")), QStringLiteral("MME"));
        QCOMPARE(comptes.text(QStringLiteral("Initiales")), QStringLiteral("MA"));
        QCOMPARE(comptes.text(QStringLiteral("Adresse1")), QStringLiteral("12 rue des Lilas"));
        QCOMPARE(comptes.text(QStringLiteral("Adresse2")), QStringLiteral("Bât. B"));
        // Ville joins the postcode and the town in capitals, giving "75011 PARIS".
        QCOMPARE(comptes.text(QStringLiteral("Ville")), QStringLiteral("75011 PARIS"));
        QCOMPARE(comptes.text(QStringLiteral("Banque")), QStringLiteral("Banque du Lac"));
        QCOMPARE(comptes.text(QStringLiteral("Banque2")), QStringLiteral("Annecy"));
        QCOMPARE(comptes.text(QStringLiteral("Etablissement")), QStringLiteral("20041"));
        QCOMPARE(comptes.text(QStringLiteral("Guichet")), QStringLiteral("01005"));
        QCOMPARE(comptes.text(QStringLiteral("NumeroCompte")), QStringLiteral("0123456R020"));
        QCOMPARE(comptes.text(QStringLiteral("Cle")), QStringLiteral("43"));
        // NumSpe holds the displayedAccountNumber form of the stored account number.
        QCOMPARE(comptes.text(QStringLiteral("NumSpe")), QStringLiteral("1  234  56  R"));
        QStringList iban;
        for (int i = 1; i <= 7; ++i) iban << comptes.text(QStringLiteral("Iban%1").arg(i));
        // Only the international windows store the IBAN, the BIC and the bank address; a simple
        // window leaves all seven IBAN fields and the BIC empty.
        if (international) {
            QCOMPARE(iban, (QStringList{"FR76", "2004", "1010", "0501", "2345", "6R02", "043"}));
            QCOMPARE(comptes.text(QStringLiteral("Bic")), QStringLiteral("PSSTFRPPXXX"));
            QCOMPARE(comptes.text(QStringLiteral("AdrBank1")), QStringLiteral("3 place du Port"));
            QCOMPARE(comptes.text(QStringLiteral("AdrBank2")), QStringLiteral("74000 ANNECY"));
            QCOMPARE(comptes.text(QStringLiteral("Agence")), QStringLiteral("Annecy Centre"));
        } else {
            QCOMPARE(iban.join(QString()), QString());
            QCOMPARE(comptes.text(QStringLiteral("Bic")), QString());
        }

        // Cleared for the next account; the international boxes keep their contents.
        QCOMPARE(e.text(Box::Civility), QStringLiteral("M."));
        // After a save, civility returns to "M." and the occasional flag returns to "Non". The
        // listed boxes are emptied, the bank name takes the variant's value, and the international
        // boxes keep what was typed.
        QCOMPARE(e.text(Box::Occasional), QStringLiteral("Non"));
        for (Box b : {Box::Surname, Box::FirstName, Box::Initials, Box::Address1, Box::Address2, Box::Postcode, Box::Town,
                      Box::Number, Box::BankPlace, Box::BankCode, Box::BranchCode, Box::AccountNumber, Box::Key})
            QCOMPARE(e.text(b), QString());
        QCOMPARE(e.text(Box::Bank), bankAfter);
        QCOMPARE(e.text(Box::Bic), international ? QStringLiteral("PSSTFRPPXXX") : QString());
        QCOMPARE(e.text(Box::Iban1), international ? QStringLiteral("FR76") : QString());
    }

    void occasionalAccountsGoApartAndKeepTheirNumbers()
    {
        Fixture f;
        Table &comptes = f.ws->comptes(), &ocas = f.ws->comptesOcas();
        addAccount(comptes, 2, QStringLiteral("DURAND Paul"), 2);
        addAccount(comptes, 5, QStringLiteral("DURAND Lise"), 2);
        addAccount(ocas, 9, QStringLiteral("VOISIN Marc"), 9);
        // The current row is the account with NbComptes 2, so the proposed number is 3 even though
        // the largest existing number is 5.
        comptes.first();
        AccountEntry e(*f.ws, false);
        e.prepare(EntryVariant::RibSimple);
        e.show();
        QCOMPARE(e.text(Box::Number), QStringLiteral("3")); // from the managed table's current row
        typeMartin(e);
        // "Oui" sends the new row to the occasional table; the managed rows are left untouched.
        e.setText(Box::Occasional, QStringLiteral("Oui"));
        QVERIFY(e.save());
        QCOMPARE(numbers(comptes), (QList<QVariantList>{{"DURAND Paul", 2, 2}, {"DURAND Lise", 5, 2}}));
        // The occasional row is appended after the existing one and keeps the proposed number 3,
        // with NbComptes also 3.
        QCOMPARE(numbers(ocas), (QList<QVariantList>{{"VOISIN Marc", 9, 9}, {"MARTIN anne", 3, 3}}));
    }

    void aRefusedRowLeavesTheTableAsItWas_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("occasional");
        // Numbers 5 and 7 are already used in the managed and occasional tables respectively; the
        // other two rows give a non-numeric number and no number at all.
        QTest::newRow("number taken") << "5" << false;
        QTest::newRow("number taken, occasional") << "7" << true;
        QTest::newRow("not a number") << "5b" << false;
        QTest::newRow("no number") << "" << true;
    }
    void aRefusedRowLeavesTheTableAsItWas()
    {
        QFETCH(QString, numero);
        QFETCH(bool, occasional);
        Fixture f;
        Table &comptes = f.ws->comptes(), &ocas = f.ws->comptesOcas();
        addAccount(comptes, 5, QStringLiteral("DURAND Paul"), 1);
        addAccount(ocas, 7, QStringLiteral("VOISIN Marc"), 7);
        const auto before = numbers(comptes), beforeOcas = numbers(ocas);
        AccountEntry e(*f.ws, false);
        e.show();
        typeMartin(e);
        e.setText(Box::Number, numero);
        if (occasional) e.setText(Box::Occasional, QStringLiteral("Oui"));
        // A refused save shows exactly one warning and leaves both tables' rows unchanged. The
        // target table is returned to Browse and the typed boxes are kept.
        QVERIFY(!e.save());
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Les donnés ne sont pas remplies correctement."));
        QCOMPARE(numbers(comptes), before);
        QCOMPARE(numbers(ocas), beforeOcas);
        QCOMPARE((occasional ? ocas : comptes).state(), Table::State::Browse);
        QCOMPARE(e.text(Box::Surname), QStringLiteral("MARTIN")); // nothing typed is lost
    }

    void aPendingChangeOfAnotherRowIsNeverDropped()
    {
        Fixture f;
        Table &comptes = f.ws->comptes();
        addAccount(comptes, 1, QStringLiteral("DURAND Paul"), 2);
        addAccount(comptes, 2, QStringLiteral("DURAND Lise"), 2);
        // The current row is the last one appended, which has number 2; setting its Numero to 1
        // duplicates the other row's number, so the pending change cannot be posted.
        comptes.edit(); // the change window left a change the table will refuse
        comptes.setValue(QStringLiteral("Numero"), 1);
        AccountEntry e(*f.ws, false);
        typeMartin(e);
        e.setText(Box::Number, QStringLiteral("3"));
        // The save fails with a message containing "existe déjà". The pending edit is still in
        // place with Numero 1, and no row was added.
        QVERIFY(!e.save());
        QVERIFY(f.fakes.dialogs.last().text.contains(QStringLiteral("existe déjà")));
        QCOMPARE(comptes.state(), Table::State::Edit);
        QCOMPARE(comptes.integer(QStringLiteral("Numero")), 1);
        QCOMPARE(comptes.recordCount(), 2);
        QCOMPARE(e.text(Box::Surname), QStringLiteral("MARTIN"));
        // Discards the pending edit, returning the table to Browse.
        comptes.cancel();
    }

    void aTableWithoutTheInternationalFieldsRefusesTheInternationalAccount()
    {
        test::TempWorkDir dir;
        dir.mkdir(QStringLiteral("tables"));
        TableSchema old = schemas::comptes();
        old.fields = old.fields.mid(0, 15); // up to NumSpe, as tables of older versions
        // The table file is created with the shortened schema before the Workspace opens it, so
        // the account table lacks the international fields.
        Table(old, dir.path()).create();
        FakeServices fakes;
        Workspace ws(dir.path(), fakes.services());
        ws.comptes().open();
        AccountEntry e(ws, true);
        e.show();
        QCOMPARE(e.text(Box::Number), QStringLiteral("1")); // empty table: the first account
        typeMartin(e);
        e.setText(Box::Number, QStringLiteral("1"));
        // The international save is refused with the kRefused message and writes no row.
        QVERIFY(!e.save());
        QVERIFY(fakes.dialogs.shown(AccountEntry::kRefused));
        QCOMPARE(ws.comptes().recordCount(), 0);
        // The simple window stores into the same table.
        AccountEntry simple(ws, false);
        typeMartin(simple);
        simple.setText(Box::Number, QStringLiteral("1"));
        // A simple window over the same shortened table can still save its account.
        QVERIFY(simple.save());
        QCOMPARE(ws.comptes().recordCount(), 1);
    }

    void cancelling()
    {
        Fixture f;
        AccountEntry simple(*f.ws, false), international(*f.ws, true);
        simple.prepare(EntryVariant::RipSimple);
        international.prepare(EntryVariant::RibInternational);
        typeMartin(simple);
        typeMartin(international);
        // Cancelling clears a simple window, and its bank name box returns to the RIP variant's
        // value. Cancelling an international window keeps everything typed, and neither window
        // stores a row.
        simple.cancel();
        QCOMPARE(simple.text(Box::Surname), QString());
        QCOMPARE(simple.text(Box::Bank), QStringLiteral("LA POSTE"));
        international.cancel();
        QCOMPARE(international.text(Box::Surname), QStringLiteral("MARTIN"));
        QCOMPARE(international.text(Box::Bank), QStringLiteral("Banque du Lac"));
        QCOMPARE(f.ws->comptes().recordCount(), 0);
    }

    void theSampleAccountGoesWhenAnyWindowOpens_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("proposed");
        // "Nouveau RIP simple" proposes from the last row, the others from the current one.
        QTest::newRow("RIP simple") << int(EntryVariant::RipSimple) << "8";
        QTest::newRow("RIB simple") << int(EntryVariant::RibSimple) << "4";
        QTest::newRow("RIP international") << int(EntryVariant::RipInternational) << "4";
        QTest::newRow("RIB international") << int(EntryVariant::RibInternational) << "4";
    }
    void theSampleAccountGoesWhenAnyWindowOpens()
    {
        QFETCH(int, variant);
        QFETCH(QString, proposed);
        Fixture f;
        Table &comptes = f.ws->comptes();
        addAccount(comptes, 1, QStringLiteral("exemple COMPTE"), 3);
        addAccount(comptes, 2, QStringLiteral("DURAND Paul"), 3);
        addAccount(comptes, 3, QStringLiteral("DURAND Lise"), 7);
        // Making the sample account's row current shows that it is deleted even while it is the
        // current row.
        comptes.first();
        AccountEntry e(*f.ws, false);
        e.prepare(EntryVariant(variant));
        e.show();
        // Opening the window removed the row named "exemple COMPTE" and left the other rows
        // unchanged.
        e.cancel();
        QCOMPARE(numbers(comptes), (QList<QVariantList>{{"DURAND Paul", 2, 3}, {"DURAND Lise", 3, 7}}));
        e.prepare(EntryVariant(variant)); // nothing more to delete
        e.show();
        // After the deletion, the RIP simple window proposes from the last row (NbComptes 7 gives
        // "8"). The other windows propose from the current row (NbComptes 3 gives "4").
        QCOMPARE(e.text(Box::Number), proposed);
        QCOMPARE(comptes.recordCount(), 2);
    }

    void numberProposedFromTheCurrentRow()
    {
        Fixture f;
        Table &comptes = f.ws->comptes();
        QCOMPARE(proposedNumber(comptes), QStringLiteral("1")); // empty table: the first account
        addAccount(comptes, 1, QStringLiteral("DURAND Paul"));
        QCOMPARE(proposedNumber(comptes), QString()); // no NbComptes
        // Once the row has an NbComptes of 3, the proposal becomes 3 plus one, "4".
        comptes.edit();
        comptes.setValue(QStringLiteral("NbComptes"), 3);
        comptes.post();
        QCOMPARE(proposedNumber(comptes), QStringLiteral("4"));
        comptes.close();
        QCOMPARE(proposedNumber(comptes), QStringLiteral("1")); // cannot be read
    }

    void renumbering_data()
    {
        QTest::addColumn<QVariantList>("before");
        // The rows cover gaps, numbers already in order, zero and negative numbers, a null number,
        // numbers next to the int limit, and a single account.
        QTest::newRow("gaps") << QVariantList{2, 5, 9};
        QTest::newRow("already in order") << QVariantList{1, 2, 3};
        QTest::newRow("zero and negative") << QVariantList{-4, 0, 1, 2};
        QTest::newRow("no number") << QVariantList{QVariant(), 1, 2};
        QTest::newRow("largest numbers") << QVariantList{1, std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()};
        QTest::newRow("one account") << QVariantList{7};
    }
    void renumbering()
    {
        QFETCH(QVariantList, before);
        Fixture f;
        Table &comptes = f.ws->comptes(), &ocas = f.ws->comptesOcas();
        // Entered in reverse so that key order differs from entry order.
        for (int i = int(before.size()) - 1; i >= 0; --i)
            addAccount(comptes, before[i], QStringLiteral("Compte %1").arg(i), 99);
        addAccount(ocas, 9, QStringLiteral("VOISIN Marc"), 9);
        addAccount(ocas, 4, QStringLiteral("VOISIN Anne"), 9);
        // Accounts are renumbered 1 to n in ascending order of their old numbers, and every row
        // gets NbComptes n. For example, 2, 5 and 9 become 1, 2 and 3 with NbComptes 3. A null
        // number sorts first, and the largest values become 2 and 3. The occasional table is not
        // touched.
        renumberAccounts(comptes);
        const int n = int(before.size());
        QList<QVariantList> expected;
        for (int i = 0; i < n; ++i) expected << QVariantList{QStringLiteral("Compte %1").arg(i), i + 1, n};
        QList<QVariantList> got;
        // Walking from first() to eof() follows the table's current order, which after renumbering
        // matches the original order of the data row.
        for (comptes.first(); !comptes.eof(); comptes.next())
            got << QVariantList{comptes.text(QStringLiteral("Nom")), comptes.integer(QStringLiteral("Numero")),
                                comptes.integer(QStringLiteral("NbComptes"))};
        QCOMPARE(got, expected);
        QCOMPARE(numbers(ocas), (QList<QVariantList>{{"VOISIN Marc", 9, 9}, {"VOISIN Anne", 4, 9}}));
    }

    void renumberingStoresThePendingChangeAndKeepsTheView()
    {
        Fixture f;
        Table &comptes = f.ws->comptes();
        addAccount(comptes, 9, QStringLiteral("C"));
        addAccount(comptes, 5, QStringLiteral("B"));
        addAccount(comptes, 2, QStringLiteral("A"));
        comptes.setIndexName(QStringLiteral("idxNumero")); // descending
        QVERIFY(comptes.locate(QStringLiteral("Nom"), QStringLiteral("B")));
        comptes.edit();
        comptes.setValue(QStringLiteral("Nom"), QStringLiteral("B changé"));
        // B is still being edited; renumbering first posts its new name, then numbers the rows 1
        // to 3 by ascending old number. The table ends in Browse and keeps its descending index.
        renumberAccounts(comptes);
        QCOMPARE(comptes.state(), Table::State::Browse);
        QCOMPARE(comptes.indexName(), QStringLiteral("idxNumero"));
        // The list is in rowid order, C, B, A, which is the reverse of their new numbers.
        QCOMPARE(numbers(comptes), (QList<QVariantList>{{"C", 3, 3}, {"B changé", 2, 3}, {"A", 1, 3}}));
        comptes.first();
        QCOMPARE(comptes.text(QStringLiteral("Nom")), QStringLiteral("C")); // still descending
    }

    void validatingAChangeStoresItAndRenumbers()
    {
        Fixture f;
        Table &comptes = f.ws->comptes(), &ocas = f.ws->comptesOcas();
        addAccount(comptes, 4, QStringLiteral("DURAND Paul"), 1);
        addAccount(comptes, 8, QStringLiteral("DURAND Lise"), 1);
        addAccount(ocas, 9, QStringLiteral("VOISIN Marc"), 9);
        ocas.edit();
        ocas.setValue(QStringLiteral("Nom"), QStringLiteral("VOISIN Marcel"));
        // The edit on the occasional table is posted and that row keeps its number. The managed
        // table is renumbered, 4 and 8 becoming 1 and 2 with NbComptes 2.
        storeAccountChange(ocas, comptes);
        QCOMPARE(ocas.state(), Table::State::Browse);
        QCOMPARE(numbers(ocas), (QList<QVariantList>{{"VOISIN Marcel", 9, 9}}));
        QCOMPARE(numbers(comptes), (QList<QVariantList>{{"DURAND Paul", 1, 2}, {"DURAND Lise", 2, 2}}));
    }

    // The number is the key: a change window whose "Numéro" was emptied stores nothing and
    // keeps the change for the user to complete.
    void aChangeWithoutNumberIsRefused_data()
    {
        QTest::addColumn<bool>("occasional");
        QTest::newRow("managed") << false;
        QTest::newRow("occasional") << true;
    }
    void aChangeWithoutNumberIsRefused()
    {
        QFETCH(bool, occasional);
        Fixture f;
        Table &comptes = f.ws->comptes(), &ocas = f.ws->comptesOcas();
        addAccount(comptes, 4, QStringLiteral("DURAND Paul"), 1);
        addAccount(ocas, 9, QStringLiteral("VOISIN Marc"), 9);
        Table &edited = occasional ? ocas : comptes;
        edited.edit();
        edited.setValue(QStringLiteral("Nom"), QStringLiteral("NOUVEAU Nom"));
        edited.setValue(QStringLiteral("Numero"), QString());
        // An empty Numero makes storeAccountChange throw StoreError. The edited table stays in
        // Edit with the new name, and neither table's stored rows change.
        QVERIFY_THROWS_EXCEPTION(StoreError, storeAccountChange(edited, comptes));
        QCOMPARE(edited.state(), Table::State::Edit);
        QCOMPARE(edited.text(QStringLiteral("Nom")), QStringLiteral("NOUVEAU Nom"));
        QCOMPARE(numbers(comptes), (QList<QVariantList>{{"DURAND Paul", 4, 1}}));
        QCOMPARE(numbers(ocas), (QList<QVariantList>{{"VOISIN Marc", 9, 9}}));
        // Once a number is supplied, the same call stores the change and the table returns to
        // Browse.
        edited.setValue(QStringLiteral("Numero"), 3);
        storeAccountChange(edited, comptes);
        QCOMPARE(edited.state(), Table::State::Browse);
        QCOMPARE(numbers(edited).first().first(), QVariant("NOUVEAU Nom"));
    }

    void aNewManagedAccountBecomesTheLastRow()
    {
        Fixture f;
        Table &comptes = f.ws->comptes();
        addAccount(comptes, 1, QStringLiteral("DURAND Paul"), 2);
        addAccount(comptes, 2, QStringLiteral("DURAND Lise"), 2);
        comptes.first();
        AccountEntry e(*f.ws, false);
        e.prepare(EntryVariant::RipSimple);
        e.show();
        QCOMPARE(e.text(Box::Number), QStringLiteral("3"));
        typeMartin(e);
        // The new managed account is appended as the last row, and every row's NbComptes becomes
        // 3.
        QVERIFY(e.save());
        QCOMPARE(numbers(comptes),
                 (QList<QVariantList>{{"DURAND Paul", 1, 3}, {"DURAND Lise", 2, 3}, {"MARTIN anne", 3, 3}}));
        // The new row becomes the current one, so the next show proposes its NbComptes plus one,
        // "4".
        QCOMPARE(comptes.text(QStringLiteral("Nom")), QStringLiteral("MARTIN anne")); // current: the last
        e.show();
        QCOMPARE(e.text(Box::Number), QStringLiteral("4"));
    }
};

KERBO_TEST(TestAccounts)
#include "tst_accounts.moc"
