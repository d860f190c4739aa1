/*
 * Drives the "Rembours." tab and its refunds window through widgets looked up by objectName,
 * against a ledger of six sample claims, and checks captions, filters, totals, chart bars,
 * sorting, the claim window's buttons and the text and workbook exports. Each test builds its own
 * Fixture, so no state is shared between tests. Modal windows are handled by queuing a zero-delay
 * timer before the action that opens them; the timer then inspects or drives the window and closes
 * it. Questions the tab asks go to fake dialogs whose answer is set before the action and whose
 * log is read afterwards.
 */
#include "Accessibility.h"
#include "LedgerFixture.h"
#include "RefundsTabFixture.h"
#include "TestMain.h"
#include "letters/ui/LetterEditor.h"
#include "refunds/Workbook.h"
#include "refunds/ui/RefundsTab.h"
#include "refunds/ui/RefundsWindow.h"
#include "store/ui/TableGrid.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <functional>

using namespace kerbo;
using kerbo::test::LedgerFixture;

namespace {
// The six filter boxes, in the order ticked() reports them; tests compare ticked() against lists
// in this same order.
const char *const kChecks[] = {"CheckBoxDate",  "CheckBoxNom",      "CheckBoxType",
                               "CheckBoxDate2", "CheckBoxmontant1", "CheckBoxMontant2"};
// The date the fake clock is set to, and the date the tab's date pickers show.
const QDate kToday(2008, 5, 14);
} // namespace

// The "Rembours." tab and the refunds window, driven by their objectNames.
class TestRefundsTab : public QObject {
    Q_OBJECT

    struct Fixture : test::RefundsTabFixture {
        using RefundsTabFixture::RefundsTabFixture;
        // Typed widget lookups by objectName; w<T>() comes from the fixture base.
        QPushButton *button(const char *name) const { return w<QPushButton>(name); }
        QLineEdit *edit(const char *name) const { return w<QLineEdit>(name); }
        // The refunds window belongs to the tab, so it exists before any row is clicked and can be
        // given as a timer's context.
        RefundsWindow *window() const { return tab->refundsWindow(); }
        // Names of the ticked filter boxes, in kChecks order, so an empty list means no criterion
        // is active.
        QStringList ticked() const
        {
            QStringList out;
            for (const char *c : kChecks)
                if (w<QCheckBox>(c)->isChecked()) out << QLatin1String(c);
            return out;
        }
        // One list per bar set of the first series, with the values rounded to the cent. For
        // example, a summed 40.489999… gives qRound64(4048.9999…) = 4049, which is 40.49, and that
        // compares equal to the literal.
        QList<QList<qreal>> bars() const
        {
            auto *view = w<QChartView>("ChartRembours");
            auto *series = qobject_cast<QBarSeries *>(view->chart()->series().value(0));
            QList<QList<qreal>> out;
            for (QBarSet *set : series->barSets()) {
                QList<qreal> values;
                // to the cent: a sum of amounts is no exact binary fraction
                for (int i = 0; i < set->count(); ++i) values << qRound64(set->at(i) * 100) / 100.0;
                out << values;
            }
            return out;
        }
        // The total labels show text, for example "63,00", or nothing when no claim is in view.
        QString total(const char *name) const { return w<QLabel>(name)->text(); }
        // A plain click on the row of `produit` (an empty grid when it is empty); `inside` runs
        // while the refunds window is up, which is then closed with its close box if still open.
        void clickRow(const QString &produit, const std::function<void()> &inside = {}, Qt::KeyboardModifiers keys = {})
        {
            // indexOf gives -1 when the product is not in the grid.
            const int row = gridColumn(QStringLiteral("NomProduit")).indexOf(produit);
            const int col = grid()->tableModel()->column(QStringLiteral("NomProduit"));
            // A null string means "click blank space", but "" does not. An empty string that is
            // not null still looks up the row of a claim with no product name, as the
            // unnamed-claim test needs.
            const QPoint at = produit.isNull() ? QPoint(50, 50)
                                               : grid()->visualRect(grid()->tableModel()->index(row, col)).center();
            // The timer is queued before the click, so it runs from the event loop the click leads
            // to. If the window did not open, nothing is inspected or closed. Using the window as
            // context drops the call if the window is destroyed first.
            QTimer::singleShot(0, window(), [this, inside] {
                if (!window()->isVisible()) return;
                if (inside) inside();
                if (window()->isVisible()) window()->close();
            });
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, keys, at);
        }
        void filter() { button("BoutonFiltrer")->click(); }
    };

