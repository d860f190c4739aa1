/*
 * Tests which claims are late. A claim is late when it has no refund date and its reminder date,
 * or its sending date when it has no reminder, is older than the delay. The same rule is checked
 * through OverdueClaims' per-row test, through its recount and count, through countOverdue, and
 * through the overdueOnly criterion of Ledger::applyFilter. The tests also cover the filter text,
 * the criterion combined with an account and amounts and its totals, the refunds tab's title, the
 * countChanged signal and the reading of params/Relance.txt. readDelay has to run before the
 * delay, count or filter are used.
 */
#include "LedgerFixture.h"
#include "TestMain.h"
#include "refunds/Ledger.h"
#include "refunds/Overdue.h"

#include <QSignalSpy>
#include <QTest>

using namespace kerbo;
using kerbo::test::Claim;
using kerbo::test::LedgerFixture;

namespace {
// 60 days before this date is 15/03/2008, the cutoff that appears in the expected expressions.
const QDate kToday(2008, 5, 14); // the fixture's clock
const QString kAttention = QStringLiteral("Attention !");

// A claim sent `sentDaysAgo` days ago (none when negative), reminded and refunded as told.
struct Case {
    int sentDaysAgo = -1;
    int remindedDaysAgo = -1;
    bool refunded = false;
};

void addCase(LedgerFixture &f, const QString &name, const Case &c, const QString &account = QStringLiteral("MARTIN Anne"),
             double expected = 10)
{
    // A negative sentDaysAgo first stores today, and the date is cleared below. A refunded claim
    // gets yesterday's refund date and a received amount equal to the expected one.
    Claim claim{name, QStringLiteral("ODR"), account, kToday.addDays(-std::max(0, c.sentDaysAgo)),
                expected, c.refunded ? kToday.addDays(-1) : QDate(), c.refunded ? std::optional<double>(expected) : std::nullopt};
    f.add(claim);
    Table &t = f.claims();
    QVERIFY(t.locate(QStringLiteral("NomProduit"), name));
    // The reminder date, and the clearing of the sending date, are not carried by Claim, so they
    // are written by editing the added row.
    t.edit();
    if (c.remindedDaysAgo >= 0) t.setValue(QStringLiteral("DateRelance"), kToday.addDays(-c.remindedDaysAgo));
    if (c.sentDaysAgo < 0) t.clearField(QStringLiteral("DateEnvoi"));
    t.post();
}

} // namespace

// This declaration lets Case be used as a QTest column.
Q_DECLARE_METATYPE(Case)

// Claims waiting longer than the reminder delay: which are late, the "En retard" criterion with
// the others and its totals, the count for the tab, and the delay's settings file.
class TestOverdue : public QObject {
    Q_OBJECT

private slots:
    void lateAroundTheDelay_data()
    {
        QTest::addColumn<Case>("claim");
        QTest::addColumn<bool>("late");
        // With the delay at 60 the cutoff is 15/03/2008. Sent 61 days ago is 14/03, which is
        // earlier than the cutoff and so late; sent 60 days ago is 15/03, which is not strictly
        // earlier.
        QTest::newRow("sent 61 days ago") << Case{61} << true;
        QTest::newRow("sent 60 days ago") << Case{60} << false;
        QTest::newRow("sent 59 days ago") << Case{59} << false;
        // A refunded claim is never late, however old it is.
        QTest::newRow("sent 61 days ago, refunded") << Case{61, -1, true} << false;
        // The reminder date takes the place of the sending date, so an old claim reminded 59 days
        // ago is not late.
        QTest::newRow("sent long ago, reminded 59 days ago") << Case{200, 59} << false;
        QTest::newRow("sent long ago, reminded 61 days ago") << Case{200, 61} << true;
        QTest::newRow("no sending date") << Case{-1} << false;
    }
    // The same answer from the rule, the grid's test of a row, the count and the filter.
    void lateAroundTheDelay()
    {
        QFETCH(Case, claim);
        QFETCH(bool, late);
        LedgerFixture f;
        addCase(f, QStringLiteral("Produit à tester"), claim);
        // A second claim, sent 10 days ago, makes the count and the filter pick one claim out of
        // two.
        addCase(f, QStringLiteral("Produit à l'heure"), Case{10});
        Ledger ledger(*f.ws);
        // No Relance.txt exists here, so readDelay falls back to 60.
        ledger.overdue().readDelay();
        QCOMPARE(ledger.overdue().delayDays(), 60);

        QVERIFY(f.claims().locate(QStringLiteral("NomProduit"), QStringLiteral("Produit à tester")));
        // The per-row test takes a record number, as a grid would pass it.
        QCOMPARE(ledger.overdue().isOverdueAt(f.claims().recNo()), late);
        ledger.overdue().recount();
        QCOMPARE(ledger.overdue().count(), late ? 1 : 0);
        // The free function, given today and the delay explicitly, must agree with the object's
        // count.
        QCOMPARE(countOverdue(f.claims(), kToday, 60), late ? 1 : 0);

        LedgerCriteria c;
        c.overdueOnly = true;
        ledger.applyFilter(c);
        QCOMPARE(f.column(QStringLiteral("NomProduit")),
                 late ? QStringList{QStringLiteral("Produit à tester")} : QStringList{});
    }

