// kerbo-import's groups: a file is told saved only once its group is on disk, and a sheet that
// fails inside a group takes nothing of the group with it.
#include "store/Fields.h"
#include "CaptureFixtures.h"
#include "TestMain.h"
#include "capture/BulkImport.h"

#include <sqlite3.h>

using namespace kerbo;

namespace {

// Offer files named after their product, from the worked example.
QStringList offerFiles(const test::TempWorkDir &dir, const QStringList &names)
{
    // Every file differs only in its address line; the sheets are stored under the file's base
    // name, as the told lines below show.
    const QByteArray text = test::captureFixtureBytes(QStringLiteral("maker_worked_example.txt"));
    QStringList files;
    for (const QString &name : names) {
        QByteArray sheet = text;
        sheet.replace("Opération Biscuits au beurre", "Opération " + name.toUtf8());
        files << dir.file(QStringLiteral("fiches/%1.txt").arg(name));
        dir.write(QStringLiteral("fiches/%1.txt").arg(name), sheet);
    }
    return files;
}

// What another program reading the file sees: only what is committed.
QStringList namesOnDisk(const test::TempWorkDir &dir, const QString &table = QStringLiteral("Produits"))
{
    // Opens its own read-only connection, so uncommitted writes of the workspace under test stay
    // out of sight.
    QStringList names;
    sqlite3 *db = nullptr;
    const QString file = dir.file(QStringLiteral("tables/%1.db").arg(table.toLower()));
    // A missing file fails the read-only open and gives an empty list; a missing table fails the
    // prepare the same way.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        // The file name is the lower-cased table name, so "Archives" is read from
        // tables/archives.db.
        const QByteArray sql = "SELECT NomProduit FROM \"" + table.toUtf8() + "\" ORDER BY NomProduit";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // Closing runs even when the open failed, since a failed open can still leave a handle;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return names;
}

// Used to put a trigger into the database file behind the workspace's back.
void execOn(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The sink's lambda captures this, so a Told must outlive the BulkImport it is given to.
struct Told {
    QStringList lines;
    BulkImport::Settled sink()
    {
        return [this](const QString &file, const ImportOutcome &o) {
            // Each outcome becomes "base name, verb, stored name", with no stored name on a
            // refusal.
            lines << QFileInfo(file).baseName() + (o.saved ? (o.replaced ? QStringLiteral(" remplacée ") : QStringLiteral(" enregistrée ")) + o.name
                                                           : QStringLiteral(" refusée"));
        };
    }
};

} // namespace

class TestBulkImport : public QObject {
    Q_OBJECT

private slots:
    // The time limit is set far beyond the test's run, so only the count of three closes a group.
    void fileIsToldOnlyOnceItsGroupIsOnDisk()
    {
        test::CaptureWorkspace cw;
        const QStringList files = offerFiles(cw.dir, {"A", "B", "C", "D", "E"});
        Told told;
        BulkImport import(cw.ws, {}, told.sink(), GroupLimits{3, 3600 * 1000});
        import.add(files[0]);
        import.add(files[1]);
        // Two files in an open group leave both the told list and the database empty.
        QVERIFY(told.lines.isEmpty());
        QVERIFY(namesOnDisk(cw.dir).isEmpty());
        import.add(files[2]); // the group is full: written, then told
        QCOMPARE(told.lines, (QStringList{"A enregistrée A", "B enregistrée B", "C enregistrée C"}));
        QCOMPARE(namesOnDisk(cw.dir), (QStringList{"A", "B", "C"}));
        import.add(files[3]);
        import.add(cw.dir.file(QStringLiteral("absente.txt"))); // a refusal waits its turn too
        QCOMPARE(told.lines.size(), 3);
        import.finish();
        QCOMPARE(told.lines.mid(3), (QStringList{"D enregistrée D", "absente refusée"}));
        QCOMPARE(namesOnDisk(cw.dir), (QStringList{"A", "B", "C", "D"}));
    }

