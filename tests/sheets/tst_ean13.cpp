#include "TempWorkDir.h"
#include "TestMain.h"
#include "common/Fonts.h"
#include "sheets/BarcodeDigits.h"
#include "sheets/Ean13.h"
#include "store/Schemas.h"
#include "store/Table.h"

#include <QFontInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

using namespace kerbo;

namespace {

// The 17-character form of a default code: 1 digit, then four groups of 3, blank-separated.
QString spaced(const QString &d)
{
    return d.left(1) + ' ' + d.mid(1, 3) + ' ' + d.mid(4, 3) + ' ' + d.mid(7, 3) + ' ' + d.mid(10, 3);
}

// Twelve digits completed with their EAN-13 check digit.
QString withCheckDigit(const QString &twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (twelve.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

bool dark(const QImage &img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// Leftmost and topmost dark pixel of the text band (y >= 89) between two columns, leaving out
// the guard bars that reach into the band.
QPoint textCorner(const QImage &img, int fromX, int toX)
{
    auto guard = [](int x) { return (x >= 14 && x <= 19) || (x >= 104 && x <= 113) || (x >= 198 && x <= 203); };
    int left = -1, top = -1;
    for (int x = fromX; x < toX; ++x)
        if (!guard(x)) for (int y = 89; y < img.height(); ++y)
            if (dark(img, x, y)) {
                if (left < 0) left = x;
                if (top < 0 || y < top) top = y;
            }
    return {left, top};
}

// What an independent reader sees in the picture: "EAN-13:<digits>" lines, or "".
QString zbarRead(const QImage &img, const QString &folder)
{
    const QString file = folder + QStringLiteral("/code.png");
    if (!img.save(file)) return QStringLiteral("(not saved)");
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file});
    if (!p.waitForFinished(60000)) return QStringLiteral("(zbarimg did not finish)");
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestEan13 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QFAIL("zbarimg is missing: run scripts/install-deps.sh");
        // The digits are drawn with Arial's metric twin, loaded from its file.
        QCOMPARE(layoutFontFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(layoutFont(QStringLiteral("Arial"), 16)).family(), QStringLiteral("Liberation Sans"));
    }

    void moduleStringFollowsTheCodeSets()
    {
        // 3 selects A A B B B A for 1 0 4 5 6 7; the right half 8 9 0 1 2 2 comes from set C.
        const QString expected = QStringLiteral("101"
                                                "0011001" "0001101" "0011101" "0111001" "0000101" "0111011"
                                                "01010"
                                                "1001000" "1110100" "1110010" "1100110" "1101100" "1101100"
                                                "101");
        QString modules = ean13Modules(QStringLiteral("3104567890122"));
        modules.replace('n', '1').replace('b', '0');
        QCOMPARE(modules, expected);
    }

    void everyValidCodeDecodesToItsDigits_data()
    {
        QTest::addColumn<QString>("digits");
        // One code per first digit (every parity pattern), each using all ten digits on both halves.
        for (int first = 0; first <= 9; ++first) {
            QString twelve = QString::number(first);
            for (int i = 1; i < 12; ++i) twelve += QString::number((first + 3 * i + i / 6) % 10);
            QTest::newRow(qPrintable(QStringLiteral("first digit %1").arg(first))) << withCheckDigit(twelve);
        }
        QTest::newRow("hazelnut spread") << QStringLiteral("3017620422003");
        QTest::newRow("all nines") << withCheckDigit(QStringLiteral("999999999999"));
        QTest::newRow("leading zeros") << withCheckDigit(QStringLiteral("000000000001"));
    }
    void everyValidCodeDecodesToItsDigits()
    {
        QFETCH(QString, digits);
        test::TempWorkDir dir;
        const QImage img = barcodeImage(spaced(digits));
        QVERIFY(!img.isNull());
        QCOMPARE(zbarRead(img, dir.path()), QStringLiteral("EAN-13:") + digits);
    }

    // The digits are stamped from glyphs drawn once: the very pixels the text engine draws,
    // for any code, over the bars.
    void stampedDigitsAreTheTextEnginesPixels()
    {
        QVERIFY(barcode::stampsInUse()); // the fonts of this machine allow them
        QRandomGenerator random(13);
        for (int i = 0; i < 300; ++i) {
            QString digits;
            for (int k = 0; k < 13; ++k) digits += QChar(u'0' + random.bounded(10));
            const QImage stamped = barcodeImage(spaced(digits));
            // The same bars (module m darkens the columns 14 + 2m and 15 + 2m, from row 2 down
            // to row 97 for the guards, 88 for the others), the digits drawn by the text engine.
            QImage drawn(215, 106, QImage::Format_Grayscale8);
            drawn.fill(Qt::white);
            const QString modules = ean13Modules(digits);
            for (int m = 0; m < modules.size(); ++m) {
                if (modules.at(m) != u'n') continue;
                const bool guard = m < 3 || (m >= 45 && m < 50) || m >= 92;
                for (int y = 2; y < (guard ? 97 : 88); ++y) drawn.scanLine(y)[14 + 2 * m] = drawn.scanLine(y)[15 + 2 * m] = 0;
            }
            barcode::drawDigitsWithText(drawn, digits);
            QVERIFY2(stamped == drawn, qPrintable(digits));
        }
    }

    void pictureHasTheSizeGuardsAndDigitPlaces()
    {
        const QImage img = barcodeImage(QStringLiteral("3 104 567 890 122"));
        QCOMPARE(img.size(), QSize(215, 106));
        // Module m is the 2-pixel column pair ending at x = 15 + 2m.
        auto column = [&](int module) { return 15 + 2 * module; };
        for (int module : {0, 2, 46, 48, 92, 94}) { // dark guard modules: down to y = 96
            for (int x : {column(module) - 1, column(module)}) {
                QVERIFY2(dark(img, x, 2) && dark(img, x, 96), qPrintable(QString::number(module)));
                QVERIFY(!dark(img, x, 1) && !dark(img, x, 97));
            }
        }
        for (int module : {1, 45, 47, 49, 93}) // light guard modules
            QVERIFY(!dark(img, column(module), 50));
        // First dark digit module (third module of the 1 in set A): down to y = 87 only.
        QVERIFY(dark(img, column(5), 2) && dark(img, column(5), 87));
        QVERIFY(!dark(img, column(5), 88) && !dark(img, column(5), 89));
        QVERIFY(!dark(img, column(3), 40)); // a light digit module
        // Quiet margins: nothing left of the start guard nor right of the end guard above the text.
        for (int y = 0; y < 89; ++y) {
            QVERIFY(!dark(img, 13, y));
            QVERIFY(!dark(img, 204, y));
        }
        // Digits: 3 at x = 1, 104567 at x = 40, 890122 at x = 130, tops at y = 90 (plus the
        // glyphs' own bearings and internal leading).
        const QPoint first = textCorner(img, 0, 30), left = textCorner(img, 30, 125), right = textCorner(img, 125, 215);
        QVERIFY2(first.x() >= 1 && first.x() <= 3, qPrintable(QString::number(first.x())));
        QVERIFY2(left.x() >= 40 && left.x() <= 43, qPrintable(QString::number(left.x())));
        QVERIFY2(right.x() >= 130 && right.x() <= 133, qPrintable(QString::number(right.x())));
        for (const QPoint &p : {first, left, right}) QVERIFY2(p.y() >= 90 && p.y() <= 95, qPrintable(QString::number(p.y())));
    }

    void separatorsAreNotReadAndCheckDigitIsNotVerified()
    {
        QCOMPARE(barcodeImage(QStringLiteral("3x104-567.890/122")), barcodeImage(QStringLiteral("3 104 567 890 122")));
        test::TempWorkDir dir;
        const QImage wrong = barcodeImage(QStringLiteral("3 104 567 890 123"));
        QVERIFY(!wrong.isNull());
        QVERIFY(wrong != barcodeImage(QStringLiteral("3 104 567 890 122")));
    }

    void nothingIsDrawn_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("no barcode") << QStringLiteral("0000000000000");
        QTest::newRow("zeros in the 17-character form") << QStringLiteral("0 000 000 000 000");
        QTest::newRow("shorter than 17") << QStringLiteral("3 104 567 890 12");
        QTest::newRow("thirteen digits without blanks") << QStringLiteral("3104567890122");
        QTest::newRow("empty") << QString();
    }
    void nothingIsDrawn()
    {
        QFETCH(QString, code);
        QVERIFY(barcodeImage(code).isNull());
    }