    void filterText()
    {
        // The cutoff is written as dd/MM/yyyy. true means the table has a DateRelance column, so
        // ifnull picks the reminder date when there is one and the sending date otherwise.
        QCOMPARE(overdueFilter(QDate(2008, 3, 15), true),
                 QStringLiteral("DateRembours ='' and ifnull(DateRelance,DateEnvoi) <'15/03/2008'"));
        // A claims table not yet upgraded counts from the sending date.
        QCOMPARE(overdueFilter(QDate(2008, 3, 15), false), QStringLiteral("DateRembours ='' and DateEnvoi <'15/03/2008'"));
    }

    // "En retard" with "Compte:": only that account's late claims, and the totals over them.
    void combinedWithAccountAndTotals()
    {
        LedgerFixture f;
        addCase(f, QStringLiteral("Lait 1 L"), Case{70}, QStringLiteral("MARTIN Anne"), 2.5);
        addCase(f, QStringLiteral("Café 250 g"), Case{90}, QStringLiteral("MARTIN Anne"), 4);
        addCase(f, QStringLiteral("Thé vert"), Case{30}, QStringLiteral("MARTIN Anne"), 8);
        addCase(f, QStringLiteral("Riz 1 kg"), Case{65, -1, true}, QStringLiteral("MARTIN Anne"), 16);
        addCase(f, QStringLiteral("Pâtes 500 g"), Case{80}, QStringLiteral("D'ARTAGNAN jean"), 32);
        Ledger ledger(*f.ws);
        ledger.overdue().readDelay();

        LedgerCriteria c;
        c.overdueOnly = true;
        c.byAccount = true;
        c.accountName = QStringLiteral("MARTIN Anne");
        const QString expression = ledger.applyFilter(c);
        // The account term comes first and the late-claim terms follow.
        QCOMPARE(expression, QStringLiteral("Nom ='MARTIN Anne' and DateRembours ='' and "
                                            "ifnull(DateRelance,DateEnvoi) <'15/03/2008'"));
        QStringList shown = f.column(QStringLiteral("NomProduit"));
        shown.sort();
        // Lait (70 days) and Café (90 days) are late. Thé is too recent, Riz is refunded and Pâtes
        // belongs to the other account. 2,50 + 4 gives 6,50 expected, and nothing has been
        // received.
        QCOMPARE(shown, (QStringList{QStringLiteral("Café 250 g"), QStringLiteral("Lait 1 L")}));
        QCOMPARE(ledger.expectedTotalText(), QStringLiteral("6,50"));
        QCOMPARE(ledger.receivedTotalText(), QString());

        // With an amount bound as well, and the other account.
        c.accountName = QStringLiteral("D'ARTAGNAN jean");
        c.byExpectedAmount = true;
        c.expectedMin = QStringLiteral("20");
        ledger.applyFilter(c);
        QCOMPARE(f.column(QStringLiteral("NomProduit")), QStringList{QStringLiteral("Pâtes 500 g")});
        // Pâtes, late and expecting 32, passes the strict minimum of 20.
        QCOMPARE(ledger.expectedTotalText(), QStringLiteral("32,00"));

        // The count on the tab is every late claim, whatever the view.
        ledger.overdue().recount();
        // Lait, Café and Pâtes: the count ignores the filter in force.
        QCOMPARE(ledger.overdue().count(), 3);
        QCOMPARE(ledger.overdue().tabTitle(), QStringLiteral("Rembours. (3 en retard)"));
    }

