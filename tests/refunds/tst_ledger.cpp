/*
 * Tests the ledger's rules without any window. ledgerFilter turns LedgerCriteria into a filter
 * expression and rewrites bad amount bounds in place. Ledger applies that filter to the claims
 * table and totals only the claims in view, and it also sorts, stores typed fields, deletes, opens
 * and archives claims. shortDecimal writes amounts. Most checks are data-driven: each _data slot
 * fills QTest rows that its twin slot fetches. LedgerFixture supplies the workspace, six sample
 * claims, fake dialogs and direct SQL on the claims table.
 */
#include "LedgerFixture.h"
#include "TestMain.h"
#include "refunds/Ledger.h"

#include <QFile>
#include <QTest>
#include <algorithm>

using namespace kerbo;
using kerbo::test::LedgerFixture;

namespace {
// Dates go into the filter expressions as dd/MM/yyyy, so this date appears there as '05/03/2008'.
const QDate kWorkedDate(2008, 3, 5);
const QString kAttention = QStringLiteral("Attention !");
} // namespace

// This declaration lets LedgerCriteria be used as a QTest column and read back with QFETCH.
Q_DECLARE_METATYPE(kerbo::LedgerCriteria)

// The ledger's rules without any window: the filter text, the claims and totals in view, the
// sort orders and the refunds window's operations.
class TestLedger : public QObject {
    Q_OBJECT

private slots:
    // Ticked criteria are joined with " and " in the panel's order. A minimum becomes a strict
    // '>', and each value is quoted as text.
    void workedExampleFilterText()
    {
        LedgerCriteria c;
        c.bySentDate = true;
        c.sentDate = kWorkedDate;
        c.byAccount = true;
        c.accountName = QStringLiteral("Martin");
        c.byExpectedAmount = true;
        c.expectedMin = QStringLiteral("10");
        QCOMPARE(ledgerFilter(c),
                 QStringLiteral("DateEnvoi ='05/03/2008' and Nom ='Martin' and MontantPrevu >'10'"));
    }

