/*
 * Checks the SANE scanning code against SANE's test backend, which is set up once per process in
 * `initTestCase`. Most scans run through `scanWith` with no cancellation and no progress callback.
 * The page the program reads is compared pixel by pixel with what `scanimage` produces from the
 * same settings. Cases `scanimage` cannot produce (three passes at 16 bits, colour at 1 bit) are
 * checked against a one-pass page or the backend's solid pictures. Other slots check the error
 * texts, cancellation part way through a scan, and the progress percentages passed to the
 * callback.
 */
#include "ScanFixture.h"
#include "TestMain.h"
#include "scanning/Scanner.h"

#include <QTest>

using namespace kerbo;
using namespace kerbo::scan;

using Settings = QList<Setting>;
// Needed for `Settings` to serve as a data column in the data-driven slots.
Q_DECLARE_METATYPE(Settings)

namespace {

// The flag starts false and nothing sets it, so the scan runs to its end or to an error.
ScanOutcome scanWith(const QString &device, const Settings &settings)
{
    std::atomic<bool> cancel{false};
    return scanPage({device, settings}, cancel);
}

// Builds one option/value pair; a `bool` value is written to `scanimage` as yes/no by
// `scanimageArguments`.
Setting setting(const char *option, const QVariant &value) { return {QByteArray(option), value}; }

} // namespace

// The test backend, read by the program and by scanimage with the same settings.
class TestScanner : public QObject {
    Q_OBJECT
private slots:
    // Must come before any scan or device listing, since SANE reads its configuration folder only
    // once.
    void initTestCase() { test::useSaneTestBackend(); }

    void devicesAreListed()
    {
        const DeviceList found = listDevices();
        QVERIFY(found.error.isEmpty());
        // With the configuration naming only the test backend, exactly the two test devices are
        // listed, in this order.
        QCOMPARE(found.devices.size(), 2);
        QCOMPARE(found.devices[0].name, QStringLiteral("test:0"));
        QCOMPARE(found.devices[0].label, QStringLiteral("Noname frontend-tester (test:0)"));
        QCOMPARE(found.devices[1].name, QStringLiteral("test:1"));
    }

