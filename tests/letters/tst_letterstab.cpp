/*
 * Qt Test cases for the letters tab, driven through LettersTabFixture. Each slot builds its own
 * fixture, fills the workspace tables, shows the tab, and picks an offer and an account by acting
 * on widgets found by object name. It then checks what follows: the boxes, the letter file on
 * disk, the rows other readers see in the tables, the dialog texts, and the printer output.
 * Answers to questions are queued on the fixture's dialogs before the action that asks them, and
 * they are used in the order asked. The data-driven slots take their rows from the matching _data
 * functions. workedLines gives the expected text of the worked letter, which three separate
 * readers must reproduce.
 */
#include "Accessibility.h"
#include "LettersTabFixture.h"
#include "Office.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "letters/Claims.h"
#include "letters/Rtf.h"
#include "letters/ui/LetterEditor.h"
#include "letters/ui/LettersTab.h"
#include "sheets/SheetSelection.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPlainTextDocumentLayout>
#include <QPushButton>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace kerbo;
using kerbo::test::TempWorkDir;
using kerbo::test::Account;
using Fixture = kerbo::test::LettersTabFixture;

namespace {

// Title expected on the zero-amount warning. It differs by one space from the "Attention!" title
// checked for the offer-first warning, and both titles are compared exactly.
const QString kAttention = QStringLiteral("Attention !");
// Relative path, under the fixture's working directory, of the worked letter. The name is the
// product, the account's initials, a space, then ".rtf". The same name is stored in NomFichierRTF,
// and without ".rtf" (trailing space kept) it is the key of the office reader's result.
const QString kLetterFile = QStringLiteral("courriers/Yaourt nature x8 MA .rtf");


// Expected lines of the worked letter, top to bottom. Single-space entries and truly empty entries
// are distinct here: the RTF and office comparisons are exact, while the print check skips any
// line whose simplified text is empty.
QStringList workedLines()
{
    // One space, the content of the letter's spacing lines, as opposed to QString() for lines that
    // carry nothing at all.
    const QString blank = QStringLiteral(" ");
    // The amount line goes through amountLineFor(shownAmount(2.5)), the same helpers the MemoPrix
    // check uses, so both follow their formatting.
    QStringList l{QStringLiteral("         "), blank, blank, blank, QStringLiteral("Paris le 05/03/2008"), blank, blank,
                  QStringLiteral("Veuillez me rembourser le produit de votre opération promotionnelle :"),
                  QStringLiteral("Yaourt nature x8"), QStringLiteral("Ainsi que les frais d'envoi à l'adresse suivante :"),
                  blank, QStringLiteral("MME MARTIN Anne"), QStringLiteral("12 rue des Lilas"), QString(),
                  QStringLiteral("75011 PARIS"), blank, QStringLiteral("BANQUE POPULAIRE"), QString(),
                  QStringLiteral("   "),
                  QStringLiteral("Etablissement              Guichet             Numero compte           Cle"),
                  QStringLiteral("    10207                     00001              12345678901             42"), blank,
                  QStringLiteral("Code barre : 3017620422003"), blank,
                  amountLineFor(shownAmount(2.5)), blank,
                  QStringLiteral("Pièces jointes:"), QStringLiteral("Ticket de caisse original"),
                  QStringLiteral("Code barre découpé"), QString(), QString(), QString(), blank,
                  QStringLiteral("Merci d'avance.")};
    // Returned by value, so each caller gets its own copy to compare against.
    return l;
}

} // namespace