private slots:
    // Button captions must match exactly, including their trailing spaces.
    void captionsHintsAndColumns()
    {
        Fixture f;
        const struct {
            const char *name, *caption, *hint;
        } buttons[] = {
            {"BoutonArchiverTableur", "Archiver rembours", "Transfère les rembours effectués dans le tableur"},
            {"BoutonToutArchiverTableur", "Tout archiver    ", "Transfère tous les remboursements dans le tableur"},
            {"BoutonCopierTableur", "Copier rembours  ", "Copie les rembours dans le tableur"},
            {"BoutonArchTableur", "Arch.", "Ouvre les archives dans le tableur"},
            {"BoutonCopTableur", "Cop.", "Ouvre la copie des rembours dans le tableur"},
            {"BoutonCopierTexte", "Copier rembours ", "Copie les rembours dans l'éditeur de texte"},
            {"BoutonArchiverTexte", "Archiver rembours", "Transfère les rembours effectués dans l'éditeur de texte"},
            {"BoutonToutArchiverTexte", "Tout archiver   ", "Transfère tous les rembours dans l'éditeur de texte"},
            {"BoutonCopTexte", "Cop.", "Ouvre la copie des rembours dans l'éditeur de texte"},
            {"BoutonArchTexte", "Arch.", "Ouvre les archives dans l'éditeur de texte"},
        };
        // fromUtf8 because the literals hold accented characters.
        for (const auto &b : buttons) {
            QCOMPARE(f.button(b.name)->text(), QString::fromUtf8(b.caption));
            QCOMPARE(f.button(b.name)->toolTip(), QString::fromUtf8(b.hint));
        }
        QCOMPARE(f.w<QGroupBox>("PanelTableur")->toolTip(), QStringLiteral("Traitement des rembours vers tableur"));
        QCOMPARE(f.w<QGroupBox>("PanelTexte")->toolTip(), QStringLiteral("Traitement des rembours vers traitement de texte"));
        QCOMPARE(f.grid()->toolTip(),
                 QStringLiteral("Pour modifier une valeur, appuyez sur la touche CTRL et cliquez , puis clic droit pour valider"));
        QCOMPARE(f.w<QChartView>("ChartRembours")->toolTip(), QStringLiteral("Double-cliquez pour changer la taille du graphique"));
        QCOMPARE(f.w<QChartView>("ChartRembours")->chart()->title(), QStringLiteral("Etat des remboursements"));
        QCOMPARE(f.window()->windowTitle(), QStringLiteral("Gestion des remboursements"));

        QHeaderView *header = f.grid()->horizontalHeader();
        QStringList titles;
        // Walks the header in visual order and skips hidden sections, so the list is what the user
        // sees from left to right.
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (!header->isSectionHidden(logical))
                titles << f.grid()->model()->headerData(logical, Qt::Horizontal).toString();
        }
        // The ledger's seven columns, then the day of the last reminder.
        QCOMPARE(titles, QStringList({"Type", "Produit", "Date d'envoi", "Compte", "Mt Prevu", "Date Rembours", "Mt Réel",
                                      "Date relance"}));

        QStringList sorts;
        // Sorting radios are compared in findChildren order, and none is selected at start.
        for (QRadioButton *r : f.w<QGroupBox>("PanelTri")->findChildren<QRadioButton *>()) {
            sorts << r->text();
            QVERIFY(!r->isChecked());
        }
        QCOMPARE(sorts, QStringList({"Nom produit", "Date d'envoi", "Compte", "Mt prévu", "Date rembours", "Mt réel"}));

        // The chart's first series holds two bar sets: expected amounts (green) and real amounts
        // (blue).
        const auto bars = f.w<QChartView>("ChartRembours")->chart()->series().value(0);
        const auto sets = qobject_cast<QBarSeries *>(bars)->barSets();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0]->label(), QStringLiteral("Montant prévu"));
        QCOMPARE(sets[0]->color(), QColor(0, 255, 0));
        QCOMPARE(sets[1]->label(), QStringLiteral("Montant réel"));
        QCOMPARE(sets[1]->color(), QColor(0, 128, 255));
        QVERIFY(qobject_cast<QBarSeries *>(bars)->isLabelsVisible());
    }

    void showingTheTabTicksNothingButTheUserDoes()
    {
        Fixture f;
        // Sets the clock before showing the tab again, so the pickers are reset to this day.
        f.fakes.clock.set(QDateTime(kToday, QTime(9, 0)));
        // The tab is hidden and shown again so that the second showing picks up the account added
        // meanwhile. The total still comes from the first showing.
        f.tab->hide();
        f.addAccount(QStringLiteral("ZOLA Emile"));
        f.tab->show(); // a second showing, after an account was added
        QCOMPARE(f.ticked(), QStringList());
        QCOMPARE(f.w<QDateEdit>("PickerDateEnvoi")->date(), kToday);
        QCOMPARE(f.w<QDateEdit>("PickerDateRembours")->date(), kToday);
        auto *comptes = f.w<QComboBox>("ComboCompte");
        // Two sample accounts plus the new one, added last.
        QCOMPARE(comptes->count(), 3);
        QCOMPARE(comptes->itemText(2), QStringLiteral("ZOLA Emile"));
        QCOMPARE(f.total("TotalPrevu"), QStringLiteral("63,00")); // the first showing summed

        // Each control, changed by the user, ticks its own box.
        f.w<QDateEdit>("PickerDateEnvoi")->setDate(QDate(2008, 3, 5));
        // Setting the date from code still counts as a change and ticks only the date box.
        QCOMPARE(f.ticked(), QStringList{"CheckBoxDate"});
        comptes->setFocus();
        // A key press moves the combo's current item, which ticks the account box.
        QTest::keyClick(comptes, Qt::Key_Down);
        QVERIFY(f.ticked().contains(QStringLiteral("CheckBoxNom")));
        QTest::keyClicks(f.w<QComboBox>("ComboTyOffre")->lineEdit(), QStringLiteral("SOR"));
        QVERIFY(f.ticked().contains(QStringLiteral("CheckBoxType")));
        // editingFinished on an empty field leaves its box unticked.
        emit f.edit("Edit6")->editingFinished(); // left empty: nothing
        QVERIFY(!f.ticked().contains(QStringLiteral("CheckBoxMontant2")));
        f.edit("Edit5")->setText(QStringLiteral("20"));
        emit f.edit("Edit5")->editingFinished();
        // Four boxes ticked, in kChecks order; Edit5 ticks CheckBoxmontant1.
        QCOMPARE(f.ticked(), QStringList({"CheckBoxDate", "CheckBoxNom", "CheckBoxType", "CheckBoxmontant1"}));

        // Nothing unticks a box but the user; showing again changes no tick.
        f.tab->hide();
        // Showing the tab again resets the send date to today but keeps all four ticks.
        f.tab->show();
        QCOMPARE(f.ticked().size(), 4);
        QCOMPARE(f.w<QDateEdit>("PickerDateEnvoi")->date(), kToday);
    }

    // With no box ticked, filtering keeps all six claims. 63,00 is the sum of their expected
    // amounts, and 40,49 = 19,99 + 10,50 + 7,50 + 2,50, the four real amounts.
    void noBoxTickedShowsEveryClaim()
    {
        Fixture f;
        f.filter();
        QCOMPARE(f.grid()->model()->rowCount(), 6);
        QCOMPARE(f.total("TotalPrevu"), QStringLiteral("63,00"));
        QCOMPARE(f.total("TotalReel"), QStringLiteral("40,49"));
        QCOMPARE(f.bars(), QList<QList<qreal>>({{63.0}, {40.49}}));
    }

    void expectedMiniFiltersGridTotalsAndBars()
    {
        Fixture f;
        // With 10,25 in Edit3, three claims remain (45,50 expected, 37,99 real). Café moulu 250 g,
        // whose expected amount is exactly 10,25, is not among them.
        f.edit("Edit3")->setText(QStringLiteral("10,25"));
        emit f.edit("Edit3")->editingFinished();
        f.filter();
        QStringList shown = f.gridColumn(QStringLiteral("NomProduit"));
        shown.sort();
        QCOMPARE(shown, QStringList({"Lessive liquide 2 L", "Rasoir 3 lames", "Zeste citron"}));
        QCOMPARE(f.total("TotalPrevu"), QStringLiteral("45,50"));
        QCOMPARE(f.total("TotalReel"), QStringLiteral("37,99"));
        QCOMPARE(f.bars(), QList<QList<qreal>>({{45.5}, {37.99}}));
        QCOMPARE(f.edit("Edit3")->text(), QStringLiteral("10,25"));

        // A bound that is no number is emptied and dropped.
        f.edit("Edit5")->setText(QStringLiteral("vingt"));
        // "vingt" is cleared by filtering, and the result is the same three rows as before.
        f.filter();
        QCOMPARE(f.edit("Edit5")->text(), QString());
        QCOMPARE(f.grid()->model()->rowCount(), 3);

        // No claim in view: no total, no bar.
        f.edit("Edit5")->setText(QStringLiteral("10,3"));
        // A 10,3 bound leaves no row. Both bar sets are then empty, not zero.
        f.filter();
        QCOMPARE(f.grid()->model()->rowCount(), 0);
        QCOMPARE(f.total("TotalPrevu"), QString());
        QCOMPARE(f.bars(), QList<QList<qreal>>({{}, {}}));
    }

    void anAccountWithAQuoteFilters()
    {
        Fixture f;
        auto *comptes = f.w<QComboBox>("ComboCompte");
        const int i = comptes->findText(QStringLiteral("D'ARTAGNAN jean"));
        QVERIFY(i >= 0);
        comptes->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, so the signal is sent by hand as a user
        // choice would. The apostrophe in the name must still filter without any error dialog.
        emit comptes->activated(i);
        f.filter();
        // D'ARTAGNAN jean owns two claims, whose expected amounts total 15,25.
        QCOMPARE(f.gridColumn(QStringLiteral("Nom")), QStringList(2, QStringLiteral("D'ARTAGNAN jean")));
        QCOMPARE(f.total("TotalPrevu"), QStringLiteral("15,25"));
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    void sortsAreDescending_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("first");
        // Claims with no real amount give empty cells, which come last in this descending order.
        QTest::newRow("Mt réel") << "RadioMontantReel" << "MontantReel" << QStringList{"19,99", "10,50", "7,50", "2,50", "", ""};
        QTest::newRow("Nom produit") << "RadioNomProduit" << "NomProduit"
                                     << QStringList{"Zeste citron", "Yaourt nature x8", "Rasoir 3 lames",
                                                    "Lessive liquide 2 L", "Café moulu 250 g", "Biscuits chocolat"};
        // Dates are shown as dd/MM/yyyy but sorted as dates: 07/03 comes before 05/03, which comes
        // before 20/02.
        QTest::newRow("Date d'envoi") << "RadioDateEnvoi" << "DateEnvoi"
                                      << QStringList{"07/03/2008", "05/03/2008", "05/03/2008", "20/02/2008",
                                                     "15/01/2008", "02/01/2008"};
    }
    void sortsAreDescending()
    {
        QFETCH(QString, radio);
        QFETCH(QString, field);
        QFETCH(QStringList, first);
        Fixture f;
        // One click on a radio is enough to re-sort; no filter run is needed.
        f.w<QRadioButton>(qPrintable(radio))->click();
        QCOMPARE(f.gridColumn(field), first);
    }

    void doubleClicksSwapTheChartGeometry()
    {
        Fixture f;
        auto *chart = f.w<QChartView>("ChartRembours");
        // The small chart in the corner. A double click switches it to the large geometry, and a
        // second double click switches it back.
        QCOMPARE(chart->geometry(), QRect(634, 490, 230, 130));
        QTest::mouseDClick(chart->viewport(), Qt::LeftButton);
        QCOMPARE(chart->geometry(), QRect(128, 230, 740, 390));
        QTest::mouseDClick(chart->viewport(), Qt::LeftButton);
        QCOMPARE(chart->geometry(), QRect(634, 490, 230, 130));
    }

    void aPlainClickOpensTheClaim()
    {
        Fixture f;
        // The clock is set so that PickerRembours starts on kToday.
        f.fakes.clock.set(QDateTime(kToday, QTime(9, 0)));
        bool opened = false;
        f.clickRow(QStringLiteral("Café moulu 250 g"), [&] {
            opened = true;
            QCOMPARE(f.edit("DBEditNomProduit")->text(), QStringLiteral("Café moulu 250 g"));
            QCOMPARE(f.edit("DBEditDateEnvoi")->text(), QStringLiteral("05/03/2008"));
            QCOMPARE(f.edit("DBEditNom")->text(), QStringLiteral("MARTIN Anne"));
            QCOMPARE(f.edit("DBEditTyOffre")->text(), QStringLiteral("SOR"));
            QCOMPARE(f.edit("DBEditMontantPrevu")->text(), QStringLiteral("10,25"));
            QCOMPARE(f.edit("DBEditMontantReel")->text(), QString());
            QCOMPARE(f.w<QDateEdit>("PickerRembours")->date(), kToday);
            // Focus starts on the real amount, the field left to fill.
            QCOMPARE(f.window()->focusWidget(), f.edit("DBEditMontantReel"));
            QCOMPARE(test::unnamedControls(f.window()), QStringList());
            QCOMPARE(test::mislabelled(f.window()), QStringList());
            QCOMPARE(test::accessibleNameOf(f.window(), "DBEditMontantReel"), QStringLiteral("Montant réel :"));
        });
        QVERIFY(opened);
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    void returnOnARowOpensItToo()
    {
        Fixture f;
        f.grid()->setFocus();
        // The current cell is row 1, so Return must open that row's claim.
        f.grid()->setCurrentIndex(f.grid()->model()->index(1, f.grid()->tableModel()->column(QStringLiteral("NomProduit"))));
        QString shown;
        // Context is the window, so the timer runs while the window opened by Return is up.
        QTimer::singleShot(0, f.window(), [&] {
            shown = f.edit("DBEditNomProduit")->text();
            f.window()->close();
        });
        QTest::keyClick(f.grid(), Qt::Key_Return);
        QCOMPARE(shown, f.gridColumn(QStringLiteral("NomProduit")).value(1));
        QVERIFY(!shown.isEmpty());
    }

    void validerStoresTheTypedFieldsAndThePickedDate()
    {
        Fixture f;
        f.clickRow(QStringLiteral("Café moulu 250 g"), [&] {
            f.edit("DBEditMontantReel")->setText(QStringLiteral("10,25"));
            f.edit("DBEditNomProduit")->setText(QStringLiteral("Café moulu 500 g"));
            f.w<QDateEdit>("PickerRembours")->setDate(QDate(2008, 5, 10));
            f.button("BoutonValider")->click();
            QVERIFY(!f.window()->isVisible());
        });
        // The row is found by NomRembours, which stays "Café moulu 250 g MA" although the product
        // name was changed. The store holds ISO dates and a decimal point, and Valider leaves
        // MontantPrevu unchanged.
        QCOMPARE(f.sql(QStringLiteral("SELECT NomProduit, DateRembours, MontantReel, MontantPrevu FROM Rembours3 "
                                      "WHERE NomRembours = 'Café moulu 250 g MA'")),
                 QList<QStringList>({{"Café moulu 500 g", "2008-05-10", "10.25", "10.25"}}));
        // 40,49 + 10,25 = 50,74: the totals are read again after Valider.
        QCOMPARE(f.total("TotalReel"), QStringLiteral("50,74"));
    }

    // "Abandonner" and the close box store nothing; the totals are read again either way.
    void leavingWithoutValiderStoresNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Abandonner") << false;
        QTest::newRow("close box") << true;
    }
    void leavingWithoutValiderStoresNothing()
    {
        QFETCH(bool, closeBox);
        Fixture f;
        // A snapshot of the claim's stored row, to compare after leaving.
        const auto before = f.sql(QStringLiteral("SELECT * FROM Rembours3 WHERE NomRembours = 'Café moulu 250 g MA'"));
        f.clickRow(QStringLiteral("Café moulu 250 g"), [&] {
            f.edit("DBEditMontantReel")->setText(QStringLiteral("99"));
            f.edit("DBEditNom")->setText(QStringLiteral("ZOLA Emile"));
            // another program changes a claim meanwhile
            f.sql(QStringLiteral("UPDATE Rembours3 SET MontantPrevu = 30 WHERE NomRembours = 'Zeste citron MA'"));
            if (closeBox) f.window()->close();
            else f.button("BoutonAbandonner")->click();
        });
        QCOMPARE(f.sql(QStringLiteral("SELECT * FROM Rembours3 WHERE NomRembours = 'Café moulu 250 g MA'")), before);
        // The ledger's record keeps its account after the account field was edited without
        // Valider.
        QCOMPARE(f.claims().text(QStringLiteral("Nom")), QStringLiteral("MARTIN Anne"));
        QCOMPARE(f.total("TotalPrevu"), QStringLiteral("73,00"));
        QCOMPARE(f.total("TotalReel"), QStringLiteral("40,49"));
    }

    void aRefusedValueKeepsTheWindowAndWhatWasTyped()
    {
        Fixture f;
        // A snapshot of the whole table; a refused value must not store any field, not even the
        // valid one.
        const auto before = f.sql(QStringLiteral("SELECT * FROM Rembours3 ORDER BY NomRembours"));
        bool stayed = false;
        f.clickRow(QStringLiteral("Café moulu 250 g"), [&] {
            f.edit("DBEditMontantReel")->setText(QStringLiteral("10,25"));
            f.edit("DBEditMontantPrevu")->setText(QStringLiteral("onze"));
            f.button("BoutonValider")->click();
            stayed = f.window()->isVisible();
            QCOMPARE(f.edit("DBEditMontantPrevu")->text(), QStringLiteral("onze"));
            QCOMPARE(f.edit("DBEditMontantReel")->text(), QStringLiteral("10,25"));
        });
        QVERIFY(stayed);
        // Exactly one message, naming the refused text.
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{QStringLiteral("'onze' n'est pas une valeur numérique valide")});
        QCOMPARE(f.sql(QStringLiteral("SELECT * FROM Rembours3 ORDER BY NomRembours")), before);
    }

    void suprimeRemboursAsksThenCloses_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void suprimeRemboursAsksThenCloses()
    {
        QFETCH(bool, yes);
        Fixture f;
        // The fake answer is set before the click, because the question is asked while the window
        // is up.
        f.fakes.dialogs.answer(yes);
        f.clickRow(QStringLiteral("Rasoir 3 lames"), [&] {
            f.button("BoutonSupprimeRembours")->click();
            // The window closes whether the answer is yes or no.
            QVERIFY(!f.window()->isVisible());
        });
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{QStringLiteral("Supprimer ce remboursement ?")});
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QCOMPARE(f.gridColumn(QStringLiteral("NomProduit")).contains(QStringLiteral("Rasoir 3 lames")), !yes);
        // On yes the row is deleted: 63,00 − 15,00 for Rasoir 3 lames gives 48,00.
        QCOMPARE(f.total("TotalPrevu"), yes ? QStringLiteral("48,00") : QStringLiteral("63,00"));
    }

    void archivingAnUnpaidClaimAnsweredNoKeepsTheWindow()
    {
        Fixture f;
        bool stayed = false;
        // No to archiving an unrefunded claim: the window stays, and the claim count stays at six.
        f.fakes.dialogs.answer(false);
        f.clickRow(QStringLiteral("Café moulu 250 g"), [&] {
            f.button("BoutonArchiveRembours")->click();
            stayed = f.window()->isVisible();
        });
        QVERIFY(stayed);
        QCOMPARE(f.fakes.dialogs.texts(),
                 QStringList{QStringLiteral("Ce produit n'a pas été encore remboursé, voulez-vous l'archiver ?")});
        QCOMPARE(f.claims().recordCount(), 6);
    }

    // "Archive rembours" puts what the window shows into the workbook (the typed amount too,
    // not yet stored), then the claim leaves the ledger and the totals follow.
    void archivingFromTheWindowWritesWhatItShows()
    {
        // The expected total is kept so the test can check that it changes once the claim leaves.
        Fixture f;
        const QString totalBefore = f.total("TotalPrevu");
        f.clickRow(QStringLiteral("Café moulu 250 g"), [&] {
            f.edit("DBEditMontantReel")->setText(QStringLiteral("3,10"));
            f.button("BoutonArchiveRembours")->click();
            QVERIFY(!f.window()->isVisible());
        });
        QCOMPARE(f.claims().recordCount(), 5);
        QVERIFY(f.sql(QStringLiteral("SELECT 1 FROM Rembours3 WHERE NomProduit = 'Café moulu 250 g'")).isEmpty());
        QVERIFY(f.total("TotalPrevu") != totalBefore);
        QString error;
        // The workbook read reports its failure through error, which the next check prints.
        const std::optional<Workbook> book = workbook::read(f.dir.file(QStringLiteral("archives.xls")), &error);
        QVERIFY2(book, qPrintable(error));
        const WorkbookSheet &sheet = book->sheets.first();
        // Row 3 of the first sheet: the product in column 1 and the typed 3,10 in column 6 as the
        // number 3.1.
        QVERIFY(sheet.cell(3, 1) && sheet.cell(3, 6));
        QCOMPARE(sheet.cell(3, 1)->text, QStringLiteral("Café moulu 250 g"));
        QCOMPARE(sheet.cell(3, 6)->number, 3.1);
        QVERIFY(!sheet.cell(4, 1)); // one row written, below the template's three
    }

    void aClaimNotMadeByALetterIsNotOpened()
    {
        const QString message = QStringLiteral("Opération non conforme, il faut entrer les remboursements par l'onglet courrier !");
        // Built with false, the grid starts empty, as the first click shows.
        Fixture f(false);
        // A click on blank space in the empty grid gives the warning.
        f.clickRow(QString()); // an empty grid
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{message});
        test::Claim bare = test::sampleClaims().first();
        bare.produit.clear();
        f.add(bare);
        // "" is not null, so the click lands on the row of the claim with no product name and
        // gives the same warning.
        f.clickRow(QStringLiteral(""));
        QCOMPARE(f.fakes.dialogs.texts(), QStringList(2, message));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QVERIFY(!f.window()->isVisible());
    }

    void controlThenClickEditsInPlace()
    {
        Fixture f;
        f.grid()->setFocus();
        // Pressing and releasing Control before the click makes it edit the cell in place instead
        // of opening the window.
        QTest::keyPress(f.grid(), Qt::Key_Control);
        QTest::keyRelease(f.grid(), Qt::Key_Control);
        bool opened = false;
        const int row = f.gridColumn(QStringLiteral("NomProduit")).indexOf(QStringLiteral("Café moulu 250 g"));
        const QModelIndex cell = f.grid()->model()->index(row, f.grid()->tableModel()->column(QStringLiteral("MontantReel")));
        QTimer::singleShot(0, f.window(), [&] { opened = f.window()->isVisible(); f.window()->close(); });
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, f.grid()->visualRect(cell).center());
        // Lets the queued timer run; it records whether the window came up.
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        // The in-place editor takes focus, and that is how it is found.
        auto *cellEditor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(cellEditor);
        cellEditor->setText(QStringLiteral("10,25"));
        // Found by name among the grid's children. Triggering it stores the cell and moves focus
        // to the chart.
        f.grid()->findChild<QAction *>(QStringLiteral("ValiderLaSaisie"))->trigger();
        QCOMPARE(QApplication::focusWidget(), f.w<QChartView>("ChartRembours"));
        QCOMPARE(f.sql(QStringLiteral("SELECT MontantReel FROM Rembours3 WHERE NomRembours = 'Café moulu 250 g MA'")),
                 QList<QStringList>({{"10.25"}}));
        // 40,49 + 10,25 = 50,74, as with Valider in the window.
        QCOMPARE(f.total("TotalReel"), QStringLiteral("50,74"));
    }

    void everyControlIsNamedByItsLabel()
    {
        Fixture f;
        QCOMPARE(test::unnamedControls(f.tab.get()), QStringList());
        QCOMPARE(test::mislabelled(f.tab.get()), QStringList());
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "PickerDateEnvoi"), QStringLiteral("Date d'envoi"));
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "ComboCompte"), QStringLiteral("Compte"));
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "ComboTyOffre"), QStringLiteral("Type d'offre"));
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "Edit3"), QStringLiteral("Mini"));
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "Edit7"), QStringLiteral("Maxi"));
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "GridRembours"), QStringLiteral("Remboursements"));
        // The grid comes first in tab order, then each box before its own control; Maxi comes
        // before Filtrer.
        const QStringList order = test::tabOrder(f.tab.get());
        QCOMPARE(order.mid(0, 4), QStringList({"GridRembours", "CheckBoxDate", "PickerDateEnvoi", "CheckBoxNom"}));
        QVERIFY(order.indexOf(QStringLiteral("Edit7")) < order.indexOf(QStringLiteral("BoutonFiltrer")));
    }

    // The Texte panel through the editor window TForm5 itself.
    void textCopyAndItsDocumentThroughTheEditor()
    {
        Fixture f;
        QString caption, shown;
        auto closeEditor = [&] {
            QTimer::singleShot(0, f.editor.get(), [&] {
                caption = f.editor->windowTitle();
                shown = f.editor->document()->toPlainText();
                f.editor->close();
            });
        };
        // Yes to the save question, which the editor asks on closing.
        f.fakes.dialogs.answer(true); // "Voulez-vous enregistrer ?"
        closeEditor();
        f.button("BoutonCopierTexte")->click();
        QCOMPARE(caption, QStringLiteral("Editeur de texte"));
        QVERIFY(shown.startsWith(QStringLiteral("Nom produit\t")));
        // Saving on close writes CopieRembours.rtf. The dialogs are the copy count, then the save
        // question.
        QVERIFY(QFile::exists(f.dir.file(QStringLiteral("CopieRembours.rtf"))));
        QCOMPARE(f.fakes.dialogs.texts(),
                 QStringList({QStringLiteral("6 rembours ont été copiés."), QStringLiteral("Voulez-vous enregistrer ?")}));

        const QString copied = shown;
        f.fakes.dialogs.clear();
        closeEditor();
        // "Cop." reopens the saved copy, showing the same text and asking only the save question
        // on closing.
        f.button("BoutonCopTexte")->click();
        QCOMPARE(shown, copied);
        QCOMPARE(f.fakes.dialogs.texts(), QStringList{QStringLiteral("Voulez-vous enregistrer ?")});
    }

    void textArchiveLeftUnsavedKeepsTheClaims()
    {
        Fixture f;
        // Closing unanswered leaves the document unsaved, so all six claims stay in the table and
        // no archive file is written.
        QTimer::singleShot(0, f.editor.get(), [&] { f.editor->close(); }); // answered No
        f.button("BoutonToutArchiverTexte")->click();
        QCOMPARE(f.fakes.dialogs.texts(),
                 QStringList({QStringLiteral("6 rembours ont été archivés."), QStringLiteral("Voulez-vous enregistrer ?"),
                              QStringLiteral("Le document n'a pas été enregistré : les remboursements restent dans la table.")}));
        QCOMPARE(f.grid()->model()->rowCount(), 6);
        QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("ArchivesRembours.rtf"))));

        f.fakes.dialogs.clear();
        f.fakes.dialogs.answer(true);
        QTimer::singleShot(0, f.editor.get(), [&] { f.editor->close(); });
        // "Archiver rembours" moves only the four refunded claims. The two that remain have no
        // real amount, so the real total is empty.
        f.button("BoutonArchiverTexte")->click();
        QCOMPARE(f.fakes.dialogs.texts().value(0), QStringLiteral("4 rembours ont été archivés."));
        QCOMPARE(f.gridColumn(QStringLiteral("MontantReel")), QStringList(2, QString()));
        QCOMPARE(f.total("TotalReel"), QString());
    }

    // After a workbook run the ledger's filter is built again from the panel (a bound that is no
    // number is emptied). What the workbook then holds is the workbook's own tests' business.
    void aWorkbookRunRebuildsTheFilter()
    {
        Fixture f;
        f.w<QCheckBox>("CheckBoxmontant1")->setChecked(true);
        f.edit("Edit3")->setText(QStringLiteral("dix"));
        // A non-number bound with its box ticked is emptied by the workbook run, and the grid then
        // shows all six claims again.
        f.button("BoutonCopierTableur")->click();
        QCOMPARE(f.edit("Edit3")->text(), QString());
        QCOMPARE(f.grid()->model()->rowCount(), 6);
    }
};

// The class is declared in this .cpp, so its moc output is included just below.
KERBO_TEST(TestRefundsTab)
#include "tst_refundstab.moc"