    // The device's own default is a page of one pixel: the program asks for colour at 150 dpi,
    // which makes the test page of 80 × 100 mm 472 × 590 pixels.
    void firstDeviceInColourAt150Dpi()
    {
        // An empty device name scans the first device; 80 mm at 150 dpi is 472.4 pixels and 100 mm
        // is 590.6, kept as 472 × 590.
        const ScanOutcome outcome = scanWith(QString(), {});
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.image.size(), QSize(472, 590));
        QCOMPARE(outcome.image.format(), QImage::Format_RGB32);
        QCOMPARE(outcome.image.pixel(100, 100), qRgb(0, 0, 0)); // "Solid black"
    }

    void pagesAsScanimageReadsThem_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QSize>("size");
        const Setting pattern = setting("test-picture", QStringLiteral("Color pattern"));
        const Setting grey = setting("mode", QStringLiteral("Gray"));
        QTest::newRow("colour, 8 bits") << Settings{pattern} << QSize(472, 590);
        QTest::newRow("colour, 16 bits") << Settings{pattern, setting("depth", 16)} << QSize(472, 590);
        QTest::newRow("grey, 8 bits") << Settings{pattern, grey} << QSize(472, 590);
        QTest::newRow("grey, 16 bits") << Settings{pattern, grey, setting("depth", 16)} << QSize(472, 590);
        // Grey at 1 bit is compared as converted pixels; `scanimage` writes it in its own format,
        // which `QImage` reads.
        QTest::newRow("grey, 1 bit") << Settings{pattern, grey, setting("depth", 1)} << QSize(472, 590);
        QTest::newRow("grey grid, 1 bit") << Settings{setting("test-picture", QStringLiteral("Grid")), grey, setting("depth", 1)}
                                          << QSize(472, 590);
        QTest::newRow("three passes") << Settings{pattern, setting("three-pass", true)} << QSize(472, 590);
        QTest::newRow("three passes, another order")
            << Settings{pattern, setting("three-pass", true), setting("three-pass-order", QStringLiteral("GBR"))}
            << QSize(472, 590);
        QTest::newRow("padded lines") << Settings{pattern, setting("ppl-loss", 7)} << QSize(465, 590);
        QTest::newRow("padded grey lines, 1 bit") << Settings{pattern, grey, setting("depth", 1), setting("ppl-loss", 3)}
                                                  << QSize(469, 590);
        // A hand-held scanner: 11 cm wide, its height known at the end only.
        QTest::newRow("unknown height") << Settings{pattern, setting("hand-scanner", true)} << QSize(649, 1003);
        // Reads limited to 1000 bytes make lines arrive split across reads.
        QTest::newRow("unknown height, grey, small reads")
            << Settings{pattern, grey, setting("hand-scanner", true), setting("read-limit", true), setting("read-limit-size", 1000)}
            << QSize(649, 1003);
        QTest::newRow("unknown height, 16 bits") << Settings{pattern, setting("hand-scanner", true), setting("depth", 16)}
                                                 << QSize(649, 1003);
    }
    void pagesAsScanimageReadsThem()
    {
        QFETCH(Settings, settings);
        QFETCH(QSize, size);
        // Both readers scan the same device with identical settings; the sizes are checked
        // separately from the pixels, so a size mismatch is reported as such rather than as a
        // difference of 256.
        const ScanOutcome outcome = scanWith(QStringLiteral("test:0"), settings);
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        const QImage reference = test::scanimagePage(QStringLiteral("test:0"), settings);
        QVERIFY(!reference.isNull());
        QCOMPARE(reference.size(), size);
        QCOMPARE(outcome.image.size(), size);
        // 16-bit samples: scanimage writes them whole and Qt rounds them to 8 bits, we keep the
        // high byte; one step apart at most.
        QVERIFY(test::largestDifference(outcome.image, reference) <= 1);
    }

    // scanimage refuses three passes at 16 bits: they make the page one pass makes.
    void threePassesAt16Bits()
    {
        const Settings onePass{setting("test-picture", QStringLiteral("Color pattern")), setting("depth", 16)};
        // The extra settings are appended to a copy of `onePass`, which stays unchanged as the
        // reference settings.
        const ScanOutcome outcome = scanWith(QStringLiteral("test:0"), Settings(onePass) << setting("three-pass", true)
                                                                                   << setting("three-pass-order", QStringLiteral("BRG")));
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QVERIFY(test::largestDifference(outcome.image, test::scanimagePage(QStringLiteral("test:0"), onePass)) <= 1);
    }

    // scanimage refuses colour at 1 bit: the solid pictures say what a set bit means.
    void colourAtOneBit_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QRgb>("pixel");
        QTest::newRow("black") << QStringLiteral("Solid black") << qRgb(0, 0, 0);
        QTest::newRow("white") << QStringLiteral("Solid white") << qRgb(255, 255, 255);
    }
    void colourAtOneBit()
    {
        QFETCH(QString, picture);
        QFETCH(QRgb, pixel);
        // Device `test:1` is scanned in one pass and in three, and both must give the same solid
        // colour at two opposite corners.
        for (bool threePass : {false, true}) {
            const ScanOutcome outcome =
                scanWith(QStringLiteral("test:1"), {setting("test-picture", picture), setting("depth", 1), setting("three-pass", threePass)});
            QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
            QCOMPARE(outcome.image.size(), QSize(472, 590));
            QCOMPARE(outcome.image.pixel(0, 0), pixel);
            QCOMPARE(outcome.image.pixel(471, 589), pixel);
        }
    }

    void failuresSayWhy_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("error");
        // Each listed status is sent back by the backend's reads, and the program's French message
        // for it is compared word for word.
        QTest::newRow("jammed") << QStringLiteral("test:0") << Settings{setting("read-return-value", QStringLiteral("SANE_STATUS_JAMMED"))}
                                << QStringLiteral("Erreur du scanner : bourrage du chargeur de documents");
        QTest::newRow("cover open") << QStringLiteral("test:0")
                                    << Settings{setting("read-return-value", QStringLiteral("SANE_STATUS_COVER_OPEN"))}
                                    << QStringLiteral("Erreur du scanner : capot du scanner ouvert");
        QTest::newRow("nothing sent") << QStringLiteral("test:0")
                                      << Settings{setting("read-return-value", QStringLiteral("SANE_STATUS_EOF"))}
                                      << QStringLiteral("Erreur du scanner : aucune image reçue");
        QTest::newRow("a setting the device refuses") << QStringLiteral("test:0") << Settings{setting("mode", QStringLiteral("Lineart"))}
                                                      << QStringLiteral("Erreur du scanner : réglage refusé");
        QTest::newRow("an option it does not have") << QStringLiteral("test:0") << Settings{setting("no-such-option", 1)}
                                                    << QStringLiteral("Erreur du scanner : réglage refusé");
        // An unknown device gives the same message as a refused setting.
        QTest::newRow("no such device") << QStringLiteral("nothing:0") << Settings{}
                                        << QStringLiteral("Erreur du scanner : réglage refusé");
    }
    void failuresSayWhy()
    {
        QFETCH(QString, device);
        QFETCH(Settings, settings);
        QFETCH(QString, error);
        // A failure must give a null picture and must not be marked as cancelled.
        const ScanOutcome outcome = scanWith(device, settings);
        QCOMPARE(outcome.error, error);
        QVERIFY(outcome.image.isNull());
        QVERIFY(!outcome.cancelled);
    }

    void cancelledScansStop()
    {
        std::atomic<bool> cancel{false};
        int calls = 0;
        QList<int> seen;
        // Reads of at most 4096 bytes make the callback run many times; the third call sets the
        // flag, and the scan must stop after it without calling again.
        const ScanOutcome outcome = scanPage({QStringLiteral("test:0"), {setting("read-limit", true), setting("read-limit-size", 4096)}},
                                             cancel, [&](int percent) {
                                                 seen << percent;
                                                 if (++calls == 3) cancel = true;
                                             });
        QVERIFY(outcome.cancelled);
        QVERIFY(outcome.error.isEmpty());
        QVERIFY(outcome.image.isNull());
        QCOMPARE(seen.size(), 3);
        // The percentages must rise from the first call to the third while staying below 100, so
        // the stop came mid-page.
        QVERIFY(seen[0] >= 0 && seen[0] < seen[2] && seen[2] < 100);
        // The device is free again.
        QVERIFY(scanWith(QStringLiteral("test:0"), {}).error.isEmpty());
    }

    void progressReachesTheEnd()
    {
        std::atomic<bool> cancel{false};
        QList<int> seen;
        // With three passes the percentages must never fall and must end at 100, one pass counting
        // a third of the page.
        const ScanOutcome outcome = scanPage({QStringLiteral("test:0"), {setting("three-pass", true)}}, cancel,
                                             [&](int percent) { seen << percent; });
        QVERIFY(!outcome.image.isNull());
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.last(), 100);
        QVERIFY(seen.first() <= 34); // the first of three passes counts a third
        seen.clear();
        // A hand scanner's height is unknown while it reads, so every call must report -1.
        scanPage({QStringLiteral("test:0"), {setting("hand-scanner", true)}}, cancel, [&](int percent) { seen << percent; });
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.count(-1), seen.size()); // no height, no percentage
    }
};

KERBO_TEST(TestScanner)
#include "tst_scanner.moc"
