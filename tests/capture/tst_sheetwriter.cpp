/*
 * Checks the sheet writers, which parse a sheet and store it as one record in the produits table
 * of a temporary workspace. The cases cover the stored fields, the NumProduit and Identif values,
 * and the barcode picture saved as PNG, which must decode back to the same EAN-13 code. They also
 * cover the table's state after a write: Browse after success, no extra record and the old current
 * record after a duplicate name throws StoreError. An empty-named first record is removed, and a
 * schema lacking some fields still gets the rest stored. Maker fixtures pass through makerLines
 * first; Quarmel and Vintolia fixtures go in as read.
 */
#include "store/Fields.h"
#include "CaptureFixtures.h"
#include "TestMain.h"
#include "capture/MakerSheet.h"
#include "capture/QuarmelSheet.h"
#include "capture/SheetWriter.h"
#include "capture/VintoliaSheet.h"
#include "store/Schemas.h"

#include <QRandomGenerator>

using namespace kerbo;

namespace {

// The Maker writer is fed lines with leading stub lines dropped and then blank lines removed.
QStringList makerLines(const QString &fixture)
{
    QStringList lines = test::captureFixtureLines(fixture);
    dropLeadingStubLines(lines);
    removeBlankLines(lines);
    return lines;
}

} // namespace

class TestSheetWriter : public QObject {
    Q_OBJECT

private slots:
    void storesTheWorkedExampleWithNumberIdentifierAndPicture()
    {
        test::CaptureWorkspace cw;
        Table &p = cw.ws.produits();
        writeMakerSheet(p, makerLines(QStringLiteral("maker_worked_example.txt")),
                            test::sheetContext(QStringLiteral("Biscuits au beurre"), QStringLiteral("RIP")));
        QCOMPARE(p.recordCount(), 1);
        QCOMPARE(p.state(), Table::State::Browse);
        // Enseigne keeps its trailing blank, and Piece3 stays unset because the context piece
        // "RIP" fills Piece1.
        test::compareFields(p, {{"NomProduit", QStringLiteral("Biscuits au beurre")}, {"TyOffre", QStringLiteral("ODR")},
                                {"Piece1", QStringLiteral("- RIP")}, {"DateLimite", QDate(2008, 6, 30)}, {"PrixEuro", 2.35},
                                {"PrixFranc", QStringLiteral("15,41")}, {"GencodDefaut", QStringLiteral("3 123 456 789 012")},
                                {"Enseigne", QStringLiteral("Auchan Carrefour ")}, {"Reste", 2}, {"Interet", 10},
                                {"NumProduit", QStringLiteral("1")}, {"Identif", QStringLiteral("171296991092")},
                                {"Piece3", QVariant()}});
        // The first record also gets sheet number 1.
        QCOMPARE(p.integer(field::SheetNumber), 1);
        const QImage picture = p.picture(field::BarcodePicture);
        QCOMPARE(picture.size(), QSize(215, 106));
        // The stored bytes begin with the PNG signature, and the picture decodes to 215 by 106
        // pixels.
        QVERIFY(p.pictureData(field::BarcodePicture).startsWith("\x89PNG"));
    }

    void barcodePictureDecodes()
    {
        test::CaptureWorkspace cw;
        Table &p = cw.ws.produits();
        writeMakerSheet(p, makerLines(QStringLiteral("maker_yaourts_cp1252_crlf.txt")), test::sheetContext(QStringLiteral("Yaourts")));
        // The picture holds a real EAN-13 symbol of the sheet's barcode, for a Maker and a Quarmel
        // sheet alike.
        QCOMPARE(test::zbarDecode(p.pictureData(field::BarcodePicture), cw.dir.path()), QStringLiteral("EAN-13:3017620422003"));
        QCOMPARE(p.text(field::Identifier), QStringLiteral("361613141893"));

        writeQuarmelSheet(p, test::captureFixtureLines(QStringLiteral("quarmel_offer.txt")), test::sheetContext(QStringLiteral("Gel")));
        QCOMPARE(test::zbarDecode(p.pictureData(field::BarcodePicture), cw.dir.path()), QStringLiteral("EAN-13:3017620422003"));
    }

    void numProduitIsTheRowNumber()
    {
        test::CaptureWorkspace cw;
        Table &p = cw.ws.produits();
        const QStringList lines = makerLines(QStringLiteral("maker_worked_example.txt"));
        // A, B and C get NumProduit 1, 2 and 3.
        for (const char *name : {"A", "B", "C"}) writeMakerSheet(p, lines, test::sheetContext(QString::fromLatin1(name)));
        p.locate(field::ProductName, QStringLiteral("B"));
        p.remove();
        // With B removed only two records remain, yet D gets 4, so the number is not the current
        // record count plus one.
        writeMakerSheet(p, lines, test::sheetContext(QStringLiteral("D")));
        QStringList numbers;
        // idxNumOrdre lists the records from the highest number down.
        p.setIndexName(QStringLiteral("idxNumOrdre"));
        for (p.first(); !p.eof(); p.next())
            numbers << p.text(field::ProductName) + QLatin1Char('=') + p.text(field::ProductId);
        QCOMPARE(numbers, (QStringList{"D=4", "C=3", "A=1"}));
    }