    void tabTitle_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        // A count of zero gives the bare title with no suffix.
        QTest::newRow("none") << 0 << QStringLiteral("Rembours.");
        QTest::newRow("one") << 1 << QStringLiteral("Rembours. (1 en retard)");
        QTest::newRow("three") << 3 << QStringLiteral("Rembours. (3 en retard)");
    }
    void tabTitle()
    {
        QFETCH(int, count);
        QFETCH(QString, title);
        QCOMPARE(refundsTabTitle(count), title);
    }

    // The count follows the claims: a refund recorded takes a claim out of it.
    void countFollowsTheClaims()
    {
        LedgerFixture f;
        addCase(f, QStringLiteral("Lait 1 L"), Case{70});
        addCase(f, QStringLiteral("Café 250 g"), Case{90});
        Ledger ledger(*f.ws);
        ledger.overdue().readDelay();
        ledger.overdue().recount();
        QCOMPARE(ledger.overdue().count(), 2);
        // The spy is attached after the first recount, so only the change caused by the refund is
        // recorded.
        QSignalSpy changed(&ledger.overdue(), &OverdueClaims::countChanged);
        Table &t = f.claims();
        QVERIFY(t.locate(QStringLiteral("NomProduit"), QStringLiteral("Lait 1 L")));
        t.edit();
        t.setValue(QStringLiteral("DateRembours"), kToday);
        t.post();
        // Posting a refund date triggers the recount, possibly through the event loop, and the
        // signal carries the new count of 1.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 1);
    }

    void delaySetting_data()
    {
        // A null QByteArray means no file. The "empty file" row's QByteArray("") is not null, so
        // it writes a file with nothing in it.
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QByteArray>("fileAfter");
        // A missing file is created with the default. A valid value is used as it is, blanks
        // trimmed, and the file is not rewritten. A refused value gives 60 and a warning, and the
        // file keeps what it held.
        QTest::newRow("missing: written with 60") << QByteArray() << 60 << false << QByteArray("60\r\n");
        QTest::newRow("30") << QByteArray("30\r\n") << 30 << false << QByteArray("30\r\n");
        QTest::newRow("with blanks") << QByteArray(" 45 \r\n") << 45 << false << QByteArray(" 45 \r\n");
        QTest::newRow("a word") << QByteArray("soixante\r\n") << 60 << true << QByteArray("soixante\r\n");
        QTest::newRow("zero") << QByteArray("0\r\n") << 60 << true << QByteArray("0\r\n");
        QTest::newRow("negative") << QByteArray("-5\r\n") << 60 << true << QByteArray("-5\r\n");
        QTest::newRow("empty file") << QByteArray("") << 60 << true << QByteArray("");
        // 3651 days is refused like zero, negative numbers and words.
        QTest::newRow("ten years and a day") << QByteArray("3651\r\n") << 60 << true << QByteArray("3651\r\n");
    }
    // Read like the other settings files; a bad value gives the default and one message per run.
    void delaySetting()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, days);
        QFETCH(bool, warned);
        QFETCH(QByteArray, fileAfter);
        LedgerFixture f;
        const QString path = f.dir.file(QStringLiteral("params/Relance.txt"));
        QFile::remove(path);
        if (!file.isNull()) f.dir.write(QStringLiteral("params/Relance.txt"), file);
        OverdueClaims overdue(*f.ws);
        overdue.readDelay();
        // Two reads show a single message, so the warning is not repeated on the second read.
        overdue.readDelay(); // read again when the tab comes up: told once only
        QCOMPARE(overdue.delayDays(), days);
        QCOMPARE(f.dir.read(QStringLiteral("params/Relance.txt")), fileAfter);
        if (!warned) {
            QVERIFY(f.fakes.dialogs.log().isEmpty());
            return;
        }
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
        QCOMPARE(f.fakes.dialogs.last().title, kAttention);
        // The expected text is built from the value that readReminderDelay reads back, and it
        // names the default of 60 days.
        QCOMPARE(f.fakes.dialogs.last().text, badReminderDelayMessage(readReminderDelay(f.ws->settings()).read));
        QVERIFY(f.fakes.dialogs.last().text.contains(QStringLiteral("60 jours")));
    }

    // The delay changes which claims are late.
    void delayFromTheFile()
    {
        LedgerFixture f;
        // With a delay of 30, the claim sent 31 days ago is late and the one sent 30 days ago is
        // not.
        f.dir.write(QStringLiteral("params/Relance.txt"), "30\r\n");
        addCase(f, QStringLiteral("Lait 1 L"), Case{31});
        addCase(f, QStringLiteral("Café 250 g"), Case{30});
        Ledger ledger(*f.ws);
        ledger.overdue().readDelay();
        LedgerCriteria c;
        c.overdueOnly = true;
        ledger.applyFilter(c);
        QCOMPARE(f.column(QStringLiteral("NomProduit")), QStringList{QStringLiteral("Lait 1 L")});
    }
};

KERBO_TEST(TestOverdue)
#include "tst_overdue.moc"
