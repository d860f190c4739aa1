/*
 * Tests product alerts. One part covers the functions in alert that build the message's two lines,
 * name and date the file, append to it and parse it back; the other covers ProductAlertDialog,
 * which fills from the current sheet, previews the message and appends it on confirm. Folder gives
 * each test a temporary workspace with fake services whose clock stands at kToday. Alerts go into
 * the workspace folder as one .txt file per alert date, each alert a message line then a product
 * line, in Windows-1252 with CRLF line ends.
 */
#include "Accessibility.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "sheets/ProductAlert.h"
#include "sheets/ui/ProductAlertDialog.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kerbo;

namespace {

const QDate kToday(2026, 12, 13); // the FakeClock's day

struct Folder {
    test::TempWorkDir dir;
    FakeServices fakes;
    Workspace ws{dir.path(), fakes.services()};
    Folder() { prepareWorkspace(ws); }

    void addSheet(const QString &name, const QString &shops)
    {
        Table &t = ws.produits();
        t.append();
        t.setValue(QStringLiteral("NomProduit"), name);
        t.setValue(QStringLiteral("Enseigne"), shops);
        t.post();
    }
    // Only files directly in the workspace folder matching *.txt are listed, so a folder with such
    // a name is not counted.
    QStringList alertFiles() const { return QDir(dir.path()).entryList({QStringLiteral("*.txt")}, QDir::Files); }
};

template <typename T> T *child(QWidget *in, const char *name)
{
    // A missing child is named in the log before the test dereferences the null pointer, so the
    // failing name is visible.
    T *found = in->findChild<T *>(QLatin1String(name));
    if (!found) qWarning("no child %s", name);
    return found;
}

// Windows-1252 text as it lies in the file.
QByteArray cp(const char *latin1) { return QByteArray(latin1); }

} // namespace

class TestProductAlert : public QObject {
    Q_OBJECT

private slots:
    void messageLines_data()
    {
        QTest::addColumn<QDate>("alertDate");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("shops");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("lines");
        // With days above zero the line reads "Dans N jour(s) à" followed by the shops.
        QTest::newRow("days before") << QDate(2026, 12, 20) << 3 << QStringLiteral("Carrefour, Leclerc")
                                     << QStringLiteral("Gel douche")
                                     << QStringList{QStringLiteral("Dans 3 jour(s) à Carrefour, Leclerc"), QStringLiteral("Gel douche")};
        // With zero days the line reads "Aujourd'hui" and the alert date as dd/MM/yyyy.
        QTest::newRow("on the day") << QDate(2007, 3, 5) << 0 << QStringLiteral("Auchan") << QStringLiteral("Café")
                                    << QStringList{QStringLiteral("Aujourd'hui 05/03/2007 à Auchan"), QStringLiteral("Café")};
        // Shops still follow "à" when empty, and the product line stays empty.
        QTest::newRow("no sheet") << QDate(2007, 3, 5) << 14 << QString() << QString()
                                  << QStringList{QStringLiteral("Dans 14 jour(s) à "), QString()};
        // A line break would shift every later pair of the file by one line.
        QTest::newRow("line breaks") << QDate(2007, 3, 5) << 2 << QStringLiteral("Auchan\r\nLidl") << QStringLiteral("Thé\nvert")
                                     << QStringList{QStringLiteral("Dans 2 jour(s) à Auchan Lidl"), QStringLiteral("Thé vert")};
    }
    void messageLines()
    {
        QFETCH(QDate, alertDate);
        QFETCH(int, days);
        QFETCH(QString, shops);
        QFETCH(QString, product);
        QFETCH(QStringList, lines);
        QCOMPARE(alert::messageLines(alertDate, days, shops, product), lines);
    }

    void fileNameIsDayMonthYear()
    {
        // The file is named ddMMyyyy.txt after the alert date.
        QCOMPARE(alert::fileName(QDate(2007, 3, 5)), QStringLiteral("05032007.txt"));
        // alertDate subtracts the days before: 2 Jan 2027 minus 3 gives 30 Dec 2026, across the
        // year end.
        QCOMPARE(alert::alertDate(QDate(2027, 1, 2), 3), QDate(2026, 12, 30));
        // The choices run 0 to 14, fifteen entries.
        QCOMPARE(alert::dayChoices().size(), 15);
        QCOMPARE(alert::dayChoices().first(), QStringLiteral("0"));
        QCOMPARE(alert::dayChoices().last(), QStringLiteral("14"));
    }