    void aFirstRowWithoutNameIsDeleted()
    {
        test::CaptureWorkspace cw;
        Table &p = cw.ws.produits();
        // The first record is given an empty name before the write.
        p.append();
        p.setValue(field::ProductName, QString());
        p.post();
        p.append();
        p.setValue(field::ProductName, QStringLiteral("Zeste"));
        p.post();
        p.setIndexName(QStringLiteral("idxNumOrdre"));
        writeMakerSheet(p, makerLines(QStringLiteral("maker_worked_example.txt")), test::sheetContext(QStringLiteral("Biscuits")));
        // The write removes the empty-named record, so two records remain after adding one, and
        // the index is reset to primary order.
        QCOMPARE(p.recordCount(), 2);
        QCOMPARE(p.indexName(), QString()); // primary order
        QStringList names;
        for (p.first(); !p.eof(); p.next()) names << p.text(field::ProductName);
        QCOMPARE(names, (QStringList{"Biscuits", "Zeste"}));
    }

    void aDuplicateNameLeavesTheTableAsItWas()
    {
        test::CaptureWorkspace cw;
        Table &p = cw.ws.produits();
        const QStringList lines = makerLines(QStringLiteral("maker_worked_example.txt"));
        writeMakerSheet(p, lines, test::sheetContext(QStringLiteral("Biscuits")));
        // A second record with the same name throws StoreError.
        QVERIFY_THROWS_EXCEPTION(StoreError, writeMakerSheet(p, lines, test::sheetContext(QStringLiteral("Biscuits"))));
        QCOMPARE(p.recordCount(), 1);
        QCOMPARE(p.state(), Table::State::Browse);
        // The failed write leaves the count at one, the table in Browse, and the first record
        // current.
        QCOMPARE(p.text(field::ProductId), QStringLiteral("1"));
    }

    void sheetsWithoutBarcodeOrNumber()
    {
        test::CaptureWorkspace cw;
        Table &p = cw.ws.produits();
        // A three-line sheet with no barcode line stores thirteen zeros as text but no picture.
        writeMakerSheet(p, {QStringLiteral("Fiche créée le : 01/12/2026"), QStringLiteral("x"), QStringLiteral("y")},
                            test::sheetContext(QStringLiteral("Court")));
        QCOMPARE(p.text(field::DefaultBarcode), QStringLiteral("0000000000000"));
        QVERIFY(p.isNull(field::BarcodePicture));
        QCOMPARE(p.text(field::Identifier), QString()); // no address

        writeMakerSheet(p, makerLines(QStringLiteral("maker_bon_plan.txt")), test::sheetContext(QStringLiteral("Bon plan")));
        // A bon plan sheet leaves ProductId, DefaultBarcode and OfferType null and puts its own
        // wording in Offer1.
        QVERIFY(p.isNull(field::ProductId));
        QVERIFY(p.isNull(field::DefaultBarcode));
        QVERIFY(p.isNull(field::OfferType));
        QCOMPARE(p.text(field::Offer1), QStringLiteral("Offre bon plan"));
    }

    // The writer takes the row count from the table, not from the context.
    void partnerNumbersComeFromTheRowCount()
    {
        test::CaptureWorkspace cw;
        Table &p = cw.ws.produits();
        writeMakerSheet(p, makerLines(QStringLiteral("maker_worked_example.txt")), test::sheetContext(QStringLiteral("A")));
        writeMakerSheet(p, makerLines(QStringLiteral("maker_worked_example.txt")), test::sheetContext(QStringLiteral("B")));

        QStringList daily = test::captureFixtureLines(QStringLiteral("vintolia_daily.txt"));
        const QString name = resolveVintoliaName(daily, proposeVintoliaName(daily));
        writeVintoliaSheet(p, daily, test::sheetContext(name), true);
        // After two Maker records the Vintolia daily deal gets "2", the count of records already
        // stored, and no barcode picture.
        QCOMPARE(p.text(field::ProductId), QStringLiteral("2"));
        QVERIFY(p.isNull(field::BarcodePicture));

        SheetContext c = test::sheetContext(QStringLiteral("Gel"));
        QRandomGenerator random(1);
        c.random = &random;
        // Three records are stored by then, so the seeded Quarmel number falls in 3099 to 3998.
        writeQuarmelSheet(p, test::captureFixtureLines(QStringLiteral("quarmel_offer.txt")), c);
        const int n = p.text(field::ProductId).mid(2).toInt();
        QVERIFY2(n >= 3099 && n <= 3998, qPrintable(p.text(field::ProductId)));
    }

    void aTableWithoutSomeFieldsStillGetsTheRest()
    {
        // An old table: no Identif, no Rayon. The fields it lacks are skipped; the rest is stored.
        test::TempWorkDir dir;
        TableSchema s = schemas::produits();
        // Only Department is removed from the schema, and the test confirms that Identifier is
        // absent as well.
        s.fields.removeAt(s.fieldIndex(field::Department));
        Table p(s, dir.path());
        // The table files are created before the table is opened for writing.
        p.create();
        p.open();
        writeMakerSheet(p, makerLines(QStringLiteral("maker_worked_example.txt")), test::sheetContext(QStringLiteral("Vieux")));
        QCOMPARE(p.recordCount(), 1);
        // Fields the old table still has, such as Postage and ProductId, are written as usual.
        QCOMPARE(p.text(field::Postage), QStringLiteral("Timbre remboursé"));
        QCOMPARE(p.text(field::ProductId), QStringLiteral("1"));
        QVERIFY(!p.hasField(field::Identifier));
    }
};

KERBO_TEST(TestSheetWriter)
#include "tst_sheetwriter.moc"