    void filterTerms_data()
    {
        QTest::addColumn<LedgerCriteria>("criteria");
        QTest::addColumn<QString>("expression");
        // The four amount boxes as ledgerFilter leaves them in the criteria it was given, in the
        // order min expected, max expected, min received, max received.
        QTest::addColumn<QStringList>("boxesAfter"); // Edit3, Edit5, Edit6, Edit7

        LedgerCriteria none;
        // With nothing ticked the expression is empty, which applyFilter takes to mean no filter
        // at all.
        QTest::newRow("nothing ticked") << none << QString() << QStringList{"", "", "", ""};

        LedgerCriteria untickedValues = none;
        untickedValues.accountName = QStringLiteral("MARTIN Anne");
        untickedValues.expectedMin = QStringLiteral("abc");
        // Boxes whose criterion is unticked are not checked: "abc" neither enters the expression
        // nor gets emptied.
        QTest::newRow("values of unticked boxes are ignored and kept")
            << untickedValues << QString() << QStringList{"abc", "", "", ""};

        LedgerCriteria maxiAfterAccount = none;
        maxiAfterAccount.byAccount = true;
        maxiAfterAccount.accountName = QStringLiteral("Martin");
        maxiAfterAccount.byExpectedAmount = true;
        maxiAfterAccount.expectedMax = QStringLiteral("20");
        // A maximum becomes a strict '<' and comes after the account term.
        QTest::newRow("expected maxi after an account")
            << maxiAfterAccount << QStringLiteral("Nom ='Martin' and MontantPrevu <'20'") << QStringList{"", "20", "", ""};

        LedgerCriteria shortest = none;
        shortest.byExpectedAmount = true;
        shortest.expectedMin = QStringLiteral("10,50");
        shortest.expectedMax = QStringLiteral(" 1000,00 ");
        // Only the expression is normalised: " 1000,00 " is trimmed and shortened to 1000, while
        // the boxes keep what was typed.
        QTest::newRow("amounts written back as the shortest decimal")
            << shortest << QStringLiteral("MontantPrevu >'10,5' and MontantPrevu <'1000'")
            << QStringList{"10,50", " 1000,00 ", "", ""};

        LedgerCriteria notANumber = none;
        notANumber.byExpectedAmount = true;
        notANumber.expectedMin = QStringLiteral("dix");
        notANumber.expectedMax = QStringLiteral("30");
        notANumber.byReceivedAmount = true;
        notANumber.receivedMin = QStringLiteral("inf");
        notANumber.receivedMax = QStringLiteral("12,5");
        // A bound that is not a number, here "dix" and "inf", is left out of the expression and
        // its box is emptied. The other bound of the same criterion still applies.
        QTest::newRow("a bound that is no number is dropped and emptied")
            << notANumber << QStringLiteral("MontantPrevu <'30' and MontantReel <'12,5'")
            << QStringList{"", "30", "", "12,5"};

        LedgerCriteria bothEmpty = none;
        bothEmpty.byReceivedAmount = true;
        // A ticked amount criterion with no bound adds no term.
        QTest::newRow("ticked amount with both boxes empty") << bothEmpty << QString() << QStringList{"", "", "", ""};

        LedgerCriteria quote = none;
        quote.byAccount = true;
        quote.accountName = QStringLiteral("D'ARTAGNAN jean");
        // The quote is doubled, as SQL literals need, so a name containing an apostrophe cannot
        // end the literal early.
        QTest::newRow("a quote is doubled") << quote << QStringLiteral("Nom ='D''ARTAGNAN jean'")
                                            << QStringList{"", "", "", ""};

        LedgerCriteria byRefund = none;
        byRefund.byRefundDate = true;
        byRefund.refundDate = kWorkedDate;
        QTest::newRow("refund date alone") << byRefund << QStringLiteral("DateRembours ='05/03/2008'")
                                           << QStringList{"", "", "", ""};

        LedgerCriteria all = none;
        all.bySentDate = all.byAccount = all.byOfferType = all.byRefundDate = all.byExpectedAmount = all.byReceivedAmount = true;
        all.sentDate = QDate(2008, 1, 2);
        all.accountName = QStringLiteral("MARTIN Anne");
        all.offerType = QStringLiteral("SOR");
        all.refundDate = QDate(2008, 2, 1);
        all.expectedMin = QStringLiteral("1");
        all.expectedMax = QStringLiteral("100");
        all.receivedMin = QStringLiteral("0,5");
        all.receivedMax = QStringLiteral("99,99");
        // The full order is: sent date, account, offer type, refund date, expected min and max,
        // received min and max.
        QTest::newRow("every criterion, in the panel's order")
            << all
            << QStringLiteral("DateEnvoi ='02/01/2008' and Nom ='MARTIN Anne' and TyOffre ='SOR' and "
                              "DateRembours ='01/02/2008' and MontantPrevu >'1' and MontantPrevu <'100' and "
                              "MontantReel >'0,5' and MontantReel <'99,99'")
            << QStringList{"1", "100", "0,5", "99,99"};
    }
    void filterTerms()
    {
        QFETCH(LedgerCriteria, criteria);
        QFETCH(QString, expression);
        QFETCH(QStringList, boxesAfter);
        QCOMPARE(ledgerFilter(criteria), expression);
        // The criteria are read back after the call, which shows that ledgerFilter edits the
        // amount bounds in place.
        QCOMPARE(QStringList({criteria.expectedMin, criteria.expectedMax, criteria.receivedMin, criteria.receivedMax}), boxesAfter);
    }

    // Nothing ticked leaves all six sample claims in view. The totals are written with two
    // decimals and a comma.
    void nothingTickedShowsEveryClaimAndTheWholeTotals()
    {
        LedgerFixture f;
        f.addSample();
        Ledger ledger(*f.ws);
        LedgerCriteria c;
        QCOMPARE(ledger.applyFilter(c), QString());
        QCOMPARE(f.claims().recordCount(), 6);
        QCOMPARE(ledger.expectedTotalText(), QStringLiteral("63,00"));
        QCOMPARE(ledger.receivedTotalText(), QStringLiteral("40,49"));
    }

