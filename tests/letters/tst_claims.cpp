// Recording a claim in the three tables, replacing it, and the names built from an offer.
#include "RawSql.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "letters/Claims.h"
#include "letters/LetterComposition.h"
#include "refunds/Ledger.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QTest>
#include <memory>

using namespace kerbo;
using kerbo::test::TempWorkDir;

namespace {

// fileClaim asks this question when the account already has a claim on the offer. The tests answer
// it through the fake dialogs.
const QString kReplace = QStringLiteral("Ce remboursement existe déjà ! Voulez-vous le remplacer ?");
// The two accounts differ in their initials, so their keys differ: "Yaourt nature x8 MA" against
// "Yaourt nature x8 MP".
const ClaimAccount kAnne{QStringLiteral("MARTIN Anne"), QStringLiteral("MA")};
const ClaimAccount kPaul{QStringLiteral("MARTINEZ Paul"), QStringLiteral("MP")};

struct Fixture {
    // The clock is fixed before the Workspace is built, so every claim filed carries the same send
    // date until a test moves the clock.
    Fixture()
    {
        fakes.clock.set(QDateTime(QDate(2008, 3, 5), QTime(9, 0)));
        ws = std::make_unique<Workspace>(dir.path(), fakes.services());
        prepareWorkspace(*ws);
    }
    // prix is a QVariant so that a row can leave the price null, as the "no amount at all" case of
    // withoutLetter needs. tyOffre may be passed empty.
    void addOffer(const QString &nom, const QVariant &prix, const QString &piece1 = QStringLiteral("Ticket"),
                  const QString &tyOffre = QStringLiteral("ODR"), int reste = 2)
    {
        Table &p = ws->produits();
        p.append();
        p.setValue(QStringLiteral("NomProduit"), nom);
        p.setValue(QStringLiteral("TyOffre"), tyOffre);
        p.setValue(QStringLiteral("NumProduit"), QStringLiteral("QM1234"));
        p.setValue(QStringLiteral("Piece1"), piece1);
        p.setValue(QStringLiteral("PrixEuro"), prix);
        p.setValue(QStringLiteral("Reste"), reste);
        p.post();
    }
    // Every row of a table in view order, as "field=value" texts of the named fields.
    QStringList rows(Table &t, const QStringList &fields) const
    {
        QStringList out;
        // The table is refreshed and then walked from first to eof, which moves its current row.
        // Use keysInView when the current row must stay put.
        t.refresh();
        for (t.first(); !t.eof(); t.next()) {
            QStringList cells;
            for (const QString &f : fields) cells << t.text(f);
            // The cells are joined with '|', so expected rows read like "key|product|date".
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The claim keys the ledger shows, in its order, read without moving its current row.
    static QStringList keysInView(const Table &t)
    {
        QStringList out;
        // Reading by position with valueAt leaves the current row and the filter untouched.
        // replaceWhateverTheLedgerShows relies on this to compare the view before and after a
        // replacement.
        for (int pos = 0; pos < t.recordCount(); ++pos) out << t.valueAt(pos, QStringLiteral("NomRembours")).toString();
        return out;
    }
    int reste(const QString &nom)
    {
        Table &p = ws->produits();
        p.locate(QStringLiteral("NomProduit"), nom);
        return p.integer(QStringLiteral("Reste"));
    }

    // Members are built in declaration order: dir first, because fakes takes a path inside it, and
    // ws after both.
    TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    std::unique_ptr<Workspace> ws;
};

} // namespace

class TestClaims : public QObject {
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QString>("produit");
        QTest::addColumn<QString>("initiales");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("fichier");
        // The key is cut on the name as written, before '/' and ':' are dropped, so those
        // characters still use up room. Here the name stops after "pack de". The dropped colon
        // leaves its two blanks side by side, which gives the double space.
        QTest::newRow("dropped characters still count")
            << QStringLiteral("Lait 1/2 écrémé : pack de 6 bouteilles") << QStringLiteral("MA")
            << QStringLiteral("Lait 12 écrémé  pack de MA") << QStringLiteral("Lait 12 écrémé  pack de MA .rtf");
        QTest::newRow("short name") << QStringLiteral("Yaourt nature x8") << QStringLiteral("MA")
                                    << QStringLiteral("Yaourt nature x8 MA")
                                    << QStringLiteral("Yaourt nature x8 MA .rtf");
        // The key keeps what the old file names could not hold; the file must stay in courriers/.
        QTest::newRow("separators leave the file name") << QStringLiteral("Pâtes\\Riz <x2>") << QStringLiteral("D/L")
                                                        << QStringLiteral("Pâtes\\Riz x2 D/L")
                                                        << QStringLiteral("PâtesRiz x2 DL .rtf");
        // 24 characters then a character written as two units: never half of it.
        QTest::newRow("no half character") << (QString(24, QLatin1Char('a')) + QStringLiteral("😀b"))
                                           << QStringLiteral("MA") << (QString(24, QLatin1Char('a')) + QStringLiteral(" MA"))
                                           << (QString(24, QLatin1Char('a')) + QStringLiteral(" MA .rtf"));
    }
    void names()
    {
        QFETCH(QString, produit);
        QFETCH(QString, initiales);
        QFETCH(QString, cle);
        QFETCH(QString, fichier);
        QCOMPARE(claimKey(produit, initiales), cle);
        QCOMPARE(letterFileName(produit, initiales), fichier);
        // letterFilePath places the file name under courriers/ in the folder given.
        QCOMPARE(letterFilePath(QStringLiteral("/tmp/w"), produit, initiales), QStringLiteral("/tmp/w/courriers/") + fichier);
        // Every parenthesis is removed, nested ones included.
        QCOMPARE(withoutParentheses(QStringLiteral("(MARTIN (Anne))")), QStringLiteral("MARTIN Anne"));
    }