    void aNonDigitStopsTheDrawing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("letter") << QStringLiteral("3 104 5A7 890 122");
        QTest::newRow("blank in a group") << QStringLiteral("3 104 567 8 0 122");
        QTest::newRow("non-ASCII digit") << QStringLiteral("3 104 567 890 12١");
    }
    void aNonDigitStopsTheDrawing()
    {
        QFETCH(QString, code);
        try {
            barcodeImage(code);
            QFAIL("no error");
        } catch (const BarcodeError &e) {
            QVERIFY(e.message().contains(QStringLiteral("pas un chiffre")));
        }
        QVERIFY_THROWS_EXCEPTION(BarcodeError, ean13Modules(QStringLiteral("31045678901X2")));
        QVERIFY_THROWS_EXCEPTION(BarcodeError, ean13Modules(QStringLiteral("310456789012")));
    }

    void sheetPictureIsRedrawnAndNeverShowsThePrevious()
    {
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        t.create();
        t.open();
        t.append();
        t.setValue(QStringLiteral("NomProduit"), QStringLiteral("Yaourt"));
        t.setValue(QStringLiteral("GencodDefaut"), QStringLiteral("3 104 567 890 122"));
        storeBarcodePicture(t);
        t.post();
        QCOMPARE(t.picture(QStringLiteral("ImageGencod")), barcodeImage(QStringLiteral("3 104 567 890 122")));

        t.edit();
        t.setValue(QStringLiteral("GencodDefaut"), QStringLiteral("0000000000000"));
        storeBarcodePicture(t);
        t.post();
        QVERIFY(t.pictureData(QStringLiteral("ImageGencod")).isEmpty());

        // A code that cannot be drawn: the error reaches the caller, the picture stays empty.
        t.edit();
        t.setValue(QStringLiteral("GencodDefaut"), QStringLiteral("3 104 567 890 122"));
        storeBarcodePicture(t);
        t.setValue(QStringLiteral("GencodDefaut"), QStringLiteral("3 1O4 567 890 122"));
        QVERIFY_THROWS_EXCEPTION(BarcodeError, storeBarcodePicture(t));
        t.post();
        QVERIFY(t.pictureData(QStringLiteral("ImageGencod")).isEmpty());
    }

    void aLineBecomesTheDefaultCode()
    {
        test::TempWorkDir dir;
        Table t(schemas::produits(), dir.path());
        t.create();
        t.open();
        t.append();
        t.setValue(QStringLiteral("NomProduit"), QStringLiteral("Yaourt"));
        t.post();
        // Stands in for the capture's reduction of a barcode line.
        auto reduce = [](const QString &line) {
            QString d;
            for (QChar c : line)
                if (c.isDigit()) d += c;
            return d.size() == 13 ? spaced(d) : QStringLiteral("0000000000000");
        };
        setDefaultBarcode(t, QStringLiteral("EAN : 3017620422003"), reduce);
        QCOMPARE(t.state(), Table::State::Browse);
        QCOMPARE(t.text(QStringLiteral("GencodDefaut")), QStringLiteral("3 017 620 422 003"));
        test::TempWorkDir out;
        QCOMPARE(zbarRead(t.picture(QStringLiteral("ImageGencod")), out.path()), QStringLiteral("EAN-13:3017620422003"));

        setDefaultBarcode(t, QStringLiteral("pas de code"), reduce);
        QCOMPARE(t.text(QStringLiteral("GencodDefaut")), QStringLiteral("0000000000000"));
        QVERIFY(t.pictureData(QStringLiteral("ImageGencod")).isEmpty());

        // The capture's own reduction of a barcode line.
        setDefaultBarcode(t, QStringLiteral("Code EAN : 3 104567 890122"));
        QCOMPARE(t.text(QStringLiteral("GencodDefaut")), QStringLiteral("3 104 567 890 122"));
        QCOMPARE(t.picture(QStringLiteral("ImageGencod")), barcodeImage(QStringLiteral("3 104 567 890 122")));

        setDefaultBarcode(t, QStringLiteral("3 1O4 567 890 122"), [](const QString &l) { return l; });
        QCOMPARE(t.state(), Table::State::Browse);
        QCOMPARE(t.text(QStringLiteral("GencodDefaut")), QStringLiteral("3 1O4 567 890 122"));
        QVERIFY(t.pictureData(QStringLiteral("ImageGencod")).isEmpty());
    }
};

KERBO_TEST(TestEan13)
#include "tst_ean13.moc"