    void tenDaysAheadWithThreeLandsSevenDaysAhead()
    {
        Folder f;
        f.addSheet(QStringLiteral("Gel douche"), QStringLiteral("Carrefour, Leclerc"));
        ProductAlert a(f.ws);
        // reset() loads the current sheet's product and today's date.
        a.reset();
        QCOMPARE(a.product(), QStringLiteral("Gel douche"));
        QCOMPARE(a.date(), kToday);
        a.setDate(kToday.addDays(10));
        a.setDaysBefore(3);
        QVERIFY(a.validate());
        QVERIFY(a.validate()); // a second alert for the same day follows the first
        // The file is named by date minus days before: 13 Dec plus 10 is 23 Dec, minus 3 gives 20
        // Dec, so 20122026.txt.
        QCOMPARE(f.alertFiles(), QStringList{QStringLiteral("20122026.txt")});
        const QByteArray pair = cp("Dans 3 jour(s) \xE0 Carrefour, Leclerc\r\nGel douche\r\n");
        // Validating twice appends a second identical pair rather than replacing the file.
        QCOMPARE(f.dir.read(QStringLiteral("20122026.txt")), pair + pair);
    }

    void anUnfinishedLastLineIsEndedFirst()
    {
        Folder f;
        // The existing file ends without a line end, so a CRLF must be written first or the new
        // message would join the old product line.
        f.dir.write(QStringLiteral("13122026.txt"), cp("Dans 1 jour(s) \xE0 Lidl\r\nTh\xE9"));
        // appendLines returns true on success; characters outside Latin-1 in the product are
        // stored as single Windows-1252 bytes.
        QVERIFY(alert::appendLines(f.dir.file(QStringLiteral("13122026.txt")), {QStringLiteral("Aujourd'hui 13/12/2026 à "), QStringLiteral("Œufs €")}));
        QCOMPARE(f.dir.read(QStringLiteral("13122026.txt")),
                 cp("Dans 1 jour(s) \xE0 Lidl\r\nTh\xE9\r\nAujourd'hui 13/12/2026 \xE0 \r\n\x8C" "ufs \x80\r\n"));
    }