    // A new claim writes the three tables; the history mark follows the key whatever its case.
    void newClaim()
    {
        Fixture f;
        // The offer type is left empty here. After filing, it reads "SOR" both on the claim and on
        // the offer itself.
        f.addOffer(QStringLiteral("Yaourt nature x8"), 2.5, QStringLiteral("Ticket"), QString());
        // Before any claim exists, the account's list entry is its plain name.
        QCOMPARE(accountListEntry(f.ws->rembours3(), QStringLiteral("Yaourt nature x8"), kAnne),
                 kAnne.name);
        QCOMPARE(fileClaim(*f.ws, QStringLiteral("Yaourt nature x8"), kAnne, shownAmount(2.5)),
                 ClaimResult::Recorded);
        const QStringList claimFields{QStringLiteral("NomRembours"), QStringLiteral("NomProduit"),
                                      QStringLiteral("TyOffre"), QStringLiteral("NumProduit"),
                                      QStringLiteral("Initiales"), QStringLiteral("DateEnvoi"),
                                      QStringLiteral("MontantPrevu"), QStringLiteral("NomFichierRTF"),
                                      QStringLiteral("Nom")};
        // One claim row holds the key, the offer's fields, the initials, the date as
        // day/month/year, the amount with a decimal comma, the letter file name and the account
        // name.
        QCOMPARE(f.rows(f.ws->rembours3(), claimFields),
                 QStringList{QStringLiteral("Yaourt nature x8 MA|Yaourt nature x8|SOR|QM1234|MA|05/03/2008|2,5|"
                                            "Yaourt nature x8 MA .rtf|MARTIN Anne")});
        QCOMPARE(f.rows(f.ws->memoire(), {QStringLiteral("NomProduit"), QStringLiteral("DateEnvoi"),
                                          QStringLiteral("NumProduit"), QStringLiteral("Nom")}),
                 QStringList{QStringLiteral("Yaourt nature x8|05/03/2008|QM1234|MARTIN Anne")});
        // Filing the claim lowers the offer's Reste from 2 to 1.
        QCOMPARE(f.reste(QStringLiteral("Yaourt nature x8")), 1);
        f.ws->produits().locate(QStringLiteral("NomProduit"), QStringLiteral("Yaourt nature x8"));
        QCOMPARE(f.ws->produits().text(QStringLiteral("TyOffre")), QStringLiteral("SOR"));

        const ClaimAccount lower{kAnne.name, QStringLiteral("ma")};
        // The same account with lowercase initials still finds the existing claim. Its entry comes
        // back in parentheses, marking that it already has a claim on this offer.
        QCOMPARE(accountListEntry(f.ws->rembours3(), QStringLiteral("Yaourt nature x8"), lower),
                 QStringLiteral("(MARTIN Anne)"));
        QCOMPARE(accountListEntry(f.ws->rembours3(), QStringLiteral("Yaourt nature x8"), kPaul), kPaul.name);

        // An amount field that does not read as money stores 0, the Reste never goes below 0.
        f.addOffer(QStringLiteral("Café moulu"), 1.0, QStringLiteral("Ticket"), QStringLiteral("ODR"), 0);
        // The amount "n/a" does not read as money, so it is stored as 0. The offer's Reste is
        // already 0 and stays there.
        QCOMPARE(fileClaim(*f.ws, QStringLiteral("Café moulu"), kAnne, QStringLiteral("n/a")),
                 ClaimResult::Recorded);
        f.ws->rembours3().locate(QStringLiteral("NomRembours"), QStringLiteral("Café moulu MA"));
        QCOMPARE(f.ws->rembours3().money(QStringLiteral("MontantPrevu")), 0.0);
        QCOMPARE(f.reste(QStringLiteral("Café moulu")), 0);

        // An offer name that is not in the table makes fileClaim throw StoreError.
        QVERIFY_THROWS_EXCEPTION(StoreError, fileClaim(*f.ws, QStringLiteral("Absent"), kAnne, QString()));
    }