    // The criteria, applied: the claims in view and the totals over exactly them.
    void filteredClaimsAndTotals_data()
    {
        QTest::addColumn<LedgerCriteria>("criteria");
        QTest::addColumn<QStringList>("produits");
        QTest::addColumn<QString>("prevu");
        QTest::addColumn<QString>("reel");

        LedgerCriteria mini;
        mini.byExpectedAmount = true;
        mini.expectedMin = QStringLiteral("10,25");
        // The bound is strict, so "Café moulu 250 g", which expects exactly 10,25, is left out.
        QTest::newRow("expected above 10,25, strictly")
            << mini << QStringList{"Lessive liquide 2 L", "Rasoir 3 lames", "Zeste citron"} << QStringLiteral("45,50")
            << QStringLiteral("37,99");

        LedgerCriteria quote;
        quote.byAccount = true;
        quote.accountName = QStringLiteral("D'ARTAGNAN jean");
        QTest::newRow("an account with a quote") << quote << QStringList{"Biscuits chocolat", "Lessive liquide 2 L"}
                                                 << QStringLiteral("15,25") << QStringLiteral("10,50");

        LedgerCriteria sent;
        sent.bySentDate = true;
        sent.sentDate = kWorkedDate;
        QTest::newRow("date sent, none of them refunded yet but one")
            << sent << QStringList{"Café moulu 250 g", "Yaourt nature x8"} << QStringLiteral("12,75") << QStringLiteral("2,50");

        LedgerCriteria unpaid;
        unpaid.byAccount = true;
        unpaid.accountName = QStringLiteral("D'ARTAGNAN jean");
        unpaid.byOfferType = true;
        unpaid.offerType = QStringLiteral("ODR");
        unpaid.byExpectedAmount = true;
        unpaid.expectedMax = QStringLiteral("5");
        // The total of an empty set of amounts is an empty text, not "0,00": the one claim shown
        // has no received amount.
        QTest::newRow("a sum over no amount is empty")
            << unpaid << QStringList{"Biscuits chocolat"} << QStringLiteral("4,75") << QString();

        LedgerCriteria received;
        received.byRefundDate = true;
        received.refundDate = QDate(2008, 4, 2);
        received.byReceivedAmount = true;
        received.receivedMax = QStringLiteral("7,5");
        // A bound on the received amount narrows the view itself, so it limits the expected total
        // as well.
        QTest::newRow("received maxi is strict and covers both totals")
            << received << QStringList{"Yaourt nature x8"} << QStringLiteral("2,50") << QStringLiteral("2,50");

        LedgerCriteria nothing;
        nothing.byOfferType = true;
        nothing.offerType = QStringLiteral("COL");
        QTest::newRow("no claim at all") << nothing << QStringList{} << QString() << QString();
    }
    void filteredClaimsAndTotals()
    {
        QFETCH(LedgerCriteria, criteria);
        QFETCH(QStringList, produits);
        QFETCH(QString, prevu);
        QFETCH(QString, reel);
        LedgerFixture f;
        f.addSample();
        Ledger ledger(*f.ws);
        ledger.applyFilter(criteria);
        // The names are sorted before comparing, so the order of the view does not matter here.
        QStringList shown = f.column(QStringLiteral("NomProduit"));
        shown.sort();
        QCOMPARE(shown, produits);
        QCOMPARE(ledger.expectedTotalText(), prevu);
        QCOMPARE(ledger.receivedTotalText(), reel);

        // A new filter never builds on the previous one.
        LedgerCriteria none;
        // Applying empty criteria brings all six claims back, so filters replace each other and
        // are never combined.
        ledger.applyFilter(none);
        QCOMPARE(f.claims().recordCount(), 6);
    }

    void totalsFollowClaimsAddedElsewhere()
    {
        LedgerFixture f;
        Ledger ledger(*f.ws);
        // An empty table gives an empty total text.
        ledger.refreshTotals();
        QCOMPARE(ledger.expectedTotalText(), QString());
        f.add(test::sampleClaims().first());
        // The total is refreshed by the ledger itself after the fixture adds a row, possibly later
        // through the event loop, hence QTRY_COMPARE.
        QTRY_COMPARE(ledger.expectedTotalText(), QStringLiteral("2,50"));
    }