    // What the companion reads back: the pairs as written, or a reason to skip the file.
    void readingAnAlertFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("pairs"); // message and product, flattened; empty when refused
        QTest::addColumn<QString>("reason");
        QTest::newRow("written pairs") << cp("Dans 1 jour(s) \xE0 Lidl\r\nTh\xE9\r\nAujourd'hui \xE0 \r\n\x8C" "ufs \x80\r\n")
                                       << QStringList{"Dans 1 jour(s) à Lidl", "Thé", "Aujourd'hui à ", "Œufs €"} << QString();
        // An empty file is accepted and yields no pairs.
        QTest::newRow("empty") << QByteArray() << QStringList() << QString();
        // LF alone and a missing final line end are both accepted.
        QTest::newRow("no last line end, LF only") << QByteArray("Dans 2 jour(s) a Lidl\nCafe")
                                                   << QStringList{"Dans 2 jour(s) a Lidl", "Cafe"} << QString();
        // An empty product line is allowed, unlike a blank message.
        QTest::newRow("empty product") << QByteArray("Aujourd'hui a Lidl\r\n\r\n") << QStringList{"Aujourd'hui a Lidl", ""} << QString();
        // An odd number of lines cannot form pairs and is refused.
        QTest::newRow("odd") << QByteArray("Dans 2 jour(s) a Lidl\r\n") << QStringList() << "nombre de lignes impair";
        // Both this control-byte header and a lone CR not followed by LF are refused as binary.
        QTest::newRow("binary") << QByteArray("PK\x03\x04\0\0", 6) << QStringList() << "contenu binaire";
        QTest::newRow("bare CR") << QByteArray("a\rb\r\nc\r\n") << QStringList() << "contenu binaire";
        QTest::newRow("no message") << QByteArray("  \r\nCafe\r\n") << QStringList() << "sans message";
        // One byte over kMaxFileSize is refused before the content is read as pairs.
        QTest::newRow("too large") << QByteArray(alert::kMaxFileSize + 1, 'x') << QStringList() << "trop gros";
    }
    void readingAnAlertFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, pairs);
        QFETCH(QString, reason);
        QList<alert::Alert> alerts;
        QString why;
        // parse must return true exactly when no reason is expected, and the reason it reports
        // must contain the expected fragment.
        QCOMPARE(alert::parse(bytes, &alerts, &why), reason.isEmpty());
        QVERIFY2(why.contains(reason), qPrintable(why));
        QStringList flat;
        // Pairs are flattened as message then product to compare with the column.
        for (const auto &a : std::as_const(alerts)) flat << a.message << a.product;
        QCOMPARE(flat, pairs);
    }

    void windowWritesTheAlertOfTheChosenDay()
    {
        Folder f;
        f.addSheet(QStringLiteral("Gel douche"), QStringLiteral("Carrefour, Leclerc"));
        ProductAlertDialog w(f.ws);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Alerte produit"));
        QCOMPARE(child<QLineEdit>(&w, "EditProduit")->text(), QStringLiteral("Gel douche"));
        QCOMPARE(child<QLineEdit>(&w, "EditEnseigne")->text(), QStringLiteral("Carrefour, Leclerc"));
        QCOMPARE(child<QDateEdit>(&w, "DateTimePicker1")->date(), kToday);
        auto *days = child<QComboBox>(&w, "ComboBox1");
        QCOMPARE(days->count(), 15);
        QCOMPARE(days->currentText(), QStringLiteral("0"));
        auto *messageBox = child<QPlainTextEdit>(&w, "Memo1");
        QVERIFY(messageBox->isReadOnly());
        // The preview joins the two lines with a newline; today with zero days gives "Aujourd'hui"
        // and the date.
        QCOMPARE(messageBox->toPlainText(), QStringLiteral("Aujourd'hui 13/12/2026 à Carrefour, Leclerc\nGel douche"));

        child<QDateEdit>(&w, "DateTimePicker1")->setDate(kToday.addDays(10));
        days->setCurrentText(QStringLiteral("3"));
        // Changing the date or the days updates the preview at once.
        QCOMPARE(messageBox->toPlainText(), QStringLiteral("Dans 3 jour(s) à Carrefour, Leclerc\nGel douche"));
        QLineEdit *shops = child<QLineEdit>(&w, "EditEnseigne");
        shops->clear();
        QTest::keyClicks(shops, QStringLiteral("Auchan"));
        // Typing in the shops box updates the preview too, so the edited shops are what gets
        // written, not the sheet's.
        QCOMPARE(messageBox->toPlainText(), QStringLiteral("Dans 3 jour(s) à Auchan\nGel douche"));

        // BitBtn1 writes the file, accepts the dialog and hides it.
        child<QPushButton>(&w, "BitBtn1")->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(f.fakes.dialogs.log().isEmpty());
        QCOMPARE(f.alertFiles(), QStringList{QStringLiteral("20122026.txt")});
        // 23 Dec with 3 days before lands in 20122026.txt.
        QCOMPARE(f.dir.read(QStringLiteral("20122026.txt")), cp("Dans 3 jour(s) \xE0 Auchan\r\nGel douche\r\n"));

        // The next showing starts again from today, "0" and the sheet's own shops.
        w.show();
        QCOMPARE(child<QDateEdit>(&w, "DateTimePicker1")->date(), kToday);
        QCOMPARE(days->currentText(), QStringLiteral("0"));
        QCOMPARE(shops->text(), QStringLiteral("Carrefour, Leclerc"));
    }

    void onTheDayTheLineCarriesTheDate()
    {
        Folder f;
        f.addSheet(QStringLiteral("Café"), QStringLiteral("Auchan"));
        ProductAlertDialog w(f.ws);
        w.show();
        // The days stay at "0", so the alert date is the picked date and the line carries it; the
        // file is 05032027.txt.
        child<QDateEdit>(&w, "DateTimePicker1")->setDate(QDate(2027, 3, 5));
        QCOMPARE(child<QPlainTextEdit>(&w, "Memo1")->toPlainText(), QStringLiteral("Aujourd'hui 05/03/2027 à Auchan\nCafé"));
        child<QPushButton>(&w, "BitBtn1")->click();
        QCOMPARE(f.dir.read(QStringLiteral("05032027.txt")), cp("Aujourd'hui 05/03/2027 \xE0 Auchan\r\nCaf\xE9\r\n"));
    }

    void aFailedWriteIsToldAndKeepsTheWindow()
    {
        Folder f;
        f.addSheet(QStringLiteral("Gel douche"), QStringLiteral("Carrefour"));
        // A folder named like the file makes the write fail.
        f.dir.mkdir(QStringLiteral("20122026.txt")); // a folder where the file should be
        ProductAlertDialog w(f.ws);
        w.show();
        child<QDateEdit>(&w, "DateTimePicker1")->setDate(kToday.addDays(10));
        child<QComboBox>(&w, "ComboBox1")->setCurrentText(QStringLiteral("3"));
        child<QPushButton>(&w, "BitBtn1")->click();

        QVERIFY(w.isVisible());
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        // The path is shown with native separators and ends with a full stop.
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("L'alerte n'a pas pu être enregistrée dans le fichier ")
                                                  + QDir::toNativeSeparators(f.dir.file(QStringLiteral("20122026.txt")))
                                                  + QStringLiteral("."));
        // The chosen date and days are kept so the user can try again.
        QCOMPARE(child<QDateEdit>(&w, "DateTimePicker1")->date(), kToday.addDays(10));
        QCOMPARE(child<QComboBox>(&w, "ComboBox1")->currentText(), QStringLiteral("3"));
        QVERIFY(QFileInfo(f.dir.file(QStringLiteral("20122026.txt"))).isDir());
        QVERIFY(f.alertFiles().isEmpty());
    }

    void cancelWritesNothing()
    {
        Folder f;
        f.addSheet(QStringLiteral("Gel douche"), QStringLiteral("Carrefour"));
        ProductAlertDialog w(f.ws);
        w.show();
        auto *days = child<QComboBox>(&w, "ComboBox1");
        days->setCurrentText(QStringLiteral("2"));
        // BitBtn2 rejects the dialog without writing.
        child<QPushButton>(&w, "BitBtn2")->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        w.show(); // Escape leaves the same way
        // Escape pressed on a child box reaches the dialog and rejects it the same way.
        QTest::keyClick(days, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(f.alertFiles().isEmpty());
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    void anEmptyTableLeavesTheBoxesEmpty()
    {
        Folder f;
        ProductAlertDialog w(f.ws);
        w.show();
        QCOMPARE(child<QLineEdit>(&w, "EditProduit")->text(), QString());
        QCOMPARE(child<QLineEdit>(&w, "EditEnseigne")->text(), QString());
        // Closing the table and showing again still leaves the boxes empty without a message.
        f.ws.produits().close();
        w.hide();
        w.show();
        QCOMPARE(child<QLineEdit>(&w, "EditProduit")->text(), QString());
        // The preview keeps its two lines: nothing after "à " and an empty product line.
        QCOMPARE(child<QPlainTextEdit>(&w, "Memo1")->toPlainText(), QStringLiteral("Aujourd'hui 13/12/2026 à \n"));
    }

    void everyBoxIsNamedAndReachable()
    {
        Folder f;
        ProductAlertDialog w(f.ws);
        w.show();
        QCOMPARE(test::unnamedControls(&w), QStringList());
        QCOMPARE(test::mislabelled(&w), QStringList());
        QCOMPARE(test::accessibleName(child<QLineEdit>(&w, "EditEnseigne")), QStringLiteral("Enseigne (s): :"));
        QCOMPARE(test::accessibleName(child<QComboBox>(&w, "ComboBox1")), QStringLiteral("jours avant cette date"));
        QCOMPARE(test::accessibleName(child<QPlainTextEdit>(&w, "Memo1")), QStringLiteral("Message de l'alerte"));
        // The tab order runs through the boxes first and ends on the two buttons.
        QCOMPARE(test::tabOrder(&w), (QStringList{QStringLiteral("EditProduit"), QStringLiteral("EditEnseigne"),
                                                  QStringLiteral("DateTimePicker1"), QStringLiteral("ComboBox1"),
                                                  QStringLiteral("Memo1"), QStringLiteral("BitBtn1"), QStringLiteral("BitBtn2")}));
    }
};

KERBO_TEST(TestProductAlert)
#include "tst_alert.moc"