    // The same offer and account again: No keeps everything; Yes replaces the claim and this
    // account's memory row only, and does not lower the Reste a second time.
    void replaceClaim()
    {
        Fixture f;
        f.addOffer(QStringLiteral("Yaourt nature x8"), 2.5);
        QCOMPARE(fileClaim(*f.ws, QStringLiteral("Yaourt nature x8"), kAnne, shownAmount(2.5)),
                 ClaimResult::Recorded);
        QCOMPARE(fileClaim(*f.ws, QStringLiteral("Yaourt nature x8"), kPaul, shownAmount(2.5)),
                 ClaimResult::Recorded);
        // Two claims from different accounts take the Reste from 2 down to 0.
        QCOMPARE(f.reste(QStringLiteral("Yaourt nature x8")), 0);

        // Answering No gives Kept. The question comes with the "Attention !" title and exactly one
        // beep.
        f.fakes.dialogs.answer(false);
        // The clock is moved so that a replaced row can be told apart by its new date.
        f.fakes.clock.set(QDateTime(QDate(2008, 4, 1), QTime(9, 0)));
        QCOMPARE(fileClaim(*f.ws, QStringLiteral("Yaourt nature x8"), kAnne, shownAmount(3)),
                 ClaimResult::Kept);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.fakes.dialogs.last().text, kReplace);
        QCOMPARE(f.fakes.sound.beeps, 1);
        const QStringList claimFields{QStringLiteral("NomRembours"), QStringLiteral("DateEnvoi"),
                                      QStringLiteral("MontantPrevu")};
        const QStringList before = f.rows(f.ws->rembours3(), claimFields);

        f.fakes.dialogs.answer(true);
        QCOMPARE(fileClaim(*f.ws, QStringLiteral("Yaourt nature x8"), kAnne, shownAmount(3)),
                 ClaimResult::Replaced);
        // The rows are sorted because only their content is checked here, not their order in view.
        QStringList after = f.rows(f.ws->rembours3(), claimFields);
        after.sort();
        // Only Anne's row takes the new date and amount, while Paul's row is left as it was.
        QCOMPARE(after, (QStringList{QStringLiteral("Yaourt nature x8 MA|01/04/2008|3"),
                                     QStringLiteral("Yaourt nature x8 MP|05/03/2008|2,5")}));
        QVERIFY(before != after);
        QStringList memory = f.rows(f.ws->memoire(), {QStringLiteral("Nom"), QStringLiteral("DateEnvoi")});
        memory.sort();
        // The memory table keeps one row per account. Anne's row is replaced, not added alongside
        // the old one.
        QCOMPARE(memory, (QStringList{QStringLiteral("MARTIN Anne|01/04/2008"),
                                      QStringLiteral("MARTINEZ Paul|05/03/2008")}));
        // A replacement does not lower the Reste again.
        QCOMPARE(f.reste(QStringLiteral("Yaourt nature x8")), 0);
    }

