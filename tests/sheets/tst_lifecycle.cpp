/*
 * Tests the deletion path for product sheets: the picture filed under the sheet's name moves from
 * visuels to visuels2, and the sheet is copied into the undo buffer produits2 and into the
 * archives before it leaves produits. Each test builds its own Folder, a workspace in a fresh
 * temporary directory, so tables start empty and no state carries from one test to the next. The
 * checks cover the buffers after one and after two deletions, a sheet without a picture, a name
 * archived twice, a failed archive copy, and deletion by a name typed in another case.
 */
#include "TempWorkDir.h"
#include "TestMain.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "sheets/SheetLifecycle.h"
#include "store/Schemas.h"

#include <QTest>

using namespace kerbo;

class TestSheetLifecycle : public QObject {
    Q_OBJECT

    struct Folder {
        // Declaration order matters: C++ builds members in this order, and ws needs both
        // dir.path() and fakes.services(), so moving ws above either would hand it an unbuilt
        // object.
        test::TempWorkDir dir;
        FakeServices fakes;
        Workspace ws{dir.path(), fakes.services()};
        Folder() { prepareWorkspace(ws); }
        Table &p() { return ws.produits(); }
    };

    // The sheet is posted, then edited to copy NumOrdre into NumProduit, which needs a second
    // post; in a fresh folder the first sheet gets NumProduit "1", as
    // deletionKeepsTheSheetAndItsPicture checks in the archives.
    static void addSheet(Table &t, const QString &name, const QString &shelf)
    {
        t.append();
        t.setValue(QStringLiteral("NomProduit"), name);
        t.setValue(QStringLiteral("Rayon"), shelf);
        t.setValue(QStringLiteral("DateLimite"), QDate(2027, 1, 31));
        t.post();
        t.edit();
        t.setValue(QStringLiteral("NumProduit"), t.text(QStringLiteral("NumOrdre")));
        t.post();
    }
    // A 4x4 picture of one colour, so a test can tell which picture landed where from the pixel at
    // (0, 0) alone.
    static void addPicture(Table &t, const QString &name, Qt::GlobalColor colour)
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(colour);
        t.append();
        t.setValue(QStringLiteral("NomProduit"), name);
        t.setPicture(QStringLiteral("VisuelProduit"), img);
        t.post();
    }
    // The picture step runs first, while the sheet it looks up is still the current row of f.p();
    // once the sheet step has run, that row is gone.
    static void deleteCurrent(Folder &f)
    {
        bufferAndDeletePicture(f.p(), f.ws.visuels(), f.ws.visuels2());
        bufferArchiveAndDeleteSheet(f.p(), f.ws.produits2(), f.ws.archives());
    }

