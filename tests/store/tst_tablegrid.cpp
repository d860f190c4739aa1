/*
 * Tests that a TableGrid and a RecordNavigator bound to the same Table follow one current record.
 * It seeds three posted rows, then moves between them from the navigator and from the grid. It
 * deletes a row through a confirmation dialog the FakeDialogs first refuses and then accepts. It
 * types a new row into the grid and stores it with the navigator's Post, shows an edit in progress
 * and its cancel, and checks that a date the field rejects is reported and not stored.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "common/Doubles.h"
#include "store/Schemas.h"
#include "store/ui/TableGrid.h"

#include <QTest>
#include <QToolButton>

using namespace kerbo;

class TestTableGrid : public QObject {
    Q_OBJECT
private slots:
    void gridAndNavigatorFollowTheCurrentRow()
    {
        test::TempWorkDir dir;
        FakeDialogs dialogs;
        // The table lives in the temporary directory and must be created and then opened before
        // rows can be appended.
        Table t(schemas::phrase1(), dir.path());
        t.create();
        t.open();
        for (const char *p : {"une", "deux", "trois"}) {
            t.append();
            t.setValue(QStringLiteral("Phrase1"), QString::fromLatin1(p));
            // Each row is appended, filled and posted on its own, so the table's current record
            // after the loop is the third one.
            t.post();
        }
        TableGrid grid(dialogs);
        RecordNavigator nav(dialogs);
        grid.setTable(&t);
        nav.setTable(&t);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.currentIndex().row(), 2); // the row just stored
        nav.findChild<QToolButton *>(QStringLiteral("First"))->click();
        QCOMPARE(grid.currentIndex().row(), 0);
        // Moving the grid's current index moves the table's cursor, so the field read from the
        // table is that of row 1, "deux".
        grid.setCurrentIndex(grid.model()->index(1, 0));
        QCOMPARE(t.text(QStringLiteral("Phrase1")), QStringLiteral("deux"));

        QToolButton *del = nav.findChild<QToolButton *>(QStringLiteral("Delete"));
        del->click(); // answered No
        QCOMPARE(dialogs.last().title, QStringLiteral("Confirmation"));
        QCOMPARE(dialogs.last().text, QStringLiteral("Supprimer l'enregistrement ?"));
        QCOMPARE(t.recordCount(), 3);
        // From here on the fake answers Yes, so the same Delete click now removes the current
        // record from the table and the grid.
        dialogs.answer(true);
        del->click();
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(grid.model()->rowCount(), 2);

        // a new row typed in the grid shows at the end and is stored by the navigator's post
        nav.findChild<QToolButton *>(QStringLiteral("Insert"))->click();
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.currentIndex().row(), 2);
        // setData on the inserted row only changes what the grid shows; the table still counts 2
        // records until the navigator posts.
        QVERIFY(grid.model()->setData(grid.model()->index(2, 0), QStringLiteral("quatre")));
        QCOMPARE(grid.model()->data(grid.model()->index(2, 0)).toString(), QStringLiteral("quatre"));
        QCOMPARE(t.recordCount(), 2);
        nav.findChild<QToolButton *>(QStringLiteral("Post"))->click();
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(t.text(QStringLiteral("Phrase1")), QStringLiteral("quatre"));
        // an edit in progress shows as typed; cancel brings the stored value back
        t.edit();
        t.setValue(QStringLiteral("Phrase1"), QStringLiteral("quatre bis"));
        QCOMPARE(grid.model()->data(grid.model()->index(grid.currentIndex().row(), 0)).toString(), QStringLiteral("quatre bis"));
        nav.findChild<QToolButton *>(QStringLiteral("Cancel"))->click();
        QCOMPARE(grid.model()->data(grid.model()->index(grid.currentIndex().row(), 0)).toString(), QStringLiteral("quatre"));

        // a value the field refuses is told, and the row keeps its value
        Table p(schemas::produits(), dir.path());
        p.create();
        p.open();
        p.append();
        p.setValue(QStringLiteral("NomProduit"), QStringLiteral("A"));
        p.post();
        // The same grid is rebound to a second table, whose schema gives DateLimite a date type.
        grid.setTable(&p);
        const int col = grid.tableModel()->column(QStringLiteral("DateLimite"));
        // setData returns false for text that is not a date, shows the message through the
        // dialogs, and leaves the field null.
        QVERIFY(!grid.model()->setData(grid.model()->index(0, col), QStringLiteral("demain")));
        QCOMPARE(dialogs.last().text, QStringLiteral("'demain' n'est pas une date correcte"));
        QVERIFY(p.isNull(QStringLiteral("DateLimite")));
    }
};
KERBO_TEST(TestTableGrid)
#include "tst_tablegrid.moc"