    void everySortIsDescending_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("field");
        // One row for each sort that ledgerSorts offers; the field is the index name without its
        // first three characters.
        for (const LedgerSort &s : ledgerSorts()) QTest::newRow(qPrintable(s.index)) << s.index << s.index.mid(3);
    }
    void everySortIsDescending()
    {
        QFETCH(QString, index);
        QFETCH(QString, field);
        LedgerFixture f;
        f.addSample();
        Ledger ledger(*f.ws);
        LedgerCriteria martin;
        martin.byAccount = true;
        martin.accountName = QStringLiteral("MARTIN Anne");
        ledger.applyFilter(martin);
        ledger.sortBy(index);
        // The "Compte" sort orders by the Nom column.
        const QString column = field == QLatin1String("Compte") ? QStringLiteral("Nom") : field;
        QList<QVariant> values;
        Table &t = f.claims();
        for (t.first(); !t.eof(); t.next()) values << t.value(column);
        // The four MARTIN Anne claims are still the only rows in view, so sorting keeps the
        // filter.
        QCOMPARE(values.size(), 4); // the filter in force stays
        for (int i = 1; i < values.size(); ++i) {
            const QVariant &a = values[i - 1], &b = values[i];
            // Empty values must come last. A pair ending in an empty value is skipped, but an
            // empty value followed by a filled one fails.
            if (b.isNull()) continue; // nothing sorts after an empty value: it goes last
            QVERIFY2(!a.isNull(), qPrintable(column));
            // Each value is compared by its type, with ties allowed: strings as text, dates as
            // dates, anything else as a number.
            const bool ordered = a.typeId() == QMetaType::QString ? a.toString() >= b.toString()
                                 : a.typeId() == QMetaType::QDate ? a.toDate() >= b.toDate()
                                                                  : a.toDouble() >= b.toDouble();
            QVERIFY2(ordered, qPrintable(column + QLatin1Char(' ') + a.toString() + QLatin1String(" / ") + b.toString()));
        }
    }

    void validerStoresTheTypedFieldsAndThePickedDate()
    {
        LedgerFixture f;
        f.addSample();
        Ledger ledger(*f.ws);
        QVERIFY(f.claims().locate(QStringLiteral("NomProduit"), QStringLiteral("Café moulu 250 g")));
        // The typed texts, in RefundFields order: product name, sent date, account, offer type,
        // expected amount and received amount.
        const RefundFields typed{QStringLiteral("Café moulu 500 g"), QStringLiteral("06/03/2008"), QStringLiteral("MARTIN Anne"),
                                 QStringLiteral("ODR"), QStringLiteral("11,5"), QStringLiteral("11,25")};
        // The second argument is the date picked for the refund, and it is stored in DateRembours.
        QVERIFY(ledger.storeClaimFields(typed, QDate(2008, 4, 20)));
        // Dates are stored in ISO form and amounts with a decimal point. The row is still found
        // under its old NomRembours key even though the product name changed.
        QCOMPARE(f.sql(QStringLiteral("SELECT NomProduit, DateEnvoi, TyOffre, MontantPrevu, DateRembours, MontantReel "
                                      "FROM Rembours3 WHERE NomRembours = 'Café moulu 250 g MA'")),
                 QList<QStringList>({{"Café moulu 500 g", "2008-03-06", "ODR", "11.5", "2008-04-20", "11.25"}}));
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    void aRefusedValueStoresNothing_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The index picks the field to spoil through the array below: 5 is the received amount and
        // 1 the sent date, and 31/02 is not a real date.
        QTest::newRow("amount") << 5 << QStringLiteral("onze") << QStringLiteral("'onze' n'est pas une valeur numérique valide");
        QTest::newRow("date") << 1 << QStringLiteral("31/02/2008") << QStringLiteral("'31/02/2008' n'est pas une date correcte");
    }
    void aRefusedValueStoresNothing()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        LedgerFixture f;
        f.addSample();
        Ledger ledger(*f.ws);
        const auto before = f.sql(QStringLiteral("SELECT * FROM Rembours3 ORDER BY NomRembours"));
        QVERIFY(f.claims().locate(QStringLiteral("NomProduit"), QStringLiteral("Café moulu 250 g")));
        RefundFields typed{QStringLiteral("Café moulu 500 g"), QStringLiteral("06/03/2008"), QStringLiteral("MARTIN Anne"),
                           QStringLiteral("ODR"), QStringLiteral("11,5"), QStringLiteral("11,25")};
        // The pointers follow RefundFields' order, so a row's index can name the field it
        // replaces.
        QString *fields[] = {&typed.productName, &typed.sentDate, &typed.accountName, &typed.offerType, &typed.expectedAmount,
                             &typed.receivedAmount};
        *fields[field] = text;
        // A single bad field makes the whole call fail, with exactly one message naming the
        // refused text.
        QVERIFY(!ledger.storeClaimFields(typed, QDate(2008, 4, 20)));
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{message});
        // The table must be unchanged and back in Browse, so the edit was cancelled and not left
        // open.
        QCOMPARE(f.sql(QStringLiteral("SELECT * FROM Rembours3 ORDER BY NomRembours")), before);
        QVERIFY(f.claims().state() == Table::State::Browse);
    }

    void deletingAsksFirst()
    {
        LedgerFixture f;
        f.addSample();
        Ledger ledger(*f.ws);
        QVERIFY(f.claims().locate(QStringLiteral("NomProduit"), QStringLiteral("Rasoir 3 lames")));
        // No keeps all six claims; Yes then deletes the current one. Both times the same question
        // is asked.
        f.fakes.dialogs.answer(false);
        QVERIFY(!ledger.deleteClaim());
        QCOMPARE(f.claims().recordCount(), 6);
        f.fakes.dialogs.answer(true);
        QVERIFY(ledger.deleteClaim());
        QCOMPARE(f.claims().recordCount(), 5);
        QVERIFY(!f.claims().locate(QStringLiteral("NomProduit"), QStringLiteral("Rasoir 3 lames")));
        QCOMPARE(f.fakes.dialogs.log().size(), 2);
        for (const auto &e : f.fakes.dialogs.log()) {
            QCOMPARE(e.kind, QStringLiteral("question"));
            QCOMPARE(e.title, kAttention);
            QCOMPARE(e.text, QStringLiteral("Supprimer ce remboursement ?"));
        }
    }

    void aClaimWithoutProductNameIsNotOpened()
    {
        LedgerFixture f;
        Ledger ledger(*f.ws);
        // An empty table is refused with the same message as a claim without a product name, so
        // two refusals give two messages.
        QVERIFY(!ledger.mayOpenClaim()); // an empty table
        test::Claim bare = test::sampleClaims().first();
        bare.produit.clear();
        f.add(bare);
        QVERIFY(!ledger.mayOpenClaim());
        // A claim with a product name can be opened and shows no message.
        f.add(test::sampleClaims()[1]);
        QVERIFY(f.claims().locate(QStringLiteral("NomProduit"), QStringLiteral("Café moulu 250 g")));
        QVERIFY(ledger.mayOpenClaim());
        QCOMPARE(f.fakes.dialogs.log().size(), 2);
        for (const auto &e : f.fakes.dialogs.log()) {
            QCOMPARE(e.title, kAttention);
            QCOMPARE(e.text, Ledger::notByLetterMessage());
        }
    }

    void archivingAnUnpaidClaimAsksFirst()
    {
        LedgerFixture f;
        f.addSample();
        Ledger ledger(*f.ws);
        QVERIFY(f.claims().locate(QStringLiteral("NomProduit"), QStringLiteral("Café moulu 250 g")));
        const RefundFields shown{QStringLiteral("Café moulu 250 g"), QStringLiteral("05/03/2008"), QStringLiteral("MARTIN Anne"),
                                 QStringLiteral("SOR"), QStringLiteral("10,25"), QString()};
        LedgerCriteria c;
        f.fakes.dialogs.answer(false);
        // The received amount is empty, so the claim is unpaid and archiving asks first. No leaves
        // all six claims and writes no archives.xls.
        QVERIFY(!ledger.archiveClaim(shown, QDate(2008, 5, 14), c));
        QCOMPARE(f.fakes.dialogs.texts(),
                 QStringList{QStringLiteral("Ce produit n'a pas été encore remboursé, voulez-vous l'archiver ?")});
        QCOMPARE(f.fakes.dialogs.last().title, kAttention);
        QCOMPARE(f.claims().recordCount(), 6);
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("archives.xls"))));
    }

    // shortDecimal drops trailing zeros, uses a comma, does not group thousands and writes
    // negative zero as "0".
    void amountsWrittenShortest_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("10,50") << 10.5 << QStringLiteral("10,5");
        QTest::newRow("10") << 10.0 << QStringLiteral("10");
        QTest::newRow("10,25") << 10.25 << QStringLiteral("10,25");
        QTest::newRow("0,1") << 0.1 << QStringLiteral("0,1");
        QTest::newRow("no grouping") << 1234567.5 << QStringLiteral("1234567,5");
        QTest::newRow("-0") << -0.0 << QStringLiteral("0");
    }
    void amountsWrittenShortest()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(kerbo::shortDecimal(value), text);
    }
};

KERBO_TEST(TestLedger)
#include "tst_ledger.moc"