    // A table refusing its row leaves all three as they were: no claim, no memory, the Reste
    // not lowered; a refused replacement keeps the old claim and its memory.
    void aRefusedTableWritesNothing_data()
    {
        // file names the table file that gets the trigger, and trigger is the SQL that makes that
        // table refuse. replace tells whether Anne already has a claim, which makes the refused
        // call a replacement.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("trigger");
        QTest::addColumn<bool>("replace");
        // This trigger aborts every insert into Memoire. The third row expects a replacement to be
        // refused by it too.
        const QByteArray memory = "CREATE TRIGGER refus BEFORE INSERT ON Memoire BEGIN SELECT RAISE(ABORT, 'refus'); END;";
        QTest::newRow("memory, new claim") << QStringLiteral("memoire") << memory << false;
        // Refusing updates to Produits blocks the lowering of the Reste.
        QTest::newRow("offer, new claim")
            << QStringLiteral("produits")
            << QByteArray("CREATE TRIGGER refus BEFORE UPDATE ON Produits BEGIN SELECT RAISE(ABORT, 'refus'); END;") << false;
        QTest::newRow("memory, replacement") << QStringLiteral("memoire") << memory << true;
    }
    void aRefusedTableWritesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, trigger);
        QFETCH(bool, replace);
        Fixture f;
        f.addOffer(QStringLiteral("Yaourt nature x8"), 2.5);
        f.addOffer(QStringLiteral("Café moulu"), 1.0);
        // Memoire is made by the first claim.
        QCOMPARE(fileClaim(*f.ws, QStringLiteral("Café moulu"), kPaul, shownAmount(1)), ClaimResult::Recorded);
        // With replace set, Anne's claim is filed first, so the call that meets the trigger is a
        // replacement.
        if (replace)
            QCOMPARE(fileClaim(*f.ws, QStringLiteral("Yaourt nature x8"), kAnne, shownAmount(2.5)),
                     ClaimResult::Recorded);
        const QStringList claimFields{QStringLiteral("NomRembours"), QStringLiteral("DateEnvoi"),
                                      QStringLiteral("MontantPrevu")};
        const QStringList memoryFields{QStringLiteral("NomProduit"), QStringLiteral("Nom"), QStringLiteral("DateEnvoi")};
        const QStringList claims = f.rows(f.ws->rembours3(), claimFields);
        const QStringList memory = f.rows(f.ws->memoire(), memoryFields);
        const int reste = f.reste(QStringLiteral("Yaourt nature x8"));

        // The trigger is written straight into the table's file, outside the Workspace.
        QVERIFY(test::execSql(f.dir.file(QStringLiteral("tables/%1.db").arg(file)), trigger.constData()));
        f.fakes.clock.set(QDateTime(QDate(2008, 4, 1), QTime(9, 0)));
        // Yes is answered so that a replacement goes as far as writing.
        f.fakes.dialogs.answer(true);
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 fileClaim(*f.ws, QStringLiteral("Yaourt nature x8"), kAnne, shownAmount(3)));
        // After the throw, all three tables must match the snapshots taken before, so nothing is
        // left half written.
        QCOMPARE(f.rows(f.ws->rembours3(), claimFields), claims);
        QCOMPARE(f.rows(f.ws->memoire(), memoryFields), memory);
        QCOMPARE(f.reste(QStringLiteral("Yaourt nature x8")), reste);
    }

    // Replacing a claim finds the old one whatever the refund ledger shows, and leaves the ledger
    // on the filter and the claim it showed (on the replacement when it showed the old claim).
    void replaceWhateverTheLedgerShows_data()
    {
        QTest::addColumn<QString>("account");   // the "Compte:" criterion, none when empty
        QTest::addColumn<QString>("current");   // the ledger's current claim before
        QTest::addColumn<QString>("currentAfter");
        const QString anne = QStringLiteral("Yaourt nature x8 MA");
        const QString paulYaourt = QStringLiteral("Yaourt nature x8 MP");
        const QString paulCafe = QStringLiteral("Café moulu MP");
        // The rows cover the ledger filtered on Paul with Paul's yaourt claim current, no filter
        // with another claim current, and no filter with Anne's claim itself current. In the last
        // case the claim is still current after replacement because its key is unchanged.
        QTest::newRow("filtered on another account") << kPaul.name << paulYaourt << paulYaourt;
        QTest::newRow("no filter, on another claim") << QString() << paulCafe << paulCafe;
        QTest::newRow("no filter, on the claim replaced") << QString() << anne << anne;
    }
    void replaceWhateverTheLedgerShows()
    {
        QFETCH(QString, account);
        QFETCH(QString, current);
        QFETCH(QString, currentAfter);
        Fixture f;
        f.addOffer(QStringLiteral("Yaourt nature x8"), 2.5);
        f.addOffer(QStringLiteral("Café moulu"), 1.0);
        // This files three claims: Anne and Paul on the yaourt offer, and Paul on the coffee.
        for (const auto &[offre, who] : {std::pair{QStringLiteral("Yaourt nature x8"), kAnne},
                                         std::pair{QStringLiteral("Yaourt nature x8"), kPaul},
                                         std::pair{QStringLiteral("Café moulu"), kPaul}})
            QCOMPARE(fileClaim(*f.ws, offre, who, shownAmount(2.5)), ClaimResult::Recorded);

        Ledger ledger(*f.ws);
        LedgerCriteria criteria;
        criteria.byAccount = !account.isEmpty();
        criteria.accountName = account;
        // The filter text is kept so the test can check that the replacement restores it.
        const QString filter = ledger.applyFilter(criteria);
        Table &claims = f.ws->rembours3();
        QVERIFY(claims.locate(QStringLiteral("NomRembours"), current));
        // The keys in view and the total are captured before the replacement, to be compared after
        // it.
        const QStringList shown = Fixture::keysInView(claims);
        const QString totalShown = ledger.expectedTotalText();

        f.fakes.dialogs.answer(true);
        f.fakes.clock.set(QDateTime(QDate(2008, 4, 1), QTime(9, 0)));
        QCOMPARE(fileClaim(*f.ws, QStringLiteral("Yaourt nature x8"), kAnne, shownAmount(3)),
                 ClaimResult::Replaced);
        // Exactly one question is asked during the replacement.
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{kReplace});

        // The file holds the new claim alone under its key.
        QCOMPARE(claims.query(QStringLiteral("SELECT DateEnvoi, MontantPrevu FROM Rembours3 WHERE NomRembours = ?"),
                              {QStringLiteral("Yaourt nature x8 MA")}),
                 (QList<QVariantList>{{QStringLiteral("2008-04-01"), 3.0}}));
        // Under the key there is one row, with the new date and the amount 3, and the table still
        // holds three rows. The old claim is therefore replaced, not joined by a second row.
        QCOMPARE(claims.query(QStringLiteral("SELECT COUNT(*) FROM Rembours3")).value(0).value(0).toInt(), 3);
        // The ledger shows what it showed, standing where it stood.
        QCOMPARE(claims.filter(), filter);
        QVERIFY(claims.filtered());
        QCOMPARE(Fixture::keysInView(claims), shown);
        QCOMPARE(claims.text(QStringLiteral("NomRembours")), currentAfter);
        QCOMPARE(claims.valueAt(claims.recNo(), QStringLiteral("NomRembours")).toString(), currentAfter);
        // Its totals follow the claims in view: unchanged when the replaced claim is not one of them.
        QCoreApplication::processEvents();
        // When filtered on Paul, Anne's change from 2.5 to 3 is out of view, so the total is
        // unchanged. With no filter the total moves.
        if (!account.isEmpty()) QCOMPARE(ledger.expectedTotalText(), totalShown);
        else QVERIFY(ledger.expectedTotalText() != totalShown);
    }

    // A claim recorded without a letter is refused with the reason, in this order.
    void withoutLetter_data()
    {
        QTest::addColumn<bool>("occasionnel");
        QTest::addColumn<QVariant>("prix");
        QTest::addColumn<QString>("piece1");
        QTest::addColumn<QString>("message");
        // The checks run in this order: an occasional account first, then an amount of 0, then a
        // missing first enclosure. A null price passes, unlike 0.
        QTest::newRow("occasional account") << true << QVariant(2.5) << QStringLiteral("Ticket")
                                            << QStringLiteral("Pas d'enregistrement pour les comptes occasionnels !");
        QTest::newRow("amount of 0") << false << QVariant(0.0) << QStringLiteral("Ticket")
                                     << QStringLiteral("Vous devez renseigner le montant du remboursement prévu !");
        QTest::newRow("no enclosure") << false << QVariant(2.5) << QString()
                                      << QStringLiteral("Enregistrement impossible !");
        QTest::newRow("no amount at all passes") << false << QVariant() << QStringLiteral("Ticket") << QString();
        QTest::newRow("ready") << false << QVariant(2.5) << QStringLiteral("Ticket") << QString();
    }
    void withoutLetter()
    {
        QFETCH(bool, occasionnel);
        QFETCH(QVariant, prix);
        QFETCH(QString, piece1);
        QFETCH(QString, message);
        Fixture f;
        f.addOffer(QStringLiteral("Yaourt"), prix, piece1);
        // The result is true only when no message is expected. A refusal shows one warning titled
        // "Attention !", and an acceptance shows no dialog at all.
        QCOMPARE(mayRecordWithoutLetter(*f.ws, QStringLiteral("Yaourt"), occasionnel), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(f.fakes.dialogs.log().isEmpty());
        } else {
            QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
            QCOMPARE(f.fakes.dialogs.last().text, message);
        }
    }
};

KERBO_TEST(TestClaims)
#include "tst_claims.moc"