private slots:
    void deletionKeepsTheSheetAndItsPicture()
    {
        Folder f;
        addSheet(f.p(), QStringLiteral("Gel douche"), QStringLiteral("hygiène"));
        addSheet(f.p(), QStringLiteral("Café"), QStringLiteral("épicerie"));
        // The picture is filed as "GEL DOUCHE" but still goes with the sheet "Gel douche", since
        // the lookup ignores case.
        addPicture(f.ws.visuels(), QStringLiteral("GEL DOUCHE"), Qt::red);
        addPicture(f.ws.visuels(), QStringLiteral("Café"), Qt::blue);
        // Both deletion steps act on the current row, so the sheet to delete is located first.
        QVERIFY(f.p().locate(QStringLiteral("NomProduit"), QStringLiteral("Gel douche")));
        deleteCurrent(f);

        // After one deletion: Café stays, the undo buffer and the archives each hold the deleted
        // sheet with all its fields, and the red picture has moved from visuels to visuels2.
        QCOMPARE(f.p().recordCount(), 1);
        QCOMPARE(f.p().text(QStringLiteral("NomProduit")), QStringLiteral("Café"));
        QCOMPARE(f.ws.produits2().recordCount(), 1);
        QCOMPARE(f.ws.produits2().text(QStringLiteral("NomProduit")), QStringLiteral("Gel douche"));
        QCOMPARE(f.ws.produits2().text(QStringLiteral("Rayon")), QStringLiteral("hygiène"));
        QCOMPARE(f.ws.produits2().date(QStringLiteral("DateLimite")), QDate(2027, 1, 31));
        QCOMPARE(f.ws.archives().recordCount(), 1);
        QCOMPARE(f.ws.archives().text(QStringLiteral("NumProduit")), QStringLiteral("1"));
        QCOMPARE(f.ws.visuels().recordCount(), 1);
        QCOMPARE(f.ws.visuels2().recordCount(), 1);
        QCOMPARE(f.ws.visuels2().picture(QStringLiteral("VisuelProduit")).pixelColor(0, 0), QColor(Qt::red));

        // The second deletion replaces both buffers; the archives keep both sheets.
        f.p().first();
        deleteCurrent(f);
        QCOMPARE(f.p().recordCount(), 0);
        QCOMPARE(f.ws.produits2().recordCount(), 1);
        QCOMPARE(f.ws.produits2().text(QStringLiteral("NomProduit")), QStringLiteral("Café"));
        QCOMPARE(f.ws.visuels2().recordCount(), 1);
        QCOMPARE(f.ws.visuels2().picture(QStringLiteral("VisuelProduit")).pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(f.ws.archives().recordCount(), 2);
    }

    void aSheetWithoutPictureLeavesThePictureBufferAlone()
    {
        Folder f;
        addSheet(f.p(), QStringLiteral("A"), QString());
        addPicture(f.ws.visuels(), QStringLiteral("A"), Qt::green);
        deleteCurrent(f);
        addSheet(f.p(), QStringLiteral("B"), QString());
        // Sheet B has no picture, so the picture step returns false and leaves visuels2 holding
        // A's picture while produits2 moves on to B: the two buffers can hold different sheets.
        QVERIFY(!bufferAndDeletePicture(f.p(), f.ws.visuels(), f.ws.visuels2()));
        bufferArchiveAndDeleteSheet(f.p(), f.ws.produits2(), f.ws.archives());
        QCOMPARE(f.ws.visuels2().text(QStringLiteral("NomProduit")), QStringLiteral("A"));
        QCOMPARE(f.ws.produits2().text(QStringLiteral("NomProduit")), QStringLiteral("B"));
    }

    // The archives keep one row per name, so the second "Thé" overwrites the first and its Rayon
    // "nouveau" is what remains.
    void archivingTheSameNameAgainReplacesTheArchivedRow()
    {
        Folder f;
        addSheet(f.p(), QStringLiteral("Thé"), QStringLiteral("ancien"));
        deleteCurrent(f);
        addSheet(f.p(), QStringLiteral("Thé"), QStringLiteral("nouveau"));
        deleteCurrent(f);
        QCOMPARE(f.ws.archives().recordCount(), 1);
        f.ws.archives().first();
        QCOMPARE(f.ws.archives().text(QStringLiteral("Rayon")), QStringLiteral("nouveau"));
    }

    void aFailedArchiveCopyKeepsTheSheet()
    {
        Folder f;
        addSheet(f.p(), QStringLiteral("Miel"), QString());
        // An archive table of another layout refuses the copy.
        Table wrong(schemas::visuels(), f.dir.path() + QStringLiteral("/autre"));
        wrong.create();
        wrong.open();
        // The undo buffer is filled before the archive copy fails, and the sheet is removed only
        // after both copies succeed, so it is still in produits but already buffered.
        QVERIFY_THROWS_EXCEPTION(StoreError, bufferArchiveAndDeleteSheet(f.p(), f.ws.produits2(), wrong));
        QCOMPARE(f.p().recordCount(), 1);
        QCOMPARE(f.p().text(QStringLiteral("NomProduit")), QStringLiteral("Miel"));
        QCOMPARE(f.ws.produits2().recordCount(), 1); // the undo buffer got it first
    }

    void replacingByNameIgnoresCase()
    {
        Folder f;
        addSheet(f.p(), QStringLiteral("Pain de mie"), QString());
        addSheet(f.p(), QStringLiteral("Beurre"), QString());
        addPicture(f.ws.visuels(), QStringLiteral("pain de mie"), Qt::yellow);
        // deleteSheetNamed returns true when a sheet matches the name in any case, and then
        // removes both the sheet and its picture; the archive keeps the sheet's own spelling,
        // "Pain de mie".
        QVERIFY(deleteSheetNamed(QStringLiteral("PAIN DE MIE"), f.p(), f.ws.visuels(), f.ws.visuels2(), f.ws.produits2(),
                                    f.ws.archives()));
        QCOMPARE(f.p().recordCount(), 1);
        QCOMPARE(f.ws.visuels().recordCount(), 0);
        QCOMPARE(f.ws.archives().text(QStringLiteral("NomProduit")), QStringLiteral("Pain de mie"));
        // An unknown name returns false and leaves every table as it was.
        QVERIFY(!deleteSheetNamed(QStringLiteral("Confiture"), f.p(), f.ws.visuels(), f.ws.visuels2(), f.ws.produits2(),
                                     f.ws.archives()));
        QCOMPARE(f.p().recordCount(), 1);
    }
};

KERBO_TEST(TestSheetLifecycle)
#include "tst_lifecycle.moc"