// Each slot builds its own Fixture, so no state carries over between cases or between data rows.
class TestLettersTab : public QObject {
    Q_OBJECT
private slots:
    // The worked letter from offer and account to file, claim, history mark and paper.
    void workedLetterGoesOutAndIsRecorded()
    {
        // worked() loads the offer and accounts that the checks below expect, such as the two
        // accounts and the amount of 2.5.
        Fixture f;
        f.worked();
        f.show();
        // Before any offer, the letter, record and envelope actions are all disabled.
        for (const char *b : {"BitBtn20", "BitBtn31", "BitBtn23", "RbButton4"}) QVERIFY(!f.button(b)->isEnabled());
        f.chooseOffer();
        QCOMPARE(f.box("DBEdit41"), QStringLiteral("Yaourt nature x8"));
        QCOMPARE(f.box("MemoPrix"), amountLineFor(shownAmount(2.5)));
        QCOMPARE(f.box("MemoAdresseOffre"),
                 QStringLiteral(" \nOpération Yaourt\nBP 123\n13100 AIX EN PROVENCE\n"));
        QVERIFY(!f.button("BitBtn20")->isEnabled());
        // Accounts are listed by plain name while neither has a claim on this offer.
        QCOMPARE(f.accountTexts(), QStringList({QStringLiteral("MARTIN Anne"), QStringLiteral("MARTINEZ Paul")}));
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        QCOMPARE(f.box("Memo5"), QStringLiteral("Paris le 05/03/2008"));
        QCOMPARE(f.box("MemoExpediteur").section(QLatin1Char('\n'), 0, 0), QStringLiteral("Exp: MME MARTIN Anne"));
        QVERIFY(f.button("BitBtn20")->isEnabled());
        f.widget<QPlainTextEdit>("MemoTexteLibre")->setPlainText(QStringLiteral("Merci d'avance."));

        // Queued before editLetter, because the save question is asked while the editor runs.
        f.fakes.dialogs.answer(true); // "Voulez-vous enregistrer ?"
        f.editLetter();
        QCOMPARE(f.editor->windowTitle(), QStringLiteral("Editeur de courrier"));
        // letterDone in the editor's result is set once the letter has been saved.
        QVERIFY(f.editor->result().letterDone);
        QVERIFY(QFile::exists(f.dir.file(kLetterFile)));

        // Our reader gives the letter back line for line.
        QTextDocument back;
        QVERIFY(rtf::load(f.dir.file(kLetterFile), back));
        // toRawText separates blocks with QChar::ParagraphSeparator. Turning those into '\n'
        // before splitting yields one list entry per paragraph, comparable with workedLines.
        QCOMPARE(back.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')).split(QLatin1Char('\n')), workedLines());

        // The claim, as another reader of the tables sees it.
        const auto claims = f.sql(QStringLiteral("rembours3"),
                                  QStringLiteral("SELECT NomRembours, NomProduit, Initiales, Nom, DateEnvoi, MontantPrevu, "
                                                 "NomFichierRTF, TyOffre, NumProduit FROM Rembours3"));
        QCOMPARE(claims.size(), 1);
        // NomRembours joins product and initials. DateEnvoi is stored in ISO form while the letter
        // shows 05/03/2008. MontantPrevu is stored as "2.5".
        QCOMPARE(claims.first(), QStringList({QStringLiteral("Yaourt nature x8 MA"), QStringLiteral("Yaourt nature x8"),
                                              QStringLiteral("MA"), QStringLiteral("MARTIN Anne"),
                                              QStringLiteral("2008-03-05"), QStringLiteral("2.5"),
                                              QStringLiteral("Yaourt nature x8 MA .rtf"), QStringLiteral("ODR"),
                                              QStringLiteral("QM1234")}));
        // The history table gets one row for the product, date, product number and account.
        QCOMPARE(f.sql(QStringLiteral("memoire"), QStringLiteral("SELECT NomProduit, DateEnvoi, NumProduit, Nom FROM Memoire")),
                 QList<QStringList>({{QStringLiteral("Yaourt nature x8"), QStringLiteral("2008-03-05"),
                                      QStringLiteral("QM1234"), QStringLiteral("MARTIN Anne")}}));
        // After the claim, the remaining count of the offer reads 1.
        QCOMPARE(f.sql(QStringLiteral("produits"), QStringLiteral("SELECT Reste FROM Produits")).value(0),
                 QStringList({QStringLiteral("1")}));
        // The account that has now claimed this offer is shown in parentheses.
        QCOMPARE(f.accountTexts(), QStringList({QStringLiteral("(MARTIN Anne)"), QStringLiteral("MARTINEZ Paul")}));

        // The refill left the last account current; the next claim is still MARTIN Anne's.
        f.fakes.dialogs.clear();
        // Recording again for the same offer and account asks whether to replace the claim. With
        // no answer queued, the count below stays at one row.
        f.button("BitBtn31")->click();
        QCOMPARE(f.fakes.dialogs.texts(), QStringList({QStringLiteral("Ce remboursement existe déjà ! Voulez-vous le remplacer ?")}));
        QCOMPARE(f.sql(QStringLiteral("rembours3"), QStringLiteral("SELECT COUNT(*) FROM Rembours3")).value(0).value(0),
                 QStringLiteral("1"));
        // The marked account is chosen by its parenthesised text, and the address box still fills
        // from that account.
        f.chooseAccount(QStringLiteral("(MARTIN Anne)"));
        QCOMPARE(f.box("MemoAdresse").section(QLatin1Char('\n'), 0, 0), QStringLiteral("MME MARTIN Anne"));

        // LibreOffice reads the same lines from the file.
        QString error;
        // officeTexts converts the listed files into the given output directory and returns text
        // keyed by file base name. Any failure is reported through error, checked next.
        const auto office = test::officeTexts({f.dir.file(kLetterFile)}, f.dir.file(QStringLiteral("office")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList officeLines = office.value(QStringLiteral("Yaourt nature x8 MA ")).split(QLatin1Char('\n'));
        // The converted text ends with a newline, which leaves one empty element after the split.
        if (officeLines.last().isEmpty()) officeLines.removeLast();
        QCOMPARE(officeLines, workedLines());
    }

    // Control on "Editer courrier" prints at once; every printed line is on the page.
    void directPrintPrintsSavesAndRecords()
    {
        Fixture f;
        f.worked();
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        f.widget<QPlainTextEdit>("MemoTexteLibre")->setPlainText(QStringLiteral("Merci d'avance."));
        QPushButton *edit = f.button("BitBtn20");
        QTest::keyPress(edit, Qt::Key_Control);
        // The direct path asks the same save question, so the answer is queued before the click.
        f.fakes.dialogs.answer(true); // "Voulez-vous enregistrer le courrier?"
        edit->click();
        // In direct print the editor is never shown. Instead the printer picture appears and
        // Timer1 runs.
        QVERIFY(!f.editor->isVisible());
        QVERIFY(f.widget<QLabel>("ImageImprimante")->isVisible());
        QVERIFY(f.tab->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
        QVERIFY(!f.tab->flow().directPrint());
        // Exactly one printed output means one print job per click.
        QCOMPARE(f.fakes.printer.outputs.size(), 1);
        QCOMPARE(f.questions(QStringLiteral("Voulez-vous enregistrer le courrier?")), 1);
        QVERIFY(QFile::exists(f.dir.file(kLetterFile)));
        QCOMPARE(f.sql(QStringLiteral("rembours3"), QStringLiteral("SELECT COUNT(*) FROM Rembours3")).value(0).value(0),
                 QStringLiteral("1"));

        QProcess p;
        // The printed PDF is turned back into text on stdout ("-"). The -layout option keeps
        // columns, and simplified() then collapses all runs of whitespace so that column spacing
        // cannot fail the match.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fakes.printer.outputs.first(), QStringLiteral("-")});
        // Waits up to 60 seconds for the conversion.
        QVERIFY(p.waitForFinished(60000));
        const QString printed = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        // Each line of workedLines with words in it must appear, as simplified text, somewhere in
        // the printed page.
        for (const QString &line : workedLines()) {
            const QString words = line.simplified();
            if (!words.isEmpty()) QVERIFY2(printed.contains(words), qPrintable(words + QStringLiteral(" in ") + printed));
        }
    }

    // The checks before a letter and the warnings of the tab, each through the dialogs.
    void warnings()
    {
        Fixture f;
        f.worked();
        // An offer with a 0.0 amount, for the missing-amount warning below.
        f.addOffer(QStringLiteral("Beurre doux"), 0.0);
        // An offer with an amount of 1.0 and an empty third argument. This is the offer used for
        // the no-first-enclosure case.
        f.addOffer(QStringLiteral("Lait"), 1.0, QString());
        f.show();

        // An account before any offer.
        QVERIFY(!f.tab->flow().offerChosen());
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention!"));
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Il faut d'abord sélectionner une offre !"));
        QVERIFY(!f.button("BitBtn20")->isEnabled());
        // Number -1 means no account was taken, because the choice was refused for lack of an
        // offer.
        QCOMPARE(f.tab->flow().account().number, -1);

        // No account in the blocks (the button itself waits for one).
        f.chooseOffer(QStringLiteral("Beurre doux"));
        QVERIFY(f.tab->flow().offerChosen());
        QCOMPARE(f.tab->flow().offer(), QStringLiteral("Beurre doux"));
        // Calling flow().editLetter directly reaches the account check that the disabled button
        // would never let a click reach.
        f.tab->flow().editLetter();
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Vous devez sélectionner un compte !"));

        // An amount of 0.
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        f.button("BitBtn20")->click();
        QCOMPARE(f.fakes.dialogs.last().title, kAttention);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Vous devez renseigner le montant du remboursement prévu !"));
        // The zero-amount warning stops the flow before the editor opens.
        QVERIFY(!f.editor->isVisible());

        // Direct print, saved, no first enclosure: printed and saved, nothing recorded.
        f.chooseOffer(QStringLiteral("Lait"));
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        f.fakes.dialogs.answer(true);
        // The Control modifier is carried by the click event itself, which is enough to choose
        // direct print.
        QTest::mouseClick(f.button("BitBtn20"), Qt::LeftButton, Qt::ControlModifier);
        // The claim cannot be recorded, yet the file is written and no row is added.
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Enregistrement impossible !"));
        QVERIFY(QFile::exists(f.dir.file(QStringLiteral("courriers/Lait MA .rtf"))));
        QCOMPARE(f.sql(QStringLiteral("rembours3"), QStringLiteral("SELECT COUNT(*) FROM Rembours3")).value(0).value(0),
                 QStringLiteral("0"));

        // A print that produced nothing is not a printed letter.
        f.fakes.dialogs.clear();
        // The earlier file is removed first so that the check at 219 can only pass if this failed
        // print wrote nothing.
        QFile::remove(f.dir.file(QStringLiteral("courriers/Lait MA .rtf")));
        // Makes the next print produce no output. The flow must then report a failed print and
        // leave no letter file.
        f.fakes.printer.failNextPrint = true;
        QTest::mouseClick(f.button("BitBtn20"), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(f.fakes.dialogs.texts(), QStringList({QStringLiteral("L'impression du courrier a échoué.")}));
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("courriers/Lait MA .rtf"))));
    }

    // The remaining count warns on each click; "Reste vide" deletes the sheet and the actions
    // wait for another offer.
    void lastProductOffersTheDeletion()
    {
        Fixture f;
        f.worked();
        // Produits is the workspace's offer table; locate moves to the record, and
        // edit/setValue/post change Reste to 1 there.
        Table &p = f.ws->produits();
        QVERIFY(p.locate(QStringLiteral("NomProduit"), QStringLiteral("Yaourt nature x8")));
        p.edit();
        p.setValue(QStringLiteral("Reste"), 1);
        p.post();
        f.show();
        f.chooseOffer();
        // Clicking the remaining-count field warns about a manual edit. QTRY_COMPARE keeps the
        // event loop running until the warning is recorded.
        QTest::mouseClick(f.widget<QLineEdit>("DBEdit37"), Qt::LeftButton);
        QTRY_COMPARE(f.fakes.dialogs.texts().value(0), QStringLiteral("Vous modifiez manuellement le reste !"));
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        f.fakes.dialogs.clear();
        // Yes to the deletion question, asked after a claim that empties the remaining count.
        f.fakes.dialogs.answer(true); // "Reste vide, supprimer … ?"
        // Recording takes the remaining count from 1 to empty, which raises the deletion question.
        f.button("BitBtn31")->click();
        QCOMPARE(f.fakes.dialogs.texts(),
                 QStringList({QStringLiteral("Reste vide, supprimer la fiche produit après l'impression de l'enveloppe ?")}));
        // The sheet is gone, both actions are disabled, and the flow no longer holds an offer, so
        // a new offer is needed before anything else.
        QVERIFY(!p.locate(QStringLiteral("NomProduit"), QStringLiteral("Yaourt nature x8")));
        QVERIFY(!f.button("BitBtn20")->isEnabled());
        QVERIFY(!f.button("BitBtn31")->isEnabled());
        QVERIFY(!f.tab->flow().offerChosen());
        QVERIFY(f.tab->flow().offer().isEmpty());
    }

    // Printed from the toolbar then not saved: the letter went out. Printed from the menu: not.
    void whichPrintsCount_data()
    {
        // action is the object name of the editor action to trigger. claims is the number of
        // Rembours3 rows expected afterwards.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("claims");
        // The toolbar print counts as a sent letter, so one claim is recorded.
        QTest::newRow("toolbar") << "ToolImprimer" << 1;
        // The menu print records no claim.
        QTest::newRow("menu") << "Imprimer1" << 0;
    }
    void whichPrintsCount()
    {
        QFETCH(QString, action);
        QFETCH(int, claims);
        Fixture f;
        f.worked();
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        // The callback runs while the editor is shown and triggers the chosen print. No save
        // answer is queued, so no letter file is left.
        f.editLetter([&] { f.editor->findChild<QAction *>(action)->trigger(); });
        QVERIFY(!QFile::exists(f.dir.file(kLetterFile)));
        QCOMPARE(f.sql(QStringLiteral("rembours3"), QStringLiteral("SELECT COUNT(*) FROM Rembours3")).value(0).value(0),
                 QString::number(claims));
    }

    // A letter file of the same name is replaced only on Yes; No chooses another name.
    void existingLetterFileIsNotReplacedUnasked()
    {
        Fixture f;
        f.worked();
        // The courriers directory is created so that an older letter of the same name exists
        // before the tab writes.
        QDir().mkpath(f.dir.file(QStringLiteral("courriers")));
        // Marker content; it must still be there after the flow if replacement is refused.
        f.dir.write(kLetterFile, "{\\rtf1 ancien}");
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        const QString other = f.dir.file(QStringLiteral("courriers/autre.rtf"));
        // Three answers, in the order asked: save yes, replace no, then the path for a different
        // file.
        f.fakes.dialogs.answer(true);  // save?
        f.fakes.dialogs.answer(false); // replace?
        f.fakes.dialogs.answerPath(other);
        f.editLetter();
        // The replace question names the file and is asked exactly once.
        QCOMPARE(f.questions(QStringLiteral("Le fichier Yaourt nature x8 MA .rtf existe déjà. Voulez-vous le remplacer ?")), 1);
        QCOMPARE(f.dir.read(kLetterFile), QByteArray("{\\rtf1 ancien}"));
        QVERIFY(QFile::exists(other));
        // Saving under the other name still counts as a finished letter.
        QVERIFY(f.editor->result().letterDone);
    }

    // An occasional account's letter carries its own blocks and initials and records nothing.
    void occasionalAccountLetter()
    {
        Fixture f;
        f.worked();
        // Adds an occasional account with name, initials and a city line. The slash in "D/L" does
        // not reach the file name, which is built with "DL" at 311.
        f.addAccount(f.ws->comptesOcas(), {QStringLiteral("DURAND Luc"), QStringLiteral("D/L"), QStringLiteral("69001 LYON")});
        // Refreshing makes the new row visible to the list.
        f.ws->comptesOcas().refresh();
        f.show();
        f.chooseOffer();
        // The occasional-accounts list is clicked by emitting clicked for its first row, in the
        // column the list shows.
        auto *ocas = f.widget<QAbstractItemView>("DBLookupListBox5");
        auto *list = static_cast<QListView *>(ocas);
        emit list->clicked(list->model()->index(0, list->modelColumn()));
        // The date line takes its town from this account's own city line.
        QCOMPARE(f.box("Memo5"), QStringLiteral("Lyon le 05/03/2008"));
        // The bank header is spaced differently from the worked letter's, coming from this
        // account's blocks.
        QVERIFY(f.box("memorib").contains(QStringLiteral("Etablissement         Guichet          Numero compte         Cle")));
        QVERIFY(f.button("BitBtn20")->isEnabled());
        f.fakes.dialogs.answer(true);
        f.editLetter();
        QVERIFY(QFile::exists(f.dir.file(QStringLiteral("courriers/Yaourt nature x8 DL .rtf"))));
        // A letter for an occasional account is written, but no claim is recorded.
        QCOMPARE(f.sql(QStringLiteral("rembours3"), QStringLiteral("SELECT COUNT(*) FROM Rembours3")).value(0).value(0),
                 QStringLiteral("0"));
        f.fakes.dialogs.clear();
        f.button("BitBtn31")->click();
        QCOMPARE(f.fakes.dialogs.texts(), QStringList({QStringLiteral("Pas d'enregistrement pour les comptes occasionnels !")}));
    }

    // The clicked line's account, even when its name begins another's.
    void theClickedAccountIsTheOneChosen()
    {
        Fixture f;
        f.addOffer();
        // The accounts table is emptied and refreshed so that only the two accounts below exist.
        f.ws->comptes().empty();
        f.ws->comptes().refresh();
        f.addAccount(f.ws->comptes(), {QStringLiteral("DUPONT Jeanne"), QStringLiteral("DJ"), QStringLiteral("75011 PARIS")});
        // This account's name is a prefix of the one before it; choosing it by name must not land
        // on the longer one.
        f.addAccount(f.ws->comptes(), {QStringLiteral("DUPONT Jean"), QStringLiteral("DN"), QStringLiteral("69001 LYON")});
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("DUPONT Jean"));
        QCOMPARE(f.box("Memo5"), QStringLiteral("Lyon le 05/03/2008"));
        const ChosenAccount &chosen = f.tab->flow().account();
        // Number 2 and initials DN identify the second account added, and the Lyon date line
        // agrees.
        QCOMPARE(chosen.number, 2);
        QCOMPARE(chosen.initials, QStringLiteral("DN"));
        QVERIFY(!chosen.occasional);
    }

    // Control pressed, then the focus elsewhere: the next click opens the editor.
    void controlIsDroppedWhenTheButtonLosesTheFocus()
    {
        Fixture f;
        f.worked();
        f.show();
        // Makes the tab's window active so that setFocus moves focus and the edit button gets a
        // focus-out.
        QApplication::setActiveWindow(f.tab.get());
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        QPushButton *edit = f.button("BitBtn20");
        edit->setFocus();
        // Sets direct print while the button has the focus.
        QTest::keyPress(edit, Qt::Key_Control);
        f.widget<QPlainTextEdit>("MemoTexteLibre")->setFocus();
        // Moving the focus away drops the mode. QTRY waits for the focus change to be processed.
        QTRY_VERIFY(!f.tab->flow().directPrint());
        bool shown = false;
        // The callback records whether the editor is visible while the flow runs.
        f.editLetter([&] { shown = f.editor->isVisible(); });
        QVERIFY(shown);
        // No print output confirms that the plain path was taken.
        QVERIFY(f.fakes.printer.outputs.isEmpty());
    }

    // Tick boxes: no file shows all five unticked (and writes the defaults); the next showing
    // has the sender and enclosures ticked. The stamp comes and goes to the cent.
    void tickBoxesStampAndCounters()
    {
        Fixture f;
        f.addOffer();
        // Without Cases.txt, the first showing uses the defaults and writes them; the second
        // showing reads that file back.
        QFile::remove(f.dir.file(QStringLiteral("params/Cases.txt")));
        f.show();
        // Order of the five boxes, matching the expected list at 372.
        const char *ticks[] = {"CheckBox1", "CheckBoxPiecesJointes", "CheckBoxRib", "CheckBoxcodebarre", "CheckBoxprix"};
        for (const char *t : ticks) QVERIFY2(!f.widget<QCheckBox>(t)->isChecked(), t);
        // The enclosures text is grey (128,128,128) while its box is unticked and black once it is
        // ticked.
        QCOMPARE(f.widget<QPlainTextEdit>("MemoPieces")->palette().color(QPalette::Text), QColor(128, 128, 128));
        f.show();
        QList<bool> second;
        for (const char *t : ticks) second << f.widget<QCheckBox>(t)->isChecked();
        QCOMPARE(second, QList<bool>({true, true, false, false, false}));
        QCOMPARE(f.widget<QPlainTextEdit>("MemoPieces")->palette().color(QPalette::Text), QColor(0, 0, 0));

        f.chooseOffer();
        auto *stamp = f.widget<QCheckBox>("CheckBox6");
        // Ticking the stamp adds 0.48 to the amount: 2.5 becomes 2.98, shown with a comma and €.
        // Unticking restores 2,5.
        stamp->click();
        QCOMPARE(stamp->text(), QStringLiteral("Timbre ajouté"));
        QCOMPARE(f.box("MemoPrix"), QStringLiteral("Montant du remboursement : 2,98 €"));
        stamp->click();
        QCOMPARE(stamp->text(), QStringLiteral("Ajoute timbre"));
        QCOMPARE(f.box("MemoPrix"), QStringLiteral("Montant du remboursement : 2,5 €"));

        auto *free = f.widget<QPlainTextEdit>("MemoTexteLibre");
        free->setPlainText(QStringLiteral("Bonjour madame "));
        // "Bonjour madame " counts as two words on one line; the trailing space adds no word.
        QCOMPARE(f.widget<QLabel>("LabelNombreMots")->text(), QStringLiteral("2"));
        QCOMPARE(f.widget<QLabel>("LabelNombreLignes")->text(), QStringLiteral("1"));
        // The free text is emptied, so the word count falls to 0.
        f.chooseOffer(); // a new offer empties the free text and puts the stamp back
        QCOMPARE(f.widget<QLabel>("LabelNombreMots")->text(), QStringLiteral("0"));
        QCOMPARE(stamp->text(), QStringLiteral("Ajoute timbre"));
    }

    // Shown, the tab highlights its first offer and marks the accounts that already claimed that
    // one, not the last sheet picked.
    void showingMarksTheHighlightedOffer_data()
    {
        // claimed is the offer that gets a claim before showing. accounts is the expected account
        // list afterwards.
        QTest::addColumn<QString>("claimed");
        QTest::addColumn<QStringList>("accounts");
        // A claim on the highlighted offer marks the account in parentheses.
        QTest::newRow("highlighted offer claimed")
            << QStringLiteral("Beurre doux") << QStringList{QStringLiteral("(MARTIN Anne)"), QStringLiteral("MARTINEZ Paul")};
        // A claim only on the remembered sheet leaves both accounts unmarked.
        QTest::newRow("last sheet picked claimed")
            << QStringLiteral("Yaourt nature x8") << QStringList{QStringLiteral("MARTIN Anne"), QStringLiteral("MARTINEZ Paul")};
    }
    void showingMarksTheHighlightedOffer()
    {
        QFETCH(QString, claimed);
        QFETCH(QStringList, accounts);
        Fixture f;
        f.worked();
        f.addOffer(QStringLiteral("Beurre doux"));
        // Files the claim straight through the workspace, before the tab is shown, and it must
        // report Recorded.
        QCOMPARE(fileClaim(*f.ws, claimed, {QStringLiteral("MARTIN Anne"), QStringLiteral("MA")},
                                     shownAmount(2.5)),
                 ClaimResult::Recorded);
        // Remembers a different sheet as last picked, which showing must not follow.
        f.selection->rememberSheet(QStringLiteral("Yaourt nature x8"));
        f.show();
        auto *offers = f.widget<QAbstractItemView>("DBLookupListBox3");
        // The highlighted row and the table's current record both name the same offer, so the
        // marks follow that offer.
        QCOMPARE(offers->currentIndex().data().toString(), QStringLiteral("Beurre doux"));
        QCOMPARE(f.ws->produits().text(QStringLiteral("NomProduit")), QStringLiteral("Beurre doux"));
        QCOMPARE(f.accountTexts(), accounts);
    }

    // A selection on an empty table, said so by the selection, leaves the tab as it was.
    void anEmptySelectionShowsNoOffer()
    {
        Fixture f;
        f.show();
        // DBEdit36 is the expected-amount field; it stays hidden until a selection succeeds.
        auto *amount = f.widget<QLineEdit>("DBEdit36");
        QVERIFY(!amount->isVisible());
        f.fakes.dialogs.clear();
        // On an empty offer table, selectSheet returns false and shows the message pointing to the
        // Web tab.
        QVERIFY(!f.selection->selectSheet());
        QCOMPARE(f.fakes.dialogs.texts(),
                 QStringList{QStringLiteral("La table produits est vide, chargez des produits dans l'onglet Web")});
        QVERIFY(!amount->isVisible());
        f.addOffer();
        QVERIFY(f.selection->selectSheet());
        // Once an offer exists, selectSheet succeeds and the amount field appears.
        QVERIFY(amount->isVisible());
    }

    // Control held at the click chooses the direct print, whether or not the button had the focus.
    void controlAtTheClickPrintsAtOnce_data()
    {
        // control holds the modifier at the click; focused gives the edit button the focus first.
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("focused");
        QTest::newRow("Control held, focus elsewhere") << true << false;
        QTest::newRow("Control held, button focused") << true << true;
        // A plain click must open the editor and print nothing.
        QTest::newRow("plain click") << false << false;
    }
    void controlAtTheClickPrintsAtOnce()
    {
        QFETCH(bool, control);
        QFETCH(bool, focused);
        Fixture f;
        f.worked();
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        QPushButton *edit = f.button("BitBtn20");
        if (focused) edit->setFocus();
        else f.widget<QPlainTextEdit>("MemoTexteLibre")->setFocus();
        // Arranges for the editor to be closed when it opens and notes that in editorShown.
        f.closeEditorWhenShown();
        QTest::mouseClick(edit, Qt::LeftButton, control ? Qt::ControlModifier : Qt::NoModifier);
        // Control at the click gives one output and one save question with no editor. A plain
        // click shows the editor and gives neither.
        QCOMPARE(f.editorShown, !control);
        QCOMPARE(f.fakes.printer.outputs.size(), control ? 1 : 0);
        QCOMPARE(f.questions(QStringLiteral("Voulez-vous enregistrer le courrier?")), control ? 1 : 0);
        // Either way the mode is cleared afterwards.
        QVERIFY(!f.tab->flow().directPrint());
    }

    // "Editer enveloppe" reads Control at its own click too; the letter's button still reads its own.
    void envelopeButtonReadsControlAtItsClick()
    {
        Fixture f;
        f.worked();
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        f.widget<QPlainTextEdit>("MemoTexteLibre")->setFocus();
        QPushButton *envelope = f.button("RbButton4");
        // Each click opens the envelope editor, whatever the key: the envelope has no direct variant.
        f.closeEnvelopeEditorWhenShown();
        QTest::mouseClick(envelope, Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(f.envelopeShown);
        // After a Control click on the envelope the mode stays set. After a plain click it is
        // cleared.
        QVERIFY(f.tab->flow().directPrint());
        f.closeEnvelopeEditorWhenShown();
        QTest::mouseClick(envelope, Qt::LeftButton);
        QVERIFY(f.envelopeShown);
        QVERIFY(!f.tab->flow().directPrint());
        f.closeEnvelopeEditorWhenShown();
        QTest::mouseClick(envelope, Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(f.envelopeShown);
        f.closeEditorWhenShown();
        // Even with the mode left set by the envelope's Control click, a plain click on the letter
        // button opens the editor and prints nothing.
        QTest::mouseClick(f.button("BitBtn20"), Qt::LeftButton);
        QVERIFY(f.editorShown);
        QVERIFY(f.fakes.printer.outputs.isEmpty());
    }

    // The focus handed back to the tab by a closing window or by the user coming back from another
    // program keeps the chosen offer; only the focus moving in from another control forgets it.
    void focusComingBackKeepsTheOffer_data()
    {
        // away names how the focus leaves the accounts list; forgets says whether the offer is
        // lost on return.
        QTest::addColumn<QString>("away");
        QTest::addColumn<bool>("forgets");
        QTest::newRow("claim recorded, editor closed") << QStringLiteral("editor") << false;
        QTest::newRow("another window closed") << QStringLiteral("window") << false;
        QTest::newRow("another program and back") << QStringLiteral("program") << false;
        // Only focus arriving from another control of the same window forgets the offer.
        QTest::newRow("from another control of the window") << QStringLiteral("control") << true;
    }
    void focusComingBackKeepsTheOffer()
    {
        QFETCH(QString, away);
        QFETCH(bool, forgets);
        Fixture f;
        f.worked();
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        auto *accounts = f.widget<QListWidget>("ListBoxcomptes");
        accounts->setFocus();
        QVERIFY(accounts->hasFocus());
        if (away == QLatin1String("editor")) {
            f.fakes.dialogs.answer(true); // "Voulez-vous enregistrer ?"
            // The modal editor takes the activation, as the window system gives it.
            f.editLetter([&] { QApplication::setActiveWindow(f.editor.get()); });
            QCOMPARE(f.sql(QStringLiteral("rembours3"), QStringLiteral("SELECT COUNT(*) FROM Rembours3")).value(0).value(0),
                     QStringLiteral("1"));
        } else if (away == QLatin1String("window")) {
            // A second top-level window is shown, activated and closed, handing activation back.
            QWidget other;
            other.show();
            QApplication::setActiveWindow(&other);
            other.close();
        } else if (away == QLatin1String("program")) {
            // No active window, as when the user switches to another program.
            QApplication::setActiveWindow(nullptr);
        } else {
            f.otherControl->setFocus();
            QVERIFY(f.otherControl->hasFocus());
        }
        // The tab's window is active again and the accounts list gets the focus back before
        // choosing.
        QApplication::setActiveWindow(&f.window);
        accounts->setFocus();
        QVERIFY(accounts->hasFocus());

        f.fakes.dialogs.clear();
        // Choosing the second account shows whether the offer survived the focus change.
        f.chooseAccount(QStringLiteral("MARTINEZ Paul"));
        if (forgets) {
            // When forgotten, the offer-first warning appears and the address box keeps the
            // previous account.
            QCOMPARE(f.fakes.dialogs.texts(), QStringList{QStringLiteral("Il faut d'abord sélectionner une offre !")});
            QCOMPARE(f.firstLine("MemoAdresse"), QStringLiteral("MME MARTIN Anne"));
        } else {
            QCOMPARE(f.fakes.dialogs.texts(), QStringList());
            // When kept, the address, the date line and the edit button all follow the newly
            // chosen account.
            QCOMPARE(f.firstLine("MemoAdresse"), QStringLiteral("MME MARTINEZ Paul"));
            QCOMPARE(f.box("Memo5"), QStringLiteral("Aix le 05/03/2008"));
            QVERIFY(f.button("BitBtn20")->isEnabled());
        }
    }

    // The bank details are shown centred in their box; a direct print shows a printer.
    void bankDetailsCentredAndPrinterPicture()
    {
        Fixture f;
        f.worked();
        f.show();
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        auto *rib = f.widget<QPlainTextEdit>("memorib");
        QTextDocument *doc = rib->document();
        // The default text option of the bank box centres each line horizontally.
        QCOMPARE(doc->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        const QTextBlock bank = doc->firstBlock();
        QCOMPARE(bank.text(), QStringLiteral("BANQUE POPULAIRE"));
        // Laid out as shown: the short first line stands off the left edge by half the room left.
        doc->documentLayout()->blockBoundingRect(bank);
        const QTextLine line = bank.layout()->lineAt(0);
        QVERIFY(line.isValid());
        // Room is the line width minus the text width. Centred text starts half of that room in
        // from the line's left: with a width of 300 and text of 200, the text starts 50 in, within
        // one pixel.
        const qreal room = line.width() - line.naturalTextWidth();
        QVERIFY(room > 20);
        QVERIFY2(qAbs(line.naturalTextRect().left() - line.x() - room / 2) <= 1,
                 qPrintable(QString::number(line.naturalTextRect().left() - line.x())));

        const QImage picture = f.widget<QLabel>("ImageImprimante")->pixmap().toImage();
        QVERIFY(!picture.isNull());
        // The printer picture must differ from the standard save icon at the same size. Both are
        // converted to ARGB32 so that only the pixels decide.
        const QImage save = f.tab->style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(picture.size()).toImage();
        QVERIFY(picture.convertToFormat(QImage::Format_ARGB32) != save.convertToFormat(QImage::Format_ARGB32));
    }

    void everyControlIsNamed()
    {
        Fixture f;
        f.worked();
        f.show();
        f.chooseOffer();
        // No control of the tab may lack a name, and none may be mislabelled.
        QCOMPARE(test::unnamedControls(f.tab.get()).join(QLatin1Char(',')), QString());
        QCOMPARE(test::mislabelled(f.tab.get()), QStringList());
        // Two controls are checked by the accessible names a screen reader gets.
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "MemoTexteLibre"), QStringLiteral("Texte libre"));
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "DBEdit36"), QStringLiteral("Remboursement prévu"));
    }

    // "Dossier PDF" comes with a claim recorded on the tab, and asks for that claim's dossier.
    void dossierOfTheClaimRecorded()
    {
        Fixture f;
        f.worked();
        f.show();
        QPushButton *dossier = f.button("BoutonDossierPdf");
        QVERIFY(dossier);
        QCOMPARE(dossier->text(), QStringLiteral("Dossier PDF"));
        // The dossier button stays disabled until a claim has been recorded on the tab, even with
        // an offer and an account chosen.
        QVERIFY(!dossier->isEnabled());
        f.chooseOffer();
        f.chooseAccount(QStringLiteral("MARTIN Anne"));
        QVERIFY(!dossier->isEnabled());
        // Records each claimDossierRequested signal emitted by the tab.
        QSignalSpy asked(f.tab.get(), &LettersTab::claimDossierRequested);
        f.button("BitBtn31")->click();
        QVERIFY(dossier->isEnabled());
        dossier->click();
        QCOMPARE(asked.size(), 1);
        // The request carries the recorded claim's name: product plus initials.
        QCOMPARE(asked.first().first().toString(), QStringLiteral("Yaourt nature x8 MA"));
    }
};

KERBO_TEST(TestLettersTab)
#include "tst_letterstab.moc"