    void oldGroupIsWrittenBeforeItIsFull()
    {
        test::CaptureWorkspace cw;
        const QStringList files = offerFiles(cw.dir, {"A", "B"});
        Told told;
        // With a time limit of zero each file closes its group on arrival, so it is written and
        // told at once.
        BulkImport import(cw.ws, {}, told.sink(), GroupLimits{200, 0});
        import.add(files[0]);
        QCOMPARE(told.lines, QStringList{"A enregistrée A"});
        QCOMPARE(namesOnDisk(cw.dir), QStringList{"A"});
        import.add(files[1]);
        QCOMPARE(told.lines.size(), 2);
    }

    void unfinishedGroupIsNeitherWrittenNorTold()
    {
        test::CaptureWorkspace cw;
        const QStringList files = offerFiles(cw.dir, {"A"});
        Told told;
        {
            // Default limits; the import is destroyed without finish.
            BulkImport import(cw.ws, {}, told.sink());
            import.add(files[0]);
        }
        QVERIFY(told.lines.isEmpty());
        QVERIFY(namesOnDisk(cw.dir).isEmpty());
        // Refreshing rereads the table, so the zero count also holds for the workspace in this
        // process.
        cw.ws.produits().refresh();
        QCOMPARE(cw.ws.produits().recordCount(), 0);
    }

    void sheetFailingInsideAGroupTakesNothingWithIt()
    {
        test::CaptureWorkspace cw;
        const QStringList files = offerFiles(cw.dir, {"A", "Boom", "B"});
        // The sheet to be replaced, with its picture.
        QVERIFY(importSheetText(cw.ws, QString::fromUtf8(cw.dir.read(QStringLiteral("fiches/Boom.txt"))), {}).saved);
        // Kept to show the surviving sheet is still the first one.
        const int oldNumber = cw.ws.produits().integer(field::SheetNumber);
        Table &visuels = cw.ws.visuels();
        if (!visuels.isOpen()) visuels.open();
        visuels.append();
        visuels.setValue(field::ProductName, QStringLiteral("Boom"));
        visuels.setPicture(field::ProductPicture, QImage(8, 8, QImage::Format_RGB32));
        visuels.post();
        // Its new sheet cannot be stored: the old one is archived, its picture set aside, then
        // the insertion fails.
        execOn(cw.dir.file(QStringLiteral("tables/produits.db")),
               "CREATE TRIGGER boom BEFORE INSERT ON Produits WHEN NEW.NomProduit = 'Boom' BEGIN SELECT RAISE(ABORT, 'boom'); END");

        Told told;
        ImportRequest replace;
        // Replacement makes Boom's import archive and set aside the old sheet before the failing
        // insertion.
        replace.replace = true;
        BulkImport import(cw.ws, replace, told.sink());
        for (const QString &f : files) import.add(f);
        import.finish();
        // Boom's failure is reported in its place without stopping the files after it.
        QCOMPARE(told.lines, (QStringList{"A enregistrée A", "Boom refusée", "B enregistrée B"}));
        QCOMPARE(namesOnDisk(cw.dir), (QStringList{"A", "B", "Boom"}));
        QCOMPARE(namesOnDisk(cw.dir, QStringLiteral("visuels")), QStringList{"Boom"});
        // Neither the archived copy nor the set-aside rows stay on disk after the failure; these
        // checks also pass if a table does not exist.
        QVERIFY(namesOnDisk(cw.dir, QStringLiteral("Archives")).isEmpty());
        QVERIFY(namesOnDisk(cw.dir, QStringLiteral("produits2")).isEmpty());
        QVERIFY(namesOnDisk(cw.dir, QStringLiteral("visuels2")).isEmpty());
        QVERIFY(cw.ws.produits().locate(field::ProductName, QStringLiteral("Boom")));
        // The sheet found is the original, with its number unchanged.
        QCOMPARE(cw.ws.produits().integer(field::SheetNumber), oldNumber);
    }
};

KERBO_TEST(TestBulkImport)
#include "tst_bulkimport.moc"
