/*
 * Exercises the scan window and its panel against a SANE test backend and fake services for
 * dialogs, printer and desktop. Each test builds a Fixture: a temporary working folder, a
 * workspace whose claims table is created and opened, and the panel that owns the ScanWindow.
 * Tests drive the window through its named buttons and wait on the session's scanFinished signal.
 * They then check what the fake dialogs logged, what landed in scans/ and what the fake printer
 * produced. Printed output is measured with the poppler tools pdfinfo and pdftoppm, started
 * through QProcess, so both must be found on the PATH.
 */
#include "Accessibility.h"
#include "ScanFixture.h"
#include "TempWorkDir.h"
#include "TestMain.h"
#include "common/Doubles.h"
#include "scanning/ScannedPicture.h"
#include "scanning/ui/ScanPanel.h"
#include "scanning/ui/ScanWindow.h"
#include "store/Fields.h"
#include "workspace/Workspace.h"

#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kerbo;

namespace {

// Members are built in declaration order and destroyed in reverse, so dir exists before fakes and
// ws are given its paths. The panel and workspace are also gone before the folder is removed.
struct Fixture {
    Fixture()
    {
        // The subfolders are made before the workspace is built on the folder; scans/ is where
        // save tests read back pictures and where scans() resolves names.
        for (const char *sub : {"tables", "params", "scans"}) dir.mkdir(QLatin1String(sub));
        ws = std::make_unique<Workspace>(dir.path(), fakes.services());
        // The claims table is created, then opened, so that addClaim can append rows and the
        // window can read a current claim.
        ws->rembours3().create();
        ws->rembours3().open();
        // The panel is built last, on the ready workspace; window() reaches its ScanWindow through
        // it.
        panel = std::make_unique<ScanPanel>(*ws);
    }
    void addClaim(const QString &key)
    {
        Table &t = ws->rembours3();
        // A new row is appended, its key set and then posted; theCurrentClaimNamesThePicture
        // relies on the last posted claim being the current row.
        t.append();
        t.setValue(field::ClaimKey, key);
        t.post();
    }
    ScanWindow &window() { return panel->window(); }
    // findChild returns nullptr when no button has that object name, so names must match the
    // window's names exactly.
    QPushButton *button(const char *name) { return window().findChild<QPushButton *>(QLatin1String(name)); }
    // Clicks "Numériser en A4" and waits for the scan to end.
    bool scan()
    {
        // The spy is attached before the click so that the emission is recorded; wait() runs the
        // event loop up to 60 s and returns false on timeout, which callers turn into a failure.
        QSignalSpy finished(&window().session(), &ScanSession::scanFinished);
        button("BoutonNumeriser")->click();
        return finished.wait(60000);
    }
    // Resolves a bare name inside the fixture's scans/ folder, e.g. scans("a.jpg") gives
    // <folder>/scans/a.jpg.
    QString scans(const QString &name) const { return dir.file(QStringLiteral("scans/") + name); }

    test::TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<ScanPanel> panel;
};

// The share of a printed page's pixels that are dark, as poppler draws it.
double darkShareOfPage(const QString &pdf)
{
    QProcess p;
    // Renders the page at 20 dpi in grey; with -singlefile and no output root pdftoppm writes one
    // PGM image to standard output, which is read back below.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf});
    // A timeout or an unreadable image gives -1, which fails any "greater than" check on the
    // share.
    if (!p.waitForFinished(60000)) return -1;
    const QImage page = QImage::fromData(p.readAllStandardOutput(), "PGM");
    if (page.isNull()) return -1;
    qint64 dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 64;
    // A 165 by 234 pixel render (A4 at 20 dpi) with 30 000 dark pixels gives 30000 / 38610, about
    // 0.78.
    return double(dark) / (page.width() * page.height());
}

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    // Pulls the count from pdfinfo's "Pages:" line; with no match captured(1) is empty and toInt()
    // gives 0, so a failed run reads as zero pages.
    static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    return pages.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

} // namespace

class TestScanWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests so every session below scans from the SANE test devices.
    void initTestCase() { test::useSaneTestBackend(); }

    void windowAndPanel()
    {
        Fixture f;
        QCOMPARE(f.panel->title(), QStringLiteral("Photocopies des courriers"));
        QCOMPARE(f.panel->findChild<QPushButton *>(QStringLiteral("BitBtn13"))->text(), QStringLiteral("Numérisation des courriers"));
        QCOMPARE(f.panel->findChild<QPushButton *>(QStringLiteral("BitBtn40"))->text(), QStringLiteral("Voir courriers scannés"));
        ScanWindow &w = f.window();
        QCOMPARE(w.objectName(), QStringLiteral("TForm20"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Numériser les courriers"));
        // Every window test calls prepare() before show(); the same order is kept throughout.
        w.prepare();
        w.show();
        QCOMPARE(test::tabOrder(&w), (QStringList{"BoutonSource", "BoutonNumeriser", "BoutonQuitter"}));
        QVERIFY(test::unnamedControls(&w).isEmpty());
        // Print and save start disabled; they become enabled only once a scan has produced a
        // picture.
        QVERIFY(!f.button("BoutonImprimer")->isEnabled());
        QVERIFY(!f.button("BoutonEnregistrer")->isEnabled());
        QCOMPARE(f.button("BoutonNumeriser")->text(), QStringLiteral("Numériser en A4"));
    }

    // From the first device, no source chosen: saved under scans/ by the default name.
    void scannedAndSavedUnderTheDefaultName()
    {
        Fixture f;
        // Clicking BitBtn13 runs the window modally, so the scan and save are queued with
        // singleShot(0) to run inside that modal loop; placed after the click, they would never
        // run.
        QTimer::singleShot(0, f.panel.get(), [&f] {
            // The answer is queued before the save dialog opens; the fake hands it to the next
            // path request.
            f.fakes.dialogs.answerPath(f.scans(QStringLiteral("scandefaut")));
            QVERIFY(f.scan());
            QVERIFY(f.button("BoutonEnregistrer")->isEnabled());
            QVERIFY(f.button("BoutonImprimer")->isEnabled());
            // The preview has the same 472 by 590 size as the JPEG checked after saving.
            QCOMPARE(f.window().findChild<QLabel *>(QStringLiteral("ImageScan"))->pixmap().size(), QSize(472, 590));
            f.button("BoutonEnregistrer")->click();
        });
        f.panel->findChild<QPushButton *>(QStringLiteral("BitBtn13"))->click(); // modal until saved
        // Once click() returns the modal loop has ended, because saving closed the window.
        QVERIFY(!f.window().isVisible());
        // The answer had no extension, so the picture is written with .jpg added.
        QCOMPARE(test::identify(f.scans(QStringLiteral("scandefaut.jpg"))), QStringLiteral("JPEG 472 590 80"));
        const FakeDialogs::Entry save = f.fakes.dialogs.log().value(0);
        QCOMPARE(save.kind, QStringLiteral("saveFile"));
        // With no claim open, the dialog is offered scans/scandefaut.jpg and the *.jpg filter.
        QCOMPARE(save.items, (QStringList{f.scans(QStringLiteral("scandefaut.jpg")), QStringLiteral("*.jpg")}));
        // A single logged dialog means no error message followed the save.
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
    }

    void theCurrentClaimNamesThePicture_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("proposed");
        // The key is proposed as it is, accents and spaces kept, with .jpg added.
        QTest::newRow("claim") << QStringLiteral("Lait bébé 1er âge AB") << QStringLiteral("Lait bébé 1er âge AB.jpg");
        // Slashes and backslashes are dropped while dots stay, so the proposed name cannot leave
        // scans/.
        QTest::newRow("never out of scans/") << QStringLiteral("../..\\x AB") << QStringLiteral("....x AB.jpg");
        // When removing separators leaves nothing, the default name is proposed instead.
        QTest::newRow("nothing left") << QStringLiteral("/") << QStringLiteral("scandefaut.jpg");
    }
    void theCurrentClaimNamesThePicture()
    {
        QFETCH(QString, key);
        QFETCH(QString, proposed);
        Fixture f;
        // Another claim is posted first so the test shows the current row, not the first one,
        // names the picture.
        f.addClaim(QStringLiteral("Autre XY"));
        f.addClaim(key);
        f.window().prepare();
        f.window().show();
        QVERIFY(f.scan());
        // The chosen name wants its extension.
        f.fakes.dialogs.answerPath(f.scans(QStringLiteral("lettre")));
        f.button("BoutonEnregistrer")->click();
        // Item 0 of the save dialog's log is the proposed path.
        QCOMPARE(f.fakes.dialogs.last().items.value(0), f.scans(proposed));
        QCOMPARE(test::identify(f.scans(QStringLiteral("lettre.jpg"))), QStringLiteral("JPEG 472 590 80"));
        QVERIFY(!f.window().isVisible());
    }

    void extensionAddedOnlyWhenMissing_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // withJpegExtension keeps a name already ending in .jpg, in any letter case, and appends
        // .jpg to anything else, .png and .jpeg included.
        QTest::newRow("none") << QStringLiteral("a") << QStringLiteral("a.jpg");
        QTest::newRow("upper case") << QStringLiteral("b.JPG") << QStringLiteral("b.JPG");
        QTest::newRow("another") << QStringLiteral("c.png") << QStringLiteral("c.png.jpg");
        QTest::newRow("jpeg") << QStringLiteral("d.jpeg") << QStringLiteral("d.jpeg.jpg");
    }
    void extensionAddedOnlyWhenMissing()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(withJpegExtension(chosen), written);
    }

    // A picture not written keeps the window open and the picture for another try.
    void failedSaveKeepsThePicture()
    {
        Fixture f;
        f.window().prepare();
        f.window().show();
        QVERIFY(f.scan());
        // The chosen folder does not exist, so the write fails; the message shows the path with
        // .jpg added.
        const QString nowhere = f.dir.file(QStringLiteral("no-such-folder/lettre"));
        f.fakes.dialogs.answerPath(nowhere);
        f.button("BoutonEnregistrer")->click();
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("L'image n'a pas pu être enregistrée : ") + nowhere + QStringLiteral(".jpg"));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QVERIFY(f.window().isVisible());
        QVERIFY(f.button("BoutonEnregistrer")->isEnabled());
        QVERIFY(f.window().session().hasPicture());
        // An existing picture is not spoilt by a failed write either.
        f.dir.write(QStringLiteral("scans/garde.jpg"), "old");
        QFile(f.scans(QStringLiteral("garde.jpg"))).setPermissions(QFileDevice::ReadOwner);
        QFile(f.dir.file(QStringLiteral("scans"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        f.fakes.dialogs.answerPath(f.scans(QStringLiteral("garde.jpg")));
        f.button("BoutonEnregistrer")->click();
        // Permissions are restored before any check so the temporary folder can still be removed
        // afterwards.
        QFile(f.dir.file(QStringLiteral("scans"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Root ignores these permissions and may overwrite the file, so the checks run only when
        // the old content survived.
        if (f.dir.read(QStringLiteral("scans/garde.jpg")) == "old") { // not when the test runs as root
            // No .jpg is added to the message here because the chosen name already ends in .jpg.
            QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("L'image n'a pas pu être enregistrée : ") + f.scans(QStringLiteral("garde.jpg")));
            QVERIFY(f.window().isVisible());
        }
    }

    void cancelledSaveClosesWithoutWriting()
    {
        Fixture f;
        f.window().prepare();
        f.window().show();
        QVERIFY(f.scan());
        // No answer is queued, so the fake save dialog acts as cancelled, as this test expects.
        f.button("BoutonEnregistrer")->click();
        QVERIFY(!f.window().isVisible());
        // A cancelled save still closes the window, writes nothing and shows no message besides
        // the save dialog itself.
        QVERIFY(QDir(f.dir.file(QStringLiteral("scans"))).isEmpty());
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
    }

    void printedOnOnePage()
    {
        Fixture f;
        f.window().prepare();
        f.window().show();
        QVERIFY(f.scan());
        f.button("BoutonImprimer")->click();
        QVERIFY(!f.window().isVisible());
        QCOMPARE(f.fakes.printer.outputs.size(), 1);
        // The fake printer records one entry per output, here a single true.
        QCOMPARE(f.fakes.printer.printed, QList<bool>{true});
        // The page count is read from the PDF the fake printer wrote.
        QCOMPARE(pdfPages(f.fakes.printer.outputs[0]), 1);
        // The black test page is stretched over the page.
        QVERIFY(darkShareOfPage(f.fakes.printer.outputs[0]) > 0.8);
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    void printingNeedsAPicture()
    {
        Fixture f;
        f.window().prepare();
        f.window().show();
        f.window().printPage(); // the button is disabled; the action still says why
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Aucun document scanné disponible pour l'impression"));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QVERIFY(f.fakes.printer.outputs.isEmpty());
        QVERIFY(!f.window().isVisible());
    }

    void noPrinterIsSaid()
    {
        Fixture f;
        f.window().prepare();
        f.window().show();
        QVERIFY(f.scan());
        // Only the next print fails; the window then shows kNoPrinterMessage.
        f.fakes.printer.failNextPrint = true;
        f.button("BoutonImprimer")->click();
        QCOMPARE(f.fakes.dialogs.last().text, kNoPrinterMessage);
    }

    // A jam: the error, no picture, the window open.
    void scannerFailureShownWithoutPicture()
    {
        Fixture f;
        // Extra settings are passed to the test backend; read-return-value makes reading report a
        // jammed feeder.
        f.window().session().setExtraSettings({{"read-return-value", QStringLiteral("SANE_STATUS_JAMMED")}});
        f.window().prepare();
        f.window().show();
        // scanFinished is emitted even when the scan fails, so scan() still returns true.
        QVERIFY(f.scan());
        QCOMPARE(f.fakes.dialogs.log().size(), 1);
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Erreur du scanner : bourrage du chargeur de documents"));
        QCOMPARE(f.fakes.dialogs.last().title, QStringLiteral("Attention !"));
        QVERIFY(f.window().isVisible());
        QVERIFY(!f.window().session().hasPicture());
        QVERIFY(f.window().findChild<QLabel *>(QStringLiteral("ImageScan"))->pixmap().isNull());
        QVERIFY(!f.button("BoutonEnregistrer")->isEnabled());
        // The scan button is enabled again so the user can retry after clearing the jam.
        QVERIFY(f.button("BoutonNumeriser")->isEnabled());
    }

    void sourceChosenAmongTheDevices()
    {
        Fixture f;
        f.window().prepare();
        f.window().show();
        // answerItem(1) picks the second entry of the chooser, the test:1 device.
        f.fakes.dialogs.answerItem(1);
        f.button("BoutonSource")->click();
        const FakeDialogs::Entry chooser = f.fakes.dialogs.last();
        QCOMPARE(chooser.kind, QStringLiteral("chooseItem"));
        QCOMPARE(chooser.title, QStringLiteral("Sélectionner source"));
        // Each entry shows vendor, model and device name in parentheses; only the device name is
        // kept as the session's source.
        QCOMPARE(chooser.items, (QStringList{QStringLiteral("Noname frontend-tester (test:0)"),
                                             QStringLiteral("Noname frontend-tester (test:1)")}));
        QCOMPARE(f.window().session().source(), QStringLiteral("test:1"));
        // Cancelling the chooser keeps the source.
        f.button("BoutonSource")->click();
        QCOMPARE(f.window().session().source(), QStringLiteral("test:1"));
        // The chosen source scans; its picture differs from the first device's.
        f.window().session().setExtraSettings({{"test-picture", QStringLiteral("Solid white")}});
        QVERIFY(f.scan());
        QCOMPARE(f.window().session().picture().pixel(10, 10), qRgb(255, 255, 255));
    }

    void noScannerFound()
    {
        Fixture f;
        // An empty device list makes the session report that no scanner was found and leaves the
        // source empty.
        f.window().session().chooseSource({});
        QCOMPARE(f.fakes.dialogs.last().text, QStringLiteral("Erreur du scanner : aucun scanner n'a été trouvé"));
        QCOMPARE(f.window().session().source(), QString());
    }

    void scanCancelledFromItsProgress()
    {
        Fixture f;
        // Small reads with a long delay between them keep the scan running long enough to be
        // cancelled.
        f.window().session().setExtraSettings(
            {{"read-limit", true}, {"read-limit-size", 1024}, {"read-delay", true}, {"read-delay-duration", 20000}});
        f.window().prepare();
        f.window().show();
        QSignalSpy finished(&f.window().session(), &ScanSession::scanFinished);
        f.button("BoutonNumeriser")->click();
        // The progress dialog exists right after the click, so the scan does not block the click.
        auto *progress = f.window().findChild<QProgressDialog *>(QStringLiteral("ProgressNumerisation"));
        QVERIFY(progress);
        // Scan and quit are disabled while the scanner works.
        QVERIFY(!f.button("BoutonNumeriser")->isEnabled());
        QVERIFY(!f.button("BoutonQuitter")->isEnabled());
        // The short wait lets the scan actually start before it is cancelled.
        QTest::qWait(100);
        QVERIFY(f.window().session().scanning());
        // The progress dialog's only push button is its cancel button.
        progress->findChild<QPushButton *>()->click(); // "Annuler"
        QVERIFY(finished.wait(60000));
        QVERIFY(!f.window().session().hasPicture());
        // Cancelling is not an error: no message is logged, the progress dialog is deleted, and
        // scanning can start again.
        QVERIFY(f.fakes.dialogs.log().isEmpty());
        QVERIFY(!f.window().findChild<QProgressDialog *>(QStringLiteral("ProgressNumerisation")));
        QVERIFY(f.button("BoutonNumeriser")->isEnabled());
    }

    // The window closing (the program ending) while the scanner works waits for it to stop.
    void closedWhileScanning()
    {
        // The fixture is held by unique_ptr so it can be destroyed while the scan is still
        // running.
        auto f = std::make_unique<Fixture>();
        // The long read delay keeps the scanner busy when the fixture is reset.
        f->window().session().setExtraSettings({{"read-delay", true}, {"read-delay-duration", 200000}});
        f->window().prepare();
        f->window().show();
        f->button("BoutonNumeriser")->click();
        QTest::qWait(50);
        // Destroying the panel and window mid-scan must return; the test passes if it does not
        // hang or crash here.
        f.reset();
    }

    void quitCloses()
    {
        Fixture f;
        f.window().prepare();
        f.window().show();
        f.button("BoutonQuitter")->click();
        QVERIFY(!f.window().isVisible());
        QVERIFY(f.fakes.dialogs.log().isEmpty());
    }

    void savedScansAreViewed()
    {
        Fixture f;
        auto *view = f.panel->findChild<QPushButton *>(QStringLiteral("BitBtn40"));
        // With no answer queued the open dialog is cancelled and nothing is handed to the desktop.
        view->click(); // cancelled
        QCOMPARE(f.fakes.dialogs.last().kind, QStringLiteral("openFile"));
        // The dialog starts in scans/ with a jpg filter.
        QCOMPARE(f.fakes.dialogs.last().items, (QStringList{f.dir.file(QStringLiteral("scans")), QStringLiteral("fichiers jpg (*.jpg)")}));
        QVERIFY(f.fakes.desktop.files.isEmpty());
        f.fakes.dialogs.answerPath(f.scans(QStringLiteral("a.jpg")));
        view->click();
        // The chosen file is handed to the desktop service to be opened.
        QCOMPARE(f.fakes.desktop.files, QStringList{f.scans(QStringLiteral("a.jpg"))});
    }
};

KERBO_TEST(TestScanWindow)
#include "tst_scanwindow.moc"
