#include "Accessibility.h"
#include "RefundsTabFixture.h"
#include "TestMain.h"
#include "letters/Rtf.h"
#include "letters/ui/LetterEditor.h"
#include "refunds/Reminder.h"
#include "refunds/ui/RefundsTab.h"
#include "store/ui/TableGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace kerbo;
using kerbo::test::LedgerFixture;

// The late claims on the "Rembours." tab: the tick among the criteria, the colour of their rows,
// the count for the tab's caption, and "Relance" from the button and the grid's menu.
class TestOverdueTab : public QObject {
    Q_OBJECT

    // The ledger's six sample claims on 14 May 2008: "Café moulu 250 g" (MARTIN Anne, sent on
    // 5 March) and "Biscuits chocolat" (D'ARTAGNAN jean, 15 January) wait for their refund.
    struct Fixture : test::RefundsTabFixture {
        int row(const QString &product) const { return gridColumn(QStringLiteral("NomProduit")).indexOf(product); }
        void selectRow(const QString &product) { grid()->tableModel()->setCurrentRow(row(product)); }
        // The letter editor, when the next action shows it, left with its close box.
        void closeEditorWhenShown()
        {
            editorShown = false;
            QTimer::singleShot(0, editor.get(), [this] {
                editorShown = editor->isVisible();
                if (editorShown) editorText = editor->document()->toPlainText();
                if (editor->isVisible()) editor->close();
            });
        }
        bool editorShown = false;
        QString editorText;
    };

private slots:
    void tickWithTheOtherCriteriaAndTotals()
    {
        Fixture f;
        auto *late = f.w<QCheckBox>("CheckBoxRetard");
        QVERIFY(late);
        QCOMPARE(late->text(), QStringLiteral("En retard"));
        QVERIFY(!late->isChecked());
        late->setChecked(true);
        f.w<QPushButton>("BoutonFiltrer")->click();
        QStringList shown = f.gridColumn(QStringLiteral("NomProduit"));
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("Biscuits chocolat"), QStringLiteral("Café moulu 250 g")}));
        QCOMPARE(f.w<QLabel>("TotalPrevu")->text(), QStringLiteral("15,00"));
        QCOMPARE(f.w<QLabel>("TotalReel")->text(), QString());

        // With "Compte:": that account's late claims only, and their totals.
        auto *account = f.w<QComboBox>("ComboCompte");
        account->setCurrentIndex(account->findText(QStringLiteral("MARTIN Anne")));
        f.w<QCheckBox>("CheckBoxNom")->setChecked(true);
        f.w<QPushButton>("BoutonFiltrer")->click();
        QCOMPARE(f.gridColumn(QStringLiteral("NomProduit")), QStringList{QStringLiteral("Café moulu 250 g")});
        QCOMPARE(f.w<QLabel>("TotalPrevu")->text(), QStringLiteral("10,25"));

        late->setChecked(false);
        f.w<QPushButton>("BoutonFiltrer")->click();
        QCOMPARE(f.gridColumn(QStringLiteral("NomProduit")).size(), 4);
    }

    void colourAndCaption()
    {
        Fixture f;
        // Counted when the tab came up; told again only when the count moves.
        QCOMPARE(f.tab->ledger().overdue().tabTitle(), QStringLiteral("Rembours. (2 en retard)"));
        QSignalSpy caption(f.tab.get(), &RefundsTab::tabTitleChanged);
        f.tab->startTracking();
        QCOMPARE(caption.size(), 0);
        const QStringList names = f.gridColumn(QStringLiteral("NomProduit"));
        for (int r = 0; r < names.size(); ++r) {
            const bool late = names[r] == QStringLiteral("Café moulu 250 g") || names[r] == QStringLiteral("Biscuits chocolat");
            QVERIFY2(f.tab->rowColour(r) == (late ? RefundsTab::overdueColour() : QColor()), qPrintable(names[r]));
        }
        // The refund arrives: one claim fewer in the caption.
        Table &t = f.claims();
        QVERIFY(t.locate(QStringLiteral("NomProduit"), QStringLiteral("Biscuits chocolat")));
        t.edit();
        t.setValue(QStringLiteral("DateRembours"), QDate(2008, 5, 14));
        t.post();
        QTRY_COMPARE(caption.size(), 1);
        QCOMPARE(caption.last().first().toString(), QStringLiteral("Rembours. (1 en retard)"));
        QCOMPARE(f.tab->rowColour(f.row(QStringLiteral("Biscuits chocolat"))), QColor());
    }

    // "Relance" from the grid's menu: the letter in the editor, saved on leaving, and the
    // reminder's date shown in its own column; the claim is no longer late.
    void remindFromTheMenu()
    {
        Fixture f;
        f.tab->startTracking();
        QAction *remind = nullptr;
        for (QAction *a : f.grid()->actions())
            if (a->objectName() == QLatin1String("ActionRelance")) remind = a;
        QVERIFY(remind);
        QCOMPARE(remind->text(), QStringLiteral("Relance"));
        const int column = f.grid()->tableModel()->column(QStringLiteral("DateRelance"));
        QVERIFY(column >= 0);
        QVERIFY(!f.grid()->horizontalHeader()->isSectionHidden(column));
        QCOMPARE(f.grid()->tableModel()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("Date relance"));

        f.selectRow(QStringLiteral("Café moulu 250 g"));
        f.fakes.dialogs.answer(true); // "Voulez-vous enregistrer ?"
        f.closeEditorWhenShown();
        remind->trigger();
        QVERIFY(f.editorShown);
        QCOMPARE(f.editor->windowTitle(), QStringLiteral("Editeur de courrier"));
        QVERIFY(f.editorText.contains(QStringLiteral("Café moulu 250 g")));
        const QString file = f.dir.file(QStringLiteral("courriers/") + reminderFileName(QStringLiteral("Café moulu 250 g MA"),
                                                                                       QDate(2008, 5, 14)));
        QVERIFY(QFile::exists(file));
        QCOMPARE(f.gridColumn(QStringLiteral("DateRelance")).at(f.row(QStringLiteral("Café moulu 250 g"))),
                 QStringLiteral("14/05/2008"));
        QCOMPARE(f.tab->rowColour(f.row(QStringLiteral("Café moulu 250 g"))), QColor());
        QTRY_COMPARE(f.tab->ledger().overdue().count(), 1);

        // The button does the same; a refunded claim is refused with a message.
        f.selectRow(QStringLiteral("Yaourt nature x8"));
        f.closeEditorWhenShown();
        f.w<QPushButton>("BoutonRelance")->click();
        QVERIFY(!f.editorShown);
        QCOMPARE(f.fakes.dialogs.last().text, refundedClaimMessage());
    }

    void accessibleNames()
    {
        Fixture f;
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "CheckBoxRetard"), QStringLiteral("En retard"));
        QCOMPARE(test::accessibleNameOf(f.tab.get(), "BoutonRelance"), QStringLiteral("Relance"));
    }
};

KERBO_TEST(TestOverdueTab)
#include "tst_overduetab.moc"
